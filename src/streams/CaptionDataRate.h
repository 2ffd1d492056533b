#pragma once
// The frame rate the caption-data interface makes data at, decided once where it is entered
// so that the CEA-608 encoder, the CEA-708 encoder and the packet writer agree on it.
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

struct CaptionDataRate {
  // The rate of the packets and of the CEA-708 encoder: one of the packet table.
  kivmediatypes::FrameRate packets;
  // The grid of the CEA-608 samples that go into those packets (two frames a sample where a
  // frame carries one field).
  kivmediatypes::FrameRate samples608;
};

// The requested rate snapped to the packet table (the unset rate gives 23.976, faster rates
// 60). False, with one log line naming `context`, for a frame duration of 0 or less, at
// which no data can be made.
[[nodiscard]] bool ResolveCaptionDataRate(const char* context, const kivmediatypes::FrameRate& rate,
                                          CaptionDataRate& out);

}  // namespace kivcaptioning
