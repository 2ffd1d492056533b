// The frame rate the caption-data interface encodes at: any rate snaps to the packet table
// for every encoder and the packets alike, and a rate no data can be made at is refused
// with one log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "cea708/CDPTestUtil.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcore/Logging.h"
#include "streams/CaptionDataRate.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::MakeCaption;
using testutil::Row;
using testutil::Seconds;
using testutil::Span;
using testutil::Tracks;

constexpr std::int64_t k48 = 5292000000;   // ticks a frame
constexpr std::int64_t k120 = 2116800000;
constexpr std::int64_t k20 = 12700800000;

CaptionTrackList CC1AndService1() {
  return Tracks({{kStreamFormat_608_CC1,
                  {MakeCaption(Seconds(1), Seconds(3), kCaptionType_PopOn, {Row(4, 14, {Span(u"CC ONE")})})}},
                 {kStreamFormat_708_Service1,
                  {MakeCaption(Seconds(1), Seconds(3), kCaptionType_PopOn, {Row(4, 14, {Span(u"SERVICE ONE")})})}}});
}

// The log lines written while `run` runs.
template <class Run>
std::vector<std::string> LinesLogged(Run run) {
  std::vector<std::string> lines;
  kivcore::logging::SetLogSink([&](const std::string& line) { lines.push_back(line); });
  run();
  kivcore::logging::SetLogSink({});
  return lines;
}

TEST(CaptionDataRateTest, RatesSnapToThePacketTableAndCEA608TakesTwoFramesWhereAFrameCarriesOneField) {
  struct Row {
    std::int64_t requested;
    FrameRate packets;
    FrameRate samples608;
  };
  const Row rows[] = {
      {kivmediatypes::kFrameRate_29_97.GetTicksPerFrame(), kivmediatypes::kFrameRate_29_97,
       kivmediatypes::kFrameRate_29_97},
      {kivmediatypes::kFrameRate_25.GetTicksPerFrame(), kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_25},
      {kivmediatypes::kFrameRate_50.GetTicksPerFrame(), kivmediatypes::kFrameRate_50, kivmediatypes::kFrameRate_25},
      {kivmediatypes::kFrameRate_59_94.GetTicksPerFrame(), kivmediatypes::kFrameRate_59_94,
       kivmediatypes::kFrameRate_29_97},
      {kivmediatypes::kFrameRate_60.GetTicksPerFrame(), kivmediatypes::kFrameRate_60, kivmediatypes::kFrameRate_30},
      {k48, kivmediatypes::kFrameRate_50, kivmediatypes::kFrameRate_25},
      {k120, kivmediatypes::kFrameRate_60, kivmediatypes::kFrameRate_30},
      {k20, kivmediatypes::kFrameRate_23_976, kivmediatypes::kFrameRate_23_976},
      {FrameRate::kUnsetTicks, kivmediatypes::kFrameRate_23_976, kivmediatypes::kFrameRate_23_976},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requested);
    CaptionDataRate rate;
    ASSERT_TRUE(ResolveCaptionDataRate("test", FrameRate(row.requested), rate));
    EXPECT_EQ(rate.packets, row.packets);
    EXPECT_EQ(rate.samples608, row.samples608);
  }
}

// At 48 and 120 frames per second the packets are those of 50 and 60, and both kinds of data
// in them decode back with their times.
TEST(CaptionDataRateTest, AnyRateGivesPacketsOfTheRateItSnapsTo) {
  struct Row {
    std::int64_t requested;
    std::uint8_t rateByte;
    FrameRate packets;
  };
  const Row rows[] = {{k48, 0x6F, kivmediatypes::kFrameRate_50},
                      {k120, 0x8F, kivmediatypes::kFrameRate_60},
                      {k20, 0x1F, kivmediatypes::kFrameRate_23_976},
                      {FrameRate::kUnsetTicks, 0x1F, kivmediatypes::kFrameRate_23_976}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requested);
    EncodedStream stream;
    EncodeCaptions(CC1AndService1(), kStreamFormat_708_Any, FrameRate(row.requested), stream);
    DataChunkVector packets;
    stream.GetData(packets);
    ASSERT_FALSE(packets.empty());
    for (const DataChunkPtr& packet : packets) ASSERT_EQ(packet->mData.at(6), row.rateByte);
    const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
    for (const StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_708_Service1}) {
      const auto list = tracks->GetCaptionList(format);
      ASSERT_TRUE(list) << format;
      ASSERT_EQ(list->GetNumCaptions(), 1u) << format;
      const auto caption = list->GetCaption(0);
      // Within a frame of the grid each kind goes on: CEA-608 takes two frames a sample at 50
      // and 60.
      const TickTime frame(format == kStreamFormat_608_CC1 && row.rateByte != 0x1F ? 2 : 1, row.packets);
      EXPECT_LE(std::llabs((caption->GetBeginTime() - Seconds(1)).GetTicks()), frame.GetTicks()) << format;
      EXPECT_LE(std::llabs((caption->GetEndTime() - Seconds(3)).GetTicks()), frame.GetTicks()) << format;
    }
  }
}

