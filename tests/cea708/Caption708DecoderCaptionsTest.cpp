// Reading the CEA-708 screen back into captions.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cea708/Caption708Decoder.h"
#include "cea708/Caption708TestUtil.h"
#include "kivcaptioning/DataChunk.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using R = boost::rational<int>;
using testutil::Chunk708;
using testutil::Dump708;
using testutil::DumpCaptions;
using testutil::Frame;
using testutil::Hex;
using testutil::operator+;
using testutil::Seconds;

// One chunk of service data as hex text, with the time at which it reaches the decoder. A case
// lists them in time order.
struct TimedChunk {
  TickTime time;
  const char* hex;
};

// Runs the whole path from hex text to caption list for service 1. It uses EXPECT_TRUE because the
// fatal ASSERT macros can only be used in functions that return void.
std::shared_ptr<CaptionList> Decode(const std::vector<TimedChunk>& timed, const TickTime& endLimit, bool wide = false) {
  DataChunkVector chunks;
  for (const auto& c : timed) chunks.push_back(Chunk708(c.time, c.hex));
  std::shared_ptr<CaptionList> list;
  EXPECT_TRUE(Decode708ServiceCaptions(chunks, kStreamFormat_708_Service1, endLimit, wide, false,
                                       kCaptioningLanguageCode_English, list));
  return list;
}

// One session and the exact text DumpCaptions must give for it. Times, caption type, text and
// position are all part of that string, so a change in any of them fails the case. The end limit
// closes captions that the chunks leave on screen.
struct CaptionCase {
  const char* name;
  std::vector<TimedChunk> chunks;
  TickTime endLimit;
  const char* captions;
};

// Window 0 hidden at the top left, 1 row / 2 rows / 15 rows of 32 columns, styles 1.
#define HIDDEN_1ROW "98 00 00 00 00 1F 09 "
// The second byte 00 leaves the visible bit clear, and the fifth holds the row count less one, so
// 01 means two rows. The macro ends in a space because the compiler joins it to the string literal
// that follows, and the two byte lists must stay apart.
#define HIDDEN_2ROWS "98 00 00 00 01 1F 09 "
// Window 0 visible at the top left, 3 rows of 32 columns, styles 1.
#define SHOWN_3ROWS "98 20 00 00 02 1F 09 "
// Window 0 visible, anchored bottom left (absolute 75, 0), 2 rows of 32 columns, window style 2,
// pen on its last row: a roll-up window.
#define ROLLUP_WINDOW "98 20 4B 00 61 1F 11 92 01 00 "

