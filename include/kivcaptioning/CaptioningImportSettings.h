#pragma once
// What a caption-file reader is given besides the file: the target stream format, frame
// size, caption grid, frame rate, pixel aspect ratio, captions area and default style, each
// with a flag that makes the reader apply it in place of what the file says. Kept by the
// host as JSON presets, one per file type.
#include <any>
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionFormatInfo.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningFormats.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Stored in presets: the numbers never change.
enum CaptioningFileTypes : std::int32_t {
  kCaptioningFileType_DFXP = 0,
  kCaptioningFileType_MCC = 1,
  kCaptioningFileType_MOV = 2,
  kCaptioningFileType_MXF = 3,
  kCaptioningFileType_SCC = 4,
  kCaptioningFileType_SRT = 5,
  kCaptioningFileType_STL = 6,
  kCaptioningFileType_XML = 7,
  kCaptioningFileType_OP47 = 8,  // teletext defaults of OP-47 streams; no file code
  kCaptioningFileType_PCLC = 9,
  kCaptioningFileType_Unknown = 10,
};

// One style setting, for IsCaptionSettingMandatory.
enum CaptioningSettings : std::int32_t {
  kCaptioningSetting_CaptionType = 0,
  kCaptioningSetting_TextAlignment = 1,
  kCaptioningSetting_AnchorID = 2,
  kCaptioningSetting_Underlined = 3,
  kCaptioningSetting_Italicized = 4,
  kCaptioningSetting_Bolded = 5,
  kCaptioningSetting_ForegroundColor = 6,
  kCaptioningSetting_ForegroundOpacity = 7,
  kCaptioningSetting_BackgroundColor = 8,
  kCaptioningSetting_BackgroundOpacity = 9,
  kCaptioningSetting_EdgeColor = 10,
  kCaptioningSetting_EdgeOpacity = 11,
  kCaptioningSetting_EdgeWidth = 12,
  kCaptioningSetting_FontSize = 13,
  kCaptioningSetting_FontFamily = 14,
};

// The name InitializeDefault gives, and the name of settings read from presets that
// predate preset names.
inline constexpr char16_t kCaptioningPresetName_Default[] = u"Default";
inline constexpr char16_t kCaptioningPresetName_Custom[] = u"Custom";

class KIVCAPTIONING_API CaptioningImportSettings {
 public:
  CaptioningImportSettings();
  // Copies share the format info, so a style change through one shows in the other; a
  // move takes the name and the format info and leaves the source without them.
  CaptioningImportSettings(const CaptioningImportSettings&) = default;
  CaptioningImportSettings(CaptioningImportSettings&&) = default;
  CaptioningImportSettings& operator=(const CaptioningImportSettings&) = default;
  CaptioningImportSettings& operator=(CaptioningImportSettings&&) = default;
  ~CaptioningImportSettings() = default;

  CaptioningFileTypes GetFileType() const { return mFileType; }
  const kivcore::UTF16String& GetPresetName() const { return mPresetName; }
  void SetPresetName(const kivcore::UTF16String& name) { mPresetName = name; }

  StreamFormat GetTargetStreamFormat(bool& mandatory) const {
    mandatory = mTSFMandatory;
    return mTargetStreamFormat;
  }
  void SetTargetStreamFormat(StreamFormat format, bool mandatory) {
    mTargetStreamFormat = format;
    mTSFMandatory = mandatory;
  }

  void GetVideoFrameSize(int& width, int& height, bool& sizeFromSequence, bool& mandatory) const;
  void SetVideoFrameSize(int width, int height, bool sizeFromSequence, bool mandatory);

  void GetRowsAndColumns(int& rows, int& columns, bool& mandatory) const;
  void SetRowsAndColumns(int rows, int columns, bool mandatory);

  kivmediatypes::FrameRate GetFrameRate(bool& dropFrame, bool& mandatory) const;
  void SetFrameRate(const kivmediatypes::FrameRate& rate, bool dropFrame, bool mandatory);

  kivmediatypes::PixelAspectRatio GetPixelAspectRatio(bool& mandatory) const {
    mandatory = mPARMandatory;
    return mPAR;
  }
  void SetPixelAspectRatio(const kivmediatypes::PixelAspectRatio& par, bool mandatory) {
    mPAR = par;
    mPARMandatory = mandatory;
  }

  // Percent of the frame height that the caption grid uses.
  int GetCaptionsArea(bool& mandatory) const {
    mandatory = mCaptionsAreaMandatory;
    return mCaptionsArea;
  }
  void SetCaptionsArea(int percent, bool mandatory) {
    mCaptionsArea = percent;
    mCaptionsAreaMandatory = mandatory;
  }

  // Proportional sizes (a percentage of the line height, of the font size for the edge)
  // exist for open subtitles only; other targets store them as absolute.
  float GetFontSize(bool& proportional, bool& mandatory) const;
  void SetFontSize(float size, bool proportional, bool mandatory);
  float GetTextEdgeWidth(bool& proportional, bool& mandatory) const;
  void SetTextEdgeWidth(float width, bool proportional, bool mandatory);

