// Track lists: which list a format gets, deep and shallow copies, and the content hash.
#include "kivcaptioning/CaptionTrackList.h"

#include "kivcore/Hash.h"

namespace kivcaptioning {

// The deep copy is built in a local map and moved in last, so an allocation that throws on the way
// leaves the old tracks in place. Null entries are not carried over.
CaptionTrackList& CaptionTrackList::operator=(const CaptionTrackList& other) {
  if (this == &other) return *this;
  TrackMap copies;
  for (const auto& [format, list] : other.mTracks) {
    if (!list) continue;
    auto copy = std::make_shared<CaptionList>();
    *copy = *list;
    copies.emplace_hint(copies.end(), format, std::move(copy));
  }
  mTracks = std::move(copies);
  return *this;
}

// A non-empty list replaces the entry; an empty one, even with keepEmpty, only fills a vacant slot
// and so cannot displace captions. Undefined is stored under Open.
void CaptionTrackList::InsertCaptionList(CaptionListPtr list, StreamFormat format, bool keepEmpty) {
  const StreamFormat key = format == kStreamFormat_Undefined ? kStreamFormat_Open : format;
  if (!list) return;
  if (!list->IsEmpty()) {
    mTracks[key] = std::move(list);
    return;
  }
  if (!keepEmpty) return;
  // operator[] may create a null slot here, but list is known to be non-null by now, so the next
  // line fills it.
  CaptionListPtr& slot = mTracks[key];
  if (!slot) slot = std::move(list);
}

CaptionTrackList::CaptionListPtr CaptionTrackList::GetCaptionList(StreamFormat format) const {
  if (format == kStreamFormat_Undefined) return nullptr;
  auto it = mTracks.find(format);
  return it == mTracks.end() ? nullptr : it->second;
}

bool CaptionTrackList::RemoveCaptionList(StreamFormat format) { return mTracks.erase(format) > 0; }

// Shallow copy: out shares the CaptionList objects with this object, unlike operator=.
bool CaptionTrackList::GetCaptionTracks(TrackMap& out) const {
  out = mTracks;
  return true;
}

bool CaptionTrackList::GetStreamFormats(std::set<StreamFormat>& out) const {
  out.clear();
  for (const auto& [format, list] : mTracks) out.insert(format);
  return !out.empty();
}

// The first header in map order wins; stl keeps its old value when there is none, and the result
// tells only whether formats exist.
bool CaptionTrackList::GetStreamFormatsAndSTLMetadata(std::set<StreamFormat>& out,
                                                      std::shared_ptr<STLMetadata>& stl) const {
  out.clear();
  bool found = false;
  for (const auto& [format, list] : mTracks) {
    out.insert(format);
    if (found || !list) continue;
    // GetMetadata copies the header, so the caller cannot change the list's own.
    if (auto header = list->GetMetadata().GetSTLMetadata()) {
      stl = std::move(header);
      found = true;
    }
  }
  return !out.empty();
}

kivcore::utility::Guid CaptionTrackList::CalculateHash() const {
  kivcore::utility::HashValueMixerState state;
  kivcore::utility::UpdateHashText(state, "CaptionTrackList");
  for (const auto& [format, list] : mTracks) {
    // A null entry adds nothing, so it hashes like a missing one.
    if (list) kivcore::utility::UpdateHashGuid(state, list->CalculateHash(format, true));
  }
  return state.Result();
}

}  // namespace kivcaptioning
