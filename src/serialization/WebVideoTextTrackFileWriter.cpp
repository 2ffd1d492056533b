/*
 * Writes the selected caption list as WebVTT in two passes over the same captions. WriteCaptions
 * first stores the stream format, metadata and grid size that the later steps read, then writes a
 * STYLE block for each change of look, and only then the cues. The passes are tied together by
 * class names built from caption, paragraph and span indexes, so both must count spans alike and
 * agree on when a new class begins. While a paragraph is written, mOpenTags holds its open tags in
 * nesting order.
 */
#include "serialization/WebVideoTextTrackFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcore/Localizer.h"
#include "kivcore/Numeric.h"
#include "serialization/DecimalText.h"
#include "serialization/NothingToWrite.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::numeric::TruncateToInt;

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// The font size of one grid row: the model sizes grid text against it.
constexpr float kGridBaseFontSize = 40.0f;
// The captions area, in percent of the frame height, that the font sizes are relative to.
constexpr float kCaptionsAreaPercent = 80.0f;

std::string Number(std::size_t value) { return std::to_string(value); }

std::int64_t Percent(std::int64_t value) { return std::clamp<std::int64_t>(value, 0, 100); }

}  // namespace

// Indexes 1, 2 and 3 give "c123", while 10, 0 and 2 give "c10_0_2". Without the underscores 1, 11,
// 0 and 11, 1, 0 would both give "c1110". The short form cannot clash, because it is used only
// when each index is a single digit.
UTF16String WebVttClassName(std::size_t captionIndex, std::size_t paragraphIndex, std::size_t spanIndex) {
  const bool oneDigitEach = captionIndex < 10 && paragraphIndex < 10 && spanIndex < 10;
  const char* separator = oneDigitEach ? "" : "_";
  std::string name(1, 'c');  // not "c" + ...: g++ 12 warns falsely (-Wrestrict) at -O3
  name += Number(captionIndex);
  name += separator;
  name += Number(paragraphIndex);
  name += separator;
  name += Number(spanIndex);
  return kivcore::string::AsciiToUTF16(name);
}

UTF16String WebVideoTextTrackFileWriter::GetFileFormatExtension() { return u"vtt"; }

UTF16String WebVideoTextTrackFileWriter::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/WebVideoTextTrackFileWriter/WebVideoTextTracksFormat=Web Video Text Tracks "
      "Format#{comment}KIVTR-4239120 Caption format export drop down menu string representing WebVTT format");
}

bool WebVideoTextTrackFileWriter::EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth,
                                                         int frameHeight) {
  return WriteFile("kivcaptioning::WebVideoTextTrackFileWriter::EncodeAndWriteCaptions",
                   [&] { return WriteCaptions(in, frameWidth, frameHeight); });
}

// The second line end leaves the blank line that WebVTT requires between the header and the first
// block.
bool WebVideoTextTrackFileWriter::WriteHeader(CaptionTextOutput* out) {
  if (out == nullptr) return false;
  out->Write("WEBVTT ");
  out->EndLine();
  out->EndLine();
  return true;
}

bool WebVideoTextTrackFileWriter::WriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) {
  const std::shared_ptr<CaptionList> list = SelectedList(in);
  if (!mStream) return false;
  if (!list || !detail::HoldsText(*list)) detail::RefuseNothingToWrite();
  mStreamFormat = list->GetStreamFormat();
  mMetadata = list->GetMetadata();
  // Open captions are measured in pixels of the captions area, other formats in characters and
  // rows. The 0.5 rounds to the nearest pixel: a ratio of 0.8 and a height of 1080 give 864.5,
  // which is cut to 864 rows.
  if (IsOpenCaptions(mStreamFormat)) {
    const float ratio = mMetadata.GetCaptionsAreaRatio();
    mColumns = TruncateToInt<int>(ratio * float(frameWidth) + 0.5f);
    mRows = TruncateToInt<int>(ratio * float(frameHeight) + 0.5f);
  } else {
    mColumns = mMetadata.GetMaxCharactersInRow();
    mRows = mMetadata.GetMaxNumberOfRow();
  }

  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  mStream->Write(kByteOrderMark);
  if (!WriteHeader(mStream.get())) return false;
  // Every STYLE block comes before the first cue.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // A null caption is only passed over here; WriteCaption returns false for it in the second
    // pass.
    if (!captions[i] || captions[i]->IsEmpty(false)) continue;
    const Caption::ParagraphList paragraphs = captions[i]->GetCaptionTextParagraphs();
    for (std::size_t j = 0; j < paragraphs.size(); ++j) EncodeAndAddStyleTags(j, i, paragraphs[j]);
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (!WriteCaption(i, captions[i])) return false;
  }
  return true;
}

