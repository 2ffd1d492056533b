// The caption-data interface, the display model from caption data, the anchor update and the
// decoding of an encoded stream, every function called from a program that links only the
// two shared libraries. Behaviour is pinned by the unit tests; these check that each call
// arrives and gives a sane result.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

// Small caption tracks are built by Tracks and Line and sent through encoding, frame-by-frame
// access, decoding and the making of a display model. Nearly all of them hold "Hello" from 1 s to
// 3 s, so 2 s is a moment when a caption is on screen. The display model is made in two ways,
// straight from the tracks and from an encoded stream, and both must hash alike. The log sink and
// the centre-justified feature flag are state shared by the process, so the tests that change them
// also set them back.
const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_29_97;

TickTime Seconds(std::int64_t s) { return TickTime(s * kivmediatypes::kTicksPerSecond); }

std::shared_ptr<CaptionTextParagraph> Line(int column, int row, const char16_t* text) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  // Column and row become fractions of a 32 by 15 grid: column 4 and row 14 are stored as 1/8 and
  // 14/15.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(column, 32), boost::rational<int>(row, 15)));
  return paragraph;
}

// One pop-on caption from 1 s to 3 s in each format.
CaptionTrackList Tracks(std::initializer_list<StreamFormat> formats) {
  CaptionTrackList tracks;
  for (StreamFormat format : formats) {
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(Seconds(1));
    caption->SetEndTime(Seconds(3));
    caption->AppendCaptionTextParagraph(Line(4, 14, u"Hello"));
    auto list = std::make_shared<CaptionList>();
    // The format is set on the list itself and given again as its key in the track list; the two
    // are kept the same.
    list->SetStreamFormat(format);
    list->InsertCaption(caption);
    tracks.InsertCaptionList(list, format, false);
  }
  return tracks;
}

TEST(ExportedCaptioningData, EncodedDataForFramesAndBackToCaptions) {
  const auto tracks = Tracks({kStreamFormat_608_CC1, kStreamFormat_708_Service1});
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EncodeCaptions(tracks, kStreamFormat_708_Service1, kRate, *stream);
  ASSERT_GT(stream->GetNumberOfDataChunks(), 0u);

  // The calls take the time by reference and can move it, so the calls on the stream start from
  // where the last one left it, unless it is assigned again.
  TickTime time(0);
  BinaryData out;
  EXPECT_TRUE(GetNext708Data(*stream, time, out));
  EXPECT_TRUE(GetNext608Data(*stream, time, out, true));
  EXPECT_EQ(out.size(), 4u);
  EXPECT_TRUE(GetPrevious708Data(*stream, time, out));
  EXPECT_TRUE(GetPrevious608Data(*stream, time = Seconds(2), out, false));

  // Searches forward start at 0, before the caption, and searches backward at 2 s, when data for
  // the caption at 1 s already lies behind.
  time = Seconds(0);
  EXPECT_TRUE(GetNext608Data(tracks, kRate, time, out));
  time = Seconds(2);
  EXPECT_TRUE(GetPrevious608Data(tracks, kRate, time, out));
  time = Seconds(0);
  EXPECT_TRUE(GetNext708Data(tracks, kRate, time, out));
  time = Seconds(2);
  EXPECT_TRUE(GetPrevious708Data(tracks, kRate, time, out));

  EncodedStream optimised608, optimised708;
  EXPECT_TRUE(GetOptimized608Data(tracks, kRate, Seconds(2), optimised608));
  unsigned char sequence = 0xFF;
  EXPECT_TRUE(GetOptimized708Data(tracks, kRate, Seconds(2), sequence, optimised708));

  time = Seconds(0);
  DataChunkPtr filler;
  EXPECT_TRUE(GetFiller708Data(kRate, time, filler));
  // The filler call moves the time on by one frame, from 0 to the start of frame 1 at this rate.
  EXPECT_EQ(time, TickTime(1, kRate));
  // Both OP-47 calls are given 25 frames per second instead of the 29.97 used for the 608 and 708
  // data.
  EXPECT_TRUE(GetFillerOP47Data(kivmediatypes::kFrameRate_25, Seconds(0), time, false, filler));
  DataChunkMap first, second;
  EXPECT_TRUE(GetOP47CaptionData(tracks.GetCaptionList(kStreamFormat_608_CC1)->GetCaption(0),
                                 kivmediatypes::kFrameRate_25, Seconds(0), first, second));

  // One stream carried both formats, so decoding it must bring back a list for each.
  const auto decoded = stream->ConvertToCaptioningDataModel(nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->GetCaptionList(kStreamFormat_608_CC1));
  EXPECT_TRUE(decoded->GetCaptionList(kStreamFormat_708_Service1));
  EXPECT_GE(stream->FindResetPoint(Seconds(2), kStreamFormat_708_Service1), TickTime(0));
}

TEST(ExportedCaptioningData, DisplayModelOfAnyMoment) {
  const auto tracks = Tracks({kStreamFormat_608_CC1});
  std::shared_ptr<CaptioningRenderableModel> model;
  GetModelFromData(tracks, kRate, Seconds(2), kStreamFormat_608_CC1, model, {0, 0, 1920, 1080}, 0, 32);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetTimeOffset(), Seconds(2));
  // The read point is where decoding has to begin for the picture at 2 s to be right. It is handed
  // to the stream version below, which depends on it.
  const TickTime readPoint = FindModelDataReadPoint(tracks, kStreamFormat_608_CC1, Seconds(2), kRate);
  EXPECT_EQ(readPoint, TickTime(0));

  EncodedStream stream;
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kRate, stream);
  std::shared_ptr<CaptioningRenderableModel> fromStream;
  GetModelFromDataInternal(stream, Seconds(2), kStreamFormat_608_CC1, readPoint, fromStream);
  ASSERT_TRUE(fromStream);
  // The two models are separate objects, so equal hashes mean equal content and not a shared
  // pointer.
  EXPECT_EQ(fromStream->CalculateHash({}, {}), model->CalculateHash({}, {}));
}

