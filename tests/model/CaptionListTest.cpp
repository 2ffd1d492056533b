/*
 * Checks CaptionList from the outside: captions keyed by begin time, lookup by time and by index,
 * range clearing, regions and styles, screen limits, copying and hashing. Shared helpers build
 * captions with one paragraph and one span, so a test can tell them apart by pointer, begin time
 * or text. Short tests fix single rules with literal values. Two longer ones work on hundreds or
 * thousands of captions, one beside a std::map that receives the same changes and is compared
 * after each phase. The hash tests go from equal and unequal pairs to fixed digest strings.
 */
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/STLMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivmediatypes::TickTime;

// The ticks per millisecond are worked out first, in integers, so the result is exact only while
// kTicksPerSecond is a multiple of 1000. S goes through Ms, which makes S(1) and Ms(1000) the same
// tick count.
TickTime Ms(std::int64_t ms) { return TickTime(ms * (kivmediatypes::kTicksPerSecond / 1000)); }
TickTime S(std::int64_t s) { return Ms(s * 1000); }
// As a begin time this keeps InsertCaption from storing a caption; as an end time it leaves the
// caption on screen until the next one begins.
const TickTime kUnset = kivmediatypes::kTickTime_Invalid;

// Each call makes a new object, so comparing shared pointers shows which caption a list holds even
// when times and text agree. The begin time is set here, before insertion, because the list files
// a caption under the begin time it has at that moment.
std::shared_ptr<Caption> MakeCaption(TickTime begin, TickTime end, const UTF16String& text = u"text") {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  auto caption = std::make_shared<Caption>();
  caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(begin);
  caption->SetEndTime(end);
  return caption;
}

UTF16String TextOf(const std::shared_ptr<Caption>& caption) {
  UTF16String text;
  caption->GetCaptionText(text, false);
  return text;
}

TEST(CaptionListTest, InsertAndRemove) {
  CaptionList list;
  // InsertCaption returns true for a null caption and for one without a begin time, yet stores
  // neither. The return value therefore does not tell whether the list grew.
  EXPECT_TRUE(list.InsertCaption(nullptr));
  EXPECT_TRUE(list.InsertCaption(MakeCaption(kUnset, S(1))));
  EXPECT_TRUE(list.IsEmpty());

  auto first = MakeCaption(S(10), S(12), u"first");
  auto replacement = MakeCaption(S(10), S(11), u"second");
  EXPECT_TRUE(list.InsertCaption(first));
  // Two captions cannot share a begin time: the later insertion takes the place of the earlier
  // one, so the count stays at 1.
  EXPECT_TRUE(list.InsertCaption(replacement));
  ASSERT_EQ(list.GetNumCaptions(), 1u);
  EXPECT_EQ(list.GetCaption(0), replacement);

  list.RemoveCaption(first);  // same begin time, other object
  list.RemoveCaption(nullptr);
  EXPECT_EQ(list.GetNumCaptions(), 1u);
  list.RemoveCaption(replacement);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(CaptionListTest, SetCaptionsFromVectorAndMap) {
  CaptionList list;
  auto a = MakeCaption(S(5), S(6), u"a");
  auto b = MakeCaption(S(5), S(7), u"b");
  auto unset = MakeCaption(kUnset, S(1), u"unset");
  auto c = MakeCaption(S(1), S(2), u"c");
  // Loading a vector differs from inserting one by one. The null is dropped, the caption with an
  // unset begin time is kept and sorts first, and of a and b, both at 5 s, the first wins, whereas
  // InsertCaption would keep the last.
  list.SetCaptions(CaptionList::CaptionVector{a, nullptr, b, unset, c});
  std::vector<std::shared_ptr<Caption>> out;
  list.GetCaptions(out);
  EXPECT_EQ(out, (std::vector<std::shared_ptr<Caption>>{unset, c, a}));

  // A map can carry empty entries: they are counted and handed out, but never looked up.
  CaptionList::CaptionMap map{{S(1), c}, {S(3), nullptr}, {S(5), a}};
  list.SetCaptions(map);
  EXPECT_EQ(list.GetNumCaptions(), 3u);
  EXPECT_EQ(list.GetCaption(1), nullptr);
  // The output map starts with an entry at 99 s that must be gone afterwards, which shows that
  // GetCaptions replaces the contents and does not merge into them.
  CaptionList::CaptionMap back{{S(99), a}};
  list.GetCaptions(back);
  EXPECT_EQ(back, map);
  // Both neighbour searches step over the empty entry at 3 s: from 2 s forward to a at 5 s, and
  // from 5 s back to c at 1 s.
  EXPECT_EQ(list.GetNextCaption(S(2)), a);
  EXPECT_EQ(list.GetPreviousCaption(S(5)), c);
  TickTime time = S(4);
  std::shared_ptr<Caption> found;
  // At 4 s the nearest real caption before is c, which ended at 2 s, so nothing is on screen and
  // the time is overwritten with the marker value.
  EXPECT_FALSE(list.GetCaption(time, found));
  EXPECT_EQ(time, kCaptionList_NoCaptionTime);

  // An empty entry does not hide the caption on screen before it, at its key or after it.
  auto running = MakeCaption(S(1), S(10), u"running");
  list.SetCaptions(CaptionList::CaptionMap{{S(1), running}, {S(3), nullptr}});
  for (const TickTime at : {S(3), S(4)}) {
    SCOPED_TRACE(at.ToSeconds());
    // GetCaption writes the found caption's begin time back into its argument, so the probe time
    // has to be set again on each pass.
    time = at;
    EXPECT_TRUE(list.GetCaption(time, found));
    EXPECT_EQ(found, running);
    EXPECT_EQ(time, S(1));
  }
  list.SetCaptions(map);

  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetBeginTime(), kUnset);
  EXPECT_EQ(list.GetEndTime(), kUnset);
}

