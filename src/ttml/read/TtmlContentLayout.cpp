/*
 * Prepares text for paragraphs and spans: joins the lines of a text node, settles the blank
 * between neighbouring pieces of inline content, and supplies default spans. InlineSpacing carries
 * one flag from text node to text node, so Take must be called in document order, with Reset at
 * each new paragraph.
 */
#include "ttml/read/TtmlContentLayout.h"

#include <vector>

#include "model/CaptionObjects.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/xml/TtmlDom.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

// The blank and the codes from tab to carriage return; a no-break space is not among them.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The last span that holds text and is no line break.
std::shared_ptr<CaptionTextSpan> LastTextSpan(const CaptionTextParagraph& paragraph) {
  // The decrement sits in the condition because the index is unsigned: a test for `i >= 0` would
  // never end the loop.
  for (std::size_t i = paragraph.GetNumSpans(); i-- > 0;) {
    std::shared_ptr<CaptionTextSpan> span = paragraph.GetCaptionTextSpan(i);
    if (span && !span->IsEmpty() && !span->GetIsLineBreak()) return span;
  }
  return nullptr;
}

}  // namespace

UTF16String CollapseTextLines(const UTF16String& text) {
  if (text.find(u'\n') == UTF16String::npos) {
    // One line, the usual text of a paragraph or span: trimmed at its start, which leaves
    // nothing of a line that is white space alone.
    UTF16String line = text;
    kivcore::string::LeftTrim(line);
    return line;
  }
  UTF16String result;
  bool first = true;
  for (UTF16String& line : SplitTokens(text, u'\n')) {
    // Skipped before the test for the first line, so empty lines at the start add no joining
    // blank.
    if (IsWhitespaceOnly(line)) continue;
    if (first) {
      kivcore::string::LeftTrim(line);
      result = line;
      first = false;
    } else {
      result += u' ';
      result += line;
    }
  }
  return result;
}

void AddDefaultSpansToEmptyParagraphs(const std::shared_ptr<Caption>& caption) {
  if (!caption) return;
  for (std::size_t i = 0; i < caption->GetNumParagraphs(); ++i) {
    const std::shared_ptr<CaptionTextParagraph> paragraph = caption->GetCaptionTextParagraph(i);
    if (!paragraph || paragraph->GetNumSpans() != 0) continue;
    auto span = MakeCaptionObject<CaptionTextSpan>();
    SetDefaultSpanFontSize(span);
    paragraph->AppendCaptionTextSpan(span);
  }
}

void SetDefaultSpanFontSize(const std::shared_ptr<CaptionTextSpan>& span) {
  if (!span) return;
  // A local copy, which takes effect only when written back.
  TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
  attributes.SetFontSize(18.0f);
  span->SetTextSpanStyleAttributes(attributes);
}

UTF16String InlineSpacing::Take(const UTF16String& raw, bool preserve, CaptionTextParagraph* paragraph) {
  const std::shared_ptr<CaptionTextSpan> preceding = paragraph ? LastTextSpan(*paragraph) : nullptr;
  const bool leading = !raw.empty() && IsSpace(raw.front());
  const bool trailing = !raw.empty() && IsSpace(raw.back());
  UTF16String text = preserve ? raw : CollapseTextLines(raw);
  if (!preserve) kivcore::string::RightTrim(text);
  if (text.empty()) {
    // White space alone is owed only when text stands before it in the paragraph.
    mPending = mPending || (!raw.empty() && preceding != nullptr);
    return text;
  }
  // For "Hello " followed by "world", the first call returns "Hello" and sets mPending; the second
  // appends the blank to the "Hello" span and returns "world".
  if (preceding && (mPending || (leading && !preserve))) {
    const UTF16String before = preceding->GetSpanText();
    // back() needs a text that is not empty, which LastTextSpan ensures.
    if (!IsSpace(before.back()) && !IsSpace(text.front())) preceding->AppendCaptionText(u' ');
  }
  mPending = trailing && !preserve;
  return text;
}

}  // namespace kivcaptioning
