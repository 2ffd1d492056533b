// Export settings and their versioned JSON presets.
#include "kivcaptioning/CaptioningExportSettings.h"

#include <any>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

#include "settings/JSONMembers.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

// Written into each preset by ToJSON. FromJSON accepts any version from 1 upwards, so a preset
// with a higher number is read with the member list below.
constexpr std::int64_t kExportSettingsJSONVersion = 1;
constexpr const char* kVersionKey = "CESVersion";

// A document without a header gives none.
using STLMetadataKind = json::TreeOf<std::shared_ptr<STLMetadata>, STLMetadataToJSON, GetSTLMetadataInObject>;

}  // namespace

// kMembers is the single member list for both directions: WriteMembers and ReadMembers walk it, so
// an entry added here is written and read alike.
struct CaptioningExportSettingsJSON {
  using Fields = CaptioningExportSettings;
  using S = CaptioningExportSettings;

  // The time display travels as its type number.
  struct TimeDisplayType {
    std::int32_t operator()(const S& settings) const { return settings.mTimeDisplay.GetType(); }
    void operator()(S& settings, std::int32_t type) const { settings.mTimeDisplay = kivmediatypes::TimeDisplay(type); }
  };

  static constexpr auto kMembers = std::tuple{
      json::Field<json::Int>("ExportFormat", &S::mFormat),
      json::Accessor<json::UInt, S, std::int32_t>("TimeDisplay", TimeDisplayType{}, TimeDisplayType{}),
      json::Field<json::Bool>("STLMetadataOverwrite", &S::mOverwriteSTLMetadata),
      json::Field<STLMetadataKind>("STLMetadata", &S::mSTLMetadata),
  };
};

// Choosing EBU N19 replaces any metadata already held with an empty set and forces 25 fps
// timecode, even if that format was already selected. Other formats leave metadata and time
// display as they were.
void CaptioningExportSettings::SetCaptioningExportFormat(CaptioningExportFormat format) {
  mFormat = format;
  if (format == kCaptioningExportFormat_EbuN19) {
    mSTLMetadata = std::make_shared<STLMetadata>();
    mTimeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode);
  }
}

// Does nothing for formats other than EBU N19.
void CaptioningExportSettings::UpdateSTLMetadataFromDefaultExportSettings(std::shared_ptr<STLMetadata> defaults) {
  if (mFormat != kCaptioningExportFormat_EbuN19) return;
  if (!mSTLMetadata) {
    // The caller's object is adopted, not cloned, so later edits through either pointer show in
    // both.
    mSTLMetadata = std::move(defaults);
  } else {
    mSTLMetadata->UpdateFromDefaultExportSettings(mOverwriteSTLMetadata, defaults);
  }
}

std::any CaptioningExportSettings::ToJSON() const {
  std::any object = NewJSONObject();
  TreeMembers members(object);
  members.Int(kVersionKey, kExportSettingsJSONVersion);
  json::WriteMembers<CaptioningExportSettingsJSON>(members, *this);
  return object;
}

void CaptioningExportSettings::FromJSON(const std::any& value) {
  // A missing version counts as 0, and such a document leaves the settings unchanged without
  // reporting an error.
  if (GetVersionInObject(value, kVersionKey).value_or(0) < 1) return;

  // Everything is read before anything is stored, so a refused member changes nothing.
  CaptioningExportSettings read(*this);
  json::ReadMembers<CaptioningExportSettingsJSON>(value, read, json::Missing::kDefault);
  *this = std::move(read);
}

std::any CaptioningExportSettingsToJSON(const std::shared_ptr<CaptioningExportSettings>& settings) {
  // Null settings give the preset of a default-constructed object, so callers always get a
  // complete document.
  return settings ? settings->ToJSON() : CaptioningExportSettings().ToJSON();
}

// A preset is used only if its stored format equals the requested one. Empty text or a preset for
// another format falls through to fresh settings for the requested format, replacing whatever the
// caller passed in.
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
  // Only EBU N19 needs metadata, so the other formats succeed without it.
  return !(format == kCaptioningExportFormat_EbuN19 && !settings->GetSTLMetadata());
}

void GetCaptioningExportSettingsJSONString(const std::shared_ptr<CaptioningExportSettings>& settings,
                                           kivcore::UTF16String& json) {
  json = kivcore::serialization::GetJSONString(CaptioningExportSettingsToJSON(settings), false);
}

}  // namespace kivcaptioning
