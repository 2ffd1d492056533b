/*
 * Builds small captions for tests and reads their layout back in a form that can be compared.
 * Spans are made first and wrapped in paragraphs; a test then places the paragraphs as fractions
 * of a grid, runs an operation of the model, and turns the fractions back into cells or takes a
 * snapshot of the whole caption. The builders return shared pointers, so a test can keep hold of a
 * paragraph it has appended and look at it afterwards.
 */
#pragma once
// Builders shared by the caption model tests.
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kivcaptioning/Caption.h"

namespace kivcaptioning::testutil {

inline std::shared_ptr<CaptionTextSpan> MakeSpan(const kivcore::UTF16String& text, float fontSize = 40.0f) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  TextSpanAttributes attributes;
  attributes.SetFontSize(fontSize);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

// A span whose default style (font size 40) is changed by change(TextSpanAttributes&).
template <class Change>
std::shared_ptr<CaptionTextSpan> MakeStyledSpan(const kivcore::UTF16String& text, Change change) {
  // The attributes are fetched, changed and set again as a whole, so whatever change leaves alone
  // keeps the value MakeSpan gave it.
  auto span = MakeSpan(text);
  TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
  change(attributes);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

// A paragraph of the given spans with an anchor; sizes stay unset.
inline std::shared_ptr<CaptionTextParagraph> MakeParagraph(
    std::initializer_list<std::shared_ptr<CaptionTextSpan>> spans,
    ParagraphStyleAttributes::AnchorID anchor = ParagraphStyleAttributes::kAnchorID_Unset) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
  ParagraphStyleAttributes style;
  style.SetAnchorID(anchor);
  paragraph->SetParagraphStyleAttributes(style);
  return paragraph;
}

// Places are exact fractions: column 12 of 32 is 3/8, so equal places compare equal whatever grid
// they were written on. A grid side of zero throws boost::bad_rational.
inline Position AtCell(int column, int row, int columns, int rows) {
  return Position(boost::rational<int>(column, columns), boost::rational<int>(row, rows));
}

// A one-span line of the given width (text of that many 'x', at most 1000), height, anchor
// and alignment.
inline std::shared_ptr<CaptionTextParagraph> MakeLine(
    int width, int height = 1, ParagraphStyleAttributes::AnchorID anchor = ParagraphStyleAttributes::kAnchorID_Unset,
    ParagraphStyleAttributes::TextAlignmentType alignment = ParagraphStyleAttributes::kTextAlignment_Left) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  // Only the text length is cut to 0..1000. A width of INT_MAX makes 1000 characters, yet the
  // paragraph is given INT_MAX itself, so tests can use extreme widths without building huge
  // strings.
  const int length = width < 0 ? 0 : (width > 1000 ? 1000 : width);
  paragraph->AppendCaptionTextSpan(MakeSpan(kivcore::UTF16String(static_cast<std::size_t>(length), u'x')));
  paragraph->SetParagraphLineWidth(width);
  paragraph->SetParagraphLineHeight(height);
  ParagraphStyleAttributes style;
  style.SetAnchorID(anchor);
  style.SetTextAlignment(alignment);
  paragraph->SetParagraphStyleAttributes(style);
  return paragraph;
}

inline ParagraphStyleAttributes::AnchorID AnchorOf(const std::shared_ptr<CaptionTextParagraph>& paragraph) {
  return paragraph->GetParagraphStyleAttributes().GetAnchorID();
}

struct Cell {
  int column;
  int row;
  bool operator==(const Cell&) const = default;
};

inline Cell CellOf(const std::shared_ptr<CaptionTextParagraph>& paragraph, int columns, int rows) {
  const Position p = paragraph->GetCaptionPosition();
  return {ValueWithScale(p.GetX(), columns, true), ValueWithScale(p.GetY(), rows, true)};
}

inline std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  return out << "(" << cell.column << ", " << cell.row << ")";
}

// What the layout operations change in a paragraph, to compare a caption before and after.
struct ParagraphLayout {
  Position position;
  int width = 0;
  int height = 0;
  ParagraphStyleAttributes::AnchorID anchor = ParagraphStyleAttributes::kAnchorID_Unset;
  kivcore::UTF16String text;
  std::vector<float> fontSizes;
  bool operator==(const ParagraphLayout&) const = default;
};

inline std::vector<ParagraphLayout> LayoutOf(const Caption& caption) {
  std::vector<ParagraphLayout> layout;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    // Null entries are left out, so an index into the result can differ from the paragraph's index
    // in the caption.
    if (!paragraph) continue;
    ParagraphLayout entry;
    entry.position = paragraph->GetCaptionPosition();
    entry.width = paragraph->GetParagraphLineWidth();
    entry.height = paragraph->GetParagraphLineHeight();
    entry.anchor = AnchorOf(paragraph);
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      if (!span) continue;
      // Span texts are joined with nothing between them, so a moved span boundary alone is not
      // seen; a changed number of spans is, as each non-null span adds a font size.
      entry.text += span->GetSpanText();
      entry.fontSizes.push_back(span->GetTextSpanStyleAttributes().GetFontSize());
    }
    layout.push_back(entry);
  }
  return layout;
}

}  // namespace kivcaptioning::testutil
