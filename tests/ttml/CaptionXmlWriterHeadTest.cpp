// The head's metadata: titles, the SMPTE-TT information and the EBU-TT document metadata.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <gtest/gtest.h>

#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

// Sets the format and metadata of caption lists, writes them with Written and checks the head of
// the resulting text. The stream format decides which kind of metadata appears: 608 and 708 lists
// get SMPTE information, Teletext lists an EBU-TT document header, and open captions an empty
// metadata element. Metadata is changed on a local object and handed back with SetMetadata before
// writing. The last test also fixes the order of the elements, not just their presence.
TEST(CaptionXmlWriterHeadTest, HeadMetadataOfEachKind) {
  ExpectFragments(Written({OneCaption(kStreamFormat_608_CC3)}, false),
                  {"m608:captionService=\"F2C1CC\" m608:channel=\"cc3\""});
  // The aspect ratio and easy reader flag are written even at their unset values. Without SMPTE
  // data in the metadata there is no smpte:data element.
  ExpectFragments(Written({OneCaption(kStreamFormat_708_Service4)}, false),
                  {"m708:aspectRatio=\"4:3\"", "m708:easyReader=\"false\"", "m708:number=\"4\""}, {"smpte:data"});

  // SMPTE data with its timing attributes, unqualified as TTML defines them.
  const auto data = OneCaption(kStreamFormat_708_Service1);
  CaptioningMetadata metadata = data->GetMetadata();
  // The text is already Base64 and is expected unchanged in the element, with the encoding merely
  // named in an attribute.
  metadata.SetData(u"AAEC");
  // The time of one second becomes the begin attribute, 00:00:01:00.
  metadata.SetSMPTEData(Seconds(1), u"x-cea708", u"Base64");
  data->SetMetadata(metadata);
  ExpectFragments(Written({data}, false),
                  {"<smpte:data begin=\"00:00:01:00\" datatype=\"x-cea708\" encoding=\"Base64\">AAEC</smpte:data>"});

  const auto ebu = OneCaption(kStreamFormat_Teletext_Level1);
  ExpectFragments(Written({ebu}, false), {"<ebuttm:documentEbuttVersion>v1.0</ebuttm:documentEbuttVersion><ebuttm:"
                                          "documentMaximumNumberOfDisplayableCharacterInAnyRow>40</"});
  // The fragment runs from the opening to the closing tag, so in new writing the header holds
  // these two children and nothing else. The row length of 40 that classic writing gives is not
  // among them.
  ExpectFragments(Written({ebu}, true),
                  {"<ebuttm:documentMetadata><ebuttm:documentEbuttVersion>v1.0</ebuttm:documentEbuttVersion>"
                   "<ebuttm:documentIntendedTargetFormat>1</ebuttm:documentIntendedTargetFormat>"
                   "</ebuttm:documentMetadata>"});
  // The creation date comes from the list's STL metadata and is written as year, month and day
  // without separators.
  ExpectFragments(Written({CanonicalList(kStreamFormat_Teletext_Level1)}, false),
                  {">20210305</ebuttExt:stlCreationDate>"});

  // This format names itself in an opType attribute in extension mode and gets no EBU-TT header.
  ExpectFragments(Written({OneCaption(kStreamFormat_OP_47)}, false, true), {"zemra:opType=\"47\""},
                  {"documentMetadata"});
}


TEST(CaptionXmlWriterHeadTest, SmpteInformationNamesTheChannelOrService) {
  struct Case {
    StreamFormat format;
    bool wide;
    const char* information;
  };
  // For 608 the service string follows the channel: cc1 and cc2 are F1C1CC and F1C2CC, and cc4 is
  // F2C2CC. For 708 the wide screen flag chooses between 16:9 and 4:3.
  const Case cases[] = {
      {kStreamFormat_608_CC1, false, "<smpte:information m608:captionService=\"F1C1CC\" m608:channel=\"cc1\"/>"},
      {kStreamFormat_608_CC2, false, "<smpte:information m608:captionService=\"F1C2CC\" m608:channel=\"cc2\"/>"},
      {kStreamFormat_608_CC4, false, "<smpte:information m608:captionService=\"F2C2CC\" m608:channel=\"cc4\"/>"},
      {kStreamFormat_708_Service1, true,
       "<smpte:information m708:aspectRatio=\"16:9\" m708:easyReader=\"true\" m708:number=\"1\"/>"},
      {kStreamFormat_708_Service6, false,
       "<smpte:information m708:aspectRatio=\"4:3\" m708:easyReader=\"true\" m708:number=\"6\"/>"},
  };
  for (const Case& c : cases) {
    const auto list = OneCaption(c.format);
    list->SetIsWideScreen(c.wide);
    CaptioningMetadata metadata = list->GetMetadata();
    // Set for the 608 lists as well, but their expected elements close right after the channel, so
    // the flag shows up for 708 alone.
    metadata.SetEasyReader(true);
    list->SetMetadata(metadata);
    SCOPED_TRACE(int(c.format));
    // Both writings must give the same information element.
    for (const bool newer : {false, true}) ExpectFragments(Written({list}, newer), {c.information});
  }
  // Open captions outside extension mode have no metadata of their own.
  ExpectFragments(Written({OneCaption(kStreamFormat_Open)}, false), {"<metadata/>"}, {"smpte:", "ebuttm:"});
}

