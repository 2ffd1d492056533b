#pragma once
// The colour, number and length texts that the writers of styled text formats emit.
#include <cstdint>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

// Length units of the texts below.
enum PositionType : std::int32_t {
  kPositionType_Pixels = 0,   // "px"
  kPositionType_Percent = 1,  // "%"
  kPositionType_Cells = 2,    // "c"
};

class KIVCAPTIONING_API CaptioningExportUtils {
 public:
  // "#RRGGBBAA" in upper-case hexadecimal; each byte is 255 times the channel, truncated.
  static kivcore::UTF16String ConvertToColorString(const CaptioningColor& color);
  // The decimal value followed by the unit of `type` (no unit for any other type).
  static kivcore::UTF16String ConvertToIntString(int value, PositionType type);
  // Percent: the value to at most two decimals, the third rounding the second half up,
  // trailing zeros dropped ("12.35%", "50%"); pixels and cells: the value rounded to a whole
  // number; any other type: empty.
  static kivcore::UTF16String ConvertToLengthString(float value, PositionType type);
};

}  // namespace kivcaptioning
