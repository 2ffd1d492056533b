/*
 * Sums up the formatting of several captions, paragraphs, spans or selection blocks in one object.
 * The folding setters store the values of the first item; later items are only compared with them,
 * and a difference clears the flag beside the value, so a set flag means that the items agreed so
 * far. The span and paragraph folds never set their flags, so SetCommon(true) has to come before
 * them. The last two methods write the stored values back into style objects without looking at
 * the flags.
 */
#include "kivcaptioning/CaptionFormatInfo.h"

#include <algorithm>

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::geom::RectT;

// The members are listed by hand here and in operator==. A new member has to be added to both, or
// copies lose it and comparisons overlook it; a new flag also belongs in SetCommon.
CaptionFormatInfo& CaptionFormatInfo::operator=(const CaptionFormatInfo& other) {
  if (this == &other) return *this;
  mCaptionType = other.mCaptionType;
  mCaptionTypeFlag = other.mCaptionTypeFlag;
  mRegionArea = other.mRegionArea;
  mRegionAreaInPercent = other.mRegionAreaInPercent;
  mRegionAreaFlag = other.mRegionAreaFlag;
  mRegionName = other.mRegionName;
  mRegionNameFlag = other.mRegionNameFlag;
  mUnderlined = other.mUnderlined;
  mUnderlinedFlag = other.mUnderlinedFlag;
  mItalicized = other.mItalicized;
  mItalicizedFlag = other.mItalicizedFlag;
  mBolded = other.mBolded;
  mBoldedFlag = other.mBoldedFlag;
  mForegroundColor = other.mForegroundColor;
  mForegroundColorFlag = other.mForegroundColorFlag;
  mBackgroundColor = other.mBackgroundColor;
  mBackgroundColorFlag = other.mBackgroundColorFlag;
  mBackgroundOpacity = other.mBackgroundOpacity;
  mBackgroundOpacityFlag = other.mBackgroundOpacityFlag;
  mEdgeColor = other.mEdgeColor;
  mEdgeColorFlag = other.mEdgeColorFlag;
  mEdgeOpacity = other.mEdgeOpacity;
  mEdgeOpacityFlag = other.mEdgeOpacityFlag;
  mTextEdgeWidth = other.mTextEdgeWidth;
  mTextEdgeWidthFlag = other.mTextEdgeWidthFlag;
  mFontSize = other.mFontSize;
  mFontSizeFlag = other.mFontSizeFlag;
  mFontFamily = other.mFontFamily;
  mFontFamilyFlag = other.mFontFamilyFlag;
  mAnchorID = other.mAnchorID;
  mTextAlignment = other.mTextAlignment;
  mTextAlignmentFlag = other.mTextAlignmentFlag;
  mPositionX = other.mPositionX;
  mPositionXFlag = other.mPositionXFlag;
  mPositionY = other.mPositionY;
  mPositionYFlag = other.mPositionYFlag;
  mLineSpacing = other.mLineSpacing;
  mLineSpacingFlag = other.mLineSpacingFlag;
  mMaxLineWidth = other.mMaxLineWidth;
  mMaxBlockHeight = other.mMaxBlockHeight;
  mStyleName = other.mStyleName;
  mStyleNameFlag = other.mStyleNameFlag;
  return *this;
}

// Flags take part as well as values, so two objects with the same formatting but a different
// record of agreement are unequal.
bool CaptionFormatInfo::operator==(const CaptionFormatInfo& o) const {
  // Floats compare with ==, so a NaN on either side is unequal.
  return mCaptionType == o.mCaptionType && mCaptionTypeFlag == o.mCaptionTypeFlag && mRegionArea == o.mRegionArea &&
         mRegionAreaInPercent == o.mRegionAreaInPercent && mRegionAreaFlag == o.mRegionAreaFlag &&
         mRegionName == o.mRegionName && mRegionNameFlag == o.mRegionNameFlag && mUnderlined == o.mUnderlined &&
         mUnderlinedFlag == o.mUnderlinedFlag && mItalicized == o.mItalicized && mItalicizedFlag == o.mItalicizedFlag &&
         mBolded == o.mBolded && mBoldedFlag == o.mBoldedFlag && mForegroundColor == o.mForegroundColor &&
         mForegroundColorFlag == o.mForegroundColorFlag && mBackgroundColor == o.mBackgroundColor &&
         mBackgroundColorFlag == o.mBackgroundColorFlag && mBackgroundOpacity == o.mBackgroundOpacity &&
         mBackgroundOpacityFlag == o.mBackgroundOpacityFlag && mEdgeColor == o.mEdgeColor &&
         mEdgeColorFlag == o.mEdgeColorFlag && mEdgeOpacity == o.mEdgeOpacity &&
         mEdgeOpacityFlag == o.mEdgeOpacityFlag && mTextEdgeWidth == o.mTextEdgeWidth &&
         mTextEdgeWidthFlag == o.mTextEdgeWidthFlag && mFontSize == o.mFontSize && mFontSizeFlag == o.mFontSizeFlag &&
         mFontFamily == o.mFontFamily && mFontFamilyFlag == o.mFontFamilyFlag && mAnchorID == o.mAnchorID &&
         mTextAlignment == o.mTextAlignment && mTextAlignmentFlag == o.mTextAlignmentFlag &&
         mPositionX == o.mPositionX && mPositionXFlag == o.mPositionXFlag && mPositionY == o.mPositionY &&
         mPositionYFlag == o.mPositionYFlag && mLineSpacing == o.mLineSpacing &&
         mLineSpacingFlag == o.mLineSpacingFlag && mMaxLineWidth == o.mMaxLineWidth &&
         mMaxBlockHeight == o.mMaxBlockHeight && mStyleName == o.mStyleName && mStyleNameFlag == o.mStyleNameFlag;
}

