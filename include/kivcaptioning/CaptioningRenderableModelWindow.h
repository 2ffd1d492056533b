#pragma once
// One decoder window of the display model, in the sense of CEA-708: an anchor on the caption
// area, a size in rows and columns, fill and border, text direction, a pen, and the text as
// rows of cells (grid formats) or as free-positioned open rows (open subtitles).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningRenderableOpenRow.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcaptioning/TextAttributes.h"
#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivcore/Hash.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class CaptioningRenderableModel;
class CaptioningRenderableModelEditor;

// The CEA-708 justify value plus one.
enum CaptioningJustification : std::int32_t {
  kCaptioningJustification_None = 0,
  kCaptioningJustification_Left = 1,
  kCaptioningJustification_Right = 2,
  kCaptioningJustification_Center = 3,
  kCaptioningJustification_Full = 4,
};

// How the CEA-608 decoder is filling a window; CEA-708 windows keep kPaintingStyle_None.
enum PaintingStyle : std::int32_t {
  kPaintingStyle_None = 0,
  kPaintingStyle_RollUp2 = 1,
  kPaintingStyle_RollUp3 = 2,
  kPaintingStyle_RollUp4 = 3,
  kPaintingStyle_PaintOn = 4,
  kPaintingStyle_PopOn = 5,
  kPaintingStyle_Text = 6,
  // What the editor reports when there is no current window.
  kPaintingStyle_NoWindow = 8,
};

// A window's cursor: the column and row where the next character goes.
class KIVCAPTIONING_API CaptionPen {
 public:
  // The grid of the undefined stream format.
  CaptionPen();

  int GetXPosition() const { return mX; }
  int GetYPosition() const { return mY; }
  int GetMaxColumns() const { return mMaxColumns; }
  int GetMaxRows() const { return mMaxRows; }
  void SetMaxColumns(int columns) { mMaxColumns = columns; }
  void SetMaxRows(int rows) { mMaxRows = rows; }

  // A position outside the pen's range changes nothing.
  void SetXPosition(int x) {
    if (x >= 0 && x < mMaxColumns) mX = x;
  }
  void SetYPosition(int y) {
    if (y >= 0 && y < mMaxRows) mY = y;
  }
  void ResetXPosition() { mX = 0; }
  void ResetYPosition() { mY = 0; }

  // With wrap the pen runs on to the next (or previous) row and round the grid; without it
  // the pen stops at the first or last column or row.
  void IncrementXPosition(bool wrap) {
    if (!wrap) {
      if (mX < mMaxColumns - 1) ++mX;
      return;
    }
    if (++mX >= mMaxColumns) {
      mX = 0;
      if (++mY >= mMaxRows) mY = 0;
    }
  }
  void DecrementXPosition(bool wrap) {
    if (!wrap) {
      if (mX > 0) --mX;
      return;
    }
    if (--mX < 0) {
      mX = mMaxColumns - 1;
      if (--mY < 0) mY = mMaxRows - 1;
    }
  }
  void IncrementYPosition(bool wrap) {
    if (!wrap) {
      if (mY < mMaxRows - 1) ++mY;
      return;
    }
    if (++mY >= mMaxRows) mY = 0;
  }
  void DecrementYPosition(bool wrap) {
    if (!wrap) {
      if (mY > 0) --mY;
      return;
    }
    if (--mY < 0) mY = mMaxRows - 1;
  }

 private:
  int mX = 0;
  int mY = 0;
  int mMaxColumns;
  int mMaxRows;
};

static_assert(std::is_trivially_copyable_v<TextAttributes>, "cells copy their style as bytes");

class KIVCAPTIONING_API CaptioningRenderableModelCell {
 public:
  CaptioningRenderableModelCell() = default;

  // The style is copied byte for byte, padding too, so that the cells written with one pen
  // hold the same bytes and a reader can tell runs apart by their bytes alone.
  void SetCharacter(const kivcore::UTF16Char& c, const TextAttributes& attributes) {
    mCharacter = c;
    if (&attributes != &mTextAttributes) std::memcpy(&mTextAttributes, &attributes, sizeof attributes);
  }
  kivcore::UTF16Char GetCharacter() const { return mCharacter; }
  const TextAttributes& GetTextAttributes() const { return mTextAttributes; }

