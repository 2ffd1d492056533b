/*
 * Tests the EBU STL writer by writing captions to a file in a scratch folder, then checking the
 * raw bytes or parsing the file back and comparing captions. The free helpers build the model from
 * the inside out: spans go into paragraphs, paragraphs into captions, captions into a list, and
 * the list into tracks. The fixture then takes the tracks to disk and back, and cuts single header
 * fields and text blocks out of the bytes. Tests share the default name out.stl, so a later write
 * in the same test replaces the file that Read and Bytes look at.
 */
#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <string>
#include <vector>

#include "ebun19/EbuN19BlockTestUtil.h"
#include "ebun19/EbuN19FileParser.h"
#include "ebun19/EbuN19FileWriter.h"
#include "kivcore/Logging.h"
#include "model/CaptionModelTestUtil.h"
#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using test::ByteVector;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using testutil::MakeStyledSpan;
using Style = ParagraphStyleAttributes;

constexpr int kColumns = 40;
constexpr int kRows = 24;

// Counts at 25 frames a second, so Frames(25) is one second and Frames(255) is 10 seconds and 5
// frames.
TickTime Frames(std::int64_t frames) { return TickTime(frames, kivmediatypes::kFrameRate_25); }

// Changes the paragraph it is given and returns the same pointer, so that it can wrap
// MakeParagraph inside an initializer list.
std::shared_ptr<CaptionTextParagraph> At(std::shared_ptr<CaptionTextParagraph> paragraph, int column, int row,
                                         int columns = kColumns, int rows = kRows) {
  paragraph->SetCaptionPosition(testutil::AtCell(column, row, columns, rows));
  return paragraph;
}

// Begin and end are 25 fps frame counts. A test at another rate has to replace both times
// afterwards.
std::shared_ptr<Caption> CaptionOf(std::int64_t begin, std::int64_t end,
                                   std::vector<std::shared_ptr<CaptionTextParagraph>> paragraphs) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(Frames(begin));
  caption->SetEndTime(Frames(end));
  for (const auto& paragraph : paragraphs) caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

// Without stl the list keeps its default metadata. With it, the metadata is changed in a local
// variable and must be set back on the list to take effect.
std::shared_ptr<CaptionList> ListOf(StreamFormat format, const std::vector<std::shared_ptr<Caption>>& captions,
                                    std::shared_ptr<STLMetadata> stl = nullptr) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  if (stl) {
    CaptioningMetadata metadata = list->GetMetadata();
    metadata.SetSTLMetadata(stl);
    list->SetMetadata(metadata);
  }
  for (const auto& caption : captions) list->InsertCaption(caption);
  return list;
}

// The list is filed under its own stream format, so the format has to be set before this call, as
// ListOf does.
CaptionTrackList TracksOf(const std::shared_ptr<CaptionList>& list) {
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, list->GetStreamFormat(), false);
  return tracks;
}

std::shared_ptr<STLMetadata> Header(StreamFormat standard, int table) {
  auto stl = std::make_shared<STLMetadata>();
  stl->SetDisplayStandardCode(standard);
  stl->SetCharacterCodeTable(CaptioningLanguageGroup(table));
  return stl;
}

