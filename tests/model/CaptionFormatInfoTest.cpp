/*
 * Checks how one caption format object sums up a run of captions: for a value it keeps what the
 * first item had, next to a flag saying whether later items agree. The tests fold spans,
 * paragraphs, blocks and names into it with a first-item argument, true to store and false to
 * compare, then read value and flag back through getters that mostly return the flag by reference.
 * Flags() gathers the flags in a fixed order that several tests index into. Other tests cover
 * defaults, equality, copying against assignment, and writing the result back into span and
 * paragraph styles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kivcaptioning/CaptionFormatInfo.h"

namespace kivcaptioning {
namespace {

using F = CaptionFormatInfo;
using P = ParagraphStyleAttributes;
using kivcore::UTF16String;
using kivcore::geom::RectT;

// Every flag of the object, read through its getters.
std::vector<bool> Flags(const F& info) {
  // The push order gives the indexes that the tests rely on: 0 is the caption type, 1 the anchor
  // switch, 2 the region area, 3 the region name, 4 to 14 as listed in the folding test, 15 the
  // alignment, 16 and 17 the position, 18 the line spacing and 19 the style name. A getter
  // inserted in the middle shifts the later indexes.
  std::vector<bool> flags;
  bool f = false;
  info.GetCaptionType(f);
  flags.push_back(f);
  // This switch comes back as the return value, while the other flags arrive through the reference
  // argument.
  flags.push_back(info.GetAnchorIDMandatory());
  RectT<float> area;
  bool percent = false;
  info.GetRegionArea(area, percent, f);
  flags.push_back(f);
  info.GetRegionName(f);
  flags.push_back(f);
  info.GetIsUnderlined(f);
  flags.push_back(f);
  info.GetIsItalicized(f);
  flags.push_back(f);
  info.GetIsBolded(f);
  flags.push_back(f);
  CaptioningColor color;
  for (auto type : {CaptioningColor::kColorType_Foreground, CaptioningColor::kColorType_Background}) {
    info.GetColor(type, color, f);
    flags.push_back(f);
  }
  // The foreground opacity has no place here: it reads as common whatever is set, so the check for
  // twenty false flags after SetCommon(false) could not hold with it.
  info.GetOpacity(CaptioningColor::kColorType_Background, f);
  flags.push_back(f);
  info.GetColor(CaptioningColor::kColorType_Edge, color, f);
  flags.push_back(f);
  info.GetOpacity(CaptioningColor::kColorType_Edge, f);
  flags.push_back(f);
  info.GetTextEdgeWidth(f);
  flags.push_back(f);
  info.GetFontSize(f);
  flags.push_back(f);
  UTF16String family;
  info.GetFontFamily(family, f);
  flags.push_back(f);
  info.GetTextAlignment(f);
  flags.push_back(f);
  info.GetPositionX(f);
  flags.push_back(f);
  info.GetPositionY(f);
  flags.push_back(f);
  info.GetLineSpacing(f);
  flags.push_back(f);
  info.GetStyleName(f);
  flags.push_back(f);
  return flags;
}

// Index in Flags() of the anchor switch, the one entry that starts false and that folding spans
// leaves false.
constexpr std::size_t kAnchorFlag = 1;

TEST(CaptionFormatInfoTest, Defaults) {
  const F info;
  // Twenty is the number of entries Flags() pushes. A new entry there means raising it here and in
  // the folding and SetCommon tests.
  std::vector<bool> expected(20, true);
  expected[kAnchorFlag] = false;
  EXPECT_EQ(Flags(info), expected);

  bool f = false;
  // No type is stored yet. A fold takes this value as nothing known and stores the next type it
  // gets.
  EXPECT_EQ(info.GetCaptionType(f), static_cast<CaptionType>(-1));
  EXPECT_EQ(info.GetAnchorID(), P::kAnchorID_Unset);
  EXPECT_EQ(info.GetTextAlignment(f), P::kTextAlignment_Left);
  EXPECT_EQ(info.GetLineSpacing(f), 50);
  EXPECT_EQ(info.GetFontSize(f), 0.0f);
  EXPECT_EQ(info.GetTextEdgeWidth(f), 0.0f);
  EXPECT_FALSE(info.GetIsItalicized(f));
  EXPECT_FALSE(info.GetForcedItalicized());
  EXPECT_FALSE(info.GetForcedBolded());
  EXPECT_EQ(info.GetMaxLineWidth(), 0);
  EXPECT_EQ(info.GetMaxBlockHeight(), 0);
  for (auto type : {CaptioningColor::kColorType_Foreground, CaptioningColor::kColorType_Background,
                    CaptioningColor::kColorType_Edge}) {
    // Starts away from white, so the comparison shows that GetColor wrote the variable.
    CaptioningColor color(0.5f, 0.5f);
    info.GetColor(type, color, f);
    EXPECT_EQ(color, kCaptioningColor_White);
    EXPECT_EQ(info.GetOpacity(type, f), 1.0f);
  }
  // The area and the percent flag also start away from their expected values. GetRegionArea
  // returns false for the empty default area but still writes both.
  RectT<float> area(1, 1, 1, 1);
  bool percent = true;
  EXPECT_FALSE(info.GetRegionArea(area, percent, f));
  EXPECT_EQ(area, RectT<float>(0, 0, 0, 0));
  EXPECT_FALSE(percent);
}

TEST(CaptionFormatInfoTest, TypedAccessorsIgnoreUnknownTypes) {
  F info;
  const auto unknown = static_cast<CaptioningColor::ColorType>(7);
  info.SetColor(unknown, kCaptioningColor_Red, false);
  info.SetOpacity(unknown, 0.25f, false);
  info.SetOpacity(CaptioningColor::kColorType_Foreground, 0.25f, false);
  // One comparison covers the three calls above, two with an unknown type and one with the
  // foreground, whose opacity cannot be set. Had one of them stored its value or its false flag,
  // the objects would differ.
  EXPECT_EQ(info, F());

  CaptioningColor color = kCaptioningColor_Blue;
  // Starts false because the flags of a default object read true here, so a getter that wrote one
  // for an unknown type would show.
  bool flag = false;
  info.GetColor(unknown, color, flag);
  EXPECT_EQ(color, kCaptioningColor_Blue);
  EXPECT_FALSE(flag);
  EXPECT_EQ(info.GetOpacity(unknown, flag), 1.0f);
  EXPECT_FALSE(flag);

  info.SetOpacity(CaptioningColor::kColorType_Edge, 0.25f, false);
  EXPECT_EQ(info.GetOpacity(CaptioningColor::kColorType_Edge, flag), 0.25f);
  EXPECT_FALSE(flag);
  // The foreground has no opacity of its own: always 1.0 and common.
  EXPECT_EQ(info.GetOpacity(CaptioningColor::kColorType_Foreground, flag), 1.0f);
  EXPECT_TRUE(flag);

  info.SetPositionX(4);
  // Width 3 and height 0 make an empty area: the getter returns false for it, yet hands out the
  // stored rectangle and unit. The position set just before must stay at 4.
  info.SetRegionArea(RectT<float>(1, 2, 3, 0), true, true);
  RectT<float> area;
  bool percent = false;
  EXPECT_FALSE(info.GetRegionArea(area, percent, flag));
  EXPECT_EQ(area, RectT<float>(1, 2, 3, 0));
  EXPECT_TRUE(percent);
  EXPECT_EQ(info.GetPositionX(flag), 4);
}

// Each changes one value or flag that equality sees.
const std::vector<std::function<void(F&)>>& Changes() {
  // Built once, then applied one entry at a time to a default object. Some entries store the
  // default value again and just clear the flag, such as italic false or line spacing 50, which
  // proves that flags take part in the comparison. Others keep the flag true and change the value.
  // A field added to the equality needs an entry here.
  static const std::vector<std::function<void(F&)>> changes = {
      [](F& f) { f.SetCaptionType(kCaptionType_PaintOn, true); },
      [](F& f) { f.SetRegionArea(RectT<float>(0, 0, 1, 1), false, true); },
      [](F& f) { f.SetRegionName(u"r1", true); },
      [](F& f) { f.SetIsUnderlined(true, true); },
      [](F& f) { f.SetIsItalicized(false, false); },
      [](F& f) { f.SetIsBolded(true, true); },
      [](F& f) { f.SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_Red, true); },
      [](F& f) { f.SetColor(CaptioningColor::kColorType_Background, kCaptioningColor_White, false); },
      [](F& f) { f.SetOpacity(CaptioningColor::kColorType_Background, 0.5f, true); },
      [](F& f) { f.SetColor(CaptioningColor::kColorType_Edge, kCaptioningColor_Black, true); },
      [](F& f) { f.SetOpacity(CaptioningColor::kColorType_Edge, 1.0f, false); },
      [](F& f) { f.SetTextEdgeWidth(2.0f, true); },
      [](F& f) { f.SetFontSize(40.0f, true); },
      [](F& f) { f.SetFontFamily(u"casual", true); },
      [](F& f) { f.SetAnchorID(P::kAnchorID_TopLeft, false); },
      [](F& f) { f.SetTextAlignment(P::kTextAlignment_Right, true); },
      [](F& f) { f.SetPositionY(3); },
      [](F& f) { f.SetLineSpacing(50, false); },
      [](F& f) { f.UpdateFromCaptionSelectionBlock(RectT<int>(0, 0, 5, 0), true); },
      [](F& f) { f.SetStyleName(u"s1", true); },
  };
  return changes;
}

TEST(CaptionFormatInfoTest, EqualitySeesEveryFieldButTheHostSwitches) {
  for (std::size_t i = 0; i < Changes().size(); ++i) {
    // A fresh object per change, so that one difference cannot cover for another that equality
    // misses.
    F changed;
    Changes()[i](changed);
    EXPECT_FALSE(changed == F()) << "change " << i;
  }
  F host;
  // The anchor stays unset because its value does count in the comparison; just the mandatory
  // switch differs here.
  host.SetAnchorID(P::kAnchorID_Unset, true);
  host.SetForceItalicized(true);
  host.SetForceBolded(true);
  EXPECT_TRUE(host == F());

  // NaN is unequal to itself, so an object holding it must be unequal to itself too. An address
  // check as a shortcut in the equality would break this.
  F nan;
  nan.SetFontSize(std::numeric_limits<float>::quiet_NaN(), true);
  EXPECT_FALSE(nan == nan);
}

TEST(CaptionFormatInfoTest, CopyConstructorCopiesAllAssignmentKeepsHostSwitches) {
  F source;
  source.SetAnchorID(P::kAnchorID_BottomCenter, true);
  source.SetForceItalicized(true);
  source.SetForceBolded(true);
  source.SetIsItalicized(true, false);
  source.SetFontFamily(u"casual", true);

  // The three switches are read one by one, as the equality check after them cannot see them.
  const F copy(source);
  EXPECT_TRUE(copy.GetAnchorIDMandatory());
  EXPECT_TRUE(copy.GetForcedItalicized());
  EXPECT_TRUE(copy.GetForcedBolded());
  EXPECT_TRUE(copy == source);

  // The target's switches start false and the source's are true, so reading false afterwards means
  // that assignment kept the target's own. The anchor value is taken over without its switch.
  F assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetAnchorID(), P::kAnchorID_BottomCenter);
  EXPECT_FALSE(assigned.GetAnchorIDMandatory());
  EXPECT_FALSE(assigned.GetForcedItalicized());
  EXPECT_FALSE(assigned.GetForcedBolded());
  EXPECT_TRUE(assigned == source);
  // Starts true, so the false read back is the source's flag, carried over with the value.
  bool flag = true;
  EXPECT_TRUE(assigned.GetIsItalicized(flag));
  EXPECT_FALSE(flag);
}

TEST(CaptionFormatInfoTest, SetCommonSetsEveryFlag) {
  F info;
  // False goes first because a default object already has nineteen flags true. The second call
  // then has to raise all twenty, including the anchor switch, which defaults to false.
  info.SetCommon(false);
  EXPECT_EQ(Flags(info), std::vector<bool>(20, false));
  info.SetCommon(true);
  EXPECT_EQ(Flags(info), std::vector<bool>(20, true));
}

// A span style built from the default by change.
template <class Change>
TextSpanAttributes Style(Change change) {
  // The change edits a default span (transparent background, size 40, no edge), so a case names
  // just what differs from that. As a template parameter it may also be a generic lambda, which
  // the opacity test uses.
  TextSpanAttributes attributes;
  change(attributes);
  return attributes;
}

TEST(CaptionFormatInfoTest, FoldingSpansClearsExactlyTheDifferingFlags) {
  using A = TextSpanAttributes;
  // The first span is the black style in each case. The second is folded onto it, and cleared
  // lists the flags that must drop while the rest stay as in a default object.
  struct Case {
    const char* name;
    A second;
    std::vector<std::size_t> cleared;  // indexes into Flags()
  };
  // Flag indexes: 4 underlined, 5 italicized, 6 bolded, 7 foreground, 8 background,
  // 9 background opacity, 10 edge, 11 edge opacity, 12 edge width, 13 font size, 14 family.
  const auto black = [](A& a) { a.SetBackgroundColor(kCaptioningColor_Black); };
  // Background colour and alpha have separate flags: black at alpha 0.5 against black at 1.0 drops
  // 9 alone, opaque blue drops 8 alone, and blue at 0.5 drops both. The foreground has no opacity
  // flag, so its alpha counts as part of the colour and drops 7.
  const Case cases[] = {
      {"same", Style(black), {}},
      {"italic",
       Style([&](A& a) {
         // Repeats the first span's background; without it the default transparent one would
         // differ as well.
         black(a);
         a.SetItalicized(true);
       }),
       {5}},
      {"bold and underlined",
       Style([&](A& a) {
         black(a);
         a.SetBolded(true);
         a.SetUnderlined(true);
       }),
       {4, 6}},
      {"foreground alpha",
       Style([&](A& a) {
         black(a);
         a.SetForegroundColor(CaptioningColor(1.0f, 1.0f, 1.0f, 0.5f));
       }),
       {7}},
      {"background alpha only",
       Style([](A& a) { a.SetBackgroundColor(CaptioningColor(0.0f, 0.0f, 0.0f, 0.5f)); }),
       {9}},
      {"background hue only", Style([](A& a) { a.SetBackgroundColor(kCaptioningColor_Blue); }), {8}},
      {"background hue and alpha",
       Style([](A& a) { a.SetBackgroundColor(CaptioningColor(0.0f, 0.0f, 1.0f, 0.5f)); }),
       {8, 9}},
      {"edge colour",
       Style([&](A& a) {
         black(a);
         // One call sets edge colour and width together, and the first span has no edge, so three
         // flags drop at once.
         a.SetForegroundEdgeColor(kCaptioningColor_Red, 2.0f);
       }),
       {10, 11, 12}},
      {"size and family",
       Style([&](A& a) {
         black(a);
         a.SetFontSize(60.0f);
         a.SetFontName(u"casual");
       }),
       {13, 14}},
  };
  for (const auto& c : cases) {
    F info;
    // True marks the first item and stores its values. The call with false compares against those
    // and may lower flags but not raise them.
    info.SetTextSpanFormat(Style(black), true);
    info.SetTextSpanFormat(c.second, false);
    std::vector<bool> expected(20, true);
    expected[kAnchorFlag] = false;
    for (std::size_t i : c.cleared) expected[i] = false;
    EXPECT_EQ(Flags(info), expected) << c.name;
    // The first item's values stay.
    bool flag = false;
    EXPECT_FALSE(info.GetIsItalicized(flag)) << c.name;
    EXPECT_EQ(info.GetFontSize(flag), 40.0f) << c.name;
    CaptioningColor background;
    info.GetColor(CaptioningColor::kColorType_Background, background, flag);
    EXPECT_EQ(background, kCaptioningColor_Black) << c.name;
  }
}

TEST(CaptionFormatInfoTest, OpacityFoldsOnAfterTheColourDiffers) {
  F info;
  // The stored opacity becomes 1.0, the alpha of opaque black, and later spans are compared with
  // that.
  info.SetTextSpanFormat(Style([](auto& a) { a.SetBackgroundColor(kCaptioningColor_Black); }), true);
  bool flag = false;
  EXPECT_EQ(info.GetOpacity(CaptioningColor::kColorType_Background, flag), 1.0f);
  // Blue clears the colour flag only; a later alpha change still clears the opacity flag.
  info.SetTextSpanFormat(Style([](auto& a) { a.SetBackgroundColor(kCaptioningColor_Blue); }), false);
  info.GetOpacity(CaptioningColor::kColorType_Background, flag);
  EXPECT_TRUE(flag);
  // Red differs from the stored black and alpha 0.25 from the stored 1.0. The colour flag is
  // already down, and the alpha must still be compared.
  info.SetTextSpanFormat(Style([](auto& a) { a.SetBackgroundColor(CaptioningColor(1.0f, 0.0f, 0.0f, 0.25f)); }), false);
  CaptioningColor color;
  info.GetColor(CaptioningColor::kColorType_Background, color, flag);
  EXPECT_FALSE(flag);
  info.GetOpacity(CaptioningColor::kColorType_Background, flag);
  EXPECT_FALSE(flag);

  // Folding never sets a flag back: a later span equal to the first changes nothing.
  info.SetTextSpanFormat(Style([](auto& a) { a.SetBackgroundColor(kCaptioningColor_Black); }), false);
  info.GetOpacity(CaptioningColor::kColorType_Background, flag);
  EXPECT_FALSE(flag);
}

TEST(CaptionFormatInfoTest, FoldingParagraphsBlocksAndNames) {
  F info;
  P seven;
  seven.SetAnchorID(P::kAnchorID_BottomCenter);
  seven.SetLineSpacing(20);
  // Copied from seven, so that the anchor is the one difference between the two.
  P eight = seven;
  eight.SetAnchorID(P::kAnchorID_BottomRight);
  info.SetTextParagraphFormat(seven, true);
  EXPECT_EQ(info.GetAnchorID(), P::kAnchorID_BottomCenter);
  bool flag = false;
  EXPECT_EQ(info.GetLineSpacing(flag), 20);
  info.SetTextParagraphFormat(eight, false);
  // The anchor reports a mismatch through its value: a marker for several anchors replaces the
  // first one, unlike the fields that keep the first value and lower a flag.
  EXPECT_EQ(info.GetAnchorID(), P::kAnchorID_Multiple);
  info.GetTextAlignment(flag);
  EXPECT_TRUE(flag);
  P centred = seven;
  centred.SetTextAlignment(P::kTextAlignment_Center);
  // Spacing 0 against the stored 20 counts as a difference, not as unset.
  centred.SetLineSpacing(0);
  info.SetTextParagraphFormat(centred, false);
  info.GetTextAlignment(flag);
  EXPECT_FALSE(flag);
  info.GetLineSpacing(flag);
  EXPECT_FALSE(flag);

  // The rectangles hold x, y, width and height. x agrees at 11, so its flag stays up; y keeps 13
  // from the first block and loses its flag because the second has 5. Width and height are folded
  // by maximum instead: 10 and 20 give 20, 2 and 1 give 2.
  info.UpdateFromCaptionSelectionBlock(RectT<int>(11, 13, 10, 2), true);
  info.UpdateFromCaptionSelectionBlock(RectT<int>(11, 5, 20, 1), false);
  EXPECT_EQ(info.GetPositionX(flag), 11);
  EXPECT_TRUE(flag);
  EXPECT_EQ(info.GetPositionY(flag), 13);
  EXPECT_FALSE(flag);
  EXPECT_EQ(info.GetMaxLineWidth(), 20);
  EXPECT_EQ(info.GetMaxBlockHeight(), 2);

  info.SetRegionName(u"r1", true);
  info.SetRegionName(u"r1", false);
  EXPECT_EQ(info.GetRegionName(flag), u"r1");
  EXPECT_TRUE(flag);
  info.SetRegionName(u"r2", false);
  EXPECT_EQ(info.GetRegionName(flag), u"r1");
  EXPECT_FALSE(flag);
  info.SetStyleName(u"s", true);
  info.SetStyleName(u"t", false);
  info.GetStyleName(flag);
  EXPECT_FALSE(flag);

  info.SetRegionArea(RectT<float>(10, 80, 80, 10), true, true);
  // Same rectangle but another unit: the unit takes part in the comparison, so the flag drops
  // while the first item's percent stays.
  info.SetRegionArea(RectT<float>(10, 80, 80, 10), false, false);
  RectT<float> area;
  bool percent = false;
  EXPECT_TRUE(info.GetRegionArea(area, percent, flag));
  EXPECT_TRUE(percent);
  EXPECT_FALSE(flag);
}

TEST(CaptionFormatInfoTest, CaptionTypeFoldStoresUntilOneIsKnown) {
  F info;
  // Nothing stored yet: a later item is stored as if it were the first.
  info.SetCaptionType(kCaptionType_RollUp2, false);
  bool flag = false;
  EXPECT_EQ(info.GetCaptionType(flag), kCaptionType_RollUp2);
  EXPECT_TRUE(flag);
  info.SetCaptionType(kCaptionType_RollUp2, false);
  EXPECT_TRUE(flag);
  // Another type than the stored one: the stored type stays and its flag drops.
  info.SetCaptionType(kCaptionType_PopOn, false);
  EXPECT_EQ(info.GetCaptionType(flag), kCaptionType_RollUp2);
  EXPECT_FALSE(flag);
  // True starts over: it replaces the stored type and raises the flag lowered before.
  info.SetCaptionType(kCaptionType_PaintOn, true);
  EXPECT_EQ(info.GetCaptionType(flag), kCaptionType_PaintOn);
  EXPECT_TRUE(flag);
}

TEST(CaptionFormatInfoTest, WritingIntoStyles) {
  // The default format leaves a default span's background and size alone.
  TextSpanAttributes plain;
  // The default format reads back a white background and size 0, yet neither may overwrite the
  // span's own transparent background and size 40.
  F().GetTextSpanAttributes(plain);
  EXPECT_EQ(plain.GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(plain.GetFontSize(), 40.0f);
  EXPECT_EQ(plain.GetTextEdge(), TextSpanAttributes::kTextEdge_None);
  EXPECT_EQ(plain.GetTextEdgeWidth(), 0.0f);

  F info;
  info.SetIsItalicized(true, true);
  info.SetIsUnderlined(true, true);
  info.SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_Yellow, true);
  info.SetColor(CaptioningColor::kColorType_Background, kCaptioningColor_Black, true);
  // Edge colour and width come from separate setters. The span must end up with a uniform edge
  // although no kind of edge is named here.
  info.SetColor(CaptioningColor::kColorType_Edge, kCaptioningColor_Red, true);
  info.SetTextEdgeWidth(3.0f, true);
  info.SetFontSize(60.0f, true);
  info.SetFontFamily(u"casual", true);
  TextSpanAttributes styled;
  info.GetTextSpanAttributes(styled);
  EXPECT_TRUE(styled.IsItalicized());
  EXPECT_FALSE(styled.IsBolded());
  EXPECT_TRUE(styled.IsUnderlined());
  EXPECT_EQ(styled.GetForegroundColor(), kCaptioningColor_Yellow);
  EXPECT_EQ(styled.GetBackgroundColor(), kCaptioningColor_Black);
  EXPECT_EQ(styled.GetForegroundEdgeColor(), kCaptioningColor_Red);
  EXPECT_EQ(styled.GetTextEdge(), TextSpanAttributes::kTextEdge_Uniform);
  EXPECT_EQ(styled.GetTextEdgeWidth(), 3.0f);
  EXPECT_EQ(styled.GetFontSize(), 60.0f);
  EXPECT_EQ(styled.GetFontName(), u"casual");

  P style;
  // A fill set beforehand has to survive, since the calls below set the anchor, alignment and
  // spacing but no fill.
  style.SetFillColor(kCaptioningColor_Blue);
  info.SetAnchorID(P::kAnchorID_TopRight, false);
  info.SetTextAlignment(P::kTextAlignment_Center, true);
  // Spacing 100 has to come out as a line height of 2.0 times the text.
  info.SetLineSpacing(100, true);
  info.GetParagraphStyleAttributes(style);
  EXPECT_EQ(style.GetAnchorID(), P::kAnchorID_TopRight);
  EXPECT_EQ(style.GetTextAlignment(), P::kTextAlignment_Center);
  EXPECT_EQ(style.GetLineHeightToTextRatio(), 2.0f);
  EXPECT_EQ(style.GetFillColor(), kCaptioningColor_Blue);
}

}  // namespace
}  // namespace kivcaptioning
