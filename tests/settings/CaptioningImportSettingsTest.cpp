/*
 * Checks the import settings for caption files: the values after construction, the default set for
 * each file type, the rules inside the setters, and the paragraph and text styles derived from the
 * stored values. Tests that look at a whole object go through Snapshot, which reads it into a
 * Fields value; the others call the getters, whose flags come back through reference arguments.
 * The target stream format steers much of the behaviour, so tests of caption types and
 * proportional sizes set it before the values that depend on it. Copies share one format info
 * object, while fields such as the captions area belong to each copy.
 */
#include "kivcaptioning/CaptioningImportSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "ImportSettingsSnapshot.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::PixelAspectRatio;
using Paragraph = ParagraphStyleAttributes;
using Color = CaptioningColor;

// A value outside the named caption types. It comes back only when a CEA target is read with force
// before any type was stored, so it differs from the pop-on that other targets report.
constexpr CaptionType kNoCaptionType = CaptionType(-1);

using settingstest::Fields;
using settingstest::kUnsetTicks;
using settingstest::Snapshot;

// ---- Construction and defaults ----

TEST(CaptioningImportSettingsTest, ConstructedValues) {
  // Nothing is initialized here, so these are the values that remain for file types without a
  // default set. Some differ from what the default sets write: the font size starts as
  // proportional, for instance, while those sets make it absolute.
  const Fields f = Snapshot(CaptioningImportSettings());
  EXPECT_EQ(f.fileType, kCaptioningFileType_Unknown);
  EXPECT_TRUE(f.presetName.empty());
  EXPECT_EQ(f.target, kStreamFormat_Undefined);
  EXPECT_FALSE(f.targetMandatory);
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.height, 0);
  EXPECT_TRUE(f.sizeFromSequence);
  EXPECT_EQ(f.rows, 0);
  EXPECT_EQ(f.columns, 0);
  EXPECT_EQ(f.rate.GetTicksPerFrame(), kUnsetTicks);
  EXPECT_EQ(f.par, kivmediatypes::kPixelAspectRatio_DVNTSC);
  EXPECT_EQ(f.area, 80);
  EXPECT_TRUE(f.fontProportional);
  EXPECT_FALSE(f.edgeProportional);
  EXPECT_FALSE(f.gridMandatory || f.sizeMandatory || f.rateMandatory || f.parMandatory || f.areaMandatory);
  EXPECT_EQ(f.captionType, kCaptionType_PopOn);  // no CEA target: always pop-on
  EXPECT_EQ(f.lineSpacing, 50);
}

