#pragma once
// Timed-text regions and styles as a document defines them. Every attribute is optional in
// a document, so each carries a flag telling whether it was given; the merges apply one
// definition on top of another by those flags.
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/RegionDisplayAlignment.h"
#include "kivcore/Geometry.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// "left" and "start" read as left, "right" and "end" as right.
enum TtmlTextAlignment : std::int32_t {
  kTtmlTextAlignment_Left = 0,
  kTtmlTextAlignment_Right = 1,
  kTtmlTextAlignment_Center = 2,
  kTtmlTextAlignment_Unset = 3,
};

class KIVCAPTIONING_API TTMLStyleInfo {
 public:
  TTMLStyleInfo() = default;
  TTMLStyleInfo(const TTMLStyleInfo&) = default;
  // Copies every attribute; the style id stays this style's own.
  TTMLStyleInfo& operator=(const TTMLStyleInfo& other) {
    mAttributes = other.mAttributes;
    return *this;
  }
  ~TTMLStyleInfo() = default;

  // Every attribute and flag; the id is not compared.
  bool operator==(const TTMLStyleInfo& other) const { return mAttributes == other.mAttributes; }

  void GetStyleID(kivcore::UTF16String& out) const { out = mStyleID; }
  void SetStyleID(const kivcore::UTF16String& id) { mStyleID = id; }

  void SetForegroundColor(const CaptioningColor& color) {
    mAttributes.mForegroundColor = color;
    mAttributes.mForegroundColorRead = true;
  }
  const CaptioningColor& GetForegroundColor() const { return mAttributes.mForegroundColor; }
  bool HasForegroundColorRead() const { return mAttributes.mForegroundColorRead; }
  void SetBackgroundColor(const CaptioningColor& color) {
    mAttributes.mBackgroundColor = color;
    mAttributes.mBackgroundColorRead = true;
  }
  const CaptioningColor& GetBackgroundColor() const { return mAttributes.mBackgroundColor; }
  bool HasBackgroundColorRead() const { return mAttributes.mBackgroundColorRead; }

  void SetEdgeData(const CaptioningColor& color, float width, bool widthInPercent);
  void GetEdgeData(CaptioningColor& color, float& width, bool& widthInPercent) const;
  bool HasEdgeRead() const { return mAttributes.mEdgeRead; }

  // An empty family means none was given.
  void SetFontFamily(const kivcore::UTF16String& family) { mAttributes.mFontFamily = family; }
  const kivcore::UTF16String& GetFontFamily() const { return mAttributes.mFontFamily; }
  // A size of 0 means none was given.
  void SetFontSize(float size, bool inPercent) {
    mAttributes.mFontSize = size;
    mAttributes.mFontSizeInPercent = inPercent;
  }
  float GetFontSize(bool& inPercent) const {
    inPercent = mAttributes.mFontSizeInPercent;
    return mAttributes.mFontSize;
  }
  // A line height of 0 means none was given.
  void SetLineHeight(float height, bool inPercent) {
    mAttributes.mLineHeight = height;
    mAttributes.mLineHeightInPercent = inPercent;
  }
  float GetLineHeight(bool& inPercent) const {
    inPercent = mAttributes.mLineHeightInPercent;
    return mAttributes.mLineHeight;
  }

  void SetUnderlined(bool v) {
    mAttributes.mUnderline = v;
    mAttributes.mUnderlineRead = true;
  }
  bool GetUnderlined() const { return mAttributes.mUnderline; }
  bool HasUnderlinedRead() const { return mAttributes.mUnderlineRead; }
  void SetItalic(bool v) {
    mAttributes.mItalic = v;
    mAttributes.mItalicRead = true;
  }
  bool GetItalic() const { return mAttributes.mItalic; }
  bool HasItalicRead() const { return mAttributes.mItalicRead; }
  void SetBold(bool v) {
    mAttributes.mBold = v;
    mAttributes.mBoldRead = true;
  }
  bool GetBold() const { return mAttributes.mBold; }
  bool HasBoldRead() const { return mAttributes.mBoldRead; }

  void SetTextAlignment(TtmlTextAlignment alignment) {
    mAttributes.mTextAlignment = alignment;
    mAttributes.mTextAlignmentSet = true;
  }
  TtmlTextAlignment GetTextAlignment() const { return mAttributes.mTextAlignment; }
  bool HasTextAlignment() const { return mAttributes.mTextAlignmentSet; }

  // Line height over font size; percentages refer to baseSize.
  float GetLineHeightToTextRatio(float baseSize) const;
  // Takes every attribute the other style gives; the id stays.
  void UpdateFromStyle(const std::shared_ptr<TTMLStyleInfo>& other);

