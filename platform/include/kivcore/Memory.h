#pragma once
// The host's allocators. Here they are the standard ones: the caption code names them
// so that a host build can swap them in.
#include <cstddef>
#include <memory>
#include <new>

namespace kivcore::allocator {

template <class T>
using STLAllocator = std::allocator<T>;

struct SmallBlockAllocator {
  static void* Allocate(std::size_t size) {
    void* p = ::operator new(size == 0 ? 1 : size);  // throws std::bad_alloc
    return p;
  }
  // Null instead of an exception when there is no memory.
  static void* Allocate(std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size == 0 ? 1 : size, std::nothrow);
  }
  static void Dispose(void* p, std::size_t = 0) noexcept { ::operator delete(p); }
};

// Mix-in that gives a class its own operator new and delete over the small-block allocator,
// so that small objects handed between host and library come from one pool.
template <class T>
class Allocated {
 public:
  static void* operator new(std::size_t size) {
    if (void* block = SmallBlockAllocator::Allocate(size)) return block;
    throw std::bad_alloc();
  }
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return SmallBlockAllocator::Allocate(size, tag);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }

  static void operator delete(void* block, std::size_t size) noexcept { SmallBlockAllocator::Dispose(block, size); }
  // Called when a constructor run by the non-throwing or the placement form throws.
  static void operator delete(void* block, const std::nothrow_t&) noexcept { SmallBlockAllocator::Dispose(block); }
  static void operator delete(void*, void*) noexcept {}

 protected:
  Allocated() = default;
  ~Allocated() = default;
};

}  // namespace kivcore::allocator
