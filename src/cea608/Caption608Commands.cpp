// The CEA-608 encoder's commands: what one paragraph needs on screen, the codes of a style
// change, and the bytes and pairs each command is written as.
#include <algorithm>
#include <cstddef>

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

CaptioningColor LegalForeground(const TextSpanAttributes& style) {
  return style.GetForegroundColor().GetAsLegalColor(kStreamFormat_608_Any, CaptioningColor::kColorType_Foreground);
}

// An invisible background is transparent whatever its colour channels say.
CaptioningColor LegalBackground(const TextSpanAttributes& style) {
  const CaptioningColor legal =
      style.GetBackgroundColor().GetAsLegalColor(kStreamFormat_608_Any, CaptioningColor::kColorType_Background);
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
  while (n > 0 && !commands.empty() &&
         (commands.back().IsControl(kCaption608Code_TransparentSpace) ||
          commands.back() == Caption608Command::Character(u' '))) {
    commands.pop_back();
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

}  // namespace

void Caption608Encoder::ParagraphToCommands(const std::shared_ptr<CaptionTextParagraph>& paragraph,
                                            Caption608Commands& commands, int rowOverride) {
  if (!paragraph || paragraph->IsEmpty(true)) return;
  const Position position = paragraph->GetCaptionPosition();
  int row = ValueWithScale(position.GetY(), k608Rows, true);
  int column = ValueWithScale(position.GetX(), k608Columns, true);
  if (rowOverride != -1) row = rowOverride;
  row = std::clamp(row, 0, k608Rows - 1);
  column = std::clamp(column, 0, k608Columns - 1);

  const CaptionTextParagraph::SpanPtr first = paragraph->GetCaptionTextSpan(0);
  TextSpanAttributes tracked = first ? first->GetTextSpanStyleAttributes() : TextSpanAttributes();
  const bool underline = tracked.IsUnderlined();
  AppendIndent(commands, row, column, underline);
  tracked.SetForegroundColor(kCaptioningColor_White);
  tracked.SetBackgroundColor(kCaptioningColor_Black);
  tracked.SetFontStyle(TextSpanAttributes::kFontStyle_Bold);

  for (std::size_t i = 0; i < paragraph->GetNumSpans(); ++i) {
    const CaptionTextParagraph::SpanPtr span = paragraph->GetCaptionTextSpan(i);
    if (!span || span->IsEmpty()) continue;
    const kivcore::UTF16String text = span->GetSpanText();
    const TextSpanAttributes style = span->GetTextSpanStyleAttributes();
    if (style.GetForegroundColor().IsTransparent() && style.GetBackgroundColor().IsTransparent()) {
      commands.insert(commands.end(), text.size(), Caption608Command::Control(kCaption608Code_TransparentSpace));
      continue;
    }
    mStyleChanges.clear();
    GetStyleChangeCommands(tracked, style, mStyleChanges);
    // Each style code takes a cell: leading spaces of the text give theirs first, then the
    // end of the list, then backspaces.
    std::size_t n = mStyleChanges.size();
    std::size_t skip = 0;
    if (n > 0) {
      const std::size_t lead = std::min(text.find_first_not_of(u' '), text.size());
      skip = std::min(lead, n);
      n -= skip;
      n = TakeCellsFromList(commands, n);
      mStyleChanges.insert(mStyleChanges.end(), n, Caption608Command::Control(kCaption608Code_BS));
    }
    commands.insert(commands.end(), mStyleChanges.begin(), mStyleChanges.end());
    for (std::size_t k = skip; k < text.size(); ++k) commands.push_back(Caption608Command::Character(text[k]));
    tracked = style;
  }
}

void Caption608Encoder::GetStyleChangeCommands(const TextSpanAttributes& current, const TextSpanAttributes& next,
                                               Caption608Commands& out) {
  const CaptioningColor nextBackground = LegalBackground(next);
  if (LegalBackground(current) != nextBackground) out.push_back(Caption608Command::Control(BackgroundCode(nextBackground)));

  const CaptioningColor nextForeground = LegalForeground(next);
  const bool italic = IsItalic(next);
  const bool underline = next.IsUnderlined();
  std::int32_t code = 0;
  if (LegalForeground(current) == nextForeground) {
    if (IsItalic(current) == italic && current.IsUnderlined() == underline) return;
    code = italic ? ItalicsCode(underline) : ForegroundCode(nextForeground, underline);
  } else if (italic) {
    // A mid-row italics code keeps the colour, so the colour goes first.
    out.push_back(Caption608Command::Control(ForegroundCode(nextForeground, false)));
    code = ItalicsCode(underline);
  } else {
    code = ForegroundCode(nextForeground, underline);
  }
  out.push_back(Caption608Command::Control(code));
}

void Caption608Encoder::WriteControlCode(std::int32_t code, StreamFormat channel, Caption608Pieces& out) {
  Caption608Pair word;
  bool spaceBefore = false;
  if (!Make608ControlCode(code, channel, word, spaceBefore)) return;
  if (spaceBefore) out.push_back(OneByte(kStandardSpace));
  // The decoder drops the second of two equal control pairs in a row, so a code that follows
  // an equal one (a transparent space or backspace after another) is sent twice.
  const bool repeat = !out.empty() && out.back() == TwoBytes(word);
  out.push_back(TwoBytes(word));
  if (repeat) out.push_back(TwoBytes(word));
}

void Caption608Encoder::WritePreambleAddressCode(const Caption608PAC& pac, StreamFormat channel, Caption608Pieces& out) {
  Caption608Pair word;
  if (Make608PreambleAddressCode(pac, channel, word)) out.push_back(TwoBytes(word));
}

void Caption608Encoder::WriteCharacter(char16_t character, StreamFormat channel, Caption608Pieces& out) {
  Caption608CharacterCode code;
  if (!Find608CharacterCode(character, code)) {
    out.push_back(OneByte(k608SolidBlockByte));
    return;
  }
  if (code.set == Caption608CharacterSet::kBasic) {
    out.push_back(OneByte(code.word.b2));
    return;
  }
  if (!IsCaption608Channel(channel)) return;
  if (Get608DataChannel(channel) == 1) code.word.b1 |= 0x08;
  const Caption608Piece piece = TwoBytes(code.word);
  if (code.set == Caption608CharacterSet::kExtended) {
    // An extended character replaces the one before it: a space a plain decoder keeps.
    out.push_back(OneByte(kStandardSpace));
    out.push_back(piece);
    return;
  }
  // The decoder drops the second of two equal pairs in a row: a repeat goes twice.
  const bool repeat = !out.empty() && out.back() == piece;
  out.push_back(piece);
  if (repeat) out.push_back(piece);
}

void Caption608Encoder::WriteCommand(const Caption608Command& command, StreamFormat channel, Caption608Pieces& out) {
  switch (command.mKind) {
    case Caption608Command::kKind_ControlCode:
      WriteControlCode(command.mCode, channel, out);
      return;
    case Caption608Command::kKind_PreambleAddressCode:
      WritePreambleAddressCode(command.mPAC, channel, out);
      return;
    case Caption608Command::kKind_Character:
      WriteCharacter(command.mCharacter, channel, out);
      return;
  }
}

void Caption608Encoder::PairDataChunks(const Caption608Pieces& pieces, Caption608Pairs& pairs) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Caption608Piece& piece = pieces[i];
    if (piece.size == 2) {
      pairs.push_back(piece.bytes);
    } else if (piece.size == 1) {
      const bool joins = i + 1 < pieces.size() && pieces[i + 1].size == 1;
      pairs.push_back({piece.bytes.b1, joins ? pieces[++i].bytes.b1 : k608NullByte});
    }
  }
}

