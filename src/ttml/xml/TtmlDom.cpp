#include "ttml/xml/TtmlDom.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include <xercesc/util/XMLString.hpp>

#include "ttml/xml/TtmlElementIndex.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using xercesc::DOMElement;
using xercesc::DOMNode;
using xercesc::DOMNodeList;
using xercesc::XMLString;

namespace {

bool IsTtmlNamespace(const XMLCh* uri) {
  // The usual arguments are the vocabulary's own constants, and the styling, parameter and
  // metadata namespaces share the core namespace's whole text as their beginning: their
  // addresses answer before the texts are compared.
  if (uri == ttml::kTTNamespace) return true;
  if (!uri || uri == ttml::kTTSNamespace || uri == ttml::kTTPNamespace || uri == ttml::kTTMNamespace) return false;
  return XMLString::equals(uri, ttml::kTTNamespace);
}

UTF16String Qualified(const XMLCh* prefix, const XMLCh* local) { return ToUTF16(prefix) + ToUTF16(local); }

// Whether the node's prefix is `prefix` without its trailing colon (compared in place:
// this runs for every node of every walk).
bool HasBarePrefix(const DOMNode* node, const XMLCh* prefix) {
  const XMLCh* own = node->getPrefix();
  if (!own || !prefix) return false;
  std::size_t i = 0;
  for (; own[i] && prefix[i] && own[i] == prefix[i]; ++i) {
  }
  return own[i] == 0 && (prefix[i] == 0 || (prefix[i] == u':' && prefix[i + 1] == 0));
}

constexpr std::size_t kMaxCopyDepth = 300;

// Asks for the first item only: the length of a list found by tag name walks the whole
// tree below the root, and this runs for every lookup of the first such element.
bool HasItems(const DOMNodeList* list) { return list && list->item(0) != nullptr; }

template <class Root>
DOMNodeList* FindElements(const Root* root, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  if (!root) return nullptr;
  DOMNodeList* list = root->getElementsByTagNameNS(uri, local);
  if (HasItems(list)) return list;
  list = root->getElementsByTagName(Qualified(prefix, local).c_str());
  if (HasItems(list)) return list;
  if (IsTtmlNamespace(uri)) return root->getElementsByTagName(local);
  return list;
}

// Calls `visit` for every node below `root` in document order, by child and sibling links
// and a stack of the nodes whose children are being walked: asking a node for its parent
// costs the library a dynamic cast, and these walks cover whole documents. `visit` returns
// true to stop.
template <class Visit>
void ForEachDescendant(const DOMNode* root, Visit&& visit) {
  if (!root) return;
  std::vector<const DOMNode*> open;
  const DOMNode* node = root->getFirstChild();
  while (node) {
    if (visit(node)) return;
    if (const DOMNode* child = node->getFirstChild()) {
      open.push_back(node);
      node = child;
      continue;
    }
    while (!node->getNextSibling()) {
      if (open.empty()) return;
      node = open.back();
      open.pop_back();
    }
    node = node->getNextSibling();
  }
}

// Whether `name` is `prefix` followed by `local`, compared in place.
bool IsQualifiedName(const XMLCh* name, const XMLCh* prefix, std::size_t prefixLength, const XMLCh* local) {
  return name && (prefixLength == 0 || XMLString::equalsN(name, prefix, prefixLength)) &&
         XMLString::equals(name + prefixLength, local);
}

// Whether every element that a search for this name can match has `local` for its local
// name, so that an index by local name finds them all: true unless the local name holds a
// colon or the prefix is other than empty or one name and its colon (the library splits a
// qualified name at its first colon).
bool MatchesOnlyByLocalName(const XMLCh* prefix, const XMLCh* local) {
  if (!local || XMLString::indexOf(local, u':') >= 0) return false;
  const std::size_t length = prefix ? XMLString::stringLen(prefix) : 0;
  return length == 0 || XMLString::indexOf(prefix, u':') == int(length - 1);
}

// The elements below `root` that FindElements would list, gathered in one walk in document
// order: the matches by namespace when there are any, else those by qualified name, else
// for the timed-text namespace those by local name. Lists by tag name would walk the tree
// once for each kind of match, and a lookup of an element that is not there walks it whole.
// With `firstOnly` the search stops at the first match by namespace and each kind keeps
// one. A whole parsed document is searched in its element index, not walked.
std::vector<DOMElement*> Gather(const DOMNode* root, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                                bool firstOnly) {
  std::vector<DOMElement*> byNamespace;
  std::vector<DOMElement*> byQualified;
  std::vector<DOMElement*> byLocal;
  const std::size_t prefixLength = prefix ? XMLString::stringLen(prefix) : 0;
  const bool byLocalToo = IsTtmlNamespace(uri);
  // True to stop. The local name first: it tells most elements apart at its first
  // character, where namespaces share long beginnings.
  const auto take = [&](DOMElement* element) {
    if (XMLString::equals(element->getLocalName(), local) && XMLString::equals(element->getNamespaceURI(), uri)) {
      byNamespace.push_back(element);
      return firstOnly;
    }
    if (!byNamespace.empty()) return false;
    const XMLCh* name = element->getNodeName();
    if (!(firstOnly && !byQualified.empty()) && IsQualifiedName(name, prefix, prefixLength, local)) {
      byQualified.push_back(element);
    }
    if (byLocalToo && !(firstOnly && !byLocal.empty()) && XMLString::equals(name, local)) byLocal.push_back(element);
    return false;
  };
  bool skipFirst = false;
  const std::shared_ptr<const TtmlElementIndex> index =
      MatchesOnlyByLocalName(prefix, local) ? FindElementIndex(root, skipFirst) : nullptr;
  if (index) {
    // Names are held once per document, so one comparison serves each run of a name.
    const XMLCh* same = nullptr;
    const XMLCh* other = nullptr;
    const auto& entries = index->Entries();
    for (std::size_t i = skipFirst ? 1 : 0; i < entries.size(); ++i) {
      const XMLCh* own = entries[i].local;
      if (own == other) continue;
      if (own != same) {
        if (!XMLString::equals(own, local)) {
          other = own;
          continue;
        }
        same = own;
      }
      if (take(entries[i].element)) break;
    }
  } else if (root) {
    ForEachDescendant(root, [&](const DOMNode* node) {
      return node->getNodeType() == DOMNode::ELEMENT_NODE &&
             take(const_cast<DOMElement*>(static_cast<const DOMElement*>(node)));
    });
  }
  if (!byNamespace.empty()) return byNamespace;
  return byQualified.empty() ? byLocal : byQualified;
}

DOMElement* FindFirst(const DOMNode* root, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  const std::vector<DOMElement*> found = Gather(root, uri, prefix, local, true);
  return found.empty() ? nullptr : found.front();
}

UTF16String FormatNumber(double value, int precision) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%1.*lg", precision, value);
  return kivcore::string::UTF8to16(buffer);
}

}  // namespace

