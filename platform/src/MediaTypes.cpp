/*
 * Converts between tick counts, frame counts, timecode labels and exact ratios of seconds.
 * SchemeFor combines a rate and a display into a frame duration and a way of counting, and the
 * conversions to and from labels build on it. Formatting runs SplitTime, which floors to a frame
 * and turns it into a label number; parsing runs ParseLabel for the syntax, then FieldsToTime for
 * the ranges and the way back to ticks. Tick products are formed in 128 bits and are clamped or
 * checked before they are stored as int64.
 */
#include "kivmediatypes/MediaTypes.h"

#include <array>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

namespace kivmediatypes {

namespace {

// __extension__: the one non-standard type here, kept so no product of two int64 overflows.
__extension__ typedef __int128 Int128;

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Saturates instead of wrapping, so a time that is too long stays at the end of the range on its
// own side of zero.
constexpr std::int64_t ClampToInt64(Int128 value) {
  if (value > kInt64Max) return kInt64Max;
  if (value < kInt64Min) return kInt64Min;
  return static_cast<std::int64_t>(value);
}

// Floor division for a positive divisor, negative dividends included.
constexpr Int128 FloorDiv(Int128 value, Int128 divisor) {
  // Integer division truncates toward zero: -7 / 4 gives -1 with remainder -3, and the next line
  // steps down to -2.
  Int128 q = value / divisor;
  if (value % divisor != 0 && value < 0) --q;
  return q;
}

// One row per display, looked up by code and by duration, so the two directions cannot drift.
struct DisplayInfo {
  std::int32_t type;
  std::int64_t ticksPerFrame;
  std::int64_t labelFramesPerSecond;  // frames per labelled second (milliseconds for 201)
  std::int64_t droppedPerMinute;      // frame numbers skipped each minute but every tenth
};

// A type must appear once, since FindDisplay stops at its first row. Durations may repeat, as in
// the drop and non-drop rows; GetTimeDisplayForFrameRate tells those apart by droppedPerMinute.
constexpr std::array<DisplayInfo, 11> kDisplays{{
    {kTimeDisplay_24Timecode, kFrameRate_24.GetTicksPerFrame(), 24, 0},
    {kTimeDisplay_25Timecode, kFrameRate_25.GetTicksPerFrame(), 25, 0},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97.GetTicksPerFrame(), 30, 2},
    {kTimeDisplay_30NonDropTimecode, kFrameRate_29_97.GetTicksPerFrame(), 30, 0},
    {kTimeDisplay_30Timecode, kFrameRate_30.GetTicksPerFrame(), 30, 0},
    {kTimeDisplay_50Timecode, kFrameRate_50.GetTicksPerFrame(), 50, 0},
    {kTimeDisplay_60DropTimecode, kFrameRate_59_94.GetTicksPerFrame(), 60, 4},
    {kTimeDisplay_60NonDropTimecode, kFrameRate_59_94.GetTicksPerFrame(), 60, 0},
    {kTimeDisplay_60Timecode, kFrameRate_60.GetTicksPerFrame(), 60, 0},
    {kTimeDisplay_23976Timecode, kFrameRate_23_976.GetTicksPerFrame(), 24, 0},
    {kTimeDisplay_MillisecondClock, kFrameRate_Millisecond.GetTicksPerFrame(), 1000, 0},
}};

// The frame durations are exact: 1001/30000 s is a whole number of ticks, and so on.
static_assert(kFrameRate_29_97.GetTicksPerFrame() * 30000 == kTicksPerSecond * 1001);
static_assert(kFrameRate_59_94.GetTicksPerFrame() * 60000 == kTicksPerSecond * 1001);
static_assert(kFrameRate_23_976.GetTicksPerFrame() * 24000 == kTicksPerSecond * 1001);
static_assert(kFrameRate_24.GetTicksPerFrame() * 24 == kTicksPerSecond);
static_assert(kFrameRate_25.GetTicksPerFrame() * 25 == kTicksPerSecond);
static_assert(kFrameRate_30.GetTicksPerFrame() * 30 == kTicksPerSecond);
static_assert(kFrameRate_50.GetTicksPerFrame() * 50 == kTicksPerSecond);
static_assert(kFrameRate_60.GetTicksPerFrame() * 60 == kTicksPerSecond);
static_assert(kFrameRate_Millisecond.GetTicksPerFrame() * 1000 == kTicksPerSecond);

constexpr const DisplayInfo* FindDisplay(std::int32_t type) {
  for (const DisplayInfo& d : kDisplays)
    if (d.type == type) return &d;
  return nullptr;
}

// How a display numbers its labels, with the frame duration to use.
struct LabelScheme {
  bool clock = false;  // hh:mm:ss.mmm, independent of any frame rate
  std::int64_t ticksPerFrame = 0;
  std::int64_t framesPerSecond = 0;
  std::int64_t droppedPerMinute = 0;
};

// Empty when the rate is invalid and the display has no row in kDisplays; either one alone is
// enough.
std::optional<LabelScheme> SchemeFor(const FrameRate& rate, const TimeDisplay& display) {
  LabelScheme scheme;
  const DisplayInfo* info = FindDisplay(display.GetType());
  // The clock counts milliseconds whatever the rate, so it is settled before a valid rate can
  // replace the duration.
  if (info != nullptr && info->type == kTimeDisplay_MillisecondClock) {
    scheme.clock = true;
    scheme.ticksPerFrame = info->ticksPerFrame;
    scheme.framesPerSecond = info->labelFramesPerSecond;
    return scheme;
  }
  // A valid rate sets the duration even for a known display, which still supplies the counting:
  // rate 25 with the 24 display gives 24 frames per labelled second, each lasting 1/25 s.
  if (rate.IsValid()) {
    scheme.ticksPerFrame = rate.GetTicksPerFrame();
  } else if (info != nullptr) {
    scheme.ticksPerFrame = info->ticksPerFrame;
  } else {
    return std::nullopt;
  }
  if (info != nullptr) {
    scheme.framesPerSecond = info->labelFramesPerSecond;
    scheme.droppedPerMinute = info->droppedPerMinute;
  } else {
    // An unknown display counts the nearest whole number of frames per second and drops none. At
    // 29.97 the quotient is 29 and the remainder about 0.97 of d, so the result is 30.
    const std::int64_t d = scheme.ticksPerFrame;
    const std::int64_t rounded = kTicksPerSecond / d + ((kTicksPerSecond % d) * 2 >= d ? 1 : 0);
    // Frames longer than two seconds round to 0, and SplitTime divides by this value, so it is
    // raised to 1.
    scheme.framesPerSecond = rounded > 0 ? rounded : 1;
  }
  return scheme;
}

// Label number (as if no frame were dropped) of a frame count, and back.
Int128 FrameToLabelNumber(Int128 frame, const LabelScheme& s) {
  const Int128 drop = s.droppedPerMinute;
  if (drop == 0) return frame;
  // With 30 labels per second and 2 dropped, a minute that drops holds 1798 frames and ten minutes
  // hold 17982.
  const Int128 perMinute = s.framesPerSecond * 60 - drop;
  const Int128 perTenMinutes = s.framesPerSecond * 600 - 9 * drop;
  const Int128 tens = frame / perTenMinutes;
  const Int128 rest = frame % perTenMinutes;
  // Frame 17982 has tens 1 and rest 0, gains 18 here and becomes 18000, or 00:10:00;00. Frame 1800
  // gains nothing here but 2 * (1798 / 1798) = 2 below, so 1802 reads 00:01:00;02.
  Int128 label = frame + 9 * drop * tens;
  // The first minute of every ten keeps all its numbers; each later one skips `drop`.
  if (rest >= drop) label += drop * ((rest - drop) / perMinute);
  return label;
}

// Inverse of FrameToLabelNumber for numbers that exist: 00:01:00;02 is 1802 - 2 * (1 - 0) = 1800,
// and 00:10:00;00 is 18000 - 2 * (10 - 1) = 17982. A skipped number must be moved on first, as
// FieldsToTime does.
Int128 LabelFieldsToFrame(Int128 hours, Int128 minutes, Int128 seconds, Int128 frames,
                          const LabelScheme& s) {
  const Int128 totalMinutes = hours * 60 + minutes;
  Int128 frame = (totalMinutes * 60 + seconds) * s.framesPerSecond + frames;
  if (s.droppedPerMinute != 0) frame -= s.droppedPerMinute * (totalMinutes - totalMinutes / 10);
  return frame;
}

// The sign is kept apart and the fields are magnitudes. HMSFToTime fills this by position, so the
// member order matters.
struct Fields {
  bool negative = false;
  Int128 hours = 0, minutes = 0, seconds = 0, frames = 0;
};

// Splits a time into label fields; for the clock the frames are milliseconds.
Fields SplitTime(const TickTime& time, const LabelScheme& s) {
  Fields f;
  // Flooring comes before the sign is split off, so the tick just before zero belongs to frame -1,
  // in step with ToFrame64, and reads as minus one frame.
  Int128 frame = FloorDiv(time.GetTicks(), s.ticksPerFrame);
  if (frame < 0) {
    f.negative = true;
    frame = -frame;
  }
  const Int128 label = FrameToLabelNumber(frame, s);
  const Int128 fps = s.framesPerSecond;
  f.frames = label % fps;
  const Int128 totalSeconds = label / fps;
  f.seconds = totalSeconds % 60;
  f.minutes = (totalSeconds / 60) % 60;
  // Hours run on past 24 and do not wrap at a day.
  f.hours = totalSeconds / 3600;
  return f;
}

// Returns false and leaves out untouched when a field is out of range or the time does not fit.
// With drop-frame counting 00:01:00;00 is moved on to ;02 and so gives frame 1800, just as
// 00:01:00;02 does.
bool FieldsToTime(const Fields& in, const LabelScheme& s, TickTime& out) {
  if (in.hours < 0 || in.minutes < 0 || in.minutes >= 60 || in.seconds < 0 || in.seconds >= 60 ||
      in.frames < 0 || in.frames >= s.framesPerSecond)
    return false;
  Int128 frames = in.frames;
  // A number that drop-frame skips stands for the next frame that exists.
  if (s.droppedPerMinute != 0 && in.seconds == 0 && in.minutes % 10 != 0 && frames < s.droppedPerMinute)
    frames = s.droppedPerMinute;
  // Hours arrive as int64, so the frame count fits in 128 bits before this check.
  const Int128 frame = LabelFieldsToFrame(in.hours, in.minutes, in.seconds, frames, s);
  // Comparing with the quotient before multiplying keeps both ticks and -ticks within int64.
  if (frame > kInt64Max / s.ticksPerFrame) return false;
  const Int128 ticks = frame * s.ticksPerFrame;
  out = TickTime(static_cast<std::int64_t>(in.negative ? -ticks : ticks));
  return true;
}

// Needs a value of zero or more; callers write the sign themselves. Digits are produced lowest
// first and pushed in reverse, and the do loop gives zero one digit, so 7 with minDigits 2 becomes
// 07.
void AppendNumber(std::string& out, Int128 value, int minDigits) {
  char digits[48];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  for (int i = n; i < minDigits; ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

int DigitCount(Int128 value) {
  int n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A field has 1 to 18 digits, so it always fits in an int64.
constexpr std::size_t kMaxFieldDigits = 18;

// Checks the form only: an optional minus and four runs of digits with single separators between
// them. Ranges are left to FieldsToTime, so 00:99:00:00 passes here and fails there.
std::optional<Fields> ParseLabel(std::string_view text, const LabelScheme& s) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  Fields f;
  if (!text.empty() && text.front() == '-') {
    f.negative = true;
    text.remove_prefix(1);
  }
  std::array<std::string_view, 4> fields;
  std::array<char, 3> separators{};
  std::size_t count = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    // An empty run of digits fails here, which covers empty text, doubled or trailing separators
    // and a space after the minus sign.
    if (pos == start || count == fields.size()) return std::nullopt;
    fields[count++] = text.substr(start, pos - start);
    if (pos == text.size()) break;
    if (count == fields.size()) return std::nullopt;
    separators[count - 1] = text[pos++];
  }
  if (count != 4) return std::nullopt;
  for (std::size_t i = 0; i < 2; ++i)
    if (separators[i] != ':' && separators[i] != ';') return std::nullopt;
  const char last = separators[2];
  const bool decimalMark = last == '.' || last == ',';
  // The clock demands a decimal mark before its fraction, while a frame label also takes ':' or
  // ';'. The mark does not switch dropping on; the scheme decides that.
  if (s.clock ? !decimalMark : !(decimalMark || last == ':' || last == ';')) return std::nullopt;

  auto value = [](std::string_view digits) {
    Int128 v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
  };
  // The fourth field is not checked here because the clock accepts a fraction of any length.
  for (std::size_t i = 0; i < 3; ++i)
    if (fields[i].size() > kMaxFieldDigits) return std::nullopt;
  f.hours = value(fields[0]);
  f.minutes = value(fields[1]);
  f.seconds = value(fields[2]);
  if (s.clock) {
    // A decimal fraction of a second: ".5" is 500 ms; digits past the milliseconds are cut.
    std::string ms(fields[3].substr(0, 3));
    ms.resize(3, '0');
    f.frames = value(ms);
  } else {
    if (fields[3].size() > kMaxFieldDigits) return std::nullopt;
    f.frames = value(fields[3]);
  }
  return f;
}

}  // namespace

// An invalid rate assigns nothing.
TickTime::TickTime(std::int64_t frames, const FrameRate& rate) {
  if (rate.IsValid()) mTicks = ClampToInt64(Int128(frames) * rate.GetTicksPerFrame());
}

TickTime& TickTime::AddFrames(std::int64_t count, const FrameRate& rate) {
  // One exact sum, so a step past the range still lands on the far end.
  if (rate.IsValid()) mTicks = ClampToInt64(Int128(mTicks) + Int128(count) * rate.GetTicksPerFrame());
  return *this;
}

// Moves back to the start of the frame, also below zero: with 10 ticks per frame 13 becomes 10 and
// -3 becomes -10. Near the lower end of int64 the clamp can leave a value that is no frame
// boundary.
TickTime& TickTime::AlignToFrame(const FrameRate& rate) {
  if (!rate.IsValid()) return *this;
  const Int128 d = rate.GetTicksPerFrame();
  mTicks = ClampToInt64(FloorDiv(mTicks, d) * d);
  return *this;
}

TickTime& TickTime::AlignToFrameCeil(const FrameRate& rate) {
  if (!rate.IsValid()) return *this;
  const Int128 d = rate.GetTicksPerFrame();
  // Rounding up is flooring the negated value: with 10 ticks per frame 13 gives -(-2) * 10 = 20.
  // The widening comes before the minus because the lowest int64 has no positive counterpart.
  mTicks = ClampToInt64(-FloorDiv(-Int128(mTicks), d) * d);
  return *this;
}

// An invalid rate gives 0, which callers cannot tell from the first frame.
std::int64_t TickTime::ToFrame64(const FrameRate& rate) const {
  if (!rate.IsValid()) return 0;
  return static_cast<std::int64_t>(FloorDiv(mTicks, rate.GetTicksPerFrame()));
}

std::ostream& operator<<(std::ostream& out, const TickTime& time) {
  const std::int64_t ticks = time.GetTicks();
  const Int128 magnitude = ticks < 0 ? -Int128(ticks) : Int128(ticks);
  std::string text;
  // The sign is written separately because half a second before zero has a whole part of 0, which
  // would lose it.
  if (ticks < 0) text.push_back('-');
  AppendNumber(text, magnitude / kTicksPerSecond, 1);
  text.push_back('.');
  // Scaling before dividing keeps the six decimals; what lies beyond them is cut, not rounded.
  AppendNumber(text, (magnitude % kTicksPerSecond) * 1000000 / kTicksPerSecond, 6);
  text += " s (";
  text += std::to_string(ticks);
  text += " ticks)";
  return out << text;
}

FrameRate GetFrameRateForTimeDisplay(const TimeDisplay& display, const FrameRate& fallback) {
  const DisplayInfo* info = FindDisplay(display.GetType());
  return info != nullptr ? FrameRate(info->ticksPerFrame) : fallback;
}

TimeDisplay GetTimeDisplayForFrameRate(const FrameRate& rate, bool drop, bool, std::int32_t fallback, bool) {
  const DisplayInfo* match = nullptr;
  for (const DisplayInfo& d : kDisplays) {
    if (d.ticksPerFrame != rate.GetTicksPerFrame()) continue;
    // The first row with this duration is held until one whose drop setting agrees turns up. 29.97
    // without drop moves on from the drop row to the non-drop row, while 30 with drop keeps the
    // plain 30 row.
    if (match == nullptr || (d.droppedPerMinute != 0) == drop) match = &d;
    if ((d.droppedPerMinute != 0) == drop) break;
  }
  return TimeDisplay(match != nullptr ? match->type : fallback);
}

// On failure out keeps its old value; the overload below returns kTickTime_Invalid instead.
bool HMSFToTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
                bool negative, const FrameRate& rate, const TimeDisplay& display, TickTime& out) {
  const std::optional<LabelScheme> scheme = SchemeFor(rate, display);
  if (!scheme) return false;
  return FieldsToTime(Fields{negative, hours, minutes, seconds, frames}, *scheme, out);
}

