#pragma once
// Packet stream assembly: the CEA-608 samples and the CEA-708 service blocks of a stream,
// merged frame by frame into one ancillary-wrapped caption distribution packet per frame.
#include <cstdint>

#include "cea708/Captioning708ServiceInfo.h"
#include "kivcaptioning/DataChunk.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Appends one packet for every frame from that of the earliest chunk on, until every chunk
// has gone out. `chunks608` hold 4-byte samples (field-1 pair, field-2 pair), `chunks708`
// one frame's service block each; both in time order, either may be empty. Chunks that fall
// into one frame go out in consecutive frames, in order. At 50, 59.94 and 60 frames per
// second a frame carries one field: a sample's field-1 pair goes out in its own frame, its
// field-2 pair (unless null) in the frame before, or the first free one after it. Frames
// without data carry a null field-1 pair and filler.
//
// `sequence` numbers the DTVCC packets (0 to 3, 0xFF for none running) and moves on with
// each. `start` and `end` are the span the caller looks at (both 0 for a whole stream):
// within such a span the counter is set back at its end, and `end` = +360000 s becomes the
// frame of the latest chunk. Nothing is appended at a rate without packets.
void Mux608And708IntoCDPStream(const DataChunkVector& chunks608, const DataChunkVector& chunks708,
                               const Captioning708ServiceInfoMap& serviceInfos, const kivmediatypes::FrameRate& rate,
                               const kivmediatypes::TickTime& start, kivmediatypes::TickTime& end,
                               std::uint8_t& sequence, DataChunkVector& out);

}  // namespace kivcaptioning
