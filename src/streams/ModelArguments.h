#pragma once
// The bounds of what a host may ask a display model for.
#include <memory>
#include <string>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcore/Exception.h"
#include "kivcore/Geometry.h"

namespace kivcaptioning::detail {

// Far beyond any caption format's grid (an EBU file reaches 99 rows or columns) and any video
// frame, with room to spare: a model of a larger grid would take gigabytes.
inline constexpr int kMaxModelGridSide = 1000;
inline constexpr int kMaxModelFrameSide = 1 << 15;

inline void RefuseOversizedGrid(const char* whose, int rows, int columns) {
  if (rows <= kMaxModelGridSide && columns <= kMaxModelGridSide) return;
  throw kivcore::config::kiv_exception(std::string(whose) + " grid of " + std::to_string(rows) + " rows by " +
                                       std::to_string(columns) + " columns is larger than any caption format's");
}

// Throws for a grid or frame larger than any caption format uses, the host's or, for a model
// that a builder is to make, the grid of the list it would take it from.
inline void RefuseOversizedModelArguments(const CaptionTrackList& tracks, StreamFormat format,
                                          const std::shared_ptr<CaptioningRenderableModel>& model,
                                          const kivcore::geom::RectT<int>& frame, int rows, int columns) {
  RefuseOversizedGrid("the host's", rows, columns);
  if (frame.width > kMaxModelFrameSide || frame.height > kMaxModelFrameSide) {
    throw kivcore::config::kiv_exception("a frame of " + std::to_string(frame.width) + " by " +
                                         std::to_string(frame.height) + " pixels is larger than any video's");
  }
  if (model || IsCEA608(format) || IsCEA708(format)) return;
  if (const auto list = tracks.GetCaptionList(format)) {
    // EBU and Australian models take the host's grid where it gives one.
    const bool hostsGrid = IsOpenEBUSubtitling(format) || IsAustralianCaption(format);
    const CaptioningMetadata metadata = list->GetMetadata();
    RefuseOversizedGrid("the caption list's", hostsGrid && rows >= 1 ? rows : metadata.GetMaxNumberOfRow(),
                        hostsGrid && columns >= 1 ? columns : metadata.GetMaxCharactersInRow());
  }
}

}  // namespace kivcaptioning::detail
