#include "ttml/read/CaptionXmlFileParser.h"

#include <utility>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcore/Localizer.h"
#include "model/CatchAtBoundary.h"
#include "serialization/CaptioningFileRegistration.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

template <class Parser>
std::unique_ptr<CaptioningImportFile> OpenParser(const kivcore::filesupport::File& file) {
  return std::make_unique<Parser>(file.FullPath16());
}

// Both kinds join the import registry when the library is loaded.
const detail::CaptioningFormatRegistrar kTtmlRegistrar({kCaptioningImportFormat_TimedTextXML,
                                                        &W3cTtmlFileParser::GetFileFormatName,
                                                        &W3cTtmlFileParser::GetFileFormatExtension,
                                                        &OpenParser<W3cTtmlFileParser>});
const detail::CaptioningFormatRegistrar kDfxpRegistrar({kCaptioningImportFormat_DFXP,
                                                        &W3cDfxpFileParser::GetFileFormatName,
                                                        &W3cDfxpFileParser::GetFileFormatExtension,
                                                        &OpenParser<W3cDfxpFileParser>});

}  // namespace

CaptionXmlFileParser::CaptionXmlFileParser() = default;

CaptionXmlFileParser::CaptionXmlFileParser(UTF16String path) : mReader(std::move(path)) {}

bool CaptionXmlFileParser::IsValid() { return mReader.IsValidDocument(); }

bool CaptionXmlFileParser::ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress,
                                                 int& frameWidth, int& frameHeight,
                                                 kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                                                 const std::shared_ptr<CaptioningImportSettings>&) {
  return mReader.ReadDocument(out, progress, frameWidth, frameHeight, pixelAspectRatio);
}

bool CaptionXmlFileParser::ReadAndDecodeCaptionsFromString(const UTF16String& text, CaptionTrackList& out,
                                                           kivcore::ProgressCallbacks* progress, int frameWidth,
                                                           int frameHeight) {
  return mReader.ReadDocumentsFromString(text, out, progress, frameWidth, frameHeight);
}

UTF16String W3cTtmlFileParser::GetFileFormatExtension() { return u"xml"; }

UTF16String W3cTtmlFileParser::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/W3cTtmlFileParser/Description=W3C/SMPTE/EBU Timed Text File");
}

UTF16String W3cDfxpFileParser::GetFileFormatExtension() { return u"dfxp"; }

UTF16String W3cDfxpFileParser::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/W3cDfxpFileParser/Description=Distribution Format Exchange Profile File");
}

bool SerializeInFromString(const UTF16String& text, CaptionTrackList& out, kivmediatypes::TimeDisplay& timeDisplay,
                           kivcore::ProgressCallbacks* progress, int frameWidth, int frameHeight) {
  timeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_Unknown);
  return detail::CatchAtBoundary("kivcaptioning::SerializeInFromString", false, [&] {
    CaptionXmlFileParser parser;
    const bool read = parser.ReadAndDecodeCaptionsFromString(text, out, progress, frameWidth, frameHeight);
    if (read) timeDisplay = parser.GetTimeDisplayFormat();
    return read;
  });
}

bool SerializeInFromString(const kivcore::UTF8String& text, CaptionTrackList& out,
                           kivmediatypes::TimeDisplay& timeDisplay, kivcore::ProgressCallbacks* progress,
                           int frameWidth, int frameHeight) {
  timeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_Unknown);
  return detail::CatchAtBoundary("kivcaptioning::SerializeInFromString", false, [&] {
    return SerializeInFromString(kivcore::string::UTF8to16(text), out, timeDisplay, progress, frameWidth,
                                 frameHeight);
  });
}

}  // namespace kivcaptioning
