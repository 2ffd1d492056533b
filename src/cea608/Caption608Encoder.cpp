// The CEA-608 encoder's timing: which commands each caption type gets, and in which frames
// of its field each pair goes.
#include "cea608/Caption608Encoder.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <sstream>
#include <string>

#include "kivcore/Logging.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

constexpr std::int64_t kNoFrame = Caption608FieldMap::kNoFrame;

// Load data of the first data channel waits at most half a second for free frames before
// its caption, that of the second (which fits around the first) two seconds.
constexpr TickTime kLookBackFirstChannel{127008000000LL};
constexpr TickTime kLookBackSecondChannel{508032000000LL};

constexpr std::array<StreamFormat, 4> kChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                                kStreamFormat_608_CC4};

FrameRate EncodingRate(const FrameRate& rate) {
  if (!rate.IsValid()) return kivmediatypes::kFrameRate_29_97;
  return rate.GetTicksPerFrame() < kivmediatypes::kFrameRate_29_97.GetTicksPerFrame() ? kivmediatypes::kFrameRate_29_97
                                                                                        : rate;
}

bool IsPopOn(const Caption608Encoder::CaptionPtr& caption) {
  return caption && caption->GetCaptionType() == kCaptionType_PopOn;
}

std::int32_t RollUpCode(CaptionType type) {
  switch (type) {
    case kCaptionType_RollUp3: return kCaption608Code_RU3;
    case kCaptionType_RollUp4: return kCaption608Code_RU4;
    default: return kCaption608Code_RU2;
  }
}

// The paragraphs that exist, in order.
void RowsOf(const Caption& caption, Caption608Encoder::Rows& rows) {
  rows.clear();
  for (const Caption::ParagraphPtr& paragraph : caption.CaptionTextParagraphs()) {
    if (paragraph) rows.push_back(paragraph.get());
  }
}

// A caption's data lies in blocks of their own (the caption, its paragraph list, the
// paragraphs, their span lists, the spans, their texts), mostly out of the cache by the time
// the encoder reaches them. Before a caption is encoded, each level is asked for one caption
// further ahead than the level below it, reading only what was asked for a caption before,
// so the walk from a caption to its text no longer waits on memory link by link.

// Every cache line of `size` bytes from `data`.
[[gnu::always_inline]] inline void PrefetchBytes(const void* data, std::size_t size) {
  const char* const first = static_cast<const char*>(data);
  for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(first + offset);
  if (size > 0) __builtin_prefetch(first + size - 1);
}
template <class T>
[[gnu::always_inline]] inline void PrefetchObject(const T& object) {
  PrefetchBytes(&object, sizeof(T));
}

// Inlined on purpose: as a call of its own, the compiler may take it for one without effect
// and drop it. Each level goes kStep captions further ahead than the one below it.
[[gnu::always_inline]] inline void PrefetchAhead(const CaptionList::CaptionVector& captions, std::size_t at) {
  constexpr std::size_t kStep = 2;
  const std::size_t count = captions.size();
  if (at + 6 * kStep < count) PrefetchObject(*captions[at + 6 * kStep]);
  if (at + 5 * kStep < count) __builtin_prefetch(captions[at + 5 * kStep]->CaptionTextParagraphs().data());
  if (at + 4 * kStep < count) {
    for (const Caption::ParagraphPtr& paragraph : captions[at + 4 * kStep]->CaptionTextParagraphs()) {
      if (paragraph) PrefetchObject(*paragraph);
    }
  }
  if (at + 3 * kStep < count) {
    for (const Caption::ParagraphPtr& paragraph : captions[at + 3 * kStep]->CaptionTextParagraphs()) {
      if (paragraph) __builtin_prefetch(paragraph->CaptionTextSpans().data());
    }
  }
  for (std::size_t level = 2; level >= 1; --level) {
    if (at + level * kStep >= count) continue;
    for (const Caption::ParagraphPtr& paragraph : captions[at + level * kStep]->CaptionTextParagraphs()) {
      if (!paragraph) continue;
      for (const CaptionTextParagraph::SpanPtr& span : paragraph->CaptionTextSpans()) {
        if (!span) continue;
        if (level == 2) {
          PrefetchObject(*span);
        } else {
          PrefetchBytes(span->SpanText().data(), span->SpanText().size() * sizeof(char16_t));
        }
      }
    }
  }
}

