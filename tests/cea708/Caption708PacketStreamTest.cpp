#include "cea708/Caption708PacketStream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cea708/CDPTestUtil.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::Bytes;
using testutil::Hex;
using testutil::operator+;

using Triplet = std::array<std::uint8_t, 3>;

// What one packet of the stream carries.
struct Frame {
  std::int64_t frame = 0;
  std::uint8_t flags = 0;
  std::vector<Triplet> triplets;  // valid ones, filler left out
  Captioning708ServiceInfoMap infos;
  // The DTVCC packet's bytes, header first.
  BinaryData DTVCC() const {
    BinaryData out;
    for (const Triplet& t : triplets) {
      if ((t[0] & 3) >= 2) out.insert(out.end(), {t[1], t[2]});
    }
    return out;
  }
  std::vector<Triplet> CEA608() const {
    std::vector<Triplet> out;
    for (const Triplet& t : triplets) {
      if ((t[0] & 3) < 2) out.push_back(t);
    }
    return out;
  }
};

std::vector<Frame> ReadStream(const DataChunkVector& chunks, const FrameRate& rate) {
  std::vector<Frame> frames;
  for (const DataChunkPtr& chunk : chunks) {
    detail::ByteSpan cdp;
    BinaryData ccData;
    Frame frame;
    frame.frame = chunk->mTime.ToFrame64(rate);
    EXPECT_EQ(UnwrapCaptionDistributionPacket(chunk->mData, cdp), kCDPError_None);
    EXPECT_EQ(ParseCaptionDistributionPacket(cdp, ccData, frame.infos), kCDPError_None);
    frame.flags = cdp[4];
    EXPECT_EQ(ccData[0] & 0x1F, FindCDPFrameRate(rate)->ccCount);
    for (std::size_t i = 1; i + 2 < ccData.size(); i += 3) {
      if (ccData[i] & 0x04) frame.triplets.push_back({ccData[i], ccData[i + 1], ccData[i + 2]});
    }
    frames.push_back(frame);
  }
  return frames;
}

DataChunkPtr At(const FrameRate& rate, std::int64_t frame, const BinaryData& bytes, std::int64_t ticksIn = 0) {
  return DataChunkPtr(new DataChunk(TickTime(frame, rate) + TickTime(ticksIn), bytes));
}

std::vector<Frame> Mux(const DataChunkVector& s608, const DataChunkVector& s708, const FrameRate& rate,
                       std::uint8_t sequence = 0) {
  TickTime end(0);
  DataChunkVector out;
  Mux608And708IntoCDPStream(s608, s708, {}, rate, TickTime(0), end, sequence, out);
  return ReadStream(out, rate);
}

constexpr Triplet kNullField1{0xFC, 0x80, 0x80};
constexpr Triplet kNullField2{0xFD, 0x80, 0x80};

TEST(Caption708PacketStreamTest, NothingToMergeGivesNoPackets) {
  for (const CDPFrameRate& row : kCDPFrameRates) EXPECT_TRUE(Mux({}, {}, row.rate).empty());
  // No packet can be written at a rate outside the table.
  EXPECT_TRUE(
      Mux({At(kivmediatypes::kFrameRate_29_97, 0, Hex("94 20 80 80"))}, {}, kivmediatypes::kFrameRate_Millisecond)
          .empty());
  EXPECT_TRUE(Mux({At(kivmediatypes::kFrameRate_29_97, 0, Hex("94 20 80 80"))}, {}, FrameRate()).empty());
}

// Chunks in one frame go out in consecutive frames; one spread past the latest chunk's
// frame still goes out.
TEST(Caption708PacketStreamTest, ChunksOfOneFrameSpreadOverTheNextFramesAndNoneIsLost) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  const auto a = Hex("41 42 80 80"), b = Hex("43 44 80 80"), c = Hex("80 80 45 46");
  auto frames = Mux({At(rate, 10, a, 1), At(rate, 10, b, 2), At(rate, 12, c)}, {}, rate);
  ASSERT_EQ(frames.size(), 3u);
  const std::vector<std::vector<Triplet>> expected{
      {{0xFC, 0x41, 0x42}, kNullField2}, {{0xFC, 0x43, 0x44}, kNullField2}, {kNullField1, {0xFD, 0x45, 0x46}}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].frame, 10 + static_cast<std::int64_t>(i));
    EXPECT_EQ(frames[i].triplets, expected[i]);
    EXPECT_EQ(frames[i].flags, 0x43);
  }

  frames = Mux({At(rate, 10, a, 1), At(rate, 10, b, 2)}, {At(rate, 10, Hex("22 8C FF")), At(rate, 10, Hex("42 8C FF"))},
               rate);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].frame, 11);
  EXPECT_EQ(frames[1].CEA608(), (std::vector<Triplet>{{0xFC, 0x43, 0x44}, kNullField2}));
  EXPECT_EQ(frames[1].DTVCC(), Hex("42 42 8C FF"));
}

