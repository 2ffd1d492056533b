/*
 * Runs the CEA-608 encoder on small caption tracks and compares the frames and byte pairs it
 * places with values worked out by hand. Most tests go through the whole encoder and read the
 * resulting chunks back as frame numbers, hex text or the frames of one control code. Others call
 * a single step, such as the merge, the start-time search or the field map's bit walks, on a field
 * filled beforehand, and two of these hold it to a plain frame-by-frame walk. The last test
 * encodes a large synthetic programme at two rates and compares the dump with a recorded file.
 */
#include "cea608/Caption608Encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using testutil::FieldPairs;
using testutil::FieldText;
using testutil::Frames;
using testutil::FramesOf;
using testutil::MakeCaption;
using testutil::Row;
using testutil::Seconds;
using testutil::Span;
using testutil::Tracks;

constexpr FrameRate k2997 = kivmediatypes::kFrameRate_29_97;

// Collects the log lines written while it lives.
class LogCapture {
 public:
  // The sink writes into this object, so it must stay where it is while the capture lives.
  // `mLines` is declared before `mPrevious` and is therefore constructed before the sink is
  // installed; swapping the two members would let a log line reach a vector that does not exist
  // yet.
  LogCapture()
      : mPrevious(kivcore::logging::SetLogSink([this](const std::string& line) { mLines.push_back(line); })) {}
  // Puts back the sink that was active before, so captures nest and later tests do not write into
  // a dead object.
  ~LogCapture() { kivcore::logging::SetLogSink(mPrevious); }
  const std::vector<std::string>& Lines() const { return mLines; }

 private:
  std::vector<std::string> mLines;
  kivcore::logging::LogSink mPrevious;
};

// One row of text at column 10 of the bottom row (rows count from 0 to 14). The expected load
// lists and their lengths in the tests below depend on that column.
std::shared_ptr<Caption> PopOn(const TickTime& begin, const TickTime& end, const kivcore::UTF16String& text) {
  return MakeCaption(begin, end, kCaptionType_PopOn, {Row(10, 14, {Span(text)})});
}

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value; a failed encode is reported and the test goes on with what was produced.
DataChunkVector Encode(const CaptionTrackList& tracks, const FrameRate& rate = k2997) {
  DataChunkVector chunks;
  EXPECT_TRUE(Encode608Captions(tracks, rate, chunks));
  return chunks;
}

// Turns each chunk time into its frame number in chunk order, so a comparison also checks that the
// chunks are sorted and that no frame is used twice.
std::vector<std::int64_t> ChunkFrames(const DataChunkVector& chunks, const FrameRate& rate) {
  std::vector<std::int64_t> frames;
  for (const DataChunkPtr& chunk : chunks) frames.push_back(chunk->mTime.ToFrame64(rate));
  return frames;
}

// Both ends are included: Range(0, 12) holds 13 frames, that is 12 load pairs and the EOC. It is
// empty if `to` is below `from`.
std::vector<std::int64_t> Range(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> out;
  for (std::int64_t f = from; f <= to; ++f) out.push_back(f);
  return out;
}

