/*
 * Checks the conversions between caption language codes and their labels, EBU codes, two-letter
 * and three-letter strings, and the lookups for language groups and code pages. One table of 103
 * rows drives the round trips, taking the EBU code from the start of each label. The remaining
 * tests cover text forms that have to be recognised or refused, and the default each lookup gives
 * when nothing matches. Those defaults differ: some lookups fall back to Unknown, the three-letter
 * ones to English.
 */
#include "kivcaptioning/CaptioningLanguage.h"
#include "model/CaptioningLanguageLookups.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;

// One language with the results expected of each lookup. Values run from 0 to 102 without gaps,
// but they are not the EBU codes: value 22 has the label "17 (Latin)". The first two characters of
// a label therefore have to remain its EBU code, as the test cuts it from there.
struct Row {
  int value;
  const char16_t* label;
  const char16_t* twoLetter;  // empty: none
  const char16_t* threeLetter;
};

// The language table; Flemish and Moldavian lose their repeated "nl" and "ro".
constexpr std::array<Row, 103> kRows{{
    {0, u"00 (Unknown)", u"", u""},           {1, u"01 (Albania)", u"sq", u"sqi"},
    {2, u"02 (Breton)", u"br", u"bre"},       {3, u"03 (Catalan)", u"ca", u"cat"},
    {4, u"04 (Croatian)", u"hr", u"hrv"},     {5, u"05 (Welsh)", u"cy", u"cym"},
    {6, u"06 (Czech)", u"cs", u"ces"},        {7, u"07 (Danish)", u"da", u"dan"},
    {8, u"08 (German)", u"de", u"deu"},       {9, u"09 (English)", u"en", u"eng"},
    {10, u"0A (Spanish)", u"es", u"spa"},     {11, u"0B (Esperanto)", u"eo", u"epo"},
    {12, u"0C (Estonian)", u"et", u"est"},    {13, u"0D (Basque)", u"eu", u"eus"},
    {14, u"0E (Faroese)", u"fo", u"fao"},     {15, u"0F (French)", u"fr", u"fra"},
    {16, u"10 (Frisian)", u"fy", u"frr"},     {17, u"11 (Irish)", u"ga", u"gle"},
    {18, u"12 (Gaelic)", u"gd", u"gla"},      {19, u"13 (Galician)", u"gl", u"glg"},
    {20, u"14 (Icelandic)", u"is", u"isl"},   {21, u"15 (Italian)", u"it", u"ita"},
    {22, u"17 (Latin)", u"la", u"lat"},       {23, u"18 (Latvian)", u"lv", u"lav"},
    {24, u"1A (Lithuanian)", u"lt", u"lit"},  {25, u"1B (Hungarian)", u"hu", u"hun"},
    {26, u"1C (Maltese)", u"mt", u"mlt"},     {27, u"1D (Dutch)", u"nl", u"nld"},
    {28, u"1E (Norwegian-Bokmol)", u"nb", u"nno"}, {29, u"1F (Occitan)", u"oc", u"oci"},
    {30, u"20 (Polish)", u"pl", u"pol"},      {31, u"21 (Portuguese)", u"pt", u"por"},
    {32, u"22 (Romanian)", u"ro", u"ron"},    {33, u"23 (Romansh)", u"rm", u"roh"},
    {34, u"24 (Serbian)", u"sr", u"srp"},     {35, u"25 (Slovak)", u"sk", u"slk"},
    {36, u"26 (Slovenian)", u"sl", u"slv"},   {37, u"27 (Finnish)", u"fl", u"fin"},
    {38, u"28 (Swedish)", u"sv", u"swe"},     {39, u"29 (Turkish)", u"tr", u"tur"},
    {40, u"2B (Wallon)", u"wa", u"wln"},      {41, u"7F (Amharic)", u"am", u"amh"},
    {42, u"7E (Arabic)", u"ar", u"ara"},      {43, u"7D (Armenian)", u"hy", u"hye"},
    {44, u"7C (Assamese)", u"as", u"asm"},    {45, u"7B (Azerbaijani)", u"az", u"aze"},
    {46, u"78 (Bengali)", u"bn", u"ben"},     {47, u"77 (Bulgarian)", u"bg", u"bul"},
    {48, u"76 (Burmese)", u"my", u"mya"},     {49, u"75 (Chinese)", u"zh", u"zho"},
    {50, u"71 (Georgian)", u"ka", u"kat"},    {51, u"70 (Greek)", u"el", u"ell"},
    {52, u"6D (Hausa)", u"ha", u"hau"},       {53, u"6C (Hebrew)", u"he", u"heb"},
    {54, u"6B (Hindi)", u"hi", u"hin"},       {55, u"6A (Indonesian)", u"id", u"ind"},
    {56, u"69 (Japanese)", u"ja", u"jpn"},    {57, u"68 (Kannada)", u"kn", u"kan"},
    {58, u"67 (Kazakh)", u"kk", u"kaz"},      {59, u"66 (Khmer)", u"km", u"khm"},
    {60, u"65 (Korean)", u"ko", u"kor"},      {61, u"63 (Macedonian)", u"mk", u"mkd"},
    {62, u"5F (Marathi)", u"mr", u"mar"},     {63, u"5E (Ndebele)", u"nr", u"nbl"},
    {64, u"5D (Nepali)", u"ne", u"nep"},      {65, u"5C (Oriya)", u"or", u"ori"},
    {66, u"5A (Persian)", u"fa", u"fas"},     {67, u"59 (Punjabi)", u"pa", u"pan"},
    {68, u"57 (Quechua)", u"qu", u"que"},     {69, u"56 (Russian)", u"ru", u"rus"},
    {70, u"53 (Shona)", u"sn", u"sna"},       {71, u"52 (Sinhalese)", u"si", u"sin"},
    {72, u"51 (Somali)", u"so", u"som"},      {73, u"50 (Sranan Tongo)", u"srn", u"srn"},
    {74, u"4F (Swahili)", u"sw", u"swa"},     {75, u"4D (Tamil)", u"ta", u"tam"},
    {76, u"4B (Telugu)", u"", u"tel"},        {77, u"4A (Thai)", u"th", u"tha"},
    {78, u"49 (Ukrainian)", u"uk", u"ukr"},   {79, u"48 (Urdu)", u"ur", u"urd"},
    {80, u"47 (Uzbek)", u"uz", u"uzb"},       {81, u"46 (Vietnamese)", u"vi", u"vie"},
    {82, u"45 (Zulu)", u"zu", u"zul"},        {83, u"7A (Bambora)", u"bm", u""},
    {84, u"79 (Bielorussian)", u"be", u""},   {85, u"74 (Churash)", u"cv", u""},
    {86, u"73 (Dari)", u"", u""},             {87, u"2A (Flemish)", u"", u""},
    {88, u"72 (Fulani)", u"", u""},           {89, u"6F (Gujurati)", u"gu", u""},
    {90, u"6E (Gurani)", u"gn", u""},         {91, u"64 (Laotian)", u"lo", u""},
    {92, u"16 (Lappish)", u"", u""},          {93, u"19 (Luxembourgian)", u"lb", u""},
    {94, u"62 (Malagasay)", u"mg", u""},      {95, u"61 (Malaysian)", u"ms", u""},
    {96, u"60 (Moldavian)", u"", u""},        {97, u"5B (Papamiento)", u"", u""},
    {98, u"58 (Pushtu)", u"ps", u""},         {99, u"55 (Ruthenian)", u"", u""},
    {100, u"54 (Serbo-croat)", u"", u""},     {101, u"4E (Tadzhik)", u"", u""},
    {102, u"4C (Tater)", u"tt", u""},
}};

