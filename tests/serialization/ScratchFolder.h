#pragma once
// A scratch folder for each test and the bytes of its files; shared by the caption-file tests
// and the host-side tests, so it uses nothing but the platform's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kivcore/File.h"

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

}  // namespace kivcaptioning::testutil
