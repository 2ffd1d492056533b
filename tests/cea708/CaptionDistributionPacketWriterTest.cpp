/*
 * Checks the packet writer from the inside out: the section of caption triplets, the packet around
 * it with its counter, service information and checksum, the ancillary wrapper, and the filler
 * chunks that combine them. Expected bytes are either written out or assembled by hand, and
 * several results also go through the reader. The DTVCC sequence number and the filler time belong
 * to the caller and are passed back in, so the tests follow how each call moves them.
 */
#include "cea708/CaptionDistributionPacketWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include "cea708/CDPTestUtil.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/CaptionDistributionPacketReader.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::Bytes;
using testutil::Hex;
using testutil::Repeat;
using testutil::Sum;
using testutil::operator+;

// A padding triplet: FA is the DTVCC data marker FE with its valid bit cleared, so a reader skips
// the two bytes after it.
const BinaryData kFiller = Bytes({0xFA, 0x00, 0x00});

// Two null CEA-608 triplets and 18 fillers make up the 20 triplets that F4 (E0 | 20) announces.
TEST(CaptionDistributionPacketWriterTest, FillerAt2997IsTheGoldenPacket) {
  const BinaryData golden = Hex("61 01 49 96 69 49 4F 43 00 00 72 F4 FC 80 80 FD 80 80") + Repeat(kFiller, 18) +
                            Hex("74 00 00 BF AB");
  TickTime time(0);
  DataChunkVector chunks;
  BuildFillerChunk(1, kivmediatypes::kFrameRate_29_97, {}, time, chunks);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0]->mTime, TickTime(0));
  EXPECT_EQ(chunks[0]->mData, golden);
  EXPECT_EQ(chunks[0]->mData.size(), 77u);
  // The call moves the caller's time on by one frame, so repeated calls give consecutive packets.
  EXPECT_EQ(time, TickTime(1, kivmediatypes::kFrameRate_29_97));
  // Mode 3 is written as mode 2.
  BuildFillerChunk(3, kivmediatypes::kFrameRate_59_94, {}, time, chunks);
  // Chunks are appended; the first one stays in the vector.
  ASSERT_EQ(chunks.size(), 2u);
  // Offset 10 is the section id 72, after 3 wrapper and 7 header bytes. EA means 10 triplets, and
  // the field 1 null pair comes first.
  EXPECT_EQ(BinaryData(chunks[1]->mData.begin() + 10, chunks[1]->mData.begin() + 15), Hex("72 EA FC 80 80"));
}

// One golden filler per rate of the table, at frame 65537 (counter 00 01), read back.
TEST(CaptionDistributionPacketWriterTest, FillerPacketPerRateReadsBack) {
  struct Row {
    FrameRate rate;
    int rateByte;
    int ccCount;
    // Picks the mode below: 1 writes a null pair for each field, 2 for field 1 alone. It is true
    // for the rows with 20 or more triplets.
    bool bothFields;
  };
  const Row rows[] = {
      {FrameRate(10594584000), 0x1F, 25, true}, {FrameRate(10584000000), 0x2F, 25, true},
      {FrameRate(10160640000), 0x3F, 24, true}, {FrameRate(8475667200), 0x4F, 20, true},
      {FrameRate(8467200000), 0x5F, 20, true},  {FrameRate(5080320000), 0x6F, 12, false},
      {FrameRate(4237833600), 0x7F, 10, false}, {FrameRate(4233600000), 0x8F, 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rateByte);
    // The low five bits of the first byte hold the triplet count, so the section must be padded to
    // 1 + 3 * count bytes: 76 for 25 triplets, 31 for 10.
    BinaryData section = Bytes({0xE0 | row.ccCount, 0xFC, 0x80, 0x80});
    if (row.bothFields) section = section + Bytes({0xFD, 0x80, 0x80});
    while (section.size() < 1 + 3u * row.ccCount) section = section + kFiller;
    // The third byte is a placeholder for the length, which is known only once the section is in
    // place. The counter 00 01 appears in the header and again in the footer.
    BinaryData cdp = Bytes({0x96, 0x69, 0, row.rateByte, 0x43, 0x00, 0x01, 0x72}) + section + Bytes({0x74, 0x00, 0x01});
    // The added 1 stands for the checksum still to come: 25 triplets give 8 + 76 + 3 + 1 = 88. The
    // length has to be set first because the checksum covers it.
    cdp[2] = static_cast<std::uint8_t>(cdp.size() + 1);
    // The cast turns 0x100 into 0 when the sum is already 0 modulo 256.
    cdp.push_back(static_cast<std::uint8_t>(0x100 - Sum(cdp)));
    const BinaryData golden = testutil::Wrap(cdp);

    TickTime time(65537, row.rate);
    DataChunkVector chunks;
    BuildFillerChunk(row.bothFields ? 1 : 2, row.rate, {}, time, chunks);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]->mData, golden);
    EXPECT_EQ(Sum(cdp), 0);

    detail::ByteSpan read;
    // From here on indexes count from the inner packet, so the rate byte is at 3 instead of 6.
    ASSERT_EQ(UnwrapCaptionDistributionPacket(chunks[0]->mData, read), kCDPError_None);
    ASSERT_NE(FindCDPFrameRateByCode(read[3]), nullptr);
    EXPECT_EQ(FindCDPFrameRateByCode(read[3])->rate, row.rate);
    BinaryData ccData, pairs;
    Captioning708ServiceInfoMap infos;
    ASSERT_EQ(ParseCaptionDistributionPacket(read, ccData, infos), kCDPError_None);
    EXPECT_EQ(ccData, section);
    EXPECT_EQ(Extract608PairsFromCCData(ccData, false, pairs), kCDPError_None);
    // Four bytes come back even at the rates where only field 1 was written; the absent field
    // reads as a null pair.
    EXPECT_EQ(pairs, Bytes({0x80, 0x80, 0x80, 0x80}));
    // With the flag true, null pairs do not count as data, so a filler reports that nothing was
    // found.
    EXPECT_EQ(Extract608PairsFromCCData(ccData, true, pairs), kCDPError_NothingFound);
  }
}

