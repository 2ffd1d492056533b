// The captions the CEA-608 decoder reads off its screen: when each begins and ends, and how
// a row of cells becomes positioned, styled spans.
#include "cea608/Caption608Decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "cea608/Caption608DecoderTestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::Chunks;
using testutil::DumpCaptions;
using testutil::kDecodeRate;
using testutil::TimeText;

TickTime Frame(std::int64_t frame) { return TickTime(frame, kDecodeRate); }
TickTime Seconds(std::int64_t seconds) { return TickTime(seconds * kivmediatypes::kTicksPerSecond); }

// EXPECT_TRUE is used because ASSERT_TRUE needs a function that returns void. A missing list gives
// text that matches no expected dump, so the case fails without a null being read.
std::string Decode(StreamFormat channel, std::string_view bytes, const TickTime& end) {
  std::shared_ptr<CaptionList> list;
  EXPECT_TRUE(Decode608ChannelCaptions(Chunks(bytes), channel, end, list));
  return list ? DumpCaptions(*list) : "no list";
}

// The bytes go out one pair per frame from frame 0, and "@40" moves the next pair to frame 40. In
// the first case LOAD takes frames 0 to 2, "Hi" 3 and EOC 4, and EDM comes at 40, hence "4-40".
// The end time closes a caption that is still on screen when the pairs run out.
struct CaptionCase {
  const char* name;
  const char* bytes;
  TickTime end;
  std::string captions;
};

// RCL, ENM and a PAC for row 15 at column 0.
#define LOAD "9420 94ae 9470 "

