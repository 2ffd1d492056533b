/*
 * Tests how an STLMetadata header is turned into a JSON tree by ToJSON and filled again by
 * FromJSON, mostly with text in between, as written and parsed by the serialization library.
 * FullHeader supplies a header with distinctive values; loading over it shows whether a field was
 * read, emptied or left alone. FromJSON first looks at SMDVersion, then takes the members, and a
 * member of the wrong kind makes it throw. Further tests pin the exact keys and text, the accepted
 * date shapes, and the helpers that keep shared headers as members of a larger object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivcaptioning/STLMetadata.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using boost::gregorian::date;
using kivmediatypes::TickTime;

// The EXPECT matters for the tests of refused input: a typing error in a row's text would
// otherwise yield an empty any, whose cast also throws bad_any_cast, and the row could pass for
// the wrong reason.
std::any Parse(const std::string& text) {
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : std::any();
}

// Through the text a preset is kept as, then read into a fresh header.
STLMetadata RoundTrip(const STLMetadata& metadata) {
  // Handing the tree straight to FromJSON would leave out escaping, UTF-8 conversion and the
  // number kinds that the parser chooses.
  const std::string text = ser::GetJSONUTF8String(metadata.ToJSON(), false);
  STLMetadata back;
  back.FromJSON(Parse(text));
  return back;
}

// Every field away from its default, with text outside ASCII and extreme numbers.
STLMetadata FullHeader() {
  STLMetadata m;
  m.SetCodePageNumber(u"865");
  m.SetDiskFormatCode(u"STL30.01");
  m.SetDisplayStandardCode(kStreamFormat_Open_Ebu);
  m.SetCharacterCodeTable(CaptioningLanguageGroup(4));
  m.SetLanguageCode(CaptioningLanguageCode(102));
  m.SetOriginalProgramTitle(u"Sm\u00f8rrebr\u00f8d \u00e0 la carte");
  m.SetOriginalEpisodeTitle(u"\u0395\u03c0\u03b5\u03b9\u03c3\u03cc\u03b4\u03b9\u03bf 1");
  m.SetTranslatedProgramTitle(u"\u65e5\u672c\u8a9e\u306e\u756a\u7d44");
  // A character that needs two UTF-16 units, followed by the two characters that JSON text has to
  // escape with a backslash.
  m.SetTranslatedEpisodeTitle(u"\U0001F3AC \"quoted\" \\ back");
  m.SetTranslatorsName(u"Zo\u00eb \u0141\u00f3d\u017a");
  m.SetTranslatorsContactDetails(u"zoe@example.org\n+47 000");
  m.SetSubtitleListReferenceCode(u"SLR-\u00a7-001");
  m.SetCreationDate(date(2023, 4, 3));   // 3.4.2023 reads day first
  m.SetRevisionDate(date(1999, 12, 11));  // 11.12.1999 likewise
  m.SetRevisionNumber(-1);
  m.SetTotalNumberOfTTIBlocks(INT_MAX);
  m.SetTotalNumberOfSubtitles(INT_MIN);
  m.SetTotalNumberOfSubtitleGroups(0);
  m.SetMaximumNumberOfDisplayableCharacters(38);
  m.SetMaximumNumberOfDisplayableRows(23);
  m.SetTimeCodeStatus(true);
  m.SetStartOfProgram(TickTime(-91445760000000000LL));
  // The magnitude of this value, 9223372036854775808, does not fit a signed 64-bit integer, so it
  // only survives if the parser handles the sign together with the digits.
  m.SetTimeCodeFirstInCue(TickTime(INT64_MIN));
  m.SetTotalNumberOfDisks(9);
  m.SetDiskSequenceNumber(-9);
  m.SetCountryOfOrigin(u"NOR");
  m.SetPublisher(u"\u00c9ditions \u00d8");
  m.SetEditorsName(u"\u0418\u0432\u0430\u043d");
  m.SetEditorsContactDetails(u"\u00fc\u00f6\u00e4");
  m.SetUserDefinedArea(u"user \u2603 area");
  return m;
}

TEST(STLMetadataJSONTest, EveryFieldRoundTripsThroughText) {
  const STLMetadata full = FullHeader();
  EXPECT_EQ(RoundTrip(full), full);
  EXPECT_EQ(RoundTrip(STLMetadata()), STLMetadata());
  // A code with the top bit set still comes back whole.
  STLMetadata high;
  high.SetDisplayStandardCode(StreamFormat(0xFFFFFFFFu));
  EXPECT_EQ(RoundTrip(high), high);
}

TEST(STLMetadataJSONTest, DatesRoundTripWithoutSwappingDayAndMonth) {
  // Where day and month are both 12 or less, a swap would still give a valid date and go unnoticed
  // without the comparison: 3 April 2023 is written "3.4.2023" and would come back as 4 March. The
  // list also holds a leap day, the last date Boost can represent, and the day after its first.
  const date dates[] = {date(2023, 4, 3),  date(2001, 1, 12), date(2024, 3, 5),   date(2000, 12, 1),
                        date(1401, 2, 1),  date(9999, 12, 31), date(1999, 11, 11), date(2012, 12, 12),
                        date(2024, 2, 29), date(1400, 1, 2)};
  for (const date& d : dates) {
    SCOPED_TRACE(d.day_number());
    STLMetadata m;
    m.SetCreationDate(d);
    m.SetRevisionDate(d);
    const STLMetadata back = RoundTrip(m);
    EXPECT_EQ(back.GetCreationDate(), d);
    EXPECT_EQ(back.GetRevisionDate(), d);
  }
  // The smallest date stands for "no date" in the display form.
  STLMetadata m;
  // The loss happens in writing, not in reading: the text "1.1.1400" is read as a real date in the
  // test of date shapes below.
  m.SetCreationDate(date(1400, 1, 1));
  EXPECT_TRUE(RoundTrip(m).GetCreationDate().is_not_a_date());
}

TEST(STLMetadataJSONTest, WrittenForm) {
  const std::any json = FullHeader().ToJSON();
  const auto& object = std::any_cast<const ser::JSONObject&>(json);
  // These spellings are the stored format and differ in places from the accessors: "Programme"
  // against Program, and a leading m on the displayable rows. Correcting a key would make stored
  // headers lose that field when read.
  const std::vector<std::string> keys = {
      "SMDVersion", "CodePageNumber", "DiskFormatCode", "DisplayStandardCode", "CharacterCodeTable",
      "LanguageCode", "OriginalProgrammeTitle", "OriginalEpisodeTitle", "TranslatedProgrammeTitle",
      "TranslatedEpisodeTitle", "TranslatorsName", "TranslatorsContactDetails", "SubtitleListReferenceCode",
      "CreationDate", "RevisionDate", "RevisionNumber", "TotalNumberOfTTIBlocks", "TotalNumberOfSubtitles",
      "TotalNumberOfSubtitleGroups", "MaximumNumberOfDisplayableCharacters", "mMaximumNumberOfDisplayableRows",
      "TimeCodeStatus", "TimeCodeStartOfProgramme", "TimeCodeFirstInCue", "TotalNumberOfDisks",
      "DiskSequenceNumber", "CountryOfOrigin", "Publisher", "EditorsName", "EditorsContactDetails",
      "UserDefinedArea"};
  // The keys in the list are distinct, so equal sizes together with the presence of each one mean
  // that the object has no further member.
  EXPECT_EQ(object.size(), keys.size());
  for (const auto& key : keys) EXPECT_TRUE(object.count(key)) << key;

  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("SMDVersion")), 1);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("TotalNumberOfSubtitles")), INT_MIN);  // sign-extended
  EXPECT_EQ(std::any_cast<bool>(*object.at("TimeCodeStatus")), true);
  EXPECT_EQ(std::any_cast<const ser::JSONString&>(*object.at("CreationDate")), "3.4.2023");
  EXPECT_EQ(std::any_cast<const ser::JSONString&>(*object.at("RevisionDate")), "11.12.1999");
  EXPECT_EQ(ser::GetJSONUTF8String(*object.at("TimeCodeFirstInCue")), R"({"ticks":-9223372036854775808})");

  const std::any defaults = STLMetadata().ToJSON();
  EXPECT_EQ(GetInt64InObject(defaults, "DisplayStandardCode"), 1414279472);  // 'TL10'
  EXPECT_EQ(GetStringInObject(defaults, "CreationDate"), u"");
  EXPECT_EQ(GetIntInObject(defaults, "mMaximumNumberOfDisplayableRows"), 24);
}

// The text is pinned as hosts keep it: every key with its kind, and the field it reads into.
TEST(STLMetadataJSONTest, TextOfAFullHeaderIsPinned) {
  // Keys come out in byte order, capitals before small letters, which puts the one starting with m
  // last. Characters outside ASCII are written as they are, and only the quotes, the backslash and
  // the line break are escaped, so this source file has to stay UTF-8.
  const std::string expected =
      R"({"CharacterCodeTable":4,"CodePageNumber":"865","CountryOfOrigin":"NOR","CreationDate":"3.4.2023",)"
      R"("DiskFormatCode":"STL30.01","DiskSequenceNumber":-9,"DisplayStandardCode":1329939029,)"
      R"("EditorsContactDetails":"üöä","EditorsName":"Иван","LanguageCode":102,)"
      R"("MaximumNumberOfDisplayableCharacters":38,"OriginalEpisodeTitle":"Επεισόδιο 1",)"
      R"("OriginalProgrammeTitle":"Smørrebrød à la carte","Publisher":"Éditions Ø","RevisionDate":"11.12.1999",)"
      R"("RevisionNumber":-1,"SMDVersion":1,"SubtitleListReferenceCode":"SLR-§-001",)"
      R"("TimeCodeFirstInCue":{"ticks":-9223372036854775808},"TimeCodeStartOfProgramme":{"ticks":-91445760000000000},)"
      R"("TimeCodeStatus":true,"TotalNumberOfDisks":9,"TotalNumberOfSubtitleGroups":0,)"
      R"("TotalNumberOfSubtitles":-2147483648,"TotalNumberOfTTIBlocks":2147483647,)"
      R"("TranslatedEpisodeTitle":"🎬 \"quoted\" \\ back","TranslatedProgrammeTitle":"日本語の番組",)"
      R"("TranslatorsContactDetails":"zoe@example.org\n+47 000","TranslatorsName":"Zoë Łódź",)"
      R"("UserDefinedArea":"user ☃ area","mMaximumNumberOfDisplayableRows":23})";
  EXPECT_EQ(ser::GetJSONUTF8String(FullHeader().ToJSON(), false), expected);
  STLMetadata back;
  // Reading the pinned text finds what a round trip cannot: if writer and reader both exchanged
  // the same two keys, a round trip would still match.
  back.FromJSON(Parse(expected));
  EXPECT_EQ(back, FullHeader());
}

TEST(STLMetadataJSONTest, VersionGate) {
  // Members are read when the low 32 bits of SMDVersion, taken as unsigned, are not zero. A
  // missing version behaves like 0, and newer versions such as 2 are accepted.
  const struct {
    const char* text;
    bool read;
  } cases[] = {
      {R"({"CodePageNumber": "850"})", false},
      {R"({"SMDVersion": 0, "CodePageNumber": "850"})", false},
      {R"({"SMDVersion": 4294967296, "CodePageNumber": "850"})", false},  // low 32 bits: 0
      {R"({"SMDVersion": 1, "CodePageNumber": "850"})", true},
      {R"({"SMDVersion": 2, "CodePageNumber": "850"})", true},
      {R"({"SMDVersion": -1, "CodePageNumber": "850"})", true},  // 4294967295 as unsigned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from a full header separates the outcomes: a closed gate must leave all of it in
    // place, while an open one replaces the code page and empties the title.
    STLMetadata m = FullHeader();
    m.FromJSON(Parse(c.text));
    if (c.read) {
      EXPECT_EQ(m.GetCodePageNumber(), u"850");
      EXPECT_EQ(m.GetOriginalProgramTitle(), u"");  // missing members empty the field
    } else {
      EXPECT_EQ(m, FullHeader());
    }
  }
}

// The version opens the gate, and each absent member is then set to the zero of its kind, not to
// the value a new header has. The displayable rows become 0 here although a default header holds
// 24, and the display standard becomes undefined.
TEST(STLMetadataJSONTest, VersionAloneEmptiesEveryField) {
  STLMetadata m = FullHeader();
  m.FromJSON(Parse(R"({"SMDVersion": 1})"));
  EXPECT_EQ(m.GetCodePageNumber(), u"");
  EXPECT_EQ(m.GetDiskFormatCode(), u"");
  EXPECT_EQ(m.GetDisplayStandardCode(), kStreamFormat_Undefined);
  EXPECT_EQ(int(m.GetCharacterCodeTable()), 0);
  EXPECT_EQ(int(m.GetLanguageCode()), 0);
  EXPECT_EQ(m.GetOriginalProgramTitle(), u"");
  EXPECT_EQ(m.GetUserDefinedArea(), u"");
  EXPECT_TRUE(m.GetCreationDate().is_not_a_date());
  EXPECT_TRUE(m.GetRevisionDate().is_not_a_date());
  EXPECT_EQ(m.GetRevisionNumber(), 0);
  EXPECT_EQ(m.GetTotalNumberOfSubtitleGroups(), 0);
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableCharacters(), 0);
  EXPECT_EQ(m.GetMaximumNumberOfDisplayableRows(), 0);
  EXPECT_FALSE(m.GetTimeCodeStatus());
  EXPECT_EQ(m.GetStartOfProgram(), TickTime(0));
  EXPECT_EQ(m.GetTimeCodeFirstInCue(), TickTime(0));
  EXPECT_EQ(m.GetTotalNumberOfDisks(), 0);
  EXPECT_EQ(m.GetDiskSequenceNumber(), 0);
}

TEST(STLMetadataJSONTest, BadInput) {
  enum Outcome { kRead, kBadCast };
  // The rows carry version 1 where they are about a member, since the gate would otherwise skip
  // it. A wrong JSON kind is refused, including 1.0 for an integer and a present null for the
  // boolean. Right kinds with odd contents are accepted: integers beyond 32 bits, text that is no
  // date, and unknown keys. The text "true" counts as a boolean, but "yes" does not.
  const struct {
    const char* text;
    Outcome outcome;
  } cases[] = {
      {R"([])", kBadCast},
      {R"("SMDVersion")", kBadCast},
      {R"(1)", kBadCast},
      {R"(null)", kBadCast},
      {R"({"SMDVersion": "1"})", kBadCast},
      {R"({"SMDVersion": 1.0})", kBadCast},
      {R"({"SMDVersion": 1, "TimeCodeStatus": 1})", kBadCast},  // 64-bit integers are no booleans
      {R"({"SMDVersion": 1, "TimeCodeStatus": "yes"})", kBadCast},
      {R"({"SMDVersion": 1, "TimeCodeStatus": null})", kBadCast},
      {R"({"SMDVersion": 1, "CodePageNumber": 437})", kBadCast},
      {R"({"SMDVersion": 1, "CreationDate": 20230403})", kBadCast},
      {R"({"SMDVersion": 1, "RevisionNumber": "1"})", kBadCast},
      {R"({"SMDVersion": 1, "RevisionNumber": 1.5})", kBadCast},
      {R"({"SMDVersion": 1, "UserDefinedArea": ["x"]})", kBadCast},
      {R"({"SMDVersion": 1, "TimeCodeFirstInCue": 5})", kBadCast},
      {R"({"SMDVersion": 1, "TimeCodeFirstInCue": {"ticks": "5"}})", kBadCast},
      {R"({"SMDVersion": 1, "TimeCodeStatus": "true"})", kRead},
      {R"({"SMDVersion": 1, "RevisionNumber": 99999999999999999})", kRead},
      {R"({"SMDVersion": 1, "TotalNumberOfDisks": -99999999999999999})", kRead},
      {R"({"SMDVersion": 1, "CreationDate": "31.31.2024", "RevisionDate": "garbage"})", kRead},
      {R"({"SMDVersion": 1, "CreationDate": "99999999999999.1.1", "RevisionDate": "-.-.-"})", kRead},
      {R"({"SMDVersion": 1, "TimeCodeFirstInCue": {"ticks": 18446744073709551615}})", kRead},
      {R"({"SMDVersion": 1, "Unknown": {"deep": [[[[[[[[[[1]]]]]]]]]]}})", kRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    STLMetadata m = FullHeader();
    const std::any value = Parse(c.text);
    if (c.outcome == kBadCast) {
      EXPECT_THROW(m.FromJSON(value), std::bad_any_cast);
      // FromJSON may therefore change the header only after all members have been read. In the row
      // with a bad TimeCodeFirstInCue, for example, the absent CodePageNumber would be emptied by
      // a successful read, yet it must still be "865" after the throw.
      EXPECT_EQ(m, FullHeader());  // a refused member leaves the header as it was
    } else {
      EXPECT_NO_THROW(m.FromJSON(value));
    }
  }

  STLMetadata m;
  // Integers too wide for their field keep their low bits. 4294967297 is 2^32 + 1 and leaves 1;
  // -4294967297 leaves 32 set bits, which is -1; 18446744073709551615 is 64 set bits and gives -1
  // ticks. The impossible creation date becomes no date without disturbing the revision date next
  // to it.
  m.FromJSON(Parse(R"({"SMDVersion": 1, "RevisionNumber": 4294967297, "TotalNumberOfDisks": -4294967297,
                       "CreationDate": "31.31.2024", "RevisionDate": "5.3.2024", "TimeCodeStatus": "true",
                       "TimeCodeFirstInCue": {"ticks": 18446744073709551615}})"));
  EXPECT_EQ(m.GetRevisionNumber(), 1);
  EXPECT_EQ(m.GetTotalNumberOfDisks(), -1);
  EXPECT_TRUE(m.GetCreationDate().is_not_a_date());
  EXPECT_EQ(m.GetRevisionDate(), date(2024, 3, 5));
  EXPECT_TRUE(m.GetTimeCodeStatus());
  EXPECT_EQ(m.GetTimeCodeFirstInCue(), TickTime(-1));

  // A held 32-bit int is a boolean, unlike the integers of parsed text.
  std::any built = Parse(R"({"SMDVersion": 1})");
  // Parsed text cannot produce this case, so the value is added to the tree by hand. The true left
  // from the read above cannot hide a failure, because a status that is not found is set to false.
  ser::AddToObject(built, "TimeCodeStatus", ser::MakeValue(std::int32_t(2)));
  m.FromJSON(built);
  EXPECT_TRUE(m.GetTimeCodeStatus());
}

// Every shape of date text, through both setters and through the JSON reader (the text
// escaped by the writer and parsed again): the valid forms as ever, the rest no date.
TEST(STLMetadataJSONTest, DateShapesThroughTheSettersAndTheReader) {
  // Unlike a NaN, this special date equals itself, so the rows without a date can use the same
  // EXPECT_EQ as the others.
  const date kNone(boost::gregorian::not_a_date_time);
  // Day comes before month when both readings are possible, as in 5.3.2024. When one of the two
  // numbers is above 12 it must be the day, so 17/11/2023 and 11/17/2023 are the same date.
  // Two-digit years land in either century: 95 gives 1995 and 23 gives 2023. The row with an
  // embedded zero character passes its length of 10 explicitly, since the string would otherwise
  // end at "5.3.20".
  const struct {
    std::u16string text;
    date expected;
  } cases[] = {
      // Valid forms.
      {u"5.3.2024", date(2024, 3, 5)},
      {u"05.03.2024", date(2024, 3, 5)},
      {u"17/11/2023", date(2023, 11, 17)},
      {u"11/17/2023", date(2023, 11, 17)},
      {u"2023-11-17", date(2023, 11, 17)},
      {u"95-11-17", date(1995, 11, 17)},
      {u"17.11.23", date(2023, 11, 17)},
      {u"1.1.1400", date(1400, 1, 1)},
      {u"17.11.2023.9", date(2023, 11, 17)},  // a fourth field is never read
      // Spaces separate fields for the parser; tabs do not.
      {u" 5.3.2024", date(2024, 3, 5)},
      {u"5. 3. 2024", date(2024, 3, 5)},
      {u"5.3.2024 ", date(2024, 3, 5)},
      {u"\t5.3.2024", kNone},
      // Month names, in any case, where a month stands.
      {u"Nov-17-2023", date(2023, 11, 17)},
      {u"17-nov-2023", date(2023, 11, 17)},
      {u"2023-NOVEMBER-17", date(2023, 11, 17)},
      {u"november.17.2023", date(2023, 11, 17)},
      {u"Sept-17-2023", kNone},  // not a name the parser knows
      {u"Nov1-17-2023", kNone},
      {u"17.11.Nov", kNone},
      // Signs.
      {u"1.1.+12345", kNone},
      {u"4+24471..", kNone},
      {u"+5.3.2024", kNone},
      {u"5.+3.2024", kNone},
      {u"5.3.+2024", kNone},
      {u"5.3.+024", kNone},
      {u"-5.3.2024", kNone},
      {u"+Nov-17-2023", kNone},
      {u"1.1.+123456789012", kNone},
      // Control bytes.
      {u"5.3.2024\n", kNone},
      {u"5\u0001.3.2024", kNone},
      {std::u16string(u"5.3.20\0 24", 10), kNone},
      {u"5.3.\u007f2024", kNone},
      // Five digits and more, leading zeros included.
      {u"1.1.12345", kNone},
      {u"5.3.02024", kNone},
      {u"00005.3.2024", kNone},
      {u"5.00003.2024", kNone},
      {u"99999.1.1", kNone},
      {u"1.2.99999999999999999999", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kivcore::string::UTF16to8(c.text));
    STLMetadata set;
    set.SetCreationDateFromString(c.text);
    set.SetRevisionDateFromString(c.text);
    EXPECT_EQ(set.GetCreationDate(), c.expected);
    EXPECT_EQ(set.GetRevisionDate(), c.expected);

    // The object is built by hand because ToJSON writes a date in its own form, "5.3.2024" for 5
    // March, and the raw text of the row would be lost.
    std::any object = NewJSONObject();
    // Without a version FromJSON would ignore both dates, and the rows that expect no date would
    // prove nothing.
    AddIntToObject(object, "SMDVersion", 1);
    AddStringToObject(object, "CreationDate", c.text);
    AddStringToObject(object, "RevisionDate", c.text);
    STLMetadata read;
    read.FromJSON(Parse(ser::GetJSONUTF8String(object, false)));
    EXPECT_EQ(read.GetCreationDate(), c.expected);
    EXPECT_EQ(read.GetRevisionDate(), c.expected);
  }
}

TEST(STLMetadataJSONTest, SharedHeaderMembers) {
  std::any object = NewJSONObject();
  AddSTLMetadataToObject(object, "null", nullptr);
  AddSTLMetadataToObject(object, "full", std::make_shared<STLMetadata>(FullHeader()));
  const std::any back = Parse(ser::GetJSONUTF8String(object));

  // A null header is written as a default one and so comes back as one, not as null.
  const std::shared_ptr<STLMetadata> fromNull = GetSTLMetadataInObject(back, "null");
  // Stops the test on a null pointer, which the next line would dereference.
  ASSERT_TRUE(fromNull);
  EXPECT_EQ(*fromNull, STLMetadata());
  std::shared_ptr<STLMetadata> full;
  GetSTLMetadataInObject(back, "full", full);
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, FullHeader());

  std::shared_ptr<STLMetadata> target = std::make_shared<STLMetadata>();
  const STLMetadata* const before = target.get();
  // The plain getter clears its target when the key is missing, so a header held before the call
  // is dropped.
  GetSTLMetadataInObject(back, "missing", target);
  EXPECT_FALSE(target);

  target = std::make_shared<STLMetadata>();
  // The IfPresent form reports a missing key by returning false and leaves the target as it was,
  // which suits callers that want to keep a header they already hold.
  EXPECT_FALSE(GetSTLMetadataInObjectIfPresent(back, "missing", target));
  EXPECT_TRUE(target);
  EXPECT_TRUE(GetSTLMetadataInObjectIfPresent(back, "full", target));
  EXPECT_NE(target.get(), before);
  EXPECT_EQ(*target, FullHeader());

  // Any present value goes to FromJSON: an object without a version gives a default header.
  const std::any odd = Parse(R"({"noVersion": {"CodePageNumber": "850"}, "array": [1]})");
  EXPECT_EQ(*GetSTLMetadataInObject(odd, "noVersion"), STLMetadata());
  // The exception from the cast passes through the helper; a value of the wrong kind is not turned
  // into a null pointer.
  EXPECT_THROW(GetSTLMetadataInObject(odd, "array"), std::bad_any_cast);
}

}  // namespace
}  // namespace kivcaptioning
