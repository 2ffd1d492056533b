#pragma once
// Timed-text colour and length values, and origins as caption positions.
#include <cstdint>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Position.h"
#include "kivcore/Geometry.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class TtmlDecoder;

enum LengthUnit : std::int32_t {
  kLengthUnit_Pixel = 0,    // "px"
  kLengthUnit_Percent = 1,  // "%"
  kLengthUnit_Cell = 2,     // "c"
  kLengthUnit_None = 3,
};

// Opaque white for any text no form accepts.
CaptioningColor ParseColor(const kivcore::UTF16String& text);
// The number before the unit; 0 with kLengthUnit_None for a text without a unit.
float ParseLength(const kivcore::UTF16String& text, LengthUnit& unit);
// One or two lengths of one recognised unit; a single value gives both.
bool ParseLengthPair(const kivcore::UTF16String& text, float& first, float& second, LengthUnit& unit);

// A tts:origin value against the caption area (open captions) or the character grid
// (older reading path). kPosition_Uninitialized for a text of no known form; a zero
// denominator raises boost::bad_rational.
Position ParseOriginPosition(const kivcore::UTF16String& text, const TtmlDecoder& decoder);
// A tts:origin value inside a region's area (newer reading path); false only for an empty
// text, `out` then untouched.
bool OriginToCaptionPosition(const TtmlDecoder& decoder, const kivcore::UTF16String& text,
                             const kivcore::geom::RectT<float>& area, bool areaInPercent, Position& out);

}  // namespace kivcaptioning
