// Caption-list metadata and its view through an attached EBU N19 header.
#include "kivcaptioning/CaptioningMetadata.h"

#include "kivcore/Hash.h"

namespace kivcaptioning {

using kivcore::UTF16String;

CaptioningMetadata::CaptioningMetadata(const CaptioningMetadata& other)
    : mCaptionsAreaRatio(other.mCaptionsAreaRatio),
      mTitle(other.mTitle),
      mDescription(other.mDescription),
      mCopyright(other.mCopyright),
      mLanguage(other.mLanguage),
      mTimeBase(other.mTimeBase),
      mData(other.mData),
      mSmpteBeginTime(other.mSmpteBeginTime),
      mSmpteDataType(other.mSmpteDataType),
      mSmpteDataEncoding(other.mSmpteDataEncoding),
      mLanguageCode(other.mLanguageCode),
      mLanguageGroup(other.mLanguageGroup),
      mMaxCharactersInRow(other.mMaxCharactersInRow),
      mMaxNumberOfRow(other.mMaxNumberOfRow),
      mSTLMetadata(other.mSTLMetadata ? std::make_shared<STLMetadata>(other.mSTLMetadata) : nullptr),
      mEasyReader(other.mEasyReader) {}

bool CaptioningMetadata::operator==(const CaptioningMetadata& o) const {
  return mCaptionsAreaRatio == o.mCaptionsAreaRatio && mTitle == o.mTitle && mDescription == o.mDescription &&
         mCopyright == o.mCopyright && mLanguage == o.mLanguage && mTimeBase == o.mTimeBase && mData == o.mData &&
         mSmpteBeginTime == o.mSmpteBeginTime && mSmpteDataType == o.mSmpteDataType &&
         mSmpteDataEncoding == o.mSmpteDataEncoding && mLanguageCode == o.mLanguageCode &&
         mLanguageGroup == o.mLanguageGroup && mMaxCharactersInRow == o.mMaxCharactersInRow &&
         mMaxNumberOfRow == o.mMaxNumberOfRow && mSTLMetadata == o.mSTLMetadata && mEasyReader == o.mEasyReader;
}

UTF16String CaptioningMetadata::GetTitle() const {
  return mSTLMetadata ? mSTLMetadata->GetOriginalProgramTitle() : mTitle;
}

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

void CaptioningMetadata::SetLanguageCode(CaptioningLanguageCode code) {
  mLanguageCode = code;
  if (mSTLMetadata) mSTLMetadata->SetLanguageCode(code);
}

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

void CaptioningMetadata::SetSMPTEData(const kivmediatypes::TickTime& begin, const UTF16String& dataType,
                                      const UTF16String& encoding) {
  mSmpteBeginTime = begin;
  mSmpteDataType = dataType;
  mSmpteDataEncoding = encoding;
}

bool CaptioningMetadata::GetSMPTEData(kivmediatypes::TickTime& begin, UTF16String& dataType,
                                      UTF16String& encoding) const {
  begin = mSmpteBeginTime;
  dataType = mSmpteDataType;
  encoding = mSmpteDataEncoding;
  return mSmpteBeginTime != kivmediatypes::kTickTime_Invalid || !mSmpteDataType.empty() || !mSmpteDataEncoding.empty();
}

void CaptioningMetadata::SetSTLMetadata(const std::shared_ptr<STLMetadata>& header) {
  mSTLMetadata = header;
  if (!header) return;
  mTitle = header->GetOriginalProgramTitle();
  if (header->GetLanguageCode() != kCaptioningLanguageCode_Unknown) {
    mLanguageCode = header->GetLanguageCode();
    mLanguage = LanguageCodeToString(mLanguageCode);
  }
  if (header->GetCharacterCodeTable() != kCaptioningLanguageGroup_None) {
    mLanguageGroup = header->GetCharacterCodeTable();
  }
  mMaxCharactersInRow = header->GetMaximumNumberOfDisplayableCharacters();
  mMaxNumberOfRow = header->GetMaximumNumberOfDisplayableRows();
  if (!header->GetUserDefinedArea().empty()) mData = header->GetUserDefinedArea();
}

namespace {

using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;

void HashText(HashValueMixerState& state, const UTF16String& text) { UpdateHashText(state, text); }

void HashDate(HashValueMixerState& state, const STLMetadata::Date& date) {
  UpdateHashValue(state, std::uint32_t(date.day_count().as_number()));
}

void HashSTLMetadata(HashValueMixerState& state, const STLMetadata& m) {
  HashText(state, m.GetCodePageNumber());
  HashText(state, m.GetDiskFormatCode());
  UpdateHashValue(state, std::uint32_t(m.GetDisplayStandardCode()));
  UpdateHashValue(state, std::int32_t(m.GetCharacterCodeTable()));
  UpdateHashValue(state, std::int32_t(m.GetLanguageCode()));
  HashText(state, m.GetOriginalProgramTitle());
  HashText(state, m.GetOriginalEpisodeTitle());
  HashText(state, m.GetTranslatedProgramTitle());
  HashText(state, m.GetTranslatedEpisodeTitle());
  HashText(state, m.GetTranslatorsName());
  HashText(state, m.GetTranslatorsContactDetails());
  HashText(state, m.GetSubtitleListReferenceCode());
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
  HashText(state, m.GetCountryOfOrigin());
  HashText(state, m.GetPublisher());
  HashText(state, m.GetEditorsName());
  HashText(state, m.GetEditorsContactDetails());
  HashText(state, m.GetUserDefinedArea());
}

}  // namespace

void UpdateMetadataHash(HashValueMixerState& state, const CaptioningMetadata& m) {
  UpdateHashValue(state, m.mCaptionsAreaRatio);
  HashText(state, m.mTitle);
  HashText(state, m.mDescription);
  HashText(state, m.mCopyright);
  HashText(state, m.mLanguage);
  UpdateHashValue(state, std::int32_t(m.mTimeBase));
  HashText(state, m.mData);
  UpdateHashValue(state, m.mSmpteBeginTime.GetTicks());
  HashText(state, m.mSmpteDataType);
  HashText(state, m.mSmpteDataEncoding);
  UpdateHashValue(state, std::int32_t(m.mLanguageCode));
  UpdateHashValue(state, std::int32_t(m.mLanguageGroup));
  UpdateHashValue(state, std::int32_t(m.mMaxCharactersInRow));
  UpdateHashValue(state, std::int32_t(m.mMaxNumberOfRow));
  if (m.mSTLMetadata) HashSTLMetadata(state, *m.mSTLMetadata);
  UpdateHashValue(state, std::uint8_t(m.mEasyReader ? 1 : 0));
}

}  // namespace kivcaptioning
