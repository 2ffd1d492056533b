/*
 * Drives the path from captions to encoded data to text with a small writer whose steps can be
 * told to fail, then checks that the SubRip and WebVTT classes refuse encoded data.
 * EncodeAndWriteCaptions passes the tracks to EncodeCaptions, which fills a stream; WriteHeader
 * and WriteCCData turn that into lines in a scratch folder. Success is judged by the exact bytes
 * of the target, failure by its old content and by the names left in the folder.
 */
#include "serialization/CaptionTextFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/EncodedStream.h"
#include "serialization/SerializationTestUtil.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"

namespace kivcaptioning {
namespace {

// A writer of encoded data as text: each chunk's time and bytes on a line.
class ChunkLineWriter final : public CaptionTextFileWriter {
 public:
  using CaptionTextFileWriter::CaptionTextFileWriter;
  // Accepts any format without storing it, since the times are printed from ticks.
  bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay) override { return true; }

  // When false, EncodeCaptions returns before it touches the stream.
  bool encodes = true;
  // When false, WriteCCData still writes all its lines and only then reports failure.
  bool writesData = true;

 protected:
  bool EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) override {
    if (!encodes) return false;
    DataChunkVector chunks;
    CaptionTrackList::TrackMap lists;
    in.GetCaptionTracks(lists);
    for (const auto& [format, list] : lists) {
      CaptionList::CaptionVector captions;
      list->GetCaptions(captions);
      for (const auto& caption : captions) {
        // Only the begin time of a caption survives; its text is replaced by two fixed bytes, so
        // the expected output does not depend on a real encoder.
        chunks.push_back(DataChunkPtr(new DataChunk(caption->GetBeginTime(), BinaryData{0x94, 0x20})));
      }
    }
    out.SetData(kStreamFormat_708_Any, chunks);
    return true;
  }
  bool WriteHeader(CaptionTextOutput* out) override {
    out->Write("CHUNKS");
    out->EndLine();
    return true;
  }
  bool WriteCCData(const EncodedStream& in, CaptionTextOutput* out) override {
    DataChunkVector chunks;
    in.GetData(chunks);
    for (const auto& chunk : chunks) {
      kivcore::UTF16String text;
      ConvertBinaryDataToText(chunk->mData, text);
      // The integer division brings ticks back to the unit the tests give to MakeCaption: a
      // caption that begins at 1000 prints as 1000.
      out->Write(std::to_string(chunk->mTime.GetTicks() / 254016000LL) + " ");
      out->Write(text);
      out->EndLine();
    }
    return writesData;
  }
  void ConvertBinaryDataToText(const BinaryData& in, kivcore::UTF16String& out) override {
    // std::to_string takes the byte as a number, not a character: 0x94, 0x20 becomes "148;32;".
    for (std::uint8_t byte : in) out += kivcore::string::AsciiToUTF16(std::to_string(byte) + ";");
  }
};

class CaptionTextFileWriterTest : public testutil::ScratchFolder {};

TEST_F(CaptionTextFileWriterTest, CaptionsAreEncodedThenWrittenFromTheStream) {
  const auto target = FileNamed("out.txt");
  ChunkLineWriter writer(target);
  const auto tracks = testutil::MakeTrackList({testutil::MakeCaption(1000, 2000, {}),
                                               testutil::MakeCaption(3000, 4000, {})});
  ASSERT_TRUE(writer.EncodeAndWriteCaptions(tracks, 0, 0));
  EXPECT_EQ(testutil::ReadBytes(target), "CHUNKS\r\n1000 148;32;\r\n3000 148;32;\r\n");
}

TEST_F(CaptionTextFileWriterTest, AFailingStepLeavesTheTargetAsItWas) {
  const auto target = FileNamed("out.txt");
  testutil::WriteBytes(target, "old");
  const auto tracks = testutil::MakeTrackList({testutil::MakeCaption(1000, 2000, {})});
  ChunkLineWriter notEncoding(target);
  notEncoding.encodes = false;
  EXPECT_FALSE(notEncoding.EncodeAndWriteCaptions(tracks, 0, 0));
  ChunkLineWriter notWriting(target);
  // By the time this failure is reported the header and the chunk line have been output, so "old"
  // survives only if output is kept from the target until every step succeeds.
  notWriting.writesData = false;
  EXPECT_FALSE(notWriting.EncodeAndWriteCaptions(tracks, 0, 0));
  EXPECT_EQ(testutil::ReadBytes(target), "old");
  // A temporary file left behind by either failed attempt would show up here as a second name.
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

// The text formats are not written from encoded data: the stream path writes no file.
TEST_F(CaptionTextFileWriterTest, SubRipAndWebVttRefuseEncodedData) {
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  // The stream holds a chunk, so the refusals below cannot be put down to empty input.
  stream->SetData(kStreamFormat_608_CC1, {DataChunkPtr(new DataChunk(testutil::Ms(1000), BinaryData{0x94, 0x20}))});
  const auto target = FileNamed("out.srt");
  testutil::WriteBytes(target, "old");
  SubRipFileWriter srt(target);
  WebVideoTextTrackFileWriter vtt(target);
  EXPECT_FALSE(srt.EncodeAndWriteCaptionsFromStream(*stream));
  EXPECT_FALSE(vtt.EncodeAndWriteCaptionsFromStream(*stream));
  EXPECT_EQ(testutil::ReadBytes(target), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.srt"});
}

// Nor is SubRip read into encoded data: the file is read, the stream stays as it was.
TEST(SubRipEncodedDataTest, ReadingIntoAStreamGivesNothing) {
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  // The text is one complete cue, so the false result does not come from malformed input.
  SubRipFileParser reader(std::make_unique<kivcore::iUTF16StringStream>(u"1\n00:00:01,000 --> 00:00:02,000\nx\n"));
  EXPECT_FALSE(reader.ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, 0, 0,
                                                  testutil::SubRipSettings()));
  EXPECT_EQ(stream->GetNumberOfDataChunks(), 0u);
  EXPECT_EQ(stream->GetStreamFormat(), kStreamFormat_Undefined);
}

}  // namespace
}  // namespace kivcaptioning
