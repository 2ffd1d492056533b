// CEA-708 window layout: which paragraphs share a window, where it stands, how large it is,
// its anchor and its predefined style, and the DefineWindow and SetWindowAttributes bytes.
#include <algorithm>
#include <array>
#include <map>

#include "cea708/Caption708Codes.h"
#include "cea708/Caption708Encoder.h"

namespace kivcaptioning {

namespace {

using Fraction = boost::rational<int>;

constexpr int kGridRows = 15;
constexpr int kAnchorRows = 75;
constexpr int kAnchorColumns = 160;
constexpr int kAnchorColumnsWide = 210;
// A paragraph this many rows or more below the head of a window opens the next window.
constexpr int kWindowRowSpan = 4;

int VWS(const Fraction& value, int scale) { return ValueWithScale(value, scale, true); }

Fraction Clamp01(const Fraction& value) { return std::clamp(value, Fraction(0), Fraction(1)); }

// Where the anchor point stands in the window, by anchor ID: a of its width, b of its height.
struct AnchorPoint {
  Fraction a;
  Fraction b;
};
const std::array<AnchorPoint, 9> kAnchorPoints{{
    {Fraction(0), Fraction(0)},
    {Fraction(1, 2), Fraction(0)},
    {Fraction(1), Fraction(0)},
    {Fraction(0), Fraction(1, 2)},
    {Fraction(1, 2), Fraction(1, 2)},
    {Fraction(1), Fraction(1, 2)},
    {Fraction(0), Fraction(1)},
    {Fraction(1, 2), Fraction(1)},
    {Fraction(1), Fraction(1)},
}};

// The anchor ID a window takes from a paragraph: the nine grid anchors as they are; a free
// positioned, unset or multiple anchor is the window's top-left corner.
std::int32_t WindowAnchorID(ParagraphStyleAttributes::AnchorID anchor) {
  if (anchor >= ParagraphStyleAttributes::kAnchorID_TopLeft &&
      anchor <= ParagraphStyleAttributes::kAnchorID_BottomRight) {
    return anchor;
  }
  return ParagraphStyleAttributes::kAnchorID_TopLeft;
}

// A roll-up window made `depth` lines deep along one axis, within the screen: back from its
// far edge when lines scroll towards the near one (`keepHigh`), else on from its near edge.
void ExtendToDepth(Fraction& low, Fraction& high, int& count, int depth, const Fraction& line, bool keepHigh) {
  if (count >= depth) return;
  if (keepHigh) {
    low = std::max(Fraction(0), high - depth * line);
  } else {
    high = std::min(Fraction(1), low + depth * line);
    low = high - depth * line;
  }
  count = depth;
}

}  // namespace

Position Get708LayoutPosition(const CaptionTextParagraph& paragraph) {
  const Position p = paragraph.GetCaptionPosition();
  return Position(Clamp01(p.GetX()), Clamp01(p.GetY()));
}

void GroupParagraphsIntoWindows(const Caption& caption, std::vector<Caption708ParagraphGroup>& groups) {
  groups.clear();
  std::map<Position, std::shared_ptr<CaptionTextParagraph>> byPosition;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    if (paragraph) byPosition.try_emplace(Get708LayoutPosition(*paragraph), paragraph);
  }
  Fraction headY;
  for (const auto& [position, paragraph] : byPosition) {
    if (groups.empty() || VWS(position.GetY() - headY, kGridRows) >= kWindowRowSpan) {
      groups.emplace_back();
      headY = position.GetY();
    }
    groups.back().push_back(paragraph);
  }
}

int Encode708Window::GetGridColumns() const { return GetCaptionColumns(kStreamFormat_708_Any, mWideScreen); }

Fraction Encode708Window::GetRightEdge() const {
  return std::min(Fraction(1), mPosition.GetX() + Fraction(mColumns - 1, GetGridColumns()));
}

Fraction Encode708Window::GetBottomEdge() const {
  return std::min(Fraction(1), mPosition.GetY() + Fraction(mRows - 1, kGridRows));
}

bool Encode708Window::SetUpFromCaption(const Caption& caption, const Caption708ParagraphGroup& group, bool wide) {
  if (caption.IsEmpty(false)) return false;
  mWideScreen = wide;
  if (const auto first = caption.GetCaptionTextParagraph(0)) {
    const ParagraphStyleAttributes style = first->GetParagraphStyleAttributes();
    mPrintDirection = style.GetPrintDirection();
    mScrollDirection = style.GetScrollDirection();
    mAnchorID = WindowAnchorID(style.GetAnchorID());
    mBorderType = style.GetBorderType();
    mFillColor = style.GetFillColor();
  }
  mJustification = 0;  // text is placed by pen locations
  mVisible = caption.GetCaptionType() != kCaptionType_PopOn;
  ComputeGeometry(caption, group);
  ComputeAnchorPoint();

  const bool plain = mBorderType == ParagraphStyleAttributes::kBorderType_None;
  mNeedsWindowAttributes = false;
  if (plain && mPrintDirection == kPrintDirection_LeftToRight && mScrollDirection == kScrollDirection_BottomToTop &&
      mFillColor == kCaptioningColor_Black) {
    mWindowStyle = 1;
  } else if (plain && mPrintDirection == kPrintDirection_LeftToRight &&
             mScrollDirection == kScrollDirection_BottomToTop && mFillColor == kCaptioningColor_Transparent) {
    mWindowStyle = 2;
  } else if (plain && mPrintDirection == kPrintDirection_TopToBottom &&
             mScrollDirection == kScrollDirection_RightToLeft && mFillColor == kCaptioningColor_Black) {
    mWindowStyle = 7;
  } else {
    mWindowStyle = 2;
    mNeedsWindowAttributes = true;
  }
  mPenStyle = 1;
  return true;
}

