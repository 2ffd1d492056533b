// The CEA-708 encoder's flow: services, captions by type, the command clock and the window
// set as the decoder applies the window commands.
#include "cea708/Caption708Encoder.h"

#include <algorithm>

#include "cea708/Caption708Codes.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

constexpr TickTime kPopOnPreparation{762048000000LL};    // 3 s before a pop-on caption shows
constexpr TickTime kLongestRollUpLine{4064256000000LL};  // 16 s: a longer line starts a new window
constexpr std::int64_t kPopOnFlipFrames = 3;
constexpr std::int64_t kRollUpGapFrames = 4;

constexpr std::uint8_t kAllWindows = 0xFF;

constexpr std::array<StreamFormat, 6> kServices{kStreamFormat_708_Service1, kStreamFormat_708_Service2,
                                                kStreamFormat_708_Service3, kStreamFormat_708_Service4,
                                                kStreamFormat_708_Service5, kStreamFormat_708_Service6};

bool IsPopOn(const Caption708Encoder::CaptionPtr& caption) {
  return caption && caption->GetCaptionType() == kCaptionType_PopOn;
}

// The frame a roll-up or paint-on caption's first command goes out in: its begin, or for
// paint-on the frame before, where its window is defined.
TickTime FirstCommandTime(const Caption& caption, const FrameRate& rate) {
  TickTime time = caption.GetBeginTime();
  if (caption.GetCaptionType() == kCaptionType_PaintOn) time -= TickTime(1, rate);
  return time.AlignToFrame(rate);
}

bool IsKnownCaptionType(CaptionType type) { return type >= kCaptionType_PopOn && type <= kCaptionType_PaintOn; }

TickTime Later(const TickTime& a, const TickTime& b) { return std::max(a, b); }

template <std::size_t N>
void AppendBytes(BinaryData& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

BinaryData WindowsCommand(Caption708WindowsOperation operation, std::uint8_t windows) {
  const auto bytes = Caption708WindowsCommand{operation, windows}.ToBytes();
  return BinaryData(bytes.begin(), bytes.end());
}

}  // namespace

// Window set.

bool Encode708WindowSet::AllocateWindow(std::size_t captionIndex) {
  std::size_t slot = kWindowCount;
  for (std::size_t n = captionIndex % 2; n < kWindowCount && slot == kWindowCount; n += 2) {
    if (!mWindows[n]) slot = n;
  }
  for (std::size_t n = 0; n < kWindowCount && slot == kWindowCount; ++n) {
    if (!mWindows[n]) slot = n;
  }
  if (slot == kWindowCount) return false;
  mWindows[slot] = new Encode708Window();
  mWindows[slot]->mWindowID = static_cast<std::int32_t>(slot);
  mCurrentWindow = static_cast<std::int32_t>(slot);
  return true;
}

void Encode708WindowSet::DeleteWindows(std::uint8_t mask) {
  for (std::size_t n = 0; n < kWindowCount; ++n) {
    if (!(mask & (1u << n))) continue;
    if (mCurrentWindow == static_cast<std::int32_t>(n)) {
      mCurrentWindow = -1;
      mPen.reset();
    }
    mWindows[n].reset();
  }
}

std::uint8_t Encode708WindowSet::GetVisibleMask() const {
  unsigned mask = 0;
  for (std::size_t n = 0; n < kWindowCount; ++n) {
    if (mWindows[n] && mWindows[n]->mVisible) mask |= 1u << n;
  }
  return static_cast<std::uint8_t>(mask);
}

Encode708Window* Encode708WindowSet::GetCurrentWindow() const {
  if (mCurrentWindow < 0 || mCurrentWindow >= static_cast<std::int32_t>(kWindowCount)) return nullptr;
  return mWindows[static_cast<std::size_t>(mCurrentWindow)].get();
}

// Encoder.

Caption708Encoder::Caption708Encoder(const CaptionTrackList& tracks, const FrameRate& rate)
    : mTrackList(tracks), mFrameRate(SnapToCDPFrameRate(rate)) {}

void Caption708Encoder::AdvanceClockTo(const TickTime& time) { mCommandTime = Later(mCommandTime, time); }

