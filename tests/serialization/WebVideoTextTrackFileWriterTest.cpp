/*
 * Checks the WebVTT writer by comparing the bytes of the files it produces with expected text. A
 * fixture builds captions in memory, has them written to a scratch folder and reads the file back,
 * so header, style blocks, timing lines, tags and line ends are all compared exactly. Separate
 * tests cover cue settings, which are derived from a paragraph's box and position, and the style
 * classes that spans refer to. The last test covers refused input, which must leave an existing
 * target and its folder unchanged.
 */
#include "serialization/WebVideoTextTrackFileWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

using testutil::LineBreakSpan;
using testutil::MakeCaption;
using testutil::MakeTrackList;
using testutil::TextSpan;
using namespace testutil::style;
using Paragraphs = std::vector<std::vector<std::shared_ptr<CaptionTextSpan>>>;


// The UTF-8 byte order mark, the signature with a trailing space, and the blank line that WebVTT
// requires after the header. Being an array, it has a sizeof that counts the terminating zero,
// hence the "- 1" wherever its length is used.
constexpr char kHeader[] = "\xEF\xBB\xBF" "WEBVTT \r\n\r\n";
// Ends in a space because cue settings follow directly. Without settings the space is still
// written, so expected bodies continue with a line end.
constexpr char kTiming[] = "1\r\n00:00:01.000 --> 00:00:02.000 ";

class WebVideoTextTrackFileWriterTest : public testutil::ScratchFolder {
 protected:
  // Writes the tracks and returns the bytes of the file, or an empty string if the writer refuses.
  // The old file is removed first, because one test calls this many times under the same name and
  // must not read an earlier result.
  std::string Write(const CaptionTrackList& tracks, int width = testutil::kFrameWidth,
                    int height = testutil::kFrameHeight) {
    const auto file = FileNamed("out.vtt");
    std::remove(file.FullPath().c_str());
    WebVideoTextTrackFileWriter writer(file);
    if (!writer.EncodeAndWriteCaptions(tracks, width, height)) return {};
    return testutil::ReadBytes(file);
  }
  // Everything after the header, for one caption from 1 to 2 seconds.
  std::string Body(Paragraphs paragraphs, StreamFormat format = kStreamFormat_Open) {
    const std::string bytes = Write(MakeTrackList({MakeCaption(1000, 2000, std::move(paragraphs))}, true, format));
    EXPECT_EQ(bytes.compare(0, sizeof kHeader - 1, kHeader), 0) << bytes;
    // The check above does not stop the function, so the bytes may be shorter than the header, as
    // after a refused write. The minimum keeps substr from throwing out_of_range in that case.
    return bytes.substr(std::min(bytes.size(), sizeof kHeader - 1));
  }
};