// Loads the default set of each file type from 0 to 8 and compares it with one table row. What
// differs between the sets is a column; what they have in common is checked by constants in the
// loop, so a set that starts to deviate needs a new column.
TEST(CaptioningImportSettingsTest, InitializeDefaultPerFileType) {
  constexpr PixelAspectRatio NTSC = kivmediatypes::kPixelAspectRatio_DVNTSC;
  constexpr PixelAspectRatio PAL = kivmediatypes::kPixelAspectRatio_DVPAL;
  constexpr Paragraph::TextAlignmentType kLeft = Paragraph::kTextAlignment_Left;
  const Color white = kCaptioningColor_White, white708 = kCaptioningColor_708_White;
  // Every set anchors at the bottom centre with pop-on captions where a caption type applies.
  const struct {
    // Held as a plain int and cast at the call, so the table runs over the numeric values of the
    // enum.
    int fileType;
    StreamFormat target;
    int height;
    bool sizeMandatory;
    int rows, columns;
    PixelAspectRatio par;
    bool anchorMandatory;
    Paragraph::TextAlignmentType alignment;
    bool lineSpacingMandatory;
    Color foreground;
    float backgroundOpacity, fontSize, edgeOpacity;
    // Only type 5 brings a frame rate of its own. The other sets do not write the rate, so a new
    // object still shows the unset ticks.
    std::int64_t ticks;
  } cases[] = {
      {0, kStreamFormat_Teletext_Level1, 576, false, 24, 40, PAL, false, kLeft, true, white, 1, 40, 1, kUnsetTicks},
      {1, kStreamFormat_708_Service1, 480, true, 15, 32, NTSC, true, kLeft, true, white708, 1, 40, 1, kUnsetTicks},
      {2, kStreamFormat_708_Service1, 480, true, 15, 32, NTSC, true, kLeft, true, white708, 1, 40, 1, kUnsetTicks},
      {3, kStreamFormat_708_Service1, 480, true, 15, 32, NTSC, true, kLeft, true, white708, 1, 40, 1, kUnsetTicks},
      {4, kStreamFormat_608_CC1, 480, true, 15, 32, NTSC, true, kLeft, true, white, 1, 40, 1, kUnsetTicks},
      {5, kStreamFormat_Open, 480, false, 24, 40, NTSC, false, Paragraph::kTextAlignment_Center, false, white, 0, 48, 0,
       10160640000LL},
      {6, kStreamFormat_Teletext_Level1, 576, false, 24, 40, PAL, false, kLeft, true, white, 1, 40, 1, kUnsetTicks},
      {7, kStreamFormat_Teletext_Level1, 576, false, 24, 40, PAL, false, kLeft, true, white, 1, 40, 1, kUnsetTicks},
      {8, kStreamFormat_OP_47, 576, false, 24, 40, PAL, false, kLeft, true, white, 1, 40, 1, kUnsetTicks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileType);
    std::shared_ptr<CaptioningImportSettings> settings;
    EXPECT_TRUE(GetCaptioningImportSettings(CaptioningFileTypes(c.fileType), u"", settings));
    // The assertion leaves the test function on a null pointer, before the dereference below; the
    // remaining rows are then not run.
    ASSERT_TRUE(settings);
    const Fields f = Snapshot(*settings);
    EXPECT_EQ(f.fileType, c.fileType);
    EXPECT_EQ(f.presetName, u"Default");
    EXPECT_EQ(f.target, c.target);
    EXPECT_FALSE(f.targetMandatory);
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, c.height);
    EXPECT_TRUE(f.sizeFromSequence);
    EXPECT_EQ(f.sizeMandatory, c.sizeMandatory);
    EXPECT_EQ(f.rows, c.rows);
    EXPECT_EQ(f.columns, c.columns);
    EXPECT_FALSE(f.gridMandatory);
    EXPECT_EQ(f.par, c.par);
    EXPECT_FALSE(f.parMandatory);
    EXPECT_EQ(f.rate.GetTicksPerFrame(), c.ticks);
    EXPECT_FALSE(f.dropFrame || f.rateMandatory);
    EXPECT_EQ(f.captionType, kCaptionType_PopOn);
    EXPECT_EQ(f.anchor, Paragraph::kAnchorID_BottomCenter);
    EXPECT_EQ(f.anchorMandatory, c.anchorMandatory);
    EXPECT_EQ(f.alignment, c.alignment);
    EXPECT_EQ(f.lineSpacing, 50);
    EXPECT_EQ(f.lineSpacingMandatory, c.lineSpacingMandatory);
    EXPECT_EQ(f.area, 80);
    EXPECT_FALSE(f.underlined || f.italicized || f.bolded);
    EXPECT_EQ(f.foreground, c.foreground);
    EXPECT_EQ(f.background, kCaptioningColor_Black);
    EXPECT_EQ(f.backgroundOpacity, c.backgroundOpacity);
    EXPECT_EQ(f.fontSize, c.fontSize);
    // The sizes in the table, 40 and 48, are therefore absolute and not percentages, even for the
    // open subtitle set, whose target would allow a proportional size.
    EXPECT_FALSE(f.fontProportional);
    EXPECT_EQ(f.family, u"default");
    EXPECT_EQ(f.edgeWidth, 0.0f);
    EXPECT_FALSE(f.edgeProportional);
    EXPECT_EQ(f.edge, kCaptioningColor_Transparent);
    EXPECT_EQ(f.edgeOpacity, c.edgeOpacity);
    // Of the style flags only the anchor may bind, and the foreground opacity always does.
    for (int i = 0; i < 15; ++i) {
      // The index is the numeric value of the setting. For type 4, slots 2 (anchor) and 7
      // (foreground opacity) are true and the other 13 false; for type 0 only slot 7 is. Line
      // spacing has no slot among the 15, so its flag, checked above, does not show up here even
      // where it is set.
      const bool expected = (i == kCaptioningSetting_AnchorID && c.anchorMandatory) ||
                            i == kCaptioningSetting_ForegroundOpacity;
      EXPECT_EQ(f.mandatory[i], expected) << i;
    }
  }
}

