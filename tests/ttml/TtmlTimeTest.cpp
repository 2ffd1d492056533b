/*
 * Checks how time expressions become ticks, and how the timing attributes of a tt element become
 * the TtmlTiming that those expressions are read with. Some tests fill the timing by hand through
 * Timing; others parse a root element through ReadOlder or call ReadDocumentTiming for the newer
 * path. Times are compared exactly, so a change of a single tick fails. Text without a usable time
 * is expected to give zero, and times too large to hold are expected to clamp to INT64_MAX.
 */
#include "ttml/read/TtmlTime.h"

#include <gtest/gtest.h>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::kTicksPerSecond;
using kivmediatypes::TickTime;

// Sets three fields and leaves the rest of TtmlTiming at its defaults, so no tick rate is given to
// the expressions that use one.
TtmlTiming Timing(FrameRate rate, TimeBase base, std::int32_t display = kivmediatypes::kTimeDisplay_25Timecode) {
  TtmlTiming timing;
  timing.frameDuration = rate;
  timing.timeBase = base;
  timing.timeDisplay = kivmediatypes::TimeDisplay(display);
  return timing;
}

TEST(TtmlTimeTest, OffsetTimesAreExactToTheTick) {
  const TtmlTiming at25 = Timing(kivmediatypes::kFrameRate_25, kTimeBase_SMPTE);
  const TtmlTiming unknown = Timing(kivmediatypes::kFrameRate_Unset, kTimeBase_SMPTE);
  struct Case {
    const char* text;
    // The cases hold references, so the timings must be declared before the table and outlive it.
    const TtmlTiming& timing;
    std::int64_t ticks;
  };
  // A bare number counts as seconds. Frames without a known rate are counted at 30 a second, so
  // "10f" is 10/30 s there but 10/25 = 0.4 s at 25 frames.
  const Case cases[] = {
      {"1.5s", at25, kTicksPerSecond * 3 / 2},
      {"0.7s", at25, kTicksPerSecond * 7 / 10},  // a double product would lose a tick
      {"500ms", at25, kTicksPerSecond / 2},
      {"2m", at25, 120 * kTicksPerSecond},
      {"1h", at25, 3600 * kTicksPerSecond},
      {"12", at25, 12 * kTicksPerSecond},
      {"10f", at25, 4 * kTicksPerSecond / 10},
      {"10f", unknown, kTicksPerSecond / 3},
      {"5t", unknown, 5 * kTicksPerSecond},  // tick rate 1 without frame and tick rates
      {"s", at25, 0},
      {"abc", at25, 0},
      {"", at25, 0},
      {"-2s", at25, -2 * kTicksPerSecond},
      {"1e3ms", at25, kTicksPerSecond},
      {"1e999s", at25, 0},  // no number the reader can hold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTimeExpression(U(c.text), c.timing).GetTicks(), c.ticks) << c.text;
  }
  // Beyond the range of a time: clamped, no undefined conversion.
  EXPECT_EQ(ParseTimeExpression(u"1e300s", at25).GetTicks(), INT64_MAX);
  // Unlike 1e999, which no double can hold and which reads as zero, this is a valid number whose
  // tick count passes 64 bits. At 254016000000 ticks a second the limit is about 36.3 million
  // seconds, or roughly 10,086 hours.
  EXPECT_EQ(ParseTimeExpression(u"99999999999999999h", at25).GetTicks(), INT64_MAX);
}

// Digits after the point are a decimal fraction, not a count of milliseconds or frames: ".5",
// ".50", ".500" and ".5000" all mean half a second, under SMPTE time as well.
TEST(TtmlTimeTest, ClockFractionsAreDecimalInEveryTimeBase) {
  for (TimeBase base : {kTimeBase_SMPTE, kTimeBase_Media, kTimeBase_Clock}) {
    const TtmlTiming timing = Timing(kivmediatypes::kFrameRate_Millisecond, base, 201);
    EXPECT_EQ(ParseTimeExpression(u"00:00:01.500", timing), Seconds(1.5)) << base;
    EXPECT_EQ(ParseTimeExpression(u"00:00:01.5", timing), Seconds(1.5)) << base;
    EXPECT_EQ(ParseTimeExpression(u"00:00:01.50", timing), Seconds(1.5)) << base;
    EXPECT_EQ(ParseTimeExpression(u"00:00:01.5000", timing), Seconds(1.5)) << base;
    EXPECT_EQ(ParseTimeExpression(u"00:01:02", timing), Seconds(62)) << base;
  }
  // Hours far beyond 32 bits saturate instead of overflowing.
  EXPECT_EQ(ParseTimeExpression(u"9999999999999:00:00", Timing(kivmediatypes::kFrameRate_25, kTimeBase_SMPTE)).GetTicks(),
            INT64_MAX);
}

