// The teletext text encoder: paragraphs into characters and the spacing attributes and
// open-subtitling codes between span styles, the inverse of the row decoder.
#include "teletext/EbuN19TextEncoder.h"

#include <algorithm>
#include <array>

#include "kivcaptioning/Position.h"
#include "teletext/EbuCodePages.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16Char;
using kivcore::UTF16String;

// The byte of each control code, by code.
constexpr std::array<std::uint8_t, kTeletextCode_CRLF + 1> kTeletextCodeBytes{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // colours
    0x1C, 0x1D, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,  // backgrounds, flash, steady, boxes, heights
    0x0E, 0x0F, 0x18,                                // double width, double size, conceal
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85,              // open-subtitling italics, underline, boxing
    0x8A,                                            // CR/LF
};
// These checks tie the table's order to the TeletextCode enum, which supplies its indices. An
// entry missing ahead of one of these positions shifts the later bytes, and an array with too few
// initialisers would quietly end in 0x00 instead of 0x8A.
static_assert(kTeletextCodeBytes[kTeletextCode_BlackBackground] == 0x1C);
static_assert(kTeletextCodeBytes[kTeletextCode_Conceal] == 0x18);
static_assert(kTeletextCodeBytes[kTeletextCode_CRLF] == 0x8A);

// The teletext colours by their colour code; as a background, black has a code of its own.
constexpr std::array<CaptioningColor, 8> kTeletextColors{
    kCaptioningColor_Black, kCaptioningColor_Red,     kCaptioningColor_Green, kCaptioningColor_Yellow,
    kCaptioningColor_Blue,  kCaptioningColor_Magenta, kCaptioningColor_Cyan,  kCaptioningColor_White,
};

// The code of a colour that equals one of the table's in all four components; -1 for none.
int TeletextColorCode(const CaptioningColor& color) {
  // Equality includes alpha, so callers bring the colour to its legal teletext form first.
  for (std::size_t code = 0; code < kTeletextColors.size(); ++code) {
    if (kTeletextColors[code] == color) return int(code);
  }
  return -1;
}

// The result is never 0: black (0) and a colour without a code (-1) both become the black
// background code 8, because code 0 would only turn the text black. Blue stays 4 and then needs a
// new background code behind it.
int BackgroundColorCode(const CaptioningColor& background) {
  const int code =
      TeletextColorCode(background.GetAsLegalColor(kStreamFormat_Teletext_Any, CaptioningColor::kColorType_Background));
  return code <= 0 ? kTeletextCode_BlackBackground : code;
}

// Compared for exact equality; any other size counts as double height.
constexpr float kNormalFontSize = 40.0f;

// No separate box flag exists in a style: any background that is not fully transparent, a half
// transparent one included, means the text is boxed.
bool IsBoxed(const TextSpanAttributes& style) { return style.GetBackgroundColor().Alpha() != 0.0f; }

