// A track list from its timed-text string form, written back to that form and read again.
// The first byte picks the text's kind (bit 0: UTF-16, the rest read as little-endian code
// units; else UTF-8), the reading path (bit 1: the newer one) and the writing (bit 2:
// extension mode; bit 3: the newer writing).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kivcaptioning;
  fuzz::Prepare();
  if (size == 0) return 0;
  kivcaptioning::fuzz::UseNewerTimedTextReading((data[0] & 2) != 0);
  kivcaptioning::fuzz::UseNewTimedTextWriting((data[0] & 8) != 0);
  CaptionTrackList tracks;
  kivmediatypes::TimeDisplay display;
  if (data[0] & 1) {
    kivcore::UTF16String text;
    for (std::size_t at = 1; at + 2 <= size; at += 2)
      text.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
    (void)SerializeInFromString(text, tracks, display, nullptr, fuzz::kFrameWidth, fuzz::kFrameHeight);
  } else {
    const kivcore::UTF8String text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)SerializeInFromString(text, tracks, display, nullptr, fuzz::kFrameWidth, fuzz::kFrameHeight);
  }
  if (tracks.IsEmpty()) return 0;
  kivcore::UTF16String written;
  if (!SerializeOutToString(tracks, display, written, (data[0] & 4) != 0, fuzz::kFrameWidth, fuzz::kFrameHeight)) {
    return 0;
  }
  CaptionTrackList again;
  if (!SerializeInFromString(written, again, display, nullptr, fuzz::kFrameWidth, fuzz::kFrameHeight)) {
    fuzz::Fault("a written string form does not read back");
  }
  return 0;
}
