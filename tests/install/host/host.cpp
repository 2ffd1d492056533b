// A host of the installed library: reads one caption file through the registry and prints
// its stream formats and the text (lines parted by " / ") and times of each first caption.
#include <cstdio>
#include <memory>
#include <string>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"

// Exits with 2 for a wrong number of arguments, 1 when the file can't be opened or read, and 0
// otherwise.
int main(int argc, char** argv) {
  using namespace kivcaptioning;
  if (argc != 2) return 2;
  const kivcore::filesupport::File file(argv[1]);
  CaptioningImportFormat format{};
  const std::unique_ptr<CaptioningImportFile> reader = OpenCaptionFile(file, &format);
  std::shared_ptr<CaptioningImportSettings> settings;
  // The order counts: format is used only once a reader exists, and settings is filled here before
  // decoding needs it.
  if (!reader || !GetCaptioningImportSettings(GetFileType(format), u"", settings) || !reader->IsValid()) return 1;
  CaptionTrackList tracks;
  int width = 1920;
  int height = 1080;
  kivmediatypes::PixelAspectRatio pixelAspect;
  if (!reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, pixelAspect, settings)) return 1;
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  for (const auto& [stream, list] : lists) {
    const std::shared_ptr<Caption> first = list->GetCaption(0);
    // A list without a first caption prints no line, and the exit code stays 0.
    if (!first) continue;
    kivcore::UTF16String text;
    first->GetCaptionText(text, false);
    std::string lines;
    // Going byte by byte is fine in UTF-8, because a carriage return never occurs inside a longer
    // character.
    for (char c : kivcore::string::UTF16to8(text)) lines += c == '\r' ? std::string(" / ") : std::string(1, c);
    std::printf("%s: %zu captions; first %lld to %lld: %s\n",
                kivcore::string::UTF16to8(GetShortStreamFormatLabel(stream)).c_str(), list->GetNumCaptions(),
                static_cast<long long>(first->GetBeginTime().GetTicks()),
                static_cast<long long>(first->GetEndTime().GetTicks()), lines.c_str());
  }
  return 0;
}
