// Whole-list preparation for caption-file writers: plain-text styling, and the move onto the
// grid and display standard of an EBU N19 header.
#include <climits>
#include <cstddef>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/STLMetadata.h"
#include "model/CaptionListIndex.h"

namespace kivcaptioning {

using Entry = detail::CaptionListEntry;

namespace {

bool IsUsableGridSize(std::size_t count) { return count >= 1 && count <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

void CaptionList::StripCaptionTextStyling(bool clearBoundingBoxes) {
  for (const Entry& entry : mImpl->Captions()) {
    if (entry.caption) entry.caption->SetSRTAndVTTDefaultStyle(clearBoundingBoxes);
  }
}

void CaptionList::UpdateForSTLExport(std::size_t columns, std::size_t rows, const std::shared_ptr<STLMetadata>& stl) {
  if (!stl) return;
  const StreamFormat from = mStreamFormat;
  const StreamFormat to = stl->GetDisplayStandardCode();
  const int toColumns = stl->GetMaximumNumberOfDisplayableCharacters();
  const int toRows = stl->GetMaximumNumberOfDisplayableRows();

  // Each caption's rebasing throws on an empty grid, which would leave the format changed
  // and the list half moved; so an unusable grid is refused before anything changes. A
  // header read without grid members has 0 by 0.
  if (!IsUsableGridSize(columns) || !IsUsableGridSize(rows)) return;
  if (!IsOpenCaptions(to) && (toColumns < 1 || toRows < 1)) return;
  const int fromColumns = static_cast<int>(columns);
  const int fromRows = static_cast<int>(rows);

  mCaptionsMetadata.SetSTLMetadata(stl);
  // Stored directly: the header's grid, not the format's, is the one to keep.
  mStreamFormat = to;

  if (IsOpenCaptions(to)) return;
  const bool fromOpen = IsOpenCaptions(from);
  const bool gridChanges = fromColumns != toColumns || fromRows != toRows;
  if (!fromOpen && !gridChanges) return;
  for (const Entry& entry : mImpl->Captions()) {
    if (!entry.caption) continue;
    if (fromOpen) {
      entry.caption->RebaseOpenToClosedPositions(fromColumns, fromRows, to, toColumns, toRows);
      entry.caption->UpdateStyles(from, to);
    } else {
      entry.caption->RebaseClosedPositions(from, fromColumns, fromRows, to, toColumns, toRows);
    }
  }
}

}  // namespace kivcaptioning
