// The caption-data interface reaches the OP-47 coder through the entries installed here
// when the library loads; the broadcast data code cannot include the teletext code above it.
#include "streams/OP47Services.h"
#include "teletext/OP47Decoder.h"
#include "teletext/OP47Encoder.h"

namespace kivcaptioning {
namespace {

const bool kInstalled = [] {
  InstallOP47Services(OP47Services{&OP47Decoder::DecodeOP47Stream, &OP47Encoder::EncodeOP47FillerData,
                                   &OP47Encoder::EncodeOP47CaptionData});
  return true;
}();

}  // namespace
}  // namespace kivcaptioning
