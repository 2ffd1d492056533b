/*
 * Turns the text of a time expression into ticks, and reads from the root element the parameters
 * that such text depends on. ReadTimingParameters and ReadDocumentTiming fill a TtmlTiming,
 * settling the frame duration first, then the display, then the length of a tick, since each step
 * reads what the one before it left. ParseTimeExpression needs that timing: text with a separator
 * goes to the clock parsers, other text is a number with a unit suffix. The arithmetic stays in
 * 64-bit integers while it fits and clamps at their limits when it does not.
 */
#include "ttml/read/TtmlTime.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "kivcore/Numeric.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::FrameRate;
using kivmediatypes::kTicksPerSecond;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

namespace {

// ChooseTimeDisplay lets a drop-frame display stand only when a frame lasts exactly this many
// ticks.
constexpr std::int64_t kDropFrameTicks = 8475667200LL;
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Overflow needs two nonzero factors, so their signs alone tell which limit was passed: unlike
// signs give the minimum, like signs the maximum.
std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
  return r;
}

// Numbers of unlike sign cannot overflow when added, so on overflow both share a sign and that of
// b is enough to pick the limit.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kInt64Max : kInt64Min;
  return r;
}

// value × numerator / denominator truncated toward zero: exact while the product fits in
// 64 bits, else in extended precision, clamped to the range of a time.
TickTime ScaleTicks(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // A zero or negative denominator gives zero ticks instead of a division. This is how a frame
  // rate multiplier with a negative first number ends up as an unset rate.
  if (denominator <= 0) return TickTime(0);
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(value, numerator, &product)) return TickTime(product / denominator);
  const long double scaled = static_cast<long double>(value) * numerator / denominator;
  return TickTime(kivcore::numeric::TruncateToInt<std::int64_t>(scaled));
}

// A decimal number at the start of a text, exactly: digits × 10^-scale. Nothing for a
// number the exact form cannot hold (an exponent, or more than 18 digits).
struct Decimal {
  // At most 18 digits, so negating it cannot overflow. "-1.50" is held as digits 150, scale 100
  // and negative true.
  std::int64_t digits = 0;
  std::int64_t scale = 1;  // a power of ten
  bool negative = false;
};

// Reads as far as the number goes and ignores what follows: "12abc" is 12, and a second point ends
// the number, so "1.2.3" is 12 over 10.
std::optional<Decimal> ReadDecimal(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  Decimal d;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) d.negative = text[i++] == u'-';
  int count = 0;
  bool point = false;
  bool any = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') break;
    any = true;
    // Leading zeros of the whole part do not count against the 18 digits. Zeros after the point
    // do, since each has to raise the scale: "0.050" becomes digits 50, scale 1000.
    if (d.digits == 0 && c == u'0' && !point) continue;
    // Eighteen digits keep both `digits` and `scale` within 10^18, which fits in 64 bits; a
    // nineteenth digit could overflow.
    if (++count > 18) return std::nullopt;
    d.digits = d.digits * 10 + (c - u'0');
    if (point) d.scale *= 10;
  }
  // A text without a digit, such as "-.", is zero and not a failure, so UnitsToTicks does not turn
  // to floating point for it.
  if (!any) return Decimal{};
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) return std::nullopt;
  return d;
}

// `count` units of numerator/denominator ticks each, exactly when the number allows.
TickTime UnitsToTicks(std::u16string_view number, std::int64_t numerator, std::int64_t denominator) {
  if (const std::optional<Decimal> d = ReadDecimal(number)) {
    std::int64_t scaledDenominator = 0;
    // The decimal point moves into the denominator: "1.5" of a unit N over 1 becomes 15 × N / 10.
    // If the widened denominator leaves 64 bits, the floating-point path below takes over.
    if (!__builtin_mul_overflow(denominator, d->scale, &scaledDenominator)) {
      return ScaleTicks(d->negative ? -d->digits : d->digits, numerator, scaledDenominator);
    }
  }
  // Extended precision holds any double times any unit, so a huge value clamps.
  const long double value = static_cast<long double>(StringToDouble(UTF16String(number))) * numerator / denominator;
  return TickTime(kivcore::numeric::TruncateToInt<std::int64_t>(value));
}

