#pragma once
// Small wide-text streams. libstdc++ has no numeric facets for char16_t, so a
// std::basic_istream<char16_t> fails on every number; these parse and format through
// narrow text instead. A failed extraction sets the fail state and later extractions
// do nothing until Clear().
#include <cstdint>
#include <string>

#include "kivcore/KivString.h"

namespace kivcore {

class iUTF16StringStream {
 public:
  iUTF16StringStream() = default;
  explicit iUTF16StringStream(UTF16String text) : mText(std::move(text)) {}

  void Str(UTF16String text) { mText = std::move(text); mPos = 0; mFail = false; }
  const UTF16String& Str() const { return mText; }

  // Skip leading white space, then read a whole word / number.
  iUTF16StringStream& operator>>(UTF16String& word);
  iUTF16StringStream& operator>>(int& value);
  iUTF16StringStream& operator>>(unsigned& value);
  iUTF16StringStream& operator>>(std::int64_t& value);
  iUTF16StringStream& operator>>(std::uint64_t& value);
  iUTF16StringStream& operator>>(float& value);
  iUTF16StringStream& operator>>(double& value);
  iUTF16StringStream& operator>>(UTF16Char& c);  // one character after white space

  // Reads up to (not including) the delimiter, which is consumed; fails at the end.
  bool GetLine(UTF16String& line, UTF16Char delimiter = u'\n');
  int Peek() const { return mPos < mText.size() ? int(mText[mPos]) : -1; }
  int Get() { return mPos < mText.size() ? int(mText[mPos++]) : (mFail = true, -1); }

  bool Fail() const { return mFail; }
  bool Eof() const { return mPos >= mText.size(); }
  explicit operator bool() const { return !mFail; }
  bool operator!() const { return mFail; }
  void Clear() { mFail = false; }
  std::size_t Tell() const { return mPos; }

 private:
  void SkipSpace();
  // The number-like characters at the read position, narrowed; nothing is consumed.
  std::string TakeNumberText(bool allowFloat) const;
  template <class T>
  iUTF16StringStream& Extract(T& value, bool allowFloat);

  UTF16String mText;
  std::size_t mPos = 0;
  bool mFail = false;
};

class oUTF16StringStream {
 public:
  oUTF16StringStream& operator<<(const UTF16String& text) { mText += text; return *this; }
  oUTF16StringStream& operator<<(const UTF16Char* text) { mText += text; return *this; }
  oUTF16StringStream& operator<<(UTF16Char c) { mText += c; return *this; }
  oUTF16StringStream& operator<<(const char* ascii);  // ASCII text
  oUTF16StringStream& operator<<(int value);
  oUTF16StringStream& operator<<(unsigned value);
  oUTF16StringStream& operator<<(long value);
  oUTF16StringStream& operator<<(unsigned long value);
  oUTF16StringStream& operator<<(long long value);
  oUTF16StringStream& operator<<(unsigned long long value);
  oUTF16StringStream& operator<<(double value);  // shortest form that reads back ("%g"-like, 17 digits max)

  const UTF16String& Str() const { return mText; }
  void Str(UTF16String text) { mText = std::move(text); }

 private:
  UTF16String mText;
};

}  // namespace kivcore
