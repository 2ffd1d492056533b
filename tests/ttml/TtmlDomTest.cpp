// Namespace-tolerant lookups, prefixed creation, and the value texts of written documents.
#include "ttml/xml/TtmlDom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "ttml/TtmlTestUtil.h"
#include "ttml/write/CaptionXmlFileWriter.h"

namespace kivcaptioning::test {
namespace {

// The prefixes are crossed on purpose. A lookup that went by prefix alone would miss s:color, and
// one that went by namespace alone would miss tts:fontSize.
TEST(TtmlDomTest, NamesAreFoundByNamespaceByTheirUsualPrefixAndCoreNamesWithout) {
  // "s:" is the styling namespace under another prefix; "tts:" here is bound to another.
  const TestDocument doc(
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:s='http://www.w3.org/ns/ttml#styling' xmlns:tts='urn:other' "
      "xmlns:t='http://www.w3.org/ns/ttml'><body><p s:color='red' tts:fontSize='1px' begin='1s' t:end='2s' "
      "color='plain'/></body></tt>");
  ASSERT_NE(doc.Get(), nullptr);
  const xercesc::DOMElement* p =
      FindFirstElementInDocument(doc.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kP);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(IsTtmlElement(p, ttml::kP));
  struct Case {
    const XMLCh* uri;
    const XMLCh* prefix;
    const XMLCh* local;
    const char* value;  // empty: not found
  };
  // In order: s:color matches by namespace, and the plain color does not get in its way;
  // tts:fontSize matches by its prefix as written; begin has no namespace and matches as a core
  // name; t:end matches by namespace. The plain color is not accepted for the ttm namespace, since
  // bare names count for the core namespace alone, and dur is not there.
  const Case cases[] = {
      {ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kColor, "red"},
      {ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kFontSize, "1px"},
      {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBegin, "1s"},
      {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kEnd, "2s"},
      {ttml::kTTMNamespace, ttml::kTTMPrefix, ttml::kColor, ""},
      {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kDur, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(N(GetAttributeValue(p, c.uri, c.prefix, c.local)), c.value) << N(c.local) << " " << N(c.prefix);
  }
  // The document says red in lower case, so this passes only if case is ignored.
  EXPECT_TRUE(AttributeValueEqualsNoCase(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kColor, u"RED"));
}

// Three ranks of match compete, and the best one stands last in the document. A search that
// stopped at the first element of any rank would return the wrong id.
TEST(TtmlDomTest, TheFirstElementIsTheFirstByNamespaceElseByQualifiedNameElseByLocalName) {
  // Each kind of match sits deep in a branch of its own, the weaker kinds first in document
  // order; the id tells which element was found ("" for none).
  const std::string branches =
      "<div><div><p/>t<p><div xml:id='byLocal' /></p></div></div>"
      "<div><x:documentMetadata xmlns:x='urn:other' xml:id='other'/><ebuttm:documentMetadata xmlns:ebuttm='urn:other' "
      "xml:id='byQualified'/></div>";
  const TestDocument doc("<tt xmlns='http://www.w3.org/ns/ttml'><body>" + branches +
                         "<div><p><span/><m:documentMetadata xmlns:m='urn:ebu:tt:metadata' xml:id='byNamespace'/>"
                         "</p></div></body></tt>");
  ASSERT_NE(doc.Get(), nullptr);
  const auto id = [](const xercesc::DOMElement* element) {
    return N(GetAttributeValue(element, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId));
  };
  const xercesc::DOMElement* body =
      FindFirstElementInDocument(doc.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBody);
  // The match by namespace wins although the one by qualified name comes earlier in the document.
  EXPECT_EQ(id(FindFirstElementInElement(body, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata)),
            "byNamespace");
  // With an unknown namespace, the name as written decides. x:documentMetadata comes first but has
  // another prefix, so it is passed over.
  EXPECT_EQ(id(FindFirstElementInElement(body, u"urn:none", ttml::kEBUTTMPrefix, ttml::kDocumentMetadata)),
            "byQualified");
  // Neither namespace nor prefix fits, and outside the timed-text namespace a local name is not
  // enough.
  EXPECT_EQ(id(FindFirstElementInElement(body, u"urn:none", u"none:", ttml::kDocumentMetadata)), "");
  // In the timed-text namespace the name alone finds an element: here the first div, which
  // has no id, in a document without namespaces.
  const TestDocument bare("<tt><body>" + branches + "</body></tt>");
  // An empty id would also come from finding nothing, so the next check makes sure that a div
  // really was found.
  EXPECT_EQ(id(FindFirstElementInDocument(bare.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kDiv)), "");
  EXPECT_TRUE(IsTtmlElement(FindFirstElementInDocument(bare.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kDiv),
                            ttml::kDiv));
  EXPECT_EQ(id(FindFirstElementInDocument(bare.Get(), u"urn:none", u"none:", ttml::kDiv)), "");
  // The same request as the first one above, but this document has no element in the ebuttm
  // namespace, so the search falls back to the name with its prefix.
  EXPECT_EQ(id(FindFirstElementInDocument(bare.Get(), ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix,
                                          ttml::kDocumentMetadata)),
            "byQualified");
}

// ListElementsInDocument must give the same elements in the same order as FindElementsInDocument,
// which serves as the reference.
TEST(TtmlDomTest, ElementsListedInOneWalkAreTheLibrarysListsByTagName) {
  // The documents mix elements in the default namespace, in a foreign one under a prefix, and in
  // none, and put some of them inside others of the same kind, so that order and nesting both
  // count.
  const char* documents[] = {
      "<tt xmlns='http://www.w3.org/ns/ttml'><head><styling><style xml:id='a'/></styling></head><body><p><style "
      "xml:id='b'/></p><x:style xmlns:x='urn:other'/><tt:style xmlns:tt='urn:other'/></body></tt>",
      "<tt><head><tt:style xmlns:tt='urn:other' xml:id='q'/><style xml:id='a'/></head><body><style/></body></tt>",
      "<tt><body><p><region/><p><region xml:id='r'/></p></p></body></tt>",
  };
  struct Name {
    const XMLCh* uri;
    const XMLCh* prefix;
    const XMLCh* local;
  };
  // The last two names use a namespace that occurs in none of the documents. The first of them can
  // still match tt:style by its prefix; the other can match nothing and checks the empty result.
  const Name names[] = {{ttml::kTTNamespace, ttml::kTTPrefix, ttml::kStyle},
                        {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion},
                        {u"urn:other", u"x:", ttml::kStyle},
                        {u"urn:none", ttml::kTTPrefix, ttml::kStyle},
                        {u"urn:none", u"none:", ttml::kRegion}};
  for (const char* xml : documents) {
    const TestDocument doc(xml);
    ASSERT_NE(doc.Get(), nullptr) << xml;
    for (const Name& name : names) {
      const xercesc::DOMNodeList* expected = FindElementsInDocument(doc.Get(), name.uri, name.prefix, name.local);
      std::vector<xercesc::DOMElement*> listed;
      // The reference list may be null, which counts as an empty list here.
      for (XMLSize_t i = 0; expected && i < expected->getLength(); ++i) {
        // The cast holds because lists by tag name contain elements and no other kind of node.
        listed.push_back(static_cast<xercesc::DOMElement*>(expected->item(i)));
      }
      // The vectors compare pointers, so equal copies would not pass: they must be the same nodes.
      EXPECT_EQ(ListElementsInDocument(doc.Get(), name.uri, name.prefix, name.local), listed)
          << xml << " " << N(name.prefix) << N(name.local);
    }
  }
}

// A snapshot must not change any answer. The lookups are made once without one, then repeated
// while snapshots are in scope, and compared node by node.
TEST(TtmlDomTest, ASnapshotOfAnElementsAttributesFindsWhatTheElementHolds) {
  const TestDocument doc(
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:s='http://www.w3.org/ns/ttml#styling' xmlns:tts='urn:other'>"
      "<body><p s:color='red' tts:fontSize='1px' begin='1s' xml:id='x'/><p end='2s'/></body></tt>");
  ASSERT_NE(doc.Get(), nullptr);
  xercesc::DOMElement* first = FindFirstElementInDocument(doc.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kP);
  ASSERT_NE(first, nullptr);
  // The two p elements stand next to each other without white space; a line break between them
  // would make the next sibling a text node and this cast wrong.
  auto* second = static_cast<xercesc::DOMElement*>(first->getNextSibling());
  struct Name {
    const XMLCh* uri;
    const XMLCh* prefix;
    const XMLCh* local;
  };
  const Name names[] = {{ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kColor},
                        {ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kFontSize},
                        {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBegin},
                        {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kEnd},
                        {ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId},
                        {ttml::kTTMNamespace, ttml::kTTMPrefix, ttml::kColor}};
  // Keeps a null for a name that is not found, so the results line up with the names and a missing
  // attribute is compared as well.
  const auto lookUp = [&](const xercesc::DOMElement* element) {
    std::vector<const xercesc::DOMAttr*> found;
    for (const Name& name : names) found.push_back(FindAttributeNode(element, name.uri, name.prefix, name.local));
    return found;
  };
  // Both must be taken before the first snapshot exists, or they would not show what the element
  // answers by itself.
  const auto plainFirst = lookUp(first);
  const auto plainSecond = lookUp(second);
  {
    const ScopedAttributeSnapshot snapshot(first);
    EXPECT_EQ(lookUp(first), plainFirst);
    const ScopedAttributeSnapshot inner(second);  // holds nothing: the outer one is in scope
    // Asks for the element the outer snapshot was not made for; it must get its own attributes and
    // not those of the first.
    EXPECT_EQ(lookUp(second), plainSecond);
    // Checks that making the inner snapshot did not disturb the outer one.
    EXPECT_EQ(lookUp(first), plainFirst);
  }
  // Whether an element may have an attribute of a namespace: by namespace, by prefix, and
  // in the core namespace by any name.
  EXPECT_TRUE(MayHaveAttributeIn(first, ttml::kTTSNamespace, ttml::kTTSPrefix));
  // The prefix o: occurs nowhere in the document, so this is true through the namespace alone:
  // tts:fontSize is bound to urn:other here.
  EXPECT_TRUE(MayHaveAttributeIn(first, u"urn:other", u"o:"));
  EXPECT_FALSE(MayHaveAttributeIn(second, ttml::kTTSNamespace, ttml::kTTSPrefix));
  EXPECT_FALSE(MayHaveAttributeIn(first, ttml::kTTMNamespace, ttml::kTTMPrefix));
  // The second p has nothing but end, without a prefix, which is enough for the core namespace.
  EXPECT_TRUE(MayHaveAttributeIn(second, ttml::kTTNamespace, ttml::kTTPrefix));
  // Out of scope, lookups see the element as it now is.
  first->removeAttribute(u"begin");
  // Begin was found above and is now removed. A snapshot that outlived its scope would still
  // return the old attribute.
  EXPECT_EQ(FindAttributeNode(first, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBegin), nullptr);
}

// The snapshot passes over attributes whose name cannot end in the name asked for: the same
// answers for names that share a tail under many prefixes, for a prefix or a name that holds
// colons, and for attributes set without a namespace after the parse.
TEST(TtmlDomTest, ASnapshotFindsByTailWhatTheElementFindsItself) {
  std::string xml = "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'";
  std::string attributes;
  // Makes ten attributes, a:color to j:color, each in a namespace of its own. They share the tail
  // color, so the tail alone cannot decide which one is meant.
  for (char c = 'a'; c <= 'j'; ++c) {
    xml += std::string(" xmlns:") + c + "='urn:" + c + "'";
    attributes += std::string(" ") + c + ":color='" + c + "'";
  }
  xml += "><body><p" + attributes + " tts:color='t' color='bare' begin='1s'/></body></tt>";
  const TestDocument doc(xml);
  ASSERT_NE(doc.Get(), nullptr);
  xercesc::DOMElement* p = FindFirstElementInDocument(doc.Get(), ttml::kTTNamespace, ttml::kTTPrefix, ttml::kP);
  ASSERT_NE(p, nullptr);
  // setAttribute is the DOM call without namespaces: such an attribute has no local name, and its
  // tail has to be taken from the full name.
  p->setAttribute(u"x:y:z", u"level1");
  p->setAttribute(u"plain", u"level1");
  struct Name {
    const XMLCh* uri;
    const XMLCh* prefix;
    const XMLCh* local;
  };
  // The checks further down pick entries by position, so the order matters. Entry 1 fits by
  // namespace and prefix, entry 2 by prefix alone, entry 3 not at all, and entry 7 has a prefix
  // with a colon inside.
  const Name names[] = {{ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kColor},
                        {u"urn:j", u"j:", ttml::kColor},
                        {u"urn:none", u"c:", ttml::kColor},
                        {u"urn:none", u"q:", ttml::kColor},
                        {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kColor},
                        {ttml::kTTNamespace, u"", ttml::kBegin},
                        {ttml::kTTNamespace, ttml::kTTPrefix, u"plain"},
                        {u"urn:none", u"x:y:", u"z"},
                        {u"urn:none", u"x:", u"y:z"},
                        {u"urn:none", nullptr, u"plain"},
                        {ttml::kTTNamespace, ttml::kTTPrefix, u""},
                        {ttml::kTTNamespace, ttml::kTTPrefix, ttml::kEnd}};
  // Filled before the snapshot below is made, as the reference for the loop.
  std::vector<const xercesc::DOMAttr*> plain;
  for (const Name& name : names) plain.push_back(FindAttributeNode(p, name.uri, name.prefix, name.local));
  std::array<std::u16string_view, 32> tails;
  // The array has room for 32 tails, more than the element has attributes, so nothing is cut off
  // in this first call.
  const std::size_t count = GetAttributeTails(p, tails.data(), tails.size());
  const ScopedAttributeSnapshot snapshot(p);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // The prefix may be null, so the message replaces it with an empty text before printing.
    EXPECT_EQ(FindAttributeNode(p, names[i].uri, names[i].prefix, names[i].local), plain[i])
        << N(names[i].prefix ? names[i].prefix : u"") << N(names[i].local);
  }
  EXPECT_NE(plain[1], nullptr);
  EXPECT_NE(plain[2], nullptr);  // by the prefix as written
  EXPECT_EQ(plain[3], nullptr);
  EXPECT_NE(plain[7], nullptr);
  // Ten prefixed colours, tts:color, color and begin make 13, and the two attributes set after the
  // parse bring it to 15.
  EXPECT_EQ(count, 15u);
  // With room for two, the call still returns the full number, so a caller can tell that its array
  // was too small.
  EXPECT_EQ(GetAttributeTails(p, tails.data(), 2), count);
  std::array<std::u16string_view, 32> held;
  ASSERT_EQ(GetAttributeTails(p, held.data(), held.size()), count);
  // Under the snapshot the tails must be the same and in the same order. Whole arrays are
  // compared; the places behind the 15 tails are empty views in both.
  EXPECT_EQ(held, tails);
  // The tail starts after the first colon, not the last one, so x:y:z contributes y:z.
  EXPECT_NE(std::find(tails.begin(), tails.end(), std::u16string_view(u"y:z")), tails.end());
}

// Covers the writing side: which names get a prefix, and on which element its namespace is
// declared.
TEST(TtmlDomTest, PrefixedElementsAndAttributesAreWrittenWithTheirPrefix) {
  // Declared first so that it is destroyed last: Xerces has to be set up before a document is made
  // and must outlive it.
  XercesLibrary library(false);
  const DOMDocumentPtr document = CreateEmptyDocument();
  ASSERT_NE(document, nullptr);
  xercesc::DOMElement* root = CreateTtmlElement(document, ttml::kTt, true);
  document->appendChild(root);
  xercesc::DOMElement* p = CreateTtmlElement(document, ttml::kP, true);
  root->appendChild(p);
  // The last argument chooses the form of the name: true writes tt:begin, false in the next call
  // writes a plain end.
  SetTtmlAttribute(p, ttml::kBegin, u"1s", true);
  SetTtmlAttribute(p, ttml::kEnd, u"2s", false);
  SetPrefixedAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kColor, u"red");
  root->appendChild(CreatePrefixedElement(document, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata));
  UTF16String text;
  ASSERT_TRUE(SaveXMLString(root, text));
  // A namespace is declared on the first element that needs it: tt on the root and not again on
  // tt:p, tts on the paragraph, ebuttm on the metadata. The attributes do not come out in the
  // order they were set: end stands before tt:begin.
  EXPECT_EQ(N(text),
            "<tt:tt xmlns:tt=\"http://www.w3.org/ns/ttml\"><tt:p end=\"2s\" tt:begin=\"1s\" "
            "xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" tts:color=\"red\"/><ebuttm:documentMetadata "
            "xmlns:ebuttm=\"urn:ebu:tt:metadata\"/></tt:tt>");
}

TEST(TtmlDomTest, TextsXmlCannotHoldAndNumbersAsWritten) {
  // Tab, line feed and carriage return are the control characters below U+0020 that XML 1.0
  // allows. U+0001, the null character, U+FFFE and U+FFFF are dropped and the letters around them
  // close up. The null is added as a string of length one because it would end a literal early.
  EXPECT_EQ(RemoveForbiddenXmlCharacters(u"a\tb\nc\rd\u0001e" + std::u16string(1, 0) + u"f\uFFFEg\uFFFF"),
            u"a\tb\nc\rdefg");
  // A lone surrogate goes, a pair stays.
  EXPECT_EQ(RemoveForbiddenXmlCharacters(std::u16string(u"x") + char16_t(0xDC00) + u"\U0001F600"), u"x\U0001F600");
  EXPECT_TRUE(IsWhitespaceOnly(u"  \t"));
  EXPECT_FALSE(IsWhitespaceOnly(u" a "));
  EXPECT_EQ(N(ConvertFloatToString(27.5f)), "27.5");
  // 7/32 of 80 is 17.5, and with 10 added the sum is exactly 27.5, so no trailing digits may
  // appear.
  EXPECT_EQ(N(ConvertDoubleToString(7.0 / 32.0 * 80.0 + 10.0)), "27.5");
  // 14/15 has no exact binary form. The text has 17 significant digits, which is enough to get the
  // same double back when it is read.
  EXPECT_EQ(N(ConvertDoubleToString(14.0 / 15.0 * 80.0 + 10.0)), "84.666666666666671");
}

}  // namespace
}  // namespace kivcaptioning::test