std::vector<std::int64_t> Concat(std::initializer_list<std::vector<std::int64_t>> parts) {
  std::vector<std::int64_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The two bytes as they stand in the field for that channel; the same code differs between
// channels, so a test looking for CC2 data has to pass the channel.
Caption608Pair Control(std::int32_t code, StreamFormat channel = kStreamFormat_608_CC1) {
  return Caption608Encoder::ControlPair(code, channel);
}

// Times are rounded up to the 29.97 grid before they become frames: 3 s is 89.91 frames and gives
// 90, 5 s is 149.85 and gives 150, 8 s is 239.76 and gives 240.
TEST(Caption608EncoderTest, GoldenPopOnCaptions) {
  const auto tracks = Tracks({{kStreamFormat_608_CC1,
                               {PopOn(TickTime(0), Seconds(3), u"Caption #1"), PopOn(Seconds(5), Seconds(8), u"Caption #2")}}});
  const DataChunkVector chunks = Encode(tracks);
  // 12 load pairs in frames 0 to 11, EOC at 12; EDM at 3 s (frame 90); the second caption's
  // 11 load pairs end in the frame before its begin (frame 150), EOC at 150; EDM at 8 s.
  EXPECT_EQ(FieldText(chunks, 0, k2997, 0, 13), "9420 94ae 94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331 942c 942f");
  // The first caption has no frames before its begin at 0, so its load runs forward and the EOC
  // comes 12 frames late. The second has room: 150 - 11 = 139 is its first load frame and its EOC
  // is on time.
  EXPECT_EQ(ChunkFrames(chunks, k2997), Concat({Range(0, 12), {90}, Range(139, 150), {240}}));
  EXPECT_EQ(FieldText(chunks, 0, k2997, 90, 1), "942c");
  EXPECT_EQ(FieldText(chunks, 0, k2997, 139, 12), "9420 94ae 94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2332 942f");
  EXPECT_EQ(FieldText(chunks, 0, k2997, 240, 1), "942c");
  for (const DataChunkPtr& chunk : chunks) {
    // A chunk carries two bytes for each field, field 1 first. The size check is fatal because the
    // bytes are indexed right after it.
    ASSERT_EQ(chunk->mData.size(), 4u);
    // Nothing is sent in field 2 here, so its half of the chunk is the empty pair: two zero bytes
    // whose top bit is set to make the parity odd.
    EXPECT_EQ(chunk->mData[2], 0x80);
    EXPECT_EQ(chunk->mData[3], 0x80);
  }
}

// With a single letter the first load list is 8 pairs, frames 0 to 7, and its EOC goes in frame 8.
// The second list lacks the trailing EDM, so its 7 pairs take frames 83 to 89.
TEST(Caption608EncoderTest, EraseBetweenPopOnCaptionsOnlyAcrossAGap) {
  const Caption608Pair edm = Control(kCaption608Code_EDM);
  const auto joined = Encode(Tracks({{kStreamFormat_608_CC1,
                                      {PopOn(TickTime(0), Seconds(3), u"A"), PopOn(Seconds(3), Seconds(6), u"B")}}}));
  // The first caption's load list ends with EDM (frame 7); the next caption's EOC replaces it
  // at 3 s without one.
  EXPECT_EQ(FramesOf(joined, 0, k2997, edm), (std::vector<std::int64_t>{7, 180}));
  EXPECT_EQ(FramesOf(joined, 0, k2997, Control(kCaption608Code_EOC)), (std::vector<std::int64_t>{8, 90}));
  const auto gap = Encode(Tracks({{kStreamFormat_608_CC1,
                                   {PopOn(TickTime(0), Seconds(3), u"A"), PopOn(Seconds(4), Seconds(6), u"B")}}}));
  // The gap from 3 s to 4 s adds the erase at frame 90. The one in frame 7 belongs to the first
  // load list and is there in both cases.
  EXPECT_EQ(FramesOf(gap, 0, k2997, edm), (std::vector<std::int64_t>{7, 90, 180}));
}

TEST(Caption608EncoderTest, SecondDataChannelLooksFurtherBack) {
  // The merge is called directly with a field built by hand, so the encoder needs no captions; it
  // supplies the rate from which the look-back lengths follow.
  Caption608Encoder encoder(CaptionTrackList(), k2997);
  const Caption608Pairs load(12, Caption608Pair{0xC1, 0xC1});
  const Caption608Pairs show{Control(kCaption608Code_EOC)};
  for (StreamFormat channel : {kStreamFormat_608_CC1, kStreamFormat_608_CC2}) {
    Caption608FieldMap field;
    // Blocks the 36 frames just before 300. Twelve pairs must then go below 264, which means
    // stepping over all 36: too far for a look-back of 15 frames, within reach for one of 60.
    for (std::int64_t f = 264; f < 300; ++f) field.Set(f, {0x91, 0x37});
    std::int64_t latest = 0;
    const bool placed = encoder.MergeDataChunk(channel, load, show, 300, field, latest);
    if (channel == kStreamFormat_608_CC1) {
      EXPECT_FALSE(placed) << "half a second does not reach past 36 taken frames";
      // A merge that fails must leave the field as it was, because the caller may try another
      // frame or give the caption up.
      EXPECT_EQ(field.Size(), 36u) << "nothing placed";
    } else {
      ASSERT_TRUE(placed) << "two seconds do";
      EXPECT_EQ(field.Size(), 36u + 13u);
      // The 12 pairs fill 252 to 263, directly below the blocked run, and the EOC takes 300, which
      // is also the frame reported as the latest.
      EXPECT_FALSE(field.IsFree(252));
      EXPECT_TRUE(field.IsFree(251));
      EXPECT_EQ(latest, 300);
    }
  }
  // Half a second is 14.985 frames and two seconds are 59.94; both are rounded up.
  EXPECT_EQ(encoder.LookBackFrames(kStreamFormat_608_CC1), 15);
  EXPECT_EQ(encoder.LookBackFrames(kStreamFormat_608_CC4), 60);

  // Through the encoder: CC1's 43 load pairs take the frames before 10 s (frame 300); CC2's
  // 12 go before them, its EOC a frame before CC1's (one pair a frame in a field; a frame
  // early keeps a time aligned up to the grid within a frame of its own).
  const auto twoRows = MakeCaption(Seconds(10), Seconds(13), kCaptionType_PopOn,
                                   {Row(0, 13, {Span(kivcore::UTF16String(32, u'a'))}),
                                    Row(0, 14, {Span(kivcore::UTF16String(32, u'b'))})});
  const auto tracks = Tracks({{kStreamFormat_608_CC1, {twoRows}},
                              {kStreamFormat_608_CC2, {PopOn(Seconds(10), Seconds(13), u"Caption #1")}}});
  const DataChunkVector chunks = Encode(tracks);
  // The two load lists and CC2's EOC fill the frames before CC1's EOC without a hole: 43 + 12 + 1
  // = 56 frames, and 300 - 56 = 244.
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_RCL, kStreamFormat_608_CC2)),
            (std::vector<std::int64_t>{244}));
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_EOC, kStreamFormat_608_CC2)),
            (std::vector<std::int64_t>{299}));
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_EOC, kStreamFormat_608_CC1)),
            (std::vector<std::int64_t>{300}));
}

// The start-time search and the merge frame by frame, as plainly as they can be written, to
// hold the encoder's word-at-a-time walks to.
std::int64_t ReferenceStartTime(std::int64_t count, std::int64_t lookBackWhole, std::int64_t previousEnd,
                                std::int64_t display, std::int64_t limit, const Caption608FieldMap& field) {
  // The window is as long as the load plus the taken frames that may be stepped over, and it is
  // cut at frame 0 because there are no frames before it.
  const std::int64_t low = std::max<std::int64_t>(0, display - count - lookBackWhole);
  std::int64_t free = 0;
  int clashes = 0;
  for (std::int64_t t = display - 1; t >= low && clashes < 3 && free < count; --t) {
    if (field.IsFree(t)) {
      ++free;
    } else if (t <= previousEnd) {
      ++clashes;
    }
  }
  if (free >= count) return display;
  // `limit` is exclusive for the frames examined. If it lies at or before `display` the loop does
  // not run, and a load that did not fit behind has no start time.
  for (std::int64_t t = display; t < limit;) {
    if (field.IsFree(t)) ++free;
    ++t;
    if (free == count) return t;
  }
  return Caption608FieldMap::kNoFrame;
}

