// The caption list's storage: ordered blocks of entries with their start positions.
#include "model/CaptionListIndex.h"

#include <algorithm>

namespace kivcaptioning::detail {

using kivmediatypes::TickTime;

CaptionIndex::const_iterator CaptionIndex::lower_bound(const TickTime& key) const {
  // The first block whose last key is not below `key` holds the bound.
  const auto block = std::partition_point(mBlocks.begin(), mBlocks.end(),
                                          [&key](const Block& candidate) { return candidate.back().key < key; });
  if (block == mBlocks.end()) return end();
  const auto entry =
      std::lower_bound(block->begin(), block->end(), key, [](const Entry& e, const TickTime& k) { return e.key < k; });
  return {this, std::size_t(block - mBlocks.begin()), std::size_t(entry - block->begin())};
}

CaptionIndex::const_iterator CaptionIndex::find(const TickTime& key) const {
  const const_iterator it = lower_bound(key);
  return it != end() && it->key == key ? it : end();
}

CaptionIndex::const_iterator CaptionIndex::nth(std::size_t position) const {
  if (position >= mSize) return end();
  std::size_t block = mLastBlock.load(std::memory_order_relaxed);
  const auto holds = [&](std::size_t b) {
    return b < mBlocks.size() && mStarts[b] <= position && position - mStarts[b] < mBlocks[b].size();
  };
  if (!holds(block) && !holds(++block)) {
    block = std::size_t(std::upper_bound(mStarts.begin(), mStarts.end(), position) - mStarts.begin()) - 1;
  }
  mLastBlock.store(block, std::memory_order_relaxed);
  return {this, block, position - mStarts[block]};
}

CaptionIndex::const_iterator CaptionIndex::insert(Entry&& entry) {
  if (mBlocks.empty() || mBlocks.back().back().key < entry.key) {
    if (mBlocks.empty() || mBlocks.back().size() == kBlockCapacity) {
      // Only a list that filled a block already is likely to fill the next one.
      mBlocks.emplace_back().reserve(mBlocks.size() == 1 ? 0 : kBlockCapacity);
      mStarts.push_back(mSize);
    }
    mBlocks.back().push_back(std::move(entry));
    ++mSize;
    return {this, mBlocks.size() - 1, mBlocks.back().size() - 1};
  }
  const const_iterator bound = lower_bound(entry.key);
  if (bound->key == entry.key) return bound;
  std::size_t block = bound.mBlock;
  std::size_t offset = bound.mOffset;
  if (mBlocks[block].size() == kBlockCapacity) {
    // A full block is halved first, so that no block outgrows its capacity.
    const std::size_t half = kBlockCapacity / 2;
    Block upper(std::make_move_iterator(mBlocks[block].begin() + std::ptrdiff_t(half)),
                std::make_move_iterator(mBlocks[block].end()));
    mBlocks[block].resize(half);
    mBlocks.insert(mBlocks.begin() + std::ptrdiff_t(block) + 1, std::move(upper));
    mStarts.insert(mStarts.begin() + std::ptrdiff_t(block) + 1, mStarts[block] + half);
    if (offset >= half) {
      ++block;
      offset -= half;
    }
  }
  mBlocks[block].insert(mBlocks[block].begin() + std::ptrdiff_t(offset), std::move(entry));
  ++mSize;
  Recount(block + 1);
  return {this, block, offset};
}

void CaptionIndex::erase(const_iterator first, const_iterator last) {
  const std::size_t from = rank(first);
  const std::size_t to = rank(last);
  if (from >= to) return;
  if (first.mBlock == last.mBlock) {
    Block& block = mBlocks[first.mBlock];
    block.erase(block.begin() + std::ptrdiff_t(first.mOffset), block.begin() + std::ptrdiff_t(last.mOffset));
  } else {
    Block& head = mBlocks[first.mBlock];
    head.erase(head.begin() + std::ptrdiff_t(first.mOffset), head.end());
    if (last.mBlock < mBlocks.size()) {
      Block& tail = mBlocks[last.mBlock];
      tail.erase(tail.begin(), tail.begin() + std::ptrdiff_t(last.mOffset));
    }
    // The blocks between the two go whole.
    mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(first.mBlock) + 1, mBlocks.begin() + std::ptrdiff_t(last.mBlock));
    mStarts.erase(mStarts.begin() + std::ptrdiff_t(first.mBlock) + 1, mStarts.begin() + std::ptrdiff_t(last.mBlock));
  }
  mSize -= to - from;
  // The first block may now be empty, and so may the one after it (the range ended at its end).
  std::size_t block = first.mBlock;
  for (std::size_t b = std::min(block + 2, mBlocks.size()); b-- > block;) {
    if (mBlocks[b].empty()) {
      mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(b));
      mStarts.erase(mStarts.begin() + std::ptrdiff_t(b));
    }
  }
  Recount(block);
  if (block < mBlocks.size()) JoinSmall(block);
}

void CaptionIndex::clear() {
  mBlocks.clear();
  mStarts.clear();
  mSize = 0;
}

void CaptionIndex::Recount(std::size_t block) {
  // The first block may have gone, and its start with it.
  if (!mStarts.empty()) mStarts[0] = 0;
  for (std::size_t b = std::max<std::size_t>(block, 1); b < mBlocks.size(); ++b) {
    mStarts[b] = mStarts[b - 1] + mBlocks[b - 1].size();
  }
}

void CaptionIndex::JoinSmall(std::size_t block) {
  if (mBlocks[block].size() >= kBlockCapacity / 4) return;
  // The later of two neighbours is moved onto the end of the earlier.
  const auto join = [this](std::size_t earlier) {
    if (earlier + 1 >= mBlocks.size() || mBlocks[earlier].size() + mBlocks[earlier + 1].size() > kBlockCapacity / 2) {
      return false;
    }
    Block& into = mBlocks[earlier];
    Block& from = mBlocks[earlier + 1];
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(earlier) + 1);
    mStarts.erase(mStarts.begin() + std::ptrdiff_t(earlier) + 1);
    return true;
  };
  if (!join(block) && block > 0) join(block - 1);
}

}  // namespace kivcaptioning::detail
