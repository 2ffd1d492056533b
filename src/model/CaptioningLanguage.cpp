// The language table and its two-way lookups, the language groups and the EBU code pages.
#include "kivcaptioning/CaptioningLanguage.h"
#include "model/CaptioningLanguageLookups.h"

#include <array>
#include <string>
#include <string_view>

#include <boost/bimap.hpp>

#include "kivcore/Localizer.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;

// One row per language value; the EBU code is the label's first two characters. An empty
// text means the language has no code of that kind.
struct LanguageRow {
  // Has to equal the row's index, because GetDescriptionForLanguageCode indexes the table
  // directly; RowsAreWellFormed checks this at compile time.
  CaptioningLanguageCode value;
  // The views refer to string literals, so they stay valid for the whole run and the table needs
  // no allocation.
  std::u16string_view label;
  std::u16string_view twoLetter;
  std::u16string_view threeLetter;
};

// Flemish repeats Dutch's "nl" and Moldavian Romanian's "ro": the earlier row keeps the text.
constexpr std::array<LanguageRow, kNumCaptioningLanguageCodes> kLanguageRows{{
    {kCaptioningLanguageCode_Unknown, u"00 (Unknown)", u"", u""},
    {kCaptioningLanguageCode_Albania, u"01 (Albania)", u"sq", u"sqi"},
    {kCaptioningLanguageCode_Breton, u"02 (Breton)", u"br", u"bre"},
    {kCaptioningLanguageCode_Catalan, u"03 (Catalan)", u"ca", u"cat"},
    {kCaptioningLanguageCode_Croatian, u"04 (Croatian)", u"hr", u"hrv"},
    {kCaptioningLanguageCode_Welsh, u"05 (Welsh)", u"cy", u"cym"},
    {kCaptioningLanguageCode_Czech, u"06 (Czech)", u"cs", u"ces"},
    {kCaptioningLanguageCode_Danish, u"07 (Danish)", u"da", u"dan"},
    {kCaptioningLanguageCode_German, u"08 (German)", u"de", u"deu"},
    {kCaptioningLanguageCode_English, u"09 (English)", u"en", u"eng"},
    {kCaptioningLanguageCode_Spanish, u"0A (Spanish)", u"es", u"spa"},
    {kCaptioningLanguageCode_Esperanto, u"0B (Esperanto)", u"eo", u"epo"},
    {kCaptioningLanguageCode_Estonian, u"0C (Estonian)", u"et", u"est"},
    {kCaptioningLanguageCode_Basque, u"0D (Basque)", u"eu", u"eus"},
    {kCaptioningLanguageCode_Faroese, u"0E (Faroese)", u"fo", u"fao"},
    {kCaptioningLanguageCode_French, u"0F (French)", u"fr", u"fra"},
    {kCaptioningLanguageCode_Frisian, u"10 (Frisian)", u"fy", u"frr"},
    {kCaptioningLanguageCode_Irish, u"11 (Irish)", u"ga", u"gle"},
    {kCaptioningLanguageCode_Gaelic, u"12 (Gaelic)", u"gd", u"gla"},
    {kCaptioningLanguageCode_Galician, u"13 (Galician)", u"gl", u"glg"},
    {kCaptioningLanguageCode_Icelandic, u"14 (Icelandic)", u"is", u"isl"},
    {kCaptioningLanguageCode_Italian, u"15 (Italian)", u"it", u"ita"},
    {kCaptioningLanguageCode_Latin, u"17 (Latin)", u"la", u"lat"},
    {kCaptioningLanguageCode_Latvian, u"18 (Latvian)", u"lv", u"lav"},
    {kCaptioningLanguageCode_Lithuanian, u"1A (Lithuanian)", u"lt", u"lit"},
    {kCaptioningLanguageCode_Hungarian, u"1B (Hungarian)", u"hu", u"hun"},
    {kCaptioningLanguageCode_Maltese, u"1C (Maltese)", u"mt", u"mlt"},
    {kCaptioningLanguageCode_Dutch, u"1D (Dutch)", u"nl", u"nld"},
    {kCaptioningLanguageCode_NorwegianBokmol, u"1E (Norwegian-Bokmol)", u"nb", u"nno"},
    {kCaptioningLanguageCode_Occitan, u"1F (Occitan)", u"oc", u"oci"},
    {kCaptioningLanguageCode_Polish, u"20 (Polish)", u"pl", u"pol"},
    {kCaptioningLanguageCode_Portuguese, u"21 (Portuguese)", u"pt", u"por"},
    {kCaptioningLanguageCode_Romanian, u"22 (Romanian)", u"ro", u"ron"},
    {kCaptioningLanguageCode_Romansh, u"23 (Romansh)", u"rm", u"roh"},
    {kCaptioningLanguageCode_Serbian, u"24 (Serbian)", u"sr", u"srp"},
    {kCaptioningLanguageCode_Slovak, u"25 (Slovak)", u"sk", u"slk"},
    {kCaptioningLanguageCode_Slovenian, u"26 (Slovenian)", u"sl", u"slv"},
    {kCaptioningLanguageCode_Finnish, u"27 (Finnish)", u"fl", u"fin"},
    {kCaptioningLanguageCode_Swedish, u"28 (Swedish)", u"sv", u"swe"},
    {kCaptioningLanguageCode_Turkish, u"29 (Turkish)", u"tr", u"tur"},
    {kCaptioningLanguageCode_Wallon, u"2B (Wallon)", u"wa", u"wln"},
    {kCaptioningLanguageCode_Amharic, u"7F (Amharic)", u"am", u"amh"},
    {kCaptioningLanguageCode_Arabic, u"7E (Arabic)", u"ar", u"ara"},
    {kCaptioningLanguageCode_Armenian, u"7D (Armenian)", u"hy", u"hye"},
    {kCaptioningLanguageCode_Assamese, u"7C (Assamese)", u"as", u"asm"},
    {kCaptioningLanguageCode_Azerbaijani, u"7B (Azerbaijani)", u"az", u"aze"},
    {kCaptioningLanguageCode_Bengali, u"78 (Bengali)", u"bn", u"ben"},
    {kCaptioningLanguageCode_Bulgarian, u"77 (Bulgarian)", u"bg", u"bul"},
    {kCaptioningLanguageCode_Burmese, u"76 (Burmese)", u"my", u"mya"},
    {kCaptioningLanguageCode_Chinese, u"75 (Chinese)", u"zh", u"zho"},
    {kCaptioningLanguageCode_Georgian, u"71 (Georgian)", u"ka", u"kat"},
    {kCaptioningLanguageCode_Greek, u"70 (Greek)", u"el", u"ell"},
    {kCaptioningLanguageCode_Hausa, u"6D (Hausa)", u"ha", u"hau"},
    {kCaptioningLanguageCode_Hebrew, u"6C (Hebrew)", u"he", u"heb"},
    {kCaptioningLanguageCode_Hindi, u"6B (Hindi)", u"hi", u"hin"},
    {kCaptioningLanguageCode_Indonesian, u"6A (Indonesian)", u"id", u"ind"},
    {kCaptioningLanguageCode_Japanese, u"69 (Japanese)", u"ja", u"jpn"},
    {kCaptioningLanguageCode_Kannada, u"68 (Kannada)", u"kn", u"kan"},
    {kCaptioningLanguageCode_Kazakh, u"67 (Kazakh)", u"kk", u"kaz"},
    {kCaptioningLanguageCode_Khmer, u"66 (Khmer)", u"km", u"khm"},
    {kCaptioningLanguageCode_Korean, u"65 (Korean)", u"ko", u"kor"},
    {kCaptioningLanguageCode_Macedonian, u"63 (Macedonian)", u"mk", u"mkd"},
    {kCaptioningLanguageCode_Marathi, u"5F (Marathi)", u"mr", u"mar"},
    {kCaptioningLanguageCode_Ndebele, u"5E (Ndebele)", u"nr", u"nbl"},
    {kCaptioningLanguageCode_Nepali, u"5D (Nepali)", u"ne", u"nep"},
    {kCaptioningLanguageCode_Oriya, u"5C (Oriya)", u"or", u"ori"},
    {kCaptioningLanguageCode_Persian, u"5A (Persian)", u"fa", u"fas"},
    {kCaptioningLanguageCode_Punjabi, u"59 (Punjabi)", u"pa", u"pan"},
    {kCaptioningLanguageCode_Quechua, u"57 (Quechua)", u"qu", u"que"},
    {kCaptioningLanguageCode_Russian, u"56 (Russian)", u"ru", u"rus"},
    {kCaptioningLanguageCode_Shona, u"53 (Shona)", u"sn", u"sna"},
    {kCaptioningLanguageCode_Sinhalese, u"52 (Sinhalese)", u"si", u"sin"},
    {kCaptioningLanguageCode_Somali, u"51 (Somali)", u"so", u"som"},
    {kCaptioningLanguageCode_SrananTongo, u"50 (Sranan Tongo)", u"srn", u"srn"},
    {kCaptioningLanguageCode_Swahili, u"4F (Swahili)", u"sw", u"swa"},
    {kCaptioningLanguageCode_Tamil, u"4D (Tamil)", u"ta", u"tam"},
    {kCaptioningLanguageCode_Telugu, u"4B (Telugu)", u"", u"tel"},
    {kCaptioningLanguageCode_Thai, u"4A (Thai)", u"th", u"tha"},
    {kCaptioningLanguageCode_Ukrainian, u"49 (Ukrainian)", u"uk", u"ukr"},
    {kCaptioningLanguageCode_Urdu, u"48 (Urdu)", u"ur", u"urd"},
    {kCaptioningLanguageCode_Uzbek, u"47 (Uzbek)", u"uz", u"uzb"},
    {kCaptioningLanguageCode_Vietnamese, u"46 (Vietnamese)", u"vi", u"vie"},
    {kCaptioningLanguageCode_Zulu, u"45 (Zulu)", u"zu", u"zul"},
    {kCaptioningLanguageCode_Bambora, u"7A (Bambora)", u"bm", u""},
    {kCaptioningLanguageCode_Bielorussian, u"79 (Bielorussian)", u"be", u""},
    {kCaptioningLanguageCode_Churash, u"74 (Churash)", u"cv", u""},
    {kCaptioningLanguageCode_Dari, u"73 (Dari)", u"", u""},
    {kCaptioningLanguageCode_Flemish, u"2A (Flemish)", u"nl", u""},
    {kCaptioningLanguageCode_Fulani, u"72 (Fulani)", u"", u""},
    {kCaptioningLanguageCode_Gujurati, u"6F (Gujurati)", u"gu", u""},
    {kCaptioningLanguageCode_Gurani, u"6E (Gurani)", u"gn", u""},
    {kCaptioningLanguageCode_Laotian, u"64 (Laotian)", u"lo", u""},
    {kCaptioningLanguageCode_Lappish, u"16 (Lappish)", u"", u""},
    {kCaptioningLanguageCode_Luxembourgian, u"19 (Luxembourgian)", u"lb", u""},
    {kCaptioningLanguageCode_Malagasay, u"62 (Malagasay)", u"mg", u""},
    {kCaptioningLanguageCode_Malaysian, u"61 (Malaysian)", u"ms", u""},
    {kCaptioningLanguageCode_Moldavian, u"60 (Moldavian)", u"ro", u""},
    {kCaptioningLanguageCode_Papamiento, u"5B (Papamiento)", u"", u""},
    {kCaptioningLanguageCode_Pushtu, u"58 (Pushtu)", u"ps", u""},
    {kCaptioningLanguageCode_Ruthenian, u"55 (Ruthenian)", u"", u""},
    {kCaptioningLanguageCode_SerboCroat, u"54 (Serbo-croat)", u"", u""},
    {kCaptioningLanguageCode_Tadzhik, u"4E (Tadzhik)", u"", u""},
    {kCaptioningLanguageCode_Tater, u"4C (Tater)", u"tt", u""},
}};

