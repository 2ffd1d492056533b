// Anchor detection from positions, block alignment, and alignment of free-positioned runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kivcaptioning/Caption.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

namespace {

using Anchor = ParagraphStyleAttributes::AnchorID;
using Alignment = ParagraphStyleAttributes::TextAlignmentType;
using kivcore::geom::RectT;

// Relates the grid positions of caption lines to anchors and alignments.
// UpdateAnchorIDFromPosition derives an anchor for each line from where the stacked lines sit.
// GetBlockTextAlignment reads the alignment off the edges of a block,
// GetHorizontalAlignPositionForBlock turns an alignment into a column, and AlignFreePositionedText
// places lines against a given column. UpdateDefaultPositions stacks open captions that still have
// their default position. Positions are fractions of the grid, so the columns and rows passed in
// decide which cell a line falls in.
enum class Horizontal { kLeft, kCenter, kRight, kNone };

Horizontal FromAlignment(Alignment alignment) {
  switch (alignment) {
    case ParagraphStyleAttributes::kTextAlignment_Left:
      return Horizontal::kLeft;
    case ParagraphStyleAttributes::kTextAlignment_Center:
      return Horizontal::kCenter;
    case ParagraphStyleAttributes::kTextAlignment_Right:
      return Horizontal::kRight;
  }
  return Horizontal::kNone;
}

// Row band 0 top, 1 centre, 2 bottom.
Anchor GridAnchor(int band, Horizontal horizontal) {
  // Relies on the order of the enumerators: bottom centre is 2 * 3 + 1 = 7. The horizontal must
  // not be kNone, whose value 3 would land in the next band.
  return static_cast<Anchor>(band * 3 + static_cast<int>(horizontal));
}

}  // namespace