namespace {

void SetOddParity(Caption608Pairs& pairs, std::size_t from) {
  for (std::size_t i = from; i < pairs.size(); ++i) {
    pairs[i] = {With608OddParity(pairs[i].b1), With608OddParity(pairs[i].b2)};
  }
}

}  // namespace

void Caption608Encoder::CommandsToDataChunks(StreamFormat channel, const Caption608Commands& commands,
                                             Caption608Pairs& pairs) {
  mPieces.clear();
  for (const Caption608Command& command : commands) WriteCommand(command, channel, mPieces);
  pairs.clear();
  PairDataChunks(mPieces, pairs);
  SetOddParity(pairs, 0);
}

void Caption608Encoder::SplitPaintOnCommands(StreamFormat channel, std::int64_t limit, const Caption608Commands& commands,
                                             Caption608Pairs& before, Caption608Pairs& after) {
  const auto isKind = [](Caption608Command::Kind kind) {
    return [kind](const Caption608Command& c) { return c.mKind == kind; };
  };
  const auto firstAddressOrText = std::find_if(commands.begin(), commands.end(), [](const Caption608Command& c) {
    return c.mKind != Caption608Command::kKind_ControlCode;
  });
  const auto firstText = std::find_if(firstAddressOrText, commands.end(), isKind(Caption608Command::kKind_Character));

  const auto pairsOf = [&](auto from, auto to, Caption608Pairs& out) {
    mPieces.clear();
    for (auto it = from; it != to; ++it) WriteCommand(*it, channel, mPieces);
    PairDataChunks(mPieces, out);
  };
  before.clear();
  after.clear();
  pairsOf(commands.begin(), firstAddressOrText, before);
  mPairs.clear();
  pairsOf(firstAddressOrText, firstText, mPairs);
  Caption608Pairs& addressing = static_cast<std::int64_t>(mPairs.size()) < limit ? before : after;
  addressing.insert(addressing.end(), mPairs.begin(), mPairs.end());
  pairsOf(firstText, commands.end(), after);
  SetOddParity(before, 0);
  SetOddParity(after, 0);
}

}  // namespace kivcaptioning
