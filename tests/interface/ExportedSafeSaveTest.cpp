// Every writer the export registry offers, saving to the targets a user's disk holds: links,
// long names, write-protected files, folders that cannot be written, a full disk, and the
// temporaries a killed writer left behind.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "interface/ExportedWriters.h"
#include "kivcore/File.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using interfacetest::Extension;
using interfacetest::Write;
using kivcore::filesupport::File;
using kivcore::filesupport::SafeSave;
using kivcore::filesupport::SafeSaveCalls;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The safe-save calls of one test, put back afterwards.
class InstalledCalls {
 public:
  explicit InstalledCalls(const SafeSaveCalls& calls) : mSaved(kivcore::filesupport::SetSafeSaveCalls(calls)) {}
  ~InstalledCalls() { kivcore::filesupport::SetSafeSaveCalls(mSaved); }
  InstalledCalls(const InstalledCalls&) = delete;
  InstalledCalls& operator=(const InstalledCalls&) = delete;
  const SafeSaveCalls& System() const { return mSaved; }

 private:
  SafeSaveCalls mSaved;
};

class ExportedSafeSave : public interfacetest::EveryWriterLogged {
 protected:
  // What the format's writer makes of the track list in a plain file of the folder.
  std::size_t PlainSize(CaptioningExportFormat format) {
    const File plain = FileNamed("plain." + Extension(format));
    EXPECT_TRUE(Write(format, plain, mTracks));
    const std::size_t size = testutil::ReadBytes(plain).size();
    fs::remove(plain.FullPath());
    return size;
  }
  // False with one log line naming the system's `message`, the target as it was.
  void ExpectRefused(CaptioningExportFormat format, const File& target, const char* message) {
    mLog.clear();
    EXPECT_FALSE(Write(format, target, mTracks));
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_NE(mLog[0].find(message), std::string::npos) << mLog[0];
  }

  const CaptionTrackList mTracks = interfacetest::TrackListForEveryWriter(3);
};

TEST_F(ExportedSafeSave, ALinkIsSavedThroughAndStaysALink) {
  struct Case {
    const char* name;
    const char* link;      // in the folder, pointing to `to`
    const char* to;        // the link's text
    const char* resolved;  // the file that gets the bytes
    bool exists;
  };
  const Case cases[] = {
      {"a link to a file", "link", "real", "real", true},
      {"a dangling link", "link", "new", "new", false},
      {"a link into a folder", "link", "sub/real", "sub/real", true},
      {"a link to a link", "link", "second", "sub/real", true},
  };
  for (CaptioningExportFormat format : mFormats) {
    const std::size_t plainSize = PlainSize(format);
    for (const Case& c : cases) {
      SCOPED_TRACE(Extension(format) + ": " + c.name);
      fs::remove_all(mFolder);
      fs::create_directories(mFolder / "sub");
      if (c.exists) testutil::WriteBytes(File((mFolder / c.resolved).string()), "old");
      ASSERT_EQ(::symlink("sub/real", (mFolder / "second").c_str()), 0);
      ASSERT_EQ(::symlink(c.to, (mFolder / c.link).c_str()), 0);
      ASSERT_TRUE(Write(format, FileNamed(c.link), mTracks));
      EXPECT_TRUE(fs::is_symlink(mFolder / c.link));
      EXPECT_EQ(fs::read_symlink(mFolder / c.link), c.to);
      EXPECT_EQ(testutil::ReadBytes(File((mFolder / c.resolved).string())).size(), plainSize);
      for (const auto& entry : fs::recursive_directory_iterator(mFolder)) {
        EXPECT_NE(entry.path().filename().string().rfind(".kivsave-", 0), 0u) << entry.path();
      }
    }
  }
}

TEST_F(ExportedSafeSave, NamesUpToTheFileSystemsLimitAreSaved) {
  for (CaptioningExportFormat format : mFormats) {
    for (const std::size_t length : {249u, 252u, 255u}) {
      SCOPED_TRACE(Extension(format) + ": " + std::to_string(length) + " bytes");
      const std::string extension = Extension(format);
      std::string name(length - extension.size() - 1, 'n');
      name += '.';
      name += extension;
      const File target = FileNamed(name);
      mLog.clear();
      EXPECT_TRUE(Write(format, target, mTracks));
      EXPECT_TRUE(mLog.empty());
      EXPECT_FALSE(testutil::ReadBytes(target).empty());
      EXPECT_EQ(Names(), std::vector<std::string>{NameOf(target)});
      fs::remove(target.FullPath());
    }
  }
}

TEST_F(ExportedSafeSave, AWriteProtectedTargetIsRefusedAndOthersKeepTheirMode) {
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(Extension(format));
    const File target = FileNamed("keep." + Extension(format));
    testutil::WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.FullPath().c_str(), 0444), 0);
    ExpectRefused(format, target, "Permission denied");
    EXPECT_EQ(testutil::ReadBytes(target), "old");
    EXPECT_EQ(ModeOf(target.FullPath()), 0444u);
    EXPECT_EQ(Names(), std::vector<std::string>{NameOf(target)});
    for (const mode_t mode : {0600u, 0640u, 0604u, 0664u}) {
      ASSERT_EQ(::chmod(target.FullPath().c_str(), mode), 0);
      EXPECT_TRUE(Write(format, target, mTracks)) << std::oct << mode;
      EXPECT_EQ(ModeOf(target.FullPath()), mode);
    }
    fs::remove(target.FullPath());
  }
}

