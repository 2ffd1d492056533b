#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cea608/Caption608Encoder.h"
#include "cea708/Caption708TestUtil.h"
#include "cea708/CaptionDistributionPacketWriter.h"
#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::Bytes;
using testutil::Frame;
using testutil::Hex;
using testutil::Seconds;
using testutil::operator+;

const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_29_97;

DataChunkPtr Chunk(const TickTime& time, const BinaryData& bytes) { return DataChunkPtr(new DataChunk(time, bytes)); }

// A wrapped packet for the frame at `time` with a CEA-608 sample (or none) and the service
// blocks (or none) in its DTVCC packet, with service information when `infos` has entries.
DataChunkPtr Packet(const TickTime& time, const BinaryData& sample, const BinaryData& blocks,
                    const Captioning708ServiceInfoMap& infos = {}) {
  static std::uint8_t sequence = 0;
  BinaryData section, cdp, wrapped;
  EXPECT_TRUE(BuildCCDataSection(sample, blocks, time, kRate, sample.empty() ? 0 : 1, sequence, section));
  EXPECT_TRUE(BuildCaptionDistributionPacket(section, time, kRate, !infos.empty(), infos, cdp));
  EXPECT_TRUE(WrapInAncillaryPacket(cdp, wrapped));
  return Chunk(time, wrapped);
}

// A service block of service `number` around the data.
BinaryData Block(int number, const BinaryData& data) {
  return Bytes({number << 5 | static_cast<int>(data.size())}) + data;
}

std::set<StreamFormat> Formats(const CaptionTrackList& tracks) {
  std::set<StreamFormat> formats;
  EXPECT_TRUE(tracks.GetStreamFormats(formats));
  return formats;
}

std::string Text(const CaptionTrackList& tracks, StreamFormat format) {
  const auto list = tracks.GetCaptionList(format);
  if (!list) return "(no list)";
  std::string out;
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  for (const auto& caption : captions) {
    kivcore::UTF16String text;
    caption->GetCaptionText(text, false);
    out += kivcore::string::UTF16to8(text) + ";";
  }
  return out;
}

std::shared_ptr<Caption> PopOn(double begin, double end, const char16_t* text) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  paragraph->SetCaptionPosition(Position(boost::rational<int>(4, 32), boost::rational<int>(14, 15)));
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(TickTime(static_cast<std::int64_t>(begin * double(kivmediatypes::kTicksPerSecond))));
  caption->SetEndTime(TickTime(static_cast<std::int64_t>(end * double(kivmediatypes::kTicksPerSecond))));
  caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

// The CEA-608 chunks of one CC1 caption.
DataChunkVector Encoded608(const char16_t* text) {
  CaptionTrackList tracks;
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_608_CC1);
  list->InsertCaption(PopOn(1, 3, text));
  tracks.InsertCaptionList(list, kStreamFormat_608_CC1, false);
  DataChunkVector chunks;
  EXPECT_TRUE(Encode608Captions(tracks, kRate, chunks));
  return chunks;
}

class CountingProgress : public kivcore::ProgressCallbacks {
 public:
  explicit CountingProgress(bool stop) : mGoOnAnswers(stop ? 0 : -1) {}
  // Asks to stop from the (goOnAnswers + 1)-th question on.
  explicit CountingProgress(int goOnAnswers) : mGoOnAnswers(goOnAnswers) {}
  void BeginProgress(const kivcore::UTF16String& label) override { labels.push_back(kivcore::string::UTF16to8(label)); }
  void UpdateProgress(int, int) override { ++updates; }
  void EndProgress() override { ++ends; }
  bool IsCancelRequested() override { return mGoOnAnswers >= 0 && asks++ >= mGoOnAnswers; }
  std::vector<std::string> labels;
  int updates = 0;
  int ends = 0;
  int asks = 0;

 private:
  int mGoOnAnswers;
};

