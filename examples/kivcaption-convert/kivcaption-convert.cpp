// The smallest host: reads a caption file with the reader its extension (in any case) or
// --from names, optionally takes one list of it and moves it into another stream format,
// and writes it in the format the output's extension or --format names. It links only the
// two shared libraries and includes only their exported headers, as a host does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConvertFormats.h"
#include "Progress.h"
#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcore/Debug.h"

namespace {

using namespace kivcaptioning;
using namespace kivconvert;
using kivcore::UTF16String;
using kivcore::string::UTF16to8;

// The frame the captions are laid out in (open captions are sized from it).
constexpr int kFrameWidth = 1920;
// The width and height are starting values. Convert copies them into variables that the reader,
// MoveToStreamFormat and the writer all take, so one frame size runs from reading to writing.
constexpr int kFrameHeight = 1080;

// kCancelled does not reach the shell as status 3: main turns it into an end by SIGINT. The other
// three are returned as they are, so their numbers must keep matching the exit statuses in kHelp.
enum Exit { kWritten = 0, kRefused = 1, kUsage = 2, kCancelled = 3 };

constexpr const char* kHelp =
    "usage: kivcaption-convert [OPTION]... IN OUT\n"
    "       kivcaption-convert --list | --help\n"
    "Reads IN with the reader its extension names (in any case; .ttml and .imsc are timed\n"
    "text) and writes OUT in the format its extension names.\n"
    "  e.g. kivcaption-convert movie.scc movie.srt\n"
    "\n"
    "  --from FORMAT          read IN as scc, mcc, srt, stl, ttml (or xml, imsc) or dfxp\n"
    "                         e.g. kivcaption-convert --from scc captions.txt out.srt\n"
    "  --format FORMAT        write OUT as scc, mcc, ttml, stl, srt, vtt or export format 0-5\n"
    "                         e.g. kivcaption-convert --format vtt in.srt out.txt\n"
    "  --channel CCn          take only the CEA-608 list of channel CC1 to CC4\n"
    "                         e.g. kivcaption-convert --channel CC3 in.mcc out.srt\n"
    "  --service N            take only the CEA-708 list of service 1 to 6\n"
    "                         e.g. kivcaption-convert --service 2 in.mcc out.srt\n"
    "  --as STREAM            move the captions into another stream format before writing:\n"
    "                         cc1-cc4, 708 (service1-service6), teletext, teletext2, ebu,\n"
    "                         op42, op47 or open\n"
    "                         e.g. kivcaption-convert --as cc1 movie.srt movie.scc\n"
    "  --feature NAME=on|off  turn a host feature on or off first\n"
    "                         e.g. kivcaption-convert --feature TTML.UseNewXMLReading=on in.ttml out.srt\n"
    "  --debug NAME=VALUE     set a host debug setting first\n"
    "                         e.g. kivcaption-convert --debug New_XML_Caption_Writing=true in.scc out.xml\n"
    "  --list                 print the formats that can be read and written\n"
    "                         e.g. kivcaption-convert --list\n"
    "  --help                 print this text\n"
    "\n"
    "Exit status: 0 written; 1 input refused or nothing to write; 2 usage error. Ctrl-C\n"
    "cancels and leaves no output (the process then ends by SIGINT).\n";

// The bar of the running conversion, cleared before a message is printed.
ProgressBar* gProgress = nullptr;

// gProgress is set only while main holds a ProgressBar, so the null check lets the message
// functions work outside that span too.
void ClearProgress() {
  if (gProgress != nullptr) gProgress->Clear();
}

int UsageError(const std::string& message) {
  ClearProgress();
  std::fprintf(stderr, "kivcaption-convert: usage error: %s (see --help)\n", message.c_str());
  return kUsage;
}

int Refused(const std::string& message) {
  ClearProgress();
  std::fprintf(stderr, "kivcaption-convert: input refused: %s\n", message.c_str());
  return kRefused;
}

// Shares status 1 with Refused, as the help text promises; only the wording tells a caller that
// the input itself was not at fault.
int NothingToWrite(const std::string& message) {
  ClearProgress();
  std::fprintf(stderr, "kivcaption-convert: nothing to write: %s\n", message.c_str());
  return kRefused;
}

// Prints one line for each format the library reports. The number on a write line is the enum
// value, which --format also takes as digits. main sets VttCaptionExport before it calls this, so
// the list is taken with that feature on.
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

// What ParseArguments gathered and Convert acts on. An unset optional means the choice is left to
// Convert: the reader and writer then come from the file extensions, the list from the selection
// in the file, and the stream format stays as read.
struct Options {
  std::string in, out;
  std::optional<std::string> from;         // the registry extension
  std::optional<int> format;               // the export format
  std::optional<StreamFormat> list;        // --channel or --service
  std::optional<StreamFormat> as;
};

// Names NAME=VALUE, NAME not empty.
bool SplitSetting(const std::string& text, std::string& name, std::string& value) {
  // Only the first equals sign splits, so a value may hold more of them: A=b=c gives the name A
  // and the value b=c. An empty value is accepted here; --feature turns it away itself, as it
  // takes only on or off.
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) return false;
  name = text.substr(0, equals);
  value = text.substr(equals + 1);
  return true;
}

