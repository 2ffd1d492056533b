// The timed-text writer object, its export flows and the document root.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <cstdio>
#include <string>

#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Debug.h"
#include "kivcore/Localizer.h"
#include "model/CaptioningLanguageLookups.h"
#include "model/CatchAtBoundary.h"
#include "serialization/NothingToWrite.h"
#include "ttml/read/TtmlDocumentReader.h"
#include "ttml/write/CaptionXmlWriterText.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/XmlBoundary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;
using xercesc::DOMElement;

namespace {

constexpr char kWriteContext[] = "kivcaptioning::CaptionXmlFileWriter::EncodeAndWriteCaptions";
constexpr char kToStringContext[] = "kivcaptioning::CaptionXmlFileWriter::EncodeAndWriteCaptionsToString";

// The selected list of the map, else its first; the entry's key comes with it.
bool ChooseList(const CaptionTrackList::TrackMap& tracks, StreamFormat& format, std::shared_ptr<CaptionList>& list) {
  // The first selected track in key order wins. A null list is passed over here, so it can't hide
  // a selected one behind it.
  for (const auto& [key, candidate] : tracks) {
    if (candidate && candidate->GetSelected()) {
      format = key;
      list = candidate;
      return true;
    }
  }
  // With no selected track, the first entry of the map is taken, and format is set from it even
  // when its list is null and the result is false. Callers may use format and list only after a
  // true result; an empty map leaves both untouched.
  if (tracks.empty()) return false;
  format = tracks.begin()->first;
  list = tracks.begin()->second;
  return list != nullptr;
}

}  // namespace

// Gives an export a list of its own to change: the stream format and, for files, the font sizes
// are altered on the copy while the caller's list stays as it was. The plain assignment must come
// first, since the later steps put separate objects in place of what it shares.
std::shared_ptr<CaptionList> CopyListForWriting(const CaptionList& list) {
  auto copy = std::make_shared<CaptionList>();
  // Assignment copies the captions deeply but shares regions, styles and the STL header.
  *copy = list;
  copy->SetMetadata(list.GetMetadata());  // GetMetadata's copy has an STL header of its own
  std::vector<CaptionList::StylePtr> styles;
  list.GetStyles(styles);
  for (const auto& style : styles) {
    // Null styles are skipped, as null regions are below, because both are dereferenced to be
    // copied.
    if (style) copy->AddStyle(std::make_shared<TTMLStyleInfo>(*style));
  }
  std::vector<CaptionList::RegionPtr> regions;
  list.GetRegions(regions);
  for (const auto& region : regions) {
    if (!region) continue;
    auto own = std::make_shared<CaptioningRegion>();
    *own = *region;  // assignment gives the region its own copy of the style
    copy->AddRegion(own);
  }
  return copy;
}

void ConvertEbuFontSizesForExport(const std::shared_ptr<CaptionList>& list) {
  if (list) MapEbuFontSizes(*list, [](float size) { return size < 80.0f ? 18.0f : 36.0f; });
}

// The choice between old and new writing is read once here and holds for the writer's whole life;
// a setting changed later affects only writers made afterwards. Without the setting, the old form
// is written.
CaptionXmlFileWriter::CaptionXmlFileWriter(const kivcore::filesupport::File& file)
    : mFile(file),
      mNewWriting(kivcore::debug::GetDebugDatabaseBool(kivcore::debug::DebugDatabase::Instance(),
                                                       ttml::kNewXMLCaptionWritingSetting, false)) {}

// The members release the document before the library is stopped (mLibrary goes last).
CaptionXmlFileWriter::~CaptionXmlFileWriter() = default;

UTF16String CaptionXmlFileWriter::GetFileFormatExtension() { return u"xml"; }

UTF16String CaptionXmlFileWriter::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/XmlFileParser/Description=W3C/SMPTE/EBU Timed Text File");
}

void CaptionXmlFileWriter::GetSupportedTimeDisplays(std::set<TimeDisplay>& displays) {
  displays.clear();
  for (const std::int32_t code : {100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 201}) {
    displays.insert(TimeDisplay(code));
  }
}

// An unsupported display is refused and leaves the earlier display and frame rate in force. The
// two are set together because TimeText formats with both and WriteTimingParameters declares both;
// setting one alone would make the written times disagree with the root's parameters.
bool CaptionXmlFileWriter::SetTimeDisplayFormat(TimeDisplay display) {
  std::set<TimeDisplay> supported;
  GetSupportedTimeDisplays(supported);
  if (supported.count(display) == 0) return false;
  mTimeDisplay = display;
  mFrameRate = kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_Unset);
  return true;
}

