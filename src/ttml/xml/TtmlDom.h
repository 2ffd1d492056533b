#pragma once
// Namespace-tolerant DOM access. Every lookup takes a name as namespace URI, prefix (with
// its trailing colon) and local name, and finds it in its namespace, under its usual
// prefix whatever that prefix is bound to, and, for the TTML core namespace, without any
// namespace at all.
#include <cstddef>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kivcore/KivString.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning {

using kivcore::UTF16String;

xercesc::DOMAttr* FindAttributeNode(const xercesc::DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                                    const XMLCh* local);
// While one is in scope, lookups of the element's attributes on this thread read the names
// taken when it was made rather than asking the library for each attribute at each lookup.
// The element's attributes must not change meanwhile. Only the outermost of nested
// snapshots holds anything.
class ScopedAttributeSnapshot {
 public:
  explicit ScopedAttributeSnapshot(const xercesc::DOMElement* element);
  ~ScopedAttributeSnapshot();
  ScopedAttributeSnapshot(const ScopedAttributeSnapshot&) = delete;
  ScopedAttributeSnapshot& operator=(const ScopedAttributeSnapshot&) = delete;

 private:
  bool mHolds = false;
};

// False only when FindAttributeNode finds no attribute of the element for this namespace
// and prefix whatever the local name: none in the namespace and none named with the prefix.
bool MayHaveAttributeIn(const xercesc::DOMElement* element, const XMLCh* uri, const XMLCh* prefix);
// The element's attribute names behind their first colon (the whole name where it has
// none), in attribute order, up to `capacity` of them; the result is the count of all.
// FindAttributeNode for a local name without a colon and a prefix that is empty or one
// name and its colon finds only an attribute whose name ends so.
std::size_t GetAttributeTails(const xercesc::DOMElement* element, std::u16string_view* tails, std::size_t capacity);
// The attribute's value as the library gives it (null for a null attribute).
const XMLCh* AttributeValue(const xercesc::DOMAttr* attribute);
// The attribute's value, empty when it is missing.
UTF16String GetAttributeValue(const xercesc::DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                              const XMLCh* local);
bool AttributeValueEqualsNoCase(const xercesc::DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                                const XMLCh* local, const XMLCh* text);

xercesc::DOMNodeList* FindElementsInDocument(const xercesc::DOMDocument* document, const XMLCh* uri,
                                             const XMLCh* prefix, const XMLCh* local);
xercesc::DOMNodeList* FindElementsInDocument(const DOMDocumentPtr& document, const XMLCh* uri, const XMLCh* prefix,
                                             const XMLCh* local);
xercesc::DOMNodeList* FindElementsInElement(const xercesc::DOMElement* element, const XMLCh* uri,
                                            const XMLCh* prefix, const XMLCh* local);
// The elements FindElementsInDocument lists, in the same order, gathered in one walk.
std::vector<xercesc::DOMElement*> ListElementsInDocument(const xercesc::DOMDocument* document, const XMLCh* uri,
                                                         const XMLCh* prefix, const XMLCh* local);
// The first match when it is an element, else null.
xercesc::DOMElement* FindFirstElementInDocument(const xercesc::DOMDocument* document, const XMLCh* uri,
                                                const XMLCh* prefix, const XMLCh* local);
xercesc::DOMElement* FindFirstElementInElement(const xercesc::DOMElement* element, const XMLCh* uri,
                                               const XMLCh* prefix, const XMLCh* local);

bool NodeMatchesName(const xercesc::DOMNode* node, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local);
bool NodeIsInNamespace(const xercesc::DOMNode* node, const XMLCh* uri, const XMLCh* prefix);
// NodeMatchesName in the TTML core namespace with "tt:".
bool IsTtmlElement(const xercesc::DOMNode* node, const XMLCh* local);

xercesc::DOMElement* CreatePrefixedElement(xercesc::DOMDocument* document, const XMLCh* uri, const XMLCh* prefix,
                                           const XMLCh* local);
xercesc::DOMElement* CreatePrefixedElement(const DOMDocumentPtr& document, const XMLCh* uri, const XMLCh* prefix,
                                           const XMLCh* local);
xercesc::DOMElement* CreateTtmlElement(xercesc::DOMDocument* document, const XMLCh* local, bool withPrefix);
xercesc::DOMElement* CreateTtmlElement(const DOMDocumentPtr& document, const XMLCh* local, bool withPrefix);
void SetPrefixedAttribute(xercesc::DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                          const XMLCh* value);
void SetTtmlAttribute(xercesc::DOMElement* element, const XMLCh* local, const XMLCh* value, bool withPrefix);

// A copy of `source` made in `target`: elements with their attributes, text and CDATA
// (other nodes give null), with the descendants when `deep`. Unlike the library's import it
// calls no user-data handler of the source, which costs a scan of the source's whole
// user-data table per node.
xercesc::DOMNode* CopyNode(xercesc::DOMDocument* target, const xercesc::DOMNode* source, bool deep,
                           std::size_t depth = 0);

// The element children of a node, in document order.
template <class Visit>
void ForEachChildElement(const xercesc::DOMNode* node, Visit&& visit) {
  if (!node) return;
  for (xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
    if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) visit(static_cast<xercesc::DOMElement*>(child));
  }
}

// How deep the elements of a tree nest (the root counts 1), measured without recursion and
// counting no further than `limit` + 1.
std::size_t MeasureElementDepth(const xercesc::DOMNode* root, std::size_t limit);

bool IsWhitespaceOnly(const UTF16String& text);
// The text without the characters XML 1.0 cannot hold (controls other than tab, line feed
// and carriage return, U+0000 among them, lone surrogates, U+FFFE and U+FFFF), so that every
// text and value of a written document serialises.
UTF16String RemoveForbiddenXmlCharacters(const UTF16String& text);
UTF16String ConvertFloatToString(float value);
UTF16String ConvertDoubleToString(double value);
// The node as an element, null for any other node: what a dynamic cast gives, without the
// cast's walk of the library's class tree on every call.
inline const xercesc::DOMElement* AsElement(const xercesc::DOMNode* node) {
  return node && node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE ? static_cast<const xercesc::DOMElement*>(node)
                                                                       : nullptr;
}
// The text as it stands, or empty for null.
inline UTF16String ToUTF16(const XMLCh* text) { return text ? UTF16String(text) : UTF16String(); }

}  // namespace kivcaptioning
