// Newer reading path: the body in one pass, each element handing a copy of its region and
// style down to its content.
#include <algorithm>

#include "kivcaptioning/CaptionList.h"
#include "model/CaptionObjects.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlContentLayout.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlRegions.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;
using xercesc::DOMNode;
using Style = ParagraphStyleAttributes;

namespace {

// Bounds the recursion between PopulateCaptionsFromElement and FillFromElement, and with it the
// stack. It lies a little above the element depth constant.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool IsNamed(const DOMNode* node, const XMLCh* local) { return IsTtmlElement(node, local); }

// The names the walk tells apart, found once per element: each test by name asks the
// library for the local name again.
enum class ElementKind { kOther, kBody, kDiv, kP, kSpan, kStyle, kRegion, kBr };

// Returns at the first match. An element has one name, so the order of the table affects only how
// many tests are made. An element of no listed name is kOther: its own text is ignored, but its
// children are still walked.
ElementKind KindOf(const DOMNode* element) {
  struct Named {
    const XMLCh* name;
    ElementKind kind;
  };
  static constexpr Named kNames[] = {{ttml::kP, ElementKind::kP},         {ttml::kSpan, ElementKind::kSpan},
                                     {ttml::kBr, ElementKind::kBr},       {ttml::kDiv, ElementKind::kDiv},
                                     {ttml::kBody, ElementKind::kBody},   {ttml::kStyle, ElementKind::kStyle},
                                     {ttml::kRegion, ElementKind::kRegion}};
  for (const Named& named : kNames) {
    if (IsNamed(element, named.name)) return named.kind;
  }
  return ElementKind::kOther;
}

bool IsAnyOf(ElementKind kind, std::initializer_list<ElementKind> kinds) {
  for (const ElementKind each : kinds) {
    if (kind == each) return true;
  }
  return false;
}

// The region an element starts from when nothing is handed down. Its interval runs from 0 to 86399
// seconds, which is 23:59:59.
std::shared_ptr<CaptioningRegion> DefaultBodyRegion() {
  auto region = std::make_shared<CaptioningRegion>();
  region->SetBeginTime(kivmediatypes::TickTime(0));
  region->SetEndTime(kivmediatypes::TickTime(86399LL * kivmediatypes::kTicksPerSecond));
  return region;
}

// Anchors are numbered row by row in a grid of three by three: the display alignment gives 0, 3 or
// 6 and the text alignment adds 0, 1 or 2. After with Right gives 8, Before with Center gives 1.
// The enumerators of AnchorID have to keep this numbering, as the sum is cast.
Style::AnchorID AnchorFromAlignment(RegionDisplayAlignment display, Style::TextAlignmentType text) {
  const int row = display == kRegionDisplayAlignment_Before ? 0 : display == kRegionDisplayAlignment_After ? 6 : 3;
  const int column = text == Style::kTextAlignment_Left ? 0 : text == Style::kTextAlignment_Right ? 2 : 1;
  return Style::AnchorID(row + column);
}

Style::TextAlignmentType ToParagraphAlignment(TtmlTextAlignment alignment) {
  switch (alignment) {
    case kTtmlTextAlignment_Left: return Style::kTextAlignment_Left;
    case kTtmlTextAlignment_Right: return Style::kTextAlignment_Right;
    case kTtmlTextAlignment_Center:
    // Unset shares the centre with Center, so a caller that must tell them apart has to test for
    // Unset first, as ApplyRegionToParagraph does for the multi-line alignment.
    case kTtmlTextAlignment_Unset: return Style::kTextAlignment_Center;
  }
  return Style::kTextAlignment_Center;
}

// Sets the type from the region id, then records the reference only for an id that is not flagged
// as an `identifier` and that the caption list knows. For any other id the caption keeps just its
// type.
void SetCaptionTypeFromRegion(const TtmlDecoder& decoder, const UTF16String& regionId, Caption& caption) {
  bool identifier = false;
  caption.SetCaptionType(GetCaptionTypeFromRegionID(decoder, regionId, identifier));
  std::shared_ptr<CaptioningRegion> region;
  if (regionId.empty() || identifier || !decoder.mCaptionList || !decoder.mCaptionList->GetRegion(regionId, region)) {
    return;
  }
  caption.SetReferencedRegionID(regionId);
  kivcore::geom::RectT<float> area;
  bool inPercent = false;
  // The area goes to the caption only for open captions, and only if the region has one.
  if (IsOpenCaptions(decoder.mStreamFormat) && region->GetRegionArea(area, inPercent)) {
    caption.SetRegionArea(area, inPercent);
  }
}

}  // namespace

