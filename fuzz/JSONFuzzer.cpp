// Every JSON form the library reads, the first byte picking the form (and, for settings,
// the file type or export format), the rest the text. What reads is written, and the text
// written must read back to the same text.
#include <any>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningExportSettings.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Json.h"

namespace {

using namespace kivcaptioning;
using kivcore::UTF16String;

std::string Text(const std::any& value) {
  kivcore::serialization::JSONTextWriter writer;
  if (!writer.Value(value)) fuzz::Fault("a JSON form the writer cannot write");
  return writer.TakeText();
}

// A model class's object form, parsed as the host parses it.
template <class Form>
void FuzzObjectForm(const std::string& text) {
  const auto value = kivcore::serialization::JSONParse(text);
  if (!value) return;
  Form form;
  form.FromJSON(*value);
  const std::string written = Text(form.ToJSON());
  const auto reread = kivcore::serialization::JSONParse(written);
  if (!reread) fuzz::Fault("a JSON form written as text that does not parse");
  Form again;
  again.FromJSON(*reread);
  if (Text(again.ToJSON()) != written) fuzz::Fault("a JSON form does not read back the same");
}

void FuzzCaptionList(const std::string& text) {
  const auto list = CaptionList::FromJSON(text);
  if (!list) return;
  const std::string written = list->ToJSON();
  const auto again = CaptionList::FromJSON(written);
  if (!again || again->ToJSON() != written) fuzz::Fault("a caption list's JSON does not read back the same");
}

// Settings through the host's preset functions: `get` reads a preset text for a kind,
// `put` writes one.
template <class Kind, class Settings>
void FuzzSettings(Kind kind, const UTF16String& text, bool (*get)(Kind, const UTF16String&, std::shared_ptr<Settings>&),
                  void (*put)(const std::shared_ptr<Settings>&, UTF16String&)) {
  std::shared_ptr<Settings> settings;
  if (!get(kind, text, settings)) return;
  UTF16String written;
  put(settings, written);
  std::shared_ptr<Settings> again;
  UTF16String rewritten;
  if (get(kind, written, again)) put(again, rewritten);
  if (rewritten != written) fuzz::Fault("settings do not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  if (size == 0) return 0;
  const std::uint8_t form = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (form % 5) {
      case 0:
        FuzzCaptionList(text);
        break;
      case 1:
        FuzzSettings(static_cast<CaptioningFileTypes>(form / 5 % (kCaptioningFileType_Unknown + 1)),
                     kivcore::string::UTF8to16(text), &GetCaptioningImportSettings,
                     &GetCaptioningImportSettingsJSONString);
        break;
      case 2:
        FuzzSettings(static_cast<CaptioningExportFormat>(form / 5 % (kCaptioningExportFormat_WebVTT + 1)),
                     kivcore::string::UTF8to16(text), &GetCaptioningExportSettings,
                     &GetCaptioningExportSettingsJSONString);
        break;
      case 3:
        FuzzObjectForm<CaptionFormatInfo>(text);
        break;
      default:
        FuzzObjectForm<STLMetadata>(text);
        break;
    }
  } catch (const std::bad_any_cast&) {
    // The documented answer to a document of refused kinds.
  } catch (const std::runtime_error& error) {
    if (std::string_view(error.what()) != "JSON not well-formed") throw;
  }
  return 0;
}
