#pragma once
// The byte layouts of caption distribution packets (CDPs), each drawn once beside the
// struct that reads and writes it, the frame-rate table that sizes a packet, and the
// results of the packet readers. Multi-byte fields are big-endian.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cea708/ByteCursor.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Results of the packet readers.
enum CDPError : std::int32_t {
  kCDPError_None = 0,
  // Not a wrapper or a CDP, cc_data not marked for processing, or no block of the service.
  kCDPError_NotCaptionData = 1,
  // A DTVCC packet runs past the DTVCC bytes of the chunk (it may go on in the next one).
  kCDPError_PacketCutOff = 2,
  // A chunk outside 3 to 259 bytes, or a CDP shorter than 11 bytes.
  kCDPError_BadLength = 3,
  // A service block runs past its DTVCC packet.
  kCDPError_BlockOverrun = 4,
  // No cc_data, no CEA-608 pairs or no DTVCC bytes.
  kCDPError_NothingFound = 5,
  // A section identifier outside the section table.
  kCDPError_UnknownSection = 6,
  // The service asked for is not a CEA-708 format.
  kCDPError_Not708Service = 7,
};

// One row per frame rate a packet can be written at.
struct CDPFrameRate {
  kivmediatypes::FrameRate rate;
  std::uint8_t code;      // the high nibble of the rate byte
  std::uint8_t ccCount;   // triplets in every frame's cc_data section
  std::int32_t mode608;   // 1: both CEA-608 fields in every frame; 2: one field per frame

  constexpr std::uint8_t RateByte() const { return static_cast<std::uint8_t>(code << 4 | 0x0F); }
  // The count byte and the triplets.
  constexpr std::size_t SectionBytes() const { return 1 + 3 * std::size_t{ccCount}; }
  // CEA-608 triplets every frame carries: both fields, or one field a frame.
  constexpr std::size_t Triplets608() const { return mode608 == 1 ? 2 : 1; }
  // DTVCC data bytes that fit one frame beside its CEA-608 triplets: the packet's header and
  // data, padded to whole triplets, take the triplets that remain.
  constexpr std::size_t MaxDTVCCDataBytes() const { return 2 * (ccCount - Triplets608()) - 1; }
};

inline constexpr std::array<CDPFrameRate, 8> kCDPFrameRates{{
    {kivmediatypes::kFrameRate_23_976, 0x1, 25, 1},
    {kivmediatypes::kFrameRate_24, 0x2, 25, 1},
    {kivmediatypes::kFrameRate_25, 0x3, 24, 1},
    {kivmediatypes::kFrameRate_29_97, 0x4, 20, 1},
    {kivmediatypes::kFrameRate_30, 0x5, 20, 1},
    {kivmediatypes::kFrameRate_50, 0x6, 12, 2},
    {kivmediatypes::kFrameRate_59_94, 0x7, 10, 2},
    {kivmediatypes::kFrameRate_60, 0x8, 10, 2},
}};

// Null for a rate outside the table.
constexpr const CDPFrameRate* FindCDPFrameRate(const kivmediatypes::FrameRate& rate) {
  for (const CDPFrameRate& row : kCDPFrameRates) {
    if (row.rate == rate) return &row;
  }
  return nullptr;
}
// The table runs from the longest frame duration to the shortest.
static_assert(std::is_sorted(kCDPFrameRates.begin(), kCDPFrameRates.end(),
                             [](const CDPFrameRate& a, const CDPFrameRate& b) { return a.rate > b.rate; }));

// The table rate data is made at for a requested rate: the longest frame duration of the
// table not longer than the rate's, 60 frames per second for anything faster, 23.976 for
// the unset rate.
constexpr kivmediatypes::FrameRate SnapToCDPFrameRate(const kivmediatypes::FrameRate& rate) {
  if (rate.IsUnset()) return kCDPFrameRates.front().rate;
  for (const CDPFrameRate& row : kCDPFrameRates) {
    if (row.rate.GetTicksPerFrame() <= rate.GetTicksPerFrame()) return row.rate;
  }
  return kCDPFrameRates.back().rate;
}
static_assert(SnapToCDPFrameRate(kivmediatypes::FrameRate(5292000000LL)) == kivmediatypes::kFrameRate_50);  // 48 fps
static_assert(SnapToCDPFrameRate(kivmediatypes::FrameRate(2116800000LL)) == kivmediatypes::kFrameRate_60);  // 120 fps
static_assert(SnapToCDPFrameRate(kivmediatypes::kFrameRate_Unset) == kivmediatypes::kFrameRate_23_976);

