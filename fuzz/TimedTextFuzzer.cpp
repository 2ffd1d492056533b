// Timed-text files read through the registry. The first byte picks the reading path (bit 0:
// the newer one) and the extension (bit 1: dfxp, else xml); the rest is the file.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kivcaptioning::fuzz::UseNewerTimedTextReading((data[0] & 2) != 0);
  // Written back as XML once the timed-text writer is in: pass its export format here.
  kivcaptioning::fuzz::FuzzCaptionFile(data + 1, size - 1, (data[0] & 1) ? "dfxp" : "xml", std::nullopt);
  return 0;
}