TEST(CaptionListTest, CaptionOnScreenAtTime) {
  CaptionList list;
  TickTime time = S(3);
  // Starts as a real caption so that the check below proves a miss resets the pointer and does not
  // merely leave it null.
  std::shared_ptr<Caption> out = MakeCaption(S(0), S(1));
  EXPECT_FALSE(list.GetCaption(time, out));
  EXPECT_EQ(time, S(3));  // an empty list leaves the time alone
  EXPECT_EQ(out, nullptr);

  auto first = MakeCaption(S(10), S(12));
  auto second = MakeCaption(S(20), S(22));
  auto open = MakeCaption(S(30), kUnset);
  auto last = MakeCaption(S(40), S(42));
  for (const auto& c : {first, second, open, last}) list.InsertCaption(c);

  // A caption covers its begin time but not its end. 21.5 s lies in second, 20 to 22 s, so the
  // time comes back as 20 s; 25 s lies after that end and before open at 30 s, so it comes back as
  // the marker. The two INT64 limits probe the search at the ends of the tick range.
  const struct {
    TickTime at;
    std::shared_ptr<Caption> expected;
    TickTime timeAfter;
  } cases[] = {
      {S(11), first, S(10)},         {S(10), first, S(10)},
      {S(12), nullptr, kCaptionList_NoCaptionTime},  // the end itself is off screen
      {S(20), second, S(20)},        {Ms(21500), second, S(20)},
      {S(5), nullptr, kCaptionList_NoCaptionTime},   {S(25), nullptr, kCaptionList_NoCaptionTime},
      {S(39), open, S(30)},          // no end: on screen until the next caption
      {S(41), last, S(40)},          {S(100), nullptr, kCaptionList_NoCaptionTime},
      {TickTime(INT64_MIN), nullptr, kCaptionList_NoCaptionTime},
      {TickTime(INT64_MAX), nullptr, kCaptionList_NoCaptionTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.ToSeconds());
    TickTime t = c.at;
    std::shared_ptr<Caption> found;
    EXPECT_EQ(list.GetCaption(t, found), c.expected != nullptr);
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(t, c.timeAfter);
  }

  // A caption moved after it was stored is not found under its old key.
  first->SetBeginTime(S(9));
  TickTime t = S(10);
  std::shared_ptr<Caption> found;
  // The list still files the caption under 10 s while the caption itself now says 9 s. This miss
  // leaves the time at 10 s, unlike a plain miss, which writes the marker value.
  EXPECT_FALSE(list.GetCaption(t, found));
  EXPECT_EQ(t, S(10));
}