// The whole number a field reads as: digits alone directly, anything else as the general
// reader takes it.
std::int64_t FieldToInt64(std::u16string_view field) {
  // Up to 18 digits the loop below cannot overflow. Empty and longer fields go to StringToInt64,
  // as do fields with a sign, a space or a point.
  if (field.empty() || field.size() > 18) return StringToInt64(UTF16String(field));
  std::int64_t value = 0;
  for (const char16_t c : field) {
    if (c < u'0' || c > u'9') return StringToInt64(UTF16String(field));
    value = value * 10 + (c - u'0');
  }
  return value;
}

bool IsClockSeparator(char16_t c) { return c == u':' || c == u';'; }

// The fields of a clock time, ';' counting as ':', cut as the text tokenizer cuts them:
// repeated separators count once, and one at the very end ends the text. Past four fields
// only the count goes on.
struct ClockFields {
  std::array<std::u16string_view, 4> field;
  std::size_t count = 0;
};

// Separators are skipped after a field but not before the first, so a leading one makes an empty
// field: ":5" has two fields, and so has "5::6:".
ClockFields SplitClockFields(std::u16string_view text) {
  ClockFields fields;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = position;
    while (end < text.size() && !IsClockSeparator(text[end])) ++end;
    if (fields.count < fields.field.size()) fields.field[fields.count] = text.substr(position, end - position);
    ++fields.count;
    position = end + 1;
    while (position < text.size() && IsClockSeparator(text[position])) ++position;
  }
  return fields;
}

// hours:minutes:seconds with an optional decimal fraction of a second; the count of
// fraction digits through `fractionDigits`.
TickTime DecimalClockToTime(const ClockFields& fields, std::size_t& fractionDigits) {
  // Callers make sure of three fields first. "01:02:03.5" gives 62 minutes, then 3720 seconds plus
  // 3.5, or 3723.5 seconds in ticks.
  const std::int64_t minutes =
      SaturatingAdd(SaturatingMultiply(FieldToInt64(fields.field[0]), 60), FieldToInt64(fields.field[1]));
  const std::u16string_view seconds = fields.field[2];
  const std::size_t point = seconds.find(u'.');
  // Counts the characters after the point, digits or not; ParseClockTime uses the count to tell a
  // three-place fraction from others.
  fractionDigits = point == std::u16string_view::npos ? 0 : seconds.size() - point - 1;
  // No field is held to its usual range, so 75 seconds simply carry over into the next minute.
  const TickTime secondTicks = UnitsToTicks(seconds, kTicksPerSecond, 1);
  return TickTime(SaturatingAdd(SaturatingMultiply(minutes, 60 * kTicksPerSecond), secondTicks.GetTicks()));
}

// Offset metrics, tested in this order: each as ticks per unit, numerator over denominator.
struct OffsetUnit {
  std::int64_t numerator;
  std::int64_t denominator;
};