TEST(Caption708PacketStreamTest, OnlyFramesWithServiceBlocksCarryServiceInformation) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  DataChunkVector samples;
  for (int f = 0; f < 6; ++f) samples.push_back(At(rate, f, Hex("94 20 80 80")));
  auto info = std::make_shared<Captioning708ServiceInfo>();
  info->SetIsWideScreen(true);
  TickTime end(0);
  std::uint8_t sequence = 0;
  DataChunkVector out;
  Mux608And708IntoCDPStream(samples, {At(rate, 3, Hex("22 8C FF"))}, {{kStreamFormat_708_Service1, info}}, rate,
                            TickTime(0), end, sequence, out);
  const auto frames = ReadStream(out, rate);
  ASSERT_EQ(frames.size(), 6u);
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.frame);
    EXPECT_EQ(frame.flags, frame.frame == 3 ? 0x67 : 0x43);
    EXPECT_EQ(frame.infos.size(), frame.frame == 3 ? 1u : 0u);
    EXPECT_EQ(frame.DTVCC(), frame.frame == 3 ? Hex("02 22 8C FF") : BinaryData());
  }
  EXPECT_TRUE(frames[3].infos.at(kStreamFormat_708_Service1)->GetIsWideScreen());
  EXPECT_EQ(sequence, 1);
}

TEST(Caption708PacketStreamTest, DTVCCPacketsAreNumberedFromTheCounter) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  DataChunkVector blocks;
  for (int f = 0; f < 5; ++f) blocks.push_back(At(rate, f, Hex("22 8C FF")));
  struct Row {
    std::uint8_t counter;
    std::vector<int> numbers;
  };
  for (const Row& row : {Row{0, {0, 1, 2, 3, 0}}, Row{0xFF, {3, 0, 1, 2, 3}}}) {
    const auto frames = Mux({}, blocks, rate, row.counter);
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].DTVCC()[0] >> 6, row.numbers[i]) << i;
  }
}

// Inside a span the counter is moved back to where the packets before `start` began once
// the span's end is reached, and is 0xFF afterwards; an open end becomes the last frame.
TEST(Caption708PacketStreamTest, SpanBookkeepingOfTheCounter) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  DataChunkVector blocks;
  for (int f = 2; f <= 10; ++f) blocks.push_back(At(rate, f, Hex("22 8C FF")));
  TickTime end(8, rate);
  std::uint8_t sequence = 2;
  DataChunkVector out;
  Mux608And708IntoCDPStream({}, blocks, {}, rate, TickTime(5, rate), end, sequence, out);
  const auto frames = ReadStream(out, rate);
  ASSERT_EQ(frames.size(), 9u);
  // Three packets before frame 5: the span began from 2 - 3 + 4 = 3.
  const std::vector<int> numbers{2, 3, 0, 1, 2, 3, 3, 3, 3};
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].DTVCC()[0] >> 6, numbers[i]) << i;
  EXPECT_EQ(sequence, 0xFF);
  EXPECT_EQ(end, TickTime(8, rate));

  end = kCaptionList_OpenEndTime;
  sequence = 1;
  out.clear();
  Mux608And708IntoCDPStream({}, blocks, {}, rate, TickTime(5, rate), end, sequence, out);
  EXPECT_EQ(end, TickTime(10, rate));
  EXPECT_EQ(sequence, 0xFF);
}

