#include "display/CaptionModelBuilders.h"

#include <algorithm>
#include <array>

#include "kivcaptioning/CaptioningRenderableModelEditor.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;
using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;

namespace {

// The caption on screen at `time`, or null.
std::shared_ptr<Caption> CaptionOnScreen(const std::shared_ptr<CaptionList>& list, const TickTime& time) {
  if (!list) return nullptr;
  TickTime key = time;
  std::shared_ptr<Caption> caption;
  if (!list->GetCaption(key, caption) || !caption || caption->GetEndTime() < time) return nullptr;
  return caption;
}

// Only the caption at the requested time is shown, so a model passed in starts, as a fresh
// one does, from the default pen and a new, empty window 0: what an earlier call left there
// would make a reused model hash otherwise than a fresh one showing the same screen.
void StartFromEmptyScreen(const ModelPtr& model) {
  CaptioningRenderableModelEditor editor(model);
  editor.GetTextAttributes() = TextAttributes();
  editor.DeleteWindow(0);  // no longer the current window either
  model->DefineWindow(0);
}

// Window 0 shown and current, with the builders' transparent background and white text.
void StartLayout(CaptioningRenderableModelEditor& editor, CaptioningRenderableModel& model) {
  if (const auto window = model.GetWindow(0)) window->SetVisible(true);
  editor.SetCurrentWindow(0);
  editor.SetPaintingStyleValid(true);
  editor.SetBackgroundColor(kCaptioningColor_Transparent);
  editor.SetForegroundColor(kCaptioningColor_White);
  editor.SetWindowFillColor(kCaptioningColor_Transparent);
}

// A fraction of a grid side as a whole cell; a grid without that side has only cell 0.
int GridCell(const boost::rational<int>& fraction, int cells) {
  return cells < 1 ? 0 : ValueWithScale(fraction, cells, true);
}

struct FontFamilyName {
  const kivcore::UTF16String* name;
  TextAttributes::GenericFontFamilyID family;
};

// In the order a span's font name is tested; the default family keeps the pen's.
const std::array<FontFamilyName, 7> kFontFamilyNames{{
    {&TextSpanAttributes::kFontFamily_Default, TextAttributes::kGenericFontFamily_Default},
    {&TextSpanAttributes::kFontFamily_MonospacedWithSerifs, TextAttributes::kGenericFontFamily_MonospacedWithSerifs},
    {&TextSpanAttributes::kFontFamily_ProportionalWithSerifs,
     TextAttributes::kGenericFontFamily_ProportionalWithSerifs},
    {&TextSpanAttributes::kFontFamily_MonospacedWithoutSerifs,
     TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs},
    {&TextSpanAttributes::kFontFamily_ProportionalWithoutSerifs,
     TextAttributes::kGenericFontFamily_ProportionalWithoutSerifs},
    {&TextSpanAttributes::kFontFamily_Casual, TextAttributes::kGenericFontFamily_Casual},
    {&TextSpanAttributes::kFontFamily_Cursive, TextAttributes::kGenericFontFamily_Cursive},
}};

// A name matches a family by the family's own name or by its interface font; no match
// (small capitals included) gives the default family.
TextAttributes::GenericFontFamilyID FontFamilyOf(const kivcore::UTF16String& fontName,
                                                 TextAttributes::GenericFontFamilyID pen) {
  for (const FontFamilyName& entry : kFontFamilyNames) {
    if (fontName == *entry.name || fontName == TextSpanAttributes::GetGenericUIFontName(*entry.name)) {
      return entry.family == TextAttributes::kGenericFontFamily_Default ? pen : entry.family;
    }
  }
  return TextAttributes::kGenericFontFamily_Default;
}

// The cell style of one span: its colours become the pen's (and stay for later spans); size,
// family, italics and underline apply to this span only.
TextAttributes SpanCellAttributes(CaptioningRenderableModelEditor& editor, const TextSpanAttributes& span,
                                  int baseRows) {
  editor.SetBackgroundColor(span.GetBackgroundColor());
  editor.SetForegroundColor(span.GetForegroundColor());
  TextAttributes attributes = editor.GetTextAttributes();
  attributes.SetRowsUsed(span.GetFontSize() > 50.0f ? baseRows * 2 : baseRows);
  attributes.SetGenericFontFamilyID(FontFamilyOf(span.GetFontName(), attributes.GetGenericFontFamilyID()));
  if (span.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic ||
      span.GetFontStyle() == TextSpanAttributes::kFontStyle_BoldItalic) {
    attributes.SetItalic(true);
  }
  attributes.SetUnderlined(span.IsUnderlined());
  return attributes;
}

void LayOutGridParagraph(CaptioningRenderableModelEditor& editor, const CaptioningRenderableModel& model,
                         const CaptionTextParagraph& paragraph, int baseRows) {
  const Position position = paragraph.GetCaptionPosition();
  const int column = GridCell(position.GetX(), model.GetMaxColumns());
  int row = GridCell(position.GetY(), model.GetMaxRows());
  editor.SetPenXLocation(0);
  editor.SetPenYLocation(0);
  editor.SetPenXLocation(column);
  editor.SetPenYLocation(row);
  // The rows the current line takes: double-height text pushes the next line further down.
  int lineRows = baseRows;
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    if (!span) continue;
    // A line break is no character: the text after it starts the next line.
    if (span->GetIsLineBreak()) {
      row += lineRows;
      lineRows = baseRows;
      editor.SetPenXLocation(column);
      editor.SetPenYLocation(row);
      continue;
    }
    const TextAttributes attributes = SpanCellAttributes(editor, span->GetTextSpanStyleAttributes(), baseRows);
    lineRows = std::max(lineRows, attributes.GetRowsUsed());
    const std::u16string_view text = span->SpanText();
    editor.SetCharacters(text.data(), text.size(), attributes);
  }
}

}  // namespace

