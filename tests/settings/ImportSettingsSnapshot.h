/*
 * Copies what a CaptioningImportSettings reports through its const accessors into a plain Fields
 * value, so that a test can compare two states of the settings with a single ==. Snapshot does the
 * copying; an accessor with more than one result returns the rest through reference arguments, and
 * these are bound straight to members of Fields. Mandatory flags are gathered both beside their
 * values and by setting number.
 */
#pragma once
// Everything the accessors of import settings show, as one value to compare.
#include <array>
#include <cstdint>

#include "kivcaptioning/CaptioningImportSettings.h"

namespace kivcaptioning::settingstest {

using kivcore::UTF16String;
using kivmediatypes::FrameRate;
using kivmediatypes::PixelAspectRatio;
using Paragraph = ParagraphStyleAttributes;
using Color = CaptioningColor;

inline constexpr std::int64_t kUnsetTicks = FrameRate::kUnsetTicks;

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
  // Compares member by member, floats exactly and without a tolerance; a NaN size or opacity would
  // make a snapshot unequal even to itself. A new member joins the comparison by itself, but
  // Snapshot must fill it too, or it stays at its initial value on both sides and hides a
  // difference.
  bool operator==(const Fields&) const = default;
};

inline Fields Snapshot(const CaptioningImportSettings& s) {
  // The empty braces zero the plain members, so a flag or number that an accessor leaves unwritten
  // compares as false or 0 rather than as an indeterminate value.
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
  // The call below takes the type by reference; the odd start value makes it visible if the
  // argument is left alone.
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
  // Covers settings 0 to 14. The bound and the size of the array must change together when a
  // setting is added.
  for (int i = 0; i < 15; ++i) f.mandatory[i] = s.IsCaptionSettingMandatory(CaptioningSettings(i));
  return f;
}

}  // namespace kivcaptioning::settingstest
