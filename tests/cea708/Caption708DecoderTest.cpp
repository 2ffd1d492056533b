/*
 * Plays service data into Caption708Decoder and checks the screen model it leaves behind: windows,
 * cells, pen and reset state. Most sessions are table rows that compare a text dump of the screen,
 * with an optional check for attributes the dump leaves out. Further tests feed reserved codes,
 * blocks cut at each byte and generated bytes, to show that reading keeps its place and stays
 * within the chunk. The last ones cover the functions built around the decoder, which weigh a
 * chunk as a reset point or continue an existing model.
 */
#include "cea708/Caption708Decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cea708/Caption708TestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using R = boost::rational<int>;
using testutil::Chunk708;
using testutil::Dump708;
using testutil::Frame;
using testutil::Frames708;
using testutil::Hex;
using testutil::Play708;
using testutil::Seconds;

// Walks from model to window to row to cell and gives null when the window or row is missing. The
// row and column are those of the screen grid, so a window that starts lower has its text at the
// same row numbers the dump prints.
const CaptioningRenderableModelCell* Cell(const Caption708Decoder& decoder, int window, int row, int column) {
  const auto w = decoder.GetModel()->GetWindow(window);
  const auto r = w ? w->GetRow(row) : nullptr;
  return r ? r->GetCell(column) : nullptr;
}

// A session given as one chunk per frame, and the state expected after the last one. Cutting the
// bytes into several chunks matters, since a code left unfinished at the end of a chunk is not
// continued in the next.
struct DecodeCase {
  const char* name;
  std::vector<std::string_view> chunks;
  // Dump708 of the decoder after the last chunk.
  const char* screen;
  // What the dump does not show.
  std::function<void(const Caption708Decoder&)> check;
};

// The colour that pen colour byte BF has to give: opacity bits 10 over full red, green and blue.
const CaptioningColor kTranslucentWhite = kCaptioningColor_White.GetWithAlpha(kAlphaValue_Translucent);

