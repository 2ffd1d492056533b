#pragma once
// Caption bytes as the SCC and MCC files write them: pairs of hexadecimal digits.
#include <cstdint>
#include <cstdlib>

#include "kivcore/KivString.h"

namespace kivcaptioning::detail {

constexpr int HexDigitValue(kivcore::UTF16Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The byte two characters give, each cut to its low eight bits, read as strtol reads them
// in base 16: white space and a sign may lead, reading stops at the first character that is
// no digit, and no digit gives 0. The low eight bits of the number are the byte.
inline std::uint8_t HexPairValue(kivcore::UTF16Char first, kivcore::UTF16Char second) {
  const int high = HexDigitValue(first);
  const int low = HexDigitValue(second);
  if (high >= 0 && low >= 0) return static_cast<std::uint8_t>(high * 16 + low);
  const char text[3] = {static_cast<char>(first & 0xFF), static_cast<char>(second & 0xFF), '\0'};
  return static_cast<std::uint8_t>(std::strtol(text, nullptr, 16) & 0xFF);
}

// Two hexadecimal digits.
inline void AppendHexByte(kivcore::UTF16String& out, std::uint8_t byte, bool lowerCase) {
  const char16_t* digits = lowerCase ? u"0123456789abcdef" : u"0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

}  // namespace kivcaptioning::detail
