/*
 * Gives caption writers their default answer to an already encoded stream: false, with nothing
 * written.
 */
#include "kivcaptioning/CaptioningExportFile.h"

namespace kivcaptioning {

CaptioningExportFile::~CaptioningExportFile() = default;

bool CaptioningExportFile::EncodeAndWriteCaptionsFromStream(const EncodedStream&) { return false; }

}  // namespace kivcaptioning
