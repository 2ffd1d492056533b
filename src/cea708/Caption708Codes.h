#pragma once
// The CEA-708 service-data code set, as the decoder reads it and the encoder writes it: the
// length of every code from its leading bytes, the characters of G0 to G3, and one struct per
// C1 command that holds its parameter layout (FromBytes over the whole code, command byte
// first; ToBytes back).
//
//   first byte   set    code length in bytes
//   0x00-0x0F    C0     1
//   0x10         EXT1   by the second byte: C2 0x00-0x1F 2 to 5, G2 0x20-0x7F 2,
//                       C3 0x80-0x8F 6 or 7, 0x90-0x9F 3 + (third byte & 0x1F), G3 0xA0-0xFF 2
//   0x11-0x17    C0     2 (one parameter byte)
//   0x18         P16    3 (one UTF-16 character, high byte first)
//   0x19-0x1F    C0     3 (two parameter bytes)
//   0x20-0x7F    G0     1
//   0x80-0x9F    C1     1 to 7 (kCaption708C1Lengths)
//   0xA0-0xFF    G1     1
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

using Caption708Bytes = std::span<const std::uint8_t>;

// Single-byte codes that both sides name.
inline constexpr std::uint8_t kCaption708_NUL = 0x00;
inline constexpr std::uint8_t kCaption708_ETX = 0x03;
inline constexpr std::uint8_t kCaption708_BS = 0x08;
inline constexpr std::uint8_t kCaption708_FF = 0x0C;
inline constexpr std::uint8_t kCaption708_CR = 0x0D;
inline constexpr std::uint8_t kCaption708_HCR = 0x0E;
inline constexpr std::uint8_t kCaption708_EXT1 = 0x10;
inline constexpr std::uint8_t kCaption708_P16 = 0x18;
// The G3 code of the closed-caption icon; the model holds it as kCaption708CCIcon.
inline constexpr std::uint8_t kCaption708_G3CCIcon = 0xA0;
inline constexpr kivcore::UTF16Char kCaption708CCIcon = u'\u263A';
// G0 0x7F.
inline constexpr kivcore::UTF16Char kCaption708MusicNote = u'\u266A';

// The set a first byte belongs to.
enum class Caption708CodeSet { kC0, kExt1, kP16, kG0, kC1, kG1 };
// The set an EXT1 code (the byte after 0x10) belongs to.
enum class Caption708ExtendedSet { kC2, kG2, kC3, kG3 };

constexpr Caption708CodeSet GetCaption708CodeSet(std::uint8_t first) {
  if (first == kCaption708_EXT1) return Caption708CodeSet::kExt1;
  if (first == kCaption708_P16) return Caption708CodeSet::kP16;
  if (first < 0x20) return Caption708CodeSet::kC0;
  if (first < 0x80) return Caption708CodeSet::kG0;
  if (first < 0xA0) return Caption708CodeSet::kC1;
  return Caption708CodeSet::kG1;
}

constexpr Caption708ExtendedSet GetCaption708ExtendedSet(std::uint8_t second) {
  if (second < 0x20) return Caption708ExtendedSet::kC2;
  if (second < 0x80) return Caption708ExtendedSet::kG2;
  if (second < 0xA0) return Caption708ExtendedSet::kC3;
  return Caption708ExtendedSet::kG3;
}

// C3 0x90-0x9F: a length byte follows whose bits 4-0 count further bytes.
constexpr bool IsVariableLengthC3(std::uint8_t second) { return second >= 0x90 && second <= 0x9F; }

// Whole C1 codes, command byte included, by code - 0x80.
inline constexpr std::array<std::uint8_t, 32> kCaption708C1Lengths{{
    1, 1, 1, 1, 1, 1, 1, 1,  // 0x80-0x87 CW0-CW7
    2, 2, 2, 2, 2,           // 0x88-0x8C CLW DSW HDW TGW DLW
    2, 1, 1,                 // 0x8D DLY, 0x8E DLC, 0x8F RST
    3, 4, 3,                 // 0x90 SPA, 0x91 SPC, 0x92 SPL
    1, 1, 1, 1,              // 0x93-0x96 reserved
    5,                       // 0x97 SWA
    7, 7, 7, 7, 7, 7, 7, 7,  // 0x98-0x9F DF0-DF7
}};

