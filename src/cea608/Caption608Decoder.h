#pragma once
// The CEA-608 decoder: plays the byte pairs of one channel into a display model through the
// model's editor, as a receiver changes its screen, and cuts what the screen shows into
// captions with times, type, positions and styled spans.
//
// Windows of the model stand for the decoder memories of the channels:
//   slots 0, 1  caption memories of data channel 1 (CC1, CC3), the shown one visible
//   slots 2, 3  caption memories of data channel 2 (CC2, CC4)
//   slot 4      text mode of data channel 1 (Text 1, Text 3)
//   slot 5      text mode of data channel 2 (Text 2, Text 4)
//   slot 6      XDS
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cea608/Caption608Codes.h"
#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/CaptioningRenderableModelEditor.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class Caption608TextRun;

// How the decoder treats a code word, in the order it tests them.
enum class Caption608PairClass : std::uint8_t {
  kMidRow,             // repeat rule, then mid-row style and a space
  kControl,            // repeat rule, then a miscellaneous control code or tab offset
  kXDS,                // extended data services start
  kSpecialCharacter,   // repeat rule, then one special character
  kAttribute,          // repeat rule, then background or foreground attribute and a space
  kReserved,           // ignored
  kExtendedCharacter,  // replaces the character before it
  kBasicCharacters,    // one or two basic characters
  kPreambleAddress,    // repeat rule, then row, indent and style
  kIgnored,
};

constexpr Caption608PairClass Classify608Pair(std::uint8_t b1, std::uint8_t b2) {
  // Text, the most of any stream: no code family starts at 0x20 or above.
  if (b1 >= 0x20) return Caption608PairClass::kBasicCharacters;
  if (Is608MidRowCode(b1, b2)) return Caption608PairClass::kMidRow;
  if (Is608MiscControlCode(b1, b2)) return Caption608PairClass::kControl;
  if (Is608XDSControlCode(b1)) return Caption608PairClass::kXDS;
  if (Is608SpecialCharacterCode(b1, b2)) return Caption608PairClass::kSpecialCharacter;
  if (Is608AttributeCode(b1, b2)) return Caption608PairClass::kAttribute;
  if (Is608ReservedCode(b1, b2)) return Caption608PairClass::kReserved;
  if (Is608ExtendedCharacterCode(b1, b2)) return Caption608PairClass::kExtendedCharacter;
  if (b1 >= 0x20 || b1 < 0x10) return Caption608PairClass::kBasicCharacters;
  if (Is608PreambleAddressCode(b1, b2)) return Caption608PairClass::kPreambleAddress;
  return Caption608PairClass::kIgnored;
}
static_assert(Classify608Pair(0x14, 0x2C) == Caption608PairClass::kControl &&
              Classify608Pair(0x1F, 0x22) == Caption608PairClass::kControl &&
              Classify608Pair(0x00, 0x41) == Caption608PairClass::kBasicCharacters &&
              Classify608Pair(0x41, 0x14) == Caption608PairClass::kBasicCharacters &&
              Classify608Pair(0x10, 0x7F) == Caption608PairClass::kPreambleAddress &&
              Classify608Pair(0x17, 0x24) == Caption608PairClass::kReserved &&
              Classify608Pair(0x05, 0x01) == Caption608PairClass::kXDS &&
              Classify608Pair(0x10, 0x10) == Caption608PairClass::kIgnored);

// The classes a transmitter may send twice in a row for safety: the second of two equal
// pairs of these is dropped.
constexpr bool Uses608RepeatRule(Caption608PairClass type) {
  switch (type) {
    case Caption608PairClass::kMidRow:
    case Caption608PairClass::kControl:
    case Caption608PairClass::kSpecialCharacter:
    case Caption608PairClass::kAttribute:
    case Caption608PairClass::kPreambleAddress:
      return true;
    case Caption608PairClass::kXDS:
    case Caption608PairClass::kReserved:
    case Caption608PairClass::kExtendedCharacter:
    case Caption608PairClass::kBasicCharacters:
    case Caption608PairClass::kIgnored:
      return false;
  }
  return false;
}

