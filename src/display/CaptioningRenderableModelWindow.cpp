/*
 * Holds a caption window either as a grid of rows and cells or, for open captions, as keyed rows
 * placed in pixels, and works out where the window sits. The stream format given to the
 * constructor selects the form. Grid slots start out null; CreateRow fills them, and rows dropped
 * by clearing or scrolling go to a spare list that it draws on before allocating. Rows are held by
 * shared pointers, and their use counts decide whether one may be reused. GetWindowLeftTopPoint
 * reads the position that CalculateWindowPosition stored, so the latter has to run again after an
 * anchor or size change.
 */
#include "kivcaptioning/CaptioningRenderableModelWindow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <boost/rational.hpp>

#include "model/ColorHash.h"
#include "model/GridAnchor.h"

namespace kivcaptioning {

using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashGuid;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;
using Fraction = boost::rational<int>;

namespace {

// The CEA-708 anchor grid: 75 rows, 210 columns for 16:9 and 160 for 4:3.
constexpr int kAnchorGridRows = 75;
constexpr int kAnchorGridColumnsWide = 210;
constexpr int kAnchorGridColumns = 160;
constexpr int kPercent = 100;

// The CEA-708 predefined window styles 1 to 7.
struct PredefinedWindowStyle {
  CaptioningJustification justification;
  PrintDirection print;
  ScrollDirection scroll;
  CaptioningColor fill;
};

// Indexed by style number less one, so the order of the entries is part of their meaning: style 7,
// the only one printing top to bottom, is entry 6.
constexpr std::array<PredefinedWindowStyle, 7> kPredefinedWindowStyles{{
    {kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, kCaptioningColor_Black},
    {kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
     kCaptioningColor_Transparent},
    {kCaptioningJustification_Center, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
     kCaptioningColor_Black},
    {kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, kCaptioningColor_Black},
    {kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
     kCaptioningColor_Transparent},
    {kCaptioningJustification_Center, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
     kCaptioningColor_Black},
    {kCaptioningJustification_Left, kPrintDirection_TopToBottom, kScrollDirection_RightToLeft, kCaptioningColor_Black},
}};

// r times scale, rounded; 0 for an empty scale (a window without grid or draw area), where
// the rounding would have nothing to divide by.
int ScaleNearest(const Fraction& r, int scale) { return scale == 0 ? 0 : ValueWithScale(r, scale, true); }

}  // namespace

// CaptionPen

CaptionPen::CaptionPen()
    : mMaxColumns(GetCaptionColumns(kStreamFormat_Undefined, false)),
      mMaxRows(GetCaptionRows(kStreamFormat_Undefined)) {}

// CaptioningRenderableModelCell

std::shared_ptr<CaptioningRenderableModelCell> CaptioningRenderableModelCell::Clone() const {
  // Cells hold their data by value here, so the copy constructor is enough.
  return std::make_shared<CaptioningRenderableModelCell>(*this);
}

// The index goes into the hash along with the content, so the same character in column 3 and in
// column 4 gives two different results. The type name in front keeps a cell's input apart from
// that of a row.
kivcore::utility::Guid CaptioningRenderableModelCell::CalculateHash(std::uint64_t index) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableModelCell");
  UpdateHashValue(state, index);
  mTextAttributes.CalculateHash(state);
  UpdateHashValue(state, mCharacter);
  return state.Result();
}

// CaptioningRenderableModelRow

CaptioningRenderableModelRow::CaptioningRenderableModelRow(int columns)
    : mColumnCount(std::max(columns, 0)),
      mCells(static_cast<std::size_t>(mColumnCount)),
      mRuns(static_cast<std::size_t>(mColumnCount)),
      mCharacters(static_cast<std::size_t>(mColumnCount), CaptioningRenderableModelCell().GetCharacter()) {}

