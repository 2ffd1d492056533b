/*
 * Turns timed-text colour, length and origin texts into caption values. Colours become channels
 * from 0 to 1, lengths a number with its unit. The two origin functions express a pair of
 * coordinates as exact fractions, of a pixel size or of the character grid, depending on stream
 * format and unit. Both take frame size, grid and format from the decoder, so these must be set
 * before a call. Unreadable text ends in a fallback value, while a zero denominator raises an
 * exception.
 */
#include "ttml/read/TtmlColorsAndLengths.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Numeric.h"
#include "kivcore/UTF16StringStream.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

// v + 0.5 truncated toward zero, in single precision.
int Half(float v) { return kivcore::numeric::TruncateToInt<int>(v + 0.5f); }

// The 64-bit parameters let a caller pass pixel differences that do not fit an int.
boost::rational<int> Fraction(std::int64_t numerator, std::int64_t denominator) {
  return MakeCheckedRational(numerator, denominator);
}

// Two hex digits to the range 0 to 1: "80" is 128 and gives 128/255, about 0.502. A pair that does
// not parse counts as 0.
float ChannelFromHex(const UTF16String& pair) {
  std::uint8_t value = 0;
  if (!kivcore::string::HexStringToNumber(value, pair)) return 0.0f;
  return float(value) / 255.0f;
}

// Decimal text to the range 0 to 1. Only the low eight bits count, so 256 gives 0 and 300 gives
// 44/255; text that is no number gives 0.
float ChannelFromNumber(const UTF16String& text) {
  kivcore::iUTF16StringStream stream(text);
  unsigned value = 0;
  stream >> value;
  if (stream.Fail()) value = 0;
  return float(value & 0xFFu) / 255.0f;
}

// Splits the part behind `skip` characters at commas and removes a final ")" of the last part.
std::vector<UTF16String> FunctionArguments(const UTF16String& text, std::size_t skip) {
  // std::min keeps substr from throwing when the text is shorter than `skip`, as with a bare
  // "rgb". For "rgb(255,0,0)" and a skip of 4 the parts are "255", "0" and "0)", whose bracket
  // goes next.
  std::vector<UTF16String> parts = SplitTokens(text.substr(std::min(skip, text.size())), u',');
  if (!parts.empty() && !parts.back().empty() && parts.back().back() == u')') parts.back().pop_back();
  return parts;
}

// What stands before the last occurrence of `unit`, or nothing when it does not occur.
bool CutAtLast(UTF16String& text, const UTF16String& unit) {
  // Everything from the unit on is dropped, also what follows it: "10px;" becomes "10". Without
  // the unit the text stays as it is.
  const std::size_t found = text.rfind(unit);
  if (found == UTF16String::npos) return false;
  text.resize(found);
  return true;
}

void ReplaceNonNumeric(UTF16String& text) {
  for (char16_t& c : text) {
    if (!kivcore::string::IsNumericChar(c, true)) c = u'.';
  }
}

}  // namespace

CaptioningColor ParseColor(const UTF16String& text) {
  CaptioningColor color = kCaptioningColor_White;
  if (text.empty()) return color;
  if (text[0] == u'#') {
    const UTF16String digits = text.substr(1);
    // Six digits mean an opaque colour, eight carry alpha in the last pair: "#FF000080" is red
    // with alpha 128/255. Another count gives white.
    if (digits.size() != 6 && digits.size() != 8) return color;
    const float alpha = digits.size() == 8 ? ChannelFromHex(digits.substr(6, 2)) : 1.0f;
    return CaptioningColor(ChannelFromHex(digits.substr(0, 2)), ChannelFromHex(digits.substr(2, 2)),
                           ChannelFromHex(digits.substr(4, 2)), alpha);
  }
  // Must be tested before "rgb", with which an "rgba" text also starts: that branch would find
  // four parts and return white. Alpha is read on the same 0 to 255 scale as the colours.
  if (StartsWithNoCase(text, u"rgba")) {
    const std::vector<UTF16String> parts = FunctionArguments(text, 5);
    if (parts.size() != 4) return color;
    return CaptioningColor(ChannelFromNumber(parts[0]), ChannelFromNumber(parts[1]), ChannelFromNumber(parts[2]),
                           ChannelFromNumber(parts[3]));
  }
  if (StartsWithNoCase(text, u"rgb")) {
    const std::vector<UTF16String> parts = FunctionArguments(text, 4);
    if (parts.size() != 3) return color;
    return CaptioningColor(ChannelFromNumber(parts[0]), ChannelFromNumber(parts[1]), ChannelFromNumber(parts[2]),
                           1.0f);
  }
  const auto& table = ttml::NamedColorTable();
  const auto found = table.find(text);
  return found == table.end() ? color : found->second;
}

