/*
 * Gives caption languages and character-table groups fixed numbers, and declares the lookups that
 * turn those numbers, and EBU code-page numbers, into text for display. A language and a group are
 * separate values: CaptioningMetadata keeps one of each, and nothing here derives one from the
 * other. Code pages have no enum and travel as digit strings, which GetSupportedCodePageNumbers
 * lists and GetCodePageNumberDescription labels. The lookups take all their input as arguments,
 * and the two inline functions at the end only forward to them under other names.
 */
#pragma once
// Caption languages in their EBU, two-letter and three-letter forms, the EBU character-code
// table groups and the EBU code-page numbers.
#include <cstdint>
#include <set>

#include "kivcaptioning/Export.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

// The values are fixed: files and settings store them as numbers.
enum CaptioningLanguageCode : std::int32_t {
  // Zero means that no language is known, and CaptioningMetadata starts with it, so a
  // zero-initialised code is a valid "not set".
  kCaptioningLanguageCode_Unknown = 0,
  kCaptioningLanguageCode_Albania = 1,
  kCaptioningLanguageCode_Breton = 2,
  kCaptioningLanguageCode_Catalan = 3,
  kCaptioningLanguageCode_Croatian = 4,
  kCaptioningLanguageCode_Welsh = 5,
  kCaptioningLanguageCode_Czech = 6,
  kCaptioningLanguageCode_Danish = 7,
  kCaptioningLanguageCode_German = 8,
  kCaptioningLanguageCode_English = 9,
  // Decimal 10 is hexadecimal 0A, the prefix in this language's description, "0A (Spanish)".
  kCaptioningLanguageCode_Spanish = 10,
  kCaptioningLanguageCode_Esperanto = 11,
  kCaptioningLanguageCode_Estonian = 12,
  kCaptioningLanguageCode_Basque = 13,
  kCaptioningLanguageCode_Faroese = 14,
  kCaptioningLanguageCode_French = 15,
  kCaptioningLanguageCode_Frisian = 16,
  kCaptioningLanguageCode_Irish = 17,
  kCaptioningLanguageCode_Gaelic = 18,
  kCaptioningLanguageCode_Galician = 19,
  kCaptioningLanguageCode_Icelandic = 20,
  kCaptioningLanguageCode_Italian = 21,
  // From here the value is no longer the EBU N19 language code: that standard has Lappish at
  // hexadecimal 16 (22), which is 92 in this enum. Converting to or from a file's code therefore
  // needs a mapping, not a cast.
  kCaptioningLanguageCode_Latin = 22,
  kCaptioningLanguageCode_Latvian = 23,
  kCaptioningLanguageCode_Lithuanian = 24,
  kCaptioningLanguageCode_Hungarian = 25,
  kCaptioningLanguageCode_Maltese = 26,
  kCaptioningLanguageCode_Dutch = 27,
  kCaptioningLanguageCode_NorwegianBokmol = 28,
  kCaptioningLanguageCode_Occitan = 29,
  kCaptioningLanguageCode_Polish = 30,
  kCaptioningLanguageCode_Portuguese = 31,
  kCaptioningLanguageCode_Romanian = 32,
  kCaptioningLanguageCode_Romansh = 33,
  kCaptioningLanguageCode_Serbian = 34,
  kCaptioningLanguageCode_Slovak = 35,
  kCaptioningLanguageCode_Slovenian = 36,
  kCaptioningLanguageCode_Finnish = 37,
  kCaptioningLanguageCode_Swedish = 38,
  kCaptioningLanguageCode_Turkish = 39,
  kCaptioningLanguageCode_Wallon = 40,
  // The alphabetical order starts again here and once more at 83, so the position of a name says
  // nothing about its number. A new language has to go after the last value, because inserting one
  // would shift numbers already stored.
  kCaptioningLanguageCode_Amharic = 41,
  kCaptioningLanguageCode_Arabic = 42,
  kCaptioningLanguageCode_Armenian = 43,
  kCaptioningLanguageCode_Assamese = 44,
  kCaptioningLanguageCode_Azerbaijani = 45,
  kCaptioningLanguageCode_Bengali = 46,
  kCaptioningLanguageCode_Bulgarian = 47,
  kCaptioningLanguageCode_Burmese = 48,
  kCaptioningLanguageCode_Chinese = 49,
  kCaptioningLanguageCode_Georgian = 50,
  kCaptioningLanguageCode_Greek = 51,
  kCaptioningLanguageCode_Hausa = 52,
  kCaptioningLanguageCode_Hebrew = 53,
  kCaptioningLanguageCode_Hindi = 54,
  kCaptioningLanguageCode_Indonesian = 55,
  kCaptioningLanguageCode_Japanese = 56,
  kCaptioningLanguageCode_Kannada = 57,
  kCaptioningLanguageCode_Kazakh = 58,
  kCaptioningLanguageCode_Khmer = 59,
  kCaptioningLanguageCode_Korean = 60,
  kCaptioningLanguageCode_Macedonian = 61,
  kCaptioningLanguageCode_Marathi = 62,
  kCaptioningLanguageCode_Ndebele = 63,
  kCaptioningLanguageCode_Nepali = 64,
  kCaptioningLanguageCode_Oriya = 65,
  kCaptioningLanguageCode_Persian = 66,
  kCaptioningLanguageCode_Punjabi = 67,
  kCaptioningLanguageCode_Quechua = 68,
  kCaptioningLanguageCode_Russian = 69,
  kCaptioningLanguageCode_Shona = 70,
  kCaptioningLanguageCode_Sinhalese = 71,
  kCaptioningLanguageCode_Somali = 72,
  kCaptioningLanguageCode_SrananTongo = 73,
  kCaptioningLanguageCode_Swahili = 74,
  kCaptioningLanguageCode_Tamil = 75,
  kCaptioningLanguageCode_Telugu = 76,
  kCaptioningLanguageCode_Thai = 77,
  kCaptioningLanguageCode_Ukrainian = 78,
  kCaptioningLanguageCode_Urdu = 79,
  kCaptioningLanguageCode_Uzbek = 80,
  kCaptioningLanguageCode_Vietnamese = 81,
  kCaptioningLanguageCode_Zulu = 82,
  kCaptioningLanguageCode_Bambora = 83,
  kCaptioningLanguageCode_Bielorussian = 84,
  kCaptioningLanguageCode_Churash = 85,
  kCaptioningLanguageCode_Dari = 86,
  kCaptioningLanguageCode_Flemish = 87,
  kCaptioningLanguageCode_Fulani = 88,
  kCaptioningLanguageCode_Gujurati = 89,
  kCaptioningLanguageCode_Gurani = 90,
  kCaptioningLanguageCode_Laotian = 91,
  kCaptioningLanguageCode_Lappish = 92,
  kCaptioningLanguageCode_Luxembourgian = 93,
  kCaptioningLanguageCode_Malagasay = 94,
  kCaptioningLanguageCode_Malaysian = 95,
  kCaptioningLanguageCode_Moldavian = 96,
  kCaptioningLanguageCode_Papamiento = 97,
  kCaptioningLanguageCode_Pushtu = 98,
  kCaptioningLanguageCode_Ruthenian = 99,
  kCaptioningLanguageCode_SerboCroat = 100,
  kCaptioningLanguageCode_Tadzhik = 101,
  kCaptioningLanguageCode_Tater = 102,
};