// A type without a default set makes the lookup return false, yet the caller still receives a
// usable object. It holds the constructed values, with the requested file type, a preset name and
// cleared flags, so callers must look at the return value and not at the pointer to tell the cases
// apart.
TEST(CaptioningImportSettingsTest, FileTypesWithoutDefaults) {
  for (int fileType : {9, 10, 11, -1, INT32_MAX}) {
    SCOPED_TRACE(fileType);
    std::shared_ptr<CaptioningImportSettings> settings;
    EXPECT_FALSE(GetCaptioningImportSettings(CaptioningFileTypes(fileType), u"", settings));
    ASSERT_TRUE(settings);
    // Starting from a newly constructed object means that any value which the lookup changes
    // beyond the assignments below makes the final comparison fail.
    Fields expected = Snapshot(CaptioningImportSettings());
    expected.fileType = CaptioningFileTypes(fileType);
    expected.presetName = u"Default";
    // Every flag of the format info cleared; the foreground opacity has none to clear.
    expected.fontMandatory = expected.edgeMandatory = expected.anchorMandatory = expected.alignmentMandatory = false;
    expected.lineSpacingMandatory = expected.underlinedMandatory = expected.italicizedMandatory = false;
    expected.boldedMandatory = expected.foregroundMandatory = expected.backgroundMandatory = false;
    expected.edgeColorMandatory = expected.backgroundOpacityMandatory = expected.edgeOpacityMandatory = false;
    expected.familyMandatory = false;
    // The fill has to come first, because it also wipes the foreground opacity slot that the next
    // line sets again.
    expected.mandatory.fill(false);
    expected.mandatory[kCaptioningSetting_ForegroundOpacity] = true;
    EXPECT_TRUE(Snapshot(*settings) == expected);
  }
}

// A default set applied to an object already in use overwrites only what it contains. Anything
// else survives from before, so reusing an object is not the same as starting with a new one.
TEST(CaptioningImportSettingsTest, DefaultSetsKeepWhatTheyDoNotWrite) {
  CaptioningImportSettings settings;
  // The SCC set has no frame rate, so the rate, the drop-frame flag and the mandatory flag should
  // all come through the initialization unchanged.
  settings.SetFrameRate(kivmediatypes::kFrameRate_29_97, true, true);
  settings.SetTargetStreamFormat(kStreamFormat_608_CC2, true);
  settings.SetCaptionType(kCaptionType_RollUp4, true);
  settings.InitializeDefault(kCaptioningFileType_SCC);
  bool dropFrame = false, mandatory = false;
  EXPECT_EQ(settings.GetFrameRate(dropFrame, mandatory), kivmediatypes::kFrameRate_29_97);
  EXPECT_TRUE(dropFrame);
  EXPECT_TRUE(mandatory);
  EXPECT_EQ(settings.GetTargetStreamFormat(mandatory), kStreamFormat_608_CC1);
  EXPECT_FALSE(mandatory);
  // Seeded with a type that is neither the earlier roll-up 4 nor the expected pop-on, so the
  // result shows that the call wrote it.
  CaptionType type = kCaptionType_RollUp2;
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kCaptionType_PopOn);
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(kCaptioningSetting_CaptionType));

  // Teletext targets take no caption type: the one stored before stays.
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  settings.SetCaptionType(kCaptionType_RollUp4, true);
  // The OP-47 set switches to its own target, and from then on a caption type is not stored.
  // Roll-up 4 therefore stays in place, although its mandatory flag is cleared.
  settings.InitializeDefault(kCaptioningFileType_OP47);
  // Back to a CEA target, because under any other the read would report pop-on and hide the type
  // that was kept.
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kCaptionType_RollUp4);
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(kCaptioningSetting_CaptionType));  // cleared by SetCommon
}

