// The CEA-608 encoder's commands: what one paragraph needs on screen, the codes of a style
// change, and the bytes and pairs each command is written as.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "cea608/Caption608Characters.h"
#include "cea608/Caption608Encoder.h"
#include "kivcaptioning/Position.h"

namespace kivcaptioning {

namespace {

constexpr Caption608Piece OneByte(std::uint8_t byte) { return {1, {byte, 0}}; }
constexpr Caption608Piece TwoBytes(const Caption608Pair& word) { return {2, word}; }
constexpr std::uint8_t kStandardSpace = 0x20;

bool IsItalic(const TextSpanAttributes& style) {
  return style.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic ||
         style.GetFontStyle() == TextSpanAttributes::kFontStyle_BoldItalic;
}

CaptioningColor LegalForeground(const CaptioningColor& color) {
  return color.GetAsLegalColor(kStreamFormat_608_Any, CaptioningColor::kColorType_Foreground);
}

// An invisible background is transparent whatever its colour channels say.
CaptioningColor LegalBackground(const CaptioningColor& color) {
  const CaptioningColor legal = color.GetAsLegalColor(kStreamFormat_608_Any, CaptioningColor::kColorType_Background);
  return legal.IsTransparent() ? kCaptioningColor_Transparent : legal;
}

std::int32_t BackgroundCode(const CaptioningColor& legal) {
  if (legal.IsTransparent()) return kCaption608Code_BT;
  std::int32_t color = Find608Color(legal);
  if (color < 0) color = kCaption608Color_Black;
  return kCaption608Code_BackgroundFirst + 2 * color + (legal.IsTranslucent() ? 1 : 0);
}

std::int32_t ForegroundCode(const CaptioningColor& legal, bool underline) {
  const std::int32_t color = Find608Color(legal);
  if (color == kCaption608Color_Black) return underline ? kCaption608Code_FAU : kCaption608Code_FA;
  return kCaption608Code_MidRowFirst + 2 * std::max(color, std::int32_t(kCaption608Color_White)) + (underline ? 1 : 0);
}

std::int32_t ItalicsCode(bool underline) {
  return underline ? kCaption608Code_MidRowItalicsUnderline : kCaption608Code_MidRowItalics;
}

// A PAC at the column rounded down to a multiple of 4, and the tab offset to the column.
void AppendIndent(Caption608Commands& commands, int row, int column, bool underline) {
  Caption608PAC pac;
  pac.mRow = row;
  pac.mColumn = column - column % 4;
  pac.mUnderline = underline;
  commands.push_back(Caption608Command::PAC(pac));
  if (column % 4 != 0) commands.push_back(Caption608Command::Control(kCaption608Code_TO1 + column % 4 - 1));
}

bool IsTabOffset(const Caption608Command& command) {
  return command.mKind == Caption608Command::kKind_ControlCode && command.mCode >= kCaption608Code_TO1 &&
         command.mCode <= kCaption608Code_TO3;
}

// Frees up to n cells before new style codes by taking them from the end of the list: a
// trailing space or transparent space, a tab offset, or the indent of the row's PAC.
// Returns the cells still missing.
std::size_t TakeCellsFromList(Caption608Commands& commands, std::size_t n) {
  while (n > 0 && !commands.empty()) {
    Caption608Command& last = commands.back();
    if (last.mKind == Caption608Command::kKind_Text) {
      if (last.mText[last.mLength - 1] != u' ') break;
      if (--last.mLength == 0) commands.pop_back();
    } else if (last.IsControl(kCaption608Code_TransparentSpace) || last == Caption608Command::Character(u' ')) {
      commands.pop_back();
    } else {
      break;
    }
    --n;
  }
  while (n > 0 && !commands.empty()) {
    Caption608Command& last = commands.back();
    if (IsTabOffset(last)) {
      if (last.mCode == kCaption608Code_TO1) {
        commands.pop_back();
      } else {
        --last.mCode;
      }
      --n;
    } else if (last.mKind == Caption608Command::kKind_PreambleAddressCode) {
      const Caption608PAC pac = last.mPAC;
      const int column = pac.mColumn - static_cast<int>(n);
      if (pac.mColumn < 4 || column < 0) break;
      commands.pop_back();
      AppendIndent(commands, pac.mRow, column, pac.mUnderline);
      n = 0;
    } else {
      break;
    }
  }
  return n;
}

// Colours compared by their bits: the cache below must not take -0 for 0 or miss a NaN.
bool SameBits(const CaptioningColor& a, const CaptioningColor& b) {
  return std::bit_cast<std::uint32_t>(a.Red()) == std::bit_cast<std::uint32_t>(b.Red()) &&
         std::bit_cast<std::uint32_t>(a.Green()) == std::bit_cast<std::uint32_t>(b.Green()) &&
         std::bit_cast<std::uint32_t>(a.Blue()) == std::bit_cast<std::uint32_t>(b.Blue()) &&
         std::bit_cast<std::uint32_t>(a.Alpha()) == std::bit_cast<std::uint32_t>(b.Alpha());
}

// The cell nearest a grid fraction n/d, as ValueWithScale gives it, unsaturated. The
// grid has at most 32 cells and d is positive, so every product stays far inside 64 bits.
std::int64_t NearestCell(const boost::rational<int>& r, int cells) {
  const std::int64_t n = r.numerator();
  const std::int64_t d = r.denominator();
  if (d <= 0) return ValueWithScale(r, cells, true);
  const std::int64_t v = n * cells / d;
  // (v+1)/cells - r < r - v/cells  <=>  (2v+1) d < 2 n cells
  return (2 * v + 1) * d < 2 * n * cells ? v + 1 : v;
}

}  // namespace

void Caption608Encoder::AppendStyleChange(const LegalStyle& current, const LegalStyle& next, Caption608Commands& out) {
  if (current.background != next.background) out.push_back(Caption608Command::Control(BackgroundCode(next.background)));

  std::int32_t code = 0;
  if (current.foreground == next.foreground) {
    if (current.italic == next.italic && current.underline == next.underline) return;
    code = next.italic ? ItalicsCode(next.underline) : ForegroundCode(next.foreground, next.underline);
  } else if (next.italic) {
    // A mid-row italics code keeps the colour, so the colour goes first.
    out.push_back(Caption608Command::Control(ForegroundCode(next.foreground, false)));
    code = ItalicsCode(next.underline);
  } else {
    code = ForegroundCode(next.foreground, next.underline);
  }
  out.push_back(Caption608Command::Control(code));
}

Caption608Encoder::LegalStyle Caption608Encoder::GetLegalStyle(const TextSpanAttributes& style) {
  return {LegalForeground(style.GetForegroundColor()), LegalBackground(style.GetBackgroundColor()), IsItalic(style),
          style.IsUnderlined()};
}

Caption608Encoder::LegalStyle Caption608Encoder::GetLegalStyle(const TextSpanAttributes& style,
                                                               LegalColorCache& cache) {
  // Neighbouring spans mostly share their colours, so the last answer is kept.
  const CaptioningColor foreground = style.GetForegroundColor();
  const CaptioningColor background = style.GetBackgroundColor();
  if (!cache.valid || !SameBits(foreground, cache.foreground) || !SameBits(background, cache.background)) {
    cache = {true, foreground, background, LegalForeground(foreground), LegalBackground(background)};
  }
  return {cache.legalForeground, cache.legalBackground, IsItalic(style), style.IsUnderlined()};
}

void Caption608Encoder::ParagraphToCommands(const std::shared_ptr<CaptionTextParagraph>& paragraph,
                                            Caption608Commands& commands, int rowOverride) {
  if (paragraph) ParagraphToCommands(*paragraph, commands, rowOverride);
}

void Caption608Encoder::ParagraphToCommands(const CaptionTextParagraph& paragraph, Caption608Commands& commands,
                                            int rowOverride) {
  if (paragraph.IsEmpty(true)) return;
  const Position& position = paragraph.CaptionPosition();
  const int row = static_cast<int>(std::clamp<std::int64_t>(
      rowOverride != -1 ? rowOverride : NearestCell(position.GetY(), k608Rows), 0, k608Rows - 1));
  const int column = static_cast<int>(std::clamp<std::int64_t>(NearestCell(position.GetX(), k608Columns), 0, k608Columns - 1));

  // The model is read in place: a caption's spans, texts and styles are not copied, and a
  // span's characters become one command that points at them.
  const CaptionTextParagraph::SpanList& spans = paragraph.CaptionTextSpans();
  static const TextSpanAttributes kNoStyle;
  const TextSpanAttributes* style = spans[0] ? &spans[0]->TextSpanStyleAttributes() : &kNoStyle;
  const bool underline = style->IsUnderlined();
  AppendIndent(commands, row, column, underline);
  // The row starts white on black, not italic, with the first span's underline.
  static const LegalStyle kRowStart = [] {
    TextSpanAttributes start;
    start.SetForegroundColor(kCaptioningColor_White);
    start.SetBackgroundColor(kCaptioningColor_Black);
    start.SetFontStyle(TextSpanAttributes::kFontStyle_Bold);
    return GetLegalStyle(start);
  }();
  LegalStyle tracked = kRowStart;
  tracked.underline = underline;
  // The decoder's cursor: it stops at the last column, where every further cell overwrites
  // the one before.
  int cursor = column;
  const auto advance = [&cursor](std::size_t cells) {
    cursor = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cursor) + cells, k608Columns - 1));
  };

  for (std::size_t i = 0; i < spans.size(); ++i) {
    const CaptionTextParagraph::SpanPtr& span = spans[i];
    if (!span || span->IsEmpty()) continue;
    if (i > 0) style = &span->TextSpanStyleAttributes();
    const std::u16string_view text = span->SpanText();
    if (style->GetForegroundColor().IsTransparent() && style->GetBackgroundColor().IsTransparent()) {
      commands.insert(commands.end(), text.size(), Caption608Command::Control(kCaption608Code_TransparentSpace));
      advance(text.size());
      continue;
    }
    const LegalStyle legal = GetLegalStyle(*style, mLegalColors);
    mStyleChanges.clear();
    AppendStyleChange(tracked, legal, mStyleChanges);
    // Each style code takes a cell: leading spaces of the text give theirs first, then the
    // end of the list, then backspaces.
    const std::size_t codes = mStyleChanges.size();
    std::size_t skip = 0;
    if (codes > 0) {
      const std::size_t lead = std::min(text.find_first_not_of(u' '), text.size());
      skip = std::min(lead, codes);
      const std::size_t wanted = codes - skip;
      const std::size_t missing = TakeCellsFromList(commands, wanted);
      const int start = std::max(cursor - static_cast<int>(wanted - missing), 0);
      // The text belongs where the codes would have ended without the missing cells. A code
      // written at the last column leaves the cursor there, so fewer backspaces are needed
      // (one more would erase the letter before it).
      cursor = start;
      advance(codes);
      const int target = start + static_cast<int>(codes - missing);
      const std::size_t backspaces = static_cast<std::size_t>(std::max(cursor - target, 0));
      mStyleChanges.insert(mStyleChanges.end(), backspaces, Caption608Command::Control(kCaption608Code_BS));
      cursor -= static_cast<int>(backspaces);
    }
    commands.insert(commands.end(), mStyleChanges.begin(), mStyleChanges.end());
    if (skip < text.size()) {
      commands.push_back(Caption608Command::Text(text.data() + skip, static_cast<std::uint32_t>(text.size() - skip)));
    }
    advance(text.size() - skip);
    tracked = legal;
  }
}