// A grid or frame no caption format has is refused, the model untouched, rather than
// allocated (2^31 rows of a grid take 32 GiB); the largest grid and frame allowed are shown.
TEST(ExportedCaptioningData, AModelLargerThanAnyCaptionFormatsIsRefused) {
  constexpr int kHuge = std::numeric_limits<int>::max();
  const kivcore::geom::RectT<int> hd{0, 0, 1920, 1080};
  // A list whose metadata gives the grid of a model made for it.
  const auto withHugeRows = [](StreamFormat format) {
    // The metadata is set on the list inside the copy that is returned, so each case gets tracks
    // of its own.
    auto tracks = Tracks({format});
    CaptioningMetadata metadata;
    metadata.SetMaxNumberOfRow(kHuge);
    metadata.SetMaxCharactersInRow(40);
    tracks.GetCaptionList(format)->SetMetadata(metadata);
    return tracks;
  };
  struct Case {
    const char* name;
    const CaptionTrackList tracks;
    StreamFormat format;
    kivcore::geom::RectT<int> frame;
    // Rows and columns of 0 leave the grid to the list's metadata or the format, while other
    // values take its place. The same huge EBU list is therefore refused with 0 by 0 and shown
    // with 24 by 40.
    int rows;
    int columns;
    bool refused;
  };
  const Case cases[] = {
      {"EBU rows", Tracks({kStreamFormat_Open_Ebu}), kStreamFormat_Open_Ebu, hd, kHuge, 40, true},
      {"Australian columns", Tracks({kStreamFormat_OP_47}), kStreamFormat_OP_47, hd, 24, kHuge, true},
      {"CEA-608 rows", Tracks({kStreamFormat_608_CC1}), kStreamFormat_608_CC1, hd, kHuge, 32, true},
      {"open frame", Tracks({kStreamFormat_Open}), kStreamFormat_Open, {0, 0, kHuge, 1080}, 0, 0, true},
      {"teletext list rows", withHugeRows(kStreamFormat_Teletext_Level1), kStreamFormat_Teletext_Level1, hd, 0, 0,
       true},
      {"EBU list rows", withHugeRows(kStreamFormat_Open_Ebu), kStreamFormat_Open_Ebu, hd, 0, 0, true},
      {"EBU list rows the host's replace", withHugeRows(kStreamFormat_Open_Ebu), kStreamFormat_Open_Ebu, hd, 24, 40,
       false},
      {"the largest grid", Tracks({kStreamFormat_Open_Ebu}), kStreamFormat_Open_Ebu, hd, 1000, 1000, false},
      {"the largest frame", Tracks({kStreamFormat_Open}), kStreamFormat_Open, {0, 0, 32768, 32768}, 0, 0, false},
  };
  std::vector<std::string> log;
  // The sink keeps a reference to log, so each line the library writes can be counted per case.
  kivcore::logging::SetLogSink([&](const std::string& line) { log.push_back(line); });
  for (const Case& c : cases) {
    log.clear();
    // The pointer starts null for every case, so a model that is still null afterwards means that
    // the call was refused.
    std::shared_ptr<CaptioningRenderableModel> model;
    GetModelFromData(c.tracks, kRate, Seconds(2), c.format, model, c.frame, c.rows, c.columns);
    EXPECT_EQ(!model, c.refused) << c.name;
    // A refusal writes exactly one line and a success none. The size has to hold before log[0] is
    // read below.
    ASSERT_EQ(log.size(), c.refused ? 1u : 0u) << c.name;
    if (c.refused) {
      EXPECT_NE(log[0].find("kivcaptioning::GetModelFromData"), std::string::npos) << log[0];
    }
  }
  kivcore::logging::SetLogSink({});
}

TEST(ExportedCaptioningData, AnchorsFollowTheHostsCentreJustifiedFlag) {
  // A long line above a short centred one: one block only when the host's flag is on.
  for (const bool on : {false, true}) {
    kivappsupport::feature::SetFeatureEnabled("CenterJustifiedCaptions", on);
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(Seconds(1));
    caption->SetEndTime(Seconds(3));
    // The 13 letters from column 2 leave 2 columns free on the left and 17 on the right, while
    // "short" from column 13 leaves 13 and 14. The upper line is thus off centre and the lower one
    // as near to it as 5 letters in 32 columns can be.
    caption->AppendCaptionTextParagraph(Line(2, 13, u"thirteen long"));
    caption->AppendCaptionTextParagraph(Line(13, 14, u"short"));
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(kStreamFormat_608_CC1);
    list->InsertCaption(caption);
    // Grouping looks at rows, and 13 and 14 are neighbours, so there is one block with the flag on
    // or off. It is done before the update, which can change the number of paragraphs.
    const auto blocks =
        GroupParagraphsByRows(list->GetMetadata(), caption->GetCaptionTextParagraphs(), kStreamFormat_608_CC1, 32);
    EXPECT_EQ(blocks.size(), 1u);
    UpdateAnchorIDs(kStreamFormat_608_CC1, list);
    // With the flag on, the two lines are joined into one paragraph; with it off they stay apart.
    EXPECT_EQ(caption->GetNumParagraphs(), on ? 1u : 2u) << on;
  }
  kivappsupport::feature::SetFeatureEnabled("CenterJustifiedCaptions", false);
}

}  // namespace
}  // namespace kivcaptioning