float ParseLength(const UTF16String& text, LengthUnit& unit) {
  unit = kLengthUnit_None;
  if (text.empty()) return 0.0f;
  UTF16String number = text;
  // The first unit found in this order decides, and `number` keeps what stands before it: "12.5%"
  // gives 12.5 with kLengthUnit_Percent.
  if (CutAtLast(number, u"px")) {
    unit = kLengthUnit_Pixel;
  } else if (CutAtLast(number, u"%")) {
    unit = kLengthUnit_Percent;
  } else if (CutAtLast(number, u"c")) {
    unit = kLengthUnit_Cell;
  } else {
    return 0.0f;
  }
  return StringToFloat(number);
}

bool ParseLengthPair(const UTF16String& text, float& first, float& second, LengthUnit& unit) {
  const std::vector<UTF16String> parts = SplitTokens(text, u' ');
  if (parts.size() == 2) {
    LengthUnit firstUnit = kLengthUnit_None;
    LengthUnit secondUnit = kLengthUnit_None;
    first = ParseLength(parts[0], firstUnit);
    second = ParseLength(parts[1], secondUnit);
    // Mixed units such as "10px 20%" fail, as do two numbers without a unit. `unit` then keeps the
    // caller's value although `first` and `second` are already written, so the result has to be
    // checked before they are used.
    if (firstUnit != secondUnit || firstUnit == kLengthUnit_None) return false;
    unit = firstUnit;
    return true;
  }
  if (parts.size() == 1) {
    // One length serves both axes. Unlike the two-part form, this writes `unit` on failure too.
    first = second = ParseLength(text, unit);
    return unit != kLengthUnit_None;
  }
  return false;
}

Position ParseOriginPosition(const UTF16String& text, const TtmlDecoder& decoder) {
  if (text.empty()) return kPosition_Uninitialized;
  std::vector<UTF16String> parts = SplitTokens(text, u' ');
  if (parts.size() != 2) return kPosition_Uninitialized;
  UTF16String& x = parts[0];
  UTF16String& y = parts[1];
  const int W = decoder.mVideoWidth;
  const int H = decoder.mVideoHeight;
  const int C = decoder.mMetadata.GetMaxCharactersInRow();
  const int R = decoder.mMetadata.GetMaxNumberOfRow();
  const float q = decoder.mMetadata.GetCaptionsAreaRatio();
  const bool open = IsOpenCaptions(decoder.mStreamFormat);

  // The unit of x chooses the branch for both coordinates; y merely loses its own sign if it has
  // one.
  if (!x.empty() && x.back() == u'%') {
    x.pop_back();
    if (!y.empty() && y.back() == u'%') y.pop_back();
    ReplaceNonNumeric(x);
    ReplaceNonNumeric(y);
    // Takes ten percentage points off, stops at 0 and divides by the area ratio. With a ratio of
    // 0.8, "50% 90%" gives 50 and 100.
    const float px = std::max(0.0f, StringToFloat(x) - 10.0f) / q;
    const float py = std::max(0.0f, StringToFloat(y) - 10.0f) / q;
    if (open && W > 0 && H > 0) {
      // With W at 1920 and a ratio of 0.8 the area is 1536 pixels wide, so a `px` of 50 becomes
      // 768/1536, one half.
      const int aw = Half(float(W) * q);
      const int ah = Half(float(H) * q);
      return Position(Fraction(Half(px / 100.0f * float(aw)), aw), Fraction(Half(py / 100.0f * float(ah)), ah));
    }
    // Without a frame size there are no pixels to round to, so hundredths of a percent serve
    // instead: 50 becomes 5000/10000.
    if (open) return Position(Fraction(Half(px * 100.0f), 10000), Fraction(Half(py * 100.0f), 10000));
    // Other formats are rounded to whole cells: in 32 columns a `px` of 50 gives 16/32.
    return Position(Fraction(Half(px / 100.0f * float(C)), C), Fraction(Half(py / 100.0f * float(R)), R));
  }
  if (x.find(u"px") != UTF16String::npos) {
    CutAtLast(x, u"px");
    CutAtLast(y, u"px");
    const float fx = StringToFloat(x) - float(W) / 10.0f;
    const float fy = StringToFloat(y) - float(H) / 10.0f;
    return Position(Fraction(Half(std::max(0.0f, fx) / q), Half(float(W) / q)),
                    Fraction(Half(std::max(0.0f, fy) / q), Half(float(H) / q)));
  }
  if (x.find(u'c') != UTF16String::npos) {
    CutAtLast(x, u"c");
    CutAtLast(y, u"c");
    int cx = StringToInt(x);
    int cy = StringToInt(y);
    if (open) return Position(Fraction(cx, Half(float(W) * q)), Fraction(cy, Half(float(H) * q)));
    // Numbers beyond the grid are taken as counts across the scaled frame and brought back to
    // cells: with W at 1920, a ratio of 0.8 and 40 columns, 768 becomes 20. One coordinate out of
    // range converts both.
    if (IsOpenEBUSubtitling(decoder.mStreamFormat) && (cx > C || cy > R)) {
      cx = Half(float(cx) / float(Half(float(W) * q)) * float(C));
      cy = Half(float(cy) / float(Half(float(H) * q)) * float(R));
    }
    return Position(Fraction(cx, C), Fraction(cy, R));
  }
  return kPosition_Uninitialized;
}

