/*
 * Turns the region attributes of a timed-text document into CaptioningRegion objects and settles
 * the frame and caption area that captions are placed in. Attributes are layered onto a region:
 * what a referenced region gives comes first, then the alignment of a referenced style, then what
 * the element itself states. Lookups by id go through the decoder's caption list, so a reference
 * resolves only to a style or region already added there. The frame functions write their results
 * into the decoder, and conversions between percent and pixels read the frame size from it.
 */
#include "ttml/read/TtmlRegions.h"

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcore/Numeric.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlColorsAndLengths.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/read/TtmlTime.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::geom::RectT;
using kivmediatypes::TickTime;
using xercesc::DOMElement;

namespace {

// Bounds the recursion of FindRegionID; the margin of 8 keeps it above the element depth limit it
// is derived from.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

// Rounds to the nearest whole number for values not below zero: 12.4 gives 12 and 12.5 gives 13.
int Half(float v) { return kivcore::numeric::TruncateToInt<int>(v + 0.5f); }

UTF16String GetCoreAttribute(const DOMElement* element, const XMLCh* local) {
  return GetAttributeValue(element, ttml::kTTNamespace, ttml::kTTPrefix, local);
}

// A core attribute's value read in place; false when the element has no such attribute.
bool FindCoreValue(const DOMElement* element, const XMLCh* local, std::u16string_view& value) {
  const xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kTTNamespace, ttml::kTTPrefix, local);
  if (!attribute) return false;
  const XMLCh* text = AttributeValue(attribute);
  value = text ? std::u16string_view(text) : std::u16string_view();
  return true;
}

// Leaves `out` alone when it returns false, so callers must test the result before using it.
// "start" and "end" map to left and right whatever the writing mode is.
bool ReadTtmlAlignment(const UTF16String& text, TtmlTextAlignment& out) {
  if (EqualsNoCase(text, ttml::kLeft) || EqualsNoCase(text, ttml::kStart)) out = kTtmlTextAlignment_Left;
  else if (EqualsNoCase(text, ttml::kRight) || EqualsNoCase(text, ttml::kEndKeyword)) out = kTtmlTextAlignment_Right;
  else if (EqualsNoCase(text, ttml::kCenter)) out = kTtmlTextAlignment_Center;
  else return false;
  return true;
}

// Replaces the region's area only when the element has a usable extent; an origin alone can only
// yield a caption position. `current` holds the area the region had beforehand, which may come
// from a referenced region and supplies the origin when the element gives none.
void ReadRegionArea(const TtmlDecoder& decoder, const DOMElement* element, CaptioningRegion& region,
                    Position* position) {
  const bool hasOrigin = HasStylingAttribute(element, ttml::kOrigin);
  const bool hasExtent = HasStylingAttribute(element, ttml::kExtent);
  if (!hasOrigin && !hasExtent) return;
  RectT<float> current(0, 0, 0, 0);
  bool currentPercent = false;
  const bool present = region.GetRegionArea(current, currentPercent);
  if (!present) current = RectT<float>(0, 0, 0, 0);
  const UTF16String origin = GetStylingAttribute(element, ttml::kOrigin);
  if (!hasExtent) {
    // Only a content element's origin places anything; the regions of the layout are read
    // before the caption area is known.
    if (position && !OriginToCaptionPosition(decoder, origin, current, currentPercent, *position)) {
      *position = kPosition_Uninitialized;
    }
    return;
  }
  const UTF16String extent = GetStylingAttribute(element, ttml::kExtent);
  // An extent that is empty or does not parse leaves both the area and `position` as they were.
  if (extent.empty()) return;
  float width = 0.0f;
  float height = 0.0f;
  LengthUnit unit = kLengthUnit_None;
  if (!ParseLengthPair(extent, width, height, unit)) return;
  float x = 0.0f;
  float y = 0.0f;
  if (!origin.empty()) {
    LengthUnit originUnit = kLengthUnit_None;
    // Origin and extent must share a unit, since one area carries one unit. An origin of "10% 10%"
    // with an extent of "640px 80px" therefore changes nothing.
    if (!ParseLengthPair(origin, x, y, originUnit) || originUnit != unit) return;
  } else if (present) {
    // Only the extent is given, so the existing corner is kept and brought into the extent's unit.
    // With a frame 640 wide, a left edge of 64 pixels becomes 64 / 640 * 100 = 10 percent, and 10
    // percent goes back to 64 pixels.
    const float W = float(decoder.mVideoWidth);
    const float H = float(decoder.mVideoHeight);
    const bool toPercent = unit == kLengthUnit_Percent;
    if (toPercent && !currentPercent) {
      x = current.left / W * 100.0f;
      y = current.top / H * 100.0f;
    } else if (!toPercent && currentPercent) {
      x = W * current.left / 100.0f;
      y = H * current.top / 100.0f;
    } else {
      x = current.left;
      y = current.top;
    }
  }
  if (unit == kLengthUnit_Cell) {
    region.SetRegionAreaInCells(RectT<float>(x, y, width, height));
  } else {
    region.SetRegionArea(RectT<float>(x, y, width, height), unit == kLengthUnit_Percent);
  }
  // A full area now places the caption, so a position taken over from elsewhere must not compete
  // with it.
  if (position) *position = kPosition_Uninitialized;
}

