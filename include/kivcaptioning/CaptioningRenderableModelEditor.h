#pragma once
// The command set through which caption decoders and model builders change a display
// model: choose a window, move the pen, write with the current pen style, carriage return,
// backspace, clear and delete, set window and pen styles. Commands act on the model's
// current window, its pen and the model's pen style; a command whose model or window is
// missing does nothing (or returns the value its comment names).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/CaptioningRenderableModelWindow.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/TextAttributes.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptioningRenderableModelEditor {
 public:
  using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;

  // The editor leaves the model's ownership shared with the caller.
  explicit CaptioningRenderableModelEditor(ModelPtr model);
  CaptioningRenderableModelEditor(const CaptioningRenderableModelEditor&) = default;
  CaptioningRenderableModelEditor& operator=(const CaptioningRenderableModelEditor&) = default;
  CaptioningRenderableModelEditor(CaptioningRenderableModelEditor&&) noexcept = default;
  CaptioningRenderableModelEditor& operator=(CaptioningRenderableModelEditor&&) noexcept = default;

  // Window choice and window state.
  void SetCurrentWindow(int id);
  void DeleteWindow(int id);
  // An id of -2 clears the current window.
  void ClearWindow(int id);
  void ClearRows(int first, int last);
  void ShiftRows(int k);
  void SetWindowFillColor(const CaptioningColor& color);
  void SetWindowBorderColor(const CaptioningColor& color);
  void SetWindowBorderType(CaptioningRenderableModelWindow::BorderType type);
  void SetWindowJustification(CaptioningJustification justification);
  // kPaintingStyle_NoWindow without a current window.
  PaintingStyle GetCurrentWindowPaintingStyle() const {
    const CaptioningRenderableModelWindow* window = CurrentWindow();
    return window ? window->GetPaintingStyle() : kPaintingStyle_NoWindow;
  }
  // The CEA-608 decoder's memory of each window's visibility while it swaps memories; true
  // for an id outside 0 to 7 or without a model.
  bool GetCachedWindowVisible(int id) const;
  void SetCachedWindowVisible(int id, bool visible);
  // Off, pen and text commands are ignored; false without a model.
  bool GetPaintingStyleValid() const { return mModel && mModel->mPaintingStyleValid; }
  void SetPaintingStyleValid(bool valid) {
    if (mModel) mModel->mPaintingStyleValid = valid;
  }

  // Pen style. Without a model the reference is to the editor's own default style.
  TextAttributes& GetTextAttributes();
  void SetForegroundColor(const CaptioningColor& color);
  void SetBackgroundColor(const CaptioningColor& color);
  void SetForegroundEdgeColor(const CaptioningColor& color);
  void SetTextEdgeWidth(float width);
  // A CEA-708 predefined pen style 1 to 7; other values change nothing.
  void SetPenStyle(int style);

  // Pen position; the getters give 0 without a current window.
  int GetPenXLocation() const {
    const CaptioningRenderableModelWindow* window = CurrentWindow();
    return window ? window->mPen.GetXPosition() : 0;
  }
  int GetPenYLocation() const {
    const CaptioningRenderableModelWindow* window = CurrentWindow();
    return window ? window->mPen.GetYPosition() : 0;
  }
  void SetPenXLocation(int x);
  // Ignored in text mode.
  void SetPenYLocation(int y);
  void ResetPenXLocation();
  void ResetPenYLocation();
  // X moves along the window's print direction, Y across it; a window whose scroll
  // direction runs along its print direction keeps the pen where it is.
  void IncrementPenXLocation(bool wrap);
  void DecrementPenXLocation(bool wrap);
  void IncrementPenYLocation(bool wrap);
  void DecrementPenYLocation(bool wrap);
  // A new direction clears the window and puts the pen on its left-top cell.
  void SetPrintDirection(PrintDirection direction);
  void SetScrollDirection(ScrollDirection direction);

  // Text. A character goes under the pen, which then moves on and stops at the last column.
  bool SetCharacter(const kivcore::UTF16Char& c, const TextAttributes& attributes);
  // With the model's pen style.
  bool SetCharacter(const kivcore::UTF16Char& c);
  // SetCharacter of each of count characters in turn, all with one style; the number of
  // them placed. Text along a row that exists, and that fits before the pen stops, is
  // written here; the rest goes the long way.
  std::size_t SetCharacters(const kivcore::UTF16Char* text, std::size_t count, const TextAttributes& attributes) {
    CaptioningRenderableModel* const model = mModel.get();
    if (model && model->mPaintingStyleValid && !model->mOpenCaptions) {
      CaptioningRenderableModelWindow* const window = model->mCurrentWindow.get();
      if (window && window->mPrintDirection == kPrintDirection_LeftToRight &&
          (window->mScrollDirection == kScrollDirection_TopToBottom ||
           window->mScrollDirection == kScrollDirection_BottomToTop)) {
        CaptionPen& pen = window->mPen;
        CaptioningRenderableModelRow* const row = window->RowAt(pen.GetYPosition());
        if (row && row->WriteAlongRow(pen, text, count, attributes)) return count;
      }
    }
    return SetCharactersOneByOne(text, count, attributes);
  }
  void SetTransparentSpace();
  void BackSpace();
  void DeleteToEndOfRow();
  void HorizontalCarriageReturn();
  // By the window's painting style: a new line, a roll-up, or a text-mode scroll.
  void CarriageReturn();
  void FormFeed();
  // An open-subtitle row and its key; CaptioningRenderableModelWindow::kNoOpenRow without
  // one.
  std::uint64_t CreateOpenRow(Position position, const ParagraphStyleAttributes& style);
  // Lays a span out at the end of an open row, with its colours as the pen's.
  void SetSpanToRow(std::uint64_t key, const std::shared_ptr<CaptionTextSpan>& span, float lineHeightRatio);

 private:
  using WindowPtr = CaptioningRenderableModel::WindowPtr;

  CaptioningRenderableModelEditor() = default;

  // The three guards: a model; a current window; and the painting-style-valid flag. The
  // model holds the window, so no count is taken on it.
  CaptioningRenderableModelWindow* CurrentWindow() const { return mModel ? mModel->mCurrentWindow.get() : nullptr; }
  CaptioningRenderableModelWindow* ValidWindow() const {
    return mModel && mModel->mPaintingStyleValid ? mModel->mCurrentWindow.get() : nullptr;
  }
  // The row and style run of the last character written with one unchanged style.
  struct LastWrite {
    const CaptioningRenderableModelRow* row = nullptr;
    std::uint8_t run = 0;
  };
  // SetCharacters where the row is not there yet or the text does not run along it.
  std::size_t SetCharactersOneByOne(const kivcore::UTF16Char* text, std::size_t count,
                                    const TextAttributes& attributes);
  // SetCharacter into a grid window; last is that of the characters written before with
  // the same style, and becomes this one's. With join the character joins the style run of
  // its left neighbour when their styles match.
  static bool WriteAtPen(CaptioningRenderableModelWindow& window, kivcore::UTF16Char c, const TextAttributes& attributes,
                         LastWrite& last, bool join);
  // One pen move along (or across) the print direction, forward or back.
  void MovePen(bool along, bool forward, bool wrap);
  static void MovePenIn(CaptioningRenderableModelWindow& window, bool along, bool forward, bool wrap);
  // What a change of direction does first: the text goes and the pen starts again.
  void ClearToLeftTop(CaptioningRenderableModelWindow& window);

  ModelPtr mModel;
  // What GetTextAttributes hands out when there is no model to write into.
  TextAttributes mNoModelPenAttributes;
};

}  // namespace kivcaptioning
