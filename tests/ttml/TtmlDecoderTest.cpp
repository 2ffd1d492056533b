/*
 * Decodes small timed-text documents and compares the resulting caption lists with expected texts.
 * Documents go through the Decode helper, which selects the older or the newer reading path and,
 * for the older one, serial or parallel work, or straight into a TtmlDecoder where the document
 * itself is looked at afterwards. The lists are then compared as a dump of times and span texts,
 * as JSON where two decodings must agree, or as span styles. Where the two paths are known to give
 * different results, each has its own expected text.
 */
#include "ttml/read/TtmlDecoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "kivcore/Threads.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// The frame rate is 30 * 1000/1001, so one second of timecode, 30 frames, lasts 1.001 s:
// 00:00:01;00 to 00:00:02;00 becomes 1001 to 2002 ms. Times written with an s are plain seconds
// and are not stretched, so 3s with a dur of 1.5s gives 3000 to 4500.
const char kStyled[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tt xmlns="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling"
    xmlns:ttp="http://www.w3.org/ns/ttml#parameter" ttp:frameRate="30" ttp:frameRateMultiplier="1000 1001"
    ttp:dropMode="dropNTSC" ttp:timeBase="smpte">
  <head>
    <styling>
      <style xml:id="s1" tts:color="yellow" tts:fontFamily="Arial"/>
      <style xml:id="s2" style="s1" tts:fontWeight="bold"/>
    </styling>
    <layout>
      <region xml:id="top" tts:origin="10% 10%" tts:extent="80% 20%" tts:displayAlign="before"/>
      <region xml:id="bottom" tts:origin="10% 70%" tts:extent="80% 20%" tts:displayAlign="after"/>
    </layout>
  </head>
  <body>
    <div>
      <p begin="00:00:01;00" end="00:00:02;00" region="bottom" style="s2">One <span tts:fontStyle="italic">two</span></p>
      <p begin="3s" dur="1.5s" region="top"><span tts:color="#FF000080">three</span><br/>four</p>
      <p begin="5s" end="6s" region="bottom">five <span>six</span> <span>seven</span></p>
    </div>
  </body>
</tt>)";

std::string Json(const CaptionList& list) { return list.ToJSON(); }

TEST(TtmlDecoderTest, BothPathsReadStylesRegionsAndTimes) {
  for (bool newer : {false, true}) {
    DecodeResult r = Decode(kStyled, newer);
    ASSERT_TRUE(r.ok) << newer;
    EXPECT_EQ(r.display.GetType(), kivmediatypes::kTimeDisplay_30DropTimecode);
    const std::string dump = DumpCaptions(*r.list);
    // The line break element shows as the bar between "three" and "four". The blank between the
    // spans "six" and "seven" ends up on "six", and no span of its own is made for it.
    EXPECT_EQ(dump,
              "1001-2002 t0: [One ] [two]\n"
              "3000-4500 t0: [three] | [four]\n"
              "5000-6000 t0: [five ] [six ] [seven]\n")
        << (newer ? "newer" : "older");
  }
}

TEST(TtmlDecoderTest, WhiteSpaceBetweenInlineContentIsOneBlank) {
  const std::string doc = R"(<tt xmlns="http://www.w3.org/ns/ttml"><body><div>
    <p begin="1s" end="2s"><span>Hello</span> <span>world</span></p>
    <p begin="2s" end="3s">  <span>Hello</span>
       world  </p>
    <p begin="3s" end="4s">a
       <span>b</span><br/>  c</p></div></body></tt>)";
  // Indexed by the newer flag, so the first row is the older path. A bar marks the border between
  // two spans. Only the second paragraph differs: the older path keeps "Hello " and "world" apart,
  // while the newer one delivers them as a single span.
  const std::string texts[2][3] = {
      {"Hello |world", "Hello |world", "a |b|c"},
      {"Hello |world", "Hello world", "a |b|c"},
  };
  for (bool newer : {false, true}) {
    DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.list->GetNumCaptions(), 3u) << DumpCaptions(*r.list);
    for (std::size_t i = 0; i < 3; ++i) {
      std::string joined;
      const auto caption = r.list->GetCaption(i);
      for (std::size_t p = 0; p < caption->GetNumParagraphs(); ++p) {
        const auto paragraph = caption->GetCaptionTextParagraph(p);
        for (std::size_t s = 0; s < paragraph->GetNumSpans(); ++s) {
          const auto span = paragraph->GetCaptionTextSpan(s);
          // Line breaks and empty spans are passed over, so the comparison covers only spans that
          // carry text.
          if (span->GetIsLineBreak() || span->IsEmpty()) continue;
          if (!joined.empty()) joined += "|";
          joined += N(span->GetSpanText());
        }
      }
      EXPECT_EQ(joined, texts[newer][i]) << i << (newer ? " newer" : " older");
    }
  }
}