// Writes a single track, the one ChooseList picks, whereas the string form writes every track it
// can. Any exception inside ends at the boundary and turns into false.
bool CaptionXmlFileWriter::EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) {
  return detail::CatchAtBoundary<detail::QuietXmlLibrary>(kWriteContext, false, [&] {
    CaptionTrackList::TrackMap tracks;
    (void)in.GetCaptionTracks(tracks);
    StreamFormat format = kStreamFormat_Undefined;
    std::shared_ptr<CaptionList> chosen;
    // A document of empty paragraphs reads back as no caption.
    if (!ChooseList(tracks, format, chosen) || !detail::HoldsText(*chosen)) detail::RefuseNothingToWrite();
    const std::shared_ptr<CaptionList> list = CopyListForWriting(*chosen);
    // BuildDocument takes the format from the list, so the map's key has to be stored there before
    // the call.
    list->SetStreamFormat(format);
    ConvertEbuFontSizesForExport(list);
    const DOMDocumentPtr document = BuildDocument(list, false, frameWidth, frameHeight);
    return document && SaveXMLFile(document.get(), mFile);
  });
}

// Builds one document per track and adds their texts to the end of out, with a space before those
// that don't come from the map's first entry. Font sizes go out as the list holds them, since no
// EBU conversion is done here.
bool CaptionXmlFileWriter::EncodeAndWriteCaptionsToString(const CaptionTrackList& in, UTF16String& out,
                                                          bool extensionMode, int frameWidth, int frameHeight) {
  if (in.IsEmpty()) return false;
  // The string form's callers judge its failure themselves.
  return detail::CatchAtBoundary<detail::LogNoException>(kToStringContext, false, [&] {
    CaptionTrackList::TrackMap tracks;
    if (!in.GetCaptionTracks(tracks)) return false;
    bool result = false;
    bool first = true;
    for (const auto& [format, original] : tracks) {
      const bool firstEntry = first;
      first = false;
      // The entry has already counted as the first by now, even if it is null.
      if (!original) continue;
      const std::shared_ptr<CaptionList> list = CopyListForWriting(*original);
      list->SetStreamFormat(format);
      const DOMDocumentPtr document = BuildDocument(list, extensionMode, frameWidth, frameHeight);
      if (!document) continue;
      UTF16String text;
      result = SaveXMLString(document->getDocumentElement(), text);
      if (!result) continue;
      if (!firstEntry) out += u' ';
      out += text;
    }
    return result;
  });
}

// Fills the members that the writing methods read, then builds the tree from the root down. The
// state must be complete before the first element is made, because AppendTtml needs mPrefix and
// WriteRootAttributes needs the metadata and format. The document also stays in mDocument until
// the next build, and a null list simply returns that one.
DOMDocumentPtr CaptionXmlFileWriter::BuildDocument(const std::shared_ptr<CaptionList>& list, bool extensionMode,
                                                   int frameWidth, int frameHeight) {
  if (!list) return mDocument;
  mExtensionMode = extensionMode;
  mList = list;
  mStreamFormat = list->GetStreamFormat();
  mMetadata = list->GetMetadata();
  mFrameWidth = frameWidth;
  mFrameHeight = frameHeight;
  // For open captions the grid comes from the picture: a width of 1920 with a ratio of 0.8 hands
  // 1536 to Half. Other formats carry their character and row counts in the metadata.
  if (IsOpenCaptions(mStreamFormat)) {
    const float ratio = mMetadata.GetCaptionsAreaRatio();
    mColumns = Half(float(frameWidth) * ratio);
    mRows = Half(float(frameHeight) * ratio);
  } else {
    mColumns = mMetadata.GetMaxCharactersInRow();
    mRows = mMetadata.GetMaxNumberOfRow();
  }
  // TTML elements carry a prefix only in the old writing of EBU N19. One flag serves the root and
  // all elements made by AppendTtml, so the tree stays uniform.
  mPrefix = !mNewWriting && IsEbuN19(mStreamFormat);

  // Releasing the old document first means that a failed creation leaves null behind, not the
  // previous export's content.
  mDocument.reset();
  mDocument = CreateEmptyDocument();
  if (!mDocument) return nullptr;
  mDocument->setStrictErrorChecking(true);
  DOMElement* root = CreateTtmlElement(mDocument, ttml::kTt, mPrefix);
  if (!root) {
    // Dropped so that a later call with a null list can't return a document without a root.
    mDocument.reset();
    return nullptr;
  }
  mDocument->appendChild(root);
  WriteRootAttributes(root);

  // TTML fixes this order: head before body, and within the head metadata, then styling, then
  // layout.
  if (DOMElement* head = AppendTtml(root, ttml::kHead)) {
    WriteHeadMetadata(head);
    WriteStyling(head);
    WriteLayout(head);
  }
  if (DOMElement* body = AppendTtml(root, ttml::kBody)) {
    if (mExtensionMode) {
      SetAttribute(body, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kIsTrackSelected,
                   list->GetSelected() ? ttml::kTrue : ttml::kFalse);
    }
    // All captions go into one div, in the order the list gives them.
    if (DOMElement* div = AppendTtml(body, ttml::kDiv)) {
      CaptionList::CaptionVector captions;
      list->GetCaptions(captions);
      for (const auto& caption : captions) WriteCaption(div, caption);
    }
  }
  return mDocument;
}

