// Building OP-47 packets: packet start, page headers, row text with odd parity, footer with
// counter and checksum, and the sequence of packets of a caption.
#include "teletext/OP47Encoder.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "kivcaptioning/Position.h"
#include "kivcore/Debug.h"
#include "teletext/EbuN19TextEncoder.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;

namespace {

bool DebugSetting(const char* key, bool defaultValue) {
  return kivcore::debug::GetDebugDatabaseBool(kivcore::debug::DebugDatabase::Instance(), key, defaultValue);
}

// The control values of the subtitle page's headers.
op47::PageHeader SubtitlePageHeader(bool erase) {
  op47::PageHeader header;
  header.page = op47::kSubtitlePage;
  header.c4 = erase;
  header.c6 = header.c7 = header.c8 = header.c9 = true;
  return header;
}

// The end and filler headers, with subcode 3F7F or without.
op47::PageHeader ClosingPageHeader(std::uint8_t page, bool subcode3F7F) {
  op47::PageHeader header;
  header.page = page;
  if (subcode3F7F) {
    header.subcode = op47::kSubcode3F7F;
    header.c8 = header.c10 = true;
  } else {
    header.c6 = header.c7 = header.c9 = true;
  }
  return header;
}

void Append(BinaryData& packet, std::span<const std::uint8_t> bytes) {
  // Bytes are always added at the end, so the order of calls alone gives each field its offset. A
  // packet must therefore start empty.
  packet.insert(packet.end(), bytes.begin(), bytes.end());
}

}  // namespace

OP47Encoder::OP47Encoder(std::shared_ptr<Caption> caption, const kivmediatypes::FrameRate& frameDuration,
                         TickTime counterOrigin, TickTime currentTime, bool secondPacket)
    : mCounterOrigin(counterOrigin),
      mCaption(std::move(caption)),
      mFrameDuration(frameDuration),
      mCurrentTime(currentTime),
      mSecondPacket(secondPacket),
      mBitFill(DebugSetting("OP47UseSBSBitFill", true)),
      mSubcode3F7F(DebugSetting("OP47UseSubcode3F7F", false)),
      mFirstPacketIndicator(DebugSetting("OP47UseFirstPacketIndicater", true)) {
  // Set in the body and not in the initialiser list, because mCounter is declared before
  // mCurrentTime and mSecondPacket, which CounterAt's arguments need already set.
  mCounter = CounterAt(mCurrentTime, mSecondPacket);
}

// Numbers a packet by its place in time, not by how many were written: 10 whole frames after the
// origin the first packet is 20 and the second 21. A time inside a frame counts as that frame, as
// the division drops the rest.
std::uint32_t OP47Encoder::CounterAt(TickTime time, bool secondPacket) const {
  const std::int64_t duration = mFrameDuration.GetTicksPerFrame();
  if (duration <= 0) return 0;
  const std::int64_t frames = (time - mCounterOrigin).GetTicks() / duration;
  // Counted modulo 2^32, as the counter field keeps only its low bits anyway.
  return std::uint32_t(std::uint64_t(frames) * 2u + (secondPacket ? 1u : 0u));
}

bool OP47Encoder::EncodeOP47CaptionData(const std::shared_ptr<Caption>& caption,
                                        const kivmediatypes::FrameRate& frameDuration, TickTime time,
                                        DataChunkMap& first, DataChunkMap& second) {
  first.clear();
  second.clear();
  if (!caption || !frameDuration.IsValid()) return false;
  // `time` is also the counter origin, so a caption that begins 3 frames after it starts at
  // counter 6. One that began earlier starts at `time` with counter 0.
  OP47Encoder encoder(caption, frameDuration, time, std::max(caption->GetBeginTime(), time), false);
  if (!encoder.EncodeFrames()) return false;
  first = std::move(encoder.mFirstPackets);
  second = std::move(encoder.mSecondPackets);
  return true;
}

bool OP47Encoder::EncodeOP47FillerData(const kivmediatypes::FrameRate& frameDuration, TickTime origin, TickTime& time,
                                       bool secondPacket, DataChunkPtr& chunk) {
  if (!frameDuration.IsValid()) return false;
  // The null caption is fine here, as writing a filler never reads mCaption. The encoder lives for
  // one packet, so its number comes from CounterAt and not from an earlier call.
  OP47Encoder encoder(nullptr, frameDuration, origin, time, secondPacket);
  DataChunkPtr filler = encoder.NewPacket();
  encoder.WriteFillerPacket(filler->mData);
  chunk = filler;
  return true;
}

