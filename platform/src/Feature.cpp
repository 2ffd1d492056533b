#include "kivappsupport/Feature.h"

#include <map>
#include <mutex>
#include <optional>

namespace kivappsupport::feature {

namespace {

struct Flag {
  std::optional<bool> registeredDefault;
  std::optional<bool> value;  // set by the host or a test
};

struct Flags {
  std::mutex mutex;
  std::map<std::string, Flag, std::less<>> table;
};

// Built on first use, so BetaFeature objects in other files' static initialisers find it.
Flags& State() {
  static Flags flags;
  return flags;
}

}  // namespace

BetaFeature::BetaFeature(const char* name, bool enabledByDefault) : mName(name ? name : "") {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  flags.table[mName].registeredDefault = enabledByDefault;
}

bool IsFeatureEnabled(const std::string& name) {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  const auto found = flags.table.find(name);
  if (found == flags.table.end()) return false;
  return found->second.value.value_or(found->second.registeredDefault.value_or(false));
}

void SetFeatureEnabled(const std::string& name, bool enabled) {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  flags.table[name].value = enabled;
}

}  // namespace kivappsupport::feature
