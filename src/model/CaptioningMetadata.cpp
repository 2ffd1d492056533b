// Caption-list metadata and its view through an attached EBU N19 header.
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/STLMetadata.h"
#include "model/CaptioningLanguageLookups.h"

#include "kivcore/Hash.h"

namespace kivcaptioning {

using kivcore::UTF16String;

// Everything as assignment copies it, then a header of its own in place of the shared one.
CaptioningMetadata::CaptioningMetadata(const CaptioningMetadata& other) {
  *this = other;
  // Assignment leaves both objects holding one header. Without this step a setter called on the
  // copy would write its value into the original's header as well.
  if (mSTLMetadata) mSTLMetadata = std::make_shared<STLMetadata>(mSTLMetadata);
}

// An attached header wins outright: its title is returned even when it is empty, and mTitle serves
// only while no header is attached. The other getters that test mSTLMetadata choose in the same
// way.
UTF16String CaptioningMetadata::GetTitle() const {
  return mSTLMetadata ? mSTLMetadata->GetOriginalProgramTitle() : mTitle;
}

// The value goes to the member and to the header. The getter reads the header while there is one,
// and the member still holds the value after SetSTLMetadata(nullptr) has detached it. A setter
// that wrote just one of the two would let the views drift apart.
void CaptioningMetadata::SetTitle(const UTF16String& title) {
  mTitle = title;
  if (mSTLMetadata) mSTLMetadata->SetOriginalProgramTitle(title);
}

UTF16String CaptioningMetadata::GetData() const { return mSTLMetadata ? mSTLMetadata->GetUserDefinedArea() : mData; }

void CaptioningMetadata::SetData(const UTF16String& data) {
  mData = data;
  if (mSTLMetadata) mSTLMetadata->SetUserDefinedArea(data);
}

CaptioningLanguageCode CaptioningMetadata::GetLanguageCode() const {
  return mSTLMetadata ? mSTLMetadata->GetLanguageCode() : mLanguageCode;
}

// Code and header change together here, but the language text in mLanguage stays as it was;
// SetSTLMetadata is where the text is derived from the code.
void CaptioningMetadata::SetLanguageCode(CaptioningLanguageCode code) {
  mLanguageCode = code;
  if (mSTLMetadata) mSTLMetadata->SetLanguageCode(code);
}

// The group has its counterpart in the header's character code table, so a header whose table is
// kCaptioningLanguageGroup_None hides a group kept in mLanguageGroup.
CaptioningLanguageGroup CaptioningMetadata::GetLanguageGroup() const {
  return mSTLMetadata ? mSTLMetadata->GetCharacterCodeTable() : mLanguageGroup;
}

void CaptioningMetadata::SetLanguageGroup(CaptioningLanguageGroup group) {
  mLanguageGroup = group;
  if (mSTLMetadata) mSTLMetadata->SetCharacterCodeTable(group);
}

int CaptioningMetadata::GetMaxCharactersInRow() const {
  return mSTLMetadata ? mSTLMetadata->GetMaximumNumberOfDisplayableCharacters() : mMaxCharactersInRow;
}

void CaptioningMetadata::SetMaxCharactersInRow(int count) {
  mMaxCharactersInRow = count;
  if (mSTLMetadata) mSTLMetadata->SetMaximumNumberOfDisplayableCharacters(count);
}

int CaptioningMetadata::GetMaxNumberOfRow() const {
  return mSTLMetadata ? mSTLMetadata->GetMaximumNumberOfDisplayableRows() : mMaxNumberOfRow;
}

void CaptioningMetadata::SetMaxNumberOfRow(int count) {
  mMaxNumberOfRow = count;
  if (mSTLMetadata) mSTLMetadata->SetMaximumNumberOfDisplayableRows(count);
}

// These three values live in this object alone and are not passed to an attached header.
void CaptioningMetadata::SetSMPTEData(const kivmediatypes::TickTime& begin, const UTF16String& dataType,
                                      const UTF16String& encoding) {
  mSmpteBeginTime = begin;
  mSmpteDataType = dataType;
  mSmpteDataEncoding = encoding;
}

// The outputs are overwritten in every case, also when the result is false. One value that is set
// is enough for true: an invalid begin time with a non-empty data type still counts as data.
bool CaptioningMetadata::GetSMPTEData(kivmediatypes::TickTime& begin, UTF16String& dataType,
                                      UTF16String& encoding) const {
  begin = mSmpteBeginTime;
  dataType = mSmpteDataType;
  encoding = mSmpteDataEncoding;
  return mSmpteBeginTime != kivmediatypes::kTickTime_Invalid || !mSmpteDataType.empty() || !mSmpteDataEncoding.empty();
}

// Attaches the header by sharing it, so later changes made through the caller's pointer show in
// the getters at once, while the members keep what was copied here. Null detaches the header and
// leaves the members with their last values.
void CaptioningMetadata::SetSTLMetadata(const std::shared_ptr<STLMetadata>& header) {
  mSTLMetadata = header;
  if (!header) return;
  mTitle = header->GetOriginalProgramTitle();
  // An unknown language does not erase the code and text already held. While the header is
  // attached GetLanguageCode still reports the header's unknown code; the kept one shows again
  // after detaching.
  if (header->GetLanguageCode() != kCaptioningLanguageCode_Unknown) {
    mLanguageCode = header->GetLanguageCode();
    // The text becomes empty when the lookup has no entry for the code.
    mLanguage = LanguageCodeToString(mLanguageCode);
  }
  if (header->GetCharacterCodeTable() != kCaptioningLanguageGroup_None) {
    mLanguageGroup = header->GetCharacterCodeTable();
  }
  // Both limits are taken over unconditionally, zero included, unlike the language, group and user
  // area around them.
  mMaxCharactersInRow = header->GetMaximumNumberOfDisplayableCharacters();
  mMaxNumberOfRow = header->GetMaximumNumberOfDisplayableRows();
  if (!header->GetUserDefinedArea().empty()) mData = header->GetUserDefinedArea();
}

namespace {

using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;

// Mixes the day number, cast to 32 bits so that the width of the date type's own count does not
// matter.
void HashDate(HashValueMixerState& state, const STLMetadata::Date& date) {
  UpdateHashValue(state, std::uint32_t(date.day_count().as_number()));
}

// The hash depends on the order of these calls and on the type each value is passed in, so moving
// a line or changing a getter's return type can change the result for unchanged metadata. The
// enumerations are cast to a fixed width for that reason.
void HashSTLMetadata(HashValueMixerState& state, const STLMetadata& m) {
  UpdateHashText(state, m.GetCodePageNumber());
  UpdateHashText(state, m.GetDiskFormatCode());
  UpdateHashValue(state, std::uint32_t(m.GetDisplayStandardCode()));
  UpdateHashValue(state, std::int32_t(m.GetCharacterCodeTable()));
  UpdateHashValue(state, std::int32_t(m.GetLanguageCode()));
  UpdateHashText(state, m.GetOriginalProgramTitle());
  UpdateHashText(state, m.GetOriginalEpisodeTitle());
  UpdateHashText(state, m.GetTranslatedProgramTitle());
  UpdateHashText(state, m.GetTranslatedEpisodeTitle());
  UpdateHashText(state, m.GetTranslatorsName());
  UpdateHashText(state, m.GetTranslatorsContactDetails());
  UpdateHashText(state, m.GetSubtitleListReferenceCode());
  HashDate(state, m.GetCreationDate());
  HashDate(state, m.GetRevisionDate());
  UpdateHashValue(state, m.GetRevisionNumber());
  UpdateHashValue(state, m.GetTotalNumberOfTTIBlocks());
  UpdateHashValue(state, m.GetTotalNumberOfSubtitles());
  UpdateHashValue(state, m.GetTotalNumberOfSubtitleGroups());
  UpdateHashValue(state, m.GetMaximumNumberOfDisplayableCharacters());
  UpdateHashValue(state, m.GetMaximumNumberOfDisplayableRows());
  UpdateHashValue(state, std::uint8_t(m.GetTimeCodeStatus() ? 1 : 0));
  UpdateHashValue(state, m.GetStartOfProgram().GetTicks());
  UpdateHashValue(state, m.GetTimeCodeFirstInCue().GetTicks());
  UpdateHashValue(state, m.GetTotalNumberOfDisks());
  UpdateHashValue(state, m.GetDiskSequenceNumber());
  UpdateHashText(state, m.GetCountryOfOrigin());
  UpdateHashText(state, m.GetPublisher());
  UpdateHashText(state, m.GetEditorsName());
  UpdateHashText(state, m.GetEditorsContactDetails());
  UpdateHashText(state, m.GetUserDefinedArea());
}

}  // namespace

// Reads the members directly, not the getters, and then adds the header's values. Two objects that
// report the same title through equal headers therefore hash differently if their mTitle members
// differ. A new member influences the hash only once it is added here, and its position counts.
void UpdateMetadataHash(HashValueMixerState& state, const CaptioningMetadata& m) {
  UpdateHashValue(state, m.mCaptionsAreaRatio);
  UpdateHashText(state, m.mTitle);
  UpdateHashText(state, m.mDescription);
  UpdateHashText(state, m.mCopyright);
  UpdateHashText(state, m.mLanguage);
  UpdateHashValue(state, std::int32_t(m.mTimeBase));
  UpdateHashText(state, m.mData);
  UpdateHashValue(state, m.mSmpteBeginTime.GetTicks());
  UpdateHashText(state, m.mSmpteDataType);
  UpdateHashText(state, m.mSmpteDataEncoding);
  UpdateHashValue(state, std::int32_t(m.mLanguageCode));
  UpdateHashValue(state, std::int32_t(m.mLanguageGroup));
  UpdateHashValue(state, std::int32_t(m.mMaxCharactersInRow));
  UpdateHashValue(state, std::int32_t(m.mMaxNumberOfRow));
  // The header counts by its contents, not its address, so separate but equal headers contribute
  // the same. Without a header nothing is mixed in at this point.
  if (m.mSTLMetadata) HashSTLMetadata(state, *m.mSTLMetadata);
  UpdateHashValue(state, std::uint8_t(m.mEasyReader ? 1 : 0));
}

}  // namespace kivcaptioning
