// Stream-format families, caption grids, durations and labels; caption types.
#include "kivcaptioning/StreamFormat.h"

#include <cstdio>

#include <boost/rational.hpp>

#include "kivcore/Localizer.h"
#include "kivcore/Numeric.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivcore::config::Localize;

// Length limits in ticks, handed out by GetMaximumCaptionDuration. The checks below tie each
// literal to kTicksPerSecond: 16 s at 254016000000 ticks is 4064256000000, so a change of tick
// rate stops the build until these are recomputed.
constexpr std::int64_t kDuration608Ticks = 4064256000000LL;     // 16 s
constexpr std::int64_t kDuration708Ticks = 6477408000000LL;     // 25.5 s
constexpr std::int64_t kDurationOtherTicks = 91445760000000000LL;  // 360000 s
static_assert(kDuration608Ticks == 16 * kivmediatypes::kTicksPerSecond);
// 25.5 s is no whole number of seconds, so both sides are doubled to keep the check in integers: 2
// times 25.5 is 51.
static_assert(kDuration708Ticks * 2 == 51 * kivmediatypes::kTicksPerSecond);
static_assert(kDurationOtherTicks == 360000 * kivmediatypes::kTicksPerSecond);

// Maps a format to its Localize key, a path followed by '=' and the English text. The switch has
// no default, so a compiler that warns about unhandled enumerators can point here when a format is
// added. A value that matches no case gives nullptr, and GetShortStreamFormatLabel then shows the
// number instead.
const char* ShortLabelKey(StreamFormat format) {
  switch (format) {
    case kStreamFormat_Undefined:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Undefined=(Undetermined Captioning Format)";
    case kStreamFormat_OP_Any:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_OP_Any=Australian";
    case kStreamFormat_608_Any:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_Any=CEA-608";
    case kStreamFormat_608_CC1:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_CC1=CC1";
    case kStreamFormat_608_CC2:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_CC2=CC2";
    case kStreamFormat_608_CC3:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_CC3=CC3";
    case kStreamFormat_608_CC4:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_CC4=CC4";
    case kStreamFormat_608_Text1:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_Text1=Text 1";
    case kStreamFormat_608_Text2:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_Text2=Text 2";
    case kStreamFormat_608_Text3:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_Text3=Text 3";
    case kStreamFormat_608_Text4:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_Text4=Text 4";
    case kStreamFormat_608_XDS:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_608_XDS=XDS";
    case kStreamFormat_708_Any:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Any=CEA-708";
    case kStreamFormat_708_Service1:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service1=Service 1";
    case kStreamFormat_708_Service2:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service2=Service 2";
    case kStreamFormat_708_Service3:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service3=Service 3";
    case kStreamFormat_708_Service4:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service4=Service 4";
    case kStreamFormat_708_Service5:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service5=Service 5";
    case kStreamFormat_708_Service6:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_708_Service6=Service 6";
    case kStreamFormat_Teletext_Level1:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Teletext_Level1=Level 1.0";
    case kStreamFormat_Teletext_Level2:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Teletext_Level2=Level 2.0";
    case kStreamFormat_Teletext_Any:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Teletext_Any=Teletext";
    case kStreamFormat_Open_Ebu:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Open_Ebu=EBU Subtitle";
    case kStreamFormat_OP_42:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_OP_42=OP-42";
    case kStreamFormat_OP_47:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_OP_47=OP-47";
    case kStreamFormat_Open:
      return "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_Open=Subtitle";
  }
  return nullptr;  // a value read from a file or JSON that names no stream format
}

