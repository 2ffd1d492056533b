#include "cea708/Caption708Codes.h"

namespace kivcaptioning {

namespace {

// A command struct from the bytes present; bytes past the block stay 0 and are never read.
template <class Command>
Command CommandFromBytes(Caption708Bytes code) {
  std::array<std::uint8_t, Command::kSize> bytes{};
  std::copy_n(code.begin(), std::min(code.size(), Command::kSize), bytes.begin());
  return Command::FromBytes(bytes);
}

Caption708Command ReadC0(std::uint8_t code) {
  switch (code) {
    case kCaption708_BS:
      return Caption708ControlCode{Caption708Control::kBackSpace};
    case kCaption708_FF:
      return Caption708ControlCode{Caption708Control::kFormFeed};
    case kCaption708_CR:
      return Caption708ControlCode{Caption708Control::kCarriageReturn};
    case kCaption708_HCR:
      return Caption708ControlCode{Caption708Control::kHorizontalCarriageReturn};
    default:
      // NUL, ETX, the reserved codes and those with parameters do nothing.
      return Caption708SkippedCode{};
  }
}

Caption708Command ReadC1(Caption708Bytes code) {
  const std::uint8_t first = code[0];
  if (first <= 0x87) return CommandFromBytes<Caption708SetCurrentWindow>(code);
  if (first <= 0x8C) return CommandFromBytes<Caption708WindowsCommand>(code);
  if (first >= 0x98) return CommandFromBytes<Caption708DefineWindow>(code);
  switch (first) {
    case 0x8F:
      return Caption708Reset{};
    case 0x90:
      return CommandFromBytes<Caption708SetPenAttributes>(code);
    case 0x91:
      return CommandFromBytes<Caption708SetPenColor>(code);
    case 0x92:
      return CommandFromBytes<Caption708SetPenLocation>(code);
    case 0x97:
      return CommandFromBytes<Caption708SetWindowAttributes>(code);
    default:
      // Delay (no timing is applied), DelayCancel and the reserved 0x93 to 0x96.
      return Caption708SkippedCode{};
  }
}

// The code after an EXT1 prefix; only the G2 and G3 sets write anything.
Caption708Command ReadExtended(std::uint8_t second) {
  switch (GetCaption708ExtendedSet(second)) {
    case Caption708ExtendedSet::kG2: {
      kivcore::UTF16Char character = 0;
      if (GetCaption708G2Character(second, character)) return Caption708Character{character};
      return Caption708TransparentSpace{};
    }
    case Caption708ExtendedSet::kG3:
      return Caption708Character{GetCaption708G3Character(second)};
    case Caption708ExtendedSet::kC2:
    case Caption708ExtendedSet::kC3:
      break;
  }
  return Caption708SkippedCode{};
}

}  // namespace

CaptioningColor Caption708Color::ToCaptioningColor() const {
  float alpha = kAlphaValue_Opaque;
  switch (opacity) {
    case Caption708Color::Opacity::kSolid:
      alpha = kAlphaValue_Opaque;
      break;
    case Caption708Color::Opacity::kFlash:
      alpha = kAlphaValue_Flashing;
      break;
    case Caption708Color::Opacity::kTranslucent:
      alpha = kAlphaValue_Translucent;
      break;
    case Caption708Color::Opacity::kTransparent:
      alpha = kAlphaValue_Transparent;
      break;
  }
  return CaptioningColor(static_cast<float>(red) / 3.0f, static_cast<float>(green) / 3.0f,
                         static_cast<float>(blue) / 3.0f, alpha);
}

Caption708Code ReadCaption708Code(Caption708Bytes block) {
  const std::size_t length = Caption708CodeLength(block);
  const Caption708Bytes code = block.first(std::min(length, block.size()));
  Caption708Code result{Caption708SkippedCode{}, length, code.size()};
  const std::uint8_t first = code[0];
  switch (GetCaption708CodeSet(first)) {
    case Caption708CodeSet::kC0:
      result.command = ReadC0(first);
      break;
    case Caption708CodeSet::kG0:
      result.command = Caption708Character{GetCaption708G0Character(first)};
      break;
    case Caption708CodeSet::kG1:
      result.command = Caption708Character{GetCaption708G1Character(first)};
      break;
    case Caption708CodeSet::kC1:
      result.command = ReadC1(code);
      break;
    case Caption708CodeSet::kP16:
      // A character cut short writes nothing.
      if (result.IsComplete()) {
        result.command = Caption708Character{static_cast<kivcore::UTF16Char>(code[1] << 8 | code[2])};
      }
      break;
    case Caption708CodeSet::kExt1:
      // Only G2 and G3 codes write, and they are whole once their code byte is there.
      if (code.size() >= 2) result.command = ReadExtended(code[1]);
      break;
  }
  return result;
}

}  // namespace kivcaptioning
