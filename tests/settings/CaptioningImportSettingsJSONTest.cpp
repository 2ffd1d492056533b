/*
 * Pins down how caption import settings travel through preset text and which parts of a preset
 * each document version may set. Helpers write settings to JSON text, read them back, and flatten
 * them into comparable snapshots; one helper adjusts a snapshot for what the text form can't
 * carry. The style members live in a nested format info object that copies of the settings share,
 * so reading has to replace it without touching other owners. Other tests cover file type
 * matching, integer narrowing, non-finite floats and the two kinds of failure, after which the
 * caller's settings must be unchanged.
 */
#include "kivcaptioning/CaptioningImportSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "settings/TypedJSON.h"
#include "ImportSettingsSnapshot.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivmediatypes::FrameRate;
using kivmediatypes::PixelAspectRatio;
using Paragraph = ParagraphStyleAttributes;
using Color = CaptioningColor;
using settingstest::Fields;
using settingstest::kUnsetTicks;
using settingstest::Snapshot;

// Converts literals and written text to the UTF-16 that the preset reader takes.
UTF16String W(const std::string& utf8) { return kivcore::string::UTF8to16(utf8); }

// What a preset loses of the format info: the opacity flags (a read format info keeps its
// own, which start true) and the background and edge colours' own alpha (the opacity travels
// in its place, and the colours read back opaque).
Fields AsReadBack(Fields f) {
  // The snapshot is taken by value, so the caller's one stays intact. Each of these flags appears
  // twice in a snapshot, as a named field and in the per-setting array, and both have to be
  // adjusted or the comparison fails.
  f.backgroundOpacityMandatory = f.edgeOpacityMandatory = true;
  f.mandatory[kCaptioningSetting_BackgroundOpacity] = f.mandatory[kCaptioningSetting_EdgeOpacity] = true;
  // If a colour has alpha 0.3 and its opacity is 0.5, the text holds 0.5 as the alpha; reading
  // puts 0.5 back into the opacity and leaves the colour with alpha 1. The foreground isn't
  // touched here because its own alpha is written.
  f.background.SetAlpha(1.0f);
  f.edge.SetAlpha(1.0f);
  return f;
}

// Gives the compact text, the same form as the pinned string, so that two settings can be compared
// by what they write.
std::string Text(const CaptioningImportSettings& s) { return ser::GetJSONUTF8String(s.ToJSON(), false); }

// The preset text of the settings, read back as the host would.
std::shared_ptr<CaptioningImportSettings> RoundTrip(const CaptioningImportSettings& settings) {
  UTF16String json;
  GetCaptioningImportSettingsJSONString(std::make_shared<CaptioningImportSettings>(settings), json);
  std::shared_ptr<CaptioningImportSettings> back;
  // The settings' own file type is requested, since a preset of another type would be replaced by
  // built-in defaults and the comparison would say nothing about the text.
  GetCaptioningImportSettings(settings.GetFileType(), json, back);
  return back;
}

// Reads through FromJSON directly, without the file type check of the preset functions, so the
// result shows the reader alone. The parser returns null for bad text; the failure is then
// recorded and constructed settings are returned.
CaptioningImportSettings Read(const std::string& text) {
  CaptioningImportSettings settings;
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  if (value) settings.FromJSON(*value);
  return settings;
}