namespace detail {

constexpr std::array<std::uint8_t, 256> MakeCaption708FirstByteLengths() {
  std::array<std::uint8_t, 256> lengths{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    std::uint8_t length = 1;
    switch (GetCaption708CodeSet(byte)) {
      case Caption708CodeSet::kC0:
        length = byte < 0x10 ? 1 : byte < 0x18 ? 2 : 3;
        break;
      case Caption708CodeSet::kExt1:
        length = 2;  // at least; the EXT1 code decides
        break;
      case Caption708CodeSet::kP16:
        length = 3;
        break;
      case Caption708CodeSet::kG0:
      case Caption708CodeSet::kG1:
        length = 1;
        break;
      case Caption708CodeSet::kC1:
        length = kCaption708C1Lengths[static_cast<std::size_t>(byte - 0x80)];
        break;
    }
    lengths[static_cast<std::size_t>(b)] = length;
  }
  return lengths;
}

// Whole codes, the 0x10 prefix included; a variable C3 code counts its length byte only.
constexpr std::array<std::uint8_t, 256> MakeCaption708ExtendedLengths() {
  std::array<std::uint8_t, 256> lengths{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    std::uint8_t length = 2;
    switch (GetCaption708ExtendedSet(byte)) {
      case Caption708ExtendedSet::kC2:
        length = static_cast<std::uint8_t>(2 + byte / 8);
        break;
      case Caption708ExtendedSet::kG2:
      case Caption708ExtendedSet::kG3:
        length = 2;
        break;
      case Caption708ExtendedSet::kC3:
        length = byte < 0x88 ? 6 : byte < 0x90 ? 7 : 3;
        break;
    }
    lengths[static_cast<std::size_t>(b)] = length;
  }
  return lengths;
}

}  // namespace detail

inline constexpr std::array<std::uint8_t, 256> kCaption708FirstByteLengths = detail::MakeCaption708FirstByteLengths();
inline constexpr std::array<std::uint8_t, 256> kCaption708ExtendedLengths = detail::MakeCaption708ExtendedLengths();
static_assert(kCaption708FirstByteLengths[0x0D] == 1 && kCaption708FirstByteLengths[0x11] == 2 &&
              kCaption708FirstByteLengths[0x1F] == 3 && kCaption708FirstByteLengths[0x9F] == 7);
static_assert(kCaption708ExtendedLengths[0x07] == 2 && kCaption708ExtendedLengths[0x08] == 3 &&
              kCaption708ExtendedLengths[0x1F] == 5 && kCaption708ExtendedLengths[0x87] == 6 &&
              kCaption708ExtendedLengths[0x8F] == 7 && kCaption708ExtendedLengths[0x9F] == 3);

// The bytes the code at the front of `code` takes, read from as many leading bytes as are
// there: with its deciding byte missing, the length up to and including that byte, so that a
// caller sees the code run past what it has. `code` must not be empty.
constexpr std::size_t Caption708CodeLength(Caption708Bytes code) {
  const std::uint8_t first = code[0];
  if (first != kCaption708_EXT1) return kCaption708FirstByteLengths[first];
  if (code.size() < 2) return 2;
  const std::uint8_t second = code[1];
  std::size_t length = kCaption708ExtendedLengths[second];
  if (IsVariableLengthC3(second) && code.size() >= 3) length += code[2] & 0x1Fu;
  return length;
}

// Characters.

