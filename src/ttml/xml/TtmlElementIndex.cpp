/*
 * Answers whole-document element searches from a list recorded during the parse, for as long as
 * the library's change count shows the tree untouched. An index is filled with Add, tied to its
 * document by Seal, then put in one process-wide registry behind a mutex, where FindElementIndex
 * looks it up by document address. The order matters: sealing comes before registering, and
 * unregistering before the document is released, because checking an index reads the document.
 * NormalizeDocument carries a current index across normalisation, and
 * NormalizingOnlyDeclaresXmlPrefix walks the tree, changing nothing, to foretell what
 * normalisation would do.
 */
#include "ttml/xml/TtmlElementIndex.h"

#include <algorithm>

#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace kivcaptioning {

namespace {

// The library's count of changes to the document's tree (nodes added, removed, merged);
// attribute values do not count. -1 for a document that is not the library's own.
int TreeChanges(const xercesc::DOMDocument* document) {
  const auto* impl = dynamic_cast<const xercesc::DOMDocumentImpl*>(document);
  return impl ? impl->changes() : -1;
}

// The mutex guards the list alone. Shared ownership keeps an index alive for a caller that found
// it even after it is unregistered, though not the nodes its entries point at.
struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<const TtmlElementIndex>> indexes;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// A null local name, as the library gives for nodes made without namespace support, spoils the
// whole index until Clear, since a search by local name could miss that element.
void TtmlElementIndex::Add(xercesc::DOMElement* element) {
  const XMLCh* local = element->getLocalName();
  if (!local) mComplete = false;
  mEntries.push_back(Entry{local, element});
}

void TtmlElementIndex::Clear() {
  mEntries.clear();
  mDocument = nullptr;
  mChanges = 0;
  mComplete = true;
}

// Const because the registry hands out const indexes; the count is mutable and atomic so that it
// can be renewed while another thread reads it.
void TtmlElementIndex::Renew() const {
  if (mDocument) mChanges = TreeChanges(mDocument);
}

bool TtmlElementIndex::Seal(const xercesc::DOMDocument* document) {
  if (!document || !mComplete || mEntries.empty() || mEntries.front().element != document->getDocumentElement()) {
    return false;
  }
  mChanges = TreeChanges(document);
  // Without this test a document of a foreign class would give -1 both here and in IsCurrent, and
  // its index would look current for ever.
  if (mChanges < 0) return false;
  mDocument = document;
  return true;
}

bool TtmlElementIndex::IsCurrent() const { return mDocument && TreeChanges(mDocument) == mChanges; }

void RegisterElementIndex(std::shared_ptr<const TtmlElementIndex> index) {
  if (!index || !index->Document()) return;
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  registry.indexes.push_back(std::move(index));
}

// Matches by address alone. An index left behind could answer for a later document allocated at
// the same address.
void UnregisterElementIndex(const xercesc::DOMDocument* document) {
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  auto& indexes = registry.indexes;
  indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                               [&](const auto& index) { return index->Document() == document; }),
                indexes.end());
}

std::shared_ptr<const TtmlElementIndex> FindElementIndex(const xercesc::DOMNode* root, bool& skipFirst) {
  if (!root) return nullptr;
  const xercesc::DOMDocument* document = nullptr;
  if (root->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE) {
    document = static_cast<const xercesc::DOMDocument*>(root);
    skipFirst = false;
  } else if (root->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
    document = root->getOwnerDocument();
    // Entries do not record where a subtree ends, so only the document element can be served, not
    // the elements below it.
    if (!document || document->getDocumentElement() != root) return nullptr;
    skipFirst = true;
  } else {
    return nullptr;
  }
  std::shared_ptr<const TtmlElementIndex> found;
  {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& index : registry.indexes) {
      if (index->Document() == document) found = index;
    }
  }
  return found && found->IsCurrent() ? found : nullptr;
}

void NormalizeDocument(xercesc::DOMDocument* document) {
  if (!document) return;
  bool skipFirst = false;
  // Taken before normalising, which may raise the change count. An index already stale comes back
  // null here and so is not revived by Renew.
  const std::shared_ptr<const TtmlElementIndex> index = FindElementIndex(document, skipFirst);
  document->normalizeDocument();
  if (index) index->Renew();
}

}  // namespace kivcaptioning

namespace kivcaptioning {

namespace {

using xercesc::DOMNode;
using xercesc::XMLString;
using xercesc::XMLUni;

// A namespace declaration in scope; the default namespace has the empty prefix.
struct Binding {
  const XMLCh* prefix;
  const XMLCh* uri;
};

const XMLCh* BoundUri(const std::vector<Binding>& bindings, const XMLCh* prefix) {
  // Searched from the innermost declaration outwards: with the empty prefix bound to A and, deeper
  // down, to B, the answer is B.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (XMLString::equals(it->prefix, prefix)) return it->uri;
  }
  return nullptr;
}

// The last two texts compared and whether they were equal. The library holds each
// namespace name once per document and a declaration's value once, so a walk compares the
// same two texts again and again: the addresses answer for them.
class SameTextMemo {
 public:
  bool Equals(const XMLCh* a, const XMLCh* b) {
    if (a != mA || b != mB) {
      mA = a;
      mB = b;
      mEqual = XMLString::equals(a, b);
    }
    return mEqual;
  }

