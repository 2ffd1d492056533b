#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/ScreenDump.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/CaptioningData.h"
#include "streams/CaptionProgramme.h"
#include "streams/CaptioningDataInternal.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::DumpModel;
using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;

const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_29_97;
const kivcore::geom::RectT<int> kFrame{0, 0, 1920, 1080};

TickTime Frame(std::int64_t n) { return TickTime(n, kRate); }
TickTime Seconds(std::int64_t s) { return TickTime(s * kivmediatypes::kTicksPerSecond); }

kivcore::utility::Guid Hash(const ModelPtr& model) {
  return model ? model->CalculateHash(kFrame, {0.0f, 0.0f}) : kivcore::utility::Guid();
}

// The host's grid: 32 columns, as a narrow CEA-708 list has.
constexpr int kColumns = 32;

ModelPtr Fresh(const CaptionTrackList& tracks, StreamFormat format, const TickTime& time) {
  ModelPtr model;
  GetModelFromData(tracks, kRate, time, format, model, kFrame, 0, kColumns);
  return model;
}

// Every frame of the programme, one model stepped from frame to frame against one built
// fresh at each frame, for a host's grid of `rows` by `columns`.
void ExpectSteppingEqualsFresh(const CaptionTrackList& tracks, StreamFormat format, std::int64_t frames,
                               int rows = 0, int columns = kColumns) {
  ModelPtr stepped;
  int failures = 0;
  for (std::int64_t frame = 0; frame < frames && failures < 3; ++frame) {
    GetModelFromData(tracks, kRate, Frame(frame), format, stepped, kFrame, rows, columns);
    ModelPtr fresh;
    GetModelFromData(tracks, kRate, Frame(frame), format, fresh, kFrame, rows, columns);
    if (Hash(stepped) == Hash(fresh)) continue;
    ++failures;
    ADD_FAILURE() << "frame " << frame << "\nstepped:\n"
                  << (stepped ? DumpModel(*stepped) : "none") << "fresh:\n"
                  << (fresh ? DumpModel(*fresh) : "none");
  }
}

TEST(ModelFromDataTest, A608ModelIsMadeForTheFormatAndTime) {
  const auto tracks = testutil::MakeProgramme(kStreamFormat_608_CC1, 20);
  ModelPtr model;
  GetModelFromData(tracks, kRate, Frame(80), kStreamFormat_608_CC1, model, kFrame, 0, 0);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetStreamFormat(), kStreamFormat_608_CC1);
  EXPECT_EQ(model->GetTimeOffset(), Frame(80));
  EXPECT_EQ(model->GetMaxColumns(), 32);
  EXPECT_EQ(DumpModel(*model),
            "[0 hidden]\n[1 shown]\n13|... 0 pop-on caption\n14|..... on two rows\n[2 hidden]\n"
            "[3 hidden]\n[4 hidden]\n[5 hidden]\n[6 hidden]\n");
}

// The first frame from `from` on at which the roll-up caption shows more than before.
std::int64_t FrameWithNewText(const CaptionTrackList& tracks, std::int64_t from) {
  std::string before = DumpModel(*Fresh(tracks, kStreamFormat_608_CC1, Frame(from)));
  for (std::int64_t frame = from + 1;; ++frame) {
    const std::string now = DumpModel(*Fresh(tracks, kStreamFormat_608_CC1, Frame(frame)));
    if (now != before) return frame;
  }
}

TEST(ModelFromDataTest, AskingAgainForTheSameTimePlaysNothingAgain) {
  const auto tracks = testutil::MakeProgramme(kStreamFormat_608_CC1, 20);
  // Caption 1 rolls up from 4 s: a frame at which characters arrive.
  const std::int64_t frame = FrameWithNewText(tracks, 4 * 30);
  ModelPtr model;
  GetModelFromData(tracks, kRate, Frame(frame), kStreamFormat_608_CC1, model, kFrame, 0, 0);
  const std::string once = DumpModel(*model);
  const auto* same = model.get();
  for (int redraw = 0; redraw < 3; ++redraw) {
    GetModelFromData(tracks, kRate, Frame(frame), kStreamFormat_608_CC1, model, kFrame, 0, 0);
  }
  EXPECT_EQ(model.get(), same);
  EXPECT_EQ(DumpModel(*model), once);
}