// Settings whose members differ from their neighbours wherever their kind allows, so that a
// key read into the wrong field shows.
CaptioningImportSettings DistinctSettings() {
  CaptioningImportSettings s;
  // The defaults are loaded first because they fill the members that the setters below then change
  // one by one.
  s.InitializeDefault(kCaptioningFileType_SRT);
  s.SetPresetName(u"Mine");
  s.SetTargetStreamFormat(kStreamFormat_Open, true);
  // The two flags differ on purpose: the first is the size-from-sequence choice and the second the
  // mandatory mark, so swapping them would change the pinned text.
  s.SetVideoFrameSize(1920, 1080, false, true);
  s.SetRowsAndColumns(13, 31, true);
  s.SetFrameRate(kivmediatypes::FrameRate(8475667200LL), true, false);
  s.SetPixelAspectRatio(kivmediatypes::PixelAspectRatio(40, 33), true);
  s.SetCaptionsArea(70, false);
  s.SetAnchorID(Paragraph::kAnchorID_TopRight, false);
  s.SetTextAlignment(Paragraph::kTextAlignment_Right, true);
  s.SetLineSpacing(65, false);
  s.SetIsUnderlined(true, false);
  s.SetIsItalicized(false, true);
  s.SetIsBolded(true, true);
  // The components are exact binary fractions, so they have short decimal forms in the text and
  // can be compared exactly as floats.
  s.SetColor(Color::kColorType_Foreground, Color(0.125f, 0.25f, 0.375f, 0.5f), false);
  s.SetColor(Color::kColorType_Background, Color(0.625f, 0.75f, 0.875f, 1.0f), true);
  s.SetColor(Color::kColorType_Edge, Color(1.0f, 0.5f, 0.0f, 1.0f), false);
  // Both opacities differ from the alpha of 1 given to their colours above, so the pinned text
  // shows which of the two values is written.
  s.SetOpacity(Color::kColorType_Background, 0.0625f, true);
  s.SetOpacity(Color::kColorType_Edge, 0.1875f, true);
  s.SetFontSize(33.5f, true, true);
  s.SetTextEdgeWidth(2.5f, false, false);
  s.SetFontFamily(u"Fam", true);
  return s;
}

// The text is pinned as hosts keep it, format info included; read back, it is written again
// unchanged.
TEST(CaptioningImportSettingsJSONTest, TextIsPinned) {
  // The alpha of the background colour is 0.0625 and that of the edge colour 0.1875, which are the
  // opacities and not the colours' own alpha. Line spacing appears only inside the format info,
  // and the caption type keeps its default of -1 because the distinct settings don't set it.
  // Members stand in byte order of their names.
  const std::string expected =
      R"({"CDSVersion":5,"CaptionsArea":70,"CaptionsAreaMandatory":false,"Columns":31,"DropFrame":true,)"
      R"("EdgeWidthProportional":false,"FileType":5,"FontSizeProportional":true,"FormatInfo":{"AnchorID":2,)"
      R"("AnchorIDMandatory":false,"BackgroundColor":{"alpha":0.0625,"blue":0.875,"green":0.75,"red":0.625},)"
      R"("BackgroundColorMandatory":true,"Bolded":true,"BoldedMandatory":true,"CFIVersion":2,"CaptionType":-1,)"
      R"("CaptionTypeMandatory":false,"EdgeColor":{"alpha":0.1875,"blue":0.0,"green":0.5,"red":1.0},)"
      R"("EdgeColorMandatory":false,"FontFamily":"Fam","FontFamilyMandatory":true,"FontSize":33.5,)"
      R"("FontSizeMandatory":true,"ForegroundColor":{"alpha":0.5,"blue":0.375,"green":0.25,"red":0.125},)"
      R"("ForegroundColorMandatory":false,"Italicized":false,"ItalicizedMandatory":true,"LineSpacing":65,)"
      R"("LineSpacingMandatory":false,"TextAlignment":2,"TextAlignmentMandatory":true,"TextEdgeWidth":2.5,)"
      R"("TextEdgeWidthMandatory":false,"Underlined":true,"UnderlinedMandatory":false},"FrameHeight":1080,)"
      R"("FrameRate":{"ticksperframe":8475667200},"FrameRateMandatory":false,"FrameWidth":1920,)"
      R"("GridMandatory":true,"PAR":{"denominator":33,"numerator":40},"PARMandatory":true,"PresetName":"Mine",)"
      R"("Rows":13,"SizeFromSequence":false,"SizeMandatory":true,"TSFMandatory":true,)"
      R"("TargetStreamFormat":1330660686})";
  EXPECT_EQ(ser::GetJSONUTF8String(DistinctSettings().ToJSON(), false), expected);

  std::shared_ptr<CaptioningImportSettings> back;
  // The file type in the text is 5, which is SRT, so the preset matches the requested type and is
  // taken.
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SRT, kivcore::string::UTF8to16(expected), back));
  EXPECT_EQ(ser::GetJSONUTF8String(back->ToJSON(), false), expected);
  bool mandatory = false;
  EXPECT_EQ(back->GetPresetName(), u"Mine");
  EXPECT_EQ(back->GetLineSpacing(mandatory), 65);
  // The edge opacity comes back from the alpha member of the edge colour.
  EXPECT_EQ(back->GetOpacity(Color::kColorType_Edge, mandatory), 0.1875f);
}

