#include "kivcaptioning/CaptioningImportSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using Color = CaptioningColor;
using Paragraph = ParagraphStyleAttributes;

// Settings whose members differ from their neighbours wherever their kind allows, so that a
// key read into the wrong field shows.
CaptioningImportSettings DistinctSettings() {
  CaptioningImportSettings s;
  s.InitializeDefault(kCaptioningFileType_SRT);
  s.SetPresetName(u"Mine");
  s.SetTargetStreamFormat(kStreamFormat_Open, true);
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
  s.SetColor(Color::kColorType_Foreground, Color(0.125f, 0.25f, 0.375f, 0.5f), false);
  s.SetColor(Color::kColorType_Background, Color(0.625f, 0.75f, 0.875f, 1.0f), true);
  s.SetColor(Color::kColorType_Edge, Color(1.0f, 0.5f, 0.0f, 1.0f), false);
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
  ASSERT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SRT, kivcore::string::UTF8to16(expected), back));
  EXPECT_EQ(ser::GetJSONUTF8String(back->ToJSON(), false), expected);
  bool mandatory = false;
  EXPECT_EQ(back->GetPresetName(), u"Mine");
  EXPECT_EQ(back->GetLineSpacing(mandatory), 65);
  EXPECT_EQ(back->GetOpacity(Color::kColorType_Edge, mandatory), 0.1875f);
}

}  // namespace
}  // namespace kivcaptioning
