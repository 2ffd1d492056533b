/*
 * Turns caption tracks into CEA-608 samples or CEA-708 distribution packets and reads such data
 * back one chunk at a time. The readers that take a stream step to the neighbouring chunk; those
 * that take a track list first encode the few captions around the asked time into a scratch stream
 * and step in that. EncodeCaptions covers whole tracks, while the optimized functions return the
 * neighbourhood cut to the window in which it is complete. For packets, the CEA-608 and CEA-708
 * parts are encoded separately and then muxed.
 */
#include "kivcaptioning/CaptioningData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "cea608/Caption608Encoder.h"
#include "cea708/Caption708Encoder.h"
#include "cea708/Caption708PacketStream.h"
#include "cea708/CaptionDistributionPacketWriter.h"
#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "model/CatchAtBoundary.h"
#include "streams/CaptionDataRate.h"
#include "streams/CaptioningDataInternal.h"
#include "streams/CaptioningFeatures.h"
#include "streams/EncodedStreamAccess.h"
#include "teletext/OP47Encoder.h"

namespace kivcaptioning {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

namespace {

// Registered with the host's feature system when the library loads; both start off.
using kivappsupport::feature::DefaultEnablement;
using kivappsupport::feature::EnablementChanges;
using kivappsupport::feature::FeatureStage;
using kivappsupport::feature::VisibilityInAllClientApps;
const kivappsupport::feature::BetaFeature kCenterJustifiedCaptionsFeature(
    kFeature_CenterJustifiedCaptions, FeatureStage{2},
    "$$$/Tessaran/FrontEnd/CenterJustifiedCaptions/BetaFeatureName=Support Center Justified captions"
    "#{comment}KIVTR-4232293",
    "$$$/Tessaran/FrontEnd/CenterJustifiedCaptions/BetaFeatureDesc=Support Center Justified captions anywhere in the "
    "frame on import.#{comment}KIVTR-4232293",
    "KIVTR-4232293", VisibilityInAllClientApps{0}, EnablementChanges{0}, DefaultEnablement{0});
const kivappsupport::feature::BetaFeature kVttCaptionExportFeature(
    kFeature_VttCaptionExport, FeatureStage{0},
    "$$$/Tessaran/FrontEnd/VttCaptionExport/BetaFeatureName=Support Vtt Export captions#{comment}KIVTR-4238659",
    "$$$/Tessaran/FrontEnd/VttCaptionExport/BetaFeatureDesc=Support Vtt Export captions.#{comment}KIVTR-4238659",
    "KIVTR-4238659", VisibilityInAllClientApps{0}, EnablementChanges{1}, DefaultEnablement{0});

// What a chunk stands for when it has no CEA-608 pairs: nothing new on either field.
const BinaryData kNull608Sample{0x80, 0x80, 0x80, 0x80};

// Odd parity as CEA-608 transmits it: a byte with an even count of ones gets bit 7.
void AddOddParity(BinaryData& bytes) {
  for (std::uint8_t& b : bytes) {
    // For example 0x14 has two ones and becomes 0x94, while 0x20 has one and stays. Bits are only
    // ever set, so a second pass over the same bytes changes nothing.
    if (std::popcount(b) % 2 == 0) b = static_cast<std::uint8_t>(b | 0x80);
  }
}

using ChunkLookup = bool (EncodedStream::*)(TickTime&, DataChunkPtr&) const;
using ChunkBytes = bool (*)(const EncodedStream&, const DataChunkPtr&, BinaryData&);

// `time` moves to the chunk found, also when its bytes cannot be had.
bool GetChunkData(const EncodedStream& stream, ChunkLookup lookup, ChunkBytes bytes, TickTime& time, BinaryData& out) {
  DataChunkPtr chunk;
  // `bytes` runs only when the lookup succeeds. Without a neighbour, `time` becomes
  // kCaptionList_OpenEndTime going forward or kCaptionList_NoCaptionTime going back, and `out`
  // keeps what it held.
  return (stream.*lookup)(time, chunk) && bytes(stream, chunk, out);
}

bool Get608Data(const char* context, const EncodedStream& stream, ChunkLookup lookup, TickTime& time, BinaryData& out,
                bool addParity) {
  return detail::CatchAtBoundary(context, false, [&] {
    // A stream the encoder filled holds its samples as records: their bytes are read where
    // they are, and no chunk is made for a host that asks frame by frame.
    bool found = false;
    // The return value says whether the stream held records at all, `found` whether they include a
    // neighbour. A failed search among records is therefore final and does not fall through to the
    // chunk lookup. Comparing the member pointer turns the lookup into a direction.
    if (!detail::EncodedStreamAccess::ReadAdjacentSample(stream, lookup == &EncodedStream::GetNextDataChunk, time,
                                                         out, found)) {
      found = GetChunkData(stream, lookup, &Get608BytesFromChunk, time, out);
    }
    if (!found) return false;
    if (addParity) AddOddParity(out);
    return true;
  });
}

bool Get708Data(const char* context, const EncodedStream& stream, ChunkLookup lookup, TickTime& time, BinaryData& out) {
  return detail::CatchAtBoundary(context, false,
                                 [&] { return GetChunkData(stream, lookup, &Get708BytesFromChunk, time, out); });
}

// Encodes afresh on each call; for a walk over many frames, EncodeCaptions and the stream readers
// encode once. If the encoding fails, `time` stays put, whereas a lookup that finds nothing moves
// it.
bool Get608DataAroundTime(const char* context, const CaptionTrackList& tracks, const FrameRate& rate,
                          ChunkLookup lookup, TickTime& time, BinaryData& out) {
  EncodedStream scratch;
  TickTime from, to;
  return Encode608AroundTime(tracks, rate, time, scratch, from, to) &&
         Get608Data(context, scratch, lookup, time, out, true);
}

bool Get708DataAroundTime(const char* context, const CaptionTrackList& tracks, const FrameRate& rate,
                          ChunkLookup lookup, TickTime& time, BinaryData& out) {
  EncodedStream scratch;
  // Each call starts from the same value, so numbering does not run on between calls;
  // GetOptimized708Data takes the caller's counter for that.
  std::uint8_t sequence = 0xFF;
  TickTime from, to;
  return Encode708AroundTime(tracks, rate, time, sequence, scratch, from, to, false) &&
         Get708Data(context, scratch, lookup, time, out);
}

// A list of the captions taken around a time, with the source list's format and metadata.
std::shared_ptr<CaptionList> SelectionOf(const CaptionList& source, StreamFormat format,
                                         const CaptionList::CaptionMap& captions) {
  // The screen width is not copied, because the CEA-708 caller sets it afterwards and may have to
  // invert it.
  auto selection = std::make_shared<CaptionList>();
  selection->SetStreamFormat(format);
  selection->SetMetadata(source.GetMetadata());
  selection->SetCaptions(captions);
  return selection;
}

}  // namespace

bool Encode608AroundTime(const CaptionTrackList& tracks, const FrameRate& requested, const TickTime& time,
                         EncodedStream& stream, TickTime& from, TickTime& to) {
  // The window starts at its widest and each list can only narrow it: [10, 50) and [20, 40) leave
  // [20, 40). Setting it before the rate check gives both ends a defined value after a refusal
  // too.
  from = kCaptionList_NoCaptionTime;
  to = kCaptionList_OpenEndTime;
  CaptionDataRate resolved;
  if (!ResolveCaptionDataRate("kivcaptioning::Encode608AroundTime", requested, resolved)) return false;
  const FrameRate& rate = resolved.packets;
  CaptionTrackList scratch;
  for (const StreamFormat channel : k608CaptionChannels) {
    const auto list = tracks.GetCaptionList(channel);
    if (!list) continue;
    CaptionList::CaptionMap captions;
    TickTime channelFrom, channelTo;
    list->GetCaptionsMap(captions, rate, time, 4, 1, channelFrom, channelTo);
    // The data stands for the whole track list only where every channel's data is complete.
    from = std::max(from, channelFrom);
    to = std::min(to, channelTo);
    // The window is narrowed before this test, so a channel that has a list but no captions here
    // still limits it. A channel without a list does not.
    if (captions.empty()) continue;
    auto selection = std::make_shared<CaptionList>();
    selection->SetStreamFormat(channel);
    selection->SetCaptions(captions);
    scratch.InsertCaptionList(selection, channel, false);
  }
  if (scratch.IsEmpty()) return false;
  DataChunkVector chunks;
  // A plain CEA-608 stream is made at the packet rate; the samples608 grid applies where samples
  // go inside packets, as in Encode708AroundTime.
  if (!Encode608Captions(scratch, rate, chunks)) return false;
  // Nothing is cleared first: a stream that already holds chunks gets these merged in, and where
  // two times are equal the older chunk stays. Moving lets an empty stream take over the vector.
  stream.SetData(kStreamFormat_608_Any, std::move(chunks));
  return true;
}

bool Encode708AroundTime(const CaptionTrackList& tracks, const FrameRate& requested, const TickTime& time,
                         std::uint8_t& sequence, EncodedStream& stream, TickTime& from, TickTime& to, bool invertWide) {
  from = kCaptionList_NoCaptionTime;
  to = kCaptionList_OpenEndTime;
  CaptionDataRate resolved;
  if (!ResolveCaptionDataRate("kivcaptioning::Encode708AroundTime", requested, resolved)) return false;
  const FrameRate& rate = resolved.packets;
  CaptionTrackList::TrackMap lists;
  (void)tracks.GetCaptionTracks(lists);
  if (lists.empty()) return false;
  CaptionTrackList scratch608, scratch708;
  for (const auto& [format, list] : lists) {
    if (!list || !(IsCEA608(format) || IsCEA708(format))) continue;
    CaptionList::CaptionMap captions;
    TickTime listFrom, listTo;
    list->GetCaptionsMap(captions, rate, time, 4, 1, listFrom, listTo);
    from = std::max(from, listFrom);
    to = std::min(to, listTo);
    if (captions.empty()) continue;
    auto selection = SelectionOf(*list, format, captions);
    if (IsCEA708(format)) {
      selection->SetIsWideScreen(list->GetIsWideScreen() != invertWide);
      scratch708.InsertCaptionList(selection, format, false);
    } else {
      scratch608.InsertCaptionList(selection, format, false);
    }
  }
  DataChunkVector chunks608, chunks708;
  // An empty selection is skipped and is no failure, since one kind of data is enough for packets.
  // The samples use their own grid because one sample may have to span two packets.
  if (!scratch608.IsEmpty() && !Encode608Captions(scratch608, resolved.samples608, chunks608)) return false;
  if (!scratch708.IsEmpty() && !Encode708Captions(scratch708, rate, chunks708)) return false;
  if (chunks608.empty() && chunks708.empty()) return false;

  Captioning708ServiceInfoMap infos;
  // Built from the full track list and not from the selections, so a service without captions near
  // `time` is still described.
  Build708ServiceInfoMap(tracks, infos, invertWide);
  TickTime end = kCaptionList_OpenEndTime;
  // `to` lies outside the window, so the muxer is given the frame before it: with `to` at frame
  // 100, `end` is frame 99. The open end is a marker and is passed on unshifted.
  if (to != kCaptionList_OpenEndTime) end = to - TickTime(1, rate);
  DataChunkVector packets;
  Mux608And708IntoCDPStream(chunks608, chunks708, infos, rate, time, end, sequence, packets);
  // Cleared only now, so a call that returns false leaves the stream's old data in place. Without
  // the clearing SetData would merge, and an old chunk would win over a new packet of the same
  // time.
  stream.ClearData();
  stream.SetData(kStreamFormat_708_Any, packets);
  return true;
}

void Build708ServiceInfoMap(const CaptionTrackList& tracks, Captioning708ServiceInfoMap& out, bool invertWide) {
  CaptionTrackList::TrackMap lists;
  (void)tracks.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    if (!list || !IsCEA708(format) || out.count(format) != 0) continue;
    const CaptioningMetadata metadata = list->GetMetadata();
    auto info = std::make_shared<Captioning708ServiceInfo>();
    // Inverted in the same way as the lists in Encode708AroundTime, so the description and the
    // encoded captions agree on the width.
    info->SetIsWideScreen(list->GetIsWideScreen() != invertWide);
    info->SetEasyReader(metadata.GetEasyReader());
    info->SetLanguageCode(metadata.GetLanguageCode());
    out.emplace(format, std::move(info));
  }
}

