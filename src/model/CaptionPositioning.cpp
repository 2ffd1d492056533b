// Placement of caption text from anchors: anchored blocks, free-positioned lines kept in
// the grid and out of the blocks' way, and moves of paragraph ranges.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/GridAnchor.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

namespace {

using Anchor = ParagraphStyleAttributes::AnchorID;
using kivcore::geom::RectT;

constexpr int kAnchorCount = ParagraphStyleAttributes::kNumDefinedAnchorIDs;

// Rectangle sums and differences of untrusted line sizes are taken in 64 bits.
struct Rect64 {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t Right() const { return left + width; }
  std::int64_t Bottom() const { return top + height; }
};

Rect64 ToRect64(const RectT<int>& r) { return {r.left, r.top, r.width, r.height}; }

bool Overlap(const Rect64& a, const Rect64& b) {
  const std::int64_t w = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
  return w > 0 && h > 0;
}

Anchor AnchorOf(const CaptionTextParagraph& paragraph) {
  return paragraph.GetParagraphStyleAttributes().GetAnchorID();
}

// Block sizes and origins of the nine anchors on the grid.
struct BlockLayout {
  std::array<std::int64_t, kAnchorCount> width{};
  std::array<std::int64_t, kAnchorCount> height{};
  std::array<std::int64_t, kAnchorCount> left{};
  std::array<std::int64_t, kAnchorCount> top{};
  bool hasFree = false;
};

BlockLayout MeasureBlocks(const Caption::ParagraphList& paragraphs, int columns, int rows, StreamFormat format) {
  BlockLayout layout;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph) continue;
    const Anchor anchor = AnchorOf(*paragraph);
    if (anchor == ParagraphStyleAttributes::kAnchorID_FreePositioned) layout.hasFree = true;
    if (!detail::IsGridAnchor(anchor)) continue;
    const std::int64_t w = std::min(paragraph->GetParagraphLineWidth(), columns);
    layout.width[anchor] = std::max(layout.width[anchor], w);
    layout.height[anchor] += paragraph->GetParagraphLineHeight();
    if (layout.height[anchor] > rows) layout.height[anchor] = rows;
  }
  const std::int64_t topRow = GetTopPosition(format);
  for (int a = 0; a < kAnchorCount; ++a) {
    const std::int64_t w = layout.width[a];
    layout.top[a] = detail::AnchoredBlockTop(a, layout.height[a], rows, topRow);
    switch (a % 3) {
      case 0:
        layout.left[a] = 0;
        break;
      case 1:
        layout.left[a] = std::max<std::int64_t>(columns / 2 - w / 2, 0);
        break;
      default:
        layout.left[a] = std::max<std::int64_t>(columns - w, 0);
        break;
    }
  }
  return layout;
}

// The open run of free-positioned lines that stack into one block.
struct FreeBlock {
  std::size_t first = 0;
  Rect64 cur;
};

}  // namespace

