#pragma once
// Reading timed-text XML into track lists: one document from a file, or the documents of
// a track list's string form. Every parse reads bytes or text already in memory.
#include <cstdint>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcore/KivString.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/xml/TtmlXmlParser.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning {

class TtmlDocumentReader : public TtmlParseErrors {
 public:
  TtmlDocumentReader();
  explicit TtmlDocumentReader(kivcore::UTF16String path);
  ~TtmlDocumentReader() override = default;
  TtmlDocumentReader(const TtmlDocumentReader&) = delete;
  TtmlDocumentReader& operator=(const TtmlDocumentReader&) = delete;

  // The file parses and its root is a tt element.
  [[nodiscard]] bool IsValidDocument();
  [[nodiscard]] bool ReadDocument(CaptionTrackList& out, kivcore::ProgressCallbacks* progress, int& frameWidth,
                                  int& frameHeight, kivmediatypes::PixelAspectRatio& pixelAspectRatio);
  // Each document of the text into its own list; the result is that of the last one.
  [[nodiscard]] bool ReadDocumentsFromString(const kivcore::UTF16String& text, CaptionTrackList& out,
                                             kivcore::ProgressCallbacks* progress, int frameWidth, int frameHeight);
  // Of the last document read; 999 before any.
  kivmediatypes::TimeDisplay GetTimeDisplay() const { return mTimeDisplay; }
  const kivcore::UTF16String& GetPath() const { return mPath; }

 private:
  // False with the reason in `why` when the file cannot be read whole.
  bool ReadFileBytes(std::vector<std::uint8_t>& bytes, std::string& why) const;
  // The file's document, held by `parser`; null, with the reason in `why`, when there is
  // none. The library's exceptions while parsing mean no document.
  xercesc::DOMDocument* ParseFile(std::unique_ptr<TtmlXmlParser>& parser, std::string& why);

  XercesLibrary mLibrary{true};
  kivcore::UTF16String mPath;
  kivmediatypes::TimeDisplay mTimeDisplay{kivmediatypes::kTimeDisplay_Unknown};
};

// Every span size of a teletext, EBU or Australian list replaced by `size` of it; other lists
// are left alone.
void MapEbuFontSizes(CaptionList& list, float (*size)(float));
// Sizes of such lists as the grid decoders give them: below 24 becomes 40, the rest 80.
void NormalizeEbuFontSizes(CaptionList& list);

}  // namespace kivcaptioning
