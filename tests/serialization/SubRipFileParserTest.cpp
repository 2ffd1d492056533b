/*
 * Checks the SubRip reader from its input to the captions it yields. The table tests pass text
 * through ReadEntries, which reads it from a UTF-16 string stream and flattens the captions into
 * Entry values of milliseconds and text. The tests on the SubRipFileParserFileTest fixture write
 * raw bytes to a scratch file and build the reader on that file, so the decoding of the bytes is
 * covered as well. Two tests look at the reader or the caption list directly, since an Entry holds
 * no grid, time display or style.
 */
#include "serialization/SubRipFileParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using testutil::CaptionText;
using testutil::Ms;
using namespace std::string_literals;

// One caption reduced to what the tables compare. Entries merged into one caption give one Entry
// with a slash between the paragraphs, while the lines of a paragraph are joined by CR: "a/b" is
// two paragraphs, "A\rB" is one.
struct Entry {
  std::int64_t beginMs;
  std::int64_t endMs;
  std::string text;  // as CaptionText shows it
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.beginMs << ", " << e.endMs << ", \"" << e.text << "\"}";
}

// The division undoes testutil::Ms, at 254016000 ticks to the millisecond; being an integer
// division, it cuts off a time slightly past a millisecond. The order of the list is kept, so the
// tables check sorting too.
std::vector<Entry> Entries(const CaptionList& list) {
  std::vector<Entry> entries;
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& c : captions) {
    entries.push_back({c->GetBeginTime().GetTicks() / 254016000LL, c->GetEndTime().GetTicks() / 254016000LL,
                       CaptionText(*c)});
  }
  return entries;
}

// ReadSubRipText itself expects the read to succeed and returns an empty list when there is none,
// so a row without entries still demands a result of true.
std::vector<Entry> ReadEntries(const std::string& srt) { return Entries(*testutil::ReadSubRipText(srt)); }

struct ShapeCase {
  const char* name;
  std::string srt;
  std::vector<Entry> entries;
};