TEST(TtmlDecoderTest, NewerPathTimesContentFromItsParent) {
  const std::string doc = R"(<tt xmlns="http://www.w3.org/ns/ttml"><body><div begin="10s">
    <p begin="5s" end="7s">late</p></div></body></tt>)";
  for (bool newer : {false, true}) {
    DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    // The paragraph's times count from the begin of its div on both paths: 10 s + 5 s = 15000 ms
    // and 10 s + 7 s = 17000 ms.
    EXPECT_EQ(DumpCaptions(*r.list), "15000-17000 t0: [late]\n") << newer;
  }
}

TEST(TtmlDecoderTest, CaptionTypesFromRegionIds) {
  const std::string doc = R"(<tt xmlns="http://www.w3.org/ns/ttml"
      xmlns:smpte="http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt"
      xmlns:m608="http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608">
    <head><metadata><smpte:information m608:channel="CC3"/></metadata>
      <layout><region xml:id="rollup3"/><region xml:id="paint"/></layout></head>
    <body><div><p region="rollup3" begin="1s" end="2s">up</p>
      <p region="paint" begin="3s" end="4s">on</p></div></body></tt>)";
  for (bool newer : {false, true}) {
    DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    // The stream format follows the channel attribute in the metadata, here CC3. The regions carry
    // nothing but an id, so the differing types in the dump, t2 for rollup3 and t4 for paint, can
    // come only from the ids.
    EXPECT_EQ(r.list->GetStreamFormat(), kStreamFormat_608_CC3);
    EXPECT_EQ(DumpCaptions(*r.list), "1000-2000 t2: [up]\n3000-4000 t4: [on]\n") << newer;
  }
}

// Counts reports and answers stop once `stopAfter` questions were asked.
class Progress : public kivcore::ProgressCallbacks {
 public:
  // The default of -1 never asks for a stop, which makes the object a plain counter of reports.
  explicit Progress(int stopAfter = -1) : mStopAfter(stopAfter) {}
  void BeginProgress(const kivcore::UTF16String&) override {}
  void UpdateProgress(int, int total) override {
    ++mReports;
    // Keeps the total of the latest report, which the test compares with the number of reports.
    mTotal = total;
  }
  void EndProgress() override {}
  // The count is compared before it is raised: with 0 the very first question is answered with
  // stop, with 3 the first three are answered no and the fourth yes. A negative limit ends the
  // expression early, so nothing is counted.
  bool IsCancelRequested() override { return mStopAfter >= 0 && mQuestions++ >= mStopAfter; }
  int mReports = 0;
  int mTotal = 0;

 private:
  int mStopAfter;
  int mQuestions = 0;
};

TEST(TtmlDecoderTest, StoppedReadFailsAndKeepsNothing) {
  for (bool newer : {false, true}) {
    for (int stopAfter : {0, 3}) {
      Progress progress(stopAfter);
      DecodeResult r = Decode(kStyled, newer, true, 0, 0, &progress);
      // A stopped read must not leave a partial result: besides the captions, the regions and
      // styles of the list have to be gone too, wherever the stop came.
      EXPECT_FALSE(r.ok) << newer << stopAfter;
      EXPECT_TRUE(r.list->IsEmpty()) << newer << stopAfter;
      EXPECT_EQ(r.list->GetNumRegions(), 0u);
      EXPECT_EQ(r.list->GetNumStyles(), 0u);
    }
    Progress progress;
    DecodeResult r = Decode(kStyled, newer, true, 0, 0, &progress);
    EXPECT_TRUE(r.ok);
    EXPECT_GT(progress.mReports, 0);
    // The older path reports once for each step of its announced total, while the newer path makes
    // three reports for this document whatever the total says.
    EXPECT_EQ(progress.mReports, newer ? 3 : progress.mTotal) << newer;
  }
}