// A CEA-608 caption inside packets at every rate of the table shows within one frame of the
// grid it is carried on (at 50 fps that of 25: a run of samples made on the 29.97 grid would
// fall further behind with every sample there). Where a frame carries one field, the field-1
// pairs go out in their samples' own frames, so a caption that begins on the grid shows in
// that frame (at 60 fps the CEA-608 encoder keeps the 29.97 grid, which the frames of 60 do
// not meet).
TEST(CaptionDataRateTest, CEA608InsidePacketsKeepsItsTimesAtEveryRate) {
  for (const CDPFrameRate& row : kCDPFrameRates) {
    SCOPED_TRACE(row.rate.GetTicksPerFrame());
    const FrameRate grid = std::max(CDPSampleRate(row), kivmediatypes::kFrameRate_29_97);
    const TickTime begin(150, grid);
    const TickTime end = begin + Seconds(2);
    const auto tracks = Tracks({{kStreamFormat_608_CC1,
                                 {MakeCaption(begin, end, kCaptionType_PopOn,
                                              {Row(2, 13, {Span(u"A LONGER LINE OF CC ONE")}),
                                               Row(2, 14, {Span(u"AND A SECOND ROW OF IT")})})}}});
    EncodedStream stream;
    EncodeCaptions(tracks, kStreamFormat_708_Any, row.rate, stream);
    const auto list = stream.ConvertToCaptioningDataModel(nullptr)->GetCaptionList(kStreamFormat_608_CC1);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetNumCaptions(), 1u);
    const TickTime frame(1, grid);
    if (row.mode608 == 2 && CDPSampleRate(row) == grid) {
      EXPECT_EQ(list->GetCaption(0)->GetBeginTime(), begin);
    }
    EXPECT_LE(std::llabs((list->GetCaption(0)->GetBeginTime() - begin).GetTicks()), frame.GetTicks());
    EXPECT_LE(std::llabs((list->GetCaption(0)->GetEndTime() - end).GetTicks()), frame.GetTicks());
  }
}

TEST(CaptionDataRateTest, ARateOfNoDurationIsRefusedWithOneLogLine) {
  for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{-8475667200}}) {
    SCOPED_TRACE(ticks);
    const FrameRate rate(ticks);
    EncodedStream stream;
    EXPECT_EQ(LinesLogged([&] { EncodeCaptions(CC1AndService1(), kStreamFormat_708_Any, rate, stream); }).size(), 1u);
    EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);
    EXPECT_EQ(LinesLogged([&] { EncodeCaptions(CC1AndService1(), kStreamFormat_608_CC1, rate, stream); }).size(), 1u);
    EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);
    TickTime time(0);
    BinaryData out;
    EXPECT_EQ(LinesLogged([&] { EXPECT_FALSE(GetNext708Data(CC1AndService1(), rate, time, out)); }).size(), 1u);
    EXPECT_EQ(LinesLogged([&] { EXPECT_FALSE(GetNext608Data(CC1AndService1(), rate, time, out)); }).size(), 1u);
    // A rate that snaps logs nothing.
    EXPECT_TRUE(LinesLogged([&] { EncodeCaptions(CC1AndService1(), kStreamFormat_708_Any, FrameRate(k48), stream); })
                    .empty());
  }
}

}  // namespace
}  // namespace kivcaptioning