bool Get608BytesFromChunk(const EncodedStream& stream, const DataChunkPtr& chunk, BinaryData& out) {
  if (!chunk) return false;
  if (IsCEA608(stream.GetStreamFormat())) {
    out = chunk->mData;
    return true;
  }
  // A packet stream in which no CEA-608 data was seen fails here, so a caller can tell it from one
  // that merely has no pairs in this frame.
  if (!IsCEA708(stream.GetStreamFormat()) || !Carries608(stream.Get708Flavor())) return false;
  // A packet without pairs must not hand on the previous frame's pairs as its own.
  if (!Extract608CCFrom708Stream(chunk->mData, kStreamFormat_608_Any, out)) out = kNull608Sample;
  return true;
}

bool Get708BytesFromChunk(const EncodedStream& stream, const DataChunkPtr& chunk, BinaryData& out) {
  if (!chunk) return false;
  if (IsCEA708(stream.GetStreamFormat())) {
    out = chunk->mData;
    return true;
  }
  return IsCEA608(stream.GetStreamFormat()) &&
         Encode708StreamFrom608CC(chunk->mData, chunk->mTime, kivmediatypes::kFrameRate_29_97, out);
}

void EncodeCaptions(const CaptionTrackList& tracks, StreamFormat format, const FrameRate& requested,
                    EncodedStream& stream) {
  // Another format or a refused rate leaves the stream untouched, and as nothing is returned the
  // caller can tell only from the stream.
  if (!IsCEA608(format) && !IsCEA708(format)) return;
  CaptionDataRate rate;
  if (!ResolveCaptionDataRate("kivcaptioning::EncodeCaptions", requested, rate)) return;
  // What the encoders leave out shows as the stream holding no chunks for it.
  if (IsCEA608(format)) {
    std::vector<TickTime> times;
    std::vector<Caption608Sample> samples;
    (void)Encode608Samples(tracks, rate.packets, times, samples);
    // Entry i of `times` belongs to entry i of `samples`. An empty stream given strictly rising
    // times keeps both vectors as records, which Get608Data then reads directly; otherwise they
    // become chunks and are merged in.
    detail::EncodedStreamAccess::SetEncoded608Samples(stream, kStreamFormat_608_Any, std::move(times),
                                                      std::move(samples));
  } else {
    // If one encoder fails, the other's chunks are still muxed, whereas Encode708AroundTime gives
    // up.
    DataChunkVector chunks608, chunks708, packets;
    (void)Encode608Captions(tracks, rate.samples608, chunks608);
    (void)Encode708Captions(tracks, rate.packets, chunks708);
    Captioning708ServiceInfoMap infos;
    Build708ServiceInfoMap(tracks, infos, false);
    TickTime end(0);
    std::uint8_t sequence = 0;
    Mux608And708IntoCDPStream(chunks608, chunks708, infos, rate.packets, TickTime(0), end, sequence, packets);
    stream.SetData(kStreamFormat_708_Any, packets);
  }
}