TEST(CaptionXmlWriterHeadTest, TitlesComeFirstThenTheEbuHeaderInItsOrder) {
  const auto list = CanonicalList(kStreamFormat_Teletext_Level1);
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetTitle(u"Programme");
  metadata.SetDescription(u"About it");
  metadata.SetCopyright(u"Owner");
  // The STL fields are changed through this pointer, and SetMetadata below then puts the whole
  // metadata on the list before anything is written.
  const auto stl = metadata.GetSTLMetadata();
  stl->SetOriginalEpisodeTitle(u"Episode");
  // Comes out as 20221117, in the same form as the creation date.
  stl->SetRevisionDate(STLMetadata::Date(2022, 11, 17));
  stl->SetRevisionNumber(3);
  stl->SetTotalNumberOfSubtitles(12);
  stl->SetCountryOfOrigin(u"GBR");
  stl->SetCodePageNumber(u"850");
  stl->SetTotalNumberOfTTIBlocks(14);
  stl->SetTimeCodeStatus(true);
  // 3600 seconds are one hour, written as the time code 01:00:00:00.
  stl->SetTimeCodeFirstInCue(Seconds(3600));
  list->SetMetadata(metadata);
  const std::string text = Written({list}, false, true);
  // Extension mode writes the TTML elements with the tt prefix. The titles stand directly in the
  // head, before its metadata element.
  ExpectFragments(text, {"<tt:head><ttm:title>Programme</ttm:title><ttm:desc>About it</ttm:desc>"
                         "<ttm:copyright>Owner</ttm:copyright><tt:metadata><ebuttm:documentMetadata>"
                         "<ebuttm:documentEbuttVersion>v1.0</ebuttm:documentEbuttVersion>"
                         "<ebuttm:documentOriginalEpisodeTitle>Episode</ebuttm:documentOriginalEpisodeTitle>"
                         "<ebuttm:documentTranslatorsName>Ann Translator</ebuttm:documentTranslatorsName>"});
  // The header's fields in their order, then the own extension children.
  const std::vector<std::string> order = {
      "<ebuttExt:stlCreationDate xmlns:ebuttExt=\"urn:ebu:tt:extension\">20210305</ebuttExt:stlCreationDate>",
      ">20221117</ebuttExt:stlRevisionDate>",
      ">3</ebuttExt:stlRevisionNumber>",
      "<ebuttm:documentTotalNumberOfSubtitles>12<",
      "<ebuttm:documentMaximumNumberOfDisplayableCharacterInAnyRow>40<",
      "<ebuttm:documentCountryOfOrigin>GBR<",
      ">850</zemra:stlCodepage>",
      ">14</zemra:stlNumTTIBlocks>",
      ">01:00:00:00</zemra:stlTCF>",
  };
  // Each search starts where the previous fragment was found, so a field that stands too early is
  // missed and the test fails. Searching from the start of the text would prove presence but not
  // order.
  std::size_t at = 0;
  for (const std::string& fragment : order) {
    const std::size_t found = text.find(fragment, at);
    // Stops the test here, because a position of npos must not become the start of the next
    // search.
    ASSERT_NE(found, std::string::npos) << fragment << "\n" << text;
    at = found;
  }
  // Outside extension mode no own extension children are written.
  ExpectFragments(Written({list}, false), {">20221117</ebuttExt:stlRevisionDate>"}, {"zemra:stl"});
}

}  // namespace
}  // namespace kivcaptioning::test
