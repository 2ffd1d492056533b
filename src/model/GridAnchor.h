#pragma once
// The nine anchor points of the grid, shared by the operations that place anchored blocks.
#include <cstdint>

#include "kivcaptioning/CaptionTextParagraph.h"

namespace kivcaptioning::detail {

constexpr bool IsGridAnchor(ParagraphStyleAttributes::AnchorID anchor) {
  return anchor >= 0 && anchor < ParagraphStyleAttributes::kNumDefinedAnchorIDs;
}

// The top row of a block of height rows at a grid anchor (row band anchor / 3): the first
// usable row, the middle of the rows from there down, or the bottom. Divisions truncate
// toward zero.
constexpr std::int64_t AnchoredBlockTop(int anchor, std::int64_t height, std::int64_t rows, std::int64_t topRow) {
  switch (anchor / 3) {
    case 0:
      return topRow;
    case 1:
      return (rows - topRow) / 2 - height / 2 + topRow;
    default:
      return rows - height;
  }
}

}  // namespace kivcaptioning::detail
