/*
 * Turns timed-text XML into caption lists and inserts them in a track list. A file is checked for
 * size, read whole, parsed and handed to a TtmlDecoder; a string is cut at its root tags, and each
 * piece goes through the same parser and decoder steps. The parser holds the document it made, so
 * it has to stay alive while the decoder works, which is why both are locals of the same block.
 * Failures inside the reading calls are turned into false at the XML boundary.
 */
#include "ttml/read/TtmlDocumentReader.h"

#include <stdexcept>
#include <string>

#include "kivcore/File.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/xml/XmlBoundary.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

constexpr char kIsValidContext[] = "kivcaptioning::CaptionXmlFileParser::IsValid";
constexpr char kReadContext[] = "kivcaptioning::CaptionXmlFileParser::ReadAndDecodeCaptions";
constexpr char kFromStringContext[] = "kivcaptioning::CaptionXmlFileParser::ReadAndDecodeCaptionsFromString";
constexpr char kParseContext[] = "kivcaptioning::TtmlDocumentReader::ParseFile";

// The trailing space in a start marker belongs to the match: "<tt " does not occur inside "<tt:tt
// ", so a prefixed root is not taken for a plain one.
struct Markers {
  UTF16String start;
  UTF16String end;
};
const Markers kPlainMarkers{u"<tt ", u"</tt>"};
const Markers kPrefixedMarkers{u"<tt:tt ", u"</tt:tt>"};

// The next document start at or after `from`, with the end marker that closes it.
std::size_t FindDocumentStart(const UTF16String& text, std::size_t from, const Markers*& markers) {
  const std::size_t plain = text.find(kPlainMarkers.start, from);
  const std::size_t prefixed = text.find(kPrefixedMarkers.start, from);
  // npos is the largest size_t, so a marker that is absent loses the comparison. With neither
  // present the result is npos and `markers` means nothing.
  markers = prefixed < plain ? &kPrefixedMarkers : &kPlainMarkers;
  return std::min(plain, prefixed);
}

}  // namespace

void MapEbuFontSizes(CaptionList& list, float (*size)(float)) {
  if (!IsEbuN19(list.GetStreamFormat())) return;
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& caption : captions) {
    for (std::size_t p = 0; caption && p < caption->GetNumParagraphs(); ++p) {
      const auto paragraph = caption->GetCaptionTextParagraph(p);
      for (std::size_t s = 0; paragraph && s < paragraph->GetNumSpans(); ++s) {
        const auto span = paragraph->GetCaptionTextSpan(s);
        if (!span) continue;
        // The attributes are a local copy, so the new size takes effect only once they are set on
        // the span again.
        TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
        attributes.SetFontSize(size(attributes.GetFontSize()));
        span->SetTextSpanStyleAttributes(attributes);
      }
    }
  }
}

void NormalizeEbuFontSizes(CaptionList& list) {
  // Run this once per list: a size of 20 becomes 40, and a second pass would turn that 40 into 80.
  MapEbuFontSizes(list, [](float size) { return size < 24.0f ? 40.0f : 80.0f; });
}

TtmlDocumentReader::TtmlDocumentReader() = default;

TtmlDocumentReader::TtmlDocumentReader(UTF16String path) : mPath(std::move(path)) {}

bool TtmlDocumentReader::ReadFileBytes(std::vector<std::uint8_t>& bytes, std::string& why) const {
  const kivcore::filesupport::File file(mPath);
  if (!file.Exists()) {
    why = "the file does not exist";
    return false;
  }
  // The size is checked before anything is read, so that a huge file costs nothing.
  if (kivcore::filesupport::OpenByteStream(file)->Length() > kMaxTtmlInputBytes) {
    // A file of exactly the limit is still read; only a greater length is refused.
    why = "the file is larger than " + std::to_string(kMaxTtmlInputBytes) + " bytes";
    return false;
  }
  bytes = file.ReadAll();
  return true;
}

