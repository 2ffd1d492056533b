// The versioned JSON form of a format info, kept beside the typed JSON values so that the
// model itself needs no JSON code. Only the style a preset keeps travels: region, forced
// switches, opacity flags, positions, maxima and style name stay behind.
#include <any>
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionFormatInfo.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kFormatInfoJSONVersion = 2;
constexpr const char* kVersionKey = "CFIVersion";

// The colour as written: its red, green and blue with `opacity` as alpha.
CaptioningColor WithAlpha(CaptioningColor color, float opacity) {
  color.SetAlpha(opacity);
  return color;
}

}  // namespace

std::any CaptionFormatInfo::ToJSON() const {
  std::any object = NewJSONObject();
  AddIntToObject(object, kVersionKey, kFormatInfoJSONVersion);
  AddIntToObject(object, "CaptionType", mCaptionType);
  AddBoolToObject(object, "CaptionTypeMandatory", mCaptionTypeFlag);
  AddIntToObject(object, "AnchorID", mAnchorID);
  AddBoolToObject(object, "AnchorIDMandatory", mAnchorIDFlag);
  AddIntToObject(object, "TextAlignment", mTextAlignment);
  AddBoolToObject(object, "TextAlignmentMandatory", mTextAlignmentFlag);
  AddBoolToObject(object, "Underlined", mUnderlined);
  AddBoolToObject(object, "UnderlinedMandatory", mUnderlinedFlag);
  AddBoolToObject(object, "Italicized", mItalicized);
  AddBoolToObject(object, "ItalicizedMandatory", mItalicizedFlag);
  AddBoolToObject(object, "Bolded", mBolded);
  AddBoolToObject(object, "BoldedMandatory", mBoldedFlag);
  AddColorToObject(object, "ForegroundColor", mForegroundColor);
  AddBoolToObject(object, "ForegroundColorMandatory", mForegroundColorFlag);
  AddColorToObject(object, "BackgroundColor", WithAlpha(mBackgroundColor, mBackgroundOpacity));
  AddBoolToObject(object, "BackgroundColorMandatory", mBackgroundColorFlag);
  AddColorToObject(object, "EdgeColor", WithAlpha(mEdgeColor, mEdgeOpacity));
  AddBoolToObject(object, "EdgeColorMandatory", mEdgeColorFlag);
  AddFloatToObject(object, "TextEdgeWidth", mTextEdgeWidth);
  AddBoolToObject(object, "TextEdgeWidthMandatory", mTextEdgeWidthFlag);
  AddFloatToObject(object, "FontSize", mFontSize);
  AddBoolToObject(object, "FontSizeMandatory", mFontSizeFlag);
  AddStringToObject(object, "FontFamily", mFontFamily);
  AddBoolToObject(object, "FontFamilyMandatory", mFontFamilyFlag);
  AddIntToObject(object, "LineSpacing", mLineSpacing);
  AddBoolToObject(object, "LineSpacingMandatory", mLineSpacingFlag);
  return object;
}

void CaptionFormatInfo::FromJSON(const std::any& value) {
  const std::uint32_t version = GetVersionInObject(value, kVersionKey).value_or(0);
  if (version < 1) return;

  // Filled aside (the copy keeps what the form does not carry) so that a member of a
  // refused kind leaves this object as it was.
  CaptionFormatInfo read(*this);
  GetIntInObject(value, "CaptionType", read.mCaptionType);
  GetBoolInObject(value, "CaptionTypeMandatory", read.mCaptionTypeFlag);
  GetIntInObject(value, "AnchorID", read.mAnchorID);
  GetBoolInObject(value, "AnchorIDMandatory", read.mAnchorIDFlag);
  GetIntInObject(value, "TextAlignment", read.mTextAlignment);
  GetBoolInObject(value, "TextAlignmentMandatory", read.mTextAlignmentFlag);
  GetBoolInObject(value, "Underlined", read.mUnderlined);
  GetBoolInObject(value, "UnderlinedMandatory", read.mUnderlinedFlag);
  GetBoolInObject(value, "Italicized", read.mItalicized);
  GetBoolInObject(value, "ItalicizedMandatory", read.mItalicizedFlag);
  GetBoolInObject(value, "Bolded", read.mBolded);
  GetBoolInObject(value, "BoldedMandatory", read.mBoldedFlag);
  GetColorInObject(value, "ForegroundColor", read.mForegroundColor);
  GetBoolInObject(value, "ForegroundColorMandatory", read.mForegroundColorFlag);
  // The alpha written for background and edge is their opacity; the colours stay opaque.
  GetColorInObject(value, "BackgroundColor", read.mBackgroundColor);
  read.mBackgroundOpacity = read.mBackgroundColor.Alpha();
  read.mBackgroundColor.SetAlpha(1.0f);
  GetBoolInObject(value, "BackgroundColorMandatory", read.mBackgroundColorFlag);
  GetColorInObject(value, "EdgeColor", read.mEdgeColor);
  read.mEdgeOpacity = read.mEdgeColor.Alpha();
  read.mEdgeColor.SetAlpha(1.0f);
  GetBoolInObject(value, "EdgeColorMandatory", read.mEdgeColorFlag);
  GetFloatInObject(value, "TextEdgeWidth", read.mTextEdgeWidth);
  GetBoolInObject(value, "TextEdgeWidthMandatory", read.mTextEdgeWidthFlag);
  GetFloatInObject(value, "FontSize", read.mFontSize);
  GetBoolInObject(value, "FontSizeMandatory", read.mFontSizeFlag);
  GetStringInObject(value, "FontFamily", read.mFontFamily);
  GetBoolInObject(value, "FontFamilyMandatory", read.mFontFamilyFlag);
  if (version >= 2) {
    GetIntInObject(value, "LineSpacing", read.mLineSpacing);
    GetBoolInObject(value, "LineSpacingMandatory", read.mLineSpacingFlag);
  }
  // Assignment keeps this object's anchor flag, which the form does carry.
  *this = read;
  mAnchorIDFlag = read.mAnchorIDFlag;
}

std::any FormatInfoToJSON(const std::shared_ptr<CaptionFormatInfo>& info) {
  return info ? info->ToJSON() : CaptionFormatInfo().ToJSON();
}

void AddFormatInfoToObject(std::any& object, const char* key, const std::shared_ptr<CaptionFormatInfo>& info) {
  AddValueToObject(object, key, FormatInfoToJSON(info));
}

std::shared_ptr<CaptionFormatInfo> GetFormatInfoInObject(const std::any& object, const char* key) {
  const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
  if (!value) return nullptr;
  auto info = std::make_shared<CaptionFormatInfo>();
  info->FromJSON(*value);
  return info;
}

void GetFormatInfoInObject(const std::any& object, const char* key, std::shared_ptr<CaptionFormatInfo>& out) {
  out = GetFormatInfoInObject(object, key);
}

}  // namespace kivcaptioning
