// The import and export registries: a table of readers and one of writers, each row naming
// its class, in the order of the format numbers (the order extensions are tried and formats
// listed); and the string form of whole track lists, which is timed text.
#include "kivcaptioning/CaptioningFileRegistry.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "ebun19/EbuN19FileParser.h"
#include "ebun19/EbuN19FileWriter.h"
#include "kivappsupport/Feature.h"
#include "model/CatchAtBoundary.h"
#include "registry/ExportFormatFit.h"
#include "serialization/CpcVancFileParser.h"
#include "serialization/CpcVancFileWriter.h"
#include "serialization/ScenaristFileParser.h"
#include "serialization/ScenaristFileWriter.h"
#include "serialization/SubRipFileParser.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"
#include "ttml/read/CaptionXmlFileParser.h"
#include "ttml/write/CaptionXmlFileWriter.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::filesupport::File;
using kivmediatypes::TimeDisplay;

namespace {

// One readable format. The entries are function pointers, so the table can be built at compile
// time while the name and extension are asked for at each lookup.
struct ImportFormatRow {
  CaptioningImportFormat format;
  UTF16String (*name)();
  UTF16String (*extension)();
  std::unique_ptr<CaptioningImportFile> (*open)(const File& file);
};

// One writable format. GetCaptionExportFormats leaves a row out while the host feature it names is
// off; lookups by format number do not consult that field.
struct ExportFormatRow {
  CaptioningExportFormat format;
  UTF16String (*name)();
  UTF16String (*extension)();
  void (*timeDisplays)(std::set<TimeDisplay>& displays);
  std::unique_ptr<CaptioningExportFile> (*open)(const File& file);
  // The host feature the writer needs, if any.
  const char* feature;
};

// The SCC and MCC readers take a byte stream; whether it opened is the reader's to find out
// (IsValid).
template <class Parser>
std::unique_ptr<CaptioningImportFile> OpenOnByteStream(const File& file) {
  // Binary mode keeps the bytes as they are, where text mode may translate line ends. The stream
  // is moved into the parser, so nothing here has to outlive the call.
  return std::make_unique<Parser>(std::make_unique<std::ifstream>(file.FullPath(), std::ios::in | std::ios::binary));
}

template <class Parser>
std::unique_ptr<CaptioningImportFile> OpenOnPath(const File& file) {
  return std::make_unique<Parser>(file.FullPath16());
}

template <class Parser>
std::unique_ptr<CaptioningImportFile> OpenOnFile(const File& file) {
  return std::make_unique<Parser>(file);
}

template <class Writer>
std::unique_ptr<CaptioningExportFile> OpenWriter(const File& file) {
  return std::make_unique<Writer>(file);
}

// Row order affects the result: OpenCaptionFile stops at the first matching extension, so if two
// rows shared one, the lower format number would win.
constexpr std::array<ImportFormatRow, 6> kImportFormats{{
    {kCaptioningImportFormat_SCC, &ScenaristFileParser::GetFileFormatName,
     &ScenaristFileParser::GetFileFormatExtension, &OpenOnByteStream<ScenaristFileParser>},
    {kCaptioningImportFormat_MCC, &CpcVancFileParser::GetFileFormatName, &CpcVancFileParser::GetFileFormatExtension,
     &OpenOnByteStream<CpcVancFileParser>},
    {kCaptioningImportFormat_TimedTextXML, &W3cTtmlFileParser::GetFileFormatName,
     &W3cTtmlFileParser::GetFileFormatExtension, &OpenOnPath<W3cTtmlFileParser>},
    {kCaptioningImportFormat_EbuN19, &EbuN19FileParser::GetFileFormatName, &EbuN19FileParser::GetFileFormatExtension,
     &OpenOnPath<EbuN19FileParser>},
    {kCaptioningImportFormat_DFXP, &W3cDfxpFileParser::GetFileFormatName, &W3cDfxpFileParser::GetFileFormatExtension,
     &OpenOnPath<W3cDfxpFileParser>},
    {kCaptioningImportFormat_SubRip, &SubRipFileParser::GetFileFormatName, &SubRipFileParser::GetFileFormatExtension,
     &OpenOnFile<SubRipFileParser>},
}};

// WebVTT takes the SubRip writer's time displays.
constexpr std::array<ExportFormatRow, 6> kExportFormats{{
    {kCaptioningExportFormat_SCC, &ScenaristFileWriter::GetFileFormatName,
     &ScenaristFileWriter::GetFileFormatExtension, &ScenaristFileWriter::GetSupportedTimeDisplays,
     &OpenWriter<ScenaristFileWriter>, nullptr},
    {kCaptioningExportFormat_MCC, &CpcVancFileWriter::GetFileFormatName, &CpcVancFileWriter::GetFileFormatExtension,
     &CpcVancFileWriter::GetSupportedTimeDisplays, &OpenWriter<CpcVancFileWriter>, nullptr},
    {kCaptioningExportFormat_TimedTextXML, &CaptionXmlFileWriter::GetFileFormatName,
     &CaptionXmlFileWriter::GetFileFormatExtension, &CaptionXmlFileWriter::GetSupportedTimeDisplays,
     &OpenWriter<CaptionXmlFileWriter>, nullptr},
    {kCaptioningExportFormat_EbuN19, &EbuN19FileWriter::GetFileFormatName, &EbuN19FileWriter::GetFileFormatExtension,
     &EbuN19FileWriter::GetSupportedTimeDisplays, &OpenWriter<EbuN19FileWriter>, nullptr},
    {kCaptioningExportFormat_SubRip, &SubRipFileWriter::GetFileFormatName, &SubRipFileWriter::GetFileFormatExtension,
     &SubRipFileWriter::GetSupportedTimeDisplays, &OpenWriter<SubRipFileWriter>, nullptr},
    {kCaptioningExportFormat_WebVTT, &WebVideoTextTrackFileWriter::GetFileFormatName,
     &WebVideoTextTrackFileWriter::GetFileFormatExtension, &SubRipFileWriter::GetSupportedTimeDisplays,
     &OpenWriter<WebVideoTextTrackFileWriter>, "VttCaptionExport"},
}};

// Row i is format i, so a format number indexes its row.
template <class Rows>
constexpr bool InFormatOrder(const Rows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::size_t(rows[i].format) != i) return false;
  }
  return true;
}
// The export check is what lets FindExportRow index without searching. Both checks also catch a
// table whose size was raised without adding a row: the missing row is value-initialised, so its
// format is 0 at a nonzero index and the build stops.
static_assert(InFormatOrder(kImportFormats));
static_assert(InFormatOrder(kExportFormats));