// With a sample, mode 1 writes both pairs, 2 the first as field 1, 3 the second as field 2, and 0
// none. Without a sample null pairs take their place, and modes 0 and 3 also write the field 1
// one.
TEST(CaptionDistributionPacketWriterTest, CEA608TripletsFollowTheMode) {
  const BinaryData sample = Bytes({0x14, 0x2C, 0x94, 0x2C});
  struct Case {
    int mode;
    bool withSample;
    BinaryData triplets;
  };
  const Case cases[] = {
      {1, true, Hex("FC 14 2C FD 94 2C")}, {2, true, Hex("FC 14 2C")},   {3, true, Hex("FD 94 2C")},
      {0, true, {}},                        {1, false, Hex("FC 80 80 FD 80 80")}, {2, false, Hex("FC 80 80")},
      {3, false, Hex("FC 80 80")},          {0, false, Hex("FC 80 80")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.withSample ? " with sample" : ""));
    std::uint8_t sequence = 0;
    BinaryData out;
    ASSERT_TRUE(BuildCCDataSection(c.withSample ? sample : BinaryData(), {}, TickTime(0),
                                   kivmediatypes::kFrameRate_59_94, c.mode, sequence, out));
    BinaryData expected = Bytes({0xEA}) + c.triplets;
    while (expected.size() < 31) expected = expected + kFiller;
    EXPECT_EQ(out, expected);
    // With no DTVCC payload there is no packet to number, so the sequence stays put.
    EXPECT_EQ(sequence, 0);
  }
}

// The header byte has the sequence number in its top two bits and half the packet size in the low
// six. Header and four payload bytes make 5, padded with 00 to 6, hence the low value 3. The
// number wraps after 3, so the fifth header is 03 again.
TEST(CaptionDistributionPacketWriterTest, DTVCCPacketsCarryTheSequenceAndPadToWholeTriplets) {
  const BinaryData payload = Bytes({0x21, 0x41, 0x42, 0x43});
  std::uint8_t sequence = 0;
  for (int header : {0x03, 0x43, 0x83, 0xC3, 0x03}) {
    BinaryData out;
    ASSERT_TRUE(BuildCCDataSection({}, payload, TickTime(0), kivmediatypes::kFrameRate_29_97, 1, sequence, out));
    // Offset 7 follows the count byte and two CEA-608 triplets. FF marks the triplet that starts a
    // DTVCC packet, FE those that continue it.
    EXPECT_EQ(BinaryData(out.begin() + 7, out.begin() + 16), Bytes({0xFF, header, 0x21, 0xFE, 0x41, 0x42, 0xFE, 0x43, 0x00}));
    EXPECT_EQ(out[16], 0xFA);
  }
  EXPECT_EQ(sequence, 1);
  // No running count: the first packet gets sequence number 3, the next 0.
  sequence = 0xFF;
  BinaryData out;
  ASSERT_TRUE(BuildCCDataSection({}, Bytes({0x21, 0x41, 0x42}), TickTime(0), kivmediatypes::kFrameRate_29_97, 1,
                                 sequence, out));
  // Header and three payload bytes make 4, so no padding is needed and the low bits hold 2. C0 on
  // top is sequence number 3.
  EXPECT_EQ(BinaryData(out.begin() + 7, out.begin() + 13), Hex("FF C2 21 FE 41 42"));
  EXPECT_EQ(sequence, 0);
}

