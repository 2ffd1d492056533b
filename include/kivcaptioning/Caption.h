#pragma once
// One timed caption: the paragraphs shown together from a begin to an end time, its
// caption type and, for timed-text captions, its region.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/RegionDisplayAlignment.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivcore/KivString.h"
#include "kivcore/Memory.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class CaptionFormatInfo;

class KIVCAPTIONING_API Caption {
 public:
  using ParagraphPtr = std::shared_ptr<CaptionTextParagraph>;
  using ParagraphList = std::vector<ParagraphPtr>;
  // What a caption keeps its paragraphs in: a caption holds a few, and the list comes from
  // the small-block pools, which the general heap would make dearer to fill and to free.
  using ParagraphStore = std::vector<ParagraphPtr, kivcore::allocator::STLAllocator<ParagraphPtr>>;

  Caption() = default;
  // A caption of one paragraph with one empty span, styled like the end of previous (its
  // last span and paragraph, region and type), or with the default look without one.
  // Raises boost::bad_rational for 0 rows or columns.
  Caption(const kivmediatypes::TickTime& begin, const kivmediatypes::TickTime& end,
          const std::shared_ptr<Caption>& previous, StreamFormat format, int columns, int rows);
  // Deep copies: new paragraph and span objects, null entries skipped.
  Caption(const Caption& other);
  Caption& operator=(const Caption& other);
  ~Caption() = default;

  // Paragraph list.
  void AppendCaptionTextParagraph(const ParagraphPtr& paragraph);
  // For builders that hand the paragraph over: no count is taken and dropped.
  void AppendCaptionTextParagraph(ParagraphPtr&& paragraph) { mCaptionTextParagraphs.push_back(std::move(paragraph)); }
  // Room for `count` paragraphs, for builders that know how many they will append.
  void ReserveCaptionTextParagraphs(std::size_t count) { mCaptionTextParagraphs.reserve(count); }
  // An index equal to the count appends; a larger one does nothing.
  void InsertCaptionTextParagraph(std::size_t index, const ParagraphPtr& paragraph);
  void RemoveCaptionTextParagraph(const ParagraphPtr& paragraph);
  ParagraphPtr GetCaptionTextParagraph(std::size_t index) const;
  ParagraphPtr GetLastCaptionTextParagraph() const;
  ParagraphList GetCaptionTextParagraphs() const {
    return ParagraphList(mCaptionTextParagraphs.begin(), mCaptionTextParagraphs.end());
  }
  void GetCaptionTextParagraphs(ParagraphList& paragraphs) const;
  // The list itself, null entries included, to read without counting references.
  const ParagraphStore& CaptionTextParagraphs() const noexcept { return mCaptionTextParagraphs; }
  std::size_t GetNumParagraphs() const { return mCaptionTextParagraphs.size(); }
  // The index counts only the non-null entries before the paragraph.
  bool GetParagraphIndex(const ParagraphPtr& paragraph, std::size_t& index) const;
  // The paragraph holding a position of the caption text (each paragraph is followed by
  // one separator position); index is not written when there is none.
  ParagraphPtr GetCaptionTextParagraphByPosition(std::size_t textPosition, std::size_t& index) const;
  void AddMissingSpans();
  void PackCaptionSpansWithMatchingStyle();
  void UpdateLineWidthAndHeightFromText(StreamFormat format, int columns, int rows);

  // Times, type and region.
  kivmediatypes::TickTime GetBeginTime() const { return mBeginTime; }
  void SetBeginTime(const kivmediatypes::TickTime& time) { mBeginTime = time; }
  kivmediatypes::TickTime GetEndTime() const { return mEndTime; }
  void SetEndTime(const kivmediatypes::TickTime& time) { mEndTime = time; }
  // The unset time when end is before begin.
  kivmediatypes::TickTime GetDuration() const;
  CaptionType GetCaptionType() const { return mCaptionType; }
  void SetCaptionType(CaptionType type) { mCaptionType = type; }
  // False when the area has no positive width and height.
  bool GetRegionArea(kivcore::geom::RectT<float>& area, bool& inPercent) const;
  void SetRegionArea(const kivcore::geom::RectT<float>& area, bool inPercent);
  RegionDisplayAlignment GetRegionDisplayAlignment() const { return mRegionDisplayAlignment; }
  void SetRegionDisplayAlignment(RegionDisplayAlignment alignment) { mRegionDisplayAlignment = alignment; }
  bool GetReferencedRegionID(kivcore::UTF16String& id) const;
  void SetReferencedRegionID(const kivcore::UTF16String& id) { mReferencedRegionID = id; }

  // Text and comparison.
  void GetCaptionText(kivcore::UTF16String& text, bool lineBreaks) const;
  bool IsEmpty(bool checkText) const;
  bool HasLineWidth() const;
  // Paragraph content only: times, type and region are not compared.
  bool HasSameContent(const std::shared_ptr<Caption>& other) const;
  // index is the caption's place in its list; region fields never enter the hash.
  kivcore::utility::Guid CalculateHash(std::size_t index, bool withTimes) const;

