#pragma once
// The smallest piece of caption text: a run of characters of one style, or a line break.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Export.h"
#include "kivcore/Guid.h"
#include "kivcore/Hash.h"
#include "kivcore/KivString.h"
#include "kivcore/Memory.h"

namespace kivcaptioning {

class KIVCAPTIONING_API TextSpanAttributes {
 public:
  enum FontStyle : std::int32_t {
    kFontStyle_Normal = 0,
    kFontStyle_Italic = 1,
    kFontStyle_Bold = 2,
    kFontStyle_BoldItalic = 3,
  };
  // The CEA-708 pen offsets.
  enum TextOffset : std::int32_t {
    kTextOffset_Subscript = 0,
    kTextOffset_Normal = 1,
    kTextOffset_Superscript = 2,
  };
  // The CEA-708 text tag number 0 to 15, carried unchanged.
  enum TextTag : std::int32_t {
    kTextTag_Dialog = 0,
  };
  // The CEA-708 edge types.
  enum TextEdge : std::int32_t {
    kTextEdge_None = 0,
    kTextEdge_Raised = 1,
    kTextEdge_Depressed = 2,
    kTextEdge_Uniform = 3,
    kTextEdge_LeftDropShadow = 4,
    kTextEdge_RightDropShadow = 5,
  };

  // The generic families (CEA-708 font styles 0 to 7).
  static const kivcore::UTF16String kFontFamily_Default;
  static const kivcore::UTF16String kFontFamily_MonospacedWithSerifs;
  static const kivcore::UTF16String kFontFamily_ProportionalWithSerifs;
  static const kivcore::UTF16String kFontFamily_MonospacedWithoutSerifs;
  static const kivcore::UTF16String kFontFamily_ProportionalWithoutSerifs;
  static const kivcore::UTF16String kFontFamily_Casual;
  static const kivcore::UTF16String kFontFamily_Cursive;
  static const kivcore::UTF16String kFontFamily_SmallCapitals;

  static const kivcore::UTF16String kFontStyleString_Regular;
  static const kivcore::UTF16String kFontStyleString_Italic;
  static const kivcore::UTF16String kFontStyleString_Bold;
  static const kivcore::UTF16String kFontStyleString_BoldItalic;
  static const kivcore::UTF16String kFontStyleString_EmptyRegular;

  TextSpanAttributes();
  TextSpanAttributes(const TextSpanAttributes&) = default;
  TextSpanAttributes& operator=(const TextSpanAttributes&) = default;

  bool operator==(const TextSpanAttributes& other) const;
  bool operator!=(const TextSpanAttributes& other) const { return !(*this == other); }

  CaptioningColor GetForegroundColor() const { return mForegroundColor; }
  CaptioningColor GetBackgroundColor() const { return mBackgroundColor; }
  CaptioningColor GetForegroundEdgeColor() const { return mForegroundEdgeColor; }
  void SetForegroundColor(const CaptioningColor& color) { mForegroundColor = color; }
  void SetBackgroundColor(const CaptioningColor& color) { mBackgroundColor = color; }
  // Keeps edge colour alpha, width and type consistent: a transparent colour switches an
  // edge off, a visible one switches a missing edge on.
  void SetForegroundEdgeColor(const CaptioningColor& color, float width);

  float GetTextEdgeWidth() const { return mTextEdgeWidth; }
  // Width 0 switches an edge off; a non-zero width switches a missing edge on.
  void SetTextEdgeWidth(float width);

  kivcore::UTF16String GetFontName() const;
  void SetFontName(const kivcore::UTF16String& name);
  // The font name, or the interface font of a generic family.
  kivcore::UTF16String GetResolvedFontName() const;
  static bool IsGenericFontName(const kivcore::UTF16String& name);
  // Empty for a name that is no generic family.
  static kivcore::UTF16String GetGenericUIFontName(const kivcore::UTF16String& name);

  FontStyle GetFontStyle() const { return mFontStyle; }
  void SetFontStyle(FontStyle style) { mFontStyle = style; }
  const kivcore::UTF16String& GetFontStyleString(bool noWordForRegular) const;
  bool IsBolded() const;
  bool IsItalicized() const;
  // Move within the four known styles; any other style value is left as it is.
  void SetBolded(bool bold);
  void SetItalicized(bool italic);

