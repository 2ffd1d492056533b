/*
 * Feeds hand-built rows of subtitle bytes to EbuN19LineParser and checks what comes out: the
 * paragraph, its styled spans, the byte position and the row counter. MakeParser sets up a parser
 * and Decode runs one DecodeRow call on it, while TextOf and SpansOf read the paragraph of the
 * result. A parser carries attribute state from call to call, so the order of Decode calls on the
 * same parser matters. To read several rows from one buffer, a test passes the position and row of
 * one result into the next call.
 */
#include "teletext/EbuN19LineParser.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "teletext/EbuCodePages.h"
#include "teletext/EbuN19TestUtil.h"

namespace kivcaptioning {
namespace {

using test::ByteVector;
using test::TextBytes;
using Span = std::shared_ptr<CaptionTextSpan>;
using Paragraph = std::shared_ptr<CaptionTextParagraph>;

// Position and row go both ways: they hold the start of the row before DecodeRow and, once it
// completes, the start of the next one. Completed and paragraph are separate answers, since a row
// can complete without giving a paragraph.
struct RowResult {
  bool completed = false;
  std::size_t position = 0;
  int row = 0;
  Paragraph paragraph;
};

// Tests set these fields with designated initialisers, which must follow the declaration order, so
// reordering the fields breaks their compilation. Fields left out keep the defaults of a
// left-justified teletext row on a grid of 24 by 40.
struct ParserOptions {
  StreamFormat format = kStreamFormat_Teletext_Level1;
  int justification = EbuN19LineParser::kJustification_Left;
  int table = kEbuCodePage_Latin;
  int rows = 24;
  int columns = 40;
  std::shared_ptr<CaptioningImportSettings> settings = test::StlSettings();
};

// Resets the row attributes as the last step, after format, grid, table and justification are set,
// so a test begins with a parser that has seen no row.
boost::intrusive_ptr<EbuN19LineParser> MakeParser(const ParserOptions& options = {}) {
  boost::intrusive_ptr<EbuN19LineParser> parser(new EbuN19LineParser(options.settings));
  parser->Initialize(options.format, 720, 576);
  parser->SetRowsAndColumns(options.rows, options.columns);
  parser->SetCharacterCodeTable(options.table);
  parser->SetJustification(options.justification);
  parser->ResetRowAttributes();
  return parser;
}

// Position and row are taken by value and copied into the result, which DecodeRow then updates by
// reference. That makes it possible to write r = Decode(parser, text, r.position, r.row). The end
// limit is the size of the whole buffer.
RowResult Decode(EbuN19LineParser& parser, const ByteVector& text, std::size_t position = 0, int row = 20) {
  RowResult result;
  result.position = position;
  result.row = row;
  result.completed = parser.DecodeRow(text, result.position, text.size(), result.row, result.paragraph);
  return result;
}

// The marker keeps a row without a paragraph apart from a paragraph whose text is empty.
std::u16string TextOf(const RowResult& result) {
  return result.paragraph ? result.paragraph->GetFlattenedTextString() : std::u16string(u"<none>");
}

// Without a paragraph the list is empty, so a size assertion fails before a test can index into
// it. The shared pointers keep the spans alive after a temporary RowResult is gone.
std::vector<Span> SpansOf(const RowResult& result) {
  std::vector<Span> spans;
  if (result.paragraph) result.paragraph->GetCaptionTextSpans(spans);
  return spans;
}

// Positions are fractions of the grid, not cell numbers: column 1, row 5 of the default grid is
// 1/40 across and 5/24 down.
Position GridPosition(int column, int row, int columns = 40, int rows = 24) {
  return Position(MakeCheckedRational(column, columns), MakeCheckedRational(row, rows));
}

TEST(EbuN19LineParserTest, BoxedTextLeftJustified) {
  auto parser = MakeParser();
  const RowResult r = Decode(*parser, (TextBytes() << 0x07 << 0x0B << 0x0B << "Hello" << 0x0A << 0x0A << 0x8A).bytes);
  ASSERT_TRUE(r.completed);
  // One colour code, two box starts, five letters, two box ends and the row end make 11 bytes, so
  // the position is just past the 0x8A.
  EXPECT_EQ(r.position, 11u);
  const auto spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0]->GetSpanText(), u"Hello");
  const TextSpanAttributes style = spans[0]->GetTextSpanStyleAttributes();
  EXPECT_EQ(style.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(style.GetBackgroundColor(), kCaptioningColor_Black);  // the default background, opaque
  const ParagraphStyleAttributes paragraphStyle = r.paragraph->GetParagraphStyleAttributes();
  EXPECT_EQ(paragraphStyle.GetTextAlignment(), ParagraphStyleAttributes::kTextAlignment_Left);
  EXPECT_EQ(r.paragraph->GetCaptionPosition(), GridPosition(0, 20));
  // The codes around the word do not count towards the width of a left-justified row; only the
  // five letters do.
  EXPECT_EQ(r.paragraph->GetParagraphLineWidth(), 5);
  EXPECT_EQ(r.row, 21);
}

// Where a row goes by the justification: its own spaces (each attribute cell counts), left,
// right or centre of the 40 columns.
TEST(EbuN19LineParserTest, JustificationPlacesTheRow) {
  // Without justification, three codes, or two spaces and a code, put the word at column 3. Right:
  // 40 - 4 letters = 36. Centre: (40 - 5) / 2 = 17.5, which goes up to 18. Left: the three leading
  // spaces are dropped, giving column 0.
  const struct {
    int justification;
    ByteVector text;
    int column;
    ParagraphStyleAttributes::TextAlignmentType alignment;
  } cases[] = {
      {EbuN19LineParser::kJustification_None, (TextBytes() << 0x07 << 0x0D << 0x03 << "Word" << 0x8A).bytes, 3,
       ParagraphStyleAttributes::kTextAlignment_Left},
      {EbuN19LineParser::kJustification_None, (TextBytes() << "  " << 0x02 << "Word" << 0x8A).bytes, 3,
       ParagraphStyleAttributes::kTextAlignment_Left},
      {EbuN19LineParser::kJustification_Left, (TextBytes() << "   Word  " << 0x8A).bytes, 0,
       ParagraphStyleAttributes::kTextAlignment_Left},
      {EbuN19LineParser::kJustification_Right, (TextBytes() << "Word" << 0x8A).bytes, 36,
       ParagraphStyleAttributes::kTextAlignment_Right},
      {EbuN19LineParser::kJustification_Center, (TextBytes() << "Words" << 0x8A).bytes, 18,
       ParagraphStyleAttributes::kTextAlignment_Center},
  };
  for (const auto& c : cases) {
    // A new parser for each case, so that no case inherits attributes from the row before it.
    auto parser = MakeParser({.justification = c.justification});
    const RowResult r = Decode(*parser, c.text);
    ASSERT_TRUE(r.completed) << c.justification;
    ASSERT_TRUE(r.paragraph);
    EXPECT_EQ(r.paragraph->GetCaptionPosition().GetX(), MakeCheckedRational(c.column, 40)) << c.justification;
    EXPECT_EQ(r.paragraph->GetParagraphStyleAttributes().GetTextAlignment(), c.alignment);
  }
}

// Each spacing attribute's effect on the style of the text after it.
TEST(EbuN19LineParserTest, SpacingAttributes) {
  using FontStyle = TextSpanAttributes::FontStyle;
  // Indexed by the spacing code itself, so the order must stay that of codes 0x00 to 0x07.
  const CaptioningColor colors[] = {kCaptioningColor_Black, kCaptioningColor_Red,     kCaptioningColor_Green,
                                    kCaptioningColor_Yellow, kCaptioningColor_Blue,   kCaptioningColor_Magenta,
                                    kCaptioningColor_Cyan,  kCaptioningColor_White};
  for (std::uint8_t code = 0; code < 8; ++code) {
    auto parser = MakeParser();
    const auto spans = SpansOf(Decode(*parser, (TextBytes() << 0x01 << "x" << code << "y" << 0x8A).bytes));
    // Two spans are expected even for code 0x01, where red follows red: a colour code splits the
    // text whether or not the colour changes.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_Red);
    EXPECT_EQ(spans[1]->GetTextSpanStyleAttributes().GetForegroundColor(), colors[code]) << int(code);
    // The attribute takes the cell between the two letters.
    EXPECT_EQ(spans[0]->GetSpanText(), u"x ");
  }

  // The background is the one the letter finally shows. For 0x0B 0x04 0x1D 0x07 the box goes on,
  // the foreground turns blue, the background takes that blue, and the later white foreground
  // leaves it alone. A single 0x0B or 0x0A is enough to switch the box.
  const struct {
    ByteVector codes;
    FontStyle style;
    // 40 is the normal size in this set-up; 0x0D doubles it to 80 and 0x0C brings it back.
    float size;
    // Concealed text (0x18) is not removed from the row: its span is still there, with a
    // foreground alpha of 0.
    float foregroundAlpha;
    CaptioningColor background;
  } cases[] = {
      {{0x08}, TextSpanAttributes::kFontStyle_Bold, 40.0f, 1.0f, kCaptioningColor_Transparent},
      {{0x08, 0x09}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Transparent},
      {{0x0D}, TextSpanAttributes::kFontStyle_Normal, 80.0f, 1.0f, kCaptioningColor_Transparent},
      {{0x0D, 0x0C}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Transparent},
      {{0x18}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 0.0f, kCaptioningColor_Transparent},
      // New background takes the foreground colour, shown once the box is on.
      {{0x01, 0x1D}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Transparent},
      {{0x01, 0x1D, 0x0B, 0x0B}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Red},
      {{0x0B, 0x04, 0x1D, 0x07}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Blue},
      {{0x0B, 0x04, 0x1D, 0x1C}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Black},
      {{0x0B, 0x0A}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f, kCaptioningColor_Transparent},
      // Mosaic and escape codes change nothing.
      {{0x0E, 0x0F, 0x10, 0x17, 0x19, 0x1B, 0x1E, 0x1F}, TextSpanAttributes::kFontStyle_Normal, 40.0f, 1.0f,
       kCaptioningColor_Transparent},
  };
  for (const auto& c : cases) {
    auto parser = MakeParser();
    TextBytes text;
    text << c.codes << "x" << 0x8A;
    const auto spans = SpansOf(Decode(*parser, text.bytes));
    ASSERT_EQ(spans.size(), 1u);
    const TextSpanAttributes style = spans[0]->GetTextSpanStyleAttributes();
    // The cast prints the code as a number, since a std::uint8_t would be streamed as a character.
    EXPECT_EQ(style.GetFontStyle(), c.style) << int(c.codes[0]);
    EXPECT_EQ(style.GetFontSize(), c.size) << int(c.codes[0]);
    EXPECT_EQ(style.GetForegroundColor().Alpha(), c.foregroundAlpha) << int(c.codes[0]);
    // Several cases begin with the same code, so the number of codes is printed as well to tell
    // them apart.
    EXPECT_EQ(style.GetBackgroundColor(), c.background) << int(c.codes[0]) << ' ' << c.codes.size();
  }
}

TEST(EbuN19LineParserTest, MandatoryColoursIgnoreTheFile) {
  auto settings = test::StlSettings();
  // The last argument makes the colour mandatory. The row asks for red with 0x01 and for a
  // background of the foreground colour with 0x1D, yet yellow on blue must come out.
  settings->SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_Yellow, true);
  settings->SetColor(CaptioningColor::kColorType_Background, kCaptioningColor_Blue, true);
  auto parser = MakeParser({.settings = settings});
  const auto spans = SpansOf(Decode(*parser, (TextBytes() << 0x01 << 0x0A << 0x1D << "x" << 0x8A).bytes));
  ASSERT_EQ(spans.size(), 1u);
  const TextSpanAttributes style = spans[0]->GetTextSpanStyleAttributes();
  EXPECT_EQ(style.GetForegroundColor(), kCaptioningColor_Yellow);
  EXPECT_EQ(style.GetBackgroundColor().EqualColorWithoutAlpha(kCaptioningColor_Blue), true);
  // The row has no box start and even a box end, which leaves an ordinary background transparent;
  // a mandatory one must still be visible. The exact alpha is left open.
  EXPECT_NE(style.GetBackgroundColor().Alpha(), 0.0f);
}

