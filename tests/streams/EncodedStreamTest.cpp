/*
 * Checks how an EncodedStream takes in timed chunks and gives them back: order, repeated times,
 * lookups, the format and flavour it settles on, sharing between copies, and samples held as
 * records instead of chunks. The tests fill a stream through SetData, or through
 * EncodedStreamAccess for records and the reset-point cache, then read it back with GetData and
 * the lookups. Expected results come from small tables, from a std::map, or from a second stream
 * filled in another way. Format, flavour and wide flag build up over successive SetData calls, so
 * the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cea708/CDPTestUtil.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"
#include "streams/EncodedStreamAccess.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::TickTime;
using testutil::CCData;
using testutil::CDP;
using testutil::DTVCCTriplets;
using testutil::Hex;
using testutil::Wrap;
using testutil::operator+;

TickTime Seconds(double s) { return TickTime(static_cast<std::int64_t>(s * kivmediatypes::kTicksPerSecond)); }

// Each call makes a new object, so comparing pointers tells which of several chunks with the same
// time and even the same bytes a stream kept.
DataChunkPtr Chunk(const TickTime& time, const BinaryData& bytes) { return DataChunkPtr(new DataChunk(time, bytes)); }

// What a stream holds: each chunk's time and bytes.
std::vector<std::pair<TickTime, BinaryData>> Stored(const EncodedStream& stream) {
  // GetData appends to the vector it is given, so this one has to start out empty.
  DataChunkVector chunks;
  stream.GetData(chunks);
  std::vector<std::pair<TickTime, BinaryData>> out;
  // Time and bytes are copied out, so two streams compare equal when their contents match, even if
  // they hold different chunk objects.
  for (const DataChunkPtr& chunk : chunks) out.emplace_back(chunk->mTime, chunk->mData);
  return out;
}

// Stream chunks of a CEA-708 stream by what they carry.
BinaryData Packet(const std::string& kind) {
  const BinaryData pairs = Hex("FC 14 2C FD 80 80");
  // The second byte is a service block header built as in Block of the decoding tests: 0x22 is 1
  // << 5 | 2, service 1 with two data bytes, 41 42.
  const BinaryData dtvcc = DTVCCTriplets(Hex("02 22 41 42"));
  // Lists service 1 as wide and no other service. WideFlagIsNeverSetBack relies on that when a
  // stream for service 2 stays not wide.
  const BinaryData wideService = Hex("73 91 81 65 6E 67 81 7F FF");
  if (kind == "608") return Wrap(CDP(CCData(pairs)));
  if (kind == "708") return Wrap(CDP(CCData(dtvcc)));
  if (kind == "both") return Wrap(CDP(CCData(pairs + dtvcc)));
  if (kind == "708 wide") return Wrap(CDP(CCData(dtvcc) + wideService, 0x67));
  // A string that matches none of the kinds above ends here, which is how "junk" in
  // FlavourOnlyRises gets its bytes.
  return Hex("00 00 00 00");  // nothing readable
}

TEST(EncodedStreamTest, LookupsOnAnEmptyStreamGiveTheSentinels) {
  const EncodedStream stream;
  // The pointer starts out set, so the later checks show that a failed lookup clears it and
  // doesn't merely leave it alone.
  DataChunkPtr chunk = Chunk(TickTime(0), {});
  TickTime time(0);
  EXPECT_FALSE(stream.GetNextDataChunk(time, chunk));
  EXPECT_EQ(time, kCaptionList_OpenEndTime);
  // The literal pins the value of the constant as well, so a changed definition of the sentinel
  // fails here.
  EXPECT_EQ(time, TickTime(91445760000000000LL));
  EXPECT_FALSE(chunk);
  chunk = Chunk(TickTime(0), {});
  // The failed forward lookup left the open-end sentinel in `time`, so this one searches back from
  // the far end. Failing in this direction gives the same number with a negative sign.
  EXPECT_FALSE(stream.GetPreviousDataChunk(time, chunk));
  EXPECT_EQ(time, TickTime(-91445760000000000LL));
  EXPECT_FALSE(chunk);
  // An empty stream's first and last times are a different sentinel from the failed lookups above,
  // and a lower one.
  EXPECT_EQ(stream.GetTimeOfFirstChunk(), TickTime(-101606400000000000LL));
  EXPECT_EQ(stream.GetTimeOfLastChunk(), TickTime(-101606400000000000LL));
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);
  EXPECT_EQ(stream.GetStreamFormat(), kStreamFormat_Undefined);
  EXPECT_EQ(stream.Get708Flavor(), EncodedStream::kDataFormat708Flavor_None);
  EXPECT_FALSE(stream.GetWideAspectRatio());
}

TEST(EncodedStreamTest, LookupsAroundTwoChunks) {
  EncodedStream stream;
  const DataChunkPtr first = Chunk(Seconds(1), Hex("01")), second = Chunk(Seconds(2), Hex("02"));
  // Given in reverse, so the lookups below pass only if the stream orders its chunks by time.
  stream.SetData(kStreamFormat_OP_42, {second, first});
  struct Case {
    const char* name;
    double from;
    bool next;  // else previous
    bool found;
    TickTime time;
    DataChunkPtr chunk;
  };
  // Both directions are strict: a chunk at exactly the starting time is not returned, so next from
  // 1 s gives the one at 2 s. The start need not be a stored time, as 0.5 s and 9 s show.
  const Case cases[] = {
      {"next from 1 s", 1, true, true, Seconds(2), second},
      {"next from 2 s", 2, true, false, kCaptionList_OpenEndTime, nullptr},
      {"next from 0.5 s", 0.5, true, true, Seconds(1), first},
      {"previous from 2 s", 2, false, true, Seconds(1), first},
      {"previous from 1 s", 1, false, false, kCaptionList_NoCaptionTime, nullptr},
      {"previous from 9 s", 9, false, true, Seconds(2), second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `time` goes in as the starting point and comes out as the time of the chunk found, or as the
    // sentinel for that direction.
    TickTime time = Seconds(c.from);
    DataChunkPtr chunk;
    EXPECT_EQ(c.next ? stream.GetNextDataChunk(time, chunk) : stream.GetPreviousDataChunk(time, chunk), c.found);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(chunk, c.chunk);
  }
  DataChunkPtr chunk = first;
  // An exact lookup doesn't fall back to a neighbour: 1.5 s lies between the two chunks, finds
  // nothing and clears the pointer.
  EXPECT_FALSE(stream.GetDataChunk(Seconds(1.5), chunk));
  EXPECT_FALSE(chunk);
  EXPECT_TRUE(stream.GetDataChunk(Seconds(2), chunk));
  EXPECT_EQ(chunk, second);
  EXPECT_EQ(stream.GetTimeOfFirstChunk(), Seconds(1));
  EXPECT_EQ(stream.GetTimeOfLastChunk(), Seconds(2));

  // The vector already holds one chunk, so the expected three entries show that GetData appends
  // and doesn't replace.
  DataChunkVector all{first};
  stream.GetData(all);
  EXPECT_EQ(all, (DataChunkVector{first, first, second}));
}

TEST(EncodedStreamTest, ConstrainKeepsBeginUpToEnd) {
  EncodedStream stream;
  stream.SetData(kStreamFormat_OP_42,
                 {Chunk(Seconds(0.5), {}), Chunk(Seconds(1), {}), Chunk(Seconds(1.5), {}), Chunk(Seconds(2), {})});
  // The range is half open: 1 s is kept because it equals the begin, 2 s is dropped because it
  // equals the end, and 0.5 s lies before it.
  stream.ConstrainData(Seconds(1), Seconds(2));
  DataChunkVector kept;
  stream.GetData(kept);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->mTime, Seconds(1));
  EXPECT_EQ(kept[1]->mTime, Seconds(1.5));
  // With the begin after the end no chunk can lie in the range, so the stream is emptied; the two
  // bounds are not swapped.
  stream.ConstrainData(Seconds(2), Seconds(1));
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);
}

TEST(EncodedStreamTest, FirstChunkForATimeWins) {
  EncodedStream stream;
  const DataChunkPtr a = Chunk(Seconds(1), Hex("0A")), b = Chunk(Seconds(1), Hex("0B")),
                     c = Chunk(Seconds(1), Hex("0C"));
  // The null entry is skipped and takes no place. Of the two chunks at 1 s the earlier in the
  // vector stays, and the later call with `c` doesn't replace it either.
  stream.SetData(kStreamFormat_OP_42, {a, nullptr, b});
  stream.SetData(kStreamFormat_OP_42, {c});
  DataChunkPtr stored;
  ASSERT_TRUE(stream.GetDataChunk(Seconds(1), stored));
  EXPECT_EQ(stored, a);
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 1u);
}

// Batches in and out of order, with repeated times inside a batch and across batches, keep
// one chunk per time in time order, the one stored first, as a map from time to the first
// chunk does; lookups agree with that map around every stored time.
TEST(EncodedStreamTest, ChunksOutOfOrderKeepTheFirstForEachTime) {
  const std::vector<std::vector<int>> batches = {
      {5, 6, 7},          // in order
      {9, 7, 10, 8, 9},   // out of order, 7 stored already, 9 twice
      {11, 12, 12, 13},   // in order after the last, 12 twice
      {1, 13, 0, 4, 1},   // before everything stored
      {14},
  };
  EncodedStream stream;
  std::map<TickTime, DataChunkPtr> expected;
  int serial = 0;
  for (const std::vector<int>& batch : batches) {
    DataChunkVector chunks;
    for (const int time : batch) {
      chunks.push_back(Chunk(TickTime(time), BinaryData{static_cast<std::uint8_t>(serial++)}));
      // emplace does nothing when the key is already there, which is just the rule the stream has
      // to follow, so the map needs no special case for repeated times.
      expected.emplace(TickTime(time), chunks.back());
    }
    stream.SetData(kStreamFormat_OP_42, chunks);
    DataChunkVector stored;
    stream.GetData(stored);
    DataChunkVector inMap;
    for (const auto& [time, chunk] : expected) inMap.push_back(chunk);
    EXPECT_EQ(stored, inMap);
  }
  // The batches leave 0, 1 and 4 to 14 stored. Running from -1 to 15 therefore also asks in the
  // gap at 2 and 3 and beyond both ends.
  for (int time = -1; time <= 15; ++time) {
    SCOPED_TRACE(time);
    const auto at = expected.find(TickTime(time));
    DataChunkPtr chunk;
    EXPECT_EQ(stream.GetDataChunk(TickTime(time), chunk), at != expected.end());
    EXPECT_EQ(chunk, at != expected.end() ? at->second : nullptr);
    // upper_bound gives the first time after `time`, the strict meaning of next. For previous, the
    // entry just before lower_bound is wanted, and begin() means there is none.
    const auto next = expected.upper_bound(TickTime(time));
    TickTime from(time);
    EXPECT_EQ(stream.GetNextDataChunk(from, chunk), next != expected.end());
    EXPECT_EQ(chunk, next != expected.end() ? next->second : nullptr);
    auto previous = expected.lower_bound(TickTime(time));
    // The forward lookup overwrote `from` with the time it found or a sentinel, so the starting
    // point has to be set again.
    from = TickTime(time);
    EXPECT_EQ(stream.GetPreviousDataChunk(from, chunk), previous != expected.begin());
    EXPECT_EQ(chunk, previous != expected.begin() ? std::prev(previous)->second : nullptr);
  }
}

// A first chunk with 43 02 as its third and fourth bytes and at least one byte after them turns
// either OP format asked for into OP-47. The four-byte chunk is too short for that, a matching
// second chunk comes too late, and a format outside the OP family is left as it was given.
TEST(EncodedStreamTest, AustralianKindFromTheFirstChunk) {
  struct Case {
    StreamFormat format;
    BinaryData first, second;
    StreamFormat expected;
  };
  const BinaryData op47 = Hex("00 00 43 02 10"), short47 = Hex("00 00 43 02");
  const Case cases[] = {
      {kStreamFormat_OP_Any, op47, {}, kStreamFormat_OP_47},
      {kStreamFormat_OP_42, op47, {}, kStreamFormat_OP_47},
      {kStreamFormat_OP_Any, short47, {}, kStreamFormat_OP_Any},
      {kStreamFormat_OP_Any, Hex("00 00 43 03 10"), {}, kStreamFormat_OP_Any},
      {kStreamFormat_OP_Any, short47, op47, kStreamFormat_OP_Any},
      {kStreamFormat_Open, op47, {}, kStreamFormat_Open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.first.size() << " " << c.second.size());
    EncodedStream stream;
    stream.SetData(c.format, {Chunk(Seconds(1), c.first), Chunk(Seconds(2), c.second)});
    EXPECT_EQ(stream.GetStreamFormat(), c.expected);
  }
  EncodedStream empty;
  // With no chunk to look at, the format asked for stands.
  empty.SetData(kStreamFormat_OP_Any, {});
  EXPECT_EQ(empty.GetStreamFormat(), kStreamFormat_OP_Any);
}

TEST(EncodedStreamTest, FlavourOnlyRises) {
  struct Case {
    std::vector<std::string> kinds;  // one SetData call each
    std::vector<int> flavours;       // after each call
  };
  // The numbers combine like bits: 1 for CEA-608 data, 2 for CEA-708 data, 3 for both, 0 when
  // neither was seen. So "608" followed by "708" goes from 1 to 1 | 2 = 3, and later packets with
  // less in them take nothing away.
  const Case cases[] = {
      {{"608", "708"}, {1, 3}}, {{"708", "608"}, {2, 3}},
      {{"both"}, {3}},          {{"608", "608", "junk"}, {1, 1, 1}},
      {{"708", "708"}, {2, 2}}, {{"both", "608", "708", "junk"}, {3, 3, 3, 3}},
      {{"junk"}, {0}},
  };
  for (const Case& c : cases) {
    EncodedStream stream;
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      SCOPED_TRACE(c.kinds[i] + " at " + std::to_string(i));
      // Each call uses a later time, so its chunk is a new one and not dropped as a repeat of a
      // stored time.
      stream.SetData(kStreamFormat_708_Any, {Chunk(Seconds(double(i)), Packet(c.kinds[i]))});
      EXPECT_EQ(stream.Get708Flavor(), c.flavours[i]);
    }
    // Clearing removes the chunks only; the flavour and the format found so far remain.
    stream.ClearData();
    EXPECT_EQ(stream.Get708Flavor(), c.flavours.back());
    EXPECT_EQ(stream.GetStreamFormat(), kStreamFormat_708_Any);
  }
  // Only a CEA-708 stream is scanned.
  EncodedStream notScanned;
  notScanned.SetData(kStreamFormat_OP_42, {Chunk(Seconds(0), Packet("both"))});
  EXPECT_EQ(notScanned.Get708Flavor(), EncodedStream::kDataFormat708Flavor_None);
}

TEST(EncodedStreamTest, WideFlagIsNeverSetBack) {
  EncodedStream stream;
  stream.SetData(kStreamFormat_708_Service1, {Chunk(Seconds(0), Packet("708"))});
  EXPECT_FALSE(stream.GetWideAspectRatio());
  // The wide packet is followed by one without service information in the same batch, so the flag
  // must survive the rest of the scan as well as later calls.
  stream.SetData(kStreamFormat_708_Service1, {Chunk(Seconds(1), Packet("708 wide")), Chunk(Seconds(2), Packet("708"))});
  EXPECT_TRUE(stream.GetWideAspectRatio());
  stream.ClearData();
  stream.SetData(kStreamFormat_708_Service1, {Chunk(Seconds(3), Packet("608"))});
  EXPECT_TRUE(stream.GetWideAspectRatio());
  // The flavour outlives ClearData too: CEA-708 was seen before it and CEA-608 after it, which
  // together give both.
  EXPECT_EQ(stream.Get708Flavor(), EncodedStream::kDataFormat708Flavor_608And708);

  // A service the packet does not list is not wide.
  EncodedStream other;
  other.SetData(kStreamFormat_708_Service2, {Chunk(Seconds(0), Packet("708 wide"))});
  EXPECT_FALSE(other.GetWideAspectRatio());
}

TEST(EncodedStreamTest, CEA608StreamsHoldTwoFieldSamples) {
  const DataChunkPtr field1 = Chunk(Seconds(0), Hex("94 20")), field2 = Chunk(Seconds(1), Hex("15 2C"));
  EncodedStream stream;
  // A lone pair is widened to four bytes, field 1 in the first two and field 2 in the last two,
  // with 80 80 for the field that has no data. The control code decides the side: 94 20 goes to
  // field 1, 15 2C to field 2.
  stream.SetData(kStreamFormat_608_Any, {field1, field2});
  DataChunkVector chunks;
  stream.GetData(chunks);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0]->mData, Hex("94 20 80 80"));
  EXPECT_EQ(chunks[1]->mData, Hex("80 80 15 2C"));
  // The caller's chunks keep their bytes.
  EXPECT_EQ(field1->mData, Hex("94 20"));

  EncodedStream cea708;
  // A CEA-708 stream doesn't widen its chunks, so the same two bytes come back as they were.
  cea708.SetData(kStreamFormat_708_Any, {Chunk(Seconds(0), Hex("94 20"))});
  chunks.clear();
  cea708.GetData(chunks);
  EXPECT_EQ(chunks[0]->mData, Hex("94 20"));
}

// Lone pairs take their field from the last control code before them in time, whatever
// order they arrive in; the first chunk for a time wins before the side is decided.
TEST(EncodedStreamTest, CEA608LonePairsTakeTheirFieldInTimeOrder) {
  const BinaryData letters = Hex("C1 C2");
  EncodedStream stream;
  // In time order, 15 2C at 0 s puts the letters at 1 s on field 2, and 94 20 at 2 s puts those at
  // 3 s on field 1. The second chunk for 1 s is dropped before it can act as a control code. Going
  // by order of arrival would give the letters at 1 s no control code before them.
  stream.SetData(kStreamFormat_608_Any, {Chunk(Seconds(1), letters), Chunk(Seconds(0), Hex("15 2C")),
                                         Chunk(Seconds(3), letters), Chunk(Seconds(2), Hex("94 20")),
                                         Chunk(Seconds(1), Hex("94 20"))});
  DataChunkVector chunks;
  stream.GetData(chunks);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0]->mData, Hex("80 80 15 2C"));
  EXPECT_EQ(chunks[1]->mData, Hex("80 80 C1 C2"));
  EXPECT_EQ(chunks[2]->mData, Hex("94 20 80 80"));
  EXPECT_EQ(chunks[3]->mData, Hex("C1 C2 80 80"));
}

// Chunks handed over go in as the same chunks given by reference would, in order or not,
// to an empty stream or one that holds chunks already; the caller's vector is left empty.
TEST(EncodedStreamTest, ChunksHandedOverGoInAsChunksGiven) {
  const BinaryData letters = Hex("C1 C2");
  const DataChunkVector inOrder = {Chunk(Seconds(0), Hex("15 2C")), Chunk(Seconds(1), letters),
                                   Chunk(Seconds(2), Hex("94 20")), nullptr, Chunk(Seconds(3), letters)};
  const DataChunkVector outOfOrder = {Chunk(Seconds(1), letters), Chunk(Seconds(0), Hex("15 2C")),
                                      Chunk(Seconds(1), Hex("94 20"))};
  // The CEA-608 format rewrites lone pairs and the CEA-708 format keeps them, so both ways of
  // storing a handed-over chunk are covered.
  for (const StreamFormat format : {kStreamFormat_608_Any, kStreamFormat_708_Any}) {
    for (const DataChunkVector* given : {&inOrder, &outOfOrder}) {
      for (const bool filled : {false, true}) {
        SCOPED_TRACE(testing::Message() << format << (given == &inOrder ? " in order" : " out of order")
                                        << (filled ? " after a chunk" : ""));
        EncodedStream copied, handed;
        if (filled) {
          // A chunk at 0.5 s falls between the first two times of the batches, so the new chunks
          // have to be merged in and can't simply be appended.
          copied.SetData(format, {Chunk(Seconds(0.5), letters)});
          handed.SetData(format, {Chunk(Seconds(0.5), letters)});
        }
        copied.SetData(format, *given);
        DataChunkVector chunks = *given;
        handed.SetData(format, std::move(chunks));
        // A moved-from vector is not empty by any general guarantee; here the emptiness is part of
        // what SetData promises.
        EXPECT_TRUE(chunks.empty());
        EXPECT_EQ(Stored(handed), Stored(copied));
        EXPECT_EQ(handed.GetStreamFormat(), copied.GetStreamFormat());
      }
    }
  }
  // The stream now holds the only reference to a chunk handed over that it keeps as it is.
  const DataChunkPtr sample = Chunk(Seconds(0), Hex("94 20 80 80"));
  DataChunkVector chunks{sample};
  // At this point `sample` and the vector each hold a reference. The handover passes the vector's
  // on to the stream, so the count stays the same; an extra reference kept anywhere would raise
  // it. The sample has four bytes already, so no widened chunk takes its place.
  const int before = sample->RefCount();
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_Any, std::move(chunks));
  EXPECT_EQ(sample->RefCount(), before);
}

// Samples handed over with their times beside them go in as SetData would put them: taken
// over whole into an empty stream when the times rise, else with the first chunk for a time
// winning, also against chunks stored before.
TEST(EncodedStreamTest, EncodedSamplesWithTheirTimesGoInAsSetDataPutsThem) {
  // In turn: nothing, one sample, rising times, times out of order, and a repeated time.
  const std::vector<std::vector<double>> cases = {{}, {0}, {0, 1, 2}, {0, 2, 1}, {0, 1, 1, 2}};
  for (const StreamFormat format : {kStreamFormat_608_Any, kStreamFormat_608_CC3, kStreamFormat_708_Any}) {
    for (const std::vector<double>& seconds : cases) {
      for (const bool filled : {false, true}) {
        SCOPED_TRACE(testing::Message() << format << " " << seconds.size() << " chunks" << (filled ? " after one" : ""));
        DataChunkVector chunks;
        std::vector<TickTime> times;
        std::vector<Caption608Sample> samples;
        for (std::size_t i = 0; i < seconds.size(); ++i) {
          times.push_back(Seconds(seconds[i]));
          // The last byte differs per sample, so the bytes show which one won. For {0, 1, 1, 2}
          // the sample ending in 81 must be the one kept at 1 s, unless the chunk stored
          // beforehand already has that time.
          samples.push_back({0x94, 0x20, 0x80, static_cast<std::uint8_t>(0x80 + i)});
          chunks.push_back(Chunk(times.back(), BinaryData(samples.back().begin(), samples.back().end())));
        }
        EncodedStream expected, handed;
        if (filled) {
          const DataChunkPtr before = Chunk(Seconds(1), Hex("80 80 C1 C2"));
          expected.SetData(format, {before});
          handed.SetData(format, {before});
        }
        expected.SetData(format, chunks);
        // The two vectors run in parallel: entry i of the times belongs to entry i of the samples,
        // so they must have the same length and order.
        detail::EncodedStreamAccess::SetEncoded608Samples(handed, format, std::move(times), std::move(samples));
        EXPECT_TRUE(samples.empty());
        EXPECT_TRUE(times.empty());
        EXPECT_EQ(handed.GetNumberOfDataChunks(), expected.GetNumberOfDataChunks());
        EXPECT_EQ(Stored(handed), Stored(expected));
        EXPECT_EQ(handed.GetStreamFormat(), expected.GetStreamFormat());
        EXPECT_EQ(handed.GetTimeOfFirstChunk(), expected.GetTimeOfFirstChunk());
        EXPECT_EQ(handed.GetTimeOfLastChunk(), expected.GetTimeOfLastChunk());
        for (const double s : {0.0, 1.0, 2.0}) {
          DataChunkPtr a, b;
          EXPECT_EQ(handed.GetDataChunk(Seconds(s), a), expected.GetDataChunk(Seconds(s), b));
          // The two streams may hold different objects for the same time, so bytes are compared
          // here and not pointers. A missing chunk counts as empty bytes.
          EXPECT_EQ(a ? a->mData : BinaryData(), b ? b->mData : BinaryData());
        }
      }
    }
  }
}

// A stream that holds an encoder's samples as records behaves as one that holds them as
// chunks: lookups hand out one chunk object per time, copies share those objects, a change
// made through a chunk handed out is what the stream holds from then on, and constraining,
// adding, decoding and the reset-point search see the same data.
TEST(EncodedStreamTest, SamplesHeldAsRecordsActAsChunks) {
  // Together these make one pop-on caption on field 1: the letters are loaded at 3 s, shown by 94
  // 2F at 4 s and erased by 94 2C at 5 s, so decoding has a caption to compare.
  const std::vector<Caption608Sample> given = {
      {0x94, 0x20, 0x80, 0x80}, {0x94, 0x2E, 0x80, 0x80}, {0x94, 0x70, 0x80, 0x80}, {0xC1, 0xC2, 0x80, 0x80},
      {0x94, 0x2F, 0x80, 0x80}, {0x94, 0x2C, 0x80, 0x80}};
  // Puts the same samples into both streams, one as records and one as chunks. Each block below
  // starts with fresh streams, because reading may turn records into chunks and would change what
  // the next check exercises.
  const auto fill = [&](EncodedStream& records, EncodedStream& chunks) {
    std::vector<TickTime> times;
    std::vector<Caption608Sample> samples = given;
    DataChunkVector made;
    for (std::size_t i = 0; i < given.size(); ++i) {
      times.push_back(Seconds(static_cast<double>(i)));
      made.push_back(Chunk(times.back(), BinaryData(given[i].begin(), given[i].end())));
    }
    detail::EncodedStreamAccess::SetEncoded608Samples(records, kStreamFormat_608_Any, std::move(times),
                                                      std::move(samples));
    chunks.SetData(kStreamFormat_608_Any, made);
  };
  {
    EncodedStream records, chunks;
    fill(records, chunks);
    EXPECT_EQ(records.GetNumberOfDataChunks(), given.size());
    EXPECT_EQ(records.GetTimeOfLastChunk(), Seconds(5));
    EXPECT_EQ(records.FindResetPoint(Seconds(4.5), kStreamFormat_608_CC1),
              chunks.FindResetPoint(Seconds(4.5), kStreamFormat_608_CC1));
    const auto decoded = records.ConvertToCaptioningDataModel(nullptr);
    const auto expected = chunks.ConvertToCaptioningDataModel(nullptr);
    ASSERT_TRUE(decoded && expected);
    EXPECT_EQ(decoded->CalculateHash(), expected->CalculateHash());
  }
  {
    EncodedStream records, chunks;
    fill(records, chunks);
    // Copied before any chunk has been handed out, so the shared pointer below shows that a chunk
    // made later still serves both streams.
    const EncodedStream copy(records);
    DataChunkPtr first, again, copied;
    ASSERT_TRUE(records.GetDataChunk(Seconds(3), first));
    ASSERT_TRUE(records.GetDataChunk(Seconds(3), again));
    ASSERT_TRUE(copy.GetDataChunk(Seconds(3), copied));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, copied);
    first->mData[0] = 0xC3;
    EXPECT_EQ(Stored(records)[3].second, Hex("C3 C2 80 80"));
    EXPECT_EQ(Stored(copy)[3].second, Hex("C3 C2 80 80"));
  }
  {
    EncodedStream records, chunks;
    fill(records, chunks);
    // Of the times 0 to 5 s, the half-open range keeps 1, 2 and 3.
    records.ConstrainData(Seconds(1), Seconds(4));
    chunks.ConstrainData(Seconds(1), Seconds(4));
    EXPECT_EQ(records.GetNumberOfDataChunks(), 3u);
    EXPECT_EQ(Stored(records), Stored(chunks));
  }
  {
    EncodedStream records, chunks;
    fill(records, chunks);
    // The first chunk repeats a stored time and must lose to the record there. The second is a
    // lone pair that falls between two records, so it has to be sorted in and given its field.
    const DataChunkVector more = {Chunk(Seconds(2), Hex("94 20 80 80")), Chunk(Seconds(2.5), Hex("C4 C5"))};
    records.SetData(kStreamFormat_608_Any, more);
    chunks.SetData(kStreamFormat_608_Any, more);
    EXPECT_EQ(Stored(records), Stored(chunks));
    EncodedStream assigned;
    assigned = records;
    EXPECT_EQ(Stored(assigned), Stored(chunks));
    records.ClearData();
    EXPECT_EQ(records.GetNumberOfDataChunks(), 0u);
    EXPECT_EQ(records.GetTimeOfFirstChunk(), kivmediatypes::kTickTime_Invalid);
  }
}

// Reading a stream that holds records may make its chunks; readers on several threads at
// once each see the stream whole, whichever of them makes the chunks.
TEST(EncodedStreamTest, ThreadsReadOneStreamOfRecordsAtOnce) {
  const std::vector<Caption608Sample> pattern = {{0x94, 0x20, 0x80, 0x80}, {0xC1, 0xC2, 0x80, 0x80},
                                                 {0x94, 0x2F, 0x80, 0x80}, {0x94, 0x2C, 0x80, 0x80}};
  std::vector<TickTime> times;
  std::vector<Caption608Sample> samples;
  for (std::size_t i = 0; i < 4000; ++i) {
    times.push_back(Seconds(static_cast<double>(i) / 30));
    samples.push_back(pattern[i % pattern.size()]);
  }
  // Copied before the samples are moved away, since the threads compare against it.
  const std::vector<Caption608Sample> expected = samples;
  EncodedStream stream;
  detail::EncodedStreamAccess::SetEncoded608Samples(stream, kStreamFormat_608_Any, std::move(times),
                                                    std::move(samples));
  // Each thread writes only its own element and the vectors are not resized while the threads run,
  // so no lock is needed.
  std::vector<std::size_t> walked(4), gathered(4);
  std::vector<std::thread> readers;
  for (std::size_t r = 0; r < walked.size(); ++r) {
    // `r` is captured by value because the loop changes it; the rest is captured by reference and
    // must outlive the threads, which the joins ensure.
    readers.emplace_back([&, r] {
      // The invalid time is lower than every stored time, so the first step lands on the first
      // sample.
      TickTime time = kivmediatypes::kTickTime_Invalid;
      BinaryData bytes;
      while (GetNext608Data(stream, time, bytes, false)) {
        const std::size_t at = walked[r];
        // The count moves on only when the bytes match the next expected sample, so a missing or
        // altered sample leaves it short of 4000.
        if (at < expected.size() && bytes == BinaryData(expected[at].begin(), expected[at].end())) ++walked[r];
      }
      DataChunkVector chunks;
      stream.GetData(chunks);
      gathered[r] = chunks.size();
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(walked, std::vector<std::size_t>(4, expected.size()));
  EXPECT_EQ(gathered, std::vector<std::size_t>(4, expected.size()));
}

TEST(EncodedStreamTest, CopiesShareChunksNeverTheirBytes) {
  EncodedStream stream;
  const DataChunkPtr chunk = Chunk(Seconds(1), Packet("708 wide"));
  stream.SetData(kStreamFormat_708_Any, {chunk, Chunk(Seconds(2), Packet("608"))});
  // Taken once the stream holds the chunk, so the differences checked below come from the copies
  // alone.
  const int references = chunk->RefCount();

  EncodedStream copy(stream);
  EncodedStream assigned;
  assigned = stream;
  for (const EncodedStream* s : {&copy, &assigned}) {
    EXPECT_EQ(s->GetStreamFormat(), kStreamFormat_708_Any);
    EXPECT_EQ(s->Get708Flavor(), EncodedStream::kDataFormat708Flavor_608And708);
    EXPECT_TRUE(s->GetWideAspectRatio());
    DataChunkPtr shared;
    ASSERT_TRUE(s->GetDataChunk(Seconds(1), shared));
    EXPECT_EQ(shared, chunk);
    EXPECT_EQ(shared->mData.data(), chunk->mData.data());
  }
  // Two more references, one for each copy. `shared` has gone out of scope by now and doesn't
  // count.
  EXPECT_EQ(chunk->RefCount(), references + 2);

  copy.ClearData();
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 2u);
  EXPECT_EQ(chunk->RefCount(), references + 1);

  // Self-assignment must leave the chunks in place; an assignment that cleared its target before
  // reading the source would lose them.
  assigned = *&assigned;
  EXPECT_EQ(assigned.GetNumberOfDataChunks(), 2u);
  // A stream held by reference count, as the host holds it.
  boost::intrusive_ptr<EncodedStream> held(new EncodedStream(stream));
  // The reference count is not copied along with the data: the new object starts with just the
  // reference that `held` has.
  EXPECT_EQ(held->RefCount(), 1);
}

TEST(EncodedStreamTest, ChangedDataDropsTheResetPoints) {
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_Any, {Chunk(Seconds(1), Hex("94 20 80 80"))});
  auto& cache = detail::EncodedStreamAccess::ResetTimeMaps(stream);
  // One entry is enough, as the checks only ask whether the cache was emptied. It has to be put
  // back before each operation, because the one before dropped it.
  const auto fill = [&] { cache[kStreamFormat_608_CC1][TickTime(0)] = 0; };

  fill();
  EncodedStream copy(stream);
  // A copy holds the same data, so the reset points found so far remain valid and go with it.
  EXPECT_EQ(detail::EncodedStreamAccess::ResetTimeMaps(copy).size(), 1u);
  stream.SetData(kStreamFormat_608_Any, {Chunk(Seconds(2), Hex("94 2F 80 80"))});
  EXPECT_TRUE(cache.empty());
  fill();
  // Both chunks, at 1 s and 2 s, lie inside this range, so nothing is removed and the cache is
  // dropped all the same.
  stream.ConstrainData(Seconds(0), Seconds(3));
  EXPECT_TRUE(cache.empty());
  fill();
  stream.ClearData();
  EXPECT_TRUE(cache.empty());
}

}  // namespace
}  // namespace kivcaptioning
