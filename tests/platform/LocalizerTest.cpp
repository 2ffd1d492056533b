/*
 * Checks how a localization key turns into display text, with and without installed translations.
 * A key holds a path, an '=' and the English text, which is the fallback when no translation is
 * installed for the path. Translations live in the one Localizer that all tests share, so the
 * fixture empties it after each test.
 */
#include "kivcore/Localizer.h"

#include <gtest/gtest.h>

namespace {

using kivcore::UTF16String;
using kivcore::config::Localize;
using kivcore::config::Localizer;

class LocalizerTest : public ::testing::Test {
 protected:
  void TearDown() override { Localizer::Get().InstallTranslations({}); }
};

TEST_F(LocalizerTest, KeyResolvesToItsEnglishText) {
  // The text starts after the first '=', so later ones belong to it, and ends before "#{comment}".
  // A key without '=' comes back whole.
  const std::pair<std::string, UTF16String> cases[] = {
      {"$$$/kivcaptioning/Caption/kCaptionType_PopOn=Pop-On", u"Pop-On"},
      {"$$$/kivcaptioning/GetShortFormatLabel/608=608#{comment}shorthand label", u"608"},
      {"$$$/a/b=x = y", u"x = y"},
      {"$$$/a/b=Gr\xC3\xBC\xC3\x9F" "e @0", u"Gr\u00FC\u00DFe @0"},
      {"$$$/a/b=", u""},
      {"$$$/a/b=#{comment}only a note", u""},
      {"$$$/a/no-default", u"$$$/a/no-default"},
      {"plain text", u"plain text"},
      {"", u""},
  };
  for (const auto& [key, text] : cases) {
    EXPECT_EQ(Localize(key), text) << key;
  }
}

TEST_F(LocalizerTest, InstalledTranslationReplacesTheEnglishText) {
  const std::string key = "$$$/kivcaptioning/X/Hello=Hello#{comment}greeting";
  // Compared relative to a starting value, because earlier tests have already raised the counter.
  const auto before = Localizer::Get().Generation();
  Localizer::Get().InstallTranslations({{"$$$/kivcaptioning/X/Hello", u"Hallo"},
                                        {"$$$/kivcaptioning/X/Bye=Bye", u"Tsch\u00FCss"}});
  EXPECT_EQ(Localizer::Get().Generation(), before + 1);
  EXPECT_EQ(Localize(key), u"Hallo");
  EXPECT_EQ(Localize("$$$/kivcaptioning/X/Bye=Bye"), u"Tsch\u00FCss");
  EXPECT_EQ(Localize("$$$/kivcaptioning/X/Hello2=Hello"), u"Hello");  // a path, not a prefix
  Localizer::Get().InstallTranslations({});
  EXPECT_EQ(Localizer::Get().Generation(), before + 2);
  EXPECT_EQ(Localize(key), u"Hello");
}

TEST_F(LocalizerTest, SuiteClientNameIsSet) { EXPECT_FALSE(kivcore::config::GetSuiteClientName().empty()); }

}  // namespace
