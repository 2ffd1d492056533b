/*
 * Checks how styled caption paragraphs become teletext bytes. A paragraph goes through
 * EncodeParagraph into tokens and through TokensToBytes into the bytes of one character table, and
 * the result is compared with a byte string written by hand. One test feeds the bytes to
 * EbuN19LineParser to see which text comes back, and another takes the direct route to the 7-bit
 * rows of OP47. The justification and colour code lookups are tested on their own, without
 * encoding anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CaptionModelTestUtil.h"
#include "teletext/EbuN19LineParser.h"
#include "teletext/EbuN19TestUtil.h"
#include "teletext/EbuN19TextEncoder.h"

namespace kivcaptioning {
namespace {

using test::ByteVector;
using test::TextBytes;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using testutil::MakeStyledSpan;
using Style = ParagraphStyleAttributes;

// The same grid goes to testutil::AtCell, which places a paragraph, and to the encoder, which
// turns that place into cells. If the two differed, the leading spaces expected below would no
// longer match the column a test asks for.
constexpr int kColumns = 40;
constexpr int kRows = 24;

// The table matters only in the second step: the tokens are made without it, so one paragraph can
// be run through several tables and a difference comes from TokensToBytes alone.
ByteVector Encode(const CaptionTextParagraph& paragraph, StreamFormat format, int justification, int table = 0) {
  TeletextTokens tokens;
  EbuN19TextEncoder::EncodeParagraph(paragraph, format, kColumns, kRows, justification, tokens);
  ByteVector bytes;
  EbuN19TextEncoder::TokensToBytes(tokens, table, bytes);
  return bytes;
}

// Captures the colour by value, since the returned function runs after this one has ended and a
// reference to the argument could be dangling by then.
auto Foreground(const CaptioningColor& color) {
  return [color](TextSpanAttributes& a) { a.SetForegroundColor(color); };
}
auto Background(const CaptioningColor& color) {
  return [color](TextSpanAttributes& a) { a.SetBackgroundColor(color); };
}

// Changes the paragraph it is given, not a copy, and returns the same pointer so that the call can
// wrap MakeParagraph in one expression.
std::shared_ptr<CaptionTextParagraph> At(std::shared_ptr<CaptionTextParagraph> paragraph, int column, int row) {
  paragraph->SetCaptionPosition(testutil::AtCell(column, row, kColumns, kRows));
  return paragraph;
}

TEST(EbuN19TextEncoderTest, CodesBetweenSpanStyles) {
  // Set as an explicit background on "b" in the second case. The box codes expected there show
  // that it counts as different from the background of the spans beside it, which set none.
  const auto transparentBlack = kCaptioningColor_Black;
  struct Case {
    const char* what;
    std::shared_ptr<CaptionTextParagraph> paragraph;
    StreamFormat format;
    ByteVector expected;
  };
  // A spacing attribute fills a cell of its own, so where a space stands before the change the
  // code replaces it: "Hello " and a yellow "world" give Hello, 03, world, with no 20 between. In
  // the blue box the space gives way to the whole run: 0B 0B opens the box, 04 selects blue, 1D
  // makes it the background and 07 sets the letters back to white. In level 2 a fully transparent
  // foreground is written as conceal (18) and bold as flash (08), ended by 07 and 09.
  const Case cases[] = {
      {"a colour code takes the cell of the space before it",
       MakeParagraph({MakeSpan(u"Hello "), MakeStyledSpan(u"world", Foreground(kCaptioningColor_Yellow))}),
       kStreamFormat_Teletext_Level1,
       (TextBytes() << "Hello" << std::uint8_t(0x03) << "world" << std::uint8_t(0x07)).bytes},
      {"backgrounds differing in alpha alone start and end a box",
       MakeParagraph({MakeSpan(u"a"), MakeStyledSpan(u"b", Background(transparentBlack)), MakeSpan(u"c")}),
       kStreamFormat_Teletext_Level1,
       (TextBytes() << "a" << std::uint8_t(0x0B) << std::uint8_t(0x0B) << "b" << std::uint8_t(0x0A)
                    << std::uint8_t(0x0A) << "c")
           .bytes},
      {"a coloured box: start box twice, the colour, new background, the text colour again",
       MakeParagraph({MakeSpan(u"a "), MakeStyledSpan(u"b", Background(kCaptioningColor_Blue))}),
       kStreamFormat_Teletext_Level1,
       (TextBytes() << "a" << ByteVector{0x0B, 0x0B, 0x04, 0x1D, 0x07} << "b" << ByteVector{0x0A, 0x0A}).bytes},
      {"level 2 conceals and flashes",
       MakeParagraph(
           {MakeStyledSpan(u"x",
                           [](TextSpanAttributes& a) { a.SetForegroundColor(kCaptioningColor_White.GetWithAlpha(0)); }),
            MakeSpan(u"y"), MakeStyledSpan(u"z", [](TextSpanAttributes& a) { a.SetBolded(true); }), MakeSpan(u"w")}),
       kStreamFormat_Teletext_Level2,
       (TextBytes() << std::uint8_t(0x18) << "x" << std::uint8_t(0x07) << "y" << std::uint8_t(0x08) << "z"
                    << std::uint8_t(0x09) << "w")
           .bytes},
      {"level 1 knows no conceal or flash",
       MakeParagraph({MakeStyledSpan(u"z", [](TextSpanAttributes& a) { a.SetBolded(true); })}),
       kStreamFormat_Teletext_Level1, test::Bytes("z")},
      {"open subtitling italics take no cell",
       MakeParagraph({MakeSpan(u"a "), MakeStyledSpan(u"b", [](TextSpanAttributes& a) { a.SetItalicized(true); }),
                      MakeSpan(u" c")}),
       kStreamFormat_Open_Ebu, (TextBytes() << "a " << std::uint8_t(0x80) << "b" << std::uint8_t(0x81) << " c").bytes},
      {"double height and back", MakeParagraph({MakeSpan(u"big", 80.0f), MakeSpan(u" small")}),
       kStreamFormat_Teletext_Level1,
       (TextBytes() << std::uint8_t(0x0D) << "big" << std::uint8_t(0x0C) << "small").bytes},
      {"other formats get no codes", MakeParagraph({MakeStyledSpan(u"a", Foreground(kCaptioningColor_Red))}),
       kStreamFormat_608_CC1, test::Bytes("a")},
  };
  // Left justification keeps the column out of the bytes, so the expected strings hold only text
  // and codes and the paragraphs need no position.
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(*c.paragraph, c.format, EbuN19TextEncoder::kJustification_Left), c.expected) << c.what;
  }
}

TEST(EbuN19TextEncoderTest, ColumnAsSpacesWithoutJustification) {
  // The green code takes the tenth cell.
  const auto green = At(MakeParagraph({MakeStyledSpan(u"go", Foreground(kCaptioningColor_Green))}), 10, 20);
  // Nine spaces fill cells 0 to 8 and the colour code fills cell 9, so "go" still begins in column
  // 10. Ten spaces before the code would push the text one cell to the right.
  EXPECT_EQ(Encode(*green, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_None),
            (TextBytes() << std::string(9, ' ') << std::uint8_t(0x02) << "go" << std::uint8_t(0x07)).bytes);
  // No code is needed for unstyled text, so column 3 is written as three full spaces.
  const auto plain = At(MakeParagraph({MakeSpan(u"go")}), 3, 20);
  EXPECT_EQ(Encode(*plain, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_None), test::Bytes("   go"));
  // The same paragraph with a justification code gets no leading spaces: the code now places the
  // line, and spaces would shift it.
  EXPECT_EQ(Encode(*plain, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_Center), test::Bytes("go"));
}

// Table 00 puts a diacritical mark before its letter; decomposed text has it after.
TEST(EbuN19TextEncoderTest, DecomposedTextWritesTheMarkFirst) {
  // Holds a decomposed e with acute, a composed one, and an m with acute, which has no composed
  // character. The first two must give the same bytes, C2 and then the letter.
  const auto paragraph = MakeParagraph({MakeSpan(u"e\u0301t\u00E9 m\u0301")});
  EXPECT_EQ(
      Encode(*paragraph, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_Left),
      (TextBytes() << ByteVector{0xC2, 'e'} << "t" << ByteVector{0xC2, 'e'} << " " << ByteVector{0xC2, 'm'}).bytes);
  // Read back: the composed letters, and a pair the table lacks as its letter.
  auto parser = boost::intrusive_ptr<EbuN19LineParser>(new EbuN19LineParser(test::StlSettings()));
  parser->Initialize(kStreamFormat_Teletext_Level1, 720, 576);
  // Rows come first here, while the encoder calls take columns first. Both arguments are plain
  // integers, so swapping them would compile.
  parser->SetRowsAndColumns(kRows, kColumns);
  ByteVector bytes = Encode(*paragraph, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_Left);
  // 8A is the row end of STL text, added by hand because the encoder writes only the row's
  // content.
  bytes.push_back(0x8A);
  std::size_t position = 0;
  int row = 5;
  std::shared_ptr<CaptionTextParagraph> read;
  ASSERT_TRUE(parser->DecodeRow(bytes, position, bytes.size(), row, read));
  ASSERT_TRUE(read);
  // Both spellings of the accented e come back as U+00E9, so decomposed input does not survive the
  // round trip unchanged, and the m comes back without its mark.
  EXPECT_EQ(read->GetFlattenedTextString(), u"\u00E9t\u00E9 m");
}

// Control characters in the text would read back as spacing attributes or row ends.
TEST(EbuN19TextEncoderTest, ControlCharactersAreNotWritten) {
  // Written as they stand, 0A would end a box, 8A would end the row and 07 would select white
  // text. They have to vanish without leaving a space, so "abc" stays three cells long.
  const auto paragraph = MakeParagraph({MakeSpan(u"a\nb\u008Ac\u0007")});
  // The letters a, b and c have the same bytes in tables 0 to 4, so one expected string serves the
  // whole loop.
  for (int table = 0; table <= 4; ++table) {
    EXPECT_EQ(Encode(*paragraph, kStreamFormat_Teletext_Level1, EbuN19TextEncoder::kJustification_Left, table),
              test::Bytes("abc"))
        << "table " << table;
  }
}

TEST(EbuN19TextEncoderTest, OP47RowsHoldNoByteAbove7F) {
  // An accented letter loses its mark, while the euro sign, the o with stroke and the l with
  // stroke become one space each, which keeps the later text in its columns. The cyan code takes
  // the cell of the space that opens the second span.
  const auto paragraph = At(MakeParagraph({MakeSpan(u"Caf\u00E9 e\u0301 \u20AC5 \u00F8"),
                                           MakeStyledSpan(u" \u0142ad", Foreground(kCaptioningColor_Cyan))}),
                            2, 22);
  ByteVector bytes;
  EbuN19TextEncoder::ConvertParagraphToTeletext(*paragraph, kStreamFormat_OP_47, 40, bytes);
  EXPECT_EQ(bytes, (TextBytes() << "  Cafe e  5  " << std::uint8_t(0x06) << " ad" << std::uint8_t(0x07)).bytes);
  // At most the given number of bytes.
  ByteVector cut;
  // The limit counts the spaces for the column too: two of the four bytes go to column 2, which
  // leaves room for "Ca".
  EbuN19TextEncoder::ConvertParagraphToTeletext(*paragraph, kStreamFormat_OP_47, 4, cut);
  EXPECT_EQ(cut, test::Bytes("  Ca"));
}

TEST(EbuN19TextEncoderTest, JustificationCodes) {
  // Lines are 10 cells wide, the width also passed to GetJustificationCode below, so on 40 columns
  // a line at 15 is centred (15 + 10 + 15) and one at 30 touches the right edge.
  const auto line = [](int column, Style::AnchorID anchor, Style::TextAlignmentType alignment) {
    auto paragraph = testutil::MakeLine(10, 1, anchor, alignment);
    paragraph->SetCaptionPosition(testutil::AtCell(column, 20, kColumns, kRows));
    return paragraph;
  };
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<CaptionTextParagraph>> paragraphs;
    StreamFormat format;
    int left;
    int expected;
  };
  const auto teletext = kStreamFormat_Teletext_Level1;
  const auto open = kStreamFormat_Open_Ebu;
  // An anchor on the left decides even against centred alignment, while a centred anchor with left
  // alignment at column 15 gives no code. Free lines in teletext are judged by their place on the
  // grid, in open subtitling by their alignment. With mixed alignments teletext gives up and open
  // subtitling takes the nearest place: at column 14 the margins are 14 and 16, so the line is
  // almost central.
  const Case cases[] = {
      {"bottom centre, centred",
       {line(15, Style::kAnchorID_BottomCenter, Style::kTextAlignment_Center)},
       teletext,
       15,
       EbuN19TextEncoder::kJustification_Center},
      {"bottom centre, left-aligned, not at column 0",
       {line(15, Style::kAnchorID_BottomCenter, Style::kTextAlignment_Left)},
       teletext,
       15,
       EbuN19TextEncoder::kJustification_None},
      {"left anchors",
       {line(4, Style::kAnchorID_CenterLeft, Style::kTextAlignment_Center)},
       teletext,
       4,
       EbuN19TextEncoder::kJustification_Left},
      {"right anchor, right-aligned",
       {line(30, Style::kAnchorID_TopRight, Style::kTextAlignment_Right)},
       teletext,
       30,
       EbuN19TextEncoder::kJustification_Right},
      {"free, at the right edge",
       {line(30, Style::kAnchorID_FreePositioned, Style::kTextAlignment_Right)},
       teletext,
       30,
       EbuN19TextEncoder::kJustification_Right},
      {"free, centred on the grid",
       {line(15, Style::kAnchorID_FreePositioned, Style::kTextAlignment_Center)},
       teletext,
       15,
       EbuN19TextEncoder::kJustification_Center},
      {"free, at column 0",
       {line(0, Style::kAnchorID_FreePositioned, Style::kTextAlignment_Center)},
       teletext,
       0,
       EbuN19TextEncoder::kJustification_Left},
      {"open, free, by alignment",
       {line(7, Style::kAnchorID_FreePositioned, Style::kTextAlignment_Right)},
       open,
       7,
       EbuN19TextEncoder::kJustification_Right},
      {"mixed alignments in teletext",
       {line(0, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Left),
        line(0, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Center)},
       teletext,
       0,
       EbuN19TextEncoder::kJustification_None},
      {"mixed alignments in open subtitling, at the left edge",
       {line(0, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Left),
        line(0, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Center)},
       open,
       0,
       EbuN19TextEncoder::kJustification_Left},
      {"mixed alignments in open subtitling, nearest the centre",
       {line(14, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Left),
        line(14, Style::kAnchorID_BottomLeft, Style::kTextAlignment_Center)},
       open,
       14,
       EbuN19TextEncoder::kJustification_Center},
  };
  for (const Case& c : cases) {
    Caption caption;
    for (const auto& paragraph : c.paragraphs) caption.AppendCaptionTextParagraph(paragraph);
    EXPECT_EQ(EbuN19TextEncoder::GetJustificationCode(caption, c.format, c.left, 10, kColumns), c.expected) << c.what;
  }
}

TEST(EbuN19TextEncoderTest, ForegroundCodesOfTheLegalColours) {
  // The order is the test: the index of a colour is its expected code. Bit 0 stands for red, bit 1
  // for green and bit 2 for blue, so yellow is 1 + 2 = 3 and cyan 2 + 4 = 6.
  const CaptioningColor colors[] = {kCaptioningColor_Black,  kCaptioningColor_Red,  kCaptioningColor_Green,
                                    kCaptioningColor_Yellow, kCaptioningColor_Blue, kCaptioningColor_Magenta,
                                    kCaptioningColor_Cyan,   kCaptioningColor_White};
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(EbuN19TextEncoder::GetForegroundColorCode(colors[code]), code);
    // Half transparency must not change the code, because a foreground code carries a hue and no
    // alpha.
    EXPECT_EQ(EbuN19TextEncoder::GetForegroundColorCode(colors[code].GetWithAlpha(0.5f)), code);
  }
  // Made legal first: light grey is white, dark red is black.
  EXPECT_EQ(EbuN19TextEncoder::GetForegroundColorCode(CaptioningColor(0.8f, 0.8f, 0.8f, 1.0f)), 7);
  EXPECT_EQ(EbuN19TextEncoder::GetForegroundColorCode(CaptioningColor(0.3f, 0.0f, 0.0f, 1.0f)), 0);
}

}  // namespace
}  // namespace kivcaptioning
