/*
 * Connects the caption-file interface to the document reader: the validity check, file reading and
 * string reading all go to the one `mReader` a parser holds, which also keeps the time format that
 * GetTimeDisplayFormat returns afterwards. The two derived kinds add an extension and a localized
 * name.
 */
#include "ttml/read/CaptionXmlFileParser.h"

#include <utility>

#include "kivcore/Localizer.h"
#include "model/CatchAtBoundary.h"

namespace kivcaptioning {

using kivcore::UTF16String;

CaptionXmlFileParser::CaptionXmlFileParser() = default;

CaptionXmlFileParser::CaptionXmlFileParser(UTF16String path) : mReader(std::move(path)) {}

bool CaptionXmlFileParser::IsValid() { return mReader.IsValidDocument(); }

bool CaptionXmlFileParser::ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress,
                                                 int& frameWidth, int& frameHeight,
                                                 kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                                                 const std::shared_ptr<CaptioningImportSettings>&) {
  // Frame size and pixel aspect ratio go on by reference, so values the reader sets arrive in the
  // caller's variables.
  return mReader.ReadDocument(out, progress, frameWidth, frameHeight, pixelAspectRatio);
}

bool CaptionXmlFileParser::ReadAndDecodeCaptionsFromString(const UTF16String& text, CaptionTrackList& out,
                                                           kivcore::ProgressCallbacks* progress, int frameWidth,
                                                           int frameHeight) {
  // The frame size came in by value here, so the caller's own numbers stay as they are.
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

}  // namespace kivcaptioning
