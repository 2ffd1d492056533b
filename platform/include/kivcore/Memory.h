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
  static void Dispose(void* p, std::size_t = 0) noexcept { ::operator delete(p); }
};

}  // namespace kivcore::allocator