// G2 codes with a character of their own; the other G2 codes are transparent spaces.
struct Caption708G2Entry {
  std::uint8_t code;
  kivcore::UTF16Char character;
};
inline constexpr std::array<Caption708G2Entry, 24> kCaption708G2Characters{{
    {0x25, u'\u2026'}, {0x2A, u'\u0160'}, {0x2C, u'\u0152'}, {0x30, u'\u2588'}, {0x31, u'\u2018'}, {0x32, u'\u2019'},
    {0x33, u'\u201C'}, {0x34, u'\u201D'}, {0x35, u'\u2022'}, {0x39, u'\u2122'}, {0x3A, u'\u0161'}, {0x3C, u'\u0153'},
    {0x3D, u'\u2120'}, {0x3F, u'\u0178'}, {0x76, u'\u215B'}, {0x77, u'\u215C'}, {0x78, u'\u215D'}, {0x79, u'\u215E'},
    {0x7A, u'\u2502'}, {0x7B, u'\u2510'}, {0x7C, u'\u2514'}, {0x7D, u'\u2500'}, {0x7E, u'\u2518'}, {0x7F, u'\u250C'},
}};
static_assert(std::is_sorted(kCaption708G2Characters.begin(), kCaption708G2Characters.end(),
                             [](const Caption708G2Entry& a, const Caption708G2Entry& b) { return a.code < b.code; }));
static_assert(std::all_of(kCaption708G2Characters.begin(), kCaption708G2Characters.end(),
                          [](const Caption708G2Entry& e) {
                            return GetCaption708ExtendedSet(e.code) == Caption708ExtendedSet::kG2;
                          }));

// The G2 character of a code; false for a code without one.
constexpr bool GetCaption708G2Character(std::uint8_t code, kivcore::UTF16Char& character) {
  const auto* it = std::lower_bound(kCaption708G2Characters.begin(), kCaption708G2Characters.end(), code,
                                    [](const Caption708G2Entry& e, std::uint8_t c) { return e.code < c; });
  if (it == kCaption708G2Characters.end() || it->code != code) return false;
  character = it->character;
  return true;
}
// The G2 code of a character, the same table read the other way; false for a character
// outside it.
constexpr bool GetCaption708G2Code(kivcore::UTF16Char character, std::uint8_t& code) {
  const auto* it = std::find_if(kCaption708G2Characters.begin(), kCaption708G2Characters.end(),
                                [character](const Caption708G2Entry& e) { return e.character == character; });
  if (it == kCaption708G2Characters.end()) return false;
  code = it->code;
  return true;
}
static_assert(std::all_of(kCaption708G2Characters.begin(), kCaption708G2Characters.end(),
                          [](const Caption708G2Entry& e) {
                            std::uint8_t code = 0;
                            kivcore::UTF16Char character = 0;
                            return GetCaption708G2Code(e.character, code) &&
                                   GetCaption708G2Character(code, character) && character == e.character;
                          }));

constexpr kivcore::UTF16Char GetCaption708G0Character(std::uint8_t code) {
  return code == 0x7F ? kCaption708MusicNote : static_cast<kivcore::UTF16Char>(code);
}
// G1 is the upper half of ISO 8859-1.
constexpr kivcore::UTF16Char GetCaption708G1Character(std::uint8_t code) {
  return static_cast<kivcore::UTF16Char>(code);
}
// Only the closed-caption icon is defined; every other G3 code shows as an underscore.
constexpr kivcore::UTF16Char GetCaption708G3Character(std::uint8_t code) {
  return code == kCaption708_G3CCIcon ? kCaption708CCIcon : u'_';
}

// The colour byte: bits 7-6 opacity, 5-4 red, 3-2 green, 1-0 blue, each level 0 to 3.
struct Caption708Color {
  enum class Opacity : std::uint8_t { kSolid = 0, kFlash = 1, kTranslucent = 2, kTransparent = 3 };
  Opacity opacity = Opacity::kSolid;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  static constexpr Caption708Color FromByte(std::uint8_t b) {
    return {static_cast<Opacity>(b >> 6), static_cast<std::uint8_t>((b >> 4) & 3),
            static_cast<std::uint8_t>((b >> 2) & 3), static_cast<std::uint8_t>(b & 3)};
  }
  constexpr std::uint8_t ToByte() const {
    return static_cast<std::uint8_t>((static_cast<unsigned>(opacity) & 3) << 6 | (red & 3u) << 4 | (green & 3u) << 2 |
                                     (blue & 3u));
  }
  // Levels 0, 1/3, 2/3, 1; solid and flashing are opaque, translucent is 1/3, transparent 0.
  CaptioningColor ToCaptioningColor() const;
  constexpr bool operator==(const Caption708Color&) const = default;
};

