#include "teletext/EbuCodePages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kivcaptioning {
namespace {

using kivcore::UTF16Char;
using kivcore::UTF16String;
using ByteVector = std::vector<std::uint8_t>;

// The system converter on its own, byte string by byte string, as the reference the tables
// are checked against; nullopt when it refuses the bytes.
std::optional<UTF16String> Convert(const char* codePage, const ByteVector& bytes) {
  iconv_t cd = iconv_open("UTF-16LE", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes.begin(), bytes.end());
  char out[64];
  char* inPtr = in.data();
  char* outPtr = out;
  std::size_t inLeft = in.size();
  std::size_t outLeft = sizeof out;
  const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) return std::nullopt;
  UTF16String text;
  for (char* p = out; p + 1 < outPtr; p += 2) text.push_back(UTF16Char(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)));
  return text;
}

ByteVector Encode(UTF16Char c, int table) {
  ByteVector out;
  EncodeEbuCharacter(c, table, out);
  return out;
}

struct ConverterPage {
  int index;
  const char* name;
};
constexpr ConverterPage kConverterPages[] = {
    {kEbuCodePage_LatinCyrillic, "ISO-8859-5"}, {kEbuCodePage_LatinArabic, "ISO-8859-6"},
    {kEbuCodePage_LatinGreek, "ISO-8859-7"},    {kEbuCodePage_Hebrew, "ISO-8859-8"},
    {kEbuCodePage_437, "IBM437"},               {kEbuCodePage_850, "IBM850"},
    {kEbuCodePage_860, "IBM860"},               {kEbuCodePage_863, "IBM863"},
    {kEbuCodePage_865, "IBM865"},
};

TEST(EbuCodePagesTest, IndexAndWindowsCodePages) {
  const std::map<int, unsigned> expected{{0, 1252}, {1, 28595}, {2, 28596}, {3, 28597}, {4, 28598},
                                         {5, 437},  {6, 850},   {7, 860},   {8, 863},   {9, 865}};
  for (int index = -1; index <= kNumEbuCodePages; ++index) {
    unsigned codePage = 0;
    const bool found = GetEbuWindowsCodePage(index, codePage);
    EXPECT_EQ(found, expected.contains(index)) << index;
    if (found) {
      EXPECT_EQ(codePage, expected.at(index));
    }
  }
  const std::map<std::u16string, int> numbers{{u"437", 5}, {u"850", 6}, {u"860", 7}, {u"863", 8}, {u"865", 9}};
  for (const auto& [number, index] : numbers) {
    int found = -1;
    EXPECT_TRUE(FindEbuCodePageIndex(number, found));
    EXPECT_EQ(found, index);
  }
  for (const std::u16string bad : {u"", u"43", u"4370", u" 437", u"1252", u"000"}) {
    int found = -1;
    EXPECT_FALSE(FindEbuCodePageIndex(bad, found)) << std::string(bad.begin(), bad.end());
    EXPECT_EQ(found, -1);
  }
}

// Table 00 agrees byte for byte with the system's ISO 6937 except where EBU's table differs.
TEST(EbuCodePagesTest, Table00SingleBytes) {
  const std::map<std::uint8_t, UTF16Char> differences{{0xA4, 0x00A4}, {0xD0, 0x2015}, {0xE2, 0x0110}};
  for (unsigned byte = 0x20; byte <= 0x7F; ++byte) EXPECT_EQ(DecodeEbuCharacter(std::uint8_t(byte), 0), byte);
  for (unsigned byte = 0xA0; byte <= 0xFF; ++byte) {
    if (IsEbuDiacriticMark(std::uint8_t(byte), 0)) continue;
    UTF16Char expected = 0;
    if (differences.contains(std::uint8_t(byte))) {
      expected = differences.at(std::uint8_t(byte));
    } else if (const auto reference = Convert("ISO_6937", {std::uint8_t(byte)}); reference && reference->size() == 1) {
      expected = (*reference)[0];
    }
    EXPECT_EQ(DecodeEbuCharacter(std::uint8_t(byte), 0), expected) << std::hex << byte;
  }
  // Pinned: two bytes for one currency sign, and the bytes without a character.
  EXPECT_EQ(DecodeEbuCharacter(0xA8, 0), 0x00A4);
  for (const std::uint8_t none : {0xA6, 0xD8, 0xD9, 0xDA, 0xDB, 0xE5, 0xC1, 0xC0}) {
    EXPECT_EQ(DecodeEbuCharacter(none, 0), 0) << std::hex << int(none);
  }
}

