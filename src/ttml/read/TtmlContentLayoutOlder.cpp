// Older reading path: one region of a caption's private document into paragraphs and
// spans, styled from the computed style sets.
#include "model/CaptionObjects.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlColorsAndLengths.h"
#include "ttml/read/TtmlContentLayout.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/read/TtmlWindowContent.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// Visit still reads a node at exactly this depth and ignores anything deeper, which bounds the
// recursion and so the stack.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool IsNamed(const DOMNode* node, const XMLCh* local) { return IsTtmlElement(node, local); }

bool IsHidden(const DOMElement* styleSet) {
  return EqualsNoCase(GetStylingAttribute(styleSet, ttml::kDisplay), ttml::kNone);
}

// One row further down the grid; an unplaced paragraph stays unplaced.
Position OneRowDown(const Position& position, int rows) {
  if (position == kPosition_Uninitialized) return position;
  // This adds one row's height, y + 1/rows, over a common denominator. With 15 rows, y = 2/15
  // gives (2 * 15 + 15) / (15 * 15) = 45/225, which is 3/15. The products are widened to 64 bits
  // first, so they cannot overflow int before MakeCheckedRational receives them.
  const boost::rational<int> y = position.GetY();
  return Position(position.GetX(), MakeCheckedRational(std::int64_t(y.numerator()) * rows + y.denominator(),
                                                       std::int64_t(y.denominator()) * rows));
}

// An id that matches none of the four leaves the caption's type as it was, so among several
// regions the last one that matches decides.
void ApplyRegionCaptionType(const UTF16String& id, Caption& caption) {
  if (EqualsNoCase(id, ttml::kRegionPaint)) caption.SetCaptionType(kCaptionType_PaintOn);
  if (EqualsNoCase(id, ttml::kRegionRollup2)) caption.SetCaptionType(kCaptionType_RollUp2);
  if (EqualsNoCase(id, ttml::kRegionRollup3)) caption.SetCaptionType(kCaptionType_RollUp3);
  if (EqualsNoCase(id, ttml::kRegionRollup4)) caption.SetCaptionType(kCaptionType_RollUp4);
}

// What the layout asks of the tree it walks, for a caption's private document.
struct DomTree {
  using Node = const DOMNode*;
  using StyleSet = const DOMElement*;

  enum class Kind { kSkip, kText, kRegion, kP, kSpan, kBr, kOther };
  // The node type is tested before any name. Metadata and style elements are skipped with
  // everything below them, while an element that falls to kOther adds nothing itself but still has
  // its children walked.
  static Kind KindOf(Node node) {
    if (node->getNodeType() == DOMNode::TEXT_NODE) return Kind::kText;
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) return Kind::kSkip;
    if (IsNamed(node, ttml::kMetadata) || IsNamed(node, ttml::kStyle)) return Kind::kSkip;
    if (IsNamed(node, ttml::kRegion)) return Kind::kRegion;
    if (IsNamed(node, ttml::kP)) return Kind::kP;
    if (IsNamed(node, ttml::kSpan)) return Kind::kSpan;
    if (IsNamed(node, ttml::kBr)) return Kind::kBr;
    return Kind::kOther;
  }
  // The cast needs an element node. Visit asks for a set only once text and skipped nodes have
  // returned, and VisitText only for a parent already known to be a p or span.
  static StyleSet SetOf(Node element) { return FindComputedStyleSet(static_cast<const DOMElement*>(element)); }
  static bool Hidden(StyleSet set) { return set && IsHidden(set); }
  static void StyleSpan(StyleSet set, const std::shared_ptr<CaptionTextSpan>& span) {
    ApplySpanAttributesFromStyleSet(set, span);
  }
  static void StyleParagraph(StyleSet set, const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven) {
    ApplyParagraphAttributesFromStyleSet(set, paragraph, anchorGiven);
  }
  static UTF16String RegionId(Node region) { return GetXmlId(static_cast<const DOMElement*>(region)); }
  static UTF16String Origin(Node p) { return GetStylingAttribute(static_cast<const DOMElement*>(p), ttml::kOrigin); }
  // False means the attribute is absent, and `width` is then untouched. An attribute that is
  // present but empty still returns true.
  static bool LineWidth(Node p, UTF16String& width) {
    const xercesc::DOMAttr* attribute = FindAttributeNode(static_cast<const DOMElement*>(p), ttml::kZemraNamespace,
                                                          ttml::kZemraPrefix, ttml::kLineWidth);
    if (!attribute) return false;
    width = ToUTF16(attribute->getValue());
    return true;
  }
  template <class Visit>
  static void ForEachChild(Node element, Visit&& visit) {
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
      const auto type = child->getNodeType();
      if (type == DOMNode::ELEMENT_NODE || type == DOMNode::TEXT_NODE) visit(child);
    }
  }
  // The parent of a text that the layout reads, else null.
  static Node TextParent(Node text) {
    const DOMNode* parent = text->getParentNode();
    if (!parent || static_cast<const xercesc::DOMText*>(text)->isIgnorableWhitespace()) return nullptr;
    return parent;
  }
  static UTF16String TextOf(Node text) { return ToUTF16(static_cast<const xercesc::DOMText*>(text)->getData()); }
  static bool Preserves(Node span) {
    return AttributeValueEqualsNoCase(static_cast<const DOMElement*>(span), ttml::kXMLNamespace, ttml::kXMLPrefix,
                                      ttml::kSpace, ttml::kPreserve);
  }
};

