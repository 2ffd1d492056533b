// The format info, the EBU N19 header and the import and export settings of the exported
// headers, every member and free function called once from outside the library. Their JSON
// forms are checked by a write-then-read round trip only.
#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <memory>

#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "kivcaptioning/CaptioningExportSettings.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Geometry.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectFlaggedRoundTrip;
using interfacetest::ExpectRoundTrip;
using kivcore::UTF16String;
using kivcore::geom::RectT;
using kivmediatypes::TickTime;
using S = ParagraphStyleAttributes;
using Date = STLMetadata::Date;

// Both the format info test and the import settings test loop over this list, so a colour type
// added here is checked in both. The opacity loop expects 0.5 and a false flag from every type
// other than the foreground.
constexpr CaptioningColor::ColorType kColorTypes[] = {
    CaptioningColor::kColorType_Foreground, CaptioningColor::kColorType_Background, CaptioningColor::kColorType_Edge};

// One info object is carried through the whole test and collects values as it goes. Opacity and
// position are set only after the JSON comparison, so that round trip does not cover them.
TEST(ExportedCaptionFormatInfo, ValuesFlagsAndJSON) {
  using F = CaptionFormatInfo;
  F info;
  // The anchor's flag has a getter of its own, GetAnchorIDMandatory, whereas the font family,
  // colour, opacity and position getters hand their flag back through a reference argument.
  info.SetAnchorID(S::kAnchorID_TopCenter, true);
  EXPECT_EQ(info.GetAnchorID(), S::kAnchorID_TopCenter);
  EXPECT_TRUE(info.GetAnchorIDMandatory());
  ExpectFlaggedRoundTrip(info, &F::SetTextAlignment, &F::GetTextAlignment, S::kTextAlignment_Center, false);
  ExpectFlaggedRoundTrip(info, &F::SetIsUnderlined, &F::GetIsUnderlined, true, true);
  ExpectFlaggedRoundTrip(info, &F::SetIsItalicized, &F::GetIsItalicized, true, false);
  ExpectFlaggedRoundTrip(info, &F::SetIsBolded, &F::GetIsBolded, true, true);
  ExpectFlaggedRoundTrip(info, &F::SetTextEdgeWidth, &F::GetTextEdgeWidth, 2.5f, false);
  ExpectFlaggedRoundTrip(info, &F::SetFontSize, &F::GetFontSize, 48.0f, true);
  ExpectFlaggedRoundTrip(info, &F::SetLineSpacing, &F::GetLineSpacing, 30, false);
  ExpectRoundTrip(info, &F::SetForceItalicized, &F::GetForcedItalicized, true);
  ExpectRoundTrip(info, &F::SetForceBolded, &F::GetForcedBolded, true);
  // The flag starts as the opposite of what is stored. If it started false, the check below would
  // pass even with a getter that never wrote to it.
  bool flag = true;
  UTF16String family;
  info.SetFontFamily(u"Verdana", false);
  info.GetFontFamily(family, flag);
  EXPECT_EQ(family, u"Verdana");
  EXPECT_FALSE(flag);
  for (const auto type : kColorTypes) {
    info.SetColor(type, kCaptioningColor_Magenta, false);
    CaptioningColor color;
    // Reset on each pass, because the previous pass left the flag false and a getter that did not
    // write it would then go unnoticed.
    flag = true;
    info.GetColor(type, color, flag);
    EXPECT_EQ(color, kCaptioningColor_Magenta) << type;
    EXPECT_FALSE(flag) << type;
  }

  // A preset keeps the style: a JSON round trip gives an equal format info.
  F read;
  read.FromJSON(info.ToJSON());
  EXPECT_TRUE(read == info);

  for (const auto type : kColorTypes) {
    // All three types get the same input, 0.5 with a false flag, so the foreground's answer of 1
    // with a true flag comes from the class and not from the call.
    info.SetOpacity(type, 0.5f, false);
    // The foreground's opacity is always 1 and common.
    const bool foreground = type == CaptioningColor::kColorType_Foreground;
    EXPECT_EQ(info.GetOpacity(type, flag), foreground ? 1.0f : 0.5f) << type;
    EXPECT_EQ(flag, foreground) << type;
  }
  // The position setters take no flag here, and a position set this way reads back as common.
  info.SetPositionX(3);
  info.SetPositionY(12);
  EXPECT_EQ(info.GetPositionX(flag), 3);
  EXPECT_TRUE(flag);
  EXPECT_EQ(info.GetPositionY(flag), 12);

  F copy(info);
  EXPECT_TRUE(copy == info);
  // The assigned object is expected to equal info and still to report no forced bold and no
  // mandatory anchor, though both were set on info earlier. Equality therefore does not show that
  // these two settings came across in an assignment.
  F assigned;
  assigned = info;
  EXPECT_TRUE(assigned == info);
  EXPECT_FALSE(assigned.GetForcedBolded());
  EXPECT_FALSE(assigned.GetAnchorIDMandatory());
}

