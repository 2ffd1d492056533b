/*
 * Keeps caption bytes in a vector with a small built-in buffer and joins them with a time in an
 * object held through intrusive pointers. BinaryData works through one pointer, aimed at its own
 * buffer or at an allocator block. Growth passes through Reserve and Grow, insertion through Open,
 * and moves through TakeFrom, which needs a receiver that holds no block. Sizes are stored in 32
 * bits, so longer requests raise std::length_error before they are narrowed. Copying a DataChunk
 * copies its bytes, while copying a DataChunkPtr shares them.
 */
#pragma once
// Caption data for one moment: the bytes of CEA-608 pairs, of a wrapped caption distribution
// packet or of OP-47 packets, stamped with the time they belong to. Chunks are shared by
// reference count between encoders, streams and the host. A chunk of CEA-608 bytes is one
// heap block: its bytes sit inside it.
#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/Export.h"
#include "kivcore/Memory.h"
#include "kivcore/RefCountedObject.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// A growable byte vector that keeps up to 8 bytes inside itself. CEA-608 data comes in
// blocks of 2, 4 or 8 bytes (a pair, a sample, two samples), so a chunk that holds them in
// place is one heap block instead of two; longer data (caption distribution packets,
// teletext) lives in a block of the host's recycling allocator. The interface is the part of
// std::vector's that caption code uses, with pointers as iterators.
class BinaryData {
 public:
  using value_type = std::uint8_t;
  using allocator_type = kivcore::allocator::STLAllocator<std::uint8_t>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using pointer = value_type*;
  using const_pointer = const value_type*;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // Also the lower bound of the capacity: a vector that gives up its block falls back to these 8
  // bytes, so the capacity is never 0.
  static constexpr size_type kInlineCapacity = 8;

  BinaryData() noexcept {}
  explicit BinaryData(size_type count) { assign(count, value_type()); }
  BinaryData(size_type count, value_type value) { assign(count, value); }
  template <std::input_iterator It>
  BinaryData(It first, It last) {
    assign(first, last);
  }
  BinaryData(std::initializer_list<value_type> values) { assign(values.begin(), values.end()); }
  // Room is sized for the bytes held, not for the source's capacity: 4 bytes copied out of a
  // 32-byte block land in the inline buffer.
  BinaryData(const BinaryData& other) { assign(other.begin(), other.end()); }
  // The member initialisers have already made this vector empty and inline, as TakeFrom requires.
  // Inline bytes change address in a move, so pointers into the source do not carry over as they
  // would with std::vector.
  BinaryData(BinaryData&& other) noexcept { TakeFrom(other); }
  ~BinaryData() { Free(); }