inline CaptioningColor ColorFrom708Byte(std::uint8_t b) { return Caption708Color::FromByte(b).ToCaptioningColor(); }

// C1 commands. Each layout is drawn beside its struct, bit 7 the top bit of a byte.

// 0x80 + n: CWn, SetCurrentWindow.
struct Caption708SetCurrentWindow {
  static constexpr std::size_t kSize = 1;
  int window = 0;

  static constexpr Caption708SetCurrentWindow FromBytes(std::span<const std::uint8_t, kSize> b) { return {b[0] & 7}; }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const { return {static_cast<std::uint8_t>(0x80 | (window & 7))}; }
  constexpr bool operator==(const Caption708SetCurrentWindow&) const = default;
};

// The five commands over a window set, in code order 0x88 to 0x8C.
enum class Caption708WindowsOperation : std::uint8_t { kClear, kDisplay, kHide, kToggle, kDelete };

// 0x88-0x8C, then one byte whose bit n names window n.
struct Caption708WindowsCommand {
  static constexpr std::size_t kSize = 2;
  Caption708WindowsOperation operation = Caption708WindowsOperation::kClear;
  std::uint8_t windows = 0;

  static constexpr Caption708WindowsCommand FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {static_cast<Caption708WindowsOperation>(b[0] - 0x88), b[1]};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {static_cast<std::uint8_t>(0x88 + static_cast<std::uint8_t>(operation)), windows};
  }
  constexpr bool operator==(const Caption708WindowsCommand&) const = default;
};

// 0x8F RST.
struct Caption708Reset {
  static constexpr std::size_t kSize = 1;
  static constexpr Caption708Reset FromBytes(std::span<const std::uint8_t, kSize>) { return {}; }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const { return {0x8F}; }
  constexpr bool operator==(const Caption708Reset&) const = default;
};

// 0x90 SPA:  byte 1  7-4 text tag | 3-2 offset | 1-0 pen size
//            byte 2  7 italic | 6 underline | 5-3 edge type | 2-0 font style
struct Caption708SetPenAttributes {
  static constexpr std::size_t kSize = 3;
  std::uint8_t textTag = 0;
  std::uint8_t offset = 1;
  std::uint8_t penSize = 1;
  bool italic = false;
  bool underline = false;
  std::uint8_t edgeType = 0;
  std::uint8_t fontStyle = 0;

  static constexpr Caption708SetPenAttributes FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {static_cast<std::uint8_t>(b[1] >> 4),
            static_cast<std::uint8_t>((b[1] >> 2) & 3),
            static_cast<std::uint8_t>(b[1] & 3),
            (b[2] & 0x80) != 0,
            (b[2] & 0x40) != 0,
            static_cast<std::uint8_t>((b[2] >> 3) & 7),
            static_cast<std::uint8_t>(b[2] & 7)};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {0x90, static_cast<std::uint8_t>((textTag & 15u) << 4 | (offset & 3u) << 2 | (penSize & 3u)),
            static_cast<std::uint8_t>((italic ? 0x80u : 0u) | (underline ? 0x40u : 0u) | (edgeType & 7u) << 3 |
                                      (fontStyle & 7u))};
  }
  constexpr bool operator==(const Caption708SetPenAttributes&) const = default;
};

// 0x91 SPC: foreground, background and edge colour bytes.
struct Caption708SetPenColor {
  static constexpr std::size_t kSize = 4;
  Caption708Color foreground;
  Caption708Color background;
  Caption708Color edge;

  static constexpr Caption708SetPenColor FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {Caption708Color::FromByte(b[1]), Caption708Color::FromByte(b[2]), Caption708Color::FromByte(b[3])};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {0x91, foreground.ToByte(), background.ToByte(), edge.ToByte()};
  }
  constexpr bool operator==(const Caption708SetPenColor&) const = default;
};