void Encode708Window::ComputeGeometry(const Caption& caption, const Caption708ParagraphGroup& group) {
  const int columnsOfGrid = GetGridColumns();
  const Fraction column(1, columnsOfGrid);
  const Fraction row(1, kGridRows);
  Fraction top(1), bottom(0), left(1), right(0);
  for (const auto& paragraph : group) {
    if (!paragraph) continue;
    const Position p = Get708LayoutPosition(*paragraph);
    const int n = paragraph->GetParagraphTextLength();
    const Fraction x = p.GetX(), y = p.GetY();
    Fraction l = x, r = x + n * column, t = y, b = y + row;
    switch (mPrintDirection) {
      case kPrintDirection_RightToLeft:
        l = x - (n - 1) * column;
        r = x + column;
        break;
      case kPrintDirection_TopToBottom:
        r = x + column;
        b = y + n * row;
        break;
      case kPrintDirection_BottomToTop:
        r = x + column;
        t = y - (n - 1) * row;
        break;
      default:
        break;
    }
    top = std::min(top, t);
    left = std::min(left, l);
    bottom = std::max(bottom, b);
    right = std::max(right, r);
  }
  int rows = VWS(bottom - top, kGridRows);
  int columns = VWS(right - left, columnsOfGrid);
  const bool horizontal =
      mPrintDirection == kPrintDirection_LeftToRight || mPrintDirection == kPrintDirection_RightToLeft;

  const CaptionType type = caption.GetCaptionType();
  if (!IsRollUp(type)) {
    // Pop-on and paint-on windows reach to the screen edge where their lines start.
    if (horizontal) {
      left = 0;
      columns = VWS(right, columnsOfGrid);
    } else {
      top = 0;
      rows = VWS(bottom, kGridRows);
    }
  } else {
    // A roll-up window is as deep as its roll-up, and spans the screen along its lines.
    const int depth = type - kCaptionType_RollUp2 + 2;
    switch (mScrollDirection) {
      case kScrollDirection_BottomToTop:
        ExtendToDepth(top, bottom, rows, depth, row, true);
        break;
      case kScrollDirection_TopToBottom:
        ExtendToDepth(top, bottom, rows, depth, row, false);
        break;
      case kScrollDirection_RightToLeft:
        ExtendToDepth(left, right, columns, depth, column, true);
        break;
      case kScrollDirection_LeftToRight:
        ExtendToDepth(left, right, columns, depth, column, false);
        break;
      default:
        break;
    }
    if (horizontal) {
      left = 0;
      columns = columnsOfGrid;
    } else {
      top = 0;
      rows = kGridRows;
    }
  }
  // A window has at least one cell: a count of 0 would be written as the largest.
  mRows = std::clamp(rows, 1, kGridRows);
  mColumns = std::clamp(columns, 1, columnsOfGrid);
  mPosition = Position(left, top);
}

void Encode708Window::ComputeAnchorPoint() {
  Fraction a(0), b(0), x(0), y(0);
  if (mAnchorID >= 0 && mAnchorID < static_cast<std::int32_t>(kAnchorPoints.size())) {
    a = kAnchorPoints[static_cast<std::size_t>(mAnchorID)].a;
    b = kAnchorPoints[static_cast<std::size_t>(mAnchorID)].b;
    x = mPosition.GetX();
    y = mPosition.GetY();
  }
  const Fraction pointX = x + a * Fraction(mColumns, GetGridColumns());
  const Fraction pointY = y + b * Fraction(mRows, kGridRows);
  mAnchorHorizontal = static_cast<std::uint8_t>(VWS(pointX, mWideScreen ? kAnchorColumnsWide : kAnchorColumns));
  mAnchorVertical = static_cast<std::uint8_t>(VWS(pointY, kAnchorRows));
}

void Encode708Window::AppendWindowCommands(BinaryData& out) const {
  if (mWindowID < 0) return;
  Caption708DefineWindow define;
  define.window = mWindowID;
  define.visible = mVisible;
  define.anchorVertical = mAnchorVertical;
  define.anchorHorizontal = mAnchorHorizontal;
  define.anchorPoint = static_cast<std::uint8_t>(mAnchorID);
  define.rowCount = mRows;
  define.columnCount = mColumns;
  define.windowStyle = mWindowStyle;
  define.penStyle = mPenStyle;
  const auto defineBytes = define.ToBytes();
  out.insert(out.end(), defineBytes.begin(), defineBytes.end());
  if (!mNeedsWindowAttributes) return;

  Caption708SetWindowAttributes attributes;
  attributes.fill = Caption708Color::FromByte(GetColorByte(mFillColor));
  attributes.borderType = static_cast<std::uint8_t>(mBorderType);
  attributes.border = Caption708Color::FromByte(GetColorByte(mBorderColor) & 0x3F);
  attributes.wordWrap = true;
  attributes.printDirection = static_cast<std::uint8_t>(mPrintDirection);
  attributes.scrollDirection = static_cast<std::uint8_t>(mScrollDirection);
  attributes.justify = static_cast<std::uint8_t>(mJustification);
  const auto attributeBytes = attributes.ToBytes();
  out.insert(out.end(), attributeBytes.begin(), attributeBytes.end());
}

}  // namespace kivcaptioning