// Positions are fractions of 32 columns and 15 rows: column 10 reads 5/16, row index 14 reads
// 14/15. In the gap case A and B stand in columns 4 and 5, TO1 skips 6 and C stands in 7, so a
// clear space fills 6. A mid-row code fills a cell too, which is why "B" and "C" come with a space
// in front; red outlasts the later italics code. Paint-on text begins when its first letters
// arrive, at frame 2, not at the mode code or the PAC.
const CaptionCase kCaptionCases[] = {
    {"pop-on from EOC to EDM", LOAD "c8e9 942f @40 942c", Frame(100), "4-40 pop-on\n  (0/1,14/15) a6 [Hi]\n"},
    // The space before BT stands in column 9 and moves the text one column right; the
    // empty cells after it leave no span.
    {"the encoder's first caption", "9420 94ae 94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331 942c 942f @90 942c",
     Frame(100), "12-90 pop-on\n  (5/16,14/15) a9 [Caption #1:bg=clear]\n"},
    {"without EDM a caption lasts 16 seconds", LOAD "c8e9 942f", Frame(4) + Seconds(20),
     "4-" + TimeText(Frame(4) + Seconds(16)) + " pop-on\n  (0/1,14/15) a6 [Hi]\n"},
    {"and never past the end", LOAD "c8e9 942f", Frame(4) + Seconds(5),
     "4-" + TimeText(Frame(4) + Seconds(5)) + " pop-on\n  (0/1,14/15) a6 [Hi]\n"},
    {"an EOC ends the caption it replaces", LOAD "c1c2 942f 9420 94ae 9470 c3c4 942f", Frame(100),
     "4-9 pop-on\n  (0/1,14/15) a6 [AB]\n9-100 pop-on\n  (0/1,14/15) a6 [CD]\n"},
    // Another channel's RCL between the text and the EOC, as when two channels share a field.
    {"an EOC after CC2's RCL still shows a caption", LOAD "c8e9 1c20 942f @30 942c", Frame(100),
     "5-30 pop-on\n  (0/1,14/15) a6 [Hi]\n"},
    {"EDM with nothing shown makes no caption", "9420 94ae 942c", Frame(100), ""},
    {"two rows of one caption", "9420 94ae 94d0 c1c2 9470 c3c4 942f @30 942c", Frame(100),
     "6-30 pop-on\n  (0/1,13/15) a6 [AB]\n  (0/1,14/15) a6 [CD]\n"},
    {"a gap inside a row is a clear space", LOAD "94f2 c1c2 97a1 4380 942f @30 942c", Frame(100),
     "7-30 pop-on\n  (1/8,14/15) a9 [AB][ :fg=clear bg=clear][C]\n"},
    {"a leading space moves a pop-on row right", LOAD "9723 20c1 c280 942f @30 942c", Frame(100),
     "6-30 pop-on\n  (1/8,14/15) a9 [AB]\n"},
    {"mid-row codes", LOAD "c180 91a8 c280 91ae c380 942f @30 942c", Frame(100),
     "8-30 pop-on\n  (0/1,14/15) a6 [A][ B:fg=red][ C:fg=red i]\n"},
    // Each line's caption begins at the carriage return before it.
    {"roll-up lines", "9425 @10 94ad 9470 c1c2 @20 94ad @30 c3c4", Frame(31),
     "10-20 roll-up 2\n  (0/1,14/15) a6 [AB]\n20-31 roll-up 2\n  (0/1,14/15) a6 [CD]\n"},
    {"a roll-up row keeps its leading space", "9425 94ad 9470 9723 20c1 c280 @10 94ad", Frame(100),
     "1-10 roll-up 2\n  (3/32,14/15) a9 [AB]\n"},
    {"a roll-up PAC ends the line only for another row", "9425 94ad 9470 c1c2 @10 9470 @20 94d0 @30 c3c4 @40 94ad",
     Frame(100), "1-20 roll-up 2\n  (0/1,14/15) a6 [AB]\n20-40 roll-up 2\n  (0/1,13/15) a9 [CD]\n"},
    // The second mode code finds the row empty; the line written after it still makes a
    // caption.
    {"a line after a second roll-up code is kept", "9425 94ad 9470 9426 c1c2 @10 942c", Frame(100),
     "1-10 roll-up 3\n  (0/1,14/15) a6 [AB]\n"},
    {"roll-up ends at EDM", "9425 94ad 9470 c1c2 @10 942c", Frame(100), "1-10 roll-up 2\n  (0/1,14/15) a6 [AB]\n"},
    {"paint-on rows join one caption", "9429 9470 c1c2 @10 94d0 c3c4 @20 942c", Frame(100),
     "2-20 paint-on\n  (0/1,14/15) a9 [AB]\n  (0/1,13/15) a9 [CD]\n"},
    {"text mode makes no captions", "942a c1c2 94ad c3c4", Frame(100), ""},
};

#undef LOAD

TEST(Caption608DecodedCaptionsTest, CaptionsFromPairs) {
  for (const CaptionCase& c : kCaptionCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(kStreamFormat_608_CC1, c.bytes, c.end), c.captions);
  }
}

// An empty stream still gives a list with its channel set, not a null pointer.
TEST(Caption608DecodedCaptionsTest, NoChunks) {
  std::shared_ptr<CaptionList> list;
  ASSERT_TRUE(Decode608ChannelCaptions({}, kStreamFormat_608_CC3, Frame(10), list));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetNumCaptions(), 0u);
  EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_608_CC3);
}

// The rows are "ABC" and "CD": the width counts letters, 3 and 2, and each row becomes a paragraph
// one line high.
TEST(Caption608DecodedCaptionsTest, LineSizes) {
  std::shared_ptr<CaptionList> list;
  ASSERT_TRUE(Decode608ChannelCaptions(Chunks("9420 94ae 94d0 c1c2 4380 9470 c3c4 942f"), kStreamFormat_608_CC1,
                                       Frame(100), list));
  const auto caption = list->GetCaption(0);
  ASSERT_TRUE(caption && caption->GetNumParagraphs() == 2);
  EXPECT_EQ(caption->GetCaptionTextParagraph(0)->GetParagraphLineWidth(), 3);
  EXPECT_EQ(caption->GetCaptionTextParagraph(1)->GetParagraphLineWidth(), 2);
  EXPECT_EQ(caption->GetCaptionTextParagraph(0)->GetParagraphLineHeight(), 1);
}

