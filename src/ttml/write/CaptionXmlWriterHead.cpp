// The head's metadata: titles, the SMPTE-TT information of CEA lists and the EBU-TT document
// metadata of EBU N19 lists and open captions.
#include <cstdio>
#include <memory>
#include <string>

#include "kivcaptioning/STLMetadata.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/write/CaptionXmlWriterText.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;

namespace {

// yyyymmdd.
UTF16String FormatStlDate(const STLMetadata::Date& date) {
  // The date must be a real one: a special value has no year, month or day to print, which is why
  // the caller tests is_special first. Month and day are padded to two digits, so 5 March 2024
  // gives 20240305.
  char text[32];
  std::snprintf(text, sizeof text, "%i%02i%02i", int(date.year()), int(date.month().as_number()), int(date.day()));
  return kivcore::string::AsciiToUTF16(text);
}

// The EBU-TT and N19 display standard of a format: "0" open subtitling, "1" teletext level 1
// (and the Australian formats), "2" level 2, a blank for any other.
UTF16String DisplayStandardText(StreamFormat format) {
  switch (format) {
    case kStreamFormat_Open_Ebu: return u"0";
    case kStreamFormat_Teletext_Level1:
    case kStreamFormat_OP_42:
    case kStreamFormat_OP_47: return u"1";
    case kStreamFormat_Teletext_Level2: return u"2";
    // The blank is still a non-empty text, so the element that receives it is written.
    default: return u" ";
  }
}

// The list's EBU N19 header; without one, classic writing writes a default header and new
// writing none.
std::shared_ptr<STLMetadata> HeaderToWrite(const CaptioningMetadata& metadata, bool newWriting) {
  std::shared_ptr<STLMetadata> stl = metadata.GetSTLMetadata();
  // The default header is made anew in each call and not stored in the metadata, so writing does
  // not give the list a header it did not have.
  if (!stl && !newWriting) stl = std::make_shared<STLMetadata>();
  return stl;
}

}  // namespace

// Titles go directly under the head, ahead of the metadata element. That element then gets the
// SMPTE or the EBU block, or stays empty for a format that fits neither.
void CaptionXmlFileWriter::WriteHeadMetadata(DOMElement* head) {
  if (!head) return;
  const std::pair<const XMLCh*, UTF16String> titles[] = {{ttml::kTitle, mMetadata.GetTitle()},
                                                         {ttml::kDesc, mMetadata.GetDescription()},
                                                         {ttml::kCopyright, mMetadata.GetCopyright()}};
  for (const auto& [local, text] : titles) {
    if (!text.empty()) AppendPrefixedText(head, ttml::kTTMNamespace, ttml::kTTMPrefix, local, text);
  }
  DOMElement* metadata = AppendTtml(head, ttml::kMetadata);
  if (!metadata) return;
  // CEA lists take the SMPTE block in either mode. Australian lists do so just in classic writing
  // with extensions, and since this test comes first they then skip the EBU block.
  const bool smpte = IsCEA608(mStreamFormat) || IsCEA708(mStreamFormat) ||
                     (IsAustralianCaption(mStreamFormat) && mExtensionMode && !mNewWriting);
  if (smpte) {
    WriteSmpteInformation(AppendPrefixed(metadata, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation));
    const UTF16String data = mMetadata.GetData();
    if (data.empty()) return;
    DOMElement* element = AppendPrefixedText(metadata, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kData, data);
    kivmediatypes::TickTime begin;
    UTF16String type;
    UTF16String encoding;
    // The data element is already written here; without the SMPTE details it stays, but carries
    // none of the three attributes.
    if (!element || !mMetadata.GetSMPTEData(begin, type, encoding)) return;
    // Each attribute is left off on its own when its value is invalid or empty.
    if (begin != kivmediatypes::kTickTime_Invalid) SetPlainAttribute(element, ttml::kBegin, TimeText(begin));
    if (!type.empty()) SetPlainAttribute(element, ttml::kDatatype, type);
    if (!encoding.empty()) SetPlainAttribute(element, ttml::kEncoding, encoding);
  } else if (IsEbuN19(mStreamFormat) || (IsOpenCaptions(mStreamFormat) && mExtensionMode)) {
    WriteEbuDocumentMetadata(
        AppendPrefixed(metadata, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata));
  }
}

