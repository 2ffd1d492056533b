#pragma once
// The skeleton of the text caption writers: the file is written to a safe-save temporary
// beside the target and put in place only when all of it was written.
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "kivcaptioning/CaptioningExportFile.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// The bytes of one caption file being written: UTF-8 with CR LF line ends, handed to the
// safe save in large blocks, every write checked.
class CaptionTextOutput {
 public:
  // Throws kiv_exception when no temporary file can be made beside the target.
  explicit CaptionTextOutput(const kivcore::filesupport::File& target) : mSave(target) {}
  CaptionTextOutput(const CaptionTextOutput&) = delete;
  CaptionTextOutput& operator=(const CaptionTextOutput&) = delete;

  void Write(std::string_view bytes);
  void Write(const kivcore::UTF16String& text);
  // Caption text: every CR or LF in it ends the line, and no line of it stays empty.
  // `escapeMarkup` writes "&", "<" and ">" as character references.
  void WriteText(const kivcore::UTF16String& text, bool escapeMarkup);
  // CR LF.
  void EndLine();
  // CR LF, unless nothing was written on the line.
  void BreakLine();
  // Hands over the rest and puts the file in place; throws kiv_exception when any write
  // failed or the file cannot be put in place, leaving the target as it was.
  void Commit();

 private:
  void Drain();

  kivcore::filesupport::SafeSave mSave;
  std::string mBuffer;
  // Buffers for text on its way into mBuffer, kept from one write to the next.
  kivcore::UTF16String mPiece;
  std::string mUTF8;
  bool mLineHasContent = false;
  bool mFailed = false;  // once a write failed, nothing more is handed over
};

class CaptionTextFileWriter : public CaptioningExportFile {
 public:
  explicit CaptionTextFileWriter(const kivcore::filesupport::File& file) : mFile(file) {}
  ~CaptionTextFileWriter() override = default;

  // Writes the header and the lines of the encoded data.
  bool EncodeAndWriteCaptionsFromStream(const EncodedStream& in) override;
  // Encodes the captions, then writes the encoded data; a failed encoding touches no file.
  // The frame size is not used.
  bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) override;

 protected:
  [[nodiscard]] virtual bool EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) = 0;
  [[nodiscard]] virtual bool WriteHeader(CaptionTextOutput* out) = 0;
  [[nodiscard]] virtual bool WriteCCData(const EncodedStream& in, CaptionTextOutput* out) = 0;
  virtual void ConvertBinaryDataToText(const BinaryData& in, kivcore::UTF16String& out) = 0;

  // Opens the output on a new temporary file as mStream, runs `write` and commits when it
  // succeeds. A failed `write` gives false without a log line; an exception (a target that
  // cannot be saved, a failed commit) is logged with `context`.
  bool WriteFile(const char* context, const std::function<bool()>& write);
  // Takes a display that `supported` lists, with its frame rate; false, changing nothing, for
  // any other.
  bool SetSupportedTimeDisplay(kivmediatypes::TimeDisplay display,
                               void (*supported)(std::set<kivmediatypes::TimeDisplay>&));

  kivcore::filesupport::File mFile;
  std::unique_ptr<CaptionTextOutput> mStream;
  kivmediatypes::FrameRate mFrameRate;
  kivmediatypes::TimeDisplay mTimeDisplay;
};

}  // namespace kivcaptioning
