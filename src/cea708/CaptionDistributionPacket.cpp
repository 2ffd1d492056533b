/*
 * Converts between wrapped caption distribution packets and plain CEA-608 byte pairs, one function
 * for each direction, by chaining the packet reader's or writer's steps and stopping at the first
 * that fails.
 */
#include "kivcaptioning/CaptionDistributionPacket.h"

#include "cea708/CaptionDistributionPacketReader.h"
#include "cea708/CaptionDistributionPacketWriter.h"
#include "model/CatchAtBoundary.h"

namespace kivcaptioning {

// The unnamed format argument has no effect on the result.
bool Extract608CCFrom708Stream(const BinaryData& packet, StreamFormat, BinaryData& out) {
  return detail::CatchAtBoundary("kivcaptioning::Extract608CCFrom708Stream", false, [&] {
    detail::ByteSpan cdp;
    BinaryData ccData, pairs;
    Captioning708ServiceInfoMap serviceInfos;
    // The order matters, as each step reads what the one before it filled in; the service infos
    // are parsed but dropped.
    if (UnwrapCaptionDistributionPacket(packet, cdp) != kCDPError_None ||
        ParseCaptionDistributionPacket(cdp, ccData, serviceInfos) != kCDPError_None ||
        Extract608PairsFromCCData(ccData, false, pairs) != kCDPError_None) {
      return false;
    }
    // Swapped in only after every step has succeeded, so a false return from here leaves the
    // caller's buffer untouched.
    out.swap(pairs);
    return true;
  });
}

bool Encode708StreamFrom608CC(const BinaryData& pairs, const kivmediatypes::TickTime& time,
                              const kivmediatypes::FrameRate& rate, BinaryData& out) {
  return detail::CatchAtBoundary("kivcaptioning::Encode708StreamFrom608CC", false, [&] {
    BinaryData section, packet, wrapped;
    if (!Build608CCDataSection(pairs, rate, section) || !Build608CaptionDistributionPacket(section, time, rate, packet) ||
        !WrapInAncillaryPacket(packet, wrapped)) {
      return false;
    }
    out.swap(wrapped);
    return true;
  });
}

}  // namespace kivcaptioning
