/*
 * Carries timed-text styling from XML elements to the library's span and paragraph attributes
 * along two routes. On the first, BuildStyleSets walks the tree from parent to child and writes
 * inherited, referenced, nested and own values into each set; the functions that apply a style set
 * then read it, whether it is held as an element or as StyleEntries. On the second,
 * ReadStyleAttributes fills a TTMLStyleInfo from the region, the referenced style and the
 * element's own attributes, and ApplyStyleToSpan hands over what was read. Order decides
 * precedence in a set, since a later value replaces an earlier one. A set must also be finished
 * before another element inherits from it or refers to it.
 */
#include "ttml/read/TtmlStyles.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "kivcaptioning/CaptionList.h"
#include "kivcore/Numeric.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/TtmlStyleAttributes.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlRegions.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlXmlParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using xercesc::DOMElement;
using Font = TextSpanAttributes;

namespace {

// A recursive walk deeper than any accepted document goes no further.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool IsNamed(const xercesc::DOMNode* node, const XMLCh* local) { return IsTtmlElement(node, local); }

bool EqualsKeyword(const UTF16String& text, const XMLCh* keyword) { return EqualsNoCase(text, keyword); }

UTF16String GetCoreAttribute(const DOMElement* element, const XMLCh* local) {
  return GetAttributeValue(element, ttml::kTTNamespace, ttml::kTTPrefix, local);
}

// The own attribute, looked up in the own namespace and then among the styling attributes
// under the same prefix; false when neither is there.
bool FindOwnAttribute(const DOMElement* element, const XMLCh* local, UTF16String& value) {
  const xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kZemraNamespace, ttml::kZemraPrefix, local);
  if (!attribute) attribute = FindAttributeNode(element, ttml::kTTSNamespace, ttml::kZemraPrefix, local);
  if (!attribute) return false;
  value = ToUTF16(attribute->getValue());
  return true;
}

// The first "style" child of the first "styling" element whose xml:id equals `id` without
// regard to case.
DOMElement* FindReferencedStyleElement(const xercesc::DOMDocument* document, const UTF16String& id) {
  // Styles in a second styling element are not searched, so a reference to one of them yields
  // null.
  DOMElement* styling = FindFirstElementInDocument(document, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kStyling);
  DOMElement* found = nullptr;
  ForEachChildElement(styling, [&](DOMElement* child) {
    // The walk goes on after a match, and the test on `found` keeps the first one: of two styles
    // with the same id, the earlier in the document is used.
    if (!found && IsNamed(child, ttml::kStyle) && EqualsNoCase(GetXmlId(child), id)) found = child;
  });
  return found;
}

bool IsComputedStyleSet(const DOMElement* element) {
  return IsNamed(element, ttml::kStyle) && EqualsNoCase(GetXmlId(element), ttml::kComputedStyleSet);
}

// Fills gaps in a style's set after its own values are written. The parent's set decides which
// defaults are taken, so it has to exist by now; BuildStyleSets makes a parent's set before it
// goes down to the children.
void ApplyDefaults(DOMElement* element, DOMElement* styleSet, const ttml::StyleAttributeList& defaults) {
  const bool isRegion = IsNamed(element, ttml::kRegion);
  const DOMElement* parent = AsElement(element->getParentNode());
  const DOMElement* parentSet = isRegion ? nullptr : FindComputedStyleSet(parent);
  for (const ttml::StyleAttributeEntry& entry : defaults) {
    // An attribute that is present blocks its default even when its value is empty, so a default
    // never replaces something the document gave.
    if (FindAttributeNode(styleSet, entry.uri.c_str(), entry.prefix.c_str(), entry.local.c_str())) continue;
    // Where the parent has a set, a default is taken only for an attribute with a non-empty value
    // there. Where the parent has none, as with a style directly inside styling, no default is
    // taken.
    const bool take = isRegion || (parentSet && !GetAttributeValue(parentSet, entry.uri.c_str(), entry.prefix.c_str(),
                                                                   entry.local.c_str())
                                                       .empty());
    if (take) {
      SetPrefixedAttribute(styleSet, entry.uri.c_str(), entry.prefix.c_str(), entry.local.c_str(), entry.value.c_str());
    }
  }
}

