// The CEA-608 character tables. Each set is one table in code order that decoding indexes;
// the encoding table is built from them at compile time and checked to be their inverse.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cea608/Caption608Characters.h"

namespace kivcaptioning {

namespace {

// One entry of a set: the byte that picks a character inside the set, and its UTF-16 unit. The
// first byte of a two-byte code is not kept here; it follows from which table the entry is in. A
// character of 0 marks a code without a unit.
struct CodeCharacter {
  std::uint8_t code;
  char16_t character;
};

// Basic bytes that are not the ASCII character of the same value.
constexpr std::array<CodeCharacter, 10> kBasicExceptions{{
    {0x2A, u'\u00E1'}, {0x5C, u'\u00E9'}, {0x5E, u'\u00ED'}, {0x5F, u'\u00F3'}, {0x60, u'\u00FA'},
    {0x7B, u'\u00E7'}, {0x7C, u'\u00F7'}, {0x7D, u'\u00D1'}, {0x7E, u'\u00F1'}, {0x7F, u'\u2588'},
}};

// Second bytes 0x30-0x3F after 0x11; the transparent space has no unit.
constexpr std::array<CodeCharacter, 16> kSpecial{{
    {0x30, u'\u00AE'}, {0x31, u'\u00B0'}, {0x32, u'\u00BD'}, {0x33, u'\u00BF'},
    {0x34, u'\u2122'}, {0x35, u'\u00A2'}, {0x36, u'\u00A3'}, {0x37, u'\u266A'},
    {0x38, u'\u00E0'}, {k608TransparentSpaceCode, 0}, {0x3A, u'\u00E8'}, {0x3B, u'\u00E2'},
    {0x3C, u'\u00EA'}, {0x3D, u'\u00EE'}, {0x3E, u'\u00F4'}, {0x3F, u'\u00FB'},
}};

// Second bytes 0x20-0x3F after 0x12.
constexpr std::array<CodeCharacter, 32> kExtended12{{
    {0x20, u'\u00C1'}, {0x21, u'\u00C9'}, {0x22, u'\u00D3'}, {0x23, u'\u00DA'},
    {0x24, u'\u00DC'}, {0x25, u'\u00FC'}, {0x26, u'\u2018'}, {0x27, u'\u00A1'},
    {0x28, u'\u002A'}, {0x29, u'\u0027'}, {0x2A, u'\u2014'}, {0x2B, u'\u00A9'},
    {0x2C, u'\u2120'}, {0x2D, u'\u2022'}, {0x2E, u'\u201C'}, {0x2F, u'\u201D'},
    {0x30, u'\u00C0'}, {0x31, u'\u00C2'}, {0x32, u'\u00C7'}, {0x33, u'\u00C8'},
    {0x34, u'\u00CA'}, {0x35, u'\u00CB'}, {0x36, u'\u00EB'}, {0x37, u'\u00CE'},
    {0x38, u'\u00CF'}, {0x39, u'\u00EF'}, {0x3A, u'\u00D4'}, {0x3B, u'\u00D9'},
    {0x3C, u'\u00F9'}, {0x3D, u'\u00DB'}, {0x3E, u'\u00AB'}, {0x3F, u'\u00BB'},
}};

// Second bytes 0x20-0x3F after 0x13.
constexpr std::array<CodeCharacter, 32> kExtended13{{
    {0x20, u'\u00C3'}, {0x21, u'\u00E3'}, {0x22, u'\u00CD'}, {0x23, u'\u00CC'},
    {0x24, u'\u00EC'}, {0x25, u'\u00D2'}, {0x26, u'\u00F2'}, {0x27, u'\u00D5'},
    {0x28, u'\u00F5'}, {0x29, u'\u007B'}, {0x2A, u'\u007D'}, {0x2B, u'\u005C'},
    {0x2C, u'\u005E'}, {0x2D, u'\u005F'}, {0x2E, u'\u007C'}, {0x2F, u'\u007E'},
    {0x30, u'\u00C4'}, {0x31, u'\u00E4'}, {0x32, u'\u00D6'}, {0x33, u'\u00F6'},
    {0x34, u'\u00DF'}, {0x35, u'\u00A5'}, {0x36, u'\u00A4'}, {0x37, u'\u2503'},
    {0x38, u'\u00C5'}, {0x39, u'\u00E5'}, {0x3A, u'\u00D8'}, {0x3B, u'\u00F8'},
    {0x3C, u'\u2308'}, {0x3D, u'\u2309'}, {0x3E, u'\u230A'}, {0x3F, u'\u230B'},
}};

// Units written as another unit's code.
constexpr std::array<CodeCharacter, 1> kFolds{{
    {0x27, u'\u2019'},  // right single quotation mark as the apostrophe
}};

// Decoding indexes a set with the code less its first code and never looks at the stored code, so
// an entry out of place would decode to the wrong character. Code 0x2A of kExtended12, for
// example, is read as entry 10.
template <std::size_t N>
constexpr bool IsDenseFrom(const std::array<CodeCharacter, N>& table, std::uint8_t first) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].code != first + i) return false;
  }
  return true;
}
static_assert(IsDenseFrom(kSpecial, 0x30) && IsDenseFrom(kExtended12, 0x20) && IsDenseFrom(kExtended13, 0x20),
              "entry i of a set holds code first + i");