// Each character with the style it is shown in; a space shows no text style.
struct StyledCharacter {
  // The defaulted comparison covers every member, the float size included, so sizes must match
  // exactly.
  char16_t c;
  CaptioningColor foreground;
  CaptioningColor background;
  float size;
  bool italic;
  bool underlined;
  bool bold;
  bool operator==(const StyledCharacter&) const = default;
  // GoogleTest finds this friend by argument lookup and uses it to print characters when a
  // comparison fails. Without it, a failure would show raw bytes.
  friend void PrintTo(const StyledCharacter& s, std::ostream* out) {
    *out << kivcore::string::UTF16to8(std::u16string(1, s.c)) << "(" << s.foreground.Red() << s.foreground.Green()
         << s.foreground.Blue() << s.foreground.Alpha() << "/" << s.background.Red() << s.background.Green()
         << s.background.Blue() << s.background.Alpha() << " " << s.size << (s.italic ? " i" : "")
         << (s.underlined ? " u" : "") << (s.bold ? " b" : "") << ")";
  }
};
// Gives one row for each paragraph and flattens its spans into characters. Two captions therefore
// compare equal even if the same styled text is split into spans differently.
std::vector<std::vector<StyledCharacter>> StyledText(const Caption& caption) {
  std::vector<std::vector<StyledCharacter>> rows;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    std::vector<StyledCharacter> row;
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
      for (const char16_t c : span->GetSpanText()) {
        // A space gets the same neutral style whatever span it sits in. A space that moves from a
        // white span into a neighbouring yellow one on the way through the file is thus no
        // difference.
        if (c == u' ') {
          row.push_back({c, {}, {}, 0, false, false, false});
        } else {
          row.push_back({c, a.GetForegroundColor(), a.GetBackgroundColor(), a.GetFontSize(), a.IsItalicized(),
                         a.IsUnderlined(), a.IsBolded()});
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

class EbuN19FileWriterTest : public testutil::ScratchFolder {
 protected:
  // Returns the writer's result instead of asserting it, since some tests expect failure. Display
  // 101 leads to the disk format STL25.01 and 104 to STL30.01.
  bool Write(const CaptionTrackList& tracks, const std::string& name = "out.stl", int display = 101) {
    EbuN19FileWriter writer(FileNamed(name));
    EXPECT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(display)));
    return writer.EncodeAndWriteCaptions(tracks, 1920, 1080);
  }
  // The one list read back from the file, null when the file was not read.
  std::shared_ptr<CaptionList> Read(const std::string& name = "out.stl") {
    EbuN19FileParser reader(FileNamed(name).FullPath16());
    CaptionTrackList tracks;
    int width = 720;
    int height = 576;
    kivmediatypes::PixelAspectRatio par;
    // The short circuit matters: decoding is tried only on a reader that reports itself valid.
    if (!reader.IsValid() || !reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, test::StlSettings())) {
      return nullptr;
    }
    CaptionTrackList::TrackMap map;
    tracks.GetCaptionTracks(map);
    // Null also stands for a file that gave no list or several, so a test that gets a pointer
    // knows there was exactly one.
    return map.size() == 1 ? map.begin()->second : nullptr;
  }
  ByteVector Bytes(const std::string& name = "out.stl") {
    const std::string bytes = testutil::ReadBytes(FileNamed(name));
    return ByteVector(bytes.begin(), bytes.end());
  }
  // Steps over the header and index whole blocks. Nothing checks the range here, so the file must
  // be known to hold index + 1 blocks.
  TtiBlock Block(const ByteVector& file, std::size_t index) {
    return TtiBlock::FromBytes(std::span<const std::uint8_t, kTtiBlockSize>(
        file.data() + kGsiBlockSize + index * kTtiBlockSize, kTtiBlockSize));
  }
  // Returns the field's full width with its padding, which is why expected values spell out
  // trailing spaces. The file must hold at least a whole header.
  static std::string Field(const ByteVector& file, GsiField field) {
    const GsiFieldLayout& layout = GsiLayoutOf(field);
    return std::string(file.begin() + layout.offset, file.begin() + layout.offset + layout.width);
  }
};

// Text of every character table, colours, boxes, double height, conceal and flash in
// teletext, italics, underline and boxing in open subtitling: read back as written.
TEST_F(EbuN19FileWriterTest, WriteThenReadGivesTheSameCaptions) {
  // Indexed by character table number, 0 to 4. Each entry may use only characters its table can
  // hold, otherwise the text could not come back unchanged.
  const UTF16String tableText[] = {u"Gr\u00FC\u00DFe \u00E0 \u00F1 \u00BD \u00A9 \u0141\u00F3d\u017A",
                                   u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u0645\u0631\u062D\u0628\u0627",
                                   u"\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5", u"\u05E9\u05DC\u05D5\u05DD"};
  // The colour is captured by value because the returned function outlives the parameter, and one
  // caller passes a temporary made by GetWithAlpha.
  const auto foreground = [](const CaptioningColor& color) {
    return [color](TextSpanAttributes& a) { a.SetForegroundColor(color); };
  };
  const auto background = [](const CaptioningColor& color) {
    return [color](TextSpanAttributes& a) { a.SetBackgroundColor(color); };
  };
  // Three formats with five tables each give 15 rounds, every one with its own captions and
  // header.
  for (const StreamFormat format :
       {kStreamFormat_Teletext_Level1, kStreamFormat_Teletext_Level2, kStreamFormat_Open_Ebu}) {
    const bool open = format == kStreamFormat_Open_Ebu;
    for (int table = 0; table <= 4; ++table) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", table " << table);
      std::vector<std::shared_ptr<Caption>> captions;
      // Frames 25 to 87 run from 1 s to 3 s 12 frames, so the end is not on a full second. The
      // paragraphs sit on neighbouring rows, 20 and 21, and each change of style falls next to a
      // space.
      captions.push_back(CaptionOf(
          25, 87,
          {At(MakeParagraph(
                  {MakeSpan(tableText[table] + u" "), MakeStyledSpan(u"yellow", foreground(kCaptioningColor_Yellow))}),
              2, 20),
           // Open subtitling boxes show the default background, black.
           At(MakeParagraph(
                  {MakeStyledSpan(u"boxed", background(open ? kCaptioningColor_Black : kCaptioningColor_Blue)),
                   MakeSpan(u" plain")}),
              6, 21)}));
      // The kinds of styling differ by format: italics and underline are tried only in open
      // subtitling, a second text size only in teletext.
      if (open) {
        captions.push_back(CaptionOf(
            100, 150,
            {At(MakeParagraph({MakeStyledSpan(u"italic", [](TextSpanAttributes& a) { a.SetItalicized(true); }),
                               MakeSpan(u" and "),
                               MakeStyledSpan(u"under", [](TextSpanAttributes& a) { a.SetUnderlined(true); }),
                               MakeStyledSpan(u" red", foreground(kCaptioningColor_Red))}),
                3, 22)}));
      } else {
        // The span of size 80 is the double height case; the span after it has the default size,
        // so the change back is tested too.
        captions.push_back(
            CaptionOf(100, 150, {At(MakeParagraph({MakeSpan(u"big", 80.0f), MakeSpan(u" small")}), 3, 1)}));
      }
      // Fully transparent text and bold text are the conceal and flash cases, and only Level 2
      // rounds carry them. The bold span follows the hidden one directly, so hiding must end where
      // the visible text begins.
      if (format == kStreamFormat_Teletext_Level2) {
        captions.push_back(CaptionOf(
            200, 260,
            {At(MakeParagraph({MakeSpan(u"seen "),
                               MakeStyledSpan(u"hidden", foreground(kCaptioningColor_White.GetWithAlpha(0.0f))),
                               MakeStyledSpan(u" bold", [](TextSpanAttributes& a) { a.SetBolded(true); })}),
                1, 10)}));
      }
      const auto list = ListOf(format, captions, Header(format, table));
      ASSERT_TRUE(Write(TracksOf(list)));
      const auto read = Read();
      ASSERT_TRUE(read);
      EXPECT_EQ(read->GetStreamFormat(), format);
      // Must stop the test on a mismatch, since the loop below uses the written count to index the
      // captions read.
      ASSERT_EQ(read->GetNumCaptions(), captions.size());
      for (std::size_t i = 0; i < captions.size(); ++i) {
        const auto& written = *captions[i];
        const auto& got = *read->GetCaption(i);
        EXPECT_EQ(got.GetBeginTime(), written.GetBeginTime());
        EXPECT_EQ(got.GetEndTime(), written.GetEndTime());
        EXPECT_EQ(StyledText(got), StyledText(written)) << "caption " << i;
        ASSERT_EQ(got.GetNumParagraphs(), written.GetNumParagraphs());
        // Row and column are compared for teletext only. Open rounds end here, after times, styled
        // text and paragraph count.
        if (open) continue;
        for (std::size_t p = 0; p < written.GetNumParagraphs(); ++p) {
          int row = 0, column = 0, readRow = 0, readColumn = 0;
          written.GetCaptionTextParagraph(p)->GetCaptionRowAndColumn(format, kColumns, kRows, row, column);
          got.GetCaptionTextParagraph(p)->GetCaptionRowAndColumn(format, kColumns, kRows, readRow, readColumn);
          EXPECT_EQ(readRow, row) << "caption " << i << " paragraph " << p;
          EXPECT_EQ(readColumn, column) << "caption " << i << " paragraph " << p;
        }
      }
      // Written again from what was read, the same file.
      const ByteVector first = Bytes();
      // Goes to a second name so that both results exist at once. Comparing bytes also covers what
      // the checks above don't look at, such as header fields and the filling of blocks.
      ASSERT_TRUE(Write(TracksOf(read), "again.stl"));
      EXPECT_EQ(Bytes("again.stl"), first);
    }
  }
}

