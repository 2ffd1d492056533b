/*
 * Tests file reading and SafeSave, which collects output in a temporary file beside the target and
 * puts it in place on Commit. Each test works in a new folder of its own and, after a save, checks
 * both the target's bytes and the folder's listing, so that lost data and leftover temporaries are
 * both caught. Saves sit in an inner block because cleanup happens when the object is destroyed.
 */
#include "kivcore/File.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace kivcore::filesupport;
using kivcore::config::kiv_exception;
namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kivfiletest.XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
  }
  void TearDown() override { fs::remove_all(mDir); }

  std::string PathOf(const char* name) const { return (mDir / name).string(); }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary object, so it is flushed and closed at the end of this statement
    // and the file can be read straight away.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    const auto bytes = File(path).ReadAll();
    return std::string(bytes.begin(), bytes.end());
  }
  // Everything in the folder: a temporary left behind shows up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
    return info.st_mode & 07777;
  }

  fs::path mDir;
};

// The extension starts at the last dot of the last path component, so "a.b/c" has none. A leading
// dot, as in ".profile", or a trailing one gives an empty result. The flag decides whether the dot
// is included, and case is kept.
TEST_F(FileTest, GetExtension) {
  const std::pair<const char*, const char16_t*> cases[] = {
      {"/a/b/movie.scc", u".scc"}, {"x.tar.gz", u".gz"}, {"a.b/c", u""},   {"noext", u""},
      {"/dir/.profile", u""},      {"trailing.", u""},   {"", u""},        {"rel/UPPER.SRT", u".SRT"},
  };
  for (const auto& [path, ext] : cases) {
    EXPECT_EQ(File(std::string(path)).GetExtension(true), ext) << path;
  }
  EXPECT_EQ(File(std::string("a.vtt")).GetExtension(false), u"vtt");
}

TEST_F(FileTest, CommitReplacesTheTargetAndKeepsItsMode) {
  const std::string target = PathOf("out.scc");
  WriteFile(target, "old contents that are longer");
  // 0604 differs from both 0600 and the 0644 that a umask of 022 gives, so it can hardly appear
  // unless it is copied from the old file.
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  {
    SafeSave save{File(target)};
    EXPECT_EQ(fs::path(save.GetTempFile().FullPath()).parent_path(), mDir);
    EXPECT_TRUE(save.Write("new "));
    // The explicit length carries the zero byte: 5 + 1 + 3 = 9, and with "new " the file holds 13
    // bytes.
    EXPECT_TRUE(save.Write(std::string("bytes\0end", 9)));
    EXPECT_EQ(ReadFile(target), "old contents that are longer");
    save.Commit();
  }
  EXPECT_EQ(ReadFile(target), std::string("new bytes\0end", 13));
  EXPECT_EQ(ModeOf(target), 0604u);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.scc"});
}

TEST_F(FileTest, NewTargetGetsTheUmaskMode) {
  // A new file should get 0666 without the umask bits, and 0666 & ~027 is 0640. The umask belongs
  // to the process, so the old one is put back before the checks.
  const mode_t old = ::umask(027);
  const std::string target = PathOf("new.srt");
  {
    SafeSave save{File(target)};
    EXPECT_TRUE(save.Write("x"));
    save.Commit();
  }
  ::umask(old);
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(ReadFile(target), "x");
}

TEST_F(FileTest, WithoutCommitTheTargetIsUntouched) {
  const std::string target = PathOf("keep.txt");
  WriteFile(target, "original");
  {
    SafeSave save{File(target)};
    EXPECT_TRUE(save.Write("replacement"));
  }
  EXPECT_EQ(ReadFile(target), "original");
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
  {
    SafeSave save{File(PathOf("never.txt"))};
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
}

// The writers open their own stream on the temporary file's path and close it before Commit.
TEST_F(FileTest, StreamWrittenToTheTemporaryIsWhatCommitPutsInPlace) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    const std::string target = PathOf("stream.mcc");
    WriteFile(target, "old");
    {
      SafeSave save{File(target)};
      std::ofstream out(save.GetTempFile().FullPath());
      ASSERT_TRUE(out.good());
      out << "File Format=MacCaption_MCC V1.0\n";
      out.close();
      // Buffered bytes may reach the file as late as close, so the stream's state is tested after
      // it.
      ASSERT_FALSE(out.fail());
      if (commit) save.Commit();
    }
    EXPECT_EQ(ReadFile(target), commit ? "File Format=MacCaption_MCC V1.0\n" : "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"stream.mcc"});
  }
}