void CaptionXmlFileWriter::WriteRootAttributes(DOMElement* root) {
  const bool cea608 = IsCEA608(mStreamFormat);
  const bool cea708 = !cea608 && IsCEA708(mStreamFormat);
  // The three families exclude each other: CEA-608 is tested first, then CEA-708, then EBU. Open
  // captions count as EBU only in the new writing.
  const bool ebu = !cea608 && !cea708 && (IsEbuN19(mStreamFormat) || (IsOpenCaptions(mStreamFormat) && mNewWriting));
  struct Declaration {
    const XMLCh* name;  // the prefix without its colon
    const XMLCh* uri;
    bool wanted;
  };
  const Declaration declarations[] = {
      {u"tt", ttml::kTTNamespace, mNewWriting},
      {u"tts", ttml::kTTSNamespace, true},
      {u"ttm", ttml::kTTMNamespace, true},
      {u"ttp", ttml::kTTPNamespace, true},
      {u"smpte", ttml::kSMPTENamespace, cea608 || cea708},
      {u"m608", ttml::kM608Namespace, cea608},
      {u"m708", ttml::kM708Namespace, cea708},
      {u"ebuttm", ttml::kEBUTTMNamespace, ebu},
      {u"ebutts", ttml::kEBUTTSNamespace, ebu},
      {u"ebuttdt", ttml::kEBUTTDTNamespace, ebu},
      {u"zemra", ttml::kZemraNamespace, mExtensionMode && mNewWriting},
  };
  for (const Declaration& d : declarations) {
    if (d.wanted) SetPrefixedAttribute(root, ttml::kXMLNSNamespace, ttml::kXMLNSPrefix, d.name, d.uri);
  }

  WriteTimingParameters(root);

  // The language text takes precedence over the numeric code. With neither, no xml:lang is
  // written.
  if (!mMetadata.GetLanguage().empty()) {
    SetAttribute(root, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kLang, mMetadata.GetLanguage());
  } else if (mMetadata.GetLanguageCode() != 0) {
    SetAttribute(root, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kLang,
                 LanguageCodeToString(mMetadata.GetLanguageCode()));
  }
  // A grid without cells is no cell resolution: TTML requires both counts above 0.
  const int columns = mMetadata.GetMaxCharactersInRow();
  const int rows = mMetadata.GetMaxNumberOfRow();
  // TTML puts columns first, so 32 columns and 15 rows give "32 15". The counts are the metadata's
  // even for open captions, whose mColumns and mRows come from the frame size.
  if (mNewWriting && columns > 0 && rows > 0) {
    SetAttribute(root, ttml::kTTPNamespace, ttml::kTTPPrefix, ttml::kCellResolution,
                 Decimal(columns) + u" " + Decimal(rows));
  }
}

