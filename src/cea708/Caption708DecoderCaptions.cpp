// Reading what the CEA-708 screen shows back into captions: every line a visible window
// receives, and every set of windows a display command reveals.
#include <algorithm>
#include <optional>

#include <boost/rational.hpp>

#include "cea708/Caption708Decoder.h"
#include "kivcore/Geometry.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;
using Fraction = boost::rational<int>;

namespace {

// The icon reads back as text four columns wide.
constexpr char16_t kCCIconText[] = u"[CC]";
constexpr int kCCIconExtraColumns = 3;

// Where a row's first character stands, by the window's print and scroll directions: c and r
// are its column and row, C and R the model's grid, E and B the window's right and bottom
// edges. Nothing for the combinations the direction setters never leave.
std::optional<Position> RowPosition(PrintDirection print, ScrollDirection scroll, int c, int r, int C, int R, int E,
                                    int B) {
  const Fraction x(c, C);
  const Fraction fromRight = Fraction(E, C) - x;
  const Fraction y(r, R);
  const Fraction fromBottom = Fraction(B, R) - y;
  // Vertical text: the row runs across the screen and the column down it.
  const Fraction across(r, C);
  const Fraction down(c, R);
  const Fraction downFromRight = Fraction(E, C) - down;
  const Fraction acrossFromBottom = Fraction(B, R) - across;
  switch (print) {
    case kPrintDirection_LeftToRight:
    case kPrintDirection_RightToLeft: {
      const Fraction left = print == kPrintDirection_LeftToRight ? x : fromRight;
      if (scroll == kScrollDirection_BottomToTop) return Position(left, y);
      if (scroll == kScrollDirection_TopToBottom) return Position(left, fromBottom);
      return std::nullopt;
    }
    case kPrintDirection_TopToBottom:
    case kPrintDirection_BottomToTop: {
      const Fraction top = print == kPrintDirection_TopToBottom ? down : downFromRight;
      if (scroll == kScrollDirection_RightToLeft) return Position(across, top);
      if (scroll == kScrollDirection_LeftToRight) return Position(acrossFromBottom, top);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

ParagraphStyleAttributes::TextAlignmentType AlignmentOf(CaptioningJustification justification) {
  switch (justification) {
    case kCaptioningJustification_Right:
      return ParagraphStyleAttributes::kTextAlignment_Right;
    case kCaptioningJustification_Center:
      return ParagraphStyleAttributes::kTextAlignment_Center;
    case kCaptioningJustification_None:
    case kCaptioningJustification_Left:
    case kCaptioningJustification_Full:
      break;
  }
  return ParagraphStyleAttributes::kTextAlignment_Left;
}

ParagraphStyleAttributes StyleOf(const CaptioningRenderableModelWindow& window) {
  ParagraphStyleAttributes style;
  style.SetPrintDirection(window.GetPrintDirection());
  style.SetScrollDirection(window.GetScrollDirection());
  style.SetAnchorID(static_cast<ParagraphStyleAttributes::AnchorID>(window.GetAnchorID()));
  style.SetBorderType(window.GetBorderType());
  style.SetBorderColor(window.GetBorderColor());
  style.SetFillColor(window.GetFillColor());
  style.SetTextAlignment(AlignmentOf(window.GetWindowJustification()));
  return style;
}

// The look of the gap between two runs of text: nothing shows but the space it takes.
TextSpanAttributes GapAttributes(TextSpanAttributes attributes) {
  attributes.SetForegroundColor(kCaptioningColor_Transparent);
  attributes.SetBackgroundColor(kCaptioningColor_Transparent);
  attributes.SetForegroundEdgeColor(kCaptioningColor_Transparent, 2.0f);
  return attributes;
}

}  // namespace

void Caption708Decoder::NoteTextStart() {
  const auto window = mModel->GetCurrentlyActiveWindow();
  if (window && window->GetVisible() && !IsTextStartPending()) mTextStart = mChunkTime;
}

std::shared_ptr<Caption> Caption708Decoder::MakeCaption(const TickTime& begin, CaptionType type) const {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(begin);
  caption->SetEndTime(std::min(mEndLimit, begin + GetMaximumCaptionDuration(kStreamFormat_708_Any)));
  caption->SetCaptionType(type);
  return caption;
}

void Caption708Decoder::EndCaptionBeingBuilt() {
  // A carriage return before text marks the caption it came in, not those after it.
  mCarriageReturnBeforeText = false;
  if (!mCaption) return;
  mCaption->SetEndTime(mChunkTime);
  mCaption.reset();
}

void Caption708Decoder::EmitCaption() {
  const auto window = mModel->GetCurrentlyActiveWindow();
  if (!window || !IsTextStartPending() || !window->GetVisible()) return;
  const int penRow = mEditor->GetPenYLocation();
  const ParagraphPtr paragraph = ReadRowParagraph(window->GetRow(penRow), penRow, *window);
  if (!paragraph) return;
  // Every roll-up line is a caption of its own. A line pending since before the caption began
  // (one that a pen move below the screen turned into roll-up) ends it no earlier than its begin.
  if (mCaption && IsRollUp(mCaption->GetCaptionType())) {
    mCaption->SetEndTime(std::max(mTextStart, mCaption->GetBeginTime()));
    mCaption.reset();
  }
  if (!mCaption) {
    CaptionType type = mCarriageReturnBeforeText ? kCaptionType_RollUp2 : kCaptionType_PaintOn;
    // A line on the bottom row of a window of 2 to 4 rows scrolling up: the window's height
    // tells the roll-up depth.
    if (window->GetScrollDirection() == kScrollDirection_BottomToTop && penRow == window->GetRowCount() - 1) {
      kivcore::geom::PointT<int> leftTop;
      window->GetWindowLeftTopPoint(leftTop);
      detail::RollUpTypeOfHeight(window->GetRowCount() - leftTop.y, type);
    }
    mCaption = MakeCaption(mTextStart, type);
    mCaptionList->InsertCaption(mCaption);
  }
  mCaption->AppendCaptionTextParagraph(paragraph);
  mTextStart = kivmediatypes::kTickTime_Invalid;
}

void Caption708Decoder::EmitDisplayedWindows(std::uint8_t windows) {
  std::vector<ParagraphPtr> paragraphs;
  for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
    const auto window = mModel->GetWindow(n);
    if (window && ((windows >> n) & 1u)) ReadWindowParagraphs(*window, paragraphs);
  }
  if (paragraphs.empty()) return;
  auto caption = MakeCaption(mChunkTime, kCaptionType_PopOn);
  for (const auto& paragraph : paragraphs) caption->AppendCaptionTextParagraph(paragraph);
  EndCaptionBeingBuilt();
  mCaptionList->InsertCaption(caption);
  mCaption = std::move(caption);
}

void Caption708Decoder::EndCaptionIfNothingVisible(bool force) {
  if (!force && !mModel->GetCurrentlyActiveWindow()) return;
  for (int n = 0; n < CaptioningRenderableModel::kMaxWindows; ++n) {
    const auto window = mModel->GetWindow(n);
    if (window && window->GetVisible()) return;
  }
  EndCaptionBeingBuilt();
}

void Caption708Decoder::ReadWindowParagraphs(const CaptioningRenderableModelWindow& window,
                                             std::vector<ParagraphPtr>& paragraphs) const {
  std::vector<RowPtr> rows;
  window.GetRows(rows);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r]) continue;
    if (auto paragraph = ReadRowParagraph(rows[r], static_cast<int>(r), window))
      paragraphs.push_back(std::move(paragraph));
  }
}