// Places `before` so that it ends just ahead of `frame`, and `after` from `frame` on, each pair in
// the nearest free frame. It works in two passes, finding the frames and then writing them, so a
// failure changes neither `field` nor `latest`.
bool ReferenceMerge(std::int64_t lookBack, const Caption608Pairs& before, const Caption608Pairs& after,
                    std::int64_t frame, Caption608FieldMap& field, std::int64_t& latest, int dataChannel) {
  // With nothing to place the merge succeeds and leaves `latest` alone; the caller's value has to
  // survive this.
  if (before.empty() && after.empty()) return true;
  std::int64_t t0 = frame - 1;
  // Moves the end of the load up when there are fewer frames from 0 than pairs. For 12 pairs and
  // frame 5, t0 is 4, 4 - 11 is -7, and t0 becomes 11: the load fills 0 to 11 and `after` starts
  // at 12. With enough room the minimum is 0 and nothing moves.
  if (!before.empty()) t0 -= std::min<std::int64_t>(0, t0 - static_cast<std::int64_t>(before.size() - 1));
  std::vector<std::int64_t> frames;
  std::int64_t t = t0;
  // One allowance for the whole load, not one for each pair: taken frames passed for an earlier
  // pair count against the later ones.
  std::int64_t skipped = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (t < 0) return false;
    bool free = field.IsFree(t);
    while (!free && t > 0 && skipped < lookBack) {
      --t;
      ++skipped;
      free = field.IsFree(t);
    }
    // Reaching the limit fails even if the frame arrived at is free, so a look-back of 15 allows
    // 14 skipped frames in all. This is why the start-time search is given 14 and 59 rather than
    // 15 and 60.
    if (!free || skipped >= lookBack) return false;
    frames.push_back(t--);
  }
  // The frames were gathered from the latest to the earliest, so the pairs are taken from the back
  // of `before` to stand in sending order.
  for (std::size_t i = 0; i < frames.size(); ++i) field.Set(frames[i], before[before.size() - 1 - i], dataChannel);
  std::int64_t last = frames.empty() ? Caption608FieldMap::kNoFrame : frames.front();
  t = t0;
  // Going forward there is no limit on the taken frames passed. The walk starts after t0, not
  // after the last frame used, so `after` can't fall in among the load pairs.
  for (const Caption608Pair& pair : after) {
    do {
      ++t;
    } while (!field.IsFree(t));
    field.Set(t, pair, dataChannel);
    last = t;
  }
  latest = last;
  return true;
}

// Every frame of two maps from `from` to `to` holds the same.
::testing::AssertionResult SameFrames(const Caption608FieldMap& a, const Caption608FieldMap& b, std::int64_t from,
                                      std::int64_t to) {
  // The size and the latest frame cover the whole map, so a stray pair outside the compared range
  // shows as well.
  if (a.Size() != b.Size() || a.LatestFrame() != b.LatestFrame()) return ::testing::AssertionFailure() << "sizes";
  for (std::int64_t f = from; f <= to; ++f) {
    if (a.IsFree(f) != b.IsFree(f) || a.Get(f) != b.Get(f) || a.DataChannelAt(f) != b.DataChannelAt(f)) {
      return ::testing::AssertionFailure() << "frame " << f;
    }
  }
  return ::testing::AssertionSuccess();
}

// Random fields, captions and merges go through the encoder and through the plain versions above,
// which must agree on the result, the reported frame and the content of the field.
TEST(Caption608EncoderTest, FrameWalksMatchTheFrameByFrameWalks) {
  Caption608Encoder encoder(CaptionTrackList(), k2997);
  // A fixed seed repeats the same rounds in each run, so the round number in a failure message is
  // enough to find the case again.
  std::uint64_t seed = 12345;
  const auto random = [&seed](std::int64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Takes the upper bits, since the low bits of such a generator repeat after short periods.
    // Unsigned arithmetic is needed, as the multiplication is meant to wrap around.
    return static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 3000; ++round) {
    // Taken frames in runs and gaps around page and word edges, near frame 0 at times.
    const std::int64_t origin = random(4) == 0 ? 0 : 1000 + random(3000);
    Caption608FieldMap a;
    Caption608FieldMap b;
    // From 1 to 9 of ten frames are taken on average, so fields range from nearly empty to nearly
    // full.
    const int density = 1 + static_cast<int>(random(9));
    // The channel's own data: the other channel's pairs are walked otherwise (below).
    const StreamFormat channel = random(2) == 0 ? kStreamFormat_608_CC1 : kStreamFormat_608_CC2;
    const int own = Get608DataChannel(channel);
    for (std::int64_t f = origin; f < origin + 300; ++f) {
      if (random(10) < density) {
        // Both maps get identical content, because each of the two merges writes into its own and
        // the results are compared.
        a.Set(f, {0x91, 0x37}, own);
        b.Set(f, {0x91, 0x37}, own);
      }
    }
    const std::int64_t display = origin + random(320);
    const std::int64_t count = random(50);
    // Reaches from 20 frames before the origin to 299 after it, so the previous end falls before,
    // inside or after the window that is searched.
    const std::int64_t previousEnd = origin + random(320) - 20;
    // May be up to 10 frames before `display`, which covers the case in which the forward search
    // must not run.
    const std::int64_t limit = display + random(200) - 10;
    const std::int64_t lookBackWhole = channel == kStreamFormat_608_CC1 ? 14 : 59;
    ASSERT_EQ(encoder.FindStartTime(channel, count, previousEnd, display, limit, a),
              ReferenceStartTime(count, lookBackWhole, previousEnd, display, limit, a))
        << "round " << round;

    // Pairs that differ, so that one out of order or in the wrong frame shows.
    const auto numbered = [](std::size_t count, std::uint8_t first) {
      Caption608Pairs pairs;
      for (std::size_t i = 0; i < count; ++i) pairs.push_back({first, static_cast<std::uint8_t>(i)});
      return pairs;
    };
    const Caption608Pairs before = numbered(static_cast<std::size_t>(random(45)), 0xC1);
    const Caption608Pairs after = numbered(static_cast<std::size_t>(random(4)), 0x94);
    // A value no merge gives. If a merge fails or has nothing to place, both must still hold it,
    // which shows that the output was left alone.
    std::int64_t latestA = -7;
    std::int64_t latestB = -7;
    const bool placedA = encoder.MergeDataChunk(channel, before, after, display, a, latestA);
    const bool placedB = ReferenceMerge(encoder.LookBackFrames(channel), before, after, display, b, latestB, own);
    ASSERT_EQ(placedA, placedB) << "round " << round;
    EXPECT_EQ(latestA, latestB) << "round " << round;
    ASSERT_TRUE(SameFrames(a, b, origin - 100, origin + 500)) << "round " << round;
  }
}