TEST(EbuN19LineParserTest, OpenSubtitlingCodes) {
  auto parser = MakeParser({.format = kStreamFormat_Open_Ebu, .justification = EbuN19LineParser::kJustification_None,
                            .rows = 12, .columns = 30});
  RowResult r = Decode(*parser, (TextBytes() << 0x80 << "ab" << 0x81 << "cd" << 0x8A).bytes, 0, 3);
  ASSERT_TRUE(r.completed);
  auto spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 2u);
  // No space follows the letters: 0x81 ends the italics without taking a cell, unlike a teletext
  // colour code, which leaves a space in the text.
  EXPECT_EQ(spans[0]->GetSpanText(), u"ab");
  EXPECT_TRUE(spans[0]->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_EQ(spans[1]->GetSpanText(), u"cd");
  EXPECT_FALSE(spans[1]->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_EQ(r.paragraph->GetParagraphStyleAttributes().GetAnchorID(), ParagraphStyleAttributes::kAnchorID_FreePositioned);
  // 2 x 12 / 30 rounds to 1: one row per line.
  EXPECT_EQ(r.paragraph->GetParagraphLineHeight(), 1);
  EXPECT_EQ(r.row, 4);

  // Underline and boxing; the teletext codes from 0x08 have no meaning here, colours do.
  r = Decode(*parser, (TextBytes() << 0x82 << 0x84 << 0x0D << 0x0B << 0x02 << "u" << 0x83 << 0x85 << "v" << 0x8A).bytes);
  spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0]->GetSpanText(), u"u");
  EXPECT_TRUE(spans[0]->GetTextSpanStyleAttributes().IsUnderlined());
  // 0x0D would give 80 in teletext; here the size stays at 40.
  EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetFontSize(), 40.0f);
  EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_Green);
  // The black comes from 0x84, the box code of this format, and 0x85 takes it away again before
  // the second letter.
  EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetBackgroundColor(), kCaptioningColor_Black);
  EXPECT_FALSE(spans[1]->GetTextSpanStyleAttributes().IsUnderlined());
  EXPECT_EQ(spans[1]->GetTextSpanStyleAttributes().GetBackgroundColor(), kCaptioningColor_Transparent);

  // Teletext skips the open-subtitling codes.
  auto teletext = MakeParser();
  spans = SpansOf(Decode(*teletext, (TextBytes() << 0x80 << "ab" << 0x84 << "cd" << 0x8A).bytes));
  // The skipped codes neither take a cell nor split the text, so the letters on both sides of 0x84
  // stay in one span.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0]->GetSpanText(), u"abcd");
  EXPECT_FALSE(spans[0]->GetTextSpanStyleAttributes().IsItalicized());
}

