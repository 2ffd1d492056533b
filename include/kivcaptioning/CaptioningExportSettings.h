#pragma once
// What the host remembers about an export: the file format, the time-code notation and,
// for EBU N19 files, the header metadata with its overwrite flag. Kept as JSON presets.
#include <any>
#include <memory>

#include "kivcaptioning/CaptioningFormats.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptioningExportSettings {
 public:
  CaptioningExportSettings() = default;
  // Copies share the STL metadata; a move takes the pointer and leaves the source's null.
  CaptioningExportSettings(const CaptioningExportSettings&) = default;
  CaptioningExportSettings(CaptioningExportSettings&&) = default;
  CaptioningExportSettings& operator=(const CaptioningExportSettings&) = default;
  CaptioningExportSettings& operator=(CaptioningExportSettings&&) = default;
  ~CaptioningExportSettings() = default;

  CaptioningExportFormat GetCaptioningExportFormat() const { return mFormat; }
  // EBU N19 also starts a fresh default header (letting go of a shared one) at 25-frame
  // time code.
  void SetCaptioningExportFormat(CaptioningExportFormat format);

  kivmediatypes::TimeDisplay GetTimeDisplay() const { return mTimeDisplay; }
  void SetTimeDisplay(const kivmediatypes::TimeDisplay& display) { mTimeDisplay = display; }

  std::shared_ptr<STLMetadata> GetSTLMetadata() const { return mSTLMetadata; }
  void SetSTLMetadata(const std::shared_ptr<STLMetadata>& metadata) { mSTLMetadata = metadata; }

  bool GetOverwriteSTLMetadata() const { return mOverwriteSTLMetadata; }
  void SetOverwriteSTLMetadata(bool overwrite) { mOverwriteSTLMetadata = overwrite; }

  // EBU N19 only: without a header the settings share `defaults`; with one, the header
  // merges them under the overwrite flag.
  void UpdateSTLMetadataFromDefaultExportSettings(std::shared_ptr<STLMetadata> defaults);

  std::any ToJSON() const;
  // `value` must hold an object (std::bad_any_cast otherwise); a document without a
  // version of 1 or more changes nothing.
  void FromJSON(const std::any& value);

 private:
  // The member table of the JSON form names the fields.
  friend struct CaptioningExportSettingsJSON;

  CaptioningExportFormat mFormat = kCaptioningExportFormat_EbuN19;
  kivmediatypes::TimeDisplay mTimeDisplay{kivmediatypes::kTimeDisplay_25Timecode};
  std::shared_ptr<STLMetadata> mSTLMetadata;
  bool mOverwriteSTLMetadata = false;
};

// Settings for `format`: those of the preset text when it was made for that format, else
// new ones for the format. Unparsable text throws std::runtime_error("JSON not
// well-formed"), a document of refused kinds std::bad_any_cast; `settings` then stays as it
// was. False only for EBU N19 settings without a header.
KIVCAPTIONING_API bool GetCaptioningExportSettings(CaptioningExportFormat format, const kivcore::UTF16String& json,
                                                   std::shared_ptr<CaptioningExportSettings>& settings);

// The preset text of the settings (a null pointer gives that of default settings).
KIVCAPTIONING_API void GetCaptioningExportSettingsJSONString(const std::shared_ptr<CaptioningExportSettings>& settings,
                                                             kivcore::UTF16String& json);

}  // namespace kivcaptioning
