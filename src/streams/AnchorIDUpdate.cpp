// Grid rows of imported captions become free-positioned blocks with a text alignment.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningData.h"
#include "streams/CaptioningFeatures.h"

namespace kivcaptioning {

namespace {

using ParagraphPtr = std::shared_ptr<CaptionTextParagraph>;
using Paragraphs = std::vector<ParagraphPtr>;
using Alignment = ParagraphStyleAttributes::TextAlignmentType;

// One paragraph with its place on the character grid. The shared pointer keeps the paragraph alive
// after it has been removed from its caption.
struct GridLine {
  ParagraphPtr paragraph;
  int row = 0;
  int column = 0;
  int length = 0;
};

GridLine LineOf(const ParagraphPtr& paragraph, StreamFormat format, int columns, int rows) {
  GridLine line{paragraph, 0, 0, paragraph->GetParagraphTextLength()};
  paragraph->GetCaptionRowAndColumn(format, columns, rows, line.row, line.column);
  return line;
}

// Centred on the grid, give or take a column on either side.
bool IsCentredOnGrid(const GridLine& line, int columns) {
  // The expression is the right margin minus the left margin. With 32 columns and a length of 10,
  // column 11 gives 0, columns 10 and 12 give 2 and -2 and still pass, and column 13 gives -4 and
  // fails. The 64-bit arithmetic keeps odd columns or lengths from overflowing.
  return std::abs(static_cast<long long>(columns) - line.length - 2LL * line.column) <= 2;
}

// Without an alignment the paragraph keeps its stored one, but the anchor is set to
// free-positioned either way.
void SetStyle(CaptionTextParagraph& paragraph, std::optional<Alignment> alignment) {
  ParagraphStyleAttributes style = paragraph.GetParagraphStyleAttributes();
  if (alignment) style.SetTextAlignment(*alignment);
  style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_FreePositioned);
  paragraph.SetParagraphStyleAttributes(style);
}

// Lines in row order. Returns false when the block shares no alignment.
bool JudgeBlock(std::vector<GridLine> lines, StreamFormat format, int columns, Alignment& alignment, int& minColumn) {
  // `lines` must not be empty, as its front is the reference. It is taken by value so that sorting
  // by length leaves the caller's row order, which the merge depends on, untouched.
  const bool longestFirst = kivappsupport::feature::IsFeatureEnabled(kFeature_CenterJustifiedCaptions);
  // Equal lengths keep their row order, so the result does not depend on the sort.
  if (longestFirst) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const GridLine& a, const GridLine& b) { return a.length > b.length; });
  }
  bool allLeft = true, allRight = true, centred = true;
  minColumn = columns;
  const int refStart = lines.front().column;
  const int refEnd = lines.front().column + lines.front().length;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const GridLine& line = lines[i];
    // For these formats the stored alignments decide, and all lines must agree; the grid columns
    // then serve only for minColumn.
    if (IsOpenEBUSubtitling(format)) {
      const Alignment stored = line.paragraph->GetParagraphStyleAttributes().GetTextAlignment();
      allLeft = allLeft && stored == ParagraphStyleAttributes::kTextAlignment_Left;
      allRight = allRight && stored == ParagraphStyleAttributes::kTextAlignment_Right;
      centred = centred && stored == ParagraphStyleAttributes::kTextAlignment_Center;
    } else {
      allLeft = allLeft && line.column == refStart;
      allRight = allRight && line.column + line.length == refEnd;
      // With the feature on, the longest line is taken as centred without a test, and only the
      // shorter ones must sit in the middle of the grid.
      centred = centred && ((longestFirst && i == 0) || IsCentredOnGrid(line, columns));
    }
    minColumn = std::min(minColumn, line.column);
  }
  if (!allLeft && !allRight && !centred) return false;
  // Several flags can hold at once, and centred wins: two lines of length 10 at column 11 of 32
  // share both edges and are also centred.
  alignment = centred    ? ParagraphStyleAttributes::kTextAlignment_Center
              : allRight ? ParagraphStyleAttributes::kTextAlignment_Right
                         : ParagraphStyleAttributes::kTextAlignment_Left;
  return true;
}

