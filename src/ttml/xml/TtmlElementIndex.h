#pragma once
// The elements of a parsed document in document order, as the parse met them, so that a
// search of the whole document for an element that is rarely there (metadata, styles,
// regions) reads a list rather than walking every node of a large tree. An index holds
// only while the document's tree is as it was parsed: the library counts every change to
// it, and an index whose count no longer matches is not used.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>

namespace kivcaptioning {

class TtmlElementIndex {
 public:
  struct Entry {
    const XMLCh* local;  // the element's local name as the library holds it
    xercesc::DOMElement* element;
  };

  // Called for each element as the parse starts it, so in document order.
  void Add(xercesc::DOMElement* element);
  void Clear();
  // Ties what was added to the parsed document: the first entry must be its document
  // element. False (and nothing to use) otherwise, or when an element had no local name.
  bool Seal(const xercesc::DOMDocument* document);

  const std::vector<Entry>& Entries() const { return mEntries; }
  // The document once sealed, else null.
  const xercesc::DOMDocument* Document() const { return mDocument; }
  // Whether the document's tree is still as it was when sealed.
  bool IsCurrent() const;
  // Takes the document's present change count as the one the index holds for: only for
  // changes that leave every element where it was.
  void Renew() const;

 private:
  std::vector<Entry> mEntries;
  const xercesc::DOMDocument* mDocument = nullptr;
  mutable std::atomic<int> mChanges{0};
  bool mComplete = true;
};

// The indexes of the documents that live parsers hold, found by document. A parser adds
// an index for each document it returns and takes them away before the documents go.
void RegisterElementIndex(std::shared_ptr<const TtmlElementIndex> index);
void UnregisterElementIndex(const xercesc::DOMDocument* document);
// The current index of the document `root` is or is the document element of; null when
// there is none or the tree has changed since. `skipFirst` tells whether the first entry
// (the document element) lies outside the search, as it does below the document element.
std::shared_ptr<const TtmlElementIndex> FindElementIndex(const xercesc::DOMNode* root, bool& skipFirst);

// The library's normalisation of the document (text merged, namespace declarations fixed
// up), keeping a current index current: with the document's default settings, which keep
// entity references (and a parsed document has none), it adds, removes and moves no element.
void NormalizeDocument(xercesc::DOMDocument* document);
// Whether that normalisation would change nothing in the document but declare the prefix
// "xml" on elements whose attributes use it undeclared: no text nodes to merge or drop, no
// CDATA section or entity reference, every element in a namespace, and every element and
// attribute prefix bound, by the declarations in scope, to the namespace the parse gave it.
// False wherever that cannot be told for sure.
bool NormalizingOnlyDeclaresXmlPrefix(const xercesc::DOMDocument* document);

}  // namespace kivcaptioning
