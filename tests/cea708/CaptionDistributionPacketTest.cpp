/*
 * Checks the two public conversions between CEA-608 byte pairs and a wrapped caption distribution
 * packet. One test compares a whole packet with fixed bytes, one sends pairs through the encoder
 * and back through the extractor at each rate in the table, and the last covers refusals. Indexes
 * into a packet here count from the wrapper, whose three leading bytes come before the inner
 * packet.
 */
#include "kivcaptioning/CaptionDistributionPacket.h"

#include <gtest/gtest.h>

#include "cea708/CDPTestUtil.h"
#include "cea708/CaptionDistributionPacketLayout.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::Hex;
using testutil::Repeat;
using testutil::operator+;

TEST(CaptionDistributionPacketTest, NullPairsAt2997GiveTheGoldenFiller) {
  BinaryData out;
  ASSERT_TRUE(Encode708StreamFrom608CC(Hex("80 80 80 80"), TickTime(0), kivmediatypes::kFrameRate_29_97, out));
  // BF brings the inner packet's sum to 0 modulo 256, so the wrapper checksum AB is just 61 + 01 +
  // 49.
  EXPECT_EQ(out, Hex("61 01 49 96 69 49 4F 43 00 00 72 F4 FC 80 80 FD 80 80") + Repeat(Hex("FA 00 00"), 18) +
                     Hex("74 00 00 BF AB"));
}

// Field 1 and field 2 by turns at every rate's own code and count, and back.
TEST(CaptionDistributionPacketTest, PairsComeBackFromTheirPacketAtEveryRate) {
  const char* const samples[] = {
      "14 2C 80 80",
      "80 80 94 2C",
      "14 2C 94 2C 14 20 15 20",
      "14 2C 80 80 14 20 80 80",
  };
  for (const CDPFrameRate& row : kCDPFrameRates) {
    for (const char* sample : samples) {
      SCOPED_TRACE(testing::Message() << "rate byte " << int(row.RateByte()) << ", " << sample);
      BinaryData packet, pairs;
      ASSERT_TRUE(Encode708StreamFrom608CC(Hex(sample), TickTime(3, row.rate), row.rate, packet));
      // With 20 triplets the section has 61 bytes, which gives 77 in all.
      ASSERT_EQ(packet.size(), 3 + 7 + 1 + row.SectionBytes() + 4 + 1);
      EXPECT_EQ(packet[6], row.RateByte());
      EXPECT_EQ(packet[11], 0xE0 | row.ccCount);
      EXPECT_EQ(packet[8], 0x00);
      EXPECT_EQ(packet[9], 0x03);
      ASSERT_TRUE(Extract608CCFrom708Stream(packet, kStreamFormat_608_CC1, pairs));
      EXPECT_EQ(pairs, Hex(sample));
    }
  }
}

TEST(CaptionDistributionPacketTest, FailuresLeaveTheOutputAlone) {
  BinaryData out = Hex("EE");
  EXPECT_FALSE(Encode708StreamFrom608CC(Hex("14 2C"), TickTime(0), kivmediatypes::kFrameRate_Millisecond, out));
  // 22 bytes make 11 pairs, one more than the 10 triplets of a packet at this rate.
  EXPECT_FALSE(Encode708StreamFrom608CC(BinaryData(22, 0x80), TickTime(0), kivmediatypes::kFrameRate_60, out));
  EXPECT_FALSE(Extract608CCFrom708Stream(Hex("61 01"), kStreamFormat_708_Any, out));
  BinaryData noPairs;
  // Empty input still yields a packet, but extraction finds no pair in it.
  ASSERT_TRUE(Encode708StreamFrom608CC({}, TickTime(0), kivmediatypes::kFrameRate_30, noPairs));
  EXPECT_FALSE(Extract608CCFrom708Stream(noPairs, kStreamFormat_708_Any, out));
  EXPECT_EQ(out, Hex("EE"));
}

}  // namespace
}  // namespace kivcaptioning
