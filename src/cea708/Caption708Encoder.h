#pragma once
// The CEA-708 encoder: the captions of services 1 to 6 become per-frame service blocks.
// Each caption is shown in windows placed like its paragraphs; pop-on captions are built in
// hidden windows and flipped on, roll-up captions written into a visible window that
// scrolls, paint-on captions into visible windows as they arrive. Commands go out one chunk
// a frame from a command clock; the packetiser then puts every chunk behind a service block
// header, the blocks of several services sharing a frame's packet while it has room.
//
// The encoder keeps its own picture of the decoder's windows and pen (the window set), so
// that pen commands go out only on change and window ids and masks name what the decoder
// really holds.
#include <array>
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/Position.h"
#include "kivcore/RefCountedObject.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

using Caption708ParagraphGroup = std::vector<std::shared_ptr<CaptionTextParagraph>>;
// One command chunk (bare service data, no block header) per frame time.
using Caption708CommandMap = DataChunkMap;

// A paragraph's place for layout: its position held to the screen, so that an unplaced or
// far-off paragraph cannot overflow the exact arithmetic.
Position Get708LayoutPosition(const CaptionTextParagraph& paragraph);

// One CEA-708 window as the decoder will hold it.
class Encode708Window : public kivcore::utility::RefCountedObject {
 public:
  Encode708Window() = default;
  ~Encode708Window() override = default;

  // Places and styles the window from the caption's first paragraph and the group's text;
  // false, with nothing changed, for a caption without paragraphs.
  bool SetUpFromCaption(const Caption& caption, const Caption708ParagraphGroup& group, bool wide);
  void ComputeGeometry(const Caption& caption, const Caption708ParagraphGroup& group);
  void ComputeAnchorPoint();
  // Columns of the grid: 42 wide-screen, else 32.
  int GetGridColumns() const;
  // The x of the last column and the y of the last row, within the screen.
  boost::rational<int> GetRightEdge() const;
  boost::rational<int> GetBottomEdge() const;
  // DefineWindow, then SetWindowAttributes when the window needs it; nothing for a
  // placeholder (id -1).
  void AppendWindowCommands(BinaryData& out) const;

  Position mPosition{boost::rational<int>(0), boost::rational<int>(0)};
  std::int32_t mRows = 0;
  std::int32_t mColumns = 0;
  std::int32_t mWindowID = -1;
  bool mVisible = false;
  bool mWideScreen = false;
  bool mNeedsWindowAttributes = false;
  std::int32_t mPrintDirection = kPrintDirection_LeftToRight;
  std::int32_t mScrollDirection = kScrollDirection_BottomToTop;
  std::int32_t mAnchorID = 0;
  std::int32_t mBorderType = 0;
  CaptioningColor mBorderColor = kCaptioningColor_Transparent;
  std::int32_t mJustification = 3;
  CaptioningColor mFillColor = kCaptioningColor_Transparent;
  std::uint8_t mAnchorHorizontal = 0;
  std::uint8_t mAnchorVertical = 0;
  std::uint8_t mWindowStyle = 2;
  std::uint8_t mPenStyle = 1;
};
using Encode708WindowPtr = boost::intrusive_ptr<Encode708Window>;

// The pen state the decoder holds for the current window.
class Encode708Pen : public kivcore::utility::RefCountedObject {
 public:
  explicit Encode708Pen(const TextSpanAttributes& style);
  // A predefined pen style; the encoder uses only style 1.
  explicit Encode708Pen(std::uint8_t penStyle);
  ~Encode708Pen() override = default;

  // The attributes SetPenAttributes carries.
  bool SameAttributes(const Encode708Pen& other) const;
  bool SameColors(const Encode708Pen& other) const;

  bool mItalic = false;
  bool mUnderline = false;
  CaptioningColor mBackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
  CaptioningColor mForegroundColor{1.0f, 1.0f, 1.0f, 1.0f};
  CaptioningColor mEdgeColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::int32_t mFontStyle = 0;
  std::int32_t mPenSize = 1;
  std::int32_t mTextTag = 0;
  std::int32_t mTextOffset = 1;
  std::int32_t mEdgeType = 0;
  Position mPosition;
};
using Encode708PenPtr = boost::intrusive_ptr<Encode708Pen>;

// The encoder's picture of the decoder's windows.
struct Encode708WindowSet {
  static constexpr std::size_t kWindowCount = 8;

  // A free slot for a caption's window, preferring the parity of its index so that a new
  // caption can be built while the one before still shows; false when all eight are used.
  bool AllocateWindow(std::size_t captionIndex);
  // Bit n removes window n; removing the current window drops the pen.
  void DeleteWindows(std::uint8_t mask);
  std::uint8_t GetVisibleMask() const;
  Encode708Window* GetCurrentWindow() const;

  // Pen movement in the current window; nothing without a window and pen.
  void ResetPen();
  void StepPen(int characters);
  void NewLine();

  std::int32_t mCurrentWindow = -1;
  std::array<Encode708WindowPtr, kWindowCount> mWindows;
  Encode708PenPtr mPen;
};

class Caption708Encoder : public kivcore::utility::RefCountedObject {
 public:
  using CaptionPtr = std::shared_ptr<Caption>;

  // The frame rate is snapped to the longest supported frame duration not longer than the
  // given one (60 fps for faster rates; 23.976 for an unset rate).
  Caption708Encoder(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate);
  ~Caption708Encoder() override = default;

