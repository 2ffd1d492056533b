// The CEA-608 decoder's pairs: how chunks are taken apart, the repeat rule, the field and
// data-channel tests, and what every code does to the screen.
#include "cea608/Caption608Decoder.h"

#include <cstddef>

#include "cea608/Caption608Characters.h"

namespace kivcaptioning {

namespace {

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

// The data channel a code names: bit 3 of its first byte.
int DataChannelOf(std::uint8_t b1) { return (b1 & 0x08) != 0 ? 1 : 0; }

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
  mLastControlPair = {};
}

void Caption608Decoder::SetChannel(StreamFormat channel) {
  mChannel = channel;
  mOwnDataChannel = Get608DataChannel(channel);
  mFieldIndex = Get608FieldIndex(channel);
  mSamplePairOffset = WindowsOf(channel).count > 0 ? 2 * mFieldIndex : -1;
  HideCaptionWindows();
  const Caption608ChannelWindows windows = WindowsOf(channel);
  for (int w = windows.first; w < windows.first + windows.count; ++w) RestoreWindowVisibility(w);
  mLastControlPair = {};
}

bool Caption608Decoder::GetResetWeight(int& weight) const {
  weight = mResetWeight;
  return mIsResetPoint;
}

// Chunks

void Caption608Decoder::ProcessDataChunk(const DataChunk& chunk) {
  mChunkTime = chunk.mTime;
  const BinaryData& data = chunk.mData;
  const std::size_t size = data.size();
  // A frame sample carries field 1 then field 2; a channel reads only its own field, so
  // that no other field's characters land in its windows.
  // Null pairs fill most of a field: they are passed over before any call. Text, most of
  // the rest, goes straight to the characters, or to nothing while another channel of the
  // field has them.
  const auto play = [this](std::uint8_t b1, std::uint8_t b2) {
    if (((b1 | b2) & 0x7F) == 0) return;
    if ((b1 & 0x60) != 0) {
      PlayText(b1, b2);
    } else {
      PlayPair(b1, b2);
    }
  };
  if ((size == 4 || size == 8) && mSamplePairOffset >= 0) {
    const auto field = static_cast<std::size_t>(mSamplePairOffset);
    for (std::size_t sample = 0; sample < size; sample += 4) play(data[sample + field], data[sample + field + 1]);
    return;
  }
  for (std::size_t i = 0; i + 1 < size; i += 2) play(data[i], data[i + 1]);
}

// Text takes no part in the repeat rule but ends a repeat.
inline void Caption608Decoder::PlayText(std::uint8_t b1, std::uint8_t b2) {
  mLastControlPair = {};
  // The editor would refuse each character: the text of another channel of the field.
  if (!mEditor->GetPaintingStyleValid() || Mode() == kPaintingStyle_NoWindow) return;
  b1 = Without608Parity(b1);
  b2 = Without608Parity(b2);
  if (b1 >= 0x20) PlaceCharacter(Get608BasicCharacter(b1));
  if (b2 >= 0x20) PlaceCharacter(Get608BasicCharacter(b2));
}

void Caption608Decoder::PlayPair(std::uint8_t b1, std::uint8_t b2) {
  b1 = Without608Parity(b1);
  b2 = Without608Parity(b2);
  if (b1 == 0 && b2 == 0) return;
  const Caption608PairClass type = Classify608Pair(b1, b2);
  if (type == Caption608PairClass::kBasicCharacters) {
    PlayText(b1, b2);
    return;
  }
  // Only the second of two equal control pairs in a row is a repeat: any other pair between
  // them, text included, makes the next one new.
  const Caption608Pair pair{b1, b2};
  if (Uses608RepeatRule(type)) {
    if (pair == mLastControlPair) {
      mLastControlPair = {};
      return;
    }
    mLastControlPair = pair;
  } else {
    mLastControlPair = {};
  }

  const int d = DataChannelOf(b1);
  Caption608Command command;
  StreamFormat named = kStreamFormat_Undefined;
  switch (type) {
    case Caption608PairClass::kControl:
      PlayControl(b1, b2);
      return;
    case Caption608PairClass::kXDS:
      PlayXDS();
      return;
    case Caption608PairClass::kMidRow:
      if (ResumeIfOwn(d) && Decode608CodeWord(b1, b2, command, named)) PlayMidRow(command);
      return;
    case Caption608PairClass::kAttribute:
      if (ResumeIfOwn(d) && Decode608CodeWord(b1, b2, command, named)) PlayAttribute(command);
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
    case Caption608PairClass::kBasicCharacters:  // played above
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

// A placed character means a valid current window, so only the mode is left to ask of
// MarkCaptionStart.
void Caption608Decoder::PlaceCharacter(char16_t character) {
  if (mEditor->SetCharacter(character, *mPen) && mCaptionStartTime == kivmediatypes::kTickTime_Invalid &&
      Is608RollUpOrPaintOnMode(Mode())) {
    mCaptionStartTime = mChunkTime;
  }
}

// Codes

void Caption608Decoder::PlayControl(std::uint8_t b1, std::uint8_t b2) {
  const int d = DataChannelOf(b1);
  const bool own = d == OwnDataChannel();
  if (Is608TabOffsetCode(b1, b2)) {
    if (!ResumeIfOwn(d)) return;
    for (std::uint8_t step = 0x21; step <= b2; ++step) mEditor->IncrementPenXLocation(false);
    return;
  }
  Caption608Command command;
  StreamFormat named = kStreamFormat_Undefined;
  // A miscellaneous control code names its field as well as its data channel.
  if (!Decode608CodeWord(b1, b2, command, named) || Get608FieldIndex(named) != mFieldIndex) return;
  const auto code = static_cast<Caption608Code>(command.mCode);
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

void Caption608Decoder::PlayMidRow(const Caption608Command& command) {
  TextAttributes& pen = *mPen;
  pen.SetItalic(false);
  pen.SetUnderlined(false);
  const std::int32_t style = command.mCode - kCaption608Code_MidRowFirst;
  if (command.mCode >= kCaption608Code_MidRowItalics) {
    // Italics keep the colour.
    pen.SetItalic(true);
    pen.SetUnderlined(command.mCode == kCaption608Code_MidRowItalicsUnderline);
  } else {
    pen.SetForegroundColor(Get608Color(style / 2));
    pen.SetUnderlined(style % 2 == 1);
  }
  PlaceCharacter(u' ');
}

void Caption608Decoder::PlayAttribute(const Caption608Command& command) {
  // The code takes the cell of the space sent before it.
  mEditor->BackSpace();
  TextAttributes& pen = *mPen;
  switch (command.mCode) {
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
      const std::int32_t background = command.mCode - kCaption608Code_BackgroundFirst;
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

void Caption608Decoder::HideCaptionWindows() {
  for (int w = 0; w < kXDSWindow; ++w) {
    if (const WindowPtr window = mModel->GetWindow(w)) window->SetVisible(false);
  }
}

void Caption608Decoder::RestoreWindowVisibility(int window) {
  if (const WindowPtr found = mModel->GetWindow(window)) found->SetVisible(mEditor->GetCachedWindowVisible(window));
}

void Caption608Decoder::SetWindowPaintingStyle(int window, PaintingStyle style) {
  if (const WindowPtr found = mModel->GetWindow(window)) found->SetPaintingStyle(style);
}

void Caption608Decoder::EraseMemory(bool shown, int dataChannel) {
  for (int w = 2 * dataChannel; w <= 2 * dataChannel + 1; ++w) {
    const WindowPtr window = mModel->GetWindow(w);
    if (window && window->GetVisible() == shown) mEditor->ClearWindow(w);
  }
}

// The pen stays where it was: a pop-on caption swaps memories, not the cursor.
void Caption608Decoder::FlipMemories(int a, int b) {
  for (int w : {a, b}) {
    const WindowPtr window = mModel->GetWindow(w);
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
    const WindowPtr window = mModel->GetWindow(w);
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

}  // namespace kivcaptioning
