/*
 * Checks the STL header object: its defaults, its date texts, the reading of a display standard
 * code, and the merge with default export settings. Dates are written in a compact file form and a
 * readable display form, and the reader must take the display form back as well as several other
 * orders and separators. The merge either fills only fields that count as unset or overwrites
 * them, and in both modes some fields are left alone.
 */
#include "kivcaptioning/STLMetadata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kivcaptioning {
namespace {

using boost::gregorian::date;
using kivcore::UTF16String;
using kivmediatypes::TickTime;

// Widens one char at a time without decoding, so it suits ASCII only; the test text with an
// accented letter is therefore written as a UTF-16 literal. Narrow table texts can also be passed
// straight to SCOPED_TRACE.
UTF16String U(const char* text) { return UTF16String(text, text + std::char_traits<char>::length(text)); }

TEST(STLMetadataTest, Defaults) {
  const STLMetadata m;
  EXPECT_EQ(m.GetCodePageNumber(), u"437");
  EXPECT_EQ(m.GetDiskFormatCode(), u"STL25.01");
  EXPECT_EQ(m.GetDisplayStandardCode(), kStreamFormat_Teletext_Level1);
  EXPECT_EQ(m.GetCharacterCodeTable(), kCaptioningLanguageGroup_Latin);
  EXPECT_EQ(m.GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_EQ(m.GetTotalNumberOfSubtitleGroups(), 1);
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableCharacters(), 40);
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableRows(), 24);
  EXPECT_EQ(m.GetTotalNumberOfDisks(), 1);
  EXPECT_EQ(m.GetDiskSequenceNumber(), 1);
  EXPECT_FALSE(m.GetTimeCodeStatus());
  EXPECT_EQ(m.GetStartOfProgram(), TickTime(0));
  EXPECT_TRUE(m.GetCreationDate().is_not_a_date());
  EXPECT_TRUE(m.GetRevisionDate().is_not_a_date());
  EXPECT_EQ(m.GetCreationDateSTLString(), "");
  EXPECT_EQ(m.GetCreationDateString(), u"");
}

TEST(STLMetadataTest, CopiesShareNothing) {
  auto source = std::make_shared<STLMetadata>();
  source->SetOriginalProgramTitle(u"Title");
  source->SetCreationDate(date(2024, 3, 5));
  // The constructor takes a shared pointer but copies what it points to, so the later title change
  // on the source must not reach the copy.
  STLMetadata copy(source);
  EXPECT_EQ(copy, *source);
  source->SetOriginalProgramTitle(u"Changed");
  EXPECT_EQ(copy.GetOriginalProgramTitle(), u"Title");
  EXPECT_FALSE(copy == *source);

  // An empty pointer gives the default header instead of a null dereference.
  EXPECT_EQ(STLMetadata(std::shared_ptr<STLMetadata>()), STLMetadata());
}

