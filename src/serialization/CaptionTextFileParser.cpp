#include "serialization/CaptionTextFileParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/locale/utf.hpp>

#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Logging.h"
#include "model/CatchAtBoundary.h"
#include "serialization/CaptionTextStrings.h"
#include "teletext/EbuCodePages.h"

namespace kivcaptioning {

using kivcore::UTF16Char;
using kivcore::UTF16String;
using kivcore::utility::StringValue;

namespace {

constexpr UTF16Char kReplacementCharacter = 0xFFFD;

// A sequence cut off by the end of the file still counts when it is plainly UTF-8 cut short
// (a lead byte and its continuation, or a file with other UTF-8 sequences): a truncated file
// then reads as UTF-8 up to its last character. A lone lead byte ending ASCII text is more
// likely a Windows-1252 letter.
bool IsUTF8(const std::vector<std::uint8_t>& bytes) {
  namespace utf = boost::locale::utf;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* const end = p + bytes.size();
  bool multibyte = false;
  while (p != end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    const char* const start = p;
    const utf::code_point c = utf::utf_traits<char>::decode(p, end);
    if (c == utf::illegal) return false;
    if (c == utf::incomplete) return multibyte || end - start >= 2;
    multibyte = true;
  }
  return true;
}

// Windows-1252 from the system's converter, built once; the five bytes it leaves undefined
// read as U+FFFD. Without the converter, Latin-1, which differs only from 0x80 to 0x9F.
const std::array<UTF16Char, 256>& Windows1252Table() {
  static const std::array<UTF16Char, 256> table = [] {
    std::array<UTF16Char, 256> bytes{};
    if (!FillCodePageFromConverter("WINDOWS-1252", bytes, kReplacementCharacter)) {
      kivcore::logging::LogLine(
          "kivcaptioning::CaptionTextFileParserWStream: no WINDOWS-1252 converter, Latin-1 read in its place");
      for (std::size_t byte = 0; byte < bytes.size(); ++byte) bytes[byte] = UTF16Char(byte);
    }
    return bytes;
  }();
  return table;
}

// By the byte-order mark; a file without one is UTF-8 when its bytes are, and otherwise
// comes from an editor that wrote Windows-1252 (or Latin-1, its subset) and is read so whole.
UTF16String DecodeTextFile(const std::vector<std::uint8_t>& bytes) {
  const auto startsWith = [&](std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  const bool marked = startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF}) || startsWith({0xEF, 0xBB, 0xBF});
  if (marked || IsUTF8(bytes)) return kivcore::string::UTF16FromExternalRepresentation(bytes);
  const std::array<UTF16Char, 256>& table = Windows1252Table();
  UTF16String text(bytes.size(), u' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = table[bytes[i]];
  return text;
}

// Each line end becomes one LF, so that lines split at LF alone: LF, CR LF, a lone CR (older
// Mac tools), and a run of CRs before an LF (CR LF text converted once more), which has
// always read as one line end. Control characters other than tab would reach every file
// written from the captions; they go.
UTF16String WithPlainLineEnds(const UTF16String& text, std::size_t from) {
  UTF16String out;
  out.reserve(text.size() - std::min(from, text.size()));
  for (std::size_t i = from; i < text.size(); ++i) {
    const UTF16Char c = text[i];
    if (c == u'\r') {
      std::size_t end = i;
      while (end < text.size() && text[end] == u'\r') ++end;
      if (end < text.size() && text[end] == u'\n') {
        out += u'\n';
        i = end;
      } else {
        out.append(end - i, u'\n');
        i = end - 1;
      }
    } else if (c >= 0x20 || c == u'\t' || c == u'\n') {
      out += c;
    }
  }
  return out;
}

// The settings are the caller's: the reader holds them only while it reads.
class SettingsForRead {
 public:
  SettingsForRead(std::shared_ptr<CaptioningImportSettings>& held, const std::shared_ptr<CaptioningImportSettings>& given)
      : mHeld(held) {
    mHeld = given;
  }
  ~SettingsForRead() { mHeld.reset(); }
  SettingsForRead(const SettingsForRead&) = delete;
  SettingsForRead& operator=(const SettingsForRead&) = delete;

