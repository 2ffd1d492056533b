// An encoded stream turned back into captions, per CEA-608 channel, per CEA-708 service or as
// one OP-47 stream, and the reset points from which decoding rebuilds the screen.
#include <algorithm>
#include <array>
#include <cstddef>

#include "cea608/Caption608Data.h"
#include "cea608/Caption608Decoder.h"
#include "cea708/Caption708Decoder.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/EncodedStream.h"
#include "model/CatchAtBoundary.h"
#include "streams/CaptioningDataInternal.h"
#include "teletext/OP47Decoder.h"

namespace kivcaptioning {

using kivcore::ProgressCallbacks;
using kivmediatypes::TickTime;

namespace {

// The decoders' captions end at most one frame after the last chunk.
constexpr TickTime k608FrameAfterLastChunk{8475667200LL};   // 29.97 frames per second
constexpr TickTime k708FrameAfterLastChunk{10594584000LL};  // 23.976 frames per second
// No reset point lies further back than the longest CEA-608 caption.
constexpr TickTime kLongestResetDistance{16 * kivmediatypes::kTicksPerSecond};
// The weight of a reset point the search steps back over.
constexpr ResetWeight kWeakResetPoint = 1;
constexpr int kMostWeakStepsBack = 4;

// One decoding family: begin and end of progress around the lists it decodes, and a stop
// asked before each.
template <std::size_t N, class DecodeOne>
void DecodeFamily(ProgressCallbacks* progress, StreamFormat family, const std::array<StreamFormat, N>& formats,
                  CaptionTrackList& tracks, DecodeOne decode) {
  if (progress) progress->BeginProgress(GetShortStreamFormatLabel(family));
  for (std::size_t index = 0; index < N; ++index) {
    if (progress && progress->IsCancelRequested()) break;
    std::shared_ptr<CaptionList> list;
    decode(formats[index], list);
    if (list && !list->IsEmpty()) tracks.InsertCaptionList(list, formats[index], false);
    if (progress) progress->UpdateProgress(static_cast<int>(index), static_cast<int>(N));
  }
  if (progress) progress->EndProgress();
}

DataChunkPtr EmptyChunk(const TickTime& time) { return DataChunkPtr(new DataChunk(time, BinaryData())); }

}  // namespace

std::shared_ptr<CaptionTrackList> EncodedStream::ConvertToCaptioningDataModel(ProgressCallbacks* progress) const {
  return detail::CatchAtBoundary("kivcaptioning::EncodedStream::ConvertToCaptioningDataModel",
                                 std::make_shared<CaptionTrackList>(), [&] {
                                   auto tracks = std::make_shared<CaptionTrackList>();
                                   if (IsCEA608(mStreamFormat)) {
                                     Append608CaptionChannels(tracks, progress);
                                   } else if (IsCEA708(mStreamFormat)) {
                                     if (Carries708(m708Flavor)) Append708ServiceStreams(tracks, progress);
                                     if (Carries608(m708Flavor)) Append608CaptionChannels(tracks, progress);
                                   } else if (mStreamFormat == kStreamFormat_OP_47) {
                                     AppendOP47CaptionStream(tracks, progress);
                                   }
                                   // A stream that holds data still shows up, as an empty list.
                                   if (!mTimes.empty() && tracks->IsEmpty()) {
                                     auto list = std::make_shared<CaptionList>();
                                     list->SetStreamFormat(mStreamFormat);
                                     tracks->InsertCaptionList(list, mStreamFormat, true);
                                   }
                                   return tracks;
                                 });
}

void EncodedStream::Append608CaptionChannels(std::shared_ptr<CaptionTrackList>& tracks,
                                             ProgressCallbacks* progress) const {
  if (!tracks) return;
  const TickTime end = GetTimeOfLastChunk() + k608FrameAfterLastChunk;
  // Every channel comes from one walk over the pairs, taken when the first channel is asked
  // for, so that a stop asked at once costs no walk; a later stop leaves out the lists after
  // it as before.
  std::array<std::shared_ptr<CaptionList>, k608CaptionChannels.size()> lists;
  bool decoded = false;
  DecodeFamily(progress, kStreamFormat_608_Any, k608CaptionChannels, *tracks,
               [&](StreamFormat channel, std::shared_ptr<CaptionList>& list) {
                 if (!decoded) {
                   // Samples kept as plain records become chunks here, as for any reader.
                   MakeChunks();
                   // A CEA-608 stream's chunks are frame samples unless another holder of a
                   // chunk changed it since: the walk itself finds out, and only then are they
                   // brought to samples and walked again.
                   if (!IsCEA608(mStreamFormat) || !Decode608CaptionChannels(mDataChunks, end, lists, true)) {
                     DataChunkVector scratch;
                     (void)Decode608CaptionChannels(Demux608Data(scratch), end, lists);
                   }
                   decoded = true;
                 }
                 // CC1, CC2, CC3, CC4: by field, then data channel.
                 list = std::move(lists[static_cast<std::size_t>(2 * Get608FieldIndex(channel) +
                                                                 Get608DataChannel(channel))]);
               });
}

void EncodedStream::Append708ServiceStreams(std::shared_ptr<CaptionTrackList>& tracks,
                                            ProgressCallbacks* progress) const {
  if (!tracks) return;
  const TickTime end = GetTimeOfLastChunk() + k708FrameAfterLastChunk;
  DecodeFamily(progress, kStreamFormat_708_Any, k708Services, *tracks,
               [&](StreamFormat service, std::shared_ptr<CaptionList>& list) {
                 bool wide = false, easyReader = false;
                 CaptioningLanguageCode language = kCaptioningLanguageCode_English;
                 DataChunkVector chunks;
                 Demux708Data(service, chunks, wide, easyReader, language);
                 Decode708ServiceCaptions(chunks, service, end, wide, easyReader, language, list);
               });
}

void EncodedStream::AppendOP47CaptionStream(std::shared_ptr<CaptionTrackList>& tracks,
                                            ProgressCallbacks* progress) const {
  if (!tracks) return;
  if (progress) progress->BeginProgress(GetShortStreamFormatLabel(kStreamFormat_OP_47));
  std::shared_ptr<CaptionList> list;
  DataChunkMap chunks;
  for (std::size_t i = 0; i < mTimes.size(); ++i) chunks.emplace_hint(chunks.end(), mTimes[i], mDataChunks[i]);
  OP47Decoder::DecodeOP47Stream(chunks, progress, list);
  if (list && !list->IsEmpty()) tracks->InsertCaptionList(list, kStreamFormat_OP_47, false);
  if (progress) progress->EndProgress();
}

const DataChunkVector& EncodedStream::Demux608Data(DataChunkVector& scratch) const {
  MakeChunks();
  scratch.clear();
  if (IsCEA608(mStreamFormat)) {
    // The stream brought its chunks to samples when it took them; only a chunk changed
    // since by whoever else holds it needs it again.
    const auto sample = [](const DataChunkPtr& chunk) {
      return chunk->mData.size() == 4 || chunk->mData.size() == 8;
    };
    if (std::all_of(mDataChunks.begin(), mDataChunks.end(), sample)) return mDataChunks;
    GetData(scratch);
  } else if (IsCEA708(mStreamFormat) && Carries608(m708Flavor)) {
    scratch.reserve(mDataChunks.size());
    for (std::size_t i = 0; i < mTimes.size(); ++i) {
      // A packet gives the pairs of both fields, whichever channel is asked for.
      DataChunkPtr pairs = EmptyChunk(mTimes[i]);
      if (Extract608CCFrom708Stream(mDataChunks[i]->mData, kStreamFormat_608_Any, pairs->mData)) {
        scratch.push_back(std::move(pairs));
      }
    }
  }
  Normalize608Data(scratch);
  return scratch;
}

void EncodedStream::Demux708Data(StreamFormat service, DataChunkVector& out, bool& wide, bool& easyReader,
                                 CaptioningLanguageCode& language) const {
  out.clear();
  if (!IsCEA708(mStreamFormat) || !Carries708(m708Flavor)) return;
  // Each packet read replaces what the map holds.
  Captioning708ServiceInfoMap serviceInfos;
  bool described = false;
  // A DTVCC packet that goes on past its chunk is read when it ends, into the data of the
  // chunk it began in (listed then if its own packets gave nothing).
  DTVCCPendingPacket pending;
  DataChunkPtr pendingChunk;
  bool pendingChunkListed = false;
  BinaryData unused;
  for (std::size_t i = 0; i < mTimes.size(); ++i) {
    const DataChunkPtr& chunk = mDataChunks[i];
    DataChunkPtr data = EmptyChunk(mTimes[i]);
    PendingPacketEnd pendingEnd = PendingPacketEnd::kGoesOn;
    const bool hadPending = !pending.bytes.empty();
    const CDPError result = Read708ServiceDataOfChunk(chunk->mData, service, pending,
                                                      pendingChunk ? pendingChunk->mData : unused, data->mData,
                                                      serviceInfos, pendingEnd);
    if (hadPending && pendingEnd != PendingPacketEnd::kGoesOn) {
      if (pendingEnd == PendingPacketEnd::kFound && pendingChunk && !pendingChunkListed) out.push_back(pendingChunk);
      pendingChunk.reset();
    }
    if (result == kCDPError_None) {
      out.push_back(data);
      const auto info = serviceInfos.find(service);
      if (!described && info != serviceInfos.end() && info->second) {
        wide = info->second->GetIsWideScreen();
        easyReader = info->second->GetEasyReader();
        language = info->second->GetLanguageCode();
        described = true;
      }
    }
    if (!pending.bytes.empty() && !pendingChunk) {
      pendingChunk = data;
      pendingChunkListed = result == kCDPError_None;
    }
  }
  // The stream ends within a packet: it ends with what it has.
  if (pendingChunk && Finish708PendingPacket(pending, service, pendingChunk->mData) == PendingPacketEnd::kFound &&
      !pendingChunkListed) {
    out.push_back(pendingChunk);
  }
}

TickTime EncodedStream::FindResetPoint(const TickTime& time, StreamFormat format) const {
  return detail::CatchAtBoundary("kivcaptioning::EncodedStream::FindResetPoint", TickTime(0), [&] {
    auto cached = mResetTimeMaps.find(format);
    if (cached == mResetTimeMaps.end()) {
      ResetTimeMap weights;
      PopulateResetTimeMap(format, weights);
      cached = mResetTimeMaps.emplace(format, std::move(weights)).first;
    }
    return FindResetPoint(time, cached->second);
  });
}

void EncodedStream::PopulateResetTimeMap(StreamFormat format, ResetTimeMap& weights) const {
  MakeChunks();
  weights.clear();
  weights.emplace(TickTime(0), 0);
  for (std::size_t i = 0; i < mTimes.size(); ++i) {
    const TickTime& time = mTimes[i];
    const DataChunkPtr& chunk = mDataChunks[i];
    if (weights.count(time) != 0) continue;
    if (IsCEA608(mStreamFormat)) {
      int weight = kWeakResetPoint;
      if (Get608ResetWeight(*chunk, format, weight)) weights.emplace(time, weight);
    } else if (IsCEA708(mStreamFormat)) {
      const DataChunkPtr data = EmptyChunk(time);
      if (m708Flavor != kDataFormat708Flavor_608Only) {
        Captioning708ServiceInfoMap serviceInfos;
        (void)Extract708ServiceDataFrom708Stream(chunk->mData, format, data->mData, serviceInfos);
        const auto info = serviceInfos.find(format);
        const bool wide = info != serviceInfos.end() && info->second && info->second->GetIsWideScreen();
        if (Get708ResetWeight(data, wide)) weights.emplace(time, kWeakResetPoint);
      } else {
        int weight = kWeakResetPoint;
        if (Extract608CCFrom708Stream(chunk->mData, format, data->mData) && Get608ResetWeight(*data, format, weight)) {
          weights.emplace(time, weight);
        }
      }
    }
  }
}

TickTime EncodedStream::FindResetPoint(const TickTime& time, const ResetTimeMap& weights) const {
  TickTime result(0);
  auto point = weights.lower_bound(time);
  if (point != weights.begin()) {
    --point;
    for (int step = 0; step < kMostWeakStepsBack && point != weights.begin() && point->second == kWeakResetPoint;
         ++step) {
      --point;
    }
    result = point->first;
  }
  if (time - result <= kLongestResetDistance) return result;
  // Too far back: start from the chunk before the latest time that can still matter.
  const TickTime earliest = std::max(time - kLongestResetDistance, TickTime(0));
  const std::size_t first = FirstAtOrAfter(earliest);
  if (first == mTimes.size()) return result;
  if (mTimes[first] == earliest) return earliest;
  if (first == 0) return result;
  return mTimes[first - 1];
}

}  // namespace kivcaptioning