  BinaryData& operator=(const BinaryData& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  BinaryData& operator=(BinaryData&& other) noexcept {
    // Without this test Free would release the very bytes that TakeFrom is about to take.
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  BinaryData& operator=(std::initializer_list<value_type> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  void assign(size_type count, value_type value) {
    // Dropping the size first keeps Grow from copying old bytes that are about to be overwritten.
    // If the allocation then throws, the vector is left empty rather than with its former content.
    mSize = 0;
    Reserve(count);
    std::memset(Bytes(), value, count);
    mSize = static_cast<std::uint32_t>(count);
  }
  template <std::input_iterator It>
  void assign(It first, It last) {
    if constexpr (std::forward_iterator<It>) {
      const size_type count = Distance(first, last);
      // A source inside this vector would be overwritten or freed while it is being read, so it is
      // copied out first and the copy swapped in.
      if (Aliases(first, count)) {
        BinaryData copy(first, last);
        swap(copy);
        return;
      }
      mSize = 0;
      Reserve(count);
      std::copy(first, last, Bytes());
      mSize = static_cast<std::uint32_t>(count);
    } else {
      // A single-pass range cannot be measured without using it up, so the bytes are appended one
      // at a time and the room grows on the way.
      clear();
      for (; first != last; ++first) push_back(*first);
    }
  }
  void assign(std::initializer_list<value_type> values) { assign(values.begin(), values.end()); }
  allocator_type get_allocator() const noexcept { return allocator_type(); }

  // Unchecked, like front and back, which need at least one byte; only at() tests the index.
  reference operator[](size_type index) noexcept { return Bytes()[index]; }
  const_reference operator[](size_type index) const noexcept { return Bytes()[index]; }
  reference at(size_type index) {
    if (index >= mSize) throw std::out_of_range("BinaryData::at");
    return Bytes()[index];
  }
  const_reference at(size_type index) const {
    if (index >= mSize) throw std::out_of_range("BinaryData::at");
    return Bytes()[index];
  }
  reference front() noexcept { return Bytes()[0]; }
  const_reference front() const noexcept { return Bytes()[0]; }
  reference back() noexcept { return Bytes()[mSize - 1]; }
  const_reference back() const noexcept { return Bytes()[mSize - 1]; }
  pointer data() noexcept { return Bytes(); }
  const_pointer data() const noexcept { return Bytes(); }

  iterator begin() noexcept { return Bytes(); }
  const_iterator begin() const noexcept { return Bytes(); }
  const_iterator cbegin() const noexcept { return Bytes(); }
  iterator end() noexcept { return Bytes() + mSize; }
  const_iterator end() const noexcept { return Bytes() + mSize; }
  const_iterator cend() const noexcept { return Bytes() + mSize; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator crbegin() const noexcept { return const_reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  const_reverse_iterator crend() const noexcept { return const_reverse_iterator(begin()); }

  [[nodiscard]] bool empty() const noexcept { return mSize == 0; }
  size_type size() const noexcept { return mSize; }
  static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }
  size_type capacity() const noexcept { return mCapacity; }
  void reserve(size_type count) { Reserve(count); }
  void shrink_to_fit() {
    // Inline bytes have no block to give back, and a full block has nothing to spare. Otherwise
    // the copy decides the new place: 5 bytes in a block of 32 return to the inline buffer and the
    // block is freed.
    if (IsInline() || mSize == mCapacity) return;
    BinaryData copy(begin(), end());
    swap(copy);
  }

  // Keeps the block and its capacity, so refilling up to the same length allocates nothing.
  void clear() noexcept { mSize = 0; }
  iterator insert(const_iterator where, value_type value) { return insert(where, size_type(1), value); }
  iterator insert(const_iterator where, size_type count, value_type value) {
    // Open may move the bytes to another block, after which `where` dangles; the offset stays
    // valid and is added to the new start.
    const size_type at = Open(where, count);
    std::memset(Bytes() + at, value, count);
    return Bytes() + at;
  }
  template <std::input_iterator It>
  iterator insert(const_iterator where, It first, It last) {
    if constexpr (std::forward_iterator<It>) {
      const size_type count = Distance(first, last);
      // Open shifts the tail and may free the old block, either of which would spoil a source
      // lying in this vector. The copy lies elsewhere, so the nested call does not come back here.
      if (Aliases(first, count)) {
        const BinaryData copy(first, last);
        return insert(where, copy.begin(), copy.end());
      }
      const size_type at = Open(where, count);
      std::copy(first, last, Bytes() + at);
      return Bytes() + at;
    } else {
      const BinaryData copy(first, last);
      return insert(where, copy.begin(), copy.end());
    }
  }
  iterator insert(const_iterator where, std::initializer_list<value_type> values) {
    return insert(where, values.begin(), values.end());
  }
  iterator erase(const_iterator where) { return erase(where, where + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_type at = static_cast<size_type>(first - begin());
    const size_type count = static_cast<size_type>(last - first);
    // The tail slides down over the gap, and the ranges may overlap, hence memmove. Erasing 2
    // bytes at offset 1 of 6 moves 6 - 1 - 2 = 3 bytes; the capacity stays.
    std::memmove(Bytes() + at, Bytes() + at + count, mSize - at - count);
    mSize -= static_cast<std::uint32_t>(count);
    return Bytes() + at;
  }
  void push_back(value_type value) {
    // The sum is widened so that it cannot wrap at the 32-bit limit. The value was passed by copy,
    // so appending one of the vector's own bytes survives the change of block.
    if (mSize == mCapacity) Grow(size_type(mSize) + 1);
    Bytes()[mSize++] = value;
  }
  reference emplace_back(value_type value) {
    push_back(value);
    return back();
  }
  // Needs a non-empty vector, since the size is unsigned and would wrap below 0.
  void pop_back() noexcept { --mSize; }
  void resize(size_type count) { resize(count, value_type()); }
  void resize(size_type count, value_type value) {
    // Growing fills just the added bytes; shrinking lowers the size alone and leaves the block in
    // place.
    if (count > mSize) {
      Reserve(count);
      std::memset(Bytes() + mSize, value, count - mSize);
    }
    mSize = static_cast<std::uint32_t>(count);
  }
  void swap(BinaryData& other) noexcept {
    BinaryData held(std::move(other));
    // Exchanging the pointers is not enough, because an inline vector's pointer refers to its own
    // object. Three moves through TakeFrom handle each mix of inline and block storage.
    other = std::move(*this);
    *this = std::move(held);
  }
  friend void swap(BinaryData& a, BinaryData& b) noexcept { a.swap(b); }

  friend bool operator==(const BinaryData& a, const BinaryData& b) noexcept {
    // Capacity and storage place do not count, so an inline vector can equal one that lives in a
    // block.
    return a.mSize == b.mSize && (a.mSize == 0 || std::memcmp(a.Bytes(), b.Bytes(), a.mSize) == 0);
  }
  friend std::strong_ordering operator<=>(const BinaryData& a, const BinaryData& b) noexcept {
    // Bytes compare as unsigned values and a prefix sorts first: {1, 2} comes before {1, 2, 0}.
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Doubles as the ownership test: a block has to be freed exactly when this is false.
  bool IsInline() const noexcept { return mBytes == mInline; }
  value_type* Bytes() noexcept { return mBytes; }
  const value_type* Bytes() const noexcept { return mBytes; }

  template <class It>
  static size_type Distance(It first, It last) {
    const auto count = std::distance(first, last);
    // The sign is tested before the cast, as a negative distance from a reversed range would
    // otherwise turn into a huge unsigned count.
    if (count < 0 || static_cast<std::make_unsigned_t<decltype(count)>>(count) > max_size()) {
      throw std::length_error("BinaryData");
    }
    return static_cast<size_type>(count);
  }
  // Whether a range given to assign or insert lies in this vector's own bytes.
  template <class It>
  bool Aliases(It first, size_type count) const noexcept {
    if constexpr (std::contiguous_iterator<It>) {
      if (count == 0) return false;
      const auto* from = reinterpret_cast<const value_type*>(std::to_address(first));
      // std::less gives a total order even for pointers into unrelated objects, which the built-in
      // < does not promise.
      const std::less<const value_type*> before;
      return !before(from, Bytes()) && before(from, Bytes() + mSize);
    } else {
      return false;
    }
  }

  void Reserve(size_type count) {
    if (count > mCapacity) Grow(count);
  }
  void Grow(size_type count) {
    if (count > max_size()) throw std::length_error("BinaryData");
    // Doubling keeps repeated appends cheap: the ninth byte takes the capacity from 8 to 16, while
    // a request for 100 gets 100 at once. The cap keeps the result within the 32-bit field.
    const size_type capacity = std::max<size_type>(count, std::min<size_type>(2 * size_type(mCapacity), max_size()));
    // Allocating before anything is released means that a failure here leaves the vector as it
    // was.
    value_type* bytes = allocator_type().allocate(capacity);
    // Free sets the size to 0, so it is held here and restored at the end.
    const std::uint32_t size = mSize;
    if (size != 0) std::memcpy(bytes, Bytes(), size);
    Free();
    mBytes = bytes;
    mCapacity = static_cast<std::uint32_t>(capacity);
    mSize = size;
  }
  // Makes room for `count` bytes at `where`; the offset of the room.
  size_type Open(const_iterator where, size_type count) {
    const size_type at = static_cast<size_type>(where - begin());
    if (count == 0) return at;
    // Written as a subtraction so that a huge count cannot wrap the sum and slip past the test.
    if (count > max_size() - mSize) throw std::length_error("BinaryData");
    Reserve(mSize + count);
    // Opening 2 bytes at offset 1 of 4 moves 3 bytes from offset 1 to 3. The room holds stale
    // bytes until the caller fills it.
    std::memmove(Bytes() + at + count, Bytes() + at, mSize - at);
    mSize += static_cast<std::uint32_t>(count);
    return at;
  }
  void Free() noexcept {
    // The allocator gets back the count it was asked for, so mCapacity must match the block
    // exactly.
    if (!IsInline()) allocator_type().deallocate(mBytes, mCapacity);
    mBytes = mInline;
    mCapacity = kInlineCapacity;
    mSize = 0;
  }
  // Into an empty vector that owns no block.
  void TakeFrom(BinaryData& other) noexcept {
    mSize = other.mSize;
    mCapacity = other.mCapacity;
    if (other.IsInline()) {
      // All of the room at once: a fixed-size copy is a single move, where one of mSize
      // bytes is a call.
      std::memcpy(mInline, other.mInline, kInlineCapacity);
    } else {
      mBytes = other.mBytes;
    }
    // The source ends empty and inline, so its destructor does not free a block that now belongs
    // here.
    other.mBytes = other.mInline;
    other.mSize = 0;
    other.mCapacity = kInlineCapacity;
  }

  // The bytes: mInline, or a block of mCapacity bytes.
  value_type* mBytes = mInline;
  std::uint32_t mSize = 0;
  std::uint32_t mCapacity = kInlineCapacity;
  value_type mInline[kInlineCapacity]{};
};

class KIVCAPTIONING_API DataChunk : public kivcore::allocator::Allocated<DataChunk>,
                                    public kivcore::utility::RefCountedObject {
 public:
  DataChunk() = default;
  // The first form copies the bytes; the second takes over a block when there is one, and copies
  // the inline buffer otherwise.
  DataChunk(const kivmediatypes::TickTime& time, const BinaryData& data) : mTime(time), mData(data) {}
  DataChunk(kivmediatypes::TickTime time, BinaryData&& data) : mTime(time), mData(std::move(data)) {}
  // The bases are default-constructed, not copied, so the references held on the source do not
  // pass to the new chunk.
  DataChunk(const DataChunk& other) : RefCountedInterface(), RefCountedObject(), mTime(other.mTime), mData(other.mData) {}
  // The source keeps time 0 and no bytes.
  DataChunk(DataChunk&& other) noexcept
      : RefCountedInterface(),
        RefCountedObject(),
        mTime(std::exchange(other.mTime, kivmediatypes::TickTime())),
        mData(std::exchange(other.mData, BinaryData())) {}
  ~DataChunk() override = default;

  // Both fields are open to every holder of the chunk. A DataChunkMap keeps its key apart from
  // this time, so a change here does not reorder the map.
  kivmediatypes::TickTime mTime;
  BinaryData mData;
};

// One frame of CEA-608 data as the encoder makes it: the field-1 pair, then the field-2 pair.
using Caption608Sample = std::array<std::uint8_t, 4>;

using DataChunkPtr = boost::intrusive_ptr<DataChunk>;
using DataChunkVector = std::vector<DataChunkPtr>;
using DataChunkMap = std::map<kivmediatypes::TickTime, DataChunkPtr>;

}  // namespace kivcaptioning
