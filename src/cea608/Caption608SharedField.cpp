// The encoder's timing in a field that carries both of its data channels.
#include "cea608/Caption608Encoder.h"

#include <limits>

namespace kivcaptioning {

namespace {

constexpr std::int64_t kNoFrame = Caption608FieldMap::kNoFrame;

// A pair that names no channel: its characters go to the channel of the code before it.
bool IsCharacterPair(const Caption608Pair& pair) {
  const std::uint8_t b1 = Without608Parity(pair.b1);
  return b1 < 0x10 || b1 > 0x1F;
}

// A frame as one data channel sees it: the frames kept for its own codes are free to it,
// those kept for the other channel's are the other channel's codes.
enum class Seen { kFree, kOwn, kOtherCode, kOtherCharacter };

Seen SeenBy(const Caption608FieldMap& field, int dataChannel, std::int64_t frame) {
  const int taken = field.DataChannelAt(frame);
  if (taken < 0) {
    const int kept = field.ReservedFor(frame);
    return kept < 0 || kept == dataChannel ? Seen::kFree : Seen::kOtherCode;
  }
  if (taken == dataChannel) return Seen::kOwn;
  return IsCharacterPair(field.Get(frame)) ? Seen::kOtherCharacter : Seen::kOtherCode;
}

// The nearest frame after or before `frame` that is not free to the channel.
std::int64_t NextNotFree(const Caption608FieldMap& field, int dataChannel, std::int64_t frame) {
  std::int64_t next = field.NextMarked(frame);
  while (next != kNoFrame && SeenBy(field, dataChannel, next) == Seen::kFree) next = field.NextMarked(next);
  return next;
}

std::int64_t PreviousNotFree(const Caption608FieldMap& field, int dataChannel, std::int64_t frame) {
  std::int64_t previous = field.PreviousMarked(frame);
  while (previous != kNoFrame && SeenBy(field, dataChannel, previous) == Seen::kFree) {
    previous = field.PreviousMarked(previous);
  }
  return previous;
}

// A free frame the channel may take: the next pair of the field is not a character pair of
// the other channel, which would then follow this channel's pair.
bool MayTake(const Caption608FieldMap& field, int dataChannel, std::int64_t frame) {
  if (SeenBy(field, dataChannel, frame) != Seen::kFree) return false;
  const std::int64_t next = NextNotFree(field, dataChannel, frame);
  return next == kNoFrame || SeenBy(field, dataChannel, next) != Seen::kOtherCharacter;
}

}  // namespace

std::int64_t Caption608Encoder::PlaceShared(int dataChannel, const Caption608Pairs& pairs, std::int64_t from,
                                           std::int64_t limit, const Caption608FieldMap& field,
                                           Caption608FieldMap* target) const {
  std::int64_t own = kNoFrame;  // the last frame this call gave the channel
  std::int64_t frame = from;
  for (const Caption608Pair& pair : pairs) {
    for (;;) {
      while (!MayTake(field, dataChannel, frame)) ++frame;
      if (frame > limit) return kNoFrame;
      bool selected = true;
      if (IsCharacterPair(pair)) {
        const std::int64_t before = PreviousNotFree(field, dataChannel, frame);
        selected = (own != kNoFrame && own > before) || before == kNoFrame ||
                   SeenBy(field, dataChannel, before) == Seen::kOwn;
      }
      if (selected) break;
      if (target) target->Set(frame, mReselect, dataChannel);
      own = frame++;
    }
    if (target) target->Set(frame, pair, dataChannel);
    own = frame++;
  }
  return own;
}

std::int64_t Caption608Encoder::FindSharedStartTime(int dataChannel, std::int64_t count, std::int64_t previousEnd,
                                                   std::int64_t display, std::int64_t limit,
                                                   const Caption608FieldMap& field) const {
  // Back from the display time over as many frames as the look-back and the load take,
  // counting only the free frames the channel may take and its own pairs.
  std::int64_t window = count + mLookBackWholeFrames[static_cast<std::size_t>(dataChannel)];
  std::int64_t free = 0;
  int clashes = 0;
  for (std::int64_t t = display - 1; t >= 0 && window > 0 && clashes < 3 && free < count; --t) {
    if (MayTake(field, dataChannel, t)) {
      ++free;
      --window;
    } else if (SeenBy(field, dataChannel, t) == Seen::kOwn) {
      --window;
      if (t <= previousEnd) ++clashes;
    }
  }
  if (free >= count) return display;
  for (std::int64_t t = display; t < limit;) {
    if (MayTake(field, dataChannel, t)) ++free;
    ++t;
    if (free == count) return t;
  }
  return kNoFrame;
}

bool Caption608Encoder::MergeShared(int dataChannel, const Caption608Pairs& before, const Caption608Pairs& after,
                                    std::int64_t t0, Caption608FieldMap& field, std::int64_t& latest) const {
  std::int64_t last = kNoFrame;
  if (!before.empty()) {
    // The latest start from which the pairs, with the mode codes they need, end by t0; no
    // further back than the look-back allows over the channel's own pairs.
    const std::int64_t lookBack = mLookBackFrames[static_cast<std::size_t>(dataChannel)];
    std::int64_t skipped = 0;
    std::int64_t found = 0;
    std::int64_t start = t0 + 1;
    for (;;) {
      --start;
      if (start < 0 || skipped >= lookBack) return false;
      if (!MayTake(field, dataChannel, start)) {
        if (SeenBy(field, dataChannel, start) == Seen::kOwn) ++skipped;
        continue;
      }
      if (++found < static_cast<std::int64_t>(before.size())) continue;
      if (PlaceShared(dataChannel, before, start, t0, field, nullptr) != kNoFrame) break;
    }
    last = PlaceShared(dataChannel, before, start, t0, field, &field);
  }
  if (!after.empty()) {
    last = PlaceShared(dataChannel, after, t0 + 1, std::numeric_limits<std::int64_t>::max(), field, &field);
  }
  latest = last;
  return true;
}

}  // namespace kivcaptioning
