/*
 * Checks how single caption codes are measured, classified and parsed, before any window or screen
 * is involved. Byte strings go through Caption708CodeLength and ReadCaption708Code, and the
 * resulting length, present byte count and command variant are compared with expected values. The
 * character, colour and code set tables are walked over their ranges, so a changed entry shows up
 * here first. Commands are also written back to bytes, which ties the parser and the writer to the
 * same layouts.
 */
#include "cea708/Caption708Codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "cea708/Caption708TestUtil.h"

namespace kivcaptioning {
namespace {

using testutil::Hex;

// Every code, whole and cut one byte short: the reader takes exactly the bytes the length
// table gives, and a code cut short is marked as such with only the bytes that are there.
TEST(Caption708CodesTest, EveryCodeTakesItsTableLengthAndNothingPastTheBlock) {
  // Holds just enough of each code to fix its length: one byte for most, two after EXT1 and three
  // for the variable C3 codes.
  std::vector<std::vector<std::uint8_t>> codes;
  for (int first = 0; first < 256; ++first) {
    // EXT1 alone is left out because its length depends on the byte after it; the next loop adds
    // it with all 256 second bytes.
    if (first != kCaption708_EXT1) codes.push_back({static_cast<std::uint8_t>(first)});
  }
  for (int second = 0; second < 256; ++second) codes.push_back({kCaption708_EXT1, static_cast<std::uint8_t>(second)});
  // The variable C3 codes with the largest length byte.
  for (int c3 = 0x90; c3 <= 0x9F; ++c3) codes.push_back({kCaption708_EXT1, static_cast<std::uint8_t>(c3), 0x1F});

  for (const auto& prefix : codes) {
    const std::size_t length = Caption708CodeLength(prefix);
    // The resize below must only grow the prefix. A shorter length would cut bytes off and test a
    // different code.
    ASSERT_GE(length, prefix.size());
    std::vector<std::uint8_t> whole = prefix;
    // A zero length byte keeps a variable C3 code at the length read from its prefix.
    whole.resize(length, 0x00);
    const Caption708Code read = ReadCaption708Code(whole);
    EXPECT_EQ(read.length, length) << int(prefix[0]) << " " << int(prefix.size() > 1 ? prefix[1] : 0);
    EXPECT_TRUE(read.IsComplete());
    // Taking a byte from a one-byte code would leave an empty block, so there is no cut form to
    // check.
    if (length == 1) continue;
    // Exactly sized, so that the sanitizer sees a read past the end.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 1);
    const Caption708Code short_ = ReadCaption708Code(cut);
    EXPECT_FALSE(short_.IsComplete());
    EXPECT_EQ(short_.present, cut.size());
  }
}

TEST(Caption708CodesTest, LengthsOfTheCodesWithParameters) {
  // A variable C3 code is three bytes plus the low five bits of its length byte: E2 gives 2, so
  // "10 90 E2" is 3 + 2 = 5, and "10 9F 05" is 3 + 5 = 8. Without the length byte, "10 90" counts
  // as 3.
  const struct {
    const char* bytes;
    std::size_t length;
  } cases[] = {
      {"11", 2},    {"17", 2},       {"19", 3},       {"1F", 3},    {"18", 3},    {"10", 2},
      {"10 07", 2}, {"10 08", 3},    {"10 17", 4},    {"10 1F", 5}, {"10 87", 6}, {"10 88", 7},
      {"10 90", 3}, {"10 9F 05", 8}, {"10 90 E2", 5}, {"8D", 2},    {"8E", 1},    {"96", 1},
      {"97", 5},    {"98", 7},       {"92", 3},       {"91", 4},    {"90", 3},    {"88", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Caption708CodeLength(Hex(c.bytes)), c.length) << c.bytes;
}

// Each first byte belongs to one set, and EXT1 codes to one extended set, by range.
TEST(Caption708CodesTest, SetsByRange) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const Caption708CodeSet set = GetCaption708CodeSet(byte);
    const Caption708CodeSet expected = b == 0x10   ? Caption708CodeSet::kExt1
                                       : b == 0x18 ? Caption708CodeSet::kP16
                                       : b < 0x20  ? Caption708CodeSet::kC0
                                       : b < 0x80  ? Caption708CodeSet::kG0
                                       : b < 0xA0  ? Caption708CodeSet::kC1
                                                   : Caption708CodeSet::kG1;
    EXPECT_EQ(set, expected) << b;
  }
}

// Folds the command variant into one character so that the table below can compare plain values: 0
// stands for a transparent space and '?' for a command that is no character at all. None of the
// expected values is '?', so a wrong kind of command fails.
kivcore::UTF16Char CharacterOf(const char* hex) {
  const Caption708Code code = ReadCaption708Code(Hex(hex));
  if (std::holds_alternative<Caption708TransparentSpace>(code.command)) return u'\0';
  const auto* character = std::get_if<Caption708Character>(&code.command);
  return character ? character->character : u'?';
}

TEST(Caption708CodesTest, Characters) {
  const struct {
    const char* bytes;
    kivcore::UTF16Char character;  // 0: a transparent space
  } cases[] = {
      {"41", u'A'},         {"7F", u'\u266A'},    {"E9", u'\u00E9'},    {"A0", u'\u00A0'},
      {"10 25", u'\u2026'}, {"10 2A", u'\u0160'}, {"10 3F", u'\u0178'}, {"10 7F", u'\u250C'},
      {"10 20", 0},         {"10 21", 0},         {"10 26", 0},         {"10 41", 0},
      {"10 A0", u'\u263A'}, {"10 A1", u'_'},      {"10 FF", u'_'},      {"18 04 1F", u'\u041F'},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterOf(c.bytes), c.character) << c.bytes;
  // A character cut short writes nothing.
  EXPECT_TRUE(std::holds_alternative<Caption708SkippedCode>(ReadCaption708Code(Hex("18 04")).command));
}

// The G2 table gives each character once, and the codes it leaves out are transparent spaces.
TEST(Caption708CodesTest, G2TableIsOneToOne) {
  int withCharacter = 0;
  for (int code = 0x20; code < 0x80; ++code) {
    kivcore::UTF16Char c = 0;
    if (!GetCaption708G2Character(static_cast<std::uint8_t>(code), c)) continue;
    ++withCharacter;
    // Looks the character up in the reverse direction. If two entries shared a character, one of
    // them would have a code other than the one being tested and fail here.
    for (const auto& entry : kCaption708G2Characters) {
      if (entry.character == c) {
        EXPECT_EQ(entry.code, code);
      }
    }
  }
  EXPECT_EQ(withCharacter, 24);
}

TEST(Caption708CodesTest, ColorBytes) {
  // The top two bits are the opacity, followed by two bits each of red, green and blue. 0x30 is 00
  // 11 00 00, solid red; 0xBF is 10 11 11 11, translucent white. Flashing 0x40 gives the same
  // black as 0x00, yet ToByte still has to return 0x40, so the opacity is kept in Caption708Color
  // and lost only in the final colour.
  const struct {
    std::uint8_t byte;
    CaptioningColor color;
  } cases[] = {
      {0x3F, kCaptioningColor_White},       {0xBF, kCaptioningColor_White.GetWithAlpha(kAlphaValue_Translucent)},
      {0x40, kCaptioningColor_Black},       {0x00, kCaptioningColor_Black},
      {0xC0, kCaptioningColor_Transparent}, {0x2A, kCaptioningColor_708_White},
      {0x30, kCaptioningColor_Red},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorFrom708Byte(c.byte), c.color) << int(c.byte);
    EXPECT_EQ(Caption708Color::FromByte(c.byte).ToByte(), c.byte);
  }
}