// As with ShortLabelKey, nullptr means that no case matched, and GetCaptionTypeDescription then
// falls back to a text with the number in it.
const char* CaptionTypeKey(CaptionType type) {
  switch (type) {
    case kCaptionType_PopOn:
      return "$$$/kivcaptioning/Caption/kCaptionType_PopOn=Pop-On";
    case kCaptionType_RollUp2:
      return "$$$/kivcaptioning/Caption/kCaptionType_RollUp2=Roll-Up (2 Lines)";
    case kCaptionType_RollUp3:
      return "$$$/kivcaptioning/Caption/kCaptionType_RollUp3=Roll-Up (3 Lines)";
    case kCaptionType_RollUp4:
      return "$$$/kivcaptioning/Caption/kCaptionType_RollUp4=Roll-Up (4 Lines)";
    case kCaptionType_PaintOn:
      return "$$$/kivcaptioning/Caption/kCaptionType_PaintOn=Paint-On";
  }
  return nullptr;
}

}  // namespace

// Lists the members by name instead of testing a numeric range, so the answer does not depend on
// how the enum is numbered. A new CEA-608 format has to be added here, or it gets the fallback
// duration, an "Unknown" family label and pop-on as its sole caption type.
bool IsCEA608(StreamFormat format) {
  switch (format) {
    case kStreamFormat_608_Any:
    case kStreamFormat_608_CC1:
    case kStreamFormat_608_CC2:
    case kStreamFormat_608_CC3:
    case kStreamFormat_608_CC4:
    case kStreamFormat_608_Text1:
    case kStreamFormat_608_Text2:
    case kStreamFormat_608_Text3:
    case kStreamFormat_608_Text4:
    case kStreamFormat_608_XDS:
      return true;
    default:
      return false;
  }
}

bool IsCEA708(StreamFormat format) {
  switch (format) {
    case kStreamFormat_708_Any:
    case kStreamFormat_708_Service1:
    case kStreamFormat_708_Service2:
    case kStreamFormat_708_Service3:
    case kStreamFormat_708_Service4:
    case kStreamFormat_708_Service5:
    case kStreamFormat_708_Service6:
      return true;
    default:
      return false;
  }
}

bool IsTeletext(StreamFormat format) {
  return format == kStreamFormat_Teletext_Level1 || format == kStreamFormat_Teletext_Level2 ||
         format == kStreamFormat_Teletext_Any;
}

bool IsOpenEBUSubtitling(StreamFormat format) { return format == kStreamFormat_Open_Ebu; }

bool IsAustralianCaption(StreamFormat format) {
  return format == kStreamFormat_OP_Any || format == kStreamFormat_OP_47 || format == kStreamFormat_OP_42;
}

// These three families share the 40 by 24 grid. kStreamFormat_Open stays out although
// kStreamFormat_Open_Ebu is in: the names look alike, but the first has a 99 by 99 grid.
bool IsEbuN19(StreamFormat format) {
  return IsTeletext(format) || IsOpenEBUSubtitling(format) || IsAustralianCaption(format);
}

bool IsOpenCaptions(StreamFormat format) { return format == kStreamFormat_Open; }

// The family tests do not overlap, so their order has no effect. The wide flag matters for CEA-708
// alone, where it raises 32 columns to 42. A format of no family, such as kStreamFormat_Undefined,
// gets the CEA-608 width of 32.
int GetCaptionColumns(StreamFormat format, bool wide) {
  if (IsCEA608(format)) return 32;
  if (IsCEA708(format)) return wide ? 42 : 32;
  if (IsEbuN19(format)) return 40;
  if (IsOpenCaptions(format)) return 99;
  return 32;
}

// The last return gives an undefined format 15 rows, which together with its 32 columns matches
// the CEA-608 grid.
int GetCaptionRows(StreamFormat format) {
  if (IsCEA608(format) || IsCEA708(format)) return 15;
  if (IsEbuN19(format)) return 24;
  if (IsOpenCaptions(format)) return 99;
  return 15;
}

void GetCaptionRowsAndColumns(StreamFormat format, int& rows, int& columns, bool wide) {
  rows = GetCaptionRows(format);
  columns = GetCaptionColumns(format, wide);
}