  std::shared_ptr<CaptioningRenderableModelCell> Clone() const;
  // index is the cell's column.
  kivcore::utility::Guid CalculateHash(std::uint64_t index) const;

 private:
  TextAttributes mTextAttributes;
  // Creators store the character at once; a blank until then.
  kivcore::UTF16Char mCharacter = u' ';
};

// A row holds its cells by value, one per column; a column whose cell was never made or was
// deleted is an empty slot. Pointers to a row's cells stay valid until the row next changes.
// As characters are written the row also records their style runs, so that a reader can
// tell where the style changes without comparing the styles of neighbouring cells.
class KIVCAPTIONING_API CaptioningRenderableModelRow {
 public:
  using CellPtr = const CaptioningRenderableModelCell*;

  // A negative count gives a row without columns.
  explicit CaptioningRenderableModelRow(int columns);

  // Null for an empty slot and for a column outside the row.
  const CaptioningRenderableModelCell* GetCell(int column) const {
    if (column < 0 || column >= mColumnCount) return nullptr;
    const auto slot = static_cast<std::size_t>(column);
    return mRuns[slot] != 0 ? &mCells[slot] : nullptr;
  }
  // A cell handed out for writing may take any style, so the row stops vouching for its
  // runs until its cells are next deleted all at once.
  CaptioningRenderableModelCell* GetCell(int column) {
    mRunsKnown = false;
    return const_cast<CaptioningRenderableModelCell*>(std::as_const(*this).GetCell(column));
  }
  // One entry per column, null for an empty one.
  void GetCells(std::vector<CellPtr>& cells) const;
  int GetColumnCount() const { return mColumnCount; }
  // Whether no slot holds a cell.
  bool IsBlank() const { return mCellCount == 0; }
  // Replaces the slot with a new default cell; a column outside the row is ignored.
  void CreateCell(int column);
  void DeleteCell(int column);
  void DeleteAllCells();

  // The style run of a column: 0 for an empty slot or a column outside the row. While
  // HasStyleRuns holds, cells of one run hold the same style byte for byte; cells of two
  // runs may still hold equal styles.
  std::uint8_t GetStyleRun(int column) const {
    return column >= 0 && column < mColumnCount ? mRuns[static_cast<std::size_t>(column)] : std::uint8_t{0};
  }
  bool HasStyleRuns() const { return mRunsKnown; }
  // The characters of the cells after `column` in its run, up to `end`, into out (room for
  // end - column - 1); returns the first column after them. None for an empty slot or while
  // the row does not vouch for its runs.
  int CopyRunCharacters(int column, int end, kivcore::UTF16Char* out) const {
    const int last = std::min(end, mColumnCount);
    if (column < 0 || column >= last) return std::max(column, last);
    const auto first = static_cast<std::size_t>(column);
    const std::uint8_t run = mRuns[first];
    auto next = first + 1;
    if (run == 0 || !mRunsKnown) return static_cast<int>(next);
    next = RunEnd(next, static_cast<std::size_t>(last), run);
    std::copy(mCharacters.begin() + static_cast<std::ptrdiff_t>(first + 1),
              mCharacters.begin() + static_cast<std::ptrdiff_t>(next), out);
    return static_cast<int>(next);
  }

  // Copies and clones both copy the cells.
  std::shared_ptr<CaptioningRenderableModelRow> Clone() const;
  // index is the row's slot in its window; the column count is not mixed.
  kivcore::utility::Guid CalculateHash(std::uint64_t index) const;

 private:
  friend class CaptioningRenderableModelEditor;

