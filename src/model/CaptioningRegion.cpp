// Timed-text regions and styles: copies, comparison and the merges of one definition onto
// another.
#include "kivcaptioning/CaptioningRegion.h"

#include <algorithm>
#include <cmath>

namespace kivcaptioning {

namespace {
// Serves both as the ratio when no usable one can be computed and as the factor applied when a
// line height comes without a font size.
constexpr float kDefaultLineHeightRatio = 1.5f;
}

// One flag covers colour, width and unit, so UpdateFromStyle hands all three on together, even if
// they equal the defaults.
void TTMLStyleInfo::SetEdgeData(const CaptioningColor& color, float width, bool widthInPercent) {
  mAttributes.mEdgeColor = color;
  mAttributes.mEdgeWidth = width;
  mAttributes.mEdgeWidthInPercent = widthInPercent;
  mAttributes.mEdgeRead = true;
}

// Returns the stored values whether or not an edge was ever set; the outputs do not tell the two
// cases apart.
void TTMLStyleInfo::GetEdgeData(CaptioningColor& color, float& width, bool& widthInPercent) const {
  color = mAttributes.mEdgeColor;
  width = mAttributes.mEdgeWidth;
  widthInPercent = mAttributes.mEdgeWidthInPercent;
}

// Gives line height divided by font size. Each may be a percentage or an absolute size, and
// baseSize is what a percentage refers to, so it matters only where the units have to be
// reconciled.
float TTMLStyleInfo::GetLineHeightToTextRatio(float baseSize) const {
  float lineHeight = mAttributes.mLineHeight;
  bool linePercent = mAttributes.mLineHeightInPercent;
  const float fontSize = mAttributes.mFontSize;
  const bool fontPercent = mAttributes.mFontSizeInPercent;
  if (lineHeight <= 0.0f && fontSize <= 0.0f) return kDefaultLineHeightRatio;
  // A missing line height counts as 100 percent of the base size: with a font size of 80 percent
  // the ratio becomes 100 / 80 = 1.25.
  if (lineHeight <= 0.0f) {
    lineHeight = 100.0f;
    linePercent = true;
  }
  float ratio = 0.0f;
  if (fontSize == 0.0f) {
    // With no font size the line height is measured against the base size and scaled by the
    // default: 120 percent gives 1.2 * 1.5 = 1.8, and so does 48 at a base size of 40.
    ratio = (linePercent ? lineHeight / 100.0f : lineHeight / baseSize) * kDefaultLineHeightRatio;
  } else if (linePercent == fontPercent) {
    // Equal units cancel out, so the base size is not needed: 30 over 20 gives 1.5.
    ratio = lineHeight / fontSize;
  } else if (!linePercent) {
    // The font's percentage is made absolute first: a line height of 30 with a font of 50 percent
    // at base 40 gives 30 / 20 = 1.5.
    ratio = lineHeight / (fontSize * baseSize / 100.0f);
  } else {
    // Here the line height is the percentage: 150 percent of base 40 is 60, and over a font size
    // of 30 that gives 2.
    ratio = lineHeight * baseSize / 100.0f / fontSize;
  }
  // A base size of 0 or a huge value would give an infinite or undefined ratio, which the
  // layout would turn into meaningless sizes.
  return std::isfinite(ratio) ? ratio : kDefaultLineHeightRatio;
}

// Lays the other style over this one: what it has set replaces the value here, the rest stays. An
// empty font family and a size or line height of 0 mean not set, so a merge cannot reset those to
// nothing.
void TTMLStyleInfo::UpdateFromStyle(const std::shared_ptr<TTMLStyleInfo>& other) {
  if (!other) return;
  const Attributes& o = other->mAttributes;
  if (o.mForegroundColorRead) SetForegroundColor(o.mForegroundColor);
  if (o.mBackgroundColorRead) SetBackgroundColor(o.mBackgroundColor);
  if (o.mEdgeRead) SetEdgeData(o.mEdgeColor, o.mEdgeWidth, o.mEdgeWidthInPercent);
  if (!o.mFontFamily.empty()) SetFontFamily(o.mFontFamily);
  if (o.mFontSize != 0.0f) SetFontSize(o.mFontSize, o.mFontSizeInPercent);
  if (o.mUnderlineRead) SetUnderlined(o.mUnderline);
  if (o.mItalicRead) SetItalic(o.mItalic);
  if (o.mBoldRead) SetBold(o.mBold);
  if (o.mLineHeight != 0.0f) SetLineHeight(o.mLineHeight, o.mLineHeightInPercent);
  if (o.mTextAlignmentSet) SetTextAlignment(o.mTextAlignment);
}

// Copies member by member, so a new member has to be added here and in operator==.
CaptioningRegion& CaptioningRegion::operator=(const CaptioningRegion& other) {
  // Without this check self-assignment would swap the style for a fresh copy, and pointers to the
  // old one held elsewhere would no longer refer to this region's style.
  if (this == &other) return *this;
  mRegionID = other.mRegionID;
  mBeginTime = other.mBeginTime;
  mEndTime = other.mEndTime;
  mArea = other.mArea;
  mAreaInPercent = other.mAreaInPercent;
  mAreaInCells = other.mAreaInCells;
  mDisplayAlignment = other.mDisplayAlignment;
  mRegionTextAlignment = other.mRegionTextAlignment;
  mMultiLineTextAlignment = other.mMultiLineTextAlignment;
  mPrintDirection = other.mPrintDirection;
  mPrintDirectionRead = other.mPrintDirectionRead;
  mScrollDirection = other.mScrollDirection;
  mScrollDirectionRead = other.mScrollDirectionRead;
  mDisplay = other.mDisplay;
  mDisplayRead = other.mDisplayRead;
  // The style is duplicated because UpdateFromRegion changes it in place; a shared one would carry
  // that change into the other region.
  mStyle = other.mStyle ? std::make_shared<TTMLStyleInfo>(*other.mStyle) : nullptr;
  return *this;
}

// Coordinates must match exactly, with no tolerance, and styles are compared as pointers: they
// match when both regions hold the same object or neither has one.
bool CaptioningRegion::operator==(const CaptioningRegion& o) const {
  return mRegionID == o.mRegionID && mBeginTime == o.mBeginTime && mEndTime == o.mEndTime &&
         mArea.left == o.mArea.left && mArea.top == o.mArea.top && mArea.width == o.mArea.width &&
         mArea.height == o.mArea.height && mAreaInPercent == o.mAreaInPercent && mAreaInCells == o.mAreaInCells &&
         mDisplayAlignment == o.mDisplayAlignment && mRegionTextAlignment == o.mRegionTextAlignment &&
         mMultiLineTextAlignment == o.mMultiLineTextAlignment && mPrintDirection == o.mPrintDirection &&
         mPrintDirectionRead == o.mPrintDirectionRead && mScrollDirection == o.mScrollDirection &&
         mScrollDirectionRead == o.mScrollDirectionRead && mDisplay == o.mDisplay &&
         mDisplayRead == o.mDisplayRead && mStyle == o.mStyle;
}

// The two unit flags are never both set by these setters; an area that is neither in percent nor
// in cells has both false.
void CaptioningRegion::SetRegionArea(const kivcore::geom::RectT<float>& area, bool inPercent) {
  mArea = area;
  mAreaInPercent = inPercent;
  mAreaInCells = false;
}

void CaptioningRegion::SetRegionAreaInCells(const kivcore::geom::RectT<float>& area) {
  mArea = area;
  mAreaInPercent = false;
  mAreaInCells = true;
}

// An empty area counts as not set and leaves the outputs untouched. An area in cells also reports
// inPercent as false, so that flag alone does not identify the unit.
bool CaptioningRegion::GetRegionArea(kivcore::geom::RectT<float>& area, bool& inPercent) const {
  if (mArea.IsEmpty()) return false;
  area = mArea;
  inPercent = mAreaInPercent;
  return true;
}

// Merges the other definition onto this one. The times narrow to the overlap: 2 to 10 merged with
// 5 to 8 gives 5 to 8. Other properties are replaced where the other region sets them, and this
// region keeps its own ID.
void CaptioningRegion::UpdateFromRegion(const std::shared_ptr<CaptioningRegion>& other) {
  if (!other) return;
  const CaptioningRegion& o = *other;
  // Unset times are the most negative tick counts, so an unset end wins and an unset begin
  // gives way.
  mBeginTime = std::max(mBeginTime, o.mBeginTime);
  mEndTime = std::min(mEndTime, o.mEndTime);
  // The area moves together with its unit flags, since the numbers mean nothing without them.
  if (!o.mArea.IsEmpty()) {
    mArea = o.mArea;
    mAreaInPercent = o.mAreaInPercent;
    mAreaInCells = o.mAreaInCells;
  }
  if (o.mDisplayAlignment != kRegionDisplayAlignment_Unset) mDisplayAlignment = o.mDisplayAlignment;
  if (o.mRegionTextAlignment != kTtmlTextAlignment_Unset) mRegionTextAlignment = o.mRegionTextAlignment;
  if (o.mPrintDirectionRead) SetPrintDirection(o.mPrintDirection);
  if (o.mScrollDirectionRead) SetScrollDirection(o.mScrollDirection);
  if (o.mDisplayRead) SetDisplay(o.mDisplay);
  if (o.mStyle) {
    if (mStyle) {
      // Changes the existing style object itself, so whoever else holds it sees the merged values.
      mStyle->UpdateFromStyle(o.mStyle);
    } else {
      // Shares the other region's style instead of copying it as operator= does, so a later
      // in-place merge through either region shows in both.
      mStyle = o.mStyle;
    }
  }
}

}  // namespace kivcaptioning
