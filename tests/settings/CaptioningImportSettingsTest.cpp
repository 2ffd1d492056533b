#include "kivcaptioning/CaptioningImportSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivmediatypes::FrameRate;
using kivmediatypes::PixelAspectRatio;
using Paragraph = ParagraphStyleAttributes;
using Color = CaptioningColor;

UTF16String W(const std::string& utf8) { return kivcore::string::UTF8to16(utf8); }

constexpr std::int64_t kUnsetTicks = FrameRate::kUnsetTicks;
constexpr CaptionType kNoCaptionType = CaptionType(-1);

// Everything the accessors show of a settings object, for comparison as values.
struct Fields {
  CaptioningFileTypes fileType;
  UTF16String presetName;
  StreamFormat target;
  bool targetMandatory;
  int width, height;
  bool sizeFromSequence, sizeMandatory;
  int rows, columns;
  bool gridMandatory;
  FrameRate rate;
  bool dropFrame, rateMandatory;
  PixelAspectRatio par;
  bool parMandatory;
  int area;
  bool areaMandatory;
  float fontSize;
  bool fontProportional, fontMandatory;
  float edgeWidth;
  bool edgeProportional, edgeMandatory;
  CaptionType captionType;  // the format info's type, read through UpdateCaptionType
  Paragraph::AnchorID anchor;
  bool anchorMandatory;
  Paragraph::TextAlignmentType alignment;
  bool alignmentMandatory;
  int lineSpacing;
  bool lineSpacingMandatory;
  bool underlined, underlinedMandatory, italicized, italicizedMandatory, bolded, boldedMandatory;
  Color foreground, background, edge;
  bool foregroundMandatory, backgroundMandatory, edgeColorMandatory;
  float backgroundOpacity, edgeOpacity;
  bool backgroundOpacityMandatory, edgeOpacityMandatory;
  UTF16String family;
  bool familyMandatory;
  std::array<bool, 15> mandatory;  // IsCaptionSettingMandatory of each setting
  bool operator==(const Fields&) const = default;
};

Fields Snapshot(const CaptioningImportSettings& s) {
  Fields f{};
  f.fileType = s.GetFileType();
  f.presetName = s.GetPresetName();
  f.target = s.GetTargetStreamFormat(f.targetMandatory);
  s.GetVideoFrameSize(f.width, f.height, f.sizeFromSequence, f.sizeMandatory);
  s.GetRowsAndColumns(f.rows, f.columns, f.gridMandatory);
  f.rate = s.GetFrameRate(f.dropFrame, f.rateMandatory);
  f.par = s.GetPixelAspectRatio(f.parMandatory);
  f.area = s.GetCaptionsArea(f.areaMandatory);
  f.fontSize = s.GetFontSize(f.fontProportional, f.fontMandatory);
  f.edgeWidth = s.GetTextEdgeWidth(f.edgeProportional, f.edgeMandatory);
  f.captionType = CaptionType(-99);
  s.UpdateCaptionType(f.captionType, true);
  f.anchor = s.GetAnchorID(f.anchorMandatory);
  f.alignment = s.GetTextAlignment(f.alignmentMandatory);
  f.lineSpacing = s.GetLineSpacing(f.lineSpacingMandatory);
  f.underlined = s.GetIsUnderlined(f.underlinedMandatory);
  f.italicized = s.GetIsItalicized(f.italicizedMandatory);
  f.bolded = s.GetIsBolded(f.boldedMandatory);
  s.GetColor(Color::kColorType_Foreground, f.foreground, f.foregroundMandatory);
  s.GetColor(Color::kColorType_Background, f.background, f.backgroundMandatory);
  s.GetColor(Color::kColorType_Edge, f.edge, f.edgeColorMandatory);
  f.backgroundOpacity = s.GetOpacity(Color::kColorType_Background, f.backgroundOpacityMandatory);
  f.edgeOpacity = s.GetOpacity(Color::kColorType_Edge, f.edgeOpacityMandatory);
  s.GetFontFamily(f.family, f.familyMandatory);
  for (int i = 0; i < 15; ++i) f.mandatory[i] = s.IsCaptionSettingMandatory(CaptioningSettings(i));
  return f;
}

// What a preset loses of the format info: the opacity flags (a read format info keeps its
// own, which start true) and the background and edge colours' own alpha (the opacity travels
// in its place, and the colours read back opaque).
Fields AsReadBack(Fields f) {
  f.backgroundOpacityMandatory = f.edgeOpacityMandatory = true;
  f.mandatory[kCaptioningSetting_BackgroundOpacity] = f.mandatory[kCaptioningSetting_EdgeOpacity] = true;
  f.background.SetAlpha(1.0f);
  f.edge.SetAlpha(1.0f);
  return f;
}

std::string Text(const CaptioningImportSettings& s) { return ser::GetJSONUTF8String(s.ToJSON(), false); }

// The preset text of the settings, read back as the host would.
std::shared_ptr<CaptioningImportSettings> RoundTrip(const CaptioningImportSettings& settings) {
  UTF16String json;
  GetCaptioningImportSettingsJSONString(std::make_shared<CaptioningImportSettings>(settings), json);
  std::shared_ptr<CaptioningImportSettings> back;
  GetCaptioningImportSettings(settings.GetFileType(), json, back);
  return back;
}