// One more than the last value, 102. The codes run from 0 to 102 without gaps, so this count
// includes Unknown and serves as the exclusive upper bound of a loop or range check. It is not
// computed from the enum, so it must be raised by hand with each added language.
inline constexpr int kNumCaptioningLanguageCodes = 103;

// The numbers of the EBU N19 character-code-table field.
enum CaptioningLanguageGroup : std::int32_t {
  // Zero is a real table here, unlike in the language enum: a zero-initialised group means Latin,
  // not "no group".
  kCaptioningLanguageGroup_Latin = 0,
  kCaptioningLanguageGroup_LatinCyrillic = 1,
  kCaptioningLanguageGroup_LatinArabic = 2,
  kCaptioningLanguageGroup_LatinGreek = 3,
  kCaptioningLanguageGroup_Hebrew = 4,
  // Stands for no group and is the initial value in CaptioningMetadata. It lies just past the
  // labelled groups 0 to 4, so its description is empty.
  kCaptioningLanguageGroup_None = 5,
};

// "0A (Spanish)"; "Unknown" outside the table. Not localised.
KIVCAPTIONING_API kivcore::UTF16String GetDescriptionForLanguageCode(CaptioningLanguageCode code);
// The localised label of groups 0 to 4; empty otherwise.
KIVCAPTIONING_API kivcore::UTF16String GetDescriptionForLanguageGroup(CaptioningLanguageGroup group);
// The localised label of an EBU code-page number ("437", ...); empty for any other text.
KIVCAPTIONING_API kivcore::UTF16String GetCodePageNumberDescription(const kivcore::UTF16String& number);
// Empties the set and puts in the five EBU code-page numbers.
KIVCAPTIONING_API void GetSupportedCodePageNumbers(std::set<kivcore::UTF16String>& numbers);

// Names the EBU N19 code uses for the same two functions.
inline kivcore::UTF16String GetEbuCodePageDescription(const kivcore::UTF16String& number) {
  return GetCodePageNumberDescription(number);
}
inline void GetEbuCodePageNumbers(std::set<kivcore::UTF16String>& numbers) {
  // The set is emptied first, so numbers the caller had collected in it are lost; use a separate
  // set to merge.
  GetSupportedCodePageNumbers(numbers);
}

}  // namespace kivcaptioning
