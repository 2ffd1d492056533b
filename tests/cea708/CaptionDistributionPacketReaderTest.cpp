/*
 * Feeds hand-built byte strings to the caption distribution packet reader and checks the error
 * code and the bytes it hands back. Inputs are nested from the inside out: triplets go into
 * CCData, that into CDP, and that optionally into Wrap, so a row can spoil one layer and leave the
 * others whole. The tests follow the same layers down: sections, CEA-608 pairs, service
 * information, service blocks, then DTVCC packets that go on in a second chunk. Output buffers
 * often start with a marker byte or leftovers, because whether a call appends to, replaces or
 * empties its output is part of what is checked.
 */
#include "cea708/CaptionDistributionPacketReader.h"

#include <gtest/gtest.h>

#include <string>

#include "cea708/CDPTestUtil.h"
#include "kivcaptioning/CaptionDistributionPacket.h"

namespace kivcaptioning {
namespace {

using testutil::Bytes;
using testutil::CCData;
using testutil::CDP;
using testutil::DTVCCTriplets;
using testutil::Hex;
using testutil::Wrap;
using testutil::operator+;

// A DTVCC packet with one block of service 1 holding 'A' 'B'.
const BinaryData kPacket = Hex("02 22 41 42");
// In a triplet's first byte 0x04 marks it valid and the low two bits give its type: FC is a
// field-1 pair, FD a field-2 pair, FF starts a DTVCC packet and FE continues one. The field-2 pair
// here is null.
const BinaryData kPairs = Hex("FC 14 2C FD 80 80");

// A DTVCC header's low six bits times two give the packet's size, header included: 02 is four
// bytes, just what kPacket has. A block header holds the service in its top three bits and the
// size in the low five, so 22 is service 1 with two bytes.
TEST(CaptionDistributionPacketReaderTest, EveryErrorCodeHasAPacket) {
  struct Case {
    const char* name;
    BinaryData chunk;
    StreamFormat service;
    CDPError expected;
  };
  // Rows that differ in one byte show which check answers. Header 03 announces six bytes where
  // four exist, so the packet is cut off. Block header 23 wants three bytes where its packet has
  // two left, so the block overruns. E1 has service number 7, which calls for a further header
  // byte, and the two-byte packet ends before it. Count byte A2 lacks the 0x40 bit that E2 has,
  // and CDP flags 03 lack the 0x40 bit that announces cc_data.
  const Case cases[] = {
      {"wrapped", Wrap(CDP(CCData(kPairs + DTVCCTriplets(kPacket)))), kStreamFormat_708_Service1, kCDPError_None},
      {"bare", CDP(CCData(kPairs + DTVCCTriplets(kPacket))), kStreamFormat_708_Any, kCDPError_None},
      {"chunk of 2 bytes", Hex("61 01"), kStreamFormat_708_Service1, kCDPError_BadLength},
      {"chunk of 260 bytes", BinaryData(260, 0x61), kStreamFormat_708_Service1, kCDPError_BadLength},
      {"neither wrapper nor CDP", Hex("61 02 00 00"), kStreamFormat_708_Service1, kCDPError_NotCaptionData},
      {"CDP of 10 bytes", Wrap(Hex("96 69 0A 4F 43 00 00 74 00 00")), kStreamFormat_708_Service1, kCDPError_BadLength},
      {"bad CDP identifier", Wrap(Hex("96 68 0B 4F 43 00 00 74 00 00 00")), kStreamFormat_708_Service1,
       kCDPError_NothingFound},
      {"cc_data not flagged", CDP(CCData(DTVCCTriplets(kPacket)), 0x03), kStreamFormat_708_Service1,
       kCDPError_NothingFound},
      {"no cc_data section", CDP({}), kStreamFormat_708_Service1, kCDPError_NothingFound},
      {"section 0x70", CDP(Hex("70") + CCData(DTVCCTriplets(kPacket))), kStreamFormat_708_Service1,
       kCDPError_UnknownSection},
      {"section 0xF0", CDP(CCData(DTVCCTriplets(kPacket)) + Hex("F0 00")), kStreamFormat_708_Service1,
       kCDPError_UnknownSection},
      {"count byte not marked for processing", CDP(CCData(DTVCCTriplets(kPacket), 0xA2)), kStreamFormat_708_Service1,
       kCDPError_NotCaptionData},
      {"no DTVCC triplets", CDP(CCData(kPairs)), kStreamFormat_708_Service1, kCDPError_NothingFound},
      {"DTVCC packet runs past", CDP(CCData(DTVCCTriplets(Hex("03 22 41 42")))), kStreamFormat_708_Service1,
       kCDPError_PacketCutOff},
      {"header 0x00 announces 127 bytes", CDP(CCData(DTVCCTriplets(Hex("00 22 41 42")))), kStreamFormat_708_Service1,
       kCDPError_PacketCutOff},
      {"block runs past its packet", CDP(CCData(DTVCCTriplets(Hex("02 23 41 42")))), kStreamFormat_708_Service1,
       kCDPError_BlockOverrun},
      {"extended header byte missing", CDP(CCData(DTVCCTriplets(Hex("01 E1")))), kStreamFormat_708_Service1,
       kCDPError_BlockOverrun},
      {"no block of the service", CDP(CCData(DTVCCTriplets(kPacket))), kStreamFormat_708_Service2,
       kCDPError_NotCaptionData},
      {"not a CEA-708 format", CDP(CCData(DTVCCTriplets(kPacket))), kStreamFormat_608_CC1, kCDPError_Not708Service},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker EE shows both halves of the contract: on success the service data is appended
    // after it, and on each failure in the table the buffer stays as it was.
    BinaryData out = Hex("EE");
    Captioning708ServiceInfoMap infos;
    EXPECT_EQ(Extract708ServiceDataFrom708Stream(c.chunk, c.service, out, infos), c.expected);
    EXPECT_EQ(out, c.expected == kCDPError_None ? Hex("EE 41 42") : Hex("EE"));
  }
}

// A section the reader does not know can be skipped only by its length byte. The skipped payloads
// hold 72, the cc_data section's id, and 70, an id that is refused, so a walk that stepped into
// them would give another result.
TEST(CaptionDistributionPacketReaderTest, SectionsAreWalkedAndSkipped) {
  const BinaryData ccData = CCData(kPairs);
  struct Case {
    const char* name;
    BinaryData sections;
    CDPError expected;
  };
  const Case cases[] = {
      {"time code", Hex("71 01 02 03 04") + ccData, kCDPError_None},
      {"future section 0x80", Hex("80 02 72 72") + ccData, kCDPError_None},
      {"future section 0xEF", ccData + Hex("EF 00"), kCDPError_None},
      {"future section 0x75", Hex("75 01 70") + ccData, kCDPError_None},
      {"time code only", Hex("71 01 02 03 04"), kCDPError_NothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryData out;
    Captioning708ServiceInfoMap infos;
    EXPECT_EQ(ParseCaptionDistributionPacket(CDP(c.sections), out, infos), c.expected);
    // The section's id byte is dropped, so the output starts with the count byte, which is the
    // form Extract608PairsFromCCData takes.
    EXPECT_EQ(out, c.expected == kCDPError_None ? BinaryData(ccData.begin() + 1, ccData.end()) : BinaryData());
  }
}

// A sample is four bytes, the field-1 pair and then the field-2 pair, with 80 80 for a field that
// has none.
TEST(CaptionDistributionPacketReaderTest, CEA608PairsBecomeSamples) {
  struct Case {
    const char* triplets;
    const char* pairs;  // empty: nothing found
  };
  // A second pair of the same field opens the second sample, and a field-2 pair joins the sample
  // open at that point: FC, FC, FD puts field 2 in the second. Two samples are the limit, so a
  // pair that would need a third is dropped. In FD, FD, FC the late field-1 pair is lost too, as
  // it does not go back to fill a null. A null pair opens no sample, and 04 is accepted like FC
  // because only the valid bit and the type count.
  const Case cases[] = {
      {"FD 94 2C", "80 80 94 2C"},
      {"FC 14 2C FD 94 2C", "14 2C 94 2C"},
      {"FC 14 2C FC 14 20", "14 2C 80 80 14 20 80 80"},
      {"FC 14 2C FD 94 2C FC 14 20 FD 94 20", "14 2C 94 2C 14 20 94 20"},
      {"FC 14 2C FC 14 20 FD 94 20", "14 2C 80 80 14 20 94 20"},
      {"FC 14 2C FC 14 20 FC 14 21", "14 2C 80 80 14 20 80 80"},
      {"FD 94 2C FD 94 20 FD 94 21", "80 80 94 2C 80 80 94 20"},
      {"FD 94 2C FD 94 20 FC 14 21", "80 80 94 2C 80 80 94 20"},
      {"FC 80 80 FC 14 2C", "14 2C 80 80"},
      {"04 14 2C", "14 2C 80 80"},
      {"FA 14 2C F8 14 2C F9 94 2C", ""},
      {"FF 02 22 FE 41 42", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.triplets);
    const BinaryData triplets = Hex(c.triplets);
    // The low five bits of the count byte hold the number of triplets, and E0 includes the 0x40
    // processing bit. Four triplets give E4.
    const BinaryData ccData = Bytes({0xE0 | static_cast<int>(triplets.size() / 3)}) + triplets;
    BinaryData out = Hex("EE");
    // Unlike the service data extraction, this call replaces the output: the marker EE is gone
    // even when nothing is found. An empty string in the table stands for that result.
    EXPECT_EQ(Extract608PairsFromCCData(ccData, false, out), *c.pairs ? kCDPError_None : kCDPError_NothingFound);
    EXPECT_EQ(out, Hex(c.pairs));
  }
  BinaryData out;
  // With the flag set, the same triplets are read for their DTVCC bytes instead: the field-1 pair
  // is passed over and the FF and FE payloads are joined.
  EXPECT_EQ(Extract608PairsFromCCData(Hex("E3 FC 14 2C FF 02 22 FE 41 42"), true, out), kCDPError_None);
  EXPECT_EQ(out, Hex("02 22 41 42"));
  // The count decides how many triplets are read, up to the triplets present.
  EXPECT_EQ(Extract608PairsFromCCData(Hex("FF FC 14 2C FD 94"), false, out), kCDPError_None);
  // FF announces 31 triplets but only one is whole. The two bytes left over are ignored, not
  // reported as an error.
  EXPECT_EQ(out, Hex("14 2C 80 80"));
  EXPECT_EQ(Extract608PairsFromCCData(Hex("E1 FC 14 2C FD 94 2C"), false, out), kCDPError_None);
  // E1 announces a single triplet, so the field-2 pair behind it is not read and the sample gets a
  // null one.
  EXPECT_EQ(out, Hex("14 2C 80 80"));
  EXPECT_EQ(Extract608PairsFromCCData(Hex("A1 FC 14 2C"), false, out), kCDPError_NotCaptionData);
  EXPECT_EQ(Extract608PairsFromCCData({}, false, out), kCDPError_NothingFound);
}

TEST(CaptionDistributionPacketReaderTest, ServiceInformationEntriesAreRecordedOnce) {
  // Service 1 wide (then again, not wide), service 2 with csn_size in 5 bits, service 39
  // (the generic 708), one without digital_cc, and a last 6-byte entry before the footer.
  const BinaryData serviceInfo = Hex("73 96") + Hex("81 65 6E 67 81 7F FF") + Hex("81 66 72 61 81 3F FF") +
                                 Hex("E2 66 72 61 82 BF FF") + Hex("A7 64 65 75 A7 3F FF") +
                                 Hex("83 65 6E 67 03 3F FF") + Hex("84 7A 7A 7A 84 3F");
  // In 73 96 the low four bits give six entries, yet four are recorded: the repeated service 1 and
  // the entry without digital_cc add none.
  BinaryData ccData;
  Captioning708ServiceInfoMap infos;
  ASSERT_EQ(ParseCaptionDistributionPacket(CDP(CCData(kPairs) + serviceInfo, 0x67), ccData, infos), kCDPError_None);
  ASSERT_EQ(infos.size(), 4u);
  const auto& first = *infos.at(kStreamFormat_708_Service1);
  // The first entry for a service wins. In the byte after the service number 0x40 means wide and
  // 0x80 easy reader: 7F sets only the former, BF further down only the latter, and the repeated
  // entry's 3F neither.
  EXPECT_TRUE(first.GetIsWideScreen());
  EXPECT_FALSE(first.GetEasyReader());
  EXPECT_EQ(first.GetLanguageCode(), kCaptioningLanguageCode_English);
  const auto& second = *infos.at(kStreamFormat_708_Service2);
  EXPECT_TRUE(second.GetEasyReader());
  EXPECT_EQ(second.GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_EQ(infos.at(kStreamFormat_708_Any)->GetLanguageCode(), kCaptioningLanguageCode_German);
  // This entry's language bytes spell zzz, and English is what the reader reports for it. It also
  // lacks its last byte, so six bytes are enough for an entry to count.
  EXPECT_EQ(infos.at(kStreamFormat_708_Service4)->GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_FALSE(infos.contains(kStreamFormat_708_Service3));

  // Flags without cc_data: no service information either.
  EXPECT_EQ(ParseCaptionDistributionPacket(CDP(CCData(kPairs) + serviceInfo, 0x27), ccData, infos),
            kCDPError_NothingFound);
  // Both outputs still held the results of the successful parse above, so this shows that a
  // failing parse empties them.
  EXPECT_TRUE(infos.empty());
  EXPECT_TRUE(ccData.empty());
}

TEST(CaptionDistributionPacketReaderTest, ScanReportsWhatAChunkCarries) {
  const BinaryData wideService1 = Hex("73 91 81 65 6E 67 81 7F FF");
  struct Case {
    const char* name;
    BinaryData chunk;
    StreamFormat format;
    bool has708, has608, wide;
  };
  // The requested format decides only about wide: asking for service 2 still reports 708 data
  // although the one block belongs to service 1, but wide is false because service 2 has no entry.
  // For the generic format the entry of service 1 is enough. Count byte A4 has no processing bit,
  // so its four triplets count for neither kind.
  const Case cases[] = {
      {"pairs", Wrap(CDP(CCData(kPairs))), kStreamFormat_708_Any, false, true, false},
      {"DTVCC only", Wrap(CDP(CCData(DTVCCTriplets(kPacket)))), kStreamFormat_708_Any, true, false, false},
      {"both, wide", Wrap(CDP(CCData(kPairs + DTVCCTriplets(kPacket)) + wideService1, 0x67)), kStreamFormat_708_Any,
       true, true, true},
      {"service 1 wide", Wrap(CDP(CCData(DTVCCTriplets(kPacket)) + wideService1, 0x67)), kStreamFormat_708_Service1,
       true, false, true},
      {"service 2 not listed", Wrap(CDP(CCData(DTVCCTriplets(kPacket)) + wideService1, 0x67)),
       kStreamFormat_708_Service2, true, false, false},
      {"not processed", Wrap(CDP(CCData(kPairs + DTVCCTriplets(kPacket), 0xA4))), kStreamFormat_708_Any, false, false,
       false},
      {"unreadable", Hex("00 00 00 00"), kStreamFormat_708_Any, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three start as true, so a row that expects false passes only if the scan writes the
    // value itself, even for an unreadable chunk.
    bool has708 = true, has608 = true, wide = true;
    Scan708Stream(c.chunk, c.format, has708, has608, wide);
    EXPECT_EQ(has708, c.has708);
    EXPECT_EQ(has608, c.has608);
    EXPECT_EQ(wide, c.wide);
  }
}

TEST(CaptionDistributionPacketReaderTest, ServiceBlocksAcrossPacketsAndExtendedServices) {
  // An extended block (service 7, size 2, with its extra header byte) before service 1's.
  BinaryData out;
  // E2 is service number 7 with size 2, and 09 is the extra header byte. The walk must step over
  // that byte as well as 01 02 to land on 21, service 1 with one byte.
  EXPECT_EQ(ExtractServiceBlockFromDTVCCPacket(Hex("E2 09 01 02 21 41"), kStreamFormat_708_Service1, out),
            kCDPError_None);
  EXPECT_EQ(out, Hex("41"));
  // Null blocks take one byte each; a block of size 0 still counts as found.
  out.clear();
  // 00 and 1F are both service 0. The size bits of 1F say 31, but no data is skipped for them, so
  // the walk reaches 40, service 2 with size 0.
  EXPECT_EQ(ExtractServiceBlockFromDTVCCPacket(Hex("00 1F 40"), kStreamFormat_708_Service2, out), kCDPError_None);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ExtractServiceBlockFromDTVCCPacket({}, kStreamFormat_708_Service1, out), kCDPError_NotCaptionData);
  EXPECT_EQ(ExtractServiceBlockFromDTVCCPacket(Hex("21 41"), kStreamFormat_Open, out), kCDPError_Not708Service);
  // A range longer than 255 bytes is walked whole.
  BinaryData longRange(300, 0x00);
  // The only block header, service 1 with size 0, is the last of 300 bytes, so success means that
  // the walk passed all 299 null blocks before it.
  longRange.back() = 0x20;
  EXPECT_EQ(ExtractServiceBlockFromDTVCCPacket(longRange, kStreamFormat_708_Service1, out), kCDPError_None);

  // Service 1 in the first of two packets: the chunk carries its data, although the last
  // packet lacks it (a stream reader keeps what a chunk found only when it says so).
  const BinaryData twoPackets = DTVCCTriplets(Hex("02 21 41 00 02 41 42 00"));
  out.clear();
  Captioning708ServiceInfoMap infos;
  EXPECT_EQ(Extract708ServiceDataFrom708Stream(Wrap(CDP(CCData(twoPackets))), kStreamFormat_708_Service1, out, infos),
            kCDPError_None);
  EXPECT_EQ(out, Hex("41"));
  EXPECT_EQ(Get708ServiceNumber(kStreamFormat_708_Service6), 6u);
  // A format that names no single CEA-708 service maps to 1, so the number alone does not tell it
  // from service 1.
  EXPECT_EQ(Get708ServiceNumber(kStreamFormat_708_Any), 1u);
  EXPECT_EQ(Get708ServiceNumber(kStreamFormat_608_CC3), 1u);
}

TEST(CaptionDistributionPacketReaderTest, PacketCutOffGoesOnInTheNextChunk) {
  // Service 1's block 41 42 43 44 in a 7-byte packet: three bytes here, four in the next
  // chunk, which then carries a packet of its own.
  const BinaryData current = Wrap(CDP(CCData(kPairs + Hex("FF 04 24 FE 41 42"))));
  const BinaryData next = Wrap(CDP(CCData(Hex("FE 43 44 FE 00 00") + DTVCCTriplets(Hex("02 21 46 00")))));
  BinaryData outCurrent = Hex("EE"), outNext;
  Captioning708ServiceInfoMap infos;
  // Read on its own, the current chunk reports the cut, which only the call with both chunks can
  // mend.
  EXPECT_EQ(Extract708ServiceDataFrom708Stream(current, kStreamFormat_708_Service1, outNext, infos),
            kCDPError_PacketCutOff);
  outNext.clear();
  EXPECT_EQ(Extract708ServiceDataFromChunks(current, next, kStreamFormat_708_Service1, outCurrent, outNext, infos),
            kCDPError_None);
  // The marker EE is gone: the joined read replaces the current chunk's output where the
  // single-chunk read appends.
  EXPECT_EQ(outCurrent, Hex("41 42 43 44"));
  EXPECT_EQ(outNext, Hex("46"));

  // Fewer bytes in the next chunk than the packet misses.
  const BinaryData shortNext = Wrap(CDP(CCData(Hex("FE 43 44"))));
  // Four bytes are missing and the next chunk brings two, with no start triplet after them to
  // close the packet.
  EXPECT_EQ(Extract708ServiceDataFromChunks(current, shortNext, kStreamFormat_708_Service1, outCurrent, outNext, infos),
            kCDPError_PacketCutOff);
  // When the next chunk cannot be read at all, its own error is the result.
  EXPECT_EQ(Extract708ServiceDataFromChunks(current, Hex("00 00 00"), kStreamFormat_708_Service1, outCurrent, outNext,
                                            infos),
            kCDPError_NotCaptionData);
}

// A frame of a real broadcast file: its writer cut a service-6 packet short (it announces
// 23 bytes and has 21) where the next packet starts, with service 1's "I WIN,".
const BinaryData kCutShortFrame =
    Wrap(CDP(CCData(Hex("FC 80 80 FD 80 80 FF CC D4 FE 8C 01 FE 98 00 FE 37 3C FE 03 29 FE 11 97 FE D5 15 FE 0C 20 "
                        "FE 92 00 FE 06 90 FE 00 00 FF 08 2D FE 91 2A FE 00 15 FE 49 20 FE 57 49 FE 4E 2C FE 92 01 "
                        "FE 00 00 FA 00 00"))));

TEST(CaptionDistributionPacketReaderTest, APacketStartsAtEachStartTriplet) {
  struct Case {
    const char* name;
    BinaryData chunk;
    StreamFormat service;
    CDPError expected;
    BinaryData data;
  };
  // D4 is service 6 with 20 bytes, and all 20 arrive before the next FF, so the block is kept
  // although its packet is short. Block 23 of the last row wants three bytes and is dropped
  // because the next start comes first; the packet behind it still gives 43. In the third row the
  // leading 21 41 would read as a block of service 1, so getting 42 alone shows that those bytes
  // were passed over.
  const Case cases[] = {
      {"the packet after one cut short", kCutShortFrame, kStreamFormat_708_Service1, kCDPError_None,
       Hex("91 2A 00 15 49 20 57 49 4E 2C 92 01 00")},
      {"the packet cut short keeps its whole blocks", kCutShortFrame, kStreamFormat_708_Service6, kCDPError_None,
       Hex("8C 01 98 00 37 3C 03 29 11 97 D5 15 0C 20 92 00 06 90 00 00")},
      // Bytes before the first start go on with a packet of an earlier chunk.
      {"bytes before the first start", CDP(CCData(Hex("FE 21 41") + DTVCCTriplets(Hex("02 21 42 00")))),
       kStreamFormat_708_Service1, kCDPError_None, Hex("42")},
      {"no start at all", CDP(CCData(Hex("FE 02 21 FE 41 00"))), kStreamFormat_708_Service1, kCDPError_NothingFound,
       {}},
      {"a block cut with its packet", CDP(CCData(DTVCCTriplets(Hex("04 23 41")) + DTVCCTriplets(Hex("02 21 43 00")))),
       kStreamFormat_708_Service1, kCDPError_None, Hex("43")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryData out;
    Captioning708ServiceInfoMap infos;
    EXPECT_EQ(Extract708ServiceDataFrom708Stream(c.chunk, c.service, out, infos), c.expected);
    EXPECT_EQ(out, c.data);
  }
}

// A packet that goes on in the next chunk ends where that chunk's first packet starts.
TEST(CaptionDistributionPacketReaderTest, APacketGoingOnEndsAtTheNextStart) {
  // Header 06 announces twelve bytes and block 23 wants three, of which two are here.
  const BinaryData current = Wrap(CDP(CCData(kPairs + Hex("FF 06 23 FE 41 42"))));
  const BinaryData next = Wrap(CDP(CCData(Hex("FE 43 00") + DTVCCTriplets(Hex("02 21 46 00")))));
  BinaryData outCurrent, outNext;
  Captioning708ServiceInfoMap infos;
  // Only six of the twelve bytes arrive, yet there is no error: the start triplet in the next
  // chunk closes the packet, and 43 had already completed the block.
  EXPECT_EQ(Extract708ServiceDataFromChunks(current, next, kStreamFormat_708_Service1, outCurrent, outNext, infos),
            kCDPError_None);
  EXPECT_EQ(outCurrent, Hex("41 42 43"));
  EXPECT_EQ(outNext, Hex("46"));
  // A next chunk that opens with a packet of its own leaves the cut packet what it has.
  const BinaryData opens = Wrap(CDP(CCData(DTVCCTriplets(Hex("02 21 46 00")))));
  outNext.clear();
  EXPECT_EQ(Extract708ServiceDataFromChunks(current, opens, kStreamFormat_708_Service1, outCurrent, outNext, infos),
            kCDPError_None);
  // Without 43 the block has two of its three bytes and is dropped whole. The three bytes left
  // from the call above are gone as well.
  EXPECT_TRUE(outCurrent.empty());
  EXPECT_EQ(outNext, Hex("46"));
}

TEST(CaptionDistributionPacketReaderTest, FallbackReadOfTheNextChunkDoesNotDoubleItsData) {
  // Nothing cut off here; the next chunk's second packet lacks service 1, so it is read
  // again as a whole.
  const BinaryData current = Wrap(CDP(CCData(DTVCCTriplets(kPacket))));
  const BinaryData next = Wrap(CDP(CCData(DTVCCTriplets(Hex("02 21 46 00 02 41 47 00")))));
  BinaryData outCurrent, outNext, alone;
  Captioning708ServiceInfoMap infos;
  const CDPError result =
      Extract708ServiceDataFromChunks(current, next, kStreamFormat_708_Service1, outCurrent, outNext, infos);
  // The second read must leave the result the next chunk would give by itself, so a lone read
  // serves as the reference.
  EXPECT_EQ(result, Extract708ServiceDataFrom708Stream(next, kStreamFormat_708_Service1, alone, infos));
  EXPECT_EQ(outCurrent, Hex("41 42"));
  // If both passes added their data, this would be 46 46.
  EXPECT_EQ(outNext, Hex("46"));
  EXPECT_EQ(outNext, alone);
}

// Every prefix of a packet with every kind of section, in a buffer of exactly its size (the
// sanitized build fails on any read past it).
TEST(CaptionDistributionPacketReaderTest, TruncationAtEveryByteStaysInsideTheChunk) {
  const BinaryData cdp = CDP(Hex("71 01 02 03 04") + CCData(kPairs + DTVCCTriplets(kPacket)) +
                                 Hex("73 91 81 65 6E 67 81 7F FF 80 02 00 00"),
                             0x67);
  const BinaryData wrapped = Wrap(cdp);
  // Ends of the parts, counted in the wrapped packet.
  const std::size_t pairsEnd = 3 + 7 + 5 + 2 + 3;  // the field-1 triplet
  // The field-2 pair and the FF triplet take three bytes each, which gives 26; the packet's second
  // triplet then makes 29.
  const std::size_t dtvccStart = pairsEnd + 3 + 3;  // the DTVCC start triplet
  const std::size_t dtvccEnd = dtvccStart + 3;      // the whole DTVCC packet
  // Section id and count take two bytes, and six of the entry's seven are enough for it to be
  // recorded: 29 + 2 + 6 = 37.
  const std::size_t entryEnd = dtvccEnd + 2 + 6;    // the service-information entry
  for (const bool isWrapped : {true, false}) {
    const BinaryData& full = isWrapped ? wrapped : cdp;
    // A bare CDP lacks the three wrapper bytes, so adding them lets both forms share the same
    // limits.
    const std::size_t offset = isWrapped ? 0 : 3;
    for (std::size_t n = 0; n <= full.size(); ++n) {
      SCOPED_TRACE(testing::Message() << (isWrapped ? "wrapped" : "bare") << " prefix " << n);
      // The length fields inside still announce the whole packet, so the reader has to go by the
      // bytes that are present.
      const BinaryData prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      const std::size_t end = n + offset;
      // A CDP needs at least 11 bytes, so wrapped prefixes become readable at n = 14 and bare ones
      // at n = 11.
      const bool readable = n >= 3 && end >= 3 + 11;

      BinaryData pairs;
      EXPECT_EQ(Extract608CCFrom708Stream(prefix, kStreamFormat_708_Any, pairs), readable && end >= pairsEnd);

      BinaryData data;
      Captioning708ServiceInfoMap infos;
      const CDPError result = Extract708ServiceDataFrom708Stream(prefix, kStreamFormat_708_Service1, data, infos);
      if (!readable) {
        EXPECT_EQ(result, kCDPError_BadLength);
      } else if (end >= dtvccEnd) {
        EXPECT_EQ(result, kCDPError_None);
        EXPECT_EQ(data, Hex("41 42"));
      } else {
        // With 26 to 28 bytes the header 02 is present and announces four bytes, but only the
        // first two have come in a whole triplet. Below 26 no packet has started.
        EXPECT_EQ(result, end >= dtvccStart ? kCDPError_PacketCutOff : kCDPError_NothingFound);
      }

      bool has708 = false, has608 = false, wide = false;
      Scan708Stream(prefix, kStreamFormat_708_Any, has708, has608, wide);
      EXPECT_EQ(has608, readable && end >= pairsEnd);
      // The start triplet is enough for the scan, so 708 data is reported from 26 bytes on, while
      // the extraction needs 29.
      EXPECT_EQ(has708, readable && end >= dtvccStart);
      EXPECT_EQ(wide, readable && end >= entryEnd);

      // The prefix takes each role in turn, as the cut chunk and as the one that continues it.
      // Results are ignored because only reads outside the buffers matter here.
      BinaryData outCurrent, outNext;
      (void)Extract708ServiceDataFromChunks(prefix, wrapped, kStreamFormat_708_Service1, outCurrent, outNext, infos);
      (void)Extract708ServiceDataFromChunks(wrapped, prefix, kStreamFormat_708_Service1, outCurrent, outNext, infos);
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
