// Colour values, the legal colour sets of each stream-format family with their localised
// names, quantisation onto legal levels and the text forms of a colour.
#include "kivcaptioning/CaptioningColor.h"

#include <array>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "kivcore/Localizer.h"
#include "kivcore/Numeric.h"
#include "model/ByteToHexString.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivcore::config::Localize;

// The dark colour level and the translucent alpha are one constant. Colours and alphas are
// compared with exact float equality, so table entries and quantised values have to come from the
// same constants.
constexpr float kOneThird = kAlphaValue_Translucent;
constexpr float kTwoThirds = 2.0f / 3.0f;

// The one rule behind operator*= and the CEA-708 levels: products above 1 are capped, NaN
// passes through.
constexpr float MultiplyCapped(float channel, float multiplier) {
  // Only the upper end is capped: 3 times 0.5 gives 1.5 and becomes 1, while a negative product is
  // returned as it is.
  const float product = multiplier * channel;
  return product > 1.0f ? 1.0f : product;
}

// Alpha is carried over unscaled, so making a colour darker or brighter does not change its
// opacity. Being constexpr, it can also build the CEA-708 table at compile time.
constexpr CaptioningColor Scaled(const CaptioningColor& c, float m) {
  return CaptioningColor(MultiplyCapped(c.Red(), m), MultiplyCapped(c.Green(), m), MultiplyCapped(c.Blue(), m),
                         c.Alpha());
}

// The two lists that enumerate a set name some colours differently; mapKey also serves the
// text constructor and GetColorString.
struct LegalColorEntry {
  CaptioningColor color;
  const char* vectorKey;
  // One key can stand for different levels in the two columns: in the CEA-708 table the Gray key
  // means the 2/3 level as a vectorKey and the 1/3 level as a mapKey. Names that will be parsed by
  // the text constructor therefore have to come from the map overload or from GetColorString.
  const char* mapKey;
};

struct LegalAlphaEntry {
  float alpha;
  const char* key;
  // Read by UsesAlpha: when set, the value is listed for backgrounds and left out for foregrounds
  // and edges.
  bool backgroundOnly;
};

// Row order is what the vector overload of EnumerateLegalColors returns; the map overload sorts by
// operator< instead. Both keys are the same here, so the two lists agree on the names.
constexpr std::array<LegalColorEntry, 8> k608Colors{{
    {kCaptioningColor_Black, "$$$/kivcaptioning/CaptioningColor/608/Black=Black", "$$$/kivcaptioning/CaptioningColor/608/Black=Black"},
    {kCaptioningColor_White, "$$$/kivcaptioning/CaptioningColor/608/White=White", "$$$/kivcaptioning/CaptioningColor/608/White=White"},
    {kCaptioningColor_Red, "$$$/kivcaptioning/CaptioningColor/608/Red=Red", "$$$/kivcaptioning/CaptioningColor/608/Red=Red"},
    {kCaptioningColor_Yellow, "$$$/kivcaptioning/CaptioningColor/608/Yellow=Yellow", "$$$/kivcaptioning/CaptioningColor/608/Yellow=Yellow"},
    {kCaptioningColor_Green, "$$$/kivcaptioning/CaptioningColor/608/Green=Green", "$$$/kivcaptioning/CaptioningColor/608/Green=Green"},
    {kCaptioningColor_Cyan, "$$$/kivcaptioning/CaptioningColor/608/Cyan=Cyan", "$$$/kivcaptioning/CaptioningColor/608/Cyan=Cyan"},
    {kCaptioningColor_Blue, "$$$/kivcaptioning/CaptioningColor/608/Blue=Blue", "$$$/kivcaptioning/CaptioningColor/608/Blue=Blue"},
    {kCaptioningColor_Magenta, "$$$/kivcaptioning/CaptioningColor/608/Magenta=Magenta", "$$$/kivcaptioning/CaptioningColor/608/Magenta=Magenta"},
}};

