// The containers of the exported headers (caption lists, track lists, their metadata and
// the timed-text regions and styles), every member called once from outside the library.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Hash.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectRoundTrip;
using kivcore::UTF16String;
using kivmediatypes::kFrameRate_25;
using kivmediatypes::kTicksPerSecond;
using kivmediatypes::TickTime;
using testutil::MakeLine;
using testutil::MakeSpan;
using CaptionPtr = CaptionList::CaptionPtr;

// Builds small caption lists at whole-second times and checks lookups, copies, moves, range edits,
// hashes and export preparation on them, then does the same kind of check on track lists,
// metadata, styles and regions. What recurs is ownership: for caption lists, track lists and
// regions, copy construction shares the inner objects while assignment makes new ones, and
// metadata copies get their own STL header. Several checks therefore compare pointers as well as
// values. Steps within a test build on each other, so their order matters.
TickTime Seconds(int seconds) { return TickTime(seconds * kTicksPerSecond); }

// A one-line 608 caption shown from begin to end.
CaptionPtr MakeCaption(int begin, int end, const UTF16String& text = u"text") {
  // The constructor gets no text but must leave a first paragraph with a first span, because the
  // next line dereferences both.
  auto caption = std::make_shared<Caption>(Seconds(begin), Seconds(end), nullptr, kStreamFormat_608_CC1, 32, 15);
  caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetCaptionText(text);
  // The text was set directly on the span, so the line sizes are worked out afterwards; done
  // earlier, they would not reflect it.
  caption->UpdateLineWidthAndHeightFromText(kStreamFormat_608_CC1, 32, 15);
  return caption;
}

// Three 608 captions at 10, 20 and 30 seconds, each shown for 5.
std::shared_ptr<CaptionList> ThreeCaptions() {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_608_CC1);
  // The vector type is spelled out because SetCaptions also takes a CaptionMap.
  list->SetCaptions(
      CaptionList::CaptionVector{MakeCaption(10, 15, u"a"), MakeCaption(20, 25, u"b"), MakeCaption(30, 35, u"c")});
  return list;
}

TEST(ExportedCaptionList, CaptionsAndLookups) {
  CaptionList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetBeginTime(), kivmediatypes::kTickTime_Invalid);
  const CaptionPtr first = MakeCaption(10, 15);
  const CaptionPtr second = MakeCaption(20, 25);
  // The later caption goes in first, so finding the 10-second one at index 0 shows that the list
  // orders by time and not by insertion.
  EXPECT_TRUE(list.InsertCaption(second));
  EXPECT_TRUE(list.InsertCaption(first));
  EXPECT_EQ(list.GetNumCaptions(), 2u);
  EXPECT_EQ(list.GetCaption(0), first);
  // An index past the end gives null.
  EXPECT_EQ(list.GetCaption(2), nullptr);
  EXPECT_EQ(list.GetBeginTime(), Seconds(10));
  EXPECT_EQ(list.GetEndTime(), Seconds(25));
  // The time is both input and output: 22 s falls inside the caption shown from 20 to 25, and
  // comes back as that caption's begin, 20 s.
  TickTime time = Seconds(22);
  CaptionPtr found;
  EXPECT_TRUE(list.GetCaption(time, found));
  EXPECT_EQ(found, second);
  EXPECT_EQ(time, Seconds(20));
  // Both lookups go by begin time: from 11 s, inside the first caption, the next one is the
  // second; from exactly 20 s, the previous one is the first and not the caption beginning there.
  EXPECT_EQ(list.GetNextCaption(Seconds(11)), second);
  EXPECT_EQ(list.GetPreviousCaption(Seconds(20)), first);

  CaptionList::CaptionMap map;
  list.GetCaptions(map);
  CaptionList::CaptionVector vector;
  list.GetCaptions(vector);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(vector, (CaptionList::CaptionVector{first, second}));
  list.RemoveCaption(first);
  EXPECT_EQ(list.GetNumCaptions(), 1u);
  // The map was filled before the removal and still holds both captions, so setting it brings the
  // removed one back.
  list.SetCaptions(map);
  EXPECT_EQ(list.GetNumCaptions(), 2u);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(ExportedCaptionList, CopiesMovesRangesAndWindows) {
  const auto list = ThreeCaptions();
  CaptionList shared(*list);
  EXPECT_EQ(shared.GetCaption(0), list->GetCaption(0));
  CaptionList deep;
  deep = *list;
  // Assignment makes new caption objects, yet the content hash below must still agree.
  EXPECT_NE(deep.GetCaption(0), list->GetCaption(0));
  EXPECT_EQ(deep.CalculateHash(kStreamFormat_608_CC1, true), list->CalculateHash(kStreamFormat_608_CC1, true));
  CaptionList moved(std::move(shared));
  EXPECT_EQ(moved.GetNumCaptions(), 3u);
  // The moved-from list is read on purpose: a move must leave its source empty, not just in some
  // unspecified state.
  EXPECT_TRUE(shared.IsEmpty());
  CaptionList assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetNumCaptions(), 3u);

  // The range from 20 to 40 s leaves out the caption at 10 s, and the offset of -20 s moves the
  // other two from 20 and 30 to 0 and 10 s.
  const auto clone = list->Clone(Seconds(20), Seconds(40), Seconds(-20), false);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetNumCaptions(), 2u);
  EXPECT_EQ(clone->GetBeginTime(), Seconds(0));

  CaptionList::CaptionMap window;
  TickTime windowBegin;
  TickTime windowEnd;
  // One caption on either side of the one at 20 s makes three. The window end is the begin of the
  // last caption, 30 s, not its end at 35 s.
  list->GetCaptionsMap(window, kFrameRate_25, Seconds(20), 1, 1, windowBegin, windowEnd);
  EXPECT_EQ(window.size(), 3u);
  EXPECT_EQ(windowEnd, Seconds(30));
  // One caption back from 20 s is the first, at 10 s: encoding starts 3 s before it.
  EXPECT_EQ(list->GetEarliestChunkPos(1, Seconds(20), kFrameRate_25), Seconds(7));
  // Without a frame rate the answer is 0 s, even though the same request at 25 frames gave 7 s.
  EXPECT_EQ(list->GetEarliestChunkPos(1, Seconds(20), kivmediatypes::kFrameRate_Unset), Seconds(0));

  // The range cuts into the captions at 10-15 and 20-25 s, and both go whole. The bounds are
  // widened in place: from moves back to 10 s, the begin of the first one removed, and to moves on
  // to 30 s, where the remaining caption begins.
  TickTime from = Seconds(12);
  TickTime to = Seconds(22);
  deep.ClearRange(from, to);
  EXPECT_EQ(deep.GetNumCaptions(), 1u);
  EXPECT_EQ(from, Seconds(10));
  EXPECT_EQ(to, Seconds(30));
}