// Runs each row forwards from code to text and back again. The way back demands that a non-empty
// string belongs to one row, which is why repeated two-letter strings are left empty in the table.
TEST(CaptioningLanguageTest, EveryRowThroughEachLookupAndBack) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.value);
    const auto code = CaptioningLanguageCode(row.value);
    const UTF16String label = row.label;
    // The two characters before the blank, so "0A (Spanish)" gives "0A" for value 10.
    const UTF16String ebu = label.substr(0, 2);
    const UTF16String two = row.twoLetter;
    const UTF16String three = row.threeLetter;

    EXPECT_EQ(GetDescriptionForLanguageCode(code), label);
    EXPECT_EQ(LanguageCodeToEbuString(code), ebu);
    EXPECT_EQ(EbuStringToLanguageCode(ebu), code);
    // The general lookup has to recognise EBU codes as well. They cannot be mistaken for
    // two-letter strings, since the codes in the table start with a digit and the two-letter
    // strings consist of lower-case letters.
    EXPECT_EQ(StringToLanguageCode(ebu), code);

    EXPECT_EQ(LanguageCodeToString(code), two);
    // An empty string cannot lead back to its row, because several rows have none; the forward
    // lookup is still expected to return it as empty.
    if (!two.empty()) {
      EXPECT_EQ(TwoLetterStringToLanguageCode(two), code);
    }

    // Rows without a three-letter string answer "eng", for example value 83. The way back is
    // skipped for them, as "eng" leads to 9, English.
    EXPECT_EQ(LanguageCodeToIso639String(code), three.empty() ? u"eng" : three);
    if (!three.empty()) {
      EXPECT_EQ(Iso639StringToLanguageCode(three), code);
      EXPECT_EQ(StringToLanguageCode(three), code);
    }
  }
}

