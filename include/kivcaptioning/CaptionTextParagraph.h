#pragma once
// One block of caption text: styled spans with one paragraph style, one position and one
// line size (characters and rows for closed captions, pixels for open captions).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivcore/Hash.h"
#include "kivcore/KivString.h"
#include "kivcore/Memory.h"

namespace kivcaptioning {

// CEA-708 numbering.
enum PrintDirection : std::int32_t {
  kPrintDirection_LeftToRight = 0,
  kPrintDirection_RightToLeft = 1,
  kPrintDirection_TopToBottom = 2,
  kPrintDirection_BottomToTop = 3,
};

enum ScrollDirection : std::int32_t {
  kScrollDirection_LeftToRight = 0,
  kScrollDirection_RightToLeft = 1,
  kScrollDirection_TopToBottom = 2,
  kScrollDirection_BottomToTop = 3,
};

class KIVCAPTIONING_API ParagraphStyleAttributes {
 public:
  // 0 to 8 are the CEA-708 anchor IDs, row by row.
  enum AnchorID : std::int32_t {
    kAnchorID_Multiple = -2,
    kAnchorID_Unset = -1,
    kAnchorID_TopLeft = 0,
    kAnchorID_TopCenter = 1,
    kAnchorID_TopRight = 2,
    kAnchorID_CenterLeft = 3,
    kAnchorID_CenterCenter = 4,
    kAnchorID_CenterRight = 5,
    kAnchorID_BottomLeft = 6,
    kAnchorID_BottomCenter = 7,
    kAnchorID_BottomRight = 8,
    kAnchorID_FreePositioned = 9,
  };
  static constexpr int kNumDefinedAnchorIDs = 9;

  enum TextAlignmentType : std::int32_t {
    kTextAlignment_Left = 0,
    kTextAlignment_Center = 1,
    kTextAlignment_Right = 2,
  };

  // CEA-708 border types.
  enum BorderType : std::int32_t {
    kBorderType_None = 0,
    kBorderType_Raised = 1,
    kBorderType_Depressed = 2,
    kBorderType_Uniform = 3,
    kBorderType_ShadowLeft = 4,
    kBorderType_ShadowRight = 5,
  };

  ParagraphStyleAttributes() = default;
  ParagraphStyleAttributes(const ParagraphStyleAttributes&) = default;
  ParagraphStyleAttributes& operator=(const ParagraphStyleAttributes&) = default;

  CaptioningColor GetFillColor() const { return mFillColor; }
  void SetFillColor(const CaptioningColor& color) { mFillColor = color; }
  CaptioningColor GetBorderColor() const { return mBorderColor; }
  void SetBorderColor(const CaptioningColor& color) { mBorderColor = color; }
  BorderType GetBorderType() const { return mBorderType; }
  void SetBorderType(BorderType type) { mBorderType = type; }
  TextAlignmentType GetTextAlignment() const { return mTextAlignment; }
  void SetTextAlignment(TextAlignmentType alignment) { mTextAlignment = alignment; }
  PrintDirection GetPrintDirection() const { return mPrintDirection; }
  void SetPrintDirection(PrintDirection direction) { mPrintDirection = direction; }
  ScrollDirection GetScrollDirection() const { return mScrollDirection; }
  void SetScrollDirection(ScrollDirection direction) { mScrollDirection = direction; }
  AnchorID GetAnchorID() const { return mAnchorID; }
  void SetAnchorID(AnchorID anchor) { mAnchorID = anchor; }
  float GetLineHeightToTextRatio() const { return mLineHeightToTextRatio; }
  void SetLineHeightToTextRatio(float ratio) { mLineHeightToTextRatio = ratio; }

  // Line spacing in percent of the font size beyond single spacing.
  int GetLineSpacing() const;
  void SetLineSpacing(int percent);

  bool IsAnchorTop() const;
  bool IsAnchorVertCenter() const;
  bool IsAnchorBottom() const;
  bool IsAnchorLeft() const;
  bool IsAnchorHorizCenter() const;
  bool IsAnchorRight() const;

  // The localised label; a value without one gives the label of kAnchorID_Unset.
  static kivcore::UTF16String GetAnchorIDName(AnchorID anchor);

  // The line-height ratio is neither compared nor hashed.
  bool operator==(const ParagraphStyleAttributes& other) const;
  bool operator!=(const ParagraphStyleAttributes& other) const { return !(*this == other); }
  void CalculateHash(kivcore::utility::HashValueMixerState& state) const;

 private:
  CaptioningColor mFillColor = kCaptioningColor_Transparent;
  CaptioningColor mBorderColor = kCaptioningColor_Transparent;
  BorderType mBorderType = kBorderType_None;
  TextAlignmentType mTextAlignment = kTextAlignment_Left;
  PrintDirection mPrintDirection = kPrintDirection_LeftToRight;
  ScrollDirection mScrollDirection = kScrollDirection_BottomToTop;
  AnchorID mAnchorID = kAnchorID_Unset;
  float mLineHeightToTextRatio = 1.5f;
};

class KIVCAPTIONING_API CaptionTextParagraph {
 public:
  using SpanPtr = std::shared_ptr<CaptionTextSpan>;
  // A paragraph holds a span or two: the list comes from the small-block pools, which the
  // general heap would make dearer to fill and to free.
  using SpanList = std::vector<SpanPtr, kivcore::allocator::STLAllocator<SpanPtr>>;