CaptioningImportSettings Read(const std::string& text) {
  CaptioningImportSettings settings;
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  if (value) settings.FromJSON(*value);
  return settings;
}

// ---- Construction and defaults ----

TEST(CaptioningImportSettingsTest, ConstructedValues) {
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

TEST(CaptioningImportSettingsTest, InitializeDefaultPerFileType) {
  constexpr PixelAspectRatio NTSC = kivmediatypes::kPixelAspectRatio_DVNTSC;
  constexpr PixelAspectRatio PAL = kivmediatypes::kPixelAspectRatio_DVPAL;
  constexpr Paragraph::TextAlignmentType kLeft = Paragraph::kTextAlignment_Left;
  const Color white = kCaptioningColor_White, white708 = kCaptioningColor_708_White;
  // Every set anchors at the bottom centre with pop-on captions where a caption type applies.
  const struct {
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
    EXPECT_FALSE(f.fontProportional);
    EXPECT_EQ(f.family, u"default");
    EXPECT_EQ(f.edgeWidth, 0.0f);
    EXPECT_FALSE(f.edgeProportional);
    EXPECT_EQ(f.edge, kCaptioningColor_Transparent);
    EXPECT_EQ(f.edgeOpacity, c.edgeOpacity);
    // Of the style flags only the anchor may bind, and the foreground opacity always does.
    for (int i = 0; i < 15; ++i) {
      const bool expected = (i == kCaptioningSetting_AnchorID && c.anchorMandatory) ||
                            i == kCaptioningSetting_ForegroundOpacity;
      EXPECT_EQ(f.mandatory[i], expected) << i;
    }
  }
}

TEST(CaptioningImportSettingsTest, FileTypesWithoutDefaults) {
  for (int fileType : {9, 10, 11, -1, INT32_MAX}) {
    SCOPED_TRACE(fileType);
    std::shared_ptr<CaptioningImportSettings> settings;
    EXPECT_FALSE(GetCaptioningImportSettings(CaptioningFileTypes(fileType), u"", settings));
    ASSERT_TRUE(settings);
    Fields expected = Snapshot(CaptioningImportSettings());
    expected.fileType = CaptioningFileTypes(fileType);
    expected.presetName = u"Default";
    // Every flag of the format info cleared; the foreground opacity has none to clear.
    expected.fontMandatory = expected.edgeMandatory = expected.anchorMandatory = expected.alignmentMandatory = false;
    expected.lineSpacingMandatory = expected.underlinedMandatory = expected.italicizedMandatory = false;
    expected.boldedMandatory = expected.foregroundMandatory = expected.backgroundMandatory = false;
    expected.edgeColorMandatory = expected.backgroundOpacityMandatory = expected.edgeOpacityMandatory = false;
    expected.familyMandatory = false;
    expected.mandatory.fill(false);
    expected.mandatory[kCaptioningSetting_ForegroundOpacity] = true;
    EXPECT_TRUE(Snapshot(*settings) == expected);
  }
}

TEST(CaptioningImportSettingsTest, DefaultSetsKeepWhatTheyDoNotWrite) {
  CaptioningImportSettings settings;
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
  CaptionType type = kCaptionType_RollUp2;
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kCaptionType_PopOn);
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(kCaptioningSetting_CaptionType));

  // Teletext targets take no caption type: the one stored before stays.
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  settings.SetCaptionType(kCaptionType_RollUp4, true);
  settings.InitializeDefault(kCaptioningFileType_OP47);
  settings.SetTargetStreamFormat(kStreamFormat_608_CC1, false);
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kCaptionType_RollUp4);
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(kCaptioningSetting_CaptionType));  // cleared by SetCommon
}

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
  for (const auto& c : codes) EXPECT_EQ(GetFileType(static_cast<int>(c.code)), c.type) << c.code;

  const CaptioningFileTypes byFormat[] = {kCaptioningFileType_SCC, kCaptioningFileType_MCC, kCaptioningFileType_XML,
                                          kCaptioningFileType_STL, kCaptioningFileType_DFXP, kCaptioningFileType_SRT};
  for (int format = 0; format < 6; ++format) EXPECT_EQ(GetFileType(CaptioningImportFormat(format)), byFormat[format]);
  EXPECT_EQ(GetFileType(CaptioningImportFormat(6)), kCaptioningFileType_Unknown);
  EXPECT_EQ(GetFileType(CaptioningImportFormat(-1)), kCaptioningFileType_Unknown);
}

// ---- Setters with rules ----

TEST(CaptioningImportSettingsTest, ProportionalSizesOnlyForOpenSubtitles) {
  for (const StreamFormat target : {kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1, kStreamFormat_Open}) {
    SCOPED_TRACE(target);
    CaptioningImportSettings settings;
    settings.SetTargetStreamFormat(target, false);
    settings.SetFontSize(30.0f, true, false);
    settings.SetTextEdgeWidth(4.0f, true, true);
    bool proportional = false, mandatory = true;
    EXPECT_EQ(settings.GetFontSize(proportional, mandatory), 30.0f);
    EXPECT_EQ(proportional, target == kStreamFormat_Open);
    EXPECT_FALSE(mandatory);
    EXPECT_EQ(settings.GetTextEdgeWidth(proportional, mandatory), 4.0f);
    EXPECT_EQ(proportional, target == kStreamFormat_Open);
    EXPECT_TRUE(mandatory);
  }
}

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
    type = kCaptionType_PaintOn;
    settings.UpdateCaptionType(type, false);
    EXPECT_EQ(type, c.unforced);
  }
  // Forced, a CEA target hands over even "none stored".
  CaptioningImportSettings settings;
  settings.SetTargetStreamFormat(kStreamFormat_708_Service1, false);
  CaptionType type = kCaptionType_RollUp2;
  settings.UpdateCaptionType(type, true);
  EXPECT_EQ(type, kNoCaptionType);
}

