/*
 * Checks the writing of Scenarist SCC files, from raw CEA-608 chunks and from caption tracks. The
 * chunk tests fix the exact text: labels, parity, line breaks, and when a word has to carry both
 * fields. The track tests encode captions and then either compare the text or read the file back
 * through ScenaristFileParser. The fixture keeps out.scc in a scratch folder, and its Write
 * returns an empty string for a refused write.
 */
#include "serialization/ScenaristFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "serialization/CaptionDataFileTestUtil.h"
#include "serialization/ScenaristFileParser.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TimeDisplay;
using testutil::Frame;

// Kept as an array, not a pointer, because sizeof is taken of it below: 22 characters and the
// closing null.
constexpr char kHeader[] = "Scenarist_SCC V1.0\r\n\r\n";

// Rows count from 0, so the default 14 is the bottom one of 15.
std::shared_ptr<Caption> PopOn(std::int64_t begin, std::int64_t end, const kivcore::UTF16String& text, int row = 14) {
  return testutil::MakeCaption(Frame(begin), Frame(end), kCaptionType_PopOn,
                               {testutil::Row(10, row, {testutil::Span(text)})});
}

// A CEA-608 stream of these (frame, sample) chunks.
boost::intrusive_ptr<EncodedStream> Stream(const std::vector<std::pair<std::int64_t, BinaryData>>& samples) {
  // A sample is four bytes: the first pair is for field 1, the second for field 2, and 80 80 is
  // the null pair with odd parity.
  DataChunkVector chunks;
  for (const auto& [frame, bytes] : samples) chunks.push_back(new DataChunk(Frame(frame), bytes));
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(kStreamFormat_608_Any, chunks);
  return stream;
}

class ScenaristFileWriterTest : public testutil::ScratchFolder {
 protected:
  kivcore::filesupport::File Out() const { return FileNamed("out.scc"); }
  // The file written from the stream; empty when the write failed.
  std::string Write(const EncodedStream& stream, int display = kivmediatypes::kTimeDisplay_30DropTimecode) {
    ScenaristFileWriter writer(Out());
    EXPECT_TRUE(writer.SetTimeDisplayFormat(TimeDisplay(display)));
    if (!writer.EncodeAndWriteCaptionsFromStream(stream)) return {};
    return testutil::ReadBytes(Out());
  }
  std::string Write(const CaptionTrackList& tracks, int display = kivmediatypes::kTimeDisplay_30DropTimecode) {
    ScenaristFileWriter writer(Out());
    EXPECT_TRUE(writer.SetTimeDisplayFormat(TimeDisplay(display)));
    if (!writer.EncodeAndWriteCaptions(tracks, testutil::kFrameWidth, testutil::kFrameHeight)) return {};
    return testutil::ReadBytes(Out());
  }
  // Written, then read again.
  testutil::CaptionRows WriteRead(const CaptionTrackList& tracks, int display) {
    EXPECT_FALSE(Write(tracks, display).empty());
    bool ok = false;
    TimeDisplay read;
    const CaptionTrackList again = testutil::ReadFile<ScenaristFileParser>(Out(), ok, &read);
    EXPECT_TRUE(ok);
    // The parser takes the display from the separator in the first caption line, so this also
    // checks that the writer chose between ';' and ':' rightly.
    EXPECT_EQ(read.GetType(), display);
    return testutil::Captions(again);
  }
};

TEST_F(ScenaristFileWriterTest, TimeDisplays) {
  std::set<TimeDisplay> displays;
  ScenaristFileWriter::GetSupportedTimeDisplays(displays);
  EXPECT_EQ(displays, (std::set{TimeDisplay(102), TimeDisplay(103)}));
  ScenaristFileWriter writer(Out());
  EXPECT_FALSE(writer.SetTimeDisplayFormat(TimeDisplay(101)));
  EXPECT_TRUE(writer.EncodeAndWriteCaptionsFromStream(*Stream({{1800, {0x94, 0x20, 0x80, 0x80}}})));
  // 102 stays: frame 1800 is 00:01:00;02.
  EXPECT_EQ(testutil::ReadBytes(Out()), std::string(kHeader) + "00:01:00;02\t9420\r\n\r\n");
  // With no labels dropped, frame 1800 is 60 x 30, exactly one minute. The null pair of field 2 is
  // left off, so the word has four digits.
  EXPECT_EQ(Write(*Stream({{1800, {0x94, 0x20, 0x80, 0x80}}}), kivmediatypes::kTimeDisplay_30NonDropTimecode),
            std::string(kHeader) + "00:01:00:00\t9420\r\n\r\n");
}

