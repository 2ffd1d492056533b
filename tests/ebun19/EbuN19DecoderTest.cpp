/*
 * Feeds hand-made header and subtitle blocks to EbuN19Decoder and checks the tracks, captions and
 * header metadata that come out. Most tests build a Gsi and some TtiBlock values, pass them to
 * Read, which runs a new decoder and gathers the first caption list, and then compare texts, times
 * or rows. Blocks from Tti all run from 1 s to 2 s, and subtitles with equal times merge into one
 * caption, so a test that wants separate captions has to change the times. The later tests cover
 * cumulative sets, rows cut between blocks, unusable grids and very long input.
 */
#include "ebun19/EbuN19Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ebun19/EbuN19BlockTestUtil.h"
#include "ebun19/EbuN19FileWriter.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using boost::gregorian::date;
using kivmediatypes::TickTime;
using test::ByteVector;
using test::Gsi;
using test::TextBytes;
using test::Tti;

constexpr kivmediatypes::TimeDisplay k25(kivmediatypes::kTimeDisplay_25Timecode);
constexpr kivmediatypes::TimeDisplay k30(kivmediatypes::kTimeDisplay_30Timecode);

// Frames count at the rate of the given display, so the same frame number is a different time at
// 25 and at 30 frames per second. Pass k30 when the header under test says STL30.01.
TickTime At(int h, int m, int s, int f, const kivmediatypes::TimeDisplay& display = k25) {
  return kivmediatypes::HMSFToTime(h, m, s, f, false,
                                   kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_25),
                                   display);
}

// What one decode gave. The fields list, captions and stl describe the first list in tracks; after
// a refused read list and stl are null and captions is empty, so check ok before using them.
struct ReadResult {
  bool ok = false;
  CaptionTrackList tracks;
  std::shared_ptr<CaptionList> list;
  std::vector<std::shared_ptr<Caption>> captions;
  std::shared_ptr<STLMetadata> stl;
  kivmediatypes::TimeDisplay display;
};

// Runs one decode on a 720 x 576 picture and unpacks the result. The default settings are made
// anew for each call, so a test that changes its own settings cannot affect another one.
ReadResult Read(const Gsi& gsi, const std::vector<TtiBlock>& blocks,
                const std::shared_ptr<CaptioningImportSettings>& settings = test::StlSettings()) {
  ReadResult result;
  // A new decoder per call: no style, open subtitle or cumulative set can carry over from an
  // earlier read.
  EbuN19Decoder decoder;
  result.ok = decoder.Decode(gsi.Block(), blocks, result.tracks, 720, 576, settings);
  result.display = decoder.GetTimeDisplay();
  CaptionTrackList::TrackMap map;
  result.tracks.GetCaptionTracks(map);
  // No track means a refused or empty read; the pointers then stay null instead of being taken
  // from an empty map.
  if (!map.empty()) {
    result.list = map.begin()->second;
    result.list->GetCaptions(result.captions);
    result.stl = result.list->GetMetadata().GetSTLMetadata();
  }
  return result;
}

// The text of each caption, lines joined by '\n'.
std::vector<std::u16string> Texts(const ReadResult& result) {
  std::vector<std::u16string> texts;
  for (const auto& caption : result.captions) texts.push_back(test::CaptionText(*caption));
  return texts;
}

// The parentheses matter: with braces the two values would become a list of two bytes instead of n
// copies of one.
ByteVector Repeat(char c, std::size_t n) { return ByteVector(n, std::uint8_t(c)); }

// 0x8A ends a row, so this one block reads as the two rows "Hello" and "World".
const std::vector<TtiBlock> kOneSubtitle{Tti(1, (TextBytes() << "Hello" << 0x8A << "World").bytes)};

TEST(EbuN19DecoderTest, HeaderChecks) {
  const struct {
    GsiField field;
    const char* value;
    bool valid;
    int display;
  } cases[] = {
      {GsiField::kDiskFormatCode, "STL25.01", true, 101}, {GsiField::kDiskFormatCode, "STL30.01", true, 104},
      {GsiField::kDiskFormatCode, "STL24.01", false, 0},  {GsiField::kDiskFormatCode, "stl25.01", false, 0},
      {GsiField::kDiskFormatCode, "STL25.0 ", false, 0},  {GsiField::kDisplayStandardCode, "0", true, 101},
      {GsiField::kDisplayStandardCode, "2", true, 101},   {GsiField::kDisplayStandardCode, " ", true, 101},
      {GsiField::kDisplayStandardCode, "3", false, 0},    {GsiField::kDisplayStandardCode, "9", false, 0},
      {GsiField::kCharacterCodeTable, "04", true, 101},   {GsiField::kCharacterCodeTable, "05", false, 0},
      {GsiField::kCharacterCodeTable, "10", false, 0},    {GsiField::kCharacterCodeTable, " 0", false, 0},
  };
  // Each case changes a single field of a header that otherwise passes, so a refusal can only come
  // from that field.
  for (const auto& c : cases) {
    Gsi gsi;
    gsi.Set(c.field, c.value);
    kivmediatypes::TimeDisplay display;
    // CheckHeader alone and the full decode below must agree on each header.
    EXPECT_EQ(EbuN19Decoder::CheckHeader(gsi.Block(), display), c.valid) << c.value;
    // 999 is the type the display shows after a refusal, when no frame rate is known from the
    // header.
    EXPECT_EQ(display.GetType(), c.valid ? c.display : 999) << c.value;
    const ReadResult r = Read(gsi, kOneSubtitle);
    EXPECT_EQ(r.ok, c.valid) << c.value;
    EXPECT_EQ(r.tracks.IsEmpty(), !c.valid) << c.value;
  }
  // The code page number is checked when the header is read.
  for (const char* number : {"437", "850", "860", "863", "865"}) {
    // Set returns a reference to the temporary Gsi. It lives until the end of the whole
    // expression, so Read may use it, but keeping the reference in a variable would leave it
    // dangling.
    EXPECT_TRUE(Read(Gsi().Set(GsiField::kCodePageNumber, number), kOneSubtitle).ok) << number;
  }
  // "43 " shows that the number must match in full; the beginning of a valid code page is not
  // enough.
  for (const char* number : {"852", "   ", "43 "}) {
    const ReadResult r = Read(Gsi().Set(GsiField::kCodePageNumber, number), kOneSubtitle);
    EXPECT_FALSE(r.ok) << number;
    EXPECT_TRUE(r.tracks.IsEmpty());
  }
  // A header without blocks reads nothing.
  const ReadResult empty = Read(Gsi(), {});
  EXPECT_FALSE(empty.ok);
  EXPECT_TRUE(empty.tracks.IsEmpty());
}