// A window read from the extracted document: the same questions, answered from its nodes.
struct ExtractedTree {
  using Node = const WindowNode*;
  using StyleSet = const StyleEntries*;
  using Kind = DomTree::Kind;

  // Held by reference, and nodes link to each other by index into it, so the vector must outlive
  // the walk and stay unchanged during it.
  const std::vector<WindowNode>& nodes;

  Kind KindOf(Node node) const {
    switch (node->kind) {
      case WindowNode::kText: return Kind::kText;
      case WindowNode::kRegion: return Kind::kRegion;
      case WindowNode::kP: return Kind::kP;
      case WindowNode::kSpan: return Kind::kSpan;
      case WindowNode::kBr: return Kind::kBr;
      default: return Kind::kOther;
    }
  }
  // A region gets no set because the layout uses only its id. For other nodes the pointer leads
  // into the node itself and lasts as long as `nodes`.
  StyleSet SetOf(Node element) const { return element->kind == WindowNode::kRegion ? nullptr : &element->set; }
  static bool Hidden(StyleSet set) {
    const UTF16String* display = set ? set->Find(ttml::kDisplay) : nullptr;
    return display && EqualsNoCase(*display, ttml::kNone);
  }
  static void StyleSpan(StyleSet set, const std::shared_ptr<CaptionTextSpan>& span) {
    if (set) ApplySpanAttributesFromStyleSet(*set, span);
  }
  static void StyleParagraph(StyleSet set, const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven) {
    if (set) ApplyParagraphAttributesFromStyleSet(*set, paragraph, anchorGiven);
  }
  // The dereference needs a region node with its id filled in; the layout calls this only for
  // nodes of kind kRegion.
  static UTF16String RegionId(Node region) { return *region->regionId; }
  static UTF16String Origin(Node p) { return p->element->origin; }
  static bool LineWidth(Node p, UTF16String& width) {
    if (!p->element->hasLineWidth) return false;
    width = p->element->lineWidth;
    return true;
  }
  template <class Visit>
  void ForEachChild(Node element, Visit&& visit) const {
    for (std::uint32_t child = element->firstChild; child != WindowNode::kNone; child = nodes[child].nextSibling) {
      visit(&nodes[child]);
    }
  }
  // This never returns null, so each text node must carry a valid parent index.
  Node TextParent(Node text) const { return &nodes[text->parent]; }
  static const UTF16String& TextOf(Node text) { return text->text; }
  static bool Preserves(Node span) { return span->element->preserve; }
};

