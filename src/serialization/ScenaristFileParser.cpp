#include "serialization/ScenaristFileParser.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "cea608/Caption608Data.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Localizer.h"
#include "serialization/CaptionDataText.h"
#include "serialization/CaptionTextStrings.h"

namespace kivcaptioning {

namespace {

// The white space a line's end loses.
bool IsTrailingSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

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
  // The time code runs to the first space, the words follow the spaces after it.
  const std::u16string_view text(line);
  const std::size_t codeEnd = std::min(text.find(u' '), text.size());
  std::u16string_view data;
  if (const std::size_t dataStart = text.find_first_not_of(u' ', codeEnd); dataStart != std::u16string_view::npos) {
    data = text.substr(dataStart);
  }
  while (!data.empty() && IsTrailingSpace(data.back())) data.remove_suffix(1);
  // The first caption line decides the notation of the whole file.
  if (mTimeDisplay.GetType() == kivmediatypes::kTimeDisplay_Unknown) {
    mTimeDisplay = TimeDisplay(text.find(u';') != std::u16string_view::npos
                                   ? kivmediatypes::kTimeDisplay_30DropTimecode
                                   : kivmediatypes::kTimeDisplay_30NonDropTimecode);
  }
  mTimeCode.assign(text.substr(0, codeEnd));
  TickTime time = kivmediatypes::TimecodeToTime(mTimeCode, mFrameRate, mTimeDisplay, 0);
  // A label that names no frame (frame 30, minute 60), or a time past what a time holds,
  // would put the words at the unset time.
  if (time == kivmediatypes::kTickTime_Invalid) {
    PassOverLine(kUnreadableTimecode);
    return;
  }
  AdjustForOverlap(time);
  // Words are parted by runs of spaces; no words at all still make one empty word.
  std::size_t at = 0;
  do {
    const std::size_t end = std::min(data.find(u' ', at), data.size());
    BinaryData bytes;
    if (!ConvertSCCTo608Data(data.substr(at, end - at), bytes)) {
      mRawFrom = std::min(mRawFrom, mChunks.size());
      mIncompleteWords.push_back(mChunks.size());
    }
    if (mRawFrom == SIZE_MAX) Normalize608Bytes(bytes, mLonePairInField2);
    mChunks.push_back(new DataChunk(time, std::move(bytes)));
    time.AddFrames(1, mFrameRate);
    at = data.find_first_not_of(u' ', end);
  } while (at != std::u16string_view::npos);
}

void ScenaristFileParser::AdjustForOverlap(TickTime& time) const {
  // Taking the last word's time itself would lose this line's first word, often a control
  // code, since a stream keeps the first chunk of a time.
  if (!mChunks.empty() && mChunks.back()->mTime >= time) {
    time = mChunks.back()->mTime;
    time.AddFrames(1, mFrameRate);
  }
}

bool ScenaristFileParser::ConvertSCCTo608Data(std::u16string_view text, BinaryData& out) {
  out.reserve(out.size() + text.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) out.push_back(detail::HexPairValue(text[i], text[i + 1]));
  return i == text.size();
}

DataChunkVector ScenaristFileParser::TakeChunks(const TickTime& start, bool dropIncomplete) {
  DataChunkVector chunks = std::move(mChunks);
  mChunks.clear();
  if (dropIncomplete) {
    std::size_t kept = 0, next = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      if (next < mIncompleteWords.size() && mIncompleteWords[next] == i) {
        ++next;
        continue;
      }
      chunks[kept++] = std::move(chunks[i]);
    }
    chunks.resize(kept);
  }
  if (mRawFrom != SIZE_MAX) {
    // Left out words were all read after mRawFrom.
    const std::size_t rawFrom = std::min(mRawFrom, chunks.size());
    for (std::size_t i = rawFrom; i < chunks.size(); ++i) Normalize608Chunk(chunks[i], mLonePairInField2);
  }
  mRawFrom = SIZE_MAX;
  mLonePairInField2 = false;
  std::vector<std::size_t>().swap(mIncompleteWords);
  // The chunks are this reader's alone until they are handed over.
  if (!(start == TickTime(0))) {
    for (DataChunkPtr& chunk : chunks) chunk->mTime = chunk->mTime - start;
  }
  return chunks;
}

bool ScenaristFileParser::DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out, const TickTime& start) {
  DecodeChunksAs(kStreamFormat_608_Any, TakeChunks(start, false), out);
  return true;
}

bool ScenaristFileParser::DecodeNativeDataIntoCaptions(EncodedStream& out, const TickTime& start) {
  // A lone pair reaches field 2 from a field-2 control code on: CC3 and CC4 data.
  out.SetData(kStreamFormat_608_Any, TakeChunks(start, true));
  return true;
}

}  // namespace kivcaptioning