TEST(CaptioningImportSettingsTest, SCCDefaultsWriteTheKnownObject) {
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SCC);
  const std::any json = settings.ToJSON();
  const auto& object = std::any_cast<const ser::JSONObject&>(json);
  // The count catches an added or dropped top-level member that the checks below don't name.
  EXPECT_EQ(object.size(), 22u);
  // An any_cast succeeds only for the exact stored type, so these lines pin the integer types as
  // well as the numbers. Most are signed 64-bit, while the two parts of the aspect ratio are
  // unsigned.
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CDSVersion")), 5);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FileType")), 4);
  EXPECT_EQ(std::any_cast<const ser::JSONString&>(*object.at("PresetName")), "Default");
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("TargetStreamFormat")), 910377777);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FrameHeight")), 480);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("FrameWidth")), 720);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("Rows")), 15);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("Columns")), 32);
  // An unset frame rate is written as its sentinel tick count and not left out.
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
  // The comparison goes through the adjusted snapshot, because the opacity flags and two colour
  // alphas don't survive the text.
  EXPECT_TRUE(Snapshot(*back) == AsReadBack(Snapshot(settings)));
  EXPECT_EQ(Text(*back), Text(settings));
  Color edge;
  bool mandatory = false;
  back->GetColor(Color::kColorType_Edge, edge, mandatory);
  EXPECT_EQ(edge, kCaptioningColor_Black);  // transparent, with opacity 1, reads back opaque
}

TEST(CaptioningImportSettingsTest, EveryFieldRoundTripsThroughText) {
  // The rows go to the limits of the integer types, use file types and stream formats outside the
  // named ones, and include zero and negative sizes. They show that the setters, the writer and
  // the reader carry such values without clamping them.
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
    // The cast is needed because some rows use numbers without a named file type.
    settings.InitializeDefault(CaptioningFileTypes(c.fileType));
    // The name needs escapes for the quote and the backslash, and the emoji takes a surrogate pair
    // in UTF-16, so both the text conversion and the JSON escaping are exercised.
    settings.SetPresetName(u"Preset \u00e9\u00e8 \u65e5\u672c \U0001F600 \"q\" \\");
    settings.SetTargetStreamFormat(c.target, c.flag);
    // The size-from-sequence flag is the opposite of the mandatory flag, so a mix-up of the two
    // keys would show in either kind of row. The italic and font size calls below use the same
    // trick.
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
    // Values such as 0.1f have no exact binary form, so the text has to carry enough digits to
    // give back the same float.
    settings.SetColor(Color::kColorType_Foreground, Color(0.1f, 0.2f, 0.3f, 0.4f), c.flag);
    settings.SetColor(Color::kColorType_Background, Color(0.5f, 0.6f, 0.7f, 0.3f), c.flag);
    settings.SetColor(Color::kColorType_Edge, Color(0.8f, 0.9f, 1.0f, 0.0f), c.flag);
    settings.SetOpacity(Color::kColorType_Background, c.opacity, c.flag);
    // The edge gets the complement of the background opacity, for instance 0.75 against 0.25, so
    // the two can be told apart in rows other than the one with 0.5.
    settings.SetOpacity(Color::kColorType_Edge, 1.0f - c.opacity, c.flag);
    settings.SetFontSize(c.fontSize, !c.flag, c.flag);
    settings.SetTextEdgeWidth(c.edgeWidth, c.flag, c.flag);
    settings.SetFontFamily(u"F\u00fc\u00df", c.flag);

    std::shared_ptr<CaptioningImportSettings> back = RoundTrip(settings);
    ASSERT_TRUE(back);
    EXPECT_TRUE(Snapshot(*back) == AsReadBack(Snapshot(settings)));
    // The second text equals the first even though two colours lost their own alpha, because the
    // text holds the opacities in that place.
    EXPECT_EQ(Text(*back), Text(settings));
  }
}

