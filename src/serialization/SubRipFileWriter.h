#pragma once
// SubRip (SRT) writing: the selected caption list as numbered entries with a timing line and
// one text line a paragraph; italic, bold, underline and foreground colour become tags.
#include <cstddef>
#include <memory>
#include <set>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "serialization/CaptionTextFileWriter.h"

namespace kivcaptioning {

class SubRipFileWriter : public CaptionTextFileWriter {
 public:
  explicit SubRipFileWriter(const kivcore::filesupport::File& file);
  ~SubRipFileWriter() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
  static void GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays);

  // Only the millisecond clock.
  bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) override;
  // Writes the first selected caption list; false, leaving the target as it was, for an
  // empty track list, no selected or an empty selected list, or a null caption or span.
  bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) override;

 protected:
  // SubRip is not written from encoded data.
  bool EncodeCaptions(const CaptionTrackList&, EncodedStream&) override { return false; }
  bool WriteHeader(CaptionTextOutput*) override { return true; }
  bool WriteCCData(const EncodedStream&, CaptionTextOutput*) override { return false; }
  void ConvertBinaryDataToText(const BinaryData&, kivcore::UTF16String&) override {}

  // The caption list a writer writes: the first selected one in stream-format order; null
  // when there is none.
  static std::shared_ptr<CaptionList> SelectedList(const CaptionTrackList& in);
  // The time as the file writes it: hh:mm:ss followed by `separator` and the milliseconds.
  kivcore::UTF16String TimeText(const kivmediatypes::TickTime& time, char16_t separator) const;

 private:
  bool WriteCaptions(const CaptionTrackList& in);
  bool WriteCaption(std::size_t index, const std::shared_ptr<Caption>& caption);
  bool WriteParagraph(const std::shared_ptr<CaptionTextParagraph>& paragraph);
  bool EncodeStyleChange(const TextSpanAttributes& from, const TextSpanAttributes& to);
};

}  // namespace kivcaptioning
