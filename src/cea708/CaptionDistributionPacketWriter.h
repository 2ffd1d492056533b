#pragma once
// Writing caption distribution packets: one frame's cc_data section (CEA-608 triplets, a
// DTVCC packet, filler), the CDP around it with its optional service information, and the
// ancillary wrapper. A packet is written only at a rate of the frame-rate table, and only
// when its triplets fit the rate's count; otherwise the writers return false.
#include <cstdint>

#include "cea708/Captioning708ServiceInfo.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// The count byte and triplets of one frame's cc_data section. `sample608` is a CEA-608
// sample (field-1 pair, field-2 pair) or empty; `mode` 1 writes both fields, 2 the
// field-1 pair, 3 the field-2 pair, 0 none; `dtvcc` becomes a DTVCC packet numbered by
// `sequence`, which moves on (0 to 3, or from 0xFF to 0). `time` is not used.
[[nodiscard]] bool BuildCCDataSection(const BinaryData& sample608, const BinaryData& dtvcc,
                                      const kivmediatypes::TickTime& time, const kivmediatypes::FrameRate& rate,
                                      int mode, std::uint8_t& sequence, BinaryData& out);

// One CDP: header, the cc_data section, with `withServiceInfo` an entry per service whose
// blocks the section's DTVCC packet carries, footer and checksum.
[[nodiscard]] bool BuildCaptionDistributionPacket(const BinaryData& ccSection, const kivmediatypes::TickTime& time,
                                                  const kivmediatypes::FrameRate& rate, bool withServiceInfo,
                                                  const Captioning708ServiceInfoMap& serviceInfos, BinaryData& out);

// The number of service blocks in a cc_data section's DTVCC packet and the mask of their
// service numbers (bit n for service n); `sampleBytes` 4 when the section carries two
// CEA-608 triplets, 2 for one.
int CountServiceBlocks(const BinaryData& ccSection, int sampleBytes, std::uint8_t& serviceMask);

// The language letters and flags of a service's entry; a service without an entry gets
// "eng", not wide, not easy reader.
void BuildServiceInfoEntry(StreamFormat service, const Captioning708ServiceInfoMap& serviceInfos, BinaryData& language,
                           bool& wide, bool& easyReader);

// The ancillary wrapper around a CDP; false for a CDP longer than its count byte can say.
[[nodiscard]] bool WrapInAncillaryPacket(const BinaryData& packet, BinaryData& out);

// Appends a wrapped filler packet for the frame at `time` (null CEA-608 pairs, no DTVCC
// data) and moves `time` on by one frame; at a rate outside the table nothing is appended.
void BuildFillerChunk(int mode, const kivmediatypes::FrameRate& rate, const Captioning708ServiceInfoMap& serviceInfos,
                      kivmediatypes::TickTime& time, DataChunkVector& out);

// A cc_data section of CEA-608 pairs alone, field 1 and field 2 by turns, and the CDP
// around it.
[[nodiscard]] bool Build608CCDataSection(const BinaryData& pairs, const kivmediatypes::FrameRate& rate, BinaryData& out);
[[nodiscard]] bool Build608CaptionDistributionPacket(const BinaryData& section, const kivmediatypes::TickTime& time,
                                                     const kivmediatypes::FrameRate& rate, BinaryData& out);

}  // namespace kivcaptioning