TEST(CaptionDistributionPacketWriterTest, RefusesRatesOutsideTheTableAndTripletsBeyondTheCount) {
  const FrameRate unlisted = kivmediatypes::kFrameRate_Millisecond;
  std::uint8_t sequence = 0;
  BinaryData out = Bytes({0x55});
  EXPECT_FALSE(BuildCCDataSection({}, {}, TickTime(0), unlisted, 0, sequence, out));
  EXPECT_FALSE(BuildCaptionDistributionPacket(Hex("E0"), TickTime(0), unlisted, false, {}, out));
  EXPECT_FALSE(Build608CCDataSection(Hex("14 2C"), unlisted, out));
  EXPECT_EQ(out, Bytes({0x55}));
  TickTime time(0);
  DataChunkVector chunks;
  BuildFillerChunk(1, unlisted, {}, time, chunks);
  EXPECT_TRUE(chunks.empty());
  // Time moves on even though no chunk was made, so a caller that loops until a given time still
  // gets there.
  EXPECT_EQ(time, TickTime(1, unlisted));

  // At 59.94 a frame holds 9 DTVCC triplets besides its CEA-608 one: 17 data bytes.
  const BinaryData fits(17, 0x20), tooLong(18, 0x20);
  EXPECT_TRUE(BuildCCDataSection({}, fits, TickTime(0), kivmediatypes::kFrameRate_59_94, 2, sequence, out));
  EXPECT_EQ(out.size(), 31u);
  EXPECT_EQ(sequence, 1);
  // 18 bytes and the header make 19, padded to 20, which is 10 triplets; with the CEA-608 one that
  // is 11 against a limit of 10. The refused call must not use up a sequence number.
  EXPECT_FALSE(BuildCCDataSection({}, tooLong, TickTime(0), kivmediatypes::kFrameRate_59_94, 2, sequence, out));
  EXPECT_EQ(sequence, 1);
  // The same payload fits here: 20 triplets less two for CEA-608 leave 18.
  EXPECT_TRUE(BuildCCDataSection({}, tooLong, TickTime(0), kivmediatypes::kFrameRate_29_97, 1, sequence, out));
  EXPECT_FALSE(Build608CCDataSection(BinaryData(22, 0x80), kivmediatypes::kFrameRate_59_94, out));
}

TEST(CaptionDistributionPacketWriterTest, Build608SectionAlternatesFieldsWithAProcessedCount) {
  BinaryData out;
  // The trailing AA has no partner and is dropped. F8 is E0 | 24, the count at 25 fps.
  ASSERT_TRUE(Build608CCDataSection(Hex("14 2C 94 2C 14 20 15 20 AA"), kivmediatypes::kFrameRate_25, out));
  BinaryData expected = Hex("F8 FC 14 2C FD 94 2C FC 14 20 FD 15 20");
  while (expected.size() < 73) expected = expected + kFiller;
  EXPECT_EQ(out, expected);
}

// Frame 65537 gives the counter 00 01. E0 is a section with no triplets, so the packet is only 13
// bytes (0D) long.
TEST(CaptionDistributionPacketWriterTest, CounterIsTheFrameNumberModulo65536) {
  BinaryData out;
  ASSERT_TRUE(BuildCaptionDistributionPacket(Hex("E0"), TickTime(65537, kivmediatypes::kFrameRate_30), kivmediatypes::kFrameRate_30,
                                             false, {}, out));
  EXPECT_EQ(out, Hex("96 69 0D 5F 43 00 01 72 E0 74 00 01") + Bytes({0x100 - Sum(Hex("96 69 0D 5F 43 00 01 72 E0 74 00 01"))}));
}

// A section whose DTVCC packet holds the given service blocks.
BinaryData SectionWithBlocks(const BinaryData& blocks, const FrameRate& rate = kivmediatypes::kFrameRate_29_97,
                             int mode = 1) {
  std::uint8_t sequence = 0;
  BinaryData section;
  // A fatal ASSERT needs a void function, so a failure here is recorded and the caller carries on
  // with the section as it is.
  EXPECT_TRUE(BuildCCDataSection({}, blocks, TickTime(0), rate, mode, sequence, section));
  return section;
}

