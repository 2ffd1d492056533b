/*
 * Gives caption readers their default answer to decoding into an encoded stream: false, with the
 * stream left untouched.
 */
#include "kivcaptioning/CaptioningImportFile.h"

namespace kivcaptioning {

CaptioningImportFile::~CaptioningImportFile() = default;

bool CaptioningImportFile::ReadAndDecodeCaptionsStream(EncodedStream&, const kivmediatypes::TickTime&, int, int,
                                                       const std::shared_ptr<CaptioningImportSettings>&) {
  return false;
}

}  // namespace kivcaptioning