  CaptionTextParagraph() = default;
  // Deep copies: new span objects, null entries skipped.
  CaptionTextParagraph(const CaptionTextParagraph& other);
  CaptionTextParagraph& operator=(const CaptionTextParagraph& other);
  ~CaptionTextParagraph() = default;

  void AppendCaptionTextSpan(const SpanPtr& span);
  // For builders that hand the span over: no count is taken and dropped.
  void AppendCaptionTextSpan(SpanPtr&& span) { mCaptionTextSpans.push_back(std::move(span)); }
  // Room for `count` spans, for builders that know how many they will append.
  void ReserveCaptionTextSpans(std::size_t count) { mCaptionTextSpans.reserve(count); }
  // An index equal to the count appends; a larger one does nothing.
  void InsertCaptionTextSpan(std::size_t index, const SpanPtr& span);
  void RemoveCaptionTextSpan(const SpanPtr& span);
  void ClearCaptionTextSpans();
  SpanPtr GetCaptionTextSpan(std::size_t index) const;
  SpanPtr GetLastCaptionTextSpan() const;
  void GetCaptionTextSpans(SpanList& spans) const;
  // The same into a list of the standard allocator, for callers that keep one.
  void GetCaptionTextSpans(std::vector<SpanPtr>& spans) const;
  // The spans in place, null entries included; valid while the paragraph is unchanged.
  const SpanList& CaptionTextSpans() const noexcept { return mCaptionTextSpans; }
  std::size_t GetNumSpans() const { return mCaptionTextSpans.size(); }

  // UTF-16 units of the non-null spans.
  int GetParagraphTextLength() const;
  kivcore::UTF16String GetFlattenedTextString() const;
  bool IsEmpty(bool checkText) const;

  ParagraphStyleAttributes GetParagraphStyleAttributes() const { return mParagraphStyleAttributes; }
  void SetParagraphStyleAttributes(const ParagraphStyleAttributes& style) { mParagraphStyleAttributes = style; }
  Position GetCaptionPosition() const { return mOffset; }
  const Position& CaptionPosition() const noexcept { return mOffset; }
  void SetCaptionPosition(const Position& position) { mOffset = position; }
  int GetParagraphLineWidth() const { return mLineWidth; }
  void SetParagraphLineWidth(int width) { mLineWidth = width; }
  int GetParagraphLineHeight() const { return mLineHeight; }
  void SetParagraphLineHeight(int height) { mLineHeight = height; }
  bool IsLineWidthSet() const { return mLineWidth != 0; }
  bool GetReferencedStyleID(kivcore::UTF16String& id) const;
  void SetReferencedStyleID(const kivcore::UTF16String& id) { mReferencedStyleID = id; }
  kivcore::geom::RectT<float> GetCaptionBoundingBox() const { return mCaptionBoundingBox; }
  void SetCaptionBoundingBox(const kivcore::geom::RectT<float>& box) { mCaptionBoundingBox = box; }

  // Joins other's text on after a carriage-return span styled like other's first span.
  void AppendParagraph(const CaptionTextParagraph& other);
  // Merges neighbouring spans of one style and drops empty ones (never the first).
  void PackSpansWithMatchingStyle();
  // Returns the number of UTF-16 units removed.
  std::size_t RemoveLeadingSpaces(bool removeBlankSpans);

  int GetParagraphLineHeightFromFontSize() const;
  void UpdateClosedCaptionLineHeightAndWidthFromText();
  void UpdateLineWidthAndHeightFromText(StreamFormat format, int columns, int rows);
  // To pixel units: font sizes scaled by factor.
  void ResizeOpenTextSize(float factor, int lineWidth);
  // To grid units: sizes of at least threshold become double height.
  void ResizeToClosedTextSize(float threshold, int lineHeight);

  // False, with the bottom row and column 0, for an unplaced paragraph.
  bool GetCaptionRowAndColumn(StreamFormat format, int columns, int rows, int& row, int& column) const;
  void GetUsedRect(int columns, int rows, kivcore::geom::RectT<int>& rect) const;
  void GetVerticalPosition(int rows, int& top, int& bottom) const;

  // Style (ratio ignored), position and spans; sizes, style id and box are not compared.
  bool operator==(const CaptionTextParagraph& other) const;
  bool operator!=(const CaptionTextParagraph& other) const { return !(*this == other); }
  bool HasSameContent(const std::shared_ptr<CaptionTextParagraph>& other) const;

  // index is the paragraph's place in its caption.
  kivcore::utility::Guid CalculateHash(std::size_t index) const;

 private:
  SpanList mCaptionTextSpans;
  ParagraphStyleAttributes mParagraphStyleAttributes;
  Position mOffset = kPosition_Uninitialized;
  int mLineWidth = 0;
  int mLineHeight = 0;
  kivcore::UTF16String mReferencedStyleID;
  kivcore::geom::RectT<float> mCaptionBoundingBox;
};

}  // namespace kivcaptioning