// A stream decodes the chunks it holds as they are when it decodes: a chunk that its other
// holder made a lone pair again after the stream took it is brought to its sample anew, as
// it would have been when taken, field 2 included.
TEST(EncodedStreamDecodingTest, ChunksChangedAfterTheyWereTakenDecodeAsTaken) {
  const std::vector<BinaryData> pairs = {Hex("15 20"), Hex("15 70"), Hex("C1 C2"), Hex("15 2F")};
  DataChunkVector given, placeholders;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    given.push_back(Chunk(Frame(static_cast<std::int64_t>(i)), pairs[i]));
    placeholders.push_back(Chunk(Frame(static_cast<std::int64_t>(i)), Hex("80 80 80 80")));
  }
  given.push_back(Chunk(Frame(60), Hex("15 2C")));
  placeholders.push_back(Chunk(Frame(60), Hex("15 2C")));
  EncodedStream taken, changed;
  taken.SetData(kStreamFormat_608_Any, given);
  changed.SetData(kStreamFormat_608_Any, placeholders);
  for (std::size_t i = 0; i < pairs.size(); ++i) placeholders[i]->mData = pairs[i];
  const auto expected = taken.ConvertToCaptioningDataModel(nullptr);
  EXPECT_EQ(Text(*expected, kStreamFormat_608_CC3), "AB;");
  EXPECT_EQ(Text(*changed.ConvertToCaptioningDataModel(nullptr), kStreamFormat_608_CC3), "AB;");
}

TEST(EncodedStreamDecodingTest, AStreamWithoutCaptionsShowsUpAsAnEmptyListOfItsFormat) {
  const BinaryData null = Bytes({0x80, 0x80, 0x80, 0x80});
  for (StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_608_Any}) {
    EncodedStream stream;
    stream.SetData(format, {Chunk(Frame(0), null), Chunk(Frame(1), null)});
    const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(Formats(*tracks), std::set<StreamFormat>{format});
    EXPECT_TRUE(tracks->GetCaptionList(format)->IsEmpty());
  }
  // Without chunks: no list at all.
  EncodedStream empty;
  empty.SetData(kStreamFormat_608_CC1, {});
  EXPECT_TRUE(empty.ConvertToCaptioningDataModel(nullptr)->IsEmpty());
  // OP-47 decodes nothing here, and the generic Australian format is not decoded at all.
  for (StreamFormat format : {kStreamFormat_OP_47, kStreamFormat_OP_Any}) {
    EncodedStream teletext;
    teletext.SetData(format, {Chunk(Frame(0), Bytes({1, 5, 0x43, 0x02, 0, 0}))});
    const auto tracks = teletext.ConvertToCaptioningDataModel(nullptr);
    EXPECT_EQ(Formats(*tracks), std::set<StreamFormat>{teletext.GetStreamFormat()});
  }
}

TEST(EncodedStreamDecodingTest, A608StreamDecodesPerChannel) {
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_Any, Encoded608(u"Hello"));
  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  EXPECT_EQ(Formats(*tracks), std::set<StreamFormat>{kStreamFormat_608_CC1});
  EXPECT_EQ(Text(*tracks, kStreamFormat_608_CC1), "Hello;");
}

// CEA-608 pairs of a CC1 caption and a service-1 caption "AB" in the same packets, with the
// service described as wide, easy reader, French.
EncodedStream BothKindsStream() {
  Captioning708ServiceInfoMap infos;
  auto info = std::make_shared<Captioning708ServiceInfo>();
  info->SetIsWideScreen(true);
  info->SetEasyReader(true);
  info->SetLanguageCode(kCaptioningLanguageCode_French);
  infos[kStreamFormat_708_Service1] = info;
  DataChunkVector packets;
  const DataChunkVector pairs = Encoded608(u"Hello");
  std::size_t next = 0;
  for (std::int64_t frame = 0; frame <= pairs.back()->mTime.ToFrame64(kRate) + 5; ++frame) {
    BinaryData sample = Bytes({0x80, 0x80, 0x80, 0x80});
    if (next < pairs.size() && pairs[next]->mTime == Frame(frame)) sample = pairs[next++]->mData;
    BinaryData blocks;
    if (frame == 10) blocks = Block(1, Hex("98 00 00 00 01 1F 09 41 42"));
    if (frame == 12) blocks = Block(1, Hex("89 01"));
    if (frame == 40) blocks = Block(1, Hex("8C FF"));
    packets.push_back(Packet(Frame(frame), sample, blocks, infos));
  }
  EncodedStream stream;
  stream.SetData(kStreamFormat_708_Any, packets);
  return stream;
}