// The names of the style attributes, in their order, measured once. `anyTail`: a name that
// is empty or holds a colon, which a lookup may find under another tail.
struct StyleAttributeName {
  std::u16string_view name;
  bool anyTail = false;
};

const std::vector<StyleAttributeName>& StyleAttributeNames() {
  // Built at the first call and kept. Entry i belongs to entry i of GetStyleAttributes, and
  // ReadStyleAttributes indexes both lists together, so nothing may be sorted or left out here.
  // The names are views, not copies, so the characters behind the table's names must stay alive.
  static const std::vector<StyleAttributeName> names = [] {
    std::vector<StyleAttributeName> all;
    for (const StyleAttribute& attribute : GetStyleAttributes()) {
      const std::u16string_view name(attribute.name);
      all.push_back({name, name.empty() || name.find(u':') != std::u16string_view::npos});
    }
    return all;
  }();
  return names;
}

// The comparison is exact, with case, unlike the comparison of ids and keywords in this code.
bool IsStyleAttributeName(const UTF16String& local) {
  for (const StyleAttribute& attribute : GetStyleAttributes()) {
    if (local == attribute.name) return true;
  }
  return false;
}

}  // namespace

// A null source has no attributes to visit. The attribute map is live, so `visit` must not add or
// remove attributes on `source`. Both strings passed to it last only for that call: a visitor that
// fills StyleEntries, which keeps pointers, has to store the texts elsewhere first.
void ForEachStylingAttribute(const DOMElement* source,
                             const std::function<void(const UTF16String&, const UTF16String&)>& visit) {
  const xercesc::DOMNamedNodeMap* attributes = source ? source->getAttributes() : nullptr;
  for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
    const xercesc::DOMNode* attribute = attributes->item(i);
    if (!NodeIsInNamespace(attribute, ttml::kTTSNamespace, ttml::kTTSPrefix)) continue;
    UTF16String local = ToUTF16(attribute->getLocalName());
    // An attribute made without namespace support has no local name in the DOM, so the name is cut
    // from the full one. For "tts:color" the colon is at 3 and 4 characters go, leaving "color".
    // Without a colon, npos + 1 wraps to 0 and nothing is erased.
    if (local.empty()) {
      local = ToUTF16(attribute->getNodeName());
      local.erase(0, local.find(u':') + 1);
    }
    visit(local, ToUTF16(attribute->getNodeValue()));
  }
}

namespace {

// What content takes from the element it lies in: every styling attribute of the parent's
// computed style set that a span or paragraph reads, as the newer path hands its style down.
// The content's own styles, read after this, win. A region's background fills the region,
// not the text, so content does not take it.
void InheritFromParent(const DOMElement* element, DOMElement* styleSet) {
  // The parent's set already holds what the parent itself inherited, so looking one level up is
  // enough to bring down values from further above.
  const DOMElement* parent = AsElement(element->getParentNode());
  const bool fromRegion = IsNamed(parent, ttml::kRegion);
  ForEachStylingAttribute(FindComputedStyleSet(parent), [&](const UTF16String& local, const UTF16String& value) {
    if (InheritsStyleAttribute(local, fromRegion)) {
      SetPrefixedAttribute(styleSet, ttml::kTTSNamespace, ttml::kTTSPrefix, local.c_str(), value.c_str());
    }
  });
}

}  // namespace

UTF16String GetXmlId(const DOMElement* element) {
  return GetAttributeValue(element, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId);
}

UTF16String GetStylingAttribute(const DOMElement* element, const XMLCh* local) {
  return GetAttributeValue(element, ttml::kTTSNamespace, ttml::kTTSPrefix, local);
}