  // Stores the character and style in the column's cell, making it when the slot is empty;
  // false for a column outside the row. A character of the style of the one to its left
  // joins that one's run, as text written left to right mostly does. run is the run of the
  // write before when that one had this very style (0 when not known), and becomes this
  // write's: a left neighbour in it needs no comparing. Without join the character takes a
  // run of its own.
  bool WriteCell(int column, kivcore::UTF16Char c, const TextAttributes& attributes, std::uint8_t& run,
                 bool join = true) {
    if (column < 0 || column >= mColumnCount) return false;
    const auto slot = static_cast<std::size_t>(column);
    const std::uint8_t left = slot > 0 && join ? mRuns[slot - 1] : std::uint8_t{0};
    if (left == 0 || (left != run && !mCells[slot - 1].GetTextAttributes().HasSameBytes(attributes))) {
      run = NewRun();
    } else {
      run = left;
    }
    if (mRuns[slot] == 0) ++mCellCount;
    mRuns[slot] = run;
    mCells[slot].SetCharacter(c, attributes);
    mCharacters[slot] = c;
    return true;
  }
  // WriteCell of each of count (at least one) characters at the pen, the pen stepping right
  // after each, when all of them land in the row before the pen reaches its last column:
  // each after the first joins the first one's run. False, and nothing written, otherwise.
  bool WriteAlongRow(CaptionPen& pen, const kivcore::UTF16Char* text, std::size_t count,
                     const TextAttributes& attributes) {
    const int x = pen.GetXPosition();
    const int lastColumn = pen.GetMaxColumns() - 1;
    const std::int64_t room = std::min<std::int64_t>(mColumnCount, std::int64_t{lastColumn} + 1) - x;
    if (count == 0 || x < 0 || static_cast<std::int64_t>(count) > room) return false;
    const auto first = static_cast<std::size_t>(x);
    const std::uint8_t left = first > 0 ? mRuns[first - 1] : std::uint8_t{0};
    const std::uint8_t run =
        left != 0 && mCells[first - 1].GetTextAttributes().HasSameBytes(attributes) ? left : NewRun();
    // Through locals: a cell's bytes might be the row's own fields, or the style, for all the
    // compiler knows. The style's copy takes its padding too.
    std::uint8_t* const runs = mRuns.data() + first;
    CaptioningRenderableModelCell* const cells = mCells.data() + first;
    kivcore::UTF16Char* const characters = mCharacters.data() + first;
    TextAttributes style;
    std::memcpy(&style, &attributes, sizeof style);
    int made = 0;
    for (std::size_t k = 0; k < count; ++k) {
      made += runs[k] == 0 ? 1 : 0;
      runs[k] = run;
      characters[k] = text[k];
      cells[k].SetCharacter(text[k], style);
    }
    mCellCount += made;
    pen.SetXPosition(std::min(x + static_cast<int>(count), lastColumn));
    return true;
  }
  // The first slot from `from` on, before `last`, that is not in `run`: eight slots a step.
  std::size_t RunEnd(std::size_t from, std::size_t last, std::uint8_t run) const {
    const std::uint64_t pattern = std::uint64_t{0x0101010101010101} * run;
    for (; from + 8 <= last; from += 8) {
      std::uint64_t slots;
      std::memcpy(&slots, mRuns.data() + from, sizeof slots);
      if (const std::uint64_t differ = slots ^ pattern) {
        const int bits =
            std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
        return from + static_cast<std::size_t>(bits / 8);
      }
    }
    while (from < last && mRuns[from] == run) ++from;
    return from;
  }
  // A run no cell of the row is in.
  std::uint8_t NewRun() { return mNextRun != 0 ? mNextRun++ : RenumberRuns(); }
  // When the numbers run out: the runs of the cells renumbered from 1, and a new one.
  std::uint8_t RenumberRuns();

  int mColumnCount;
  int mCellCount = 0;
  std::vector<CaptioningRenderableModelCell> mCells;
  // Each slot's style run; 0 where the slot holds no cell.
  std::vector<std::uint8_t> mRuns;
  // The cells' characters side by side, so that a run's text is one copy; kept by the
  // writes above, and true while the row vouches for its runs.
  std::vector<kivcore::UTF16Char> mCharacters;
  std::uint8_t mNextRun = 1;
  bool mRunsKnown = true;
};