// Every header field as the reader takes it.
TEST(EbuN19DecoderTest, EveryHeaderField) {
  // The values differ from the defaults of Gsi wherever the check has to prove that a field was
  // read. Title and publisher carry a byte above 0x7F to show that they go through code page 850:
  // 0x82 becomes U+00E9 and 0x9B becomes U+00F8.
  Gsi gsi;
  gsi.Set(GsiField::kCodePageNumber, "850")
      .Set(GsiField::kDiskFormatCode, "STL30.01")
      .Set(GsiField::kDisplayStandardCode, "2")
      .Set(GsiField::kCharacterCodeTable, "00")
      .Set(GsiField::kLanguageCode, "0F")
      .Set(GsiField::kOriginalProgramTitle, ByteVector{'C', 'a', 'f', 0x82})
      .Set(GsiField::kOriginalEpisodeTitle, "Episode")
      .Set(GsiField::kTranslatedProgramTitle, "Translated")
      .Set(GsiField::kTranslatedEpisodeTitle, "Translated episode")
      .Set(GsiField::kTranslatorsName, "Translator")
      .Set(GsiField::kTranslatorsContactDetails, "Contact")
      .Set(GsiField::kSubtitleListReferenceCode, "REF-1")
      .Set(GsiField::kCreationDate, "991231")
      .Set(GsiField::kRevisionDate, "061231")
      .Set(GsiField::kRevisionNumber, "07")
      .Set(GsiField::kTotalNumberOfTTIBlocks, "  120")
      .Set(GsiField::kTotalNumberOfSubtitles, "00042")
      .Set(GsiField::kTotalNumberOfSubtitleGroups, "007")
      .Set(GsiField::kMaximumCharactersInRow, "38")
      .Set(GsiField::kMaximumRows, "11")
      .Set(GsiField::kTimeCodeStatus, "1")
      .Set(GsiField::kTimeCodeStartOfProgram, "10000000")
      .Set(GsiField::kTimeCodeFirstInCue, "10000529")
      .Set(GsiField::kTotalNumberOfDisks, "2")
      .Set(GsiField::kDiskSequenceNumber, "1")
      .Set(GsiField::kCountryOfOrigin, "GBR")
      .Set(GsiField::kPublisher, ByteVector{'P', 'u', 'b', 0x9B})
      .Set(GsiField::kEditorsName, "Editor")
      .Set(GsiField::kEditorsContactDetails, "editor@example")
      .Set(GsiField::kUserDefinedArea, ByteVector{' ', ' ', 'u', 's', 'e', 'r', 0x1A, 'd', 'a', 't', 'a', 0xE9});
  const ReadResult r = Read(gsi, kOneSubtitle);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.stl);
  const STLMetadata& stl = *r.stl;
  // Text fields keep the blanks that fill them up, so an expected text has to be widened to its
  // field: "REF-1" is compared as 16 characters, a title as 32.
  const auto padded = [](std::u16string text, std::size_t width) {
    text.resize(width, u' ');
    return text;
  };
  EXPECT_EQ(r.display.GetType(), 104);
  EXPECT_EQ(stl.GetCodePageNumber(), u"850");
  EXPECT_EQ(stl.GetDiskFormatCode(), u"STL30.01");
  EXPECT_EQ(stl.GetDisplayStandardCode(), kStreamFormat_Teletext_Level2);
  EXPECT_EQ(stl.GetCharacterCodeTable(), kCaptioningLanguageGroup_Latin);
  EXPECT_EQ(stl.GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_EQ(stl.GetOriginalProgramTitle(), padded(u"Caf\u00E9", 32));
  EXPECT_EQ(stl.GetOriginalEpisodeTitle(), padded(u"Episode", 32));
  EXPECT_EQ(stl.GetTranslatedProgramTitle(), padded(u"Translated", 32));
  EXPECT_EQ(stl.GetTranslatedEpisodeTitle(), padded(u"Translated episode", 32));
  EXPECT_EQ(stl.GetTranslatorsName(), padded(u"Translator", 32));
  EXPECT_EQ(stl.GetTranslatorsContactDetails(), padded(u"Contact", 32));
  EXPECT_EQ(stl.GetSubtitleListReferenceCode(), padded(u"REF-1", 16));
  // A year has two digits in the header: 99 is read as 1999 and 06, below, as 2006.
  EXPECT_EQ(stl.GetCreationDate(), date(1999, 12, 31));
  EXPECT_EQ(stl.GetRevisionDate(), date(2006, 12, 31));
  EXPECT_EQ(stl.GetRevisionNumber(), 7);
  EXPECT_EQ(stl.GetTotalNumberOfTTIBlocks(), 120);
  EXPECT_EQ(stl.GetTotalNumberOfSubtitles(), 42);
  EXPECT_EQ(stl.GetTotalNumberOfSubtitleGroups(), 7);
  // A teletext list has the teletext grid, whatever the header says.
  EXPECT_EQ(stl.GetMaximumNumberOfDisplayableCharacters(), 40);
  EXPECT_EQ(stl.GetMaximumNumberOfDisplayableRows(), 24);
  EXPECT_TRUE(stl.GetTimeCodeStatus());
  EXPECT_EQ(stl.GetStartOfProgram(), At(10, 0, 0, 0, k30));
  // The digits are hours, minutes, seconds and frames, two each: 10000529 is 10:00:05:29. Frame 29
  // exists only because the disk format is STL30.01.
  EXPECT_EQ(stl.GetTimeCodeFirstInCue(), At(10, 0, 5, 29, k30));
  EXPECT_EQ(stl.GetTotalNumberOfDisks(), 2);
  EXPECT_EQ(stl.GetDiskSequenceNumber(), 1);
  EXPECT_EQ(stl.GetCountryOfOrigin(), u"GBR");
  EXPECT_EQ(stl.GetPublisher(), padded(u"Pub\u00F8", 32));
  EXPECT_EQ(stl.GetEditorsName(), padded(u"Editor", 32));
  EXPECT_EQ(stl.GetEditorsContactDetails(), padded(u"editor@example", 32));
  // One byte per character, spaces trimmed, 0x1A as '*'.
  EXPECT_EQ(stl.GetUserDefinedArea(), u"user*data\u00E9");

  // The list's general metadata repeats the header's language, title and grid, so users of the
  // list need not know about STL.
  const CaptioningMetadata metadata = r.list->GetMetadata();
  EXPECT_EQ(r.list->GetStreamFormat(), kStreamFormat_Teletext_Level2);
  EXPECT_EQ(metadata.GetMaxCharactersInRow(), 40);
  EXPECT_EQ(metadata.GetMaxNumberOfRow(), 24);
  EXPECT_EQ(metadata.GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_EQ(metadata.GetTitle(), padded(u"Caf\u00E9", 32));
}

// Open subtitles keep the header's grid in the metadata.
TEST(EbuN19DecoderTest, OpenSubtitlingGrid) {
  // Both numbers differ from the 40 x 24 teletext grid, so a decoder that used the fixed grid here
  // would fail.
  const ReadResult r = Read(Gsi()
                                .Set(GsiField::kDisplayStandardCode, "0")
                                .Set(GsiField::kMaximumCharactersInRow, "30")
                                .Set(GsiField::kMaximumRows, "12"),
                            kOneSubtitle);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.list->GetStreamFormat(), kStreamFormat_Open_Ebu);
  EXPECT_EQ(r.stl->GetDisplayStandardCode(), kStreamFormat_Open_Ebu);
  EXPECT_EQ(r.stl->GetMaximumNumberOfDisplayableCharacters(), 30);
  EXPECT_EQ(r.stl->GetMaximumNumberOfDisplayableRows(), 12);
  EXPECT_EQ(r.list->GetMetadata().GetMaxCharactersInRow(), 30);
  EXPECT_EQ(r.list->GetMetadata().GetMaxNumberOfRow(), 12);
  ASSERT_EQ(r.captions.size(), 1u);
  EXPECT_EQ(Texts(r)[0], u"Hello\nWorld");
}

