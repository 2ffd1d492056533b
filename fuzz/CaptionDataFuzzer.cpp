// Broadcast caption data (one chunk a frame at 29.97 frames per second) decoded as a host's
// stream decodes it, and one of its formats shown at the last frame; the captions are
// encoded again and decoded again. The build makes one harness per stream: CEA-608 samples
// (every channel) and CEA-708 caption distribution packets (every service and the CEA-608
// pairs beside them).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kivcaptioning;
  fuzz::Prepare();
  const kivmediatypes::FrameRate rate = kivmediatypes::kFrameRate_29_97;
  const auto tracks =
      fuzz::DecodeAndShow(KIV_FUZZ_STREAM_FORMAT, fuzz::SplitChunks(data, size, rate), KIV_FUZZ_SHOWN_FORMAT);
  fuzz::EncodeAndDecode(*tracks, KIV_FUZZ_STREAM_FORMAT, rate);
  return 0;
}
