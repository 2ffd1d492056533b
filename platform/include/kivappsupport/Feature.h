#pragma once
#include <string>

namespace kivappsupport::feature {

// Registers a named flag with its default at load time.
class BetaFeature {
 public:
  BetaFeature(const char* name, bool enabledByDefault);
  const char* Name() const { return mName; }
 private:
  const char* mName;
};

// Unknown flags are off.
bool IsFeatureEnabled(const std::string& name);
// The host (and tests) turn flags on and off.
void SetFeatureEnabled(const std::string& name, bool enabled);

}  // namespace kivappsupport::feature
