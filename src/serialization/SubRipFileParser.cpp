#include "serialization/SubRipFileParser.h"

#include <algorithm>
#include <utility>

#include "kivcore/Localizer.h"
#include "kivcore/Numeric.h"
#include "serialization/CaptionTextStrings.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;

namespace {

bool IsIndexLine(const UTF16String& line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](kivcore::UTF16Char c) {
           return kivcore::string::IsNumericChar(c, true);
         });
}

UTF16String Trimmed(UTF16String text) {
  kivcore::string::LeftTrim(text);
  kivcore::string::RightTrim(text);
  return text;
}

// hh:mm:ss,mmm and hh:mm:ss.mmm read alike.
TickTime ReadTime(UTF16String token, const kivmediatypes::FrameRate& rate, const kivmediatypes::TimeDisplay& display) {
  ReplaceAll(token, u",", u".");
  return kivmediatypes::TimecodeToTime(token, rate, display, 0);
}

}  // namespace

SubRipFileParser::SubRipFileParser(std::unique_ptr<kivcore::iUTF16StringStream>&& stream)
    : CaptionTextFileParserWStream(std::move(stream)) {
  UseMillisecondClock();
}

SubRipFileParser::SubRipFileParser(const kivcore::filesupport::File& file) : CaptionTextFileParserWStream(file) {
  UseMillisecondClock();
}

void SubRipFileParser::UseMillisecondClock() {
  mFrameRate = kivmediatypes::kFrameRate_Millisecond;
  mTimeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock);
}

UTF16String SubRipFileParser::GetFileFormatExtension() { return u"srt"; }

UTF16String SubRipFileParser::GetFileFormatName() {
  return kivcore::config::Localize("$$$/kivcaptioning/serialization/SubRipFileParser/Description=SubRip Subtitle Format");
}

void SubRipFileParser::SetDefaultStyle() {
  if (!mSettings) return;
  bool mandatory = false;
  mStreamFormat = mSettings->GetTargetStreamFormat(mandatory);
  mCaptionList->SetStreamFormat(mStreamFormat);

  int rows = 0;
  int columns = 0;
  mSettings->GetRowsAndColumns(rows, columns, mandatory);
  CaptioningMetadata metadata = mCaptionList->GetMetadata();
  metadata.SetCaptionsAreaByPercent(mSettings->GetCaptionsArea(mandatory));
  metadata.SetMaxNumberOfRow(rows);
  metadata.SetMaxCharactersInRow(columns);
  mCaptionList->SetMetadata(metadata);

  // Open captions are laid out in pixels of the captions area.
  const float ratio = mCaptionList->GetMetadata().GetCaptionsAreaRatio();
  if (IsOpenCaptions(mStreamFormat)) {
    mRows = kivcore::numeric::TruncateToInt<int>(float(mFrameHeight) * ratio + 0.5f);
    mColumns = kivcore::numeric::TruncateToInt<int>(float(mFrameWidth) * ratio + 0.5f);
  } else {
    mRows = rows;
    mColumns = columns;
  }
  mSettings->GetDefaultParagraphStyle(mDefaultParagraphStyle);
  mSettings->GetDefaultTextStyle(mFrameWidth, mFrameHeight, mDefaultTextStyle);
}

bool SubRipFileParser::DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out, const TickTime&) {
  if (!out) return false;
  mCaptionList->SetStreamFormat(mStreamFormat);
  if (mStreamFormat == kStreamFormat_708_Service1) {
    mTimeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode);
  }
  out->InsertCaptionList(mCaptionList, mStreamFormat, false);
  // The list is the caller's now.
  mCaptionList = std::make_shared<CaptionList>();
  mCurrentCaption.reset();
  return true;
}

bool SubRipFileParser::ParseNextCaption() {
  UTF16String line;
  // Blank lines before an entry (before the first one too) are passed over, and an index
  // may carry white space around it.
  do {
    if (ReadLine(line) == kReadLine_EndOfInput) return false;
    line = Trimmed(std::move(line));
  } while (line.empty());
  if (!IsIndexLine(line)) return false;

  if (ReadLine(line) == kReadLine_EndOfInput) return false;
  TickTime begin;
  TickTime end;
  if (!ProcessTimecodeDataLine(line, begin, end)) {
    // A malformed entry is passed over and reading goes on with the next one: an index line
    // in place of the timing line is that next entry's.
    if (IsIndexLine(Trimmed(line))) {
      PutBackLine(line);
    } else {
      UTF16String ignored;
      GatherEntryText(ignored, false);
    }
    return true;
  }

  if (mCurrentCaption && std::max(mCurrentCaption->GetBeginTime(), begin) <
                             std::min(mCurrentCaption->GetEndTime(), end)) {
    // Overlapping (or contained) entries share one caption.
    mCaptionList->RemoveCaption(mCurrentCaption);
    mCurrentCaption->SetBeginTime(std::min(mCurrentCaption->GetBeginTime(), begin));
    mCurrentCaption->SetEndTime(std::max(mCurrentCaption->GetEndTime(), end));
  } else {
    mCurrentCaption = std::make_shared<Caption>();
    mCurrentCaption->SetBeginTime(begin);
    mCurrentCaption->SetEndTime(end);
  }
  ReadCaptionText();
  PostProcessCaption(*mCurrentCaption);
  StoreCurrentCaption();
  return true;
}