TEST(CaptionListTest, NeighboursAndBounds) {
  CaptionList list;
  auto wide = MakeCaption(S(10), S(100));
  auto inner = MakeCaption(S(20), S(22));
  // Inserted in reverse order of time, so the results below depend on the list sorting by begin
  // time.
  list.InsertCaption(inner);
  list.InsertCaption(wide);
  // GetNextCaption includes a caption that begins exactly at the given time, while
  // GetPreviousCaption takes only earlier ones. At 20 s they give inner and wide, so the two never
  // return the same caption for one time.
  EXPECT_EQ(list.GetNextCaption(S(20)), inner);
  EXPECT_EQ(list.GetNextCaption(S(11)), inner);
  EXPECT_EQ(list.GetNextCaption(S(21)), nullptr);
  EXPECT_EQ(list.GetPreviousCaption(S(20)), wide);
  EXPECT_EQ(list.GetPreviousCaption(S(10)), nullptr);
  EXPECT_EQ(list.GetBeginTime(), S(10));
  EXPECT_EQ(list.GetEndTime(), S(22));  // the last caption's end, not the latest end
}

TEST(CaptionListTest, IndexFollowsEveryMutator) {
  std::vector<int> seconds(500);
  std::iota(seconds.begin(), seconds.end(), 0);
  // The fixed seed keeps the insertion order the same from run to run with a given standard
  // library, so a failure can be repeated.
  std::mt19937 random(7);
  std::shuffle(seconds.begin(), seconds.end(), random);
  CaptionList list;
  for (int s : seconds) list.InsertCaption(MakeCaption(S(s), S(s) + Ms(500)));
  ASSERT_EQ(list.GetNumCaptions(), 500u);
  for (std::size_t i = 0; i < 500; ++i) EXPECT_EQ(list.GetCaption(i)->GetBeginTime(), S(std::int64_t(i)));
  EXPECT_EQ(list.GetCaption(500), nullptr);

  TickTime from = S(100), to = S(200);
  // Captions beginning at 100 to 199 s go and the one at 200 s stays. That is 100 removed from
  // 500, and index 100, which held 100 s, now holds 200 s. The caption at 99 s ended at 99.5 s,
  // before the range starts.
  list.ClearRange(from, to);
  ASSERT_EQ(list.GetNumCaptions(), 400u);
  EXPECT_EQ(list.GetCaption(99)->GetBeginTime(), S(99));
  EXPECT_EQ(list.GetCaption(100)->GetBeginTime(), S(200));

  list.RemoveCaption(list.GetCaption(0));
  EXPECT_EQ(list.GetCaption(0)->GetBeginTime(), S(1));

  CaptionList assigned;
  assigned = list;
  // What is left is 1 to 99 s and 200 to 499 s, 99 + 300 = 399 captions, so 398 is the last valid
  // index and 399 gives null.
  EXPECT_EQ(assigned.GetCaption(398)->GetBeginTime(), S(499));
  EXPECT_EQ(assigned.GetCaption(399), nullptr);
}

