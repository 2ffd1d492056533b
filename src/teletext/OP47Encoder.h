#pragma once
// Captions into OP-47 packets of page 801, two a frame in two maps keyed by the frame's time:
// a page header, one row a paragraph, the same again, a closing header, and at the
// caption's end a header that erases the page. Frames between get filler packets.
#include <cstdint>
#include <memory>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/DataChunk.h"
#include "kivmediatypes/MediaTypes.h"
#include "teletext/OP47Packet.h"

namespace kivcaptioning {

class OP47Encoder {
 public:
  enum HeaderKind : int {
    kHeader_Start = 1,   // erases the page, and the caption's end
    kHeader_Repeat = 2,  // also the start in simple mode
    kHeader_End = 3,     // page EE
  };

  // The counter counts two packets a frame from `counterOrigin`, so that packets made by
  // separate calls for one origin number on from each other. The debug settings
  // "OP47UseSBSBitFill", "OP47UseSubcode3F7F" and "OP47UseFirstPacketIndicater" are read here.
  OP47Encoder(std::shared_ptr<Caption> caption, const kivmediatypes::FrameRate& frameDuration,
              kivmediatypes::TickTime counterOrigin, kivmediatypes::TickTime currentTime, bool secondPacket);

  // The packets of one caption, from the later of its begin and `time`, into `first` and
  // `second` (both cleared first). False for no caption and for a frame duration that is
  // not above 0.
  static bool EncodeOP47CaptionData(const std::shared_ptr<Caption>& caption,
                                    const kivmediatypes::FrameRate& frameDuration, kivmediatypes::TickTime time,
                                    DataChunkMap& first, DataChunkMap& second);
  // A filler packet for the frame at `time` (only read), numbered from `origin`, in a new
  // chunk. False, with `chunk` untouched, for a frame duration that is not above 0.
  static bool EncodeOP47FillerData(const kivmediatypes::FrameRate& frameDuration, kivmediatypes::TickTime origin,
                                   kivmediatypes::TickTime& time, bool secondPacket, DataChunkPtr& chunk);

  // The caption's packet sequence ("OP47ExportSimple801" picks the simple one); false
  // without a caption.
  [[nodiscard]] bool EncodeFrames();
  DataChunkMap& FirstPackets() { return mFirstPackets; }
  DataChunkMap& SecondPackets() { return mSecondPackets; }

  void WritePacketStart(BinaryData& packet, int row) const;
  void WritePageHeader(BinaryData& packet, const op47::PageHeader& header) const;
  void WriteRowPacket(const CaptionTextParagraph& paragraph, BinaryData& packet);
  void WriteHeaderPacket(HeaderKind kind, BinaryData& packet);
  void WriteFillerPacket(BinaryData& packet);
  void WriteSDPFooter(BinaryData& packet);

 private:
  DataChunkPtr NewPacket() const;
  void StorePacket(const DataChunkPtr& chunk);
  void StoreHeader(HeaderKind kind);
  void StoreRows();
  // Moves to the caption's end, as the first packet of its frame, numbered as the packets
  // of other calls for the same origin number it; the packets of the caption that started
  // at `start` are dropped from there on.
  void JumpToEnd(kivmediatypes::TickTime start);
  std::uint32_t CounterAt(kivmediatypes::TickTime time, bool secondPacket) const;

  kivmediatypes::TickTime mCounterOrigin;
  std::shared_ptr<Caption> mCaption;
  kivmediatypes::FrameRate mFrameDuration;
  std::uint32_t mCounter = 0;
  kivmediatypes::TickTime mCurrentTime;
  bool mSecondPacket = false;
  DataChunkMap mFirstPackets;
  DataChunkMap mSecondPackets;
  bool mBitFill = true;
  bool mSubcode3F7F = false;
  bool mFirstPacketIndicator = true;
};

}  // namespace kivcaptioning
