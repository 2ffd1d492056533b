/*
 * Feeds the OP47 decoder with packet streams and compares the captions it returns as frame ranges
 * and text. Most streams are made by hand: single packets are built with the encoder's own writing
 * methods, framed into one chunk per video frame and keyed by time, so that a test controls which
 * headers and rows arrive when. Other tests damage such chunks in their lengths or counts, and the
 * last two run whole captions through the encoder first. In the expected results a caption's end
 * is the frame of the header that replaces or clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teletext/EbuN19TestUtil.h"
#include "teletext/OP47Decoder.h"
#include "teletext/OP47Packet.h"
#include "teletext/OP47TestUtil.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using testutil::DebugEntries;
using testutil::Frame;
using testutil::FramedPackets;
using testutil::kOP47Rate;
using testutil::TeletextCaption;

// Hand-made packets, built with the encoder's own pieces.
BinaryData HeaderPacket(std::uint8_t page, bool erase) {
  // No caption is needed because only the packet writing methods are used. They append to the
  // packet, so the order of the calls is the order of the bytes, and the footer comes last because
  // its checksum covers what stands before it.
  OP47Encoder encoder(nullptr, kOP47Rate, Frame(0), Frame(0), false);
  BinaryData packet;
  encoder.WritePacketStart(packet, op47::kPageHeaderRow);
  op47::PageHeader header;
  header.page = page;
  header.c4 = erase;
  encoder.WritePageHeader(packet, header);
  encoder.WriteSDPFooter(packet);
  return packet;
}
// The caption exists only to get a paragraph with a position and text; its times 0 and 1 play no
// part, since the frame of a packet is set later by its chunk.
BinaryData RowPacket(int row, const UTF16String& text, int column = 0) {
  const auto caption = TeletextCaption(0, 1, {{row, text, column}});
  OP47Encoder encoder(nullptr, kOP47Rate, Frame(0), Frame(0), false);
  BinaryData packet;
  encoder.WriteRowPacket(*caption->GetCaptionTextParagraph(0), packet);
  return packet;
}
// A packet for a row the encoder never writes.
BinaryData RawRowPacket(int row) {
  // WriteRowPacket takes its row from a paragraph and keeps it within the display rows, so rows
  // such as 24 and 31 have to be written through WritePacketStart directly. The letters go in as
  // plain ASCII, without parity bits.
  OP47Encoder encoder(nullptr, kOP47Rate, Frame(0), Frame(0), false);
  BinaryData packet;
  encoder.WritePacketStart(packet, row);
  for (const char c : std::string("TEXT")) packet.push_back(std::uint8_t(c));
  encoder.WriteSDPFooter(packet);
  return packet;
}
// Starts a caption although it does not erase; the decoder tells it from kErase only when erasing
// headers follow each other.
const BinaryData kStart = HeaderPacket(op47::kSubtitlePage, false);
const BinaryData kErase = HeaderPacket(op47::kSubtitlePage, true);
const BinaryData kEnd = HeaderPacket(op47::kEndPage, false);

using FramePackets = std::vector<std::pair<std::int64_t, std::vector<BinaryData>>>;
// Puts the packets of a frame into one chunk whose own time equals its key. Each frame may be
// listed once: a second entry for the same frame would replace the first.
DataChunkMap Chunks(const FramePackets& frames) {
  DataChunkMap chunks;
  for (const auto& [frame, packets] : frames) {
    chunks[Frame(frame)] = DataChunkPtr(new DataChunk(Frame(frame), FramedPackets(packets)));
  }
  return chunks;
}

std::shared_ptr<CaptionList> Decode(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress = nullptr) {
  std::shared_ptr<CaptionList> list;
  EXPECT_TRUE(OP47Decoder::DecodeOP47Stream(chunks, progress, list));
  EXPECT_TRUE(list);
  // The check above does not stop the test, so a null list must not be dereferenced here.
  if (list) {
    EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_OP_47);
  }
  return list;
}

// A caption reduced to frame numbers at kOP47Rate and its text, so that a whole list compares in
// one expression. The end frame is exclusive: where captions touch, it equals the next begin.
struct Shown {
  std::int64_t begin;
  std::int64_t end;
  UTF16String text;
  bool operator==(const Shown&) const = default;
  // Lets a failed comparison print readable values; the UTF-16 text has to be converted for a
  // narrow stream.
  friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{" << s.begin << ", " << s.end << ", " << kivcore::string::UTF16to8(s.text) << "}";
  }
};
std::vector<Shown> ShownCaptions(const std::shared_ptr<CaptionList>& list) {
  std::vector<Shown> shown;
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  for (const auto& caption : captions) {
    shown.push_back({caption->GetBeginTime().ToFrame64(kOP47Rate), caption->GetEndTime().ToFrame64(kOP47Rate),
                     test::CaptionText(*caption)});
  }
  return shown;
}

class Progress final : public kivcore::ProgressCallbacks {
 public:
  explicit Progress(int stopAfter = -1) : mStopAfter(stopAfter) {}
  void BeginProgress(const UTF16String&) override {}
  void UpdateProgress(int done, int total) override { updates.emplace_back(done, total); }
  void EndProgress() override {}
  // Counts the question before judging it, so asked is right even when nothing is cancelled. With
  // stopAfter 2 the first two questions get false and the third true; with the default of -1 the
  // second condition keeps the answer false.
  bool IsCancelRequested() override { return ++asked > mStopAfter && mStopAfter >= 0; }
  std::vector<std::pair<int, int>> updates;
  int asked = 0;

 private:
  int mStopAfter;
};

TEST(OP47DecoderTest, AnEmptyStreamGivesAnEmptyList) {
  Progress progress;
  const auto list = Decode({}, &progress);
  EXPECT_TRUE(list->IsEmpty());
  // No chunk means no progress report and no question about cancelling, so a caller cannot rely on
  // a final update for an empty stream.
  EXPECT_TRUE(progress.updates.empty());
  EXPECT_EQ(progress.asked, 0);
}

TEST(OP47DecoderTest, HeadersStartAndEndCaptions) {
  // A caption from the header that started it to the next header that starts one; the
  // caption begun last has no rows and is dropped.
  FramePackets frames{{10, {kStart}}, {11, {RowPacket(20, u"one"), RowPacket(21, u"two")}}, {50, {kStart}}};
  EXPECT_EQ(ShownCaptions(Decode(Chunks(frames))), (std::vector<Shown>{{10, 50, u"one\ntwo"}}));
  // Sent again unchanged straight after itself: one caption, shown longer.
  frames.push_back({51, {RowPacket(20, u"one"), RowPacket(21, u"two")}});
  frames.push_back({90, {kStart}});
  // The header at 50 ends the first caption and starts an equal one in the same frame. As no time
  // lies between them they are joined to 10 to 90.
  EXPECT_EQ(ShownCaptions(Decode(Chunks(frames))), (std::vector<Shown>{{10, 90, u"one\ntwo"}}));
  // A count of 2 with one packet: the second finds the chunk's end.
  BinaryData chunk = FramedPackets({RowPacket(20, u"one")});
  // Byte 0 of the framed data is the number of packets; a length byte stands before each packet.
  chunk[0] = 2;
  DataChunkMap chunks = Chunks({{10, {kStart}}, {20, {kStart}}});
  chunks[Frame(11)] = DataChunkPtr(new DataChunk(Frame(11), chunk));
  EXPECT_EQ(ShownCaptions(Decode(chunks)), (std::vector<Shown>{{10, 20, u"one"}}));
}

TEST(OP47DecoderTest, AnErasingHeaderAfterAnotherDeactivatesThePage) {
  const FramePackets frames{{10, {kErase, RowPacket(20, u"taken")}},
                            {11, {kErase, RowPacket(21, u"skipped")}},
                            {12, {kEnd, RowPacket(22, u"again")}},
                            {30, {kStart}}};
  // The second erasing header leaves the caption open but makes the page inactive, so "skipped" is
  // lost. The end header makes rows count again, and "again" joins the caption begun at 10. The
  // row "taken" between the two erasing headers does not part them.
  EXPECT_EQ(ShownCaptions(Decode(Chunks(frames))), (std::vector<Shown>{{10, 30, u"taken\nagain"}}));
  // Any other packet between the two erasing headers makes the second start a caption.
  const FramePackets other{{10, {kErase, RowPacket(20, u"first")}},
                           {11, {HeaderPacket(0x02, false), kErase, RowPacket(21, u"second")}},
                           {30, {kStart}}};
  // Here a header for page 02 stands between them, so the second erasing header ends the first
  // caption at 11 and begins the next.
  EXPECT_EQ(ShownCaptions(Decode(Chunks(other))), (std::vector<Shown>{{10, 11, u"first"}, {11, 30, u"second"}}));
}

TEST(OP47DecoderTest, PacketsThatAreNoSubtitleChangeNothing) {
  BinaryData noFraming = kStart;
  // Byte 14 is the teletext framing code, 27 in a proper packet. Without it the packet must not
  // count as a header, or the caption would end at 20.
  noFraming[14] = 0x28;
  // A row without a header before it has no caption to join. The packets in frame 20 are a damaged
  // header, two headers for other pages and two rows beyond the display rows; had one of them
  // acted as a start, the caption would not run on to 40.
  const FramePackets frames{{5, {RowPacket(20, u"before any header")}},
                            {10, {kStart, RowPacket(20, u"row")}},
                            {20,
                             {noFraming, HeaderPacket(0x02, false), HeaderPacket(op47::kFillerPage, false),
                              RawRowPacket(24), RawRowPacket(31)}},
                            {40, {kStart}}};
  const auto list = Decode(Chunks(frames));
  EXPECT_EQ(ShownCaptions(list), (std::vector<Shown>{{10, 40, u"row"}}));
  const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
  // The decoder sizes the paragraph from its text: three letters wide, one row high.
  EXPECT_EQ(paragraph->GetParagraphLineWidth(), 3);
  EXPECT_EQ(paragraph->GetParagraphLineHeight(), 1);
  EXPECT_NE(paragraph->GetParagraphStyleAttributes().GetAnchorID(), ParagraphStyleAttributes::kAnchorID_Unset);
}

// A frame without packets (0 or 1 byte) is passed over: later captions are still read.
TEST(OP47DecoderTest, ShortChunksDoNotEndTheStream) {
  DataChunkMap chunks =
      Chunks({{10, {kStart, RowPacket(20, u"one")}}, {20, {kStart, RowPacket(20, u"two")}}, {30, {kStart}}});
  // The four short cases are no bytes at all, a count of 0, a count of 1 with no packet after it,
  // and no chunk.
  chunks[Frame(15)] = DataChunkPtr(new DataChunk(Frame(15), BinaryData{}));
  chunks[Frame(16)] = DataChunkPtr(new DataChunk(Frame(16), BinaryData{0}));
  chunks[Frame(17)] = DataChunkPtr(new DataChunk(Frame(17), BinaryData{1}));
  chunks[Frame(18)] = nullptr;
  Progress progress;
  EXPECT_EQ(ShownCaptions(Decode(chunks, &progress)), (std::vector<Shown>{{10, 20, u"one"}, {20, 30, u"two"}}));
  // Skipped chunks are reported as well, the null one included: three real and four short ones
  // make seven updates, ending at 7 of 7.
  ASSERT_EQ(progress.updates.size(), chunks.size());
  EXPECT_EQ(progress.updates.back(), std::make_pair(int(chunks.size()), int(chunks.size())));
}

// The same text again after a gap is a caption of its own.
TEST(OP47DecoderTest, RepeatsAfterAGapAreNotMerged) {
  // The erasing header at 20 ends the caption, and the one it starts gets no rows and is dropped.
  // That leaves frames 20 to 30 blank, which keeps the equal texts apart.
  const FramePackets frames{{10, {kStart, RowPacket(20, u"same")}},
                            {20, {kErase, kEnd}},
                            {30, {kStart, RowPacket(20, u"same")}},
                            {40, {kErase, kEnd}}};
  EXPECT_EQ(ShownCaptions(Decode(Chunks(frames))), (std::vector<Shown>{{10, 20, u"same"}, {30, 40, u"same"}}));
}

TEST(OP47DecoderTest, CancellingKeepsWhatWasDecoded) {
  const DataChunkMap chunks = Chunks({{10, {kStart, RowPacket(20, u"one")}},
                                      {20, {kStart, RowPacket(20, u"two")}},
                                      {30, {kStart, RowPacket(20, u"three")}}});
  // Two questions are answered with no, so two of the three chunks are read and the third request
  // stops the loop.
  Progress progress(2);
  // "two" was begun but no later header ended it, so it is kept with its end at its own begin,
  // frame 20.
  EXPECT_EQ(ShownCaptions(Decode(chunks, &progress)), (std::vector<Shown>{{10, 20, u"one"}, {20, 20, u"two"}}));
  EXPECT_EQ(progress.updates, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
}

// Packets of every length, cut from a row and a header: nothing is read past a packet's
// end, and the captions after them are read.
TEST(OP47DecoderTest, PacketsOfEveryLength) {
  // 40 characters fill the row completely, so the number of letters read back shows exactly where
  // the decoder stopped.
  const BinaryData row = RowPacket(20, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  const BinaryData follower = RowPacket(21, u"next");
  for (std::size_t length = 0; length <= 70; ++length) {
    SCOPED_TRACE(length);
    BinaryData cut(row.begin(), row.begin() + std::ptrdiff_t(std::min(length, row.size())));
    cut.resize(length, 'z');  // longer than a packet: the rest is no text
    const FramePackets frames{
        {10, {kStart}}, {11, {cut, follower}}, {20, {kStart}}, {21, {RowPacket(20, u"later")}}, {30, {kStart}}};
    // The text lies from byte 17 up to the footer at 57. A length of 30 leaves 13 letters, A to M;
    // 17 or less leaves none, and from 57 on the full 40 are there, however long the padding.
    const std::size_t letters = length <= op47::kDataOffset ? 0 : std::min<std::size_t>(length, 57) - op47::kDataOffset;
    const std::string text = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd").substr(0, letters);
    // A row cut before its text adds no paragraph, not an empty one, so only the follower remains.
    // That follower also proves that the next packet was found at the right place.
    const UTF16String first = text.empty() ? u"next" : UTF16String(text.begin(), text.end()) + u"\nnext";
    EXPECT_EQ(ShownCaptions(Decode(Chunks(frames))), (std::vector<Shown>{{10, 20, first}, {20, 30, u"later"}}));

    // A header cut before its C4 bit starts nothing.
    const BinaryData header(kStart.begin(), kStart.begin() + std::ptrdiff_t(std::min(length, kStart.size())));
    // With enough bytes the header at 15 splits the rows into two captions. Cut shorter it is
    // ignored, and both rows stay in the caption begun at 10.
    const bool readable = length >= op47::kMinHeaderPacket;
    const auto list = Decode(Chunks({{10, {kStart}},
                                     {11, {RowPacket(20, u"one")}},
                                     {15, {header}},
                                     {16, {RowPacket(20, u"two")}},
                                     {30, {kStart}}}));
    EXPECT_EQ(ShownCaptions(list), readable ? (std::vector<Shown>{{10, 15, u"one"}, {15, 30, u"two"}})
                                            : (std::vector<Shown>{{10, 30, u"one\ntwo"}}));
  }
}

TEST(OP47DecoderTest, LengthsThatDoNotFitTheChunk) {
  const BinaryData row = RowPacket(20, u"row");
  BinaryData tooLong = FramedPackets({row});
  // Byte 1 is the length of the first packet, here one more than the bytes that follow it.
  tooLong[1] = std::uint8_t(row.size() + 1);
  BinaryData tooShort = FramedPackets({row, row});
  tooShort[1] = 30;  // the rest of the packet is read as further packets
  BinaryData manyPackets = FramedPackets({row});
  manyPackets[0] = 255;
  for (const BinaryData& bytes : {tooLong, tooShort, manyPackets}) {
    DataChunkMap chunks = Chunks({{10, {kStart}}, {20, {kStart, RowPacket(20, u"later")}}, {30, {kStart}}});
    chunks[Frame(11)] = DataChunkPtr(new DataChunk(Frame(11), bytes));
    const auto shown = ShownCaptions(Decode(chunks));
    ASSERT_FALSE(shown.empty());
    // Only the last caption is compared. What the damaged chunk adds to the first one is left
    // open; the point is that the stream is picked up again at frame 20.
    EXPECT_EQ(shown.back(), (Shown{20, 30, u"later"}));
  }
}

// Encoded and decoded again: captions of one to four rows at 25 frames a second, in both
// packet sequences, with filler packets between them.
TEST(OP47DecoderTest, EncodeThenDecode) {
  // A colour code takes the cell before its text.
  const testutil::Row rows[] = {{19, u"First row", 1, kCaptioningColor_Yellow},
                                {20, u"second, further in", 6},
                                {21, u"third", 2, kCaptioningColor_Cyan},
                                {22, u"and the fourth row of the caption", 1, kCaptioningColor_Green}};
  for (const char* simple : {"false", "true"}) {
    const DebugEntries mode{{"OP47ExportSimple801", simple}};
    for (std::size_t count = 1; count <= 4; ++count) {
      SCOPED_TRACE(testing::Message() << "simple " << simple << ", rows " << count);
      const std::vector<testutil::Row> caption(rows, rows + count);
      // A caption of n rows needs 2n + 3 packets in the normal sequence: three headers and the
      // rows twice. At two packets a frame that takes n + 2 frames, so the first caption just
      // fits. For one row, 5 packets take 3 frames.
      const std::int64_t length = std::int64_t(count) + 2;
      const std::vector<std::shared_ptr<Caption>> captions{TeletextCaption(10, 10 + length, caption),
                                                           TeletextCaption(40, 40 + length + 5, caption),
                                                           TeletextCaption(40 + length + 5, 100, {{1, u"at the top"}})};
      testutil::OP47Frames frames(Frame(0));
      for (const auto& c : captions) {
        DataChunkMap first, second;
        ASSERT_TRUE(OP47Encoder::EncodeOP47CaptionData(c, kOP47Rate, Frame(0), first, second));
        frames.Add(first, second);
      }
      // Runs beyond 100, where the last caption ends, because the headers that end it are sent in
      // that frame.
      const DataChunkMap chunks = frames.Chunks(0, 110);

      // The whole stream, as the caption data decodes it (its own tests go through the stream).
      std::shared_ptr<CaptionList> list;
      ASSERT_TRUE(OP47Decoder::DecodeOP47Stream(chunks, nullptr, list));
      ASSERT_TRUE(list);
      // The repeat header starts a second, equal caption inside the first; the count matches only
      // if the decoder joins the two.
      ASSERT_EQ(list->GetNumCaptions(), captions.size());
      for (std::size_t i = 0; i < captions.size(); ++i) {
        const Caption& written = *captions[i];
        const Caption& read = *list->GetCaption(i);
        EXPECT_EQ(read.GetBeginTime(), written.GetBeginTime()) << i;
        EXPECT_EQ(read.GetEndTime(), written.GetEndTime()) << i;
        ASSERT_EQ(read.GetNumParagraphs(), written.GetNumParagraphs()) << i;
        for (std::size_t p = 0; p < written.GetNumParagraphs(); ++p) {
          const auto w = written.GetCaptionTextParagraph(p);
          const auto r = read.GetCaptionTextParagraph(p);
          EXPECT_EQ(r->GetFlattenedTextString(), w->GetFlattenedTextString());
          // The colour code sits in the cell before the text, so the decoder must report the
          // column of the first letter and not that of the code.
          EXPECT_EQ(r->GetCaptionPosition(), w->GetCaptionPosition()) << i << " " << p;
          EXPECT_EQ(r->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetForegroundColor(),
                    w->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetForegroundColor());
        }
      }
    }
  }
}

// A caption too short for its packets is not shown again after its end.
TEST(OP47DecoderTest, AShortCaptionLeavesNoGhost) {
  for (const char* simple : {"false", "true"}) {
    const DebugEntries mode{{"OP47ExportSimple801", simple}};
    // Two frames hold four packets, just the start header and the three rows, so the normal
    // sequence is cut before its repeat header.
    const auto caption = TeletextCaption(10, 12, {{20, u"one"}, {21, u"two"}, {22, u"three"}});
    testutil::OP47Frames frames(Frame(0));
    DataChunkMap first, second;
    ASSERT_TRUE(OP47Encoder::EncodeOP47CaptionData(caption, kOP47Rate, Frame(0), first, second));
    frames.Add(first, second);
    const auto shown = ShownCaptions(Decode(frames.Chunks(0, 30)));
    ASSERT_FALSE(shown.empty()) << simple;
    EXPECT_EQ(shown.front().begin, 10) << simple;
    EXPECT_EQ(shown.front().end, 12) << simple;
    // A second caption would mean that packets sent at or after frame 12 had shown the rows once
    // more.
    EXPECT_EQ(shown.size(), 1u) << simple;
  }
}

}  // namespace
}  // namespace kivcaptioning
