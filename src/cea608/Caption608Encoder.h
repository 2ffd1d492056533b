#pragma once
// The CEA-608 encoder: captions of CC1 to CC4 become one 4-byte chunk (field-1 pair, then
// field-2 pair) for every frame that carries data. Each caption is first described as
// commands (control codes, preamble address codes, characters), the commands are written as
// byte pairs, and the pairs are placed in the free frames of their field so that the
// caption shows at its begin time and is cleared at its end.
//
// Inside a run, times are frame numbers on the encoder's frame grid: every time the encoder
// uses is aligned up to a frame boundary first, so a frame number names it exactly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cea608/Caption608Codes.h"
#include "cea608/Caption608FieldMap.h"
#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcore/RefCountedObject.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// The bytes one command writes before pairing: one byte (a basic character, the space
// before an attribute code) or a two-byte code word.
struct Caption608Piece {
  std::uint8_t size = 0;
  Caption608Pair bytes;  // b2 unused when size is 1
  constexpr bool operator==(const Caption608Piece&) const = default;
};
using Caption608Pieces = std::vector<Caption608Piece>;
using Caption608Pairs = std::vector<Caption608Pair>;
using Caption608Commands = std::vector<Caption608Command>;

// A chunk of one frame sample.
inline DataChunkPtr Make608SampleChunk(const kivmediatypes::TickTime& time, const Caption608Sample& sample) {
  // Four bytes stored one by one: no copy loop or call for a sample this small.
  BinaryData bytes;
  bytes.resize(4);
  bytes[0] = sample[0];
  bytes[1] = sample[1];
  bytes[2] = sample[2];
  bytes[3] = sample[3];
  return DataChunkPtr(new DataChunk(time, std::move(bytes)));
}

class Caption608Encoder : public kivcore::utility::RefCountedObject {
 public:
  using CaptionPtr = std::shared_ptr<Caption>;
  using Rows = std::vector<const CaptionTextParagraph*>;  // read in place

  // Rates faster than 29.97 (and an unset rate) are encoded on the 29.97 frame grid.
  Caption608Encoder(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate);
  ~Caption608Encoder() override = default;

  // Encodes CC1 to CC4; true only when every channel's result is true.
  [[nodiscard]] bool Encode();
  // Appends the result chunks in time order.
  void GetEncodedData(DataChunkVector& out) const;
  // The same, handing the chunks over without counting references up and down.
  void TakeEncodedData(DataChunkVector& out);
  // From the next Encode on, the result is each frame's sample beside its time, as plain
  // records, in place of chunks; TakeEncodedSamples hands them over.
  void KeepEncodedSamples() { mKeepSamples = true; }
  void TakeEncodedSamples(std::vector<kivmediatypes::TickTime>& times, std::vector<Caption608Sample>& samples);
  kivmediatypes::FrameRate GetFrameRate() const { return mFrameRate; }
  // Captions that found no room and were left out whole, and captions with a row longer than
  // the grid, since construction.
  std::size_t GetNumCaptionsLeftOut() const { return mCaptionsLeftOut; }
  std::size_t GetNumCaptionsWithLongRows() const { return mCaptionsWithLongRows; }

  // Commands.
  // Appends the commands of one paragraph; rowOverride -1 keeps the paragraph's row.
  void ParagraphToCommands(const std::shared_ptr<CaptionTextParagraph>& paragraph, Caption608Commands& commands,
                           int rowOverride);
  // The same for a paragraph read in place; its texts must outlive the commands.
  void ParagraphToCommands(const CaptionTextParagraph& paragraph, Caption608Commands& commands, int rowOverride);
  // Appends the codes that turn the current text style into the next one.
  static void GetStyleChangeCommands(const TextSpanAttributes& current, const TextSpanAttributes& next,
                                     Caption608Commands& out);
  // Writes every command for the channel, pairs the bytes and gives them odd parity; the
  // pairs replace what `pairs` held.
  void CommandsToDataChunks(StreamFormat channel, const Caption608Commands& commands, Caption608Pairs& pairs);
  // The pairs of a paint-on caption's commands sent before its display time and those sent
  // from it: the commands before the first row address go before, the row addressing too
  // when it takes fewer than `limit` pairs, and the text after.
  void SplitPaintOnCommands(StreamFormat channel, std::int64_t limit, const Caption608Commands& commands,
                            Caption608Pairs& before, Caption608Pairs& after);
  // Pairs the writers' pieces (a lone byte takes the next lone byte, else 0x80), appending.
  static void PairDataChunks(const Caption608Pieces& pieces, Caption608Pairs& pairs);

