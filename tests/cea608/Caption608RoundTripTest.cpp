// Captions encoded into CEA-608 pairs and decoded back: text, times to the frame, type,
// position, anchor and the style of every character come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cea608/Caption608Characters.h"
#include "cea608/Caption608Decoder.h"
#include "cea608/Caption608DecoderTestUtil.h"
#include "cea608/Caption608TestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::DumpCaption;
using testutil::kDecodeRate;
using Anchor = ParagraphStyleAttributes::AnchorID;

// Sends captions through the 608 encoder, decodes the chunks back one channel at a time and
// compares what went in with what came out. Captions are built from styled lines at whole frames,
// laid on the grid, gathered into tracks and handed to RoundTrip; ExpectSameCaptions then checks
// times, layout and every character. When two channels of one field need the same frame, one has
// to give way, so those tests expect times a frame early or allow a frame of difference. Tests
// that look at the screen encode the tracks again and feed part of the chunks to the renderable
// model.
constexpr std::array<StreamFormat, 4> kChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3,
                                                kStreamFormat_608_CC4};

// Whole frames at the rate that is also given to the encoder, so the comparisons can ask for exact
// equality of times instead of a tolerance.
TickTime Frame(std::int64_t frame) { return TickTime(frame, kDecodeRate); }

// Filled by position in the tests, so the order of the fields matters: {Red, Black, false, true}
// is red on black, upright and underlined. What is left out stays white on black, upright and
// without a line.
struct Style {
  CaptioningColor fg = kCaptioningColor_White;
  CaptioningColor bg = kCaptioningColor_Black;
  bool italic = false;
  bool underline = false;
};

// All four attributes are set even when they hold the defaults, so the sent side names its colours
// outright and does not lean on what a new TextSpanAttributes holds.
std::shared_ptr<CaptionTextSpan> Text(const kivcore::UTF16String& text, const Style& style = {}) {
  TextSpanAttributes attributes;
  attributes.SetForegroundColor(style.fg);
  attributes.SetBackgroundColor(style.bg);
  attributes.SetFontStyle(style.italic ? TextSpanAttributes::kFontStyle_Italic : TextSpanAttributes::kFontStyle_Normal);
  attributes.SetUnderlined(style.underline);
  return testutil::Span(text, attributes);
}

using Line = std::vector<std::shared_ptr<CaptionTextSpan>>;

// A caption whose lines stand where the anchor puts them on the 608 grid.
std::shared_ptr<Caption> Make(std::int64_t begin, std::int64_t end, CaptionType type, Anchor anchor,
                              const std::vector<Line>& lines, StreamFormat channel) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Frame(begin));
  caption->SetEndTime(Frame(end));
  caption->SetCaptionType(type);
  for (const Line& line : lines) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    for (const auto& span : line) paragraph->AppendCaptionTextSpan(span);
    caption->AppendCaptionTextParagraph(paragraph);
  }
  // The lines get their widths and heights before the anchor is set, because the start of a
  // centred, right-hand or bottom block depends on its size. Both calls take the same grid and
  // channel.
  caption->UpdateLineWidthAndHeightFromText(channel, k608Columns, k608Rows);
  caption->SetAnchorID(anchor, k608Columns, k608Rows, channel);
  return caption;
}

// The checks are EXPECT and not ASSERT because gtest's ASSERT macros leave with a plain return,
// which does not compile in a function that returns a value.
std::shared_ptr<CaptionList> RoundTrip(const CaptionTrackList& tracks, StreamFormat channel) {
  DataChunkVector chunks;
  EXPECT_TRUE(Encode608Captions(tracks, kDecodeRate, chunks));
  std::shared_ptr<CaptionList> list;
  // Decoding runs to one frame past the last chunk, so the codes in that chunk still fall inside
  // the time read: a last chunk at frame 1000 gives an end of 1001. Without chunks the end is
  // zero, since back() on an empty vector is undefined.
  const TickTime end = chunks.empty() ? TickTime(0) : chunks.back()->mTime + Frame(1);
  EXPECT_TRUE(Decode608ChannelCaptions(chunks, channel, end, list));
  return list;
}

std::shared_ptr<CaptionList> RoundTrip(StreamFormat channel, const std::vector<std::shared_ptr<Caption>>& captions) {
  return RoundTrip(testutil::Tracks({{channel, captions}}), channel);
}