class KIVCAPTIONING_API CaptioningRenderableModelWindow {
 public:
  // The CEA-708 anchor points, row by row.
  enum AnchorID : std::int32_t {
    kAnchorID_TopLeft = 0,
    kAnchorID_TopCenter = 1,
    kAnchorID_TopRight = 2,
    kAnchorID_MiddleLeft = 3,
    kAnchorID_MiddleCenter = 4,
    kAnchorID_MiddleRight = 5,
    kAnchorID_BottomLeft = 6,
    kAnchorID_BottomCenter = 7,
    kAnchorID_BottomRight = 8,
  };
  using BorderType = ParagraphStyleAttributes::BorderType;
  using RowPtr = std::shared_ptr<CaptioningRenderableModelRow>;
  using OpenRowPtr = std::shared_ptr<CaptioningRenderableOpenRow>;
  using OpenRowMap = std::map<std::uint64_t, OpenRowPtr>;

  // The key CreateOpenRow returns when it makes no row.
  static constexpr std::uint64_t kNoOpenRow = ~std::uint64_t{0};

  // rows and columns fix the grid for the window's life. An open-subtitle window with a
  // draw area has no grid rows: its text lives in open rows.
  CaptioningRenderableModelWindow(StreamFormat format, int rows, int columns, float captionsAreaRatio,
                                  kivcore::geom::PointT<int> drawAreaSize);

  int GetWindowID() const { return mWindowID; }
  int GetWindowPriority() const { return mPriority; }
  // Only 0 to 7.
  void SetWindowPriority(int priority);
  AnchorID GetAnchorID() const { return mAnchorID; }
  // Only 0 to 8.
  void SetAnchorID(AnchorID anchor);
  // relative: percentages of the caption area; otherwise cells of the CEA-708 anchor grid.
  void GetAnchorPosition(int& horizontal, int& vertical, bool& relative) const;
  void SetAnchorPosition(int horizontal, int vertical, bool relative);
  // The top-left corner as fractions of the caption area.
  Position GetPosition() const { return mPosition; }
  bool GetVisible() const { return mVisible; }
  void SetVisible(bool visible) { mVisible = visible; }
  float GetCaptionsAreaRatio() const { return mCaptionsAreaRatio; }
  void SetCaptionsAreaRatio(float ratio) { mCaptionsAreaRatio = ratio; }
  kivcore::geom::PointT<int> GetCaptionDrawAreaSize() const { return mCaptionDrawAreaSize; }
  CaptioningColor GetFillColor() const { return mFillColor; }
  void SetFillColor(const CaptioningColor& color) { mFillColor = color; }
  CaptioningColor GetBorderColor() const { return mBorderColor; }
  void SetBorderColor(const CaptioningColor& color) { mBorderColor = color; }
  BorderType GetBorderType() const { return mBorderType; }
  void SetBorderType(BorderType type) { mBorderType = type; }
  CaptioningJustification GetWindowJustification() const { return mJustification; }
  void SetWindowJustification(CaptioningJustification justification) { mJustification = justification; }
  PrintDirection GetPrintDirection() const { return mPrintDirection; }
  void SetPrintDirection(PrintDirection direction) { mPrintDirection = direction; }
  ScrollDirection GetScrollDirection() const { return mScrollDirection; }
  void SetScrollDirection(ScrollDirection direction) { mScrollDirection = direction; }
  PaintingStyle GetPaintingStyle() const { return mPaintingStyle; }
  void SetPaintingStyle(PaintingStyle style) { mPaintingStyle = style; }
  // The pen's limits: the window's bottom and right edges in model cells.
  int GetRowCount() const { return mPen.GetMaxRows(); }
  void SetRowCount(int rows) { mPen.SetMaxRows(rows); }
  int GetColumnCount() const { return mPen.GetMaxColumns(); }
  void SetColumnCount(int columns) { mPen.SetMaxColumns(columns); }

  // Null for an empty slot, an index outside the grid, and any open-subtitle window.
  RowPtr GetRow(int row) const;
  void GetRows(std::vector<RowPtr>& rows) const { rows = mRows; }
  // The same without a copy: valid until the window next changes.
  const std::vector<RowPtr>& GetRowSlots() const { return mRows; }
  // Replaces the slot with a new empty row; an index outside the grid is ignored. A row this
  // window dropped earlier, that nobody else holds, serves as the new one.
  void CreateRow(int row);

