#pragma once
// The codings of EBU N19 text: the code pages of the header's text fields (437, 850, 860,
// 863, 865) and the character code tables of the subtitle text (00 Latin, the ISO 6937
// coding with non-spacing diacritical marks; 01 to 04 the ISO 8859 sets for Cyrillic,
// Arabic, Greek and Hebrew).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kivcore/KivString.h"

namespace kivcaptioning {

// One small number names a code page everywhere in the EBU code: 0 to 4 are the character
// code tables (the CCT numbers), 5 to 9 the code pages a header may name.
enum EbuCodePageIndex : int {
  kEbuCodePage_Latin = 0,
  kEbuCodePage_LatinCyrillic = 1,
  kEbuCodePage_LatinArabic = 2,
  kEbuCodePage_LatinGreek = 3,
  kEbuCodePage_Hebrew = 4,
  kEbuCodePage_437 = 5,
  kEbuCodePage_850 = 6,
  kEbuCodePage_860 = 7,
  kEbuCodePage_863 = 8,
  kEbuCodePage_865 = 9,
};
inline constexpr int kNumEbuCodePages = 10;

struct EbuCodePageNumber {
  std::u16string_view number;
  EbuCodePageIndex index;
};
// The header's code page numbers (CPN) and the code page each names.
inline constexpr std::array<EbuCodePageNumber, 5> kEbuCodePageIndices{{
    {u"437", kEbuCodePage_437},
    {u"850", kEbuCodePage_850},
    {u"860", kEbuCodePage_860},
    {u"863", kEbuCodePage_863},
    {u"865", kEbuCodePage_865},
}};

// False for a text that is not exactly one of the five numbers.
bool FindEbuCodePageIndex(std::u16string_view number, int& index);

// The Windows code page number an index stands for (1252, 28595..28598, 437..865); false
// for an index that names none.
bool GetEbuWindowsCodePage(int index, unsigned& codePage);

// Every byte through the index's code page, zero bytes and spaces included; a byte the
// code page does not define gives nothing. Empty for an index that names no code page.
kivcore::UTF16String EbuBytesToString(int index, std::span<const std::uint8_t> bytes);

// Appends the text in the index's code page, leaving out every zero byte; a character the
// code page lacks becomes '?' (the converter's default character).
void EbuStringToBytes(int index, const kivcore::UTF16String& text, std::vector<std::uint8_t>& out);

// One byte of a character code table (0 to 4) as a character; 0 where the table has none.
// Table 00 decodes from its own tables (0xC0..0xCF are diacritical marks and give 0).
kivcore::UTF16Char DecodeEbuCharacter(std::uint8_t byte, int table);

// Whether the byte is a non-spacing diacritical mark that combines with the byte after it:
// 0xC0..0xCF of table 00. The other tables have none.
constexpr bool IsEbuDiacriticMark(std::uint8_t byte, int table) {
  return table == kEbuCodePage_Latin && byte >= 0xC0 && byte <= 0xCF;
}

// The letter that a table-00 mark and base byte make (the spacing form of the mark for a
// space); false, with `out` 0, for any other table and for a pair the table lacks.
bool CombineEbuDiacritic(std::uint8_t mark, std::uint8_t base, int table, kivcore::UTF16Char& out);

// Appends the bytes of one character in a character code table: table 00 writes
// U+0020..U+007F as their own byte and other characters as one byte or a mark and a letter
// (nothing for a character it lacks); tables 01 to 04 go through EbuStringToBytes.
void EncodeEbuCharacter(kivcore::UTF16Char c, int table, std::vector<std::uint8_t>& out);

// The characters of a single-byte code page, from the system's converter of that name (one
// call per byte, so build the table once and look bytes up): `undefined` for a byte the page
// leaves without a character. False, and the table untouched, without such a converter.
bool FillCodePageFromConverter(const char* name, std::array<kivcore::UTF16Char, 256>& table,
                               kivcore::UTF16Char undefined);

}  // namespace kivcaptioning
