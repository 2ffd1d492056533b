/*
 * Fills caption metadata and the stream format from the head of a parsed TTML document. The
 * document kind is settled first, because it picks the format, the row and column limits and the
 * spelling of the language. Small lookup helpers return null or empty text for missing parts, so
 * most fields simply keep their value when the document lacks them. The STL fields go through one
 * reader struct shared by two entry points, one working on plain arguments and one on the
 * decoder's own members. Both build a fresh STLMetadata and hand it over once it is filled.
 */
#include "ttml/read/TtmlMetadata.h"

#include <memory>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "kivcaptioning/STLMetadata.h"
#include "model/CaptioningLanguageLookups.h"
#include "model/CatchAtBoundary.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlTime.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;

namespace {

DOMElement* Find(const DOMElement* parent, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  return FindFirstElementInElement(parent, uri, prefix, local);
}

// A missing element and an empty one both give an empty string, so callers that must tell them
// apart test the element first. Xerces builds the text content in memory of the owning document,
// so this call writes to the document although the element is const.
UTF16String Text(const DOMElement* element) { return element ? ToUTF16(element->getTextContent()) : UTF16String(); }

bool Equals(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local, const XMLCh* text) {
  return AttributeValueEqualsNoCase(element, uri, prefix, local, text);
}

// Tests run from 608 through 708 to the operation type, and the first match wins. Undefined means
// that none matched, which ReadKind later turns into open captions.
StreamFormat StreamFormatFromInformation(const DOMElement* info) {
  struct Channel {
    const XMLCh* channel;
    const XMLCh* service;
    StreamFormat format;
  };
  static constexpr Channel k608[] = {
      {u"cc1", u"F1C1CC", kStreamFormat_608_CC1},
      {u"cc2", u"F1C2CC", kStreamFormat_608_CC2},
      {u"cc3", u"F2C1CC", kStreamFormat_608_CC3},
      {u"cc4", u"F2C2CC", kStreamFormat_608_CC4},
  };
  // Either attribute is enough, and the table order decides when they disagree. Channel cc2 with
  // service F1C1CC gives CC1, because the first row is tested on both attributes before the second
  // row is looked at.
  for (const Channel& c : k608) {
    if (Equals(info, ttml::kM608Namespace, ttml::kM608Prefix, ttml::kChannel, c.channel) ||
        Equals(info, ttml::kM608Namespace, ttml::kM608Prefix, ttml::kCaptionService, c.service)) {
      return c.format;
    }
  }
  static constexpr StreamFormat k708[] = {kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                          kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                          kStreamFormat_708_Service5, kStreamFormat_708_Service6};
  // One-digit strings, each with its terminating zero, since the comparison takes XMLCh text.
  // Index i holds the digit i + 1 and pairs with k708[i], so both arrays must keep the same order
  // and length.
  const XMLCh numbers[6][2] = {{u'1', 0}, {u'2', 0}, {u'3', 0}, {u'4', 0}, {u'5', 0}, {u'6', 0}};
  for (int i = 0; i < 6; ++i) {
    if (Equals(info, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kNumber, numbers[i])) return k708[i];
  }
  if (Equals(info, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kOpType, u"42")) return kStreamFormat_OP_42;
  if (Equals(info, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kOpType, u"47")) return kStreamFormat_OP_47;
  return kStreamFormat_Undefined;
}

// Works out kind, format and grid in that order, since each depends on the one before. The outputs
// are reset first, so nothing from an earlier document survives in them. The row and column limits
// are always written, even for a plain document.
void ReadKind(const DOMElement* root, std::int32_t& kind, StreamFormat& format, CaptioningMetadata& metadata) {
  kind = kTtmlDocumentKind_Plain;
  format = kStreamFormat_Undefined;
  bool wide = false;
  // An SMPTE information element takes precedence: when it is found, EBU document metadata is not
  // looked at for the kind, even if both are present.
  if (const DOMElement* info = Find(root, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation)) {
    kind = kTtmlDocumentKind_SMPTE;
    format = StreamFormatFromInformation(info);
    wide = Equals(info, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kAspectRatio, ttml::kAspect16x9);
  } else if (const DOMElement* document =
                 Find(root, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata)) {
    kind = kTtmlDocumentKind_EBU;
    // The result for an EBU document whose display standard code is missing, empty or a single
    // character outside the cases below.
    format = kStreamFormat_Teletext_Level1;
    if (const DOMElement* code =
            Find(document, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kStlDisplayStandardCode)) {
      const UTF16String text = Text(code);
      // A single character is an STL display standard code and is mapped by the switch. Longer
      // text is read as the numeric value of a StreamFormat instead, so the two notations are told
      // apart by length alone: "2" gives Teletext level 2, while a two-digit text is cast
      // directly.
      if (text.size() == 1) {
        switch (text[0]) {
          case u'0': format = kStreamFormat_Open_Ebu; break;
          case u'1': format = kStreamFormat_Teletext_Level1; break;
          case u'2': format = kStreamFormat_Teletext_Level2; break;
          case u'9': format = kStreamFormat_Open; break;
          default: break;
        }
      } else if (text.size() > 1) {
        format = StreamFormat(std::uint32_t(StringToInt(text)));
      }
    }
  }
  // Covers plain documents as well as SMPTE ones whose attributes matched nothing, so callers
  // never receive an undefined format from here.
  if (format == kStreamFormat_Undefined) format = kStreamFormat_Open;
  int rows = 15;
  int columns = 32;
  // Open captions are looked up with the Teletext grid. Only the lookup is redirected; the format
  // handed back to the caller stays open.
  GetCaptionRowsAndColumns(IsOpenCaptions(format) ? kStreamFormat_Teletext_Any : format, rows, columns, wide);
  const UTF16String resolution = GetAttributeValue(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kCellResolution);
  if (!resolution.empty()) {
    const std::vector<UTF16String> tokens = SplitTokens(resolution, u' ');
    // Columns come first: "40 24" means 40 columns and 24 rows. The pair is taken whole or not at
    // all, so "40" or "0 24" leaves both limits as the format lookup set them.
    if (tokens.size() == 2) {
      const int c = StringToInt(tokens[0]);
      const int r = StringToInt(tokens[1]);
      if (c >= 1 && r >= 1) {
        columns = c;
        rows = r;
      }
    }
  }
  metadata.SetMaxNumberOfRow(rows);
  metadata.SetMaxCharactersInRow(columns);
}

// Needs the kind to be settled already. A recognised language in an EBU document is stored in the
// form LanguageCodeToString gives; in any other case the attribute's own text is kept, so an
// unknown language still reaches the metadata as a string without a code.
void ReadLanguage(const DOMElement* root, std::int32_t kind, CaptioningMetadata& metadata) {
  const xercesc::DOMAttr* lang = FindAttributeNode(root, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kLang);
  if (!lang || !lang->getValue()) return;
  const UTF16String value = ToUTF16(lang->getValue());
  const CaptioningLanguageCode code = StringToLanguageCode(value);
  if (code != 0) metadata.SetLanguageCode(code);
  metadata.SetLanguage(code != 0 && kind == kTtmlDocumentKind_EBU ? LanguageCodeToString(code) : value);
}

void ReadTitles(const DOMElement* head, CaptioningMetadata& metadata) {
  if (const DOMElement* e = Find(head, ttml::kTTMNamespace, ttml::kTTMPrefix, ttml::kTitle)) metadata.SetTitle(Text(e));
  if (const DOMElement* e = Find(head, ttml::kTTMNamespace, ttml::kTTMPrefix, ttml::kDesc)) {
    metadata.SetDescription(Text(e));
  }
  if (const DOMElement* e = Find(head, ttml::kTTMNamespace, ttml::kTTMPrefix, ttml::kCopyright)) {
    metadata.SetCopyright(Text(e));
  }
}

// A positive percentage of the frame; 0 and less would leave no area to place captions in.
void ReadCaptionsArea(const DOMElement* root, CaptioningMetadata& metadata) {
  if (const DOMElement* e = Find(root, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kCaptionsArea)) {
    // The upper bound matters too: 80 is stored, while 0 or 120 leaves the area as it was.
    const int percent = StringToInt(Text(e));
    if (percent > 0 && percent <= 100) metadata.SetCaptionsAreaByPercent(percent);
  }
}

using TextSetter = void (STLMetadata::*)(const UTF16String&);
using NumberSetter = void (STLMetadata::*)(std::int32_t);
using DateSetter = void (STLMetadata::*)(const STLMetadata::Date&);

// Binds the document metadata element to the STLMetadata being filled. Timing and target are held
// by reference, so a reader must not outlive either. The methods are const because they change
// only the referenced target, never the reader.
struct StlReader {
  const DOMElement* documentMetadata;
  const TtmlTiming& timing;
  STLMetadata& stl;
  bool logDates;