// Every mark over every base column, against the system's ISO 6937 and its two exceptions:
// acute over g is the g with cedilla, and cedilla over g makes nothing.
TEST(EbuCodePagesTest, Table00Diacritics) {
  int letters = 0;
  for (unsigned mark = 0xC0; mark <= 0xCF; ++mark) {
    std::string bases = " ";
    for (char c = 'A'; c <= 'Z'; ++c) bases += c;
    for (char c = 'a'; c <= 'z'; ++c) bases += c;
    for (const char base : bases) {
      UTF16Char expected = 0;
      if (mark == 0xC2 && base == 'g') {
        expected = 0x0123;
      } else if (!(mark == 0xCB && base == 'g')) {
        const auto reference = Convert("ISO_6937", {std::uint8_t(mark), std::uint8_t(base)});
        if (reference && reference->size() == 1) expected = (*reference)[0];
      }
      UTF16Char out = 0xFFFF;
      EXPECT_EQ(CombineEbuDiacritic(std::uint8_t(mark), std::uint8_t(base), 0, out), expected != 0)
          << std::hex << mark << ' ' << base;
      EXPECT_EQ(out, expected) << std::hex << mark << ' ' << base;
      letters += (expected != 0 && base != ' ') ? 1 : 0;
    }
  }
  EXPECT_EQ(letters, 155);
  UTF16Char out = 0;
  EXPECT_TRUE(CombineEbuDiacritic(0xC2, 'a', 0, out));
  EXPECT_EQ(out, 0x00E1);
  EXPECT_TRUE(CombineEbuDiacritic(0xC7, 'I', 0, out));
  EXPECT_EQ(out, 0x0130);
  EXPECT_FALSE(CombineEbuDiacritic(0xC2, 'm', 0, out));
  EXPECT_FALSE(CombineEbuDiacritic(0xC9, 'A', 0, out));
  EXPECT_FALSE(CombineEbuDiacritic(0xC2, '1', 0, out));
  // The other tables have no marks to combine.
  EXPECT_FALSE(CombineEbuDiacritic(0xEB, 0xC7, kEbuCodePage_LatinArabic, out));
  EXPECT_EQ(out, 0);
}

// Every byte of tables 01 to 04 and of the five header code pages is what the system's
// converter makes of it; a byte the code page does not define decodes to nothing.
TEST(EbuCodePagesTest, ConverterCodePagesByteForByte) {
  for (const ConverterPage& page : kConverterPages) {
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
      const auto reference = Convert(page.name, {std::uint8_t(byte)});
      const UTF16String expected = reference ? *reference : UTF16String();
      EXPECT_EQ(EbuBytesToString(page.index, ByteVector{std::uint8_t(byte)}), expected) << page.name << ' ' << byte;
      if (page.index <= kEbuCodePage_Hebrew && byte >= 0x20) {
        EXPECT_EQ(DecodeEbuCharacter(std::uint8_t(byte), page.index), expected.empty() ? 0 : expected[0]);
      }
    }
  }
  const struct {
    int index;
    std::uint8_t byte;
    UTF16Char character;
  } pinned[] = {
      {kEbuCodePage_LatinCyrillic, 0xC0, 0x0420}, {kEbuCodePage_LatinArabic, 0xC7, 0x0627},
      {kEbuCodePage_LatinArabic, 0xEB, 0x064B},   {kEbuCodePage_LatinArabic, 0xF2, 0x0652},
      {kEbuCodePage_LatinGreek, 0xC1, 0x0391},    {kEbuCodePage_Hebrew, 0xE0, 0x05D0},
      {kEbuCodePage_437, 0x82, 0x00E9},           {kEbuCodePage_850, 0xD0, 0x00F0},
      {kEbuCodePage_860, 0x86, 0x00C1},           {kEbuCodePage_863, 0x84, 0x00C2},
      {kEbuCodePage_865, 0x9B, 0x00F8},
  };
  for (const auto& p : pinned) {
    EXPECT_EQ(EbuBytesToString(p.index, ByteVector{p.byte}), UTF16String(1, p.character)) << p.index;
  }
  EXPECT_EQ(DecodeEbuCharacter(0xA1, kEbuCodePage_LatinArabic), 0);  // undefined in ISO 8859-6
  EXPECT_EQ(DecodeEbuCharacter(0x41, 7), 0);                          // no character code table
}

