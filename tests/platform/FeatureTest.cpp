#include "kivappsupport/Feature.h"

#include <gtest/gtest.h>

namespace {

using namespace kivappsupport::feature;

// Registered during static initialisation, as the library's own flags are.
const BetaFeature kOnByDefault("TestFlagOnByDefault", true);
const BetaFeature kOffByDefault("TestFlagOffByDefault", false);

TEST(FeatureTest, SetValueWinsOverRegisteredDefault) {
  EXPECT_TRUE(IsFeatureEnabled(kOnByDefault.Name()));
  EXPECT_FALSE(IsFeatureEnabled(kOffByDefault.Name()));
  EXPECT_FALSE(IsFeatureEnabled("NeverRegistered"));
  SetFeatureEnabled(kOnByDefault.Name(), false);
  SetFeatureEnabled(kOffByDefault.Name(), true);
  SetFeatureEnabled("SetWithoutRegistering", true);
  EXPECT_FALSE(IsFeatureEnabled(kOnByDefault.Name()));
  EXPECT_TRUE(IsFeatureEnabled(kOffByDefault.Name()));
  EXPECT_TRUE(IsFeatureEnabled("SetWithoutRegistering"));
  SetFeatureEnabled(kOnByDefault.Name(), true);
  SetFeatureEnabled(kOffByDefault.Name(), false);
}

}  // namespace