  // Encodes services 1 to 6 into the output chunks; always true.
  bool Encode();
  // The service's command chunks; false without a caption list.
  bool EncodeService(StreamFormat service, Caption708CommandMap& commands);
  [[nodiscard]] bool EncodeCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                   std::size_t index, Caption708CommandMap& commands);
  [[nodiscard]] bool EncodePopOnCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                        std::size_t index, Caption708CommandMap& commands);
  [[nodiscard]] bool EncodeRollUpCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                         std::size_t index, Caption708CommandMap& commands);
  [[nodiscard]] bool EncodePaintOnCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                          std::size_t index, Caption708CommandMap& commands);
  // The caption goes on in the window of the previous roll-up caption.
  bool IsRollUpContinuation(const CaptionPtr& previous, const CaptionPtr& caption) const;

  // The command clock: one chunk at the clock's frame (the first chunk at a frame wins),
  // then the clock moves on by a frame.
  void EmitCommand(const BinaryData& bytes, Caption708CommandMap& commands);
  void EmitCarriageReturn(Caption708CommandMap& commands);
  void EmitDeleteWindows(std::uint8_t mask, Caption708CommandMap& commands);
  // Clears the shown windows and toggles all: the built windows show, the shown ones hide.
  void EmitPopOnFlip(Caption708CommandMap& commands);
  // Deletes all windows first unless `keepWindows`, then defines a window for the group in
  // a free slot; false, with nothing emitted, when all slots are used.
  [[nodiscard]] bool DefineCaptionWindow(const Caption& caption, const Caption708ParagraphGroup& group,
                                         std::size_t index, bool keepWindows, Caption708CommandMap& commands);

  // Pen and text.
  void WriteGroupText(const Caption& caption, const Caption708ParagraphGroup& group, Caption708CommandMap& commands);
  // The text cut into chunks of one frame each, the first after `prefix`.
  void WriteSpanText(const BinaryData& prefix, const kivcore::UTF16String& text, bool spacesOnly,
                     Caption708CommandMap& commands);
  // Bytes of text one chunk takes besides its ETX.
  std::size_t GetTextBudget() const;

  // Packetising: the service's commands in time order, every service ending with all
  // windows deleted a second after its last command.
  DataChunkVector ServiceChunks(const Caption708CommandMap& commands) const;
  // The service's commands placed on their own.
  void PacketizeService(StreamFormat service, const Caption708CommandMap& commands);
  // Each command goes out as service blocks no larger than a frame carries, from its time
  // (and after `lastTime`) into the frames whose packets still have room, one block of the
  // service a frame; false for an empty group.
  bool PacketizeServiceCommands(StreamFormat service, const DataChunkVector& group, kivmediatypes::TickTime& lastTime);
  // The most service data one block may carry at the encoder's rate.
  std::size_t GetBlockRoom() const;

  const DataChunkMap& GetOutputChunks() const { return mOutputChunks; }
  const kivmediatypes::FrameRate& GetFrameRate() const { return mFrameRate; }
  Encode708WindowSet& GetWindowSet() { return mWindowSet; }
  bool GetWideScreen() const { return mWideScreen; }
  void SetWideScreen(bool wide) { mWideScreen = wide; }
  const kivmediatypes::TickTime& GetCommandTime() const { return mCommandTime; }
  void SetCommandTime(const kivmediatypes::TickTime& time) { mCommandTime = time; }

 private:
  // Within a service the clock only moves forward.
  void AdvanceClockTo(const kivmediatypes::TickTime& time);

  CaptionTrackList mTrackList;
  DataChunkMap mOutputChunks;
  kivmediatypes::FrameRate mFrameRate;
  Encode708WindowSet mWindowSet;
  bool mWideScreen = false;
  kivmediatypes::TickTime mCommandTime;
};
using Caption708EncoderPtr = boost::intrusive_ptr<Caption708Encoder>;

// Encodes the CEA-708 services of a track list and appends one chunk per service block in
// time order (after what `out` holds). Always true.
bool Encode708Captions(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate, DataChunkVector& out);

// The paragraphs of a pop-on or paint-on caption by window: a paragraph four or more rows
// below the head of the current window opens the next. Paragraphs at one position count once.
void GroupParagraphsIntoWindows(const Caption& caption, std::vector<Caption708ParagraphGroup>& groups);

// The CEA-708 colour byte of a colour: opacity from its alpha, levels of red, green, blue.
std::uint8_t GetColorByte(const CaptioningColor& color);
// SetPenAttributes, SetPenColor and SetPenLocation of `pen`, each when asked for; the pen
// location is taken relative to the window and held inside it.
void AppendPenCommands(const Encode708Pen& pen, const Position& windowPosition, bool attributes, bool colors,
                       bool location, bool wide, int windowColumns, int windowRows, BinaryData& out);
// The CEA-708 font style of a generic font family name; 0 for any other name.
std::int32_t GetFontStyleFromName(const kivcore::UTF16String& name);
bool IsG2Character(kivcore::UTF16Char character);
// Appends the code of the character at `position` and returns the position after what it
// used ("[CC]" takes four characters). Characters below U+0020 write nothing: they would
// be decoder commands.
std::size_t AppendCharacter(const kivcore::UTF16String& text, std::size_t position, BinaryData& out);

}  // namespace kivcaptioning
