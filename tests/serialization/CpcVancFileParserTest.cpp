#include "serialization/CpcVancFileParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivcaptioning/CaptionDistributionPacket.h"
#include "serialization/CaptionDataFileTestUtil.h"

namespace kivcaptioning {
namespace {

using namespace testutil;
using Rows = std::vector<ChunkRow>;

constexpr const char* kHeader = "File Format=MacCaption_MCC V1.0\r\n\r\n// a comment\r\n";

// A wrapped packet carrying one CEA-608 pair in field 1, as lower-case hexadecimal.
std::string PacketText(std::uint8_t b1, std::uint8_t b2) {
  BinaryData packet;
  EXPECT_TRUE(Encode708StreamFrom608CC(BinaryData{b1, b2, 0x80, 0x80}, kivmediatypes::kTickTime_Zero,
                                       kivmediatypes::kFrameRate_29_97, packet));
  return Hex(packet);
}

Rows ReadMCC(const std::string& body, int expectedDisplay, const kivmediatypes::FrameRate& rate) {
  auto reader = ReaderOn<CpcVancFileParser>(kHeader + body);
  bool ok = false;
  const auto stream = ReadStream(*reader, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), expectedDisplay);
  EXPECT_EQ(stream->GetStreamFormat(), kStreamFormat_708_Any);
  return testutil::Rows(*stream, rate);
}

TEST(CpcVancFileParserTest, ConvertMCCTo708Data) {
  const std::string filler = "fa0000";
  auto fillers = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += filler;
    return text;
  };
  struct Case {
    const char16_t* text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {u"", true, ""},
      {u"T52", true, "610152"},
      {u"G", true, filler},
      {u"g", true, filler},  // letters from g on are read in upper case
      {u"fa0000", true, filler},
      {u"O", true, fillers(9)},
      {u"OG", true, fillers(10)},
      {u"HZ", true, fillers(2) + "00"},
      {u"PQR", true, "fb8080fc8080fd8080"},
      {u"S", true, "9669"},
      {u"U", true, "e1000000"},
      {u"u", true, "e1000000"},
      {u"ABC", false, "ab"},  // the single C has no second digit
      {u"V1", true, "00"},    // V to Y are no letters: a pair without a leading digit is 0
      {u"1x", true, "01"},
  };
  for (const Case& c : cases) {
    BinaryData bytes;
    EXPECT_EQ(CpcVancFileParser::ConvertMCCTo708Data(c.text, bytes), c.ok) << kivcore::string::UTF16to8(c.text);
    EXPECT_EQ(Hex(bytes), c.bytes) << kivcore::string::UTF16to8(c.text);
  }
  BinaryData head;
  EXPECT_TRUE(CpcVancFileParser::ConvertMCCTo708Data(u"T4f4fA", head, 2));
  EXPECT_EQ(Hex(head), "6101");
}

TEST(CpcVancFileParserTest, HeaderLinesAreKept) {
  auto reader = ReaderOn<CpcVancFileParser>(
      "File Format=MacCaption_MCC V1.0  \r\nUUID==ABC-1\r\nCreation Program=Prog\r\nCreation Date=Friday, "
      "November 17, 2023\r\nCreation Time=13:05:09\r\nTime Code Rate=30DF\r\nUUID=second\r\n");
  bool ok = false;
  ReadStream(*reader, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_FileFormat), u"MacCaption_MCC V1.0");
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_UUID), u"second");  // a later line replaces the value
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_CreationProgram), u"Prog");
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_CreationDate), u"Friday, November 17, 2023");
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_CreationTime), u"13:05:09");
  EXPECT_EQ(reader->GetHeaderValue(mcc::kHeaderKey_TimeCodeRate), u"30DF");
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_30DropTimecode);

  auto twice = ReaderOn<CpcVancFileParser>("File Format=x\r\nUUID===A=B\r\n");
  ReadStream(*twice, ok);
  EXPECT_EQ(twice->GetHeaderValue(mcc::kHeaderKey_UUID), u"A=B");  // the run of "=" after the key goes
}