TEST(CaptioningImportSettingsTest, MandatoryFlagOfEachStyleSetting) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_Unknown);  // every flag cleared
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
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    mark[i](settings);
    for (int j = 0; j < 15; ++j) {
      EXPECT_EQ(settings.IsCaptionSettingMandatory(CaptioningSettings(j)),
                j <= i || j == kCaptioningSetting_ForegroundOpacity)
          << j;
    }
  }
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(15)));
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(-1)));
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(INT32_MIN)));
}

TEST(CaptioningImportSettingsTest, CopiesShareTheFormatInfoAndMovesTakeIt) {
  CaptioningImportSettings original;
  original.InitializeDefault(kCaptioningFileType_SRT);
  CaptioningImportSettings copy(original);
  copy.SetIsBolded(true, true);
  bool mandatory = false;
  EXPECT_TRUE(original.GetIsBolded(mandatory));
  EXPECT_TRUE(mandatory);
  CaptioningImportSettings assigned;
  assigned = original;
  assigned.SetLineSpacing(75, false);
  EXPECT_EQ(original.GetLineSpacing(mandatory), 75);
  // Own fields are copied, not shared.
  copy.SetCaptionsArea(10, true);
  EXPECT_EQ(original.GetCaptionsArea(mandatory), 80);
  EXPECT_TRUE(Snapshot(assigned) == Snapshot(original));

  const Fields before = Snapshot(original);
  CaptioningImportSettings moved(std::move(original));
  EXPECT_TRUE(Snapshot(moved) == before);
  EXPECT_TRUE(original.GetPresetName().empty());
  CaptioningImportSettings moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_TRUE(Snapshot(moveAssigned) == before);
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
  style.SetLineSpacing(0);
  settings.GetDefaultParagraphStyle(style);
  EXPECT_EQ(style.GetAnchorID(), Paragraph::kAnchorID_CenterRight);
  EXPECT_EQ(style.GetTextAlignment(), Paragraph::kTextAlignment_Right);
  EXPECT_EQ(style.GetLineSpacing(), 100);
}

// Open subtitles as in the sizing example: 80 % of the frame, 15 rows, spacing 50, size 100 %.
CaptioningImportSettings OpenSettings() {
  CaptioningImportSettings settings;
  settings.SetTargetStreamFormat(kStreamFormat_Open, false);
  settings.SetVideoFrameSize(720, 480, true, false);
  settings.SetCaptionsArea(80, false);
  settings.SetRowsAndColumns(15, 32, false);
  settings.SetLineSpacing(50, false);
  settings.SetFontSize(100.0f, true, false);
  return settings;
}

float FontSizeFor(const CaptioningImportSettings& settings, int width, int height) {
  TextSpanAttributes span;
  settings.GetDefaultTextStyle(width, height, span);
  return span.GetFontSize();
}

TEST(CaptioningImportSettingsTest, DefaultTextStyleSizesOpenSubtitlesFromTheFrame) {
  CaptioningImportSettings settings = OpenSettings();
  // 1080 x 0.8 / 15 / 1.5 = 38.4: the division is in floating point.
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 38.0f);
  // Too small a sequence frame: the settings' own height, 480 x 0.8 / 15 / 1.5 = 17.07.
  EXPECT_EQ(FontSizeFor(settings, 1920, 90), 17.0f);
  EXPECT_EQ(FontSizeFor(settings, 143, 1080), 17.0f);
  settings.SetVideoFrameSize(720, 480, false, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 17.0f);
  settings.SetVideoFrameSize(720, 480, true, false);
  // Without a grid the area holds 24 rows: 1080 x 0.8 / 24 / 1.5 = 24.
  settings.SetRowsAndColumns(0, 0, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 24.0f);
  // An absolute size, or a closed-caption target, is taken as it is.
  settings.SetFontSize(31.5f, false, false);
  EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 31.5f);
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
  settings.SetColor(Color::kColorType_Background, Color(0.0f, 0.0f, 1.0f, 0.75f), false);
  settings.SetColor(Color::kColorType_Edge, Color(1.0f, 0.0f, 0.0f, 0.75f), false);
  settings.SetOpacity(Color::kColorType_Background, 0.25f, false);
  settings.SetOpacity(Color::kColorType_Edge, 0.5f, false);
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
  TextSpanAttributes again;
  settings.GetDefaultTextStyle(1920, 1080, again);
  EXPECT_EQ(again.GetBackgroundColor(), Color(0.0f, 0.0f, 1.0f, 0.75f));
  EXPECT_EQ(again.GetForegroundEdgeColor(), Color(1.0f, 0.0f, 0.0f, 0.75f));
  EXPECT_EQ(again.GetTextEdgeWidth(), 2.5f);

  // Closed-caption targets leave the span's edge alone.
  settings.SetTargetStreamFormat(kStreamFormat_708_Service1, false);
  TextSpanAttributes closed;
  const TextSpanAttributes untouched;
  settings.GetDefaultTextStyle(1920, 1080, closed);
  EXPECT_EQ(closed.GetTextEdgeWidth(), untouched.GetTextEdgeWidth());
  EXPECT_EQ(closed.GetForegroundEdgeColor(), untouched.GetForegroundEdgeColor());
}

