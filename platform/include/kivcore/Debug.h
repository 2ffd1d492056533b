#pragma once
// Debug settings by name and internal checks.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kivcore::debug {

class DebugDatabase {
 public:
  static DebugDatabase& Instance();
  // The stored text, or `defaultValue` when the name has no entry.
  std::string GetEntry(const std::string& name, const std::string& defaultValue) const;
  void SetEntry(const std::string& name, const std::string& value);
  void RemoveEntry(const std::string& name);
  void Clear();

 private:
  DebugDatabase() = default;
  mutable std::mutex mMutex;
  std::map<std::string, std::string> mEntries;
};

// True exactly when the entry is the text "true" (case-sensitive).
bool GetDebugDatabaseBool(DebugDatabase& database, const std::string& key, bool defaultValue);

// Reports a failed internal check (one log line) and returns.
void DoSimpleAssert(const char* file, int line, const char* function, const char* condition,
                    const char* message);
bool IsDebuggerAttached();

}  // namespace kivcore::debug

#define KIV_ASSERT(cond, message)                                                     \
  do {                                                                                \
    if (!(cond)) ::kivcore::debug::DoSimpleAssert(__FILE__, __LINE__, __func__, #cond, message); \
  } while (0)