// Each expected line gives begin and end, the caption type, then every text line after a bar with
// its column and row as fractions of the grid. With 32 columns and 15 rows, a pen at column 4, row
// 10 reads as 4/32 = 1/8 and 10/15 = 2/3. Five right-to-left characters that must fit the row
// start at 32 - 5 = 27, hence 27/32. The icon reads as four characters, so a full row has space
// for 32 / 4 = 8 of them.
const CaptionCase kCaptionCases[] = {
    {"hidden text revealed, then hidden",
     {{Frame(0), HIDDEN_2ROWS "41 42 0D 43"}, {Frame(2), "89 01"}, {Frame(5), "8A 01"}},
     Frame(100),
     "f2-f5 popon |AB@0,0 |C@0,1/15\n"},
    {"revealing an empty window keeps the caption on screen",
     {{Frame(0), HIDDEN_2ROWS "41 99 00 28 00 01 1F 09"},
      {Frame(1), "89 01"},
      {Frame(3), "89 02"},
      {Frame(6), "8C FF"}},
     Frame(100),
     "f1-f6 popon |A@0,0\n"},
    {"toggling flips the caption",
     {{Frame(0), HIDDEN_2ROWS "41 99 00 28 00 01 1F 09 42"},
      {Frame(1), "8B 01"},
      {Frame(4), "8B 03"},
      {Frame(7), "8B 02"}},
     Frame(100),
     "f1-f4 popon |A@0,0\nf4-f7 popon |B@0,8/15\n"},
    {"paint-on line begins with its first character",
     {{Frame(0), SHOWN_3ROWS}, {Frame(2), "41 42"}, {Frame(4), "0D"}, {Frame(8), "8C FF"}},
     Frame(100),
     "f2-f8 painton |AB@0,0\n"},
    {"paint-on lines join one caption",
     {{Frame(0), SHOWN_3ROWS "41"}, {Frame(1), "0D 42"}, {Frame(2), "0D"}, {Frame(5), "8C FF"}},
     Frame(100),
     "f0-f5 painton |A@0,0 |B@0,1/15\n"},
    {"a carriage return before any text makes roll-up",
     {{Frame(0), SHOWN_3ROWS "0D"}, {Frame(2), "41 42"}, {Frame(4), "0D"}, {Frame(8), "8C FF"}},
     Frame(100),
     "f0-f8 ru2 |AB@0,1/15\n"},
    // The carriage return before text marks its own caption: once that caption ends, or its
    // window is cleared or deleted, the next line is read by what comes before it.
    {"a paint-on caption after a roll-up caption is paint-on",
     {{Frame(0), SHOWN_3ROWS "0D"},
      {Frame(2), "41 42"},
      {Frame(4), "0D"},
      {Frame(8), "8C FF"},
      {Frame(10), SHOWN_3ROWS},
      {Frame(12), "43 44"},
      {Frame(14), "0D"},
      {Frame(18), "8C FF"}},
     Frame(100),
     "f0-f8 ru2 |AB@0,1/15\nf12-f18 painton |CD@0,0\n"},
    {"clearing the window ends the roll-up mark",
     {{Frame(0), SHOWN_3ROWS "0D"}, {Frame(2), "41 42"}, {Frame(4), "88 01"}, {Frame(6), "43 44"}, {Frame(8), "0D"},
      {Frame(10), "8C FF"}},
     Frame(100),
     "f0-f6 ru2 |AB@0,1/15\nf6-f10 painton |CD@0,0\n"},
    {"the last row of a 3-row window scrolling up is roll-up of 3",
     {{Frame(0), SHOWN_3ROWS "92 02 00"}, {Frame(2), "41 42"}, {Frame(4), "0D"}, {Frame(8), "8C FF"}},
     Frame(100),
     "f2-f8 ru3 |AB@0,2/15\n"},
    {"each roll-up line is a caption of its own",
     {{Frame(0), "8C FF " ROLLUP_WINDOW "0D"},
      {Frame(1), "41 42"},
      {Frame(3), "0D"},
      {Frame(4), "43 44"},
      {Frame(6), "0D"},
      {Frame(9), "8C FF"}},
     Frame(100),
     "f0-f3 ru2 |AB@0,14/15\nf3-f9 ru2 |CD@0,14/15\n"},
    {"a caption ends at most 25.5 s after it begins",
     {{Seconds(70), HIDDEN_1ROW "41 89 01"}},
     Seconds(100),
     "70.000s-95.500s popon |A@0,0\n"},
    {"and never after the end limit",
     {{Seconds(98), HIDDEN_1ROW "41 89 01"}},
     Seconds(100),
     "98.000s-100.000s popon |A@0,0\n"},
    {"gaps between characters read as spaces, trailing cells as nothing",
     {{Frame(0), HIDDEN_2ROWS "41 42 92 00 04 43 92 01 00 41 42"}, {Frame(1), "89 01"}},
     Frame(100),
     "f1-f100 popon |AB/  /C@0,0 |AB@0,1/15\n"},
    {"the icon reads as [CC]",
     {{Frame(0), HIDDEN_1ROW "41 10 A0 42"}, {Frame(1), "89 01"}},
     Frame(100),
     "f1-f100 popon |A[CC]B@0,0\n"},
    {"a row of icons stops at the row's width",
     {{Frame(0),
       HIDDEN_1ROW "10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 "
                   "10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 10 A0 "
                   "10 A0 10 A0"},
      {Frame(1), "89 01"}},
     Frame(100),
     "f1-f100 popon |[CC][CC][CC][CC][CC][CC][CC][CC]@0,0\n"},
    {"right-to-left text is pulled left to fit the row",
     {{Frame(0), HIDDEN_1ROW "97 00 00 1C 00 92 00 06 41 42 43 44 45"}, {Frame(1), "89 01"}},
     Frame(100),
     "f1-f100 popon |EDCBA@27/32,0\n"},
    {"a row's place on the grid",
     {{Frame(0), "98 00 00 00 0E 1F 09 92 0A 04 41"}, {Frame(1), "89 01"}},
     Frame(100),
     "f1-f100 popon |A@1/8,2/3\n"},
    // A pop-on caption turned roll-up by a pen move below the screen, then ended by a line
    // that was pending since before it began: it ends no earlier than it begins.
    {"a roll-up caption never ends before it begins",
     {{Frame(0), "98 20 46 00 61 1F 11 0D"},
      {Frame(1), "99 00 00 00 00 1F 09 41"},
      {Frame(2), "89 02"},
      {Frame(3), "80 92 0E 00 42"},
      {Frame(4), "0D"},
      {Frame(6), "8C FF"}},
     Frame(100),
     "f0-f6 ru3 |B@0,13/15\nf2-f2 ru2 |A@0,0\n"},
    {"a line still pending at the end is read", {{Frame(0), SHOWN_3ROWS "41 42"}}, Frame(1), "f0-f1 painton |AB@0,0\n"},
    // A Reset clears the screen, not what was read from it.
    {"Reset ends the caption on screen and keeps the list",
     {{Frame(0), HIDDEN_1ROW "41 89 01"}, {Frame(3), "8F"}, {Frame(5), HIDDEN_1ROW "42 89 01"}, {Frame(8), "8C FF"}},
     Frame(100),
     "f0-f3 popon |A@0,0\nf5-f8 popon |B@0,0\n"},
    {"Reset reads the line on screen first",
     {{Frame(0), ROLLUP_WINDOW "0D"},
      {Frame(1), "41 42"},
      {Frame(3), "8F"},
      {Frame(5), ROLLUP_WINDOW},
      {Frame(6), "43 44"},
      {Frame(8), "0D"},
      {Frame(10), "8C FF"}},
     Frame(100),
     "f0-f3 ru2 |AB@0,14/15\nf6-f10 ru2 |CD@0,14/15\n"},
    {"a line begun before a Reset does not date the next one",
     {{Frame(0), ROLLUP_WINDOW "0D"},
      {Frame(3), "8F"},
      {Frame(5), ROLLUP_WINDOW "41 42"},
      {Frame(8), "0D"},
      {Frame(10), "8C FF"}},
     Frame(100),
     "f5-f10 ru2 |AB@0,14/15\n"},
};