// Writes metadata with extreme or stale values twice. The first pass shows which fields are kept,
// shortened or computed from the captions, and what the parser makes of them; the second shows the
// replacements for values that don't fit.
TEST_F(EbuN19FileWriterTest, HeaderFieldsKeptRecomputedAndSubstituted) {
  auto stl = std::make_shared<STLMetadata>();
  stl->SetCodePageNumber(u"865");
  stl->SetDisplayStandardCode(kStreamFormat_Teletext_Level2);
  stl->SetCharacterCodeTable(CaptioningLanguageGroup(0));
  stl->SetLanguageCode(CaptioningLanguageCode(0x0F));
  stl->SetOriginalProgramTitle(u"S\u00F8ren");
  stl->SetOriginalEpisodeTitle(u"Episode");
  // Longer than the field, so only the first 32 characters are expected, ending in "fiel".
  stl->SetTranslatedProgramTitle(u"A title far longer than its field of 32");
  stl->SetSubtitleListReferenceCode(u"REF-1");
  stl->SetPublisher(u"Publisher");
  stl->SetCreationDate(boost::gregorian::date(1999, 12, 31));
  // The field has two digits, and 107 is expected as "07".
  stl->SetRevisionNumber(107);
  // Deliberately stale, like the subtitle count below: the list yields two blocks and two
  // subtitles, and the file must say so.
  stl->SetTotalNumberOfTTIBlocks(999);
  stl->SetTotalNumberOfSubtitles(999);
  stl->SetTotalNumberOfSubtitleGroups(7);
  // Zero is not kept for the two maxima. The file is expected to say 40 characters and 24 rows.
  stl->SetMaximumNumberOfDisplayableCharacters(0);
  stl->SetMaximumNumberOfDisplayableRows(0);
  stl->SetTimeCodeStatus(true);
  // 10 hours of 3600 seconds at 25 frames are 900000 frames, written as "10000000" in hhmmssff
  // form.
  stl->SetStartOfProgram(Frames(10 * 3600 * 25));
  // One second would be "00000100", but the first caption's begin time takes its place in the
  // file.
  stl->SetTimeCodeFirstInCue(Frames(25));
  stl->SetTotalNumberOfDisks(3);
  stl->SetDiskSequenceNumber(2);
  stl->SetCountryOfOrigin(u"NOR");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "da" of "data" would become part of \x1A. The expected value further down is split for the
  // same reason.
  stl->SetUserDefinedArea(
      u"  user\x1A"
      u"data  ");
  // The middle caption has a paragraph but no text, so it should give neither a block nor a
  // number.
  const auto list = ListOf(kStreamFormat_Teletext_Level2,
                           {CaptionOf(10 * 25 + 5, 12 * 25, {At(MakeParagraph({MakeSpan(u"one")}), 0, 20)}),
                            CaptionOf(20 * 25, 21 * 25, {At(MakeParagraph({MakeSpan(u"")}), 0, 20)}),
                            CaptionOf(30 * 25, 31 * 25, {At(MakeParagraph({MakeSpan(u"two")}), 0, 20)})},
                           stl);
  ASSERT_TRUE(Write(TracksOf(list)));
  const ByteVector file = Bytes();
  ASSERT_EQ(file.size(), kGsiBlockSize + 2 * kTtiBlockSize);
  const boost::gregorian::date today = boost::gregorian::day_clock::local_day();
  // The ISO form is YYYYMMDD and the field holds YYMMDD, so the century is cut off: 19991231
  // becomes 991231.
  const std::string todayText = boost::gregorian::to_iso_string(today).substr(2);
  EXPECT_EQ(Field(file, GsiField::kCodePageNumber), "865");
  EXPECT_EQ(Field(file, GsiField::kDiskFormatCode), "STL25.01");
  EXPECT_EQ(Field(file, GsiField::kDisplayStandardCode), "2");
  EXPECT_EQ(Field(file, GsiField::kCharacterCodeTable), "00");
  EXPECT_EQ(Field(file, GsiField::kLanguageCode), "0F");
  EXPECT_EQ(Field(file, GsiField::kOriginalProgramTitle), "S\x9Bren" + std::string(27, ' '));
  EXPECT_EQ(Field(file, GsiField::kTranslatedProgramTitle), "A title far longer than its fiel");
  EXPECT_EQ(Field(file, GsiField::kCreationDate), "991231");
  EXPECT_EQ(Field(file, GsiField::kRevisionDate), todayText) << "an unset date is today's";
  EXPECT_EQ(Field(file, GsiField::kRevisionNumber), "07");
  EXPECT_EQ(Field(file, GsiField::kTotalNumberOfTTIBlocks), "00002");
  EXPECT_EQ(Field(file, GsiField::kTotalNumberOfSubtitles), "00002") << "a caption without text has no number";
  EXPECT_EQ(Field(file, GsiField::kTotalNumberOfSubtitleGroups), "007");
  EXPECT_EQ(Field(file, GsiField::kMaximumCharactersInRow), "40");
  EXPECT_EQ(Field(file, GsiField::kMaximumRows), "24");
  EXPECT_EQ(Field(file, GsiField::kTimeCodeStatus), "1");
  // Written because the time code status is set. With the status off, this field and the next one
  // are blank, as the second pass shows.
  EXPECT_EQ(Field(file, GsiField::kTimeCodeStartOfProgram), "10000000");
  EXPECT_EQ(Field(file, GsiField::kTimeCodeFirstInCue), "00001005") << "the first subtitle's in-cue";
  EXPECT_EQ(Field(file, GsiField::kTotalNumberOfDisks), "3");
  EXPECT_EQ(Field(file, GsiField::kDiskSequenceNumber), "2");
  EXPECT_EQ(Field(file, GsiField::kCountryOfOrigin), "NOR");
  EXPECT_EQ(Field(file, GsiField::kSpare), std::string(75, ' '));
  EXPECT_EQ(Field(file, GsiField::kUserDefinedArea).substr(0, 13),
            "  user\x1A"
            "data  ");
  EXPECT_EQ(Block(file, 0).subtitleNumber, 0);
  // The third caption gets number 1, not 2: numbers start at 0 and the empty caption doesn't use
  // one up.
  EXPECT_EQ(Block(file, 1).subtitleNumber, 1);
  // The in time is hours, minutes, seconds and frames, one byte each: 255 frames are 10 seconds
  // and 5 frames.
  EXPECT_EQ(Block(file, 0).timeCodeIn, (std::array<std::uint8_t, 4>{0, 0, 10, 5}));

  const auto read = Read();
  ASSERT_TRUE(read);
  const auto back = read->GetMetadata().GetSTLMetadata();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetCodePageNumber(), u"865");
  // The title comes back with its padding, unlike the user data below, which loses its outer
  // spaces and has its 0x1A turned into an asterisk.
  EXPECT_EQ(back->GetOriginalProgramTitle(), u"S\u00F8ren" + UTF16String(27, u' '));
  EXPECT_EQ(back->GetUserDefinedArea(), u"user*data");
  EXPECT_EQ(back->GetTimeCodeFirstInCue(), Frames(10 * 25 + 5));
  EXPECT_EQ(back->GetTotalNumberOfSubtitles(), 2);
  EXPECT_EQ(back->GetLanguageCode(), CaptioningLanguageCode(0x0F));

  // Substitutes for values the file cannot hold.
  stl->SetCodePageNumber(u"1252");
  // This names an open format while the list is teletext Level 1, and the file is expected to
  // carry the list's code, "1".
  stl->SetDisplayStandardCode(kStreamFormat_Open);
  // The tables in use here are 0 to 4, so 7 falls back to "00".
  stl->SetCharacterCodeTable(CaptioningLanguageGroup(7));
  stl->SetRevisionNumber(0);
  stl->SetTimeCodeStatus(false);
  // Twelve doesn't fit the one-digit field. The count becomes 1, and the sequence number, still 2
  // from above, becomes 1 with it.
  stl->SetTotalNumberOfDisks(12);
  // The earliest date the Boost calendar can hold. It is replaced by today's, as an unset date is.
  stl->SetCreationDate(boost::gregorian::date(1400, 1, 1));
  ASSERT_TRUE(Write(TracksOf(
      ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(0, 25, {At(MakeParagraph({MakeSpan(u"x")}), 0, 20)})}, stl))));
  const ByteVector substituted = Bytes();
  EXPECT_EQ(Field(substituted, GsiField::kCodePageNumber), "437");
  EXPECT_EQ(Field(substituted, GsiField::kDisplayStandardCode), "1");
  EXPECT_EQ(Field(substituted, GsiField::kCharacterCodeTable), "00");
  EXPECT_EQ(Field(substituted, GsiField::kRevisionNumber), "00");
  EXPECT_EQ(Field(substituted, GsiField::kCreationDate), todayText);
  EXPECT_EQ(Field(substituted, GsiField::kTimeCodeStatus), "0");
  // Two fields of 8 characters, joined so that one comparison shows both are blank.
  EXPECT_EQ(Field(substituted, GsiField::kTimeCodeStartOfProgram) + Field(substituted, GsiField::kTimeCodeFirstInCue),
            std::string(16, ' '));
  EXPECT_EQ(Field(substituted, GsiField::kTotalNumberOfDisks) + Field(substituted, GsiField::kDiskSequenceNumber),
            "11");
}