// The decode cases, one chunk a frame on a 32-column model.
const DecodeCase kDecodeCases[] = {
    {"define and write",
     {"98 38 00 00 01 1F 09 41 42"},
     "[0 shown]\n0|AB\ncurrent 0 pen 0,2\n",
     [](const Caption708Decoder& d) {
       // Pen style 1 and window style 1, both from the last byte 09, supply the colours here, as
       // the chunk sets none itself: white text on black in a black window.
       const auto window = d.GetModel()->GetWindow(0);
       EXPECT_EQ(window->GetPosition(), Position(R(0), R(0)));
       const TextAttributes a = Cell(d, 0, 0, 0)->GetTextAttributes();
       EXPECT_EQ(a.GetForegroundColor(), kCaptioningColor_White);
       EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Black);
       EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Black);
     }},
    {"G2, G0 and G1 characters",
     {"98 38 00 00 01 1F 09 10 25 10 20 10 26 7F E9"},
     "[0 shown]\n0|\u2026  \u266A\u00E9\ncurrent 0 pen 0,5\n",
     [](const Caption708Decoder& d) {
       // Columns 1 and 2 come from 10 20 and from 10 26, a code with no character of its own. Both
       // take up a cell, but neither text nor background may show, so the cell differs from an
       // ordinary space on black.
       for (int column : {1, 2}) {
         const TextAttributes a = Cell(d, 0, 0, column)->GetTextAttributes();
         EXPECT_EQ(a.GetForegroundColor(), kCaptioningColor_Transparent);
         EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Transparent);
       }
     }},
    {"P16 character", {"98 38 00 00 01 1F 09 18 04 1F"}, "[0 shown]\n0|\u041F\ncurrent 0 pen 0,1\n", nullptr},
    {"G3 icon and underscore",
     {"98 38 00 00 01 1F 09 10 A0 10 B5"},
     "[0 shown]\n0|\u263A_\ncurrent 0 pen 0,2\n",
     nullptr},
    {"ClearWindows of all windows is a reset point",
     {"98 38 00 00 01 1F 09 41", "88 FF"},
     "[0 shown]\ncurrent 0 pen 0,0\nreset\n",
     nullptr},
    {"ClearWindows of seven windows is not",
     {"98 38 00 00 01 1F 09 41", "88 7F"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     nullptr},
    {"Reset", {"98 38 00 00 01 1F 09 41", "8F"}, "no current window\nreset\n", nullptr},
    {"DeleteWindows of all windows", {"98 38 00 00 01 1F 09 41", "8C FF"}, "no current window\nreset\n", nullptr},
    {"SetPenAttributes folds size 3",
     {"98 38 00 00 01 1F 09 90 07 C0 41"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     [](const Caption708Decoder& d) {
       // 07 is 0000 01 11: tag 0, offset 1 and size 3, a size that reads as standard. C0 sets
       // italics and underline and leaves edge and font at 0.
       const TextAttributes a = Cell(d, 0, 0, 0)->GetTextAttributes();
       EXPECT_EQ(a.GetTextSize(), TextAttributes::kTextSize_Standard);
       EXPECT_EQ(a.GetTextOffset(), TextAttributes::kTextOffset_Normal);
       EXPECT_EQ(a.GetTextTag(), TextAttributes::kTextTag_Dialog);
       EXPECT_TRUE(a.IsItalic());
       EXPECT_TRUE(a.IsUnderlined());
       EXPECT_EQ(a.GetTextEdge(), TextAttributes::kTextEdge_None);
       EXPECT_EQ(a.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_Default);
     }},
    {"SetPenAttributes folds edge 7 and offset 3",
     {"98 38 00 00 01 1F 09 90 EC 3B 41"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     [](const Caption708Decoder& d) {
       // EC is 1110 11 00: tag 14, offset 3, size 0. 3B is 00 111 011: edge 7 and font 3. Offset 3
       // and edge 7 fall back to normal and none, while the valid fields beside them are still
       // applied.
       const TextAttributes a = Cell(d, 0, 0, 0)->GetTextAttributes();
       EXPECT_EQ(a.GetTextTag(), 14);
       EXPECT_EQ(a.GetTextOffset(), TextAttributes::kTextOffset_Normal);
       EXPECT_EQ(a.GetTextSize(), TextAttributes::kTextSize_Small);
       EXPECT_EQ(a.GetTextEdge(), TextAttributes::kTextEdge_None);
       EXPECT_EQ(a.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs);
     }},
    {"SetPenColor",
     {"98 38 00 00 01 1F 09 91 BF 40 00 41"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     [](const Caption708Decoder& d) {
       // The three bytes are foreground, background and edge. The background 40 asks for flashing
       // black, which becomes plain black in the model.
       const TextAttributes a = Cell(d, 0, 0, 0)->GetTextAttributes();
       EXPECT_EQ(a.GetForegroundColor(), kTranslucentWhite);
       EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Black);
       EXPECT_EQ(a.GetForegroundEdgeColor(), kCaptioningColor_Black);
     }},
    {"SetPenColor cut after its first colour",
     {"98 38 00 00 01 1F 09 91 30"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // No text was written, so there is no cell to look at and the pen is read through an editor
       // on the model. The one colour that arrived is applied, and the missing ones leave the
       // black of the pen style in place.
       const TextAttributes& pen = CaptioningRenderableModelEditor(d.GetModel()).GetTextAttributes();
       EXPECT_EQ(pen.GetForegroundColor(), kCaptioningColor_Red);
       EXPECT_EQ(pen.GetBackgroundColor(), kCaptioningColor_Black);
     }},
    {"SetWindowAttributes border",
     {"98 38 00 00 01 1F 09 97 30 C0 0E 00"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // C0 gives the low border type bits 11 and colour 0, and the top bit of 0E is clear, so the
       // type is 3, uniform. The low bits 10 of 0E are centre justification, and 30 fills the
       // window with solid red.
       const auto window = d.GetModel()->GetWindow(0);
       EXPECT_EQ(window->GetBorderType(), ParagraphStyleAttributes::kBorderType_Uniform);
       EXPECT_EQ(window->GetBorderColor(), kCaptioningColor_Black);
       EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Red);
       EXPECT_EQ(window->GetWindowJustification(), kCaptioningJustification_Center);
     }},
    {"SetWindowAttributes border type 7 reads as none",
     {"98 38 00 00 01 1F 09 97 00 FF 8C 00"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // The low bits 11 of FF and the top bit of 8C make 4 + 3 = 7. Only the type falls back: the
       // border colour from the same byte is still stored as white.
       const auto window = d.GetModel()->GetWindow(0);
       EXPECT_EQ(window->GetBorderType(), ParagraphStyleAttributes::kBorderType_None);
       EXPECT_EQ(window->GetBorderColor(), kCaptioningColor_White);
     }},
    {"SetWindowAttributes to top-to-bottom text",
     {"98 38 00 00 01 1F 09 41 97 00 00 24 00 42 43"},
     "[0 shown]\n0|B\n1|C\ncurrent 0 pen 1,0\n",
     [](const Caption708Decoder& d) {
       // 24 is 00 10 01 00: print direction 2, scroll direction 1. The change sends the pen back
       // to the corner, so B takes the cell A had and C goes below it, not beside it. C fills the
       // last of the two rows, and the pen stays there.
       EXPECT_EQ(d.GetModel()->GetWindow(0)->GetPrintDirection(), kPrintDirection_TopToBottom);
       EXPECT_EQ(d.GetModel()->GetWindow(0)->GetScrollDirection(), kScrollDirection_RightToLeft);
     }},
    {"DefineWindow at the bottom centre",
     {"98 20 4A 50 73 1F 09"},
     "[0 shown]\ncurrent 0 pen 11,0\n",
     [](const Caption708Decoder& d) {
       const auto window = d.GetModel()->GetWindow(0);
       // The anchor is the bottom centre at 74 of 75 units down. Four rows of 75 / 15 = 5 units
       // each reach up to 74 - 20 = 54, which gives 54/75. On the grid that is row 10.8, and the
       // pen is placed on row 11. Sideways, 32 columns centred at 80 of 160 begin at 0.
       EXPECT_EQ(window->GetPosition(), Position(R(0), R(54, 75)));
       // The model's window spans the whole grid, whatever the number of rows in the definition,
       // which is why rows in the dumps are screen rows.
       EXPECT_EQ(window->GetRowCount(), 15);
       EXPECT_EQ(window->GetColumnCount(), 32);
     }},
    {"DefineWindow in the middle", {"98 20 25 00 32 1F 09"}, "[0 shown]\ncurrent 0 pen 7,0\n", nullptr},
    {"DefineWindow cut short keeps the defaults",
     {"98 20 4A 50"},
     "[0 hidden]\nno current window\n",
     [](const Caption708Decoder& d) {
       // The variables start with values other than the expected ones, so a getter that wrote
       // nothing would fail. The bytes 4A and 50 did arrive, but a definition without all its
       // parameters must not be applied in part: the window keeps its default anchor, stays hidden
       // and does not become current.
       int h = 0;
       int v = 0;
       bool relative = false;
       d.GetModel()->GetWindow(0)->GetAnchorPosition(h, v, relative);
       EXPECT_EQ(h, 50);
       EXPECT_EQ(v, 50);
       EXPECT_TRUE(relative);
     }},
    {"DefineWindow with anchor point 12 reads as 0",
     {"98 20 00 00 C1 1F 09"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // C1 holds anchor 12 in its upper half and two rows in its lower half. Only the anchor is
       // replaced, by the top left.
       EXPECT_EQ(d.GetModel()->GetWindow(0)->GetAnchorID(), CaptioningRenderableModelWindow::kAnchorID_TopLeft);
     }},
    {"SetPenLocation within the window",
     {"98 38 28 00 01 1F 09 92 01 05 43"},
     "[0 shown]\n9|.....C\ncurrent 0 pen 9,6\n",
     nullptr},
    {"SetPenLocation cut short drops the rest of the chunk",
     {"98 38 00 00 01 1F 09 41 92 01", "42"},
     "[0 shown]\n0|AB\ncurrent 0 pen 0,2\n",
     nullptr},
    {"SetPenLocation past the last column goes to column 0",
     {"98 38 00 00 01 1F 09 92 00 3F 41"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     nullptr},
    {"SetPenLocation without a window skips its bytes", {"92 41 42 43"}, "no current window\n", nullptr},
    {"SetPenLocation below the screen grows the window of a running caption",
     {"98 20 4B 00 61 1F 09 0D", "41 0D", "92 0E 00"},
     "[0 shown]\n13|A\ncurrent 0 pen 14,0\n",
     [](const Caption708Decoder& d) {
       // The window has its bottom left at 75 (4B) and covers rows 13 and 14. Row 14 counted from
       // its top lies below the screen, so the move changes the window instead: its anchor goes up
       // to 70 and the pen ends on screen row 14. A keeps row 13 throughout.
       int h = 0;
       int v = 0;
       bool relative = true;
       d.GetModel()->GetWindow(0)->GetAnchorPosition(h, v, relative);
       EXPECT_EQ(v, 70);
       EXPECT_FALSE(relative);
       // The caption is inspected while it is still on screen, since nothing has hidden or deleted
       // its window. The pen move has made it paint-on.
       EXPECT_EQ(d.GetCaptionList()->GetCaption(0)->GetCaptionType(), kCaptionType_PaintOn);
     }},
    {"backspace", {"98 38 00 00 01 1F 09 41 42 08"}, "[0 shown]\n0|A\ncurrent 0 pen 0,1\n", nullptr},
    {"horizontal carriage return",
     {"98 38 00 00 01 1F 09 41 0D 42 43 0E 44"},
     "[0 shown]\n0|A\n1|D\ncurrent 0 pen 1,1\n",
     nullptr},
    {"form feed", {"98 38 00 00 01 1F 09 41 0D 42 0C 43"}, "[0 shown]\n0|C\ncurrent 0 pen 0,1\n", nullptr},
    {"carriage return scrolls at the last row",
     {"98 38 00 00 01 1F 09 41 0D 42 0D 43"},
     "[0 shown]\n0|B\n1|C\ncurrent 0 pen 1,1\n",
     nullptr},
    {"C0 and C2 parameters are skipped",
     {"98 38 00 00 01 1F 09 11 41 1A 41 41 10 09 41 10 1F 41 41 41 42"},
     "[0 shown]\n0|B\ncurrent 0 pen 0,1\n",
     nullptr},
    {"C3 variable length is skipped",
     {"98 38 00 00 01 1F 09 10 93 E2 41 41 42"},
     "[0 shown]\n0|B\ncurrent 0 pen 0,1\n",
     nullptr},
    {"EXT1 at the last byte ends the chunk",
     {"98 38 00 00 01 1F 09 41 10", "42"},
     "[0 shown]\n0|AB\ncurrent 0 pen 0,2\n",
     nullptr},
    {"Delay and DelayCancel apply no timing",
     {"98 38 00 00 01 1F 09 8D 41 8E 42"},
     "[0 shown]\n0|B\ncurrent 0 pen 0,1\n",
     nullptr},
    {"ToggleWindows shows a hidden window",
     {"98 00 00 00 01 1F 09 41", "8B 01"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     nullptr},
    {"HideWindows", {"98 38 00 00 01 1F 09 41", "8A 01"}, "[0 hidden]\n0|A\ncurrent 0 pen 0,1\n", nullptr},
    {"SetCurrentWindow of an empty slot leaves no current window",
     {"98 38 00 00 01 1F 09 81 41"},
     "[0 shown]\nno current window\n",
     nullptr},
    {"deleting the current window stops writing",
     {"98 38 00 00 01 1F 09 41",
      "8C 01 42 0D 08 0C 0E 90 07 C0 91 3F 00 00 92 01 01 97 00 00 00 00 88 FF 89 FF 8A FF 8B FF"},
     "no current window\nreset\n",
     nullptr},
    {"a window defined twice takes its pen along",
     {"98 38 00 00 01 1F 09 41", "98 38 0A 00 01 1F 09 42"},
     "[0 shown]\n0|A\n2|.B\ncurrent 0 pen 2,2\n",
     nullptr},
    // Clearing a window that is not the current one leaves the pen where the text goes on.
    {"ClearWindows of another window leaves the pen",
     {"98 38 00 00 01 1F 09 41", "99 38 28 00 01 1F 09 92 01 03 42", "88 01"},
     "[0 shown]\n[1 shown]\n9|...B\ncurrent 1 pen 9,4\n",
     nullptr},
    {"ClearWindows of the current window sends its pen to the corner",
     {"98 38 00 00 01 1F 09 41", "99 38 28 00 01 1F 09 92 01 03 42", "88 03"},
     "[0 shown]\n[1 shown]\ncurrent 1 pen 8,0\n",
     nullptr},
    // Window style 0 keeps what SetWindowAttributes gave an existing window.
    {"DefineWindow with window style 0 leaves an existing window's style",
     {"98 38 00 00 01 1F 09 97 30 C3 0E 00", "98 38 00 00 01 1F 01 41"},
     "[0 shown]\n0|A\ncurrent 0 pen 0,1\n",
     [](const Caption708Decoder& d) {
       // The last byte 01 is window style 0 with pen style 1. All four values are from the earlier
       // 97 command: red fill from 30, and from C3 border type 3 with only the blue bits set.
       const auto window = d.GetModel()->GetWindow(0);
       EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Red);
       EXPECT_EQ(window->GetBorderType(), ParagraphStyleAttributes::kBorderType_Uniform);
       EXPECT_EQ(window->GetBorderColor(), kCaptioningColor_Blue);
       EXPECT_EQ(window->GetWindowJustification(), kCaptioningJustification_Center);
     }},
    {"DefineWindow with window style 2 restyles an existing window",
     {"98 38 00 00 01 1F 09 97 30 C3 0E 00", "98 38 00 00 01 1F 11"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // The last byte 11 is 010 001, window style 2, which replaces each attribute the 97 command
       // had set. With the case before, this shows that the style number alone decides whether
       // they survive.
       const auto window = d.GetModel()->GetWindow(0);
       EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Transparent);
       EXPECT_EQ(window->GetBorderType(), ParagraphStyleAttributes::kBorderType_None);
       EXPECT_EQ(window->GetWindowJustification(), kCaptioningJustification_Left);
     }},
    {"DefineWindow with styles 0 gives a new window styles 1",
     {"91 30 00 00 98 38 00 00 01 1F 00"},
     "[0 shown]\ncurrent 0 pen 0,0\n",
     [](const Caption708Decoder& d) {
       // For a window that does not exist yet, style 0 has nothing to keep and acts as style 1.
       // The red set before the definition shows that the pen style is applied too: the pen ends
       // up white.
       EXPECT_EQ(d.GetModel()->GetWindow(0)->GetFillColor(), kCaptioningColor_Black);
       const TextAttributes& pen = CaptioningRenderableModelEditor(d.GetModel()).GetTextAttributes();
       EXPECT_EQ(pen.GetForegroundColor(), kCaptioningColor_White);
     }},
    {"a window defined again while another is current starts its pen afresh",
     {"98 38 00 00 01 1F 09 41", "99 38 28 00 01 1F 09 42", "98 38 00 00 01 1F 09 43"},
     "[0 shown]\n0|C\n[1 shown]\n8|B\ncurrent 0 pen 0,1\n",
     nullptr},
};

// Names the case in googletest's messages; it has to be in the namespace of DecodeCase to be
// found.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Caption708DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Caption708DecodeTest, Screen) {
  const DecodeCase& c = GetParam();
  // A new decoder for each case, so no window, pen or reset state passes from one row of the table
  // to the next.
  Caption708Decoder decoder;
  Play708(decoder, Frames708(c.chunks));
  EXPECT_EQ(Dump708(decoder), c.screen);
  // Rows without a check hold an empty std::function, and calling one would throw.
  if (c.check) c.check(decoder);
}