// Reads one C1 command that must fill the whole string, and returns it for field checks. The
// variant is opened twice, first for the C1 group and then for the requested command type.
template <class Command>
Command ParseWhole(const char* hex) {
  const BinaryData bytes = Hex(hex);
  const Caption708Code code = ReadCaption708Code(bytes);
  EXPECT_TRUE(code.IsComplete()) << hex;
  const auto* c1 = std::get_if<Caption708C1Command>(&code.command);
  const Command* command = c1 ? std::get_if<Command>(c1) : nullptr;
  EXPECT_NE(command, nullptr) << hex;
  // The expectation above does not stop the function, so a default command is returned to avoid
  // dereferencing null.
  if (!command) return {};
  // Written back, the command gives the same bytes.
  const auto written = command->ToBytes();
  EXPECT_EQ(BinaryData(written.begin(), written.end()), bytes) << hex;
  return *command;
}

// Commands from the bytes an encoder writes, and back.
TEST(Caption708CodesTest, CommandLayouts) {
  // Byte 38 is 0011 1000: visible, both locks set, priority 0. Rows and columns are stored less
  // one, so 01 and 1F give 2 and 32. 09 is 001 001, window style 1 and pen style 1.
  const auto df = ParseWhole<Caption708DefineWindow>("98 38 00 00 01 1F 09");
  EXPECT_EQ(df, (Caption708DefineWindow{0, true, true, true, 0, false, 0, 0, 0, 2, 32, 1, 1}));
  const auto hello = ParseWhole<Caption708DefineWindow>("98 00 4B 00 60 0E 11");
  EXPECT_EQ(hello, (Caption708DefineWindow{0, false, false, false, 0, false, 75, 0, 6, 1, 15, 2, 1}));
  // E3 has its top bit set for a relative anchor, leaving 99 as the vertical position; 73 splits
  // into anchor 7 and 3 + 1 = 4 rows.
  const auto relative = ParseWhole<Caption708DefineWindow>("9F 27 E3 50 73 29 3F");
  EXPECT_EQ(relative, (Caption708DefineWindow{7, true, false, false, 7, true, 99, 80, 7, 4, 42, 7, 7}));

  EXPECT_EQ(ParseWhole<Caption708SetCurrentWindow>("85").window, 5);
  EXPECT_EQ(ParseWhole<Caption708WindowsCommand>("8B FF"),
            (Caption708WindowsCommand{Caption708WindowsOperation::kToggle, 0xFF}));
  EXPECT_EQ(ParseWhole<Caption708SetPenLocation>("92 0E 29"), (Caption708SetPenLocation{14, 41}));
  EXPECT_EQ(ParseWhole<Caption708SetPenAttributes>("90 07 C0"),
            (Caption708SetPenAttributes{0, 1, 3, true, true, 0, 0}));
  // F6 is 1111 01 10: tag 15, offset 1, size 2. 2D is 00 101 101: no italics or underline, edge 5,
  // font 5.
  EXPECT_EQ(ParseWhole<Caption708SetPenAttributes>("90 F6 2D"),
            (Caption708SetPenAttributes{15, 1, 2, false, false, 5, 5}));
  const auto spc = ParseWhole<Caption708SetPenColor>("91 BF 40 00");
  EXPECT_EQ(spc.foreground, (Caption708Color{Caption708Color::Opacity::kTranslucent, 3, 3, 3}));
  EXPECT_EQ(spc.background, (Caption708Color{Caption708Color::Opacity::kFlash, 0, 0, 0}));
  // The border type is spread over two bytes: the top two bits of the second parameter give 3 and
  // the top bit of the third gives 4, together 7. The rest of 9E is 0 01 11 10: no word wrap,
  // print 1, scroll 3, justify 2.
  const auto swa = ParseWhole<Caption708SetWindowAttributes>("97 C0 C0 9E 00");
  EXPECT_EQ(swa.borderType, 7);
  EXPECT_FALSE(swa.wordWrap);
  EXPECT_EQ(swa.printDirection, 1);
  EXPECT_EQ(swa.scrollDirection, 3);
  EXPECT_EQ(swa.justify, 2);
  // In 55 the top two bits belong to the border type, so the colour gets solid opacity and only
  // the lower six bits, 1, 1, 1.
  EXPECT_EQ(ParseWhole<Caption708SetWindowAttributes>("97 3F 55 4D 00").border,
            (Caption708Color{Caption708Color::Opacity::kSolid, 1, 1, 1}));
}

}  // namespace
}  // namespace kivcaptioning
