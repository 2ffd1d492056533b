#pragma once
// Character code table 00 of EBU N19 (ISO/IEC 6937 as EBU uses it): the characters of the
// single bytes 0xA0..0xBF and 0xD0..0xFF, and the letters that the non-spacing diacritical
// marks 0xC1..0xCF make with the byte after them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kivcaptioning::detail {

// 0 where the byte decodes to nothing. 0xA4 and 0xA8 both give the currency sign.
inline constexpr std::array<char16_t, 32> kEbuLatinSupplementA0{
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0,      0x00A7,  // A0
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
};
inline constexpr std::array<char16_t, 48> kEbuLatinSupplementD0{
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,  // D0
    0,      0,      0,      0,      0x215B, 0x215C, 0x215D, 0x215E,  // D8
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, 0,      0x0132, 0x013F,  // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,  // F8
};

// The single byte of table 00 at 0xA0..0xFF; 0 for 0xC0..0xCF and the bytes without one.
constexpr char16_t EbuLatinSupplement(std::uint8_t byte) {
  if (byte >= 0xA0 && byte <= 0xBF) return kEbuLatinSupplementA0[byte - 0xA0];
  if (byte >= 0xD0) return kEbuLatinSupplementD0[byte - 0xD0];
  return 0;
}

struct DiacriticLetter {
  char letter;
  char16_t character;
};

// One non-spacing mark: its byte, its spacing form (over a space; 0 for none), its
// combining character (what a writer meets in decomposed text) and the letters it makes.
struct DiacriticRow {
  std::uint8_t mark;
  char16_t spacing;
  char16_t combining;
  std::span<const DiacriticLetter> letters;
};

inline constexpr DiacriticLetter kGrave[] = {
    {'A', 0x00C0}, {'E', 0x00C8}, {'I', 0x00CC}, {'O', 0x00D2}, {'U', 0x00D9},
    {'a', 0x00E0}, {'e', 0x00E8}, {'i', 0x00EC}, {'o', 0x00F2}, {'u', 0x00F9}};
// Acute over g is the g with cedilla (its cedilla sits above), so cedilla has no g.
inline constexpr DiacriticLetter kAcute[] = {
    {'A', 0x00C1}, {'C', 0x0106}, {'E', 0x00C9}, {'I', 0x00CD}, {'L', 0x0139}, {'N', 0x0143}, {'O', 0x00D3},
    {'R', 0x0154}, {'S', 0x015A}, {'U', 0x00DA}, {'Y', 0x00DD}, {'Z', 0x0179}, {'a', 0x00E1}, {'c', 0x0107},
    {'e', 0x00E9}, {'g', 0x0123}, {'i', 0x00ED}, {'l', 0x013A}, {'n', 0x0144}, {'o', 0x00F3}, {'r', 0x0155},
    {'s', 0x015B}, {'u', 0x00FA}, {'y', 0x00FD}, {'z', 0x017A}};
inline constexpr DiacriticLetter kCircumflex[] = {
    {'A', 0x00C2}, {'C', 0x0108}, {'E', 0x00CA}, {'G', 0x011C}, {'H', 0x0124}, {'I', 0x00CE},
    {'J', 0x0134}, {'O', 0x00D4}, {'S', 0x015C}, {'U', 0x00DB}, {'W', 0x0174}, {'Y', 0x0176},
    {'a', 0x00E2}, {'c', 0x0109}, {'e', 0x00EA}, {'g', 0x011D}, {'h', 0x0125}, {'i', 0x00EE},
    {'j', 0x0135}, {'o', 0x00F4}, {'s', 0x015D}, {'u', 0x00FB}, {'w', 0x0175}, {'y', 0x0177}};
inline constexpr DiacriticLetter kTilde[] = {
    {'A', 0x00C3}, {'I', 0x0128}, {'N', 0x00D1}, {'O', 0x00D5}, {'U', 0x0168},
    {'a', 0x00E3}, {'i', 0x0129}, {'n', 0x00F1}, {'o', 0x00F5}, {'u', 0x0169}};
inline constexpr DiacriticLetter kMacron[] = {
    {'A', 0x0100}, {'E', 0x0112}, {'I', 0x012A}, {'O', 0x014C}, {'U', 0x016A},
    {'a', 0x0101}, {'e', 0x0113}, {'i', 0x012B}, {'o', 0x014D}, {'u', 0x016B}};
inline constexpr DiacriticLetter kBreve[] = {{'A', 0x0102}, {'G', 0x011E}, {'U', 0x016C},
                                             {'a', 0x0103}, {'g', 0x011F}, {'u', 0x016D}};
inline constexpr DiacriticLetter kDotAbove[] = {{'C', 0x010A}, {'E', 0x0116}, {'G', 0x0120},
                                                {'I', 0x0130}, {'Z', 0x017B}, {'c', 0x010B},
                                                {'e', 0x0117}, {'g', 0x0121}, {'z', 0x017C}};
inline constexpr DiacriticLetter kDiaeresis[] = {
    {'A', 0x00C4}, {'E', 0x00CB}, {'I', 0x00CF}, {'O', 0x00D6}, {'U', 0x00DC}, {'Y', 0x0178},
    {'a', 0x00E4}, {'e', 0x00EB}, {'i', 0x00EF}, {'o', 0x00F6}, {'u', 0x00FC}, {'y', 0x00FF}};
