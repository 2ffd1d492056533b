#include "serialization/ScenaristFileWriter.h"

#include <algorithm>

#include "cea608/Caption608Data.h"
#include "cea608/Caption608Encoder.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Localizer.h"
#include "serialization/CaptionDataText.h"
#include "serialization/NothingToWrite.h"
#include "serialization/ScenaristFileParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

namespace {

constexpr std::uint8_t kNullByte = 0x80;

bool IsNullSample(const BinaryData& sample) {
  return std::all_of(sample.begin(), sample.end(), [](std::uint8_t b) { return b == kNullByte; });
}

// The bytes a frame's sample is written as: the pair that carries data alone, where the
// reader puts that pair back into its own field, else the whole sample (which the reader
// takes as it is). `readerField2` follows the reader's side for lone pairs. False for a
// sample without data.
bool WordBytes(BinaryData& sample, bool& readerField2) {
  if (IsNullSample(sample)) return false;
  if (sample.size() != 4) {
    // Two samples of one frame stay whole; a lone pair goes where the reader takes it.
    if (sample.size() != 8) Is608LonePairInField2(sample, readerField2);
    return true;
  }
  BinaryData pair = sample;
  Remove608NullPair(pair);
  if (pair.size() != 2) return true;
  const bool fromField2 = sample[0] == kNullByte && sample[1] == kNullByte;
  bool field2 = readerField2;
  if (Is608LonePairInField2(pair, field2) == fromField2) {
    readerField2 = field2;
    sample = std::move(pair);
  }
  return true;
}

}  // namespace

ScenaristFileWriter::ScenaristFileWriter(const kivcore::filesupport::File& file) : CaptionTextFileWriter(file) {
  mFrameRate = kivmediatypes::kFrameRate_29_97;
  mTimeDisplay = TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode);
}

UTF16String ScenaristFileWriter::GetFileFormatExtension() { return u"scc"; }

UTF16String ScenaristFileWriter::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/ScenaristFileWriter/Description=Scenarist Closed Caption File");
}

void ScenaristFileWriter::GetSupportedTimeDisplays(std::set<TimeDisplay>& displays) {
  displays = {TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode),
              TimeDisplay(kivmediatypes::kTimeDisplay_30NonDropTimecode)};
}

bool ScenaristFileWriter::SetTimeDisplayFormat(TimeDisplay display) {
  return SetSupportedTimeDisplay(display, &GetSupportedTimeDisplays);
}

void ScenaristFileWriter::Convert608DataToSCC(const BinaryData& data, UTF16String& text) {
  text.clear();
  for (std::uint8_t byte : data) detail::AppendHexByte(text, byte, true);
}

bool ScenaristFileWriter::EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) {
  DataChunkVector chunks;
  const bool encoded = Encode608Captions(in, mFrameRate, chunks);
  out.SetData(kStreamFormat_608_Any, chunks);
  return encoded;
}

bool ScenaristFileWriter::WriteHeader(CaptionTextOutput* out) {
  if (out == nullptr) return false;
  out->Write(UTF16String(kScenaristHeaderKey) + u" V1.0");
  out->EndLine();
  out->EndLine();
  return true;
}

UTF16String ScenaristFileWriter::TimeCodeText(const TickTime& time) const {
  UTF16String text = kivmediatypes::TimeToTimecode(time, mFrameRate, mTimeDisplay, 0);
  // Only the separator before the frames marks drop-frame time code. The separators are
  // found from the end: past 99 hours the hours take more than two digits.
  if (mTimeDisplay.GetType() == kivmediatypes::kTimeDisplay_30DropTimecode && text.size() >= 11) {
    text[text.size() - 9] = u':';
    text[text.size() - 6] = u':';
  }
  return text;
}

bool ScenaristFileWriter::WriteCCData(const EncodedStream& in, CaptionTextOutput* out) {
  if (out == nullptr) return false;
  // A line holds the words of consecutive frames; a frame without data ends it.
  TickTime time = kCaptionList_NoCaptionTime;
  TickTime lastWord = time;
  bool inLine = false;
  bool readerField2 = false;
  BinaryData sample;
  UTF16String word;
  auto endLine = [&] {
    if (!inLine) return;
    out->EndLine();
    out->EndLine();
    inLine = false;
  };
  while (GetNext608Data(in, time, sample, true)) {
    if (!WordBytes(sample, readerField2)) {
      endLine();
      continue;
    }
    ConvertBinaryDataToText(sample, word);
    if (inLine && time == lastWord + TickTime(1, mFrameRate)) {
      out->Write(" ");
    } else {
      endLine();
      out->Write(TimeCodeText(time));
      out->Write("\t");
      inLine = true;
    }
    out->Write(word);
    lastWord = time;
  }
  endLine();
  // Frames of padding alone make no line, and a file of no line holds no caption.
  if (lastWord == kCaptionList_NoCaptionTime) detail::RefuseNothingToWrite();
  return true;
}

}  // namespace kivcaptioning
