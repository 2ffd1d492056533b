#pragma once
// The skeleton of the line-oriented caption readers: check the stream, set the default
// styles, read the file line by line, then decode what was collected. The concrete reader
// supplies the format's steps; two bases supply the lines, from bytes or from UTF-16 text.
#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningImportFile.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivcore/UTF16StringStream.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class CaptionTextFileParser : public CaptioningImportFile {
 public:
  enum ReadLineResult : int {
    kReadLine_Line = 0,
    kReadLine_EndOfInput = 1,
  };

  ~CaptionTextFileParser() override = default;

  bool IsValid() override;
  bool ReadAndDecodeCaptionsStream(EncodedStream& out, const kivmediatypes::TickTime& start, int frameWidth,
                                   int frameHeight,
                                   const std::shared_ptr<CaptioningImportSettings>& settings) override;
  bool ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress, int& frameWidth,
                             int& frameHeight, kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                             const std::shared_ptr<CaptioningImportSettings>& settings) override;
  kivmediatypes::TimeDisplay GetTimeDisplayFormat() override { return mTimeDisplay; }

  // The next ReadLine returns `line` without reading; several lines come back last first.
  void PutBackLine(const kivcore::UTF16String& line) { mPushedBackLines.push_back(line); }

 protected:
  CaptionTextFileParser() = default;

  [[nodiscard]] virtual bool ValidateHeader() = 0;
  virtual void SetDefaultStyle() = 0;
  [[nodiscard]] virtual bool DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out,
                                                          const kivmediatypes::TickTime& start) = 0;
  [[nodiscard]] virtual bool DecodeNativeDataIntoCaptions(EncodedStream& out,
                                                          const kivmediatypes::TickTime& start) = 0;
  // False ends the reading; what was read until then is still decoded.
  [[nodiscard]] virtual bool ParseInputLine(const kivcore::UTF16String& line) = 0;
  [[nodiscard]] virtual bool ParseNextCaption();
  [[nodiscard]] virtual bool ConvertTextToBinaryData(const kivcore::UTF16String& text, BinaryData& out) = 0;
  // kReadLine_Line with the next line, kReadLine_EndOfInput (line untouched) at the end.
  [[nodiscard]] virtual int ReadLine(kivcore::UTF16String& line) = 0;
  virtual bool IsStreamGood() const = 0;

  // The line given back last, if any.
  bool TakePushedBackLine(kivcore::UTF16String& line);
  // A line the reader cannot read is passed over and counted; the count, with the first such
  // line and why, is logged once at the end of the read.
  void PassOverLine(const char* why);
  // The place in the file of the line ReadLine gave last (from 1); 0 where lines are not
  // numbered.
  virtual std::size_t LineNumber() const { return 0; }
  // Whether the import settings hold this attribute fixed (false without settings).
  bool IsMandatory(CaptioningSettings setting) const;
  // One chunk per entry of mNativeData, its bytes converted from the text and `start` taken
  // off its time; with `dropFailed` an entry whose text does not convert whole gives none.
  DataChunkVector MakeNativeDataChunks(const kivmediatypes::TickTime& start, bool dropFailed);
  // Every entry's chunk, kept also when its text did not convert whole, in a stream of
  // `format`, decoded into the captions that replace `out`.
  void DecodeNativeDataAs(StreamFormat format, std::shared_ptr<CaptionTrackList>& out,
                          const kivmediatypes::TickTime& start);
  // The chunks in a stream of `format`, decoded into the captions that replace `out`; the
  // chunks are spent.
  static void DecodeChunksAs(StreamFormat format, DataChunkVector&& chunks, std::shared_ptr<CaptionTrackList>& out);

  std::vector<kivcore::UTF16String> mPushedBackLines;
  kivcore::UTF16String mFileFormatName;
  std::shared_ptr<CaptioningImportSettings> mSettings;
  ParagraphStyleAttributes mDefaultParagraphStyle;
  TextSpanAttributes mDefaultTextStyle;
  int mFrameWidth = 0;
  int mFrameHeight = 0;
  kivmediatypes::FrameRate mFrameRate;
  kivmediatypes::TimeDisplay mTimeDisplay;
  std::vector<std::pair<kivmediatypes::TickTime, kivcore::UTF16String>> mNativeData;

 private:
  // The frame size of one read.
  void BeginRead(int frameWidth, int frameHeight);
  void LogLinesPassedOver(const char* context);

  // The line being parsed, its buffer kept from line to line.
  kivcore::UTF16String mLine;
  std::size_t mLinesPassedOver = 0;
  std::size_t mFirstLinePassedOver = 0;
  const char* mWhyFirstLinePassedOver = "";
};

// Lines of an 8-bit byte stream: a run of CR and LF ends a line, TAB reads as a space,
// trailing white space goes, a zero byte cuts the line.
class CaptionTextFileParserStream : public CaptionTextFileParser {
 protected:
  explicit CaptionTextFileParserStream(std::unique_ptr<std::istream>&& stream) : mStream(std::move(stream)) {}

  int ReadLine(kivcore::UTF16String& line) override;
  bool IsStreamGood() const override;
  std::size_t LineNumber() const override { return mLineNumber; }

  // Why a line of a time-coded file is passed over.
  static constexpr const char* kNoCaptionLine = "it is neither a time-coded line nor a header line";
  static constexpr const char* kUnreadableTimecode = "its time code names no time";

  std::unique_ptr<std::istream> mStream;

 private:
  // The next block of the stream in mAhead; false at its end.
  bool Refill(std::streambuf& buffer);

  static constexpr std::size_t kReadBlock = 64 * 1024;
  // The bytes of the line being read, the buffer kept from line to line.
  std::string mLineBytes;
  // The stream is read a block at a time; lines are taken from the block from mAheadAt on.
  std::string mAhead;
  std::size_t mAheadAt = 0;
  // Line ends read so far, each LF, CR LF and lone CR once, even where a run counts as one.
  std::size_t mLineEnds = 0;
  std::size_t mLineNumber = 0;
};

// Lines of UTF-16 text, either given or decoded from a whole file: LF, CR LF and a lone CR
// each end a line; control characters other than tab are dropped; nothing is trimmed.
class CaptionTextFileParserWStream : public CaptionTextFileParser {
 protected:
  explicit CaptionTextFileParserWStream(std::unique_ptr<kivcore::iUTF16StringStream>&& stream);
  // Reads the whole file now, by its byte-order mark; without one, as UTF-8 when the bytes
  // are UTF-8 and else as Windows-1252. A file that is missing or cannot be read leaves no
  // stream.
  explicit CaptionTextFileParserWStream(const kivcore::filesupport::File& file);

  int ReadLine(kivcore::UTF16String& line) override;
  bool IsStreamGood() const override;

  std::unique_ptr<kivcore::iUTF16StringStream> mStream;
};

}  // namespace kivcaptioning
