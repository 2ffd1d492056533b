// Moving a caption between layout areas: a timed-text region inside the frame, one
// closed-caption grid to another, one frame size to another, and pixels to a grid.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcore/Numeric.h"
#include "model/CaptionObjects.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

namespace {

using Anchor = ParagraphStyleAttributes::AnchorID;
using kivcore::geom::RectT;
using kivcore::numeric::TruncateToInt;

Anchor AnchorOf(const CaptionTextParagraph& paragraph) { return paragraph.GetParagraphStyleAttributes().GetAnchorID(); }

bool IsFree(const CaptionTextParagraph& paragraph) {
  return AnchorOf(paragraph) == ParagraphStyleAttributes::kAnchorID_FreePositioned;
}

// Positions are written over the target area, so an empty one can hold none.
void RequireArea(std::int64_t width, std::int64_t height) {
  if (width == 0 || height == 0) throw boost::bad_rational();
}

int RoundRegionValue(float value) { return TruncateToInt<int>(value + 0.5f); }

// The grid anchor of a region's display alignment (row band) and a paragraph's text
// alignment (column band).
Anchor RegionAnchor(RegionDisplayAlignment display, ParagraphStyleAttributes::TextAlignmentType alignment) {
  int band = 0;
  switch (display) {
    case kRegionDisplayAlignment_Before:
    case kRegionDisplayAlignment_Unset:
      band = 0;
      break;
    case kRegionDisplayAlignment_Center:
      band = 1;
      break;
    case kRegionDisplayAlignment_After:
      band = 2;
      break;
    default:
      return ParagraphStyleAttributes::kAnchorID_FreePositioned;
  }
  int column = 0;
  switch (alignment) {
    case ParagraphStyleAttributes::kTextAlignment_Left:
      column = 0;
      break;
    case ParagraphStyleAttributes::kTextAlignment_Center:
      column = 1;
      break;
    case ParagraphStyleAttributes::kTextAlignment_Right:
      column = 2;
      break;
    default:
      return ParagraphStyleAttributes::kAnchorID_Unset;
  }
  return static_cast<Anchor>(band * 3 + column);
}

// The start of a run of size units around centre in 0 to limit; a block that touched an
// edge of the old area keeps touching it.
std::int64_t PlaceRun(std::int64_t centre, std::int64_t size, std::int64_t limit, bool atStart, bool atEnd) {
  std::int64_t start = centre - size / 2;
  if (start < 0 || atStart) start = 0;
  if (start + size > limit || atEnd) start = size > limit ? 0 : limit - size;
  return start;
}

// Where a block lands in the target area: its centre and width there.
struct BlockTarget {
  std::int64_t centreX = 0;
  std::int64_t centreY = 0;
  std::int64_t width = 0;
};

// The paragraph walk shared by the open rebases: anchored paragraphs are only resized (the
// final anchor update places them), a free-positioned paragraph starts a block of all
// paragraphs up to the last one with its anchor, which is resized and laid out around its
// centre in the target area.
template <class Resize, class Measure>
void RebaseInBlocks(const Caption& caption, const Caption::ParagraphStore& paragraphs, int fromWidth, int fromHeight,
                    int toWidth, int toHeight, Resize resize, Measure measure) {
  std::size_t i = 0;
  while (i < paragraphs.size()) {
    const auto& paragraph = paragraphs[i];
    if (!paragraph) {
      ++i;
      continue;
    }
    if (!IsFree(*paragraph)) {
      resize(*paragraph);
      ++i;
      continue;
    }

    RectT<int> rect;
    std::size_t last = i;
    caption.GetTextBlockRect(i, fromWidth, fromHeight, rect, last);
    std::int64_t height = 0;
    std::int64_t widest = 0;
    for (std::size_t j = i; j <= last; ++j) {
      if (!paragraphs[j]) continue;
      resize(*paragraphs[j]);
      height += paragraphs[j]->GetParagraphLineHeight();
      widest = std::max<std::int64_t>(widest, paragraphs[j]->GetParagraphLineWidth());
    }

    const BlockTarget target = measure(rect, widest);
    const std::int64_t right = std::int64_t(rect.left) + rect.width;
    const std::int64_t bottom = std::int64_t(rect.top) + rect.height;
    const std::int64_t left = PlaceRun(target.centreX, target.width, toWidth, rect.left == 0, right >= fromWidth);
    std::int64_t top = PlaceRun(target.centreY, height, toHeight, rect.top == 0, bottom >= fromHeight);

    for (std::size_t j = i; j <= last; ++j) {
      const auto& line = paragraphs[j];
      if (!line) continue;
      const std::int64_t lineWidth = line->GetParagraphLineWidth();
      std::int64_t x = left;
      switch (line->GetParagraphStyleAttributes().GetTextAlignment()) {
        case ParagraphStyleAttributes::kTextAlignment_Left:
          break;
        case ParagraphStyleAttributes::kTextAlignment_Center:
          x = target.centreX - lineWidth / 2;
          break;
        case ParagraphStyleAttributes::kTextAlignment_Right:
          x = left + target.width - lineWidth;
          break;
      }
      if (x < 0) x = 0;
      line->SetCaptionPosition(Position(detail::GridFraction(x, toWidth), detail::GridFraction(top, toHeight)));
      top += line->GetParagraphLineHeight();
    }
    i = last + 1;
  }
}

}  // namespace