namespace {

struct AttributeNames {
  xercesc::DOMNode* attribute;
  const XMLCh* own;  // local name
  const XMLCh* name;
  const XMLCh* uri;
  // The name behind its first colon (the whole name without one), and its length.
  const XMLCh* tail = nullptr;
  std::size_t tailLength = 0;
};

// The attributes of the element a ScopedAttributeSnapshot holds on this thread.
struct AttributeSnapshot {
  const DOMElement* element = nullptr;
  std::vector<AttributeNames> attributes;
};

thread_local AttributeSnapshot tSnapshot;

// One pass over the few attributes an element has, in the order of preference: by
// namespace, else by the qualified name, else by the local name for the timed-text
// namespace. The qualified name is compared in two parts, so nothing is allocated; local
// names are compared before namespaces, which share long beginnings.
template <class At>
xercesc::DOMAttr* FindAmong(std::size_t count, At&& at, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  const bool byLocalToo = IsTtmlNamespace(uri);
  const std::size_t prefixLength = prefix ? XMLString::stringLen(prefix) : 0;
  xercesc::DOMNode* byQualified = nullptr;
  xercesc::DOMNode* byLocal = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const AttributeNames names = at(i);
    if (XMLString::equals(names.own ? names.own : names.name, local) && XMLString::equals(names.uri, uri)) {
      return static_cast<xercesc::DOMAttr*>(names.attribute);
    }
    if (!byQualified && IsQualifiedName(names.name, prefix, prefixLength, local)) byQualified = names.attribute;
    if (byLocalToo && !byLocal && XMLString::equals(names.name, local)) byLocal = names.attribute;
  }
  return static_cast<xercesc::DOMAttr*>(byQualified ? byQualified : byLocal);
}

