/*
 * Builds the two tables of the vocabulary that need more than constants, the default style list
 * and the named colours, and defines the feature flag for the newer reading path. The flag is
 * constructed when the library loads; the list is made anew for each call, the colour table once
 * for the process.
 */
#include "ttml/xml/TtmlVocabulary.h"

#include <mutex>

#include "kivappsupport/Feature.h"

namespace kivcaptioning::ttml {

namespace {

// Registered with the host's feature system when the library is loaded; off by default.
const kivappsupport::feature::BetaFeature kUseNewXMLReading(
    kUseNewXMLReadingFeature, kivappsupport::feature::FeatureStage{0},
    "$$$/kivcaptioning/TTML/UseNewXMLReadingBetaFeatureName=New XML captioning reading"
    "#{comment}XML Captions reading code",
    "$$$/kivcaptioning/TTML/UseNewXMLReadingBetaFeatureDesc=New XML captioning reading."
    "#{comment}XML Captions reading code",
    "KIVTR-4236336", kivappsupport::feature::VisibilityInAllClientApps{0}, kivappsupport::feature::EnablementChanges{0},
    kivappsupport::feature::DefaultEnablement{0});

// A byte level as a fraction of 255: 128 gives about 0.502 and 192 about 0.753, not 0.5 and 0.75.
constexpr float k128 = 128.0f / 255.0f;
constexpr float k192 = 192.0f / 255.0f;

}  // namespace

// Each caller gets its own copy to change. The braces fill StyleAttributeEntry by position:
// namespace, prefix, local name, value.
StyleAttributeList BuildDefaultStyleList() {
  const kivcore::UTF16String uri = kTTSNamespace;
  const kivcore::UTF16String prefix = kTTSPrefix;
  return {
      {uri, prefix, kColor, u"white"},          {uri, prefix, kBackgroundColor, u"black"},
      {uri, prefix, kFontFamily, kMonospace},   {uri, prefix, kFontWeight, kNormal},
      {uri, prefix, kFontStyle, kNormal},       {uri, prefix, kFontSize, u"1c"},
      {uri, prefix, kLineHeight, kNormal},      {uri, prefix, kDirection, u"ltr"},
      {uri, prefix, kWritingMode, kLrtb},       {uri, prefix, kTextDecoration, kNone},
      {uri, prefix, kDisplay, kAuto},
  };
}

// Callers share one table, which is not written after the first call, so they can read it without
// a lock. Names can mislead: "green" is half intensity and "lime" is kCaptioningColor_Green;
// "aqua" equals "cyan" and "fuchsia" equals "magenta".
const std::map<kivcore::UTF16String, CaptioningColor>& NamedColorTable() {
  static std::map<kivcore::UTF16String, CaptioningColor> table;
  static std::once_flag once;
  std::call_once(once, [] {
    table = {
        {u"transparent", kCaptioningColor_Transparent},
        {u"black", kCaptioningColor_Black},
        {u"silver", CaptioningColor(k192, k192, k192, 1.0f)},
        {u"gray", CaptioningColor(k128, k128, k128, 1.0f)},
        {u"white", kCaptioningColor_White},
        {u"maroon", CaptioningColor(k128, 0.0f, 0.0f, 1.0f)},
        {u"red", kCaptioningColor_Red},
        {u"purple", CaptioningColor(k128, 0.0f, k128, 1.0f)},
        {u"fuchsia", kCaptioningColor_Magenta},
        {u"magenta", kCaptioningColor_Magenta},
        {u"green", CaptioningColor(0.0f, k128, 0.0f, 1.0f)},
        {u"lime", kCaptioningColor_Green},
        {u"olive", CaptioningColor(k128, k128, 0.0f, 1.0f)},
        {u"yellow", kCaptioningColor_Yellow},
        {u"navy", CaptioningColor(0.0f, 0.0f, k128, 1.0f)},
        {u"blue", kCaptioningColor_Blue},
        {u"teal", CaptioningColor(0.0f, k128, k128, 1.0f)},
        {u"cyan", kCaptioningColor_Cyan},
        {u"aqua", kCaptioningColor_Cyan},
    };
  });
  return table;
}

}  // namespace kivcaptioning::ttml
