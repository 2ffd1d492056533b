#pragma once
// The CEA-708 decoder of one caption service: plays service data (the bytes of the service's
// blocks, one chunk per frame) into a display model through the editor, as a caption decoder
// builds its windows, and reads what the screen shows back into captions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cea708/Caption708Codes.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/CaptioningRenderableModelEditor.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class Caption708Decoder {
 public:
  using ModelPtr = std::shared_ptr<CaptioningRenderableModel>;
  using WindowPtr = CaptioningRenderableModel::WindowPtr;
  using RowPtr = CaptioningRenderableModelWindow::RowPtr;
  using ParagraphPtr = std::shared_ptr<CaptionTextParagraph>;

  // A new default model, an editor on it and an empty caption list.
  Caption708Decoder();
  Caption708Decoder(const Caption708Decoder&) = delete;
  Caption708Decoder& operator=(const Caption708Decoder&) = delete;

  // Decodes into `model`, keeping its windows; the caption list takes its format and grid.
  void SetModel(ModelPtr model);
  void SetEndLimit(const kivmediatypes::TickTime& limit) { mEndLimit = limit; }
  // Interprets one chunk of service data; a code that runs past the chunk ends it.
  void ProcessDataChunk(const DataChunk& chunk);
  // The Reset command: a fresh screen; the captions read so far stay.
  void ResetModel();

  const ModelPtr& GetModel() const { return mModel; }
  const std::shared_ptr<CaptionList>& GetCaptionList() const { return mCaptionList; }
  // Whether a code that clears the whole screen was met.
  bool GetResetSeen() const { return mResetSeen; }

  // Caption reading, called by the interpreter.
  // Marks the chunk time as the start of a line written into a visible window.
  void NoteTextStart();
  // Turns the pending line under the pen into a paragraph of the caption being built.
  void EmitCaption();
  // A pop-on caption of what the named windows show.
  void EmitDisplayedWindows(std::uint8_t windows);
  void EndCaptionIfNothingVisible(bool force);
  void ReadWindowParagraphs(const CaptioningRenderableModelWindow& window, std::vector<ParagraphPtr>& paragraphs) const;
  // Null when the row is missing or holds no character.
  ParagraphPtr ReadRowParagraph(const RowPtr& row, int r, const CaptioningRenderableModelWindow& window) const;

 private:
  // One C1 command; `parameters` is how many of its parameter bytes the chunk holds.
  void ProcessCommand(const Caption708C1Command& command, std::size_t parameters);
  void WriteCharacter(kivcore::UTF16Char c);
  void WriteTransparentSpace();
  void Control(Caption708Control control);
  void WindowsCommand(const Caption708WindowsCommand& command, bool hasWindows);
  void SetPenAttributes(const Caption708SetPenAttributes& spa, std::size_t parameters);
  void SetPenColor(const Caption708SetPenColor& spc, std::size_t parameters);
  void SetPenLocation(const Caption708SetPenLocation& spl);
  void SetWindowAttributes(const Caption708SetWindowAttributes& swa, std::size_t parameters);
  void DefineWindow(const Caption708DefineWindow& df, bool complete);
  // Moves an existing window up by one anchor row when a pen row runs below the screen.
  void GrowWindowUpwards(CaptioningRenderableModelWindow& window);
  // A new caption from `begin` to at most the longest 708 caption duration, within the end limit.
  std::shared_ptr<Caption> MakeCaption(const kivmediatypes::TickTime& begin, CaptionType type) const;
  void EndCaptionBeingBuilt();
  // Clearing or deleting the current window drops its pending line start and what its
  // carriage return said of the text to come.
  void ForgetLineIfCurrentWindow(std::uint8_t windows);
  bool IsTextStartPending() const { return mTextStart != kivmediatypes::kTickTime_Invalid; }

  ModelPtr mModel;
  std::shared_ptr<CaptioningRenderableModelEditor> mEditor;
  bool mResetSeen = false;
  std::shared_ptr<CaptionList> mCaptionList;
  std::shared_ptr<Caption> mCaption;
  kivmediatypes::TickTime mChunkTime;
  kivmediatypes::TickTime mTextStart = kivmediatypes::kTickTime_Invalid;
  kivmediatypes::TickTime mEndLimit = kCaptionList_OpenEndTime;
  bool mCarriageReturnBeforeText = false;
};

namespace detail {
// The roll-up type of a window that many rows high: 2, 3 or 4 rows give roll-up of 2, 3 or 4.
constexpr bool RollUpTypeOfHeight(int rows, CaptionType& type) {
  if (rows < 2 || rows > 4) return false;
  type = static_cast<CaptionType>(kCaptionType_RollUp2 + (rows - 2));
  return true;
}
static_assert(kCaptionType_RollUp4 - kCaptionType_RollUp2 == 2);
}  // namespace detail

// Whether one frame's service data clears the whole screen (a reset point); false for a null
// or empty chunk.
[[nodiscard]] bool Get708ResetWeight(const DataChunkPtr& chunk, bool wide);

// Decodes a whole service into a new caption list, with the service's description in its
// metadata and each caption's line sizes and anchors worked out. Always true.
bool Decode708ServiceCaptions(const DataChunkVector& chunks, StreamFormat service,
                              const kivmediatypes::TickTime& endLimit, bool wide, bool easyReader,
                              CaptioningLanguageCode language, std::shared_ptr<CaptionList>& out);

// Brings `model` up to the end of the chunks, continuing its windows; an empty model is made
// first. False, with nothing done, for a format that is not CEA-708.
[[nodiscard]] bool Decode708DataIntoModel(const DataChunkVector& chunks, StreamFormat format, bool wide,
                                          std::shared_ptr<CaptioningRenderableModel>& model);

}  // namespace kivcaptioning