AttributeNames NamesOf(xercesc::DOMNode* attribute) {
  return AttributeNames{attribute, attribute->getLocalName(), attribute->getNodeName(), attribute->getNamespaceURI()};
}

AttributeNames NamesWithTail(xercesc::DOMNode* attribute) {
  AttributeNames names = NamesOf(attribute);
  const XMLCh* name = names.name ? names.name : u"";
  std::size_t length = 0;
  std::size_t colon = std::size_t(-1);
  for (; name[length]; ++length) {
    if (name[length] == u':' && colon == std::size_t(-1)) colon = length;
  }
  names.tail = colon == std::size_t(-1) ? name : name + colon + 1;
  names.tailLength = colon == std::size_t(-1) ? length : length - colon - 1;
  return names;
}

// The length of `local` when every attribute FindAmong can match for this name has it for
// its tail: the local name holds no colon and the prefix is empty or one name and its
// colon (the library splits a qualified name at its first colon, and a namespaced
// attribute's local name is what follows it). Else -1.
std::size_t TailLengthOfEveryMatch(const XMLCh* prefix, const XMLCh* local) {
  if (!local) return std::size_t(-1);
  std::size_t length = 0;
  for (; local[length]; ++length) {
    if (local[length] == u':') return std::size_t(-1);
  }
  for (std::size_t i = 0; prefix && prefix[i]; ++i) {
    if (prefix[i] == u':' && prefix[i + 1] != 0) return std::size_t(-1);
    if (prefix[i] != u':' && prefix[i + 1] == 0) return std::size_t(-1);
  }
  return length;
}

}  // namespace

ScopedAttributeSnapshot::ScopedAttributeSnapshot(const DOMElement* element) {
  const xercesc::DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
  if (!attributes || tSnapshot.element) return;
  tSnapshot.attributes.clear();
  const XMLSize_t count = attributes->getLength();
  for (XMLSize_t i = 0; i < count; ++i) tSnapshot.attributes.push_back(NamesWithTail(attributes->item(i)));
  tSnapshot.element = element;
  mHolds = true;
}

ScopedAttributeSnapshot::~ScopedAttributeSnapshot() {
  if (mHolds) tSnapshot.element = nullptr;
}

xercesc::DOMAttr* FindAttributeNode(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                                    const XMLCh* local) {
  if (element && element == tSnapshot.element) {
    const std::vector<AttributeNames>& held = tSnapshot.attributes;
    // Most names asked for are not there: an attribute whose tail differs from the local
    // name cannot match it, and most differ at their length or first character.
    const std::size_t tailLength = TailLengthOfEveryMatch(prefix, local);
    if (tailLength != std::size_t(-1)) {
      // The others, in their order, are all that can match.
      std::array<const AttributeNames*, 8> candidates{};
      std::size_t count = 0;
      for (const AttributeNames& names : held) {
        if (names.tailLength != tailLength || (tailLength != 0 && names.tail[0] != local[0])) continue;
        if (count == candidates.size()) {
          count = std::size_t(-1);
          break;
        }
        candidates[count++] = &names;
      }
      if (count == 0) return nullptr;
      if (count != std::size_t(-1)) {
        return FindAmong(
            count, [&](std::size_t i) { return *candidates[i]; }, uri, prefix, local);
      }
    }
    return FindAmong(
        held.size(), [&](std::size_t i) { return held[i]; }, uri, prefix, local);
  }
  const xercesc::DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
  if (!attributes) return nullptr;
  return FindAmong(
      attributes->getLength(), [&](std::size_t i) { return NamesOf(attributes->item(i)); }, uri, prefix, local);
}

std::size_t GetAttributeTails(const DOMElement* element, std::u16string_view* tails, std::size_t capacity) {
  std::size_t count = 0;
  const auto take = [&](const AttributeNames& names) {
    if (count < capacity) tails[count] = std::u16string_view(names.tail, names.tailLength);
    ++count;
  };
  if (element && element == tSnapshot.element) {
    for (const AttributeNames& names : tSnapshot.attributes) take(names);
    return count;
  }
  const xercesc::DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
  for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) take(NamesWithTail(attributes->item(i)));
  return count;
}