// Long lists against a map of the same captions: insertions in random order and after the
// end, replacements, removals one by one and by range, each followed by every kind of read.
TEST(CaptionListTest, LongListsMatchAMapThroughEveryChange) {
  CaptionList list;
  // Holds the same shared pointers as the list, so the comparisons below are by identity and would
  // notice a wrong caption with equal times.
  std::map<TickTime, std::shared_ptr<Caption>> model;
  std::mt19937 random(31);
  // A failed ASSERT leaves only this lambda, not the test, so later phases still run; the phase
  // name in the trace tells which state a failure belongs to.
  const auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(list.GetNumCaptions(), model.size());
    std::vector<std::shared_ptr<Caption>> all;
    list.GetCaptions(all);
    ASSERT_TRUE(std::equal(all.begin(), all.end(), model.begin(), model.end(),
                           [](const auto& caption, const auto& entry) { return caption == entry.second; }));
    std::size_t i = model.size();
    // Walks the indexes from last to first, the opposite direction to the bulk read above.
    for (auto it = model.rbegin(); it != model.rend(); ++it) ASSERT_EQ(list.GetCaption(--i), it->second) << i;
    EXPECT_EQ(list.GetCaption(model.size()), nullptr);
    // The rest takes remainders by the model's size and dereferences its first and last entries,
    // so it needs at least one caption.
    if (model.empty()) return;
    EXPECT_EQ(list.GetBeginTime(), model.begin()->first);
    EXPECT_EQ(list.GetEndTime(), model.rbegin()->second->GetEndTime());
    for (int probe = 0; probe < 300; ++probe) {
      const std::size_t at = random() % model.size();
      ASSERT_EQ(list.GetCaption(at), std::next(model.begin(), std::ptrdiff_t(at))->second) << at;
      // Times reach just under 20000 s. In the phases before the backwards fill captions begin
      // below 15000 s, so some probes fall past the end, where there is no next caption.
      const TickTime time = Ms(std::int64_t(random() % 20000000));
      const auto next = model.lower_bound(time);
      EXPECT_EQ(list.GetNextCaption(time), next == model.end() ? nullptr : next->second);
      EXPECT_EQ(list.GetPreviousCaption(time), next == model.begin() ? nullptr : std::prev(next)->second);
      TickTime onScreen = time;
      std::shared_ptr<Caption> found;
      // The expected answer comes from the model alone. A caption beginning exactly at the time is
      // on screen; otherwise the one before it must not have ended. With a caption from 7 to 7.5
      // s, 7.2 s is shown and 7.6 s is not, unless another caption covers it.
      const bool shown = next != model.end() && next->first == time
                             ? true
                             : next != model.begin() && time < std::prev(next)->second->GetEndTime();
      EXPECT_EQ(list.GetCaption(onScreen, found), shown);
    }
  };
  // Captions begin on whole seconds and last half a second, so none is on screen at a
  // quarter to the next second, where the ranges below begin and end.
  const auto add = [&](std::int64_t second) {
    auto caption = MakeCaption(S(second), S(second) + Ms(500));
    list.InsertCaption(caption);
    model[caption->GetBeginTime()] = caption;
  };

  std::vector<std::int64_t> seconds(6000);
  std::iota(seconds.begin(), seconds.end(), 0);
  std::shuffle(seconds.begin(), seconds.end(), random);
  // Doubling puts these on the even seconds from 0 to 11998 and leaves the odd ones free for the
  // later phase.
  for (std::int64_t second : seconds) add(second * 2);
  check("shuffled");
  // Each begin time is later than everything stored so far, so each of these insertions goes at
  // the end.
  for (std::int64_t second = 0; second < 3000; ++second) add(12000 + second);
  check("appended");
  // Draws odd seconds from 1 to 14999. A draw of 5 gives 11 s, a gap unless it was drawn before; a
  // draw of 7000 gives 14001 s, which replaces an appended caption.
  for (int n = 0; n < 2000; ++n) add(std::int64_t(random() % 7500) * 2 + 1);  // fills gaps and replaces
  check("between and replaced");

  for (int n = 0; n < 4000 && !model.empty(); ++n) {
    auto victim = std::next(model.begin(), std::ptrdiff_t(random() % model.size()));
    // The list must be told first: erasing from the model invalidates the iterator that the
    // caption is read through.
    list.RemoveCaption(victim->second);
    model.erase(victim);
  }
  check("removed one by one");

  // Chosen for different places: a wide stretch, a single second, the very start, where the range
  // begins at -0.25 s, two more in the later part, and one that runs beyond the last caption.
  const std::int64_t ranges[][2] = {{100, 2100}, {5000, 5001}, {0, 40}, {13000, 14500}, {9000, 9400}, {14990, 20000}};
  for (const auto& range : ranges) {
    // Shifting both ends back a quarter second turns 100 to 2100 into 99.75 to 2099.75 s, which
    // removes the captions at 100 to 2099 s and misses the one that ended at 99.5 s.
    TickTime from = S(range[0]) - Ms(250), to = S(range[1]) - Ms(250);
    list.ClearRange(from, to);
    model.erase(model.lower_bound(from), model.lower_bound(to));
  }
  check("ranges cleared");

  while (model.size() > 3) {
    auto victim = std::next(model.begin(), std::ptrdiff_t(random() % model.size()));
    list.RemoveCaption(victim->second);
    model.erase(victim);
  }
  check("nearly emptied");
  // Begin times fall from 30000 to 28501 s while the three survivors lie below 15000 s, so every
  // insertion lands right behind those three and pushes the earlier ones of this loop back.
  for (std::int64_t second = 0; second < 1500; ++second) add(30000 - second);
  check("filled backwards");
}

