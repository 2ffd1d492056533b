#pragma once
// Timed-text styling. The older reading path gives each styled element of a caption's
// private document a computed style set (a "style" child with xml:id "ComputedStyleSet")
// and styles spans and paragraphs from it; the newer path reads styles once into the
// caption list and hands them down the content tree.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcore/KivString.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

class TtmlDecoder;
struct ElementReferences;

// Older path. False only for a null element. `madeHead`, when given, is a copy of the head
// alone that holds the head's sets (below): the window's copy of the head then holds them too
// and only elements without one get theirs (content copied into the regions never has one),
// and styles are looked up in `madeHead`, so that the window's copy may leave out the styling.
bool BuildComputedStyleSets(const TtmlDecoder& decoder, xercesc::DOMElement* element,
                            const ttml::StyleAttributeList& defaults, std::size_t depth = 0,
                            const xercesc::DOMElement* madeHead = nullptr);
// Whether the head's sets may be built once, in a copy of the head alone, for every caption
// window: they read nothing but the head then, and a window's content sees all the sets of
// the first styling element as it would when its sets are built with the window's.
bool HeadStyleSetsStandAlone(const xercesc::DOMElement* head);
// The head's sets, in a copy of the head alone, at the depth the head has below the root.
void BuildHeadStyleSets(const TtmlDecoder& decoder, xercesc::DOMElement* head,
                        const ttml::StyleAttributeList& defaults);
xercesc::DOMElement* FindComputedStyleSet(const xercesc::DOMElement* element);
// Each attribute of `source` in the styling namespace (or with the prefix "tts:"), by local
// name, in the order of its attribute map.
void ForEachStylingAttribute(const xercesc::DOMElement* source,
                             const std::function<void(const kivcore::UTF16String&, const kivcore::UTF16String&)>& visit);
// What an element's computed style set takes besides what it inherits, in the order it is
// written there: the referenced style's set (looked up in `styleDocument`), the nested
// styles, then the element's own styling attributes.
void ForEachOwnStyleEntry(const xercesc::DOMElement* element, const xercesc::DOMDocument* styleDocument,
                          const std::function<void(const kivcore::UTF16String&, const kivcore::UTF16String&)>& visit);
// The two parts of it: the set of the style a style attribute's text names, and the nested
// styles and own attributes.
kivcore::UTF16String GetStyleReference(const xercesc::DOMElement* element);
void ForEachReferencedStyleEntry(const kivcore::UTF16String& reference, const xercesc::DOMDocument* styleDocument,
                                 const std::function<void(const kivcore::UTF16String&, const kivcore::UTF16String&)>& visit);
void ForEachNestedAndOwnStyleEntry(
    const xercesc::DOMElement* element,
    const std::function<void(const kivcore::UTF16String&, const kivcore::UTF16String&)>& visit);
// Whether content takes a styling attribute of this name from the set of the element it
// lies in (`fromRegion`: that element is a region).
bool InheritsStyleAttribute(const kivcore::UTF16String& local, bool fromRegion);
void CopyStylingAttributes(const xercesc::DOMElement* source, xercesc::DOMElement* target);
void ApplySpanAttributesFromStyleSet(const xercesc::DOMElement* styleSet, const std::shared_ptr<CaptionTextSpan>& span);
void ApplyParagraphAttributesFromStyleSet(const xercesc::DOMElement* styleSet,
                                          const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven);

// A computed style set held apart from any document, for a window read without a copy of
// it: styling attributes by local name, a name set again keeping its place with the new
// value, as on the set's element. The texts are the caller's and must outlive the entries.
class StyleEntries {
 public:
  void Set(const kivcore::UTF16String* local, const kivcore::UTF16String* value);
  void Reserve(std::size_t count) { mEntries.reserve(count); }
  const kivcore::UTF16String* Find(const XMLCh* local) const;
  const std::vector<std::pair<const kivcore::UTF16String*, const kivcore::UTF16String*>>& Entries() const {
    return mEntries;
  }

 private:
  std::vector<std::pair<const kivcore::UTF16String*, const kivcore::UTF16String*>> mEntries;
};
void ApplySpanAttributesFromStyleSet(const StyleEntries& styleSet, const std::shared_ptr<CaptionTextSpan>& span);
void ApplyParagraphAttributesFromStyleSet(const StyleEntries& styleSet,
                                          const std::shared_ptr<CaptionTextParagraph>& paragraph, bool& anchorGiven);

// Newer path.
void CollectStyles(TtmlDecoder& decoder);
void ReadStyleAttributes(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                         const std::shared_ptr<TTMLStyleInfo>& style, kivcore::UTF16String& referencedStyleId);
// The same with the element's references already found (FindElementReferences).
void ReadStyleAttributes(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                         const ElementReferences& references, const std::shared_ptr<TTMLStyleInfo>& style,
                         kivcore::UTF16String& referencedStyleId);
// "left"/"start", "right"/"end" and "center" in any case; false for any other text.
bool ReadTextAlignment(const kivcore::UTF16String& text, TTMLStyleInfo& style);
void ApplyStyleToSpan(const TtmlDecoder& decoder, const std::shared_ptr<TTMLStyleInfo>& style,
                      const std::shared_ptr<CaptionTextSpan>& span);

// "lrtb", "rltb", "tbrl" and "tblr" in any case; false for any other text.
bool ReadWritingMode(const kivcore::UTF16String& text, PrintDirection& print, ScrollDirection& scroll);

// The xml:id of an element, empty when it has none.
kivcore::UTF16String GetXmlId(const xercesc::DOMElement* element);
// A tts: attribute (by namespace or with the prefix "tts:"), empty when missing.
kivcore::UTF16String GetStylingAttribute(const xercesc::DOMElement* element, const XMLCh* local);
bool HasStylingAttribute(const xercesc::DOMElement* element, const XMLCh* local);

// Every element of the document with the TTML name `local` and a non-empty xml:id, in
// document order, as visit(element, id).
void ForEachIdentifiedElement(const xercesc::DOMDocument* document, const XMLCh* local,
                              const std::function<void(const xercesc::DOMElement*, const kivcore::UTF16String&)>& visit);

}  // namespace kivcaptioning