void Caption608Encoder::GetStyleChangeCommands(const TextSpanAttributes& current, const TextSpanAttributes& next,
                                               Caption608Commands& out) {
  AppendStyleChange(GetLegalStyle(current), GetLegalStyle(next), out);
}

namespace {

constexpr std::array<std::uint8_t, 256> kOddParity = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = With608OddParity(static_cast<std::uint8_t>(byte));
  return table;
}();

// Where the writers put their pieces: a list of pieces, or a pairing of them as they come.
// Both answer whether the piece written last equals another, for the repeat rules.
class PieceList {
 public:
  explicit PieceList(Caption608Pieces& pieces) : mPieces(pieces) {}
  void Push(const Caption608Piece& piece) { mPieces.push_back(piece); }
  bool LastIs(const Caption608Piece& piece) const { return !mPieces.empty() && mPieces.back() == piece; }

 private:
  Caption608Pieces& mPieces;
};

// A lone byte waits for the next piece: a lone byte joins it, anything else finds it
// completed with the null byte. Empty pieces are passed over. With kParity every byte gets
// odd parity on its way out.
template <bool kParity>
class PiecePairing {
 public:
  explicit PiecePairing(Caption608Pairs& pairs) : mPairs(pairs) {}
  void Push(const Caption608Piece& piece) {
    if (piece.size == 1) {
      if (mWaiting) {
        Emit(mWaitingByte, piece.bytes.b1);
        mWaiting = false;
      } else {
        mWaiting = true;
        mWaitingByte = piece.bytes.b1;
      }
    } else if (piece.size == 2) {
      CompleteWaiting();
      Emit(piece.bytes.b1, piece.bytes.b2);
    } else {
      return;
    }
    mLast = piece;
  }
  bool LastIs(const Caption608Piece& piece) const { return mLast.size != 0 && mLast == piece; }
  void Finish() { CompleteWaiting(); }
  // The characters at the start of [text, end) that `basic` gives a byte for (0 for none),
  // paired straight into the pairs as Push would pair their pieces; returns the first
  // character not taken.
  const char16_t* PushBasic(const char16_t* text, const char16_t* end, const std::array<std::uint8_t, 256>& basic) {
    const auto byteOf = [&basic](char16_t c) -> std::uint8_t { return c < basic.size() ? basic[c] : 0; };
    if (text == end || byteOf(*text) == 0) return text;
    const std::size_t at = mPairs.size();
    mPairs.resize(at + static_cast<std::size_t>(end - text) / 2 + 1);
    Caption608Pair* out = mPairs.data() + at;
    if (mWaiting) {
      *out++ = Pair(mWaitingByte, byteOf(*text++));
      mWaiting = false;
    }
    for (; end - text >= 2; text += 2) {
      const std::uint8_t b1 = byteOf(text[0]);
      const std::uint8_t b2 = byteOf(text[1]);
      if (b1 == 0 || b2 == 0) break;
      *out++ = Pair(b1, b2);
    }
    if (text != end && byteOf(*text) != 0) {
      mWaiting = true;
      mWaitingByte = byteOf(*text++);
    }
    mPairs.resize(static_cast<std::size_t>(out - mPairs.data()));
    mLast = OneByte(byteOf(text[-1]));
    return text;
  }

