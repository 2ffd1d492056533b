/*
 * Checks how the CEA-608 encoder turns a positioned, styled paragraph into commands, and those
 * into byte pairs. Commands() takes the first step and prints it through Describe() as short text;
 * Pairs() takes both steps, or just the second, and prints hex. Much of it is column arithmetic: a
 * style code fills a cell of its own, so the encoder has to find a cell for it or step back over
 * it. Other tests call the style comparison, the pairing and the paint-on split directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cea608/Caption608Encoder.h"
#include "cea608/Caption608TestUtil.h"

namespace kivcaptioning {
namespace {

using testutil::Hex;
using testutil::Row;
using testutil::Span;

TextSpanAttributes Style(const CaptioningColor& foreground, const CaptioningColor& background, bool underline = false,
                         TextSpanAttributes::FontStyle font = TextSpanAttributes::kFontStyle_Normal) {
  TextSpanAttributes style;
  style.SetForegroundColor(foreground);
  style.SetBackgroundColor(background);
  style.SetUnderlined(underline);
  style.SetFontStyle(font);
  return style;
}

// White on black: no style code needed after the PAC.
const TextSpanAttributes kPlain = Style(kCaptioningColor_White, kCaptioningColor_Black);
const TextSpanAttributes kInvisible = Style(kCaptioningColor_Transparent, kCaptioningColor_Transparent);

// A space prints as "_" because Describe() separates commands with spaces. The cast keeps one
// byte, so this suits the ASCII text passed to Commands(); characters such as U+266A are checked
// as hex.
std::string Cell(char16_t character) {
  return character == u' ' ? std::string("_") : std::string(1, static_cast<char>(character));
}

// Commands as short text: "PAC14/8 TO2 BT C a".
std::string Describe(const Caption608Commands& commands) {
  // Indexed directly by the command code, so the order must match the code values: 19 names for
  // codes 0 to kCaption608Code_TO3.
  static const char* const kNames[] = {"RCL", "BS",  "AOF", "AON", "DER", "RU2", "RU3", "RU4", "FON", "RDC",
                                       "TR",  "RTD", "EDM", "CR",  "ENM", "EOC", "TO1", "TO2", "TO3"};
  std::string out;
  for (const Caption608Command& c : commands) {
    if (!out.empty()) out += ' ';
    switch (c.mKind) {
      case Caption608Command::kKind_PreambleAddressCode:
        out += "PAC";
        out += std::to_string(c.mPAC.mRow);
        out += '/';
        out += std::to_string(c.mPAC.mColumn);
        if (c.mPAC.mUnderline) out += 'u';
        break;
      case Caption608Command::kKind_Character:
        out += Cell(c.mCharacter);
        break;
      case Caption608Command::kKind_Text:
        // A run reads as its characters one by one.
        for (std::uint32_t k = 0; k < c.mLength; ++k) {
          if (k > 0) out += ' ';
          out += Cell(c.mText[k]);
        }
        break;
      case Caption608Command::kKind_ControlCode:
        if (c.mCode <= kCaption608Code_TO3) {
          out += kNames[c.mCode];
        } else if (c.mCode == kCaption608Code_BT) {
          out += "BT";
        } else if (c.mCode == kCaption608Code_TransparentSpace) {
          out += "TS";
        } else {
          // Codes without a name keep their number, as "#21" for green. A '#' in the text stays
          // distinct, since "#1" prints as "# 1".
          out += '#';
          out += std::to_string(c.mCode);
        }
        break;
    }
  }
  return out;
}

class Caption608CommandsTest : public ::testing::Test {
 protected:
  std::string Commands(const std::shared_ptr<CaptionTextParagraph>& paragraph) {
    Caption608Commands commands;
    mEncoder.ParagraphToCommands(paragraph, commands, -1);
    return Describe(commands);
  }
  std::string Pairs(const Caption608Commands& commands, StreamFormat channel = kStreamFormat_608_CC1) {
    Caption608Pairs pairs;
    mEncoder.CommandsToDataChunks(channel, commands, pairs);
    return Hex(pairs);
  }
  std::string Pairs(const std::shared_ptr<CaptionTextParagraph>& paragraph, StreamFormat channel = kStreamFormat_608_CC1) {
    Caption608Commands commands;
    mEncoder.ParagraphToCommands(paragraph, commands, -1);
    return Pairs(commands, channel);
  }
  // Hex() puts a space between pairs, so a four-digit word matches whole pairs and the result is a
  // count of pairs.
  static std::size_t Count(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }

  Caption608Encoder mEncoder{CaptionTrackList(), kivmediatypes::kFrameRate_29_97};
};

TEST_F(Caption608CommandsTest, GoldenCaptionRowOnEachDataChannel) {
  const auto paragraph = Row(10, 14, {Span(u"Caption #1")});
  // The text is due at column 10. The PAC reaches column 8 and TO2 would reach 10, but BT fills a
  // cell, so TO1 stops at 9, BT takes column 9 and "C" lands on 10.
  EXPECT_EQ(Commands(paragraph), "PAC14/8 TO1 BT C a p t i o n _ # 1") << "TO2 gives a cell to the BT code";
  // BT goes out as a space (20, with 80 to fill the pair) and then its code, 97ad. The letters
  // follow two to a pair: "Ca" is 4361, "pt" is 70f4 with the top bit of f4 set for odd parity.
  EXPECT_EQ(Pairs(paragraph), "94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331");
  // The second data channel sets bit 0x08 in the first byte of a code: 14 becomes 1c and 17
  // becomes 1f, before parity. Text bytes carry no channel and stay the same.
  EXPECT_EQ(Pairs(paragraph, kStreamFormat_608_CC2), "1cf4 1fa1 2080 1fad 4361 70f4 e9ef 6e20 2331");
  EXPECT_EQ(Pairs(paragraph, kStreamFormat_608_CC3), "94f4 97a1 2080 97ad 4361 70f4 e9ef 6e20 2331")
      << "PACs name only the data channel";
}

// For n equal codes in a row the expected count is 1 + 2 * (n - 1): two notes give 3, three give
// 5, a single transparent space gives 1.
TEST_F(Caption608CommandsTest, RepeatedCodesAreDoubled) {
  // A decoder drops the second of two equal pairs in a row, so each repeat is sent twice.
  EXPECT_EQ(Count(Pairs(Row(0, 14, {Span(u"\u266A\u266A", kPlain)})), "9137"), 3u);
  EXPECT_EQ(Count(Pairs(Row(0, 14, {Span(u"\u266A\u266A\u266A", kPlain)})), "9137"), 5u);
  EXPECT_EQ(Count(Pairs(Row(0, 14, {Span(u"x", kPlain), Span(u"abc", kInvisible)})), "91b9"), 5u);
  EXPECT_EQ(Count(Pairs(Row(0, 14, {Span(u"x", kPlain), Span(u"a", kInvisible)})), "91b9"), 1u);
  // Two style codes at column 0 take two backspaces, sent as three pairs.
  const auto blackOnWhite = Style(kCaptioningColor_Black, kCaptioningColor_White);
  EXPECT_EQ(Count(Pairs(Row(0, 14, {Span(u"CD", blackOnWhite)})), "94a1"), 3u);
}

TEST_F(Caption608CommandsTest, UnitsWithoutACodeBecomeTheSolidBlock) {
  for (const char16_t* text : {u"`", u"\n", u"\u4E00"}) {
    // 9470 is the PAC for row index 14 at column 0, 7f is the solid block and 80 fills the pair.
    // The block takes the cell of the character, so text after it would keep its column.
    EXPECT_EQ(Pairs(Row(0, 14, {Span(text, kPlain)})), "9470 7f80");
  }
  const Caption608Commands lone{Caption608Command::Character(u'`'), Caption608Command::Control(kCaption608Code_EOC)};
  EXPECT_EQ(Pairs(lone), "7f80 942f");
  // U+00E9 is in the basic set as 5c, dc with parity, so it shares a pair with "A" (c1). The
  // apostrophe, 27, becomes a7 and is closed with 80.
  const Caption608Commands joined{Caption608Command::Character(u'A'), Caption608Command::Character(u'\u00E9'),
                                  Caption608Command::Character(u'\u2019')};
  EXPECT_EQ(Pairs(joined), "c1dc a780") << "two basic bytes share a pair; U+2019 goes as the apostrophe";
  // On a decoder an extended character replaces the cell before it, so a space goes first to be
  // replaced. Without it the code would wipe out the "A".
  const Caption608Commands extended{Caption608Command::Character(u'A'), Caption608Command::Character(u'\u00C9')};
  EXPECT_EQ(Pairs(extended), "c120 92a1") << "the space before an extended character completes the pair";
}

TEST_F(Caption608CommandsTest, ARunOfCharactersWritesAsItsCharactersOneByOne) {
  // Basic, special (repeated), extended and uncoded units, each after an odd and an even
  // number of lone bytes, on both data channels.
  const std::u16string text = u"ab\u00E9c\u266A\u266Ad\u00C9ef`g\u4E00hi\u00C9\u00C9j\u266Ak\u266A";
  for (const std::u16string& lead : {std::u16string(), std::u16string(u"x")}) {
    // Starting from each position lets every unit open a run once: 21 starts, two leads and two
    // channels make 84 comparisons.
    for (std::size_t from = 0; from < text.size(); ++from) {
      const std::u16string part = lead + text.substr(from);
      Caption608Commands one{Caption608Command::Control(kCaption608Code_RCL)};
      Caption608Commands each = one;
      for (char16_t c : part) each.push_back(Caption608Command::Character(c));
      one.push_back(Caption608Command::Text(part.data(), static_cast<std::uint32_t>(part.size())));
      // The closing EOC forces out a letter left without a partner, so both lists must pad it
      // alike.
      one.push_back(Caption608Command::Control(kCaption608Code_EOC));
      each.push_back(Caption608Command::Control(kCaption608Code_EOC));
      for (StreamFormat channel : {kStreamFormat_608_CC1, kStreamFormat_608_CC2}) {
        EXPECT_EQ(Pairs(one, channel), Pairs(each, channel)) << "from " << from << " after " << lead.size();
      }
    }
  }
}

TEST_F(Caption608CommandsTest, StyleCodesFindTheirCells) {
  const TextSpanAttributes green = Style(kCaptioningColor_Green, kCaptioningColor_Black);
  const TextSpanAttributes greenOnRed = Style(kCaptioningColor_Green, kCaptioningColor_Red);
  struct Case {
    const char* name;
    std::shared_ptr<CaptionTextParagraph> paragraph;
    const char* commands;
  };
  // Cells for the codes come from leading spaces, from the end of what was already listed, or from
  // the PAC and tab offset. For " CD" at column 10, "C" belongs at 11: TO1 stops at 9, so the two
  // codes fill 9 and 10. At column 8 the PAC drops to 4 and TO3 reaches 7, so they fill 7 and 8.
  // Right after "AB" they fill 2 and 3, and a backspace returns to 3, where "C" belongs. Column 40
  // is clamped to 31, that is 28 plus TO3.
  const Case cases[] = {
      {"three leading spaces give one to a mid-row code", Row(0, 14, {Span(u"AB", kPlain), Span(u"   CD", green)}),
       "PAC14/0 A B #21 _ _ C D"},
      {"a trailing space of the list gives the second cell",
       Row(0, 14, {Span(u"AB ", kPlain), Span(u" CD", greenOnRed)}), "PAC14/0 A B #43 #21 C D"},
      {"a trailing transparent space gives it", Row(0, 14, {Span(u"AB", kPlain), Span(u"x", kInvisible), Span(u" CD", greenOnRed)}),
       "PAC14/0 A B #43 #21 C D"},
      {"a tab offset gives it", Row(10, 14, {Span(u" CD", greenOnRed)}), "PAC14/8 TO1 #43 #21 C D"},
      {"the PAC's indent gives it", Row(8, 14, {Span(u" CD", greenOnRed)}), "PAC14/4 TO3 #43 #21 C D"},
      {"failing all, a backspace", Row(0, 14, {Span(u"AB", kPlain), Span(u" CD", greenOnRed)}),
       "PAC14/0 A B #43 #21 BS C D"},
      {"a PAC at column 0 cannot move left", Row(0, 14, {Span(u"CD", green)}), "PAC14/0 #21 BS C D"},
      {"an invisible span only takes cells", Row(4, 3, {Span(u"ab", kInvisible)}), "PAC3/4 TS TS"},
      {"rows and columns are clamped to the grid", Row(40, 20, {Span(u"A", kPlain)}), "PAC14/28 TO3 A"},
      {"underline of the first span goes into the PAC", Row(0, 1, {Span(u"A", Style(kCaptioningColor_White, kCaptioningColor_Black, true))}),
       "PAC1/0u A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Commands(c.paragraph), c.commands) << c.name;
  EXPECT_EQ(Commands(nullptr), "");
  EXPECT_EQ(Commands(Row(0, 0, {Span(u"")})), "") << "a paragraph without text";
}

TEST_F(Caption608CommandsTest, StyleCodeAtTheLastColumnIsOverwrittenNotBackspaced) {
  // The cursor stops at column 31: a backspace after a code there would erase the letter
  // before the code, not the code's own cell.
  const TextSpanAttributes green = Style(kCaptioningColor_Green, kCaptioningColor_Black);
  const TextSpanAttributes greenOnRed = Style(kCaptioningColor_Green, kCaptioningColor_Red);
  const std::string thirty(30, 'x');
  const std::string spaced = [&] {
    std::string out;
    for (char c : thirty) out += std::string(1, c) + ' ';
    return out;
  }();
  // The letters fill columns 0 to 30. The code takes column 31 and the cursor stays there, so "!"
  // simply replaces it and no BS is sent.
  EXPECT_EQ(Commands(Row(0, 14, {Span(kivcore::UTF16String(31, u'x'), kPlain), Span(u"!", green)})),
            "PAC14/0 " + spaced + "x #21 !");
  // The letters end at column 29. #43 fills 30, #21 fills 31 and the cursor stays, so one BS
  // returns to 30, where "!" belongs; a second would erase the "x" at 29.
  EXPECT_EQ(Commands(Row(0, 14, {Span(kivcore::UTF16String(30, u'x'), kPlain), Span(u"!", greenOnRed)})),
            "PAC14/0 " + spaced + "#43 #21 BS !")
      << "two codes from column 30: only the first advanced the cursor";
}

// Forty letters run past the last column, 31, yet the encoder neither cuts nor wraps the row: one
// PAC, then all 40.
TEST_F(Caption608CommandsTest, RowsAreSentInFull) {
  const kivcore::UTF16String forty(40, u'x');
  std::string cells;
  for (int k = 0; k < 40; ++k) cells += " x";
  EXPECT_EQ(Commands(Row(0, 14, {Span(forty, kPlain)})), "PAC14/0" + cells);
}

TEST_F(Caption608CommandsTest, StyleChangeCodes) {
  const CaptioningColor translucentBlue = kCaptioningColor_Blue.GetWithAlpha(kAlphaValue_Translucent);
  const CaptioningColor invisibleWhite = kCaptioningColor_White.GetWithAlpha(0.0f);
  using FS = TextSpanAttributes;
  struct Case {
    const char* name;
    TextSpanAttributes current;
    TextSpanAttributes next;
    std::vector<std::int32_t> codes;
  };
  const TextSpanAttributes plain = kPlain;
  // Foreground codes come in twos, plain then underlined: white 19 and 20, green 21 and 22,
  // italics 33 and 34, black 52 and 53. So do background codes, opaque then semi-transparent: 43
  // is opaque red, 40 semi-transparent blue; 51 is a transparent background. A background code
  // goes before a foreground one. Colour goes before italics, since a colour code turns italics
  // off on a decoder, which is also why 19 alone ends italics.
  const Case cases[] = {
      {"same style", plain, Style(kCaptioningColor_White, kCaptioningColor_Black), {}},
      {"background", plain, Style(kCaptioningColor_White, kCaptioningColor_Red), {43}},
      {"semi-transparent background", plain, Style(kCaptioningColor_White, translucentBlue), {40}},
      {"black semi-transparent background", Style(kCaptioningColor_White, kCaptioningColor_Red),
       Style(kCaptioningColor_White, kCaptioningColor_Black.GetWithAlpha(0.5f)), {50}},
      {"transparent background", plain, Style(kCaptioningColor_White, kCaptioningColor_Transparent), {51}},
      {"an invisible white background is transparent", plain, Style(kCaptioningColor_White, invisibleWhite), {51}},
      {"no change between two invisible backgrounds", Style(kCaptioningColor_White, kCaptioningColor_Transparent),
       Style(kCaptioningColor_White, invisibleWhite), {}},
      {"underline on", plain, Style(kCaptioningColor_White, kCaptioningColor_Black, true), {20}},
      {"italics on", plain, Style(kCaptioningColor_White, kCaptioningColor_Black, false, FS::kFontStyle_Italic), {33}},
      {"bold italics underlined", plain,
       Style(kCaptioningColor_White, kCaptioningColor_Black, true, FS::kFontStyle_BoldItalic), {34}},
      {"italics off", Style(kCaptioningColor_White, kCaptioningColor_Black, false, FS::kFontStyle_Italic), plain, {19}},
      {"colour and italics", plain, Style(kCaptioningColor_Cyan, kCaptioningColor_Black, false, FS::kFontStyle_Italic),
       {25, 33}},
      {"colour underlined", plain, Style(kCaptioningColor_Green, kCaptioningColor_Black, true), {22}},
      {"black foreground", plain, Style(kCaptioningColor_Black, kCaptioningColor_White), {35, 52}},
      {"black foreground underlined", plain, Style(kCaptioningColor_Black, kCaptioningColor_Black, true), {53}},
      {"a colour between the legal ones", plain, Style(CaptioningColor(0.9f, 0.2f, 0.1f, 1.0f), kCaptioningColor_Black),
       {27}},
  };
  for (const Case& c : cases) {
    Caption608Commands out;
    Caption608Encoder::GetStyleChangeCommands(c.current, c.next, out);
    std::vector<std::int32_t> codes;
    for (const Caption608Command& command : out) codes.push_back(command.mCode);
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

// One-byte pieces join two by two until a two-byte code comes; the third letter, 43, is then
// closed with 80, as are 20 before 172d and 44 at the end. Parity isn't set at this step, so 14
// stays 14.
TEST_F(Caption608CommandsTest, PairingKeepsControlCodesInPairsOfTheirOwn) {
  const Caption608Pieces pieces{{1, {0x41, 0}}, {1, {0x42, 0}}, {1, {0x43, 0}}, {2, {0x14, 0x2F}},
                                {1, {0x20, 0}}, {2, {0x17, 0x2D}}, {1, {0x44, 0}}};
  Caption608Pairs pairs;
  Caption608Encoder::PairDataChunks(pieces, pairs);
  EXPECT_EQ(Hex(pairs), "4142 4380 142f 2080 172d 4480");
}

TEST_F(Caption608CommandsTest, PaintOnSplitAroundTheDisplayTime) {
  const Caption608Commands commands{Caption608Command::Control(kCaption608Code_RDC),
                                    Caption608Command::PAC({14, 8, 0, false, false}),
                                    Caption608Command::Control(kCaption608Code_TO1), Caption608Command::Character(u'a'),
                                    Caption608Command::Character(u'b')};
  Caption608Pairs before;
  Caption608Pairs after;
  // The number is the count of frames before the display time, at one pair per frame. RDC, PAC and
  // TO1 need three, so they fit and just the letters wait.
  mEncoder.SplitPaintOnCommands(kStreamFormat_608_CC1, 3, commands, before, after);
  EXPECT_EQ(Hex(before), "9429 94f4 97a1");
  EXPECT_EQ(Hex(after), "6162");
  // One more pair would fit into 2 frames, yet PAC and TO1 move together. The outputs are
  // replaced, not added to: nothing of the call above is left in them.
  mEncoder.SplitPaintOnCommands(kStreamFormat_608_CC1, 2, commands, before, after);
  EXPECT_EQ(Hex(before), "9429") << "row addressing of 2 pairs goes after a gap of 2 frames";
  EXPECT_EQ(Hex(after), "94f4 97a1 6162");

  // A style code's cell shows on screen as a space: it goes with the text, from the display
  // time, and so does a backspace.
  const Caption608Commands styled{Caption608Command::Control(kCaption608Code_RDC),
                                  Caption608Command::PAC({14, 8, 0, false, false}),
                                  Caption608Command::Control(kCaption608Code_TO2),
                                  Caption608Command::Control(kCaption608Code_BT),
                                  Caption608Command::Control(kCaption608Code_MidRowFirst + 2),
                                  Caption608Command::Control(kCaption608Code_BS), Caption608Command::Character(u'a')};
  // Ten frames leave plenty of room, but only the mode code and the addressing go ahead; the split
  // comes before BT's own space, 2080.
  mEncoder.SplitPaintOnCommands(kStreamFormat_608_CC1, 10, styled, before, after);
  EXPECT_EQ(Hex(before), "9429 94f4 97a2");
  EXPECT_EQ(Hex(after), "2080 97ad 91a2 94a1 6180");
}

// On the text channel the RCL, the PAC, the special and the extended character are dropped with no
// block or space in their place, so "A" and "B" meet in one pair.
TEST_F(Caption608CommandsTest, OtherChannelsWriteOnlyBasicCharacters) {
  const Caption608Commands commands{Caption608Command::Control(kCaption608Code_RCL),
                                    Caption608Command::PAC({14, 0, 0, false, false}), Caption608Command::Character(u'A'),
                                    Caption608Command::Character(u'\u266A'), Caption608Command::Character(u'\u00C9'),
                                    Caption608Command::Character(u'B')};
  EXPECT_EQ(Pairs(commands, kStreamFormat_608_Text1), "c1c2");
}

}  // namespace
}  // namespace kivcaptioning