// Checks the bounds and then indexes. A number outside the table gives nullptr, which the callers
// turn into an empty string, an empty set or a null writer. The result points into the static
// table, so it stays valid and must not be freed.
const ExportFormatRow* FindExportRow(CaptioningExportFormat format) {
  if (format < 0 || std::size_t(format) >= kExportFormats.size()) return nullptr;
  return &kExportFormats[std::size_t(format)];
}

}  // namespace

namespace detail {

// Folds the host's formats into one flag per family. The flags accumulate over the loop, while
// count also includes formats that set no flag: kStreamFormat_Undefined alone gives a count of 1
// and four false flags.
ExportStreamKinds::ExportStreamKinds(const std::set<StreamFormat>& formats) : count(formats.size()) {
  for (StreamFormat format : formats) {
    cea608 |= IsCEA608(format);
    cea708 |= IsCEA708(format);
    teletextOrEbu |= IsTeletext(format) || IsOpenEBUSubtitling(format) || IsAustralianCaption(format);
    open |= IsOpenCaptions(format);
  }
}

// A flag means that at least one such stream exists, so extra streams do not block SCC or MCC. For
// OP-47 and open captions together, timed text fits because count is 2, EBU N19 does not because
// open is set, and SCC and MCC fail for want of a CEA stream.
bool FitsStreamKinds(CaptioningExportFormat format, const ExportStreamKinds& kinds) {
  if (kinds.count == 0) return true;
  switch (format) {
    case kCaptioningExportFormat_SCC: return kinds.cea608;
    case kCaptioningExportFormat_MCC: return kinds.cea608 || kinds.cea708;
    // The open flag comes from a single format, so open with a count of 1 means that nothing else
    // is present.
    case kCaptioningExportFormat_TimedTextXML: return !(kinds.open && kinds.count == 1);
    case kCaptioningExportFormat_EbuN19: return kinds.teletextOrEbu && !kinds.open;
    case kCaptioningExportFormat_SubRip:
    case kCaptioningExportFormat_WebVTT: return true;
  }
  return false;
}

}  // namespace detail

void GetCaptionImportFormats(std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>>& formats) {
  formats.clear();
  for (const ImportFormatRow& row : kImportFormats) formats[row.format] = {row.name(), row.extension()};
}

// Picks the reader by extension alone, without looking at the content. A non-null result means
// just that a row matched; whether the file could be read is for the reader to report. With no
// match the result is null and *format keeps its old value, so test the pointer before using the
// format.
std::unique_ptr<CaptioningImportFile> OpenCaptionFile(const File& file, CaptioningImportFormat* format) {
  UTF16String extension = file.GetExtension(true);
  // The rows give extensions without the dot, which is why GetDescriptionForFormat adds its own,
  // so the leading one is cut before comparing.
  if (!extension.empty()) extension.erase(0, 1);
  for (const ImportFormatRow& row : kImportFormats) {
    if (extension != row.extension()) continue;
    auto reader = row.open(file);
    // Set after the open call, so an exception there leaves the caller's value alone.
    if (format != nullptr) *format = row.format;
    return reader;
  }
  return nullptr;
}