TEST(EbuN19LineParserTest, RowEnds) {
  auto parser = MakeParser();
  // Two row ends in a row are one row change; the next row starts after both.
  const ByteVector text = (TextBytes() << "One" << 0x8A << 0x8A << "Two" << 0x8A << "Three" << 0x8F << "Hidden").bytes;
  RowResult r = Decode(*parser, text);
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(TextOf(r), u"One");
  // "One" fills bytes 0 to 2 and the row ends are bytes 3 and 4, so the next row starts at 5.
  // "Two" and its row end then lead to 9.
  EXPECT_EQ(r.position, 5u);
  r = Decode(*parser, text, r.position, r.row);
  EXPECT_EQ(TextOf(r), u"Two");
  EXPECT_EQ(r.position, 9u);
  EXPECT_EQ(r.row, 22);
  // Unused space ends the text.
  r = Decode(*parser, text, r.position, r.row);
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(TextOf(r), u"Three");
  // The position jumps past "Hidden" to the end of the buffer, so nothing after 0x8F is left to
  // decode as a further row.
  EXPECT_EQ(r.position, text.size());

  // A row of codes alone gives no paragraph and leaves the row counter.
  r = Decode(*parser, (TextBytes() << 0x07 << 0x8A).bytes);
  // Completed with a null paragraph is a normal outcome, so a caller has to test the paragraph on
  // its own.
  EXPECT_TRUE(r.completed);
  EXPECT_FALSE(r.paragraph);
  EXPECT_EQ(r.row, 20);
}

