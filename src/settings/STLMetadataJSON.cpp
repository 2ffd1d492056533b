// The versioned JSON form of the EBU N19 header, kept beside the typed JSON values so that
// the model itself needs no JSON code.
#include <any>
#include <cstdint>
#include <utility>

#include "kivcaptioning/STLMetadata.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

constexpr std::int64_t kSTLMetadataJSONVersion = 1;
constexpr const char* kVersionKey = "SMDVersion";

}  // namespace

std::any STLMetadata::ToJSON() const {
  std::any object = NewJSONObject();
  AddIntToObject(object, kVersionKey, kSTLMetadataJSONVersion);
  AddStringToObject(object, "CodePageNumber", mCodePageNumber);
  AddStringToObject(object, "DiskFormatCode", mDiskFormatCode);
  // The four-character code as its unsigned 32-bit number ('TL10' is 1414279472).
  AddIntToObject(object, "DisplayStandardCode", static_cast<std::uint32_t>(mDisplayStandardCode));
  AddIntToObject(object, "CharacterCodeTable", mCharacterCodeTable);
  AddIntToObject(object, "LanguageCode", mLanguageCode);
  AddStringToObject(object, "OriginalProgrammeTitle", mOriginalProgramTitle);
  AddStringToObject(object, "OriginalEpisodeTitle", mOriginalEpisodeTitle);
  AddStringToObject(object, "TranslatedProgrammeTitle", mTranslatedProgramTitle);
  AddStringToObject(object, "TranslatedEpisodeTitle", mTranslatedEpisodeTitle);
  AddStringToObject(object, "TranslatorsName", mTranslatorsName);
  AddStringToObject(object, "TranslatorsContactDetails", mTranslatorsContactDetails);
  AddStringToObject(object, "SubtitleListReferenceCode", mSubtitleListReferenceCode);
  AddStringToObject(object, "CreationDate", GetCreationDateString());
  AddStringToObject(object, "RevisionDate", GetRevisionDateString());
  AddIntToObject(object, "RevisionNumber", mRevisionNumber);
  AddIntToObject(object, "TotalNumberOfTTIBlocks", mTotalNumberOfTTIBlocks);
  AddIntToObject(object, "TotalNumberOfSubtitles", mTotalNumberOfSubtitles);
  AddIntToObject(object, "TotalNumberOfSubtitleGroups", mTotalNumberOfSubtitleGroups);
  AddIntToObject(object, "MaximumNumberOfDisplayableCharacters", mMaximumNumberOfDisplayableCharacters);
  // The member prefix on this one key is part of the stored form.
  AddIntToObject(object, "mMaximumNumberOfDisplayableRows", mMaximumNumberOfDisplayableRows);
  AddBoolToObject(object, "TimeCodeStatus", mTimeCodeStatus);
  AddTickTimeToObject(object, "TimeCodeStartOfProgramme", mStartOfProgram);
  AddTickTimeToObject(object, "TimeCodeFirstInCue", mTimeCodeFirstInCue);
  AddIntToObject(object, "TotalNumberOfDisks", mTotalNumberOfDisks);
  AddIntToObject(object, "DiskSequenceNumber", mDiskSequenceNumber);
  AddStringToObject(object, "CountryOfOrigin", mCountryOfOrigin);
  AddStringToObject(object, "Publisher", mPublisher);
  AddStringToObject(object, "EditorsName", mEditorsName);
  AddStringToObject(object, "EditorsContactDetails", mEditorsContactDetails);
  AddStringToObject(object, "UserDefinedArea", mUserDefinedArea);
  return object;
}