// Walks one region depth first, in document order, with the same rules for either kind of tree.
// The caption itself holds the current place: spans and text go to its last paragraph, and a p or
// br changes which paragraph that is. The anchor flag and spacing belong to the caller, so they
// carry over from one region to the next.
template <class Tree>
class OlderLayout {
 public:
  using Node = typename Tree::Node;
  using StyleSet = typename Tree::StyleSet;
  using Kind = typename Tree::Kind;

  OlderLayout(const Tree& tree, const TtmlDecoder& decoder, const std::shared_ptr<Caption>& caption,
              bool& anchorGiven, InlineSpacing& spacing)
      : mTree(tree), mDecoder(decoder), mCaption(caption), mAnchorGiven(anchorGiven), mSpacing(spacing) {}

  void Visit(Node node, std::size_t depth) {
    if (!node || depth > kMaxWalkDepth) return;
    const Kind kind = mTree.KindOf(node);
    if (kind == Kind::kText) {
      VisitText(node);
      return;
    }
    if (kind == Kind::kSkip) return;
    const StyleSet styleSet = mTree.SetOf(node);
    if (kind == Kind::kRegion) {
      ApplyRegionCaptionType(mTree.RegionId(node), *mCaption);
    } else if (kind == Kind::kP) {
      // A hidden paragraph loses its content but stays in the caption, so it still counts when
      // later paragraphs are given a default row.
      if (!VisitParagraph(node, styleSet)) return;
    } else if (kind == Kind::kSpan) {
      // The span is added empty and styled before its children are walked, so that VisitText can
      // append their text to it. With no paragraph yet, no span is made, but the children are
      // still visited.
      if (auto paragraph = mCaption->GetLastCaptionTextParagraph()) {
        auto span = MakeCaptionObject<CaptionTextSpan>();
        paragraph->AppendCaptionTextSpan(span);
        mTree.StyleSpan(styleSet, span);
      }
      if (mTree.Hidden(styleSet)) return;
    } else if (kind == Kind::kBr) {
      VisitLineBreak();
    }
    mTree.ForEachChild(node, [&](Node child) { Visit(child, depth + 1); });
  }

 private:
  // False when the paragraph's content is hidden.
  bool VisitParagraph(Node element, StyleSet styleSet) {
    auto paragraph = MakeCaptionObject<CaptionTextParagraph>();
    // Appending comes before placing, so the paragraph count used for the default row already
    // includes this one.
    mCaption->AppendCaptionTextParagraph(paragraph);
    mSpacing.Reset();
    const UTF16String origin = mTree.Origin(element);
    // The element's own origin is applied first, then the style set, and the default position only
    // if neither has placed the paragraph.
    if (!origin.empty()) paragraph->SetCaptionPosition(ParseOriginPosition(origin, mDecoder));
    UTF16String width;
    if (mTree.LineWidth(element, width)) paragraph->SetParagraphLineWidth(StringToInt(width));
    mTree.StyleParagraph(styleSet, paragraph, mAnchorGiven);
    // The default is the left edge, on the row given by the paragraph's order in the caption. With
    // 15 rows, the third paragraph gets y = (3 - 1)/15. Paragraphs made by line breaks count too.
    if (paragraph->GetCaptionPosition() == kPosition_Uninitialized) {
      const int rows = mDecoder.mMetadata.GetMaxNumberOfRow();
      const int columns = mDecoder.mMetadata.GetMaxCharactersInRow();
      paragraph->SetCaptionPosition(Position(MakeCheckedRational(0, columns),
                                             MakeCheckedRational(std::int64_t(mCaption->GetNumParagraphs()) - 1, rows)));
    }
    return !mTree.Hidden(styleSet);
  }