TEST(ExportedCaptionList, FormatMetadataRegionsAndStyles) {
  CaptionList list;
  list.SetStreamFormat(kStreamFormat_708_Service1);
  EXPECT_EQ(list.GetStreamFormat(), kStreamFormat_708_Service1);
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 32);
  list.SetIsWideScreen(true);
  EXPECT_TRUE(list.GetIsWideScreen());
  ExpectRoundTrip(list, &CaptionList::SetSelected, &CaptionList::GetSelected, true);
  // This is a copy, so the new title reaches the list through SetMetadata and not before.
  CaptioningMetadata metadata = list.GetMetadata();
  metadata.SetTitle(u"Title");
  list.SetMetadata(metadata);
  EXPECT_EQ(list.GetMetadata().GetTitle(), u"Title");

  auto region = std::make_shared<CaptioningRegion>();
  region->SetRegionID(u"bottom");
  auto style = std::make_shared<TTMLStyleInfo>();
  // The IDs are set before the region and style are added, as the lookups below find them by ID.
  style->SetStyleID(u"s1");
  style->SetFontFamily(u"Verdana");
  list.AddRegion(region);
  list.AddStyle(style);
  EXPECT_EQ(list.GetNumRegions(), 1u);
  EXPECT_EQ(list.GetNumStyles(), 1u);
  CaptionList::RegionPtr foundRegion;
  EXPECT_TRUE(list.GetRegion(u"bottom", foundRegion));
  // The list hands back the very region that was added, so later changes to it would show in the
  // list.
  EXPECT_EQ(foundRegion, region);
  CaptionList::StylePtr foundStyle;
  EXPECT_TRUE(list.GetStyle(u"s1", foundStyle));
  EXPECT_FALSE(list.GetStyle(u"s2", foundStyle));
  std::vector<CaptionList::RegionPtr> regions;
  list.GetRegions(regions);
  std::vector<CaptionList::StylePtr> styles;
  list.GetStyles(styles);
  EXPECT_EQ(regions.size(), 1u);
  EXPECT_EQ(styles, std::vector<CaptionList::StylePtr>{style});
}

