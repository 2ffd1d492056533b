#pragma once
// How the CEA-608 decoders walk a stream: its chunks in order, the pairs of each chunk, the
// null pairs that fill a field, and the characters of text pairs that follow each other,
// gathered to be placed in one go.
#include <array>
#include <cstddef>
#include <cstdint>

#include "cea608/Caption608Characters.h"
#include "cea608/Caption608Codes.h"
#include "kivcaptioning/DataChunk.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// A frame sample: field 1 then field 2 of one frame or of two.
inline bool Is608Sample(const BinaryData& data) { return data.size() == 4 || data.size() == 8; }

// Null pairs fill most of a field: they are passed over before any other test.
constexpr bool Is608NullPair(std::uint8_t b1, std::uint8_t b2) { return ((b1 | b2) & 0x7F) == 0; }

// Whether a byte, with or without parity, is a basic character: no code family starts at
// 0x20 or above.
constexpr bool Is608TextByte(std::uint8_t b) { return (b & 0x60) != 0; }

// The data channel a code names: bit 3 of its first byte.
constexpr int Get608CodeDataChannel(std::uint8_t b1) { return (b1 & 0x08) != 0 ? 1 : 0; }

// Hands each chunk that is not null to play, in order, until play returns false; whether
// none did. A long stream's chunks lie far apart in memory: the one a few places ahead is
// asked for while this one is played, so that it has arrived when its turn comes.
template <class Play>
bool ForEachChunk(const DataChunkVector& chunks, Play&& play) {
  constexpr std::size_t kAhead = 8;
  const DataChunkPtr* const items = chunks.data();
  const std::size_t count = chunks.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(items[i + kAhead].get());
    const DataChunk* chunk = items[i].get();
    if (chunk && !play(*chunk)) return false;
  }
  return true;
}

// The time of the last chunk that is not null; null when there is none.
inline const kivmediatypes::TickTime* Last608ChunkTime(const DataChunkVector& chunks) {
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
    if (*chunk) return &(*chunk)->mTime;
  }
  return nullptr;
}

// Hands the pairs one channel reads of a chunk to play(b1, b2), in order: its own field of a
// frame sample, so that no other field's characters land in its windows; every pair of any
// other chunk, and of every chunk when it reads them all.
template <class Play>
[[gnu::always_inline]] inline void ForEachChannelPair(const BinaryData& data, bool everyPair, int fieldIndex,
                                                      Play&& play) {
  const std::uint8_t* bytes = data.data();
  const std::size_t size = data.size();
  if (Is608Sample(data) && !everyPair) [[likely]] {
    const std::uint8_t* field = bytes + 2 * fieldIndex;
    play(field[0], field[1]);
    if (size == 8) play(field[4], field[5]);
    return;
  }
  for (std::size_t at = 0; at + 1 < size; at += 2) play(bytes[at], bytes[at + 1]);
}

namespace detail {
inline std::array<char16_t, 256> Make608BasicCharacters() {
  std::array<char16_t, 256> characters{};
  for (std::size_t byte = 0; byte < characters.size(); ++byte) {
    characters[byte] = Get608BasicCharacter(Without608Parity(static_cast<std::uint8_t>(byte)));
  }
  return characters;
}
}  // namespace detail

// The basic characters by byte, with or without parity, asked of the character table once
// so that text costs no call a character.
inline const std::array<char16_t, 256> k608BasicCharacters = detail::Make608BasicCharacters();

// The characters of text pairs that follow each other in a field, and the time of the chunk
// that brought the first of them. Between two text pairs nothing changes but the chunk time,
// and that matters only to the first character placed, which may mark a caption's start; the
// characters one placing places are always the first of those it is given.
// The characters live in a buffer of the caller's, named at each call: the run itself is its
// count and its time, which change at every pair and may then stay in registers.
class Caption608TextRun {
 public:
  // Two rows.
  static constexpr std::size_t kCapacity = 2 * k608Columns;
  using Buffer = std::array<char16_t, kCapacity>;

  bool IsEmpty() const { return mLength == 0; }
  // Whether the characters of one more pair fit.
  bool HasRoom() const { return mLength + 2 <= kCapacity; }
  // A text pair, with or without parity: its first byte is a character, its second may be
  // one.
  void Append(Buffer& text, std::uint8_t b1, std::uint8_t b2, const kivmediatypes::TickTime& time) {
    if (mLength == 0) mStart = &time;
    // The second byte's character goes in whether or not it is one, and counts only when it
    // is: no branch on it.
    text[mLength] = k608BasicCharacters[b1];
    text[mLength + 1] = k608BasicCharacters[b2];
    mLength += Is608TextByte(b2) ? 2 : 1;
  }
  std::size_t Length() const { return mLength; }
  // The time of the first character's chunk, which must still be there.
  const kivmediatypes::TickTime& Start() const { return *mStart; }
  void Clear() { mLength = 0; }

 private:
  std::size_t mLength = 0;
  const kivmediatypes::TickTime* mStart = nullptr;
};

}  // namespace kivcaptioning
