#pragma once
// The block layouts of an EBU N19 (STL) file: one General Subtitle Information block (GSI,
// 1024 bytes) followed by Text and Timing Information blocks (TTI, 128 bytes each). The GSI
// fields live in one table that the reader and the writer walk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "kivcaptioning/STLMetadata.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

inline constexpr std::size_t kGsiBlockSize = 1024;
inline constexpr std::size_t kTtiBlockSize = 128;
inline constexpr std::size_t kTtiTextOffset = 16;
inline constexpr std::size_t kTtiTextSize = kTtiBlockSize - kTtiTextOffset;
// The reader reads no more blocks than these from one file (12.8 MB of subtitle data).
inline constexpr std::size_t kMaxTtiBlocks = 100000;

using GsiBlock = std::array<std::uint8_t, kGsiBlockSize>;

enum class GsiField : std::uint8_t {
  kCodePageNumber,               // CPN
  kDiskFormatCode,               // DFC
  kDisplayStandardCode,          // DSC
  kCharacterCodeTable,           // CCT
  kLanguageCode,                 // LC
  kOriginalProgramTitle,         // OPT
  kOriginalEpisodeTitle,         // OET
  kTranslatedProgramTitle,       // TPT
  kTranslatedEpisodeTitle,       // TET
  kTranslatorsName,              // TN
  kTranslatorsContactDetails,    // TCD
  kSubtitleListReferenceCode,    // SLR
  kCreationDate,                 // CD
  kRevisionDate,                 // RD
  kRevisionNumber,               // RN
  kTotalNumberOfTTIBlocks,       // TNB
  kTotalNumberOfSubtitles,       // TNS
  kTotalNumberOfSubtitleGroups,  // TNG
  kMaximumCharactersInRow,       // MNC
  kMaximumRows,                  // MNR
  kTimeCodeStatus,               // TCS
  kTimeCodeStartOfProgram,       // TCP
  kTimeCodeFirstInCue,           // TCF
  kTotalNumberOfDisks,           // TND
  kDiskSequenceNumber,           // DSN
  kCountryOfOrigin,              // CO
  kPublisher,                    // PUB
  kEditorsName,                  // EN
  kEditorsContactDetails,        // ECD
  kSpare,
  kUserDefinedArea,              // UDA
  kCount,
};

struct GsiFieldLayout {
  GsiField field;
  std::uint16_t offset;
  std::uint16_t width;
};

// In file order; each field starts where the one before it ends.
inline constexpr std::array<GsiFieldLayout, std::size_t(GsiField::kCount)> kGsiLayout{{
    {GsiField::kCodePageNumber, 0, 3},
    {GsiField::kDiskFormatCode, 3, 8},
    {GsiField::kDisplayStandardCode, 11, 1},
    {GsiField::kCharacterCodeTable, 12, 2},
    {GsiField::kLanguageCode, 14, 2},
    {GsiField::kOriginalProgramTitle, 16, 32},
    {GsiField::kOriginalEpisodeTitle, 48, 32},
    {GsiField::kTranslatedProgramTitle, 80, 32},
    {GsiField::kTranslatedEpisodeTitle, 112, 32},
    {GsiField::kTranslatorsName, 144, 32},
    {GsiField::kTranslatorsContactDetails, 176, 32},
    {GsiField::kSubtitleListReferenceCode, 208, 16},
    {GsiField::kCreationDate, 224, 6},
    {GsiField::kRevisionDate, 230, 6},
    {GsiField::kRevisionNumber, 236, 2},
    {GsiField::kTotalNumberOfTTIBlocks, 238, 5},
    {GsiField::kTotalNumberOfSubtitles, 243, 5},
    {GsiField::kTotalNumberOfSubtitleGroups, 248, 3},
    {GsiField::kMaximumCharactersInRow, 251, 2},
    {GsiField::kMaximumRows, 253, 2},
    {GsiField::kTimeCodeStatus, 255, 1},
    {GsiField::kTimeCodeStartOfProgram, 256, 8},
    {GsiField::kTimeCodeFirstInCue, 264, 8},
    {GsiField::kTotalNumberOfDisks, 272, 1},
    {GsiField::kDiskSequenceNumber, 273, 1},
    {GsiField::kCountryOfOrigin, 274, 3},
    {GsiField::kPublisher, 277, 32},
    {GsiField::kEditorsName, 309, 32},
    {GsiField::kEditorsContactDetails, 341, 32},
    {GsiField::kSpare, 373, 75},
    {GsiField::kUserDefinedArea, 448, 576},
}};

constexpr bool IsGsiLayoutContiguous() {
  std::size_t next = 0;
  for (std::size_t i = 0; i < kGsiLayout.size(); ++i) {
    if (std::size_t(kGsiLayout[i].field) != i || kGsiLayout[i].offset != next) return false;
    next += kGsiLayout[i].width;
  }
  return next == kGsiBlockSize;
}
static_assert(IsGsiLayoutContiguous());

constexpr const GsiFieldLayout& GsiLayoutOf(GsiField field) { return kGsiLayout[std::size_t(field)]; }

inline std::span<const std::uint8_t> GsiFieldBytes(std::span<const std::uint8_t, kGsiBlockSize> gsi, GsiField field) {
  const GsiFieldLayout& layout = GsiLayoutOf(field);
  return gsi.subspan(layout.offset, layout.width);
}
inline std::span<std::uint8_t> GsiFieldBytes(std::span<std::uint8_t, kGsiBlockSize> gsi, GsiField field) {
  const GsiFieldLayout& layout = GsiLayoutOf(field);
  return gsi.subspan(layout.offset, layout.width);
}

