#pragma once
// The caption-data interface's own steps, shared by its exported functions and the display
// model: the encoding of the captions around a time and the bytes of one stream chunk.
#include <array>
#include <cstdint>

#include "cea708/Captioning708ServiceInfo.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

inline constexpr std::array<StreamFormat, 4> k608CaptionChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2,
                                                                 kStreamFormat_608_CC3, kStreamFormat_608_CC4};
inline constexpr std::array<StreamFormat, 6> k708Services{kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                                          kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                                          kStreamFormat_708_Service5, kStreamFormat_708_Service6};

// What a CEA-708 stream's packets were seen to carry.
constexpr bool Carries608(EncodedStream::DataFormat708Flavor flavor) {
  return (flavor & EncodedStream::kDataFormat708Flavor_608Only) != 0;
}
constexpr bool Carries708(EncodedStream::DataFormat708Flavor flavor) {
  return (flavor & EncodedStream::kDataFormat708Flavor_708Only) != 0;
}

// Adds the CEA-608 chunks of the captions around `time` (4 before, 1 after, per channel) to
// `stream` and gives the window [from, to) in which they stand for the whole track list:
// the part that every channel's window covers. False when no channel has captions there or
// the encoder fails.
[[nodiscard]] bool Encode608AroundTime(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                       const kivmediatypes::TickTime& time, EncodedStream& stream,
                                       kivmediatypes::TickTime& from, kivmediatypes::TickTime& to);

// Puts into `stream`, in place of what it held, one caption distribution packet per frame
// for the CEA-608 and CEA-708 captions around `time` (4 before, 1 after, per list) and gives
// the window [from, to) every list's data covers. `sequence` numbers the DTVCC packets;
// `invertWide` encodes the CEA-708 lists at the other screen width. False when no list has
// captions there or the CEA-608 encoder fails.
[[nodiscard]] bool Encode708AroundTime(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                       const kivmediatypes::TickTime& time, std::uint8_t& sequence,
                                       EncodedStream& stream, kivmediatypes::TickTime& from,
                                       kivmediatypes::TickTime& to, bool invertWide);

// Adds a description (screen width, easy reader, language) for each CEA-708 list of the
// track list that `out` has none for yet.
void Build708ServiceInfoMap(const CaptionTrackList& tracks, Captioning708ServiceInfoMap& out, bool invertWide);

// The CEA-608 sample of one chunk: a CEA-608 stream's bytes, or the pairs inside a CEA-708
// stream's packet (the null sample 80 80 80 80 when the packet holds none). False for a
// stream that carries no CEA-608 pairs.
[[nodiscard]] bool Get608BytesFromChunk(const EncodedStream& stream, const DataChunkPtr& chunk, BinaryData& out);
// The wrapped packet of one chunk: a CEA-708 stream's bytes, or a CEA-608 sample put into a
// packet at 29.97 frames per second. False for other streams and samples that do not fit.
[[nodiscard]] bool Get708BytesFromChunk(const EncodedStream& stream, const DataChunkPtr& chunk, BinaryData& out);

}  // namespace kivcaptioning
