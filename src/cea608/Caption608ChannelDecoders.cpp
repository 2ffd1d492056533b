// The four caption channels of a stream decoded in one walk over its chunks.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "cea608/Caption608Decoder.h"
#include "cea608/Caption608Walk.h"

namespace kivcaptioning {

namespace {
using kivmediatypes::TickTime;
}  // namespace

// The four caption channels decoded side by side. Each pair is classified, and put to the
// repeat rule of its field, once; what the rule lets through is played to both channels of the
// field (a channel must see the other data channel's codes, which stop its text). A channel's
// decoder is made only when its field first carries a code of its own data channel or an XDS
// start: until then it has no current window, so text lands nowhere, and the other channel's
// codes only stop a text it has not got. A channel without data costs no decoder.
class Caption608ChannelDecoders {
 public:
  explicit Caption608ChannelDecoders(const TickTime& end) : mEnd(end) {}

  // False, at the first chunk that is no frame sample, when only samples are wanted.
  bool Play(const DataChunkVector& chunks, bool samplesOnly) {
    return ForEachChunk(chunks, [this, samplesOnly](const DataChunk& chunk) {
      if (samplesOnly && !Is608Sample(chunk.mData)) return false;
      mLastTime = &chunk.mTime;
      ForEach608Pair(chunk.mData, [this, &chunk](int field, std::uint8_t b1, std::uint8_t b2) {
        if (Is608NullPair(b1, b2)) return;
        b1 = Without608Parity(b1);
        b2 = Without608Parity(b2);
        // Text of a known field, most of what is not null: no code family starts at 0x20 or
        // above.
        if (b1 >= 0x20 && field >= 0) [[likely]] {
          AddText(field, b1, b2, chunk.mTime);
        } else {
          PlayToFields(field, b1, b2, chunk.mTime);
        }
      });
      return true;
    });
  }

  // The lists in channel order; a channel no pair reached has an empty one.
  void Finish(std::array<std::shared_ptr<CaptionList>, 4>& lists) {
    for (int field = 0; field < 2; ++field) PlaceText(field);
    for (int index = 0; index < kChannels; ++index) {
      std::optional<Caption608Decoder>& decoder = mDecoders[static_cast<std::size_t>(index)];
      std::shared_ptr<CaptionList>& list = lists[static_cast<std::size_t>(index)];
      if (decoder) {
        // The captions still open end by the last chunk, as when the decoder saw every chunk.
        decoder->mChunkTime = *mLastTime;
        list = decoder->FinishChannelCaptions();
      } else {
        list = std::make_shared<CaptionList>();
        list->SetStreamFormat(ChannelOf(index));
      }
    }
  }

 private:
  static constexpr int kChannels = 4;
  // The classes of codes that name a data channel.
  static constexpr unsigned kWakingClasses = 1u << static_cast<unsigned>(Caption608PairClass::kMidRow) |
                                             1u << static_cast<unsigned>(Caption608PairClass::kControl) |
                                             1u << static_cast<unsigned>(Caption608PairClass::kSpecialCharacter) |
                                             1u << static_cast<unsigned>(Caption608PairClass::kAttribute) |
                                             1u << static_cast<unsigned>(Caption608PairClass::kExtendedCharacter) |
                                             1u << static_cast<unsigned>(Caption608PairClass::kPreambleAddress);
  // CC1, CC2, CC3, CC4: the field, then the data channel.
  static StreamFormat ChannelOf(int index) { return Get608CaptionChannel(index / 2, index % 2); }

  // A pair of any class, of a field or of no known field, which goes to every channel as each
  // decoder alone plays it.
  [[gnu::noinline]] void PlayToFields(int field, std::uint8_t b1, std::uint8_t b2, const TickTime& time) {
    const Caption608PairClass type = Classify608Pair(b1, b2);
    const int last = field < 0 ? 1 : field;
    for (int f = field < 0 ? 0 : field; f <= last; ++f) {
      if (type == Caption608PairClass::kBasicCharacters && b1 >= 0x20) {
        AddText(f, b1, b2, time);
      } else {
        PlaceText(f);
        PlayToField(f, b1, b2, type);
      }
    }
  }

  void PlayToField(int field, std::uint8_t b1, std::uint8_t b2, Caption608PairClass type) {
    if (!mRepeatRules[static_cast<std::size_t>(field)].Admit({b1, b2}, type)) return;
    std::optional<Caption608Decoder>* decoders = &mDecoders[static_cast<std::size_t>(2 * field)];
    // A code of a data channel, or an XDS start for both, wakes a channel not yet decoded.
    if (((kWakingClasses >> static_cast<unsigned>(type)) & 1u) != 0) {
      const int dataChannel = Get608CodeDataChannel(b1);
      if (!decoders[dataChannel]) Make(2 * field + dataChannel);
    } else if (type == Caption608PairClass::kXDS) {
      for (int dataChannel = 0; dataChannel < 2; ++dataChannel) {
        if (!decoders[dataChannel]) Make(2 * field + dataChannel);
      }
    }
    for (int dataChannel = 0; dataChannel < 2; ++dataChannel) {
      if (std::optional<Caption608Decoder>& decoder = decoders[dataChannel]) {
        decoder->mChunkTime = *mLastTime;
        decoder->PlayAdmittedPair(b1, b2, type);
      }
    }
  }

  // A text pair of the field waits in the field's run; it wakes no channel.
  void AddText(int field, std::uint8_t b1, std::uint8_t b2, const TickTime& time) {
    mRepeatRules[static_cast<std::size_t>(field)].Forget();
    Caption608TextRun& run = mTextRuns[static_cast<std::size_t>(field)];
    if (!run.HasRoom()) PlaceText(field);
    run.Append(b1, b2, time);
  }

  // The field's run goes to both of its channels before anything else of the field is played.
  void PlaceText(int field) {
    Caption608TextRun& run = mTextRuns[static_cast<std::size_t>(field)];
    if (run.IsEmpty()) return;
    for (int dataChannel = 0; dataChannel < 2; ++dataChannel) {
      if (std::optional<Caption608Decoder>& decoder = mDecoders[static_cast<std::size_t>(2 * field + dataChannel)]) {
        decoder->PlaceText(run.Text(), run.Length(), run.Start());
      }
    }
    run.Clear();
  }

  void Make(int index) {
    std::optional<Caption608Decoder>& decoder = mDecoders[static_cast<std::size_t>(index)];
    const StreamFormat channel = ChannelOf(index);
    decoder.emplace();
    decoder->SetModel(Create608Model(channel));
    decoder->SetChannel(channel);
    decoder->SetEndTime(mEnd);
  }

  TickTime mEnd;
  const TickTime* mLastTime = nullptr;
  std::array<std::optional<Caption608Decoder>, kChannels> mDecoders;
  // One for each field: the two decoders of a field would keep the same one.
  std::array<Caption608RepeatRule, 2> mRepeatRules;
  // The text pairs of each field not yet played. The decoders of one field see nothing of
  // the other's, so a field's text may wait while the other field's codes play.
  std::array<Caption608TextRun::Buffer, 2> mTexts;
  std::array<Caption608TextRun, 2> mTextRuns{Caption608TextRun(mTexts[0]), Caption608TextRun(mTexts[1])};
};

bool Decode608CaptionChannels(const DataChunkVector& chunks, const TickTime& end,
                              std::array<std::shared_ptr<CaptionList>, 4>& lists, bool samplesOnly) {
  Caption608ChannelDecoders decoders(end);
  if (!decoders.Play(chunks, samplesOnly)) return false;
  decoders.Finish(lists);
  return true;
}

}  // namespace kivcaptioning
