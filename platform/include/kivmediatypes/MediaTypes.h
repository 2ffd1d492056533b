#pragma once
// Time, rate, time-code notation and pixel aspect of the host's media-types library.
#include <cstdint>
#include <iosfwd>
#include <string>

#include <boost/rational.hpp>

#include "kivcore/KivString.h"

namespace kivmediatypes {

inline constexpr std::int64_t kTicksPerSecond = 254016000000LL;

// The duration of one frame in ticks; 0x7FFFFFFFFFFFFFFF means not set.
class FrameRate {
 public:
  static constexpr std::int64_t kUnsetTicks = 0x7FFFFFFFFFFFFFFFLL;
  constexpr FrameRate() = default;
  constexpr explicit FrameRate(std::int64_t ticksPerFrame) : mTicksPerFrame(ticksPerFrame) {}
  constexpr std::int64_t GetTicksPerFrame() const { return mTicksPerFrame; }
  // A usable rate: set and above 0.
  constexpr bool IsValid() const { return mTicksPerFrame > 0 && mTicksPerFrame != kUnsetTicks; }
  constexpr bool IsUnset() const { return mTicksPerFrame == kUnsetTicks; }
  constexpr auto operator<=>(const FrameRate&) const = default;

 private:
  std::int64_t mTicksPerFrame = kUnsetTicks;
};

inline constexpr FrameRate kFrameRate_Unset{};
inline constexpr FrameRate kFrameRate_23_976{10594584000LL};
inline constexpr FrameRate kFrameRate_24{10584000000LL};
inline constexpr FrameRate kFrameRate_25{10160640000LL};
inline constexpr FrameRate kFrameRate_29_97{8475667200LL};
inline constexpr FrameRate kFrameRate_30{8467200000LL};
inline constexpr FrameRate kFrameRate_50{5080320000LL};
inline constexpr FrameRate kFrameRate_59_94{4237833600LL};
inline constexpr FrameRate kFrameRate_60{4233600000LL};
inline constexpr FrameRate kFrameRate_Millisecond{254016000LL};

// A signed count of ticks, kTicksPerSecond per second. Arithmetic saturates at the int64
// range instead of overflowing.
class TickTime {
 public:
  constexpr TickTime() = default;
  constexpr explicit TickTime(std::int64_t ticks) : mTicks(ticks) {}
  // frames times the frame duration (saturating at the int64 range); 0 for an invalid rate,
  // so that t + TickTime(n, rate) agrees with t.AddFrames(n, rate).
  TickTime(std::int64_t frames, const FrameRate& rate);

  constexpr std::int64_t GetTicks() const { return mTicks; }
  constexpr void SetTicks(std::int64_t ticks) { mTicks = ticks; }

  constexpr TickTime operator+(const TickTime& o) const { return TickTime(SaturatingAdd(mTicks, o.mTicks)); }
  constexpr TickTime operator-(const TickTime& o) const { return TickTime(SaturatingSub(mTicks, o.mTicks)); }
  constexpr TickTime operator-() const { return TickTime(SaturatingSub(0, mTicks)); }
  constexpr TickTime& operator+=(const TickTime& o) { mTicks = SaturatingAdd(mTicks, o.mTicks); return *this; }
  constexpr TickTime& operator-=(const TickTime& o) { mTicks = SaturatingSub(mTicks, o.mTicks); return *this; }
  constexpr auto operator<=>(const TickTime&) const = default;

  // Moves by whole frame durations (saturating); an invalid rate leaves the time as it is.
  TickTime& AddFrames(std::int64_t count, const FrameRate& rate);
  // To the start of the frame that holds the time (floor, negative times included); an
  // invalid rate leaves the time as it is.
  TickTime& AlignToFrame(const FrameRate& rate);
  // A time not on a frame boundary moves up to the next one; an invalid rate leaves it.
  TickTime& AlignToFrameCeil(const FrameRate& rate);
  // Whole frames in the time (floor); 0 for an invalid rate.
  std::int64_t ToFrame64(const FrameRate& rate) const;
  double ToSeconds() const { return double(mTicks) / double(kTicksPerSecond); }

 private:
  static constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
  }
  static constexpr std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
    return r;
  }

  std::int64_t mTicks = 0;
};

// Seconds and ticks, for example "1.500000 s (381024000000 ticks)".
std::ostream& operator<<(std::ostream& out, const TickTime& time);

inline constexpr TickTime kTickTime_Zero{0};
inline constexpr TickTime kTickTime_OneSecond{kTicksPerSecond};

enum TimeDisplayType : std::int32_t {
  kTimeDisplay_24Timecode = 100,
  kTimeDisplay_25Timecode = 101,
  kTimeDisplay_30DropTimecode = 102,     // 29.97, drop-frame
  kTimeDisplay_30NonDropTimecode = 103,  // 29.97, non-drop-frame labels
  kTimeDisplay_30Timecode = 104,
  kTimeDisplay_50Timecode = 105,
  kTimeDisplay_60DropTimecode = 106,     // 59.94, drop-frame
  kTimeDisplay_60NonDropTimecode = 107,  // 59.94, non-drop-frame labels
  kTimeDisplay_60Timecode = 108,
  kTimeDisplay_23976Timecode = 110,      // 23.976, 24-frame labels
  kTimeDisplay_MillisecondClock = 201,   // hh:mm:ss.mmm
  kTimeDisplay_Unknown = 999,
};

