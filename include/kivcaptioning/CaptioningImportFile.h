#pragma once
// The reader every caption-file format implements. The host gets one from OpenCaptionFile,
// drives it only through these operations and destroys it through this interface.
#include <memory>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/Export.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class EncodedStream;

class KIVCAPTIONING_API CaptioningImportFile {
 public:
  // A reader's state is its own: copies through the interface take none of it.
  CaptioningImportFile() = default;
  CaptioningImportFile(const CaptioningImportFile&) {}
  CaptioningImportFile& operator=(const CaptioningImportFile&) { return *this; }
  virtual ~CaptioningImportFile();

  // Whether the file can be read in this reader's format; text readers read their header
  // line here, so the host asks once, before reading.
  [[nodiscard]] virtual bool IsValid() = 0;
  // The file's caption bytes as timed chunks (file time minus `start`). Formats that carry
  // no encoded data keep this default, which returns false and touches nothing.
  [[nodiscard]] virtual bool ReadAndDecodeCaptionsStream(EncodedStream& out, const kivmediatypes::TickTime& start,
                                                         int frameWidth, int frameHeight,
                                                         const std::shared_ptr<CaptioningImportSettings>& settings);
  // The whole file into `out`, one caption list per stream format. `progress` may be null;
  // the frame size and pixel aspect may come back as the file describes them.
  [[nodiscard]] virtual bool ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress,
                                                   int& frameWidth, int& frameHeight,
                                                   kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                                                   const std::shared_ptr<CaptioningImportSettings>& settings) = 0;
  // The time-code notation of what was read so far (999 before any time).
  virtual kivmediatypes::TimeDisplay GetTimeDisplayFormat() = 0;
};

}  // namespace kivcaptioning
