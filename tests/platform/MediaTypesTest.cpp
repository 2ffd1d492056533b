/*
 * Checks the time arithmetic behind timecodes: integer ticks, frame rates given as ticks per
 * frame, and displays that decide how frames are numbered. Labels are converted both ways, first
 * against a fixed table and then by running through long stretches of frames. Later tests cover
 * the separate hour, minute, second and frame fields, alignment to frames, saturation at the int64
 * limits, and the mapping between displays and rates. Bad text gives kTickTime_Invalid, and
 * unusable rates give neutral results.
 */
#include "kivmediatypes/MediaTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace kivmediatypes {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Cuts each UTF-16 unit to one char, which is lossless for the ASCII labels used here.
std::string Narrow(const kivcore::UTF16String& text) { return std::string(text.begin(), text.end()); }

// A display paired with the rate it is tested with. Both are needed since drop and non-drop
// displays share a rate.
struct DisplayRate {
  std::int32_t display;
  FrameRate rate;
};

// ---- Labels: a golden table read in both directions ----

struct LabelCase {
  std::int32_t display;
  FrameRate rate;
  const char* label;  // as written by TimeToTimecode
  // The first tick of the labelled frame, which is what reading the label must return.
  std::int64_t ticks;
};

// One frame lasts 1001/30000 s: 254016000000 ticks per second * 1001 / 30000 = 8475667200. The
// 59.94 frame below is half of that.
constexpr std::int64_t k2997 = 8475667200LL;
constexpr std::int64_t k5994 = 4237833600LL;

// Drop-frame skips label numbers, not frames. At 29.97, 00:02:00;02 is 2 * 1800 + 2 labels less 2
// * 2 skipped, so frame 3598, and ten minutes hold 18000 - 9 * 2 = 17982 frames. At 59.94 four
// labels go each time, giving 36000 - 9 * 4 = 35964.
const LabelCase kLabelCases[] = {
    // 29.97 drop-frame: 00 and 01 dropped each minute but every tenth.
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:00:00;00", 0},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:00:59;29", 1799 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:01:00;02", 1800 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:02:00;02", 3598 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:09:59;29", 17981 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:10:00;00", 17982 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:10:00;01", 17983 * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "00:11:00;02", (17982 + 1800) * k2997},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "01:00:00;00", 6 * 17982 * k2997},
    // 59.94 drop-frame: 00 to 03 dropped.
    {kTimeDisplay_60DropTimecode, kFrameRate_59_94, "00:00:59;59", 3599 * k5994},
    {kTimeDisplay_60DropTimecode, kFrameRate_59_94, "00:01:00;04", 3600 * k5994},
    {kTimeDisplay_60DropTimecode, kFrameRate_59_94, "00:10:00;00", 35964 * k5994},
    // Non-drop labels at the NTSC rates count every frame number.
    {kTimeDisplay_30NonDropTimecode, kFrameRate_29_97, "00:00:01:00", 30 * k2997},
    {kTimeDisplay_30NonDropTimecode, kFrameRate_29_97, "00:01:00:00", 1800 * k2997},
    {kTimeDisplay_60NonDropTimecode, kFrameRate_59_94, "00:01:00:00", 3600 * k5994},
    {kTimeDisplay_23976Timecode, kFrameRate_23_976, "00:00:01:00", 24 * 10594584000LL},
    {kTimeDisplay_23976Timecode, kFrameRate_23_976, "00:01:00:23", 1463 * 10594584000LL},
    // Whole rates.
    {kTimeDisplay_24Timecode, kFrameRate_24, "00:00:00:23", 23 * 10584000000LL},
    {kTimeDisplay_25Timecode, kFrameRate_25, "00:00:01:00", kTicksPerSecond},
    {kTimeDisplay_25Timecode, kFrameRate_25, "01:02:03:24", 93099 * 10160640000LL},
    {kTimeDisplay_30Timecode, kFrameRate_30, "00:00:01:00", kTicksPerSecond},
    {kTimeDisplay_50Timecode, kFrameRate_50, "00:00:00:49", 49 * 5080320000LL},
    {kTimeDisplay_60Timecode, kFrameRate_60, "00:00:00:59", 59 * 4233600000LL},
    // Hours do not wrap.
    {kTimeDisplay_25Timecode, kFrameRate_25, "25:00:00:00", 25 * 3600 * kTicksPerSecond},
    {kTimeDisplay_25Timecode, kFrameRate_25, "100:00:00:00", 100 * 3600 * kTicksPerSecond},
    // Negative times carry a leading '-'.
    {kTimeDisplay_25Timecode, kFrameRate_25, "-00:00:01:00", -kTicksPerSecond},
    {kTimeDisplay_30DropTimecode, kFrameRate_29_97, "-00:01:00;02", -1800 * k2997},
    // Millisecond clock.
    {kTimeDisplay_MillisecondClock, kFrameRate_Millisecond, "01:02:03.456", 3723456LL * 254016000LL},
    {kTimeDisplay_MillisecondClock, kFrameRate_Millisecond, "00:00:00.001", 254016000LL},
    {kTimeDisplay_MillisecondClock, kFrameRate_Millisecond, "-00:00:00.001", -254016000LL},
    // An unknown display numbers frames at the rate's rounded frames per second, no drop.
    {kTimeDisplay_Unknown, kFrameRate_29_97, "00:01:00:00", 1800 * k2997},
    {kTimeDisplay_Unknown, kFrameRate_Millisecond, "00:00:01:500", 1500 * 254016000LL},
};

