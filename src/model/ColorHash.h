#pragma once
// The hash form of a colour, one for every style that feeds colours into a hash.
#include "kivcaptioning/CaptioningColor.h"
#include "kivcore/Hash.h"

namespace kivcaptioning::detail {

// Red, green, blue and alpha as 32-bit floats: 16 bytes.
inline void UpdateHashColor(kivcore::utility::HashValueMixerState& state, const CaptioningColor& color) {
  kivcore::utility::UpdateHashValues(state, color.Red(), color.Green(), color.Blue(), color.Alpha());
}

}  // namespace kivcaptioning::detail