// Takes a format name or a plain number. A name that is known wins over the digits, and its
// exportFormat is passed on even when negative; Convert turns negative numbers away.
std::optional<int> ParseExportFormat(const std::string& text) {
  if (const FileKind* kind = FindFileKind(text)) return kind->exportFormat;
  const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // The empty test is needed because all_of is true for an empty string. The limit of three digits
  // keeps stoi in range: 999 is the largest value that gets through, and whether a writer exists
  // for it is asked later with Offers.
  if (text.empty() || text.size() > 3 || !digits) return std::nullopt;
  return std::stoi(text);
}

// Checks the range by hand before the lookup, because FindStreamFormat knows more names than these
// options may take. CC3 becomes cc3 and is looked up as such; service 2 is looked up as service2;
// CC5 or 7 gives nullopt.
std::optional<StreamFormat> ParseListChoice(const std::string& option, const std::string& text) {
  const std::string lower = Lower(text);
  if (option == "--channel" && lower.size() == 3 && lower.compare(0, 2, "cc") == 0 && lower[2] >= '1' &&
      lower[2] <= '4') {
    return FindStreamFormat(lower);
  }
  if (option == "--service" && lower.size() == 1 && lower[0] >= '1' && lower[0] <= '6') {
    return FindStreamFormat("service" + lower);
  }
  return std::nullopt;
}

// Applies --feature and --debug as they come; fills `options` from the rest. A usage error
// gives its message.
std::optional<std::string> ParseArguments(std::vector<std::string> args, Options& options) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    // Anything shorter than three characters or without the two dashes counts as a file name, so a
    // lone "-" or "-h" among other arguments lands in files.
    if (option.size() < 3 || option.compare(0, 2, "--") != 0) {
      files.push_back(option);
      continue;
    }
    std::string value;
    // Both --name=value and --name value are taken. Only the first equals sign is cut, so
    // --feature=X=on leaves X=on as the value for SplitSetting.
    if (const std::size_t equals = option.find('='); equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
    } else if (i + 1 < args.size()) {
      // Uses up the next argument whatever it looks like, even one that starts with dashes. The
      // index moves on here so the loop does not read the value again as a file or an option.
      value = args[++i];
    } else {
      return option + " needs a value";
    }
    std::string name, setting;
    if (option == "--from") {
      const FileKind* kind = FindFileKind(value);
      // A kind can be known for writing alone; its registryExtension is then empty and it cannot
      // be named as a reader.
      if (kind == nullptr || kind->registryExtension.empty()) return "--from " + value + ": no such reader";
      options.from = std::string(kind->registryExtension);
    } else if (option == "--format") {
      options.format = ParseExportFormat(value);
      if (!options.format) return "--format " + value + ": no such format";
    } else if (option == "--channel" || option == "--service") {
      // Catches a repeated option as well as a mix of the two, since both fill the same field. The
      // other choices may be repeated, and the last one counts.
      if (options.list) return "take one list: --channel or --service, once";
      options.list = ParseListChoice(option, value);
      if (!options.list) return option + " " + value + ": no such " + option.substr(2);
    } else if (option == "--as") {
      options.as = FindStreamFormat(value);
      if (!options.as) return "--as " + value + ": no such stream format";
    } else if (option == "--feature") {
      if (!SplitSetting(value, name, setting) || (setting != "on" && setting != "off")) {
        return "--feature " + value + ": give NAME=on or NAME=off";
      }
      // Takes effect at once in the host's global state, not through Options, so it is in force
      // before Convert asks for readers and writers. It also stands when a later argument turns
      // out to be a usage error.
      kivappsupport::feature::SetFeatureEnabled(name, setting == "on");
    } else if (option == "--debug") {
      if (!SplitSetting(value, name, setting)) return "--debug " + value + ": give NAME=VALUE";
      kivcore::debug::DebugDatabase::Instance().SetEntry(name, setting);
    } else {
      return "unknown option " + option;
    }
  }
  if (files.size() != 2) return "give one input and one output file";
  options.in = files[0];
  options.out = files[1];
  return std::nullopt;
}