 private:
  void CompleteWaiting() {
    if (!mWaiting) return;
    Emit(mWaitingByte, k608NullByte);
    mWaiting = false;
  }
  static Caption608Pair Pair(std::uint8_t b1, std::uint8_t b2) {
    if constexpr (kParity) {
      return {kOddParity[b1], kOddParity[b2]};
    } else {
      return {b1, b2};
    }
  }
  void Emit(std::uint8_t b1, std::uint8_t b2) { mPairs.push_back(Pair(b1, b2)); }

  Caption608Pairs& mPairs;
  bool mWaiting = false;
  std::uint8_t mWaitingByte = 0;
  Caption608Piece mLast;
};

template <class Sink>
void WriteControlCodeTo(std::int32_t code, StreamFormat channel, Sink& out) {
  Caption608Pair word;
  bool spaceBefore = false;
  if (!Make608ControlCode(code, channel, word, spaceBefore)) return;
  if (spaceBefore) out.Push(OneByte(kStandardSpace));
  // The decoder drops the second of two equal control pairs in a row, so a code that follows
  // an equal one (a transparent space or backspace after another) is sent twice.
  const Caption608Piece piece = TwoBytes(word);
  const bool repeat = out.LastIs(piece);
  out.Push(piece);
  if (repeat) out.Push(piece);
}