// At 50 to 60 frames per second a frame carries one field: a sample's field-1 pair goes out
// in its own frame and its field-2 pair in the frame before it (after it only for a sample
// of the first frame), so that a field-2 code the encoder rounded up to the sample grid is
// not a whole sample late. Null field-2 pairs take no frame; frames without a pair carry a
// null field-1 pair.
TEST(Caption708PacketStreamTest, OneFieldPerFrameAtTheHighRates) {
  for (const FrameRate rate :
       {kivmediatypes::kFrameRate_50, kivmediatypes::kFrameRate_59_94, kivmediatypes::kFrameRate_60}) {
    SCOPED_TRACE(rate.GetTicksPerFrame());
    // No frame before the first: the field-2 pair follows in the next.
    auto frames = Mux({At(rate, 0, Hex("14 2C 94 2C"))}, {}, rate);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].triplets, (std::vector<Triplet>{{0xFC, 0x14, 0x2C}}));
    EXPECT_EQ(frames[1].triplets, (std::vector<Triplet>{{0xFD, 0x94, 0x2C}}));

    // Field 2 of the samples at frames 4 and 6 in frames 3 and 5, before their field 1.
    frames = Mux({At(rate, 0, Hex("14 20 80 80")), At(rate, 4, Hex("14 2F 15 2C")), At(rate, 6, Hex("80 80 15 2F"))},
                 {At(rate, 2, Hex("22 8C FF")), At(rate, 5, Hex("42 8C FF"))}, rate);
    ASSERT_EQ(frames.size(), 7u);
    const std::vector<std::vector<Triplet>> expected{
        {{0xFC, 0x14, 0x20}}, {kNullField1}, {kNullField1},        {{0xFD, 0x15, 0x2C}},
        {{0xFC, 0x14, 0x2F}}, {{0xFD, 0x15, 0x2F}}, {kNullField1}};
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].CEA608(), expected[i]) << i;
    EXPECT_EQ(frames[2].DTVCC(), Hex("02 22 8C FF"));
    EXPECT_EQ(frames[5].DTVCC(), Hex("42 42 8C FF"));
  }
}

// A block larger than a frame carries cannot go out: the frame keeps its CEA-608 pair and
// the loss is logged once.
TEST(Caption708PacketStreamTest, ABlockTooLargeForTheFrameIsLoggedAndLeftOut) {
  std::vector<std::string> lines;
  kivcore::logging::SetLogSink([&](const std::string& line) { lines.push_back(line); });
  const FrameRate rate = kivmediatypes::kFrameRate_59_94;
  const auto frames = Mux({At(rate, 0, Hex("14 2C 94 2C"))},
                          {At(rate, 0, Hex("32") + BinaryData(18, 0x41)), At(rate, 1, Hex("22 8C FF"))}, rate);
  kivcore::logging::SetLogSink({});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].triplets, (std::vector<Triplet>{{0xFC, 0x14, 0x2C}}));
  EXPECT_EQ(frames[1].DTVCC(), Hex("02 22 8C FF"));
  EXPECT_EQ(lines.size(), 1u);
}

// Samples on consecutive 29.97 frames at 50 frames per second (which the caption-data
// interface no longer makes at that rate: it encodes CEA-608 on the 25 fps grid there) each
// go out in the frame their time falls into, since their field 2 takes no frame of its own:
// none is lost, none falls behind.
TEST(Caption708PacketStreamTest, SamplesAt50FramesPerSecondKeepTheFrameTheyFallInto) {
  const FrameRate rate = kivmediatypes::kFrameRate_50;
  DataChunkVector samples;
  constexpr int kRun = 30;
  for (int k = 0; k < kRun; ++k) {
    samples.push_back(At(kivmediatypes::kFrameRate_29_97, k, Bytes({0x14, 0x20 + k % 16, 0x80, 0x80})));
  }
  const auto frames = Mux(samples, {}, rate);
  std::size_t next = 0;
  for (int k = 0; k < kRun; ++k) {
    const std::int64_t frame = samples[k]->mTime.ToFrame64(rate);
    while (next < frames.size() && frames[next].frame < frame) ++next;
    ASSERT_LT(next, frames.size()) << k;
    EXPECT_EQ(frames[next].frame, frame) << k;
    EXPECT_EQ(frames[next].CEA608(), (std::vector<Triplet>{{0xFC, 0x14, static_cast<std::uint8_t>(0x20 + k % 16)}}));
    ++next;
  }
  EXPECT_EQ(frames.size(), std::size_t(samples.back()->mTime.ToFrame64(rate) + 1));
}

}  // namespace
}  // namespace kivcaptioning