TEST(CaptioningImportSettingsTest, DefaultTextStyleNeverGivesUnusableSizes) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kHuge = std::numeric_limits<float>::max();
  const struct {
    const char* what;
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
    EXPECT_TRUE(std::isfinite(span.GetFontSize()));
    EXPECT_GE(span.GetFontSize(), 0.0f);
    EXPECT_TRUE(std::isfinite(span.GetTextEdgeWidth()));
    EXPECT_GE(span.GetTextEdgeWidth(), 0.0f);
    if (c.expectedSize >= 0.0f) {
      EXPECT_EQ(span.GetFontSize(), c.expectedSize);
    }
  }
  // An absolute size that no renderer can use becomes 0 as well.
  for (const float size : {-5.0f, kNaN, std::numeric_limits<float>::infinity()}) {
    CaptioningImportSettings settings;
    settings.InitializeDefault(kCaptioningFileType_SCC);
    settings.SetFontSize(size, false, false);
    EXPECT_EQ(FontSizeFor(settings, 1920, 1080), 0.0f) << size;
  }
}

// ---- JSON ----

TEST(CaptioningImportSettingsTest, SCCDefaultsWriteTheKnownObject) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SCC);
  const std::any json = settings.ToJSON();
  const auto& object = std::any_cast<const ser::JSONObject&>(json);
  EXPECT_EQ(object.size(), 22u);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CDSVersion")), 5);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FileType")), 4);
  EXPECT_EQ(std::any_cast<const ser::JSONString&>(*object.at("PresetName")), "Default");
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("TargetStreamFormat")), 910377777);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FrameHeight")), 480);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FrameWidth")), 720);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("Rows")), 15);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("Columns")), 32);
  EXPECT_EQ(GetInt64InObject(*object.at("FrameRate"), "ticksperframe"), kUnsetTicks);
  EXPECT_EQ(std::any_cast<std::uint64_t>(*ser::GetVariantInObject(*object.at("PAR"), "numerator")), 10u);
  EXPECT_EQ(std::any_cast<std::uint64_t>(*ser::GetVariantInObject(*object.at("PAR"), "denominator")), 11u);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CaptionsArea")), 80);
  EXPECT_TRUE(std::any_cast<bool>(*object.at("SizeMandatory")));
  EXPECT_EQ(GetIntInObject(*object.at("FormatInfo"), "CFIVersion"), 2);
  EXPECT_EQ(GetIntInObject(*object.at("FormatInfo"), "AnchorID"), 7);
  EXPECT_FALSE(object.count("LineSpacing"));  // travels inside the format info only

  const std::shared_ptr<CaptioningImportSettings> back = RoundTrip(settings);
  ASSERT_TRUE(back);
  EXPECT_TRUE(Snapshot(*back) == AsReadBack(Snapshot(settings)));
  EXPECT_EQ(Text(*back), Text(settings));
  Color edge;
  bool mandatory = false;
  back->GetColor(Color::kColorType_Edge, edge, mandatory);
  EXPECT_EQ(edge, kCaptioningColor_Black);  // transparent, with opacity 1, reads back opaque
}

