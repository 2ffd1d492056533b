#pragma once
// Where the host draws the captions of one stream: the video frame, the stream format, the
// caption region inside the frame and the character grid.
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/RefCountedObject.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptionDisplaySettings : public kivcore::utility::RefCountedObject {
 public:
  CaptionDisplaySettings() = default;
  CaptionDisplaySettings(const kivcore::geom::RectT<int>& videoFrame, StreamFormat format,
                         const kivcore::geom::RectT<float>& captionRegion, bool regionInPercent, int rows,
                         int columns);
  // Copies the six values; the reference count stays each object's own.
  CaptionDisplaySettings(const CaptionDisplaySettings& other) = default;
  const CaptionDisplaySettings& operator=(const CaptionDisplaySettings& other);
  ~CaptionDisplaySettings() override;

  bool operator==(const CaptionDisplaySettings& other) const;

  const kivcore::geom::RectT<int>& GetVideoFrameRect() const { return mVideoFrameRect; }
  void SetVideoFrameRect(const kivcore::geom::RectT<int>& rect) { mVideoFrameRect = rect; }
  StreamFormat GetStreamFormat() const { return mStreamFormat; }
  void SetStreamFormat(StreamFormat format) { mStreamFormat = format; }
  // regionInPercent: the region is in percent of the frame, otherwise in pixels.
  const kivcore::geom::RectT<float>& GetCaptionRegionRect(bool& regionInPercent) const;
  void SetCaptionRegionRect(const kivcore::geom::RectT<float>& rect, bool regionInPercent);
  int GetRows() const { return mRows; }
  void SetRows(int rows) { mRows = rows; }
  int GetColumns() const { return mColumns; }
  void SetColumns(int columns) { mColumns = columns; }

  // What the host lays captions out against: pixels of the caption region for open
  // subtitles, the character grid for every other format. Returns the stream format.
  StreamFormat GetRegionBaseDimensions(int& width, int& height) const;

 private:
  kivcore::geom::RectT<int> mVideoFrameRect;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  kivcore::geom::RectT<float> mCaptionRegionRect;
  bool mRegionInPercent = false;
  int mRows = 24;
  int mColumns = 40;
};

}  // namespace kivcaptioning
