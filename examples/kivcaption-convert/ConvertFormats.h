#pragma once
// The converter's names for formats: the file kinds a user may write (any case, the common
// timed-text extensions), the stream formats of --as, --channel and --service, and the move
// of a caption list into another stream format, done with the model's own operations the
// way an editor moves captions between streams.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/ProgressCallbacks.h"

namespace kivconvert {

using namespace kivcaptioning;

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower;
}

// The extension of a path without its dot, as written; empty when there is none.
inline std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// A file kind as users name it (any case) and the extension the import registry knows it by,
// with the export format that writes it (-1: not written).
struct FileKind {
  std::string_view name;
  std::string_view registryExtension;
  int exportFormat;
};
inline constexpr std::array kFileKinds{
    FileKind{"scc", "scc", int(kCaptioningExportFormat_SCC)},
    FileKind{"mcc", "mcc", int(kCaptioningExportFormat_MCC)},
    FileKind{"xml", "xml", int(kCaptioningExportFormat_TimedTextXML)},
    FileKind{"ttml", "xml", int(kCaptioningExportFormat_TimedTextXML)},
    FileKind{"imsc", "xml", int(kCaptioningExportFormat_TimedTextXML)},
    FileKind{"dfxp", "dfxp", int(kCaptioningExportFormat_TimedTextXML)},
    FileKind{"stl", "stl", int(kCaptioningExportFormat_EbuN19)},
    FileKind{"srt", "srt", int(kCaptioningExportFormat_SubRip)},
    FileKind{"vtt", "", int(kCaptioningExportFormat_WebVTT)},
};

inline const FileKind* FindFileKind(std::string_view name) {
  const std::string lower = Lower(name);
  for (const FileKind& kind : kFileKinds) {
    if (kind.name == lower) return &kind;
  }
  return nullptr;
}

// The stream formats a user names for --as (and the labels the library prints, spaces
// left out, in any case).
struct StreamName {
  std::string_view name;
  StreamFormat format;
};
inline constexpr std::array kStreamNames{
    StreamName{"cc1", kStreamFormat_608_CC1},        StreamName{"cc2", kStreamFormat_608_CC2},
    StreamName{"cc3", kStreamFormat_608_CC3},        StreamName{"cc4", kStreamFormat_608_CC4},
    StreamName{"708", kStreamFormat_708_Service1},   StreamName{"service1", kStreamFormat_708_Service1},
    StreamName{"service2", kStreamFormat_708_Service2}, StreamName{"service3", kStreamFormat_708_Service3},
    StreamName{"service4", kStreamFormat_708_Service4}, StreamName{"service5", kStreamFormat_708_Service5},
    StreamName{"service6", kStreamFormat_708_Service6}, StreamName{"teletext", kStreamFormat_Teletext_Level1},
    StreamName{"teletext2", kStreamFormat_Teletext_Level2}, StreamName{"ebu", kStreamFormat_Open_Ebu},
    StreamName{"op42", kStreamFormat_OP_42},          StreamName{"op47", kStreamFormat_OP_47},
    StreamName{"open", kStreamFormat_Open},
};

inline std::string Label(StreamFormat format) { return kivcore::string::UTF16to8(GetShortStreamFormatLabel(format)); }

inline std::optional<StreamFormat> FindStreamFormat(std::string_view name) {
  std::string key = Lower(name);
  key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == ' ' || c == '-'; }), key.end());
  for (const StreamName& entry : kStreamNames) {
    if (entry.name == key) return entry.format;
  }
  return std::nullopt;
}

// The --as name a user would type for a stream format.
inline std::string_view StreamNameOf(StreamFormat format) {
  for (const StreamName& entry : kStreamNames) {
    if (entry.format == format) return entry.name;
  }
  return {};
}

inline bool Offers(const std::set<StreamFormat>& streams, CaptioningExportFormat format) {
  std::set<CaptioningExportFormat> offered;
  GetCaptionExportFormats(offered, streams);
  return offered.count(format) != 0;
}

// The stream format that --as would need for the export format to take the captions; the
// common broadcast targets first. Undefined when none would.
inline StreamFormat SuggestedStreamFormat(CaptioningExportFormat format) {
  for (StreamFormat candidate : {kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1, kStreamFormat_708_Service1,
                                 kStreamFormat_Open_Ebu, kStreamFormat_Open}) {
    if (Offers({candidate}, format)) return candidate;
  }
  return kStreamFormat_Undefined;
}