void CaptionXmlFileWriter::WriteSmpteInformation(DOMElement* information) {
  if (!information) return;
  if (IsCEA608(mStreamFormat)) {
    // The values for the first channel also serve any 608 format that the switch does not name.
    const XMLCh* channel = u"cc1";
    const XMLCh* service = u"F1C1CC";
    switch (mStreamFormat) {
      case kStreamFormat_608_CC2: channel = u"cc2", service = u"F1C2CC"; break;
      case kStreamFormat_608_CC3: channel = u"cc3", service = u"F2C1CC"; break;
      case kStreamFormat_608_CC4: channel = u"cc4", service = u"F2C2CC"; break;
      default: break;
    }
    SetAttribute(information, ttml::kM608Namespace, ttml::kM608Prefix, ttml::kChannel, channel);
    SetAttribute(information, ttml::kM608Namespace, ttml::kM608Prefix, ttml::kCaptionService, service);
  } else if (IsCEA708(mStreamFormat)) {
    int number = 1;
    // The number comes from the distance to the first service, so the six services must be
    // consecutive in the enumeration: the third is 2 + 1 = 3. A 708 format outside that range is
    // written as service 1.
    if (mStreamFormat >= kStreamFormat_708_Service1 && mStreamFormat <= kStreamFormat_708_Service6) {
      number = int(mStreamFormat - kStreamFormat_708_Service1) + 1;
    }
    SetAttribute(information, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kNumber, Decimal(number));
    SetAttribute(information, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kAspectRatio,
                 mList->GetIsWideScreen() ? ttml::kAspect16x9 : ttml::kAspect4x3);
    SetAttribute(information, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kEasyReader,
                 mMetadata.GetEasyReader() ? ttml::kTrue : ttml::kFalse);
  } else if (IsAustralianCaption(mStreamFormat) && mExtensionMode) {
    // Any Australian format other than OP-47 is written as 42.
    SetAttribute(information, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kOpType,
                 mStreamFormat == kStreamFormat_OP_47 ? u"47" : u"42");
  }
}

// Writes the header fields in a fixed order, with empty texts, special dates and zero counts left
// out. What a list without a header gets depends on the writing: classic goes on with a default
// header, new writing ends after the version and the target format.
void CaptionXmlFileWriter::WriteEbuDocumentMetadata(DOMElement* documentMetadata) {
  if (!documentMetadata) return;
  auto text = [&](const XMLCh* local, const UTF16String& value) {
    AppendPrefixedText(documentMetadata, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, local, value);
  };
  // The dates and the revision number go into the extension namespace, the other fields written
  // here into the EBU-TT metadata namespace.
  auto extension = [&](const XMLCh* local, const UTF16String& value) {
    AppendPrefixedText(documentMetadata, ttml::kEBUTTExtNamespace, ttml::kEBUTTExtPrefix, local, value);
  };
  text(ttml::kDocumentEbuttVersion, ttml::kEbuttVersion1);
  if (mNewWriting) {
    UTF16String target = DisplayStandardText(mStreamFormat);
    // Extension mode replaces the standard digit so that the format can be told apart again: open
    // captions get 9, where DisplayStandardText gives 0 or a blank.
    if (mExtensionMode && IsOpenCaptions(mStreamFormat)) target = u"9";
    // Both Australian formats share the digit 1 in DisplayStandardText; here OP-47 becomes 7 and
    // the others 8.
    if (mExtensionMode && IsAustralianCaption(mStreamFormat))
      target = mStreamFormat == kStreamFormat_OP_47 ? u"7" : u"8";
    text(ttml::kDocumentIntendedTargetFormat, target);
  }
  const std::shared_ptr<STLMetadata> stl = HeaderToWrite(mMetadata, mNewWriting);
  // In new writing without a header the own extensions at the end are skipped as well.
  if (!stl) return;
  const std::pair<const XMLCh*, UTF16String> leading[] = {
      {ttml::kDocumentOriginalEpisodeTitle, stl->GetOriginalEpisodeTitle()},
      {ttml::kDocumentTranslatedProgrammeTitle, stl->GetTranslatedProgramTitle()},
      {ttml::kDocumentTranslatedEpisodeTitle, stl->GetTranslatedEpisodeTitle()},
      {ttml::kDocumentTranslatorsName, stl->GetTranslatorsName()},
      {ttml::kDocumentTranslatorsContactDetails, stl->GetTranslatorsContactDetails()},
      {ttml::kDocumentSubtitleListReferenceCode, stl->GetSubtitleListReferenceCode()},
  };
  for (const auto& [local, value] : leading) {
    if (!value.empty()) text(local, value);
  }
  if (!stl->GetCreationDate().is_special()) extension(ttml::kStlCreationDate, FormatStlDate(stl->GetCreationDate()));
  if (!stl->GetRevisionDate().is_special()) extension(ttml::kStlRevisionDate, FormatStlDate(stl->GetRevisionDate()));
  if (stl->GetRevisionNumber() > 0) extension(ttml::kStlRevisionNumber, Decimal(stl->GetRevisionNumber()));
  if (stl->GetTotalNumberOfSubtitles() > 0) {
    text(ttml::kDocumentTotalNumberOfSubtitles, Decimal(stl->GetTotalNumberOfSubtitles()));
  }
  // The row length is taken from the list's metadata and not from the header, so it can be present
  // even when the header is a default one.
  if (mMetadata.GetMaxCharactersInRow() > 0) {
    text(ttml::kDocumentMaximumNumberOfDisplayableCharacterInAnyRow, Decimal(mMetadata.GetMaxCharactersInRow()));
  }
  // The start of the programme counts only while the header's time code status is set; the first
  // cue's time code in WriteStlExtensions follows the same rule.
  if (stl->GetTimeCodeStatus()) text(ttml::kDocumentStartOfProgramme, TimeText(stl->GetStartOfProgram()));
  const std::pair<const XMLCh*, UTF16String> trailing[] = {
      {ttml::kDocumentCountryOfOrigin, stl->GetCountryOfOrigin()},
      {ttml::kDocumentPublisher, stl->GetPublisher()},
      {ttml::kDocumentEditorsName, stl->GetEditorsName()},
      {ttml::kDocumentEditorsContactDetails, stl->GetEditorsContactDetails()},
      {ttml::kDocumentUserDefinedArea, stl->GetUserDefinedArea()},
  };
  for (const auto& [local, value] : trailing) {
    if (!value.empty()) text(local, value);
  }
  if (mExtensionMode) WriteStlExtensions(documentMetadata);
}