// Checks the two bit searches of the field map against a count by hand, for free and for taken
// frames. The counting starts at 1, includes the start frame, and takes the far limit as part of
// the range.
TEST(Caption608EncoderTest, FieldMapFindsTheNthFrameAsAWalkFrameByFrameDoes) {
  std::uint64_t seed = 777;
  const auto random = [&seed](std::int64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 200; ++round) {
    // Runs and scattered frames, across word edges.
    Caption608FieldMap field;
    // Gives any position within a 64-bit word, so runs begin and end on both sides of word edges.
    const std::int64_t origin = 64 * random(40) + random(64);
    for (std::int64_t f = origin; f < origin + 200;) {
      // Short runs of 1 to 3 frames mix with runs of up to 70, which can cover a whole 64-bit
      // word.
      const std::int64_t run = 1 + random(random(2) == 0 ? 3 : 70);
      if (random(2) == 0) {
        for (std::int64_t k = f; k < f + run; ++k) field.Set(k, {0x20, 0x20});
      }
      f += run;
    }
    const std::int64_t from = origin + random(200);
    for (const bool free : {true, false}) {
      std::size_t n = 0;
      for (std::int64_t f = from; f >= origin - 10; --f) {
        if (field.IsFree(f) != free) continue;
        ASSERT_EQ(field.FindNthDown(from, origin - 10, ++n, free), f) << "round " << round << " n " << n;
      }
      // One more than the number of matching frames in the range has to give no frame instead of
      // one beyond the limit.
      EXPECT_EQ(field.FindNthDown(from, origin - 10, n + 1, free), Caption608FieldMap::kNoFrame);
      n = 0;
      for (std::int64_t f = from; f <= origin + 210; ++f) {
        if (field.IsFree(f) != free) continue;
        ASSERT_EQ(field.FindNthUp(from, origin + 210, ++n, free), f) << "round " << round << " n " << n;
      }
      EXPECT_EQ(field.FindNthUp(from, origin + 210, n + 1, free), Caption608FieldMap::kNoFrame);
    }
  }
}

TEST(Caption608EncoderTest, ChannelsWithoutCaptionsDoNotStopTheOthers) {
  // The CC3 list exists but holds no captions, which is not the same as a channel without a list.
  // Neither this nor an empty track list makes the encode fail.
  auto tracks = Tracks({{kStreamFormat_608_CC1, {PopOn(Seconds(1), Seconds(2), u"A")}}, {kStreamFormat_608_CC3, {}}});
  ASSERT_NE(tracks.GetCaptionList(kStreamFormat_608_CC3), nullptr);
  EXPECT_FALSE(Encode(tracks).empty());

  DataChunkVector chunks;
  EXPECT_TRUE(Encode608Captions(CaptionTrackList(), k2997, chunks));
  EXPECT_TRUE(chunks.empty());
}

TEST(Caption608EncoderTest, FrameGrids) {
  const auto tracks = Tracks({{kStreamFormat_608_CC1,
                               {PopOn(Seconds(1), Seconds(3), u"Caption #1"), PopOn(Seconds(4), Seconds(5), u"Caption #2")}}});
  const std::vector<std::int64_t> reference = ChunkFrames(Encode(tracks), k2997);
  // These rates, the unset, zero and negative ones included, all give the 29.97 grid; of the rates
  // tried here, 25 has a grid of its own.
  for (const FrameRate& rate : {kivmediatypes::kFrameRate_30, kivmediatypes::kFrameRate_50,
                                kivmediatypes::kFrameRate_59_94, kivmediatypes::kFrameRate_60,
                                kivmediatypes::kFrameRate_Unset, FrameRate(0), FrameRate(-5)}) {
    EXPECT_EQ(ChunkFrames(Encode(tracks, rate), k2997), reference) << rate.GetTicksPerFrame();
    for (const DataChunkPtr& chunk : Encode(tracks, rate)) {
      EXPECT_EQ(chunk->mTime.GetTicks() % k2997.GetTicksPerFrame(), 0);
    }
  }
  const DataChunkVector pal = Encode(tracks, kivmediatypes::kFrameRate_25);
  ASSERT_GE(pal.size(), 2u);
  // The first two chunks are neighbouring pairs of one load list, so their distance is one frame
  // of the 25 grid. A second has 25 times as many ticks, 254016000000.
  EXPECT_EQ((pal[1]->mTime - pal[0]->mTime).GetTicks(), 10160640000);
  // At 25 frames a second the begins at 1 s and 4 s fall exactly on frames 25 and 100.
  EXPECT_EQ(FramesOf(pal, 0, kivmediatypes::kFrameRate_25, Control(kCaption608Code_EOC)),
            (std::vector<std::int64_t>{25, 100}));
}

TEST(Caption608EncoderTest, ExtremeTimesAndRatesStayInRange) {
  const TickTime huge(std::numeric_limits<std::int64_t>::max());
  const TickTime lowest(std::numeric_limits<std::int64_t>::min());
  for (CaptionType type : {kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_PaintOn}) {
    // Begins at the lowest time with an invalid end, a caption of zero length, and one that ends
    // at the highest time. Adding to or subtracting from such values is where the arithmetic could
    // leave the 64-bit range.
    const auto tracks = Tracks({{kStreamFormat_608_CC2,
                                 {MakeCaption(lowest, kivmediatypes::kTickTime_Invalid, type, {Row(0, 14, {Span(u"a")})}),
                                  MakeCaption(Seconds(1), Seconds(1), type, {Row(0, 14, {Span(u"b")})}),
                                  MakeCaption(huge - Seconds(1), huge, type, {Row(0, 14, {Span(u"c")})})}}});
    for (const FrameRate& rate : {k2997, FrameRate(std::numeric_limits<std::int64_t>::max() - 1)}) {
      DataChunkVector chunks;
      // The result is not checked, since captions at such times may find no room. What counts is
      // that the call comes back and that its chunks are well formed.
      static_cast<void>(Encode608Captions(tracks, rate, chunks));
      for (const DataChunkPtr& chunk : chunks) EXPECT_EQ(chunk->mData.size(), 4u);
    }
  }
}