// The text fields coded in the header's code page, with the header values they hold.
struct GsiTextField {
  GsiField field;
  const kivcore::UTF16String& (STLMetadata::*get)() const;
  void (STLMetadata::*set)(const kivcore::UTF16String&);
};
inline constexpr std::array<GsiTextField, 10> kGsiCodePageTextFields{{
    {GsiField::kOriginalProgramTitle, &STLMetadata::GetOriginalProgramTitle, &STLMetadata::SetOriginalProgramTitle},
    {GsiField::kOriginalEpisodeTitle, &STLMetadata::GetOriginalEpisodeTitle, &STLMetadata::SetOriginalEpisodeTitle},
    {GsiField::kTranslatedProgramTitle, &STLMetadata::GetTranslatedProgramTitle,
     &STLMetadata::SetTranslatedProgramTitle},
    {GsiField::kTranslatedEpisodeTitle, &STLMetadata::GetTranslatedEpisodeTitle,
     &STLMetadata::SetTranslatedEpisodeTitle},
    {GsiField::kTranslatorsName, &STLMetadata::GetTranslatorsName, &STLMetadata::SetTranslatorsName},
    {GsiField::kTranslatorsContactDetails, &STLMetadata::GetTranslatorsContactDetails,
     &STLMetadata::SetTranslatorsContactDetails},
    {GsiField::kSubtitleListReferenceCode, &STLMetadata::GetSubtitleListReferenceCode,
     &STLMetadata::SetSubtitleListReferenceCode},
    {GsiField::kPublisher, &STLMetadata::GetPublisher, &STLMetadata::SetPublisher},
    {GsiField::kEditorsName, &STLMetadata::GetEditorsName, &STLMetadata::SetEditorsName},
    {GsiField::kEditorsContactDetails, &STLMetadata::GetEditorsContactDetails, &STLMetadata::SetEditorsContactDetails},
}};

// Decimal header counts. A whole-field number is an optional sign and digits filling the
// field; a leading number is the digits after leading blanks, up to the first other byte.
enum class GsiNumberForm : std::uint8_t { kWholeField, kLeadingDigits };
struct GsiNumberField {
  GsiField field;
  GsiNumberForm form;
  std::int32_t (STLMetadata::*get)() const;
  void (STLMetadata::*set)(std::int32_t);
};
inline constexpr std::array<GsiNumberField, 6> kGsiNumberFields{{
    {GsiField::kRevisionNumber, GsiNumberForm::kWholeField, &STLMetadata::GetRevisionNumber,
     &STLMetadata::SetRevisionNumber},
    {GsiField::kTotalNumberOfTTIBlocks, GsiNumberForm::kLeadingDigits, &STLMetadata::GetTotalNumberOfTTIBlocks,
     &STLMetadata::SetTotalNumberOfTTIBlocks},
    {GsiField::kTotalNumberOfSubtitles, GsiNumberForm::kWholeField, &STLMetadata::GetTotalNumberOfSubtitles,
     &STLMetadata::SetTotalNumberOfSubtitles},
    {GsiField::kTotalNumberOfSubtitleGroups, GsiNumberForm::kLeadingDigits,
     &STLMetadata::GetTotalNumberOfSubtitleGroups, &STLMetadata::SetTotalNumberOfSubtitleGroups},
    {GsiField::kTotalNumberOfDisks, GsiNumberForm::kLeadingDigits, &STLMetadata::GetTotalNumberOfDisks,
     &STLMetadata::SetTotalNumberOfDisks},
    {GsiField::kDiskSequenceNumber, GsiNumberForm::kLeadingDigits, &STLMetadata::GetDiskSequenceNumber,
     &STLMetadata::SetDiskSequenceNumber},
}};

// Extension block numbers with a meaning of their own; 0x00, 0x01, ... number the earlier
// blocks of a subtitle.
inline constexpr std::uint8_t kEbnLastBlock = 0xFF;
inline constexpr std::uint8_t kEbnUserData = 0xFE;

// Cumulative status: 0 a subtitle of its own; a cumulative set of subtitles, each added to
// the rows on screen, runs from its first (1) through intermediate ones (2) to its last (3).
inline constexpr std::uint8_t kCumulativeFirst = 1;
inline constexpr std::uint8_t kCumulativeLast = 3;

// One TTI block:
//   0 SGN | 1-2 SN (low byte first) | 3 EBN | 4 CS | 5-8 TCI h m s f | 9-12 TCO h m s f |
//   13 VP | 14 JC | 15 CF | 16-127 TF text (teletext-coded, see EbuN19LineParser.h)
struct TtiBlock {
  std::uint8_t subtitleGroupNumber = 0;
  std::uint16_t subtitleNumber = 0;
  std::uint8_t extensionBlockNumber = kEbnLastBlock;
  std::uint8_t cumulativeStatus = 0;
  std::array<std::uint8_t, 4> timeCodeIn{};
  std::array<std::uint8_t, 4> timeCodeOut{};
  std::uint8_t verticalPosition = 0;
  std::uint8_t justificationCode = 0;
  std::uint8_t commentFlag = 0;
  std::array<std::uint8_t, kTtiTextSize> text{};

  static TtiBlock FromBytes(std::span<const std::uint8_t, kTtiBlockSize> bytes);
  void ToBytes(std::span<std::uint8_t, kTtiBlockSize> bytes) const;

  bool operator==(const TtiBlock&) const = default;
};

}  // namespace kivcaptioning
