#include "cea708/Caption708Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cea708/Caption708EncoderTestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::Anchored;
using testutil::Blocks;
using testutil::Encode708;
using testutil::Line708;
using testutil::MakeCaption;
using testutil::Seconds;
using testutil::Tracks;

constexpr FrameRate k30 = kivmediatypes::kFrameRate_30;
using Lines = std::vector<std::string>;

std::shared_ptr<Caption> Hello(CaptionType type, const kivcore::UTF16String& text, double begin = 10, double end = 12) {
  return MakeCaption(Seconds(begin), Seconds(end), type,
                     {Line708(10, 14, text, Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft))});
}

TEST(Caption708EncoderTest, FrameRatesSnapToTheLongestSupportedDurationNotLonger) {
  const CaptionTrackList tracks;
  struct Row {
    std::int64_t given;
    std::int64_t snapped;
  };
  const Row rows[] = {
      {8475667200, 8475667200},
      {8470000000, 8467200000},
      {4000000000, 4233600000},
      {FrameRate::kUnsetTicks, 10594584000},
      {20000000000, 10594584000},
      {5080320000, 5080320000},
      {0, 4233600000},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Caption708Encoder(tracks, FrameRate(row.given)).GetFrameRate().GetTicksPerFrame(), row.snapped)
        << row.given;
  }
}

TEST(Caption708EncoderTest, TheClockPutsOneChunkOnEachFrameAndTheFirstAtAFrameWins) {
  Caption708Encoder encoder(CaptionTrackList(), k30);
  Caption708CommandMap commands;
  encoder.SetCommandTime(TickTime(5, k30) + TickTime(7));
  encoder.EmitCommand({0x01}, commands);
  encoder.EmitCommand({0x02}, commands);
  encoder.SetCommandTime(TickTime(5, k30));
  encoder.EmitCommand({0x03}, commands);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands.at(TickTime(5, k30))->mData, BinaryData{0x01});
  EXPECT_EQ(commands.at(TickTime(6, k30))->mData, BinaryData{0x02});
  EXPECT_EQ(commands.at(TickTime(6, k30))->mTime, TickTime(6, k30));
  EXPECT_EQ(encoder.GetCommandTime(), TickTime(6, k30));
}

// The worked examples: HELLO as a pop-on caption and HI as a roll-up-2 caption, each from
// 10 s to 12 s on service 1 at 30 frames per second.
TEST(Caption708EncoderTest, WorkedPopOnAndRollUpExamples) {
  EXPECT_EQ(Encode708(Tracks({{kStreamFormat_708_Service1, {Hello(kCaptionType_PopOn, u"HELLO")}}}), k30),
            (Lines{"210: 22 8C FF", "211: 27 98 00 4B 00 60 0E 11", "212: 2D 91 3F C0 00 92 00 0A 48 45 4C 4C 4F 03",
                   "300: 24 88 00 8B FF", "360: 22 8C FF"}));
  EXPECT_EQ(Encode708(Tracks({{kStreamFormat_708_Service1, {Hello(kCaptionType_RollUp2, u"HI")}}}), k30),
            (Lines{"300: 2D 8C FF 98 20 4B 00 61 1F 11 92 01 00 0D", "301: 2A 91 3F C0 00 92 01 0A 48 49 03",
                   "360: 22 8C FF"}));
  // Service 3 takes the header 0x60 plus the size.
  EXPECT_EQ(Encode708(Tracks({{kStreamFormat_708_Service3, {Hello(kCaptionType_RollUp2, u"HI")}}}), k30)[2],
            "360: 62 8C FF");
}

TEST(Caption708EncoderTest, NothingToEncodeGivesNoChunks) {
  DataChunkVector out{DataChunkPtr(new DataChunk())};
  EXPECT_TRUE(Encode708Captions(CaptionTrackList(), k30, out));
  EXPECT_TRUE(Encode708Captions(Tracks({{kStreamFormat_608_CC1, {Hello(kCaptionType_PopOn, u"A")}}}), k30, out));
  EXPECT_EQ(out.size(), 1u);
  ASSERT_TRUE(Encode708Captions(Tracks({{kStreamFormat_708_Service2, {Hello(kCaptionType_PopOn, u"A")}}}), k30, out));
  ASSERT_EQ(out.size(), 6u);
  for (std::size_t i = 2; i < out.size(); ++i) EXPECT_LT(out[i - 1]->mTime, out[i]->mTime);
}

TEST(Caption708EncoderTest, FirstPopOnCaptionBeforeThreeSecondsIsPreparedFromZero) {
  const auto lines = Encode708(Tracks({{kStreamFormat_708_Service1, {Hello(kCaptionType_PopOn, u"A", 1, 2)}}}), k30);
  EXPECT_EQ(lines.front(), "0: 22 8C FF");
}