// Within a line each word stands one frame after the one before and has no label of its own, so a
// skipped frame can only be shown by a new line. As for parity, 0x41 has two bits set and becomes
// c1.
TEST_F(ScenaristFileWriterTest, ConsecutiveFramesShareALine) {
  const BinaryData a{0x94, 0x20, 0x80, 0x80};
  const BinaryData null{0x80, 0x80, 0x80, 0x80};
  // Frames 10 to 12 and 14: two lines. A frame of null pairs ends a line like a gap. Bytes
  // without odd parity get it.
  EXPECT_EQ(Write(*Stream({{10, a}, {11, {0x41, 0x42, 0x80, 0x80}}, {12, a}, {14, a}})),
            std::string(kHeader) + "00:00:00;10\t9420 c1c2 9420\r\n\r\n00:00:00;14\t9420\r\n\r\n");
  EXPECT_EQ(Write(*Stream({{10, a}, {11, null}, {12, a}})),
            std::string(kHeader) + "00:00:00;10\t9420\r\n\r\n00:00:00;12\t9420\r\n\r\n");
  // Null pairs alone, or no frame at all, hold no caption: refused, nothing written.
  EXPECT_EQ(Write(*Stream({{0, null}})), "");
  EXPECT_EQ(Write(*Stream({})), "");
}

TEST_F(ScenaristFileWriterTest, EveryPairReadsBackIntoItsField) {
  // CC1 text after a CC3 command, and CC3 text after a CC1 command, would read back into the
  // other field as lone pairs: they are written with both fields.
  const std::vector<std::pair<std::int64_t, BinaryData>> samples{
      {0, {0x80, 0x80, 0x15, 0x20}},  // CC3 RCL: field 2 from here
      {1, {0x80, 0x80, 0xc1, 0xc2}},  // CC3 text
      {2, {0xc1, 0xc2, 0x80, 0x80}},  // CC1 text
      {3, {0x94, 0x20, 0x80, 0x80}},  // CC1 RCL: field 1 from here
      {4, {0xc1, 0xc2, 0x80, 0x80}},
      {5, {0x80, 0x80, 0xc1, 0xc2}},
      {6, {0x94, 0x2c, 0x15, 0x2c}},  // both fields
  };
  const auto stream = Stream(samples);
  // A four-digit word goes to the field that the last control code chose. After 1520 that is field
  // 2, so c1c2 alone is CC3 text, while the CC1 text of frame 2 needs c1c28080. After 9420 it is
  // field 1, and the CC3 text of frame 5 needs 8080c1c2.
  EXPECT_EQ(Write(*stream),
            std::string(kHeader) + "00:00:00;00\t1520 c1c2 c1c28080 9420 c1c2 8080c1c2 942c152c\r\n\r\n");
  bool ok = false;
  auto reader = testutil::ReaderOn<ScenaristFileParser>(testutil::ReadBytes(Out()));
  const auto again = testutil::ReadStream(*reader, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(testutil::Rows(*again), testutil::Rows(*stream));
}

TEST_F(ScenaristFileWriterTest, TheEncoderLineOfTwoPopOnCaptions) {
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, {PopOn(0, 90, u"Caption #1"), PopOn(150, 240, u"Caption #2")}}});
  const std::string file = Write(tracks);
  // Searching from sizeof kHeader passes over the header's own line ends. The 13 words take a
  // frame each from frame 0, so 942f, which shows the caption, falls on frame 12 although frame 0
  // was asked for. The t of "Caption", 74 with four bits set, is written f4.
  EXPECT_EQ(file.substr(0, file.find("\r\n", sizeof kHeader)),
            std::string(kHeader) + "00:00:00;00\t9420 94ae 94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331 942c 942f");
}