// Drops the reference to the caption before `at`, which the walk no longer reads, while its
// count is still in the cache: released with the whole vector at the end, every count
// would be read from memory once more.
void ReleasePassed(CaptionList::CaptionVector& captions, std::size_t at) {
  if (at > 0) captions[at - 1].reset();
}

// Longest row the commands from `from` draw, in cells, as a decoder's pen moves. The pen only
// moves left at a PAC or a backspace, so the longest row is looked at there and at the end.
int RowLength(const Caption608Commands& commands, std::size_t from) {
  int column = 0;
  int longest = 0;
  const Caption608Command* const end = commands.data() + commands.size();
  for (const Caption608Command* c = commands.data() + from; c != end; ++c) {
    if (c->mKind == Caption608Command::kKind_Character) {
      ++column;
    } else if (c->mKind == Caption608Command::kKind_Text) {
      column += static_cast<int>(c->mLength);
    } else if (c->mKind == Caption608Command::kKind_PreambleAddressCode) {
      longest = std::max(longest, column);
      column = c->mPAC.mColor == kCaption608Color_White && !c->mPAC.mItalics ? c->mPAC.mColumn : 0;
    } else if (c->mCode >= kCaption608Code_TO1 && c->mCode <= kCaption608Code_TO3) {
      column += c->mCode - kCaption608Code_TO1 + 1;
    } else if (c->mCode == kCaption608Code_BS) {
      longest = std::max(longest, column);
      column = std::max(column - 1, 0);
    } else if (c->mCode >= kCaption608Code_MidRowFirst) {
      ++column;  // mid-row, background and attribute codes and transparent spaces take a cell
    }
  }
  return std::max(longest, column);
}

// Whether the frames from `frame` on are free and kept for no channel.
bool IsUnkept(const Caption608FieldMap& field, std::int64_t frame, std::int64_t count) {
  for (std::int64_t f = frame; f < frame + count; ++f) {
    if (f < 0 || !field.IsFree(f) || field.ReservedFor(f) >= 0) return false;
  }
  return true;
}

std::string TimeText(const TickTime& time) {
  std::ostringstream out;
  out << time;
  return out.str();
}

void LogCaptionProblem(const char* context, const Caption& caption, StreamFormat channel, const std::string& what) {
  kivcore::logging::LogLine(std::string(context) + ": " + kivcore::string::UTF16to8(GetShortStreamFormatLabel(channel)) +
                            " caption at " + TimeText(caption.GetBeginTime()) + " " + what);
}

}  // namespace

Caption608Pair Caption608Encoder::ControlPair(std::int32_t code, StreamFormat channel) {
  Caption608Pair word;
  bool spaceBefore = false;
  if (!Make608ControlCode(code, channel, word, spaceBefore)) return {k608NullByte, k608NullByte};
  return {With608OddParity(word.b1), With608OddParity(word.b2)};
}

Caption608Encoder::Caption608Encoder(const CaptionTrackList& tracks, const FrameRate& rate)
    : mTrackList(tracks),
      mFrameRate(EncodingRate(rate)),
      mTicksPerFrame(mFrameRate.GetTicksPerFrame()),
      mFirstWholeFrame(std::numeric_limits<std::int64_t>::min() / mTicksPerFrame),
      mLastWholeFrame(std::numeric_limits<std::int64_t>::max() / mTicksPerFrame) {
  for (std::size_t d = 0; d < 2; ++d) {
    const std::int64_t ticks = (d == 1 ? kLookBackSecondChannel : kLookBackFirstChannel).GetTicks();
    mLookBackWholeFrames[d] = ticks / mTicksPerFrame;
    mLookBackFrames[d] = ticks / mTicksPerFrame + (ticks % mTicksPerFrame != 0 ? 1 : 0);
  }
}