// Bold italic counts as italic, and Cells writes nothing about weight, so a difference in boldness
// alone does not fail a comparison.
bool IsItalic(const TextSpanAttributes& style) {
  return style.GetFontStyle() == TextSpanAttributes::kFontStyle_Italic ||
         style.GetFontStyle() == TextSpanAttributes::kFontStyle_BoldItalic;
}

// Each character with its style; of a space only that it is one, since a style code takes
// the cell of a space next to it and shows there as a space in the new style.
std::string Cells(const CaptionTextParagraph& paragraph) {
  // The style is written after each character and not once per span, so text cut into spans at
  // other places still gives the same string. Each UTF-16 unit is converted alone, which needs
  // characters that fit in one unit.
  std::string out;
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    const TextSpanAttributes style = span->GetTextSpanStyleAttributes();
    for (char16_t c : span->GetSpanText()) {
      out += kivcore::string::UTF16to8(kivcore::UTF16String(1, c));
      // The space itself is already in the string at this point, so a missing, added or moved
      // space still shows up; just its style is passed over.
      if (c == u' ') continue;
      out += "{bg=" + testutil::ColorName(style.GetBackgroundColor());
      out += " fg=" + testutil::ColorName(style.GetForegroundColor());
      if (IsItalic(style)) out += " i";
      if (style.IsUnderlined()) out += " u";
      out += '}';
    }
  }
  return out;
}

// Takes the captions in list order, sent[i] against got[i]. An ASSERT that fails here leaves this
// function alone, and the calling test goes on with its next step.
void ExpectSameCaptions(const std::vector<std::shared_ptr<Caption>>& sent, const CaptionList& decoded) {
  CaptionList::CaptionVector got;
  decoded.GetCaptions(got);
  // Has to stop on a difference, since the loop below indexes both lists by the size of the sent
  // one. The dump shows which captions were lost, split or added.
  ASSERT_EQ(got.size(), sent.size()) << testutil::DumpCaptions(decoded);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE("caption " + std::to_string(i) + "\n" + DumpCaption(*got[i]));
    const Caption& a = *sent[i];
    const Caption& b = *got[i];
    EXPECT_EQ(b.GetBeginTime(), a.GetBeginTime());
    EXPECT_EQ(b.GetEndTime(), a.GetEndTime());
    EXPECT_EQ(b.GetCaptionType(), a.GetCaptionType());
    // Stops for the same reason as the caption count: the paragraphs are fetched from both sides
    // by one index.
    ASSERT_EQ(b.GetNumParagraphs(), a.GetNumParagraphs());
    for (std::size_t p = 0; p < a.GetNumParagraphs(); ++p) {
      const auto& pa = *a.GetCaptionTextParagraph(p);
      const auto& pb = *b.GetCaptionTextParagraph(p);
      // Positions are fractions of the grid held as rationals, so this equality is exact and a
      // shift by a single cell fails it.
      EXPECT_EQ(pb.GetCaptionPosition(), pa.GetCaptionPosition()) << "paragraph " << p;
      EXPECT_EQ(pb.GetParagraphStyleAttributes().GetAnchorID(), pa.GetParagraphStyleAttributes().GetAnchorID())
          << "paragraph " << p;
      EXPECT_EQ(pb.GetParagraphLineWidth(), pa.GetParagraphLineWidth()) << "paragraph " << p;
      EXPECT_EQ(Cells(pb), Cells(pa)) << "paragraph " << p;
    }
  }
}

// Even widths: a centred block then sits where anchor detection looks for it.
const std::vector<Line> kTwoLines{{Text(u"Line one")}, {Text(u"Second")}};

