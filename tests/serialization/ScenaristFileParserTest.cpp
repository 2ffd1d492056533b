#include "serialization/ScenaristFileParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <string>
#include <vector>

#include "serialization/CaptionDataFileTestUtil.h"

namespace kivcaptioning {
namespace {

using namespace testutil;
using Rows = std::vector<ChunkRow>;
using namespace std::string_literals;

std::vector<ChunkRow> ReadSCC(const std::string& text, int expectedDisplay = kivmediatypes::kTimeDisplay_30DropTimecode) {
  auto reader = ReaderOn<ScenaristFileParser>(text);
  bool ok = false;
  const auto stream = ReadStream(*reader, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), expectedDisplay);
  EXPECT_EQ(stream->GetStreamFormat(), kStreamFormat_608_Any);
  return testutil::Rows(*stream);
}

TEST(ScenaristFileParserTest, ConvertSCCTo608Data) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {u"942c", true, "942c"},
      {u"94AE", true, "94ae"},
      {u"9420942f", true, "9420942f"},
      {u"", true, ""},
      {u"942", false, "94"},  // the single digit left over is dropped
      {u"zz80", true, "0080"},  // no digit reads as 0
      {u"8z", true, "08"},    // reading stops at the first non-digit
      {u"-1", true, "ff"},    // strtol takes a sign
      {u" f", true, "0f"},    // and leading white space
  };
  for (const Case& c : cases) {
    BinaryData bytes;
    EXPECT_EQ(ScenaristFileParser::ConvertSCCTo608Data(c.text, bytes), c.ok) << kivcore::string::UTF16to8(c.text);
    EXPECT_EQ(Hex(bytes), c.bytes) << kivcore::string::UTF16to8(c.text);
  }
}

TEST(ScenaristFileParserTest, TheExampleFileReadsIntoTimedPairs) {
  const std::string file = ReadBytes(kivcore::filesupport::File(std::string(KIV_TEST_DATA_DIR) + "/ScenaristCaptions.scc"));
  auto reader = ReaderOn<ScenaristFileParser>(file);
  bool ok = false;
  const auto stream = ReadStream(*reader, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_30DropTimecode);
  EXPECT_EQ(reader->GetFileFormatNameText(), u"Scenarist_SCC V1.0");
  const Rows rows = testutil::Rows(*stream);
  ASSERT_EQ(rows.size(), 13u + 1 + 12 + 1 + 12 + 1);
  // 00:00:00;00, the k-th word k frames on; 00:00:02;29 is frame 89, 00:00:10;02 frame 302.
  EXPECT_EQ(rows[0], (ChunkRow{0, "94208080"}));
  EXPECT_EQ(rows[12], (ChunkRow{12, "942f8080"}));
  EXPECT_EQ(rows[13], (ChunkRow{89, "942c8080"}));
  EXPECT_EQ(rows[14], (ChunkRow{93, "94208080"}));
  EXPECT_EQ(rows.back(), (ChunkRow{302, "942c8080"}));
}

TEST(ScenaristFileParserTest, TheExampleFileReadsIntoThreeCaptions) {
  const std::string file = ReadBytes(kivcore::filesupport::File(std::string(KIV_TEST_DATA_DIR) + "/ScenaristCaptions.scc"));
  std::string nonDrop = file;
  std::replace(nonDrop.begin(), nonDrop.end(), ';', ':');
  for (const auto& [text, display] : {std::pair{file, 102}, std::pair{nonDrop, 103}}) {
    auto reader = ReaderOn<ScenaristFileParser>(text);
    CaptionTrackList tracks;
    int width = 480;
    int height = 720;
    kivmediatypes::PixelAspectRatio par;
    auto settings = std::make_shared<CaptioningImportSettings>();
    settings->InitializeDefault(kCaptioningFileType_SCC);
    ASSERT_TRUE(reader->IsValid());
    ASSERT_TRUE(reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings));
    EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), display);
    // Each shown at its end-of-caption code and cleared at its erase; within the first
    // minute both notations name the same frames.
    const CaptionRows rows = Captions(tracks);
    EXPECT_EQ(rows, (CaptionRows{{kStreamFormat_608_CC1,
                                  {{12, 89, kCaptionType_PopOn, "Caption #1"},
                                   {104, 193, kCaptionType_PopOn, "Caption #2"},
                                   {213, 302, kCaptionType_PopOn, "Caption #3"}}}}));
  }
}

