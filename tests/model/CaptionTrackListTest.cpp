/*
 * Checks how CaptionTrackList keeps caption lists by stream format: which inserts are stored,
 * which replace an earlier list, and what is shared or copied between track lists. MakeCaption()
 * and ListWith() build the input from begin times in seconds. Lists are handled through shared
 * pointers, so comparing pointers tells a shared list from a copy, while CalculateHash compares
 * content.
 */
#include "kivcaptioning/CaptionTrackList.h"

#include <gtest/gtest.h>

#include <memory>

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

TickTime S(std::int64_t s) { return TickTime(s * kivmediatypes::kTicksPerSecond); }

// Each caption has the same one-span text and lasts one second, so begin 5 covers seconds 5 to 6.
// Captions built here therefore differ only in their times.
std::shared_ptr<Caption> MakeCaption(std::int64_t begin) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"text");
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  auto caption = std::make_shared<Caption>();
  caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(S(begin));
  caption->SetEndTime(S(begin + 1));
  return caption;
}

std::shared_ptr<CaptionList> ListWith(std::initializer_list<std::int64_t> begins) {
  auto list = std::make_shared<CaptionList>();
  for (auto b : begins) list->InsertCaption(MakeCaption(b));
  return list;
}

TEST(CaptionTrackListTest, FormatZeroIsStoredAsOpen) {
  CaptionTrackList tracks;
  auto list = ListWith({1});
  tracks.InsertCaptionList(list, kStreamFormat_Undefined, false);
  // Only the insert maps the undefined format to Open; a lookup under the undefined format finds
  // nothing.
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_Undefined), nullptr);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_Open), list);
  // A null list is ignored even with the last argument true, so no second track appears.
  tracks.InsertCaptionList(nullptr, kStreamFormat_608_CC1, true);
  EXPECT_EQ(tracks.Size(), 1u);
}

TEST(CaptionTrackListTest, EmptyListsNeverReplace) {
  CaptionTrackList tracks;
  auto empty = std::make_shared<CaptionList>();
  tracks.InsertCaptionList(empty, kStreamFormat_608_CC1, false);
  EXPECT_TRUE(tracks.IsEmpty());
  // With the last argument true an empty list may take a vacant slot. It still may not displace
  // what is there, neither another empty list nor, further down, a full one.
  tracks.InsertCaptionList(empty, kStreamFormat_608_CC1, true);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), empty);
  tracks.InsertCaptionList(std::make_shared<CaptionList>(), kStreamFormat_608_CC1, true);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), empty);

  auto full = ListWith({1});
  tracks.InsertCaptionList(full, kStreamFormat_608_CC1, false);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), full);
  tracks.InsertCaptionList(empty, kStreamFormat_608_CC1, true);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), full);
  auto other = ListWith({2});
  // A list with captions replaces whatever is stored, without needing the flag.
  tracks.InsertCaptionList(other, kStreamFormat_608_CC1, false);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), other);

  // The result tells whether a track was there to remove, so a second call returns false.
  EXPECT_TRUE(tracks.RemoveCaptionList(kStreamFormat_608_CC1));
  EXPECT_FALSE(tracks.RemoveCaptionList(kStreamFormat_608_CC1));
}

