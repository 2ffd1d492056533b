// The head's styling and layout: the list's styles, the fixed regions of classic writing or
// the list's own regions of new writing, and new writing's caption area.
#include "kivcaptioning/CaptioningExportUtils.h"
#include "ttml/TtmlStyleAttributes.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/write/CaptionXmlWriterText.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::geom::RectT;
using xercesc::DOMElement;

namespace {

// Fills the head's styling and layout elements from the caption list, and adds to that list
// whatever default style or regions it lacks. Styles go out as definitions with the basic one
// first; layout then branches on the writing mode, classic writing giving bare fixed regions and
// new writing giving regions with area, alignment, timing and style. WriteStyle serves both
// halves, as a definition under styling or as attributes placed directly on a region. New writing
// also stores the caption area in percent and in pixels in members of the writer.
const XMLCh* DisplayAlignWord(RegionDisplayAlignment alignment) {
  switch (alignment) {
    case kRegionDisplayAlignment_Before: return ttml::kBefore;
    case kRegionDisplayAlignment_After: return ttml::kAfter;
    case kRegionDisplayAlignment_Center: return ttml::kCenter;
    case kRegionDisplayAlignment_Unset: break;
  }
  return nullptr;
}

// Null for an unset alignment lets the caller leave the attribute out. Serves both the text
// alignment and the multi-row alignment of a region.
const XMLCh* TextAlignWord(TtmlTextAlignment alignment) {
  switch (alignment) {
    case kTtmlTextAlignment_Left: return ttml::kLeft;
    case kTtmlTextAlignment_Right: return ttml::kRight;
    case kTtmlTextAlignment_Center: return ttml::kCenter;
    case kTtmlTextAlignment_Unset: break;
  }
  return nullptr;
}

}  // namespace

void CaptionXmlFileWriter::WriteStyling(DOMElement* head) {
  DOMElement* styling = AppendTtml(head, ttml::kStyling);
  if (!styling) return;
  StylePtr basic;
  // A basic style already in the list is taken as it stands; the defaults below apply only to one
  // made here, which then stays in the list after writing.
  if (!mList->GetStyle(ttml::kRegionBasic, basic)) {
    basic = std::make_shared<TTMLStyleInfo>();
    basic->SetStyleID(ttml::kRegionBasic);
    basic->SetForegroundColor(kCaptioningColor_White);
    basic->SetFontFamily(ttml::kMonospace);
    basic->SetBold(false);
    mList->AddStyle(basic);
  }
  WriteStyle(styling, true, basic);
  std::vector<StylePtr> styles;
  mList->GetStyles(styles);
  for (const StylePtr& style : styles) {
    if (!style) continue;
    UTF16String id;
    style->GetStyleID(id);
    // The basic style is in the list by now and already written, so a second definition would
    // repeat its xml:id. Styles without an id cannot be referenced and get no definition.
    if (!id.empty() && id != ttml::kRegionBasic) WriteStyle(styling, true, style);
  }
}

// With `definition` a new style element is made under `target`, and a style without an id writes
// nothing. Without it the attributes land on `target` itself and the id plays no part.
void CaptionXmlFileWriter::WriteStyle(DOMElement* target, bool definition, const StylePtr& style) {
  if (!target || !style) return;
  DOMElement* element = target;
  if (definition) {
    UTF16String id;
    style->GetStyleID(id);
    element = id.empty() ? nullptr : CreateTtmlElement(mDocument, ttml::kStyle, mPrefix);
    if (!element) return;
    SetAttribute(element, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId, id);
    target->appendChild(element);
  }
  auto set = [element](const XMLCh* local, const UTF16String& value) {
    SetAttribute(element, ttml::kTTSNamespace, ttml::kTTSPrefix, local, value);
  };
  // An attribute is written only if the table has a printer for it and the style holds a value, so
  // unset properties leave no trace.
  for (const StyleAttribute& attribute : GetStyleAttributes()) {
    if (attribute.print && attribute.has(*style)) set(attribute.name, attribute.print(*style));
  }
  // Classic definitions name white by its name and align left.
  if (!mNewWriting && definition) {
    // Comes after the loop, so these values stand over what it wrote for the same attributes.
    if (style->HasForegroundColorRead() && style->GetForegroundColor() == kCaptioningColor_White) {
      set(ttml::kColor, u"white");
    }
    set(ttml::kTextAlign, ttml::kLeft);
  }
}

