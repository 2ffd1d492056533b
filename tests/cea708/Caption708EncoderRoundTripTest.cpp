// Captions encoded, merged into per-frame packets beside CEA-608 data, read back out of the
// packets and decoded again.
#include <gtest/gtest.h>

#include "cea608/Caption608Encoder.h"
#include "cea708/Caption708Decoder.h"
#include "cea708/Caption708EncoderTestUtil.h"
#include "cea708/Caption708PacketStream.h"
#include "cea708/Caption708TestUtil.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/CaptionDistributionPacketReader.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

// The packets of a track list: CEA-608 and CEA-708 data merged frame by frame.
DataChunkVector EncodePackets(const CaptionTrackList& tracks, const FrameRate& rate) {
  DataChunkVector chunks608, chunks708, packets;
  EXPECT_TRUE(Encode608Captions(tracks, rate, chunks608));
  EXPECT_TRUE(Encode708Captions(tracks, rate, chunks708));
  Captioning708ServiceInfoMap infos;
  for (int s = 0; s < 6; ++s) {
    infos[static_cast<StreamFormat>(kStreamFormat_708_Service1 + s)] = std::make_shared<Captioning708ServiceInfo>();
  }
  TickTime end(0);
  std::uint8_t sequence = 0;
  Mux608And708IntoCDPStream(chunks608, chunks708, infos, rate, TickTime(0), end, sequence, packets);
  return packets;
}

// Every packet is whole: its cc_data holds exactly the rate's count of triplets, its DTVCC
// packet exactly the triplets its header announces, and its blocks stay inside it.
void ExpectWellFormed(const DataChunkVector& packets, const FrameRate& rate) {
  const CDPFrameRate& row = *FindCDPFrameRate(rate);
  for (const DataChunkPtr& packet : packets) {
    SCOPED_TRACE(packet->mTime.ToFrame64(rate));
    detail::ByteSpan cdp;
    ASSERT_EQ(UnwrapCaptionDistributionPacket(packet->mData, cdp), kCDPError_None);
    ASSERT_GT(cdp.size(), 9u);
    ASSERT_EQ(cdp[7], kCDPSection_CCData);
    const std::size_t count = cdp[8] & 0x1F;
    ASSERT_EQ(count, row.ccCount);
    const std::size_t after = 9 + 3 * count;
    ASSERT_LT(after, cdp.size());
    EXPECT_TRUE(cdp[after] == kCDPSection_ServiceInfo || cdp[after] == kCDPSection_Footer);
    BinaryData ccData, dtvcc;
    Captioning708ServiceInfoMap infos;
    ASSERT_EQ(ParseCaptionDistributionPacket(cdp, ccData, infos), kCDPError_None);
    if (Extract608PairsFromCCData(ccData, true, dtvcc) != kCDPError_None) continue;
    const DTVCCPacketHeader header = DTVCCPacketHeader::FromByte(dtvcc[0]);
    EXPECT_EQ(header.DataBytes() + 1, dtvcc.size());
    for (int s = 0; s < 6; ++s) {
      BinaryData data;
      const CDPError error = Extract708ServiceDataFrom708Stream(
          packet->mData, static_cast<StreamFormat>(kStreamFormat_708_Service1 + s), data, infos);
      EXPECT_TRUE(error == kCDPError_None || error == kCDPError_NotCaptionData) << error;
    }
  }
}

std::shared_ptr<CaptionList> Decode(const DataChunkVector& packets, StreamFormat service, bool wide) {
  const DataChunkVector data = testutil::ServiceData(packets, service);
  std::shared_ptr<CaptionList> out;
  const TickTime limit = data.empty() ? TickTime(0) : data.back()->mTime + TickTime(10594584000);
  EXPECT_TRUE(Decode708ServiceCaptions(data, service, limit, wide, false, kCaptioningLanguageCode_English, out));
  return out;
}

std::string PositionText(const Position& p) {
  return testutil::FractionText(p.GetX()) + "," + testutil::FractionText(p.GetY());
}