TEST(CaptioningImportSettingsTest, NonFiniteFloatsOfAPresetReadBackAsTheirDefaults) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  CaptioningImportSettings settings;
  settings.InitializeDefault(kCaptioningFileType_SCC);
  settings.SetPresetName(u"non-finite");
  // JSON has no spelling for NaN or infinity, so these values end up as null in the text. They
  // cover a plain number, a colour component and an opacity.
  settings.SetFontSize(kNaN, false, true);
  settings.SetTextEdgeWidth(kInf, false, true);
  settings.SetColor(Color::kColorType_Foreground, Color(-kInf, 0.5f, kNaN, 1.0f), true);
  settings.SetOpacity(Color::kColorType_Background, kNaN, true);

  UTF16String json;
  GetCaptioningImportSettingsJSONString(std::make_shared<CaptioningImportSettings>(settings), json);
  EXPECT_NE(json.find(u"null"), UTF16String::npos);  // the text form stays as it is
  std::shared_ptr<CaptioningImportSettings> back;
  // This entry point takes no file type, so the result comes from the text alone with no matching
  // step after it.
  ASSERT_NO_THROW(back = ParseImportSettingsJSON(json));
  ASSERT_TRUE(back);

  // A missing float member reads 0, and so does each non-finite one.
  Fields expected = AsReadBack(Snapshot(settings));
  expected.fontSize = 0.0f;
  expected.edgeWidth = 0.0f;
  // Only the non-finite components fall back to 0; the green value of 0.5 beside them and the
  // alpha are kept.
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
  // Each flag tells from which version on a group of members is read. Version 1 opens the basic
  // members and the format info, version 2 the captions area, version 3 the proportions, and
  // version 5 the preset name. The top-level line spacing counts in versions 2 and 3 only.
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
  // Serves as the expectation for documents whose version opens nothing, where the constructed
  // values have to remain.
  const Fields constructed = Snapshot(CaptioningImportSettings());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const Fields f = Snapshot(Read(document(c.version)));
    // A missing version leaves the name empty, versions 0 to 4 give the fixed name "Custom", and
    // from version 5 on the name in the document counts.
    EXPECT_EQ(f.presetName, c.presetName);
    EXPECT_EQ(f.fileType, c.base ? kCaptioningFileType_SRT : constructed.fileType);
    EXPECT_EQ(f.target, c.base ? kStreamFormat_Open : constructed.target);
    EXPECT_EQ(f.targetMandatory && f.sizeMandatory && f.rateMandatory && f.parMandatory && f.dropFrame, c.base);
    // Constructed settings take the size from the sequence and the document says false, so the
    // flag turns false exactly when the basic members are read.
    EXPECT_EQ(f.sizeFromSequence, !c.base);
    EXPECT_EQ(f.width, c.base ? 1920 : 0);
    EXPECT_EQ(f.rows, c.base ? 12 : 0);
    EXPECT_EQ(f.rate, c.base ? kivmediatypes::kFrameRate_29_97 : kivmediatypes::kFrameRate_Unset);
    // The document's 40:33 equals the wide NTSC constant. Constructed settings start with the
    // normal NTSC ratio and not with an empty one.
    EXPECT_EQ(f.par, c.base ? kivmediatypes::kPixelAspectRatio_DVNTSCWide : kivmediatypes::kPixelAspectRatio_DVNTSC);
    EXPECT_EQ(f.fontSize, c.base ? 20.0f : 0.0f);
    EXPECT_EQ(f.lineSpacing, c.lineSpacing);
    // Spacing and flag come from the same source: 75 goes with the top-level false, and 50 goes
    // with true, from the format info or from the constructed settings.
    EXPECT_EQ(f.lineSpacingMandatory, c.lineSpacing == 50);  // the top-level flag is false
    EXPECT_EQ(f.area, c.area ? 60 : 80);
    EXPECT_EQ(f.areaMandatory, c.area);
    // The grid's mandatory flag is read from version 3 on, although the rows and columns
    // themselves are read from version 1.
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
    // Expected flag after reading: true is the top-level member's value and false the format
    // info's own, so each row names the source that won.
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
  // Starts from filled settings with bold switched on, so that a member left alone by the reader
  // would differ from the expected values.
  settings.InitializeDefault(kCaptioningFileType_SRT);
  settings.SetIsBolded(true, true);
  const ser::JSONValuePtr value = ser::JSONParse(std::string(R"({"CDSVersion": 5})"));
  ASSERT_TRUE(value);
  settings.FromJSON(*value);
  // An accepted version assigns members that are absent too. The expectation starts from
  // constructed settings and then lists the fields where the reader's fallback differs from the
  // constructor, such as the captions area, which becomes 0 in place of 80.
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
  // The copy shares its format info with the settings it was made from. If reading wrote into that
  // object, the copy would change along with it.
  const CaptioningImportSettings earlier(settings);
  const Fields before = Snapshot(earlier);
  // One text brings a format info and the other has none; in both the top-level spacing of a
  // version 3 document has to arrive in the settings that were read.
  for (const char* text : {R"({"CDSVersion": 3, "LineSpacing": 10, "FormatInfo": {"CFIVersion": 2, "FontSize": 9}})",
                           R"({"CDSVersion": 3, "LineSpacing": 10})"}) {
    SCOPED_TRACE(text);
    const ser::JSONValuePtr value = ser::JSONParse(std::string(text));
    ASSERT_TRUE(value);
    settings.FromJSON(*value);
    bool mandatory = false;
    EXPECT_EQ(settings.GetLineSpacing(mandatory), 10);
    EXPECT_TRUE(Snapshot(earlier) == before);  // the copy keeps the old format info
    // A setter called after reading works on the new format info, so the earlier copy doesn't
    // become underlined.
    settings.SetIsUnderlined(true, true);
    EXPECT_FALSE(earlier.GetIsUnderlined(mandatory));
  }
}