constexpr bool IsUpperHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// Rows stand at their value, labels start with an EBU code and a blank, and codes have the
// lengths their forms ask for ("srn" is the one three-letter two-letter code).
constexpr bool RowsAreWellFormed() {
  // Runs only at compile time, through the static_assert below, so a misplaced or badly typed row
  // stops the build instead of giving wrong lookups.
  for (std::size_t i = 0; i < kLanguageRows.size(); ++i) {
    const LanguageRow& row = kLanguageRows[i];
    // Also catches a row that was left out: the array would be filled up with value-initialised
    // rows, whose value 0 does not match their index.
    if (std::size_t(row.value) != i) return false;
    // Five characters is the shortest possible label: two digits, a blank and the two brackets.
    // The size test comes first so that the index accesses after it stay in range.
    if (row.label.size() < 5 || !IsUpperHexDigit(row.label[0]) || !IsUpperHexDigit(row.label[1]) ||
        row.label[2] != u' ' || row.label[3] != u'(' || row.label.back() != u')') {
      return false;
    }
    // An empty code is allowed and means none; otherwise two or three characters pass.
    if (row.twoLetter.size() == 1 || row.twoLetter.size() > 3) return false;
    if (!row.threeLetter.empty() && row.threeLetter.size() != 3) return false;
  }
  return true;
}
// Pins the number of languages, so adding one to the enumeration needs a new row here and a change
// to this number.
static_assert(kLanguageRows.size() == 103);
static_assert(RowsAreWellFormed());
// The ISO 639 lookups fall back to the text eng in one direction and to English in the other; this
// keeps the two defaults consistent.
static_assert(kLanguageRows[kCaptioningLanguageCode_English].threeLetter == u"eng");