  float GetFontSize() const { return mFontSize; }
  void SetFontSize(float size) { mFontSize = size; }
  bool IsUnderlined() const { return mUnderlined; }
  void SetUnderlined(bool underlined) { mUnderlined = underlined; }
  TextTag GetTextTag() const { return mTag; }
  void SetTextTag(TextTag tag) { mTag = tag; }
  TextOffset GetTextOffset() const { return mOffset; }
  void SetTextOffset(TextOffset offset) { mOffset = offset; }
  TextEdge GetTextEdge() const { return mEdgeType; }
  void SetTextEdge(TextEdge edge) { mEdgeType = edge; }

  // Feeds the attributes into a state the caller owns.
  void CalculateHash(kivcore::utility::HashValueMixerState& state) const;

 private:
  bool IsEdgeInUse() const { return mEdgeType != kTextEdge_None; }

  CaptioningColor mForegroundColor;
  CaptioningColor mBackgroundColor;
  CaptioningColor mForegroundEdgeColor;
  float mTextEdgeWidth;
  // A generic family is held as its place in the table of families, so that the usual
  // styles are copied without a string of their own; any other name is shared, unchanged,
  // by the copies of a style (null for the empty name).
  std::int32_t mGenericFamily;  // negative for a name held in mFontName
  std::shared_ptr<const kivcore::UTF16String> mFontName;
  FontStyle mFontStyle;
  float mFontSize;
  bool mUnderlined;
  TextTag mTag;
  TextOffset mOffset;
  TextEdge mEdgeType;
};

class KIVCAPTIONING_API CaptionTextSpan {
 public:
  // A span's text is a line or less, too long for the string's own buffer but small enough
  // for the small-block pools, which the general heap would make dearer to fill and to free.
  using SpanString =
      std::basic_string<kivcore::UTF16Char, std::char_traits<kivcore::UTF16Char>,
                        kivcore::allocator::STLAllocator<kivcore::UTF16Char>>;

  CaptionTextSpan() = default;
  // A run of characters of one style, the text copied once into the span's own string.
  CaptionTextSpan(const kivcore::UTF16Char* text, std::size_t length, const TextSpanAttributes& attributes)
      : mSpanText(text, length), mTextSpanStyleAttributes(attributes) {}
  CaptionTextSpan(const CaptionTextSpan&) = default;
  CaptionTextSpan& operator=(const CaptionTextSpan&) = default;

  bool operator==(const CaptionTextSpan& other) const;
  bool operator!=(const CaptionTextSpan& other) const { return !(*this == other); }
  // Text and attributes only; the line-break flag is not compared.
  bool HasSameContent(const std::shared_ptr<CaptionTextSpan>& other) const;

  kivcore::UTF16String GetSpanText() const { return kivcore::UTF16String(mSpanText.data(), mSpanText.size()); }
  // The text in place, for readers that go through many spans; valid while the span is
  // unchanged.
  std::u16string_view SpanText() const noexcept { return mSpanText; }
  void SetCaptionText(const kivcore::UTF16String& text) { mSpanText.assign(text.data(), text.size()); }
  // The text from a run of characters, copied once into the span's own string.
  void SetCaptionText(const kivcore::UTF16Char* text, std::size_t length) { mSpanText.assign(text, length); }
  void AppendCaptionText(const kivcore::UTF16String& text) { mSpanText.append(text.data(), text.size()); }
  void AppendCaptionText(kivcore::UTF16Char c) { mSpanText += c; }
  bool IsEmpty() const { return mSpanText.empty(); }

  bool GetIsLineBreak() const { return mIsLineBreak; }
  // The text becomes a single U+000A; the attributes stay.
  void SetIsLineBreak();

  TextSpanAttributes GetTextSpanStyleAttributes() const { return mTextSpanStyleAttributes; }
  const TextSpanAttributes& TextSpanStyleAttributes() const noexcept { return mTextSpanStyleAttributes; }
  void SetTextSpanStyleAttributes(const TextSpanAttributes& attributes) { mTextSpanStyleAttributes = attributes; }

  // index is the span's place in its paragraph, so equal spans at different places differ.
  kivcore::utility::Guid CalculateHash(std::size_t index) const;

 private:
  SpanString mSpanText;
  TextSpanAttributes mTextSpanStyleAttributes;
  bool mIsLineBreak = false;
};

}  // namespace kivcaptioning
