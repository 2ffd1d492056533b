#include "serialization/CaptionTextFileParser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/EncodedStream.h"
#include "model/CatchAtBoundary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::utility::StringValue;

namespace {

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
        auto decoded = std::make_shared<CaptionTrackList>();
        const bool ok = DecodeNativeDataIntoCaptions(decoded, kivmediatypes::kTickTime_Zero);
        // Only a finished read reaches the caller's track list. The decoded lists are handed
        // over, not copied: a reader serves one read, and keeps none of them.
        out = std::move(*decoded);
        return ok;
      });
}

bool CaptionTextFileParser::ParseNextCaption() {
  UTF16String line;
  if (ReadLine(line) == kReadLine_EndOfInput) return false;
  return ParseInputLine(line);
}

bool CaptionTextFileParser::TakePushedBackLine(UTF16String& line) {
  if (mPushedBackLines.empty()) return false;
  line = std::move(mPushedBackLines.back());
  mPushedBackLines.pop_back();
  return true;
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
  return chunks;
}

void CaptionTextFileParser::DecodeNativeDataAs(StreamFormat format, std::shared_ptr<CaptionTrackList>& out,
                                               const kivmediatypes::TickTime& start) {
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(format, MakeNativeDataChunks(start, false));
  out = stream->ConvertToCaptioningDataModel(nullptr);
}

int CaptionTextFileParserStream::ReadLine(UTF16String& line) {
  if (TakePushedBackLine(line)) return kReadLine_Line;
  if (!mStream || mStream->eof()) return kReadLine_EndOfInput;
  std::streambuf* buffer = mStream->rdbuf();
  if (buffer == nullptr) return kReadLine_EndOfInput;
  using Traits = std::streambuf::traits_type;
  std::string bytes;
  Traits::int_type c = buffer->sbumpc();
  for (; c != Traits::eof() && c != '\r' && c != '\n'; c = buffer->sbumpc()) {
    bytes.push_back(c == '\t' ? ' ' : Traits::to_char_type(c));
  }
  if (c == Traits::eof()) {
    // As a failed get() would: the stream is spent.
    mStream->setstate(std::ios::eofbit | std::ios::failbit);
    if (bytes.empty()) return kReadLine_EndOfInput;
  } else {
    // A run of line ends counts as one.
    while ((c = buffer->sgetc()) == '\r' || c == '\n') buffer->sbumpc();
    if (c == Traits::eof()) {
      mStream->setstate(std::ios::eofbit);
      if (bytes.empty()) return kReadLine_EndOfInput;
    }
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  line = kivcore::string::AsciiToUTF16(bytes);
  kivcore::string::RightTrim(line);
  return kReadLine_Line;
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
        auto text = kivcore::string::UTF16FromExternalRepresentation(content);
        content = {};
        mStream = std::make_unique<kivcore::iUTF16StringStream>(std::move(text));
      });
}

int CaptionTextFileParserWStream::ReadLine(UTF16String& line) {
  line.clear();
  if (TakePushedBackLine(line)) return kReadLine_Line;
  if (!mStream || !mStream->GetLine(line)) return kReadLine_EndOfInput;
  const std::size_t cr = line.rfind(u'\r');
  if (cr != UTF16String::npos) line.resize(cr);
  return kReadLine_Line;
}

bool CaptionTextFileParserWStream::IsStreamGood() const { return mStream && !mStream->Fail(); }

}  // namespace kivcaptioning
