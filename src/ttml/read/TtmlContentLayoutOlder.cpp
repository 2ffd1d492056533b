// Older reading path: one region of a caption's private document into paragraphs and
// spans, styled from the computed style sets.
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlColorsAndLengths.h"
#include "ttml/read/TtmlContentLayout.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool IsNamed(const DOMNode* node, const XMLCh* local) { return IsTtmlElement(node, local); }

bool IsHidden(const DOMElement* styleSet) {
  return EqualsNoCase(GetStylingAttribute(styleSet, ttml::kDisplay), ttml::kNone);
}

// One row further down the grid; an unplaced paragraph stays unplaced.
Position OneRowDown(const Position& position, int rows) {
  if (position == kPosition_Uninitialized) return position;
  const boost::rational<int> y = position.GetY();
  return Position(position.GetX(), MakeCheckedRational(std::int64_t(y.numerator()) * rows + y.denominator(),
                                                       std::int64_t(y.denominator()) * rows));
}

void ApplyRegionCaptionType(const DOMElement* region, Caption& caption) {
  const UTF16String id = GetXmlId(region);
  if (EqualsNoCase(id, ttml::kRegionPaint)) caption.SetCaptionType(kCaptionType_PaintOn);
  if (EqualsNoCase(id, ttml::kRegionRollup2)) caption.SetCaptionType(kCaptionType_RollUp2);
  if (EqualsNoCase(id, ttml::kRegionRollup3)) caption.SetCaptionType(kCaptionType_RollUp3);
  if (EqualsNoCase(id, ttml::kRegionRollup4)) caption.SetCaptionType(kCaptionType_RollUp4);
}

class OlderLayout {
 public:
  OlderLayout(const TtmlDecoder& decoder, const std::shared_ptr<Caption>& caption, bool& anchorGiven,
              InlineSpacing& spacing)
      : mDecoder(decoder), mCaption(caption), mAnchorGiven(anchorGiven), mSpacing(spacing) {}

  void Visit(const DOMNode* node, std::size_t depth) {
    if (!node || depth > kMaxWalkDepth) return;
    if (node->getNodeType() == DOMNode::TEXT_NODE) {
      VisitText(static_cast<const xercesc::DOMText*>(node));
      return;
    }
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) return;
    const auto* element = static_cast<const DOMElement*>(node);
    if (IsNamed(element, ttml::kMetadata) || IsNamed(element, ttml::kStyle)) return;
    const DOMElement* styleSet = FindComputedStyleSet(element);
    if (IsNamed(element, ttml::kRegion)) {
      ApplyRegionCaptionType(element, *mCaption);
    } else if (IsNamed(element, ttml::kP)) {
      if (!VisitParagraph(element, styleSet)) return;
    } else if (IsNamed(element, ttml::kSpan)) {
      if (auto paragraph = mCaption->GetLastCaptionTextParagraph()) {
        auto span = std::make_shared<CaptionTextSpan>();
        paragraph->AppendCaptionTextSpan(span);
        ApplySpanAttributesFromStyleSet(styleSet, span);
      }
      if (styleSet && IsHidden(styleSet)) return;
    } else if (IsNamed(element, ttml::kBr)) {
      VisitLineBreak();
    }
    VisitChildren(element, depth);
  }

 private:
  void VisitChildren(const DOMElement* element, std::size_t depth) {
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
      const auto type = child->getNodeType();
      if (type == DOMNode::ELEMENT_NODE || type == DOMNode::TEXT_NODE) Visit(child, depth + 1);
    }
  }

  // False when the paragraph's content is hidden.
  bool VisitParagraph(const DOMElement* element, const DOMElement* styleSet) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    mCaption->AppendCaptionTextParagraph(paragraph);
    mSpacing.Reset();
    const UTF16String origin = GetStylingAttribute(element, ttml::kOrigin);
    if (!origin.empty()) paragraph->SetCaptionPosition(ParseOriginPosition(origin, mDecoder));
    if (const xercesc::DOMAttr* width =
            FindAttributeNode(element, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kLineWidth)) {
      paragraph->SetParagraphLineWidth(StringToInt(ToUTF16(width->getValue())));
    }
    ApplyParagraphAttributesFromStyleSet(styleSet, paragraph, mAnchorGiven);
    if (paragraph->GetCaptionPosition() == kPosition_Uninitialized) {
      const int rows = mDecoder.mMetadata.GetMaxNumberOfRow();
      const int columns = mDecoder.mMetadata.GetMaxCharactersInRow();
      paragraph->SetCaptionPosition(Position(MakeCheckedRational(0, columns),
                                             MakeCheckedRational(std::int64_t(mCaption->GetNumParagraphs()) - 1, rows)));
    }
    return !(styleSet && IsHidden(styleSet));
  }

  void VisitLineBreak() {
    const std::shared_ptr<CaptionTextParagraph> last = mCaption->GetLastCaptionTextParagraph();
    mSpacing.Reset();
    if (!last) {
      mCaption->AppendCaptionTextParagraph(std::make_shared<CaptionTextParagraph>());
      return;
    }
    std::shared_ptr<CaptionTextParagraph> line = last;
    if (last->GetNumSpans() != 0) {
      line = std::make_shared<CaptionTextParagraph>(*last);
      line->ClearCaptionTextSpans();
    }
    line->SetCaptionPosition(OneRowDown(line->GetCaptionPosition(), mDecoder.mMetadata.GetMaxNumberOfRow()));
    if (line != last) mCaption->AppendCaptionTextParagraph(line);
  }

  void VisitText(const xercesc::DOMText* text) {
    const DOMNode* parent = text->getParentNode();
    if (!parent || text->isIgnorableWhitespace()) return;
    const bool inSpan = IsNamed(parent, ttml::kSpan);
    if (!inSpan && !IsNamed(parent, ttml::kP)) return;
    const auto* parentElement = static_cast<const DOMElement*>(parent);
    const UTF16String raw = ToUTF16(text->getData());
    const bool preserve = inSpan && !raw.empty() &&
                          AttributeValueEqualsNoCase(parentElement, ttml::kXMLNamespace, ttml::kXMLPrefix,
                                                     ttml::kSpace, ttml::kPreserve);
    const std::shared_ptr<CaptionTextParagraph> paragraph = mCaption->GetLastCaptionTextParagraph();
    if (!paragraph) return;
    const UTF16String laidOut = mSpacing.Take(raw, preserve, paragraph.get());
    if (laidOut.empty()) return;
    const std::shared_ptr<CaptionTextSpan> last = paragraph->GetLastCaptionTextSpan();
    if (inSpan && last && !last->GetIsLineBreak()) {
      last->AppendCaptionText(laidOut);
      return;
    }
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(laidOut);
    paragraph->AppendCaptionTextSpan(span);
    ApplySpanAttributesFromStyleSet(FindComputedStyleSet(parentElement), span);
  }

  const TtmlDecoder& mDecoder;
  std::shared_ptr<Caption> mCaption;
  bool& mAnchorGiven;
  InlineSpacing& mSpacing;
};

}  // namespace

void PopulateRegionContent(const TtmlDecoder& decoder, const DOMNode* node, const std::shared_ptr<Caption>& caption,
                           bool& anchorGiven, InlineSpacing& spacing, std::size_t depth) {
  if (!caption) return;
  OlderLayout(decoder, caption, anchorGiven, spacing).Visit(node, depth);
}

}  // namespace kivcaptioning
