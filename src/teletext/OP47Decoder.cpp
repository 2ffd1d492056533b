// Walking OP-47 packets: page headers start and end captions, display rows of an active page
// become their paragraphs.
#include "teletext/OP47Decoder.h"

#include <algorithm>
#include <vector>

#include "kivcaptioning/CaptioningImportSettings.h"
#include "model/CaptionObjects.h"
#include "teletext/OP47Packet.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;

OP47Decoder::OP47Decoder()
    : mCaptionList(std::make_shared<CaptionList>()), mCurrentParagraph(MakeCaptionObject<CaptionTextParagraph>()) {
  mCaptionList->SetStreamFormat(kStreamFormat_OP_47);
  std::shared_ptr<CaptioningImportSettings> settings;
  GetCaptioningImportSettings(kCaptioningFileType_OP47, u"", settings);
  // The parser always gets a settings object, with defaults when none are found for OP-47.
  if (!settings) settings = std::make_shared<CaptioningImportSettings>();
  mLineParser = new EbuN19LineParser(settings);
  int width = 0;
  int height = 0;
  bool fromSequence = false;
  bool mandatory = false;
  settings->GetVideoFrameSize(width, height, fromSequence, mandatory);
  // Initialize sets the format and a justification from the settings, so the grid and the
  // justification given below have to come after it.
  mLineParser->Initialize(kStreamFormat_OP_47, width, height);
  int rows = 0;
  int columns = 0;
  settings->GetRowsAndColumns(rows, columns, mandatory);
  mLineParser->SetRowsAndColumns(rows, columns);
  mLineParser->SetCharacterCodeTable(0);
  mLineParser->SetJustification(EbuN19LineParser::kJustification_None);
}

bool OP47Decoder::DecodeOP47Stream(const DataChunkMap& chunks, kivcore::ProgressCallbacks* progress,
                                   std::shared_ptr<CaptionList>& out) {
  // Set before any return, so the caller has a list even when there are no chunks.
  out = std::make_shared<CaptionList>();
  out->SetStreamFormat(kStreamFormat_OP_47);
  if (chunks.empty()) return true;

  // A decoder of its own for each call, so no page or caption state carries over.
  OP47Decoder decoder;
  const int total = int(std::min<std::size_t>(chunks.size(), std::size_t(INT32_MAX)));
  int done = 0;
  for (const auto& [time, chunk] : chunks) {
    // Cancelling only ends the loop: the caption in progress is still closed and the captions
    // found so far are returned.
    if (progress != nullptr && progress->IsCancelRequested()) break;
    // A chunk too short to hold a packet (a frame with none) ends nothing: later frames
    // still carry captions.
    if (chunk) decoder.ProcessChunk(*chunk);
    done = std::min(done + 1, total);
    if (progress != nullptr) progress->UpdateProgress(done, total);
  }
  // No header follows the last caption, so it is closed here, at the time of the last packet.
  decoder.FinishCaption();

  out = decoder.GetCaptionList();
  int rows = 0;
  int columns = 0;
  GetCaptionRowsAndColumns(kStreamFormat_OP_47, rows, columns, false);
  CaptionList::CaptionVector captions;
  out->GetCaptions(captions);
  for (const auto& caption : captions) {
    caption->UpdateLineWidthAndHeightFromText(kStreamFormat_OP_47, columns, rows);
    caption->UpdateAnchorIDFromPosition(columns, rows, kStreamFormat_OP_47);
  }
  return true;
}

void OP47Decoder::ProcessChunk(const DataChunk& chunk) {
  const BinaryData& data = chunk.mData;
  if (data.size() < 2) return;
  const std::size_t count = data[0];
  std::size_t position = 1;
  // Ends when either the count or the data is used up. For the bytes 2, 3, a, b, c, 1, d the first
  // packet is a to c (indices 2 to 4), then position is 5 and the second packet is d.
  for (std::size_t n = 0; n < count && position < data.size(); ++n) {
    const std::size_t start = position + 1;
    const std::size_t end = start + data[position];
    // Packets already taken from this chunk stay in effect.
    if (end > data.size()) return;
    ProcessPacket(chunk.mTime, std::span<const std::uint8_t>(data.data() + start, end - start));
    position = end;
  }
}

void OP47Decoder::ProcessPacket(TickTime time, std::span<const std::uint8_t> packet) {
  // Set before decoding, because a row may itself start a caption at this time. Packets that are
  // not recognised move the time on too, and with it the end of a caption closed later.
  mTime = time;
  const PacketStatus status = DecodePacket(packet);
  switch (status) {
    case kPacket_EraseHeader:
    case kPacket_HeaderNoErase: StartCaption(); break;
    // The open caption goes on until a page header closes it; rows are taken again from here.
    case kPacket_EndHeader: mPageActive = true; break;
    case kPacket_Row:
    case kPacket_Other: break;
  }
  // Stored after StartCaption, which has to see the status before this packet. Rows do not replace
  // it, so an erase header is still remembered behind the rows that follow it.
  if (status != kPacket_Row) mLastStatus = status;
}