TEST(CaptioningImportSettingsTest, EveryFieldRoundTripsThroughText) {
  const struct {
    int fileType;
    StreamFormat target;
    int width, height, rows, columns, area, lineSpacing;
    std::int64_t ticks;
    PixelAspectRatio par;
    float fontSize, edgeWidth, opacity;
    bool flag;  // every flag set to this
  } cases[] = {
      {4, kStreamFormat_608_CC3, 1920, 1080, 15, 32, 90, 75, 8475667200LL, {10, 11}, 40.0f, 0.0f, 0.5f, true},
      {5, kStreamFormat_Open, -1, INT32_MIN, INT32_MAX, 0, -7, -100, 1, {0xFFFFFFFFu, 1}, 12.25f, 3.5f, 0.0f, false},
      {1, kStreamFormat_708_Service6, 0, 0, 0, 0, 0, 0, INT64_MAX - 1, {0, 0}, 1e30f, 1e-30f, 1.0f, true},
      {10, StreamFormat(0xFFFFFFFFu), 7, 8, 9, 10, 11, INT32_MIN, INT64_MAX, {118, 81}, -3.0f, 2.0f, 0.25f, false},
      {INT32_MIN, kStreamFormat_Teletext_Level2, 720, 576, 24, 40, 80, 50, 10160640000LL, {59, 54}, 48.0f, 1.0f, 0.75f,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileType);
    CaptioningImportSettings settings;
    settings.InitializeDefault(CaptioningFileTypes(c.fileType));
    settings.SetPresetName(u"Preset \u00e9\u00e8 \u65e5\u672c \U0001F600 \"q\" \\");
    settings.SetTargetStreamFormat(c.target, c.flag);
    settings.SetVideoFrameSize(c.width, c.height, !c.flag, c.flag);
    settings.SetRowsAndColumns(c.rows, c.columns, c.flag);
    settings.SetFrameRate(FrameRate(c.ticks), c.flag, c.flag);
    settings.SetPixelAspectRatio(c.par, c.flag);
    settings.SetCaptionsArea(c.area, c.flag);
    settings.SetCaptionType(kCaptionType_RollUp3, c.flag);
    settings.SetAnchorID(Paragraph::kAnchorID_FreePositioned, c.flag);
    settings.SetTextAlignment(Paragraph::kTextAlignment_Right, c.flag);
    settings.SetLineSpacing(c.lineSpacing, c.flag);
    settings.SetIsUnderlined(c.flag, c.flag);
    settings.SetIsItalicized(!c.flag, c.flag);
    settings.SetIsBolded(c.flag, c.flag);
    settings.SetColor(Color::kColorType_Foreground, Color(0.1f, 0.2f, 0.3f, 0.4f), c.flag);
    settings.SetColor(Color::kColorType_Background, Color(0.5f, 0.6f, 0.7f, 0.3f), c.flag);
    settings.SetColor(Color::kColorType_Edge, Color(0.8f, 0.9f, 1.0f, 0.0f), c.flag);
    settings.SetOpacity(Color::kColorType_Background, c.opacity, c.flag);
    settings.SetOpacity(Color::kColorType_Edge, 1.0f - c.opacity, c.flag);
    settings.SetFontSize(c.fontSize, !c.flag, c.flag);
    settings.SetTextEdgeWidth(c.edgeWidth, c.flag, c.flag);
    settings.SetFontFamily(u"F\u00fc\u00df", c.flag);

    std::shared_ptr<CaptioningImportSettings> back = RoundTrip(settings);
    ASSERT_TRUE(back);
    EXPECT_TRUE(Snapshot(*back) == AsReadBack(Snapshot(settings)));
    EXPECT_EQ(Text(*back), Text(settings));
  }
}

TEST(CaptioningImportSettingsTest, NonFiniteFloatsOfAPresetReadBackAsTheirDefaults) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SCC);
  settings.SetPresetName(u"non-finite");
  settings.SetFontSize(kNaN, false, true);
  settings.SetTextEdgeWidth(kInf, false, true);
  settings.SetColor(Color::kColorType_Foreground, Color(-kInf, 0.5f, kNaN, 1.0f), true);
  settings.SetOpacity(Color::kColorType_Background, kNaN, true);

  UTF16String json;
  GetCaptioningImportSettingsJSONString(std::make_shared<CaptioningImportSettings>(settings), json);
  EXPECT_NE(json.find(u"null"), UTF16String::npos);  // the text form stays as it is
  std::shared_ptr<CaptioningImportSettings> back;
  ASSERT_NO_THROW(back = ParseImportSettingsJSON(json));
  ASSERT_TRUE(back);

  // A missing float member reads 0, and so does each non-finite one.
  Fields expected = AsReadBack(Snapshot(settings));
  expected.fontSize = 0.0f;
  expected.edgeWidth = 0.0f;
  expected.foreground = Color(0.0f, 0.5f, 0.0f, 1.0f);
  expected.backgroundOpacity = 0.0f;
  EXPECT_TRUE(Snapshot(*back) == expected);
  EXPECT_EQ(back->GetPresetName(), u"non-finite");
}