TEST(EncodedStreamDecodingTest, BothKindsOfDataDecodeFromTheSamePackets) {
  const EncodedStream stream = BothKindsStream();
  ASSERT_EQ(stream.Get708Flavor(), EncodedStream::kDataFormat708Flavor_608And708);
  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  EXPECT_EQ(Formats(*tracks), (std::set<StreamFormat>{kStreamFormat_608_CC1, kStreamFormat_708_Service1}));
  EXPECT_EQ(Text(*tracks, kStreamFormat_608_CC1), "Hello;");
  EXPECT_EQ(Text(*tracks, kStreamFormat_708_Service1), "AB;");
  const CaptioningMetadata metadata = tracks->GetCaptionList(kStreamFormat_708_Service1)->GetMetadata();
  EXPECT_EQ(metadata.GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_TRUE(metadata.GetEasyReader());
}

TEST(EncodedStreamDecodingTest, ProgressFramesEachFamilyAndAStopDecodesNothing) {
  const EncodedStream stream = BothKindsStream();
  CountingProgress progress(false);
  const auto all = stream.ConvertToCaptioningDataModel(&progress);
  EXPECT_EQ(progress.labels, (std::vector<std::string>{"CEA-708", "CEA-608"}));
  EXPECT_EQ(progress.updates, 6 + 4);
  EXPECT_EQ(progress.ends, 2);
  EXPECT_EQ(all->Size(), 2u);

  CountingProgress stop(true);
  const auto none = stream.ConvertToCaptioningDataModel(&stop);
  EXPECT_EQ(stop.labels.size(), 2u);
  EXPECT_EQ(stop.updates, 0);
  EXPECT_EQ(stop.ends, 2);
  // Nothing decoded, so only the empty list of the stream's format.
  EXPECT_EQ(Formats(*none), std::set<StreamFormat>{kStreamFormat_708_Any});
}

// All CEA-608 channels come from one walk, taken when the first is asked for: a stop asked
// before a later channel still leaves that channel and those after it out.
TEST(EncodedStreamDecodingTest, AStopBetweenCEA608ChannelsKeepsTheChannelsBeforeIt) {
  CaptionTrackList tracks;
  for (const StreamFormat channel : {kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3}) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(channel);
    list->InsertCaption(PopOn(1, 3, channel == kStreamFormat_608_CC3 ? u"Three" : u"One or two"));
    tracks.InsertCaptionList(list, channel, false);
  }
  DataChunkVector chunks;
  ASSERT_TRUE(Encode608Captions(tracks, kRate, chunks));
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_Any, chunks);
  const std::set<StreamFormat> all{kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3};
  EXPECT_EQ(Formats(*stream.ConvertToCaptioningDataModel(nullptr)), all);
  for (int goOn = 0; goOn <= 4; ++goOn) {
    SCOPED_TRACE(goOn);
    CountingProgress progress(goOn);
    const auto decoded = stream.ConvertToCaptioningDataModel(&progress);
    std::set<StreamFormat> expected;
    for (const StreamFormat channel : all) {
      if (static_cast<int>(expected.size()) < goOn) expected.insert(channel);
    }
    // Nothing decoded leaves the stream's own empty list.
    EXPECT_EQ(Formats(*decoded), goOn == 0 ? std::set<StreamFormat>{kStreamFormat_608_Any} : expected);
    EXPECT_EQ(progress.updates, std::min(goOn, 4));
    EXPECT_EQ(progress.asks, std::min(goOn + 1, 4));
    EXPECT_EQ(progress.ends, 1);
  }
  EXPECT_EQ(Text(*stream.ConvertToCaptioningDataModel(nullptr), kStreamFormat_608_CC3), "Three;");
}

