#pragma once
// The pairs the encoder has placed in one field, by frame number. The encoder walks frames
// looking for free ones, so frames are kept in pages of a fixed size with a bit per frame: a
// lookup is one shift, a walk goes 64 frames a step, and a programme of many hours costs a
// few pages per minute.
#include <algorithm>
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
  Caption608Pair Get(std::int64_t frame) const { return PairAt(FindPage(frame >> kPageBits), Slot(frame)); }
  // `dataChannel` (0 or 1) is the data channel of the field the pair belongs to.
  void Set(std::int64_t frame, const Caption608Pair& pair, int dataChannel = 0) {
    Page& page = GetPage(frame >> kPageBits);
    const std::size_t slot = Slot(frame);
    if (!page.IsUsed(slot)) ++mSize;
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    page.used[slot / 64] |= bit;
    SetBits(page.second[slot / 64], bit, dataChannel == 1);
    page.pairs[slot] = pair;
    Note(frame, dataChannel);
  }
  // The data channel of the pair at a frame; -1 where the frame is free.
  int DataChannelAt(std::int64_t frame) const {
    const Page* page = FindPage(frame >> kPageBits);
    const std::size_t slot = Slot(frame);
    if (!page || !page->IsUsed(slot)) return -1;
    return static_cast<int>((page->second[slot / 64] >> (slot % 64)) & 1);
  }
  // Whether pairs of the data channel were ever placed.
  bool HoldsDataChannel(int dataChannel) const { return mHolds[dataChannel == 1 ? 1 : 0]; }
  // A free frame kept for a data channel's own code (a display or erase code the other
  // channel of the field must leave room for); reserving a taken or kept frame does nothing.
  void Reserve(std::int64_t frame, int dataChannel) {
    if (!IsFree(frame) || ReservedFor(frame) >= 0) return;
    Page& page = GetPage(frame >> kPageBits);
    const std::size_t slot = Slot(frame);
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    page.reserved[slot / 64] |= bit;
    SetBits(page.reservedSecond[slot / 64], bit, dataChannel == 1);
    Note(frame, dataChannel);
  }
  void Release(std::int64_t frame) {
    const Page* found = FindPage(frame >> kPageBits);
    if (!found) return;
    Page& page = GetPage(frame >> kPageBits);
    page.reserved[Slot(frame) / 64] &= ~(std::uint64_t(1) << (Slot(frame) % 64));
  }
  // The data channel a free frame is kept for; -1 where it is kept for none or taken.
  int ReservedFor(std::int64_t frame) const {
    const Page* page = FindPage(frame >> kPageBits);
    const std::size_t slot = Slot(frame);
    if (!page || page->IsUsed(slot) || !((page->reserved[slot / 64] >> (slot % 64)) & 1)) return -1;
    return static_cast<int>((page->reservedSecond[slot / 64] >> (slot % 64)) & 1);
  }
  // The nearest frame after or before a frame that is taken or kept; kNoFrame for none.
  std::int64_t NextMarked(std::int64_t frame) const {
    if (mLatest == kNoFrame || frame >= mLatest) return kNoFrame;
    for (std::int64_t base = WordBase(std::max(frame + 1, mEarliest)); base <= mLatest; base += 64) {
      std::uint64_t bits = MarkedBits(base);
      if (frame + 1 > base) bits &= ~std::uint64_t(0) << (frame + 1 - base);
      if (bits != 0) return base + std::countr_zero(bits);
    }
    return kNoFrame;
  }
  std::int64_t PreviousMarked(std::int64_t frame) const {
    if (mEarliest == kNoFrame || frame <= mEarliest) return kNoFrame;
    for (std::int64_t base = WordBase(std::min(frame - 1, mLatest)); base + 63 >= mEarliest; base -= 64) {
      std::uint64_t bits = MarkedBits(base);
      if (frame - 1 < base + 63) bits &= ~std::uint64_t(0) >> (base + 63 - (frame - 1));
      if (bits != 0) return base + 63 - std::countl_zero(bits);
    }
    return kNoFrame;
  }
  // The walks of the encoder, 64 frames at a time; `free` picks whether they look at the
  // free frames or the taken ones.
  // The n-th such frame (n at least 1) met walking down from `from` to `lowest`, or up
  // from `from` to `highest`, both ends included; kNoFrame when fewer lie between.
  std::int64_t FindNthDown(std::int64_t from, std::int64_t lowest, std::size_t n, bool free) const {
    if (n == 0) return kNoFrame;
    for (std::int64_t base = WordBase(from); base + 63 >= lowest; base -= 64) {
      std::uint64_t bits = WordBits(base, free, lowest, from);
      const auto count = static_cast<std::size_t>(CountBits(bits));
      if (count >= n) return base + NthHighest(bits, count, n);
      n -= count;
    }
    return kNoFrame;
  }
  std::int64_t FindNthUp(std::int64_t from, std::int64_t highest, std::size_t n, bool free) const {
    if (n == 0) return kNoFrame;
    for (std::int64_t base = WordBase(from); base <= highest; base += 64) {
      std::uint64_t bits = WordBits(base, free, from, highest);
      const auto count = static_cast<std::size_t>(CountBits(bits));
      if (count >= n) return base + NthLowest(bits, count, n);
      n -= count;
    }
    return kNoFrame;
  }
  // How many such frames lie from `first` to `last`.
  std::size_t Count(std::int64_t first, std::int64_t last, bool free) const {
    std::size_t count = 0;
    for (std::int64_t base = WordBase(first); base <= last; base += 64) {
      count += static_cast<std::size_t>(CountBits(WordBits(base, free, first, last)));
    }
    return count;
  }
  // Puts the pairs, in order, into the free frames from `first` on; returns the frame of the
  // last one (kNoFrame for none).
  std::int64_t FillFree(std::int64_t first, const Caption608Pair* pairs, std::size_t count, int dataChannel = 0) {
    std::int64_t lowest = kNoFrame;
    std::int64_t frame = kNoFrame;
    for (std::int64_t base = WordBase(first); count > 0; base += 64) {
      Page& page = GetPage(base >> kPageBits);
      const std::size_t word = Slot(base) / 64;
      std::uint64_t free = ~page.used[word];
      if (base < first) free &= ~std::uint64_t(0) << (first - base);
      if (free == 0) continue;
      // Run by run of free frames next to each other, as a field mostly has them.
      Caption608Pair* slots = &page.pairs[word * 64];
      std::uint64_t taken = 0;
      int last = 0;
      while (free != 0 && count > 0) {
        const int start = std::countr_zero(free);
        const auto run = static_cast<std::size_t>(std::countr_zero(~(free >> start)));
        const std::size_t n = std::min(run, count);
        std::copy_n(pairs, n, slots + start);
        const std::uint64_t bits = n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1) << start;
        taken |= bits;
        free &= ~bits;
        last = start + static_cast<int>(n) - 1;
        pairs += n;
        count -= n;
        mSize += n;
      }
      page.used[word] |= taken;
      SetBits(page.second[word], taken, dataChannel == 1);
      if (lowest == kNoFrame) lowest = base + std::countr_zero(taken);
      frame = base + last;
    }
    if (frame != kNoFrame) {
      Note(lowest, dataChannel);
      Note(frame, dataChannel);
    }
    return frame;
  }
  bool IsEmpty() const { return mSize == 0; }
  // The set bits of a word. Without the processor's own count in the target, std::popcount
  // is a library call, which the walks make for every 64 frames.
  static int CountBits(std::uint64_t bits) {
#ifdef __POPCNT__
    return std::popcount(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
#endif
  }
  std::size_t Size() const { return mSize; }
  // The latest frame that holds a pair; kNoFrame when there is none.
  std::int64_t LatestFrame() const { return mLatest; }

  // Calls f(frame, pair of a, pair of b) for every frame that holds a pair in either map, in
  // frame order; the map without a pair there gives the null pair.
  template <class F>
  static void ForEachUsedFrame(const Caption608FieldMap& a, const Caption608FieldMap& b, F&& f) {
    ForEachUsedWord(a, b, [&f](std::int64_t base, std::uint64_t usedA, std::uint64_t usedB, const Caption608Pair* pairsA,
                               const Caption608Pair* pairsB) {
      for (std::uint64_t used = usedA | usedB; used != 0; used &= used - 1) {
        const auto bit = static_cast<std::size_t>(std::countr_zero(used));
        constexpr Caption608Pair kNull{k608NullByte, k608NullByte};
        f(base + static_cast<std::int64_t>(bit), (usedA >> bit) & 1 ? pairsA[bit] : kNull,
          (usedB >> bit) & 1 ? pairsB[bit] : kNull);
      }
    });
  }
  // The same 64 frames at a time: f(first frame, frames of a that hold a pair, those of b,
  // the 64 pairs of a, those of b) for every 64 frames where either map holds one. The pairs
  // of a map with no frame taken there may be null.
  template <class F>
  static void ForEachUsedWord(const Caption608FieldMap& a, const Caption608FieldMap& b, F&& f) {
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
      const std::int64_t first = key * static_cast<std::int64_t>(kPageSize);
      for (std::size_t word = 0; word < kWords; ++word) {
        const std::uint64_t usedA = pa ? pa->used[word] : 0;
        const std::uint64_t usedB = pb ? pb->used[word] : 0;
        if ((usedA | usedB) == 0) continue;
        f(first + static_cast<std::int64_t>(word * 64), usedA, usedB, pa ? &pa->pairs[word * 64] : nullptr,
          pb ? &pb->pairs[word * 64] : nullptr);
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
    std::array<std::uint64_t, kWords> second{};  // the frames of data channel 1
    std::array<std::uint64_t, kWords> reserved{};
    std::array<std::uint64_t, kWords> reservedSecond{};
    std::array<Caption608Pair, kPageSize> pairs{};
  };

  static Caption608Pair PairAt(const Page* page, std::size_t slot) {
    return page && page->IsUsed(slot) ? page->pairs[slot] : Caption608Pair{k608NullByte, k608NullByte};
  }
  static std::size_t Slot(std::int64_t frame) { return static_cast<std::size_t>(frame & (kPageSize - 1)); }
  static std::int64_t WordBase(std::int64_t frame) { return frame & ~std::int64_t(63); }
  // The free or taken frames of the 64 from `base` (a multiple of 64), as bits, those
  // outside [low, high] left out.
  std::uint64_t WordBits(std::int64_t base, bool free, std::int64_t low, std::int64_t high) const {
    const Page* page = FindPage(base >> kPageBits);
    const std::uint64_t used = page ? page->used[Slot(base) / 64] : 0;
    std::uint64_t bits = free ? ~used : used;
    if (low > base) bits &= ~std::uint64_t(0) << (low - base);
    if (high < base + 63) bits &= ~std::uint64_t(0) >> (base + 63 - high);
    return bits;
  }

  static void SetBits(std::uint64_t& word, std::uint64_t bits, bool on) {
    if (on) {
      word |= bits;
    } else {
      word &= ~bits;
    }
  }
  // Whether the set bits (at least one) lie next to each other.
  static bool IsOneRun(std::uint64_t bits) { return (bits & (bits + (bits & (~bits + 1)))) == 0; }
  // The bit of the n-th highest or lowest of `count` set bits (n from 1 to count); a run of
  // bits answers at once, else the shorter way round is walked.
  static int NthHighest(std::uint64_t bits, std::size_t count, std::size_t n) {
    if (IsOneRun(bits)) return 63 - std::countl_zero(bits) - static_cast<int>(n - 1);
    return NthLowest(bits, count, count - n + 1);
  }
  static int NthLowest(std::uint64_t bits, std::size_t count, std::size_t n) {
    if (IsOneRun(bits)) return std::countr_zero(bits) + static_cast<int>(n - 1);
    if (n - 1 <= count - n) {
      for (; n > 1; --n) bits &= bits - 1;
      return std::countr_zero(bits);
    }
    for (std::size_t k = count - n; k > 0; --k) bits &= ~(std::uint64_t(1) << (63 - std::countl_zero(bits)));
    return 63 - std::countl_zero(bits);
  }
  std::uint64_t MarkedBits(std::int64_t base) const {
    const Page* page = FindPage(base >> kPageBits);
    if (!page) return 0;
    const std::size_t word = Slot(base) / 64;
    return page->used[word] | page->reserved[word];
  }

  const Page* FindPage(std::int64_t key) const {
    if (mCacheValid && mCachedKey == key) return mCachedPage;
    const auto found = mPages.find(key);
    mCachedKey = key;
    mCachedPage = found == mPages.end() ? nullptr : found->second.get();
    mCacheValid = true;
    return mCachedPage;
  }
  Page& GetPage(std::int64_t key) {
    if (mCacheValid && mCachedKey == key && mCachedPage) return *mCachedPage;
    std::unique_ptr<Page>& page = mPages[key];
    if (!page) page = std::make_unique<Page>();
    mCachedKey = key;
    mCachedPage = page.get();
    mCacheValid = true;
    return *page;
  }

  void Note(std::int64_t frame, int dataChannel) {
    if (mLatest == kNoFrame || frame > mLatest) mLatest = frame;
    if (mEarliest == kNoFrame || frame < mEarliest) mEarliest = frame;
    mHolds[dataChannel == 1 ? 1 : 0] = true;
  }

  std::map<std::int64_t, std::unique_ptr<Page>> mPages;
  std::size_t mSize = 0;
  std::int64_t mLatest = kNoFrame;
  std::int64_t mEarliest = kNoFrame;
  std::array<bool, 2> mHolds{};
  // The page of the last lookup, or its absence: the encoder walks frames next to each other.
  mutable bool mCacheValid = false;
  mutable std::int64_t mCachedKey = 0;
  mutable Page* mCachedPage = nullptr;
};

}  // namespace kivcaptioning
