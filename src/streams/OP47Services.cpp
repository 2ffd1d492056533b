/*
 * Keeps one table of function pointers and forwards each OP-47 call through it, with a fallback of
 * its own while the entry it needs is null.
 */
#include "streams/OP47Services.h"

namespace kivcaptioning {

namespace {

// Constant-initialised, so an installer in another file's static initialiser finds it.
constinit OP47Services gOP47Services;

}  // namespace

// Replaces the whole table without a lock, so it must finish before another thread decodes or
// encodes.
void InstallOP47Services(const OP47Services& services) { gOP47Services = services; }

bool DecodeOP47Stream(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress,
                      std::shared_ptr<CaptionList>& out) {
  if (gOP47Services.decodeStream) return gOP47Services.decodeStream(chunks, progress, out);
  // The caller gets a list even here, and `progress` is never asked.
  out = std::make_shared<CaptionList>();
  out->SetStreamFormat(kStreamFormat_OP_47);
  return true;
}

bool EncodeOP47FillerData(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime start,
                          kivmediatypes::TickTime& end, bool flag, DataChunkPtr& chunk) {
  // The pointer is tested first, so a null entry leaves `end` as it came too.
  return gOP47Services.encodeFillerData && gOP47Services.encodeFillerData(rate, start, end, flag, chunk);
}

bool EncodeOP47CaptionData(const std::shared_ptr<Caption>& caption, const kivmediatypes::FrameRate& rate,
                           kivmediatypes::TickTime time, DataChunkMap& first, DataChunkMap& second) {
  return gOP47Services.encodeCaptionData && gOP47Services.encodeCaptionData(caption, rate, time, first, second);
}

}  // namespace kivcaptioning
