// CEA-708 pen and text: the pen the decoder holds, the pen commands sent when it changes,
// the colour byte, and caption text as CEA-708 character codes cut into chunks of a frame.
#include <algorithm>
#include <array>

#include "cea708/Caption708Codes.h"
#include "cea708/Caption708Encoder.h"
#include "kivcore/Numeric.h"

namespace kivcaptioning {

namespace {

using Fraction = boost::rational<int>;

// The caption grid has 15 rows, so one row is 1/15 of the screen height. Pen locations, pen steps
// and new lines all count in this unit.
constexpr int kGridRows = 15;
// A command chunk, its ETX included, never holds more than this.
constexpr std::size_t kMaxCommandChunk = 20;

// A colour level 0 to 3: c x 3 in single precision, rounded in double precision.
std::uint8_t ColorLevel(float component) {
  // A component of 0.5 scales to 1.5, becomes 2.0 after the added half and truncates to level 2;
  // one of 0.1 gives 0.3, then 0.8, and so level 0. The clamp keeps components outside 0 to 1
  // within the two bits of a level.
  const float scaled = component * 3.0f;
  return static_cast<std::uint8_t>(std::clamp(kivcore::numeric::TruncateToInt<int>(double{scaled} + 0.5), 0, 3));
}

// Alpha is matched exactly against the two named values; with any other alpha the opacity stays as
// a new Caption708Color has it.
Caption708Color ColorOf(const CaptioningColor& color) {
  Caption708Color out;
  out.red = ColorLevel(color.Red());
  out.green = ColorLevel(color.Green());
  out.blue = ColorLevel(color.Blue());
  // Flashing has the alpha of opaque, so it is never written.
  if (color.Alpha() == kAlphaValue_Translucent) {
    out.opacity = Caption708Color::Opacity::kTranslucent;
  } else if (color.Alpha() == kAlphaValue_Transparent) {
    out.opacity = Caption708Color::Opacity::kTransparent;
  }
  return out;
}

// The levels alone: edge and border colours carry no opacity.
Caption708Color LevelsOf(const CaptioningColor& color) {
  // ColorOf may have set an opacity from the alpha, so it is overwritten here; otherwise a
  // transparent edge would put opacity bits into the byte.
  Caption708Color out = ColorOf(color);
  out.opacity = Caption708Color::Opacity::kSolid;
  return out;
}

// The array size is deduced, so commands of different lengths all go through this one helper.
template <std::size_t N>
void AppendBytes(BinaryData& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// All three colours must be transparent. WriteGroupText then sends transparent spaces in place of
// the characters and leaves the pen colours out.
bool IsInvisible(const Encode708Pen& pen) {
  return pen.mBackgroundColor == kCaptioningColor_Transparent && pen.mForegroundColor == kCaptioningColor_Transparent &&
         pen.mEdgeColor == kCaptioningColor_Transparent;
}

int GridColumns(bool wide) { return GetCaptionColumns(kStreamFormat_708_Any, wide); }

// The comparison stops at the end of the text, so a cut-off "[CC" simply does not match. The
// position must not lie beyond the end of the text, or compare throws.
bool StartsCCIcon(const kivcore::UTF16String& text, std::size_t position) {
  return text.compare(position, 4, u"[CC]") == 0;
}

}  // namespace

std::uint8_t GetColorByte(const CaptioningColor& color) { return ColorOf(color).ToByte(); }

// The index in the array is the font style number that goes out in SetPenAttributes, so the order
// of the families must not change.
std::int32_t GetFontStyleFromName(const kivcore::UTF16String& name) {
  const std::array<const kivcore::UTF16String*, 8> families{
      &TextSpanAttributes::kFontFamily_Default,
      &TextSpanAttributes::kFontFamily_MonospacedWithSerifs,
      &TextSpanAttributes::kFontFamily_ProportionalWithSerifs,
      &TextSpanAttributes::kFontFamily_MonospacedWithoutSerifs,
      &TextSpanAttributes::kFontFamily_ProportionalWithoutSerifs,
      &TextSpanAttributes::kFontFamily_Casual,
      &TextSpanAttributes::kFontFamily_Cursive,
      &TextSpanAttributes::kFontFamily_SmallCapitals,
  };
  for (std::size_t style = 0; style < families.size(); ++style) {
    if (*families[style] == name) return static_cast<std::int32_t>(style);
  }
  return 0;
}

// The position is left at its default and must be set by the caller. Font size becomes one of
// three pen sizes: below 40 gives 0, exactly 40 gives 1, above 40 gives 2.
Encode708Pen::Encode708Pen(const TextSpanAttributes& style)
    : mItalic(style.IsItalicized()),
      mUnderline(style.IsUnderlined()),
      mBackgroundColor(style.GetBackgroundColor()),
      mForegroundColor(style.GetForegroundColor()),
      mEdgeColor(style.GetForegroundEdgeColor()),
      mFontStyle(GetFontStyleFromName(style.GetFontName())),
      mPenSize(style.GetFontSize() < 40.0f    ? 0
               : style.GetFontSize() == 40.0f ? 1
                                              : 2),
      mTextTag(style.GetTextTag()),
      mTextOffset(style.GetTextOffset()),
      mEdgeType(style.GetTextEdge()) {}

// The style number is not read: each value gives white on black without an edge, and the other
// fields keep their defaults from the class.
Encode708Pen::Encode708Pen(std::uint8_t)
    : mBackgroundColor(kCaptioningColor_Black),
      mForegroundColor(kCaptioningColor_White),
      mEdgeColor(kCaptioningColor_Transparent) {}

// Colours and position are left out because each has its own command; a change of colour alone
// must not resend the attributes.
bool Encode708Pen::SameAttributes(const Encode708Pen& other) const {
  return mFontStyle == other.mFontStyle && mPenSize == other.mPenSize && mTextOffset == other.mTextOffset &&
         mItalic == other.mItalic && mUnderline == other.mUnderline && mEdgeType == other.mEdgeType &&
         mTextTag == other.mTextTag;
}

bool Encode708Pen::SameColors(const Encode708Pen& other) const {
  return mForegroundColor == other.mForegroundColor && mBackgroundColor == other.mBackgroundColor &&
         mEdgeColor == other.mEdgeColor;
}

// Appends to what the buffer already holds, in the order attributes, colours, location; with all
// three flags false it adds nothing.
void AppendPenCommands(const Encode708Pen& pen, const Position& windowPosition, bool attributes, bool colors,
                       bool location, bool wide, int windowColumns, int windowRows, BinaryData& out) {
  if (attributes) {
    Caption708SetPenAttributes spa;
    spa.textTag = static_cast<std::uint8_t>(pen.mTextTag);
    spa.offset = static_cast<std::uint8_t>(pen.mTextOffset);
    spa.penSize = static_cast<std::uint8_t>(pen.mPenSize);
    spa.italic = pen.mItalic;
    spa.underline = pen.mUnderline;
    spa.edgeType = static_cast<std::uint8_t>(pen.mEdgeType);
    spa.fontStyle = static_cast<std::uint8_t>(pen.mFontStyle);
    AppendBytes(out, spa.ToBytes());
  }
  if (colors) {
    AppendBytes(out, Caption708SetPenColor{ColorOf(pen.mForegroundColor), ColorOf(pen.mBackgroundColor),
                                           LevelsOf(pen.mEdgeColor)}
                         .ToBytes());
  }
  // A pen at y 12/15 in a window at y 10/15 is 2/15 below it, which is row 2; in a window of two
  // rows it is held to row 1.
  if (location) {
    // Held inside the window; a pen left of or above it goes to its first column or row.
    const int row = std::clamp(ValueWithScale(pen.mPosition.GetY() - windowPosition.GetY(), kGridRows, true), 0,
                               std::max(windowRows - 1, 0));
    // The inner max keeps the upper bound at 0 or more for a window of no columns, since
    // std::clamp needs its bounds in order.
    const int column = std::clamp(ValueWithScale(pen.mPosition.GetX() - windowPosition.GetX(), GridColumns(wide), true),
                                  0, std::max(windowColumns - 1, 0));
    AppendBytes(out,
                Caption708SetPenLocation{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}.ToBytes());
  }
}

bool IsG2Character(kivcore::UTF16Char character) {
  std::uint8_t code = 0;
  return GetCaption708G2Code(character, code);
}

// The icon test comes first because '[' is also a plain character and would otherwise be written
// as such. A character takes one to three bytes in the buffer, or none.
std::size_t AppendCharacter(const kivcore::UTF16String& text, std::size_t position, BinaryData& out) {
  const kivcore::UTF16Char c = text[position];
  std::uint8_t g2 = 0;
  if (c == u'[' && StartsCCIcon(text, position)) {
    out.insert(out.end(), {kCaption708_EXT1, kCaption708_G3CCIcon});
    return position + 4;
  }
  if (c < 0x20) {
    // A C0 code would be a decoder command (0x0C clears the window, 0x11 takes the next
    // byte as its parameter): such text is not written.
  } else if (c < 0x7F) {
    out.push_back(static_cast<std::uint8_t>(c));
  } else if (c == kCaption708MusicNote) {
    out.push_back(0x7F);
  } else if (c >= 0xA0 && c <= 0xFF) {
    out.push_back(static_cast<std::uint8_t>(c));
  } else if (GetCaption708G2Code(c, g2)) {
    out.insert(out.end(), {kCaption708_EXT1, g2});
  } else {
    // The fallback carries the 16-bit value with its high byte first: U+4E2D goes out as P16,
    // 0x4E, 0x2D.
    out.insert(out.end(), {kCaption708_P16, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c & 0xFF)});
  }
  // The position moves on even when nothing was written, so a caller's loop over the text comes to
  // its end.
  return position + 1;
}

// Window set pen movement.

void Encode708WindowSet::ResetPen() {
  // A new pen starts at the window's top-left corner with the window's predefined style. Without a
  // current window the old pen stays.
  const Encode708Window* window = GetCurrentWindow();
  if (!window) return;
  mPen = new Encode708Pen(window->mPenStyle);
  mPen->mPosition = window->mPosition;
}

// Follows in exact fractions where the decoder's pen stands after text: five characters on a
// 32-column grid move it by 5/32. It is held to the window's last cell, so ten characters from the
// left edge of a ten-column window end at 9/32, not 10/32.
void Encode708WindowSet::StepPen(int characters) {
  const Encode708Window* window = GetCurrentWindow();
  if (!window || !mPen) return;
  const Fraction x = mPen->mPosition.GetX(), y = mPen->mPosition.GetY();
  const Fraction across(characters, window->GetGridColumns());
  const Fraction down(characters, kGridRows);
  switch (window->mPrintDirection) {
    case kPrintDirection_LeftToRight:
      mPen->mPosition.SetX(std::min(x + across, window->GetRightEdge()));
      break;
    case kPrintDirection_RightToLeft:
      mPen->mPosition.SetX(std::max(x - across, window->mPosition.GetX()));
      break;
    case kPrintDirection_TopToBottom:
      mPen->mPosition.SetY(std::min(y + down, window->GetBottomEdge()));
      break;
    case kPrintDirection_BottomToTop:
      mPen->mPosition.SetY(std::max(y - down, window->mPosition.GetY()));
      break;
    default:
      break;
  }
}

// In a window at y 12/15 with three rows the bottom edge is 14/15: a pen at 12/15 goes to 13/15,
// while one at 14/15 keeps its row.
void Encode708WindowSet::NewLine() {
  const Encode708Window* window = GetCurrentWindow();
  if (!window || !mPen) return;
  const Fraction row(1, kGridRows);
  const Fraction y = mPen->mPosition.GetY();
  const bool horizontal =
      window->mPrintDirection == kPrintDirection_LeftToRight || window->mPrintDirection == kPrintDirection_RightToLeft;
  mPen->mPosition.SetX(window->mPosition.GetX());
  // Lines that scroll downwards are written upwards, so the pen moves up a row unless that would
  // leave the window.
  if (horizontal && window->mScrollDirection == kScrollDirection_TopToBottom) {
    if (y - row >= window->mPosition.GetY()) mPen->mPosition.SetY(y - row);
  } else if (!horizontal || window->mScrollDirection == kScrollDirection_BottomToTop) {
    // As a decoder's carriage return: the next row down, or the same when it is the last and
    // the window scrolls.
    if (y + row <= window->GetBottomEdge()) mPen->mPosition.SetY(y + row);
  }
}

// Text.

std::size_t Caption708Encoder::GetTextBudget() const {
  // One chunk with its ETX stays within a command chunk and within one block of a frame.
  return std::min(kMaxCommandChunk, GetBlockRoom()) - 1;
}

// Gathers character codes behind the prefix and sends a chunk whenever the next code would not
// fit. Each chunk takes one frame of the command clock, so long text spreads over several frames.
void Caption708Encoder::WriteSpanText(const BinaryData& prefix, const kivcore::UTF16String& text, bool spacesOnly,
                                      Caption708CommandMap& commands) {
  const std::size_t budget = GetTextBudget();
  if (text.empty() || budget == 0) return;
  BinaryData chunk = prefix;
  BinaryData code;
  // An empty chunk is not sent, so no frame is spent on a lone ETX.
  const auto flush = [&] {
    if (chunk.empty()) return;
    chunk.push_back(kCaption708_ETX);
    EmitCommand(chunk, commands);
    chunk.clear();
  };
  std::size_t position = 0;
  while (position < text.size()) {
    code.clear();
    if (spacesOnly) {
      // Each UTF-16 unit becomes one two-byte space, so "[CC]" takes four spaces here and not one
      // icon.
      code.insert(code.end(), {kCaption708_EXT1, 0x20});  // transparent space
      ++position;
    } else {
      position = AppendCharacter(text, position, code);
    }
    // Testing before the append keeps a multi-byte code whole within one chunk. With a budget of
    // 19 and a full prefix of 10 bytes (attributes 3, colours 4, location 3), nine one-byte
    // characters fit and the tenth opens a new chunk.
    if (chunk.size() + code.size() > budget) flush();
    chunk.insert(chunk.end(), code.begin(), code.end());
  }
  flush();
}

void Caption708Encoder::WriteGroupText(const Caption& caption, const Caption708ParagraphGroup& group,
                                       Caption708CommandMap& commands) {
  const Encode708Window* window = mWindowSet.GetCurrentWindow();
  if (!window) return;
  const Position windowPosition = window->mPosition;
  const bool wide = window->mWideScreen;
  const int columns = window->mColumns, rows = window->mRows;
  const bool rollUp = IsRollUp(caption.GetCaptionType());

  CaptionTextParagraph::SpanList spans;
  for (std::size_t i = 0; i < group.size(); ++i) {
    // The carriage return and the pen model's new line go together, or later location checks would
    // compare against a wrong pen. They come before the empty test, so an empty paragraph still
    // takes its line.
    if (i > 0 && rollUp) {
      EmitCarriageReturn(commands);
      mWindowSet.NewLine();
    }
    const auto& paragraph = group[i];
    if (!paragraph || paragraph->IsEmpty(false)) continue;
    const Position p = Get708LayoutPosition(*paragraph);
    paragraph->GetCaptionTextSpans(spans);
    bool firstSpan = true;
    for (const auto& span : spans) {
      if (!span || span->IsEmpty()) continue;
      Encode708PenPtr pen(new Encode708Pen(span->GetTextSpanStyleAttributes()));
      // Holding a reference keeps the earlier pen alive for the comparisons after the window set
      // takes the new one.
      const Encode708PenPtr old = mWindowSet.mPen;
      // The first written span of a paragraph starts at the paragraph's place; later ones go on
      // where StepPen left the pen, so they need no location command.
      pen->mPosition = firstSpan || !old ? p : old->mPosition;
      firstSpan = false;
      const bool attributes = !old || !old->SameAttributes(*pen);
      const bool invisible = IsInvisible(*pen);
      // Transparent spaces show no pen colour, so none is sent. If the invisible pen is still
      // recorded for another change, the next visible span differs from it and sends its colours.
      const bool colors = (!old || !old->SameColors(*pen)) && !invisible;
      const bool location = !old || old->mPosition != pen->mPosition;
      BinaryData prefix;
      // With no change the prefix stays empty and the recorded pen remains, to be moved on by
      // StepPen below.
      if (attributes || colors || location) {
        AppendPenCommands(*pen, windowPosition, attributes, colors, location, wide, columns, rows, prefix);
        mWindowSet.mPen = pen;
      }
      const kivcore::UTF16String text = span->GetSpanText();
      WriteSpanText(prefix, text, invisible, commands);
      // The length is capped before the cast so that it cannot overflow an int.
      mWindowSet.StepPen(static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX)));
    }
  }
}

}  // namespace kivcaptioning