// Teletext, open EBU, Australian, open and undefined formats take the last return, 360000 s or 100
// hours, against 16 s and 25.5 s for the CEA families.
kivmediatypes::TickTime GetMaximumCaptionDuration(StreamFormat format) {
  if (IsCEA608(format)) return kivmediatypes::TickTime(kDuration608Ticks);
  if (IsCEA708(format)) return kivmediatypes::TickTime(kDuration708Ticks);
  return kivmediatypes::TickTime(kDurationOtherTicks);
}

// Open EBU gives 0 although it belongs to IsEbuN19 together with teletext and the Australian
// formats, so IsEbuN19 cannot replace the two tests here.
int GetTopPosition(StreamFormat format) { return (IsTeletext(format) || IsAustralianCaption(format)) ? 1 : 0; }

// The height is twice the ratio of rows to columns, rounded to the nearest integer and at least 1.
// With 24 rows and 40 columns, q is 0.6 and v is 1.7, which gives 1; with 32 rows, q is 0.8 and v
// is 2.1, which gives 2.
int GetOpenEbuLineHeight(int columns, int rows) {
  // Zero columns would divide by zero and leave an infinity or NaN, which has no integer value.
  if (columns == 0 || rows == 0) return 1;
  const float q = float(rows) / float(columns);
  const float v = (q + q) + 0.5f;
  const int height = kivcore::numeric::TruncateToInt<int>(v);
  // A ratio below 0.25 truncates to 0 and is lifted to 1: 5 rows by 40 columns gives v = 0.75.
  return height < 1 ? 1 : height;
}

// Multiplies the frame ratio by the pixel aspect in exact fractions and asks which of 16/9 and 4/3
// is nearer. A 1440 by 1080 frame with 4/3 pixels becomes 16/9 and is wide; 720 by 480 with 10/11
// pixels becomes 15/11, about 1.36, and is not. Exactly 14/9 counts as not wide.
bool IsWideScreen(int width, int height, const kivmediatypes::PixelAspectRatio& pixelAspect) {
  // boost::rational throws on a zero denominator, so a zero height is settled first: wide for a
  // nonzero width, not wide for 0 by 0.
  if (height == 0) return width != 0;
  using Ratio = boost::rational<std::int64_t>;
  Ratio r(width, height);
  // A zero in either part leaves the frame ratio as it is, which treats pixels as square. A zero
  // denominator would throw, and a zero numerator would turn the whole ratio into 0.
  const std::uint32_t num = pixelAspect.GetNumerator();
  const std::uint32_t den = pixelAspect.GetDenominator();
  // rational's product cross-reduces first, and |int| times any uint32 fits in int64.
  if (num != 0 && den != 0) r *= Ratio(std::int64_t(num), std::int64_t(den));
  // Nearer 16/9 than 4/3 means above the midpoint 14/9; comparing there avoids the
  // subtractions, which could overflow for extreme sizes.
  return r > Ratio(14, 9);
}

UTF16String GetShortStreamFormatLabel(StreamFormat format) {
  if (const char* key = ShortLabelKey(format)) return Localize(key);
  // A 32-bit unsigned has at most 10 digits, so 16 characters leave room for the terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", unsigned(format));
  return kivcore::string::ReplaceInString(
      Localize("$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/Unknown=(Unknown Stream Format: @0)"),
      kivcore::string::AsciiToUTF16(digits));
}

