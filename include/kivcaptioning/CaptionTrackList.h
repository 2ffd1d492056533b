#pragma once
// All caption streams of one piece of media: one caption list per stream format.
#include <cstddef>
#include <map>
#include <memory>
#include <set>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Guid.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptionTrackList {
 public:
  using CaptionListPtr = std::shared_ptr<CaptionList>;
  using TrackMap = std::map<StreamFormat, CaptionListPtr>;

  CaptionTrackList() = default;
  // Shares the caption lists.
  CaptionTrackList(const CaptionTrackList&) = default;
  CaptionTrackList(CaptionTrackList&&) = default;
  // Deep copies of the caption lists.
  CaptionTrackList& operator=(const CaptionTrackList& other);
  CaptionTrackList& operator=(CaptionTrackList&&) = default;
  ~CaptionTrackList() = default;

  // Format 0 is stored as open subtitles. A list without captions is stored only with
  // `keepEmpty` and only where no list is stored yet.
  void InsertCaptionList(CaptionListPtr list, StreamFormat format, bool keepEmpty);
  // Exactly that format; never anything for format 0.
  CaptionListPtr GetCaptionList(StreamFormat format) const;
  bool RemoveCaptionList(StreamFormat format);
  // The lists are shared, not copied. Always true.
  bool GetCaptionTracks(TrackMap& out) const;
  bool GetStreamFormats(std::set<StreamFormat>& out) const;
  // Also hands out a copy of the first STL header in format order; `stl` stays as it is
  // when no list has one.
  bool GetStreamFormatsAndSTLMetadata(std::set<StreamFormat>& out, std::shared_ptr<STLMetadata>& stl) const;
  bool IsEmpty() const { return mTracks.empty(); }
  std::size_t Size() const { return mTracks.size(); }
  kivcore::utility::Guid CalculateHash() const;

 private:
  TrackMap mTracks;
};

}  // namespace kivcaptioning
