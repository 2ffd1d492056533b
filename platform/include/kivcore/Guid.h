#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace kivcore::utility {

// A 16-byte value: content hashes and unique ids.
class Guid {
 public:
  Guid() = default;
  explicit Guid(const std::array<std::uint8_t, 16>& bytes) : mBytes(bytes) {}

  static Guid CreateUnique();  // random (version 4 layout)

  const std::array<std::uint8_t, 16>& GuidToBytes() const { return mBytes; }
  std::string AsString() const;  // 8-4-4-4-12 lower-case hexadecimal
  bool IsNull() const { return mBytes == std::array<std::uint8_t, 16>{}; }

  auto operator<=>(const Guid&) const = default;
  bool operator==(const Guid&) const = default;

 private:
  std::array<std::uint8_t, 16> mBytes{};
};

}  // namespace kivcore::utility
