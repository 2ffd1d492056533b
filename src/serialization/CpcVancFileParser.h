#pragma once
// MacCaption MCC reading: header lines of "key=value", then one time-coded line per
// ancillary-data packet, its bytes as hexadecimal pairs and letters. The caption packets
// become the chunks of a CEA-708 stream, decoded into CEA-708 and CEA-608 captions or
// handed over as an encoded stream.
#include <array>
#include <cstddef>
#include <istream>
#include <limits>
#include <memory>

#include "serialization/CaptionTextFileParser.h"
#include "serialization/CpcVancFormat.h"

namespace kivcaptioning {

class CpcVancFileParser final : public CaptionTextFileParserStream {
 public:
  explicit CpcVancFileParser(std::unique_ptr<std::istream>&& stream);
  ~CpcVancFileParser() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();

  // Appends the bytes of a packet text; false when a hexadecimal pair lacks its second
  // character, the bytes before it staying in `out`. Reading stops once `out` holds
  // `limit` bytes or more.
  [[nodiscard]] static bool ConvertMCCTo708Data(const kivcore::UTF16String& text, BinaryData& out,
                                                std::size_t limit = std::numeric_limits<std::size_t>::max());

  // The value of a header line as read ("File Format" in the format name).
  const kivcore::UTF16String& GetHeaderValue(mcc::HeaderKey key) const;

 protected:
  bool ValidateHeader() override;
  void SetDefaultStyle() override {}
  bool DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out,
                                    const kivmediatypes::TickTime& start) override;
  bool DecodeNativeDataIntoCaptions(EncodedStream& out, const kivmediatypes::TickTime& start) override;
  bool ParseInputLine(const kivcore::UTF16String& line) override;
  bool ConvertTextToBinaryData(const kivcore::UTF16String& text, BinaryData& out) override {
    return ConvertMCCTo708Data(text, out);
  }

 private:
  // Stores the value after the key and its run of "=".
  void ProcessHeaderLine(mcc::HeaderKey key, const kivcore::UTF16String& line);
  void ProcessTimeCodeRateLine(const kivcore::UTF16String& line);
  void ProcessTimecodeDataLine(const kivcore::UTF16String& line);

  std::array<kivcore::UTF16String, mcc::kHeaderKeyCount> mHeaderValues;
};

}  // namespace kivcaptioning