// Puts region values and positioning numbers onto a paragraph. A value of -1 for `anchor`,
// `lineSpacing` or `lineWidth` means not given and leaves the paragraph's own. The order of the
// steps matters, since the anchor is derived from the text alignment.
void ApplyRegionToParagraph(const TtmlDecoder&, const std::shared_ptr<CaptioningRegion>& region,
                            const Position& position, int anchor, int lineSpacing, int lineWidth,
                            const std::shared_ptr<CaptionTextParagraph>& paragraph) {
  if (!region || !paragraph) return;
  Style style = paragraph->GetParagraphStyleAttributes();
  const bool anchorRead = anchor != -1;
  if (anchorRead) style.SetAnchorID(Style::AnchorID(anchor));
  style.SetTextAlignment(ToParagraphAlignment(region->GetRegionTextAlignment()));
  // An anchor that was read wins over one derived from the region. The derivation uses the text
  // alignment set just above, so it has to come after it.
  if (region->GetRegionDisplayAlignment() != kRegionDisplayAlignment_Unset && !anchorRead) {
    style.SetAnchorID(AnchorFromAlignment(region->GetRegionDisplayAlignment(), style.GetTextAlignment()));
  }
  // Comes after the anchor on purpose of order: it changes how lines align but not where the block
  // is anchored. A region aligned Right and After gives anchor 8, and a multi-line alignment of
  // Left then leaves the anchor at 8.
  if (region->GetMultiLineTextAlignment() != kTtmlTextAlignment_Unset) {
    style.SetTextAlignment(ToParagraphAlignment(region->GetMultiLineTextAlignment()));
  }
  if (region->HasPrintDirectionRead()) style.SetPrintDirection(region->GetPrintDirection());
  if (region->HasScrollDirectionRead()) style.SetScrollDirection(region->GetScrollDirection());
  if (lineSpacing >= 0) style.SetLineSpacing(lineSpacing);
  paragraph->SetParagraphStyleAttributes(style);
  // Without a position from the element the paragraph keeps the one it has.
  if (position != kPosition_Uninitialized) paragraph->SetCaptionPosition(position);
  if (lineWidth >= 0) paragraph->SetParagraphLineWidth(lineWidth);
}

bool ReadPositioningAttributes(const DOMElement* element, int& anchor, int& lineSpacing, int& lineWidth) {
  // Reset before the early return, so the caller never sees values left from another element.
  anchor = lineSpacing = lineWidth = -1;
  // A cheap test first: most of the work below is a lookup by name for each of the three
  // attributes.
  if (!element || !MayHaveAttributeIn(element, ttml::kZemraNamespace, ttml::kZemraPrefix)) return false;
  bool any = false;
  auto read = [&](const XMLCh* local, int& out) {
    const xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kZemraNamespace, ttml::kZemraPrefix, local);
    if (!attribute || !attribute->getValue()) return;
    out = StringToInt(ToUTF16(attribute->getValue()));
    any = true;
  };
  read(ttml::kAnchorID, anchor);
  read(ttml::kLineSpacing, lineSpacing);
  read(ttml::kLineWidth, lineWidth);
  return any;
}

namespace {

// What an element hands down, read from its own attributes over its parent's.
struct ElementState {
  // May be the parent's own object, so it must not be changed once the state is filled.
  std::shared_ptr<TTMLStyleInfo> style;
  // This id, the region id, the position and the numbers below serve this element alone; only
  // `style` and `region` are passed on to its children.
  UTF16String referencedStyle;
  std::shared_ptr<CaptioningRegion> region;
  UTF16String referencedRegion;
  Position position;
  int anchor = -1;
  int lineSpacing = -1;
  int lineWidth = -1;
  bool preserveSpace = false;  // a span's xml:space is "preserve"
};

// Declared ahead because the two functions call each other: this one walks the children and hands
// each child element back to PopulateCaptionsFromElement.
bool FillFromElement(TtmlDecoder& decoder, const DOMElement* element, ElementKind kind, const ElementState& state,
                     const std::shared_ptr<Caption>& caption, bool inParagraph, kivcore::ProgressCallbacks* progress,
                     InlineSpacing& spacing, std::size_t depth);

}  // namespace

