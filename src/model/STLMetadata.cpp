// The EBU N19 header: copies, date text forms and the merge of default export values.
#include "kivcaptioning/STLMetadata.h"

#include <cstdio>
#include <exception>
#include <limits>

#include <boost/date_time/date_parsing.hpp>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using Date = STLMetadata::Date;

// The smallest date the calendar holds doubles as "no date" in files.
bool IsUnsetDate(const Date& date) { return date.is_special() || date == Date(1400, 1, 1); }

// Leading decimal digits after optional blanks, as an integer; 0 when there are none.
int LeadingNumber(const UTF16String& part) {
  std::size_t i = 0;
  while (i < part.size() && (part[i] == u' ' || part[i] == u'\t')) ++i;
  std::int64_t value = 0;
  for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
    value = value * 10 + (part[i] - u'0');
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  }
  return int(value);
}

// The parser reads 8-bit text; anything outside ASCII cannot be a digit, separator or
// English month name, so it becomes a character that fails the parse.
std::string Narrow(const UTF16String& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

// The separators of Boost's date-string parser.
bool IsDateSeparator(char c) { return c == ',' || c == '-' || c == '.' || c == ' ' || c == '/'; }

// Boost 1.74 reads a number field with lexical_cast<unsigned short>, whose own range check
// overflows a signed int on a field such as "+12345". So the parser only sees three fields
// of 1 to 4 ASCII digits, where the month may also be a word (Boost's month-name table
// decides whether it names one); any other text is no date. Fields past the third are not
// read, by Boost or here.
bool HasReadableDateFields(const std::string& text, std::size_t monthField) {
  std::size_t field = 0;
  std::size_t i = 0;
  while (field < 3) {
    while (i < text.size() && IsDateSeparator(text[i])) ++i;
    if (i == text.size()) return false;
    std::size_t digits = 0;
    std::size_t letters = 0;
    std::size_t length = 0;
    for (; i < text.size() && !IsDateSeparator(text[i]); ++i, ++length) {
      const char c = text[i];
      if (c >= '0' && c <= '9') ++digits;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++letters;
    }
    const bool number = digits == length && length <= 4;
    const bool name = field == monthField && letters == length;
    if (!number && !name) return false;
    ++field;
  }
  return true;
}

}  // namespace

STLMetadata::STLMetadata(std::shared_ptr<STLMetadata> other) {
  if (other) *this = *other;
}

std::string STLMetadata::GetSTLDateString(const Date& date) {
  if (IsUnsetDate(date)) return {};
  const auto ymd = date.year_month_day();
  char text[48];
  std::snprintf(text, sizeof text, "%02d%02d%02d", int(ymd.year) % 100, int(ymd.month), int(ymd.day));
  return text;
}

UTF16String STLMetadata::GetUIDateString(const Date& date) {
  if (IsUnsetDate(date)) return {};
  const auto ymd = date.year_month_day();
  char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d", int(ymd.day), int(ymd.month), int(ymd.year));
  return kivcore::string::AsciiToUTF16(text);
}

STLMetadata::Date STLMetadata::GetDateFromUIString(const UTF16String& text) {
  static constexpr char16_t kSeparators[] = u"./-";
  const std::size_t sep1 = text.find_first_of(kSeparators);
  if (sep1 == UTF16String::npos) return Date(boost::gregorian::not_a_date_time);
  const std::size_t sep2 = text.find_first_of(kSeparators, sep1 + 1);
  if (sep2 == UTF16String::npos) return Date(boost::gregorian::not_a_date_time);

  const UTF16String part1 = text.substr(0, sep1);
  const UTF16String part2 = text.substr(sep1 + 1, sep2 - sep1 - 1);
  const UTF16String part3 = text.substr(sep2 + 1);
  const int first = LeadingNumber(part1);
  const int second = LeadingNumber(part2);
  const int third = LeadingNumber(part3);

  if (first >= 100) return GregorianDateFromCleanString(text, true, false, first, second);
  if (first > 31) return GregorianDateFromCleanString(u"19" + text, true, false, first, second);
  if (third == 0 && part3.size() == 3) return GregorianDateFromCleanString(u"20" + text, true, false, first, second);

  // Two-digit years: 32 to 99 belong to the last century, 0 to 31 to this one.
  UTF16String clean = text.substr(0, sep2 + 1);
  if (third >= 32 && third <= 99) {
    clean += u"19";
  } else if (third >= 0 && third <= 31) {
    clean += u"20";
  }
  clean += part3;

  // A second value of 13 or more cannot be a month; '.' or a first value of 13 or more
  // marks the day-first order, and a month name first means month-first.
  bool monthFirst = !(second < 13 && (text[sep1] == u'.' || first >= 13));
  if (part1.size() == 3 && first == 0) monthFirst = true;
  return GregorianDateFromCleanString(clean, false, monthFirst, first, second);
}