// Tells an attribute that is present but empty from one that is missing; GetStylingAttribute
// returns an empty text for both.
bool HasStylingAttribute(const DOMElement* element, const XMLCh* local) {
  return FindAttributeNode(element, ttml::kTTSNamespace, ttml::kTTSPrefix, local) != nullptr;
}

bool InheritsStyleAttribute(const UTF16String& local, bool fromRegion) {
  return IsStyleAttributeName(local) && !(fromRegion && local == ttml::kBackgroundColor);
}

UTF16String GetStyleReference(const DOMElement* element) { return GetCoreAttribute(element, ttml::kStyleAttr); }

// What is visited is the referenced style's computed set, not its bare attributes, so whatever
// that style took from its own reference comes along. A referenced style whose set has not been
// built yet contributes nothing, and neither does an unknown id.
void ForEachReferencedStyleEntry(const UTF16String& reference, const xercesc::DOMDocument* styleDocument,
                                 const std::function<void(const UTF16String&, const UTF16String&)>& visit) {
  if (reference.empty()) return;
  const DOMElement* referenced = FindReferencedStyleElement(styleDocument, reference);
  if (referenced && IsNamed(referenced->getParentNode(), ttml::kStyling)) {
    ForEachStylingAttribute(FindComputedStyleSet(referenced), visit);
  }
}

void ForEachNestedAndOwnStyleEntry(const DOMElement* element,
                                   const std::function<void(const UTF16String&, const UTF16String&)>& visit) {
  ForEachChildElement(element, [&](const DOMElement* child) {
    // BuildStyleSets has already appended the new set as a child of this element when it calls
    // here. Without the second test that set would be read as a nested style while the visitor is
    // writing to it.
    if (IsNamed(child, ttml::kStyle) && !IsComputedStyleSet(child)) ForEachStylingAttribute(child, visit);
  });
  ForEachStylingAttribute(element, visit);
}

// Visits may repeat a name, and the last one counts. With color red from the reference, blue from
// a nested style and green on the element itself, a visitor that overwrites ends with green.
void ForEachOwnStyleEntry(const DOMElement* element, const xercesc::DOMDocument* styleDocument,
                          const std::function<void(const UTF16String&, const UTF16String&)>& visit) {
  if (!element) return;
  ForEachReferencedStyleEntry(GetStyleReference(element), styleDocument, visit);
  ForEachNestedAndOwnStyleEntry(element, visit);
}