// The setters with a trailing bool merge several selected items into one info. True starts with
// the first item, and false adds a further one. The first item's value is kept, and the flag read
// back tells whether the later items agreed with it.
TEST(ExportedCaptionFormatInfo, FoldingASelection) {
  CaptionFormatInfo info;
  bool flag = false;
  bool inPercent = false;
  RectT<float> area;
  // The same type is given twice, so the fold keeps RollUp2 and the flag stays true. The region
  // area below shows the other outcome: widths 50 and then 60 keep 50 and turn the flag false.
  info.SetCaptionType(kCaptionType_RollUp2, true);
  info.SetCaptionType(kCaptionType_RollUp2, false);
  EXPECT_EQ(info.GetCaptionType(flag), kCaptionType_RollUp2);
  EXPECT_TRUE(flag);
  info.SetRegionArea(RectT<float>(0.0f, 0.0f, 50.0f, 50.0f), true, true);
  info.SetRegionArea(RectT<float>(0.0f, 0.0f, 60.0f, 50.0f), true, false);
  EXPECT_TRUE(info.GetRegionArea(area, inPercent, flag));
  EXPECT_EQ(area.width, 50.0f);
  EXPECT_FALSE(flag);
  // Names fold by the same rule: r1 followed by r2 keeps r1 with a false flag, while s1 given
  // twice keeps s1 with a true one.
  info.SetRegionName(u"r1", true);
  info.SetRegionName(u"r2", false);
  EXPECT_EQ(info.GetRegionName(flag), u"r1");
  EXPECT_FALSE(flag);
  info.SetStyleName(u"s1", true);
  info.SetStyleName(u"s1", false);
  EXPECT_EQ(info.GetStyleName(flag), u"s1");
  EXPECT_TRUE(flag);

  // The first span is bold and the second is a default one without bold, so bold reads true but
  // not common.
  TextSpanAttributes bold;
  bold.SetBolded(true);
  info.SetTextSpanFormat(bold, true);
  info.SetTextSpanFormat(TextSpanAttributes(), false);
  EXPECT_TRUE(info.GetIsBolded(flag));
  EXPECT_FALSE(flag);
  // Nothing is set on this style. The expected left alignment is the default of a new style, and
  // the test depends on that default.
  S left;
  S right;
  right.SetTextAlignment(S::kTextAlignment_Right);
  info.SetTextParagraphFormat(left, true);
  info.SetTextParagraphFormat(right, false);
  EXPECT_EQ(info.GetTextAlignment(flag), S::kTextAlignment_Left);
  EXPECT_FALSE(flag);
  // Sizes and positions fold differently. The width is a maximum, so 10 and then 20 give 20, and
  // two heights of 1 give 1. The column keeps the first block's 2, and the second block's 4 makes
  // its flag false.
  info.UpdateFromCaptionSelectionBlock(RectT<int>(2, 13, 10, 1), true);
  info.UpdateFromCaptionSelectionBlock(RectT<int>(4, 14, 20, 1), false);
  EXPECT_EQ(info.GetMaxLineWidth(), 20);
  EXPECT_EQ(info.GetMaxBlockHeight(), 1);
  EXPECT_EQ(info.GetPositionX(flag), 2);
  EXPECT_FALSE(flag);

  // No call in this test sets the anchor by name, so its flag can be checked here as one that
  // SetCommon raised.
  info.SetCommon(true);
  EXPECT_TRUE(info.GetAnchorIDMandatory());
  info.GetCaptionType(flag);
  EXPECT_TRUE(flag);

  // Written back into styles.
  TextSpanAttributes attributes;
  info.GetTextSpanAttributes(attributes);
  EXPECT_TRUE(attributes.IsBolded());
  // The style starts out centred so that the left alignment found afterwards can only have been
  // written by the info, which kept it from the first paragraph of the fold.
  S style;
  style.SetTextAlignment(S::kTextAlignment_Center);
  info.GetParagraphStyleAttributes(style);
  EXPECT_EQ(style.GetTextAlignment(), S::kTextAlignment_Left);
}

