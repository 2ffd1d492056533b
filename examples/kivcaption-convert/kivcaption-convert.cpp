// The smallest host: reads a caption file with the reader its extension names and the
// import settings of its file type, and writes it in the format the output's extension
// (or --format) names. It links only the two shared libraries, as a host does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcore/Debug.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"

namespace {

using namespace kivcaptioning;
using kivcore::UTF16String;
using kivcore::string::UTF16to8;

// The frame the captions are laid out in (open captions are sized from it).
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

int Usage() {
  std::fprintf(stderr,
               "usage: kivcaption-convert [--debug NAME=VALUE]... [--format N] IN OUT\n"
               "       kivcaption-convert --list\n"
               "Reads IN by its extension and writes OUT in the format its extension names, or\n"
               "export format N; --debug sets one of the host's debug settings first; --list\n"
               "prints the formats that can be read and written.\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kivcaption-convert: %s\n", message.c_str());
  return 1;
}

void List() {
  std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> readable;
  GetCaptionImportFormats(readable);
  for (const auto& [format, text] : readable) {
    std::printf("read  %d .%s %s\n", int(format), UTF16to8(text.second).c_str(), UTF16to8(text.first).c_str());
  }
  std::set<CaptioningExportFormat> writable;
  GetCaptionExportFormats(writable, {});
  for (CaptioningExportFormat format : writable) {
    std::printf("write %d .%s %s\n", int(format), UTF16to8(GetFileExtensionForFormat(format)).c_str(),
                UTF16to8(GetDescriptionForFormat(format, false)).c_str());
  }
}

int Convert(const std::string& inPath, const std::string& outPath, int chosenFormat) {
  const kivcore::filesupport::File in(inPath);
  const kivcore::filesupport::File out(outPath);
  CaptioningImportFormat importFormat{};
  const std::unique_ptr<CaptioningImportFile> reader = OpenCaptionFile(in, &importFormat);
  if (!reader) return Fail(inPath + ": no reader for this extension");
  std::shared_ptr<CaptioningImportSettings> settings;
  if (!GetCaptioningImportSettings(GetFileType(importFormat), u"", settings)) {
    return Fail(inPath + ": no import settings for this file type");
  }
  if (!reader->IsValid()) return Fail(inPath + ": not a readable file of this format");
  CaptionTrackList tracks;
  int width = kFrameWidth;
  int height = kFrameHeight;
  kivmediatypes::PixelAspectRatio pixelAspect;
  if (!reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, pixelAspect, settings)) {
    return Fail(inPath + ": reading failed");
  }
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  // SCC and MCC data that decodes to nothing still gives an empty list of its stream.
  const bool anyCaptions = std::any_of(lists.begin(), lists.end(), [](const auto& entry) { return !entry.second->IsEmpty(); });
  if (!anyCaptions) return Fail(inPath + ": no captions");
  // The writers write the selected list: the first one.
  const auto& [streamFormat, list] = *lists.begin();
  list->SetSelected(true);

  std::set<StreamFormat> streamFormats;
  tracks.GetStreamFormats(streamFormats);
  std::set<CaptioningExportFormat> offered;
  GetCaptionExportFormats(offered, streamFormats);
  CaptioningExportFormat exportFormat{};
  bool found = false;
  for (CaptioningExportFormat format : offered) {
    const bool chosen = chosenFormat >= 0 ? int(format) == chosenFormat
                                          : out.GetExtension(false) == GetFileExtensionForFormat(format);
    if (chosen) {
      exportFormat = format;
      found = true;
      break;
    }
  }
  if (!found) return Fail(outPath + ": no format offered for these captions fits the output");

  const std::unique_ptr<CaptioningExportFile> writer = OpenCaptionFileForWrite(exportFormat, out);
  std::set<kivmediatypes::TimeDisplay> displays;
  if (!writer || !GetSupportedTimeDisplaysForFormat(exportFormat, displays)) return Fail(outPath + ": no writer");
  // The file's own time code where the writer takes it (SCC drop or non-drop frame, an MCC
  // rate); otherwise the writer's default, which keeps 29.97 frames a second for SCC and MCC.
  const kivmediatypes::TimeDisplay read = reader->GetTimeDisplayFormat();
  if (displays.count(read) != 0 && !writer->SetTimeDisplayFormat(read)) {
    return Fail(outPath + ": the writer refuses the time display it offers");
  }
  // SCC and MCC writers write every CEA-608 (and MCC every CEA-708) list, the others the
  // selected one.
  if (!writer->EncodeAndWriteCaptions(tracks, width, height)) return Fail(outPath + ": writing failed");
  std::printf("%s: %zu captions read; %s written as %s\n", inPath.c_str(), list->GetNumCaptions(), outPath.c_str(),
              UTF16to8(GetDescriptionForFormat(exportFormat, true)).c_str());
  for (const auto& [format, each] : lists) {
    std::printf("  %s: %zu captions\n", UTF16to8(GetShortStreamFormatLabel(format)).c_str(), each->GetNumCaptions());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A host turns on the features it offers.
  kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 1 && args[0] == "--list") {
      List();
      return 0;
    }
    while (args.size() >= 2 && args[0] == "--debug") {
      const std::size_t equals = args[1].find('=');
      if (equals == 0 || equals == std::string::npos) return Usage();
      kivcore::debug::DebugDatabase::Instance().SetEntry(args[1].substr(0, equals), args[1].substr(equals + 1));
      args.erase(args.begin(), args.begin() + 2);
    }
    int format = -1;
    if (args.size() == 4 && args[0] == "--format") {
      char* end = nullptr;
      const long number = std::strtol(args[1].c_str(), &end, 10);
      if (args[1].empty() || *end != '\0' || number < 0 || number > 1000) return Usage();
      format = int(number);
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) return Usage();
    return Convert(args[0], args[1], format);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
