#pragma once
// Timed-text content into paragraphs and spans: the older path walks one region of a
// caption's private document, the newer path walks the body once with inherited regions
// and styles.
#include <cstddef>
#include <memory>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcaptioning/Position.h"
#include "kivcore/KivString.h"
#include "kivcore/ProgressCallbacks.h"

namespace kivcaptioning {

class TtmlDecoder;

// The lines of a text joined by single blanks: empty and blank lines dropped, the first
// line's leading white space removed.
kivcore::UTF16String CollapseTextLines(const kivcore::UTF16String& text);
// Every paragraph without a span gets one default span of size 18.
void AddDefaultSpansToEmptyParagraphs(const std::shared_ptr<Caption>& caption);

// White space between inline content: a run at a boundary becomes one blank, kept at the
// end of the preceding span, and is dropped at the start and end of a paragraph.
class InlineSpacing {
 public:
  // A new paragraph starts: nothing is pending.
  void Reset() { mPending = false; }
  // The text of one text node to append to `paragraph`, trimmed at both ends; a blank owed
  // to the preceding span is added to it first when the text is not empty.
  kivcore::UTF16String Take(const kivcore::UTF16String& raw, bool preserve, CaptionTextParagraph* paragraph);

 private:
  bool mPending = false;
};

// Older path: appends what the node holds to the caption.
void PopulateRegionContent(const TtmlDecoder& decoder, const xercesc::DOMNode* node, const std::shared_ptr<Caption>& caption,
                           bool& anchorGiven, InlineSpacing& spacing, std::size_t depth = 0);

// Newer path: false when stopped or given no element. A paragraph fills every window of the
// decoder that lies within its interval; `window`, when given, is the one caption that the
// element and its content fill.
[[nodiscard]] bool PopulateCaptionsFromElement(TtmlDecoder& decoder, const xercesc::DOMElement* element,
                                               const std::shared_ptr<CaptioningRegion>& parentRegion,
                                               const std::shared_ptr<TTMLStyleInfo>& parentStyle,
                                               kivcore::ProgressCallbacks* progress, InlineSpacing& spacing,
                                               std::size_t depth = 0,
                                               const std::shared_ptr<Caption>& window = nullptr);
void ApplyRegionToParagraph(const TtmlDecoder& decoder, const std::shared_ptr<CaptioningRegion>& region,
                            const Position& position, int anchor, int lineSpacing, int lineWidth,
                            const std::shared_ptr<CaptionTextParagraph>& paragraph);
bool ReadPositioningAttributes(const xercesc::DOMElement* element, int& anchor, int& lineSpacing, int& lineWidth);
void SetDefaultSpanFontSize(const std::shared_ptr<CaptionTextSpan>& span);

}  // namespace kivcaptioning