  // Writers: each appends the pieces of one command for a channel; nothing where the
  // command has no code on the channel.
  static void WriteControlCode(std::int32_t code, StreamFormat channel, Caption608Pieces& out);
  static void WritePreambleAddressCode(const Caption608PAC& pac, StreamFormat channel, Caption608Pieces& out);
  static void WriteCharacter(char16_t character, StreamFormat channel, Caption608Pieces& out);
  static void WriteCommand(const Caption608Command& command, StreamFormat channel, Caption608Pieces& out);
  // The pair, with parity, of a control code without a space before it (the null pair
  // where the code has none on the channel).
  static Caption608Pair ControlPair(std::int32_t code, StreamFormat channel);

  // Timing; frames are numbers on the encoder's grid.
  [[nodiscard]] bool EncodeChannel(StreamFormat channel, Caption608FieldMap& field);
  [[nodiscard]] bool EncodeCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                   StreamFormat channel, Caption608FieldMap& field);
  [[nodiscard]] bool EncodePopOnCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                        StreamFormat channel, Caption608FieldMap& field);
  [[nodiscard]] bool EncodeRollUpCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                         const CaptionPtr& next, StreamFormat channel, Caption608FieldMap& field);
  [[nodiscard]] bool EncodePaintOnCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                          const CaptionPtr& next, StreamFormat channel, Caption608FieldMap& field);
  // The frame at which the end-of-caption code goes so that `count` load pairs fit before
  // it: the display frame when free frames before it suffice, else the frame after the last
  // free frame counted up to `limit`; kNoFrame when there is no room.
  std::int64_t FindStartTime(StreamFormat channel, std::int64_t count, std::int64_t previousEnd,
                             std::int64_t display, std::int64_t limit, const Caption608FieldMap& field) const;
  // Places `before` in the free frames before `frame` (looking back no further than the
  // channel's look-back) and `after` in the free frames from `frame` on. All or nothing:
  // false, with the field unchanged, when `before` does not fit whole. `latest` receives the
  // latest frame filled.
  [[nodiscard]] bool MergeDataChunk(StreamFormat channel, const Caption608Pairs& before, const Caption608Pairs& after,
                                    std::int64_t frame, Caption608FieldMap& field, std::int64_t& latest);
  // Caption by caption, both channels of a field in the order their captions begin.
  [[nodiscard]] bool EncodeField(StreamFormat first, StreamFormat second, Caption608FieldMap& field);
  // EDM at the first free frame at or after `frame`; always true.
  bool InsertEraseDisplayedMemory(StreamFormat channel, std::int64_t frame, Caption608FieldMap& field);
  // One 4-byte chunk for every frame that holds a pair in either field.
  void MergeFields(const Caption608FieldMap& field1, const Caption608FieldMap& field2, DataChunkVector& out) const;
  // The same as records: the frame's time in `times`, its sample beside it in `samples`.
  void MergeFields(const Caption608FieldMap& field1, const Caption608FieldMap& field2,
                   std::vector<kivmediatypes::TickTime>& times, std::vector<Caption608Sample>& samples) const;

  // The frame number of a time, aligned up to the frame grid, and the time of a frame.
  std::int64_t FrameOf(const kivmediatypes::TickTime& time) const;
  kivmediatypes::TickTime TimeOf(std::int64_t frame) const;
  // Whole frames of the channel's look-back that a walk back may pass over.
  std::int64_t LookBackFrames(StreamFormat channel) const;

 private:
  struct CaptionFrames {
    std::int64_t previousEnd = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t nextBegin = 0;
    std::int64_t display = 0;  // begin, or the previous caption's end when that is later
  };
  CaptionFrames GetCaptionFrames(const CaptionPtr& previous, const Caption& caption, const CaptionPtr& next) const;
  // Roll-up and paint-on captions: the first row around the display time, each further row
  // after it.
  bool EncodeRowByRow(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                      StreamFormat channel, Caption608FieldMap& field, bool rollUp);
  // MergeDataChunk at `frame`, then at each later frame up to `lastFrame`, until it fits.
  bool PlaceWhole(StreamFormat channel, const Caption608Pairs& before, const Caption608Pairs& after,
                  std::int64_t frame, std::int64_t lastFrame, Caption608FieldMap& field, std::int64_t& latest);
  // Rows after the first of a roll-up or paint-on caption, each from the frame after the
  // caption's latest data; withCR starts each with a carriage return.
  void PlaceFurtherRows(const Caption& caption, const Rows& rows, bool withCR, StreamFormat channel,
                        Caption608FieldMap& field, std::int64_t& latest);

  // A field that holds pairs of both data channels. Characters belong to the channel of the
  // last code of their field, so no pair of one channel may stand between a code of the
  // other and the characters after it, and a character pair that would follow the other
  // channel's pair gets the caption's mode code (`mReselect`) first. The other channel's
  // pairs are no clashes and use none of the look-back: they are passed over.
  std::int64_t FindSharedStartTime(int dataChannel, std::int64_t count, std::int64_t previousEnd, std::int64_t display,
                                   std::int64_t limit, const Caption608FieldMap& field) const;
  [[nodiscard]] bool MergeShared(int dataChannel, const Caption608Pairs& before, const Caption608Pairs& after,
                                 std::int64_t t0, Caption608FieldMap& field, std::int64_t& latest) const;
  // Places the pairs in order in the frames from `from` on that the channel may take, into
  // `target` when it is given, else only finds where; the frame of the last pair, kNoFrame
  // when one would pass `limit`.
  std::int64_t PlaceShared(int dataChannel, const Caption608Pairs& pairs, std::int64_t from, std::int64_t limit,
                           const Caption608FieldMap& field, Caption608FieldMap* target) const;

  // What a style change compares: the colours made legal for CEA-608, italics, underline.
  struct LegalStyle {
    CaptioningColor foreground;
    CaptioningColor background;
    bool italic = false;
    bool underline = false;
  };
  // The last colours made legal, with what they became.
  struct LegalColorCache {
    bool valid = false;
    CaptioningColor foreground;
    CaptioningColor background;
    CaptioningColor legalForeground;
    CaptioningColor legalBackground;
  };
  static LegalStyle GetLegalStyle(const TextSpanAttributes& style);
  static LegalStyle GetLegalStyle(const TextSpanAttributes& style, LegalColorCache& cache);
  static void AppendStyleChange(const LegalStyle& current, const LegalStyle& next, Caption608Commands& out);

  // Writes the commands of [from, to) for the channel and appends their pairs with parity.
  void WriteCommands(StreamFormat channel, Caption608Commands::const_iterator from, Caption608Commands::const_iterator to,
                     Caption608Pairs& pairs);

  // ParagraphToCommands, noting a row longer than the grid.
  void AppendParagraph(const CaptionTextParagraph& paragraph, Caption608Commands& commands);
  bool LeaveOut(const Caption& caption, StreamFormat channel, const char* reason);
  void StartCaption();
  void FinishCaption(const Caption& caption, StreamFormat channel);

  CaptionTrackList mTrackList;
  DataChunkVector mEncodedData;
  std::vector<kivmediatypes::TickTime> mEncodedTimes;
  std::vector<Caption608Sample> mEncodedSamples;
  bool mKeepSamples = false;
  kivmediatypes::FrameRate mFrameRate;
  std::int64_t mTicksPerFrame;
  // The frames whose times the tick count holds.
  std::int64_t mFirstWholeFrame;
  std::int64_t mLastWholeFrame;
  // Each data channel's look-back: the whole frames it spans, and the frames it reaches into.
  std::array<std::int64_t, 2> mLookBackWholeFrames{};
  std::array<std::int64_t, 2> mLookBackFrames{};

  // The frames a caption keeps in a shared field: its display code (or first cell), its
  // erase code, and the frame before a paint-on caption's first cell.
  using KeptFrames = std::array<std::int64_t, 3>;
  // Each channel of a shared field keeps the frames of its captions' display and erase codes
  // free of the other's data until it places them.
  void KeepFrames(const std::array<CaptionList::CaptionVector, 2>& captions, Caption608FieldMap& field,
                  std::array<std::vector<KeptFrames>, 2>& kept) const;
  std::int64_t MakeRoomForPaintOn(std::size_t channel, std::int64_t begin, std::vector<KeptFrames>& others,
                                  Caption608FieldMap& field) const;

  Caption608Pair mReselect;
  // How far the display and erase frames of the caption being encoded moved to frames of
  // their own, away from the other channel's.
  struct KeptShift {
    std::int64_t begin = 0;
    std::int64_t end = 0;
  };
  KeptShift mKeptShift;
  std::size_t mCaptionsLeftOut = 0;
  std::size_t mCaptionsWithLongRows = 0;
  int mLongestRow = 0;  // of the caption being encoded

  LegalColorCache mLegalColors;
  // Scratch buffers reused from caption to caption.
  CaptionList::CaptionVector mCaptions;
  Rows mRows;
  Caption608Commands mCommands;
  Caption608Commands mStyleChanges;
  Caption608Pairs mPairs;
  Caption608Pairs mLoad;
  Caption608Pairs mShow;
};

// Encodes the CEA-608 channels of a track list; on success appends the chunks in time order
// and returns true, on failure leaves `out` as it was.
[[nodiscard]] bool Encode608Captions(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                     DataChunkVector& out);
// The same as frame samples beside their times, appended to `times` and `samples`.
[[nodiscard]] bool Encode608Samples(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate,
                                    std::vector<kivmediatypes::TickTime>& times, std::vector<Caption608Sample>& samples);

}  // namespace kivcaptioning
