/*
 * Keeps a process-wide table of named text settings, with one mutex around each access, and turns
 * failed assertions into one line for the log sink.
 */
#include "kivcore/Debug.h"

#include "kivcore/Logging.h"

namespace kivcore::debug {

DebugDatabase& DebugDatabase::Instance() {
  static DebugDatabase database;
  return database;
}

std::string DebugDatabase::GetEntry(const std::string& name, const std::string& defaultValue) const {
  std::lock_guard lock(mMutex);
  const auto found = mEntries.find(name);
  // The returned copy is made while the lock is still held, so a concurrent SetEntry cannot change
  // the text under it.
  return found == mEntries.end() ? defaultValue : found->second;
}

void DebugDatabase::SetEntry(const std::string& name, const std::string& value) {
  std::lock_guard lock(mMutex);
  mEntries[name] = value;
}

void DebugDatabase::RemoveEntry(const std::string& name) {
  std::lock_guard lock(mMutex);
  mEntries.erase(name);
}

void DebugDatabase::Clear() {
  std::lock_guard lock(mMutex);
  mEntries.clear();
}

bool GetDebugDatabaseBool(DebugDatabase& database, const std::string& key, bool defaultValue) {
  // Just the exact text "true" counts: a stored "1" gives false even when defaultValue is true,
  // since the default stands in for a missing entry alone.
  return database.GetEntry(key, defaultValue ? "true" : "false") == "true";
}

void DoSimpleAssert(const char* file, int line, const char* function, const char* condition,
                    const char* message) {
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  logging::LogLine("Assertion failed: " + text(condition) + " (" + text(message) + ") in " +
                   text(function) + " at " + text(file) + ":" + std::to_string(line));
}

bool IsDebuggerAttached() { return false; }

}  // namespace kivcore::debug