 private:
  const XMLCh* mA = nullptr;
  const XMLCh* mB = nullptr;
  bool mEqual = true;
};

// Each memo remembers one pair, so elements and attributes get their own; sharing one would lose
// the pair at each switch between them.
struct BindingMemos {
  SameTextMemo element;
  SameTextMemo attribute;
};

// Takes the element's own declarations into scope first, as the normalisation does, then
// checks its names against them.
bool NamesBoundAsDeclared(const xercesc::DOMElement* element, std::vector<Binding>& bindings, BindingMemos& memos) {
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  const XMLSize_t count = attributes ? attributes->getLength() : 0;
  for (XMLSize_t i = 0; i < count; ++i) {
    const DOMNode* attribute = attributes->item(i);
    if (!XMLString::equals(attribute->getNamespaceURI(), XMLUni::fgXMLNSURIName)) continue;
    const XMLCh* value = attribute->getNodeValue();
    if (!value || XMLString::equals(value, XMLUni::fgXMLNSURIName)) return false;
    // A declaration xmlns:tt has the prefix xmlns and binds tt; plain xmlns is the default
    // declaration and binds the empty prefix.
    const bool prefixed = XMLString::equals(attribute->getPrefix(), XMLUni::fgXMLNSString);
    bindings.push_back({prefixed ? attribute->getLocalName() : XMLUni::fgZeroLenString, value});
  }
  const XMLCh* uri = element->getNamespaceURI();
  const XMLCh* prefix = element->getPrefix();
  if (!uri || !*uri || !memos.element.Equals(BoundUri(bindings, prefix ? prefix : XMLUni::fgZeroLenString), uri)) {
    return false;
  }
  for (XMLSize_t i = 0; i < count; ++i) {
    const DOMNode* attribute = attributes->item(i);
    const XMLCh* attributeUri = attribute->getNamespaceURI();
    if (!attributeUri) {
      if (!attribute->getLocalName()) return false;
      continue;
    }
    if (!*attributeUri) return false;
    if (XMLString::equals(attributeUri, XMLUni::fgXMLNSURIName)) continue;
    const XMLCh* attributePrefix = attribute->getPrefix();
    if (!attributePrefix) return false;
    const XMLCh* bound = BoundUri(bindings, attributePrefix);
    if (bound && memos.attribute.Equals(bound, attributeUri)) continue;
    // The one change allowed: "xml" undeclared gets its declaration.
    if (!bound && XMLString::equals(attributePrefix, XMLUni::fgXMLString) &&
        XMLString::equals(attributeUri, XMLUni::fgXMLURIName)) {
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool NormalizingOnlyDeclaresXmlPrefix(const xercesc::DOMDocument* document) {
  if (!document) return false;
  std::vector<Binding> bindings;
  BindingMemos memos;
  // The elements whose children are being walked, with the declarations in scope outside them.
  std::vector<std::pair<const DOMNode*, std::size_t>> open;
  const DOMNode* node = document->getFirstChild();
  while (node) {
    switch (node->getNodeType()) {
      case DOMNode::ELEMENT_NODE: {
        // Bindings beyond this length belong to this element and are cut off when it is left.
        const std::size_t outside = bindings.size();
        if (!NamesBoundAsDeclared(static_cast<const xercesc::DOMElement*>(node), bindings, memos)) return false;
        if (const DOMNode* child = node->getFirstChild()) {
          open.emplace_back(node, outside);
          node = child;
          continue;
        }
        bindings.resize(outside);
        break;
      }
      case DOMNode::TEXT_NODE: {
        const XMLCh* text = node->getNodeValue();
        const DOMNode* next = node->getNextSibling();
        if (!text || !*text || (next && next->getNodeType() == DOMNode::TEXT_NODE)) return false;
        break;
      }
      case DOMNode::COMMENT_NODE:
      case DOMNode::PROCESSING_INSTRUCTION_NODE:
        break;
      default: return false;
    }
    // Climbs until a node has a next sibling, dropping the declarations of each element left. A
    // last node with nothing open ends the walk.
    while (!node->getNextSibling()) {
      if (open.empty()) return true;
      node = open.back().first;
      bindings.resize(open.back().second);
      open.pop_back();
    }
    node = node->getNextSibling();
  }
  // Reached only for a document with no child at all.
  return true;
}

}  // namespace kivcaptioning
