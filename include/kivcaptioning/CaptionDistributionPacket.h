#pragma once
// Moving CEA-608 pairs into and out of caption distribution packets, the per-frame
// carriers of CEA-708 data.
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// The CEA-608 sample (field-1 pair, field-2 pair; 8 bytes when the frame held two samples)
// of one packet, ancillary-wrapped or bare. `format` does not choose a channel. False, with
// `out` untouched, when the packet carries no CEA-608 pairs or cannot be read.
KIVCAPTIONING_API bool Extract608CCFrom708Stream(const BinaryData& packet, StreamFormat format, BinaryData& out);

// One ancillary-wrapped packet for the frame at `time` that carries CEA-608 pairs only,
// field 1 and field 2 by turns. False, with `out` untouched, at a rate packets cannot be
// written at or for more pairs than a frame at that rate holds.
KIVCAPTIONING_API bool Encode708StreamFrom608CC(const BinaryData& pairs, const kivmediatypes::TickTime& time,
                                                const kivmediatypes::FrameRate& rate, BinaryData& out);

}  // namespace kivcaptioning
