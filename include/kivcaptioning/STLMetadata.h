/*
 * Holds the header as typed values that start from usable defaults, with accessors that store what
 * they are given without checking or adjusting other fields. The two dates also convert to and
 * from text through shared static helpers, one form for the file and one for the user. A header
 * can be completed from another that holds defaults, and it passes to and from JSON as a std::any.
 * Nothing here counts subtitles or blocks: the code that fills the header must keep its totals
 * right.
 */
#pragma once
// The General Subtitle Information header of an EBU N19 (STL) file.
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// A plain value type: each header owns its texts, so a copy can be edited without touching the
// original. It has no lock, so a header changed by one thread while others use it needs outside
// synchronisation.
class KIVCAPTIONING_API STLMetadata {
 public:
  using Date = boost::gregorian::date;

  STLMetadata() = default;
  STLMetadata(const STLMetadata&) = default;
  // Numbers, enums and flags remain in the moved-from header, but its texts are left valid with
  // unspecified content, so assign it anew before reading it.
  STLMetadata(STLMetadata&&) = default;
  // A copy of the pointed-to header; an empty pointer gives a default header.
  explicit STLMetadata(std::shared_ptr<STLMetadata> other);
  STLMetadata& operator=(const STLMetadata&) = default;
  STLMetadata& operator=(STLMetadata&&) = default;
  ~STLMetadata() = default;

  // Compares member by member in declaration order, so a new field takes part without any change
  // here. Unset dates compare equal, which makes two default headers equal.
  bool operator==(const STLMetadata& other) const = default;

