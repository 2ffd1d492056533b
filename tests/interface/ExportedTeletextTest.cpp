// EBU N19 files written and read through the registries, and OP-47 packets built for each
// frame and decoded again through an encoded stream, from a program that links only the two
// shared libraries.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>

#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

// Frame numbers in both tests count at this rate, so 25 frames are one second and one frame is 40
// ms.
const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_25;

// Captions are built and checked through this one conversion, so expected times fall exactly on
// frame boundaries and can be compared for equality.
TickTime Frame(std::int64_t frame) { return TickTime(frame, kRate); }

// Builds a caption of one paragraph with one span, from new objects on each call, so no two
// captions share state. Begin and end are frame numbers at kRate.
std::shared_ptr<Caption> TeletextCaption(std::int64_t begin, std::int64_t end, const char16_t* text, int row) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  // The position is a fraction of the picture and not a row number: row 20 of the 24 teletext rows
  // is stored as 20/24, which reduces to 5/6. The zero places the text at the left edge.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(row, 24)));
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Frame(begin));
  caption->SetEndTime(Frame(end));
  caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

TEST(ExportedTeletext, EbuN19WrittenAndReadThroughTheRegistries) {
  std::string folder = (std::filesystem::temp_directory_path() / "kivteletext.XXXXXX").string();
  // mkdtemp replaces the six X characters in the string's own buffer, so the folder name is right
  // only after this call, and the file path must be built after it.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const kivcore::filesupport::File file((std::filesystem::path(folder) / "out.stl").string());

  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_Teletext_Level1);
  // The umlaut and the sharp s have no ASCII form, so they show whether the character mapping
  // survives both writing and reading.
  list->InsertCaption(TeletextCaption(25, 75, u"Gr\u00FC\u00DF Gott", 20));
  list->InsertCaption(TeletextCaption(100, 150, u"second", 21));
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_Teletext_Level1, false);

  std::set<CaptioningExportFormat> formats;
  ASSERT_TRUE(GetCaptionExportFormats(formats, {kStreamFormat_Teletext_Level1}));
  EXPECT_TRUE(formats.count(kCaptioningExportFormat_EbuN19));
  const auto writer = OpenCaptionFileForWrite(kCaptioningExportFormat_EbuN19, file);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(201)));
  // The refused value before this must leave the writer usable. The accepted one is read back from
  // the file near the end of the test.
  ASSERT_TRUE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(101)));
  // The writer is still in scope when the reader opens the file below, so the data must have
  // reached the file by the time this returns.
  ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, 1920, 1080));

  CaptioningImportFormat format{};
  // The caller does not name a format here: it is recognised from the file and written to the
  // second argument, which then selects the import settings.
  const auto reader = OpenCaptionFile(file, &format);
  ASSERT_TRUE(reader);
  EXPECT_EQ(format, kCaptioningImportFormat_EbuN19);
  std::shared_ptr<CaptioningImportSettings> settings;
  ASSERT_TRUE(GetCaptioningImportSettings(GetFileType(format), u"", settings));
  CaptionTrackList read;
  int width = 1920;
  int height = 1080;
  kivmediatypes::PixelAspectRatio par;
  ASSERT_TRUE(reader->IsValid());
  ASSERT_TRUE(reader->ReadAndDecodeCaptions(read, nullptr, width, height, par, settings));
  EXPECT_EQ(reader->GetTimeDisplayFormat(), kivmediatypes::TimeDisplay(101));
  const auto back = read.GetCaptionList(kStreamFormat_Teletext_Level1);
  ASSERT_TRUE(back);
  // An ASSERT, because the lines after it index captions 0 and 1.
  ASSERT_EQ(back->GetNumCaptions(), 2u);
  EXPECT_EQ(back->GetCaption(0)->GetBeginTime(), Frame(25));
  EXPECT_EQ(back->GetCaption(0)->GetCaptionTextParagraph(0)->GetFlattenedTextString(), u"Gr\u00FC\u00DF Gott");
  EXPECT_EQ(back->GetCaption(1)->GetEndTime(), Frame(150));
  std::filesystem::remove_all(folder);
}

