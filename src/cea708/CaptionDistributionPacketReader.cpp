#include "cea708/CaptionDistributionPacketReader.h"

#include <algorithm>
#include <memory>

#include "cea608/Caption608Codes.h"
#include "model/CaptioningLanguageLookups.h"

namespace kivcaptioning {

using detail::ByteCursor;
using detail::ByteSpan;

namespace {

constexpr std::size_t kChunkMinBytes = 3;
constexpr std::size_t kChunkMaxBytes = 259;  // a wrapper around a CDP of 255 bytes and its checksum

void AppendBytes(BinaryData& out, ByteSpan bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// The chunk's CDP parsed, when every step succeeds.
CDPError ReadChunk(const BinaryData& chunk, BinaryData& ccData, Captioning708ServiceInfoMap& serviceInfos) {
  ByteSpan cdp;
  if (const CDPError error = UnwrapCaptionDistributionPacket(chunk, cdp)) return error;
  return ParseCaptionDistributionPacket(cdp, ccData, serviceInfos);
}

// The DTVCC bytes of a chunk and where its packets start.
CDPError ReadDTVCCBytes(const BinaryData& chunk, DTVCCBytes& dtvcc, Captioning708ServiceInfoMap& serviceInfos) {
  BinaryData ccData;
  if (const CDPError error = ReadChunk(chunk, ccData, serviceInfos)) return error;
  return CollectDTVCCBytes(ccData, dtvcc);
}

// Each valid triplet of a cc_data section (count byte and triplets), as far as the count and
// the bytes go; the section must be marked for processing.
template <class Visit>
CDPError ForEachValidTriplet(const BinaryData& ccData, Visit visit) {
  ByteCursor cursor(ccData);
  std::uint8_t countByte = 0;
  if (!cursor.Read(countByte)) return kCDPError_NothingFound;
  const CCDataCount count = CCDataCount::FromByte(countByte);
  if (!count.process) return kCDPError_NotCaptionData;
  CCTriplet triplet;
  for (std::size_t i = 0; i < count.count && cursor.ReadLayout(triplet); ++i) {
    if (triplet.valid) visit(triplet);
  }
  return kCDPError_None;
}

void RecordServiceInfo(const ServiceInfoEntry& entry, Captioning708ServiceInfoMap& serviceInfos) {
  if (!entry.digitalCC) return;
  const StreamFormat format = entry.serviceNumber >= 1 && entry.serviceNumber <= 6
                                  ? static_cast<StreamFormat>(kStreamFormat_708_Service1 + (entry.serviceNumber - 1))
                                  : kStreamFormat_708_Any;
  if (serviceInfos.contains(format)) return;
  auto info = std::make_shared<Captioning708ServiceInfo>();
  info->SetEasyReader(entry.easyReader);
  info->SetIsWideScreen(entry.wide);
  info->SetLanguageCode(Iso639StringToLanguageCode(
      kivcore::UTF16String{char16_t{entry.language[0]}, char16_t{entry.language[1]}, char16_t{entry.language[2]}}));
  serviceInfos.emplace(format, std::move(info));
}

// The entries of a service-information section, as many as the count names and the bytes
// hold.
void ReadServiceInfoSection(ByteCursor& cursor, Captioning708ServiceInfoMap& serviceInfos) {
  std::uint8_t countByte = 0;
  if (!cursor.Read(countByte)) return;
  const std::size_t count = ServiceInfoCount::FromByte(countByte).count;
  for (std::size_t i = 0; i < count; ++i) {
    ByteSpan bytes;
    if (!cursor.Take(ServiceInfoEntry::kReadSize, bytes)) {
      cursor.SkipAtMost(ServiceInfoEntry::kReadSize);  // a cut entry runs to the end
      return;
    }
    RecordServiceInfo(ServiceInfoEntry::FromBytes(bytes.first<ServiceInfoEntry::kReadSize>()), serviceInfos);
    // The seventh byte is reserved; a writer that leaves it out puts the footer there.
    std::uint8_t reserved = 0;
    if (cursor.Peek(reserved) && reserved != kCDPSection_Footer) cursor.SkipAtMost(1);
  }
}

CDPError ReadServiceBlock(ByteSpan packetData, StreamFormat service, BinaryData& out);

// Walks the blocks of one DTVCC packet's data; appends the first block of `serviceNumber`.
CDPError FindServiceBlock(ByteSpan packetData, unsigned serviceNumber, BinaryData& out) {
  ByteCursor cursor(packetData);
  for (;;) {
    if (cursor.AtEnd()) return kCDPError_NotCaptionData;
    ServiceBlockHeader header;
    if (!ServiceBlockHeader::Read(cursor, header)) return kCDPError_BlockOverrun;
    if (header.IsNull()) continue;
    ByteSpan block;
    if (!cursor.Take(header.blockSize, block)) return kCDPError_BlockOverrun;
    if (header.serviceNumber == serviceNumber) {
      AppendBytes(out, block);
      return kCDPError_None;
    }
  }
}

// The packets of a chunk's DTVCC bytes from `from` on. A packet starts at each start
// triplet; packets may follow one another between two starts. One that runs into the next
// start was cut short by its writer and ends there; one that runs past the last byte goes on
// in the next chunk.
struct PacketWalk {
  bool found = false;                        // a packet carried the service's block
  CDPError last = kCDPError_NothingFound;    // the result of the last packet read
  ByteSpan cutOff;                           // the header and bytes present of a packet going on
  std::size_t missing = 0;                   // and how many of its bytes are still to come
};

PacketWalk WalkDTVCCPackets(const DTVCCBytes& dtvcc, std::size_t from, StreamFormat service, BinaryData& out) {
  PacketWalk walk;
  const ByteSpan bytes(dtvcc.bytes);
  auto nextStart = std::upper_bound(dtvcc.starts.begin(), dtvcc.starts.end(), from);
  std::size_t at = from;
  while (at < bytes.size()) {
    while (nextStart != dtvcc.starts.end() && *nextStart <= at) ++nextStart;
    const std::size_t runEnd = nextStart == dtvcc.starts.end() ? bytes.size() : *nextStart;
    const std::size_t size = DTVCCPacketHeader::FromByte(bytes[at]).DataBytes();
    const std::size_t present = runEnd - at - 1;
    if (size > present && runEnd == bytes.size()) {
      walk.cutOff = bytes.subspan(at);
      walk.missing = size - present;
      return walk;
    }
    const ByteSpan data = bytes.subspan(at + 1, std::min(size, present));
    walk.last = ReadServiceBlock(data, service, out);
    walk.found = walk.found || walk.last == kCDPError_None;
    at += 1 + data.size();
  }
  return walk;
}

// What a chunk's own packets give: found, going on in the next chunk, or the last error.
CDPError ResultOf(const PacketWalk& walk) {
  if (walk.found) return kCDPError_None;
  return walk.cutOff.empty() ? walk.last : kCDPError_PacketCutOff;
}

}  // namespace

unsigned Get708ServiceNumber(StreamFormat format) {
  switch (format) {
    case kStreamFormat_708_Service2: return 2;
    case kStreamFormat_708_Service3: return 3;
    case kStreamFormat_708_Service4: return 4;
    case kStreamFormat_708_Service5: return 5;
    case kStreamFormat_708_Service6: return 6;
    default: return 1;
  }
}

CDPError UnwrapCaptionDistributionPacket(ByteSpan chunk, ByteSpan& cdp) {
  if (chunk.size() < kChunkMinBytes || chunk.size() > kChunkMaxBytes) return kCDPError_BadLength;
  ByteCursor cursor(chunk);
  AncillaryHeader wrapper;
  (void)cursor.ReadLayout(wrapper);
  if (wrapper.IsCaptionData()) {
    cdp = cursor.TakeAtMost(wrapper.count);
    return kCDPError_None;
  }
  if ((wrapper.dataIdentifier << 8 | wrapper.secondaryIdentifier) == CDPHeader::kIdentifier) {
    cdp = chunk;
    return kCDPError_None;
  }
  return kCDPError_NotCaptionData;
}

CDPError ParseCaptionDistributionPacket(ByteSpan cdp, BinaryData& ccData, Captioning708ServiceInfoMap& serviceInfos) {
  ccData.clear();
  serviceInfos.clear();
  if (cdp.size() < kCDPMinimumBytes) return kCDPError_BadLength;
  ByteCursor cursor(cdp);
  CDPHeader header;
  (void)cursor.ReadLayout(header);
  if (header.identifier != CDPHeader::kIdentifier || !(header.flags & kCDPFlag_CCDataPresent)) {
    return kCDPError_NothingFound;
  }
  std::uint8_t section = 0;
  while (cursor.Read(section) && section != kCDPSection_Footer) {
    switch (section) {
      case kCDPSection_TimeCode:
        cursor.SkipAtMost(kCDPTimeCodeBytes);
        break;
      case kCDPSection_CCData: {
        std::uint8_t countByte = 0;
        if (!cursor.Read(countByte)) break;
        ccData.push_back(countByte);
        // The section's triplets as far as the bytes hold them; a cut triplet goes with them.
        const ByteSpan body = cursor.TakeAtMost(CCDataCount::FromByte(countByte).count * CCTriplet::kSize);
        AppendBytes(ccData, body.first(body.size() - body.size() % CCTriplet::kSize));
        break;
      }
      case kCDPSection_ServiceInfo:
        ReadServiceInfoSection(cursor, serviceInfos);
        break;
      default: {
        if (section < kCDPSection_FutureFirst || section > kCDPSection_FutureLast) return kCDPError_UnknownSection;
        std::uint8_t length = 0;
        if (cursor.Read(length)) cursor.SkipAtMost(length);
        break;
      }
    }
  }
  return ccData.empty() ? kCDPError_NothingFound : kCDPError_None;
}

CDPError Extract608PairsFromCCData(const BinaryData& ccData, bool dtvccBytes, BinaryData& out) {
  out.clear();
  if (dtvccBytes) {
    DTVCCBytes dtvcc;
    const CDPError result = CollectDTVCCBytes(ccData, dtvcc);
    out = std::move(dtvcc.bytes);
    return result;
  }
  const CDPError error = ForEachValidTriplet(ccData, [&](const CCTriplet& triplet) {
    if (triplet.IsDTVCC()) return;
    // Samples are field-1 pair, field-2 pair. A pair fills its empty slot of the one
    // sample, or opens a second sample; a field-2 pair also fills the empty slot of the
    // second sample, since its field-1 pair came first.
    const std::size_t field = triplet.type == kCCType_Field1 ? 0 : 2;
    const std::size_t slot = out.empty() ? 0 : out.size() - 4 + field;
    const bool slotIsNull =
        !out.empty() && Without608Parity(out[slot]) == 0 && Without608Parity(out[slot + 1]) == 0;
    if (slotIsNull && (out.size() == 4 || field == 2)) {
      out[slot] = triplet.d1;
      out[slot + 1] = triplet.d2;
    } else if (out.size() < 8) {
      BinaryData sample{k608NullByte, k608NullByte, k608NullByte, k608NullByte};
      sample[field] = triplet.d1;
      sample[field + 1] = triplet.d2;
      out.insert(out.end(), sample.begin(), sample.end());
    }
  });
  if (error) return error;
  return out.empty() ? kCDPError_NothingFound : kCDPError_None;
}

CDPError CollectDTVCCBytes(const BinaryData& ccData, DTVCCBytes& out) {
  out = DTVCCBytes();
  const CDPError error = ForEachValidTriplet(ccData, [&](const CCTriplet& triplet) {
    if (!triplet.IsDTVCC()) return;
    if (triplet.type == kCCType_DTVCCStart) out.starts.push_back(out.bytes.size());
    out.bytes.insert(out.bytes.end(), {triplet.d1, triplet.d2});
  });
  if (error) return error;
  return out.bytes.empty() ? kCDPError_NothingFound : kCDPError_None;
}

void Scan708Stream(const BinaryData& chunk, StreamFormat format, bool& has708, bool& has608, bool& wide) {
  has708 = has608 = wide = false;
  BinaryData ccData;
  Captioning708ServiceInfoMap serviceInfos;
  if (ReadChunk(chunk, ccData, serviceInfos) != kCDPError_None) return;
  BinaryData bytes;
  has708 = Extract608PairsFromCCData(ccData, true, bytes) == kCDPError_None;
  has608 = Extract608PairsFromCCData(ccData, false, bytes) == kCDPError_None;
  auto info = serviceInfos.find(format);
  if (info == serviceInfos.end() && format == kStreamFormat_708_Any) info = serviceInfos.begin();
  if (info != serviceInfos.end()) wide = info->second->GetIsWideScreen();
}

CDPError Read708ServiceDataOfChunk(const BinaryData& chunk, StreamFormat service, DTVCCPendingPacket& pending,
                                   BinaryData& pendingOut, BinaryData& out, Captioning708ServiceInfoMap& serviceInfos,
                                   PendingPacketEnd& pendingEnd) {
  pendingEnd = PendingPacketEnd::kGoesOn;
  DTVCCBytes dtvcc;
  if (const CDPError error = ReadDTVCCBytes(chunk, dtvcc, serviceInfos)) {
    // Nothing here goes on with the pending packet: it ends with what it has.
    if (!pending.bytes.empty()) pendingEnd = Finish708PendingPacket(pending, service, pendingOut);
    return error;
  }
  // The bytes before the first start go on with a packet of an earlier chunk; without one
  // they belong to nothing that can be read.
  const std::size_t lead = dtvcc.starts.empty() ? dtvcc.bytes.size() : dtvcc.starts.front();
  std::size_t from = lead;
  if (!pending.bytes.empty()) {
    from = std::min(pending.missing, lead);
    const auto first = dtvcc.bytes.begin();
    pending.bytes.insert(pending.bytes.end(), first, first + static_cast<std::ptrdiff_t>(from));
    pending.missing -= from;
    if (pending.missing > 0 && lead == dtvcc.bytes.size()) return kCDPError_PacketCutOff;
    pendingEnd = Finish708PendingPacket(pending, service, pendingOut);
  }
  const PacketWalk walk = WalkDTVCCPackets(dtvcc, from, service, out);
  if (!walk.cutOff.empty()) pending = {BinaryData(walk.cutOff.begin(), walk.cutOff.end()), walk.missing};
  return ResultOf(walk);
}

PendingPacketEnd Finish708PendingPacket(DTVCCPendingPacket& pending, StreamFormat service, BinaryData& out) {
  const ByteSpan data = ByteSpan(pending.bytes).subspan(pending.bytes.empty() ? 0 : 1);
  const bool found = ReadServiceBlock(data, service, out) == kCDPError_None;
  pending = DTVCCPendingPacket();
  return found ? PendingPacketEnd::kFound : PendingPacketEnd::kEnded;
}

CDPError Extract708ServiceDataFrom708Stream(const BinaryData& chunk, StreamFormat service, BinaryData& out,
                                            Captioning708ServiceInfoMap& serviceInfos) {
  DTVCCPendingPacket pending;
  PendingPacketEnd end;
  return Read708ServiceDataOfChunk(chunk, service, pending, out, out, serviceInfos, end);
}

CDPError Extract708ServiceDataFromChunks(const BinaryData& current, const BinaryData& next, StreamFormat service,
                                         BinaryData& outCurrent, BinaryData& outNext,
                                         Captioning708ServiceInfoMap& serviceInfos) {
  outCurrent.clear();
  DTVCCPendingPacket pending;
  PendingPacketEnd end;
  const CDPError result =
      Read708ServiceDataOfChunk(current, service, pending, outCurrent, outCurrent, serviceInfos, end);
  if (result != kCDPError_None && result != kCDPError_PacketCutOff) return result;
  const CDPError nextResult = Read708ServiceDataOfChunk(next, service, pending, outCurrent, outNext, serviceInfos, end);
  if (end == PendingPacketEnd::kFound) return kCDPError_None;
  if (end == PendingPacketEnd::kGoesOn && result == kCDPError_PacketCutOff) return kCDPError_PacketCutOff;
  return nextResult;
}

CDPError ExtractServiceBlockFromDTVCCPacket(ByteSpan packetData, StreamFormat service, BinaryData& out) {
  return ReadServiceBlock(packetData, service, out);
}

namespace {
CDPError ReadServiceBlock(ByteSpan packetData, StreamFormat service, BinaryData& out) {
  if (!IsCEA708(service)) return kCDPError_Not708Service;
  return FindServiceBlock(packetData, Get708ServiceNumber(service), out);
}
}  // namespace

}  // namespace kivcaptioning