void CaptionXmlFileWriter::WriteLayout(DOMElement* head) {
  DOMElement* layout = AppendTtml(head, ttml::kLayout);
  if (!layout) return;
  if (mNewWriting) {
    WriteNewLayoutRegions(layout);
    return;
  }
  // Classic regions carry only an id and a transparent background; the list's own regions are not
  // consulted.
  for (const XMLCh* id :
       {ttml::kRegionPop1, ttml::kRegionPaint, ttml::kRegionRollup2, ttml::kRegionRollup3, ttml::kRegionRollup4}) {
    DOMElement* region = AppendTtml(layout, ttml::kRegion);
    SetAttribute(region, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId, id);
    SetAttribute(region, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kBackgroundColor, ttml::kTransparent);
  }
}

void CaptionXmlFileWriter::WriteNewLayoutRegions(DOMElement* layout) {
  const bool cea = IsCEA608(mStreamFormat) || IsCEA708(mStreamFormat);
  // Finds the region or creates it with nothing but its id, and adds it to the list.
  auto regionOf = [this](const XMLCh* id) {
    RegionPtr region;
    if (!mList->GetRegion(id, region)) {
      region = std::make_shared<CaptioningRegion>();
      region->SetRegionID(id);
      mList->AddRegion(region);
    }
    return region;
  };
  if (mExtensionMode && IsOpenCaptions(mStreamFormat)) {
    const RegionPtr frame = regionOf(ttml::kRegionVideoFrame);
    // The area is in pixels, from the origin to the full frame size.
    frame->SetRegionArea(RectT<float>(0.0f, 0.0f, float(mFrameWidth), float(mFrameHeight)), false);
    WriteRegion(layout, frame);
  }
  RegionPtr basic;
  // Looked up directly rather than through regionOf, so that the default alignments and style go
  // only to a region made here.
  if (!mList->GetRegion(ttml::kRegionBasic, basic)) {
    basic = regionOf(ttml::kRegionBasic);
    basic->SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
    basic->SetRegionTextAlignment(kTtmlTextAlignment_Left);
    auto style = std::make_shared<TTMLStyleInfo>();
    style->SetBackgroundColor(cea ? kCaptioningColor_Black : kCaptioningColor_Transparent);
    basic->SetRegionStyleInfo(style);
  }
  const float ratio = mMetadata.GetCaptionsAreaRatio();
  // Half of what the ratio leaves free, in percent, which centres the area. A ratio of 0.8 gives a
  // margin of 10 and an extent of 80; on a 1920 by 1080 frame the pixel area is 192, 108, 1536,
  // 864.
  const float margin = (1.0f - ratio) * 100.0f * 0.5f;
  mCaptionAreaPercent = RectT<float>(margin, margin, ratio * 100.0f, ratio * 100.0f);
  // Replaces the area even of a basic region that came with the list. It must precede the copies
  // below, which take it over.
  basic->SetRegionArea(mCaptionAreaPercent, true);
  const float w = float(mFrameWidth);
  const float h = float(mFrameHeight);
  mCaptionAreaPixels = RectT<int>(Half(margin / 100.0f * w), Half(margin / 100.0f * h),
                                  Half(ratio * 100.0f / 100.0f * w), Half(ratio * 100.0f / 100.0f * h));
  WriteRegion(layout, basic);
  if (cea) {
    for (const XMLCh* id : {ttml::kRegionPaint, ttml::kRegionRollup2, ttml::kRegionRollup3, ttml::kRegionRollup4}) {
      // These copies are not written here: they join the list and go out in the loop below. As the
      // style is shared, changing it through one region changes it for all of them.
      auto copy = std::make_shared<CaptioningRegion>(*basic);  // the copy constructor shares the style
      copy->SetRegionID(id);
      mList->AddRegion(copy);
    }
  }
  std::vector<RegionPtr> regions;
  mList->GetRegions(regions);
  for (const RegionPtr& region : regions) {
    if (!region) continue;
    const UTF16String& id = region->GetRegionID();
    // The basic region is already out, and the video frame is left to the branch above.
    if (!id.empty() && id != ttml::kRegionBasic && id != ttml::kRegionVideoFrame) WriteRegion(layout, region);
  }
}

