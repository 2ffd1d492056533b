// Reading and writing the fixed fields of a TTI block.
#include "ebun19/EbuN19Layout.h"

#include <algorithm>

namespace kivcaptioning {

// Converts a TTI block between its 128 file bytes and the struct. FromBytes and ToBytes mirror
// each other offset by offset, so a change to one needs the same change in the other. Values are
// copied without checks; judging them is left to the caller.
TtiBlock TtiBlock::FromBytes(std::span<const std::uint8_t, kTtiBlockSize> bytes) {
  TtiBlock block;
  block.subtitleGroupNumber = bytes[0];
  block.subtitleNumber = std::uint16_t(bytes[1] | (bytes[2] << 8));
  block.extensionBlockNumber = bytes[3];
  block.cumulativeStatus = bytes[4];
  std::copy_n(bytes.begin() + 5, 4, block.timeCodeIn.begin());
  std::copy_n(bytes.begin() + 9, 4, block.timeCodeOut.begin());
  block.verticalPosition = bytes[13];
  block.justificationCode = bytes[14];
  block.commentFlag = bytes[15];
  std::copy_n(bytes.begin() + kTtiTextOffset, kTtiTextSize, block.text.begin());
  return block;
}

void TtiBlock::ToBytes(std::span<std::uint8_t, kTtiBlockSize> bytes) const {
  bytes[0] = subtitleGroupNumber;
  // Split by hand so the byte order does not depend on the machine: 300 is stored as 0x2C, 0x01.
  bytes[1] = std::uint8_t(subtitleNumber & 0xFF);
  bytes[2] = std::uint8_t(subtitleNumber >> 8);
  bytes[3] = extensionBlockNumber;
  bytes[4] = cumulativeStatus;
  std::copy(timeCodeIn.begin(), timeCodeIn.end(), bytes.begin() + 5);
  std::copy(timeCodeOut.begin(), timeCodeOut.end(), bytes.begin() + 9);
  bytes[13] = verticalPosition;
  bytes[14] = justificationCode;
  bytes[15] = commentFlag;
  std::copy(text.begin(), text.end(), bytes.begin() + kTtiTextOffset);
}

}  // namespace kivcaptioning
