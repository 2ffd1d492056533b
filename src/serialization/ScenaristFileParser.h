#pragma once
// Scenarist SCC reading: after the header line, one line per run of consecutive frames, a
// time code and the CEA-608 byte pairs of those frames as hexadecimal words, the k-th word
// k frames after the time code. The words become CEA-608 data, decoded into captions or
// handed over as an encoded stream.
#include <istream>
#include <memory>

#include "serialization/CaptionTextFileParser.h"

namespace kivcaptioning {

// The first line of every SCC file begins so (case matters).
inline constexpr char16_t kScenaristHeaderKey[] = u"Scenarist_SCC";

class ScenaristFileParser final : public CaptionTextFileParserStream {
 public:
  explicit ScenaristFileParser(std::unique_ptr<std::istream>&& stream);
  ~ScenaristFileParser() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();

  // Hexadecimal words to bytes, two characters a byte; false for a single character left
  // over, whose complete pairs stay in `out`.
  [[nodiscard]] static bool ConvertSCCTo608Data(const kivcore::UTF16String& text, BinaryData& out);

  // The header text gathered from the "Scenarist_SCC" lines.
  const kivcore::UTF16String& GetFileFormatNameText() const { return mFileFormatName; }

 protected:
  bool ValidateHeader() override;
  void SetDefaultStyle() override {}
  bool DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out,
                                    const kivmediatypes::TickTime& start) override;
  bool DecodeNativeDataIntoCaptions(EncodedStream& out, const kivmediatypes::TickTime& start) override;
  // Every line is taken or ignored: reading never stops early.
  bool ParseInputLine(const kivcore::UTF16String& line) override;
  bool ConvertTextToBinaryData(const kivcore::UTF16String& text, BinaryData& out) override {
    return ConvertSCCTo608Data(text, out);
  }

 private:
  void ProcessScenaristLine(const kivcore::UTF16String& line);
  void ProcessTimecodeDataLine(const kivcore::UTF16String& line);
  // A line may not start at or before the last word read: it starts one frame after it.
  void AdjustForOverlap(kivmediatypes::TickTime& time) const;
};

}  // namespace kivcaptioning
