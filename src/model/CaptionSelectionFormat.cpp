// The format of a selection of caption text, and a new caption styled after the end of
// the caption before it.
#include <algorithm>
#include <cstdint>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "model/CaptionObjects.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

namespace {

using kivcore::geom::RectT;
using Selection = std::pair<std::size_t, std::size_t>;

bool IsWholeCaption(const Selection& selection) { return selection.first == 0 && selection.second == SIZE_MAX; }

std::size_t TextLength(const CaptionTextParagraph& paragraph) {
  return static_cast<std::size_t>(paragraph.GetParagraphTextLength());
}

// Unites the used rectangles of the paragraphs the selection touches into rect. Positions
// may be unset (INT_MIN), so the edges are worked out in 64 bits.
void UniteSelectionBlock(const Caption::ParagraphStore& paragraphs, const Selection& selection, int columns, int rows,
                         RectT<int>& rect) {
  const bool whole = IsWholeCaption(selection);
  std::int64_t left = rect.left;
  std::int64_t top = rect.top;
  std::int64_t width = rect.width;
  std::int64_t height = rect.height;
  std::int64_t heightSum = 0;
  std::size_t p = 0;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph) continue;
    const std::size_t q = p + TextLength(*paragraph);
    if (whole || !(q < selection.first || p > selection.second)) {
      RectT<int> r;
      paragraph->GetUsedRect(columns, rows, r);
      if (height == 0) {
        left = r.left;
        top = r.top;
        width = r.width;
        height = r.height;
      } else {
        if (r.top < top) {
          height += top - r.top;
          top = r.top;
        }
        if (r.left < left) {
          width += left - r.left;
          left = r.left;
        }
        width = std::max<std::int64_t>(width, r.width);
      }
      heightSum += r.height;
    }
    p = q + 1;
  }
  height = std::max(height, heightSum);
  if (left + width > columns) width = columns - left;
  if (top + height > rows) height = rows - top;
  rect = RectT<int>(detail::SaturateToInt(left), detail::SaturateToInt(top), detail::SaturateToInt(width),
                    detail::SaturateToInt(height));
}

}  // namespace

void Caption::GetFormatInfo(std::shared_ptr<CaptionFormatInfo>& info, const Selection& selection, int columns, int rows,
                            bool first) const {
  if (!info) return;

  RectT<int> block(0, 0, 0, 0);
  UniteSelectionBlock(mCaptionTextParagraphs, selection, columns, rows, block);
  info->UpdateFromCaptionSelectionBlock(block, first);

  RectT<float> area;
  bool inPercent = false;
  if (GetRegionArea(area, inPercent) || !mReferencedRegionID.empty()) {
    info->SetRegionArea(mRegionArea, mRegionAreaInPercent, first);
    info->SetRegionName(mReferencedRegionID, first);
  }
  info->SetCaptionType(mCaptionType, first);

  // The characters lo to hi; a caret reads the character before it.
  const bool whole = IsWholeCaption(selection);
  const bool caret = selection.first == selection.second;
  std::size_t lo = selection.first;
  std::size_t hi = selection.second - 1;
  if (caret) lo = hi = selection.first == 0 ? 0 : selection.first - 1;

  bool firstParagraph = first;
  bool firstSpan = first;
  // Apart from firstSpan, which a later fold starts as false: a selection that sits on a
  // separator must still find a span when folded into an existing format.
  bool spanTaken = false;
  auto takeSpan = [&](const CaptionTextSpan& span) {
    info->SetTextSpanFormat(span.GetTextSpanStyleAttributes(), firstSpan);
    firstSpan = false;
    spanTaken = true;
  };

  std::size_t p = 0;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    const std::size_t q = p + TextLength(*paragraph);
    const bool taken = whole || !(q < lo || p > hi);
    const bool inside = whole || (p >= lo && q <= hi);
    if (taken) {
      info->SetTextParagraphFormat(paragraph->GetParagraphStyleAttributes(), firstParagraph);
      kivcore::UTF16String styleID;
      if (paragraph->GetReferencedStyleID(styleID)) info->SetStyleName(styleID, firstParagraph);
      firstParagraph = false;

      CaptionTextParagraph::SpanList spans;
      paragraph->GetCaptionTextSpans(spans);
      std::size_t s = p;
      for (const auto& span : spans) {
        if (!span) continue;
        const std::size_t n = span->GetSpanText().size();
        if (inside) {
          takeSpan(*span);
        } else {
          if (hi < s) break;
          // lo is not after the span's last character s + n - 1 (an empty span has none).
          if (lo < s + n) takeSpan(*span);
          if (!spanTaken && lo == q && hi == q) {
            // On the separator: a caret reads on from the next paragraph.
            if (caret) {
              ++lo;
              ++hi;
            } else {
              takeSpan(*span);
            }
          }
        }
        s += n;
      }
    }
    p = q + 1;
  }
}