// As AlignToFrameCeil and ToFrame64 give it, in 64-bit steps: the tick count rounded up to
// a frame, except near the top of the range, where the aligned time stops at the largest
// tick count and so at the frame below it.
std::int64_t Caption608Encoder::FrameOf(const TickTime& time) const {
  const std::int64_t ticks = time.GetTicks();
  std::int64_t frame = ticks / mTicksPerFrame;  // rounded towards zero: up for a negative time
  if (ticks % mTicksPerFrame > 0) ++frame;
  return std::min(frame, mLastWholeFrame);
}

TickTime Caption608Encoder::TimeOf(std::int64_t frame) const {
  if (frame > mLastWholeFrame || frame < mFirstWholeFrame) return TickTime(frame, mFrameRate);  // saturates
  return TickTime(frame * mTicksPerFrame);
}

std::int64_t Caption608Encoder::LookBackFrames(StreamFormat channel) const {
  return mLookBackFrames[static_cast<std::size_t>(Get608DataChannel(channel))];
}

bool Caption608Encoder::Encode() {
  std::array<Caption608FieldMap, 2> fields;
  bool ok = true;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (!EncodeField(kChannels[2 * f], kChannels[2 * f + 1], fields[f])) ok = false;
  }
  mEncodedData.clear();
  mEncodedTimes.clear();
  mEncodedSamples.clear();
  if (mKeepSamples) {
    MergeFields(fields[0], fields[1], mEncodedTimes, mEncodedSamples);
  } else {
    MergeFields(fields[0], fields[1], mEncodedData);
  }
  return ok;
}

void Caption608Encoder::GetEncodedData(DataChunkVector& out) const {
  out.insert(out.end(), mEncodedData.begin(), mEncodedData.end());
}

void Caption608Encoder::TakeEncodedData(DataChunkVector& out) {
  if (out.empty()) {
    out.swap(mEncodedData);
  } else {
    out.insert(out.end(), std::make_move_iterator(mEncodedData.begin()), std::make_move_iterator(mEncodedData.end()));
  }
  mEncodedData.clear();
}

void Caption608Encoder::TakeEncodedSamples(std::vector<TickTime>& times, std::vector<Caption608Sample>& samples) {
  if (times.empty() && samples.empty()) {
    times.swap(mEncodedTimes);
    samples.swap(mEncodedSamples);
  } else {
    times.insert(times.end(), mEncodedTimes.begin(), mEncodedTimes.end());
    samples.insert(samples.end(), mEncodedSamples.begin(), mEncodedSamples.end());
  }
  mEncodedTimes.clear();
  mEncodedSamples.clear();
}

bool Caption608Encoder::EncodeChannel(StreamFormat channel, Caption608FieldMap& field) {
  const CaptionTrackList::CaptionListPtr list = mTrackList.GetCaptionList(channel);
  if (!list) return true;
  CaptionList::CaptionVector& captions = mCaptions;
  list->GetCaptions(captions);
  captions.erase(std::remove(captions.begin(), captions.end(), nullptr), captions.end());
  // A channel without captions has nothing to send; it does not stop the other channels.
  if (captions.empty()) return true;
  const CaptionPtr none;
  bool any = false;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const CaptionPtr& previous = i > 0 ? captions[i - 1] : none;
    const CaptionPtr& next = i + 1 < captions.size() ? captions[i + 1] : none;
    PrefetchAhead(captions, i);
    if (EncodeCaption(previous, captions[i], next, channel, field)) any = true;
    ReleasePassed(captions, i);
  }
  captions.clear();
  return any;
}

