// Captions read off the CEA-608 decoder's screen: when each caption type begins and ends,
// how a row of cells becomes a paragraph of styled spans, and the drivers the encoded-stream
// and display code call.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "cea608/Caption608Decoder.h"
#include "model/CaptionObjects.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::TickTime;

constexpr int kCaptionWindows = 7;
// The end given to a display decode: one 29.97 frame after its last chunk.
constexpr TickTime kDisplayEndAfterLastChunk{8475667200LL};

// What an empty cell after the first character reads as: a space that shows nothing.
TextSpanAttributes GapStyle(TextSpanAttributes style) {
  style.SetForegroundColor(kCaptioningColor_Transparent);
  style.SetBackgroundColor(kCaptioningColor_Transparent);
  style.SetForegroundEdgeColor(kCaptioningColor_Transparent, 2.0f);
  return style;
}

bool ShowsNothing(const TextSpanAttributes& style) {
  return style.GetForegroundColor().IsTransparent() && style.GetBackgroundColor().IsTransparent() &&
         style.GetForegroundEdgeColor().IsTransparent();
}

// Copies padding too, which an assignment need not, so that HasSameBytes holds for the copy.
void CopyBytes(const TextAttributes& from, TextAttributes& to) { std::memcpy(&to, &from, sizeof from); }

// What a paragraph's trim takes for a space.
bool IsTrimmedSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The grid fractions of the columns and rows, made once: each costs a reduction to lowest
// terms, and every row read places a paragraph.
template <int kCells>
struct GridFractions {
  GridFractions() {
    for (int i = 0; i <= kCells; ++i) at[static_cast<std::size_t>(i)] = boost::rational<int>(i, kCells);
  }
  boost::rational<int> operator()(int i) const {
    return i >= 0 && i <= kCells ? at[static_cast<std::size_t>(i)] : boost::rational<int>(i, kCells);
  }
  std::array<boost::rational<int>, kCells + 1> at;
};

}  // namespace

bool Caption608Decoder::InCaptionBuildingState() const {
  return mEditor->GetPaintingStyleValid() && Mode() != kPaintingStyle_NoWindow;
}

CaptionType Caption608Decoder::CaptionTypeOfMode() const {
  switch (Mode()) {
    case kPaintingStyle_RollUp2:
      return kCaptionType_RollUp2;
    case kPaintingStyle_RollUp3:
      return kCaptionType_RollUp3;
    case kPaintingStyle_RollUp4:
      return kCaptionType_RollUp4;
    case kPaintingStyle_PaintOn:
      return kCaptionType_PaintOn;
    case kPaintingStyle_None:
    case kPaintingStyle_PopOn:
    case kPaintingStyle_Text:
    case kPaintingStyle_NoWindow:
      return kCaptionType_PopOn;
  }
  return kCaptionType_PopOn;
}

TickTime Caption608Decoder::ProvisionalEnd() const {
  return std::min(mEndTime, mChunkTime + GetMaximumCaptionDuration(kStreamFormat_608_Any));
}

const Caption608Decoder::WindowPtr& Caption608Decoder::ScreenWindow() const {
  // The render order draws the highest priority number first and, among equal priorities,
  // the higher slot first: the visible window drawn last has the lowest priority number and,
  // of those, the lowest slot.
  static const WindowPtr kNone;
  const WindowPtr* screen = &kNone;
  for (const WindowPtr& window : mModel->GetWindowSlots()) {
    if (window && window->GetVisible() && (!*screen || window->GetWindowPriority() < (*screen)->GetWindowPriority())) {
      screen = &window;
    }
  }
  return *screen;
}

void Caption608Decoder::MarkCaptionStart() {
  if (mCaptionStartTime != kivmediatypes::kTickTime_Invalid) return;
  if (mEditor->GetPaintingStyleValid() && Is608RollUpOrPaintOnMode(Mode())) mCaptionStartTime = mChunkTime;
}

void Caption608Decoder::Flush() { EmitCaption(); }

// Rows read into spans