// The older path's intervals belong to one decoding: afterwards the document's nodes hold
// none, and the same document decodes again to the same list.
TEST(TtmlDecoderTest, TheOlderPathLeavesNoIntervalsBehind) {
  for (bool serial : {true, false}) {
    ScopedSerialDecode mode(serial);
    // Made once outside the rounds, because the second decoding must meet the very nodes the first
    // one worked on. The decoder and the list are new in each round.
    TestDocument document(kStyled);
    ASSERT_TRUE(document.Get());
    std::string first;
    for (int round = 0; round < 2; ++round) {
      TtmlDecoder decoder(document.Get(), 0, 0);
      auto list = std::make_shared<CaptionList>();
      ASSERT_TRUE(decoder.Decode(list, nullptr));
      // The first round only sets the text to compare with; the comparison gains its meaning in
      // the second, where leftovers of the first would change the list.
      if (round == 0) first = Json(*list);
      EXPECT_EQ(Json(*list), first) << serial;
      xercesc::DOMNodeList* paragraphs = document.Get()->getElementsByTagNameNS(ttml::kTTNamespace, ttml::kP);
      // The count is required first, because with an empty node list the loop below would pass
      // without looking at a single node.
      ASSERT_EQ(paragraphs->getLength(), 3u);
      for (XMLSize_t i = 0; i < paragraphs->getLength(); ++i) EXPECT_EQ(GetNodeUserData(paragraphs->item(i)), nullptr);
    }
  }
}

// Each thread count (0: one a processor) without and with comments among the elements, nodes
// the private copies do not carry; one case at a time is what the helgrind run takes.
class TtmlParallelDecodeTest : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(TtmlParallelDecodeTest, EqualsSerial) {
  const auto [threads, comments] = GetParam();
  const std::string note = comments ? "<!-- note -->" : "";
  std::string doc = R"(<tt xmlns="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling">
    <head>)" + note + R"(<styling><style xml:id="s" tts:color="cyan"/></styling>
    <layout>)" + note + R"(<region xml:id="a" tts:origin="10% 10%" tts:extent="80% 30%"/>
      <region xml:id="b" tts:origin="10% 60%" tts:extent="80% 30%"/></layout></head><body><div>)";
  // Paragraph i lasts 1 + i % 3 seconds and the regions alternate, so neighbours overlap: number 1
  // runs from 1 s to 3 s in region a, number 2 from 2 s to 5 s in region b. Overlaps cut the time
  // into more captions than there are paragraphs, which the check for more than 300 relies on.
  for (int i = 0; i < 300; ++i) {
    // Puts a comment before every seventh paragraph, starting with the first, when the case asks
    // for comments; otherwise the note is empty and adds nothing.
    if (i % 7 == 0) doc += note;
    doc += "<p region='" + std::string(i % 2 ? "a" : "b") + "' begin='" + std::to_string(i) + "s' end='" +
           std::to_string(i + 1 + i % 3) + "s' style='s'>Line " + std::to_string(i) +
           " <span tts:fontStyle='italic'>" + std::to_string(i * 7) + "</span></p>";
  }
  doc += "</div></body></tt>";
  // The serial result on the older path is the measure for all parallel runs below.
  const DecodeResult serial = Decode(doc, false, true);
  ASSERT_TRUE(serial.ok);
  ASSERT_GT(serial.list->GetNumCaptions(), 300u);
  const std::string expected = Json(*serial.list);
  const std::size_t previous = kivcore::threads::SetTaskRunnerThreadCount(threads);
  // Threads may interleave differently from run to run, so one equal result would say little; each
  // of the three must match.
  for (int repeat = 0; repeat < 3; ++repeat) {
    const DecodeResult parallel = Decode(doc, false, false);
    ASSERT_TRUE(parallel.ok);
    EXPECT_EQ(Json(*parallel.list), expected);
  }
  kivcore::threads::SetTaskRunnerThreadCount(previous);
}

// Four thread counts, each with and without comments, make eight cases.
INSTANTIATE_TEST_SUITE_P(ThreadCounts, TtmlParallelDecodeTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 8u, 0u), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<TtmlParallelDecodeTest::ParamType>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so they are put together from the parameters: 2 with comments
                           // becomes 2ThreadsWithComments, and 0 becomes AllProcessors.
                           const std::size_t threads = std::get<0>(info.param);
                           return (threads ? std::to_string(threads) + "Threads" : std::string("AllProcessors")) +
                                  (std::get<1>(info.param) ? "WithComments" : "");
                         });

