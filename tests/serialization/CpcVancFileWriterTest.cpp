/*
 * Checks how caption data becomes MCC text, from single bytes up to whole files. The conversion
 * tests call the writer's static functions directly. The fixture's tests write out.mcc in a
 * scratch folder: streams are compared with the exact text expected, while track lists are read
 * back through CpcVancFileParser and compared caption by caption. Split takes the header off
 * first, since its identifier, date and time cannot be known beforehand.
 */
#include "serialization/CpcVancFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "serialization/CaptionDataFileTestUtil.h"
#include "serialization/CpcVancFileParser.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TimeDisplay;
using testutil::CaptionRow;
using testutil::Frame;

// The header as every file has it; "@" stands for the identifier, the date and the time.
const std::string kHeader =
    "File Format=MacCaption_MCC V1.0\r\n"
    "\r\n"
    "///////////////////////////////////////////////////////////////////////////////////\r\n"
    "// Computer Prompting and Captioning Company\r\n"
    "// Ancillary Data Packet Transfer File\r\n"
    "//\r\n"
    "// Permission to generate this format is granted provided that\r\n"
    "//   1. This ANC Transfer file format is used on an as-is basis and no warranty is given, and\r\n"
    "//   2. This entire descriptive information text is included in a generated .mcc file.\r\n"
    "//\r\n"
    "// General file format:\r\n"
    "//   HH:MM:SS:FF(tab)[Hexadecimal ANC data in groups of 2 characters]\r\n"
    "//     Hexadecimal data starts with the Ancillary Data Packet DID (Data ID defined in S291M)\r\n"
    "//       and concludes with the Check Sum following the User Data Words.\r\n"
    "//     Each time code line must contain at most one complete ancillary data packet.\r\n"
    "//     To transfer additional ANC Data successive lines may contain identical time code.\r\n"
    "//     Time Code Rate=[24, 25, 30, 30DF, 50, 60]\r\n"
    "//\r\n"
    "//   ANC data bytes may be represented by one ASCII character according to the following schema:\r\n"
    "//     G  FAh 00h 00h\r\n"
    "//     H  2 x (FAh 00h 00h)\r\n"
    "//     I  3 x (FAh 00h 00h)\r\n"
    "//     J  4 x (FAh 00h 00h)\r\n"
    "//     K  5 x (FAh 00h 00h)\r\n"
    "//     L  6 x (FAh 00h 00h)\r\n"
    "//     M  7 x (FAh 00h 00h)\r\n"
    "//     N  8 x (FAh 00h 00h)\r\n"
    "//     O  9 x (FAh 00h 00h)\r\n"
    "//     P  FBh 80h 80h\r\n"
    "//     Q  FCh 80h 80h\r\n"
    "//     R  FDh 80h 80h\r\n"
    "//     S  96h 69h\r\n"
    "//     T  61h 01h\r\n"
    "//     U  E1h 00h 00h 00h\r\n"
    "//     Z  00h\r\n"
    "//\r\n"
    "///////////////////////////////////////////////////////////////////////////////////\r\n"
    "\r\n"
    "UUID=@\r\n"
    "Creation Program=@\r\n"
    "Creation Date=@\r\n"
    "Creation Time=@\r\n";

std::string Text(const BinaryData& bytes) {
  kivcore::UTF16String text;
  CpcVancFileWriter::Convert708DataToMCC(bytes, text);
  return kivcore::string::UTF16to8(text);
}