// Colours and opacities

void CaptionFormatInfo::GetColor(CaptioningColor::ColorType type, CaptioningColor& color, bool& flag) const {
  // A type outside these three cases leaves color and flag as the caller passed them.
  switch (type) {
    case CaptioningColor::kColorType_Foreground:
      color = mForegroundColor;
      flag = mForegroundColorFlag;
      break;
    case CaptioningColor::kColorType_Background:
      color = mBackgroundColor;
      flag = mBackgroundColorFlag;
      break;
    case CaptioningColor::kColorType_Edge:
      color = mEdgeColor;
      flag = mEdgeColorFlag;
      break;
  }
}

// Replaces value and flag directly, without folding. The separately stored background or edge
// opacity does not follow the alpha of the new colour; SetOpacity changes that.
void CaptionFormatInfo::SetColor(CaptioningColor::ColorType type, const CaptioningColor& color, bool flag) {
  switch (type) {
    case CaptioningColor::kColorType_Foreground:
      mForegroundColor = color;
      mForegroundColorFlag = flag;
      break;
    case CaptioningColor::kColorType_Background:
      mBackgroundColor = color;
      mBackgroundColorFlag = flag;
      break;
    case CaptioningColor::kColorType_Edge:
      mEdgeColor = color;
      mEdgeColorFlag = flag;
      break;
  }
}

// Foreground has no stored opacity: it reports 1 and counts as common. The other two return the
// value kept beside their colour, not the alpha of that colour.
float CaptionFormatInfo::GetOpacity(CaptioningColor::ColorType type, bool& flag) const {
  switch (type) {
    case CaptioningColor::kColorType_Foreground:
      flag = true;
      return 1.0f;
    case CaptioningColor::kColorType_Background:
      flag = mBackgroundOpacityFlag;
      return mBackgroundOpacity;
    case CaptioningColor::kColorType_Edge:
      flag = mEdgeOpacityFlag;
      return mEdgeOpacity;
  }
  // Reached only for a type value outside the cases above; flag is then not written.
  return 1.0f;
}

void CaptionFormatInfo::SetOpacity(CaptioningColor::ColorType type, float opacity, bool flag) {
  switch (type) {
    // Ignored on purpose of the data model: there is no foreground opacity member, and GetOpacity
    // answers 1 for it.
    case CaptioningColor::kColorType_Foreground:
      break;
    case CaptioningColor::kColorType_Background:
      mBackgroundOpacity = opacity;
      mBackgroundOpacityFlag = flag;
      break;
    case CaptioningColor::kColorType_Edge:
      mEdgeOpacity = opacity;
      mEdgeOpacityFlag = flag;
      break;
  }
}

// The outputs are filled in every case, even when the area has no positive size. The return value
// tells whether the area is usable, while flag tells whether it is common, so a caller needs both.
bool CaptionFormatInfo::GetRegionArea(RectT<float>& area, bool& inPercent, bool& flag) const {
  area = mRegionArea;
  inPercent = mRegionAreaInPercent;
  flag = mRegionAreaFlag;
  return mRegionArea.width > 0.0f && mRegionArea.height > 0.0f;
}

// Folding

void CaptionFormatInfo::SetCaptionType(CaptionType type, bool first) {
  // A stored kCaptionType_None counts as no type yet, so the first real type replaces it even when
  // first is false. Folding None, X, Y stores X with the flag set, then Y clears the flag and X
  // stays stored.
  if (first || mCaptionType == kCaptionType_None) {
    mCaptionType = type;
    mCaptionTypeFlag = true;
  } else if (mCaptionTypeFlag && type != mCaptionType) {
    mCaptionTypeFlag = false;
  }
}

