#pragma once
// Content hashing: a streaming 128-bit hash whose result depends on every byte fed and
// on their order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "kivcore/Guid.h"
#include "kivcore/KivString.h"

namespace kivcore::utility {

class HashValueMixerState {
 public:
  HashValueMixerState();
  ~HashValueMixerState();
  HashValueMixerState(const HashValueMixerState&) = delete;
  HashValueMixerState& operator=(const HashValueMixerState&) = delete;

  void Update(const void* bytes, std::size_t length);
  Guid Result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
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
inline void UpdateHashText(HashValueMixerState& state, const char* ascii) {
  state.Update(ascii, std::char_traits<char>::length(ascii));
}
// UTF-16 code units, two bytes each, no terminator.
inline void UpdateHashText(HashValueMixerState& state, const UTF16String& text) {
  state.Update(text.data(), text.size() * sizeof(UTF16Char));
}
inline void UpdateHashGuid(HashValueMixerState& state, const Guid& guid) {
  state.Update(guid.GuidToBytes().data(), 16);
}

}  // namespace kivcore::utility