bool Caption608Encoder::EncodeField(StreamFormat first, StreamFormat second, Caption608FieldMap& field) {
  const std::array<StreamFormat, 2> channels{first, second};
  std::array<CaptionList::CaptionVector, 2> captions;
  std::array<bool, 2> any{true, true};
  for (std::size_t c = 0; c < 2; ++c) {
    const CaptionTrackList::CaptionListPtr list = mTrackList.GetCaptionList(channels[c]);
    if (!list) continue;
    list->GetCaptions(captions[c]);
    captions[c].erase(std::remove(captions[c].begin(), captions[c].end(), nullptr), captions[c].end());
    // A channel without captions has nothing to send; it does not stop the other channels.
    any[c] = captions[c].empty();
  }
  const bool shared = !captions[0].empty() && !captions[1].empty();
  std::array<std::vector<KeptFrames>, 2> kept;
  if (shared) KeepFrames(captions, field, kept);
  // Caption by caption in the order they begin, so that each channel's data goes around
  // the other's near its own captions rather than after the other's whole programme.
  const CaptionPtr none;
  std::array<std::size_t, 2> i{0, 0};
  while (i[0] < captions[0].size() || i[1] < captions[1].size()) {
    std::size_t c = i[0] < captions[0].size() ? 0 : 1;
    if (c == 0 && i[1] < captions[1].size() &&
        captions[1][i[1]]->GetBeginTime() < captions[0][i[0]]->GetBeginTime()) {
      c = 1;
    }
    const CaptionList::CaptionVector& list = captions[c];
    const std::size_t at = i[c]++;
    const CaptionPtr& previous = at > 0 ? list[at - 1] : none;
    const CaptionPtr& next = at + 1 < list.size() ? list[at + 1] : none;
    if (shared) {
      for (std::int64_t frame : kept[c][at]) {
        if (frame != kNoFrame) field.Release(frame);
      }
      const auto shift = [](std::int64_t to, std::int64_t from) { return to == kNoFrame ? 0 : to - from; };
      mKeptShift = {shift(kept[c][at][0], FrameOf(list[at]->GetBeginTime())),
                    shift(kept[c][at][1], FrameOf(list[at]->GetEndTime()))};
    }
    PrefetchAhead(list, at);
    const bool encoded = EncodeCaption(previous, list[at], next, channels[c], field);
    mKeptShift = {};
    if (encoded) any[c] = true;
    ReleasePassed(captions[c], at);
  }
  return any[0] && any[1];
}

void Caption608Encoder::KeepFrames(const std::array<CaptionList::CaptionVector, 2>& captions, Caption608FieldMap& field,
                                   std::array<std::vector<KeptFrames>, 2>& kept) const {
  // A frame early rather than late: a time aligned up to the grid then stays within a frame
  // of the caption's own.
  const auto keep = [&field](std::size_t c, std::int64_t frame, std::int64_t count) {
    for (std::int64_t f : {frame, frame - 1, frame + 1}) {
      if (!IsUnkept(field, f, count)) continue;
      for (std::int64_t k = f; k < f + count; ++k) field.Reserve(k, static_cast<int>(c));
      return f;
    }
    return kNoFrame;
  };
  // Single display codes first, then the erase codes, then the two frames a paint-on caption
  // shows with (its first cell must follow a code of its own channel), which may take the
  // two before its begin.
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t c = 0; c < 2; ++c) {
      kept[c].resize(captions[c].size(), {kNoFrame, kNoFrame, kNoFrame});
      for (std::size_t i = 0; i < captions[c].size(); ++i) {
        const Caption& caption = *captions[c][i];
        const bool paintOn = caption.GetCaptionType() == kCaptionType_PaintOn;
        const std::int64_t begin = FrameOf(caption.GetBeginTime());
        KeptFrames& frames = kept[c][i];
        if (pass == 0 && !paintOn) frames[0] = keep(c, begin, 1);
        if (pass == 1) frames[1] = keep(c, FrameOf(caption.GetEndTime()), 1);
        if (pass == 2 && paintOn) {
          frames[2] = keep(c, begin - 1, 2);
          if (frames[2] == kNoFrame) frames[2] = MakeRoomForPaintOn(c, begin, kept[1 - c], field);
          if (frames[2] != kNoFrame) frames[0] = frames[2] + 1;
        }
      }
    }
  }
}