  // Placement: anchors to positions.
  // True when an anchored paragraph's position changed.
  bool UpdatePositionsFromAnchorID(int columns, int rows, StreamFormat format);
  void SetAnchorID(ParagraphStyleAttributes::AnchorID anchor, int columns, int rows, StreamFormat format);
  void SetTextAlignment(ParagraphStyleAttributes::TextAlignmentType alignment, int columns, int rows,
                        StreamFormat format);
  // SIZE_MAX for both when there is no paragraph at the index.
  void GetTextBlock(std::size_t index, int rows, std::size_t& first, std::size_t& last) const;
  void GetTextBlockRect(std::size_t index, int columns, int rows, kivcore::geom::RectT<int>& rect,
                        std::size_t& last) const;
  void MoveParagraphsVertically(std::size_t first, std::size_t last, bool down, int distance, int rows);
  void MoveClosedParagraphsVertically(int rows, int firstRow, int lastRow, int delta,
                                      ParagraphStyleAttributes::AnchorID anchor, StreamFormat format);

  // Anchor detection: positions to anchors, and block alignment.
  void UpdateAnchorIDFromPosition(int columns, int rows, StreamFormat format);
  bool GetBlockTextAlignment(int columns, int rows, ParagraphStyleAttributes::TextAlignmentType& alignment) const;
  int GetHorizontalAlignPositionForBlock(std::size_t index, ParagraphStyleAttributes::TextAlignmentType alignment,
                                         int columns, int rows) const;
  void AlignFreePositionedText(std::size_t index, ParagraphStyleAttributes::TextAlignmentType alignment,
                               int alignColumn, int columns);
  void UpdateDefaultPositions(int columns, int rows, StreamFormat format);

  // Styling of every span; each ends by packing spans whose styles became equal.
  void SetForegroundColor(CaptioningColor color, bool keepAlpha);
  void SetBackgroundColor(CaptioningColor color, bool keepAlpha);
  void SetForegroundOpacity(float opacity);
  void SetBackgroundOpacity(float opacity);
  void SetForegroundEdgeColor(CaptioningColor color, bool keepAlpha, float width);
  void SetForegroundEdgeOpacity(float opacity, const CaptioningColor& defaultColor, float width);
  void SetTextEdgeWidth(float width, const CaptioningColor& color);
  void SetBold(bool bold);
  void SetItalic(bool italic);
  void SetUnderlined(bool underlined);
  void SetFontFamily(const kivcore::UTF16String& name);
  // Sets size (above 0) or scales by factor (above 0), then restacks each block from its anchor.
  void SetFontSize(StreamFormat format, float size, float factor, int columns, int rows);
  // A closed-grid layout in pixels of the frame; no change for 'OPEN' or a zero size.
  void SetOpenCaptionFontSizes(StreamFormat format, int columns, int rows, int frameWidth, int frameHeight);
  // Legal colours of the target, and no open-caption edges or fonts on a closed target.
  void UpdateStyles(StreamFormat from, StreamFormat to);
  void SetSRTAndVTTDefaultStyle(bool clearBoundingBoxes);

  // Regions and rebasing. A zero-sized target raises boost::bad_rational before anything
  // changes.
  void SetPositionsFromTextAlignment(const kivcore::geom::RectT<int>& frame, StreamFormat format, int width,
                                     int height);
  void LimitTextToRegion(int columns, int rows, StreamFormat format);
  void RebaseClosedPositions(StreamFormat from, int fromColumns, int fromRows, StreamFormat to, int toColumns,
                             int toRows);
  // A zero source size leaves the caption as it is.
  void RebaseOpenPositions(int fromWidth, int fromHeight, int toWidth, int toHeight);
  void RebaseOpenToClosedPositions(int fromWidth, int fromHeight, StreamFormat to, int toColumns, int toRows);

  // Selection format. A selection is (start, end) in text positions; (0, SIZE_MAX) is the
  // whole caption and start == end a caret, read as the character before it.
  void GetFormatInfo(std::shared_ptr<CaptionFormatInfo>& info, const std::pair<std::size_t, std::size_t>& selection,
                     int columns, int rows, bool first) const;
  void GetLastSpanSelection(std::pair<std::size_t, std::size_t>& selection) const;
  void GetSelectionPositioningInfo(const std::pair<std::size_t, std::size_t>& selection, int columns, int rows,
                                   kivcore::geom::RectT<int>& rect) const;

 private:
  ParagraphStore mCaptionTextParagraphs;
  kivmediatypes::TickTime mBeginTime = kivmediatypes::kTickTime_Invalid;
  kivmediatypes::TickTime mEndTime = kivmediatypes::kTickTime_Invalid;
  CaptionType mCaptionType = kCaptionType_PopOn;
  kivcore::geom::RectT<float> mRegionArea;
  bool mRegionAreaInPercent = false;
  RegionDisplayAlignment mRegionDisplayAlignment = kRegionDisplayAlignment_Unset;
  kivcore::UTF16String mReferencedRegionID;
};

}  // namespace kivcaptioning
