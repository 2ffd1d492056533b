#pragma once
// The MacCaption MCC format, once for the reader and the writer: the header keys, the
// "Time Code Rate" values and the letters that stand for byte runs of nearly every packet.
#include <array>
#include <cstdint>
#include <string_view>

#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning::mcc {

enum HeaderKey : std::uint8_t {
  kHeaderKey_UUID,
  kHeaderKey_FileFormat,
  kHeaderKey_CreationProgram,
  kHeaderKey_CreationDate,
  kHeaderKey_CreationTime,
  kHeaderKey_TimeCodeRate,
  kHeaderKeyCount,
};

// In the order the reader tries them; a line is recognised by its beginning alone.
inline constexpr std::array<std::u16string_view, kHeaderKeyCount> kHeaderKeys{
    u"UUID", u"File Format", u"Creation Program", u"Creation Date", u"Creation Time", u"Time Code Rate",
};

inline constexpr std::u16string_view kFileFormat = u"MacCaption_MCC V1.0";

struct TimeCodeRate {
  std::u16string_view text;
  std::int32_t display;
};

// Read without regard to ASCII letter case, the first equal one deciding; written as here.
inline constexpr std::array<TimeCodeRate, 7> kTimeCodeRates{{
    {u"24", kivmediatypes::kTimeDisplay_24Timecode},
    {u"25", kivmediatypes::kTimeDisplay_25Timecode},
    {u"30", kivmediatypes::kTimeDisplay_30Timecode},
    {u"30DF", kivmediatypes::kTimeDisplay_30DropTimecode},
    {u"50", kivmediatypes::kTimeDisplay_50Timecode},
    {u"60", kivmediatypes::kTimeDisplay_60Timecode},
    {u"60DF", kivmediatypes::kTimeDisplay_60DropTimecode},
}};

// "G" to "O" stand for 1 to 9 triplets FA 00 00, the letter's place after "F".
inline constexpr std::uint8_t kFillerTriplet[3] = {0xFA, 0x00, 0x00};
inline constexpr char16_t kFillerRunLetter = u'F';
inline constexpr int kMaxFillerRun = 9;

struct Letter {
  char16_t letter;
  std::uint8_t size;
  std::array<std::uint8_t, 4> bytes;
};

// The other letters, in the order the writer tries them at each byte.
inline constexpr std::array<Letter, 7> kLetters{{
    {u'P', 3, {0xFB, 0x80, 0x80, 0}},
    {u'Q', 3, {0xFC, 0x80, 0x80, 0}},
    {u'R', 3, {0xFD, 0x80, 0x80, 0}},
    {u'S', 2, {0x96, 0x69, 0, 0}},  // a caption distribution packet begins
    {u'T', 2, {0x61, 0x01, 0, 0}},  // the ancillary wrap of a caption packet begins
    {u'U', 4, {0xE1, 0x00, 0x00, 0x00}},
    {u'Z', 1, {0x00, 0, 0, 0}},
}};

constexpr bool LettersAreDistinct() {
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    if (kLetters[i].letter > kFillerRunLetter && kLetters[i].letter <= kFillerRunLetter + kMaxFillerRun) return false;
    for (std::size_t j = i + 1; j < kLetters.size(); ++j) {
      if (kLetters[i].letter == kLetters[j].letter) return false;
    }
  }
  return true;
}
static_assert(LettersAreDistinct());

}  // namespace kivcaptioning::mcc