TEST(ExportedSTLMetadata, FieldsDatesDefaultsAndJSON) {
  using M = STLMetadata;
  M m;
  // The values stay in m after their checks, and the rest of the test builds on them: the date
  // strings, the JSON form, and the defaults PUB and GBR that are handed to another header at the
  // end.
  ExpectRoundTrip(m, &M::SetCodePageNumber, &M::GetCodePageNumber, UTF16String(u"850"));
  ExpectRoundTrip(m, &M::SetDiskFormatCode, &M::GetDiskFormatCode, UTF16String(u"STL30.01"));
  ExpectRoundTrip(m, &M::SetDisplayStandardCode, &M::GetDisplayStandardCode, kStreamFormat_Open_Ebu);
  ExpectRoundTrip(m, &M::SetCharacterCodeTable, &M::GetCharacterCodeTable, kCaptioningLanguageGroup_LatinCyrillic);
  ExpectRoundTrip(m, &M::SetLanguageCode, &M::GetLanguageCode, kCaptioningLanguageCode_German);
  ExpectRoundTrip(m, &M::SetOriginalProgramTitle, &M::GetOriginalProgramTitle, UTF16String(u"OPT"));
  ExpectRoundTrip(m, &M::SetOriginalEpisodeTitle, &M::GetOriginalEpisodeTitle, UTF16String(u"OET"));
  ExpectRoundTrip(m, &M::SetTranslatedProgramTitle, &M::GetTranslatedProgramTitle, UTF16String(u"TPT"));
  ExpectRoundTrip(m, &M::SetTranslatedEpisodeTitle, &M::GetTranslatedEpisodeTitle, UTF16String(u"TET"));
  ExpectRoundTrip(m, &M::SetTranslatorsName, &M::GetTranslatorsName, UTF16String(u"TN"));
  ExpectRoundTrip(m, &M::SetTranslatorsContactDetails, &M::GetTranslatorsContactDetails, UTF16String(u"TCD"));
  ExpectRoundTrip(m, &M::SetSubtitleListReferenceCode, &M::GetSubtitleListReferenceCode, UTF16String(u"SLR"));
  // A day and a month of one digit each show the padding in the strings below, and the 1999
  // revision date shows a year cut to its last two digits.
  ExpectRoundTrip(m, &M::SetCreationDate, &M::GetCreationDate, Date(2024, 3, 5));
  ExpectRoundTrip(m, &M::SetRevisionDate, &M::GetRevisionDate, Date(1999, 12, 31));
  ExpectRoundTrip(m, &M::SetRevisionNumber, &M::GetRevisionNumber, 4);
  ExpectRoundTrip(m, &M::SetTotalNumberOfTTIBlocks, &M::GetTotalNumberOfTTIBlocks, 120);
  ExpectRoundTrip(m, &M::SetTotalNumberOfSubtitles, &M::GetTotalNumberOfSubtitles, 110);
  ExpectRoundTrip(m, &M::SetTotalNumberOfSubtitleGroups, &M::GetTotalNumberOfSubtitleGroups, 2);
  ExpectRoundTrip(m, &M::SetMaximumNumberOfDisplayableCharacters, &M::GetMaximumNumberOfDisplayableCharacters, 38);
  ExpectRoundTrip(m, &M::SetMaximumNumberOfDisplayableRows, &M::GetMaximumNumberOfDisplayableRows, 23);
  ExpectRoundTrip(m, &M::SetTimeCodeStatus, &M::GetTimeCodeStatus, true);
  // 36000 seconds of ticks are ten hours, since 36000 / 3600 = 10.
  ExpectRoundTrip(m, &M::SetStartOfProgram, &M::GetStartOfProgram, TickTime(36000 * kivmediatypes::kTicksPerSecond));
  ExpectRoundTrip(m, &M::SetTimeCodeFirstInCue, &M::GetTimeCodeFirstInCue, TickTime(kivmediatypes::kTicksPerSecond));
  ExpectRoundTrip(m, &M::SetTotalNumberOfDisks, &M::GetTotalNumberOfDisks, 3);
  ExpectRoundTrip(m, &M::SetDiskSequenceNumber, &M::GetDiskSequenceNumber, 2);
  ExpectRoundTrip(m, &M::SetCountryOfOrigin, &M::GetCountryOfOrigin, UTF16String(u"GBR"));
  ExpectRoundTrip(m, &M::SetPublisher, &M::GetPublisher, UTF16String(u"PUB"));
  ExpectRoundTrip(m, &M::SetEditorsName, &M::GetEditorsName, UTF16String(u"EN"));
  ExpectRoundTrip(m, &M::SetEditorsContactDetails, &M::GetEditorsContactDetails, UTF16String(u"ECD"));
  ExpectRoundTrip(m, &M::SetUserDefinedArea, &M::GetUserDefinedArea, UTF16String(u"UDA"));

  // The STL form is year, month and day with two digits each, so 5 March 2024 becomes 240305. The
  // display form puts the day first and pads nothing, which gives 5.3.2024.
  EXPECT_EQ(m.GetCreationDateSTLString(), "240305");
  EXPECT_EQ(m.GetRevisionDateSTLString(), "991231");
  EXPECT_EQ(m.GetCreationDateString(), u"5.3.2024");
  EXPECT_EQ(m.GetRevisionDateString(), u"31.12.1999");
  // Text is read day first, as it is written: 6.4.2025 is 6 April, not 4 June.
  m.SetCreationDateFromString(u"6.4.2025");
  EXPECT_EQ(m.GetCreationDate(), Date(2025, 4, 6));
  // Text that is no date replaces the stored 31 December 1999 with not-a-date instead of leaving
  // the old date in place. Callers have to check is_not_a_date before they use the result.
  m.SetRevisionDateFromString(u"no date");
  EXPECT_TRUE(m.GetRevisionDate().is_not_a_date());
  m.SetDisplayStandardCodeFromString(u"2");
  EXPECT_EQ(m.GetDisplayStandardCode(), kStreamFormat_Teletext_Level2);

  // By now m holds a revision date that is not a date, so this comparison also requires such a
  // date to survive the JSON form and to compare equal afterwards.
  M read;
  read.FromJSON(m.ToJSON());
  EXPECT_TRUE(read == m);

  const auto shared = std::make_shared<M>(m);
  const M fromPointer(shared);
  EXPECT_TRUE(fromPointer == m);
  // A null pointer is accepted and gives the same header as the default constructor.
  EXPECT_TRUE(M(std::shared_ptr<M>()) == M());
  M moved(std::move(read));
  M assigned;
  // The copy is taken before the source is moved from, which leaves an intact header to compare
  // the final move with.
  assigned = moved;
  M moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_TRUE(moveAssigned == assigned);

  // Only fields left unset take the defaults', unless overwriting.
  M blank;
  blank.SetPublisher(u"");
  // FRA differs from the GBR held by the defaults, so the two updates can be told apart: without
  // overwriting FRA stays, and with overwriting GBR replaces it.
  blank.SetCountryOfOrigin(u"FRA");
  blank.UpdateFromDefaultExportSettings(false, shared);
  EXPECT_EQ(blank.GetPublisher(), u"PUB");
  EXPECT_EQ(blank.GetCountryOfOrigin(), u"FRA");
  blank.UpdateFromDefaultExportSettings(true, shared);
  EXPECT_EQ(blank.GetCountryOfOrigin(), u"GBR");
}