void Caption708Encoder::EmitCommand(const BinaryData& bytes, Caption708CommandMap& commands) {
  TickTime frame = mCommandTime;
  frame.AlignToFrame(mFrameRate);
  commands.try_emplace(frame, DataChunkPtr(new DataChunk(frame, bytes)));
  mCommandTime.AddFrames(1, mFrameRate);
}

void Caption708Encoder::EmitCarriageReturn(Caption708CommandMap& commands) {
  EmitCommand(BinaryData{kCaption708_CR}, commands);
}

void Caption708Encoder::EmitDeleteWindows(std::uint8_t mask, Caption708CommandMap& commands) {
  EmitCommand(WindowsCommand(Caption708WindowsOperation::kDelete, mask), commands);
  mWindowSet.DeleteWindows(mask);
}

void Caption708Encoder::EmitPopOnFlip(Caption708CommandMap& commands) {
  const std::uint8_t visible = mWindowSet.GetVisibleMask();
  BinaryData bytes = WindowsCommand(Caption708WindowsOperation::kClear, visible);
  AppendBytes(bytes, Caption708WindowsCommand{Caption708WindowsOperation::kToggle, kAllWindows}.ToBytes());
  EmitCommand(bytes, commands);
  // As the decoder: the shown windows are cleared and hidden, keeping their ids, so that
  // the next caption's DeleteWindows of what is hidden removes them.
  for (const Encode708WindowPtr& window : mWindowSet.mWindows) {
    if (window) window->mVisible = !window->mVisible;
  }
}

bool Caption708Encoder::DefineCaptionWindow(const Caption& caption, const Caption708ParagraphGroup& group,
                                            std::size_t index, bool keepWindows, Caption708CommandMap& commands) {
  // DeleteWindows, DefineWindow, SetWindowAttributes, SetPenLocation and CR at the most.
  BinaryData bytes;
  bytes.reserve(Caption708WindowsCommand::kSize + Caption708DefineWindow::kSize + Caption708SetWindowAttributes::kSize +
                Caption708SetPenLocation::kSize + 1);
  if (!keepWindows) {
    AppendBytes(bytes, Caption708WindowsCommand{Caption708WindowsOperation::kDelete, kAllWindows}.ToBytes());
    mWindowSet.DeleteWindows(kAllWindows);
  }
  if (!mWindowSet.AllocateWindow(index)) return false;
  Encode708Window& window = *mWindowSet.GetCurrentWindow();
  window.SetUpFromCaption(caption, group, mWideScreen);
  window.AppendWindowCommands(bytes);
  if (IsRollUp(caption.GetCaptionType())) {
    // The pen to the base row, where the lines roll in.
    AppendBytes(bytes, Caption708SetPenLocation{static_cast<std::uint8_t>(window.mRows - 1), 0}.ToBytes());
    bytes.push_back(kCaption708_CR);
  }
  EmitCommand(bytes, commands);
  mWindowSet.ResetPen();
  return true;
}

bool Caption708Encoder::Encode() {
  struct ServiceQueue {
    StreamFormat service;
    DataChunkVector chunks;
    std::size_t next = 0;
    TickTime lastTime{0};
  };
  std::vector<ServiceQueue> queues;
  for (const StreamFormat service : kServices) {
    Caption708CommandMap commands;
    if (EncodeService(service, commands)) queues.push_back({service, ServiceChunks(commands)});
  }
  // The services' commands are placed together in the order they may go out, so that a
  // frame's room goes to the command that waits longest whatever its service: placed service
  // by service, the last services' commands would wait behind all the others' and slip by
  // several frames where a frame holds few bytes.
  for (;;) {
    ServiceQueue* first = nullptr;
    TickTime firstTime;
    for (ServiceQueue& queue : queues) {
      if (queue.next == queue.chunks.size()) continue;
      const TickTime time = std::max(queue.lastTime, queue.chunks[queue.next]->mTime);
      if (!first || time < firstTime) {
        first = &queue;
        firstTime = time;
      }
    }
    if (!first) break;
    (void)PacketizeServiceCommands(first->service, {first->chunks[first->next++]}, first->lastTime);
  }
  return true;
}