// A binding target keeps its stream format; the header then names it as the display standard.
TEST(EbuN19DecoderTest, DisplayStandardOfABindingTarget) {
  auto settings = test::StlSettings();
  // The last argument makes the target binding. The header still says level 1, and the level 2 of
  // the settings has to win.
  settings->SetTargetStreamFormat(kStreamFormat_Teletext_Level2, true);
  const ReadResult r = Read(Gsi(), kOneSubtitle, settings);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.list->GetStreamFormat(), kStreamFormat_Teletext_Level2);
  EXPECT_EQ(r.stl->GetDisplayStandardCode(), kStreamFormat_Teletext_Level2);
  // The list is also filed under the target format, not under the one the header named.
  EXPECT_TRUE(r.tracks.GetCaptionList(kStreamFormat_Teletext_Level2));
}

TEST(EbuN19DecoderTest, HeaderDatesAndNumbers) {
  const struct {
    const char* text;
    date expected;
  } dates[] = {{"991231", date(1999, 12, 31)}, {"061231", date(2006, 12, 31)}, {"700101", date(1970, 1, 1)},
               {"000229", date(2000, 2, 29)},  {"010229", date(1400, 1, 1)},   {"abcdef", date(1400, 1, 1)},
               {"      ", date(1400, 1, 1)},  {"991301", date(1400, 1, 1)},   {"99123 ", date(1400, 1, 1)}};
  // Text that is no real date gives 1 January 1400, the earliest date Boost holds. 010229 falls
  // there because 2001 was no leap year, 991301 because there is no month 13, and "99123 " because
  // all six places must be digits.
  for (const auto& d : dates) {
    const ReadResult r = Read(Gsi().Set(GsiField::kCreationDate, d.text), kOneSubtitle);
    EXPECT_EQ(r.stl->GetCreationDate(), d.expected) << d.text;
  }
  // Two ways of reading a number. The revision must be a number across its whole field, so a blank
  // on either side gives 0, while "-1" and "+3" count. The block count skips leading blanks and
  // stops at the first other character: "12a45" gives 12, and a negative count gives 0.
  const struct {
    const char* revision;  // a whole-field number
    int revisionValue;
    const char* blocks;  // a leading number
    int blocksValue;
  } numbers[] = {{" 1", 0, "  120", 120}, {"-1", -1, "12a45", 12}, {"1 ", 0, "abc  ", 0},
                 {"  ", 0, "     ", 0},   {"42", 42, "00007", 7},   {"+3", 3, " -5  ", 0}};
  for (const auto& n : numbers) {
    const ReadResult r = Read(
        Gsi().Set(GsiField::kRevisionNumber, n.revision).Set(GsiField::kTotalNumberOfTTIBlocks, n.blocks), kOneSubtitle);
    EXPECT_EQ(r.stl->GetRevisionNumber(), n.revisionValue) << n.revision;
    EXPECT_EQ(r.stl->GetTotalNumberOfTTIBlocks(), n.blocksValue) << n.blocks;
  }
}

// TCP and TCF are read only when TCS is '1', at the rate of the disk format; a text that is
// no time code reads as 0.
TEST(EbuN19DecoderTest, TimeCodeStatus) {
  const struct {
    const char* status;
    const char* format;
    const char* start;
    TickTime expected;
  } cases[] = {
      {"0", "STL25.01", "10000000", TickTime(0)},
      {" ", "STL25.01", "10000000", TickTime(0)},
      {"1", "STL25.01", "01020304", At(1, 2, 3, 4)},
      {"1", "STL25.01", "00000029", TickTime(0)},  // no frame 29 at 25 frames per second
      {"1", "STL30.01", "00000029", At(0, 0, 0, 29, k30)},
      {"1", "STL25.01", "abcdefgh", TickTime(0)},
      {"1", "STL25.01", "0000    ", TickTime(0)},
  };
  // The same text goes into both time code fields, so one expected value serves for both.
  for (const auto& c : cases) {
    const ReadResult r = Read(Gsi()
                                  .Set(GsiField::kTimeCodeStatus, c.status)
                                  .Set(GsiField::kDiskFormatCode, c.format)
                                  .Set(GsiField::kTimeCodeStartOfProgram, c.start)
                                  .Set(GsiField::kTimeCodeFirstInCue, c.start),
                              kOneSubtitle);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stl->GetTimeCodeStatus(), c.status[0] == '1');
    EXPECT_EQ(r.stl->GetStartOfProgram(), c.expected) << c.start;
    EXPECT_EQ(r.stl->GetTimeCodeFirstInCue(), c.expected) << c.start;
  }
}