  const DOMElement* Element(const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) const {
    return Find(documentMetadata, uri, prefix, local);
  }
  void ReadText(const XMLCh* uri, const XMLCh* prefix, const XMLCh* local, TextSetter set) const {
    // The setter runs only when the element exists. An element that is present but empty does
    // overwrite the field, with an empty string.
    if (const DOMElement* e = Element(uri, prefix, local)) (stl.*set)(Text(e));
  }
  // The number, or nothing when it is missing (or 0 where `nonZero`).
  bool ReadNumber(const XMLCh* uri, const XMLCh* prefix, const XMLCh* local, int& out, bool nonZero = false) const {
    const DOMElement* e = Element(uri, prefix, local);
    if (!e) return false;
    // The output is written even when the result is then false: with nonZero set, an element
    // holding 0 leaves 0 in it. Callers must therefore go by the return value and not by the
    // number.
    out = StringToInt(Text(e));
    return !nonZero || out != 0;
  }
  void ReadDate(const XMLCh* local, DateSetter set) const {
    // Dates are looked up in the EBU-TT extension namespace only, unlike the other readers, which
    // take the namespace as an argument.
    const DOMElement* e = Element(ttml::kEBUTTExtNamespace, ttml::kEBUTTExtPrefix, local);
    if (!e) return;
    // A date that cannot be read leaves the field as it was.
    const auto read = [&] { (stl.*set)(boost::gregorian::from_undelimited_string(kivcore::string::UTF16to8(Text(e)))); };
    constexpr char kContext[] = "kivcaptioning::TtmlDecoder::ReadSTLMetadata";
    // Both branches do the same read and differ only in how a caught exception is reported.
    // Parsing comes before the setter call, so text such as "20240131" is stored, while a parse
    // that throws never reaches the setter.
    if (logDates) {
      (void)detail::CatchAtBoundary(kContext, read);
    } else {
      (void)detail::CatchAtBoundary<detail::LogNoException>(kContext, read);
    }
  }
  bool ReadTime(const XMLCh* uri, const XMLCh* prefix, const XMLCh* local, kivmediatypes::TickTime& out) const {
    const DOMElement* e = Element(uri, prefix, local);
    if (!e) return false;
    // Timecodes count frames, so the conversion needs the document's own frame duration and time
    // display and not fixed ones.
    out = kivmediatypes::TimecodeToTime(Text(e), timing.frameDuration, timing.timeDisplay, 0);
    return true;
  }