TEST(CaptioningImportSettingsTest, VersionGates) {
  // Every member set away from the constructed values, under the given version.
  const auto document = [](const std::string& version) {
    return "{" + version + R"("FileType": 5, "PresetName": "Mine", "TargetStreamFormat": 1330660686,
      "TSFMandatory": true, "SizeFromSequence": false, "FrameHeight": 1080, "FrameWidth": 1920,
      "SizeMandatory": true, "Rows": 12, "Columns": 30, "GridMandatory": true,
      "FrameRate": {"ticksperframe": 8475667200}, "DropFrame": true, "FrameRateMandatory": true,
      "PAR": {"numerator": 40, "denominator": 33}, "PARMandatory": true, "CaptionsArea": 60,
      "CaptionsAreaMandatory": true, "LineSpacing": 75, "LineSpacingMandatory": false,
      "FormatInfo": {"CFIVersion": 1, "FontSize": 20, "LineSpacingMandatory": true},
      "FontSizeProportional": false, "EdgeWidthProportional": true})";
  };
  const struct {
    std::string version;
    bool base;           // members of version 1
    int lineSpacing;     // the top-level member read (75) or the format info's own (50)
    bool area;           // version 2
    bool proportions;    // version 3
    const char16_t* presetName;
  } cases[] = {
      {"", false, 50, false, false, u""},
      {R"("CDSVersion": 0,)", false, 50, false, false, u"Custom"},
      {R"("CDSVersion": 1,)", true, 50, false, false, u"Custom"},
      {R"("CDSVersion": 2,)", true, 75, true, false, u"Custom"},
      {R"("CDSVersion": 3,)", true, 75, true, true, u"Custom"},
      {R"("CDSVersion": 4,)", true, 50, true, true, u"Custom"},
      {R"("CDSVersion": 5,)", true, 50, true, true, u"Mine"},
      {R"("CDSVersion": 6,)", true, 50, true, true, u"Mine"},
      {R"("CDSVersion": -1,)", true, 50, true, true, u"Mine"},  // unsigned: the largest
  };
  const Fields constructed = Snapshot(CaptioningImportSettings());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const Fields f = Snapshot(Read(document(c.version)));
    EXPECT_EQ(f.presetName, c.presetName);
    EXPECT_EQ(f.fileType, c.base ? kCaptioningFileType_SRT : constructed.fileType);
    EXPECT_EQ(f.target, c.base ? kStreamFormat_Open : constructed.target);
    EXPECT_EQ(f.targetMandatory && f.sizeMandatory && f.rateMandatory && f.parMandatory && f.dropFrame, c.base);
    EXPECT_EQ(f.sizeFromSequence, !c.base);
    EXPECT_EQ(f.width, c.base ? 1920 : 0);
    EXPECT_EQ(f.rows, c.base ? 12 : 0);
    EXPECT_EQ(f.rate, c.base ? kivmediatypes::kFrameRate_29_97 : kivmediatypes::kFrameRate_Unset);
    EXPECT_EQ(f.par, c.base ? kivmediatypes::kPixelAspectRatio_DVNTSCWide : kivmediatypes::kPixelAspectRatio_DVNTSC);
    EXPECT_EQ(f.fontSize, c.base ? 20.0f : 0.0f);
    EXPECT_EQ(f.lineSpacing, c.lineSpacing);
    EXPECT_EQ(f.lineSpacingMandatory, c.lineSpacing == 50);  // the top-level flag is false
    EXPECT_EQ(f.area, c.area ? 60 : 80);
    EXPECT_EQ(f.areaMandatory, c.area);
    EXPECT_EQ(f.gridMandatory, c.proportions);
    EXPECT_EQ(f.fontProportional, !c.proportions);
    EXPECT_EQ(f.edgeProportional, c.proportions);
  }

  // A version-2 or -3 document without the member keeps the format info's spacing.
  const Fields noSpacing = Snapshot(Read(R"({"CDSVersion": 3, "LineSpacingMandatory": true,
      "FormatInfo": {"CFIVersion": 2, "LineSpacing": 30, "LineSpacingMandatory": false}})"));
  EXPECT_EQ(noSpacing.lineSpacing, 30);
  EXPECT_FALSE(noSpacing.lineSpacingMandatory);

  // The top-level flag travels with the spacing into the format info, for versions 2 and 3 only.
  const struct {
    int version;
    int lineSpacing;
    bool mandatory;
  } topLevel[] = {{2, 75, true}, {3, 75, true}, {4, 30, false}, {5, 30, false}};
  for (const auto& c : topLevel) {
    SCOPED_TRACE(c.version);
    const Fields f = Snapshot(Read("{\"CDSVersion\": " + std::to_string(c.version) +
                                   R"(, "LineSpacing": 75, "LineSpacingMandatory": true,
        "FormatInfo": {"CFIVersion": 2, "LineSpacing": 30, "LineSpacingMandatory": false}})"));
    EXPECT_EQ(f.lineSpacing, c.lineSpacing);
    EXPECT_EQ(f.lineSpacingMandatory, c.mandatory);
  }
}

TEST(CaptioningImportSettingsTest, MissingMembersOfAVersion5Document) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SRT);
  settings.SetIsBolded(true, true);
  const ser::JSONValuePtr value = ser::JSONParse(std::string(R"({"CDSVersion": 5})"));
  ASSERT_TRUE(value);
  settings.FromJSON(*value);
  Fields expected = Snapshot(CaptioningImportSettings());
  expected.fileType = CaptioningFileTypes(0);
  expected.sizeFromSequence = false;
  expected.par = PixelAspectRatio();  // the reader's default, not the constructor's
  expected.area = 0;
  expected.fontProportional = false;
  EXPECT_TRUE(Snapshot(settings) == expected);  // a fresh format info: bold is gone
  EXPECT_TRUE(settings.GetPresetName().empty());
}

TEST(CaptioningImportSettingsTest, ReadingReplacesTheSharedFormatInfo) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SCC);
  const CaptioningImportSettings earlier(settings);
  const Fields before = Snapshot(earlier);
  for (const char* text : {R"({"CDSVersion": 3, "LineSpacing": 10, "FormatInfo": {"CFIVersion": 2, "FontSize": 9}})",
                           R"({"CDSVersion": 3, "LineSpacing": 10})"}) {
    SCOPED_TRACE(text);
    const ser::JSONValuePtr value = ser::JSONParse(std::string(text));
    ASSERT_TRUE(value);
    settings.FromJSON(*value);
    bool mandatory = false;
    EXPECT_EQ(settings.GetLineSpacing(mandatory), 10);
    EXPECT_TRUE(Snapshot(earlier) == before);  // the copy keeps the old format info
    settings.SetIsUnderlined(true, true);
    EXPECT_FALSE(earlier.GetIsUnderlined(mandatory));
  }
}