TEST(EncodedStreamDecodingTest, A708PacketCutAcrossTwoChunksIsReadWhole) {
  // One DTVCC packet carrying "98 ... 41 42 89 01" split over two frames' cc_data.
  const BinaryData packet = Hex("0A") + Block(1, Hex("98 00 00 00 01 1F 09 41 42 89 01")) + Hex("00 00 00 00 00 00 00");
  // Code 0x0A: 19 data bytes after the header.
  const BinaryData triplets = testutil::DTVCCTriplets(packet);
  const std::size_t half = (triplets.size() / 3 / 2) * 3;
  EncodedStream stream;
  stream.SetData(
      kStreamFormat_708_Any,
      {Chunk(Frame(0),
             testutil::Wrap(testutil::CDP(testutil::CCData(BinaryData(triplets.begin(), triplets.begin() + half))))),
       Chunk(Frame(1),
             testutil::Wrap(testutil::CDP(testutil::CCData(BinaryData(triplets.begin() + half, triplets.end()))))),
       Chunk(Frame(30), testutil::Wrap(testutil::CDP(
                            testutil::CCData(testutil::DTVCCTriplets(Hex("02") + Block(1, Hex("8C FF")))))))});
  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  EXPECT_EQ(Text(*tracks, kStreamFormat_708_Service1), "AB;");
}

// The bytes of a frame as a real broadcast file has them: a service-6 packet that announces
// 23 bytes, has 21, and is followed at once by the next packet start, with service 1's
// "I WIN,". Service 1's window is defined a frame before.
TEST(EncodedStreamDecodingTest, A708PacketCutShortByTheNextStartEndsThere) {
  const BinaryData cutShort = Hex("FF CC D4 FE 8C 01 FE 98 00 FE 37 3C FE 03 29 FE 11 97 FE D5 15 FE 0C 20 FE 92 00 "
                                  "FE 06 90 FE 00 00");
  const BinaryData iWin = Hex("FF 08 2D FE 91 2A FE 00 15 FE 49 20 FE 57 49 FE 4E 2C FE 92 01 FE 00 00");
  const auto frame = [](int n, const BinaryData& triplets) {
    return Chunk(Frame(n), testutil::Wrap(testutil::CDP(testutil::CCData(Hex("FC 80 80 FD 80 80") + triplets))));
  };
  EncodedStream stream;
  stream.SetData(kStreamFormat_708_Any,
                 {frame(0, testutil::DTVCCTriplets(Hex("05") + Block(1, Hex("98 38 00 00 00 1F 09")) + Hex("00"))),
                  frame(1, cutShort + iWin),
                  frame(40, testutil::DTVCCTriplets(Hex("02") + Block(1, Hex("8C FF"))))});
  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  EXPECT_EQ(Text(*tracks, kStreamFormat_708_Service1), "I WIN,;");
}

// A packet over three frames, the middle one all of it, then a packet of the last frame's own.
TEST(EncodedStreamDecodingTest, A708PacketOverThreeChunksIsReadWhole) {
  const BinaryData packet = Hex("0A") + Block(1, Hex("98 00 00 00 01 1F 09 41 42 89 01")) + Hex("00 00 00 00 00 00 00");
  const BinaryData triplets = testutil::DTVCCTriplets(packet);
  const auto part = [&](std::size_t from, std::size_t to) {
    return BinaryData(triplets.begin() + static_cast<std::ptrdiff_t>(3 * from),
                      triplets.begin() + static_cast<std::ptrdiff_t>(3 * to));
  };
  const auto frame = [](int n, const BinaryData& bytes) {
    return Chunk(Frame(n), testutil::Wrap(testutil::CDP(testutil::CCData(bytes))));
  };
  EncodedStream stream;
  stream.SetData(kStreamFormat_708_Any,
                 {frame(0, part(0, 3)), frame(1, part(3, 6)),
                  frame(2, part(6, triplets.size() / 3) +
                               testutil::DTVCCTriplets(Hex("02") + Block(1, Hex("8A 01"))))});
  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  const auto list = tracks->GetCaptionList(kStreamFormat_708_Service1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetNumCaptions(), 1u);
  const auto caption = list->GetCaption(0);
  kivcore::UTF16String text;
  caption->GetCaptionText(text, false);
  EXPECT_EQ(text, u"AB");
  EXPECT_EQ(caption->GetBeginTime(), Frame(0));
  EXPECT_EQ(caption->GetEndTime(), Frame(2));
}