  void ReadEbuFields() const {
    using namespace ttml;
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentOriginalEpisodeTitle, &STLMetadata::SetOriginalEpisodeTitle);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentTranslatedProgrammeTitle,
             &STLMetadata::SetTranslatedProgramTitle);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentTranslatedEpisodeTitle, &STLMetadata::SetTranslatedEpisodeTitle);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentTranslatorsName, &STLMetadata::SetTranslatorsName);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentTranslatorsContactDetails,
             &STLMetadata::SetTranslatorsContactDetails);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentSubtitleListReferenceCode,
             &STLMetadata::SetSubtitleListReferenceCode);
    ReadDate(kStlCreationDate, &STLMetadata::SetCreationDate);
    ReadDate(kStlRevisionDate, &STLMetadata::SetRevisionDate);
    // Scratch space shared by the reads below; each setter is guarded by its own read, so a value
    // left from the previous field is never stored.
    int number = 0;
    if (ReadNumber(kEBUTTExtNamespace, kEBUTTExtPrefix, kStlRevisionNumber, number)) stl.SetRevisionNumber(number);
    if (ReadNumber(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentTotalNumberOfSubtitles, number)) {
      stl.SetTotalNumberOfSubtitles(number);
    }
  }
  // The maximum characters in a row, and whether it was given (non-zero).
  bool ReadMaxCharacters(int& number) const {
    // Zero counts as not given, because a row limit of no characters would be useless. The caller
    // gets the number back so that it can also apply it to the general caption metadata.
    if (!ReadNumber(ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix,
                    ttml::kDocumentMaximumNumberOfDisplayableCharacterInAnyRow, number, true)) {
      return false;
    }
    stl.SetMaximumNumberOfDisplayableCharacters(number);
    return true;
  }
  void ReadStartOfProgramme() const {
    kivmediatypes::TickTime time;
    const bool present = ReadTime(ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentStartOfProgramme, time);
    if (present) stl.SetStartOfProgram(time);
    // Writes the status both ways, so a missing start of programme clears it.
    // ReadTimeCodeFirstInCue can only set it, and must therefore run after this method or its
    // result would be lost.
    stl.SetTimeCodeStatus(present);
  }
  void ReadPeople() const {
    using namespace ttml;
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentCountryOfOrigin, &STLMetadata::SetCountryOfOrigin);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentPublisher, &STLMetadata::SetPublisher);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentEditorsName, &STLMetadata::SetEditorsName);
    ReadText(kEBUTTMNamespace, kEBUTTMPrefix, kDocumentEditorsContactDetails, &STLMetadata::SetEditorsContactDetails);
  }
  // The own fields; the character code table and the row limit through the outputs.
  void ReadOwnFields(bool& tableGiven, int& table, bool& rowsGiven, int& rows) const {
    using namespace ttml;
    ReadText(kZemraNamespace, kZemraPrefix, kStlCodepage, &STLMetadata::SetCodePageNumber);
    ReadText(kZemraNamespace, kZemraPrefix, kStlDiskFormatCode, &STLMetadata::SetDiskFormatCode);
    if (const DOMElement* e = Element(kZemraNamespace, kZemraPrefix, kStlDisplayStandardCode)) {
      stl.SetDisplayStandardCodeFromString(Text(e));
    }
    // Table number 0 is accepted as a given value here, unlike the row count further down, where 0
    // counts as missing. The two flags tell the caller which of the outputs may be used.
    tableGiven = ReadNumber(kZemraNamespace, kZemraPrefix, kStlCharacterCodeTableNumber, table);
    if (tableGiven) stl.SetCharacterCodeTable(CaptioningLanguageGroup(table));
    int number = 0;
    if (ReadNumber(kZemraNamespace, kZemraPrefix, kStlNumTTIBlocks, number)) stl.SetTotalNumberOfTTIBlocks(number);
    if (ReadNumber(kZemraNamespace, kZemraPrefix, kStlNumSubtitlesGroups, number)) {
      stl.SetTotalNumberOfSubtitleGroups(number);
    }
    rowsGiven = ReadNumber(kZemraNamespace, kZemraPrefix, kStlNumDisplayableRows, rows, true);
    if (rowsGiven) stl.SetMaximumNumberOfDisplayableRows(rows);
    if (ReadNumber(kZemraNamespace, kZemraPrefix, kStlNumOfDisks, number)) stl.SetTotalNumberOfDisks(number);
    if (ReadNumber(kZemraNamespace, kZemraPrefix, kStlDiskSequenceNumber, number)) stl.SetDiskSequenceNumber(number);
  }
  void ReadTimeCodeFirstInCue() const {
    kivmediatypes::TickTime time;
    if (ReadTime(ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kStlTCF, time)) {
      stl.SetTimeCodeFirstInCue(time);
      // A first cue time alone is enough to mark the time codes as valid, even when the start of
      // programme was missing.
      stl.SetTimeCodeStatus(true);
    }
  }
  void ReadUserDefinedArea() const {
    ReadText(ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentUserDefinedArea,
             &STLMetadata::SetUserDefinedArea);
  }
};

