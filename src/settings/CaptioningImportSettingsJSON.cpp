// Import settings presets: the versioned JSON object and the text functions of the host.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "kivcaptioning/CaptioningImportSettings.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kImportSettingsJSONVersion = 5;
constexpr const char* kVersionKey = "CDSVersion";

// The versions that brought members in.
constexpr std::uint32_t kVersionWithCaptionsArea = 2;
constexpr std::uint32_t kVersionWithGridAndProportions = 3;
constexpr std::uint32_t kVersionWithLineSpacingInFormatInfo = 4;
constexpr std::uint32_t kVersionWithPresetName = 5;

}  // namespace

std::any CaptioningImportSettings::ToJSON() const {
  std::any object = NewJSONObject();
  AddIntToObject(object, kVersionKey, kImportSettingsJSONVersion);
  AddIntToObject(object, "FileType", mFileType);
  AddStringToObject(object, "PresetName", mPresetName);
  // The four-character code as its unsigned 32-bit number ('6CC1' is 910377777).
  AddIntToObject(object, "TargetStreamFormat", static_cast<std::uint32_t>(mTargetStreamFormat));
  AddBoolToObject(object, "TSFMandatory", mTSFMandatory);
  AddBoolToObject(object, "SizeFromSequence", mSizeFromSequence);
  AddIntToObject(object, "FrameHeight", mFrameHeight);
  AddIntToObject(object, "FrameWidth", mFrameWidth);
  AddBoolToObject(object, "SizeMandatory", mSizeMandatory);
  AddIntToObject(object, "Rows", mRows);
  AddIntToObject(object, "Columns", mColumns);
  AddBoolToObject(object, "GridMandatory", mGridMandatory);
  AddFrameRateToObject(object, "FrameRate", mFrameRate);
  AddBoolToObject(object, "DropFrame", mDropFrame);
  AddBoolToObject(object, "FrameRateMandatory", mFrameRateMandatory);
  AddPixelAspectRatioToObject(object, "PAR", mPAR);
  AddBoolToObject(object, "PARMandatory", mPARMandatory);
  AddIntToObject(object, "CaptionsArea", mCaptionsArea);
  AddBoolToObject(object, "CaptionsAreaMandatory", mCaptionsAreaMandatory);
  AddFormatInfoToObject(object, "FormatInfo", mFormatInfo);
  AddBoolToObject(object, "FontSizeProportional", mFontSizeProportional);
  AddBoolToObject(object, "EdgeWidthProportional", mEdgeWidthProportional);
  return object;
}

void CaptioningImportSettings::FromJSON(const std::any& value) {
  const std::optional<std::uint32_t> found = GetVersionInObject(value, kVersionKey);
  if (!found) return;
  const std::uint32_t version = *found;

  // Filled aside so that a member of a refused kind leaves these settings as they were; the
  // copy shares the format info only until the document's own replaces it.
  CaptioningImportSettings read(*this);
  if (version >= 1) {
    GetIntInObject(value, "FileType", read.mFileType);
    GetIntInObject(value, "TargetStreamFormat", read.mTargetStreamFormat);
    GetBoolInObject(value, "TSFMandatory", read.mTSFMandatory);
    GetBoolInObject(value, "SizeFromSequence", read.mSizeFromSequence);
    GetIntInObject(value, "FrameHeight", read.mFrameHeight);
    GetIntInObject(value, "FrameWidth", read.mFrameWidth);
    GetBoolInObject(value, "SizeMandatory", read.mSizeMandatory);
    GetIntInObject(value, "Rows", read.mRows);
    GetIntInObject(value, "Columns", read.mColumns);
    GetFrameRateInObject(value, "FrameRate", read.mFrameRate);
    GetBoolInObject(value, "DropFrame", read.mDropFrame);
    GetBoolInObject(value, "FrameRateMandatory", read.mFrameRateMandatory);
    GetPixelAspectRatioInObject(value, "PAR", read.mPAR);
    GetBoolInObject(value, "PARMandatory", read.mPARMandatory);
    // A document without a format info gets a default one, like every other missing member,
    // and never changes the one that earlier copies share.
    read.mFormatInfo = GetFormatInfoInObject(value, "FormatInfo");
    if (!read.mFormatInfo) read.mFormatInfo = std::make_shared<CaptionFormatInfo>();
  }
  if (version >= kVersionWithCaptionsArea && version < kVersionWithLineSpacingInFormatInfo) {
    // Without the member the format info keeps its own spacing (50 unless it says otherwise).
    int lineSpacing = 0;
    if (GetIntInObjectIfPresent(value, "LineSpacing", lineSpacing)) {
      read.mFormatInfo->SetLineSpacing(lineSpacing, GetBoolInObject(value, "LineSpacingMandatory"));
    }
  }
  if (version >= kVersionWithCaptionsArea) {
    GetIntInObject(value, "CaptionsArea", read.mCaptionsArea);
    GetBoolInObject(value, "CaptionsAreaMandatory", read.mCaptionsAreaMandatory);
  }
  if (version >= kVersionWithGridAndProportions) {
    GetBoolInObject(value, "GridMandatory", read.mGridMandatory);
    GetBoolInObject(value, "FontSizeProportional", read.mFontSizeProportional);
    GetBoolInObject(value, "EdgeWidthProportional", read.mEdgeWidthProportional);
  }
  if (version < kVersionWithPresetName) {
    read.mPresetName = kCaptioningPresetName_Custom;
  } else {
    GetStringInObject(value, "PresetName", read.mPresetName);
  }
  *this = std::move(read);
}

std::any CaptioningImportSettingsToJSON(const std::shared_ptr<CaptioningImportSettings>& settings) {
  return settings ? settings->ToJSON() : CaptioningImportSettings().ToJSON();
}

std::shared_ptr<CaptioningImportSettings> ParseImportSettingsJSON(const kivcore::UTF16String& text) {
  return ParseSettingsJSON<CaptioningImportSettings>(text);
}

bool GetCaptioningImportSettings(CaptioningFileTypes fileType, const kivcore::UTF16String& json,
                                 std::shared_ptr<CaptioningImportSettings>& settings) {
  if (!json.empty()) {
    auto parsed = ParseImportSettingsJSON(json);
    if (parsed->GetFileType() == fileType) {
      settings = std::move(parsed);
      return true;
    }
  }
  // Empty text, or a preset made for another file type.
  settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(fileType);
  bool mandatory = false;
  return settings->GetTargetStreamFormat(mandatory) != kStreamFormat_Undefined;
}

void GetCaptioningImportSettingsJSONString(const std::shared_ptr<CaptioningImportSettings>& settings,
                                           kivcore::UTF16String& json) {
  json = kivcore::serialization::GetJSONString(CaptioningImportSettingsToJSON(settings), false);
}

}  // namespace kivcaptioning
