#pragma once
// Reading caption distribution packets: the chunk (ancillary-wrapped or bare CDP), its
// sections, the cc_data triplets, the DTVCC packets they carry and the service blocks in
// those. Every read stays inside the chunk; counts that run past it are cut to what is
// there. Results are CDPError codes (0 success).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cea708/ByteCursor.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/Captioning708ServiceInfo.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {

// The CEA-708 service number a stream format names: 2 to 6 for '7Sv2' to '7Sv6', 1 for
// every other format.
unsigned Get708ServiceNumber(StreamFormat format);

// The CDP of a chunk: the bytes inside a wrapper (its count cut to the bytes present), or
// the whole chunk when it is a bare CDP.
CDPError UnwrapCaptionDistributionPacket(detail::ByteSpan chunk, detail::ByteSpan& cdp);

// Empties both outputs, then: `ccData` gets the cc_data section's count byte and
// triplets, `serviceInfos` the CEA-708 entries of the service-information section (the
// first entry of a service wins). The walk ends at the footer or at the end of the bytes.
CDPError ParseCaptionDistributionPacket(detail::ByteSpan cdp, BinaryData& ccData, Captioning708ServiceInfoMap& serviceInfos);

// The CEA-608 samples (field-1 pair, field-2 pair; two samples when a frame held two
// field-1 pairs) of a cc_data section, or with `dtvccBytes` the data bytes of its DTVCC
// triplets.
CDPError Extract608PairsFromCCData(const BinaryData& ccData, bool dtvccBytes, BinaryData& out);

// The data bytes of a cc_data section's DTVCC triplets, and the offset of each packet header
// a start triplet marks.
struct DTVCCBytes {
  BinaryData bytes;
  std::vector<std::size_t> starts;
};
CDPError CollectDTVCCBytes(const BinaryData& ccData, DTVCCBytes& out);

// What one chunk of a CEA-708 stream carries; all false when it cannot be read. `wide` is
// the wide-screen flag of `format`'s service, or for the generic 708 that of the first
// service listed.
void Scan708Stream(const BinaryData& chunk, StreamFormat format, bool& has708, bool& has608, bool& wide);

// A DTVCC packet that goes on past the chunk it began in: its header and the bytes it has so
// far, and how many more it announced.
struct DTVCCPendingPacket {
  BinaryData bytes;
  std::size_t missing = 0;
};
enum class PendingPacketEnd { kGoesOn, kEnded, kFound };

// One chunk of a stream read for one service, in time order: the bytes before its first
// packet start finish `pending` (up to what it misses; a packet start or a chunk without
// DTVCC data ends it short), whose block of the service goes to `pendingOut`; then the
// chunk's own packets give their blocks to `out`, and one that goes on past the chunk
// becomes `pending`. `pendingEnd` tells what became of the pending packet. The result is
// kCDPError_None when a packet of the chunk's own carried the service, kCDPError_PacketCutOff
// when none did and the last goes on, else the last packet's result or the read error.
CDPError Read708ServiceDataOfChunk(const BinaryData& chunk, StreamFormat service, DTVCCPendingPacket& pending,
                                   BinaryData& pendingOut, BinaryData& out, Captioning708ServiceInfoMap& serviceInfos,
                                   PendingPacketEnd& pendingEnd);
// Ends a pending packet with the bytes it has: its block of the service goes to `out`.
PendingPacketEnd Finish708PendingPacket(DTVCCPendingPacket& pending, StreamFormat service, BinaryData& out);

// Appends the service's block data of every DTVCC packet of one chunk to `out`: kCDPError_None
// when a packet carried the service; see Read708ServiceDataOfChunk.
CDPError Extract708ServiceDataFrom708Stream(const BinaryData& chunk, StreamFormat service, BinaryData& out,
                                            Captioning708ServiceInfoMap& serviceInfos);
// The same for a chunk whose last DTVCC packet goes on in `next`: `outCurrent` gets the
// service's data of `current` and of the joined packet, `outNext` that of the packets that
// start in `next`. kCDPError_PacketCutOff when the joined packet goes on past `next` too.
CDPError Extract708ServiceDataFromChunks(const BinaryData& current, const BinaryData& next, StreamFormat service,
                                         BinaryData& outCurrent, BinaryData& outNext,
                                         Captioning708ServiceInfoMap& serviceInfos);
// Appends the data of the first block of the service among one DTVCC packet's data bytes.
CDPError ExtractServiceBlockFromDTVCCPacket(detail::ByteSpan packetData, StreamFormat service, BinaryData& out);

}  // namespace kivcaptioning