// Covers both ways to a file type: a four-character file code and an import format value. Codes
// must match exactly, including the trailing space that pads three-letter ones; padding with zero,
// as in the 's', 'r', 't', 0 row, gives the unknown type.
TEST(CaptioningImportSettingsTest, FileTypeOfCodesAndImportFormats) {
  const struct {
    std::uint32_t code;
    CaptioningFileTypes type;
  } codes[] = {
      {FourCC('d', 'f', 'x', 'p'), kCaptioningFileType_DFXP}, {FourCC('m', 'c', 'c', ' '), kCaptioningFileType_MCC},
      {FourCC('m', 'o', 'v', ' '), kCaptioningFileType_MOV},  {FourCC('m', 'x', 'f', ' '), kCaptioningFileType_MXF},
      {FourCC('s', 'c', 'c', ' '), kCaptioningFileType_SCC},  {FourCC('s', 'r', 't', ' '), kCaptioningFileType_SRT},
      {FourCC('s', 't', 'l', ' '), kCaptioningFileType_STL},  {FourCC('x', 'm', 'l', ' '), kCaptioningFileType_XML},
      {FourCC('p', 'c', 'l', 'c'), kCaptioningFileType_PCLC}, {FourCC('a', 'b', 'c', 'd'), kCaptioningFileType_Unknown},
      {FourCC('S', 'R', 'T', ' '), kCaptioningFileType_Unknown},  // codes are case-sensitive
      {FourCC('s', 'r', 't', 0), kCaptioningFileType_Unknown},
      {8, kCaptioningFileType_Unknown},  // OP-47 has no file code
      {0xFFFFFFFFu, kCaptioningFileType_Unknown},
  };
  // With the cast the largest unsigned code arrives as -1, so the table covers a negative code
  // too.
  for (const auto& c : codes) EXPECT_EQ(GetFileType(static_cast<int>(c.code)), c.type) << c.code;

  // The position in this array is the numeric value of the import format, so the order must follow
  // that enum.
  const CaptioningFileTypes byFormat[] = {kCaptioningFileType_SCC, kCaptioningFileType_MCC, kCaptioningFileType_XML,
                                          kCaptioningFileType_STL, kCaptioningFileType_DFXP, kCaptioningFileType_SRT};
  for (int format = 0; format < 6; ++format) EXPECT_EQ(GetFileType(CaptioningImportFormat(format)), byFormat[format]);
  // One past the last format and one below the first: values out of range map to the unknown type.
  EXPECT_EQ(GetFileType(CaptioningImportFormat(6)), kCaptioningFileType_Unknown);
  EXPECT_EQ(GetFileType(CaptioningImportFormat(-1)), kCaptioningFileType_Unknown);
}

// ---- Setters with rules ----

TEST(CaptioningImportSettingsTest, ProportionalSizesOnlyForOpenSubtitles) {
  // One CEA target, one teletext target and the open one. All of them are asked for proportional
  // sizes, but only the open target reports them as such; for the others the number and the
  // mandatory flag are kept and just the proportional request is dropped.
  for (const StreamFormat target : {kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1, kStreamFormat_Open}) {
    SCOPED_TRACE(target);
    CaptioningImportSettings settings;
    settings.SetTargetStreamFormat(target, false);
    settings.SetFontSize(30.0f, true, false);
    settings.SetTextEdgeWidth(4.0f, true, true);
    // The mandatory flag starts as true so that the false expected for the font size must come
    // from the getter. The edge width then has to turn it back to true.
    bool proportional = false, mandatory = true;
    EXPECT_EQ(settings.GetFontSize(proportional, mandatory), 30.0f);
    EXPECT_EQ(proportional, target == kStreamFormat_Open);
    EXPECT_FALSE(mandatory);
    EXPECT_EQ(settings.GetTextEdgeWidth(proportional, mandatory), 4.0f);
    EXPECT_EQ(proportional, target == kStreamFormat_Open);
    EXPECT_TRUE(mandatory);
  }
}