TEST(EbuCodePagesTest, BytesToString) {
  // Spaces and zero bytes are converted like any other.
  EXPECT_EQ(EbuBytesToString(kEbuCodePage_437, ByteVector{'A', 0, ' ', 0x82}), (UTF16String{u'A', 0, u' ', 0xE9}));
  EXPECT_EQ(EbuBytesToString(kEbuCodePage_Hebrew, ByteVector{0xE0, 0xA1, 0xE1}), u"\u05D0\u05D1");
  EXPECT_EQ(EbuBytesToString(10, ByteVector{'A'}), u"");
  EXPECT_EQ(EbuBytesToString(-1, ByteVector{'A'}), u"");
  EXPECT_EQ(EbuBytesToString(kEbuCodePage_850, ByteVector{}), u"");
}

TEST(EbuCodePagesTest, StringToBytes) {
  const auto bytes = [](int index, const UTF16String& text) {
    ByteVector out{0x55};
    EbuStringToBytes(index, text, out);
    return out;
  };
  EXPECT_EQ(bytes(kEbuCodePage_850, u"\u00F0A"), (ByteVector{0x55, 0xD0, 'A'}));
  // Zero bytes are left out; a character the page lacks is the default character, a
  // character beyond the BMP one default character.
  EXPECT_EQ(bytes(kEbuCodePage_437, UTF16String{u'A', 0, u'B'}), (ByteVector{0x55, 'A', 'B'}));
  EXPECT_EQ(bytes(kEbuCodePage_437, u"\u20AC"), (ByteVector{0x55, '?'}));
  EXPECT_EQ(bytes(kEbuCodePage_437, u"\U0001F600x"), (ByteVector{0x55, '?', 'x'}));
  EXPECT_EQ(bytes(kEbuCodePage_437, u""), (ByteVector{0x55}));
  EXPECT_EQ(bytes(12, u"A"), (ByteVector{0x55}));

  // Every character a header code page decodes to goes back to its byte.
  for (const ConverterPage& page : kConverterPages) {
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
      const UTF16String text = EbuBytesToString(page.index, ByteVector{std::uint8_t(byte)});
      if (text.empty()) continue;
      EXPECT_EQ(bytes(page.index, text), (ByteVector{0x55, std::uint8_t(byte)})) << page.name << ' ' << byte;
    }
  }
}

TEST(EbuCodePagesTest, EncodeCharacter) {
  EXPECT_EQ(Encode(u'A', 0), ByteVector{'A'});
  EXPECT_EQ(Encode(0x7F, 0), ByteVector{0x7F});
  EXPECT_EQ(Encode(0x00F1, 0), (ByteVector{0xC4, 0x6E}));
  EXPECT_EQ(Encode(0x0105, 0), (ByteVector{0xCE, 0x61}));
  EXPECT_EQ(Encode(0x0123, 0), (ByteVector{0xC2, 0x67}));
  EXPECT_EQ(Encode(0x0126, 0), ByteVector{0xE4});
  EXPECT_EQ(Encode(0x00A4, 0), ByteVector{0xA4});
  EXPECT_EQ(Encode(0x00A8, 0), (ByteVector{0xC8, 0x20}));
  EXPECT_EQ(Encode(0x0301, 0), ByteVector{0xC2});
  EXPECT_EQ(Encode(0x20AC, 0), ByteVector{});
  EXPECT_EQ(Encode(0x0001, 0), ByteVector{});
  EXPECT_EQ(Encode(0x20AC, kEbuCodePage_LatinCyrillic), ByteVector{'?'});
  EXPECT_EQ(Encode(0x0420, kEbuCodePage_LatinCyrillic), ByteVector{0xC0});
  EXPECT_EQ(Encode(0x064E, kEbuCodePage_LatinArabic), ByteVector{0xEE});
}

