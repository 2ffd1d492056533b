/*
 * Builds caption lists in memory, writes them as XML text and reads such text back, for tests of
 * the writer and of round trips. Span, MakeCaption and ListOf nest from a run of text up to a
 * list, and OneCaption and CanonicalList put them together into ready lists. Written turns lists
 * into UTF-8 text, ReadString turns text into tracks, and ExpectFragments searches the text.
 * Written and ReadString each set their own switch for the length of the call.
 */
#pragma once
// Timed-text writing in a test: the writing chosen for the life of an object, documents written
// as text, and caption lists of each kind in the form the reader gives them back.
#include <memory>
#include <string>
#include <vector>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Debug.h"
#include "ttml/TtmlTestUtil.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning::test {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

class ScopedWriting {
 public:
  // With false no entry is written, so an entry set elsewhere would still decide; the destructor
  // removes the entry in both cases.
  explicit ScopedWriting(bool newer) {
    if (newer) kivcore::debug::DebugDatabase::Instance().SetEntry(ttml::kNewXMLCaptionWritingSetting, "true");
  }
  ~ScopedWriting() { kivcore::debug::DebugDatabase::Instance().RemoveEntry(ttml::kNewXMLCaptionWritingSetting); }
};

// Each list is filed under the stream format it carries, so the format must be set on a list
// before it is passed here.
inline CaptionTrackList Tracks(const std::vector<std::shared_ptr<CaptionList>>& lists) {
  CaptionTrackList tracks;
  for (const auto& list : lists) tracks.InsertCaptionList(list, list->GetStreamFormat(), true);
  return tracks;
}

// The string form of the lists.
inline std::string Written(const std::vector<std::shared_ptr<CaptionList>>& lists, bool newer, bool extension = false,
                           int display = kivmediatypes::kTimeDisplay_30Timecode) {
  // Has to live until SerializeOutToString returns, since the setting selects the writer. A failed
  // write marks the test as failed but does not stop it, and the caller then gets whatever is in
  // out.
  ScopedWriting writing(newer);
  kivcore::UTF16String out;
  EXPECT_TRUE(
      SerializeOutToString(Tracks(lists), kivmediatypes::TimeDisplay(display), out, extension, kWidth, kHeight));
  return N(out);
}

inline CaptionTrackList ReadString(const std::string& text, bool newerReading,
                                   kivmediatypes::TimeDisplay* display = nullptr) {
  ScopedReadingPath path(newerReading);
  CaptionTrackList tracks;
  // The display is read into a local first, so callers that do not need it can leave the pointer
  // null.
  kivmediatypes::TimeDisplay read;
  EXPECT_TRUE(SerializeInFromString(text, tracks, read, nullptr, kWidth, kHeight));
  if (display) *display = read;
  return tracks;
}

inline std::shared_ptr<CaptionTextSpan> Span(const std::string& text, void (*change)(TextSpanAttributes&) = nullptr) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(U(text));
  TextSpanAttributes attributes;
  attributes.SetFontSize(18.0f);
  // Runs after the size of 18 is set, so it can override that size, and before the attributes are
  // handed to the span.
  if (change) change(attributes);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

inline void RedItalic(TextSpanAttributes& a) {
  a.SetForegroundColor(kCaptioningColor_Red);
  a.SetItalicized(true);
}

// The outer vector holds paragraphs and the inner ones their spans: {{a, b}, {c}} gives a first
// paragraph of two spans and a second of one. Times are in seconds.
inline std::shared_ptr<Caption> MakeCaption(double begin, double end,
                                            const std::vector<std::vector<std::shared_ptr<CaptionTextSpan>>>& lines,
                                            CaptionType type = kCaptionType_PopOn) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Seconds(begin));
  caption->SetEndTime(Seconds(end));
  caption->SetCaptionType(type);
  for (const auto& spans : lines) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
    caption->AppendCaptionTextParagraph(paragraph);
  }
  return caption;
}