std::int64_t Caption608Encoder::MakeRoomForPaintOn(std::size_t channel, std::int64_t begin,
                                                  std::vector<KeptFrames>& others, Caption608FieldMap& field) const {
  // Two paint-on captions of a field beginning together: the other's first cell moves a
  // frame earlier, this one's goes a frame late.
  if (!IsUnkept(field, begin + 1, 1) || !IsUnkept(field, begin - 2, 1)) return kNoFrame;
  for (KeptFrames& other : others) {
    if (other[2] != begin - 1) continue;
    field.Release(begin);
    field.Reserve(begin - 2, static_cast<int>(1 - channel));
    other = {begin - 1, other[1], begin - 2};
    field.Reserve(begin, static_cast<int>(channel));
    field.Reserve(begin + 1, static_cast<int>(channel));
    return begin;
  }
  return kNoFrame;
}

bool Caption608Encoder::EncodeCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                      StreamFormat channel, Caption608FieldMap& field) {
  if (!caption || caption->GetNumParagraphs() == 0) return true;
  // The caption's mode code takes the field back from the other channel before characters.
  const CaptionType type = caption->GetCaptionType();
  mReselect = ControlPair(type == kCaptionType_PopOn     ? kCaption608Code_RCL
                          : type == kCaptionType_PaintOn ? kCaption608Code_RDC
                                                         : RollUpCode(type),
                          channel);
  switch (caption->GetCaptionType()) {
    case kCaptionType_PopOn: return EncodePopOnCaption(previous, caption, next, channel, field);
    case kCaptionType_RollUp2:
    case kCaptionType_RollUp3:
    case kCaptionType_RollUp4: return EncodeRollUpCaption(previous, caption, next, channel, field);
    case kCaptionType_PaintOn: return EncodePaintOnCaption(previous, caption, next, channel, field);
  }
  return false;
}

Caption608Encoder::CaptionFrames Caption608Encoder::GetCaptionFrames(const CaptionPtr& previous, const Caption& caption,
                                                                     const CaptionPtr& next) const {
  CaptionFrames frames;
  frames.previousEnd = previous ? FrameOf(previous->GetEndTime()) : 0;
  frames.begin = FrameOf(caption.GetBeginTime()) + mKeptShift.begin;
  frames.end = std::max(FrameOf(caption.GetEndTime()) + mKeptShift.end, frames.begin + 1);
  frames.nextBegin = FrameOf(next ? next->GetBeginTime() : kCaptionList_OpenEndTime);
  frames.display = previous && frames.previousEnd > frames.begin ? frames.previousEnd : frames.begin;
  return frames;
}

void Caption608Encoder::StartCaption() {
  mLongestRow = 0;
  mCommands.clear();
}

void Caption608Encoder::AppendParagraph(const CaptionTextParagraph& paragraph, Caption608Commands& commands) {
  const std::size_t from = commands.size();
  ParagraphToCommands(paragraph, commands, -1);
  mLongestRow = std::max(mLongestRow, RowLength(commands, from));
}

void Caption608Encoder::FinishCaption(const Caption& caption, StreamFormat channel) {
  if (mLongestRow <= k608Columns) return;
  ++mCaptionsWithLongRows;
  LogCaptionProblem("kivcaptioning::Caption608Encoder::EncodeCaption", caption, channel,
                    "has a row of " + std::to_string(mLongestRow) + " cells; a decoder shows " +
                        std::to_string(k608Columns) + " and overwrites the last with the rest");
}

bool Caption608Encoder::LeaveOut(const Caption& caption, StreamFormat channel, const char* reason) {
  ++mCaptionsLeftOut;
  LogCaptionProblem("kivcaptioning::Caption608Encoder::EncodeCaption", caption, channel,
                    std::string("left out: ") + reason);
  return false;
}

