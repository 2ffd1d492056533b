// Placement of caption text from anchors: anchored blocks, free-positioned lines kept in
// the grid and out of the blocks' way, and moves of paragraph ranges.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/GridAnchor.h"
#include "model/GridFraction.h"
#include "model/LineHeight.h"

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
  bool hasAnchored = false;
};

BlockLayout MeasureBlocks(const Caption::ParagraphStore& paragraphs, int columns, int rows, StreamFormat format) {
  BlockLayout layout;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph) continue;
    const Anchor anchor = AnchorOf(*paragraph);
    if (anchor == ParagraphStyleAttributes::kAnchorID_FreePositioned) layout.hasFree = true;
    if (!detail::IsGridAnchor(anchor)) continue;
    layout.hasAnchored = true;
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

// A rectangle without width or height overlaps nothing.
bool HasNoArea(const Rect64& r) { return r.width <= 0 || r.height <= 0; }

// How many tests of a free block against the blocks before it a caption may make. Each may
// push the block and every push depends on the ones before, so a caption of n colliding
// blocks costs n squared. No screen shows more free lines than its grid has rows, and that
// many lines make at most rows * (rows + 17) / 2 tests (each against at most the nine
// anchored blocks and the free blocks before it); the bound lies above that, at 64 tests a
// row at least. A caption past it cannot be shown as laid out anyway: the rest of its lines
// keep their places in the grid, without collision moves.
std::int64_t CollisionTestBound(int rows) {
  const std::int64_t r = std::max(rows, 1);
  return r * (64 + r);
}

// The top a line of the given top and bottom gets from a vertical move by distance: not
// above row 0 on the way up, and never with its bottom below the last row.
std::int64_t MovedTop(int top, int bottom, bool down, int distance, int rows) {
  const std::int64_t height = std::int64_t(bottom) - top;
  std::int64_t newTop = 0;
  if (down) {
    newTop = std::int64_t(top) + distance;
  } else {
    newTop = top <= distance ? 0 : std::int64_t(top) - distance;
  }
  if (newTop + height > rows) newTop = rows - height;
  return newTop;
}

// The lines of the open free block, and the moves made to it as it grows and gets out of
// the way. A move reads each line's top and height and writes it a new top, so lines of one
// top and height fare alike: they are kept as one group, a move costs a step per group,
// and each moved line is written once, when the block closes. A line that joined since the
// last move is read at the next one, as a move of the whole block would read it.
//
// On an area of less than one row or column a position need not read back as the row it
// was written from, and forming one may fail part-way; there each move is made at once,
// line by line.
class FreeBlockMoves {
 public:
  FreeBlockMoves(Caption& caption, const Caption::ParagraphStore& paragraphs, int columns, int rows)
      : mCaption(caption), mParagraphs(paragraphs), mRows(rows), mDeferred(columns >= 1 && rows >= 1) {}

  // A block of one line, after the block before was closed.
  void Open(std::size_t index) {
    mFirst = index;
    Join(index);
  }

  void Join(std::size_t index) {
    mLast = index;
    if (mDeferred) mJoined.push_back(index);
  }

  void Move(bool down, int distance) {
    if (!mDeferred) {
      mCaption.MoveParagraphsVertically(mFirst, mLast, down, distance, mRows);
      return;
    }
    GroupJoinedLines();
    for (Group& group : mGroups) {
      const int bottom = detail::SaturateToInt(std::int64_t(group.top) + group.height);
      group.top = detail::SaturateToInt(MovedTop(group.top, bottom, down, distance, mRows));
    }
    // A move keeps the order of tops within one height, so groups that meet are neighbours.
    MergeEqualNeighbours();
  }

  // Writes every moved line; the block is empty afterwards.
  void Close() {
    for (const Group& group : mGroups) {
      const boost::rational<int> y = detail::GridFraction(group.top, mRows);
      for (const std::size_t index : group.lines) {
        CaptionTextParagraph& paragraph = *mParagraphs[index];
        Position position = paragraph.GetCaptionPosition();
        position.SetY(y);
        paragraph.SetCaptionPosition(position);
      }
    }
    mGroups.clear();
    mJoined.clear();
  }

 private:
  struct Group {
    int height = 0;
    int top = 0;
    std::vector<std::size_t> lines;
    bool MovesAlike(const Group& other) const { return height == other.height && top == other.top; }
  };

  void GroupJoinedLines() {
    if (mJoined.empty()) return;
    for (const std::size_t index : mJoined) {
      const CaptionTextParagraph& paragraph = *mParagraphs[index];
      int top = 0;
      int bottom = 0;
      paragraph.GetVerticalPosition(mRows, top, bottom);
      mGroups.push_back({detail::VerticalLineHeight(paragraph), top, {index}});
    }
    mJoined.clear();
    std::sort(mGroups.begin(), mGroups.end(), [](const Group& a, const Group& b) {
      return a.height != b.height ? a.height < b.height : a.top < b.top;
    });
    MergeEqualNeighbours();
  }