// The input under a name whose extension the import registry knows: the file itself when its
// extension is already that, else a link in a private folder (removed again on destruction).
class RegistryName {
 public:
  // Leaves mPath empty on each failure instead of throwing, and Convert reads the empty path as no
  // reader. The comparison is with the registry's own extension, so a file with an alias extension
  // or one forced by --from goes through a link.
  RegistryName(const std::string& path, const std::string& extension) {
    if (ExtensionOf(path) == extension) {
      mPath = path;
      return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "kivcaption-convert.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string is the real folder name only after the
    // call. mFolder is set after success, which keeps the destructor from removing a folder this
    // object did not make.
    if (mkdtemp(folder.data()) == nullptr) return;
    mFolder = folder;
    const std::filesystem::path link = std::filesystem::path(folder) / ("input." + extension);
    std::error_code error;
    // The target must be absolute: a relative one would be resolved from the temporary folder, not
    // from the working directory.
    std::filesystem::create_symlink(std::filesystem::absolute(path, error), link, error);
    if (!error) mPath = link.string();
  }
  ~RegistryName() {
    std::error_code error;
    // remove_all deletes the link itself and does not follow it, so the user's input file stays.
    // The error code form keeps the destructor from throwing.
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, error);
  }
  RegistryName(const RegistryName&) = delete;
  RegistryName& operator=(const RegistryName&) = delete;
  // Empty when no link could be made.
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
  std::string mFolder;
};

std::string Labels(const CaptionTrackList::TrackMap& lists) {
  std::string text;
  for (const auto& [format, list] : lists) text += (text.empty() ? "" : ", ") + Label(format);
  return text;
}

// The lists a writer of the format writes: SCC every CEA-608 list, MCC every CEA-608 and
// CEA-708 list, the others the selected one.
CaptionTrackList::TrackMap ListsWritten(CaptioningExportFormat format, const CaptionTrackList::TrackMap& lists) {
  // Serves the closing report only; the writer gets the full track list and makes its own choice.
  // For example, with CC1 and service 1 present, SCC reports CC1, MCC reports both, and SubRip
  // reports the one that is selected.
  CaptionTrackList::TrackMap written;
  for (const auto& [stream, list] : lists) {
    const bool cea = IsCEA608(stream) || (format == kCaptioningExportFormat_MCC && IsCEA708(stream));
    const bool byFormat = format == kCaptioningExportFormat_SCC || format == kCaptioningExportFormat_MCC;
    if (byFormat ? cea : list->GetSelected()) written.emplace(stream, list);
  }
  return written;
}