namespace {

// `inContent`: below a body, where no element has a set yet.
bool BuildStyleSets(const TtmlDecoder& decoder, DOMElement* element, const ttml::StyleAttributeList& defaults,
                    std::size_t depth, const DOMElement* madeHead, bool inContent) {
  if (!element) return false;
  if (IsNamed(element, ttml::kMetadata) || depth > kMaxWalkDepth) return true;
  static constexpr const XMLCh* kStyled[] = {ttml::kStyle, ttml::kBody,   ttml::kDiv, ttml::kP,
                                             ttml::kSpan,  ttml::kRegion, ttml::kBr};
  bool styled = false;
  for (const XMLCh* name : kStyled) styled = styled || IsNamed(element, name);
  // A body in the head's regions is a window's content, whose sets are the window's own.
  inContent = inContent || IsNamed(element, ttml::kBody);
  // A set found here came with the copied head and is already complete, so the whole block below
  // is skipped for it and only the children are walked.
  DOMElement* set = styled && madeHead && !inContent ? FindComputedStyleSet(element) : nullptr;
  if (styled && !set) {
    // The new element must come from the element's own document, since the DOM refuses to append a
    // node that belongs to another one.
    set = CreateTtmlElement(element->getOwnerDocument(), ttml::kStyle,
                                        decoder.mDocumentKind == kTtmlDocumentKind_EBU);
    SetPrefixedAttribute(set, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId, ttml::kComputedStyleSet);
    element->appendChild(set);
    // Inherited values go in before the element's own so that the own ones overwrite them. Styles
    // and regions inherit nothing: they start from their own entries.
    if (!IsNamed(element, ttml::kStyle) && !IsNamed(element, ttml::kRegion)) InheritFromParent(element, set);
    // References are looked up in the document of `madeHead` when it is given, because the
    // document being walked may then hold no styling element.
    ForEachOwnStyleEntry(element, (madeHead ? madeHead : element)->getOwnerDocument(),
                         [&](const UTF16String& local, const UTF16String& value) {
                           SetPrefixedAttribute(set, ttml::kTTSNamespace, ttml::kTTSPrefix, local.c_str(),
                                                value.c_str());
                         });
    // Defaults come last, as they may only fill what reading the entries left open.
    if (IsNamed(element, ttml::kStyle)) ApplyDefaults(element, set, defaults);
  }
  if (IsNamed(element, ttml::kStyle)) return true;
  std::vector<DOMElement*> children;
  ForEachChildElement(element, [&](DOMElement* child) { children.push_back(child); });
  // Styles are built from last to first, so a style can take the set of one that stands after it.
  // With styles a and b in that order, b is built first and a reference from a to b finds its set.
  if (IsNamed(element, ttml::kStyling)) std::reverse(children.begin(), children.end());
  for (DOMElement* child : children) {
    // The set made here is read by nothing that would see a set of its own.
    if (child != set) (void)BuildStyleSets(decoder, child, defaults, depth + 1, madeHead, inContent);
  }
  return true;
}

}  // namespace

// The walk starts as outside content, and only a body met on the way, `element` itself included,
// changes that.
bool BuildComputedStyleSets(const TtmlDecoder& decoder, DOMElement* element, const ttml::StyleAttributeList& defaults,
                            std::size_t depth, const DOMElement* madeHead) {
  return BuildStyleSets(decoder, element, defaults, depth, madeHead, false);
}

// Checks the order of elements without building any set. A head with styling and then layout
// passes, and so does one with no styling at all; layout before the first styling fails. A second
// styling after the layout does no harm, because `stylingSeen` was already true when the layout
// was met.
bool HeadStyleSetsStandAlone(const DOMElement* head) {
  if (!head) return false;
  // Content reads the sets of the first styling element alone, and is walked inside the
  // regions (a region made for a document without any goes into the first layout, or at the
  // head's end): so every layout and region must come after that styling, and none inside a
  // styling, whose children are walked last first.
  bool stylingSeen = false;
  bool regionBeforeStyling = false;
  struct Pending {
    const DOMElement* element;
    std::size_t depth;
    bool inStyling;
  };
  // The head is put at depth 1, as in BuildHeadStyleSets, so that the limit falls on the same
  // level in both walks.
  std::vector<Pending> pending{{head, 1, false}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    // Below this depth the building walk makes no more sets, so a head that reaches it is turned
    // down rather than judged on a part of its elements.
    if (next.depth > kMaxWalkDepth) return false;
    const DOMElement* element = next.element;
    // An id in the document equal to the reserved one could be taken by FindComputedStyleSet for a
    // set made by the walk, so such a head is refused.
    if (EqualsNoCase(GetXmlId(element), ttml::kComputedStyleSet)) return false;
    const bool styling = IsNamed(element, ttml::kStyling);
    if (IsNamed(element, ttml::kLayout) || IsNamed(element, ttml::kRegion)) {
      if (next.inStyling) return false;
      regionBeforeStyling = regionBeforeStyling || !stylingSeen;
    }
    if (styling) {
      if (regionBeforeStyling) return false;
      stylingSeen = true;
    }
    std::vector<const DOMElement*> children;
    ForEachChildElement(element, [&](const DOMElement* child) { children.push_back(child); });
    // Last first on the stack, so that elements are met in document order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      pending.push_back({*it, next.depth + 1, next.inStyling || styling});
    }
  }
  return true;
}

