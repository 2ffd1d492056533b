// Caption-wide span styling, font sizes with the restacking they need, and the style
// changes of a move between stream formats.
#include <cstdint>

#include "kivcaptioning/Caption.h"
#include "kivcore/Numeric.h"
#include "model/GridAnchor.h"
#include "model/GridFraction.h"

namespace kivcaptioning {

namespace {

using kivcore::numeric::TruncateToInt;

// Applies change to a copy of every non-null span's style and writes it back.
template <class Change>
void ForEachSpanStyle(CaptionTextParagraph& paragraph, Change change) {
  // The walk runs over a copy of the list, but the copied pointers still lead to the paragraph's
  // own spans, so writing a style back through them changes the paragraph.
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    if (!span) continue;
    TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
    change(attributes);
    span->SetTextSpanStyleAttributes(attributes);
  }
}

template <class Change>
void ForEachSpanStyle(const Caption::ParagraphStore& paragraphs, Change change) {
  // Dereferencing the entry selects the single-paragraph overload, so null paragraphs are skipped
  // here and null spans there.
  for (const auto& paragraph : paragraphs) {
    if (paragraph) ForEachSpanStyle(*paragraph, change);
  }
}

// The colour comes in by value, so a caller's colour, such as the one captured by the setters'
// lambdas, stays the same from span to span.
CaptioningColor WithAlpha(CaptioningColor color, float alpha) {
  color.SetAlpha(alpha);
  return color;
}

}  // namespace

// Caption-wide setters

void Caption::SetForegroundColor(CaptioningColor color, bool keepAlpha) {
  // With keepAlpha each span keeps its own opacity: an opaque colour applied to a span at alpha
  // 0.5 ends at 0.5, and to one at 0.25 at 0.25.
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    a.SetForegroundColor(keepAlpha ? WithAlpha(color, a.GetForegroundColor().Alpha()) : color);
  });
  // Neighbours that differed only in the changed attribute can now have equal styles, so the
  // setters in this section end by packing. Packing can drop spans, so fetch span pointers and
  // indexes again after any of these calls.
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetBackgroundColor(CaptioningColor color, bool keepAlpha) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    a.SetBackgroundColor(keepAlpha ? WithAlpha(color, a.GetBackgroundColor().Alpha()) : color);
  });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetForegroundOpacity(float opacity) {
  ForEachSpanStyle(mCaptionTextParagraphs,
                   [&](TextSpanAttributes& a) { a.SetForegroundColor(WithAlpha(a.GetForegroundColor(), opacity)); });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetBackgroundOpacity(float opacity) {
  ForEachSpanStyle(mCaptionTextParagraphs,
                   [&](TextSpanAttributes& a) { a.SetBackgroundColor(WithAlpha(a.GetBackgroundColor(), opacity)); });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetForegroundEdgeColor(CaptioningColor color, bool keepAlpha, float width) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    // Under keepAlpha a span whose edge colour is transparent gets the new colour at alpha 0,
    // which creates no edge. The width counts only for a span that has no edge in use yet; an
    // existing edge keeps its width.
    a.SetForegroundEdgeColor(keepAlpha ? WithAlpha(color, a.GetForegroundEdgeColor().Alpha()) : color, width);
  });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetForegroundEdgeOpacity(float opacity, const CaptioningColor& defaultColor, float width) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    // Colour and width are worked on as copies because one call has to hand both back. For a span
    // with width 0 and a transparent edge colour, opacity 0.5 and width 2 give defaultColor at
    // alpha 0.5 and a width of 2.
    CaptioningColor c = a.GetForegroundEdgeColor();
    float w = a.GetTextEdgeWidth();
    // A span without an edge gets the given width, and the default colour when its own
    // edge colour is invisible.
    if (w == 0.0f) {
      w = width;
      if (c.Alpha() == 0.0f) c = defaultColor;
    }
    // An opacity of 0 makes this call switch off an edge in use instead of storing the width, so
    // fading the edge out also removes it.
    a.SetForegroundEdgeColor(WithAlpha(c, opacity), w);
  });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetTextEdgeWidth(float width, const CaptioningColor& color) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    // The colour has to go in before the width. SetTextEdgeWidth alone would make the span's
    // transparent colour opaque and show whatever colour was stored there, and the colour passed
    // in would be lost. Spans that already have an edge or a visible edge colour keep their
    // colour.
    if (width > 0.0f && a.GetTextEdge() == TextSpanAttributes::kTextEdge_None &&
        a.GetForegroundEdgeColor().Alpha() == 0.0f) {
      a.SetForegroundEdgeColor(color, width);
    }
    a.SetTextEdgeWidth(width);
  });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetBold(bool bold) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) { a.SetBolded(bold); });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetItalic(bool italic) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) { a.SetItalicized(italic); });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetUnderlined(bool underlined) {
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) { a.SetUnderlined(underlined); });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetFontFamily(const kivcore::UTF16String& name) {
  // SetFontName recognises the generic family names, so both those and real font names can be
  // passed.
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) { a.SetFontName(name); });
  PackCaptionSpansWithMatchingStyle();
}