// Googletest finds this overload through the namespace of CaptionCase and shows the case name in
// its messages in place of the raw bytes of the struct.
void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.name; }

// Carries only the parameter. Its instantiated suite is called Cases/Caption708ReadTest, so the
// plain TESTs below can use the same suite name without deriving from this class.
class Caption708ReadTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(Caption708ReadTest, Captions) {
  const CaptionCase& c = GetParam();
  EXPECT_EQ(DumpCaptions(*Decode(c.chunks, c.endLimit)), c.captions);
}

// Googletest needs the generated test names to be unique within the suite and made of letters,
// digits and underscores, so two cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, Caption708ReadTest, testing::ValuesIn(kCaptionCases), testutil::CaseName<CaptionCase>);

TEST(Caption708ReadTest, GapSpacesAreTransparentInTheStyleOfTheTextBefore) {
  // The pen is first set small and italic (90 00 80) and writes A in column 0. It then turns red
  // and moves to column 3 for B, which leaves columns 1 and 2 unwritten. That gap takes its look
  // from the pen of A, not from the red pen that was already set when it was skipped.
  const auto list =
      Decode({{Frame(0), HIDDEN_1ROW "90 00 80 41 91 30 00 00 92 00 03 42"}, {Frame(1), "89 01"}}, Frame(100));
  CaptionTextParagraph::SpanList spans;
  list->GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpans(spans);
  // A, the gap and B have to be three spans. The indexing below depends on it, so the test stops
  // here if the count differs.
  ASSERT_EQ(spans.size(), 3u);
  const TextSpanAttributes a = spans[0]->GetTextSpanStyleAttributes();
  const TextSpanAttributes gap = spans[1]->GetTextSpanStyleAttributes();
  const TextSpanAttributes b = spans[2]->GetTextSpanStyleAttributes();
  // Two unwritten cells give two spaces, which keeps B in its place when the text is drawn as one
  // line.
  EXPECT_EQ(spans[1]->GetSpanText(), u"  ");
  EXPECT_EQ(gap.GetForegroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(gap.GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(gap.GetForegroundEdgeColor(), kCaptioningColor_Transparent);
  // The rest of the look is the text's before the gap: small italic.
  EXPECT_EQ(gap.GetFontSize(), a.GetFontSize());
  EXPECT_EQ(gap.GetFontStyle(), TextSpanAttributes::kFontStyle_BoldItalic);
  // Small text comes out at 36, against the 40 that HelloAndHi expects for the pen's standard
  // size.
  EXPECT_EQ(a.GetFontSize(), 36.0f);
  EXPECT_EQ(b.GetForegroundColor(), kCaptioningColor_Red);
}

// The two examples an encoder writes: HELLO as pop-on from 10 s to 12 s and HI as roll-up of
// two rows from 20 s to 22 s, both at column 10 of the last row, at 30 frames per second.
const kivmediatypes::FrameRate k30 = kivmediatypes::kFrameRate_30;
// Whole seconds plus a number of frames at 30 per second: At(7, 2) is two frames, 1/15 s, after
// second 7.
TickTime At(int seconds, int frames = 0) { return Seconds(seconds) + TickTime(frames, k30); }

// HELLO is prepared in a hidden one-row window at second 7 and revealed at second 10. There 88 00
// has an empty window mask and clears nothing, while 8B FF toggles the window into view. HI uses a
// visible two-row window whose carriage return comes before any text, which makes it roll-up. Its
// pen is on the window's second row, so both texts end up on row 14. Each 8C FF deletes all
// windows and so ends what is on screen.
const std::vector<TimedChunk> kHelloAndHi = {
    {At(7), "8C FF"},
    {At(7, 1), "98 00 4B 00 60 0E 11"},
    {At(7, 2), "91 3F C0 00 92 00 0A 48 45 4C 4C 4F 03"},
    {At(10), "88 00 8B FF"},
    {At(12), "8C FF"},
    {At(20), "8C FF 98 20 4B 00 61 1F 11 92 01 00 0D"},
    {At(20, 1), "91 3F C0 00 92 01 0A 48 49 03"},
    {At(22), "8C FF"},
};

TEST(Caption708ReadTest, HelloAndHi) {
  // The end limit lies just after the last deletion, at about 22.042 s, so both captions are ended
  // by the chunks and not by the limit.
  const auto list = Decode(kHelloAndHi, At(22) + TickTime(10594584000LL));
  // Column 10 of 32 is 5/16, and the last of 15 rows is 14/15. HI begins at second 20, when the
  // carriage return opens its line, although its letters arrive one frame later.
  EXPECT_EQ(DumpCaptions(*list), "10.000s-12.000s popon |HELLO@5/16,14/15\n20.000s-22.000s ru2 |HI@5/16,14/15\n");
  for (std::size_t i = 0; i < 2; ++i) {
    const auto paragraph = list->GetCaption(i)->GetCaptionTextParagraph(0);
    // The paragraph is as wide as its text, 5 for HELLO and 2 for HI, not as wide as the 15 or 32
    // columns of the windows.
    EXPECT_EQ(paragraph->GetParagraphLineWidth(), i == 0 ? 5 : 2);
    EXPECT_EQ(paragraph->GetParagraphLineHeight(), 1);
    const ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    // Column 10 is none of the grid's anchor columns (0, 13 or 27 for five characters).
    EXPECT_EQ(style.GetAnchorID(), ParagraphStyleAttributes::kAnchorID_FreePositioned);
    EXPECT_EQ(style.GetFillColor(), kCaptioningColor_Transparent);
    EXPECT_EQ(style.GetTextAlignment(), ParagraphStyleAttributes::kTextAlignment_Left);
    EXPECT_EQ(style.GetScrollDirection(), kScrollDirection_BottomToTop);
    const TextSpanAttributes span = paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(span.GetForegroundColor(), kCaptioningColor_White);
    // C0 in the pen colour command has opacity bits 11, so the text background is transparent
    // whatever its colour bits are.
    EXPECT_EQ(span.GetBackgroundColor(), kCaptioningColor_Transparent);
    EXPECT_EQ(span.GetFontSize(), 40.0f);
  }
  const CaptioningMetadata metadata = list->GetMetadata();
  // The limits describe the grid of a screen that is not wide, 32 by 15, and not the text found in
  // it.
  EXPECT_EQ(metadata.GetMaxCharactersInRow(), 32);
  EXPECT_EQ(metadata.GetMaxNumberOfRow(), 15);
  EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_708_Service1);
}

// The same service data carried in caption distribution packets, with another service beside
// it in one of them: each service decodes to its own captions.
TEST(Caption708ReadTest, HelloAndHiThroughPackets) {
  std::uint8_t sequence = 0;
  DataChunkVector packets;
  for (const auto& c : kHelloAndHi) {
    const BinaryData data = Hex(c.hex);
    // A service block begins with a byte that holds the service number in the top three bits and
    // the size in the low five. 0x20 is service 1, so the 13 bytes of the HELLO chunk get 0x2D.
    // The data must stay below 32 bytes or its size would run into the service number.
    BinaryData blocks = BinaryData{static_cast<std::uint8_t>(0x20 | data.size())} + data;
    // 0x49 is 010 01001: service 2 with nine bytes, which define a visible window and write YO.
    if (c.time == At(10)) blocks = blocks + Hex("49 98 20 00 00 00 1F 09 59 4F");
    packets.push_back(testutil::Packet708(c.time, blocks, k30, sequence));
  }
  const DataChunkVector service1 = testutil::ServiceData(packets, kStreamFormat_708_Service1);
  // The loop below uses one index for both lists, so their sizes must agree first. Equal sizes
  // also show that the block of service 2 added no chunk to service 1.
  ASSERT_EQ(service1.size(), kHelloAndHi.size());
  for (std::size_t i = 0; i < service1.size(); ++i) EXPECT_EQ(service1[i]->mData, Hex(kHelloAndHi[i].hex)) << i;

  const TickTime end = At(22) + TickTime(10594584000LL);
  std::shared_ptr<CaptionList> list;
  EXPECT_TRUE(Decode708ServiceCaptions(service1, kStreamFormat_708_Service1, end, false, false,
                                       kCaptioningLanguageCode_English, list));
  EXPECT_EQ(DumpCaptions(*list), "10.000s-12.000s popon |HELLO@5/16,14/15\n20.000s-22.000s ru2 |HI@5/16,14/15\n");
  // The list from service 1 is passed in again and must come back holding only the captions of
  // service 2.
  EXPECT_TRUE(Decode708ServiceCaptions(testutil::ServiceData(packets, kStreamFormat_708_Service2),
                                       kStreamFormat_708_Service2, end, false, false, kCaptioningLanguageCode_English,
                                       list));
  // Nothing in service 2 deletes its window, since the 8C FF at second 12 belongs to service 1. YO
  // therefore stays until the end limit.
  EXPECT_EQ(DumpCaptions(*list), "10.000s-22.042s painton |YO@0,0\n");
}

// What the screen shows after each chunk of HELLO.
TEST(Caption708ReadTest, HelloScreens) {
  // The pen is shown in screen coordinates: row 0 of a one-row window at the bottom is row 14.
  // After HELLO fills columns 10 to 14 the pen stays on 14, the last column of this 15-column
  // window. The reset line comes from the first 8C FF and remains in the later dumps.
  const char* const screens[] = {
      "no current window\nreset\n",
      "[0 hidden]\ncurrent 0 pen 14,0\nreset\n",
      "[0 hidden]\n14|..........HELLO\ncurrent 0 pen 14,14\nreset\n",
      "[0 shown]\n14|..........HELLO\ncurrent 0 pen 14,14\nreset\n",
      "no current window\nreset\n",
  };
  Caption708Decoder decoder;
  testutil::Play708(decoder, {});
  for (std::size_t i = 0; i < std::size(screens); ++i) {
    // One decoder takes the chunks in turn, because each screen builds on the windows and pen the
    // earlier chunks left.
    decoder.ProcessDataChunk(*Chunk708(kHelloAndHi[i].time, kHelloAndHi[i].hex));
    EXPECT_EQ(Dump708(decoder), screens[i]) << i;
  }
}

TEST(Caption708ReadTest, ServiceDescriptionGoesIntoTheMetadata) {
  std::shared_ptr<CaptionList> list;
  // With no chunks and a null list, decoding still succeeds and makes an empty list that carries
  // the stream format.
  EXPECT_TRUE(Decode708ServiceCaptions({}, kStreamFormat_708_Service3, Frame(1), true, true,
                                       kCaptioningLanguageCode_English, list));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_708_Service3);

  DataChunkVector chunks{Chunk708(Frame(0), SHOWN_3ROWS "41")};
  // The language is a bare number cast to the enum, and it has to come back unchanged as 20. The
  // list made by the first call is passed in again, so its format must change from service 3 to
  // service 2.
  EXPECT_TRUE(Decode708ServiceCaptions(chunks, kStreamFormat_708_Service2, Frame(9), true, true,
                                       static_cast<CaptioningLanguageCode>(20), list));
  const CaptioningMetadata metadata = list->GetMetadata();
  EXPECT_TRUE(metadata.GetEasyReader());
  EXPECT_EQ(metadata.GetLanguageCode(), 20);
  // A wide screen has 42 columns instead of 32, though the window defined here asks for only 32.
  EXPECT_EQ(metadata.GetMaxCharactersInRow(), 42);
  EXPECT_TRUE(list->GetIsWideScreen());
  EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_708_Service2);
  EXPECT_EQ(DumpCaptions(*list), "f0-f9 painton |A@0,0\n");
}

}  // namespace
}  // namespace kivcaptioning
