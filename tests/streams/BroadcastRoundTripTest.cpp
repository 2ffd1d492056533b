// Random programmes encoded as a host encodes them (EncodeCaptions) and read back as a host
// reads them (EncodedStream::ConvertToCaptioningDataModel), in every family of channels and
// services at every packet-table rate: how many captions come back with their text, type and
// times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"
#include "streams/BroadcastRoundTripGenerator.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;

constexpr StreamFormat kCC[] = {kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                kStreamFormat_608_CC4};
constexpr StreamFormat kServices[] = {kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                      kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                      kStreamFormat_708_Service5, kStreamFormat_708_Service6};
constexpr std::int64_t kSeconds = 120;

struct Family {
  const char* name;
  std::vector<StreamFormat> formats;
  StreamFormat encodeAs;
  // The share of captions, in percent, that must come back; 100 is the goal everywhere.
  double expected;
};

std::vector<StreamFormat> Join(std::vector<StreamFormat> a, const std::vector<StreamFormat>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<StreamFormat> kAll608(std::begin(kCC), std::end(kCC));
const std::vector<StreamFormat> kAll708(std::begin(kServices), std::end(kServices));

// The expected figures: raise them as the decoders and encoders improve. Below 100 today:
// at 50 fps the CEA-608 pairs of CC1 inside a CEA-708 stream come back two to six frames
// late (every caption of that rate, in both families that carry it), and the CEA-708
// services lose captions at every rate.
const std::vector<Family>& Families() {
  static const std::vector<Family> families{
      {"CC1..CC4 together", kAll608, kStreamFormat_608_Any, 100},
      {"CC1 alone", {kStreamFormat_608_CC1}, kStreamFormat_608_Any, 100},
      {"CC2 alone", {kStreamFormat_608_CC2}, kStreamFormat_608_Any, 100},
      {"CC3 alone", {kStreamFormat_608_CC3}, kStreamFormat_608_Any, 100},
      {"CC4 alone", {kStreamFormat_608_CC4}, kStreamFormat_608_Any, 100},
      {"CC1 in a CEA-708 stream", {kStreamFormat_608_CC1}, kStreamFormat_708_Any, 88},
      {"services 1 to 6 together", kAll708, kStreamFormat_708_Any, 57},
      {"service 1 alone", {kStreamFormat_708_Service1}, kStreamFormat_708_Any, 62},
      {"service 2 alone", {kStreamFormat_708_Service2}, kStreamFormat_708_Any, 64},
      {"service 3 alone", {kStreamFormat_708_Service3}, kStreamFormat_708_Any, 61},
      {"service 4 alone", {kStreamFormat_708_Service4}, kStreamFormat_708_Any, 61},
      {"service 5 alone", {kStreamFormat_708_Service5}, kStreamFormat_708_Any, 63},
      {"service 6 alone", {kStreamFormat_708_Service6}, kStreamFormat_708_Any, 61},
      {"CEA-608 and CEA-708 together", Join(kAll608, kAll708), kStreamFormat_708_Any, 70},
  };
  return families;
}

bool Is608(StreamFormat format) { return format >= kStreamFormat_608_CC1 && format <= kStreamFormat_608_CC4; }

// One frame: of the CEA-608 grid (never finer than 29.97) for the CEA-608 channels, of the
// rate for the services.
std::int64_t Tolerance(StreamFormat format, const FrameRate& rate) {
  const std::int64_t frame = rate.GetTicksPerFrame();
  return Is608(format) ? std::max(frame, kivmediatypes::kFrameRate_29_97.GetTicksPerFrame()) : frame;
}

std::string Describe(const Caption& caption) {
  std::ostringstream out;
  static const char* const kTypes[] = {"pop-on", "roll-up 2", "roll-up 3", "roll-up 4", "paint-on"};
  const auto seconds = [](const kivmediatypes::TickTime& t) { return double(t.GetTicks()) / kivmediatypes::kTicksPerSecond; };
  out << kTypes[static_cast<int>(caption.GetCaptionType()) % 5] << " " << seconds(caption.GetBeginTime()) << "-"
      << seconds(caption.GetEndTime()) << " \"" << kivcore::string::UTF16to8(testutil::ProgrammeText(caption)) << '"';
  return out.str();
}

// The decoded caption that begins nearest the time.
CaptionList::CaptionPtr Nearest(const CaptionList& list, const kivmediatypes::TickTime& time) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  CaptionList::CaptionPtr nearest;
  std::int64_t best = 0;
  for (const auto& caption : captions) {
    const std::int64_t d = std::abs(caption->GetBeginTime().GetTicks() - time.GetTicks());
    if (!nearest || d < best) {
      nearest = caption;
      best = d;
    }
  }
  return nearest;
}

struct Tally {
  std::size_t sent = 0;
  std::size_t back = 0;
  std::string lost;
};

// Encodes the family's programmes at a rate and counts what comes back.
void RoundTrip(const Family& family, const FrameRate& rate, std::uint64_t seed, Tally& tally) {
  CaptionTrackList tracks;
  for (std::size_t i = 0; i < family.formats.size(); ++i) {
    tracks.InsertCaptionList(testutil::RandomProgramme(family.formats[i], rate, seed + 7919 * i, kSeconds),
                             family.formats[i], false);
  }
  EncodedStream stream;
  EncodeCaptions(tracks, family.encodeAs, rate, stream);
  const auto decoded = stream.ConvertToCaptioningDataModel(nullptr);
  for (StreamFormat format : family.formats) {
    const auto sent = tracks.GetCaptionList(format);
    const auto got = decoded ? decoded->GetCaptionList(format) : nullptr;
    CaptionList::CaptionVector captions;
    sent->GetCaptions(captions);
    for (const auto& caption : captions) {
      ++tally.sent;
      if (got && testutil::CameBack(*caption, *got, Tolerance(format, rate))) {
        ++tally.back;
      } else {
        tally.lost += "  " + testutil::RateName(rate) + " " + kivcore::string::UTF16to8(GetShortStreamFormatLabel(format)) +
                      " " + Describe(*caption) + "\n";
        if (const auto nearest = got ? Nearest(*got, caption->GetBeginTime()) : nullptr) {
          tally.lost += "      came back nearest: " + Describe(*nearest) + "\n";
        }
      }
    }
  }
}

TEST(BroadcastRoundTripTest, EveryFamilyAtEveryRate) {
  std::uint64_t seed = 2026;
  for (const Family& family : Families()) {
    Tally tally;
    for (const FrameRate& rate : testutil::PacketTableRates()) RoundTrip(family, rate, seed++, tally);
    const double share = tally.sent == 0 ? 0 : 100.0 * double(tally.back) / double(tally.sent);
    std::cout << "[round trip] " << family.name << ": " << tally.back << " of " << tally.sent << " (" << share
              << "%)\n";
    EXPECT_GE(share, family.expected) << family.name << " lost:\n" << tally.lost;
  }
}

}  // namespace
}  // namespace kivcaptioning