// A block 8 cells wide leaves 24 of the 32 columns, 12 on each side. One 7 wide would need a half
// column to be centred, and the position could not come back exactly.
TEST(Caption608RoundTripTest, PopOnAtEveryAnchorOnEveryChannel) {
  for (StreamFormat channel : kChannels) {
    SCOPED_TRACE(kivcore::string::UTF16to8(GetShortStreamFormatLabel(channel)));
    std::vector<std::shared_ptr<Caption>> captions;
    // The anchors are cast from plain numbers, so this relies on the nine values running from 0 to
    // 8. Captions stand 60 frames and start 90 apart: anchor 0 is up from 60 to 120 and anchor 8
    // from 780 to 840, which ends before the pair at 900.
    for (int anchor = 0; anchor <= 8; ++anchor) {
      const std::int64_t begin = 60 + 90 * anchor;
      captions.push_back(Make(begin, begin + 60, kCaptionType_PopOn, static_cast<Anchor>(anchor), kTwoLines, channel));
    }
    // Back to back: the next EOC ends the one before.
    captions.push_back(Make(900, 960, kCaptionType_PopOn, ParagraphStyleAttributes::kAnchorID_BottomCenter,
                            {{Text(u"Back")}}, channel));
    // Begins on frame 960, where the one before ends, so both times have to be read from one
    // display code.
    captions.push_back(Make(960, 1000, kCaptionType_PopOn, ParagraphStyleAttributes::kAnchorID_BottomCenter,
                            {{Text(u"and back")}, {Text(u"two")}}, channel));
    const auto list = RoundTrip(channel, captions);
    ExpectSameCaptions(captions, *list);
    // Nothing of this channel shows on the others.
    DataChunkVector chunks;
    // RoundTrip keeps its chunks to itself, so the same captions are encoded once more to be read
    // as the other three channels.
    ASSERT_TRUE(Encode608Captions(testutil::Tracks({{channel, captions}}), kDecodeRate, chunks));
    for (StreamFormat other : kChannels) {
      if (other == channel) continue;
      std::shared_ptr<CaptionList> none;
      // Frame 2000 lies well past the last end at 1000, so a stray caption would have time to
      // appear. A channel without data gives an empty list and still reports success.
      ASSERT_TRUE(Decode608ChannelCaptions(chunks, other, Frame(2000), none));
      EXPECT_EQ(none->GetNumCaptions(), 0u) << testutil::DumpCaptions(*none);
    }
  }
}

// Pop-on is not repeated here, since the anchor test above already takes it through the four
// channels.
TEST(Caption608RoundTripTest, EveryCaptionTypeOnEveryChannel) {
  const CaptionType rollUps[] = {kCaptionType_RollUp2, kCaptionType_RollUp3, kCaptionType_RollUp4};
  for (StreamFormat channel : kChannels) {
    SCOPED_TRACE(kivcore::string::UTF16to8(GetShortStreamFormatLabel(channel)));
    for (CaptionType type : rollUps) {
      SCOPED_TRACE(testutil::TypeText(type));
      // One line each, the next rolling in as the one before ends; the last cleared by EDM.
      std::vector<std::shared_ptr<Caption>> captions;
      const char16_t* lines[] = {u"First line", u"then a second", u"and the third one"};
      for (int i = 0; i < 3; ++i) {
        // The times join up: 30 to 90, 90 to 150, 150 to 210. Each caption is sent with one
        // paragraph, and the paragraph count is compared, so older rows still standing in the
        // roll-up window must not be read as part of the new caption.
        captions.push_back(Make(30 + 60 * i, 90 + 60 * i, type, ParagraphStyleAttributes::kAnchorID_BottomLeft,
                                {{Text(lines[i])}}, channel));
      }
      // The screen is empty from 210 to 300, so the third line cannot be ended by the next one
      // rolling in, and this line has to start on a cleared window.
      captions.push_back(
          Make(300, 360, type, ParagraphStyleAttributes::kAnchorID_BottomLeft, {{Text(u"after a pause")}}, channel));
      ExpectSameCaptions(captions, *RoundTrip(channel, captions));
    }
    // The traces of the roll-up loop have gone out of scope by now, so a failure below is labelled
    // with the channel and this text.
    SCOPED_TRACE("paint-on");
    std::vector<std::shared_ptr<Caption>> captions{
        Make(30, 120, kCaptionType_PaintOn, ParagraphStyleAttributes::kAnchorID_BottomLeft, {{Text(u"Painted on")}},
             channel),
        Make(200, 300, kCaptionType_PaintOn, ParagraphStyleAttributes::kAnchorID_TopRight,
             {{Text(u"two rows")}, {Text(u"at the top")}}, channel),
    };
    ExpectSameCaptions(captions, *RoundTrip(channel, captions));
  }
}