// The repeat rule over the pairs of one field: only the second of two equal pairs of a repeat
// class in a row is dropped; any other pair between them, text included, makes the next one
// new, and so does a drop.
class Caption608RepeatRule {
 public:
  // Whether the pair (parity removed, not null) is acted on.
  constexpr bool Admit(const Caption608Pair& pair, Caption608PairClass type) {
    if (!Uses608RepeatRule(type)) {
      mLast = {};
      return true;
    }
    if (pair == mLast) {
      mLast = {};
      return false;
    }
    mLast = pair;
    return true;
  }
  constexpr void Forget() { mLast = {}; }

 private:
  // The last pair of a repeat class acted on; a null pair when the last was another.
  Caption608Pair mLast;
};

constexpr bool Is608RollUpMode(PaintingStyle mode) {
  return mode == kPaintingStyle_RollUp2 || mode == kPaintingStyle_RollUp3 || mode == kPaintingStyle_RollUp4;
}

// The modes whose captions are built line by line, from the first character placed.
constexpr bool Is608RollUpOrPaintOnMode(PaintingStyle mode) {
  return Is608RollUpMode(mode) || mode == kPaintingStyle_PaintOn;
}

// Plays the pairs of one channel; used by one function at a time, never copied. Give it a
// model and a channel, optionally an end time, then chunks in time order.
class Caption608Decoder {
 public:
  using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;
  using WindowPtr = CaptioningRenderableModel::WindowPtr;
  using RowPtr = CaptioningRenderableModelWindow::RowPtr;
  using ParagraphPtr = std::shared_ptr<CaptionTextParagraph>;
  using CaptionPtr = std::shared_ptr<Caption>;

  // Its own default model, which has no windows.
  Caption608Decoder();
  Caption608Decoder(const Caption608Decoder&) = delete;
  Caption608Decoder& operator=(const Caption608Decoder&) = delete;

  // Decodes into that model from now on: monospaced text, the list takes its format.
  void SetModel(ModelPtr model);
  // Shows the channel's memories as they were last left; anything but a CEA-608 channel
  // only hides the caption memories.
  void SetChannel(StreamFormat channel);
  // No caption built ends later.
  void SetEndTime(const kivmediatypes::TickTime& end) { mEndTime = end; }
  void ProcessDataChunk(const DataChunk& chunk);
  // ProcessDataChunk of each chunk in turn; null entries are passed over.
  void ProcessDataChunks(const DataChunkVector& chunks);
  // Ends the caption being painted or rolled; once, after the last chunk.
  void Flush();
  // Flush, then the caption list with each caption's line sizes and anchor.
  std::shared_ptr<CaptionList> FinishChannelCaptions();

  ModelPtr GetModel() const { return mModel; }
  std::shared_ptr<CaptionList> GetCaptionList() const { return mCaptionList; }
  // Whether the chunks held an RCL (weight 1) or a TR (weight 0) for this field.
  [[nodiscard]] bool GetResetWeight(int& weight) const;

  // Reading the screen back into captions.
  // Turns the pen's row into caption text (roll-up and paint-on).
  void EmitCaption();
  // Ends the open caption; after a screen change in pop-on mode opens the next.
  void CloseCaption(bool force);
  // A caption of what the screen window, as ScreenWindow gives it, shows.
  void ScreenToCaption(const WindowPtr& screen, CaptionPtr& out) const;
  // Null for a row without characters.
  void RowToParagraph(const RowPtr& row, int rowIndex, ParagraphPtr& out) const;
  void MarkCaptionStart();

 private:
  friend class Caption608ChannelDecoders;

  // RowToParagraph of a row that is there, out left as it was for one without characters;
  // whether the paragraph holds text.
  bool ReadRow(const CaptioningRenderableModelRow& row, int rowIndex, ParagraphPtr& out) const;

