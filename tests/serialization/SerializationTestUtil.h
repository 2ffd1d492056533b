#pragma once
// Shared by the caption-file tests: SubRip text read through the reader with the SubRip
// import defaults, and captions made to be written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcore/File.h"
#include "kivcore/Logging.h"
#include "kivcore/UTF16StringStream.h"
#include "serialization/ScratchFolder.h"
#include "serialization/SubRipFileParser.h"

namespace kivcaptioning::testutil {

inline std::shared_ptr<CaptioningImportSettings> SubRipSettings() {
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_SRT);
  return settings;
}

inline constexpr int kFrameWidth = 1920;
inline constexpr int kFrameHeight = 1080;

// Reads with the reader as a host drives it; `ok` receives the result.
inline CaptionTrackList ReadSubRip(CaptioningImportFile& reader, bool& ok,
                                   std::shared_ptr<CaptioningImportSettings> settings = SubRipSettings()) {
  CaptionTrackList tracks;
  int width = kFrameWidth;
  int height = kFrameHeight;
  kivmediatypes::PixelAspectRatio par;
  ok = reader.IsValid() && reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings);
  return tracks;
}

// The open-caption list read from UTF-8 SubRip text (empty when none was read).
inline std::shared_ptr<CaptionList> ReadSubRipText(const std::string& utf8,
                                                   std::shared_ptr<CaptioningImportSettings> settings = SubRipSettings()) {
  SubRipFileParser reader(std::make_unique<kivcore::iUTF16StringStream>(kivcore::string::UTF8to16(utf8)));
  bool ok = false;
  bool mandatory = false;
  const StreamFormat format = settings ? settings->GetTargetStreamFormat(mandatory) : kStreamFormat_Open;
  const CaptionTrackList tracks = ReadSubRip(reader, ok, settings);
  EXPECT_TRUE(ok);
  auto list = tracks.GetCaptionList(format);
  return list ? list : std::make_shared<CaptionList>();
}

// The text of every span of a caption, spans separated by "|" and paragraphs by "/".
inline std::string CaptionText(const Caption& caption) {
  std::string text;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    if (!text.empty()) text += "/";
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (i) text += "|";
      text += spans[i]->GetIsLineBreak() ? std::string("<LB>") : kivcore::string::UTF16to8(spans[i]->GetSpanText());
    }
  }
  return text;
}

// The lines logged while it lives, kept in place of the host's log.
class CapturedLog {
 public:
  CapturedLog() : mPrevious(kivcore::logging::SetLogSink([this](const std::string& line) { mLines.push_back(line); })) {}
  ~CapturedLog() { kivcore::logging::SetLogSink(std::move(mPrevious)); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  const std::vector<std::string>& Lines() const { return mLines; }

 private:
  std::vector<std::string> mLines;
  kivcore::logging::LogSink mPrevious;
};

inline kivmediatypes::TickTime Ms(std::int64_t milliseconds) {
  return kivmediatypes::TickTime(milliseconds * 254016000LL);
}

}  // namespace kivcaptioning::testutil

namespace kivcaptioning::testutil {

// A caption of one paragraph per entry of `paragraphs`, each of the given spans.
inline std::shared_ptr<Caption> MakeCaption(std::int64_t beginMs, std::int64_t endMs,
                                            std::vector<std::vector<std::shared_ptr<CaptionTextSpan>>> paragraphs) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Ms(beginMs));
  caption->SetEndTime(Ms(endMs));
  for (const auto& spans : paragraphs) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
    caption->AppendCaptionTextParagraph(paragraph);
  }
  return caption;
}

// A span of default style changed by `change`.
template <class Change = void (*)(TextSpanAttributes&)>
std::shared_ptr<CaptionTextSpan> TextSpan(const std::string& utf8, Change change = [](TextSpanAttributes&) {}) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(kivcore::string::UTF8to16(utf8));
  TextSpanAttributes attributes;
  change(attributes);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

// Changes of a span style for TextSpan.
namespace style {
inline void Italic(TextSpanAttributes& a) { a.SetItalicized(true); }
inline void Bold(TextSpanAttributes& a) { a.SetBolded(true); }
inline void Underlined(TextSpanAttributes& a) { a.SetUnderlined(true); }
inline void Red(TextSpanAttributes& a) { a.SetForegroundColor(kCaptioningColor_Red); }
inline void HalfBlue(TextSpanAttributes& a) { a.SetForegroundColor({0.0f, 0.0f, 1.0f, 0.5f}); }
inline void RedItalic(TextSpanAttributes& a) { Red(a), Italic(a); }
}  // namespace style

inline std::shared_ptr<CaptionTextSpan> LineBreakSpan() {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetIsLineBreak();
  return span;
}

// A track list of one list of these captions.
inline CaptionTrackList MakeTrackList(const std::vector<std::shared_ptr<Caption>>& captions, bool selected = true,
                                      StreamFormat format = kStreamFormat_Open) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  for (const auto& caption : captions) list->InsertCaption(caption);
  list->SetSelected(selected);
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, format, true);
  return tracks;
}

}  // namespace kivcaptioning::testutil
