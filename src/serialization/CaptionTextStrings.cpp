/*
 * Compares, converts and splits UTF-16 text for line-oriented caption formats. The time-code tests
 * and SplitTokens rest on StringTokenizer, which walks its text by mPosition and sets that to npos
 * once nothing is left. GetNextToken and GetRemainder use the text up as they go, while GetToken
 * and GetTokenCount walk a fresh tokenizer and leave the position alone.
 */
#include "serialization/CaptionTextStrings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kivcore/UTF16StringStream.h"

namespace kivcaptioning {

using kivcore::UTF16Char;
using kivcore::UTF16String;

namespace {

UTF16Char FoldAscii(UTF16Char c) { return kivcore::Locale::Default().ToLower(c); }

// Every character one of a time code's, ':' after the hours and the minutes, ':' or ';'
// before the frames.
bool IsTimecodeAfterHours(const UTF16String& token, std::size_t hours) {
  constexpr std::u16string_view kTimecodeCharacters = u"0123456789:;";
  for (UTF16Char c : token) {
    if (kTimecodeCharacters.find(c) == std::u16string_view::npos) return false;
  }
  // In "01:02:03;04" hours is 2, so the separators sit at 2, 5 and 8. The token must reach past
  // hours + 6; both callers ensure it by passing a length of hours + 9.
  return token[hours] == u':' && token[hours + 3] == u':' && (token[hours + 6] == u':' || token[hours + 6] == u';');
}

template <class T>
T ReadNumber(const UTF16String& text) {
  kivcore::iUTF16StringStream stream(text);
  T value{};
  stream >> value;
  // A failed read gives zero, which a caller cannot tell from a zero in the text.
  return stream.Fail() ? T{} : value;
}

}  // namespace

bool StartsWith(const UTF16String& text, const UTF16String& prefix) {
  // compare clamps the count to the text's length, so a text shorter than the prefix is simply
  // unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const UTF16String& text, const UTF16String& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool EqualsNoCase(const UTF16String& a, const UTF16String& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(const UTF16String& text, const UTF16String& prefix) {
  // Unlike StartsWith, an empty text matches nothing here, not even an empty prefix.
  if (text.empty() || text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
  }
  return true;
}

bool IsTimecodeLine(const UTF16String& line) {
  const UTF16String token = StringTokenizer(line, u" ", true).GetNextToken();
  return token.size() == 11 && IsTimecodeAfterHours(token, 2);
}

bool IsLongTimecodeLine(const UTF16String& line) {
  const UTF16String token = StringTokenizer(line, u" ", true).GetNextToken();
  // The nine characters after the hours are fixed, as in ":00:00:00", so "100:00:00:00" with its
  // 12 characters has 3 of hours. This test also keeps the subtraction below from wrapping.
  if (token.size() < 11) return false;
  // Past two digits of hours, every character of the hours is a digit.
  const std::size_t hours = token.size() - 9;
  const auto digit = [](UTF16Char c) { return c >= u'0' && c <= u'9'; };
  return (hours == 2 || std::all_of(token.begin(), token.begin() + std::ptrdiff_t(hours), digit)) &&
         IsTimecodeAfterHours(token, hours);
}

// One pass from left to right that never searches inserted text, so replacing "a" with "aa" ends.
// Matches do not overlap: "aaa" with "aa" replaced by "b" becomes "ba". An empty `from` would
// match everywhere without moving on, hence the early return.
void ReplaceAll(UTF16String& text, const UTF16String& from, const UTF16String& to) {
  if (from.empty()) return;
  std::size_t at = text.find(from);
  if (at == UTF16String::npos) return;
  UTF16String out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (; at != UTF16String::npos; at = text.find(from, copied)) {
    out.append(text, copied, at - copied);
    out += to;
    copied = at + from.size();
  }
  out.append(text, copied);
  text = std::move(out);
}

unsigned StringToUnsigned(const UTF16String& text) { return ReadNumber<unsigned>(text); }
int StringToInt(const UTF16String& text) { return ReadNumber<int>(text); }
float StringToFloat(const UTF16String& text) { return ReadNumber<float>(text); }
double StringToDouble(const UTF16String& text) { return ReadNumber<double>(text); }
std::int64_t StringToInt64(const UTF16String& text) { return ReadNumber<std::int64_t>(text); }

std::vector<UTF16String> SplitTokens(const UTF16String& text, UTF16Char delimiter) {
  std::vector<UTF16String> tokens;
  if (text.empty()) return tokens;
  StringTokenizer tokenizer(text, UTF16String(1, delimiter), true);
  while (!tokenizer.IsExhausted()) tokens.push_back(tokenizer.GetNextToken());
  return tokens;
}

// With "," as the delimiter, "a,,b" gives "a" and "b" when mSkipRepeated is set, and "a", an empty
// token and "b" when it is not. Without delimiters the whole rest is one token.
UTF16String StringTokenizer::GetNextToken() {
  if (IsExhausted()) return {};
  const std::size_t end = mDelimiters.empty() ? UTF16String::npos : mText.find_first_of(mDelimiters, mPosition);
  if (end == UTF16String::npos) {
    UTF16String token(mText, mPosition);
    mPosition = UTF16String::npos;
    return token;
  }
  UTF16String token(mText, mPosition, end - mPosition);
  mPosition = end + 1;
  // A character can equal the delimiter text only when the set has one member.
  if (mSkipRepeated && mDelimiters.size() == 1) {
    while (mPosition < mText.size() && mText[mPosition] == mDelimiters[0]) ++mPosition;
  }
  // A delimiter that ends the text exhausts the tokenizer, so "a," gives one token and no empty
  // one after it.
  if (mPosition >= mText.size()) mPosition = UTF16String::npos;
  return token;
}

// The rest is returned with its delimiters, starting after the one that ended the last token.
UTF16String StringTokenizer::GetRemainder() {
  if (IsExhausted()) return {};
  UTF16String rest(mText, mPosition);
  mPosition = UTF16String::npos;
  return rest;
}

// Counts from 0; an n past the end gives the last token, so "a b" split at spaces gives "b" for n
// = 5.
UTF16String StringTokenizer::GetToken(std::size_t n) const {
  if (mText.empty()) return {};
  StringTokenizer fresh = Fresh();
  UTF16String token;
  for (std::size_t i = 0; i <= n && !fresh.IsExhausted(); ++i) token = fresh.GetNextToken();
  return token;
}

std::size_t StringTokenizer::GetTokenCount() const {
  if (mText.empty()) return 0;
  StringTokenizer fresh = Fresh();
  std::size_t count = 0;
  while (!fresh.IsExhausted()) {
    fresh.GetNextToken();
    ++count;
  }
  return count;
}

}  // namespace kivcaptioning
