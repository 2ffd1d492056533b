// The CEA-608 decoder's pairs: how chunks are taken apart, the repeat rule, the field and
// data-channel tests, and what every code does to the screen.
#include "cea608/Caption608Decoder.h"

#include <array>
#include <cstddef>

#include "cea608/Caption608Characters.h"
#include "cea608/Caption608Walk.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::TickTime;

constexpr int kXDSWindow = 6;
constexpr int kRollUpBaseRow = k608Rows - 1;
// The alpha of the semi-transparent backgrounds.
constexpr float kTranslucentAlpha = 0.33333334f;

// The memories a channel shows: a caption pair, a text window or the XDS window.
struct Caption608ChannelWindows {
  int first = -1;
  int count = 0;
};

Caption608ChannelWindows WindowsOf(StreamFormat channel) {
  if (IsCaption608Channel(channel)) return {2 * Get608DataChannel(channel), 2};
  if (channel == kStreamFormat_608_Text1 || channel == kStreamFormat_608_Text3) return {4, 1};
  if (channel == kStreamFormat_608_Text2 || channel == kStreamFormat_608_Text4) return {5, 1};
  if (channel == kStreamFormat_608_XDS) return {kXDSWindow, 1};
  return {};
}

// RU2, RU3 and RU4 roll up 2, 3 and 4 rows; RDC paints on.
PaintingStyle ModeOf(Caption608Code code) {
  static_assert(kCaption608Code_RU3 - kCaption608Code_RU2 == kPaintingStyle_RollUp3 - kPaintingStyle_RollUp2 &&
                kCaption608Code_RU4 - kCaption608Code_RU2 == kPaintingStyle_RollUp4 - kPaintingStyle_RollUp2);
  if (code == kCaption608Code_RDC) return kPaintingStyle_PaintOn;
  return static_cast<PaintingStyle>(kPaintingStyle_RollUp2 + (code - kCaption608Code_RU2));
}

}  // namespace

Caption608Decoder::Caption608Decoder()
    : mModel(std::make_shared<CaptioningRenderableModel>()),
      mEditor(std::make_shared<CaptioningRenderableModelEditor>(mModel)),
      mPen(&mEditor->GetTextAttributes()),
      mCaptionList(std::make_shared<CaptionList>()) {}

void Caption608Decoder::SetModel(ModelPtr model) {
  mModel = std::move(model);
  mEditor = std::make_shared<CaptioningRenderableModelEditor>(mModel);
  mPen = &mEditor->GetTextAttributes();
  mPen->SetGenericFontFamilyID(TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs);
  if (mModel) mCaptionList->SetStreamFormat(mModel->GetStreamFormat());
  mRepeatRule.Forget();
}

void Caption608Decoder::SetChannel(StreamFormat channel) {
  mChannel = channel;
  mOwnDataChannel = Get608DataChannel(channel);
  mFieldIndex = Get608FieldIndex(channel);
  mReadsEveryPair = WindowsOf(channel).count == 0;
  HideCaptionWindows();
  const Caption608ChannelWindows windows = WindowsOf(channel);
  for (int w = windows.first; w < windows.first + windows.count; ++w) RestoreWindowVisibility(w);
  mRepeatRule.Forget();
}

bool Caption608Decoder::GetResetWeight(int& weight) const {
  weight = mResetWeight;
  return mIsResetPoint;
}

// Chunks

// Text pairs, most of what is not null, come in long runs between codes: the characters of
// a run are placed with one call, which finds the window, the row and the pen style once
// rather than at every pair. Only codes read the chunk time, so it is set for them alone,
// and for the end once the walk is over.
void Caption608Decoder::ProcessDataChunks(const DataChunkVector& chunks) {
  Caption608TextRun::Buffer text;
  Caption608TextRun run;
  // Only the channel changes these.
  const bool everyPair = mReadsEveryPair;
  const int fieldIndex = mFieldIndex;
  ForEachChunk(chunks, [&](const DataChunk& chunk) {
    ForEachChannelPair(chunk.mData, everyPair, fieldIndex, [&](std::uint8_t b1, std::uint8_t b2) {
      if (Is608NullPair(b1, b2)) return;
      if (Is608TextByte(b1)) [[likely]] {
        if (!run.HasRoom()) {
          PlaceText(text.data(), run.Length(), run.Start());
          run.Clear();
        }
        run.Append(text, b1, b2, chunk.mTime);
        return;
      }
      PlayCodeAfterText(text.data(), run, b1, b2, chunk.mTime);
      run.Clear();
    });
    return true;
  });
  if (const TickTime* last = Last608ChunkTime(chunks)) mChunkTime = *last;
  // The next walk's first code must find the text came, as the walk's own codes do.
  if (!run.IsEmpty()) {
    PlaceText(text.data(), run.Length(), run.Start());
    mRepeatRule.Forget();
  }
}

