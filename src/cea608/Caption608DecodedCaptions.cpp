// Captions read off the CEA-608 decoder's screen: when each caption type begins and ends,
// how a row of cells becomes a paragraph of styled spans, and the drivers the encoded-stream
// and display code call.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cea608/Caption608Decoder.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::TickTime;

constexpr int kCaptionWindows = 7;
// The end given to a display decode: one 29.97 frame after its last chunk.
constexpr TickTime kDisplayEndAfterLastChunk{8475667200LL};

bool IsRollUpOrPaintOn(PaintingStyle mode) { return Is608RollUpMode(mode) || mode == kPaintingStyle_PaintOn; }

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

static_assert(std::is_trivially_copyable_v<TextAttributes>);

// Spans built cell by cell: a cell joins the last span when its style is the span's.
class SpanBuilder {
 public:
  explicit SpanBuilder(CaptionTextParagraph& paragraph) : mParagraph(paragraph) {}

  void AddCell(const CaptioningRenderableModelCell& cell) {
    const TextAttributes& attributes = cell.GetTextAttributes();
    // Converting a style costs a font name; a run of cells of one style converts it once.
    // Cells of a run hold copies of one pen, so the bytes mostly match and the comparison
    // of each colour is seldom needed.
    if (!mFromCell || (std::memcmp(&attributes, &mCellAttributes, sizeof attributes) != 0 &&
                       !(attributes == mCellAttributes))) {
      mCellAttributes = attributes;
      Add(TextSpanAttributes(attributes));
      mFromCell = true;
    }
    mText += cell.GetCharacter();
  }
  void AddGap() {
    if (mFromCell) {
      Add(GapStyle(mStyle));
      mFromCell = false;
    }
    mText += u' ';
  }
  // Appends the span still being built.
  void Finish() {
    if (mText.empty()) return;
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(mText);
    span->SetTextSpanStyleAttributes(mStyle);
    mParagraph.AppendCaptionTextSpan(span);
    mLastSpan = span.get();
    mLastShowsNothing = ShowsNothing(mStyle);
    mText.clear();
  }
  // Whether the span appended last is `span` and shows nothing; a style read off the span
  // would copy its font name.
  bool IsLastAndShowsNothing(const CaptionTextSpan* span) const { return span == mLastSpan && mLastShowsNothing; }
  bool IsLast(const CaptionTextSpan* span) const { return span == mLastSpan; }

 private:
  void Add(const TextSpanAttributes& style) {
    if (!mText.empty() && style == mStyle) return;
    Finish();
    mStyle = style;
  }

  CaptionTextParagraph& mParagraph;
  const CaptionTextSpan* mLastSpan = nullptr;
  bool mLastShowsNothing = false;
  TextAttributes mCellAttributes;
  bool mFromCell = false;
  TextSpanAttributes mStyle;
  kivcore::UTF16String mText;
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

Caption608Decoder::WindowPtr Caption608Decoder::ScreenWindow() const {
  std::vector<int>& order = mScratch.order;
  mModel->GetWindowRenderOrder(order);
  WindowPtr screen;
  for (int id : order) {
    WindowPtr window = mModel->GetWindow(id);
    if (window && window->GetVisible()) screen = std::move(window);
  }
  return screen;
}

void Caption608Decoder::MarkCaptionStart() {
  if (mCaptionStartTime != kivmediatypes::kTickTime_Invalid) return;
  if (mEditor->GetPaintingStyleValid() && IsRollUpOrPaintOn(Mode())) mCaptionStartTime = mChunkTime;
}

void Caption608Decoder::Flush() { EmitCaption(); }

void Caption608Decoder::RowToParagraph(const RowPtr& row, int rowIndex, ParagraphPtr& out) const {
  out.reset();
  if (!row) return;
  if (row->IsBlank()) return;
  const int columns = std::min(row->GetColumnCount(), k608Columns);
  int first = 0;
  while (first < columns && !row->GetCell(first)) ++first;
  if (first == columns) return;

  out = std::make_shared<CaptionTextParagraph>();
  out->SetCaptionPosition(
      Position(boost::rational<int>(first, k608Columns), boost::rational<int>(rowIndex, k608Rows)));
  SpanBuilder spans(*out);
  for (int c = first; c < columns; ++c) {
    if (const CaptioningRenderableModelCell* cell = row->GetCell(c)) {
      spans.AddCell(*cell);
    } else {
      spans.AddGap();
    }
  }
  spans.Finish();
  // Leading spaces (the cell of a code sent before the text) move a pop-on or paint-on
  // line right; a roll-up line keeps its column.
  const std::size_t leading = out->RemoveLeadingSpaces(false);
  if (leading != 0 && !out->IsEmpty(false) && !Is608RollUpMode(Mode())) {
    Position position = out->GetCaptionPosition();
    position.SetX(position.GetX() + boost::rational<int>(static_cast<int>(leading), k608Columns));
    out->SetCaptionPosition(position);
  }
  // Empty cells at the end of the row are no text.
  const auto last = out->GetLastCaptionTextSpan();
  if (!last) return;
  const bool showsNothing =
      spans.IsLast(last.get()) ? spans.IsLastAndShowsNothing(last.get()) : ShowsNothing(last->GetTextSpanStyleAttributes());
  if (showsNothing) out->RemoveCaptionTextSpan(last);
}

void Caption608Decoder::WindowToParagraphs(const WindowPtr& window, std::vector<ParagraphPtr>& out) const {
  if (!window) return;
  const std::vector<RowPtr>& rows = window->GetRowSlots();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r]) continue;
    ParagraphPtr paragraph;
    RowToParagraph(rows[r], static_cast<int>(r), paragraph);
    if (paragraph) out.push_back(std::move(paragraph));
  }
}