void CaptionXmlFileWriter::WriteRegion(DOMElement* layout, const RegionPtr& region) {
  if (!layout || !region || region->GetRegionID().empty()) return;
  DOMElement* element = AppendTtml(layout, ttml::kRegion);
  if (!element) return;
  SetAttribute(element, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId, region->GetRegionID());
  // Only the invalid tick time counts as unset, so a begin of zero is still written.
  if (region->GetBeginTime() != kivmediatypes::kTickTime_Invalid) {
    SetPlainAttribute(element, ttml::kBegin, TimeText(region->GetBeginTime()));
  }
  if (region->GetEndTime() != kivmediatypes::kTickTime_Invalid) {
    SetPlainAttribute(element, ttml::kEnd, TimeText(region->GetEndTime()));
  }
  auto set = [element](const XMLCh* uri, const XMLCh* prefix, const XMLCh* local, const UTF16String& value) {
    SetAttribute(element, uri, prefix, local, value);
  };
  RectT<float> area;
  bool inPercent = false;
  if (region->GetRegionArea(area, inPercent)) {
    // Percent wins over the cell flag, which is asked only for areas not in percent.
    const PositionType unit = inPercent                       ? kPositionType_Percent
                              : region->IsRegionAreaInCells() ? kPositionType_Cells
                                                              : kPositionType_Pixels;
    set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kOrigin, FormatLengthPair(area.left, area.top, unit));
    set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kExtent, FormatLengthPair(area.width, area.height, unit));
  }
  if (const XMLCh* word = DisplayAlignWord(region->GetRegionDisplayAlignment())) {
    set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kDisplayAlign, word);
  }
  if (const XMLCh* word = TextAlignWord(region->GetRegionTextAlignment())) {
    set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kTextAlign, word);
  }
  if (const XMLCh* word = TextAlignWord(region->GetMultiLineTextAlignment())) {
    set(ttml::kEBUTTSNamespace, ttml::kEBUTTSPrefix, ttml::kMultiRowAlign, word);
  }
  StylePtr style;
  if (region->GetRegionStyleInfo(style)) {
    UTF16String id;
    style->GetStyleID(id);
    // A style with an id is referenced by it. One without has no definition under styling, so its
    // attributes are written onto the region, as happens with the default basic region's
    // background.
    if (!id.empty()) {
      SetPlainAttribute(element, ttml::kStyleAttr, id);
    } else {
      WriteStyle(element, false, style);
    }
  }
  // One direction read is enough to try, but only four pairs have a word: left to right with top
  // to bottom gives lrtb, while left to right with right to left writes nothing.
  if (region->HasPrintDirectionRead() || region->HasScrollDirectionRead()) {
    if (const XMLCh* mode = WritingModeWord(region->GetPrintDirection(), region->GetScrollDirection())) {
      set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kWritingMode, mode);
    }
  }
  // Only a region explicitly hidden gets the attribute; a shown one is left without it.
  if (region->HasDisplayRead() && !region->GetDisplay()) {
    set(ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kDisplay, ttml::kNone);
  }
}

}  // namespace kivcaptioning
