// Style tags, font colours and anchors inside SubRip entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/SerializationTestUtil.h"
#include "serialization/SubRipFileParser.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;

// One span as the tests look at it.
struct Span {
  // Held as UTF-8, converted from the parser's UTF-16, so the expected rows can be plain literals.
  std::string text;
  bool italic = false;
  bool bold = false;
  bool underlined = false;
  // A row that leaves the colour out therefore expects opaque white, which is what text gets when
  // neither a tag nor the settings name another colour.
  CaptioningColor color = kCaptioningColor_White;
  bool operator==(const Span&) const = default;
};

// gtest finds this by argument-dependent lookup when it prints a failed comparison, so it has to
// stay in the namespace of Span; otherwise a mismatch is shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << "{\"" << s.text << "\" i" << s.italic << " b" << s.bold << " u" << s.underlined << " (" << s.color.Red()
             << "," << s.color.Green() << "," << s.color.Blue() << "," << s.color.Alpha() << ")}";
}

// Wraps the text in a one-entry SubRip file, running from second 1 to second 2, and returns the
// first paragraph of the caption read from it. The text may hold tags but no blank line, since
// that would end the entry.
std::shared_ptr<CaptionTextParagraph> ReadParagraph(const std::string& text,
                                                    std::shared_ptr<CaptioningImportSettings> settings =
                                                        testutil::SubRipSettings()) {
  const auto list = testutil::ReadSubRipText("1\n00:00:01,000 --> 00:00:02,000\n" + text + "\n", settings);
  EXPECT_EQ(list->GetNumCaptions(), 1u) << text;
  // gtest's ASSERT macros need a function returning void, so the failure is only recorded above.
  // The empty paragraph lets callers dereference the result without a null check.
  if (list->GetNumCaptions() != 1) return std::make_shared<CaptionTextParagraph>();
  return list->GetCaption(0)->GetCaptionTextParagraph(0);
}

// Flattens the parser's spans, in order, into values that compare directly. Where the parser cuts
// the text is thus part of what a test checks, not just the styles.
std::vector<Span> ReadSpans(const std::string& text,
                            std::shared_ptr<CaptioningImportSettings> settings = testutil::SubRipSettings()) {
  std::vector<Span> spans;
  CaptionTextParagraph::SpanList list;
  ReadParagraph(text, settings)->GetCaptionTextSpans(list);
  for (const auto& span : list) {
    const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
    spans.push_back({kivcore::string::UTF16to8(span->GetSpanText()), a.IsItalicized(), a.IsBolded(), a.IsUnderlined(),
                     a.GetForegroundColor()});
  }
  return spans;
}

constexpr CaptioningColor kRed = kCaptioningColor_Red;