// Adds the header fields that go under the library's own prefix. The caller reaches it in
// extension mode, after the standard elements, and it fetches the header again by the same rule.
void CaptionXmlFileWriter::WriteStlExtensions(DOMElement* documentMetadata) {
  if (!documentMetadata) return;
  auto own = [&](const XMLCh* local, const UTF16String& value) {
    AppendPrefixedText(documentMetadata, ttml::kZemraNamespace, ttml::kZemraPrefix, local, value);
  };
  const std::shared_ptr<STLMetadata> stl = HeaderToWrite(mMetadata, mNewWriting);
  if (!stl) return;
  const float ratio = mMetadata.GetCaptionsAreaRatio();
  // Classic writing alone records the ratio, and not when it equals 0.8. A ratio of 0.75 hands 75
  // to Half.
  if (!mNewWriting && ratio != 0.8f) own(ttml::kCaptionsArea, Decimal(Half(ratio * 100.0f)));
  if (!stl->GetCodePageNumber().empty()) own(ttml::kStlCodepage, stl->GetCodePageNumber());
  const bool open = IsOpenCaptions(mStreamFormat);
  // These fields are written for open captions, or when mPrefix is set, the same flag that
  // WriteSpans passes on when it creates elements.
  if (mPrefix || open) {
    if (!stl->GetDiskFormatCode().empty()) own(ttml::kStlDiskFormatCode, stl->GetDiskFormatCode());
    // New writing has already put the standard into the intended target format. Classic writing
    // puts it here, leaving out a zero code except for open captions, which get 9 whatever the
    // header says.
    if (!mNewWriting && (stl->GetDisplayStandardCode() != 0 || open)) {
      own(ttml::kStlDisplayStandardCode, open ? UTF16String(u"9") : DisplayStandardText(stl->GetDisplayStandardCode()));
    }
    // From here to the disk sequence number the values are written even when they are zero, unlike
    // the counts in WriteEbuDocumentMetadata. The language group and the row count come from the
    // list's metadata, the others from the header.
    own(ttml::kStlCharacterCodeTableNumber, Decimal(mMetadata.GetLanguageGroup()));
    own(ttml::kStlNumTTIBlocks, Decimal(stl->GetTotalNumberOfTTIBlocks()));
    own(ttml::kStlNumSubtitlesGroups, Decimal(stl->GetTotalNumberOfSubtitleGroups()));
    own(ttml::kStlNumDisplayableRows, Decimal(mMetadata.GetMaxNumberOfRow()));
    own(ttml::kStlNumOfDisks, Decimal(stl->GetTotalNumberOfDisks()));
    own(ttml::kStlDiskSequenceNumber, Decimal(stl->GetDiskSequenceNumber()));
  }
  // Stands outside the block above, so it depends on the time code status and not on mPrefix or
  // the format.
  if (stl->GetTimeCodeStatus()) own(ttml::kStlTCF, TimeText(stl->GetTimeCodeFirstInCue()));
}

}  // namespace kivcaptioning
