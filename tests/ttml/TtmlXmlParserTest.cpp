// The reader's parser at the edges of what it accepts.
#include "ttml/xml/TtmlXmlParser.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// A root holding `depth` elements nested one in another, the root among them.
std::string Nested(std::size_t depth) {
  std::string xml;
  for (std::size_t i = 0; i < depth; ++i) xml += "<tt>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</tt>";
  return xml;
}

class TtmlXmlParserTest : public ::testing::Test {
 protected:
  XercesLibrary mLibrary{true};
  TtmlParseErrors mErrors;
  TtmlXmlParser mParser{mLibrary.GetImplementation(), mErrors, true};
};

TEST_F(TtmlXmlParserTest, NestingUpToTheLimitIsADocumentAndOneDeeperIsNone) {
  ASSERT_TRUE(mParser.IsReady());
  EXPECT_NE(mParser.ParseText(U(Nested(kMaxTtmlElementDepth))), nullptr);
  EXPECT_EQ(mParser.ParseText(U(Nested(kMaxTtmlElementDepth + 1))), nullptr);
  EXPECT_NE(mParser.ExceededLimitReason().find("nest deeper than 256"), std::string::npos);
  // A refused parse leaves the parser as good as new.
  EXPECT_NE(mParser.ParseText(u"<tt/>"), nullptr);
}

TEST_F(TtmlXmlParserTest, DepthCountsAnElementsOwnAncestorsWhateverCameBeforeIt) {
  // Deep branches beside each other, and text and comments between them: each is measured
  // from its own parent, so only the one branch that is one too deep is refused.
  const auto branch = [](std::size_t depth) {
    std::string xml = "x<!--c-->";
    for (std::size_t i = 0; i < depth; ++i) xml += "<p>";
    for (std::size_t i = 0; i < depth; ++i) xml += "</p>y";
    return xml;
  };
  const std::size_t below = kMaxTtmlElementDepth - 1;  // under the root
  const std::string atLimit = "<tt>" + branch(below) + branch(2) + branch(below) + "<br/>" + branch(below) + "</tt>";
  const std::string overLimit = "<tt>" + branch(below) + branch(2) + branch(below + 1) + branch(1) + "</tt>";
  EXPECT_NE(mParser.ParseText(U(atLimit)), nullptr);
  EXPECT_EQ(mParser.ParseText(U(overLimit)), nullptr);
  EXPECT_NE(mParser.ExceededLimitReason().find("nest deeper than 256"), std::string::npos);
  // A parse after a refused one starts its count afresh.
  EXPECT_NE(mParser.ParseText(U(atLimit)), nullptr);
  EXPECT_EQ(mParser.ExceededLimitReason(), "");
}

TEST_F(TtmlXmlParserTest, ElementsUpToTheCountLimitAreADocumentAndOneMoreIsNone) {
  // A root holding as many empty elements as the limit allows beside it.
  std::string xml = "<tt>";
  for (std::size_t i = 1; i < kMaxTtmlElements; ++i) xml += "<br/>";
  xml += "</tt>";
  std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
  EXPECT_NE(mParser.ParseBytes(bytes), nullptr);
  EXPECT_EQ(mParser.ExceededLimitReason(), "");
  bytes.insert(bytes.begin() + 4, {'<', 'b', 'r', '/', '>'});
  EXPECT_EQ(mParser.ParseBytes(bytes), nullptr);
  EXPECT_EQ(mParser.ExceededLimitReason(), "it has more than 2000000 elements");
  EXPECT_FALSE(mErrors.HadFatalError());
}

TEST_F(TtmlXmlParserTest, AFatalErrorIsNoDocumentWhateverWasBuiltBeforeIt) {
  const std::vector<std::uint8_t> bytes = {'<', 't', 't', '>', '<', 'p', '>', 'x', '<', '/', 't', 't', '>'};
  EXPECT_EQ(mParser.ParseBytes(bytes), nullptr);
  EXPECT_TRUE(mErrors.HadFatalError());
  const std::string good = "<tt><p>x</p></tt>";
  xercesc::DOMDocument* document = mParser.ParseBytes(std::vector<std::uint8_t>(good.begin(), good.end()));
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(mErrors.HadFatalError());
  EXPECT_EQ(N(document->getDocumentElement()->getTextContent()), "x");
  // Input above the size cap is not even parsed.
  EXPECT_EQ(mParser.ParseBytes(std::vector<std::uint8_t>(kMaxTtmlInputBytes + 1, ' ')), nullptr);
}

}  // namespace
}  // namespace kivcaptioning::test
