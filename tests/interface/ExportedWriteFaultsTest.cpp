// Every writer the export registry offers, under faults a host meets: a disk that fills up
// part-way and a process killed while it writes. Either way the target keeps its bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "interface/ExportedWriters.h"

namespace kivcaptioning {
namespace {

using kivcore::filesupport::File;
using interfacetest::Extension;
using interfacetest::Write;

class ExportedWriteFaults : public interfacetest::EveryWriter {
 protected:
  // The target, holding "old", of a fault in the format's writer, in a folder of its own.
  // The list is first written whole, so that the fault is known to strike mid-write.
  File TargetOfAFault(CaptioningExportFormat format) {
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directory(mFolder);
    const File whole = FileNamed("whole");
    EXPECT_TRUE(Write(format, whole, mTracks));
    EXPECT_GT(testutil::ReadBytes(whole).size(), 4096u);
    std::filesystem::remove(whole.FullPath());
    const File target = FileNamed("keep." + Extension(format));
    testutil::WriteBytes(target, "old");
    return target;
  }

  // Each list far larger than the 4 KB a child process may write.
  const CaptionTrackList mTracks = interfacetest::TrackListForEveryWriter(500);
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
    // What a killed process wrote stays where it wrote it: only a temporary beside the target,
    // named as ours and carrying the writer's process, which the next save removes.
    const std::string name = NameOf(target);
    std::string process = "-";
    process += std::to_string(child);
    process += '-';
    std::size_t left = 0;
    for (const std::string& other : Names()) {
      if (other == name) continue;
      ++left;
      EXPECT_EQ(other.rfind(".kivsave-", 0), 0u) << other;
      EXPECT_NE(other.find(process), std::string::npos) << other;
    }
    EXPECT_EQ(left, 1u);
    EXPECT_TRUE(Write(format, target, mTracks));
    EXPECT_EQ(Names(), std::vector<std::string>{name}) << "the temporary of a process that is gone is removed";
  }
}

}  // namespace
}  // namespace kivcaptioning