// The header is filled afresh by each call: nothing of an earlier file stays behind.
TEST_F(EbuN19FileWriterTest, EachCallWritesItsOwnHeader) {
  auto stl = Header(kStreamFormat_Teletext_Level1, 0);
  stl->SetTimeCodeStatus(true);
  stl->SetOriginalProgramTitle(u"A long first title");
  stl->SetUserDefinedArea(u"first user data");
  // Has no target file, because the test only encodes and looks at the header in memory. One
  // writer serves all the calls, which is the point of the test.
  EbuN19FileWriter writer{kivcore::filesupport::File()};
  ASSERT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(101)));
  std::vector<TtiBlock> blocks;
  const auto caption = CaptionOf(50, 75, {At(MakeParagraph({MakeSpan(u"x")}), 0, 20)});
  ASSERT_TRUE(writer.EncodeBlocks(*ListOf(kStreamFormat_Teletext_Level1, {caption}, stl), blocks));
  // Each value is now shorter than before or switched off, so leftovers of the first header would
  // show behind the new text.
  stl->SetTimeCodeStatus(false);
  stl->SetOriginalProgramTitle(u"Short");
  stl->SetUserDefinedArea(u"");
  ASSERT_TRUE(writer.EncodeBlocks(*ListOf(kStreamFormat_Teletext_Level1, {caption}, stl), blocks));
  // Copied only after the second encoding, so these are the bytes that call left in the writer.
  const ByteVector header(writer.GetHeader().begin(), writer.GetHeader().end());
  EXPECT_EQ(Field(header, GsiField::kOriginalProgramTitle), "Short" + std::string(27, ' '));
  EXPECT_EQ(Field(header, GsiField::kTimeCodeStartOfProgram) + Field(header, GsiField::kTimeCodeFirstInCue),
            std::string(16, ' '));
  EXPECT_EQ(Field(header, GsiField::kUserDefinedArea), std::string(576, ' '));
  EXPECT_FALSE(writer.EncodeBlocks(*ListOf(kStreamFormat_Teletext_Level1, {}, stl), blocks))
      << "a list without captions";
}

