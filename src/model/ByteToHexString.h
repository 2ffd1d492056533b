#pragma once
// Byte formatting shared by the colour text forms and the caption-file writers.
#include <cstdint>

#include "kivcore/KivString.h"

namespace kivcaptioning::detail {

// The byte as printf "%0<width>hhX" (or "hhx" when lowerCase) would print it, widened to
// UTF-16; every caller asks for two upper-case digits.
void ByteToHexString(kivcore::UTF16String& out, std::uint8_t value, bool lowerCase, int width);

}  // namespace kivcaptioning::detail