// Access by index steps from the last position asked for; every order of access, a change
// in between, a copy and readers on two threads must all see the same captions.
TEST(CaptionListTest, AccessByIndexInAnyOrder) {
  CaptionList list;
  for (int s = 0; s < 300; ++s) list.InsertCaption(MakeCaption(S(s), S(s) + Ms(500)));
  // The rows go forwards, backwards, through a repeated index with a jump to the far end, and
  // through long jumps. Since row two starts at the 5 where row one stopped, the change of
  // direction also begins with a repeat.
  const std::size_t orders[][6] = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {7, 7, 8, 6, 299, 0}, {150, 10, 11, 9, 298, 299}};
  for (const auto& order : orders) {
    for (std::size_t i : order) EXPECT_EQ(list.GetCaption(i)->GetBeginTime(), S(std::int64_t(i))) << i;
  }
  EXPECT_EQ(list.GetCaption(300), nullptr);
  // A request past the end must not spoil the next valid one.
  EXPECT_EQ(list.GetCaption(299)->GetBeginTime(), S(299));

  // A change between two neighbouring accesses moves every later caption one place.
  EXPECT_EQ(list.GetCaption(10)->GetBeginTime(), S(10));
  list.RemoveCaption(list.GetCaption(5));
  // With second 5 gone, every index from 5 up holds the second one higher, so 11 gives 12 s. A
  // position remembered from index 10 and stepped once without noticing the removal would give 11
  // s.
  EXPECT_EQ(list.GetCaption(11)->GetBeginTime(), S(12));
  list.InsertCaption(MakeCaption(S(5), S(6)));
  EXPECT_EQ(list.GetCaption(10)->GetBeginTime(), S(10));

  const CaptionList copy(list);
  EXPECT_EQ(copy.GetCaption(11)->GetBeginTime(), S(11));
  // Clearing the original must leave the copy's own sequence whole, since the copy is read again
  // below and by the threads.
  list.Clear();
  EXPECT_EQ(list.GetCaption(0), nullptr);
  EXPECT_EQ(copy.GetCaption(12)->GetBeginTime(), S(12));

  std::vector<std::thread> readers;
  // The readers only count mismatches, and the assertion runs on the main thread once both are
  // joined. Both walk the same const list from index 0, so neither may depend on where the other
  // last read.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 2; ++t) {
    readers.emplace_back([&copy, &wrong] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < copy.GetNumCaptions(); ++i) {
          if (copy.GetCaption(i)->GetBeginTime() != S(std::int64_t(i))) ++wrong;
        }
      }
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

TEST(CaptionListTest, WideScreenAndGridLimits) {
  CaptionList cea608;
  cea608.SetStreamFormat(kStreamFormat_608_CC1);
  // A CEA-608 list ignores the request for wide screen and keeps its 32 by 15 grid.
  cea608.SetIsWideScreen(true);
  EXPECT_FALSE(cea608.GetIsWideScreen());
  EXPECT_EQ(cea608.GetMetadata().GetMaxCharactersInRow(), 32);
  EXPECT_EQ(cea608.GetMetadata().GetMaxNumberOfRow(), 15);

  CaptionList list;
  list.SetStreamFormat(kStreamFormat_Open);
  EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), 99);
  list.SetStreamFormat(kStreamFormat_708_Service1);
  EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), 15);
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 32);
  EXPECT_FALSE(list.GetIsWideScreen());
  list.SetIsWideScreen(true);
  EXPECT_TRUE(list.GetIsWideScreen());
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 42);
  // Going back to the open format does not raise the row limit to 99 again: the 42 by 15 grid from
  // the wide service stays. The limits thus depend on the formats set before, not just on the
  // present one.
  list.SetStreamFormat(kStreamFormat_Open);
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 42);
  EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), 15);

  // From open to a wide CEA-708 service the limits are reset with the wide row length.
  CaptionList wide;
  wide.SetStreamFormat(kStreamFormat_Open);
  wide.SetIsWideScreen(true);
  wide.SetStreamFormat(kStreamFormat_708_Service2);
  EXPECT_EQ(wide.GetMetadata().GetMaxCharactersInRow(), 42);
}

