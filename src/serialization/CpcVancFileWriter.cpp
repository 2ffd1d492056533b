/*
 * Writes caption tracks as MacCaption text. EncodeCaptions turns the tracks into a CEA-708 stream,
 * WriteHeader writes the descriptive header, and WriteCCData writes one time-coded line for each
 * packet. Convert708DataToMCC shortens packet bytes with the letter tables that the reader also
 * uses, and the header prints those same tables. The frame rate and time display are shared by
 * encoding, the "Time Code Rate" entry and the time codes, so they must be settled before the
 * first of these steps and stay unchanged until the last.
 */
#include "serialization/CpcVancFileWriter.h"

#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Guid.h"
#include "kivcore/Localizer.h"
#include "serialization/CaptionDataText.h"
#include "serialization/CpcVancFormat.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

namespace {

constexpr std::string_view kRule =
    "///////////////////////////////////////////////////////////////////////////////////";
// An edit that adds or drops a slash stops the build here.
static_assert(kRule.size() == 83);

// The descriptive text every file carries, before the letters.
constexpr std::string_view kPreamble[] = {
    "// Computer Prompting and Captioning Company",
    "// Ancillary Data Packet Transfer File",
    "//",
    "// Permission to generate this format is granted provided that",
    "//   1. This ANC Transfer file format is used on an as-is basis and no warranty is given, and",
    "//   2. This entire descriptive information text is included in a generated .mcc file.",
    "//",
    "// General file format:",
    "//   HH:MM:SS:FF(tab)[Hexadecimal ANC data in groups of 2 characters]",
    "//     Hexadecimal data starts with the Ancillary Data Packet DID (Data ID defined in S291M)",
    "//       and concludes with the Check Sum following the User Data Words.",
    "//     Each time code line must contain at most one complete ancillary data packet.",
    "//     To transfer additional ANC Data successive lines may contain identical time code.",
    "//     Time Code Rate=[24, 25, 30, 30DF, 50, 60]",
    "//",
    "//   ANC data bytes may be represented by one ASCII character according to the following schema:",
};

// "FAh 00h 00h".
UTF16String HexWithSuffix(const std::uint8_t* bytes, std::size_t count) {
  UTF16String text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += u' ';
    detail::AppendHexByte(text, bytes[i], false);
    text += u'h';
  }
  return text;
}

// The letter lines of the header, from the table the reader reads.
void WriteLetterSchema(CaptionTextOutput& out) {
  const UTF16String triplet = HexWithSuffix(mcc::kFillerTriplet, 3);
  for (int run = 1; run <= mcc::kMaxFillerRun; ++run) {
    // The first letter stands for a single triplet, shown bare; the second one reads "2 x (FAh 00h
    // 00h)", and so on up to kMaxFillerRun.
    const UTF16String bytes = run == 1 ? triplet : kivcore::string::UTF8to16(std::to_string(run)) + u" x (" + triplet + u")";
    out.Write(u"//     " + UTF16String(1, char16_t(mcc::kFillerRunLetter + run)) + u"  " + bytes);
    out.EndLine();
  }
  for (const mcc::Letter& letter : mcc::kLetters) {
    out.Write(u"//     " + UTF16String(1, letter.letter) + u"  " + HexWithSuffix(letter.bytes.data(), letter.size));
    out.EndLine();
  }
}

// The filler triplets from `at` on, at most a letter's worth.
int FillerRun(const BinaryData& data, std::size_t at) {
  int run = 0;
  // The size is tested before the bytes are read, so a triplet cut off by the end of the data does
  // not count. A run longer than kMaxFillerRun is split: two triplets too many give the highest
  // letter, and the caller's next round gives the letter for 2.
  while (run < mcc::kMaxFillerRun && at + 3 <= data.size() && data[at] == mcc::kFillerTriplet[0] &&
         data[at + 1] == mcc::kFillerTriplet[1] && data[at + 2] == mcc::kFillerTriplet[2]) {
    ++run;
    at += 3;
  }
  return run;
}

const mcc::Letter* LetterAt(const BinaryData& data, std::size_t at) {
  for (const mcc::Letter& letter : mcc::kLetters) {
    // The first table entry that matches wins, so a longer sequence has to stand before a shorter
    // one that begins it. A sequence that would run past the end of the data is not a match.
    if (at + letter.size <= data.size() && std::equal(letter.bytes.begin(), letter.bytes.begin() + letter.size,
                                                      data.begin() + std::ptrdiff_t(at))) {
      return &letter;
    }
  }
  return nullptr;
}

std::u16string_view TimeCodeRateText(const TimeDisplay& display) {
  for (const mcc::TimeCodeRate& rate : mcc::kTimeCodeRates) {
    if (rate.display == display.GetType()) return rate.text;
  }
  // A display outside the table gives an empty text, which would leave the header entry without a
  // value.
  return {};
}

}  // namespace

CpcVancFileWriter::CpcVancFileWriter(const kivcore::filesupport::File& file) : CaptionTextFileWriter(file) {
  // Both values are set together because they must agree. They are also what the reader assumes
  // for a file without a usable rate.
  mFrameRate = kivmediatypes::kFrameRate_29_97;
  mTimeDisplay = TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode);
}

UTF16String CpcVancFileWriter::GetFileFormatExtension() { return u"mcc"; }

UTF16String CpcVancFileWriter::GetFileFormatName() {
  return kivcore::config::Localize("$$$/kivcaptioning/serialization/CpcVancFileWriter/Description=MacCaption VANC File");
}

void CpcVancFileWriter::GetSupportedTimeDisplays(std::set<TimeDisplay>& displays) {
  displays.clear();
  for (const mcc::TimeCodeRate& rate : mcc::kTimeCodeRates) displays.insert(TimeDisplay(rate.display));
}