// As the case names become test names, they must remain distinct after CaseName has turned them
// into identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, Caption708DecodeTest, testing::ValuesIn(kDecodeCases), testutil::CaseName<DecodeCase>);

// Every code that writes nothing, of every set, takes exactly its bytes: the parameter bytes
// ('A') are never written and the 'Z' after them lands next.
TEST(Caption708DecoderTest, ReservedAndUnknownCodesOfEverySet) {
  // The bytes of one complete code and the window dump expected once a Z has followed it.
  struct Code {
    BinaryData bytes;
    const char* row;
  };
  std::vector<Code> codes;
  // Takes only the bytes that fix the length and fills the rest with 0x41. A parameter read as
  // text would then appear as an A in the dump.
  const auto add = [&](BinaryData prefix, const char* row) {
    const std::size_t length = Caption708CodeLength(prefix);
    prefix.resize(length, 0x41);
    codes.push_back({prefix, row});
  };
  for (int c0 = 0; c0 < 0x20; ++c0) {
    // Left out are the codes that do something: backspace, form feed, the two carriage returns,
    // and EXT1 and P16, which lead into longer codes. The other C0 codes must leave the row
    // untouched.
    if (c0 == 0x08 || c0 == 0x0C || c0 == 0x0D || c0 == 0x0E || c0 == 0x10 || c0 == 0x18) continue;
    add({static_cast<std::uint8_t>(c0)}, "0|Z\n");
  }
  for (int c1 : {0x8D, 0x8E, 0x93, 0x94, 0x95, 0x96}) add({static_cast<std::uint8_t>(c1)}, "0|Z\n");
  for (int c2 = 0x00; c2 < 0x20; ++c2) add({0x10, static_cast<std::uint8_t>(c2)}, "0|Z\n");
  for (int c3 = 0x80; c3 < 0x90; ++c3) add({0x10, static_cast<std::uint8_t>(c3)}, "0|Z\n");
  // E3 has 3 in its low five bits, so these codes are 3 + 3 = 6 bytes long, with three filler
  // bytes to skip.
  for (int c3 = 0x90; c3 < 0xA0; ++c3) add({0x10, static_cast<std::uint8_t>(c3), 0xE3}, "0|Z\n");
  for (int g2 = 0x20; g2 < 0x80; ++g2) {
    kivcore::UTF16Char c = 0;
    // A G2 code without a character is not skipped like the others: it takes one cell, so Z lands
    // in column 1 after a blank.
    if (!GetCaption708G2Character(static_cast<std::uint8_t>(g2), c))
      add({0x10, static_cast<std::uint8_t>(g2)}, "0| Z\n");
  }
  // G3 has one character of its own, the icon at A0. The remaining codes are shown as an
  // underscore, which also moves Z along by one.
  for (int g3 = 0xA1; g3 < 0x100; ++g3) add({0x10, static_cast<std::uint8_t>(g3)}, "0|_Z\n");

  for (const Code& code : codes) {
    Caption708Decoder decoder;
    Play708(decoder, {Chunk708(Frame(0), "98 38 00 00 01 1F 09")});
    BinaryData bytes = code.bytes;
    // Z follows directly in the same chunk. If the decoder took one byte too many Z would be lost,
    // and if it took one too few an A would come before it.
    bytes.push_back('Z');
    decoder.ProcessDataChunk(DataChunk(Frame(1), bytes));
    // The message shows the first two bytes. For a one-byte code 1 % 1 is 0, so the first byte is
    // printed twice and the index stays in range.
    EXPECT_EQ(testutil::DumpWindow(*decoder.GetModel()->GetWindow(0)), code.row)
        << int(code.bytes[0]) << " " << int(code.bytes[1 % code.bytes.size()]);
  }
}