// The frame grid CEA-608 samples are made on for packets at a table rate: where a frame
// carries one field, a sample takes two frames.
constexpr kivmediatypes::FrameRate CDPSampleRate(const CDPFrameRate& row) {
  return row.mode608 == 1 ? row.rate : kivmediatypes::FrameRate(2 * row.rate.GetTicksPerFrame());
}

// By the rate byte of a packet (its high nibble); null for a code outside the table.
constexpr const CDPFrameRate* FindCDPFrameRateByCode(std::uint8_t rateByte) {
  for (const CDPFrameRate& row : kCDPFrameRates) {
    if (row.code == rateByte >> 4) return &row;
  }
  return nullptr;
}
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_29_97)->SectionBytes() == 61);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_23_976)->SectionBytes() == 76);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_25)->SectionBytes() == 73);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_50)->SectionBytes() == 37);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_59_94)->SectionBytes() == 31);
static_assert(FindCDPFrameRateByCode(0x7F)->rate == kivmediatypes::kFrameRate_59_94);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_59_94)->MaxDTVCCDataBytes() == 17);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_50)->MaxDTVCCDataBytes() == 21);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_29_97)->MaxDTVCCDataBytes() == 35);
static_assert(FindCDPFrameRate(kivmediatypes::kFrameRate_Millisecond) == nullptr);

// The 8-bit sum of a byte range.
constexpr std::uint8_t Sum8(detail::ByteSpan bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum);
}

// Ancillary wrapper around a CDP:
//   0 0x61 data identifier | 1 0x01 secondary identifier | 2 n, the CDP's length
//   3 .. 2+n the CDP | 3+n checksum, the 8-bit sum of every byte before it
struct AncillaryHeader {
  static constexpr std::size_t kSize = 3;
  static constexpr std::uint8_t kDataIdentifier = 0x61;
  static constexpr std::uint8_t kSecondaryIdentifier = 0x01;
  std::uint8_t dataIdentifier = kDataIdentifier;
  std::uint8_t secondaryIdentifier = kSecondaryIdentifier;
  std::uint8_t count = 0;

  constexpr bool IsCaptionData() const {
    return dataIdentifier == kDataIdentifier && secondaryIdentifier == kSecondaryIdentifier;
  }
  static constexpr AncillaryHeader FromBytes(std::span<const std::uint8_t, kSize> b) { return {b[0], b[1], b[2]}; }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const { return {dataIdentifier, secondaryIdentifier, count}; }
};

// CDP flags byte.
enum CDPFlag : std::uint8_t {
  kCDPFlag_TimeCodePresent = 0x80,
  kCDPFlag_CCDataPresent = 0x40,
  kCDPFlag_ServiceInfoPresent = 0x20,
  kCDPFlag_ServiceInfoStart = 0x10,
  kCDPFlag_ServiceInfoChange = 0x08,
  kCDPFlag_ServiceInfoComplete = 0x04,
  kCDPFlag_CaptionServiceActive = 0x02,
  kCDPFlag_Reserved = 0x01,
};
inline constexpr std::uint8_t kCDPFlags_CCData = kCDPFlag_CCDataPresent | kCDPFlag_CaptionServiceActive | kCDPFlag_Reserved;
inline constexpr std::uint8_t kCDPFlags_CCDataAndServiceInfo =
    kCDPFlags_CCData | kCDPFlag_ServiceInfoPresent | kCDPFlag_ServiceInfoComplete;
static_assert(kCDPFlags_CCData == 0x43 && kCDPFlags_CCDataAndServiceInfo == 0x67);

// CDP header:
//   0-1 identifier 0x96 0x69 | 2 cdp_length, the whole CDP with its checksum
//   3 rate code << 4 | 0xF | 4 flags | 5-6 sequence counter
struct CDPHeader {
  static constexpr std::size_t kSize = 7;
  static constexpr std::size_t kLengthOffset = 2;
  static constexpr std::uint16_t kIdentifier = 0x9669;
  std::uint16_t identifier = kIdentifier;
  std::uint8_t length = 0;
  std::uint8_t frameRate = 0;
  std::uint8_t flags = 0;
  std::uint16_t counter = 0;

  static constexpr CDPHeader FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {static_cast<std::uint16_t>(b[0] << 8 | b[1]), b[2], b[3], b[4], static_cast<std::uint16_t>(b[5] << 8 | b[6])};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {static_cast<std::uint8_t>(identifier >> 8), static_cast<std::uint8_t>(identifier), length, frameRate, flags,
            static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
  }
};

