#pragma once
// The CEA-608 code set as the library writes and reads it: odd parity, channels and fields,
// the code families with their classifiers, the command record the encoder builds, and the
// code word of every command in both directions. Characters are in Caption608Characters.h.
//
// A code word is two bytes with parity removed. Bit 3 of the first byte picks the data
// channel (0x10-0x17 the first, 0x18-0x1F the second); the second byte picks the code:
//   first byte  second byte  family
//   0x14 0x15   0x20-0x2F    miscellaneous control code (0x14 field 1, 0x15 field 2)
//   0x17        0x21-0x23    tab offset 1 to 3
//   0x17        0x24-0x2A    reserved, ignored
//   0x17        0x2D-0x2F    BT, FA, FAU
//   0x10        0x20-0x2F    background colour
//   0x11        0x20-0x2F    mid-row code
//   0x11        0x30-0x3F    special character
//   0x12 0x13   0x20-0x3F    extended character
//   0x10-0x17   0x40-0x7F    preamble address code
#include <array>
#include <bit>
#include <cstdint>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {

inline constexpr int k608Columns = 32;
inline constexpr int k608Rows = 15;

// Odd parity in bit 7: set when bits 0 to 6 hold an even number of ones.
constexpr std::uint8_t With608OddParity(std::uint8_t byte) {
  const auto data = static_cast<std::uint8_t>(byte & 0x7F);
  return std::popcount(data) % 2 == 0 ? static_cast<std::uint8_t>(data | 0x80) : data;
}
constexpr std::uint8_t Without608Parity(std::uint8_t byte) { return static_cast<std::uint8_t>(byte & 0x7F); }
static_assert(With608OddParity(0x00) == 0x80 && With608OddParity(0x14) == 0x94 && With608OddParity(0x94) == 0x94);
static_assert(With608OddParity(0x20) == 0x20 && With608OddParity(0x7F) == 0x7F && With608OddParity(0x2F) == 0x2F);

// Fills a field that has nothing to send, with parity.
inline constexpr std::uint8_t k608NullByte = 0x80;

// Two bytes, parity removed unless said otherwise.
struct Caption608Pair {
  std::uint8_t b1 = 0;
  std::uint8_t b2 = 0;
  constexpr bool operator==(const Caption608Pair&) const = default;
};

// Channels and fields.
constexpr bool IsCaption608Channel(StreamFormat format) {
  return format == kStreamFormat_608_CC1 || format == kStreamFormat_608_CC2 || format == kStreamFormat_608_CC3 ||
         format == kStreamFormat_608_CC4;
}
// CC2, CC4, Text 2, Text 4 and XDS.
bool IsSecond608DataChannel(StreamFormat format);
// 0 for the first data channel of a field, 1 for the second.
inline int Get608DataChannel(StreamFormat format) { return IsSecond608DataChannel(format) ? 1 : 0; }
// 0 for field 1 (CC1, CC2, Text 1, Text 2), 1 for field 2.
int Get608FieldIndex(StreamFormat format);
// The caption channel of a field index and data channel.
StreamFormat Get608CaptionChannel(int fieldIndex, int dataChannel);

// Classifiers over a code word.
namespace detail {
constexpr std::uint8_t DataChannel1Byte(std::uint8_t b1) { return static_cast<std::uint8_t>(b1 & 0xF7); }
constexpr bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }
}  // namespace detail