TEST(CpcVancFileWriterConversionTest, LettersStandForTheirRuns) {
  const BinaryData filler{0xFA, 0x00, 0x00};
  auto fillers = [&](int n) {
    BinaryData bytes;
    for (int i = 0; i < n; ++i) bytes.insert(bytes.end(), filler.begin(), filler.end());
    return bytes;
  };
  struct Case {
    BinaryData bytes;
    std::string text;
  };
  // Ten fillers need two letters: O takes nine of them and G the one left. 61 01 5A 96 69 gives T,
  // the plain digits 5A, then S. E1 followed by only two zero bytes cannot be U, so E1 is written
  // out and each zero becomes its own Z; FD 80 without its second 80 stays as digits too.
  const Case cases[] = {
      {fillers(3), "I"},
      {fillers(9), "O"},
      {fillers(10), "OG"},
      {{0xFA, 0x00, 0x00, 0xFA, 0x00}, "GFAZ"},  // an incomplete triplet is no letter
      {{0x61, 0x01, 0x5A, 0x96, 0x69}, "T5AS"},
      {{0x00}, "Z"},
      {{0x00, 0x00}, "ZZ"},
      {{0xE1, 0x00, 0x00, 0x00}, "U"},
      {{0xE1, 0x00, 0x00}, "E1ZZ"},
      {{0xFB, 0x80, 0x80, 0xFC, 0x80, 0x80, 0xFD, 0x80, 0x80, 0xFD, 0x80}, "PQRFD80"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.bytes), c.text) << c.text;
}

// Going back through the parser makes both sides agree on the letters: a run that either took
// differently would change the bytes.
TEST(CpcVancFileWriterConversionTest, EveryTextReadsBackToItsBytes) {
  // Bytes drawn mostly from those the letters stand for, so that runs and near-runs meet.
  std::mt19937 random(20);
  const std::uint8_t pool[] = {0xFA, 0x00, 0xFB, 0xFC, 0xFD, 0x80, 0x96, 0x69, 0x61, 0x01, 0xE1, 0x5A, 0xFF};
  // The generator's fixed seed gives the same 2000 inputs on each run, so a failure can be
  // repeated.
  for (int round = 0; round < 2000; ++round) {
    BinaryData bytes(random() % 40);
    // sizeof pool is the number of elements, 13, only because each is one byte; a wider type would
    // index past the end.
    for (auto& b : bytes) b = pool[random() % sizeof pool];
    kivcore::UTF16String text;
    CpcVancFileWriter::Convert708DataToMCC(bytes, text);
    BinaryData back;
    ASSERT_TRUE(CpcVancFileParser::ConvertMCCTo708Data(text, back));
    ASSERT_EQ(back, bytes) << kivcore::string::UTF16to8(text);
  }
}

TEST(CpcVancFileWriterConversionTest, CreationDateAndTime) {
  // The single-digit minutes and seconds, 5 and 9, show that each is padded to two digits. The
  // time is passed in, so the result does not depend on the clock.
  const boost::posix_time::ptime local(boost::gregorian::date(2023, 11, 17), boost::posix_time::time_duration(13, 5, 9));
  const auto [date, time] = CpcVancFileWriter::CreationDateAndTime(local);
  EXPECT_EQ(date, "Friday, November 17, 2023");
  EXPECT_EQ(time, "13:05:09");
}