// Everything the decoder reads, cut after every byte into a chunk of exactly that size: the
// sanitized build fails on any read past the chunk.
TEST(Caption708DecoderTest, BlocksCutAtEveryByte) {
  // Contains both kinds of carriage return, pop-on and roll-up windows, P16, G2, G3, C2 and C3
  // codes, a Delay and, at the end, a Reset. A new kind of code needs adding here to be covered by
  // the cuts.
  const BinaryData session =
      Hex("8C FF 98 00 4B 00 60 0E 11 91 3F C0 00 92 00 0A 48 45 4C 4C 4F 03 88 00 8B FF 8C FF "
          "98 20 4B 00 61 1F 11 92 01 00 0D 91 3F C0 00 92 01 0A 48 49 0D 90 07 C0 97 30 C3 0E 00 "
          "99 38 28 00 01 1F 09 92 0E 3F 18 04 1F 10 25 10 A0 10 93 E2 41 41 10 1F 41 41 41 8D 05 8E "
          "8A 02 89 02 8B 03 88 02 08 0C 0E 1A 41 41 11 41 E9 7F 81 98 38 00 00 01 1F 00 8F");
  // The bounds include both ends: at 0 the chunk is empty, and at the full size the second chunk
  // of the split run is empty.
  for (std::size_t cut = 0; cut <= session.size(); ++cut) {
    const BinaryData prefix(session.begin(), session.begin() + static_cast<std::ptrdiff_t>(cut));
    Caption708Decoder decoder;
    Play708(decoder, {DataChunkPtr(new DataChunk(Frame(0), prefix))});
    // The same bytes spread over two chunks, the second starting inside a code.
    Caption708Decoder split;
    // The decoder starts each chunk afresh, so parameters left over from a cut code are read here
    // as codes of their own. This reaches command orders the session itself does not contain.
    Play708(split, {DataChunkPtr(new DataChunk(Frame(0), prefix)),
                    DataChunkPtr(new DataChunk(
                        Frame(1), BinaryData(session.begin() + static_cast<std::ptrdiff_t>(cut), session.end())))});
    // What the screen looks like after a cut is not compared. The loop asks only that each run
    // finishes and still has a model.
    ASSERT_TRUE(decoder.GetModel());
    ASSERT_TRUE(split.GetModel());
  }
}

