#pragma once
// The text style of the display model: the attributes of a CEA-708 pen. Every cell keeps a
// copy of the style that was current when its character was written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcore/Hash.h"

namespace kivcaptioning {

class KIVCAPTIONING_API TextAttributes {
 public:
  // The numbers are those of the CEA-708 pen attributes. The setters store any value: keeping
  // it in range is the caller's business.
  enum TextSize : std::int32_t {
    kTextSize_Small = 0,
    kTextSize_Standard = 1,
    kTextSize_Large = 2,
  };
  // Same numbers as TextSpanAttributes::TextOffset.
  enum TextOffset : std::int32_t {
    kTextOffset_Subscript = 0,
    kTextOffset_Normal = 1,
    kTextOffset_Superscript = 2,
  };
  // The CEA-708 text tag 0 to 15; same numbers as TextSpanAttributes::TextTag.
  enum TextTag : std::int32_t {
    kTextTag_Dialog = 0,
  };
  enum GenericFontFamilyID : std::int32_t {
    kGenericFontFamily_Default = 0,
    kGenericFontFamily_MonospacedWithSerifs = 1,
    kGenericFontFamily_ProportionalWithSerifs = 2,
    kGenericFontFamily_MonospacedWithoutSerifs = 3,
    kGenericFontFamily_ProportionalWithoutSerifs = 4,
    kGenericFontFamily_Casual = 5,
    kGenericFontFamily_Cursive = 6,
    kGenericFontFamily_SmallCapitals = 7,
  };
  // Same numbers as TextSpanAttributes::TextEdge.
  enum TextEdge : std::int32_t {
    kTextEdge_None = 0,
    kTextEdge_Raised = 1,
    kTextEdge_Depressed = 2,
    kTextEdge_Uniform = 3,
    kTextEdge_LeftDropShadow = 4,
    kTextEdge_RightDropShadow = 5,
  };

  TextAttributes() = default;

  CaptioningColor GetForegroundColor() const { return mForegroundColor; }
  CaptioningColor GetBackgroundColor() const { return mBackgroundColor; }
  CaptioningColor GetForegroundEdgeColor() const { return mForegroundEdgeColor; }
  float GetTextEdgeWidth() const { return mTextEdgeWidth; }
  TextSize GetTextSize() const { return mTextSize; }
  int GetRowsUsed() const { return mRowsUsed; }
  TextOffset GetTextOffset() const { return mTextOffset; }
  TextTag GetTextTag() const { return mTextTag; }
  GenericFontFamilyID GetGenericFontFamilyID() const { return mGenericFontFamilyID; }
  TextEdge GetTextEdge() const { return mTextEdge; }
  bool IsUnderlined() const { return mUnderlined; }
  bool IsItalic() const { return mItalic; }

  void SetForegroundColor(const CaptioningColor& color) { mForegroundColor = color; }
  void SetBackgroundColor(const CaptioningColor& color) { mBackgroundColor = color; }
  void SetForegroundEdgeColor(const CaptioningColor& color) { mForegroundEdgeColor = color; }
  void SetTextEdgeWidth(float width) { mTextEdgeWidth = width; }
  void SetTextSize(TextSize size) { mTextSize = size; }
  void SetRowsUsed(int rows) { mRowsUsed = rows; }
  void SetTextOffset(TextOffset offset) { mTextOffset = offset; }
  void SetTextTag(TextTag tag) { mTextTag = tag; }
  void SetGenericFontFamilyID(GenericFontFamilyID family) { mGenericFontFamilyID = family; }
  void SetTextEdge(TextEdge edge) { mTextEdge = edge; }
  void SetUnderlined(bool underlined) { mUnderlined = underlined; }
  void SetItalic(bool italic) { mItalic = italic; }

  // The span style a decoder reads back from a cell; display text is always bold.
  operator TextSpanAttributes() const;
  bool operator==(const TextAttributes&) const = default;
  // Whether the two hold the same bytes, padding included: true only for copies made byte
  // for byte (as cells make them), and cheaper than comparing field by field.
  bool HasSameBytes(const TextAttributes& other) const {
    std::uint64_t difference = 0;
    for (std::size_t at = 0; at < sizeof(TextAttributes); at += sizeof(std::uint64_t)) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, reinterpret_cast<const unsigned char*>(this) + at, sizeof a);
      std::memcpy(&b, reinterpret_cast<const unsigned char*>(&other) + at, sizeof b);
      difference |= a ^ b;
    }
    return difference == 0;
  }

  // Feeds the style into a state the caller owns.
  void CalculateHash(kivcore::utility::HashValueMixerState& state) const;

 private:
  CaptioningColor mForegroundColor = kCaptioningColor_White;
  CaptioningColor mBackgroundColor = kCaptioningColor_Black;
  CaptioningColor mForegroundEdgeColor = kCaptioningColor_Transparent;
  float mTextEdgeWidth = 0.0f;
  TextSize mTextSize = kTextSize_Standard;
  // 2 for double-height teletext text.
  int mRowsUsed = 1;
  TextOffset mTextOffset = kTextOffset_Normal;
  TextTag mTextTag = kTextTag_Dialog;
  GenericFontFamilyID mGenericFontFamilyID = kGenericFontFamily_Default;
  TextEdge mTextEdge = kTextEdge_None;
  bool mUnderlined = false;
  bool mItalic = false;
};

static_assert(std::is_trivially_copyable_v<TextAttributes> && sizeof(TextAttributes) % sizeof(std::uint64_t) == 0,
              "HasSameBytes reads the style as whole words");

}  // namespace kivcaptioning