class CpcVancFileWriterTest : public testutil::ScratchFolder {
 protected:
  kivcore::filesupport::File Out() const { return FileNamed("out.mcc"); }
  // Returns the whole file, or an empty string when the writer refused the stream. The file is
  // read while the writer still exists, so its bytes must be on disk when the write call returns.
  std::string Write(const EncodedStream& stream, int display = kivmediatypes::kTimeDisplay_30DropTimecode) {
    CpcVancFileWriter writer(Out());
    EXPECT_TRUE(writer.SetTimeDisplayFormat(TimeDisplay(display)));
    if (!writer.EncodeAndWriteCaptionsFromStream(stream)) return {};
    return testutil::ReadBytes(Out());
  }
  // The header with its identifier, program, date and time checked and replaced by "@", and
  // what follows the empty line after it.
  static std::pair<std::string, std::string> Split(const std::string& file) {
    // Compares a value with a shape of the same length. Any shape character other than 9 and F
    // must match exactly: 99:99:99 accepts 13:05:09 but not 13:5:9.
    auto is = [](const std::string& text, const char* shape) {
      // '9' stands for a digit, 'F' for an upper-case hexadecimal digit.
      if (text.size() != std::strlen(shape)) return false;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (shape[i] == '9' ? !digit : shape[i] == 'F' ? !(digit || (c >= 'A' && c <= 'F')) : c != shape[i]) return false;
      }
      return true;
    };
    std::string header;
    std::size_t at = 0;
    while (at < file.size()) {
      const std::size_t end = file.find("\r\n", at);
      if (end == std::string::npos) break;
      std::string line = file.substr(at, end - at);
      at = end + 2;
      const std::size_t equals = line.find('=');
      // The key keeps its equals sign and is empty on a line without one. The descriptive line
      // that lists the possible rates begins with slashes, so its key is not "Time Code Rate=" and
      // does not end the loop early.
      const std::string key = line.substr(0, equals == std::string::npos ? 0 : equals + 1);
      const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
      if (key == "UUID=") {
        EXPECT_TRUE(is(value, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF")) << value;
      } else if (key == "Creation Date=") {
        // "%A, %B %d, %Y": a two-digit day.
        EXPECT_TRUE(value.size() > 9 && value.find("day, ") != std::string::npos &&
                    is(value.substr(value.size() - 9), " 99, 9999"))
            << value;
      } else if (key == "Creation Time=") {
        EXPECT_TRUE(is(value, "99:99:99")) << value;
      }
      if (key == "UUID=" || key == "Creation Program=" || key == "Creation Date=" || key == "Creation Time=") {
        line = key + "@";
      }
      header += line + "\r\n";
      // The rate is the last line of the header. The two characters added below skip the empty
      // line's CRLF, and the min keeps the start inside a shorter file, where substr would throw.
      if (key == "Time Code Rate=") break;
    }
    // An empty line ends the header.
    return {header, file.substr(std::min(at + 2, file.size()))};
  }
  // Writes the tracks, reads them with the parser and returns what came back, counted in frames of
  // the given rate. That rate has to fit the display and the one the tracks were built with, or
  // the frame numbers would not compare.
  testutil::CaptionRows WriteRead(const CaptionTrackList& tracks, int display, const kivmediatypes::FrameRate& rate) {
    CpcVancFileWriter writer(Out());
    EXPECT_TRUE(writer.SetTimeDisplayFormat(TimeDisplay(display)));
    EXPECT_TRUE(writer.EncodeAndWriteCaptions(tracks, testutil::kFrameWidth, testutil::kFrameHeight));
    bool ok = false;
    TimeDisplay read;
    const CaptionTrackList again = testutil::ReadFile<CpcVancFileParser>(Out(), ok, &read);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.GetType(), display);
    return testutil::Captions(again, rate);
  }
};

TEST_F(CpcVancFileWriterTest, TheHeaderIsWrittenAsIsWithTheRateOfTheTimeDisplay) {
  boost::intrusive_ptr<EncodedStream> one(new EncodedStream);
  // A chunk without bytes still gets a line with its time code and tab; frame 30 is one second in.
  one->SetData(kStreamFormat_708_Any, {new DataChunk(Frame(30), {})});
  auto [header, rest] = Split(Write(*one));
  EXPECT_EQ(header, kHeader + "Time Code Rate=30DF\r\n");
  EXPECT_EQ(rest, "00:00:01:00\t\r\n");

  CpcVancFileWriter writer(Out());
  // A refused display leaves the writer as it was: with no other one set, it goes on at 30DF.
  EXPECT_FALSE(writer.SetTimeDisplayFormat(TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock)));
  EXPECT_FALSE(writer.SetTimeDisplayFormat(TimeDisplay(kivmediatypes::kTimeDisplay_30NonDropTimecode)));
  ASSERT_TRUE(writer.EncodeAndWriteCaptionsFromStream(*one));
  EXPECT_EQ(Split(testutil::ReadBytes(Out())).first, kHeader + "Time Code Rate=30DF\r\n");
  EXPECT_EQ(Split(Write(*one, kivmediatypes::kTimeDisplay_25Timecode)).first, kHeader + "Time Code Rate=25\r\n");

  // A stream of no frame holds no caption: refused, nothing written.
  boost::intrusive_ptr<EncodedStream> empty(new EncodedStream);
  empty->SetData(kStreamFormat_708_Any, {});
  // Removes the file left by the writes above, which would otherwise make the check for no file
  // fail.
  std::remove(Out().FullPath().c_str());
  EXPECT_EQ(Write(*empty), "");
  EXPECT_FALSE(std::filesystem::exists(Out().FullPath()));

  std::set<TimeDisplay> displays;
  CpcVancFileWriter::GetSupportedTimeDisplays(displays);
  EXPECT_EQ(displays, (std::set{TimeDisplay(100), TimeDisplay(101), TimeDisplay(102), TimeDisplay(104), TimeDisplay(105),
                                TimeDisplay(106), TimeDisplay(108)}));
}

