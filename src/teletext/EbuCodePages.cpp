// The EBU N19 code pages as 256-entry tables, each built once: the ISO 8859 sets and the DOS
// code pages from the system's converter, character code table 00 from its own tables.
#include "teletext/EbuCodePages.h"

#include <iconv.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "kivcore/Logging.h"
#include "teletext/EbuLatinTables.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16Char;
using kivcore::UTF16String;

// No code page here maps a byte to U+FFFF, a noncharacter.
constexpr UTF16Char kNoCharacter = 0xFFFF;
constexpr std::uint8_t kDefaultByte = '?';

struct CodePageInfo {
  unsigned windowsCodePage;
  const char* converterName;  // null: built from table 00's own tables
};
constexpr std::array<CodePageInfo, kNumEbuCodePages> kCodePageInfo{{
    {1252, nullptr},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {437, "IBM437"},
    {850, "IBM850"},
    {860, "IBM860"},
    {863, "IBM863"},
    {865, "IBM865"},
}};

struct CodePage {
  bool available = false;
  std::array<UTF16Char, 256> toUnicode{};
  // Sorted by character; of two bytes with one character the lower is kept.
  std::vector<std::pair<UTF16Char, std::uint8_t>> fromUnicode;
};

// Table 00 as single bytes: controls and ASCII as themselves, the supplement above 0xA0;
// the marks 0xC0..0xCF decode only together with their letter.
void FillLatin(std::array<UTF16Char, 256>& table) {
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    if (byte < 0xA0) {
      table[byte] = UTF16Char(byte);
    } else {
      const UTF16Char c = detail::EbuLatinSupplement(std::uint8_t(byte));
      table[byte] = c != 0 ? c : kNoCharacter;
    }
  }
}

CodePage BuildCodePage(const CodePageInfo& info) {
  CodePage page;
  if (info.converterName == nullptr) {
    FillLatin(page.toUnicode);
    page.available = true;
  } else {
    page.available = FillCodePageFromConverter(info.converterName, page.toUnicode, kNoCharacter);
    if (!page.available) {
      kivcore::logging::LogLine(std::string("kivcaptioning::EbuCodePages: no converter for ") + info.converterName);
    }
  }
  if (!page.available) return page;
  for (std::size_t byte = 0; byte < page.toUnicode.size(); ++byte) {
    if (page.toUnicode[byte] != kNoCharacter) page.fromUnicode.emplace_back(page.toUnicode[byte], std::uint8_t(byte));
  }
  std::stable_sort(page.fromUnicode.begin(), page.fromUnicode.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  page.fromUnicode.erase(std::unique(page.fromUnicode.begin(), page.fromUnicode.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         page.fromUnicode.end());
  return page;
}

const std::array<CodePage, kNumEbuCodePages>& CodePages() {
  static std::once_flag once;
  static std::array<CodePage, kNumEbuCodePages> pages;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = BuildCodePage(kCodePageInfo[i]);
  });
  return pages;
}

const CodePage* FindCodePage(int index) {
  if (index < 0 || index >= kNumEbuCodePages) return nullptr;
  const CodePage& page = CodePages()[std::size_t(index)];
  return page.available ? &page : nullptr;
}

bool IsCharacterCodeTable(int table) { return table >= kEbuCodePage_Latin && table <= kEbuCodePage_Hebrew; }

// The bytes of a character in table 00 beyond ASCII: one byte, or a mark and its letter.
struct LatinCode {
  std::uint8_t bytes[2];
  std::uint8_t length;
};

// The inverse of table 00's decoding, plus the combining marks of decomposed text.
const std::map<UTF16Char, LatinCode>& UnicodeToEbuLatinMap() {
  static std::once_flag once;
  static std::map<UTF16Char, LatinCode> map;
  std::call_once(once, [] {
    for (unsigned byte = 0xA0; byte <= 0xFF; ++byte) {
      const UTF16Char c = detail::EbuLatinSupplement(std::uint8_t(byte));
      if (c != 0) map.emplace(c, LatinCode{{std::uint8_t(byte), 0}, 1});
    }
    for (const detail::DiacriticRow& row : detail::kEbuDiacriticRows) {
      for (const detail::DiacriticLetter& entry : row.letters) {
        map.emplace(entry.character, LatinCode{{row.mark, std::uint8_t(entry.letter)}, 2});
      }
      if (row.spacing != 0) map.emplace(row.spacing, LatinCode{{row.mark, 0x20}, 2});
      map.emplace(row.combining, LatinCode{{row.mark, 0}, 1});
    }
  });
  return map;
}

}  // namespace