TEST_F(WebVideoTextTrackFileWriterTest, CuesWithTheirTextAndTags) {
  struct Case {
    const char* name;
    Paragraphs paragraphs;
    std::string body;
  };
  // Class names hold the indices of caption, paragraph and span, so the second span of the first
  // paragraph gets c001. In "tags close in reverse and reopen", italics end while the red goes on:
  // the inner class closes first, then the italics, and the same class opens again without a
  // second style block. In the last case an empty paragraph adds no line, and runs of CR and LF
  // shrink to one line end.
  const Case cases[] = {
      {"one default span", {{TextSpan("Hello")}}, std::string(kTiming) + "\r\nHello\r\n"},
      {"bold then plain", {{TextSpan("a", Bold), TextSpan("b")}}, std::string(kTiming) + "\r\n<b>a</b>b\r\n"},
      {"a red second span gets a class",
       {{TextSpan("a"), TextSpan("red", Red)}},
       "STYLE\r\n::cue(.c001) {\r\ncolor: #FF0000FF;\r\n}\r\n\r\n" + std::string(kTiming) +
           "\r\na<c.c001>red</c>\r\n"},
      {"a default span after a styled one closes the class",
       {{TextSpan("red", Red), TextSpan("plain")}},
       "STYLE\r\n::cue(.c000) {\r\ncolor: #FF0000FF;\r\n}\r\n\r\n" + std::string(kTiming) +
           "\r\n<c.c000>red</c>plain\r\n"},
      {"the same look goes on in one class",
       {{TextSpan("a", Red), TextSpan("b", RedItalic)}},
       "STYLE\r\n::cue(.c000) {\r\ncolor: #FF0000FF;\r\n}\r\n\r\n" + std::string(kTiming) +
           "\r\n<c.c000>a<i>b</i></c>\r\n"},
      {"text after a line break is not written", {{TextSpan("one"), LineBreakSpan(), TextSpan("two")}},
       std::string(kTiming) + "\r\none\r\n"},
      {"two paragraphs", {{TextSpan("one")}, {TextSpan("two")}}, std::string(kTiming) + "\r\none\r\ntwo\r\n"},
      // Each of these once broke a WebVTT parser: mis-nested end tags leak styles, raw
      // markup characters start tags, and a blank line ends the cue.
      {"tags close in reverse and reopen",
       {{TextSpan("a", Italic), TextSpan("b", RedItalic), TextSpan("c", Red)}},
       "STYLE\r\n::cue(.c001) {\r\ncolor: #FF0000FF;\r\n}\r\n\r\n" + std::string(kTiming) +
           "\r\n<i>a<c.c001>b</c></i><c.c001>c</c>\r\n"},
      {"bold under italic", {{TextSpan("a", Italic), TextSpan("b", [](TextSpanAttributes& x) { Italic(x), Bold(x); }),
                              TextSpan("c", Bold)}},
       std::string(kTiming) + "\r\n<i>a<b>b</b></i><b>c</b>\r\n"},
      {"markup characters are escaped", {{TextSpan("a < b & c > d --> e")}},
       std::string(kTiming) + "\r\na &lt; b &amp; c &gt; d --&gt; e\r\n"},
      {"no blank lines inside a cue", {{TextSpan("\ra\r\r\nb\n")}, {TextSpan("")}, {TextSpan("c")}},
       std::string(kTiming) + "\r\na\r\nb\r\nc\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.paragraphs), c.body) << c.name;
}

TEST_F(WebVideoTextTrackFileWriterTest, CuesAreNumberedAndSeparated) {
  // 3723004 ms is 3600000 + 120000 + 3000 + 4, hence 01:02:03.004. The blank line stands between
  // cues and not after the last one.
  const auto tracks = MakeTrackList({MakeCaption(1000, 2500, {{TextSpan("a")}}),
                                     MakeCaption(3723004, 3724000, {{TextSpan("b")}})});
  EXPECT_EQ(Write(tracks), std::string(kHeader) +
                               "1\r\n00:00:01.000 --> 00:00:02.500 \r\na\r\n\r\n"
                               "2\r\n01:02:03.004 --> 01:02:04.000 \r\nb\r\n");
}

TEST_F(WebVideoTextTrackFileWriterTest, CueSettingsComeFromTheFirstParagraphsBox) {
  using P = ParagraphStyleAttributes;
  struct Case {
    const char* name;
    float left;
    float width;
    boost::rational<int> y;
    P::TextAlignmentType alignment;
    std::string settings;
  };
  // Columns count against 32: 8 gives 25%, and 4 gives 12.5%, cut to 12%. The line value is not
  // the bare fraction of the height: y = 0 gives 4%, and 12/15, which is 80%, gives 84%. Centre is
  // the WebVTT default and needs no align. Centred and right-aligned cues need "line-left",
  // because position would otherwise refer to the centre or right edge of the box instead of its
  // left.
  const Case cases[] = {
      {"left aligned", 4.0f, 10.0f, {12, 15}, P::kTextAlignment_Left, "position:12% line:84% align:left"},
      {"centred", 8.0f, 10.0f, {1, 15}, P::kTextAlignment_Center, "position:25%,line-left line:10%"},
      {"right aligned", 16.0f, 10.0f, {0, 1}, P::kTextAlignment_Right, "position:50%,line-left line:4% align:right"},
      {"no box width", 4.0f, 0.0f, {12, 15}, P::kTextAlignment_Left, ""},
      // Clamped to what a cue setting can say.
      {"past the right edge and the bottom", 40.0f, 10.0f, {14, 14}, P::kTextAlignment_Left,
       "position:100% line:100% align:left"},
      {"left of the frame", -3.0f, 10.0f, {-1, 15}, P::kTextAlignment_Left, "position:0% line:0% align:left"},
  };
  for (const Case& c : cases) {
    // Two paragraphs with different boxes, so that settings taken from the wrong one would change
    // the output.
    auto caption = MakeCaption(1000, 2000, {{TextSpan("x")}, {TextSpan("y")}});
    auto paragraph = caption->GetCaptionTextParagraph(0);
    paragraph->SetCaptionBoundingBox({c.left, 2.0f, c.width, 1.0f});
    paragraph->SetCaptionPosition(Position(boost::rational<int>(0), c.y));
    P style;
    style.SetTextAlignment(c.alignment);
    paragraph->SetParagraphStyleAttributes(style);
    // The second paragraph's box is never looked at.
    caption->GetCaptionTextParagraph(1)->SetCaptionBoundingBox({1.0f, 1.0f, 1.0f, 1.0f});
    const std::string bytes = Write(MakeTrackList({caption}, true, kStreamFormat_608_CC1));
    EXPECT_EQ(bytes, std::string(kHeader) + kTiming + c.settings + "\r\nx\r\ny\r\n") << c.name;
  }

  // Open captions: the columns are pixels of the captions area; without a frame there are
  // none, and no settings are written.
  auto caption = MakeCaption(1000, 2000, {{TextSpan("x")}});
  // Column 768 comes out as 50%, so the captions area is 1536 pixels wide here. No alignment is
  // set on this paragraph, and the cue still states align:left.
  caption->GetCaptionTextParagraph(0)->SetCaptionBoundingBox({768.0f, 700.0f, 100.0f, 50.0f});
  caption->GetCaptionTextParagraph(0)->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(1, 2)));
  const auto open = MakeTrackList({caption});
  EXPECT_EQ(Write(open), std::string(kHeader) + kTiming + "position:50% line:52% align:left\r\nx\r\n");
  EXPECT_EQ(Write(open, 0, 0), std::string(kHeader) + kTiming + "\r\nx\r\n");
}

