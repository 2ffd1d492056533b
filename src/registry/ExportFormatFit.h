#pragma once
// Which writable formats fit the stream formats a host has.
#include <cstddef>
#include <set>

#include "kivcaptioning/CaptioningFormats.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning::detail {

// The kinds of stream the host has.
struct ExportStreamKinds {
  explicit ExportStreamKinds(const std::set<StreamFormat>& formats);

  std::size_t count = 0;
  bool cea608 = false;
  bool cea708 = false;
  bool teletextOrEbu = false;  // teletext, open EBU or Australian
  bool open = false;
};

// SCC needs CEA-608 streams and MCC CEA-608 or CEA-708 ones; EBU N19 teletext, open EBU or
// Australian ones and no open captions; timed text anything but open captions alone; the
// text formats fit everything. With no stream formats every format fits.
bool FitsStreamKinds(CaptioningExportFormat format, const ExportStreamKinds& kinds);

}  // namespace kivcaptioning::detail
