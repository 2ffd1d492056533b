#pragma once
// The reader of EBU N19 (STL) subtitle files: checks the header block, reads the subtitle
// blocks once and hands both to the decoder.
#include <memory>

#include "ebun19/EbuN19Decoder.h"
#include "ebun19/EbuN19Layout.h"
#include "kivcaptioning/CaptioningImportFile.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

class EbuN19FileParser final : public CaptioningImportFile {
 public:
  explicit EbuN19FileParser(const kivcore::UTF16String& path);
  ~EbuN19FileParser() override = default;

  // Reads the header block and checks it; false for a file that cannot be read.
  [[nodiscard]] bool IsValid() override;
  // The progress callbacks and the pixel aspect ratio are not used; the frame size gives the
  // default styles. The file is read once: a later call finds it closed and returns false.
  [[nodiscard]] bool ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks* progress,
                                           int& frameWidth, int& frameHeight,
                                           kivmediatypes::PixelAspectRatio& pixelAspectRatio,
                                           const std::shared_ptr<CaptioningImportSettings>& settings) override;
  // 101 for 25-frame, 104 for 30-frame time code; 999 before a header passed the check.
  kivmediatypes::TimeDisplay GetTimeDisplayFormat() override { return mTimeDisplay; }

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();

 private:
  [[nodiscard]] bool OpenAndCheckHeader();

  kivcore::UTF16String mFilePath;
  std::unique_ptr<kivcore::filesupport::IPlatformByteStream> mStream;
  bool mClosed = false;
  GsiBlock mHeader{};
  kivmediatypes::TimeDisplay mTimeDisplay;
  EbuN19Decoder mDecoder;
};

}  // namespace kivcaptioning