void Caption608Decoder::RowSpans::Add(const TextSpanAttributes& style) {
  if (mCount > 0 && style == mStyles[mCount - 1]) return;
  if (mCount == mStyles.size()) {
    mStyles.push_back(style);
    mRanges.emplace_back();
  } else {
    mStyles[mCount] = style;
  }
  mRanges[mCount] = {mLength, 0};
  ++mCount;
}

void Caption608Decoder::RowSpans::AddCell(const CaptioningRenderableModelCell& cell) {
  const TextAttributes& attributes = cell.GetTextAttributes();
  // A cell of the style of the cell before joins its span; cells of a run hold copies of
  // one pen, so their bytes mostly match and the comparison of each colour is seldom needed.
  if (!mFromCell || (!attributes.HasSameBytes(mRunAttributes) && !(attributes == mRunAttributes))) {
    // Converting a style costs a font name: the last conversion serves until the style changes.
    if (!mHaveConverted || !attributes.HasSameBytes(mConvertedFrom)) {
      CopyBytes(attributes, mConvertedFrom);
      mConverted = TextSpanAttributes(attributes);
      mHaveConverted = true;
    }
    CopyBytes(attributes, mRunAttributes);
    Add(mConverted);
    mFromCell = true;
  }
  Append(cell.GetCharacter());
}

int Caption608Decoder::RowSpans::AddRunCharacters(const CaptioningRenderableModelRow& row, int column, int end) {
  const int next = row.CopyRunCharacters(column, end, mText.data() + mLength);
  const auto added = static_cast<std::size_t>(next - column - 1);
  mLength += added;
  mRanges[mCount - 1].length += added;
  return next;
}

void Caption608Decoder::RowSpans::AddGap() {
  if (mFromCell) {
    Add(GapStyle(mStyles[mCount - 1]));
    mFromCell = false;
  }
  Append(u' ');
}

// As CaptionTextParagraph::RemoveLeadingSpaces(false): blank spans before the first one with
// text go and that one loses its leading spaces; a row of blank spans stays as it is.
std::size_t Caption608Decoder::RowSpans::RemoveLeadingSpaces() {
  std::size_t blank = 0;
  for (std::size_t i = mFirst; i < mCount; ++i) {
    Range& range = mRanges[i];
    std::size_t removed = 0;
    while (removed < range.length && IsTrimmedSpace(mText[range.start + removed])) ++removed;
    if (removed == range.length) {
      blank += range.length;
      continue;
    }
    range.start += removed;
    range.length -= removed;
    mFirst = i;
    return removed + blank;
  }
  return 0;
}

void Caption608Decoder::RowSpans::RemoveEmptyTail() {
  if (mCount > mFirst && ShowsNothing(mStyles[mCount - 1])) --mCount;
}

void Caption608Decoder::RowSpans::AppendTo(CaptionTextParagraph& paragraph) {
  paragraph.ReserveCaptionTextSpans(paragraph.GetNumSpans() + (mCount - mFirst));
  for (std::size_t i = mFirst; i < mCount; ++i) {
    paragraph.AppendCaptionTextSpan(
        MakeCaptionObject<CaptionTextSpan>(mText.data() + mRanges[i].start, mRanges[i].length, mStyles[i]));
  }
}

void Caption608Decoder::RowToParagraph(const RowPtr& rowPtr, int rowIndex, ParagraphPtr& out) const {
  out.reset();
  // Read only: a cell taken for writing would cost the row its runs.
  if (rowPtr) ReadRow(*rowPtr, rowIndex, out);
}

bool Caption608Decoder::ReadRow(const CaptioningRenderableModelRow& row, int rowIndex, ParagraphPtr& out) const {
  if (row.IsBlank()) return false;
  const int columns = std::min(row.GetColumnCount(), k608Columns);
  int first = 0;
  while (first < columns && row.GetStyleRun(first) == 0) ++first;
  if (first == columns) return false;

  RowSpans& spans = mScratch.row;
  spans.Clear();
  // The first cell of a run is read in full; the rest of the run has its style, so only
  // their characters are taken.
  for (int c = first; c < columns;) {
    const CaptioningRenderableModelCell* cell = row.GetCell(c);
    if (!cell) {
      spans.AddGap();
      ++c;
      continue;
    }
    spans.AddCell(*cell);
    c = spans.AddRunCharacters(row, c, columns);
  }
  // Leading spaces (the cell of a code sent before the text) move a pop-on or paint-on
  // line right; a roll-up line keeps its column.
  const std::size_t leading = spans.RemoveLeadingSpaces();
  const int column = leading != 0 && !Is608RollUpMode(Mode()) ? first + static_cast<int>(leading) : first;
  // Empty cells at the end of the row are no text.
  spans.RemoveEmptyTail();
  static const GridFractions<k608Columns> kColumns;
  static const GridFractions<k608Rows> kRows;
  out = MakeCaptionObject<CaptionTextParagraph>();
  out->SetCaptionPosition(Position(kColumns(column), kRows(rowIndex)));
  spans.AppendTo(*out);
  return spans.HasText();
}

