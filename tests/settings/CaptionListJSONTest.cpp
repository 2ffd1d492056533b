/*
 * Checks the JSON text form of a caption list in both directions. Lists built through setters are
 * written with ToJSON, read back with FromJSON and compared, while handwritten texts drive the
 * reader alone with missing, repeated, oversized or wrongly typed members. The fixture collects
 * log lines for the length of a test, since a failed read shows as a log line and a partial list
 * rather than as an exception or a null result. One richly filled list serves the round trip, the
 * comparison with a stored text and the comparison of the two ways of reading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Logging.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivmediatypes::TickTime;
using Rational = boost::rational<int>;

// The 64-bit type carries over to products such as 10 * kSecond, so tick values are not worked out
// in int.
constexpr std::int64_t kSecond = kivmediatypes::kTicksPerSecond;
// A failed read must log one line that starts with this text; the table of bad inputs checks both
// the count and the start.
const std::string kLogPrefix = "kivcaptioning::CaptionList::FromJSON: ";

class CaptionListJSONTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kivcore::logging::SetLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  // The sink set in SetUp captures this, so it has to be replaced before the fixture is destroyed;
  // otherwise a later log line would write into a dead mLog.
  void TearDown() override { kivcore::logging::SetLogSink({}); }

  // FromJSON is expected to give a list even for text it can't read. A null result is reported as
  // a failure without stopping, and an empty list stands in for it so that the caller can carry
  // on.
  static CaptionList FromText(const std::string& text) {
    const std::shared_ptr<CaptionList> list = CaptionList::FromJSON(text);
    EXPECT_TRUE(list);
    return list ? *list : CaptionList();
  }

  // Written as text and read back, as a list is kept.
  static CaptionList RoundTrip(const CaptionList& list) {
    const std::string text = list.ToJSON();
    // Not fatal: an empty text still goes to the reader, which logs a failure and gives an empty
    // list, so the caller's own checks fail as well.
    EXPECT_FALSE(text.empty());
    return FromText(text);
  }

  // Lines pile up over the whole test. A test that reads several texts and counts lines for each
  // has to clear this in between.
  std::vector<std::string> mLog;
};

std::shared_ptr<CaptionTextSpan> Span(const UTF16String& text, const TextSpanAttributes& style = {}) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(style);
  return span;
}

// The caption lasts one second: a begin of 5 * kSecond gives an end of 6 * kSecond. Whatever isn't
// set here stays at the class defaults, and tests change it afterwards through the paragraph and
// span pointers the getters hand out.
std::shared_ptr<Caption> OneLineCaption(std::int64_t begin, const UTF16String& text) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(Span(text));
  auto caption = std::make_shared<Caption>();
  caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(TickTime(begin));
  caption->SetEndTime(TickTime(begin + kSecond));
  return caption;
}

// A null caption gives an empty string, so it shows up as a failed comparison with the expected
// text instead of a crash.
UTF16String TextOf(const CaptionList::CaptionPtr& caption) {
  UTF16String text;
  if (caption) caption->GetCaptionText(text, false);
  return text;
}

// The metadata's own fields, which an attached header hides from the getters.
CaptioningMetadata OwnFields(const CaptioningMetadata& metadata) {
  CaptioningMetadata own;
  own = metadata;
  // Detaches the header from the copy alone; the metadata passed in keeps its own. Afterwards
  // GetTitle answers from the copy's field, as with the rich list, where it gives "Header title"
  // before and "Own title" after.
  own.SetSTLMetadata(nullptr);
  return own;
}

// Compares one getter at a time, so a failure names the member that was lost. Members the text
// form does not carry, such as a paragraph's bounding box, have no check of their own here.
void ExpectSameCaption(const Caption& expected, const Caption& actual) {
  EXPECT_EQ(actual.GetBeginTime(), expected.GetBeginTime());
  EXPECT_EQ(actual.GetEndTime(), expected.GetEndTime());
  EXPECT_EQ(actual.GetCaptionType(), expected.GetCaptionType());
  FloatRect expectedArea, actualArea;
  bool expectedPercent = false, actualPercent = false;
  // The two calls also fill the areas and percent flags that the next two checks compare, so this
  // line has to stay ahead of them.
  EXPECT_EQ(actual.GetRegionArea(actualArea, actualPercent), expected.GetRegionArea(expectedArea, expectedPercent));
  EXPECT_EQ(actualArea, expectedArea);
  EXPECT_EQ(actualPercent, expectedPercent);
  EXPECT_EQ(actual.GetRegionDisplayAlignment(), expected.GetRegionDisplayAlignment());
  UTF16String expectedRegion, actualRegion;
  expected.GetReferencedRegionID(expectedRegion);
  actual.GetReferencedRegionID(actualRegion);
  EXPECT_EQ(actualRegion, expectedRegion);
  // Fatal because the loop uses the same index for both captions. It leaves this function alone;
  // the calling test goes on with its next line.
  ASSERT_EQ(actual.GetNumParagraphs(), expected.GetNumParagraphs());
  for (std::size_t p = 0; p < expected.GetNumParagraphs(); ++p) {
    const auto e = expected.GetCaptionTextParagraph(p);
    const auto a = actual.GetCaptionTextParagraph(p);
    // Style (without the ratio), position and spans with their line-break flags.
    EXPECT_TRUE(*a == *e) << "paragraph " << p;
    EXPECT_EQ(a->GetParagraphStyleAttributes().GetLineHeightToTextRatio(),
              e->GetParagraphStyleAttributes().GetLineHeightToTextRatio());
    EXPECT_EQ(a->GetParagraphLineWidth(), e->GetParagraphLineWidth());
    EXPECT_EQ(a->GetParagraphLineHeight(), e->GetParagraphLineHeight());
  }
}

TEST_F(CaptionListJSONTest, TwoStyledParagraphsOfAServiceOneListComeBack) {
  TextSpanAttributes red;
  red.SetForegroundColor(kCaptioningColor_Red);
  red.SetFontSize(33.0f);
  red.SetFontStyle(TextSpanAttributes::kFontStyle_BoldItalic);
  TextSpanAttributes calibri;
  calibri.SetFontName(u"calibri");

  auto caption = std::make_shared<Caption>();
  const std::pair<UTF16String, TextSpanAttributes> lines[] = {{u"Caption-text-1", red}, {u"Caption-text-2", calibri}};
  for (const auto& [text, style] : lines) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    paragraph->AppendCaptionTextSpan(Span(text, style));
    ParagraphStyleAttributes paragraphStyle;
    // The paragraph is appended at the end of the pass, so the count is 0 in the first pass and 1
    // in the second: the first line is aligned left, the second centred.
    paragraphStyle.SetTextAlignment(caption->GetNumParagraphs() == 0 ? ParagraphStyleAttributes::kTextAlignment_Left
                                                                     : ParagraphStyleAttributes::kTextAlignment_Center);
    paragraph->SetParagraphStyleAttributes(paragraphStyle);
    caption->AppendCaptionTextParagraph(paragraph);
  }
  caption->SetBeginTime(TickTime(254016000000LL));
  caption->SetEndTime(TickTime(15494976000000LL));
  CaptionList list;
  list.SetStreamFormat(kStreamFormat_708_Service1);
  // The begin time has to be set by now, because the list stores a caption under the time it has
  // when it is inserted.
  list.InsertCaption(caption);

  const CaptionList back = RoundTrip(list);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(back.GetIsWideScreen(), list.GetIsWideScreen());
  EXPECT_EQ(back.GetStreamFormat(), kStreamFormat_708_Service1);
  ASSERT_EQ(back.GetNumCaptions(), 1u);
  const auto read = back.GetCaption(0);
  EXPECT_EQ(read->GetBeginTime(), caption->GetBeginTime());
  EXPECT_EQ(read->IsEmpty(true), caption->IsEmpty(true));
  EXPECT_TRUE(read->HasSameContent(caption));
  EXPECT_EQ(back.CalculateHash(kStreamFormat_708_Service1, true), list.CalculateHash(kStreamFormat_708_Service1, true));
}

// Two captions with every written member off its default, and a list whose metadata has
// own fields that differ from its attached header's.
struct RichList {
  // The same objects that were inserted into the list, kept so that a test can compare what was
  // read with the originals without looking them up. They sort by begin time, so first is caption
  // 0 and second caption 1.
  std::shared_ptr<Caption> first;
  std::shared_ptr<Caption> second;
  CaptionList list;
};

RichList MakeRichList() {
  // A span with every style member off its default, the edge state consistent.
  TextSpanAttributes style;
  style.SetForegroundColor(CaptioningColor(0.25f, 0.5f, 0.75f, 0.125f));
  // None of these four components is exact in binary, unlike those of the foreground colour. The
  // text needs enough digits to give back the same float.
  style.SetBackgroundColor(CaptioningColor(0.1f, 0.2f, 0.3f, 0.4f));
  // The edge members depend on each other when they are read, so a visible colour, a width above 0
  // and an edge type are set together. A mix such as a visible colour with width 0 would come back
  // changed.
  style.SetForegroundEdgeColor(CaptioningColor(0.9f, 0.8f, 0.7f, 0.6f), 3.5f);
  style.SetTextEdge(TextSpanAttributes::kTextEdge_RightDropShadow);
  // Covers three cases for the writer: letters outside ASCII, a character that takes two UTF-16
  // code units, and quotation marks that have to be escaped.
  style.SetFontName(u"Sm\u00f8rrebr\u00f8d \U0001F3AC \"Sans\"");
  style.SetFontStyle(TextSpanAttributes::kFontStyle_Italic);
  style.SetFontSize(17.25f);
  style.SetUnderlined(true);
  style.SetTextTag(TextSpanAttributes::TextTag(15));
  style.SetTextOffset(TextSpanAttributes::kTextOffset_Superscript);

  ParagraphStyleAttributes paragraphStyle;
  paragraphStyle.SetFillColor(CaptioningColor(0.5f, 0.25f, 0.0f, 1.0f));
  paragraphStyle.SetBorderColor(CaptioningColor(0.0f, 0.5f, 1.0f, 0.5f));
  paragraphStyle.SetBorderType(ParagraphStyleAttributes::kBorderType_ShadowRight);
  paragraphStyle.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Right);
  paragraphStyle.SetPrintDirection(kPrintDirection_BottomToTop);
  paragraphStyle.SetScrollDirection(kScrollDirection_RightToLeft);
  paragraphStyle.SetAnchorID(ParagraphStyleAttributes::kAnchorID_BottomRight);
  paragraphStyle.SetLineHeightToTextRatio(1.75f);

  auto styled = std::make_shared<CaptionTextParagraph>();
  styled->AppendCaptionTextSpan(Span(u"\u65e5\u672c\u8a9e \\ \"q\"", style));
  auto lineBreak = Span(u"", style);
  lineBreak->SetIsLineBreak();
  styled->AppendCaptionTextSpan(lineBreak);
  styled->AppendCaptionTextSpan(Span(u"second line"));
  styled->SetParagraphStyleAttributes(paragraphStyle);
  // -7/3 has no finite decimal form, so it must travel as numerator and denominator. INT_MIN + 1
  // is -INT_MAX, so the second fraction is reduced to -1/1; INT_MIN itself could not be used
  // there, as its negative does not fit an int.
  styled->SetCaptionPosition(Position(Rational(-7, 3), Rational(INT_MAX, INT_MIN + 1)));
  // Neither value may be clamped on the way: a negative height and the largest int as width both
  // have to come back as given.
  styled->SetParagraphLineHeight(-2);
  styled->SetParagraphLineWidth(INT_MAX);
  // Default style (anchor unset, written as the largest unsigned integer) and no position.
  auto plain = std::make_shared<CaptionTextParagraph>();
  plain->AppendCaptionTextSpan(Span(u"plain"));

  auto first = std::make_shared<Caption>();
  first->AppendCaptionTextParagraph(styled);
  first->AppendCaptionTextParagraph(plain);
  first->SetBeginTime(TickTime(-3 * kSecond));
  // A double can't hold 2^63 - 1 and would round it to 2^63, so this end time comes back intact
  // just when it is written and read as an integer.
  first->SetEndTime(TickTime(INT64_MAX));
  first->SetCaptionType(kCaptionType_PaintOn);
  first->SetRegionArea(FloatRect(10.5f, 20.25f, 80.0f, 15.125f), true);
  first->SetRegionDisplayAlignment(kRegionDisplayAlignment_Center);
  first->SetReferencedRegionID(u"region\u00e9");
  auto second = OneLineCaption(5 * kSecond, u"next");
  second->SetCaptionType(kCaptionType_RollUp3);

  auto header = std::make_shared<STLMetadata>();
  header->SetDisplayStandardCode(kStreamFormat_Teletext_Level1);
  header->SetLanguageCode(CaptioningLanguageCode(9));
  header->SetCharacterCodeTable(CaptioningLanguageGroup(2));
  header->SetMaximumNumberOfDisplayableCharacters(42);
  header->SetMaximumNumberOfDisplayableRows(15);
  header->SetUserDefinedArea(u"user area");
  header->SetCreationDate(boost::gregorian::date(2021, 6, 30));
  header->SetTimeCodeStatus(true);
  header->SetStartOfProgram(TickTime(10 * kSecond));

  // When the header is attached, the metadata takes this title and the user area over into its own
  // fields, which is why the round trip test finds "Own title" and "user area" there. Both have to
  // be set before SetSTLMetadata.
  header->SetOriginalProgramTitle(u"Own title");

  CaptioningMetadata metadata;
  metadata.SetCaptionsAreaByPercent(85);
  metadata.SetLanguageGroup(CaptioningLanguageGroup(1));
  metadata.SetSTLMetadata(header);
  // Own fields that differ from the header's after attaching, so both must travel apart.
  metadata.SetDescription(u"Beschreibung \u00fc");
  metadata.SetCopyright(u"\u00a9 2024");
  metadata.SetLanguage(u"fr-CA");
  metadata.SetTimeBase(kTimeBase_Clock);
  metadata.SetSMPTEData(TickTime(-kSecond), u"image/png", u"Base64");
  metadata.SetEasyReader(true);
  // The metadata shares the header rather than copying it, so these late changes reach the
  // attached header, while the fields filled on attaching keep the old values. Moved above
  // SetSTLMetadata, they would make both titles the same and a mix-up of the two would go
  // unnoticed.
  header->SetOriginalProgramTitle(u"Header title");
  header->SetUserDefinedArea(u"header area");

  CaptionList list;
  list.SetStreamFormat(kStreamFormat_708_Service2);
  list.SetMetadata(metadata);
  list.SetIsWideScreen(true);
  list.InsertCaption(first);
  list.InsertCaption(second);
  return {first, second, list};
}

TEST_F(CaptionListJSONTest, EveryWrittenFieldSurvivesTheTextRoundTrip) {
  const auto [first, second, list] = MakeRichList();
  const CaptionList back = RoundTrip(list);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(back.GetStreamFormat(), kStreamFormat_708_Service2);
  EXPECT_TRUE(back.GetIsWideScreen());
  ASSERT_EQ(back.GetNumCaptions(), 2u);
  ExpectSameCaption(*first, *back.GetCaption(0));
  ExpectSameCaption(*second, *back.GetCaption(1));
  // An unset anchor needs a marker in the text: a style object that lacks the member reads as
  // kAnchorID_TopLeft, not as unset.
  EXPECT_EQ(back.GetCaption(0)->GetCaptionTextParagraph(1)->GetParagraphStyleAttributes().GetAnchorID(),
            ParagraphStyleAttributes::kAnchorID_Unset);
  EXPECT_EQ(back.GetCaption(0)->GetCaptionTextParagraph(1)->GetCaptionPosition(), kPosition_Uninitialized);

  const CaptioningMetadata readMetadata = back.GetMetadata();
  EXPECT_TRUE(OwnFields(readMetadata) == OwnFields(list.GetMetadata()));
  ASSERT_TRUE(readMetadata.GetSTLMetadata());
  // Compares the contents, not the pointers, because the list that was read has a header object of
  // its own.
  EXPECT_EQ(*readMetadata.GetSTLMetadata(), *list.GetMetadata().GetSTLMetadata());
  EXPECT_EQ(readMetadata.GetTitle(), u"Header title");
  EXPECT_EQ(OwnFields(readMetadata).GetTitle(), u"Own title");
  EXPECT_EQ(OwnFields(readMetadata).GetData(), u"user area");
  EXPECT_EQ(readMetadata.GetLanguage(), u"fr-CA");
  EXPECT_EQ(back.CalculateHash(kStreamFormat_708_Service2, true), list.CalculateHash(kStreamFormat_708_Service2, true));
}

// JSON has no number for a NaN or an infinity, so null takes its place and is read like a missing
// member. That gives 0 for the floats here: the foreground colour (infinity, 0.5, 0.25, 1) comes
// back as (0, 0.5, 0.25, 1), with the finite components untouched.
TEST_F(CaptionListJSONTest, NonFiniteFloatsAreWrittenAsNullAndReadBackAsTheReaderDefaults) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  TextSpanAttributes style;
  style.SetFontSize(kNaN);
  style.SetForegroundColor(CaptioningColor(kInf, 0.5f, 0.25f, 1.0f));
  ParagraphStyleAttributes paragraphStyle;
  paragraphStyle.SetLineHeightToTextRatio(-kInf);
  paragraphStyle.SetFillColor(CaptioningColor(0.5f, kNaN, 0.5f, 1.0f));

  auto first = OneLineCaption(kSecond, u"first");
  // Works because the getters hand out the stored paragraph and span, not copies, so the caption
  // itself changes.
  first->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetTextSpanStyleAttributes(style);
  first->GetCaptionTextParagraph(0)->SetParagraphStyleAttributes(paragraphStyle);
  // The NaN and the infinity come back as 0. That leaves the area without a width, and
  // GetRegionArea then answers false although the other two numbers were read.
  first->SetRegionArea(FloatRect(kNaN, 1.0f, kInf, 2.0f), true);
  CaptionList list;
  list.InsertCaption(first);
  // Shows that the reader gets past the nulls of the first caption and goes on with the next one.
  list.InsertCaption(OneLineCaption(3 * kSecond, u"second"));

  const std::string text = list.ToJSON();
  EXPECT_NE(text.find("null"), std::string::npos);  // the text form stays as it is
  const CaptionList back = FromText(text);
  EXPECT_TRUE(mLog.empty());
  ASSERT_EQ(back.GetNumCaptions(), 2u);
  EXPECT_EQ(TextOf(back.GetCaption(0)), u"first");
  EXPECT_EQ(TextOf(back.GetCaption(1)), u"second");

  const auto paragraph = back.GetCaption(0)->GetCaptionTextParagraph(0);
  const TextSpanAttributes readStyle = paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
  EXPECT_EQ(readStyle.GetFontSize(), 0.0f);
  EXPECT_EQ(readStyle.GetForegroundColor(), CaptioningColor(0.0f, 0.5f, 0.25f, 1.0f));
  const ParagraphStyleAttributes readParagraph = paragraph->GetParagraphStyleAttributes();
  EXPECT_EQ(readParagraph.GetLineHeightToTextRatio(), 0.0f);
  EXPECT_EQ(readParagraph.GetFillColor(), CaptioningColor(0.5f, 0.0f, 0.5f, 1.0f));
  FloatRect area;
  bool inPercent = false;
  EXPECT_FALSE(back.GetCaption(0)->GetRegionArea(area, inPercent));  // no width left
}

// The text itself is pinned: hosts keep it, and the writer must not drift.
TEST_F(CaptionListJSONTest, TextOfARichListIsPinned) {
  // Opened in binary mode so that the bytes are compared as stored, without any conversion of line
  // ends.
  std::ifstream file(std::string(KIV_TEST_DATA_DIR) + "/settings/RichCaptionList.json", std::ios::binary);
  ASSERT_TRUE(file);
  // The extra parentheses keep this from being parsed as a function declaration. Newlines at the
  // end of the file are dropped next, because the written text ends without one.
  std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  // Whatever changes in MakeRichList or in the writer changes this text, so the stored file has to
  // be changed along with it.
  const std::string text = MakeRichList().list.ToJSON();
  EXPECT_EQ(text, expected);
  // Read back and written again, nothing changes.
  EXPECT_EQ(CaptionList::FromJSON(text)->ToJSON(), expected);
  EXPECT_TRUE(mLog.empty());
}

// Text is read straight from the parser's events, and read through the whole tree when that
// reader refuses it. A leading "mCaptions" that is no array makes it refuse; the tree keeps
// the last member of a name, so it reads the rest as usual. Both must read the same.
TEST_F(CaptionListJSONTest, EventAndTreeReadersReadTheSame) {
  // Puts the extra member behind the opening brace: {"a": 1} becomes {"mCaptions": 0, "a": 1}. The
  // text must start with the brace, have at least one member, and bring its own "mCaptions", which
  // then replaces the 0 in the tree.
  auto treeOnly = [](const std::string& text) { return R"({"mCaptions": 0, )" + text.substr(1); };
  // "mFontName" comes twice and "g" counts. The unknown object holds an "mSpanText" of its own,
  // which must not be taken for the text of the span, and the edge type is 2^64 - 1, above the
  // signed 64-bit range.
  const std::string span = R"({"mSpanText": "x", "mTextSpanStyleAttributes": {"mForegroundColor": {"red": 0.5},
      "mFontSize": 20, "mUnderlined": "true", "mEdgeType": 18446744073709551615, "mFontName": "f",
      "mForegroundEdgeColor": {"alpha": 1, "red": 1}, "mTextEdgeWidth": 2.5, "mFontName": "g", "extra": [1, {"a": []}]},
      "mIsLineBreak": false, "unknown": {"mSpanText": 5}})";
  // Two repeats in the second text show what replacing as a whole means. "mFillColor" is first
  // blue 1, then green 0.25, and the blue must not survive. "mY" is first 6/-4, then 2/4, which
  // leaves 1/2.
  const std::string cases[] = {
      MakeRichList().list.ToJSON(),
      // Members in another order, unknown members at every level, repeated members (the
      // last counts, objects as a whole), integers for floats and words for booleans.
      R"({"other": [null, {"x": 1}], "mStreamFormat": 928216625, "mCaptions": [{"mEndTime": 9,
          "mCaptionTextParagraphs": [{"mReferencedStyleID": [1], "mLineWidth": -3, "mCaptionTextSpans": [)" + span +
          R"(, {}], "mParagraphStyleAttributes": {"mFillColor": {"blue": 1}, "mAnchorID": 4294967295,
          "mFillColor": {"green": 0.25}, "mLineHeightToTextRatio": 3}, "mOffset": {"mY": {"numerator": 6,
          "denominator": -4}, "mX": {"numerator": 1, "denominator": 3}, "mY": {"numerator": 2, "denominator": 4}}}, {"mCaptionTextSpans": []}],
          "mBeginTime": 5, "mRegionArea": {"top": 7, "width": 1.5}, "mRegionAreaInPercent": "false",
          "mCaptionTextParagraphs": [{"mCaptionTextSpans": [)" + span + R"(]}], "mReferencedRegionID": "r",
          "mCaptionType": 2, "mRegionDisplayAlignment": -1},
          {"mCaptionTextParagraphs": [], "mBeginTime": 5}, {"mCaptionTextParagraphs": [], "mBeginTime": -5}],
          "mCaptionsMetadata": {"mTitle": "t", "mMaxCharactersInRow": 42}, "mIsWideScreen": "false", "mCaptions2": {}})",
      R"({"mCaptions": [], "mCaptions": [{"mCaptionTextParagraphs": []}]})",
      // A null float (the text of a NaN or an infinity) reads as a missing one.
      R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [{"mTextSpanStyleAttributes":
          {"mFontSize": 5, "mFontSize": null, "mBackgroundColor": {"red": null, "green": 1}}}],
          "mParagraphStyleAttributes": {"mLineHeightToTextRatio": null}}], "mRegionArea": {"width": null, "height": 2}}],
          "mCaptionsMetadata": {"mCaptionsAreaRatio": null}})",
  };
  for (const std::string& text : cases) {
    const auto events = CaptionList::FromJSON(text);
    const auto tree = CaptionList::FromJSON(treeOnly(text));
    // Comparing the lists as written text covers each member the writer puts out in one step, and
    // the text read is printed on failure.
    EXPECT_EQ(events->ToJSON(), tree->ToJSON()) << text;
    EXPECT_EQ(events->GetIsWideScreen(), tree->GetIsWideScreen()) << text;
    EXPECT_EQ(events->GetNumCaptions(), tree->GetNumCaptions()) << text;
  }
  // Falling back to the tree is no error in itself: nothing is logged as long as the tree can be
  // read.
  EXPECT_TRUE(mLog.empty());
  // The second text has captions at 5, 5 and -5. The later one at 5 is dropped because its time is
  // taken, which leaves two.
  EXPECT_EQ(CaptionList::FromJSON(cases[1])->GetNumCaptions(), 2u);
}

// The loss is silent. The style reference, bounding box, regions, styles and selection come back
// at their defaults and nothing is logged, so code that needs them has to keep them apart from the
// text.
TEST_F(CaptionListJSONTest, WhatTheFormLeavesOutIsLost) {
  auto caption = OneLineCaption(kSecond, u"boxed");
  auto paragraph = caption->GetCaptionTextParagraph(0);
  paragraph->SetReferencedStyleID(u"s1");
  paragraph->SetCaptionBoundingBox(FloatRect(1.0f, 2.0f, 3.0f, 4.0f));
  CaptionList list;
  list.InsertCaption(caption);
  auto region = std::make_shared<CaptioningRegion>();
  region->SetRegionID(u"r1");
  list.AddRegion(region);
  auto ttmlStyle = std::make_shared<TTMLStyleInfo>();
  ttmlStyle->SetStyleID(u"s1");
  list.AddStyle(ttmlStyle);
  list.SetSelected(true);

  const CaptionList back = RoundTrip(list);
  ASSERT_EQ(back.GetNumCaptions(), 1u);
  const auto read = back.GetCaption(0)->GetCaptionTextParagraph(0);
  UTF16String styleID;
  EXPECT_FALSE(read->GetReferencedStyleID(styleID));
  EXPECT_EQ(read->GetCaptionBoundingBox(), FloatRect());
  EXPECT_EQ(back.GetNumRegions(), 0u);
  EXPECT_EQ(back.GetNumStyles(), 0u);
  EXPECT_FALSE(back.GetSelected());
  EXPECT_TRUE(mLog.empty());
}

// Colour, width and edge type are written as stored, but on reading they act on each other. A
// state in which they disagree is therefore brought into line by the first round trip instead of
// being preserved.
TEST_F(CaptionListJSONTest, EdgeSettersRuleOverAnInconsistentStoredEdge) {
  const struct {
    const char* name;
    CaptioningColor colour;
    float width;
    CaptioningColor readColour;
    float readWidth;
  } cases[] = {
      // A visible colour without a width: the width of 0 switches the edge off, alpha too.
      {"visible colour, no width", kCaptioningColor_Red, 0.0f, CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f), 0.0f},
      // A width with a transparent colour: the width makes the colour opaque.
      {"width, transparent colour", kCaptioningColor_Transparent, 3.0f, kCaptioningColor_Black, 3.0f},
  };
  for (const auto& c : cases) {
    // A stored state the edge setters would not leave: colour and width set while an edge
    // was in use, then the edge type cleared.
    TextSpanAttributes style;
    style.SetTextEdge(TextSpanAttributes::kTextEdge_Uniform);
    style.SetForegroundEdgeColor(c.colour, 0.0f);
    style.SetTextEdge(TextSpanAttributes::kTextEdge_Uniform);
    // Skipped for 0, which was already given along with the colour. Setting a width is not
    // neutral: a width of 0 switches the edge off and takes the colour's alpha with it, and the
    // first case needs that alpha kept.
    if (c.width != 0.0f) style.SetTextEdgeWidth(c.width);
    style.SetTextEdge(TextSpanAttributes::kTextEdge_None);
    // Make sure the odd state really exists before it is written. If a setter had already evened
    // it out, the checks after reading would say nothing about the reader.
    ASSERT_EQ(style.GetForegroundEdgeColor(), c.colour) << c.name;
    ASSERT_EQ(style.GetTextEdgeWidth(), c.width) << c.name;
    CaptionList list;
    auto caption = OneLineCaption(0, u"edge");
    caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetTextSpanStyleAttributes(style);
    list.InsertCaption(caption);

    const CaptionList back = RoundTrip(list);
    ASSERT_EQ(back.GetNumCaptions(), 1u) << c.name;
    const TextSpanAttributes read =
        back.GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(read.GetForegroundEdgeColor(), c.readColour) << c.name;
    EXPECT_EQ(read.GetTextEdgeWidth(), c.readWidth) << c.name;
    EXPECT_EQ(read.GetTextEdge(), TextSpanAttributes::kTextEdge_None) << c.name;
  }
}

TEST_F(CaptionListJSONTest, CaptionsAreKeyedAgainByBeginTimeAndTheFirstOfOneTimeStays) {
  auto moved = OneLineCaption(2 * kSecond, u"moved");
  CaptionList list;
  // The list keeps this very object, so the later change of its begin time shows in the list while
  // the key it is stored under stays the same.
  list.InsertCaption(moved);
  list.InsertCaption(OneLineCaption(5 * kSecond, u"five"));
  list.InsertCaption(OneLineCaption(9 * kSecond, u"nine"));
  // Still stored under 2 s, so it is written first, with its new begin time.
  moved->SetBeginTime(TickTime(9 * kSecond));

  // The captions are written as moved (9 s), five (5 s) and nine (9 s), and each is inserted under
  // the begin time it was written with. By the time nine arrives, 9 s is taken, so it is dropped
  // and the order becomes five, moved.
  const CaptionList back = RoundTrip(list);
  ASSERT_EQ(back.GetNumCaptions(), 2u);
  EXPECT_EQ(TextOf(back.GetCaption(0)), u"five");
  EXPECT_EQ(TextOf(back.GetCaption(1)), u"moved");
  EXPECT_EQ(back.GetCaption(1)->GetBeginTime(), TickTime(9 * kSecond));
}

TEST_F(CaptionListJSONTest, EmptyListWritesEveryMemberOnceAndNoHeader) {
  CaptionList list;
  const ser::JSONValuePtr json = ser::JSONParse(list.ToJSON());
  ASSERT_TRUE(json);
  // Refers into the value that json holds, so json has to stay alive while root is used. A value
  // of another type makes any_cast throw, which fails the test.
  const auto& root = std::any_cast<const ser::JSONObject&>(*json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : root) keys.push_back(key);
  // An exact comparison: a new top-level member fails here until it is added, at its place in
  // alphabetical order.
  EXPECT_EQ(keys, (std::vector<std::string>{"mCaptions", "mCaptionsMetadata", "mIsWideScreen", "mStreamFormat"}));
  EXPECT_TRUE(std::any_cast<const ser::JSONArray&>(*root.at("mCaptions")).empty());
  EXPECT_FALSE(std::any_cast<bool>(*root.at("mIsWideScreen")));
  EXPECT_EQ(std::any_cast<std::int64_t>(*root.at("mStreamFormat")), 0);  // parsed text holds int64
  const auto& metadata = std::any_cast<const ser::JSONObject&>(*root.at("mCaptionsMetadata"));
  // The count leaves out the header, whose member is absent rather than null when none is
  // attached. A new metadata member has to be counted here too.
  EXPECT_EQ(metadata.size(), 15u);
  EXPECT_EQ(metadata.count("mSTLMetadata"), 0u);
  EXPECT_EQ(std::any_cast<std::int64_t>(*metadata.at("mSmpteBeginTime")), -101606400000000000LL);

  const CaptionList back = RoundTrip(list);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_EQ(back.GetStreamFormat(), kStreamFormat_Undefined);
  EXPECT_FALSE(back.GetMetadata().GetSTLMetadata());
  EXPECT_TRUE(back.GetMetadata() == CaptioningMetadata());
  EXPECT_TRUE(mLog.empty());
}

TEST_F(CaptionListJSONTest, UnsetAnchorAndPositionTravelAsTheirMarkers) {
  CaptionList list;
  list.InsertCaption(OneLineCaption(0, u"x"));
  const std::string text = list.ToJSON();
  // Searches the raw text, because the spelling is what is being checked: 2^64 - 1 stands for the
  // unset anchor where a signed writer would put -1.
  EXPECT_NE(text.find(R"("mAnchorID":18446744073709551615)"), std::string::npos);
  // The unset position is INT_MIN over 1 on both axes. It is spelled out in the text instead of
  // being left out.
  EXPECT_NE(text.find(R"("mX":{"denominator":1,"numerator":-2147483648})"), std::string::npos);
  EXPECT_NE(text.find(R"("mY":{"denominator":1,"numerator":-2147483648})"), std::string::npos);

  // A format number past 2^31 goes out sign-extended and comes back as its 32 bits.
  const auto high = StreamFormat(0x80000001u);
  CaptionList highList;
  highList.SetStreamFormat(high);
  // As a signed 32-bit number 0x80000001 is -2147483647, and 2^64 - 2147483647 is
  // 18446744071562067969. The low 32 bits of that number are 0x80000001 again, so no bit of the
  // format is lost.
  EXPECT_NE(highList.ToJSON().find(R"("mStreamFormat":18446744071562067969)"),
            std::string::npos);
  EXPECT_EQ(RoundTrip(highList).GetStreamFormat(), high);
}

TEST_F(CaptionListJSONTest, MissingMembersReadAsTheReaderDefaults) {
  // The arrays of captions, paragraphs and spans are present here because the reader insists on
  // them; the table of bad inputs has a row for each one left out. The other members may be
  // missing without a log line.
  const CaptionList list = FromText(R"({"mCaptions": [{"mCaptionTextParagraphs": [
      {"mCaptionTextSpans": [{}, {"mTextSpanStyleAttributes": {}}]},
      {"mCaptionTextSpans": [], "mParagraphStyleAttributes": {}, "mReferencedStyleID": "s"}]}]})");
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(list.GetStreamFormat(), kStreamFormat_Undefined);
  EXPECT_TRUE(list.GetMetadata() == CaptioningMetadata());
  ASSERT_EQ(list.GetNumCaptions(), 1u);
  const auto caption = list.GetCaption(0);
  EXPECT_EQ(caption->GetBeginTime(), TickTime(0));
  EXPECT_EQ(caption->GetEndTime(), TickTime(0));
  EXPECT_EQ(caption->GetCaptionType(), kCaptionType_PopOn);
  EXPECT_EQ(caption->GetRegionDisplayAlignment(), kRegionDisplayAlignment_Before);
  UTF16String id;
  EXPECT_FALSE(caption->GetReferencedRegionID(id));
  ASSERT_EQ(caption->GetNumParagraphs(), 2u);

  // A missing style is the class default; a present but empty one is read member by member.
  const auto first = caption->GetCaptionTextParagraph(0);
  EXPECT_TRUE(first->GetParagraphStyleAttributes() == ParagraphStyleAttributes());
  EXPECT_EQ(first->GetCaptionPosition(), kPosition_Uninitialized);
  EXPECT_EQ(first->GetParagraphLineHeight(), 0);
  EXPECT_EQ(first->GetParagraphLineWidth(), 0);
  ASSERT_EQ(first->GetNumSpans(), 2u);
  EXPECT_TRUE(first->GetCaptionTextSpan(0)->GetSpanText().empty());
  EXPECT_TRUE(first->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes() == TextSpanAttributes());
  const TextSpanAttributes empty = first->GetCaptionTextSpan(1)->GetTextSpanStyleAttributes();
  EXPECT_EQ(empty.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(empty.GetBackgroundColor(), kCaptioningColor_White);
  // White edge colour, but width 0 switches the edge and so its alpha off.
  EXPECT_EQ(empty.GetForegroundEdgeColor(), CaptioningColor(1.0f, 1.0f, 1.0f, 0.0f));
  EXPECT_EQ(empty.GetTextEdge(), TextSpanAttributes::kTextEdge_None);
  EXPECT_TRUE(empty.GetFontName().empty());
  EXPECT_EQ(empty.GetFontSize(), 0.0f);
  EXPECT_EQ(empty.GetTextOffset(), TextSpanAttributes::kTextOffset_Subscript);

  const auto second = caption->GetCaptionTextParagraph(1);
  const ParagraphStyleAttributes style = second->GetParagraphStyleAttributes();
  EXPECT_EQ(style.GetFillColor(), kCaptioningColor_White);
  EXPECT_EQ(style.GetBorderColor(), kCaptioningColor_White);
  EXPECT_EQ(style.GetScrollDirection(), kScrollDirection_LeftToRight);
  // Here the two kinds of default part: the first paragraph has no style object and so keeps an
  // unset anchor, while this one has an empty object and gets the top left anchor.
  EXPECT_EQ(style.GetAnchorID(), ParagraphStyleAttributes::kAnchorID_TopLeft);
  EXPECT_EQ(style.GetLineHeightToTextRatio(), 0.0f);
  // The text does name a style "s" for this paragraph, but the reader passes over that member,
  // just as the writer leaves it out.
  EXPECT_FALSE(second->GetReferencedStyleID(id));

  // Metadata members are read only where present.
  const CaptionList partial = FromText(R"({"mCaptions": [], "mCaptionsMetadata": {"mTitle": "T", "mMaxNumberOfRow": 7}})");
  // Built from the defaults with two setters, so the comparison also proves that the members
  // missing from the text were left alone.
  CaptioningMetadata expected;
  expected.SetTitle(u"T");
  expected.SetMaxNumberOfRow(7);
  EXPECT_TRUE(partial.GetMetadata() == expected);

  // The boolean reader also takes the words; a line break's text is always U+000A.
  const CaptionList words = FromText(R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans":
      [{"mSpanText": "ignored", "mIsLineBreak": "true"}]}]}], "mIsWideScreen": "false"})");
  ASSERT_EQ(words.GetNumCaptions(), 1u);
  const auto breakSpan = words.GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0);
  EXPECT_TRUE(breakSpan->GetIsLineBreak());
  EXPECT_EQ(breakSpan->GetSpanText(), u"\n");
  EXPECT_TRUE(mLog.empty());
}

// The format has a say in the result after reading. The 708 list of 42 columns and 15 rows comes
// out wide although its text says false, the 608 list has its zeros replaced by 15 rows and 32
// columns, and the list without a format keeps its zeros.
TEST_F(CaptionListJSONTest, GridLimitsFollowTheFormatAfterReading) {
  const struct {
    const char* text;
    StreamFormat format;
    bool wide;
    int rows;
    int columns;
  } cases[] = {
      {R"({"mCaptions": [], "mIsWideScreen": false, "mStreamFormat": 928216625,
           "mCaptionsMetadata": {"mMaxCharactersInRow": 42, "mMaxNumberOfRow": 15}})",
       kStreamFormat_708_Service1, true, 15, 42},
      {R"({"mCaptions": [], "mStreamFormat": 910377777,
           "mCaptionsMetadata": {"mMaxCharactersInRow": 0, "mMaxNumberOfRow": 0}})",
       kStreamFormat_608_CC1, false, 15, 32},
      {R"({"mCaptions": [], "mCaptionsMetadata": {"mMaxCharactersInRow": 0}})", kStreamFormat_Undefined, false, 0, 0},
  };
  for (const auto& c : cases) {
    const CaptionList list = FromText(c.text);
    EXPECT_EQ(list.GetStreamFormat(), c.format) << c.text;
    EXPECT_EQ(list.GetIsWideScreen(), c.wide) << c.text;
    EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), c.rows) << c.text;
    EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), c.columns) << c.text;
  }
  EXPECT_TRUE(mLog.empty());
}

// Caption members shared by the rows below.
std::string CaptionWith(const std::string& members) {
  // Closes the caption and the array but leaves the root object open. The caller adds either a
  // closing brace or more members that start with a comma. With no extra members the comma inside
  // the caption is left out too, which keeps the text valid.
  return R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [{"mSpanText": "a"}]}], "mBeginTime": 7)" +
         (members.empty() ? std::string() : ", " + members) + "}]";
}

// Nested(2, "{}") gives [[{}]]. The depth must not be negative, since the cast would turn it into
// a huge length.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// What was stored before the failing member stays in the list: a bad wide flag leaves the format
// undefined, while bad metadata keeps the 608 format read before it. The fraction rows include
// -2147483648 over -1, whose value 2147483648 is one more than an int can hold.
TEST_F(CaptionListJSONTest, BadInputGivesALoggedPartialListAndNeverThrows) {
  const struct {
    const char* name;
    // A std::string rather than a C string, because one row has a NUL in the middle and the text
    // behind it must reach the reader.
    std::string text;
    // True stands for exactly one log line, false for none. The row with huge and negative numbers
    // is the one that expects none: such values are converted, not refused, and a format of -1
    // becomes 0xFFFFFFFF.
    bool logged;
    // Either 0 or 1; with 1 the caption must be the one from CaptionWith, whose text is "a".
    std::size_t captions;
    StreamFormat format;
  } cases[] = {
      {"empty text", "", true, 0, kStreamFormat_Undefined},
      {"lone brace", "{", true, 0, kStreamFormat_Undefined},
      {"truncated", R"({"mCaptions": [{"mCaptionTextParagraphs": [)", true, 0, kStreamFormat_Undefined},
      {"NUL after the root", std::string(R"({"mCaptions": []})") + '\0' + "x", true, 0, kStreamFormat_Undefined},
      {"root array", "[1]", true, 0, kStreamFormat_Undefined},
      {"root string", R"("mCaptions")", true, 0, kStreamFormat_Undefined},
      {"no captions", R"({"mStreamFormat": 910377777})", true, 0, kStreamFormat_Undefined},
      {"captions an object", R"({"mCaptions": {}})", true, 0, kStreamFormat_Undefined},
      {"caption a number", R"({"mCaptions": [1]})", true, 0, kStreamFormat_Undefined},
      {"caption null", R"({"mCaptions": [null]})", true, 0, kStreamFormat_Undefined},
      {"no paragraphs", R"({"mCaptions": [{}]})", true, 0, kStreamFormat_Undefined},
      {"no spans", R"({"mCaptions": [{"mCaptionTextParagraphs": [{}]}]})", true, 0, kStreamFormat_Undefined},
      {"span a string", R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": ["a"]}]}]})", true, 0,
       kStreamFormat_Undefined},
      {"span text a number", R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [{"mSpanText": 5}]}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"span style null",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [{"mTextSpanStyleAttributes": null}]}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"underline a 64-bit int",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [{"mTextSpanStyleAttributes": {"mUnderlined": 1}}]}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"end time as text", CaptionWith(R"("mEndTime": "5")") + "}", true, 0, kStreamFormat_Undefined},
      {"end time floating", CaptionWith(R"("mEndTime": 1.5)") + "}", true, 0, kStreamFormat_Undefined},
      {"number beyond double", CaptionWith(R"("mEndTime": 1e400)") + "}", true, 0, kStreamFormat_Undefined},
      {"zero denominator",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [], "mOffset": {"mX": {"numerator": 1, "denominator": 0}}}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"INT_MIN over -1",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [], "mOffset": {"mY": {"numerator": -2147483648, "denominator": -1}}}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"INT_MIN over INT_MIN",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [], "mOffset": {"mX": {"numerator": -2147483648, "denominator": -2147483648}}}]}]})",
       true, 0, kStreamFormat_Undefined},
      {"position a string",
       R"({"mCaptions": [{"mCaptionTextParagraphs": [{"mCaptionTextSpans": [], "mOffset": "0,0"}]}]})", true, 0,
       kStreamFormat_Undefined},
      {"region area an array", CaptionWith(R"("mRegionArea": [1, 2, 3, 4])") + "}", true, 0, kStreamFormat_Undefined},
      {"huge and negative numbers",
       CaptionWith(R"("mEndTime": 18446744073709551615, "mCaptionType": 99999999999, "mRegionDisplayAlignment": -7,
                      "mRegionArea": {"left": -1e300, "top": 1e300, "width": 18446744073709551615, "height": -9223372036854775808})") +
           R"(, "mStreamFormat": -1, "mCaptionsMetadata": {"mCaptionsAreaRatio": 1e300, "mMaxNumberOfRow": -5,
              "mSmpteBeginTime": -9223372036854775808, "mLanguageCode": 4294967295}})",
       false, 1, StreamFormat(0xFFFFFFFFu)},
      // Failures after the captions were stored keep them.
      {"format as text", CaptionWith("") + R"(, "mStreamFormat": "6CC1"})", true, 1, kStreamFormat_Undefined},
      {"wide flag a 64-bit int", CaptionWith("") + R"(, "mIsWideScreen": 2, "mStreamFormat": 910377777})", true, 1,
       kStreamFormat_Undefined},
      {"metadata an array", CaptionWith("") + R"(, "mStreamFormat": 910377777, "mCaptionsMetadata": []})", true, 1,
       kStreamFormat_608_CC1},
      {"header a number", CaptionWith("") + R"(, "mStreamFormat": 910377777, "mCaptionsMetadata": {"mSTLMetadata": 5}})",
       true, 1, kStreamFormat_608_CC1},
      {"header version as text",
       CaptionWith("") + R"(, "mStreamFormat": 910377777, "mCaptionsMetadata": {"mSTLMetadata": {"SMDVersion": "1"}}})",
       true, 1, kStreamFormat_608_CC1},
      {"nesting past the parser's limit", Nested(600, ""), true, 0, kStreamFormat_Undefined},
      {"nested arrays as a caption", R"({"mCaptions": )" + Nested(400, "{}") + "}", true, 0, kStreamFormat_Undefined},
      {"invalid UTF-8", "{\"mCaptions\": [], \"mCaptionsMetadata\": {\"mTitle\": \"\xff\xfe\"}}", true, 0,
       kStreamFormat_Undefined},
      {"lone surrogate escape", R"({"mCaptions": [], "mCaptionsMetadata": {"mTitle": "\ud800"}})", true, 0,
       kStreamFormat_Undefined},
  };
  for (const auto& c : cases) {
    // Lines of the row before would otherwise be counted with this one.
    mLog.clear();
    CaptionList list;
    EXPECT_NO_THROW(list = FromText(c.text)) << c.name;
    EXPECT_EQ(list.GetNumCaptions(), c.captions) << c.name;
    EXPECT_EQ(list.GetStreamFormat(), c.format) << c.name;
    EXPECT_FALSE(list.GetSelected()) << c.name;
    if (c.captions == 1) {
      EXPECT_EQ(TextOf(list.GetCaption(0)), u"a") << c.name;
    }
    if (c.logged) {
      // Guards the access to mLog[0]. Being fatal, it also ends the test, so the rows after a
      // failing one are not run.
      ASSERT_EQ(mLog.size(), 1u) << c.name;
      // A search backwards from position 0 can match nowhere but at the start, so a result of 0
      // means that the line begins with the prefix.
      EXPECT_EQ(mLog[0].rfind(kLogPrefix, 0), 0u) << c.name << ": " << mLog[0];
      // A failure while the metadata was read leaves the default metadata.
      EXPECT_FALSE(list.GetMetadata().GetSTLMetadata()) << c.name;
    } else {
      EXPECT_TRUE(mLog.empty()) << c.name;
    }
  }
}

// A null in the array must not end up as a null caption in the list, where later code would meet
// it: the read stops with one log line and the list stays empty.
TEST_F(CaptionListJSONTest, NullElementsFailCleanly) {
  CaptionList list;
  EXPECT_NO_THROW(list = FromText(R"({"mCaptions": [null]})"));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(mLog.size(), 1u);
}

// The writer puts U+FFFD in place of the lone surrogate, so the text stays valid but the original
// code unit is gone for good. The reader is stricter: the same surrogate written as an escape in
// the text makes it fail.
TEST_F(CaptionListJSONTest, TextThatIsNoValidUTF16IsWrittenAsParsableText) {
  CaptionList list;
  list.InsertCaption(OneLineCaption(0, UTF16String(u"a") + char16_t(0xD800) + u"b"));
  const CaptionList back = RoundTrip(list);
  ASSERT_EQ(back.GetNumCaptions(), 1u);
  EXPECT_EQ(TextOf(back.GetCaption(0)), u"a\uFFFDb");
  EXPECT_TRUE(mLog.empty());
}

TEST_F(CaptionListJSONTest, MetadataFieldsAreReadAsStored) {
  // A ratio no whole percentage gives, and own fields that differ from the attached header's.
  const CaptionList list = FromText(
      R"({"mCaptions": [], "mCaptionsMetadata": {"mCaptionsAreaRatio": 0.123, "mTitle": "own",
          "mMaxCharactersInRow": 37, "mSTLMetadata": {"SMDVersion": 1, "OriginalProgrammeTitle": "header"}}})");
  EXPECT_TRUE(mLog.empty());
  const CaptioningMetadata metadata = list.GetMetadata();
  EXPECT_EQ(metadata.GetCaptionsAreaRatio(), 0.123f);
  ASSERT_TRUE(metadata.GetSTLMetadata());
  EXPECT_EQ(metadata.GetSTLMetadata()->GetOriginalProgramTitle(), u"header");
  // Written back, the own title is still the list's own.
  EXPECT_NE(list.ToJSON().find(R"("mTitle":"own")"), std::string::npos);
}

}  // namespace
}  // namespace kivcaptioning
