#pragma once
// Hand-built caption distribution packets and readable byte dumps for the packet tests.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "kivcaptioning/DataChunk.h"

namespace kivcaptioning {

inline void PrintTo(const BinaryData& bytes, std::ostream* out) {
  *out << '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    *out << (i ? " " : "") << hex;
  }
  *out << ']';
}

namespace testutil {

inline BinaryData Bytes(std::initializer_list<int> values) {
  BinaryData out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// "61 01 49": bytes in hex, separated by spaces.
inline BinaryData Hex(std::string_view text) {
  BinaryData out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

inline BinaryData operator+(BinaryData a, const BinaryData& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline BinaryData Repeat(const BinaryData& bytes, int times) {
  BinaryData out;
  for (int i = 0; i < times; ++i) out = out + bytes;
  return out;
}

inline std::uint8_t Sum(const BinaryData& bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum);
}

// A CDP: header (counter 0), the given sections, the footer and the checksum that makes
// the byte sum zero.
inline BinaryData CDP(const BinaryData& sections, int flags = 0x43, int rateByte = 0x4F) {
  BinaryData cdp = Bytes({0x96, 0x69, 0, rateByte, flags, 0, 0}) + sections + Bytes({0x74, 0, 0});
  cdp[2] = static_cast<std::uint8_t>(cdp.size() + 1);
  cdp.push_back(static_cast<std::uint8_t>(0x100 - Sum(cdp)));
  return cdp;
}

// The ancillary wrapper: 0x61 0x01, the length, the CDP, the sum of all before.
inline BinaryData Wrap(const BinaryData& cdp) {
  BinaryData out = Bytes({0x61, 0x01, static_cast<int>(cdp.size())}) + cdp;
  out.push_back(Sum(out));
  return out;
}

// A cc_data section: 0x72, the count byte (0xE0 | the number of triplets unless given),
// the triplets.
inline BinaryData CCData(const BinaryData& triplets, int countByte = -1) {
  const int count = countByte >= 0 ? countByte : 0xE0 | static_cast<int>(triplets.size() / 3);
  return Bytes({0x72, count}) + triplets;
}

// DTVCC triplets for a packet's bytes (header first): 0xFF for the first pair, 0xFE after.
inline BinaryData DTVCCTriplets(const BinaryData& packet) {
  BinaryData out;
  for (std::size_t i = 0; i < packet.size(); i += 2) {
    out = out + Bytes({i == 0 ? 0xFF : 0xFE, packet[i], i + 1 < packet.size() ? packet[i + 1] : 0});
  }
  return out;
}

}  // namespace testutil
}  // namespace kivcaptioning
