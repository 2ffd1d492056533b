/*
 * Turns CEA-708 service data into edits of a window model and a list of captions. ProcessDataChunk
 * takes codes one at a time from the front of a chunk and sends C1 commands on to ProcessCommand
 * with the count of parameter bytes that really arrived. The handlers share the model, the editor
 * bound to it, the caption being built and the state of the current line, and those that clear,
 * show, hide or delete windows call EmitCaption first, while the model still holds the old screen.
 * The entry points at the end each build a fresh decoder, give it a model, and only then feed it
 * chunks.
 */
#include "cea708/Caption708Decoder.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <boost/rational.hpp>

#include "kivcore/Geometry.h"
#include "kivcore/Numeric.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;
using Fraction = boost::rational<int>;

namespace {

// Joins several lambdas into one visitor by inheriting each operator(), so std::visit picks the
// handler by type. A variant alternative that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The CEA-708 screen rows.
int Rows() {
  // Looked up once, on the first call, and kept for the life of the program.
  static const int rows = GetCaptionRows(kStreamFormat_708_Any);
  return rows;
}
// Model widths that the entry points choose between by their `wide` flag.
constexpr int kNarrowColumns = 32;
constexpr int kWideColumns = 42;
// The CEA-708 anchor grid height, and the scale of a relative anchor.
constexpr int kAnchorGridRows = 75;
constexpr int kPercent = 100;
// One frame at 23.976 frames per second past the last chunk.
constexpr TickTime kEndLimitMargin{10594584000LL};
// A clear or delete with this mask counts as a reset and sets mResetSeen, as RST does.
constexpr std::uint8_t kAllWindows = 0xFF;

// Bit n stands for window n: a mask of 0x05 names windows 0 and 2.
bool NamesWindow(std::uint8_t windows, int n) { return (windows >> n) & 1u; }

// Used by the entry points and by ResetModel, which passes the old model's format and width so
// that a reset keeps both.
CaptioningRenderableModelEditor::ModelPtr NewModel(StreamFormat format, int columns) {
  auto model = std::make_shared<CaptioningRenderableModel>();
  model->SetStreamFormat(format);
  model->SetMaxColumns(columns);
  return model;
}

// The pen sizes and offsets have three values; the fourth code reads as the middle one.
template <class Enum>
Enum FoldThreeValues(std::uint8_t code) {
  // The cast relies on Enum numbering its values as the wire codes 0 to 2.
  return static_cast<Enum>(code == 3 ? 1 : code);
}

// The window's corner on the screen, from which SetPenLocation counts its rows and columns.
kivcore::geom::PointT<int> LeftTop(const CaptioningRenderableModelWindow& window) {
  kivcore::geom::PointT<int> point;
  window.GetWindowLeftTopPoint(point);
  return point;
}

}  // namespace

// The editor works on the model it was built with, so the two are replaced together, here and in
// SetModel and ResetModel.
Caption708Decoder::Caption708Decoder()
    : mModel(std::make_shared<CaptioningRenderableModel>()),
      mEditor(std::make_shared<CaptioningRenderableModelEditor>(mModel)),
      mCaptionList(std::make_shared<CaptionList>()) {}

void Caption708Decoder::SetModel(ModelPtr model) {
  // A null model is ignored and the decoder goes on with the one it has.
  if (!model) return;
  mModel = std::move(model);
  mEditor = std::make_shared<CaptioningRenderableModelEditor>(mModel);
  mCaptionList->SetStreamFormat(mModel->GetStreamFormat());
  // The metadata is read, changed and written back so that its other fields survive.
  CaptioningMetadata metadata = mCaptionList->GetMetadata();
  metadata.SetMaxCharactersInRow(mModel->GetMaxColumns());
  metadata.SetMaxNumberOfRow(mModel->GetMaxRows());
  mCaptionList->SetMetadata(metadata);
}

