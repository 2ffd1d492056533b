#pragma once
// The caption-data interface the host calls for video: the CEA-608 and CEA-708 data of a
// track list, the data of the frame after or before a time, optimised and filler data,
// OP-47 packets, the display model of any moment, and the anchors of imported captions.
#include <boost/intrusive_ptr.hpp>
#include <map>
#include <memory>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Encoded data

// Adds the data of every caption of the track list to `stream` (nothing is cleared first):
// a CEA-608 format gives the CEA-608 chunks of CC1 to CC4. Other formats add nothing.
KIVCAPTIONING_API void EncodeCaptions(const CaptionTrackList& tracks, StreamFormat format,
                                      const kivmediatypes::FrameRate& rate, EncodedStream& stream);

// The CEA-608 sample of the first chunk after `time` (or the last one before it), which
// becomes the chunk's time; with `addParity` every byte gets odd parity in bit 7. False when
// there is no such chunk (`time` then holds the sentinel) or the stream carries no CEA-608
// pairs.
KIVCAPTIONING_API bool GetNext608Data(const EncodedStream& stream, kivmediatypes::TickTime& time, BinaryData& out,
                                      bool addParity);
KIVCAPTIONING_API bool GetPrevious608Data(const EncodedStream& stream, kivmediatypes::TickTime& time, BinaryData& out,
                                          bool addParity);
// The same for the wrapped caption distribution packet of a chunk; a CEA-608 stream's
// samples are put into packets at 29.97 frames per second.
KIVCAPTIONING_API bool GetNext708Data(const EncodedStream& stream, kivmediatypes::TickTime& time, BinaryData& out);
KIVCAPTIONING_API bool GetPrevious708Data(const EncodedStream& stream, kivmediatypes::TickTime& time, BinaryData& out);

// The same from the CEA-608 captions around `time`, with parity. False when none are near.
KIVCAPTIONING_API bool GetNext608Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                      kivmediatypes::TickTime& time, BinaryData& out);
KIVCAPTIONING_API bool GetPrevious608Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                          kivmediatypes::TickTime& time, BinaryData& out);

// Adds the CEA-608 chunks of the captions around `time` to `stream` and keeps only the
// chunks of the window they stand for.
KIVCAPTIONING_API bool GetOptimized608Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                           const kivmediatypes::TickTime& time, EncodedStream& stream);

// A filler packet (null CEA-608 pairs, no CEA-708 data) for the frame at `time`, which then
// moves on by one frame. False, with `chunk` emptied, at a rate packets cannot be written at.
KIVCAPTIONING_API bool GetFiller708Data(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime& time,
                                        boost::intrusive_ptr<DataChunk>& chunk);

// OP-47 teletext packets: a filler chunk stamped `end`, and the packets of one caption
// field by field. Both return false while the library has no OP-47 encoder.
KIVCAPTIONING_API bool GetFillerOP47Data(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime start,
                                         kivmediatypes::TickTime& end, bool flag,
                                         boost::intrusive_ptr<DataChunk>& chunk);
KIVCAPTIONING_API bool GetOP47CaptionData(const std::shared_ptr<Caption>& caption, const kivmediatypes::FrameRate& rate,
                                          kivmediatypes::TickTime time, DataChunkMap& first, DataChunkMap& second);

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
