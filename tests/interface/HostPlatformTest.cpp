// The library as a host sees it: linked against libkivcaptioning.so and libkivplatform.so
// only. What the host sets on the platform (log sink, translations) is what the library
// uses, since both share the one platform library.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Localizer.h"
#include "kivcore/Logging.h"

namespace {

using kivcore::UTF16String;

class HostPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture and writes to mLines, so it must be taken out again before
    // the fixture is destroyed; TearDown does that.
    kivcore::logging::SetLogSink([this](const std::string& line) { mLines.push_back(line); });
  }
  void TearDown() override {
    kivcore::logging::SetLogSink({});
    // Installing an empty set brings the English texts back, so a translation from one test does
    // not reach the next.
    kivcore::config::Localizer::Get().InstallTranslations({});
  }
  std::vector<std::string> mLines;
};

TEST_F(HostPlatformTest, TranslationsInstalledByTheHostReachTheLibrarysLabels) {
  struct Case {
    const char* path;
    // A function and not a stored text, because the label has to be fetched anew after each change
    // of translations.
    std::function<UTF16String()> label;
  };
  const Case cases[] = {
      {"$$$/kivcaptioning/Caption/kCaptionType_PopOn",
       [] { return kivcaptioning::GetCaptionTypeDescription(kivcaptioning::kCaptionType_PopOn); }},
      {"$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/kStreamFormat_OP_Any",
       [] { return kivcaptioning::GetShortStreamFormatLabel(kivcaptioning::kStreamFormat_OP_Any); }},
      {"$$$/kivcaptioning/EbuN19DataModel/kEbuEncoding_437",
       [] { return kivcaptioning::GetCodePageNumberDescription(u"437"); }},
      {"$$$/kivcaptioning/serialization/SubRipFileWriter/Description",
       [] { return kivcaptioning::GetDescriptionForFormat(kivcaptioning::kCaptioningExportFormat_SubRip, false); }},
  };
  for (const Case& c : cases) {
    // Fetched before anything is installed, as the text that must return at the end of the round.
    const UTF16String english = c.label();
    kivcore::config::Localizer::Get().InstallTranslations({{c.path, u"\u00DCbersetzt"}});
    // A path the library does not use would leave the English text: check the row is real.
    EXPECT_EQ(c.label(), u"\u00DCbersetzt") << c.path;
    // Removing the translation must bring the first text back, which shows that the label is
    // looked up at each call and not kept from an earlier one.
    kivcore::config::Localizer::Get().InstallTranslations({});
    EXPECT_EQ(c.label(), english) << c.path;
  }
}

TEST_F(HostPlatformTest, FeatureFlagsTheHostTurnsOnReachTheLibrary) {
  struct Case {
    const char* flag;
    // Asks the library afresh at each call whether the effect of the flag is visible.
    std::function<bool()> shows;
  };
  const Case cases[] = {
      {"VttCaptionExport",
       [] {
         std::set<kivcaptioning::CaptioningExportFormat> formats;
         kivcaptioning::GetCaptionExportFormats(formats, {});
         // The set is local to the call, so a format found while the flag was on cannot carry over
         // to the next query.
         return formats.count(kivcaptioning::kCaptioningExportFormat_WebVTT) == 1;
       }},
  };
  for (const Case& c : cases) {
    // Off, on, off: the first check shows that the format is absent without the flag, so its
    // presence after the second call is due to the flag. The last call leaves the flag off, which
    // the test of the feature list relies on when it expects each flag to be disabled.
    kivappsupport::feature::SetFeatureEnabled(c.flag, false);
    EXPECT_FALSE(c.shows()) << c.flag;
    kivappsupport::feature::SetFeatureEnabled(c.flag, true);
    EXPECT_TRUE(c.shows()) << c.flag;
    kivappsupport::feature::SetFeatureEnabled(c.flag, false);
  }
}