// Header text fields end at their first NUL and lose control bytes; the user area keeps its
// bytes as they are.
TEST(EbuN19DecoderTest, ControlBytesInHeaderTexts) {
  // Each field shows one rule: the title is cut at its NUL and loses the 'x' as well as its
  // padding, and the editor's name has control bytes between its letters.
  const ReadResult r = Read(Gsi()
                                .Set(GsiField::kOriginalProgramTitle, ByteVector{'T', 'i', 't', 'l', 'e', 0, 'x'})
                                .Set(GsiField::kEditorsName, ByteVector{'E', 0x01, 'd', 0x1F, 'i', 0x7F, 't', 0x0A})
                                .Set(GsiField::kCountryOfOrigin, ByteVector{'G', 0, 'B'})
                                .Set(GsiField::kPublisher, ByteVector{0, 'P'})
                                .Set(GsiField::kUserDefinedArea, ByteVector{'a', 0, 'b', 0x01, 'c'}),
                            kOneSubtitle);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.stl->GetOriginalProgramTitle(), u"Title");
  std::u16string edited = u"Edit";
  // Four of the 32 bytes are control bytes and vanish without a blank in their place, which leaves
  // 28 characters: "Edit" and 24 blanks.
  edited.resize(32 - 4, u' ');
  EXPECT_EQ(r.stl->GetEditorsName(), edited);
  EXPECT_EQ(r.stl->GetCountryOfOrigin(), u"G");
  // A NUL in the first byte leaves the field empty, whatever follows it.
  EXPECT_EQ(r.stl->GetPublisher(), u"");
  // The expected text is built from a list of characters because a plain literal would end at the
  // NUL inside it.
  EXPECT_EQ(r.stl->GetUserDefinedArea(), (std::u16string{u'a', 0, u'b', 1, u'c'}));
}

TEST(EbuN19DecoderTest, DisplayStandardsAndFrameRates) {
  const struct {
    const char* standard;
    const char* format;
    StreamFormat streamFormat;
    int display;
  } cases[] = {{"0", "STL25.01", kStreamFormat_Open_Ebu, 101},
               {"1", "STL25.01", kStreamFormat_Teletext_Level1, 101},
               {"2", "STL30.01", kStreamFormat_Teletext_Level2, 104},
               // Undefined: read as the writer's own default standard.
               {" ", "STL25.01", kStreamFormat_Teletext_Level1, 101}};
  for (const auto& c : cases) {
    TtiBlock block = Tti(0, test::Bytes("Text"));
    // Frame 24 is the last one of a second at 25 frames; at 30 it is an ordinary frame. The same
    // block therefore fits each case of the table.
    block.timeCodeIn = {1, 2, 3, 24};
    block.timeCodeOut = {1, 2, 4, 0};
    const ReadResult r = Read(
        Gsi().Set(GsiField::kDisplayStandardCode, c.standard).Set(GsiField::kDiskFormatCode, c.format), {block});
    ASSERT_TRUE(r.ok) << c.standard;
    EXPECT_EQ(r.list->GetStreamFormat(), c.streamFormat);
    EXPECT_EQ(r.stl->GetDisplayStandardCode(), c.streamFormat);
    EXPECT_EQ(r.display.GetType(), c.display);
    ASSERT_EQ(r.captions.size(), 1u);
    // The expected times are worked out in the display of the case, so the STL30.01 case is
    // checked at 30 frames per second.
    const kivmediatypes::TimeDisplay display(c.display);
    EXPECT_EQ(r.captions[0]->GetBeginTime(), At(1, 2, 3, 24, display));
    EXPECT_EQ(r.captions[0]->GetEndTime(), At(1, 2, 4, 0, display));
    EXPECT_EQ(r.captions[0]->GetCaptionType(), kCaptionType_PopOn);
  }
  // 30-frame time codes hold frames 25 to 29, 25-frame ones do not.
  TtiBlock block = Tti(0, test::Bytes("Text"));
  // The same block is read under both disk formats. At 25 frames its in time does not exist, and
  // the subtitle is dropped while the rest of the read goes on.
  block.timeCodeIn = {0, 0, 1, 29};
  EXPECT_EQ(Read(Gsi().Set(GsiField::kDiskFormatCode, "STL30.01"), {block}).captions.size(), 1u);
  EXPECT_EQ(Read(Gsi(), {block}).captions.size(), 0u);
  // An out time before the in time gives a caption of zero length.
  block.timeCodeIn = {0, 0, 5, 0};
  const ReadResult r = Read(Gsi(), {block});
  ASSERT_EQ(r.captions.size(), 1u);
  // The block now starts at 5 s and still ends at 2 s; the end is moved up to the start so that no
  // caption has a negative length.
  EXPECT_EQ(r.captions[0]->GetEndTime(), r.captions[0]->GetBeginTime());
}

TEST(EbuN19DecoderTest, SubtitleGroups) {
  // Two blocks of subtitle 5, a row cut between them.
  std::vector<TtiBlock> blocks{Tti(5, Repeat('a', 110), 0x00), Tti(5, test::Bytes("bcd"))};
  // Bytes 0 to 107 are 'a', byte 108 ends the row, and "xyz" fills the block to its last byte,
  // 111. With no unused byte behind it, "xyz" is still open at the block's end and joins "bcd"
  // from the next block. Of the 108 letters in the first row only the 40 that fit the grid remain.
  blocks[0].text[108] = kTextRowEnd;
  blocks[0].text[109] = 'x';
  blocks[0].text[110] = 'y';
  blocks[0].text[111] = 'z';
  ReadResult r = Read(Gsi(), blocks);
  ASSERT_EQ(r.captions.size(), 1u);
  EXPECT_EQ(Texts(r)[0], std::u16string(40, u'a') + u"\nxyzbcd");

  // A smaller number inside a subtitle belongs to no subtitle.
  r = Read(Gsi(), {Tti(3, test::Bytes("one "), 0x00), Tti(2, test::Bytes("lost")), Tti(3, test::Bytes("three"))});
  // Here unused bytes follow "one " and close its row, so the next block of subtitle 3 starts a
  // new row. The block numbered 2 between them neither adds text nor ends subtitle 3.
  EXPECT_EQ(Texts(r), std::vector<std::u16string>{u"one\nthree"});

  // Numbers 255 and 256 are two subtitles; the number is little-endian.
  TtiBlock high = Tti(256, test::Bytes("second"));
  // Times of its own are needed, or this subtitle would merge with the one before it.
  high.timeCodeIn = {0, 0, 3, 0};
  high.timeCodeOut = {0, 0, 4, 0};
  ByteVector raw(kTtiBlockSize);
  high.ToBytes(std::span<std::uint8_t, kTtiBlockSize>(raw.data(), raw.size()));
  // Bytes 1 and 2 hold the subtitle number, low byte first: 256 is 0x0100 and is stored as 00 01.
  EXPECT_EQ(raw[1], 0x00);
  EXPECT_EQ(raw[2], 0x01);
  EXPECT_EQ(TtiBlock::FromBytes(std::span<const std::uint8_t, kTtiBlockSize>(raw.data(), raw.size())), high);
  // Subtitle 255 has no last block; the higher number that follows is what ends it. Reading only
  // the low byte would turn 256 into 0.
  r = Read(Gsi(), {Tti(255, test::Bytes("first"), 0x00), high});
  EXPECT_EQ(Texts(r), (std::vector<std::u16string>{u"first", u"second"}));
}