void Caption::GetLastSpanSelection(Selection& selection) const {
  if (mCaptionTextParagraphs.empty()) {
    selection = {0, 0};
    return;
  }
  std::size_t total = 0;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (paragraph) total += TextLength(*paragraph) + 1;
  }
  const std::size_t base = total < 2 ? 0 : total - 2;
  const ParagraphPtr& last = mCaptionTextParagraphs.back();
  // A null last paragraph or span has no text to select: read like a paragraph without spans.
  const CaptionTextParagraph::SpanPtr span = last ? last->GetLastCaptionTextSpan() : nullptr;
  if (!span) {
    selection = {base, base};
    return;
  }
  const std::size_t n = span->GetSpanText().size();
  if (n == 0) {
    selection = base != 0 ? Selection(base + 1, base + 1) : Selection(0, 0);
    return;
  }
  // Ending after the last character, so a one-character span is read as itself and not as
  // a caret that reads the character before it.
  selection = {n > base + 1 ? 0 : base - n + 1, base + 1};
}

void Caption::GetSelectionPositioningInfo(const Selection& selection, int columns, int rows, RectT<int>& rect) const {
  UniteSelectionBlock(mCaptionTextParagraphs, selection, columns, rows, rect);
}

Caption::Caption(const kivmediatypes::TickTime& begin, const kivmediatypes::TickTime& end,
                 const std::shared_ptr<Caption>& previous, StreamFormat format, int columns, int rows)
    : mBeginTime(begin), mEndTime(end) {
  auto info = std::make_shared<CaptionFormatInfo>();
  // rows before columns: the first zero raises.
  const boost::rational<int> y = MakeCheckedRational(0, rows);
  const boost::rational<int> x = MakeCheckedRational(0, columns);
  Position position(x, y);

  if (!previous) {
    info->SetAnchorID(ParagraphStyleAttributes::kAnchorID_BottomCenter, false);
    info->SetCaptionType(kCaptionType_PopOn, true);
    if (IsOpenCaptions(format)) info->SetFontSize(40.0f, true);
  } else {
    Selection selection;
    previous->GetLastSpanSelection(selection);
    previous->GetFormatInfo(info, selection, columns, rows, true);
    RectT<float> area;
    bool inPercent = false;
    if (previous->GetRegionArea(area, inPercent)) SetRegionArea(area, inPercent);
    if (info->GetAnchorID() == ParagraphStyleAttributes::kAnchorID_FreePositioned) {
      // The top-left corner of the previous caption's text.
      std::int64_t left = 0;
      std::int64_t top = 0;
      std::int64_t height = 0;
      for (const auto& paragraph : previous->mCaptionTextParagraphs) {
        if (!paragraph) continue;
        RectT<int> r;
        paragraph->GetUsedRect(columns, rows, r);
        if (height == 0) {
          left = r.left;
          top = r.top;
          height = r.height;
        } else {
          left = std::min<std::int64_t>(left, r.left);
          top = std::min<std::int64_t>(top, r.top);
        }
      }
      position = Position(detail::GridFraction(left, columns), detail::GridFraction(top, rows));
    }
    mRegionDisplayAlignment = previous->mRegionDisplayAlignment;
    if (!previous->mReferencedRegionID.empty()) mReferencedRegionID = previous->mReferencedRegionID;
  }
  bool flag = false;
  mCaptionType = info->GetCaptionType(flag);

  auto paragraph = MakeCaptionObject<CaptionTextParagraph>();
  ParagraphStyleAttributes style;
  info->GetParagraphStyleAttributes(style);
  paragraph->SetParagraphStyleAttributes(style);
  paragraph->SetCaptionPosition(position);
  auto span = MakeCaptionObject<CaptionTextSpan>();
  TextSpanAttributes attributes;
  info->GetTextSpanAttributes(attributes);
  span->SetTextSpanStyleAttributes(attributes);
  paragraph->AppendCaptionTextSpan(span);
  mCaptionTextParagraphs.push_back(paragraph);

  UpdateLineWidthAndHeightFromText(format, columns, rows);
  UpdatePositionsFromAnchorID(columns, rows, format);
}

}  // namespace kivcaptioning
