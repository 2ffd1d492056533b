/*
 * Checks the packets the OP47 encoder makes for captions and for the gaps between them. A caption
 * is encoded into two maps, one for the first and one for the second packet of a frame; the
 * helpers merge these into sending order and describe each packet in words with its frame and
 * counter, so that sequences read as tables. Byte-exact comparisons cover one row, one header and
 * the variants switched on by debug entries. The remaining tests deal with captions too short for
 * their sequence, filler packets and refused input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teletext/OP47Encoder.h"
#include "teletext/OP47Packet.h"
#include "teletext/OP47TestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::DebugEntries;
using testutil::Frame;
using testutil::Hex;
using testutil::operator+;
using testutil::kOP47Rate;
using testutil::TeletextCaption;

// What a packet is: "start", "repeat", "erase" (the start header again), "end", "filler",
// or "row N text" with the parity bits removed.
std::string Describe(const BinaryData& p) {
  // Has to come first, since the fixed offsets below would reach past the end of a shorter packet.
  if (p.size() != op47::kPacketSize) return "bad size";
  const int row = op47::RowFromAddress(p[15], p[16]);
  if (row != 0) {
    std::string text;
    for (std::size_t i = op47::kDataOffset; i < op47::kFooterOffset; ++i) text.push_back(char(p[i] & 0x7F));
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the text becomes
    // empty.
    return "row " + std::to_string(row) + " " + text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The units digit of the page is sent first, so byte 17 is the low half and byte 18 the high
  // half: E and E give page EE.
  const int page = op47::Hamming84Data(p[18]) * 16 + op47::Hamming84Data(p[17]);
  // Bit 3 of this byte is C4, the erase flag. It alone separates "start" from "repeat", as both
  // carry page 01.
  const bool erase = (op47::Hamming84Data(p[20]) & 8) != 0;
  switch (page) {
    case 0x01: return erase ? "start" : "repeat";
    case 0xEE: return "end";
    case 0xFF: return "filler";
    default: return "page " + std::to_string(page);
  }
}

// The counter is sent high byte first, just before the checksum.
int Counter(const BinaryData& p) { return p[58] * 256 + p[59]; }

// Adds up the bytes from the fourth on, the checksum among them, which is chosen to bring the sum
// to a multiple of 256. The three bytes in front stay outside the sum.
bool ChecksumHolds(const BinaryData& p) {
  unsigned sum = 0;
  for (std::size_t i = 3; i < p.size(); ++i) sum += p[i];
  return sum % 256 == 0;
}

// The packets of both maps in the order a host sends them: by frame, first then second.
struct Sent {
  std::int64_t frame;
  std::string what;
  int counter;
  bool operator==(const Sent&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << "{" << s.frame << ", " << s.what << ", " << s.counter << "}";
  }
};
std::vector<Sent> SentPackets(const DataChunkMap& first, const DataChunkMap& second) {
  // The key sorts by time and then by map, 0 before 1, which gives the sending order without a
  // separate sort.
  std::map<std::pair<TickTime, int>, DataChunkPtr> all;
  for (const auto& [time, chunk] : first) all[{time, 0}] = chunk;
  for (const auto& [time, chunk] : second) all[{time, 1}] = chunk;
  std::vector<Sent> sent;
  for (const auto& [key, chunk] : all) {
    // The chunk carries its time a second time beside the map key, and the two must agree.
    EXPECT_EQ(chunk->mTime, key.first);
    EXPECT_TRUE(ChecksumHolds(chunk->mData)) << Describe(chunk->mData);
    sent.push_back({key.first.ToFrame64(kOP47Rate), Describe(chunk->mData), Counter(chunk->mData)});
  }
  return sent;
}

// timeFrame is the frame from which the host starts sending; the counters are numbered from it,
// not from the caption's begin.
std::vector<Sent> Encode(const std::shared_ptr<Caption>& caption, std::int64_t timeFrame) {
  DataChunkMap first, second;
  EXPECT_TRUE(OP47Encoder::EncodeOP47CaptionData(caption, kOP47Rate, Frame(timeFrame), first, second));
  return SentPackets(first, second);
}

TEST(OP47EncoderTest, HammingCodeWords) {
  // The position of a word is the value it encodes. The data sits in bits 1, 3, 5 and 7, so 8 is
  // D0: bit 7 for the value, the rest protection.
  const BinaryData words = Hex("15 02 49 5E 64 73 38 2F D0 C7 8C 9B A1 B6 FD EA");
  for (std::uint8_t value = 0; value < 16; ++value) {
    EXPECT_EQ(op47::Hamming84Encode(value, true), words[value]) << int(value);
    EXPECT_EQ(op47::Hamming84Data(words[value]), value);
    // Every protection pattern decodes to the same data.
    EXPECT_EQ(op47::Hamming84Data(std::uint8_t(words[value] ^ 0x55)), value);
  }
}

TEST(OP47EncoderTest, GoldenPackets) {
  const auto caption = TeletextCaption(0, 50, {{1, u"AB"}});
  OP47Encoder first(caption, kOP47Rate, Frame(0), Frame(0), false);
  BinaryData row;
  first.WriteRowPacket(*caption->GetCaptionTextParagraph(0), row);
  ASSERT_EQ(row.size(), op47::kPacketSize);
  // The last two bytes are the row address, D0 and 15, which decode to 8 and 0. The lowest bit of
  // the row is bit 3 of the first value and the other bits are in the second, so this is row 1.
  EXPECT_EQ(BinaryData(row.begin(), row.begin() + 17), Hex("43 02 3A 51 15 3A 02 95 00 00 00 00 55 55 27 D0 15"));
  // Odd parity on the text: A and B have two bits each.
  EXPECT_EQ(BinaryData(row.begin() + 17, row.begin() + 20), Hex("C1 C2 20"));
  EXPECT_TRUE(ChecksumHolds(row));

  OP47Encoder second(caption, kOP47Rate, Frame(0), Frame(0), true);
  BinaryData secondRow;
  second.WriteRowPacket(*caption->GetCaptionTextParagraph(0), secondRow);
  // Only the top bit differs from the 95 of a first packet; it marks which of a frame's two
  // packets this is.
  EXPECT_EQ(secondRow[7], 0x15);

  DataChunkMap firsts, seconds;
  ASSERT_TRUE(OP47Encoder::EncodeOP47CaptionData(caption, kOP47Rate, Frame(0), firsts, seconds));
  // 25 bytes up to the end of the page header, 32 blanks and 4 footer bytes make 61. The bytes
  // from the fourth up to the counter add up to 8CB, so the checksum is 35, which brings the sum
  // to 900.
  const BinaryData expectedStart = Hex("43 02 3A 51 15 3A 02 95 00 00 00 00 55 55 27 15 15 02 15 15 D0 15 D0 2F 15") +
                                   BinaryData(32, 0x20) + Hex("74 00 00 35");
  EXPECT_EQ(firsts.at(Frame(0))->mData, expectedStart);
}

TEST(OP47EncoderTest, PacketSequenceAndCounters) {
  const auto caption = TeletextCaption(10, 30, {{20, u"one"}, {21, u"two"}});
  // The counter follows the time and not the packets sent: it is twice the frames since the start
  // plus the place in the frame. Frame 30 is 20 frames after 10, hence 40 and 41, although only
  // seven packets came before.
  const std::vector<Sent> expected{{10, "start", 0},
                                   {10, "row 20 one", 1},
                                   {11, "row 21 two", 2},
                                   {11, "repeat", 3},
                                   {12, "row 20 one", 4},
                                   {12, "row 21 two", 5},
                                   {13, "end", 6},
                                   // At the end frame the counter numbers on as filler packets would have.
                                   {30, "start", 40},
                                   {30, "end", 41}};
  EXPECT_EQ(Encode(caption, 10), expected);
  // One frame before the caption: the counter starts at 2; the time is then the begin.
  std::vector<Sent> later = expected;
  for (Sent& s : later) s.counter += 2;
  EXPECT_EQ(Encode(caption, 9), later);
  // After the begin, the packets start at the time given.
  EXPECT_EQ(Encode(caption, 15).front(), (Sent{15, "start", 0}));

  // A caption without paragraphs is headers only.
  const std::vector<Sent> headers{
      {10, "start", 0}, {10, "repeat", 1}, {11, "end", 2}, {30, "start", 40}, {30, "end", 41}};
  EXPECT_EQ(Encode(TeletextCaption(10, 30, {}), 10), headers);
}

TEST(OP47EncoderTest, SimpleMode) {
  const DebugEntries simple{{"OP47ExportSimple801", "true"}};
  // Simple mode sends the header and the rows twice with headers that do not erase and without an
  // end header. The single erasing header comes when the caption ends.
  const std::vector<Sent> expected{
      {10, "repeat", 0}, {10, "row 20 one", 1}, {11, "repeat", 2}, {11, "row 20 one", 3}, {30, "start", 40}};
  EXPECT_EQ(Encode(TeletextCaption(10, 30, {{20, u"one"}}), 10), expected);
}

// The packets of a caption shorter than its sequence stop at its end: nothing after the
// erase shows it again.
TEST(OP47EncoderTest, AShortCaptionEndsAtItsEnd) {
  const auto caption = TeletextCaption(10, 12, {{20, u"one"}, {21, u"two"}});
  // Frames 10 and 11 have room for four of the seven packets. The repeat header is the last to
  // fit, so the usual order, erase and then end, still works at frame 12.
  const std::vector<Sent> expected{{10, "start", 0},  {10, "row 20 one", 1}, {11, "row 21 two", 2},
                                   {11, "repeat", 3}, {12, "start", 4},      {12, "end", 5}};
  EXPECT_EQ(Encode(caption, 10), expected);
  // Cut before its repeat header: the end header goes before the erase, so that the erase
  // ends the caption.
  const auto threeRows = TeletextCaption(10, 12, {{20, u"one"}, {21, u"two"}, {22, u"three"}});
  // Here the last header sent was an erasing one. A decoder takes a second erasing header straight
  // after it as switching the page off, not as a new start, so the end header has to come between
  // them.
  const std::vector<Sent> cut{{10, "start", 0},        {10, "row 20 one", 1}, {11, "row 21 two", 2},
                              {11, "row 22 three", 3}, {12, "end", 4},        {12, "start", 5}};
  EXPECT_EQ(Encode(threeRows, 10), cut);
  const DebugEntries simple{{"OP47ExportSimple801", "true"}};
  // One frame holds the header and one row; row 21 is left out entirely, since it would otherwise
  // appear after the erase.
  const std::vector<Sent> simpleExpected{{10, "repeat", 0}, {10, "row 20 one", 1}, {11, "start", 2}};
  EXPECT_EQ(Encode(TeletextCaption(10, 11, {{20, u"one"}, {21, u"two"}}), 10), simpleExpected);
}

TEST(OP47EncoderTest, RowsStayOnTheDisplayRows) {
  const auto caption = TeletextCaption(0, 10, {{0, u"zero"}, {23, u"last"}});
  // A copy, because moving the paragraph already in the caption would change the row 23 case too.
  auto below = std::make_shared<CaptionTextParagraph>(*caption->GetCaptionTextParagraph(1));
  below->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(40, 24)));
  caption->AppendCaptionTextParagraph(below);
  // Entry 0 is the start header, so the rows begin at 1. Row 0 must be moved to 1 because that
  // address belongs to page headers.
  const std::vector<Sent> sent = Encode(caption, 0);
  EXPECT_EQ(sent[1].what, "row 1 zero");
  EXPECT_EQ(sent[2].what, "row 23 last");
  EXPECT_EQ(sent[3].what, "row 23 last") << "row 40 is no display row";
}

TEST(OP47EncoderTest, DebugSettings) {
  const auto caption = TeletextCaption(0, 10, {{1, u"A"}});
  // Encodes anew on each call, so it has to be called while the debug entry of its block is set.
  const auto packetsOf = [&] {
    DataChunkMap first, second;
    EXPECT_TRUE(OP47Encoder::EncodeOP47CaptionData(caption, kOP47Rate, Frame(0), first, second));
    return std::make_pair(first, second);
  };
  // The eight header bytes after the address: two page digits, four subcode digits and two control
  // values.
  const auto headerData = [](const BinaryData& p) { return BinaryData(p.begin() + 17, p.begin() + 25); };
  {
    const DebugEntries subcode{{"OP47UseSubcode3F7F", "true"}};
    const auto [first, second] = packetsOf();
    // Page EE, S1 F, S2 7, S3 F, S4 3, C8 and C10.
    EXPECT_EQ(headerData(first.at(Frame(2))->mData), Hex("FD FD EA 2F EA 5E 8C 15"));
    DataChunkPtr filler;
    TickTime at = Frame(5);
    ASSERT_TRUE(OP47Encoder::EncodeOP47FillerData(kOP47Rate, Frame(0), at, false, filler));
    EXPECT_EQ(headerData(filler->mData), Hex("EA EA EA 2F EA 5E 8C 15"));
  }
  {
    // The value is compared with its case: "True" does not switch the subcode on, and its digits
    // stay 0.
    const DebugEntries capital{{"OP47UseSubcode3F7F", "True"}};
    const auto [first, second] = packetsOf();
    // Page EE, C6, C7 and C9.
    EXPECT_EQ(headerData(first.at(Frame(2))->mData), Hex("FD FD 15 15 15 D0 73 15"));
  }
  {
    const DebugEntries noFill{{"OP47UseSBSBitFill", "false"}};
    const auto [first, second] = packetsOf();
    const BinaryData& row = second.at(Frame(0))->mData;
    EXPECT_EQ(BinaryData(row.begin() + 15, row.begin() + 18), Hex("80 00 41")) << "data bits only, no parity";
    EXPECT_EQ(headerData(first.at(Frame(0))->mData), Hex("02 00 00 80 00 80 2A 00"));
  }
  {
    const DebugEntries indicator{{"OP47UseFirstPacketIndicater", "false"}};
    const auto [first, second] = packetsOf();
    // With the indicator off the two values change places: the first packet now carries 15 and the
    // second 95.
    EXPECT_EQ(first.at(Frame(0))->mData[7], 0x15);
    EXPECT_EQ(second.at(Frame(0))->mData[7], 0x95);
  }
}

TEST(OP47EncoderTest, FillerPackets) {
  for (const bool secondPacket : {false, true}) {
    TickTime end = Frame(7);
    DataChunkPtr chunk(new DataChunk);
    // Keeps the old chunk alive, so that a new one cannot get the same address and the comparison
    // below proves a replacement.
    const DataChunkPtr before = chunk;
    ASSERT_TRUE(OP47Encoder::EncodeOP47FillerData(kOP47Rate, Frame(2), end, secondPacket, chunk));
    EXPECT_NE(chunk, before);
    EXPECT_EQ(end, Frame(7)) << "only read";
    EXPECT_EQ(chunk->mTime, Frame(7));
    EXPECT_EQ(Describe(chunk->mData), "filler");
    // Five frames after the start at two packets a frame give 10, plus 1 for the second packet.
    // Caption packets count the same way, so both kinds can share a stream.
    EXPECT_EQ(Counter(chunk->mData), 10 + (secondPacket ? 1 : 0));
    EXPECT_EQ(chunk->mData[7], secondPacket ? 0x15 : 0x95);
    EXPECT_TRUE(ChecksumHolds(chunk->mData));
  }
}

// A frame duration of 0 would divide by zero.
TEST(OP47EncoderTest, RefusesWhatItCannotEncode) {
  // Both maps start with an entry, to show that a refused call empties them and leaves no old
  // packets to be sent.
  DataChunkMap first{{TickTime(0), DataChunkPtr(new DataChunk)}}, second = first;
  EXPECT_FALSE(OP47Encoder::EncodeOP47CaptionData(nullptr, kOP47Rate, Frame(0), first, second));
  EXPECT_TRUE(first.empty() && second.empty());
  const auto caption = TeletextCaption(0, 10, {{1, u"A"}});
  for (const std::int64_t ticks : {std::int64_t(0), std::int64_t(-5)}) {
    const kivmediatypes::FrameRate rate(ticks);
    EXPECT_FALSE(OP47Encoder::EncodeOP47CaptionData(caption, rate, Frame(0), first, second));
    DataChunkPtr chunk;
    TickTime end = Frame(3);
    EXPECT_FALSE(OP47Encoder::EncodeOP47FillerData(rate, Frame(0), end, false, chunk));
    EXPECT_FALSE(chunk);
  }
}

}  // namespace
}  // namespace kivcaptioning