constexpr bool Is608MiscControlCode(std::uint8_t b1, std::uint8_t b2) {
  const std::uint8_t c = detail::DataChannel1Byte(b1);
  return ((c & 0xFE) == 0x14 && (b2 & 0xF0) == 0x20) || (c == 0x17 && detail::InRange(b2, 0x21, 0x23));
}
constexpr bool Is608TabOffsetCode(std::uint8_t b1, std::uint8_t b2) {
  return detail::DataChannel1Byte(b1) == 0x17 && detail::InRange(b2, 0x21, 0x23);
}
constexpr bool Is608MidRowCode(std::uint8_t b1, std::uint8_t b2) {
  return detail::DataChannel1Byte(b1) == 0x11 && (b2 & 0xF0) == 0x20;
}
constexpr bool Is608AttributeCode(std::uint8_t b1, std::uint8_t b2) {
  const std::uint8_t c = detail::DataChannel1Byte(b1);
  return (c == 0x10 && (b2 & 0xF0) == 0x20) || (c == 0x17 && detail::InRange(b2, 0x2D, 0x2F));
}
constexpr bool Is608PreambleAddressCode(std::uint8_t b1, std::uint8_t b2) {
  return (b1 & 0xF0) == 0x10 && (b2 & 0xC0) == 0x40;
}
constexpr bool Is608SpecialCharacterCode(std::uint8_t b1, std::uint8_t b2) {
  return detail::DataChannel1Byte(b1) == 0x11 && (b2 & 0xF0) == 0x30;
}
constexpr bool Is608ExtendedCharacterCode(std::uint8_t b1, std::uint8_t b2) {
  return (detail::DataChannel1Byte(b1) & 0xFE) == 0x12 && (b2 & 0xE0) == 0x20;
}
// Recognised and ignored when decoding.
constexpr bool Is608ReservedCode(std::uint8_t b1, std::uint8_t b2) {
  return detail::DataChannel1Byte(b1) == 0x17 && detail::InRange(b2, 0x24, 0x2A);
}
// Starts extended data services.
constexpr bool Is608XDSControlCode(std::uint8_t b1) { return detail::InRange(b1, 0x01, 0x0F); }

// Command numbers of the encoder's command record.
enum Caption608Code : std::int32_t {
  kCaption608Code_RCL = 0,
  kCaption608Code_BS = 1,
  kCaption608Code_AOF = 2,
  kCaption608Code_AON = 3,
  kCaption608Code_DER = 4,
  kCaption608Code_RU2 = 5,
  kCaption608Code_RU3 = 6,
  kCaption608Code_RU4 = 7,
  kCaption608Code_FON = 8,
  kCaption608Code_RDC = 9,
  kCaption608Code_TR = 10,
  kCaption608Code_RTD = 11,
  kCaption608Code_EDM = 12,
  kCaption608Code_CR = 13,
  kCaption608Code_ENM = 14,
  kCaption608Code_EOC = 15,
  kCaption608Code_TO1 = 16,
  kCaption608Code_TO2 = 17,
  kCaption608Code_TO3 = 18,
  // 19 + (second byte - 0x20): colours in pairs (plain, underlined), then italics.
  kCaption608Code_MidRowFirst = 19,
  kCaption608Code_MidRowItalics = 33,
  kCaption608Code_MidRowItalicsUnderline = 34,
  // 35 + (second byte - 0x20): colours in pairs (opaque, semi-transparent).
  kCaption608Code_BackgroundFirst = 35,
  kCaption608Code_BT = 51,
  kCaption608Code_FA = 52,
  kCaption608Code_FAU = 53,
  kCaption608Code_TransparentSpace = 54,
  kCaption608Code_Last = 54,
};

// Colour numbers of PACs, mid-row and background codes, in code order.
enum Caption608Color : std::int32_t {
  kCaption608Color_White = 0,
  kCaption608Color_Green = 1,
  kCaption608Color_Blue = 2,
  kCaption608Color_Cyan = 3,
  kCaption608Color_Red = 4,
  kCaption608Color_Yellow = 5,
  kCaption608Color_Magenta = 6,
  kCaption608Color_Black = 7,  // backgrounds only
};

// The preamble address of a row.
struct Caption608PAC {
  std::int32_t mRow = 0;     // 0 to 14
  std::int32_t mColumn = 0;  // 0 to 31; an indent when white without italics
  std::int32_t mColor = kCaption608Color_White;
  bool mUnderline = false;
  bool mItalics = false;
  constexpr bool operator==(const Caption608PAC&) const = default;
};

// One command of the encoder; the all-zero record is RCL.
struct Caption608Command {
  enum Kind : std::int32_t {
    kKind_ControlCode = 0,
    kKind_PreambleAddressCode = 1,
    kKind_Character = 2,
    kKind_Text = 3,  // characters in a row, read where they lie
  };
  Kind mKind = kKind_ControlCode;
  std::int32_t mCode = kCaption608Code_RCL;  // with kKind_ControlCode
  Caption608PAC mPAC;                        // with kKind_PreambleAddressCode
  char16_t mCharacter = 0;                   // with kKind_Character
  std::uint32_t mLength = 0;                 // with kKind_Text: the characters at mText,
  const char16_t* mText = nullptr;           // which must outlive the command

