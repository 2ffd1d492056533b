/*
 * Reads numbers, words, characters and lines from UTF-16 text, and builds such text from ASCII and
 * numbers. The reader shares a position, mPos, and a flag, mFail, among its methods; once one
 * fails, later reads return without touching their target. For a number, TakeNumberText copies the
 * characters that might belong to it, ParseNumber decides how many really do, and mPos advances by
 * just that many.
 */
#include "kivcore/UTF16StringStream.h"

#include <charconv>
#include <system_error>

namespace kivcore {

namespace {

// The range from tab to carriage return includes line feed, vertical tab and form feed; a no-break
// space does not count.
bool IsSpace(UTF16Char c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(UTF16Char c) { return c >= u'0' && c <= u'9'; }

// Parses the longest number at the start of `text`; the count of characters used, 0 on
// failure (no number, or one out of the type's range).
template <class T>
std::size_t ParseNumber(const std::string& text, T& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  std::size_t skipped = 0;
  // from_chars takes no '+'; a sign after it is not a number.
  if (first != last && *first == '+') {
    ++first;
    ++skipped;
    if (first == last || *first == '-' || *first == '+') return 0;
  }
  T parsed{};
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>) {
    result = std::from_chars(first, last, parsed, std::chars_format::general);
  } else {
    result = std::from_chars(first, last, parsed);
  }
  // On failure value keeps its old content.
  if (result.ec != std::errc()) return 0;
  value = parsed;
  // The skipped '+' counts as used, so "+12" gives 1 + 2 = 3.
  return skipped + std::size_t(result.ptr - first);
}

template <class T>
UTF16String Widen(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return UTF16String(buffer, result.ptr);
}

}  // namespace

void iUTF16StringStream::SkipSpace() {
  while (mPos < mText.size() && IsSpace(mText[mPos])) ++mPos;
}

// Leaves mPos alone and copies one char per UTF-16 unit, so a count of chars is also a distance in
// mText. It may take too much: from "1.2.3" a double uses three characters, and the next read
// starts at ".3".
std::string iUTF16StringStream::TakeNumberText(bool allowFloat) const {
  std::string out;
  std::size_t i = mPos;
  if (i < mText.size() && (mText[i] == u'+' || mText[i] == u'-')) out += char(mText[i++]);
  for (; i < mText.size(); ++i) {
    const UTF16Char c = mText[i];
    // A sign inside the number is accepted only right after the exponent letter, so "1e-5" is
    // taken whole and "1-5" stops after the 1.
    const bool afterExponent = !out.empty() && (out.back() == 'e' || out.back() == 'E');
    if (IsDigit(c) || (allowFloat && (c == u'.' || c == u'e' || c == u'E' ||
                                      (afterExponent && (c == u'+' || c == u'-'))))) {
      out += char(c);
    } else {
      break;
    }
  }
  return out;
}

template <class T>
iUTF16StringStream& iUTF16StringStream::Extract(T& value, bool allowFloat) {
  if (mFail) return *this;
  SkipSpace();
  const std::size_t used = ParseNumber(TakeNumberText(allowFloat), value);
  if (used == 0) {
    // The spaces stay skipped, but the characters that failed to parse are not consumed.
    mFail = true;
  } else {
    mPos += used;
  }
  return *this;
}

iUTF16StringStream& iUTF16StringStream::operator>>(int& value) { return Extract(value, false); }
// A minus sign fails here, because from_chars accepts it only for signed types.
iUTF16StringStream& iUTF16StringStream::operator>>(unsigned& value) { return Extract(value, false); }
iUTF16StringStream& iUTF16StringStream::operator>>(std::int64_t& value) { return Extract(value, false); }
iUTF16StringStream& iUTF16StringStream::operator>>(std::uint64_t& value) { return Extract(value, false); }
iUTF16StringStream& iUTF16StringStream::operator>>(float& value) { return Extract(value, true); }
iUTF16StringStream& iUTF16StringStream::operator>>(double& value) { return Extract(value, true); }

iUTF16StringStream& iUTF16StringStream::operator>>(UTF16String& word) {
  if (mFail) return *this;
  SkipSpace();
  const std::size_t start = mPos;
  while (mPos < mText.size() && !IsSpace(mText[mPos])) ++mPos;
  if (mPos == start) {
    mFail = true;
  } else {
    word.assign(mText, start, mPos - start);
  }
  return *this;
}

// Skips white space first, so a space or line break is never delivered as the character.
iUTF16StringStream& iUTF16StringStream::operator>>(UTF16Char& c) {
  if (mFail) return *this;
  SkipSpace();
  if (mPos < mText.size()) {
    c = mText[mPos++];
  } else {
    mFail = true;
  }
  return *this;
}

// Keeps leading spaces, and consumes the delimiter without storing it. "a\n\nb" gives "a", an
// empty line and "b", while "a\n" gives only "a", since the position is then at the end.
bool iUTF16StringStream::GetLine(UTF16String& line, UTF16Char delimiter) {
  if (mFail) return false;
  if (mPos >= mText.size()) {
    mFail = true;
    return false;
  }
  const std::size_t end = mText.find(delimiter, mPos);
  if (end == UTF16String::npos) {
    line.assign(mText, mPos);
    mPos = mText.size();
  } else {
    line.assign(mText, mPos, end - mPos);
    mPos = end + 1;
  }
  return true;
}

oUTF16StringStream& oUTF16StringStream::operator<<(const char* ascii) {
  // A null pointer appends nothing.
  if (ascii) mText += string::AsciiToUTF16(ascii, std::char_traits<char>::length(ascii));
  return *this;
}

oUTF16StringStream& oUTF16StringStream::operator<<(int value) { mText += Widen(value); return *this; }
oUTF16StringStream& oUTF16StringStream::operator<<(unsigned value) { mText += Widen(value); return *this; }
oUTF16StringStream& oUTF16StringStream::operator<<(long value) { mText += Widen(value); return *this; }
oUTF16StringStream& oUTF16StringStream::operator<<(unsigned long value) { mText += Widen(value); return *this; }
oUTF16StringStream& oUTF16StringStream::operator<<(long long value) { mText += Widen(value); return *this; }
oUTF16StringStream& oUTF16StringStream::operator<<(unsigned long long value) {
  mText += Widen(value);
  return *this;
}
// Shortest text that reads back to the same double.
oUTF16StringStream& oUTF16StringStream::operator<<(double value) { mText += Widen(value); return *this; }

}  // namespace kivcore