// No `madeHead` is passed, so every styled element reached gets a new set and references are
// looked up in the head copy's own document. Calling it twice on one head would append a second
// set to each of them, and FindComputedStyleSet would still return the first.
void BuildHeadStyleSets(const TtmlDecoder& decoder, DOMElement* head, const ttml::StyleAttributeList& defaults) {
  (void)BuildComputedStyleSets(decoder, head, defaults, 1);
}

// Looks at direct children only and returns the first match, or null when there is none.
DOMElement* FindComputedStyleSet(const DOMElement* element) {
  DOMElement* found = nullptr;
  ForEachChildElement(element, [&](DOMElement* child) {
    if (!found && IsComputedStyleSet(child)) found = child;
  });
  return found;
}

void CopyStylingAttributes(const DOMElement* source, DOMElement* target) {
  if (!source || !target) return;
  // The target may be the source's own child but never the source, so the source's map does
  // not change while it is read.
  ForEachStylingAttribute(source, [&](const UTF16String& local, const UTF16String& value) {
    SetPrefixedAttribute(target, ttml::kTTSNamespace, ttml::kTTSPrefix, local.c_str(), value.c_str());
  });
}

namespace {

// `find(local, value)` gives a styling attribute of the set; `own(local, value)` an attribute
// looked up as FindOwnAttribute does.
template <class Find>
void ApplySpanStyle(Find&& find, const std::shared_ptr<CaptionTextSpan>& span) {
  // Work is done on the attributes the span already has and written back at the end, so whatever
  // the set does not mention keeps its value.
  Font font = span->GetTextSpanStyleAttributes();
  UTF16String value;
  for (const StyleAttribute& attribute : GetStyleAttributes()) {
    if (attribute.applyToSpan && find(attribute.name, value)) attribute.applyToSpan(value, font);
  }
  span->SetTextSpanStyleAttributes(font);
}

// Overwrites only what the set gives and keeps the rest of the paragraph's style. `anchorGiven` is
// set to true when an anchor is found and is never cleared, so the caller must initialise it and
// may pass the same flag through several calls.
template <class Find, class Own>
void ApplyParagraphStyle(Find&& find, Own&& own, const std::shared_ptr<CaptionTextParagraph>& paragraph,
                         bool& anchorGiven) {
  using Style = ParagraphStyleAttributes;
  Style style = paragraph->GetParagraphStyleAttributes();
  UTF16String align;
  // A missing alignment becomes an empty text, which matches none of the keywords below, so the
  // paragraph keeps the alignment it had. An unknown keyword ends the same way.
  if (!find(ttml::kTextAlign, align)) align.clear();
  if (EqualsKeyword(align, ttml::kLeft) || EqualsKeyword(align, ttml::kStart)) style.SetTextAlignment(Style::kTextAlignment_Left);
  if (EqualsKeyword(align, ttml::kCenter)) style.SetTextAlignment(Style::kTextAlignment_Center);
  if (EqualsKeyword(align, ttml::kRight) || EqualsKeyword(align, ttml::kEndKeyword)) style.SetTextAlignment(Style::kTextAlignment_Right);
  UTF16String value;
  if (own(ttml::kAnchorID, value)) {
    style.SetAnchorID(Style::AnchorID(StringToInt(value)));
    anchorGiven = true;
  }
  if (own(ttml::kLineSpacing, value)) style.SetLineSpacing(StringToInt(value));
  // These starting values never reach the paragraph: they are used only after ReadWritingMode has
  // returned true, and then it has replaced both.
  PrintDirection print = kPrintDirection_LeftToRight;
  ScrollDirection scroll = kScrollDirection_LeftToRight;
  UTF16String mode;
  if (!find(ttml::kWritingMode, mode)) mode.clear();
  if (ReadWritingMode(mode, print, scroll)) {
    style.SetPrintDirection(print);
    style.SetScrollDirection(scroll);
  }
  paragraph->SetParagraphStyleAttributes(style);
}

// The returned function keeps the bare pointer, so it may not outlive the set. An attribute that
// is present but empty counts as found; when nothing is found, `value` is left as it was.
auto FindInSet(const DOMElement* styleSet) {
  return [styleSet](const XMLCh* local, UTF16String& value) {
    const xercesc::DOMAttr* attribute = FindAttributeNode(styleSet, ttml::kTTSNamespace, ttml::kTTSPrefix, local);
    if (!attribute) return false;
    value = ToUTF16(AttributeValue(attribute));
    return true;
  };
}

// A set holds styling attributes alone, so its own attributes are those of that name.
auto FindInEntries(const StyleEntries& entries) {
  // The entries are held by reference, so this function is meant to be used within the call that
  // received them.
  return [&entries](const XMLCh* local, UTF16String& value) {
    const UTF16String* found = entries.Find(local);
    if (!found) return false;
    value = *found;
    return true;
  };
}

}  // namespace

