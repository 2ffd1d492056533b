/*
 * Describes how a run of caption text looks and holds the run itself, with comparison and hashing
 * for both. A font is kept either as an index into a table of generic families or as a name of its
 * own, and readers of the name go through one helper that hides the difference. Edge colour, width
 * and type depend on each other, so their setters adjust the other two where needed. Bold and
 * italic share one style value and are changed as separate bits.
 */
#include "kivcaptioning/CaptionTextSpan.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "model/CaptionObjects.h"
#include "model/ColorHash.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;
using kivcore::utility::UpdateHashValues;

const UTF16String TextSpanAttributes::kFontStyleString_Regular = u"Regular";
const UTF16String TextSpanAttributes::kFontStyleString_Italic = u"Italic";
const UTF16String TextSpanAttributes::kFontStyleString_Bold = u"Bold";
const UTF16String TextSpanAttributes::kFontStyleString_BoldItalic = u"Bold Italic";
const UTF16String TextSpanAttributes::kFontStyleString_EmptyRegular;

namespace {

// The views point at string literals, which live as long as the program, so handing them out is
// fine.
struct GenericFamily {
  std::u16string_view family;
  std::u16string_view uiFont;
};

// Indexed by the CEA-708 font style; string views so the table needs no start-up order.
constexpr std::array<GenericFamily, 8> kGenericFamilies{{
    {u"default", u"Arial"},
    {u"monospaceSerif", u"Courier New"},
    {u"proportionalSerif", u"Times New Roman"},
    {u"monospaceSansSerif", u"Lucida Console"},
    {u"proportionalSansSerif", u"Arial"},
    {u"casual", u"Comic Sans MS"},
    {u"cursive", u"Segoe Script"},
    {u"smallCapitals", u"Arial"},
}};

constexpr std::int32_t kNotGeneric = -1;

std::int32_t FindGenericFamily(const UTF16String& name) {
  // The match is exact and case-sensitive: "casual" gives 5, while "Casual" counts as a font's own
  // name.
  for (std::size_t i = 0; i < kGenericFamilies.size(); ++i) {
    if (kGenericFamilies[i].family == name) return static_cast<std::int32_t>(i);
  }
  return kNotGeneric;
}

// The index must be a valid table position. Callers test for a negative value first, because
// kNotGeneric would turn into a huge index here.
const GenericFamily& Family(std::int32_t index) { return kGenericFamilies[static_cast<std::size_t>(index)]; }

// The name a style holds: a family of the table, or its own.
std::u16string_view FontNameOf(std::int32_t family, const std::shared_ptr<const UTF16String>& own) {
  // A view of an own name is valid only while that string lives, so the getters copy it into a new
  // string before returning.
  if (family >= 0) return Family(family).family;
  return own ? std::u16string_view(*own) : std::u16string_view();
}

}  // namespace

// These constants pick table rows by number, so reordering the table would silently change what
// they mean.
const UTF16String TextSpanAttributes::kFontFamily_Default{kGenericFamilies[0].family};
const UTF16String TextSpanAttributes::kFontFamily_MonospacedWithSerifs{kGenericFamilies[1].family};
const UTF16String TextSpanAttributes::kFontFamily_ProportionalWithSerifs{kGenericFamilies[2].family};
const UTF16String TextSpanAttributes::kFontFamily_MonospacedWithoutSerifs{kGenericFamilies[3].family};
const UTF16String TextSpanAttributes::kFontFamily_ProportionalWithoutSerifs{kGenericFamilies[4].family};
const UTF16String TextSpanAttributes::kFontFamily_Casual{kGenericFamilies[5].family};
const UTF16String TextSpanAttributes::kFontFamily_Cursive{kGenericFamilies[6].family};
const UTF16String TextSpanAttributes::kFontFamily_SmallCapitals{kGenericFamilies[7].family};