using Anchor = ParagraphStyleAttributes;

// The anchors with a paragraph cell that suits each; free positioned and unset anchors
// place the window by its top-left corner.
struct Placement {
  Anchor::AnchorID anchor;
  int column;
  int row;
};
const Placement kPlacements[] = {
    {Anchor::kAnchorID_TopLeft, 2, 1},       {Anchor::kAnchorID_TopCenter, 11, 0},
    {Anchor::kAnchorID_TopRight, 19, 2},     {Anchor::kAnchorID_CenterLeft, 0, 7},
    {Anchor::kAnchorID_CenterCenter, 12, 7}, {Anchor::kAnchorID_CenterRight, 20, 6},
    {Anchor::kAnchorID_BottomLeft, 3, 13},   {Anchor::kAnchorID_BottomCenter, 10, 14},
    {Anchor::kAnchorID_BottomRight, 18, 14}, {Anchor::kAnchorID_FreePositioned, 5, 9},
    {Anchor::kAnchorID_Unset, 7, 4},
};
const CaptioningColor kPenColors[] = {
    kCaptioningColor_White,   kCaptioningColor_Red,       kCaptioningColor_Green,
    kCaptioningColor_Blue,    kCaptioningColor_Yellow,    kCaptioningColor_Cyan,
    kCaptioningColor_Magenta, kCaptioningColor_708_White, CaptioningColor(1.0f, 1.0f, 1.0f, kAlphaValue_Translucent),
};
const CaptioningColor kBackgrounds[] = {kCaptioningColor_Transparent, kCaptioningColor_Black,
                                        CaptioningColor(0.0f, 0.0f, 1.0f, kAlphaValue_Translucent)};
const CaptioningColor kFills[] = {kCaptioningColor_Transparent, kCaptioningColor_Black,
                                  CaptioningColor(0.0f, 0.0f, 1.0f, kAlphaValue_Translucent), kCaptioningColor_Red};
constexpr int kCaptionsPerService = 12;

StreamFormat Service(int s) { return static_cast<StreamFormat>(kStreamFormat_708_Service1 + s); }

// Service s, caption k: a placement, pen colours and a window fill that run through their
// lists at different steps; service 6 is wide-screen. A caption every 4 s, for 2 s.
std::shared_ptr<Caption> MatrixCaption(int s, int k, CaptionType type, const FrameRate& rate) {
  const int columns = s == 5 ? 42 : 32;
  const Placement& place = kPlacements[(k + s) % std::size(kPlacements)];
  TextSpanAttributes span;
  span.SetForegroundColor(kPenColors[(k + 2 * s) % std::size(kPenColors)]);
  span.SetBackgroundColor(kBackgrounds[(k + s) % std::size(kBackgrounds)]);
  ParagraphStyleAttributes style;
  style.SetAnchorID(place.anchor);
  style.SetFillColor(kFills[(k + 3 * s) % std::size(kFills)]);
  auto paragraph = testutil::Line708(0, 0, u"Caption " + kivcore::UTF16String(1, char16_t(u'A' + k)) + u" \u00E9\u2122",
                                     style, span);
  // A roll-up line is the base row of its window, which reaches that many rows up.
  const int row = IsRollUp(type) ? std::max(place.row, type - kCaptionType_RollUp2 + 1) : place.row;
  paragraph->SetCaptionPosition(Position(boost::rational<int>(place.column, columns), boost::rational<int>(row, 15)));
  // On frames, and services about 0.3 s apart, so that no service's blocks wait for
  // another's frames.
  const std::int64_t second = (kivmediatypes::kTicksPerSecond + rate.GetTicksPerFrame() / 2) / rate.GetTicksPerFrame();
  const TickTime begin((10 + 4 * k) * second + s * second * 3 / 10, rate);
  return testutil::MakeCaption(begin, begin + TickTime(2 * second, rate), type, {paragraph});
}

class Caption708EncoderRoundTripTest : public testing::TestWithParam<FrameRate> {};