// A pixel size from a "Wpx Hpx" extent; false for any other text or a size not above 0.
bool ReadPixelExtent(const DOMElement* element, int& width, int& height) {
  float w = 0.0f;
  float h = 0.0f;
  LengthUnit unit = kLengthUnit_None;
  if (!ParseLengthPair(GetStylingAttribute(element, ttml::kExtent), w, h, unit) || unit != kLengthUnit_Pixel) {
    return false;
  }
  // The test for a size above 0 follows the rounding, so "0.4px" counts as 0 and is refused. The
  // outputs may already be written when false is returned.
  width = Half(w);
  height = Half(h);
  return width > 0 && height > 0;
}

// Searches the document itself rather than the caption list, so it does not depend on
// CollectRegions having run. With duplicate ids the first element in the node list wins.
DOMElement* FindRegionElement(const TtmlDecoder& decoder, const XMLCh* id) {
  xercesc::DOMNodeList* regions =
      FindElementsInDocument(decoder.mDocument, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion);
  for (XMLSize_t i = 0; regions && i < regions->getLength(); ++i) {
    auto* element = dynamic_cast<DOMElement*>(regions->item(i));
    if (element && GetXmlId(element) == id) return element;
  }
  return nullptr;
}

}  // namespace

// Styles have to be in the caption list before this runs, or a region's style attribute adds no
// text alignment. A region that names another region likewise finds it only if that one was added
// earlier in this loop.
void CollectRegions(TtmlDecoder& decoder) {
  if (!decoder.mCaptionList) return;
  ForEachIdentifiedElement(decoder.mDocument, ttml::kRegion, [&](const DOMElement* element, const UTF16String& id) {
    auto region = std::make_shared<CaptioningRegion>();
    region->SetRegionID(id);
    UTF16String referenced;
    // No position is passed, so an origin without an extent is skipped here. The id of a
    // referenced region is not kept either.
    ReadRegionAttributes(decoder, element, region, referenced, nullptr);
    auto style = std::make_shared<TTMLStyleInfo>();
    UTF16String referencedStyle;
    ReadStyleAttributes(decoder, element, style, referencedStyle);
    region->SetRegionStyleInfo(style);
    decoder.mCaptionList->AddRegion(region);
  });
}

// A failed lookup is reset to null, so readers can test the pointer alone. The style id is kept
// even when the list has no such style.
ElementReferences FindElementReferences(const TtmlDecoder& decoder, const DOMElement* element) {
  ElementReferences references;
  if (!FindReferencedRegion(decoder, element, references.region)) references.region = nullptr;
  references.styleId = GetCoreAttribute(element, ttml::kStyleAttr);
  if (references.styleId.empty() || !decoder.mCaptionList ||
      !decoder.mCaptionList->GetStyle(references.styleId, references.style)) {
    references.style = nullptr;
  }
  references.mayHaveStyling = MayHaveAttributeIn(element, ttml::kTTSNamespace, ttml::kTTSPrefix);
  return references;
}