bool FindEbuCodePageIndex(std::u16string_view number, int& index) {
  for (const EbuCodePageNumber& entry : kEbuCodePageIndices) {
    if (entry.number == number) {
      index = entry.index;
      return true;
    }
  }
  return false;
}

bool GetEbuWindowsCodePage(int index, unsigned& codePage) {
  if (index < 0 || index >= kNumEbuCodePages) return false;
  codePage = kCodePageInfo[std::size_t(index)].windowsCodePage;
  return true;
}

UTF16String EbuBytesToString(int index, std::span<const std::uint8_t> bytes) {
  UTF16String text;
  const CodePage* page = FindCodePage(index);
  if (page == nullptr) return text;
  text.reserve(bytes.size());
  for (std::uint8_t byte : bytes) {
    const UTF16Char c = page->toUnicode[byte];
    if (c != kNoCharacter) text.push_back(c);
  }
  return text;
}

void EbuStringToBytes(int index, const UTF16String& text, std::vector<std::uint8_t>& out) {
  const CodePage* page = FindCodePage(index);
  if (page == nullptr) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const UTF16Char c = text[i];
    // A character beyond the BMP is one character that no code page here holds.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      out.push_back(kDefaultByte);
      continue;
    }
    const auto found = std::lower_bound(page->fromUnicode.begin(), page->fromUnicode.end(), c,
                                        [](const auto& entry, UTF16Char value) { return entry.first < value; });
    if (found == page->fromUnicode.end() || found->first != c) {
      out.push_back(kDefaultByte);
    } else if (found->second != 0) {
      out.push_back(found->second);
    }
  }
}

UTF16Char DecodeEbuCharacter(std::uint8_t byte, int table) {
  if (!IsCharacterCodeTable(table)) return 0;
  const CodePage* page = FindCodePage(table);
  if (page == nullptr) return 0;
  const UTF16Char c = page->toUnicode[byte];
  return c == kNoCharacter ? 0 : c;
}

bool CombineEbuDiacritic(std::uint8_t mark, std::uint8_t base, int table, UTF16Char& out) {
  out = 0;
  // Only table 00 has non-spacing marks; an ISO 8859-6 vowel mark follows its letter and is
  // a character of its own.
  if (table != kEbuCodePage_Latin) return false;
  const int row = detail::EbuDiacriticRow(mark);
  const int column = detail::EbuDiacriticColumn(base);
  if (row < 0 || column < 0) return false;
  out = detail::kEbuDiacriticTable[std::size_t(row)][std::size_t(column)];
  return out != 0;
}

void EncodeEbuCharacter(UTF16Char c, int table, std::vector<std::uint8_t>& out) {
  if (table != kEbuCodePage_Latin) {
    EbuStringToBytes(table, UTF16String(1, c), out);
    return;
  }
  if (c >= 0x20 && c <= 0x7F) {
    out.push_back(std::uint8_t(c));
    return;
  }
  const auto& map = UnicodeToEbuLatinMap();
  const auto found = map.find(c);
  if (found == map.end()) return;
  out.insert(out.end(), found->second.bytes, found->second.bytes + found->second.length);
}

bool FillCodePageFromConverter(const char* name, std::array<UTF16Char, 256>& table, UTF16Char undefined) {
  const iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // A byte that gives no character, or more than one unit, has no place in the table.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2) {
      table[byte] = undefined;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    table[byte] = UTF16Char(std::uint8_t(out[0]) | (std::uint8_t(out[1]) << 8));
  }
  iconv_close(cd);
  return true;
}

}  // namespace kivcaptioning