// Follows a caption type through the setter and both modes of UpdateCaptionType. With force the
// stored type replaces the caller's value. Without force a CEA target replaces it only if the type
// is mandatory: roll-up 2 stored as optional leaves paint-on alone, roll-up 3 stored as mandatory
// overwrites it. The teletext and open rows give pop-on in both modes.
TEST(CaptioningImportSettingsTest, CaptionTypeOnlyForCEATargets) {
  const struct {
    StreamFormat target;
    CaptionType set;
    bool mandatory;
    CaptionType stored;  // read with force
    bool storedMandatory;
    CaptionType unforced;  // what UpdateCaptionType(paint-on, false) leaves
  } cases[] = {
      {kStreamFormat_608_CC1, kCaptionType_RollUp2, false, kCaptionType_RollUp2, false, kCaptionType_PaintOn},
      {kStreamFormat_608_CC1, kCaptionType_PopOn, false, kCaptionType_PopOn, false, kCaptionType_PaintOn},
      {kStreamFormat_608_Text3, kCaptionType_RollUp3, true, kCaptionType_RollUp3, true, kCaptionType_RollUp3},
      {kStreamFormat_708_Service1, kCaptionType_PaintOn, false, kCaptionType_PaintOn, false, kCaptionType_PaintOn},
      {kStreamFormat_708_Service6, kCaptionType_RollUp4, true, kCaptionType_RollUp4, true, kCaptionType_RollUp4},
      // Other targets store nothing and always read pop-on.
      {kStreamFormat_Teletext_Level1, kCaptionType_RollUp2, true, kCaptionType_PopOn, true, kCaptionType_PopOn},
      {kStreamFormat_Open, kCaptionType_RollUp2, true, kCaptionType_PopOn, true, kCaptionType_PopOn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    CaptioningImportSettings settings;
    settings.SetTargetStreamFormat(c.target, false);
    settings.SetCaptionType(c.set, c.mandatory);
    CaptionType type = kCaptionType_PaintOn;
    settings.UpdateCaptionType(type, true);
    EXPECT_EQ(type, c.stored);
    EXPECT_EQ(settings.IsCaptionSettingMandatory(kCaptioningSetting_CaptionType), c.storedMandatory);
    // Seeded again, since the forced call above has already overwritten the variable.
    type = kCaptionType_PaintOn;
    settings.UpdateCaptionType(type, false);
    EXPECT_EQ(type, c.unforced);
  }
  // Forced, a CEA target hands over even "none stored".
  CaptioningImportSettings settings;
  // No caption type is set on this object, so there is nothing but the marker for "none" to hand
  // over. Code that reads with force must be ready for it.
  settings.SetTargetStreamFormat(kStreamFormat_708_Service1, false);
  CaptionType type = kCaptionType_RollUp2;
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kNoCaptionType);
}

// Sets the flags one after another and checks all 15 after each step, which catches a setter that
// marks a neighbour's flag as well as one that marks none.
TEST(CaptioningImportSettingsTest, MandatoryFlagOfEachStyleSetting) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_Unknown);  // every flag cleared
  // A CEA target is needed for the first setter in the list, because caption types are stored only
  // there.
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  // One setter per setting, each marking only its own flag.
  const std::array<void (*)(CaptioningImportSettings&), 15> mark = {
      [](CaptioningImportSettings& s) { s.SetCaptionType(kCaptionType_PopOn, true); },
      [](CaptioningImportSettings& s) { s.SetTextAlignment(Paragraph::kTextAlignment_Left, true); },
      [](CaptioningImportSettings& s) { s.SetAnchorID(Paragraph::kAnchorID_TopLeft, true); },
      [](CaptioningImportSettings& s) { s.SetIsUnderlined(false, true); },
      [](CaptioningImportSettings& s) { s.SetIsItalicized(false, true); },
      [](CaptioningImportSettings& s) { s.SetIsBolded(false, true); },
      [](CaptioningImportSettings& s) { s.SetColor(Color::kColorType_Foreground, kCaptioningColor_Red, true); },
      [](CaptioningImportSettings& s) { s.SetOpacity(Color::kColorType_Foreground, 0.5f, false); },  // ignored
      [](CaptioningImportSettings& s) { s.SetColor(Color::kColorType_Background, kCaptioningColor_Red, true); },
      [](CaptioningImportSettings& s) { s.SetOpacity(Color::kColorType_Background, 0.5f, true); },
      [](CaptioningImportSettings& s) { s.SetColor(Color::kColorType_Edge, kCaptioningColor_Red, true); },
      [](CaptioningImportSettings& s) { s.SetOpacity(Color::kColorType_Edge, 0.5f, true); },
      [](CaptioningImportSettings& s) { s.SetTextEdgeWidth(1.0f, false, true); },
      [](CaptioningImportSettings& s) { s.SetFontSize(1.0f, false, true); },
      [](CaptioningImportSettings& s) { s.SetFontFamily(u"x", true); },
  };
  // Entry i must belong to setting i, so the list follows the order of the enum. Flags add up over
  // the steps: after i = 2, settings 0, 1 and 2 are mandatory, plus 7, the foreground opacity,
  // which holds from the start and stays set even when step 7 passes false.
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    mark[i](settings);
    for (int j = 0; j < 15; ++j) {
      EXPECT_EQ(settings.IsCaptionSettingMandatory(CaptioningSettings(j)),
                j <= i || j == kCaptioningSetting_ForegroundOpacity)
          << j;
    }
  }
  // Numbers outside 0 to 14 are answered with false, on both sides of the range and down to the
  // smallest int.
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(15)));
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(-1)));
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(INT32_MIN)));
}

