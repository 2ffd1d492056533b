// Export settings and their versioned JSON presets.
#include "kivcaptioning/CaptioningExportSettings.h"

#include <any>
#include <cstdint>
#include <utility>

#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kExportSettingsJSONVersion = 1;
constexpr const char* kVersionKey = "CESVersion";

}  // namespace

void CaptioningExportSettings::SetCaptioningExportFormat(CaptioningExportFormat format) {
  mFormat = format;
  if (format == kCaptioningExportFormat_EbuN19) {
    mSTLMetadata = std::make_shared<STLMetadata>();
    mTimeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode);
  }
}

void CaptioningExportSettings::UpdateSTLMetadataFromDefaultExportSettings(std::shared_ptr<STLMetadata> defaults) {
  if (mFormat != kCaptioningExportFormat_EbuN19) return;
  if (!mSTLMetadata) {
    mSTLMetadata = std::move(defaults);
  } else {
    mSTLMetadata->UpdateFromDefaultExportSettings(mOverwriteSTLMetadata, defaults);
  }
}

std::any CaptioningExportSettings::ToJSON() const {
  std::any object = NewJSONObject();
  AddIntToObject(object, kVersionKey, kExportSettingsJSONVersion);
  AddIntToObject(object, "ExportFormat", mFormat);
  AddUIntToObject(object, "TimeDisplay", mTimeDisplay.GetType());
  AddBoolToObject(object, "STLMetadataOverwrite", mOverwriteSTLMetadata);
  AddSTLMetadataToObject(object, "STLMetadata", mSTLMetadata);
  return object;
}

void CaptioningExportSettings::FromJSON(const std::any& value) {
  if (GetVersionInObject(value, kVersionKey).value_or(0) < 1) return;

  // Everything is read before anything is stored, so a refused member changes nothing.
  CaptioningExportFormat format{};
  GetIntInObject(value, "ExportFormat", format);
  const int timeDisplayType = GetIntInObject(value, "TimeDisplay");
  const bool overwrite = GetBoolInObject(value, "STLMetadataOverwrite");
  std::shared_ptr<STLMetadata> metadata = GetSTLMetadataInObject(value, "STLMetadata");

  mFormat = format;
  mOverwriteSTLMetadata = overwrite;
  mSTLMetadata = std::move(metadata);
  mTimeDisplay = kivmediatypes::TimeDisplay(timeDisplayType);
}

std::any CaptioningExportSettingsToJSON(const std::shared_ptr<CaptioningExportSettings>& settings) {
  return settings ? settings->ToJSON() : CaptioningExportSettings().ToJSON();
}

bool GetCaptioningExportSettings(CaptioningExportFormat format, const kivcore::UTF16String& json,
                                 std::shared_ptr<CaptioningExportSettings>& settings) {
  if (!json.empty()) {
    auto parsed = ParseSettingsJSON<CaptioningExportSettings>(json);
    if (parsed->GetCaptioningExportFormat() == format) {
      settings = std::move(parsed);
      return true;
    }
  }
  settings = std::make_shared<CaptioningExportSettings>();
  settings->SetCaptioningExportFormat(format);
  return !(format == kCaptioningExportFormat_EbuN19 && !settings->GetSTLMetadata());
}

void GetCaptioningExportSettingsJSONString(const std::shared_ptr<CaptioningExportSettings>& settings,
                                           kivcore::UTF16String& json) {
  json = kivcore::serialization::GetJSONString(CaptioningExportSettingsToJSON(settings), false);
}

}  // namespace kivcaptioning