void Caption::UpdateAnchorIDFromPosition(int columns, int rows, StreamFormat format) {
  std::int64_t maxWidth = 0;
  std::int64_t startColumn = 0;
  // The widest line, whose column is the start column: it is not worked out again below.
  const CaptionTextParagraph* widest = nullptr;
  std::int64_t totalHeight = 0;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    // The strict comparison lets the first of several equally wide lines set the start column.
    if (paragraph->GetParagraphLineWidth() > maxWidth) {
      maxWidth = paragraph->GetParagraphLineWidth();
      startColumn = ValueWithScale(paragraph->CaptionPosition().GetX(), columns, true);
      widest = paragraph.get();
    }
    totalHeight += paragraph->GetParagraphLineHeight();
  }

  const std::int64_t topRow = GetTopPosition(format);
  // With 24 rows, top row 1 and a height of 2, centreOffset is 11 - 1 = 10, centreRow 11 and
  // spaceBelow 11. The two differ, so the loop below also accepts row 12 as the centre.
  const std::int64_t centreOffset = (rows - topRow) / 2 - totalHeight / 2;
  std::int64_t centreRow = topRow + centreOffset;
  const std::int64_t bottomRow = rows - totalHeight;
  const std::int64_t spaceBelow = rows - centreRow - totalHeight;
  const std::int64_t slack = columns - maxWidth;
  const std::int64_t placedCentre =
      std::max<std::int64_t>(columns / 2 - std::min<std::int64_t>(maxWidth, columns) / 2, 0);

  Horizontal horizontal = Horizontal::kNone;
  std::int64_t bandStart = 0;
  std::int64_t bandEnd = 0;
  if (startColumn == 0) {
    horizontal = Horizontal::kLeft;
    bandEnd = maxWidth;
  } else if (startColumn == slack / 2 || startColumn == placedCentre) {
    // Placement centres an odd width one column right of the middle of the slack; both
    // read as centred, so that a block placed at a centre anchor comes back to it.
    horizontal = Horizontal::kCenter;
    bandStart = startColumn;
    bandEnd = startColumn + maxWidth;
  } else if (startColumn == slack) {
    horizontal = Horizontal::kRight;
    bandStart = slack;
    bandEnd = columns;
  }

  // A line that fills the width tells nothing by its place; its alignment decides.
  if (maxWidth == columns) {
    for (const auto& paragraph : mCaptionTextParagraphs) {
      if (paragraph && paragraph->GetParagraphLineWidth() == columns) {
        // If several lines fill the width, the last of them decides.
        horizontal = FromAlignment(paragraph->GetParagraphStyleAttributes().GetTextAlignment());
      }
    }
  }

  // Sum of the heights of the lines above. A line belongs to a band if it sits exactly where
  // stacking from the band's first row would put it.
  std::int64_t offset = 0;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    Anchor anchor = ParagraphStyleAttributes::kAnchorID_FreePositioned;
    if (horizontal != Horizontal::kNone) {
      const Position& position = paragraph->CaptionPosition();
      // Tested at the top of the stack, and the shift of centreRow then holds for the lines that
      // follow.
      const std::int64_t row = ValueWithScale(position.GetY(), rows, true);
      // A block that does not divide evenly may sit one row below the centre.
      if (offset == 0 && centreOffset != spaceBelow && row == centreRow + 1) ++centreRow;
      int band = -1;
      // Top is tested before bottom and bottom before centre, so a block that fills all the rows
      // reads as top.
      if (row == topRow + offset) {
        band = 0;
      } else if (row == bottomRow + offset) {
        band = 2;
      } else if (row == centreRow + offset) {
        band = 1;
      }
      // Only a line in a band needs its column. On a grid without columns there is no
      // column to find for any line, and asking raises.
      if (band >= 0 || columns == 0) {
        const std::int64_t column =
            paragraph.get() == widest ? startColumn : ValueWithScale(position.GetX(), columns, true);
        // Narrower lines need not share the start column; they must fit within the columns spanned
        // by the widest line.
        const bool inside = column >= bandStart && column + paragraph->GetParagraphLineWidth() <= bandEnd;
        if (band >= 0 && inside) anchor = GridAnchor(band, horizontal);
      }
    }
    // A line that matched no band becomes free-positioned here, even if it had an anchor before.
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    if (style.GetAnchorID() != anchor) {
      style.SetAnchorID(anchor);
      paragraph->SetParagraphStyleAttributes(style);
    }
    offset += paragraph->GetParagraphLineHeight();
  }
}

// Returns false and leaves alignment untouched for fewer than two lines or when no alignment fits.
bool Caption::GetBlockTextAlignment(int columns, int rows, ParagraphStyleAttributes::TextAlignmentType& alignment) const {
  if (mCaptionTextParagraphs.size() < 2) return false;
  RectT<int> rect;
  std::size_t last = 0;
  GetTextBlockRect(0, columns, rows, rect, last);
  // A caption of several anchor blocks has no one alignment to find; its lines go left.
  if (last != mCaptionTextParagraphs.size() - 1) {
    alignment = ParagraphStyleAttributes::kTextAlignment_Left;
    return true;
  }
  const std::int64_t left = rect.left;
  const std::int64_t right = std::int64_t(rect.left) + rect.width;
  bool allLeft = true;
  bool allRight = true;
  bool allCentred = true;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    int row = 0;
    int column = 0;
    paragraph->GetCaptionRowAndColumn(kStreamFormat_Open_Ebu, columns, rows, row, column);
    const std::int64_t c = column;
    const std::int64_t n = paragraph->GetParagraphTextLength();
    allLeft = allLeft && c == left;
    allRight = allRight && c + n == right;
    // Left margin minus right margin, with a difference of one allowed for odd widths. In a block
    // from 10 to 20, a text of 7 at column 12 has margins 2 and 1 and counts as centred.
    const std::int64_t margins = (c - left) - (right - n - c);
    allCentred = allCentred && margins >= -1 && margins <= 1;
  }
  // Lines of equal length that fill the block pass all three tests; the order here makes them
  // left-aligned.
  if (allLeft) {
    alignment = ParagraphStyleAttributes::kTextAlignment_Left;
  } else if (allRight) {
    alignment = ParagraphStyleAttributes::kTextAlignment_Right;
  } else if (allCentred) {
    alignment = ParagraphStyleAttributes::kTextAlignment_Center;
  } else {
    return false;
  }
  return true;
}