bool MayHaveAttributeIn(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix) {
  // FindAttributeNode finds by the namespace, by the prefix, or (only in the timed-text
  // namespace) by the bare name.
  if (!element || IsTtmlNamespace(uri)) return element != nullptr;
  const std::size_t prefixLength = prefix ? XMLString::stringLen(prefix) : 0;
  bool found = false;
  // The prefix first: namespaces share long beginnings.
  const auto check = [&](const AttributeNames& names) {
    found = found || (names.name && (prefixLength == 0 || XMLString::equalsN(names.name, prefix, prefixLength))) ||
            XMLString::equals(names.uri, uri);
  };
  if (element == tSnapshot.element) {
    for (const AttributeNames& names : tSnapshot.attributes) check(names);
    return found;
  }
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; attributes && i < attributes->getLength() && !found; ++i) check(NamesOf(attributes->item(i)));
  return found;
}

const XMLCh* AttributeValue(const xercesc::DOMAttr* attribute) {
  if (!attribute) return nullptr;
  // A parsed value is one text child: read it as the library would, without the library's
  // cast of the child that every value costs.
  const DOMNode* first = attribute->getFirstChild();
  if (!first) return attribute->getValue();
  if (!first->getNextSibling() && first->getNodeType() == DOMNode::TEXT_NODE) return first->getNodeValue();
  return attribute->getValue();
}

UTF16String GetAttributeValue(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  return ToUTF16(AttributeValue(FindAttributeNode(element, uri, prefix, local)));
}

bool AttributeValueEqualsNoCase(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                                const XMLCh* text) {
  const XMLCh* value = AttributeValue(FindAttributeNode(element, uri, prefix, local));
  if (!value) return false;
  return XMLString::compareIString(value, text) == 0;
}

DOMNodeList* FindElementsInDocument(const xercesc::DOMDocument* document, const XMLCh* uri, const XMLCh* prefix,
                                    const XMLCh* local) {
  return FindElements(document, uri, prefix, local);
}

DOMNodeList* FindElementsInDocument(const DOMDocumentPtr& document, const XMLCh* uri, const XMLCh* prefix,
                                    const XMLCh* local) {
  return FindElements(document.get(), uri, prefix, local);
}

DOMNodeList* FindElementsInElement(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                                   const XMLCh* local) {
  return FindElements(element, uri, prefix, local);
}

std::vector<DOMElement*> ListElementsInDocument(const xercesc::DOMDocument* document, const XMLCh* uri,
                                                const XMLCh* prefix, const XMLCh* local) {
  return Gather(document, uri, prefix, local, false);
}

DOMElement* FindFirstElementInDocument(const xercesc::DOMDocument* document, const XMLCh* uri, const XMLCh* prefix,
                                       const XMLCh* local) {
  return FindFirst(document, uri, prefix, local);
}

DOMElement* FindFirstElementInElement(const DOMElement* element, const XMLCh* uri, const XMLCh* prefix,
                                      const XMLCh* local) {
  return FindFirst(element, uri, prefix, local);
}

bool NodeMatchesName(const DOMNode* node, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local) {
  if (!node || !node->getLocalName()) return false;
  const bool sameLocal = XMLString::equals(node->getLocalName(), local);
  if (!sameLocal) return false;
  if (node->getNamespaceURI() && XMLString::equals(node->getNamespaceURI(), uri)) return true;
  if (HasBarePrefix(node, prefix)) return true;
  return IsTtmlNamespace(uri);
}

bool NodeIsInNamespace(const DOMNode* node, const XMLCh* uri, const XMLCh* prefix) {
  if (!node) return false;
  if (node->getNamespaceURI() && XMLString::equals(node->getNamespaceURI(), uri)) return true;
  return HasBarePrefix(node, prefix);
}

bool IsTtmlElement(const DOMNode* node, const XMLCh* local) {
  // NodeMatchesName in the timed-text namespace matches any node of that local name, so the
  // namespace and the prefix need no comparing.
  const XMLCh* own = node ? node->getLocalName() : nullptr;
  return own && XMLString::equals(own, local);
}

