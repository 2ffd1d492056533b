/*
 * Carries out the caption commands that change a CaptioningRenderableModel: choosing and clearing
 * windows, setting the pen's style and place, and writing or deleting text. The pen style lives in
 * the model and the pen position in the window, so a new editor on the same model goes on where
 * the last one stopped. A window must be made current before text can be written. Calls that find
 * no window do nothing or return false, zero or a null key. Text goes into cells at the pen,
 * except for open captions, whose spans go into open rows found by key.
 */
#include "kivcaptioning/CaptioningRenderableModelEditor.h"

#include <array>
#include <cstddef>
#include <utility>

#include "kivcore/Geometry.h"

namespace kivcaptioning {

namespace {

// An id for ClearWindow that stands for the current window; being negative, it cannot clash with a
// slot number.
constexpr int kClearCurrentWindow = -2;

// The CEA-708 predefined pen styles 1 to 7.
struct PredefinedPenStyle {
  TextAttributes::GenericFontFamilyID family;
  TextAttributes::TextEdge edge;
  CaptioningColor background;
  // Only the styles with a uniform edge set its colour.
  bool setsEdgeColor;
};

// Entry 0 is style 1, so the order of the entries matters.
constexpr std::array<PredefinedPenStyle, 7> kPredefinedPenStyles{{
    {TextAttributes::kGenericFontFamily_Default, TextAttributes::kTextEdge_None, kCaptioningColor_Black, false},
    {TextAttributes::kGenericFontFamily_MonospacedWithSerifs, TextAttributes::kTextEdge_None, kCaptioningColor_Black,
     false},
    {TextAttributes::kGenericFontFamily_ProportionalWithSerifs, TextAttributes::kTextEdge_None,
     kCaptioningColor_Black, false},
    {TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs, TextAttributes::kTextEdge_None,
     kCaptioningColor_Black, false},
    {TextAttributes::kGenericFontFamily_ProportionalWithoutSerifs, TextAttributes::kTextEdge_None,
     kCaptioningColor_Black, false},
    {TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs, TextAttributes::kTextEdge_Uniform,
     kCaptioningColor_Transparent, true},
    {TextAttributes::kGenericFontFamily_ProportionalWithoutSerifs, TextAttributes::kTextEdge_Uniform,
     kCaptioningColor_Transparent, true},
}};

// Print and scroll directions are both tested with these two, so their enums must number the
// horizontal directions 0 and 1 and the vertical ones 2 and 3.
bool IsHorizontal(int direction) { return direction == 0 || direction == 1; }
bool IsVertical(int direction) { return direction == 2 || direction == 3; }

}  // namespace

CaptioningRenderableModelEditor::CaptioningRenderableModelEditor(ModelPtr model) : mModel(std::move(model)) {}

// Window choice and window state

void CaptioningRenderableModelEditor::SetCurrentWindow(int id) {
  // An id with no window behind it leaves no current window, and the calls that need one then have
  // no effect.
  if (mModel) mModel->mCurrentWindow = mModel->GetWindow(id);
}

void CaptioningRenderableModelEditor::DeleteWindow(int id) {
  if (!mModel) return;
  mModel->DeleteWindow(id);
  // Without this the shared pointer would keep the deleted window alive, and text would go on
  // being written to a window the model no longer holds.
  if (mModel->mCurrentWindow && mModel->mCurrentWindow->GetWindowID() == id) mModel->mCurrentWindow.reset();
}

void CaptioningRenderableModelEditor::ClearWindow(int id) {
  if (!mModel) return;
  const auto window = id == kClearCurrentWindow ? mModel->mCurrentWindow : mModel->GetWindow(id);
  if (window) window->ClearText();
}

void CaptioningRenderableModelEditor::ClearRows(int first, int last) {
  if (const auto window = CurrentWindow()) window->ClearRows(first, last);
}

void CaptioningRenderableModelEditor::ShiftRows(int k) {
  if (const auto window = CurrentWindow()) window->ShiftRows(k);
}

void CaptioningRenderableModelEditor::SetWindowFillColor(const CaptioningColor& color) {
  if (const auto window = CurrentWindow()) window->SetFillColor(color);
}

void CaptioningRenderableModelEditor::SetWindowBorderColor(const CaptioningColor& color) {
  if (const auto window = CurrentWindow()) window->SetBorderColor(color);
}

void CaptioningRenderableModelEditor::SetWindowBorderType(CaptioningRenderableModelWindow::BorderType type) {
  if (const auto window = CurrentWindow()) window->SetBorderType(type);
}

void CaptioningRenderableModelEditor::SetWindowJustification(CaptioningJustification justification) {
  if (const auto window = CurrentWindow()) window->SetWindowJustification(justification);
}

bool CaptioningRenderableModelEditor::GetCachedWindowVisible(int id) const {
  if (!mModel || id < 0 || id >= CaptioningRenderableModel::kMaxWindows) return true;
  // One bit per window id: with a mask of 5, windows 0 and 2 read as visible and window 1 does
  // not. An id outside the slots, or no model, counts as visible.
  return (mModel->mCachedWindowVisible >> id) & 1u;
}

void CaptioningRenderableModelEditor::SetCachedWindowVisible(int id, bool visible) {
  if (!mModel || id < 0 || id >= CaptioningRenderableModel::kMaxWindows) return;
  const auto bit = static_cast<std::uint8_t>(1u << id);
  mModel->mCachedWindowVisible = static_cast<std::uint8_t>(visible ? mModel->mCachedWindowVisible | bit
                                                                   : mModel->mCachedWindowVisible & ~bit);
}

// Pen style

TextAttributes& CaptioningRenderableModelEditor::GetTextAttributes() {
  // The caller gets a reference to the live pen, so changes through it affect the text that
  // follows. Without a model it refers to a spare style in the editor, which keeps the reference
  // valid.
  return mModel ? mModel->mPenAttributes : mNoModelPenAttributes;
}

void CaptioningRenderableModelEditor::SetForegroundColor(const CaptioningColor& color) {
  if (mModel) mModel->mPenAttributes.SetForegroundColor(color);
}

void CaptioningRenderableModelEditor::SetBackgroundColor(const CaptioningColor& color) {
  if (mModel) mModel->mPenAttributes.SetBackgroundColor(color);
}

void CaptioningRenderableModelEditor::SetForegroundEdgeColor(const CaptioningColor& color) {
  if (mModel) mModel->mPenAttributes.SetForegroundEdgeColor(color);
}

void CaptioningRenderableModelEditor::SetTextEdgeWidth(float width) {
  if (mModel) mModel->mPenAttributes.SetTextEdgeWidth(width);
}

// The text tag, rows used and edge width are left as they are.
void CaptioningRenderableModelEditor::SetPenStyle(int style) {
  // A number outside 1 to 7 leaves the pen as it was. Style 6 reads entry 5: monospaced without
  // serifs, a uniform black edge and a transparent background.
  if (!mModel || style < 1 || style > static_cast<int>(kPredefinedPenStyles.size())) return;
  const PredefinedPenStyle& predefined = kPredefinedPenStyles[static_cast<std::size_t>(style - 1)];
  TextAttributes& pen = mModel->mPenAttributes;
  pen.SetTextSize(TextAttributes::kTextSize_Standard);
  pen.SetTextOffset(TextAttributes::kTextOffset_Normal);
  pen.SetItalic(false);
  pen.SetUnderlined(false);
  pen.SetForegroundColor(kCaptioningColor_White);
  pen.SetGenericFontFamilyID(predefined.family);
  pen.SetTextEdge(predefined.edge);
  pen.SetBackgroundColor(predefined.background);
  // Styles 1 to 5 leave the old edge colour in the pen, where it applies again if an edge is
  // turned on later.
  if (predefined.setsEdgeColor) pen.SetForegroundEdgeColor(kCaptioningColor_Black);
}

// Pen position

void CaptioningRenderableModelEditor::SetPenXLocation(int x) {
  if (const auto window = ValidWindow()) window->GetPen().SetXPosition(x);
}

void CaptioningRenderableModelEditor::SetPenYLocation(int y) {
  const auto window = ValidWindow();
  // In text style a request for a row is ignored, while SetPenXLocation still works.
  if (window && window->GetPaintingStyle() != kPaintingStyle_Text) window->GetPen().SetYPosition(y);
}

void CaptioningRenderableModelEditor::ResetPenXLocation() {
  if (const auto window = ValidWindow()) window->GetPen().ResetXPosition();
}

void CaptioningRenderableModelEditor::ResetPenYLocation() {
  if (const auto window = ValidWindow()) window->GetPen().ResetYPosition();
}

// In these four, X means along the text and Y across its lines, not the screen's axes. With
// top-to-bottom print, IncrementPenXLocation changes the pen's row.
void CaptioningRenderableModelEditor::IncrementPenXLocation(bool wrap) { MovePen(true, true, wrap); }
void CaptioningRenderableModelEditor::DecrementPenXLocation(bool wrap) { MovePen(true, false, wrap); }
void CaptioningRenderableModelEditor::IncrementPenYLocation(bool wrap) { MovePen(false, true, wrap); }
void CaptioningRenderableModelEditor::DecrementPenYLocation(bool wrap) { MovePen(false, false, wrap); }

// Text runs along the print direction; lines follow each other across it. Right-to-left and
// bottom-to-top text runs backwards on both axes.
inline void CaptioningRenderableModelEditor::MovePenIn(CaptioningRenderableModelWindow& window, bool along,
                                                       bool forward, bool wrap) {
  const int print = window.GetPrintDirection();
  const int scroll = window.GetScrollDirection();
  bool horizontalText = false;
  // Print and scroll must lie on different axes; if both are horizontal or both vertical, the pen
  // does not move.
  if (IsHorizontal(print) && IsVertical(scroll)) {
    horizontalText = true;
  } else if (!(IsVertical(print) && IsHorizontal(scroll))) {
    return;
  }
  const bool reversed = print == kPrintDirection_RightToLeft || print == kPrintDirection_BottomToTop;
  // Forward in right-to-left text gives true against true, so the column goes down; backward gives
  // false against true, so it goes up.
  const bool increment = forward != reversed;
  CaptionPen& pen = window.GetPen();
  // Equal values mean a move along horizontal text or across vertical text, and both of those
  // change the column. The other two cases change the row.
  if (along == horizontalText) {
    increment ? pen.IncrementXPosition(wrap) : pen.DecrementXPosition(wrap);
  } else {
    increment ? pen.IncrementYPosition(wrap) : pen.DecrementYPosition(wrap);
  }
}

void CaptioningRenderableModelEditor::MovePen(bool along, bool forward, bool wrap) {
  if (const auto window = ValidWindow()) MovePenIn(*window, along, forward, wrap);
}

void CaptioningRenderableModelEditor::ClearToLeftTop(CaptioningRenderableModelWindow& window) {
  window.ClearText();
  kivcore::geom::PointT<int> leftTop;
  window.GetWindowLeftTopPoint(leftTop);
  // The pen setters work on the current window and not on the argument, so callers must pass the
  // current window.
  SetPenXLocation(leftTop.x);
  SetPenYLocation(leftTop.y);
}

void CaptioningRenderableModelEditor::SetPrintDirection(PrintDirection direction) {
  const auto window = CurrentWindow();
  // Setting the direction a window already has must return here, or repeating the command would
  // wipe its text.
  if (!window || direction == window->GetPrintDirection()) return;
  ClearToLeftTop(*window);
  window->SetPrintDirection(direction);
  // The scroll direction is put on the other axis, since MovePenIn needs the two to differ. This
  // overrides a scroll direction set earlier.
  if (IsHorizontal(direction)) window->SetScrollDirection(kScrollDirection_BottomToTop);
  if (IsVertical(direction)) window->SetScrollDirection(kScrollDirection_LeftToRight);
}

void CaptioningRenderableModelEditor::SetScrollDirection(ScrollDirection direction) {
  const auto window = CurrentWindow();
  if (!window || direction == window->GetScrollDirection()) return;
  ClearToLeftTop(*window);
  window->SetScrollDirection(direction);
  // The mirror of SetPrintDirection: a horizontal scroll forces top-to-bottom print and a vertical
  // one left-to-right, so whichever of the two changes last decides both.
  if (IsHorizontal(direction)) window->SetPrintDirection(kPrintDirection_TopToBottom);
  if (IsVertical(direction)) window->SetPrintDirection(kPrintDirection_LeftToRight);
}

// Text

inline bool CaptioningRenderableModelEditor::WriteAtPen(CaptioningRenderableModelWindow& window, kivcore::UTF16Char c,
                                                        const TextAttributes& attributes, LastWrite& last,
                                                        bool join) {
  const CaptionPen& pen = window.GetPen();
  CaptioningRenderableModelRow* row = window.RowAt(pen.GetYPosition());
  // Rows are made when first written to. If there is still no row after CreateRow, the character
  // is dropped and the pen stays.
  if (!row) {
    window.CreateRow(pen.GetYPosition());
    row = window.RowAt(pen.GetYPosition());
    if (!row) return false;
  }
  // Runs are numbered row by row.
  std::uint8_t run = last.row == row ? last.run : std::uint8_t{0};
  if (!row->WriteCell(pen.GetXPosition(), c, attributes, run, join)) return false;
  last = {row, run};
  // The pen moves after the cell is written, so a failed write leaves it in place. It does not
  // wrap, so text too long for its line does not run on into the next.
  MovePenIn(window, true, true, false);
  return true;
}

// A lone character takes a run of its own unless the model's screen is read by its runs:
// comparing its style with its neighbour's costs a writer that nobody reads that way.
bool CaptioningRenderableModelEditor::SetCharacter(const kivcore::UTF16Char& c, const TextAttributes& attributes) {
  const auto window = ValidWindow();
  if (!window) return false;
  // Open subtitles keep their text in open rows, never in cells.
  if (mModel->mOpenCaptions) return true;
  // Starts empty, so no run is carried over from an earlier call; joining is left to the last
  // argument, which is true for CEA-608 formats.
  LastWrite none;
  return WriteAtPen(*window, c, attributes, none, mModel->mJoinsStyleRuns);
}

std::size_t CaptioningRenderableModelEditor::SetCharactersOneByOne(const kivcore::UTF16Char* text, std::size_t count,
                                                                  const TextAttributes& attributes) {
  const auto window = ValidWindow();
  if (!window || count == 0) return 0;
  // Open subtitles keep their text in open rows, never in cells.
  if (mModel->mOpenCaptions) return count;
  // The style stays as it is between the characters, so each one after the first joins the
  // run of the one before without a comparison when it lands beside it.
  LastWrite last;
  // The shortcut below holds for left-to-right text with lines stacked vertically. Other
  // directions place each character through WriteAtPen, and one that fails is skipped without
  // ending the loop.
  if (window->GetPrintDirection() != kPrintDirection_LeftToRight || !IsVertical(window->GetScrollDirection())) {
    std::size_t placed = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (WriteAtPen(*window, text[k], attributes, last, true)) ++placed;
    }
    return placed;
  }
  // Along one row: the row stays and the pen steps right until the last column. A character
  // that finds no cell leaves the pen, so the rest find none either.
  CaptionPen& pen = window->GetPen();
  CaptioningRenderableModelRow* row = window->RowAt(pen.GetYPosition());
  if (!row) {
    window->CreateRow(pen.GetYPosition());
    row = window->RowAt(pen.GetYPosition());
    if (!row) return 0;
  }
  // If this returns false, the loop below starts again from the first character at the pen's
  // column.
  if (row->WriteAlongRow(pen, text, count, attributes)) return count;
  int x = pen.GetXPosition();
  const int lastColumn = pen.GetMaxColumns() - 1;
  std::size_t placed = 0;
  // At the last column x stops and later characters overwrite that cell. With 32 columns and the
  // pen at 30, "ABCD" puts A at 30, then B, C and D in turn at 31, and D remains.
  for (; placed < count && row->WriteCell(x, text[placed], attributes, last.run); ++placed) {
    if (x < lastColumn) ++x;
  }
  // The loop counts in a local column, so the pen has to be told where the text ended; its row has
  // not changed.
  pen.SetXPosition(x);
  return placed;
}

