// The display model of any moment of a caption track: CEA data encoded around the time and
// played from a read point, the other formats laid out directly.
#include <optional>

#include "cea608/Caption608Codes.h"
#include "cea608/Caption608Decoder.h"
#include "cea708/Caption708Decoder.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "display/CaptionModelBuilders.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/CaptioningData.h"
#include "model/CatchAtBoundary.h"
#include "streams/CaptioningDataInternal.h"
#include "streams/ModelArguments.h"

namespace kivcaptioning {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;
using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;

namespace {

constexpr TickTime kOneTick{1};

// The bytes of `format` in one chunk: CEA-608 samples as they are (chunks are never changed
// once made), or taken out of a CEA-708 packet, or one service's data; null without them.
DataChunkPtr GetChunkDataForFormat(const EncodedStream& stream, StreamFormat format, const DataChunkPtr& source) {
  const StreamFormat streamFormat = stream.GetStreamFormat();
  if (IsCEA608(streamFormat) && IsCEA608(format)) return source->mData.empty() ? nullptr : source;
  if (!IsCEA708(streamFormat)) return nullptr;
  DataChunkPtr target(new DataChunk(source->mTime, BinaryData()));
  if (IsCEA608(format) && Carries608(stream.Get708Flavor())) {
    return Extract608CCFrom708Stream(source->mData, format, target->mData) ? target : nullptr;
  }
  if (IsCEA708(format) && Carries708(stream.Get708Flavor())) {
    Captioning708ServiceInfoMap serviceInfos;
    const CDPError result = Extract708ServiceDataFrom708Stream(source->mData, format, target->mData, serviceInfos);
    return result == kCDPError_None ? target : nullptr;
  }
  return nullptr;
}

// The data of `format` in the chunks from `start` to `time`, both included, in time order.
DataChunkVector GatherChunks(const EncodedStream& stream, StreamFormat format, const TickTime& start,
                             const TickTime& time) {
  DataChunkVector out;
  TickTime cursor = start - kOneTick;
  DataChunkPtr chunk;
  while (cursor < time && stream.GetNextDataChunk(cursor, chunk) && cursor <= time) {
    if (DataChunkPtr data = GetChunkDataForFormat(stream, format, chunk)) out.push_back(std::move(data));
  }
  return out;
}

// The CEA-608 decoder drops the second of two equal control pairs in a row. A decode that
// goes on from an earlier call starts without the pair before it, so a repeat whose first
// half that call played would act once more: it is taken out here.
class RepeatAcrossCalls {
 public:
  RepeatAcrossCalls(const EncodedStream& stream, StreamFormat format)
      : mStream(stream), mFormat(format), mField(2 * static_cast<std::size_t>(Get608FieldIndex(format))) {}

  // The pair the decoder would drop next after the chunks from `readPoint` to `shown`: the
  // last pair of the channel's field when it ends a run of equal repeatable pairs of odd
  // length (within the chunks played since the read point, as a fresh decode counts).
  std::optional<Caption608Pair> Pending(const TickTime& readPoint, const TickTime& shown) const {
    std::optional<Caption608Pair> last;
    int run = 0;
    TickTime cursor = shown + kOneTick;
    DataChunkPtr chunk;
    while (mStream.GetPreviousDataChunk(cursor, chunk) && cursor >= readPoint) {
      const DataChunkPtr data = GetChunkDataForFormat(mStream, mFormat, chunk);
      if (!data) continue;
      if (!IsSampleChunk(*data)) return std::nullopt;
      for (std::size_t sample = data->mData.size(); sample > 0;) {
        sample -= kSampleBytes;
        const Caption608Pair pair = PairAt(*data, sample);
        if (pair == Caption608Pair{}) continue;
        if (!last) {
          if (!Uses608RepeatRule(Classify608Pair(pair.b1, pair.b2))) return std::nullopt;
          last = pair;
        } else if (pair != *last) {
          return run % 2 ? last : std::nullopt;
        }
        ++run;
      }
    }
    return run % 2 ? last : std::nullopt;
  }

  // Nulls `pending` where it is the first pair of the field in the chunks.
  void DropRepeat(const Caption608Pair& pending, DataChunkVector& chunks) const {
    for (DataChunkPtr& chunk : chunks) {
      if (!IsSampleChunk(*chunk)) return;
      for (std::size_t sample = 0; sample < chunk->mData.size(); sample += kSampleBytes) {
        const Caption608Pair pair = PairAt(*chunk, sample);
        if (pair == Caption608Pair{}) continue;
        if (pair == pending) {
          DataChunkPtr copy(new DataChunk(*chunk));
          copy->mData[sample + mField] = k608NullByte;
          copy->mData[sample + mField + 1] = k608NullByte;
          chunk = std::move(copy);
        }
        return;
      }
    }
  }