TEST_F(ExportedSafeSave, AMissingFolderIsOneLogLine) {
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(Extension(format));
    ExpectRefused(format, File((mFolder / "missing" / ("out." + Extension(format))).string()),
                  "No such file or directory");
    EXPECT_TRUE(Names().empty());
  }
}

// A folder the user may read but not write. Root writes into any folder, so the test drops to
// another user for it, in a process of its own.
TEST_F(ExportedSafeSave, AReadOnlyFolderIsOneLogLine) {
  const fs::path folder = mFolder / "readonly";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(mFolder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const auto asUser = [&] {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::cerr << "cannot drop to another user";
      std::exit(2);
    }
    int failures = 0;
    for (CaptioningExportFormat format : mFormats) {
      const File target((folder / ("new." + Extension(format))).string());
      mLog.clear();
      const bool written = Write(format, target, mTracks);
      if (written || mLog.size() != 1 || mLog[0].find("Permission denied") == std::string::npos ||
          !fs::is_empty(folder)) {
        std::cerr << Extension(format) << ": " << (mLog.empty() ? "no log line" : mLog[0]) << "\n";
        ++failures;
      }
    }
    std::exit(failures == 0 ? 0 : 1);
  };
  EXPECT_EXIT(asUser(), ::testing::ExitedWithCode(0), "");
  ::chmod(folder.c_str(), 0755);
}

// A disk that fills up part-way: half the first block is written, then the kernel refuses
// the rest as it does on a full disk.
ssize_t WriteToAFullDisk(int fd, const void* bytes, std::size_t length) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size == 0 && length > 1) return ::write(fd, bytes, length / 2);
  errno = ENOSPC;
  return -1;
}

TEST_F(ExportedSafeSave, AFullDiskIsLoggedWithItsOwnMessage) {
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(Extension(format));
    const File target = FileNamed("keep." + Extension(format));
    testutil::WriteBytes(target, "old");
    {
      const InstalledCalls full(SafeSaveCalls{WriteToAFullDisk, ::fsync, ::rename});
      ExpectRefused(format, target, "No space left on device");
    }
    EXPECT_EQ(testutil::ReadBytes(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{NameOf(target)});
    fs::remove(target.FullPath());
  }
}

// What the safe save asked of the disk, in order.
struct Observed {
  dev_t syncedDevice = 0;  // the last regular file synced, and its size then
  ino_t syncedInode = 0;
  off_t syncedSize = -1;
  bool renamedSynced = false;  // the file renamed was synced with all its bytes
  bool folderSyncedAfterRename = false;
  bool renamed = false;
};
Observed gObserved;

int ObservedSync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    gObserved.folderSyncedAfterRename = gObserved.renamed;
  } else {
    gObserved.syncedDevice = info.st_dev;
    gObserved.syncedInode = info.st_ino;
    gObserved.syncedSize = info.st_size;
  }
  return ::fsync(fd);
}

int ObservedRename(const char* from, const char* to) {
  struct stat info {};
  gObserved.renamedSynced = ::stat(from, &info) == 0 && info.st_dev == gObserved.syncedDevice &&
                            info.st_ino == gObserved.syncedInode && info.st_size == gObserved.syncedSize;
  gObserved.renamed = true;
  return ::rename(from, to);
}

TEST_F(ExportedSafeSave, TheBytesAreOnTheDiskBeforeTheirNameIs) {
  const InstalledCalls observing(SafeSaveCalls{::write, ObservedSync, ObservedRename});
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(Extension(format));
    gObserved = {};
    const File target = FileNamed("out." + Extension(format));
    ASSERT_TRUE(Write(format, target, mTracks));
    EXPECT_TRUE(gObserved.renamedSynced);
    EXPECT_GT(gObserved.syncedSize, 0);
    EXPECT_TRUE(gObserved.folderSyncedAfterRename);
  }
}

// A process that has ended and been reaped: its id names no process.
pid_t GoneProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The temporary name of a save of `target` by process `pid`: our own with the id replaced.
std::string TemporaryOf(const File& target, pid_t pid) {
  const SafeSave save(target);
  std::string name = fs::path(save.GetTempFile().FullPath()).filename().string();
  const std::string ours = "-" + std::to_string(::getpid()) + "-";
  const std::size_t at = name.find(ours);
  EXPECT_NE(at, std::string::npos) << name;
  return name.replace(at, ours.size(), "-" + std::to_string(pid) + "-");
}

TEST_F(ExportedSafeSave, ASaveRemovesTheTemporariesOfItsTargetsGoneWriters) {
  const pid_t gone = GoneProcess();
  for (CaptioningExportFormat format : mFormats) {
    SCOPED_TRACE(Extension(format));
    const File target = FileNamed("out." + Extension(format));
    const File other = FileNamed("other." + Extension(format));
    const std::string stale = TemporaryOf(target, gone);
    // A writer that may still be at work keeps its temporary, and so does another target's.
    const std::vector<std::string> kept{TemporaryOf(target, ::getpid()), TemporaryOf(target, 1),
                                        TemporaryOf(other, gone)};
    for (const std::string& name : kept) testutil::WriteBytes(FileNamed(name), "partial");
    testutil::WriteBytes(FileNamed(stale), "partial");
    ASSERT_TRUE(Write(format, target, mTracks));
    EXPECT_FALSE(fs::exists(mFolder / stale));
    for (const std::string& name : kept) {
      EXPECT_TRUE(fs::exists(mFolder / name)) << name;
      fs::remove(mFolder / name);
    }
    fs::remove(target.FullPath());
  }
}

}  // namespace
}  // namespace kivcaptioning