// With no model GetTextAttributes gives the editor's own style, and the guarded form
// returns false.
bool CaptioningRenderableModelEditor::SetCharacter(const kivcore::UTF16Char& c) {
  return SetCharacter(c, GetTextAttributes());
}

void CaptioningRenderableModelEditor::SetTransparentSpace() {
  // A separate style, so the pen keeps its own colours for the text that follows.
  TextAttributes transparent;
  transparent.SetForegroundColor(kCaptioningColor_Transparent);
  transparent.SetBackgroundColor(kCaptioningColor_Transparent);
  transparent.SetForegroundEdgeColor(kCaptioningColor_Transparent);
  SetCharacter(u' ', transparent);
}

void CaptioningRenderableModelEditor::BackSpace() {
  const auto window = ValidWindow();
  if (!window) return;
  // DecrementPenXLocation(false), its guard being this one.
  MovePenIn(*window, true, false, false);
  const CaptionPen& pen = window->GetPen();
  // The pen has already stepped back: in left-to-right text, from column 5 it goes to 4 and cell 4
  // is deleted, so the next character lands there.
  if (CaptioningRenderableModelRow* const row = window->RowAt(pen.GetYPosition())) row->DeleteCell(pen.GetXPosition());
}

void CaptioningRenderableModelEditor::DeleteToEndOfRow() {
  const auto window = ValidWindow();
  if (!window) return;
  const CaptionPen& pen = window->GetPen();
  CaptioningRenderableModelRow* const row = window->RowAt(pen.GetYPosition());
  if (!row) return;
  // The cell under the pen goes too, and the pen stays where it is. The limit is the model's grid
  // width.
  for (int column = pen.GetXPosition(); column < mModel->GetMaxColumns(); ++column) row->DeleteCell(column);
}