void ApplySpanAttributesFromStyleSet(const DOMElement* styleSet, const std::shared_ptr<CaptionTextSpan>& span) {
  if (!styleSet || !span) return;
  ApplySpanStyle(FindInSet(styleSet), span);
}

void ApplyParagraphAttributesFromStyleSet(const DOMElement* styleSet,
                                          const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven) {
  if (!styleSet || !paragraph) return;
  // The anchor and the line spacing are written under another prefix than the other attributes, so
  // they go through FindOwnAttribute instead of the set lookup.
  ApplyParagraphStyle(
      FindInSet(styleSet), [styleSet](const XMLCh* local, UTF16String& value) {
        return FindOwnAttribute(styleSet, local, value);
      },
      paragraph, anchorGiven);
}

void ApplySpanAttributesFromStyleSet(const StyleEntries& styleSet, const std::shared_ptr<CaptionTextSpan>& span) {
  if (span) ApplySpanStyle(FindInEntries(styleSet), span);
}

void ApplyParagraphAttributesFromStyleSet(const StyleEntries& styleSet,
                                          const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven) {
  if (paragraph) ApplyParagraphStyle(FindInEntries(styleSet), FindInEntries(styleSet), paragraph, anchorGiven);
}

namespace {

// The same as text == name, stopping at the first character that differs rather than
// measuring the name first: a style set is asked for one name after another.
bool IsName(const UTF16String& text, const XMLCh* name) {
  // A text longer than the name stops at the name's closing zero, and a shorter one leaves a
  // character of the name unread, which the last test catches. The name is therefore never read
  // past its end.
  for (const char16_t c : text) {
    if (*name == 0 || *name != c) return false;
    ++name;
  }
  return *name == 0;
}

}  // namespace

// Neither pointer may be null, as both texts are read later through them. After setting color to
// red, textAlign to left and color to blue, the entries are color blue and textAlign left, in that
// order.
void StyleEntries::Set(const UTF16String* local, const UTF16String* value) {
  for (auto& entry : mEntries) {
    // Comparing the pointers first spares a text comparison when the caller passes the same string
    // object for a repeated name.
    if (entry.first == local || *entry.first == *local) {
      entry.second = value;
      return;
    }
  }
  mEntries.emplace_back(local, value);
}

// Returns null for a name that was never set. The text returned is the caller's own, not a copy.
const UTF16String* StyleEntries::Find(const XMLCh* local) const {
  for (const auto& entry : mEntries) {
    if (IsName(*entry.first, local)) return entry.second;
  }
  return nullptr;
}

// Elements that share an id are each visited; sorting out duplicates is left to the visitor.
void ForEachIdentifiedElement(const xercesc::DOMDocument* document, const XMLCh* local,
                              const std::function<void(const DOMElement*, const UTF16String&)>& visit) {
  for (const DOMElement* element : ListElementsInDocument(document, ttml::kTTNamespace, ttml::kTTPrefix, local)) {
    const UTF16String id = GetXmlId(element);
    if (!id.empty()) visit(element, id);
  }
}