TEST(ExportedCaptioningExportSettings, FieldsHeaderAndPresets) {
  using E = CaptioningExportSettings;
  E settings;
  settings.SetCaptioningExportFormat(kCaptioningExportFormat_WebVTT);
  EXPECT_EQ(settings.GetCaptioningExportFormat(), kCaptioningExportFormat_WebVTT);
  ExpectRoundTrip(settings, &E::SetTimeDisplay, &E::GetTimeDisplay,
                  kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode));
  ExpectRoundTrip(settings, &E::SetOverwriteSTLMetadata, &E::GetOverwriteSTLMetadata, true);
  const auto header = std::make_shared<STLMetadata>();
  ExpectRoundTrip(settings, &E::SetSTLMetadata, &E::GetSTLMetadata, header);

  E ebu;
  // No header is ever handed to ebu, yet one must exist once the format is EbuN19. The update from
  // the defaults and the dereferences below rely on it.
  ebu.SetCaptioningExportFormat(kCaptioningExportFormat_EbuN19);
  ASSERT_NE(ebu.GetSTLMetadata(), nullptr);
  auto defaults = std::make_shared<STLMetadata>();
  defaults->SetPublisher(u"PUB");
  ebu.UpdateSTLMetadataFromDefaultExportSettings(defaults);
  EXPECT_EQ(ebu.GetSTLMetadata()->GetPublisher(), u"PUB");

  E read;
  read.FromJSON(ebu.ToJSON());
  EXPECT_EQ(read.GetCaptioningExportFormat(), kCaptioningExportFormat_EbuN19);
  ASSERT_NE(read.GetSTLMetadata(), nullptr);
  // Reading JSON gives a header compared here by its contents. The copy made next is compared by
  // pointer instead: it holds the very same header, so a change made through one of the two
  // objects shows in the other.
  EXPECT_TRUE(*read.GetSTLMetadata() == *ebu.GetSTLMetadata());
  const E copy(ebu);
  EXPECT_EQ(copy.GetSTLMetadata(), ebu.GetSTLMetadata());
  E moved(std::move(read));
  E assigned;
  assigned = copy;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetCaptioningExportFormat(), kCaptioningExportFormat_EbuN19);

  // The preset text a host stores, read back for the same format.
  UTF16String json;
  GetCaptioningExportSettingsJSONString(std::make_shared<E>(ebu), json);
  std::shared_ptr<E> preset;
  EXPECT_TRUE(GetCaptioningExportSettings(kCaptioningExportFormat_EbuN19, json, preset));
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->GetSTLMetadata()->GetPublisher(), u"PUB");
  // Preset text of another format is not reported as a failure. The call still returns true and
  // delivers settings for the requested SubRip format, so the return value does not tell a caller
  // whether the stored preset was used.
  EXPECT_TRUE(GetCaptioningExportSettings(kCaptioningExportFormat_SubRip, json, preset));
  EXPECT_EQ(preset->GetCaptioningExportFormat(), kCaptioningExportFormat_SubRip);
}