TEST(ModelFromDataTest, GoingBackRebuildsTheEarlierScreen) {
  const auto tracks = testutil::MakeProgramme(kStreamFormat_608_CC1, 30);
  const std::int64_t early = FrameWithNewText(tracks, 4 * 30);
  const std::int64_t late = FrameWithNewText(tracks, early);
  ModelPtr model;
  GetModelFromData(tracks, kRate, Frame(late), kStreamFormat_608_CC1, model, kFrame, 0, 0);
  GetModelFromData(tracks, kRate, Frame(early), kStreamFormat_608_CC1, model, kFrame, 0, 0);
  EXPECT_EQ(DumpModel(*model), DumpModel(*Fresh(tracks, kStreamFormat_608_CC1, Frame(early))));
  EXPECT_EQ(model->GetTimeOffset(), Frame(early));
  // Far back, and far ahead again.
  for (std::int64_t frame : {std::int64_t{2 * 30}, std::int64_t{25 * 30}, std::int64_t{9 * 30}}) {
    GetModelFromData(tracks, kRate, Frame(frame), kStreamFormat_608_CC1, model, kFrame, 0, 0);
    EXPECT_EQ(Hash(model), Hash(Fresh(tracks, kStreamFormat_608_CC1, Frame(frame)))) << frame;
  }
}

TEST(ModelFromDataTest, TheInternalStepGoesOnFromTheModelsTimeOnly) {
  const auto tracks = testutil::MakeProgramme(kStreamFormat_608_CC1, 30);
  EncodedStream stream;
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kRate, stream);
  const TickTime first = Frame(FrameWithNewText(tracks, 4 * 30));
  const TickTime second = Frame(FrameWithNewText(tracks, first.ToFrame64(kRate)));
  ModelPtr continued;
  GetModelFromDataInternal(stream, first, kStreamFormat_608_CC1, TickTime(0), continued);
  ASSERT_TRUE(continued);
  EXPECT_EQ(continued->GetTimeOffset(), first);

  // Going on reads only the chunks after the model's time: a stream without the earlier
  // ones gives the same screen.
  EncodedStream later = stream;
  later.ConstrainData(first + TickTime(1), kCaptionList_OpenEndTime);
  ModelPtr fromLater = continued->Clone();
  fromLater->SetStreamFormat(kStreamFormat_608_CC1);
  fromLater->SetTimeOffset(first);
  GetModelFromDataInternal(stream, second, kStreamFormat_608_CC1, TickTime(0), continued);
  GetModelFromDataInternal(later, second, kStreamFormat_608_CC1, TickTime(0), fromLater);
  ModelPtr fresh;
  GetModelFromDataInternal(stream, second, kStreamFormat_608_CC1, TickTime(0), fresh);
  EXPECT_EQ(DumpModel(*continued), DumpModel(*fresh));
  EXPECT_EQ(DumpModel(*fromLater), DumpModel(*fresh));

  // A read point after the model's time: the model is built again from there, as the
  // stream need not hold what lies between.
  const TickTime far = Seconds(25);
  const TickTime readPoint = FindModelDataReadPoint(tracks, kStreamFormat_608_CC1, far, kRate);
  ASSERT_GT(readPoint, second);
  EncodedStream around;
  TickTime from, to;
  ASSERT_TRUE(Encode608AroundTime(tracks, kRate, far, around, from, to));
  ModelPtr rebuilt;
  GetModelFromDataInternal(around, far, kStreamFormat_608_CC1, readPoint, continued);
  GetModelFromDataInternal(around, far, kStreamFormat_608_CC1, readPoint, rebuilt);
  EXPECT_EQ(Hash(continued), Hash(rebuilt));
}