 private:
  std::shared_ptr<CaptioningImportSettings>& mHeld;
};

}  // namespace

bool CaptionTextFileParser::IsValid() {
  return detail::CatchAtBoundary(StringValue("kivcaptioning::CaptionTextFileParser::IsValid", ""), false,
                                 [&] { return ValidateHeader(); });
}

void CaptionTextFileParser::BeginRead(int frameWidth, int frameHeight) {
  mFrameWidth = frameWidth;
  mFrameHeight = frameHeight;
}

bool CaptionTextFileParser::ReadAndDecodeCaptionsStream(EncodedStream& out, const kivmediatypes::TickTime& start,
                                                        int frameWidth, int frameHeight,
                                                        const std::shared_ptr<CaptioningImportSettings>& settings) {
  return detail::CatchAtBoundary(
      StringValue("kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptionsStream", ""), false, [&] {
        const SettingsForRead held(mSettings, settings);
        BeginRead(frameWidth, frameHeight);
        SetDefaultStyle();
        if (!IsStreamGood()) return false;
        while (ParseNextCaption()) {
        }
        LogLinesPassedOver("kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptionsStream");
        return DecodeNativeDataIntoCaptions(out, start);
      });
}

bool CaptionTextFileParser::ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks*,
                                                  int& frameWidth, int& frameHeight,
                                                  kivmediatypes::PixelAspectRatio&,
                                                  const std::shared_ptr<CaptioningImportSettings>& settings) {
  return detail::CatchAtBoundary(
      StringValue("kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions", ""), false, [&] {
        const SettingsForRead held(mSettings, settings);
        BeginRead(frameWidth, frameHeight);
        if (!IsStreamGood()) return false;
        SetDefaultStyle();
        while (ParseNextCaption()) {
        }
        LogLinesPassedOver("kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions");
        auto decoded = std::make_shared<CaptionTrackList>();
        const bool ok = DecodeNativeDataIntoCaptions(decoded, kivmediatypes::kTickTime_Zero);
        // Only a finished read reaches the caller's track list. The decoded lists are handed
        // over, not copied: a reader serves one read, and keeps none of them.
        out = std::move(*decoded);
        return ok;
      });
}

bool CaptionTextFileParser::ParseNextCaption() {
  if (ReadLine(mLine) == kReadLine_EndOfInput) return false;
  return ParseInputLine(mLine);
}

bool CaptionTextFileParser::TakePushedBackLine(UTF16String& line) {
  if (mPushedBackLines.empty()) return false;
  line = std::move(mPushedBackLines.back());
  mPushedBackLines.pop_back();
  return true;
}

void CaptionTextFileParser::PassOverLine(const char* why) {
  if (mLinesPassedOver++ == 0) {
    mFirstLinePassedOver = LineNumber();
    mWhyFirstLinePassedOver = why;
  }
}

void CaptionTextFileParser::LogLinesPassedOver(const char* context) {
  if (mLinesPassedOver == 0) return;
  const bool one = mLinesPassedOver == 1;
  std::string line = std::string(context) + ": " + std::to_string(mLinesPassedOver) +
                     (one ? " line" : " lines") + " passed over as unreadable";
  if (mFirstLinePassedOver != 0) {
    line += one ? ", at line " : ", the first at line ";
    line += std::to_string(mFirstLinePassedOver);
  }
  line += std::string(": ") + mWhyFirstLinePassedOver;
  kivcore::logging::LogLine(line);
  mLinesPassedOver = 0;
}

bool CaptionTextFileParser::IsMandatory(CaptioningSettings setting) const {
  return mSettings && mSettings->IsCaptionSettingMandatory(setting);
}

DataChunkVector CaptionTextFileParser::MakeNativeDataChunks(const kivmediatypes::TickTime& start, bool dropFailed) {
  DataChunkVector chunks;
  chunks.reserve(mNativeData.size());
  for (const auto& [time, text] : mNativeData) {
    BinaryData bytes;
    if (!ConvertTextToBinaryData(text, bytes) && dropFailed) continue;
    chunks.push_back(new DataChunk(time - start, std::move(bytes)));
  }
  // The text is spent: the stream it came from is too, so no later read reaches it, and
  // on a long programme it would sit beside the chunks while they are decoded.
  std::vector<std::pair<kivmediatypes::TickTime, UTF16String>>().swap(mNativeData);
  return chunks;
}

void CaptionTextFileParser::DecodeNativeDataAs(StreamFormat format, std::shared_ptr<CaptionTrackList>& out,
                                               const kivmediatypes::TickTime& start) {
  DecodeChunksAs(format, MakeNativeDataChunks(start, false), out);
}

void CaptionTextFileParser::DecodeChunksAs(StreamFormat format, DataChunkVector&& given,
                                           std::shared_ptr<CaptionTrackList>& out) {
  DataChunkVector chunks = std::move(given);
  // The stream takes the chunks over, and brings CEA-608 chunks in time order to their
  // decoded size as it takes them: each chunk read goes as its replacement comes.
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(format, std::move(chunks));
  DataChunkVector().swap(chunks);
  out = stream->ConvertToCaptioningDataModel(nullptr);
}