// The unit belongs to the comparison: the same four numbers once in percent and once not are
// different areas. The first area stays stored after a mismatch, and the flag comes back only with
// a new first call or SetCommon.
void CaptionFormatInfo::SetRegionArea(const RectT<float>& area, bool inPercent, bool first) {
  if (first) {
    mRegionArea = area;
    mRegionAreaInPercent = inPercent;
    mRegionAreaFlag = true;
  } else if (mRegionAreaFlag && (!(area == mRegionArea) || inPercent != mRegionAreaInPercent)) {
    mRegionAreaFlag = false;
  }
}

// Unlike the span and paragraph folds, the first call sets the flag itself, so this fold can start
// without SetCommon.
void CaptionFormatInfo::SetRegionName(const UTF16String& name, bool first) {
  if (first) {
    mRegionName = name;
    mRegionNameFlag = true;
  } else if (mRegionNameFlag && name != mRegionName) {
    mRegionNameFlag = false;
  }
}

// Folds like SetRegionName: the first name is kept, and one differing name is enough to clear the
// flag until the next first call.
void CaptionFormatInfo::SetStyleName(const UTF16String& name, bool first) {
  if (first) {
    mStyleName = name;
    mStyleNameFlag = true;
  } else if (mStyleNameFlag && name != mStyleName) {
    mStyleNameFlag = false;
  }
}

namespace {

// A colour with an opacity beside it: a differing alpha clears only the opacity flag, a
// differing red, green or blue the colour flag.
void FoldColorWithOpacity(const CaptioningColor& color, const CaptioningColor& stored, float storedOpacity,
                          bool& colorFlag, bool& opacityFlag) {
  // While the colour is still common, a differing colour is split into its parts. Stored white
  // with opacity 1 against white with alpha 0.5 clears the opacity flag and keeps the colour flag;
  // red with alpha 1 does the reverse.
  if (colorFlag) {
    if (color != stored) {
      // The old flag is part of the condition, so an opacity already found to differ cannot become
      // common again when a later alpha happens to match.
      opacityFlag = opacityFlag && color.Alpha() == storedOpacity;
      colorFlag = color.Red() == stored.Red() && color.Green() == stored.Green() && color.Blue() == stored.Blue();
    }
  } else if (color.Alpha() != storedOpacity) {
    // Once the colour differs, the alpha still has to be followed by itself, or a later change of
    // opacity would go unnoticed.
    opacityFlag = false;
  }
}

}  // namespace

// Folds one span. The first call stores values but leaves the flags alone, so flags still false
// from before would stay false and hide any agreement.
void CaptionFormatInfo::SetTextSpanFormat(const TextSpanAttributes& attributes, bool first) {
  const CaptioningColor background = attributes.GetBackgroundColor();
  const CaptioningColor edge = attributes.GetForegroundEdgeColor();
  if (first) {
    mUnderlined = attributes.IsUnderlined();
    mItalicized = attributes.IsItalicized();
    mBolded = attributes.IsBolded();
    mForegroundColor = attributes.GetForegroundColor();
    mBackgroundColor = background;
    // The alpha is kept a second time as the opacity, so that colour and opacity can be found
    // common or different independently.
    mBackgroundOpacity = background.Alpha();
    mEdgeColor = edge;
    mEdgeOpacity = edge.Alpha();
    mTextEdgeWidth = attributes.GetTextEdgeWidth();
    mFontSize = attributes.GetFontSize();
    mFontFamily = attributes.GetFontName();
    return;
  }
  // From here each span is compared with the first one, not with the one before it. A cleared flag
  // skips further comparison and is never set again here.
  if (mUnderlinedFlag && attributes.IsUnderlined() != mUnderlined) mUnderlinedFlag = false;
  if (mItalicizedFlag && attributes.IsItalicized() != mItalicized) mItalicizedFlag = false;
  if (mBoldedFlag && attributes.IsBolded() != mBolded) mBoldedFlag = false;
  // Foreground has no opacity beside it, so the colour is compared as a whole instead of through
  // FoldColorWithOpacity.
  if (mForegroundColorFlag && attributes.GetForegroundColor() != mForegroundColor) mForegroundColorFlag = false;
  FoldColorWithOpacity(background, mBackgroundColor, mBackgroundOpacity, mBackgroundColorFlag, mBackgroundOpacityFlag);
  FoldColorWithOpacity(edge, mEdgeColor, mEdgeOpacity, mEdgeColorFlag, mEdgeOpacityFlag);
  if (mTextEdgeWidthFlag && attributes.GetTextEdgeWidth() != mTextEdgeWidth) mTextEdgeWidthFlag = false;
  if (mFontSizeFlag && attributes.GetFontSize() != mFontSize) mFontSizeFlag = false;
  if (mFontFamilyFlag && attributes.GetFontName() != mFontFamily) mFontFamilyFlag = false;
}

