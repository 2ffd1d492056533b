#include "kivcore/KivString.h"

#include <boost/locale/utf.hpp>

#include <charconv>
#include <cstring>
#include <type_traits>

#include "kivcore/Numeric.h"

namespace kivcore {

namespace {

namespace utf = boost::locale::utf;
constexpr char16_t kReplacement = 0xFFFD;

void AppendUTF16(UTF16String& out, utf::code_point c) {
  utf::utf_traits<char16_t>::encode(c, std::back_inserter(out));
}

// Decodes `text` with `Traits`; where a sequence is invalid or cut short, exactly one unit
// is consumed and becomes U+FFFD, so the valid text after it is never swallowed.
template <class Char, class Sink>
void Decode(const Char* p, const Char* end, Sink&& sink) {
  using Traits = utf::utf_traits<Char>;
  while (p != end) {
    const Char* next = p;
    const utf::code_point c = Traits::decode(next, end);
    if (c == utf::illegal || c == utf::incomplete) {
      sink(utf::code_point(kReplacement));
      ++p;
    } else {
      sink(c);
      p = next;
    }
  }
}

// Caption text is mostly ASCII: runs of it are copied unit by unit, 16 at a time where the
// compiler can vectorise, and only the rest goes through the decoder.
constexpr std::size_t kBlock = 16;

bool IsAsciiBlock(const char* p) {
  std::uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return ((a | b) & 0x8080808080808080ull) == 0;
}

bool IsAsciiBlock(const char16_t* p) {
  std::uint64_t words[4];
  std::memcpy(words, p, sizeof words);
  return ((words[0] | words[1] | words[2] | words[3]) & 0xFF80FF80FF80FF80ull) == 0;
}

// Copies the ASCII run at `p` (at most up to `end`) to `out`, converting each unit; returns
// the end of the run. `out` has room for every unit up to `end`.
template <class From, class To>
const From* CopyAsciiRun(const From* p, const From* end, To*& out) {
  To* o = out;
  while (std::size_t(end - p) >= kBlock && IsAsciiBlock(p)) {
    // Through a local block, so the compiler need not fear that `o` overlaps `p`.
    From in[kBlock];
    To converted[kBlock];
    std::memcpy(in, p, sizeof in);
    for (std::size_t k = 0; k < kBlock; ++k) converted[k] = To(in[k]);
    std::memcpy(o, converted, sizeof converted);
    p += kBlock;
    o += kBlock;
  }
  while (p != end && std::make_unsigned_t<From>(*p) < 0x80) *o++ = To(*p++);
  out = o;
  return p;
}

UTF16String SanitizedUTF16(const char16_t* p, const char16_t* end) {
  UTF16String out;
  out.reserve(std::size_t(end - p));
  Decode(p, end, [&](utf::code_point c) { AppendUTF16(out, c); });
  return out;
}

bool IsSpace(UTF16Char c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexDigit(UTF16Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

namespace string {

UTF16String AsciiToUTF16(const char* text, std::size_t length) {
  UTF16String out;
  if (!text) return out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    out += b < 0x80 ? UTF16Char(b) : kReplacement;
  }
  return out;
}

UTF16String AsciiToUTF16(const std::string& text) { return AsciiToUTF16(text.data(), text.size()); }

UTF8String UTF16to8(const UTF16String& text) {
  UTF8String out;
  UTF16to8(text, out);
  return out;
}

void UTF16to8(const UTF16String& text, UTF8String& out) {
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  // Room for ASCII; a longer sequence grows the text as it comes.
  out.resize(text.size());
  std::size_t used = 0;
  while (p != end) {
    char* o = out.data() + used;
    p = CopyAsciiRun(p, end, o);
    used = std::size_t(o - out.data());
    if (p == end) break;
    // One code point (or one unit that is none), then room again for the rest as ASCII.
    const char16_t* next = p;
    utf::code_point c = utf::utf_traits<char16_t>::decode(next, end);
    if (c == utf::illegal || c == utf::incomplete) {
      c = kReplacement;
      next = p + 1;
    }
    char bytes[4];
    char* const last = utf::utf_traits<char>::encode(c, bytes);
    const std::size_t length = std::size_t(last - bytes);
    out.resize(used + length + std::size_t(end - next));
    std::memcpy(out.data() + used, bytes, length);
    used += length;
    p = next;
  }
  out.resize(used);
}

UTF16String UTF8to16(const UTF8String& text) {
  UTF16String out;
  // A byte never gives more than one unit: a pair of units takes four bytes.
  out.resize(text.size());
  const char* p = text.data();
  const char* const end = p + text.size();
  char16_t* o = out.data();
  while (p != end) {
    p = CopyAsciiRun(p, end, o);
    if (p == end) break;
    const char* next = p;
    const utf::code_point c = utf::utf_traits<char>::decode(next, end);
    if (c == utf::illegal || c == utf::incomplete) {
      *o++ = kReplacement;
      ++p;
    } else {
      o = utf::utf_traits<char16_t>::encode(c, o);
      p = next;
    }
  }
  out.resize(std::size_t(o - out.data()));
  return out;
}

std::wstring UTF16ToWstring(const UTF16String& text) {
  static_assert(sizeof(wchar_t) == 4, "wchar_t holds one code point here");
  std::wstring out;
  out.reserve(text.size());
  Decode(text.data(), text.data() + text.size(), [&](utf::code_point c) { out += wchar_t(c); });
  return out;
}

UTF16String WcharToUTF16(const std::wstring& text) {
  UTF16String out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    const auto c = static_cast<utf::code_point>(w);
    AppendUTF16(out, utf::is_valid_codepoint(c) ? c : utf::code_point(kReplacement));
  }
  return out;
}

UTF16String StdToUTF16String(const std::string& utf8) { return UTF8to16(utf8); }

UTF16String UTF16FromExternalRepresentation(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes || length == 0) return {};
  if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool little = bytes[0] == 0xFF;
    UTF16String units;
    units.reserve(length / 2);
    for (std::size_t i = 2; i + 1 < length; i += 2) {
      units += little ? UTF16Char(bytes[i] | (bytes[i + 1] << 8)) : UTF16Char((bytes[i] << 8) | bytes[i + 1]);
    }
    UTF16String out = SanitizedUTF16(units.data(), units.data() + units.size());
    if (length % 2 != 0) out += kReplacement;  // half a code unit at the end
    return out;
  }
  std::size_t skip = 0;
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
  return UTF8to16(std::string(reinterpret_cast<const char*>(bytes) + skip, length - skip));
}

UTF16String UTF16FromExternalRepresentation(const std::vector<std::uint8_t>& bytes) {
  return UTF16FromExternalRepresentation(bytes.data(), bytes.size());
}

void LeftTrim(UTF16String& text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  text.erase(0, i);
}

void RightTrim(UTF16String& text) {
  std::size_t n = text.size();
  while (n > 0 && IsSpace(text[n - 1])) --n;
  text.resize(n);
}

void ToUpperCase(UTF16String& text) {
  for (auto& c : text) c = Locale::Default().ToUpper(c);
}

void ToLowerCase(UTF16String& text) {
  for (auto& c : text) c = Locale::Default().ToLower(c);
}

bool IsNumericChar(UTF16Char c, bool) { return c >= u'0' && c <= u'9'; }

UTF16String NumberToString(double value, int, int, int, int) {
  return AsciiToUTF16(std::to_string(numeric::TruncateToInt<std::int64_t>(value)));
}

bool StringToNumber(std::int64_t& out, const UTF16String& text) {
  UTF16String trimmed = text;
  LeftTrim(trimmed);
  RightTrim(trimmed);
  std::string narrow;
  for (UTF16Char c : trimmed) {
    if (c > 0x7F) return false;
    narrow += char(c);
  }
  // from_chars takes no '+', but "+5" is a plain decimal number.
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return false;
  out = value;
  return true;
}

bool HexStringToNumber(std::uint64_t& out, const UTF16String& text) {
  if (text.empty() || text.size() > 16) return false;
  std::uint64_t value = 0;
  for (UTF16Char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = (value << 4) | std::uint64_t(d);
  }
  out = value;
  return true;
}

bool HexStringToNumber(std::uint8_t& out, const UTF16String& text) {
  std::uint64_t value = 0;
  if (!HexStringToNumber(value, text) || value > 0xFF) return false;
  out = std::uint8_t(value);
  return true;
}

UTF16String ReplaceInString(const UTF16String& text, const UTF16String& v0, const UTF16String& v1,
                            const UTF16String& v2, const UTF16String& v3, const UTF16String& v4,
                            const UTF16String& v5, const UTF16String& v6, const UTF16String& v7,
                            const UTF16String& v8, const UTF16String& v9) {
  const UTF16String* values[10] = {&v0, &v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8, &v9};
  UTF16String out;
  out.reserve(text.size());
  // One pass: a value that itself holds "@1" is not expanded again.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'@' && i + 1 < text.size() && IsNumericChar(text[i + 1])) {
      const int index = text[i + 1] - u'0';
      if (index == 0 || !values[index]->empty()) {
        out += *values[index];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace string

const Locale& Locale::Default() {
  static const Locale locale;
  return locale;
}

}  // namespace kivcore