void Caption708Decoder::ProcessDataChunk(const DataChunk& chunk) {
  // Set before the first code is read, so all codes of a chunk run under the same time.
  mChunkTime = chunk.mTime;
  const Caption708Bytes data(chunk.mData.data(), chunk.mData.size());
  for (std::size_t offset = 0; offset < data.size();) {
    // The loop condition keeps the block from being empty, as the reader requires. A code cut
    // short is still acted on with the parameters it has, and only then ends the chunk; its
    // remainder is not looked for in the next chunk.
    const Caption708Code code = ReadCaption708Code(data.subspan(offset));
    std::visit(Overloaded{
                   [&](const Caption708Character& c) { WriteCharacter(c.character); },
                   [&](const Caption708TransparentSpace&) { WriteTransparentSpace(); },
                   [&](const Caption708ControlCode& c) { Control(c.control); },
                   [&](const Caption708SkippedCode&) {},
                   [&](const Caption708C1Command& c) { ProcessCommand(c, code.PresentParameters()); },
               },
               code.command);
    // What is missing of a code cut short is never read, and nothing after it.
    if (!code.IsComplete()) return;
    // The length is at least 1, so the loop advances. In 0x92 0x02 0x05 0x41 the pen location
    // takes three bytes and the next pass starts at 0x41.
    offset += code.length;
  }
}

// `parameters` counts the bytes present after the command byte. Missing bytes read as 0, which is
// also a real value, so the handlers must test the count before they use a field.
void Caption708Decoder::ProcessCommand(const Caption708C1Command& command, std::size_t parameters) {
  std::visit(
      Overloaded{
          [&](const Caption708SetCurrentWindow& c) { mEditor->SetCurrentWindow(c.window); },
          [&](const Caption708WindowsCommand& c) { WindowsCommand(c, parameters >= 1); },
          [&](const Caption708Reset&) { ResetModel(); },
          [&](const Caption708SetPenAttributes& c) { SetPenAttributes(c, parameters); },
          [&](const Caption708SetPenColor& c) { SetPenColor(c, parameters); },
          [&](const Caption708SetPenLocation& c) {
            // Row and column are taken together or not at all: a missing column would read as 0
            // and pull the pen to the window's left edge.
            if (parameters == Caption708SetPenLocation::kSize - 1) SetPenLocation(c);
          },
          [&](const Caption708SetWindowAttributes& c) { SetWindowAttributes(c, parameters); },
          [&](const Caption708DefineWindow& c) { DefineWindow(c, parameters == Caption708DefineWindow::kSize - 1); },
      },
      command);
}

void Caption708Decoder::WriteCharacter(kivcore::UTF16Char c) {
  NoteTextStart();
  mEditor->SetCharacter(c);
}

// A transparent space counts as text for the line's start, just as a character does.
void Caption708Decoder::WriteTransparentSpace() {
  NoteTextStart();
  mEditor->SetTransparentSpace();
}

void Caption708Decoder::Control(Caption708Control control) {
  switch (control) {
    case Caption708Control::kBackSpace:
      mEditor->BackSpace();
      return;
    case Caption708Control::kFormFeed:
      mEditor->FormFeed();
      return;
    case Caption708Control::kCarriageReturn:
      // Asked before the calls below, because NoteTextStart is part of this same carriage return
      // and must not count as earlier text.
      if (!IsTextStartPending()) mCarriageReturnBeforeText = true;
      // The finished line is emitted before the carriage return changes the model.
      EmitCaption();
      mEditor->CarriageReturn();
      // With no current window there is no line to begin, so no start is noted.
      if (mModel->GetCurrentlyActiveWindow()) NoteTextStart();
      return;
    case Caption708Control::kHorizontalCarriageReturn:
      mEditor->HorizontalCarriageReturn();
      return;
  }
}