// Section identifiers; each opens its section.
enum CDPSection : std::uint8_t {
  kCDPSection_TimeCode = 0x71,      // 4 bytes follow
  kCDPSection_CCData = 0x72,        // count byte, triplets
  kCDPSection_ServiceInfo = 0x73,   // count byte, entries
  kCDPSection_Footer = 0x74,        // sequence counter (2 bytes), checksum
  kCDPSection_FutureFirst = 0x75,   // future sections, 0x75 to 0xEF: length byte, that many bytes
  kCDPSection_FutureLast = 0xEF,
};
inline constexpr std::size_t kCDPTimeCodeBytes = 4;
// Header, then footer identifier, counter and checksum.
inline constexpr std::size_t kCDPMinimumBytes = CDPHeader::kSize + 4;

// cc_data count byte: bits 7..5 marker (111; bit 6 is read as the process flag), bits 4..0
// cc_count.
struct CCDataCount {
  bool process = true;
  std::uint8_t count = 0;

  static constexpr CCDataCount FromByte(std::uint8_t b) { return {(b & 0x40) != 0, static_cast<std::uint8_t>(b & 0x1F)}; }
  constexpr std::uint8_t ToByte() const { return static_cast<std::uint8_t>(0xE0 | (count & 0x1F)); }
};

// cc_data triplet: byte 0 marker bits 7..3 (11111, ignored when read), cc_valid bit 2,
// cc_type bits 1..0; bytes 1 and 2 the data.
enum CCType : std::uint8_t {
  kCCType_Field1 = 0,      // a CEA-608 field-1 pair
  kCCType_Field2 = 1,      // a CEA-608 field-2 pair
  kCCType_DTVCCData = 2,   // two bytes of a DTVCC packet
  kCCType_DTVCCStart = 3,  // a DTVCC packet's header and its first data byte
};
struct CCTriplet {
  static constexpr std::size_t kSize = 3;
  bool valid = true;
  std::uint8_t type = kCCType_Field1;
  std::uint8_t d1 = 0;
  std::uint8_t d2 = 0;

  constexpr bool IsDTVCC() const { return type == kCCType_DTVCCData || type == kCCType_DTVCCStart; }
  static constexpr CCTriplet Filler() { return {false, kCCType_DTVCCData, 0x00, 0x00}; }
  static constexpr CCTriplet FromBytes(std::span<const std::uint8_t, kSize> b) {
    return {(b[0] & 0x04) != 0, static_cast<std::uint8_t>(b[0] & 0x03), b[1], b[2]};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    return {static_cast<std::uint8_t>(0xF8 | (valid ? 0x04 : 0x00) | (type & 0x03)), d1, d2};
  }
};
static_assert(CCTriplet{true, kCCType_Field1}.ToBytes()[0] == 0xFC && CCTriplet{true, kCCType_Field2}.ToBytes()[0] == 0xFD);
static_assert(CCTriplet{true, kCCType_DTVCCStart}.ToBytes()[0] == 0xFF && CCTriplet{true, kCCType_DTVCCData}.ToBytes()[0] == 0xFE);
static_assert(CCTriplet::Filler().ToBytes()[0] == 0xFA);

// Service-information count byte: bit 7 reserved (1), bit 6 start, bit 5 change, bit 4
// complete, bits 3..0 svc_count.
struct ServiceInfoCount {
  bool start = false;
  bool change = false;
  bool complete = true;
  std::uint8_t count = 0;

  static constexpr ServiceInfoCount FromByte(std::uint8_t b) {
    return {(b & 0x40) != 0, (b & 0x20) != 0, (b & 0x10) != 0, static_cast<std::uint8_t>(b & 0x0F)};
  }
  constexpr std::uint8_t ToByte() const {
    return static_cast<std::uint8_t>(0x80 | (start ? 0x40 : 0) | (change ? 0x20 : 0) | (complete ? 0x10 : 0) | (count & 0x0F));
  }
};
inline constexpr std::size_t kServiceInfoMaxEntries = 15;

// Service-information entry:
//   0 bit 7 reserved (1), bit 6 csn_size, bits 5..0 the service number (4..0 with csn_size)
//   1-3 language, three ISO 639-2 letters
//   4 bit 7 digital_cc (a CEA-708 service), bits 6..0 reserved and the service number
//   5 bit 7 easy_reader, bit 6 wide_aspect_ratio, bits 5..0 reserved (1)
//   6 reserved (0xFF); a reader takes an entry as 6 bytes when this byte is the footer's 0x74
struct ServiceInfoEntry {
  static constexpr std::size_t kSize = 7;
  static constexpr std::size_t kReadSize = 6;
  bool csnSize = false;
  std::uint8_t serviceNumber = 1;
  std::array<std::uint8_t, 3> language{'e', 'n', 'g'};
  bool digitalCC = true;
  bool easyReader = false;
  bool wide = false;

