#pragma once
// The data chunks of one caption stream in time order, with the stream's format and what
// its CEA-708 packets were seen to carry. Copies share the chunk objects, never their
// bytes.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivcore/RefCountedObject.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

namespace detail {
struct EncodedStreamAccess;
}

// How much decoding from a chunk's time reproduces the screen.
using ResetWeight = std::int32_t;

class KIVCAPTIONING_API EncodedStream : public kivcore::utility::RefCountedObject {
 public:
  // What a CEA-708 stream's packets carry; it only rises, as chunks show more.
  enum DataFormat708Flavor : std::int32_t {
    kDataFormat708Flavor_None = 0,
    kDataFormat708Flavor_608Only = 1,
    kDataFormat708Flavor_708Only = 2,
    kDataFormat708Flavor_608And708 = 3,
  };

  // Copies share the chunk objects and start with a reference count of their own.
  EncodedStream() = default;
  EncodedStream(const EncodedStream& other);
  EncodedStream& operator=(const EncodedStream& other);
  ~EncodedStream() override;

  // Stores the format and adds the chunks: the first chunk for a time wins, also against
  // chunks already stored. An Australian format becomes OP-47 when the first chunk is
  // OP-47 data; CEA-708 chunks raise the flavour and the wide flag; a CEA-608 stream is
  // brought to two-field samples.
  void SetData(StreamFormat format, const DataChunkVector& chunks);
  // The same, taking over the caller's references: `chunks` is left empty.
  void SetData(StreamFormat format, DataChunkVector&& chunks);
  // Removes every chunk; the format, flavour and wide flag stay.
  void ClearData();
  // Keeps the chunks with begin <= time < end.
  void ConstrainData(const kivmediatypes::TickTime& begin, const kivmediatypes::TickTime& end);

  // Appends every chunk in time order.
  void GetData(DataChunkVector& out) const;
  // The chunk stored at exactly `time`.
  bool GetDataChunk(const kivmediatypes::TickTime& time, DataChunkPtr& out) const;
  // The first chunk after `time`, which becomes its time; +360000 s when there is none.
  bool GetNextDataChunk(kivmediatypes::TickTime& time, DataChunkPtr& out) const;
  // The last chunk before `time`, which becomes its time; -360000 s when there is none.
  bool GetPreviousDataChunk(kivmediatypes::TickTime& time, DataChunkPtr& out) const;
  std::size_t GetNumberOfDataChunks() const { return mTimes.size(); }
  // The unset time (-400000 s) when there are no chunks.
  kivmediatypes::TickTime GetTimeOfFirstChunk() const;
  kivmediatypes::TickTime GetTimeOfLastChunk() const;

  StreamFormat GetStreamFormat() const { return mStreamFormat; }
  DataFormat708Flavor Get708Flavor() const { return m708Flavor; }
  bool GetWideAspectRatio() const { return mWideAspectRatio; }

  // Decoding. A new track list with a caption list for every CEA-608 channel, CEA-708
  // service or OP-47 stream that decodes to captions; a stream with chunks that decode to
  // none gives one empty list of its format. `progress` may be null; a stop keeps the lists
  // decoded so far.
  std::shared_ptr<CaptionTrackList> ConvertToCaptioningDataModel(kivcore::ProgressCallbacks* progress) const;
  // Where decoding must start for the screen of `format` at `time` to come out right. The
  // chunks are weighed once per format, on the first request, and again after the data
  // changes.
  kivmediatypes::TickTime FindResetPoint(const kivmediatypes::TickTime& time, StreamFormat format) const;

 private:
  friend struct detail::EncodedStreamAccess;
  using ResetTimeMap = std::map<kivmediatypes::TickTime, ResetWeight>;

  void Append608CaptionChannels(std::shared_ptr<CaptionTrackList>& tracks, kivcore::ProgressCallbacks* progress) const;
  void Append708ServiceStreams(std::shared_ptr<CaptionTrackList>& tracks, kivcore::ProgressCallbacks* progress) const;
  void AppendOP47CaptionStream(std::shared_ptr<CaptionTrackList>& tracks, kivcore::ProgressCallbacks* progress) const;
  // The chunks that carry CEA-608 data, brought to two-field samples. Every channel takes its
  // own from the same chunks, so one walk serves them all. The stream's own chunks when they
  // are all samples already, else `scratch`, which then holds them.
  const DataChunkVector& Demux608Data(DataChunkVector& scratch) const;
  // The service's data, one chunk per packet that carries it, and the service's description
  // from the first packet that has one (the outputs stay as they are without one).
  void Demux708Data(StreamFormat service, DataChunkVector& out, bool& wide, bool& easyReader,
                    CaptioningLanguageCode& language) const;
  kivmediatypes::TickTime FindResetPoint(const kivmediatypes::TickTime& time, const ResetTimeMap& weights) const;
  void PopulateResetTimeMap(StreamFormat format, ResetTimeMap& weights) const;

  // The reset points found so far belong to the chunks they were found in.
  void DataChanged() { mResetTimeMaps.clear(); }
  // Makes the chunks of samples stored as records; from then on the chunks alone hold the
  // data, as whoever is handed one may change it. Every operation that hands out, copies or
  // adds chunks calls it first.
  void MakeChunks() const {
    if (mHoldsSamples.load(std::memory_order_acquire)) MakeChunksOfSamples();
  }
  void MakeChunksOfSamples() const;
  // After the records changed, which only the non-const operations do.
  void SamplesChanged() { mHoldsSamples.store(!mSamples.empty(), std::memory_order_release); }

  // The chunks from `first` on, in any order, merged into the sorted ones before them; a
  // chunk whose time is already there is dropped (the earlier one wins).
  void MergeUnsorted(std::size_t first);
  // The place of the first chunk whose time is not before `time`.
  std::size_t FirstAtOrAfter(const kivmediatypes::TickTime& time) const {
    return static_cast<std::size_t>(std::lower_bound(mTimes.begin(), mTimes.end(), time) - mTimes.begin());
  }
  void Append(const kivmediatypes::TickTime& time, DataChunkPtr&& chunk) {
    mTimes.push_back(time);
    mDataChunks.push_back(std::move(chunk));
  }

  // The chunks in rising time, one per time, and beside them the times they were stored
  // under: no block per chunk, lookups search the times alone, and the chunks can be handed
  // to a decoder as they are.
  std::vector<kivmediatypes::TickTime> mTimes;
  // Either the chunks or, for a CEA-608 stream an encoder filled, the samples as plain
  // records beside the times, which become chunks only when a caller asks for one: a
  // programme has a chunk for nearly every frame, and most streams an encoder fills are
  // read as bytes or not at all. One of the two is empty.
  mutable DataChunkVector mDataChunks;
  mutable std::vector<Caption608Sample> mSamples;
  // Const operations may turn the records into chunks, and several threads may read one
  // stream at once: the flag says whether records are held, the lock guards the change.
  mutable std::atomic<bool> mHoldsSamples{false};
  mutable std::mutex mSamplesMutex;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  DataFormat708Flavor m708Flavor = kDataFormat708Flavor_None;
  bool mWideAspectRatio = false;
  // Reset points per stream format, filled on demand by the const reset-point search.
  mutable std::map<StreamFormat, ResetTimeMap> mResetTimeMaps;
};

}  // namespace kivcaptioning
