// The teletext row decoder: characters through the character code table, spacing attributes
// and open-subtitling codes into span styles, and each finished row placed on the grid.
#include "teletext/EbuN19LineParser.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "kivcaptioning/Position.h"
#include "model/CaptionObjects.h"
#include "teletext/EbuCodePages.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16Char;
using kivcore::UTF16String;

// The alphanumeric colour attributes 0x00..0x07.
constexpr std::array<CaptioningColor, 8> kTeletextColors{
    kCaptioningColor_Black, kCaptioningColor_Red,     kCaptioningColor_Green, kCaptioningColor_Yellow,
    kCaptioningColor_Blue,  kCaptioningColor_Magenta, kCaptioningColor_Cyan,  kCaptioningColor_White,
};

// The spacing attributes this decoder acts on; the mosaic and escape codes have no effect.
enum TeletextAttribute : std::uint8_t {
  kFlash = 0x08,
  kSteady = 0x09,
  kEndBox = 0x0A,
  kStartBox = 0x0B,
  kNormalHeight = 0x0C,
  kDoubleHeight = 0x0D,
  kConceal = 0x18,
  kBlackBackground = 0x1C,
  kNewBackground = 0x1D,
};

// The open-subtitling codes; they take no character cell.
enum OpenSubtitlingCode : std::uint8_t {
  kItalicsOn = 0x80,
  kItalicsOff = 0x81,
  kUnderlineOn = 0x82,
  kUnderlineOff = 0x83,
  kBoxingOn = 0x84,
  kBoxingOff = 0x85,
};

constexpr float kNormalFontSize = 40.0f;
constexpr float kDoubleHeightFontSize = 80.0f;

}  // namespace

EbuN19LineParser::EbuN19LineParser(const std::shared_ptr<CaptioningImportSettings>& settings)
    : mSettings(settings ? settings : std::make_shared<CaptioningImportSettings>()) {
  mTextAlignmentFromFile = !mSettings->IsCaptionSettingMandatory(kCaptioningSetting_TextAlignment);
  mUnderlineFromFile = !mSettings->IsCaptionSettingMandatory(kCaptioningSetting_Underlined);
  mForegroundColorFromFile = !mSettings->IsCaptionSettingMandatory(kCaptioningSetting_ForegroundColor);
  mBackgroundColorFromFile = !mSettings->IsCaptionSettingMandatory(kCaptioningSetting_BackgroundColor);
}

void EbuN19LineParser::Initialize(StreamFormat format, int frameWidth, int frameHeight) {
  mStreamFormat = format;
  ParagraphStyleAttributes style;
  mSettings->GetDefaultParagraphStyle(style);
  switch (style.GetTextAlignment()) {
    case ParagraphStyleAttributes::kTextAlignment_Center:
      mJustification = kJustification_Center;
      break;
    case ParagraphStyleAttributes::kTextAlignment_Right:
      mJustification = kJustification_Right;
      break;
    default:
      mJustification = kJustification_Left;
      break;
  }
  mAnchorID = mSettings->IsCaptionSettingMandatory(kCaptioningSetting_AnchorID) ? style.GetAnchorID()
                                                                               : ParagraphStyleAttributes::kAnchorID_Unset;
  mSettings->GetDefaultTextStyle(frameWidth, frameHeight, mDefaultTextStyle);
  mDefaultTextStyle.SetFontSize(kNormalFontSize);
  ResetRowAttributes();
}

void EbuN19LineParser::SetRowsAndColumns(int rows, int columns) {
  if (IsOpenEBUSubtitling(mStreamFormat)) {
    mRows = rows;
    mColumns = columns;
  } else if (IsTeletextGrid()) {
    GetCaptionRowsAndColumns(mStreamFormat, mRows, mColumns, false);
  }
}

void EbuN19LineParser::SetJustification(int justification) {
  if (mTextAlignmentFromFile) mJustification = justification;
}

void EbuN19LineParser::ResetRowAttributes() {
  mState.currentTextStyle = mDefaultTextStyle;
  mState.boxColor = mDefaultTextStyle.GetBackgroundColor().GetWithAlpha(1.0f);
  if (mBackgroundColorFromFile) {
    mState.box = false;
    mState.currentTextStyle.SetBackgroundColor(kCaptioningColor_Transparent);
  } else {
    mState.box = true;
  }
}

void EbuN19LineParser::SetBox(bool on) {
  if (!mBackgroundColorFromFile || mState.box == on) return;
  mState.box = on;
  mState.currentTextStyle.SetBackgroundColor(on ? mState.boxColor : kCaptioningColor_Transparent);
}

void EbuN19LineParser::SetBackgroundFromBox() {
  mState.currentTextStyle.SetBackgroundColor(mState.box ? mState.boxColor : kCaptioningColor_Transparent);
}

