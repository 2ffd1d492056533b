// Replaces the global operator new and delete to count allocations and the peak of bytes in
// use while a window is open; outside one they cost what malloc and free cost, so that the
// timed loops are not slowed. Sizes come from the allocator itself, so unsized deletes
// count right; a block allocated before the window and freed inside it lowers the count.
#include "BenchMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kivbench {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::int64_t> gInUse{0};  // since the window opened
std::atomic<std::int64_t> gPeak{0};
std::atomic<std::uint64_t> gAllocations{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (!gCounting.load(std::memory_order_relaxed)) return p;
  const auto bytes = static_cast<std::int64_t>(malloc_usable_size(p));
  const std::int64_t now = gInUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  if (gCounting.load(std::memory_order_relaxed)) {
    gInUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  std::free(p);
}

}  // namespace

void StartHeapWindow() {
  gInUse = 0;
  gPeak = 0;
  gAllocations = 0;
  gCounting = true;
}

HeapCounts StopHeapWindow() {
  gCounting = false;
  return HeapCounts{gAllocations.load(), static_cast<std::size_t>(gPeak.load())};
}

}  // namespace kivbench

void* operator new(std::size_t size) { return kivbench::Allocate(size); }
void* operator new[](std::size_t size) { return kivbench::Allocate(size); }
void operator delete(void* p) noexcept { kivbench::Release(p); }
void operator delete[](void* p) noexcept { kivbench::Release(p); }
void operator delete(void* p, std::size_t) noexcept { kivbench::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { kivbench::Release(p); }