TEST(MediaTypesTimecode, GoldenLabelsReadAndWrite) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(std::string(c.label) + " display " + std::to_string(c.display));
    const TimeDisplay display(c.display);
    // Reading must give the exact start tick of the frame, not merely some time within it.
    EXPECT_EQ(TimecodeToTime(std::string(c.label), c.rate, display).GetTicks(), c.ticks);
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(c.ticks), c.rate, display)), c.label);
    // Every time inside the frame (or millisecond) writes the same label.
    const std::int64_t step = display.GetType() == kTimeDisplay_MillisecondClock
                                  ? kFrameRate_Millisecond.GetTicksPerFrame()
                                  : c.rate.GetTicksPerFrame();
    // Adding step - 1 reaches the last tick of the same frame. For negative rows this requires
    // rounding down: one tick short of a frame after -1 s still writes -00:00:01:00.
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(c.ticks + step - 1), c.rate, display)), c.label);
  }
}

TEST(MediaTypesTimecode, SeparatorsAreSyntaxTheDisplayDecidesDropFrame) {
  struct Case {
    const char* text;
    std::int32_t display;
    FrameRate rate;
    std::int64_t frames;
  };
  // The expected time is a frame count. The skipped label 00:01:00;01 and the existing 00:01:00;02
  // both give frame 1800, because 1800 + 2 - 2 = 1800.
  const Case cases[] = {
      {"00:00:59:29", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      {"00;00;59;29", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      {"00:00:59.29", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      {"00:00:59,29", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      {" 00:00:59;29\t", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      {"0:0:59:29", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1799},
      // ';' on a non-drop display does not make it drop-frame.
      {"00:01:00;00", kTimeDisplay_30NonDropTimecode, kFrameRate_29_97, 1800},
      {"00:01:00;00", kTimeDisplay_30Timecode, kFrameRate_30, 1800},
      // ':' on a drop-frame display still reads drop-frame.
      {"00:10:00:00", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 17982},
      {"00:10:00:00", kTimeDisplay_60DropTimecode, kFrameRate_59_94, 35964},
      {"00:01:00:04", kTimeDisplay_60DropTimecode, kFrameRate_59_94, 3600},
      // Labels that drop-frame skips read as the next frame that exists.
      {"00:01:00;00", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1800},
      {"00:01:00;01", kTimeDisplay_30DropTimecode, kFrameRate_29_97, 1800},
      {"00:01:00;00", kTimeDisplay_60DropTimecode, kFrameRate_59_94, 3600},
      {"00:01:00;03", kTimeDisplay_60DropTimecode, kFrameRate_59_94, 3600},
      // Without a usable rate a display uses its own frame duration.
      {"00:00:59;29", kTimeDisplay_30DropTimecode, kFrameRate_Unset, 1799},
      {"00:00:01:00", kTimeDisplay_25Timecode, FrameRate(0), 25},
      // The display numbers the labels, the rate gives the frame duration.
      {"00:01:00;02", kTimeDisplay_30DropTimecode, kFrameRate_30, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Mirrors the fallback under test: an unusable rate is replaced by the display's own, so frame
    // 1799 is measured in 29.97 frames even when the rate is unset.
    const FrameRate duration = c.rate.IsValid() ? c.rate : GetFrameRateForTimeDisplay(TimeDisplay(c.display), {});
    EXPECT_EQ(TimecodeToTime(std::string(c.text), c.rate, TimeDisplay(c.display)), TickTime(c.frames, duration));
  }
  // The millisecond clock reads a decimal fraction and cuts digits past the milliseconds.
  const TimeDisplay clock(kTimeDisplay_MillisecondClock);
  // ",5" is a decimal fraction, so it means 500 milliseconds and not 5.
  EXPECT_EQ(TimecodeToTime(std::string("00:00:01,5"), kFrameRate_Millisecond, clock), TickTime(500, kFrameRate_Millisecond) + kTickTime_OneSecond);
  // The digits .2349 are cut to 234, not rounded, giving 1234 milliseconds in all.
  EXPECT_EQ(TimecodeToTime(std::string("00:00:01.2349"), kFrameRate_Millisecond, clock), TickTime(1234, kFrameRate_Millisecond));
  // The clock does not depend on the rate given.
  EXPECT_EQ(TimecodeToTime(std::string("00:00:01.500"), kFrameRate_29_97, clock), TickTime(1500, kFrameRate_Millisecond));
  EXPECT_EQ(TimecodeToTime(u"00:00:59;29", kFrameRate_29_97, TimeDisplay(kTimeDisplay_30DropTimecode)),
            TickTime(1799, kFrameRate_29_97));
}

TEST(MediaTypesTimecode, UnreadableTextGivesTheUnsetTime) {
  struct Case {
    const char* text;
    std::int32_t display;
  };
  // The rows break one rule at a time: the number of groups, minutes and seconds below 60, frames
  // below the display's count (24 is already too high at 23.976), the separators, and the sign. A
  // '.' may precede the last group but not the earlier ones, and the millisecond clock accepts no
  // ':' there.
  const Case cases[] = {
      {"", kTimeDisplay_30DropTimecode},
      {"   ", kTimeDisplay_30DropTimecode},
      {"abc", kTimeDisplay_30DropTimecode},
      {"00:00:00", kTimeDisplay_30DropTimecode},
      {"00:00:00:00:00", kTimeDisplay_30DropTimecode},
      {"00:60:00:00", kTimeDisplay_30DropTimecode},
      {"00:00:60:00", kTimeDisplay_30DropTimecode},
      {"00:00:00:30", kTimeDisplay_30DropTimecode},
      {"00:00:00:60", kTimeDisplay_60DropTimecode},
      {"00:00:00:25", kTimeDisplay_25Timecode},
      {"00:00:00:24", kTimeDisplay_23976Timecode},
      {"0a:00:00:00", kTimeDisplay_30DropTimecode},
      {"00:00:00:0x", kTimeDisplay_30DropTimecode},
      {"00::00:00", kTimeDisplay_30DropTimecode},
      {"00:00:00:", kTimeDisplay_30DropTimecode},
      {":00:00:00", kTimeDisplay_30DropTimecode},
      {"+00:00:00:00", kTimeDisplay_30DropTimecode},
      {"--00:00:00:00", kTimeDisplay_30DropTimecode},
      {"00 00:00:00", kTimeDisplay_30DropTimecode},
      {"00.00.00.00", kTimeDisplay_30DropTimecode},
      {"00:00:00/00", kTimeDisplay_30DropTimecode},
      {"1234567890123456789:00:00:00", kTimeDisplay_30DropTimecode},
      {"999999999999999999:00:00:00", kTimeDisplay_30DropTimecode},  // beyond the tick range
      {"01:02:03", kTimeDisplay_MillisecondClock},
      {"01:02:03:456", kTimeDisplay_MillisecondClock},
      {"01:02:03.", kTimeDisplay_MillisecondClock},
      {"01:02:03.4a6", kTimeDisplay_MillisecondClock},
      {"02:03.456", kTimeDisplay_MillisecondClock},
      {"00:00:01:00", kTimeDisplay_Unknown},  // with no rate an unknown display has no frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each display is read at its own rate, so rows fail because of their text. The unknown
    // display gets the unset rate back and has no frames to count.
    const FrameRate rate = GetFrameRateForTimeDisplay(TimeDisplay(c.display), kFrameRate_Unset);
    EXPECT_EQ(TimecodeToTime(std::string(c.text), rate, TimeDisplay(c.display)), kTickTime_Invalid);
  }
  // A digit outside ASCII is no digit.
  EXPECT_EQ(TimecodeToTime(u"00:00:0\u0661:00", kFrameRate_25, TimeDisplay(kTimeDisplay_25Timecode)),
            kTickTime_Invalid);
}

TEST(MediaTypesTimecode, EveryFrameRoundTripsThroughItsLabel) {
  struct Case {
    DisplayRate dr;
    std::int64_t frames;
  };
  // Eleven nominal minutes take the drop-frame rows over nine minutes that skip labels, the tenth
  // that does not, and the next that does. At 29.97 that minute starts at frame 17982 + 1800 =
  // 19782, inside the 19800 frames tried.
  const Case cases[] = {
      {{kTimeDisplay_30DropTimecode, kFrameRate_29_97}, 11 * 60 * 30},
      {{kTimeDisplay_60DropTimecode, kFrameRate_59_94}, 11 * 60 * 60},
      {{kTimeDisplay_30NonDropTimecode, kFrameRate_29_97}, 2 * 60 * 30},
      {{kTimeDisplay_23976Timecode, kFrameRate_23_976}, 2 * 60 * 24},
      {{kTimeDisplay_25Timecode, kFrameRate_25}, 2 * 60 * 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dr.display);
    const TimeDisplay display(c.dr.display);
    std::string previous;
    int failures = 0;
    // Stops after five failures, so one numbering error does not flood the output with thousands
    // of messages.
    for (std::int64_t frame = 0; frame < c.frames && failures < 5; ++frame) {
      const TickTime time(frame, c.dr.rate);
      const kivcore::UTF16String label = TimeToTimecode(time, c.dr.rate, display);
      const std::string narrow = Narrow(label);
      // Labels grow with the frames (fixed width), so none repeats and none is skipped back.
      if (TimecodeToTime(label, c.dr.rate, display) != time || narrow <= previous) {
        ADD_FAILURE() << "frame " << frame << " label " << narrow << " after " << previous;
        ++failures;
      }
      previous = narrow;
    }
  }
}

TEST(MediaTypesTimecode, WrittenFormHasSeparatorsAtTwoFiveAndEight) {
  const DisplayRate cases[] = {
      {kTimeDisplay_24Timecode, kFrameRate_24},          {kTimeDisplay_25Timecode, kFrameRate_25},
      {kTimeDisplay_30DropTimecode, kFrameRate_29_97},   {kTimeDisplay_30NonDropTimecode, kFrameRate_29_97},
      {kTimeDisplay_30Timecode, kFrameRate_30},          {kTimeDisplay_50Timecode, kFrameRate_50},
      {kTimeDisplay_60DropTimecode, kFrameRate_59_94},   {kTimeDisplay_60NonDropTimecode, kFrameRate_59_94},
      {kTimeDisplay_60Timecode, kFrameRate_60},          {kTimeDisplay_23976Timecode, kFrameRate_23_976},
      {kTimeDisplay_MillisecondClock, kFrameRate_Millisecond},
  };
  // 3723 seconds is 01:02:03, and the extra 12345 ticks put the time inside a frame rather than on
  // its boundary, so the alignment checked below has something to remove.
  const TickTime time(3723 * kTicksPerSecond + 12345);
  for (const DisplayRate& c : cases) {
    const TimeDisplay display(c.display);
    const std::string label = Narrow(TimeToTimecode(time, c.rate, display));
    SCOPED_TRACE(label);
    // Two digits in each of four fields and three separators make 11 characters. The clock has
    // three digits after the point and so 12.
    ASSERT_EQ(label.size(), display.GetType() == kTimeDisplay_MillisecondClock ? 12u : 11u);
    EXPECT_EQ(label[2], ':');
    EXPECT_EQ(label[5], ':');
    const char third = display.GetType() == kTimeDisplay_MillisecondClock ? '.' : (display.IsDropFrame() ? ';' : ':');
    EXPECT_EQ(label[8], third);
    // What is written reads back as the start of the frame that holds the time.
    const FrameRate unit = display.GetType() == kTimeDisplay_MillisecondClock ? kFrameRate_Millisecond : c.rate;
    EXPECT_EQ(TimecodeToTime(label, c.rate, display), TickTime(time).AlignToFrame(unit));
  }
}

TEST(MediaTypesTimecode, ExtremeTimesAndInvalidRatesNeverBreak) {
  const TimeDisplay drop(kTimeDisplay_30DropTimecode);
  // The last label of the tick range reads back as its frame.
  const TickTime last(kMax);
  EXPECT_EQ(TimecodeToTime(TimeToTimecode(last, kFrameRate_29_97, drop), kFrameRate_29_97, drop),
            TickTime(last).AlignToFrame(kFrameRate_29_97));
  // The tiniest rate and the far ends of the range give labels without overflow.
  for (const TickTime t : {TickTime(kMin), TickTime(kMax), kTickTime_Invalid}) {
    // A one-tick frame gives 254016000000 frames per second, while a frame of kMax - 1 ticks lasts
    // millions of seconds and rounds to zero frames per second. Both ends must still give a label.
    for (const FrameRate r : {FrameRate(1), FrameRate(kMax - 1), kFrameRate_59_94}) {
      for (const std::int32_t d : {kTimeDisplay_Unknown, kTimeDisplay_60DropTimecode, kTimeDisplay_MillisecondClock}) {
        const kivcore::UTF16String label = TimeToTimecode(t, r, TimeDisplay(d));
        EXPECT_FALSE(label.empty());
        // The result is ignored because these labels need not read back. The call just has to
        // finish.
        TimecodeToTime(label, r, TimeDisplay(d));
      }
    }
  }
  // No rate and no display rate: a placeholder that keeps the separator positions and
  // reads back as the unset time.
  for (const FrameRate bad : {kFrameRate_Unset, FrameRate(0), FrameRate(-5)}) {
    const kivcore::UTF16String label = TimeToTimecode(kTickTime_OneSecond, bad, TimeDisplay(kTimeDisplay_Unknown));
    EXPECT_EQ(Narrow(label), "--:--:--:--");
    EXPECT_EQ(TimecodeToTime(label, bad, TimeDisplay(kTimeDisplay_Unknown)), kTickTime_Invalid);
    // The outputs start at non-zero values and true, so the checks below show that a failed call
    // clears them.
    std::int64_t h = 1, m = 1, s = 1, f = 1;
    bool negative = true;
    EXPECT_FALSE(TimeToHMSF(kTickTime_OneSecond, bad, TimeDisplay(kTimeDisplay_Unknown), h, m, s, f, negative));
    EXPECT_EQ(h + m + s + f, 0);
    EXPECT_FALSE(negative);
  }
}

// ---- Fields ----

TEST(MediaTypesTimecode, HMSFFields) {
  const TimeDisplay drop(kTimeDisplay_30DropTimecode);
  TickTime out;
  // Frame 2 is the first label of minute one in drop-frame, so the fields 0, 1, 0, 2 mean frame
  // 1800.
  ASSERT_TRUE(HMSFToTime(0, 1, 0, 2, false, kFrameRate_29_97, drop, out));
  EXPECT_EQ(out, TickTime(1800, kFrameRate_29_97));
  // The sign is a separate flag for the whole time; the fields themselves stay positive.
  EXPECT_EQ(HMSFToTime(0, 0, 1, 0, true, kFrameRate_25, TimeDisplay(kTimeDisplay_25Timecode)), -kTickTime_OneSecond);
  // With the millisecond clock the last field counts milliseconds, so 456 is valid although it
  // exceeds any frame number here.
  EXPECT_EQ(HMSFToTime(1, 2, 3, 456, false, kFrameRate_Millisecond, TimeDisplay(kTimeDisplay_MillisecondClock)),
            TickTime(3723456, kFrameRate_Millisecond));

  struct Bad {
    std::int64_t h, m, s, f;
  };
  // Besides fields out of range, two rows overflow at different stages. kMax hours is too much to
  // turn into frames, while kMax / 3600 / 30 hours still fits as a frame count but not after
  // multiplying by the ticks per frame.
  for (const Bad& b : {Bad{-1, 0, 0, 0}, Bad{0, 60, 0, 0}, Bad{0, -1, 0, 0}, Bad{0, 0, 60, 0}, Bad{0, 0, 0, 30},
                       Bad{0, 0, 0, -1}, Bad{kMax, 0, 0, 0}, Bad{kMax / 3600 / 30, 0, 0, 0}}) {
    EXPECT_FALSE(HMSFToTime(b.h, b.m, b.s, b.f, false, kFrameRate_29_97, drop, out));
    // The form without an output argument reports the same failure as the unset time.
    EXPECT_EQ(HMSFToTime(b.h, b.m, b.s, b.f, false, kFrameRate_29_97, drop), kTickTime_Invalid);
  }
  EXPECT_FALSE(HMSFToTime(0, 0, 1, 0, false, kFrameRate_Unset, TimeDisplay(kTimeDisplay_Unknown), out));

  std::int64_t h = 0, m = 0, s = 0, f = 0;
  bool negative = false;
  ASSERT_TRUE(TimeToHMSF(TickTime(1800, kFrameRate_29_97), kFrameRate_29_97, drop, h, m, s, f, negative));
  EXPECT_EQ((std::array<std::int64_t, 4>{h, m, s, f}), (std::array<std::int64_t, 4>{0, 1, 0, 2}));
  EXPECT_FALSE(negative);
  // A time just before zero is in the frame before zero.
  ASSERT_TRUE(TimeToHMSF(TickTime(-1), kFrameRate_25, TimeDisplay(kTimeDisplay_25Timecode), h, m, s, f, negative));
  EXPECT_EQ((std::array<std::int64_t, 4>{h, m, s, f}), (std::array<std::int64_t, 4>{0, 0, 0, 1}));
  EXPECT_TRUE(negative);
}

// ---- Ticks and frames ----

TEST(MediaTypesTickTime, FrameAlignmentFloorsAndCeils) {
  const FrameRate r = kFrameRate_30;
  // At 30 frames per second this is 8467200000 ticks, the unit for the table below.
  const std::int64_t d = r.GetTicksPerFrame();
  struct Case {
    std::int64_t ticks, floor, ceil, frame;
  };
  // Plain integer division rounds toward zero and would put tick -1 in frame 0, while the table
  // expects frame -1 with floor -d and ceiling 0. kMin is not a multiple of d, so its frame is the
  // truncated quotient less one. Its floor and the ceiling of kMax lie outside int64 and stay at
  // the limit.
  const Case cases[] = {
      {0, 0, 0, 0},           {1, 0, d, 0},          {d, d, d, 1},          {d + 1, d, 2 * d, 1},
      {-1, -d, 0, -1},        {-d, -d, -d, -1},      {-d - 1, -2 * d, -d, -2},
      // Boundaries beyond the tick range clamp to it.
      {kMax, kMax - kMax % d, kMax, kMax / d}, {kMin, kMin, kMin - kMin % d, kMin / d - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(TickTime(c.ticks).AlignToFrame(r).GetTicks(), c.floor);
    EXPECT_EQ(TickTime(c.ticks).AlignToFrameCeil(r).GetTicks(), c.ceil);
    EXPECT_EQ(TickTime(c.ticks).ToFrame64(r), c.frame);
  }
  // Every time of one frame aligns to the same boundary.
  EXPECT_EQ(TickTime(5 * d + 3).AlignToFrame(r), TickTime(6 * d - 1).AlignToFrame(r));
}

TEST(MediaTypesTickTime, InvalidRatesLeaveTimesAlone) {
  // Zero and negative durations are refused along with the unset rate, which keeps them from being
  // used as divisors.
  for (const FrameRate bad : {kFrameRate_Unset, FrameRate(0), FrameRate(-1), FrameRate(kMin)}) {
    EXPECT_FALSE(bad.IsValid());
    const TickTime t(123456789);
    EXPECT_EQ(TickTime(t).AlignToFrame(bad), t);
    EXPECT_EQ(TickTime(t).AlignToFrameCeil(bad), t);
    EXPECT_EQ(TickTime(t).AddFrames(1, bad), t);
    EXPECT_EQ(t.ToFrame64(bad), 0);
    // Seven frames of an unusable rate give time zero, not the unset time.
    EXPECT_EQ(TickTime(7, bad), kTickTime_Zero);
    EXPECT_EQ(FrameRateToRatio(bad), boost::rational<std::int64_t>(0));
  }
  EXPECT_TRUE(kFrameRate_Unset.IsUnset());
}

TEST(MediaTypesTickTime, ArithmeticSaturates) {
  const FrameRate r = kFrameRate_29_97;
  EXPECT_EQ(TickTime(3, r).GetTicks(), 3 * r.GetTicksPerFrame());
  // The product of frames and ticks per frame must clamp rather than wrap, or a huge frame count
  // could come out with the wrong sign.
  EXPECT_EQ(TickTime(kMax, r).GetTicks(), kMax);
  EXPECT_EQ(TickTime(kMin, r).GetTicks(), kMin);
  EXPECT_EQ(TickTime(kMax - 1).AddFrames(1, r).GetTicks(), kMax);
  EXPECT_EQ(TickTime(kMin + 1).AddFrames(-1, r).GetTicks(), kMin);
  // The offset alone is far below the range, so the small positive start makes no difference.
  EXPECT_EQ(TickTime(10).AddFrames(kMin, r).GetTicks(), kMin);
  EXPECT_EQ(TickTime(10).AddFrames(-1, r).GetTicks(), 10 - r.GetTicksPerFrame());

  EXPECT_EQ((TickTime(kMax) + TickTime(1)).GetTicks(), kMax);
  EXPECT_EQ((TickTime(kMin) - TickTime(1)).GetTicks(), kMin);
  EXPECT_EQ((TickTime(kMin) + TickTime(kMin)).GetTicks(), kMin);
  // The exact result is 2^63, one more than int64 can hold, so it stops at kMax. Negating kMin
  // meets the same limit.
  EXPECT_EQ((TickTime(0) - TickTime(kMin)).GetTicks(), kMax);
  EXPECT_EQ((-TickTime(kMin)).GetTicks(), kMax);
  TickTime t(kMax);
  t += TickTime(5);
  EXPECT_EQ(t.GetTicks(), kMax);
  // Going from the clamped kMax to zero shows that saturation stores an ordinary value with no
  // hidden excess.
  t -= TickTime(kMax);
  EXPECT_EQ(t, kTickTime_Zero);
  t -= TickTime(kMin);
  EXPECT_EQ(t.GetTicks(), kMax);
  // Evaluated at compile time, where signed overflow is an error, so the addition has to detect
  // the limit before it adds.
  static_assert((TickTime(kMax) + TickTime(kMax)).GetTicks() == kMax);
  static_assert((TickTime(2) - TickTime(5)).GetTicks() == -3);
}

TEST(MediaTypesTickTime, StreamsSecondsAndTicks) {
  const auto text = [](TickTime t) {
    std::ostringstream out;
    out << t;
    return out.str();
  };
  // 381024000000 / 254016000000 is 1.5 seconds.
  EXPECT_EQ(text(TickTime(381024000000LL)), "1.500000 s (381024000000 ticks)");
  // The time rounds to zero seconds at six decimals but keeps its sign, and the tick count shows
  // the exact value.
  EXPECT_EQ(text(TickTime(-1)), "-0.000000 s (-1 ticks)");
  EXPECT_EQ(text(TickTime(kMin)), "-36310201.077313 s (-9223372036854775808 ticks)");
}

// ---- Displays and rates ----

TEST(MediaTypesDisplay, RatesOfDisplaysAndTheirInverse) {
  // Durations are written out as numbers instead of using the kFrameRate constants, so a changed
  // constant would fail here too.
  const DisplayRate table[] = {
      {kTimeDisplay_24Timecode, FrameRate(10584000000LL)},       {kTimeDisplay_25Timecode, FrameRate(10160640000LL)},
      {kTimeDisplay_30DropTimecode, FrameRate(8475667200LL)},    {kTimeDisplay_30NonDropTimecode, FrameRate(8475667200LL)},
      {kTimeDisplay_30Timecode, FrameRate(8467200000LL)},        {kTimeDisplay_50Timecode, FrameRate(5080320000LL)},
      {kTimeDisplay_60DropTimecode, FrameRate(4237833600LL)},    {kTimeDisplay_60NonDropTimecode, FrameRate(4237833600LL)},
      {kTimeDisplay_60Timecode, FrameRate(4233600000LL)},        {kTimeDisplay_23976Timecode, FrameRate(10594584000LL)},
      {kTimeDisplay_MillisecondClock, FrameRate(254016000LL)},
  };
  for (const DisplayRate& e : table) {
    SCOPED_TRACE(e.display);
    const TimeDisplay display(e.display);
    EXPECT_EQ(GetFrameRateForTimeDisplay(display, kFrameRate_Unset), e.rate);
    // The drop flag is taken from the display because 29.97 and 59.94 each belong to two displays,
    // and the rate alone could not tell them apart.
    EXPECT_EQ(GetTimeDisplayForFrameRate(e.rate, display.IsDropFrame(), true, kTimeDisplay_Unknown, false), display);
  }
  // Displays without a rate of their own return the fallback passed in.
  for (const std::int32_t other : {std::int32_t{kTimeDisplay_Unknown}, 109, 0, -1}) {
    EXPECT_EQ(GetFrameRateForTimeDisplay(TimeDisplay(other), kFrameRate_25), kFrameRate_25);
  }
  // Drop only matters where a drop-frame display exists.
  EXPECT_EQ(GetTimeDisplayForFrameRate(kFrameRate_24, true, true, kTimeDisplay_30DropTimecode, false).GetType(),
            kTimeDisplay_24Timecode);
  EXPECT_EQ(GetTimeDisplayForFrameRate(kFrameRate_29_97, false, true, kTimeDisplay_30DropTimecode, false).GetType(),
            kTimeDisplay_30NonDropTimecode);
  // None of these has a display, so the given default comes back. The second is 8475 ticks longer
  // than a 29.97 frame, so a near match is not accepted.
  for (const FrameRate none : {FrameRate(20321280000LL), FrameRate(8475675675LL), kFrameRate_Unset, FrameRate(0)}) {
    EXPECT_EQ(GetTimeDisplayForFrameRate(none, true, true, kTimeDisplay_30DropTimecode, false).GetType(),
              kTimeDisplay_30DropTimecode);
  }
  EXPECT_TRUE(TimeDisplay(kTimeDisplay_60DropTimecode).IsDropFrame());
  EXPECT_FALSE(TimeDisplay(kTimeDisplay_60NonDropTimecode).IsDropFrame());
  EXPECT_EQ(TimeDisplay().GetType(), kTimeDisplay_Unknown);
  EXPECT_TRUE(TimeDisplay(kTimeDisplay_30DropTimecode) < TimeDisplay(kTimeDisplay_30NonDropTimecode));
}

TEST(MediaTypesDisplay, RatesAsExactFractions) {
  using R = boost::rational<std::int64_t>;
  // Ticks per second over ticks per frame, 254016000000 / 8475667200, reduces to exactly
  // 30000/1001 with no rounding.
  EXPECT_EQ(FrameRateToRatio(kFrameRate_29_97), R(30000, 1001));
  EXPECT_EQ(FrameRateToRatio(kFrameRate_59_94), R(60000, 1001));
  EXPECT_EQ(FrameRateToRatio(kFrameRate_23_976), R(24000, 1001));
  EXPECT_EQ(FrameRateToRatio(kFrameRate_30), R(30));
  EXPECT_EQ(FrameRateToRatio(kFrameRate_25).denominator(), 1);
  EXPECT_EQ(FrameRateToRatio(kFrameRate_Millisecond), R(1000));
  // 20321280000 ticks is two 25 fps frames, hence 12.5 frames per second as a fraction.
  EXPECT_EQ(FrameRateToRatio(FrameRate(20321280000LL)), R(25, 2));

  // A 30-frame rate slowed by 1000/1001 is exactly the 29.97 frame duration.
  const R perFrame = R(1) / (FrameRateToRatio(kFrameRate_30) * R(1000, 1001));
  // The period is 1001/30000 s, and multiplied by 254016000000 it is a whole number of ticks, so
  // nothing is lost to truncation.
  EXPECT_EQ(RatioTimeToTime(perFrame).GetTicks(), kFrameRate_29_97.GetTicksPerFrame());
  for (const FrameRate r : {kFrameRate_23_976, kFrameRate_59_94, kFrameRate_50}) {
    EXPECT_EQ(RatioTimeToTime(R(1) / FrameRateToRatio(r)).GetTicks(), r.GetTicksPerFrame());
  }
  // Truncated toward zero, saturating.
  EXPECT_EQ(RatioTimeToTime(R(1, 11)).GetTicks(), 23092363636LL);
  // The exact value is about -23092363636.36. Rounding down would give a final 7, unlike the frame
  // functions, which do round down.
  EXPECT_EQ(RatioTimeToTime(R(-1, 11)).GetTicks(), -23092363636LL);
  EXPECT_EQ(RatioTimeToTime(R(kMax)).GetTicks(), kMax);
  // Seconds near the int64 limits leave the range once scaled to ticks, so they clamp on the side
  // of their sign.
  EXPECT_EQ(RatioTimeToTime(R(kMin + 1)).GetTicks(), kMin);
  EXPECT_EQ(RatioTimeToTime(R(0)), kTickTime_Zero);
}

TEST(MediaTypesAspect, DefaultIsSquare) {
  EXPECT_EQ(PixelAspectRatio(), kPixelAspectRatio_Square);
  EXPECT_EQ(kPixelAspectRatio_DVNTSC, PixelAspectRatio(10, 11));
  // Numerator and denominator are checked separately, so both the stored values and their order
  // are fixed.
  EXPECT_EQ(kPixelAspectRatio_DVPAL.GetNumerator(), 59u);
  EXPECT_EQ(kPixelAspectRatio_DVPAL.GetDenominator(), 54u);
  EXPECT_FALSE(kPixelAspectRatio_Unknown == kPixelAspectRatio_Square);
}

}  // namespace
}  // namespace kivmediatypes