static_assert(std::is_sorted(kBasicExceptions.begin(), kBasicExceptions.end(),
                             [](const CodeCharacter& a, const CodeCharacter& b) { return a.code < b.code; }));

// Each entry starts as its own byte value, then the exceptions overwrite theirs: 0x2A is entry 10,
// where U+00E1 replaces the asterisk. An exception code outside 0x20 to 0x7F would index past the
// array and fail to compile.
constexpr std::array<char16_t, 96> MakeBasic() {
  std::array<char16_t, 96> basic{};
  for (std::size_t i = 0; i < basic.size(); ++i) basic[i] = static_cast<char16_t>(0x20 + i);
  for (const CodeCharacter& e : kBasicExceptions) basic[e.code - 0x20] = e.character;
  return basic;
}
constexpr std::array<char16_t, 96> kBasic = MakeBasic();

// The range test makes 0 the answer for a byte outside the set. A byte that still has its parity
// bit set is above 0x7F and also gives 0, so parity has to be removed first.
constexpr char16_t BasicCharacter(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7F ? kBasic[byte - 0x20] : 0; }
// 0 is the answer both for a byte outside the set and for the transparent space, so a caller that
// must tell them apart has to test the code itself.
constexpr char16_t SpecialCharacter(std::uint8_t b2) { return b2 >= 0x30 && b2 <= 0x3F ? kSpecial[b2 - 0x30].character : 0; }
constexpr char16_t ExtendedCharacter(std::uint8_t b1, std::uint8_t b2) {
  if (b2 < 0x20 || b2 > 0x3F) return 0;
  const std::uint8_t first = detail::DataChannel1Byte(b1);
  if (first == 0x12) return kExtended12[b2 - 0x20].character;
  if (first == 0x13) return kExtended13[b2 - 0x20].character;
  return 0;
}

// The unit is the key: the tables of these are sorted and searched by it.
struct Encoding {
  char16_t character;
  Caption608CharacterCode code;
};

// The tie-break rests on the order of the set enumerators. The assertion on U+0027 below stops the
// build if kBasic no longer sorts before kExtended.
constexpr bool EncodingLess(const Encoding& a, const Encoding& b) {
  if (a.character != b.character) return a.character < b.character;
  return a.code.set < b.code.set;  // the basic byte first, where a unit has two codes
}

// 96 + 16 - 1 + 32 + 32 = 175; the one taken off is the transparent space, which has no unit to
// encode.
constexpr std::size_t kCandidateCount = kBasic.size() + kSpecial.size() - 1 + kExtended12.size() + kExtended13.size();

constexpr std::array<Encoding, kCandidateCount> MakeCandidates() {
  std::array<Encoding, kCandidateCount> all{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kBasic.size(); ++i) {
    // A basic character needs only one byte: it goes in b2, where Decode reads it, and b1 stays 0.
    all[n++] = {kBasic[i], {Caption608CharacterSet::kBasic, {0, static_cast<std::uint8_t>(0x20 + i)}}};
  }
  for (const CodeCharacter& e : kSpecial) {
    // Letting the transparent space through would write one entry more than the array holds.
    if (e.character != 0) all[n++] = {e.character, {Caption608CharacterSet::kSpecial, {0x11, e.code}}};
  }
  for (const CodeCharacter& e : kExtended12) all[n++] = {e.character, {Caption608CharacterSet::kExtended, {0x12, e.code}}};
  for (const CodeCharacter& e : kExtended13) all[n++] = {e.character, {Caption608CharacterSet::kExtended, {0x13, e.code}}};
  // The steps that follow need this order: duplicates are found by comparing neighbours only, and
  // the search is binary.
  std::sort(all.begin(), all.end(), EncodingLess);
  return all;
}
constexpr std::array<Encoding, kCandidateCount> kCandidates = MakeCandidates();

// Counted apart from the copying because the size of the result array must be known before it can
// be filled. MakeEncodings has to use the same test, or the two would disagree on the size.
constexpr std::size_t CountDistinct() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kCandidates.size(); ++i) {
    if (i == 0 || kCandidates[i].character != kCandidates[i - 1].character) ++n;
  }
  return n;
}

