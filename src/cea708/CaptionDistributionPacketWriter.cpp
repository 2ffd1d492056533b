/*
 * Builds caption distribution packets from the inside out. 608 byte pairs and DTVCC data become a
 * cc_data section filled up to the frame rate's triplet count, the section goes into a CDP with
 * optional service information, and the CDP goes into an ancillary wrapper. The calls follow that
 * order, and BuildFillerChunk runs the whole chain for a frame without captions. The builders that
 * return bool swap their result into `out` as the last step, so a failed call leaves it as it was.
 * Nothing is kept between calls: the sequence number and the time that run from frame to frame
 * belong to the caller.
 */
#include "cea708/CaptionDistributionPacketWriter.h"

#include <array>
#include <bit>

#include "cea608/Caption608Codes.h"
#include "cea708/ByteCursor.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "model/CaptioningLanguageLookups.h"

namespace kivcaptioning {

using detail::ByteCursor;
using detail::ByteSpan;

namespace {

template <std::size_t N>
void Append(BinaryData& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A cc_data section of one rate: the count byte, then triplets up to the rate's count,
// filler triplets closing it.
class CCDataSectionWriter {
 public:
  // The count byte announces the rate's full ccCount before any triplet exists, so the section is
  // complete only after Finish. The row is held by reference and must outlive the writer.
  explicit CCDataSectionWriter(const CDPFrameRate& row) : mRow(row) {
    mOut.reserve(row.SectionBytes());
    mOut.push_back(CCDataCount{true, row.ccCount}.ToByte());
  }
  // False when the section is full.
  [[nodiscard]] bool Add(const CCTriplet& triplet) {
    if (mCount == mRow.ccCount) return false;
    Append(mOut, triplet.ToBytes());
    ++mCount;
    return true;
  }
  // Add ends the loop itself by refusing a triplet beyond the count. The swap leaves the writer
  // with the caller's old bytes and a full count, so one writer makes one section.
  void Finish(BinaryData& out) {
    while (Add(CCTriplet::Filler())) {
    }
    out.swap(mOut);
  }

 private:
  const CDPFrameRate& mRow;
  BinaryData mOut;
  std::size_t mCount = 0;
};

// Fills in cdp_length and closes the CDP with the checksum that makes its byte sum zero.
void CloseCaptionDistributionPacket(BinaryData& packet) {
  // The length goes in first because the checksum covers it; the 1 stands for the checksum byte
  // still to be appended. A sum of 0x34 gives 0xCC, and a sum of 0 gives 0x100, which the cast
  // turns into 0.
  packet[CDPHeader::kLengthOffset] = static_cast<std::uint8_t>(packet.size() + 1);
  packet.push_back(static_cast<std::uint8_t>(0x100 - Sum8(packet)));
}

// Keeps the low 16 bits of the frame number, so frame 65536 gives 0 again.
std::uint16_t SequenceCounter(const kivmediatypes::TickTime& time, const kivmediatypes::FrameRate& rate) {
  return static_cast<std::uint16_t>(time.ToFrame64(rate));
}

// Service n stands at index n - 1 and matches bit n of the mask from CountServiceBlocks.
constexpr std::array<StreamFormat, 6> kServices{kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                                kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                                kStreamFormat_708_Service5, kStreamFormat_708_Service6};

}  // namespace

// Places the 608 triplets ahead of the DTVCC packet, an order CountServiceBlocks relies on when it
// skips them by position. Fails when the rate has no row, the packet is too large for its header
// or the triplets exceed the rate's count.
bool BuildCCDataSection(const BinaryData& sample608, const BinaryData& dtvcc, const kivmediatypes::TickTime&,
                        const kivmediatypes::FrameRate& rate, int mode, std::uint8_t& sequence, BinaryData& out) {
  const CDPFrameRate* row = FindCDPFrameRate(rate);
  if (!row) return false;
  CCDataSectionWriter section(*row);
  const bool hasSample = sample608.size() >= 4;
  const CCTriplet field1{true, kCCType_Field1, hasSample ? sample608[0] : k608NullByte, hasSample ? sample608[1] : k608NullByte};
  const CCTriplet field2{true, kCCType_Field2, hasSample ? sample608[2] : k608NullByte, hasSample ? sample608[3] : k608NullByte};
  bool fits = true;
  if (mode == 1) {
    fits = section.Add(field1) && section.Add(field2);
  } else if (hasSample && mode == 2) {
    fits = section.Add(field1);
  } else if (hasSample && mode == 3) {
    fits = section.Add(field2);
  } else if (!hasSample) {
    // Without a sample, modes other than 1 send a null pair in field 1, mode 3 included.
    fits = section.Add(field1);
  }

  std::uint8_t nextSequence = sequence;
  if (!dtvcc.empty()) {
    const DTVCCPacketHeader header = DTVCCPacketHeader::ForData(dtvcc.size(), sequence);
    if (header.sizeCode > kDTVCCMaxSizeCode) return false;
    // Runs 0, 1, 2, 3, 0 and reaches the caller only once the section is complete, so a failed
    // build uses up no number.
    nextSequence = static_cast<std::uint8_t>(sequence + 1);
    if (nextSequence == 4) nextSequence = 0;
    BinaryData packet{header.ToByte()};
    packet.insert(packet.end(), dtvcc.begin(), dtvcc.end());
    // A triplet carries two bytes: 4 data bytes and the header make 5, padded to 6, and go out as
    // one start triplet and two data triplets.
    if (packet.size() % 2 != 0) packet.push_back(0x00);
    for (std::size_t i = 0; fits && i < packet.size(); i += 2) {
      fits = section.Add({true, i == 0 ? kCCType_DTVCCStart : kCCType_DTVCCData, packet[i], packet[i + 1]});
    }
  }
  if (!fits) return false;
  section.Finish(out);
  sequence = nextSequence;
  return true;
}

bool BuildCaptionDistributionPacket(const BinaryData& ccSection, const kivmediatypes::TickTime& time,
                                    const kivmediatypes::FrameRate& rate, bool withServiceInfo,
                                    const Captioning708ServiceInfoMap& serviceInfos, BinaryData& out) {
  const CDPFrameRate* row = FindCDPFrameRate(rate);
  if (!row) return false;
  const std::uint16_t counter = SequenceCounter(time, rate);
  BinaryData packet;
  packet.reserve(ccSection.size() + 54);
  // The length of 0 is a placeholder until the final size is known. The same counter is repeated
  // in the footer.
  Append(packet, CDPHeader{CDPHeader::kIdentifier, 0, row->RateByte(),
                           withServiceInfo ? kCDPFlags_CCDataAndServiceInfo : kCDPFlags_CCData, counter}
                     .ToBytes());
  packet.push_back(kCDPSection_CCData);
  packet.insert(packet.end(), ccSection.begin(), ccSection.end());

  if (withServiceInfo) {
    std::uint8_t mask = 0;
    // The bytes to skip must agree with the 608 triplets that open the section. Skipping one where
    // there are two would leave a field-2 triplet in front, which ends the count at once with an
    // empty mask.
    CountServiceBlocks(ccSection, row->mode608 == 1 ? 4 : 2, mask);
    packet.push_back(kCDPSection_ServiceInfo);
    // The count is that of the entries written: blocks of one service, null and extended
    // blocks get none.
    const auto entries = static_cast<std::uint8_t>(std::popcount(static_cast<std::uint8_t>(mask & 0x7E)));
    packet.push_back(ServiceInfoCount{false, false, true, entries}.ToByte());
    for (std::size_t n = 1; n <= kServices.size(); ++n) {
      if (!(mask & (1u << n))) continue;
      ServiceInfoEntry entry;
      entry.serviceNumber = static_cast<std::uint8_t>(n);
      BinaryData language;
      BuildServiceInfoEntry(kServices[n - 1], serviceInfos, language, entry.wide, entry.easyReader);
      std::copy(language.begin(), language.end(), entry.language.begin());
      Append(packet, entry.ToBytes());
    }
  }

  packet.insert(packet.end(), {kCDPSection_Footer, static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)});
  CloseCaptionDistributionPacket(packet);
  out.swap(packet);
  return true;
}

// Gathers the DTVCC bytes into one run, then steps from block header to block header. Repeated
// blocks of a service raise the count but share a mask bit.
int CountServiceBlocks(const BinaryData& ccSection, int sampleBytes, std::uint8_t& serviceMask) {
  serviceMask = 0;
  ByteCursor cursor(ccSection);
  // The 1 is the count byte: 4 sample bytes skip 7 bytes in all, 2 skip 4.
  const std::size_t skipped = 1 + CCTriplet::kSize * (sampleBytes == 4 ? 2 : sampleBytes == 2 ? 1 : 0);
  cursor.SkipAtMost(skipped);
  BinaryData dtvcc;
  ByteSpan triplet;
  // These are the first bytes of valid DTVCC data and start triplets; any other value ends the
  // run.
  while (cursor.Take(CCTriplet::kSize, triplet) && (triplet[0] == 0xFE || triplet[0] == 0xFF)) {
    dtvcc.insert(dtvcc.end(), {triplet[1], triplet[2]});
  }
  ByteCursor blocks(dtvcc);
  blocks.SkipAtMost(1);  // the packet header
  int count = 0;
  std::uint8_t header = 0;
  // A zero is a null block or the padding byte. A header of 0x23 means service 1 with 3 data
  // bytes, so it sets bit 1 and skips 3.
  while (blocks.Read(header) && header != 0) {
    serviceMask = static_cast<std::uint8_t>(serviceMask | (1u << (header >> 5)));
    ++count;
    blocks.SkipAtMost(header & 0x1F);
  }
  return count;
}

void BuildServiceInfoEntry(StreamFormat service, const Captioning708ServiceInfoMap& serviceInfos, BinaryData& language,
                           bool& wide, bool& easyReader) {
  const auto found = serviceInfos.find(service);
  const Captioning708ServiceInfo* info = found != serviceInfos.end() ? found->second.get() : nullptr;
  wide = info && info->GetIsWideScreen();
  easyReader = info && info->GetEasyReader();
  // A service missing from the map is listed as English. So is one whose code does not give three
  // letters, since the caller copies them into a fixed field of the entry.
  kivcore::UTF16String letters = LanguageCodeToIso639String(info ? info->GetLanguageCode() : kCaptioningLanguageCode_English);
  if (letters.size() != 3) letters = LanguageCodeToIso639String(kCaptioningLanguageCode_English);
  language.assign(letters.begin(), letters.end());
}

bool WrapInAncillaryPacket(const BinaryData& packet, BinaryData& out) {
  // The wrapper's count field is a single byte.
  if (packet.size() > 0xFF) return false;
  BinaryData wrapped;
  wrapped.reserve(packet.size() + 4);
  Append(wrapped, AncillaryHeader{AncillaryHeader::kDataIdentifier, AncillaryHeader::kSecondaryIdentifier,
                                  static_cast<std::uint8_t>(packet.size())}
                      .ToBytes());
  wrapped.insert(wrapped.end(), packet.begin(), packet.end());
  // This checksum is the plain sum of header and packet, not the negated one that closes a CDP.
  wrapped.push_back(Sum8(wrapped));
  out.swap(wrapped);
  return true;
}

void BuildFillerChunk(int mode, const kivmediatypes::FrameRate& rate, const Captioning708ServiceInfoMap& serviceInfos,
                      kivmediatypes::TickTime& time, DataChunkVector& out) {
  std::uint8_t sequence = 0xFF;
  BinaryData section, packet, wrapped;
  // With no DTVCC data the sequence number is never written, so its start value has no effect.
  if (BuildCCDataSection({}, {}, time, rate, mode == 3 ? 2 : mode, sequence, section) &&
      BuildCaptionDistributionPacket(section, time, rate, false, serviceInfos, packet) &&
      WrapInAncillaryPacket(packet, wrapped)) {
    out.push_back(DataChunkPtr(new DataChunk(time, std::move(wrapped))));
  }
  // Advances even when a build failed, so the caller's time moves on one frame per call.
  time.AddFrames(1, rate);
}

// Pairs alternate between field 1 and field 2, so 8 bytes give four triplets. An odd last byte is
// dropped, and more pairs than the rate's count make it fail.
bool Build608CCDataSection(const BinaryData& pairs, const kivmediatypes::FrameRate& rate, BinaryData& out) {
  const CDPFrameRate* row = FindCDPFrameRate(rate);
  if (!row) return false;
  CCDataSectionWriter section(*row);
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const bool field2 = (i / 2) % 2 != 0;
    if (!section.Add({true, field2 ? kCCType_Field2 : kCCType_Field1, pairs[i], pairs[i + 1]})) return false;
  }
  section.Finish(out);
  return true;
}

bool Build608CaptionDistributionPacket(const BinaryData& section, const kivmediatypes::TickTime& time,
                                       const kivmediatypes::FrameRate& rate, BinaryData& out) {
  // The empty map is not read, because service information is switched off.
  return BuildCaptionDistributionPacket(section, time, rate, false, {}, out);
}

}  // namespace kivcaptioning