 private:
  // Everything but the id, so that assignment and comparison can leave the id out.
  struct Attributes {
    CaptioningColor mForegroundColor = kCaptioningColor_White;
    bool mForegroundColorRead = false;
    CaptioningColor mBackgroundColor = kCaptioningColor_Black;
    bool mBackgroundColorRead = false;
    CaptioningColor mEdgeColor = kCaptioningColor_Transparent;
    float mEdgeWidth = 0.0f;
    bool mEdgeWidthInPercent = false;
    bool mEdgeRead = false;
    kivcore::UTF16String mFontFamily;
    float mFontSize = 0.0f;
    bool mFontSizeInPercent = false;
    bool mUnderline = false;
    bool mUnderlineRead = false;
    bool mItalic = false;
    bool mItalicRead = false;
    bool mBold = false;
    bool mBoldRead = false;
    float mLineHeight = 0.0f;
    bool mLineHeightInPercent = false;
    TtmlTextAlignment mTextAlignment = kTtmlTextAlignment_Center;
    bool mTextAlignmentSet = false;
    bool operator==(const Attributes&) const = default;
  };

  kivcore::UTF16String mStyleID;
  Attributes mAttributes;
};

class KIVCAPTIONING_API CaptioningRegion {
 public:
  CaptioningRegion() = default;
  // Shares the other's style object.
  CaptioningRegion(const CaptioningRegion&) = default;
  // Gives this region its own copy of the other's style.
  CaptioningRegion& operator=(const CaptioningRegion& other);
  ~CaptioningRegion() = default;

  // The style is compared by identity.
  bool operator==(const CaptioningRegion& other) const;

  const kivcore::UTF16String& GetRegionID() const { return mRegionID; }
  void SetRegionID(const kivcore::UTF16String& id) { mRegionID = id; }
  kivmediatypes::TickTime GetBeginTime() const { return mBeginTime; }
  void SetBeginTime(const kivmediatypes::TickTime& time) { mBeginTime = time; }
  kivmediatypes::TickTime GetEndTime() const { return mEndTime; }
  void SetEndTime(const kivmediatypes::TickTime& time) { mEndTime = time; }

  void SetRegionArea(const kivcore::geom::RectT<float>& area, bool inPercent);
  // An area given in cells of the document's cell grid; GetRegionArea reports it as not in
  // percent, and a writer writes it back in cells.
  void SetRegionAreaInCells(const kivcore::geom::RectT<float>& area);
  bool IsRegionAreaInCells() const { return mAreaInCells; }
  // False, outputs untouched, unless the area has a positive width and height.
  bool GetRegionArea(kivcore::geom::RectT<float>& area, bool& inPercent) const;

  RegionDisplayAlignment GetRegionDisplayAlignment() const { return mDisplayAlignment; }
  void SetRegionDisplayAlignment(RegionDisplayAlignment v) { mDisplayAlignment = v; }
  TtmlTextAlignment GetRegionTextAlignment() const { return mRegionTextAlignment; }
  void SetRegionTextAlignment(TtmlTextAlignment v) { mRegionTextAlignment = v; }
  TtmlTextAlignment GetMultiLineTextAlignment() const { return mMultiLineTextAlignment; }
  void SetMultiLineTextAlignment(TtmlTextAlignment v) { mMultiLineTextAlignment = v; }

  void SetPrintDirection(PrintDirection v) {
    mPrintDirection = v;
    mPrintDirectionRead = true;
  }
  PrintDirection GetPrintDirection() const { return mPrintDirection; }
  bool HasPrintDirectionRead() const { return mPrintDirectionRead; }
  void SetScrollDirection(ScrollDirection v) {
    mScrollDirection = v;
    mScrollDirectionRead = true;
  }
  ScrollDirection GetScrollDirection() const { return mScrollDirection; }
  bool HasScrollDirectionRead() const { return mScrollDirectionRead; }
  void SetDisplay(bool v) {
    mDisplay = v;
    mDisplayRead = true;
  }
  bool GetDisplay() const { return mDisplay; }
  bool HasDisplayRead() const { return mDisplayRead; }

  void SetRegionStyleInfo(const std::shared_ptr<TTMLStyleInfo>& style) { mStyle = style; }
  bool GetRegionStyleInfo(std::shared_ptr<TTMLStyleInfo>& out) const {
    out = mStyle;
    return out != nullptr;
  }

  // Applies another region on top of this one. A shared style is merged in place, so every
  // holder of it sees the change.
  void UpdateFromRegion(const std::shared_ptr<CaptioningRegion>& other);

 private:
  kivcore::UTF16String mRegionID;
  kivmediatypes::TickTime mBeginTime = kivmediatypes::kTickTime_Invalid;
  kivmediatypes::TickTime mEndTime = kivmediatypes::kTickTime_Invalid;
  kivcore::geom::RectT<float> mArea;
  bool mAreaInPercent = false;
  bool mAreaInCells = false;
  RegionDisplayAlignment mDisplayAlignment = kRegionDisplayAlignment_Unset;
  TtmlTextAlignment mRegionTextAlignment = kTtmlTextAlignment_Unset;
  TtmlTextAlignment mMultiLineTextAlignment = kTtmlTextAlignment_Unset;
  PrintDirection mPrintDirection = kPrintDirection_LeftToRight;
  bool mPrintDirectionRead = false;
  ScrollDirection mScrollDirection = kScrollDirection_LeftToRight;
  bool mScrollDirectionRead = false;
  bool mDisplay = true;
  bool mDisplayRead = false;
  std::shared_ptr<TTMLStyleInfo> mStyle;
};

}  // namespace kivcaptioning