// Open captions keep the lines of a block in one paragraph, parted by a carriage return or a
// line-break span; a CEA-608 grid codes one row per paragraph. Each line becomes a paragraph
// of the same style; a free-positioned block's lines stack down from where it stood.
inline void SplitParagraphsIntoLines(Caption& caption, int frameHeight) {
  Caption::ParagraphList lines;
  for (const Caption::ParagraphPtr& paragraph : caption.GetCaptionTextParagraphs()) {
    if (!paragraph) continue;
    std::vector<Caption::ParagraphPtr> pieces{std::make_shared<CaptionTextParagraph>(*paragraph)};
    pieces.back()->ClearCaptionTextSpans();
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      if (!span) continue;
      if (span->GetIsLineBreak()) {
        pieces.push_back(std::make_shared<CaptionTextParagraph>(*pieces.front()));
        pieces.back()->ClearCaptionTextSpans();
        continue;
      }
      const kivcore::UTF16String text = span->GetSpanText();
      std::size_t start = 0;
      for (std::size_t end = text.find(u'\r'); ; end = text.find(u'\r', start)) {
        auto piece = std::make_shared<CaptionTextSpan>(*span);
        piece->SetCaptionText(text.substr(start, end == kivcore::UTF16String::npos ? end : end - start));
        if (!piece->IsEmpty()) pieces.back()->AppendCaptionTextSpan(piece);
        if (end == kivcore::UTF16String::npos) break;
        pieces.push_back(std::make_shared<CaptionTextParagraph>(*pieces.front()));
        pieces.back()->ClearCaptionTextSpans();
        start = end + 1;
      }
    }
    const Position at = paragraph->GetCaptionPosition();
    const bool free = paragraph->GetParagraphStyleAttributes().GetAnchorID() ==
                      ParagraphStyleAttributes::kAnchorID_FreePositioned;
    const int height = paragraph->GetParagraphLineHeight() / int(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (free && at.GetY().denominator() != 0 && frameHeight > 0 && at != Position()) {
        pieces[k]->SetCaptionPosition(
            Position(at.GetX(), at.GetY() + MakeCheckedRational(std::int64_t(k) * height, frameHeight)));
      }
      pieces[k]->SetParagraphLineHeight(height);
      lines.push_back(pieces[k]);
    }
  }
  for (const Caption::ParagraphPtr& paragraph : caption.GetCaptionTextParagraphs()) {
    caption.RemoveCaptionTextParagraph(paragraph);
  }
  for (const Caption::ParagraphPtr& paragraph : lines) caption.AppendCaptionTextParagraph(paragraph);
}

// A copy of `from` in stream format `to`: each caption is rebased from the source grid (or
// frame) to the target grid (or frame), its colours and fonts made legal for the target and
// its caption type one the target has. Progress is reported per caption; a cancel request
// gives null.
inline std::shared_ptr<CaptionList> MoveToStreamFormat(const CaptionList& from, StreamFormat to, int frameWidth,
                                                       int frameHeight, kivcore::ProgressCallbacks& progress) {
  const StreamFormat source = from.GetStreamFormat();
  auto moved = std::make_shared<CaptionList>();
  moved->SetMetadata(from.GetMetadata());
  moved->SetStreamFormat(to);
  moved->SetSelected(true);
  int fromRows = 0, fromColumns = 0, toRows = 0, toColumns = 0;
  GetCaptionRowsAndColumns(source, fromRows, fromColumns, from.GetIsWideScreen());
  GetCaptionRowsAndColumns(to, toRows, toColumns, false);
  const bool fromOpen = IsOpenCaptions(source);
  const bool toOpen = IsOpenCaptions(to);
  std::set<CaptionType> types;
  GetSupportedCaptionTypes(to, types);
  const kivmediatypes::TickTime longest = GetMaximumCaptionDuration(to);

  CaptionList::CaptionVector captions;
  from.GetCaptions(captions);
  progress.BeginProgress(u"--as " + kivcore::string::UTF8to16(Label(to)));
  int done = 0;
  for (const CaptionList::CaptionPtr& original : captions) {
    if (progress.IsCancelRequested()) return nullptr;
    progress.UpdateProgress(done++, int(captions.size()));
    if (!original) continue;
    auto caption = std::make_shared<Caption>(*original);
    if (IsCEA608(to) && !IsCEA608(source)) SplitParagraphsIntoLines(*caption, frameHeight);
    if (fromOpen && !toOpen) {
      caption->RebaseOpenToClosedPositions(frameWidth, frameHeight, to, toColumns, toRows);
    } else if (!fromOpen && !toOpen) {
      caption->RebaseClosedPositions(source, fromColumns, fromRows, to, toColumns, toRows);
    } else if (!fromOpen && toOpen) {
      caption->SetOpenCaptionFontSizes(source, fromColumns, fromRows, frameWidth, frameHeight);
    }
    caption->UpdateStyles(source, to);
    if (!types.empty() && types.count(caption->GetCaptionType()) == 0) caption->SetCaptionType(kCaptionType_PopOn);
    // A caption longer than the target shows is cut to what it shows.
    const kivmediatypes::TickTime duration = caption->GetDuration();
    if (duration.GetTicks() > longest.GetTicks()) {
      caption->SetEndTime(kivmediatypes::TickTime(caption->GetBeginTime().GetTicks() + longest.GetTicks()));
    }
    moved->InsertCaption(caption);
  }
  progress.EndProgress();
  return moved;
}

}  // namespace kivconvert