// Drops a row when its feature is off and otherwise keeps it if it fits. With kStreamFormat_OP_47
// as the sole stream, the set holds timed text, EBU N19, SubRip and, with its feature on, WebVTT.
// SubRip fits any streams and needs no feature, so the set never ends up empty.
bool GetCaptionExportFormats(std::set<CaptioningExportFormat>& formats, const std::set<StreamFormat>& streamFormats) {
  formats.clear();
  const detail::ExportStreamKinds kinds(streamFormats);
  for (const ExportFormatRow& row : kExportFormats) {
    if (row.feature != nullptr && !kivappsupport::feature::IsFeatureEnabled(row.feature)) continue;
    if (detail::FitsStreamKinds(row.format, kinds)) formats.insert(row.format);
  }
  return !formats.empty();
}

UTF16String GetDescriptionForFormat(CaptioningExportFormat format, bool withExtension) {
  const ExportFormatRow* row = FindExportRow(format);
  if (row == nullptr) return {};
  UTF16String description = row->name();
  if (withExtension) description += u" (." + row->extension() + u")";
  return description;
}

UTF16String GetFileExtensionForFormat(CaptioningExportFormat format) {
  const ExportFormatRow* row = FindExportRow(format);
  return row == nullptr ? UTF16String() : row->extension();
}

// False covers two cases, a number outside the table and a writer that adds no display; the set is
// empty in both.
bool GetSupportedTimeDisplaysForFormat(CaptioningExportFormat format, std::set<kivmediatypes::TimeDisplay>& displays) {
  displays.clear();
  const ExportFormatRow* row = FindExportRow(format);
  if (row != nullptr) row->timeDisplays(displays);
  return !displays.empty();
}

// Both ".scc" and "scc" match, while "." alone becomes an empty name and matches nothing. The
// comparison is exact, so "SCC" fails. The list stands apart from kImportFormats, so a change to a
// reader's extension does not reach it by itself.
bool IsCaptionExtension(const UTF16String& extension) {
  if (extension.empty()) return false;
  const UTF16String name = extension[0] == u'.' ? extension.substr(1) : extension;
  constexpr std::array<const char16_t*, 5> kCaptionExtensions{u"scc", u"mcc", u"xml", u"stl", u"srt"};
  return std::any_of(kCaptionExtensions.begin(), kCaptionExtensions.end(),
                     [&](const char16_t* known) { return name == known; });
}

// The caller owns the writer. The row's feature is not tested here, so a caller that must respect
// it asks GetCaptionExportFormats first.
std::unique_ptr<CaptioningExportFile> OpenCaptionFileForWrite(CaptioningExportFormat format, const File& file) {
  const ExportFormatRow* row = FindExportRow(format);
  return row == nullptr ? nullptr : row->open(file);
}

bool SerializeInFromString(const UTF16String& text, CaptionTrackList& out, kivmediatypes::TimeDisplay& timeDisplay,
                           kivcore::ProgressCallbacks* progress, int frameWidth, int frameHeight) {
  // Reset before the guarded call, so that a failed read or an exception leaves the display
  // unknown instead of keeping the caller's earlier value.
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
  // The UTF-16 overload resets this too, but the text conversion runs before that call and could
  // throw, so the reset is needed here as well.
  timeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_Unknown);
  return detail::CatchAtBoundary("kivcaptioning::SerializeInFromString", false, [&] {
    return SerializeInFromString(kivcore::string::UTF8to16(text), out, timeDisplay, progress, frameWidth,
                                 frameHeight);
  });
}

bool SerializeOutToString(const CaptionTrackList& in, TimeDisplay timeDisplay, UTF16String& out, bool extensionMode,
                          int frameWidth, int frameHeight) {
  return detail::CatchAtBoundary("kivcaptioning::SerializeOutToString", false, [&] {
    // The text goes to a string, so the writer gets an empty File. The result of setting the time
    // display is dropped, so a refusal there does not stop the write.
    CaptionXmlFileWriter writer{kivcore::filesupport::File()};
    (void)writer.SetTimeDisplayFormat(timeDisplay);
    return writer.EncodeAndWriteCaptionsToString(in, out, extensionMode, frameWidth, frameHeight);
  });
}

bool SerializeOutToString(const CaptionTrackList& in, TimeDisplay timeDisplay, kivcore::UTF8String& out,
                          bool extensionMode, int frameWidth, int frameHeight) {
  return detail::CatchAtBoundary("kivcaptioning::SerializeOutToString", false, [&] {
    UTF16String text;
    // The text is built in a local and converted after success, so out keeps its old content when
    // the write returns false.
    if (!SerializeOutToString(in, timeDisplay, text, extensionMode, frameWidth, frameHeight)) return false;
    out = kivcore::string::UTF16to8(text);
    return true;
  });
}

}  // namespace kivcaptioning
