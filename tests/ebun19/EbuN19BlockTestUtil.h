#pragma once
// Hand-made EBU N19 blocks for the tests: a header whose fields are set through the layout
// table, and subtitle blocks with their text.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ebun19/EbuN19Layout.h"
#include "teletext/EbuN19LineParser.h"
#include "teletext/EbuN19TestUtil.h"

namespace kivcaptioning::test {

// A header that passes the checks: code page 850, 25-frame time code, teletext level 1,
// table 00, English, 40 x 23, everything else blank.
class Gsi {
 public:
  Gsi() {
    mBlock.fill(' ');
    Set(GsiField::kCodePageNumber, "850");
    Set(GsiField::kDiskFormatCode, "STL25.01");
    Set(GsiField::kDisplayStandardCode, "1");
    Set(GsiField::kCharacterCodeTable, "00");
    Set(GsiField::kLanguageCode, "09");
    Set(GsiField::kMaximumCharactersInRow, "40");
    Set(GsiField::kMaximumRows, "23");
    Set(GsiField::kTimeCodeStatus, "0");
  }
  // Writes the bytes at the field's start; a shorter value leaves the rest as it was.
  Gsi& Set(GsiField field, const ByteVector& value) {
    const GsiFieldLayout& layout = GsiLayoutOf(field);
    std::copy_n(value.begin(), std::min<std::size_t>(value.size(), layout.width), mBlock.begin() + layout.offset);
    return *this;
  }
  Gsi& Set(GsiField field, std::string_view value) { return Set(field, Bytes(value)); }
  Gsi& Fill(GsiField field, std::uint8_t byte) {
    const GsiFieldLayout& layout = GsiLayoutOf(field);
    std::fill_n(mBlock.begin() + layout.offset, layout.width, byte);
    return *this;
  }
  const GsiBlock& Block() const { return mBlock; }
  GsiBlock& Block() { return mBlock; }

 private:
  GsiBlock mBlock{};
};

// A last (or only) block of subtitle `number` from 1 s to 2 s at row 20, left-justified.
inline TtiBlock Tti(std::uint16_t number, const ByteVector& text, std::uint8_t ebn = kEbnLastBlock) {
  TtiBlock block;
  block.subtitleNumber = number;
  block.extensionBlockNumber = ebn;
  block.timeCodeIn = {0, 0, 1, 0};
  block.timeCodeOut = {0, 0, 2, 0};
  block.verticalPosition = 20;
  block.justificationCode = 1;
  block.text.fill(kTextUnusedSpace);
  std::copy_n(text.begin(), std::min(text.size(), block.text.size()), block.text.begin());
  return block;
}

// The bytes of a whole file.
inline ByteVector FileBytes(const GsiBlock& gsi, const std::vector<TtiBlock>& blocks) {
  ByteVector file(gsi.begin(), gsi.end());
  for (const TtiBlock& block : blocks) {
    const std::size_t at = file.size();
    file.resize(at + kTtiBlockSize);
    block.ToBytes(std::span<std::uint8_t, kTtiBlockSize>(file.data() + at, kTtiBlockSize));
  }
  return file;
}

}  // namespace kivcaptioning::test