const DOMElement* FindDocumentMetadata(const DOMElement* root) {
  return Find(root, ttml::kEBUTTMNamespace, ttml::kEBUTTMPrefix, ttml::kDocumentMetadata);
}

}  // namespace

void ReadDocumentKind(const DOMElement* root, std::int32_t& kind, StreamFormat& format, CaptioningMetadata& metadata) {
  kind = kTtmlDocumentKind_Plain;
  format = kStreamFormat_Undefined;
  // Without a root the outputs still hold defined values, plain and undefined, and the metadata is
  // left untouched.
  if (!root) return;
  ReadKind(root, kind, format, metadata);
}

// Besides filling the STL block, this copies the character limit, row limit and language group
// into the general metadata. ReadDocumentKind sets the same two limits from the grid, so whichever
// of them runs last decides.
void ReadDocumentSTLMetadata(const DOMElement* root, const TtmlTiming& timing, CaptioningMetadata& metadata) {
  const DOMElement* documentMetadata = FindDocumentMetadata(root);
  // Only documents with EBU document metadata get an STL block; for others, the metadata keeps
  // whatever it had.
  if (!documentMetadata) return;
  auto stl = std::make_shared<STLMetadata>();
  const StlReader reader{documentMetadata, timing, *stl, false};
  reader.ReadEbuFields();
  int number = 0;
  if (reader.ReadMaxCharacters(number)) metadata.SetMaxCharactersInRow(number);
  // Has to come before the first cue time is read, since it may reset the time code status to
  // false.
  reader.ReadStartOfProgramme();
  reader.ReadTimeCodeFirstInCue();
  reader.ReadPeople();
  ReadCaptionsArea(root, metadata);
  bool tableGiven = false;
  bool rowsGiven = false;
  int table = 0;
  int rows = 0;
  reader.ReadOwnFields(tableGiven, table, rowsGiven, rows);
  // The flags guard these calls: table and rows start at 0, and an absent element must not push
  // that 0 over limits already found.
  if (tableGiven) metadata.SetLanguageGroup(CaptioningLanguageGroup(table));
  if (rowsGiven) metadata.SetMaxNumberOfRow(rows);
  reader.ReadUserDefinedArea();
  metadata.SetSTLMetadata(stl);
}