// The run of text before the code, when there is one, is placed first, and makes the code
// new to the repeat rule.
void Caption608Decoder::PlayCodeAfterText(const char16_t* text, Caption608TextRun run, std::uint8_t b1,
                                          std::uint8_t b2, const TickTime& time) {
  if (!run.IsEmpty()) {
    PlaceText(text, run.Length(), run.Start());
    mRepeatRule.Forget();
  }
  mChunkTime = time;
  PlayPair(b1, b2);
}

void Caption608Decoder::ProcessDataChunk(const DataChunk& chunk) {
  mChunkTime = chunk.mTime;
  ForEachChannelPair(chunk.mData, mReadsEveryPair, mFieldIndex,
                     [this](std::uint8_t b1, std::uint8_t b2) { PlayPair(b1, b2); });
}

inline void Caption608Decoder::PlayPair(std::uint8_t b1, std::uint8_t b2) {
  if (Is608NullPair(b1, b2)) return;
  b1 = Without608Parity(b1);
  b2 = Without608Parity(b2);
  PlayClassifiedPair(b1, b2, Classify608Pair(b1, b2));
}

inline void Caption608Decoder::PlayClassifiedPair(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type) {
  if (mRepeatRule.Admit({b1, b2}, type)) PlayAdmittedPair(b1, b2, type);
}

// Text, most of what is not null, is played here; codes go on to PlayCode.
void Caption608Decoder::PlayAdmittedPair(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type) {
  if (type == Caption608PairClass::kBasicCharacters) [[likely]] {
    PlayText(b1, b2);
  } else {
    PlayCode(b1, b2, type);
  }
}

inline void Caption608Decoder::PlayText(std::uint8_t b1, std::uint8_t b2) {
  std::array<char16_t, 2> text{};
  std::size_t count = 0;
  if (b1 >= 0x20) text[count++] = k608BasicCharacters[b1];
  if (b2 >= 0x20) text[count++] = k608BasicCharacters[b2];
  if (count != 0) PlaceText(text.data(), count, mChunkTime);
}

// The characters go to the editor in one call, which compares the pen style once. It places
// nothing without a window or while another channel of the field has the text. Placing
// changes no mode, so the mode may be asked first, while the window the editor is about to
// look up is at hand. start is the time of the first character.
void Caption608Decoder::PlaceText(const char16_t* text, std::size_t count, const TickTime& start) {
  const bool marksStart = mCaptionStartTime == kivmediatypes::kTickTime_Invalid && Is608RollUpOrPaintOnMode(Mode());
  if (mEditor->SetCharacters(text, count, *mPen) != 0 && marksStart) mCaptionStartTime = start;
}

// A placed character starts the line of a roll-up or paint-on caption (marksStart, the mode
// being one of those) when no start is set.
inline void Caption608Decoder::PlaceCharacter(char16_t character, bool marksStart) {
  if (mEditor->SetCharacter(character, *mPen) && marksStart && mCaptionStartTime == kivmediatypes::kTickTime_Invalid) {
    mCaptionStartTime = mChunkTime;
  }
}

void Caption608Decoder::PlaceCharacter(char16_t character) { PlaceCharacter(character, Is608RollUpOrPaintOnMode(Mode())); }

