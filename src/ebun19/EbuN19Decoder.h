#pragma once
// An EBU N19 file's blocks into a caption list: the GSI block into the list's metadata and
// its STL header, the TTI blocks grouped into subtitles and each subtitle into a caption.
// Works on bytes; the file reader reads the blocks and hands them here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "ebun19/EbuN19Layout.h"
#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"
#include "teletext/EbuN19LineParser.h"

namespace kivcaptioning {

class EbuN19Decoder {
 public:
  // The checks a GSI block must pass before anything is read from it: a disk format code of
  // exactly "STL25.01" or "STL30.01" (which gives the time display, 101 or 104), a display
  // standard code '0', '1', '2' or blank (read as '1') and a character code table "00" to
  // "04". `display` is written only when the block passes.
  [[nodiscard]] static bool CheckHeader(std::span<const std::uint8_t, kGsiBlockSize> gsi,
                                        kivmediatypes::TimeDisplay& display);

  // Reads the file's header and blocks into one caption list of `out`, the frame size
  // serving the default styles. False, with `out` unchanged, for a header that fails the
  // checks and for a file without blocks; a subtitle that cannot be read is left out.
  [[nodiscard]] bool Decode(std::span<const std::uint8_t, kGsiBlockSize> gsi, const std::vector<TtiBlock>& blocks,
                            CaptionTrackList& out, int frameWidth, int frameHeight,
                            const std::shared_ptr<CaptioningImportSettings>& settings);

  // 999 until a header has passed the checks.
  kivmediatypes::TimeDisplay GetTimeDisplay() const { return mTimeDisplay; }

 private:
  [[nodiscard]] bool ReadHeaderMetadata(std::span<const std::uint8_t, kGsiBlockSize> gsi,
                                        CaptioningMetadata& metadata);
  void ReadGrid(std::span<const std::uint8_t, kGsiBlockSize> gsi, STLMetadata& stl, CaptioningMetadata& metadata);
  void DecodeSubtitleGroups(const std::vector<TtiBlock>& blocks);
  // The subtitle's rows where they stand, not yet placed; false for a subtitle without text.
  [[nodiscard]] bool DecodeSubtitleGroup(const std::vector<TtiBlock>& blocks, std::span<const std::size_t> group,
                                         Caption& caption);
  void DecodeText(const std::vector<TtiBlock>& blocks, std::span<const std::size_t> group, int row,
                  Caption& caption, kivmediatypes::TickTime begin, kivmediatypes::TickTime end);
  void PlaceCaption(Caption& caption) const;
  // A subtitle of a cumulative set (decoded, not yet placed) as the placed caption of the
  // set's rows so far; its own rows join `setRows`, the rows the set carries on.
  std::shared_ptr<Caption> AddToCumulativeSet(const Caption& subtitle, Caption::ParagraphList& setRows) const;
  void InsertCaption(const std::shared_ptr<Caption>& caption);

  kivmediatypes::TimeDisplay mTimeDisplay;
  boost::intrusive_ptr<EbuN19LineParser> mLineParser;
  StreamFormat mFileStreamFormat = kStreamFormat_Undefined;
  int mFileRows = 0;
  int mFileColumns = 0;
  std::shared_ptr<CaptioningImportSettings> mSettings;
  StreamFormat mTargetStreamFormat = kStreamFormat_Undefined;
  int mAreaWidth = 0;
  int mAreaHeight = 0;
  int mTargetRows = 0;
  int mTargetColumns = 0;
  float mFontSize = 0.0f;
  float mFontScale = 0.0f;
  bool mGridMandatory = false;
  std::shared_ptr<CaptionList> mCaptionList;
  // The latest begin time of the captions stored in the list so far; none before the first.
  std::optional<kivmediatypes::TickTime> mLatestBegin;
  // The text of the subtitle being decoded, its blocks joined; kept to spare a new buffer
  // each subtitle.
  std::vector<std::uint8_t> mTextBuffer;
  // The rows of the subtitle being decoded, gathered before they go to its caption so that
  // the caption's list is made to their number at once; kept empty between subtitles.
  Caption::ParagraphList mSubtitleRows;
};

}  // namespace kivcaptioning
