#pragma once
// Library-internal ways into an encoded stream: for the encoders, which know more about the
// chunks they make than SetData can assume, and for tests.
#include <vector>

#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning::detail {

struct EncodedStreamAccess {
  // For the frame samples an encoder made, `times` holding each sample's time beside it. A
  // CEA-608 stream that holds no chunks yet keeps both vectors as they are when the times
  // rise strictly, and makes chunks of them only when one is asked for; otherwise the
  // samples become chunks and SetData(format, ...) stores them. Both vectors are left empty.
  static void SetEncoded608Samples(EncodedStream& stream, StreamFormat format,
                                   std::vector<kivmediatypes::TickTime>&& times, std::vector<Caption608Sample>&& samples);
  // False, and nothing changed, for a stream that holds no records. Else what
  // GetNextDataChunk (or, with `next` false, GetPreviousDataChunk) does to `time` and reports
  // in `found`, with the bytes of the record found in `out` in place of a chunk made of it.
  static bool ReadAdjacentSample(const EncodedStream& stream, bool next, kivmediatypes::TickTime& time,
                                 BinaryData& out, bool& found);
  // The reset-point cache, which only the reset-point search fills.
  static auto& ResetTimeMaps(const EncodedStream& stream) { return stream.mResetTimeMaps; }
};

}  // namespace kivcaptioning::detail
