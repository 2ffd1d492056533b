#pragma once
// Reading numbers from the start of a text and splitting a text at a delimiter, as the
// timed-text attributes need them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivcore/KivString.h"

namespace kivcaptioning {

// The number at the start of the text (leading white space skipped, reading stops at the
// first character that cannot continue it); 0 when none can be read.
int StringToInt(const kivcore::UTF16String& text);
float StringToFloat(const kivcore::UTF16String& text);
double StringToDouble(const kivcore::UTF16String& text);
std::int64_t StringToInt64(const kivcore::UTF16String& text);

// The tokens between the delimiter characters, a run of one delimiter counting as one. A
// leading delimiter gives an empty first token; a trailing one gives no empty last token.
std::vector<kivcore::UTF16String> SplitTokens(const kivcore::UTF16String& text, kivcore::UTF16Char delimiter);

bool EqualsNoCase(const kivcore::UTF16String& a, const kivcore::UTF16String& b);
bool StartsWithNoCase(const kivcore::UTF16String& text, const kivcore::UTF16String& start);
bool EndsWith(const kivcore::UTF16String& text, const kivcore::UTF16String& end);

}  // namespace kivcaptioning
