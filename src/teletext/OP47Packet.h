#pragma once
// The layout of one OP-47 packet, written once for the encoder and the decoder: an
// ancillary-data packet (DID 0x43, SDID 0x02) holding one subtitling data packet, which holds
// one teletext packet of page 801.
//
//   0 DID 0x43 | 1 SDID 0x02 | 2 count 58 | 3-4 SDP id 0x51 0x15 | 5 length 58 | 6 format 0x02 |
//   7 adaptation 0x15 (bit 7 marks a first or second packet) | 8-11 0 | 12-13 clock run-in
//   0x55 0x55 | 14 framing code 0x27 | 15-16 magazine and row (Hamming 8/4) |
//   17-56 40 data bytes | 57 footer 0x74 | 58-59 sequence counter, high byte first | 60 checksum
//
// Row 0 is a page header: its first 8 data bytes are Hamming 8/4 nibbles (page units, page
// tens, S1, S2 + C4, S3, S4 + C5 + C6, C7..C10, C11..C14), the other 32 display bytes.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kivcaptioning::op47 {

inline constexpr std::uint8_t kDid = 0x43;
inline constexpr std::uint8_t kSdid = 0x02;
inline constexpr std::uint8_t kSubtitlingPacketLength = 58;  // bytes 3 to 60
inline constexpr std::array<std::uint8_t, 2> kSubtitlingPacketId{0x51, 0x15};
inline constexpr std::uint8_t kFormatCode = 0x02;
inline constexpr std::uint8_t kAdaptation = 0x15;
inline constexpr std::uint8_t kAdaptationMarker = 0x80;
inline constexpr std::array<std::uint8_t, 3> kClockRunInAndFraming{0x55, 0x55, 0x27};
inline constexpr std::uint8_t kFooterId = 0x74;

inline constexpr std::size_t kAdaptationOffset = 7;
inline constexpr std::size_t kClockRunInOffset = 12;
inline constexpr std::size_t kAddressOffset = 15;
inline constexpr std::size_t kDataOffset = 17;
inline constexpr std::size_t kDataSize = 40;
inline constexpr std::size_t kPageHeaderSize = 8;
inline constexpr std::size_t kFooterOffset = kDataOffset + kDataSize;  // 57
inline constexpr std::size_t kChecksumOffset = 60;
inline constexpr std::size_t kPacketSize = 61;
static_assert(kPacketSize == 3 + kSubtitlingPacketLength);

// The shortest packets whose fields can be read: the framing, a row address, a page header.
inline constexpr std::size_t kMinFramedPacket = kClockRunInOffset + kClockRunInAndFraming.size();  // 15
inline constexpr std::size_t kMinRowPacket = kDataOffset;                                          // 17
inline constexpr std::size_t kMinHeaderPacket = kDataOffset + 4;                                   // 21, through C4

inline constexpr int kPageHeaderRow = 0;
inline constexpr int kLastDisplayRow = 23;  // row 24 and above are packets of other kinds

// Hamming 8/4 (EN 300 706): data bits D1..D4 in bits 1, 3, 5, 7, protection bits P1..P4 in
// bits 0, 2, 4, 6. Without protection the protection bits stay 0.
constexpr std::uint8_t Hamming84Encode(std::uint8_t nibble, bool protection) {
  const unsigned d1 = nibble & 1u, d2 = (nibble >> 1) & 1u, d3 = (nibble >> 2) & 1u, d4 = (nibble >> 3) & 1u;
  unsigned byte = (d1 << 1) | (d2 << 3) | (d3 << 5) | (d4 << 7);
  if (protection) {
    const unsigned p1 = 1u ^ d1 ^ d3 ^ d4;
    const unsigned p2 = 1u ^ d1 ^ d2 ^ d4;
    const unsigned p3 = 1u ^ d1 ^ d2 ^ d3;
    byte |= p1 | (p2 << 2) | (p3 << 4);
    // P4 makes the number of one bits odd.
    if (std::popcount(byte) % 2 == 0) byte |= 1u << 6;
  }
  return std::uint8_t(byte);
}
// The four data bits; protection bits are ignored, no error is corrected.
constexpr std::uint8_t Hamming84Data(std::uint8_t byte) {
  return std::uint8_t(((byte >> 1) & 1u) | ((byte >> 2) & 2u) | ((byte >> 3) & 4u) | ((byte >> 4) & 8u));
}

