// Import settings presets: the versioned JSON object and the text functions of the host.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "kivcaptioning/CaptioningImportSettings.h"
#include "settings/JSONMembers.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kImportSettingsJSONVersion = 5;
constexpr const char* kVersionKey = "CDSVersion";

// The versions that brought members in.
constexpr std::uint32_t kFirstVersion = 1;
constexpr std::uint32_t kVersionWithCaptionsArea = 2;
constexpr std::uint32_t kVersionWithGridAndProportions = 3;
constexpr std::uint32_t kVersionWithLineSpacingInFormatInfo = 4;
constexpr std::uint32_t kVersionWithPresetName = 5;

// Documents of versions 2 and 3 kept the line spacing beside the format info; it is read
// from them, never written.
constexpr const char* kOldLineSpacingKey = "LineSpacing";
constexpr const char* kOldLineSpacingMandatoryKey = "LineSpacingMandatory";

// A document without a format info gets none here; the reader then makes a default one.
using FormatInfoKind = json::TreeOf<std::shared_ptr<CaptionFormatInfo>, FormatInfoToJSON, GetFormatInfoInObject>;

}  // namespace

struct CaptioningImportSettingsJSON {
  using Fields = CaptioningImportSettings;
  using S = CaptioningImportSettings;

  static constexpr auto kMembers = std::tuple{
      json::Field<json::Int>("FileType", &S::mFileType, kFirstVersion),
      json::Field<json::String>("PresetName", &S::mPresetName, kVersionWithPresetName),
      // The four-character code as its unsigned 32-bit number ('6CC1' is 910377777).
      json::Field<json::Int>("TargetStreamFormat", &S::mTargetStreamFormat, kFirstVersion),
      json::Field<json::Bool>("TSFMandatory", &S::mTSFMandatory, kFirstVersion),
      json::Field<json::Bool>("SizeFromSequence", &S::mSizeFromSequence, kFirstVersion),
      json::Field<json::Int>("FrameHeight", &S::mFrameHeight, kFirstVersion),
      json::Field<json::Int>("FrameWidth", &S::mFrameWidth, kFirstVersion),
      json::Field<json::Bool>("SizeMandatory", &S::mSizeMandatory, kFirstVersion),
      json::Field<json::Int>("Rows", &S::mRows, kFirstVersion),
      json::Field<json::Int>("Columns", &S::mColumns, kFirstVersion),
      json::Field<json::Bool>("GridMandatory", &S::mGridMandatory, kVersionWithGridAndProportions),
      json::Field<json::Object<json::FrameRateForm>>("FrameRate", &S::mFrameRate, kFirstVersion),
      json::Field<json::Bool>("DropFrame", &S::mDropFrame, kFirstVersion),
      json::Field<json::Bool>("FrameRateMandatory", &S::mFrameRateMandatory, kFirstVersion),
      json::Field<json::Object<json::PixelAspectRatioForm>>("PAR", &S::mPAR, kFirstVersion),
      json::Field<json::Bool>("PARMandatory", &S::mPARMandatory, kFirstVersion),
      json::Field<json::Int>("CaptionsArea", &S::mCaptionsArea, kVersionWithCaptionsArea),
      json::Field<json::Bool>("CaptionsAreaMandatory", &S::mCaptionsAreaMandatory, kVersionWithCaptionsArea),
      json::Field<FormatInfoKind>("FormatInfo", &S::mFormatInfo, kFirstVersion),
      json::Field<json::Bool>("FontSizeProportional", &S::mFontSizeProportional, kVersionWithGridAndProportions),
      json::Field<json::Bool>("EdgeWidthProportional", &S::mEdgeWidthProportional, kVersionWithGridAndProportions),
  };
};

std::any CaptioningImportSettings::ToJSON() const {
  std::any object = NewJSONObject();
  TreeMembers members(object);
  members.Int(kVersionKey, kImportSettingsJSONVersion);
  json::WriteMembers<CaptioningImportSettingsJSON>(members, *this);
  return object;
}

void CaptioningImportSettings::FromJSON(const std::any& value) {
  const std::optional<std::uint32_t> found = GetVersionInObject(value, kVersionKey);
  if (!found) return;
  const std::uint32_t version = *found;

  // Filled aside so that a member of a refused kind leaves these settings as they were; the
  // copy shares the format info only until the document's own replaces it.
  CaptioningImportSettings read(*this);
  json::ReadMembers<CaptioningImportSettingsJSON>(value, read, json::Missing::kDefault, version);
  if (version >= kFirstVersion && !read.mFormatInfo) {
    // A document without a format info gets a default one, like every other missing member,
    // and never changes the one that earlier copies share.
    read.mFormatInfo = std::make_shared<CaptionFormatInfo>();
  }
  if (version >= kVersionWithCaptionsArea && version < kVersionWithLineSpacingInFormatInfo) {
    // Without the member the format info keeps its own spacing (50 unless it says otherwise).
    int lineSpacing = 0;
    if (GetIntInObjectIfPresent(value, kOldLineSpacingKey, lineSpacing)) {
      read.mFormatInfo->SetLineSpacing(lineSpacing, GetBoolInObject(value, kOldLineSpacingMandatoryKey));
    }
  }
  if (version < kVersionWithPresetName) read.mPresetName = kCaptioningPresetName_Custom;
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