bool Caption608Encoder::EncodePopOnCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                           const CaptionPtr& next, StreamFormat channel, Caption608FieldMap& field) {
  if (caption->IsEmpty(true)) return true;
  const CaptionFrames t = GetCaptionFrames(previous, *caption, next);

  StartCaption();
  mCommands.push_back(Caption608Command::Control(kCaption608Code_RCL));
  mCommands.push_back(Caption608Command::Control(kCaption608Code_ENM));
  RowsOf(*caption, mRows);
  for (const CaptionTextParagraph* row : mRows) AppendParagraph(*row, mCommands);
  if (!previous) mCommands.push_back(Caption608Command::Control(kCaption608Code_EDM));
  CommandsToDataChunks(channel, mCommands, mLoad);
  mShow.assign(1, ControlPair(kCaption608Code_EOC, channel));

  std::int64_t eoc =
      FindStartTime(channel, static_cast<std::int64_t>(mLoad.size()), t.previousEnd, t.display, t.end - 1, field);
  bool late = false;
  if (eoc != t.display && IsPopOn(previous) && t.previousEnd >= t.begin) {
    // This caption shows late: clear the previous one at its end.
    InsertEraseDisplayedMemory(channel, t.previousEnd, field);
    if (eoc != kNoFrame) ++eoc;
    late = true;
  }
  if (eoc == kNoFrame || (late && eoc >= t.end)) {
    return LeaveOut(*caption, channel, "no room for its data before its end");
  }
  std::int64_t latest = kNoFrame;
  if (!PlaceWhole(channel, mLoad, mShow, eoc, std::max(eoc, t.end - 1), field, latest)) {
    return LeaveOut(*caption, channel, "its data does not fit within the look-back before its end");
  }
  if (!(IsPopOn(next) && t.nextBegin <= t.end)) InsertEraseDisplayedMemory(channel, t.end, field);
  FinishCaption(*caption, channel);
  return true;
}

bool Caption608Encoder::EncodeRollUpCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                            const CaptionPtr& next, StreamFormat channel, Caption608FieldMap& field) {
  return EncodeRowByRow(previous, caption, next, channel, field, true);
}

bool Caption608Encoder::EncodePaintOnCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                             const CaptionPtr& next, StreamFormat channel, Caption608FieldMap& field) {
  return EncodeRowByRow(previous, caption, next, channel, field, false);
}

bool Caption608Encoder::EncodeRowByRow(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                       StreamFormat channel, Caption608FieldMap& field, bool rollUp) {
  if (caption->IsEmpty(true)) return true;
  const CaptionFrames t = GetCaptionFrames(previous, *caption, next);
  RowsOf(*caption, mRows);

  StartCaption();
  std::int64_t latest = kNoFrame;
  if (!mRows.empty()) {
    if (rollUp) {
      // The mode code goes before the display time, the first row from it.
      mCommands.push_back(Caption608Command::Control(RollUpCode(caption->GetCaptionType())));
      if (!previous) mCommands.push_back(Caption608Command::Control(kCaption608Code_EDM));
      CommandsToDataChunks(channel, mCommands, mLoad);
      mCommands.clear();
      mCommands.push_back(Caption608Command::Control(kCaption608Code_CR));
      AppendParagraph(*mRows.front(), mCommands);
      CommandsToDataChunks(channel, mCommands, mShow);
    } else {
      // The mode code, and the row addressing where the gap after the previous caption
      // allows, go before the display time; the text from it.
      mCommands.push_back(Caption608Command::Control(kCaption608Code_RDC));
      AppendParagraph(*mRows.front(), mCommands);
      const std::int64_t limit = previous ? t.display - t.previousEnd : std::numeric_limits<std::int64_t>::max();
      SplitPaintOnCommands(channel, limit, mCommands, mLoad, mShow);
    }
    const std::int64_t display = std::max(t.display, static_cast<std::int64_t>(mLoad.size()));
    if (!PlaceWhole(channel, mLoad, mShow, display, t.end - 1, field, latest)) {
      return LeaveOut(*caption, channel, "its data does not fit within the look-back before its end");
    }
  }
  PlaceFurtherRows(*caption, mRows, rollUp, channel, field, latest);
  // A next pop-on caption that begins by this end takes over the screen itself, and so does
  // a next roll-up caption after a roll-up one.
  const bool nextTakesOver = next && t.nextBegin <= t.end &&
                             (IsPopOn(next) || (rollUp && next->GetCaptionType() != kCaptionType_PaintOn));
  if (!nextTakesOver) InsertEraseDisplayedMemory(channel, t.end, field);
  FinishCaption(*caption, channel);
  return true;
}