// Font sizes

void Caption::SetFontSize(StreamFormat format, float size, float factor, int columns, int rows) {
  const std::int64_t topRow = GetTopPosition(format);
  std::size_t s = 0;
  while (s < mCaptionTextParagraphs.size()) {
    // The rectangle is read before any font changes, because the free-positioned case below needs
    // the block's old top and height.
    kivcore::geom::RectT<int> rect;
    std::size_t last = SIZE_MAX;
    GetTextBlockRect(s, columns, rows, rect, last);
    // A null entry has no block; stepping past it keeps the walk finite.
    if (last == SIZE_MAX) {
      ++s;
      continue;
    }

    std::int64_t height = 0;
    auto anchor = ParagraphStyleAttributes::kAnchorID_Unset;
    for (std::size_t i = s; i <= last; ++i) {
      const auto& paragraph = mCaptionTextParagraphs[i];
      if (!paragraph) continue;
      ForEachSpanStyle(*paragraph, [size, factor](TextSpanAttributes& attributes) {
        // A positive size wins over factor. Scaled sizes are rounded to whole numbers: 30 times
        // 0.75 is 22.5, and adding 0.5 before truncating gives 23. If neither value is positive
        // the fonts stay as they are, but the block is still measured and stacked again.
        if (size > 0.0f) {
          attributes.SetFontSize(size);
        } else if (factor > 0.0f) {
          attributes.SetFontSize(static_cast<float>(TruncateToInt<int>(attributes.GetFontSize() * factor + 0.5f)));
        }
      });
      // This must follow the font change, since the height may depend on it: in a Teletext
      // paragraph, going from size 40 to 80 raises the height from 1 row to 2. The sum and the
      // stacking below both use the refreshed value.
      paragraph->UpdateLineWidthAndHeightFromText(format, columns, rows);
      height += paragraph->GetParagraphLineHeight();
      const auto own = paragraph->GetParagraphStyleAttributes().GetAnchorID();
      // The first paragraph in the block with a set anchor decides for the whole block.
      if (anchor == ParagraphStyleAttributes::kAnchorID_Unset) anchor = own;
    }

    // An anchor that matches neither branch leaves the block starting at row 0.
    std::int64_t top = 0;
    if (detail::IsGridAnchor(anchor)) {
      top = detail::AnchoredBlockTop(anchor, height, rows, topRow);
    } else if (anchor == ParagraphStyleAttributes::kAnchorID_FreePositioned) {
      // Around the old block's centre, kept inside the rows.
      top = (rect.height - height) / 2 + rect.top;
      // For an old top of 10 and a height growing from 2 to 4, the line above gives (2 - 4) / 2 +
      // 10 = 9. The bottom limit comes first and topRow last, so a block too tall for the space
      // starts at topRow and runs over at the bottom.
      if (top + height > rows) top = rows - height;
      if (top < topRow) top = topRow;
    }

    for (std::size_t i = s; i <= last; ++i) {
      const auto& paragraph = mCaptionTextParagraphs[i];
      if (!paragraph) continue;
      // Only Y is replaced, so each paragraph keeps its horizontal place.
      Position position = paragraph->GetCaptionPosition();
      position.SetY(detail::GridFraction(top, rows));
      paragraph->SetCaptionPosition(position);
      // Each paragraph starts where the one before it ends; null entries take up no rows.
      top += paragraph->GetParagraphLineHeight();
    }
    s = last + 1;
  }
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetOpenCaptionFontSizes(StreamFormat format, int columns, int rows, int frameWidth, int frameHeight) {
  if (IsOpenCaptions(format)) return;
  // Zero sizes would divide by zero and snap positions over an empty frame.
  if (columns == 0 || rows == 0 || frameWidth == 0 || frameHeight == 0) return;
  // This is the height of one row in frame units: 1080 over 15 rows gives 72, and with a ratio of
  // 1.5 a font size of 48.
  float rowHeight = static_cast<float>(frameHeight) / static_cast<float>(rows);
  if (IsOpenEBUSubtitling(format)) rowHeight *= static_cast<float>(GetOpenEbuLineHeight(columns, rows));

  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    float ratio = paragraph->GetParagraphStyleAttributes().GetLineHeightToTextRatio();
    // The negated test also catches NaN, which a plain comparison with zero or less would let
    // through.
    if (!(ratio > 0.0f)) ratio = 1.5f;
    const float fontSize = rowHeight / ratio;
    const Position old = paragraph->GetCaptionPosition();
    // Both coordinates pass through whole frame units and back into fractions, so the stored
    // position lands on the frame's grid.
    paragraph->SetCaptionPosition(
        Position(detail::GridFraction(ValueWithScale(old.GetX(), frameWidth, true), frameWidth),
                 detail::GridFraction(ValueWithScale(old.GetY(), frameHeight, true), frameHeight)));
    // The line width is still in columns here and becomes frame units: 16 of 32 columns in a 1920
    // wide frame give 960. Converting to float first keeps the division from truncating to 0.
    const float width = static_cast<float>(paragraph->GetParagraphLineWidth()) / static_cast<float>(columns) *
                            static_cast<float>(frameWidth) +
                        0.5f;
    // Dividing by 40 turns the target size into a factor on the closed sizes 40 and 80. A target
    // of 48 gives 1.2, so 40 becomes 48 and a double-height 80 becomes 96.
    paragraph->ResizeOpenTextSize(fontSize / 40.0f, TruncateToInt<int>(width));
  }
}