// Every service, caption type, anchor, pen colour and window fill: the packets are whole,
// and each service decodes back to its captions, on their frames, in their cells and colours.
TEST_P(Caption708EncoderRoundTripTest, EveryServiceTypeAnchorColourAndFill) {
  const FrameRate rate = GetParam();
  for (int t = kCaptionType_PopOn; t <= kCaptionType_PaintOn; ++t) {
    const auto type = static_cast<CaptionType>(t);
    SCOPED_TRACE(testutil::TypeText(type));
    CaptionTrackList tracks;
    std::vector<std::vector<std::shared_ptr<Caption>>> expected(6);
    for (int s = 0; s < 6; ++s) {
      auto list = std::make_shared<CaptionList>();
      list->SetStreamFormat(Service(s));
      list->SetIsWideScreen(s == 5);
      for (int k = 0; k < kCaptionsPerService; ++k) {
        expected[s].push_back(MatrixCaption(s, k, type, rate));
        list->InsertCaption(expected[s].back());
      }
      tracks.InsertCaptionList(list, Service(s), false);
    }
    // CEA-608 data in the same frames.
    tracks.InsertCaptionList(std::make_shared<CaptionList>(*tracks.GetCaptionList(Service(0))), kStreamFormat_608_CC1,
                             false);

    const DataChunkVector packets = EncodePackets(tracks, rate);
    ExpectWellFormed(packets, rate);
    for (int s = 0; s < 6; ++s) {
      SCOPED_TRACE(s + 1);
      const auto decoded = Decode(packets, Service(s), s == 5);
      ASSERT_EQ(decoded->GetNumCaptions(), expected[s].size()) << testutil::DumpCaptions(*decoded);
      for (int k = 0; k < kCaptionsPerService; ++k) {
        SCOPED_TRACE(k);
        const Caption& want = *expected[s][k];
        const auto got = decoded->GetCaption(static_cast<std::size_t>(k));
        const auto wantParagraph = want.GetCaptionTextParagraph(0);
        // Where a frame holds 16 bytes of service data, a roll-up window that needs its
        // attributes is defined over two frames and its line starts in the second.
        const CaptioningColor fill = wantParagraph->GetParagraphStyleAttributes().GetFillColor();
        const bool twoFrameWindow = IsRollUp(type) && FindCDPFrameRate(rate)->MaxDTVCCDataBytes() < 19 &&
                                    fill != kCaptioningColor_Black && fill != kCaptioningColor_Transparent;
        EXPECT_EQ(got->GetBeginTime(), want.GetBeginTime() + TickTime(twoFrameWindow ? 1 : 0, rate));
        EXPECT_EQ(got->GetEndTime(), want.GetEndTime());
        EXPECT_EQ(got->GetCaptionType(), type);
        kivcore::UTF16String wantText, gotText;
        want.GetCaptionText(wantText, true);
        got->GetCaptionText(gotText, true);
        EXPECT_EQ(gotText, wantText);
        const auto gotParagraph = got->GetCaptionTextParagraph(0);
        ASSERT_TRUE(gotParagraph);
        EXPECT_EQ(PositionText(gotParagraph->GetCaptionPosition()), PositionText(wantParagraph->GetCaptionPosition()));
        EXPECT_EQ(gotParagraph->GetParagraphStyleAttributes().GetFillColor(),
                  wantParagraph->GetParagraphStyleAttributes().GetFillColor());
        const TextSpanAttributes wantSpan = wantParagraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
        const TextSpanAttributes gotSpan = gotParagraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
        EXPECT_EQ(gotSpan.GetForegroundColor(), wantSpan.GetForegroundColor());
        EXPECT_EQ(gotSpan.GetBackgroundColor(), wantSpan.GetBackgroundColor());
      }
    }
  }
}