TEST(STLMetadataTest, DateTextForms) {
  const struct {
    date value;
    const char* file;
    const char* display;
  } cases[] = {
      {date(2024, 3, 5), "240305", "5.3.2024"},
      {date(2023, 11, 17), "231117", "17.11.2023"},
      {date(1999, 12, 31), "991231", "31.12.1999"},
      {date(2000, 1, 9), "000109", "9.1.2000"},
      {date(1400, 1, 1), "", ""},
      {date(boost::gregorian::not_a_date_time), "", ""},
      {date(boost::gregorian::pos_infin), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    STLMetadata m;
    m.SetCreationDate(c.value);
    m.SetRevisionDate(c.value);
    // The file form is year, month and day with two digits each, so 9 January 2000 gives 000109.
    // The display form has no padding and the full year. The year 1400 row, like the special
    // dates, gives an empty text in both forms.
    EXPECT_EQ(m.GetCreationDateSTLString(), c.file);
    EXPECT_EQ(m.GetRevisionDateSTLString(), c.file);
    EXPECT_EQ(m.GetCreationDateString(), U(c.display));
    EXPECT_EQ(m.GetRevisionDateString(), U(c.display));
    if (*c.display != '\0') {
      // The display form reads back as the same date.
      STLMetadata back;
      // Works only because the reader takes '.' as day first: 5.3.2024 must come back as 5 March,
      // not 3 May.
      back.SetRevisionDateFromString(m.GetRevisionDateString());
      EXPECT_EQ(back.GetRevisionDate(), c.value);
    }
  }
}

TEST(STLMetadataTest, ReadingDisplayDates) {
  const date kNone(boost::gregorian::not_a_date_time);
  const struct {
    const char* text;
    date expected;
  } cases[] = {
      {"5.3.2024", date(2024, 3, 5)},
      {"17.11.2023", date(2023, 11, 17)},
      {"17/11/2023", date(2023, 11, 17)},
      {"11/17/2023", date(2023, 11, 17)},
      // Day and month both at most 12: '.' means day first, '/' and '-' month first.
      {"3/4/2023", date(2023, 3, 4)},
      {"3.4.2023", date(2023, 4, 3)},
      {"3-4-2023", date(2023, 3, 4)},
      {"12/11/2023", date(2023, 12, 11)},
      {"12.11.2023", date(2023, 11, 12)},
      {"13-4-2023", date(2023, 4, 13)},
      // Two-digit years: 0 to 31 this century, 32 to 99 the last.
      {"17.11.23", date(2023, 11, 17)},
      {"17.11.95", date(1995, 11, 17)},
      {"1.2.31", date(2031, 2, 1)},
      {"1.2.32", date(1932, 2, 1)},
      {"1.2.00", date(2000, 2, 1)},
      {"2023-11-17", date(2023, 11, 17)},
      {"95-11-17", date(1995, 11, 17)},
      {"31-11-17", kNone},  // day first: 31 November
      {"Nov-17-2023", date(2023, 11, 17)},
      {"november.17.2023", date(2023, 11, 17)},
      {"1400-01-01", date(1400, 1, 1)},
      // Texts that name no date.
      {"2024", kNone},
      {"5.3", kNone},
      {"31.31.2024", kNone},
      {"32.1.1399", kNone},
      {"29.2.2023", kNone},
      {"0.1.2024", kNone},
      {"1.2.abc", kNone},
      {"Foo-17-2023", kNone},
      {"1.2.99999", kNone},
      {"99999999999.1.1", kNone},
      {"", kNone},
      {"..", kNone},
      {"5.3.", kNone},  // truncated after the second separator
      {"1..2024", kNone},
      {".3.2024", kNone},
  };
  // A number that cannot be a month settles the order whatever the separator: 11/17/2023 and
  // 13-4-2023 have 17 and 13 as the day. A first number above 31 cannot be a day either, so
  // 95-11-17 starts with the year 1995, while 31-11-17 is read as 31 November and fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    STLMetadata m;
    m.SetCreationDateFromString(U(c.text));
    EXPECT_EQ(m.GetCreationDate(), c.expected);
  }

  STLMetadata wide;
  wide.SetCreationDateFromString(u"1.2.2024\u00e9");
  EXPECT_TRUE(wide.GetCreationDate().is_not_a_date());

  // Oversized texts: a year of thousands of digits, and separators alone.
  for (const UTF16String& text : {u"1.2." + UTF16String(5000, u'9'), UTF16String(100000, u'.'),
                                  UTF16String(100000, u'1') + u".2.2024"}) {
    STLMetadata m;
    // A valid date is set first so that the check proves more than in the table above: a text that
    // cannot be read clears the old date instead of leaving it in place.
    m.SetCreationDate(date(2024, 3, 5));
    m.SetCreationDateFromString(text);
    EXPECT_TRUE(m.GetCreationDate().is_not_a_date()) << text.size();
  }
}

TEST(STLMetadataTest, DisplayStandardCodeFromString) {
  const struct {
    const char16_t* text;
    StreamFormat expected;
  } cases[] = {
      {u"0", kStreamFormat_Open_Ebu}, {u"1", kStreamFormat_Teletext_Level1}, {u"2", kStreamFormat_Teletext_Level2},
      {u"9", kStreamFormat_Open},     {u"01", kStreamFormat_Undefined},       {u" ", kStreamFormat_Undefined},
      {u"3", kStreamFormat_Undefined}, {u"", kStreamFormat_Undefined},
  };
  // Only the exact one-character texts match, so "01" is not taken as 1. A fresh header holds
  // Teletext_Level1, so the Undefined rows also show that an unknown text replaces the old code.
  for (const auto& c : cases) {
    STLMetadata m;
    m.SetDisplayStandardCodeFromString(c.text);
    EXPECT_EQ(m.GetDisplayStandardCode(), c.expected);
  }
}

