#pragma once
// String helpers shared by the line-oriented caption readers and the timed-text reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kivcore/KivString.h"

namespace kivcaptioning {

// True for an empty prefix; case matters.
bool StartsWith(const kivcore::UTF16String& text, const kivcore::UTF16String& prefix);
// True for an empty end; case matters.
bool EndsWith(const kivcore::UTF16String& text, const kivcore::UTF16String& end);
// Equal after folding only 'A' to 'Z'; other characters must match exactly.
bool EqualsNoCase(const kivcore::UTF16String& a, const kivcore::UTF16String& b);
// False for an empty text; an empty prefix matches any other. ASCII letters fold.
bool StartsWithNoCase(const kivcore::UTF16String& text, const kivcore::UTF16String& prefix);
// "HH:MM:SS:FF" or "HH:MM:SS;FF" as the line's first word.
bool IsTimecodeLine(const kivcore::UTF16String& line);
// The same with hours of two digits or more, as a programme past 99 hours is labelled:
// "100:00:00;00" too.
bool IsLongTimecodeLine(const kivcore::UTF16String& line);
// Every occurrence, left to right; inserted text is never searched again.
void ReplaceAll(kivcore::UTF16String& text, const kivcore::UTF16String& from, const kivcore::UTF16String& to);

// The number at the start of the text (leading white space skipped, reading stops at the
// first character that cannot continue it); 0 when there is none.
unsigned StringToUnsigned(const kivcore::UTF16String& text);
int StringToInt(const kivcore::UTF16String& text);
float StringToFloat(const kivcore::UTF16String& text);
double StringToDouble(const kivcore::UTF16String& text);
std::int64_t StringToInt64(const kivcore::UTF16String& text);

// Cuts a text at any character of a delimiter set. Holds a reference: the text must outlive
// the tokenizer.
class StringTokenizer {
 public:
  StringTokenizer(const kivcore::UTF16String& text, kivcore::UTF16String delimiters, bool skipRepeated)
      : mText(text), mDelimiters(std::move(delimiters)), mSkipRepeated(skipRepeated) {}
  StringTokenizer(kivcore::UTF16String&&, kivcore::UTF16String, bool) = delete;

  // "" once exhausted. An empty text gives one empty token; a delimiter at the very end
  // gives no empty last token.
  kivcore::UTF16String GetNextToken();
  // The rest of the text; the tokenizer is exhausted afterwards.
  kivcore::UTF16String GetRemainder();
  bool IsExhausted() const { return mPosition == kivcore::UTF16String::npos; }
  // The token a fresh tokenizer gives at its n-th call (from 0), or the last one it gives
  // when it runs out before; "" for an empty text.
  kivcore::UTF16String GetToken(std::size_t n) const;
  // 0 for an empty text.
  std::size_t GetTokenCount() const;

 private:
  StringTokenizer Fresh() const { return StringTokenizer(mText, mDelimiters, mSkipRepeated); }

  const kivcore::UTF16String& mText;
  kivcore::UTF16String mDelimiters;
  std::size_t mPosition = 0;
  bool mSkipRepeated;
};

// Every token a tokenizer on the one delimiter, runs skipped, gives: a leading delimiter
// gives an empty first token, a trailing one no empty last token, an empty text none.
std::vector<kivcore::UTF16String> SplitTokens(const kivcore::UTF16String& text, kivcore::UTF16Char delimiter);

}  // namespace kivcaptioning