TEST(EbuN19DecoderTest, BlocksWithoutSubtitleText) {
  // Comment blocks add no text; a subtitle of comments alone gives no caption.
  std::vector<TtiBlock> comments{Tti(1, test::Bytes("note"), 0x00), Tti(1, test::Bytes("shown")),
                                 Tti(2, test::Bytes("only a note"))};
  // The flag makes a whole block a comment. Subtitle 1 still has a block of real text, subtitle 2
  // has nothing else and so disappears.
  comments[0].commentFlag = 1;
  comments[2].commentFlag = 1;
  comments[2].timeCodeIn[2] = 5;
  EXPECT_EQ(Texts(Read(Gsi(), comments)), std::vector<std::u16string>{u"shown"});

  // User data is never text, whatever it begins with; a row cut across a user-data block
  // continues in the next block of text.
  for (const char* data : {"FABst settings", "other data", "\x0d\x0b\x0b" "Block_FE\x0a\x0a"}) {
    // The user-data block comes first in its subtitle, so the text must be found in a block after
    // it.
    std::vector<TtiBlock> userData{Tti(1, test::Bytes(data), kEbnUserData), Tti(1, test::Bytes("kept"))};
    EXPECT_EQ(Texts(Read(Gsi(), userData)), std::vector<std::u16string>{u"kept"}) << data;
    // 104 blanks and the eight letters of "Block_00" fill all 112 bytes, so the row is cut at the
    // block's end. The user-data block that follows must not close it: "Block_FF" continues the
    // same row.
    ByteVector cut = Repeat(' ', kTtiTextSize - 8);
    cut.insert(cut.end(), {'B', 'l', 'o', 'c', 'k', '_', '0', '0'});
    userData = {Tti(2, cut, 0x00), Tti(2, test::Bytes(data), kEbnUserData), Tti(2, test::Bytes("Block_FF"))};
    EXPECT_EQ(Texts(Read(Gsi(), userData)), std::vector<std::u16string>{u"Block_00Block_FF"}) << data;
  }
}