TEST(ScenaristFileParserTest, ReadingCaptionsKeepsWhatTheStreamDrops) {
  struct Case {
    const char* name;
    std::string text;
    CaptionRows captions;
    Rows stream;
  };
  const Case cases[] = {
      // A word without its last digit keeps the byte of its first two: the C of "c3c", which
      // the stream path leaves out.
      {"a letter",
       "Scenarist_SCC V1.0\n00:00:01;00 9420 94ae 9470 c1c2 c3c 942f\n00:00:03;00 942c\n",
       {{kStreamFormat_608_CC1, {{35, 90, kCaptionType_PopOn, "ABC"}}}},
       {{30, "94208080"}, {31, "94ae8080"}, {32, "94708080"}, {33, "c1c28080"}, {35, "942f8080"}, {90, "942c8080"}}},
      // "15204" is a CC3 control code with a digit left over. Reading captions keeps it, so
      // the PAC and text after it follow it into field 2 and make a CC3 caption; the stream
      // leaves it out, so they stay in field 1 with the CC1 code before it.
      {"a field-2 control code",
       "Scenarist_SCC V1.0\n00:00:01;00 1420 15204 1570 c1c2 152f\n00:00:03;00 152c\n",
       {{kStreamFormat_608_CC3, {{34, 90, kCaptionType_PopOn, "AB"}}}},
       {{30, "14208080"}, {32, "15708080"}, {33, "c1c28080"}, {34, "8080152f"}, {90, "8080152c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = ReaderOn<ScenaristFileParser>(c.text);
    bool ok = false;
    EXPECT_EQ(Captions(ReadFileOf(*reader, ok)), c.captions);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadSCC(c.text), c.stream);
  }
}

TEST(ScenaristFileParserTest, TheFirstCaptionLineChoosesDropOrNonDropFrame) {
  // Frame numbers past a minute tell the two apart: 00:01:00;02 is frame 1800 in drop-frame
  // time code, 00:01:00:02 frame 1802.
  EXPECT_EQ(ReadSCC("Scenarist_SCC V1.0\n00:01:00;02 9420\n00:01:00:04 942c\n"),
            (Rows{{1800, "94208080"}, {1802, "942c8080"}}));
  EXPECT_EQ(ReadSCC("Scenarist_SCC V1.0\n00:01:00:02 9420\n00:01:00;04 942c\n",
                    kivmediatypes::kTimeDisplay_30NonDropTimecode),
            (Rows{{1802, "94208080"}, {1804, "942c8080"}}));
  EXPECT_EQ(ReadSCC("Scenarist_SCC V1.0\n00:00:01:00 9420 9425 942f\n", kivmediatypes::kTimeDisplay_30NonDropTimecode),
            (Rows{{30, "94208080"}, {31, "94258080"}, {32, "942f8080"}}));
}

TEST(ScenaristFileParserTest, WordsRunAcrossADropFrameMinuteExactly) {
  // 00:00:59;28 is frame 1798; the fourth word lands on frame 1801, labelled 00:01:00;03.
  const Rows rows = ReadSCC("Scenarist_SCC V1.0\n\n00:00:59;28\t9420 4142 4344 942f\n\n00:01:00;05\t942c\n");
  EXPECT_EQ(rows, (Rows{{1798, "94208080"}, {1799, "41428080"}, {1800, "43448080"}, {1801, "942f8080"},
                        {1803, "942c8080"}}));
}

TEST(ScenaristFileParserTest, ALineAtOrBeforeTheLastWordStartsOneFrameAfterIt) {
  // The second line names frame 31, which the first line's last word holds, the third an
  // earlier time: each keeps every word, from the frame after the last word read.
  const Rows rows = ReadSCC(
      "Scenarist_SCC V1.0\n00:00:01;00 9420 9425\n00:00:01;01 942c 942f\n00:00:00;10 1520\n",
      kivmediatypes::kTimeDisplay_30DropTimecode);
  EXPECT_EQ(rows, (Rows{{30, "94208080"}, {31, "94258080"}, {32, "942c8080"}, {33, "942f8080"}, {34, "80801520"}}));
}

TEST(ScenaristFileParserTest, FieldTwoControlCodesCarryTheirChannelToFieldTwo) {
  // CC3 text follows a CC3 control code into field 2 until a CC1 control code; eight-digit
  // words carry both fields.
  const Rows rows = ReadSCC("Scenarist_SCC V1.0\n00:00:00;00 1520 4142 9420 4344 94208080 80801520\n");
  EXPECT_EQ(rows, (Rows{{0, "80801520"}, {1, "80804142"}, {2, "94208080"}, {3, "43448080"}, {4, "94208080"},
                        {5, "80801520"}}));
}

TEST(ScenaristFileParserTest, BadInputReadsWhatCanBeRead) {
  const ReadCase cases[] = {
      {"no header", "00:00:00;00 9420\n", false, {}},
      {"lower-case header", "scenarist_scc V1.0\n00:00:00;00 9420\n", false, {}},
      {"byte-order mark", "\xEF\xBB\xBFScenarist_SCC V1.0\n00:00:00;00 9420\n", false, {}},
      {"empty", "", false, {}},
      {"header only", "Scenarist_SCC V1.0\r\n", true, {}},
      // Time codes with ';' everywhere, or with leading white space, are no caption lines.
      {"bad time codes", "Scenarist_SCC V1.0\n00;00;00;00 9420\n 00:00:01;00 9420\n00:00:02;00 942c\n", true,
       {{60, "942c8080"}}},
      // A label that names no frame gives no time: the line is passed over.
      {"frame 30", "Scenarist_SCC V1.0\n00:00:00;30 9420\n00:01:60;00 9420\n00:00:02;00 942c\n", true,
       {{60, "942c8080"}}},
      // A word whose last digit is missing is left out of the stream; the rest stay.
      {"truncated words", "Scenarist_SCC V1.0\n00:00:00;00 9420 942 94\n", true, {{0, "94208080"}, {2, "94808080"}}},
      {"odd hex", "Scenarist_SCC V1.0\n00:00:00;00 94zz 9g2c\n", true, {{0, "94008080"}, {1, "092c8080"}}},
      // A caption line without words still takes a frame.
      {"no words", "Scenarist_SCC V1.0\n00:00:00;00\n00:00:00;00 942c\n", true, {{0, "80808080"}, {1, "942c8080"}}},
      {"binary junk", "Scenarist_SCC V1.0\n\x01\xff\x00\x80 00:00:00;00\n00:00:00;01 942c\x00zz\n"s,
       true, {{1, "942c8080"}}},
  };
  ExpectReads<ScenaristFileParser>(cases);
}

TEST(ScenaristFileParserTest, ALongProgrammeReadsPastNinetyNineHours) {
  // A pop-on caption "Hh" at every hour of the list and cleared two seconds later; a
  // drop-frame hour is 107892 frames. Hours of any number of digits read, up to what a time
  // holds (about 10,086 hours).
  const std::int64_t hours[] = {0, 1, 98, 99, 100, 101, 123, 999, 1000, 10000};
  std::string file = "Scenarist_SCC V1.0\r\n\r\n";
  CaptionRows expected;
  const auto label = [](std::int64_t hour, const char* rest) {
    std::string text = std::to_string(hour);
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text.append(rest);
  };
  for (const std::int64_t hour : hours) {
    // Characters go two to a word with odd parity; a lone one is padded with a null byte.
    std::string words;
    const std::string chars = std::string(1, 'H').append(std::to_string(hour));
    for (std::size_t i = 0; i < chars.size(); i += 2) {
      BinaryData pair{std::uint8_t(chars[i]), std::uint8_t(i + 1 < chars.size() ? chars[i + 1] : 0)};
      for (std::uint8_t& b : pair) b |= std::uint8_t((std::popcount(unsigned(b)) % 2 == 0) << 7);
      words.append(" ").append(Hex(pair));
    }
    file += label(hour, ":00:00;00") + " 9420 94ae 9470" + words + " 942f\r\n\r\n";
    file += label(hour, ":00:02;00") + " 942c\r\n\r\n";
    const std::int64_t frame = hour * 107892;
    const std::int64_t shown = frame + 3 + std::int64_t((chars.size() + 1) / 2);
    expected[kStreamFormat_608_CC1].push_back({shown, frame + 60, kCaptionType_PopOn, chars});
  }
  // Past what a time holds, a frame that does not exist, leading white space: each line is
  // passed over, and told once in the log with the first of them.
  file += "99999:00:00;00 9420\r\n\r\n00:00:10;30 9420\r\n 00:00:11;00 9420\r\n";
  const CapturedLog log;
  auto reader = ReaderOn<ScenaristFileParser>(file);
  bool ok = false;
  const CaptionRows rows = Captions(ReadFileOf(*reader, ok));
  ASSERT_TRUE(ok);
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0],
            "kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions: 3 lines passed over as unreadable, the "
            "first at line " +
                std::to_string(3 + 4 * std::size(hours)).append(": its time code names no time"));
}

TEST(ScenaristFileParserTest, StreamTimesAreTheFileTimesLessTheStart) {
  auto reader = ReaderOn<ScenaristFileParser>("Scenarist_SCC V1.0\n00:00:01;00 9420 942c\n");
  ASSERT_TRUE(reader->IsValid());
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  ASSERT_TRUE(reader->ReadAndDecodeCaptionsStream(*stream, Frame(10), kFrameWidth, kFrameHeight, nullptr));
  EXPECT_EQ(testutil::Rows(*stream), (Rows{{20, "94208080"}, {21, "942c8080"}}));
}

TEST(ScenaristFileParserTest, AStreamThatDidNotOpenIsNotValid) {
  auto missing = std::make_unique<std::ifstream>("/nonexistent/file.scc", std::ios::binary);
  ScenaristFileParser reader(std::move(missing));
  EXPECT_FALSE(reader.IsValid());
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EXPECT_FALSE(reader.ReadAndDecodeCaptionsStream(*stream, Frame(0), kFrameWidth, kFrameHeight, nullptr));
  EXPECT_EQ(stream->GetNumberOfDataChunks(), 0u);
}

}  // namespace
}  // namespace kivcaptioning