// `time` is both input and result, so passing it back walks the stream until the call returns
// false. The search is strict: with samples at 10, 20 and 30, a time of 20 gives 30 here and 10 in
// GetPrevious608Data.
bool GetNext608Data(const EncodedStream& stream, TickTime& time, BinaryData& out, bool addParity) {
  return Get608Data("kivcaptioning::GetNext608Data", stream, &EncodedStream::GetNextDataChunk, time, out, addParity);
}

bool GetPrevious608Data(const EncodedStream& stream, TickTime& time, BinaryData& out, bool addParity) {
  return Get608Data("kivcaptioning::GetPrevious608Data", stream, &EncodedStream::GetPreviousDataChunk, time, out,
                    addParity);
}

bool GetNext708Data(const EncodedStream& stream, TickTime& time, BinaryData& out) {
  return Get708Data("kivcaptioning::GetNext708Data", stream, &EncodedStream::GetNextDataChunk, time, out);
}

bool GetPrevious708Data(const EncodedStream& stream, TickTime& time, BinaryData& out) {
  return Get708Data("kivcaptioning::GetPrevious708Data", stream, &EncodedStream::GetPreviousDataChunk, time, out);
}

bool GetNext608Data(const CaptionTrackList& tracks, const FrameRate& rate, TickTime& time, BinaryData& out) {
  return Get608DataAroundTime("kivcaptioning::GetNext608Data", tracks, rate, &EncodedStream::GetNextDataChunk, time,
                              out);
}