bool Caption708Encoder::EncodeService(StreamFormat service, Caption708CommandMap& commands) {
  const auto list = mTrackList.GetCaptionList(service);
  if (!list) return false;
  // Each service starts from a screen without windows, as the last one ends.
  mWindowSet = Encode708WindowSet();
  mWideScreen = list->GetIsWideScreen();
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);

  // A caption of a type the encoder has no command sequence for is passed over, so that its
  // neighbours see each other.
  std::vector<std::size_t> counted;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i] && !captions[i]->IsEmpty(true) && IsKnownCaptionType(captions[i]->GetCaptionType())) {
      counted.push_back(i);
    }
  }
  bool ok = true;
  for (std::size_t k = 0; k < counted.size(); ++k) {
    const CaptionPtr previous = k > 0 ? captions[counted[k - 1]] : nullptr;
    const CaptionPtr next = k + 1 < counted.size() ? captions[counted[k + 1]] : nullptr;
    ok = EncodeCaption(previous, captions[counted[k]], next, counted[k], commands) && ok;
  }
  return ok;
}

bool Caption708Encoder::EncodeCaption(const CaptionPtr& previous, const CaptionPtr& caption, const CaptionPtr& next,
                                      std::size_t index, Caption708CommandMap& commands) {
  if (!caption || caption->GetNumParagraphs() == 0) return true;
  switch (caption->GetCaptionType()) {
    case kCaptionType_PopOn:
      return EncodePopOnCaption(previous, caption, next, index, commands);
    case kCaptionType_RollUp2:
    case kCaptionType_RollUp3:
    case kCaptionType_RollUp4:
      return EncodeRollUpCaption(previous, caption, next, index, commands);
    case kCaptionType_PaintOn:
      return EncodePaintOnCaption(previous, caption, next, index, commands);
  }
  return false;
}

bool Caption708Encoder::EncodePopOnCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                           const CaptionPtr& next, std::size_t index, Caption708CommandMap& commands) {
  if (!caption || caption->IsEmpty(false)) return false;
  const TickTime begin = caption->GetBeginTime();
  const TickTime end = caption->GetEndTime();

  if (!previous) {
    mCommandTime = begin - kPopOnPreparation;
    if (mCommandTime < TickTime(1)) mCommandTime = TickTime(0);
    mCommandTime.AlignToFrameCeil(mFrameRate);
  } else if (!IsPopOn(previous)) {
    AdvanceClockTo(previous->GetEndTime());
  }

  // Whatever is not on screen goes. A previous pop-on caption that ends three frames or more
  // before this one shows goes with it, at its end; one closer stays up until the flip
  // replaces it. (Deleting it only after this caption's preparation would keep it up past
  // its end by as many frames as the preparation takes.)
  auto stale = static_cast<std::uint8_t>(~mWindowSet.GetVisibleMask());
  if (IsPopOn(previous) &&
      begin >= Later(previous->GetEndTime(), mCommandTime) + TickTime(kPopOnFlipFrames, mFrameRate)) {
    AdvanceClockTo(previous->GetEndTime());
    stale = kAllWindows;
  }
  EmitDeleteWindows(stale, commands);
  std::vector<Caption708ParagraphGroup> groups;
  GroupParagraphsIntoWindows(*caption, groups);
  for (const Caption708ParagraphGroup& group : groups) {
    if (!DefineCaptionWindow(*caption, group, index, true, commands)) break;
    WriteGroupText(*caption, group, commands);
  }

  AdvanceClockTo(begin);
  EmitPopOnFlip(commands);

  AdvanceClockTo(end);
  if (IsPopOn(next)) {
    const TickTime preparation = next->GetBeginTime() - kPopOnPreparation;
    if (mCommandTime < preparation) EmitDeleteWindows(kAllWindows, commands);
    AdvanceClockTo(preparation);
    mCommandTime.AlignToFrameCeil(mFrameRate);
  } else if (!next || TickTime(mCommandTime).AlignToFrame(mFrameRate) < FirstCommandTime(*next, mFrameRate)) {
    // The caption goes at its end, whatever follows; a roll-up or paint-on caption that
    // starts by then deletes it itself.
    EmitDeleteWindows(kAllWindows, commands);
  }
  return true;
}