void Caption::SetPositionsFromTextAlignment(const RectT<int>& frame, StreamFormat format, int width, int height) {
  RectT<int> target = frame;
  RectT<float> area;
  bool inPercent = false;
  if (GetRegionArea(area, inPercent)) {
    if (inPercent) {
      area.left = area.left / 100.0f * static_cast<float>(width);
      area.width = area.width / 100.0f * static_cast<float>(width);
      area.top = area.top / 100.0f * static_cast<float>(height);
      area.height = area.height / 100.0f * static_cast<float>(height);
    }
    target = RectT<int>(RoundRegionValue(area.left), RoundRegionValue(area.top), RoundRegionValue(area.width),
                        RoundRegionValue(area.height));
  }
  const bool inFrame = target == frame;

  // Anchors are worked out before any is written, so that a refused target below leaves
  // the caption untouched.
  std::vector<std::pair<ParagraphPtr, Anchor>> anchors;
  bool placedAlready = false;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph || AnchorOf(*paragraph) != ParagraphStyleAttributes::kAnchorID_Unset) continue;
    if (paragraph->GetCaptionPosition() != kPosition_Uninitialized) {
      placedAlready = true;
      continue;
    }
    anchors.emplace_back(
        paragraph, RegionAnchor(mRegionDisplayAlignment, paragraph->GetParagraphStyleAttributes().GetTextAlignment()));
  }
  if (!placedAlready) {
    RequireArea(target.width, target.height);
    if (!inFrame) RequireArea(frame.width, frame.height);
  }
  for (const auto& [paragraph, anchor] : anchors) {
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    style.SetAnchorID(anchor);
    paragraph->SetParagraphStyleAttributes(style);
  }
  // Text with a place of its own is not laid out again.
  if (placedAlready) return;

  LimitTextToRegion(target.width, target.height, format);
  UpdatePositionsFromAnchorID(target.width, target.height, format);
  if (inFrame) return;

  const std::int64_t dx = std::int64_t(target.left) - frame.left;
  const std::int64_t dy = std::int64_t(target.top) - frame.top;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    const Position inTarget = paragraph->GetCaptionPosition();
    const std::int64_t column = ValueWithScale(inTarget.GetX(), target.width, true);
    const std::int64_t row = ValueWithScale(inTarget.GetY(), target.height, true);
    paragraph->SetCaptionPosition(
        Position(detail::GridFraction(dx + column, frame.width), detail::GridFraction(dy + row, frame.height)));
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_FreePositioned);
    paragraph->SetParagraphStyleAttributes(style);
  }
}

