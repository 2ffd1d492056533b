#pragma once
// Free-positioned text of open subtitles: a row of styled spans laid out in pixels of the
// caption draw area with fixed approximations of text metrics (no font is measured).
#include <cstdint>
#include <map>
#include <memory>

#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/Export.h"
#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptioningRenderableOpenSpan {
 public:
  // The height is the font size (18 below 1), the width an estimate from the text length.
  CaptioningRenderableOpenSpan(int horizontalStart, kivcore::UTF16String text, TextSpanAttributes attributes);

  const kivcore::UTF16String& GetText() const { return mText; }
  TextSpanAttributes GetTextSpanAttributes() const { return mAttributes; }
  int GetHorizontalStart() const { return mHorizontalStart; }
  void SetHorizontalStart(int start) { mHorizontalStart = start; }
  int GetVerticalStart() const { return mVerticalStart; }
  void SetVerticalStart(int start) { mVerticalStart = start; }
  int GetTextWidth() const { return mTextWidth; }
  void SetTextWidth(int width) { mTextWidth = width; }
  // With forOffset, sub- and superscript text is drawn smaller.
  int GetTextHeight(bool forOffset) const;
  // The span's rectangle in a row whose origin is (x, y).
  kivcore::geom::RectT<int> GetBounds(int x, int y) const;

  std::shared_ptr<CaptioningRenderableOpenSpan> Clone() const;
  // Text and style only; positions and sizes are not mixed.
  kivcore::utility::Guid CalculateHash(std::uint64_t key) const;

 private:
  kivcore::UTF16String mText;
  TextSpanAttributes mAttributes;
  int mVerticalStart = 0;
  int mHorizontalStart = 0;
  int mTextWidth = 0;
  int mTextHeight = 0;
};

class KIVCAPTIONING_API CaptioningRenderableOpenRow {
 public:
  using SpanPtr = std::shared_ptr<CaptioningRenderableOpenSpan>;
  using SpanMap = std::map<int, SpanPtr>;

  CaptioningRenderableOpenRow(int verticalStart, int horizontalStart);

  // Appends a span to the right; the line height follows the largest font and the ratio,
  // and every span is centred vertically in it.
  void AddText(const kivcore::UTF16String& text, const TextSpanAttributes& attributes, float lineHeightRatio);

  SpanPtr GetOpenSpan(int key) const;
  void GetOpenSpans(SpanMap& spans) const { spans = mSpans; }
  void DeleteOpenSpan(int key) { mSpans.erase(key); }
  void DeleteAllOpenSpans() { mSpans.clear(); }

  int GetVerticalStart() const { return mVerticalStart; }
  void SetVerticalStart(int start) { mVerticalStart = start; }
  int GetHorizontalStart() const { return mHorizontalStart; }
  void SetHorizontalStart(int start) { mHorizontalStart = start; }
  int GetRowWidth() const { return mRowWidth; }
  void SetRowWidth(int width) { mRowWidth = width; }
  int GetLineHeight() const { return mLineHeight; }
  int GetHorizontalTextOffset() const { return mHorizontalTextOffset; }

  // A copy with its own span objects; the copy constructor shares them.
  std::shared_ptr<CaptioningRenderableOpenRow> Clone() const;
  // The largest font size and the text offset are not mixed.
  kivcore::utility::Guid CalculateHash(std::uint64_t key) const;

 private:
  SpanMap mSpans;
  int mVerticalStart;
  int mHorizontalStart;
  // Left margin included.
  int mRowWidth = 0;
  int mLineHeight = 30;
  int mLargestFontSize = 0;
  // Left margin in pixels.
  int mHorizontalTextOffset = 4;
};

}  // namespace kivcaptioning
