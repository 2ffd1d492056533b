/*
 * Checks the requested frame rate once, then derives both output rates in order: the packets' from
 * the request, the samples' from the packets'.
 */
#include "streams/CaptionDataRate.h"

#include <string>

#include "cea708/CaptionDistributionPacketLayout.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {

bool ResolveCaptionDataRate(const char* context, const kivmediatypes::FrameRate& rate, CaptionDataRate& out) {
  if (!rate.IsValid() && !rate.IsUnset()) {
    kivcore::logging::LogLine(std::string(context) + ": a frame rate of " + std::to_string(rate.GetTicksPerFrame()) +
                              " ticks a frame is refused");
    return false;
  }
  out.packets = SnapToCDPFrameRate(rate);
  // The snapped rate comes from the table, so this lookup finds it.
  out.samples608 = CDPSampleRate(*FindCDPFrameRate(out.packets));
  return true;
}

}  // namespace kivcaptioning
