/*
 * Numbers the caption stream formats and caption types, and declares the free functions that
 * answer questions about them. A caller holds a StreamFormat value and passes it to the family
 * tests, the grid and timing queries or the label functions. CaptionType is a separate numbering,
 * tied to a format through GetSupportedCaptionTypes.
 */
#pragma once
// Stream formats and caption types, and the facts each stream format decides.
#include <cstdint>
#include <set>

#include "kivcaptioning/Export.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Packs four characters with the first in the highest byte. Each goes through uint8_t before
// widening, because a negative char would otherwise sign-extend and set the bits of the characters
// before it.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
         (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// Two kinds of number share this enum: small plain ones (0, 42, 608, 708) and packed codes. They
// cannot collide, since a code starting with '6' is already at least 0x36000000.
enum StreamFormat : std::uint32_t {
  kStreamFormat_Undefined = 0,
  kStreamFormat_OP_Any = 42,
  kStreamFormat_608_Any = 608,
  kStreamFormat_608_CC1 = FourCC('6', 'C', 'C', '1'),
  kStreamFormat_608_CC2 = FourCC('6', 'C', 'C', '2'),
  kStreamFormat_608_CC3 = FourCC('6', 'C', 'C', '3'),
  kStreamFormat_608_CC4 = FourCC('6', 'C', 'C', '4'),
  kStreamFormat_608_Text1 = FourCC('6', 'T', 'x', '1'),
  kStreamFormat_608_Text2 = FourCC('6', 'T', 'x', '2'),
  kStreamFormat_608_Text3 = FourCC('6', 'T', 'x', '3'),
  kStreamFormat_608_Text4 = FourCC('6', 'T', 'x', '4'),
  kStreamFormat_608_XDS = FourCC('6', 'X', 'D', 'S'),
  kStreamFormat_708_Any = 708,
  kStreamFormat_708_Service1 = FourCC('7', 'S', 'v', '1'),
  kStreamFormat_708_Service2 = FourCC('7', 'S', 'v', '2'),
  kStreamFormat_708_Service3 = FourCC('7', 'S', 'v', '3'),
  kStreamFormat_708_Service4 = FourCC('7', 'S', 'v', '4'),
  kStreamFormat_708_Service5 = FourCC('7', 'S', 'v', '5'),
  kStreamFormat_708_Service6 = FourCC('7', 'S', 'v', '6'),
  kStreamFormat_Teletext_Level1 = FourCC('T', 'L', '1', '0'),
  kStreamFormat_Teletext_Level2 = FourCC('T', 'L', '2', '0'),
  kStreamFormat_Teletext_Any = FourCC('T', 'L', 'T', 'X'),
  kStreamFormat_Open_Ebu = FourCC('O', 'E', 'B', 'U'),
  kStreamFormat_OP_42 = FourCC('O', 'P', '4', '2'),
  kStreamFormat_OP_47 = FourCC('O', 'E', '4', '7'),
  kStreamFormat_Open = FourCC('O', 'P', 'E', 'N'),
};
// Pins the packing order at compile time: '6' is 0x36, 'C' is 0x43 and '1' is 0x31.
static_assert(kStreamFormat_608_CC1 == 0x36434331u);

// For the three roll-up types the number in the name is the value plus one, so
// kCaptionType_RollUp3 is 2; don't use the value as a row count.
enum CaptionType : std::int32_t {
  kCaptionType_PopOn = 0,
  kCaptionType_RollUp2 = 1,
  kCaptionType_RollUp3 = 2,
  kCaptionType_RollUp4 = 3,
  kCaptionType_PaintOn = 4,
};

KIVCAPTIONING_API bool IsCEA608(StreamFormat format);
KIVCAPTIONING_API bool IsCEA708(StreamFormat format);
KIVCAPTIONING_API bool IsTeletext(StreamFormat format);
KIVCAPTIONING_API bool IsOpenEBUSubtitling(StreamFormat format);
KIVCAPTIONING_API bool IsAustralianCaption(StreamFormat format);
KIVCAPTIONING_API bool IsEbuN19(StreamFormat format);
KIVCAPTIONING_API bool IsOpenCaptions(StreamFormat format);

KIVCAPTIONING_API int GetCaptionColumns(StreamFormat format, bool wide);
KIVCAPTIONING_API int GetCaptionRows(StreamFormat format);
// Rows come before columns here, but GetOpenEbuLineHeight takes columns first; swapped ints
// compile without an error.
KIVCAPTIONING_API void GetCaptionRowsAndColumns(StreamFormat format, int& rows, int& columns, bool wide);
KIVCAPTIONING_API kivmediatypes::TickTime GetMaximumCaptionDuration(StreamFormat format);
KIVCAPTIONING_API int GetTopPosition(StreamFormat format);
KIVCAPTIONING_API int GetOpenEbuLineHeight(int columns, int rows);
KIVCAPTIONING_API bool IsWideScreen(int width, int height, const kivmediatypes::PixelAspectRatio& pixelAspect);

KIVCAPTIONING_API kivcore::UTF16String GetShortStreamFormatLabel(StreamFormat format);
KIVCAPTIONING_API kivcore::UTF16String GetFullStreamFormatLabel(StreamFormat format);
KIVCAPTIONING_API kivcore::UTF16String GetShortFormatLabel16(StreamFormat format);

KIVCAPTIONING_API kivcore::UTF16String GetCaptionTypeDescription(CaptionType type);
// Being a std::set, `types` iterates in enum order, pop-on before the roll-ups and paint-on last.
KIVCAPTIONING_API bool GetSupportedCaptionTypes(StreamFormat format, std::set<CaptionType>& types);
KIVCAPTIONING_API bool IsRollUp(CaptionType type);

}  // namespace kivcaptioning