void Caption608Decoder::PlayCode(std::uint8_t b1, std::uint8_t b2, Caption608PairClass type) {
  const int d = Get608CodeDataChannel(b1);
  switch (type) {
    case Caption608PairClass::kControl:
      PlayControl(b1, b2);
      return;
    case Caption608PairClass::kXDS:
      PlayXDS();
      return;
    case Caption608PairClass::kMidRow:
      if (ResumeIfOwn(d)) PlayMidRow(b2);
      return;
    case Caption608PairClass::kAttribute:
      if (ResumeIfOwn(d)) PlayAttribute(b1, b2);
      return;
    case Caption608PairClass::kSpecialCharacter:
      if (!ResumeIfOwn(d)) return;
      if (b2 == k608TransparentSpaceCode) {
        mEditor->SetTransparentSpace();
      } else {
        PlaceCharacter(Get608SpecialCharacter(b2));
      }
      return;
    case Caption608PairClass::kExtendedCharacter:
      if (!ResumeIfOwn(d)) return;
      mEditor->BackSpace();
      PlaceCharacter(Get608ExtendedCharacter(b1, b2));
      return;
    case Caption608PairClass::kPreambleAddress:
      if (ResumeIfOwn(d)) PlayPreambleAddress(Decode608PreambleAddressCode(b1, b2));
      return;
    case Caption608PairClass::kBasicCharacters:  // played as text
    case Caption608PairClass::kReserved:
    case Caption608PairClass::kIgnored:
      return;
  }
}

// Characters belong to the channel of the last code of their field: any code of the other
// data channel stops this channel's text, any code of its own makes it count again.
bool Caption608Decoder::ResumeIfOwn(int dataChannel) {
  if (dataChannel != OwnDataChannel()) {
    YieldToOtherChannel();
    return false;
  }
  mEditor->SetPaintingStyleValid(true);
  return true;
}

// What this channel was painting or rolling is read off before the other channel takes the
// characters that follow.
void Caption608Decoder::YieldToOtherChannel() {
  mEditor->SetPaintingStyleValid(true);
  EmitCaption();
  mEditor->SetPaintingStyleValid(false);
}

// Codes

void Caption608Decoder::PlayControl(std::uint8_t b1, std::uint8_t b2) {
  const int d = Get608CodeDataChannel(b1);
  const bool own = d == OwnDataChannel();
  if (Is608TabOffsetCode(b1, b2)) {
    if (!ResumeIfOwn(d)) return;
    for (std::uint8_t step = 0x21; step <= b2; ++step) mEditor->IncrementPenXLocation(false);
    return;
  }
  // A miscellaneous control code names its field (bit 0 of the first byte) as well as its
  // data channel; its second byte is 0x20 plus its command number.
  if ((b1 & 1) != mFieldIndex) return;
  const auto code = static_cast<Caption608Code>(b2 - 0x20);
  switch (code) {
    case kCaption608Code_RCL:
      mIsResetPoint = true;
      mResetWeight = 1;
      if (!own) {
        YieldToOtherChannel();
        return;
      }
      mEditor->SetPaintingStyleValid(true);
      EmitCaption();
      SelectCaptionPair(d, kPaintingStyle_PopOn, false);
      return;
    case kCaption608Code_RU2:
    case kCaption608Code_RU3:
    case kCaption608Code_RU4:
    case kCaption608Code_RDC:
      if (own) {
        SetMode(ModeOf(code), d);
      } else {
        YieldToOtherChannel();
      }
      return;
    case kCaption608Code_TR:
    case kCaption608Code_RTD:
      if (code == kCaption608Code_TR) {
        mIsResetPoint = true;
        mResetWeight = 0;
      }
      if (own) {
        mEditor->SetPaintingStyleValid(true);
        EmitCaption();
        SelectTextWindow(4 + d);
      } else {
        YieldToOtherChannel();
      }
      if (code == kCaption608Code_TR) mEditor->FormFeed();
      return;
    case kCaption608Code_BS:
      if (ResumeIfOwn(d)) mEditor->BackSpace();
      return;
    case kCaption608Code_DER:
      if (ResumeIfOwn(d)) mEditor->DeleteToEndOfRow();
      return;
    case kCaption608Code_EDM:
      if (!ResumeIfOwn(d)) return;
      EmitCaption();
      EraseMemory(true, d);
      CloseCaption(true);
      return;
    case kCaption608Code_CR:
      if (!ResumeIfOwn(d)) return;
      EmitCaption();
      mEditor->CarriageReturn();
      RollUpLineEnd();
      return;
    case kCaption608Code_ENM:
      if (ResumeIfOwn(d)) EraseMemory(false, d);
      return;
    case kCaption608Code_EOC:
      if (!ResumeIfOwn(d)) return;
      EmitCaption();
      FlipMemories(2 * d, 2 * d + 1);
      CloseCaption(true);
      return;
    case kCaption608Code_AOF:
    case kCaption608Code_AON:
    case kCaption608Code_FON:
      static_cast<void>(ResumeIfOwn(d));
      return;
    // Not miscellaneous control codes: tab offsets were taken above, the rest are other
    // families.
    case kCaption608Code_TO1:
    case kCaption608Code_TO2:
    case kCaption608Code_TO3:
    case kCaption608Code_MidRowFirst:
    case kCaption608Code_MidRowItalics:
    case kCaption608Code_MidRowItalicsUnderline:
    case kCaption608Code_BackgroundFirst:
    case kCaption608Code_BT:
    case kCaption608Code_FA:
    case kCaption608Code_FAU:
    case kCaption608Code_TransparentSpace:
      return;
  }
}