void WebVideoTextTrackFileWriter::EncodeAndAddStyleTags(std::size_t paragraphIndex, std::size_t captionIndex,
                                                        const std::shared_ptr<CaptionTextParagraph>& paragraph) {
  if (!paragraph || !mStream) return;
  // Each paragraph starts from default attributes, just as in WriteParagraph, so a look carried
  // over from the paragraph before gets a class of its own again.
  TextSpanAttributes previous;
  CaptionTextParagraph::SpanList spans;
  paragraph->GetCaptionTextSpans(spans);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    // The index k still advances past a null span, so it remains the span's place in the list.
    if (!spans[k]) continue;
    if (spans[k]->GetIsLineBreak()) break;
    const TextSpanAttributes current = spans[k]->GetTextSpanStyleAttributes();
    AppendCSSStyling(previous, current, paragraphIndex, captionIndex, k);
    previous = current;
  }
}

// Covers just what a STYLE block can express here; italic, bold and underline have their own tags.
// Sizes are compared after rounding, so 24.2 and 24.4 count as the same look.
bool WebVideoTextTrackFileWriter::DiffersInLook(const TextSpanAttributes& a, const TextSpanAttributes& b) const {
  return a.GetForegroundColor() != b.GetForegroundColor() || a.GetFontName() != b.GetFontName() ||
         std::lround(a.GetFontSize()) != std::lround(b.GetFontSize()) ||
         a.GetBackgroundColor() != b.GetBackgroundColor();
}

void WebVideoTextTrackFileWriter::AppendCSSStyling(const TextSpanAttributes& previous,
                                                   const TextSpanAttributes& current, std::size_t paragraphIndex,
                                                   std::size_t captionIndex, std::size_t spanIndex) {
  const TextSpanAttributes plain;
  // A block is written exactly where EncodeStyleChange gives out a new class name: the look has
  // changed and is not the default. If the two conditions drift apart, cues refer to classes that
  // have no rule.
  if (!DiffersInLook(current, previous) || !DiffersInLook(current, plain)) return;
  CaptionTextOutput& out = *mStream;
  out.Write("STYLE");
  out.EndLine();
  out.Write(u"::cue(." + WebVttClassName(captionIndex, paragraphIndex, spanIndex) + u") {");
  out.EndLine();
  if (current.GetForegroundColor() != plain.GetForegroundColor()) {
    out.Write(u"color: " + CaptioningExportUtils::ConvertToColorString(current.GetForegroundColor()) + u";");
    out.EndLine();
  }
  if (current.GetFontName() != plain.GetFontName()) {
    out.Write(u"font-family: " + current.GetFontName() + u";");
    out.EndLine();
  }
  // Relative to the video height: open-caption sizes are pixels of the captions area, grid
  // sizes are in units of the base size, one row high. Without rows no size is written.
  if (std::lround(current.GetFontSize()) != std::lround(plain.GetFontSize()) && mRows > 0) {
    // An open-caption size of 54 with 864 rows gives 54 * 80 / 864 = 5vh. On a grid of 15 rows the
    // base size 40 gives 40 * 80 / 15 / 40, about 5.33vh.
    double height = double(current.GetFontSize()) * kCaptionsAreaPercent / double(mRows);
    if (!IsOpenCaptions(mStreamFormat)) height /= kGridBaseFontSize;
    out.Write("font-size: " + detail::TwoDecimalText(height) + "vh;");
    out.EndLine();
  }
  if (current.GetBackgroundColor() != plain.GetBackgroundColor()) {
    out.Write(u"background-color: " + CaptioningExportUtils::ConvertToColorString(current.GetBackgroundColor()) +
              u";");
    out.EndLine();
  }
  out.Write("}");
  out.EndLine();
  // The second line end makes the blank line that closes the STYLE block.
  out.EndLine();
}