TEST(SubRipStyleTagsTest, RecognisedTagsCutSpansAndOthersStayText) {
  struct Case {
    const char* text;
    std::vector<Span> spans;
  };
  // The initialisers follow the order of Span: text, italic, bold, underlined, colour, so {"b",
  // false, true} is bold. An opening or closing tag without its partner stays as text, as do
  // upper-case and unknown tags. In "a<font size=2>b</font>c" the opening tag makes no cut but the
  // closing one does, which gives "ab" and "c". An empty pair such as "<b></b>" leaves no empty
  // span behind.
  const Case cases[] = {
      {"<b>bold sentence</b>", {{"bold sentence", false, true}}},
      {"<i>italic sentence</i>", {{"italic sentence", true}}},
      {"<u>underlined sentence</u>", {{"underlined sentence", false, false, true}}},
      {"a <b>b</b> c", {{"a "}, {"b", false, true}, {" c"}}},
      {"<font size=\"36\" color=\"#FFFFFF\">white</font>", {{"white"}}},
      {"<font color=\"#FF0000\" foo=\"baz\">text block 2. 63</font>", {{"text block 2. 63", false, false, false, kRed}}},
      {"<i>open only", {{"<i>open only"}}},
      {"close only</i>", {{"close only</i>"}}},
      {"<I>upper</I>", {{"<I>upper</I>"}}},
      {"<i><b>both</b></i> after", {{"both", true, true}, {" after"}}},
      {"<i>x<i>y</i>", {{"x<i>y", true}}},  // already italic: the second opening stays
      {"a < b > c", {{"a < b > c"}}},
      {"<span>x</span>", {{"<span>x</span>"}}},
      // A font tag without a colour goes from the text and the span flows on.
      {"a<font size=2>b</font>c", {{"ab"}, {"c"}}},
      {"<font color=red>r</font><font color=blue>b</font>",
       {{"r", false, false, false, kRed}, {"b", false, false, false, kCaptioningColor_Blue}}},
      {"<b></b>x", {{"x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSpans(c.text), c.spans) << c.text;
}

TEST(SubRipStyleTagsTest, ColourValues) {
  struct Case {
    const char* value;
    CaptioningColor color;
  };
  // Numeric parts count from 0 to 255, alpha included: 51 gives 51/255 = 0.2, hex 7F gives
  // 127/255, and "0.5" comes out as 0 instead of one half. 256 is not clamped to 255 but yields 0.
  // Names ignore case and follow CSS, where green is 128 and lime is the full 255. A wrong number
  // of digits or parts falls back to white, while bad digits in a full-length value give opaque
  // black.
  const Case cases[] = {
      {"", kCaptioningColor_White},
      {"red", kRed},
      {"RED", kRed},
      {"#FF0000FF", kRed},
      {"#ff0000", kRed},
      {"#0000FF7F", {0.0f, 0.0f, 1.0f, 127.0f / 255.0f}},
      {"#FF00", kCaptioningColor_White},
      {"#GG0000", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"transparent", kCaptioningColor_Transparent},
      {"Silver", {192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f}},
      {"green", {0.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"lime", kCaptioningColor_Green},
      {"fuchsia", kCaptioningColor_Magenta},
      {"aqua", kCaptioningColor_Cyan},
      {"rgb(0,128,0)", {0.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"RGB(255,,0,0)", kRed},
      {"rgba(0,0,255,51)", {0.0f, 0.0f, 1.0f, 0.2f}},
      {"rgba(255,0,0,0.5)", {1.0f, 0.0f, 0.0f, 0.0f}},
      {"rgba(256,0,0,255)", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"rgb(1,2)", kCaptioningColor_White},
      {"rgba", kCaptioningColor_White},
      {"chartreuse", kCaptioningColor_White},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSubRipColor(kivcore::string::UTF8to16(c.value)), c.color) << c.value;
  }
}

TEST(SubRipStyleTagsTest, FontAttributesAreSplitAtSpacesAndEquals) {
  struct Case {
    const char* tag;
    CaptioningColor color;
  };
  // A space ends an attribute even inside brackets, so "rgb(255, 0, 0)" leaves "rgb(255," as the
  // value, which is no complete colour. Double quotes are stripped and single quotes are not. The
  // attribute name has to be lower case, though its value need not be.
  const Case cases[] = {
      {"<font color=red>", kRed},
      {"<font color=RED>", kRed},
      {"<font color=\"#FF0000FF\">", kRed},
      {"<font color=#FF00>", kCaptioningColor_White},
      {"<font color=rgb(0,128,0)>", {0.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"<font color = red>", kCaptioningColor_White},         // no colour read: the span flows on
      {"<font color=rgb(255, 0, 0)>", kCaptioningColor_White},  // split apart: opaque white
      {"<font color='red'>", kCaptioningColor_White},
      {"<font color=blue color=red>", kRed},  // the last one wins
      {"<font COLOR=red>", kCaptioningColor_White},
  };
  for (const Case& c : cases) {
    // The closing tag is needed, since an opening tag without one would stay in the text and the
    // first span would no longer read "x".
    const auto spans = ReadSpans(std::string(c.tag) + "x</font>");
    // Stops the test before spans[0] is read from an empty vector.
    ASSERT_FALSE(spans.empty()) << c.tag;
    EXPECT_EQ(spans[0].text, "x") << c.tag;
    EXPECT_EQ(spans[0].color, c.color) << c.tag;
  }
}

TEST(SubRipStyleTagsTest, TheClosingFontTagRestoresTheDefaultColours) {
  auto settings = testutil::SubRipSettings();
  // Yellow, not white, so that a return to the default from the settings can be told from a return
  // to a fixed white. The false flag leaves the colour open to being overridden by a tag.
  settings->SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_Yellow, false);
  const auto spans = ReadSpans("<font color=red>r</font>y", settings);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].color, kRed);
  EXPECT_EQ(spans[1].color, kCaptioningColor_Yellow);
}

// A true flag in the settings makes the value binding, and a tag can then no longer change it. The
// tags are still partly or wholly taken out of the text.
TEST(SubRipStyleTagsTest, BindingSettingsKeepTheirAttribute) {
  auto settings = testutil::SubRipSettings();
  settings->SetIsItalicized(false, true);
  // The opening tag is dropped without turning italics on. With no italic state to end, the
  // closing tag has no partner and stays as text.
  EXPECT_EQ(ReadSpans("<i>x</i>", settings), (std::vector<Span>{{"x</i>"}}));
  // New settings for each part, so that a binding flag from the previous one cannot influence the
  // result.
  settings = testutil::SubRipSettings();
  settings->SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_White, true);
  // Both font tags go and the colour stays white, so the text remains a single span.
  EXPECT_EQ(ReadSpans("<font color=red>x</font>", settings), (std::vector<Span>{{"x"}}));
  settings = testutil::SubRipSettings();
  settings->SetAnchorID(ParagraphStyleAttributes::kAnchorID_BottomCenter, true);
  // The tag asks for top centre, which differs from the binding value, so the check fails if the
  // tag gets through.
  EXPECT_EQ(ReadParagraph("{\\an8}x", settings)->GetParagraphStyleAttributes().GetAnchorID(),
            ParagraphStyleAttributes::kAnchorID_BottomCenter);
}

TEST(SubRipStyleTagsTest, AnchorTagsFollowTheKeypad) {
  struct Case {
    const char* text;
    ParagraphStyleAttributes::AnchorID anchor;
    std::string remaining;
  };
  using P = ParagraphStyleAttributes;
  // The digits lie as on a numeric keypad: 1 to 3 is the bottom row, 4 to 6 the middle and 7 to 9
  // the top, each from left to right. {\an2} names the default anchor, so in that row it is the
  // remaining text that shows the tag was read.
  const Case cases[] = {
      {"{\\an1}x", P::kAnchorID_BottomLeft, "x"},   {"{\\an2}x", P::kAnchorID_BottomCenter, "x"},
      {"{\\an3}x", P::kAnchorID_BottomRight, "x"},  {"{\\an4}x", P::kAnchorID_CenterLeft, "x"},
      {"{\\an5}x", P::kAnchorID_CenterCenter, "x"}, {"{\\an6}x", P::kAnchorID_CenterRight, "x"},
      {"{\\an7}x", P::kAnchorID_TopLeft, "x"},      {"{\\an8}Top", P::kAnchorID_TopCenter, "Top"},
      {"{\\an9}x", P::kAnchorID_TopRight, "x"},
      {"{\\an0}x", P::kAnchorID_BottomCenter, "x"},       // removed, anchor stays the default
      {"{\\an10}x", P::kAnchorID_BottomCenter, "{\\an10}x"},  // not a tag
      {"a{\\an7}b{\\an9}", P::kAnchorID_TopLeft, "ab{\\an9}"},  // only the first is looked at
  };
  for (const Case& c : cases) {
    const auto paragraph = ReadParagraph(c.text);
    EXPECT_EQ(paragraph->GetParagraphStyleAttributes().GetAnchorID(), c.anchor) << c.text;
    // The flattened text joins the spans, which shows whether the tag was removed or left in
    // place.
    EXPECT_EQ(kivcore::string::UTF16to8(paragraph->GetFlattenedTextString()), c.remaining) << c.text;
  }
}

// Crafted runs of tags once recursed once per tag and copied the rest of the text each time.
TEST(SubRipStyleTagsTest, LongRunsOfTagsNeitherDeepenTheStackNorTakeQuadraticTime) {
  // 200000 pairs of seven characters plus "end" make 1400003 characters. Recursion per tag would
  // exhaust the stack at this depth. No time limit is asserted, so quadratic work would show as a
  // very long run, not as a failed check.
  std::string text;
  constexpr int kRuns = 200000;
  for (int i = 0; i < kRuns; ++i) text += "<i></i>";
  text += "end";
  // The empty pairs produce no spans, so the closing word is the whole result.
  EXPECT_EQ(ReadSpans(text), (std::vector<Span>{{"end"}}));

  // The opposite load: 400000 openings with no closing tag, where a search to the end of the text
  // for each one would be quadratic.
  std::string unmatched;
  for (int i = 0; i < kRuns; ++i) unmatched += "<b><font";
  const auto spans = ReadSpans(unmatched);
  ASSERT_EQ(spans.size(), 1u);
  // The input is plain ASCII, so its length in bytes survives the trip through UTF-16 and back and
  // sizes can be compared. That also keeps 1600000 characters out of a failure message.
  EXPECT_EQ(spans[0].text.size(), unmatched.size()) << "no closing tags: all of it is text";
}

}  // namespace
}  // namespace kivcaptioning
