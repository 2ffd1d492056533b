// Whole-document searches of a parsed document read the parse's element index while the
// tree is as parsed, and find what a walk finds; once the tree changes they walk it.
#include "ttml/xml/TtmlElementIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttml/TtmlTestUtil.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning::test {
namespace {

using xercesc::DOMElement;

const char kDocument[] =
    "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'><head><metadata>"
    "<ebuttm:documentMetadata xmlns:ebuttm='urn:other' xml:id='q'/></metadata><styling><style xml:id='a'/>"
    "</styling></head><body><div><p>x<style xml:id='b'/></p><m:documentMetadata xmlns:m='urn:ebu:tt:metadata' "
    "xml:id='n'/><tt:style xmlns:tt='urn:other' xml:id='c'/></div></body></tt>";

struct Search {
  const XMLCh* uri;
  const XMLCh* prefix;
  const XMLCh* local;
};

const Search kSearches[] = {
    {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kStyle},
    {ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata},
    {u"urn:none", ttml::kEBUTTMPrefix, ttml::kDocumentMetadata},
    {u"urn:none", u"none:", ttml::kDocumentMetadata},
    {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kTt},
    {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion},
    {u"urn:other", u"", ttml::kStyle},
    {u"urn:other", u"tt", ttml::kStyle},  // a prefix without its colon: no index
    {u"urn:none", u"none:", u"tt:style"},  // a local name with a colon: no index
};

// What every search finds from the document and from its document element, as ids.
std::vector<std::string> FindAll(const xercesc::DOMDocument* document) {
  const auto id = [](const DOMElement* element) {
    return element ? N(GetAttributeValue(element, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId)) + "." : "-";
  };
  std::vector<std::string> found;
  for (const Search& s : kSearches) {
    std::string listed;
    for (const DOMElement* element : ListElementsInDocument(document, s.uri, s.prefix, s.local)) listed += id(element);
    found.push_back(listed);
    found.push_back(id(FindFirstElementInDocument(document, s.uri, s.prefix, s.local)));
    found.push_back(id(FindFirstElementInElement(document->getDocumentElement(), s.uri, s.prefix, s.local)));
  }
  return found;
}

TEST(TtmlElementIndexTest, SearchesFindWithTheIndexWhatTheyFindByWalking) {
  const TestDocument doc(kDocument);
  ASSERT_NE(doc.Get(), nullptr);
  bool skipFirst = false;
  ASSERT_NE(FindElementIndex(doc.Get(), skipFirst), nullptr);
  const std::vector<std::string> indexed = FindAll(doc.Get());
  EXPECT_EQ(indexed[0], "a.b.");
  EXPECT_EQ(indexed[4], "n.");  // the match by namespace, though one by prefix comes first
  // A node added and taken away changes the tree's count, not the tree: now they walk.
  DOMElement* root = doc.Get()->getDocumentElement();
  root->removeChild(root->appendChild(doc.Get()->createComment(u"c")))->release();
  EXPECT_EQ(FindElementIndex(doc.Get(), skipFirst), nullptr);
  EXPECT_EQ(FindAll(doc.Get()), indexed);
}

TEST(TtmlElementIndexTest, NormalizingKeepsTheIndexThoughTheLibraryCountsAChange) {
  // The library's normalisation counts a change of the tree for the xml: attributes.
  bool skipFirst = false;
  const TestDocument plain(kDocument);
  ASSERT_NE(plain.Get(), nullptr);
  plain.Get()->normalizeDocument();
  EXPECT_EQ(FindElementIndex(plain.Get(), skipFirst), nullptr);

  const TestDocument doc(kDocument);
  const std::vector<std::string> before = FindAll(doc.Get());
  NormalizeDocument(doc.Get());
  EXPECT_NE(FindElementIndex(doc.Get(), skipFirst), nullptr);
  EXPECT_EQ(FindAll(doc.Get()), before);
  EXPECT_EQ(FindAll(plain.Get()), before);
}

// The document as the library writes it, with every declaration of "xml" left out.
std::string WrittenWithoutXmlDeclarations(const xercesc::DOMDocument* document) {
  auto* ls = dynamic_cast<xercesc::DOMImplementationLS*>(document->getImplementation());
  const auto serializer = MakeReleasing(ls->createLSSerializer());
  XMLCh* text = serializer->writeToString(document);
  std::string written = N(ToUTF16(text));
  xercesc::XMLString::release(&text);
  const std::string declaration = " xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"";
  for (std::size_t at = written.find(declaration); at != std::string::npos; at = written.find(declaration)) {
    written.erase(at, declaration.size());
  }
  return written;
}

// Where the test says that normalising would only declare "xml", normalising changes
// nothing else; the other documents it must leave to the normalisation.
TEST(TtmlElementIndexTest, NormalizingIsSeenToOnlyDeclareTheXmlPrefix) {
  const std::string tt = "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'";
  struct Case {
    std::string xml;
    bool onlyDeclares;
  };
  const Case cases[] = {
      {std::string(kDocument), true},
      {tt + " xml:lang='en'><body><p xml:id='a' begin='1s'>x &amp; y<br/>z<!-- c --><?pi d?></p></body></tt>", true},
      {tt + " xmlns:a='urn:a'><body a:x='1'><p xmlns:a='urn:b' a:y='2'/><p a:z='3'/></body></tt>", true},
      {tt + "><body><t:p xmlns:t='http://www.w3.org/ns/ttml'/><p xmlns='urn:other'/></body></tt>", true},
      {"<tt><body><p>no namespace</p></body></tt>", false},
      {tt + "><body><p>a<![CDATA[b]]>c</p></body></tt>", false},
      {tt + "><body><p xmlns=''>undeclared default</p></body></tt>", false},
  };
  for (const Case& c : cases) {
    const TestDocument parsed(c.xml);
    ASSERT_NE(parsed.Get(), nullptr) << c.xml;
    EXPECT_EQ(NormalizingOnlyDeclaresXmlPrefix(parsed.Get()), c.onlyDeclares) << c.xml;
    if (!c.onlyDeclares) continue;
    const std::string before = WrittenWithoutXmlDeclarations(parsed.Get());
    parsed.Get()->normalizeDocument();
    EXPECT_EQ(WrittenWithoutXmlDeclarations(parsed.Get()), before) << c.xml;
  }
  // Text split into two nodes, as a change of the tree can leave it.
  const TestDocument split(tt + "><body><p>one</p></body></tt>");
  DOMElement* p = FindFirstElementInDocument(split.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kP);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(NormalizingOnlyDeclaresXmlPrefix(split.Get()));
  p->appendChild(split.Get()->createTextNode(u"two"));
  EXPECT_FALSE(NormalizingOnlyDeclaresXmlPrefix(split.Get()));
  EXPECT_FALSE(NormalizingOnlyDeclaresXmlPrefix(nullptr));
}

TEST(TtmlElementIndexTest, ATreeChangedSinceTheParseIsSearchedAsItNowIs) {
  const TestDocument doc(kDocument);
  ASSERT_NE(doc.Get(), nullptr);
  DOMElement* found =
      FindFirstElementInDocument(doc.Get(), ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata);
  ASSERT_NE(found, nullptr);
  // Without the match by namespace, the one by prefix is the first.
  // head, its metadata, and the element with the prefix there (the document has no blanks).
  const auto* byPrefix = static_cast<const DOMElement*>(
      doc.Get()->getDocumentElement()->getFirstChild()->getFirstChild()->getFirstChild());
  ASSERT_NE(byPrefix, nullptr);
  found->getParentNode()->removeChild(found)->release();
  EXPECT_EQ(FindFirstElementInDocument(doc.Get(), ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata),
            byPrefix);
  DOMElement* region = CreateTtmlElement(doc.Get(), ttml::kRegion, false);
  doc.Get()->getDocumentElement()->appendChild(region);
  EXPECT_EQ(FindFirstElementInElement(doc.Get()->getDocumentElement(), ttml::kTTNamespace, ttml::kTTPrefix,
                                      ttml::kRegion),
            region);
  // Documents the parser did not make have no index.
  bool skipFirst = false;
  const DOMDocumentPtr empty = CreateEmptyDocument();
  empty->appendChild(CreateTtmlElement(empty, ttml::kTt, false));
  EXPECT_EQ(FindElementIndex(empty.get(), skipFirst), nullptr);
  EXPECT_NE(FindFirstElementInDocument(empty.get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kTt), nullptr);
}

}  // namespace
}  // namespace kivcaptioning::test
