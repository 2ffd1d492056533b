/*
 * Checks the calls that turn caption lists into timed CEA-608, CEA-708 and OP-47 data and that
 * step through such data frame by frame. Small helpers build one-second pop-on captions and raw
 * chunks; a test feeds them to an encoder or sets them on an EncodedStream, then reads chunks
 * back. The stepping calls share one convention: the caller's time goes in as the current position
 * and comes out as the position of the chunk found, so a test resets it before starting another
 * walk. Many expected values come from calling the lower-level encoder directly, so these tests
 * pin the hand-over between layers, while literal bytes pin the packet layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "cea708/CDPTestUtil.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/CaptioningData.h"
#include "streams/CaptioningDataInternal.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::Bytes;
using testutil::CCData;
using testutil::CDP;
using testutil::DTVCCTriplets;
using testutil::Hex;
using testutil::MakeCaption;
using testutil::Row;
using testutil::Seconds;
using testutil::Span;
using testutil::Tracks;
using testutil::Wrap;
using testutil::operator+;

// Literal expectations further down depend on this rate, among them the rate byte 0x4F and the 20
// triplets of a filler packet, so changing it means working those out again.
const FrameRate kRate = kivmediatypes::kFrameRate_29_97;

// The bytes go in exactly as given: a test that needs a CEA-708 packet builds it with
// Wrap(CDP(...)) first, and one that needs parity writes it into the bytes.
DataChunkPtr Chunk(const TickTime& time, const BinaryData& bytes) { return DataChunkPtr(new DataChunk(time, bytes)); }

// Times are in seconds and may be fractional. The caption has a single row with a single span,
// because these tests look at timing and routing rather than layout.
std::shared_ptr<Caption> PopOn(double begin, double end, const char16_t* text) {
  return MakeCaption(Seconds(begin), Seconds(end), kCaptionType_PopOn, {Row(4, 14, {Span(text)})});
}

// Pop-on captions of one second each, starting at the given seconds.
std::vector<std::shared_ptr<Caption>> Captions(std::initializer_list<double> starts) {
  std::vector<std::shared_ptr<Caption>> out;
  // Starts two seconds apart leave a one-second gap: {0, 2} gives captions over 0 to 1 s and 2 to
  // 3 s. The windows expected in the AroundTime tests are worked out from these end times.
  for (double start : starts) out.push_back(PopOn(start, start + 1, u"text"));
  return out;
}

TEST(EncodeCaptionsTest, ACEA608FormatAddsTheEncodersChunksOthersNothing) {
  const auto tracks = Tracks({{kStreamFormat_608_CC1, Captions({1, 3})}});
  EncodedStream open;
  EncodeCaptions(tracks, kStreamFormat_Open, kRate, open);
  // An open-caption request leaves the stream untouched: no chunks, and the format of a stream
  // that was never filled.
  EXPECT_EQ(open.GetNumberOfDataChunks(), 0u);
  EXPECT_EQ(open.GetStreamFormat(), kStreamFormat_Undefined);

  // The reference is the encoder's own output for the same tracks, so this checks that chunks
  // arrive complete, in order and unchanged, and not what the encoder writes.
  DataChunkVector expected;
  ASSERT_TRUE(Encode608Captions(tracks, kRate, expected));
  EncodedStream stream;
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kRate, stream);
  // The request names CC1, but the stream is labelled with the whole CEA-608 family, since a
  // sample has room for the pairs of both fields.
  EXPECT_EQ(stream.GetStreamFormat(), kStreamFormat_608_Any);
  DataChunkVector chunks;
  stream.GetData(chunks);
  ASSERT_EQ(chunks.size(), expected.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i]->mTime, expected[i]->mTime);
    EXPECT_EQ(chunks[i]->mData, expected[i]->mData);
  }
}

TEST(GetNext608DataTest, WalksA608StreamAndAddsParityOnRequest) {
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_CC1, {Chunk(TickTime(10), Bytes({0x14, 0x20, 0x80, 0x80})),
                                         Chunk(TickTime(20), Bytes({0x94, 0x2C, 0x01, 0x81}))});
  TickTime time(0);
  BinaryData out;
  // The search is for a chunk later than the time passed in, so starting at 0 finds the one at 10,
  // and calling again with the time left at 10 moves on to 20.
  ASSERT_TRUE(GetNext608Data(stream, time, out, false));
  EXPECT_EQ(time, TickTime(10));
  EXPECT_EQ(out, Bytes({0x14, 0x20, 0x80, 0x80}));
  // 0x14 has two one bits and gains bit 7; 0x20 and 0x80 have one and stay.
  time = TickTime(0);
  ASSERT_TRUE(GetNext608Data(stream, time, out, true));
  EXPECT_EQ(out, Bytes({0x94, 0x20, 0x80, 0x80}));
  ASSERT_TRUE(GetNext608Data(stream, time, out, true));
  // Time still stands at 10 from the call before, so this is the second chunk. Its bytes are
  // expected back just as they were set.
  EXPECT_EQ(out, Bytes({0x94, 0x2C, 0x01, 0x81}));
  EXPECT_FALSE(GetNext608Data(stream, time, out, true));
  // Running off the end sets the time to the open-end marker, and running off the front sets it to
  // the no-caption marker. Both replace the position, so a walk in the other direction has to set
  // the time afresh, as the next lines do.
  EXPECT_EQ(time, kCaptionList_OpenEndTime);

  time = TickTime(20);
  ASSERT_TRUE(GetPrevious608Data(stream, time, out, false));
  EXPECT_EQ(time, TickTime(10));
  EXPECT_FALSE(GetPrevious608Data(stream, time, out, false));
  EXPECT_EQ(time, kCaptionList_NoCaptionTime);
}

// A stream EncodeCaptions filled gives, frame by frame both ways, what a stream of the
// encoder's chunks gives.
TEST(GetNext608DataTest, AnEncodedStreamWalksAsItsChunksDo) {
  // CC1 and CC3 belong to different fields, so the walk covers samples with data for both halves
  // of the four bytes.
  const auto tracks = Tracks({{kStreamFormat_608_CC1, Captions({1, 3})}, {kStreamFormat_608_CC3, Captions({2})}});
  DataChunkVector chunks;
  ASSERT_TRUE(Encode608Captions(tracks, kRate, chunks));
  EncodedStream expected, encoded;
  expected.SetData(kStreamFormat_608_Any, chunks);
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kRate, encoded);
  for (const bool parity : {false, true}) {
    TickTime a(0), b(0);
    BinaryData outA, outB;
    std::size_t steps = 0;
    // The body also runs for the call that fails, so times and buffers are compared there too, and
    // the two streams must agree on how a walk ends.
    for (bool more = true; more; ++steps) {
      more = GetNext608Data(expected, a, outA, parity);
      EXPECT_EQ(GetNext608Data(encoded, b, outB, parity), more);
      EXPECT_EQ(a, b);
      EXPECT_EQ(outA, outB);
    }
    // One step for each chunk plus the final failing call.
    EXPECT_EQ(steps, chunks.size() + 1);
    // The last caption ends at 4 s, so 10 s lies beyond the data and the backward walk begins at
    // the last chunk.
    a = b = Seconds(10);
    for (bool more = true; more;) {
      more = GetPrevious608Data(expected, a, outA, parity);
      EXPECT_EQ(GetPrevious608Data(encoded, b, outB, parity), more);
      EXPECT_EQ(a, b);
      EXPECT_EQ(outA, outB);
    }
  }
}

// Two triplets, each a marker byte followed by a pair: FC carries 94 2C for field 1 and FD carries
// 80 80 for field 2. Taken out of a packet they become the four-byte sample 94 2C 80 80.
const BinaryData k608Pairs = Hex("FC 94 2C FD 80 80");
const BinaryData kDTVCC = DTVCCTriplets(Hex("02 22 41 42"));

TEST(GetNext608DataTest, TakesThePairsOutOfCEA708PacketsWithoutHandingOnStalePairs) {
  // Flavour 3: the first packet carries pairs, the second only CEA-708 data.
  EncodedStream both;
  both.SetData(kStreamFormat_708_Any, {Chunk(TickTime(10), Wrap(CDP(CCData(k608Pairs + kDTVCC)))),
                                       Chunk(TickTime(20), Wrap(CDP(CCData(kDTVCC))))});
  ASSERT_EQ(both.Get708Flavor(), EncodedStream::kDataFormat708Flavor_608And708);
  TickTime time(0);
  BinaryData out;
  ASSERT_TRUE(GetNext608Data(both, time, out, true));
  EXPECT_EQ(out, Bytes({0x94, 0x2C, 0x80, 0x80}));
  ASSERT_TRUE(GetNext608Data(both, time, out, true));
  EXPECT_EQ(time, TickTime(20));
  // The buffer still held 94 2C from the first packet. A packet without pairs must overwrite it
  // with padding, or the caller would send the old command a second time.
  EXPECT_EQ(out, Bytes({0x80, 0x80, 0x80, 0x80}));

  // Flavour 2 carries no pairs at all.
  EncodedStream only708;
  only708.SetData(kStreamFormat_708_Any, {Chunk(TickTime(10), Wrap(CDP(CCData(kDTVCC))))});
  ASSERT_EQ(only708.Get708Flavor(), EncodedStream::kDataFormat708Flavor_708Only);
  time = TickTime(0);
  out = Bytes({0x94, 0x2C, 0x80, 0x80});
  EXPECT_FALSE(GetNext608Data(only708, time, out, true));
  // The call fails but the time has still advanced to the packet, so a false result does not mean
  // that the position is unchanged.
  EXPECT_EQ(time, TickTime(10));
  EXPECT_FALSE(GetNext608Data(only708, time, out, true));

  // Other streams carry neither.
  EncodedStream teletext;
  teletext.SetData(kStreamFormat_Teletext_Level1, {Chunk(TickTime(10), Bytes({1, 2, 3, 4}))});
  time = TickTime(0);
  EXPECT_FALSE(GetNext608Data(teletext, time, out, false));
  // The assignment yields the variable itself, so the time is reset to 0 and passed on by
  // reference in one expression.
  EXPECT_FALSE(GetNext708Data(teletext, time = TickTime(0), out));
}

TEST(GetNext708DataTest, WrapsCEA608SamplesAt2997WhateverTheStreamsRate) {
  // Frame 7 at 25 fps is 280 ms, a time taken from another grid than 29.97. The expected packet is
  // built with that same time but with the 29.97 rate.
  const TickTime frame(7, kivmediatypes::kFrameRate_25);
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_CC1, {Chunk(frame, Bytes({0x94, 0x2C, 0x80, 0x80}))});
  TickTime time(0);
  BinaryData out;
  ASSERT_TRUE(GetNext708Data(stream, time, out));
  BinaryData expected;
  ASSERT_TRUE(Encode708StreamFrom608CC(Bytes({0x94, 0x2C, 0x80, 0x80}), frame, kRate, expected));
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out[6], 0x4F);  // the rate byte of 29.97
  BinaryData back;
  // Unwrapping the packet must return the original sample, which shows that the pairs survive as
  // well as the header.
  ASSERT_TRUE(Extract608CCFrom708Stream(out, kStreamFormat_608_Any, back));
  EXPECT_EQ(back, Bytes({0x94, 0x2C, 0x80, 0x80}));

  // A CEA-708 stream's packets come as they are.
  EncodedStream packets;
  const BinaryData packet = Wrap(CDP(CCData(kDTVCC)));
  packets.SetData(kStreamFormat_708_Any, {Chunk(TickTime(10), packet)});
  time = TickTime(20);
  ASSERT_TRUE(GetPrevious708Data(packets, time, out));
  EXPECT_EQ(out, packet);
}

TEST(Encode608AroundTimeTest, TheWindowIsWhereEveryChannelsDataIsComplete) {
  // Around 5.5 s CC1 takes its captions from 0 s to 8 s and stands for [3 s, 8 s); CC3 takes
  // those from 0 s to 10 s and stands for [1 s, open end).
  const auto tracks =
      Tracks({{kStreamFormat_608_CC1, Captions({0, 2, 4, 6, 8, 10})}, {kStreamFormat_608_CC3, Captions({0, 5, 10})}});
  EncodedStream stream;
  TickTime from, to;
  ASSERT_TRUE(Encode608AroundTime(tracks, kRate, Seconds(5.5), stream, from, to));
  // The window is the overlap of the channels' ranges: the later start of 3 s and 1 s, and the
  // earlier end of 8 s and the open end. Outside it at least one channel's data could be
  // incomplete.
  EXPECT_EQ(from, Seconds(3));
  EXPECT_EQ(to, Seconds(8));
  // The stream itself is not cut to the window and holds earlier chunks as well. Callers need the
  // returned bounds to know which part to use; GetOptimized608Data below does the cutting.
  EXPECT_LT(stream.GetTimeOfFirstChunk(), Seconds(3));

  // An empty CC4 list does not open the window.
  auto withEmpty = tracks;
  withEmpty.InsertCaptionList(std::make_shared<CaptionList>(), kStreamFormat_608_CC4, true);
  ASSERT_TRUE(Encode608AroundTime(withEmpty, kRate, Seconds(5.5), stream, from, to));
  EXPECT_EQ(from, Seconds(3));
  EXPECT_EQ(to, Seconds(8));

  // Optimised data keeps only that window, next to what the stream held.
  EncodedStream optimised;
  // 4 s is inside the window and falls between two frames of 29.97 (4 x 29.97 is about 119.9), so
  // no new sample lands on the same time and the old chunk can be told apart.
  optimised.SetData(kStreamFormat_608_Any, {Chunk(Seconds(4), Bytes({0x80, 0x80, 0x80, 0x80}))});
  ASSERT_TRUE(GetOptimized608Data(tracks, kRate, Seconds(5.5), optimised));
  EXPECT_GE(optimised.GetTimeOfFirstChunk(), Seconds(3));
  EXPECT_LT(optimised.GetTimeOfLastChunk(), Seconds(8));
  DataChunkPtr kept;
  ASSERT_TRUE(optimised.GetDataChunk(Seconds(4), kept));
  EXPECT_EQ(kept->mData, Bytes({0x80, 0x80, 0x80, 0x80}));
}

TEST(Encode608AroundTimeTest, TrackListOverloadsNeedCEA608Captions) {
  // A service-1 caption alone gives the CEA-608 overloads nothing to encode, so they fail and the
  // stream stays empty.
  const auto none = Tracks({{kStreamFormat_708_Service1, Captions({1})}});
  TickTime time(0);
  BinaryData out;
  EXPECT_FALSE(GetNext608Data(none, kRate, time, out));
  EXPECT_FALSE(GetPrevious608Data(none, kRate, time, out));
  EncodedStream stream;
  EXPECT_FALSE(GetOptimized608Data(none, kRate, Seconds(1), stream));
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);

  const auto tracks = Tracks({{kStreamFormat_608_CC1, Captions({1})}});
  time = Seconds(0);
  ASSERT_TRUE(GetNext608Data(tracks, kRate, time, out));
  EXPECT_GT(time, Seconds(0));
  ASSERT_EQ(out.size(), 4u);
  // Parity was not asked for here, yet the track-list overload returns bytes with an odd number of
  // one bits; padding 0x80, with its single one bit, qualifies too.
  for (std::uint8_t b : out) EXPECT_EQ(std::popcount(b) % 2, 1) << int(b);
}

TEST(GetFiller708DataTest, ConsecutiveCallsGiveConsecutiveFrames) {
  TickTime time(0);
  DataChunkPtr first, second;
  ASSERT_TRUE(GetFiller708Data(kRate, time, first));
  ASSERT_TRUE(GetFiller708Data(kRate, time, second));
  EXPECT_EQ(first->mTime, TickTime(0));
  EXPECT_EQ(second->mTime, TickTime(1, kRate));
  EXPECT_EQ(time, TickTime(2, kRate));
  const BinaryData filler = Hex("FA 00 00");
  // The length 0x49 is 73, counted from 96 to BF: 7 header bytes, 2 that open the caption data, 60
  // for the triplets and 4 at the end. The low five bits of F4 give the 20 triplets, two of
  // padding pairs and 18 of filler.
  EXPECT_EQ(first->mData, Hex("61 01 49 96 69 49 4F 43 00 00 72 F4 FC 80 80 FD 80 80") + testutil::Repeat(filler, 18) +
                              Hex("74 00 00 BF AB"));

  // At a rate packets have no code for, no chunk, but the time still moves on.
  ASSERT_FALSE(GetFiller708Data(kivmediatypes::kFrameRate_Millisecond, time, first));
  // The pointer held the first chunk until now, so a failing call clears it. The OP-47 filler
  // below behaves differently and leaves the caller's chunk alone.
  EXPECT_FALSE(first);
  EXPECT_EQ(time, TickTime(2, kRate) + TickTime(1, kivmediatypes::kFrameRate_Millisecond));
}

// The caption-data interface hands OP-47 requests to the teletext encoder; a frame duration
// that is not above 0 is refused with everything left as it was.
TEST(OP47DataTest, RequestsReachTheOP47Encoder) {
  const FrameRate rate = kivmediatypes::kFrameRate_25;
  TickTime end(3, rate);
  // An old chunk with a recognisable time: after the refused call it must still be there, and
  // after the accepted one it must have been replaced by a chunk at frame 3, the time passed as
  // end.
  DataChunkPtr chunk(new DataChunk(TickTime(1), Bytes({1})));
  EXPECT_FALSE(GetFillerOP47Data(FrameRate(0), TickTime(0), end, false, chunk));
  EXPECT_EQ(chunk->mTime, TickTime(1));
  ASSERT_TRUE(GetFillerOP47Data(rate, TickTime(0), end, false, chunk));
  EXPECT_EQ(chunk->mTime, TickTime(3, rate));
  EXPECT_EQ(chunk->mData.size(), 61u);

  DataChunkMap first, second;
  EXPECT_FALSE(GetOP47CaptionData(PopOn(1, 2, u"x"), FrameRate(0), TickTime(0), first, second));
  EXPECT_TRUE(first.empty() && second.empty());
  // A single caption puts data in both maps, so a caller has to handle the two together.
  ASSERT_TRUE(GetOP47CaptionData(PopOn(1, 2, u"x"), rate, TickTime(0), first, second));
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
}

// One CC1 caption and one service-1 caption; the service is wide, easy reader, French.
CaptionTrackList BothKinds(std::initializer_list<double> starts) {
  auto tracks = Tracks({{kStreamFormat_608_CC1, Captions(starts)}, {kStreamFormat_708_Service1, Captions(starts)}});
  // The list is shared with the tracks, so changes made through this pointer show up in the
  // returned object. The metadata is a copy, though, and has to be set back after editing.
  const auto service = tracks.GetCaptionList(kStreamFormat_708_Service1);
  CaptioningMetadata metadata = service->GetMetadata();
  metadata.SetEasyReader(true);
  metadata.SetLanguageCode(kCaptioningLanguageCode_French);
  service->SetMetadata(metadata);
  service->SetIsWideScreen(true);
  return tracks;
}

TEST(EncodeCaptionsTest, ACEA708FormatGivesPacketsThatDecodeBackToBothKinds) {
  EncodedStream stream;
  EncodeCaptions(BothKinds({1, 3}), kStreamFormat_708_Service1, kRate, stream);
  EXPECT_EQ(stream.GetStreamFormat(), kStreamFormat_708_Any);
  EXPECT_EQ(stream.Get708Flavor(), EncodedStream::kDataFormat708Flavor_608And708);
  EXPECT_TRUE(stream.GetWideAspectRatio());
  // One packet a frame from the first one on.
  const std::int64_t first = stream.GetTimeOfFirstChunk().ToFrame64(kRate);
  const std::int64_t last = stream.GetTimeOfLastChunk().ToFrame64(kRate);
  // Counting both ends, frames 10 to 12 would need 3 packets. A gap or a doubled frame would make
  // the count differ, even where no caption data is due.
  EXPECT_EQ(stream.GetNumberOfDataChunks(), static_cast<std::size_t>(last - first + 1));

  const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
  for (StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_708_Service1}) {
    const auto list = tracks->GetCaptionList(format);
    ASSERT_TRUE(list) << format;
    EXPECT_EQ(list->GetNumCaptions(), 2u) << format;
  }
  // The language and the easy-reader flag were set on the list before encoding, so finding them
  // here shows that the packets themselves carry the service description.
  const CaptioningMetadata metadata = tracks->GetCaptionList(kStreamFormat_708_Service1)->GetMetadata();
  EXPECT_TRUE(metadata.GetEasyReader());
  EXPECT_EQ(metadata.GetLanguageCode(), kCaptioningLanguageCode_French);
}

TEST(Encode708AroundTimeTest, ServiceDescriptionsComeFromTheListsAndAreNotReplaced) {
  const auto tracks = BothKinds({1});
  Captioning708ServiceInfoMap infos;
  Build708ServiceInfoMap(tracks, infos, false);
  // The CC1 list adds no entry, because descriptions are made for CEA-708 services.
  ASSERT_EQ(infos.size(), 1u);
  const auto& info = infos.at(kStreamFormat_708_Service1);
  EXPECT_TRUE(info->GetIsWideScreen());
  EXPECT_TRUE(info->GetEasyReader());
  EXPECT_EQ(info->GetLanguageCode(), kCaptioningLanguageCode_French);
  Captioning708ServiceInfoMap inverted;
  Build708ServiceInfoMap(tracks, inverted, true);
  // With the last argument true the aspect flag is turned round: the list is wide, so its
  // description says it is not. That also sets up the next check, where a replaced entry would
  // read wide again.
  EXPECT_FALSE(inverted.at(kStreamFormat_708_Service1)->GetIsWideScreen());
  // An entry already there stays.
  Build708ServiceInfoMap(tracks, inverted, false);
  EXPECT_FALSE(inverted.at(kStreamFormat_708_Service1)->GetIsWideScreen());
}

TEST(Encode708AroundTimeTest, TheWindowIsWhereEveryListsDataIsComplete) {
  // As for CEA-608: the 708 list stands for [3 s, 8 s) around 5.5 s, the 608 one for
  // [1 s, open end).
  const auto tracks = Tracks(
      {{kStreamFormat_708_Service1, Captions({0, 2, 4, 6, 8, 10})}, {kStreamFormat_608_CC1, Captions({0, 5, 10})}});
  EncodedStream stream;
  // A packet far outside the captions, at 100 s, makes it visible whether encoding clears the
  // stream or adds to it.
  stream.SetData(kStreamFormat_708_Any, {Chunk(Seconds(100), Wrap(CDP(CCData(kDTVCC))))});
  std::uint8_t sequence = 0xFF;
  TickTime from, to;
  ASSERT_TRUE(Encode708AroundTime(tracks, kRate, Seconds(5.5), sequence, stream, from, to, false));
  EXPECT_EQ(from, Seconds(3));
  EXPECT_EQ(to, Seconds(8));
  // The stream holds the new packets only.
  EXPECT_LT(stream.GetTimeOfLastChunk(), Seconds(100));

  EncodedStream optimised;
  optimised.SetData(kStreamFormat_708_Any, {Chunk(Seconds(4), Wrap(CDP(CCData(kDTVCC))))});
  std::uint8_t counter = 0xFF;
  ASSERT_TRUE(GetOptimized708Data(tracks, kRate, Seconds(5.5), counter, optimised));
  EXPECT_GE(optimised.GetTimeOfFirstChunk(), Seconds(3));
  EXPECT_LT(optimised.GetTimeOfLastChunk(), Seconds(8));
  // The chunk it held (at 4 s, between two frames) is gone.
  DataChunkPtr held;
  // This is where the CEA-708 call differs from GetOptimized608Data, which keeps a chunk already
  // held at the same 4 s.
  EXPECT_FALSE(optimised.GetDataChunk(Seconds(4), held));
}

TEST(Encode708AroundTimeTest, TrackListOverloadsNeedCEACaptions) {
  const auto none = Tracks({{kStreamFormat_Open, Captions({1})}});
  TickTime time(0);
  BinaryData out;
  EXPECT_FALSE(GetNext708Data(none, kRate, time, out));
  EXPECT_FALSE(GetPrevious708Data(none, kRate, time, out));
  // A track list with no lists at all fails in the same way as one holding only open captions.
  EXPECT_FALSE(GetNext708Data(CaptionTrackList(), kRate, time, out));
  std::uint8_t sequence = 0xFF;
  EncodedStream stream;
  EXPECT_FALSE(GetOptimized708Data(none, kRate, Seconds(1), sequence, stream));

  // CEA-608 captions alone still give packets.
  const auto pairs = Tracks({{kStreamFormat_608_CC1, Captions({1})}});
  time = Seconds(0);
  ASSERT_TRUE(GetNext708Data(pairs, kRate, time, out));
  BinaryData sample;
  // Extraction succeeds only if the packet has room for CEA-608 pairs, so the captions went into
  // the packets as pairs and needed no service.
  EXPECT_TRUE(Extract608CCFrom708Stream(out, kStreamFormat_608_Any, sample));
  // 2 s is when the caption ends, and the backward search must return a packet strictly before it.
  time = Seconds(2);
  EXPECT_TRUE(GetPrevious708Data(pairs, kRate, time, out));
  EXPECT_LT(time, Seconds(2));
}

}  // namespace
}  // namespace kivcaptioning