TEST(ModelFromDataTest, CEA608PairsInsideCEA708PacketsGiveTheSameScreen) {
  const auto tracks = testutil::MakeProgramme(kStreamFormat_608_CC1, 12);
  EncodedStream pairs;
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kRate, pairs);
  DataChunkVector chunks, packets;
  pairs.GetData(chunks);
  for (const auto& chunk : chunks) {
    BinaryData packet;
    ASSERT_TRUE(Encode708StreamFrom608CC(chunk->mData, chunk->mTime, kRate, packet));
    packets.push_back(DataChunkPtr(new DataChunk(chunk->mTime, packet)));
  }
  EncodedStream wrapped;
  wrapped.SetData(kStreamFormat_708_Any, packets);
  for (int seconds : {2, 5, 8, 11}) {
    ModelPtr fromPairs, fromPackets;
    GetModelFromDataInternal(pairs, Seconds(seconds), kStreamFormat_608_CC1, TickTime(0), fromPairs);
    GetModelFromDataInternal(wrapped, Seconds(seconds), kStreamFormat_608_CC1, TickTime(0), fromPackets);
    EXPECT_EQ(DumpModel(*fromPackets), DumpModel(*fromPairs)) << seconds;
  }
  // A CEA-708 service has no data in these packets; no chunks, but a model all the same.
  ModelPtr service;
  GetModelFromDataInternal(wrapped, Seconds(5), kStreamFormat_708_Service1, TickTime(0), service);
  ASSERT_TRUE(service);
  EXPECT_EQ(service->GetStreamFormat(), kStreamFormat_708_Service1);
}

TEST(ModelFromDataTest, A708ListIsShownAtTheHostsScreenWidth) {
  auto tracks = testutil::MakeProgramme(kStreamFormat_708_Service1, 12);
  tracks.GetCaptionList(kStreamFormat_708_Service1)->SetIsWideScreen(true);
  for (const int columns : {32, 42}) {
    ModelPtr model;
    GetModelFromData(tracks, kRate, Seconds(2), kStreamFormat_708_Service1, model, kFrame, 0, columns);
    ASSERT_TRUE(model) << columns;
    EXPECT_EQ(model->GetMaxColumns(), columns);
    EXPECT_NE(DumpModel(*model).find("0 pop-on caption"), std::string::npos) << columns;
  }
}

TEST(ModelFromDataTest, EachFamilyGoesToItsBuilder) {
  const auto open = testutil::MakeProgramme(kStreamFormat_Open, 12);
  ModelPtr model;
  GetModelFromData(open, kRate, Seconds(2), kStreamFormat_Open, model, kFrame, 0, 0);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetVideoSize(), (kivcore::geom::PointT<int>{1920, 1080}));
  EXPECT_TRUE(model->GetWindow(0)->GetVisible());

  auto teletextList = testutil::MakeProgrammeList(kStreamFormat_Teletext_Level1, 12);
  CaptioningMetadata metadata = teletextList->GetMetadata();
  metadata.SetMaxNumberOfRow(24);
  metadata.SetMaxCharactersInRow(40);
  teletextList->SetMetadata(metadata);
  CaptionTrackList teletext;
  teletext.InsertCaptionList(teletextList, kStreamFormat_Teletext_Level1, false);
  model.reset();
  // The teletext grid comes from the list, whatever the host's rows and columns.
  GetModelFromData(teletext, kRate, Seconds(2), kStreamFormat_Teletext_Level1, model, kFrame, 11, 22);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetMaxRows(), 24);
  EXPECT_EQ(model->GetMaxColumns(), 40);

  const auto ebu = testutil::MakeProgramme(kStreamFormat_Open_Ebu, 12);
  model.reset();
  GetModelFromData(ebu, kRate, Seconds(2), kStreamFormat_Open_Ebu, model, kFrame, 20, 30);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetMaxRows(), 20);
  EXPECT_EQ(model->GetMaxColumns(), 30);

  // No family: the model stays as it is, also when there is none.
  ModelPtr none;
  GetModelFromData(open, kRate, Seconds(2), kStreamFormat_Undefined, none, kFrame, 0, 0);
  EXPECT_FALSE(none);
  const auto before = Hash(model);
  GetModelFromData(open, kRate, Seconds(2), kStreamFormat_Undefined, model, kFrame, 0, 0);
  EXPECT_EQ(Hash(model), before);
  // No CEA-608 captions near the time: nothing changes either.
  GetModelFromData(open, kRate, Seconds(2), kStreamFormat_608_CC1, none, kFrame, 0, 0);
  EXPECT_FALSE(none);
}