xercesc::DOMDocument* TtmlDocumentReader::ParseFile(std::unique_ptr<TtmlXmlParser>& parser, std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!mLibrary.GetImplementation()) {
    why = "the XML library is not available";
    return nullptr;
  }
  if (!ReadFileBytes(bytes, why)) return nullptr;
  parser = std::make_unique<TtmlXmlParser>(mLibrary.GetImplementation(), *this, true);
  if (!parser->IsReady()) {
    why = "no XML parser could be made";
    return nullptr;
  }
  // A parse the XML library refuses is no document; what else fails is the caller's to log.
  xercesc::DOMDocument* document = detail::CatchAtBoundary<detail::QuietXmlLibraryPassOthers>(
      kParseContext, static_cast<xercesc::DOMDocument*>(nullptr), [&] { return parser->ParseBytes(bytes); });
  if (!document) {
    const std::string limit = parser->ExceededLimitReason();
    // An empty file also fails to parse, so it is tested first, then an exceeded limit; what is
    // left is reported as malformed.
    why = bytes.empty()      ? "the file is empty"
          : !limit.empty() ? "the file is too large to parse: " + limit
                           : "the file is not well-formed XML (cut short or damaged)";
  }
  return document;
}

bool TtmlDocumentReader::IsValidDocument() {
  return detail::CatchAtBoundary<detail::QuietXmlLibrary>(kIsValidContext, false, [&] {
    std::unique_ptr<TtmlXmlParser> parser;
    std::string why;
    xercesc::DOMDocument* document = ParseFile(parser, why);
    if (!document) return false;
    // Only the root element matters here, so the decoder gets no frame size.
    const TtmlDecoder decoder(document, 0, 0);
    return decoder.HasTimedTextRoot();
  });
}

bool TtmlDocumentReader::ReadDocument(CaptionTrackList& out, kivcore::ProgressCallbacks* progress, int& frameWidth,
                                      int& frameHeight, kivmediatypes::PixelAspectRatio& pixelAspectRatio) {
  return detail::CatchAtBoundary<detail::LogEveryXmlException>(kReadContext, false, [&] {
    std::unique_ptr<TtmlXmlParser> parser;
    std::string why;
    xercesc::DOMDocument* document = ParseFile(parser, why);
    // A file refused is said once, with its reason; the boundary logs it.
    if (!document) throw std::runtime_error("timed-text file refused: " + why);
    TtmlDecoder decoder(document, frameWidth, frameHeight);
    // Taken before decoding, so it describes this document even when the decoding then fails.
    mTimeDisplay = decoder.GetTimeDisplay();
    auto list = std::make_shared<CaptionList>();
    if (!decoder.Decode(list, progress)) return false;
    const StreamFormat format = list->GetStreamFormat();
    // The frame size is both input and output; it is overwritten only after a successful decoding,
    // as `out` is.
    frameWidth = decoder.GetVideoWidth();
    frameHeight = decoder.GetVideoHeight();
    (void)decoder.GetPixelAspectRatio(pixelAspectRatio);
    NormalizeEbuFontSizes(*list);
    out.InsertCaptionList(list, format, false);
    return true;
  });
}

// A piece that does not parse is passed over and leaves the result as it was. Lists already
// inserted stay in `out` even when a later document makes the call return false.
bool TtmlDocumentReader::ReadDocumentsFromString(const UTF16String& text, CaptionTrackList& out,
                                                 kivcore::ProgressCallbacks* progress, int frameWidth,
                                                 int frameHeight) {
  if (text.empty() || !mLibrary.GetImplementation()) return false;
  // The string form's callers judge its failure themselves.
  return detail::CatchAtBoundary<detail::LogNoException>(kFromStringContext, false, [&] {
    TtmlXmlParser parser(mLibrary.GetImplementation(), *this, false);
    if (!parser.IsReady()) return false;
    bool result = false;
    const Markers* markers = nullptr;
    std::size_t start = FindDocumentStart(text, 0, markers);
    while (start != UTF16String::npos) {
      // Each start marker with its own end marker, so that plain and prefixed documents mix.
      const std::size_t end = text.find(markers->end, start);
      // The length includes the end marker: a start at 10 and "</tt>" at 100 give 100 - 10 + 5 =
      // 95 characters. Without an end marker the rest of the text is taken as the last document.
      const std::size_t length = end == UTF16String::npos ? UTF16String::npos : end - start + markers->end.size();
      if (xercesc::DOMDocument* document = parser.ParseText(text.substr(start, length))) {
        TtmlDecoder decoder(document, frameWidth, frameHeight);
        mTimeDisplay = decoder.GetTimeDisplay();
        auto list = std::make_shared<CaptionList>();
        result = decoder.Decode(list, progress);
        if (result) out.InsertCaptionList(list, list->GetStreamFormat(), false);
      }
      if (end == UTF16String::npos) break;
      // Searching from the end marker is enough, since its "</" cannot match a start marker.
      start = FindDocumentStart(text, end, markers);
    }
    return result;
  });
}

}  // namespace kivcaptioning
