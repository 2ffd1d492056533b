#pragma once
#include <cstdint>

namespace kivcaptioning {

// Vertical alignment of text inside a timed-text region.
enum RegionDisplayAlignment : std::int32_t {
  kRegionDisplayAlignment_Before = 0,
  kRegionDisplayAlignment_After = 1,
  kRegionDisplayAlignment_Center = 2,
  kRegionDisplayAlignment_Unset = 3,
};

}  // namespace kivcaptioning