TEST(TtmlTimeTest, FramesAndMediaClock) {
  const TtmlTiming smpte = Timing(kivmediatypes::kFrameRate_25, kTimeBase_SMPTE);
  // One frame at 25 a second lasts 0.04 s, so the expected time is 1.04 s.
  EXPECT_EQ(ParseTimeExpression(u"00:00:01:01", smpte), Seconds(1) + TickTime(1, kivmediatypes::kFrameRate_25));
  const TtmlTiming media = Timing(kivmediatypes::kFrameRate_25, kTimeBase_Media);
  EXPECT_EQ(ParseTimeExpression(u"00:00:01:10", media), Seconds(1) + TickTime(10, kivmediatypes::kFrameRate_25));
  // Two fields are too few for a clock time, so the result is zero and not 62 s. In the next check
  // a frames field without a frame rate likewise zeroes the whole time, including its full second.
  EXPECT_EQ(ParseTimeExpression(u"01:02", media), TickTime(0));
  EXPECT_EQ(ParseTimeExpression(u"00:00:01:00", Timing(kivmediatypes::kFrameRate_Unset, kTimeBase_SMPTE)),
            TickTime(0));
}

// Clock fields are cut as the text tokenizer cuts them: ';' counts as ':', a run of
// separators as one, and one at the end ends the text; fields that are not plain digits read
// as the general number reader reads them.
TEST(TtmlTimeTest, ClockFieldsAreCutLikeTokens) {
  const TtmlTiming media = Timing(kivmediatypes::kFrameRate_Millisecond, kTimeBase_Media, 201);
  const TtmlTiming media25 = Timing(kivmediatypes::kFrameRate_25, kTimeBase_Media);
  struct Case {
    const char* text;
    const TtmlTiming& timing;
    TickTime time;
  };
  // A leading run still leaves one empty field that reads as zero, so "::1:2" is 0 h 1 min 2 s =
  // 62 s, while a trailing run adds nothing. A leading space or plus sign is accepted, a field
  // such as "x" counts as zero, and a fifth field makes the whole time zero.
  const Case cases[] = {
      {"00;01;02", media, Seconds(62)},
      {"00::01:02", media, Seconds(62)},
      {"00:01:02:", media, Seconds(62)},
      {"::1:2", media, Seconds(62)},
      {"00:01:02::", media, Seconds(62)},
      {" 1:+2:3.5", media, Seconds(3600 + 120 + 3.5)},
      {"0:x:3", media, Seconds(3)},
      {"00:00:01;10", media25, Seconds(1) + TickTime(10, kivmediatypes::kFrameRate_25)},
      {"0:0:0:0:1", media25, TickTime(0)},
      {"0000000000000000001:0:0", media, Seconds(3600)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeExpression(U(c.text), c.timing), c.time) << c.text;
}

struct TimingCase {
  const char* attributes;
  std::int64_t ticksPerFrame;
  std::int32_t display;
};

// The attributes must keep the element well formed, because the parsed document is dereferenced
// directly. The timing is returned by value, so it stays valid after the document is gone.
TtmlTiming ReadOlder(const std::string& attributes) {
  TestDocument document("<tt xmlns='http://www.w3.org/ns/ttml' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' " +
                        attributes + "/>");
  TtmlTiming timing;
  ReadTimingParameters(document.Get()->getDocumentElement(), timing);
  return timing;
}

TEST(TtmlTimeTest, TimingParametersOfTheOlderPath) {
  // With 254016000000 ticks a second, 30 frames give 8467200000 ticks each, and 30 x 1000/1001
  // frames give 8475667200. A missing or zero rate leaves the 30-frame default. At 25 frames
  // dropNTSC changes nothing: the display stays 101, as with nonDrop.
  const TimingCase cases[] = {
      {"", 8467200000, 104},
      {"ttp:frameRate='25' ttp:timeBase='smpte' ttp:dropMode='nonDrop'", 10160640000, 101},
      {"ttp:frameRate='30' ttp:frameRateMultiplier='1000 1001' ttp:dropMode='dropNTSC'", 8475667200, 102},
      {"ttp:frameRate='25' ttp:dropMode='dropNTSC'", 10160640000, 101},
      {"ttp:frameRate='1000'", 254016000, 201},
      {"ttp:frameRate='0'", 8467200000, 104},
      // A frame shorter than one tick is no rate: the default stays.
      {"ttp:frameRate='1e300'", 8467200000, 104},
      {"ttp:frameRate='30' ttp:frameRateMultiplier='9223372036854775807 1'", 8467200000, 104},
      {"ttp:frameRate='30' ttp:frameRateMultiplier='0 1'", 8467200000, 104},
  };
  for (const TimingCase& c : cases) {
    const TtmlTiming timing = ReadOlder(c.attributes);
    EXPECT_EQ(timing.frameDuration.GetTicksPerFrame(), c.ticksPerFrame) << c.attributes;
    EXPECT_EQ(timing.timeDisplay.GetType(), c.display) << c.attributes;
  }
  // The value is matched with its case, so "Media" in the next check is not recognised and the
  // SMPTE default stays.
  EXPECT_EQ(ReadOlder("ttp:timeBase='media'").timeBase, kTimeBase_Media);
  EXPECT_EQ(ReadOlder("ttp:timeBase='Media'").timeBase, kTimeBase_SMPTE);
}

TEST(TtmlTimeTest, TickMetricFollowsTickRateElseFrameRateTimesSubFrames) {
  struct Case {
    const char* attributes;
    const char* expression;
    double seconds;
  };
  // 15000000 / 10000000 is 1.5 s and 50 / 25 is 2 s; two sub-frames double the rate to 50, so the
  // same 50 ticks last 1 s. With no rate given a tick is one second, although the frame duration
  // itself defaults to 30 frames.
  const Case cases[] = {
      {"ttp:tickRate='10000000'", "15000000t", 1.5},
      {"ttp:frameRate='25'", "50t", 2.0},
      {"ttp:frameRate='25' ttp:subFrameRate='2'", "50t", 1.0},
      {"", "5t", 5.0},
      {"ttp:tickRate='0'", "5t", 5.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTimeExpression(U(c.expression), ReadOlder(c.attributes)), Seconds(c.seconds)) << c.attributes;
  }
}

// A false return means the rate was assumed: 25 frames for a plain document and 29.97 for a SMPTE
// one, where the older path falls back to 30. A zero rate counts as missing. The given flag
// concerns the pixel aspect ratio alone, not the frame rate.
TEST(TtmlTimeTest, NewerPathAssumesARateAndSaysSo) {
  for (const char* attributes : {"", "ttp:frameRate='0'"}) {
    TestDocument document(std::string("<tt xmlns='http://www.w3.org/ns/ttml' "
                                      "xmlns:ttp='http://www.w3.org/ns/ttml#parameter' ") +
                          attributes + "/>");
    TtmlTiming timing;
    kivmediatypes::PixelAspectRatio aspect;
    bool given = false;
    EXPECT_FALSE(ReadDocumentTiming(document.Get()->getDocumentElement(), kTtmlDocumentKind_Plain, timing, aspect, given));
    EXPECT_EQ(timing.frameDuration, kivmediatypes::kFrameRate_25);
    EXPECT_EQ(timing.timeDisplay.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
    TtmlTiming smpte;
    EXPECT_FALSE(ReadDocumentTiming(document.Get()->getDocumentElement(), kTtmlDocumentKind_SMPTE, smpte, aspect, given));
    EXPECT_EQ(smpte.frameDuration, kivmediatypes::kFrameRate_29_97);
    EXPECT_FALSE(given);
  }
  TestDocument document("<tt xmlns='http://www.w3.org/ns/ttml' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
                        "ttp:frameRate='25' ttp:pixelAspectRatio='4 3'/>");
  TtmlTiming timing;
  kivmediatypes::PixelAspectRatio aspect;
  bool given = false;
  EXPECT_TRUE(ReadDocumentTiming(document.Get()->getDocumentElement(), kTtmlDocumentKind_Plain, timing, aspect, given));
  EXPECT_TRUE(given);
  EXPECT_EQ(aspect, kivmediatypes::PixelAspectRatio(4, 3));
}

}  // namespace
}  // namespace kivcaptioning::test