bool GetPrevious608Data(const CaptionTrackList& tracks, const FrameRate& rate, TickTime& time, BinaryData& out) {
  return Get608DataAroundTime("kivcaptioning::GetPrevious608Data", tracks, rate, &EncodedStream::GetPreviousDataChunk,
                              time, out);
}

bool GetNext708Data(const CaptionTrackList& tracks, const FrameRate& rate, TickTime& time, BinaryData& out) {
  return Get708DataAroundTime("kivcaptioning::GetNext708Data", tracks, rate, &EncodedStream::GetNextDataChunk, time,
                              out);
}

bool GetPrevious708Data(const CaptionTrackList& tracks, const FrameRate& rate, TickTime& time, BinaryData& out) {
  return Get708DataAroundTime("kivcaptioning::GetPrevious708Data", tracks, rate, &EncodedStream::GetPreviousDataChunk,
                              time, out);
}

// The cut keeps chunks from `from` up to but not including `to`, because beyond them some
// channel's data is incomplete. The result can be true with no chunks left in the window.
bool GetOptimized608Data(const CaptionTrackList& tracks, const FrameRate& rate, const TickTime& time,
                         EncodedStream& stream) {
  TickTime from, to;
  if (!Encode608AroundTime(tracks, rate, time, stream, from, to)) return false;
  stream.ConstrainData(from, to);
  return true;
}