// Numbers cues from 1, with a blank line before each cue but the first, which follows the blank
// line of the header or of the last STYLE block. A null caption or paragraph span makes the result
// false and stops WriteCaptions.
bool WebVideoTextTrackFileWriter::WriteCaption(std::size_t captionIndex, const std::shared_ptr<Caption>& caption) {
  if (!caption || !mStream) return false;
  CaptionTextOutput& out = *mStream;
  if (captionIndex != 0) out.EndLine();
  out.Write(Number(captionIndex + 1));
  out.EndLine();
  // The cue settings, if any, follow on the timing line; the first paragraph ends it.
  out.Write(TimeText(caption->GetBeginTime(), u'.'));
  out.Write(" --> ");
  out.Write(TimeText(caption->GetEndTime(), u'.'));
  out.Write(" ");
  if (caption->IsEmpty(false)) {
    out.EndLine();
    return true;
  }
  const Caption::ParagraphList paragraphs = caption->GetCaptionTextParagraphs();
  for (std::size_t j = 0; j < paragraphs.size(); ++j) {
    if (!WriteParagraph(j, captionIndex, paragraphs[j])) return false;
  }
  return true;
}

bool WebVideoTextTrackFileWriter::WriteParagraph(std::size_t paragraphIndex, std::size_t captionIndex,
                                                 const std::shared_ptr<CaptionTextParagraph>& paragraph) {
  if (!mStream) return false;
  CaptionTextOutput& out = *mStream;
  if (!paragraph) {
    out.BreakLine();
    return true;
  }
  // Only the first paragraph places the cue, because settings are valid on the timing line alone
  // and WriteCaption has left that line open for them.
  if (paragraphIndex == 0) {
    EncodePositionChange(paragraph->GetCaptionPosition(), paragraph->GetParagraphStyleAttributes(),
                         paragraph->GetCaptionBoundingBox());
    out.BreakLine();
  }
  mOpenTags.clear();
  TextSpanAttributes previous;
  bool ok = true;
  CaptionTextParagraph::SpanList spans;
  paragraph->GetCaptionTextSpans(spans);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    if (!spans[k]) {
      // The loop ends but the function does not return yet, so the tags already open are closed
      // before false is reported.
      ok = false;
      break;
    }
    if (spans[k]->GetIsLineBreak()) break;
    const TextSpanAttributes current = spans[k]->GetTextSpanStyleAttributes();
    EncodeStyleChange(previous, current, paragraphIndex, captionIndex, k);
    out.WriteText(spans[k]->GetSpanText(), true);
    previous = current;
  }
  CloseTags(0);
  out.BreakLine();
  return ok;
}

// Closes from the innermost tag outwards until `keep` tags remain; 0 closes them all. An end tag
// carries no class name, so the kind is enough.
void WebVideoTextTrackFileWriter::CloseTags(std::size_t keep) {
  while (mOpenTags.size() > keep) {
    const char kind = mOpenTags.back().kind;
    mStream->Write(std::string("</") + kind + ">");
    mOpenTags.pop_back();
  }
}