  // A pair as it comes, with or without parity.
  void PlayPair(std::uint8_t b1, std::uint8_t b2);
  // A pair that is no text pair, as it comes, of a chunk of that time, after the run of text
  // pairs before it (whose characters are in text).
  [[gnu::noinline]] void PlayCodeAfterText(const char16_t* text, Caption608TextRun run, std::uint8_t b1,
                                           std::uint8_t b2, const kivmediatypes::TickTime& time);
  // A pair without parity, not null, of that class (Classify608Pair).
  void PlayClassifiedPair(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type);
  // The same pair once the repeat rule has let it through.
  void PlayAdmittedPair(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type);
  // A pair of basic characters.
  void PlayText(std::uint8_t b1, std::uint8_t b2);
  // Basic characters, the first of them from a chunk of time start.
  void PlaceText(const char16_t* text, std::size_t count, const kivmediatypes::TickTime& start);
  // A pair of any other class.
  void PlayCode(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type);
  void PlayControl(std::uint8_t b1, std::uint8_t b2);
  void PlayMidRow(std::uint8_t b2);
  void PlayAttribute(std::uint8_t b1, std::uint8_t b2);
  void PlayPreambleAddress(const Caption608PAC& pac);
  void PlayXDS();
  void SetMode(PaintingStyle mode, int dataChannel);
  void PlaceCharacter(char16_t character);
  void PlaceCharacter(char16_t character, bool marksStart);
  [[nodiscard]] bool ResumeIfOwn(int dataChannel);
  void YieldToOtherChannel();

  // Window operations over the memories.
  CaptioningRenderableModelWindow* WindowAt(int window) const;
  void HideCaptionWindows();
  void RestoreWindowVisibility(int window);
  void SetWindowPaintingStyle(int window, PaintingStyle style);
  void EraseMemory(bool shown, int dataChannel);
  void FlipMemories(int a, int b);
  // Both windows of the caption pair take their cached visibility and the style; the one
  // whose visibility is `visible` becomes current (the second when both are).
  void SelectCaptionPair(int dataChannel, PaintingStyle style, bool visible);
  // The text window of the data channel becomes the one shown and current.
  void SelectTextWindow(int window);
  void RollUpLineEnd();
  // The open caption is done: it takes its line sizes and anchor now, while it is in the
  // cache, rather than in a walk over the whole list at the end.
  void ReleaseCurrentCaption();

  PaintingStyle Mode() const { return mEditor->GetCurrentWindowPaintingStyle(); }
  bool InCaptionBuildingState() const;
  CaptionType CaptionTypeOfMode() const;
  kivmediatypes::TickTime ProvisionalEnd() const;
  // The visible window drawn last; null when none is visible.
  const WindowPtr& ScreenWindow() const;
  int OwnDataChannel() const { return mOwnDataChannel; }

  ModelPtr mModel;
  std::shared_ptr<CaptioningRenderableModelEditor> mEditor;
  // The editor's pen style, which lives as long as the editor.
  TextAttributes* mPen;
  StreamFormat mChannel = kStreamFormat_Undefined;
  // Facts of the channel, asked once: its data channel and field, and whether it reads every
  // pair of a frame sample rather than its field's (anything but a CEA-608 channel).
  int mOwnDataChannel = 0;
  int mFieldIndex = 0;
  bool mReadsEveryPair = true;
  bool mIsResetPoint = false;
  std::int32_t mResetWeight = 1;
  std::shared_ptr<CaptionList> mCaptionList;
  CaptionPtr mCurrentCaption;
  kivmediatypes::TickTime mChunkTime;
  // When the text now being painted or rolled started; unset between lines.
  kivmediatypes::TickTime mCaptionStartTime = kivmediatypes::kTickTime_Invalid;
  kivmediatypes::TickTime mEndTime;
  Caption608RepeatRule mRepeatRule;
  // The channel and grid the released captions were given their sizes and anchors for; the
  // list's end walks every caption again when they are not the ones it ends with.
  struct SettledGrid {
    StreamFormat channel = kStreamFormat_Undefined;
    int columns = 0;
    int rows = 0;
    bool operator==(const SettledGrid&) const = default;
    // The caption's line sizes from its text, then its anchor.
    void Settle(Caption& caption) const;
  };
  SettledGrid mSettledGrid;
  bool mSettledAny = false;
  bool mSettledAll = true;