TEST_F(EbuN19FileWriterTest, LongSubtitlesContinueInFurtherBlocks) {
  // 200 and 112 text bytes (the restoring colour code included).
  const auto redText = [](std::size_t letters) {
    return MakeParagraph({MakeStyledSpan(UTF16String(letters, u'a'),
                                         [](TextSpanAttributes& a) { a.SetForegroundColor(kCaptioningColor_Red); })});
  };
  // A red code before the letters and a restoring code after them add two bytes: 198 letters make
  // 200 bytes, 110 letters make 112.
  const auto list = ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(25, 50, {At(redText(198), 0, 20)}),
                                                           CaptionOf(75, 100, {At(redText(110), 0, 20)})});
  ASSERT_TRUE(Write(TracksOf(list)));
  const ByteVector file = Bytes();
  // A block holds 112 text bytes, so 200 bytes take two blocks and 112 bytes take one.
  ASSERT_EQ(file.size(), kGsiBlockSize + 3 * kTtiBlockSize);
  const TtiBlock first = Block(file, 0);
  const TtiBlock second = Block(file, 1);
  const TtiBlock third = Block(file, 2);
  EXPECT_EQ(first.subtitleNumber, 0);
  EXPECT_EQ(second.subtitleNumber, 0);
  // Only the last block of a subtitle is marked 0xFF; the ones before it count up from 0. Both
  // blocks share the subtitle number and the times.
  EXPECT_EQ(first.extensionBlockNumber, 0x00);
  EXPECT_EQ(second.extensionBlockNumber, 0xFF);
  EXPECT_EQ(std::count(first.text.begin(), first.text.end(), 0x8F), 0);
  // After 112 bytes in the first block, 88 remain. They fill positions 0 to 87, with the restoring
  // code last, and the other 24 positions hold the filler 0x8F.
  EXPECT_EQ(second.text[87], 0x07);
  EXPECT_EQ(std::count(second.text.begin() + 88, second.text.end(), 0x8F), 24);
  EXPECT_EQ(second.timeCodeIn, first.timeCodeIn);
  EXPECT_EQ(third.subtitleNumber, 1);
  EXPECT_EQ(third.extensionBlockNumber, 0xFF);
  // The restoring code sits in the very last position, so there is no filler, and no empty block
  // may follow.
  EXPECT_EQ(third.text[111], 0x07) << "exactly 112 bytes fill one block";
  EXPECT_EQ(third.justificationCode, 1);
  EXPECT_EQ(third.verticalPosition, 20);
  const auto read = Read();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetNumCaptions(), 2u);
  EXPECT_EQ(read->GetCaption(0)->GetCaptionTextParagraph(0)->GetParagraphTextLength(), 40)
      << "the row is cut at the grid's width";
}

