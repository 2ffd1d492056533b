#pragma once
// Wide (UTF-16) and narrow (UTF-8) text of the host suite, and the string helpers the
// caption code calls. All caption text is UTF-16 on every platform.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivcore {

using UTF16Char = char16_t;
using UTF16String = std::u16string;
using UTF8String = std::string;

namespace string {

// ASCII to UTF-16; bytes above 0x7F become U+FFFD.
UTF16String AsciiToUTF16(const char* text, std::size_t length);
UTF16String AsciiToUTF16(const std::string& text);

// Exact conversions with surrogate pairs; invalid input gives U+FFFD, never a crash.
UTF8String UTF16to8(const UTF16String& text);
// The same into `out`, whose old text is replaced and whose storage is reused.
void UTF16to8(const UTF16String& text, UTF8String& out);
UTF16String UTF8to16(const UTF8String& text);
std::wstring UTF16ToWstring(const UTF16String& text);
UTF16String WcharToUTF16(const std::wstring& text);
UTF16String StdToUTF16String(const std::string& utf8);

// A whole file's bytes by byte-order mark: UTF-8 with or without it, UTF-16 LE/BE with it.
// The mark is removed.
UTF16String UTF16FromExternalRepresentation(const std::uint8_t* bytes, std::size_t length);
UTF16String UTF16FromExternalRepresentation(const std::vector<std::uint8_t>& bytes);

void LeftTrim(UTF16String& text);
void RightTrim(UTF16String& text);
void ToUpperCase(UTF16String& text);  // ASCII letters only
void ToLowerCase(UTF16String& text);  // ASCII letters only

// True for '0'..'9' (the flag asks for decimal digits only, the only form used).
bool IsNumericChar(UTF16Char c, bool decimalOnly = true);

// Decimal text of the whole part of a number (the extra arguments are the host's format
// controls; only the whole-number form is used).
UTF16String NumberToString(double value, int = 1, int = 2, int = 0, int = 31);

// Reads a decimal number; false when the text holds anything else (white space around it
// is allowed).
bool StringToNumber(std::int64_t& out, const UTF16String& text);
// Reads hexadecimal digits (at most 16, no prefix); false for an empty text or a non-digit.
bool HexStringToNumber(std::uint64_t& out, const UTF16String& text);
bool HexStringToNumber(std::uint8_t& out, const UTF16String& text);

// Puts value i in place of "@i" in one pass (a value's own "@n" is not expanded). "@0" is
// always replaced; "@1".."@9" whose value is empty are left alone.
UTF16String ReplaceInString(const UTF16String& text, const UTF16String& v0,
                            const UTF16String& v1 = {}, const UTF16String& v2 = {},
                            const UTF16String& v3 = {}, const UTF16String& v4 = {},
                            const UTF16String& v5 = {}, const UTF16String& v6 = {},
                            const UTF16String& v7 = {}, const UTF16String& v8 = {},
                            const UTF16String& v9 = {});

}  // namespace string

// ASCII-only case folding, the host's default locale.
class Locale {
 public:
  static const Locale& Default();
  UTF16Char ToUpper(UTF16Char c) const { return (c >= u'a' && c <= u'z') ? UTF16Char(c - 32) : c; }
  UTF16Char ToLower(UTF16Char c) const { return (c >= u'A' && c <= u'Z') ? UTF16Char(c + 32) : c; }
};

}  // namespace kivcore