using LanguageBimap = boost::bimap<CaptioningLanguageCode, UTF16String>;

// Both sides unique: a text or value already present keeps its first partner, and the later
// pair is dropped whole.
struct LanguageTables {
  LanguageBimap ebu;
  LanguageBimap twoLetter;
  LanguageBimap threeLetter;

  // Row order matters, because the first pair to claim a text or value wins. Dutch stands before
  // Flemish, so nl belongs to Dutch and Flemish gets no pair in the two-letter map.
  LanguageTables() {
    for (const LanguageRow& row : kLanguageRows) {
      // The label's digits are the code, so the two cannot drift apart. The 103 rows use 103
      // different codes, 00 to 2B and 45 to 7F, so no pair is dropped from this map.
      ebu.insert(LanguageBimap::value_type(row.value, UTF16String(row.label.substr(0, 2))));
      // Languages without a code get no pair, so TextOf answers with its caller's default for
      // them.
      if (!row.twoLetter.empty()) {
        twoLetter.insert(LanguageBimap::value_type(row.value, UTF16String(row.twoLetter)));
      }
      if (!row.threeLetter.empty()) {
        threeLetter.insert(LanguageBimap::value_type(row.value, UTF16String(row.threeLetter)));
      }
    }
  }
};

const LanguageTables& Tables() {
  // A function-local static is built once, on the first call, and its initialisation is
  // thread-safe. A lookup made while other static objects are being set up therefore still finds
  // complete tables.
  static const LanguageTables tables;
  return tables;
}
// Built with the library so that no lookup ever pays for it.
[[maybe_unused]] const LanguageTables& kBuiltAtLoad = Tables();