void EbuN19LineParser::ApplySpacingAttribute(std::uint8_t code) {
  TextSpanAttributes& style = mState.currentTextStyle;
  if (code < kTeletextColors.size()) {
    if (mForegroundColorFromFile) style.SetForegroundColor(kTeletextColors[code]);
    return;
  }
  switch (code) {
    case kFlash:
      style.SetFontStyle(style.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic
                             ? TextSpanAttributes::kFontStyle_BoldItalic
                             : TextSpanAttributes::kFontStyle_Bold);
      break;
    case kSteady:
      style.SetFontStyle(style.GetFontStyle() == TextSpanAttributes::kFontStyle_BoldItalic
                             ? TextSpanAttributes::kFontStyle_Italic
                             : TextSpanAttributes::kFontStyle_Normal);
      break;
    case kEndBox:
      SetBox(false);
      break;
    case kStartBox:
      SetBox(true);
      break;
    case kNormalHeight:
      if (style.GetFontSize() == kDoubleHeightFontSize) style.SetFontSize(kNormalFontSize);
      break;
    case kDoubleHeight:
      if (style.GetFontSize() == kNormalFontSize) style.SetFontSize(kDoubleHeightFontSize);
      break;
    case kConceal:
      style.SetForegroundColor(style.GetForegroundColor().GetWithAlpha(0.0f));
      break;
    case kBlackBackground:
      if (!mBackgroundColorFromFile) break;
      mState.boxColor = mDefaultTextStyle.GetBackgroundColor().GetWithAlpha(1.0f);
      SetBackgroundFromBox();
      break;
    case kNewBackground:
      if (!mBackgroundColorFromFile) break;
      mState.boxColor = style.GetForegroundColor();
      SetBackgroundFromBox();
      break;
    default:
      break;
  }
}

void EbuN19LineParser::ApplyOpenSubtitlingCode(std::uint8_t code) {
  TextSpanAttributes& style = mState.currentTextStyle;
  switch (code) {
    case kItalicsOn:
    case kItalicsOff:
      style.SetItalicized(code == kItalicsOn);
      break;
    case kUnderlineOn:
    case kUnderlineOff:
      if (mUnderlineFromFile) style.SetUnderlined(code == kUnderlineOn);
      break;
    case kBoxingOn:
    case kBoxingOff:
      SetBox(code == kBoxingOn);
      break;
    default:
      break;
  }
}

UTF16Char EbuN19LineParser::DecodeCharacter(std::uint8_t c, const std::vector<std::uint8_t>& text, std::size_t& i,
                                            std::size_t stop) const {
  if (c <= 0x7F) return c;
  if (IsEbuDiacriticMark(c, mCharacterCodeTable)) {
    // A mark without its letter gives nothing; a pair the table lacks leaves the letter to
    // be decoded on its own.
    if (i + 1 >= stop || text[i + 1] == 0) return 0;
    UTF16Char combined = 0;
    if (!CombineEbuDiacritic(c, text[i + 1], mCharacterCodeTable, combined)) return 0;
    ++i;
    return combined;
  }
  return DecodeEbuCharacter(c, mCharacterCodeTable);
}

bool EbuN19LineParser::DecodeRow(const std::vector<std::uint8_t>& text, std::size_t& position,
                                 const std::size_t& end, int& row, std::shared_ptr<CaptionTextParagraph>& paragraph) {
  const std::size_t stop = std::min(end, text.size());
  const bool open = IsOpenEBUSubtitling(mStreamFormat);
  const bool australian = IsAustralianCaption(mStreamFormat);
  // Without a justification, attributes before the text keep their cells as spaces.
  const bool attributeSpace = IsTeletextGrid() && mJustification == kJustification_None;
  // A row that runs out of text is decoded again once more text is joined; it must start
  // from the state it started from this time.
  const AttributeState saved = mState;

  SpanList spans;
  // The current span's text gathers here and goes to the span whole, in one piece.
  UTF16String& spanText = mRowText;
  spanText.clear();
  auto current = MakeCaptionObject<CaptionTextSpan>();
  current->SetTextSpanStyleAttributes(mState.currentTextStyle);
  bool styleChanged = false;
  bool atRowStart = true;
  bool pendingSpace = false;
  bool rowEnded = false;
  std::size_t next = position;

  for (std::size_t i = position; i < stop && !rowEnded; ++i) {
    std::uint8_t c = text[i];
    if (australian) c &= 0x7F;
    bool spacing = false;
    if (c < 0x20) {
      if (open && c >= 0x08) continue;
      ApplySpacingAttribute(c);
      spacing = true;
    } else if (c >= kItalicsOn && c <= kBoxingOff) {
      if (!open) continue;
      ApplyOpenSubtitlingCode(c);
    } else if (c >= 0x86 && c <= 0x9F) {
      if (c == kTextRowEnd) {
        // A second row end directly after the first belongs to the same row change.
        next = (i + 1 < text.size() && text[i + 1] == kTextRowEnd) ? i + 2 : i + 1;
        if (IsTeletext(mStreamFormat)) ResetRowAttributes();
        rowEnded = true;
      } else if (c == kTextUnusedSpace) {
        next = stop;
        rowEnded = true;
      }
      continue;
    } else {
      if (styleChanged) {
        if (pendingSpace) spanText += u' ';
        if (!spanText.empty()) {
          current->SetCaptionText(spanText);
          spanText.clear();
          spans.push_back(std::move(current));
          current = MakeCaptionObject<CaptionTextSpan>();
        }
        current->SetTextSpanStyleAttributes(mState.currentTextStyle);
        styleChanged = false;
        pendingSpace = false;
      }
      if (atRowStart) {
        if (c == 0x20) {
          spanText += u' ';
          continue;
        }
        atRowStart = false;
      }
      const UTF16Char character = DecodeCharacter(c, text, i, stop);
      if (character != 0) spanText += character;
      continue;
    }
    // An attribute or code was applied.
    styleChanged = true;
    if (atRowStart) {
      if (attributeSpace) spanText += u' ';
    } else if (spacing) {
      pendingSpace = true;
    }
  }

  if (!spanText.empty()) {
    current->SetCaptionText(spanText);
    spans.push_back(std::move(current));
  }
  if (!rowEnded) {
    // Australian rows are whole packets: their end is the end of the text.
    if (!australian) {
      mState = saved;
      return false;
    }
    next = stop;
  }
  position = next;
  if (!spans.empty()) FinishRow(spans, row, paragraph);
  return true;
}

