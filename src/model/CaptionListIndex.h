#pragma once
// The storage behind a caption list: ordered by begin time like a map, with logarithmic
// access by position and constant-time steps from the last position asked for.
#include <atomic>
#include <cstddef>
#include <utility>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ranked_index.hpp>
#include <boost/multi_index_container.hpp>

#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning {

namespace detail {

struct CaptionListEntry {
  kivmediatypes::TickTime key;
  // Not part of the key, so it may change in place.
  mutable std::shared_ptr<Caption> caption;
};

using CaptionIndex = boost::multi_index_container<
    CaptionListEntry,
    boost::multi_index::indexed_by<boost::multi_index::ranked_unique<
        boost::multi_index::member<CaptionListEntry, kivmediatypes::TickTime, &CaptionListEntry::key>>>>;

}  // namespace detail

struct CaptionList::Impl {
  Impl() = default;
  // The copy starts without a cursor: the other's points into the other's captions.
  Impl(const Impl& other) : mCaptions(other.mCaptions) {}
  Impl& operator=(const Impl&) = delete;
  // The captions go first, in time order, which for a list filled by a reader is the order
  // they were made in: the tree's own order of release jumps about the heap, and on a long
  // programme that costs more than making the captions did.
  ~Impl() {
    for (const detail::CaptionListEntry& entry : mCaptions) entry.caption.reset();
  }

  const detail::CaptionIndex& Captions() const { return mCaptions; }
  // Every change to the captions goes through here, which forgets the cursor.
  detail::CaptionIndex& Edit() {
    mCursorIndex = kNoCursor;
    return mCaptions;
  }

  // The entry at a position, null past the end. A loop by index steps from the position
  // asked for last instead of searching again.
  const detail::CaptionListEntry* At(std::size_t index) const;

  // Stores an entry with the end as the hint, as readers fill lists in time order. An entry
  // of the same key is kept, and returned.
  detail::CaptionIndex::iterator Insert(detail::CaptionListEntry&& entry) {
    detail::CaptionIndex& captions = Edit();
    return captions.insert(captions.end(), std::move(entry));
  }

 private:
  static constexpr std::size_t kNoCursor = std::size_t(-1);

  detail::CaptionIndex mCaptions;
  // The cursor is the one state a const reader changes. A reader that finds it taken (by a
  // reader on another thread) searches instead, so readers never race on it.
  mutable std::atomic_flag mCursorTaken;
  mutable std::size_t mCursorIndex = kNoCursor;
  mutable detail::CaptionIndex::const_iterator mCursor;
};

}  // namespace kivcaptioning
