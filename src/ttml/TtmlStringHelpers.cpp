/*
 * Turns attribute text into numbers and tokens, and compares texts with or without regard to case.
 * The four number readers share one template that falls back to zero, so a caller cannot tell a
 * text of "0" from an unreadable one.
 */
#include "ttml/TtmlStringHelpers.h"

#include "kivcore/UTF16StringStream.h"

namespace kivcaptioning {

namespace {

template <class T>
T ReadNumber(const kivcore::UTF16String& text) {
  kivcore::iUTF16StringStream stream(text);
  T value{};
  stream >> value;
  // The failure test comes after reading, so anything the stream left in `value` on a failed read
  // is dropped.
  return stream.Fail() ? T{} : value;
}

}  // namespace

int StringToInt(const kivcore::UTF16String& text) { return ReadNumber<int>(text); }
float StringToFloat(const kivcore::UTF16String& text) { return ReadNumber<float>(text); }
double StringToDouble(const kivcore::UTF16String& text) { return ReadNumber<double>(text); }
std::int64_t StringToInt64(const kivcore::UTF16String& text) { return ReadNumber<std::int64_t>(text); }

std::vector<kivcore::UTF16String> SplitTokens(const kivcore::UTF16String& text, kivcore::UTF16Char delimiter) {
  std::vector<kivcore::UTF16String> tokens;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t found = text.find(delimiter, position);
    if (found == kivcore::UTF16String::npos) {
      tokens.push_back(text.substr(position));
      break;
    }
    tokens.push_back(text.substr(position, found - position));
    // The rest of a run is skipped only after a token, so with a comma "a,,b," gives "a" and "b"
    // while ",a" gives an empty token and "a". An empty text gives no tokens.
    position = found + 1;
    while (position < text.size() && text[position] == delimiter) ++position;
  }
  return tokens;
}

bool EqualsNoCase(const kivcore::UTF16String& a, const kivcore::UTF16String& b) {
  // Characters are compared one to one, so texts of different length are never equal.
  if (a.size() != b.size()) return false;
  const kivcore::Locale& locale = kivcore::Locale::Default();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (locale.ToLower(a[i]) != locale.ToLower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(const kivcore::UTF16String& text, const kivcore::UTF16String& start) {
  return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

bool EndsWith(const kivcore::UTF16String& text, const kivcore::UTF16String& end) {
  // The size test must come first, as the unsigned subtraction would wrap for an `end` longer than
  // the text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace kivcaptioning