TextSpanAttributes::TextSpanAttributes()
    : mForegroundColor(kCaptioningColor_White),
      mBackgroundColor(kCaptioningColor_Transparent),
      mForegroundEdgeColor(kCaptioningColor_Transparent),
      mTextEdgeWidth(0.0f),
      // The table, not kFontFamily_Default: attributes may be built during static
      // initialisation of another file, before that constant exists.
      mGenericFamily(0),
      mFontStyle(kFontStyle_Normal),
      mFontSize(40.0f),
      mUnderlined(false),
      mTag(kTextTag_Dialog),
      mOffset(kTextOffset_Normal),
      mEdgeType(kTextEdge_None) {}

bool TextSpanAttributes::operator==(const TextSpanAttributes& other) const {
  // Comparing the name pointers first is a shortcut for styles copied from one another, which
  // share a string. Separately made strings are then compared by content. Widths and sizes must
  // match exactly, with no tolerance.
  return mForegroundColor == other.mForegroundColor && mBackgroundColor == other.mBackgroundColor &&
         mForegroundEdgeColor == other.mForegroundEdgeColor && mTextEdgeWidth == other.mTextEdgeWidth &&
         mOffset == other.mOffset && mTag == other.mTag && mEdgeType == other.mEdgeType &&
         mGenericFamily == other.mGenericFamily &&
         (mFontName == other.mFontName ||
          FontNameOf(mGenericFamily, mFontName) == FontNameOf(other.mGenericFamily, other.mFontName)) &&
         mFontStyle == other.mFontStyle && mFontSize == other.mFontSize && mUnderlined == other.mUnderlined;
}

void TextSpanAttributes::SetForegroundEdgeColor(const CaptioningColor& color, float width) {
  mForegroundEdgeColor = color;
  // A transparent colour switches off an edge in use. A visible one starts a uniform edge with the
  // given width only if there was none; otherwise just the colour changes and the width passed in
  // is ignored.
  if (color.Alpha() == 0.0f) {
    if (IsEdgeInUse()) {
      mTextEdgeWidth = 0.0f;
      mEdgeType = kTextEdge_None;
    }
  } else if (!IsEdgeInUse()) {
    mTextEdgeWidth = width;
    mEdgeType = kTextEdge_Uniform;
  }
}

void TextSpanAttributes::SetTextEdgeWidth(float width) {
  mTextEdgeWidth = width;
  // This mirrors the colour setter. Width 0 removes an edge in use by making its colour
  // transparent, so the three edge fields agree; any other width starts a uniform edge where there
  // was none.
  if (width == 0.0f) {
    if (IsEdgeInUse()) {
      mForegroundEdgeColor.SetAlpha(0.0f);
      mEdgeType = kTextEdge_None;
    }
  } else if (!IsEdgeInUse()) {
    // An all-black colour stays black: an opaque black outline is the usual visible edge.
    if (mForegroundEdgeColor.Alpha() == 0.0f) mForegroundEdgeColor.SetAlpha(1.0f);
    mEdgeType = kTextEdge_Uniform;
  }
}

UTF16String TextSpanAttributes::GetFontName() const { return UTF16String(FontNameOf(mGenericFamily, mFontName)); }

void TextSpanAttributes::SetFontName(const UTF16String& name) {
  // A generic name is stored as its index alone. Any other name gets a new string instead of an
  // edit to the old one, because copies of this style may still share that.
  mGenericFamily = FindGenericFamily(name);
  if (mGenericFamily >= 0 || name.empty()) {
    mFontName.reset();
  } else {
    mFontName = MakeCaptionObject<UTF16String>(name);
  }
}

UTF16String TextSpanAttributes::GetResolvedFontName() const {
  // Generic families turn into a real font, so "cursive" gives "Segoe Script"; an own name is
  // returned unchanged.
  return UTF16String(mGenericFamily >= 0 ? Family(mGenericFamily).uiFont : FontNameOf(mGenericFamily, mFontName));
}

bool TextSpanAttributes::IsGenericFontName(const UTF16String& name) { return FindGenericFamily(name) >= 0; }

UTF16String TextSpanAttributes::GetGenericUIFontName(const UTF16String& name) {
  const std::int32_t index = FindGenericFamily(name);
  // Unlike GetResolvedFontName, a name outside the table is not passed through: the result is then
  // an empty string, which callers can test for.
  return index >= 0 ? UTF16String(Family(index).uiFont) : UTF16String();
}