TEST(CaptioningImportSettingsTest, FrameRateAndAspectRatioMembers) {
  // A tick count of zero, below zero or absent gives the unset rate. The value
  // 18446744073709551615 is -1 as a signed 64-bit number and so is unset as well. The parts of the
  // aspect ratio keep their low 32 bits: -1 reads as 4294967295 and 4294967297, which is 2^32 + 1,
  // reads as 1. An absent part is 0.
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
    // Each row adds one member to an otherwise empty version 5 document, so the member that isn't
    // named takes the reader's fallback.
    const Fields f = Snapshot(Read(std::string(R"({"CDSVersion": 5, )") + c.members + "}"));
    EXPECT_EQ(f.rate.GetTicksPerFrame(), c.ticks);
    EXPECT_EQ(f.par, c.par);
  }
}

TEST(CaptioningImportSettingsTest, BooleanMembersTakeWordsButNo64BitIntegers) {
  EXPECT_TRUE(Snapshot(Read(R"({"CDSVersion": 5, "TSFMandatory": "true"})")).targetMandatory);
  EXPECT_FALSE(Snapshot(Read(R"({"CDSVersion": 5, "TSFMandatory": "false"})")).targetMandatory);
  CaptioningImportSettings settings;
  // A number in the text is held as a 64-bit integer, which the boolean reader refuses, while it
  // does accept the words true and false as strings.
  const ser::JSONValuePtr value = ser::JSONParse(std::string(R"({"CDSVersion": 5, "TSFMandatory": 1})"));
  ASSERT_TRUE(value);
  EXPECT_THROW(settings.FromJSON(*value), std::bad_any_cast);
}

// ---- Preset text ----

