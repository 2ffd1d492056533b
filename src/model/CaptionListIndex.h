#pragma once
// The storage behind a caption list: ordered by begin time like a map, with logarithmic
// access by position.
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
  detail::CaptionIndex captions;
};

}  // namespace kivcaptioning