template <class Sink>
void WritePreambleAddressCodeTo(const Caption608PAC& pac, StreamFormat channel, Sink& out) {
  Caption608Pair word;
  if (Make608PreambleAddressCode(pac, channel, word)) out.Push(TwoBytes(word));
}

// A character by its code: one byte for a basic character, else the code word of the
// channel for a special or extended one; the solid block for a unit without a code.
template <class Sink>
[[gnu::noinline]] void WriteCodedCharacterTo(char16_t character, StreamFormat channel, Sink& out) {
  Caption608CharacterCode code;
  if (!Find608CharacterCode(character, code)) {
    out.Push(OneByte(k608SolidBlockByte));
    return;
  }
  if (code.set == Caption608CharacterSet::kBasic) {
    out.Push(OneByte(code.word.b2));
    return;
  }
  if (!IsCaption608Channel(channel)) return;
  if (Get608DataChannel(channel) == 1) code.word.b1 |= 0x08;
  const Caption608Piece piece = TwoBytes(code.word);
  if (code.set == Caption608CharacterSet::kExtended) {
    // An extended character replaces the one before it: a space a plain decoder keeps.
    out.Push(OneByte(kStandardSpace));
    out.Push(piece);
    return;
  }
  // The decoder drops the second of two equal pairs in a row: a repeat goes twice.
  const bool repeat = out.LastIs(piece);
  out.Push(piece);
  if (repeat) out.Push(piece);
}

