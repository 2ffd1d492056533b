// Built documents as bytes in a file and as one line of text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/ScratchFolder.h"
#include "serialization/SerializationTestUtil.h"
#include "ttml/TtmlTestUtil.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/xml/TtmlDom.h"

namespace kivcaptioning::test {
namespace {

// Builds a one-paragraph TTML tree before each test and checks the two ways of saving it: as bytes
// in a file inside the scratch folder and as a UTF-16 string. Both outputs carry the same root
// element, and the file adds a byte order mark and an XML declaration in front of it. The refusal
// test then checks that a failed save returns false and leaves neither a file nor a changed string
// behind.
class CaptionXmlSavingTest : public testutil::ScratchFolder {
 protected:
  // <tt><body><p begin="1s">a &amp; b</p></body></tt> in the TTML namespace.
  void SetUp() override {
    ScratchFolder::SetUp();
    mDocument = CreateEmptyDocument();
    ASSERT_NE(mDocument, nullptr);
    xercesc::DOMElement* root = CreateTtmlElement(mDocument, ttml::kTt, false);
    mDocument->appendChild(root);
    xercesc::DOMElement* body = CreateTtmlElement(mDocument, ttml::kBody, false);
    root->appendChild(body);
    xercesc::DOMElement* p = CreateTtmlElement(mDocument, ttml::kP, false);
    body->appendChild(p);
    p->setAttribute(ttml::kBegin, u"1s");
    // The ampersand is set raw, so the escaped form expected in both outputs has to come from the
    // serializer.
    p->setTextContent(u"a & b");
  }

  // Stands before mDocument because members are destroyed in reverse order: the document goes
  // first, while the library object still exists.
  XercesLibrary mLibrary{false};
  DOMDocumentPtr mDocument;
};

TEST_F(CaptionXmlSavingTest, AFileIsUtf8WithItsMarkAndDeclarationAndTheTextOneLine) {
  const kivcore::filesupport::File target = FileNamed("doc.xml");
  ASSERT_TRUE(SaveXMLFile(mDocument.get(), target));
  EXPECT_EQ(testutil::ReadBytes(target),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
            "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><p begin=\"1s\">a &amp; b</p></body></tt>");
  EXPECT_EQ(Names(), std::vector<std::string>{"doc.xml"});

  kivcore::UTF16String text;
  // Starts at the root element, and the expected text has neither mark nor declaration.
  ASSERT_TRUE(SaveXMLString(mDocument->getDocumentElement(), text));
  EXPECT_EQ(N(text), "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><p begin=\"1s\">a &amp; b</p></body></tt>");
}

TEST_F(CaptionXmlSavingTest, NothingToSaveOrNowhereToSaveItIsRefused) {
  EXPECT_FALSE(SaveXMLFile(nullptr, FileNamed("null.xml")));
  EXPECT_FALSE(SaveXMLFile(mDocument.get(), kivcore::filesupport::File()));
  // Starts non-empty so that a refused call which cleared its output would be noticed.
  kivcore::UTF16String text = u"kept";
  EXPECT_FALSE(SaveXMLString(nullptr, text));
  EXPECT_EQ(text, u"kept");
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace kivcaptioning::test