// Builds settings whose values all differ from those of a fresh header, so a field that was taken
// over can be told from one that was not. Title, revision number and user area are filled in to
// prove that the merge skips them. Each call returns a new object, which a test may change freely.
std::shared_ptr<STLMetadata> Defaults() {
  auto d = std::make_shared<STLMetadata>();
  d->SetCodePageNumber(u"865");
  d->SetDiskFormatCode(u"STL30.01");
  d->SetDisplayStandardCode(kStreamFormat_Teletext_Level2);
  d->SetCharacterCodeTable(kCaptioningLanguageGroup_LatinGreek);
  d->SetLanguageCode(kCaptioningLanguageCode_German);
  d->SetTranslatorsName(u"T");
  d->SetMaximumNumberOfDisplayableCharacters(38);
  d->SetMaximumNumberOfDisplayableRows(11);
  d->SetTimeCodeStatus(true);
  d->SetStartOfProgram(TickTime(5));
  d->SetPublisher(u"P");
  d->SetOriginalProgramTitle(u"never taken");
  d->SetRevisionNumber(7);
  d->SetUserDefinedArea(u"never taken");
  return d;
}

TEST(STLMetadataTest, MergeFillsOnlyUnsetFields) {
  STLMetadata m;
  m.SetDiskFormatCode(u"");
  m.SetCodePageNumber(u"850");
  m.SetDisplayStandardCode(kStreamFormat_Undefined);
  m.SetCharacterCodeTable(kCaptioningLanguageGroup_None);
  m.SetMaximumNumberOfDisplayableRows(0);
  // Without overwriting, an empty text, Undefined, None, 0 rows and a start time of 0 count as
  // unset and are filled. English and 40 characters are defaults of the header but count as set,
  // so they stay, and so does the false time code status. The rows are taken here although the
  // display standard is teletext.
  m.UpdateFromDefaultExportSettings(false, Defaults());
  EXPECT_EQ(m.GetDiskFormatCode(), u"STL30.01");
  EXPECT_EQ(m.GetCodePageNumber(), u"850");
  EXPECT_EQ(m.GetDisplayStandardCode(), kStreamFormat_Teletext_Level2);
  EXPECT_EQ(m.GetCharacterCodeTable(), kCaptioningLanguageGroup_LatinGreek);
  EXPECT_EQ(m.GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_EQ(m.GetTranslatorsName(), u"T");
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableCharacters(), 40);
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableRows(), 11);
  EXPECT_FALSE(m.GetTimeCodeStatus());
  EXPECT_EQ(m.GetStartOfProgram(), TickTime(5));
  EXPECT_EQ(m.GetPublisher(), u"P");
  EXPECT_EQ(m.GetOriginalProgramTitle(), u"");
  EXPECT_EQ(m.GetRevisionNumber(), 0);
  EXPECT_EQ(m.GetUserDefinedArea(), u"");

  STLMetadata untouched;
  // A null pointer leaves the header as it is, even when overwriting is asked for.
  untouched.UpdateFromDefaultExportSettings(true, nullptr);
  EXPECT_EQ(untouched, STLMetadata());
}

TEST(STLMetadataTest, MergeWithOverwriteTakesTheGridOnlyForOpenSubtitling) {
  auto defaults = Defaults();
  STLMetadata teletext;
  teletext.UpdateFromDefaultExportSettings(true, defaults);
  EXPECT_EQ(teletext.GetCodePageNumber(), u"865");
  EXPECT_EQ(teletext.GetLanguageCode(), kCaptioningLanguageCode_German);
  EXPECT_TRUE(teletext.GetTimeCodeStatus());
  // With Teletext_Level2 in the settings, their grid of 38 by 11 is ignored and the header keeps
  // 40 by 24, while the other checked settings are taken.
  EXPECT_EQ(teletext.GetMaximumNumberOfDisplayableCharacters(), 40);
  EXPECT_EQ(teletext.GetMaximumNumberOfDisplayableRows(), 24);
  EXPECT_EQ(teletext.GetOriginalProgramTitle(), u"");

  // Changing just this code to open subtitling lets the same 38 by 11 through, so the display
  // standard alone decides about the grid.
  defaults->SetDisplayStandardCode(kStreamFormat_Open_Ebu);
  STLMetadata open;
  open.UpdateFromDefaultExportSettings(true, defaults);
  EXPECT_EQ(open.GetDisplayStandardCode(), kStreamFormat_Open_Ebu);
  EXPECT_EQ(open.GetMaximumNumberOfDisplayableCharacters(), 38);
  EXPECT_EQ(open.GetMaximumNumberOfDisplayableRows(), 11);
}

}  // namespace
}  // namespace kivcaptioning
