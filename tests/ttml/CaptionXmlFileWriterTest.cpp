// What the timed-text writer object puts in a document: the root and its timing parameters,
// time codes, and text that XML cannot hold.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <gtest/gtest.h>

#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(CaptionXmlFileWriterTest, TimingParametersFollowTheTimeDisplayAndTimeBase) {
  struct Case {
    // Passed on as the raw type number of a TimeDisplay.
    int display;
    TimeBase base;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // A rate of 30 with the multiplier 1000/1001 is 29.97 frames a second. The time base does not
  // decide alone: display 201 turns SMPTE into media without a drop mode, and a clock base with
  // display 104 is written as smpte.
  const Case cases[] = {
      {104,
       kTimeBase_SMPTE,
       {"ttp:timeBase=\"smpte\"", "ttp:frameRate=\"30\"", "ttp:dropMode=\"nonDrop\""},
       {"frameRateMultiplier"}},
      {102,
       kTimeBase_SMPTE,
       {"ttp:frameRate=\"30\"", "ttp:frameRateMultiplier=\"1000 1001\"", "ttp:dropMode=\"dropNTSC\""},
       {}},
      {106,
       kTimeBase_SMPTE,
       {"ttp:frameRate=\"60\"", "ttp:frameRateMultiplier=\"1000 1001\"", "ttp:dropMode=\"dropNTSC\""},
       {}},
      {110, kTimeBase_SMPTE, {"ttp:frameRate=\"24\"", "ttp:frameRateMultiplier=\"1000 1001\""}, {}},
      {201, kTimeBase_SMPTE, {"ttp:timeBase=\"media\""}, {"dropMode"}},
      {104, kTimeBase_Clock, {"ttp:timeBase=\"smpte\"", "ttp:dropMode=\"nonDrop\""}, {}},
      {101, kTimeBase_Media, {"ttp:timeBase=\"media\"", "ttp:frameRate=\"25\""}, {"dropMode", "Multiplier"}},
  };
  for (const Case& c : cases) {
    const auto list = OneCaption(kStreamFormat_608_CC1);
    CaptioningMetadata metadata = list->GetMetadata();
    metadata.SetTimeBase(c.base);
    // The metadata was edited as a local copy, so the new time base counts only once it is set
    // back on the list.
    list->SetMetadata(metadata);
    SCOPED_TRACE(c.display);
    ExpectFragments(Written({list}, false, false, c.display), c.present, c.absent);
  }
  // No file is named because nothing is written: only the answer of the setter is of interest,
  // which refuses 109 and takes 201.
  CaptionXmlFileWriter writer{kivcore::filesupport::File()};
  EXPECT_FALSE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(109)));
  EXPECT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(201)));
}

TEST(CaptionXmlFileWriterTest, RootNameLanguageAndCellResolution) {
  const auto ebu = OneCaption(kStreamFormat_Teletext_Level1);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(Written({ebu}, false).rfind("<tt:tt ", 0), 0u);
  const std::string newer = Written({ebu}, true);
  EXPECT_EQ(newer.rfind("<tt ", 0), 0u);
  ExpectFragments(newer, {"xmlns:tt=\"http://www.w3.org/ns/ttml\"", "ttp:cellResolution=\"40 24\""});

  const auto list = OneCaption(kStreamFormat_608_CC1);
  // Without a language in the metadata the attribute is left out entirely, not written empty.
  ExpectFragments(Written({list}, false), {}, {"xml:lang", "cellResolution"});
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetLanguageCode(kCaptioningLanguageCode_English);
  list->SetMetadata(metadata);
  ExpectFragments(Written({list}, false), {"xml:lang=\"en\""});
  // The English code is still set, so this shows that the language given as text wins over it.
  metadata.SetLanguage(u"fr-CA");
  list->SetMetadata(metadata);
  ExpectFragments(Written({list}, true), {"xml:lang=\"fr-CA\"", "ttp:cellResolution=\"32 15\""});
}

TEST(CaptionXmlFileWriterTest, TimeCodesAreWrittenWithColonsAndMilliseconds) {
  const auto list = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{Span("x")}})});
  // Frame 32 at 29.97 is one run of 30 frames plus 2, hence 00:00:01:02. Drop counting skips
  // numbers only at minute starts, so none are skipped here, and the caption's end at 2 seconds
  // stays later.
  list->GetCaption(0)->SetBeginTime(kivmediatypes::TickTime(32 * kivmediatypes::kFrameRate_29_97.GetTicksPerFrame()));
  for (bool newer : {false, true}) {
    ExpectFragments(Written({list}, newer, false, kivmediatypes::kTimeDisplay_30DropTimecode),
                    {"begin=\"00:00:01:02\""}, {";"});
  }
  ExpectFragments(
      Written({OneCaption(kStreamFormat_608_CC1)}, true, false, kivmediatypes::kTimeDisplay_MillisecondClock),
      {"begin=\"00:00:01.000\" end=\"00:00:02.000\""});
}

TEST(CaptionXmlFileWriterTest, TimingAndReferencesAreNeverNamespaced) {
  for (const bool newer : {false, true}) {
    const std::string text = Written({CanonicalList(kStreamFormat_Teletext_Level1)}, newer, true);
    // Older writing puts the tt prefix on elements for this format and newer writing does not; the
    // attributes must stay bare in both.
    ExpectFragments(text, {newer ? "<p begin=\"" : "<tt:p begin=\"", " style=\"basic\""},
                    {" tt:begin=", " tt:end=", " tt:region=", " tt:style=", " tt:datatype=", " tt:encoding=", "NS1"});
  }
}

TEST(CaptionXmlFileWriterTest, CharactersXmlCannotHoldAreRemoved) {
  // Five characters that XML 1.0 excludes stand between the letters a to e. The zero is added as a
  // counted string, because inside the literal it would end the text early.
  const std::u16string bad =
      u"a\u0001b\uFFFEc\uFFFF" + std::u16string(1, u'\xD800') + u"d" + std::u16string(1, 0) + u"e";
  auto span = Span("");
  span->SetCaptionText(bad);
  TextSpanAttributes a = span->GetTextSpanStyleAttributes();
  a.SetFontName(bad);
  span->SetTextSpanStyleAttributes(a);
  const auto list = CanonicalList(kStreamFormat_Teletext_Level1);
  list->InsertCaption(MakeCaption(5, 6, {{span}}));
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetTitle(bad);
  // Needs a list that carries STL metadata, which is why the teletext list is used.
  metadata.GetSTLMetadata()->SetUserDefinedArea(bad);
  list->SetMetadata(metadata);
  for (const bool newer : {false, true}) {
    const std::string text = Written({list}, newer, true);
    // The same text is looked for as element content, as a quoted attribute value and in the EBU
    // header, since each is written in a different place.
    ExpectFragments(text, {">abcde</", "\"abcde\"", "<ebuttm:documentUserDefinedArea>abcde<"});
    const auto read = ReadString(text, newer).GetCaptionList(kStreamFormat_Teletext_Level1);
    ASSERT_NE(read, nullptr);
    // Index 2 is the caption inserted at 5 seconds, behind those the list already had.
    EXPECT_EQ(read->GetCaption(2)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetSpanText(), u"abcde");
    EXPECT_EQ(read->GetMetadata().GetSTLMetadata()->GetUserDefinedArea(), u"abcde");
    // The newer path takes the title from the header, which has none.
    if (!newer) {
      EXPECT_EQ(read->GetMetadata().GetTitle(), u"abcde");
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