void Caption608Decoder::ScreenToCaption(CaptionPtr& out) const {
  out = std::make_shared<Caption>();
  out->SetBeginTime(mChunkTime);
  out->SetEndTime(ProvisionalEnd());
  out->SetCaptionType(CaptionTypeOfMode());
  std::vector<ParagraphPtr>& paragraphs = mScratch.paragraphs;
  paragraphs.clear();
  WindowToParagraphs(ScreenWindow(), paragraphs);
  for (const ParagraphPtr& paragraph : paragraphs) {
    if (!paragraph->IsEmpty(true)) out->AppendCaptionTextParagraph(paragraph);
  }
  paragraphs.clear();
}

void Caption608Decoder::EmitCaption() {
  if (mCaptionStartTime == kivmediatypes::kTickTime_Invalid || !mEditor->GetPaintingStyleValid()) return;
  const PaintingStyle mode = Mode();
  if (!IsRollUpOrPaintOn(mode)) return;
  const WindowPtr window = ScreenWindow();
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
      mCurrentCaption->AppendCaptionTextParagraph(line);
    }
  } else {
    mCurrentCaption = std::make_shared<Caption>();
    mCurrentCaption->SetBeginTime(mCaptionStartTime);
    mCurrentCaption->SetEndTime(ProvisionalEnd());
    mCurrentCaption->SetCaptionType(CaptionTypeOfMode());
    mCurrentCaption->AppendCaptionTextParagraph(line);
    mCaptionList->InsertCaption(mCurrentCaption);
  }
  mCaptionStartTime = kivmediatypes::kTickTime_Invalid;
}

void Caption608Decoder::CloseCaption(bool force) {
  const bool building = InCaptionBuildingState();
  if (!building && !force) return;
  if (mCurrentCaption) {
    mCurrentCaption->SetEndTime(mChunkTime);
    mCurrentCaption.reset();
  }
  // Only a pop-on screen is a caption as a whole; roll-up and paint-on are built line by line.
  if (!building || CaptionTypeOfMode() != kCaptionType_PopOn) return;
  CaptionPtr shown;
  ScreenToCaption(shown);
  if (shown->IsEmpty(true)) return;
  mCaptionList->InsertCaption(shown);
  mCurrentCaption = std::move(shown);
}

void Caption608Decoder::RollUpLineEnd() {
  if (!InCaptionBuildingState() || !Is608RollUpMode(Mode())) return;
  if (mCurrentCaption) {
    mCurrentCaption->SetEndTime(mChunkTime);
    if (!mCurrentCaption->IsEmpty(true)) mCaptionList->InsertCaption(mCurrentCaption);
    mCurrentCaption.reset();
  }
  MarkCaptionStart();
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
  for (const DataChunkPtr& chunk : chunks) {
    if (chunk) decoder.ProcessDataChunk(*chunk);
  }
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
  for (const DataChunkPtr& chunk : chunks) {
    if (chunk) decoder.ProcessDataChunk(*chunk);
  }
  decoder.Flush();
  list = decoder.GetCaptionList();
  const CaptioningMetadata metadata = list->GetMetadata();
  const int columns = metadata.GetMaxCharactersInRow();
  const int rows = metadata.GetMaxNumberOfRow();
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  for (const CaptionList::CaptionPtr& caption : captions) {
    caption->UpdateLineWidthAndHeightFromText(channel, columns, rows);
    caption->UpdateAnchorIDFromPosition(columns, rows, channel);
  }
  return true;
}

bool Get608ResetWeight(const DataChunk& chunk, StreamFormat channel, int& weight) {
  Caption608Decoder decoder;
  decoder.SetChannel(channel);
  decoder.ProcessDataChunk(chunk);
  return decoder.GetResetWeight(weight);
}

}  // namespace kivcaptioning