TEST(CpcVancFileParserTest, TimeCodeRatesSetTheTimeOfTheLinesAfterThem) {
  struct Case {
    const char* value;
    int display;
    kivmediatypes::FrameRate rate;
    std::int64_t frame;  // of 00:01:00:02 at that rate
  };
  const Case cases[] = {
      {"24", 100, kivmediatypes::kFrameRate_24, 1442},
      {"25", 101, kivmediatypes::kFrameRate_25, 1502},
      {"30", 104, kivmediatypes::kFrameRate_30, 1802},
      {"30DF", 102, kivmediatypes::kFrameRate_29_97, 1800},
      {"30df", 102, kivmediatypes::kFrameRate_29_97, 1800},
      {"50", 105, kivmediatypes::kFrameRate_50, 3002},
      {"60", 108, kivmediatypes::kFrameRate_60, 3602},
      {"60Df", 106, kivmediatypes::kFrameRate_59_94, 3600},  // 00:01:00;02 is dropped: read as ;04
      // No rate the table knows: read as the writer writes by default, 30 drop-frame, while
      // the file's time display stays unknown.
      {"29.97", 999, kivmediatypes::kFrameRate_29_97, 1800},
      {" 30", 999, kivmediatypes::kFrameRate_29_97, 1800},
  };
  const std::string packet = PacketText(0x94, 0x2c);
  for (const Case& c : cases) {
    const Rows rows = ReadMCC(std::string("Time Code Rate=") + c.value + "\r\n00:01:00:02\t" + packet + "\r\n",
                              c.display, c.rate);
    EXPECT_EQ(rows, (Rows{{c.frame, packet}})) << c.value;
  }
  // A rate line changes only the lines after it; an unknown one keeps the rate before it.
  EXPECT_EQ(ReadMCC("00:00:01:00\t" + packet + "\r\nTime Code Rate=25\r\n00:00:02:00\t" + packet +
                        "\r\nTime Code Rate=29.97\r\n00:00:03:00\t" + packet + "\r\n",
                    101, kivmediatypes::kFrameRate_25),
            (Rows{{-1, packet}, {50, packet}, {75, packet}}));
}

TEST(CpcVancFileParserTest, WithoutARateEveryLineKeepsItsOwnTime) {
  const std::string a = PacketText(0x94, 0x20);
  const std::string b = PacketText(0x94, 0x2f);
  EXPECT_EQ(ReadMCC("00:00:00:00\t" + a + "\r\n00:00:00:01\t" + b + "\r\n", 999, kivmediatypes::kFrameRate_29_97),
            (Rows{{0, a}, {1, b}}));
}

TEST(CpcVancFileParserTest, LinesOfOneTimeCode) {
  const std::string a = PacketText(0x94, 0x20);
  const std::string b = PacketText(0x94, 0x2f);
  const std::string rate = "Time Code Rate=30DF\r\n";
  // Caption packets of one time code form one chunk; the first chunk of a time is kept when
  // the time comes again later.
  EXPECT_EQ(ReadMCC(rate + "00:00:00:01\t" + a + "\r\n00:00:00:01  " + b + "\r\n00:00:00:02\t" + b +
                        "\r\n00:00:00:01\t" + b + "\r\n",
                    102, kivmediatypes::kFrameRate_29_97),
            (Rows{{1, a + b}, {2, b}}));
  // Other ancillary packets of the frame (here bar data, DID 41 SDID 05) are passed over,
  // before or after the captions, so that the frame keeps its captions.
  const std::string bars = "410509ABCDEF0011223344";
  EXPECT_EQ(ReadMCC(rate + "00:00:00:01\t" + bars + "\r\n00:00:00:01\t" + a + "\r\n00:00:00:02\t" + b +
                        "\r\n00:00:00:02\t" + bars + "\r\n00:00:00:03\tZZ\r\n",
                    102, kivmediatypes::kFrameRate_29_97),
            (Rows{{1, a}, {2, b}}));
  // A bare packet is caption data too.
  const std::string bare = a.substr(6, a.size() - 8);
  EXPECT_EQ(ReadMCC(rate + "00:00:00:01\t" + bare + "\r\n", 102, kivmediatypes::kFrameRate_29_97),
            (Rows{{1, bare}}));
}