DataChunkPtr OP47Encoder::NewPacket() const {
  DataChunkPtr chunk(new DataChunk);
  // The chunk takes the frame time as it stands now, so it has to be made before StorePacket moves
  // on to the next frame.
  chunk->mTime = mCurrentTime;
  chunk->mData.reserve(64);
  return chunk;
}

// Writes bytes 0 to 16 (7 + 1 + 4 + 3 + 2), so the data bytes begin at offset 17. It reads
// mSecondPacket for the marker, which must still describe the packet being written.
void OP47Encoder::WritePacketStart(BinaryData& packet, int row) const {
  const std::uint8_t start[] = {op47::kDid,
                                op47::kSdid,
                                op47::kSubtitlingPacketLength,
                                op47::kSubtitlingPacketId[0],
                                op47::kSubtitlingPacketId[1],
                                op47::kSubtitlingPacketLength,
                                op47::kFormatCode};
  Append(packet, start);
  // With the indicator on, first packets carry the marker; with it off, second packets.
  const bool marked = mSecondPacket != mFirstPacketIndicator;
  packet.push_back(std::uint8_t(op47::kAdaptation | (marked ? op47::kAdaptationMarker : 0)));
  packet.insert(packet.end(), 4, 0);
  Append(packet, op47::kClockRunInAndFraming);
  // With bit fill, row 23 gives 0xD0 for its low bit (nibble 8) and 0x9B for the other bits
  // (nibble 11); the magazine bits stay 0, which means magazine 8.
  Append(packet, op47::AddressBytes(row, mBitFill));
}

void OP47Encoder::WritePageHeader(BinaryData& packet, const op47::PageHeader& header) const {
  std::array<std::uint8_t, op47::kPageHeaderSize> bytes{};
  header.ToBytes(bytes, mBitFill);
  Append(packet, bytes);
}

void OP47Encoder::WriteRowPacket(const CaptionTextParagraph& paragraph, BinaryData& packet) {
  packet.reserve(64);
  // Row 0 is the page header and rows from 24 are packets of other kinds.
  const int row =
      std::clamp(ValueWithScale(paragraph.GetCaptionPosition().GetY(), GetCaptionRows(kStreamFormat_OP_47), true), 1,
                 op47::kLastDisplayRow);
  WritePacketStart(packet, row);
  std::vector<std::uint8_t> text;
  // The room passed on is what is left before the footer: 57 - 17 = 40 bytes.
  EbuN19TextEncoder::ConvertParagraphToTeletext(paragraph, kStreamFormat_OP_47, op47::kFooterOffset - packet.size(),
                                               text);
  for (std::uint8_t byte : text) {
    // Odd parity: the decoder clears bit 7 again.
    if (mBitFill && byte < 0x80 && std::popcount(byte) % 2 == 0) byte |= 0x80;
    packet.push_back(byte);
  }
  WriteSDPFooter(packet);
}

void OP47Encoder::WriteHeaderPacket(HeaderKind kind, BinaryData& packet) {
  packet.reserve(64);
  WritePacketStart(packet, op47::kPageHeaderRow);
  switch (kind) {
    case kHeader_Start:
    case kHeader_Repeat: WritePageHeader(packet, SubtitlePageHeader(kind == kHeader_Start)); break;
    case kHeader_End: WritePageHeader(packet, ClosingPageHeader(op47::kEndPage, mSubcode3F7F)); break;
  }
  WriteSDPFooter(packet);
}

void OP47Encoder::WriteFillerPacket(BinaryData& packet) {
  WritePacketStart(packet, op47::kPageHeaderRow);
  WritePageHeader(packet, ClosingPageHeader(op47::kFillerPage, mSubcode3F7F));
  WriteSDPFooter(packet);
}

