#pragma once
// The descriptive part of a caption list: captions area, titles, language, timed-text time
// base, SMPTE-TT embedded data, grid limits and the attached EBU N19 header.
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcore::utility {
class HashValueMixerState;
}

namespace kivcaptioning {

// The EBU N19 header (STLMetadata.h); held by pointer, so hosts that do not use it need not
// include the date types it brings.
class STLMetadata;

// The values of the timed-text timeBase attribute.
enum TimeBase : std::int32_t {
  kTimeBase_SMPTE = 0,
  kTimeBase_Media = 1,
  kTimeBase_Clock = 2,
};

class CaptioningMetadata;
// Feeds the metadata's own fields, then an attached STL header's fields, into a content hash.
KIVCAPTIONING_API void UpdateMetadataHash(kivcore::utility::HashValueMixerState& state,
                                          const CaptioningMetadata& metadata);

// While an STL header is attached it is the authority for title, user data, language code,
// language group and the two grid limits; the setters write both copies.
class KIVCAPTIONING_API CaptioningMetadata {
 public:
  CaptioningMetadata() = default;
  // The copy gets its own copy of the STL header.
  CaptioningMetadata(const CaptioningMetadata& other);
  CaptioningMetadata(CaptioningMetadata&&) = default;
  // Shares the other's STL header.
  CaptioningMetadata& operator=(const CaptioningMetadata&) = default;
  CaptioningMetadata& operator=(CaptioningMetadata&&) = default;
  ~CaptioningMetadata() = default;

  // The own fields and the identity of the STL header (not its content).
  bool operator==(const CaptioningMetadata& other) const = default;

  float GetCaptionsAreaRatio() const { return mCaptionsAreaRatio; }
  void SetCaptionsAreaByPercent(int percent) { mCaptionsAreaRatio = float(percent) / 100.0f; }

  kivcore::UTF16String GetTitle() const;
  void SetTitle(const kivcore::UTF16String& title);
  kivcore::UTF16String GetData() const;
  void SetData(const kivcore::UTF16String& data);
  CaptioningLanguageCode GetLanguageCode() const;
  void SetLanguageCode(CaptioningLanguageCode code);
  CaptioningLanguageGroup GetLanguageGroup() const;
  void SetLanguageGroup(CaptioningLanguageGroup group);
  int GetMaxCharactersInRow() const;
  void SetMaxCharactersInRow(int count);
  int GetMaxNumberOfRow() const;
  void SetMaxNumberOfRow(int count);

  const kivcore::UTF16String& GetDescription() const { return mDescription; }
  void SetDescription(const kivcore::UTF16String& v) { mDescription = v; }
  const kivcore::UTF16String& GetCopyright() const { return mCopyright; }
  void SetCopyright(const kivcore::UTF16String& v) { mCopyright = v; }
  const kivcore::UTF16String& GetLanguage() const { return mLanguage; }
  void SetLanguage(const kivcore::UTF16String& v) { mLanguage = v; }
  TimeBase GetTimeBase() const { return mTimeBase; }
  void SetTimeBase(TimeBase v) { mTimeBase = v; }
  bool GetEasyReader() const { return mEasyReader; }
  void SetEasyReader(bool v) { mEasyReader = v; }

  std::int64_t GetSMPTEBeginTime() const { return mSmpteBeginTime.GetTicks(); }
  void SetSMPTEBeginTime(std::int64_t ticks) { mSmpteBeginTime = kivmediatypes::TickTime(ticks); }
  void SetSMPTEData(const kivmediatypes::TickTime& begin, const kivcore::UTF16String& dataType,
                    const kivcore::UTF16String& encoding);
  // True when any of the three values is set.
  bool GetSMPTEData(kivmediatypes::TickTime& begin, kivcore::UTF16String& dataType,
                    kivcore::UTF16String& encoding) const;

  std::shared_ptr<STLMetadata> GetSTLMetadata() const { return mSTLMetadata; }
  // Shares the header and takes over its title, language, group, grid limits and user data.
  void SetSTLMetadata(const std::shared_ptr<STLMetadata>& header);

 private:
  friend void UpdateMetadataHash(kivcore::utility::HashValueMixerState&, const CaptioningMetadata&);
  // The caption-list JSON form reads and writes the fields as stored, bypassing the header.
  friend struct CaptioningMetadataJSON;

  float mCaptionsAreaRatio = 0.8f;
  kivcore::UTF16String mTitle;
  kivcore::UTF16String mDescription;
  kivcore::UTF16String mCopyright;
  kivcore::UTF16String mLanguage;
  TimeBase mTimeBase = kTimeBase_SMPTE;
  kivcore::UTF16String mData;
  kivmediatypes::TickTime mSmpteBeginTime = kivmediatypes::kTickTime_Invalid;
  kivcore::UTF16String mSmpteDataType;
  kivcore::UTF16String mSmpteDataEncoding;
  CaptioningLanguageCode mLanguageCode = kCaptioningLanguageCode_Unknown;
  CaptioningLanguageGroup mLanguageGroup = kCaptioningLanguageGroup_None;
  int mMaxCharactersInRow = 0;
  int mMaxNumberOfRow = 0;
  std::shared_ptr<STLMetadata> mSTLMetadata;
  bool mEasyReader = false;
};

}  // namespace kivcaptioning