// Does nothing without a caption list. Each style is completely read before it is added, and
// styles are added in document order. The id of the style it refers to is not kept here, since
// ReadStyleAttributes has already merged that style's values.
void CollectStyles(TtmlDecoder& decoder) {
  if (!decoder.mCaptionList) return;
  ForEachIdentifiedElement(decoder.mDocument, ttml::kStyle, [&](const DOMElement* element, const UTF16String& id) {
    auto style = std::make_shared<TTMLStyleInfo>();
    style->SetStyleID(id);
    UTF16String referenced;
    ReadStyleAttributes(decoder, element, style, referenced);
    decoder.mCaptionList->AddStyle(style);
  });
}

// The first two letters give the print direction and the last two the scroll direction: "tbrl"
// prints top to bottom and scrolls right to left. When the text is unknown, `print` and `scroll`
// are left untouched.
bool ReadWritingMode(const UTF16String& text, PrintDirection& print, ScrollDirection& scroll) {
  struct Mode {
    const XMLCh* name;
    PrintDirection print;
    ScrollDirection scroll;
  };
  static constexpr Mode kModes[] = {
      {ttml::kLrtb, kPrintDirection_LeftToRight, kScrollDirection_TopToBottom},
      {ttml::kRltb, kPrintDirection_RightToLeft, kScrollDirection_TopToBottom},
      {ttml::kTbrl, kPrintDirection_TopToBottom, kScrollDirection_RightToLeft},
      {ttml::kTblr, kPrintDirection_TopToBottom, kScrollDirection_LeftToRight},
  };
  for (const Mode& mode : kModes) {
    if (EqualsKeyword(text, mode.name)) {
      print = mode.print;
      scroll = mode.scroll;
      return true;
    }
  }
  return false;
}

// The words "start" and "end" mean left and right here whatever the writing direction is. On false
// the style has not been changed, so the caller can keep an earlier alignment.
bool ReadTextAlignment(const UTF16String& text, TTMLStyleInfo& style) {
  if (EqualsKeyword(text, ttml::kLeft) || EqualsKeyword(text, ttml::kStart)) {
    style.SetTextAlignment(kTtmlTextAlignment_Left);
  } else if (EqualsKeyword(text, ttml::kRight) || EqualsKeyword(text, ttml::kEndKeyword)) {
    style.SetTextAlignment(kTtmlTextAlignment_Right);
  } else if (EqualsKeyword(text, ttml::kCenter)) {
    style.SetTextAlignment(kTtmlTextAlignment_Center);
  } else {
    return false;
  }
  return true;
}

// Finds the element's references and passes them on; a caller that already has them can use the
// other overload and save the search.
void ReadStyleAttributes(const TtmlDecoder& decoder, const DOMElement* element,
                         const std::shared_ptr<TTMLStyleInfo>& style, UTF16String& referencedStyleId) {
  if (!element || !style) return;
  ReadStyleAttributes(decoder, element, FindElementReferences(decoder, element), style, referencedStyleId);
}