// Cuts the suffix off `text`, which leaves the caller the number alone. An unknown suffix stays in
// place and the unit is seconds: "10x" reads as ten seconds, because ReadDecimal stops at the x.
OffsetUnit TakeOffsetUnit(std::u16string_view& text, const TtmlTiming& timing) {
  // Has to come before the single letters: "500ms" also ends in s, and that case would leave
  // "500m", read as 500 seconds.
  if (text.size() >= 2 && text.ends_with(u"ms")) {
    text.remove_suffix(2);
    return {kTicksPerSecond, 1000};
  }
  if (text.empty()) return {kTicksPerSecond, 1};
  const char16_t last = text.back();
  switch (last) {
    case u's': text.remove_suffix(1); return {kTicksPerSecond, 1};
    case u'm': text.remove_suffix(1); return {60 * kTicksPerSecond, 1};
    case u'h': text.remove_suffix(1); return {3600 * kTicksPerSecond, 1};
    case u'f':
      text.remove_suffix(1);
      // One frame; 30 frames per second when the rate is unknown.
      if (timing.frameDuration.IsValid()) return {timing.frameDuration.GetTicksPerFrame(), 1};
      return {kTicksPerSecond, 30};
    case u't':
      text.remove_suffix(1);
      // Passed on as a fraction, so no tick length is rounded: at a tick rate of 90000, "45000t"
      // is 45000 × kTicksPerSecond / 90000, half a second.
      return {timing.tickNumerator, timing.tickDenominator};
    default: return {kTicksPerSecond, 1};
  }
}

// Any count of fields other than three or four gives zero. ParseClockTime deals with three fields
// itself, so that branch serves ParseMediaClockTime.
TickTime MediaClockToTime(const ClockFields& fields, const FrameRate& frameDuration) {
  TickTime time;
  if (fields.count == 3) {
    std::size_t fractionDigits = 0;
    time = DecimalClockToTime(fields, fractionDigits);
  } else if (fields.count == 4) {
    const std::int64_t minutes =
        SaturatingAdd(SaturatingMultiply(FieldToInt64(fields.field[0]), 60), FieldToInt64(fields.field[1]));
    const std::int64_t seconds = SaturatingAdd(SaturatingMultiply(minutes, 60), FieldToInt64(fields.field[2]));
    // Without a valid frame duration the frames field adds nothing: "00:00:01:12" is then one
    // second before the alignment.
    const std::int64_t perFrame = frameDuration.IsValid() ? frameDuration.GetTicksPerFrame() : 0;
    // Half a frame more, so that the alignment below cannot fall back a frame.
    time = TickTime(SaturatingAdd(SaturatingAdd(SaturatingMultiply(seconds, kTicksPerSecond),
                                                SaturatingMultiply(FieldToInt64(fields.field[3]), perFrame)),
                                  perFrame / 2));
  } else {
    return TickTime(0);
  }
  return time.AlignToFrame(frameDuration);
}

TickTime ParseClockTime(std::u16string_view expression, const TtmlTiming& timing) {
  // Without a frame duration no clock time is read, not even one with a decimal fraction. Offset
  // times do not pass through here and are still read.
  if (timing.frameDuration.IsUnset()) return TickTime(0);
  const ClockFields fields = SplitClockFields(expression);
  if (fields.count == 3) {
    // A decimal fraction of a second, in every time base.
    std::size_t fractionDigits = 0;
    TickTime time = DecimalClockToTime(fields, fractionDigits);
    // In media time a three-place fraction, as in "00:00:01.234", skips the alignment, while a
    // shorter, longer or absent one goes through it.
    if (timing.timeBase == kTimeBase_Media && fractionDigits != 3) time.AlignToFrame(timing.frameDuration);
    return time;
  }
  if (timing.timeBase == kTimeBase_Media) return MediaClockToTime(fields, timing.frameDuration);
  const TickTime time =
      kivmediatypes::TimecodeToTime(UTF16String(expression), timing.frameDuration, timing.timeDisplay, 0);
  return time == kivmediatypes::kTickTime_Invalid ? TickTime(0) : time;
}

}  // namespace

TickTime ParseTimeExpression(std::u16string_view expression, const TtmlTiming& timing) {
  if (expression.empty()) return TickTime(0);
  if (expression.find_first_of(u":;") != std::u16string_view::npos) return ParseClockTime(expression, timing);
  std::u16string_view number = expression;
  const OffsetUnit unit = TakeOffsetUnit(number, timing);
  return UnitsToTicks(number, unit.numerator, unit.denominator);
}