 private:
  static constexpr std::size_t kSampleBytes = 4;
  static bool IsSampleChunk(const DataChunk& chunk) { return chunk.mData.size() == 4 || chunk.mData.size() == 8; }
  Caption608Pair PairAt(const DataChunk& chunk, std::size_t sample) const {
    return {Without608Parity(chunk.mData[sample + mField]), Without608Parity(chunk.mData[sample + mField + 1])};
  }

  const EncodedStream& mStream;
  StreamFormat mFormat;
  std::size_t mField;
};

// A model brought to an earlier time from another read point shows the same text, but the
// decoder memories it has swapped since differ: it is built again from this time's.
void PlayFromReadPoint(const CaptionTrackList& tracks, const FrameRate& rate, const TickTime& time, StreamFormat format,
                       const EncodedStream& scratch, ModelPtr& model) {
  const TickTime readPoint = FindModelDataReadPoint(tracks, format, time, rate);
  if (model && model->GetStreamFormat() == format && model->GetTimeOffset() < time &&
      FindModelDataReadPoint(tracks, format, model->GetTimeOffset(), rate) != readPoint) {
    model.reset();
  }
  GetModelFromDataInternal(scratch, time, format, readPoint, model);
}

}  // namespace

void GetModelFromDataInternal(const EncodedStream& stream, const TickTime& time, StreamFormat format,
                              const TickTime& readPoint, ModelPtr& model) {
  detail::CatchAtBoundary("kivcaptioning::GetModelFromDataInternal", [&] {
    TickTime start = readPoint;
    if (model && model->GetStreamFormat() == format) {
      const TickTime shown = model->GetTimeOffset();
      // A redraw of the same moment: its chunks have been played already.
      if (time == shown) return;
      if (shown < time && readPoint <= shown) {
        start = shown + kOneTick;
      } else {
        // Going back, or past the data the model was built from: what the screen showed
        // then is no start for this time.
        model.reset();
      }
    }
    DataChunkVector chunks = GatherChunks(stream, format, start, time);
    if (IsCEA608(format) && start != readPoint) {
      const RepeatAcrossCalls repeat(stream, format);
      if (const auto pending = repeat.Pending(readPoint, start - kOneTick)) repeat.DropRepeat(*pending, chunks);
    }
    const bool wide = stream.GetWideAspectRatio();
    if (IsCEA608(format)) {
      (void)Decode608DataIntoModel(chunks, format, model);
    } else if (IsCEA708(format)) {
      (void)Decode708DataIntoModel(chunks, format, wide, model);
    }
    if (!model) return;
    model->SetStreamFormat(format);
    model->SetMaxColumns(GetCaptionColumns(format, wide));
    model->SetTimeOffset(time);
  });
}

TickTime FindModelDataReadPoint(const CaptionTrackList& tracks, StreamFormat format, TickTime time,
                                const FrameRate& rate) {
  const auto list = tracks.GetCaptionList(format);
  return list ? list->GetEarliestChunkPos(4, time, rate) : TickTime(0);
}

void GetModelFromData(const CaptionTrackList& tracks, const FrameRate& rate, const TickTime& time, StreamFormat format,
                      ModelPtr& model, const kivcore::geom::RectT<int>& frame, int rows, int columns) {
  detail::CatchAtBoundary("kivcaptioning::GetModelFromData", [&] {
    detail::RefuseOversizedModelArguments(tracks, format, model, frame, rows, columns);
    if (IsCEA608(format)) {
      EncodedStream scratch;
      TickTime from, to;
      if (!Encode608AroundTime(tracks, rate, time, scratch, from, to)) return;
      PlayFromReadPoint(tracks, rate, time, format, scratch, model);
    } else if (IsCEA708(format)) {
      // A list written for the other screen width is shown at the host's.
      const auto list = tracks.GetCaptionList(format);
      const bool invertWide = list && list->GetMetadata().GetMaxCharactersInRow() != columns;
      EncodedStream scratch;
      std::uint8_t sequence = 0xFF;
      TickTime from, to;
      if (!Encode708AroundTime(tracks, rate, time, sequence, scratch, from, to, invertWide)) return;
      PlayFromReadPoint(tracks, rate, time, format, scratch, model);
    } else if (IsTeletext(format)) {
      GetModelFromTeletextCaptions(tracks, time, format, model, 0, 0);
    } else if (IsOpenEBUSubtitling(format) || IsAustralianCaption(format)) {
      GetModelFromTeletextCaptions(tracks, time, format, model, rows, columns);
    } else if (IsOpenCaptions(format)) {
      GetModelFromOpenCaptions(tracks, time, format, model, {frame.width, frame.height});
    }
  });
}

}  // namespace kivcaptioning