// Overlap decides whether entries share a caption. The entry from 00:11:27,240 lies inside 600440
// to 826920 and becomes a second paragraph; 5000 to 8000 and 4000 to 6000 join to 4000 to 8000,
// with the paragraphs in file order. An end at 2000 and a begin at 2000 do not overlap and give
// two captions.
TEST(SubRipFileParserTest, EntryShapesAsTheyAreWritten) {
  // Expected times are in milliseconds: 00:07:07,890 is 420000 + 7000 + 890 = 427890, and because
  // that entry ends where it begins, its end moves to 428890.
  const ShapeCase cases[] = {
      {"three entries, text exactly as written",
       "1\n00:00:01,000 --> 00:00:02,000\nType Caption Text Here  80\n\n"
       "2\n00:00:03,000 --> 00:00:04,500\nsecond\n\n3\n00:00:05,000 --> 00:00:06,000\nthird\n",
       {{1000, 2000, "Type Caption Text Here  80"}, {3000, 4500, "second"}, {5000, 6000, "third"}}},
      {"CR LF line ends and a dot before the milliseconds",
       "1\r\n00:00:01.250 --> 00:00:02.000\r\nA\r\nB\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nC\r\n",
       {{1250, 2000, "A\rB"}, {3000, 4000, "C"}}},
      {"a zero-length entry lasts one second", "1\n00:07:07,890 --> 00:07:07,890\nx\n", {{427890, 428890, "x"}}},
      {"entries out of order come out sorted",
       "1\n00:00:09,000 --> 00:00:10,000\nlate\n\n2\n00:00:01,000 --> 00:00:02,000\nearly\n",
       {{1000, 2000, "early"}, {9000, 10000, "late"}}},
      {"a contained entry shares the caption",
       "1\n00:10:00,440 --> 00:13:46,920\none\n\n2\n00:11:27,240 --> 00:13:30,900\ntwo\n\n"
       "3\n00:14:00,000 --> 00:14:01,000\nthree\n",
       {{600440, 826920, "one/two"}, {840000, 841000, "three"}}},
      {"an overlap beginning earlier is held once under the earlier begin",
       "1\n00:00:05,000 --> 00:00:08,000\na\n\n2\n00:00:04,000 --> 00:00:06,000\nb\n",
       {{4000, 8000, "a/b"}}},
      {"touching entries stay apart",
       "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:02,000 --> 00:00:03,000\nb\n",
       {{1000, 2000, "a"}, {2000, 3000, "b"}}},
      {"entries without text hold one line break",
       "1\n00:00:01,000 --> 00:00:02,000\n\n\n2\n00:00:03,000 --> 00:00:04,000\nx\n\n"
       "3\n00:00:05,000 --> 00:00:06,000\n",
       {{1000, 2000, "<LB>"}, {3000, 4000, "x"}, {5000, 6000, "<LB>"}}},
      {"blank lines before the text are skipped",
       "1\n00:00:01,000 --> 00:00:02,000\n\n\nlate text\n\n2\n00:00:03,000 --> 00:00:04,000\nx\n",
       {{1000, 2000, "late text"}, {3000, 4000, "x"}}},
      {"an index line right after text starts the next entry; dots are text",
       "1\n00:00:01,000 --> 00:00:02,000\n...\n2\n00:00:03,000 --> 00:00:04,000\n.\n",
       {{1000, 2000, "..."}, {3000, 4000, "."}}},
      {"a first text line of digits is text",
       "1\n00:00:01,000 --> 00:00:02,000\n1984\n", {{1000, 2000, "1984"}}},
      {"two lines with music notes join with one CR",
       "1\n00:00:01,000 --> 00:00:02,000\nla \xE2\x99\xAA\nli \xE2\x99\xAA\n",
       {{1000, 2000, "la \xE2\x99\xAA\rli \xE2\x99\xAA"}}},
      {"a fourth token (coordinates) is ignored; runs of spaces are one",
       "1\n00:00:01,000   -->  00:00:02,000 X1:10 X2:20\nx\n", {{1000, 2000, "x"}}},
      {"tags may span the lines of an entry", "1\n00:00:01,000 --> 00:00:02,000\n<i>one\ntwo</i>\n",
       {{1000, 2000, "one\rtwo"}}},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(ReadEntries(c.srt), c.entries) << c.name;

  // A line of digits right after the timing line is text at this length too. The size counts UTF-8
  // bytes, one for each digit.
  const auto digits = ReadEntries("1\n00:00:01,000 --> 00:00:02,000\n" + std::string(1022, '7') + "\n");
  ASSERT_EQ(digits.size(), 1u);
  EXPECT_EQ(digits[0].text.size(), 1022u);
  const std::string longLine(418, 'w');
  EXPECT_EQ(ReadEntries("1\n00:00:01,000 --> 00:00:02,000\n" + longLine + "\n"),
            (std::vector<Entry>{{1000, 2000, longLine}}));
}

// Each row was mishandled once: lost captions, a read stopped while reporting success, or
// entries swallowed as text.
TEST(SubRipFileParserTest, MalformedEntriesArePassedOverAndReadingGoesOn) {
  // An index with white space after it is told from text by the line that follows: "2 " before a
  // timing line starts an entry, while "1984 " before "then" stays text and keeps its space. A
  // damaged entry takes its text with it, so "lost" must not turn up in the caption before.
  const ShapeCase cases[] = {
      {"blank lines before the first entry", "\n\n  \n1\n00:00:01,000 --> 00:00:02,000\nx\n", {{1000, 2000, "x"}}},
      {"an index with trailing white space", "1 \n00:00:01,000 --> 00:00:02,000\nx\n\n 2\t\n00:00:03,000 --> 00:00:04,000\ny\n",
       {{1000, 2000, "x"}, {3000, 4000, "y"}}},
      {"a trailing-space index after text, followed by a timing line",
       "1\n00:00:01,000 --> 00:00:02,000\nx\n2 \n00:00:03,000 --> 00:00:04,000\ny\n",
       {{1000, 2000, "x"}, {3000, 4000, "y"}}},
      {"a digits-and-space text line stays text", "1\n00:00:01,000 --> 00:00:02,000\nin\n1984 \nthen\n",
       {{1000, 2000, "in\r1984 \rthen"}}},
      {"an unreadable end time",
       "1\n00:00:01,000 --> 00:00:xx,000\nlost\n\n2\n00:00:03,000 --> 00:00:04,000\nkept\n",
       {{3000, 4000, "kept"}}},
      {"an unreadable begin time",
       "1\n0:0 --> 00:00:02,000\nlost\n\n2\n00:00:03,000 --> 00:00:04,000\nkept\n", {{3000, 4000, "kept"}}},
      {"an end before the begin",
       "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:09,000 --> 00:00:05,000\nlost\n\n"
       "3\n00:00:10,000 --> 00:00:11,000\nc\n",
       {{1000, 2000, "a"}, {10000, 11000, "c"}}},
      {"no timing line", "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\ntext only\n\n3\n00:00:03,000 --> 00:00:04,000\nc\n",
       {{1000, 2000, "a"}, {3000, 4000, "c"}}},
      {"an index in place of the timing line", "1\n2\n00:00:03,000 --> 00:00:04,000\nc\n", {{3000, 4000, "c"}}},
      {"a timing line without spaces round the arrow",
       "1\n00:00:01,000-->00:00:02,000\na\n\n2\n00:00:03,000 --> 00:00:04,000\nc\n", {{3000, 4000, "c"}}},
      {"an entry beginning with an earlier, not current, caption joins it",
       "1\n00:00:05,000 --> 00:00:10,000\na\n\n2\n00:00:01,000 --> 00:00:02,000\nb\n\n"
       "3\n00:00:05,000 --> 00:00:07,000\nc\n",
       {{1000, 2000, "b"}, {5000, 10000, "a/c"}}},
      {"equal begins, one after the other",
       "1\n00:00:05,213 --> 00:00:10,552\nSO\n\n2\n00:00:05,213 --> 00:00:10,552\nLIFE\n", {{5213, 10552, "SO/LIFE"}}},
      {"a merge that moves the begin onto another caption joins it",
       "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:05,000 --> 00:00:10,000\nb\n\n"
       "3\n00:00:01,000 --> 00:00:06,000\nc\n",
       {{1000, 10000, "a/b/c"}}},
      {"garbage where the first index belongs", "WEBVTT\n\n1\n00:00:01,000 --> 00:00:02,000\nx\n", {}},
  };
  // In the last merge row the third entry, 1000 to 6000, overlaps b at 5000 to 10000. Their joint
  // begin of 1000 is where a already begins, so all three become one caption from 1000 to 10000.
  // The WEBVTT row expects no entries, yet the read must return true.
  for (const ShapeCase& c : cases) EXPECT_EQ(ReadEntries(c.srt), c.entries) << c.name;
}

TEST(SubRipFileParserTest, TheTargetStreamFormatSetsGridAndTimeDisplay) {
  auto settings = testutil::SubRipSettings();
  settings->SetTargetStreamFormat(kStreamFormat_708_Service1, true);
  settings->SetRowsAndColumns(15, 32, true);
  // The reader is built here and not by ReadSubRipText because the test asks it for its time
  // display twice: the millisecond clock before reading, and 30 drop timecode once the 708 target
  // of the settings has been applied.
  SubRipFileParser reader(std::make_unique<kivcore::iUTF16StringStream>(
      kivcore::string::UTF8to16("1\n00:00:01,000 --> 00:00:02,000\n{\\an8}top\n")));
  EXPECT_EQ(reader.GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_MillisecondClock);
  bool ok = false;
  const CaptionTrackList tracks = testutil::ReadSubRip(reader, ok, settings);
  ASSERT_TRUE(ok);
  EXPECT_EQ(reader.GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_30DropTimecode);
  const auto list = tracks.GetCaptionList(kStreamFormat_708_Service1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetMetadata().GetMaxNumberOfRow(), 15);
  EXPECT_EQ(list->GetMetadata().GetMaxCharactersInRow(), 32);
  const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
  // Placed from its anchor on the 32 x 15 grid: top row, centred.
  EXPECT_EQ(paragraph->GetParagraphLineWidth(), 3);
  EXPECT_EQ(paragraph->GetCaptionPosition().GetY(), boost::rational<int>(0));
  // The line is 3 wide because the an8 tag is not counted. Of 32 columns 29 are left, half of them
  // is 14.5, and the expected column is 15.
  EXPECT_EQ(paragraph->GetCaptionPosition().GetX(), boost::rational<int>(15, 32));
}

// The text carries no tag, so the italic span can come only from the settings. Anchor and
// alignment are not set by the test and show what a paragraph gets under the SubRip defaults.
TEST(SubRipFileParserTest, OpenCaptionsTakeTheDefaultStylesOfTheSettings) {
  auto settings = testutil::SubRipSettings();
  settings->SetIsItalicized(true, false);
  const auto list = testutil::ReadSubRipText("1\n00:00:01,000 --> 00:00:02,000\nx\n", settings);
  ASSERT_EQ(list->GetNumCaptions(), 1u);
  EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_Open);
  const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
  EXPECT_TRUE(paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_EQ(paragraph->GetParagraphStyleAttributes().GetAnchorID(), ParagraphStyleAttributes::kAnchorID_BottomCenter);
  EXPECT_EQ(paragraph->GetParagraphStyleAttributes().GetTextAlignment(), ParagraphStyleAttributes::kTextAlignment_Center);
  EXPECT_EQ(paragraph->GetCaptionPosition(), kPosition_Uninitialized) << "open captions are not placed on a grid";
}

// Whatever the input, the read ends with true and what could be read, never a crash or hang.
TEST(SubRipFileParserTest, TruncatedAndGarbageInputReadsWhatCanBeRead) {
  // The byte-order mark has a literal of its own because a hex escape runs on over hex digits and
  // would take in the 1 of the index.
  const std::string sample =
      "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<i>a <font color=\"#FF0000\">b</font></i>\r\n\r\n"
      "2\r\n00:00:03,000 --> 00:00:04,000\r\n<b>c\r\nd</b> \xE2\x99\xAA\r\n";
  // Cuts fall between bytes, not characters, so some end inside the byte-order mark or the three
  // bytes of the music note. The last round, at size(), reads the whole sample with its two
  // entries.
  for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
    const auto entries = ReadEntries(sample.substr(0, cut));
    EXPECT_LE(entries.size(), 2u) << cut;
  }
  // The fixed seed gives the same numbers on each run, so a failing round can be repeated. Even
  // rounds draw from the characters of indexes, timing lines and tags, odd rounds from all byte
  // values.
  std::mt19937 random(18);
  const std::string alphabet = "0123456789:,.-> \r\n<>/ibufontcolr=\"#{}\\a";
  for (int round = 0; round < 300; ++round) {
    std::string garbage;
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) {
      garbage += round % 2 ? char(random() % 256) : alphabet[random() % alphabet.size()];
    }
    // The entries are dropped because the check is inside: ReadSubRipText expects true, and a
    // crash or an endless loop would show as well.
    ReadEntries(garbage);
  }
}