// Captions take their line sizes and anchor when the decoder lets them go, not at the end:
// each must still have those of its final text and place, whatever mode came after it.
TEST(Caption608DecodedCaptionsTest, EveryCaptionIsSizedAndAnchoredForWhatItEndsWith) {
  // The first stream goes from pop-on to roll-up, to paint-on and back to pop-on; the second goes
  // from paint-on, with a second PAC for the same row, to roll-up. Text keeps arriving after a
  // caption has begun, which is when sizes taken too early would be wrong.
  const char* streams[] = {
      "9420 94ae 94d0 c1c2 4380 9470 c3c4 942f @10 9425 94ad 9470 c1c2 @20 c3c4 @30 94ad 9723 20c1 @40 9429 "
      "9470 c1c2 @50 94d0 c3c4 @60 9420 94ae 9452 c1c2 942f @70 942c",
      "9429 9470 c1c2 @10 9470 c3c4 c5c6 @20 9425 94ad 9470 c1 @30 c2c3 @40 94ad",
  };
  for (const char* bytes : streams) {
    SCOPED_TRACE(bytes);
    std::shared_ptr<CaptionList> list;
    ASSERT_TRUE(Decode608ChannelCaptions(Chunks(bytes), kStreamFormat_608_CC1, Frame(200), list));
    // With fewer captions the loop below could pass while checking little or nothing.
    ASSERT_GE(list->GetNumCaptions(), 2u);
    CaptionList::CaptionVector captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) {
      // Works out sizes and anchor anew from a copy of the finished caption, on the 32 by 15 grid,
      // so a value settled before the last letters or the last move shows as a difference.
      Caption again(*caption);
      again.UpdateLineWidthAndHeightFromText(kStreamFormat_608_CC1, 32, 15);
      again.UpdateAnchorIDFromPosition(32, 15, kStreamFormat_608_CC1);
      ASSERT_EQ(again.GetNumParagraphs(), caption->GetNumParagraphs());
      for (std::size_t i = 0; i < again.GetNumParagraphs(); ++i) {
        const auto& settled = *caption->GetCaptionTextParagraph(i);
        const auto& fresh = *again.GetCaptionTextParagraph(i);
        EXPECT_EQ(settled.GetParagraphLineWidth(), fresh.GetParagraphLineWidth());
        EXPECT_EQ(settled.GetParagraphLineHeight(), fresh.GetParagraphLineHeight());
        EXPECT_EQ(settled.GetParagraphStyleAttributes().GetAnchorID(),
                  fresh.GetParagraphStyleAttributes().GetAnchorID());
      }
    }
  }
}

TEST(Caption608DecodedCaptionsTest, RowToParagraph) {
  // A, B in columns 4 and 5, C in column 7; and A, B alone.
  auto row = std::make_shared<CaptioningRenderableModelRow>(32);
  const auto put = [&row](int column, char16_t c) {
    // A new row has no cells, so each one is created before it is fetched; columns left out, such
    // as 6, stay empty.
    row->CreateCell(column);
    row->GetCell(column)->SetCharacter(c, TextAttributes());
  };
  put(4, u'A');
  put(5, u'B');
  put(7, u'C');
  Caption608Decoder decoder;
  std::shared_ptr<CaptionTextParagraph> paragraph;
  decoder.RowToParagraph(row, 14, paragraph);
  ASSERT_TRUE(paragraph);
  // Column 4 of 32 is 1/8. The empty column 6 becomes a span of its own, with both colours clear,
  // between "AB" and "C".
  EXPECT_EQ(paragraph->GetCaptionPosition(), Position(boost::rational<int>(1, 8), boost::rational<int>(14, 15)));
  ASSERT_EQ(paragraph->GetNumSpans(), 3u);
  const TextSpanAttributes gap = paragraph->GetCaptionTextSpan(1)->GetTextSpanStyleAttributes();
  EXPECT_TRUE(gap.GetForegroundColor().IsTransparent() && gap.GetBackgroundColor().IsTransparent());
  EXPECT_EQ(paragraph->GetCaptionTextSpan(2)->GetTextSpanStyleAttributes(),
            paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes());

  // With C gone, column 6 lies past the last cell, so its clear span goes as well and one span is
  // left.
  row->DeleteCell(7);
  decoder.RowToParagraph(row, 14, paragraph);
  ASSERT_TRUE(paragraph);
  ASSERT_EQ(paragraph->GetNumSpans(), 1u);
  EXPECT_EQ(paragraph->GetCaptionTextSpan(0)->GetSpanText(), u"AB");

  row->DeleteAllCells();
  // The pointer still holds the previous paragraph, so a row without cells has to reset it to
  // null.
  decoder.RowToParagraph(row, 14, paragraph);
  EXPECT_FALSE(paragraph);
}