bool Caption::UpdatePositionsFromAnchorID(int columns, int rows, StreamFormat format) {
  const BlockLayout layout = MeasureBlocks(mCaptionTextParagraphs, columns, rows, format);

  bool changed = false;
  std::array<std::int64_t, kAnchorCount> nextRow = layout.top;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    const Anchor anchor = AnchorOf(*paragraph);
    if (!detail::IsGridAnchor(anchor)) continue;
    const std::int64_t w = std::min(paragraph->GetParagraphLineWidth(), columns);
    const std::int64_t t = nextRow[anchor];
    std::int64_t x = 0;
    switch (paragraph->GetParagraphStyleAttributes().GetTextAlignment()) {
      case ParagraphStyleAttributes::kTextAlignment_Left:
        x = layout.left[anchor];
        break;
      case ParagraphStyleAttributes::kTextAlignment_Center:
        x = layout.left[anchor] + (layout.width[anchor] - w) / 2;
        break;
      case ParagraphStyleAttributes::kTextAlignment_Right:
        x = layout.left[anchor] + layout.width[anchor] - w;
        break;
    }
    const Position position(detail::GridFraction(x, columns), detail::GridFraction(t, rows));
    if (position != paragraph->GetCaptionPosition()) {
      paragraph->SetCaptionPosition(position);
      changed = true;
    }
    nextRow[anchor] = t + paragraph->GetParagraphLineHeight();
  }

  if (!layout.hasFree) return changed;

  std::vector<Rect64> obstacles;
  for (int a = 0; a < kAnchorCount; ++a) {
    if (layout.width[a] > 0 && layout.height[a] > 0) {
      obstacles.push_back({layout.left[a], layout.top[a], layout.width[a], layout.height[a]});
    }
  }

  bool open = false;
  FreeBlock block;
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    if (!paragraph) continue;
    if (AnchorOf(*paragraph) != ParagraphStyleAttributes::kAnchorID_FreePositioned) {
      if (open) obstacles.push_back(block.cur);
      open = false;
      continue;
    }

    RectT<int> used;
    paragraph->GetUsedRect(columns, rows, used);
    Rect64 r = ToRect64(used);

    // Back into the area; only the coordinates that move are rewritten.
    if (r.left < 0 || r.top < 0 || r.Right() > columns || r.Bottom() > rows) {
      std::int64_t left = r.left < 0 ? 0 : r.left;
      if (left + r.width > columns) left = r.width > columns ? 0 : columns - r.width;
      std::int64_t top = r.top < 0 ? 0 : r.top;
      if (top + r.height > rows) top = r.height > rows ? 0 : rows - r.height;
      Position position = paragraph->GetCaptionPosition();
      if (left != r.left) position.SetX(detail::GridFraction(left, columns));
      if (top != r.top) position.SetY(detail::GridFraction(top, rows));
      paragraph->SetCaptionPosition(position);
      r.left = left;
      r.top = top;
    }

    // A line opens a block, starts a new one when it stands apart, or else is stacked
    // below the open block. The first line of a block keeps its place.
    if (!open) {
      open = true;
      block = {i, r};
    } else if (r.top < block.cur.top || r.top > block.cur.Bottom()) {
      obstacles.push_back(block.cur);
      block = {i, r};
    } else {
      if (r.top < block.cur.Bottom()) {
        Position position = paragraph->GetCaptionPosition();
        position.SetY(detail::GridFraction(block.cur.Bottom(), rows));
        paragraph->SetCaptionPosition(position);
      }
      block.cur.height += r.height;
      if (block.cur.Bottom() > rows) {
        MoveParagraphsVertically(block.first, i, false, detail::SaturateToInt(block.cur.Bottom() - rows), rows);
        block.cur.top = rows - block.cur.height;
      }
    }

    for (const Rect64& obstacle : obstacles) {
      if (!Overlap(block.cur, obstacle)) continue;
      std::int64_t newTop = 0;
      if (obstacle.top >= block.cur.top) {
        newTop = obstacle.top - block.cur.height;
        if (newTop < 0) newTop = obstacle.Bottom();
      } else {
        newTop = obstacle.Bottom() + block.cur.height <= rows ? obstacle.Bottom() : rows - block.cur.height;
      }
      const bool down = newTop > block.cur.top;
      const std::int64_t distance = down ? newTop - block.cur.top : block.cur.top - newTop;
      MoveParagraphsVertically(block.first, i, down, detail::SaturateToInt(distance), rows);
      block.cur.top = newTop;
    }
  }
  return changed;
}

void Caption::SetAnchorID(ParagraphStyleAttributes::AnchorID anchor, int columns, int rows, StreamFormat format) {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    style.SetAnchorID(anchor);
    paragraph->SetParagraphStyleAttributes(style);
  }
  UpdatePositionsFromAnchorID(columns, rows, format);
}

void Caption::SetTextAlignment(ParagraphStyleAttributes::TextAlignmentType alignment, int columns, int rows,
                               StreamFormat format) {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    style.SetTextAlignment(alignment);
    paragraph->SetParagraphStyleAttributes(style);
  }
  UpdatePositionsFromAnchorID(columns, rows, format);
}