  static constexpr ServiceInfoEntry FromBytes(std::span<const std::uint8_t, kReadSize> b) {
    const bool csn = (b[0] & 0x40) != 0;
    return {csn, static_cast<std::uint8_t>(b[0] & (csn ? 0x1F : 0x3F)), {b[1], b[2], b[3]}, (b[4] & 0x80) != 0,
            (b[5] & 0x80) != 0, (b[5] & 0x40) != 0};
  }
  constexpr std::array<std::uint8_t, kSize> ToBytes() const {
    const auto number = static_cast<std::uint8_t>(serviceNumber & (csnSize ? 0x1F : 0x3F));
    return {static_cast<std::uint8_t>(0x80 | (csnSize ? 0x40 : 0) | number),
            language[0],
            language[1],
            language[2],
            static_cast<std::uint8_t>((digitalCC ? 0x80 : 0) | (serviceNumber & 0x7F)),
            static_cast<std::uint8_t>((easyReader ? 0x80 : 0) | (wide ? 0x40 : 0) | 0x3F),
            0xFF};
  }
};
static_assert(ServiceInfoEntry{false, 3, {'e', 'n', 'g'}, true, true, true}.ToBytes() ==
              std::array<std::uint8_t, 7>{0x83, 'e', 'n', 'g', 0x83, 0xFF, 0xFF});

// DTVCC packet header: bits 7..6 sequence number, bits 5..0 size code; the packet holds
// code * 2 - 1 data bytes after the header, or 127 for code 0.
struct DTVCCPacketHeader {
  std::uint8_t sequence = 0;
  std::uint8_t sizeCode = 0;

  constexpr std::size_t DataBytes() const { return sizeCode == 0 ? 127 : std::size_t{sizeCode} * 2 - 1; }
  // The header of a packet that carries `dataBytes` bytes (padded to an odd count).
  static constexpr DTVCCPacketHeader ForData(std::size_t dataBytes, std::uint8_t sequence) {
    return {static_cast<std::uint8_t>(sequence & 0x03), static_cast<std::uint8_t>((dataBytes >> 1) + 1)};
  }
  static constexpr DTVCCPacketHeader FromByte(std::uint8_t b) {
    return {static_cast<std::uint8_t>(b >> 6), static_cast<std::uint8_t>(b & 0x3F)};
  }
  constexpr std::uint8_t ToByte() const { return static_cast<std::uint8_t>(sequence << 6 | (sizeCode & 0x3F)); }
};
inline constexpr std::uint8_t kDTVCCMaxSizeCode = 0x3F;
static_assert(DTVCCPacketHeader::FromByte(0x00).DataBytes() == 127 && DTVCCPacketHeader::ForData(4, 1).ToByte() == 0x43);

// Service block header: bits 7..5 service number, bits 4..0 block size. Service number 7
// with a size other than 0 is followed by an extended header byte (bits 7..6 null fill,
// bits 5..0 the extended service number). Service number 0 is a null block of one byte.
struct ServiceBlockHeader {
  static constexpr std::uint8_t kNullService = 0;
  static constexpr std::uint8_t kExtendedService = 7;
  static constexpr std::uint8_t kMaxBlockSize = 31;
  std::uint8_t serviceNumber = 0;
  std::uint8_t blockSize = 0;
  std::uint8_t extendedServiceNumber = 0;

  constexpr bool IsNull() const { return serviceNumber == kNullService; }
  // False when the extended header byte is missing.
  [[nodiscard]] static constexpr bool Read(detail::ByteCursor& cursor, ServiceBlockHeader& out) {
    std::uint8_t b = 0;
    if (!cursor.Read(b)) return false;
    out = {static_cast<std::uint8_t>(b >> 5), static_cast<std::uint8_t>(b & 0x1F), 0};
    if (out.serviceNumber != kExtendedService || out.blockSize == 0) return true;
    if (!cursor.Read(b)) return false;
    out.extendedServiceNumber = static_cast<std::uint8_t>(b & 0x3F);
    return true;
  }
  // The one-byte header of a standard service (1 to 6).
  constexpr std::uint8_t ToByte() const { return static_cast<std::uint8_t>(serviceNumber << 5 | (blockSize & 0x1F)); }
};
static_assert(ServiceBlockHeader{2, 2}.ToByte() == 0x42);

}  // namespace kivcaptioning
