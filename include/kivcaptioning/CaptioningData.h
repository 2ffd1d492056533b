#pragma once
// The caption-data interface the host calls for video: the CEA-608 and CEA-708 data of a
// track list, the data of the frame after or before a time, optimised and filler data,
// OP-47 packets, the display model of any moment, and the anchors of imported captions.
#include <map>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {

// Anchors after import

// The blocks of adjacent rows of one caption, by the row of their first paragraph: a
// paragraph one line height below the previous one (at the first paragraph's height) joins
// its block. Each paragraph's line width and height are worked out from its text on the way.
KIVCAPTIONING_API std::map<int, std::vector<std::shared_ptr<CaptionTextParagraph>>> GroupParagraphsByRows(
    const CaptioningMetadata& metadata, const std::vector<std::shared_ptr<CaptionTextParagraph>>& paragraphs,
    const StreamFormat& format, int columns);

// Turns the grid rows of every caption into free-positioned blocks: a block whose rows share
// a left edge, a right edge or a centre becomes one paragraph; every paragraph gets the free
// anchor and the alignment its place on the grid shows. Open subtitles and format 0 are left
// as they are. The host flag "CenterJustifiedCaptions" judges a block centred by its longest
// line.
KIVCAPTIONING_API void UpdateAnchorIDs(const StreamFormat& format, const std::shared_ptr<CaptionList>& list);

}  // namespace kivcaptioning