void Caption::GetTextBlock(std::size_t index, int rows, std::size_t& first, std::size_t& last) const {
  first = last = SIZE_MAX;
  if (index >= mCaptionTextParagraphs.size() || !mCaptionTextParagraphs[index]) return;
  first = last = index;
  const Anchor anchor = AnchorOf(*mCaptionTextParagraphs[index]);
  const bool free = anchor == ParagraphStyleAttributes::kAnchorID_FreePositioned;
  int blockTop = 0;
  int blockBottom = 0;
  mCaptionTextParagraphs[index]->GetVerticalPosition(rows, blockTop, blockBottom);

  // Grows the block one way from the index, past null entries; another anchor ends it, and
  // for free lines so does a line that does not touch the block's edge on that side.
  const auto grow = [&](bool up, int& edge, std::size_t& end) {
    for (std::size_t i = index; up ? i-- > 0 : ++i < mCaptionTextParagraphs.size();) {
      const auto& paragraph = mCaptionTextParagraphs[i];
      if (!paragraph) continue;
      if (AnchorOf(*paragraph) != anchor) break;
      int top = 0;
      int bottom = 0;
      paragraph->GetVerticalPosition(rows, top, bottom);
      if (free && (up ? bottom : top) != edge) break;
      edge = up ? top : bottom;
      end = i;
    }
  };
  grow(true, blockTop, first);
  grow(false, blockBottom, last);
}

void Caption::GetTextBlockRect(std::size_t index, int columns, int rows, RectT<int>& rect, std::size_t& last) const {
  rect = RectT<int>(0, 0, 0, 0);
  last = SIZE_MAX;
  if (index >= mCaptionTextParagraphs.size() || !mCaptionTextParagraphs[index]) return;
  RectT<int> used;
  mCaptionTextParagraphs[index]->GetUsedRect(columns, rows, used);
  Rect64 block = ToRect64(used);
  last = index;
  const Anchor anchor = AnchorOf(*mCaptionTextParagraphs[index]);
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    if (i == index || !paragraph || AnchorOf(*paragraph) != anchor) continue;
    paragraph->GetUsedRect(columns, rows, used);
    const Rect64 r = ToRect64(used);
    const std::int64_t right = std::max(block.Right(), r.Right());
    const std::int64_t bottom = std::max(block.Bottom(), r.Bottom());
    block.left = std::min(block.left, r.left);
    block.top = std::min(block.top, r.top);
    block.width = right - block.left;
    block.height = bottom - block.top;
    last = std::max(last, i);
  }
  if (block.Right() > columns) block.width = columns - block.left;
  if (block.Bottom() > rows) block.height = rows - block.top;
  rect = RectT<int>(detail::SaturateToInt(block.left), detail::SaturateToInt(block.top),
                    detail::SaturateToInt(block.width), detail::SaturateToInt(block.height));
}

void Caption::MoveParagraphsVertically(std::size_t first, std::size_t last, bool down, int distance, int rows) {
  if (mCaptionTextParagraphs.empty()) return;
  last = std::min(last, mCaptionTextParagraphs.size() - 1);
  if (last < first) return;
  for (std::size_t i = first; i <= last; ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    if (!paragraph) continue;
    int top = 0;
    int bottom = 0;
    paragraph->GetVerticalPosition(rows, top, bottom);
    const std::int64_t height = std::int64_t(bottom) - top;
    std::int64_t newTop = 0;
    if (down) {
      newTop = std::int64_t(top) + distance;
    } else {
      newTop = top <= distance ? 0 : std::int64_t(top) - distance;
    }
    if (newTop + height > rows) newTop = rows - height;
    Position position = paragraph->GetCaptionPosition();
    position.SetY(detail::GridFraction(newTop, rows));
    paragraph->SetCaptionPosition(position);
  }
}

void Caption::MoveClosedParagraphsVertically(int rows, int firstRow, int lastRow, int delta,
                                             ParagraphStyleAttributes::AnchorID anchor, StreamFormat format) {
  const std::int64_t topRow = GetTopPosition(format);
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph || AnchorOf(*paragraph) != anchor) continue;
    Position position = paragraph->GetCaptionPosition();
    const int row = ValueWithScale(position.GetY(), rows, true);
    if (row < firstRow || row > lastRow) continue;
    std::int64_t moved = std::int64_t(row) + delta;
    if (moved < topRow) moved = topRow;
    if (moved >= rows) moved = std::int64_t(rows) - 1;
    position.SetY(detail::GridFraction(moved, rows));
    paragraph->SetCaptionPosition(position);
  }
}

}  // namespace kivcaptioning
