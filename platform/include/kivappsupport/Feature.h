#pragma once
// The host's feature flags: what the libraries register when they load, and the state the
// host (or a test) sets.
#include <string>
#include <vector>

#include "kivcore/KivString.h"

namespace kivappsupport::feature {

// The numbers of a registration. What each one means is the host's to decide, so they are
// kept as the registering library gives them.
enum class FeatureStage : int {};
enum class VisibilityInAllClientApps : int {};
enum class EnablementChanges : int {};
// Whether a flag the host has not set is on.
enum class DefaultEnablement : int { kDisabled = 0, kEnabled = 1 };

// All that a library says of a flag when it registers it.
struct FeatureRegistration {
  std::string name;
  FeatureStage stage{};
  std::string nameKey;         // localisation key of the name the host shows
  std::string descriptionKey;  // localisation key of the flag's description
  std::string trackerText;
  VisibilityInAllClientApps visibility{};
  EnablementChanges enablementChanges{};
  DefaultEnablement defaultEnablement = DefaultEnablement::kDisabled;

  bool operator==(const FeatureRegistration&) const = default;
};

// Registers a flag when it is made (a library's static object, at load time) and withdraws the
// registration when destroyed (as the library unloads); what the host set stays.
class BetaFeature {
 public:
  BetaFeature(const char* name, FeatureStage stage, const char* nameKey, const char* descriptionKey,
              const char* trackerText, VisibilityInAllClientApps visibility, EnablementChanges enablementChanges,
              DefaultEnablement defaultEnablement);
  ~BetaFeature();
  BetaFeature(const BetaFeature&) = delete;
  BetaFeature& operator=(const BetaFeature&) = delete;

  const std::string& Name() const { return mName; }

 private:
  std::string mName;
};

// A registered flag as a host lists it: its registration, its name and description in the
// host's language (through the localiser) and whether it is on.
struct RegisteredFeature {
  FeatureRegistration registration;
  kivcore::UTF16String localizedName;
  kivcore::UTF16String localizedDescription;
  bool enabled = false;
};
// Every registered flag, in name order.
std::vector<RegisteredFeature> GetRegisteredFeatures();

// Unknown flags are off; a flag the host has not set has its registered default.
bool IsFeatureEnabled(const std::string& name);
// The host (and tests) turn flags on and off, registered or not.
void SetFeatureEnabled(const std::string& name, bool enabled);

}  // namespace kivappsupport::feature