void EbuN19LineParser::FinishRow(SpanList& spans, int& row, std::shared_ptr<CaptionTextParagraph>& paragraph) const {
  auto result = MakeCaptionObject<CaptionTextParagraph>();
  paragraph = result;

  // Spaces at both ends go; the leading ones place a row without justification. The spans'
  // texts are trimmed as views of their own strings, and only a text that changed is set
  // back, from the part of itself that stays.
  boost::container::small_vector<std::u16string_view, 4> texts;
  for (const auto& span : spans) texts.emplace_back(span->SpanText());
  boost::container::small_vector<bool, 4> changed(spans.size(), false);
  std::size_t first = 0;
  std::size_t last = spans.size();
  std::size_t leading = 0;
  for (; first < last; ++first) {
    std::u16string_view& text = texts[first];
    const std::size_t n = text.find_first_not_of(u' ');
    if (n == std::u16string_view::npos) {
      leading += text.size();
      continue;
    }
    leading += n;
    if (n != 0) {
      text.remove_prefix(n);
      changed[first] = true;
    }
    break;
  }
  for (; last > first; --last) {
    std::u16string_view& text = texts[last - 1];
    const std::size_t n = text.find_last_not_of(u' ');
    if (n == std::u16string_view::npos) continue;
    if (n + 1 != text.size()) {
      text = text.substr(0, n + 1);
      changed[last - 1] = true;
    }
    break;
  }
  if (first == last) leading = 0;

  // No more text than the row has cells.
  std::size_t keptEnd = first;
  int width = 0;
  for (; keptEnd < last && width < mColumns; ++keptEnd) {
    std::u16string_view& text = texts[keptEnd];
    const std::size_t room = std::size_t(mColumns - width);
    if (text.size() > room) {
      text = text.substr(0, room);
      changed[keptEnd] = true;
    }
    width += int(text.size());
  }
  // Assigning a string a part of itself is well defined; it needs no new buffer.
  for (std::size_t k = 0; k < spans.size(); ++k) {
    if (changed[k]) spans[k]->SetCaptionText(texts[k].data(), texts[k].size());
  }
  const std::span<std::shared_ptr<CaptionTextSpan>> kept(spans.data() + first, keptEnd - first);

  ParagraphStyleAttributes style;
  if (mAnchorID != ParagraphStyleAttributes::kAnchorID_Unset) style.SetAnchorID(mAnchorID);
  int column = 0;
  switch (mJustification) {
    case kJustification_Left:
      style.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Left);
      column = 0;
      break;
    case kJustification_Right:
      style.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Right);
      column = mColumns - width;
      break;
    case kJustification_Center:
      style.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Center);
      column = mColumns / 2 - width / 2;
      break;
    default:
      column = int(leading);
      break;
  }
  bool mandatory = false;
  style.SetLineSpacing(mSettings->GetLineSpacing(mandatory));
  result->SetParagraphStyleAttributes(style);

  // Rows past the grid stay on its last row rather than wrapping to the top; teletext row 0
  // is the page header and holds no subtitle.
  const int top = IsTeletextGrid() ? 1 : 0;
  row = std::clamp(row, top, std::max(top, mRows - 1));
  result->SetCaptionPosition(Position(MakeCheckedRational(column, mColumns), MakeCheckedRational(row, mRows)));
  for (auto& span : kept) result->AppendCaptionTextSpan(std::move(span));
  result->UpdateClosedCaptionLineHeightAndWidthFromText();

  if (IsTeletextGrid()) {
    row += result->GetParagraphLineHeight();
  } else if (IsOpenEBUSubtitling(mStreamFormat)) {
    if (mAnchorID == ParagraphStyleAttributes::kAnchorID_Unset) {
      style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_FreePositioned);
      result->SetParagraphStyleAttributes(style);
    }
    const int height = result->GetParagraphLineHeight() * GetOpenEbuLineHeight(mColumns, mRows);
    result->SetParagraphLineHeight(height);
    if (row + height < mRows) {
      row += height;
    } else if (row + 1 < mRows) {
      row += 1;
    }
  }
}

}  // namespace kivcaptioning
