/*
 * Reads MacCaption text line by line into time-stamped packet texts and hands them on as CEA-708
 * data. ValidateHeader takes the first line, then ParseInputLine sorts the others into time-coded
 * data, comments and header entries. Data lines collect in mNativeData still as text;
 * ConvertMCCTo708Data holds the rules for turning such text into bytes. Times are worked out as
 * each data line is read, so the "Time Code Rate" line has to come before the data it applies to.
 */
#include "serialization/CpcVancFileParser.h"

#include <algorithm>
#include <utility>

#include "kivcaptioning/EncodedStream.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Localizer.h"
#include "serialization/CaptionDataText.h"
#include "serialization/CaptionTextStrings.h"

namespace kivcaptioning {

using kivcore::UTF16Char;
using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

namespace {

// The letters of the table by their place in the alphabet; null for the others.
constexpr std::array<const mcc::Letter*, 26> MakeLetterIndex() {
  std::array<const mcc::Letter*, 26> index{};
  // The index is built at compile time and points into mcc::kLetters. A table letter outside 'A'
  // to 'Z' would index past the array and stop the build.
  for (const mcc::Letter& letter : mcc::kLetters) index[letter.letter - u'A'] = &letter;
  return index;
}
constexpr std::array<const mcc::Letter*, 26> kLetterIndex = MakeLetterIndex();

// Caption data travels in the ancillary wrap (61 01) or as a bare packet (96 69).
bool IsCaptionPacketText(const UTF16String& text) {
  BinaryData head;
  // The text is converted instead of compared, because the same bytes can be written as letters or
  // as pairs. One letter can add several bytes, so the head may hold more than the two asked for;
  // a text too short for two is caught by the size test, which is why the result is dropped.
  static_cast<void>(CpcVancFileParser::ConvertMCCTo708Data(text, head, 2));
  return head.size() >= 2 && ((head[0] == 0x61 && head[1] == 0x01) || (head[0] == 0x96 && head[1] == 0x69));
}

}  // namespace

CpcVancFileParser::CpcVancFileParser(std::unique_ptr<std::istream>&& stream)
    : CaptionTextFileParserStream(std::move(stream)) {}

UTF16String CpcVancFileParser::GetFileFormatExtension() { return u"mcc"; }

UTF16String CpcVancFileParser::GetFileFormatName() {
  return kivcore::config::Localize("$$$/kivcaptioning/serialization/CpcVancFileParser/Description=MacCaption VANC File");
}

const UTF16String& CpcVancFileParser::GetHeaderValue(mcc::HeaderKey key) const {
  // The format name is kept apart from the other values, so its place in mHeaderValues stays
  // empty. A key past the end of the array makes at() throw.
  return key == mcc::kHeaderKey_FileFormat ? mFileFormatName : mHeaderValues.at(key);
}

bool CpcVancFileParser::ValidateHeader() {
  if (!IsStreamGood()) return false;
  UTF16String line;
  if (ReadLine(line) == kReadLine_EndOfInput) return false;
  const std::u16string_view key = mcc::kHeaderKeys[mcc::kHeaderKey_FileFormat];
  // The key must open the very first line, in exact case; a blank line or a comment before it
  // fails the check. The line is used up here, so its value has to be stored now.
  if (!StartsWith(line, UTF16String(key))) return false;
  ProcessHeaderLine(mcc::kHeaderKey_FileFormat, line);
  return true;
}

bool CpcVancFileParser::ParseInputLine(const UTF16String& line) {
  // Returns true whatever the line holds, so one line that cannot be used does not fail the call.
  if (IsLongTimecodeLine(line)) {
    ProcessTimecodeDataLine(line);
    return true;
  }
  if (StartsWith(line, u"//")) return true;
  for (std::size_t key = 0; key < mcc::kHeaderKeys.size(); ++key) {
    // The first key that begins the line wins, so a key that is the start of another one would
    // have to stand after it in kHeaderKeys.
    if (!StartsWith(line, UTF16String(mcc::kHeaderKeys[key]))) continue;
    if (key == mcc::kHeaderKey_TimeCodeRate) {
      ProcessTimeCodeRateLine(line);
    } else {
      ProcessHeaderLine(static_cast<mcc::HeaderKey>(key), line);
    }
    return true;
  }
  // Blank lines are skipped silently; other unknown text is reported.
  if (!line.empty()) PassOverLine(kNoCaptionLine);
  return true;
}

void CpcVancFileParser::ProcessHeaderLine(mcc::HeaderKey key, const UTF16String& line) {
  StringTokenizer tokens(line, u"=", true);
  tokens.GetNextToken();
  UTF16String& value = key == mcc::kHeaderKey_FileFormat ? mFileFormatName : mHeaderValues[key];
  // Only the first run of "=" separates, so a value may contain the sign itself: "key=a=b" stores
  // "a=b". A repeated header line overwrites the earlier value.
  value = tokens.GetRemainder();
  kivcore::string::RightTrim(value);
}

void CpcVancFileParser::ProcessTimeCodeRateLine(const UTF16String& line) {
  ProcessHeaderLine(mcc::kHeaderKey_TimeCodeRate, line);
  const UTF16String& value = mHeaderValues[mcc::kHeaderKey_TimeCodeRate];
  for (const mcc::TimeCodeRate& rate : mcc::kTimeCodeRates) {
    // Case does not matter, and trailing blanks are already trimmed. A value that is not in the
    // table leaves mTimeDisplay as it was, and the frame rate below is derived from that.
    if (EqualsNoCase(value, UTF16String(rate.text))) {
      mTimeDisplay = TimeDisplay(rate.display);
      break;
    }
  }
  mFrameRate = kivmediatypes::GetFrameRateForTimeDisplay(mTimeDisplay, kivmediatypes::kFrameRate_Unset);
}

void CpcVancFileParser::ProcessTimecodeDataLine(const UTF16String& line) {
  StringTokenizer tokens(line, u" ", true);
  const UTF16String timeCode = tokens.GetNextToken();
  UTF16String packet = tokens.GetRemainder();
  kivcore::string::RightTrim(packet);
  // Without a usable "Time Code Rate" the lines are read as the writer writes them by
  // default, 30 drop-frame; the file's time display stays unknown.
  const bool known = mFrameRate.IsValid();
  const TickTime time = kivmediatypes::TimecodeToTime(
      timeCode, known ? mFrameRate : kivmediatypes::kFrameRate_29_97,
      known ? mTimeDisplay : TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode), 0);
  if (time == kivmediatypes::kTickTime_Invalid) {
    PassOverLine(kUnreadableTimecode);
    return;
  }
  // Other ancillary packets of a frame (bar data, time codes) would hide its captions.
  if (!IsCaptionPacketText(packet)) return;
  // Successive lines may carry the same time code, one packet each, and are joined into one entry.
  // Only the last entry is compared, so equal times further apart stay separate.
  if (!mNativeData.empty() && mNativeData.back().first == time) {
    mNativeData.back().second += packet;
  } else {
    mNativeData.emplace_back(time, std::move(packet));
  }
}

