#pragma once
// The pairs the encoder has placed in one field, by frame number. The encoder asks "is this
// frame free" for every frame it walks, so frames are kept in pages of a fixed size: a
// lookup is one shift, and a programme of many hours costs a few pages per minute.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "cea608/Caption608Codes.h"

namespace kivcaptioning {

class Caption608FieldMap {
 public:
  static constexpr std::int64_t kNoFrame = std::numeric_limits<std::int64_t>::min();

  Caption608FieldMap() = default;
  Caption608FieldMap(const Caption608FieldMap&) = delete;
  Caption608FieldMap& operator=(const Caption608FieldMap&) = delete;

  bool IsFree(std::int64_t frame) const {
    const Page* page = FindPage(frame >> kPageBits);
    return !page || !page->IsUsed(Slot(frame));
  }
  // The pair at a frame; the null pair where the frame is free.
  Caption608Pair Get(std::int64_t frame) const {
    const Page* page = FindPage(frame >> kPageBits);
    return page && page->IsUsed(Slot(frame)) ? page->pairs[Slot(frame)] : Caption608Pair{k608NullByte, k608NullByte};
  }
  void Set(std::int64_t frame, const Caption608Pair& pair) {
    Page& page = GetPage(frame >> kPageBits);
    const std::size_t slot = Slot(frame);
    if (!page.IsUsed(slot)) ++mSize;
    page.used[slot / 64] |= std::uint64_t(1) << (slot % 64);
    page.pairs[slot] = pair;
    if (mLatest == kNoFrame || frame > mLatest) mLatest = frame;
  }
  bool IsEmpty() const { return mSize == 0; }
  std::size_t Size() const { return mSize; }
  // The latest frame that holds a pair; kNoFrame when there is none.
  std::int64_t LatestFrame() const { return mLatest; }

  // Calls f(frame) for every frame that holds a pair in either map, in frame order.
  template <class F>
  static void ForEachUsedFrame(const Caption608FieldMap& a, const Caption608FieldMap& b, F&& f) {
    auto ia = a.mPages.begin();
    auto ib = b.mPages.begin();
    while (ia != a.mPages.end() || ib != b.mPages.end()) {
      std::int64_t key = 0;
      if (ib == b.mPages.end() || (ia != a.mPages.end() && ia->first <= ib->first)) {
        key = ia->first;
      } else {
        key = ib->first;
      }
      const Page* pa = ia != a.mPages.end() && ia->first == key ? (ia++)->second.get() : nullptr;
      const Page* pb = ib != b.mPages.end() && ib->first == key ? (ib++)->second.get() : nullptr;
      for (std::size_t word = 0; word < kWords; ++word) {
        std::uint64_t used = (pa ? pa->used[word] : 0) | (pb ? pb->used[word] : 0);
        while (used != 0) {
          const auto bit = static_cast<std::size_t>(std::countr_zero(used));
          used &= used - 1;
          f(key * static_cast<std::int64_t>(kPageSize) + static_cast<std::int64_t>(word * 64 + bit));
        }
      }
    }
  }

 private:
  static constexpr int kPageBits = 10;
  static constexpr std::size_t kPageSize = std::size_t(1) << kPageBits;
  static constexpr std::size_t kWords = kPageSize / 64;
  struct Page {
    bool IsUsed(std::size_t slot) const { return (used[slot / 64] >> (slot % 64)) & 1; }
    std::array<std::uint64_t, kWords> used{};
    std::array<Caption608Pair, kPageSize> pairs{};
  };

  static std::size_t Slot(std::int64_t frame) { return static_cast<std::size_t>(frame & (kPageSize - 1)); }

  const Page* FindPage(std::int64_t key) const {
    if (mCachedPage && mCachedKey == key) return mCachedPage;
    const auto found = mPages.find(key);
    if (found == mPages.end()) return nullptr;
    mCachedKey = key;
    mCachedPage = found->second.get();
    return mCachedPage;
  }
  Page& GetPage(std::int64_t key) {
    if (mCachedPage && mCachedKey == key) return *mCachedPage;
    std::unique_ptr<Page>& page = mPages[key];
    if (!page) page = std::make_unique<Page>();
    mCachedKey = key;
    mCachedPage = page.get();
    return *page;
  }

  std::map<std::int64_t, std::unique_ptr<Page>> mPages;
  std::size_t mSize = 0;
  std::int64_t mLatest = kNoFrame;
  // The page of the last lookup: the encoder walks frames next to each other.
  mutable std::int64_t mCachedKey = 0;
  mutable Page* mCachedPage = nullptr;
};

}  // namespace kivcaptioning