void Caption::LimitTextToRegion(int columns, int rows, StreamFormat format) {
  // Width: the first paragraph that does not fit is split once; the split-off part is not
  // split again.
  for (std::size_t index = 0; index < mCaptionTextParagraphs.size(); ++index) {
    const ParagraphPtr paragraph = mCaptionTextParagraphs[index];
    if (!paragraph || paragraph->GetParagraphLineWidth() <= columns) continue;

    const std::int64_t textLength = paragraph->GetParagraphTextLength();
    std::int64_t limit = columns;
    if (IsOpenCaptions(format)) {
      // Pixels to characters by the paragraph's average character width.
      limit = TruncateToInt<int>(static_cast<float>(columns) / static_cast<float>(paragraph->GetParagraphLineWidth()) *
                                 static_cast<float>(textLength));
    }

    ParagraphPtr split;
    std::int64_t count = 0;
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      if (!span) continue;
      if (split) {
        paragraph->RemoveCaptionTextSpan(span);
        split->AppendCaptionTextSpan(span);
        continue;
      }
      const kivcore::UTF16String text = span->GetSpanText();
      const auto length = static_cast<std::int64_t>(text.size());
      if (count + length <= limit) {
        count += length;
        continue;
      }
      split = MakeCaptionObject<CaptionTextParagraph>();
      split->SetParagraphStyleAttributes(paragraph->GetParagraphStyleAttributes());
      split->SetParagraphLineHeight(paragraph->GetParagraphLineHeight());
      kivcore::UTF16String styleID;
      if (paragraph->GetReferencedStyleID(styleID)) split->SetReferencedStyleID(styleID);
      const std::int64_t oldWidth = paragraph->GetParagraphLineWidth();
      paragraph->SetParagraphLineWidth(columns);
      split->SetParagraphLineWidth(detail::SaturateToInt(oldWidth - columns));
      // A negative limit (negative columns) keeps nothing.
      const auto keep = static_cast<std::size_t>(std::clamp<std::int64_t>(limit - count, 0, length));
      span->SetCaptionText(text.substr(0, keep));
      auto rest = MakeCaptionObject<CaptionTextSpan>();
      rest->SetTextSpanStyleAttributes(span->GetTextSpanStyleAttributes());
      rest->SetCaptionText(text.substr(keep));
      split->AppendCaptionTextSpan(rest);
    }
    if (split) {
      InsertCaptionTextParagraph(index + 1, split);
      break;
    }
  }

  // Height: once the lines overflow the rows, only the first paragraph stays.
  std::int64_t total = 0;
  bool overflow = false;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    total += paragraph->GetParagraphLineHeight();
    overflow = total > rows;
    if (overflow) break;
  }
  if (!overflow) return;
  const auto first = std::find_if(mCaptionTextParagraphs.begin(), mCaptionTextParagraphs.end(),
                                  [](const ParagraphPtr& entry) { return entry != nullptr; });
  mCaptionTextParagraphs.erase(first + 1, mCaptionTextParagraphs.end());
}

void Caption::RebaseClosedPositions(StreamFormat from, int fromColumns, int fromRows, StreamFormat to, int toColumns,
                                    int toRows) {
  if (IsOpenCaptions(from) || IsOpenCaptions(to)) return;
  if (fromColumns == toColumns && fromRows == toRows) return;
  RequireArea(toColumns, toRows);
  const bool singleRows = IsCEA608(to) || IsCEA708(to);

  // c moves by its share of the free space of the old grid times the change of the grid,
  // then stays inside the new one.
  auto rebase = [](std::int64_t c, std::int64_t size, std::int64_t fromCount, std::int64_t toCount) {
    const std::int64_t room = fromCount - size;
    if (room != 0) {
      c += TruncateToInt<int>(
          static_cast<double>(c) / static_cast<double>(room) * static_cast<double>(toCount - fromCount) + 0.5);
    }
    if (c > toCount - size) c = toCount - size;
    if (c < 0) c = 0;
    return c;
  };

  // Every new position is worked out before any change, so that a refused grid leaves the
  // caption whole.
  std::vector<std::pair<ParagraphPtr, Position>> moves;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph || !IsFree(*paragraph)) continue;
    Position position = paragraph->GetCaptionPosition();
    if (fromColumns != toColumns) {
      const std::int64_t c = ValueWithScale(position.GetX(), fromColumns, true);
      position.SetX(
          detail::GridFraction(rebase(c, paragraph->GetParagraphLineWidth(), fromColumns, toColumns), toColumns));
    }
    if (fromRows != toRows) {
      const std::int64_t r = ValueWithScale(position.GetY(), fromRows, true);
      const std::int64_t height = singleRows ? 1 : paragraph->GetParagraphLineHeight();
      position.SetY(detail::GridFraction(rebase(r, height, fromRows, toRows), toRows));
    }
    moves.emplace_back(paragraph, position);
  }

  if (singleRows) {
    for (const auto& paragraph : mCaptionTextParagraphs) {
      if (paragraph) paragraph->SetParagraphLineHeight(1);
    }
  }
  for (const auto& [paragraph, position] : moves) paragraph->SetCaptionPosition(position);
  UpdatePositionsFromAnchorID(toColumns, toRows, to);
}