// The ordered list reuses the CEA-608 names; the map names them as teletext colours.
constexpr std::array<LegalColorEntry, 8> kEbuColors{{
    {kCaptioningColor_Black, "$$$/kivcaptioning/CaptioningColor/608/Black=Black", "$$$/kivcaptioning/CaptioningColor/Teletext/Black=Black"},
    {kCaptioningColor_White, "$$$/kivcaptioning/CaptioningColor/608/White=White", "$$$/kivcaptioning/CaptioningColor/Teletext/White=White"},
    {kCaptioningColor_Red, "$$$/kivcaptioning/CaptioningColor/608/Red=Red", "$$$/kivcaptioning/CaptioningColor/Teletext/Red=Red"},
    {kCaptioningColor_Yellow, "$$$/kivcaptioning/CaptioningColor/608/Yellow=Yellow", "$$$/kivcaptioning/CaptioningColor/Teletext/Yellow=Yellow"},
    {kCaptioningColor_Green, "$$$/kivcaptioning/CaptioningColor/608/Green=Green", "$$$/kivcaptioning/CaptioningColor/Teletext/Green=Green"},
    {kCaptioningColor_Cyan, "$$$/kivcaptioning/CaptioningColor/608/Cyan=Cyan", "$$$/kivcaptioning/CaptioningColor/Teletext/Cyan=Cyan"},
    {kCaptioningColor_Blue, "$$$/kivcaptioning/CaptioningColor/608/Blue=Blue", "$$$/kivcaptioning/CaptioningColor/Teletext/Blue=Blue"},
    {kCaptioningColor_Magenta, "$$$/kivcaptioning/CaptioningColor/608/Magenta=Magenta", "$$$/kivcaptioning/CaptioningColor/Teletext/Magenta=Magenta"},
}};

