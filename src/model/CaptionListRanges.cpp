// Caption-list operations over a stretch of time: clearing and cloning ranges, the window
// of captions around a time, and where CEA encoding has to start.
#include <algorithm>
#include <iterator>

#include "kivcaptioning/CaptionList.h"
#include "model/CaptionListIndex.h"
#include "model/CaptionObjects.h"

namespace kivcaptioning {

using Entry = detail::CaptionListEntry;

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

namespace {

// Caption times can come from any file or JSON text; TickTime sums saturate instead of
// wrapping. An unset time stays unset when a caption is moved.
TickTime Moved(const TickTime& time, const TickTime& offset) {
  return time == kivmediatypes::kTickTime_Invalid ? time : time + offset;
}

bool IsEmptyCaption(const std::shared_ptr<Caption>& caption) { return !caption || caption->IsEmpty(true); }

// Caption's copy constructor copies deeply (new paragraphs and spans).
std::shared_ptr<Caption> DeepCopy(const Caption& caption) { return MakeCaptionObject<Caption>(caption); }

constexpr TickTime kEncoderLeadIn{3 * kivmediatypes::kTicksPerSecond};

}  // namespace

void CaptionList::ClearRange(TickTime& from, TickTime& to) {
  detail::CaptionIndex& captions = mImpl->Edit();
  if (captions.empty()) return;
  if (from <= GetBeginTime() && to >= GetEndTime()) {
    captions.clear();
    return;
  }
  auto start = captions.lower_bound(from);
  if (start != captions.begin()) {
    const Entry& previous = *std::prev(start);
    const bool onScreen = !previous.caption || (previous.caption->GetEndTime() != kivmediatypes::kTickTime_Invalid &&
                                                previous.caption->GetEndTime() > from);
    if (onScreen) {
      --start;
      from = start->key;
    }
  }
  auto stop = captions.lower_bound(to);
  if (stop != captions.end()) {
    to = stop->key;
  } else {
    to = std::max(to, GetEndTime());
  }
  // A range given backwards removes nothing rather than handing erase a reversed range.
  if (captions.rank(start) < captions.rank(stop)) captions.erase(start, stop);
}

std::shared_ptr<CaptionList> CaptionList::Clone(const TickTime& from, const TickTime& to, const TickTime& offset,
                                                bool clip) const {
  auto result = std::make_shared<CaptionList>();
  CaptionMap copies;
  auto first = mImpl->Captions().lower_bound(from);
  if (clip && first != mImpl->Captions().begin()) {
    const Entry& previous = *std::prev(first);
    if (previous.caption && previous.caption->GetEndTime() > from) {
      auto copy = DeepCopy(*previous.caption);
      copy->SetBeginTime(from + offset);
      copy->SetEndTime(previous.caption->GetEndTime() + offset);
      copies[copy->GetBeginTime()] = copy;
    }
  }
  auto last = mImpl->Captions().lower_bound(to);
  if (mImpl->Captions().rank(last) < mImpl->Captions().rank(first)) last = first;
  // The last caption of the range, not the last entry: an empty entry may follow it.
  std::shared_ptr<Caption> lastCopy;
  TickTime lastEnd;
  for (auto it = first; it != last; ++it) {
    if (!it->caption) continue;
    auto copy = DeepCopy(*it->caption);
    if (offset != TickTime(0)) {
      copy->SetBeginTime(Moved(copy->GetBeginTime(), offset));
      copy->SetEndTime(Moved(copy->GetEndTime(), offset));
    }
    copies[copy->GetBeginTime()] = copy;
    lastCopy = copy;
    lastEnd = it->caption->GetEndTime();
  }
  if (clip && lastCopy && lastEnd > to) lastCopy->SetEndTime(to + offset);

  result->SetCaptions(copies);
  result->SetStreamFormat(mStreamFormat);
  result->SetMetadata(mCaptionsMetadata);
  result->SetIsWideScreen(mIsWideScreen);
  result->SetSelected(mSelected);
  for (const auto& [id, region] : mRegions) result->AddRegion(region);
  for (const auto& [id, style] : mStyles) result->AddStyle(style);
  return result;
}

void CaptionList::GetCaptionsMap(CaptionMap& out, const FrameRate& rate, const TickTime& time, int countBefore,
                                 int countAfter, TickTime& windowBegin, TickTime& windowEnd) const {
  windowBegin = kCaptionList_NoCaptionTime;
  windowEnd = kCaptionList_OpenEndTime;
  // Without a frame duration there is no "two frames after"; callers treat the open window
  // as a failure.
  if (mImpl->Captions().empty() || !rate.IsValid()) return;

  auto take = [&out](const Entry& entry) { out[entry.caption->GetBeginTime()] = DeepCopy(*entry.caption); };

  auto pivot = mImpl->Captions().lower_bound(time);
  while (pivot != mImpl->Captions().end() && IsEmptyCaption(pivot->caption)) ++pivot;
  if (pivot == mImpl->Captions().end()) {
    pivot = mImpl->Captions().lower_bound(time);
    while (pivot != mImpl->Captions().begin()) {
      --pivot;
      if (!IsEmptyCaption(pivot->caption)) break;
    }
    if (IsEmptyCaption(pivot->caption)) return;
  }

  // Backwards; a walk that reaches its limit at an odd position takes one caption more.
  std::size_t position = mImpl->Captions().rank(pivot);
  int taken = 0;
  int limit = countBefore;
  for (auto it = pivot; taken < limit && it != mImpl->Captions().begin();) {
    --it;
    --position;
    if (IsEmptyCaption(it->caption)) continue;
    take(*it);
    ++taken;
    if (taken == 2) windowBegin = it->caption->GetEndTime();
    if (taken == limit && position % 2 == 1) ++limit;
  }

  take(*pivot);

  // Forwards; a caption that follows `time` within two frames is taken but not counted.
  const TickTime closeAfter = time + TickTime(2, rate);
  int counted = 0;
  for (auto it = std::next(pivot); it != mImpl->Captions().end() && counted < countAfter; ++it) {
    if (IsEmptyCaption(it->caption)) continue;
    take(*it);
    if (counted == 0 && it->caption->GetBeginTime() < closeAfter) continue;
    if (++counted == 1) windowEnd = it->caption->GetBeginTime();
  }
}

TickTime CaptionList::GetEarliestChunkPos(int count, TickTime time, const FrameRate& rate) const {
  if (!IsCEA608(mStreamFormat) && !IsCEA708(mStreamFormat)) return TickTime(0);
  // Frame arithmetic needs a frame duration; encoding then simply starts at the beginning.
  if (!rate.IsValid() || mImpl->Captions().empty()) return TickTime(0);

  auto it = mImpl->Captions().lower_bound(time);
  for (int step = 0; step < count && it != mImpl->Captions().begin(); ++step) --it;

  // Past every caption with no step back, the requested time itself is the starting point.
  const TickTime start = it == mImpl->Captions().end() ? time : it->key;
  TickTime result = std::max(start - kEncoderLeadIn, TickTime(0));
  if (it != mImpl->Captions().begin()) {
    TickTime afterPrevious = std::prev(it)->key;
    afterPrevious.AddFrames(1, rate);
    result = std::max(result, afterPrevious);
  }
  result.AlignToFrameCeil(rate);
  return result;
}

}  // namespace kivcaptioning
