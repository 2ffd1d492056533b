/*
 * Lays out one line of open caption text as spans set side by side, with sizes estimated from font
 * size and text length rather than measured. AddText places each new span at the current row width
 * and then widens the row, so the order of calls is the order on screen. The largest font size so
 * far sets the line height, and a larger one centres the earlier spans again.
 */
#include "kivcaptioning/CaptioningRenderableOpenRow.h"

#include <cstdint>
#include <utility>

#include "kivcore/Hash.h"
#include "kivcore/Numeric.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

using kivcore::numeric::TruncateToInt;
using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashGuid;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;

namespace {

// Font sizes come from caption files: sums and differences of the pixel values they give
// are taken in 64 bits and saturated rather than left to overflow.
int Centred(int lineHeight, int height) {
  return detail::SaturateToInt((std::int64_t(lineHeight) - height) / 2);
}

}  // namespace

// CaptioningRenderableOpenSpan

CaptioningRenderableOpenSpan::CaptioningRenderableOpenSpan(int horizontalStart, kivcore::UTF16String text,
                                                           TextSpanAttributes attributes)
    : mText(std::move(text)), mAttributes(std::move(attributes)), mHorizontalStart(horizontalStart) {
  mTextHeight = TruncateToInt<int>(mAttributes.GetFontSize());
  // A size below one pixel would give text without height, so 18 stands in.
  if (mTextHeight < 1) mTextHeight = 18;
  // Each UTF-16 unit counts as one character of equal width: 7 units at height 36 take 7 * (20 +
  // 0.5) = 143.5, cut to 143. A surrogate pair therefore counts twice.
  mTextWidth = TruncateToInt<int>(double(mText.size()) * (double(mTextHeight) / 1.8 + 0.5));
}

// For an offset query, subscript and superscript shrink to 0.583 of the height: 40 gives 23.
// Otherwise the full height is returned, which is what centring uses.
int CaptioningRenderableOpenSpan::GetTextHeight(bool forOffset) const {
  const auto offset = mAttributes.GetTextOffset();
  if (forOffset && (offset == TextSpanAttributes::kTextOffset_Subscript ||
                    offset == TextSpanAttributes::kTextOffset_Superscript)) {
    return TruncateToInt<int>(static_cast<float>(mTextHeight) * 0.583f);
  }
  return mTextHeight;
}

// The span's own start is relative to its row, so x and y supply the row's place. The full text
// height is used even for subscript and superscript.
kivcore::geom::RectT<int> CaptioningRenderableOpenSpan::GetBounds(int x, int y) const {
  return {detail::SaturateToInt(std::int64_t(x) + mHorizontalStart),
          detail::SaturateToInt(std::int64_t(y) + mVerticalStart), mTextWidth, mTextHeight};
}

std::shared_ptr<CaptioningRenderableOpenSpan> CaptioningRenderableOpenSpan::Clone() const {
  return std::make_shared<CaptioningRenderableOpenSpan>(*this);
}

// The span's start within the row is not hashed; attributes, text and key are.
kivcore::utility::Guid CaptioningRenderableOpenSpan::CalculateHash(std::uint64_t key) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableOpenSpan");
  UpdateHashValue(state, key);
  mAttributes.CalculateHash(state);
  UpdateHashText(state, mText);
  return state.Result();
}

// CaptioningRenderableOpenRow

CaptioningRenderableOpenRow::CaptioningRenderableOpenRow(int verticalStart, int horizontalStart)
    : mVerticalStart(verticalStart), mHorizontalStart(horizontalStart) {}

// At size 40 and ratio 1.2 the line height is 48 and the indent 6. A later span of size 20 then
// starts (48 - 20) / 2 = 14 down.
void CaptioningRenderableOpenRow::AddText(const kivcore::UTF16String& text, const TextSpanAttributes& attributes,
                                          float lineHeightRatio) {
  const int size = TruncateToInt<int>(attributes.GetFontSize());
  if (size > mLargestFontSize) {
    const bool hadSpans = mLargestFontSize > 0;
    mLargestFontSize = size;
    mLineHeight = TruncateToInt<int>(double(size) * double(lineHeightRatio) + 0.5);
    mHorizontalTextOffset = TruncateToInt<int>(double(mLineHeight) * 0.125 + 0.5);
    if (hadSpans) {
      // Only vertical starts change here; horizontal starts and the row width keep what the
      // earlier spans were given.
      for (auto& [key, span] : mSpans) span->SetVerticalStart(Centred(mLineHeight, span->GetTextHeight(false)));
    }
  }
  // A width of 0 means no span has been placed, so the first one starts after the indent, which
  // then counts towards the row width.
  if (mRowWidth == 0) mRowWidth = mHorizontalTextOffset;
  auto span = std::make_shared<CaptioningRenderableOpenSpan>(mRowWidth, text, attributes);
  span->SetVerticalStart(Centred(mLineHeight, size));
  mSpans[static_cast<int>(mSpans.size())] = span;
  mRowWidth = detail::SaturateToInt(std::int64_t(mRowWidth) + span->GetTextWidth());
}

CaptioningRenderableOpenRow::SpanPtr CaptioningRenderableOpenRow::GetOpenSpan(int key) const {
  const auto it = mSpans.find(key);
  return it == mSpans.end() ? nullptr : it->second;
}

std::shared_ptr<CaptioningRenderableOpenRow> CaptioningRenderableOpenRow::Clone() const {
  auto copy = std::make_shared<CaptioningRenderableOpenRow>(*this);
  // The copied map still points to the original's spans, so each one is cloned as well.
  for (auto& [key, span] : copy->mSpans) span = span->Clone();
  return copy;
}

// Includes the row's start, width and line height, so equal text placed elsewhere hashes
// differently.
kivcore::utility::Guid CaptioningRenderableOpenRow::CalculateHash(std::uint64_t key) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableOpenRow");
  UpdateHashValue(state, key);
  UpdateHashValue(state, std::int32_t(mVerticalStart));
  UpdateHashValue(state, std::int32_t(mHorizontalStart));
  UpdateHashValue(state, std::int32_t(mRowWidth));
  UpdateHashValue(state, std::int32_t(mLineHeight));
  for (const auto& [spanKey, span] : mSpans) UpdateHashGuid(state, span->CalculateHash(std::uint64_t(spanKey)));
  return state.Result();
}

}  // namespace kivcaptioning