void Caption608Decoder::SetMode(PaintingStyle mode, int dataChannel) {
  mEditor->SetPaintingStyleValid(true);
  EmitCaption();
  const PaintingStyle previous = Mode();
  SelectCaptionPair(dataChannel, mode, true);
  if (mode == previous) return;
  if (Is608RollUpMode(mode)) {
    if (Is608RollUpMode(previous)) return;
    // Roll-up starts on a clear screen at the bottom row.
    EraseMemory(true, dataChannel);
    mEditor->SetPenYLocation(kRollUpBaseRow);
    mEditor->SetPenXLocation(0);
    CloseCaption(false);
  } else if (mode == kPaintingStyle_PaintOn) {
    CloseCaption(false);
  }
}

void Caption608Decoder::PlayXDS() {
  mEditor->SetPaintingStyleValid(true);
  EmitCaption();
  if (OwnDataChannel() == 1) {
    HideCaptionWindows();
    RestoreWindowVisibility(kXDSWindow);
    mEditor->SetCurrentWindow(kXDSWindow);
  }
  mEditor->SetPaintingStyleValid(false);
}

// The second byte is 0x20 plus the style: colours in pairs (plain, underlined), then italics.
void Caption608Decoder::PlayMidRow(std::uint8_t b2) {
  TextAttributes& pen = *mPen;
  pen.SetItalic(false);
  pen.SetUnderlined(false);
  const std::int32_t style = b2 - 0x20;
  if (style >= kCaption608Code_MidRowItalics - kCaption608Code_MidRowFirst) {
    // Italics keep the colour.
    pen.SetItalic(true);
    pen.SetUnderlined(style == kCaption608Code_MidRowItalicsUnderline - kCaption608Code_MidRowFirst);
  } else {
    pen.SetForegroundColor(Get608Color(style / 2));
    pen.SetUnderlined(style % 2 == 1);
  }
  PlaceCharacter(u' ');
}

void Caption608Decoder::PlayAttribute(std::uint8_t b1, std::uint8_t b2) {
  // The code takes the cell of the space sent before it.
  mEditor->BackSpace();
  TextAttributes& pen = *mPen;
  // Backgrounds are 0x10 0x20 to 0x2F; BT, FA and FAU the last three of 0x17.
  const std::int32_t code = (b1 & 0x07) == 0 ? kCaption608Code_BackgroundFirst + (b2 - 0x20)
                                             : kCaption608Code_BT + (b2 - 0x2D);
  switch (code) {
    case kCaption608Code_BT:
      pen.SetBackgroundColor(kCaptioningColor_Transparent);
      break;
    case kCaption608Code_FA:
      pen.SetForegroundColor(kCaptioningColor_Black);
      break;
    case kCaption608Code_FAU:
      pen.SetForegroundColor(kCaptioningColor_Black);
      pen.SetUnderlined(true);
      break;
    default: {
      const std::int32_t background = code - kCaption608Code_BackgroundFirst;
      const CaptioningColor& color = Get608Color(background / 2);
      pen.SetBackgroundColor(background % 2 == 1 ? color.GetWithAlpha(kTranslucentAlpha) : color);
      break;
    }
  }
  PlaceCharacter(u' ');
}