TEST(Caption608EncoderTest, FrameNumbersAreThoseOfTheAlignedTimes) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (const FrameRate& rate : {k2997, kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_23_976,
                                FrameRate(kMax - 1)}) {
    const Caption608Encoder encoder(CaptionTrackList(), rate);
    const std::int64_t d = rate.GetTicksPerFrame();
    // The values lie on both sides of the grid points around zero and at both ends of the range.
    // With rounding up, 1 tick and d ticks both belong to frame 1, and d + 1 ticks to frame 2.
    for (std::int64_t ticks : {kMin, kMin + 1, -d - 1, -d, -d + 1, std::int64_t(-1), std::int64_t(0), std::int64_t(1),
                               d - 1, d, d + 1, kCaptionList_OpenEndTime.GetTicks(), kMax - d, kMax - 1, kMax}) {
      const std::int64_t frame = encoder.FrameOf(TickTime(ticks));
      EXPECT_EQ(frame, TickTime(ticks).AlignToFrameCeil(rate).ToFrame64(rate)) << d << " " << ticks;
      EXPECT_EQ(encoder.TimeOf(frame), TickTime(frame, rate)) << d << " " << ticks;
      EXPECT_EQ(encoder.TimeOf(frame + 1), TickTime(frame + 1, rate)) << "past the range it saturates";
      EXPECT_EQ(encoder.TimeOf(frame - 1), TickTime(frame - 1, rate));
    }
  }
}

TEST(Caption608EncoderTest, RollUpOfTwoRows) {
  const auto caption = MakeCaption(Seconds(2), Seconds(5), kCaptionType_RollUp3,
                                   {Row(0, 13, {Span(u"ab")}), Row(0, 14, {Span(u"cd")})});
  const DataChunkVector chunks = Encode(Tracks({{kStreamFormat_608_CC1, {caption}}}));
  // RU3 and EDM before the begin (frame 60); from it CR, PAC, the BT code (with its space,
  // and a backspace since the row starts at column 0) and the text; then the second row.
  EXPECT_EQ(FieldText(chunks, 0, k2997, 0, 100),
            "9426 942c 94ad 94d0 2080 97ad 94a1 6162 94ad 9470 2080 97ad 94a1 e364 942c");
  // Two lead pairs in 58 and 59, then six pairs for each row from 60 to 71, and the erase at 5 s.
  EXPECT_EQ(ChunkFrames(chunks, k2997), Concat({Range(58, 71), {150}}));
}

struct TypeCase {
  CaptionType type;
  std::int32_t lead;  // the code sent before the begin
};

TEST(Caption608EncoderTest, EveryTypeChannelAndRate) {
  const TypeCase types[] = {{kCaptionType_PopOn, kCaption608Code_RCL},
                            {kCaptionType_RollUp2, kCaption608Code_RU2},
                            {kCaptionType_RollUp3, kCaption608Code_RU3},
                            {kCaptionType_RollUp4, kCaption608Code_RU4},
                            {kCaptionType_PaintOn, kCaption608Code_RDC}};
  const StreamFormat channels[] = {kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                   kStreamFormat_608_CC4};
  const FrameRate rates[] = {k2997, kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_23_976};
  for (const TypeCase& type : types) {
    for (StreamFormat channel : channels) {
      for (const FrameRate& rate : rates) {
        // Names the combination in a failure message, as the same checks run for 5 types, 4
        // channels and 3 rates.
        SCOPED_TRACE(::testing::Message() << type.type << " " << channel << " " << rate.GetTicksPerFrame());
        const auto first = MakeCaption(Seconds(2), Seconds(4), type.type, {Row(4, 14, {Span(u"Hello")})});
        // The end at 8.5 s lies between two frames at some rates: at 25 it is 212.5 frames, and
        // the erase is expected in frame 213.
        const auto second = MakeCaption(Seconds(6), Seconds(8.5), type.type, {Row(4, 14, {Span(u"again")})});
        const DataChunkVector chunks = Encode(Tracks({{channel, {first, second}}}), rate);
        const int field = Get608FieldIndex(channel);
        const auto frameOf = [&](const TickTime& t) { return TickTime(t).AlignToFrameCeil(rate).ToFrame64(rate); };

        std::int64_t previous = -1;
        for (const DataChunkPtr& chunk : chunks) {
          ASSERT_EQ(chunk->mData.size(), 4u);
          EXPECT_EQ(chunk->mTime.GetTicks() % rate.GetTicksPerFrame(), 0);
          // CC1 and CC2 share field 1, CC3 and CC4 field 2, and a chunk holds one pair of each
          // field; two chunks for the same frame would be a conflict.
          EXPECT_GT(chunk->mTime.ToFrame64(rate), previous) << "one chunk per frame, in order";
          previous = chunk->mTime.ToFrame64(rate);
          EXPECT_EQ(testutil::PairOf(*chunk, 1 - field), (Caption608Pair{0x80, 0x80})) << "the other field is empty";
        }
        const auto leads = FramesOf(chunks, field, rate, Control(type.lead, channel));
        const auto edms = FramesOf(chunks, field, rate, Control(kCaption608Code_EDM, channel));
        // One lead for each caption, so the mode is set again even though both captions have the
        // same type.
        ASSERT_EQ(leads.size(), 2u);
        EXPECT_LT(leads[0], frameOf(first->GetBeginTime()));
        EXPECT_LT(leads[1], frameOf(second->GetBeginTime()));
        EXPECT_EQ(edms.back(), frameOf(second->GetEndTime()));
        // Searched for rather than indexed, because load lists and roll-up leads contain EDM codes
        // of their own.
        EXPECT_NE(std::find(edms.begin(), edms.end(), frameOf(first->GetEndTime())), edms.end());

        std::vector<std::int64_t> shows;
        if (type.type == kCaptionType_PopOn) {
          shows = FramesOf(chunks, field, rate, Control(kCaption608Code_EOC, channel));
        } else if (type.type == kCaptionType_PaintOn) {
          // The first cell: the space before the BT code of the clear background.
          shows = FramesOf(chunks, field, rate, {0x20, 0x80});
        } else {
          shows = FramesOf(chunks, field, rate, Control(kCaption608Code_CR, channel));
        }
        // Whatever makes the text appear must be in the exact begin frame; the leads above are
        // only required to come earlier.
        EXPECT_EQ(shows, (std::vector<std::int64_t>{frameOf(first->GetBeginTime()), frameOf(second->GetBeginTime())}));
      }
    }
  }
}