// A small deterministic byte generator: a stream of anything, decoded every way.
TEST(Caption708DecoderTest, ArbitraryBytes) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. Changing the
  // seed or the order of the calls changes the whole stream.
  std::uint32_t state = 708;
  const auto next = [&] {
    // The unsigned arithmetic wraps by definition. The top byte is returned because the low bits
    // of such a generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  };
  DataChunkVector chunks;
  for (int frame = 0; frame < 3000; ++frame) {
    // The remainder gives 0 to 31 bytes, so empty chunks occur as well.
    BinaryData bytes(next() % 32);
    // Lean towards commands, so that windows exist and text reaches them.
    for (auto& b : bytes) b = next() < 96 ? static_cast<std::uint8_t>(0x80 | (next() & 0x1F)) : next();
    chunks.push_back(DataChunkPtr(new DataChunk(Frame(frame), bytes)));
  }
  std::shared_ptr<CaptionList> list;
  // The last chunk is at frame 2999, so the end limit of 3001 lies after all input.
  EXPECT_TRUE(Decode708ServiceCaptions(chunks, kStreamFormat_708_Service1, Frame(3001), false, false,
                                       kCaptioningLanguageCode_English, list));
  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  // Without this the loop below could pass by having nothing to check.
  EXPECT_FALSE(captions.empty());
  for (const auto& caption : captions) {
    // Begin and end may be equal: a caption can be closed at the very time it begins, but not
    // before.
    EXPECT_LE(caption->GetBeginTime(), caption->GetEndTime());
    EXPECT_GT(caption->GetNumParagraphs(), 0u);
    EXPECT_FALSE(caption->IsEmpty(false));
  }
  std::shared_ptr<CaptioningRenderableModel> model;
  // The same chunks now take the other path, which keeps a screen model and builds no caption
  // list.
  EXPECT_TRUE(Decode708DataIntoModel(chunks, kStreamFormat_708_Service1, true, model));
  ASSERT_TRUE(model);
  // The result is discarded, as any answer is acceptable for arbitrary bytes; the call is there
  // for the bytes it reads.
  for (const auto& chunk : chunks) static_cast<void>(Get708ResetWeight(chunk, false));
}