// Reads the kind from the decoder instead of working it out, so the decoder's document kind must
// be set beforehand for the language to take the right form.
void ReadHeadMetadata(const TtmlDecoder& decoder, CaptioningMetadata& metadata) {
  const DOMElement* root = decoder.mRoot;
  ReadLanguage(root, decoder.mDocumentKind, metadata);
  const DOMElement* head = Find(root, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kHead);
  if (!head) return;
  ReadTitles(head, metadata);
  const DOMElement* info = Find(head, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation);
  const DOMElement* holder = Find(head, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kMetadata);
  // The easy reader flag, the time base and the SMPTE data below are all read only when the head
  // has a metadata element.
  if (!holder) return;
  // An information element found from the head wins; the metadata element is searched only as a
  // fallback.
  if (!info) info = Find(holder, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation);
  if (info && Equals(info, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kEasyReader, ttml::kTrue)) {
    metadata.SetEasyReader(true);
  }
  metadata.SetTimeBase(decoder.GetTimeBase());
  const DOMElement* data = Find(holder, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kData);
  if (!data) return;
  const xercesc::DOMAttr* begin = FindAttributeNode(data, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBegin);
  const xercesc::DOMAttr* type = FindAttributeNode(data, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kDatatype);
  const xercesc::DOMAttr* encoding = FindAttributeNode(data, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kEncoding);
  // One attribute is enough to store the set. The missing ones are passed as the invalid time or
  // as empty strings, so a begin that is absent cannot be confused with a begin of 0.
  if (begin || type || encoding) {
    metadata.SetSMPTEData(begin ? ParseTimeExpression(ToUTF16(begin->getValue()), decoder.GetTiming())
                                : kivmediatypes::kTickTime_Invalid,
                          type ? ToUTF16(type->getValue()) : UTF16String(),
                          encoding ? ToUTF16(encoding->getValue()) : UTF16String());
  }
  metadata.SetData(Text(data));
}

