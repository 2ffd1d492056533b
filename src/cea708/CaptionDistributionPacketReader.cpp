#include "cea708/CaptionDistributionPacketReader.h"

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

// The DTVCC bytes of a chunk.
CDPError ReadDTVCCBytes(const BinaryData& chunk, BinaryData& dtvcc, Captioning708ServiceInfoMap& serviceInfos) {
  BinaryData ccData;
  if (const CDPError error = ReadChunk(chunk, ccData, serviceInfos)) return error;
  return Extract608PairsFromCCData(ccData, true, dtvcc);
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

// The DTVCC packets of a run of DTVCC bytes, in order.
struct PacketWalk {
  CDPError result;
  ByteSpan cutOff;          // the bytes present of a packet that runs past the end
  std::size_t missing = 0;  // and the number of its bytes that are not
};

// `result` is the walk's result when it meets no packet.
PacketWalk WalkDTVCCPackets(ByteSpan dtvcc, StreamFormat service, BinaryData& out, CDPError result) {
  ByteCursor cursor(dtvcc);
  while (!cursor.AtEnd()) {
    const ByteSpan start = cursor.Rest();
    std::uint8_t headerByte = 0;
    (void)cursor.Read(headerByte);
    const std::size_t size = DTVCCPacketHeader::FromByte(headerByte).DataBytes();
    ByteSpan data;
    if (!cursor.Take(size, data)) return {kCDPError_PacketCutOff, start, size - cursor.Remaining()};
    result = IsCEA708(service) ? FindServiceBlock(data, Get708ServiceNumber(service), out) : kCDPError_Not708Service;
  }
  return {result, {}, 0};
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
  ByteCursor cursor(ccData);
  std::uint8_t countByte = 0;
  if (!cursor.Read(countByte)) return kCDPError_NothingFound;
  const CCDataCount count = CCDataCount::FromByte(countByte);
  if (!count.process) return kCDPError_NotCaptionData;
  CCTriplet triplet;
  for (std::size_t i = 0; i < count.count && cursor.ReadLayout(triplet); ++i) {
    if (!triplet.valid) continue;
    if (dtvccBytes) {
      if (triplet.IsDTVCC()) out.insert(out.end(), {triplet.d1, triplet.d2});
      continue;
    }
    if (triplet.IsDTVCC()) continue;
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
  }
  return out.empty() ? kCDPError_NothingFound : kCDPError_None;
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

CDPError Extract708ServiceDataFrom708Stream(const BinaryData& chunk, StreamFormat service, BinaryData& out,
                                            Captioning708ServiceInfoMap& serviceInfos) {
  BinaryData dtvcc;
  if (const CDPError error = ReadDTVCCBytes(chunk, dtvcc, serviceInfos)) return error;
  return WalkDTVCCPackets(dtvcc, service, out, kCDPError_NothingFound).result;
}

CDPError Extract708ServiceDataFromChunks(const BinaryData& current, const BinaryData& next, StreamFormat service,
                                         BinaryData& outCurrent, BinaryData& outNext,
                                         Captioning708ServiceInfoMap& serviceInfos) {
  outCurrent.clear();
  BinaryData dtvccCurrent;
  if (const CDPError error = ReadDTVCCBytes(current, dtvccCurrent, serviceInfos)) return error;
  const PacketWalk walk = WalkDTVCCPackets(dtvccCurrent, service, outCurrent, kCDPError_NothingFound);

  BinaryData dtvccNext;
  if (const CDPError error = ReadDTVCCBytes(next, dtvccNext, serviceInfos)) return error;
  if (dtvccNext.size() < walk.missing) return kCDPError_PacketCutOff;
  CDPError result = walk.result;
  if (!walk.cutOff.empty()) {
    BinaryData joined(walk.cutOff.begin() + 1, walk.cutOff.end());
    joined.insert(joined.end(), dtvccNext.begin(), dtvccNext.begin() + static_cast<std::ptrdiff_t>(walk.missing));
    result = ExtractServiceBlockFromDTVCCPacket(joined, service, outCurrent);
  }
  const std::size_t nextStart = outNext.size();
  result = WalkDTVCCPackets(ByteSpan(dtvccNext).subspan(walk.missing), service, outNext, result).result;
  if (result == kCDPError_None) return result;
  // The whole of `next` read again: what the walk above added is dropped, not doubled.
  outNext.resize(nextStart);
  return Extract708ServiceDataFrom708Stream(next, service, outNext, serviceInfos);
}

CDPError ExtractServiceBlockFromDTVCCPacket(ByteSpan packetData, StreamFormat service, BinaryData& out) {
  if (!IsCEA708(service)) return kCDPError_Not708Service;
  return FindServiceBlock(packetData, Get708ServiceNumber(service), out);
}

}  // namespace kivcaptioning