TEST_F(ScenaristFileWriterTest, TheExampleFileIsReadAndWrittenByteForByte) {
  const kivcore::filesupport::File example(std::string(KIV_TEST_DATA_DIR) + "/ScenaristCaptions.scc");
  bool ok = false;
  TimeDisplay display;
  const CaptionTrackList tracks = testutil::ReadFile<ScenaristFileParser>(example, ok, &display);
  ASSERT_TRUE(ok);
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_30DropTimecode);
  ASSERT_EQ(testutil::Captions(tracks).at(kStreamFormat_608_CC1).size(), 3u);
  // Equal bytes need the encoder to place its codes on the same frames as the file. Write's
  // default display fits only because the file was found to be drop-frame above.
  EXPECT_EQ(Write(tracks), testutil::ReadBytes(example));
}

TEST_F(ScenaristFileWriterTest, TrackListsWriteAndReadAgain) {
  const int displays[] = {kivmediatypes::kTimeDisplay_30DropTimecode, kivmediatypes::kTimeDisplay_30NonDropTimecode};
  for (int display : displays) {
    // A caption across the first drop-frame minute boundary keeps its exact frames.
    const std::vector<std::shared_ptr<Caption>> cc1{PopOn(60, 150, u"One"), PopOn(1790, 1830, u"Over the minute", 13),
                                                    PopOn(18000, 18050, u"Ten minutes")};
    const auto alone = testutil::Tracks({{kStreamFormat_608_CC1, cc1}});
    const testutil::CaptionRows once = testutil::Captions(alone);
    EXPECT_EQ(WriteRead(alone, display), once) << display;

    // "Minute" overlaps the CC1 caption over the minute boundary, from frame 1795 to 1830, so both
    // channels are in use there.
    const auto both = testutil::Tracks(
        {{kStreamFormat_608_CC1, cc1}, {kStreamFormat_608_CC3, {PopOn(100, 200, u"Third"), PopOn(1795, 1900, u"Minute")}}});
    EXPECT_EQ(WriteRead(both, display), testutil::Captions(both)) << display;
  }
}

TEST_F(ScenaristFileWriterTest, ProgrammesPastNinetyNineHoursWriteAndReadAgain) {
  // Past 99 hours the hours take a third digit, and a fifth past 9,999.
  const std::pair<int, std::int64_t> displays[] = {{kivmediatypes::kTimeDisplay_30DropTimecode, 107892},
                                                   {kivmediatypes::kTimeDisplay_30NonDropTimecode, 108000}};
  // A drop-frame hour skips 2 labels in 54 of its 60 minutes: 108000 - 108 = 107892 frames.
  for (const auto& [display, hour] : displays) {
    const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1,
                                           {PopOn(100 * hour - 60, 100 * hour + 30, u"Across"),
                                            PopOn(100 * hour + 90, 100 * hour + 150, u"Past"),
                                            PopOn(10000 * hour, 10000 * hour + 60, u"Far")}}});
    EXPECT_EQ(WriteRead(tracks, display), testutil::Captions(tracks)) << display;
    const std::string file = testutil::ReadBytes(Out());
    const char separator = display == kivmediatypes::kTimeDisplay_30DropTimecode ? ';' : ':';
    // "Across" is erased 30 frames past hour 100, at 100:00:01, and "Far" 60 frames past hour
    // 10000, at 10000:00:02, where 942c must be the first word of its line.
    EXPECT_NE(file.find(std::string("\n100:00:01") + separator), std::string::npos) << file;
    EXPECT_NE(file.find(std::string("\n10000:00:02") + separator + "00\t942c"), std::string::npos) << file;
  }
}

TEST_F(ScenaristFileWriterTest, AFailedEncodingWritesNothing) {
  // A channel none of whose captions can be encoded (of no caption type) fails the encoding.
  auto unknown = PopOn(60, 150, u"One");
  // Times and text stay those of a usable caption, so the type alone makes the encoding fail.
  unknown->SetCaptionType(CaptionType(9));
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, {unknown}}});
  EXPECT_EQ(Write(tracks), "");
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace kivcaptioning
