/*
 * Describes how captions are to be shown: the video frame, the stream format, the caption region
 * and the character grid. The region and its percent flag are set and read together, as the
 * numbers mean nothing without the flag. GetRegionBaseDimensions combines all of these into one
 * base size, whose unit depends on the format.
 */
#include "kivcaptioning/CaptionDisplaySettings.h"

#include "kivcore/Numeric.h"

namespace kivcaptioning {

using kivcore::numeric::TruncateToInt;

CaptionDisplaySettings::CaptionDisplaySettings(const kivcore::geom::RectT<int>& videoFrame, StreamFormat format,
                                               const kivcore::geom::RectT<float>& captionRegion,
                                               bool regionInPercent, int rows, int columns)
    : mVideoFrameRect(videoFrame),
      mStreamFormat(format),
      mCaptionRegionRect(captionRegion),
      mRegionInPercent(regionInPercent),
      mRows(rows),
      mColumns(columns) {}

const CaptionDisplaySettings& CaptionDisplaySettings::operator=(const CaptionDisplaySettings& other) {
  mVideoFrameRect = other.mVideoFrameRect;
  mStreamFormat = other.mStreamFormat;
  mCaptionRegionRect = other.mCaptionRegionRect;
  mRegionInPercent = other.mRegionInPercent;
  mRows = other.mRows;
  mColumns = other.mColumns;
  return *this;
}

CaptionDisplaySettings::~CaptionDisplaySettings() = default;

// Float comparison of the region: a NaN never equals anything.
bool CaptionDisplaySettings::operator==(const CaptionDisplaySettings& other) const {
  return mVideoFrameRect == other.mVideoFrameRect && mStreamFormat == other.mStreamFormat &&
         mCaptionRegionRect == other.mCaptionRegionRect && mRegionInPercent == other.mRegionInPercent &&
         mRows == other.mRows && mColumns == other.mColumns;
}

// The reference is to the member itself, so a later SetCaptionRegionRect or assignment changes
// what the caller sees.
const kivcore::geom::RectT<float>& CaptionDisplaySettings::GetCaptionRegionRect(bool& regionInPercent) const {
  regionInPercent = mRegionInPercent;
  return mCaptionRegionRect;
}

void CaptionDisplaySettings::SetCaptionRegionRect(const kivcore::geom::RectT<float>& rect, bool regionInPercent) {
  mCaptionRegionRect = rect;
  mRegionInPercent = regionInPercent;
}

// Only the sizes count: the region's and the frame's left and top take no part.
StreamFormat CaptionDisplaySettings::GetRegionBaseDimensions(int& width, int& height) const {
  // Here the size is in character cells, in the open-caption branches it is not; the returned
  // format tells the caller which.
  if (!IsOpenCaptions(mStreamFormat)) {
    width = mColumns;
    height = mRows;
  } else if (mRegionInPercent) {
    // Adding 0.5 before truncating rounds to the nearest whole number: a width of 1280 at 33
    // percent is 422.4, then 422.9, and gives 422.
    width = TruncateToInt<int>(static_cast<float>(mVideoFrameRect.width) * mCaptionRegionRect.width / 100.0f + 0.5f);
    height =
        TruncateToInt<int>(static_cast<float>(mVideoFrameRect.height) * mCaptionRegionRect.height / 100.0f + 0.5f);
  } else {
    width = TruncateToInt<int>(mCaptionRegionRect.width + 0.5f);
    height = TruncateToInt<int>(mCaptionRegionRect.height + 0.5f);
  }
  return mStreamFormat;
}

}  // namespace kivcaptioning