void GetModelFromTeletextCaptions(const CaptionTrackList& tracks, const TickTime& time, StreamFormat format,
                                  ModelPtr& model, int rows, int columns) {
  const auto list = tracks.GetCaptionList(format);
  if (!model) {
    model = std::make_shared<CaptioningRenderableModel>();
    model->SetStreamFormat(format);
    if (list) {
      const CaptioningMetadata metadata = list->GetMetadata();
      model->SetMaxRows(rows < 1 ? metadata.GetMaxNumberOfRow() : rows);
      model->SetMaxColumns(columns < 1 ? metadata.GetMaxCharactersInRow() : columns);
    }
  }
  StartFromEmptyScreen(model);
  const auto caption = CaptionOnScreen(list, time);
  if (!caption) return;

  CaptioningRenderableModelEditor editor(model);
  StartLayout(editor, *model);
  const int baseRows = IsOpenEBUSubtitling(format) ? GetOpenEbuLineHeight(columns, rows) : 1;
  for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
    if (paragraph) LayOutGridParagraph(editor, *model, *paragraph, baseRows);
  }
}

void GetModelFromOpenCaptions(const CaptionTrackList& tracks, const TickTime& time, StreamFormat format,
                              ModelPtr& model, const kivcore::geom::PointT<int>& size) {
  const auto list = tracks.GetCaptionList(format);
  if (!model) {
    model = std::make_shared<CaptioningRenderableModel>();
    const CaptioningMetadata metadata = list ? list->GetMetadata() : CaptioningMetadata();
    model->SetVideoSize(size, list ? metadata.GetCaptionsAreaRatio() : 0.8f);
    model->SetStreamFormat(format);
    if (list) {
      model->SetMaxRows(metadata.GetMaxNumberOfRow());
      model->SetMaxColumns(metadata.GetMaxCharactersInRow());
    }
  }
  StartFromEmptyScreen(model);
  const auto caption = CaptionOnScreen(list, time);
  if (!caption) return;

  CaptioningRenderableModelEditor editor(model);
  StartLayout(editor, *model);
  const auto window = model->GetWindow(0);
  for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
    if (!paragraph || paragraph->IsEmpty(false)) continue;
    const ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    std::uint64_t key = editor.CreateOpenRow(paragraph->GetCaptionPosition(), style);
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      if (!span) continue;
      // A line break is no text: the rest of the paragraph goes on in a row below, at the
      // paragraph's column.
      if (span->GetIsLineBreak()) {
        const auto previous = window ? window->GetOpenRow(key) : nullptr;
        key = editor.CreateOpenRow(paragraph->GetCaptionPosition(), style);
        const auto next = window ? window->GetOpenRow(key) : nullptr;
        if (previous && next) next->SetVerticalStart(previous->GetVerticalStart() + previous->GetLineHeight());
        continue;
      }
      editor.SetSpanToRow(key, span, style.GetLineHeightToTextRatio());
    }
  }
}

}  // namespace kivcaptioning