TEST(ModelFromDataTest, SteppingThroughA608ProgrammeEqualsFreshModels) {
  ExpectSteppingEqualsFresh(testutil::MakeProgramme(kStreamFormat_608_CC1, 600), kStreamFormat_608_CC1, 600 * 30);
}

// Each CEA-708 frame encodes and decodes some twenty seconds of packets, twice; the
// sanitizers' build, which checks the memory use rather than the screens, steps one minute.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t k708ProgrammeSeconds = 60;
#else
constexpr std::int64_t k708ProgrammeSeconds = 600;
#endif

TEST(ModelFromDataTest, SteppingThroughA708ProgrammeEqualsFreshModels) {
  ExpectSteppingEqualsFresh(testutil::MakeProgramme(kStreamFormat_708_Service1, k708ProgrammeSeconds),
                            kStreamFormat_708_Service1, k708ProgrammeSeconds * 30);
}

// The programme with each caption's text in colours of its own, which the builders carry in
// the model's pen after the caption.
CaptionTrackList ColouredProgramme(StreamFormat format, std::int64_t seconds) {
  const CaptioningColor colours[] = {kCaptioningColor_Yellow, kCaptioningColor_Cyan, kCaptioningColor_Red,
                                     kCaptioningColor_Green};
  const auto list = testutil::MakeProgrammeList(format, seconds);
  for (std::size_t n = 0; n < list->GetNumCaptions(); ++n) {
    for (const auto& paragraph : list->GetCaption(n)->GetCaptionTextParagraphs()) {
      CaptionTextParagraph::SpanList spans;
      paragraph->GetCaptionTextSpans(spans);
      for (const auto& span : spans) {
        TextSpanAttributes style = span->GetTextSpanStyleAttributes();
        style.SetForegroundColor(colours[n % 4]);
        style.SetBackgroundColor(colours[(n + 1) % 4]);
        span->SetTextSpanStyleAttributes(style);
      }
    }
  }
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, format, false);
  return tracks;
}

// The formats laid out directly: a model reused from frame to frame forgets the caption
// before, so at every moment (an empty one too) it hashes as a fresh model does.
TEST(ModelFromDataTest, SteppingThroughALaidOutProgrammeEqualsFreshModels) {
  struct Case {
    StreamFormat format;
    int rows;
    int columns;
  };
  for (const Case& c : {Case{kStreamFormat_Teletext_Level1, 0, 0}, Case{kStreamFormat_Teletext_Level2, 0, 0},
                        Case{kStreamFormat_Open_Ebu, 24, 40}, Case{kStreamFormat_OP_42, 24, 40},
                        Case{kStreamFormat_OP_47, 24, 40}, Case{kStreamFormat_Open, 0, 0}}) {
    SCOPED_TRACE(c.format);
    ExpectSteppingEqualsFresh(ColouredProgramme(c.format, 60), c.format, 60 * 30, c.rows, c.columns);
  }
}

}  // namespace
}  // namespace kivcaptioning