TEST(ExportedCaptionList, WholeListJSONAndExportPreparation) {
  const auto list = ThreeCaptions();
  list->GetCaption(1)->SetFontFamily(u"Verdana");
  std::set<UTF16String> fonts;
  list->GetUsedFontFamilyNameSet(fonts);
  EXPECT_EQ(fonts.count(u"Verdana"), 1u);

  const auto read = CaptionList::FromJSON(list->ToJSON());
  ASSERT_NE(read, nullptr);
  // Compared before the styling is stripped below, since that changes the original list.
  EXPECT_EQ(read->CalculateHash(kStreamFormat_608_CC1, true), list->CalculateHash(kStreamFormat_608_CC1, true));

  list->StripCaptionTextStyling(true);
  // Cleared first, so that a Verdana left over from the earlier call cannot decide the second
  // check.
  fonts.clear();
  list->GetUsedFontFamilyNameSet(fonts);
  EXPECT_EQ(fonts.count(u"Verdana"), 0u);

  auto stl = std::make_shared<STLMetadata>();
  // After this call the list's stream format and row length must match the header, replacing what
  // the list was built with.
  list->UpdateForSTLExport(32, 15, stl);
  EXPECT_EQ(list->GetStreamFormat(), stl->GetDisplayStandardCode());
  EXPECT_EQ(list->GetMetadata().GetMaxCharactersInRow(), stl->GetMaximumNumberOfDisplayableCharacters());
}

TEST(ExportedCaptionTrackList, ListsByFormat) {
  const auto closed = ThreeCaptions();
  auto stl = std::make_shared<STLMetadata>();
  stl->SetOriginalProgramTitle(u"Programme");
  auto teletext = ThreeCaptions();
  // Attaches the header to this list and not to the closed one, so the title found through the
  // track list below must come from here.
  teletext->UpdateForSTLExport(32, 15, stl);

  CaptionTrackList tracks;
  EXPECT_TRUE(tracks.IsEmpty());
  tracks.InsertCaptionList(closed, kStreamFormat_608_CC1, false);
  tracks.InsertCaptionList(teletext, kStreamFormat_Teletext_Level1, false);
  // An empty list is not kept, so the size stays at 2 and the 708 service is missing from the
  // formats.
  tracks.InsertCaptionList(std::make_shared<CaptionList>(), kStreamFormat_708_Service1, false);
  EXPECT_EQ(tracks.Size(), 2u);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1), closed);
  CaptionTrackList::TrackMap map;
  EXPECT_TRUE(tracks.GetCaptionTracks(map));
  EXPECT_EQ(map.size(), 2u);
  std::set<StreamFormat> formats;
  EXPECT_TRUE(tracks.GetStreamFormats(formats));
  EXPECT_EQ(formats, (std::set<StreamFormat>{kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1}));
  std::shared_ptr<STLMetadata> header;
  EXPECT_TRUE(tracks.GetStreamFormatsAndSTLMetadata(formats, header));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetOriginalProgramTitle(), u"Programme");

  CaptionTrackList shared(tracks);
  EXPECT_EQ(shared.GetCaptionList(kStreamFormat_608_CC1), closed);
  CaptionTrackList deep;
  deep = tracks;
  // Assignment clones the lists, unlike the copy above, and the hash still matches because it goes
  // by content.
  EXPECT_NE(deep.GetCaptionList(kStreamFormat_608_CC1), closed);
  EXPECT_EQ(deep.CalculateHash(), tracks.CalculateHash());
  CaptionTrackList moved(std::move(shared));
  CaptionTrackList assigned;
  assigned = std::move(moved);
  // The list is removed from the moved-to object, while tracks keeps its own, so the second
  // removal finds nothing and the two hashes part.
  EXPECT_TRUE(assigned.RemoveCaptionList(kStreamFormat_608_CC1));
  EXPECT_FALSE(assigned.RemoveCaptionList(kStreamFormat_608_CC1));
  EXPECT_NE(assigned.CalculateHash(), tracks.CalculateHash());
}