// Table 00's encoding is the inverse of its decoding: every character beyond ASCII that it
// writes reads back as itself, except the combining marks, which become the bare mark.
TEST(EbuCodePagesTest, Table00EncodingInvertsDecoding) {
  const std::set<UTF16Char> combining{0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,
                                      0x0308, 0x030A, 0x0327, 0x030B, 0x0328, 0x030C};
  int mapped = 0;
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0x20 && c <= 0x7F) continue;
    const ByteVector bytes = Encode(UTF16Char(c), 0);
    if (bytes.empty()) continue;
    ++mapped;
    if (combining.contains(UTF16Char(c))) {
      ASSERT_EQ(bytes.size(), 1u);
      EXPECT_TRUE(IsEbuDiacriticMark(bytes[0], 0));
    } else if (bytes.size() == 1) {
      EXPECT_EQ(DecodeEbuCharacter(bytes[0], 0), c) << std::hex << c;
    } else {
      ASSERT_EQ(bytes.size(), 2u);
      UTF16Char back = 0;
      EXPECT_TRUE(CombineEbuDiacritic(bytes[0], bytes[1], 0, back));
      EXPECT_EQ(back, c) << std::hex << c;
    }
  }
  EXPECT_EQ(mapped, 251);
}

// The tables are built by whichever thread needs them first; threads that race for them see
// the same tables. (Each test runs in a process of its own, so this one builds them.)
TEST(EbuCodePagesTest, FirstUseFromManyThreads) {
  constexpr int kThreads = 8;
  std::vector<UTF16String> decoded(kThreads);
  std::vector<ByteVector> encoded(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int table = 0; table <= kEbuCodePage_Hebrew; ++table) {
        for (unsigned byte = 0; byte <= 0xFF; ++byte) decoded[t].push_back(DecodeEbuCharacter(std::uint8_t(byte), table));
      }
      for (unsigned c = 0x80; c <= 0x2200; ++c) EncodeEbuCharacter(UTF16Char(c), 0, encoded[t]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) {
    EXPECT_EQ(decoded[t], decoded[0]);
    EXPECT_EQ(encoded[t], encoded[0]);
  }
  EXPECT_EQ(decoded[0][0xC0], 0x0000u);                 // table 00: a mark alone
  EXPECT_EQ(decoded[0][256 + 0xC0], 0x0420u);           // table 01
  EXPECT_FALSE(encoded[0].empty());
}

TEST(EbuCodePagesTest, SingleByteCodePagesComeFromTheSystemsConverter) {
  std::array<kivcore::UTF16Char, 256> table{};
  ASSERT_TRUE(FillCodePageFromConverter("WINDOWS-1252", table, 0xFFFF));
  EXPECT_EQ(table[0x41], u'A');
  EXPECT_EQ(table[0x80], u'\u20AC');
  EXPECT_EQ(table[0x81], 0xFFFF) << "a byte without a character";
  EXPECT_EQ(table[0xE9], u'\u00E9');
  ASSERT_TRUE(FillCodePageFromConverter("IBM437", table, 0xFFFF));
  EXPECT_EQ(table[0x82], u'\u00E9');
  table.fill(u'x');
  EXPECT_FALSE(FillCodePageFromConverter("NO-SUCH-PAGE", table, 0xFFFF));
  EXPECT_EQ(table[0x41], u'x') << "the table is left as it was";
}

}  // namespace
}  // namespace kivcaptioning