// Back-to-back pop-on captions: the first stays up until the second's flip clears it; with a
// gap of three frames or more it is deleted at its end, before the second is prepared.
TEST(Caption708EncoderTest, PopOnGapDecidesWhetherTheFirstIsDeletedAtItsEnd) {
  for (const int gap : {2, 3}) {
    SCOPED_TRACE(gap);
    const auto first = Hello(kCaptionType_PopOn, u"ONE", 10, 12);
    const auto second = MakeCaption(Seconds(12) + TickTime(gap, k30), Seconds(14), kCaptionType_PopOn,
                                    {Line708(0, 14, u"TWO", Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft))});
    const auto lines = Encode708(Tracks({{kStreamFormat_708_Service1, {first, second}}}), k30);
    ASSERT_GE(lines.size(), 8u);
    if (gap == 2) {
      // Prepared in window 1 from the first's end, while window 0 shows; the flip clears it.
      EXPECT_EQ(lines[4], "360: 22 8C FE");
      EXPECT_EQ(lines[5].substr(0, 11), "361: 27 99 ");
      EXPECT_EQ(lines[7], "363: 24 88 01 8B FF");
    } else {
      EXPECT_EQ(lines[4], "360: 22 8C FF");
      EXPECT_EQ(lines[5].substr(0, 11), "361: 27 99 ");
      EXPECT_EQ(lines[7], "363: 24 88 00 8B FF");
    }
  }
}

// A pop-on caption followed by a roll-up or paint-on caption goes at its own end (3 s, frame
// 90), not when the next caption defines its window; one followed at once leaves the delete
// to the next caption.
TEST(Caption708EncoderTest, PopOnBeforeRollUpOrPaintOnIsDeletedAtItsEnd) {
  for (const CaptionType type : {kCaptionType_RollUp2, kCaptionType_PaintOn}) {
    SCOPED_TRACE(type);
    const auto lines = Encode708(
        Tracks({{kStreamFormat_708_Service1, {Hello(kCaptionType_PopOn, u"ONE", 1, 3), Hello(type, u"TWO", 4.5, 6)}}}),
        k30);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "90: 22 8C FF"), lines.end());
    const auto close = Encode708(
        Tracks({{kStreamFormat_708_Service1, {Hello(kCaptionType_PopOn, u"ONE", 1, 3), Hello(type, u"TWO", 3, 6)}}}),
        k30);
    EXPECT_EQ(std::find(close.begin(), close.end(), "90: 22 8C FF"), close.end());
  }
}

// Window slots by the caption's index: 0 and 1 alternate; with an empty caption between
// them the second takes the next even slot.
TEST(Caption708EncoderTest, WindowsAlternateByCaptionIndex) {
  Caption708Encoder encoder(CaptionTrackList(), k30);
  Encode708WindowSet& set = encoder.GetWindowSet();
  ASSERT_TRUE(set.AllocateWindow(0));
  EXPECT_EQ(set.mCurrentWindow, 0);
  ASSERT_TRUE(set.AllocateWindow(1));
  EXPECT_EQ(set.mCurrentWindow, 1);
  ASSERT_TRUE(set.AllocateWindow(2));
  EXPECT_EQ(set.mCurrentWindow, 2);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(set.AllocateWindow(1));
  EXPECT_EQ(set.mCurrentWindow, 6);  // odd slots full: the first free slot
  EXPECT_FALSE(set.AllocateWindow(0));
  EXPECT_EQ(set.mWindows[3]->mWindowID, 3);
}

// After a flip the windows that were shown are hidden under their own ids, as the decoder
// has them; the next caption's DeleteWindows of the hidden windows frees their slots.
TEST(Caption708EncoderTest, PopOnFlipHidesTheShownWindowsUnderTheirIds) {
  Caption708Encoder encoder(CaptionTrackList(), k30);
  Caption708CommandMap commands;
  Encode708WindowSet& set = encoder.GetWindowSet();
  ASSERT_TRUE(set.AllocateWindow(0));
  set.mWindows[0]->mVisible = true;
  ASSERT_TRUE(set.AllocateWindow(1));
  encoder.EmitPopOnFlip(commands);
  EXPECT_EQ(commands.begin()->second->mData, testutil::Hex("88 01 8B FF"));
  ASSERT_TRUE(set.mWindows[0] && set.mWindows[1]);
  EXPECT_EQ(set.mWindows[0]->mWindowID, 0);
  EXPECT_FALSE(set.mWindows[0]->mVisible);
  EXPECT_TRUE(set.mWindows[1]->mVisible);
  EXPECT_EQ(set.GetVisibleMask(), 0x02);
  encoder.EmitDeleteWindows(static_cast<std::uint8_t>(~set.GetVisibleMask()), commands);
  EXPECT_FALSE(set.mWindows[0]);
  EXPECT_TRUE(set.mWindows[1]);
}