TEST(ExportedCaptioningMetadata, OwnFieldsHeaderAndHash) {
  using M = CaptioningMetadata;
  M m;
  ExpectRoundTrip(m, &M::SetTitle, &M::GetTitle, UTF16String(u"Title"));
  ExpectRoundTrip(m, &M::SetData, &M::GetData, UTF16String(u"Data"));
  ExpectRoundTrip(m, &M::SetLanguageCode, &M::GetLanguageCode, kCaptioningLanguageCode_French);
  ExpectRoundTrip(m, &M::SetLanguageGroup, &M::GetLanguageGroup, kCaptioningLanguageGroup_LatinGreek);
  ExpectRoundTrip(m, &M::SetMaxCharactersInRow, &M::GetMaxCharactersInRow, 37);
  ExpectRoundTrip(m, &M::SetMaxNumberOfRow, &M::GetMaxNumberOfRow, 11);
  ExpectRoundTrip(m, &M::SetDescription, &M::GetDescription, UTF16String(u"Description"));
  ExpectRoundTrip(m, &M::SetCopyright, &M::GetCopyright, UTF16String(u"Copyright"));
  ExpectRoundTrip(m, &M::SetLanguage, &M::GetLanguage, UTF16String(u"fr"));
  ExpectRoundTrip(m, &M::SetTimeBase, &M::GetTimeBase, kTimeBase_Clock);
  ExpectRoundTrip(m, &M::SetEasyReader, &M::GetEasyReader, true);
  ExpectRoundTrip(m, &M::SetSMPTEBeginTime, &M::GetSMPTEBeginTime, std::int64_t(1234));
  m.SetCaptionsAreaByPercent(90);
  // 90 percent is kept as a ratio: 90 / 100 = 0.9.
  EXPECT_FLOAT_EQ(m.GetCaptionsAreaRatio(), 0.9f);

  TickTime begin;
  UTF16String type;
  UTF16String encoding;
  // A fresh object has no SMPTE data and says so by returning false.
  EXPECT_FALSE(M().GetSMPTEData(begin, type, encoding));
  m.SetSMPTEData(Seconds(1), u"image/png", u"Base64");
  EXPECT_TRUE(m.GetSMPTEData(begin, type, encoding));
  EXPECT_EQ(begin, Seconds(1));
  EXPECT_EQ(type, u"image/png");
  EXPECT_EQ(encoding, u"Base64");

  // With a header attached, the header holds the shared fields; a copy gets its own header.
  auto stl = std::make_shared<STLMetadata>();
  stl->SetOriginalProgramTitle(u"Programme");
  m.SetSTLMetadata(stl);
  EXPECT_EQ(m.GetSTLMetadata(), stl);
  // The title set earlier on the metadata itself was "Title"; once a header is attached, its title
  // is the one read, and the write below goes through to it.
  EXPECT_EQ(m.GetTitle(), u"Programme");
  m.SetTitle(u"Renamed");
  EXPECT_EQ(stl->GetOriginalProgramTitle(), u"Renamed");
  const M copy(m);
  EXPECT_NE(copy.GetSTLMetadata(), stl);
  EXPECT_EQ(copy.GetTitle(), u"Renamed");
  M assigned;
  assigned = m;
  EXPECT_TRUE(assigned == m);
  M moved(std::move(assigned));
  M moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_TRUE(moveAssigned == m);

  // A new mixer state for every call, so a result depends on the given metadata alone and not on
  // earlier calls.
  const auto hash = [](const M& metadata) {
    kivcore::utility::HashValueMixerState state;
    UpdateMetadataHash(state, metadata);
    return state.Result();
  };
  EXPECT_EQ(hash(copy), hash(m));
  // Changes the header that m points to. The copy made above has its own header and keeps the old
  // publisher, so hashes that were equal a line earlier now differ.
  stl->SetPublisher(u"Publisher");
  EXPECT_NE(hash(copy), hash(m));
}

