#pragma once
// Builders shared by the caption model tests.
#include <memory>
#include <ostream>
#include <string>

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

inline Position AtCell(int column, int row, int columns, int rows) {
  return Position(boost::rational<int>(column, columns), boost::rational<int>(row, rows));
}

// A one-span line of the given width (text of that many 'x', at most 1000), height, anchor
// and alignment.
inline std::shared_ptr<CaptionTextParagraph> MakeLine(
    int width, int height = 1, ParagraphStyleAttributes::AnchorID anchor = ParagraphStyleAttributes::kAnchorID_Unset,
    ParagraphStyleAttributes::TextAlignmentType alignment = ParagraphStyleAttributes::kTextAlignment_Left) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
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

}  // namespace kivcaptioning::testutil
