#pragma once
// Timed-text time expressions and the document's timing parameters.
#include <cstdint>
#include <string_view>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// What a time expression of one document means.
struct TtmlTiming {
  kivmediatypes::FrameRate frameDuration{kivmediatypes::FrameRate::kUnsetTicks};
  kivmediatypes::TimeDisplay timeDisplay{kivmediatypes::kTimeDisplay_Unknown};
  TimeBase timeBase = kTimeBase_SMPTE;
  // One tick of the "t" metric, in time ticks, as an exact fraction: ttp:tickRate, else the
  // effective frame rate times ttp:subFrameRate when a frame rate is given, else 1 per second.
  std::int64_t tickNumerator = kivmediatypes::kTicksPerSecond;
  std::int64_t tickDenominator = 1;
};

// 0 when the expression cannot be read. Offset times are exact to the tick; values beyond
// the range of a time are clamped to it.
kivmediatypes::TickTime ParseTimeExpression(std::u16string_view expression, const TtmlTiming& timing);
// hours:minutes:seconds:frames (or seconds with a decimal fraction) aligned to the frame grid.
kivmediatypes::TickTime ParseMediaClockTime(std::u16string_view expression,
                                            const kivmediatypes::FrameRate& frameDuration);
double FrameRateToFramesPerSecond(const kivmediatypes::FrameRate& frameDuration);

// Older reading path: 30 frames per second and time display 104 unless the root says
// otherwise; never fails.
void ReadTimingParameters(const xercesc::DOMElement* root, TtmlTiming& timing);
// Newer reading path: false without a tt root (nothing read) or when the frame rate had to
// be assumed (29.97 for an SMPTE-TT document, 25 otherwise). The pixel aspect ratio is
// reported only when the root carries one.
bool ReadDocumentTiming(const xercesc::DOMElement* root, std::int32_t documentKind, TtmlTiming& timing,
                        kivmediatypes::PixelAspectRatio& pixelAspectRatio, bool& aspectRatioGiven);

}  // namespace kivcaptioning
