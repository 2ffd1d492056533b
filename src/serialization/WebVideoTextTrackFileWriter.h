#pragma once
// WebVTT writing: the selected caption list as cues with cue settings from the first
// paragraph's box, bold, italic and underline tags, and a class with a STYLE block for each
// span whose colours, font or size differ from the default.
#include <cstddef>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "serialization/SubRipFileWriter.h"

namespace kivcaptioning {

class WebVideoTextTrackFileWriter final : public SubRipFileWriter {
 public:
  explicit WebVideoTextTrackFileWriter(const kivcore::filesupport::File& file) : SubRipFileWriter(file) {}
  ~WebVideoTextTrackFileWriter() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();

  bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) override;

 protected:
  bool WriteHeader(CaptionTextOutput* out) override;

 private:
  // A tag open in the cue text; a class keeps the name it was opened with.
  struct OpenTag {
    char kind;  // 'c', 'i', 'b' or 'u'
    kivcore::UTF16String className;
  };

  bool WriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight);
  bool WriteCaption(std::size_t captionIndex, const std::shared_ptr<Caption>& caption);
  bool WriteParagraph(std::size_t paragraphIndex, std::size_t captionIndex,
                      const std::shared_ptr<CaptionTextParagraph>& paragraph);
  void EncodeAndAddStyleTags(std::size_t paragraphIndex, std::size_t captionIndex,
                             const std::shared_ptr<CaptionTextParagraph>& paragraph);
  void AppendCSSStyling(const TextSpanAttributes& previous, const TextSpanAttributes& current,
                        std::size_t paragraphIndex, std::size_t captionIndex, std::size_t spanIndex);
  bool EncodeStyleChange(const TextSpanAttributes& previous, const TextSpanAttributes& current,
                         std::size_t paragraphIndex, std::size_t captionIndex, std::size_t spanIndex);
  void CloseTags(std::size_t keep);
  bool EncodePositionChange(const Position& position, const ParagraphStyleAttributes& style,
                            const kivcore::geom::RectT<float>& box);
  // Whether two styles differ in what a STYLE block says: colours, font name, size.
  bool DiffersInLook(const TextSpanAttributes& a, const TextSpanAttributes& b) const;

  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  int mColumns = 0;
  int mRows = 0;
  CaptioningMetadata mMetadata;
  std::vector<OpenTag> mOpenTags;
};

// The class of a span: "c" and its caption, paragraph and span numbers, run together while
// each has one digit (c001) and separated by "_" otherwise (c11_0_2), so no two spans share
// a name.
kivcore::UTF16String WebVttClassName(std::size_t captionIndex, std::size_t paragraphIndex, std::size_t spanIndex);

}  // namespace kivcaptioning