// Collects the codes in the order a row applies them: box, background, foreground, height, then
// conceal and flash. From white on black to yellow on blue, both boxed, it gives 4, 9, 3 (bytes
// 0x04 0x1D 0x03): blue as foreground, blue taken over as background, yellow for the text. `codes`
// has to arrive empty, since closing a box clears it.
void TeletextChangeCodes(const TextSpanAttributes& from, const TextSpanAttributes& to, TeletextTokens& codes,
                         StreamFormat format) {
  const auto add = [&](int code) { codes.push_back(TeletextToken::Control(code)); };
  const CaptioningColor fromBackground = from.GetBackgroundColor();
  const CaptioningColor toBackground = to.GetBackgroundColor();
  const CaptioningColor fromForeground = from.GetForegroundColor();
  const CaptioningColor toForeground = to.GetForegroundColor();
  bool rewriteForeground = false;
  if (IsBoxed(to)) {
    if (!IsBoxed(from)) {
      // Teletext opens a box on two start box codes in a row, so the code goes out twice; the end
      // box below is doubled in the same way.
      add(kTeletextCode_StartBox);
      add(kTeletextCode_StartBox);
    }
    if (!toBackground.EqualColorWithoutAlpha(fromBackground)) {
      const int code = BackgroundColorCode(toBackground);
      // Black background is a single code that leaves the foreground alone, so nothing has to be
      // rewritten after it.
      if (code == kTeletextCode_BlackBackground) {
        add(code);
      } else {
        // New background takes the foreground colour as the background.
        if (!toBackground.EqualColorWithoutAlpha(fromForeground)) {
          // This colour is only the source for the new background code and would leave the text in
          // its background's colour, hence the rewrite below. When the text before already has
          // that colour the step is spared: yellow on black to blue on yellow gives just 9, 4.
          add(code);
          rewriteForeground = true;
        }
        add(kTeletextCode_NewBackground);
      }
    }
  }
  // The rewrite counts even when both styles share a foreground: white on black to white on blue
  // needs 4, 9, 7.
  if (rewriteForeground || !toForeground.EqualColorWithoutAlpha(fromForeground)) {
    add(EbuN19TextEncoder::GetForegroundColorCode(toForeground));
  }
  // Only the step between normal and not normal is coded; a change from one enlarged size to
  // another gives nothing.
  if ((from.GetFontSize() == kNormalFontSize) != (to.GetFontSize() == kNormalFontSize)) {
    add(to.GetFontSize() == kNormalFontSize ? kTeletextCode_NormalHeight : kTeletextCode_DoubleHeight);
  }
  // Conceal stands for a fully transparent foreground and flash for bold. In the other formats of
  // this branch a change of these two alone leaves no code.
  if (format == kStreamFormat_Teletext_Level2) {
    const bool fromConcealed = fromForeground.Alpha() == 0.0f;
    const bool toConcealed = toForeground.Alpha() == 0.0f;
    if (fromConcealed != toConcealed) {
      // Conceal has to follow the colour code added above, because a colour code behind it would
      // reveal the text again.
      if (toConcealed) {
        add(kTeletextCode_Conceal);
      } else if (toForeground.EqualColorWithoutAlpha(fromForeground)) {
        // Revealing: the same colour again.
        add(EbuN19TextEncoder::GetForegroundColorCode(toForeground));
      }
    }
    if (from.IsBolded() != to.IsBolded()) add(to.IsBolded() ? kTeletextCode_Flash : kTeletextCode_Steady);
  }
  // Leaving a box drops everything gathered so far, so the change is exactly two end box codes
  // whatever else differs between the styles.
  if (IsBoxed(from) && !IsBoxed(to)) {
    codes.clear();
    add(kTeletextCode_EndBox);
    add(kTeletextCode_EndBox);
  }
}

// Boxing on goes first and boxing off last, so the codes between them fall inside the box. Unboxed
// white to boxed red italics gives 23, 1, 19 (bytes 0x84 0x01 0x80). Only the colour code fills a
// character cell; `takesCell` is raised for it and never lowered here, so the caller clears it
// beforehand.
void OpenSubtitlingChangeCodes(const TextSpanAttributes& from, const TextSpanAttributes& to, TeletextTokens& codes,
                               bool& takesCell) {
  const auto add = [&](int code) { codes.push_back(TeletextToken::Control(code)); };
  if (IsBoxed(to) && !IsBoxed(from)) add(kTeletextCode_BoxingOn);
  if (!to.GetForegroundColor().EqualColorWithoutAlpha(from.GetForegroundColor())) {
    add(EbuN19TextEncoder::GetForegroundColorCode(to.GetForegroundColor()));
    takesCell = true;
  }
  if (from.IsItalicized() != to.IsItalicized())
    add(to.IsItalicized() ? kTeletextCode_ItalicsOn : kTeletextCode_ItalicsOff);
  if (from.IsUnderlined() != to.IsUnderlined()) {
    add(to.IsUnderlined() ? kTeletextCode_UnderlineOn : kTeletextCode_UnderlineOff);
  }
  if (IsBoxed(from) && !IsBoxed(to)) add(kTeletextCode_BoxingOff);
}

// The table-00 diacritic byte of a combining mark; 0 for any other character.
std::uint8_t CombiningMarkByte(UTF16Char c) {
  // The range test spares other characters the encoding. A mark inside the range that table 00
  // lacks also gives 0 and is then handled like an ordinary character.
  if (c < 0x0300 || c > 0x036F) return 0;
  std::vector<std::uint8_t> bytes;
  EncodeEbuCharacter(c, kEbuCodePage_Latin, bytes);
  return bytes.size() == 1 && IsEbuDiacriticMark(bytes[0], kEbuCodePage_Latin) ? bytes[0] : 0;
}