// Without its window byte the command changes no window: display and toggle return at once, clear
// still emits, and hide and delete still check whether anything is left visible.
void Caption708Decoder::WindowsCommand(const Caption708WindowsCommand& command, bool hasWindows) {
  const std::uint8_t windows = command.windows;
  switch (command.operation) {
    case Caption708WindowsOperation::kClear: {
      EmitCaption();
      if (!hasWindows) return;
      ForgetLineIfCurrentWindow(windows);
      for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
        if (!NamesWindow(windows, n)) continue;
        mEditor->ClearWindow(n);
        // Only the current window's own pen goes back to its corner; clearing another window
        // leaves the pen where the text goes on.
        const auto window = mModel->GetWindow(n);
        // `window` is tested first because with no current window both sides could be null and
        // would compare equal.
        if (window && window == mModel->GetCurrentlyActiveWindow()) {
          const auto leftTop = LeftTop(*window);
          mEditor->SetPenXLocation(leftTop.x);
          mEditor->SetPenYLocation(leftTop.y);
        }
      }
      if (windows == kAllWindows) mResetSeen = true;
      return;
    }
    case Caption708WindowsOperation::kDisplay:
      if (!hasWindows) return;
      EmitCaption();
      for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
        const auto window = mModel->GetWindow(n);
        if (window && NamesWindow(windows, n)) window->SetVisible(true);
      }
      // Runs after the visibility change and gets the mask as received, including bits of windows
      // that do not exist.
      EmitDisplayedWindows(windows);
      return;
    case Caption708WindowsOperation::kHide:
      if (hasWindows) {
        EmitCaption();
        for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
          const auto window = mModel->GetWindow(n);
          if (window && NamesWindow(windows, n)) window->SetVisible(false);
        }
      }
      EndCaptionIfNothingVisible(false);
      return;
    case Caption708WindowsOperation::kToggle: {
      if (!hasWindows) return;
      EmitCaption();
      // Starts as the whole mask and loses each window that was visible, leaving those the toggle
      // turns on. With mask 0x03, window 0 visible and window 1 hidden, it ends as 0x02.
      std::uint8_t shown = windows;
      for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
        const auto window = mModel->GetWindow(n);
        if (!window || !NamesWindow(windows, n)) continue;
        // Must read the visibility before the next line flips it.
        if (window->GetVisible()) shown = static_cast<std::uint8_t>(shown & ~(1u << n));
        window->SetVisible(!window->GetVisible());
      }
      EndCaptionIfNothingVisible(false);
      EmitDisplayedWindows(shown);
      return;
    }
    case Caption708WindowsOperation::kDelete:
      if (hasWindows) {
        EmitCaption();
        // Has to come before the deletion, since it finds the current window by comparing it with
        // the model's windows.
        ForgetLineIfCurrentWindow(windows);
        for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
          if (NamesWindow(windows, n)) mEditor->DeleteWindow(n);
        }
        if (windows == kAllWindows) mResetSeen = true;
      }
      EndCaptionIfNothingVisible(true);
      return;
  }
}

// Drops the pending line state only if the mask names the current window; erasing another window
// leaves the running line alone. Both callers emit the caption first, so the line is read before
// its start is lost.
void Caption708Decoder::ForgetLineIfCurrentWindow(std::uint8_t windows) {
  const auto current = mModel->GetCurrentlyActiveWindow();
  for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
    if (!NamesWindow(windows, n) || !current || mModel->GetWindow(n) != current) continue;
    mCarriageReturnBeforeText = false;
    mTextStart = kivmediatypes::kTickTime_Invalid;
  }
}

void Caption708Decoder::ResetModel() {
  // The line on screen until now is read before the screen goes, as the other commands that
  // erase windows do; the captions read so far stay in the list.
  EmitCaption();
  EndCaptionBeingBuilt();
  mTextStart = kivmediatypes::kTickTime_Invalid;
  mModel = NewModel(mModel->GetStreamFormat(), mModel->GetMaxColumns());
  // The old editor would go on changing the discarded model.
  mEditor = std::make_shared<CaptioningRenderableModelEditor>(mModel);
  mResetSeen = true;
}

