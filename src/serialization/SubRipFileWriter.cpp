/*
 * Turns the selected caption list into SubRip text. EncodeAndWriteCaptions hands WriteCaptions to
 * WriteFile as a callback, and from there control goes down from captions to paragraphs to spans
 * while the output goes to mStream. WriteCaption checks mStream; WriteParagraph and
 * EncodeStyleChange below it dereference it without a further check, so they rely on being reached
 * that way. Style tags come from comparing a span's attributes with those of the span before it. A
 * false from a lower level stops the loops above it and becomes the result of WriteCaptions.
 */
#include "serialization/SubRipFileWriter.h"

#include <string>
#include <vector>

#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcore/Localizer.h"
#include "serialization/NothingToWrite.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

// Frame rate and display are set as a pair because TimeText passes both to TimeToTimecode and
// counts on the text ending in three millisecond digits.
SubRipFileWriter::SubRipFileWriter(const kivcore::filesupport::File& file) : CaptionTextFileWriter(file) {
  mFrameRate = kivmediatypes::kFrameRate_Millisecond;
  mTimeDisplay = kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock);
}

UTF16String SubRipFileWriter::GetFileFormatExtension() { return u"srt"; }

UTF16String SubRipFileWriter::GetFileFormatName() {
  return kivcore::config::Localize("$$$/kivcaptioning/serialization/SubRipFileWriter/Description=SubRip Subtitle Format");
}

void SubRipFileWriter::GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays) {
  displays = {kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock)};
}

bool SubRipFileWriter::SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) {
  // The millisecond clock counts in frames of one millisecond.
  return SetSupportedTimeDisplay(display, &GetSupportedTimeDisplays);
}

std::shared_ptr<CaptionList> SubRipFileWriter::SelectedList(const CaptionTrackList& in) {
  CaptionTrackList::TrackMap tracks;
  in.GetCaptionTracks(tracks);
  for (const auto& [format, list] : tracks) {
    if (list && list->GetSelected()) return list;
  }
  return nullptr;
}

UTF16String SubRipFileWriter::TimeText(const kivmediatypes::TickTime& time, char16_t separator) const {
  UTF16String text = kivmediatypes::TimeToTimecode(time, mFrameRate, mTimeDisplay, 0);
  // Replaces the character before the three millisecond digits: in a twelve-character time such as
  // 00:00:01:500 that is index 8, which gives 00:00:01,500 for a comma. The size test keeps the
  // unsigned subtraction from wrapping on a short text.
  if (text.size() > 4) text[text.size() - 4] = separator;
  return text;
}

bool SubRipFileWriter::EncodeAndWriteCaptions(const CaptionTrackList& in, int, int) {
  return WriteFile("kivcaptioning::SubRipFileWriter::EncodeAndWriteCaptions", [&] { return WriteCaptions(in); });
}

bool SubRipFileWriter::WriteCaptions(const CaptionTrackList& in) {
  const std::shared_ptr<CaptionList> list = SelectedList(in);
  // The lines after this one dereference list, so they rely on RefuseNothingToWrite not returning.
  if (!list || !detail::HoldsText(*list)) detail::RefuseNothingToWrite();
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (!WriteCaption(i, captions[i])) return false;
  }
  return true;
}

bool SubRipFileWriter::WriteCaption(std::size_t index, const std::shared_ptr<Caption>& caption) {
  if (!caption || !mStream) return false;
  CaptionTextOutput& out = *mStream;
  // The byte-order mark belongs only at the very start of the text, so the first caption writes
  // it. Later captions begin with the line end that leaves a blank line between entries.
  if (index == 0) {
    out.Write(kByteOrderMark);
  } else {
    out.EndLine();
  }
  out.Write(std::to_string(index + 1));
  out.EndLine();
  out.Write(TimeText(caption->GetBeginTime(), u','));
  out.Write(" --> ");
  out.Write(TimeText(caption->GetEndTime(), u','));
  out.EndLine();
  // A caption without text still keeps its number and timing line, so the numbers stay in step
  // with the positions in the list.
  if (caption->IsEmpty(false)) {
    out.EndLine();
    return true;
  }
  for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
    if (!WriteParagraph(paragraph)) return false;
  }
  return true;
}

bool SubRipFileWriter::WriteParagraph(const std::shared_ptr<CaptionTextParagraph>& paragraph) {
  // A blank line would end the entry for every reader: paragraphs without text write none.
  if (!paragraph) return true;
  CaptionTextOutput& out = *mStream;
  const TextSpanAttributes plain;
  TextSpanAttributes previous = plain;
  bool styled = false;
  bool ok = true;
  CaptionTextParagraph::SpanList spans;
  paragraph->GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    if (!span) {
      ok = false;
      break;
    }
    // What follows a line break is not written.
    if (span->GetIsLineBreak()) break;
    const TextSpanAttributes style = span->GetTextSpanStyleAttributes();
    styled |= EncodeStyleChange(previous, style);
    out.WriteText(span->GetSpanText(), false);
    previous = style;
  }
  // Closes whatever the last span left on, because the next paragraph starts again from plain
  // attributes. This also runs after a null span has ended the loop, before false is returned.
  if (styled) EncodeStyleChange(previous, plain);
  out.BreakLine();
  return ok;
}

// Writes only the difference between two styles. Going from red to blue writes "</font>" and then
// a new font tag, while going from red to white writes "</font>" alone.
bool SubRipFileWriter::EncodeStyleChange(const TextSpanAttributes& from, const TextSpanAttributes& to) {
  CaptionTextOutput& out = *mStream;
  bool wrote = false;
  auto put = [&](std::string_view tag) {
    out.Write(tag);
    wrote = true;
  };
  if (to.IsItalicized() && !from.IsItalicized()) put("<i>");
  if (to.IsBolded() && !from.IsBolded()) put("<b>");
  if (to.IsUnderlined() && !from.IsUnderlined()) put("<u>");
  if (from.GetForegroundColor() != to.GetForegroundColor()) {
    // White is the untagged colour.
    if (from.GetForegroundColor() != kCaptioningColor_White) put("</font>");
    if (to.GetForegroundColor() != kCaptioningColor_White) {
      put("<font color=");
      out.Write(CaptioningExportUtils::ConvertToColorString(to.GetForegroundColor()));
      out.Write(">");
    }
  }
  if (from.IsUnderlined() && !to.IsUnderlined()) put("</u>");
  if (from.IsBolded() && !to.IsBolded()) put("</b>");
  if (from.IsItalicized() && !to.IsItalicized()) put("</i>");
  return wrote;
}

}  // namespace kivcaptioning