TEST(CaptionDistributionPacketWriterTest, CountServiceBlocksWalksThePacket) {
  std::uint8_t mask = 0;
  // A block header has the service in its top three bits and the size in the low five: 22 is
  // service 1 with two bytes, 41 service 2 with one. The 4 matches the data bytes of the two
  // CEA-608 triplets ahead.
  EXPECT_EQ(CountServiceBlocks(SectionWithBlocks(Hex("22 41 42 41 43")), 4, mask), 2);
  // Bit n stands for service n, so bit 0 stays clear.
  EXPECT_EQ(mask, 0b110);
  EXPECT_EQ(CountServiceBlocks(SectionWithBlocks({}), 4, mask), 0);
  // The mask is reset, not added to.
  EXPECT_EQ(mask, 0);
  // One CEA-608 triplet at one field per frame.
  EXPECT_EQ(CountServiceBlocks(SectionWithBlocks(Hex("22 41 42"), kivmediatypes::kFrameRate_60, 2), 2, mask), 1);
  EXPECT_EQ(mask, 0b10);
}

TEST(CaptionDistributionPacketWriterTest, ServiceInformationEntriesReadBack) {
  auto info = std::make_shared<Captioning708ServiceInfo>();
  info->SetIsWideScreen(true);
  info->SetEasyReader(true);
  auto french = std::make_shared<Captioning708ServiceInfo>();
  french->SetLanguageCode(kCaptioningLanguageCode_French);
  auto unknown = std::make_shared<Captioning708ServiceInfo>();
  unknown->SetLanguageCode(kCaptioningLanguageCode_Unknown);
  const Captioning708ServiceInfoMap infos{{kStreamFormat_708_Service3, info},
                                          {kStreamFormat_708_Service4, french},
                                          {kStreamFormat_708_Service5, unknown}};
  // Service 3, service 4 twice, service 5 and service 6, which has no entry.
  const BinaryData section = SectionWithBlocks(Hex("61 41 81 42 81 43 A1 44 C1 45"));
  BinaryData cdp;
  ASSERT_TRUE(BuildCaptionDistributionPacket(section, TickTime(0), kivmediatypes::kFrameRate_29_97, true, infos, cdp));
  // 0x67 is 0x43 plus the two bits that announce service information and mark it as complete.
  EXPECT_EQ(cdp[4], 0x67);
  // Service information lies between the section, which starts at 8, and the four footer bytes.
  const BinaryData serviceInfo(cdp.begin() + 8 + section.size(), cdp.end() - 4);
  // The low half of 94 counts four entries, one per service although service 4 has two blocks.
  // Wide screen and easy reader are the top two bits after the repeated service number, so FF has
  // both and 3F neither. Unknown language and a missing entry are both written as "eng".
  EXPECT_EQ(serviceInfo, Hex("73 94") + Hex("83 65 6E 67 83 FF FF") + Hex("84 66 72 61 84 3F FF") +
                             Hex("85 65 6E 67 85 3F FF") + Hex("86 65 6E 67 86 3F FF"));

  BinaryData ccData;
  Captioning708ServiceInfoMap read;
  ASSERT_EQ(ParseCaptionDistributionPacket(cdp, ccData, read), kCDPError_None);
  EXPECT_EQ(ccData, section);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_TRUE(read.at(kStreamFormat_708_Service3)->GetIsWideScreen());
  EXPECT_TRUE(read.at(kStreamFormat_708_Service3)->GetEasyReader());
  EXPECT_EQ(read.at(kStreamFormat_708_Service3)->GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_FALSE(read.at(kStreamFormat_708_Service4)->GetIsWideScreen());
  EXPECT_EQ(read.at(kStreamFormat_708_Service4)->GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_EQ(read.at(kStreamFormat_708_Service6)->GetLanguageCode(), kCaptioningLanguageCode_English);
}

// An entry that sets only its language, like the French one above, relies on these defaults for
// its two flags.
TEST(CaptionDistributionPacketWriterTest, DefaultServiceInfo) {
  const Captioning708ServiceInfo info;
  EXPECT_FALSE(info.GetIsWideScreen());
  EXPECT_FALSE(info.GetEasyReader());
  EXPECT_EQ(info.GetLanguageCode(), kCaptioningLanguageCode_English);
}

// The count is a single byte, so 255 is the longest packet. The total is then 3 + 255 + 1 = 259
// bytes, and the checksum is 608 modulo 256, or 0x60.
TEST(CaptionDistributionPacketWriterTest, WrapperRefusesPacketsItsCountCannotHold) {
  BinaryData out = Bytes({0x55});
  EXPECT_FALSE(WrapInAncillaryPacket(BinaryData(256, 0), out));
  EXPECT_EQ(out, Bytes({0x55}));
  ASSERT_TRUE(WrapInAncillaryPacket(BinaryData(255, 1), out));
  EXPECT_EQ(out.size(), 259u);
  EXPECT_EQ(out[2], 0xFF);
  EXPECT_EQ(out.back(), static_cast<std::uint8_t>(0x61 + 0x01 + 0xFF + 255));
}

}  // namespace
}  // namespace kivcaptioning