// The first caption needs 12 load pairs but ends in frame 5, so it can't be shown before it is
// over. It is dropped, while the encode as a whole still succeeds with the second one.
TEST(Caption608EncoderTest, CaptionWithoutRoomIsLoggedCountedAndLeftOutWhole) {
  LogCapture log;
  Caption608Encoder encoder(Tracks({{kStreamFormat_608_CC1,
                                     {PopOn(TickTime(0), Frames(5), u"Caption #1"), PopOn(Seconds(10), Seconds(12), u"B")}}}),
                            k2997);
  ASSERT_TRUE(encoder.Encode()) << "the channel keeps the caption that fits";
  EXPECT_EQ(encoder.GetNumCaptionsLeftOut(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("kivcaptioning::Caption608Encoder::EncodeCaption"), std::string::npos);
  EXPECT_NE(log.Lines()[0].find("left out"), std::string::npos);
  DataChunkVector chunks;
  encoder.GetEncodedData(chunks);
  // A single RCL and a single ENM, both from the second caption, prove that no part of the dropped
  // load list was written.
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_RCL)).size(), 1u);
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_ENM)).size(), 1u);
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_EOC)), (std::vector<std::int64_t>{300}));
  // The surviving caption has 7 load pairs, frames 293 to 299. An earlier first pair would be a
  // remnant of the dropped one.
  EXPECT_EQ(FieldPairs(chunks, 0, k2997).front().first, 300 - 7) << "nothing of the first caption";
}

// A field in which two of every three frames from `from` to `to` are taken.
void Congest(Caption608FieldMap& field, std::int64_t from, std::int64_t to) {
  for (std::int64_t f = from; f < to; ++f) {
    if ((f - from) % 3 != 2) field.Set(f, {0x91, 0x37});
  }
}

// In the congested stretch 12 pairs would have to pass at least 22 taken frames, two in each of
// the 11 spaces between them, and CC1 may pass 14. The load therefore fits only further on, where
// the stretch ends and the frames are free.
TEST(Caption608EncoderTest, PopOnDataIsPlacedWholeLaterWhereTheLookBackIsShort) {
  LogCapture log;
  Caption608Encoder encoder(CaptionTrackList(), k2997);
  const auto caption = PopOn(Frames(131), Frames(400), u"Caption #1");
  Caption608FieldMap field;
  Congest(field, 100, 200);
  const std::size_t taken = field.Size();
  ASSERT_TRUE(encoder.EncodePopOnCaption(nullptr, caption, nullptr, kStreamFormat_608_CC1, field));
  EXPECT_EQ(encoder.GetNumCaptionsLeftOut(), 0u);
  // Every pair of the load list stands before the EOC, in order: the leading RCL, ENM and
  // PAC are never dropped.
  std::vector<Caption608Pair> placed;
  std::int64_t eoc = -1;
  for (std::int64_t f = 100; f < 450; ++f) {
    const Caption608Pair pair = field.Get(f);
    // Steps over the filler and the free frames, which read as the empty pair, so that what
    // remains is the caption's own data in frame order.
    if (pair == Caption608Pair{0x91, 0x37} || pair == Caption608Pair{0x80, 0x80}) continue;
    if (pair == Control(kCaption608Code_EOC)) {
      eoc = f;
      break;
    }
    placed.push_back(pair);
  }
  EXPECT_EQ(testutil::Hex(placed), "9420 94ae 94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331 942c");
  EXPECT_GT(eoc, 131);
  EXPECT_LT(eoc, 400);
  // 12 load pairs, one EOC and one EDM make the 14.
  EXPECT_EQ(field.Size(), taken + 14) << "load, EOC and the EDM at the end";
  EXPECT_TRUE(log.Lines().empty());

  Caption608FieldMap full;
  // Here the congestion goes on past the caption's end at 400, so no later place exists and the
  // field must keep its size.
  Congest(full, 100, 500);
  const std::size_t fullSize = full.Size();
  EXPECT_FALSE(encoder.EncodePopOnCaption(nullptr, caption, nullptr, kStreamFormat_608_CC1, full));
  EXPECT_EQ(full.Size(), fullSize) << "left out whole";
  EXPECT_EQ(encoder.GetNumCaptionsLeftOut(), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Caption608EncoderTest, RollUpModeCodeIsNeverDroppedFromItsRows) {
  Caption608Encoder encoder(CaptionTrackList(), k2997);
  Caption608FieldMap field;
  // The 50 taken frames are more than a look-back of 15 can pass, so the two lead pairs have no
  // place before the begin.
  for (std::int64_t f = 100; f < 150; ++f) field.Set(f, {0x91, 0x37});
  const auto caption = MakeCaption(Frames(150), Frames(300), kCaptionType_RollUp2, {Row(0, 14, {Span(u"ab")})});
  ASSERT_TRUE(encoder.EncodeRollUpCaption(nullptr, caption, nullptr, kStreamFormat_608_CC1, field));
  // Half a second back from frame 150 is taken: RU2 and EDM go right after the taken frames
  // and the row follows, one frame late, rather than the row without its mode code.
  EXPECT_EQ(field.Get(150), Control(kCaption608Code_RU2));
  EXPECT_EQ(field.Get(151), Control(kCaption608Code_EDM));
  EXPECT_EQ(field.Get(152), Control(kCaption608Code_CR));
}

TEST(Caption608EncoderTest, EmptyEntriesOfAListArePassedOver) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_608_CC1);
  // The null entry comes first in the map, so it would be taken for the first caption if it were
  // not passed over. The EDM count below shows that the real caption is treated as the first one.
  list->SetCaptions(CaptionList::CaptionMap{{TickTime(0), nullptr}, {Seconds(1), PopOn(Seconds(1), Seconds(2), u"A")}});
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_608_CC1, true);
  const DataChunkVector chunks = Encode(tracks);
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_EOC)), (std::vector<std::int64_t>{30}));
  EXPECT_EQ(FramesOf(chunks, 0, k2997, Control(kCaption608Code_EDM)).size(), 2u) << "the first caption's EDM too";
}