TickTime HMSFToTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
                    bool negative, const FrameRate& rate, const TimeDisplay& display) {
  TickTime out;
  return HMSFToTime(hours, minutes, seconds, frames, negative, rate, display, out) ? out : kTickTime_Invalid;
}

bool TimeToHMSF(const TickTime& time, const FrameRate& rate, const TimeDisplay& display,
                std::int64_t& hours, std::int64_t& minutes, std::int64_t& seconds, std::int64_t& frames,
                bool& negative) {
  // Cleared first, so a false return leaves zeros and no stale fields.
  hours = minutes = seconds = frames = 0;
  negative = false;
  const std::optional<LabelScheme> scheme = SchemeFor(rate, display);
  if (!scheme) return false;
  // The label number is at most about 2^63, so every field fits in an int64.
  const Fields f = SplitTime(time, *scheme);
  hours = static_cast<std::int64_t>(f.hours);
  minutes = static_cast<std::int64_t>(f.minutes);
  seconds = static_cast<std::int64_t>(f.seconds);
  frames = static_cast<std::int64_t>(f.frames);
  negative = f.negative;
  return true;
}

TickTime TimecodeToTime(const std::string& text, const FrameRate& rate, const TimeDisplay& display,
                        std::uint32_t) {
  const std::optional<LabelScheme> scheme = SchemeFor(rate, display);
  if (!scheme) return kTickTime_Invalid;
  const std::optional<Fields> fields = ParseLabel(text, *scheme);
  TickTime out;
  if (!fields || !FieldsToTime(*fields, *scheme, out)) return kTickTime_Invalid;
  return out;
}