// Black, then each primary at the levels 1/3, 2/3 and 1. The keys stay exactly as the
// host's translation tables know them, odd ones ("BarkBlue", "Bright Red ") included.
constexpr std::array<LegalColorEntry, 22> k708Colors{{
    {kCaptioningColor_Black, "$$$/kivcaptioning/CaptioningColor/708/Black=Black", "$$$/kivcaptioning/CaptioningColor/708/Black=Black"},
    {Scaled(kCaptioningColor_White, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkGray=Dark Gray#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/Gray=Gray"},
    {Scaled(kCaptioningColor_White, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Gray=Gray", "$$$/kivcaptioning/CaptioningColor/708/White=White"},
    {kCaptioningColor_White, "$$$/kivcaptioning/CaptioningColor/708/White=White", "$$$/kivcaptioning/CaptioningColor/708/WhiteBright=White (Bright)"},
    {Scaled(kCaptioningColor_Red, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkRed=Dark Red#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/RedDark=Red (Dark)"},
    {Scaled(kCaptioningColor_Red, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Red=Red", "$$$/kivcaptioning/CaptioningColor/708/Red=Red"},
    {kCaptioningColor_Red, "$$$/kivcaptioning/CaptioningColor/708/BrightRed=Bright Red #{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/RedBright=Red (Bright)"},
    {Scaled(kCaptioningColor_Yellow, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkYellow=Dark Yellow#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/YellowDark=Yellow (Dark)"},
    {Scaled(kCaptioningColor_Yellow, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Yellow=Yellow", "$$$/kivcaptioning/CaptioningColor/708/Yellow=Yellow"},
    {kCaptioningColor_Yellow, "$$$/kivcaptioning/CaptioningColor/708/BrightYellow=Bright Yellow#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/YellowBright=Yellow (Bright)"},
    {Scaled(kCaptioningColor_Green, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkGreen=Dark Green#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/GreenDark=Green (Dark)"},
    {Scaled(kCaptioningColor_Green, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Green=Green", "$$$/kivcaptioning/CaptioningColor/708/Green=Green"},
    {kCaptioningColor_Green, "$$$/kivcaptioning/CaptioningColor/708/BrightGreen=Bright Green#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/GreenBright=Green (Bright)"},
    {Scaled(kCaptioningColor_Cyan, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkCyan=Dark Cyan#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/CyanDark=Cyan (Dark)"},
    {Scaled(kCaptioningColor_Cyan, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Cyan=Cyan", "$$$/kivcaptioning/CaptioningColor/708/Cyan=Cyan"},
    {kCaptioningColor_Cyan, "$$$/kivcaptioning/CaptioningColor/708/BrightCyan=Bright Cyan#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/CyanBright=Cyan (Bright)"},
    {Scaled(kCaptioningColor_Blue, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/BarkBlue=Dark Blue#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/BlueDark=Blue (Dark)"},
    {Scaled(kCaptioningColor_Blue, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Blue=Blue", "$$$/kivcaptioning/CaptioningColor/708/Blue=Blue"},
    {kCaptioningColor_Blue, "$$$/kivcaptioning/CaptioningColor/708/BrightBlue=Bright Blue#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/BlueBright=Blue (Bright)"},
    {Scaled(kCaptioningColor_Magenta, kOneThird), "$$$/kivcaptioning/CaptioningColor/708/DarkMagenta=Dark Magenta#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/MagentaDark=Magenta (Dark)"},
    {Scaled(kCaptioningColor_Magenta, kTwoThirds), "$$$/kivcaptioning/CaptioningColor/708/Magenta=Magenta", "$$$/kivcaptioning/CaptioningColor/708/Magenta=Magenta"},
    {kCaptioningColor_Magenta, "$$$/kivcaptioning/CaptioningColor/708/BrightMagenta=Bright Magenta#{comment} KIVQN-5482",
     "$$$/kivcaptioning/CaptioningColor/708/MagentaBright=Magenta (Bright)"},
}};
// Ties row 2, white scaled by 2/3, to the public constant. If the two floats differed in even the
// last bit, the exact comparison in GetColorString would miss the constant and write it as hex
// digits.
static_assert(k708Colors[2].color.Red() == kCaptioningColor_708_White.Red());

constexpr std::array<LegalAlphaEntry, 3> k608Alphas{{
    {kAlphaValue_Opaque, "$$$/kivcaptioning/CaptioningColor/608/AlphaValue/Opaque=Opaque", false},
    {kAlphaValue_Translucent, "$$$/kivcaptioning/CaptioningColor/608/AlphaValue/Translucent=Semi-Transparent", true},
    {kAlphaValue_Transparent, "$$$/kivcaptioning/CaptioningColor/608/AlphaValue/Transparent=Transparent", true},
}};

constexpr std::array<LegalAlphaEntry, 3> k708Alphas{{
    {kAlphaValue_Opaque, "$$$/kivcaptioning/CaptioningColor/708/AlphaValue/Opaque=Opaque", false},
    {kAlphaValue_Translucent, "$$$/kivcaptioning/CaptioningColor/708/AlphaValue/Translucent=Translucent", true},
    {kAlphaValue_Transparent, "$$$/kivcaptioning/CaptioningColor/708/AlphaValue/Transparent=Transparent", true},
}};

// There is no translucent entry, which matches QuantizeToLegalColor: for these formats it rounds a
// background alpha to 0 or 1.
constexpr std::array<LegalAlphaEntry, 2> kEbuAlphas{{
    {kAlphaValue_Opaque, "$$$/kivcaptioning/CaptioningColor/Teletext/AlphaValue/Opaque=Opaque", false},
    {kAlphaValue_Transparent, "$$$/kivcaptioning/CaptioningColor/OpenSubtitling/AlphaValue/Transparent=Transparent",
     true},
}};


// The spans only refer to the constant tables above, which live as long as the program, so a set
// can be returned and copied freely.
struct LegalSet {
  std::span<const LegalColorEntry> colors;
  std::span<const LegalAlphaEntry> alphas;
};

// The set of a format and colour type; empty spans where the family has none.
LegalSet FindLegalSet(StreamFormat format, CaptioningColor::ColorType type) {
  const bool foregroundOrBackground =
      type == CaptioningColor::kColorType_Foreground || type == CaptioningColor::kColorType_Background;
  if (IsCEA608(format)) {
    if (foregroundOrBackground) return {k608Colors, k608Alphas};
  } else if (IsCEA708(format)) {
    // Edge colours have a legal set in this family alone; for CEA-608 and EBU an edge request
    // falls through to the empty set.
    if (foregroundOrBackground || type == CaptioningColor::kColorType_Edge) return {k708Colors, k708Alphas};
  } else if (IsEbuN19(format)) {
    if (foregroundOrBackground) return {kEbuColors, kEbuAlphas};
  }
  // Empty spans let callers loop without a check: the enumerations then return false and
  // GetColorString goes on to the hex form.
  return {};
}

bool UsesAlpha(const LegalAlphaEntry& entry, CaptioningColor::ColorType type) {
  return !entry.backgroundOnly || type == CaptioningColor::kColorType_Background;
}

// Callers that need names for open subtitles take the CEA-708 service 1 set.
StreamFormat NamingFormat(StreamFormat format) {
  // Only the text constructor and GetColorString apply this mapping. EnumerateLegalColors uses the
  // format exactly as its caller passes it.
  return format == kStreamFormat_Open ? kStreamFormat_708_Service1 : format;
}

// Level rules: a NaN channel is not below any threshold, so it lands on the top level.
float TwoLevels(float v) { return v < 0.5f ? 0.0f : 1.0f; }

// The thresholds are quarters, and a value on a threshold goes up: 0.3 becomes 1/3, 0.5 becomes
// 2/3 and 0.75 becomes 1. The results are the constants the CEA-708 table is built from, so a
// quantised colour can equal a table entry exactly.
float FourLevels(float v) {
  if (v < 0.25f) return 0.0f;
  if (v < 0.5f) return kOneThird;
  if (v < 0.75f) return kTwoThirds;
  return 1.0f;
}

// Only the two ends are kept apart; everything strictly between them is translucent, so 0.01 and
// 0.99 give the same result.
float ThreeAlphaLevels(float a) {
  if (a <= 0.0f) return kAlphaValue_Transparent;
  if (a < 1.0f) return kAlphaValue_Translucent;
  return kAlphaValue_Opaque;
}

// Lower-case digits are refused, so the text constructor accepts #FF0000 but not #ff0000.
// GetColorString writes upper case to match.
bool IsUpperHexDigit(kivcore::UTF16Char c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// The caller must have checked the character with IsUpperHexDigit; the digits sort below the
// letters in UTF-16, so one comparison tells them apart.
std::uint8_t UpperHexDigitValue(kivcore::UTF16Char c) {
  return std::uint8_t(c <= u'9' ? c - u'0' : c - u'A' + 10);
}

// Reads two characters, so index + 1 must lie inside the text. The pair 7F gives 7 * 16 + 15 =
// 127.
std::uint8_t HexByteAt(const UTF16String& text, std::size_t index) {
  return std::uint8_t(UpperHexDigitValue(text[index]) * 16 + UpperHexDigitValue(text[index + 1]));
}

// Low eight bits of 255 times the channel, truncated; the checked truncation keeps a NaN or
// huge channel defined.
std::uint8_t ChannelByte(float channel) {
  // Truncation makes 0.5 into 127 (127.5 cut down). The mask wraps instead of saturating: 1.1
  // gives 280, whose low eight bits are 24.
  return std::uint8_t(kivcore::numeric::TruncateToInt<std::int64_t>(255.0f * channel) & 0xFF);
}

}  // namespace

namespace detail {

void ByteToHexString(UTF16String& out, std::uint8_t value, bool lowerCase, int width) {
  // No caller needs more than two digits; the bound keeps a bad width from asking printf
  // for a huge field.
  if (width > 64) width = 64;
  // A negative width is printf's left-justify flag, so the padding then goes on the right and
  // consists of blanks, not zeros.
  if (width < -64) width = -64;
  const char* conversion = lowerCase ? "hhx" : "hhX";
  // The longest format, %0-64hhX, takes eight characters and a terminator, so it fits.
  char format[16];
  if (width != 0) {
    // The width is written into a second format string first: width 2 in upper case gives %02hhX,
    // which prints 10 as 0A.
    std::snprintf(format, sizeof format, "%%0%d%s", width, conversion);
  } else {
    std::snprintf(format, sizeof format, "%%%s", conversion);
  }
  // Large enough for the widest field the bound above allows, 64 characters and the terminator.
  char buffer[80];
  const int length = std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned char>(value));
  // A failed snprintf returns a negative length, which must not reach the size_t cast; the result
  // is then an empty text.
  out = length > 0 ? kivcore::string::AsciiToUTF16(buffer, std::size_t(length)) : UTF16String();
}

}  // namespace detail

// The bytes are scaled so that 0 becomes 0 and 255 becomes exactly 1, while alpha is already a
// float and is stored unscaled.
CaptioningColor::CaptioningColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float alpha)
    : mRed(float(red) / 255.0f), mGreen(float(green) / 255.0f), mBlue(float(blue) / 255.0f), mAlpha(alpha) {}

CaptioningColor::CaptioningColor(float grey, float alpha) : mRed(grey), mGreen(grey), mBlue(grey), mAlpha(alpha) {}

// Tries the hex form first and then the localised foreground names of the format. On failure ok
// stays false and alpha is the only channel assigned here, so callers must test ok before using
// the colour.
CaptioningColor::CaptioningColor(const UTF16String& text, StreamFormat format, bool& ok) {
  ok = false;
  mAlpha = 1.0f;
  // at() keeps the standard bounds check: an empty text raises std::out_of_range.
  if (text.at(0) == u'#' && (text.size() == 7 || text.size() == 9)) {
    // All digits are checked before any channel is written. A bad digit ends the parse at once,
    // without a try at the names; a text with # and some other length does go on to the names.
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (!IsUpperHexDigit(text[i])) return;
    }
    // 170 / 255 and 2 / 3 round to the same float, so the digits AA produce exactly the 2/3 level
    // of the CEA-708 table.
    mRed = float(HexByteAt(text, 1)) / 255.0f;
    mGreen = float(HexByteAt(text, 3)) / 255.0f;
    mBlue = float(HexByteAt(text, 5)) / 255.0f;
    // Without alpha digits the colour is opaque: 255 / 255 = 1.
    mAlpha = float(text.size() == 9 ? HexByteAt(text, 7) : std::uint8_t(255)) / 255.0f;
    ok = true;
    return;
  }
  std::map<CaptioningColor, UTF16String> colors;
  std::map<float, UTF16String> alphas;
  // These are the mapKey names in the current translation, the same ones GetColorString writes. A
  // name stored under another language may therefore not be found.
  EnumerateLegalColors(NamingFormat(format), kColorType_Foreground, colors, alphas);
  for (const auto& [color, name] : colors) {
    // The whole text must match, case included. Should two colours translate to the same name, the
    // one that sorts first by operator< is taken.
    if (name == text) {
      *this = color;
      ok = true;
      return;
    }
  }
}

void CaptioningColor::SetRGB8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  mRed = float(r) / 255.0f;
  mGreen = float(g) / 255.0f;
  mBlue = float(b) / 255.0f;
}

void CaptioningColor::SetRGBA8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  SetRGB8(r, g, b);
  mAlpha = float(a) / 255.0f;
}

// Exact float comparison without a tolerance, so a colour that should match a legal one has to be
// quantised or built from the same constants first.
bool CaptioningColor::operator==(const CaptioningColor& o) const {
  return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
}

// Orders by red, then green, blue and alpha, so two colours are equivalent as map keys exactly
// when operator== holds. This needs channels that are not NaN, as NaN has no place in the order.
bool CaptioningColor::operator<(const CaptioningColor& o) const {
  if (mRed != o.mRed) return mRed < o.mRed;
  if (mGreen != o.mGreen) return mGreen < o.mGreen;
  if (mBlue != o.mBlue) return mBlue < o.mBlue;
  if (mAlpha != o.mAlpha) return mAlpha < o.mAlpha;
  return false;
}

CaptioningColor& CaptioningColor::operator*=(float multiplier) {
  *this = Scaled(*this, multiplier);
  return *this;
}

bool CaptioningColor::EqualColorWithoutAlpha(const CaptioningColor& o) const {
  return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue;
}

// Only the exact constant counts: an alpha of 0.5 is not translucent until QuantizeToLegalColor
// has moved it to that level.
bool CaptioningColor::IsTranslucent() const { return mAlpha == kAlphaValue_Translucent; }

CaptioningColor CaptioningColor::GetWithAlpha(float alpha) const {
  CaptioningColor copy(*this);
  copy.mAlpha = alpha;
  return copy;
}

CaptioningColor CaptioningColor::GetWithMultiplier(float multiplier) const { return Scaled(*this, multiplier); }

// Moves the colour in place onto the levels of the format's family; a format in none of the
// families leaves it unchanged. Alpha depends on the type as well, since foregrounds of CEA-608
// and EBU formats are forced opaque.
void CaptioningColor::QuantizeToLegalColor(StreamFormat format, ColorType type) {
  if (IsCEA608(format)) {
    // Two levels in three channels give 2 * 2 * 2 = 8 combinations, as many as the CEA-608 table
    // has entries.
    SetRGB(TwoLevels(mRed), TwoLevels(mGreen), TwoLevels(mBlue));
    if (type == kColorType_Foreground) {
      mAlpha = kAlphaValue_Opaque;
    } else if (type == kColorType_Background) {
      mAlpha = ThreeAlphaLevels(mAlpha);
    } else {
      mAlpha = kAlphaValue_Transparent;
    }
  } else if (IsCEA708(format)) {
    // Each channel is rounded on its own, so the result need not be one of the 22 named colours:
    // (0.3, 0.6, 0) becomes (1/3, 2/3, 0), which mixes two levels. GetColorString writes such a
    // colour as hex digits.
    SetRGB(FourLevels(mRed), FourLevels(mGreen), FourLevels(mBlue));
    mAlpha = ThreeAlphaLevels(mAlpha);
  } else if (IsTeletext(format) || IsOpenEBUSubtitling(format)) {
    SetRGB(TwoLevels(mRed), TwoLevels(mGreen), TwoLevels(mBlue));
    if (type == kColorType_Foreground) {
      mAlpha = kAlphaValue_Opaque;
    } else if (type == kColorType_Background) {
      // An alpha of 0.5 or more becomes opaque and a lower one transparent. For types other than
      // foreground and background, alpha keeps its value in this family.
      mAlpha = TwoLevels(mAlpha);
    }
  }
}

CaptioningColor CaptioningColor::GetAsLegalColor(StreamFormat format, ColorType type) const {
  CaptioningColor copy(*this);
  copy.QuantizeToLegalColor(format, type);
  return copy;
}

void CaptioningColor::GetColorString(UTF16String& out, StreamFormat format) const {
  // Writers call this per span: look up the one legal colour equal in all four channels (a
  // NaN channel equals nothing) and localise only its name, instead of building the map.
  for (const LegalColorEntry& entry : FindLegalSet(NamingFormat(format), kColorType_Foreground).colors) {
    if (entry.color != *this) continue;
    UTF16String name = Localize(entry.mapKey);
    // An empty translation would be useless as a colour text, so it falls back to the hex form,
    // which the text constructor can read under any format.
    if (!name.empty()) {
      out = std::move(name);
      return;
    }
    // The table lists each colour once, so no later row could match.
    break;
  }
  UTF16String text(1, u'#');  // not u"#" + ...: g++ 12 warns falsely (-Wrestrict) at -O3
  UTF16String hex;
  // Alpha is written too, so the text has nine characters, a length the constructor accepts: (1,
  // 0.5, 0, 1) gives the bytes 255, 127, 0, 255 and the text #FF7F00FF.
  for (float channel : {mRed, mGreen, mBlue, mAlpha}) {
    detail::ByteToHexString(hex, ChannelByte(channel), false, 2);
    text += hex;
  }
  out = std::move(text);
}

// Both outputs are cleared first, so they are empty for a format and type without a legal set. The
// result reports on the colours only.
bool CaptioningColor::EnumerateLegalColors(StreamFormat format, ColorType type,
                                           std::map<CaptioningColor, UTF16String>& colors,
                                           std::map<float, UTF16String>& alphas) {
  colors.clear();
  alphas.clear();
  const LegalSet set = FindLegalSet(format, type);
  // Names are resolved at each call so that newly installed translations show at once.
  for (const LegalColorEntry& entry : set.colors) colors.emplace(entry.color, Localize(entry.mapKey));
  for (const LegalAlphaEntry& entry : set.alphas) {
    if (UsesAlpha(entry, type)) alphas.emplace(entry.alpha, Localize(entry.key));
  }
  return !colors.empty();
}

// Unlike the map overload it keeps the order of the tables and takes the vectorKey names, which
// for EBU formats are the CEA-608 ones.
bool CaptioningColor::EnumerateLegalColors(
    StreamFormat format, ColorType type,
    std::vector<std::pair<CaptioningColor, UTF16String>,
                kivcore::allocator::STLAllocator<std::pair<CaptioningColor, UTF16String>>>& colors,
    std::vector<std::pair<float, UTF16String>, kivcore::allocator::STLAllocator<std::pair<float, UTF16String>>>&
        alphas) {
  colors.clear();
  alphas.clear();
  const LegalSet set = FindLegalSet(format, type);
  for (const LegalColorEntry& entry : set.colors) colors.emplace_back(entry.color, Localize(entry.vectorKey));
  for (const LegalAlphaEntry& entry : set.alphas) {
    if (UsesAlpha(entry, type)) alphas.emplace_back(entry.alpha, Localize(entry.key));
  }
  return !colors.empty();
}

}  // namespace kivcaptioning
