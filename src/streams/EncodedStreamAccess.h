#pragma once
// Library-internal ways into an encoded stream: for the encoders, which know more about the
// chunks they make than SetData can assume, and for tests.
#include <vector>

#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning::detail {

struct EncodedStreamAccess {
  // SetData(format, std::move(chunks)) for chunks an encoder made, with `times` holding each
  // chunk's time beside it: every chunk is there (no null) and is a two-field sample of 4 or
  // 8 bytes. A CEA-608 stream that holds no chunks yet takes both vectors over as they are
  // when the times rise strictly, without reading a chunk; otherwise SetData does the work.
  // Both vectors are left empty.
  static void SetEncoded608Data(EncodedStream& stream, StreamFormat format, DataChunkVector&& chunks,
                                std::vector<kivmediatypes::TickTime>&& times);
  // The reset-point cache, which only the reset-point search fills.
  static auto& ResetTimeMaps(const EncodedStream& stream) { return stream.mResetTimeMaps; }
};

}  // namespace kivcaptioning::detail
