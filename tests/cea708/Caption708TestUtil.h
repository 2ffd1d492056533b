#pragma once
// Service data written as hex, one chunk per frame, and text dumps of what the CEA-708
// decoder shows and the captions it reads, for the decoder tests.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/rational.hpp>

#include "cea708/CDPTestUtil.h"
#include "cea708/Caption708Decoder.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "cea708/CaptionDistributionPacketWriter.h"
#include "display/ScreenDump.h"
#include "kivcaptioning/DataChunk.h"

namespace kivcaptioning::testutil {

inline kivmediatypes::TickTime Frame(std::int64_t n) {
  return kivmediatypes::TickTime(n, kivmediatypes::kFrameRate_29_97);
}
inline kivmediatypes::TickTime Seconds(std::int64_t s) {
  return kivmediatypes::TickTime(s * kivmediatypes::kTicksPerSecond);
}

inline DataChunkPtr Chunk708(const kivmediatypes::TickTime& time, std::string_view hex) {
  return DataChunkPtr(new DataChunk(time, Hex(hex)));
}

// A wrapped caption distribution packet for the frame at `time` whose DTVCC packet carries
// `blocks` (service block headers and data), with null CEA-608 pairs beside it.
inline DataChunkPtr Packet708(const kivmediatypes::TickTime& time, const BinaryData& blocks,
                              const kivmediatypes::FrameRate& rate, std::uint8_t& sequence) {
  BinaryData section;
  BinaryData cdp;
  BinaryData wrapped;
  const Captioning708ServiceInfoMap infos;
  EXPECT_TRUE(BuildCCDataSection({}, blocks, time, rate, 1, sequence, section));
  EXPECT_TRUE(BuildCaptionDistributionPacket(section, time, rate, false, infos, cdp));
  EXPECT_TRUE(WrapInAncillaryPacket(cdp, wrapped));
  return DataChunkPtr(new DataChunk(time, wrapped));
}

// The service's data of each packet, as the encoded stream hands it to the decoder.
inline DataChunkVector ServiceData(const DataChunkVector& packets, StreamFormat service) {
  DataChunkVector out;
  Captioning708ServiceInfoMap infos;
  for (const auto& packet : packets) {
    DataChunkPtr data(new DataChunk(packet->mTime, BinaryData()));
    if (Extract708ServiceDataFrom708Stream(packet->mData, service, data->mData, infos) == kCDPError_None) {
      out.push_back(data);
    }
  }
  return out;
}

// One chunk per entry, a frame apart from frame 0.
inline DataChunkVector Frames708(const std::vector<std::string_view>& chunks) {
  DataChunkVector out;
  for (std::size_t i = 0; i < chunks.size(); ++i)
    out.push_back(Chunk708(Frame(static_cast<std::int64_t>(i)), chunks[i]));
  return out;
}

// The windows and their text, then "current <id> pen <row>,<column>" (or "no current window")
// and "reset" when a reset was seen.
inline std::string Dump708(const Caption708Decoder& decoder) {
  const auto& model = *decoder.GetModel();
  std::string out = DumpModel(model);
  if (const auto window = model.GetCurrentlyActiveWindow()) {
    CaptioningRenderableModelEditor editor(decoder.GetModel());
    out += "current " + std::to_string(window->GetWindowID()) + " pen " + std::to_string(editor.GetPenYLocation()) +
           "," + std::to_string(editor.GetPenXLocation()) + "\n";
  } else {
    out += "no current window\n";
  }
  if (decoder.GetResetSeen()) out += "reset\n";
  return out;
}

// A decoder on a 32-column (or 42-column) 708 model that has played the chunks.
inline void Play708(Caption708Decoder& decoder, const DataChunkVector& chunks, bool wide = false) {
  auto model = std::make_shared<CaptioningRenderableModel>();
  model->SetStreamFormat(kStreamFormat_708_Service1);
  model->SetMaxColumns(wide ? 42 : 32);
  decoder.SetModel(model);
  for (const auto& chunk : chunks) decoder.ProcessDataChunk(*chunk);
}

inline std::string FractionText(const boost::rational<int>& r) {
  return r.denominator() == 1 ? std::to_string(r.numerator())
                              : std::to_string(r.numerator()) + "/" + std::to_string(r.denominator());
}

// A frame number ("f12") for a time on a 29.97 frame, seconds ("95.500s") otherwise.
inline std::string TimeText(const kivmediatypes::TickTime& time) {
  const std::int64_t frame = time.ToFrame64(kivmediatypes::kFrameRate_29_97);
  if (Frame(frame) == time) return std::string(1, 'f').append(std::to_string(frame));
  char text[32];
  std::snprintf(text, sizeof text, "%.3fs", time.ToSeconds());
  return text;
}

inline const char* TypeText(CaptionType type) {
  switch (type) {
    case kCaptionType_PopOn:
      return "popon";
    case kCaptionType_RollUp2:
      return "ru2";
    case kCaptionType_RollUp3:
      return "ru3";
    case kCaptionType_RollUp4:
      return "ru4";
    case kCaptionType_PaintOn:
      return "painton";
  }
  return "?";
}

// One line per caption: "<begin>-<end> <type>", then per paragraph " |<span>/<span>@<x>,<y>".
inline std::string DumpCaptions(const CaptionList& list) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  std::string out;
  for (const auto& caption : captions) {
    out += TimeText(caption->GetBeginTime()) + "-" + TimeText(caption->GetEndTime()) + " " +
           TypeText(caption->GetCaptionType());
    for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
      out += " |";
      CaptionTextParagraph::SpanList spans;
      paragraph->GetCaptionTextSpans(spans);
      for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i) out += '/';
        out += kivcore::string::UTF16to8(spans[i]->GetSpanText());
      }
      const Position position = paragraph->GetCaptionPosition();
      out += '@';
      out += FractionText(position.GetX());
      out += ',';
      out += FractionText(position.GetY());
    }
    out += '\n';
  }
  return out;
}

// A test name from the letters and digits of a case's name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

}  // namespace kivcaptioning::testutil
