// What a document says of itself: its caption stream and the EBU N19 header of EBU-TT.
#include "ttml/read/TtmlMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// Builds a small EBU-TT document around the header fields under test and is handed to Decode once
// for the older path and once for the newer. The fields go in unescaped, so they must be
// well-formed XML and use a prefix the root declares: ebuttm, ebuttExt or zemra. The single
// paragraph gives the document a body with something to decode; the tests look only at the header.
std::string EbuDocument(const std::string& fields) {
  return "<tt:tt xmlns:tt='http://www.w3.org/ns/ttml' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
         "xmlns:ebuttm='urn:ebu:tt:metadata' xmlns:ebuttExt='urn:ebu:tt:extension' "
         "xmlns:zemra='urn:zemra:tt:metadata' ttp:timeBase='smpte' ttp:frameRate='25'><tt:head><tt:metadata>"
         "<ebuttm:documentMetadata>" +
         fields +
         "</ebuttm:documentMetadata></tt:metadata></tt:head><tt:body><tt:div>"
         "<tt:p begin='00:00:01:00' end='00:00:02:00'>x</tt:p></tt:div></tt:body></tt:tt>";
}

// The values differ from field to field, so two fields read into each other's place would fail
// here instead of passing by chance.
TEST(TtmlMetadataTest, EveryEbuHeaderFieldIsReadOnBothPaths) {
  const std::string doc = EbuDocument(
      "<ebuttm:documentOriginalEpisodeTitle>Episode</ebuttm:documentOriginalEpisodeTitle>"
      "<ebuttm:documentTranslatedProgrammeTitle>Programme</ebuttm:documentTranslatedProgrammeTitle>"
      "<ebuttm:documentTranslatorsName>Ann</ebuttm:documentTranslatorsName>"
      "<ebuttm:documentSubtitleListReferenceCode>REF1</ebuttm:documentSubtitleListReferenceCode>"
      "<ebuttExt:stlCreationDate>20210305</ebuttExt:stlCreationDate>"
      "<ebuttExt:stlRevisionNumber>3</ebuttExt:stlRevisionNumber>"
      "<ebuttm:documentTotalNumberOfSubtitles>12</ebuttm:documentTotalNumberOfSubtitles>"
      "<ebuttm:documentMaximumNumberOfDisplayableCharacterInAnyRow>38"
      "</ebuttm:documentMaximumNumberOfDisplayableCharacterInAnyRow>"
      "<ebuttm:documentStartOfProgramme>10:00:00:00</ebuttm:documentStartOfProgramme>"
      "<ebuttm:documentCountryOfOrigin>GBR</ebuttm:documentCountryOfOrigin>"
      "<ebuttm:documentPublisher>Pub</ebuttm:documentPublisher>"
      "<ebuttm:documentUserDefinedArea>free text</ebuttm:documentUserDefinedArea>"
      "<zemra:stlCodepage>850</zemra:stlCodepage><zemra:stlNumTTIBlocks>14</zemra:stlNumTTIBlocks>"
      "<zemra:stlNumOfDisks>2</zemra:stlNumOfDisks><zemra:stlDiskSequenceNumber>1</zemra:stlDiskSequenceNumber>");
  // The same expectations hold for both passes, so a field that only one path reads fails with the
  // trace naming that path.
  for (const bool newer : {false, true}) {
    SCOPED_TRACE(newer ? "newer" : "older");
    const DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok);
    const auto stl = r.list->GetMetadata().GetSTLMetadata();
    // Must be fatal, because every check below goes through the pointer.
    ASSERT_NE(stl, nullptr);
    EXPECT_EQ(stl->GetOriginalEpisodeTitle(), u"Episode");
    EXPECT_EQ(stl->GetTranslatedProgramTitle(), u"Programme");
    EXPECT_EQ(stl->GetTranslatorsName(), u"Ann");
    EXPECT_EQ(stl->GetSubtitleListReferenceCode(), u"REF1");
    // The text is year, month and day with no separators: 20210305 is 5 March 2021.
    EXPECT_EQ(stl->GetCreationDate(), STLMetadata::Date(2021, 3, 5));
    EXPECT_EQ(stl->GetRevisionNumber(), 3);
    EXPECT_EQ(stl->GetTotalNumberOfSubtitles(), 12);
    EXPECT_EQ(stl->GetMaximumNumberOfDisplayableCharacters(), 38);
    // None of the fields above states a time code status, yet it is expected to be set on both
    // paths.
    EXPECT_TRUE(stl->GetTimeCodeStatus());
    // 10:00:00:00 is ten hours with no minutes, seconds or frames, so 10 * 3600 = 36000 seconds.
    EXPECT_EQ(stl->GetStartOfProgram(), Seconds(36000));
    EXPECT_EQ(stl->GetCountryOfOrigin(), u"GBR");
    EXPECT_EQ(stl->GetPublisher(), u"Pub");
    EXPECT_EQ(stl->GetUserDefinedArea(), u"free text");
    // The code page is kept as text, unlike the counts after it, which are compared as numbers.
    EXPECT_EQ(stl->GetCodePageNumber(), u"850");
    EXPECT_EQ(stl->GetTotalNumberOfTTIBlocks(), 14);
    EXPECT_EQ(stl->GetTotalNumberOfDisks(), 2);
    EXPECT_EQ(stl->GetDiskSequenceNumber(), 1);
  }
}

