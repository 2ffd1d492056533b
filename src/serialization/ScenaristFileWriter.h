#pragma once
// Scenarist SCC writing: the CEA-608 encoding of a track list, one time-coded line per run
// of consecutive frames with data, each word one frame's byte pair (or both pairs where one
// would read back into the other field).
#include <set>

#include "serialization/CaptionTextFileWriter.h"

namespace kivcaptioning {

class ScenaristFileWriter final : public CaptionTextFileWriter {
 public:
  explicit ScenaristFileWriter(const kivcore::filesupport::File& file);
  ~ScenaristFileWriter() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
  static void GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays);

  // 102 (drop-frame) or 103 (non-drop-frame) at 29.97 frames a second.
  bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) override;

  // Two lower-case hexadecimal digits a byte, nothing between them.
  static void Convert608DataToSCC(const BinaryData& data, kivcore::UTF16String& text);

 protected:
  // The CEA-608 channels of the track list at the writer's frame rate; the chunks are
  // stored also when the encoding fails.
  bool EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) override;
  bool WriteHeader(CaptionTextOutput* out) override;
  bool WriteCCData(const EncodedStream& in, CaptionTextOutput* out) override;
  void ConvertBinaryDataToText(const BinaryData& in, kivcore::UTF16String& out) override {
    Convert608DataToSCC(in, out);
  }

 private:
  kivcore::UTF16String TimeCodeText(const kivmediatypes::TickTime& time) const;
};

}  // namespace kivcaptioning
