/*
 * Checks that exceptions become single log lines of the form "context: message" and that the
 * receiver of those lines can be swapped. The log sink is global, so the fixture installs one that
 * collects into mLines and removes it after each test.
 */
#include "kivcore/Logging.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace kivcore::logging;

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogSink([this](const std::string& line) { mLines.push_back(line); });
  }
  // The sink captures this, so it must be gone before the fixture is destroyed.
  void TearDown() override { SetLogSink({}); }
  std::vector<std::string> mLines;
};

TEST_F(LoggingTest, OneLineWithContextPerException) {
  try {
    throw std::runtime_error("bad number");
  } catch (...) {
    // Takes no exception argument, so it has to be called while a handler is active.
    LogCurrentException("kivcaptioning::CaptionList::FromJSON");
  }
  // An int has no message, hence "unknown exception". The null pointer and null context below give
  // the same text after an empty context.
  LogException(std::make_exception_ptr(42), std::string("ctx"), nullptr);
  LogException(nullptr, kivcore::utility::StringValue(nullptr));
  LogException(std::make_exception_ptr(std::runtime_error("disk full")),
               kivcore::utility::StringValue("kivcaptioning::CaptionTextFileWriter::EncodeAndWriteCaptionsFromStream", ""),
               nullptr);
  EXPECT_EQ(mLines, (std::vector<std::string>{"kivcaptioning::CaptionList::FromJSON: bad number",
                                              "ctx: unknown exception", ": unknown exception",
                                              "kivcaptioning::CaptionTextFileWriter::EncodeAndWriteCaptionsFromStream: disk full"}));
}

TEST_F(LoggingTest, SinkCanBeReplacedAndRestored) {
  std::vector<std::string> other;
  LogSink previous = SetLogSink([&](const std::string& line) { other.push_back(line); });
  EXPECT_TRUE(previous);
  LogLine("to other");
  SetLogSink(previous);
  LogLine("to mine");
  EXPECT_EQ(other, std::vector<std::string>{"to other"});
  EXPECT_EQ(mLines, std::vector<std::string>{"to mine"});
}

TEST_F(LoggingTest, SinkMayLogInTurn) {
  SetLogSink([this](const std::string& line) {
    mLines.push_back(line);
    // The size check stops the recursion after one nested line. A lock held during the sink call
    // would hang here.
    if (mLines.size() == 1) LogLine("nested");
  });
  LogLine("outer");
  EXPECT_EQ(mLines, (std::vector<std::string>{"outer", "nested"}));
}

}  // namespace