// 20211399 has the right length but month 13 and day 99, so it is no calendar date. The valid
// creation date beside it shows that one bad date does not cost the document its other header
// fields.
TEST(TtmlMetadataTest, ADateThatCannotBeReadIsLoggedOnlyOnTheNewerPath) {
  const std::string doc = EbuDocument("<ebuttExt:stlCreationDate>20210305</ebuttExt:stlCreationDate>"
                                      "<ebuttExt:stlRevisionDate>20211399</ebuttExt:stlRevisionDate>");
  for (const bool newer : {false, true}) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, which ends with this pass of the loop. The previous
    // sink is therefore put back straight after decoding, and before the first ASSERT, which would
    // leave the test early with the sink still in place.
    const auto previous = kivcore::logging::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    const DecodeResult r = Decode(doc, newer);
    kivcore::logging::SetLogSink(previous);
    ASSERT_TRUE(r.ok);
    const auto stl = r.list->GetMetadata().GetSTLMetadata();
    ASSERT_NE(stl, nullptr);
    EXPECT_EQ(stl->GetCreationDate(), STLMetadata::Date(2021, 3, 5));
    // Both paths leave the date unset rather than keep a part of it; they differ only in whether
    // they log.
    EXPECT_TRUE(stl->GetRevisionDate().is_not_a_date()) << newer;
    // Exactly one line on the newer path also shows that the good creation date logs nothing. The
    // count must be fatal because lines[0] is read next.
    ASSERT_EQ(lines.size(), newer ? 1u : 0u);
    if (newer) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(lines[0].rfind("kivcaptioning::TtmlDecoder::ReadSTLMetadata: ", 0), 0u) << lines[0];
    }
  }
}

// The attribute that is present decides how the stream is named, and both paths must agree on the
// result.
TEST(TtmlMetadataTest, TheSmpteInformationNamesTheStream) {
  struct Case {
    const char* information;
    StreamFormat format;
  };
  // A 608 stream can be given in two ways: channel 'cc3' gives CC3, and captionService 'F1C2CC'
  // gives CC2. A 708 stream is given by its service number, so '4' gives service 4.
  const Case cases[] = {
      {"<smpte:information m608:channel='cc3'/>", kStreamFormat_608_CC3},
      {"<smpte:information m608:captionService='F1C2CC'/>", kStreamFormat_608_CC2},
      {"<smpte:information m708:number='4'/>", kStreamFormat_708_Service4},
  };
  // The root declares all three prefixes for each case, so a fragment can use either m608 or m708
  // without declaring it.
  for (const Case& c : cases) {
    const std::string doc =
        std::string("<tt xmlns='http://www.w3.org/ns/ttml' "
                    "xmlns:smpte='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt' "
                    "xmlns:m608='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608' "
                    "xmlns:m708='http://www.smpte-ra.org/schemas/2052-1/2013/smpte-tt#cea708'><head><metadata>") +
        c.information + "</metadata></head><body><div><p begin='1s' end='2s'>x</p></div></body></tt>";
    for (const bool newer : {false, true}) {
      const DecodeResult r = Decode(doc, newer);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.list->GetStreamFormat(), c.format) << c.information << " " << newer;
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