TEST(Caption608RoundTripTest, EveryCharacter) {
  // Every unit the code set carries, 30 to a row; spaces inside rows only.
  std::vector<Line> rows;
  kivcore::UTF16String row;
  for (std::size_t i = 0; i < Get608CharacterCount(); ++i) {
    const char16_t c = Get608CharacterAt(i);
    // Skipped so that a space cannot land at the start or end of a row, where it could not be told
    // from an empty cell.
    if (c == u' ') continue;
    row += c;
    if (row.size() == 30) {
      rows.push_back({Text(row)});
      row.clear();
    }
  }
  // From 0 to 29 characters are left over at this point and still need a row of their own.
  rows.push_back({Text(row)});
  // Repeats of a special character go twice; extended ones are not repeated.
  rows.push_back({Text(u"♪♪♪ ÄÄ ½½ ™")});
  // The grid has 15 rows. One goes to the repeats and one to the remainder, which leaves 13 full
  // rows: up to 13 * 30 + 29 = 419 characters fit before this fails.
  ASSERT_LE(rows.size(), 15u);
  // One channel from each field and from each data channel; the style test below takes the other
  // two.
  for (StreamFormat channel : {kStreamFormat_608_CC1, kStreamFormat_608_CC4}) {
    // A pair carries two basic characters, but a special or extended one takes a pair to itself,
    // so loading a full screen needs many frames. Starting at 600 leaves that many ahead of the
    // display code.
    std::vector<std::shared_ptr<Caption>> captions{
        Make(600, 900, kCaptionType_PopOn, ParagraphStyleAttributes::kAnchorID_TopLeft, rows, channel)};
    ExpectSameCaptions(captions, *RoundTrip(channel, captions));
  }
}

TEST(Caption608RoundTripTest, MidRowAndBackgroundStyles) {
  const Style green{kCaptioningColor_Green};
  const Style redUnderlined{kCaptioningColor_Red, kCaptioningColor_Black, false, true};
  // White italics are a mid-row code of their own in 608, while white upright text after them
  // needs another code to switch the slant off.
  const Style italic{kCaptioningColor_White, kCaptioningColor_Black, true};
  // A 608 mid-row code sets either a colour or italics, so yellow italics take two codes. The
  // colour has to go first, because a colour code turns italics off.
  const Style yellowItalicUnderlined{kCaptioningColor_Yellow, kCaptioningColor_Black, true, true};
  const Style onBlue{kCaptioningColor_White, kCaptioningColor_Blue};
  const Style onClearRed{kCaptioningColor_Cyan, kCaptioningColor_Red.GetWithAlpha(0.33333334f)};
  // Black is not among the mid-row colours of 608 and has a separate code, so this style takes
  // another path than green, red or yellow.
  const Style blackOnWhite{kCaptioningColor_Black, kCaptioningColor_White};
  // A transparent background also has its own code, apart from the ones that set a background
  // colour.
  const Style clear{kCaptioningColor_White, kCaptioningColor_Transparent};
  // Five rows that mix changes beside a space, where the code can take the cell of the space, with
  // changes inside a word. The last row is 19 + 12 + 1 = 32 cells, so its full stop changes style
  // with no cell left to its right.
  const std::vector<Line> lines{
      {Text(u"plain "), Text(u"green ", green), Text(u"red", redUnderlined), Text(u" it", italic)},
      {Text(u"yellow", yellowItalicUnderlined), Text(u" back ", onBlue), Text(u"translucent", onClearRed)},
      {Text(u"ink", blackOnWhite), Text(u" clear", clear)},
      // Style codes without a space to stand in: each takes a backspace.
      {Text(u"ab"), Text(u"cd", green), Text(u"ef", onBlue), Text(u"gh", yellowItalicUnderlined)},
      // A full row whose last style change falls on the last column.
      {Text(u"another episode of "), Text(u"Canada Files", italic), Text(u".")},
  };
  for (StreamFormat channel : {kStreamFormat_608_CC2, kStreamFormat_608_CC3}) {
    std::vector<std::shared_ptr<Caption>> captions{
        Make(300, 400, kCaptionType_PopOn, ParagraphStyleAttributes::kAnchorID_CenterLeft, lines, channel)};
    ExpectSameCaptions(captions, *RoundTrip(channel, captions));
  }
}