TEST(CaptionListTest, SetMetadataFillsLimitsAndDetectsWideRows) {
  CaptionList list;
  list.SetMetadata(CaptioningMetadata());
  EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), 0);  // no format yet

  list.SetStreamFormat(kStreamFormat_708_Service1);
  // The same empty metadata as above now comes back with 15 rows and 32 characters, because the
  // list has a stream format from which to fill the missing limits. The format has to be set
  // first.
  list.SetMetadata(CaptioningMetadata());
  EXPECT_EQ(list.GetMetadata().GetMaxNumberOfRow(), 15);
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 32);

  CaptioningMetadata wide;
  wide.SetMaxCharactersInRow(42);
  const auto narrowHash = list.CalculateHash(kStreamFormat_708_Service1, false);
  // A row length of 42 in the metadata is enough to turn the list wide, without a call to
  // SetIsWideScreen.
  list.SetMetadata(wide);
  EXPECT_TRUE(list.GetIsWideScreen());
  // The stored flag is set too, which the hash shows.
  EXPECT_NE(list.CalculateHash(kStreamFormat_708_Service1, false), narrowHash);

  CaptioningMetadata withHeader;
  withHeader.SetSTLMetadata(std::make_shared<STLMetadata>());
  list.SetMetadata(withHeader);
  EXPECT_NE(list.GetMetadata().GetSTLMetadata(), withHeader.GetSTLMetadata());
}

TEST(CaptionListTest, RegionsAndStyles) {
  CaptionList list;
  list.AddRegion(nullptr);
  list.AddRegion(std::make_shared<CaptioningRegion>());
  list.AddStyle(std::make_shared<TTMLStyleInfo>());
  // Entries are looked up by ID, so a null region and a region or style without an ID are dropped
  // silently.
  EXPECT_EQ(list.GetNumRegions(), 0u);
  EXPECT_EQ(list.GetNumStyles(), 0u);

  auto makeRegion = [](const char16_t* id) {
    auto region = std::make_shared<CaptioningRegion>();
    region->SetRegionID(id);
    return region;
  };
  auto b = makeRegion(u"b");
  auto a = makeRegion(u"a");
  auto b2 = makeRegion(u"b");
  list.AddRegion(b);
  list.AddRegion(a);
  list.AddRegion(b2);
  std::vector<std::shared_ptr<CaptioningRegion>> regions;
  list.GetRegions(regions);
  // Regions come back in order of ID, not of insertion, and a second region with the same ID
  // replaces the first.
  EXPECT_EQ(regions, (std::vector<std::shared_ptr<CaptioningRegion>>{a, b2}));
  // Set beforehand to show that a failed region lookup leaves the output alone, whereas GetCaption
  // by time resets it. The ID comparison is case-sensitive, so "B" does not find "b".
  std::shared_ptr<CaptioningRegion> found = a;
  EXPECT_FALSE(list.GetRegion(u"B", found));
  EXPECT_EQ(found, a);
  EXPECT_TRUE(list.GetRegion(u"b", found));
  EXPECT_EQ(found, b2);

  auto style = std::make_shared<TTMLStyleInfo>();
  style->SetStyleID(u"s1");
  list.AddStyle(style);
  std::shared_ptr<TTMLStyleInfo> foundStyle;
  EXPECT_TRUE(list.GetStyle(u"s1", foundStyle));
  EXPECT_EQ(foundStyle, style);

  // Assignment leaves exactly the source's regions and styles.
  CaptionList source;
  source.AddRegion(makeRegion(u"z"));
  list = source;
  list.GetRegions(regions);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->GetRegionID(), u"z");
  EXPECT_EQ(list.GetNumStyles(), 0u);
}