void CaptioningRenderableModelEditor::HorizontalCarriageReturn() {
  const auto window = CurrentWindow();
  if (!window) return;
  kivcore::geom::PointT<int> leftTop;
  window->GetWindowLeftTopPoint(leftTop);
  SetPenXLocation(leftTop.x);
  // The whole row is emptied, including the cells left of the pen's new place.
  if (CaptioningRenderableModelRow* const row = window->RowAt(window->GetPen().GetYPosition())) row->DeleteAllCells();
}

void CaptioningRenderableModelEditor::CarriageReturn() {
  const auto window = ValidWindow();
  if (!window) return;
  CaptionPen& pen = window->GetPen();
  // The painting style decides whether a new line moves the pen down or moves the text up under a
  // pen that keeps its row.
  switch (window->GetPaintingStyle()) {
    case kPaintingStyle_None: {
      // A CEA-708 window scrolls inside its own rows: the text pushed above its top goes.
      kivcore::geom::PointT<int> leftTop;
      window->GetWindowLeftTopPoint(leftTop);
      // With 15 rows, the pen at row 14 and the window's top at row 12, the text moves up one row
      // and rows 0 to 11 are cleared. On a higher row the text stays and the pen goes down.
      if (pen.GetYPosition() == window->GetRowCount() - 1) {
        window->ShiftRows(-1);
        if (leftTop.y >= 1) window->ClearRows(0, leftTop.y - 1);
      } else {
        IncrementPenYLocation(true);
      }
      pen.SetXPosition(leftTop.x);
      return;
    }
    case kPaintingStyle_RollUp2:
    case kPaintingStyle_RollUp3:
    case kPaintingStyle_RollUp4: {
      // The base row stays where the pen is, with keep - 1 previous lines above it.
      const int keep = window->GetPaintingStyle() + 1;
      window->ShiftRows(-1);
      // With 3 lines and the pen at row 14, rows 0 to 11 are cleared and 12 to 14 remain. With the
      // pen at row 1 the result is negative and there is nothing above to clear.
      if (pen.GetYPosition() - keep >= 0) window->ClearRows(0, pen.GetYPosition() - keep);
      pen.ResetXPosition();
      return;
    }
    case kPaintingStyle_Text:
      if (pen.GetYPosition() == mModel->GetMaxRows()) window->RollUpRows(4);
      return;
    case kPaintingStyle_PaintOn:
    case kPaintingStyle_PopOn:
    case kPaintingStyle_NoWindow:
      break;
  }
  // Paint-on, pop-on and no-window styles end up here: the pen moves to the next line and the text
  // stays where it is.
  IncrementPenYLocation(true);
  pen.ResetXPosition();
}