TEST(ExportedCaptioningImportSettings, FieldsAndStyleDefaults) {
  using I = CaptioningImportSettings;
  I settings;
  settings.SetPresetName(u"Mine");
  EXPECT_EQ(settings.GetPresetName(), u"Mine");
  EXPECT_EQ(settings.GetFileType(), kCaptioningFileType_Unknown);
  // This target is not an open subtitle format, and it stays set. That is why the font size and
  // the edge width further down read back as not proportional although they are set as
  // proportional.
  ExpectFlaggedRoundTrip(settings, &I::SetTargetStreamFormat, &I::GetTargetStreamFormat, kStreamFormat_708_Service1,
                         true);
  ExpectFlaggedRoundTrip(settings, &I::SetPixelAspectRatio, &I::GetPixelAspectRatio,
                         kivmediatypes::kPixelAspectRatio_DVPAL, true);
  ExpectFlaggedRoundTrip(settings, &I::SetCaptionsArea, &I::GetCaptionsArea, 90, false);
  ExpectFlaggedRoundTrip(settings, &I::SetAnchorID, &I::GetAnchorID, S::kAnchorID_TopLeft, true);
  ExpectFlaggedRoundTrip(settings, &I::SetTextAlignment, &I::GetTextAlignment, S::kTextAlignment_Right, true);
  ExpectFlaggedRoundTrip(settings, &I::SetLineSpacing, &I::GetLineSpacing, 20, false);
  ExpectFlaggedRoundTrip(settings, &I::SetIsUnderlined, &I::GetIsUnderlined, true, true);
  ExpectFlaggedRoundTrip(settings, &I::SetIsItalicized, &I::GetIsItalicized, true, false);
  ExpectFlaggedRoundTrip(settings, &I::SetIsBolded, &I::GetIsBolded, true, true);

  int width = 0;
  int height = 0;
  // Both flags start as the opposite of what is stored, so the checks hold only if the getter
  // writes them.
  bool fromSequence = true;
  bool mandatory = false;
  settings.SetVideoFrameSize(1280, 720, false, true);
  settings.GetVideoFrameSize(width, height, fromSequence, mandatory);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(fromSequence);
  EXPECT_TRUE(mandatory);
  int rows = 0;
  int columns = 0;
  settings.SetRowsAndColumns(15, 42, true);
  settings.GetRowsAndColumns(rows, columns, mandatory);
  EXPECT_EQ(rows, 15);
  EXPECT_EQ(columns, 42);
  bool dropFrame = false;
  settings.SetFrameRate(kivmediatypes::kFrameRate_29_97, true, true);
  EXPECT_EQ(settings.GetFrameRate(dropFrame, mandatory), kivmediatypes::kFrameRate_29_97);
  EXPECT_TRUE(dropFrame);
  // Proportional sizes exist for open subtitles only.
  bool proportional = true;
  settings.SetFontSize(60.0f, true, true);
  EXPECT_EQ(settings.GetFontSize(proportional, mandatory), 60.0f);
  EXPECT_FALSE(proportional);
  settings.SetTextEdgeWidth(1.5f, true, false);
  EXPECT_EQ(settings.GetTextEdgeWidth(proportional, mandatory), 1.5f);
  EXPECT_FALSE(proportional);
  EXPECT_FALSE(mandatory);
  for (const auto type : kColorTypes) {
    CaptioningColor color;
    settings.SetColor(type, kCaptioningColor_Cyan, true);
    settings.GetColor(type, color, mandatory);
    EXPECT_EQ(color, kCaptioningColor_Cyan) << type;
    settings.SetOpacity(CaptioningColor::kColorType_Background, 0.25f, true);
  }
  EXPECT_EQ(settings.GetOpacity(CaptioningColor::kColorType_Background, mandatory), 0.25f);
  EXPECT_TRUE(settings.IsCaptionSettingMandatory(kCaptioningSetting_BackgroundOpacity));
  // A value that no setter has marked reads as not mandatory, even when it is just a number cast
  // to the enum.
  EXPECT_FALSE(settings.IsCaptionSettingMandatory(CaptioningSettings(99)));
  UTF16String family;
  settings.SetFontFamily(u"Verdana", true);
  settings.GetFontFamily(family, mandatory);
  EXPECT_EQ(family, u"Verdana");

  // The stored style becomes the readers' defaults.
  settings.SetCaptionType(kCaptionType_RollUp3, true);
  // The argument is both input and output: the caller's own pop-on type is overwritten by the
  // stored roll-up type.
  CaptionType type = kCaptionType_PopOn;
  settings.UpdateCaptionType(type, false);
  EXPECT_EQ(type, kCaptionType_RollUp3);
  S paragraph;
  settings.GetDefaultParagraphStyle(paragraph);
  EXPECT_EQ(paragraph.GetAnchorID(), S::kAnchorID_TopLeft);
  // The line spacing of 20 was stored with a false flag and still arrives in the style, so being
  // mandatory is not a condition for becoming a default here.
  EXPECT_EQ(paragraph.GetLineSpacing(), 20);
  TextSpanAttributes text;
  // The frame passed in is the 1280 by 720 stored above, and at that size the font size comes out
  // as the stored 60, unscaled.
  settings.GetDefaultTextStyle(1280, 720, text);
  EXPECT_EQ(text.GetFontName(), u"Verdana");
  EXPECT_TRUE(text.IsBolded());
  EXPECT_EQ(text.GetFontSize(), 60.0f);

  // Copies share the format info; a move takes it.
  const I copy(settings);
  // Bold was true when the copy was made, and the change is applied to the original only. The copy
  // follows it, so code that needs independent settings cannot rely on copying. This step has to
  // stay below the check that the default text style is bold.
  settings.SetIsBolded(false, true);
  EXPECT_FALSE(copy.GetIsBolded(mandatory));
  I assigned;
  assigned = copy;
  I moved(std::move(assigned));
  I moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_EQ(moveAssigned.GetPresetName(), u"Mine");
}