TEST(SubRipFileParserTest, ABigFileOfOneLineIsOneCaption) {
  const std::string text(4 << 20, 'x');
  const auto entries = ReadEntries("1\n00:00:01,000 --> 00:00:02,000\n" + text + "\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text.size(), text.size());
}

class SubRipFileParserFileTest : public testutil::ScratchFolder {};

TEST_F(SubRipFileParserFileTest, FilesWithAndWithoutAByteOrderMarkReadAlike) {
  const std::string entry = "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xC3\xA9t\xC3\xA9\r\n";
  // FF FE is the byte-order mark of little-endian UTF-16, so the loop puts the low byte of each
  // unit first: U+00E9 becomes E9 00.
  std::string utf16le = "\xFF\xFE";
  for (char16_t c : kivcore::string::UTF8to16(entry)) {
    utf16le += char(c & 0xFF);
    utf16le += char(c >> 8);
  }
  for (const std::string& bytes : {entry, "\xEF\xBB\xBF" + entry, utf16le}) {
    const auto file = FileNamed("entry.srt");
    testutil::WriteBytes(file, bytes);
    SubRipFileParser reader(file);
    bool ok = false;
    const CaptionTrackList tracks = testutil::ReadSubRip(reader, ok);
    ASSERT_TRUE(ok);
    const auto list = tracks.GetCaptionList(kStreamFormat_Open);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Entries(*list), (std::vector<Entry>{{1000, 2000, "\xC3\xA9t\xC3\xA9"}}));
  }
}