TEST_F(EbuN19FileWriterTest, TimeDisplaysAndInCue) {
  std::set<kivmediatypes::TimeDisplay> displays;
  EbuN19FileWriter::GetSupportedTimeDisplays(displays);
  EXPECT_EQ(displays,
            (std::set<kivmediatypes::TimeDisplay>{kivmediatypes::TimeDisplay(101), kivmediatypes::TimeDisplay(104)}));
  EbuN19FileWriter writer(FileNamed("x.stl"));
  // An unsupported display is refused through the return value.
  EXPECT_FALSE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(102)));

  auto stl = Header(kStreamFormat_Teletext_Level1, 0);
  stl->SetTimeCodeStatus(true);
  // Three seconds in the metadata. It gives way to the caption's begin time in the first write and
  // is used in the second.
  stl->SetTimeCodeFirstInCue(TickTime(kivmediatypes::kTicksPerSecond * 3));
  // Counts at 30 frames a second: 10 seconds and 29 frames are 329 frames. Frame number 29 can't
  // occur at 25 fps, so a writer using the wrong rate would be caught.
  const auto at30 = [](std::int64_t seconds, std::int64_t frames) {
    return TickTime(seconds * 30 + frames, kivmediatypes::kFrameRate_30);
  };
  // The zero times only fill the parameters, since CaptionOf counts at 25 fps; the real ones are
  // set next.
  auto caption = CaptionOf(0, 0, {At(MakeParagraph({MakeSpan(u"x")}), 0, 20)});
  caption->SetBeginTime(at30(10, 29));
  caption->SetEndTime(at30(12, 0));
  ASSERT_TRUE(Write(TracksOf(ListOf(kStreamFormat_Teletext_Level1, {caption}, stl)), "out.stl", 104));
  ByteVector file = Bytes();
  EXPECT_EQ(Field(file, GsiField::kDiskFormatCode), "STL30.01");
  EXPECT_EQ(Field(file, GsiField::kTimeCodeFirstInCue), "00001029");
  EXPECT_EQ(Block(file, 0).timeCodeIn, (std::array<std::uint8_t, 4>{0, 0, 10, 29}));
  EXPECT_EQ(Block(file, 0).timeCodeOut, (std::array<std::uint8_t, 4>{0, 0, 12, 0}));
  const auto read = Read();
  ASSERT_TRUE(read);
  // Equal only if the parser takes the frame rate from the file's disk format code.
  EXPECT_EQ(read->GetCaption(0)->GetBeginTime(), caption->GetBeginTime());

  // A first subtitle at 00:00:00:00 leaves the in-cue of the metadata.
  caption->SetBeginTime(TickTime(0));
  ASSERT_TRUE(Write(TracksOf(ListOf(kStreamFormat_Teletext_Level1, {caption}, stl)), "out.stl", 104));
  EXPECT_EQ(Field(Bytes(), GsiField::kTimeCodeFirstInCue), "00000300");
}

TEST_F(EbuN19FileWriterTest, RowsAndVerticalPositions) {
  // Two paragraphs on rows 20 and 22 are two row ends apart; teletext has no row 0.
  const auto list = ListOf(
      kStreamFormat_Teletext_Level1,
      {CaptionOf(25, 50, {At(MakeParagraph({MakeSpan(u"a")}), 0, 20), At(MakeParagraph({MakeSpan(u"b")}), 0, 22)}),
       CaptionOf(75, 100, {At(MakeParagraph({MakeSpan(u"top")}), 0, 0)})});
  ASSERT_TRUE(Write(TracksOf(list)));
  const ByteVector file = Bytes();
  const TtiBlock first = Block(file, 0);
  EXPECT_EQ(first.verticalPosition, 20);
  // From row 20 to 22 takes two row ends, 0x8A twice, and 0x8F starts the filler. Plain default
  // text brings no control codes.
  EXPECT_EQ(ByteVector(first.text.begin(), first.text.begin() + 5), (ByteVector{'a', 0x8A, 0x8A, 'b', 0x8F}));
  // Written for row 0, but expected at 1, the first row teletext text may use.
  EXPECT_EQ(Block(file, 1).verticalPosition, 1);
  // Open subtitling keeps row 0.
  ASSERT_TRUE(
      Write(TracksOf(ListOf(kStreamFormat_Open_Ebu, {CaptionOf(75, 100, {At(MakeParagraph({MakeSpan(u"top")}), 0, 0)})},
                            Header(kStreamFormat_Open_Ebu, 0)))));
  EXPECT_EQ(Block(Bytes(), 0).verticalPosition, 0);
}