// A copied object is not independent: style values such as bold, italics and line spacing live in
// the shared format info, so a change through one copy is seen by the others. Code that wants to
// vary a style must not rely on copying the settings first.
TEST(CaptioningImportSettingsTest, CopiesShareTheFormatInfoAndMovesTakeIt) {
  CaptioningImportSettings original;
  original.InitializeDefault(kCaptioningFileType_SRT);
  CaptioningImportSettings copy(original);
  copy.SetIsBolded(true, true);
  bool mandatory = false;
  EXPECT_TRUE(original.GetIsBolded(mandatory));
  EXPECT_TRUE(mandatory);
  CaptioningImportSettings assigned;
  // Assignment shares in the same way as the copy constructor, shown by the line spacing that is
  // written here and read from the original.
  assigned = original;
  assigned.SetLineSpacing(75, false);
  EXPECT_EQ(original.GetLineSpacing(mandatory), 75);
  // Own fields are copied, not shared.
  copy.SetCaptionsArea(10, true);
  EXPECT_EQ(original.GetCaptionsArea(mandatory), 80);
  EXPECT_TRUE(Snapshot(assigned) == Snapshot(original));

  // Taken before the move, as the original can no longer serve for comparison afterwards.
  const Fields before = Snapshot(original);
  CaptioningImportSettings moved(std::move(original));
  EXPECT_TRUE(Snapshot(moved) == before);
  // The moved-from object is asked only for its preset name, which the move leaves empty.
  EXPECT_TRUE(original.GetPresetName().empty());
  CaptioningImportSettings moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_TRUE(Snapshot(moveAssigned) == before);
  // Written through the object at the end of two moves and read through the first copy: moving
  // passes on the same format info and does not clone it.
  moveAssigned.SetIsItalicized(true, false);
  EXPECT_TRUE(copy.GetIsItalicized(mandatory));  // still the one format info
}

// ---- Default styles ----

TEST(CaptioningImportSettingsTest, DefaultParagraphStyle) {
  CaptioningImportSettings settings;
  settings.SetAnchorID(Paragraph::kAnchorID_CenterRight, false);
  settings.SetTextAlignment(Paragraph::kTextAlignment_Right, false);
  settings.SetLineSpacing(100, false);
  Paragraph style;
  // Gives the style a spacing other than the expected 100, so the later check proves that the call
  // wrote it.
  style.SetLineSpacing(0);
  settings.GetDefaultParagraphStyle(style);
  EXPECT_EQ(style.GetAnchorID(), Paragraph::kAnchorID_CenterRight);
  EXPECT_EQ(style.GetTextAlignment(), Paragraph::kTextAlignment_Right);
  EXPECT_EQ(style.GetLineSpacing(), 100);
}

// Open subtitles as in the sizing example: 80 % of the frame, 15 rows, spacing 50, size 100 %.
CaptioningImportSettings OpenSettings() {
  CaptioningImportSettings settings;
  // The target comes first because proportional font sizes hold only for open subtitles, and the
  // size set below is a percentage.
  settings.SetTargetStreamFormat(kStreamFormat_Open, false);
  settings.SetVideoFrameSize(720, 480, true, false);
  settings.SetCaptionsArea(80, false);
  settings.SetRowsAndColumns(15, 32, false);
  settings.SetLineSpacing(50, false);
  settings.SetFontSize(100.0f, true, false);
  return settings;
}

// Width and height are those of the sequence frame. The span is new on each call, so results
// cannot carry over from one check to the next.
float FontSizeFor(const CaptioningImportSettings& settings, int width, int height) {
  TextSpanAttributes span;
  settings.GetDefaultTextStyle(width, height, span);
  return span.GetFontSize();
}

