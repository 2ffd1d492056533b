#pragma once
// The numbers of the caption-file readers and writers. The host stores them in presets, so
// they never change; the settings and both file registries share this one definition.
#include <cstdint>

namespace kivcaptioning {

enum CaptioningImportFormat : std::int32_t {
  kCaptioningImportFormat_SCC = 0,           // Scenarist SCC
  kCaptioningImportFormat_MCC = 1,           // MacCaption MCC
  kCaptioningImportFormat_TimedTextXML = 2,  // TTML, SMPTE-TT, EBU-TT
  kCaptioningImportFormat_EbuN19 = 3,        // EBU N19 (STL)
  kCaptioningImportFormat_DFXP = 4,
  kCaptioningImportFormat_SubRip = 5,        // SRT
};

enum CaptioningExportFormat : std::int32_t {
  kCaptioningExportFormat_SCC = 0,
  kCaptioningExportFormat_MCC = 1,
  kCaptioningExportFormat_TimedTextXML = 2,
  kCaptioningExportFormat_EbuN19 = 3,
  kCaptioningExportFormat_SubRip = 4,
  kCaptioningExportFormat_WebVTT = 5,
};

}  // namespace kivcaptioning