void CaptionXmlFileWriter::WriteTimingParameters(DOMElement* root) {
  // Either a millisecond clock or a media time base in the metadata is enough for media time;
  // everything else is SMPTE.
  const bool media = mTimeDisplay.GetType() == kivmediatypes::kTimeDisplay_MillisecondClock ||
                     mMetadata.GetTimeBase() == kTimeBase_Media;
  auto set = [root](const XMLCh* local, const UTF16String& value) {
    SetAttribute(root, ttml::kTTPNamespace, ttml::kTTPPrefix, local, value);
  };
  set(ttml::kTimeBase, media ? ttml::kMedia : ttml::kSmpte);

  const boost::rational<std::int64_t> ratio = kivmediatypes::FrameRateToRatio(mFrameRate);
  struct NtscLike {
    kivmediatypes::FrameRate rate;
    const char16_t* frameRate;
    const char16_t* multiplier;
  };
  static constexpr NtscLike kRounded[] = {
      {kivmediatypes::kFrameRate_29_97, u"30", u"1000 1001"},
      {kivmediatypes::kFrameRate_23_976, u"24", u"1000 1001"},
      {kivmediatypes::kFrameRate_59_94, u"60", u"1000 1001"},
      {kivmediatypes::FrameRate(20321280000LL), u"25", u"1 2"},  // 12.5 frames per second
  };
  // A whole rate such as 25/1 needs no multiplier, as TTML takes it to be 1.
  if (ratio.denominator() == 1) {
    set(ttml::kFrameRate, Decimal(ratio.numerator()));
  } else {
    bool written = false;
    for (const NtscLike& r : kRounded) {
      // The frame rate attribute must be an integer, so these rates are written as a rounded rate
      // and a correcting multiplier: 30 with "1000 1001" is 30 × 1000 / 1001, about 29.97.
      if (mFrameRate != r.rate) continue;
      set(ttml::kFrameRate, r.frameRate);
      set(ttml::kFrameRateMultiplier, r.multiplier);
      written = true;
    }
    // Any other fraction is split into its own parts: 15/2 is written as rate 15 with multiplier
    // "1 2", which is 7.5.
    if (!written) {
      set(ttml::kFrameRate, Decimal(ratio.numerator()));
      set(ttml::kFrameRateMultiplier, u"1 " + Decimal(ratio.denominator()));
    }
  }
  // Drop mode has a meaning only for SMPTE time, so media time leaves it out.
  if (!media) set(ttml::kDropMode, mTimeDisplay.IsDropFrame() ? ttml::kDropNTSC : ttml::kNonDrop);
}

// A null parent gives null back, so calls can be nested without a check at every level. The
// element is attached at once, and the document owns it.
DOMElement* CaptionXmlFileWriter::AppendTtml(DOMElement* parent, const XMLCh* local) {
  if (!parent) return nullptr;
  DOMElement* element = CreateTtmlElement(mDocument, local, mPrefix);
  if (element) parent->appendChild(element);
  return element;
}

// The prefix given here is used whatever mPrefix says, unlike in AppendTtml.
DOMElement* CaptionXmlFileWriter::AppendPrefixed(DOMElement* parent, const XMLCh* uri, const XMLCh* prefix,
                                                 const XMLCh* local) {
  if (!parent) return nullptr;
  DOMElement* element = CreatePrefixedElement(mDocument, uri, prefix, local);
  if (element) parent->appendChild(element);
  return element;
}

DOMElement* CaptionXmlFileWriter::AppendPrefixedText(DOMElement* parent, const XMLCh* uri, const XMLCh* prefix,
                                                     const XMLCh* local, const UTF16String& text) {
  DOMElement* element = AppendPrefixed(parent, uri, prefix, local);
  // SetText ignores the null that a missing parent leads to.
  SetText(element, text);
  return element;
}

// Values are stripped of characters that XML forbids, because a document holding one could not be
// parsed again. The namespace declarations bypass this, being constants.
void CaptionXmlFileWriter::SetAttribute(DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                                        const UTF16String& value) {
  SetPrefixedAttribute(element, uri, prefix, local, RemoveForbiddenXmlCharacters(value).c_str());
}

void CaptionXmlFileWriter::SetPlainAttribute(DOMElement* element, const XMLCh* local, const UTF16String& value) {
  if (element) element->setAttribute(local, RemoveForbiddenXmlCharacters(value).c_str());
}

// Setting text content replaces all children of the element, so child elements must be appended
// after this call.
void CaptionXmlFileWriter::SetText(DOMElement* element, const UTF16String& text) {
  if (element) element->setTextContent(RemoveForbiddenXmlCharacters(text).c_str());
}

// Turns the drop-frame separator into a colon, so "00:00:01;05" becomes "00:00:01:05"; drop mode
// is stated on the root instead.
UTF16String CaptionXmlFileWriter::TimeText(const TickTime& time) const {
  UTF16String text = kivmediatypes::TimeToTimecode(time, mFrameRate, mTimeDisplay, 0);
  for (char16_t& c : text) {
    if (c == u';') c = u':';
  }
  if (mNewWriting && mTimeDisplay.GetType() == kivmediatypes::kTimeDisplay_MillisecondClock) {
    const std::size_t last = text.rfind(u':');
    // Only a last field of exactly three digits is taken for milliseconds: "00:00:01:250" has its
    // last colon at 8 and a length of 12, which leaves 3, and becomes "00:00:01.250". The npos
    // test must come first, as the subtraction relies on a found colon.
    if (last != UTF16String::npos && text.size() - last - 1 == 3) text[last] = u'.';
  }
  return text;
}

}  // namespace kivcaptioning