// A row that runs out of text gives nothing and leaves the position and the attribute
// state as they were, so that decoding it again with more text starts from the same style.
TEST(EbuN19LineParserTest, CutRowChangesNothing) {
  auto parser = MakeParser({.justification = EbuN19LineParser::kJustification_None});
  const ByteVector cut = (TextBytes() << "First" << 0x8A << "abc" << 0x01 << 0x0B << "def").bytes;
  RowResult r = Decode(*parser, cut);
  ASSERT_TRUE(r.completed);
  // The second row starts at byte 6, after "First" and its 0x8A, and has no row end. In this
  // format that makes the row incomplete, although its letters are all readable.
  r = Decode(*parser, cut, r.position, r.row);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.position, 6u);
  EXPECT_EQ(r.row, 21);
  EXPECT_FALSE(r.paragraph);

  // The same row joined with its end: its text before the colour keeps the style the row
  // started with, not the red box the failed pass ended in.
  ByteVector joined(cut.begin() + 6, cut.end());
  joined.insert(joined.end(), {'!', 0x8A});
  // The joined buffer holds just the cut row, so the position restarts at 0, while the row goes on
  // from 21 as the failed call left it.
  r = Decode(*parser, joined, 0, 21);
  ASSERT_TRUE(r.completed);
  auto spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0]->GetSpanText(), u"abc ");
  EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(spans[0]->GetTextSpanStyleAttributes().GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(spans[1]->GetSpanText(), u"def!");
  EXPECT_EQ(spans[1]->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_Red);
  EXPECT_EQ(spans[1]->GetTextSpanStyleAttributes().GetBackgroundColor(), kCaptioningColor_Black);

  // A failed decode of a row that turns the box on leaves the box off: the next row keeps
  // the transparent background instead of inheriting the cut row's box.
  auto open = MakeParser({.format = kStreamFormat_Open_Ebu, .rows = 12, .columns = 30});
  EXPECT_FALSE(Decode(*open, (TextBytes() << 0x84 << 0x80 << 0x01 << "boxed").bytes).completed);
  spans = SpansOf(Decode(*open, (TextBytes() << "plain" << 0x8A).bytes));
  ASSERT_EQ(spans.size(), 1u);
  const TextSpanAttributes style = spans[0]->GetTextSpanStyleAttributes();
  // These three checks match the three codes of the cut row: 0x84 for the box, 0x80 for italics
  // and 0x01 for red.
  EXPECT_EQ(style.GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_FALSE(style.IsItalicized());
  EXPECT_EQ(style.GetForegroundColor(), kCaptioningColor_White);
}

TEST(EbuN19LineParserTest, DoubleHeightTakesTwoRows) {
  auto parser = MakeParser();
  const RowResult r = Decode(*parser, (TextBytes() << 0x0D << "Tall" << 0x8A).bytes, 0, 10);
  ASSERT_TRUE(r.paragraph);
  EXPECT_EQ(r.paragraph->GetParagraphLineHeight(), 2);
  // The counter moves by the line height, 10 + 2 = 12, so that the next row does not overlap the
  // lower half of this one.
  EXPECT_EQ(r.row, 12);
}

TEST(EbuN19LineParserTest, LongRowIsCutAtTheColumns) {
  auto parser = MakeParser();
  const std::string letters(45, 'x');
  const RowResult r = Decode(*parser, (TextBytes() << 0x02 << "ab" << 0x03 << letters << 0x8A).bytes);
  const auto spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0]->GetSpanText(), u"ab ");
  // "ab" and the cell of the second colour code use 3 of the 40 columns, leaving 37 for the
  // letters; the other 8 of the 45 are dropped. The leading 0x02 costs no column, as the row is
  // left-justified.
  EXPECT_EQ(spans[1]->GetSpanText().size(), 37u);
  EXPECT_EQ(r.paragraph->GetParagraphLineWidth(), 40);
}

