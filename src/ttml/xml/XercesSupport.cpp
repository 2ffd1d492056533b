/*
 * Gives the XML library its memory and its lifetime. Blocks come from the host's small-block
 * allocator with their total size stored in front, and that size goes back on release. Starts and
 * stops share one mutex, and a XercesLibrary has to be alive before an implementation is looked up
 * and until the last library object is gone.
 */
#include "ttml/xml/XercesSupport.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "kivcore/Memory.h"

namespace kivcaptioning {

namespace {

constexpr std::size_t kHeaderSize = sizeof(std::uint64_t);
constexpr XMLCh kFeatureLS[] = {u'L', u'S', 0};

std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

xercesc::MemoryManager* XercesMemoryManager::getExceptionMemoryManager() {
  return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* XercesMemoryManager::allocate(XMLSize_t size) {
  // Near the top of the range, adding the header would wrap to a tiny total and the caller would
  // write past the block.
  if (size > SIZE_MAX - kHeaderSize) throw std::bad_alloc();
  const std::uint64_t total = std::uint64_t(size) + kHeaderSize;
  auto* block = static_cast<unsigned char*>(kivcore::allocator::SmallBlockAllocator::Allocate(std::size_t(total)));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &total, kHeaderSize);
  return block + kHeaderSize;
}

void XercesMemoryManager::deallocate(void* block) {
  if (!block) return;
  // A request for 24 bytes took 32 from the host; stepping back 8 finds that 32.
  auto* header = static_cast<unsigned char*>(block) - kHeaderSize;
  std::uint64_t total = 0;
  std::memcpy(&total, header, kHeaderSize);
  kivcore::allocator::SmallBlockAllocator::Dispose(header, std::size_t(total));
}

XercesMemoryManager* GetXercesMemoryManager() {
  static XercesMemoryManager manager;
  return &manager;
}

XercesLibrary::XercesLibrary(bool withMemoryManager) {
  std::lock_guard lock(LibraryMutex());
  // Only the start that raises the library's count from zero installs a memory manager; in a
  // nested start the argument has no effect.
  xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr, nullptr,
                                        withMemoryManager ? GetXercesMemoryManager() : nullptr);
  mImplementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatureLS);
}

DOMDocumentPtr CreateEmptyDocument() {
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatureLS);
  return MakeReleasing(implementation ? implementation->createDocument(GetXercesMemoryManager()) : nullptr);
}

XercesLibrary::~XercesLibrary() {
  std::lock_guard lock(LibraryMutex());
  xercesc::XMLPlatformUtils::Terminate();
}

}  // namespace kivcaptioning