// The separator before the frames is a colon even in drop-frame time code, so a line alone does
// not tell which count applies; the header's rate does.
TEST_F(CpcVancFileWriterTest, OneLinePerChunkWithColonsOnly) {
  BinaryData packet;
  // Encoded once, for frame 1800, and reused in each case: the bytes of a CEA-708 chunk must come
  // out unchanged, whatever its time.
  ASSERT_TRUE(Encode708StreamFrom608CC(BinaryData{0x94, 0x2c, 0x80, 0x80}, Frame(1800), kivmediatypes::kFrameRate_29_97,
                                       packet));
  const std::string text = Text(packet);
  struct Case {
    int display;
    kivmediatypes::FrameRate rate;
    std::int64_t frame;
    std::string first;
    std::string second;  // of the next frame, whose chunk has no bytes
  };
  // Each row starts just at or after the first minute. At 29.97 two labels are skipped there, so
  // frame 1800 is 00:01:00:02; at 59.94 four are, so frame 3600 ends in 04. At 25 none are, and
  // frame 1501 is 60 x 25 + 1, hence 01.
  const Case cases[] = {
      {kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kFrameRate_29_97, 1800, "00:01:00:02", "00:01:00:03"},
      {kivmediatypes::kTimeDisplay_60DropTimecode, kivmediatypes::kFrameRate_59_94, 3600, "00:01:00:04", "00:01:00:05"},
      {kivmediatypes::kTimeDisplay_25Timecode, kivmediatypes::kFrameRate_25, 1501, "00:01:00:01", "00:01:00:02"},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
    stream->SetData(kStreamFormat_708_Any,
                    {new DataChunk(Frame(c.frame, c.rate), packet), new DataChunk(Frame(c.frame + 1, c.rate), {})});
    EXPECT_EQ(Split(Write(*stream, c.display)).second, c.first + "\t" + text + "\r\n" + c.second + "\t\r\n")
        << c.display;
  }
}

TEST_F(CpcVancFileWriterTest, CEA608StreamsAreWrittenInPackets) {
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(kStreamFormat_608_Any, {new DataChunk(Frame(30), BinaryData{0x94, 0x2c, 0x80, 0x80})});
  BinaryData packet;
  // The expected packet is built from the same pairs, frame and rate as the chunk, since a packet
  // can differ with each of them.
  ASSERT_TRUE(Encode708StreamFrom608CC(BinaryData{0x94, 0x2c, 0x80, 0x80}, Frame(30), kivmediatypes::kFrameRate_29_97,
                                       packet));
  EXPECT_EQ(Split(Write(*stream)).second, "00:00:01:00\t" + Text(packet) + "\r\n");
}