// A null document is accepted by the constructor, and both calls then answer false. A root in the
// right namespace is not enough either: it has to be tt, not body.
TEST(TtmlDecoderTest, DecoderWithoutDocumentOrTtRoot) {
  TtmlDecoder none(nullptr, 0, 0);
  auto list = std::make_shared<CaptionList>();
  EXPECT_FALSE(none.Decode(list, nullptr));
  EXPECT_FALSE(none.HasTimedTextRoot());
  TestDocument other("<body xmlns='http://www.w3.org/ns/ttml'/>");
  EXPECT_FALSE(TtmlDecoder(other.Get(), 0, 0).HasTimedTextRoot());
}

TEST(TtmlDecoderTest, BodyOnlyDocumentsShowTheirContent) {
  // With no head there is no region to name, yet on the older path the paragraph still shows, with
  // its own times.
  const DecodeResult r = Decode("<tt xmlns='http://www.w3.org/ns/ttml'><body><p begin='1s' end='2s'>x</p></body></tt>",
                                false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(DumpCaptions(*r.list), "1000-2000 t0: [x]\n");
}

// A region inside the body leaves with it, and a region inside another with the outer one:
// each must be released once, or the copy's nodes form a loop and the read never ends.
TEST(TtmlDecoderTest, RegionsInsideTheBodyOrAnotherRegionEndTheRead) {
  const std::string tt = "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'>";
  const std::string paragraphs = "<p begin='1s' end='2s' region='r1'>x</p><p begin='3s' end='4s' region='r2'>z</p>"
                                 "<p begin='4s' end='5s'>y</p>";
  // The older path shows nothing for a paragraph that names a region inside the body, nor for one
  // that names no region while others exist; the newer path shows both. With r2 nested in r1, the
  // older path gives "z" twice in one caption and the newer path once. The regions u1 and u2 are
  // named by no paragraph, so they go through the release of unused regions as a nested pair.
  const struct {
    std::string doc;
    std::string older;
    std::string newer;
  } cases[] = {
      {tt + "<head><layout><region xml:id='r1'/></layout></head><body><div><region xml:id='r2'/>" + paragraphs +
           "</div></body></tt>",
       "1000-2000 t0: [x]\n", "1000-2000 t0: [x]\n3000-4000 t0: [z]\n4000-5000 t0: [y]\n"},
      {tt + "<head><styling><style xml:id='s1' tts:color='red'/></styling><layout><region xml:id='r1'/></layout>"
            "</head><body><div><region xml:id='r2'/>" +
           paragraphs + "</div></body></tt>",
       "1000-2000 t0: [x]\n", "1000-2000 t0: [x]\n3000-4000 t0: [z]\n4000-5000 t0: [y]\n"},
      {tt + "<head><layout><region xml:id='r1'><region xml:id='r2'/></region><region xml:id='u1'>"
            "<region xml:id='u2'/></region></layout></head><body><div>" +
           paragraphs + "</div></body></tt>",
       "1000-2000 t0: [x]\n3000-4000 t0: [z] | [z]\n", "1000-2000 t0: [x]\n3000-4000 t0: [z]\n4000-5000 t0: [y]\n"},
  };
  for (const auto& c : cases) {
    // Only the older path is tried both ways, and both must give the same dump.
    for (bool serial : {true, false}) {
      const DecodeResult older = Decode(c.doc, false, serial);
      EXPECT_TRUE(older.ok);
      EXPECT_EQ(DumpCaptions(*older.list), c.older) << c.doc << (serial ? " serial" : " parallel");
    }
    const DecodeResult newer = Decode(c.doc, true);
    EXPECT_TRUE(newer.ok);
    EXPECT_EQ(DumpCaptions(*newer.list), c.newer) << c.doc;
  }
}

// Each span as text, colour and font style.
std::string SpanStyles(const CaptionList& list) {
  std::ostringstream out;
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& caption : captions) {
    for (std::size_t p = 0; p < caption->GetNumParagraphs(); ++p) {
      const auto paragraph = caption->GetCaptionTextParagraph(p);
      for (std::size_t i = 0; i < paragraph->GetNumSpans(); ++i) {
        const auto span = paragraph->GetCaptionTextSpan(i);
        const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
        const CaptioningColor c = a.GetForegroundColor();
        out << "[" << N(span->GetSpanText()) << " " << c.Red() << "," << c.Green() << "," << c.Blue() << " "
            << int(a.GetFontStyle()) << "]";
      }
    }
  }
  return out.str();
}

