#pragma once
// Captions and block dumps for the CEA-708 encoder tests.
#include <memory>
#include <string>
#include <vector>

#include "cea608/Caption608TestUtil.h"
#include "cea708/CDPTestUtil.h"
#include "cea708/Caption708Encoder.h"

namespace kivcaptioning::testutil {

// A paragraph at a cell of the 4:3 grid (32 columns, 15 rows) with a paragraph style.
inline std::shared_ptr<CaptionTextParagraph> Line708(int column, int row, const kivcore::UTF16String& text,
                                                     ParagraphStyleAttributes style = ParagraphStyleAttributes(),
                                                     const TextSpanAttributes& span = TextSpanAttributes()) {
  auto paragraph = Row(column, row, {Span(text, span)});
  paragraph->SetParagraphStyleAttributes(style);
  return paragraph;
}

inline ParagraphStyleAttributes Anchored(ParagraphStyleAttributes::AnchorID anchor) {
  ParagraphStyleAttributes style;
  style.SetAnchorID(anchor);
  return style;
}

// The blocks of an encoder's output as "frame: hex" lines, one a block.
inline std::vector<std::string> Blocks(const DataChunkMap& chunks, const kivmediatypes::FrameRate& rate) {
  std::vector<std::string> out;
  for (const auto& [time, chunk] : chunks) {
    std::string line = std::to_string(time.ToFrame64(rate)) + ":";
    char hex[4];
    for (std::uint8_t b : chunk->mData) {
      std::snprintf(hex, sizeof hex, " %02X", b);
      line += hex;
    }
    out.push_back(line);
  }
  return out;
}

inline std::vector<std::string> Encode708(const CaptionTrackList& tracks, const kivmediatypes::FrameRate& rate) {
  const Caption708EncoderPtr encoder(new Caption708Encoder(tracks, rate));
  encoder->Encode();
  return Blocks(encoder->GetOutputChunks(), encoder->GetFrameRate());
}

}  // namespace kivcaptioning::testutil