DOMElement* CreatePrefixedElement(xercesc::DOMDocument* document, const XMLCh* uri, const XMLCh* prefix,
                                  const XMLCh* local) {
  if (!document) return nullptr;
  return document->createElementNS(uri, Qualified(prefix, local).c_str());
}

DOMElement* CreatePrefixedElement(const DOMDocumentPtr& document, const XMLCh* uri, const XMLCh* prefix,
                                  const XMLCh* local) {
  return CreatePrefixedElement(document.get(), uri, prefix, local);
}

DOMElement* CreateTtmlElement(xercesc::DOMDocument* document, const XMLCh* local, bool withPrefix) {
  return CreatePrefixedElement(document, ttml::kTTNamespace, withPrefix ? ttml::kTTPrefix : u"", local);
}

DOMElement* CreateTtmlElement(const DOMDocumentPtr& document, const XMLCh* local, bool withPrefix) {
  return CreateTtmlElement(document.get(), local, withPrefix);
}

void SetPrefixedAttribute(DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                          const XMLCh* value) {
  if (!element) return;
  element->setAttributeNS(uri, Qualified(prefix, local).c_str(), value);
}

void SetTtmlAttribute(DOMElement* element, const XMLCh* local, const XMLCh* value, bool withPrefix) {
  SetPrefixedAttribute(element, ttml::kTTNamespace, withPrefix ? ttml::kTTPrefix : u"", local, value);
}

xercesc::DOMNode* CopyNode(xercesc::DOMDocument* target, const DOMNode* source, bool deep, std::size_t depth) {
  if (!target || !source) return nullptr;
  switch (source->getNodeType()) {
    case DOMNode::TEXT_NODE: return target->createTextNode(source->getNodeValue());
    case DOMNode::CDATA_SECTION_NODE: return target->createCDATASection(source->getNodeValue());
    case DOMNode::ELEMENT_NODE: break;
    default: return nullptr;
  }
  DOMElement* copy = target->createElementNS(source->getNamespaceURI(), source->getNodeName());
  if (const xercesc::DOMNamedNodeMap* attributes = source->getAttributes()) {
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      const DOMNode* attribute = attributes->item(i);
      copy->setAttributeNS(attribute->getNamespaceURI(), attribute->getNodeName(), attribute->getNodeValue());
    }
  }
  // Deeper than any accepted document, nothing more is copied.
  if (deep && depth <= kMaxCopyDepth) {
    for (const DOMNode* child = source->getFirstChild(); child; child = child->getNextSibling()) {
      if (DOMNode* childCopy = CopyNode(target, child, true, depth + 1)) copy->appendChild(childCopy);
    }
  }
  return copy;
}

std::size_t MeasureElementDepth(const DOMNode* root, std::size_t limit) {
  if (!root) return 0;
  // Document order by child, sibling and parent links only. `depth` counts the elements
  // from the root down to the current node's parent.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const DOMNode* node = root;
  for (;;) {
    const bool isElement = node->getNodeType() == DOMNode::ELEMENT_NODE;
    if (isElement) {
      deepest = std::max(deepest, depth + 1);
      if (deepest > limit) return deepest;
    }
    if (const DOMNode* child = node->getFirstChild()) {
      if (isElement) ++depth;
      node = child;
      continue;
    }
    while (node != root && !node->getNextSibling()) {
      node = node->getParentNode();
      if (node->getNodeType() == DOMNode::ELEMENT_NODE) --depth;
    }
    if (node == root) return deepest;
    node = node->getNextSibling();
  }
}

bool IsWhitespaceOnly(const UTF16String& text) {
  UTF16String trimmed = text;
  kivcore::string::LeftTrim(trimmed);
  kivcore::string::RightTrim(trimmed);
  return trimmed.empty();
}

UTF16String RemoveForbiddenXmlCharacters(const UTF16String& text) {
  UTF16String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        out += c;
        out += text[++i];
      }
      continue;
    }
    const bool allowed = (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && !(c >= 0xDC00 && c <= 0xDFFF) &&
                         c != 0xFFFE && c != 0xFFFF;
    if (allowed) out += c;
  }
  return out;
}

UTF16String ConvertFloatToString(float value) { return FormatNumber(double(value), 12); }

UTF16String ConvertDoubleToString(double value) { return FormatNumber(value, 17); }

}  // namespace kivcaptioning