// Each frame carries a pair for either field, so CC1 and CC3 do not compete for frames and both
// must keep their exact times.
TEST(Caption608RoundTripTest, TwoFieldsAtOnce) {
  std::vector<std::shared_ptr<Caption>> first;
  std::vector<std::shared_ptr<Caption>> third;
  for (int i = 0; i < 6; ++i) {
    // Pop-on captions leave 10 frames free before the next, while the roll-up ones below end as
    // the next begins. The letters a to f make the texts differ, so captions that come back in the
    // wrong order are noticed.
    first.push_back(Make(30 + 60 * i, 80 + 60 * i, kCaptionType_PopOn, ParagraphStyleAttributes::kAnchorID_BottomCenter,
                         {{Text(u"Field one: " + kivcore::UTF16String(1, char16_t(u'a' + i)))}},
                         kStreamFormat_608_CC1));
    third.push_back(Make(30 + 60 * i, 90 + 60 * i, kCaptionType_RollUp2, ParagraphStyleAttributes::kAnchorID_BottomLeft,
                         {{Text(u"Field two " + kivcore::UTF16String(1, char16_t(u'a' + i)))}}, kStreamFormat_608_CC3));
  }
  // Both lists go through one encoding, so a pair put into the wrong field would show in one of
  // the two comparisons.
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, first}, {kStreamFormat_608_CC3, third}});
  ExpectSameCaptions(first, *RoundTrip(tracks, kStreamFormat_608_CC1));
  ExpectSameCaptions(third, *RoundTrip(tracks, kStreamFormat_608_CC3));
}

// Six one-line pop-on captions, each 50 frames on and 10 off, told apart by a closing letter. With
// first at 30 they run from 30 to 80, 90 to 140 and so on, the last from 330 to 380.
std::vector<std::shared_ptr<Caption>> Programme(StreamFormat channel, std::int64_t first, const char16_t* text,
                                                Anchor anchor) {
  std::vector<std::shared_ptr<Caption>> captions;
  for (int i = 0; i < 6; ++i) {
    captions.push_back(Make(first + 60 * i, first + 50 + 60 * i, kCaptionType_PopOn, anchor,
                            {{Text(text + kivcore::UTF16String(1, char16_t(u'a' + i)))}}, channel));
  }
  return captions;
}

TEST(Caption608RoundTripTest, BothDataChannelsOfAField) {
  const auto one =
      Programme(kStreamFormat_608_CC1, 30, u"Channel one: ", ParagraphStyleAttributes::kAnchorID_BottomCenter);
  // Starts 30 frames after channel one, so no begin or end coincides: within each 60 frames
  // channel one uses frames 30 and 20, channel two 0 and 50. Both therefore come back with exact
  // times although they share a field.
  const auto two =
      Programme(kStreamFormat_608_CC2, 60, u"Channel two: ", ParagraphStyleAttributes::kAnchorID_TopCenter);
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, one}, {kStreamFormat_608_CC2, two}});
  ExpectSameCaptions(one, *RoundTrip(tracks, kStreamFormat_608_CC1));
  ExpectSameCaptions(two, *RoundTrip(tracks, kStreamFormat_608_CC2));
}

// Captions of both channels at the same times: one pair a frame in a field, so the second
// channel's display and erase codes go a frame before the first's; each comes back whole.
TEST(Caption608RoundTripTest, BothDataChannelsAtOnce) {
  const auto one =
      Programme(kStreamFormat_608_CC1, 30, u"Channel one: ", ParagraphStyleAttributes::kAnchorID_BottomCenter);
  // The same start as channel one, so here each begin and end is wanted by both channels.
  const auto two =
      Programme(kStreamFormat_608_CC2, 30, u"Channel two: ", ParagraphStyleAttributes::kAnchorID_TopCenter);
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, one}, {kStreamFormat_608_CC2, two}});
  ExpectSameCaptions(one, *RoundTrip(tracks, kStreamFormat_608_CC1));
  const auto decoded = RoundTrip(tracks, kStreamFormat_608_CC2);
  // ExpectSameCaptions would fail on the shifted times, so the second channel is compared by hand:
  // the count first, as it guards the index below, then text and times.
  ASSERT_EQ(decoded->GetNumCaptions(), two.size()) << testutil::DumpCaptions(*decoded);
  for (std::size_t i = 0; i < two.size(); ++i) {
    const auto caption = decoded->GetCaption(i);
    SCOPED_TRACE(DumpCaption(*caption));
    kivcore::UTF16String sent;
    kivcore::UTF16String got;
    two[i]->GetCaptionText(sent, true);
    caption->GetCaptionText(got, true);
    EXPECT_EQ(got, sent);
    // A caption sent for 30 to 80 is expected at 29 to 79. Both ends move alike, so its length
    // stays 50 frames.
    EXPECT_EQ(caption->GetBeginTime(), two[i]->GetBeginTime() - Frame(1));
    EXPECT_EQ(caption->GetEndTime(), two[i]->GetEndTime() - Frame(1));
  }
}