TickTime ParseMediaClockTime(std::u16string_view expression, const FrameRate& frameDuration) {
  return MediaClockToTime(SplitClockFields(expression), frameDuration);
}

double FrameRateToFramesPerSecond(const FrameRate& frameDuration) {
  // An unset duration is a marker and not a length, and a duration of zero could not be divided
  // by, so both report a rate of 0.
  if (frameDuration.IsUnset() || frameDuration.GetTicksPerFrame() <= 0) return 0.0;
  return double(kTicksPerSecond) / double(frameDuration.GetTicksPerFrame());
}

namespace {

// The parameter attributes both reading paths share, applied onto `timing`.
void ReadParameterAttributes(const xercesc::DOMElement* root, TtmlTiming& timing, bool& drop, bool& rateGiven) {
  // An absent or unknown time base leaves `timing.timeBase` as the caller passed it.
  const UTF16String base = GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kTimeBase);
  if (base == ttml::kMedia) timing.timeBase = kTimeBase_Media;
  else if (base == ttml::kSmpte) timing.timeBase = kTimeBase_SMPTE;
  else if (base == ttml::kClock) timing.timeBase = kTimeBase_Clock;

  rateGiven = false;
  UTF16String rateText = GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kFrameRate);
  if (!rateText.empty()) {
    for (char16_t& c : rateText) {
      if (!kivcore::string::IsNumericChar(c, true)) c = u'.';
    }
    const double rate = StringToDouble(rateText);
    const double ticks = rate > 0.0 ? double(kTicksPerSecond) / rate : 0.0;
    // A rate so high that a frame lasts under one tick is no usable rate.
    const std::int64_t duration = kivcore::numeric::TruncateToInt<std::int64_t>(ticks);
    // A rate of zero or less gives a duration of zero and so also ends up unset, which replaces
    // any duration set beforehand.
    timing.frameDuration = FrameRate(duration > 0 ? duration : FrameRate::kUnsetTicks);
    rateGiven = timing.frameDuration.IsValid();
  }

  const UTF16String multiplier =
      GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kFrameRateMultiplier);
  // Works on whatever duration is valid by now. ReadTimingParameters has already put in 30 frames
  // per second, so there a multiplier counts even without a frame rate, though `rateGiven` stays
  // false.
  if (!multiplier.empty() && timing.frameDuration.IsValid()) {
    const std::vector<UTF16String> tokens = SplitTokens(multiplier, u' ');
    // A missing number counts as 1, and a zero in either place leaves the rate alone. With "1000
    // 1001" a frame of D ticks becomes D × 1001 / 1000.
    const std::int64_t numerator = tokens.empty() ? 1 : StringToInt64(tokens[0]);
    const std::int64_t denominator = tokens.size() < 2 ? 1 : StringToInt64(tokens[1]);
    if (numerator != 0 && denominator != 0) {
      // One frame lasts the base frame's duration times denominator / numerator.
      const TickTime scaled = ScaleTicks(timing.frameDuration.GetTicksPerFrame(), denominator, numerator);
      const std::int64_t duration = scaled.GetTicks();
      timing.frameDuration = FrameRate(duration > 0 && duration < FrameRate::kUnsetTicks ? duration
                                                                                          : FrameRate::kUnsetTicks);
    }
  }
  drop = AttributeValueEqualsNoCase(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kDropMode, ttml::kDropNTSC);
}

// May replace the frame duration as well as the display, so it has to run before
// ChooseTickDuration reads that duration.
void ChooseTimeDisplay(TtmlTiming& timing, bool drop) {
  if (timing.frameDuration == kivmediatypes::kFrameRate_Millisecond) {
    timing.timeDisplay = TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock);
    return;
  }
  timing.timeDisplay = kivmediatypes::GetTimeDisplayForFrameRate(timing.frameDuration, drop, true,
                                                                 kivmediatypes::kTimeDisplay_30DropTimecode, false);
  const bool dropDisplay = timing.timeDisplay.GetType() == kivmediatypes::kTimeDisplay_30DropTimecode;
  // Display and duration are replaced together so that they agree: a drop display needs its one
  // exact frame length, and any other display needs some frame length.
  if ((dropDisplay && timing.frameDuration.GetTicksPerFrame() != kDropFrameTicks) ||
      (!dropDisplay && timing.frameDuration.IsUnset())) {
    timing.timeDisplay = TimeDisplay(kivmediatypes::kTimeDisplay_30Timecode);
    timing.frameDuration = kivmediatypes::kFrameRate_30;
  }
}

