#pragma once
// What a timed-text document says of itself: its kind and caption stream, its language,
// titles and SMPTE data, and for EBU-TT the header fields of an EBU N19 file.
#include <cstdint>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {

class TtmlDecoder;
struct TtmlTiming;

// Older path.
void ReadDocumentKind(const xercesc::DOMElement* root, std::int32_t& kind, StreamFormat& format,
                      CaptioningMetadata& metadata);
void ReadDocumentSTLMetadata(const xercesc::DOMElement* root, const TtmlTiming& timing, CaptioningMetadata& metadata);
// Language, titles, SMPTE data and the time base, after the captions are decoded.
void ReadHeadMetadata(const TtmlDecoder& decoder, CaptioningMetadata& metadata);

// Newer path.
[[nodiscard]] bool ReadDocumentInfo(TtmlDecoder& decoder);
void ReadSTLMetadata(TtmlDecoder& decoder);

}  // namespace kivcaptioning
