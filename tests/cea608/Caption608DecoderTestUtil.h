#pragma once
// Byte streams written as SCC-like hex, and text dumps of what the CEA-608 decoder shows
// and reads, for the decoder tests.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "cea608/Caption608Decoder.h"
#include "display/ScreenDump.h"
#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning::testutil {

inline constexpr kivmediatypes::FrameRate kDecodeRate = kivmediatypes::kFrameRate_29_97;

// One chunk per word, each word its bytes in hex ("9420" a lone pair, "94208080" a frame
// sample); the chunks stand in successive frames from 0, and "@n" puts the next at frame n.
inline DataChunkVector Chunks(std::string_view text) {
  DataChunkVector chunks;
  std::istringstream words{std::string(text)};
  std::string word;
  std::int64_t frame = 0;
  while (words >> word) {
    if (word.front() == '@') {
      frame = std::stoll(word.substr(1));
      continue;
    }
    BinaryData bytes;
    for (std::size_t i = 0; i + 1 < word.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(word.substr(i, 2), nullptr, 16)));
    }
    chunks.push_back(new DataChunk(kivmediatypes::TickTime(frame++, kDecodeRate), std::move(bytes)));
  }
  return chunks;
}

// The windows that are shown or hold text, in slot order: "[<id> shown]" or "[<id> hidden]",
// then their rows as DumpWindow writes them.
inline std::string DumpScreen(const CaptioningRenderableModel& model) {
  std::string out;
  for (int id = 0; id < CaptioningRenderableModel::kMaxWindows; ++id) {
    const auto window = model.GetWindow(id);
    if (!window) continue;
    const std::string rows = DumpWindow(*window);
    if (!window->GetVisible() && rows.empty()) continue;
    out += '[';
    out += std::to_string(id);
    out += window->GetVisible() ? " shown]\n" : " hidden]\n";
    out += rows;
  }
  return out;
}

// A frame number at the decoding rate, or ticks when the time is between frames.
inline std::string TimeText(const kivmediatypes::TickTime& time) {
  const std::int64_t perFrame = kDecodeRate.GetTicksPerFrame();
  if (time.GetTicks() % perFrame == 0) return std::to_string(time.GetTicks() / perFrame);
  return std::to_string(time.GetTicks()) + "t";
}

inline std::string TypeText(CaptionType type) {
  switch (type) {
    case kCaptionType_PopOn:
      return "pop-on";
    case kCaptionType_RollUp2:
      return "roll-up 2";
    case kCaptionType_RollUp3:
      return "roll-up 3";
    case kCaptionType_RollUp4:
      return "roll-up 4";
    case kCaptionType_PaintOn:
      return "paint-on";
  }
  return "?";
}

inline std::string FractionText(const boost::rational<int>& value) {
  return std::to_string(value.numerator()) + "/" + std::to_string(value.denominator());
}

inline std::string ColorName(const CaptioningColor& color) {
  static const char* const kNames[] = {"white", "green", "blue", "cyan", "red", "yellow", "magenta", "black"};
  if (color.IsTransparent()) return "clear";
  const std::int32_t found = Find608Color(color);
  std::string name = found < 0 ? "other" : kNames[found];
  if (color.IsTranslucent()) name += "/3";
  return name;
}

// What differs from white on opaque black: ":fg=<colour> bg=<colour> i u", or nothing.
inline std::string StyleText(const TextSpanAttributes& style) {
  std::string out;
  const auto add = [&out](const std::string& part) { out += (out.empty() ? ":" : " ") + part; };
  if (style.GetForegroundColor() != kCaptioningColor_White) add("fg=" + ColorName(style.GetForegroundColor()));
  if (style.GetBackgroundColor() != kCaptioningColor_Black) add("bg=" + ColorName(style.GetBackgroundColor()));
  if (style.GetFontStyle() == TextSpanAttributes::kFontStyle_BoldItalic ||
      style.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic) {
    add("i");
  }
  if (style.IsUnderlined()) add("u");
  return out;
}

// "<begin>-<end> <type>", then a line per paragraph: "  (<x>,<y>) a<anchor> [<span>]...",
// each span with the style StyleText writes.
inline std::string DumpCaption(const Caption& caption) {
  std::string out = TimeText(caption.GetBeginTime());
  out += '-';
  out += TimeText(caption.GetEndTime());
  out += ' ';
  out += TypeText(caption.GetCaptionType());
  out += '\n';
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    const Position position = paragraph->GetCaptionPosition();
    out += "  (";
    out += FractionText(position.GetX());
    out += ',';
    out += FractionText(position.GetY());
    out += ") a";
    out += std::to_string(paragraph->GetParagraphStyleAttributes().GetAnchorID());
    out += ' ';
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      out += '[';
      out += kivcore::string::UTF16to8(span->GetSpanText());
      out += StyleText(span->GetTextSpanStyleAttributes());
      out += ']';
    }
    out += '\n';
  }
  return out;
}

inline std::string DumpCaptions(const CaptionList& list) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  std::string out;
  for (const auto& caption : captions) out += DumpCaption(*caption);
  return out;
}

}  // namespace kivcaptioning::testutil
