#pragma once
// The value texts of written timed-text documents: colours, lengths, numbers and writing
// modes. Lengths never take an exponent, which TTML's syntax has no room for.
#include <cmath>
#include <cstdio>
#include <string>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcore/KivString.h"
#include "kivcore/Numeric.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

// A whole number in decimal ("%i").
inline kivcore::UTF16String Decimal(long long value) { return kivcore::string::AsciiToUTF16(std::to_string(value)); }

// v + 0.5 truncated toward zero, checked.
inline int Half(float v) { return kivcore::numeric::TruncateToInt<int>(v + 0.5f); }

// "#RRGGBBAA".
inline kivcore::UTF16String ColorToHexString(const CaptioningColor& color) {
  return CaptioningExportUtils::ConvertToColorString(color);
}

// Percent to two decimals, pixels and cells rounded; a magnitude below 1e-4 gives 0.
inline kivcore::UTF16String FormatLength(float value, PositionType unit) {
  return CaptioningExportUtils::ConvertToLengthString(value, unit);
}
inline kivcore::UTF16String FormatLength(float value, bool inPercent) {
  return FormatLength(value, inPercent ? kPositionType_Percent : kPositionType_Pixels);
}
inline kivcore::UTF16String FormatLengthPair(float a, float b, PositionType unit) {
  return FormatLength(a, unit) + u" " + FormatLength(b, unit);
}

// A number at `precision` significant digits as ConvertFloatToString and ConvertDoubleToString
// give it, but 0 for a magnitude below 1e-4 and whole digits where those would take an
// exponent.
inline kivcore::UTF16String NumberText(double value, int precision) {
  if (!std::isfinite(value) || std::fabs(value) < 1e-4) return u"0";
  kivcore::UTF16String text = precision > 12 ? ConvertDoubleToString(value) : ConvertFloatToString(float(value));
  if (text.find(u'e') == kivcore::UTF16String::npos) return text;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return kivcore::string::AsciiToUTF16(buffer);
}
inline kivcore::UTF16String FloatText(float value) { return NumberText(double(value), 12); }
inline kivcore::UTF16String DoubleText(double value) { return NumberText(value, 17); }

// "lrtb", "rltb", "tbrl" or "tblr" for the four pairs that name one; null for any other.
inline const XMLCh* WritingModeWord(PrintDirection print, ScrollDirection scroll) {
  if (print == kPrintDirection_LeftToRight && scroll == kScrollDirection_TopToBottom) return ttml::kLrtb;
  if (print == kPrintDirection_RightToLeft && scroll == kScrollDirection_TopToBottom) return ttml::kRltb;
  if (print == kPrintDirection_TopToBottom && scroll == kScrollDirection_RightToLeft) return ttml::kTbrl;
  if (print == kPrintDirection_TopToBottom && scroll == kScrollDirection_LeftToRight) return ttml::kTblr;
  return nullptr;
}

}  // namespace kivcaptioning
