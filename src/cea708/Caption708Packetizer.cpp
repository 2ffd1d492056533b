// CEA-708 packetising: a service's command chunks become service blocks in the encoder's
// output, one block a frame over all services, none larger than a frame carries.
#include <algorithm>

#include "cea708/Caption708Codes.h"
#include "cea708/Caption708Encoder.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/CaptionDistributionPacketReader.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::TickTime;

constexpr std::uint8_t kDeleteWindowsCode =
    Caption708WindowsCommand{Caption708WindowsOperation::kDelete, 0}.ToBytes()[0];
constexpr auto kDeleteAllWindows = Caption708WindowsCommand{Caption708WindowsOperation::kDelete, 0xFF}.ToBytes();

bool IsDeleteWindows(const DataChunk& chunk) {
  return chunk.mData.size() == Caption708WindowsCommand::kSize && chunk.mData[0] == kDeleteWindowsCode;
}

// The command bytes cut at code boundaries into pieces of at most `room` bytes; a code
// longer than that (the encoder writes none) is cut where it must be.
std::vector<detail::ByteSpan> CutAtCodes(detail::ByteSpan bytes, std::size_t room) {
  std::vector<detail::ByteSpan> pieces;
  if (room == 0) return {bytes};
  std::size_t start = 0, at = 0;
  while (at < bytes.size()) {
    const std::size_t length = std::min(Caption708CodeLength(bytes.subspan(at)), bytes.size() - at);
    if (at + length - start > room && at > start) {
      pieces.push_back(bytes.subspan(start, at - start));
      start = at;
    }
    at += length;
    while (at - start > room) {
      pieces.push_back(bytes.subspan(start, room));
      start += room;
    }
  }
  if (at > start) pieces.push_back(bytes.subspan(start, at - start));
  return pieces;
}

}  // namespace

std::size_t Caption708Encoder::GetBlockRoom() const {
  const CDPFrameRate* row = FindCDPFrameRate(mFrameRate);
  if (!row) return 0;
  // The frame's DTVCC bytes less the block header, within what the header's size can say.
  return std::min<std::size_t>(row->MaxDTVCCDataBytes() - 1, ServiceBlockHeader::kMaxBlockSize);
}

void Caption708Encoder::PacketizeService(StreamFormat service, const Caption708CommandMap& commands) {
  TickTime lastTime(0);
  DataChunkVector group;
  for (const auto& [time, chunk] : commands) {
    group.push_back(chunk);
    if (IsDeleteWindows(*chunk) && group.size() > 1) {
      PacketizeServiceCommands(service, group, lastTime);
      group.clear();
    }
  }
  if (group.empty()) return;
  // Every service ends with all its windows deleted, a second after its last command.
  TickTime end = group.back()->mTime + kivmediatypes::kTickTime_OneSecond;
  end.AlignToFrame(mFrameRate);
  group.push_back(DataChunkPtr(new DataChunk(end, BinaryData(kDeleteAllWindows.begin(), kDeleteAllWindows.end()))));
  PacketizeServiceCommands(service, group, lastTime);
}

bool Caption708Encoder::PacketizeServiceCommands(StreamFormat service, const DataChunkVector& group,
                                                 TickTime& lastTime) {
  if (group.empty()) return false;
  const auto serviceNumber = static_cast<std::uint8_t>(Get708ServiceNumber(service));
  const std::size_t room = GetBlockRoom();
  for (const DataChunkPtr& chunk : group) {
    for (const detail::ByteSpan piece : CutAtCodes(chunk->mData, room)) {
      TickTime time = std::max(lastTime, chunk->mTime);
      while (mOutputChunks.contains(time)) time.AddFrames(1, mFrameRate);
      lastTime = time;
      lastTime.AddFrames(1, mFrameRate);
      BinaryData block;
      block.reserve(piece.size() + 1);
      block.push_back(ServiceBlockHeader{serviceNumber, static_cast<std::uint8_t>(piece.size())}.ToByte());
      block.insert(block.end(), piece.begin(), piece.end());
      mOutputChunks.emplace(time, DataChunkPtr(new DataChunk(time, std::move(block))));
    }
  }
  return true;
}

}  // namespace kivcaptioning
