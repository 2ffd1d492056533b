// The four caption channels of a stream decoded in one walk over its chunks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "cea608/Caption608Decoder.h"
#include "cea608/Caption608Walk.h"

namespace kivcaptioning {

namespace {
using kivmediatypes::TickTime;
}  // namespace

// The four caption channels decoded side by side. Each code is classified, and put to the
// repeat rule of its field, once; what the rule lets through is played to both channels of the
// field (a channel must see the other data channel's codes, which stop its text). A channel's
// decoder is made only when its field first carries a code of its own data channel or an XDS
// start: until then it has no current window, so text lands nowhere, and the other channel's
// codes only stop a text it has not got. A channel without data costs no decoder. Text pairs
// wait by field and are placed in one go, before the field's next code.
class Caption608ChannelDecoders {
 public:
  explicit Caption608ChannelDecoders(const TickTime& end) : mEnd(end) {}

  // False, at the first chunk that is no frame sample, when only samples are wanted.
  bool Play(const DataChunkVector& chunks, bool samplesOnly) {
    // The walk keeps each field's run to itself, where its count and time may stay in
    // registers; the field's own holds it while anything else is played.
    Caption608TextRun run0 = mFields[0].run;
    Caption608TextRun run1 = mFields[1].run;
    const bool played = ForEachChunk(chunks, [&](const DataChunk& chunk) {
      // A sample of one frame, nearly every chunk of a stream: field 1, then field 2.
      if (chunk.mData.size() == 4) [[likely]] {
        const std::uint8_t* bytes = chunk.mData.data();
        PlayPair<0>(run0, bytes[0], bytes[1], chunk.mTime);
        PlayPair<1>(run1, bytes[2], bytes[3], chunk.mTime);
        return true;
      }
      mFields[0].run = run0;
      mFields[1].run = run1;
      const bool more = PlayOtherChunk(chunk, samplesOnly);
      run0 = mFields[0].run;
      run1 = mFields[1].run;
      return more;
    });
    mFields[0].run = run0;
    mFields[1].run = run1;
    return played;
  }

