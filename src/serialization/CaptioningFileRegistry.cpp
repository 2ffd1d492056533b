#include "kivcaptioning/CaptioningFileRegistry.h"

#include <algorithm>
#include <array>

#include "kivappsupport/Feature.h"
#include "serialization/ExportFormatFit.h"
#include "serialization/SubRipFileParser.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::filesupport::File;

namespace {

// One row a reader, in the order their extensions are tried.
struct ImportRow {
  CaptioningImportFormat format;
  UTF16String (*name)();
  UTF16String (*extension)();
  std::unique_ptr<CaptioningImportFile> (*open)(const File& file);
};

const std::array<ImportRow, 1> kImportRows{{
    {kCaptioningImportFormat_SubRip, &SubRipFileParser::GetFileFormatName, &SubRipFileParser::GetFileFormatExtension,
     [](const File& file) -> std::unique_ptr<CaptioningImportFile> { return std::make_unique<SubRipFileParser>(file); }},
}};

// One row a writer; `feature` names the host flag it needs, if any.
struct ExportRow {
  CaptioningExportFormat format;
  UTF16String (*name)();
  UTF16String (*extension)();
  void (*timeDisplays)(std::set<kivmediatypes::TimeDisplay>& displays);
  std::unique_ptr<CaptioningExportFile> (*open)(const File& file);
  const char* feature;
};

const std::array<ExportRow, 2> kExportRows{{
    {kCaptioningExportFormat_SubRip, &SubRipFileWriter::GetFileFormatName, &SubRipFileWriter::GetFileFormatExtension,
     &SubRipFileWriter::GetSupportedTimeDisplays,
     [](const File& file) -> std::unique_ptr<CaptioningExportFile> { return std::make_unique<SubRipFileWriter>(file); },
     nullptr},
    {kCaptioningExportFormat_WebVTT, &WebVideoTextTrackFileWriter::GetFileFormatName,
     &WebVideoTextTrackFileWriter::GetFileFormatExtension, &SubRipFileWriter::GetSupportedTimeDisplays,
     [](const File& file) -> std::unique_ptr<CaptioningExportFile> {
       return std::make_unique<WebVideoTextTrackFileWriter>(file);
     },
     "VttCaptionExport"},
}};

const ExportRow* FindExportRow(CaptioningExportFormat format) {
  const auto row = std::find_if(kExportRows.begin(), kExportRows.end(),
                                [&](const ExportRow& r) { return r.format == format; });
  return row == kExportRows.end() ? nullptr : &*row;
}

}  // namespace

namespace detail {

ExportStreamKinds::ExportStreamKinds(const std::set<StreamFormat>& formats) : count(formats.size()) {
  for (StreamFormat format : formats) {
    cea608 |= IsCEA608(format);
    cea708 |= IsCEA708(format);
    teletextOrEbu |= IsTeletext(format) || IsOpenEBUSubtitling(format) || IsAustralianCaption(format);
    open |= IsOpenCaptions(format);
  }
}

bool FitsStreamKinds(CaptioningExportFormat format, const ExportStreamKinds& kinds) {
  if (kinds.count == 0) return true;
  switch (format) {
    case kCaptioningExportFormat_SCC: return kinds.cea608;
    case kCaptioningExportFormat_MCC: return kinds.cea608 || kinds.cea708;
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
  for (const ImportRow& row : kImportRows) formats[row.format] = {row.name(), row.extension()};
}

std::unique_ptr<CaptioningImportFile> OpenCaptionFile(const File& file, CaptioningImportFormat* format) {
  UTF16String extension = file.GetExtension(true);
  if (!extension.empty()) extension.erase(0, 1);
  for (const ImportRow& row : kImportRows) {
    if (extension != row.extension()) continue;
    auto reader = row.open(file);
    if (format != nullptr) *format = row.format;
    return reader;
  }
  return nullptr;
}

bool GetCaptionExportFormats(std::set<CaptioningExportFormat>& formats, const std::set<StreamFormat>& streamFormats) {
  formats.clear();
  const detail::ExportStreamKinds kinds(streamFormats);
  for (const ExportRow& row : kExportRows) {
    if (row.feature != nullptr && !kivappsupport::feature::IsFeatureEnabled(row.feature)) continue;
    if (detail::FitsStreamKinds(row.format, kinds)) formats.insert(row.format);
  }
  return !formats.empty();
}

UTF16String GetDescriptionForFormat(CaptioningExportFormat format, bool withExtension) {
  const ExportRow* row = FindExportRow(format);
  if (row == nullptr) return {};
  UTF16String description = row->name();
  if (withExtension) description += u" (." + row->extension() + u")";
  return description;
}

UTF16String GetFileExtensionForFormat(CaptioningExportFormat format) {
  const ExportRow* row = FindExportRow(format);
  return row == nullptr ? UTF16String() : row->extension();
}

bool GetSupportedTimeDisplaysForFormat(CaptioningExportFormat format, std::set<kivmediatypes::TimeDisplay>& displays) {
  displays.clear();
  const ExportRow* row = FindExportRow(format);
  if (row != nullptr) row->timeDisplays(displays);
  return !displays.empty();
}

bool IsCaptionExtension(const UTF16String& extension) {
  if (extension.empty()) return false;
  const UTF16String name = extension[0] == u'.' ? extension.substr(1) : extension;
  constexpr std::array<const char16_t*, 5> kCaptionExtensions{u"scc", u"mcc", u"xml", u"stl", u"srt"};
  return std::any_of(kCaptionExtensions.begin(), kCaptionExtensions.end(),
                     [&](const char16_t* known) { return name == known; });
}

std::unique_ptr<CaptioningExportFile> OpenCaptionFileForWrite(CaptioningExportFormat format, const File& file) {
  const ExportRow* row = FindExportRow(format);
  return row == nullptr ? nullptr : row->open(file);
}

}  // namespace kivcaptioning