OP47Decoder::PacketStatus OP47Decoder::DecodePacket(std::span<const std::uint8_t> packet) {
  // Every field is read only from a packet long enough to hold it.
  if (packet.size() < op47::kMinFramedPacket ||
      !std::equal(op47::kClockRunInAndFraming.begin(), op47::kClockRunInAndFraming.end(),
                  packet.begin() + op47::kClockRunInOffset)) {
    return kPacket_Other;
  }
  if (packet.size() < op47::kMinRowPacket) return kPacket_Other;
  const int row = op47::RowFromAddress(packet[op47::kAddressOffset], packet[op47::kAddressOffset + 1]);
  if (row == op47::kPageHeaderRow) {
    if (packet.size() < op47::kMinHeaderPacket) return kPacket_Other;
    const op47::PageHeader header = op47::PageHeader::PageAndErase(packet.subspan<op47::kDataOffset, 4>());
    if (header.page == op47::kSubtitlePage) return header.c4 ? kPacket_EraseHeader : kPacket_HeaderNoErase;
    if (header.page == op47::kEndPage) return kPacket_EndHeader;
    return kPacket_Other;
  }
  if (row > op47::kLastDisplayRow) return kPacket_Other;
  if (mPageActive) {
    // The row's text ends with the packet, at the footer at the latest.
    const std::size_t end = std::min(packet.size(), op47::kFooterOffset);
    DecodeRow(packet.subspan(op47::kDataOffset, end - op47::kDataOffset), row);
  }
  // A row of an inactive page reports the same status, though its text is not decoded.
  return kPacket_Row;
}

void OP47Decoder::DecodeRow(std::span<const std::uint8_t> bytes, int row) {
  // Each packet is a row of its own, so colours and box from the one before must not carry over.
  mLineParser->ResetRowAttributes();
  const std::vector<std::uint8_t> text(bytes.begin(), bytes.end());
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t before = position;
    // An Australian row always ends with its text.
    (void)mLineParser->DecodeRow(text, position, text.size(), row, mCurrentParagraph);
    if (mCurrentParagraph->GetNumSpans() > 0) {
      // Rows can arrive with no caption open, for instance after an end header. StartCaption may
      // decline and leave none, hence the second test; the row is then dropped.
      if (!mCurrentCaption) StartCaption();
      if (mCurrentCaption) mCurrentCaption->AppendCaptionTextParagraph(mCurrentParagraph);
      // The next row needs a new paragraph, as this one may now belong to the caption.
      mCurrentParagraph = MakeCaptionObject<CaptionTextParagraph>();
    }
    // The parser leaves `position` unchanged when it completes no row, and the loop would never
    // end.
    if (position <= before) break;
  }
}

void OP47Decoder::StartCaption() {
  // The repeated copy of a caption follows a header that erased the page: its rows are not
  // taken again.
  if (mLastStatus == kPacket_EraseHeader) {
    mPageActive = false;
    return;
  }
  // The old caption ends and the new one begins at the same `mTime`, which the repeat test in
  // FinishCaption relies on.
  if (mCurrentCaption) FinishCaption();
  mCurrentCaption = MakeCaptionObject<Caption>();
  mCurrentCaption->SetBeginTime(mTime);
  mPageActive = true;
}

void OP47Decoder::FinishCaption() {
  // The exchange empties the member, so a second call finds nothing to close. A caption without
  // rows is discarded, and its time remains a gap between its neighbours.
  const std::shared_ptr<Caption> caption = std::exchange(mCurrentCaption, nullptr);
  if (!caption || caption->GetNumParagraphs() == 0) return;
  caption->SetEndTime(mTime);
  // A caption sent again straight after itself is one caption shown longer; the same text
  // after a gap is a caption of its own.
  const std::size_t count = mCaptionList->GetNumCaptions();
  const std::shared_ptr<Caption> last = count == 0 ? nullptr : mCaptionList->GetCaption(count - 1);
  // If the last caption ran from 0 to 10 and the same content comes from 10 to 12, the last one is
  // stretched to 12 and no second one is added.
  if (last && last->GetEndTime() == caption->GetBeginTime() && last->HasSameContent(caption)) {
    last->SetEndTime(mTime);
    return;
  }
  mCaptionList->InsertCaption(caption);
}

}  // namespace kivcaptioning
