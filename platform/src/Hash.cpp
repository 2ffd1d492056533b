/*
 * Hashes bytes into a 128-bit Guid with XXH3, and also makes random Guids and prints them. The
 * first UpdateStream call allocates an XXH3 state and replays the bytes held in mBuffer into it
 * before the new ones, so input order is kept. Result reads the stream if there is one and the
 * buffer otherwise; both ways give the same hash for the same bytes.
 */
#include "kivcore/Hash.h"

#include <xxhash.h>

#include <cstring>
#include <memory>
#include <new>
#include <random>

namespace kivcore::utility {

struct HashValueMixerState::Stream {
  XXH3_state_t* state = nullptr;
};

namespace {

// The canonical form is big-endian, so a hash gives the same Guid bytes on every platform.
Guid ToGuid(XXH128_hash_t hash) {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  std::array<std::uint8_t, 16> bytes;
  static_assert(sizeof canonical.digest == 16);
  std::memcpy(bytes.data(), canonical.digest, 16);
  return Guid(bytes);
}

}  // namespace

HashValueMixerState::~HashValueMixerState() {
  if (!mStream) return;
  XXH3_freeState(mStream->state);
  delete mStream;
}

void HashValueMixerState::UpdateStream(const void* bytes, std::size_t length) {
  if (!mStream) {
    auto stream = std::make_unique<Stream>();
    stream->state = XXH3_createState();
    if (!stream->state || XXH3_128bits_reset(stream->state) != XXH_OK) {
      // The unique_ptr releases only the Stream struct, so the XXH3 state, which may be null here,
      // is freed by hand.
      XXH3_freeState(stream->state);
      throw std::bad_alloc();
    }
    XXH3_128bits_update(stream->state, mBuffer, mSize);
    mStream = stream.release();
    mSize = kBufferSize;  // full: what follows goes to the stream
  }
  XXH3_128bits_update(mStream->state, bytes, length);
}

Guid HashValueMixerState::Result() const {
  return ToGuid(mStream ? XXH3_128bits_digest(mStream->state) : XXH3_128bits(mBuffer, mSize));
}

Guid Guid::CreateUnique() {
  std::random_device device;
  std::array<std::uint8_t, 16> bytes;
  for (std::size_t i = 0; i < 16; i += 4) {
    const std::uint32_t word = device();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = std::uint8_t(word >> (8 * k));
  }
  bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Guid(bytes);
}

std::string Guid::AsString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 group the digits 8-4-4-4-12, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[mBytes[i] >> 4];
    out += kHex[mBytes[i] & 0x0F];
  }
  return out;
}

}  // namespace kivcore::utility
