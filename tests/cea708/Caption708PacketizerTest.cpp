#include <gtest/gtest.h>

#include "cea708/Caption708EncoderTestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::Blocks;
using testutil::Hex;
using Lines = std::vector<std::string>;

constexpr FrameRate k30 = kivmediatypes::kFrameRate_30;

DataChunkPtr Command(std::int64_t frame, const char* bytes, const FrameRate& rate = k30) {
  return DataChunkPtr(new DataChunk(TickTime(frame, rate), Hex(bytes)));
}

Caption708CommandMap Map(const DataChunkVector& chunks) {
  Caption708CommandMap map;
  for (const DataChunkPtr& chunk : chunks) map.emplace(chunk->mTime, chunk);
  return map;
}

// The blocks of later services join a frame's packet while it has room; one service has
// one block a frame.
TEST(Caption708PacketizerTest, LaterServicesShareFramesWhileTheyHaveRoom) {
  Caption708Encoder encoder(CaptionTrackList(), k30);
  TickTime last1(0), last2(0);
  ASSERT_TRUE(encoder.PacketizeServiceCommands(
      kStreamFormat_708_Service1,
      {Command(210, "98 00 4B 00 60 0E 11 92 00 0A 48 49 03"), Command(211, "41 03"), Command(212, "42 03")}, last1));
  ASSERT_TRUE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service2,
                                               {Command(211, "43 03"), Command(212, "8C 02")}, last2));
  EXPECT_FALSE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service2, {}, last2));
  EXPECT_EQ(Blocks(encoder.GetOutputChunks(), k30),
            (Lines{"210: 2D 98 00 4B 00 60 0E 11 92 00 0A 48 49 03", "211: 22 41 03 42 43 03",
                   "212: 22 42 03 42 8C 02"}));
  EXPECT_EQ(last1, TickTime(213, k30));
  EXPECT_EQ(last2, TickTime(213, k30));
}

// A frame at 30 frames per second holds 35 bytes of service data. What a later service's
// command does not fit goes on, cut between codes, in the next frames.
TEST(Caption708PacketizerTest, ALaterServiceTakesTheRoomLeftAndGoesOnWhenItIsFull) {
  Caption708Encoder encoder(CaptionTrackList(), k30);
  TickTime last1(0), last2(0), last3(0);
  const char* thirty = "41 42 43 44 45 46 47 48 49 4A 41 42 43 44 45 46 47 48 49 4A 41 42 43 44 45 46 47 48 49 03";
  ASSERT_TRUE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service1, {Command(10, thirty)}, last1));
  ASSERT_TRUE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service2, {Command(10, "61 62 63 64 03")}, last2));
  ASSERT_TRUE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service3, {Command(10, "8C FF")}, last3));
  const Lines blocks = Blocks(encoder.GetOutputChunks(), k30);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].substr(blocks[0].size() - 12), " 43 61 62 63");
  EXPECT_EQ(blocks[1], "11: 42 64 03 62 8C FF");
}

TEST(Caption708PacketizerTest, EveryServiceEndsWithItsWindowsDeleted) {
  struct Row {
    DataChunkVector commands;
    Lines blocks;
  };
  const Row rows[] = {
      {{Command(10, "8C FF"), Command(11, "41 03"), Command(40, "8C FF")},
       {"10: 22 8C FF", "11: 22 41 03", "40: 22 8C FF"}},
      {{Command(10, "41 03")}, {"10: 22 41 03", "40: 22 8C FF"}},
      // A DeleteWindows closes a group; the commands after it form the next.
      {{Command(10, "41 03"), Command(11, "8C 01"), Command(12, "42 03")},
       {"10: 22 41 03", "11: 22 8C 01", "12: 22 42 03", "42: 22 8C FF"}},
  };
  for (const Row& row : rows) {
    Caption708Encoder encoder(CaptionTrackList(), k30);
    encoder.PacketizeService(kStreamFormat_708_Service1, Map(row.commands));
    EXPECT_EQ(Blocks(encoder.GetOutputChunks(), k30), row.blocks);
  }
}

// At 59.94 and 60 frames per second a frame carries 16 bytes of service data beside its
// CEA-608 pair: a longer command chunk is cut between its codes and goes on in the next
// frames.
TEST(Caption708PacketizerTest, BlocksFitTheFrameAndAreCutBetweenCodes) {
  const char* define = "8C FF 98 20 4B 00 61 1F 11 97 00 00 4C 00 92 01 00 0D";  // 18 bytes
  struct Row {
    FrameRate rate;
    std::size_t room;
    Lines blocks;
  };
  const Row rows[] = {
      {kivmediatypes::kFrameRate_59_94,
       16,
       {"0: 2E 8C FF 98 20 4B 00 61 1F 11 97 00 00 4C 00", "1: 24 92 01 00 0D", "2: 22 41 03"}},
      {kivmediatypes::kFrameRate_60,
       16,
       {"0: 2E 8C FF 98 20 4B 00 61 1F 11 97 00 00 4C 00", "1: 24 92 01 00 0D", "2: 22 41 03"}},
      {kivmediatypes::kFrameRate_50,
       20,
       {"0: 32 8C FF 98 20 4B 00 61 1F 11 97 00 00 4C 00 92 01 00 0D", "1: 22 41 03"}},
      {kivmediatypes::kFrameRate_23_976,
       31,
       {"0: 32 8C FF 98 20 4B 00 61 1F 11 97 00 00 4C 00 92 01 00 0D", "1: 22 41 03"}},
  };
  for (const Row& row : rows) {
    Caption708Encoder encoder(CaptionTrackList(), row.rate);
    EXPECT_EQ(encoder.GetBlockRoom(), row.room);
    TickTime last(0);
    ASSERT_TRUE(encoder.PacketizeServiceCommands(kStreamFormat_708_Service1,
                                                 {Command(0, define, row.rate), Command(1, "41 03", row.rate)}, last));
    EXPECT_EQ(Blocks(encoder.GetOutputChunks(), row.rate), row.blocks);
  }
  // A code never splits: P16 and EXT1 stay whole.
  Caption708Encoder encoder(CaptionTrackList(), kivmediatypes::kFrameRate_59_94);
  TickTime last(0);
  ASSERT_TRUE(encoder.PacketizeServiceCommands(
      kStreamFormat_708_Service1,
      {Command(0, "91 3F C0 00 92 00 00 41 42 43 44 45 46 47 18 01 00 03", kivmediatypes::kFrameRate_59_94)}, last));
  EXPECT_EQ(Blocks(encoder.GetOutputChunks(), kivmediatypes::kFrameRate_59_94),
            (Lines{"0: 2E 91 3F C0 00 92 00 00 41 42 43 44 45 46 47", "1: 24 18 01 00 03"}));
}

}  // namespace
}  // namespace kivcaptioning