// Each subtitle of a cumulative set is shown with the set's earlier rows, from its own in
// time until the next one's (or its own out time, when that comes first).
TEST(EbuN19DecoderTest, CumulativeSets) {
  // One line of a case: the cumulative status (0 for none, 1 first, 2 intermediate, 3 last of a
  // set) and the in and out times in seconds.
  struct Subtitle {
    std::uint8_t status;
    std::uint8_t in;
    std::uint8_t out;
    const char* text;
  };
  // A caption as it should appear. The defaulted comparison lets whole lists of these be compared
  // at once.
  struct Shown {
    int begin;
    int end;
    std::u16string text;
    bool operator==(const Shown&) const = default;
  };
  // In the first case A runs from 1 s to 10 s, but B comes in at 3 s: A alone is shown from 1 to
  // 3, A with B from 3 to 5, and all three from 5 to 10. In the gap case A leaves at 2 s and
  // returns with B at 3 s, since the set keeps its rows past their own out time. A subtitle
  // without text does not cut the caption before it, so A stays until 5 s.
  const struct {
    const char* name;
    std::vector<Subtitle> subtitles;
    std::vector<Shown> shown;
  } cases[] = {
      {"one out time for the set",
       {{1, 1, 10, "A"}, {2, 3, 10, "B"}, {3, 5, 10, "C"}},
       {{1, 3, u"A"}, {3, 5, u"A\nB"}, {5, 10, u"A\nB\nC"}}},
      {"each out at the next in",
       {{1, 1, 3, "A"}, {2, 3, 5, "B"}, {3, 5, 10, "C"}},
       {{1, 3, u"A"}, {3, 5, u"A\nB"}, {5, 10, u"A\nB\nC"}}},
      {"a gap", {{1, 1, 2, "A"}, {3, 3, 10, "B"}}, {{1, 2, u"A"}, {3, 10, u"A\nB"}}},
      {"a set's end, then a subtitle of its own",
       {{1, 1, 10, "A"}, {3, 3, 10, "B"}, {0, 5, 6, "D"}},
       {{1, 3, u"A"}, {3, 10, u"A\nB"}, {5, 6, u"D"}}},
      {"an intermediate subtitle without a set", {{2, 1, 4, "B"}, {3, 2, 4, "C"}}, {{1, 2, u"B"}, {2, 4, u"B\nC"}}},
      {"a subtitle of its own ends a set", {{1, 1, 9, "A"}, {0, 3, 4, "D"}}, {{1, 9, u"A"}, {3, 4, u"D"}}},
      {"a first subtitle starts a new set",
       {{1, 1, 9, "A"}, {2, 3, 9, "B"}, {1, 5, 9, "E"}, {3, 7, 9, "F"}},
       {{1, 3, u"A"}, {3, 9, u"A\nB"}, {5, 7, u"E"}, {7, 9, u"E\nF"}}},
      {"a subtitle without text adds nothing",
       {{1, 1, 9, "A"}, {2, 3, 9, ""}, {3, 5, 9, "C"}},
       {{1, 5, u"A"}, {5, 9, u"A\nC"}}},
      {"a later subtitle at the same in time shows all",
       {{1, 1, 9, "A"}, {3, 1, 9, "B"}},
       {{1, 9, u"A\nB"}}},
      {"an undefined status", {{4, 1, 2, "A"}, {9, 3, 4, "B"}}, {{1, 2, u"A"}, {3, 4, u"B"}}},
  };
  for (const auto& c : cases) {
    std::vector<TtiBlock> blocks;
    for (const Subtitle& subtitle : c.subtitles) {
      // The number is the block's index, so each block is a subtitle of its own.
      TtiBlock block = Tti(std::uint16_t(blocks.size()), test::Bytes(subtitle.text));
      block.cumulativeStatus = subtitle.status;
      // A time code is hours, minutes, seconds, frames; index 2 sets the seconds.
      block.timeCodeIn[2] = subtitle.in;
      block.timeCodeOut[2] = subtitle.out;
      // Two rows apart, from row 10 on, so that the rows of a set do not fall on one another: 10,
      // 12, 14.
      block.verticalPosition = std::uint8_t(10 + 2 * blocks.size());
      blocks.push_back(block);
    }
    const ReadResult r = Read(Gsi(), blocks);
    std::vector<Shown> shown;
    for (const auto& caption : r.captions) {
      // In and out times are whole seconds, so the casts to int lose nothing.
      shown.push_back({int(caption->GetBeginTime().ToSeconds()), int(caption->GetEndTime().ToSeconds()),
                       test::CaptionText(*caption)});
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }

  // A set longer than the screen is high shows its latest rows, as many as the grid has.
  std::vector<TtiBlock> blocks;
  // Thirty one-row subtitles, one per second, form a single set: the first has status 1, the last
  // 3, the rest 2. Their common out time is 30 s.
  for (int i = 0; i < 30; ++i) {
    TtiBlock block = Tti(std::uint16_t(i), test::Bytes("row " + std::to_string(i)));
    block.cumulativeStatus = i == 0 ? 1 : i == 29 ? 3 : 2;
    block.timeCodeIn[2] = std::uint8_t(i);
    block.timeCodeOut[2] = 30;
    blocks.push_back(block);
  }
  const ReadResult r = Read(Gsi(), blocks);
  ASSERT_EQ(r.captions.size(), 30u);
  // Caption 22 still holds the whole set so far, rows 0 to 22. Caption 29 would need 30 rows; the
  // oldest six are dropped, so "row 6" is on top.
  EXPECT_EQ(r.captions[22]->GetNumParagraphs(), 23u);
  EXPECT_EQ(r.captions[29]->GetNumParagraphs(), 24u);
  EXPECT_EQ(r.captions[29]->GetCaptionTextParagraph(0)->GetFlattenedTextString(), u"row 6");
}

// A cumulative set written back gives the captions it was read as, each row in its place.
TEST(EbuN19DecoderTest, CumulativeSetWritesBack) {
  std::vector<TtiBlock> set{Tti(0, test::Bytes("Ready")), Tti(1, test::Bytes("Steady")), Tti(2, test::Bytes("Go"))};
  for (std::size_t i = 0; i < set.size(); ++i) {
    set[i].cumulativeStatus = std::uint8_t(i + 1);  // first, intermediate, last
    // In times of 1, 3 and 5 s with one out time of 9 s, and rows 18, 20 and 22: each caption adds
    // a row under the earlier ones.
    set[i].timeCodeIn[2] = std::uint8_t(1 + 2 * i);
    set[i].timeCodeOut[2] = 9;
    set[i].verticalPosition = std::uint8_t(18 + 2 * i);
  }
  const ReadResult read = Read(Gsi(), set);
  ASSERT_EQ(read.captions.size(), 3u);
  std::vector<int> rows;
  for (const auto& paragraph : read.captions[2]->GetCaptionTextParagraphs()) {
    // A position is a fraction of the screen height; scaled by 24 it gives the row again, so 18/24
    // comes back as 18.
    rows.push_back(ValueWithScale(paragraph->GetCaptionPosition().GetY(), 24, false));
  }
  EXPECT_EQ(rows, (std::vector<int>{18, 20, 22}));

  // The constructor wants a file, but the test takes the blocks in memory from EncodeBlocks.
  EbuN19FileWriter writer{kivcore::filesupport::File(std::u16string(u"unused.stl"))};
  std::vector<TtiBlock> written;
  ASSERT_TRUE(writer.EncodeBlocks(*read.list, written));
  Gsi header;
  // Taken after EncodeBlocks, so that header and blocks come from the same run.
  header.Block() = writer.GetHeader();
  const ReadResult again = Read(header, written);
  ASSERT_EQ(again.captions.size(), read.captions.size());
  for (std::size_t i = 0; i < read.captions.size(); ++i) {
    EXPECT_EQ(again.captions[i]->GetBeginTime(), read.captions[i]->GetBeginTime()) << i;
    EXPECT_EQ(again.captions[i]->GetEndTime(), read.captions[i]->GetEndTime()) << i;
    // The times are compared on their own above; this covers what the captions show.
    EXPECT_TRUE(again.captions[i]->HasSameContent(read.captions[i])) << i;
  }
}

TEST(EbuN19DecoderTest, VerticalPositions) {
  // Teletext rows are held between 1 and 23, so 0 becomes 1 and 30 becomes 23. Open subtitles may
  // use row 0, and 200 is held at 23, the last of the 24 rows.
  const struct {
    const char* standard;
    std::uint8_t vp;
    int row;
  } cases[] = {{"1", 0, 1}, {"1", 1, 1}, {"1", 23, 23}, {"1", 30, 23}, {"0", 0, 0}, {"0", 5, 5}, {"0", 200, 23}};
  for (const auto& c : cases) {
    TtiBlock block = Tti(0, test::Bytes("Row"));
    block.verticalPosition = c.vp;
    // The header's row count matters for the open cases, which take their grid from it; with the
    // 23 rows Gsi starts with, their fractions of 24 would not come out.
    const ReadResult r = Read(Gsi().Set(GsiField::kDisplayStandardCode, c.standard).Set(GsiField::kMaximumRows, "24"),
                              {block});
    ASSERT_EQ(r.captions.size(), 1u) << int(c.vp);
    // The position is an exact fraction, so the comparison needs no tolerance.
    EXPECT_EQ(r.captions[0]->GetCaptionTextParagraph(0)->GetCaptionPosition().GetY(), MakeCheckedRational(c.row, 24))
        << c.standard << ' ' << int(c.vp);
  }
}

// Rows below the last row stay there instead of wrapping to the top of the screen.
TEST(EbuN19DecoderTest, RowsStayOnTheGrid) {
  TtiBlock block = Tti(0, (TextBytes() << "one" << 0x8A << "two" << 0x8A << "three").bytes);
  block.verticalPosition = 22;
  const ReadResult r = Read(Gsi(), {block});
  ASSERT_EQ(r.captions.size(), 1u);
  std::vector<int> rows;
  for (const auto& paragraph : r.captions[0]->GetCaptionTextParagraphs()) {
    rows.push_back(ValueWithScale(paragraph->GetCaptionPosition().GetY(), 24, false));
  }
  // The third row would be row 24, one past the end; it shares row 23 with the second.
  EXPECT_EQ(rows, (std::vector<int>{22, 23, 23}));
}

// A row cut at a block end is decoded again with the next block from the style it started
// with, not from the style the failed first pass ended in.
TEST(EbuN19DecoderTest, CutRowKeepsItsStartingStyle) {
  TextBytes first;
  // Four rows of 24 letters and a row end take 100 bytes. The fifth row takes the other 12: "abc",
  // two control codes and "defghij".
  for (int i = 0; i < 4; ++i) first << std::string(24, char('a' + i)) << 0x8A;
  first << "abc" << 0x01 << 0x0B << "defghij";
  // The text must fill the block exactly. One byte fewer would leave an unused byte that ends the
  // row, and the cut this test is about would not happen.
  ASSERT_EQ(first.bytes.size(), kTtiTextSize);
  TtiBlock head = Tti(7, first.bytes, 0x00);
  head.verticalPosition = 2;
  head.justificationCode = 0;
  TtiBlock tail = Tti(7, (TextBytes() << "!" << 0x8A).bytes);
  const ReadResult r = Read(Gsi(), {head, tail});
  ASSERT_EQ(r.captions.size(), 1u);
  const auto last = r.captions[0]->GetLastCaptionTextParagraph();
  // The red code and the start of the box split the row into two spans. If the second pass began
  // with the style the first one ended in, "abc " would already be red.
  ASSERT_EQ(last->GetNumSpans(), 2u);
  EXPECT_EQ(last->GetCaptionTextSpan(0)->GetSpanText(), u"abc ");
  EXPECT_EQ(last->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(last->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetBackgroundColor(),
            kCaptioningColor_Transparent);
  // The '!' of the second block belongs to the same span, which shows that the row was joined and
  // not merely continued below.
  EXPECT_EQ(last->GetCaptionTextSpan(1)->GetSpanText(), u"defghij!");
  EXPECT_EQ(last->GetCaptionTextSpan(1)->GetTextSpanStyleAttributes().GetForegroundColor(), kCaptioningColor_Red);
}

// The last row of a subtitle is kept when no byte ends it: a full last block, a subtitle
// whose last block is missing.
TEST(EbuN19DecoderTest, LastRowWithoutAnEnd) {
  ByteVector full = (TextBytes() << "First row" << 0x8A).bytes;
  // "First row" and its end take 10 bytes, the other 102 are 'z'. No byte ends that row and no
  // block follows, yet its first 40 letters must be kept.
  const ByteVector rest = Repeat('z', kTtiTextSize - full.size());
  full.insert(full.end(), rest.begin(), rest.end());
  ReadResult r = Read(Gsi(), {Tti(1, full)});
  EXPECT_EQ(Texts(r), std::vector<std::u16string>{u"First row\n" + std::u16string(40, u'z')});

  // A full block that is not marked as the last one of its subtitle; the marked one never comes.
  TtiBlock open = Tti(1, Repeat('y', kTtiTextSize), 0x00);
  TtiBlock next = Tti(2, test::Bytes("Next"));
  next.timeCodeIn = {0, 0, 9, 0};
  next.timeCodeOut = {0, 0, 10, 0};
  // The change from number 1 to number 2 is what finishes the open row here.
  r = Read(Gsi(), {open, next});
  EXPECT_EQ(Texts(r), (std::vector<std::u16string>{std::u16string(40, u'y'), u"Next"}));
  // The same at the end of the file, and with the row cut across the missing block.
  r = Read(Gsi(), {Tti(1, test::Bytes("Ends"), 0x00), open});
  EXPECT_EQ(Texts(r), (std::vector<std::u16string>{u"Ends\n" + std::u16string(40, u'y')}));
}

// Subtitles with the same in and out times are shown together: one caption holds both.
TEST(EbuN19DecoderTest, SubtitlesShownTogetherMerge) {
  TtiBlock top = Tti(1, test::Bytes("Top"));
  top.verticalPosition = 2;
  TtiBlock bottom = Tti(2, test::Bytes("Bottom"));
  bottom.verticalPosition = 21;
  ReadResult r = Read(Gsi(), {top, bottom});
  ASSERT_EQ(r.captions.size(), 1u);
  EXPECT_EQ(Texts(r)[0], u"Top\nBottom");
  EXPECT_EQ(ValueWithScale(r.captions[0]->GetCaptionTextParagraph(1)->GetCaptionPosition().GetY(), 24, false), 21);

  // Out of time order after a long run in order: one joins the caption of its times, one takes its place.
  const auto at = [](std::uint16_t number, const char* text, std::uint8_t minute, std::uint8_t second) {
    // Makes a one-row subtitle that lasts ten frames, so neighbours a second apart do not overlap.
    TtiBlock block = Tti(number, test::Bytes(text));
    block.timeCodeIn = {0, minute, second, 0};
    block.timeCodeOut = {0, minute, second, 10};
    return block;
  };
  std::vector<TtiBlock> blocks{top, at(2, "Later", 0, 5)};
  // Forty subtitles from 1:00 to 1:39 put the two blocks added next far behind the captions they
  // have to be sorted among.
  for (std::uint8_t i = 0; i < 40; ++i) blocks.push_back(at(std::uint16_t(10 + i), "Run", 1, i));
  bottom.subtitleNumber = 60;
  // "Bottom" has the times of "Top" and must join it across the whole run; "Early" at 0 s must
  // move to the front.
  blocks.insert(blocks.end(), {bottom, at(61, "Early", 0, 0)});
  std::vector<std::u16string> expected{u"Early", u"Top\nBottom", u"Later"};
  // Three captions come before the run, so 43 in all; resize fills the other 40 with "Run".
  expected.resize(43, u"Run");
  EXPECT_EQ(Texts(Read(Gsi(), blocks)), expected);

  // A later subtitle with the same in time but another out time replaces the earlier one.
  bottom.timeCodeOut = {0, 0, 3, 0};
  r = Read(Gsi(), {top, bottom});
  EXPECT_EQ(Texts(r), std::vector<std::u16string>{u"Bottom"});
  // The replaced caption is not the latest one here, and "Later" must stay untouched.
  r = Read(Gsi(), {top, at(2, "Later", 0, 5), bottom});
  EXPECT_EQ(Texts(r), (std::vector<std::u16string>{u"Bottom", u"Later"}));
}

TEST(EbuN19DecoderTest, ArabicVowelMarks) {
  const ReadResult r = Read(Gsi().Set(GsiField::kCharacterCodeTable, "02"),
                            {Tti(1, ByteVector{0xC7, 0xEE, 0xE4, 0xF0, 0x8A, 0xD3, 0xEF, 0xE4, 0xC7, 0xE5})});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.stl->GetCharacterCodeTable(), kCaptioningLanguageGroup_LatinArabic);
  // One byte gives one character: 0xC7 and 0xEE become the letter U+0627 and the mark U+064E. The
  // marks must stay behind the letter they belong to, in the order of the bytes.
  EXPECT_EQ(Texts(r), std::vector<std::u16string>{u"\u0627\u064E\u0644\u0650\n\u0633\u064F\u0644\u0627\u0645"});
}

// Open subtitles without a usable grid are read on the 40 x 24 grid, and the fallback logged.
TEST(EbuN19DecoderTest, OpenSubtitlesWithoutAGrid) {
  std::vector<std::string> log;
  // The sink refers to the local log, so the sink that was set before is kept and put back at the
  // end.
  auto previous = kivcore::logging::SetLogSink([&](const std::string& line) { log.push_back(line); });
  const struct {
    const char* columns;
    const char* rows;
  } cases[] = {{"00", "12"}, {"30", "00"}, {"-5", "12"}, {"ab", "cd"}, {"  ", "  "}};
  // One unusable number is enough to give up both: "30" columns with "00" rows is read as 40 x 24
  // too.
  for (const auto& c : cases) {
    log.clear();
    TtiBlock block = Tti(1, test::Bytes("Text"));
    // Row 40 lies below either grid; the text has to survive the fallback all the same.
    block.verticalPosition = 40;
    const ReadResult r = Read(Gsi()
                                  .Set(GsiField::kDisplayStandardCode, "0")
                                  .Set(GsiField::kMaximumCharactersInRow, c.columns)
                                  .Set(GsiField::kMaximumRows, c.rows),
                              {block});
    ASSERT_TRUE(r.ok) << c.columns << ' ' << c.rows;
    EXPECT_EQ(Texts(r), std::vector<std::u16string>{u"Text"});
    EXPECT_EQ(r.stl->GetMaximumNumberOfDisplayableCharacters(), 40);
    EXPECT_EQ(r.stl->GetMaximumNumberOfDisplayableRows(), 24);
    // The log is cleared for each case, so this means one message per read.
    EXPECT_EQ(log.size(), 1u);
  }
  // Must come before log goes out of scope, or later messages would reach a vector that no longer
  // exists.
  kivcore::logging::SetLogSink(previous);
}

TEST(EbuN19DecoderTest, BadInput) {
  auto zeroGrid = test::StlSettings();
  // Zero rows and columns, made binding; used by the last check of this test and not by the table.
  zeroGrid->SetRowsAndColumns(0, 0, true);
  // NULs stand before, between and after the characters. 0xC2 is an accent that waits for a
  // letter, and a NUL follows it.
  std::vector<TtiBlock> nulText{Tti(1, ByteVector{0, 0, 'a', 0, 0xC2, 0, 0x8A, 0, 0})};
  // The header's block count is not trusted either way; the blocks handed over decide. In the case
  // with the count of 00000 both subtitles are read, and one caption is expected because their
  // times are equal and they merge.
  const struct {
    const char* name;
    Gsi gsi;
    std::vector<TtiBlock> blocks;
    std::shared_ptr<CaptioningImportSettings> settings;
    bool ok;
    std::size_t captions;
  } cases[] = {
      {"block count above the blocks present", Gsi().Set(GsiField::kTotalNumberOfTTIBlocks, "99999"), kOneSubtitle,
       test::StlSettings(), true, 1},
      {"block count below the blocks present", Gsi().Set(GsiField::kTotalNumberOfTTIBlocks, "00000"),
       {Tti(1, test::Bytes("a")), Tti(2, test::Bytes("b"))}, test::StlSettings(), true, 1},
      {"NULs in the text field", Gsi(), nulText, test::StlSettings(), true, 1},
      {"header of NULs", [] {
         Gsi gsi;
         gsi.Block().fill(0);
         return gsi;
       }(), kOneSubtitle, test::StlSettings(), false, 0},
      {"no settings", Gsi(), kOneSubtitle, nullptr, true, 1},
  };
  for (const auto& c : cases) {
    // The null settings of one case go straight to the decoder, which has to manage without them.
    const ReadResult r = Read(c.gsi, c.blocks, c.settings);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.captions.size(), c.captions) << c.name;
  }
  // A binding grid of no rows cannot place anything: the move to it raises, which the file
  // reader turns into a failed read.
  CaptionTrackList out;
  EbuN19Decoder decoder;
  // Decode is called directly because the exception has to be seen here. The cast discards the
  // result, which is of no interest when the call throws.
  EXPECT_THROW(static_cast<void>(decoder.Decode(Gsi().Block(), kOneSubtitle, out, 720, 576, zeroGrid)),
               boost::bad_rational);
  // The exception must not leave a half-built list behind in the caller's tracks.
  EXPECT_TRUE(out.IsEmpty());
}