  // CEA-608 and CEA-708 targets only; other targets have no caption type to set.
  void SetCaptionType(CaptionType type, bool mandatory);

  // Style defaults, kept in the format info.
  ParagraphStyleAttributes::AnchorID GetAnchorID(bool& mandatory) const;
  void SetAnchorID(ParagraphStyleAttributes::AnchorID anchor, bool mandatory);
  ParagraphStyleAttributes::TextAlignmentType GetTextAlignment(bool& mandatory) const;
  void SetTextAlignment(ParagraphStyleAttributes::TextAlignmentType alignment, bool mandatory);
  int GetLineSpacing(bool& mandatory) const;
  void SetLineSpacing(int percent, bool mandatory);
  bool GetIsUnderlined(bool& mandatory) const;
  void SetIsUnderlined(bool underlined, bool mandatory);
  bool GetIsItalicized(bool& mandatory) const;
  void SetIsItalicized(bool italicized, bool mandatory);
  bool GetIsBolded(bool& mandatory) const;
  void SetIsBolded(bool bolded, bool mandatory);
  void GetColor(CaptioningColor::ColorType type, CaptioningColor& color, bool& mandatory) const;
  void SetColor(CaptioningColor::ColorType type, const CaptioningColor& color, bool mandatory);
  float GetOpacity(CaptioningColor::ColorType type, bool& mandatory) const;
  void SetOpacity(CaptioningColor::ColorType type, float opacity, bool mandatory);
  void GetFontFamily(kivcore::UTF16String& family, bool& mandatory) const;
  void SetFontFamily(const kivcore::UTF16String& family, bool mandatory);

  // The built-in defaults of a file type; a type without them gets target stream format 0.
  void InitializeDefault(CaptioningFileTypes fileType);

  // False for a value that names no style setting.
  bool IsCaptionSettingMandatory(const CaptioningSettings& setting) const;

  // Anchor, alignment and line spacing into `style`.
  void GetDefaultParagraphStyle(ParagraphStyleAttributes& style) const;
  // The default span style for a frame of width x height (which open subtitles size from).
  void GetDefaultTextStyle(int width, int height, TextSpanAttributes& attributes) const;
  // `type` becomes the settings' caption type where that binds (or `force`); targets
  // without caption types always get pop-on.
  void UpdateCaptionType(CaptionType& type, bool force) const;

  // The versioned preset object ("CDSVersion"); FromJSON accepts every older version.
  std::any ToJSON() const;
  // `value` must hold an object (std::bad_any_cast otherwise); a document without a version
  // changes nothing. Members are read before any is stored, so a refused one changes nothing.
  void FromJSON(const std::any& value);

 private:
  // The member table of the JSON form names the fields.
  friend struct CaptioningImportSettingsJSON;

  void Set608DefaultSettings();
  void Set708DefaultSettings();
  void SetSRTDefaultSettings();
  void SetTeletextDefaultSettings();

  CaptioningFileTypes mFileType = kCaptioningFileType_Unknown;
  kivcore::UTF16String mPresetName;
  StreamFormat mTargetStreamFormat = kStreamFormat_Undefined;
  bool mTSFMandatory = false;
  bool mSizeFromSequence = true;
  int mFrameHeight = 0;
  int mFrameWidth = 0;
  bool mSizeMandatory = false;
  int mRows = 0;
  int mColumns = 0;
  bool mGridMandatory = false;
  kivmediatypes::FrameRate mFrameRate = kivmediatypes::kFrameRate_Unset;
  bool mDropFrame = false;
  bool mFrameRateMandatory = false;
  kivmediatypes::PixelAspectRatio mPAR = kivmediatypes::kPixelAspectRatio_DVNTSC;
  bool mPARMandatory = false;
  int mCaptionsArea = 80;
  bool mCaptionsAreaMandatory = false;
  std::shared_ptr<CaptionFormatInfo> mFormatInfo;
  bool mFontSizeProportional = true;
  bool mEdgeWidthProportional = false;
};

// The file type of a four-character file code ('scc ' gives SCC); unknown codes give
// kCaptioningFileType_Unknown.
KIVCAPTIONING_API CaptioningFileTypes GetFileType(int fourCharacterCode);
// The file type an import format reads.
KIVCAPTIONING_API CaptioningFileTypes GetFileType(CaptioningImportFormat format);

// Settings for `fileType`: those of the preset text when it was made for that type, else the
// type's built-in defaults. Unparsable text throws std::runtime_error("JSON not
// well-formed"), a document of refused kinds std::bad_any_cast; `settings` then stays as it
// was. False when the type has no built-in defaults.
KIVCAPTIONING_API bool GetCaptioningImportSettings(CaptioningFileTypes fileType, const kivcore::UTF16String& json,
                                                   std::shared_ptr<CaptioningImportSettings>& settings);

// The preset text of the settings (a null pointer gives that of default-constructed ones).
KIVCAPTIONING_API void GetCaptioningImportSettingsJSONString(const std::shared_ptr<CaptioningImportSettings>& settings,
                                                             kivcore::UTF16String& json);

}  // namespace kivcaptioning
