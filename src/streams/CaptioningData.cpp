#include "kivcaptioning/CaptioningData.h"

#include "kivappsupport/Feature.h"
#include "streams/CaptioningFeatures.h"

namespace kivcaptioning {

namespace {

// Registered with the host's feature system when the library loads; both start off.
const kivappsupport::feature::BetaFeature kCenterJustifiedCaptionsFeature(kFeature_CenterJustifiedCaptions, false);
const kivappsupport::feature::BetaFeature kVttCaptionExportFeature(kFeature_VttCaptionExport, false);

}  // namespace

}  // namespace kivcaptioning