void Caption608Encoder::PlaceFurtherRows(const Caption& caption, const Rows& rows, bool withCR, StreamFormat channel,
                                         Caption608FieldMap& field, std::int64_t& latest) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    mCommands.clear();
    if (withCR) mCommands.push_back(Caption608Command::Control(kCaption608Code_CR));
    AppendParagraph(*rows[i], mCommands);
    CommandsToDataChunks(channel, mCommands, mShow);
    // Right after this caption's own data, not after another channel's in the same field.
    const std::int64_t from = latest != kNoFrame ? latest + 1 : FrameOf(caption.GetBeginTime());
    static_cast<void>(MergeDataChunk(channel, {}, mShow, from, field, latest));
  }
}

std::int64_t Caption608Encoder::FindStartTime(StreamFormat channel, std::int64_t count, std::int64_t previousEnd,
                                              std::int64_t display, std::int64_t limit,
                                              const Caption608FieldMap& field) const {
  constexpr bool kFree = true;
  constexpr bool kTaken = false;
  if (count <= 0) return display;
  const int d = Get608DataChannel(channel);
  if (field.HoldsDataChannel(1 - d)) return FindSharedStartTime(d, count, previousEnd, display, limit, field);
  const auto n = static_cast<std::size_t>(count);
  const std::int64_t lookBack = mLookBackWholeFrames[static_cast<std::size_t>(Get608DataChannel(channel))];
  const std::int64_t low = std::max<std::int64_t>(0, display - count - lookBack);
  // Back from the display time: the load fits before it unless the walk meets three frames
  // taken by the previous caption first (taken frames after its end are passed over).
  const std::int64_t clashHigh = std::min(display - 1, previousEnd);
  const std::int64_t last = field.FindNthDown(display - 1, low, n, kFree);
  if (last != kNoFrame && (clashHigh < last || field.Count(last, clashHigh, kTaken) < 3)) return display;
  const std::int64_t thirdClash = clashHigh >= low ? field.FindNthDown(clashHigh, low, 3, kTaken) : kNoFrame;
  const std::size_t found = field.Count(thirdClash != kNoFrame ? thirdClash + 1 : low, display - 1, kFree);
  // Forwards, the free frames from the display time on count too: the end-of-caption code
  // follows the last one needed.
  if (limit <= display) return kNoFrame;
  const std::int64_t frame = field.FindNthUp(display, limit - 1, n - found, kFree);
  return frame == kNoFrame ? kNoFrame : frame + 1;
}

bool Caption608Encoder::MergeDataChunk(StreamFormat channel, const Caption608Pairs& before, const Caption608Pairs& after,
                                       std::int64_t frame, Caption608FieldMap& field, std::int64_t& latest) {
  constexpr bool kFree = true;
  if (before.empty() && after.empty()) return true;
  std::int64_t t0 = frame - 1;
  if (!before.empty()) {
    const std::int64_t start = t0 - static_cast<std::int64_t>(before.size() - 1);
    if (start < 0) t0 -= start;
  }
  const int d = Get608DataChannel(channel);
  if (field.HoldsDataChannel(1 - d)) return MergeShared(d, before, after, t0, field, latest);
  std::int64_t last = kNoFrame;
  if (!before.empty()) {
    // The walk back takes the free frames below t0 in turn and gives up once it has passed
    // over as many taken frames as the look-back allows, or below frame 0: so the pairs fit
    // when the lowest frame they need leaves fewer taken frames than that above it. Nothing
    // is placed unless they all fit.
    const auto n = static_cast<std::int64_t>(before.size());
    const std::int64_t lowest = std::max<std::int64_t>(0, t0 + 2 - n - LookBackFrames(channel));
    if (t0 < lowest) return false;
    const std::int64_t first = field.FindNthDown(t0, lowest, before.size(), kFree);
    if (first == kNoFrame) return false;
    last = field.FillFree(first, before.data(), before.size(), d);
  }
  if (!after.empty()) last = field.FillFree(t0 + 1, after.data(), after.size(), d);
  latest = last;
  return true;
}