void Caption708Decoder::SetPenAttributes(const Caption708SetPenAttributes& spa, std::size_t parameters) {
  // A reference to the editor's own pen, so each setter takes effect at once. If the command ends
  // after its first parameter, the font, edge, underline and italic stay as they were.
  TextAttributes& pen = mEditor->GetTextAttributes();
  if (parameters >= 1) {
    pen.SetTextSize(FoldThreeValues<TextAttributes::TextSize>(spa.penSize));
    pen.SetTextOffset(FoldThreeValues<TextAttributes::TextOffset>(spa.offset));
    pen.SetTextTag(static_cast<TextAttributes::TextTag>(spa.textTag));
  }
  if (parameters >= 2) {
    pen.SetGenericFontFamilyID(static_cast<TextAttributes::GenericFontFamilyID>(spa.fontStyle));
    // Edge types 6 and 7 are not defined.
    pen.SetTextEdge(static_cast<TextAttributes::TextEdge>(spa.edgeType > 5 ? 0 : spa.edgeType));
    pen.SetUnderlined(spa.underline);
    pen.SetItalic(spa.italic);
  }
}

// Each colour has a byte of its own, so a command with two parameters sets foreground and
// background and leaves the edge colour alone.
void Caption708Decoder::SetPenColor(const Caption708SetPenColor& spc, std::size_t parameters) {
  if (parameters >= 1) mEditor->SetForegroundColor(spc.foreground.ToCaptioningColor());
  if (parameters >= 2) mEditor->SetBackgroundColor(spc.background.ToCaptioningColor());
  if (parameters >= 3) mEditor->SetForegroundEdgeColor(spc.edge.ToCaptioningColor());
}

void Caption708Decoder::SetWindowAttributes(const Caption708SetWindowAttributes& swa, std::size_t parameters) {
  if (parameters >= 1) mEditor->SetWindowFillColor(swa.fill.ToCaptioningColor());
  // The top two bits of this byte belong to the border type and not to an opacity, so the alpha is
  // set to opaque here.
  if (parameters >= 2) mEditor->SetWindowBorderColor(swa.border.ToCaptioningColor().GetWithAlpha(kAlphaValue_Opaque));
  // The border type needs the third byte for its high bit: type 5 is 01 at the top of byte 2 and 1
  // at the top of byte 3.
  if (parameters < 3) return;
  mEditor->SetPrintDirection(static_cast<PrintDirection>(swa.printDirection));
  mEditor->SetScrollDirection(static_cast<ScrollDirection>(swa.scrollDirection));
  // The model's enum runs one above the wire code, so 0 to 3 become 1 to 4.
  mEditor->SetWindowJustification(static_cast<CaptioningJustification>(swa.justify + 1));
  // Border types 6 and 7 are not defined.
  mEditor->SetWindowBorderType(
      static_cast<CaptioningRenderableModelWindow::BorderType>(swa.borderType > 5 ? 0 : swa.borderType));
}

void Caption708Decoder::SetPenLocation(const Caption708SetPenLocation& spl) {
  const auto window = mModel->GetCurrentlyActiveWindow();
  if (!window) return;
  const auto leftTop = LeftTop(*window);
  // The row counts from the window's top. On a 15-row screen, a window at row 12 with pen row 4
  // gives 16, which is held at the last row, 14.
  int row = leftTop.y + spl.row;
  if (row >= Rows()) {
    row = Rows() - 1;
    if (mCaption) GrowWindowUpwards(*window);
  }
  // Moving to another row ends the line, so it is emitted before the pen moves. A move within the
  // row lets the caption run on.
  if (mEditor->GetPenYLocation() != row) EmitCaption();
  mEditor->SetPenYLocation(row);
  int column = leftTop.x + spl.column;
  // A column beyond the screen goes to screen column 0: a window at column 10 with pen column 25
  // gives 35 on a 32-column model.
  if (column >= mModel->GetMaxColumns()) column = 0;
  mEditor->SetPenXLocation(column);
}