// Rows past the grid stay on its last row; teletext text never lands on the header row 0.
TEST(EbuN19LineParserTest, RowsAreClampedToTheGrid) {
  const struct {
    StreamFormat format;
    // Rows count from 0, so 23 is the last of the 24 and 24 is already outside the grid.
    int rowIn;
    int placedRow;
  } cases[] = {
      {kStreamFormat_Teletext_Level1, 23, 23}, {kStreamFormat_Teletext_Level1, 24, 23},
      {kStreamFormat_Teletext_Level2, 30, 23}, {kStreamFormat_Teletext_Level1, 48, 23},
      {kStreamFormat_Teletext_Level1, 0, 1},   {kStreamFormat_Open_Ebu, 24, 23},
      {kStreamFormat_Open_Ebu, 0, 0},          {kStreamFormat_Open_Ebu, 100, 23},
  };
  for (const auto& c : cases) {
    // The open format keeps the default 24 rows here, so both formats share the lower limit of 23
    // and differ only at the top, where row 0 becomes 1 for teletext and stays 0 otherwise.
    auto parser = MakeParser({.format = c.format});
    const RowResult r = Decode(*parser, (TextBytes() << "x" << 0x8A).bytes, 0, c.rowIn);
    ASSERT_TRUE(r.paragraph);
    EXPECT_EQ(r.paragraph->GetCaptionPosition().GetY(), MakeCheckedRational(c.placedRow, 24)) << c.rowIn;
  }
}

