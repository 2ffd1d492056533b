#pragma once
// The storage behind a caption list: entries ordered by begin time like a map, held in runs
// of neighbouring entries, with access by position and the position of any entry.
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning {

namespace detail {

struct CaptionListEntry {
  kivmediatypes::TickTime key;
  // Not part of the key, so it may change in place.
  mutable std::shared_ptr<Caption> caption;
};

// Unique keys in ascending order, stored as a row of blocks of at most kBlockCapacity
// entries, none empty, each knowing the position of its first entry. A reader fills a list in
// time order, and an entry after the last is a plain append; an ordered tree would allocate
// a node for it and count it in every node above. Any other insertion or removal moves
// entries within one block and the start positions of the blocks after it.
class CaptionIndex {
 public:
  using Entry = CaptionListEntry;

  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    reference operator*() const { return mIndex->mBlocks[mBlock][mOffset]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++mOffset == mIndex->mBlocks[mBlock].size()) {
        ++mBlock;
        mOffset = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    const_iterator& operator--() {
      if (mOffset == 0) {
        --mBlock;
        mOffset = mIndex->mBlocks[mBlock].size();
      }
      --mOffset;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return mBlock == other.mBlock && mOffset == other.mOffset; }
    bool operator!=(const const_iterator& other) const { return !(*this == other); }

   private:
    friend class CaptionIndex;
    const_iterator(const CaptionIndex* index, std::size_t block, std::size_t offset)
        : mIndex(index), mBlock(block), mOffset(offset) {}

    const CaptionIndex* mIndex = nullptr;
    // The end is one block past the last, at offset 0.
    std::size_t mBlock = 0;
    std::size_t mOffset = 0;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // Enough entries for a block to pay for its own allocation; few enough that moving half of
  // one, or counting every block again, costs little beside an insertion's own work.
  static constexpr std::size_t kBlockCapacity = 512;

  CaptionIndex() = default;
  CaptionIndex(const CaptionIndex& other) : mBlocks(other.mBlocks), mStarts(other.mStarts), mSize(other.mSize) {}
  CaptionIndex& operator=(const CaptionIndex&) = delete;

  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, mBlocks.size(), 0}; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  const_iterator lower_bound(const kivmediatypes::TickTime& key) const;
  const_iterator find(const kivmediatypes::TickTime& key) const;
  // The entry at a position in key order; the end past the last.
  const_iterator nth(std::size_t position) const;
  std::size_t rank(const_iterator it) const { return it.mBlock == mBlocks.size() ? mSize : mStarts[it.mBlock] + it.mOffset; }

  // Stores the entry in key order. An entry of the same key is kept, and returned.
  const_iterator insert(Entry&& entry);
  void erase(const_iterator it) { erase(it, std::next(it)); }
  // Nothing for a range given backwards.
  void erase(const_iterator first, const_iterator last);
  void clear();

 private:
  using Block = std::vector<Entry>;

  // The start positions of the blocks from `block` on, from the sizes before them.
  void Recount(std::size_t block);
  // Joins a block that removals left small to a neighbour both fit in, so that a list
  // emptied piecemeal does not keep a row of nearly empty blocks.
  void JoinSmall(std::size_t block);

  std::vector<Block> mBlocks;
  std::vector<std::size_t> mStarts;
  std::size_t mSize = 0;
  // The block of the last position asked for, where a loop by position asks next. Readers on
  // several threads may each move it; any value is checked before it is used.
  mutable std::atomic<std::size_t> mLastBlock{0};
};

}  // namespace detail

struct CaptionList::Impl {
  Impl() = default;
  Impl(const Impl& other) = default;
  Impl& operator=(const Impl&) = delete;
  // The captions go first, in time order, which for a list filled by a reader is the order
  // they were made in: releasing them in any other order jumps about the heap, and on a long
  // programme that costs more than making the captions did.
  ~Impl() {
    for (const detail::CaptionListEntry& entry : mCaptions) entry.caption.reset();
  }

  const detail::CaptionIndex& Captions() const { return mCaptions; }
  // Every change to the captions goes through here.
  detail::CaptionIndex& Edit() { return mCaptions; }

  // The entry at a position, null past the end.
  const detail::CaptionListEntry* At(std::size_t index) const {
    return index < mCaptions.size() ? &*mCaptions.nth(index) : nullptr;
  }

  // Stores an entry; one of the same key is kept, and returned.
  detail::CaptionIndex::iterator Insert(detail::CaptionListEntry&& entry) { return mCaptions.insert(std::move(entry)); }

 private:
  detail::CaptionIndex mCaptions;
};

}  // namespace kivcaptioning