// The head's style sets are the same in every window; what content sees of them depends on
// where the styling sits in the head: a layout before it hides its styles from the content,
// and so does a region inside it. A head style named like the computed sets still wins.
TEST(TtmlDecoderTest, ContentSeesTheStylesOfAStylingBeforeTheLayout) {
  const std::string tt = "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'><head>";
  const std::string styling =
      "<styling><style xml:id='s1' tts:color='yellow'/><style xml:id='s2' style='s1' tts:fontStyle='italic'/>"
      "</styling>";
  const std::string layout =
      "<layout><region xml:id='a' style='s1' tts:origin='10% 10%' tts:extent='80% 20%'/></layout>";
  const std::string body =
      "</head><body><div><p begin='1s' end='2s' region='a' style='s2'>one <span style='s1'>two</span></p>"
      "<p begin='2s' end='3s' region='a'>three</p></div></body></tt>";
  // In the first row "one" is yellow through s2 and its parent s1, "two" inherits the italic, and
  // "three" takes its yellow from the region. With the layout first, all three are white and
  // upright. In the third row s2 is defined nowhere, so "one" stays white while "two" still gets
  // s1. In the last row the region's set turns "one" and "three" red, over the yellow of s2, but
  // "two" names s1 itself and stays yellow.
  const struct {
    std::string doc;
    std::string spans;
  } cases[] = {
      {tt + styling + layout + body, "[one  1,1,0 1][two 1,1,0 1][three 1,1,0 0]"},
      {tt + layout + styling + body, "[one  1,1,1 0][two 1,1,1 0][three 1,1,1 0]"},
      {tt + "<styling><region xml:id='a'/><style xml:id='s1' tts:color='yellow'/></styling>" + body,
       "[one  1,1,1 0][two 1,1,0 0][three 1,1,1 0]"},
      {tt + styling + "<layout><region xml:id='a'><style xml:id='ComputedStyleSet' tts:color='red'/></region>" +
           "</layout>" + body,
       "[one  1,0,0 1][two 1,1,0 1][three 1,0,0 0]"},
  };
  for (const auto& c : cases) {
    for (bool serial : {true, false}) {
      const DecodeResult r = Decode(c.doc, false, serial);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(SpanStyles(*r.list), c.spans) << c.doc << (serial ? " serial" : " parallel");
    }
  }
}

// A window copies only the regions its content names; one whose content names none still
// shows nothing rather than falling back to the region made for documents without any.
TEST(TtmlDecoderTest, AWindowShowsOnlyTheRegionsItsContentNames) {
  const std::string head =
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'><head><styling>"
      "<style xml:id='s1' tts:color='yellow'/></styling><layout><region xml:id='a' tts:origin='0% 0%'/>"
      "<region xml:id='b' style='s1' tts:origin='0% 50%'/></layout></head><body>";
  // In the third row region b is named, so it is kept, and "y", which names no region, vanishes
  // with its whole second. In the fourth row c is not defined and neither a nor b is named, so
  // both paragraphs show. In the last row the span's region differs from its paragraph's: the text
  // shows once, and the other region adds an empty span.
  const struct {
    std::string body;
    std::string captions;
  } cases[] = {
      {"<div><p begin='1s' end='2s' region='b'>x</p><p begin='2s' end='3s' region='a'>y</p></div>",
       "1000-2000 t0: [x]\n2000-3000 t0: [y]\n"},
      {"<div region='a'><p begin='1s' end='2s'>x</p><p begin='1s' end='2s' region='b'>y</p></div>",
       "1000-2000 t0: [x] | [y]\n"},
      {"<div><p begin='1s' end='2s' region='b'>x</p><p begin='2s' end='3s'>y</p></div>", "1000-2000 t0: [x]\n"},
      // Regions nothing names are gone before the windows are cut: all content shows.
      {"<div><p begin='1s' end='2s'>x</p><p begin='2s' end='3s' region='c'>y</p></div>",
       "1000-2000 t0: [x]\n2000-3000 t0: [y]\n"},
      {"<div><p begin='1s' end='2s' region='b'><span region='a'>x</span></p></div>", "1000-2000 t0: [x] | []\n"},
  };
  for (const auto& c : cases) {
    for (bool serial : {true, false}) {
      const DecodeResult r = Decode(head + c.body + "</body></tt>", false, serial);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(DumpCaptions(*r.list), c.captions) << c.body << (serial ? " serial" : " parallel");
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