inline std::shared_ptr<CaptionList> ListOf(StreamFormat format, const std::vector<std::shared_ptr<Caption>>& captions) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  for (const auto& caption : captions) list->InsertCaption(caption);
  return list;
}

// A list as the reader gives it back from classic writing in extension mode: free-positioned
// paragraphs on the grid (open captions: on the pixels of the caption area of a 1920 x 1080
// frame), line sizes from the text, and for EBU lists and open captions an STL header naming
// the format (Australian lists are written as SMPTE-TT, without one).
inline std::shared_ptr<CaptionList> CanonicalList(StreamFormat format) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const bool open = IsOpenCaptions(format);
  if ((IsEbuN19(format) && !IsAustralianCaption(format)) || open) {
    auto stl = std::make_shared<STLMetadata>();
    stl->SetDisplayStandardCode(format);
    stl->SetTranslatorsName(u"Ann Translator");
    stl->SetCreationDate(STLMetadata::Date(2021, 3, 5));
    // The metadata is held as a copy, so the changes reach the list only through SetMetadata
    // below.
    CaptioningMetadata metadata = list->GetMetadata();
    metadata.SetSTLMetadata(stl);
    metadata.SetLanguage(u"en");
    list->SetMetadata(metadata);
  }
  // 1536 x 864 is 80% of 1920 x 1080 in each direction. Other formats count in character cells,
  // with limits taken from the list once its format and metadata are set.
  const int columns = open ? 1536 : list->GetMetadata().GetMaxCharactersInRow();
  const int rows = open ? 864 : list->GetMetadata().GetMaxNumberOfRow();
  const bool cea = IsCEA608(format) || IsCEA708(format);
  const auto first = MakeCaption(1, 2, {{Span("Hello "), Span("world", RedItalic)}, {Span("second line")}});
  // Only CEA lists get a roll-up caption here; the other formats keep pop-on for both captions.
  const auto second = MakeCaption(3, 4, {{Span("rolling")}}, cea ? kCaptionType_RollUp3 : kCaptionType_PopOn);
  for (const auto& caption : {first, second}) {
    int line = 0;
    for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
      ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
      style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_FreePositioned);
      if (line > 0) style.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Center);
      paragraph->SetParagraphStyleAttributes(style);
      paragraph->SetCaptionPosition(
          open ? Position(MakeCheckedRational(96, columns), MakeCheckedRational(700 + 40 * line, rows))
               : Position(MakeCheckedRational(4, columns), MakeCheckedRational(rows - 3 + line, rows)));
      ++line;
    }
    // Sizes are worked out once the paragraphs are in place and before the caption is inserted.
    // They use the character limits even for open captions, whose positions count in pixels.
    caption->UpdateLineWidthAndHeightFromText(format, list->GetMetadata().GetMaxCharactersInRow(),
                                              list->GetMetadata().GetMaxNumberOfRow());
    list->InsertCaption(caption);
  }
  return list;
}

// Every fragment found in the text, and none of `absent`.
inline void ExpectFragments(const std::string& text, const std::vector<std::string>& present,
                     const std::vector<std::string>& absent = {}) {
  // Each miss is reported with the full text and the search goes on. An empty fragment is found in
  // any text, so it proves nothing here and would fail in the absent list.
  for (const std::string& f : present) EXPECT_NE(text.find(f), std::string::npos) << f << "\n" << text;
  for (const std::string& f : absent) EXPECT_EQ(text.find(f), std::string::npos) << f << "\n" << text;
}

// Two paragraphs of one span each, shown from 1 s to 2 s, for tests that need a format and a
// caption type but no particular content.
inline std::shared_ptr<CaptionList> OneCaption(StreamFormat format, CaptionType type = kCaptionType_PopOn) {
  return ListOf(format, {MakeCaption(1, 2, {{Span("one")}, {Span("two")}}, type)});
}

}  // namespace kivcaptioning::test