TEST(CaptionTrackListTest, CopyConstructorSharesAssignmentCopies) {
  CaptionTrackList source;
  source.InsertCaptionList(ListWith({1, 2}), kStreamFormat_608_CC1, false);
  source.InsertCaptionList(ListWith({3}), kStreamFormat_708_Service1, false);

  CaptionTrackList shared(source);
  // The copy constructor shares the lists, so the caption added here reaches the source as well
  // and raises its count from 2 to 3.
  shared.GetCaptionList(kStreamFormat_608_CC1)->InsertCaption(MakeCaption(5));
  EXPECT_EQ(source.GetCaptionList(kStreamFormat_608_CC1)->GetNumCaptions(), 3u);
  EXPECT_EQ(shared.CalculateHash(), source.CalculateHash());

  CaptionTrackList assigned;
  // Gives the target a track of its own, to show that assignment replaces the old contents instead
  // of merging into them.
  assigned.InsertCaptionList(ListWith({9}), kStreamFormat_Open, false);
  assigned = source;
  EXPECT_EQ(assigned.Size(), 2u);
  EXPECT_EQ(assigned.GetCaptionList(kStreamFormat_Open), nullptr);
  EXPECT_EQ(assigned.CalculateHash(), source.CalculateHash());
  // Assignment copied the lists, so the source stays at 3 captions and the hashes part ways.
  assigned.GetCaptionList(kStreamFormat_608_CC1)->InsertCaption(MakeCaption(7));
  EXPECT_EQ(source.GetCaptionList(kStreamFormat_608_CC1)->GetNumCaptions(), 3u);
  EXPECT_NE(assigned.CalculateHash(), source.CalculateHash());
  // The copy goes down to the captions: the two lists hold different caption objects, not merely
  // different containers.
  EXPECT_NE(assigned.GetCaptionList(kStreamFormat_708_Service1)->GetCaption(0),
            source.GetCaptionList(kStreamFormat_708_Service1)->GetCaption(0));

  // Self-assignment must keep both tracks; clearing the target before copying would empty it.
  assigned = assigned;
  EXPECT_EQ(assigned.Size(), 2u);

  CaptionTrackList::TrackMap map;
  EXPECT_TRUE(source.GetCaptionTracks(map));
  // The map receives the stored list pointers themselves, not copies.
  EXPECT_EQ(map.at(kStreamFormat_608_CC1), source.GetCaptionList(kStreamFormat_608_CC1));
}

TEST(CaptionTrackListTest, StreamFormatsAndSTLMetadata) {
  CaptionTrackList tracks;
  // Starts with an entry in the set to show that the call clears old results even when it returns
  // false for an empty track list.
  std::set<StreamFormat> formats{kStreamFormat_Open};
  EXPECT_FALSE(tracks.GetStreamFormats(formats));
  EXPECT_TRUE(formats.empty());

  auto teletext = ListWith({1});
  CaptioningMetadata metadata;
  auto header = std::make_shared<STLMetadata>();
  header->SetOriginalProgramTitle(u"Programme");
  metadata.SetSTLMetadata(header);
  teletext->SetMetadata(metadata);
  // This list carries no STL metadata, so the header has to be found on the teletext list.
  tracks.InsertCaptionList(ListWith({1}), kStreamFormat_608_CC1, false);
  tracks.InsertCaptionList(teletext, kStreamFormat_Teletext_Level1, false);

  std::shared_ptr<STLMetadata> stl;
  EXPECT_TRUE(tracks.GetStreamFormatsAndSTLMetadata(formats, stl));
  EXPECT_EQ(formats, (std::set<StreamFormat>{kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1}));
  ASSERT_NE(stl, nullptr);
  // The caller gets a copy: its title matches, but changing it does not reach the original header.
  EXPECT_NE(stl, header);
  EXPECT_EQ(stl->GetOriginalProgramTitle(), u"Programme");
  stl->SetOriginalProgramTitle(u"changed");
  EXPECT_EQ(header->GetOriginalProgramTitle(), u"Programme");

  CaptionTrackList without;
  without.InsertCaptionList(ListWith({1}), kStreamFormat_608_CC1, false);
  // When no list has STL metadata, the caller's pointer is left untouched, and the call still
  // returns true because formats were found.
  auto kept = std::make_shared<STLMetadata>();
  stl = kept;
  EXPECT_TRUE(without.GetStreamFormatsAndSTLMetadata(formats, stl));
  EXPECT_EQ(stl, kept);
}

TEST(CaptionTrackListTest, HashOfEqualBuilds) {
  // Builds new objects on each call, so equal hashes must come from the content and not from
  // addresses.
  auto build = [] {
    CaptionTrackList tracks;
    tracks.InsertCaptionList(ListWith({1, 2}), kStreamFormat_608_CC1, false);
    return tracks;
  };
  EXPECT_EQ(build().CalculateHash(), build().CalculateHash());
  EXPECT_NE(build().CalculateHash(), CaptionTrackList().CalculateHash());
  CaptionTrackList other;
  // The same captions under another format must hash differently, which makes the format part of
  // the hash.
  other.InsertCaptionList(ListWith({1, 2}), kStreamFormat_608_CC2, false);
  EXPECT_NE(build().CalculateHash(), other.CalculateHash());
}

}  // namespace
}  // namespace kivcaptioning