// Shared by the three value-to-text lookups, each of which supplies its own default. It returns a
// copy, so callers do not hold references into the tables.
UTF16String TextOf(const LanguageBimap& map, CaptioningLanguageCode code, std::u16string_view missing) {
  auto it = map.left.find(code);
  return it == map.left.end() ? UTF16String(missing) : it->second;
}

// The text must match in full and in case: en finds English, while EN gives the caller's default.
CaptioningLanguageCode CodeOf(const LanguageBimap& map, const UTF16String& text, CaptioningLanguageCode missing) {
  auto it = map.right.find(text);
  return it == map.right.end() ? missing : it->second;
}

// Pairs a group with its localisation key. The text is looked up on request and not stored, so a
// change of translation takes effect at the next call.
struct GroupLabel {
  CaptioningLanguageGroup group;
  const char* key;
};
constexpr std::array<GroupLabel, 5> kGroupLabels{{
    {kCaptioningLanguageGroup_Latin, "$$$/kivcaptioning/CaptioningLanguage/kCaptioningLanguageGroup_Latin=Latin"},
    {kCaptioningLanguageGroup_LatinCyrillic,
     "$$$/kivcaptioning/CaptioningLanguage/kCaptioningLanguageGroup_LatinCyrillic=Latin/Cyrillic"},
    {kCaptioningLanguageGroup_LatinArabic,
     "$$$/kivcaptioning/CaptioningLanguage/kCaptioningLanguageGroup_LatinArabic=Latin/Arabic"},
    {kCaptioningLanguageGroup_LatinGreek,
     "$$$/kivcaptioning/CaptioningLanguage/kCaptioningLanguageGroup_LatinGreek=Latin/Greek"},
    {kCaptioningLanguageGroup_Hebrew, "$$$/kivcaptioning/CaptioningLanguage/kCaptioningLanguageGroup_Hebrew=Hebrew"},
}};

struct CodePage {
  // Compared as text and not as a number, so a padded form such as 0437 does not match.
  std::u16string_view number;
  const char* key;
};
constexpr std::array<CodePage, 5> kEbuCodePages{{
    {u"437", "$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_437=437 (United states)"},
    {u"850", "$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_850=850 (Multilingual)"},
    {u"860", "$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_860=860 (Portugal)"},
    {u"863", "$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_863=863 (Canada-French)"},
    {u"865", "$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_865=865 (Norway)"},
}};

}  // namespace