TEST(CpcVancFileParserTest, BadInputReadsWhatCanBeRead) {
  const std::string a = PacketText(0x94, 0x20);
  const ReadCase cases[] = {
      {"no header", "Time Code Rate=30DF\r\n00:00:00:01\t" + a + "\r\n", false, {}},
      {"lower-case header", "file format=MacCaption_MCC V1.0\r\n", false, {}},
      {"byte-order mark", "\xEF\xBB\xBF" "File Format=MacCaption_MCC V1.0\r\n", false, {}},
      {"empty", "", false, {}},
      {"header only", "File Format=MacCaption_MCC V1.0\r\n", true, {}},
      // Time codes with one digit of hours or with a '.' are no data lines; a label that
      // names no frame gives no time. Three digits of hours are read.
      {"bad time codes",
       std::string(kHeader) + "0:00:00:01\t" + a + "\r\n000:00:00:01\t" + a + "\r\n00:00:00.01\t" + a +
           "\r\n00:00:00:30\t" + a + "\r\n00:00:00:02\t" + a + "\r\n",
       true, {{1, a}, {2, a}}},
      // A packet whose last digit is missing is left out of the stream.
      {"truncated packet", std::string(kHeader) + "00:00:00:01\t" + a.substr(0, a.size() - 1) + "\r\n00:00:00:02\t" +
                               a + "\r\n",
       true, {{2, a}}},
      {"time code only", std::string(kHeader) + "00:00:00:01\r\n", true, {}},
  };
  ExpectReads<CpcVancFileParser>(cases);
}

TEST(CpcVancFileParserTest, LinesPassedOverAreToldOnce) {
  // Comments, header lines and packets of other ancillary data are read; a line of nothing
  // the format knows and a time code that names no frame are passed over.
  const std::string a = PacketText(0x94, 0x20);
  const std::string file = std::string(kHeader) + "Time Code Rate=30DF\r\nCaption Format=?\r\n" +
                           "00:00:00:01\t6102" + a.substr(4) + "\r\n00:00:00:30\t" + a + "\r\n// end\r\n" +
                           "00:00:00:02\t" + a + "\r\n";
  const CapturedLog log;
  auto reader = ReaderOn<CpcVancFileParser>(file);
  bool ok = false;
  const auto stream = ReadStream(*reader, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(testutil::Rows(*stream), (Rows{{2, a}}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptionsStream: 2 lines "
                                          "passed over as unreadable, the first at line 5: it is neither a time-coded "
                                          "line nor a header line"});
}

TEST(CpcVancFileParserTest, PacketsAreDecodedIntoCaptions) {
  std::string body = "Time Code Rate=30DF\r\n";
  const std::pair<const char*, std::pair<std::uint8_t, std::uint8_t>> words[] = {
      {"00:00:00:10", {0x94, 0x20}}, {"00:00:00:11", {0x94, 0xae}}, {"00:00:00:12", {0x94, 0x70}},
      {"00:00:00:13", {0xc1, 0xc2}}, {"00:00:00:14", {0x94, 0x2f}}, {"00:00:02:00", {0x94, 0x2c}}};
  for (const auto& [timeCode, pair] : words) body += std::string(timeCode) + "\t" + PacketText(pair.first, pair.second) + "\r\n";
  auto reader = ReaderOn<CpcVancFileParser>(kHeader + body);
  bool ok = false;
  const CaptionRows rows = Captions(ReadFileOf(*reader, ok));
  ASSERT_TRUE(ok);
  EXPECT_EQ(rows, (CaptionRows{{kStreamFormat_608_CC1, {{14, 60, kCaptionType_PopOn, "AB"}}}}));

  // No data lines: no lists.
  auto empty = ReaderOn<CpcVancFileParser>(std::string(kHeader) + "Time Code Rate=30DF\r\n");
  EXPECT_TRUE(ReadFileOf(*empty, ok).IsEmpty());
  EXPECT_TRUE(ok);
}

TEST(CpcVancFileParserTest, StreamTimesAreTheFileTimesLessTheStart) {
  const std::string a = PacketText(0x94, 0x20);
  auto reader = ReaderOn<CpcVancFileParser>(std::string(kHeader) + "Time Code Rate=30DF\r\n00:00:01:00\t" + a + "\r\n");
  ASSERT_TRUE(reader->IsValid());
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  ASSERT_TRUE(reader->ReadAndDecodeCaptionsStream(*stream, Frame(10), kFrameWidth, kFrameHeight, nullptr));
  EXPECT_EQ(testutil::Rows(*stream), (Rows{{20, a}}));
  EXPECT_EQ(stream->Get708Flavor(), EncodedStream::kDataFormat708Flavor_608Only);
}

}  // namespace
}  // namespace kivcaptioning