// A span gets a class for its font, size and colours; bold and italic are written as tags and add
// nothing to the style block.
TEST_F(WebVideoTextTrackFileWriterTest, StyleBlocksSayWhatDiffersFromTheDefault) {
  auto big = [](TextSpanAttributes& a) { a.SetFontSize(36.0f); };
  auto styled = [](TextSpanAttributes& a) {
    a.SetFontName(u"Arial");
    a.SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.5f});
  };
  // A 36-point pen on 15 grid rows is 36/40 of a row, each row 80/15 % of the height.
  EXPECT_EQ(Body({{TextSpan("x", big)}}, kStreamFormat_608_CC1),
            "STYLE\r\n::cue(.c000) {\r\nfont-size: 4.8vh;\r\n}\r\n\r\n" + std::string(kTiming) +
                "\r\n<c.c000>x</c>\r\n");
  // Open-caption sizes are pixels: 54 on a 1080-pixel frame (864 of captions area) is 5vh.
  EXPECT_EQ(Body({{TextSpan("x", [](TextSpanAttributes& a) { a.SetFontSize(54.0f); })}}),
            "STYLE\r\n::cue(.c000) {\r\nfont-size: 5vh;\r\n}\r\n\r\n" + std::string(kTiming) + "\r\n<c.c000>x</c>\r\n");
  // An alpha of 0.5 is 127.5 on the 255 scale and is cut to 127, hex 7F. The background is black,
  // so the alpha digits are the only nonzero ones.
  EXPECT_EQ(Body({{TextSpan("x", styled)}}),
            "STYLE\r\n::cue(.c000) {\r\nfont-family: Arial;\r\nbackground-color: #0000007F;\r\n}\r\n\r\n" +
                std::string(kTiming) + "\r\n<c.c000>x</c>\r\n");
  // Sizes that round to 40 and bold or italic alone need no class.
  EXPECT_EQ(Body({{TextSpan("x", [](TextSpanAttributes& a) { a.SetFontSize(40.4f); }), TextSpan("y", Bold)}}),
            std::string(kTiming) + "\r\nx<b>y</b>\r\n");
}

// Three single digits are simply joined. From 10 upwards separators are needed, since 1, 11, 1 and
// 11, 1, 1 would otherwise both become c1111.
TEST(WebVttClassNameTest, NamesNeverCollide) {
  EXPECT_EQ(WebVttClassName(0, 0, 1), u"c001");
  EXPECT_EQ(WebVttClassName(9, 9, 9), u"c999");
  EXPECT_EQ(WebVttClassName(11, 0, 2), u"c11_0_2");
  std::set<kivcore::UTF16String> names;
  std::size_t count = 0;
  // Counting to 13 takes each index past the change from one digit to two, in 13 * 13 * 13 = 2197
  // combinations. The set drops duplicates, so its size equals the count only if no two names are
  // the same.
  for (std::size_t i = 0; i < 13; ++i) {
    for (std::size_t j = 0; j < 13; ++j) {
      for (std::size_t k = 0; k < 13; ++k, ++count) names.insert(WebVttClassName(i, j, k));
    }
  }
  EXPECT_EQ(names.size(), count);
}

TEST_F(WebVideoTextTrackFileWriterTest, AFailedWriteLeavesTheTargetAsItWas) {
  const auto target = FileNamed("keep.vtt");
  testutil::WriteBytes(target, "old");
  auto withNullSpan = MakeCaption(3000, 4000, {{TextSpan("a")}});
  // The null span sits in the second caption, behind a valid one, so the writer already has a cue
  // it could write when it comes upon the failure.
  withNullSpan->GetCaptionTextParagraph(0)->AppendCaptionTextSpan(nullptr);
  for (const CaptionTrackList& tracks :
       {CaptionTrackList(), MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}})}, false),
        MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}}), withNullSpan})}) {
    WebVideoTextTrackFileWriter writer(target);
    EXPECT_FALSE(writer.EncodeAndWriteCaptions(tracks, 0, 0));
    EXPECT_EQ(testutil::ReadBytes(target), "old");
    // The folder holds nothing but the target, so a refused write leaves no temporary file behind
    // either.
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.vtt"});
  }
  WebVideoTextTrackFileWriter writer(target);
  EXPECT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(201)));
  EXPECT_FALSE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(102)));
}

}  // namespace
}  // namespace kivcaptioning