TEST(ExportedTeletext, OP47PacketsForEveryFrameDecodeToTheCaptions) {
  const std::shared_ptr<Caption> captions[] = {TeletextCaption(5, 15, u"one", 22), TeletextCaption(30, 40, u"two", 21)};
  // Collects the packets of both captions by frame time. Each entry has one slot for the frame's
  // first packet and one for its second.
  std::map<TickTime, std::pair<DataChunkPtr, DataChunkPtr>> packets;
  for (const auto& caption : captions) {
    DataChunkMap first, second;
    ASSERT_TRUE(GetOP47CaptionData(caption, kRate, Frame(0), first, second));
    // Indexing creates the entry when the time is new and leaves the other slot null until its own
    // map is merged.
    for (const auto& [time, chunk] : first) packets[time].first = chunk;
    for (const auto& [time, chunk] : second) packets[time].second = chunk;
  }
  // Every frame carries two packets, fillers where a caption has none.
  DataChunkVector chunks;
  // The 50 frames run ten frames past the end of the later caption, so the stream covers the whole
  // of both captions.
  for (std::int64_t frame = 0; frame < 50; ++frame) {
    TickTime time = Frame(frame);
    // For a frame without caption packets this adds a pair of null pointers. The names refer into
    // the map, so the fillers assigned below land in the same slots that are read afterwards.
    auto& [first, second] = packets[time];
    for (const bool isSecond : {false, true}) {
      DataChunkPtr& packet = isSecond ? second : first;
      if (!packet) {
        ASSERT_TRUE(GetFillerOP47Data(kRate, Frame(0), time, isSecond, packet));
      }
    }
    // The braces make a single byte of value 2, the packet count, and not two zero bytes.
    BinaryData data{2};
    for (const auto& packet : {first, second}) {
      // Each packet is preceded by its length in one byte, so a packet can hold at most 255 bytes.
      data.push_back(std::uint8_t(packet->mData.size()));
      data.insert(data.end(), packet->mData.begin(), packet->mData.end());
    }
    chunks.push_back(DataChunkPtr(new DataChunk(time, data)));
  }
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  // The input is tagged with the general OP format, but the decoded list is looked up under the
  // specific OP-47 one.
  stream->SetData(kStreamFormat_OP_Any, chunks);
  const auto tracks = stream->ConvertToCaptioningDataModel(nullptr);
  ASSERT_TRUE(tracks);
  const auto list = tracks->GetCaptionList(kStreamFormat_OP_47);
  ASSERT_TRUE(list);
  // The captions must come back in the order they were sent, because the loop compares them index
  // by index.
  ASSERT_EQ(list->GetNumCaptions(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(list->GetCaption(i)->GetBeginTime(), captions[i]->GetBeginTime());
    EXPECT_EQ(list->GetCaption(i)->GetEndTime(), captions[i]->GetEndTime());
    EXPECT_EQ(list->GetCaption(i)->GetCaptionTextParagraph(0)->GetFlattenedTextString(),
              captions[i]->GetCaptionTextParagraph(0)->GetFlattenedTextString());
  }

  // A frame duration of 0 gives nothing.
  DataChunkMap first, second;
  EXPECT_FALSE(GetOP47CaptionData(captions[0], kivmediatypes::FrameRate(0), Frame(0), first, second));
  DataChunkPtr filler;
  TickTime time = Frame(1);
  EXPECT_FALSE(GetFillerOP47Data(kivmediatypes::FrameRate(0), Frame(0), time, false, filler));
  // A refused call must leave the output pointer null.
  EXPECT_FALSE(filler);
}

}  // namespace
}  // namespace kivcaptioning