void ReadRegionAttributes(const TtmlDecoder& decoder, const DOMElement* element,
                          const std::shared_ptr<CaptioningRegion>& region, UTF16String& referencedRegionId,
                          Position* position) {
  if (!element || !region) return;
  ReadRegionAttributes(decoder, element, FindElementReferences(decoder, element), region, referencedRegionId,
                       position);
}

// The order of the steps sets the precedence, as later ones overwrite earlier ones. `parentBegin`
// is taken before the referenced region is merged in, because that merge may change the region's
// begin. `referencedRegionId` is written only when a referenced region was found.
void ReadRegionAttributes(const TtmlDecoder& decoder, const DOMElement* element, const ElementReferences& references,
                          const std::shared_ptr<CaptioningRegion>& region, UTF16String& referencedRegionId,
                          Position* position) {
  if (!element || !region) return;
  // Begin and end count from the parent's begin, as the time points do.
  const TickTime parentBegin =
      region->GetBeginTime() == kivmediatypes::kTickTime_Invalid ? TickTime(0) : region->GetBeginTime();
  if (const std::shared_ptr<CaptioningRegion>& referenced = references.region) {
    referencedRegionId = referenced->GetRegionID();
    // A region without an end of its own leaves the content's end as it is: the content's
    // interval decides the windows it shows in.
    const TickTime end = region->GetEndTime();
    region->UpdateFromRegion(referenced);
    if (referenced->GetEndTime() == kivmediatypes::kTickTime_Invalid) region->SetEndTime(end);
  }
  // Overrides the alignment of the referenced region, and gives way to the element's own textAlign
  // further down.
  if (references.style && references.style->HasTextAlignment()) {
    region->SetRegionTextAlignment(references.style->GetTextAlignment());
  }
  const TtmlTiming& timing = decoder.GetTiming();
  std::u16string_view value;
  // Times only narrow the interval: a begin that is not later than the current one is ignored.
  if (FindCoreValue(element, ttml::kBegin, value)) {
    const TickTime begin = parentBegin + ParseTimeExpression(value, timing);
    if (begin > region->GetBeginTime()) region->SetBeginTime(begin);
  }
  // Counts from the begin settled just above, so it must come after it, whereas `end` counts from
  // the parent's begin. When both are given the earlier end wins. For a parent running from 10 s
  // to 30 s, begin 2 s gives 12 s, dur 5 s gives an end of 17 s, and end 6 s then pulls it in to
  // 16 s.
  if (FindCoreValue(element, ttml::kDur, value)) {
    const TickTime end = region->GetBeginTime() + ParseTimeExpression(value, timing);
    if (end < region->GetEndTime()) region->SetEndTime(end);
  }
  if (FindCoreValue(element, ttml::kEnd, value)) {
    const TickTime end = parentBegin + ParseTimeExpression(value, timing);
    if (end < region->GetEndTime()) region->SetEndTime(end);
  }
  TtmlTextAlignment alignment = kTtmlTextAlignment_Unset;
  // Content seldom carries attributes of these namespaces: then none of them is looked up.
  if (MayHaveAttributeIn(element, ttml::kEBUTTSNamespace, ttml::kEBUTTSPrefix) &&
      ReadTtmlAlignment(GetAttributeValue(element, ttml::kEBUTTSNamespace, ttml::kEBUTTSPrefix, ttml::kMultiRowAlign),
                        alignment)) {
    region->SetMultiLineTextAlignment(alignment);
  }
  // Everything below reads styling attributes only, so the flag saves these lookups. The multi-row
  // alignment above belongs to another namespace and is not covered by it.
  if (!references.mayHaveStyling) return;
  ReadRegionArea(decoder, element, *region, position);
  // A missing or unknown value matches none of the three tests and keeps the alignment the region
  // already has.
  const UTF16String display = GetStylingAttribute(element, ttml::kDisplayAlign);
  if (EqualsNoCase(display, ttml::kBefore)) region->SetRegionDisplayAlignment(kRegionDisplayAlignment_Before);
  if (EqualsNoCase(display, ttml::kAfter)) region->SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  if (EqualsNoCase(display, ttml::kCenter)) region->SetRegionDisplayAlignment(kRegionDisplayAlignment_Center);
  if (ReadTtmlAlignment(GetStylingAttribute(element, ttml::kTextAlign), alignment)) {
    region->SetRegionTextAlignment(alignment);
  }
  PrintDirection print = kPrintDirection_LeftToRight;
  ScrollDirection scroll = kScrollDirection_LeftToRight;
  if (ReadWritingMode(GetStylingAttribute(element, ttml::kWritingMode), print, scroll)) {
    region->SetPrintDirection(print);
    region->SetScrollDirection(scroll);
  }
  // Can only switch display off; any other value leaves a setting taken from the referenced region
  // in force.
  if (EqualsNoCase(GetStylingAttribute(element, ttml::kDisplay), ttml::kNone)) region->SetDisplay(false);
}