// Format changes

void Caption::UpdateStyles(StreamFormat from, StreamFormat to) {
  if (IsOpenCaptions(to)) return;
  if (IsEbuN19(from) && IsEbuN19(to)) return;
  if (IsCEA708(from) && IsCEA708(to)) return;
  // This exemption runs one way: CEA-608 to CEA-708 leaves the styles alone, while CEA-708 to
  // CEA-608 goes on to the colour conversion.
  if (IsCEA608(from) && (IsCEA608(to) || IsCEA708(to))) return;

  const bool fromOpen = IsOpenCaptions(from);
  const kivcore::UTF16String defaultFont =
      TextSpanAttributes::GetGenericUIFontName(TextSpanAttributes::kFontFamily_Default);
  ForEachSpanStyle(mCaptionTextParagraphs, [&](TextSpanAttributes& a) {
    a.SetForegroundColor(a.GetForegroundColor().GetAsLegalColor(to, CaptioningColor::kColorType_Foreground));
    a.SetBackgroundColor(a.GetBackgroundColor().GetAsLegalColor(to, CaptioningColor::kColorType_Background));
    // Colours are converted for closed sources too; the edge and font changes below apply only
    // when leaving an open format.
    if (!fromOpen) return;
    // A zero width also makes an edge in use transparent and clears its type.
    a.SetTextEdgeWidth(0.0f);
    // Closed formats know only the generic families.
    if (!TextSpanAttributes::IsGenericFontName(a.GetFontName())) a.SetFontName(defaultFont);
  });
  PackCaptionSpansWithMatchingStyle();
}

void Caption::SetSRTAndVTTDefaultStyle(bool clearBoundingBoxes) {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    if (clearBoundingBoxes) paragraph->SetCaptionBoundingBox(kivcore::geom::RectT<float>(0.0f, 0.0f, 0.0f, 0.0f));
    // Assigning a fresh object resets every style attribute at once, including font, size, edge
    // and tag. All spans of a paragraph then match, so the packing below can join them.
    ForEachSpanStyle(*paragraph, [](TextSpanAttributes& a) { a = TextSpanAttributes(); });
  }
  PackCaptionSpansWithMatchingStyle();
}

}  // namespace kivcaptioning
