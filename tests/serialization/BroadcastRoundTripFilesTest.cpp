// The random broadcast programmes written as SCC (CC1 to CC4) and MCC (CC1 to CC4 with
// services 1 to 6, at every rate of the packet table that MCC names: all but 23.976) through the library's writers and
// read back through its readers: how many captions come back with their text, type and
// times. With KIV_BROADCAST_FILES set to a folder, the files stay there with a list of the
// captions sent beside each, for other decoders to read (scripts/check-broadcast-files.sh),
// and beside them the same programmes without CC2 and CC4, for decoders that take every
// code of a field as one channel's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "serialization/CaptionDataFileTestUtil.h"
#include "serialization/CpcVancFileParser.h"
#include "serialization/CpcVancFileWriter.h"
#include "serialization/ScenaristFileParser.h"
#include "serialization/ScenaristFileWriter.h"
#include "serialization/ScratchFolder.h"
#include "streams/BroadcastRoundTripGenerator.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TimeDisplay;

constexpr std::int64_t kSeconds = 120;
const std::vector<StreamFormat> kChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                          kStreamFormat_608_CC4};
const std::vector<StreamFormat> kServices{kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                          kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                          kStreamFormat_708_Service5, kStreamFormat_708_Service6};

struct FileCase {
  const char* name;  // of the file written
  FrameRate rate;
  int display;
  bool mcc;
  // The share of captions, in percent, that must come back: CEA-608 and CEA-708 apart.
  double expected608;
  double expected708;
};

// The expected figures: raise them as the decoders and encoders improve. What keeps a file
// below 100 is in kLimits: every lost caption must be one of those.
const FileCase kFiles[] = {
    {"programme-2997.scc", kivmediatypes::kFrameRate_29_97, kivmediatypes::kTimeDisplay_30DropTimecode, false, 100, 0},
    {"programme-24.mcc", kivmediatypes::kFrameRate_24, kivmediatypes::kTimeDisplay_24Timecode, true, 100, 100},
    {"programme-25.mcc", kivmediatypes::kFrameRate_25, kivmediatypes::kTimeDisplay_25Timecode, true, 100, 100},
    {"programme-2997.mcc", kivmediatypes::kFrameRate_29_97, kivmediatypes::kTimeDisplay_30DropTimecode, true, 100, 100},
    {"programme-30.mcc", kivmediatypes::kFrameRate_30, kivmediatypes::kTimeDisplay_30Timecode, true, 100, 100},
    {"programme-50.mcc", kivmediatypes::kFrameRate_50, kivmediatypes::kTimeDisplay_50Timecode, true, 99, 99.4},
    {"programme-5994.mcc", kivmediatypes::kFrameRate_59_94, kivmediatypes::kTimeDisplay_60DropTimecode, true, 100, 100},
    {"programme-60.mcc", kivmediatypes::kFrameRate_60, kivmediatypes::kTimeDisplay_60Timecode, true, 100, 100},
};

// Where a caption may come back up to three frames off (see the round trips through streams).
const std::vector<testutil::KnownLimit> kLimits{
    {"50", true, "two channels of field 2 want one sample"},
    // A frame carries 21 bytes of service data at 50 fps: where several services' commands
    // are due together, one service's first text waits for room.
    {"50", false, "the frame's service data is full"},
};

// One line a caption: format, begin and end in seconds, type, text (paragraphs split by '|').
void WriteList(const CaptionTrackList& tracks, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  testutil::ForEachCaption(tracks, [&out](StreamFormat format, const Caption& caption) {
    out << kivcore::string::UTF16to8(GetShortStreamFormatLabel(format)) << '\t'
        << double(caption.GetBeginTime().GetTicks()) / kivmediatypes::kTicksPerSecond << '\t'
        << double(caption.GetEndTime().GetTicks()) / kivmediatypes::kTicksPerSecond << '\t'
        << static_cast<int>(caption.GetCaptionType()) << '\t'
        << kivcore::string::UTF16to8(testutil::ProgrammeText(caption)) << '\n';
  });
}