bool GetOptimized708Data(const CaptionTrackList& tracks, const FrameRate& rate, const TickTime& time,
                         unsigned char& sequence, EncodedStream& stream) {
  TickTime from, to;
  if (!Encode708AroundTime(tracks, rate, time, sequence, stream, from, to, false)) return false;
  stream.ConstrainData(from, to);
  return true;
}

bool GetFiller708Data(const FrameRate& rate, TickTime& time, boost::intrusive_ptr<DataChunk>& chunk) {
  // Built once, on first use; never changed, so calls on several threads may share it.
  static const Captioning708ServiceInfoMap kNoServiceInfo;
  DataChunkVector out;
  BuildFillerChunk(1, rate, kNoServiceInfo, time, out);
  // Resetting `chunk` keeps a pointer the caller passed in from being taken for the filler.
  if (out.empty()) {
    chunk.reset();
    return false;
  }
  chunk = out.front();
  return true;
}

// `start` is a copy and `end` a reference, so only `end` can bring a time back.
bool GetFillerOP47Data(const FrameRate& rate, TickTime start, TickTime& end, bool flag,
                       boost::intrusive_ptr<DataChunk>& chunk) {
  return OP47Encoder::EncodeOP47FillerData(rate, start, end, flag, chunk);
}

bool GetOP47CaptionData(const std::shared_ptr<Caption>& caption, const FrameRate& rate, TickTime time,
                        DataChunkMap& first, DataChunkMap& second) {
  return OP47Encoder::EncodeOP47CaptionData(caption, rate, time, first, second);
}

}  // namespace kivcaptioning