bool IsHighSurrogate(UTF16Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UTF16Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Control characters would be read back as spacing attributes or row ends.
bool IsControlCharacter(UTF16Char c) { return c < 0x20 || (c >= 0x80 && c <= 0x9F); }

bool IsAsciiLetter(std::uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

// The one byte below 0x80 that stands for a character in an OP-47 row, whose decoder drops
// bit 7: the base letter of an accented letter, a space for any other character beyond
// ASCII; false for a combining mark or control character, which take no cell.
bool OP47CharacterByte(UTF16Char c, std::uint8_t& byte) {
  // On false `byte` is left unset, so the caller must not write it.
  if (IsControlCharacter(c) || CombiningMarkByte(c) != 0) return false;
  if (c <= 0x7F) {
    byte = std::uint8_t(c);
    return true;
  }
  std::vector<std::uint8_t> bytes;
  EncodeEbuCharacter(c, kEbuCodePage_Latin, bytes);
  // Table 00 codes an accented letter as mark byte plus letter, and only that shape yields a base
  // letter: é becomes e. Anything else becomes a space rather than nothing, which keeps the
  // following text in its columns.
  const bool accented =
      bytes.size() == 2 && IsEbuDiacriticMark(bytes[0], kEbuCodePage_Latin) && IsAsciiLetter(bytes[1]);
  byte = accented ? bytes[1] : std::uint8_t(' ');
  return true;
}

}  // namespace

bool TeletextCodeByte(int code, std::uint8_t& byte) {
  // Negative codes are refused too, before the cast would turn them into huge indices; `byte` then
  // stays untouched.
  if (code < 0 || code >= int(kTeletextCodeBytes.size())) return false;
  byte = kTeletextCodeBytes[std::size_t(code)];
  return true;
}

int EbuN19TextEncoder::GetForegroundColorCode(const CaptioningColor& color) {
  const int code =
      TeletextColorCode(color.GetAsLegalColor(kStreamFormat_Teletext_Any, CaptioningColor::kColorType_Foreground));
  // A -1 must not reach the tokens: TeletextCodeByte has no byte for it and the colour change
  // would vanish.
  return code < 0 ? kTeletextCode_Black : code;
}

void EbuN19TextEncoder::GetAttributeChangeCodes(const TextSpanAttributes& from, const TextSpanAttributes& to,
                                               TeletextTokens& out, StreamFormat format, bool& takesCell) {
  takesCell = false;
  // Gathered apart from `out`, which may already hold a paragraph's tokens that the box closing
  // would clear.
  TeletextTokens codes;
  if (IsTeletext(format) || IsAustralianCaption(format)) {
    TeletextChangeCodes(from, to, codes, format);
    // In these formats each code is a spacing attribute with a cell of its own. A format in
    // neither group gets no codes at all.
    takesCell = !codes.empty();
  } else if (IsOpenEBUSubtitling(format)) {
    OpenSubtitlingChangeCodes(from, to, codes, takesCell);
  }
  out.insert(out.end(), codes.begin(), codes.end());
}

void EbuN19TextEncoder::EncodeParagraph(const CaptionTextParagraph& paragraph, StreamFormat format, int columns, int,
                                       int justification, TeletextTokens& out) {
  // Every paragraph is coded from this unboxed default style and brought back to it at the end, so
  // it does not depend on the text before or after it.
  TextSpanAttributes start;
  start.SetBackgroundColor(kCaptioningColor_Transparent);
  // A local list keeps the removal of spaces below away from tokens that were in `out` before the
  // call.
  TeletextTokens tokens;
  const auto endsWithSpace = [&] { return !tokens.empty() && tokens.back().IsSpace(); };

  if (justification == kJustification_None) {
    // The row is placed by its leading spaces; an unplaced paragraph starts at column 0.
    const int column = std::clamp(ValueWithScale(paragraph.GetCaptionPosition().GetX(), columns, true), 0, columns);
    tokens.insert(tokens.end(), std::size_t(column), TeletextToken::Character(u' '));
  }

  TextSpanAttributes previous = start;
  bool first = true;
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    // Skipping empty spans keeps `first` true until real text arrives and makes text.front() below
    // valid.
    if (!span || span->IsEmpty()) continue;
    // A copy, since its leading space may be given up to a code.
    UTF16String text = span->GetSpanText();
    const TextSpanAttributes style = span->GetTextSpanStyleAttributes();
    if (style != previous) {
      TeletextTokens codes;
      bool takesCell = false;
      GetAttributeChangeCodes(previous, style, codes, format, takesCell);
      if (!codes.empty()) {
        // Spacing codes take the cells of the spaces before them.
        if (first && justification == kJustification_None) {
          // One leading space goes for each code, so the text keeps its column: at column 10 with
          // 4 codes, 6 spaces and the codes precede it. At column 2 both spaces go and the text
          // starts in cell 4.
          for (std::size_t n = 0; n < codes.size() && endsWithSpace(); ++n) tokens.pop_back();
        } else if (!first && takesCell) {
          // Between spans one space at most is given up, however many codes there are: the last
          // one before them, or else the first one after them. White "Hello " and red "World"
          // become Hello, 0x01, World, with World in its old column. Without a space on either
          // side the codes push the text to the right.
          if (endsWithSpace()) {
            tokens.pop_back();
          } else if (text.front() == u' ') {
            text.erase(0, 1);
          }
        }
        tokens.insert(tokens.end(), codes.begin(), codes.end());
      }
    }
    for (const UTF16Char c : text) tokens.push_back(TeletextToken::Character(c));
    previous = style;
    first = false;
  }
  bool takesCell = false;
  // Closes what the last span left open, such as its box; with no spans written, both styles are
  // equal and nothing is added.
  GetAttributeChangeCodes(previous, start, tokens, format, takesCell);
  out.insert(out.end(), tokens.begin(), tokens.end());
}

