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
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Encoded data

// Adds the data of every caption of the track list to `stream` (nothing is cleared first):
// a CEA-608 format gives the CEA-608 chunks of CC1 to CC4, a CEA-708 format one caption
// distribution packet per frame carrying the CEA-608 and CEA-708 data. Other formats add
// nothing.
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

// The same from the CEA-608 and CEA-708 captions around `time`, as caption distribution
// packets. False when none are near.
KIVCAPTIONING_API bool GetNext708Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                      kivmediatypes::TickTime& time, BinaryData& out);
KIVCAPTIONING_API bool GetPrevious708Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                          kivmediatypes::TickTime& time, BinaryData& out);

// Adds the CEA-608 chunks of the captions around `time` to `stream` and keeps only the
// chunks of the window they stand for.
KIVCAPTIONING_API bool GetOptimized608Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                           const kivmediatypes::TickTime& time, EncodedStream& stream);
// On success the stream holds only the caption distribution packets of the captions around
// `time`, within the window they stand for. `sequence` numbers the DTVCC packets from one
// call to the next (0xFF: none running yet).
KIVCAPTIONING_API bool GetOptimized708Data(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                           const kivmediatypes::TickTime& time, unsigned char& sequence,
                                           EncodedStream& stream);

// A filler packet (null CEA-608 pairs, no CEA-708 data) for the frame at `time`, which then
// moves on by one frame. False, with `chunk` emptied, at a rate packets cannot be written at.
KIVCAPTIONING_API bool GetFiller708Data(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime& time,
                                        boost::intrusive_ptr<DataChunk>& chunk);

// OP-47 teletext packets: a filler chunk stamped `end`, and the packets of one caption
// field by field. Both return false for a frame duration that is not above 0, the second
// also for no caption.
KIVCAPTIONING_API bool GetFillerOP47Data(const kivmediatypes::FrameRate& rate, kivmediatypes::TickTime start,
                                         kivmediatypes::TickTime& end, bool flag,
                                         boost::intrusive_ptr<DataChunk>& chunk);
KIVCAPTIONING_API bool GetOP47CaptionData(const std::shared_ptr<Caption>& caption, const kivmediatypes::FrameRate& rate,
                                          kivmediatypes::TickTime time, DataChunkMap& first, DataChunkMap& second);

// Display model

// Brings `model` to what the stream `format` shows at `time`: CEA-608 and CEA-708 captions
// around the time are encoded and decoded from a read point (a model of the format that
// shows an earlier time is played on from there; the same time changes nothing); teletext,
// EBU, Australian and open captions are laid out directly. `frame` gives open subtitles
// their frame size (width and height only), `rows` and `columns` the EBU and Australian
// grid. An empty `model` is made; other formats leave it untouched. A grid (the host's, or
// the list's for a model a builder makes) over 1000 rows or columns, or a frame over 32768
// pixels a side, is larger than any caption format's: one log line, the model untouched.
KIVCAPTIONING_API void GetModelFromData(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                        const kivmediatypes::TickTime& time, StreamFormat format,
                                        std::shared_ptr<CaptioningRenderableModel>& model,
                                        const kivcore::geom::RectT<int>& frame, int rows, int columns);
// Where decoding must start for the screen of `format` at `time`: 0 without a list of the
// format.
KIVCAPTIONING_API kivmediatypes::TickTime FindModelDataReadPoint(const CaptionTrackList& tracks, StreamFormat format,
                                                                 kivmediatypes::TickTime time,
                                                                 const kivmediatypes::FrameRate& rate);
// Plays the stream's data of `format` up to `time` into `model`: a model of that format
// showing an earlier time (not before the read point) goes on from there, one showing a
// later time is built again from the read point, one showing `time` stays as it is; a model
// of another format is decoded into from the read point without being cleared.
KIVCAPTIONING_API void GetModelFromDataInternal(const EncodedStream& stream, const kivmediatypes::TickTime& time,
                                                StreamFormat format, const kivmediatypes::TickTime& readPoint,
                                                std::shared_ptr<CaptioningRenderableModel>& model);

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
