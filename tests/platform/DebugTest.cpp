/*
 * Exercises the debug settings store and the assertion path. Both work on process-wide state, the
 * database instance and the log sink, so each test sets that state up itself and puts it back
 * before it ends.
 */
#include "kivcore/Debug.h"

#include <gtest/gtest.h>

#include <vector>

#include "kivcore/Logging.h"

namespace {

using namespace kivcore::debug;

TEST(DebugTest, BoolEntryIsTrueOnlyForTheTextTrue) {
  auto& db = DebugDatabase::Instance();
  db.Clear();
  EXPECT_TRUE(GetDebugDatabaseBool(db, "unset", true));
  EXPECT_FALSE(GetDebugDatabaseBool(db, "unset", false));
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"True", false}, {"1", false},
                                                {"false", false}, {"", false}};
  for (const auto& [text, expected] : cases) {
    // The fallback passed below is the opposite of the expected answer, so a result taken from the
    // fallback fails. The last case leaves "" stored, which GetEntry then returns as a set value.
    db.SetEntry("flag", text);
    EXPECT_EQ(GetDebugDatabaseBool(db, "flag", !expected), expected) << text;
  }
  EXPECT_EQ(db.GetEntry("flag", "d"), "");
  db.RemoveEntry("flag");
  EXPECT_EQ(db.GetEntry("flag", "d"), "d");
  db.Clear();
}

TEST(DebugTest, FailedCheckLogsOneLineAndReturns) {
  std::vector<std::string> lines;
  kivcore::logging::SetLogSink([&](const std::string& line) { lines.push_back(line); });
  KIV_ASSERT(1 + 1 == 2, "holds");
  KIV_ASSERT(lines.empty() && false, "row out of range");
  DoSimpleAssert(nullptr, 0, nullptr, nullptr, nullptr);
  // The sink refers to the local vector, so it is removed before the first ASSERT can return
  // early.
  kivcore::logging::SetLogSink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("lines.empty() && false"), std::string::npos);
  EXPECT_NE(lines[0].find("row out of range"), std::string::npos);
  EXPECT_NE(lines[0].find("DebugTest.cpp"), std::string::npos);
  EXPECT_FALSE(IsDebuggerAttached());
}

}  // namespace
