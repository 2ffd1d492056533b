// Random programmes encoded as a host encodes them (EncodeCaptions) and read back as a host
// reads them (EncodedStream::ConvertToCaptioningDataModel), in every family of channels and
// services at every packet-table rate: how many captions come back with their text, type and
// times.
#include <gtest/gtest.h>

#include <iostream>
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

// The expected figures: raise them as the decoders and encoders improve. What keeps a family
// below 100 is in kLimits: every lost caption must be one of those.
const std::vector<Family>& Families() {
  static const std::vector<Family> families{
      {"CC1..CC4 together", kAll608, kStreamFormat_608_Any, 100},
      {"CC1 alone", {kStreamFormat_608_CC1}, kStreamFormat_608_Any, 100},
      {"CC2 alone", {kStreamFormat_608_CC2}, kStreamFormat_608_Any, 100},
      {"CC3 alone", {kStreamFormat_608_CC3}, kStreamFormat_608_Any, 100},
      {"CC4 alone", {kStreamFormat_608_CC4}, kStreamFormat_608_Any, 100},
      {"CC1 in a CEA-708 stream", {kStreamFormat_608_CC1}, kStreamFormat_708_Any, 100},
      {"services 1 to 6 together", kAll708, kStreamFormat_708_Any, 100},
      {"service 1 alone", {kStreamFormat_708_Service1}, kStreamFormat_708_Any, 100},
      {"service 2 alone", {kStreamFormat_708_Service2}, kStreamFormat_708_Any, 100},
      {"service 3 alone", {kStreamFormat_708_Service3}, kStreamFormat_708_Any, 100},
      {"service 4 alone", {kStreamFormat_708_Service4}, kStreamFormat_708_Any, 100},
      {"service 5 alone", {kStreamFormat_708_Service5}, kStreamFormat_708_Any, 100},
      {"service 6 alone", {kStreamFormat_708_Service6}, kStreamFormat_708_Any, 100},
      {"CEA-608 and CEA-708 together", Join(kAll608, kAll708), kStreamFormat_708_Any, 99.9},
  };
  return families;
}

// Where a caption may come back up to three frames off.
const std::vector<testutil::KnownLimit> kLimits{
    // Two channels of a field: one pair a field and sample, and a code the other channel's
    // code holds moves a whole sample (40 ms at 50 fps, coarser than the frame allowed).
    {"50", true, "two channels of field 2 want one sample"},
    {"59.94", true, "two channels of field 1 want one sample"},
};

// Encodes the family's programmes at a rate and counts what comes back.
void RoundTrip(const Family& family, const FrameRate& rate, std::uint64_t seed, testutil::ProgrammeTally& tally) {
  const CaptionTrackList tracks = testutil::RandomProgrammes(family.formats, rate, seed, kSeconds);
  EncodedStream stream;
  EncodeCaptions(tracks, family.encodeAs, rate, stream);
  const auto decoded = stream.ConvertToCaptioningDataModel(nullptr);
  testutil::CountCameBack(tracks, decoded.get(), rate, tally);
}

TEST(BroadcastRoundTripTest, EveryFamilyAtEveryRate) {
  std::uint64_t seed = 2026;
  for (const Family& family : Families()) {
    testutil::ProgrammeTally tally;
    for (const FrameRate& rate : testutil::PacketTableRates()) RoundTrip(family, rate, seed++, tally);
    const double share = tally.sent == 0 ? 0 : 100.0 * double(tally.back) / double(tally.sent);
    std::cout << "[round trip] " << family.name << ": " << tally.back << " of " << tally.sent << " (" << share
              << "%)\n";
    EXPECT_GE(share, family.expected) << family.name << " lost:\n" << tally.lost;
    std::vector<std::size_t> perLimit;
    EXPECT_EQ(testutil::UnexplainedLosses(tally, kLimits, perLimit), "") << family.name << " lost:\n" << tally.lost;
    for (std::size_t i = 0; i < kLimits.size(); ++i) {
      if (perLimit[i] != 0) {
        std::cout << "    " << perLimit[i] << " at " << kLimits[i].rate << " fps: " << kLimits[i].reason << "\n";
      }
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