Caption708Decoder::ParagraphPtr Caption708Decoder::ReadRowParagraph(
    const RowPtr& row, int r, const CaptioningRenderableModelWindow& window) const {
  const int C = mModel->GetMaxColumns();
  const int R = mModel->GetMaxRows();
  if (!row || C <= 0 || R <= 0) return nullptr;
  std::vector<CaptioningRenderableModelRow::CellPtr> cells;
  row->GetCells(cells);
  // At most C columns; each icon takes three more.
  int limit = std::min(C, static_cast<int>(cells.size()));
  int first = 0;
  while (first < limit && !cells[static_cast<std::size_t>(first)]) ++first;
  if (first == limit) return nullptr;

  auto paragraph = std::make_shared<CaptionTextParagraph>();
  const auto position = RowPosition(window.GetPrintDirection(), window.GetScrollDirection(), first, r, C, R,
                                    window.GetColumnCount(), window.GetRowCount());
  if (position) paragraph->SetCaptionPosition(*position);
  paragraph->SetParagraphStyleAttributes(StyleOf(window));

  std::shared_ptr<CaptionTextSpan> span;
  TextSpanAttributes spanAttributes;
  const auto append = [&](const TextSpanAttributes& attributes, const kivcore::UTF16String& text) {
    if (!span || !(attributes == spanAttributes)) {
      span = std::make_shared<CaptionTextSpan>();
      span->SetTextSpanStyleAttributes(attributes);
      spanAttributes = attributes;
      paragraph->AppendCaptionTextSpan(span);
    }
    span->AppendCaptionText(text);
  };
  for (int c = first; c < limit; ++c) {
    const auto& cell = cells[static_cast<std::size_t>(c)];
    if (cell) {
      const kivcore::UTF16Char character = cell->GetCharacter();
      const bool icon = character == kCaption708CCIcon;
      if (icon) limit -= kCCIconExtraColumns;
      append(cell->GetTextAttributes(), icon ? kivcore::UTF16String(kCCIconText) : kivcore::UTF16String(1, character));
      continue;
    }
    // Trailing empty cells give nothing; a gap between characters reads as a hidden space.
    const auto next =
        std::find_if(cells.begin() + c + 1, cells.begin() + limit, [](const auto& p) { return p != nullptr; });
    if (next == cells.begin() + limit) break;
    append(GapAttributes(spanAttributes), u" ");
  }

  // A line that would run past the row moves left until it fits.
  if (position) {
    const int x0 = ValueWithScale(position->GetX(), C, true);
    const int n = paragraph->GetParagraphTextLength();
    if (x0 + n > C) paragraph->SetCaptionPosition(Position(Fraction(std::max(C - n, 0), C), position->GetY()));
  }
  return paragraph;
}

}  // namespace kivcaptioning