// A paint-on caption's first cell may be the space a style code shows: nothing of it is on
// screen before its begin, and it reads back from its begin.
TEST(Caption608RoundTripTest, PaintOnShowsNothingBeforeItsBegin) {
  const Style clear{kCaptioningColor_White, kCaptioningColor_Transparent};
  const Style green{kCaptioningColor_Green};
  // In the first line the style covers the whole text; in the second it covers the first word and
  // the rest returns to the default, which adds a change inside the row.
  for (const Line& line : {Line{Text(u"on a clear background", clear)}, Line{Text(u"green", green), Text(u" text")}}) {
    const std::vector<std::shared_ptr<Caption>> captions{
        Make(100, 200, kCaptionType_PaintOn, ParagraphStyleAttributes::kAnchorID_BottomLeft, {line},
             kStreamFormat_608_CC1),
        Make(230, 300, kCaptionType_PaintOn, ParagraphStyleAttributes::kAnchorID_BottomLeft, {line},
             kStreamFormat_608_CC1)};
    const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, captions}});
    ExpectSameCaptions(captions, *RoundTrip(tracks, kStreamFormat_608_CC1));
    DataChunkVector chunks;
    ASSERT_TRUE(Encode608Captions(tracks, kDecodeRate, chunks));
    // The second begin also tests the erase: the chunks before 230 hold the whole first caption,
    // which ended at 200, and it must be gone from the screen.
    for (std::int64_t begin : {100, 230}) {
      DataChunkVector before;
      for (const DataChunkPtr& chunk : chunks) {
        // Strictly earlier, so the chunk at the begin itself, which may already show something,
        // stays out.
        if (chunk->mTime < Frame(begin)) before.push_back(chunk);
      }
      std::shared_ptr<CaptioningRenderableModel> model;
      ASSERT_TRUE(Decode608DataIntoModel(before, kStreamFormat_608_CC1, model));
      EXPECT_EQ(testutil::DumpScreen(*model), "[0 shown]\n") << "before frame " << begin;
    }
  }
}