// The one-byte pieces of the first 256 units, which nearly all caption text keeps to, found
// once; an empty piece for those written as a code word.
std::array<Caption608Piece, 256> MakeLatin1Bytes() {
  std::array<Caption608Piece, 256> bytes{};
  for (std::size_t unit = 0; unit < bytes.size(); ++unit) {
    Caption608Pieces pieces;
    PieceList list(pieces);
    WriteCodedCharacterTo(static_cast<char16_t>(unit), kStreamFormat_608_CC1, list);
    if (pieces.size() == 1 && pieces[0].size == 1) bytes[unit] = pieces[0];
  }
  return bytes;
}
const std::array<Caption608Piece, 256> kLatin1Bytes = MakeLatin1Bytes();

template <class Sink>
void WriteCharacterTo(char16_t character, StreamFormat channel, Sink& out) {
  if (character < kLatin1Bytes.size() && kLatin1Bytes[character].size == 1) {
    out.Push(kLatin1Bytes[character]);
  } else {
    WriteCodedCharacterTo(character, channel, out);
  }
}

template <class Sink>
void WriteTextTo(const char16_t* text, std::size_t length, StreamFormat channel, Sink& out) {
  for (std::size_t k = 0; k < length; ++k) WriteCharacterTo(text[k], channel, out);
}

// The byte of each of the first 256 units that is written as one, else 0.
const std::array<std::uint8_t, 256> kBasicBytes = [] {
  std::array<std::uint8_t, 256> bytes{};
  for (std::size_t unit = 0; unit < bytes.size(); ++unit) {
    if (kLatin1Bytes[unit].size == 1) bytes[unit] = kLatin1Bytes[unit].bytes.b1;
  }
  return bytes;
}();

// Into pairs, the one-byte characters of a run go straight in, and only the others take
// the writer of their code.
template <bool kParity>
void WriteTextTo(const char16_t* text, std::size_t length, StreamFormat channel, PiecePairing<kParity>& out) {
  const char16_t* const end = text + length;
  while (text != end) {
    text = out.PushBasic(text, end, kBasicBytes);
    if (text != end) WriteCodedCharacterTo(*text++, channel, out);
  }
}