TEST(CaptioningImportSettingsTest, FrameRateAndAspectRatioMembers) {
  const struct {
    const char* members;
    std::int64_t ticks;
    PixelAspectRatio par;
  } cases[] = {
      {R"("FrameRate": {"ticksperframe": 0})", kUnsetTicks, {}},
      {R"("FrameRate": {"ticksperframe": -8475667200})", kUnsetTicks, {}},
      {R"("FrameRate": {"ticksperframe": -9223372036854775808})", kUnsetTicks, {}},
      {R"("FrameRate": {})", kUnsetTicks, {}},
      {R"("FrameRate": {"ticksperframe": 18446744073709551615})", kUnsetTicks, {}},  // -1 in 64 bits
      {R"("FrameRate": {"ticksperframe": 10160640000})", 10160640000LL, {}},
      {R"("PAR": {"numerator": 59, "denominator": 54})", kUnsetTicks, {59, 54}},
      {R"("PAR": {"numerator": -1})", kUnsetTicks, {0xFFFFFFFFu, 0}},
      {R"("PAR": {"numerator": 4294967297, "denominator": 2})", kUnsetTicks, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const Fields f = Snapshot(Read(std::string(R"({"CDSVersion": 5, )") + c.members + "}"));
    EXPECT_EQ(f.rate.GetTicksPerFrame(), c.ticks);
    EXPECT_EQ(f.par, c.par);
  }
}

TEST(CaptioningImportSettingsTest, BooleanMembersTakeWordsButNo64BitIntegers) {
  EXPECT_TRUE(Snapshot(Read(R"({"CDSVersion": 5, "TSFMandatory": "true"})")).targetMandatory);
  EXPECT_FALSE(Snapshot(Read(R"({"CDSVersion": 5, "TSFMandatory": "false"})")).targetMandatory);
  CaptioningImportSettings settings;
  const ser::JSONValuePtr value = ser::JSONParse(std::string(R"({"CDSVersion": 5, "TSFMandatory": 1})"));
  ASSERT_TRUE(value);
  EXPECT_THROW(settings.FromJSON(*value), std::bad_any_cast);
}

// ---- Preset text ----

TEST(CaptioningImportSettingsTest, PresetTextForAFileType) {
  std::shared_ptr<CaptioningImportSettings> scc;
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, u"", scc));
  std::shared_ptr<CaptioningImportSettings> srt;
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SRT, u"", srt));
  srt->SetPresetName(u"My SubRip");
  UTF16String srtText, sccText;
  GetCaptioningImportSettingsJSONString(srt, srtText);
  scc->SetCaptionsArea(55, true);
  GetCaptioningImportSettingsJSONString(scc, sccText);

  // A preset of another file type is discarded for the built-in defaults.
  std::shared_ptr<CaptioningImportSettings> out;
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, srtText, out));
  CaptioningImportSettings sccDefaults;
  sccDefaults.InitializeDefault(kCaptioningFileType_SCC);
  EXPECT_TRUE(Snapshot(*out) == Snapshot(sccDefaults));
  // A preset of the same type is taken.
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, sccText, out));
  bool mandatory = false;
  EXPECT_EQ(out->GetCaptionsArea(mandatory), 55);
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SRT, srtText, out));
  EXPECT_EQ(out->GetPresetName(), u"My SubRip");
  // A preset for a type without defaults is taken too, and reported as true.
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_Unknown, uR"({"CDSVersion": 5, "FileType": 10})", out));
  EXPECT_FALSE(GetCaptioningImportSettings(kCaptioningFileType_PCLC, uR"({"CDSVersion": 5, "FileType": 10})", out));
  EXPECT_EQ(out->GetFileType(), kCaptioningFileType_PCLC);

  // The host's wrapped form, and the distinct name of the import parse.
  const UTF16String wrapped = u"{\"SerializerWrappedObject\": " + sccText + u"}";
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, wrapped, out));
  EXPECT_EQ(out->GetCaptionsArea(mandatory), 55);
  EXPECT_TRUE(Snapshot(*ParseImportSettingsJSON(wrapped)) == Snapshot(*out));

  // A null pointer writes default-constructed settings.
  UTF16String nullText;
  GetCaptioningImportSettingsJSONString(nullptr, nullText);
  EXPECT_EQ(kivcore::string::UTF16to8(nullText), Text(CaptioningImportSettings()));
}