UTF16String GetDescriptionForLanguageCode(CaptioningLanguageCode code) {
  // Guards the array index below. An out-of-range value gives the plain word, whereas the valid
  // value kCaptioningLanguageCode_Unknown gives its row's label, 00 (Unknown).
  if (code < 0 || code >= kNumCaptioningLanguageCodes) return u"Unknown";
  // The label is fixed English text taken from the table; unlike the group and code page
  // descriptions it does not go through Localize.
  return UTF16String(kLanguageRows[std::size_t(code)].label);
}

UTF16String GetDescriptionForLanguageGroup(CaptioningLanguageGroup group) {
  for (const GroupLabel& label : kGroupLabels) {
    if (label.group == group) return kivcore::config::Localize(label.key);
  }
  // A group without a row gives an empty text, which callers can use to tell that there is no
  // description.
  return {};
}

// Accepts the numbers GetSupportedCodePageNumbers hands out, as both read the same table; any
// other number gives an empty text.
UTF16String GetCodePageNumberDescription(const UTF16String& number) {
  for (const CodePage& page : kEbuCodePages) {
    if (page.number == number) return kivcore::config::Localize(page.key);
  }
  return {};
}

void GetSupportedCodePageNumbers(std::set<UTF16String>& numbers) {
  // Earlier contents are dropped, so the caller gets exactly the five table entries, sorted as
  // text by the set.
  numbers.clear();
  for (const CodePage& page : kEbuCodePages) numbers.emplace(page.number);
}

// The default 00 is also the code of the Unknown row, so a value outside the table reads back as
// Unknown.
UTF16String LanguageCodeToEbuString(CaptioningLanguageCode code) { return TextOf(Tables().ebu, code, u"00"); }

// Expects just the two digits, in upper case: 0A gives Spanish, while 0a or a full label gives
// Unknown.
CaptioningLanguageCode EbuStringToLanguageCode(const UTF16String& text) {
  return CodeOf(Tables().ebu, text, kCaptioningLanguageCode_Unknown);
}

// The result is empty for languages without a two-letter code and also for Flemish and Moldavian,
// whose texts belong to Dutch and Romanian. Callers have to expect an empty text for a valid
// language.
UTF16String LanguageCodeToString(CaptioningLanguageCode code) { return TextOf(Tables().twoLetter, code, u""); }

// A shared text gives the earlier row, so nl is read as Dutch and ro as Romanian.
CaptioningLanguageCode TwoLetterStringToLanguageCode(const UTF16String& text) {
  return CodeOf(Tables().twoLetter, text, kCaptioningLanguageCode_Unknown);
}

// A language without a three-letter code is written as eng, so the trip back is not exact: Flemish
// becomes eng and is then read as English.
UTF16String LanguageCodeToIso639String(CaptioningLanguageCode code) {
  return TextOf(Tables().threeLetter, code, u"eng");
}

// Differs from the other two text lookups in its default: an unrecognised text gives English, not
// Unknown. A caller cannot tell from the result whether eng was really given.
CaptioningLanguageCode Iso639StringToLanguageCode(const UTF16String& text) {
  return CodeOf(Tables().threeLetter, text, kCaptioningLanguageCode_English);
}

// Chooses the kind of code by length and first character, then leaves the lookup to one of the
// three functions above.
CaptioningLanguageCode StringToLanguageCode(const UTF16String& text) {
  // A five-character text is taken as a language and region pair, of which only the language
  // counts: en-US is cut to en. The separator is not checked.
  const UTF16String key = text.size() == 5 ? text.substr(0, 2) : text;
  if (key.size() == 2) {
    // Every EBU code in the table starts with a decimal digit and every two-letter code with a
    // letter, so the first character is enough: 0F goes to the EBU map and fr to the two-letter
    // map, and both give French.
    return kivcore::string::IsNumericChar(key[0], true) ? EbuStringToLanguageCode(key)
                                                         : TwoLetterStringToLanguageCode(key);
  }
  // The English default applies here as well, so an unknown three-character text gives English,
  // while an unknown two-character one gives Unknown. The text srn is found too, as Sranan Tongo
  // has it in both forms.
  if (key.size() == 3) return Iso639StringToLanguageCode(key);
  // Reached by the remaining lengths, the empty text included.
  return kivcaptioning::kCaptioningLanguageCode_Unknown;
}

}  // namespace kivcaptioning