void ChooseTickDuration(const xercesc::DOMElement* root, TtmlTiming& timing, bool rateGiven) {
  timing.tickNumerator = kTicksPerSecond;
  timing.tickDenominator = 1;
  const std::int64_t tickRate =
      StringToInt64(GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kTickRate));
  if (tickRate > 0) {
    timing.tickDenominator = tickRate;
    return;
  }
  // A rate that was assumed or set by default does not define the tick; it then stays at one
  // second.
  if (!rateGiven || !timing.frameDuration.IsValid()) return;
  std::int64_t subFrames =
      StringToInt64(GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kSubFrameRate));
  if (subFrames <= 0) subFrames = 1;
  // With a sub-frame rate of 2, a tick is half a frame.
  timing.tickNumerator = timing.frameDuration.GetTicksPerFrame();
  timing.tickDenominator = subFrames;
}

}  // namespace

void ReadTimingParameters(const xercesc::DOMElement* root, TtmlTiming& timing) {
  // Set before the root is checked, so that a root of another kind still leaves a usable rate and
  // display.
  timing.frameDuration = kivmediatypes::kFrameRate_30;
  timing.timeDisplay = TimeDisplay(kivmediatypes::kTimeDisplay_30Timecode);
  if (!IsTtmlElement(root, ttml::kTt)) return;
  bool drop = false;
  bool rateGiven = false;
  ReadParameterAttributes(root, timing, drop, rateGiven);
  ChooseTimeDisplay(timing, drop);
  ChooseTickDuration(root, timing, rateGiven);
}

bool ReadDocumentTiming(const xercesc::DOMElement* root, std::int32_t documentKind, TtmlTiming& timing,
                        kivmediatypes::PixelAspectRatio& pixelAspectRatio, bool& aspectRatioGiven) {
  if (!IsTtmlElement(root, ttml::kTt)) return false;
  const UTF16String aspect = GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kPixelAspectRatio);
  if (!aspect.empty()) {
    // A text without exactly two parts is reported as given but unknown. The flag is not cleared
    // when the attribute is absent, so the caller has to initialise it.
    const std::vector<UTF16String> tokens = SplitTokens(aspect, u' ');
    const int numerator = tokens.size() == 2 ? StringToInt(tokens[0]) : 0;
    const int denominator = tokens.size() == 2 ? StringToInt(tokens[1]) : 0;
    // A negative part is no ratio either: the ratio's parts are unsigned.
    pixelAspectRatio = numerator > 0 && denominator > 0
                           ? kivmediatypes::PixelAspectRatio(std::uint32_t(numerator), std::uint32_t(denominator))
                           : kivmediatypes::kPixelAspectRatio_Unknown;
    aspectRatioGiven = true;
  }
  bool drop = false;
  bool rateGiven = false;
  ReadParameterAttributes(root, timing, drop, rateGiven);
  bool known = true;
  if (timing.frameDuration.IsUnset()) {
    // Has to come before ChooseTimeDisplay, which would turn an unset duration into 30 frames per
    // second.
    timing.frameDuration = documentKind == 1 ? kivmediatypes::kFrameRate_29_97 : kivmediatypes::kFrameRate_25;
    known = false;
  }
  ChooseTimeDisplay(timing, drop);
  ChooseTickDuration(root, timing, rateGiven);
  return known;
}

}  // namespace kivcaptioning