// Pop-on captions back to back, a frame apart as CEA-608 decoding gives them: each is built
// in a hidden window while the one before shows, and every one of them reaches the screen.
TEST(Caption708EncoderDecodeTest, HundredPopOnCaptionsAllShow) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  constexpr int kCount = 100;
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_708_Service1);
  for (int i = 0; i < kCount; ++i) {
    const TickTime begin(300 + 60 * i, rate);
    list->InsertCaption(
        testutil::MakeCaption(begin, begin + TickTime(59, rate), kCaptionType_PopOn,
                              {testutil::Line708(4, 12 + i % 3,
                                                 u"Caption " + kivcore::UTF16String(1, char16_t(u'0' + i % 10)) +
                                                     kivcore::UTF16String(1, char16_t(u'A' + i / 10)))}));
  }
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_708_Service1, false);
  const DataChunkVector packets = EncodePackets(tracks, rate);
  ExpectWellFormed(packets, rate);
  const auto decoded = Decode(packets, kStreamFormat_708_Service1, false);
  ASSERT_EQ(decoded->GetNumCaptions(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const auto want = list->GetCaption(static_cast<std::size_t>(i));
    const auto got = decoded->GetCaption(static_cast<std::size_t>(i));
    kivcore::UTF16String wantText, gotText;
    want->GetCaptionText(wantText, true);
    got->GetCaptionText(gotText, true);
    EXPECT_EQ(gotText, wantText);
    // Each is prepared from the end of the one before (DeleteWindows, DefineWindow, text: three
    // frames) and flips on when that is done; the one before stays up until then.
    const TickTime shown = want->GetBeginTime() + TickTime(i == 0 ? 0 : 2, rate);
    EXPECT_EQ(got->GetBeginTime(), shown);
    EXPECT_EQ(got->GetEndTime(), i + 1 < kCount ? want->GetEndTime() + TickTime(3, rate) : want->GetEndTime());
  }
}

// Roll-up lines that go on in one window, and a pop-on caption of two windows, read back
// as they were written.
TEST(Caption708EncoderDecodeTest, RollUpLinesAndTwoWindowPopOn) {
  const FrameRate rate = kivmediatypes::kFrameRate_59_94;
  const auto style = testutil::Anchored(Anchor::kAnchorID_BottomLeft);
  auto rollUp = std::make_shared<CaptionList>();
  rollUp->SetStreamFormat(kStreamFormat_708_Service1);
  for (int i = 0; i < 3; ++i) {
    const TickTime begin(600 + 120 * i, rate);
    rollUp->InsertCaption(
        testutil::MakeCaption(begin, begin + TickTime(118, rate), kCaptionType_RollUp3,
                              {testutil::Line708(0, 14, u"line " + kivcore::UTF16String(1, u'1' + i), style)}));
  }
  auto popOn = std::make_shared<CaptionList>();
  popOn->SetStreamFormat(kStreamFormat_708_Service2);
  popOn->InsertCaption(
      testutil::MakeCaption(TickTime(600, rate), TickTime(720, rate), kCaptionType_PopOn,
                            {testutil::Line708(6, 2, u"top", style), testutil::Line708(2, 13, u"bottom", style)}));
  CaptionTrackList tracks;
  tracks.InsertCaptionList(rollUp, kStreamFormat_708_Service1, false);
  tracks.InsertCaptionList(popOn, kStreamFormat_708_Service2, false);
  const DataChunkVector packets = EncodePackets(tracks, rate);
  ExpectWellFormed(packets, rate);
  EXPECT_EQ(testutil::DumpCaptions(*Decode(packets, kStreamFormat_708_Service1, false)),
            "f300-f360 ru3 |line 1@0,14/15\n"
            "f360-f420 ru3 |line 2@0,14/15\n"
            "f420-f479 ru3 |line 3@0,14/15\n");
  // Service 2's blocks share the frames with service 1's while they have room, the
  // services' commands placed together in time order: its flip, wanted in the frame where
  // service 1 defines its window, goes out in the next frame of 59.94 (10.027 s, between two
  // frames of the dump's 29.97 grid); its DeleteWindows on time.
  EXPECT_EQ(testutil::DumpCaptions(*Decode(packets, kStreamFormat_708_Service2, false)),
            "10.027s-f360 popon |top@3/16,2/15 |bottom@1/16,13/15\n");
}

