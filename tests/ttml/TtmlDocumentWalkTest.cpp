// The document's time line: caption windows between time points, and the clean-up after.
#include "ttml/read/TtmlDocumentWalk.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// The points go in unsorted and the windows come out in order of time. Three points make two
// windows, 1 to 2 and 2 to 3 seconds; a single point has no neighbour and makes none.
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

// Both paths show a paragraph in every window it is active in, also where another overlaps
// it. Windows that show nothing are no captions.
TEST(TtmlDocumentWalkTest, OverlappingParagraphsAndTheWindowsTheyShowIn) {
  // The time points are 1, 2, 3, 4, 6 and 7 seconds, which makes five windows. Nothing is active
  // between 4 and 6, so that window is absent from the four lines expected.
  const std::string doc =
      "<tt xmlns='http://www.w3.org/ns/ttml'><body><div><p begin='1s' end='3s'>one</p>"
      "<p begin='2s' end='4s'>two</p><p begin='6s' end='7s'>later</p></div></body></tt>";
  // Times are in milliseconds. Paragraphs active in the same window share a line, divided by a bar
  // and in document order.
  const char* const expected =
      "1000-2000 t0: [one]\n"
      "2000-3000 t0: [one] | [two]\n"
      "3000-4000 t0: [two]\n"
      "6000-7000 t0: [later]\n";
  for (const bool newer : {false, true}) {
    const DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(DumpCaptions(*r.list), expected) << newer;
  }
}

// Small documents that both paths must read into the same captions.
TEST(TtmlDocumentWalkTest, BothPathsGiveTheSameCaptions) {
  const std::string open = "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'>";
  // Defines a and b but no region called bottom, so a case that names bottom refers to nothing
  // even though other regions exist.
  const std::string regions =
      "<head><layout><region xml:id='a' tts:origin='0% 0%'/><region xml:id='b' tts:origin='0% 50%'/></layout></head>";
  struct Case {
    const char* name;
    std::string doc;
    const char* expected;
  };
  // A paragraph is not lost because its region is undefined or differs from its division's.
  // Missing times are filled from what is around: the body's dur of 4s ends the first untimed
  // paragraph at 4000, and the end of Y at 6s ends the other untimed X, which is split at 2000
  // where Y begins. With no times at all the caption lasts 86399000 ms, one second short of a day.
  const Case cases[] = {
      {"a region no region element defines, without regions",
       open + "<body><div region='bottom'><p begin='1s' end='2s'>X</p></div></body></tt>", "1000-2000 t0: [X]\n"},
      {"a region no region element defines, beside others",
       open + regions + "<body><div region='bottom'><p begin='1s' end='2s'>X</p></div></body></tt>",
       "1000-2000 t0: [X]\n"},
      {"a paragraph in another region than its division's",
       open + regions + "<body><div region='a'><p region='b' begin='1s' end='2s'>X</p></div></body></tt>",
       "1000-2000 t0: [X]\n"},
      {"overlapping paragraphs",
       open + "<body><div><p begin='1s' end='9s'>A</p><p begin='3s' end='5s'>B</p></div></body></tt>",
       "1000-3000 t0: [A]\n3000-5000 t0: [A] | [B]\n5000-9000 t0: [A]\n"},
      {"no timing, the document's extent", open + "<body dur='4s'><div><p>X</p></div></body></tt>",
       "0-4000 t0: [X]\n"},
      {"no timing at all, as long as a caption may last (longer than the day the walk covers)",
       open + "<body><div><p>X</p></div></body></tt>", "0-86399000 t0: [X]\n"},
      {"no timing on one paragraph, the end of the last timed content",
       open + "<body><div><p>X</p><p begin='2s' end='6s'>Y</p></div></body></tt>",
       "0-2000 t0: [X]\n2000-6000 t0: [X] | [Y]\n"},
  };
  for (const Case& c : cases) {
    for (const bool newer : {false, true}) {
      const DecodeResult r = Decode(c.doc, newer);
      ASSERT_TRUE(r.ok) << c.name;
      EXPECT_EQ(DumpCaptions(*r.list), c.expected) << c.name << (newer ? ", newer" : ", older");
    }
  }
}

TEST(TtmlDocumentWalkTest, CleanUpDropsEmptyCaptionsAndEndsAnOpenLastOne) {
  // Makes a caption with one paragraph of one span. Times are in seconds, and a negative end
  // stands for an open caption, which gets the end of the root window. Empty words still give a
  // paragraph and a span, unlike a caption with no paragraph at all.
  auto text = [](double begin, double end, const char16_t* words) {
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(Seconds(begin));
    caption->SetEndTime(end < 0 ? kTtmlRootWindowEnd : Seconds(end));
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(words);
    paragraph->AppendCaptionTextSpan(span);
    caption->AppendCaptionTextParagraph(paragraph);
    return caption;
  };
  // The limit is asked for with a stream format, so the lists below are given the same format;
  // otherwise the clean-up could work with another limit.
  const kivmediatypes::TickTime longest = GetMaximumCaptionDuration(kStreamFormat_608_CC1);
  {
    // After a gap, open content lasts as long as a caption may.
    CaptionList list;
    list.SetStreamFormat(kStreamFormat_608_CC1);
    (void)list.InsertCaption(text(1, 2, u"x"));
    // Has no paragraph, so it is dropped. That leaves a gap from 2 to 5 seconds, and the last
    // caption counts as new content although its text is x again.
    auto empty = std::make_shared<Caption>();
    empty->SetBeginTime(Seconds(3));
    empty->SetEndTime(Seconds(4));
    (void)list.InsertCaption(empty);
    (void)list.InsertCaption(text(5, -1, u"x"));
    CleanUpCaptionList(list);
    ASSERT_EQ(list.GetNumCaptions(), 2u);
    // The open caption has moved from index 2 to index 1 and ends at its own begin plus the limit,
    // not at the root window's end.
    EXPECT_EQ(list.GetCaption(1)->GetEndTime(), Seconds(5) + longest);
  }
  {
    // Right after timed content: what only goes on showing ends with it, and so do paragraphs
    // without text; what is new lasts.
    for (const char16_t* words : {u"x", u"", u"y"}) {
      // Both captions meet at 2 seconds. The second one repeats the text, has none, or brings a
      // new one.
      CaptionList list;
      list.SetStreamFormat(kStreamFormat_608_CC1);
      (void)list.InsertCaption(text(1, 2, u"x"));
      (void)list.InsertCaption(text(2, -1, words));
      CleanUpCaptionList(list);
      // The first character of an empty text is its terminator, which is not y either, so the
      // empty text is counted with the repeated one.
      const bool same = words[0] != u'y';
      // A repeated or empty open caption disappears and leaves the first caption alone; a new text
      // stays as a second caption.
      ASSERT_EQ(list.GetNumCaptions(), same ? 1u : 2u);
      if (!same) {
        EXPECT_EQ(list.GetCaption(1)->GetEndTime(), Seconds(2) + longest);
      }
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
