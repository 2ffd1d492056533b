#pragma once
// A scratch folder for each test, the bytes of its files and writes that fail on the way;
// shared by the caption-file tests and the host-side tests, so it uses nothing but the
// platform.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kivcore/File.h"
#include "kivcore/Logging.h"

namespace kivcaptioning::testutil {

// A folder of its own for each test, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivserialization.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  kivcore::filesupport::File FileNamed(const std::string& name) const {
    return kivcore::filesupport::File((mFolder / name).string());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::filesystem::path mFolder;
};

inline std::string ReadBytes(const kivcore::filesupport::File& file) {
  std::ifstream in(file.FullPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const kivcore::filesupport::File& file, const std::string& bytes) {
  std::ofstream(file.FullPath(), std::ios::binary) << bytes;
}

// For a child process of a fault test: no file it writes may grow beyond 4 KB.
inline void LimitTheFileSizeOfThisProcess() {
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// For a child process (EXPECT_EXIT) that may write only small files, with SIGXFSZ ignored so
// that a write beyond the limit fails: exits 0 when `write` returns false with one log line
// and `target`, which held "old", still holds it.
template <class Write>
[[noreturn]] void ExitAfterWriteBeyondTheFileSizeLimit(const kivcore::filesupport::File& target, Write&& write) {
  ::signal(SIGXFSZ, SIG_IGN);
  LimitTheFileSizeOfThisProcess();
  int lines = 0;
  kivcore::logging::SetLogSink([&](const std::string&) { ++lines; });
  const bool written = write();
  std::exit(!written && lines == 1 && ReadBytes(target) == "old" ? 0 : 1);
}

}  // namespace kivcaptioning::testutil
