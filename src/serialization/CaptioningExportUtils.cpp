/*
 * Turns colours and positions into the text of an exported caption file, such as "12px" or
 * "33.34%". Percentages keep up to two decimals: SignificantText writes the number without an
 * exponent and TwoDecimalText rounds and cuts that text. Pixels and cells are brought to whole
 * numbers first and share ConvertToIntString, and Unit supplies the suffix for both paths.
 */
#include "kivcaptioning/CaptioningExportUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kivcore/Numeric.h"
#include "model/ByteToHexString.h"
#include "serialization/DecimalText.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

void StripTrailingZeros(std::string& text) {
  // Without a point the zeros belong to the whole number, so "100" must stay as it is. With one,
  // the loop below stops at the point at the latest.
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

// 12 significant digits as %g would give them, but always without an exponent.
std::string SignificantText(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  // The exponent form gives 12 digits and a power of ten to place the point by: 1234.5 prints as
  // "1.23450000000e+03", so the digits are 123450000000, four of them are whole, and the stripped
  // result is "1234.5".
  std::snprintf(buffer, sizeof buffer, "%.11e", value);
  const std::string scientific(buffer);
  const std::size_t e = scientific.find('e');
  const bool negative = scientific[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string text;
  if (exponent >= 0) {
    const std::size_t whole = std::size_t(exponent) + 1;
    if (whole >= digits.size()) {
      // All 12 digits lie before the point, so the places that are left are filled with zeros.
      text = digits + std::string(whole - digits.size(), '0');
    } else {
      text = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    // 0.05 has exponent -2, so one zero goes between the point and the digits.
    text = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
  }
  StripTrailingZeros(text);
  // A negative zero comes out as "0", without its sign.
  return negative && text != "0" ? "-" + text : text;
}

UTF16String Unit(PositionType type) {
  switch (type) {
    case kPositionType_Pixels: return u"px";
    case kPositionType_Percent: return u"%";
    case kPositionType_Cells: return u"c";
  }
  // A value outside the enumeration gets no unit: ConvertToIntString then gives the bare number,
  // while ConvertToLengthString gives an empty text.
  return {};
}

// The low byte of 255 times the channel, truncated (checked, so a NaN or huge channel is
// defined).
std::uint8_t ChannelByte(float channel) {
  return std::uint8_t(kivcore::numeric::TruncateToInt<std::int64_t>(255.0f * channel) & 0xFF);
}

}  // namespace

namespace detail {

std::string TwoDecimalText(double value) {
  std::string text = SignificantText(value);
  const std::size_t point = text.find('.');
  if (point == std::string::npos || text.size() <= point + 3) return text;
  // The third decimal decides the rounding: 33.336 has a 6 there, becomes 33.341 and is cut to
  // "33.34". A carry needs no extra step, as 1.999 becomes 2.004, then "2.00", then "2".
  if (text[point + 3] > '4') text = SignificantText(value + 0.005);
  const std::size_t cut = text.find('.');
  if (cut != std::string::npos && text.size() > cut + 3) text.resize(cut + 3);
  StripTrailingZeros(text);
  // A small negative value such as -0.001 is cut to "-0.00" and stripped to "-0", which has to
  // read "0".
  return text == "-0" ? "0" : text;
}

}  // namespace detail

UTF16String CaptioningExportUtils::ConvertToColorString(const CaptioningColor& color) {
  UTF16String text(1, u'#');
  UTF16String hex;
  // Alpha comes last, after red, green and blue.
  for (float channel : {color.Red(), color.Green(), color.Blue(), color.Alpha()}) {
    detail::ByteToHexString(hex, ChannelByte(channel), false, 2);
    text += hex;
  }
  return text;
}

UTF16String CaptioningExportUtils::ConvertToIntString(int value, PositionType type) {
  return kivcore::string::AsciiToUTF16(std::to_string(value)) + Unit(type);
}

UTF16String CaptioningExportUtils::ConvertToLengthString(float value, PositionType type) {
  switch (type) {
    case kPositionType_Percent:
      return kivcore::string::AsciiToUTF16(detail::TwoDecimalText(double(value))) + Unit(type);
    case kPositionType_Pixels:
    case kPositionType_Cells:
      // Adding a half before truncating rounds to the nearest whole number: 12.4 gives 12 and 12.5
      // gives 13.
      return ConvertToIntString(kivcore::numeric::TruncateToInt<int>(value + 0.5f), type);
  }
  return {};
}

}  // namespace kivcaptioning