// Leading spaces come off as a paragraph strips them: blank spans before the first text go,
// the text loses its own, and the line moves right by all of them; a row of spaces alone
// keeps them. A span at the end that shows nothing goes.
TEST(Caption608DecodedCaptionsTest, RowToParagraphLeadingSpacesAndEmptyTail) {
  // Text, background and edge are all made clear, so a space in this style shows nothing. A space
  // in the default style isn't hidden in this sense and survives in "spaces alone".
  TextAttributes hidden;
  hidden.SetForegroundColor(kCaptioningColor_Transparent);
  hidden.SetBackgroundColor(kCaptioningColor_Transparent);
  hidden.SetForegroundEdgeColor(kCaptioningColor_Transparent);
  struct Cell {
    int column;
    char16_t c;
    bool hidden;
  };
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    int x;  // in columns
    std::vector<std::u16string> spans;
  };
  // In "hidden and plain spaces" columns 0 and 1 go and the line starts at 2. In "gap before text"
  // the space in 1 and the empty column 2 both go, so it starts at 3. "hidden space alone" still
  // gives a paragraph at column 5, though with no spans, unlike a row without cells, which gives
  // no paragraph.
  const std::vector<Case> cases = {
      {"space before text", {{3, u' ', false}, {4, u'A', false}}, 4, {u"A"}},
      {"hidden and plain spaces", {{0, u' ', true}, {1, u' ', false}, {2, u'B', false}}, 2, {u"B"}},
      {"spaces alone", {{2, u' ', false}, {3, u' ', false}, {4, u' ', false}}, 2, {u"   "}},
      {"gap before text", {{1, u' ', false}, {3, u'C', false}}, 3, {u"C"}},
      {"hidden tail", {{5, u'D', false}, {6, u' ', true}}, 5, {u"D"}},
      {"hidden space alone", {{5, u' ', true}}, 5, {}},
      {"text, gap, text", {{0, u'E', false}, {2, u'F', false}}, 0, {u"E", u" ", u"F"}},
  };
  Caption608Decoder decoder;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto row = std::make_shared<CaptioningRenderableModelRow>(32);
    for (const Cell& cell : test.cells) {
      row->CreateCell(cell.column);
      row->GetCell(cell.column)->SetCharacter(cell.c, cell.hidden ? hidden : TextAttributes());
    }
    std::shared_ptr<CaptionTextParagraph> paragraph;
    decoder.RowToParagraph(row, 3, paragraph);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->GetCaptionPosition(),
              Position(boost::rational<int>(test.x, 32), boost::rational<int>(3, 15)));
    std::vector<std::u16string> spans;
    for (std::size_t i = 0; i < paragraph->GetNumSpans(); ++i) {
      spans.push_back(paragraph->GetCaptionTextSpan(i)->GetSpanText());
    }
    EXPECT_EQ(spans, test.spans);
  }
}