bool WebVideoTextTrackFileWriter::EncodeStyleChange(const TextSpanAttributes& previous,
                                                    const TextSpanAttributes& current, std::size_t paragraphIndex,
                                                    std::size_t captionIndex, std::size_t spanIndex) {
  const TextSpanAttributes plain;
  // Compares with the previous span, while wanted() compares with the defaults: a class may be
  // wanted and yet unchanged, in which case the open one goes on.
  const bool lookChanged = DiffersInLook(previous, current);
  auto wanted = [&](char kind) {
    switch (kind) {
      case 'c': return DiffersInLook(current, plain);
      case 'i': return current.IsItalicized();
      case 'b': return current.IsBolded();
      default: return current.IsUnderlined();
    }
  };
  // A WebVTT parser ignores an end tag that does not match the innermost open one, so tags
  // close in reverse order from the first that must go; those above it that are still
  // wanted open again after it (a class under its old name: its look is unchanged).
  std::size_t keep = 0;
  // Counts the outer tags that can stay. With italic and bold open and a next span that is only
  // bold, nothing can stay: "</b></i>" is written and "<b>" opens again.
  while (keep < mOpenTags.size() && wanted(mOpenTags[keep].kind) && !(mOpenTags[keep].kind == 'c' && lookChanged)) {
    ++keep;
  }
  UTF16String reopenedClass;
  for (std::size_t n = keep; n < mOpenTags.size(); ++n) {
    // A class can sit inside another tag when the colour changed after italic began. If italic
    // then ends with the look unchanged, the class has to close and reopen under its old name,
    // since AppendCSSStyling wrote no block for this span's index.
    if (mOpenTags[n].kind == 'c' && !lookChanged) reopenedClass = mOpenTags[n].className;
  }
  const bool closed = keep < mOpenTags.size();
  CloseTags(keep);

  bool opened = false;
  // Tags open in this fixed order and are recorded in mOpenTags in the same order, which is what
  // CloseTags relies on for proper nesting.
  for (char kind : {'c', 'i', 'b', 'u'}) {
    const bool isOpen = std::any_of(mOpenTags.begin(), mOpenTags.end(), [&](const OpenTag& t) { return t.kind == kind; });
    if (isOpen || !wanted(kind)) continue;
    OpenTag tag{kind, {}};
    if (kind == 'c') {
      tag.className = reopenedClass.empty() ? WebVttClassName(captionIndex, paragraphIndex, spanIndex) : reopenedClass;
      mStream->Write(u"<c." + tag.className + u">");
    } else {
      mStream->Write(std::string("<") + kind + ">");
    }
    mOpenTags.push_back(std::move(tag));
    opened = true;
  }
  return closed || opened || lookChanged;
}

bool WebVideoTextTrackFileWriter::EncodePositionChange(const Position& position, const ParagraphStyleAttributes& style,
                                                       const kivcore::geom::RectT<float>& box) {
  // No box, no grid to place it on, or no place: the cue keeps the default placement.
  if (!(box.width > 0.0f) || !(box.height > 0.0f)) return true;
  if (mColumns <= 0 || mRows <= 0 || position == kPosition_Uninitialized) return true;
  // The box is in the units of mColumns, so a left edge of 96 in 1536 columns is 6.25 percent and
  // is cut to 6.
  const std::int64_t x = Percent(TruncateToInt<std::int64_t>(box.left * 100.0f / float(mColumns)));
  std::int64_t line = TruncateToInt<std::int64_t>(AsDouble(position.GetY()) * 100.0);
  if (!IsOpenCaptions(mStreamFormat)) {
    // The shift depends on the format: a vertical place of 0.5 becomes 54 on a grid and 52 for
    // open captions, where a line below 40 is not moved.
    line += 4;
  } else if (line >= 40) {
    line += 2;
  }
  // Clamped after the shift, which can pass the end of the range: 98 on a grid becomes 102 and is
  // written as 100.
  line = Percent(line);
  std::string settings = "position:" + std::to_string(x) + "%";
  const auto alignment = style.GetTextAlignment();
  // x is the left edge of the box. With left alignment WebVTT already takes the position as the
  // left edge of the cue, but with other alignments it does not, so it has to be said. The suffix
  // belongs to the position value and must be added before " line:".
  if (alignment != ParagraphStyleAttributes::kTextAlignment_Left) settings += ",line-left";
  settings += " line:" + std::to_string(line) + "%";
  // Any alignment other than left or right gets no setting, as WebVTT centres by default. A
  // left-aligned cue may read "position:6% line:52% align:left", a right-aligned one
  // "position:6%,line-left line:52% align:right".
  if (alignment == ParagraphStyleAttributes::kTextAlignment_Left) settings += " align:left";
  if (alignment == ParagraphStyleAttributes::kTextAlignment_Right) settings += " align:right";
  mStream->Write(settings);
  return true;
}

}  // namespace kivcaptioning