bool CpcVancFileWriter::SetTimeDisplayFormat(TimeDisplay display) {
  // Checks against the same list that is offered to callers, so the two cannot drift apart.
  return SetSupportedTimeDisplay(display, &GetSupportedTimeDisplays);
}

void CpcVancFileWriter::Convert708DataToMCC(const BinaryData& data, UTF16String& text) {
  // Two characters for each byte is the most that can be needed, as a letter covers at least one
  // byte.
  text.reserve(text.size() + 2 * data.size());
  // Each branch moves on by exactly the bytes it wrote, so none is lost or repeated: two filler
  // triplets become one letter and the position advances by 6. A table entry of size 0 would match
  // everywhere and keep the loop from ending.
  for (std::size_t at = 0; at < data.size();) {
    if (const int run = FillerRun(data, at); run > 0) {
      text += char16_t(mcc::kFillerRunLetter + run);
      at += 3 * std::size_t(run);
    } else if (const mcc::Letter* letter = LetterAt(data, at)) {
      text += letter->letter;
      at += letter->size;
    } else {
      // Bytes that no letter covers are written as a plain hexadecimal pair.
      detail::AppendHexByte(text, data[at], false);
      ++at;
    }
  }
}

std::pair<std::string, std::string> CpcVancFileWriter::CreationDateAndTime(const boost::posix_time::ptime& local) {
  std::ostringstream date;
  // The classic locale keeps weekday and month names in English whatever the user's settings are.
  // The locale owns the facet created here and deletes it.
  date.imbue(std::locale(std::locale::classic(), new boost::gregorian::date_facet("%A, %B %d, %Y")));
  date << local.date();
  std::ostringstream time;
  time.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet("%H:%M:%S")));
  time << local;
  return {date.str(), time.str()};
}

bool CpcVancFileWriter::EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) {
  // The namespace has to be spelled out: inside this method the plain name finds the member, not
  // the free function.
  kivcaptioning::EncodeCaptions(in, kStreamFormat_708_Any, mFrameRate, out);
  // Tracks that yield no data chunk count as a failure.
  return out.GetNumberOfDataChunks() > 0;
}

// Date, time and identifier are worked out before the first write, so an exception from the clock
// leaves no partial header in the output.
bool CpcVancFileWriter::WriteHeader(CaptionTextOutput* out) {
  if (out == nullptr) return false;
  // Throws "could not convert calendar time to local time" when there is no local time.
  const auto [date, time] = CreationDateAndTime(boost::posix_time::second_clock::local_time());
  // Each call creates a new identifier, so writing the same captions twice gives files that differ
  // here.
  UTF16String uuid = kivcore::string::UTF8to16(kivcore::utility::Guid::CreateUnique().AsString());
  kivcore::string::ToUpperCase(uuid);
  auto line = [&](std::string_view text) {
    out->Write(text);
    out->EndLine();
  };
  auto entry = [&](mcc::HeaderKey key, const UTF16String& value) {
    // The keys come from the table the reader matches line starts against, so both sides change
    // together.
    out->Write(UTF16String(mcc::kHeaderKeys[key]) + u"=" + value);
    out->EndLine();
  };
  // This entry must be the first line, since the reader's ValidateHeader looks at no other.
  entry(mcc::kHeaderKey_FileFormat, UTF16String(mcc::kFileFormat));
  line("");
  line(kRule);
  for (std::string_view text : kPreamble) line(text);
  WriteLetterSchema(*out);
  line("//");
  line(kRule);
  line("");
  entry(mcc::kHeaderKey_UUID, uuid);
  entry(mcc::kHeaderKey_CreationProgram, kivcore::config::GetSuiteClientName());
  entry(mcc::kHeaderKey_CreationDate, kivcore::string::UTF8to16(date));
  entry(mcc::kHeaderKey_CreationTime, kivcore::string::UTF8to16(time));
  // Has to come before the data lines, because the reader turns each time code into a time as soon
  // as it meets it.
  entry(mcc::kHeaderKey_TimeCodeRate, UTF16String(TimeCodeRateText(mTimeDisplay)));
  line("");
  return true;
}

UTF16String CpcVancFileWriter::TimeCodeText(const TickTime& time) const {
  UTF16String text = kivmediatypes::TimeToTimecode(time, mFrameRate, mTimeDisplay, 0);
  // Every separator is a colon, the one before drop-frame frames too. They are found from
  // the end: past 99 hours the hours take more than two digits.
  if (mTimeDisplay.IsDropFrame() && text.size() >= 11) {
    // In "100:00:10;02", 12 characters long, the places 9, 6 and 3 from the end are indexes 3, 6
    // and 9, which gives "100:00:10:02". The length test above keeps these indexes inside the
    // text. Drop-frame counting is then told only by the "Time Code Rate" entry.
    for (std::size_t fromEnd : {9, 6, 3}) text[text.size() - fromEnd] = u':';
  }
  return text;
}

bool CpcVancFileWriter::WriteCCData(const EncodedStream& in, CaptionTextOutput* out) {
  if (out == nullptr) return false;
  TickTime time = kCaptionList_NoCaptionTime;
  BinaryData packet;
  UTF16String text;
  while (GetNext708Data(in, time, packet)) {
    // Convert708DataToMCC appends, so without this each line would repeat the packets of the lines
    // before it.
    text.clear();
    ConvertBinaryDataToText(packet, text);
    out->Write(TimeCodeText(time));
    out->Write("\t");
    out->Write(text);
    out->EndLine();
  }
  // A stream without packets also counts as written.
  return true;
}

}  // namespace kivcaptioning