  // Text getters return references into the header: they show later changes made by the setter and
  // must not outlive the object. Numbers, enums, dates and times come back by value.
  const kivcore::UTF16String& GetCodePageNumber() const { return mCodePageNumber; }
  // Text is stored at whatever length and in whatever characters it arrives; no limit of a file
  // field is applied at this point.
  void SetCodePageNumber(const kivcore::UTF16String& v) { mCodePageNumber = v; }
  const kivcore::UTF16String& GetDiskFormatCode() const { return mDiskFormatCode; }
  void SetDiskFormatCode(const kivcore::UTF16String& v) { mDiskFormatCode = v; }
  StreamFormat GetDisplayStandardCode() const { return mDisplayStandardCode; }
  // Changes the standard alone. The character and row limits keep their values and have to be set
  // separately if they should follow.
  void SetDisplayStandardCode(StreamFormat v) { mDisplayStandardCode = v; }
  CaptioningLanguageGroup GetCharacterCodeTable() const { return mCharacterCodeTable; }
  void SetCharacterCodeTable(CaptioningLanguageGroup v) { mCharacterCodeTable = v; }
  CaptioningLanguageCode GetLanguageCode() const { return mLanguageCode; }
  // Leaves the character code table as it is, so a language from another script needs
  // SetCharacterCodeTable as well.
  void SetLanguageCode(CaptioningLanguageCode v) { mLanguageCode = v; }
  const kivcore::UTF16String& GetOriginalProgramTitle() const { return mOriginalProgramTitle; }
  void SetOriginalProgramTitle(const kivcore::UTF16String& v) { mOriginalProgramTitle = v; }
  const kivcore::UTF16String& GetOriginalEpisodeTitle() const { return mOriginalEpisodeTitle; }
  void SetOriginalEpisodeTitle(const kivcore::UTF16String& v) { mOriginalEpisodeTitle = v; }
  const kivcore::UTF16String& GetTranslatedProgramTitle() const { return mTranslatedProgramTitle; }
  void SetTranslatedProgramTitle(const kivcore::UTF16String& v) { mTranslatedProgramTitle = v; }
  const kivcore::UTF16String& GetTranslatedEpisodeTitle() const { return mTranslatedEpisodeTitle; }
  void SetTranslatedEpisodeTitle(const kivcore::UTF16String& v) { mTranslatedEpisodeTitle = v; }
  const kivcore::UTF16String& GetTranslatorsName() const { return mTranslatorsName; }
  void SetTranslatorsName(const kivcore::UTF16String& v) { mTranslatorsName = v; }
  const kivcore::UTF16String& GetTranslatorsContactDetails() const { return mTranslatorsContactDetails; }
  void SetTranslatorsContactDetails(const kivcore::UTF16String& v) { mTranslatorsContactDetails = v; }
  const kivcore::UTF16String& GetSubtitleListReferenceCode() const { return mSubtitleListReferenceCode; }
  void SetSubtitleListReferenceCode(const kivcore::UTF16String& v) { mSubtitleListReferenceCode = v; }
  // May be not-a-date-time, which is the initial value; test for it before asking for the year,
  // month or day.
  Date GetCreationDate() const { return mCreationDate; }
  void SetCreationDate(const Date& v) { mCreationDate = v; }
  Date GetRevisionDate() const { return mRevisionDate; }
  void SetRevisionDate(const Date& v) { mRevisionDate = v; }
  std::int32_t GetRevisionNumber() const { return mRevisionNumber; }
  void SetRevisionNumber(std::int32_t v) { mRevisionNumber = v; }
  std::int32_t GetTotalNumberOfTTIBlocks() const { return mTotalNumberOfTTIBlocks; }
  // The three totals are independent: setting the number of blocks changes neither the subtitles
  // nor the groups.
  void SetTotalNumberOfTTIBlocks(std::int32_t v) { mTotalNumberOfTTIBlocks = v; }
  std::int32_t GetTotalNumberOfSubtitles() const { return mTotalNumberOfSubtitles; }
  void SetTotalNumberOfSubtitles(std::int32_t v) { mTotalNumberOfSubtitles = v; }
  std::int32_t GetTotalNumberOfSubtitleGroups() const { return mTotalNumberOfSubtitleGroups; }
  void SetTotalNumberOfSubtitleGroups(std::int32_t v) { mTotalNumberOfSubtitleGroups = v; }
  std::int32_t GetMaximumNumberOfDisplayableCharacters() const { return mMaximumNumberOfDisplayableCharacters; }
  void SetMaximumNumberOfDisplayableCharacters(std::int32_t v) { mMaximumNumberOfDisplayableCharacters = v; }
  std::int32_t GetMaximumNumberOfDisplayableRows() const { return mMaximumNumberOfDisplayableRows; }
  void SetMaximumNumberOfDisplayableRows(std::int32_t v) { mMaximumNumberOfDisplayableRows = v; }
  bool GetTimeCodeStatus() const { return mTimeCodeStatus; }
  void SetTimeCodeStatus(bool v) { mTimeCodeStatus = v; }
  kivmediatypes::TickTime GetStartOfProgram() const { return mStartOfProgram; }
  void SetStartOfProgram(const kivmediatypes::TickTime& v) { mStartOfProgram = v; }
  kivmediatypes::TickTime GetTimeCodeFirstInCue() const { return mTimeCodeFirstInCue; }
  void SetTimeCodeFirstInCue(const kivmediatypes::TickTime& v) { mTimeCodeFirstInCue = v; }
  std::int32_t GetTotalNumberOfDisks() const { return mTotalNumberOfDisks; }
  void SetTotalNumberOfDisks(std::int32_t v) { mTotalNumberOfDisks = v; }
  std::int32_t GetDiskSequenceNumber() const { return mDiskSequenceNumber; }
  // Stored without comparing it with the total number of disks, so set the two together.
  void SetDiskSequenceNumber(std::int32_t v) { mDiskSequenceNumber = v; }
  const kivcore::UTF16String& GetCountryOfOrigin() const { return mCountryOfOrigin; }
  void SetCountryOfOrigin(const kivcore::UTF16String& v) { mCountryOfOrigin = v; }
  const kivcore::UTF16String& GetPublisher() const { return mPublisher; }
  void SetPublisher(const kivcore::UTF16String& v) { mPublisher = v; }
  const kivcore::UTF16String& GetEditorsName() const { return mEditorsName; }
  void SetEditorsName(const kivcore::UTF16String& v) { mEditorsName = v; }
  const kivcore::UTF16String& GetEditorsContactDetails() const { return mEditorsContactDetails; }
  void SetEditorsContactDetails(const kivcore::UTF16String& v) { mEditorsContactDetails = v; }
  const kivcore::UTF16String& GetUserDefinedArea() const { return mUserDefinedArea; }
  void SetUserDefinedArea(const kivcore::UTF16String& v) { mUserDefinedArea = v; }

  // "yymmdd" as the file stores it; empty for an unset date.
  std::string GetCreationDateSTLString() const { return GetSTLDateString(mCreationDate); }
  // Built from the date at each call, so it cannot go stale after a setter.
  std::string GetRevisionDateSTLString() const { return GetSTLDateString(mRevisionDate); }
  // "d.m.yyyy" as shown to the user; empty for an unset date.
  kivcore::UTF16String GetCreationDateString() const { return GetUIDateString(mCreationDate); }
  kivcore::UTF16String GetRevisionDateString() const { return GetUIDateString(mRevisionDate); }
  // A text the user typed; not-a-date-time when it names no date.
  void SetCreationDateFromString(const kivcore::UTF16String& text) { mCreationDate = GetDateFromUIString(text); }
  // The parse result is assigned without a test, so a text that names no date also wipes out a
  // date set before. Callers that want to keep the old one must save it first.
  void SetRevisionDateFromString(const kivcore::UTF16String& text) { mRevisionDate = GetDateFromUIString(text); }

