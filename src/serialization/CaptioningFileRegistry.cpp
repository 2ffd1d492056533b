/*
 * Finds the reader or writer for a caption file in two tables of rows, one for import and one for
 * export. Rows fills each table on first use with the formats built in here, and registrars
 * elsewhere add and remove rows through the Register and Unregister functions. The lookups search
 * a table and call the function pointers of the row they find. IsCaptionExtension and
 * FitsStreamKinds do not look at the tables, so a new format has to be added there by hand.
 */
#include "kivcaptioning/CaptioningFileRegistry.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "kivappsupport/Feature.h"
#include "serialization/CaptioningFileRegistration.h"
#include "serialization/CpcVancFileParser.h"
#include "serialization/CpcVancFileWriter.h"
#include "serialization/ExportFormatFit.h"
#include "serialization/ScenaristFileParser.h"
#include "serialization/ScenaristFileWriter.h"
#include "serialization/SubRipFileParser.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::filesupport::File;

namespace {

using detail::ExportFormatRow;
using detail::ImportFormatRow;

// Whether the stream opened is the reader's to find out (IsValid).
std::unique_ptr<std::istream> OpenBinaryInput(const File& file) {
  return std::make_unique<std::ifstream>(file.FullPath(), std::ios::in | std::ios::binary);
}

// One table for each row type. The tables are static locals, so a registrar that runs during
// static initialisation finds its table already built, whatever the order of the source files. A
// table finished inside a registrar's constructor is also destroyed after that registrar, whose
// destructor still needs it.
template <class Row>
std::vector<Row>& Rows();

// The formats this folder reads and writes itself; the others register at load time.
template <>
std::vector<ImportFormatRow>& Rows() {
  // Rows must stand here in ascending format value, because Register searches the table with
  // lower_bound.
  static std::vector<ImportFormatRow> rows{
      {kCaptioningImportFormat_SCC, &ScenaristFileParser::GetFileFormatName,
       &ScenaristFileParser::GetFileFormatExtension,
       [](const File& file) -> std::unique_ptr<CaptioningImportFile> {
         return std::make_unique<ScenaristFileParser>(OpenBinaryInput(file));
       }},
      {kCaptioningImportFormat_MCC, &CpcVancFileParser::GetFileFormatName, &CpcVancFileParser::GetFileFormatExtension,
       [](const File& file) -> std::unique_ptr<CaptioningImportFile> {
         return std::make_unique<CpcVancFileParser>(OpenBinaryInput(file));
       }},
      {kCaptioningImportFormat_SubRip, &SubRipFileParser::GetFileFormatName, &SubRipFileParser::GetFileFormatExtension,
       [](const File& file) -> std::unique_ptr<CaptioningImportFile> {
         return std::make_unique<SubRipFileParser>(file);
       }},
  };
  return rows;
}

template <>
std::vector<ExportFormatRow>& Rows() {
  // The same order rule holds as for the import rows. The last member names a feature that must be
  // enabled for the format to be listed; null means the format is listed without a check.
  static std::vector<ExportFormatRow> rows{
      {kCaptioningExportFormat_SCC, &ScenaristFileWriter::GetFileFormatName,
       &ScenaristFileWriter::GetFileFormatExtension, &ScenaristFileWriter::GetSupportedTimeDisplays,
       [](const File& file) -> std::unique_ptr<CaptioningExportFile> {
         return std::make_unique<ScenaristFileWriter>(file);
       },
       nullptr},
      {kCaptioningExportFormat_MCC, &CpcVancFileWriter::GetFileFormatName, &CpcVancFileWriter::GetFileFormatExtension,
       &CpcVancFileWriter::GetSupportedTimeDisplays,
       [](const File& file) -> std::unique_ptr<CaptioningExportFile> {
         return std::make_unique<CpcVancFileWriter>(file);
       },
       nullptr},
      {kCaptioningExportFormat_SubRip, &SubRipFileWriter::GetFileFormatName, &SubRipFileWriter::GetFileFormatExtension,
       &SubRipFileWriter::GetSupportedTimeDisplays,
       [](const File& file) -> std::unique_ptr<CaptioningExportFile> {
         return std::make_unique<SubRipFileWriter>(file);
       },
       nullptr},
      {kCaptioningExportFormat_WebVTT, &WebVideoTextTrackFileWriter::GetFileFormatName,
       &WebVideoTextTrackFileWriter::GetFileFormatExtension, &SubRipFileWriter::GetSupportedTimeDisplays,
       [](const File& file) -> std::unique_ptr<CaptioningExportFile> {
         return std::make_unique<WebVideoTextTrackFileWriter>(file);
       },
       "VttCaptionExport"},
  };
  return rows;
}

template <class Row>
void Register(const Row& row) {
  std::vector<Row>& rows = Rows<Row>();
  // The first row whose format is not below the new one is either the row to replace or the place
  // to insert before, so the table stays sorted with one row for each format.
  const auto at = std::lower_bound(rows.begin(), rows.end(), row.format,
                                   [](const Row& r, auto format) { return r.format < format; });
  if (at != rows.end() && at->format == row.format) {
    *at = row;
  } else {
    rows.insert(at, row);
  }
}

template <class Row, class Format>
void Unregister(Format format) {
  std::vector<Row>& rows = Rows<Row>();
  // A format without a row changes nothing. A row that was replaced earlier does not come back
  // when its replacement is removed.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.format == format; }), rows.end());
}

// The pointer leads into the table, so it must not be kept across a Register or Unregister call,
// which can move the rows. The row's feature is not looked at here.
const ExportFormatRow* FindExportRow(CaptioningExportFormat format) {
  const auto& rows = Rows<ExportFormatRow>();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const ExportFormatRow& r) { return r.format == format; });
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace

