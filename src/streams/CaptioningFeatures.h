#pragma once
// The host feature flags this library registers when it loads (both off by default).
namespace kivcaptioning {

// Judges a block of caption rows centred by its longest line on import.
inline constexpr char kFeature_CenterJustifiedCaptions[] = "CenterJustifiedCaptions";
// Offers the WebVTT export format.
inline constexpr char kFeature_VttCaptionExport[] = "VttCaptionExport";

}  // namespace kivcaptioning