// A row the editor wrote reads by its style runs; the same row once it withdrew them (a
// cell was handed out for writing) reads cell by cell. Both give the same paragraph.
TEST(Caption608DecodedCaptionsTest, RowReadByRunsAsByCells) {
  TextAttributes italic;
  italic.SetItalic(true);
  TextAttributes green;
  green.SetForegroundColor(kCaptioningColor_Green);
  struct Write {
    int column;  // -1 for a backspace
    const char16_t* text;
    const TextAttributes* style;
  };
  const TextAttributes plain;
  // The first row changes style between neighbours and leaves column 8 empty. The second writes X
  // over b, takes it back with a backspace, replaces c in another style and then writes six
  // letters from column 29, where three columns are left. The third starts with blanks and adds
  // "l" right after "jk" in the same style but by a separate call.
  const std::vector<std::vector<Write>> rows = {
      {{2, u"ab", &plain}, {4, u"cd", &italic}, {6, u"ef", &plain}, {9, u"g", &plain}},
      {{0, u"abc", &green}, {1, u"X", &green}, {-1, nullptr, nullptr}, {2, u"Y", &italic}, {29, u"uvwxyz", &plain}},
      {{5, u"  ", &plain}, {7, u"hi", &plain}, {20, u"jk", &green}, {22, u"l", &green}},
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    const auto model = Create608Model(kStreamFormat_608_CC1);
    CaptioningRenderableModelEditor editor(model);
    editor.SetCurrentWindow(0);
    editor.SetPenYLocation(14);
    for (const Write& write : rows[r]) {
      if (write.column < 0) {
        editor.BackSpace();
        continue;
      }
      editor.SetPenXLocation(write.column);
      const std::u16string text = write.text;
      editor.SetCharacters(text.data(), text.size(), *write.style);
    }
    const auto row = model->GetWindow(0)->GetRow(14);
    // Had the editor left no runs, both reads would go cell by cell and the comparison would prove
    // nothing.
    ASSERT_TRUE(row && row->HasStyleRuns());
    const auto byCells = row->Clone();
    // The returned cell isn't needed: fetching it for writing is what withdraws the runs. This is
    // done on a clone so that the row itself keeps them.
    byCells->GetCell(0);
    ASSERT_FALSE(byCells->HasStyleRuns());
    Caption608Decoder decoder;
    std::shared_ptr<CaptionTextParagraph> fromRuns;
    std::shared_ptr<CaptionTextParagraph> fromCells;
    decoder.RowToParagraph(row, 14, fromRuns);
    decoder.RowToParagraph(byCells, 14, fromCells);
    ASSERT_TRUE(fromRuns && fromCells);
    EXPECT_EQ(*fromRuns, *fromCells);
    // More than one span shows that the styles and gaps really did split the row.
    EXPECT_GT(fromRuns->GetNumSpans(), 1u);
  }
}

TEST(Caption608DecodedCaptionsTest, Create608Model) {
  const auto model = Create608Model(kStreamFormat_608_CC2);
  EXPECT_EQ(model->GetStreamFormat(), kStreamFormat_608_CC2);
  CaptioningRenderableModelEditor editor(model);
  for (int id = 0; id < CaptioningRenderableModel::kMaxWindows; ++id) {
    SCOPED_TRACE(id);
    const auto window = model->GetWindow(id);
    // Slot 7 has no window in a 608 model, so the checks below, which read the window, are skipped
    // for it.
    if (id == 7) {
      EXPECT_FALSE(window);
      continue;
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetVisible(), id == 0);
    EXPECT_EQ(window->GetAnchorID(), CaptioningRenderableModelWindow::kAnchorID_MiddleCenter);
    EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Transparent);
    EXPECT_EQ(window->GetColumnCount(), 32);
    // The cached flag is separate from the window's own visibility: windows 2, 4, 5 and 6 are
    // hidden, yet their cached flag is set. Windows 1 and 3 have both off, and window 0 has both
    // on.
    EXPECT_EQ(editor.GetCachedWindowVisible(id), id != 1 && id != 3);
  }
}

}  // namespace
}  // namespace kivcaptioning