// A pen row below the screen while a caption runs: the window's anchor goes up one row, and
// the rows between the anchor and the bottom decide the caption's type and the window's height.
void Caption708Decoder::GrowWindowUpwards(CaptioningRenderableModelWindow& window) {
  int horizontal = 0;
  int vertical = 0;
  bool relative = false;
  window.GetAnchorPosition(horizontal, vertical, relative);
  const int scale = relative ? kPercent : kAnchorGridRows;
  // One screen row in anchor units, rounded. With 15 rows it is 5 on the 75-row grid (5.5
  // truncated) and 7 for percentages (7.17 truncated).
  const int shift = kivcore::numeric::TruncateToInt<int>(static_cast<float>(scale) / static_cast<float>(Rows()) + 0.5f);
  int raised = std::max(vertical - shift, 0);
  // With 15 rows, an anchor raised from 70 to 65 on the 75-row grid lies at row 13 and leaves 2
  // rows. A single row stays paint-on; other heights take their type from RollUpTypeOfHeight.
  const int rows = Rows() - ValueWithScale(Fraction(raised, scale), Rows(), true);
  CaptionType type = kCaptionType_PaintOn;
  if (rows != 1 && !detail::RollUpTypeOfHeight(rows, type)) {
    // A height no caption type has: roll-up of 4, and the anchor stays.
    type = kCaptionType_RollUp4;
    raised = vertical;
  }
  // Needs a running caption; SetPenLocation checks mCaption before it calls this method.
  mCaption->SetCaptionType(type);
  window.SetAnchorPosition(horizontal, raised, relative);
  window.CalculateWindowPosition(rows, window.GetColumnCount(), type);
}

void Caption708Decoder::DefineWindow(const Caption708DefineWindow& df, bool complete) {
  const int n = df.window;
  const WindowPtr existing = mModel->GetWindow(n);
  // Taken before SetCurrentWindow below makes window n current in every case.
  const bool wasCurrent = existing && existing == mModel->GetCurrentlyActiveWindow();
  kivcore::geom::PointT<int> previousLeftTop;
  if (existing) {
    // Kept from before the new anchor is applied, to tell later how far the window moved.
    previousLeftTop = LeftTop(*existing);
  } else {
    mModel->DefineWindow(n);
  }
  // A window made here keeps its defaults when the rest of the command is missing.
  if (!complete) return;
  // Fetched again because `existing` is null for a window that was made just above.
  const WindowPtr window = mModel->GetWindow(n);
  if (!window) return;

  window->SetVisible(df.visible);
  window->SetWindowPriority(df.priority);
  window->SetAnchorPosition(df.anchorHorizontal, df.anchorVertical, df.relative);
  window->SetAnchorID(static_cast<CaptioningRenderableModelWindow::AnchorID>(df.anchorPoint > 8 ? 0 : df.anchorPoint));
  const int rows = df.rowCount;
  const int columns = df.columnCount;
  // With no caption running there is no type to pass, and -1 takes its place.
  window->CalculateWindowPosition(rows, columns, mCaption ? mCaption->GetCaptionType() : static_cast<CaptionType>(-1));
  const auto leftTop = LeftTop(*window);
  // Pen positions are model cells: the pen limits are the window's bottom and right edges.
  window->SetRowCount(std::min(leftTop.y + rows, Rows()));
  // From here the counts are screen edges, not sizes: a window at column 4 with 32 columns stores
  // 36 on a 42-column model and 32 on a 32-column one.
  window->SetColumnCount(std::min(leftTop.x + columns, mModel->GetMaxColumns()));
  // Window style 0 leaves an existing window's style (and the fill and border that
  // SetWindowAttributes gave it) as it is; a new window takes style 1.
  if (!existing) {
    window->SetWindowStyle(df.windowStyle == 0 ? 1 : df.windowStyle);
    // The command's pen style is applied only with a new window; redefining a window leaves the
    // pen style alone.
    mEditor->SetPenStyle(df.penStyle == 0 ? 1 : df.penStyle);
  } else if (df.windowStyle != 0) {
    window->SetWindowStyle(df.windowStyle);
  }
  mEditor->SetCurrentWindow(n);

  // Redefining the current window carries the pen along by the same shift, so text goes on at the
  // same place inside it. If the corner moves from row 12 to row 10, a pen on row 13 goes to 11.
  // An unmoved window leaves the pen untouched.
  if (wasCurrent) {
    if (leftTop.x != previousLeftTop.x || leftTop.y != previousLeftTop.y) {
      mEditor->SetPenXLocation(
          std::min(mEditor->GetPenXLocation() + leftTop.x - previousLeftTop.x, window->GetColumnCount()));
      mEditor->SetPenYLocation(
          std::min(mEditor->GetPenYLocation() + leftTop.y - previousLeftTop.y, window->GetRowCount()));
    }
    return;
  }
  mEditor->SetPenXLocation(leftTop.x);
  mEditor->SetPenYLocation(leftTop.y);
  // Anchor points 0 to 8 run in threes from top to bottom, so dividing by 3 gives 0 for top, 1 for
  // middle and 2 for bottom; anchor 7 gives 2.
  const int anchorRow = window->GetAnchorID() / 3;
  if (anchorRow == 1) mEditor->SetPenYLocation(leftTop.y + rows / 2);
  // The pen takes the first of `rows` lines that end at the window's clipped bottom: top 13 with 3
  // rows on a 15-row screen gives 15 - 3 = 12. A window that fits keeps its top row.
  if (anchorRow == 2) mEditor->SetPenYLocation(std::min(leftTop.y + rows, Rows()) - rows);
}