// Reads the element's state once, then chooses the captions to fill. With `window` given the
// caption is settled; otherwise a paragraph goes into each window inside its interval, and another
// element gets the window at its begin. The window points must be in ascending order, as they are
// searched by halving.
bool PopulateCaptionsFromElement(TtmlDecoder& decoder, const DOMElement* element,
                                 const std::shared_ptr<CaptioningRegion>& parentRegion,
                                 const std::shared_ptr<TTMLStyleInfo>& parentStyle,
                                 kivcore::ProgressCallbacks* progress, InlineSpacing& spacing, std::size_t depth,
                                 const std::shared_ptr<Caption>& window) {
  // Tested for every element, so a cancel request takes effect within a paragraph too. The false
  // result passes up through all levels of the walk.
  if (!element || (progress && progress->IsCancelRequested())) return false;
  // Content nested too deeply is left out, but the result stays true so that the rest of the
  // document is still read.
  if (depth > kMaxWalkDepth) return true;
  ElementState state;
  const ElementKind kind = KindOf(element);
  {
    // Each of the readers below looks up many attributes of this one element.
    const ScopedAttributeSnapshot attributes(element);
    // An element that reads no style or no region hands its parent's on unchanged, so it
    // shares the parent's object: nothing changes a style or region once it is handed down.
    using enum ElementKind;
    const bool readsStyle = IsAnyOf(kind, {kBody, kDiv, kP, kSpan, kStyle, kRegion});
    const bool readsRegion = IsAnyOf(kind, {kBody, kDiv, kP, kStyle, kRegion});
    // Found once and shared by the style and the region reader.
    const ElementReferences references =
        readsStyle || readsRegion ? FindElementReferences(decoder, element) : ElementReferences();
    if (readsStyle) {
      state.style = parentStyle ? std::make_shared<TTMLStyleInfo>(*parentStyle) : std::make_shared<TTMLStyleInfo>();
      ReadStyleAttributes(decoder, element, references, state.style, state.referencedStyle);
    } else {
      state.style = parentStyle ? parentStyle : std::make_shared<TTMLStyleInfo>();
    }
    if (readsRegion) {
      // A copy, so what this element reads does not reach its parent or its siblings.
      state.region = std::make_shared<CaptioningRegion>(parentRegion ? *parentRegion : *DefaultBodyRegion());
      ReadRegionAttributes(decoder, element, references, state.region, state.referencedRegion, &state.position);
    } else {
      state.region = parentRegion ? parentRegion : DefaultBodyRegion();
    }
    if (IsAnyOf(kind, {kP, kSpan, kStyle})) {
      (void)ReadPositioningAttributes(element, state.anchor, state.lineSpacing, state.lineWidth);
    }
    // Read for spans only and not handed down: text directly in a paragraph is collapsed, and so
    // is a nested span that does not state "preserve" itself.
    state.preserveSpace = kind == kSpan && AttributeValueEqualsNoCase(element, ttml::kXMLNamespace, ttml::kXMLPrefix,
                                                                       ttml::kSpace, ttml::kPreserve);
  }
  // Inside a paragraph the caption is already chosen, so the element's own times select nothing
  // here.
  if (window) return FillFromElement(decoder, element, kind, state, window, true, progress, spacing, depth);
  const std::vector<kivmediatypes::TickTime>& points = decoder.mWindowPoints;
  if (kind != ElementKind::kP) {
    // The window on screen at the element's begin; one not made yet shows nothing so far,
    // which is all that content outside a paragraph looks for.
    const auto next = std::upper_bound(points.begin(), points.end(), state.region->GetBeginTime());
    // The number of points at or before the begin, so the window is one less. With points 0, 5 and
    // 10, a begin of 5 gives 2 and thus window 1, from 5 to 10. A begin before the first point or
    // from the last one on has no window.
    const std::size_t window = std::size_t(next - points.begin());
    const std::shared_ptr<Caption> caption =
        window > 0 && window < points.size() ? decoder.mWindows[window - 1] : nullptr;
    return FillFromElement(decoder, element, kind, state, caption, false, progress, spacing, depth);
  }
  // A paragraph shows in every window within its interval, also where others overlap it.
  const kivmediatypes::TickTime begin = state.region->GetBeginTime();
  const kivmediatypes::TickTime end = state.region->GetEndTime();
  // Starts at the first point not before `begin` and takes windows that end by `end`. With points
  // 0, 2, 5 and 8, a paragraph from 2 to 8 fills the windows 2 to 5 and 5 to 8. The test for a
  // next point must come before `point[1]` is read.
  for (auto point = std::lower_bound(points.begin(), points.end(), begin);
       point != points.end() && point + 1 != points.end() && point[1] <= end; ++point) {
    // A reference into the decoder's list, so a caption made here is found again by a later
    // paragraph that overlaps this one and appended to.
    std::shared_ptr<Caption>& window = decoder.mWindows[std::size_t(point - points.begin())];
    if (!window) {
      window = MakeCaptionObject<Caption>();
      window->SetBeginTime(point[0]);
      window->SetEndTime(point[1]);
    }
    // The content is walked anew for each window, which gives each caption its own paragraphs and
    // spans, while the state read above is used again.
    if (!FillFromElement(decoder, element, kind, state, window, true, progress, spacing, depth)) return false;
  }
  // Counts a paragraph element once, however many windows it filled, and never goes beyond the
  // total.
  if (progress && decoder.mProgressCounter < decoder.mParagraphCount) {
    ++decoder.mProgressCounter;
    progress->UpdateProgress(decoder.mProgressCounter, decoder.mParagraphCount);
  }
  return true;
}

