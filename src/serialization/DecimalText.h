#pragma once
// Decimal texts of lengths and sizes in the written files.
#include <string>

namespace kivcaptioning::detail {

// At most two decimals, the third rounding half up, without an exponent and without
// trailing zeros or a trailing point: 12.345f gives "12.35", 50 gives "50", 12.5 gives "12.5".
std::string TwoDecimalText(double value);

}  // namespace kivcaptioning::detail