void Caption608Decoder::ScreenToCaption(const WindowPtr& screen, CaptionPtr& out) const {
  out = MakeCaptionObject<Caption>();
  out->SetBeginTime(mChunkTime);
  out->SetEndTime(ProvisionalEnd());
  out->SetCaptionType(CaptionTypeOfMode());
  if (!screen) return;
  // The paragraphs with text, in row order; a row with a cell mostly reads as one.
  const std::vector<RowPtr>& rows = screen->GetRowSlots();
  out->ReserveCaptionTextParagraphs(static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const RowPtr& row) { return row && !row->IsBlank(); })));
  ParagraphPtr paragraph;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] && ReadRow(*rows[r], static_cast<int>(r), paragraph)) {
      out->AppendCaptionTextParagraph(std::move(paragraph));
    }
  }
}

void Caption608Decoder::EmitCaption() {
  if (mCaptionStartTime == kivmediatypes::kTickTime_Invalid || !mEditor->GetPaintingStyleValid()) return;
  const PaintingStyle mode = Mode();
  if (!Is608RollUpOrPaintOnMode(mode)) return;
  const WindowPtr& window = ScreenWindow();
  if (!window) return;
  const int penRow = mEditor->GetPenYLocation();
  ParagraphPtr line;
  RowToParagraph(window->GetRow(penRow), penRow, line);
  // A row without characters has nothing to add; a caption opens only with text, since one
  // opened empty would be in no list and the text added to it later would be lost with it.
  if (!line || line->IsEmpty(true)) return;

  if (mCurrentCaption) {
    // A roll-up line grows until the carriage return, and so does a painted row read before
    // the other channel of the field took over: later reads replace it.
    const ParagraphPtr last = mCurrentCaption->GetLastCaptionTextParagraph();
    const bool sameRow = Is608RollUpMode(mode) ||
                         (last && last->GetCaptionPosition().GetY() == line->GetCaptionPosition().GetY());
    if (sameRow && last && !last->IsEmpty(true)) {
      *last = *line;
    } else {
      mCurrentCaption->AppendCaptionTextParagraph(std::move(line));
    }
  } else {
    mCurrentCaption = MakeCaptionObject<Caption>();
    mCurrentCaption->SetBeginTime(mCaptionStartTime);
    mCurrentCaption->SetEndTime(ProvisionalEnd());
    mCurrentCaption->SetCaptionType(CaptionTypeOfMode());
    mCurrentCaption->AppendCaptionTextParagraph(std::move(line));
    mCaptionList->InsertCaption(mCurrentCaption);
  }
  mCaptionStartTime = kivmediatypes::kTickTime_Invalid;
}

void Caption608Decoder::CloseCaption(bool force) {
  const bool building = InCaptionBuildingState();
  if (!building && !force) return;
  if (mCurrentCaption) {
    mCurrentCaption->SetEndTime(mChunkTime);
    ReleaseCurrentCaption();
  }
  // Only a pop-on screen is a caption as a whole; roll-up and paint-on are built line by line.
  if (!building || CaptionTypeOfMode() != kCaptionType_PopOn) return;
  // A screen without a cell, as after EDM, reads as an empty caption: none is made.
  const WindowPtr& screen = ScreenWindow();
  if (!screen || std::all_of(screen->GetRowSlots().begin(), screen->GetRowSlots().end(),
                             [](const RowPtr& row) { return !row || row->IsBlank(); })) {
    return;
  }
  CaptionPtr shown;
  ScreenToCaption(screen, shown);
  // It holds only paragraphs with text.
  if (shown->GetNumParagraphs() == 0) return;
  mCaptionList->InsertCaption(shown);
  mCurrentCaption = std::move(shown);
}