namespace {

// Adds what the element itself stands for to `caption`, then its children in document order. Text
// and spans go to the last paragraph of the caption, so the paragraph must be appended before the
// children are walked. `caption` may be null outside a paragraph; the children are then walked all
// the same, as paragraphs among them find their own windows.
bool FillFromElement(TtmlDecoder& decoder, const DOMElement* element, ElementKind kind, const ElementState& state,
                     const std::shared_ptr<Caption>& caption, bool inParagraph, kivcore::ProgressCallbacks* progress,
                     InlineSpacing& spacing, std::size_t depth) {
  const std::shared_ptr<TTMLStyleInfo>& style = state.style;
  const std::shared_ptr<CaptioningRegion>& region = state.region;
  const UTF16String& referencedStyle = state.referencedStyle;
  const Position& position = state.position;
  const int anchor = state.anchor;
  const int lineSpacing = state.lineSpacing;
  const int lineWidth = state.lineWidth;
  const bool paragraphElement = kind == ElementKind::kP;
  const bool inSpan = kind == ElementKind::kSpan;
  if (caption && paragraphElement) {
    // The first paragraph decides the caption's type and region for all that share the window.
    if (caption->GetNumParagraphs() == 0) SetCaptionTypeFromRegion(decoder, state.referencedRegion, *caption);
    // The first paragraph without a position of its own whose region states a display alignment
    // sets the caption's; later ones do not replace it.
    if (position == kPosition_Uninitialized && region->GetRegionDisplayAlignment() != kRegionDisplayAlignment_Unset &&
        caption->GetRegionDisplayAlignment() == kRegionDisplayAlignment_Unset) {
      caption->SetRegionDisplayAlignment(region->GetRegionDisplayAlignment());
    }
    auto paragraph = MakeCaptionObject<CaptionTextParagraph>();
    ApplyRegionToParagraph(decoder, region, position, anchor, lineSpacing, lineWidth, paragraph);
    const float ratio = style->GetLineHeightToTextRatio(decoder.mPercentBase);
    // A ratio of exactly 1.5 is not written to the paragraph.
    if (ratio != 1.5f) {
      Style attributes = paragraph->GetParagraphStyleAttributes();
      attributes.SetLineHeightToTextRatio(ratio);
      paragraph->SetParagraphStyleAttributes(attributes);
    }
    if (!referencedStyle.empty()) paragraph->SetReferencedStyleID(referencedStyle);
    caption->AppendCaptionTextParagraph(paragraph);
    // A blank owed from the paragraph before must not carry over into this one.
    spacing.Reset();
  } else if (caption && kind == ElementKind::kBr && caption->GetNumParagraphs() != 0) {
    // A line break is held as a new paragraph: the current one ends here and what follows goes to
    // the next.
    const std::shared_ptr<CaptionTextParagraph> last = caption->GetLastCaptionTextParagraph();
    // An empty line gets a line-break span, so it does not remain a paragraph without spans. "A"
    // with two breaks behind it gives three paragraphs: the text, the line break, and a new one
    // for what follows.
    if (last->GetNumSpans() == 0) {
      auto lineBreak = MakeCaptionObject<CaptionTextSpan>();
      SetDefaultSpanFontSize(lineBreak);
      ApplyStyleToSpan(decoder, style, lineBreak);
      lineBreak->SetIsLineBreak();
      last->AppendCaptionTextSpan(lineBreak);
      last->SetParagraphLineWidth(1);
    }
    auto next = MakeCaptionObject<CaptionTextParagraph>();
    // The new line continues the same paragraph element, so it takes over the look of the line
    // before.
    next->SetParagraphStyleAttributes(last->GetParagraphStyleAttributes());
    UTF16String styleId;
    if (last->GetReferencedStyleID(styleId)) {
      next->SetReferencedStyleID(styleId);
    } else if (!referencedStyle.empty()) {
      next->SetReferencedStyleID(referencedStyle);
    }
    caption->AppendCaptionTextParagraph(next);
    spacing.Reset();
  } else if (caption && inSpan && caption->GetNumParagraphs() != 0) {
    const std::shared_ptr<CaptionTextParagraph> last = caption->GetLastCaptionTextParagraph();
    auto span = MakeCaptionObject<CaptionTextSpan>();
    SetDefaultSpanFontSize(span);
    ApplyStyleToSpan(decoder, style, span);
    // Appended while still empty, so the text found among the children lands in it.
    last->AppendCaptionTextSpan(span);
    if (lineWidth > 0) last->SetParagraphLineWidth(lineWidth);
  } else if (caption && kind == ElementKind::kStyle) {
    // A style element inside content changes what its parent has already built: the last paragraph
    // under a `p`, the last span under a `span`. Under other parents it has no effect here.
    if (const std::shared_ptr<CaptionTextParagraph> last = caption->GetLastCaptionTextParagraph()) {
      const DOMNode* parent = element->getParentNode();
      if (IsNamed(parent, ttml::kP)) {
        ApplyRegionToParagraph(decoder, region, position, anchor, lineSpacing, lineWidth, last);
      } else if (IsNamed(parent, ttml::kSpan)) {
        ApplyStyleToSpan(decoder, style, last->GetLastCaptionTextSpan());
      }
    }
  }

  for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
    if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
      // The caption is passed on only from within a paragraph. Outside one, null makes a child
      // paragraph search for its own windows.
      if (!PopulateCaptionsFromElement(decoder, static_cast<const DOMElement*>(child), region, style, progress,
                                       spacing, depth + 1, inParagraph ? caption : nullptr)) {
        return false;
      }
      continue;
    }
    // Other nodes, such as comments, add nothing.
    if (child->getNodeType() != DOMNode::TEXT_NODE) continue;
    const auto* text = static_cast<const xercesc::DOMText*>(child);
    // Text counts only directly inside a paragraph or span; what stands between the elements of a
    // body or div is layout of the document.
    if ((!inSpan && !paragraphElement) || text->isIgnorableWhitespace()) continue;
    if (!caption || caption->GetNumParagraphs() == 0) continue;
    const std::shared_ptr<CaptionTextParagraph> last = caption->GetLastCaptionTextParagraph();
    // Called before a span is made, as it may add a blank to the preceding span, and white space
    // alone then creates no empty span.
    const UTF16String laidOut = spacing.Take(ToUTF16(text->getData()), state.preserveSpace, last.get());
    if (laidOut.empty()) continue;
    // Text directly in a paragraph has no span element to hold it, so the first such text makes
    // one from the paragraph's style.
    if (last->GetNumSpans() == 0) {
      auto span = MakeCaptionObject<CaptionTextSpan>();
      ApplyStyleToSpan(decoder, style, span);
      last->AppendCaptionTextSpan(span);
    }
    last->GetLastCaptionTextSpan()->AppendCaptionText(laidOut);
  }

  // Done after the children, since the measures come from the text, and again for each window,
  // since each has its own caption.
  if (paragraphElement && caption) {
    caption->UpdateLineWidthAndHeightFromText(decoder.mStreamFormat, decoder.mMetadata.GetMaxCharactersInRow(),
                                              decoder.mMetadata.GetMaxNumberOfRow());
  }
  return true;
}

}  // namespace

}  // namespace kivcaptioning
