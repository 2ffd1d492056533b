#pragma once
// Resolves "$$$/path=English text#{comment}" keys to the text to show.
#include <cstdint>
#include <map>
#include <string>

#include "kivcore/KivString.h"

namespace kivcore::config {

class Localizer {
 public:
  static Localizer& Get();

  // The translation installed for the key's path, else the English text; the
  // "#{comment}" part is never shown. A text that is no key is returned as it stands.
  UTF16String GetLocalizedString(const std::string& key) const;

  // Replaces the translations: path (e.g. "$$$/kivcaptioning/Caption/kCaptionType_PopOn")
  // to text. Each call bumps Generation(), so callers that cache localised text can tell.
  void InstallTranslations(std::map<std::string, UTF16String> translations);
  std::uint64_t Generation() const;

 private:
  Localizer() = default;
};

// Shorthand for Localizer::Get().GetLocalizedString(key).
inline UTF16String Localize(const std::string& key) { return Localizer::Get().GetLocalizedString(key); }

// The host application's name (used in file headers).
UTF16String GetSuiteClientName();

}  // namespace kivcore::config