TickTime TimecodeToTime(const kivcore::UTF16String& text, const FrameRate& rate, const TimeDisplay& display,
                        std::uint32_t flags) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) {
    // Without this check the narrowing cast could turn another character into a digit: U+0131
    // would become 0x31, which is '1'.
    if (c > 0x7F) return kTickTime_Invalid;
    narrow.push_back(static_cast<char>(c));
  }
  return TimecodeToTime(narrow, rate, display, flags);
}

kivcore::UTF16String TimeToTimecode(const TickTime& time, const FrameRate& rate, const TimeDisplay& display,
                                    std::uint32_t) {
  const std::optional<LabelScheme> scheme = SchemeFor(rate, display);
  if (!scheme) return u"--:--:--:--";
  const Fields f = SplitTime(time, *scheme);
  std::string text;
  text.reserve(16);
  if (f.negative) text.push_back('-');
  AppendNumber(text, f.hours, 2);
  text.push_back(':');
  AppendNumber(text, f.minutes, 2);
  text.push_back(':');
  AppendNumber(text, f.seconds, 2);
  if (scheme->clock) {
    text.push_back('.');
    AppendNumber(text, f.frames, 3);
  } else {
    text.push_back(scheme->droppedPerMinute != 0 ? ';' : ':');
    // Wide enough for the highest frame number, at least two digits: 30 per second needs 29 and so
    // 2, while 120 needs 119 and so 3.
    const int width = DigitCount(scheme->framesPerSecond - 1);
    AppendNumber(text, f.frames, width < 2 ? 2 : width);
  }
  return kivcore::UTF16String(text.begin(), text.end());
}

boost::rational<std::int64_t> FrameRateToRatio(const FrameRate& rate) {
  if (!rate.IsValid()) return boost::rational<std::int64_t>(0);
  // The ratio is exact and reduced, so 29.97 comes out as 30000/1001.
  return boost::rational<std::int64_t>(kTicksPerSecond, rate.GetTicksPerFrame());
}

// Fractions of a tick are cut toward zero, unlike the frame conversions, which floor.
TickTime RatioTimeToTime(const boost::rational<std::int64_t>& seconds) {
  // boost keeps the denominator positive, and num * kTicksPerSecond fits in 128 bits.
  const Int128 ticks = Int128(seconds.numerator()) * kTicksPerSecond / seconds.denominator();
  return TickTime(ClampToInt64(ticks));
}

}  // namespace kivmediatypes
