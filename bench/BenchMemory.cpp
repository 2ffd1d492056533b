// Replaces the global operator new and delete to count allocations and the peak of bytes in
// use. Sizes come from the allocator itself, so unsized deletes count right.
#include "BenchMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kivbench {
namespace {

std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};
std::atomic<std::size_t> gBase{0};
std::atomic<std::uint64_t> gAllocations{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const std::size_t now = gInUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  gInUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void StartHeapWindow() {
  const std::size_t now = gInUse.load();
  gBase = now;
  gPeak = now;
  gAllocations = 0;
}

HeapCounts StopHeapWindow() {
  return HeapCounts{gAllocations.load(), gPeak.load() - gBase.load()};
}

}  // namespace kivbench

void* operator new(std::size_t size) { return kivbench::Allocate(size); }
void* operator new[](std::size_t size) { return kivbench::Allocate(size); }
void operator delete(void* p) noexcept { kivbench::Release(p); }
void operator delete[](void* p) noexcept { kivbench::Release(p); }
void operator delete(void* p, std::size_t) noexcept { kivbench::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { kivbench::Release(p); }