TEST(EncodedStreamDecodingTest, ResetPointsStepBackOverWeakPoints) {
  EncodedStream stream;
  DataChunkVector packets;
  for (int s = 1; s <= 6; ++s) packets.push_back(Packet(Seconds(s), {}, Block(1, Hex("8C FF"))));
  packets.push_back(Packet(Seconds(6) + Frame(1), {}, Block(1, Hex("41"))));
  stream.SetData(kStreamFormat_708_Any, packets);
  const auto at = [&](double s) {
    return stream.FindResetPoint(TickTime(static_cast<std::int64_t>(s * double(kivmediatypes::kTicksPerSecond))),
                                 kStreamFormat_708_Service1);
  };
  EXPECT_EQ(at(6.5), Seconds(2));   // from 6 s back four times
  EXPECT_EQ(at(1.5), TickTime(0));  // the entry at 0 stops the walk
  EXPECT_EQ(at(0.5), TickTime(0));
  EXPECT_EQ(at(-1), TickTime(0));
  // Another service has no data here, so no reset points but the start.
  EXPECT_EQ(stream.FindResetPoint(Seconds(5), kStreamFormat_708_Service2), TickTime(0));
}

TEST(EncodedStreamDecodingTest, AResetPointTooFarBackGivesTheChunkBeforeSixteenSeconds) {
  // Chunks every frame for 40 s, a reset only at 2 s.
  DataChunkVector packets;
  for (std::int64_t frame = 0; frame < 40 * 30; ++frame) {
    packets.push_back(Packet(Frame(frame), {}, Block(1, frame == 60 ? Hex("8C FF") : Hex("41"))));
  }
  EncodedStream stream;
  stream.SetData(kStreamFormat_708_Any, packets);
  const TickTime time = Seconds(32);
  const TickTime earliest = time - Seconds(16);
  TickTime expected = earliest;
  DataChunkPtr chunk;
  ASSERT_TRUE(stream.GetPreviousDataChunk(expected, chunk));
  EXPECT_EQ(stream.FindResetPoint(time, kStreamFormat_708_Service1), expected);
  // Within 16 s: the weak reset point at 2 s steps back to the start.
  EXPECT_EQ(stream.FindResetPoint(Seconds(10), kStreamFormat_708_Service1), TickTime(0));
}

TEST(EncodedStreamDecodingTest, CEA608ResetPointsCarryTheDecodersWeights) {
  // RCL (a weak point) at 1 s, TR (a strong one) at 2 s, RCLs after.
  const BinaryData rcl = Bytes({0x94, 0x20, 0x80, 0x80});
  const BinaryData tr = Bytes({0x94, 0x2A, 0x80, 0x80});
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_Any,
                 {Chunk(Seconds(1), rcl), Chunk(Seconds(2), tr), Chunk(Seconds(3), rcl), Chunk(Seconds(4), rcl),
                  Chunk(Seconds(5), rcl), Chunk(Seconds(6), rcl), Chunk(Seconds(7), rcl)});
  // From 7 s: 6, 5, 4, 3 are weak, four steps reach 3 s; from 5.5: 5, 4, 3 weak, then 2 stops.
  EXPECT_EQ(stream.FindResetPoint(Seconds(8), kStreamFormat_608_CC1), Seconds(3));
  EXPECT_EQ(stream.FindResetPoint(Seconds(6) - TickTime(1), kStreamFormat_608_CC1), Seconds(2));
  // CC3 is on the other field: no reset points there.
  EXPECT_EQ(stream.FindResetPoint(Seconds(8), kStreamFormat_608_CC3), TickTime(0));
}

}  // namespace
}  // namespace kivcaptioning