TEST(Caption708DecoderTest, ResetWeight) {
  // A chunk counts when it removes everything on screen: a clear or delete with all eight window
  // bits, or a Reset. 7F and FE each miss one window. The reset may come after other codes in the
  // chunk, but a trailing 88 without its mask does not count.
  const struct {
    const char* bytes;
    bool reset;
  } cases[] = {
      {"", false},
      {"41", false},
      {"8C FF", true},
      {"88 FF", true},
      {"88 7F", false},
      {"8C FE", false},
      {"8F", true},
      {"98 38 00 00 01 1F 09 41 8C FF", true},
      {"98 38 00 00 01 1F 09 88", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Get708ResetWeight(Chunk708(Frame(0), c.bytes), false), c.reset) << c.bytes;
  // A null chunk pointer is accepted and counts as no reset, even with the second argument set.
  EXPECT_FALSE(Get708ResetWeight(DataChunkPtr(), true));
}

TEST(Caption708DecoderTest, DataIntoModel) {
  std::shared_ptr<CaptioningRenderableModel> model;
  // A CEA-608 format is refused before anything is created, so the caller's pointer stays null.
  EXPECT_FALSE(Decode708DataIntoModel(Frames708({"98 38 00 00 01 1F 09 41"}), kStreamFormat_608_CC1, false, model));
  EXPECT_FALSE(model);

  // A new model, then continued from where it was.
  EXPECT_TRUE(
      Decode708DataIntoModel(Frames708({"98 38 00 00 01 1F 09 41 42"}), kStreamFormat_708_Service2, true, model));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetStreamFormat(), kStreamFormat_708_Service2);
  EXPECT_EQ(model->GetMaxColumns(), 42);
  // Holding the first model keeps it alive, so a later one cannot be given the same address and
  // the pointer comparisons below mean what they say.
  const auto first = model;
  // This chunk has only the letter, with no window definition. It can land after AB only if the
  // current window and the pen position are taken from the model that is passed in.
  EXPECT_TRUE(Decode708DataIntoModel(Frames708({"43"}), kStreamFormat_708_Service2, true, model));
  EXPECT_EQ(model, first);
  EXPECT_EQ(testutil::DumpModel(*model), "[0 shown]\n0|ABC\n");

  // A Reset hands back the fresh screen, with the format and width of the old one.
  EXPECT_TRUE(
      Decode708DataIntoModel(Frames708({"8F 98 38 00 00 01 1F 09 44"}), kStreamFormat_708_Service2, true, model));
  // Reset does not empty the old model in place. The caller's pointer is moved to another one, so
  // code that kept the earlier pointer still has the screen from before the Reset.
  EXPECT_NE(model, first);
  EXPECT_EQ(model->GetMaxColumns(), 42);
  EXPECT_EQ(model->GetStreamFormat(), kStreamFormat_708_Service2);
  EXPECT_EQ(testutil::DumpModel(*model), "[0 shown]\n0|D\n");
}

TEST(Caption708DecoderTest, WideWindowsUseTheWideAnchorGrid) {
  Caption708Decoder decoder;
  // Anchor (105, 37) absolute, anchor ID 0: half way across the 210-column grid.
  Play708(decoder, Frames708({"98 20 25 69 01 1F 09 41"}), true);
  EXPECT_EQ(decoder.GetModel()->GetWindow(0)->GetPosition(), Position(R(1, 2), R(37, 75)));
  // Half of 42 columns is 21, so A stands in column 21 and the pen moves on to 22. Downwards,
  // 37/75 of 15 rows is 7.4, which gives row 7.
  EXPECT_EQ(Dump708(decoder), "[0 shown]\n7|.....................A\ncurrent 0 pen 7,22\n");
}

}  // namespace
}  // namespace kivcaptioning