int CaptionTextFileParserStream::ReadLine(UTF16String& line) {
  if (TakePushedBackLine(line)) return kReadLine_Line;
  if (!mStream || mStream->eof()) return kReadLine_EndOfInput;
  std::streambuf* buffer = mStream->rdbuf();
  if (buffer == nullptr) return kReadLine_EndOfInput;
  using Traits = std::streambuf::traits_type;
  std::string& bytes = mLineBytes;
  bytes.clear();
  mLineNumber = mLineEnds + 1;
  Traits::int_type c = Traits::eof();
  // The line runs to the first CR or LF, found block by block.
  while (mAheadAt < mAhead.size() || Refill(*buffer)) {
    const char* const from = mAhead.data() + mAheadAt;
    const char* const end = mAhead.data() + mAhead.size();
    const char* const stop = std::find_if(from, end, [](char b) { return b == '\r' || b == '\n'; });
    const std::size_t before = bytes.size();
    bytes.append(from, stop);
    std::replace(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end(), '\t', ' ');
    mAheadAt = static_cast<std::size_t>(stop - mAhead.data());
    if (stop != end) {
      c = Traits::to_int_type(*stop);
      ++mAheadAt;
      break;
    }
  }
  if (c == Traits::eof()) {
    // As a failed get() would: the stream is spent.
    mStream->setstate(std::ios::eofbit | std::ios::failbit);
    if (bytes.empty()) return kReadLine_EndOfInput;
  } else {
    // A run of line ends counts as one; the lines of the file are numbered all the same.
    for (bool afterCR = false;; ++mAheadAt) {
      if (c == '\r' || !afterCR) ++mLineEnds;
      afterCR = c == '\r';
      c = mAheadAt < mAhead.size() || Refill(*buffer) ? Traits::to_int_type(mAhead[mAheadAt]) : Traits::eof();
      if (c != '\r' && c != '\n') break;
    }
    if (c == Traits::eof()) {
      mStream->setstate(std::ios::eofbit);
      if (bytes.empty()) return kReadLine_EndOfInput;
    }
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  // As AsciiToUTF16 reads the bytes, into the line's own buffer.
  line.resize(bytes.size());
  std::transform(bytes.begin(), bytes.end(), line.begin(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 ? UTF16Char(b) : kReplacementCharacter;
  });
  kivcore::string::RightTrim(line);
  return kReadLine_Line;
}

bool CaptionTextFileParserStream::Refill(std::streambuf& buffer) {
  mAhead.resize(kReadBlock);
  const std::streamsize got = buffer.sgetn(mAhead.data(), static_cast<std::streamsize>(kReadBlock));
  mAhead.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  mAheadAt = 0;
  return !mAhead.empty();
}

bool CaptionTextFileParserStream::IsStreamGood() const { return mStream && !mStream->fail() && !mStream->bad(); }

CaptionTextFileParserWStream::CaptionTextFileParserWStream(const kivcore::filesupport::File& file) {
  // Any failure (a read error, or memory for a huge file) leaves the reader without a
  // stream; nothing escapes into the host.
  detail::CatchAtBoundary(
      StringValue("kivcaptioning::CaptionTextFileParserWStream::CaptionTextFileParserWStream", ""), [&] {
        if (!file.Exists()) return;
        const auto bytes = kivcore::filesupport::OpenByteStream(file);
        std::vector<std::uint8_t> content(bytes->Length());
        bytes->ReadBlock(0, content.data(), content.size());
        auto text = DecodeTextFile(content);
        content = {};
        mStream = std::make_unique<kivcore::iUTF16StringStream>(WithPlainLineEnds(text, 0));
      });
}

CaptionTextFileParserWStream::CaptionTextFileParserWStream(std::unique_ptr<kivcore::iUTF16StringStream>&& stream)
    : mStream(std::move(stream)) {
  if (mStream && !mStream->Fail()) mStream->Str(WithPlainLineEnds(mStream->Str(), mStream->Tell()));
}

int CaptionTextFileParserWStream::ReadLine(UTF16String& line) {
  line.clear();
  if (TakePushedBackLine(line)) return kReadLine_Line;
  if (!mStream || !mStream->GetLine(line)) return kReadLine_EndOfInput;
  return kReadLine_Line;
}

bool CaptionTextFileParserWStream::IsStreamGood() const { return mStream && !mStream->Fail(); }

}  // namespace kivcaptioning
