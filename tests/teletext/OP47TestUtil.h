#pragma once
// Shared by the OP-47 tests: debug settings set for one test, captions on the teletext grid,
// and encoder packets framed into the chunks the decoder reads (byte 0 the packet count,
// then each packet after its length byte).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cea708/CDPTestUtil.h"
#include "kivcaptioning/Caption.h"
#include "kivcore/Debug.h"
#include "model/CaptionModelTestUtil.h"
#include "teletext/OP47Encoder.h"

namespace kivcaptioning::testutil {

inline constexpr kivmediatypes::FrameRate kOP47Rate = kivmediatypes::kFrameRate_25;

inline kivmediatypes::TickTime Frame(std::int64_t frame) { return kivmediatypes::TickTime(frame, kOP47Rate); }

// Debug settings for the life of the object; the entries are removed afterwards.
class DebugEntries {
 public:
  DebugEntries(std::initializer_list<std::pair<const char*, const char*>> entries) {
    for (const auto& [key, value] : entries) {
      kivcore::debug::DebugDatabase::Instance().SetEntry(key, value);
      mKeys.push_back(key);
    }
  }
  ~DebugEntries() {
    for (const auto& key : mKeys) kivcore::debug::DebugDatabase::Instance().RemoveEntry(key);
  }
  DebugEntries(const DebugEntries&) = delete;
  DebugEntries& operator=(const DebugEntries&) = delete;

 private:
  std::vector<std::string> mKeys;
};

// One paragraph a row: {row, text}, each at column `column`, in white or the given colour.
struct Row {
  int row;
  kivcore::UTF16String text;
  int column = 0;
  CaptioningColor color = kCaptioningColor_White;
};
inline std::shared_ptr<Caption> TeletextCaption(std::int64_t beginFrame, std::int64_t endFrame,
                                                const std::vector<Row>& rows) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Frame(beginFrame));
  caption->SetEndTime(Frame(endFrame));
  for (const Row& row : rows) {
    auto paragraph =
        MakeParagraph({MakeStyledSpan(row.text, [&](TextSpanAttributes& a) { a.SetForegroundColor(row.color); })});
    paragraph->SetCaptionPosition(AtCell(row.column, row.row, 40, 24));
    caption->AppendCaptionTextParagraph(paragraph);
  }
  return caption;
}

// One chunk of the given packets.
inline BinaryData FramedPackets(const std::vector<BinaryData>& packets) {
  BinaryData out{std::uint8_t(packets.size())};
  for (const BinaryData& packet : packets) {
    out.push_back(std::uint8_t(packet.size()));
    out.insert(out.end(), packet.begin(), packet.end());
  }
  return out;
}

// The packets of frames `from` to `to` as a host sends them: each frame's first and second
// packet, filler packets where the encoder made none.
class OP47Frames {
 public:
  explicit OP47Frames(kivmediatypes::TickTime origin) : mOrigin(origin) {}
  void Add(const DataChunkMap& first, const DataChunkMap& second) {
    for (const auto& [time, chunk] : first) mPackets[time][0] = chunk->mData;
    for (const auto& [time, chunk] : second) mPackets[time][1] = chunk->mData;
  }
  DataChunkMap Chunks(std::int64_t from, std::int64_t to) const {
    DataChunkMap chunks;
    for (std::int64_t frame = from; frame <= to; ++frame) {
      kivmediatypes::TickTime time = Frame(frame);
      std::vector<BinaryData> packets(2);
      const auto stored = mPackets.find(time);
      for (int field = 0; field < 2; ++field) {
        if (stored != mPackets.end() && !stored->second[field].empty()) {
          packets[field] = stored->second[field];
          continue;
        }
        DataChunkPtr filler;
        EXPECT_TRUE(OP47Encoder::EncodeOP47FillerData(kOP47Rate, mOrigin, time, field == 1, filler));
        packets[field] = filler->mData;
      }
      chunks[time] = DataChunkPtr(new DataChunk(time, FramedPackets(packets)));
    }
    return chunks;
  }

 private:
  kivmediatypes::TickTime mOrigin;
  std::map<kivmediatypes::TickTime, std::array<BinaryData, 2>> mPackets;
};

}  // namespace kivcaptioning::testutil