TEST(EbuN19LineParserTest, Table00Characters) {
  const struct {
    ByteVector text;
    std::u16string expected;
  } cases[] = {
      {{0xC2, 0x61}, u"\u00E1"},         // acute a
      {{0xC2, 0x6D}, u"m"},              // a pair the table lacks keeps the letter
      {{0xC9, 0x41}, u"A"},              // 0xC9 is no mark
      {{'a', 0xC8, 0x00, 'b'}, u"a b"},  // a mark before NUL gives nothing (NUL is black)
      {{0xC4, 0x8A}, u"<none>"},         // nor one before the row end
      {{0xE4, 0xA8, 0xD5}, u"\u0126\u00A4\u266A"},
      {{0xA6, 0xD8, 'z'}, u"z"},         // bytes without a character
  };
  for (const auto& c : cases) {
    auto parser = MakeParser();
    // The case is const, so a copy gets the row end. A mark just before a row end must not swallow
    // it, or the row would not complete.
    ByteVector text = c.text;
    text.push_back(0x8A);
    EXPECT_EQ(TextOf(Decode(*parser, text)), c.expected);
  }
}

// ISO 8859-6 puts a vowel mark after its letter: both are characters of the row.
TEST(EbuN19LineParserTest, ArabicVowelMarksAreKept) {
  auto parser = MakeParser({.table = kEbuCodePage_LatinArabic});
  // Five bytes give five characters in the same order; unlike the marks of table 00, these are not
  // merged with a neighbouring letter.
  EXPECT_EQ(TextOf(Decode(*parser, ByteVector{0xC7, 0xEE, 0xE4, 0xEB, 0xF2, 0x8A})), u"\u0627\u064E\u0644\u064B\u0652");
  auto greek = MakeParser({.table = kEbuCodePage_LatinGreek});
  EXPECT_EQ(TextOf(Decode(*greek, ByteVector{0xC1, 'x', 0xE1, 0x8A})), u"\u0391x\u03B1");
}

TEST(EbuN19LineParserTest, AustralianRowsEndWithTheirText) {
  auto parser = MakeParser({.format = kStreamFormat_OP_47, .justification = EbuN19LineParser::kJustification_None});
  // The top bit is ignored here: 0x87 acts as the white code 0x07, 'H' | 0x80 reads as H, and 0x83
  // is yellow rather than an open-subtitling code. No 0x8A follows, since the end of the bytes
  // ends the row.
  const ByteVector text{0x87, 'H' | 0x80, 'i', ' ', 0x83, 'x'};
  const RowResult r = Decode(*parser, text, 0, 5);
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(r.position, text.size());
  const auto spans = SpansOf(r);
  ASSERT_EQ(spans.size(), 2u);
  // Of the two spaces, one is in the text and the other is the cell of the yellow code.
  EXPECT_EQ(spans[0]->GetSpanText(), u"Hi  ");
  EXPECT_EQ(spans[1]->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_Yellow);
  // Column 1, because the leading colour code takes column 0 when the row is not justified.
  EXPECT_EQ(r.paragraph->GetCaptionPosition(), GridPosition(1, 5));
}

}  // namespace
}  // namespace kivcaptioning
