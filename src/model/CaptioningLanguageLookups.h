#pragma once
// Conversions between language codes and the texts that files carry.
#include "kivcaptioning/CaptioningLanguage.h"

namespace kivcaptioning {

// Texts are compared exactly (case-sensitive).
kivcore::UTF16String LanguageCodeToEbuString(CaptioningLanguageCode code);        // "00" when absent
CaptioningLanguageCode EbuStringToLanguageCode(const kivcore::UTF16String& text);  // 0 when absent
kivcore::UTF16String LanguageCodeToString(CaptioningLanguageCode code);           // empty when absent
CaptioningLanguageCode TwoLetterStringToLanguageCode(const kivcore::UTF16String& text);  // 0 when absent
kivcore::UTF16String LanguageCodeToIso639String(CaptioningLanguageCode code);     // "eng" when absent
CaptioningLanguageCode Iso639StringToLanguageCode(const kivcore::UTF16String& text);  // English when absent
// A language text of any of the forms above; a five-character tag ("en-US") counts by its
// first two characters.
CaptioningLanguageCode StringToLanguageCode(const kivcore::UTF16String& text);

}  // namespace kivcaptioning
