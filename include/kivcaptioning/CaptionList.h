#pragma once
// The captions of one stream format in begin-time order, with the stream's metadata, its
// wide-screen flag and the timed-text regions and styles its captions refer to.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Guid.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// A lookup that found no caption, and the open start of a time window.
inline constexpr kivmediatypes::TickTime kCaptionList_NoCaptionTime{-91445760000000000LL};
// The open end of a time window.
inline constexpr kivmediatypes::TickTime kCaptionList_OpenEndTime{91445760000000000LL};

class KIVCAPTIONING_API CaptionList {
 public:
  using CaptionPtr = std::shared_ptr<Caption>;
  using CaptionMap = std::map<kivmediatypes::TickTime, CaptionPtr>;
  using CaptionVector = std::vector<CaptionPtr>;
  using RegionPtr = std::shared_ptr<CaptioningRegion>;
  using StylePtr = std::shared_ptr<TTMLStyleInfo>;

  CaptionList();
  // Shares the captions, regions and styles; the metadata gets its own STL header.
  CaptionList(const CaptionList& other);
  // The moved-from list is left empty and usable.
  CaptionList(CaptionList&& other);
  // A deep copy of the captions; the STL header, regions and styles are shared.
  CaptionList& operator=(const CaptionList& other);
  CaptionList& operator=(CaptionList&& other) noexcept;
  ~CaptionList();

  // Captions.
  // Stores the caption under its begin time, replacing one stored there; a null caption or
  // one without a begin time changes nothing. Always true.
  bool InsertCaption(const CaptionPtr& caption);
  // Only when this very object is stored under its begin time.
  void RemoveCaption(const CaptionPtr& caption);
  void SetCaptions(const CaptionMap& captions);
  // Of several captions with one begin time the first stays; null entries are skipped.
  void SetCaptions(const CaptionVector& captions);
  void Clear();
  bool IsEmpty() const;
  std::size_t GetNumCaptions() const;
  void GetCaptions(CaptionMap& out) const;
  void GetCaptions(CaptionVector& out) const;
  // The caption at a place in begin-time order (logarithmic); null past the end.
  CaptionPtr GetCaption(std::size_t index) const;
  // The caption on screen at `time`; on success `time` becomes its key, on failure
  // kCaptionList_NoCaptionTime (or stays, for an empty list or a moved caption).
  bool GetCaption(kivmediatypes::TickTime& time, CaptionPtr& out) const;
  // The first caption beginning at or after the time.
  CaptionPtr GetNextCaption(const kivmediatypes::TickTime& time) const;
  // The last caption beginning strictly before the time.
  CaptionPtr GetPreviousCaption(const kivmediatypes::TickTime& time) const;
  // Of the first caption; unset for an empty list.
  kivmediatypes::TickTime GetBeginTime() const;
  // Of the last caption in begin-time order; unset for an empty list.
  kivmediatypes::TickTime GetEndTime() const;

  // Ranges and time windows.
  // Removes the captions of a range and widens the range to what was removed.
  void ClearRange(kivmediatypes::TickTime& from, kivmediatypes::TickTime& to);
  // Deep copies of the captions of [from, to), moved by offset; `clip` also takes the
  // caption running into `from` and cuts the last one at `to`.
  std::shared_ptr<CaptionList> Clone(const kivmediatypes::TickTime& from, const kivmediatypes::TickTime& to,
                                     const kivmediatypes::TickTime& offset, bool clip) const;
  // Adds deep copies of the non-empty captions around `time` to `out` and reports the
  // window they cover. Without a usable rate nothing is taken and the window stays open.
  void GetCaptionsMap(CaptionMap& out, const kivmediatypes::FrameRate& rate, const kivmediatypes::TickTime& time,
                      int countBefore, int countAfter, kivmediatypes::TickTime& windowBegin,
                      kivmediatypes::TickTime& windowEnd) const;
  // Where CEA encoding must start so that a decoder shows the right caption at `time`; 0 for
  // other formats and without a usable rate.
  kivmediatypes::TickTime GetEarliestChunkPos(int count, kivmediatypes::TickTime time,
                                              const kivmediatypes::FrameRate& rate) const;

  // Format and metadata; both keep the metadata's grid limits in step with the format.
  StreamFormat GetStreamFormat() const { return mStreamFormat; }
  void SetStreamFormat(StreamFormat format);
  // A copy with its own STL header.
  CaptioningMetadata GetMetadata() const { return mCaptionsMetadata; }
  // The metadata in place, to read without a copy; valid while the list is unchanged.
  const CaptioningMetadata& Metadata() const noexcept { return mCaptionsMetadata; }
  // Shares the STL header of `metadata`.
  void SetMetadata(const CaptioningMetadata& metadata);
  // Answered from the format and the metadata's row length, not from the stored flag.
  bool GetIsWideScreen() const;
  void SetIsWideScreen(bool wide);
  bool GetSelected() const { return mSelected; }
  void SetSelected(bool selected) { mSelected = selected; }

  // Timed-text regions and styles, by id.
  void AddRegion(const RegionPtr& region);
  void AddStyle(const StylePtr& style);
  bool GetRegion(const kivcore::UTF16String& id, RegionPtr& out) const;
  bool GetStyle(const kivcore::UTF16String& id, StylePtr& out) const;
  void GetRegions(std::vector<RegionPtr>& out) const;
  void GetStyles(std::vector<StylePtr>& out) const;
  std::size_t GetNumRegions() const { return mRegions.size(); }
  std::size_t GetNumStyles() const { return mStyles.size(); }

  // Whole list.
  // Adds (without emptying the set) the resolved font name of every span.
  void GetUsedFontFamilyNameSet(std::set<kivcore::UTF16String>& names) const;
  kivcore::utility::Guid CalculateHash(StreamFormat format, bool withMetadata) const;

  // Defined with the export preparation code.
  void StripCaptionTextStyling(bool clearBoundingBoxes);
  void UpdateForSTLExport(std::size_t columns, std::size_t rows, const std::shared_ptr<STLMetadata>& stl);

  // The UTF-8 JSON text of the list, and a new list from such text (never throws: a failure
  // is logged and the list comes back as far as it was read). Defined with the settings code.
  kivcore::UTF8String ToJSON() const;
  static std::shared_ptr<CaptionList> FromJSON(const kivcore::UTF8String& json);

 private:
  // The captions by begin time (src/model/CaptionListIndex.h).
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  CaptioningMetadata mCaptionsMetadata;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  bool mIsWideScreen = false;
  std::map<kivcore::UTF16String, RegionPtr> mRegions;
  std::map<kivcore::UTF16String, StylePtr> mStyles;
  bool mSelected = false;
};

}  // namespace kivcaptioning
