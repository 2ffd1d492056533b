#pragma once
// How a reader or writer of another folder (EBU N19, timed text) joins the registries: a
// static `CaptioningFormatRegistrar` in its own source adds its row when the library is
// loaded, so the registries list it without including the folders built above them.
#include <cstdint>
#include <memory>
#include <set>

#include "kivcaptioning/CaptioningExportFile.h"
#include "kivcaptioning/CaptioningFormats.h"
#include "kivcaptioning/CaptioningImportFile.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning::detail {

struct ImportFormatRow {
  CaptioningImportFormat format;
  kivcore::UTF16String (*name)();
  kivcore::UTF16String (*extension)();
  std::unique_ptr<CaptioningImportFile> (*open)(const kivcore::filesupport::File& file);
};

struct ExportFormatRow {
  CaptioningExportFormat format;
  kivcore::UTF16String (*name)();
  kivcore::UTF16String (*extension)();
  void (*timeDisplays)(std::set<kivmediatypes::TimeDisplay>& displays);
  std::unique_ptr<CaptioningExportFile> (*open)(const kivcore::filesupport::File& file);
  // The host feature the writer needs, if any.
  const char* feature;
};

// Rows are kept in format order, which is the order extensions are tried and formats listed;
// a second row for one format replaces the first.
void RegisterImportFormat(const ImportFormatRow& row);
void RegisterExportFormat(const ExportFormatRow& row);
void UnregisterImportFormat(CaptioningImportFormat format);
void UnregisterExportFormat(CaptioningExportFormat format);

// Registers its row for as long as it lives (a static one: while the library is loaded).
class CaptioningFormatRegistrar {
 public:
  explicit CaptioningFormatRegistrar(const ImportFormatRow& row) : mImport(true), mFormat(row.format) {
    RegisterImportFormat(row);
  }
  explicit CaptioningFormatRegistrar(const ExportFormatRow& row) : mImport(false), mFormat(row.format) {
    RegisterExportFormat(row);
  }
  ~CaptioningFormatRegistrar() {
    if (mImport) {
      UnregisterImportFormat(static_cast<CaptioningImportFormat>(mFormat));
    } else {
      UnregisterExportFormat(static_cast<CaptioningExportFormat>(mFormat));
    }
  }
  CaptioningFormatRegistrar(const CaptioningFormatRegistrar&) = delete;
  CaptioningFormatRegistrar& operator=(const CaptioningFormatRegistrar&) = delete;

 private:
  bool mImport;
  std::int32_t mFormat;
};

}  // namespace kivcaptioning::detail
