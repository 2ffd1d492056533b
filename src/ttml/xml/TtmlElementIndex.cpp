#include "ttml/xml/TtmlElementIndex.h"

#include <algorithm>

#include <xercesc/dom/impl/DOMDocumentImpl.hpp>

namespace kivcaptioning {

namespace {

// The library's count of changes to the document's tree (nodes added, removed, merged);
// attribute values do not count. -1 for a document that is not the library's own.
int TreeChanges(const xercesc::DOMDocument* document) {
  const auto* impl = dynamic_cast<const xercesc::DOMDocumentImpl*>(document);
  return impl ? impl->changes() : -1;
}

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<const TtmlElementIndex>> indexes;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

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

void TtmlElementIndex::Renew() const {
  if (mDocument) mChanges = TreeChanges(mDocument);
}

bool TtmlElementIndex::Seal(const xercesc::DOMDocument* document) {
  if (!document || !mComplete || mEntries.empty() || mEntries.front().element != document->getDocumentElement()) {
    return false;
  }
  mChanges = TreeChanges(document);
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
  const std::shared_ptr<const TtmlElementIndex> index = FindElementIndex(document, skipFirst);
  document->normalizeDocument();
  if (index) index->Renew();
}

}  // namespace kivcaptioning
