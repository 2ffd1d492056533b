// Import settings: accessors, the per-file-type defaults and the default styles readers take.
#include "kivcaptioning/CaptioningImportSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kivcore/Numeric.h"

namespace kivcaptioning {
namespace {

using Paragraph = ParagraphStyleAttributes;

// What differs between the default sets of the reader families.
struct FamilyDefaults {
  // The default width is the same for all families, so only the height is kept here.
  int frameHeight;
  bool sizeMandatory;
  kivmediatypes::PixelAspectRatio par;
  bool captionTypeMandatory;  // only CEA targets take a caption type at all
  bool anchorMandatory;
  Paragraph::TextAlignmentType alignment;
  bool lineSpacingMandatory;
  CaptioningColor foreground;
  // At 1.0 the background keeps the alpha of its own colour; at 0.0, as for SRT, the text gets no
  // visible box.
  float backgroundOpacity;
  // An absolute size, since ApplyFamilyDefaults passes it with the proportional flag off.
  float fontSize;
  float edgeOpacity;
};

// Identical to the 708 set except for the foreground, which uses a separate white constant there.
// A change to any other value probably belongs in both.
constexpr FamilyDefaults k608Defaults{.frameHeight = 480, .sizeMandatory = true,
                                      .par = kivmediatypes::kPixelAspectRatio_DVNTSC, .captionTypeMandatory = false,
                                      .anchorMandatory = true, .alignment = Paragraph::kTextAlignment_Left,
                                      .lineSpacingMandatory = true, .foreground = kCaptioningColor_White,
                                      .backgroundOpacity = 1.0f, .fontSize = 40.0f, .edgeOpacity = 1.0f};
constexpr FamilyDefaults k708Defaults{.frameHeight = 480, .sizeMandatory = true,
                                      .par = kivmediatypes::kPixelAspectRatio_DVNTSC, .captionTypeMandatory = false,
                                      .anchorMandatory = true, .alignment = Paragraph::kTextAlignment_Left,
                                      .lineSpacingMandatory = true, .foreground = kCaptioningColor_708_White,
                                      .backgroundOpacity = 1.0f, .fontSize = 40.0f, .edgeOpacity = 1.0f};
// Shared by the DFXP, STL, XML and OP47 file types, which differ only in the target stream format
// set before these values are applied.
constexpr FamilyDefaults kTeletextDefaults{.frameHeight = 576, .sizeMandatory = false,
                                           .par = kivmediatypes::kPixelAspectRatio_DVPAL, .captionTypeMandatory = true,
                                           .anchorMandatory = false, .alignment = Paragraph::kTextAlignment_Left,
                                           .lineSpacingMandatory = true, .foreground = kCaptioningColor_White,
                                           .backgroundOpacity = 1.0f, .fontSize = 40.0f, .edgeOpacity = 1.0f};
// The one set for open captions: centred text, larger type, and background and edge both at zero
// opacity.
constexpr FamilyDefaults kSRTDefaults{.frameHeight = 480, .sizeMandatory = false,
                                      .par = kivmediatypes::kPixelAspectRatio_DVNTSC, .captionTypeMandatory = true,
                                      .anchorMandatory = false, .alignment = Paragraph::kTextAlignment_Center,
                                      .lineSpacingMandatory = false, .foreground = kCaptioningColor_White,
                                      .backgroundOpacity = 0.0f, .fontSize = 48.0f, .edgeOpacity = 0.0f};

constexpr int kDefaultFrameWidth = 720;
// A percentage added to the line: 50 makes GetDefaultTextStyle divide the row height by 1.5.
constexpr int kDefaultLineSpacing = 50;
// Percentage of the frame height that the caption rows share, so 80 on a 1080-line frame leaves
// 864 lines.
constexpr int kDefaultCaptionsArea = 80;
// Stands in for the row count when the stored grid has fewer than one row, which also keeps the
// row height division away from zero.
constexpr int kRowsWithoutGrid = 24;

// `gridFormat` sizes the caption grid; the frame rate is left to the caller.
void ApplyFamilyDefaults(CaptioningImportSettings& settings, const FamilyDefaults& d, StreamFormat gridFormat) {
  // Several setters below consult the target stream format, so it must be set before this function
  // runs. The size is flagged as coming from the sequence, which makes the stored numbers a
  // fallback for open captions.
  settings.SetVideoFrameSize(kDefaultFrameWidth, d.frameHeight, true, d.sizeMandatory);
  // The grid comes from the parameter and not from the target, because SRT targets open captions
  // but borrows a teletext grid.
  settings.SetRowsAndColumns(GetCaptionRows(gridFormat), GetCaptionColumns(gridFormat, false), false);
  settings.SetPixelAspectRatio(d.par, false);
  // Takes effect only for CEA-608 and CEA-708 targets; SetCaptionType returns early for the rest.
  settings.SetCaptionType(kCaptionType_PopOn, d.captionTypeMandatory);
  settings.SetAnchorID(Paragraph::kAnchorID_BottomCenter, d.anchorMandatory);
  settings.SetTextAlignment(d.alignment, false);
  settings.SetLineSpacing(kDefaultLineSpacing, d.lineSpacingMandatory);
  settings.SetCaptionsArea(kDefaultCaptionsArea, false);
  settings.SetIsUnderlined(false, false);
  settings.SetIsItalicized(false, false);
  settings.SetIsBolded(false, false);
  settings.SetColor(CaptioningColor::kColorType_Foreground, d.foreground, false);
  settings.SetColor(CaptioningColor::kColorType_Background, kCaptioningColor_Black, false);
  settings.SetOpacity(CaptioningColor::kColorType_Background, d.backgroundOpacity, false);
  settings.SetFontSize(d.fontSize, false, false);
  settings.SetFontFamily(u"default", false);
  settings.SetTextEdgeWidth(0.0f, false, false);
  settings.SetColor(CaptioningColor::kColorType_Edge, kCaptioningColor_Transparent, false);
  settings.SetOpacity(CaptioningColor::kColorType_Edge, d.edgeOpacity, false);
}

// A size a renderer can use: NaN, infinities and negative values become 0.
float UsableSize(float size) { return std::isfinite(size) && size > 0.0f ? size : 0.0f; }

// The colour with its alpha replaced by `opacity` unless that is fully opaque.
CaptioningColor WithOpacity(CaptioningColor color, float opacity) {
  // Full opacity leaves the colour's alpha alone, so a colour that is already translucent or
  // transparent does not turn solid. For example, 0.0 makes black fully transparent, while 1.0
  // returns it as it came in.
  if (opacity != 1.0f) color.SetAlpha(opacity);
  return color;
}

}  // namespace

// The style accessors dereference mFormatInfo without a null test, so it has to exist from
// construction onwards.
CaptioningImportSettings::CaptioningImportSettings() : mFormatInfo(std::make_shared<CaptionFormatInfo>()) {}

void CaptioningImportSettings::GetVideoFrameSize(int& width, int& height, bool& sizeFromSequence,
                                                 bool& mandatory) const {
  width = mFrameWidth;
  height = mFrameHeight;
  sizeFromSequence = mSizeFromSequence;
  mandatory = mSizeMandatory;
}

void CaptioningImportSettings::SetVideoFrameSize(int width, int height, bool sizeFromSequence, bool mandatory) {
  mFrameWidth = width;
  mFrameHeight = height;
  mSizeFromSequence = sizeFromSequence;
  mSizeMandatory = mandatory;
}

void CaptioningImportSettings::GetRowsAndColumns(int& rows, int& columns, bool& mandatory) const {
  rows = mRows;
  columns = mColumns;
  mandatory = mGridMandatory;
}

void CaptioningImportSettings::SetRowsAndColumns(int rows, int columns, bool mandatory) {
  mRows = rows;
  mColumns = columns;
  mGridMandatory = mandatory;
}

kivmediatypes::FrameRate CaptioningImportSettings::GetFrameRate(bool& dropFrame, bool& mandatory) const {
  dropFrame = mDropFrame;
  mandatory = mFrameRateMandatory;
  return mFrameRate;
}

void CaptioningImportSettings::SetFrameRate(const kivmediatypes::FrameRate& rate, bool dropFrame, bool mandatory) {
  mFrameRate = rate;
  mDropFrame = dropFrame;
  mFrameRateMandatory = mandatory;
}

float CaptioningImportSettings::GetFontSize(bool& proportional, bool& mandatory) const {
  // The format info holds the size and its mandatory flag; whether the size is a percentage is
  // kept in this class.
  proportional = mFontSizeProportional;
  return mFormatInfo->GetFontSize(mandatory);
}

void CaptioningImportSettings::SetFontSize(float size, bool proportional, bool mandatory) {
  // Proportional sizes exist only for open captions, and the check uses the target at the time of
  // the call. Setting the size before the target can therefore drop the flag. When it is kept,
  // `size` is a percentage of the line height worked out in GetDefaultTextStyle.
  mFontSizeProportional = IsOpenCaptions(mTargetStreamFormat) && proportional;
  mFormatInfo->SetFontSize(size, mandatory);
}

float CaptioningImportSettings::GetTextEdgeWidth(bool& proportional, bool& mandatory) const {
  proportional = mEdgeWidthProportional;
  return mFormatInfo->GetTextEdgeWidth(mandatory);
}

void CaptioningImportSettings::SetTextEdgeWidth(float width, bool proportional, bool mandatory) {
  // Same rule as for the font size, but here the percentage refers to the final font size and not
  // to the line height.
  mEdgeWidthProportional = IsOpenCaptions(mTargetStreamFormat) && proportional;
  mFormatInfo->SetTextEdgeWidth(width, mandatory);
}

void CaptioningImportSettings::SetCaptionType(CaptionType type, bool mandatory) {
  if (!IsCEA608(mTargetStreamFormat) && !IsCEA708(mTargetStreamFormat)) return;
  // Stored as mandatory first, whatever the caller asked for, so that `type` becomes the value
  // that is kept.
  mFormatInfo->SetCaptionType(type, true);
  // The format info only folds: a second, differing type clears the flag and keeps `type`.
  if (!mandatory) {
    // The second type must differ from the first or the flag would stay set. Pop-on is paired with
    // paint-on and everything else with pop-on, so the two are never equal. Pop-on with
    // `mandatory` false thus ends as pop-on with the flag cleared.
    mFormatInfo->SetCaptionType(type == kCaptionType_PopOn ? kCaptionType_PaintOn : kCaptionType_PopOn, false);
  }
}

ParagraphStyleAttributes::AnchorID CaptioningImportSettings::GetAnchorID(bool& mandatory) const {
  // The anchor has a separate getter for its flag, unlike the other style values, which return
  // theirs through a reference.
  mandatory = mFormatInfo->GetAnchorIDMandatory();
  return mFormatInfo->GetAnchorID();
}

void CaptioningImportSettings::SetAnchorID(ParagraphStyleAttributes::AnchorID anchor, bool mandatory) {
  mFormatInfo->SetAnchorID(anchor, mandatory);
}

ParagraphStyleAttributes::TextAlignmentType CaptioningImportSettings::GetTextAlignment(bool& mandatory) const {
  return mFormatInfo->GetTextAlignment(mandatory);
}

void CaptioningImportSettings::SetTextAlignment(ParagraphStyleAttributes::TextAlignmentType alignment,
                                                bool mandatory) {
  mFormatInfo->SetTextAlignment(alignment, mandatory);
}

int CaptioningImportSettings::GetLineSpacing(bool& mandatory) const { return mFormatInfo->GetLineSpacing(mandatory); }

void CaptioningImportSettings::SetLineSpacing(int percent, bool mandatory) {
  mFormatInfo->SetLineSpacing(percent, mandatory);
}

bool CaptioningImportSettings::GetIsUnderlined(bool& mandatory) const {
  return mFormatInfo->GetIsUnderlined(mandatory);
}

void CaptioningImportSettings::SetIsUnderlined(bool underlined, bool mandatory) {
  mFormatInfo->SetIsUnderlined(underlined, mandatory);
}

bool CaptioningImportSettings::GetIsItalicized(bool& mandatory) const {
  return mFormatInfo->GetIsItalicized(mandatory);
}

void CaptioningImportSettings::SetIsItalicized(bool italicized, bool mandatory) {
  mFormatInfo->SetIsItalicized(italicized, mandatory);
}

bool CaptioningImportSettings::GetIsBolded(bool& mandatory) const { return mFormatInfo->GetIsBolded(mandatory); }

void CaptioningImportSettings::SetIsBolded(bool bolded, bool mandatory) { mFormatInfo->SetIsBolded(bolded, mandatory); }

void CaptioningImportSettings::GetColor(CaptioningColor::ColorType type, CaptioningColor& color,
                                        bool& mandatory) const {
  mFormatInfo->GetColor(type, color, mandatory);
}

void CaptioningImportSettings::SetColor(CaptioningColor::ColorType type, const CaptioningColor& color,
                                        bool mandatory) {
  mFormatInfo->SetColor(type, color, mandatory);
}

float CaptioningImportSettings::GetOpacity(CaptioningColor::ColorType type, bool& mandatory) const {
  return mFormatInfo->GetOpacity(type, mandatory);
}

void CaptioningImportSettings::SetOpacity(CaptioningColor::ColorType type, float opacity, bool mandatory) {
  mFormatInfo->SetOpacity(type, opacity, mandatory);
}

void CaptioningImportSettings::GetFontFamily(kivcore::UTF16String& family, bool& mandatory) const {
  mFormatInfo->GetFontFamily(family, mandatory);
}

void CaptioningImportSettings::SetFontFamily(const kivcore::UTF16String& family, bool mandatory) {
  mFormatInfo->SetFontFamily(family, mandatory);
}

// Resets the file type, preset name and target, then lets the family defaults fill in the rest.
// The frame rate is touched only for SRT, so for other types an earlier rate survives a second
// call.
void CaptioningImportSettings::InitializeDefault(CaptioningFileTypes fileType) {
  mFileType = fileType;
  mPresetName = kCaptioningPresetName_Default;
  mTSFMandatory = false;
  mFormatInfo->SetCommon(false);
  switch (fileType) {
    case kCaptioningFileType_DFXP:
    case kCaptioningFileType_STL:
    case kCaptioningFileType_XML:
      // The target goes first in each of these cases, because the family function reads it for the
      // grid and its setters test it.
      mTargetStreamFormat = kStreamFormat_Teletext_Level1;
      SetTeletextDefaultSettings();
      break;
    case kCaptioningFileType_MCC:
    case kCaptioningFileType_MOV:
    case kCaptioningFileType_MXF:
      mTargetStreamFormat = kStreamFormat_708_Service1;
      Set708DefaultSettings();
      break;
    case kCaptioningFileType_SCC:
      mTargetStreamFormat = kStreamFormat_608_CC1;
      Set608DefaultSettings();
      break;
    case kCaptioningFileType_SRT:
      // No target is set here because SetSRTDefaultSettings chooses it itself.
      SetSRTDefaultSettings();
      break;
    case kCaptioningFileType_OP47:
      mTargetStreamFormat = kStreamFormat_OP_47;
      SetTeletextDefaultSettings();
      break;
    default:
      // Types without a family, such as PCLC and Unknown, get only an undefined target. Frame
      // size, grid and colours keep their previous values.
      mTargetStreamFormat = kStreamFormat_Undefined;
      break;
  }
}

void CaptioningImportSettings::Set608DefaultSettings() {
  // Relies on the caller having set the target, which also determines the size of the caption
  // grid.
  ApplyFamilyDefaults(*this, k608Defaults, mTargetStreamFormat);
}

void CaptioningImportSettings::Set708DefaultSettings() {
  ApplyFamilyDefaults(*this, k708Defaults, mTargetStreamFormat);
}

void CaptioningImportSettings::SetTeletextDefaultSettings() {
  ApplyFamilyDefaults(*this, kTeletextDefaults, mTargetStreamFormat);
}

void CaptioningImportSettings::SetSRTDefaultSettings() {
  // Set before the defaults are applied, since the font and edge setters look at the target.
  mTargetStreamFormat = kStreamFormat_Open;
  // SubRip text is laid out on the teletext grid.
  ApplyFamilyDefaults(*this, kSRTDefaults, kStreamFormat_Teletext_Any);
  // ApplyFamilyDefaults leaves the rate alone, so it is given here: 25 fps without drop frame, and
  // not mandatory.
  SetFrameRate(kivmediatypes::kFrameRate_25, false, false);
}

// Each getter reports its mandatory flag through a reference, so the matching one is called for
// the flag and its value is discarded. `color` and `family` are only scratch space for getters
// that return their value the same way.
bool CaptioningImportSettings::IsCaptionSettingMandatory(const CaptioningSettings& setting) const {
  const CaptionFormatInfo& info = *mFormatInfo;
  bool flag = false;
  CaptioningColor color;
  kivcore::UTF16String family;
  switch (setting) {
    case kCaptioningSetting_CaptionType: info.GetCaptionType(flag); break;
    case kCaptioningSetting_TextAlignment: info.GetTextAlignment(flag); break;
    // Needs the separate flag getter, because GetAnchorID returns no flag.
    case kCaptioningSetting_AnchorID: flag = info.GetAnchorIDMandatory(); break;
    case kCaptioningSetting_Underlined: info.GetIsUnderlined(flag); break;
    case kCaptioningSetting_Italicized: info.GetIsItalicized(flag); break;
    case kCaptioningSetting_Bolded: info.GetIsBolded(flag); break;
    case kCaptioningSetting_ForegroundColor: info.GetColor(CaptioningColor::kColorType_Foreground, color, flag); break;
    case kCaptioningSetting_ForegroundOpacity: info.GetOpacity(CaptioningColor::kColorType_Foreground, flag); break;
    case kCaptioningSetting_BackgroundColor: info.GetColor(CaptioningColor::kColorType_Background, color, flag); break;
    case kCaptioningSetting_BackgroundOpacity: info.GetOpacity(CaptioningColor::kColorType_Background, flag); break;
    case kCaptioningSetting_EdgeColor: info.GetColor(CaptioningColor::kColorType_Edge, color, flag); break;
    case kCaptioningSetting_EdgeOpacity: info.GetOpacity(CaptioningColor::kColorType_Edge, flag); break;
    case kCaptioningSetting_EdgeWidth: info.GetTextEdgeWidth(flag); break;
    case kCaptioningSetting_FontSize: info.GetFontSize(flag); break;
    case kCaptioningSetting_FontFamily: info.GetFontFamily(family, flag); break;
    default: return false;  // a stored or cast number that names no setting
  }
  return flag;
}

void CaptioningImportSettings::GetDefaultParagraphStyle(ParagraphStyleAttributes& style) const {
  // Receives flags that are not used: a default applies whether or not it is mandatory.
  bool flag = false;
  style.SetAnchorID(mFormatInfo->GetAnchorID());
  style.SetTextAlignment(mFormatInfo->GetTextAlignment(flag));
  style.SetLineSpacing(mFormatInfo->GetLineSpacing(flag));
}

// Converts the stored defaults into concrete attributes for a frame of `width` by `height`. The
// frame size matters only for open captions; other targets get the stored font size and no edge.
// Order counts: the line height feeds a proportional font size, and the finished font size feeds a
// proportional edge width.
void CaptioningImportSettings::GetDefaultTextStyle(int width, int height, TextSpanAttributes& attributes) const {
  const CaptionFormatInfo& info = *mFormatInfo;
  const bool open = IsOpenCaptions(mTargetStreamFormat);
  bool flag = false;

  // Open subtitles size their text from the frame: one grid row of the captions area,
  // less the line spacing.
  float lineHeight = 0.0f;
  if (open) {
    // Both limits must be met, otherwise the stored height is used. A 1280x720 sequence gives 720,
    // while 100x100 is too narrow and falls back to mFrameHeight. A negative height of either
    // origin becomes 0.
    const bool useSequence = mSizeFromSequence && height >= 96 && width >= 144;
    const int base = std::max(useSequence ? height : mFrameHeight, 0);
    // The captions area is a percentage, so 80 of a 1080-line frame gives 864. A negative area
    // counts as 0.
    const float areaHeight = static_cast<float>(base) * (static_cast<float>(std::max(mCaptionsArea, 0)) / 100.0f);
    // With 24 rows, the 864 lines above give rows 36 high.
    const float rowHeight = areaHeight / static_cast<float>(mRows >= 1 ? mRows : kRowsWithoutGrid);
    // Line spacing is a percentage on top of the text: 50 gives 1.5, and a row of 36 leaves a line
    // height of 24.
    const float spacing = 1.0f + static_cast<float>(info.GetLineSpacing(flag)) / 100.0f;
    // A spacing of -100 % or less would make the line infinite or negative: treat it as none.
    lineHeight = spacing > 0.0f ? rowHeight / spacing : rowHeight;
    if (!std::isfinite(lineHeight)) lineHeight = rowHeight;
  }

  attributes.SetUnderlined(info.GetIsUnderlined(flag));
  attributes.SetItalicized(info.GetIsItalicized(flag));
  attributes.SetBolded(info.GetIsBolded(flag));

  CaptioningColor color;
  // `color` is reused for background and edge, so each value must be handed over before the next
  // read. The foreground goes across without its stored opacity being applied.
  info.GetColor(CaptioningColor::kColorType_Foreground, color, flag);
  attributes.SetForegroundColor(color);
  info.GetColor(CaptioningColor::kColorType_Background, color, flag);
  attributes.SetBackgroundColor(WithOpacity(color, info.GetOpacity(CaptioningColor::kColorType_Background, flag)));

  float size = info.GetFontSize(flag);
  // The stored size is a percentage of the line height here. Adding 0.5 before truncating rounds
  // to the nearest whole size: 80 % of 24 is 19.2 and gives 19, while 90 % is 21.6 and gives 22.
  if (open && mFontSizeProportional) {
    size = static_cast<float>(kivcore::numeric::TruncateToInt<int>(size * lineHeight / 100.0f + 0.5f));
  }
  // Cleaned before the edge width is derived from it, so a bad font size cannot spread into a
  // proportional edge.
  size = UsableSize(size);
  attributes.SetFontSize(size);

  kivcore::UTF16String family;
  info.GetFontFamily(family, flag);
  attributes.SetFontName(family);

  // Only open captions carry an edge. For other targets the edge attributes keep whatever the
  // caller's object already held.
  if (open) {
    float edge = info.GetTextEdgeWidth(flag);
    // A percentage of the font size just set: 5 with a size of 48 gives an edge of 2.4.
    if (mEdgeWidthProportional) edge = edge / 100.0f * size;
    attributes.SetTextEdgeWidth(UsableSize(edge));
    info.GetColor(CaptioningColor::kColorType_Edge, color, flag);
    // `color` now holds the edge colour, and its alpha gives way to the stored opacity unless that
    // is 1.0.
    attributes.SetForegroundEdgeColor(WithOpacity(color, info.GetOpacity(CaptioningColor::kColorType_Edge, flag)),
                                      2.0f);
  }
}

// `type` goes in as the reader's own choice and comes out as the one to use.
void CaptioningImportSettings::UpdateCaptionType(CaptionType& type, bool force) const {
  if (!IsCEA608(mTargetStreamFormat) && !IsCEA708(mTargetStreamFormat)) {
    // Targets outside CEA-608 and CEA-708 always get pop-on, even when `force` is false.
    type = kCaptionType_PopOn;
    return;
  }
  bool mandatory = false;
  const CaptionType stored = mFormatInfo->GetCaptionType(mandatory);
  // An optional stored type yields to the reader's value unless forced. After the 608 or 708
  // defaults, which are not mandatory, a paint-on file therefore stays paint-on.
  if (mandatory || force) type = stored;
}

// Codes are matched exactly: three-letter names need the trailing space, and upper-case letters
// give Unknown. OP47 has no code here, so it cannot result from this lookup.
CaptioningFileTypes GetFileType(int fourCharacterCode) {
  switch (static_cast<std::uint32_t>(fourCharacterCode)) {
    case FourCC('d', 'f', 'x', 'p'): return kCaptioningFileType_DFXP;
    case FourCC('m', 'c', 'c', ' '): return kCaptioningFileType_MCC;
    case FourCC('m', 'o', 'v', ' '): return kCaptioningFileType_MOV;
    case FourCC('m', 'x', 'f', ' '): return kCaptioningFileType_MXF;
    case FourCC('s', 'c', 'c', ' '): return kCaptioningFileType_SCC;
    case FourCC('s', 'r', 't', ' '): return kCaptioningFileType_SRT;
    case FourCC('s', 't', 'l', ' '): return kCaptioningFileType_STL;
    case FourCC('x', 'm', 'l', ' '): return kCaptioningFileType_XML;
    case FourCC('p', 'c', 'l', 'c'): return kCaptioningFileType_PCLC;
    default: return kCaptioningFileType_Unknown;
  }
}

// Timed text XML and DFXP map to separate file types, although InitializeDefault gives both the
// same teletext defaults.
CaptioningFileTypes GetFileType(CaptioningImportFormat format) {
  switch (format) {
    case kCaptioningImportFormat_SCC: return kCaptioningFileType_SCC;
    case kCaptioningImportFormat_MCC: return kCaptioningFileType_MCC;
    case kCaptioningImportFormat_TimedTextXML: return kCaptioningFileType_XML;
    case kCaptioningImportFormat_EbuN19: return kCaptioningFileType_STL;
    case kCaptioningImportFormat_DFXP: return kCaptioningFileType_DFXP;
    case kCaptioningImportFormat_SubRip: return kCaptioningFileType_SRT;
  }
  // Reached by a number cast to the enum that matches no case. The switch has no default branch,
  // so compilers can warn when a new format is left out.
  return kCaptioningFileType_Unknown;
}

}  // namespace kivcaptioning
