// OP-47 packets (one chunk a frame) decoded as a host's stream decodes them; each caption
// decoded is encoded into packets again and the whole decoded again.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kivcaptioning;
  fuzz::Prepare();
  const kivmediatypes::FrameRate rate = kivmediatypes::kFrameRate_25;
  const auto tracks = fuzz::DecodeAndShow(kStreamFormat_OP_47, fuzz::SplitChunks(data, size, rate), std::nullopt);
  const auto list = tracks->GetCaptionList(kStreamFormat_OP_47);
  if (!list || !fuzz::EndsWithinWriteBackSpan(*tracks)) return 0;
  boost::intrusive_ptr<EncodedStream> again(new EncodedStream);
  again->SetData(kStreamFormat_OP_47, fuzz::EncodeOP47Frames(*list, rate));
  (void)again->ConvertToCaptioningDataModel(nullptr);
  return 0;
}