void CaptioningRenderableModelEditor::FormFeed() {
  const auto window = ValidWindow();
  if (!window) return;
  window->ClearText();
  // The pen is reset directly, so its row goes back in text style as well, where SetPenYLocation
  // would refuse.
  window->GetPen().ResetXPosition();
  window->GetPen().ResetYPosition();
}

std::uint64_t CaptioningRenderableModelEditor::CreateOpenRow(Position position, const ParagraphStyleAttributes& style) {
  const auto window = CurrentWindow();
  // The key is what SetSpanToRow needs to find this row again; kNoOpenRow says that there was no
  // window to put one in.
  return window ? window->CreateOpenRow(position, style) : CaptioningRenderableModelWindow::kNoOpenRow;
}

void CaptioningRenderableModelEditor::SetSpanToRow(std::uint64_t key, const std::shared_ptr<CaptionTextSpan>& span,
                                                   float lineHeightRatio) {
  const auto window = CurrentWindow();
  if (!window || !span) return;
  const auto row = window->GetOpenRow(key);
  // A key that finds no row drops the span and leaves the pen's colours alone.
  if (!row) return;
  const TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
  // The span's colours stay in the model's pen after the call and so take part in its hash; the
  // rest of the style goes to the row alone.
  mModel->mPenAttributes.SetBackgroundColor(attributes.GetBackgroundColor());
  mModel->mPenAttributes.SetForegroundColor(attributes.GetForegroundColor());
  row->AddText(span->GetSpanText(), attributes, lineHeightRatio);
}

}  // namespace kivcaptioning