// Fills the decoder's kind, format and metadata in one go, and is false only when there is no
// root. A missing head is no failure: kind, grid, language and captions area are still read from
// the root.
bool ReadDocumentInfo(TtmlDecoder& decoder) {
  const DOMElement* root = decoder.mRoot;
  decoder.mDocumentKind = kTtmlDocumentKind_Plain;
  decoder.mStreamFormat = kStreamFormat_Undefined;
  if (!root) return false;
  // Comes before the language, whose stored form depends on the kind found here.
  ReadKind(root, decoder.mDocumentKind, decoder.mStreamFormat, decoder.mMetadata);
  CaptioningMetadata& metadata = decoder.mMetadata;
  ReadLanguage(root, decoder.mDocumentKind, metadata);
  if (const DOMElement* head = Find(root, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kHead)) {
    ReadTitles(head, metadata);
    const DOMElement* info = Find(head, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation);
    if (const DOMElement* holder = Find(head, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kMetadata)) {
      if (!info) info = Find(holder, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kInformation);
      if (const DOMElement* data = Find(holder, ttml::kSMPTENamespace, ttml::kSMPTEPrefix, ttml::kData)) {
        // Data is replaced only when the element yields text content, so a null result keeps the
        // earlier value.
        if (data->getTextContent()) metadata.SetData(Text(data));
      }
    }
    if (info && Equals(info, ttml::kM708Namespace, ttml::kM708Prefix, ttml::kEasyReader, ttml::kTrue)) {
      metadata.SetEasyReader(true);
    }
  }
  ReadCaptionsArea(root, metadata);
  return true;
}

// The decoder's counterpart of ReadDocumentSTLMetadata: failed dates go through the default
// exception handler, and the limits and language group stay in the STL block without being copied
// to the general metadata.
void ReadSTLMetadata(TtmlDecoder& decoder) {
  const DOMElement* documentMetadata = FindDocumentMetadata(decoder.mRoot);
  if (!documentMetadata) return;
  auto stl = std::make_shared<STLMetadata>();
  const StlReader reader{documentMetadata, decoder.GetTiming(), *stl, true};
  reader.ReadEbuFields();
  int number = 0;
  (void)reader.ReadMaxCharacters(number);
  reader.ReadStartOfProgramme();
  reader.ReadPeople();
  reader.ReadUserDefinedArea();
  bool tableGiven = false;
  bool rowsGiven = false;
  int table = 0;
  int rows = 0;
  reader.ReadOwnFields(tableGiven, table, rowsGiven, rows);
  // Runs after ReadStartOfProgramme, so that a first cue time can set the status which a missing
  // start of programme has cleared.
  reader.ReadTimeCodeFirstInCue();
  decoder.mMetadata.SetSTLMetadata(stl);
}

}  // namespace kivcaptioning
