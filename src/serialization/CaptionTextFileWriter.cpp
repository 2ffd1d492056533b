/*
 * Turns captions into a finished text file by way of a block buffer. A track list is first encoded
 * into a temporary EncodedStream, which then takes the same route as a stream handed in directly.
 * WriteFile opens mStream, the derived class's WriteHeader and WriteCCData fill it in that order,
 * and the commit follows only when both return true. mStream is set only while such a write runs.
 */
#include "serialization/CaptionTextFileWriter.h"

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/EncodedStream.h"
#include "model/CatchAtBoundary.h"
#include "serialization/NothingToWrite.h"

namespace kivcaptioning {

using kivcore::UTF16String;

namespace {

// A threshold for handing over, not a limit: one long write can push the buffer past it before it
// is drained.
constexpr std::size_t kBlockSize = 64 * 1024;

bool IsLineEnd(kivcore::UTF16Char c) { return c == u'\r' || c == u'\n'; }

void AppendEscaped(UTF16String& out, const UTF16String& text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    switch (text[i]) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += text[i]; break;
    }
  }
}

}  // namespace

// An empty write leaves mLineHasContent as it was, so a BreakLine after it still adds no blank
// line.
void CaptionTextOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  mBuffer.append(bytes);
  mLineHasContent = true;
  if (mBuffer.size() >= kBlockSize) Drain();
}

void CaptionTextOutput::Write(const UTF16String& text) {
  kivcore::string::UTF16to8(text, mUTF8);
  Write(mUTF8);
}

// With "A\r\nB", A is written and CR ends its line; LF then finds nothing on the new line and adds
// none, and B follows. The last piece stays open, so the caller ends that line.
void CaptionTextOutput::WriteText(const UTF16String& text, bool escapeMarkup) {
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = from;
    while (to < text.size() && !IsLineEnd(text[to])) ++to;
    if (to > from) {
      if (escapeMarkup) {
        UTF16String escaped;
        AppendEscaped(escaped, text, from, to);
        Write(escaped);
      } else if (from == 0 && to == text.size()) {
        Write(text);
      } else {
        mPiece.assign(text, from, to - from);
        Write(mPiece);
      }
    }
    if (to == text.size()) break;
    BreakLine();
    from = to + 1;
  }
}

void CaptionTextOutput::EndLine() {
  mBuffer.append("\r\n");
  mLineHasContent = false;
  if (mBuffer.size() >= kBlockSize) Drain();
}

void CaptionTextOutput::BreakLine() {
  if (mLineHasContent) EndLine();
}

void CaptionTextOutput::Drain() {
  // A failed write dooms the save, and Commit reports it.
  if (!mFailed && !mBuffer.empty() && !mSave.Write(mBuffer)) mFailed = true;
  // Cleared after a failure too, so the buffer does not grow through the rest of a doomed save.
  mBuffer.clear();
}

void CaptionTextOutput::Commit() {
  Drain();
  mSave.Commit();
}

bool CaptionTextFileWriter::EncodeAndWriteCaptionsFromStream(const EncodedStream& in) {
  return WriteFile("kivcaptioning::CaptionTextFileWriter::EncodeAndWriteCaptionsFromStream", [&] {
    if (in.GetNumberOfDataChunks() == 0) detail::RefuseNothingToWrite();
    return WriteHeader(mStream.get()) && WriteCCData(in, mStream.get());
  });
}

bool CaptionTextFileWriter::EncodeAndWriteCaptions(const CaptionTrackList& in, int, int) {
  return detail::CatchAtBoundary(
      kivcore::utility::StringValue("kivcaptioning::CaptionTextFileWriter::EncodeAndWriteCaptions", ""), false, [&] {
        const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
        if (!EncodeCaptions(in, *stream)) detail::RefuseNothingToWrite();
        return EncodeAndWriteCaptionsFromStream(*stream);
      });
}

bool CaptionTextFileWriter::WriteFile(const char* context, const std::function<bool()>& write) {
  return detail::CatchAtBoundary(kivcore::utility::StringValue(context, ""), false, [&] {
    // The output lives for one write; an early return discards its temporary file.
    struct Release {
      std::unique_ptr<CaptionTextOutput>& stream;
      ~Release() { stream.reset(); }
    } release{mStream};
    // Dropped before the new output is built, since the assignment alone would destroy an old one
    // only after the new one exists.
    mStream.reset();
    mStream = std::make_unique<CaptionTextOutput>(mFile);
    if (!write()) return false;
    mStream->Commit();
    return true;
  });
}

bool CaptionTextFileWriter::SetSupportedTimeDisplay(kivmediatypes::TimeDisplay display,
                                                    void (*supported)(std::set<kivmediatypes::TimeDisplay>&)) {
  std::set<kivmediatypes::TimeDisplay> displays;
  supported(displays);
  // Checked before either member is set, so that the display and its frame rate change together or
  // not at all.
  if (displays.count(display) == 0) return false;
  mTimeDisplay = display;
  mFrameRate = kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_Unset);
  return true;
}

}  // namespace kivcaptioning