// Puts the family name in front of the short label, so kStreamFormat_608_CC1 reads "CEA-608 CC1"
// in the English text. The _Any formats get no prefix because their short label already names the
// family, and the result would read "CEA-608 CEA-608". Open, EBU and undefined formats keep the
// bare short label too.
UTF16String GetFullStreamFormatLabel(StreamFormat format) {
  const char* prefixKey = nullptr;
  if (IsCEA608(format) && format != kStreamFormat_608_Any) {
    prefixKey = "$$$/kivcaptioning/CaptionStreamFormat/LabelPrefix/CEA-608=CEA-608 @0";
  } else if (IsCEA708(format) && format != kStreamFormat_708_Any) {
    prefixKey = "$$$/kivcaptioning/CaptionStreamFormat/LabelPrefix/CEA-708=CEA-708 @0";
  } else if (format == kStreamFormat_Teletext_Level1 || format == kStreamFormat_Teletext_Level2) {
    prefixKey = "$$$/kivcaptioning/CaptionStreamFormat/LabelPrefix/Teletext=Teletext @0";
  } else if (format == kStreamFormat_OP_42 || format == kStreamFormat_OP_47) {
    prefixKey = "$$$/kivcaptioning/CaptionStreamFormat/LabelPrefix/OP=Australian @0";
  }
  UTF16String label = GetShortStreamFormatLabel(format);
  if (prefixKey == nullptr) return label;
  return kivcore::string::ReplaceInString(Localize(prefixKey), label);
}

// Names the family and not the channel, so kStreamFormat_608_CC1 and kStreamFormat_608_XDS both
// give "608". The Australian formats are compared one by one because each has its own label, which
// a test with IsAustralianCaption would merge. Undefined and unlisted values end in the last
// branch.
UTF16String GetShortFormatLabel16(StreamFormat format) {
  const char* key = nullptr;
  if (IsCEA608(format)) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/608=608#{comment}KIVTR-4240298 shorthand label for caption format CEA-608";
  } else if (IsCEA708(format)) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/708=708#{comment}KIVTR-4240298 shorthand label for caption format CEA-708";
  } else if (IsTeletext(format)) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/Teletext=TT#{comment}KIVTR-4240298 shorthand label for caption format Teletext";
  } else if (format == kStreamFormat_Open_Ebu) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/EBU=EBU-Sub#{comment}KIVTR-4240298 shorthand label for caption format EBU subtitles";
  } else if (format == kStreamFormat_OP_Any) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/AusUnknown=Aus unknown#{comment}KIVTR-4240298 shorthand label for caption format OP47";
  } else if (format == kStreamFormat_OP_47) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/OP47=Aus OP-47#{comment}KIVTR-4240298 shorthand label for caption format OP47";
  } else if (format == kStreamFormat_OP_42) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/OP42=Aus OP-42#{comment}KIVTR-4240298 shorthand label for caption format OP42";
  } else if (format == kStreamFormat_Open) {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/Subtitle=Subtitle#{comment}KIVTR-4240298 shorthand label for subtitles";
  } else {
    key = "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/Unknown=Unknown#{comment}KIVTR-4240298 shorthand label for subtitles";
  }
  return Localize(key);
}

UTF16String GetCaptionTypeDescription(CaptionType type) {
  if (const char* key = CaptionTypeKey(type)) return Localize(key);
  return kivcore::string::ReplaceInString(
      Localize("$$$/kivcaptioning/Caption/kCaptionType_Unknown=(Unknown CaptionType: @0)"),
      kivcore::string::NumberToString(double(type)));
}

// Replaces whatever the caller's set held. Pop-on goes in for every format, even an undefined one,
// so the set is never empty and the result is true; it does not tell a caller whether the format
// is known. CEA-608 and CEA-708 get all five types.
bool GetSupportedCaptionTypes(StreamFormat format, std::set<CaptionType>& types) {
  types.clear();
  types.insert(kCaptionType_PopOn);
  if (IsCEA608(format) || IsCEA708(format)) {
    types.insert({kCaptionType_RollUp2, kCaptionType_RollUp3, kCaptionType_RollUp4, kCaptionType_PaintOn});
  }
  return !types.empty();
}

bool IsRollUp(CaptionType type) {
  return type == kCaptionType_RollUp2 || type == kCaptionType_RollUp3 || type == kCaptionType_RollUp4;
}

}  // namespace kivcaptioning