// Folds one paragraph style; as with spans, the first call does not set the flags.
void CaptionFormatInfo::SetTextParagraphFormat(const ParagraphStyleAttributes& style, bool first) {
  if (first) {
    mTextAlignment = style.GetTextAlignment();
    mAnchorID = style.GetAnchorID();
    mLineSpacing = style.GetLineSpacing();
    return;
  }
  if (style.GetTextAlignment() != mTextAlignment) mTextAlignmentFlag = false;
  // A differing anchor is recorded in the value itself, not through a flag. A later ordinary
  // anchor differs from kAnchorID_Multiple too, so the marker stays until the next first call.
  if (style.GetAnchorID() != mAnchorID) mAnchorID = ParagraphStyleAttributes::kAnchorID_Multiple;
  if (style.GetLineSpacing() != mLineSpacing) mLineSpacingFlag = false;
}

// Folds position and size differently: left and top must agree, while width and height grow to the
// largest block. Blocks with left 4, width 20 and left 6, width 32 keep X at 4 with its flag
// cleared and give a line width of 32.
void CaptionFormatInfo::UpdateFromCaptionSelectionBlock(const RectT<int>& block, bool first) {
  if (first) {
    mPositionX = block.left;
    mPositionY = block.top;
    mPositionXFlag = true;
    mPositionYFlag = true;
    mMaxLineWidth = block.width;
    mMaxBlockHeight = block.height;
    return;
  }
  if (mPositionXFlag && block.left != mPositionX) mPositionXFlag = false;
  if (mPositionYFlag && block.top != mPositionY) mPositionYFlag = false;
  mMaxLineWidth = std::max(mMaxLineWidth, block.width);
  mMaxBlockHeight = std::max(mMaxBlockHeight, block.height);
}

// Changes flags only; the stored values stay. Call it with true before a fold, because the folding
// code mostly just clears flags.
void CaptionFormatInfo::SetCommon(bool common) {
  mCaptionTypeFlag = common;
  mAnchorIDFlag = common;
  mRegionAreaFlag = common;
  mRegionNameFlag = common;
  mUnderlinedFlag = common;
  mItalicizedFlag = common;
  mBoldedFlag = common;
  mForegroundColorFlag = common;
  mBackgroundColorFlag = common;
  mBackgroundOpacityFlag = common;
  mEdgeColorFlag = common;
  mEdgeOpacityFlag = common;
  mTextEdgeWidthFlag = common;
  mFontSizeFlag = common;
  mFontFamilyFlag = common;
  mTextAlignmentFlag = common;
  mPositionXFlag = common;
  mPositionYFlag = common;
  mLineSpacingFlag = common;
  mStyleNameFlag = common;
}

// Writing into styles

void CaptionFormatInfo::GetTextSpanAttributes(TextSpanAttributes& attributes) const {
  // These values are written even where the flags say that the items differed; the span then
  // receives those of the first item.
  attributes.SetUnderlined(mUnderlined);
  attributes.SetItalicized(mItalicized);
  attributes.SetBolded(mBolded);
  attributes.SetForegroundColor(mForegroundColor);
  // Both colours white is the untouched default: the span keeps its own background.
  if (mBackgroundColor != mForegroundColor) attributes.SetBackgroundColor(mBackgroundColor);
  attributes.SetForegroundEdgeColor(mEdgeColor, 2.0f);
  attributes.SetTextEdgeWidth(mTextEdgeWidth);
  // A size of 0 and an empty family mean that none was recorded, so the span keeps its own font
  // settings.
  if (mFontSize != 0.0f) attributes.SetFontSize(mFontSize);
  if (!mFontFamily.empty()) attributes.SetFontName(mFontFamily);
}

// Alignment and line spacing are those of the first paragraph folded. The anchor can be
// kAnchorID_Multiple if the paragraphs disagreed.
void CaptionFormatInfo::GetParagraphStyleAttributes(ParagraphStyleAttributes& style) const {
  style.SetAnchorID(mAnchorID);
  style.SetTextAlignment(mTextAlignment);
  style.SetLineSpacing(mLineSpacing);
}

}  // namespace kivcaptioning