bool Caption708Encoder::IsRollUpContinuation(const CaptionPtr& previous, const CaptionPtr& caption) const {
  if (!previous || !caption) return false;
  const CaptionType type = caption->GetCaptionType();
  if (!IsRollUp(type) || previous->GetCaptionType() != type) return false;
  if (previous->GetEndTime() - previous->GetBeginTime() > kLongestRollUpLine) return false;
  const auto before = previous->GetCaptionTextParagraph(0);
  const auto now = caption->GetCaptionTextParagraph(0);
  if (!before || !now) return false;
  const ParagraphStyleAttributes a = before->GetParagraphStyleAttributes();
  const ParagraphStyleAttributes b = now->GetParagraphStyleAttributes();
  if (a.GetPrintDirection() != b.GetPrintDirection() || a.GetScrollDirection() != b.GetScrollDirection()) return false;
  // The baseline: the row of horizontal text, the column of vertical text.
  const bool horizontal =
      a.GetPrintDirection() == kPrintDirection_LeftToRight || a.GetPrintDirection() == kPrintDirection_RightToLeft;
  const Position p = before->GetCaptionPosition();
  const Position q = now->GetCaptionPosition();
  if (horizontal ? p.GetY() != q.GetY() : p.GetX() != q.GetX()) return false;
  return caption->GetBeginTime() <= previous->GetEndTime() + TickTime(kRollUpGapFrames, mFrameRate);
}

bool Caption708Encoder::EncodeRollUpCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                            const CaptionPtr& next, std::size_t index, Caption708CommandMap& commands) {
  if (!caption || caption->IsEmpty(false)) return false;
  const TickTime begin = caption->GetBeginTime();
  const TickTime end = caption->GetEndTime();
  const bool continuation = IsRollUpContinuation(previous, caption);

  if (!previous) {
    mCommandTime = Later(begin, TickTime(0));
  } else {
    AdvanceClockTo(begin);
  }

  Caption708ParagraphGroup group;
  for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
    if (paragraph) group.push_back(paragraph);
  }
  bool ok = true;
  if (!continuation) {
    ok = DefineCaptionWindow(*caption, group, index, false, commands);
  } else {
    // The decoder scrolls the window up a row.
    EmitCarriageReturn(commands);
    mWindowSet.NewLine();
  }
  WriteGroupText(*caption, group, commands);

  if (!next || next->GetBeginTime() - end > TickTime(kRollUpGapFrames, mFrameRate)) {
    AdvanceClockTo(end);
    EmitDeleteWindows(kAllWindows, commands);
  }
  return ok;
}

bool Caption708Encoder::EncodePaintOnCaption(const CaptionPtr& previous, const CaptionPtr& caption,
                                             const CaptionPtr& next, std::size_t index,
                                             Caption708CommandMap& commands) {
  if (!caption || caption->IsEmpty(false)) return false;
  const TickTime end = caption->GetEndTime();
  const TickTime start = caption->GetBeginTime() - TickTime(1, mFrameRate);
  if (previous) {
    AdvanceClockTo(start);
  } else {
    mCommandTime = Later(start, TickTime(0));
  }

  std::vector<Caption708ParagraphGroup> groups;
  GroupParagraphsIntoWindows(*caption, groups);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!DefineCaptionWindow(*caption, groups[g], index, g > 0, commands)) break;
    WriteGroupText(*caption, groups[g], commands);
  }

  if (!next || next->GetBeginTime() - end > TickTime(kRollUpGapFrames, mFrameRate)) {
    AdvanceClockTo(end);
    EmitDeleteWindows(kAllWindows, commands);
  }
  return true;
}

bool Encode708Captions(const CaptionTrackList& tracks, const FrameRate& rate, DataChunkVector& out) {
  const Caption708EncoderPtr encoder(new Caption708Encoder(tracks, rate));
  if (!encoder->Encode()) return false;
  out.reserve(out.size() + encoder->GetOutputChunks().size());
  for (const auto& [time, chunk] : encoder->GetOutputChunks()) out.push_back(chunk);
  return true;
}

}  // namespace kivcaptioning
