#include "serialization/ScenaristFileParser.h"

#include <utility>

#include "kivcaptioning/EncodedStream.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Localizer.h"
#include "serialization/CaptionDataText.h"
#include "serialization/CaptionTextStrings.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

ScenaristFileParser::ScenaristFileParser(std::unique_ptr<std::istream>&& stream)
    : CaptionTextFileParserStream(std::move(stream)) {
  mFrameRate = kivmediatypes::kFrameRate_29_97;
}

UTF16String ScenaristFileParser::GetFileFormatExtension() { return u"scc"; }

UTF16String ScenaristFileParser::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/ScenaristFileParser/Description=Scenarist Closed Caption File");
}

bool ScenaristFileParser::ValidateHeader() {
  if (!IsStreamGood()) return false;
  UTF16String line;
  if (ReadLine(line) == kReadLine_EndOfInput || !StartsWith(line, kScenaristHeaderKey)) return false;
  ProcessScenaristLine(line);
  return true;
}

bool ScenaristFileParser::ParseInputLine(const UTF16String& line) {
  if (IsLongTimecodeLine(line)) {
    ProcessTimecodeDataLine(line);
  } else if (StartsWith(line, kScenaristHeaderKey)) {
    ProcessScenaristLine(line);
  } else if (!line.empty()) {
    PassOverLine(kNoCaptionLine);
  }
  return true;
}

void ScenaristFileParser::ProcessScenaristLine(const UTF16String& line) {
  StringTokenizer tokens(line, u" ", true);
  tokens.GetNextToken();
  mFileFormatName += UTF16String(kScenaristHeaderKey) + u" " + tokens.GetRemainder();
  kivcore::string::RightTrim(mFileFormatName);
}

void ScenaristFileParser::ProcessTimecodeDataLine(const UTF16String& line) {
  StringTokenizer tokens(line, u" ", true);
  const UTF16String timeCode = tokens.GetNextToken();
  UTF16String data = tokens.GetRemainder();
  kivcore::string::RightTrim(data);
  // The first caption line decides the notation of the whole file.
  if (mTimeDisplay.GetType() == kivmediatypes::kTimeDisplay_Unknown) {
    mTimeDisplay = TimeDisplay(line.find(u';') != UTF16String::npos ? kivmediatypes::kTimeDisplay_30DropTimecode
                                                                    : kivmediatypes::kTimeDisplay_30NonDropTimecode);
  }
  TickTime time = kivmediatypes::TimecodeToTime(timeCode, mFrameRate, mTimeDisplay, 0);
  // A label that names no frame (frame 30, minute 60), or a time past what a time holds,
  // would put the words at the unset time.
  if (time == kivmediatypes::kTickTime_Invalid) {
    PassOverLine(kUnreadableTimecode);
    return;
  }
  AdjustForOverlap(time);
  StringTokenizer words(data, u" ", true);
  do {
    mNativeData.emplace_back(time, words.GetNextToken());
    time.AddFrames(1, mFrameRate);
  } while (!words.IsExhausted());
}

void ScenaristFileParser::AdjustForOverlap(TickTime& time) const {
  // Taking the last word's time itself would lose this line's first word, often a control
  // code, since a stream keeps the first chunk of a time.
  if (!mNativeData.empty() && mNativeData.back().first >= time) {
    time = mNativeData.back().first;
    time.AddFrames(1, mFrameRate);
  }
}

bool ScenaristFileParser::ConvertSCCTo608Data(const UTF16String& text, BinaryData& out) {
  out.reserve(out.size() + text.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) out.push_back(detail::HexPairValue(text[i], text[i + 1]));
  return i == text.size();
}

bool ScenaristFileParser::DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out, const TickTime& start) {
  DecodeNativeDataAs(kStreamFormat_608_Any, out, start);
  return true;
}

bool ScenaristFileParser::DecodeNativeDataIntoCaptions(EncodedStream& out, const TickTime& start) {
  // A lone pair reaches field 2 from a field-2 control code on: CC3 and CC4 data.
  out.SetData(kStreamFormat_608_Any, MakeNativeDataChunks(start, true));
  return true;
}

}  // namespace kivcaptioning
