/*
 * Holds the state of a caption screen: a fixed set of window slots, the current window, the pen
 * style, the grid and the video size. The format, grid and video size come first, since
 * DefineWindow hands them to the window it creates. CaptioningRenderableModelEditor then changes
 * the pen and the current window in place. A renderer can read the windows by priority, and
 * CalculateHash tells whether two screens would show the same.
 */
#include "kivcaptioning/CaptioningRenderableModel.h"

#include <array>
#include <cstddef>
#include <utility>

#include "kivcore/Hash.h"
#include "kivcore/Numeric.h"

namespace kivcaptioning {

using kivcore::numeric::TruncateToInt;
using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashGuid;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;

namespace {

bool IsWindowSlot(int id) { return id >= 0 && id < CaptioningRenderableModel::kMaxWindows; }

}  // namespace

// The slots exist from the start, empty. IsWindowSlot checks ids against kMaxWindows and not
// against the vector, so the vector must keep this size.
CaptioningRenderableModel::CaptioningRenderableModel() : mWindows(kMaxWindows) {}

CaptioningRenderableModel::CaptioningRenderableModel(CaptioningRenderableModel&& other) : mWindows(kMaxWindows) {
  *this = std::move(other);
}

CaptioningRenderableModel& CaptioningRenderableModel::operator=(CaptioningRenderableModel&& other) noexcept {
  if (this == &other) return *this;
  mPenAttributes = other.mPenAttributes;
  // The pointer moves along with the slots below, so the current window is still one of this
  // model's windows and the source has none.
  mCurrentWindow = std::move(other.mCurrentWindow);
  mCachedWindowVisible = other.mCachedWindowVisible;
  mPaintingStyleValid = other.mPaintingStyleValid;
  // The source keeps eight empty slots, so that it stays usable.
  mWindows.swap(other.mWindows);
  for (auto& window : other.mWindows) window.reset();
  mStreamFormat = other.mStreamFormat;
  mOpenCaptions = other.mOpenCaptions;
  mJoinsStyleRuns = other.mJoinsStyleRuns;
  mTimeOffset = std::exchange(other.mTimeOffset, kivmediatypes::TickTime(0));
  mVideoSize = other.mVideoSize;
  mMaxRows = other.mMaxRows;
  mMaxColumns = other.mMaxColumns;
  mCaptionsAreaRatio = other.mCaptionsAreaRatio;
  mCaptionDrawAreaSize = other.mCaptionDrawAreaSize;
  return *this;
}

void CaptioningRenderableModel::SetStreamFormat(StreamFormat format) {
  mStreamFormat = format;
  mOpenCaptions = IsOpenCaptions(format);
  // Both answers are kept as flags because the editor asks for them with every character it
  // writes.
  mJoinsStyleRuns = IsCEA608(format);
  if (format == kStreamFormat_Undefined) return;
  // A grid that is already set wins: after SetMaxRows(12) the format leaves the 12 rows alone. For
  // the same reason a later change of format keeps the earlier grid.
  if (mMaxRows == 0) mMaxRows = GetCaptionRows(format);
  if (mMaxColumns == 0) mMaxColumns = GetCaptionColumns(format, false);
}

void CaptioningRenderableModel::SetMaxRows(int rows) {
  if (rows > 0) mMaxRows = rows;
}

void CaptioningRenderableModel::SetMaxColumns(int columns) {
  if (columns > 0) mMaxColumns = columns;
}

void CaptioningRenderableModel::SetVideoSize(kivcore::geom::PointT<int> size, float ratio) {
  mVideoSize = size;
  mCaptionsAreaRatio = ratio;
  // Rounded to the nearest pixel: 1080 lines at a ratio of 0.8 give 864.5 before truncation and
  // 864 after.
  mCaptionDrawAreaSize.x = TruncateToInt<int>(static_cast<float>(size.x) * ratio + 0.5f);
  mCaptionDrawAreaSize.y = TruncateToInt<int>(static_cast<float>(size.y) * ratio + 0.5f);
}

void CaptioningRenderableModel::DefineWindow(int id) {
  if (!IsWindowSlot(id)) return;
  // Any window already in the slot is replaced, but mCurrentWindow is not touched and goes on
  // pointing to the old one until the editor chooses again.
  auto window = std::make_shared<CaptioningRenderableModelWindow>(mStreamFormat, mMaxRows, mMaxColumns,
                                                                  mCaptionsAreaRatio, mCaptionDrawAreaSize);
  window->SetWindowID(id);
  mWindows[static_cast<std::size_t>(id)] = std::move(window);
}

// Empties the slot and nothing more; the editor's DeleteWindow also lets go of the current window.
void CaptioningRenderableModel::DeleteWindow(int id) {
  if (IsWindowSlot(id)) mWindows[static_cast<std::size_t>(id)].reset();
}

CaptioningRenderableModel::WindowPtr CaptioningRenderableModel::GetWindow(int id) const {
  return IsWindowSlot(id) ? mWindows[static_cast<std::size_t>(id)] : nullptr;
}

void CaptioningRenderableModel::GetWindowRenderOrder(std::vector<int>& order) const {
  // Highest priority first; of equal priorities the later slot first. Eight slots at most, so
  // an insertion sort in place beats any map.
  order.clear();
  // Runs parallel to `order`. With priorities 3, 5 and 3 in slots 0, 1 and 2, slot 1 moves ahead
  // of slot 0, then slot 2 stops behind slot 1, which gives 1, 2, 0.
  std::array<int, kMaxWindows> priorities{};
  for (const auto& window : mWindows) {
    if (!window) continue;
    const int priority = window->GetWindowPriority();
    std::size_t at = order.size();
    order.push_back(window->GetWindowID());
    // Slots come in ascending order, so a new window goes before every equal priority.
    while (at > 0 && priorities[at - 1] <= priority) {
      order[at] = order[at - 1];
      priorities[at] = priorities[at - 1];
      --at;
    }
    order[at] = window->GetWindowID();
    priorities[at] = priority;
  }
}

std::shared_ptr<CaptioningRenderableModel> CaptioningRenderableModel::Clone() const {
  // This copies the window pointers, so both models share their windows until the loop gives the
  // copy its own.
  auto copy = std::make_shared<CaptioningRenderableModel>(*this);
  for (auto& window : copy->mWindows) {
    if (window) window = window->Clone();
  }
  // Looked up again by id, as the copied pointer still leads to the original's window and edits to
  // the copy would land there.
  copy->mCurrentWindow = mCurrentWindow ? copy->GetWindow(mCurrentWindow->GetWindowID()) : nullptr;
  return copy;
}

kivcore::utility::Guid CaptioningRenderableModel::CalculateHash(const kivcore::geom::RectT<int>& rect,
                                                                const kivcore::geom::PointT<float>& point) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableModel");
  UpdateHashValue(state, point.x);
  UpdateHashValue(state, point.y);
  UpdateHashValue(state, std::int32_t(rect.left));
  UpdateHashValue(state, std::int32_t(rect.top));
  UpdateHashValue(state, std::int32_t(rect.width));
  UpdateHashValue(state, std::int32_t(rect.height));
  UpdateHashValue(state, std::int32_t(mVideoSize.x));
  UpdateHashValue(state, std::int32_t(mVideoSize.y));
  mPenAttributes.CalculateHash(state);
  for (const auto& window : mWindows) {
    // Hidden windows are left out, so a change inside one does not alter the hash. The pen style
    // above does count, even when nothing has been written with it.
    if (window && window->GetVisible()) window->CalculateHash(state);
  }
  return state.Result();
}

// Identifies a request by its id, time and format without needing a model. The leading text
// differs from the one in CalculateHash, which keeps the two kinds of hash apart.
kivcore::utility::Guid CaptioningRenderableModel::CalculateRequestHash(const kivcore::utility::Guid& id,
                                                                       const kivmediatypes::TickTime& time,
                                                                       StreamFormat format) {
  HashValueMixerState state;
  UpdateHashText(state, "CaptioningRenderableModel::CalculateRequestHash");
  UpdateHashGuid(state, id);
  UpdateHashValue(state, std::int64_t(time.GetTicks()));
  UpdateHashValue(state, std::uint32_t(format));
  return state.Result();
}

}  // namespace kivcaptioning
