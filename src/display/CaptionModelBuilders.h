#pragma once
// Display models laid out directly from the caption on screen at a moment, for the formats
// that have no decoder to replay: teletext, EBU open subtitles and Australian subtitles on a
// character grid, open subtitles as free-positioned rows of styled text. Each call replaces
// window 0 and starts from the default pen, so only the caption at the requested time is
// shown and a model passed in again hashes as a fresh one showing the same screen.
#include <memory>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// An empty model is made for `format`, with a grid of `rows` by `columns` (values below 1
// from the list's metadata); a model passed in keeps its format and grid.
void GetModelFromTeletextCaptions(const CaptionTrackList& tracks, const kivmediatypes::TickTime& time,
                                  StreamFormat format, std::shared_ptr<CaptioningRenderableModel>& model, int rows,
                                  int columns);

// An empty model is made for a frame of `size` pixels; a model passed in keeps its video
// size and draw area.
void GetModelFromOpenCaptions(const CaptionTrackList& tracks, const kivmediatypes::TickTime& time, StreamFormat format,
                              std::shared_ptr<CaptioningRenderableModel>& model,
                              const kivcore::geom::PointT<int>& size);

}  // namespace kivcaptioning