// Back-to-back pop-on captions keep finding windows: from the third caption on, the
// windows the flip hid are deleted and their slots taken again.
TEST(Caption708EncoderTest, BackToBackPopOnCaptionsNeverRunOutOfWindows) {
  std::vector<std::shared_ptr<Caption>> captions;
  for (int i = 0; i < 12; ++i) {
    const TickTime begin = Seconds(10 + 2 * i);
    captions.push_back(MakeCaption(begin, begin + Seconds(2) - TickTime(1, k30), kCaptionType_PopOn,
                                   {Line708(0, 14, u"X", Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft))}));
  }
  const auto lines = Encode708(Tracks({{kStreamFormat_708_Service1, captions}}), k30);
  int defines = 0;
  std::vector<std::string> deletes;
  for (const std::string& line : lines) {
    if (line.find(": 27 9") != line.npos) ++defines;
    if (line.find(": 22 8C") != line.npos) deletes.push_back(line.substr(line.find(':') + 2));
  }
  EXPECT_EQ(defines, 12);
  // Windows 0, 1, 0, 1, ...: the hidden window is deleted before each new one.
  EXPECT_EQ(deletes[0], "22 8C FF");
  EXPECT_EQ(deletes[1], "22 8C FE");
  EXPECT_EQ(deletes[2], "22 8C FD");
  EXPECT_EQ(deletes[3], "22 8C FE");
}

TEST(Caption708EncoderTest, RollUpContinuationScrollsTheWindow) {
  const auto style = Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft);
  for (const double firstLength : {2.0, 17.0}) {
    SCOPED_TRACE(firstLength);
    const auto first =
        MakeCaption(Seconds(10), Seconds(10 + firstLength), kCaptionType_RollUp2, {Line708(0, 14, u"ONE", style)});
    const TickTime secondBegin = Seconds(10 + firstLength) + TickTime(4, k30);
    const auto second =
        MakeCaption(secondBegin, secondBegin + Seconds(2), kCaptionType_RollUp2, {Line708(0, 14, u"TWO", style)});
    const auto lines = Encode708(Tracks({{kStreamFormat_708_Service1, {first, second}}}), k30);
    int defines = 0, deletes = 0;
    for (const std::string& line : lines) {
      if (line.find(" 8C FF 9") != line.npos) ++defines;
      if (line.find(": 22 8C FF") != line.npos) ++deletes;
    }
    if (firstLength < 16) {
      EXPECT_EQ(defines, 1);
      EXPECT_EQ(deletes, 1);  // at the second's end only
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(secondBegin.ToFrame64(k30)) + ": 21 0D"),
                lines.end());
    } else {
      EXPECT_EQ(defines, 2);
    }
  }
}

// A caption of an unknown type is passed over; its service and its neighbours are encoded.
TEST(Caption708EncoderTest, ACaptionOfAnUnknownTypeIsSkipped) {
  const auto style = Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft);
  const auto odd =
      MakeCaption(Seconds(12.01), Seconds(12.03), static_cast<CaptionType>(5), {Line708(0, 14, u"ODD", style)});
  const auto lines =
      Encode708(Tracks({{kStreamFormat_708_Service1,
                         {Hello(kCaptionType_PopOn, u"A", 10, 12), odd, Hello(kCaptionType_PopOn, u"B", 12.05, 14)}}}),
                k30);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_EQ(all.find(" 4F 44 44"), std::string::npos);  // "ODD"
  EXPECT_NE(all.find(" 0A 41 03"), std::string::npos);
  EXPECT_NE(all.find(" 0A 42 03"), std::string::npos);
  // B follows A by less than three frames: A stays up until B's flip.
  EXPECT_EQ(all.find("360: 22 8C FF"), std::string::npos);
}

// Within a service the clock never moves back: a roll-up caption whose text runs past its
// end deletes its window after the text, not on a frame the text took.
TEST(Caption708EncoderTest, TheClockNeverRunsBackWithinAService) {
  const auto style = Anchored(ParagraphStyleAttributes::kAnchorID_BottomLeft);
  const auto longText = kivcore::UTF16String(100, u'a');
  const auto first =
      MakeCaption(Seconds(10), Seconds(10) + TickTime(2, k30), kCaptionType_PaintOn, {Line708(0, 14, longText, style)});
  const auto second = MakeCaption(Seconds(20), Seconds(21), kCaptionType_PaintOn, {Line708(0, 14, u"B", style)});
  const auto lines = Encode708(Tracks({{kStreamFormat_708_Service1, {first, second}}}), k30);
  // Definition, six text chunks (100 letters, 19 a chunk), then the DeleteWindows.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[7], std::to_string(Seconds(10).ToFrame64(k30) + 6) + ": 22 8C FF");
}

// Each service starts with an empty window set: what another service left does not take
// the slots or the pen.
TEST(Caption708EncoderTest, EachServiceStartsWithoutWindows) {
  const auto tracks = Tracks({{kStreamFormat_708_Service2, {Hello(kCaptionType_PopOn, u"A")}}});
  Caption708Encoder encoder(tracks, k30);
  Encode708WindowSet& set = encoder.GetWindowSet();
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(set.AllocateWindow(0));
  set.ResetPen();
  Caption708CommandMap commands;
  ASSERT_TRUE(encoder.EncodeService(kStreamFormat_708_Service2, commands));
  const auto lines = Blocks(commands, k30);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "211: 98 00 4B 00 60 0A 11");
}

}  // namespace
}  // namespace kivcaptioning
