#pragma once
// OP-47 subtitle packets into captions: the per-frame chunks of an 'OE47' stream walked in
// time order, the page headers and display rows of page 801 recognised, the rows' text
// decoded by the teletext row decoder. A caption runs from the frame of the header that
// started it to the frame of the header that started the next.
#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"
#include "teletext/EbuN19LineParser.h"

namespace kivcaptioning {

class OP47Decoder {
 public:
  // What a packet is.
  enum PacketStatus : int {
    kPacket_Other = -1,         // no framing, too short, a row of 24 or more, another page
    kPacket_Row = 0,            // a display row (taken, or skipped while the page is inactive)
    kPacket_EraseHeader = 1,    // page 01 with C4 set
    kPacket_HeaderNoErase = 2,  // page 01 with C4 clear
    kPacket_EndHeader = 3,      // page EE
  };

  OP47Decoder();

  // Decodes the chunks in time order into a new 'OE47' list in `out` (empty when nothing
  // was decoded). Asks `progress` (may be null) before each chunk whether to stop, and
  // reports each chunk done. A chunk of fewer than 2 bytes holds no packet and is passed
  // over; a packet whose length runs past its chunk ends that chunk. Always true.
  static bool DecodeOP47Stream(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress,
                               std::shared_ptr<CaptionList>& out);

  // The packets of one chunk: byte 0 the count, then each packet after its length byte.
  void ProcessChunk(const DataChunk& chunk);
  // One packet of the chunk's time.
  void ProcessPacket(kivmediatypes::TickTime time, std::span<const std::uint8_t> packet);
  // Closes the caption being built, at the time of the last packet.
  void FinishCaption();
  const std::shared_ptr<CaptionList>& GetCaptionList() const { return mCaptionList; }

 private:
  PacketStatus DecodePacket(std::span<const std::uint8_t> packet);
  void DecodeRow(std::span<const std::uint8_t> text, int row);
  void StartCaption();

  std::shared_ptr<CaptionList> mCaptionList;
  boost::intrusive_ptr<EbuN19LineParser> mLineParser;
  std::shared_ptr<Caption> mCurrentCaption;
  std::shared_ptr<CaptionTextParagraph> mCurrentParagraph;
  kivmediatypes::TickTime mTime;
  int mLastStatus = kPacket_Other;
  bool mPageActive = false;
};

}  // namespace kivcaptioning