  static constexpr Caption608Command Control(std::int32_t code) {
    return {kKind_ControlCode, code, {}, 0, 0, nullptr};
  }
  static constexpr Caption608Command PAC(const Caption608PAC& pac) {
    return {kKind_PreambleAddressCode, 0, pac, 0, 0, nullptr};
  }
  static constexpr Caption608Command Character(char16_t c) { return {kKind_Character, 0, {}, c, 0, nullptr}; }
  static constexpr Caption608Command Text(const char16_t* text, std::uint32_t length) {
    return {kKind_Text, 0, {}, 0, length, text};
  }
  constexpr bool IsControl(std::int32_t code) const { return mKind == kKind_ControlCode && mCode == code; }
  constexpr bool operator==(const Caption608Command&) const = default;
};

// Preamble rows: the first byte (data channel 1) and the second-byte base of each row index.
struct Caption608Row {
  std::uint8_t firstByte;
  std::uint8_t secondByteBase;  // 0x40 for the first row of a pair, 0x60 for the second
};
inline constexpr std::array<Caption608Row, k608Rows> k608PreambleRows{{
    {0x11, 0x40}, {0x11, 0x60}, {0x12, 0x40}, {0x12, 0x60}, {0x15, 0x40},
    {0x15, 0x60}, {0x16, 0x40}, {0x16, 0x60}, {0x17, 0x40}, {0x17, 0x60},
    {0x10, 0x40}, {0x13, 0x40}, {0x13, 0x60}, {0x14, 0x40}, {0x14, 0x60},
}};

namespace detail {
// Row index by (first byte & 7, second byte bit 5), built from the row table. 0x10 names
// row 11 with either half of the second byte.
constexpr std::array<std::int8_t, 16> MakePreambleRowIndex() {
  std::array<std::int8_t, 16> index{};
  for (auto& row : index) row = -1;
  for (std::size_t row = 0; row < k608PreambleRows.size(); ++row) {
    const Caption608Row& r = k608PreambleRows[row];
    index[((r.firstByte & 0x07) << 1) | ((r.secondByteBase >> 5) & 1)] = static_cast<std::int8_t>(row);
  }
  index[(0x10 & 0x07) << 1 | 1] = 10;
  return index;
}
inline constexpr std::array<std::int8_t, 16> kPreambleRowIndex = MakePreambleRowIndex();
constexpr bool EveryPreambleSlotHasARow() {
  for (std::int8_t row : kPreambleRowIndex) {
    if (row < 0) return false;
  }
  return true;
}
static_assert(EveryPreambleSlotHasARow(), "each first byte and half names one row");
}  // namespace detail

// The row index (0 to 14) of a preamble address code.
constexpr int Get608PreambleRow(std::uint8_t b1, std::uint8_t b2) {
  return detail::kPreambleRowIndex[((b1 & 0x07) << 1) | ((b2 >> 5) & 1)];
}
static_assert(Get608PreambleRow(0x14, 0x74) == 14 && Get608PreambleRow(0x10, 0x70) == 10 &&
              Get608PreambleRow(0x11, 0x40) == 0);

// Code words of commands for a caption channel (CC1 to CC4), false when the command has
// none there. A background or attribute code and an extended character also want a
// standard space (0x20) sent just before them.
bool Make608ControlCode(std::int32_t code, StreamFormat channel, Caption608Pair& word, bool& spaceBefore);
bool Make608PreambleAddressCode(const Caption608PAC& pac, StreamFormat channel, Caption608Pair& word);

// A code word back to the command that writes it and the caption channel it names (the
// miscellaneous control codes name their field; the other families are given the field-1
// channel of their data channel). False for words no command writes: reserved codes,
// bytes outside the families, and characters the basic set carries.
bool Decode608CodeWord(std::uint8_t b1, std::uint8_t b2, Caption608Command& command, StreamFormat& channel);
// Row, colour, indent, underline and italics of a preamble address code.
Caption608PAC Decode608PreambleAddressCode(std::uint8_t b1, std::uint8_t b2);

// The colour of a colour number (kCaption608Color_White to kCaption608Color_Black); white
// for any other number.
const CaptioningColor& Get608Color(std::int32_t color);
// The colour number of a colour with exactly these channels, alpha left out; -1 when the
// colour is none of the eight.
std::int32_t Find608Color(const CaptioningColor& color);

}  // namespace kivcaptioning
