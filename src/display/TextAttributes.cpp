/*
 * Converts the grid cell's text attributes, with their enumerated font families and sizes, into
 * the span attributes used for styled text, and hashes them. The conversion looks up font name and
 * size and casts the edge, offset and tag numbers straight across, which the compile-time checks
 * support. The hash reads the original fields, not the converted ones.
 */
#include "kivcaptioning/TextAttributes.h"

#include "model/ColorHash.h"

namespace kivcaptioning {

using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashValue;

// The conversion hands these numbers on unchanged.
static_assert(int(TextAttributes::kTextOffset_Subscript) == int(TextSpanAttributes::kTextOffset_Subscript) &&
              int(TextAttributes::kTextOffset_Superscript) == int(TextSpanAttributes::kTextOffset_Superscript));
static_assert(int(TextAttributes::kTextTag_Dialog) == int(TextSpanAttributes::kTextTag_Dialog));
// If either enumeration is renumbered at one of these values, the build stops here instead of the
// casts silently picking another edge style.
static_assert(int(TextAttributes::kTextEdge_Raised) == int(TextSpanAttributes::kTextEdge_Raised) &&
              int(TextAttributes::kTextEdge_RightDropShadow) == int(TextSpanAttributes::kTextEdge_RightDropShadow));

namespace {

// Returns a reference to a shared constant, so no string is built per call. The default family,
// and a number that matches no case, both end at the last line.
const kivcore::UTF16String& FontNameOf(TextAttributes::GenericFontFamilyID family) {
  switch (family) {
    case TextAttributes::kGenericFontFamily_MonospacedWithSerifs:
      return TextSpanAttributes::kFontFamily_MonospacedWithSerifs;
    case TextAttributes::kGenericFontFamily_ProportionalWithSerifs:
      return TextSpanAttributes::kFontFamily_ProportionalWithSerifs;
    case TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs:
      return TextSpanAttributes::kFontFamily_MonospacedWithoutSerifs;
    case TextAttributes::kGenericFontFamily_ProportionalWithoutSerifs:
      return TextSpanAttributes::kFontFamily_ProportionalWithoutSerifs;
    case TextAttributes::kGenericFontFamily_Casual:
      return TextSpanAttributes::kFontFamily_Casual;
    case TextAttributes::kGenericFontFamily_Cursive:
      return TextSpanAttributes::kFontFamily_Cursive;
    case TextAttributes::kGenericFontFamily_SmallCapitals:
      return TextSpanAttributes::kFontFamily_SmallCapitals;
    case TextAttributes::kGenericFontFamily_Default:
      break;
  }
  return TextSpanAttributes::kFontFamily_Default;
}

// Sizes are for text one row high; the conversion multiplies them by the rows used. An unknown
// size counts as standard.
float BaseFontSize(TextAttributes::TextSize size) {
  switch (size) {
    case TextAttributes::kTextSize_Small:
      return 36.0f;
    case TextAttributes::kTextSize_Large:
      return 44.0f;
    case TextAttributes::kTextSize_Standard:
      break;
  }
  return 40.0f;
}

}  // namespace

// Builds a new span on each conversion and leaves this object unchanged.
TextAttributes::operator TextSpanAttributes() const {
  TextSpanAttributes span;
  span.SetBackgroundColor(mBackgroundColor);
  span.SetForegroundColor(mForegroundColor);
  // The edge colour is passed with a fixed 2.0, while the attribute's own edge width is set
  // separately below.
  span.SetForegroundEdgeColor(mForegroundEdgeColor, 2.0f);
  span.SetFontName(FontNameOf(mGenericFontFamilyID));
  // Large text over two rows becomes 44 * 2 = 88. A row count of 0 would give size 0.
  span.SetFontSize(BaseFontSize(mTextSize) * static_cast<float>(mRowsUsed));
  span.SetTextEdgeWidth(mTextEdgeWidth);
  // The casts carry the number over without a lookup, so both enumerations have to agree on it.
  span.SetTextEdge(static_cast<TextSpanAttributes::TextEdge>(mTextEdge));
  span.SetTextOffset(static_cast<TextSpanAttributes::TextOffset>(mTextOffset));
  span.SetTextTag(static_cast<TextSpanAttributes::TextTag>(mTextTag));
  span.SetUnderlined(mUnderlined);
  // Bold is used in both cases; the italic flag only adds the slant.
  span.SetFontStyle(mItalic ? TextSpanAttributes::kFontStyle_BoldItalic : TextSpanAttributes::kFontStyle_Bold);
  return span;
}

// Size and rows used come before the edge width: the order differs from the fields'.
void TextAttributes::CalculateHash(HashValueMixerState& state) const {
  // A cell mixes these values in ahead of its character, so a change in style alone already
  // changes the hashes of the cell and its row. Adding, removing or reordering a call changes
  // every result.
  detail::UpdateHashColor(state, mForegroundColor);
  detail::UpdateHashColor(state, mBackgroundColor);
  detail::UpdateHashColor(state, mForegroundEdgeColor);
  // Enumerations and counts are widened or cut to 32 bits, so the hash input does not depend on
  // the type a field is declared with.
  UpdateHashValue(state, std::int32_t(mTextSize));
  UpdateHashValue(state, std::int32_t(mRowsUsed));
  UpdateHashValue(state, mTextEdgeWidth);
  UpdateHashValue(state, std::int32_t(mTextOffset));
  UpdateHashValue(state, std::int32_t(mTextTag));
  UpdateHashValue(state, std::int32_t(mGenericFontFamilyID));
  UpdateHashValue(state, std::int32_t(mTextEdge));
  UpdateHashValue(state, mUnderlined);
  UpdateHashValue(state, mItalic);
}

}  // namespace kivcaptioning