TEST_F(CpcVancFileWriterTest, TrackListsWriteAndReadAgain) {
  using kivmediatypes::FrameRate;
  auto popOn = [](std::int64_t begin, std::int64_t end, const kivcore::UTF16String& text,
                  const FrameRate& rate = kivmediatypes::kFrameRate_29_97) {
    return testutil::MakeCaption(Frame(begin, rate), Frame(end, rate), kCaptionType_PopOn,
                                 {testutil::Row(2, 13, {testutil::Span(text)})});
  };
  // The second caption runs over frame 1800, where the drop-frame label jumps from 00:00:59:29 to
  // 00:01:00:02; a miscounted label would shift its end on reading.
  const std::vector<std::shared_ptr<Caption>> cc1{popOn(60, 150, u"One"), popOn(1790, 1830, u"Over the minute")};
  const auto alone = testutil::Tracks({{kStreamFormat_608_CC1, cc1}});
  EXPECT_EQ(WriteRead(alone, kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kFrameRate_29_97),
            testutil::Captions(alone));
  // CC3 travels in field 2 beside CC1 in field 1. Its caption, frames 100 to 200, overlaps the
  // first of CC1, 60 to 150, so the two must be kept apart while both are shown.
  const auto both =
      testutil::Tracks({{kStreamFormat_608_CC1, cc1}, {kStreamFormat_608_CC3, {popOn(100, 200, u"Third")}}});
  EXPECT_EQ(WriteRead(both, kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kFrameRate_29_97),
            testutil::Captions(both));

  // Every CEA-708 service, with CC1 beside them, at 29.97 and 25 frames a second.
  const std::pair<int, FrameRate> rates[] = {{kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kFrameRate_29_97},
                                             {kivmediatypes::kTimeDisplay_25Timecode, kivmediatypes::kFrameRate_25}};
  for (const auto& [display, rate] : rates) {
    // The services start ten frames apart, from 60 to 110, with different texts, so a caption read
    // into the wrong service would show. From frame 110 to 150 all six are on screen together with
    // CC1.
    const auto all = testutil::Tracks({
        {kStreamFormat_608_CC1, {popOn(60, 150, u"Field one", rate)}},
        {kStreamFormat_708_Service1, {popOn(60, 150, u"Service 1", rate), popOn(1790, 1830, u"Over the minute", rate)}},
        {kStreamFormat_708_Service2, {popOn(70, 160, u"Service 2", rate)}},
        {kStreamFormat_708_Service3, {popOn(80, 170, u"Service 3", rate)}},
        {kStreamFormat_708_Service4, {popOn(90, 180, u"Service 4", rate)}},
        {kStreamFormat_708_Service5, {popOn(100, 190, u"Service 5", rate)}},
        {kStreamFormat_708_Service6, {popOn(110, 200, u"Service 6", rate)}},
    });
    EXPECT_EQ(WriteRead(all, display, rate), testutil::Captions(all, rate)) << display;
  }
}

TEST_F(CpcVancFileWriterTest, ProgrammesPastNinetyNineHoursWriteAndReadAgain) {
  // 100:00:00;00 is frame 10789200; past 99 hours the hours take a third digit.
  const std::int64_t hour100 = 100 * 107892;
  // Begins 30 frames before the hour and ends 30 after it, so the labels change from two-digit to
  // three-digit hours while the caption is shown.
  const auto tracks = testutil::Tracks(
      {{kStreamFormat_608_CC1,
        {testutil::MakeCaption(Frame(hour100 - 30), Frame(hour100 + 30), kCaptionType_PopOn,
                               {testutil::Row(2, 13, {testutil::Span(u"Across")})})}}});
  EXPECT_EQ(WriteRead(tracks, kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kFrameRate_29_97),
            testutil::Captions(tracks));
  // The round trip would also pass if writer and parser shared a wrong notation, so the label
  // itself is looked for, at the start of a line.
  EXPECT_NE(testutil::ReadBytes(Out()).find("\n100:00:00:00\t"), std::string::npos);
}

TEST_F(CpcVancFileWriterTest, AnEmptyTrackListWritesNothing) {
  CpcVancFileWriter writer(Out());
  EXPECT_FALSE(writer.EncodeAndWriteCaptions(CaptionTrackList(), testutil::kFrameWidth, testutil::kFrameHeight));
  // Neither constructing the writer nor the refused call may leave a file behind, not even an
  // empty one.
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace kivcaptioning
