// CEA-708 packetising: a service's command chunks become service blocks in the encoder's
// output, one chunk a frame holding the blocks of as many services as its packet has room for.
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

// How many of the bytes, in whole codes, fit `room` bytes; a code longer than a block can
// ever hold (the encoder writes none) is cut where it must be.
std::size_t TakeWholeCodes(detail::ByteSpan bytes, std::size_t room, std::size_t blockRoom) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = std::min(Caption708CodeLength(bytes.subspan(at)), bytes.size() - at);
    if (at + length > room) return at == 0 && length > blockRoom ? std::min(room, bytes.size()) : at;
    at += length;
  }
  return at;
}

}  // namespace

std::size_t Caption708Encoder::GetBlockRoom() const {
  const CDPFrameRate* row = FindCDPFrameRate(mFrameRate);
  if (!row) return 0;
  // The frame's DTVCC bytes less the block header, within what the header's size can say.
  return std::min<std::size_t>(row->MaxDTVCCDataBytes() - 1, ServiceBlockHeader::kMaxBlockSize);
}

DataChunkVector Caption708Encoder::ServiceChunks(const Caption708CommandMap& commands) const {
  DataChunkVector chunks;
  chunks.reserve(commands.size() + 1);
  // The commands since the last DeleteWindows that closed a caption's commands.
  std::size_t open = 0;
  for (const auto& [time, chunk] : commands) {
    chunks.push_back(chunk);
    ++open;
    if (IsDeleteWindows(*chunk) && open > 1) open = 0;
  }
  if (open == 0) return chunks;
  // Every service ends with its windows deleted: where its last commands leave windows, all
  // are deleted a second after them.
  TickTime end = chunks.back()->mTime + kivmediatypes::kTickTime_OneSecond;
  end.AlignToFrame(mFrameRate);
  chunks.push_back(DataChunkPtr(new DataChunk(end, BinaryData(kDeleteAllWindows.begin(), kDeleteAllWindows.end()))));
  return chunks;
}

void Caption708Encoder::PacketizeService(StreamFormat service, const Caption708CommandMap& commands) {
  TickTime lastTime(0);
  (void)PacketizeServiceCommands(service, ServiceChunks(commands), lastTime);
}

bool Caption708Encoder::PacketizeServiceCommands(StreamFormat service, const DataChunkVector& group,
                                                 TickTime& lastTime) {
  if (group.empty()) return false;
  const auto serviceNumber = static_cast<std::uint8_t>(Get708ServiceNumber(service));
  const std::size_t blockRoom = GetBlockRoom();
  const CDPFrameRate* row = FindCDPFrameRate(mFrameRate);
  const std::size_t frameRoom = row ? row->MaxDTVCCDataBytes() : 0;
  for (const DataChunkPtr& chunk : group) {
    detail::ByteSpan rest(chunk->mData);
    TickTime time = std::max(lastTime, chunk->mTime);
    while (!rest.empty()) {
      // The blocks of several services share a frame's packet while it has room; one
      // service has at most one block a frame.
      const auto placed = mOutputChunks.find(time);
      const std::size_t used = placed == mOutputChunks.end() ? 0 : placed->second->mData.size();
      const std::size_t free = frameRoom > used + 1 ? std::min(frameRoom - used - 1, blockRoom) : 0;
      const std::size_t take = blockRoom == 0 ? rest.size() : TakeWholeCodes(rest, free, blockRoom);
      if (take == 0) {
        time.AddFrames(1, mFrameRate);
        continue;
      }
      BinaryData block;
      block.reserve(take + 1);
      block.push_back(ServiceBlockHeader{serviceNumber, static_cast<std::uint8_t>(take)}.ToByte());
      block.insert(block.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(take));
      if (placed == mOutputChunks.end()) {
        mOutputChunks.emplace(time, DataChunkPtr(new DataChunk(time, std::move(block))));
      } else {
        placed->second->mData.insert(placed->second->mData.end(), block.begin(), block.end());
      }
      rest = rest.subspan(take);
      time.AddFrames(1, mFrameRate);
      lastTime = time;
    }
  }
  return true;
}

}  // namespace kivcaptioning