  // A row read as plain texts and styles before any span object is made, so that leading
  // spaces and an empty tail come off first and each span is then built once. Its buffers
  // are kept from one row to the next.
  class RowSpans {
   public:
    void Clear() {
      mFirst = 0;
      mCount = 0;
      mLength = 0;
      mFromCell = false;
    }
    void AddCell(const CaptioningRenderableModelCell& cell);
    // After AddCell of the row's cell at column, the rest of its style run up to end; the
    // column after them.
    int AddRunCharacters(const CaptioningRenderableModelRow& row, int column, int end);
    // An empty cell after the first character.
    void AddGap();
    // Strips leading spaces as a paragraph does and returns their count.
    std::size_t RemoveLeadingSpaces();
    // Drops the last span when it shows nothing.
    void RemoveEmptyTail();
    void AppendTo(CaptionTextParagraph& paragraph);
    // Whether a span is left: each holds a character.
    bool HasText() const { return mCount > mFirst; }

   private:
    // A span's characters in the row's text.
    struct Range {
      std::size_t start = 0;
      std::size_t length = 0;
    };
    void Add(const TextSpanAttributes& style);
    void Append(char16_t c) {
      mText[mLength++] = c;
      ++mRanges[mCount - 1].length;
    }

    // The row's characters, at most one a column read.
    std::array<char16_t, k608Columns> mText{};
    std::size_t mLength = 0;
    // Span i has style mStyles[i] and characters mRanges[i]; the spans from mFirst to
    // mCount are the row's.
    std::vector<TextSpanAttributes> mStyles;
    std::vector<Range> mRanges;
    std::size_t mFirst = 0;
    std::size_t mCount = 0;
    // The style of the cell before, while the cell before was not empty.
    TextAttributes mRunAttributes;
    bool mFromCell = false;
    // The last conversion of a cell style, which every row of that style shares.
    TextAttributes mConvertedFrom;
    TextSpanAttributes mConverted;
    bool mHaveConverted = false;
  };

  // Buffers reused from one screen read to the next; they hold nothing between calls.
  struct Scratch {
    RowSpans row;
  };
  mutable Scratch mScratch;
};

// A model prepared for one channel: the seven memories, the first shown.
std::shared_ptr<CaptioningRenderableModel> Create608Model(StreamFormat format);
// Plays the chunks into the model (a new one when null). Always true.
[[nodiscard]] bool Decode608DataIntoModel(const DataChunkVector& chunks, StreamFormat channel,
                                          std::shared_ptr<CaptioningRenderableModel>& model);
// The captions of one channel, with line sizes and anchors. Always true.
[[nodiscard]] bool Decode608ChannelCaptions(const DataChunkVector& chunks, StreamFormat channel,
                                            const kivmediatypes::TickTime& end, std::shared_ptr<CaptionList>& list);
// The captions of CC1 to CC4, in that order, each as Decode608ChannelCaptions gives it, from
// one walk over the chunks. With samplesOnly, a chunk that is not a 4- or 8-byte frame sample
// stops the walk: false, and the lists are left as they were.
bool Decode608CaptionChannels(const DataChunkVector& chunks, const kivmediatypes::TickTime& end,
                              std::array<std::shared_ptr<CaptionList>, 4>& lists, bool samplesOnly = false);
// Whether the chunk holds a reset point for the channel, and its weight.
[[nodiscard]] bool Get608ResetWeight(const DataChunk& chunk, StreamFormat channel, int& weight);

}  // namespace kivcaptioning
