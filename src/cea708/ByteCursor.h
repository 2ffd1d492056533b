#pragma once
// A read position over a byte range whose reads cannot pass its end: a read that would
// fails and leaves the position where it was. Sub-ranges are cut out whole and get their
// own cursor.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kivcaptioning::detail {

using ByteSpan = std::span<const std::uint8_t>;

class ByteCursor {
 public:
  constexpr explicit ByteCursor(ByteSpan bytes) : mBytes(bytes) {}

  constexpr std::size_t Offset() const { return mOffset; }
  constexpr std::size_t Remaining() const { return mBytes.size() - mOffset; }
  constexpr bool AtEnd() const { return mOffset == mBytes.size(); }
  // What has not been read yet.
  constexpr ByteSpan Rest() const { return mBytes.subspan(mOffset); }

  [[nodiscard]] constexpr bool Peek(std::uint8_t& out) const {
    if (AtEnd()) return false;
    out = mBytes[mOffset];
    return true;
  }
  [[nodiscard]] constexpr bool Read(std::uint8_t& out) {
    if (!Peek(out)) return false;
    ++mOffset;
    return true;
  }
  // The next `count` bytes, when that many remain.
  [[nodiscard]] constexpr bool Take(std::size_t count, ByteSpan& out) {
    if (count > Remaining()) return false;
    out = mBytes.subspan(mOffset, count);
    mOffset += count;
    return true;
  }
  // Up to `count` bytes: all that remain when fewer do.
  constexpr ByteSpan TakeAtMost(std::size_t count) {
    const ByteSpan out = mBytes.subspan(mOffset, std::min(count, Remaining()));
    mOffset += out.size();
    return out;
  }
  constexpr void SkipAtMost(std::size_t count) { mOffset += std::min(count, Remaining()); }
  // A fixed-size layout (a type with kSize and FromBytes over exactly that many bytes).
  template <class Layout>
  [[nodiscard]] constexpr bool ReadLayout(Layout& out) {
    ByteSpan bytes;
    if (!Take(Layout::kSize, bytes)) return false;
    out = Layout::FromBytes(bytes.template first<Layout::kSize>());
    return true;
  }

 private:
  ByteSpan mBytes;
  std::size_t mOffset = 0;
};

}  // namespace kivcaptioning::detail
