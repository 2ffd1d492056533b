/*
 * Translates between the encoder's command numbers and parity-free CEA-608 code words, in both
 * directions. The writing side builds the word for the first data channel, adds the number's
 * offset within its family to the second byte, and then marks the data channel in the first byte.
 * The reading side finds the family with the header's classifiers and undoes the same offsets.
 * Nothing here keeps state between calls; the colour table serves both number-to-colour and
 * colour-to-number lookups.
 */
#include "cea608/Caption608Codes.h"

#include <algorithm>
#include <array>

#include "cea608/Caption608Characters.h"

namespace kivcaptioning {

namespace {

constexpr std::uint8_t kDataChannel2Bit = 0x08;

// For the second data channel 0x14 becomes 0x1C; any number other than 1 leaves the byte as it is.
constexpr std::uint8_t ForDataChannel(std::uint8_t b1, int dataChannel) {
  return static_cast<std::uint8_t>(dataChannel == 1 ? b1 | kDataChannel2Bit : b1);
}

// Indexed by Caption608Color, so the order must follow that enum; the assertion below checks only
// the count.
constexpr std::array<CaptioningColor, 8> kColors{
    kCaptioningColor_White, kCaptioningColor_Green,  kCaptioningColor_Blue,    kCaptioningColor_Cyan,
    kCaptioningColor_Red,   kCaptioningColor_Yellow, kCaptioningColor_Magenta, kCaptioningColor_Black,
};
static_assert(kColors.size() == kCaption608Color_Black + 1);

}  // namespace

bool IsSecond608DataChannel(StreamFormat format) {
  return format == kStreamFormat_608_CC2 || format == kStreamFormat_608_CC4 || format == kStreamFormat_608_Text2 ||
         format == kStreamFormat_608_Text4 || format == kStreamFormat_608_XDS;
}

// Every format not named here counts as field 1, even one that is no 608 format.
int Get608FieldIndex(StreamFormat format) {
  return format == kStreamFormat_608_CC3 || format == kStreamFormat_608_CC4 || format == kStreamFormat_608_Text3 ||
                 format == kStreamFormat_608_Text4 || format == kStreamFormat_608_XDS
             ? 1
             : 0;
}

StreamFormat Get608CaptionChannel(int fieldIndex, int dataChannel) {
  static constexpr std::array<std::array<StreamFormat, 2>, 2> kChannels{{
      {kStreamFormat_608_CC1, kStreamFormat_608_CC2},
      {kStreamFormat_608_CC3, kStreamFormat_608_CC4},
  }};
  // Any index other than 1 is taken as 0, so the lookup stays inside the table.
  return kChannels[fieldIndex == 1 ? 1 : 0][dataChannel == 1 ? 1 : 0];
}

// When the result is false, word is left untouched.
bool Make608ControlCode(std::int32_t code, StreamFormat channel, Caption608Pair& word, bool& spaceBefore) {
  if (!IsCaption608Channel(channel)) return false;
  const int d = Get608DataChannel(channel);
  spaceBefore = false;
  if (code >= kCaption608Code_RCL && code <= kCaption608Code_EOC) {
    const std::uint8_t first = Get608FieldIndex(channel) == 1 ? 0x15 : 0x14;
    // The sixteen numbers lie in second-byte order: CR, 13, on CC4 gives 0x1D 0x2D.
    word = {ForDataChannel(first, d), static_cast<std::uint8_t>(0x20 + code)};
  } else if (code >= kCaption608Code_TO1 && code <= kCaption608Code_TO3) {
    word = {ForDataChannel(0x17, d), static_cast<std::uint8_t>(0x21 + code - kCaption608Code_TO1)};
  } else if (code >= kCaption608Code_MidRowFirst && code <= kCaption608Code_MidRowItalicsUnderline) {
    word = {ForDataChannel(0x11, d), static_cast<std::uint8_t>(0x20 + code - kCaption608Code_MidRowFirst)};
  } else if (code >= kCaption608Code_BackgroundFirst && code < kCaption608Code_BT) {
    // The family ends just below BT: 35 to 50 map to 0x20 to 0x2F, so 40 gives 0x25.
    word = {ForDataChannel(0x10, d), static_cast<std::uint8_t>(0x20 + code - kCaption608Code_BackgroundFirst)};
    spaceBefore = true;
  } else if (code >= kCaption608Code_BT && code <= kCaption608Code_FAU) {
    word = {ForDataChannel(0x17, d), static_cast<std::uint8_t>(0x2D + code - kCaption608Code_BT)};
    spaceBefore = true;
  } else if (code == kCaption608Code_TransparentSpace) {
    word = {ForDataChannel(0x11, d), k608TransparentSpaceCode};
  } else {
    return false;
  }
  return true;
}

bool Make608PreambleAddressCode(const Caption608PAC& pac, StreamFormat channel, Caption608Pair& word) {
  if (pac.mRow < 0 || pac.mRow >= k608Rows || !IsCaption608Channel(channel)) return false;
  const Caption608Row& row = k608PreambleRows[static_cast<std::size_t>(pac.mRow)];
  const int underline = pac.mUnderline ? 1 : 0;
  int low = 0;
  if (pac.mColor == kCaption608Color_White && !pac.mItalics) {
    // An indent code reaches only multiples of 4; the caller must send a tab offset for the rest.
    // Column 12 underlined gives 0x10 + 6 + 1 = 0x17.
    if (pac.mColumn < 0 || pac.mColumn % 4 != 0) return false;
    low = 0x10 + std::min(2 * (pac.mColumn / 4) + underline, 15);
  } else {
    // Italics come only with white.
    if (pac.mColor < kCaption608Color_White || pac.mColor > kCaption608Color_Magenta) return false;
    // White gets here only with italics. The column plays no part in this form, and red underlined
    // gives 2 * 4 + 1 = 9.
    low = (pac.mColor == kCaption608Color_White ? 0x0E : 2 * pac.mColor) + underline;
  }
  // low stays below 0x20, so it cannot disturb the bit that picks the row of a pair. Row 14 at
  // column 8 gives 0x60 + 0x14 = 0x74.
  word = {ForDataChannel(row.firstByte, Get608DataChannel(channel)), static_cast<std::uint8_t>(row.secondByteBase + low)};
  return true;
}

Caption608PAC Decode608PreambleAddressCode(std::uint8_t b1, std::uint8_t b2) {
  Caption608PAC pac;
  pac.mRow = Get608PreambleRow(b1, b2);
  // Folds both halves of the second byte onto 0 to 0x1F, which needs b2 to be at least 0x40: 0x74
  // becomes 0x14, hence column 8.
  const int attribute = (b2 >= 0x60 ? b2 - 0x20 : b2) - 0x40;
  pac.mUnderline = (attribute & 1) != 0;
  if (attribute >= 0x10) {
    pac.mColumn = ((attribute - 0x10) / 2) * 4;
  } else if (attribute >= 0x0E) {
    pac.mItalics = true;
  } else {
    pac.mColor = attribute / 2;
  }
  return pac;
}

// channel is written even when the result is false; command is then left alone.
bool Decode608CodeWord(std::uint8_t b1, std::uint8_t b2, Caption608Command& command, StreamFormat& channel) {
  const int d = (b1 & kDataChannel2Bit) != 0 ? 1 : 0;
  channel = Get608CaptionChannel(0, d);
  // Must come before the miscellaneous test, which accepts these words too and would turn 0x21 to
  // 0x23 into BS, AOF and AON.
  if (Is608TabOffsetCode(b1, b2)) {
    command = Caption608Command::Control(kCaption608Code_TO1 + b2 - 0x21);
  } else if (Is608MiscControlCode(b1, b2)) {
    // The low bit of the first byte tells the field: 0x14 and 0x1C are field 1, 0x15 and 0x1D
    // field 2.
    channel = Get608CaptionChannel(b1 & 1, d);
    command = Caption608Command::Control(b2 - 0x20);
  } else if (Is608MidRowCode(b1, b2)) {
    command = Caption608Command::Control(kCaption608Code_MidRowFirst + b2 - 0x20);
  } else if (Is608AttributeCode(b1, b2)) {
    command = detail::DataChannel1Byte(b1) == 0x10
                  ? Caption608Command::Control(kCaption608Code_BackgroundFirst + b2 - 0x20)
                  : Caption608Command::Control(kCaption608Code_BT + b2 - 0x2D);
  } else if (Is608SpecialCharacterCode(b1, b2)) {
    command = b2 == k608TransparentSpaceCode ? Caption608Command::Control(kCaption608Code_TransparentSpace)
                                             : Caption608Command::Character(Get608SpecialCharacter(b2));
  } else if (Is608ExtendedCharacterCode(b1, b2)) {
    command = Caption608Command::Character(Get608ExtendedCharacter(b1, b2));
  } else if (Is608PreambleAddressCode(b1, b2)) {
    command = Caption608Command::PAC(Decode608PreambleAddressCode(b1, b2));
  } else {
    return false;
  }
  return true;
}

// The reference is to the static table, so it stays valid after the call.
const CaptioningColor& Get608Color(std::int32_t color) {
  return color >= 0 && color < static_cast<std::int32_t>(kColors.size()) ? kColors[static_cast<std::size_t>(color)]
                                                                         : kColors[kCaption608Color_White];
}

// Since alpha is ignored, opaque and translucent blue both give 2; a caller that cares must test
// alpha itself.
std::int32_t Find608Color(const CaptioningColor& color) {
  for (std::size_t i = 0; i < kColors.size(); ++i) {
    if (kColors[i].EqualColorWithoutAlpha(color)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace kivcaptioning
