// Caption lists: storage by begin time, lookups, format and metadata rules, regions and
// styles, and the content hash.
#include "kivcaptioning/CaptionList.h"
#include "model/CaptionListIndex.h"

#include "kivcore/Hash.h"
#include "model/CaptionObjects.h"

namespace kivcaptioning {

using Entry = detail::CaptionListEntry;

using kivcore::UTF16String;
using kivmediatypes::TickTime;

// The other methods use mImpl without a null check, so every constructor has to create one, and
// the move operations have to leave one behind in the source.
CaptionList::CaptionList() : mImpl(std::make_unique<Impl>()) {}

// Regions and styles are copied as pointers, so both lists refer to the same region and style
// objects.
CaptionList::CaptionList(const CaptionList& other)
    : mImpl(std::make_unique<Impl>(*other.mImpl)),
      mCaptionsMetadata(other.mCaptionsMetadata),
      mStreamFormat(other.mStreamFormat),
      mIsWideScreen(other.mIsWideScreen),
      mRegions(other.mRegions),
      mStyles(other.mStyles),
      mSelected(other.mSelected) {}

// Delegates to the default constructor first, because the move assignment swaps Impl objects and
// needs one on this side. That allocation can throw, which is why this constructor, unlike the
// assignment, is not noexcept.
CaptionList::CaptionList(CaptionList&& other) : CaptionList() { *this = std::move(other); }

CaptionList& CaptionList::operator=(CaptionList&& other) noexcept {
  if (this == &other) return *this;
  mImpl.swap(other.mImpl);
  // After the swap the source holds the former captions of this list; clearing them leaves it
  // empty but still usable.
  other.mImpl->Edit().clear();
  mCaptionsMetadata = std::move(other.mCaptionsMetadata);
  mStreamFormat = other.mStreamFormat;
  mIsWideScreen = other.mIsWideScreen;
  mRegions = std::move(other.mRegions);
  mStyles = std::move(other.mStyles);
  mSelected = other.mSelected;
  return *this;
}

// Defaulted here because unique_ptr can only delete Impl where it is a complete type.
CaptionList::~CaptionList() = default;

bool CaptionList::IsEmpty() const { return mImpl->Captions().empty(); }

std::size_t CaptionList::GetNumCaptions() const { return mImpl->Captions().size(); }

CaptionList& CaptionList::operator=(const CaptionList& other) {
  if (this == &other) return *this;
  mImpl->Edit().clear();
  // The stored key is kept rather than read again from the caption, and null entries are left out
  // of the copy.
  for (const Entry& entry : other.mImpl->Captions()) {
    // Caption's copy constructor copies deeply (new paragraphs and spans).
    if (entry.caption) mImpl->Insert(Entry{entry.key, MakeCaptionObject<Caption>(*entry.caption)});
  }
  mStreamFormat = other.mStreamFormat;
  mCaptionsMetadata = other.mCaptionsMetadata;
  mIsWideScreen = other.mIsWideScreen;
  mSelected = other.mSelected;
  mRegions.clear();
  mStyles.clear();
  // Going through AddRegion and AddStyle files each object under its present ID. The objects
  // themselves are shared with the other list, unlike the captions.
  for (const auto& [id, region] : other.mRegions) AddRegion(region);
  for (const auto& [id, style] : other.mStyles) AddStyle(style);
  return *this;
}

// The return value is true in every case, also when a null caption or one without a begin time is
// ignored, so it does not tell whether anything was stored.
bool CaptionList::InsertCaption(const CaptionPtr& caption) {
  if (!caption || caption->GetBeginTime() == kivmediatypes::kTickTime_Invalid) return true;
  const auto it = mImpl->Insert(Entry{caption->GetBeginTime(), caption});
  if (it->caption != caption) it->caption = caption;  // replaces the caption stored at that time
  return true;
}

// Looks the caption up by its present begin time, so it has to be removed before that time is
// changed. The pointer check keeps a different caption stored at the same time.
void CaptionList::RemoveCaption(const CaptionPtr& caption) {
  if (!caption) return;
  auto it = mImpl->Captions().find(caption->GetBeginTime());
  if (it != mImpl->Captions().end() && it->caption == caption) mImpl->Edit().erase(it);
}

// Keys are taken from the map as they are, without comparing them with the begin times, and null
// captions become entries. That is why the lookups below pass over empty entries.
void CaptionList::SetCaptions(const CaptionMap& captions) {
  mImpl->Edit().clear();
  for (const auto& [key, caption] : captions) mImpl->Insert(Entry{key, caption});
}

void CaptionList::SetCaptions(const CaptionVector& captions) {
  mImpl->Edit().clear();
  // Of several captions with one begin time the first stays.
  for (const CaptionPtr& caption : captions) {
    if (caption) mImpl->Insert(Entry{caption->GetBeginTime(), caption});
  }
}

// Removes the captions only; regions, styles, metadata and stream format stay.
void CaptionList::Clear() { mImpl->Edit().clear(); }

void CaptionList::GetCaptions(CaptionMap& out) const {
  out.clear();
  // Entries arrive in key order, so the hint at end() spares a search for each insertion.
  for (const Entry& entry : mImpl->Captions()) out.emplace_hint(out.end(), entry.key, entry.caption);
}

void CaptionList::GetCaptions(CaptionVector& out) const {
  out.clear();
  out.reserve(mImpl->Captions().size());
  for (const Entry& entry : mImpl->Captions()) out.push_back(entry.caption);
}

CaptionList::CaptionPtr CaptionList::GetCaption(std::size_t index) const {
  const Entry* entry = mImpl->At(index);
  return entry ? entry->caption : nullptr;
}

// Finds the caption showing at time and sets time to its key. With captions at 100 to 200 and 300
// to 400, time 150 gives the first and becomes 100; time 200 gives none, as the end is exclusive,
// and becomes kCaptionList_NoCaptionTime. An empty list returns false with time unchanged.
bool CaptionList::GetCaption(TickTime& time, CaptionPtr& out) const {
  out.reset();
  if (mImpl->Captions().empty()) return false;
  auto it = mImpl->Captions().lower_bound(time);
  // Empty entries (from a map handed in) are passed over like everywhere else.
  if (it != mImpl->Captions().end() && it->key == time && it->caption) {
    // A caption moved after it was stored no longer begins at its key.
    if (it->caption->GetBeginTime() != time) return false;
    out = it->caption;
    return true;
  }
  while (it != mImpl->Captions().begin()) {
    const Entry& previous = *--it;
    if (!previous.caption) continue;
    const TickTime end = previous.caption->GetEndTime();
    // An unset end means that the caption stays on with no limit of its own.
    if (end == kivmediatypes::kTickTime_Invalid || time < end) {
      out = previous.caption;
      time = previous.key;
      return true;
    }
    // Only the nearest earlier caption counts; one further back is not considered, even if its end
    // lies after time.
    break;
  }
  time = kCaptionList_NoCaptionTime;
  return false;
}

// A caption starting exactly at time counts as the next one, whereas GetPreviousCaption returns
// only captions stored strictly before it.
CaptionList::CaptionPtr CaptionList::GetNextCaption(const TickTime& time) const {
  for (auto it = mImpl->Captions().lower_bound(time); it != mImpl->Captions().end(); ++it) {
    if (it->caption) return it->caption;
  }
  return nullptr;
}

CaptionList::CaptionPtr CaptionList::GetPreviousCaption(const TickTime& time) const {
  // lower_bound may be end(), so the loop steps back before it reads an entry.
  for (auto it = mImpl->Captions().lower_bound(time); it != mImpl->Captions().begin();) {
    --it;
    if (it->caption) return it->caption;
  }
  return nullptr;
}

TickTime CaptionList::GetBeginTime() const {
  for (const Entry& entry : mImpl->Captions()) {
    if (entry.caption) return entry.caption->GetBeginTime();
  }
  return kivmediatypes::kTickTime_Invalid;
}

// Gives the end of the caption that starts last, not the latest end: 0 to 500 and 100 to 200 give
// 200. It is invalid if that caption has no end.
TickTime CaptionList::GetEndTime() const {
  for (auto it = mImpl->Captions().rbegin(); it != mImpl->Captions().rend(); ++it) {
    if (it->caption) return it->caption->GetEndTime();
  }
  return kivmediatypes::kTickTime_Invalid;
}

void CaptionList::SetStreamFormat(StreamFormat format) {
  // Saved before the member is overwritten, since only a real change of format may replace the
  // grid.
  const StreamFormat previous = mStreamFormat;
  mStreamFormat = format;
  const int rows = GetCaptionRows(format);
  const int columns = GetCaptionColumns(format, mIsWideScreen);
  // Open formats keep a grid the reader or the user chose.
  if (format != previous && format != kStreamFormat_Open && format != kStreamFormat_Open_Ebu) {
    mCaptionsMetadata.SetMaxNumberOfRow(rows);
    mCaptionsMetadata.SetMaxCharactersInRow(columns);
    return;
  }
  // For an unchanged or open format only a missing grid, stored as 0, is filled in, so setting the
  // same format again keeps custom values.
  if (mCaptionsMetadata.GetMaxNumberOfRow() == 0) mCaptionsMetadata.SetMaxNumberOfRow(rows);
  if (mCaptionsMetadata.GetMaxCharactersInRow() == 0) mCaptionsMetadata.SetMaxCharactersInRow(columns);
}

void CaptionList::SetMetadata(const CaptioningMetadata& metadata) {
  mCaptionsMetadata = metadata;
  if (mStreamFormat == kStreamFormat_Undefined) return;
  if (mCaptionsMetadata.GetMaxNumberOfRow() == 0) mCaptionsMetadata.SetMaxNumberOfRow(GetCaptionRows(mStreamFormat));
  if (mCaptionsMetadata.GetMaxCharactersInRow() == 0) {
    mCaptionsMetadata.SetMaxCharactersInRow(GetCaptionColumns(mStreamFormat, mIsWideScreen));
  } else if (GetIsWideScreen()) {
    // A column count supplied by the metadata can switch the wide flag on, but a narrower one does
    // not switch it off. A count filled in above needs no such step, because it was computed from
    // the flag.
    mIsWideScreen = true;
  }
}

// Judged from the column count in the metadata, not from mIsWideScreen, so it is false for any
// format other than CEA-708.
bool CaptionList::GetIsWideScreen() const {
  return IsCEA708(mStreamFormat) &&
         mCaptionsMetadata.GetMaxCharactersInRow() == GetCaptionColumns(mStreamFormat, true);
}

void CaptionList::SetIsWideScreen(bool wide) {
  // Remembered for other formats too, because SetStreamFormat uses it to choose the column count
  // later.
  mIsWideScreen = wide;
  if (IsCEA708(mStreamFormat)) mCaptionsMetadata.SetMaxCharactersInRow(GetCaptionColumns(mStreamFormat, wide));
}

// A region without an ID could not be looked up and is ignored; one with an ID already present
// replaces the earlier region.
void CaptionList::AddRegion(const RegionPtr& region) {
  if (!region || region->GetRegionID().empty()) return;
  mRegions[region->GetRegionID()] = region;
}

void CaptionList::AddStyle(const StylePtr& style) {
  if (!style) return;
  UTF16String id;
  style->GetStyleID(id);
  if (id.empty()) return;
  mStyles[id] = style;
}

// On a miss out keeps its former value, so the return value has to be checked.
bool CaptionList::GetRegion(const UTF16String& id, RegionPtr& out) const {
  auto it = mRegions.find(id);
  if (it == mRegions.end()) return false;
  out = it->second;
  return true;
}

bool CaptionList::GetStyle(const UTF16String& id, StylePtr& out) const {
  auto it = mStyles.find(id);
  if (it == mStyles.end()) return false;
  out = it->second;
  return true;
}

void CaptionList::GetRegions(std::vector<RegionPtr>& out) const {
  out.clear();
  for (const auto& [id, region] : mRegions) out.push_back(region);
}

void CaptionList::GetStyles(std::vector<StylePtr>& out) const {
  out.clear();
  for (const auto& [id, style] : mStyles) out.push_back(style);
}

// Adds to names without clearing it, so the fonts of several lists can be gathered in one set.
void CaptionList::GetUsedFontFamilyNameSet(std::set<UTF16String>& names) const {
  Caption::ParagraphList paragraphs;
  CaptionTextParagraph::SpanList spans;
  for (const Entry& entry : mImpl->Captions()) {
    if (!entry.caption) continue;
    entry.caption->GetCaptionTextParagraphs(paragraphs);
    for (const auto& paragraph : paragraphs) {
      if (!paragraph) continue;
      paragraph->GetCaptionTextSpans(spans);
      for (const auto& span : spans) {
        if (span) names.insert(span->GetTextSpanStyleAttributes().GetResolvedFontName());
      }
    }
  }
}

// The format hashed is the argument, not mStreamFormat, so the caller chooses it. Regions and
// styles are not mixed in themselves.
kivcore::utility::Guid CaptionList::CalculateHash(StreamFormat format, bool withMetadata) const {
  kivcore::utility::HashValueMixerState state;
  kivcore::utility::UpdateHashText(state, "CaptionList");
  kivcore::utility::UpdateHashValue(state, std::uint32_t(format));
  kivcore::utility::UpdateHashValue(state, std::uint8_t(mIsWideScreen ? 1 : 0));
  if (withMetadata) UpdateMetadataHash(state, mCaptionsMetadata);
  std::size_t position = 0;
  for (const Entry& entry : mImpl->Captions()) {
    if (entry.caption) kivcore::utility::UpdateHashGuid(state, entry.caption->CalculateHash(position, true));
    // Counted for empty entries too, so a gap shifts the index, and with it the hash, of the
    // captions after it.
    ++position;
  }
  return state.Result();
}

}  // namespace kivcaptioning