template <class Sink>
void WriteCommandTo(const Caption608Command& command, StreamFormat channel, Sink& out) {
  switch (command.mKind) {
    case Caption608Command::kKind_ControlCode:
      WriteControlCodeTo(command.mCode, channel, out);
      return;
    case Caption608Command::kKind_PreambleAddressCode:
      WritePreambleAddressCodeTo(command.mPAC, channel, out);
      return;
    case Caption608Command::kKind_Character:
      WriteCharacterTo(command.mCharacter, channel, out);
      return;
    case Caption608Command::kKind_Text:
      WriteTextTo(command.mText, command.mLength, channel, out);
      return;
  }
}

}  // namespace

void Caption608Encoder::WriteControlCode(std::int32_t code, StreamFormat channel, Caption608Pieces& out) {
  PieceList list(out);
  WriteControlCodeTo(code, channel, list);
}

void Caption608Encoder::WritePreambleAddressCode(const Caption608PAC& pac, StreamFormat channel, Caption608Pieces& out) {
  PieceList list(out);
  WritePreambleAddressCodeTo(pac, channel, list);
}

void Caption608Encoder::WriteCharacter(char16_t character, StreamFormat channel, Caption608Pieces& out) {
  PieceList list(out);
  WriteCharacterTo(character, channel, list);
}

void Caption608Encoder::WriteCommand(const Caption608Command& command, StreamFormat channel, Caption608Pieces& out) {
  PieceList list(out);
  WriteCommandTo(command, channel, list);
}

void Caption608Encoder::PairDataChunks(const Caption608Pieces& pieces, Caption608Pairs& pairs) {
  PiecePairing<false> pairing(pairs);
  for (const Caption608Piece& piece : pieces) pairing.Push(piece);
  pairing.Finish();
}

void Caption608Encoder::WriteCommands(StreamFormat channel, Caption608Commands::const_iterator from,
                                      Caption608Commands::const_iterator to, Caption608Pairs& pairs) {
  PiecePairing<true> pairing(pairs);
  for (auto it = from; it != to; ++it) WriteCommandTo(*it, channel, pairing);
  pairing.Finish();
}

void Caption608Encoder::CommandsToDataChunks(StreamFormat channel, const Caption608Commands& commands,
                                             Caption608Pairs& pairs) {
  pairs.clear();
  WriteCommands(channel, commands.begin(), commands.end(), pairs);
}

void Caption608Encoder::SplitPaintOnCommands(StreamFormat channel, std::int64_t limit, const Caption608Commands& commands,
                                             Caption608Pairs& before, Caption608Pairs& after) {
  const auto firstAddressOrText = std::find_if(commands.begin(), commands.end(), [](const Caption608Command& c) {
    return c.mKind != Caption608Command::kKind_ControlCode;
  });
  // The row address and tab offsets only move the pen; from the first command that takes a
  // cell (a character, or the space a style code shows) the caption is on screen.
  const auto firstText = std::find_if(firstAddressOrText, commands.end(), [](const Caption608Command& c) {
    return !(c.mKind == Caption608Command::kKind_PreambleAddressCode ||
             (c.mKind == Caption608Command::kKind_ControlCode && c.mCode >= kCaption608Code_TO1 &&
              c.mCode <= kCaption608Code_TO3));
  });

  before.clear();
  after.clear();
  WriteCommands(channel, commands.begin(), firstAddressOrText, before);
  mPairs.clear();
  WriteCommands(channel, firstAddressOrText, firstText, mPairs);
  Caption608Pairs& addressing = static_cast<std::int64_t>(mPairs.size()) < limit ? before : after;
  addressing.insert(addressing.end(), mPairs.begin(), mPairs.end());
  WriteCommands(channel, firstText, commands.end(), after);
}

}  // namespace kivcaptioning
