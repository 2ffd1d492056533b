/*
 * Checks the conversion between CEA-608 code words and the commands, characters, channels and
 * colours they stand for, in both directions. Small ranges are walked in full, such as the 128 by
 * 128 pairs of 7-bit bytes, and the expected bytes come from tables and arithmetic written out
 * here rather than from the code under test. Code words are handled without parity throughout;
 * parity has a test of its own. Rows, columns, fields and colours count from 0.
 */
#include "cea608/Caption608Codes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cea608/Caption608Characters.h"
#include "cea608/Caption608Encoder.h"

namespace kivcaptioning {
namespace {

// The upper bit is set just when the low seven bits hold an even number of ones: 0x00 becomes 0x80
// and 0x03 becomes 0x83, while 0x01 stays as it is.
TEST(Caption608CodesTest, OddParityForAllValues) {
  for (int value = 0; value < 128; ++value) {
    const auto v = static_cast<std::uint8_t>(value);
    const std::uint8_t with = With608OddParity(v);
    EXPECT_EQ(std::popcount(with) % 2, 1) << value;
    EXPECT_EQ(Without608Parity(with), v) << value;
    EXPECT_EQ(With608OddParity(static_cast<std::uint8_t>(v | 0x80)), with) << "bit 7 of the input does not count";
  }
}

struct Family {
  const char* name;
  std::function<bool(std::uint8_t, std::uint8_t)> claims;
};

const std::vector<Family>& Families() {
  // Reserved words form a family too, so that one overlapping a real command is noticed. A name
  // must hold no comma, because the round-trip test reads a comma in the joined names as a second
  // claim.
  static const std::vector<Family> families{
      {"misc control or tab offset", Is608MiscControlCode},
      {"mid-row", Is608MidRowCode},
      {"background or attribute", Is608AttributeCode},
      {"preamble address", Is608PreambleAddressCode},
      {"special character", Is608SpecialCharacterCode},
      {"extended character", Is608ExtendedCharacterCode},
      {"reserved", Is608ReservedCode},
  };
  return families;
}

// Words whose command is written with another word that decodes the same: a white PAC
// without indent (written as the indent-0 code), the row-11 PAC with a second byte of 0x60 or
// more, and the extended apostrophe (written as the basic byte).
bool IsAlias(std::uint8_t b1, std::uint8_t b2) {
  // Clearing 0x08 folds data channel 2 onto data channel 1, so 0x1A is compared as 0x12.
  const std::uint8_t c = b1 & 0xF7;
  // Bit 0 is the underline and bits 1 to 4 choose the attribute. All four clear means white
  // without indent, so 0x40, 0x41, 0x60 and 0x61 match.
  if (Is608PreambleAddressCode(b1, b2)) return (b2 & 0x1E) == 0x00 || (c == 0x10 && b2 >= 0x60);
  return c == 0x12 && b2 == 0x29;
}

// Sends each pair of 7-bit bytes through all the classifiers, then decodes it, writes the command
// and decodes the result again. A new or widened code range has to keep the classifiers, the
// decoder and the encoder in step, or one of these checks fails.
TEST(Caption608CodesTest, EveryCodeWordHasAtMostOneFamilyAndRoundTrips) {
  int claimed = 0;
  for (int i1 = 0; i1 < 128; ++i1) {
    for (int i2 = 0; i2 < 128; ++i2) {
      const auto b1 = static_cast<std::uint8_t>(i1);
      const auto b2 = static_cast<std::uint8_t>(i2);
      std::string owners;
      // The loop does not stop at the first claim, since a second one is what the comma check
      // below looks for.
      for (const Family& family : Families()) {
        if (family.claims(b1, b2)) owners += std::string(owners.empty() ? "" : ", ") + family.name;
      }
      const bool reserved = Is608ReservedCode(b1, b2);
      Caption608Command command;
      StreamFormat channel = kStreamFormat_Undefined;
      const bool decoded = Decode608CodeWord(b1, b2, command, channel);
      if (owners.empty()) {
        EXPECT_FALSE(decoded) << std::hex << i1 << " " << i2;
        continue;
      }
      // Reserved words are counted here, before the decode check skips them, so the total covers
      // all seven families.
      ++claimed;
      EXPECT_EQ(owners.find(','), std::string::npos) << std::hex << i1 << " " << i2 << ": " << owners;
      EXPECT_EQ(b1 & 0xF0, 0x10) << "only control bytes start a code word";
      EXPECT_EQ(decoded, !reserved) << std::hex << i1 << " " << i2;
      if (!decoded) continue;

      Caption608Pieces pieces;
      Caption608Encoder::WriteCommand(command, channel, pieces);
      ASSERT_FALSE(pieces.empty()) << std::hex << i1 << " " << i2;
      // Only the last piece is compared; whatever WriteCommand puts ahead of it is not checked
      // here.
      const Caption608Piece& word = pieces.back();
      if (word.size == 1) {
        // The extended apostrophe goes out as the basic byte.
        EXPECT_TRUE(IsAlias(b1, b2)) << std::hex << i1 << " " << i2;
        EXPECT_EQ(Get608BasicCharacter(word.bytes.b1), command.mCharacter);
        continue;
      }
      Caption608Command again;
      StreamFormat againChannel = kStreamFormat_Undefined;
      ASSERT_TRUE(Decode608CodeWord(word.bytes.b1, word.bytes.b2, again, againChannel));
      // The meaning has to survive even for an alias. For instance, 0x11 0x40 is white on the
      // first row and comes back as 0x11 0x50, the indent-0 code, which decodes to the same
      // command.
      EXPECT_EQ(again, command) << std::hex << i1 << " " << i2;
      EXPECT_EQ(againChannel, channel);
      if (!IsAlias(b1, b2)) {
        EXPECT_EQ(word.bytes, (Caption608Pair{b1, b2})) << std::hex << i1 << " " << i2;
      }
    }
  }
  // 70 control and tab codes, 32 mid-row, 38 attribute, 1024 PAC, 32 special, 128 extended,
  // 14 reserved.
  EXPECT_EQ(claimed, 1338);
}

TEST(Caption608CodesTest, ClassifierEdges) {
  EXPECT_TRUE(Is608PreambleAddressCode(0x10, 0x7F));
  // Tab offsets end at a second byte of 0x23, so 0x24 is the first value past them.
  EXPECT_FALSE(Is608MiscControlCode(0x17, 0x24));
  // The attribute codes under 0x17 start at 0x2D, one above this value.
  EXPECT_FALSE(Is608AttributeCode(0x17, 0x2C));
  EXPECT_TRUE(Is608MiscControlCode(0x1F, 0x23));
  EXPECT_TRUE(Is608XDSControlCode(0x01) && Is608XDSControlCode(0x0F));
  EXPECT_FALSE(Is608XDSControlCode(0x00) || Is608XDSControlCode(0x10));
}

// Control code numbers run through several families in a row, and each branch below turns a
// stretch of numbers into its first byte and an offset. Inserting a number would shift the later
// stretches, so their bounds and the subtracted starts have to change together.
TEST(Caption608CodesTest, ControlCodesOfEveryNumberAndChannel) {
  struct Channel {
    StreamFormat format;
    std::uint8_t misc;  // first byte of the miscellaneous control codes
    std::uint8_t bit;   // data channel 2 adds 0x08 to the other families
  };
  const Channel channels[] = {{kStreamFormat_608_CC1, 0x14, 0x00},
                              {kStreamFormat_608_CC2, 0x1C, 0x08},
                              {kStreamFormat_608_CC3, 0x15, 0x00},
                              {kStreamFormat_608_CC4, 0x1D, 0x08}};
  for (const Channel& channel : channels) {
    for (std::int32_t code = 0; code <= kCaption608Code_Last; ++code) {
      Caption608Pair word;
      bool space = false;
      ASSERT_TRUE(Make608ControlCode(code, channel.format, word, space));
      Caption608Pair expected;
      if (code <= kCaption608Code_EOC) {
        expected = {channel.misc, static_cast<std::uint8_t>(0x20 + code)};
      } else if (code <= kCaption608Code_TO3) {
        // Code 18 on CC2 gives 0x17 | 0x08 = 0x1F and 0x21 + 2 = 0x23, the last tab offset.
        expected = {static_cast<std::uint8_t>(0x17 | channel.bit), static_cast<std::uint8_t>(0x21 + code - 16)};
      } else if (code <= 34) {
        expected = {static_cast<std::uint8_t>(0x11 | channel.bit), static_cast<std::uint8_t>(0x20 + code - 19)};
      } else if (code <= 50) {
        expected = {static_cast<std::uint8_t>(0x10 | channel.bit), static_cast<std::uint8_t>(0x20 + code - 35)};
      } else if (code <= 53) {
        // Codes 51 to 53 leave the first byte of the other attribute codes and take 0x2D to 0x2F
        // under 0x17.
        expected = {static_cast<std::uint8_t>(0x17 | channel.bit), static_cast<std::uint8_t>(0x2D + code - 51)};
      } else {
        // The transparent space is a control code by number, but its word lies in the special
        // character range.
        expected = {static_cast<std::uint8_t>(0x11 | channel.bit), 0x39};
      }
      EXPECT_EQ(word, expected) << code;
      // The flag has to be set for the background and attribute codes, 35 to 53, and clear for the
      // others.
      EXPECT_EQ(space, code >= 35 && code <= 53) << code;

      Caption608Command command;
      StreamFormat decodedChannel = kStreamFormat_Undefined;
      ASSERT_TRUE(Decode608CodeWord(word.b1, word.b2, command, decodedChannel));
      EXPECT_EQ(command, Caption608Command::Control(code));
      // Outside the miscellaneous codes, CC1 and CC3 share the same bytes, so the decoder can't
      // tell the field from the word. Only the data channel is compared, and the full channel just
      // up to EOC, where 0x14 and 0x15 differ.
      EXPECT_EQ(Get608DataChannel(decodedChannel), Get608DataChannel(channel.format));
      if (code <= kCaption608Code_EOC) {
        EXPECT_EQ(decodedChannel, channel.format);
      }
    }
    Caption608Pair word;
    bool space = false;
    // The numbers just outside both ends must be refused, not wrapped into a neighbouring family.
    EXPECT_FALSE(Make608ControlCode(kCaption608Code_Last + 1, channel.format, word, space));
    EXPECT_FALSE(Make608ControlCode(-1, channel.format, word, space));
  }
  Caption608Pair word;
  bool space = false;
  // The number is valid here, so the refusal can come only from the channel: a text channel and a
  // 708 service are no 608 caption channel.
  EXPECT_FALSE(Make608ControlCode(kCaption608Code_EOC, kStreamFormat_608_Text1, word, space));
  EXPECT_FALSE(Make608ControlCode(kCaption608Code_EOC, kStreamFormat_708_Service1, word, space));
}

TEST(Caption608CodesTest, PreambleAddressCodesOfEveryRowAndAttribute) {
  // Row index, then the first byte for data channel 1 and the base of the second byte.
  const std::pair<std::uint8_t, std::uint8_t> rows[15] = {
      {0x11, 0x40}, {0x11, 0x60}, {0x12, 0x40}, {0x12, 0x60}, {0x15, 0x40}, {0x15, 0x60}, {0x16, 0x40}, {0x16, 0x60},
      {0x17, 0x40}, {0x17, 0x60}, {0x10, 0x40}, {0x13, 0x40}, {0x13, 0x60}, {0x14, 0x40}, {0x14, 0x60}};
  // Every attribute with the low bits it takes: colours 1 to 6, white italics, and the eight
  // white indents; each plain and underlined.
  std::vector<std::pair<Caption608PAC, int>> attributes;
  for (int underline = 0; underline < 2; ++underline) {
    const bool u = underline == 1;
    for (std::int32_t color = kCaption608Color_Green; color <= kCaption608Color_Magenta; ++color) {
      // Red is colour 4, so its low bits are 8 plain and 9 underlined.
      attributes.push_back({{0, 0, color, u, false}, 2 * color + underline});
    }
    attributes.push_back({{0, 0, kCaption608Color_White, u, true}, 0x0E + underline});
    for (int column = 0; column < 32; column += 4) {
      // Each indent step of 4 columns adds 2, which leaves bit 0 for the underline: column 12
      // underlined gives 0x10 + 6 + 1 = 0x17.
      attributes.push_back({{0, column, kCaption608Color_White, u, false}, 0x10 + column / 2 + underline});
    }
  }
  // Six colours, the italics and eight indents, each twice, make 30. The count catches a colour
  // constant that moved and changed the length of the loop above.
  ASSERT_EQ(attributes.size(), 30u);
  for (StreamFormat channel : {kStreamFormat_608_CC1, kStreamFormat_608_CC2}) {
    const std::uint8_t bit = channel == kStreamFormat_608_CC2 ? 0x08 : 0x00;
    for (int row = 0; row < 15; ++row) {
      // The pair is copied, so setting the row leaves the list as it was for the next row.
      for (auto [pac, low] : attributes) {
        pac.mRow = row;
        Caption608Pair word;
        ASSERT_TRUE(Make608PreambleAddressCode(pac, channel, word));
        // The low bits stay below 0x20, so adding them never reaches the bit that separates 0x40
        // from 0x60. Plain red on row index 14 of CC2 is 0x14 | 0x08 = 0x1C and 0x60 + 8 = 0x68.
        const Caption608Pair expected{static_cast<std::uint8_t>(rows[row].first | bit),
                                      static_cast<std::uint8_t>(rows[row].second + low)};
        EXPECT_EQ(word, expected) << row << " " << low;
        EXPECT_TRUE(Is608PreambleAddressCode(word.b1, word.b2));
        EXPECT_EQ(Decode608PreambleAddressCode(word.b1, word.b2), pac);
      }
    }
  }
}

TEST(Caption608CodesTest, PreambleAddressCodesThatWriteNothingOrDropItalics) {
  Caption608Pair word;
  Caption608PAC pac;
  pac.mColumn = 6;
  EXPECT_FALSE(Make608PreambleAddressCode(pac, kStreamFormat_608_CC1, word)) << "indents are multiples of 4";
  // Starting again from the defaults before each case leaves one bad value at a time, so a refusal
  // has a single cause.
  pac = {};
  pac.mRow = 15;
  EXPECT_FALSE(Make608PreambleAddressCode(pac, kStreamFormat_608_CC1, word));
  pac = {};
  pac.mColor = 7;
  EXPECT_FALSE(Make608PreambleAddressCode(pac, kStreamFormat_608_CC1, word));
  pac = {};
  EXPECT_FALSE(Make608PreambleAddressCode(pac, kStreamFormat_608_XDS, word));

  pac = {14, 0, kCaption608Color_Red, false, true};
  ASSERT_TRUE(Make608PreambleAddressCode(pac, kStreamFormat_608_CC1, word));
  EXPECT_EQ(word, (Caption608Pair{0x14, 0x68})) << "red, and the italics dropped";
  // Column 10 is no multiple of 4 and would be refused for a white indent. With blue, colour 2,
  // the second byte is 0x60 + 4 + 1 = 0x65.
  pac = {14, 10, kCaption608Color_Blue, true, false};
  ASSERT_TRUE(Make608PreambleAddressCode(pac, kStreamFormat_608_CC1, word));
  EXPECT_EQ(word, (Caption608Pair{0x14, 0x65})) << "a colour code ignores the column";
  EXPECT_EQ(Decode608PreambleAddressCode(0x10, 0x72).mRow, 10) << "0x10 names row 11 with either half";
}

TEST(Caption608CodesTest, EveryCharacterEncodesClassifiesAndDecodes) {
  // The 96 basic bytes, 15 special characters and 64 extended ones make 175; the extended
  // apostrophe shares a character with a basic byte, which leaves 174.
  ASSERT_EQ(Get608CharacterCount(), 174u);
  for (std::size_t i = 0; i < Get608CharacterCount(); ++i) {
    const char16_t c = Get608CharacterAt(i);
    Caption608CharacterCode code;
    ASSERT_TRUE(Find608CharacterCode(c, code)) << int(c);
    switch (code.set) {
      case Caption608CharacterSet::kBasic:
        EXPECT_TRUE(code.word.b2 >= 0x20 && code.word.b2 <= 0x7F);
        EXPECT_EQ(Get608BasicCharacter(code.word.b2), c);
        break;
      case Caption608CharacterSet::kSpecial:
        EXPECT_TRUE(Is608SpecialCharacterCode(code.word.b1, code.word.b2));
        EXPECT_EQ(Get608SpecialCharacter(code.word.b2), c);
        break;
      case Caption608CharacterSet::kExtended:
        EXPECT_TRUE(Is608ExtendedCharacterCode(code.word.b1, code.word.b2));
        EXPECT_EQ(Get608ExtendedCharacter(code.word.b1, code.word.b2), c);
        // Lookup gives the first byte for data channel 1; with 0x08 added the same character must
        // come back.
        EXPECT_EQ(Get608ExtendedCharacter(code.word.b1 | 0x08, code.word.b2), c) << "data channel 2";
        break;
    }
  }
}

TEST(Caption608CodesTest, CharacterCodes) {
  struct Row {
    char16_t character;
    Caption608CharacterSet set;
    Caption608Pair word;
  };
  using Set = Caption608CharacterSet;
  // A basic character takes one byte, so its first byte is 0 here. Both apostrophes are written as
  // 0x27, a many-to-one case that the walk over the whole character list can't show, since there
  // each code must decode to the character it came from.
  const Row rows[] = {
      {u'A', Set::kBasic, {0, 0x41}},          {u'\u00E1', Set::kBasic, {0, 0x2A}},
      {u'\u00F1', Set::kBasic, {0, 0x7E}},     {u'\u2588', Set::kBasic, {0, 0x7F}},
      {u'\'', Set::kBasic, {0, 0x27}},         {u'\u2019', Set::kBasic, {0, 0x27}},
      {u'\u00AE', Set::kSpecial, {0x11, 0x30}}, {u'\u266A', Set::kSpecial, {0x11, 0x37}},
      {u'\u00FB', Set::kSpecial, {0x11, 0x3F}}, {u'*', Set::kExtended, {0x12, 0x28}},
      {u'\u2014', Set::kExtended, {0x12, 0x2A}}, {u'\\', Set::kExtended, {0x13, 0x2B}},
      {u'~', Set::kExtended, {0x13, 0x2F}},     {u'\u2503', Set::kExtended, {0x13, 0x37}},
      {u'\u2308', Set::kExtended, {0x13, 0x3C}}, {u'\u2309', Set::kExtended, {0x13, 0x3D}},
      {u'\u230A', Set::kExtended, {0x13, 0x3E}}, {u'\u230B', Set::kExtended, {0x13, 0x3F}},
      {u'\u00BB', Set::kExtended, {0x12, 0x3F}},
  };
  for (const Row& row : rows) {
    Caption608CharacterCode code;
    ASSERT_TRUE(Find608CharacterCode(row.character, code)) << int(row.character);
    EXPECT_EQ(code, (Caption608CharacterCode{row.set, row.word})) << int(row.character);
  }
  // U+250C is refused although it looks like a corner: the corner codes 0x3C to 0x3F stand for the
  // ceiling and floor signs in the table above.
  for (char16_t none : {u'`', u'\n', u'\u00A6', u'\u250C', u'\u4E00'}) {
    Caption608CharacterCode code;
    EXPECT_FALSE(Find608CharacterCode(none, code)) << int(none);
  }
  EXPECT_EQ(Get608ExtendedCharacter(0x13, 0x37), u'\u2503');
  EXPECT_EQ(Get608SpecialCharacter(0x39), 0) << "the transparent space has no unit";
  // 0x1F lies just below the first basic character, 0x20, and gives 0 for no character.
  EXPECT_EQ(Get608BasicCharacter(0x1F), 0);
}

TEST(Caption608CodesTest, ChannelsAndFields) {
  struct Row {
    StreamFormat format;
    bool second;
    int field;
  };
  // XDS is no caption channel, yet it has to answer as the second data channel of the second
  // field.
  const Row rows[] = {{kStreamFormat_608_CC1, false, 0},  {kStreamFormat_608_CC2, true, 0},
                      {kStreamFormat_608_CC3, false, 1},  {kStreamFormat_608_CC4, true, 1},
                      {kStreamFormat_608_Text1, false, 0}, {kStreamFormat_608_Text2, true, 0},
                      {kStreamFormat_608_Text3, false, 1}, {kStreamFormat_608_Text4, true, 1},
                      {kStreamFormat_608_XDS, true, 1}};
  for (const Row& row : rows) {
    EXPECT_EQ(IsSecond608DataChannel(row.format), row.second) << row.format;
    EXPECT_EQ(Get608FieldIndex(row.format), row.field) << row.format;
  }
  // The field comes first and the data channel second; swapping them would exchange CC2 and CC3,
  // which is why these two are the ones checked.
  EXPECT_EQ(Get608CaptionChannel(1, 0), kStreamFormat_608_CC3);
  EXPECT_EQ(Get608CaptionChannel(0, 1), kStreamFormat_608_CC2);
  // The 608 constants have to agree with the general grid size functions, or code using one would
  // place text outside the grid of the other.
  EXPECT_EQ(k608Columns, GetCaptionColumns(kStreamFormat_608_CC1, false));
  EXPECT_EQ(k608Rows, GetCaptionRows(kStreamFormat_608_CC1));
}

TEST(Caption608CodesTest, ColorsInCodeOrder) {
  const CaptioningColor colors[] = {kCaptioningColor_White, kCaptioningColor_Green, kCaptioningColor_Blue,
                                    kCaptioningColor_Cyan,  kCaptioningColor_Red,   kCaptioningColor_Yellow,
                                    kCaptioningColor_Magenta, kCaptioningColor_Black};
  for (std::int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Get608Color(i), colors[i]);
    // The lookup has to ignore alpha, so a translucent colour still finds its index.
    EXPECT_EQ(Find608Color(colors[i].GetWithAlpha(kAlphaValue_Translucent)), i);
  }
  // The 708 white is a different colour value from the 608 white and must give -1, not the nearest
  // match.
  EXPECT_EQ(Find608Color(kCaptioningColor_708_White), -1);
}

}  // namespace
}  // namespace kivcaptioning