// A caption with text at the top and at the bottom is written as two subtitles of the same
// times, each at its own row, and read back as one caption.
TEST_F(EbuN19FileWriterTest, EveryTextBlockOfACaptionIsWritten) {
  // The two upper paragraphs share an anchor and touch, so they form one block of text; the bottom
  // one, anchored elsewhere, forms another. Three paragraphs thus give two subtitles.
  const auto top = At(MakeParagraph({MakeSpan(u"top")}, Style::kAnchorID_TopLeft), 0, 1);
  const auto second = At(MakeParagraph({MakeSpan(u"second")}, Style::kAnchorID_TopLeft), 0, 2);
  const auto bottom = At(MakeParagraph({MakeSpan(u"bottom")}, Style::kAnchorID_BottomLeft), 0, 22);
  const auto list = ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(25, 75, {top, second, bottom})});
  ASSERT_TRUE(Write(TracksOf(list)));
  const ByteVector file = Bytes();
  ASSERT_EQ(file.size(), kGsiBlockSize + 2 * kTtiBlockSize);
  EXPECT_EQ(Field(file, GsiField::kTotalNumberOfSubtitles), "00002");
  EXPECT_EQ(Block(file, 0).subtitleNumber, 0);
  EXPECT_EQ(Block(file, 0).verticalPosition, 1);
  EXPECT_EQ(Block(file, 1).subtitleNumber, 1);
  EXPECT_EQ(Block(file, 1).verticalPosition, 22);
  // Equal times are what lets the two subtitles be joined into one caption again.
  EXPECT_EQ(Block(file, 1).timeCodeIn, Block(file, 0).timeCodeIn);
  const auto read = Read();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetNumCaptions(), 1u);
  EXPECT_EQ(test::CaptionText(*read->GetCaption(0)), u"top\nsecond\nbottom");
  int row = 0, column = 0;
  // Index 2 is the bottom paragraph. Its row shows that joining keeps each part's own position
  // instead of placing it below "second".
  read->GetCaption(0)->GetCaptionTextParagraph(2)->GetCaptionRowAndColumn(kStreamFormat_Teletext_Level1, kColumns,
                                                                          kRows, row, column);
  EXPECT_EQ(row, 22);

  // Free-positioned lines that do not touch are blocks of their own and keep their rows.
  const auto free = [](int row, const char16_t* text) {
    return At(MakeParagraph({MakeSpan(text)}, Style::kAnchorID_FreePositioned), 0, row);
  };
  // Rows 1 and 2 touch and stay together, while 20 and 22 have an empty row between them, so the
  // blocks are {1, 2}, {20} and {22}: three subtitles.
  const auto freeLines = CaptionOf(25, 75, {free(1, u"a"), free(2, u"b"), free(20, u"c"), free(22, u"d")});
  freeLines->UpdateLineWidthAndHeightFromText(kStreamFormat_Teletext_Level1, kColumns, kRows);
  ASSERT_TRUE(Write(TracksOf(ListOf(kStreamFormat_Teletext_Level1, {freeLines}))));
  EXPECT_EQ(Field(Bytes(), GsiField::kTotalNumberOfSubtitles), "00003");
  const auto freeRead = Read();
  ASSERT_TRUE(freeRead);
  ASSERT_EQ(freeRead->GetNumCaptions(), 1u);
  std::vector<int> rows;
  for (const auto& paragraph : freeRead->GetCaption(0)->GetCaptionTextParagraphs()) {
    paragraph->GetCaptionRowAndColumn(kStreamFormat_Teletext_Level1, kColumns, kRows, row, column);
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 20, 22}));
}