// Files of older tools: each once gave no captions, letters lost to U+FFFD, or control bytes
// carried into every file written from the captions.
TEST_F(SubRipFileParserFileTest, FilesOfOlderToolsReadWhole) {
  // The suffix s keeps literals with a NUL whole, where a plain one would end at the first NUL.
  // Bytes 93 and 94 are control codes in strict Latin-1 but curly quotes in Windows-1252, and the
  // quotes are expected. CR CR LF has to count as one line end, or blank lines would appear
  // between the lines of an entry.
  const ShapeCase cases[] = {
      {"CR line ends only",
       "1\r00:00:01,000 --> 00:00:02,000\rone\rtwo\r\r2\r00:00:03,000 --> 00:00:04,000\rthree\r",
       {{1000, 2000, "one\rtwo"}, {3000, 4000, "three"}}},
      {"CR CR LF line ends", "1\r\r\n00:00:01,000 --> 00:00:02,000\r\r\nx\r\r\n\r\r\n2\r\r\n00:00:03,000 --> 00:00:04,000\r\r\ny",
       {{1000, 2000, "x"}, {3000, 4000, "y"}}},
      {"Latin-1 text without a byte-order mark",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nCaf\xE9 cr\xE8me\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n\x93\xC0 bient\xF4t\x94\r\n",
       {{1000, 2000, "Caf\xC3\xA9 cr\xC3\xA8me"}, {3000, 4000, "\xE2\x80\x9C\xC3\x80 bient\xC3\xB4t\xE2\x80\x9D"}}},
      {"NUL and other control bytes",
       "1\n00:00:01,000 --> 00:00:02,000\nA\0B\x01\tC\x1B\n\x1A"s,
       {{1000, 2000, "AB\tC"}}},
      {"control bytes round an index and a timing line",
       "\0" "1\0\n00:00:01,000 -->\x07 00:00:02,000\nx\n"s, {{1000, 2000, "x"}}},
  };
  for (const ShapeCase& c : cases) {
    const auto file = FileNamed("older.srt");
    testutil::WriteBytes(file, c.srt);
    SubRipFileParser reader(file);
    bool ok = false;
    const CaptionTrackList tracks = testutil::ReadSubRip(reader, ok);
    ASSERT_TRUE(ok) << c.name;
    const auto list = tracks.GetCaptionList(kStreamFormat_Open);
    EXPECT_EQ(list ? Entries(*list) : std::vector<Entry>{}, c.entries) << c.name;
  }
}

TEST_F(SubRipFileParserFileTest, AMissingFileIsNotValidAndReadsNothing) {
  SubRipFileParser reader(FileNamed("missing.srt"));
  EXPECT_FALSE(reader.IsValid());
  // Starts as true, so the false below proves that a result was stored. ReadSubRip asks IsValid
  // first and does not go on to decode with an invalid reader, so the track list comes back empty,
  // as it was made.
  bool ok = true;
  EXPECT_TRUE(testutil::ReadSubRip(reader, ok).IsEmpty());
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace kivcaptioning