// The size is frame height x captions area / rows / (1 + line spacing / 100), scaled by the font
// size in percent and rounded to a whole number. Each step below changes one input of that chain,
// and the settings object carries its state on from step to step, so the order of the steps
// matters.
TEST(CaptioningImportSettingsTest, DefaultTextStyleSizesOpenSubtitlesFromTheFrame) {
  CaptioningImportSettings settings = OpenSettings();
  // 1080 x 0.8 / 15 / 1.5 = 38.4: the division is in floating point.
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 38.0f);
  // Too small a sequence frame: the settings' own height, 480 x 0.8 / 15 / 1.5 = 17.07.
  EXPECT_EQ(FontSizeFor(settings, 1920, 90), 17.0f);
  // One dimension is enough to reject the sequence frame: the height of 1080 is fine here, but the
  // width of 143 is too small, so the settings' own height is used.
  EXPECT_EQ(FontSizeFor(settings, 143, 1080), 17.0f);
  // With the flag for taking the size from the sequence off, even a large sequence frame is
  // ignored and 480 counts again.
  settings.SetVideoFrameSize(720, 480, false, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 17.0f);
  settings.SetVideoFrameSize(720, 480, true, false);
  // Without a grid the area holds 24 rows: 1080 x 0.8 / 24 / 1.5 = 24.
  settings.SetRowsAndColumns(0, 0, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 24.0f);
  // An absolute size, or a closed-caption target, is taken as it is.
  settings.SetFontSize(31.5f, false, false);
  // The fraction survives, so rounding applies only to sizes computed from the frame.
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 31.5f);
  // The target has to change before the size is set. Read as a percentage, 55 would give 24 x 0.55
  // = 13.2, rounded to 13, instead of 55.
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  settings.SetFontSize(55.0f, true, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 55.0f);
}

TEST(CaptioningImportSettingsTest, DefaultTextStyleColoursAndEdge) {
  CaptioningImportSettings settings = OpenSettings();
  settings.SetIsUnderlined(true, false);
  settings.SetIsItalicized(true, false);
  settings.SetIsBolded(true, false);
  settings.SetFontFamily(u"serif", false);
  settings.SetColor(Color::kColorType_Foreground, Color(1.0f, 1.0f, 0.0f, 0.5f), false);
  // The colour carries an alpha of 0.75, and the separate opacity set below is 0.25. The expected
  // 0.25 shows that the opacity replaces the alpha; multiplying them would give 0.1875.
  settings.SetColor(Color::kColorType_Background, Color(0.0f, 0.0f, 1.0f, 0.75f), false);
  settings.SetColor(Color::kColorType_Edge, Color(1.0f, 0.0f, 0.0f, 0.75f), false);
  settings.SetOpacity(Color::kColorType_Background, 0.25f, false);
  settings.SetOpacity(Color::kColorType_Edge, 0.5f, false);
  // Proportional, so 10 means 10 % of the font size, taken after rounding: 3.8 from 38, not 3.84
  // from 38.4.
  settings.SetTextEdgeWidth(10.0f, true, false);

  TextSpanAttributes span;
  settings.GetDefaultTextStyle(1920, 1080, span);
  EXPECT_TRUE(span.IsUnderlined());
  EXPECT_TRUE(span.IsItalicized());
  EXPECT_TRUE(span.IsBolded());
  EXPECT_EQ(span.GetFontName(), u"serif");
  EXPECT_EQ(span.GetForegroundColor(), Color(1.0f, 1.0f, 0.0f, 0.5f));  // as stored
  EXPECT_EQ(span.GetBackgroundColor(), Color(0.0f, 0.0f, 1.0f, 0.25f));
  EXPECT_EQ(span.GetForegroundEdgeColor(), Color(1.0f, 0.0f, 0.0f, 0.5f));
  EXPECT_FLOAT_EQ(span.GetTextEdgeWidth(), 3.8f);  // 10 % of the font size 38

  // An opacity of exactly 1.0 keeps the colour's own alpha.
  settings.SetOpacity(Color::kColorType_Background, 1.0f, false);
  settings.SetOpacity(Color::kColorType_Edge, 1.0f, false);
  settings.SetTextEdgeWidth(2.5f, false, false);
  // A new span, so that no colour or width from the first call can make these checks pass.
  TextSpanAttributes again;
  settings.GetDefaultTextStyle(1920, 1080, again);
  EXPECT_EQ(again.GetBackgroundColor(), Color(0.0f, 0.0f, 1.0f, 0.75f));
  EXPECT_EQ(again.GetForegroundEdgeColor(), Color(1.0f, 0.0f, 0.0f, 0.75f));
  EXPECT_EQ(again.GetTextEdgeWidth(), 2.5f);

  // Closed-caption targets leave the span's edge alone.
  settings.SetTargetStreamFormat(kStreamFormat_708_Service1, false);
  TextSpanAttributes closed;
  // Supplies the values a span has by itself, which spares the test from fixing them as constants.
  const TextSpanAttributes untouched;
  settings.GetDefaultTextStyle(1920, 1080, closed);
  EXPECT_EQ(closed.GetTextEdgeWidth(), untouched.GetTextEdgeWidth());
  EXPECT_EQ(closed.GetForegroundEdgeColor(), untouched.GetForegroundEdgeColor());
}