bool FindReferencedRegion(const TtmlDecoder& decoder, const DOMElement* element,
                          std::shared_ptr<CaptioningRegion>& out) {
  if (!element || !decoder.mCaptionList) return false;
  const UTF16String id = GetCoreAttribute(element, ttml::kRegionAttr);
  return !id.empty() && decoder.mCaptionList->GetRegion(id, out);
}

// Tries the element itself, then its ancestors, then its descendants in document order. The flags
// keep the walk from turning back: the upward call forbids child search, so siblings are not
// visited, and the downward call forbids parent lookup, so a child does not climb to its parent
// again. The result is empty when nothing is found or the depth limit is passed.
UTF16String FindRegionID(const xercesc::DOMNode* node, bool noChildSearch, bool noParentLookup, std::size_t depth) {
  const DOMElement* element = AsElement(node);
  if (!element || depth > kMaxWalkDepth) return {};
  UTF16String id = GetCoreAttribute(element, ttml::kRegionAttr);
  if (!id.empty()) return id;
  if (!noParentLookup) id = FindRegionID(element->getParentNode(), true, false, depth + 1);
  if (id.empty() && !noChildSearch) {
    for (const xercesc::DOMNode* child = element->getFirstChild(); child && id.empty(); child = child->getNextSibling()) {
      id = FindRegionID(child, false, true, depth + 1);
    }
  }
  return id;
}

// Pop-on is also the answer for an unknown id, so only `found` tells a match from the default. The
// ids in the table count only for CEA-608 and CEA-708 streams; for open captions just the basic
// region's id is recognised.
CaptionType GetCaptionTypeFromRegionID(const TtmlDecoder& decoder, const UTF16String& id, bool& found) {
  found = false;
  const StreamFormat format = decoder.mStreamFormat;
  if (IsCEA608(format) || IsCEA708(format)) {
    struct Entry {
      const XMLCh* id;
      CaptionType type;
    };
    static constexpr Entry kTypes[] = {
        {ttml::kRegionPop1, kCaptionType_PopOn},       {ttml::kRegionRollup2, kCaptionType_RollUp2},
        {ttml::kRegionRollup3, kCaptionType_RollUp3},  {ttml::kRegionRollup4, kCaptionType_RollUp4},
        {ttml::kRegionPaint, kCaptionType_PaintOn},
    };
    for (const Entry& entry : kTypes) {
      if (EqualsNoCase(id, entry.id)) {
        found = true;
        return entry.type;
      }
    }
  } else if (IsOpenCaptions(format) && EqualsNoCase(id, ttml::kRegionBasic)) {
    found = true;
  }
  return kCaptionType_PopOn;
}

