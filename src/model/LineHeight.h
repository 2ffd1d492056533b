#pragma once
// The height a paragraph takes when it is moved or stacked vertically.
#include "kivcaptioning/CaptionTextParagraph.h"

namespace kivcaptioning::detail {

// Its line height, or the height of its font when the line height is not set.
inline int VerticalLineHeight(const CaptionTextParagraph& paragraph) {
  const int lineHeight = paragraph.GetParagraphLineHeight();
  return lineHeight != 0 ? lineHeight : paragraph.GetParagraphLineHeightFromFontSize();
}

}  // namespace kivcaptioning::detail