inline constexpr DiacriticLetter kRing[] = {{'A', 0x00C5}, {'U', 0x016E}, {'a', 0x00E5}, {'u', 0x016F}};
inline constexpr DiacriticLetter kCedilla[] = {
    {'C', 0x00C7}, {'G', 0x0122}, {'K', 0x0136}, {'L', 0x013B}, {'N', 0x0145}, {'R', 0x0156}, {'S', 0x015E},
    {'T', 0x0162}, {'c', 0x00E7}, {'k', 0x0137}, {'l', 0x013C}, {'n', 0x0146}, {'r', 0x0157}, {'s', 0x015F},
    {'t', 0x0163}};
inline constexpr DiacriticLetter kDoubleAcute[] = {{'O', 0x0150}, {'U', 0x0170}, {'o', 0x0151}, {'u', 0x0171}};
inline constexpr DiacriticLetter kOgonek[] = {{'A', 0x0104}, {'E', 0x0118}, {'I', 0x012E}, {'U', 0x0172},
                                              {'a', 0x0105}, {'e', 0x0119}, {'i', 0x012F}, {'u', 0x0173}};
inline constexpr DiacriticLetter kCaron[] = {
    {'C', 0x010C}, {'D', 0x010E}, {'E', 0x011A}, {'L', 0x013D}, {'N', 0x0147}, {'R', 0x0158},
    {'S', 0x0160}, {'T', 0x0164}, {'Z', 0x017D}, {'c', 0x010D}, {'d', 0x010F}, {'e', 0x011B},
    {'l', 0x013E}, {'n', 0x0148}, {'r', 0x0159}, {'s', 0x0161}, {'t', 0x0165}, {'z', 0x017E}};

// In row order; 0xC0, 0xC9 and 0xCC are no marks.
inline constexpr std::array<DiacriticRow, 13> kEbuDiacriticRows{{
    {0xC1, 0, 0x0300, kGrave},
    {0xC2, 0x00B4, 0x0301, kAcute},
    {0xC3, 0, 0x0302, kCircumflex},
    {0xC4, 0, 0x0303, kTilde},
    {0xC5, 0x00AF, 0x0304, kMacron},
    {0xC6, 0x02D8, 0x0306, kBreve},
    {0xC7, 0x02D9, 0x0307, kDotAbove},
    {0xC8, 0x00A8, 0x0308, kDiaeresis},
    {0xCA, 0x02DA, 0x030A, kRing},
    {0xCB, 0x00B8, 0x0327, kCedilla},
    {0xCD, 0x02DD, 0x030B, kDoubleAcute},
    {0xCE, 0x02DB, 0x0328, kOgonek},
    {0xCF, 0x02C7, 0x030C, kCaron},
}};

// The row of a mark byte; -1 for a byte that is no mark.
constexpr int EbuDiacriticRow(std::uint8_t mark) {
  for (std::size_t row = 0; row < kEbuDiacriticRows.size(); ++row) {
    if (kEbuDiacriticRows[row].mark == mark) return int(row);
  }
  return -1;
}

// The column of a base byte: 0 for a space, 1..26 for 'A'..'Z', 27..52 for 'a'..'z'; -1
// for any other byte.
constexpr int EbuDiacriticColumn(std::uint8_t base) {
  if (base == 0x20) return 0;
  if (base >= 'A' && base <= 'Z') return base - 0x40;
  if (base >= 'a' && base <= 'z') return base - 0x46;
  return -1;
}

inline constexpr std::size_t kEbuDiacriticColumns = 53;
using EbuDiacriticTable = std::array<std::array<char16_t, kEbuDiacriticColumns>, kEbuDiacriticRows.size()>;

// The mark rows spread over the 53 base columns; 0 where the pair makes nothing.
inline constexpr EbuDiacriticTable kEbuDiacriticTable = [] {
  EbuDiacriticTable table{};
  for (std::size_t row = 0; row < kEbuDiacriticRows.size(); ++row) {
    table[row][0] = kEbuDiacriticRows[row].spacing;
    for (const DiacriticLetter& entry : kEbuDiacriticRows[row].letters) {
      table[row][std::size_t(EbuDiacriticColumn(std::uint8_t(entry.letter)))] = entry.character;
    }
  }
  return table;
}();

constexpr std::size_t CountEbuDiacriticEntries() {
  std::size_t count = 0;
  for (const auto& row : kEbuDiacriticTable) {
    for (char16_t c : row) count += c != 0 ? 1 : 0;
  }
  return count;
}
// 155 letters and 10 spacing forms.
static_assert(CountEbuDiacriticEntries() == 165);
static_assert(kEbuDiacriticTable[1][27] == 0x00E1);                              // acute a
static_assert(kEbuDiacriticTable[std::size_t(EbuDiacriticRow(0xC7))][9] == 0x0130);  // dot above I
static_assert(EbuDiacriticRow(0xC9) == -1 && EbuDiacriticRow(0xCF) == 12);
static_assert(EbuLatinSupplement(0xA6) == 0 && EbuLatinSupplement(0xA8) == 0x00A4 && EbuLatinSupplement(0xFF) == 0x00AD);

}  // namespace kivcaptioning::detail
