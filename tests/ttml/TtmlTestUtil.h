/*
 * Turns an XML string into a caption list in one call, and turns the result back into text that
 * assertions can compare. Decode picks the reading path and the threading mode through scoped
 * objects, parses with TestDocument, runs a TtmlDecoder and returns a DecodeResult that outlives
 * the document. DumpCaptions and DescribeStyle then print what was read. The scoped objects change
 * settings shared by the whole process, so they must be in place before the decoder runs, and uses
 * of them must not overlap between threads.
 */
#pragma once
// Timed-text documents parsed from text in a test, decoded on either reading path, and a
// text dump of what came out.
#include <memory>
#include <sstream>
#include <string>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcore/Debug.h"
#include "kivcore/KivString.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning::test {

inline kivcore::UTF16String U(const std::string& utf8) { return kivcore::string::UTF8to16(utf8); }
inline std::string N(const kivcore::UTF16String& text) { return kivcore::string::UTF16to8(text); }

// The cast drops fractions of a tick toward zero, so whole seconds are exact while other values
// may land one tick low.
inline kivmediatypes::TickTime Seconds(double s) {
  return kivmediatypes::TickTime(std::int64_t(s * double(kivmediatypes::kTicksPerSecond)));
}

// The reading path for the life of the object.
class ScopedReadingPath {
 public:
  explicit ScopedReadingPath(bool newer) { kivappsupport::feature::SetFeatureEnabled(ttml::kUseNewXMLReadingFeature, newer); }
  // Switches to the older path whatever was set before, so an inner object of this class also ends
  // the choice made by an outer one.
  ~ScopedReadingPath() { kivappsupport::feature::SetFeatureEnabled(ttml::kUseNewXMLReadingFeature, false); }
};

class ScopedSerialDecode {
 public:
  explicit ScopedSerialDecode(bool serial) {
    if (serial) kivcore::debug::DebugDatabase::Instance().SetEntry(ttml::kParallelizeTTMLDecodeSetting, "false");
  }
  // Removes the entry even when serial was false and nothing was written, so an entry set
  // elsewhere does not survive this object.
  ~ScopedSerialDecode() { kivcore::debug::DebugDatabase::Instance().RemoveEntry(ttml::kParallelizeTTMLDecodeSetting); }
};

// One document parsed from text with the reader's parser; null on a parse failure.
class TestDocument {
 public:
  explicit TestDocument(const std::string& xml)
      : mParser(mLibrary.GetImplementation(), mErrors, true), mDocument(mParser.ParseText(U(xml))) {}
  xercesc::DOMDocument* Get() const { return mDocument; }

 private:
  // Members are built in this order because the parser needs the library's implementation and the
  // error collector. They are destroyed in reverse, so the library goes last. mDocument is a plain
  // pointer that this class does not delete.
  XercesLibrary mLibrary{true};
  TtmlParseErrors mErrors;
  TtmlXmlParser mParser;
  xercesc::DOMDocument* mDocument;
};

struct DecodeResult {
  bool ok = false;
  std::shared_ptr<CaptionList> list = std::make_shared<CaptionList>();
  kivmediatypes::TimeDisplay display;
  int width = 0;
  int height = 0;
};

inline DecodeResult Decode(const std::string& xml, bool newer, bool serial = false, int width = 0, int height = 0,
                           kivcore::ProgressCallbacks* progress = nullptr) {
  ScopedReadingPath path(newer);
  ScopedSerialDecode mode(serial);
  TestDocument document(xml);
  DecodeResult result;
  // After a parse failure ok stays false and list is an empty list rather than null, so callers
  // can dump it either way.
  if (!document.Get()) return result;
  TtmlDecoder decoder(document.Get(), width, height);
  result.display = decoder.GetTimeDisplay();
  result.ok = decoder.Decode(result.list, progress);
  result.width = decoder.GetVideoWidth();
  result.height = decoder.GetVideoHeight();
  return result;
}

// Every value and flag of a style, as text that a failed comparison can show.
inline std::string DescribeStyle(const TTMLStyleInfo& s) {
  std::ostringstream out;
  auto color = [&](const CaptioningColor& c) { out << c.Red() << "," << c.Green() << "," << c.Blue() << "," << c.Alpha(); };
  out << "fg ";
  color(s.GetForegroundColor());
  out << (s.HasForegroundColorRead() ? "+" : "-") << " bg ";
  color(s.GetBackgroundColor());
  out << (s.HasBackgroundColorRead() ? "+" : "-") << " edge ";
  CaptioningColor edge;
  float width = 0.0f;
  bool widthInPercent = false;
  // This getter and the two size getters below set their unit flags by reference, so they are
  // called before anything that depends on the flags is printed.
  s.GetEdgeData(edge, width, widthInPercent);
  color(edge);
  bool sizeInPercent = false;
  const float size = s.GetFontSize(sizeInPercent);
  bool heightInPercent = false;
  const float height = s.GetLineHeight(heightInPercent);
  // Yes/no values print as 0 or 1 with the read flag straight after, so "u10" means underlined,
  // with HasUnderlinedRead false.
  out << " " << width << (widthInPercent ? "%" : "px") << (s.HasEdgeRead() ? "+" : "-") << " family "
      << N(s.GetFontFamily()) << " size " << size << (sizeInPercent ? "%" : "px") << " u" << s.GetUnderlined()
      << s.HasUnderlinedRead() << " i" << s.GetItalic() << s.HasItalicRead() << " b" << s.GetBold()
      << s.HasBoldRead() << " line " << height << (heightInPercent ? "%" : "px") << " align "
      << int(s.GetTextAlignment()) << s.HasTextAlignment();
  return out.str();
}

// begin-end [type] then one line per paragraph: its spans as "text"{size,font,style}.
inline std::string DumpCaptions(const CaptionList& list, bool withStyle = false) {
  std::ostringstream out;
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& caption : captions) {
    // Milliseconds, divided first so that times near a day do not overflow.
    constexpr std::int64_t kTicksPerMillisecond = kivmediatypes::kTicksPerSecond / 1000;
    out << caption->GetBeginTime().GetTicks() / kTicksPerMillisecond << "-"
        << caption->GetEndTime().GetTicks() / kTicksPerMillisecond << " t"
        << int(caption->GetCaptionType()) << ":";
    for (std::size_t p = 0; p < caption->GetNumParagraphs(); ++p) {
      const auto paragraph = caption->GetCaptionTextParagraph(p);
      // Paragraphs share their caption's line and are split by " |". Two paragraphs of one span
      // each, from 1 s to 2 s, give "1000-2000 t", the type number, and then ": [one] | [two]".
      out << (p ? " |" : "");
      for (std::size_t s = 0; s < paragraph->GetNumSpans(); ++s) {
        const auto span = paragraph->GetCaptionTextSpan(s);
        out << " [" << N(span->GetSpanText()) << "]";
        if (withStyle) {
          const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
          out << "{" << a.GetFontSize() << "," << N(a.GetFontName()) << "," << int(a.GetFontStyle()) << "}";
        }
      }
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace kivcaptioning::test