// Feeds extreme or senseless inputs through the sizing and expects sizes and edge widths that are
// finite and not negative. At spacing -100 the divisor would be 0, so the spacing counts as 0 and
// gives 864 / 15 = 57.6, rounded to 58; at -50 the divisor is 0.5 and the result 115.2. Negative
// rows count as no grid, hence 24 rows and a size of 24.
TEST(CaptioningImportSettingsTest, DefaultTextStyleNeverGivesUnusableSizes) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Still finite itself, but scaling it up can overflow to infinity, which must not reach the
  // span.
  constexpr float kHuge = std::numeric_limits<float>::max();
  const struct {
    const char* what;
    // The last column is the sequence height. A value of 90 is too small to be used, so those rows
    // work with frameHeight, while the rows with 1080 ignore it.
    int lineSpacing, captionsArea, frameHeight, rows, height;
    float fontSize, edgeWidth;
    float expectedSize;  // < 0: only finite and not negative
  } cases[] = {
      {"spacing -100 is taken as 0", -100, 80, 480, 15, 1080, 100.0f, 10.0f, 58.0f},  // 57.6
      {"spacing below -100", -150, 80, 480, 15, 1080, 100.0f, 10.0f, 58.0f},
      {"spacing INT_MIN", INT32_MIN, 80, 480, 15, 1080, 100.0f, 10.0f, 58.0f},
      {"spacing above -100 still divides", -50, 80, 480, 15, 1080, 100.0f, 10.0f, 115.0f},  // 115.2
      {"spacing INT_MAX", INT32_MAX, 80, 480, 15, 1080, 100.0f, 10.0f, 0.0f},
      {"negative captions area", 50, -80, 480, 15, 1080, 100.0f, 10.0f, 0.0f},
      {"negative frame height", 50, 80, -480, 15, 90, 100.0f, 10.0f, 0.0f},
      {"huge frame and area", 50, INT32_MAX, INT32_MAX, 1, 90, 100.0f, 10.0f, -1.0f},
      {"huge rows", 50, 80, 480, INT32_MAX, 1080, 100.0f, 10.0f, 0.0f},
      {"negative rows", 50, 80, 480, -3, 1080, 100.0f, 10.0f, 24.0f},
      {"huge font size", 50, 80, 480, 15, 1080, kHuge, kHuge, -1.0f},
      {"negative font size", 50, 80, 480, 15, 1080, -100.0f, 10.0f, 0.0f},
      {"NaN font size", 50, 80, 480, 15, 1080, kNaN, kNaN, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CaptioningImportSettings settings = OpenSettings();
    settings.SetLineSpacing(c.lineSpacing, false);
    settings.SetCaptionsArea(c.captionsArea, false);
    settings.SetVideoFrameSize(720, c.frameHeight, true, false);
    settings.SetRowsAndColumns(c.rows, 32, false);
    settings.SetFontSize(c.fontSize, true, false);
    settings.SetTextEdgeWidth(c.edgeWidth, true, false);
    TextSpanAttributes span;
    settings.GetDefaultTextStyle(1920, c.height, span);
    // Checked separately because infinity would pass the comparison with zero below.
    EXPECT_TRUE(std::isfinite(span.GetFontSize()));
    EXPECT_GE(span.GetFontSize(), 0.0f);
    EXPECT_TRUE(std::isfinite(span.GetTextEdgeWidth()));
    EXPECT_GE(span.GetTextEdgeWidth(), 0.0f);
    // The row with a huge frame and area and the one with a huge font size carry -1 here, since
    // only the general limits matter for them, not an exact result.
    if (c.expectedSize >= 0.0f) {
      EXPECT_EQ(span.GetFontSize(), c.expectedSize);
    }
  }
  // An absolute size that no renderer can use becomes 0 as well.
  for (const float size : {-5.0f, kNaN, std::numeric_limits<float>::infinity()}) {
    CaptioningImportSettings settings;
    // The SCC set selects a CEA target, so the size takes the direct path with no calculation from
    // the frame, and the check for unusable values has to work there too.
    settings.InitializeDefault(kCaptioningFileType_SCC);
    settings.SetFontSize(size, false, false);
    EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 0.0f) << size;
  }
}

}  // namespace
}  // namespace kivcaptioning
