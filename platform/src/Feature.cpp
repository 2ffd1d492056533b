/*
 * Keeps one mutex-guarded table of feature flags by name. BetaFeature objects fill in and withdraw
 * the registration half of an entry, while SetFeatureEnabled writes the value half; the two may
 * come in either order, and queries combine them.
 */
#include "kivappsupport/Feature.h"

#include <map>
#include <mutex>
#include <optional>

#include "kivcore/Localizer.h"

namespace kivappsupport::feature {

namespace {

struct Flag {
  std::optional<FeatureRegistration> registration;
  const BetaFeature* registeredBy = nullptr;  // a later registration of the name replaces it
  std::optional<bool> value;                  // set by the host or a test

  bool Enabled() const {
    // A set value wins over the registration: false turns off a feature that is enabled by
    // default, and true works even for a name nobody registered.
    if (value) return *value;
    return registration && registration->defaultEnablement == DefaultEnablement::kEnabled;
  }
};

struct Flags {
  std::mutex mutex;
  std::map<std::string, Flag, std::less<>> table;
};

// Built on first use, so BetaFeature objects in other files' static initialisers find it.
Flags& State() {
  // It is complete before the first BetaFeature constructor returns, so it is destroyed after
  // static BetaFeature objects, whose destructors still use it.
  static Flags flags;
  return flags;
}

}  // namespace

BetaFeature::BetaFeature(const char* name, FeatureStage stage, const char* nameKey, const char* descriptionKey,
                         const char* trackerText, VisibilityInAllClientApps visibility,
                         EnablementChanges enablementChanges, DefaultEnablement defaultEnablement)
    : mName(name ? name : "") {
  const auto text = [](const char* s) { return std::string(s ? s : ""); };
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  // Finds or creates the entry; a value set before the registration is kept.
  Flag& flag = flags.table[mName];
  flag.registration = FeatureRegistration{mName,           stage,      text(nameKey),     text(descriptionKey),
                                          text(trackerText), visibility, enablementChanges, defaultEnablement};
  flag.registeredBy = this;
}

BetaFeature::~BetaFeature() {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  const auto found = flags.table.find(mName);
  // If A and then B register the same name, A's destructor stops here and B's registration stays.
  if (found == flags.table.end() || found->second.registeredBy != this) return;
  // The entry itself stays, so a set value outlives the object and applies to a later
  // registration.
  found->second.registration.reset();
  found->second.registeredBy = nullptr;
}

std::vector<RegisteredFeature> GetRegisteredFeatures() {
  std::vector<RegisteredFeature> features;
  {
    Flags& flags = State();
    std::lock_guard lock(flags.mutex);
    for (const auto& [name, flag] : flags.table) {
      // Entries with a value but no registration are left out.
      if (flag.registration) features.push_back({*flag.registration, {}, {}, flag.Enabled()});
    }
  }
  // Outside the lock: the localiser has its own.
  for (RegisteredFeature& feature : features) {
    feature.localizedName = kivcore::config::Localize(feature.registration.nameKey);
    feature.localizedDescription = kivcore::config::Localize(feature.registration.descriptionKey);
  }
  return features;
}

bool IsFeatureEnabled(const std::string& name) {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  const auto found = flags.table.find(name);
  return found != flags.table.end() && found->second.Enabled();
}

void SetFeatureEnabled(const std::string& name, bool enabled) {
  Flags& flags = State();
  std::lock_guard lock(flags.mutex);
  // An unknown name gets an entry here, ready for a later registration.
  flags.table[name].value = enabled;
}

}  // namespace kivappsupport::feature
