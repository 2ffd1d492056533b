/*
 * Checks the two builders that turn the caption on screen at a given time into a renderable model.
 * Helpers build a track list with paragraphs at fractional positions; a builder then fills window
 * 0 of the model, and the tests read it back as a text dump, as single cells or as open rows.
 * Teletext and EBU captions land on a character grid, open captions in a draw area measured in
 * pixels. A model passed in is reused and keeps its own dimensions, while its text is replaced on
 * each call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/CaptionModelBuilders.h"
#include "display/ScreenDump.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::DumpModel;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using testutil::MakeStyledSpan;
using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;
using R = boost::rational<int>;

TickTime Seconds(int s) { return TickTime(s * kivmediatypes::kTicksPerSecond); }

// Positions are fractions of the grid or draw area, so one value suits both builders. The
// paragraph is changed in place and returned, which lets calls nest inside a caption list.
std::shared_ptr<CaptionTextParagraph> At(std::shared_ptr<CaptionTextParagraph> paragraph, R x, R y) {
  paragraph->SetCaptionPosition(Position(x, y));
  return paragraph;
}

// A list of `format` with the given grid in its metadata and one caption per entry, each on
// screen for one second from its start.
struct Track {
  StreamFormat format;
  int rows;
  int columns;
  // Share of the video frame used for captions; stored in the metadata as a whole percentage.
  float ratio = 0.8f;
};
CaptionTrackList MakeTracks(
    const Track& track,
    const std::vector<std::pair<int, std::vector<std::shared_ptr<CaptionTextParagraph>>>>& captions) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(track.format);
  // This is a copy, so the changes reach the list only through SetMetadata below.
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetMaxNumberOfRow(track.rows);
  metadata.SetMaxCharactersInRow(track.columns);
  // The added 0.5 rounds to the nearest percent; plain truncation could lose one when the float
  // product falls just short.
  metadata.SetCaptionsAreaByPercent(static_cast<int>(track.ratio * 100.0f + 0.5f));
  list->SetMetadata(metadata);
  for (const auto& [start, paragraphs] : captions) {
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(Seconds(start));
    // A caption that starts at 1 is gone by 3, the time the tests use for an empty screen.
    caption->SetEndTime(Seconds(start + 1));
    for (const auto& paragraph : paragraphs) caption->AppendCaptionTextParagraph(paragraph);
    list->InsertCaption(caption);
  }
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, track.format, true);
  return tracks;
}

// The break is a flag on a span with empty text, so it should leave no cell or open span behind.
std::shared_ptr<CaptionTextSpan> LineBreak() {
  auto span = MakeSpan(u"");
  span->SetIsLineBreak();
  return span;
}

// Takes the column before the row, unlike the dump, which prints the row first. A missing window,
// row or cell is recorded as a failure and gives default attributes, so the test goes on without
// following a null pointer.
TextAttributes CellAttributes(const ModelPtr& model, int column, int row) {
  const auto window = model->GetWindow(0);
  const auto cells = window ? window->GetRow(row) : nullptr;
  const auto cell = cells ? cells->GetCell(column) : nullptr;
  EXPECT_TRUE(cell) << "no cell at " << column << "," << row;
  return cell ? cell->GetTextAttributes() : TextAttributes();
}

const Track kTeletext{kStreamFormat_Teletext_Level1, 24, 40};

// A quarter of 40 columns is column 10 and half of 24 rows is row 12, hence the ten dots before
// the text. The model pointer starts out null, so the builder has to create the model, and with 0
// passed for both dimensions it ends up with the grid in the list's metadata.
TEST(TeletextModelBuilderTest, LaysTheCaptionOnScreenOutOnTheListsGrid) {
  const auto tracks = MakeTracks(kTeletext, {{1, {At(MakeParagraph({MakeSpan(u"Hi")}), R(1, 4), R(1, 2))}}});
  ModelPtr model;
  GetModelFromTeletextCaptions(tracks, Seconds(1), kTeletext.format, model, 0, 0);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetStreamFormat(), kTeletext.format);
  EXPECT_EQ(model->GetMaxRows(), 24);
  EXPECT_EQ(model->GetMaxColumns(), 40);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n12|..........Hi\n");
  EXPECT_EQ(CellAttributes(model, 10, 12).GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(CellAttributes(model, 11, 12).GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(model->GetWindow(0)->GetFillColor(), kCaptioningColor_Transparent);
}

// The first caption covers second 1, the second one second 5. 1/24 of 24 rows puts the latter on
// row 1.
TEST(TeletextModelBuilderTest, EachCallShowsOnlyTheCaptionAtItsTime) {
  const auto tracks = MakeTracks(kTeletext, {{1, {At(MakeParagraph({MakeSpan(u"one")}), R(0), R(0))}},
                                             {5, {At(MakeParagraph({MakeSpan(u"two")}), R(0), R(1, 24))}}});
  ModelPtr model;
  GetModelFromTeletextCaptions(tracks, Seconds(1), kTeletext.format, model, 0, 0);
  // The dump lists only rows that hold text, so a leftover from an earlier call would show up as
  // an extra line.
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n0|one\n");
  // Between the captions window 0 is empty and hidden; the model stays the caller's.
  const auto* same = model.get();
  GetModelFromTeletextCaptions(tracks, Seconds(3), kTeletext.format, model, 0, 0);
  EXPECT_EQ(model.get(), same);
  EXPECT_EQ(DumpModel(*model), "[0 hidden]\n");
  GetModelFromTeletextCaptions(tracks, Seconds(5), kTeletext.format, model, 0, 0);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n1|two\n");
  // Without a list for the format: a new model with an empty, hidden window.
  ModelPtr other;
  GetModelFromTeletextCaptions(tracks, Seconds(1), kStreamFormat_Teletext_Level2, other, 0, 0);
  ASSERT_TRUE(other);
  EXPECT_EQ(DumpModel(*other), "[0 hidden]\n");
}

TEST(TeletextModelBuilderTest, AModelPassedInKeepsItsGrid) {
  // The list asks for 24 by 40, which would put the text at row 12, column 20. On the model's own
  // 10 by 20 grid the same fractions give row 5, column 10.
  const auto tracks = MakeTracks(kTeletext, {{1, {At(MakeParagraph({MakeSpan(u"x")}), R(1, 2), R(1, 2))}}});
  auto model = std::make_shared<CaptioningRenderableModel>();
  model->SetStreamFormat(kTeletext.format);
  model->SetMaxRows(10);
  model->SetMaxColumns(20);
  GetModelFromTeletextCaptions(tracks, Seconds(1), kTeletext.format, model, 0, 0);
  EXPECT_EQ(model->GetMaxRows(), 10);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n5|..........x\n");
}

TEST(TeletextModelBuilderTest, SpanStylesBecomeCellStyles) {
  // These helpers return a function that runs after they have returned, so the value is captured
  // by copy; a reference would dangle. The font name is only a pointer, which is fine for string
  // literals.
  auto sized = [](float size) { return [size](TextSpanAttributes& a) { a.SetFontSize(size); }; };
  auto font = [](const char16_t* name) { return [name](TextSpanAttributes& a) { a.SetFontName(name); }; };
  auto style = [](TextSpanAttributes::FontStyle s) { return [s](TextSpanAttributes& a) { a.SetFontStyle(s); }; };
  auto green = [](TextSpanAttributes& a) { a.SetForegroundColor(kCaptioningColor_Green); };
  // Each span is one letter wide, so the span's index is also its column in the checks below.
  const auto paragraph =
      At(MakeParagraph({MakeStyledSpan(u"a", sized(60.0f)), MakeStyledSpan(u"b", sized(50.0f)),
                        MakeStyledSpan(u"c", font(u"Courier New")), MakeStyledSpan(u"d", font(u"smallCapitals")),
                        MakeStyledSpan(u"e", font(u"Times New Roman")),
                        MakeStyledSpan(u"f", style(TextSpanAttributes::kFontStyle_BoldItalic)),
                        MakeStyledSpan(u"g", style(TextSpanAttributes::kFontStyle_Normal)), MakeStyledSpan(u"h", green),
                        MakeSpan(u"i")}),
         R(0), R(0));
  const auto tracks = MakeTracks(kTeletext, {{1, {paragraph}}});
  ModelPtr model;
  GetModelFromTeletextCaptions(tracks, Seconds(1), kTeletext.format, model, 0, 0);
  // Size 60 takes two rows and size 50 one, so the switch to double height lies between them.
  EXPECT_EQ(CellAttributes(model, 0, 0).GetRowsUsed(), 2);
  EXPECT_EQ(CellAttributes(model, 1, 0).GetRowsUsed(), 1);
  EXPECT_EQ(CellAttributes(model, 2, 0).GetGenericFontFamilyID(),
            TextAttributes::kGenericFontFamily_MonospacedWithSerifs);
  // A name with no matching family falls back to the default one.
  EXPECT_EQ(CellAttributes(model, 3, 0).GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_Default);
  EXPECT_EQ(CellAttributes(model, 4, 0).GetGenericFontFamilyID(),
            TextAttributes::kGenericFontFamily_ProportionalWithSerifs);
  // Italic is read from the combined bold and italic style as well.
  EXPECT_TRUE(CellAttributes(model, 5, 0).IsItalic());
  EXPECT_FALSE(CellAttributes(model, 6, 0).IsItalic());
  EXPECT_EQ(CellAttributes(model, 7, 0).GetForegroundColor(), kCaptioningColor_Green);
  // Each span sets the pen colours again.
  EXPECT_EQ(CellAttributes(model, 8, 0).GetForegroundColor(), kCaptioningColor_White);
}

TEST(TeletextModelBuilderTest, EbuTextTakesTheEbuLineHeight) {
  // 30 rows of 40 columns: an EBU line is 2 grid rows, a double-height one 4.
  const Track ebu{kStreamFormat_Open_Ebu, 30, 40};
  // The same size gave two rows on the teletext grid; here the doubling is applied to a line that
  // is already two rows high.
  const auto big = MakeStyledSpan(u"B", [](TextSpanAttributes& a) { a.SetFontSize(60.0f); });
  const auto tracks = MakeTracks(ebu, {{1, {At(MakeParagraph({MakeSpan(u"s"), big}), R(0), R(0))}}});
  ModelPtr model;
  GetModelFromTeletextCaptions(tracks, Seconds(1), ebu.format, model, 30, 40);
  EXPECT_EQ(CellAttributes(model, 0, 0).GetRowsUsed(), 2);
  EXPECT_EQ(CellAttributes(model, 1, 0).GetRowsUsed(), 4);
}

TEST(TeletextModelBuilderTest, ALineBreakStartsTheNextLineAtTheParagraphsColumn) {
  // A tenth of 40 columns is column 4, where each line of the dump starts again. One tall span is
  // enough to make its whole line two rows high, so the text after the second break moves from row
  // 14 to 15.
  const auto big = MakeStyledSpan(u"BB", [](TextSpanAttributes& a) { a.SetFontSize(60.0f); });
  const auto tracks = MakeTracks(
      kTeletext, {{1,
                   {At(MakeParagraph({MakeSpan(u"ab"), LineBreak(), MakeSpan(u"cd"), big, LineBreak(), MakeSpan(u"e")}),
                       R(1, 10), R(1, 2))}}});
  ModelPtr model;
  GetModelFromTeletextCaptions(tracks, Seconds(1), kTeletext.format, model, 0, 0);
  // No cell holds the break; a double-height line pushes the next one down by two rows.
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n12|....ab\n13|....cdBB\n15|....e\n");
}

// The 0.8 ratio turns a 1920 by 1080 frame into a draw area of 1536 by 864, the base for the pixel
// positions below.
const Track kOpen{kStreamFormat_Open, 15, 32, 0.8f};
const kivcore::geom::PointT<int> kFullHD{1920, 1080};

// A plain copy of one open row, so that a whole window can be compared in a single check. Both
// starts are pixels in the draw area, and the spans must match in order as well as in text.
struct OpenRowText {
  int vertical;
  int horizontal;
  std::vector<std::string> spans;
  bool operator==(const OpenRowText&) const = default;
};
// Lets a failed comparison print positions and texts instead of raw bytes. The quotes keep an
// empty span visible, as opposed to no span at all.
std::ostream& operator<<(std::ostream& out, const OpenRowText& row) {
  out << "{" << row.vertical << "," << row.horizontal << ":";
  for (const auto& span : row.spans) out << " '" << span << "'";
  return out << "}";
}

// Flattens window 0 in the key order of its row and span maps, which is the order the expected
// lists use. The model must not be null.
std::vector<OpenRowText> OpenRows(const ModelPtr& model) {
  std::vector<OpenRowText> out;
  CaptioningRenderableModelWindow::OpenRowMap rows;
  model->GetWindow(0)->GetOpenRows(rows);
  for (const auto& [key, row] : rows) {
    OpenRowText text{row->GetVerticalStart(), row->GetHorizontalStart(), {}};
    CaptioningRenderableOpenRow::SpanMap spans;
    row->GetOpenSpans(spans);
    // Converted to UTF-8 so that expected texts can be plain string literals.
    for (const auto& [spanKey, span] : spans) text.spans.push_back(kivcore::string::UTF16to8(span->GetText()));
    out.push_back(text);
  }
  return out;
}

// Three quarters of 864 is 648 and half of 1536 is 768.
TEST(OpenCaptionModelBuilderTest, OneOpenRowPerParagraphInTheDrawArea) {
  const auto tracks = MakeTracks(kOpen, {{1, {At(MakeParagraph({MakeSpan(u"Hello", 40.0f)}), R(1, 2), R(3, 4))}}});
  ModelPtr model;
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, kFullHD);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetCaptionDrawAreaSize(), (kivcore::geom::PointT<int>{1536, 864}));
  const auto window = model->GetWindow(0);
  EXPECT_TRUE(window->GetVisible());
  EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(OpenRows(model), (std::vector<OpenRowText>{{648, 768, {"Hello"}}}));
  CaptioningRenderableModelWindow::OpenRowMap rows;
  window->GetOpenRows(rows);
  const auto& row = rows.begin()->second;
  EXPECT_EQ(row->GetLineHeight(), 60);  // 40 points at the default ratio 1.5
  // The first span begins at the row's text offset, with no extra gap.
  EXPECT_EQ(row->GetOpenSpan(0)->GetHorizontalStart(), row->GetHorizontalTextOffset());
}

// Without a list there is no metadata to give the area, yet the size is still 80 percent of the
// frame. Window 0 exists but stays hidden.
TEST(OpenCaptionModelBuilderTest, WithoutAListTheModelGetsTheDefaultRatioAndNoText) {
  CaptionTrackList tracks;
  ModelPtr model;
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, kFullHD);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetCaptionDrawAreaSize(), (kivcore::geom::PointT<int>{1536, 864}));
  EXPECT_FALSE(model->GetWindow(0)->GetVisible());
  EXPECT_TRUE(OpenRows(model).empty());
}

// The null entry must be skipped without being followed. Its paragraph at half height gives 432,
// and the last one, at fraction 1, gives 864, the bottom edge.
TEST(OpenCaptionModelBuilderTest, EmptyParagraphsAndSpans) {
  auto allNull = MakeParagraph({nullptr});
  const auto tracks = MakeTracks(kOpen, {{1,
                                          {At(MakeParagraph({}), R(0), R(0)), At(allNull, R(0), R(1, 2)),
                                           At(MakeParagraph({MakeSpan(u"")}), R(0), R(1))}}});
  ModelPtr model;
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, kFullHD);
  // No row for the paragraph without entries; an empty row for the null entry; a zero-width
  // span for the empty text.
  EXPECT_EQ(OpenRows(model), (std::vector<OpenRowText>{{432, 0, {}}, {864, 0, {""}}}));
  CaptioningRenderableModelWindow::OpenRowMap rows;
  model->GetWindow(0)->GetOpenRows(rows);
  // The last key belongs to the row at 864, the only one with a span.
  EXPECT_EQ(rows.rbegin()->second->GetOpenSpan(0)->GetTextWidth(), 0);
}

TEST(OpenCaptionModelBuilderTest, AModelPassedInKeepsItsDrawArea) {
  const auto tracks = MakeTracks(kOpen, {{1, {At(MakeParagraph({MakeSpan(u"x")}), R(1, 2), R(1, 2))}}});
  ModelPtr model;
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, kFullHD);
  // A 640 by 480 frame would give 512 by 384, but the area of the first call stays and positions
  // still follow it. The single row also shows that a second call replaces rows and does not add
  // to them.
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, {640, 480});
  EXPECT_EQ(model->GetCaptionDrawAreaSize(), (kivcore::geom::PointT<int>{1536, 864}));
  EXPECT_EQ(OpenRows(model), (std::vector<OpenRowText>{{432, 768, {"x"}}}));
  // Second 3 lies after the caption, so its row has to go and the window is hidden again.
  GetModelFromOpenCaptions(tracks, Seconds(3), kOpen.format, model, kFullHD);
  EXPECT_TRUE(OpenRows(model).empty());
  EXPECT_FALSE(model->GetWindow(0)->GetVisible());
}

TEST(OpenCaptionModelBuilderTest, ALineBreakStartsARowBelowAtTheParagraphsColumn) {
  const auto tracks = MakeTracks(
      kOpen,
      {{1, {At(MakeParagraph({MakeSpan(u"one", 40.0f), LineBreak(), MakeSpan(u"two", 40.0f)}), R(1, 4), R(1, 2))}}});
  ModelPtr model;
  GetModelFromOpenCaptions(tracks, Seconds(1), kOpen.format, model, kFullHD);
  // The second row starts one line height (60) below the first; no span holds the break.
  EXPECT_EQ(OpenRows(model), (std::vector<OpenRowText>{{432, 384, {"one"}}, {492, 384, {"two"}}}));
}

}  // namespace
}  // namespace kivcaptioning