TEST(ExportedCaptioningImportSettings, FileTypesDefaultsAndPresets) {
  // The code always has four characters, so a three-letter type is filled up with a trailing
  // space. An unrecognised code gives the unknown type rather than an error.
  EXPECT_EQ(GetFileType(int(FourCC('s', 'c', 'c', ' '))), kCaptioningFileType_SCC);
  EXPECT_EQ(GetFileType(int(FourCC('a', 'b', 'c', 'd'))), kCaptioningFileType_Unknown);
  EXPECT_EQ(GetFileType(kCaptioningImportFormat_SubRip), kCaptioningFileType_SRT);

  CaptioningImportSettings settings;
  // Choosing a file type also fills in the preset name and a matching target stream, which is 608
  // CC1 for SCC.
  settings.InitializeDefault(kCaptioningFileType_SCC);
  bool mandatory = true;
  EXPECT_EQ(settings.GetFileType(), kCaptioningFileType_SCC);
  EXPECT_EQ(settings.GetPresetName(), kCaptioningPresetName_Default);
  EXPECT_EQ(settings.GetTargetStreamFormat(mandatory), kStreamFormat_608_CC1);

  CaptioningImportSettings read;
  read.FromJSON(settings.ToJSON());
  EXPECT_EQ(read.GetFileType(), kCaptioningFileType_SCC);
  EXPECT_EQ(read.GetTargetStreamFormat(mandatory), kStreamFormat_608_CC1);

  // The preset text a host stores, read back for the same file type and refused for another.
  settings.SetPresetName(kCaptioningPresetName_Custom);
  UTF16String json;
  GetCaptioningImportSettingsJSONString(std::make_shared<CaptioningImportSettings>(settings), json);
  std::shared_ptr<CaptioningImportSettings> preset;
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_SCC, json, preset));
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->GetPresetName(), kCaptioningPresetName_Custom);
  // The SCC text is not used for STL, but the call still returns true and delivers a default
  // preset. Only the name, Default instead of Custom, shows the difference.
  EXPECT_TRUE(GetCaptioningImportSettings(kCaptioningFileType_STL, json, preset));
  EXPECT_EQ(preset->GetPresetName(), kCaptioningPresetName_Default);
  EXPECT_FALSE(GetCaptioningImportSettings(kCaptioningFileType_Unknown, u"", preset));
}

}  // namespace
}  // namespace kivcaptioning