  void VisitLineBreak() {
    const std::shared_ptr<CaptionTextParagraph> last = mCaption->GetLastCaptionTextParagraph();
    mSpacing.Reset();
    // A break before any paragraph only creates one, unplaced, and moves nothing down.
    if (!last) {
      mCaption->AppendCaptionTextParagraph(MakeCaptionObject<CaptionTextParagraph>());
      return;
    }
    std::shared_ptr<CaptionTextParagraph> line = last;
    // A line that already has spans is copied, keeping its settings but not its spans, and the
    // copy becomes the next line. A line without spans is moved down instead. With 15 rows and "A"
    // at 5/15, a first break adds an empty line at 6/15, and a second moves that same line to
    // 7/15, where following text lands.
    if (last->GetNumSpans() != 0) {
      line = MakeCaptionObject<CaptionTextParagraph>(*last);
      line->ClearCaptionTextSpans();
    }
    line->SetCaptionPosition(OneRowDown(line->GetCaptionPosition(), mDecoder.mMetadata.GetMaxNumberOfRow()));
    // A reused line is already in the caption, so appending it again would list it twice.
    if (line != last) mCaption->AppendCaptionTextParagraph(line);
  }

  void VisitText(Node text) {
    const Node parent = mTree.TextParent(text);
    if (!parent) return;
    const Kind parentKind = mTree.KindOf(parent);
    const bool inSpan = parentKind == Kind::kSpan;
    // Only text directly inside a p or span is shown. These checks come before mSpacing.Take, so
    // ignored text does not affect the spacing of what follows.
    if (!inSpan && parentKind != Kind::kP) return;
    const UTF16String raw = mTree.TextOf(text);
    // Preserved spacing is considered only for text in a span; text directly in a p is never
    // treated as preserved.
    const bool preserve = inSpan && !raw.empty() && mTree.Preserves(parent);
    const std::shared_ptr<CaptionTextParagraph> paragraph = mCaption->GetLastCaptionTextParagraph();
    if (!paragraph) return;
    const UTF16String laidOut = mSpacing.Take(raw, preserve, paragraph.get());
    if (laidOut.empty()) return;
    const std::shared_ptr<CaptionTextSpan> last = paragraph->GetLastCaptionTextSpan();
    // Span text joins the span that Visit opened. After a break inside a span the new line has no
    // spans, so the text gets a fresh one styled from the same parent. Text directly in a p always
    // starts its own span, and so does not take the style of a span before it.
    if (inSpan && last && !last->GetIsLineBreak()) {
      last->AppendCaptionText(laidOut);
      return;
    }
    auto span = MakeCaptionObject<CaptionTextSpan>();
    span->SetCaptionText(laidOut);
    paragraph->AppendCaptionTextSpan(span);
    mTree.StyleSpan(mTree.SetOf(parent), span);
  }

  // Everything but the caption is held by reference, so the layout must not outlive the tree,
  // decoder, flag or spacing passed to it.
  const Tree& mTree;
  const TtmlDecoder& mDecoder;
  std::shared_ptr<Caption> mCaption;
  bool& mAnchorGiven;
  InlineSpacing& mSpacing;
};

}  // namespace

// Pass the same `anchorGiven` and `spacing` for each region of one caption, since both carry state
// between calls.
void PopulateRegionContent(const TtmlDecoder& decoder, const DOMNode* node, const std::shared_ptr<Caption>& caption,
                           bool& anchorGiven, InlineSpacing& spacing, std::size_t depth) {
  if (!caption) return;
  const DomTree tree;
  OlderLayout<DomTree>(tree, decoder, caption, anchorGiven, spacing).Visit(node, depth);
}

void PopulateWindowRegion(const TtmlDecoder& decoder, const std::vector<WindowNode>& nodes,
                          const std::shared_ptr<Caption>& caption, bool& anchorGiven, InlineSpacing& spacing) {
  // front() on an empty vector is undefined, so this check must come first. Only the first node is
  // visited directly; the rest are reached through its child and sibling links.
  if (!caption || nodes.empty()) return;
  const ExtractedTree tree{nodes};
  OlderLayout<ExtractedTree>(tree, decoder, caption, anchorGiven, spacing).Visit(&nodes.front(), 0);
}

}  // namespace kivcaptioning
