/*
 * Holds one table that ties each style attribute's name to the functions that read and write it.
 * Attribute text goes either into a TTMLStyleInfo or, on the older path, straight into a
 * TextSpanAttributes. For writing, text comes from a style, from a span alone, or from a span
 * compared with the style it inherits; an empty optional means there is nothing to write. Callers
 * get the table as a span and must allow for null functions in its last two rows. The order of
 * rows matters for font style and weight.
 */
#include "ttml/TtmlStyleAttributes.h"

#include <array>

#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlColorsAndLengths.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/write/CaptionXmlWriterText.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using Text = std::optional<UTF16String>;

namespace {

// Case is ignored, so "ITALIC" is read like "italic".
bool Is(const UTF16String& text, const XMLCh* keyword) { return EqualsNoCase(text, keyword); }

// A text of a value that differs from what is inherited, else nothing.
template <class T>
Text IfDiffers(const T& value, const T& inherited, const UTF16String& text) {
  // Only the values decide; the text is already built by the caller and is dropped when they are
  // equal.
  if (value == inherited) return std::nullopt;
  return text;
}

// "italic"/"normal" and their kin: a flag of the style with its two words.
template <bool (TTMLStyleInfo::*Has)() const, bool (TTMLStyleInfo::*Get)() const,
          void (TTMLStyleInfo::*Set)(bool), bool (TextSpanAttributes::*SpanGet)() const, const XMLCh* On,
          const XMLCh* Off>
struct Switch {
  static bool HasIt(const TTMLStyleInfo& s) { return (s.*Has)(); }
  // A word that is neither of the two calls no setter, so the style keeps what it had.
  static void Parse(const UTF16String& t, TTMLStyleInfo& s) {
    if (Is(t, On)) (s.*Set)(true);
    if (Is(t, Off)) (s.*Set)(false);
  }
  static UTF16String Word(bool on) { return on ? On : Off; }
  static UTF16String Print(const TTMLStyleInfo& s) { return Word((s.*Get)()); }
  // A span alone writes just the "on" word. Being off is the default and gives nothing.
  static Text PrintSpan(const TextSpanAttributes& a) { return (a.*SpanGet)() ? Text(On) : std::nullopt; }
  static Text PrintSpanDifference(const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase&) {
    const bool on = (a.*SpanGet)();
    // Without an inherited style the flag counts as off. An upright span under an italic style
    // must therefore say "normal", as silence would leave it italic.
    return IfDiffers(on, inherited && (inherited->*Get)(), Word(on));
  }
};

using Italic = Switch<&TTMLStyleInfo::HasItalicRead, &TTMLStyleInfo::GetItalic, &TTMLStyleInfo::SetItalic,
                      &TextSpanAttributes::IsItalicized, ttml::kItalic, ttml::kNormal>;
using Bold = Switch<&TTMLStyleInfo::HasBoldRead, &TTMLStyleInfo::GetBold, &TTMLStyleInfo::SetBold,
                    &TextSpanAttributes::IsBolded, ttml::kBold, ttml::kNormal>;
using Underline = Switch<&TTMLStyleInfo::HasUnderlinedRead, &TTMLStyleInfo::GetUnderlined,
                         &TTMLStyleInfo::SetUnderlined, &TextSpanAttributes::IsUnderlined, ttml::kUnderline,
                         ttml::kNone>;

// "noUnderline" is read as "none" but never written.
void ParseTextDecoration(const UTF16String& t, TTMLStyleInfo& s) {
  Underline::Parse(t, s);
  if (Is(t, ttml::kNoUnderline)) s.SetUnderlined(false);
}

// An outline is a colour, then after a blank an optional thickness.
struct OutlineText {
  UTF16String color;
  std::optional<UTF16String> thickness;
};

OutlineText SplitOutline(const UTF16String& outline) {
  // Only the first blank splits: "red 2px" gives "red" and "2px", and whatever follows that blank
  // is kept whole as the thickness.
  const std::size_t blank = outline.find(u' ');
  if (blank == UTF16String::npos) return {outline, std::nullopt};
  return {outline.substr(0, blank), outline.substr(blank + 1)};
}

// Without a thickness in pixels or percent an outline is 20 % of the font size.
void ParseTextOutline(const UTF16String& outline, TTMLStyleInfo& s) {
  const OutlineText parts = SplitOutline(outline);
  float width = 20.0f;
  bool inPercent = true;
  if (parts.thickness) {
    LengthUnit unit = kLengthUnit_None;
    const float thickness = ParseLength(*parts.thickness, unit);
    // "black 3px" gives 3 pixels and "black 10%" gives 10 percent. A thickness in cells, or one
    // without a unit, leaves the 20 percent in place.
    if (unit == kLengthUnit_Pixel || unit == kLengthUnit_Percent) {
      width = thickness;
      inPercent = unit == kLengthUnit_Percent;
    }
  }
  s.SetEdgeData(ParseColor(parts.color), width, inPercent);
}

// The defaults also stand for the edge of a missing inherited style: transparent and 0 pixels
// wide.
struct Edge {
  CaptioningColor color = kCaptioningColor_Transparent;
  float width = 0.0f;
  bool inPercent = false;
};

Edge EdgeOf(const TTMLStyleInfo& s) {
  Edge e;
  s.GetEdgeData(e.color, e.width, e.inPercent);
  return e;
}

// The vertical size of one or two lengths; cells count as 100 % each.
void ParseFontSize(const UTF16String& t, TTMLStyleInfo& s) {
  float first = 0.0f;
  float second = 0.0f;
  LengthUnit unit = kLengthUnit_None;
  // A failed read may have left a unit behind, so it is reset to reach the 18 pixel default below.
  if (!ParseLengthPair(t, first, second, unit)) unit = kLengthUnit_None;
  switch (unit) {
    case kLengthUnit_Pixel: s.SetFontSize(second, false); break;
    case kLengthUnit_Percent: s.SetFontSize(second, true); break;
    // A size of 1.5 cells is stored as 150 percent.
    case kLengthUnit_Cell: s.SetFontSize(second * 100.0f, true); break;
    case kLengthUnit_None: s.SetFontSize(18.0f, false); break;
  }
}

// A style's font size in whole pixels; 18 where there is none or no grid to measure
// percent against.
int InheritedPixelSize(const TTMLStyleInfo* s, const SpanSizeBase& base) {
  if (!s) return 18;
  bool inPercent = false;
  const float size = s->GetFontSize(inPercent);
  if (!inPercent) return Half(size);
  // Percent is measured against the height of one grid row: with a frame height of 1080 and 15
  // rows a row is 72 pixels, so 50 percent passes 36 to Half. Testing the rows first avoids a
  // division by zero.
  return base.rows > 0 ? Half(size * (base.frameHeight / float(base.rows)) / 100.0f) : 18;
}

// Pixels and percent as read; "normal" and cells are 150 %.
void ParseLineHeight(const UTF16String& t, TTMLStyleInfo& s) {
  LengthUnit unit = kLengthUnit_None;
  const float height = ParseLength(t, unit);
  if (unit == kLengthUnit_Pixel) {
    s.SetLineHeight(height, false);
  } else if (unit == kLengthUnit_Percent) {
    s.SetLineHeight(height, true);
  } else {
    // The keyword itself is not kept: a style read with "normal" is later printed as 150 in
    // percent.
    s.SetLineHeight(150.0f, true);
  }
}

// The older reading path's outline: a thickness only in pixels, 2 where none is given, and
// a uniform edge only for a colour that shows.
void ApplyTextOutline(const UTF16String& outline, TextSpanAttributes& font) {
  const OutlineText parts = SplitOutline(outline);
  float width = 0.0f;
  if (parts.thickness) {
    LengthUnit unit = kLengthUnit_None;
    width = ParseLength(*parts.thickness, unit);
    // A negative thickness or one in another unit does not reach the span's edge width here.
    if (width >= 0.0f && unit == kLengthUnit_Pixel) font.SetTextEdgeWidth(width);
  }
  const CaptioningColor edge = ParseColor(parts.color);
  font.SetForegroundEdgeColor(edge, 2.0f);
  if (edge.Alpha() != 0.0f) {
    // A width of 0 stands for a missing thickness and for "0px" alike, so "red" and "red 0px" both
    // get 2. For a transparent colour neither this width nor the uniform edge is set.
    if (width == 0.0f) font.SetTextEdgeWidth(2.0f);
    font.SetTextEdge(TextSpanAttributes::kTextEdge_Uniform);
  }
}

// Only a pixel size reaches a span on the older path.
void ApplyFontSize(const UTF16String& t, TextSpanAttributes& font) {
  LengthUnit unit = kLengthUnit_None;
  const float size = ParseLength(t, unit);
  if (unit == kLengthUnit_Pixel) font.SetFontSize(size);
}

void ApplyTextDecoration(const UTF16String& t, TextSpanAttributes& font) {
  // Other words leave the span's underline as it was.
  if (Is(t, ttml::kUnderline)) font.SetUnderlined(true);
  if (Is(t, ttml::kNoUnderline) || Is(t, ttml::kNone)) font.SetUnderlined(false);
}

// Italic and bold share the font style; the table applies the style before the weight.
void ApplyFontStyle(const UTF16String& t, TextSpanAttributes& font) {
  // "normal" is not acted on, so it does not take back a style the span already has. Setting
  // italic replaces the whole font style, bold included.
  if (Is(t, ttml::kItalic)) font.SetFontStyle(TextSpanAttributes::kFontStyle_Italic);
}
void ApplyFontWeight(const UTF16String& t, TextSpanAttributes& font) {
  if (!Is(t, ttml::kBold)) return;
  // Looks at the style set so far: italic followed by bold gives bold italic. Were the weight
  // applied first, ApplyFontStyle would overwrite the bold with plain italic.
  font.SetFontStyle(font.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic ? TextSpanAttributes::kFontStyle_BoldItalic
                                                                                 : TextSpanAttributes::kFontStyle_Bold);
}

// In each row, after the name, come: whether a style has the attribute, reading into a style,
// printing a style, applying to a span, a flag, printing a span alone, and printing a span against
// its inherited style. Line height has no span functions, and text alignment has no style printer
// either, so these pointers must be tested before a call. The array size must be kept equal to the
// number of rows, as missing ones would be filled with empty entries.
const std::array<StyleAttribute, 10> kStyleAttributes{{
    {ttml::kColor, [](const TTMLStyleInfo& s) { return s.HasForegroundColorRead(); },
     [](const UTF16String& t, TTMLStyleInfo& s) { s.SetForegroundColor(ParseColor(t)); },
     [](const TTMLStyleInfo& s) { return ColorToHexString(s.GetForegroundColor()); },
     [](const UTF16String& t, TextSpanAttributes& a) { a.SetForegroundColor(ParseColor(t)); }, true,
     [](const TextSpanAttributes& a) -> Text {
       // White is the colour a span has without any attribute, so it is left out here. The
       // comparison below writes it when the inherited style has another colour, for otherwise the
       // text would take that one.
       if (a.GetForegroundColor() == kCaptioningColor_White) return std::nullopt;
       return ColorToHexString(a.GetForegroundColor());
     },
     [](const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase&) {
       return IfDiffers(a.GetForegroundColor(), inherited ? inherited->GetForegroundColor() : kCaptioningColor_White,
                        ColorToHexString(a.GetForegroundColor()));
     }},
    {ttml::kBackgroundColor, [](const TTMLStyleInfo& s) { return s.HasBackgroundColorRead(); },
     [](const UTF16String& t, TTMLStyleInfo& s) { s.SetBackgroundColor(ParseColor(t)); },
     [](const TTMLStyleInfo& s) { return ColorToHexString(s.GetBackgroundColor()); },
     [](const UTF16String& t, TextSpanAttributes& a) { a.SetBackgroundColor(ParseColor(t)); }, true,
     [](const TextSpanAttributes& a) -> Text {
       // Any colour with zero alpha counts as no background, whatever its other parts. The
       // comparison below looks at the whole colour instead.
       if (a.GetBackgroundColor().Alpha() == 0.0f) return std::nullopt;
       return ColorToHexString(a.GetBackgroundColor());
     },
     [](const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase&) {
       return IfDiffers(a.GetBackgroundColor(),
                        inherited ? inherited->GetBackgroundColor() : kCaptioningColor_Transparent,
                        ColorToHexString(a.GetBackgroundColor()));
     }},
    {ttml::kTextOutline, [](const TTMLStyleInfo& s) { return s.HasEdgeRead(); }, &ParseTextOutline,
     [](const TTMLStyleInfo& s) {
       // Colour and width are read together, as both go into one attribute value in the form that
       // SplitOutline takes apart.
       const Edge e = EdgeOf(s);
       return ColorToHexString(e.color) + u" " + FormatLength(e.width, e.inPercent);
     },
     &ApplyTextOutline, true,
     [](const TextSpanAttributes& a) -> Text {
       // An outline needs both a colour that shows and a width above 0; lacking either, nothing is
       // written.
       if (a.GetForegroundEdgeColor().Alpha() == 0.0f || a.GetTextEdgeWidth() <= 0.0f) return std::nullopt;
       return ColorToHexString(a.GetForegroundEdgeColor()) + u" " + FloatText(a.GetTextEdgeWidth()) + u"px";
     },
     [](const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase&) -> Text {
       // With no inherited style, a transparent edge of width 0 matches the default Edge and gives
       // nothing.
       const Edge e = inherited ? EdgeOf(*inherited) : Edge{};
       // A width in percent never equals a span's width in pixels.
       if (a.GetForegroundEdgeColor() == e.color && a.GetTextEdgeWidth() == e.width && !e.inPercent) {
         return std::nullopt;
       }
       return ColorToHexString(a.GetForegroundEdgeColor()) + u" " +
              FormatLength(a.GetTextEdgeWidth(), kPositionType_Pixels);
     }},
    {ttml::kFontFamily, [](const TTMLStyleInfo& s) { return !s.GetFontFamily().empty(); },
     [](const UTF16String& t, TTMLStyleInfo& s) { s.SetFontFamily(t); },
     [](const TTMLStyleInfo& s) { return s.GetFontFamily(); },
     [](const UTF16String& t, TextSpanAttributes& a) { a.SetFontName(t); }, true,
     [](const TextSpanAttributes& a) -> Text {
       // The default family goes unwritten here; against an inherited style it is written whenever
       // that style names another.
       if (a.GetFontName() == TextSpanAttributes::kFontFamily_Default) return std::nullopt;
       return a.GetFontName();
     },
     [](const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase&) {
       // An inherited style with an empty family is compared as it is, not replaced by the
       // default, so a span with a named font then writes its name.
       const UTF16String family =
           inherited ? inherited->GetFontFamily() : UTF16String(TextSpanAttributes::kFontFamily_Default);
       return IfDiffers(a.GetFontName(), family, a.GetFontName());
     }},
    {ttml::kFontSize,
     [](const TTMLStyleInfo& s) {
       bool inPercent = false;
       // There is no separate flag for having been read: a size above 0 counts as present. The
       // unit is fetched only because the getter demands it.
       return s.GetFontSize(inPercent) > 0.0f;
     },
     &ParseFontSize,
     [](const TTMLStyleInfo& s) {
       bool inPercent = false;
       // The getter fills inPercent, so it needs a statement of its own. Inside the FormatLength
       // call the flag could be evaluated before it was set.
       const float size = s.GetFontSize(inPercent);
       return FormatLength(size, inPercent);
     },
     &ApplyFontSize, true,
     [](const TextSpanAttributes& a) -> Text {
       // A size of 0 or less means the span sets none.
       if (a.GetFontSize() <= 0.0f) return std::nullopt;
       return FloatText(a.GetFontSize()) + u"px";
     },
     [](const TextSpanAttributes& a, const TTMLStyleInfo* inherited, const SpanSizeBase& base) {
       // Compared and written in whole pixels, so a difference that Half removes writes nothing.
       // Without an inherited style a span of 18 pixels matches the default and stays silent.
       const int size = Half(a.GetFontSize());
       return IfDiffers(size, InheritedPixelSize(inherited, base), Decimal(size) + u"px");
     }},
    {ttml::kTextDecoration, &Underline::HasIt, &ParseTextDecoration, &Underline::Print, &ApplyTextDecoration, true,
     &Underline::PrintSpan, &Underline::PrintSpanDifference},
    {ttml::kFontStyle, &Italic::HasIt, &Italic::Parse, &Italic::Print, &ApplyFontStyle, true, &Italic::PrintSpan,
     &Italic::PrintSpanDifference},
    {ttml::kFontWeight, &Bold::HasIt, &Bold::Parse, &Bold::Print, &ApplyFontWeight, true, &Bold::PrintSpan,
     &Bold::PrintSpanDifference},
    {ttml::kLineHeight,
     [](const TTMLStyleInfo& s) {
       bool inPercent = false;
       // As with the font size, a height above 0 is what counts as present.
       return s.GetLineHeight(inPercent) > 0.0f;
     },
     &ParseLineHeight,
     [](const TTMLStyleInfo& s) {
       bool inPercent = false;
       // Read before the return for the same reason as the font size: the call sets the unit that
       // FormatLength then needs.
       const float height = s.GetLineHeight(inPercent);
       return FormatLength(height, inPercent);
     },
     nullptr, false, nullptr, nullptr},
    // A style's own alignment is read but not written: written documents align through
    // their regions and paragraphs.
    {ttml::kTextAlign, [](const TTMLStyleInfo& s) { return s.HasTextAlignment(); },
     [](const UTF16String& t, TTMLStyleInfo& s) { (void)ReadTextAlignment(t, s); }, nullptr, nullptr, false,
     nullptr, nullptr},
}};

}  // namespace

// A view of the static table, not a copy. Code applying the attributes to a span should go through
// it from front to back, so that bold finds an italic already set.
std::span<const StyleAttribute> GetStyleAttributes() { return kStyleAttributes; }

}  // namespace kivcaptioning