  void MergeEqualNeighbours() {
    std::size_t kept = 0;
    for (std::size_t i = 1; i < mGroups.size(); ++i) {
      Group& last = mGroups[kept];
      Group& next = mGroups[i];
      if (last.MovesAlike(next)) {
        // The smaller list joins the larger, so a line is copied O(log n) times in all.
        if (last.lines.size() < next.lines.size()) std::swap(last.lines, next.lines);
        last.lines.insert(last.lines.end(), next.lines.begin(), next.lines.end());
      } else if (++kept != i) {
        mGroups[kept] = std::move(next);
      }
    }
    if (!mGroups.empty()) mGroups.resize(kept + 1);
  }

  Caption& mCaption;
  const Caption::ParagraphStore& mParagraphs;
  const int mRows;
  const bool mDeferred;
  std::size_t mFirst = 0;
  std::size_t mLast = 0;
  std::vector<std::size_t> mJoined;
  std::vector<Group> mGroups;
};

}  // namespace

bool Caption::UpdatePositionsFromAnchorID(int columns, int rows, StreamFormat format) {
  const BlockLayout layout = MeasureBlocks(mCaptionTextParagraphs, columns, rows, format);

  bool changed = false;
  std::array<std::int64_t, kAnchorCount> nextRow = layout.top;
  // A caption of free lines alone skips this walk: each one over a long caption's lines
  // costs as much as the layout itself once they leave the caches.
  if (layout.hasAnchored) {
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
  }

  if (!layout.hasFree) return changed;

  // Obstacles without area are left out: nothing can overlap them.
  std::vector<Rect64> obstacles;
  for (int a = 0; a < kAnchorCount; ++a) {
    const Rect64 block{layout.left[a], layout.top[a], layout.width[a], layout.height[a]};
    if (!HasNoArea(block)) obstacles.push_back(block);
  }

  bool open = false;
  Rect64 cur;
  FreeBlockMoves moves(*this, mCaptionTextParagraphs, columns, rows);
  std::int64_t testsLeft = CollisionTestBound(rows);
  const auto closeBlock = [&] {
    if (!open) return;
    moves.Close();
    if (!HasNoArea(cur) && testsLeft > 0) obstacles.push_back(cur);
    open = false;
  };
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    const auto& paragraph = mCaptionTextParagraphs[i];
    if (!paragraph) continue;
    if (AnchorOf(*paragraph) != ParagraphStyleAttributes::kAnchorID_FreePositioned) {
      closeBlock();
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
    // Past the bound a line is only kept in the grid: stacking it below the open block is a
    // collision move too, and a block taller than the grid would move on every line.
    if (testsLeft == 0) {
      closeBlock();
      continue;
    }

    // A line opens a block, starts a new one when it stands apart, or else is stacked
    // below the open block. The first line of a block keeps its place.
    if (!open || r.top < cur.top || r.top > cur.Bottom()) {
      closeBlock();
      open = true;
      cur = r;
      moves.Open(i);
    } else {
      if (r.top < cur.Bottom()) {
        Position position = paragraph->GetCaptionPosition();
        position.SetY(detail::GridFraction(cur.Bottom(), rows));
        paragraph->SetCaptionPosition(position);
      }
      moves.Join(i);
      cur.height += r.height;
      if (cur.Bottom() > rows) {
        moves.Move(false, detail::SaturateToInt(cur.Bottom() - rows));
        cur.top = rows - cur.height;
      }
    }

    // Every obstacle in turn: where the block ends up depends on each push.
    if (HasNoArea(cur)) continue;
    for (const Rect64& obstacle : obstacles) {
      if (testsLeft == 0) break;
      --testsLeft;
      if (!Overlap(cur, obstacle)) continue;
      std::int64_t newTop = 0;
      if (obstacle.top >= cur.top) {
        newTop = obstacle.top - cur.height;
        if (newTop < 0) newTop = obstacle.Bottom();
      } else {
        newTop = obstacle.Bottom() + cur.height <= rows ? obstacle.Bottom() : rows - cur.height;
      }
      const bool down = newTop > cur.top;
      const std::int64_t distance = down ? newTop - cur.top : cur.top - newTop;
      moves.Move(down, detail::SaturateToInt(distance));
      cur.top = newTop;
    }
  }
  closeBlock();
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
    Position position = paragraph->GetCaptionPosition();
    position.SetY(detail::GridFraction(MovedTop(top, bottom, down, distance, rows), rows));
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
