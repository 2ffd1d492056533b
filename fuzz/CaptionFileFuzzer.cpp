// Caption files of one format read through the registry, written back and read again; the
// build makes one harness per format, naming its extension and writer.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivcaptioning::fuzz::FuzzCaptionFile(data, size, KIV_FUZZ_EXTENSION, kivcaptioning::KIV_FUZZ_EXPORT_FORMAT);
  return 0;
}