bool SubRipFileParser::ProcessTimecodeDataLine(const UTF16String& line, TickTime& begin, TickTime& end) const {
  StringTokenizer tokens(line, u" ", true);
  begin = ReadTime(tokens.GetNextToken(), mFrameRate, mTimeDisplay);
  if (tokens.IsExhausted() || tokens.GetNextToken() != u"-->" || tokens.IsExhausted()) return false;
  end = ReadTime(Trimmed(tokens.GetNextToken()), mFrameRate, mTimeDisplay);
  // An unreadable time would make a caption at the unset time.
  if (begin == kivmediatypes::kTickTime_Invalid || end == kivmediatypes::kTickTime_Invalid) return false;
  if (end == begin) end = begin + kivmediatypes::kTickTime_OneSecond;
  return end > begin;
}

bool SubRipFileParser::EndsEntryText(const UTF16String& line) {
  if (IsIndexLine(line)) {
    PutBackLine(line);
    return true;
  }
  // "12 " is the next index only when a timing line follows it; "1984 " in a text stays.
  UTF16String index = Trimmed(line);
  if (index.size() == line.size() || !IsIndexLine(index)) return false;
  UTF16String next;
  if (ReadLine(next) == kReadLine_EndOfInput) return false;
  PutBackLine(next);
  TickTime begin;
  TickTime end;
  if (!ProcessTimecodeDataLine(next, begin, end)) return false;
  PutBackLine(index);
  return true;
}

void SubRipFileParser::GatherEntryText(UTF16String& text, bool firstLineIsText) {
  UTF16String line;
  bool first = firstLineIsText;
  while (ReadLine(line) != kReadLine_EndOfInput) {
    const bool mayEnd = !first;
    first = false;
    if (line.empty()) continue;
    if (mayEnd && EndsEntryText(line)) return;
    if (!text.empty()) text += u'\r';
    text += line;
  }
}

void SubRipFileParser::ReadCaptionText() {
  UTF16String text;
  GatherEntryText(text, true);
  ProcessTextLine(text);
}

void SubRipFileParser::ProcessTextLine(const UTF16String& text) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->SetParagraphStyleAttributes(mDefaultParagraphStyle);
  UTF16String working = text;
  ApplyAnchorTag(working, *paragraph);

  // Styles start from the default in every entry.
  const SubRipTaggedText tagged(std::move(working));
  TextSpanAttributes attributes = mDefaultTextStyle;
  std::size_t position = 0;
  std::shared_ptr<CaptionTextSpan> span;
  while (GetNextSpan(tagged, position, attributes, span)) paragraph->AppendCaptionTextSpan(span);
  mCurrentCaption->AppendCaptionTextParagraph(paragraph);
}

void SubRipFileParser::PostProcessCaption(Caption& caption) const {
  caption.UpdateLineWidthAndHeightFromText(mStreamFormat, mColumns, mRows);
  if (!IsOpenCaptions(mStreamFormat)) caption.UpdatePositionsFromAnchorID(mColumns, mRows, mStreamFormat);
}

void SubRipFileParser::StoreCurrentCaption() {
  TickTime begin = mCurrentCaption->GetBeginTime();
  std::shared_ptr<Caption> held;
  if (mCaptionList->GetCaption(begin, held) && held && held != mCurrentCaption &&
      held->GetBeginTime() == mCurrentCaption->GetBeginTime()) {
    // An entry beginning with a caption already read (out of order, or after a merge moved
    // the begin) adds to that caption instead of replacing it.
    for (const auto& paragraph : mCurrentCaption->GetCaptionTextParagraphs()) {
      held->AppendCaptionTextParagraph(paragraph);
    }
    held->SetEndTime(std::max(held->GetEndTime(), mCurrentCaption->GetEndTime()));
    PostProcessCaption(*held);
    mCurrentCaption = held;
    return;
  }
  mCaptionList->InsertCaption(mCurrentCaption);
}

bool SubRipFileParser::GetNextSpan(const SubRipTaggedText& tagged, std::size_t& position,
                                   TextSpanAttributes& attributes, std::shared_ptr<CaptionTextSpan>& span) const {
  const UTF16String& text = tagged.text;
  if (position >= text.size()) {
    // An entry without text still gives a paragraph: one line break.
    if (!text.empty() || position != 0) return false;
    span = std::make_shared<CaptionTextSpan>();
    span->SetTextSpanStyleAttributes(attributes);
    span->SetIsLineBreak();
    position = 1;
    return true;
  }
  span = std::make_shared<CaptionTextSpan>();
  span->SetTextSpanStyleAttributes(attributes);
  if (text[position] == u'<' && GetStyleUpdate(tagged, position, attributes)) {
    span->SetTextSpanStyleAttributes(attributes);
  }
  UTF16String spanText;
  for (std::size_t k = text.find(u'<', position + 1); k != UTF16String::npos; k = text.find(u'<', position + 1)) {
    spanText.append(text, position, k - position);
    position = k;
    // The tags end this span; their style belongs to the next one. A "<" that starts no
    // recognised tag stays in the text.
    if (GetStyleUpdate(tagged, position, attributes)) {
      span->SetCaptionText(spanText);
      return true;
    }
  }
  if (position < text.size()) spanText.append(text, position);
  position = text.size();
  span->SetCaptionText(spanText);
  return true;
}

}  // namespace kivcaptioning
