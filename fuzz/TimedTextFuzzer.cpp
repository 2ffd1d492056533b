// Timed-text files read through the registry, written back as timed text and read again.
// The first byte picks the extension (bit 0: dfxp, else xml), the reading path (bit 1: the
// newer one) and the writing (bit 2: the newer one); the rest is the file.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kivcaptioning::fuzz::UseNewerTimedTextReading((data[0] & 2) != 0);
  kivcaptioning::fuzz::UseNewTimedTextWriting((data[0] & 4) != 0);
  kivcaptioning::fuzz::FuzzCaptionFile(data + 1, size - 1, (data[0] & 1) ? "dfxp" : "xml",
                                       kivcaptioning::kCaptioningExportFormat_TimedTextXML);
  return 0;
}