// Two roll-up captions on the two data channels of field 1 at the same time: each decoder
// takes only its own channel's characters, in the captions and on the screen.
TEST(Caption608RoundTripTest, RollUpOnBothDataChannelsAtOnce) {
  // Works the other way round from Make: the cell is fixed by Row at column 4 of the bottom row,
  // 14 counted from zero, and the anchor is then derived from it. The seconds given here are
  // replaced by whole frames further down.
  const auto make = [](StreamFormat channel, const char16_t* text) {
    auto caption = testutil::MakeCaption(testutil::Seconds(5), testutil::Seconds(7), kCaptionType_RollUp2,
                                         {testutil::Row(4, 14, {Text(text)})});
    caption->UpdateLineWidthAndHeightFromText(channel, k608Columns, k608Rows);
    caption->UpdateAnchorIDFromPosition(k608Columns, k608Rows, channel);
    return caption;
  };
  const std::vector<std::shared_ptr<Caption>> one{make(kStreamFormat_608_CC1, u"AAAA AAAA AAAA")};
  const std::vector<std::shared_ptr<Caption>> two{make(kStreamFormat_608_CC2, u"BBBB BBBB BBBB")};
  const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, one}, {kStreamFormat_608_CC2, two}});
  // Aligned to the frame grid, as the decoder reads times.
  for (const auto& caption : {one[0], two[0]}) {
    caption->SetBeginTime(Frame(150));
    caption->SetEndTime(Frame(210));
  }
  ExpectSameCaptions(one, *RoundTrip(tracks, kStreamFormat_608_CC1));
  // One pair a frame in a field: CC2's carriage return goes a frame before CC1's, and its
  // erase code a frame before CC1's.
  auto early = std::make_shared<Caption>(*two[0]);
  early->SetBeginTime(Frame(149));
  early->SetEndTime(Frame(209));
  ExpectSameCaptions({early}, *RoundTrip(tracks, kStreamFormat_608_CC2));

  DataChunkVector chunks;
  ASSERT_TRUE(Encode608Captions(tracks, kDecodeRate, chunks));
  // Frame 180 is halfway between begin and end, so the chunks that remain have put the text up but
  // not yet erased it. A chunk at 180 itself is kept.
  const auto late = [](const DataChunkPtr& c) { return c->mTime > Frame(180); };
  chunks.erase(std::remove_if(chunks.begin(), chunks.end(), late), chunks.end());
  for (const auto& [channel, text] : {std::pair{kStreamFormat_608_CC1, "AAAA AAAA AAAA"},
                                      std::pair{kStreamFormat_608_CC2, "BBBB BBBB BBBB"}}) {
    std::shared_ptr<CaptioningRenderableModel> model;
    ASSERT_TRUE(Decode608DataIntoModel(chunks, channel, model));
    const std::string shown = testutil::DumpScreen(*model);
    // Row 14, four empty cells for column 4, the text, then at once the end of the row, so nothing
    // may follow the text there.
    EXPECT_NE(shown.find(std::string("14|....") + text + "\n"), std::string::npos) << shown;
    // Looks for a single letter of the other channel in the whole dump, so even one stray
    // character in any row is caught.
    EXPECT_EQ(shown.find(channel == kStreamFormat_608_CC1 ? "B" : "A"), std::string::npos) << shown;
  }
}

// Captions of every type on both data channels of a field, beginning and ending on the same
// frames: one pair a frame, so a display or erase code may move a frame, never more, and
// each channel reads its own text.
TEST(Caption608RoundTripTest, EveryTypeOnBothDataChannelsAtOnce) {
  const CaptionType types[] = {kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_PaintOn};
  // Nine ordered pairs: pop-on with roll-up is not the same case as roll-up with pop-on, since the
  // channel that gives way changes its type.
  for (CaptionType first : types) {
    for (CaptionType second : types) {
      SCOPED_TRACE(testutil::TypeText(first) + " with " + testutil::TypeText(second));
      const auto one = Make(150, 210, first, ParagraphStyleAttributes::kAnchorID_BottomLeft, {{Text(u"AAAA AAAA")}},
                            kStreamFormat_608_CC1);
      // Placed at the top while channel one is at the bottom, so the two texts have different rows
      // to go to.
      const auto two = Make(150, 210, second, ParagraphStyleAttributes::kAnchorID_TopLeft, {{Text(u"BBBB BBBB")}},
                            kStreamFormat_608_CC2);
      const auto tracks = testutil::Tracks({{kStreamFormat_608_CC1, {one}}, {kStreamFormat_608_CC2, {two}}});
      for (const auto& [channel, sent] :
           {std::pair{kStreamFormat_608_CC1, one}, std::pair{kStreamFormat_608_CC2, two}}) {
        const auto list = RoundTrip(tracks, channel);
        ASSERT_EQ(list->GetNumCaptions(), 1u) << testutil::DumpCaptions(*list);
        const auto got = list->GetCaption(0);
        kivcore::UTF16String text;
        got->GetCaptionText(text, true);
        EXPECT_EQ(kivcore::string::UTF16to8(text), channel == kStreamFormat_608_CC1 ? "AAAA AAAA" : "BBBB BBBB");
        EXPECT_EQ(got->GetCaptionType(), sent->GetCaptionType());
        // Times are turned into frame numbers before the subtraction, so the begin may be 149, 150
        // or 151 and the end 209, 210 or 211.
        EXPECT_LE(std::abs(got->GetBeginTime().ToFrame64(kDecodeRate) - 150), 1) << DumpCaption(*got);
        EXPECT_LE(std::abs(got->GetEndTime().ToFrame64(kDecodeRate) - 210), 1) << DumpCaption(*got);
      }
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
