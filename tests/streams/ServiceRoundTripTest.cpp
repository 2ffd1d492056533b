// Random programmes of CEA-708 services encoded as a host encodes them and decoded back from
// the stream, at every rate of the packet table: every caption comes back with its text,
// type, begin and end (within one frame), except where the frames the services share are
// full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cea708/CaptionDistributionPacketLayout.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"
#include "streams/CaptionProgramme.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

constexpr std::int64_t kMs = kivmediatypes::kTicksPerSecond / 1000;

const char16_t* const kWords[] = {u"the",   u"caption",   u"\u266a", u"se\u00f1or",         u"caf\u00e9",
                                  u"\u00bd", u"\u00fcber", u"air",    u"\u00abquote\u00bb", u"\u00a9",
                                  u"\u00bfque?", u"ROLL",   u"paint",  u"WIN,"};

kivcore::UTF16String Line(std::mt19937& random, int words) {
  kivcore::UTF16String text;
  for (int w = 0; w < words; ++w) {
    if (w) text += u' ';
    text += kWords[random() % std::size(kWords)];
  }
  return text;
}

using SourceCaptions = std::vector<std::pair<StreamFormat, std::shared_ptr<Caption>>>;

// Captions of every type (pop-on of one or two rows), 1.5 to 4 s long, 0.6 to 2 s apart.
std::shared_ptr<CaptionList> RandomList(StreamFormat format, std::mt19937& random, SourceCaptions& sources) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const int columns = GetCaptionColumns(format, false);
  std::int64_t at = 1000 + static_cast<std::int64_t>(random() % 500);
  for (int n = 0; n < 12; ++n) {
    auto caption = std::make_shared<Caption>();
    const std::int64_t duration = 1500 + static_cast<std::int64_t>(random() % 2500);
    caption->SetBeginTime(TickTime(at * kMs));
    caption->SetEndTime(TickTime((at + duration) * kMs));
    at += duration + 600 + static_cast<std::int64_t>(random() % 1400);
    const auto type = static_cast<CaptionType>(random() % 5);
    caption->SetCaptionType(type);
    const int column = static_cast<int>(random() % 4);
    if (type == kCaptionType_PopOn && random() % 2) {
      caption->AppendCaptionTextParagraph(testutil::ProgrammeRow(column, 13, columns, Line(random, 3)));
      caption->AppendCaptionTextParagraph(testutil::ProgrammeRow(column, 14, columns, Line(random, 2)));
    } else {
      const int row = type == kCaptionType_PaintOn ? 10 + static_cast<int>(random() % 5) : 14;
      caption->AppendCaptionTextParagraph(testutil::ProgrammeRow(column, row, columns, Line(random, 3)));
    }
    list->InsertCaption(caption);
    sources.emplace_back(format, caption);
  }
  return list;
}

kivcore::UTF16String TextOf(const Caption& caption) {
  kivcore::UTF16String text;
  caption.GetCaptionText(text, false);
  return text;
}

bool Survives(const Caption& source, const CaptionList* decoded, const TickTime& frame) {
  if (!decoded) return false;
  CaptionList::CaptionVector captions;
  decoded->GetCaptions(captions);
  for (const auto& c : captions) {
    if (!c || c->GetCaptionType() != source.GetCaptionType() || TextOf(*c) != TextOf(source)) continue;
    if (std::llabs((c->GetBeginTime() - source.GetBeginTime()).GetTicks()) <= frame.GetTicks() &&
        std::llabs((c->GetEndTime() - source.GetEndTime()).GetTicks()) <= frame.GetTicks()) {
      return true;
    }
  }
  return false;
}

// The captions of the services that do not come back, as "rate service begin" lines.
std::vector<std::string> Lost(const std::vector<StreamFormat>& services, const CDPFrameRate& row, unsigned seed) {
  std::mt19937 random(seed);
  CaptionTrackList tracks;
  SourceCaptions sources;
  for (const StreamFormat service : services) {
    tracks.InsertCaptionList(RandomList(service, random, sources), service, false);
  }
  EncodedStream stream;
  EncodeCaptions(tracks, kStreamFormat_708_Any, row.rate, stream);
  const auto decoded = stream.ConvertToCaptioningDataModel(nullptr);
  std::vector<std::string> lost;
  for (const auto& [service, caption] : sources) {
    if (Survives(*caption, decoded->GetCaptionList(service).get(), TickTime(1, row.rate))) continue;
    const char digit = static_cast<char>(service & 0xFF);
    lost.push_back(std::to_string(row.rate.GetTicksPerFrame()) + " service " + digit + " at " +
                   std::to_string(caption->GetBeginTime().ToSeconds()) + " s");
  }
  return lost;
}

TEST(ServiceRoundTripTest, EachServiceAloneComesBackWhole) {
  for (const CDPFrameRate& row : kCDPFrameRates) {
    for (unsigned s = 0; s < 6; ++s) {
      const auto service = static_cast<StreamFormat>(kStreamFormat_708_Service1 + s);
      for (unsigned seed = 1; seed <= 2; ++seed) {
        const auto lost = Lost({service}, row, seed * 7919 + s);
        EXPECT_TRUE(lost.empty()) << testing::PrintToString(lost);
      }
    }
  }
}

// Six services share a frame's room. Where a frame carries both CEA-608 fields and 31 bytes
// or more of service data, every caption comes back; at 50 to 60 frames per second (17 to 21
// bytes) a few begins or ends go out a frame or two late in frames that are full.
TEST(ServiceRoundTripTest, SixServicesTogetherShareTheFrames) {
  const std::vector<StreamFormat> services{kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                           kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                           kStreamFormat_708_Service5, kStreamFormat_708_Service6};
  for (const CDPFrameRate& row : kCDPFrameRates) {
    std::size_t lost = 0;
    std::vector<std::string> names;
    for (unsigned seed = 1; seed <= 3; ++seed) {
      for (const std::string& name : Lost(services, row, seed * 104729)) {
        ++lost;
        names.push_back(name);
      }
    }
    // 3 programmes of 72 captions at each rate.
    EXPECT_LE(lost, row.mode608 == 1 ? 0u : 8u) << testing::PrintToString(names);
  }
}

}  // namespace
}  // namespace kivcaptioning
