// The shared timed-text names: the older path's default style and the named colours.
#include "ttml/xml/TtmlVocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// The list is compared as a sequence, so a moved entry fails just as a changed one does. Namespace
// and prefix are checked entry by entry, which leaves the joined strings to carry only name and
// value.
TEST(TtmlVocabularyTest, TheDefaultStyleListInItsOrder) {
  std::vector<std::string> entries;
  for (const ttml::StyleAttributeEntry& e : ttml::BuildDefaultStyleList()) {
    EXPECT_EQ(e.uri, ttml::kTTSNamespace);
    EXPECT_EQ(e.prefix, ttml::kTTSPrefix);
    entries.push_back(N(e.local) + "=" + N(e.value));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"color=white", "backgroundColor=black", "fontFamily=monospace",
                                               "fontWeight=normal", "fontStyle=normal", "fontSize=1c",
                                               "lineHeight=normal", "direction=ltr", "writingMode=lrtb",
                                               "textDecoration=none", "display=auto"}));
}

TEST(TtmlVocabularyTest, NineteenNamedColoursWithTheirTwins) {
  const auto& table = ttml::NamedColorTable();
  EXPECT_EQ(table.size(), 19u);
  EXPECT_EQ(table.at(u"fuchsia"), table.at(u"magenta"));
  EXPECT_EQ(table.at(u"aqua"), table.at(u"cyan"));
  // "lime" is full green, while "green" is 128/255, about half of it, so the two names must not be
  // swapped.
  EXPECT_EQ(table.at(u"lime"), kCaptioningColor_Green);
  EXPECT_EQ(table.at(u"green"), CaptioningColor(0.0f, 128.0f / 255.0f, 0.0f, 1.0f));
  EXPECT_EQ(table.at(u"silver"), CaptioningColor(192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f));
  EXPECT_EQ(table.at(u"transparent"), kCaptioningColor_Transparent);
  // Keys are lower case and matched exactly, so "Red" is found only if its case is folded before
  // the lookup.
  EXPECT_EQ(table.count(u"Red"), 0u);
}

}  // namespace
}  // namespace kivcaptioning::test
