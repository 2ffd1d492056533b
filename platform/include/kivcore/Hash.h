#pragma once
// Content hashing: a streaming 128-bit hash whose result depends on every byte fed and
// on their order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "kivcore/Guid.h"
#include "kivcore/KivString.h"

namespace kivcore::utility {

// The bytes of a typical model object fit the state's own buffer and are hashed in one call
// at the end, with no allocation; only a longer input moves to a streaming state. Both give
// the same XXH3-128 value of the bytes fed.
class HashValueMixerState {
 public:
  HashValueMixerState() = default;
  ~HashValueMixerState();
  HashValueMixerState(const HashValueMixerState&) = delete;
  HashValueMixerState& operator=(const HashValueMixerState&) = delete;

  void Update(const void* bytes, std::size_t length) {
    if (length > kBufferSize - mSize) return UpdateStream(bytes, length);
    if (length != 0) std::memcpy(mBuffer + mSize, bytes, length);  // a null pointer only with no bytes
    mSize += length;
  }
  Guid Result() const;

 private:
  static constexpr std::size_t kBufferSize = 1024;
  struct Stream;

  void UpdateStream(const void* bytes, std::size_t length);

  Stream* mStream = nullptr;  // owned; once set, every byte goes to it
  std::size_t mSize = 0;
  unsigned char mBuffer[kBufferSize];
};

inline void UpdateHashState(HashValueMixerState& state, const void* bytes, std::size_t length) {
  state.Update(bytes, length);
}
inline void GetHashResult(const HashValueMixerState& state, Guid& out) { out = state.Result(); }

// Conveniences over UpdateHashState for the fixed-size fields the model hashes.
template <class T>
void UpdateHashValue(HashValueMixerState& state, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  state.Update(&value, sizeof(T));
}
// Several fixed-size values in order, as one update: the same bytes as one UpdateHashValue
// each, with one bound check.
template <class... T>
void UpdateHashValues(HashValueMixerState& state, const T&... values) {
  static_assert((std::is_trivially_copyable_v<T> && ...));
  unsigned char bytes[(sizeof(T) + ...)];
  std::size_t at = 0;
  ((std::memcpy(bytes + at, &values, sizeof(T)), at += sizeof(T)), ...);
  state.Update(bytes, sizeof bytes);
}
inline void UpdateHashText(HashValueMixerState& state, const char* ascii) {
  state.Update(ascii, std::char_traits<char>::length(ascii));
}
// UTF-16 code units, two bytes each, no terminator.
inline void UpdateHashText(HashValueMixerState& state, std::u16string_view text) {
  state.Update(text.data(), text.size() * sizeof(UTF16Char));
}
inline void UpdateHashGuid(HashValueMixerState& state, const Guid& guid) {
  state.Update(guid.GuidToBytes().data(), 16);
}

}  // namespace kivcore::utility
