#pragma once
// What a caption decoder shows at one moment: up to eight windows, the pen style with which
// the next character is written, and the size of the picture the host draws into. The host
// draws the visible windows in render order and keys its cache on the two hashes.
#include <cstdint>
#include <memory>
#include <vector>

#include "kivcaptioning/CaptioningRenderableModelWindow.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcaptioning/TextAttributes.h"
#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class CaptioningRenderableModelEditor;

class KIVCAPTIONING_API CaptioningRenderableModel {
 public:
  using WindowPtr = std::shared_ptr<CaptioningRenderableModelWindow>;
  static constexpr int kMaxWindows = 8;

  CaptioningRenderableModel();
  // Copies share the windows; Clone copies them too.
  CaptioningRenderableModel(const CaptioningRenderableModel&) = default;
  CaptioningRenderableModel& operator=(const CaptioningRenderableModel&) = default;
  // Take everything over; the source is left with empty slots and time offset 0.
  CaptioningRenderableModel(CaptioningRenderableModel&& other);
  CaptioningRenderableModel& operator=(CaptioningRenderableModel&& other) noexcept;
  ~CaptioningRenderableModel() = default;

  // A grid still 0 takes the format's rows and (narrow) columns.
  void SetStreamFormat(StreamFormat format);
  StreamFormat GetStreamFormat() const { return mStreamFormat; }
  // Values below 1 are ignored.
  void SetMaxRows(int rows);
  void SetMaxColumns(int columns);
  int GetMaxRows() const { return mMaxRows; }
  int GetMaxColumns() const { return mMaxColumns; }
  // The media time the model shows.
  void SetTimeOffset(const kivmediatypes::TickTime& offset) { mTimeOffset = offset; }
  kivmediatypes::TickTime GetTimeOffset() const { return mTimeOffset; }
  // The draw area is the video size times the captions-area ratio, rounded.
  void SetVideoSize(kivcore::geom::PointT<int> size, float ratio);
  kivcore::geom::PointT<int> GetVideoSize() const { return mVideoSize; }
  kivcore::geom::PointT<int> GetCaptionDrawAreaSize() const { return mCaptionDrawAreaSize; }

  // Windows by slot 0 to 7, the slot being the window's ID; other ids are ignored or null.
  // DefineWindow replaces the slot with a fresh window of the model's grid and draw area.
  void DefineWindow(int id);
  void DeleteWindow(int id);
  WindowPtr GetWindow(int id) const;
  void GetWindows(std::vector<WindowPtr>& windows) const { windows = mWindows; }
  // The same without a copy: valid until a window is next defined or deleted.
  const std::vector<WindowPtr>& GetWindowSlots() const { return mWindows; }
  WindowPtr GetCurrentlyActiveWindow() const { return mCurrentWindow; }
  // Window IDs from the highest priority number to the lowest (priority 0 is drawn last, on
  // top); of equal priorities the higher slot first. Visibility is not considered.
  void GetWindowRenderOrder(std::vector<int>& order) const;

  // An independent deep copy; its current window is its own window of the same slot.
  std::shared_ptr<CaptioningRenderableModel> Clone() const;

  // What the host sees: the host's rectangle and point, the video size, the pen style and the
  // visible windows. Time offset, format, grid, draw area and hidden windows do not enter.
  kivcore::utility::Guid CalculateHash(const kivcore::geom::RectT<int>& rect,
                                       const kivcore::geom::PointT<float>& point) const;
  // Identifies a request for a model before any model is built.
  static kivcore::utility::Guid CalculateRequestHash(const kivcore::utility::Guid& id,
                                                     const kivmediatypes::TickTime& time, StreamFormat format);

 private:
  // The pen style, current window, cached visibility and painting-style flag are the editor's.
  friend class CaptioningRenderableModelEditor;

  TextAttributes mPenAttributes;
  WindowPtr mCurrentWindow;
  // Bit n: the visibility the CEA-608 decoder remembers for window n.
  std::uint8_t mCachedWindowVisible = 0;
  bool mPaintingStyleValid = true;
  std::vector<WindowPtr> mWindows;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  // IsOpenCaptions of the format, asked once a format is set rather than once a character.
  bool mOpenCaptions = false;
  // Whether a character written alone joins the style run of its left neighbour: only the
  // CEA-608 screen read uses the runs, so only a CEA-608 model pays for comparing styles.
  bool mJoinsStyleRuns = false;
  kivmediatypes::TickTime mTimeOffset;
  kivcore::geom::PointT<int> mVideoSize;
  int mMaxRows = 0;
  int mMaxColumns = 0;
  float mCaptionsAreaRatio = 0.8f;
  kivcore::geom::PointT<int> mCaptionDrawAreaSize;
};

}  // namespace kivcaptioning