void EbuN19TextEncoder::TokensToBytes(const TeletextTokens& tokens, int table, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TeletextToken& token = tokens[i];
    if (token.kind == TeletextToken::kControl) {
      std::uint8_t byte = 0;
      // A code without a byte is dropped silently.
      if (TeletextCodeByte(token.code, byte)) out.push_back(byte);
      continue;
    }
    const UTF16Char c = token.character;
    if (IsControlCharacter(c)) continue;
    // Pairs are only looked for between neighbouring characters; a control code between a letter
    // and its mark keeps them apart.
    const bool nextIsCharacter = i + 1 < tokens.size() && tokens[i + 1].kind == TeletextToken::kCharacter;
    // The test on `c` keeps a mark from being taken as the base of a second one. An e followed by
    // a combining acute is written as the acute byte, then e, and both tokens are used up; a
    // second mark on the same letter is coded by itself.
    if (table == kEbuCodePage_Latin && nextIsCharacter && CombiningMarkByte(c) == 0) {
      // Table 00 puts a diacritical mark before its letter; decomposed text has it after.
      if (const std::uint8_t mark = CombiningMarkByte(tokens[i + 1].character); mark != 0) {
        out.push_back(mark);
        EncodeEbuCharacter(c, table, out);
        ++i;
        continue;
      }
    }
    // Tokens hold single UTF-16 units, so a character made of two must be joined again before
    // conversion. An unpaired half goes through the single-character path.
    if (table != kEbuCodePage_Latin && IsHighSurrogate(c) && nextIsCharacter &&
        IsLowSurrogate(tokens[i + 1].character)) {
      EbuStringToBytes(table, UTF16String{c, tokens[i + 1].character}, out);
      ++i;
      continue;
    }
    EncodeEbuCharacter(c, table, out);
  }
}

void EbuN19TextEncoder::ConvertParagraphToTeletext(const CaptionTextParagraph& paragraph, StreamFormat format,
                                                  std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  int rows = 0;
  int columns = 0;
  // The grid is always that of OP-47; `format` only decides which codes lie between the styles.
  GetCaptionRowsAndColumns(kStreamFormat_OP_47, rows, columns, false);
  TeletextTokens tokens;
  EncodeParagraph(paragraph, format, columns, rows, kJustification_None, tokens);
  std::size_t written = 0;
  for (const TeletextToken& token : tokens) {
    // Counts the bytes of this call, not the size of `out`, which may hold earlier data. At the
    // limit the rest is cut off, closing codes included.
    if (written == maxBytes) break;
    std::uint8_t byte = 0;
    // Codes from 0x80 up are left out because a decoder that drops bit 7 would take them for
    // others: italics on (0x80) would read as black (0x00), the row end (0x8A) as end box (0x0A).
    const bool kept = token.kind == TeletextToken::kControl ? TeletextCodeByte(token.code, byte) && byte < 0x80
                                                            : OP47CharacterByte(token.character, byte);
    if (!kept) continue;
    out.push_back(byte);
    ++written;
  }
}

