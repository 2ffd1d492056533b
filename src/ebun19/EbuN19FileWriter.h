#pragma once
// The writer of EBU N19 (STL) subtitle files: a header block from the list's STL metadata and
// the counts of what was written, then the subtitle blocks of every caption. The text encoder
// it derives from (paragraphs into teletext-coded text) uses no writer state, and sits below
// the caption-data interface because it also codes OP-47 rows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ebun19/EbuN19Layout.h"
#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptioningExportFile.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"
#include "teletext/EbuN19TextEncoder.h"

namespace kivcaptioning {

class EbuN19FileWriter final : public CaptioningExportFile, public EbuN19TextEncoder {
 public:
  explicit EbuN19FileWriter(const kivcore::filesupport::File& file);
  ~EbuN19FileWriter() override = default;

  // 101 (25-frame) and 104 (30-frame time code); any other changes nothing.
  [[nodiscard]] bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) override;
  // Writes the selected EBU N19 list of the track list (the lowest-format one when none is
  // selected). The frame size is not used. The target is replaced only when the whole file
  // was written.
  [[nodiscard]] bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) override;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
  static void GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays);

  // The list into subtitle blocks and the header into GetHeader(); false for a list
  // without captions. No file is touched.
  [[nodiscard]] bool EncodeBlocks(const CaptionList& list, std::vector<TtiBlock>& blocks);
  const GsiBlock& GetHeader() const { return mHeader; }

 private:
  std::shared_ptr<CaptionList> ListToWrite(const CaptionTrackList& in) const;
  void EncodeSubtitles(const CaptionList& list, int table, StreamFormat format, std::vector<TtiBlock>& blocks,
                       int& subtitles) const;
  // Each text block of the caption as a subtitle of its own, numbered on from `subtitles`.
  void EncodeSubtitle(const Caption& caption, int& subtitles, int table, StreamFormat format, int columns, int rows,
                      std::vector<TtiBlock>& blocks) const;
  void CreateHeaderBlock(const STLMetadata& stl, std::size_t blocks, int subtitles);

  kivcore::filesupport::File mFile;
  kivmediatypes::TimeDisplay mTimeDisplay;
  GsiBlock mHeader{};
};

}  // namespace kivcaptioning