// Writes the tracks as the case's kind of file.
template <class Writer>
bool WriteAs(const FileCase& file, const CaptionTrackList& tracks, const kivcore::filesupport::File& out) {
  Writer writer(out);
  return writer.SetTimeDisplayFormat(TimeDisplay(file.display)) &&
         writer.EncodeAndWriteCaptions(tracks, testutil::kFrameWidth, testutil::kFrameHeight);
}

bool Write(const FileCase& file, const CaptionTrackList& tracks, const kivcore::filesupport::File& out) {
  return file.mcc ? WriteAs<CpcVancFileWriter>(file, tracks, out) : WriteAs<ScenaristFileWriter>(file, tracks, out);
}

// The tracks with only CC1 and CC3 of the CEA-608 channels: for decoders that read one
// channel a field.
CaptionTrackList OneChannelAField(const CaptionTrackList& tracks) {
  CaptionTrackList out;
  CaptionTrackList::TrackMap lists;
  (void)tracks.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    if (format != kStreamFormat_608_CC2 && format != kStreamFormat_608_CC4) out.InsertCaptionList(list, format, false);
  }
  return out;
}

class BroadcastRoundTripFilesTest : public testutil::ScratchFolder {};

TEST_F(BroadcastRoundTripFilesTest, ProgrammesWrittenAsSccAndMccReadBack) {
  const char* keep = std::getenv("KIV_BROADCAST_FILES");
  std::uint64_t seed = 4052;
  for (const FileCase& file : kFiles) {
    SCOPED_TRACE(file.name);
    std::vector<StreamFormat> formats = kChannels;
    if (file.mcc) formats.insert(formats.end(), kServices.begin(), kServices.end());
    const CaptionTrackList tracks = testutil::RandomProgrammes(formats, file.rate, seed++, kSeconds);
    const auto out = FileNamed(file.name);
    bool ok = false;
    CaptionTrackList again;
    ASSERT_TRUE(Write(file, tracks, out));
    if (file.mcc) {
      again = testutil::ReadFile<CpcVancFileParser>(out, ok);
    } else {
      again = testutil::ReadFile<ScenaristFileParser>(out, ok);
    }
    ASSERT_TRUE(ok);
    for (const bool cea608 : {true, false}) {
      if (!cea608 && !file.mcc) continue;
      CaptionTrackList sent;
      for (StreamFormat format : cea608 ? kChannels : kServices) {
        sent.InsertCaptionList(tracks.GetCaptionList(format), format, false);
      }
      testutil::ProgrammeTally tally;
      testutil::CountCameBack(sent, &again, file.rate, tally);
      const double share = 100.0 * double(tally.back) / double(tally.sent);
      std::cout << "[files] " << file.name << (cea608 ? " CEA-608: " : " CEA-708: ") << tally.back << " of "
                << tally.sent << " (" << share << "%)\n";
      EXPECT_GE(share, cea608 ? file.expected608 : file.expected708) << "lost:\n" << tally.lost;
      std::vector<std::size_t> perLimit;
      EXPECT_EQ(testutil::UnexplainedLosses(tally, kLimits, perLimit), "") << "lost:\n" << tally.lost;
      for (std::size_t i = 0; i < kLimits.size(); ++i) {
        if (perLimit[i] != 0) std::cout << "    " << perLimit[i] << ": " << kLimits[i].reason << "\n";
      }
    }
    if (keep != nullptr) {
      const std::filesystem::path folder(keep);
      std::filesystem::copy_file(out.FullPath(), folder / file.name, std::filesystem::copy_options::overwrite_existing);
      WriteList(tracks, folder / (std::string(file.name) + ".txt"));
      const std::string single = "one-channel-a-field-" + std::string(file.name);
      const auto singleOut = FileNamed(single);
      const CaptionTrackList singleTracks = OneChannelAField(tracks);
      ASSERT_TRUE(Write(file, singleTracks, singleOut));
      std::filesystem::copy_file(singleOut.FullPath(), folder / single, std::filesystem::copy_options::overwrite_existing);
      WriteList(singleTracks, folder / (single + ".txt"));
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
