// Timed-text content into paragraphs and spans: text lines and the blanks between inline
// content.
#include "ttml/read/TtmlContentLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(TtmlContentLayoutTest, TextLinesCollapseToOneLine) {
  // Blank-only lines add nothing, and a line break counts as one blank beside the blanks the lines
  // bring along: one break and the two blanks before "two" make the three in the result. Blanks at
  // the outer ends go.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"one", u"one"},
      {u"  one\n  two  \n\n   \nthree", u"one   two   three"},
      {u"\n\n  lead", u"lead"},
      {u"   ", u""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CollapseTextLines(text), expected) << N(text);
}

TEST(TtmlContentLayoutTest, BlanksBetweenInlineContentAreOneBlankOnThePrecedingSpan) {
  CaptionTextParagraph paragraph;
  // One object serves all runs of the paragraph, because what Take returns for a run depends on
  // the runs before it.
  InlineSpacing spacing;
  auto append = [&](const char16_t* raw, bool preserve = false) {
    const kivcore::UTF16String text = spacing.Take(raw, preserve, &paragraph);
    // A blank-only run yields no text of its own; a span made for it would show up as [] in the
    // result.
    if (text.empty()) return;
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(text);
    // The span has to be in the paragraph before the next Take, which puts an owed blank on it:
    // the line break and blanks before "again" turn "world" into "world ".
    paragraph.AppendCaptionTextSpan(span);
  };
  append(u"  Hello ");  // leading blanks of a paragraph go
  append(u"   ");       // a blank-only run between spans is owed to the one before
  append(u"world");
  append(u"\n  again");
  append(u"  kept  ", true);
  std::string texts;
  for (std::size_t i = 0; i < paragraph.GetNumSpans(); ++i) {
    texts += '[';
    texts += N(paragraph.GetCaptionTextSpan(i)->GetSpanText());
    texts += ']';
  }
  EXPECT_EQ(texts, "[Hello ][world ][again][  kept  ]");
}

TEST(TtmlContentLayoutTest, AnEmptyParagraphGetsOneDefaultSpan) {
  auto caption = std::make_shared<Caption>();
  caption->AppendCaptionTextParagraph(std::make_shared<CaptionTextParagraph>());
  auto full = std::make_shared<CaptionTextParagraph>();
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"text");
  full->AppendCaptionTextSpan(span);
  caption->AppendCaptionTextParagraph(full);
  AddDefaultSpansToEmptyParagraphs(caption);
  // Stops the test on a wrong count, since the next check reads span 0.
  ASSERT_EQ(caption->GetCaptionTextParagraph(0)->GetNumSpans(), 1u);
  EXPECT_EQ(caption->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(),
            18.0f);
  EXPECT_EQ(caption->GetCaptionTextParagraph(1)->GetNumSpans(), 1u);
}

}  // namespace
}  // namespace kivcaptioning::test
