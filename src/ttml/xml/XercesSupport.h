#pragma once
// The XML library as the timed-text code holds it: one memory manager over the host's
// small-block allocator, a counted start and stop, and library objects owned by shared
// pointers that call release().
#include <memory>
#include <type_traits>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemoryManager.hpp>

namespace kivcaptioning {

// Every block is preceded by one 64-bit word holding the size of the host allocation
// (the request plus 8), so that deallocate can give the host the same size back.
class XercesMemoryManager final : public xercesc::MemoryManager {
 public:
  ~XercesMemoryManager() override = default;
  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;  // throws std::bad_alloc, never returns null
  void deallocate(void* block) override;
};

XercesMemoryManager* GetXercesMemoryManager();

// Starts the library on construction and stops it on destruction. The library counts the
// calls; the process-wide lock keeps a start on one thread from racing a stop on another,
// which the library's own counting does not guard against.
class XercesLibrary {
 public:
  // `withMemoryManager`: readers hand the library the XercesMemoryManager, writers nothing.
  explicit XercesLibrary(bool withMemoryManager);
  ~XercesLibrary();
  XercesLibrary(const XercesLibrary&) = delete;
  XercesLibrary& operator=(const XercesLibrary&) = delete;

  // The "LS" implementation; null when the library has none.
  xercesc::DOMImplementation* GetImplementation() const { return mImplementation; }

 private:
  xercesc::DOMImplementation* mImplementation = nullptr;
};

// A library object held by a shared pointer whose deleter calls release(); a null pointer
// is left alone. Documents release through their node interface.
template <class T>
std::shared_ptr<T> MakeReleasing(T* object) {
  return std::shared_ptr<T>(object, [](T* p) {
    if (p) p->release();
  });
}

using DOMDocumentPtr = std::shared_ptr<xercesc::DOMDocument>;
using DOMLSParserPtr = std::shared_ptr<xercesc::DOMLSParser>;
using DOMLSInputPtr = std::shared_ptr<xercesc::DOMLSInput>;

// An empty document over the XercesMemoryManager; null without an "LS" implementation.
DOMDocumentPtr CreateEmptyDocument();

}  // namespace kivcaptioning