// At 59.94, where a frame carries 17 bytes of service data, service 1's roll-up line fills
// the frames from its begin while the pop-on captions of services 2 to 4 want their flips
// in the same frame: the services' commands take the frames in the order they are due, so
// every caption shows within a frame of its begin (placed service by service, the flips
// waited for service 1's line and service 4 showed four frames late).
TEST(Caption708EncoderDecodeTest, ServicesDueTogetherTakeTheFramesInTurn) {
  const FrameRate rate = kivmediatypes::kFrameRate_59_94;
  const auto style = testutil::Anchored(Anchor::kAnchorID_BottomLeft);
  CaptionTrackList tracks;
  for (int s = 0; s < 4; ++s) {
    const auto service = static_cast<StreamFormat>(kStreamFormat_708_Service1 + s);
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(service);
    list->InsertCaption(testutil::MakeCaption(
        TickTime(600, rate), TickTime(720, rate), s == 0 ? kCaptionType_RollUp2 : kCaptionType_PopOn,
        {testutil::Line708(0, 14, s == 0 ? u"a first line that fills frames" : u"pop", style)}));
    tracks.InsertCaptionList(list, service, false);
  }
  const DataChunkVector packets = EncodePackets(tracks, rate);
  ExpectWellFormed(packets, rate);
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s + 1);
    const auto decoded = Decode(packets, static_cast<StreamFormat>(kStreamFormat_708_Service1 + s), false);
    ASSERT_EQ(decoded->GetNumCaptions(), 1u);
    CaptionList::CaptionVector captions;
    decoded->GetCaptions(captions);
    EXPECT_LE(captions[0]->GetBeginTime().ToFrame64(rate) - 600, 1);
    EXPECT_LE(captions[0]->GetEndTime().ToFrame64(rate) - 720, 1);
  }
}

// A pop-on caption goes at its end though a roll-up caption follows, and a paint-on caption
// after the roll-up one reads back as paint-on.
TEST(Caption708EncoderDecodeTest, EachCaptionKeepsItsEndAndItsType) {
  const FrameRate rate = kivmediatypes::kFrameRate_29_97;
  const auto style = testutil::Anchored(Anchor::kAnchorID_BottomLeft);
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_708_Service1);
  list->InsertCaption(testutil::MakeCaption(TickTime(30, rate), TickTime(90, rate), kCaptionType_PopOn,
                                            {testutil::Line708(0, 14, u"pop", style)}));
  list->InsertCaption(testutil::MakeCaption(TickTime(135, rate), TickTime(180, rate), kCaptionType_RollUp2,
                                            {testutil::Line708(0, 14, u"roll", style)}));
  list->InsertCaption(testutil::MakeCaption(TickTime(210, rate), TickTime(270, rate), kCaptionType_PaintOn,
                                            {testutil::Line708(0, 12, u"paint", style)}));
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_708_Service1, false);
  EXPECT_EQ(testutil::DumpCaptions(*Decode(EncodePackets(tracks, rate), kStreamFormat_708_Service1, false)),
            "f30-f90 popon |pop@0,14/15\n"
            "f135-f180 ru2 |roll@0,14/15\n"
            "f210-f270 painton |paint@0,4/5\n");
}

INSTANTIATE_TEST_SUITE_P(EveryRate, Caption708EncoderRoundTripTest,
                         testing::Values(kivmediatypes::kFrameRate_23_976, kivmediatypes::kFrameRate_24,
                                         kivmediatypes::kFrameRate_25, kivmediatypes::kFrameRate_29_97,
                                         kivmediatypes::kFrameRate_30, kivmediatypes::kFrameRate_50,
                                         kivmediatypes::kFrameRate_59_94, kivmediatypes::kFrameRate_60),
                         [](const testing::TestParamInfo<FrameRate>& info) {
                           return "Ticks" + std::to_string(info.param.GetTicksPerFrame());
                         });

}  // namespace
}  // namespace kivcaptioning
