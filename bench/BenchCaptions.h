#pragma once
// The caption lists the benchmarks measure: captions of two paragraphs with styled spans, as
// a timed-text or CEA-708 reader produces them.
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionList.h"

namespace kivbench {

inline constexpr std::int64_t kTicksPerMs = kivmediatypes::kTicksPerSecond / 1000;

inline std::shared_ptr<kivcaptioning::CaptionTextSpan> MakeSpan(const kivcore::UTF16String& text,
                                                                const kivcaptioning::TextSpanAttributes& style) {
  auto span = std::make_shared<kivcaptioning::CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(style);
  return span;
}

// Two paragraphs: an italic coloured span and a plain one, then a line break and a span in
// a named font. About 3 KB of JSON text a caption.
inline std::shared_ptr<kivcaptioning::Caption> MakeStyledCaption(std::int64_t index) {
  using namespace kivcaptioning;
  TextSpanAttributes italic;
  italic.SetItalicized(true);
  italic.SetForegroundColor(CaptioningColor(1.0f, 1.0f, 0.0f, 1.0f));
  italic.SetBackgroundColor(CaptioningColor(0.0f, 0.0f, 0.0f, 0.75f));
  TextSpanAttributes named;
  named.SetFontName(u"proportionalSansSerif");
  named.SetFontSize(33.0f);

  auto caption = std::make_shared<Caption>();
  auto first = std::make_shared<CaptionTextParagraph>();
  first->AppendCaptionTextSpan(MakeSpan(u"[MUSIC PLAYING] ", italic));
  first->AppendCaptionTextSpan(MakeSpan(u"Where were you last night?", TextSpanAttributes()));
  ParagraphStyleAttributes top;
  top.SetAnchorID(ParagraphStyleAttributes::kAnchorID_TopCenter);
  top.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Center);
  first->SetParagraphStyleAttributes(top);
  first->SetCaptionPosition(Position(boost::rational<int>(1, 8), boost::rational<int>(13, 15)));
  first->SetParagraphLineWidth(42);
  first->SetParagraphLineHeight(1);
  caption->AppendCaptionTextParagraph(first);

  auto second = std::make_shared<CaptionTextParagraph>();
  second->AppendCaptionTextSpan(MakeSpan(u"I told you, I was at the caf\u00e9.", named));
  auto lineBreak = MakeSpan(u"", named);
  lineBreak->SetIsLineBreak();
  second->AppendCaptionTextSpan(lineBreak);
  second->AppendCaptionTextSpan(MakeSpan(u"- Until midnight?", italic));
  second->SetCaptionPosition(Position(boost::rational<int>(1, 8), boost::rational<int>(14, 15)));
  second->SetParagraphLineWidth(32);
  second->SetParagraphLineHeight(2);
  caption->AppendCaptionTextParagraph(second);

  caption->SetBeginTime(kivmediatypes::TickTime(index * 2000 * kTicksPerMs));
  caption->SetEndTime(kivmediatypes::TickTime((index * 2000 + 1500) * kTicksPerMs));
  caption->SetCaptionType(kCaptionType_PopOn);
  return caption;
}

inline kivcaptioning::CaptionList MakeStyledList(std::int64_t count) {
  kivcaptioning::CaptionList list;
  list.SetStreamFormat(kivcaptioning::kStreamFormat_708_Service1);
  for (std::int64_t i = 0; i < count; ++i) list.InsertCaption(MakeStyledCaption(i));
  return list;
}

// A caption without content: for the storage benchmarks, where only the key counts.
inline std::shared_ptr<kivcaptioning::Caption> MakeBareCaption(std::int64_t index) {
  auto caption = std::make_shared<kivcaptioning::Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(index * 2000 * kTicksPerMs));
  caption->SetEndTime(kivmediatypes::TickTime((index * 2000 + 1500) * kTicksPerMs));
  return caption;
}

}  // namespace kivbench
