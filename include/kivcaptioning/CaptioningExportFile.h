#pragma once
// The writer every caption-file format implements. The host gets one from
// OpenCaptionFileForWrite, chooses a time display, writes once and destroys it through this
// interface. Nothing reaches the target file unless the whole file was written.
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/Export.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class EncodedStream;

class KIVCAPTIONING_API CaptioningExportFile {
 public:
  // A writer's state is its own: copies through the interface take none of it.
  CaptioningExportFile() = default;
  CaptioningExportFile(const CaptioningExportFile&) {}
  CaptioningExportFile& operator=(const CaptioningExportFile&) { return *this; }
  virtual ~CaptioningExportFile();

  // False, changing nothing, for a notation the format does not support
  // (GetSupportedTimeDisplaysForFormat lists those it does).
  [[nodiscard]] virtual bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) = 0;
  // A file from already encoded caption data. Formats that are not written from encoded
  // data keep this default, which returns false and writes nothing.
  [[nodiscard]] virtual bool EncodeAndWriteCaptionsFromStream(const EncodedStream& in);
  // The whole track list to the file; true when it was written and put in place. Writers
  // that do not position text ignore the frame size.
  [[nodiscard]] virtual bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) = 0;
};

}  // namespace kivcaptioning