bool CpcVancFileParser::ConvertMCCTo708Data(const UTF16String& text, BinaryData& out, std::size_t limit) {
  out.reserve(out.size() + std::min(text.size(), limit));
  // The limit is tested between characters, not inside one, so a single letter can carry the
  // output past it: with a limit of 2, one filler triplet still adds its 3 bytes.
  for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    UTF16Char c = text[i];
    // Letters fold from 'g' on; 'a' to 'f' are hexadecimal digits and are left alone.
    if (c >= u'g' && c <= u'z') c = static_cast<UTF16Char>(c - u'a' + u'A');
    // The distance from kFillerRunLetter is the number of triplets, so the second letter after it
    // adds 6 bytes. This test comes before the table, so a table letter in this range would not be
    // reached.
    if (c > mcc::kFillerRunLetter && c <= mcc::kFillerRunLetter + mcc::kMaxFillerRun) {
      for (int run = c - mcc::kFillerRunLetter; run > 0; --run) {
        out.insert(out.end(), std::begin(mcc::kFillerTriplet), std::end(mcc::kFillerTriplet));
      }
      continue;
    }
    // The table must not hold 'A' to 'F': such a letter would be expanded here instead of starting
    // a hexadecimal pair.
    if (c >= u'A' && c <= u'Z' && kLetterIndex[c - u'A'] != nullptr) {
      const mcc::Letter& letter = *kLetterIndex[c - u'A'];
      out.insert(out.end(), letter.bytes.begin(), letter.bytes.begin() + letter.size);
      continue;
    }
    if (i + 1 == text.size()) return false;
    out.push_back(detail::HexPairValue(text[i], text[i + 1]));
    // A pair uses two characters and the loop steps over only one: "9669" gives 96 at index 0,
    // then 69 at index 2.
    ++i;
  }
  return true;
}

bool CpcVancFileParser::DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out, const TickTime& start) {
  DecodeNativeDataAs(kStreamFormat_708_Any, out, start);
  return true;
}

bool CpcVancFileParser::DecodeNativeDataIntoCaptions(EncodedStream& out, const TickTime& start) {
  // Hands the chunks over still encoded; the other overload decodes them into caption tracks.
  out.SetData(kStreamFormat_708_Any, MakeNativeDataChunks(start, true));
  return true;
}

}  // namespace kivcaptioning