bool Caption608Encoder::PlaceWhole(StreamFormat channel, const Caption608Pairs& before, const Caption608Pairs& after,
                                   std::int64_t frame, std::int64_t lastFrame, Caption608FieldMap& field,
                                   std::int64_t& latest) {
  for (std::int64_t t = frame;; ++t) {
    if (MergeDataChunk(channel, before, after, t, field, latest)) return true;
    if (t >= lastFrame) return false;
  }
}

bool Caption608Encoder::InsertEraseDisplayedMemory(StreamFormat channel, std::int64_t frame, Caption608FieldMap& field) {
  mPairs.assign(1, ControlPair(kCaption608Code_EDM, channel));
  std::int64_t latest = kNoFrame;
  static_cast<void>(MergeDataChunk(channel, {}, mPairs, frame, field, latest));
  return true;
}

void Caption608Encoder::MergeFields(const Caption608FieldMap& field1, const Caption608FieldMap& field2,
                                    DataChunkVector& out) const {
  out.reserve(out.size() + std::max(field1.Size(), field2.Size()));
  Caption608FieldMap::ForEachUsedFrame(field1, field2, [&](std::int64_t frame, Caption608Pair a, Caption608Pair b) {
    out.push_back(Make608SampleChunk(TimeOf(frame), {a.b1, a.b2, b.b1, b.b2}));
  });
}

void Caption608Encoder::MergeFields(const Caption608FieldMap& field1, const Caption608FieldMap& field2,
                                    std::vector<TickTime>& times, std::vector<Caption608Sample>& samples) const {
  // Counted first, so that the records are written through plain pointers: the bytes of a
  // sample may alias anything, and through the vectors each one would make the compiler
  // load their ends again.
  std::size_t count = 0;
  Caption608FieldMap::ForEachUsedWord(
      field1, field2, [&count](std::int64_t, std::uint64_t usedA, std::uint64_t usedB, const auto*, const auto*) {
        count += static_cast<std::size_t>(Caption608FieldMap::CountBits(usedA | usedB));
      });
  const std::size_t at = times.size();
  times.resize(at + count);
  samples.resize(at + count);
  TickTime* time = times.data() + at;
  Caption608Sample* sample = samples.data() + at;
  Caption608FieldMap::ForEachUsedWord(field1, field2, [&](std::int64_t base, std::uint64_t usedA, std::uint64_t usedB,
                                                          const Caption608Pair* pairsA, const Caption608Pair* pairsB) {
    // Only near the ends of the tick range does a frame's time need the saturating form.
    const bool plain = base >= mFirstWholeFrame && base + 63 <= mLastWholeFrame;
    constexpr Caption608Pair kNull{k608NullByte, k608NullByte};
    for (std::uint64_t used = usedA | usedB; used != 0; used &= used - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(used));
      const std::int64_t frame = base + static_cast<std::int64_t>(bit);
      *time++ = plain ? TickTime(frame * mTicksPerFrame) : TimeOf(frame);
      const Caption608Pair a = (usedA >> bit) & 1 ? pairsA[bit] : kNull;
      const Caption608Pair b = (usedB >> bit) & 1 ? pairsB[bit] : kNull;
      *sample++ = {a.b1, a.b2, b.b1, b.b2};
    }
  });
}

bool Encode608Captions(const CaptionTrackList& tracks, const FrameRate& rate, DataChunkVector& out) {
  Caption608Encoder encoder(tracks, rate);
  if (!encoder.Encode()) return false;
  encoder.TakeEncodedData(out);
  return true;
}

bool Encode608Samples(const CaptionTrackList& tracks, const FrameRate& rate, std::vector<TickTime>& times,
                      std::vector<Caption608Sample>& samples) {
  Caption608Encoder encoder(tracks, rate);
  encoder.KeepEncodedSamples();
  if (!encoder.Encode()) return false;
  encoder.TakeEncodedSamples(times, samples);
  return true;
}

}  // namespace kivcaptioning