  // "0" open subtitling, "1" teletext level 1, "2" level 2, "9" open; anything else undefined.
  void SetDisplayStandardCodeFromString(const kivcore::UTF16String& text);

  // Takes the defaults' values for fields this header leaves unset, or for all of them with
  // `overwrite`.
  void UpdateFromDefaultExportSettings(bool overwrite, const std::shared_ptr<STLMetadata>& defaults);

  // Defined with the JSON helpers of the settings code.
  std::any ToJSON() const;
  // The argument is only read; the values go into this header, so it is the counterpart that
  // changes the object where ToJSON leaves it alone.
  void FromJSON(const std::any& value);

 private:
  // The member table of the JSON form names the fields.
  friend struct STLMetadataJSON;

  // The date helpers are static and take the date or text as an argument, which lets creation and
  // revision date share one conversion and keeps both in the same form.
  static std::string GetSTLDateString(const Date& date);
  static kivcore::UTF16String GetUIDateString(const Date& date);
  static Date GetDateFromUIString(const kivcore::UTF16String& text);
  // The two flags, and likewise the two numbers, are neighbours of one type: a call that swaps
  // them still compiles, so check the order at each call.
  static Date GregorianDateFromCleanString(const kivcore::UTF16String& text, bool yearFirst, bool monthFirst,
                                           int first, int second);

  // Kept as text, not as a number, so it is held digit for digit as set.
  kivcore::UTF16String mCodePageNumber = u"437";
  // Changing this text does not convert the two times below, which are held as TickTime values.
  kivcore::UTF16String mDiskFormatCode = u"STL25.01";
  // The same standard that SetDisplayStandardCodeFromString selects for "1".
  StreamFormat mDisplayStandardCode = kStreamFormat_Teletext_Level1;
  CaptioningLanguageGroup mCharacterCodeTable = kCaptioningLanguageGroup_Latin;
  CaptioningLanguageCode mLanguageCode = kCaptioningLanguageCode_English;
  kivcore::UTF16String mOriginalProgramTitle;
  kivcore::UTF16String mOriginalEpisodeTitle;
  kivcore::UTF16String mTranslatedProgramTitle;
  kivcore::UTF16String mTranslatedEpisodeTitle;
  kivcore::UTF16String mTranslatorsName;
  kivcore::UTF16String mTranslatorsContactDetails;
  kivcore::UTF16String mSubtitleListReferenceCode;
  // Starting from the special value instead of a real day lets the string getters tell an unset
  // date and return an empty text.
  Date mCreationDate{boost::gregorian::not_a_date_time};
  Date mRevisionDate{boost::gregorian::not_a_date_time};
  std::int32_t mRevisionNumber = 0;
  std::int32_t mTotalNumberOfTTIBlocks = 0;
  std::int32_t mTotalNumberOfSubtitles = 0;
  // Starts at 1 where the other totals start at 0, so a header without subtitles still reports one
  // group.
  std::int32_t mTotalNumberOfSubtitleGroups = 1;
  // Together with the next field this describes a display of 40 characters by 24 rows. Both are
  // just recorded here; no text is cut to fit them.
  std::int32_t mMaximumNumberOfDisplayableCharacters = 40;
  std::int32_t mMaximumNumberOfDisplayableRows = 24;
  bool mTimeCodeStatus = false;
  kivmediatypes::TickTime mStartOfProgram{0};
  kivmediatypes::TickTime mTimeCodeFirstInCue{0};
  // With the sequence number below, the default reads as disk 1 of 1, so a single-disk header
  // needs neither setter.
  std::int32_t mTotalNumberOfDisks = 1;
  std::int32_t mDiskSequenceNumber = 1;
  // This and the texts after it start empty, like the titles above.
  kivcore::UTF16String mCountryOfOrigin;
  kivcore::UTF16String mPublisher;
  kivcore::UTF16String mEditorsName;
  kivcore::UTF16String mEditorsContactDetails;
  kivcore::UTF16String mUserDefinedArea;
};

}  // namespace kivcaptioning
