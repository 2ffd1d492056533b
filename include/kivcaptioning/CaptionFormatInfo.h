#pragma once
// The style of a selection of caption text as one set of values, each with a flag. For a
// selection the flag tells that the value is common to all of it; in import settings it
// marks the value as mandatory for the reader.
#include <any>
#include <cstdint>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptionFormatInfo {
 public:
  using AnchorID = ParagraphStyleAttributes::AnchorID;
  using TextAlignmentType = ParagraphStyleAttributes::TextAlignmentType;

  CaptionFormatInfo() = default;
  CaptionFormatInfo(const CaptionFormatInfo&) = default;
  // Copies every field except the anchor flag and the two forced switches, which are the
  // host's own settings of this object.
  CaptionFormatInfo& operator=(const CaptionFormatInfo& other);
  ~CaptionFormatInfo() = default;

  // Every value and flag except the anchor flag and the forced switches; NaN never equals.
  bool operator==(const CaptionFormatInfo& other) const;

  AnchorID GetAnchorID() const { return mAnchorID; }
  bool GetAnchorIDMandatory() const { return mAnchorIDFlag; }
  void SetAnchorID(AnchorID anchor, bool flag) {
    mAnchorID = anchor;
    mAnchorIDFlag = flag;
  }

  TextAlignmentType GetTextAlignment(bool& flag) const {
    flag = mTextAlignmentFlag;
    return mTextAlignment;
  }
  void SetTextAlignment(TextAlignmentType alignment, bool flag) {
    mTextAlignment = alignment;
    mTextAlignmentFlag = flag;
  }

  bool GetIsUnderlined(bool& flag) const {
    flag = mUnderlinedFlag;
    return mUnderlined;
  }
  void SetIsUnderlined(bool value, bool flag) {
    mUnderlined = value;
    mUnderlinedFlag = flag;
  }
  bool GetIsItalicized(bool& flag) const {
    flag = mItalicizedFlag;
    return mItalicized;
  }
  void SetIsItalicized(bool value, bool flag) {
    mItalicized = value;
    mItalicizedFlag = flag;
  }
  bool GetIsBolded(bool& flag) const {
    flag = mBoldedFlag;
    return mBolded;
  }
  void SetIsBolded(bool value, bool flag) {
    mBolded = value;
    mBoldedFlag = flag;
  }

  bool GetForcedItalicized() const { return mForcedItalic; }
  void SetForceItalicized(bool value) { mForcedItalic = value; }
  bool GetForcedBolded() const { return mForcedBold; }
  void SetForceBolded(bool value) { mForcedBold = value; }

  // Foreground, background or edge; another type reads and writes nothing.
  void GetColor(CaptioningColor::ColorType type, CaptioningColor& color, bool& flag) const;
  void SetColor(CaptioningColor::ColorType type, const CaptioningColor& color, bool flag);
  // The foreground has no opacity of its own: 1.0, always common.
  float GetOpacity(CaptioningColor::ColorType type, bool& flag) const;
  void SetOpacity(CaptioningColor::ColorType type, float opacity, bool flag);

  float GetTextEdgeWidth(bool& flag) const {
    flag = mTextEdgeWidthFlag;
    return mTextEdgeWidth;
  }
  void SetTextEdgeWidth(float width, bool flag) {
    mTextEdgeWidth = width;
    mTextEdgeWidthFlag = flag;
  }
  // 0.0 means no size given.
  float GetFontSize(bool& flag) const {
    flag = mFontSizeFlag;
    return mFontSize;
  }
  void SetFontSize(float size, bool flag) {
    mFontSize = size;
    mFontSizeFlag = flag;
  }
  // Empty means no family given.
  void GetFontFamily(kivcore::UTF16String& family, bool& flag) const {
    family = mFontFamily;
    flag = mFontFamilyFlag;
  }
  void SetFontFamily(const kivcore::UTF16String& family, bool flag) {
    mFontFamily = family;
    mFontFamilyFlag = flag;
  }
  int GetLineSpacing(bool& flag) const {
    flag = mLineSpacingFlag;
    return mLineSpacing;
  }
  void SetLineSpacing(int percent, bool flag) {
    mLineSpacing = percent;
    mLineSpacingFlag = flag;
  }

  // The selection's text block in grid cells.
  int GetPositionX(bool& flag) const {
    flag = mPositionXFlag;
    return mPositionX;
  }
  int GetPositionY(bool& flag) const {
    flag = mPositionYFlag;
    return mPositionY;
  }
  void SetPositionX(int x) {
    mPositionX = x;
    mPositionXFlag = true;
  }
  void SetPositionY(int y) {
    mPositionY = y;
    mPositionYFlag = true;
  }
  int GetMaxLineWidth() const { return mMaxLineWidth; }
  int GetMaxBlockHeight() const { return mMaxBlockHeight; }

  // True when the area has a positive width and height; all three are written either way.
  bool GetRegionArea(kivcore::geom::RectT<float>& area, bool& inPercent, bool& flag) const;
  const kivcore::UTF16String& GetRegionName(bool& flag) const {
    flag = mRegionNameFlag;
    return mRegionName;
  }
  const kivcore::UTF16String& GetStyleName(bool& flag) const {
    flag = mStyleNameFlag;
    return mStyleName;
  }
  CaptionType GetCaptionType(bool& flag) const {
    flag = mCaptionTypeFlag;
    return mCaptionType;
  }

  // Folding: each call takes one item of a selection, first for the first item (its value
  // is stored), later items clear the flag of a value they do not share. Folding never
  // sets a flag back to true.
  void SetCaptionType(CaptionType type, bool first);
  void SetRegionArea(const kivcore::geom::RectT<float>& area, bool inPercent, bool first);
  void SetRegionName(const kivcore::UTF16String& name, bool first);
  void SetStyleName(const kivcore::UTF16String& name, bool first);
  void SetTextSpanFormat(const TextSpanAttributes& attributes, bool first);
  void SetTextParagraphFormat(const ParagraphStyleAttributes& style, bool first);
  void UpdateFromCaptionSelectionBlock(const kivcore::geom::RectT<int>& block, bool first);

  // Every flag, the anchor's included.
  void SetCommon(bool common);

  // Write the format over a style; see the definitions for which fields are touched.
  void GetTextSpanAttributes(TextSpanAttributes& attributes) const;
  void GetParagraphStyleAttributes(ParagraphStyleAttributes& style) const;

  // The versioned JSON object ("CFIVersion"); defined with the other JSON forms.
  std::any ToJSON() const;
  void FromJSON(const std::any& value);

 private:
  // The member table of the JSON form names the fields.
  friend struct CaptionFormatInfoJSON;

  // The caption type value that means none stored yet.
  static constexpr CaptionType kCaptionType_None = static_cast<CaptionType>(-1);

  CaptionType mCaptionType = kCaptionType_None;
  bool mCaptionTypeFlag = true;
  kivcore::geom::RectT<float> mRegionArea;
  bool mRegionAreaInPercent = false;
  bool mRegionAreaFlag = true;
  kivcore::UTF16String mRegionName;
  bool mRegionNameFlag = true;
  bool mUnderlined = false;
  bool mUnderlinedFlag = true;
  bool mItalicized = false;
  bool mItalicizedFlag = true;
  bool mForcedItalic = false;
  bool mBolded = false;
  bool mBoldedFlag = true;
  bool mForcedBold = false;
  CaptioningColor mForegroundColor = kCaptioningColor_White;
  bool mForegroundColorFlag = true;
  CaptioningColor mBackgroundColor = kCaptioningColor_White;
  bool mBackgroundColorFlag = true;
  float mBackgroundOpacity = 1.0f;
  bool mBackgroundOpacityFlag = true;
  CaptioningColor mEdgeColor = kCaptioningColor_White;
  bool mEdgeColorFlag = true;
  float mEdgeOpacity = 1.0f;
  bool mEdgeOpacityFlag = true;
  float mTextEdgeWidth = 0.0f;
  bool mTextEdgeWidthFlag = true;
  float mFontSize = 0.0f;
  bool mFontSizeFlag = true;
  kivcore::UTF16String mFontFamily;
  bool mFontFamilyFlag = true;
  AnchorID mAnchorID = ParagraphStyleAttributes::kAnchorID_Unset;
  bool mAnchorIDFlag = false;
  TextAlignmentType mTextAlignment = ParagraphStyleAttributes::kTextAlignment_Left;
  bool mTextAlignmentFlag = true;
  int mPositionX = 0;
  bool mPositionXFlag = true;
  int mPositionY = 0;
  bool mPositionYFlag = true;
  int mLineSpacing = 50;
  bool mLineSpacingFlag = true;
  int mMaxLineWidth = 0;
  int mMaxBlockHeight = 0;
  kivcore::UTF16String mStyleName;
  bool mStyleNameFlag = true;
};

}  // namespace kivcaptioning
