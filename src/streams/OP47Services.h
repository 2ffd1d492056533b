#pragma once
// The OP-47 subtitle packets are coded by the teletext code, which builds on this subsystem,
// so it installs its entries here when the library loads. Until it has, the caption-data
// interface fails every OP-47 request and an OP-47 stream decodes to no captions.
#include <memory>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

struct OP47Services {
  // A new 'OE47' list of the captions of a whole stream, asking `progress` (may be null)
  // before and after each chunk; always true.
  bool (*decodeStream)(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress,
                       std::shared_ptr<CaptionList>& out) = nullptr;
  // The packets of a frame without a caption, in a new chunk stamped `end`.
  bool (*encodeFillerData)(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime start,
                           kivmediatypes::TickTime& end, bool flag, DataChunkPtr& chunk) = nullptr;
  // The packets of one caption, field by field into `first` and `second`.
  bool (*encodeCaptionData)(const std::shared_ptr<Caption>& caption, const kivmediatypes::FrameRate& rate,
                            kivmediatypes::TickTime time, DataChunkMap& first, DataChunkMap& second) = nullptr;
};

// Called once, during static initialisation of the library.
void InstallOP47Services(const OP47Services& services);

// The installed decoder, or an empty 'OE47' list without one. Always true.
bool DecodeOP47Stream(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress,
                      std::shared_ptr<CaptionList>& out);
// False, with `chunk` untouched, until an encoder is installed.
bool EncodeOP47FillerData(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime start,
                          kivmediatypes::TickTime& end, bool flag, DataChunkPtr& chunk);
// False, with both maps untouched, until an encoder is installed.
bool EncodeOP47CaptionData(const std::shared_ptr<Caption>& caption, const kivmediatypes::FrameRate& rate,
                           kivmediatypes::TickTime time, DataChunkMap& first, DataChunkMap& second);

}  // namespace kivcaptioning
