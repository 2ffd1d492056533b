// The versioned JSON form of a format info, kept beside the typed JSON values so that the
// model itself needs no JSON code. Only the style a preset keeps travels: region, forced
// switches, opacity flags, positions, maxima and style name stay behind.
#include <any>
#include <cstdint>
#include <memory>
#include <tuple>

#include "kivcaptioning/CaptionFormatInfo.h"
#include "settings/JSONMembers.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kFormatInfoJSONVersion = 2;
constexpr const char* kVersionKey = "CFIVersion";
constexpr std::uint32_t kVersionWithLineSpacing = 2;

}  // namespace

struct CaptionFormatInfoJSON {
  using Fields = CaptionFormatInfo;
  using F = CaptionFormatInfo;

  // Background and edge go out with their opacity as alpha and come back opaque, the alpha
  // read becoming the opacity.
  template <CaptioningColor F::*color, float F::*opacity>
  struct WithOpacity {
    CaptioningColor operator()(const F& info) const {
      CaptioningColor written = info.*color;
      written.SetAlpha(info.*opacity);
      return written;
    }
    void operator()(F& info, CaptioningColor read) const {
      info.*opacity = read.Alpha();
      read.SetAlpha(1.0f);
      info.*color = read;
    }
  };
  using Background = WithOpacity<&F::mBackgroundColor, &F::mBackgroundOpacity>;
  using Edge = WithOpacity<&F::mEdgeColor, &F::mEdgeOpacity>;
  using Color = json::Object<json::ColorForm>;

  static constexpr auto kMembers = std::tuple{
      json::Field<json::Int>("CaptionType", &F::mCaptionType),
      json::Field<json::Bool>("CaptionTypeMandatory", &F::mCaptionTypeFlag),
      json::Field<json::Int>("AnchorID", &F::mAnchorID),
      json::Field<json::Bool>("AnchorIDMandatory", &F::mAnchorIDFlag),
      json::Field<json::Int>("TextAlignment", &F::mTextAlignment),
      json::Field<json::Bool>("TextAlignmentMandatory", &F::mTextAlignmentFlag),
      json::Field<json::Bool>("Underlined", &F::mUnderlined),
      json::Field<json::Bool>("UnderlinedMandatory", &F::mUnderlinedFlag),
      json::Field<json::Bool>("Italicized", &F::mItalicized),
      json::Field<json::Bool>("ItalicizedMandatory", &F::mItalicizedFlag),
      json::Field<json::Bool>("Bolded", &F::mBolded),
      json::Field<json::Bool>("BoldedMandatory", &F::mBoldedFlag),
      json::Field<Color>("ForegroundColor", &F::mForegroundColor),
      json::Field<json::Bool>("ForegroundColorMandatory", &F::mForegroundColorFlag),
      json::Accessor<Color, F, CaptioningColor>("BackgroundColor", Background{}, Background{}),
      json::Field<json::Bool>("BackgroundColorMandatory", &F::mBackgroundColorFlag),
      json::Accessor<Color, F, CaptioningColor>("EdgeColor", Edge{}, Edge{}),
      json::Field<json::Bool>("EdgeColorMandatory", &F::mEdgeColorFlag),
      json::Field<json::Float>("TextEdgeWidth", &F::mTextEdgeWidth),
      json::Field<json::Bool>("TextEdgeWidthMandatory", &F::mTextEdgeWidthFlag),
      json::Field<json::Float>("FontSize", &F::mFontSize),
      json::Field<json::Bool>("FontSizeMandatory", &F::mFontSizeFlag),
      json::Field<json::String>("FontFamily", &F::mFontFamily),
      json::Field<json::Bool>("FontFamilyMandatory", &F::mFontFamilyFlag),
      json::Field<json::Int>("LineSpacing", &F::mLineSpacing, kVersionWithLineSpacing),
      json::Field<json::Bool>("LineSpacingMandatory", &F::mLineSpacingFlag, kVersionWithLineSpacing),
  };
};

std::any CaptionFormatInfo::ToJSON() const {
  std::any object = NewJSONObject();
  TreeMembers members(object);
  members.Int(kVersionKey, kFormatInfoJSONVersion);
  json::WriteMembers<CaptionFormatInfoJSON>(members, *this);
  return object;
}

void CaptionFormatInfo::FromJSON(const std::any& value) {
  const std::uint32_t version = GetVersionInObject(value, kVersionKey).value_or(0);
  if (version < 1) return;

  // Filled aside (the copy keeps what the form does not carry) so that a member of a
  // refused kind leaves this object as it was.
  CaptionFormatInfo read(*this);
  json::ReadMembers<CaptionFormatInfoJSON>(value, read, json::Missing::kDefault, version);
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