bool OriginToCaptionPosition(const TtmlDecoder& decoder, const UTF16String& text,
                             const kivcore::geom::RectT<float>& area, bool areaInPercent, Position& out) {
  if (text.empty()) return false;
  float ox = 0.0f;
  float oy = 0.0f;
  LengthUnit unit = kLengthUnit_None;
  // A text that does not parse goes on as kLengthUnit_None, which the switch leaves at zero, so
  // the caller gets position 0, 0 and a true result.
  if (!ParseLengthPair(text, ox, oy, unit)) unit = kLengthUnit_None;

  const int W = decoder.mVideoWidth;
  const int H = decoder.mVideoHeight;
  const int C = decoder.mMetadata.GetMaxCharactersInRow();
  const int R = decoder.mMetadata.GetMaxNumberOfRow();
  const bool open = IsOpenCaptions(decoder.mStreamFormat);
  // An area without width or height counts as not given.
  const bool present = area.width > 0.0f && area.height > 0.0f;
  const bool isBasic = area == decoder.mBasicRegionArea;
  const kivcore::geom::RectT<int>& k = decoder.mCaptionArea;

  // Wide enough that a clamped coordinate less the area's offset cannot overflow.
  std::int64_t px = 0;  // open captions: pixels inside the caption area
  std::int64_t py = 0;
  int column = 0;  // other formats: cells of the grid
  int row = 0;
  switch (unit) {
    case kLengthUnit_Cell:
      if (open) {
        if (!present || isBasic) {
          px = Half(ox);
          py = Half(oy);
        }
      } else if (present && !isBasic) {
        // The area's offset is turned into cells before the origin is added. With 32 columns, a
        // left edge at 25 percent, or at pixel 480 of 1920, is 8 columns, and an origin of 2c
        // makes it 10.
        column = areaInPercent ? Half(float(C) * area.left / 100.0f + ox) : Half(float(C) * area.left / float(W) + ox);
        row = areaInPercent ? Half(float(R) * area.top / 100.0f + oy) : Half(float(R) * area.top / float(H) + oy);
      } else {
        column = Half(ox);
        row = Half(oy);
      }
      break;
    case kLengthUnit_Pixel: {
      float x = ox;
      float y = oy;
      if (present && areaInPercent) {
        x = float(W) * area.left / 100.0f + ox;
        y = float(H) * area.top / 100.0f + oy;
      } else if (present) {
        x = area.left + ox;
        y = area.top + oy;
      }
      px = Half(x);
      py = Half(y);
      if (open) {
        // Open captions are placed relative to the caption area, so its corner comes off: pixel
        // 960 with a left edge of 192 gives 768.
        px -= k.left;
        py -= k.top;
      } else {
        // The 64-bit product cannot overflow before the division, and the clamp keeps the quotient
        // within int. The division truncates: 32 * 100 / 1920 gives column 1. A frame side of 0
        // gives cell 0 instead of a division by zero.
        column = W != 0 ? int(std::clamp<std::int64_t>(C * px / W, INT_MIN, INT_MAX)) : 0;
        row = H != 0 ? int(std::clamp<std::int64_t>(R * py / H, INT_MIN, INT_MAX)) : 0;
      }
      break;
    }
    case kLengthUnit_Percent: {
      // The origin in percent of the frame.
      float x = ox;
      float y = oy;
      if (present && areaInPercent) {
        // The origin is a share of the area: left 10, width 80 and an origin of 50 percent give 10
        // + 40, so 50 percent of the frame.
        x = area.left + area.width * ox / 100.0f;
        y = area.top + area.height * oy / 100.0f;
      } else if (present) {
        // The same for an area in pixels, then converted: (192 + 1536 * 0.5) / 1920 is again 50
        // percent.
        x = W > 0 ? (area.left + area.width * ox / 100.0f) / float(W) * 100.0f : 0.0f;
        y = H > 0 ? (area.top + area.height * oy / 100.0f) / float(H) * 100.0f : 0.0f;
      }
      if (open) {
        px = std::int64_t(Half(float(W) * x / 100.0f)) - k.left;
        py = std::int64_t(Half(float(H) * y / 100.0f)) - k.top;
      } else {
        column = Half(float(C) * x / 100.0f);
        row = Half(float(R) * y / 100.0f);
      }
      break;
    }
    case kLengthUnit_None: break;
  }
  if (open) {
    // A caption area, or below a grid, with a side of zero raises boost::bad_rational.
    out = Position(Fraction(px, k.width), Fraction(py, k.height));
  } else {
    out = Position(Fraction(column, C), Fraction(row, R));
  }
  return true;
}

}  // namespace kivcaptioning