// 0x92 SPL:  byte 1  3-0 row      byte 2  5-0 column
struct Caption708SetPenLocation {
  static constexpr std::size_t kSize = 3;
  std::uint8_t row = 0;
  std::uint8_t column = 0;

  static constexpr Caption708SetPenLocation FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {static_cast<std::uint8_t>(b[1] & 0x0F), static_cast<std::uint8_t>(b[2] & 0x3F)};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {0x92, static_cast<std::uint8_t>(row & 0x0Fu), static_cast<std::uint8_t>(column & 0x3Fu)};
  }
  constexpr bool operator==(const Caption708SetPenLocation&) const = default;
};

// 0x97 SWA:  byte 1  fill colour byte
//            byte 2  7-6 border type bits 1-0 | 5-0 border red, green, blue
//            byte 3  7 border type bit 2 | 6 word wrap | 5-4 print direction |
//                    3-2 scroll direction | 1-0 justify
//            byte 4  display effect, effect direction and speed, carried whole
struct Caption708SetWindowAttributes {
  static constexpr std::size_t kSize = 5;
  Caption708Color fill;
  std::uint8_t borderType = 0;
  // Its opacity is not carried.
  Caption708Color border;
  bool wordWrap = false;
  std::uint8_t printDirection = 0;
  std::uint8_t scrollDirection = 0;
  std::uint8_t justify = 0;
  std::uint8_t effects = 0;

  static constexpr Caption708SetWindowAttributes FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {Caption708Color::FromByte(b[1]),
            static_cast<std::uint8_t>((b[3] >> 7) << 2 | (b[2] >> 6)),
            Caption708Color::FromByte(b[2] & 0x3F),
            (b[3] & 0x40) != 0,
            static_cast<std::uint8_t>((b[3] >> 4) & 3),
            static_cast<std::uint8_t>((b[3] >> 2) & 3),
            static_cast<std::uint8_t>(b[3] & 3),
            b[4]};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {0x97, fill.ToByte(), static_cast<std::uint8_t>((borderType & 3u) << 6 | (border.ToByte() & 0x3Fu)),
            static_cast<std::uint8_t>((borderType & 4u) << 5 | (wordWrap ? 0x40u : 0u) | (printDirection & 3u) << 4 |
                                      (scrollDirection & 3u) << 2 | (justify & 3u)),
            effects};
  }
  constexpr bool operator==(const Caption708SetWindowAttributes&) const = default;
};

// 0x98 + n: DFn, DefineWindow.
//   byte 1  5 visible | 4 row lock | 3 column lock | 2-0 priority
//   byte 2  7 relative positioning | 6-0 anchor vertical
//   byte 3  anchor horizontal
//   byte 4  7-4 anchor point | 3-0 row count - 1
//   byte 5  5-0 column count - 1
//   byte 6  5-3 window style | 2-0 pen style
struct Caption708DefineWindow {
  static constexpr std::size_t kSize = 7;
  int window = 0;
  bool visible = false;
  bool rowLock = false;
  bool columnLock = false;
  std::uint8_t priority = 0;
  bool relative = false;
  std::uint8_t anchorVertical = 0;
  std::uint8_t anchorHorizontal = 0;
  std::uint8_t anchorPoint = 0;
  // 1 to 16 and 1 to 64.
  int rowCount = 1;
  int columnCount = 1;
  std::uint8_t windowStyle = 0;
  std::uint8_t penStyle = 0;