// The result has one entry per column, null where the column is empty. The other entries point
// into the row's own storage: a later CreateCell on that column changes what they show, and they
// must not outlive the row.
void CaptioningRenderableModelRow::GetCells(std::vector<CellPtr>& cells) const {
  cells.resize(mCells.size());
  for (std::size_t column = 0; column < mCells.size(); ++column) {
    cells[column] = mRuns[column] != 0 ? &mCells[column] : nullptr;
  }
}

// Also resets an occupied column: the cell goes back to its defaults under a new run number, and
// only a column that was empty raises the count. Columns outside the row are ignored.
void CaptioningRenderableModelRow::CreateCell(int column) {
  if (column < 0 || column >= mColumnCount) return;
  const auto slot = static_cast<std::size_t>(column);
  if (mRuns[slot] == 0) ++mCellCount;
  // A nonzero run number is what marks the column as occupied; GetCells and CalculateHash look at
  // nothing else.
  mRuns[slot] = NewRun();
  mCells[slot] = CaptioningRenderableModelCell();
  mCharacters[slot] = mCells[slot].GetCharacter();
}

// Only the run number is cleared. The old cell and character stay in their slots unseen until
// CreateCell overwrites them, so readers have to test the run first.
void CaptioningRenderableModelRow::DeleteCell(int column) {
  if (column < 0 || column >= mColumnCount) return;
  const auto slot = static_cast<std::size_t>(column);
  if (mRuns[slot] == 0) return;
  mRuns[slot] = 0;
  --mCellCount;
}

void CaptioningRenderableModelRow::DeleteAllCells() {
  // No cell is left that a pointer handed out earlier could change.
  mRunsKnown = true;
  mNextRun = 1;
  // The run state above is reset before this exit because a row emptied cell by cell through
  // DeleteCell also has a count of 0 but may still carry old run state.
  if (mCellCount == 0) return;
  std::fill(mRuns.begin(), mRuns.end(), std::uint8_t{0});
  mCellCount = 0;
}

// Closes the gaps in the run numbers and returns a number for the next run. Runs 5, 0, 9, 5 become
// 1, 0, 2, 1; the result is then 3 and mNextRun is 4. Equal numbers stay equal and empty columns
// stay 0.
std::uint8_t CaptioningRenderableModelRow::RenumberRuns() {
  // Maps each old number to its new one; 0 means not met yet, which works because new numbers
  // start at 1.
  std::array<std::uint8_t, 256> renumbered{};
  unsigned next = 1;
  for (std::uint8_t& run : mRuns) {
    if (run == 0) continue;
    if (renumbered[run] == 0) {
      // More runs than numbers: the row can no longer tell them apart.
      if (next > 255) {
        mRunsKnown = false;
        next = 1;
      }
      renumbered[run] = static_cast<std::uint8_t>(next++);
    }
    run = renumbered[run];
  }
  // With all 255 numbers in use there is none left to return. Numbering restarts at 1, which an
  // existing run already has, so the flag must say that equal numbers no longer prove the same
  // run.
  if (next > 255) {
    mRunsKnown = false;
    next = 1;
  }
  mNextRun = static_cast<std::uint8_t>(next + 1);
  return static_cast<std::uint8_t>(next);
}

std::shared_ptr<CaptioningRenderableModelRow> CaptioningRenderableModelRow::Clone() const {
  return std::make_shared<CaptioningRenderableModelRow>(*this);
}

// Empty columns add nothing, and each cell is hashed with its column, so moving a cell changes the
// result. Run numbers are left out: rows with equal cells hash alike however they were built.
kivcore::utility::Guid CaptioningRenderableModelRow::CalculateHash(std::uint64_t index) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableModelRow");
  UpdateHashValue(state, index);
  for (std::size_t column = 0; column < mCells.size(); ++column) {
    if (mRuns[column] != 0) UpdateHashGuid(state, mCells[column].CalculateHash(column));
  }
  return state.Result();
}

// CaptioningRenderableModelWindow: construction and state