// The selected list of a format the file carries, else the first such list.
TEST_F(EbuN19FileWriterTest, WritesTheSelectedEbuList) {
  // The text names the format, so the text read back tells which list was written.
  const auto listOf = [](StreamFormat format, const char16_t* text) {
    return ListOf(format, {CaptionOf(25, 50, {At(MakeParagraph({MakeSpan(text)}), 0, 20)})});
  };
  const auto cea608 = listOf(kStreamFormat_608_CC1, u"cea608");
  const auto teletext = listOf(kStreamFormat_Teletext_Level1, u"teletext");
  const auto open = listOf(kStreamFormat_Open_Ebu, u"open");
  CaptionTrackList tracks;
  for (const auto& list : {cea608, teletext, open}) tracks.InsertCaptionList(list, list->GetStreamFormat(), false);
  // Captures by reference and writes anew on each call, so it sees selections made since the last
  // one.
  const auto written = [&] {
    EXPECT_TRUE(Write(tracks));
    const auto read = Read();
    return read ? test::CaptionText(*read->GetCaption(0)) : UTF16String();
  };
  EXPECT_EQ(written(), u"open") << "the lowest format of those the file carries";
  cea608->SetSelected(true);
  EXPECT_EQ(written(), u"open") << "a selected list of another kind is not written";
  teletext->SetSelected(true);
  EXPECT_EQ(written(), u"teletext");
  // Without any list the file carries: the selected one, as before.
  CaptionTrackList other;
  // The CEA-608 list is still selected from above and is now the only one, so it is written
  // although its format is not an EBU one.
  other.InsertCaptionList(cea608, kStreamFormat_608_CC1, false);
  EXPECT_TRUE(Write(other));
  EXPECT_EQ(test::CaptionText(*Read()->GetCaption(0)), u"cea608");
}

TEST_F(EbuN19FileWriterTest, FailuresLeaveTheTarget) {
  std::vector<std::string> log;
  // Collects log lines in order, so that the number of lines for each failed call can be checked.
  kivcore::logging::SetLogSink([&](const std::string& line) { log.push_back(line); });
  // The old content must survive the failed writes that follow; it is compared at the end.
  testutil::WriteBytes(FileNamed("keep.stl"), "old");
  // Nothing to write, also captions whose paragraphs hold no text: one log line each.
  EXPECT_FALSE(Write(CaptionTrackList(), "keep.stl"));
  EXPECT_FALSE(Write(TracksOf(ListOf(kStreamFormat_Teletext_Level1, {})), "keep.stl"));
  EXPECT_FALSE(Write(TracksOf(ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(0, 25, {At(MakeParagraph({MakeSpan(u"")}), 0, 20)})})),
                     "keep.stl"));
  ASSERT_EQ(log.size(), 3u);
  for (const std::string& line : log) EXPECT_NE(line.find("nothing to write"), std::string::npos) << line;
  log.clear();
  // No folder to write in, and a target that cannot be replaced (at the commit): one log
  // line each.
  EbuN19FileWriter nowhere(kivcore::filesupport::File((mFolder / "missing" / "out.stl").string()));
  EXPECT_FALSE(nowhere.EncodeAndWriteCaptions(
      TracksOf(ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(0, 25, {At(MakeParagraph({MakeSpan(u"x")}), 0, 20)})})),
      0, 0));
  // A folder with something in it can't be replaced by a file, so encoding succeeds and the
  // failure comes only when the result takes the target's name.
  std::filesystem::create_directories(mFolder / "dir.stl" / "inside");
  EXPECT_FALSE(Write(
      TracksOf(ListOf(kStreamFormat_Teletext_Level1, {CaptionOf(0, 25, {At(MakeParagraph({MakeSpan(u"x")}), 0, 20)})})),
      "dir.stl"));
  // Reset before the next ASSERT, which can leave the test at once, because the sink refers to the
  // local log.
  kivcore::logging::SetLogSink({});
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log) {
    EXPECT_NE(line.find("kivcaptioning::EbuN19FileWriter::EncodeAndWriteCaptions"), std::string::npos);
  }
  // The first line belongs to the missing folder, as the calls were made in that order.
  EXPECT_NE(log[0].find("No such file or directory"), std::string::npos) << log[0];
  EXPECT_EQ(testutil::ReadBytes(FileNamed("keep.stl")), "old");
  // Only keep.stl and dir.stl may remain. The folder "missing" was never made, and writing must
  // not create it.
  EXPECT_EQ(Names().size(), 2u) << "no temporary file is left";
}

// A hundred subtitles of 128-byte blocks are more than the 4 KB a child process may write.
[[noreturn]] void WriteBeyondTheFileSizeLimit(const kivcore::filesupport::File& target) {
  std::vector<std::shared_ptr<Caption>> captions;
  // One block for each short caption gives 100 times 128, or 12800 bytes before the header, about
  // three times the limit.
  for (int i = 0; i < 100; ++i)
    captions.push_back(CaptionOf(i * 50, i * 50 + 25, {At(MakeParagraph({MakeSpan(u"text")}), 0, 20)}));
  // Has to end the process, since this function is declared never to return. The lambda hands it
  // the writer's result.
  testutil::ExitAfterWriteBeyondTheFileSizeLimit(target, [&] {
    EbuN19FileWriter writer(target);
    return writer.EncodeAndWriteCaptions(TracksOf(ListOf(kStreamFormat_Teletext_Level1, captions)), 0, 0);
  });
}

TEST_F(EbuN19FileWriterTest, AFullDiskIsNoSuccess) {
  const auto target = FileNamed("keep.stl");
  testutil::WriteBytes(target, "old");
  // The death test runs the call in a child process, so the size limit and the exit don't affect
  // the other tests.
  EXPECT_EXIT(WriteBeyondTheFileSizeLimit(target), ::testing::ExitedWithCode(0), "");
  // Also covers what the child left behind: a partly written temporary file would show up as a
  // second name.
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.stl"});
}

}  // namespace
}  // namespace kivcaptioning