void UpdateBlock(Caption& caption, const Paragraphs& block, StreamFormat format, int columns, int rows) {
  std::vector<GridLine> lines;
  lines.reserve(block.size());
  for (const auto& paragraph : block) lines.push_back(LineOf(paragraph, format, columns, rows));
  std::stable_sort(lines.begin(), lines.end(), [](const GridLine& a, const GridLine& b) { return a.row < b.row; });

  Alignment alignment = ParagraphStyleAttributes::kTextAlignment_Left;
  int minColumn = columns;
  // A block of one line is never judged as a block; it goes to the loop below, as does a block
  // without a common alignment.
  if (lines.size() >= 2 && JudgeBlock(lines, format, columns, alignment, minColumn)) {
    CaptionTextParagraph& target = *lines.front().paragraph;
    // The topmost line takes in the others in row order, so the order of the text depends on the
    // sort above. Each is appended before it leaves the caption.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      target.AppendParagraph(*lines[i].paragraph);
      caption.RemoveCaptionTextParagraph(lines[i].paragraph);
    }
    Position position = target.GetCaptionPosition();
    // Only X moves, to the leftmost column as a fraction of the width: column 8 of 32 gives 1/4. Y
    // stays that of the topmost line.
    position.SetX(boost::rational<int>(minColumn, columns));
    target.SetCaptionPosition(position);
    SetStyle(target, alignment);
    return;
  }
  // Each line alone, on the grid (EBU lines too); a line that shows none keeps its own.
  for (const GridLine& line : lines) {
    std::optional<Alignment> own;
    // Centring is tested first, so a line that fills the width, column 0 and length 32 of 32,
    // counts as centred and not as left.
    if (IsCentredOnGrid(line, columns)) {
      own = ParagraphStyleAttributes::kTextAlignment_Center;
    } else if (line.column == 0) {
      own = ParagraphStyleAttributes::kTextAlignment_Left;
    } else if (line.column + line.length == columns) {
      own = ParagraphStyleAttributes::kTextAlignment_Right;
    }
    SetStyle(*line.paragraph, own);
  }
}

}  // namespace

// The key of a block is the row of its first paragraph. With a line height of 1, rows 10, 11 and
// 13 give block 10 with two paragraphs and block 13 with one. Paragraphs are compared in the order
// given, so one that steps back a row does not continue the block.
std::map<int, Paragraphs> GroupParagraphsByRows(const CaptioningMetadata& metadata, const Paragraphs& paragraphs,
                                                const StreamFormat& format, int columns) {
  const int rows = IsOpenEBUSubtitling(format) ? metadata.GetMaxNumberOfRow() : GetCaptionRows(format);
  std::map<int, Paragraphs> blocks;
  bool first = true;
  int referenceHeight = 0;
  int key = 0;
  int previousRow = 0;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph) continue;
    int row = 0, column = 0;
    paragraph->GetCaptionRowAndColumn(format, columns, rows, row, column);
    // This call must come before the line height is read below, and it changes the paragraph
    // itself.
    paragraph->UpdateLineWidthAndHeightFromText(format, columns, rows);
    if (first) {
      // The first paragraph's height is the reference for the whole caption; a paragraph of
      // another height always fails `follows`.
      referenceHeight = paragraph->GetParagraphLineHeight();
      key = row;
      first = false;
    }
    const auto block = blocks.find(key);
    const bool follows = paragraph->GetParagraphLineHeight() == referenceHeight &&
                         static_cast<long long>(row) == static_cast<long long>(previousRow) + referenceHeight;
    if (block != blocks.end() && !block->second.empty() && !follows) key = row;
    // If an earlier block already has this key, the paragraph joins it, so rows 5, 9, 5 give two
    // blocks.
    blocks[key].push_back(paragraph);
    previousRow = row;
  }
  return blocks;
}

void UpdateAnchorIDs(const StreamFormat& format, const std::shared_ptr<CaptionList>& list) {
  // These two formats, like a null list, leave the captions as they are.
  if (!list || format == kStreamFormat_Open || format == kStreamFormat_Undefined) return;
  const int columns = GetCaptionColumns(format, list->GetIsWideScreen());
  const int rows = GetCaptionRows(format);
  const CaptioningMetadata metadata = list->GetMetadata();
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  for (const auto& caption : captions) {
    if (!caption) continue;
    const auto blocks = GroupParagraphsByRows(metadata, caption->GetCaptionTextParagraphs(), format, columns);
    // The blocks hold their own pointers, so UpdateBlock can remove paragraphs from the caption
    // while this loop runs.
    for (const auto& [row, block] : blocks) UpdateBlock(*caption, block, format, columns, rows);
  }
}

}  // namespace kivcaptioning