namespace detail {

void RegisterImportFormat(const ImportFormatRow& row) { Register(row); }
void RegisterExportFormat(const ExportFormatRow& row) { Register(row); }
void UnregisterImportFormat(CaptioningImportFormat format) { Unregister<ImportFormatRow>(format); }
void UnregisterExportFormat(CaptioningExportFormat format) { Unregister<ExportFormatRow>(format); }

// Each flag says that at least one format of the set is of that kind, while count is the size of
// the whole set. Together they let FitsStreamKinds tell "some open captions" from "nothing but one
// open caption format".
ExportStreamKinds::ExportStreamKinds(const std::set<StreamFormat>& formats) : count(formats.size()) {
  for (StreamFormat format : formats) {
    cea608 |= IsCEA608(format);
    cea708 |= IsCEA708(format);
    teletextOrEbu |= IsTeletext(format) || IsOpenEBUSubtitling(format) || IsAustralianCaption(format);
    open |= IsOpenCaptions(format);
  }
}

bool FitsStreamKinds(CaptioningExportFormat format, const ExportStreamKinds& kinds) {
  // With no stream formats given there is nothing to rule a format out, so each one fits.
  if (kinds.count == 0) return true;
  switch (format) {
    case kCaptioningExportFormat_SCC: return kinds.cea608;
    case kCaptioningExportFormat_MCC: return kinds.cea608 || kinds.cea708;
    // Timed text is refused only when open captions are the single format of the set. Open
    // captions together with CEA-608 still fit, and SCC then fits as well.
    case kCaptioningExportFormat_TimedTextXML: return !(kinds.open && kinds.count == 1);
    // Open captions anywhere in the set rule this format out, even beside a teletext format.
    case kCaptioningExportFormat_EbuN19: return kinds.teletextOrEbu && !kinds.open;
    case kCaptioningExportFormat_SubRip:
    case kCaptioningExportFormat_WebVTT: return true;
  }
  // Reached only for a value outside the cases above, such as a newly added format that has no
  // rule yet.
  return false;
}

}  // namespace detail

void GetCaptionImportFormats(std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>>& formats) {
  formats.clear();
  for (const ImportFormatRow& row : Rows<ImportFormatRow>()) formats[row.format] = {row.name(), row.extension()};
}

std::unique_ptr<CaptioningImportFile> OpenCaptionFile(const File& file, CaptioningImportFormat* format) {
  UTF16String extension = file.GetExtension(true);
  // The rows hold their extensions without a dot, as "mcc", so the first character is taken off
  // before comparing.
  if (!extension.empty()) extension.erase(0, 1);
  for (const ImportFormatRow& row : Rows<ImportFormatRow>()) {
    // The first row with this extension wins, in format order. Without a match the result is null
    // and the caller's format keeps its old value.
    if (extension != row.extension()) continue;
    // A reader that is returned says only that the extension was known; the content has not been
    // checked here.
    auto reader = row.open(file);
    if (format != nullptr) *format = row.format;
    return reader;
  }
  return nullptr;
}

bool GetCaptionExportFormats(std::set<CaptioningExportFormat>& formats, const std::set<StreamFormat>& streamFormats) {
  formats.clear();
  const detail::ExportStreamKinds kinds(streamFormats);
  for (const ExportFormatRow& row : Rows<ExportFormatRow>()) {
    // A format whose feature is off is left out before its stream kinds are looked at.
    if (row.feature != nullptr && !kivappsupport::feature::IsFeatureEnabled(row.feature)) continue;
    if (detail::FitsStreamKinds(row.format, kinds)) formats.insert(row.format);
  }
  return !formats.empty();
}

UTF16String GetDescriptionForFormat(CaptioningExportFormat format, bool withExtension) {
  const ExportFormatRow* row = FindExportRow(format);
  if (row == nullptr) return {};
  UTF16String description = row->name();
  // Gives the name followed by the extension, as in "name (.mcc)".
  if (withExtension) description += u" (." + row->extension() + u")";
  return description;
}

UTF16String GetFileExtensionForFormat(CaptioningExportFormat format) {
  const ExportFormatRow* row = FindExportRow(format);
  return row == nullptr ? UTF16String() : row->extension();
}

bool GetSupportedTimeDisplaysForFormat(CaptioningExportFormat format, std::set<kivmediatypes::TimeDisplay>& displays) {
  displays.clear();
  const ExportFormatRow* row = FindExportRow(format);
  if (row != nullptr) row->timeDisplays(displays);
  // False for a format without a row as well as for a writer that offers no time display; the set
  // is empty in both cases.
  return !displays.empty();
}

bool IsCaptionExtension(const UTF16String& extension) {
  if (extension.empty()) return false;
  // Takes the extension with or without its dot. The comparison is exact, so "SCC" does not match,
  // and a lone "." leaves an empty name that matches nothing.
  const UTF16String name = extension[0] == u'.' ? extension.substr(1) : extension;
  constexpr std::array<const char16_t*, 5> kCaptionExtensions{u"scc", u"mcc", u"xml", u"stl", u"srt"};
  return std::any_of(kCaptionExtensions.begin(), kCaptionExtensions.end(),
                     [&](const char16_t* known) { return name == known; });
}

std::unique_ptr<CaptioningExportFile> OpenCaptionFileForWrite(CaptioningExportFormat format, const File& file) {
  const ExportFormatRow* row = FindExportRow(format);
  // Null when no writer is registered for the format, so the caller has to test the result before
  // using it.
  return row == nullptr ? nullptr : row->open(file);
}

}  // namespace kivcaptioning