void Caption::RebaseOpenPositions(int fromWidth, int fromHeight, int toWidth, int toHeight) {
  if (fromWidth == toWidth && fromHeight == toHeight) return;
  RequireArea(toWidth, toHeight);
  // Nothing to scale from.
  if (fromWidth == 0 || fromHeight == 0) return;
  const float sx = static_cast<float>(toWidth) / static_cast<float>(fromWidth);
  const float sy = static_cast<float>(toHeight) / static_cast<float>(fromHeight);

  auto resize = [sx](CaptionTextParagraph& paragraph) {
    paragraph.ResizeOpenTextSize(sx, TruncateToInt<int>(static_cast<float>(paragraph.GetParagraphLineWidth()) * sx));
  };
  auto measure = [sx, sy](const RectT<int>& rect, std::int64_t) {
    BlockTarget target;
    target.centreX = TruncateToInt<int>((static_cast<float>(rect.left) + static_cast<float>(rect.width) / 2.0f) * sx);
    target.centreY = TruncateToInt<int>((static_cast<float>(rect.top) + static_cast<float>(rect.height) / 2.0f) * sy);
    target.width = TruncateToInt<int>(static_cast<float>(rect.width) * sx);
    return target;
  };
  RebaseInBlocks(*this, mCaptionTextParagraphs, fromWidth, fromHeight, toWidth, toHeight, resize, measure);
  UpdatePositionsFromAnchorID(toWidth, toHeight, kStreamFormat_Open);
}

void Caption::RebaseOpenToClosedPositions(int fromWidth, int fromHeight, StreamFormat to, int toColumns, int toRows) {
  if (IsOpenCaptions(to)) return;
  RequireArea(toColumns, toRows);
  // Nothing to measure from.
  if (fromWidth == 0 || fromHeight == 0) return;

  const int lineHeight = IsOpenEBUSubtitling(to) ? GetOpenEbuLineHeight(toColumns, toRows) : 1;
  // Font sizes from this one up become double-height lines.
  float threshold = 0.0f;
  if (IsTeletext(to)) {
    threshold = 50.0f;
  } else if (IsCEA608(to) || IsCEA708(to) || IsOpenEBUSubtitling(to)) {
    threshold = 10000.0f;
  } else {
    threshold = static_cast<float>(lineHeight) * static_cast<float>(fromHeight) / static_cast<float>(toRows) / 1.5f *
                50.0f / 40.0f;
  }

  auto resize = [threshold, lineHeight](CaptionTextParagraph& paragraph) {
    paragraph.ResizeToClosedTextSize(threshold, lineHeight);
  };
  auto measure = [fromWidth, fromHeight, toColumns, toRows](const RectT<int>& rect, std::int64_t widest) {
    BlockTarget target;
    const float centreX = static_cast<float>(rect.left) + static_cast<float>(rect.width) / 2.0f;
    const float centreY = static_cast<float>(rect.top) + static_cast<float>(rect.height) / 2.0f;
    target.centreX = TruncateToInt<int>(centreX / static_cast<float>(fromWidth) * static_cast<float>(toColumns) + 0.5f);
    target.centreY = TruncateToInt<int>(centreY / static_cast<float>(fromHeight) * static_cast<float>(toRows) + 0.5f);
    target.width = widest;
    return target;
  };
  RebaseInBlocks(*this, mCaptionTextParagraphs, fromWidth, fromHeight, toColumns, toRows, resize, measure);
  UpdatePositionsFromAnchorID(toColumns, toRows, to);
}

}  // namespace kivcaptioning