  OpenRowPtr GetOpenRow(std::uint64_t key) const;
  void GetOpenRows(OpenRowMap& rows) const { rows = mOpenRows; }
  // A new open row at the position scaled to the draw area, under the next key, which it
  // returns; kNoOpenRow (and nothing made) for a window that is not open subtitles.
  std::uint64_t CreateOpenRow(Position position, const ParagraphStyleAttributes& style);

  // The window's top-left cell on the grid.
  void GetWindowLeftTopPoint(kivcore::geom::PointT<int>& point) const;
  // Places the window from its anchor for a size of rowCount by columnCount cells, moving it
  // back inside the caption area at the top, bottom and left. The caption type is not used.
  void CalculateWindowPosition(int rowCount, int columnCount, CaptionType type);
  // A CEA-708 predefined window style (1 to 7, 0 only sets the fill); always resets the border.
  void SetWindowStyle(int style);

  // Row slots from first to last (clamped into the grid) are emptied.
  void ClearRows(int first, int last);
  // Every row and open row loses its text; the rows themselves stay.
  void ClearText();
  // Moves the text up one row and keeps at most keep - 1 rows above an empty bottom row.
  void RollUpRows(int keep);
  // Moves the rows down by k (up for a negative k), emptying the slots left behind.
  void ShiftRows(int k);

  // Copies the fields and shares the rows; Clone copies the rows too.
  CaptioningRenderableModelWindow(const CaptioningRenderableModelWindow&) = default;
  CaptioningRenderableModelWindow& operator=(const CaptioningRenderableModelWindow&) = default;
  std::shared_ptr<CaptioningRenderableModelWindow> Clone() const;

  // Position, ratio, format, grid size and draw area are not mixed.
  void CalculateHash(kivcore::utility::HashValueMixerState& state) const;

 private:
  friend class CaptioningRenderableModel;
  friend class CaptioningRenderableModelEditor;

  // Only 0 to 7: the window's slot in its model.
  void SetWindowID(int id);
  // GetRow without a count taken on the row.
  CaptioningRenderableModelRow* RowAt(int row) const {
    if (mOpenCaptions || row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return nullptr;
    return mRows[static_cast<std::size_t>(row)].get();
  }
  CaptionPen& GetPen() { return mPen; }
  // Empties the slot. A row nobody else holds is kept, up to one a grid row, for CreateRow to
  // take again: rows come and go with every roll-up line, and each is a large heap block.
  void DropRow(RowPtr& slot);

  int mWindowID = -1;
  int mPriority = 0;
  AnchorID mAnchorID = kAnchorID_TopLeft;
  int mAnchorHorizontal = 50;
  int mAnchorVertical = 50;
  bool mAnchorRelative = true;
  Position mPosition{0, 0};
  float mCaptionsAreaRatio;
  bool mVisible = false;
  OpenRowMap mOpenRows;
  std::vector<RowPtr> mRows;
  // Rows dropped from the grid, each held by nothing else when it was dropped.
  std::vector<RowPtr> mSpareRows;
  CaptionPen mPen;
  CaptioningColor mFillColor = kCaptioningColor_Black;
  CaptioningColor mBorderColor = kCaptioningColor_Transparent;
  BorderType mBorderType = ParagraphStyleAttributes::kBorderType_None;
  CaptioningJustification mJustification = kCaptioningJustification_Left;
  PrintDirection mPrintDirection = kPrintDirection_LeftToRight;
  ScrollDirection mScrollDirection = kScrollDirection_BottomToTop;
  PaintingStyle mPaintingStyle = kPaintingStyle_None;
  StreamFormat mStreamFormat;
  // IsOpenCaptions of the format, asked once.
  bool mOpenCaptions;
  int mGridRowCount;
  int mGridColumnCount;
  kivcore::geom::PointT<int> mCaptionDrawAreaSize;
};

}  // namespace kivcaptioning