// 100 s is frame 2997, in the same field as CC2. The second row therefore has to follow the last
// frame of this caption's first row; following the latest frame of the field would put it near the
// end of CC1's data.
TEST(Caption608EncoderTest, FurtherRowsFollowTheCaptionsOwnData) {
  // CC1 takes frames near 100 s in field 1; CC2's second roll-up row still goes right after
  // its first row, not after CC1's data.
  const auto rollUp = MakeCaption(Seconds(10), Seconds(14), kCaptionType_RollUp2,
                                  {Row(0, 13, {Span(u"ab")}), Row(0, 14, {Span(u"cd")})});
  const auto tracks = Tracks({{kStreamFormat_608_CC1, {PopOn(Seconds(100), Seconds(102), u"late")}},
                              {kStreamFormat_608_CC2, {rollUp}}});
  const DataChunkVector chunks = Encode(tracks);
  const auto crs = FramesOf(chunks, 0, k2997, Control(kCaption608Code_CR, kStreamFormat_608_CC2));
  ASSERT_EQ(crs.size(), 2u);
  EXPECT_EQ(crs[0], 300);
  EXPECT_EQ(crs[1], 306) << "after CR, PAC, BT with its space, BS and the text";
}

TEST(Caption608EncoderTest, RowsLongerThanTheGridAreSentLoggedAndCounted) {
  LogCapture log;
  // Column 4 plus 30 letters is 34 cells, two more than the 32 of a row. The other row fits, so
  // one caption is counted and one line logged.
  const auto caption = MakeCaption(Seconds(2), Seconds(4), kCaptionType_PopOn,
                                   {Row(4, 14, {Span(kivcore::UTF16String(30, u'x'))}), Row(0, 13, {Span(u"ok")})});
  Caption608Encoder encoder(Tracks({{kStreamFormat_608_CC1, {caption}}}), k2997);
  ASSERT_TRUE(encoder.Encode());
  EXPECT_EQ(encoder.GetNumCaptionsWithLongRows(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("34 cells"), std::string::npos) << log.Lines()[0];
  DataChunkVector chunks;
  encoder.GetEncodedData(chunks);
  // An x is 0x78 with four bits set, so odd parity makes it 0xF8; 30 of them fill 15 pairs.
  EXPECT_EQ(FramesOf(chunks, 0, k2997, {0xF8, 0xF8}).size(), 15u) << "all 30 characters are sent";
}

TEST(Caption608EncoderTest, ResultChunksAreSharedWithTheCallerInTimeOrder) {
  // The vector starts with one default chunk at time 0. The caption's own pairs begin shortly
  // before frame 30, so time 0 at the front can only be the chunk that was there before.
  DataChunkVector chunks{new DataChunk()};
  ASSERT_TRUE(Encode608Captions(Tracks({{kStreamFormat_608_CC3, {PopOn(Seconds(1), Seconds(2), u"A")}}}), k2997, chunks));
  ASSERT_GT(chunks.size(), 1u);
  EXPECT_EQ(chunks[0]->mTime, TickTime(0)) << "appended after what the vector held";
  // CC3 is sent in field 2, hence index 1. The erase at the caption's end is the last pair of all.
  EXPECT_EQ(testutil::PairOf(*chunks.back(), 1), Control(kCaption608Code_EDM, kStreamFormat_608_CC3));
}


// A programme that takes every path of the encoder: all caption types on all four channels,
// captions that join, overlap, crowd each other or find no room, rows at every kind of
// column, and spans in every style with special, extended and uncoded characters.
TextSpanAttributes ProgrammeStyle(std::size_t index) {
  struct StyleCase {
    CaptioningColor foreground;
    CaptioningColor background;
    bool underline;
    TextSpanAttributes::FontStyle font;
  };
  const CaptioningColor translucentBlue = kCaptioningColor_Blue.GetWithAlpha(kAlphaValue_Translucent);
  const StyleCase styles[] = {
      {kCaptioningColor_White, kCaptioningColor_Black, false, TextSpanAttributes::kFontStyle_Normal},
      {kCaptioningColor_Green, kCaptioningColor_Black, true, TextSpanAttributes::kFontStyle_Normal},
      {kCaptioningColor_Red, kCaptioningColor_Black, false, TextSpanAttributes::kFontStyle_Italic},
      {kCaptioningColor_White, kCaptioningColor_Black, true, TextSpanAttributes::kFontStyle_BoldItalic},
      {kCaptioningColor_Black, kCaptioningColor_White, false, TextSpanAttributes::kFontStyle_Normal},
      {kCaptioningColor_Yellow, translucentBlue, true, TextSpanAttributes::kFontStyle_Normal},
      {kCaptioningColor_Cyan, kCaptioningColor_Transparent, false, TextSpanAttributes::kFontStyle_Bold},
      {kCaptioningColor_Transparent, kCaptioningColor_Transparent, false, TextSpanAttributes::kFontStyle_Normal},
      {kCaptioningColor_Magenta, kCaptioningColor_Red, true, TextSpanAttributes::kFontStyle_Italic},
      {CaptioningColor(0.5f, 0.2f, 0.9f, 1.0f), CaptioningColor(0.1f, 0.7f, 0.3f, 0.6f), false,
       TextSpanAttributes::kFontStyle_Normal},
  };
  const StyleCase& s = styles[index % std::size(styles)];
  TextSpanAttributes style;
  style.SetForegroundColor(s.foreground);
  style.SetBackgroundColor(s.background);
  style.SetUnderlined(s.underline);
  style.SetFontStyle(s.font);
  return style;
}

// Builds 24 captions for each of the four channels from fixed tables and a small number sequence.
// Changing a table, or adding or moving a call of `next`, alters the programme from there on, and
// the recording it is compared with no longer fits.
CaptionTrackList VariedProgramme() {
  const kivcore::UTF16String texts[] = {
      u"Hello there",   u"   three spaces", u" one",           u"\u266A\u266A\u266A la la",
      u"caf\u00E9 \u00E1 \u00F1 \u00C9\u00FC", u"a*b\\c^d_e{f}g|h~i", u"it\u2019s `x`\n\u4E00",
      u"\u00AE\u00B0\u00BD\u00BF\u2122", u"x",  kivcore::UTF16String(34, u'w'), u"  ",
      u"THE END"};
  const CaptionType types[] = {kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_PopOn, kCaptionType_RollUp3,
                               kCaptionType_PaintOn, kCaptionType_PopOn, kCaptionType_RollUp4, kCaptionType_PaintOn};
  // Gaps between captions in frames: joined, overlapping, crowded, roomy.
  const std::int64_t gaps[] = {0, 45, -20, 3, 90, 12, 0, 30, 150, 1};
  const std::int64_t lengths[] = {60, 25, 90, 4, 45, 120, 30, 70};
  std::size_t pick = 0;
  const auto next = [&pick](std::size_t n) { return (pick = pick * 7 + 3) % n; };

  CaptionTrackList tracks;
  const StreamFormat channels[] = {kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                   kStreamFormat_608_CC4};
  for (std::size_t c = 0; c < std::size(channels); ++c) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(channels[c]);
    std::int64_t begin = 4 * static_cast<std::int64_t>(c);  // the first captions start at or near frame 0
    for (std::size_t i = 0; i < 24; ++i) {
      const std::int64_t length = lengths[(i + c) % std::size(lengths)];
      auto caption = std::make_shared<Caption>();
      caption->SetBeginTime(Frames(begin));
      caption->SetEndTime(Frames(begin + length));
      // Lengths move on by one entry for each channel and types by three, so a length meets a type
      // two entries further on in the next channel, and the channels don't repeat the same
      // combinations.
      caption->SetCaptionType(types[(i + 3 * c) % std::size(types)]);
      const std::size_t rows = 1 + next(3);
      for (std::size_t r = 0; r < rows; ++r) {
        auto paragraph = std::make_shared<CaptionTextParagraph>();
        const std::size_t spans = 1 + next(3);
        for (std::size_t k = 0; k < spans; ++k) {
          paragraph->AppendCaptionTextSpan(testutil::Span(texts[next(std::size(texts))], ProgrammeStyle(next(10))));
        }
        const int column = static_cast<int>(next(32));
        // The rows sit at the bottom of the grid, or 5 higher when `next(2)` gives 1. The
        // calculation is unsigned and its smallest value is 15 - 3 + 0 - 5 = 7, so it can't wrap.
        // The choice is made for each row, so a later row may stand above an earlier one.
        const int row = static_cast<int>(15 - rows + r - next(2) * 5);
        paragraph->SetCaptionPosition(Position(boost::rational<int>(column, 32), boost::rational<int>(row, 15)));
        caption->AppendCaptionTextParagraph(paragraph);
      }
      list->InsertCaption(caption);
      // The next begin counts from this caption's end: a gap of -20 makes them overlap by 20
      // frames, 0 joins them.
      begin += length + gaps[(i + c) % std::size(gaps)];
    }
    tracks.InsertCaptionList(list, channels[c], true);
  }
  return tracks;
}