// Goes from the general to the particular: the region's style, then the referenced style, then the
// element's own attributes, so these steps must keep their order. `referencedStyleId` is written
// only when a referenced style was found; otherwise the caller's value stays.
void ReadStyleAttributes(const TtmlDecoder&, const DOMElement* element, const ElementReferences& references,
                         const std::shared_ptr<TTMLStyleInfo>& style, UTF16String& referencedStyleId) {
  if (!element || !style) return;
  std::shared_ptr<TTMLStyleInfo> regionStyle;
  if (references.region && references.region->GetRegionStyleInfo(regionStyle)) style->UpdateFromStyle(regionStyle);
  if (references.style) {
    style->UpdateFromStyle(references.style);
    referencedStyleId = references.styleId;
  }
  // Most content has no styling attribute of its own: then none is looked up.
  if (!references.mayHaveStyling) return;
  // An element has a few attributes and the styles many names: only the names that one of
  // them ends with are looked up.
  std::array<std::u16string_view, 16> tails;
  // The count may be larger than the array, as the test on it below expects, so it must not be
  // used as an index limit without that test.
  const std::size_t count = GetAttributeTails(element, tails.data(), tails.size());
  const std::vector<StyleAttributeName>& names = StyleAttributeNames();
  const std::span<const StyleAttribute> attributes = GetStyleAttributes();
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const StyleAttribute& attribute = attributes[i];
    const std::u16string_view name = names[i].name;
    // With more attributes than `tails` can hold, every name is looked up. With 17, for instance,
    // `mayHave` starts as true and the loop below never runs, so it cannot read past the 16
    // entries.
    bool mayHave = count > tails.size() || names[i].anyTail;
    for (std::size_t t = 0; t < count && !mayHave; ++t) {
      // Comparing sizes first makes the access to the first characters valid: an empty name has
      // `anyTail` set and does not get here, so a tail of equal size has at least one character.
      // The tail only says that a lookup is worthwhile; FindAttributeNode still checks the
      // namespace or prefix.
      mayHave = tails[t].size() == name.size() && tails[t][0] == name[0] && tails[t] == name;
    }
    if (!mayHave) continue;
    if (const xercesc::DOMAttr* found =
            FindAttributeNode(element, ttml::kTTSNamespace, ttml::kTTSPrefix, attribute.name)) {
      attribute.parse(ToUTF16(AttributeValue(found)), *style);
    }
  }
}

// Only properties the style really read are passed on, so a style without a colour does not reset
// the span's colour. An empty font family and a size of 0 count as not given.
void ApplyStyleToSpan(const TtmlDecoder& decoder, const std::shared_ptr<TTMLStyleInfo>& style,
                      const std::shared_ptr<CaptionTextSpan>& span) {
  if (!style || !span) return;
  Font font = span->GetTextSpanStyleAttributes();
  if (style->HasForegroundColorRead()) font.SetForegroundColor(style->GetForegroundColor());
  if (style->HasBackgroundColorRead()) font.SetBackgroundColor(style->GetBackgroundColor());
  if (!style->GetFontFamily().empty()) font.SetFontName(style->GetFontFamily());
  bool sizeInPercent = false;
  const float size = style->GetFontSize(sizeInPercent);
  if (size != 0.0f) {
    // Percentages are taken of the decoder's base and rounded to a whole number by adding a half
    // before truncating: 85 percent of a base of 15 is 12.75, plus 0.5 is 13.25, which gives 13.
    // An absolute size is passed on unrounded.
    font.SetFontSize(sizeInPercent
                         ? float(kivcore::numeric::TruncateToInt<int>(size / 100.0f * decoder.mPercentBase + 0.5f))
                         : size);
  }
  if (style->HasEdgeRead()) {
    CaptioningColor color;
    float width = 0.0f;
    bool widthInPercent = false;
    style->GetEdgeData(color, width, widthInPercent);
    // The percentage refers to the font size, so the edge must be handled after the size has been
    // set above. With a size of 30, a width of 10 percent becomes 3. If the style gives no size,
    // the size the span already had is used.
    if (widthInPercent) width = width * font.GetFontSize() / 100.0f;
    font.SetForegroundEdgeColor(color, 2.0f);
    font.SetTextEdgeWidth(width);
    font.SetTextEdge(Font::kTextEdge_Uniform);
  }
  if (style->HasUnderlinedRead()) font.SetUnderlined(style->GetUnderlined());
  if (style->HasItalicRead()) font.SetItalicized(style->GetItalic());
  if (style->HasBoldRead()) font.SetBolded(style->GetBold());
  span->SetTextSpanStyleAttributes(font);
}

}  // namespace kivcaptioning
