#pragma once
// The CEA-608 character sets: basic characters (one byte 0x20-0x7F), special characters
// (0x11 with 0x30-0x3F) and extended characters (0x12 or 0x13 with 0x20-0x3F), as UTF-16
// units in both directions.
#include <cstddef>
#include <cstdint>

#include "cea608/Caption608Codes.h"

namespace kivcaptioning {

enum class Caption608CharacterSet : std::uint8_t {
  kBasic,
  kSpecial,
  kExtended,
};

// How a character is written. A basic character is the one byte word.b2 (word.b1 is 0);
// special and extended characters are the code word of data channel 1.
struct Caption608CharacterCode {
  Caption608CharacterSet set = Caption608CharacterSet::kBasic;
  Caption608Pair word;
  constexpr bool operator==(const Caption608CharacterCode&) const = default;
};

// The special-character code of the transparent space, which has no UTF-16 unit.
inline constexpr std::uint8_t k608TransparentSpaceCode = 0x39;
// The solid block, written for every unit without a code.
inline constexpr std::uint8_t k608SolidBlockByte = 0x7F;

// The code that writes a unit. U+2019 (right single quotation mark) folds to the
// apostrophe; false for a unit that has no code.
bool Find608CharacterCode(char16_t character, Caption608CharacterCode& code);

// Decoding; 0 for a byte or word outside the set (and for the transparent space).
char16_t Get608BasicCharacter(std::uint8_t byte);
char16_t Get608SpecialCharacter(std::uint8_t b2);
char16_t Get608ExtendedCharacter(std::uint8_t b1, std::uint8_t b2);

// Every unit that has a code, for tests: the number of them, and the i-th in code order.
std::size_t Get608CharacterCount();
char16_t Get608CharacterAt(std::size_t index);

}  // namespace kivcaptioning