int Convert(const Options& options, ProgressBar& progress) {
  std::error_code error;
  // Comes before RegistryName, so no link is made to a missing file or a folder.
  if (!std::filesystem::is_regular_file(options.in, error)) return Refused(options.in + ": no such file");
  // The lookup by extension runs even when --from is given, and its result is then dropped. An
  // unknown extension and a kind without a reader both end as an empty string, which the next test
  // refuses.
  const std::string extension = options.from.value_or([&] {
    const FileKind* kind = FindFileKind(ExtensionOf(options.in));
    return kind ? std::string(kind->registryExtension) : std::string();
  }());
  if (extension.empty()) {
    return Refused(options.in + ": no reader for the extension \"" + ExtensionOf(options.in) +
                   "\"; name the format with --from (scc, mcc, srt, stl, ttml, dfxp)");
  }
  // Declared before the reader so that it is destroyed after it: the link has to exist for as long
  // as the reader may use the path.
  const RegistryName name(options.in, extension);
  CaptioningImportFormat importFormat{};
  const std::unique_ptr<CaptioningImportFile> reader =
      name.Path().empty() ? nullptr : OpenCaptionFile(kivcore::filesupport::File(name.Path()), &importFormat);
  if (!reader) return Refused(options.in + ": no reader for ." + extension + " files");
  std::shared_ptr<CaptioningImportSettings> settings;
  if (!GetCaptioningImportSettings(GetFileType(importFormat), u"", settings)) {
    return Refused(options.in + ": no import settings for this file type");
  }
  progress.Phase("reading " + options.in);
  if (!reader->IsValid()) return Refused(options.in + ": not a readable file of this format (." + extension + ")");
  CaptionTrackList tracks;
  int width = kFrameWidth;
  int height = kFrameHeight;
  kivmediatypes::PixelAspectRatio pixelAspect;
  const bool read = reader->ReadAndDecodeCaptions(tracks, &progress, width, height, pixelAspect, settings);
  // Asked before the result of the read, because a read broken off by Ctrl-C may also report
  // failure and must not be shown as refused input.
  if (progress.Cancelled()) return kCancelled;
  if (!read) return Refused(options.in + ": reading failed");

  // SCC and MCC data that decodes to nothing still gives an empty list of its stream.
  CaptionTrackList::TrackMap lists, all;
  // all keeps everything the reader gave for the final report, while lists is narrowed and
  // replaced below. Both hold shared pointers to the same caption lists.
  tracks.GetCaptionTracks(all);
  std::size_t total = 0;
  for (const auto& [format, list] : all) {
    if (list->IsEmpty()) continue;
    lists.emplace(format, list);
    // Counts the captions of every non-empty list, also those that --channel or --service leave
    // out later, so the summary says what was read and not what was written.
    total += list->GetNumCaptions();
  }
  if (lists.empty()) return NothingToWrite(options.in + " holds no captions");

  // The list taken: the one asked for, else the one the reader selected, else the first.
  std::shared_ptr<CaptionList> taken;
  if (options.list) {
    const auto found = lists.find(*options.list);
    if (found == lists.end()) {
      return NothingToWrite(options.in + " holds no " + Label(*options.list) + " list (it holds " + Labels(lists) +
                            ")");
    }
    taken = found->second;
    // Narrows the map to the one list, so SCC and MCC, which otherwise write several lists, write
    // just this one.
    lists = {*found};
  } else {
    const auto selected =
        std::find_if(lists.begin(), lists.end(), [](const auto& entry) { return entry.second->GetSelected(); });
    // Falls back to the first entry in map order when nothing is selected; lists is not empty
    // here, so begin() can be used.
    taken = (selected == lists.end() ? lists.begin() : selected)->second;
  }
  // Leaves exactly one list selected, the taken one, because the writers other than SCC and MCC
  // write the selected list.
  for (const auto& [format, list] : lists) list->SetSelected(list == taken);
  std::string movedFrom;
  // Moving into the format the list already has is skipped, which also leaves movedFrom empty and
  // the report without its "moved from" part.
  if (options.as && *options.as != taken->GetStreamFormat()) {
    movedFrom = Label(taken->GetStreamFormat());
    taken = MoveToStreamFormat(*taken, *options.as, width, height, progress);
    // A null result stands for a cancelled move.
    if (!taken) return kCancelled;
    // The moved list replaces all the others, even for SCC and MCC: with CC1 and CC3 read and --as
    // 708 given, a single list goes on to the writer.
    lists = {{*options.as, taken}};
  }
  CaptionTrackList chosen;
  // A fresh track list is built so that empty lists and those not taken never reach the format
  // check or the writer.
  for (const auto& [format, list] : lists) chosen.InsertCaptionList(list, format, false);

  const kivcore::filesupport::File out(options.out);
  // Stays at -1 when neither --format nor the extension names a format. Zero is a valid export
  // format, so it could not serve as the mark for none.
  int exportFormat = -1;
  if (options.format) {
    exportFormat = *options.format;
  } else if (const FileKind* kind = FindFileKind(ExtensionOf(options.out))) {
    exportFormat = kind->exportFormat;
  }
  if (exportFormat < 0) {
    return NothingToWrite(options.out + ": the extension \"" + ExtensionOf(options.out) +
                          "\" names no format to write; name one with --format (scc, mcc, ttml, stl, srt, vtt)");
  }
  const auto format = CaptioningExportFormat(exportFormat);
  const std::string description = UTF16to8(GetDescriptionForFormat(format, false));
  std::set<StreamFormat> streams;
  chosen.GetStreamFormats(streams);
  // An empty stream set asks whether the format has a writer at all. Asking this first keeps a
  // missing writer apart from captions that do not fit, for which the next test can suggest --as.
  if (!Offers({}, format)) {
    return NothingToWrite(options.out + ": no writer for export format " + std::to_string(exportFormat) +
                          (format == kCaptioningExportFormat_WebVTT ? " (--feature VttCaptionExport=on offers it)"
                                                                    : ""));
  }
  if (!Offers(streams, format)) {
    const StreamFormat suggestion = SuggestedStreamFormat(format);
    std::string hint;
    if (suggestion != kStreamFormat_Undefined) {
      hint = "; --as " + std::string(StreamNameOf(suggestion)) + " moves them into " + Label(suggestion) + " first";
    }
    return NothingToWrite(options.out + ": no format offered for these captions fits the output: " + description +
                          " does not take " + Labels(lists) + " captions" + hint);
  }

  const std::unique_ptr<CaptioningExportFile> writer = OpenCaptionFileForWrite(format, out);
  std::set<kivmediatypes::TimeDisplay> displays;
  if (!writer || !GetSupportedTimeDisplaysForFormat(format, displays)) {
    return NothingToWrite(options.out + ": no writer");
  }
  // The file's own time code where the writer takes it (SCC drop or non-drop frame, an MCC
  // rate); otherwise the writer's default, which keeps 29.97 frames a second for SCC and MCC.
  const kivmediatypes::TimeDisplay readDisplay = reader->GetTimeDisplayFormat();
  // The count test comes first, so a display the writer does not list is never passed to it and
  // the writer's default stays in place. A refusal is an error only for a display that was listed.
  if (displays.count(readDisplay) != 0 && !writer->SetTimeDisplayFormat(readDisplay)) {
    return NothingToWrite(options.out + ": the writer refuses the time display it offers");
  }
  // The last point where Ctrl-C can stop the run without output; once the write starts it is
  // carried through.
  if (progress.Cancelled()) return kCancelled;
  progress.Phase("writing " + options.out);
  bool written = false;
  {
    // Lives just for this block, so an interrupt that arrives during the write is held back until
    // the file is complete.
    const InterruptDeferral wholeWrite;
    written = writer->EncodeAndWriteCaptions(chosen, width, height);
  }
  progress.Clear();
  if (!written) return NothingToWrite(options.out + ": writing failed");
  // A Ctrl-C noted during the write does not change the status: the output is whole, so the run
  // still ends as kWritten with a note on stderr.
  if (progress.Cancelled()) {
    std::fprintf(stderr, "kivcaption-convert: Ctrl-C came while %s was being written; it is complete\n",
                 options.out.c_str());
  }
  std::printf("%s: %zu captions read; %s written as %s\n", options.in.c_str(), total, options.out.c_str(),
              UTF16to8(GetDescriptionForFormat(format, true)).c_str());
  for (const auto& [stream, list] : all) {
    if (!list->IsEmpty()) std::printf("  %s: %zu captions\n", Label(stream).c_str(), list->GetNumCaptions());
  }
  const CaptionTrackList::TrackMap writtenLists = ListsWritten(format, lists);
  std::printf("%s: %s", writtenLists.size() == 1 ? "list taken" : "lists taken", Labels(writtenLists).c_str());
  if (!movedFrom.empty()) std::printf(", moved from %s", movedFrom.c_str());
  std::printf("\n");
  return kWritten;
}

}  // namespace