// The form of the text decides the result. "en-US" is reduced to its language, giving 9, but
// "zh-Hans" gives 0. Three letters that match nothing, such as "xyz", give English, while
// unmatched text of other lengths gives Unknown. Case counts: "0A" is 10, "0a" and "EN" are 0.
TEST(CaptioningLanguageTest, StringToLanguageCodeForms) {
  const struct {
    const char16_t* text;
    int expected;
  } cases[] = {
      {u"en-US", 9}, {u"en-GB", 9}, {u"en", 9}, {u"09", 9}, {u"eng", 9},  {u"0A", 10},
      {u"es", 10},   {u"0a", 0},    {u"EN", 0}, {u"fi", 0}, {u"english", 0}, {u"zh-Hans", 0},
      {u"", 0},      {u"fl", 37},   {u"nl", 27}, {u"ro", 32}, {u"xyz", 9},   {u"srn", 73},
      {u"7F", 41},   {u"2C", 0},    {u"7f", 0}, {u"e", 0},  {u"abcd", 0},
      {u"\u0660\u0669", 0},  // digits outside ASCII name no EBU code
  };
  for (const auto& c : cases) {
    // Narrows each UTF-16 unit to a char for the trace label. Text outside ASCII is distorted
    // there, U+0660 becoming the byte 0x60, but the tested string itself is not affected.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(StringToLanguageCode(c.text), c.expected);
  }
  // A length far beyond the known forms has to end in Unknown like other unmatched text.
  EXPECT_EQ(StringToLanguageCode(UTF16String(100000, u'e')), kCaptioningLanguageCode_Unknown);
}

TEST(CaptioningLanguageTest, MissingEntriesGiveTheirDefaults) {
  // 103 is the first value after the table and -1 the last one before it, so both ends of the
  // range are covered.
  EXPECT_EQ(GetDescriptionForLanguageCode(CaptioningLanguageCode(103)), u"Unknown");
  EXPECT_EQ(GetDescriptionForLanguageCode(CaptioningLanguageCode(-1)), u"Unknown");
  EXPECT_EQ(LanguageCodeToEbuString(CaptioningLanguageCode(200)), u"00");
  EXPECT_EQ(LanguageCodeToString(CaptioningLanguageCode(200)), u"");
  EXPECT_EQ(LanguageCodeToIso639String(CaptioningLanguageCode(-5)), u"eng");
  EXPECT_EQ(Iso639StringToLanguageCode(u"xxx"), kCaptioningLanguageCode_English);
  // Several rows, Telugu with value 76 among them, have an empty two-letter string, yet an empty
  // query must not select one of those languages.
  EXPECT_EQ(TwoLetterStringToLanguageCode(u""), kCaptioningLanguageCode_Unknown);
  EXPECT_EQ(TwoLetterStringToLanguageCode(u"EN"), kCaptioningLanguageCode_Unknown);
  // Covers wrong lengths, a character that is no hexadecimal digit and characters outside ASCII.
  // The same text gives Unknown as an EBU code but English as a three-letter string.
  for (const char16_t* garbage : {u"", u"0", u"0A0", u"G1", u"\uFFFD\uFFFD"}) {
    EXPECT_EQ(EbuStringToLanguageCode(garbage), kCaptioningLanguageCode_Unknown);
    EXPECT_EQ(Iso639StringToLanguageCode(garbage), kCaptioningLanguageCode_English);
  }
}

// The position in the array is the numeric value of the group, so the order of the labels matters.
// Values without a group give an empty label, not "Unknown" as for languages.
TEST(CaptioningLanguageTest, GroupLabels) {
  const char16_t* labels[] = {u"Latin", u"Latin/Cyrillic", u"Latin/Arabic", u"Latin/Greek", u"Hebrew"};
  for (int group = 0; group < 5; ++group) {
    EXPECT_EQ(GetDescriptionForLanguageGroup(CaptioningLanguageGroup(group)), labels[group]);
  }
  EXPECT_EQ(GetDescriptionForLanguageGroup(kCaptioningLanguageGroup_None), u"");
  EXPECT_EQ(GetDescriptionForLanguageGroup(CaptioningLanguageGroup(-1)), u"");
}

TEST(CaptioningLanguageTest, CodePages) {
  const struct {
    const char16_t* number;
    const char16_t* label;
  } pages[] = {
      {u"437", u"437 (United states)"}, {u"850", u"850 (Multilingual)"}, {u"860", u"860 (Portugal)"},
      {u"863", u"863 (Canada-French)"}, {u"865", u"865 (Norway)"},
  };
  // Prefilled to show that the call replaces the set: a remaining 1252 would raise the size to 6,
  // while 437 belongs to the result anyway.
  std::set<UTF16String> numbers{u"1252", u"437"};
  GetSupportedCodePageNumbers(numbers);
  ASSERT_EQ(numbers.size(), 5u);
  for (const auto& page : pages) {
    EXPECT_TRUE(numbers.count(page.number));
    EXPECT_EQ(GetCodePageNumberDescription(page.number), page.label);
    EXPECT_EQ(GetEbuCodePageDescription(page.number), page.label);
  }
  EXPECT_EQ(GetCodePageNumberDescription(u"1252"), u"");
  // The number has to match as a whole: a leading blank, a shortened "43" and a longer "4370" each
  // give an empty description.
  for (const char16_t* number : {u" 437", u"", u"43", u"4370"}) EXPECT_EQ(GetCodePageNumberDescription(number), u"");

  // Starts from different content than the first set, so equality shows that the EBU variant also
  // clears its argument and gives the same five numbers.
  std::set<UTF16String> other{u"x"};
  GetEbuCodePageNumbers(other);
  EXPECT_EQ(other, numbers);
}

}  // namespace
}  // namespace kivcaptioning