  // The lists in channel order; a channel no pair reached has an empty one. last is the
  // time of the last chunk played, by which the captions still open end.
  void Finish(const TickTime& last, std::array<std::shared_ptr<CaptionList>, 4>& lists) {
    for (Field& field : mFields) {
      if (!field.run.IsEmpty()) PlaceText(field);
    }
    for (int index = 0; index < kChannels; ++index) {
      std::optional<Caption608Decoder>& decoder = mDecoders[static_cast<std::size_t>(index)];
      std::shared_ptr<CaptionList>& list = lists[static_cast<std::size_t>(index)];
      if (decoder) {
        // As when the decoder saw every chunk.
        decoder->mChunkTime = last;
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

  // What the two channels of a field share: the decoders of its data channels (null until
  // made), the repeat rule, which both would keep alike, and the text pairs not yet played.
  // The decoders of one field see nothing of the other's, so a field's text may wait while
  // the other field's codes play.
  struct Field {
    std::array<Caption608Decoder*, 2> decoders{};
    Caption608RepeatRule repeatRule;
    Caption608TextRun run;
    Caption608TextRun::Buffer text;
  };

  // Any chunk but a sample of one frame, kept out of the walk over those.
  [[gnu::noinline]] bool PlayOtherChunk(const DataChunk& chunk, bool samplesOnly) {
    const std::uint8_t* bytes = chunk.mData.data();
    const std::size_t size = chunk.mData.size();
    const TickTime& time = chunk.mTime;
    if (size == 8) {
      for (std::size_t frame = 0; frame < size; frame += 4) {
        PlayPair<0>(mFields[0].run, bytes[frame], bytes[frame + 1], time);
        PlayPair<1>(mFields[1].run, bytes[frame + 2], bytes[frame + 3], time);
      }
      return true;
    }
    if (samplesOnly) return false;
    // The pairs of any other chunk are of no known field: each goes to both, as each
    // decoder alone plays it.
    for (std::size_t at = 0; at + 1 < size; at += 2) {
      PlayPair<0>(mFields[0].run, bytes[at], bytes[at + 1], time);
      PlayPair<1>(mFields[1].run, bytes[at], bytes[at + 1], time);
    }
    return true;
  }

  // A pair of the field as it comes, with or without parity; run is the field's. A text
  // pair waits in the run: it wakes no channel, and it makes the field's next code new to
  // the repeat rule, which the run being there tells when that code comes.
  template <int kField>
  [[gnu::always_inline]] void PlayPair(Caption608TextRun& run, std::uint8_t b1, std::uint8_t b2,
                                       const TickTime& time) {
    if (Is608NullPair(b1, b2)) return;
    Field& field = mFields[kField];
    if (Is608TextByte(b1)) [[likely]] {
      if (!run.HasRoom()) {
        field.run = run;
        PlaceText(field);
        run.Clear();
      }
      run.Append(field.text, b1, b2, time);
    } else {
      field.run = run;
      PlayCode<kField>(Without608Parity(b1), Without608Parity(b2), time);
      run.Clear();
    }
  }

  // A pair that is no text pair (parity removed) goes to both channels of the field, the
  // field's text before it, which leaves the run empty; a channel must see the other data
  // channel's codes, which stop its text.
  template <int kField>
  [[gnu::noinline]] void PlayCode(std::uint8_t b1, std::uint8_t b2, const TickTime& time) {
    Field& field = mFields[kField];
    if (!field.run.IsEmpty()) {
      PlaceText(field);
      field.repeatRule.Forget();
    }
    const Caption608PairClass type = Classify608Pair(b1, b2);
    if (!field.repeatRule.Admit({b1, b2}, type)) return;
    // A code of a data channel, or an XDS start for both, wakes a channel not yet decoded.
    if (((kWakingClasses >> static_cast<unsigned>(type)) & 1u) != 0) {
      const int dataChannel = Get608CodeDataChannel(b1);
      if (!field.decoders[static_cast<std::size_t>(dataChannel)]) Make(kField, dataChannel);
    } else if (type == Caption608PairClass::kXDS) {
      for (int dataChannel = 0; dataChannel < 2; ++dataChannel) {
        if (!field.decoders[static_cast<std::size_t>(dataChannel)]) Make(kField, dataChannel);
      }
    }
    for (Caption608Decoder* decoder : field.decoders) {
      if (!decoder) continue;
      decoder->mChunkTime = time;
      // Codes, nearly all of what comes here, skip the decoder's test for text.
      if (type == Caption608PairClass::kBasicCharacters) [[unlikely]] {
        decoder->PlayAdmittedPair(b1, b2, type);
      } else {
        decoder->PlayCode(b1, b2, type);
      }
    }
  }

  // The field's run, not empty, goes to both of its channels.
  void PlaceText(Field& field) {
    for (Caption608Decoder* decoder : field.decoders) {
      if (decoder) decoder->PlaceText(field.text.data(), field.run.Length(), field.run.Start());
    }
    field.run.Clear();
  }

  void Make(int fieldIndex, int dataChannel) {
    const int index = 2 * fieldIndex + dataChannel;
    std::optional<Caption608Decoder>& decoder = mDecoders[static_cast<std::size_t>(index)];
    const StreamFormat channel = ChannelOf(index);
    decoder.emplace();
    decoder->SetModel(Create608Model(channel));
    decoder->SetChannel(channel);
    decoder->SetEndTime(mEnd);
    mFields[static_cast<std::size_t>(fieldIndex)].decoders[static_cast<std::size_t>(dataChannel)] = &*decoder;
  }

  TickTime mEnd;
  std::array<std::optional<Caption608Decoder>, kChannels> mDecoders;
  std::array<Field, 2> mFields;
};

bool Decode608CaptionChannels(const DataChunkVector& chunks, const TickTime& end,
                              std::array<std::shared_ptr<CaptionList>, 4>& lists, bool samplesOnly) {
  Caption608ChannelDecoders decoders(end);
  if (!decoders.Play(chunks, samplesOnly)) return false;
  // Only a walk that played a chunk can have made a decoder.
  const TickTime* last = Last608ChunkTime(chunks);
  decoders.Finish(last ? *last : TickTime(), lists);
  return true;
}

}  // namespace kivcaptioning