int main(int argc, char** argv) {
  // A host turns on the features it offers; --feature may turn them off again.
  kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help and list are recognized only as the sole argument. Among others they go through
  // ParseArguments, which treats them as options that need a value and then as unknown ones.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return kWritten;
  }
  if (args.size() == 1 && args[0] == "--list") {
    List();
    return kWritten;
  }
  int status = kUsage;
  {
    ProgressBar progress;
    gProgress = &progress;
    try {
      Options options;
      const std::optional<std::string> usage = ParseArguments(args, options);
      // ParseArguments gives a message only on failure, so a present value means usage error and
      // an absent one lets the conversion run.
      status = usage ? UsageError(*usage) : Convert(options, progress);
    } catch (const std::exception& error) {
      // Runs while gProgress is still set, so the bar is cleared before the message of an
      // exception too.
      status = Refused(error.what());
    }
    // Reset before the bar goes out of scope, or ClearProgress could reach a destroyed object.
    gProgress = nullptr;
  }
  // Stands outside the block above so that the ProgressBar and everything Convert held, the link
  // folder included, are destroyed first; the signal would end the process without running
  // destructors.
  if (status == kCancelled) {
    std::fputs("kivcaption-convert: cancelled; nothing written\n", stderr);
    // Ends as an interrupted program does, so a calling shell or script stops too.
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    // Reached only if raise returns, for instance with SIGINT blocked. It gives the status shells
    // report for such an end, 130 where SIGINT is 2.
    return 128 + SIGINT;
  }
  return status;
}