int EbuN19TextEncoder::GetJustificationCode(const Caption& caption, StreamFormat format, int left, int width,
                                           int columns) {
  const bool open = IsOpenEBUSubtitling(format);
  Caption::ParagraphList paragraphs;
  caption.GetCaptionTextParagraphs(paragraphs);
  // Null entries go first, as the front paragraph and each one in the alignment test are
  // dereferenced.
  std::erase(paragraphs, nullptr);
  if (paragraphs.empty()) return kJustification_None;
  const ParagraphStyleAttributes firstStyle = paragraphs.front()->GetParagraphStyleAttributes();
  const auto alignment = firstStyle.GetTextAlignment();
  const bool uniform = std::all_of(paragraphs.begin(), paragraphs.end(), [&](const auto& paragraph) {
    return paragraph->GetParagraphStyleAttributes().GetTextAlignment() == alignment;
  });

  // With mixed alignments only open subtitling gets a code, from where the block lies. On 40
  // columns, left 4 and width 20 leave margins of 4 and 16 and a centre offset of 6, so left wins;
  // left 10 has equal margins and is centred. A block starting at column 0 is left even at full
  // width.
  if (!uniform) {
    if (!open) return kJustification_None;
    const int leftMargin = left;
    const int rightMargin = columns - left - width;
    const int centerOffset = std::abs(columns / 2 - (left + width / 2));
    if (leftMargin == 0 || (leftMargin < centerOffset && leftMargin < rightMargin)) return kJustification_Left;
    if (rightMargin == 0 || (rightMargin < centerOffset && rightMargin < leftMargin)) return kJustification_Right;
    return kJustification_Center;
  }

  using Style = ParagraphStyleAttributes;
  // The fallback when anchor and alignment disagree or decide nothing.
  int result = left == 0 ? kJustification_Left : kJustification_None;
  // The anchor is asked before the alignment. A left anchor settles it alone; a centre or right
  // anchor does so in open subtitling, while teletext also wants the matching alignment.
  switch (firstStyle.GetAnchorID()) {
    case Style::kAnchorID_TopLeft:
    case Style::kAnchorID_CenterLeft:
    case Style::kAnchorID_BottomLeft: return kJustification_Left;
    case Style::kAnchorID_TopCenter:
    case Style::kAnchorID_CenterCenter:
    case Style::kAnchorID_BottomCenter:
      return alignment == Style::kTextAlignment_Center || open ? kJustification_Center : result;
    case Style::kAnchorID_TopRight:
    case Style::kAnchorID_CenterRight:
    case Style::kAnchorID_BottomRight:
      return alignment == Style::kTextAlignment_Right || open ? kJustification_Right : result;
    default: break;
  }
  if (open) {
    switch (alignment) {
      case Style::kTextAlignment_Left: return kJustification_Left;
      case Style::kTextAlignment_Center: return kJustification_Center;
      case Style::kTextAlignment_Right: return kJustification_Right;
    }
    return result;
  }
  if (left == 0) return kJustification_Left;
  // From here on `left` is not 0 and `result` is none. A block touching the right edge is right or
  // none, and never gets to the centre test.
  if (left + width == columns) return alignment == Style::kTextAlignment_Right ? kJustification_Right : result;
  // Allows one column right of the middle, not left of it: on 40 columns, left 12 with width 18
  // gives 21 and is centred, left 9 with width 20 gives 19 and is not.
  if (alignment == Style::kTextAlignment_Center &&
      (left + width / 2 == columns / 2 || left + width / 2 == columns / 2 + 1)) {
    result = kJustification_Center;
  }
  return result;
}

}  // namespace kivcaptioning