// The kernel's file-size limit makes a real write fail part-way (EFBIG), root or not.
TEST_F(FileTest, FailedWriteDoomsTheSave) {
  const std::string target = PathOf("big.bin");
  WriteFile(target, "original");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when the limit is hit; ignored, it lets the write
  // return an error instead.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  {
    SafeSave save{File(target)};
    rlimit small = saved;
    // Lowering just the soft limit allows it to be raised again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = save.Write(std::string(10000, 'z'));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(save.Failed());
    // The limit is lifted by now, so this write could succeed, yet it is refused: after one
    // failure the contents have a gap, and Commit must not install them.
    EXPECT_FALSE(save.Write("more"));
    EXPECT_THROW(save.Commit(), kiv_exception);
  }
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadFile(target), "original");
  EXPECT_EQ(Names(), std::vector<std::string>{"big.bin"});
}

TEST_F(FileTest, FailedRenameThrowsAndCleansUp) {
  const std::string target = PathOf("dir");
  // A file cannot be renamed over a directory. Opening the save and writing still work, so the
  // error appears at Commit, whereas a missing parent folder already fails in the constructor.
  fs::create_directory(target);
  WriteFile(PathOf("dir/inside"), "kept");
  {
    SafeSave save{File(target)};
    EXPECT_TRUE(save.Write("x"));
    EXPECT_THROW(save.Commit(), kiv_exception);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"dir"});
  EXPECT_EQ(ReadFile(PathOf("dir/inside")), "kept");
  EXPECT_THROW(SafeSave{File(PathOf("missing/dir/x"))}, kiv_exception);
}

// Links that never reach a file: refused as the kernel refuses to open them.
TEST_F(FileTest, ALinkLoopIsRefusedWithTheSystemsMessage) {
  // Each link names the other relative to its folder, so following either one never ends.
  ASSERT_EQ(::symlink("b", PathOf("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", PathOf("b").c_str()), 0);
  try {
    SafeSave save{File(PathOf("a"))};
    FAIL() << "a save through a loop of links";
  } catch (const kiv_exception& error) {
    EXPECT_NE(std::string(error.what()).find(std::strerror(ELOOP)), std::string::npos) << error.what();
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileTest, ReadingWholeFilesAndBlocks) {
  const std::string path = PathOf("data.bin");
  WriteFile(path, std::string("0123456789", 10));
  File file(path);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(ReadFile(path), "0123456789");
  auto stream = OpenByteStream(file);
  EXPECT_EQ(stream->Length(), 10u);
  char block[4] = {};
  stream->ReadBlock(6, block, 4);
  EXPECT_EQ(std::string(block, 4), "6789");
  // Offset 10 is the end of the file, where a read of 0 bytes is allowed. Reading 4 from offset 7
  // would need 11 bytes and throws.
  stream->ReadBlock(10, block, 0);
  EXPECT_THROW(stream->ReadBlock(7, block, 4), kiv_exception);
  // The offset plus 2 wraps round to 1, so a bounds check on the plain sum would let this through.
  EXPECT_THROW(stream->ReadBlock(~0ull, block, 2), kiv_exception);

  const File missing(PathOf("missing"));
  EXPECT_FALSE(missing.Exists());
  EXPECT_THROW(missing.ReadAll(), kiv_exception);
  EXPECT_THROW(OpenByteStream(missing), kiv_exception);
  EXPECT_THROW(File(mDir.string()).ReadAll(), kiv_exception);
  WriteFile(PathOf("empty"), "");
  EXPECT_TRUE(File(PathOf("empty")).ReadAll().empty());
}

}  // namespace