CaptioningRenderableModelWindow::CaptioningRenderableModelWindow(StreamFormat format, int rows, int columns,
                                                                 float captionsAreaRatio,
                                                                 kivcore::geom::PointT<int> drawAreaSize)
    : mCaptionsAreaRatio(captionsAreaRatio),
      mStreamFormat(format),
      mOpenCaptions(IsOpenCaptions(format)),
      mGridRowCount(rows),
      mGridColumnCount(columns),
      mCaptionDrawAreaSize(drawAreaSize) {
  // The pen starts with limits for an undefined format; these calls bring it in line with this
  // window's grid.
  mPen.SetMaxColumns(columns);
  mPen.SetMaxRows(rows);
  // The slots are null until CreateRow fills them. Open captions with a draw area width get no
  // slots at all, since their text goes into mOpenRows. A negative row count is taken as 0.
  if (!(IsOpenCaptions(format) && drawAreaSize.x != 0)) mRows.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

// An ID outside 0 to 7 is ignored and the previous one stays. The priority and anchor setters
// treat bad values the same way.
void CaptioningRenderableModelWindow::SetWindowID(int id) {
  if (id >= 0 && id <= 7) mWindowID = id;
}

void CaptioningRenderableModelWindow::SetWindowPriority(int priority) {
  if (priority >= 0 && priority <= 7) mPriority = priority;
}

void CaptioningRenderableModelWindow::SetAnchorID(AnchorID anchor) {
  if (anchor >= kAnchorID_TopLeft && anchor <= kAnchorID_BottomRight) mAnchorID = anchor;
}

void CaptioningRenderableModelWindow::GetAnchorPosition(int& horizontal, int& vertical, bool& relative) const {
  horizontal = mAnchorHorizontal;
  vertical = mAnchorVertical;
  relative = mAnchorRelative;
}

// Values are stored unchecked. The flag gives their unit: percent when relative, otherwise cells
// of the anchor grid. CalculateWindowPosition may later rewrite them.
void CaptioningRenderableModelWindow::SetAnchorPosition(int horizontal, int vertical, bool relative) {
  mAnchorHorizontal = horizontal;
  mAnchorVertical = vertical;
  mAnchorRelative = relative;
}

// Rows

CaptioningRenderableModelWindow::RowPtr CaptioningRenderableModelWindow::GetRow(int row) const {
  // Null can mean open captions, a row outside the grid or a slot nobody has created yet, so
  // callers have to test the result.
  if (mOpenCaptions || row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return nullptr;
  return mRows[static_cast<std::size_t>(row)];
}

// Puts an empty row into the slot, replacing whatever was there.
void CaptioningRenderableModelWindow::CreateRow(int row) {
  if (mOpenCaptions && mCaptionDrawAreaSize.y != 0) return;
  if (row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return;
  RowPtr& slot = mRows[static_cast<std::size_t>(row)];
  // Dropping comes first so that a replaced row can serve again at once: if this window alone owns
  // it and the spare list has space, it lands at the back of the list, where the loop below looks
  // first.
  DropRow(slot);
  // A copy of this window may hold the same spare rows: a spare is taken only while it is
  // still nobody else's. Emptied, it is as a new row: its old cells are in empty slots.
  while (!mSpareRows.empty()) {
    RowPtr spare = std::move(mSpareRows.back());
    mSpareRows.pop_back();
    if (spare.use_count() == 1) {
      spare->DeleteAllCells();
      slot = std::move(spare);
      return;
    }
  }
  slot = std::make_shared<CaptioningRenderableModelRow>(mGridColumnCount);
}

// Leaves the slot null in every case. The row is kept as a spare only if no one else holds it,
// since a reused row is emptied and another holder would lose its text. The list never grows past
// the number of grid rows.
void CaptioningRenderableModelWindow::DropRow(RowPtr& slot) {
  if (slot && slot.use_count() == 1 && mSpareRows.size() < mRows.size()) {
    mSpareRows.push_back(std::move(slot));
  }
  slot.reset();
}

CaptioningRenderableModelWindow::OpenRowPtr CaptioningRenderableModelWindow::GetOpenRow(std::uint64_t key) const {
  const auto it = mOpenRows.find(key);
  return it == mOpenRows.end() ? nullptr : it->second;
}

// Turns the position, a fraction of the draw area, into pixels: 3/4 down an area 720 high starts
// at 540. Without open captions nothing is created and kNoOpenRow comes back.
std::uint64_t CaptioningRenderableModelWindow::CreateOpenRow(Position position, const ParagraphStyleAttributes&) {
  if (!mOpenCaptions) return kNoOpenRow;
  const int horizontalStart = ScaleNearest(position.GetX(), mCaptionDrawAreaSize.x);
  const int verticalStart = ScaleNearest(position.GetY(), mCaptionDrawAreaSize.y);
  // The current size serves as the key, giving 0, 1, 2 in order of creation. This relies on
  // entries not being erased singly, or a key still in use could be handed out again.
  const std::uint64_t key = mOpenRows.size();
  mOpenRows[key] = std::make_shared<CaptioningRenderableOpenRow>(verticalStart, horizontalStart);
  return key;
}

// Both ends are inclusive, and a last row before the first is raised to it: ClearRows(3, 1) clears
// row 3. A first row past the end clears nothing, as does a window without slots.
void CaptioningRenderableModelWindow::ClearRows(int first, int last) {
  const int n = static_cast<int>(mRows.size());
  const int from = std::clamp(first, 0, n);
  const int to = std::min(std::max(last, from), n - 1);
  for (int i = from; i <= to; ++i) DropRow(mRows[static_cast<std::size_t>(i)]);
}

// Empties the rows but keeps them in place, unlike ClearRows, which leaves null slots.
void CaptioningRenderableModelWindow::ClearText() {
  for (const auto& row : mRows) {
    if (row) row->DeleteAllCells();
  }
  for (const auto& [key, openRow] : mOpenRows) {
    if (openRow) openRow->DeleteAllOpenSpans();
  }
}

// Scrolls up by one and keeps only the bottom rows. With 15 rows and keep at 3, rows 0 to 11 are
// cleared, 12 and 13 hold the text that moved up and 14 is free for the new line. A keep of 0 or
// less clears everything.
void CaptioningRenderableModelWindow::RollUpRows(int keep) {
  if (mRows.empty()) return;
  ShiftRows(-1);
  const std::int64_t cleared = std::int64_t(mRows.size()) - keep;
  // The test is needed because ClearRows(0, -1) would still clear row 0.
  if (cleared >= 1) ClearRows(0, static_cast<int>(std::min<std::int64_t>(cleared, std::int64_t(mRows.size()))) - 1);
}

// Negative moves rows up, positive moves them down, and slots left behind become null. The 64-bit
// copy lets the lowest int be negated without overflow.
void CaptioningRenderableModelWindow::ShiftRows(int k) {
  const std::int64_t n = static_cast<std::int64_t>(mRows.size());
  const std::int64_t shift = k;
  // The rows pushed out of the grid go first; the rest move into their slots.
  if (shift < 0) {
    const std::int64_t gone = std::min(-shift, n);
    for (std::int64_t i = 0; i < gone; ++i) DropRow(mRows[std::size_t(i)]);
    // Runs upwards so that each source slot is read before it is overwritten; the downward shift
    // below runs backwards for the same reason.
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t from = i - shift;
      mRows[std::size_t(i)] = from < n ? std::move(mRows[std::size_t(from)]) : nullptr;
    }
  } else if (shift > 0) {
    const std::int64_t gone = std::min(shift, n);
    for (std::int64_t i = n - gone; i < n; ++i) DropRow(mRows[std::size_t(i)]);
    for (std::int64_t i = n - 1; i >= 0; --i) {
      const std::int64_t from = i - shift;
      mRows[std::size_t(i)] = from >= 0 ? std::move(mRows[std::size_t(from)]) : nullptr;
    }
  }
}

// Placement

void CaptioningRenderableModelWindow::GetWindowLeftTopPoint(kivcore::geom::PointT<int>& point) const {
  point.x = ScaleNearest(mPosition.GetX(), mGridColumnCount);
  if (point.x >= mGridColumnCount) point.x = 0;
  point.y = ScaleNearest(mPosition.GetY(), mGridRowCount);
  if (point.y >= mGridRowCount) point.y = mGridRowCount - 1;
}

// Stores the window's top left corner as fractions of the display area, taken from the anchor and
// the used rows and columns. Sums stay exact fractions; rounding to anchor grid cells is only for
// the edge tests. A window that gets moved also has its anchor rewritten, so a repeated call
// starts from the corrected place.
void CaptioningRenderableModelWindow::CalculateWindowPosition(int rowCount, int columnCount, CaptionType) {
  // A window without a grid has no size to place.
  if (mGridRowCount <= 0 || mGridColumnCount <= 0) return;
  const bool wide = IsCEA708(mStreamFormat) && mGridColumnCount == GetCaptionColumns(mStreamFormat, true);
  const int gridColumns = wide ? kAnchorGridColumnsWide : kAnchorGridColumns;
  const Fraction ax(mAnchorHorizontal, mAnchorRelative ? kPercent : gridColumns);
  const Fraction ay(mAnchorVertical, mAnchorRelative ? kPercent : kAnchorGridRows);
  // Used size as a share of the grid, at most the whole: 3 rows of 15 give 1/5, which is 15 of the
  // 75 anchor rows.
  const Fraction w(std::min(mGridColumnCount, columnCount), mGridColumnCount);
  const Fraction h(std::min(mGridRowCount, rowCount), mGridRowCount);

  // The anchor's column of the 3 x 3 points takes off none, half or all of the width; its
  // row the same of the height.
  Fraction x(0);
  Fraction y(0);
  if (detail::IsGridAnchor(static_cast<ParagraphStyleAttributes::AnchorID>(mAnchorID))) {
    // For anchor 7, 7 % 3 is 1 and takes off half the width, while 7 / 3 is 2 and takes off the
    // full height.
    x = ax - w * Fraction(mAnchorID % 3, 2);
    y = ay - h * Fraction(mAnchorID / 3, 2);
  }

  int top = ValueWithScale(y, kAnchorGridRows, true);
  const int bottom = ValueWithScale(y + h, kAnchorGridRows, true);
  const int left = ValueWithScale(x, gridColumns, true);
  const int right = ValueWithScale(x + w, gridColumns, true);
  const int height = bottom - top;
  const int width = right - left;

  bool movedVertically = false;
  // Slides a window that runs off the bottom up until it ends at the last row. Anchor 0 at row 70
  // with a height of 15 would end at 85, so the top becomes 60 and y becomes 4/5.
  if (bottom > kAnchorGridRows) {
    top = kAnchorGridRows - height;
    y = Fraction(top, kAnchorGridRows);
    movedVertically = true;
  }
  if (top < 0) {
    top = 0;
    y = 0;
    movedVertically = true;
  }
  // The rewritten anchor stays in the units its relative flag names: a percentage anchor
  // read back as grid cells would put a regrown window far off.
  if (movedVertically) {
    // Finds where the anchor point now lies on the moved window. Multiplying before halving
    // matters, as an integer 1 / 2 would be 0. In the example above the new anchor is row 60, or
    // 80 when relative.
    const int row = detail::IsGridAnchor(static_cast<ParagraphStyleAttributes::AnchorID>(mAnchorID))
                        ? top + height * (mAnchorID / 3) / 2
                        : 0;
    mAnchorVertical = mAnchorRelative ? ValueWithScale(Fraction(row, kAnchorGridRows), kPercent, true) : row;
  }
  if (left < 0) {
    x = 0;
    const int column = detail::IsGridAnchor(static_cast<ParagraphStyleAttributes::AnchorID>(mAnchorID))
                           ? width * (mAnchorID % 3) / 2
                           : 0;
    mAnchorHorizontal = mAnchorRelative ? ValueWithScale(Fraction(column, gridColumns), kPercent, true) : column;
  }
  mPosition = Position(x, y);
}

// The border is removed whatever the number. Style 0 otherwise only sets a black fill, and numbers
// outside the table leave the remaining settings as they were.
void CaptioningRenderableModelWindow::SetWindowStyle(int style) {
  mBorderType = ParagraphStyleAttributes::kBorderType_None;
  if (style == 0) mFillColor = kCaptioningColor_Black;
  if (style < 1 || style > static_cast<int>(kPredefinedWindowStyles.size())) return;
  const PredefinedWindowStyle& predefined = kPredefinedWindowStyles[static_cast<std::size_t>(style - 1)];
  mJustification = predefined.justification;
  mPrintDirection = predefined.print;
  mScrollDirection = predefined.scroll;
  mFillColor = predefined.fill;
}

// Copies and hashes

std::shared_ptr<CaptioningRenderableModelWindow> CaptioningRenderableModelWindow::Clone() const {
  auto copy = std::make_shared<CaptioningRenderableModelWindow>(*this);
  // Copying shared the spare rows and raised their use counts. Letting go of them here lets the
  // original reuse them again.
  copy->mSpareRows.clear();
  for (auto& row : copy->mRows) {
    // Replaces each shared pointer with a copy of its row, so that changes to one window do not
    // show in the other.
    if (row) row = row->Clone();
  }
  for (auto& [key, openRow] : copy->mOpenRows) {
    if (openRow) openRow = openRow->Clone();
  }
  return copy;
}

// Feeds the caller's mixer instead of returning a result. The order of the calls is part of the
// hash. The computed position and the spare rows stay out.
void CaptioningRenderableModelWindow::CalculateHash(HashValueMixerState& state) const {
  UpdateHashValue(state, std::int32_t(mWindowID));
  UpdateHashValue(state, std::int32_t(mPriority));
  UpdateHashValue(state, std::int32_t(mAnchorID));
  UpdateHashValue(state, std::int32_t(mAnchorHorizontal));
  UpdateHashValue(state, std::int32_t(mAnchorVertical));
  UpdateHashValue(state, mAnchorRelative);
  UpdateHashValue(state, mVisible);
  for (std::size_t i = 0; i < mRows.size(); ++i) {
    // A null slot adds nothing, but a created row without cells still adds its name and index, so
    // the two states hash differently.
    if (mRows[i]) UpdateHashGuid(state, mRows[i]->CalculateHash(i));
  }
  for (const auto& [key, openRow] : mOpenRows) {
    if (openRow) UpdateHashGuid(state, openRow->CalculateHash(key));
  }
  UpdateHashValue(state, std::int32_t(mPen.GetXPosition()));
  UpdateHashValue(state, std::int32_t(mPen.GetYPosition()));
  UpdateHashValue(state, std::int32_t(mPen.GetMaxColumns()));
  UpdateHashValue(state, std::int32_t(mPen.GetMaxRows()));
  detail::UpdateHashColor(state, mFillColor);
  detail::UpdateHashColor(state, mBorderColor);
  UpdateHashValue(state, std::int32_t(mBorderType));
  UpdateHashValue(state, std::int32_t(mJustification));
  UpdateHashValue(state, std::int32_t(mPrintDirection));
  UpdateHashValue(state, std::int32_t(mScrollDirection));
  UpdateHashValue(state, std::int32_t(mPaintingStyle));
}

}  // namespace kivcaptioning