// Completes a packet and uses up one counter value, so it must run once for each packet and after
// all its data.
void OP47Encoder::WriteSDPFooter(BinaryData& packet) {
  // Short rows and the 32 display bytes of a header are filled with spaces. 0x20 has a single one
  // bit, so it has odd parity without bit 7.
  if (packet.size() < op47::kFooterOffset) packet.resize(op47::kFooterOffset, 0x20);
  packet.push_back(op47::kFooterId);
  packet.push_back(std::uint8_t(mCounter >> 8));
  // The field holds the low 16 bits: a counter of 0x12345 is written as 0x23 0x45.
  packet.push_back(std::uint8_t(mCounter));
  ++mCounter;
  // At this point the packet holds 60 bytes, so the sum covers bytes 3 to 59. A sum of 0x1234
  // gives 0xCC, which brings the total to 0x1300.
  packet.push_back(op47::Checksum(std::span<const std::uint8_t>(packet.data() + 3, packet.size() - 3)));
}

// Fills the two slots of a frame in turn: the first packet keeps the time, the second moves it on
// by one frame. A packet already stored for the same slot and time is replaced.
void OP47Encoder::StorePacket(const DataChunkPtr& chunk) {
  if (mSecondPacket) {
    mSecondPackets[mCurrentTime] = chunk;
    mCurrentTime.AddFrames(1, mFrameDuration);
    mSecondPacket = false;
  } else {
    mFirstPackets[mCurrentTime] = chunk;
    mSecondPacket = true;
  }
}

void OP47Encoder::StoreHeader(HeaderKind kind) {
  // The order matters: the new chunk takes the current time, the writing reads the slot for the
  // marker, and storing changes both.
  const DataChunkPtr chunk = NewPacket();
  WriteHeaderPacket(kind, chunk->mData);
  StorePacket(chunk);
}

void OP47Encoder::StoreRows() {
  Caption::ParagraphList paragraphs;
  mCaption->GetCaptionTextParagraphs(paragraphs);
  for (const auto& paragraph : paragraphs) {
    // A null paragraph takes neither a slot nor a counter value, so the packets around it stay
    // consecutive.
    if (!paragraph) continue;
    const DataChunkPtr chunk = NewPacket();
    WriteRowPacket(*paragraph, chunk->mData);
    StorePacket(chunk);
  }
}

void OP47Encoder::JumpToEnd(TickTime start) {
  const TickTime end = mCaption->GetEndTime();
  mCurrentTime = end;
  mSecondPacket = false;
  // The number is worked out again from the time; counting on from the last stored packet would
  // not match the frame jumped to.
  mCounter = CounterAt(mCurrentTime, mSecondPacket);
  // A caption shorter than its packets: what was stored from its end on would show it again
  // after the erase.
  if (end >= start) {
    mFirstPackets.erase(mFirstPackets.lower_bound(end), mFirstPackets.end());
    mSecondPackets.erase(mSecondPackets.lower_bound(end), mSecondPackets.end());
  }
}

bool OP47Encoder::EncodeFrames() {
  if (!mCaption) return false;
  // Kept before anything is stored, since StorePacket moves mCurrentTime.
  const TickTime start = mCurrentTime;
  if (DebugSetting("OP47ExportSimple801", false)) {
    // The simple sequence sends both copies behind a header without the erase bit and has no end
    // header.
    StoreHeader(kHeader_Repeat);
    StoreRows();
    StoreHeader(kHeader_Repeat);
    StoreRows();
    JumpToEnd(start);
    StoreHeader(kHeader_Start);
  } else {
    StoreHeader(kHeader_Start);
    StoreRows();
    // With one paragraph, the start header and the row fill frame 0 and the repeat header falls on
    // frame 1. A caption that ends at frame 1 loses that header, and the test after the jump
    // detects this.
    const TickTime repeatFrame = mCurrentTime;
    StoreHeader(kHeader_Repeat);
    StoreRows();
    StoreHeader(kHeader_End);
    JumpToEnd(start);
    if (mCurrentTime >= start && repeatFrame >= mCurrentTime) {
      // Cut before its repeat header, the caption's start would be the last header before
      // the erase, which a decoder then takes for the repeated copy: the end header first.
      StoreHeader(kHeader_End);
      StoreHeader(kHeader_Start);
    } else {
      StoreHeader(kHeader_Start);
      StoreHeader(kHeader_End);
    }
  }
  return true;
}

}  // namespace kivcaptioning