void Caption608Decoder::PlayPreambleAddress(const Caption608PAC& pac) {
  const int penRow = mEditor->GetPenYLocation();
  if (pac.mRow != penRow) {
    EmitCaption();
    // A roll-up base row that moves takes its lines along, and what was shown ends here.
    if (mEditor->GetPaintingStyleValid() && Is608RollUpMode(Mode())) {
      CloseCaption(false);
      MarkCaptionStart();
      mEditor->ShiftRows(pac.mRow - penRow);
    }
  }
  mEditor->SetPenYLocation(pac.mRow);
  TextAttributes& pen = *mPen;
  pen.SetItalic(false);
  pen.SetUnderlined(false);
  // A background code lasts to the end of its row: each row starts on opaque black.
  pen.SetBackgroundColor(kCaptioningColor_Black);
  mEditor->ResetPenXLocation();
  pen.SetForegroundColor(Get608Color(pac.mColor));
  pen.SetUnderlined(pac.mUnderline);
  pen.SetItalic(pac.mItalics);
  if (pac.mColumn > 0) mEditor->SetPenXLocation(pac.mColumn);
}

// Windows

// The model holds its windows for as long as these operations run: no count is taken on one.
CaptioningRenderableModelWindow* Caption608Decoder::WindowAt(int window) const {
  const std::vector<WindowPtr>& slots = mModel->GetWindowSlots();
  return window >= 0 && static_cast<std::size_t>(window) < slots.size() ? slots[static_cast<std::size_t>(window)].get()
                                                                          : nullptr;
}

void Caption608Decoder::HideCaptionWindows() {
  for (int w = 0; w < kXDSWindow; ++w) {
    if (CaptioningRenderableModelWindow* window = WindowAt(w)) window->SetVisible(false);
  }
}

void Caption608Decoder::RestoreWindowVisibility(int window) {
  if (CaptioningRenderableModelWindow* found = WindowAt(window)) {
    found->SetVisible(mEditor->GetCachedWindowVisible(window));
  }
}

void Caption608Decoder::SetWindowPaintingStyle(int window, PaintingStyle style) {
  if (CaptioningRenderableModelWindow* found = WindowAt(window)) found->SetPaintingStyle(style);
}

void Caption608Decoder::EraseMemory(bool shown, int dataChannel) {
  for (int w = 2 * dataChannel; w <= 2 * dataChannel + 1; ++w) {
    CaptioningRenderableModelWindow* window = WindowAt(w);
    if (window && window->GetVisible() == shown) window->ClearText();
  }
}

// The pen stays where it was: a pop-on caption swaps memories, not the cursor.
void Caption608Decoder::FlipMemories(int a, int b) {
  for (int w : {a, b}) {
    CaptioningRenderableModelWindow* window = WindowAt(w);
    if (!window) continue;
    window->SetVisible(!window->GetVisible());
    mEditor->SetCachedWindowVisible(w, window->GetVisible());
  }
}

void Caption608Decoder::SelectCaptionPair(int dataChannel, PaintingStyle style, bool visible) {
  HideCaptionWindows();
  int current = -1;
  for (int w = 2 * dataChannel; w <= 2 * dataChannel + 1; ++w) {
    RestoreWindowVisibility(w);
    SetWindowPaintingStyle(w, style);
    const CaptioningRenderableModelWindow* window = WindowAt(w);
    if (window && window->GetVisible() == visible) current = w;
  }
  // Without such a memory nothing is written rather than into another channel's.
  mEditor->SetCurrentWindow(current);
}

void Caption608Decoder::SelectTextWindow(int window) {
  HideCaptionWindows();
  RestoreWindowVisibility(window);
  mEditor->SetCurrentWindow(window);
  SetWindowPaintingStyle(window, kPaintingStyle_Text);
}

// Captions of every channel

std::shared_ptr<CaptionList> Caption608Decoder::FinishChannelCaptions() {
  Flush();
  const CaptioningMetadata& metadata = mCaptionList->Metadata();
  const SettledGrid grid{mChannel, metadata.GetMaxCharactersInRow(), metadata.GetMaxNumberOfRow()};
  // The captions released so far were settled when they were; only the open one is left,
  // unless they were settled for another grid or not at all.
  if (mSettledAll && (!mSettledAny || mSettledGrid == grid)) {
    if (mCurrentCaption) grid.Settle(*mCurrentCaption);
    return mCaptionList;
  }
  CaptionList::CaptionVector captions;
  mCaptionList->GetCaptions(captions);
  for (const CaptionList::CaptionPtr& caption : captions) grid.Settle(*caption);
  return mCaptionList;
}

}  // namespace kivcaptioning