  static constexpr Caption708DefineWindow FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {b[0] & 7,
            (b[1] & 0x20) != 0,
            (b[1] & 0x10) != 0,
            (b[1] & 0x08) != 0,
            static_cast<std::uint8_t>(b[1] & 7),
            (b[2] & 0x80) != 0,
            static_cast<std::uint8_t>(b[2] & 0x7F),
            b[3],
            static_cast<std::uint8_t>(b[4] >> 4),
            (b[4] & 0x0F) + 1,
            (b[5] & 0x3F) + 1,
            static_cast<std::uint8_t>((b[6] >> 3) & 7),
            static_cast<std::uint8_t>(b[6] & 7)};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {static_cast<std::uint8_t>(0x98 | (window & 7)),
            static_cast<std::uint8_t>((visible ? 0x20u : 0u) | (rowLock ? 0x10u : 0u) | (columnLock ? 0x08u : 0u) |
                                      (priority & 7u)),
            static_cast<std::uint8_t>((relative ? 0x80u : 0u) | (anchorVertical & 0x7Fu)),
            anchorHorizontal,
            static_cast<std::uint8_t>((anchorPoint & 15u) << 4 | ((rowCount - 1) & 15)),
            static_cast<std::uint8_t>((columnCount - 1) & 0x3F),
            static_cast<std::uint8_t>((windowStyle & 7u) << 3 | (penStyle & 7u))};
  }
  constexpr bool operator==(const Caption708DefineWindow&) const = default;
};

static_assert(kCaption708C1Lengths[0x80 - 0x80] == Caption708SetCurrentWindow::kSize);
static_assert(kCaption708C1Lengths[0x88 - 0x80] == Caption708WindowsCommand::kSize &&
              kCaption708C1Lengths[0x8C - 0x80] == Caption708WindowsCommand::kSize);
static_assert(kCaption708C1Lengths[0x8F - 0x80] == Caption708Reset::kSize);
static_assert(kCaption708C1Lengths[0x90 - 0x80] == Caption708SetPenAttributes::kSize);
static_assert(kCaption708C1Lengths[0x91 - 0x80] == Caption708SetPenColor::kSize);
static_assert(kCaption708C1Lengths[0x92 - 0x80] == Caption708SetPenLocation::kSize);
static_assert(kCaption708C1Lengths[0x97 - 0x80] == Caption708SetWindowAttributes::kSize);
static_assert(kCaption708C1Lengths[0x98 - 0x80] == Caption708DefineWindow::kSize);

// Codes without a command struct.

// A character of G0, G1, G2, G3 or P16.
struct Caption708Character {
  kivcore::UTF16Char character = 0;
  constexpr bool operator==(const Caption708Character&) const = default;
};
// G2 0x20 TSP, 0x21 NBTSP and every G2 code without a character.
struct Caption708TransparentSpace {
  constexpr bool operator==(const Caption708TransparentSpace&) const = default;
};
enum class Caption708Control { kBackSpace, kFormFeed, kCarriageReturn, kHorizontalCarriageReturn };
// A C0 code that acts.
struct Caption708ControlCode {
  Caption708Control control = Caption708Control::kCarriageReturn;
  constexpr bool operator==(const Caption708ControlCode&) const = default;
};
// A code that is read over with its parameters: the other C0 codes (NUL and ETX among them),
// C2, C3, Delay, DelayCancel and the reserved C1 codes.
struct Caption708SkippedCode {
  constexpr bool operator==(const Caption708SkippedCode&) const = default;
};

using Caption708C1Command = std::variant<Caption708SetCurrentWindow, Caption708WindowsCommand, Caption708Reset,
                                         Caption708SetPenAttributes, Caption708SetPenColor, Caption708SetPenLocation,
                                         Caption708SetWindowAttributes, Caption708DefineWindow>;
using Caption708Command = std::variant<Caption708Character, Caption708TransparentSpace, Caption708ControlCode,
                                       Caption708SkippedCode, Caption708C1Command>;

// One code read from the front of a block of service data.
struct Caption708Code {
  Caption708Command command;
  // The bytes the code needs, and how many of them the block holds (never more). A code cut
  // short by the end of the block carries its missing bytes as 0: `present` says which
  // parameters are real.
  std::size_t length = 0;
  std::size_t present = 0;

  bool IsComplete() const { return present >= length; }
  // Parameter bytes present after the command byte of a C1 command.
  std::size_t PresentParameters() const { return present == 0 ? 0 : present - 1; }
};

// Reads the code at the front of `block`, which must not be empty; reads no byte past it.
Caption708Code ReadCaption708Code(Caption708Bytes block);

}  // namespace kivcaptioning
