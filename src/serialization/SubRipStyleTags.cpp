// The style tags, font colours and anchors inside SubRip entry text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "kivcore/KivString.h"
#include "serialization/CaptionTextStrings.h"
#include "serialization/SubRipFileParser.h"

namespace kivcaptioning {

using kivcore::UTF16String;
constexpr std::size_t npos = UTF16String::npos;

namespace {

// The three tags that switch one attribute on and off.
struct ToggleTag {
  const char16_t* open;
  const char16_t* close;
  // Index into firstOpen and lastClose, so each row needs its own value.
  SubRipTaggedText::Tag tag;
  CaptioningSettings setting;
  bool (TextSpanAttributes::*get)() const;
  void (TextSpanAttributes::*set)(bool);
};
// The constructor of SubRipTaggedText and both loops of ConsumeTag run over this table, so a row
// added here is picked up by the scan and by the parsing. It also needs a value in
// SubRipTaggedText::Tag before kTagCount, which sizes the position arrays.
constexpr std::array<ToggleTag, 3> kToggleTags{{
    {u"<i>", u"</i>", SubRipTaggedText::kItalic, kCaptioningSetting_Italicized, &TextSpanAttributes::IsItalicized,
     &TextSpanAttributes::SetItalicized},
    {u"<b>", u"</b>", SubRipTaggedText::kBold, kCaptioningSetting_Bolded, &TextSpanAttributes::IsBolded,
     &TextSpanAttributes::SetBolded},
    {u"<u>", u"</u>", SubRipTaggedText::kUnderline, kCaptioningSetting_Underlined, &TextSpanAttributes::IsUnderlined,
     &TextSpanAttributes::SetUnderlined},
}};
// Has no ">" because attributes may follow; GetColorUpdate looks for the end of the tag.
constexpr char16_t kFontOpen[] = u"<font";
constexpr char16_t kFontClose[] = u"</font>";

// Compares case-sensitively. Near the end of the text compare() sees fewer characters than the tag
// has and reports a difference, so no length check is needed, but a position beyond the size of
// the text would throw.
bool TagAt(const UTF16String& text, std::size_t position, std::u16string_view tag) {
  return text.compare(position, tag.size(), tag.data(), tag.size()) == 0;
}

// Keypad digits 1 to 9 to anchors, bottom row first.
constexpr std::array<ParagraphStyleAttributes::AnchorID, 9> kKeypadAnchors{
    ParagraphStyleAttributes::kAnchorID_BottomLeft,  ParagraphStyleAttributes::kAnchorID_BottomCenter,
    ParagraphStyleAttributes::kAnchorID_BottomRight, ParagraphStyleAttributes::kAnchorID_CenterLeft,
    ParagraphStyleAttributes::kAnchorID_CenterCenter, ParagraphStyleAttributes::kAnchorID_CenterRight,
    ParagraphStyleAttributes::kAnchorID_TopLeft,     ParagraphStyleAttributes::kAnchorID_TopCenter,
    ParagraphStyleAttributes::kAnchorID_TopRight,
};

// The remainder keeps the result within 0 to 1 for any input: 128 gives about 0.502, and 300 wraps
// to 44 and gives about 0.173.
constexpr float Level(unsigned value) { return float(value % 256) / 255.0f; }

struct NamedColor {
  const char16_t* name;
  CaptioningColor color;
};
// "green" is the half level 128 and "lime" maps to kCaptioningColor_Green. Two pairs of names
// share a colour: fuchsia with magenta, and cyan with aqua.
constexpr std::array<NamedColor, 19> kNamedColors{{
    {u"transparent", kCaptioningColor_Transparent},
    {u"black", kCaptioningColor_Black},
    {u"silver", {Level(192), Level(192), Level(192), 1.0f}},
    {u"gray", {Level(128), Level(128), Level(128), 1.0f}},
    {u"white", kCaptioningColor_White},
    {u"maroon", {Level(128), 0.0f, 0.0f, 1.0f}},
    {u"red", kCaptioningColor_Red},
    {u"purple", {Level(128), 0.0f, Level(128), 1.0f}},
    {u"fuchsia", kCaptioningColor_Magenta},
    {u"magenta", kCaptioningColor_Magenta},
    {u"green", {0.0f, Level(128), 0.0f, 1.0f}},
    {u"lime", kCaptioningColor_Green},
    {u"olive", {Level(128), Level(128), 0.0f, 1.0f}},
    {u"yellow", kCaptioningColor_Yellow},
    {u"navy", {0.0f, 0.0f, Level(128), 1.0f}},
    {u"blue", kCaptioningColor_Blue},
    {u"teal", {0.0f, Level(128), Level(128), 1.0f}},
    {u"cyan", kCaptioningColor_Cyan},
    {u"aqua", kCaptioningColor_Cyan},
}};

// Reads the two digits at `at`. A pair that cannot be read counts as 0, so one bad pair darkens
// its own component and leaves the others alone. `at` must not lie beyond the end of the text,
// which ParseSubRipColor ensures by checking the digit count first.
float HexLevel(const UTF16String& text, std::size_t at) {
  std::uint64_t value = 0;
  if (!kivcore::string::HexStringToNumber(value, text.substr(at, 2))) value = 0;
  return Level(unsigned(value % 256));
}

// "r,g,b)" or "r,g,b,a)" after the function name: `count` parts, else opaque white.
CaptioningColor ParseComponents(const UTF16String& components, std::size_t count) {
  const StringTokenizer tokens(components, u",", true);
  if (tokens.GetTokenCount() != count) return CaptioningColor();
  // Alpha starts at 1, so three parts give an opaque colour. A fourth part is on the same 0 to 255
  // scale as the others: 128 gives an alpha of about 0.502, not a fraction written as such.
  std::array<float, 4> levels{0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i < count; ++i) {
    UTF16String part = tokens.GetToken(i);
    // Only the last part can carry the closing parenthesis, and a value without one is accepted
    // too.
    if (i + 1 == count && !part.empty() && part.back() == u')') part.pop_back();
    levels[i] = Level(StringToUnsigned(part));
  }
  return CaptioningColor(levels[0], levels[1], levels[2], levels[3]);
}

}  // namespace

// Tries the "#" form, then the names, then the functions. For "#FF8000" the pairs at 1, 3 and 5
// give 1.0, about 0.502 and 0.0, and alpha is 1.0 because there are six digits.
CaptioningColor ParseSubRipColor(const UTF16String& value) {
  if (value.empty()) return kCaptioningColor_White;
  if (value[0] == u'#') {
    const std::size_t digits = value.size() - 1;
    if (digits != 6 && digits != 8) return CaptioningColor();
    return CaptioningColor(HexLevel(value, 1), HexLevel(value, 3), HexLevel(value, 5),
                           digits == 8 ? HexLevel(value, 7) : 1.0f);
  }
  for (const NamedColor& named : kNamedColors) {
    if (EqualsNoCase(value, named.name)) return named.color;
  }
  // "rgba" has to be tested before "rgb", which is a prefix of it. The offset 5 skips "rgba(", and
  // the minimum keeps substr from throwing when the value is just "rgba"; the empty remainder then
  // fails the count of parts.
  if (StartsWithNoCase(value, u"rgba")) return ParseComponents(value.substr(std::min<std::size_t>(5, value.size())), 4);
  if (StartsWithNoCase(value, u"rgb")) return ParseComponents(value.substr(std::min<std::size_t>(4, value.size())), 3);
  return CaptioningColor();
}

// The positions found here refer to `text` as it is now, so the text must not be edited
// afterwards. Changes such as removing an anchor tag have to come before construction.
SubRipTaggedText::SubRipTaggedText(UTF16String entryText) : text(std::move(entryText)) {
  firstOpen.fill(npos);
  lastClose.fill(npos);
  // One pass over the "<" of the text.
  auto note = [&](std::size_t at, Tag tag, std::u16string_view open, std::u16string_view close) {
    // The scan runs from left to right, so the first opening tag is kept once set, while each
    // closing tag overwrites the one before it and leaves the last.
    if (firstOpen[tag] == npos && TagAt(text, at, open)) firstOpen[tag] = at;
    if (TagAt(text, at, close)) lastClose[tag] = at;
  };
  for (std::size_t at = text.find(u'<'); at != npos; at = text.find(u'<', at + 1)) {
    for (const ToggleTag& toggle : kToggleTags) note(at, toggle.tag, toggle.open, toggle.close);
    note(at, kFont, kFontOpen, kFontClose);
  }
}

// The result can be false although `position` has moved: a font tag without a colour is skipped
// but reported as no update. A caller therefore has to go on from `position` whatever the result.
bool SubRipFileParser::GetStyleUpdate(const SubRipTaggedText& tagged, std::size_t& position,
                                      TextSpanAttributes& style) const {
  // A run of adjacent tags is consumed at once, in a loop: crafted runs cannot deepen a stack.
  bool consumed = false;
  while (position < tagged.text.size() && tagged.text[position] == u'<' && ConsumeTag(tagged, position, style)) {
    consumed = true;
  }
  return consumed;
}

bool SubRipFileParser::ConsumeTag(const SubRipTaggedText& tagged, std::size_t& position,
                                  TextSpanAttributes& style) const {
  const UTF16String& text = tagged.text;
  // An opening tag counts only when its closing tag follows somewhere in the entry.
  auto closedLater = [&](SubRipTaggedText::Tag tag) {
    return tagged.lastClose[tag] != npos && tagged.lastClose[tag] >= position;
  };
  // When there is no opening tag firstOpen is npos, the largest value, so the comparison is false
  // without a separate test.
  auto openedBefore = [&](SubRipTaggedText::Tag tag) { return tagged.firstOpen[tag] < position; };

  for (const ToggleTag& toggle : kToggleTags) {
    // An opening tag for an attribute that is already on, or one that is never closed, is not
    // consumed here and so remains part of the text.
    if (TagAt(text, position, toggle.open) && closedLater(toggle.tag) && !(style.*toggle.get)()) {
      // A mandatory setting keeps its value, but the tag is still taken out of the text.
      if (!IsMandatory(toggle.setting)) (style.*toggle.set)(true);
      position += std::char_traits<char16_t>::length(toggle.open);
      return true;
    }
  }
  if (TagAt(text, position, kFontOpen) && closedLater(SubRipTaggedText::kFont)) {
    // Without a colour the tag still goes from the text, but the span goes on.
    return GetColorUpdate(text, position, style);
  }
  for (const ToggleTag& toggle : kToggleTags) {
    if (TagAt(text, position, toggle.close) && openedBefore(toggle.tag) && (style.*toggle.get)()) {
      if (!IsMandatory(toggle.setting)) (style.*toggle.set)(false);
      position += std::char_traits<char16_t>::length(toggle.close);
      return true;
    }
  }
  // Colours are not stacked: the first "</font>" goes straight back to the default colour, even
  // when two font tags were opened. A second one is then consumed without changing the style.
  if (TagAt(text, position, kFontClose) && openedBefore(SubRipTaggedText::kFont)) {
    if (style.GetForegroundColor() != mDefaultTextStyle.GetForegroundColor() &&
        !IsMandatory(kCaptioningSetting_ForegroundColor)) {
      style.SetForegroundColor(mDefaultTextStyle.GetForegroundColor());
      if (style.GetBackgroundColor() != mDefaultTextStyle.GetBackgroundColor()) {
        style.SetBackgroundColor(mDefaultTextStyle.GetBackgroundColor());
      }
    }
    position += std::char_traits<char16_t>::length(kFontClose);
    return true;
  }
  return false;
}

bool SubRipFileParser::GetColorUpdate(const UTF16String& text, std::size_t& position,
                                      TextSpanAttributes& style) const {
  // Called only with a "</font>" later in the text, so a ">" follows.
  const std::size_t gt = text.find(u'>', position);
  // For `<font color="#FF0000">` the attributes are the text between "<font" and ">". Splitting at
  // spaces and then at "=" leaves the name color and the quoted value, and removing the quotes
  // leaves #FF0000 for ParseSubRipColor.
  const std::size_t from = std::min(position + std::char_traits<char16_t>::length(kFontOpen), text.size());
  const UTF16String attributes = text.substr(from, gt == npos ? npos : gt - from);
  bool result = false;
  StringTokenizer tokens(attributes, u" ", true);
  while (!tokens.IsExhausted()) {
    const UTF16String token = tokens.GetNextToken();
    if (token.empty() || token.find(u'=') == npos) continue;
    StringTokenizer parts(token, u"=", true);
    if (parts.GetNextToken() != u"color") continue;
    UTF16String value = parts.GetNextToken();
    // Two characters are no more than a pair of quotes around nothing, so such a value does not
    // count as a colour.
    if (value.size() <= 2) continue;
    if (value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
    const CaptioningColor color = ParseSubRipColor(value);
    // Set even when the colour equals the present one or is mandatory, because the result tells
    // that a colour was read, not that the style changed. The loop goes on, so a later color
    // attribute overrides an earlier one.
    result = true;
    if (color != style.GetForegroundColor() && !IsMandatory(kCaptioningSetting_ForegroundColor)) {
      style.SetForegroundColor(color);
    }
  }
  position = gt == npos ? text.size() : gt + 1;
  return result;
}

// In "{\an8}Hi" the brace closes at index 5, which is 0 + 4 + 1, so "8" is read, six characters
// are erased and "Hi" remains. "{\an10}" has its brace one place further on and stays in the text
// unchanged.
void SubRipFileParser::ApplyAnchorTag(UTF16String& text, CaptionTextParagraph& paragraph) const {
  constexpr std::u16string_view kAnchorOpen = u"{\\an";
  const std::size_t at = text.find(kAnchorOpen.data(), 0, kAnchorOpen.size());
  if (at == npos) return;
  // Exactly one character between "{\an" and "}".
  if (text.find(u'}', at) != at + kAnchorOpen.size() + 1) return;
  std::int64_t value = 0;
  // A character that is no digit becomes 0, which SetAnchorIDFromValue ignores; the tag is erased
  // all the same.
  if (!kivcore::string::StringToNumber(value, text.substr(at + kAnchorOpen.size(), 1))) value = 0;
  SetAnchorIDFromValue(paragraph, value);
  text.erase(at, kAnchorOpen.size() + 2);
}

void SubRipFileParser::SetAnchorIDFromValue(CaptionTextParagraph& paragraph, std::int64_t value) const {
  if (value < 1 || value > 9 || IsMandatory(kCaptioningSetting_AnchorID)) return;
  // The style is read, changed and written back as a whole so that the paragraph's other
  // attributes survive. The value 8 picks index 7, the top centre anchor.
  ParagraphStyleAttributes style = paragraph.GetParagraphStyleAttributes();
  style.SetAnchorID(kKeypadAnchors[std::size_t(value - 1)]);
  paragraph.SetParagraphStyleAttributes(style);
}

}  // namespace kivcaptioning