const UTF16String& TextSpanAttributes::GetFontStyleString(bool noWordForRegular) const {
  switch (mFontStyle) {
    case kFontStyle_Normal:
      return noWordForRegular ? kFontStyleString_EmptyRegular : kFontStyleString_Regular;
    case kFontStyle_Italic:
      return kFontStyleString_Italic;
    case kFontStyle_Bold:
      return kFontStyleString_Bold;
    case kFontStyle_BoldItalic:
      return kFontStyleString_BoldItalic;
  }
  // Reached only when the stored value is none of the four styles.
  return kFontStyleString_EmptyRegular;
}

bool TextSpanAttributes::IsBolded() const { return mFontStyle == kFontStyle_Bold || mFontStyle == kFontStyle_BoldItalic; }

bool TextSpanAttributes::IsItalicized() const {
  return mFontStyle == kFontStyle_Italic || mFontStyle == kFontStyle_BoldItalic;
}

// The four styles are two bits: 1 italic, 2 bold; other values are not styles to move.
void TextSpanAttributes::SetBolded(bool bold) {
  if (mFontStyle < kFontStyle_Normal || mFontStyle > kFontStyle_BoldItalic) return;
  // Setting adds the bold bit and clearing keeps only the italic one. Bold italic is 3, so turning
  // bold off gives 3 & 1 = 1, which is italic.
  mFontStyle = static_cast<FontStyle>(bold ? (mFontStyle | kFontStyle_Bold) : (mFontStyle & kFontStyle_Italic));
}

void TextSpanAttributes::SetItalicized(bool italic) {
  if (mFontStyle < kFontStyle_Normal || mFontStyle > kFontStyle_BoldItalic) return;
  // The same with the bits swapped: turning italic off in bold italic gives 3 & 2 = 2, which is
  // bold.
  mFontStyle = static_cast<FontStyle>(italic ? (mFontStyle | kFontStyle_Italic) : (mFontStyle & kFontStyle_Bold));
}

void TextSpanAttributes::CalculateHash(HashValueMixerState& state) const {
  detail::UpdateHashColor(state, mForegroundColor);
  detail::UpdateHashColor(state, mBackgroundColor);
  detail::UpdateHashColor(state, mForegroundEdgeColor);
  // The font goes in by name, not by pointer, so equal styles holding separate strings hash alike.
  // The fields hashed here are those operator== compares; a new field belongs in both.
  UpdateHashText(state, FontNameOf(mGenericFamily, mFontName));
  UpdateHashValues(state, std::int32_t(mFontStyle), mFontSize, mTextEdgeWidth, std::uint8_t(mUnderlined ? 1 : 0),
                   std::int32_t(mTag), std::int32_t(mOffset), std::int32_t(mEdgeType));
}

bool CaptionTextSpan::operator==(const CaptionTextSpan& other) const {
  // The line break flag counts here but not in HasSameContent, so a break and a plain span with
  // the same text and style have the same content without being equal.
  return mIsLineBreak == other.mIsLineBreak && mTextSpanStyleAttributes == other.mTextSpanStyleAttributes &&
         mSpanText == other.mSpanText;
}

bool CaptionTextSpan::HasSameContent(const std::shared_ptr<CaptionTextSpan>& other) const {
  return other && mSpanText == other->mSpanText && mTextSpanStyleAttributes == other->mTextSpanStyleAttributes;
}

void CaptionTextSpan::SetIsLineBreak() {
  // Any earlier text is replaced, so that the flag and the single line feed are set together.
  mSpanText.assign(1, u'\n');
  mIsLineBreak = true;
}

kivcore::utility::Guid CaptionTextSpan::CalculateHash(std::size_t index) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptionTextSpan");
  // The index makes equal spans at different places hash differently. The line break flag is not
  // mixed in, which matches HasSameContent.
  UpdateHashValue(state, std::uint64_t(index));
  mTextSpanStyleAttributes.CalculateHash(state);
  UpdateHashText(state, mSpanText);
  return state.Result();
}

}  // namespace kivcaptioning