TEST(CaptioningImportSettingsTest, PresetTextForAFileType) {
  std::shared_ptr<CaptioningImportSettings> scc;
  // Empty text means no preset and gives the built-in defaults of the requested type.
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, u"", scc));
  std::shared_ptr<CaptioningImportSettings> srt;
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SRT, u"", srt));
  srt->SetPresetName(u"My SubRip");
  UTF16String srtText, sccText;
  GetCaptioningImportSettingsJSONString(srt, srtText);
  // The area is moved away from the default of 80, so 55 shows later that the stored preset was
  // used and not the defaults.
  scc->SetCaptionsArea(55, true);
  GetCaptioningImportSettingsJSONString(scc, sccText);

  // A preset of another file type is discarded for the built-in defaults.
  std::shared_ptr<CaptioningImportSettings> out;
  // Discarding the preset still counts as success, because SCC has built-in defaults to fall back
  // on.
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
  // The preset's type doesn't match and PCLC has no built-in defaults, so the call returns false.
  // It still fills the pointer, with settings that carry the requested type.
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
  // The three outcomes are a parse failure with a fixed message, a value of the wrong type
  // reported as std::bad_any_cast, and text that is read. The first two must leave the caller's
  // settings alone.
  enum Outcome { kNotWellFormed, kRefused, kRead };
  // 600 nested arrays go past the parser's depth limit, so this text fails before the reader sees
  // it.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  std::string nested = "0";
  // Each turn wraps the value once more, from 0 to {"red": 0} and so on. At 200 levels the parser
  // still accepts it, so the refusal comes from the colour reader, which finds an object where it
  // needs a number.
  for (int i = 0; i < 200; ++i) nested = "{\"red\": " + nested + "}";
  CaptioningImportSettings defaults;
  defaults.InitializeDefault(kCaptioningFileType_SCC);
  // A real preset is cut in half for one of the cases, like text that was stored incompletely.
  const std::string written = Text(defaults);
  // Numbers outside 32 bits are read and narrowed, but a number that only fits a double is refused
  // where an integer is needed, even 5.0. Unknown members are skipped whatever they hold. A null
  // in place of the format info is refused, unlike a null in place of a float.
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
    // Each case gets new settings with a marker name, so the checks after the switch can detect a
    // replaced pointer as well as an edited object.
    auto settings = std::make_shared<CaptioningImportSettings>();
    settings->SetPresetName(u"untouched");
    const auto original = settings;
    switch (c.outcome) {
      case kNotWellFormed:
        // Caught by hand because the message is part of what callers can rely on.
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
        // Sizes a text style for a full HD frame from settings with odd values, such as a frame
        // height that narrowed to 0 or a font size of -1e308.
        settings->GetDefaultTextStyle(1920, 1080, span);
        EXPECT_TRUE(std::isfinite(span.GetFontSize()));
        // This continues the loop over the cases, passing by the checks below, which apply only
        // when the read failed.
        continue;
      }
    }
    // The pointer check rules out a replacement, and the name check rules out a change inside the
    // same object.
    EXPECT_EQ(settings, original);
    EXPECT_EQ(settings->GetPresetName(), u"untouched");
  }

  // The values that the table reads, as the readers define them.
  std::shared_ptr<CaptioningImportSettings> out;
  GetCaptioningImportSettings(
      kCaptioningFileType_SCC,
      u"{\"CDSVersion\": 5, \"FileType\": 4, \"FrameHeight\": 4294967296, \"Rows\": -2147483649}", out);
  // The height starts at 1, so the expected 0 can only come from the call.
  int width = 0, height = 1, rows = 0, columns = 0;
  bool a = false, b = false;
  out->GetVideoFrameSize(width, height, a, b);
  out->GetRowsAndColumns(rows, columns, a);
  // 4294967296 is 2^32, whose low 32 bits are zero.
  EXPECT_EQ(height, 0);
  // -2147483649 is one below the 32-bit minimum; its low 32 bits are 0x7FFFFFFF, so it wraps to
  // the maximum.
  EXPECT_EQ(rows, INT32_MAX);
  GetCaptioningImportSettings(kCaptioningFileType_SCC, u"{\"CDSVersion\": 4294967301, \"FileType\": 4}", out);
  // 4294967301 is 2^32 + 5. A version from 1 to 4 would have given the name "Custom", whereas
  // version 5 reads the absent name as empty.
  EXPECT_TRUE(out->GetPresetName().empty());  // read as version 5

  // Invalid UTF-8 never reaches the settings: the parser refuses it.
  EXPECT_FALSE(ser::JSONParse(std::string("{\"CDSVersion\": 5, \"PresetName\": \"\xff\xfe\"}")));
}

}  // namespace
}  // namespace kivcaptioning