TEST(CaptionListTest, CopyConstructorSharesAssignmentCopiesDeeply) {
  CaptionList source;
  source.SetStreamFormat(kStreamFormat_Teletext_Level1);
  source.SetSelected(true);
  CaptioningMetadata metadata;
  metadata.SetSTLMetadata(std::make_shared<STLMetadata>());
  source.SetMetadata(metadata);
  source.InsertCaption(MakeCaption(S(1), S(2), u"one"));
  source.InsertCaption(MakeCaption(S(3), S(4), u"two"));

  CaptionList shared(source);
  // The copy constructor shares the caption objects, so editing a caption through one list shows
  // in the other.
  EXPECT_EQ(shared.GetCaption(0), source.GetCaption(0));
  EXPECT_TRUE(shared.GetSelected());
  EXPECT_EQ(shared.CalculateHash(kStreamFormat_Teletext_Level1, true),
            source.CalculateHash(kStreamFormat_Teletext_Level1, true));

  CaptionList deep;
  // This caption at 9 s must vanish: assignment replaces the contents and does not merge them,
  // which leaves 2 captions and not 3.
  deep.InsertCaption(MakeCaption(S(9), S(10), u"old"));
  deep = source;
  ASSERT_EQ(deep.GetNumCaptions(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(deep.GetCaption(i), source.GetCaption(i));
    EXPECT_TRUE(deep.GetCaption(i)->HasSameContent(source.GetCaption(i)));
  }
  EXPECT_EQ(deep.GetStreamFormat(), kStreamFormat_Teletext_Level1);
  EXPECT_EQ(deep.CalculateHash(kStreamFormat_Teletext_Level1, true),
            source.CalculateHash(kStreamFormat_Teletext_Level1, true));
  // The edit goes through caption, paragraph and span, so the source keeps its text only if
  // assignment copied all three levels.
  deep.GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetCaptionText(u"changed");
  EXPECT_EQ(TextOf(source.GetCaption(0)), u"one");
  EXPECT_NE(deep.CalculateHash(kStreamFormat_Teletext_Level1, false),
            source.CalculateHash(kStreamFormat_Teletext_Level1, false));

  // An assignment that emptied its target before reading the source would lose both captions here.
  deep = deep;
  EXPECT_EQ(deep.GetNumCaptions(), 2u);
}

TEST(CaptionListTest, HashFollowsContent) {
  auto build = [](const UTF16String& text) {
    CaptionList list;
    list.SetStreamFormat(kStreamFormat_608_CC1);
    list.InsertCaption(MakeCaption(S(1), S(2), text));
    list.InsertCaption(MakeCaption(S(3), S(4), u"b"));
    return list;
  };
  const CaptionList a = build(u"a");
  const CaptionList same = build(u"a");
  const CaptionList other = build(u"x");
  EXPECT_EQ(a.CalculateHash(kStreamFormat_608_CC1, true), same.CalculateHash(kStreamFormat_608_CC1, true));
  EXPECT_NE(a.CalculateHash(kStreamFormat_608_CC1, true), other.CalculateHash(kStreamFormat_608_CC1, true));
  // The format passed in enters the hash, so one list gives different values for two channels.
  EXPECT_NE(a.CalculateHash(kStreamFormat_608_CC1, true), a.CalculateHash(kStreamFormat_608_CC2, true));

  CaptionList titled = build(u"a");
  // Starting from the list's own metadata makes the title the only difference from a.
  CaptioningMetadata metadata = titled.GetMetadata();
  metadata.SetTitle(u"title");
  titled.SetMetadata(metadata);
  // The second argument decides whether metadata such as the title counts: with false the two
  // lists hash alike, with true they differ.
  EXPECT_EQ(a.CalculateHash(kStreamFormat_608_CC1, false), titled.CalculateHash(kStreamFormat_608_CC1, false));
  EXPECT_NE(a.CalculateHash(kStreamFormat_608_CC1, true), titled.CalculateHash(kStreamFormat_608_CC1, true));

  // An attached header enters the hash by content.
  CaptionList withHeader = build(u"a");
  CaptionList withOtherHeader = build(u"a");
  auto header = std::make_shared<STLMetadata>();
  metadata = withHeader.GetMetadata();
  metadata.SetSTLMetadata(header);
  withHeader.SetMetadata(metadata);
  withOtherHeader.SetMetadata(metadata);
  EXPECT_EQ(withHeader.CalculateHash(kStreamFormat_608_CC1, true),
            withOtherHeader.CalculateHash(kStreamFormat_608_CC1, true));
  const auto before = withHeader.CalculateHash(kStreamFormat_608_CC1, true);
  header->SetCreationDate(boost::gregorian::date(2024, 3, 5));
  EXPECT_NE(withHeader.CalculateHash(kStreamFormat_608_CC1, true), before);
}

// Hash values are cache keys a host may have stored: they must not change with the code that
// computes them. A long span text takes the hash past any small buffer.
TEST(CaptionListTest, HashValuesStayPinned) {
  TextSpanAttributes styled;
  styled.SetForegroundColor(CaptioningColor(0.25f, 0.5f, 0.75f, 1.0f));
  styled.SetFontName(u"monospaceSerif");
  styled.SetFontStyle(TextSpanAttributes::kFontStyle_BoldItalic);
  styled.SetUnderlined(true);
  // The last character lies outside the basic plane and takes two UTF-16 units, so the pinned
  // values also cover a surrogate pair.
  auto caption = MakeCaption(S(1), S(3), u"Caption text \u00e9\U0001F3AC");
  caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetTextSpanStyleAttributes(styled);
  auto second = std::make_shared<CaptionTextParagraph>();
  auto lineBreak = std::make_shared<CaptionTextSpan>();
  lineBreak->SetIsLineBreak();
  auto longSpan = std::make_shared<CaptionTextSpan>();
  // 700 UTF-16 units make 1400 bytes of text in a single span.
  longSpan->SetCaptionText(UTF16String(700, u'x'));
  second->AppendCaptionTextSpan(lineBreak);
  second->AppendCaptionTextSpan(nullptr);
  second->AppendCaptionTextSpan(longSpan);
  // The fractions are held exactly, which matters for -2/3, a value that has no exact
  // floating-point form.
  second->SetCaptionPosition(Position(boost::rational<int>(1, 4), boost::rational<int>(-2, 3)));
  ParagraphStyleAttributes style;
  style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_BottomCenter);
  style.SetFillColor(kCaptioningColor_Black);
  second->SetParagraphStyleAttributes(style);
  caption->AppendCaptionTextParagraph(second);
  caption->SetCaptionType(kCaptionType_RollUp3);

  CaptionList list;
  list.SetStreamFormat(kStreamFormat_708_Service1);
  list.InsertCaption(caption);
  list.InsertCaption(MakeCaption(S(4), S(5), u"b"));
  CaptioningMetadata metadata = list.GetMetadata();
  metadata.SetTitle(u"title");
  auto header = std::make_shared<STLMetadata>();
  header->SetCreationDate(boost::gregorian::date(2024, 3, 5));
  metadata.SetSTLMetadata(header);
  list.SetMetadata(metadata);

  // The digests run from span to paragraph to caption to list. Since each level contains the one
  // before, the first mismatch shows where a change came in. The strings also depend on the
  // content built above, so new cases belong in a separate test.
  EXPECT_EQ(caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->CalculateHash(0).AsString(), "82ba736a-f62e-8566-c103-e22c3e93c3e6");
  EXPECT_EQ(longSpan->CalculateHash(2).AsString(), "a6c4cd5f-3302-1654-3d09-ff4e2720f251");
  EXPECT_EQ(caption->GetCaptionTextParagraph(0)->CalculateHash(0).AsString(), "b1ca5a20-b9cf-0a46-a430-ee9edb9e031d");
  EXPECT_EQ(second->CalculateHash(1).AsString(), "a0bf1bd3-8c7d-1c50-d222-8a2cafbca5bc");
  EXPECT_EQ(caption->CalculateHash(0, false).AsString(), "0a032ad2-727f-80b5-5d11-9f4f46dbfb3a");
  EXPECT_EQ(caption->CalculateHash(7, true).AsString(), "17686b54-4c0f-c526-00aa-52259dca9eb1");
  EXPECT_EQ(list.CalculateHash(kStreamFormat_708_Service1, false).AsString(), "ea745ec9-dd06-e97a-2239-5266a6f559e9");
  EXPECT_EQ(list.CalculateHash(kStreamFormat_708_Service1, true).AsString(), "a27d3888-1bff-5c05-2df8-72e44e84bcce");
}

TEST(CaptionListTest, UsedFontFamilies) {
  CaptionList list;
  auto caption = MakeCaption(S(1), S(2));
  auto span = caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0);
  TextSpanAttributes style = span->GetTextSpanStyleAttributes();
  style.SetFontName(u"Arial");
  // The attributes were read into a local copy, so the new font name has no effect until they are
  // set again.
  span->SetTextSpanStyleAttributes(style);
  list.InsertCaption(caption);
  std::set<UTF16String> names{u"kept"};
  // Names are added to what the set already holds, unlike GetCaptions and GetRegions, which
  // replace their output. The name added is the resolved one, which need not equal the name set on
  // the span.
  list.GetUsedFontFamilyNameSet(names);
  EXPECT_EQ(names, (std::set<UTF16String>{u"kept", style.GetResolvedFontName()}));
}

}  // namespace
}  // namespace kivcaptioning