// One code per unit, sorted by unit: the first candidate of each unit.
constexpr std::array<Encoding, CountDistinct()> MakeEncodings() {
  std::array<Encoding, CountDistinct()> encodings{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kCandidates.size(); ++i) {
    if (i == 0 || kCandidates[i].character != kCandidates[i - 1].character) encodings[n++] = kCandidates[i];
  }
  return encodings;
}
constexpr auto kEncodings = MakeEncodings();
// The apostrophe is the one unit in two sets (basic 0x27 and extended 0x12 0x29).
static_assert(kEncodings.size() == kCandidateCount - 1);

// Binary search over kEncodings; null when the unit has no code of its own.
constexpr const Encoding* FindEncoding(char16_t c) {
  const Encoding* it = std::lower_bound(kEncodings.begin(), kEncodings.end(), Encoding{c, {}},
                                        [](const Encoding& a, const Encoding& b) { return a.character < b.character; });
  // The search stops at the first unit not below c, which may be a greater one: for U+0060 it
  // stops at U+0061, so equality must still be tested.
  return it != kEncodings.end() && it->character == c ? it : nullptr;
}

// The way back from a code to its unit, through the same functions that serve decoding at run
// time.
constexpr char16_t Decode(const Caption608CharacterCode& code) {
  switch (code.set) {
    case Caption608CharacterSet::kBasic: return BasicCharacter(code.word.b2);
    case Caption608CharacterSet::kSpecial: return SpecialCharacter(code.word.b2);
    case Caption608CharacterSet::kExtended: return ExtendedCharacter(code.word.b1, code.word.b2);
  }
  return 0;
}

// Each encoding decodes to its unit, and each unit of the decoding tables has an encoding
// that decodes to it.
constexpr bool EncodingsInvertTables() {
  for (const Encoding& e : kEncodings) {
    if (Decode(e.code) != e.character) return false;
  }
  // Units are compared, not codes: the extended candidate for U+0027 finds the basic code, which
  // is another code for the same unit.
  for (const Encoding& e : kCandidates) {
    const Encoding* found = FindEncoding(e.character);
    if (!found || Decode(found->code) != e.character) return false;
  }
  return true;
}
static_assert(EncodingsInvertTables());
static_assert(FindEncoding(u'\u0027')->code.set == Caption608CharacterSet::kBasic);
// Basic byte 0x2A decodes to U+00E1, so the asterisk has only its extended code.
static_assert(FindEncoding(u'*')->code.word == Caption608Pair{0x12, 0x28});
// The place of U+0060 in the basic set holds U+00FA and no other set has it; a line feed lies
// below the first basic character.
static_assert(FindEncoding(u'`') == nullptr && FindEncoding(u'\n') == nullptr);
static_assert(FindEncoding(u'\u2503')->code.word == Caption608Pair{0x13, 0x37});

// Folds stay out of kEncodings because they do not decode back to themselves: U+2019 is written as
// 0x27, which reads as U+0027.
constexpr const CodeCharacter* FindFold(char16_t c) {
  for (const CodeCharacter& fold : kFolds) {
    if (fold.character == c) return &fold;
  }
  return nullptr;
}

// The code means something only when found is true.
struct LookedUp {
  bool found = false;
  Caption608CharacterCode code;
};

constexpr LookedUp LookUp(char16_t c) {
  if (const CodeCharacter* fold = FindFold(c)) return {true, {Caption608CharacterSet::kBasic, {0, fold->code}}};
  if (const Encoding* e = FindEncoding(c)) return {true, e->code};
  return {};
}

// Most caption text is ASCII: those units skip the search.
constexpr std::array<LookedUp, 128> MakeAsciiCodes() {
  std::array<LookedUp, 128> codes{};
  // Units without a code, such as the control characters, keep an entry too, with found false.
  for (std::size_t c = 0; c < codes.size(); ++c) codes[c] = LookUp(static_cast<char16_t>(c));
  return codes;
}
constexpr std::array<LookedUp, 128> kAsciiCodes = MakeAsciiCodes();

}  // namespace

// On failure the caller's code is left as it was.
bool Find608CharacterCode(char16_t character, Caption608CharacterCode& code) {
  const LookedUp found = character < kAsciiCodes.size() ? kAsciiCodes[character] : LookUp(character);
  if (found.found) code = found.code;
  return found.found;
}

char16_t Get608BasicCharacter(std::uint8_t byte) { return BasicCharacter(byte); }
char16_t Get608SpecialCharacter(std::uint8_t b2) { return SpecialCharacter(b2); }
char16_t Get608ExtendedCharacter(std::uint8_t b1, std::uint8_t b2) { return ExtendedCharacter(b1, b2); }

// Folded units are not counted, although Find608CharacterCode accepts them.
std::size_t Get608CharacterCount() { return kEncodings.size(); }
// Units come in ascending order. No encoding has unit 0, so 0 means only that the index is past
// the end.
char16_t Get608CharacterAt(std::size_t index) { return index < kEncodings.size() ? kEncodings[index].character : 0; }

}  // namespace kivcaptioning
