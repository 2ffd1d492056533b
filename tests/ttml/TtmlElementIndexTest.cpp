// Whole-document searches of a parsed document read the parse's element index while the
// tree is as parsed, and find what a walk finds; once the tree changes they walk it.
#include "ttml/xml/TtmlElementIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttml/TtmlTestUtil.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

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