// Entry points

bool Get708ResetWeight(const DataChunkPtr& chunk, bool wide) {
  if (!chunk || chunk->mData.empty()) return false;
  Caption708Decoder decoder;
  decoder.SetModel(NewModel(kStreamFormat_708_Any, wide ? kWideColumns : kNarrowColumns));
  decoder.ProcessDataChunk(*chunk);
  return decoder.GetResetSeen();
}

bool Decode708ServiceCaptions(const DataChunkVector& chunks, StreamFormat service, const TickTime& endLimit, bool wide,
                              bool easyReader, CaptioningLanguageCode language, std::shared_ptr<CaptionList>& out) {
  // The caller's list is replaced even when there are no chunks; that case returns true with an
  // empty list that has only its format set.
  out = std::make_shared<CaptionList>();
  out->SetStreamFormat(service);
  if (chunks.empty()) return true;

  Caption708Decoder decoder;
  decoder.SetModel(NewModel(service, wide ? kWideColumns : kNarrowColumns));
  decoder.SetEndLimit(endLimit);
  for (const DataChunkPtr& chunk : chunks) {
    if (chunk) decoder.ProcessDataChunk(*chunk);
  }
  // No later command follows the last chunk to emit the final caption, so it is done here.
  decoder.EmitCaption();

  out = decoder.GetCaptionList();
  // Read from the decoder's present model, since a reset may have replaced the one passed in.
  const int columns = decoder.GetModel()->GetMaxColumns();
  const int rows = decoder.GetModel()->GetMaxRows();
  CaptioningMetadata metadata = out->GetMetadata();
  metadata.SetEasyReader(easyReader);
  metadata.SetLanguageCode(language);
  metadata.SetMaxCharactersInRow(columns);
  metadata.SetMaxNumberOfRow(rows);
  out->SetMetadata(metadata);
  CaptionList::CaptionVector captions;
  out->GetCaptions(captions);
  for (const auto& caption : captions) {
    caption->UpdateLineWidthAndHeightFromText(service, columns, rows);
    caption->UpdateAnchorIDFromPosition(columns, rows, service);
  }
  return true;
}

// Continues on the caller's model if there is one; `wide` matters only when a new one is made. For
// a format other than CEA-708 it returns false and leaves `model` as it was.
bool Decode708DataIntoModel(const DataChunkVector& chunks, StreamFormat format, bool wide,
                            std::shared_ptr<CaptioningRenderableModel>& model) {
  if (!IsCEA708(format)) return false;
  Caption708Decoder decoder;
  decoder.SetModel(model ? model : NewModel(format, wide ? kWideColumns : kNarrowColumns));
  // With no chunks, or a null last one, no end limit is set.
  if (!chunks.empty() && chunks.back()) {
    decoder.SetEndLimit(chunks.back()->mTime + kEndLimitMargin);
  }
  for (const DataChunkPtr& chunk : chunks) {
    if (chunk) decoder.ProcessDataChunk(*chunk);
  }
  // A reset in the data swaps in a new model, so the caller's pointer has to be taken back from
  // the decoder.
  model = decoder.GetModel();
  return true;
}

}  // namespace kivcaptioning