class TimeDisplay {
 public:
  constexpr TimeDisplay() = default;
  constexpr explicit TimeDisplay(std::int32_t type) : mType(type) {}
  constexpr std::int32_t GetType() const { return mType; }
  constexpr bool IsDropFrame() const {
    return mType == kTimeDisplay_30DropTimecode || mType == kTimeDisplay_60DropTimecode;
  }
  constexpr bool operator==(const TimeDisplay&) const = default;
  constexpr bool operator<(const TimeDisplay& o) const { return mType < o.mType; }

 private:
  std::int32_t mType = kTimeDisplay_Unknown;
};

// The frame duration of a display (one millisecond for 201); `fallback` for 999 and
// unknown codes.
FrameRate GetFrameRateForTimeDisplay(const TimeDisplay& display, const FrameRate& fallback);
// A display for a frame duration, the exact inverse of GetFrameRateForTimeDisplay:
// drop-frame (102/106) at 29.97/59.94 when `drop`, else 103/107; `fallback` when no
// display has that duration.
TimeDisplay GetTimeDisplayForFrameRate(const FrameRate& rate, bool drop, bool = true,
                                       std::int32_t fallback = kTimeDisplay_30DropTimecode, bool = false);

// Labels "HH:MM:SS:FF" (drop-frame displays write ';' at position 8) and, for 201,
// "hh:mm:ss.mmm". The display decides the frame numbering and drop-frame; ';' or ':' (and
// '.' or ',' before the frames) when reading is only syntax. The rate gives the frame
// duration; an invalid rate falls back to the display's own. 999 and unknown codes number
// frames at the rate's rounded frames per second, without drop-frame.
// A label is frame number times frame duration; a time gives the label of the frame that
// holds it (floor). Negative times carry a leading '-'; hours do not wrap.
// A label that drop-frame skips reads as the next existing frame ("00:01:00;00" as
// "00:01:00;02"). Unreadable text gives kTickTime_Invalid; a time that has no label (no
// usable rate) gives "--:--:--:--", which reads back as kTickTime_Invalid.
TickTime TimecodeToTime(const kivcore::UTF16String& text, const FrameRate& rate,
                        const TimeDisplay& display, std::uint32_t flags = 0);
TickTime TimecodeToTime(const std::string& text, const FrameRate& rate, const TimeDisplay& display,
                        std::uint32_t flags = 0);
kivcore::UTF16String TimeToTimecode(const TickTime& time, const FrameRate& rate,
                                    const TimeDisplay& display, std::uint32_t flags = 0);

// Between a time and its label fields (frames are milliseconds for 201). False when the
// fields or the rate are unusable.
bool HMSFToTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
                bool negative, const FrameRate& rate, const TimeDisplay& display, TickTime& out);
TickTime HMSFToTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
                    bool negative, const FrameRate& rate, const TimeDisplay& display);
bool TimeToHMSF(const TickTime& time, const FrameRate& rate, const TimeDisplay& display,
                std::int64_t& hours, std::int64_t& minutes, std::int64_t& seconds, std::int64_t& frames,
                bool& negative);

// Frames per second as a fraction (denominator 1 for whole rates); 0 for an invalid rate.
boost::rational<std::int64_t> FrameRateToRatio(const FrameRate& rate);
// Seconds as a fraction to ticks (truncated toward zero, saturating).
TickTime RatioTimeToTime(const boost::rational<std::int64_t>& seconds);

// Returned by TimecodeToTime for text it cannot read: the unset time of the caption model.
inline constexpr TickTime kTickTime_Invalid{-101606400000000000LL};

class PixelAspectRatio {
 public:
  constexpr PixelAspectRatio() = default;  // square
  constexpr PixelAspectRatio(std::uint32_t numerator, std::uint32_t denominator)
      : mNumerator(numerator), mDenominator(denominator) {}
  constexpr std::uint32_t GetNumerator() const { return mNumerator; }
  constexpr std::uint32_t GetDenominator() const { return mDenominator; }
  constexpr bool operator==(const PixelAspectRatio&) const = default;

 private:
  std::uint32_t mNumerator = 1;
  std::uint32_t mDenominator = 1;
};

inline constexpr PixelAspectRatio kPixelAspectRatio_Square{1, 1};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVNTSC{10, 11};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVNTSCWide{40, 33};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVPAL{59, 54};
inline constexpr PixelAspectRatio kPixelAspectRatio_DVPALWide{118, 81};
inline constexpr PixelAspectRatio kPixelAspectRatio_Unknown{0, 0};

}  // namespace kivmediatypes