// A frame size already in the decoder wins, then the root element's pixel extent, then the
// fallback for the stream format. The decoder takes a pixel extent only after ReadPixelExtent has
// accepted it, so a refused one leaves no trace.
bool SettleVideoFrameSize(TtmlDecoder& decoder, bool useVideoFrameRegion) {
  if (decoder.mVideoWidth > 0 && decoder.mVideoHeight > 0) return true;
  int width = 0;
  int height = 0;
  if (ReadPixelExtent(decoder.mRoot, width, height)) {
    decoder.mVideoWidth = width;
    decoder.mVideoHeight = height;
    return true;
  }
  if (IsOpenCaptions(decoder.mStreamFormat)) {
    if (useVideoFrameRegion && ReadPixelExtent(FindRegionElement(decoder, ttml::kRegionVideoFrame), width, height)) {
      decoder.mVideoWidth = width;
      decoder.mVideoHeight = height;
    } else {
      ReadDefaultVideoFrameSize(decoder);
    }
  } else {
    decoder.mVideoWidth = 640;
    decoder.mVideoHeight = 480;
  }
  // Import settings may be unavailable and leave the size unset, so the result is tested again
  // here.
  return decoder.mVideoWidth > 0 && decoder.mVideoHeight > 0;
}

// Needs the regions in the caption list, since the video frame and basic regions are looked up
// there. Open captions get a caption area in pixels, other formats a grid of rows and characters.
void ComputeFrameAndCaptionAreas(TtmlDecoder& decoder) {
  const bool open = IsOpenCaptions(decoder.mStreamFormat);
  std::shared_ptr<CaptioningRegion> region;
  RectT<float> area;
  bool inPercent = false;
  if (decoder.mVideoWidth == 0 || decoder.mVideoHeight == 0) {
    if (!open) {
      decoder.mVideoWidth = 640;
      decoder.mVideoHeight = 480;
    } else if (decoder.mCaptionList && decoder.mCaptionList->GetRegion(ttml::kRegionVideoFrame, region) &&
               region->GetRegionArea(area, inPercent) && !inPercent) {
      decoder.mVideoWidth = Half(area.width);
      decoder.mVideoHeight = Half(area.height);
    } else {
      ReadDefaultVideoFrameSize(decoder);
    }
  }
  const float W = float(decoder.mVideoWidth);
  const float H = float(decoder.mVideoHeight);
  const bool hasBasic = decoder.mCaptionList && decoder.mCaptionList->GetRegion(ttml::kRegionBasic, region);
  // A basic region that exists but has no area satisfies neither branch, so the caption area then
  // stays as it was.
  if (hasBasic && region->GetRegionArea(area, inPercent)) {
    // Stored in the region's own unit, percent or pixels, unlike the caption area below, which is
    // converted to pixels.
    decoder.mBasicRegionArea = area;
    if (open) {
      decoder.mCaptionArea = inPercent ? RectT<int>(Half(area.left / 100.0f * W), Half(area.top / 100.0f * H),
                                                    Half(area.width / 100.0f * W), Half(area.height / 100.0f * H))
                                       : RectT<int>(Half(area.left), Half(area.top), Half(area.width),
                                                    Half(area.height));
    }
  } else if (!hasBasic && open) {
    // Without a basic region the area is centred, with the rest split evenly between opposite
    // margins. A ratio of 0.8 in a 1920 by 1080 frame gives margins of 0.1, so the area starts at
    // 192, 108 and measures 1536 by 864.
    const float q = decoder.mMetadata.GetCaptionsAreaRatio();
    const float m = (1.0f - q) * 0.5f;
    decoder.mCaptionArea = RectT<int>(Half(m * W), Half(m * H), Half(W * q), Half(H * q));
  }
  if (open) {
    decoder.mPercentBase = 48.0f;
  } else {
    decoder.mCaptionGrid = RectT<int>(0, 0, decoder.mMetadata.GetMaxCharactersInRow(),
                                      decoder.mMetadata.GetMaxNumberOfRow());
    decoder.mPercentBase = 1.0f;
  }
}

// Leaves the decoder's frame size untouched for other formats or when no import settings are
// obtained, so callers must still check it.
void ReadDefaultVideoFrameSize(TtmlDecoder& decoder) {
  if (!IsOpenCaptions(decoder.mStreamFormat)) return;
  std::shared_ptr<CaptioningImportSettings> settings;
  if (!GetCaptioningImportSettings(kCaptioningFileType_XML, UTF16String(), settings) || !settings) return;
  bool fromSequence = false;
  bool mandatory = false;
  settings->GetVideoFrameSize(decoder.mVideoWidth, decoder.mVideoHeight, fromSequence, mandatory);
}

}  // namespace kivcaptioning