// The flags the library registers when it loads, as the host's feature list shows them: the
// whole registration, the name and the description in the host's language.
TEST_F(HostPlatformTest, TheLibrarysFeatureFlagsAreListedWithTheirLocalisedTexts) {
  using namespace kivappsupport::feature;
  struct Row {
    FeatureRegistration registration;
    const char16_t* name;
    const char16_t* description;
  };
  // A registered text has three parts: the path up to "=", the English text, and a note from
  // "#{comment}" on. The localised columns hold the middle part alone. The rows stand in the order
  // in which the list is returned, since the two are compared index by index.
  const Row rows[] = {
      {{"CenterJustifiedCaptions", FeatureStage{2},
        "$$$/Tessaran/FrontEnd/CenterJustifiedCaptions/BetaFeatureName=Support Center Justified captions"
        "#{comment}KIVTR-4232293",
        "$$$/Tessaran/FrontEnd/CenterJustifiedCaptions/BetaFeatureDesc=Support Center Justified captions anywhere in "
        "the frame on import.#{comment}KIVTR-4232293",
        "KIVTR-4232293", VisibilityInAllClientApps{0}, EnablementChanges{0}, DefaultEnablement{0}},
       u"Support Center Justified captions",
       u"Support Center Justified captions anywhere in the frame on import."},
      {{"TTML.UseNewXMLReading", FeatureStage{0},
        "$$$/kivcaptioning/TTML/UseNewXMLReadingBetaFeatureName=New XML captioning reading"
        "#{comment}XML Captions reading code",
        "$$$/kivcaptioning/TTML/UseNewXMLReadingBetaFeatureDesc=New XML captioning reading."
        "#{comment}XML Captions reading code",
        "KIVTR-4236336", VisibilityInAllClientApps{0}, EnablementChanges{0}, DefaultEnablement{0}},
       u"New XML captioning reading",
       u"New XML captioning reading."},
      {{"VttCaptionExport", FeatureStage{0},
        "$$$/Tessaran/FrontEnd/VttCaptionExport/BetaFeatureName=Support Vtt Export captions#{comment}KIVTR-4238659",
        "$$$/Tessaran/FrontEnd/VttCaptionExport/BetaFeatureDesc=Support Vtt Export captions.#{comment}KIVTR-4238659",
        "KIVTR-4238659", VisibilityInAllClientApps{0}, EnablementChanges{1}, DefaultEnablement{0}},
       u"Support Vtt Export captions",
       u"Support Vtt Export captions."},
  };
  const std::vector<RegisteredFeature> listed = GetRegisteredFeatures();
  // An ASSERT, because the loop runs to the length of the list and would read past the end of rows
  // if the list were longer.
  ASSERT_EQ(listed.size(), std::size(rows));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].registration, rows[i].registration) << rows[i].registration.name;
    EXPECT_EQ(listed[i].localizedName, rows[i].name) << rows[i].registration.name;
    EXPECT_EQ(listed[i].localizedDescription, rows[i].description) << rows[i].registration.name;
    EXPECT_FALSE(listed[i].enabled) << rows[i].registration.name;
  }
  // A translation the host installs is what the list shows.
  kivcore::config::Localizer::Get().InstallTranslations(
      {{"$$$/Tessaran/FrontEnd/VttCaptionExport/BetaFeatureName", u"WebVTT-Export"}});
  // The list is fetched again, since the entries in listed hold texts made before the translation
  // was installed. The last entry is VttCaptionExport, as in the last row above, and the installed
  // key is its name path without "=" and what follows.
  EXPECT_EQ(GetRegisteredFeatures().back().localizedName, u"WebVTT-Export");
}

TEST_F(HostPlatformTest, AFailedReadIsOneLineInTheHostsLog) {
  struct Case {
    const char* json;
    std::size_t lines;
  };
  // Three ways to fail, each worth one line: text that breaks off, an array where an object is
  // expected, and a member of the wrong type. The last row is a valid empty list and logs nothing.
  const Case cases[] = {{"{", 1}, {"[1, 2]", 1}, {"{\"mCaptions\": 5}", 1}, {"{\"mCaptions\": []}", 0}};
  for (const Case& c : cases) {
    // Cleared for each row, so the count covers one read.
    mLines.clear();
    const auto list = kivcaptioning::CaptionList::FromJSON(c.json);
    // A failed read gives an empty list and not a null pointer, just as a valid empty list does,
    // so the log line is what tells the two apart.
    ASSERT_NE(list, nullptr) << c.json;
    EXPECT_TRUE(list->IsEmpty()) << c.json;
    // An ASSERT, because mLines[0] is read below when a line is expected.
    ASSERT_EQ(mLines.size(), c.lines) << c.json;
    if (c.lines) {
      EXPECT_NE(mLines[0].find("kivcaptioning::CaptionList::FromJSON"), std::string::npos) << mLines[0];
    }
  }
}

TEST_F(HostPlatformTest, ExceptionsTheInterfaceNamesArriveAsTheirTypes) {
  auto settings = std::make_shared<kivcaptioning::CaptioningImportSettings>();
  // Written out as try and catch because the message is checked as well as the type. An exception
  // caught under another type would pass this handler by and be reported by gtest as a failure.
  try {
    kivcaptioning::GetCaptioningImportSettings(kivcaptioning::kCaptioningFileType_SCC, u"{", settings);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "JSON not well-formed");
  }
  // Here the exception is the whole report: nothing is logged, whereas the failed
  // CaptionList::FromJSON above logs a line and does not throw.
  EXPECT_TRUE(mLines.empty());
}

}  // namespace
