/*
 * Checks the time-range operations of a caption list: clearing a range, cloning one with an
 * offset, collecting the captions around a time, and finding the earliest position from which a
 * chunk can start. Small lists with known times go in, and Spans() and Keys() turn results into
 * plain times to compare. Several operations answer through reference arguments, which the tests
 * read back after the call. Recurring edge cases are captions without an end or without text,
 * backwards ranges, unusable frame rates, and times at the limits of the 64-bit tick count, which
 * must saturate.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

// The division comes first and gives whole ticks per millisecond, which keeps the product small.
// It is exact as long as the ticks per second are a multiple of 1000.
TickTime Ms(std::int64_t ms) { return TickTime(ms * (kivmediatypes::kTicksPerSecond / 1000)); }
TickTime S(std::int64_t s) { return Ms(s * 1000); }
const TickTime kUnset = kivmediatypes::kTickTime_Invalid;

// With withText false the caption still has a paragraph and a span, but the text is empty;
// GetCaptionsMap passes over such captions.
std::shared_ptr<Caption> MakeCaption(TickTime begin, TickTime end, bool withText = true) {
  auto caption = std::make_shared<Caption>();
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(withText ? u"text" : u"");
  paragraph->AppendCaptionTextSpan(span);
  caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(begin);
  caption->SetEndTime(end);
  return caption;
}

CaptionList TwoCaptions() {
  CaptionList list;
  list.InsertCaption(MakeCaption(S(10), S(12)));
  list.InsertCaption(MakeCaption(S(20), S(22)));
  return list;
}

std::vector<std::pair<TickTime, TickTime>> Spans(const CaptionList& list) {
  std::vector<std::shared_ptr<Caption>> captions;
  list.GetCaptions(captions);
  std::vector<std::pair<TickTime, TickTime>> spans;
  for (const auto& c : captions) spans.emplace_back(c->GetBeginTime(), c->GetEndTime());
  return spans;
}

std::vector<TickTime> Keys(const CaptionList::CaptionMap& map) {
  std::vector<TickTime> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

TEST(CaptionListRangesTest, ClearRange) {
  // Both bounds are read and written back. A start inside a caption moves back to its begin, 11 s
  // to 10, and an end inside a removed caption moves on to its end, 21 s to 22. Where nothing is
  // removed, the end becomes the begin of the next caption after it: 20 for 12 to 15 s, and 10 for
  // the backwards 25 to 5 s.
  const struct {
    TickTime from, to;
    std::size_t remaining;
    TickTime fromAfter, toAfter;
  } cases[] = {
      {S(11), S(21), 0, S(10), S(22)},  // both widened to the captions removed
      {S(12), S(15), 2, S(12), S(20)},  // nothing on screen in the range
      {S(0), S(30), 0, S(0), S(30)},    // all of it: the range stays
      {S(15), S(25), 1, S(15), S(25)},
      {S(25), S(5), 2, S(25), S(10)},   // backwards: nothing removed
      {S(21), S(11), 2, S(20), S(20)},
      {TickTime(INT64_MIN), TickTime(INT64_MAX), 0, TickTime(INT64_MIN), TickTime(INT64_MAX)},
      {TickTime(INT64_MAX), TickTime(INT64_MIN), 2, TickTime(INT64_MAX), S(10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToSeconds());
    CaptionList list = TwoCaptions();
    TickTime from = c.from, to = c.to;
    list.ClearRange(from, to);
    EXPECT_EQ(list.GetNumCaptions(), c.remaining);
    EXPECT_EQ(from, c.fromAfter);
    EXPECT_EQ(to, c.toAfter);
  }

  // A caption without an end does not count as on screen at the range start.
  CaptionList open;
  open.InsertCaption(MakeCaption(S(10), kUnset));
  open.InsertCaption(MakeCaption(S(20), S(22)));
  // 11 s lies after the begin at 10 s, but without an end that caption is neither removed nor
  // pulls the start back. The caption at 20 s is removed.
  TickTime from = S(11), to = S(21);
  open.ClearRange(from, to);
  EXPECT_EQ(Spans(open), (std::vector<std::pair<TickTime, TickTime>>{{S(10), kUnset}}));
  EXPECT_EQ(from, S(11));

  CaptionList empty;
  empty.ClearRange(from, to);
  EXPECT_EQ(from, S(11));
}

TEST(CaptionListRangesTest, Clone) {
  CaptionList source = TwoCaptions();
  source.SetStreamFormat(kStreamFormat_708_Service1);
  source.SetIsWideScreen(true);
  source.SetSelected(true);
  auto region = std::make_shared<CaptioningRegion>();
  region->SetRegionID(u"r");
  source.AddRegion(region);

  // The arguments are start, end, offset and whether to cut at the bounds. The caption from 10 to
  // 12 s is cut to 11 to 12 and lands at 111 to 112.
  auto clipped = source.Clone(S(11), S(30), S(100), true);
  EXPECT_EQ(Spans(*clipped), (std::vector<std::pair<TickTime, TickTime>>{{S(111), S(112)}, {S(120), S(122)}}));
  // Without cutting, a caption that begins before the range start is left out whole.
  auto unclipped = source.Clone(S(11), S(30), S(100), false);
  EXPECT_EQ(Spans(*unclipped), (std::vector<std::pair<TickTime, TickTime>>{{S(120), S(122)}}));
  auto cutAtEnd = source.Clone(S(0), S(21), S(0), true);
  EXPECT_EQ(Spans(*cutAtEnd), (std::vector<std::pair<TickTime, TickTime>>{{S(10), S(12)}, {S(20), S(21)}}));
  EXPECT_TRUE(source.Clone(S(30), S(5), S(0), false)->IsEmpty());

  // The captions are new objects, while the region checked below is the same object in both lists.
  EXPECT_NE(cutAtEnd->GetCaption(0), source.GetCaption(0));
  EXPECT_EQ(clipped->GetStreamFormat(), kStreamFormat_708_Service1);
  EXPECT_TRUE(clipped->GetIsWideScreen());
  EXPECT_TRUE(clipped->GetSelected());
  std::shared_ptr<CaptioningRegion> shared;
  ASSERT_TRUE(clipped->GetRegion(u"r", shared));
  EXPECT_EQ(shared, region);

  // The last caption of the range is cut at the end even when an empty entry follows it.
  CaptionList withEmpty;
  // The map is handed over with a null caption at 20 s. The null entry must not appear in the
  // clone, nor count as the last caption in place of the one from 10 to 30 s.
  withEmpty.SetCaptions(CaptionList::CaptionMap{{S(10), MakeCaption(S(10), S(30))}, {S(20), nullptr}});
  EXPECT_EQ(Spans(*withEmpty.Clone(S(0), S(25), S(0), true)),
            (std::vector<std::pair<TickTime, TickTime>>{{S(10), S(25)}}));

  // Offsets at the edge of the range saturate instead of wrapping; the two copies then meet
  // under one begin time, where the later one stays.
  const TickTime kMax(INT64_MAX), kMin(INT64_MIN);
  EXPECT_EQ(Spans(*source.Clone(S(11), S(21), kMax, true)), (std::vector<std::pair<TickTime, TickTime>>{{kMax, kMax}}));
  // The smallest offset plus 10 s is still within range, so nothing saturates here and both
  // captions keep their own begin times.
  EXPECT_EQ(Spans(*source.Clone(S(0), S(30), kMin, false)),
            (std::vector<std::pair<TickTime, TickTime>>{{kMin + S(10), kMin + S(12)}, {kMin + S(20), kMin + S(22)}}));

  // A caption without an end keeps it unset when moved.
  CaptionList open;
  open.InsertCaption(MakeCaption(S(1), kUnset));
  // The range ends at 5 s and cutting is on, yet the unset end is neither cut nor shifted; just
  // the begin moves, from 1 to 11 s.
  EXPECT_EQ(Spans(*open.Clone(S(0), S(5), S(10), true)), (std::vector<std::pair<TickTime, TickTime>>{{S(11), kUnset}}));
}

// Ten captions of half a second at 0, 1, ..., 9 s.
CaptionList TenCaptions() {
  CaptionList list;
  for (int s = 0; s < 10; ++s) list.InsertCaption(MakeCaption(S(s), S(s) + Ms(500)));
  return list;
}

TEST(CaptionListRangesTest, CaptionsMapAroundATime) {
  const CaptionList list = TenCaptions();
  for (FrameRate rate : {kivmediatypes::kFrameRate_30, kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_59_94}) {
    SCOPED_TRACE(rate.GetTicksPerFrame());
    CaptionList::CaptionMap out;
    TickTime begin, end;
    // Asks for four captions before the time and one after it; the last two arguments receive the
    // bounds.
    list.GetCaptionsMap(out, rate, S(5), 4, 1, begin, end);
    // Four before the pivot, then the one at 0 s because the fourth stood at an odd place.
    EXPECT_EQ(Keys(out), (std::vector<TickTime>{S(0), S(1), S(2), S(3), S(4), S(5), S(6)}));
    // The begin bound is where the caption at 3 s ends, 3 s plus 500 ms. The end bound is where
    // the last caption taken begins.
    EXPECT_EQ(begin, Ms(3500));
    EXPECT_EQ(end, S(6));
    EXPECT_NE(out.at(S(5)), list.GetCaption(5));
  }
}

TEST(CaptionListRangesTest, CaptionCloseAfterTheTimeIsCountedByRate) {
  CaptionList list = TenCaptions();
  // Begins 50 ms after the time asked for, while the caption at 5 s is still running.
  list.InsertCaption(MakeCaption(Ms(5050), Ms(5500)));
  const struct {
    FrameRate rate;
    bool closeCaptionCounted;  // 50 ms after the time: counted once two frames are shorter
  } cases[] = {
      {kivmediatypes::kFrameRate_30, false},    // two frames: 66.7 ms
      {kivmediatypes::kFrameRate_25, false},    // 80 ms
      {kivmediatypes::kFrameRate_59_94, true},  // 33.4 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.GetTicksPerFrame());
    CaptionList::CaptionMap out;
    TickTime begin, end;
    list.GetCaptionsMap(out, c.rate, S(5), 4, 1, begin, end);
    std::vector<TickTime> expected{S(0), S(1), S(2), S(3), S(4), S(5), Ms(5050)};
    // An uncounted close caption is taken on top, so the one at 6 s still fills the count of one
    // after the time. A counted one uses up that count and sets the end bound itself.
    if (!c.closeCaptionCounted) expected.push_back(S(6));
    EXPECT_EQ(Keys(out), expected);
    EXPECT_EQ(end, c.closeCaptionCounted ? Ms(5050) : S(6));
    EXPECT_EQ(begin, Ms(3500));
  }
}

TEST(CaptionListRangesTest, CaptionsMapPivotAndEmptyCaptions) {
  CaptionList list;
  // Text at 1 and 3 s, none at 2 and 8 s. Empty captions neither become the pivot nor use up a
  // count: from 7 s the pivot is the caption at 3 s, and the one before it is at 1 s.
  list.InsertCaption(MakeCaption(S(1), S(2)));
  list.InsertCaption(MakeCaption(S(2), S(3), false));
  list.InsertCaption(MakeCaption(S(3), S(4)));
  list.InsertCaption(MakeCaption(S(8), S(9), false));
  const FrameRate rate = kivmediatypes::kFrameRate_25;

  // After every non-empty caption the pivot is the last one before the time.
  CaptionList::CaptionMap out{{S(50), MakeCaption(S(50), S(51))}};
  TickTime begin, end;
  list.GetCaptionsMap(out, rate, S(7), 1, 1, begin, end);
  EXPECT_EQ(Keys(out), (std::vector<TickTime>{S(1), S(3), S(50)}));  // not emptied first
  EXPECT_EQ(begin, kCaptionList_NoCaptionTime);
  EXPECT_EQ(end, kCaptionList_OpenEndTime);

  // Counts of 0 take the pivot alone.
  out.clear();
  list.GetCaptionsMap(out, rate, Ms(3500), 0, 0, begin, end);
  EXPECT_EQ(Keys(out), (std::vector<TickTime>{S(3)}));

  CaptionList blank;
  blank.InsertCaption(MakeCaption(S(1), S(2), false));
  out.clear();
  blank.GetCaptionsMap(out, rate, S(1), 4, 1, begin, end);
  EXPECT_TRUE(out.empty());
  CaptionList().GetCaptionsMap(out, rate, S(1), 4, 1, begin, end);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(begin, kCaptionList_NoCaptionTime);
}

TEST(CaptionListRangesTest, UnusableRatesTakeNothing) {
  const CaptionList list = TenCaptions();
  for (FrameRate rate : {FrameRate(), FrameRate(0), FrameRate(-8475667200)}) {
    CaptionList::CaptionMap out;
    // Preset to 1 s, so that the constants read back show the bounds being written even when no
    // caption is taken.
    TickTime begin = S(1), end = S(1);
    list.GetCaptionsMap(out, rate, S(5), 4, 1, begin, end);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(begin, kCaptionList_NoCaptionTime);
    EXPECT_EQ(end, kCaptionList_OpenEndTime);

    CaptionList cea608 = TenCaptions();
    // The format matters: an open list gives 0 even at a usable rate, which would hide what the
    // bad rate does.
    cea608.SetStreamFormat(kStreamFormat_608_CC1);
    EXPECT_EQ(cea608.GetEarliestChunkPos(4, S(5), rate), TickTime(0));
  }
}

// Up to the next frame boundary, computed apart from the library.
TickTime CeilToFrame(TickTime t, FrameRate rate) {
  // With 10 ticks per frame, 21 gives 30 / 10 * 10 = 30 and 20 gives 29 / 10 * 10 = 20. The time
  // must not be negative, as integer division rounds towards zero; the calls below pass positive
  // times.
  const std::int64_t f = rate.GetTicksPerFrame();
  return TickTime((t.GetTicks() + f - 1) / f * f);
}

CaptionList Cea608List(std::initializer_list<int> seconds) {
  CaptionList list;
  list.SetStreamFormat(kStreamFormat_608_CC1);
  for (int s : seconds) list.InsertCaption(MakeCaption(S(s), S(s) + Ms(500)));
  return list;
}

TEST(CaptionListRangesTest, EarliestChunkPos) {
  for (FrameRate rate : {kivmediatypes::kFrameRate_30, kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_29_97,
                         kivmediatypes::kFrameRate_59_94}) {
    SCOPED_TRACE(rate.GetTicksPerFrame());
    const TickTime oneFrame(rate.GetTicksPerFrame());
    // The first caption at 1 s less 3 s would fall before 0, so the answer is 0.
    EXPECT_EQ(Cea608List({1, 2, 10, 20}).GetEarliestChunkPos(4, S(20), rate), TickTime(0));

    // The start is 3 s before the caption reached by stepping back, but no earlier than one frame
    // after the begin of the caption before that, and is then rounded up to a frame. No step from
    // 20 s gives 17; two steps reach 10 s and give 7.
    const CaptionList list = Cea608List({10, 11, 20});
    // 11 s minus 3 s would cut into the caption at 10 s.
    EXPECT_EQ(list.GetEarliestChunkPos(1, S(20), rate), CeilToFrame(S(10) + oneFrame, rate));
    EXPECT_EQ(list.GetEarliestChunkPos(0, S(20), rate), CeilToFrame(S(17), rate));
    EXPECT_EQ(list.GetEarliestChunkPos(2, S(20), rate), CeilToFrame(S(7), rate));
    // Past every caption with no step back, the time itself is the start.
    EXPECT_EQ(list.GetEarliestChunkPos(0, S(30), rate), CeilToFrame(S(27), rate));
    // 21 s less 3 s is 18 s, which lies before the caption at 20 s, so one frame after that
    // caption's begin wins.
    EXPECT_EQ(list.GetEarliestChunkPos(0, S(21), rate), CeilToFrame(S(20) + oneFrame, rate));
  }

  // A list in open format answers 0, and so does an empty 608 list.
  CaptionList open;
  open.SetStreamFormat(kStreamFormat_Open);
  open.InsertCaption(MakeCaption(S(10), S(11)));
  EXPECT_EQ(open.GetEarliestChunkPos(4, S(20), kivmediatypes::kFrameRate_25), TickTime(0));
  EXPECT_EQ(Cea608List({}).GetEarliestChunkPos(4, S(20), kivmediatypes::kFrameRate_25), TickTime(0));

  // Times at the edge of the range saturate instead of wrapping.
  CaptionList extreme;
  extreme.SetStreamFormat(kStreamFormat_708_Service1);
  // Five ticks inside each limit, so that stepping back 3 s from the one or adding a frame to the
  // other would pass it.
  extreme.InsertCaption(MakeCaption(TickTime(INT64_MIN + 5), TickTime(0)));
  extreme.InsertCaption(MakeCaption(TickTime(INT64_MAX - 5), TickTime(INT64_MAX)));
  // One frame after the later caption's begin exceeds the range. A wrapped sum would be negative,
  // so a result of at least 0 is enough to rule that out.
  EXPECT_GE(extreme.GetEarliestChunkPos(0, TickTime(INT64_MAX), kivmediatypes::kFrameRate_25), TickTime(0));
  CaptionList::CaptionMap out;
  TickTime begin, end;
  extreme.GetCaptionsMap(out, kivmediatypes::kFrameRate_25, TickTime(INT64_MAX - 5), 1, 1, begin, end);
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
}  // namespace kivcaptioning
