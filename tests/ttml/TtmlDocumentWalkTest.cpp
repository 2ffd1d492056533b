// The document's time line: caption windows between time points, and the clean-up after.
#include "ttml/read/TtmlDocumentWalk.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(TtmlDocumentWalkTest, EachPairOfNeighbouringPointsIsOneWindow) {
  CaptionList list;
  CreateCaptionWindows({Seconds(3), Seconds(1), Seconds(2)}, list);
  ASSERT_EQ(list.GetNumCaptions(), 2u);
  EXPECT_EQ(list.GetCaption(0)->GetBeginTime(), Seconds(1));
  EXPECT_EQ(list.GetCaption(0)->GetEndTime(), Seconds(2));
  EXPECT_EQ(list.GetCaption(1)->GetEndTime(), Seconds(3));
  CaptionList one;
  CreateCaptionWindows({Seconds(1)}, one);
  EXPECT_EQ(one.GetNumCaptions(), 0u);
}

// The older path shows a paragraph in every window it is active in; the newer path puts it
// in the caption that begins with it alone. Windows that show nothing are no captions.
TEST(TtmlDocumentWalkTest, OverlappingParagraphsAndTheWindowsTheyShowIn) {
  const std::string doc =
      "<tt xmlns='http://www.w3.org/ns/ttml'><body><div><p begin='1s' end='3s'>one</p>"
      "<p begin='2s' end='4s'>two</p><p begin='6s' end='7s'>later</p></div></body></tt>";
  const char* const expected[] = {
      "1000-2000 t0: [one]\n"
      "2000-3000 t0: [one] | [two]\n"
      "3000-4000 t0: [two]\n"
      "6000-7000 t0: [later]\n",
      "1000-2000 t0: [one]\n"
      "2000-3000 t0: [two]\n"
      "6000-7000 t0: [later]\n",
  };
  for (const bool newer : {false, true}) {
    const DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(DumpCaptions(*r.list), expected[newer]) << newer;
  }
}

TEST(TtmlDocumentWalkTest, CleanUpDropsEmptyCaptionsAndEndsAnOpenLastOneAfterAFrame) {
  auto text = [](double begin, double end) {
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(Seconds(begin));
    caption->SetEndTime(end < 0 ? kTtmlRootWindowEnd : Seconds(end));
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(u"x");
    paragraph->AppendCaptionTextSpan(span);
    caption->AppendCaptionTextParagraph(paragraph);
    return caption;
  };
  for (const bool older : {true, false}) {
    CaptionList list;
    (void)list.InsertCaption(text(1, 2));
    auto empty = std::make_shared<Caption>();
    empty->SetBeginTime(Seconds(3));
    empty->SetEndTime(Seconds(4));
    (void)list.InsertCaption(empty);
    (void)list.InsertCaption(text(5, -1));
    CleanUpCaptionList(list, older, kivmediatypes::kFrameRate_25);
    ASSERT_EQ(list.GetNumCaptions(), 2u) << older;
    const kivmediatypes::TickTime lastEnd =
        older ? Seconds(5) + kivmediatypes::TickTime(1, kivmediatypes::kFrameRate_25) : kTtmlRootWindowEnd;
    EXPECT_EQ(list.GetCaption(1)->GetEndTime(), lastEnd) << older;
  }
}

}  // namespace
}  // namespace kivcaptioning::test
