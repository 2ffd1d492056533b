#pragma once
// Caption data for one moment: the bytes of CEA-608 pairs, of a wrapped caption distribution
// packet or of OP-47 packets, stamped with the time they belong to. Chunks are shared by
// reference count between encoders, streams and the host.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/Export.h"
#include "kivcore/Memory.h"
#include "kivcore/RefCountedObject.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class BinaryData : public std::vector<std::uint8_t, kivcore::allocator::STLAllocator<std::uint8_t>> {
 public:
  using vector::vector;
};

class KIVCAPTIONING_API DataChunk : public kivcore::allocator::Allocated<DataChunk>,
                                    public kivcore::utility::RefCountedObject {
 public:
  DataChunk() = default;
  DataChunk(const kivmediatypes::TickTime& time, const BinaryData& data) : mTime(time), mData(data) {}
  DataChunk(kivmediatypes::TickTime time, BinaryData&& data) : mTime(time), mData(std::move(data)) {}
  DataChunk(const DataChunk& other) : RefCountedInterface(), RefCountedObject(), mTime(other.mTime), mData(other.mData) {}
  // The source keeps time 0 and no bytes.
  DataChunk(DataChunk&& other) noexcept
      : RefCountedInterface(),
        RefCountedObject(),
        mTime(std::exchange(other.mTime, kivmediatypes::TickTime())),
        mData(std::exchange(other.mData, BinaryData())) {}
  ~DataChunk() override = default;

  kivmediatypes::TickTime mTime;
  BinaryData mData;
};

using DataChunkPtr = boost::intrusive_ptr<DataChunk>;
using DataChunkVector = std::vector<DataChunkPtr>;
using DataChunkMap = std::map<kivmediatypes::TickTime, DataChunkPtr>;

}  // namespace kivcaptioning
