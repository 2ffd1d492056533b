#pragma once
// Timed-text regions, the caption types their ids name, and the frame in which captions
// are placed.
#include <cstddef>
#include <memory>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/CaptioningRegion.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class TtmlDecoder;

// Newer path: one region per identified region element, into the decoder's list.
void CollectRegions(TtmlDecoder& decoder);
// Times count from the region's begin as it comes in (the parent's, for content), as the
// document walk times them. `position` may be null when no one takes it: an origin
// without an extent is then not converted.
void ReadRegionAttributes(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                          const std::shared_ptr<CaptioningRegion>& region, kivcore::UTF16String& referencedRegionId,
                          Position* position);
bool FindReferencedRegion(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                          std::shared_ptr<CaptioningRegion>& out);

// What an element's region and style attributes name in the decoder's list, looked up once
// for the style reader and the region reader of the same element.
struct ElementReferences {
  std::shared_ptr<CaptioningRegion> region;  // null when none is named or the list has none
  kivcore::UTF16String styleId;              // the style attribute's text, empty when missing
  std::shared_ptr<TTMLStyleInfo> style;      // null when the list has no style of that id
  bool mayHaveStyling = true;                // false when the element surely has no tts: attribute
};
ElementReferences FindElementReferences(const TtmlDecoder& decoder, const xercesc::DOMElement* element);
// ReadRegionAttributes with the element's references already found.
void ReadRegionAttributes(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                          const ElementReferences& references, const std::shared_ptr<CaptioningRegion>& region,
                          kivcore::UTF16String& referencedRegionId, Position* position);
kivcore::UTF16String FindRegionID(const xercesc::DOMNode* node, bool noChildSearch, bool noParentLookup,
                                  std::size_t depth = 0);
CaptionType GetCaptionTypeFromRegionID(const TtmlDecoder& decoder, const kivcore::UTF16String& id, bool& found);

// A frame size for a decoder handed none: the document's own tts:extent, else the
// defaults of its stream format (for open captions on the newer path first a
// "videoframe" region in pixels). False when no usable size can be found.
[[nodiscard]] bool SettleVideoFrameSize(TtmlDecoder& decoder, bool useVideoFrameRegion);
void ComputeFrameAndCaptionAreas(TtmlDecoder& decoder);
void ReadDefaultVideoFrameSize(TtmlDecoder& decoder);

}  // namespace kivcaptioning