constexpr bool HammingTableIsRight() {
  constexpr std::array<std::uint8_t, 16> kCodeWords{0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                    0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
  for (std::uint8_t v = 0; v < 16; ++v) {
    if (Hamming84Encode(v, true) != kCodeWords[v] || Hamming84Data(kCodeWords[v]) != v) return false;
    if (Hamming84Data(Hamming84Encode(v, false)) != v) return false;
  }
  return true;
}
static_assert(HammingTableIsRight());
static_assert(Hamming84Encode(8, false) == 0x80 && Hamming84Encode(1, false) == 0x02);

// The row of a packet from its two address bytes: (data of byte 16) x 2 + D4 of byte 15;
// D1..D3 of byte 15 are the magazine (0 stands for magazine 8).
constexpr int RowFromAddress(std::uint8_t magazineAndRow, std::uint8_t rowHigh) {
  return Hamming84Data(rowHigh) * 2 + (Hamming84Data(magazineAndRow) >> 3);
}
// The two address bytes of a row of magazine 8.
constexpr std::array<std::uint8_t, 2> AddressBytes(int row, bool protection) {
  return {Hamming84Encode(std::uint8_t((row & 1) * 8), protection),
          Hamming84Encode(std::uint8_t((row >> 1) & 0xF), protection)};
}
static_assert(AddressBytes(1, true)[0] == 0xD0 && AddressBytes(1, true)[1] == 0x15);
static_assert(AddressBytes(2, true)[0] == 0x15 && AddressBytes(2, true)[1] == 0x02);
static_assert(RowFromAddress(0xD0, 0x15) == 1 && RowFromAddress(0x15, 0x02) == 2);

// The control values of a page header.
struct PageHeader {
  std::uint8_t page = 0;                  // tens x 16 + units
  std::array<std::uint8_t, 4> subcode{};  // S1..S4 (S2 has 3 bits, S4 2)
  bool c4 = false;                        // erase page
  bool c5 = false;                        // newsflash
  bool c6 = false;                        // subtitle
  bool c7 = false;                        // suppress header
  bool c8 = false;                        // update indicator
  bool c9 = false;                        // interrupted sequence
  bool c10 = false;                       // inhibit display
  bool c14 = false;                       // a national-option bit; C11 to C13 stay 0

  std::array<std::uint8_t, kPageHeaderSize> Nibbles() const {
    return {std::uint8_t(page & 0xF),
            std::uint8_t(page >> 4),
            std::uint8_t(subcode[0] & 0xF),
            std::uint8_t((subcode[1] & 0x7) | (c4 ? 8 : 0)),
            std::uint8_t(subcode[2] & 0xF),
            std::uint8_t((subcode[3] & 0x3) | (c5 ? 4 : 0) | (c6 ? 8 : 0)),
            std::uint8_t((c7 ? 1 : 0) | (c8 ? 2 : 0) | (c9 ? 4 : 0) | (c10 ? 8 : 0)),
            std::uint8_t(c14 ? 8 : 0)};
  }
  void ToBytes(std::span<std::uint8_t, kPageHeaderSize> bytes, bool protection) const {
    const auto nibbles = Nibbles();
    for (std::size_t i = 0; i < nibbles.size(); ++i) bytes[i] = Hamming84Encode(nibbles[i], protection);
  }
  // The page and C4, from the first four data bytes; the rest is not looked at.
  static PageHeader PageAndErase(std::span<const std::uint8_t, 4> bytes) {
    PageHeader header;
    header.page = std::uint8_t(Hamming84Data(bytes[1]) * 16 + Hamming84Data(bytes[0]));
    header.c4 = (Hamming84Data(bytes[3]) & 8) != 0;
    return header;
  }
};

inline constexpr std::uint8_t kSubtitlePage = 0x01;
inline constexpr std::uint8_t kEndPage = 0xEE;
inline constexpr std::uint8_t kFillerPage = 0xFF;
inline constexpr std::array<std::uint8_t, 4> kSubcode3F7F{0xF, 0x7, 0xF, 0x3};

// The checksum byte: the sum of bytes 3 to 60 is a multiple of 256.
constexpr std::uint8_t Checksum(std::span<const std::uint8_t> bytesFrom3) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytesFrom3) sum += byte;
  return std::uint8_t(0x100 - (sum & 0xFF));
}

}  // namespace kivcaptioning::op47