void Caption608Decoder::RollUpLineEnd() {
  if (!InCaptionBuildingState() || !Is608RollUpMode(Mode())) return;
  if (mCurrentCaption) {
    mCurrentCaption->SetEndTime(mChunkTime);
    if (!mCurrentCaption->IsEmpty(true)) mCaptionList->InsertCaption(mCurrentCaption);
    ReleaseCurrentCaption();
  }
  MarkCaptionStart();
}

void Caption608Decoder::SettledGrid::Settle(Caption& caption) const {
  caption.UpdateLineWidthAndHeightFromText(channel, columns, rows);
  caption.UpdateAnchorIDFromPosition(columns, rows, channel);
}

// Only the open caption is ever changed, so a released one is final but for its end time,
// which neither its sizes nor its anchor depend on.
void Caption608Decoder::ReleaseCurrentCaption() {
  const CaptioningMetadata& metadata = mCaptionList->Metadata();
  const SettledGrid grid{mChannel, metadata.GetMaxCharactersInRow(), metadata.GetMaxNumberOfRow()};
  if (mSettledAny && !(grid == mSettledGrid)) mSettledAll = false;
  // A grid without rows or columns raises in anchor detection: that is left to the end.
  if (grid.columns > 0 && grid.rows > 0 && mSettledAll) {
    grid.Settle(*mCurrentCaption);
    mSettledGrid = grid;
    mSettledAny = true;
  } else {
    mSettledAll = false;
  }
  mCurrentCaption.reset();
}

// Drivers

std::shared_ptr<CaptioningRenderableModel> Create608Model(StreamFormat format) {
  auto model = std::make_shared<CaptioningRenderableModel>();
  model->SetStreamFormat(format);
  for (int id = 0; id < kCaptionWindows; ++id) {
    model->DefineWindow(id);
    const auto window = model->GetWindow(id);
    window->SetVisible(id == 0);
    window->SetAnchorID(CaptioningRenderableModelWindow::kAnchorID_MiddleCenter);
    window->SetFillColor(kCaptioningColor_Transparent);
    window->SetColumnCount(k608Columns);
  }
  // The shown memory of each caption pair, and the text and XDS windows.
  CaptioningRenderableModelEditor editor(model);
  for (int id = 0; id < kCaptionWindows; ++id) editor.SetCachedWindowVisible(id, id != 1 && id != 3);
  return model;
}

bool Decode608DataIntoModel(const DataChunkVector& chunks, StreamFormat channel,
                            std::shared_ptr<CaptioningRenderableModel>& model) {
  Caption608Decoder decoder;
  decoder.SetModel(model ? model : Create608Model(channel));
  decoder.SetChannel(channel);
  if (!chunks.empty() && chunks.back()) {
    decoder.SetEndTime(chunks.back()->mTime + kDisplayEndAfterLastChunk);
  }
  decoder.ProcessDataChunks(chunks);
  // Only the screen matters here: no flush.
  model = decoder.GetModel();
  return true;
}

bool Decode608ChannelCaptions(const DataChunkVector& chunks, StreamFormat channel, const TickTime& end,
                              std::shared_ptr<CaptionList>& list) {
  list = std::make_shared<CaptionList>();
  list->SetStreamFormat(channel);
  if (chunks.empty()) return true;
  Caption608Decoder decoder;
  decoder.SetModel(Create608Model(channel));
  decoder.SetChannel(channel);
  decoder.SetEndTime(end);
  decoder.ProcessDataChunks(chunks);
  list = decoder.FinishChannelCaptions();
  return true;
}

bool Get608ResetWeight(const DataChunk& chunk, StreamFormat channel, int& weight) {
  Caption608Decoder decoder;
  decoder.SetChannel(channel);
  decoder.ProcessDataChunk(chunk);
  return decoder.GetResetWeight(weight);
}

}  // namespace kivcaptioning