int Caption::GetHorizontalAlignPositionForBlock(std::size_t index, ParagraphStyleAttributes::TextAlignmentType alignment,
                                                int columns, int rows) const {
  RectT<int> rect;
  std::size_t last = 0;
  GetTextBlockRect(index, columns, rows, rect, last);
  switch (alignment) {
    case ParagraphStyleAttributes::kTextAlignment_Left:
      return rect.left;
    case ParagraphStyleAttributes::kTextAlignment_Center:
      // For left 5 and width 10 the centre is column 10 and the right edge 15, one past the last
      // column. The sums are made in 64 bits and then saturated, so large values do not overflow.
      return detail::SaturateToInt((std::int64_t(rect.width) + 2 * std::int64_t(rect.left)) / 2);
    case ParagraphStyleAttributes::kTextAlignment_Right:
      return detail::SaturateToInt(std::int64_t(rect.left) + rect.width);
  }
  return 0;
}

void Caption::AlignFreePositionedText(std::size_t index, ParagraphStyleAttributes::TextAlignmentType alignment,
                                      int alignColumn, int columns) {
  for (std::size_t i = index; i < mCaptionTextParagraphs.size(); ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    // The run ends at the first line that is null, anchored or aligned differently; later lines
    // are not touched even if they would match.
    if (!paragraph) return;
    const ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    if (style.GetAnchorID() != ParagraphStyleAttributes::kAnchorID_FreePositioned ||
        style.GetTextAlignment() != alignment) {
      return;
    }
    const std::int64_t w = paragraph->GetParagraphLineWidth();
    std::int64_t x = alignColumn;
    if (alignment == ParagraphStyleAttributes::kTextAlignment_Center) {
      // alignColumn is the line to align against, not the start of the text: at column 20 a width
      // of 7 starts at 17 when centred and at 13 when right-aligned.
      x = alignColumn - w / 2;
    } else if (alignment == ParagraphStyleAttributes::kTextAlignment_Right) {
      x = alignColumn - w;
    }
    // The right edge is corrected before the left, so a line wider than the grid ends up at column
    // 0.
    if (x + w > columns) x = columns - w;
    if (x < 0) x = 0;
    Position position = paragraph->GetCaptionPosition();
    position.SetX(detail::GridFraction(x, columns));
    paragraph->SetCaptionPosition(position);
  }
}

void Caption::UpdateDefaultPositions([[maybe_unused]] int columns, int rows, StreamFormat format) {
  if (!IsOpenCaptions(format)) return;
  // Open captions read without a position sit at column 0, row i of a 99 by 99 grid.
  constexpr int kDefaultGrid = 99;
  std::int64_t runningHeight = 0;
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    if (!paragraph) continue;
    const Position position = paragraph->GetCaptionPosition();
    const int row = ValueWithScale(position.GetY(), kDefaultGrid, true);
    const bool atDefault = ValueWithScale(position.GetX(), kDefaultGrid, true) == 0 && row >= 0 &&
                           static_cast<std::size_t>(row) == i;
    // Lines with a position of their own are left alone and add no height, and nothing more is
    // moved once the stack has used up the rows.
    if (!atDefault || runningHeight >= rows) continue;
    // Two default lines of height 2 go to rows 0 and 2, where their default rows 0 and 1 would
    // make them overlap.
    paragraph->SetCaptionPosition(Position(boost::rational<int>(0), detail::GridFraction(runningHeight, rows)));
    runningHeight += paragraph->GetParagraphLineHeight();
  }
}

}  // namespace kivcaptioning
