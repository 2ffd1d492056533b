#pragma once
// The teletext text encoder: caption paragraphs into teletext-coded text (characters, the
// spacing attributes and open-subtitling codes between span styles) and the justification of
// a subtitle, the inverse of the row decoder. The EBU N19 writer codes its subtitles with it
// and the OP-47 encoder its row packets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

// One element of coded text: a control code or a character.
struct TeletextToken {
  enum Kind : int { kControl = 0, kCharacter = 1 };
  int kind = kCharacter;
  int code = 0;
  kivcore::UTF16Char character = 0;

  static TeletextToken Control(int code) { return {kControl, code, 0}; }
  static TeletextToken Character(kivcore::UTF16Char c) { return {kCharacter, 0, c}; }
  bool IsSpace() const { return kind == kCharacter && character == u' '; }
  bool operator==(const TeletextToken&) const = default;
};
using TeletextTokens = std::vector<TeletextToken>;

// The control codes of coded text; the byte each becomes is TeletextCodeByte's.
enum TeletextCode : int {
  kTeletextCode_Black = 0,  // 0..7: alphanumeric colours black, red, green, yellow, blue, magenta, cyan, white
  kTeletextCode_White = 7,
  kTeletextCode_BlackBackground = 8,
  kTeletextCode_NewBackground = 9,
  kTeletextCode_Flash = 10,
  kTeletextCode_Steady = 11,
  kTeletextCode_EndBox = 12,
  kTeletextCode_StartBox = 13,
  kTeletextCode_NormalHeight = 14,
  kTeletextCode_DoubleHeight = 15,
  kTeletextCode_DoubleWidth = 16,
  kTeletextCode_DoubleSize = 17,
  kTeletextCode_Conceal = 18,
  kTeletextCode_ItalicsOn = 19,
  kTeletextCode_ItalicsOff = 20,
  kTeletextCode_UnderlineOn = 21,
  kTeletextCode_UnderlineOff = 22,
  kTeletextCode_BoxingOn = 23,
  kTeletextCode_BoxingOff = 24,
  kTeletextCode_CRLF = 25,
};

// The byte of a control code; false for a code above 25, which gives none.
bool TeletextCodeByte(int code, std::uint8_t& byte);

// Its operations use no state; the EBU N19 writer derives from it, so they are the writer's too.
class EbuN19TextEncoder {
 public:
  // Justification of a subtitle, as this encoder decides it (the JC byte differs).
  enum Justification : int {
    kJustification_None = 0,
    kJustification_Left = 1,
    kJustification_Right = 2,
    kJustification_Center = 3,
  };

  // Appends the paragraph's tokens: its column as spaces (justification 0), its spans with
  // the codes between their styles, and the codes back to the starting style.
  static void EncodeParagraph(const CaptionTextParagraph& paragraph, StreamFormat format, int columns, int rows,
                              int justification, TeletextTokens& out);
  // The codes that change the style `from` into `to`; `takesCell` says whether they occupy
  // character cells.
  static void GetAttributeChangeCodes(const TextSpanAttributes& from, const TextSpanAttributes& to, TeletextTokens& out,
                                      StreamFormat format, bool& takesCell);
  // 0..7 for the legal teletext colour; 0 for any other.
  static int GetForegroundColorCode(const CaptioningColor& color);
  // The justification of a subtitle whose first text block starts at column `left` and is
  // `width` columns wide. The caption has at least one paragraph.
  static int GetJustificationCode(const Caption& caption, StreamFormat format, int left, int width, int columns);
  // Tokens into the bytes of character code table `table` (0 to 4). A combining mark goes
  // before its letter in table 00; control characters in the text give nothing.
  static void TokensToBytes(const TeletextTokens& tokens, int table, std::vector<std::uint8_t>& out);
  // An OP-47 row: the paragraph coded on the 40 x 24 grid without justification, at most
  // `maxBytes` bytes appended. Every byte is below 0x80: an accented letter is written as
  // its base letter and any other character outside ASCII as a space.
  static void ConvertParagraphToTeletext(const CaptionTextParagraph& paragraph, StreamFormat format,
                                         std::size_t maxBytes, std::vector<std::uint8_t>& out);
};

}  // namespace kivcaptioning
