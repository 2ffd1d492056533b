// The versioned JSON form of the EBU N19 header, kept beside the typed JSON values so that
// the model itself needs no JSON code.
#include <any>
#include <cstdint>
#include <tuple>
#include <utility>

#include "kivcaptioning/STLMetadata.h"
#include "settings/JSONMembers.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

// ToJSON writes this number, but FromJSON doesn't compare against it: it accepts version 1 and
// above by a literal. The rows below carry no version of their own, so raising this alone changes
// what is written and not which members are read.
constexpr std::int64_t kSTLMetadataJSONVersion = 1;
constexpr const char* kVersionKey = "SMDVersion";

}  // namespace

// The form's Fields is the model itself, so rows read and write a header's own members directly,
// with no intermediate struct to convert from or to.
struct STLMetadataJSON {
  using Fields = STLMetadata;
  using Text = kivcore::UTF16String;

  // Reading follows this order, while writing sorts the keys by character value, so the one key
  // with a lowercase start is written last. A key listed twice fails to compile, but the version
  // key stands outside the table and that check doesn't cover it. The date rows go through the
  // setters on every read, so a missing date hands its setter an empty text.
  static constexpr auto kMembers = std::tuple{
      json::Field<json::String>("CodePageNumber", &STLMetadata::mCodePageNumber),
      json::Field<json::String>("DiskFormatCode", &STLMetadata::mDiskFormatCode),
      // The four-character code as its unsigned 32-bit number ('TL10' is 1414279472).
      json::Field<json::Int>("DisplayStandardCode", &STLMetadata::mDisplayStandardCode),
      json::Field<json::Int>("CharacterCodeTable", &STLMetadata::mCharacterCodeTable),
      json::Field<json::Int>("LanguageCode", &STLMetadata::mLanguageCode),
      json::Field<json::String>("OriginalProgrammeTitle", &STLMetadata::mOriginalProgramTitle),
      json::Field<json::String>("OriginalEpisodeTitle", &STLMetadata::mOriginalEpisodeTitle),
      json::Field<json::String>("TranslatedProgrammeTitle", &STLMetadata::mTranslatedProgramTitle),
      json::Field<json::String>("TranslatedEpisodeTitle", &STLMetadata::mTranslatedEpisodeTitle),
      json::Field<json::String>("TranslatorsName", &STLMetadata::mTranslatorsName),
      json::Field<json::String>("TranslatorsContactDetails", &STLMetadata::mTranslatorsContactDetails),
      json::Field<json::String>("SubtitleListReferenceCode", &STLMetadata::mSubtitleListReferenceCode),
      // Dates travel in their display form; a text that names no date reads as none.
      json::Accessor<json::String, STLMetadata, Text>(
          "CreationDate", [](const STLMetadata& m) { return m.GetCreationDateString(); },
          [](STLMetadata& m, const Text& text) { m.SetCreationDateFromString(text); }),
      json::Accessor<json::String, STLMetadata, Text>(
          "RevisionDate", [](const STLMetadata& m) { return m.GetRevisionDateString(); },
          [](STLMetadata& m, const Text& text) { m.SetRevisionDateFromString(text); }),
      json::Field<json::Int>("RevisionNumber", &STLMetadata::mRevisionNumber),
      json::Field<json::Int>("TotalNumberOfTTIBlocks", &STLMetadata::mTotalNumberOfTTIBlocks),
      json::Field<json::Int>("TotalNumberOfSubtitles", &STLMetadata::mTotalNumberOfSubtitles),
      json::Field<json::Int>("TotalNumberOfSubtitleGroups", &STLMetadata::mTotalNumberOfSubtitleGroups),
      json::Field<json::Int>("MaximumNumberOfDisplayableCharacters", &STLMetadata::mMaximumNumberOfDisplayableCharacters),
      // The member prefix on this one key is part of the stored form.
      json::Field<json::Int>("mMaximumNumberOfDisplayableRows", &STLMetadata::mMaximumNumberOfDisplayableRows),
      json::Field<json::Bool>("TimeCodeStatus", &STLMetadata::mTimeCodeStatus),
      json::Field<json::Object<json::TickTimeForm>>("TimeCodeStartOfProgramme", &STLMetadata::mStartOfProgram),
      json::Field<json::Object<json::TickTimeForm>>("TimeCodeFirstInCue", &STLMetadata::mTimeCodeFirstInCue),
      json::Field<json::Int>("TotalNumberOfDisks", &STLMetadata::mTotalNumberOfDisks),
      json::Field<json::Int>("DiskSequenceNumber", &STLMetadata::mDiskSequenceNumber),
      json::Field<json::String>("CountryOfOrigin", &STLMetadata::mCountryOfOrigin),
      json::Field<json::String>("Publisher", &STLMetadata::mPublisher),
      json::Field<json::String>("EditorsName", &STLMetadata::mEditorsName),
      json::Field<json::String>("EditorsContactDetails", &STLMetadata::mEditorsContactDetails),
      json::Field<json::String>("UserDefinedArea", &STLMetadata::mUserDefinedArea),
  };
};

std::any STLMetadata::ToJSON() const {
  std::any object = NewJSONObject();
  TreeMembers members(object);
  // Written by hand because the version describes the document and is no field of the header.
  members.Int(kVersionKey, kSTLMetadataJSONVersion);
  json::WriteMembers<STLMetadataJSON>(members, *this);
  return object;
}

// Replaces the whole header or nothing: the members are never merged with the values held before.
void STLMetadata::FromJSON(const std::any& value) {
  // A document without a version counts as 0 and is ignored without an error, leaving this header
  // untouched. A later version, say 2, passes and is read with the same rows.
  if (GetVersionInObject(value, kVersionKey).value_or(0) < 1) return;

  // Filled aside so that a member of a refused kind leaves this header as it was; a missing
  // member reads as its empty value, not as the default header's.
  STLMetadata read;
  // A refused kind throws from here, before the assignment below. Given only a version of 1, the
  // numbers become 0, the flag false, the texts empty and both time codes 0 ticks.
  json::ReadMembers<STLMetadataJSON>(value, read, json::Missing::kDefault);
  *this = std::move(read);
}

// A null pointer is written as a default-constructed header, so null doesn't survive a round trip:
// it reads back as an object.
std::any STLMetadataToJSON(const std::shared_ptr<STLMetadata>& metadata) {
  return metadata ? metadata->ToJSON() : STLMetadata().ToJSON();
}

void AddSTLMetadataToObject(std::any& object, const char* key, const std::shared_ptr<STLMetadata>& metadata) {
  AddValueToObject(object, key, STLMetadataToJSON(metadata));
}

// Null means that the member is absent. A member that is present but has no usable version still
// gives an object, a default-constructed header, because FromJSON returns early.
std::shared_ptr<STLMetadata> GetSTLMetadataInObject(const std::any& object, const char* key) {
  const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
  if (!value) return nullptr;
  auto metadata = std::make_shared<STLMetadata>();
  metadata->FromJSON(*value);
  return metadata;
}

// Overwrites `out` in either case: an absent member resets it to null. Use the IfPresent form to
// keep the earlier pointer.
void GetSTLMetadataInObject(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out) {
  out = GetSTLMetadataInObject(object, key);
}

// False leaves `out` as it was. True says only that the key exists, not that its content had a
// version that could be read.
bool GetSTLMetadataInObjectIfPresent(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out) {
  if (!kivcore::serialization::ObjectHasProperty(object, key, false)) return false;
  // If reading throws, the assignment doesn't happen and `out` keeps its earlier header.
  out = GetSTLMetadataInObject(object, key);
  return true;
}

}  // namespace kivcaptioning