TEST(ExportedTTMLStyleInfo, AttributesRatioAndMerge) {
  using T = TTMLStyleInfo;
  T style;
  style.SetStyleID(u"s1");
  UTF16String id;
  style.GetStyleID(id);
  EXPECT_EQ(id, u"s1");
  // The Has...Read flags start false and turn true when a value is set, which tells a set
  // attribute from a default.
  EXPECT_FALSE(style.HasForegroundColorRead());
  ExpectRoundTrip(style, &T::SetForegroundColor, &T::GetForegroundColor, kCaptioningColor_Yellow);
  ExpectRoundTrip(style, &T::SetBackgroundColor, &T::GetBackgroundColor, kCaptioningColor_Blue);
  ExpectRoundTrip(style, &T::SetFontFamily, &T::GetFontFamily, UTF16String(u"Verdana"));
  ExpectRoundTrip(style, &T::SetUnderlined, &T::GetUnderlined, true);
  ExpectRoundTrip(style, &T::SetItalic, &T::GetItalic, true);
  ExpectRoundTrip(style, &T::SetBold, &T::GetBold, true);
  ExpectRoundTrip(style, &T::SetTextAlignment, &T::GetTextAlignment, kTtmlTextAlignment_Right);
  EXPECT_TRUE(style.HasForegroundColorRead() && style.HasBackgroundColorRead() && style.HasUnderlinedRead() &&
              style.HasItalicRead() && style.HasBoldRead() && style.HasTextAlignment());
  // Still false after the other setters ran, so the edge has a flag of its own.
  EXPECT_FALSE(style.HasEdgeRead());
  style.SetEdgeData(kCaptioningColor_Red, 5.0f, true);
  EXPECT_TRUE(style.HasEdgeRead());
  CaptioningColor edge;
  // Width and the percent flag start at values other than the expected ones, so the checks show
  // that GetEdgeData wrote them.
  float width = 0.0f;
  bool widthInPercent = false;
  style.GetEdgeData(edge, width, widthInPercent);
  EXPECT_EQ(edge, kCaptioningColor_Red);
  EXPECT_EQ(width, 5.0f);
  EXPECT_TRUE(widthInPercent);

  bool inPercent = false;
  EXPECT_FLOAT_EQ(T().GetLineHeightToTextRatio(40.0f), 1.5f);
  style.SetFontSize(40.0f, false);
  style.SetLineHeight(60.0f, false);
  EXPECT_EQ(style.GetFontSize(inPercent), 40.0f);
  EXPECT_FALSE(inPercent);
  EXPECT_EQ(style.GetLineHeight(inPercent), 60.0f);
  // Line height over font size, 60 / 40 = 1.5. A fresh style with neither set gives the same 1.5
  // above.
  EXPECT_FLOAT_EQ(style.GetLineHeightToTextRatio(40.0f), 1.5f);

  T copy(style);
  EXPECT_TRUE(copy == style);
  T other;
  // Given an ID before the assignment to show that assigning copies the attributes but leaves the
  // target's own ID in place.
  other.SetStyleID(u"s2");
  other = style;
  other.GetStyleID(id);
  EXPECT_EQ(id, u"s2");
  // Merging into an empty style must carry over enough to make it equal to the source.
  auto merged = std::make_shared<T>();
  merged->UpdateFromStyle(std::make_shared<T>(style));
  EXPECT_TRUE(*merged == style);
}

TEST(ExportedCaptioningRegion, FieldsCopiesAndMerge) {
  using R = CaptioningRegion;
  R region;
  ExpectRoundTrip(region, &R::SetRegionID, &R::GetRegionID, UTF16String(u"r1"));
  ExpectRoundTrip(region, &R::SetBeginTime, &R::GetBeginTime, Seconds(1));
  ExpectRoundTrip(region, &R::SetEndTime, &R::GetEndTime, Seconds(9));
  ExpectRoundTrip(region, &R::SetRegionDisplayAlignment, &R::GetRegionDisplayAlignment, kRegionDisplayAlignment_Center);
  ExpectRoundTrip(region, &R::SetRegionTextAlignment, &R::GetRegionTextAlignment, kTtmlTextAlignment_Left);
  ExpectRoundTrip(region, &R::SetMultiLineTextAlignment, &R::GetMultiLineTextAlignment, kTtmlTextAlignment_Center);
  ExpectRoundTrip(region, &R::SetPrintDirection, &R::GetPrintDirection, kPrintDirection_RightToLeft);
  ExpectRoundTrip(region, &R::SetScrollDirection, &R::GetScrollDirection, kScrollDirection_TopToBottom);
  // Setting display to false still counts as read: HasDisplayRead reports that a value was given,
  // not what it is.
  ExpectRoundTrip(region, &R::SetDisplay, &R::GetDisplay, false);
  EXPECT_TRUE(region.HasPrintDirectionRead() && region.HasScrollDirectionRead() && region.HasDisplayRead());
  interfacetest::ExpectRegionAreaRoundTrip(region);
  std::shared_ptr<TTMLStyleInfo> style;
  EXPECT_FALSE(region.GetRegionStyleInfo(style));
  region.SetRegionStyleInfo(std::make_shared<TTMLStyleInfo>());
  // From here style points to the style object the region holds; the last check reads it.
  EXPECT_TRUE(region.GetRegionStyleInfo(style));

  // A copy shares the style, an assignment gets its own; a merge onto a shared style shows
  // through every holder.
  const R shared(region);
  EXPECT_TRUE(shared == region);
  R own;
  own = region;
  // Nothing was changed after the assignment, yet the two are unequal, so == cannot be used to
  // confirm that a region was assigned.
  EXPECT_FALSE(own == region);
  auto bold = std::make_shared<R>();
  auto boldStyle = std::make_shared<TTMLStyleInfo>();
  boldStyle->SetBold(true);
  bold->SetRegionStyleInfo(boldStyle);
  // Copy construction makes target share its style with region. The merge sets bold on that one
  // object, so it shows through style although region itself was not touched.
  auto target = std::make_shared<R>(region);
  target->UpdateFromRegion(bold);
  EXPECT_TRUE(style->GetBold());
}

}  // namespace
}  // namespace kivcaptioning