TEST(CaptioningImportSettingsTest, BadPresetTextFailsAsDocumentedAndNeverCrashes) {
  enum Outcome { kNotWellFormed, kRefused, kRead };
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  std::string nested = "0";
  for (int i = 0; i < 200; ++i) nested = "{\"red\": " + nested + "}";
  CaptioningImportSettings defaults;
  defaults.InitializeDefault(kCaptioningFileType_SCC);
  const std::string written = Text(defaults);
  const struct {
    UTF16String text;
    Outcome outcome;
  } cases[] = {
      {u"{", kNotWellFormed},
      {u"not json", kNotWellFormed},
      {u"{\"CDSVersion\": 5,}", kNotWellFormed},
      {u"{\"CDSVersion\": 5} trailing", kNotWellFormed},
      {W("{\"CDSVersion\": 5, \"FormatInfo\": " + deep + "}"), kNotWellFormed},
      {u"{\"CDSVersion\": 5, \"PresetName\": \"\\ud800\"}", kNotWellFormed},  // lone surrogate escape
      {UTF16String(u"{\"CDSVersion\": 5, \"PresetName\": \"") + char16_t(0xDC00) + u"\"}", kNotWellFormed},
      {W(written.substr(0, written.size() / 2)), kNotWellFormed},  // a written preset cut short
      {UTF16String(u"{\"CDSVersion\": 5}") + u'\0' + u"x", kNotWellFormed},
      {u"[1]", kRefused},
      {u"null", kRefused},
      {u"\"CDSVersion\"", kRefused},
      {u"5", kRefused},
      {u"{\"CDSVersion\": \"5\"}", kRefused},
      {u"{\"CDSVersion\": 5.0}", kRefused},
      {u"{\"CDSVersion\": 5, \"FileType\": 1e300}", kRefused},
      {u"{\"CDSVersion\": 5, \"FileType\": 123456789012345678901234567890}", kRefused},
      {u"{\"CDSVersion\": 5, \"FrameHeight\": -0.5}", kRefused},
      {u"{\"CDSVersion\": 5, \"Rows\": \"15\"}", kRefused},
      {u"{\"CDSVersion\": 5, \"FrameRate\": 8475667200}", kRefused},
      {u"{\"CDSVersion\": 5, \"FrameRate\": {\"ticksperframe\": 1.5}}", kRefused},
      {u"{\"CDSVersion\": 5, \"PAR\": [10, 11]}", kRefused},
      {u"{\"CDSVersion\": 5, \"PresetName\": 7}", kRefused},
      {u"{\"CDSVersion\": 5, \"FormatInfo\": []}", kRefused},
      {u"{\"CDSVersion\": 5, \"FormatInfo\": null}", kRefused},
      {u"{\"CDSVersion\": 5, \"FormatInfo\": {\"CFIVersion\": 2, \"FontFamily\": {}}}", kRefused},
      {W("{\"CDSVersion\": 5, \"FormatInfo\": {\"CFIVersion\": 2, \"ForegroundColor\": " + nested + "}}"), kRefused},
      {u"{\"CDSVersion\": 3, \"LineSpacing\": true}", kRefused},
      {u"{\"CDSVersion\": 5, \"EdgeWidthProportional\": 1}", kRefused},
      {u"{}", kRead},
      {u"{\"SerializerWrappedObject\": {}}", kRead},
      {u"{\"CDSVersion\": 5, \"FileType\": 4, \"FrameHeight\": 4294967296, \"Rows\": -2147483649}", kRead},
      {u"{\"CDSVersion\": 5, \"FileType\": 18446744073709551615, \"CaptionsArea\": -9223372036854775808}", kRead},
      {u"{\"CDSVersion\": 4294967301, \"FileType\": 4}", kRead},  // the low 32 bits: version 5
      {u"{\"CDSVersion\": 5, \"FileType\": 4, \"Unknown\": [[[{}]]], \"PresetName\": \"\\u0000x\"}", kRead},
      {u"{\"CDSVersion\": 5, \"FileType\": 4, \"FormatInfo\": {\"CFIVersion\": 2, \"FontSize\": -1e308}}", kRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kivcore::string::UTF16to8(c.text).substr(0, 120));
    auto settings = std::make_shared<CaptioningImportSettings>();
    settings->SetPresetName(u"untouched");
    const auto original = settings;
    switch (c.outcome) {
      case kNotWellFormed:
        try {
          GetCaptioningImportSettings(kCaptioningFileType_SCC, c.text, settings);
          ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "JSON not well-formed");
        }
        break;
      case kRefused:
        EXPECT_THROW(GetCaptioningImportSettings(kCaptioningFileType_SCC, c.text, settings), std::bad_any_cast);
        break;
      case kRead: {
        EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, c.text, settings));
        ASSERT_TRUE(settings);
        // Whatever was read, the settings still size a style without trouble.
        TextSpanAttributes span;
        settings->GetDefaultTextStyle(1920, 1080, span);
        EXPECT_TRUE(std::isfinite(span.GetFontSize()));
        continue;
      }
    }
    EXPECT_EQ(settings, original);
    EXPECT_EQ(settings->GetPresetName(), u"untouched");
  }

  // The values that the table reads, as the readers define them.
  std::shared_ptr<CaptioningImportSettings> out;
  GetCaptioningImportSettings(
      kCaptioningFileType_SCC,
      u"{\"CDSVersion\": 5, \"FileType\": 4, \"FrameHeight\": 4294967296, \"Rows\": -2147483649}", out);
  int width = 0, height = 1, rows = 0, columns = 0;
  bool a = false, b = false;
  out->GetVideoFrameSize(width, height, a, b);
  out->GetRowsAndColumns(rows, columns, a);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(rows, INT32_MAX);
  GetCaptioningImportSettings(kCaptioningFileType_SCC, u"{\"CDSVersion\": 4294967301, \"FileType\": 4}", out);
  EXPECT_TRUE(out->GetPresetName().empty());  // read as version 5

  // Invalid UTF-8 never reaches the settings: the parser refuses it.
  EXPECT_FALSE(ser::JSONParse(std::string("{\"CDSVersion\": 5, \"PresetName\": \"\xff\xfe\"}")));
}

}  // namespace
}  // namespace kivcaptioning