// The result as text: the counters, then one line per run of chunks in consecutive frames.
std::string DumpEncoding(const CaptionTrackList& tracks, const FrameRate& rate) {
  Caption608Encoder encoder(tracks, rate);
  std::ostringstream out;
  out << "rate " << rate.GetTicksPerFrame() << " result " << encoder.Encode();
  DataChunkVector chunks;
  encoder.GetEncodedData(chunks);
  out << " left out " << encoder.GetNumCaptionsLeftOut() << " long rows " << encoder.GetNumCaptionsWithLongRows()
      << " chunks " << chunks.size();
  // The lowest value can't be the frame before the first chunk, so the first chunk starts a line
  // of its own.
  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  for (const DataChunkPtr& chunk : chunks) {
    const std::int64_t frame = chunk->mTime.ToFrame64(rate);
    // A chunk that is off the grid also starts a new line, so a wrong time shows in the dump even
    // if its frame number would continue the run.
    if (frame != previous + 1 || chunk->mTime != TickTime(frame, rate)) out << '\n' << frame << ':';
    out << ' ' << testutil::Hex(testutil::PairOf(*chunk, 0)) << testutil::Hex(testutil::PairOf(*chunk, 1));
    if (chunk->mData.size() != 4) out << " (size " << chunk->mData.size() << ")";
    previous = frame;
  }
  out << '\n';
  return out.str();
}

TEST(Caption608EncoderTest, VariedProgrammeGivesTheRecordedBytes) {
  LogCapture log;
  const CaptionTrackList tracks = VariedProgramme();
  const std::string actual = DumpEncoding(tracks, k2997) + DumpEncoding(tracks, kivmediatypes::kFrameRate_25);
  // Opened in binary so that line ends are not translated and the final comparison is byte for
  // byte.
  std::ifstream file(KIV_TEST_DATA_DIR "/cea608/VariedProgramme.txt", std::ios::binary);
  ASSERT_TRUE(file) << "missing recording";
  std::ostringstream expected;
  expected << file.rdbuf();
  // The first line that differs says where, before the whole comparison.
  std::istringstream a(actual);
  std::istringstream e(expected.str());
  std::string lineA;
  std::string lineE;
  for (int line = 1; std::getline(e, lineE); ++line) {
    // If the actual text is shorter, `lineA` ends up empty and the comparison stops at the first
    // recorded line that is missing.
    std::getline(a, lineA);
    ASSERT_EQ(lineA, lineE) << "line " << line;
  }
  // The loop follows the lines of the recording, so extra text after its last line is found only
  // here.
  EXPECT_EQ(actual, expected.str());
  EXPECT_FALSE(log.Lines().empty()) << "the crowded captions were reported";
}

}  // namespace
}  // namespace kivcaptioning
