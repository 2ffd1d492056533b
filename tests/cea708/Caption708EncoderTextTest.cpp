/*
 * Pins the bytes that caption text turns into: first colours, character codes and pen commands
 * from free functions, then the chunks an encoder lays out frame by frame, and last the pen
 * position that the window set tracks. TextBytes feeds characters alone, while WriteText sends
 * whole paragraphs through a window and dumps the resulting chunks. The paragraph tests need a
 * window allocated and placed and the pen reset before text is written, because pen commands are
 * worked out as differences from that starting pen.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cea708/Caption708Codes.h"
#include "cea708/Caption708EncoderTestUtil.h"

namespace kivcaptioning {
namespace {

using Fraction = boost::rational<int>;
using kivmediatypes::FrameRate;
using testutil::Blocks;
using testutil::Hex;
using testutil::Line708;
using testutil::MakeCaption;
using testutil::Seconds;
using testutil::Span;
using Lines = std::vector<std::string>;

TEST(Caption708EncoderTextTest, ColorBytes) {
  struct Row {
    CaptioningColor color;
    int byte;
  };
  const Row rows[] = {
      {kCaptioningColor_White, 0x3F},
      {kCaptioningColor_Black, 0x00},
      {kCaptioningColor_Transparent, 0xC0},
      {CaptioningColor(1.0f, 0.0f, 0.0f, kAlphaValue_Translucent), 0xB0},
      {kCaptioningColor_708_White, 0x2A},
      {CaptioningColor(1.0f, 1.0f, 0.0f, kAlphaValue_Flashing), 0x3C},
      {CaptioningColor(1.0f / 3.0f, 0.5f, 0.16f, 0.5f), 0x18},  // 0.5 x 3 rounds up; other alpha is solid
      {CaptioningColor(7.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f), 0x30},  // levels held to 0..3
  };
  for (const Row& row : rows) EXPECT_EQ(GetColorByte(row.color), row.byte) << row.byte;
}

// AppendCharacter returns the index to go on from, so one call can take several UTF-16 units, as
// with the four of "[CC]" that become 10 A0. The loop has no increment of its own: it ends only
// because the index moves on even for a character that writes no bytes.
BinaryData TextBytes(const kivcore::UTF16String& text) {
  BinaryData out;
  for (std::size_t i = 0; i < text.size();) i = AppendCharacter(text, i, out);
  return out;
}

// 0x10 leads into the G2 table and 0x18 into a 16-bit code, high byte first. U+007F cannot go out
// as itself because 7F is the music note, and U+0080 would land among the command codes, so both
// take the 0x18 form. "[CC]" is matched whole; without its closing bracket it stays plain letters.
TEST(Caption708EncoderTextTest, CharacterCodes) {
  struct Row {
    kivcore::UTF16String text;
    const char* bytes;
  };
  const Row rows[] = {
      {u"[CC]", "10 A0"},
      {u"a[CC", "61 5B 43 43"},
      {u"\u266A", "7F"},
      {u"\u00E9", "E9"},
      {u"\u00A0", "A0"},
      {u"\u2122", "10 39"},
      {u"\u0100", "18 01 00"},
      {u"\u007F", "18 00 7F"},
      {u"\u0080", "18 00 80"},
      {u"~", "7E"},
      // Control characters would be decoder commands: FF clears the window, 0x11 takes the
      // next byte, which with U+8CFF would make a DeleteWindows.
      {u"A\u000CB\u000A", "41 42"},
      {u"\u0011\u8CFF", "18 8C FF"},
  };
  for (const Row& row : rows) EXPECT_EQ(TextBytes(row.text), Hex(row.bytes)) << row.bytes;
  // The G2 table both ways.
  for (const Caption708G2Entry& entry : kCaption708G2Characters) {
    EXPECT_TRUE(IsG2Character(entry.character));
    EXPECT_EQ(TextBytes(kivcore::UTF16String(1, entry.character)), (BinaryData{0x10, entry.code}));
  }
  EXPECT_FALSE(IsG2Character(u'\u2020'));
}

TEST(Caption708EncoderTextTest, PenFromASpanStyle) {
  // The lower bounds are inclusive: 40 is already size 1 and 44 size 2, while 39.5 is still size
  // 0.
  for (const auto& [size, penSize] : {std::pair{39.5f, 0}, {40.0f, 1}, {44.0f, 2}}) {
    TextSpanAttributes style;
    style.SetFontSize(size);
    EXPECT_EQ(Encode708Pen(style).mPenSize, penSize);
  }
  const kivcore::UTF16String names[] = {TextSpanAttributes::kFontFamily_Default,
                                        TextSpanAttributes::kFontFamily_MonospacedWithSerifs,
                                        TextSpanAttributes::kFontFamily_ProportionalWithSerifs,
                                        TextSpanAttributes::kFontFamily_MonospacedWithoutSerifs,
                                        TextSpanAttributes::kFontFamily_ProportionalWithoutSerifs,
                                        TextSpanAttributes::kFontFamily_Casual,
                                        TextSpanAttributes::kFontFamily_Cursive,
                                        TextSpanAttributes::kFontFamily_SmallCapitals};
  // The position in the array is the expected style number, so the order of the names matters.
  for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(GetFontStyleFromName(names[i]), i);
  // The bare word is not the kFontFamily_Casual name, so it falls back to style 0 like a font that
  // is not listed.
  EXPECT_EQ(GetFontStyleFromName(u"Casual"), 0);
  EXPECT_EQ(GetFontStyleFromName(u"Arial"), 0);

  TextSpanAttributes style;
  style.SetTextTag(static_cast<TextSpanAttributes::TextTag>(2));
  style.SetTextOffset(TextSpanAttributes::kTextOffset_Superscript);
  style.SetFontSize(30.0f);
  style.SetFontStyle(TextSpanAttributes::kFontStyle_BoldItalic);
  style.SetUnderlined(true);
  style.SetTextEdge(TextSpanAttributes::kTextEdge_Uniform);
  style.SetFontName(TextSpanAttributes::kFontFamily_Casual);
  Encode708Pen pen(style);
  pen.mPosition = Position(Fraction(5, 32), Fraction(3, 15));
  BinaryData bytes;
  AppendPenCommands(pen, Position(Fraction(0), Fraction(2, 15)), true, true, true, false, 32, 2, bytes);
  // 0x28 is tag 2, offset 2 for superscript and size 0, as 30 is below 40. 0xDD is italic,
  // underline, edge 3 and font 5; bold has no bit. The location counts from the window's corner,
  // row first: row 3 less 2 is 1, column 5 less 0 is 5.
  EXPECT_EQ(bytes, Hex("90 28 DD 91 3F C0 00 92 01 05"));
}

// SetPenLocation stays in the window: a pen left of or above it gives the first column or
// row, one beyond it the last.
TEST(Caption708EncoderTextTest, PenLocationIsHeldInsideTheWindow) {
  struct Row {
    Fraction x, y;
    const char* bytes;
  };
  const Row rows[] = {
      {Fraction(4, 32), Fraction(10, 15), "92 00 00"},
      {Fraction(10, 32), Fraction(12, 15), "92 02 06"},
      {Fraction(31, 32), Fraction(14, 15), "92 02 09"},
  };
  // The window starts at column 4, row 10 and has 10 columns and 3 rows. A pen at column 31, row
  // 14 is 27 columns and 4 rows in, which is held to 9 and 2.
  for (const Row& row : rows) {
    Encode708Pen pen{std::uint8_t{1}};
    pen.mPosition = Position(row.x, row.y);
    BinaryData bytes;
    AppendPenCommands(pen, Position(Fraction(4, 32), Fraction(10, 15)), false, false, true, false, 10, 3, bytes);
    EXPECT_EQ(bytes, Hex(row.bytes)) << row.bytes;
    // Going back 8 columns and 10 rows puts each pen of the table above the window, the lowest at
    // row 4, so the row byte has to be 0. The column can still be inside or beyond: 31 becomes 23,
    // right of the left edge.
    pen.mPosition = Position(row.x - Fraction(8, 32), row.y - Fraction(2, 3));
    bytes.clear();
    AppendPenCommands(pen, Position(Fraction(4, 32), Fraction(10, 15)), false, false, true, false, 10, 3, bytes);
    EXPECT_EQ(bytes[1], 0x00);
  }
}

TEST(Caption708EncoderTextTest, SpanTextIsCutIntoChunksOfAFrame) {
  const kivcore::UTF16String text(30, u'x');
  const BinaryData prefix = Hex("91 3F C0 00 92 00 00");
  struct Row {
    FrameRate rate;
    std::vector<std::size_t> letters;
  };
  // A chunk holds 20 bytes at 29.97 and 50 frames per second and 16 at 59.94 and 60. The 7 prefix
  // bytes and the closing 0x03 leave room for 12 or 8 letters in the first chunk; after that up to
  // 19 or 15 fit, which leaves 18, or 15 and 7.
  for (const Row& row :
       {Row{kivmediatypes::kFrameRate_29_97, {12, 18}}, Row{kivmediatypes::kFrameRate_50, {12, 18}},
        Row{kivmediatypes::kFrameRate_59_94, {8, 15, 7}}, Row{kivmediatypes::kFrameRate_60, {8, 15, 7}}}) {
    Caption708Encoder encoder(CaptionTrackList(), row.rate);
    Caption708CommandMap commands;
    encoder.WriteSpanText(prefix, text, false, commands);
    ASSERT_EQ(commands.size(), row.letters.size());
    std::size_t i = 0;
    for (const auto& [time, chunk] : commands) {
      const std::size_t expected = (i == 0 ? prefix.size() : 0) + row.letters[i] + 1;
      EXPECT_EQ(chunk->mData.size(), expected);
      EXPECT_EQ(chunk->mData.back(), 0x03);
      EXPECT_EQ(time, kivmediatypes::TickTime(static_cast<std::int64_t>(i), row.rate));
      ++i;
    }
  }
  // A character is never split: a two-byte code that does not fit goes to the next chunk.
  Caption708Encoder encoder(CaptionTrackList(), kivmediatypes::kFrameRate_59_94);
  Caption708CommandMap commands;
  // Fourteen letters, the two bytes of U+2122 and the closing 0x03 would make 17 bytes, one more
  // than the 16 of a chunk at this rate.
  encoder.WriteSpanText({}, kivcore::UTF16String(14, u'x') + u"\u2122", false, commands);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::next(commands.begin())->second->mData, Hex("10 39 03"));
}

// Writes the caption's paragraphs into a window set up for them, from the window's pen.
Lines WriteText(const std::shared_ptr<Caption>& caption) {
  Caption708Encoder encoder(CaptionTrackList(), kivmediatypes::kFrameRate_30);
  Encode708WindowSet& set = encoder.GetWindowSet();
  EXPECT_TRUE(set.AllocateWindow(0));
  set.GetCurrentWindow()->SetUpFromCaption(*caption, caption->GetCaptionTextParagraphs(), false);
  // The pen starts at the window's position, so it is reset only after the window has been placed;
  // otherwise the first location would be compared with the wrong cell.
  set.ResetPen();
  Caption708CommandMap commands;
  encoder.WriteGroupText(*caption, caption->GetCaptionTextParagraphs(), commands);
  return Blocks(commands, kivmediatypes::kFrameRate_30);
}

TEST(Caption708EncoderTextTest, PenCommandsGoOutOnlyOnChange) {
  TextSpanAttributes bold;
  bold.SetBolded(true);
  TextSpanAttributes italic;
  italic.SetItalicized(true);
  auto paragraph = testutil::Row(2, 14, {Span(u"ab"), Span(u"cd"), Span(u"ef", bold), Span(u"gh", italic)});
  // The window starts at column 0, so text at column 2 needs 92 00 02. "cd" follows on with the
  // same pen and sends nothing, and neither does bold, which the pen bytes cannot express. Italic
  // changes the second attribute byte to 80, so only that span brings a 90 command.
  EXPECT_EQ(WriteText(MakeCaption(Seconds(1), Seconds(2), kCaptionType_PopOn, {paragraph})),
            (Lines{"0: 91 3F C0 00 92 00 02 61 62 03", "1: 63 64 03", "2: 65 66 03", "3: 90 05 80 67 68 03"}));
}

// An invisible span is written as transparent spaces without its colours; the visible span
// after it is compared with the pen the decoder holds.
TEST(Caption708EncoderTextTest, InvisibleSpansAreTransparentSpaces) {
  TextSpanAttributes clear;
  clear.SetForegroundColor(kCaptioningColor_Transparent);
  auto paragraph = testutil::Row(0, 14, {Span(u"ab"), Span(u"  ", clear), Span(u"cd")});
  // There is no 92 here because the text begins in the cell where the pen already stands. "cd"
  // sends no colours either, since the decoder still has the white pen of "ab".
  EXPECT_EQ(WriteText(MakeCaption(Seconds(1), Seconds(2), kCaptionType_PopOn, {paragraph})),
            (Lines{"0: 91 3F C0 00 61 62 03", "1: 10 20 10 20 03", "2: 63 64 03"}));

  // When the invisible span moves the pen, the pen takes its colours, and the visible span
  // after it sends its own against them.
  EXPECT_EQ(WriteText(MakeCaption(Seconds(1), Seconds(2), kCaptionType_PopOn,
                                  {testutil::Row(4, 14, {Span(u"  ", clear), Span(u"cd")})})),
            (Lines{"0: 92 00 04 10 20 10 20 03", "1: 91 3F C0 00 63 64 03"}));
}

TEST(Caption708EncoderTextTest, PenStepsAndNewLinesStayInTheWindow) {
  Caption708Encoder encoder(CaptionTrackList(), kivmediatypes::kFrameRate_30);
  Encode708WindowSet& set = encoder.GetWindowSet();
  set.StepPen(3);
  set.NewLine();  // no window: nothing
  ASSERT_TRUE(set.AllocateWindow(0));
  Encode708Window& window = *set.GetCurrentWindow();
  // The window covers columns 2 to 11 and rows 10 and 11; the positions below are held to that
  // range.
  window.mPosition = Position(Fraction(2, 32), Fraction(10, 15));
  window.mRows = 2;
  window.mColumns = 10;
  set.ResetPen();
  set.StepPen(4);
  EXPECT_EQ(set.mPen->mPosition, Position(Fraction(6, 32), Fraction(10, 15)));
  set.StepPen(40);
  EXPECT_EQ(set.mPen->mPosition.GetX(), Fraction(11, 32));  // the last column
  set.NewLine();
  EXPECT_EQ(set.mPen->mPosition, Position(Fraction(2, 32), Fraction(11, 15)));
  set.NewLine();  // on the last row: the decoder scrolls
  EXPECT_EQ(set.mPen->mPosition.GetY(), Fraction(11, 15));
  window.mScrollDirection = kScrollDirection_TopToBottom;
  set.NewLine();
  // With lines scrolling downwards a new line goes up, from row 11 to row 10.
  EXPECT_EQ(set.mPen->mPosition.GetY(), Fraction(10, 15));
  window.mPrintDirection = kPrintDirection_RightToLeft;
  set.StepPen(5);
  // Printing right to left steps the pen towards the left edge. It is already there at column 2
  // after the new line, so five steps leave it in place.
  EXPECT_EQ(set.mPen->mPosition.GetX(), Fraction(2, 32));
  window.mPrintDirection = kPrintDirection_TopToBottom;
  set.StepPen(5);
  // Printing downwards turns steps into rows: five from row 10 would reach 15 and are held at row
  // 11.
  EXPECT_EQ(set.mPen->mPosition.GetY(), Fraction(11, 15));
  // Bit 0 of the mask is window 0, the current one, so the pen and the current window go with it.
  set.DeleteWindows(0x01);
  EXPECT_FALSE(set.mPen);
  EXPECT_EQ(set.mCurrentWindow, -1);
}

}  // namespace
}  // namespace kivcaptioning