STLMetadata::Date STLMetadata::GregorianDateFromCleanString(const UTF16String& text, bool yearFirst, bool monthFirst,
                                                            int first, int second) {
  namespace dt = boost::date_time;
  int order = dt::ymd_order_iso;
  if (!yearFirst) {
    if (monthFirst && second >= 1 && second <= 31) {
      order = dt::ymd_order_us;
    } else if (first >= 1 && first <= 31) {
      order = dt::ymd_order_dmy;
    } else {
      return Date(boost::gregorian::not_a_date_time);
    }
  }
  const std::string narrow = Narrow(text);
  if (!HasReadableDateFields(narrow, order == dt::ymd_order_us ? 0 : 1)) return Date(boost::gregorian::not_a_date_time);
  try {
    return dt::parse_date<Date>(narrow, order);
  } catch (const std::exception&) {
    return Date(boost::gregorian::not_a_date_time);
  }
}

void STLMetadata::SetDisplayStandardCodeFromString(const UTF16String& text) {
  if (text == u"0") {
    mDisplayStandardCode = kStreamFormat_Open_Ebu;
  } else if (text == u"1") {
    mDisplayStandardCode = kStreamFormat_Teletext_Level1;
  } else if (text == u"2") {
    mDisplayStandardCode = kStreamFormat_Teletext_Level2;
  } else if (text == u"9") {
    mDisplayStandardCode = kStreamFormat_Open;
  } else {
    mDisplayStandardCode = kStreamFormat_Undefined;
  }
}

void STLMetadata::UpdateFromDefaultExportSettings(bool overwrite, const std::shared_ptr<STLMetadata>& defaults) {
  if (!defaults) return;
  const STLMetadata& d = *defaults;
  auto takeText = [overwrite](UTF16String& mine, const UTF16String& theirs) {
    if (overwrite || mine.empty()) mine = theirs;
  };

  takeText(mCodePageNumber, d.mCodePageNumber);
  takeText(mDiskFormatCode, d.mDiskFormatCode);
  if (overwrite || mDisplayStandardCode == kStreamFormat_Undefined) mDisplayStandardCode = d.mDisplayStandardCode;
  if (overwrite || mCharacterCodeTable == kCaptioningLanguageGroup_None) mCharacterCodeTable = d.mCharacterCodeTable;
  if (overwrite || mLanguageCode == kCaptioningLanguageCode_Unknown) mLanguageCode = d.mLanguageCode;
  takeText(mTranslatorsName, d.mTranslatorsName);
  takeText(mTranslatorsContactDetails, d.mTranslatorsContactDetails);
  // Only open subtitling lets the user choose the grid; teletext keeps its own.
  const bool takeGrid = overwrite && mDisplayStandardCode == kStreamFormat_Open_Ebu;
  if (takeGrid || (!overwrite && mMaximumNumberOfDisplayableCharacters == 0)) {
    mMaximumNumberOfDisplayableCharacters = d.mMaximumNumberOfDisplayableCharacters;
  }
  if (takeGrid || (!overwrite && mMaximumNumberOfDisplayableRows == 0)) {
    mMaximumNumberOfDisplayableRows = d.mMaximumNumberOfDisplayableRows;
  }
  if (overwrite) mTimeCodeStatus = d.mTimeCodeStatus;
  if (overwrite || mStartOfProgram == kivmediatypes::TickTime(0)) mStartOfProgram = d.mStartOfProgram;
  takeText(mCountryOfOrigin, d.mCountryOfOrigin);
  takeText(mPublisher, d.mPublisher);
  takeText(mEditorsName, d.mEditorsName);
  takeText(mEditorsContactDetails, d.mEditorsContactDetails);
}

}  // namespace kivcaptioning