void STLMetadata::FromJSON(const std::any& value) {
  if (GetVersionInObject(value, kVersionKey).value_or(0) < 1) return;

  // Filled aside so that a member of a refused kind leaves this header as it was.
  STLMetadata read;
  GetStringInObject(value, "CodePageNumber", read.mCodePageNumber);
  GetStringInObject(value, "DiskFormatCode", read.mDiskFormatCode);
  GetIntInObject(value, "DisplayStandardCode", read.mDisplayStandardCode);
  GetIntInObject(value, "CharacterCodeTable", read.mCharacterCodeTable);
  GetIntInObject(value, "LanguageCode", read.mLanguageCode);
  GetStringInObject(value, "OriginalProgrammeTitle", read.mOriginalProgramTitle);
  GetStringInObject(value, "OriginalEpisodeTitle", read.mOriginalEpisodeTitle);
  GetStringInObject(value, "TranslatedProgrammeTitle", read.mTranslatedProgramTitle);
  GetStringInObject(value, "TranslatedEpisodeTitle", read.mTranslatedEpisodeTitle);
  GetStringInObject(value, "TranslatorsName", read.mTranslatorsName);
  GetStringInObject(value, "TranslatorsContactDetails", read.mTranslatorsContactDetails);
  GetStringInObject(value, "SubtitleListReferenceCode", read.mSubtitleListReferenceCode);
  read.mCreationDate = GetDateFromUIString(GetStringInObject(value, "CreationDate"));
  read.mRevisionDate = GetDateFromUIString(GetStringInObject(value, "RevisionDate"));
  GetIntInObject(value, "RevisionNumber", read.mRevisionNumber);
  GetIntInObject(value, "TotalNumberOfTTIBlocks", read.mTotalNumberOfTTIBlocks);
  GetIntInObject(value, "TotalNumberOfSubtitles", read.mTotalNumberOfSubtitles);
  GetIntInObject(value, "TotalNumberOfSubtitleGroups", read.mTotalNumberOfSubtitleGroups);
  GetIntInObject(value, "MaximumNumberOfDisplayableCharacters", read.mMaximumNumberOfDisplayableCharacters);
  GetIntInObject(value, "mMaximumNumberOfDisplayableRows", read.mMaximumNumberOfDisplayableRows);
  GetBoolInObject(value, "TimeCodeStatus", read.mTimeCodeStatus);
  read.mStartOfProgram = GetTickTimeInObject(value, "TimeCodeStartOfProgramme");
  read.mTimeCodeFirstInCue = GetTickTimeInObject(value, "TimeCodeFirstInCue");
  GetIntInObject(value, "TotalNumberOfDisks", read.mTotalNumberOfDisks);
  GetIntInObject(value, "DiskSequenceNumber", read.mDiskSequenceNumber);
  GetStringInObject(value, "CountryOfOrigin", read.mCountryOfOrigin);
  GetStringInObject(value, "Publisher", read.mPublisher);
  GetStringInObject(value, "EditorsName", read.mEditorsName);
  GetStringInObject(value, "EditorsContactDetails", read.mEditorsContactDetails);
  GetStringInObject(value, "UserDefinedArea", read.mUserDefinedArea);
  *this = std::move(read);
}

std::any STLMetadataToJSON(const std::shared_ptr<STLMetadata>& metadata) {
  return metadata ? metadata->ToJSON() : STLMetadata().ToJSON();
}

void AddSTLMetadataToObject(std::any& object, const char* key, const std::shared_ptr<STLMetadata>& metadata) {
  AddValueToObject(object, key, STLMetadataToJSON(metadata));
}

std::shared_ptr<STLMetadata> GetSTLMetadataInObject(const std::any& object, const char* key) {
  const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
  if (!value) return nullptr;
  auto metadata = std::make_shared<STLMetadata>();
  metadata->FromJSON(*value);
  return metadata;
}

void GetSTLMetadataInObject(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out) {
  out = GetSTLMetadataInObject(object, key);
}

bool GetSTLMetadataInObjectIfPresent(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out) {
  if (!kivcore::serialization::ObjectHasProperty(object, key, false)) return false;
  out = GetSTLMetadataInObject(object, key);
  return true;
}

}  // namespace kivcaptioning
