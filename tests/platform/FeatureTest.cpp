/*
 * Covers feature flags through their life: registration by an object, lookup by name, an explicit
 * setting that beats the registered default, and the listing with localised texts. Settings and
 * translations are shared by the whole process, so the tests put the two static flags back to
 * their defaults and empty the translation table.
 */
#include "kivappsupport/Feature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "kivcore/Localizer.h"

namespace {

using namespace kivappsupport::feature;

// Registered during static initialisation, as the library's own flags are.
const BetaFeature kOnByDefault("TestFlagOnByDefault", FeatureStage{1}, "$$$/Test/OnName=On by default",
                               "$$$/Test/OnDesc=A flag that starts on.#{comment}for translators", "TRACK-1",
                               VisibilityInAllClientApps{0}, EnablementChanges{1}, DefaultEnablement::kEnabled);
const BetaFeature kOffByDefault("TestFlagOffByDefault", FeatureStage{2}, "$$$/Test/OffName=Off by default",
                                "$$$/Test/OffDesc=A flag that starts off.", "TRACK-2", VisibilityInAllClientApps{3},
                                EnablementChanges{0}, DefaultEnablement::kDisabled);

// Finds a flag by name in a fresh listing and returns a copy, which stays valid after the listing
// is gone and keeps the texts as they were localised at that moment. An unregistered name gives an
// empty optional.
std::optional<RegisteredFeature> Listed(const std::string& name) {
  const auto features = GetRegisteredFeatures();
  const auto found = std::find_if(features.begin(), features.end(),
                                  [&](const RegisteredFeature& feature) { return feature.registration.name == name; });
  return found == features.end() ? std::nullopt : std::optional(*found);
}

TEST(FeatureTest, SetValueWinsOverRegisteredDefault) {
  EXPECT_TRUE(IsFeatureEnabled(kOnByDefault.Name()));
  EXPECT_FALSE(IsFeatureEnabled(kOffByDefault.Name()));
  EXPECT_FALSE(IsFeatureEnabled("NeverRegistered"));
  // Each flag is set to the opposite of its default, so neither result can come from the
  // registration. A name that was never registered can be set too, and then reads as enabled.
  SetFeatureEnabled(kOnByDefault.Name(), false);
  SetFeatureEnabled(kOffByDefault.Name(), true);
  SetFeatureEnabled("SetWithoutRegistering", true);
  EXPECT_FALSE(IsFeatureEnabled(kOnByDefault.Name()));
  EXPECT_TRUE(IsFeatureEnabled(kOffByDefault.Name()));
  EXPECT_TRUE(IsFeatureEnabled("SetWithoutRegistering"));
  SetFeatureEnabled(kOnByDefault.Name(), true);
  SetFeatureEnabled(kOffByDefault.Name(), false);
}

TEST(FeatureTest, TheListingHoldsEachRegistrationWithItsTextsLocalised) {
  const auto on = Listed("TestFlagOnByDefault");
  ASSERT_TRUE(on);
  EXPECT_EQ(on->registration,
            (FeatureRegistration{"TestFlagOnByDefault", FeatureStage{1}, "$$$/Test/OnName=On by default",
                                 "$$$/Test/OnDesc=A flag that starts on.#{comment}for translators", "TRACK-1",
                                 VisibilityInAllClientApps{0}, EnablementChanges{1}, DefaultEnablement::kEnabled}));
  // The listing keeps the raw key in registration and puts the resolved text beside it, without
  // the path or the translators' note.
  EXPECT_EQ(on->localizedName, u"On by default");
  EXPECT_EQ(on->localizedDescription, u"A flag that starts on.");
  EXPECT_TRUE(on->enabled);

  kivcore::config::Localizer::Get().InstallTranslations({{"$$$/Test/OffDesc", u"\u00C4us."}});
  SetFeatureEnabled("TestFlagOffByDefault", true);
  const auto off = Listed("TestFlagOffByDefault");
  // The shared state is restored before the assertions, since ASSERT_TRUE returns on failure. The
  // description checked below was fetched while the translation was installed; the name had none
  // and stays English.
  kivcore::config::Localizer::Get().InstallTranslations({});
  SetFeatureEnabled("TestFlagOffByDefault", false);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->localizedName, u"Off by default");
  EXPECT_EQ(off->localizedDescription, u"\u00C4us.");
  EXPECT_TRUE(off->enabled) << "the host's setting";
  EXPECT_FALSE(Listed("SetWithoutRegistering")) << "a flag only set is not registered";
}

TEST(FeatureTest, ARegistrationLastsAsLongAsItsObject) {
  {
    const BetaFeature passing("TestPassingFlag", FeatureStage{0}, "$$$/Test/P=P", "$$$/Test/PD=PD", "",
                              VisibilityInAllClientApps{0}, EnablementChanges{0}, DefaultEnablement::kEnabled);
    EXPECT_TRUE(Listed("TestPassingFlag"));
    EXPECT_TRUE(IsFeatureEnabled("TestPassingFlag"));
  }
  // Destroying the object takes its enabled default with it, so the name now reads as disabled,
  // like one never registered.
  EXPECT_FALSE(Listed("TestPassingFlag"));
  EXPECT_FALSE(IsFeatureEnabled("TestPassingFlag"));
}

}  // namespace
