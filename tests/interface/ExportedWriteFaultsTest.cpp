// Every writer the export registry offers, under faults a host meets: a disk that fills up
// part-way and a process killed while it writes. Either way the target keeps its bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "serialization/ScratchFolder.h"

namespace kivcaptioning {
namespace {

using kivcore::filesupport::File;

std::shared_ptr<Caption> RowCaption(int index, int row, int rows) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"Caption " + kivcore::string::UTF8to16(std::to_string(index)));
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  paragraph->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(row, rows)));
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(std::int64_t(index) * 2 * kivmediatypes::kTicksPerSecond));
  caption->SetEndTime(kivmediatypes::TickTime((std::int64_t(index) * 2 + 1) * kivmediatypes::kTicksPerSecond));
  caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

// A list for each kind of stream a writer takes, each far larger than the 4 KB a child
// process may write; the teletext list is the selected one.
CaptionTrackList LargeTrackList() {
  struct Kind {
    StreamFormat format;
    int row;
    int rows;
  };
  CaptionTrackList tracks;
  for (const Kind& kind : {Kind{kStreamFormat_608_CC1, 14, 15}, Kind{kStreamFormat_708_Service1, 14, 15},
                           Kind{kStreamFormat_Teletext_Level1, 20, 24}}) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(kind.format);
    for (int i = 0; i < 500; ++i) list->InsertCaption(RowCaption(i, kind.row, kind.rows));
    list->SetSelected(kind.format == kStreamFormat_Teletext_Level1);
    tracks.InsertCaptionList(list, kind.format, false);
  }
  return tracks;
}

bool Write(CaptioningExportFormat format, const File& target, const CaptionTrackList& tracks) {
  const auto writer = OpenCaptionFileForWrite(format, target);
  std::set<kivmediatypes::TimeDisplay> displays;
  return writer && GetSupportedTimeDisplaysForFormat(format, displays) &&
         writer->SetTimeDisplayFormat(*displays.begin()) && writer->EncodeAndWriteCaptions(tracks, 1920, 1080);
}

class ExportedWriteFaults : public testutil::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
    ASSERT_TRUE(GetCaptionExportFormats(mFormats, {}));
  }
  void TearDown() override {
    ScratchFolder::TearDown();
    kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", false);
  }
  static std::string NameOf(const File& file) { return std::filesystem::path(file.FullPath()).filename().string(); }
  // The target, holding "old", of a fault in the format's writer, in a folder of its own.
  // The list is first written whole, so that the fault is known to strike mid-write.
  File TargetOfAFault(CaptioningExportFormat format) {
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directory(mFolder);
    const File whole = FileNamed("whole");
    EXPECT_TRUE(Write(format, whole, mTracks));
    EXPECT_GT(testutil::ReadBytes(whole).size(), 4096u);
    std::filesystem::remove(whole.FullPath());
    const File target = FileNamed("keep." + kivcore::string::UTF16to8(GetFileExtensionForFormat(format)));
    testutil::WriteBytes(target, "old");
    return target;
  }

  std::set<CaptioningExportFormat> mFormats;
  const CaptionTrackList mTracks = LargeTrackList();
};

TEST_F(ExportedWriteFaults, AWriteThatFailsPartWayLeavesTheTarget) {
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(kivcore::string::UTF16to8(GetDescriptionForFormat(format, true)));
    const File target = TargetOfAFault(format);
    EXPECT_EXIT(testutil::ExitAfterWriteBeyondTheFileSizeLimit(target, [&] { return Write(format, target, mTracks); }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Names(), std::vector<std::string>{NameOf(target)}) << "no temporary file is left";
  }
}

// Stops the process at its first write beyond the limit, inside the writer, where the parent
// kills it.
void StopHere(int) { ::raise(SIGSTOP); }

TEST_F(ExportedWriteFaults, AWriterKilledMidWriteLeavesTheTarget) {
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(kivcore::string::UTF16to8(GetDescriptionForFormat(format, true)));
    const File target = TargetOfAFault(format);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, StopHere);
      testutil::LimitTheFileSizeOfThisProcess();
      Write(format, target, mTracks);
      ::_exit(3);  // reached only when the writer never wrote past the limit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the child finished its write";
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(testutil::ReadBytes(target), "old");
    // What a killed process wrote stays where it wrote it: only a temporary beside the target.
    const std::string name = NameOf(target);
    for (const std::string& other : Names()) {
      if (other != name) {
        EXPECT_EQ(other.rfind(name + ".", 0), 0u) << other;
      }
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
