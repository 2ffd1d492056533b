#pragma once
// Scenarist SCC reading: after the header line, one line per run of consecutive frames, a
// time code and the CEA-608 byte pairs of those frames as hexadecimal words, the k-th word
// k frames after the time code. The words become CEA-608 data, decoded into captions or
// handed over as an encoded stream.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string_view>
#include <vector>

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
  [[nodiscard]] static bool ConvertSCCTo608Data(std::u16string_view text, BinaryData& out);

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
  // The chunks read, with `start` taken off their times; with `dropIncomplete` none of a
  // word that did not convert whole. The chunks read are spent.
  DataChunkVector TakeChunks(const kivmediatypes::TickTime& start, bool dropIncomplete);

  // Each word becomes its chunk as it is read, in file order (times rise strictly), so the
  // text of a long programme is never held whole. Up to the first word with a digit left
  // over the chunks are two-field samples already, as a CEA-608 stream holds them; from
  // there on (the stream path leaves such words out) they are brought to samples when they
  // are taken, from the side of the last lone pair before them.
  DataChunkVector mChunks;
  std::size_t mRawFrom = SIZE_MAX;
  bool mLonePairInField2 = false;
  // The places in mChunks of the words with a digit left over, in rising order.
  std::vector<std::size_t> mIncompleteWords;
  // The time code of the line being read, its buffer kept from line to line.
  kivcore::UTF16String mTimeCode;
};

}  // namespace kivcaptioning
