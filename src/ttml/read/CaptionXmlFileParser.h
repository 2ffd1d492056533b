#pragma once
// The timed-text reader (TTML, SMPTE-TT, EBU-TT, DFXP) behind the caption-file interface. The
// two registered kinds differ only in extension and name: a document reads the same through
// either.
#include <memory>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportFile.h"
#include "kivcore/KivString.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/read/TtmlDocumentReader.h"

namespace kivcaptioning {

class CaptionXmlFileParser : public CaptioningImportFile {
 public:
  // Without a file: for the string form only.
  CaptionXmlFileParser();
  ~CaptionXmlFileParser() override = default;
  CaptionXmlFileParser(const CaptionXmlFileParser&) = delete;
  CaptionXmlFileParser& operator=(const CaptionXmlFileParser&) = delete;

  // The file parses and its root element is a tt element, in any namespace or none.
  [[nodiscard]] bool IsValid() override;
  // `settings` is not used: the document says what it holds. `pixelAspectRatio` changes
  // only when the document states one.
  [[nodiscard]] bool ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress,
                                           int& frameWidth, int& frameHeight,
                                           kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                                           const std::shared_ptr<CaptioningImportSettings>& settings) override;
  // Of the last document read; 999 before any.
  kivmediatypes::TimeDisplay GetTimeDisplayFormat() override { return mReader.GetTimeDisplay(); }

  // The documents of a track list's string form, each into the list of its stream format;
  // the result is that of the last document decoded.
  [[nodiscard]] bool ReadAndDecodeCaptionsFromString(const kivcore::UTF16String& text, CaptionTrackList& out,
                                                     kivcore::ProgressCallbacks* progress, int frameWidth,
                                                     int frameHeight);

 protected:
  explicit CaptionXmlFileParser(kivcore::UTF16String path);

 private:
  TtmlDocumentReader mReader;
};

class W3cTtmlFileParser final : public CaptionXmlFileParser {
 public:
  explicit W3cTtmlFileParser(kivcore::UTF16String path) : CaptionXmlFileParser(std::move(path)) {}
  ~W3cTtmlFileParser() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
};

class W3cDfxpFileParser final : public CaptionXmlFileParser {
 public:
  explicit W3cDfxpFileParser(kivcore::UTF16String path) : CaptionXmlFileParser(std::move(path)) {}
  ~W3cDfxpFileParser() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
};

}  // namespace kivcaptioning