// A subtitle of 100,000 blocks whose text no byte ends: the cut row is finished where it
// grows longer than any row, so the read takes time in proportion to the blocks.
TEST(EbuN19DecoderTest, HugeSubtitleReadsInLinearTime) {
  // Each block is full of 'w' and only the last is marked as such, so no byte and no block end
  // closes the row before the input is over.
  std::vector<TtiBlock> blocks(kMaxTtiBlocks, Tti(1, Repeat('w', kTtiTextSize), 0x00));
  blocks.back().extensionBlockNumber = kEbnLastBlock;
  ReadResult r = Read(Gsi(), blocks);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.captions.size(), 1u);
  // Many rows show that the long row was finished again and again on the way instead of being
  // collected to the end.
  EXPECT_GT(r.captions[0]->GetNumParagraphs(), 1000u);
  EXPECT_EQ(r.captions[0]->GetCaptionTextParagraph(0)->GetFlattenedTextString(), std::u16string(40, u'w'));

  // And as many one-block subtitles.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // One subtitle per second. The number has 16 bits, so block 65536 gets number 0 again.
    blocks[i] = Tti(std::uint16_t(i), test::Bytes("x"));
    const int second = int(i);
    // The index in seconds is split into a time code: 3661 gives 01:01:01. The last block, 99999,
    // starts at 27:46:39, so hours above 23 have to be accepted as well.
    blocks[i].timeCodeIn = {std::uint8_t(second / 3600), std::uint8_t(second / 60 % 60), std::uint8_t(second % 60), 0};
    blocks[i].timeCodeOut = blocks[i].timeCodeIn;
    // Ten frames long and a second apart: no two subtitles share an in time, so none merge or
    // replace each other and the count can be exact.
    blocks[i].timeCodeOut[3] = 10;
  }
  r = Read(Gsi(), blocks);
  ASSERT_TRUE(r.ok);
  // Subtitle numbers wrap at 65536: the blocks after the wrap have smaller numbers than
  // the last subtitle before it and start subtitles of their own.
  EXPECT_EQ(r.captions.size(), kMaxTtiBlocks);
}

}  // namespace
}  // namespace kivcaptioning
