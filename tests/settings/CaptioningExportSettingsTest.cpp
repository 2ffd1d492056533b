/*
 * Pins down how caption export settings behave as an object and as preset text. The settings are
 * turned into a JSON object, then into UTF-16 text, and are read back for a requested format; the
 * tests compare values, pointers and exact text along that path. The optional STL header is held
 * by shared pointer, so several tests compare addresses to tell sharing from copying. Format
 * changes, default merging and failed reads each have their own rules for that header, and the
 * expected results here are those rules.
 */
#include "kivcaptioning/CaptioningExportSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivmediatypes::TimeDisplay;

// Lets the tests write presets as UTF-8 or raw string literals although the preset reader takes
// UTF-16.
UTF16String W(const std::string& utf8) { return kivcore::string::UTF8to16(utf8); }

// Builds a new object on each call, so two calls give headers that are equal by value but not by
// address. The title mixes Latin, punctuation and CJK characters to exercise text conversion, and
// the start time is negative to exercise the sign of the tick count.
std::shared_ptr<STLMetadata> SampleHeader() {
  auto m = std::make_shared<STLMetadata>();
  m->SetCodePageNumber(u"850");
  m->SetOriginalProgramTitle(u"Caf\u00e9 \u00fcber alles \u2013 \u65e5\u672c");
  m->SetStartOfProgram(kivmediatypes::TickTime(-254016000000LL));
  m->SetCreationDate(boost::gregorian::date(2023, 4, 3));
  m->SetTimeCodeStatus(true);
  return m;
}

// The preset text of the settings, read back through GetCaptioningExportSettings.
std::shared_ptr<CaptioningExportSettings> RoundTrip(const CaptioningExportSettings& settings) {
  UTF16String json;
  // The writer takes a shared pointer, so the settings are copied first. That copy still points at
  // the same header object as the argument.
  GetCaptioningExportSettingsJSONString(std::make_shared<CaptioningExportSettings>(settings), json);
  std::shared_ptr<CaptioningExportSettings> back;
  // The format passed in is the settings' own, because a preset of another format is discarded for
  // defaults. An ASSERT macro can't stand here since the helper returns a value, so callers check
  // the pointer themselves where it matters.
  EXPECT_TRUE(GetCaptioningExportSettings(settings.GetCaptioningExportFormat(), json, back));
  return back;
}

TEST(CaptioningExportSettingsTest, DefaultsAndTheirJSON) {
  const CaptioningExportSettings settings;
  EXPECT_EQ(settings.GetCaptioningExportFormat(), kCaptioningExportFormat_EbuN19);
  EXPECT_EQ(settings.GetTimeDisplay(), TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode));
  // Fresh settings hold no header object at all, although their JSON carries one, as checked
  // further down.
  EXPECT_FALSE(settings.GetSTLMetadata());
  EXPECT_FALSE(settings.GetOverwriteSTLMetadata());

  const std::any json = settings.ToJSON();
  // The reference points into the std::any above, so that variable has to outlive it.
  const auto& object = std::any_cast<const ser::JSONObject&>(json);
  EXPECT_EQ(object.size(), 5u);
  // An any_cast needs the exact stored type. The version and the format are stored as signed
  // 64-bit integers, but the time display as an unsigned one, so a change of integer type in the
  // writer fails here even when the number stays the same.
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CESVersion")), 1);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("ExportFormat")), 3);
  EXPECT_EQ(std::any_cast<std::uint64_t>(*object.at("TimeDisplay")), 101u);
  EXPECT_EQ(std::any_cast<bool>(*object.at("STLMetadataOverwrite")), false);
  // No header is written as the default one.
  EXPECT_EQ(ser::GetJSONUTF8String(*object.at("STLMetadata")), ser::GetJSONUTF8String(STLMetadata().ToJSON()));

  const std::shared_ptr<CaptioningExportSettings> back = RoundTrip(settings);
  EXPECT_EQ(back->GetCaptioningExportFormat(), kCaptioningExportFormat_EbuN19);
  EXPECT_EQ(back->GetTimeDisplay().GetType(), 101);
  EXPECT_FALSE(back->GetOverwriteSTLMetadata());
  // Writing and reading is not neutral for a missing header: a null pointer goes out as a default
  // header and comes back as a real object equal to a default one.
  ASSERT_TRUE(back->GetSTLMetadata());
  EXPECT_EQ(*back->GetSTLMetadata(), STLMetadata());
}

TEST(CaptioningExportSettingsTest, EveryFieldRoundTripsThroughText) {
  // Each row pairs a format with a different time display and combination of flags. The last two
  // rows use numbers outside the named formats and the 32-bit limits, to show that values are
  // carried through unchecked.
  const struct {
    CaptioningExportFormat format;
    std::int32_t timeDisplay;
    bool overwrite;
    bool header;
  } cases[] = {
      {kCaptioningExportFormat_SCC, kivmediatypes::kTimeDisplay_30DropTimecode, false, false},
      {kCaptioningExportFormat_MCC, kivmediatypes::kTimeDisplay_60Timecode, true, true},
      {kCaptioningExportFormat_TimedTextXML, kivmediatypes::kTimeDisplay_23976Timecode, false, true},
      {kCaptioningExportFormat_EbuN19, kivmediatypes::kTimeDisplay_30Timecode, true, true},
      {kCaptioningExportFormat_SubRip, kivmediatypes::kTimeDisplay_MillisecondClock, true, false},
      {kCaptioningExportFormat_WebVTT, kivmediatypes::kTimeDisplay_Unknown, false, true},
      {CaptioningExportFormat(-7), -1, true, true},  // written as the largest unsigned integer
      {CaptioningExportFormat(INT32_MAX), INT32_MIN, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    CaptioningExportSettings settings;
    // The format is set first because switching to EBU N19 from another format installs a fresh
    // header and resets the time display, which would undo setters called earlier.
    settings.SetCaptioningExportFormat(c.format);
    settings.SetTimeDisplay(TimeDisplay(c.timeDisplay));
    settings.SetOverwriteSTLMetadata(c.overwrite);
    settings.SetSTLMetadata(c.header ? SampleHeader() : nullptr);

    const std::shared_ptr<CaptioningExportSettings> back = RoundTrip(settings);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCaptioningExportFormat(), c.format);
    // For -1 the text holds 18446744073709551615, and the reader keeps the low 32 bits, which are
    // -1 again. INT32_MIN survives in the same way.
    EXPECT_EQ(back->GetTimeDisplay(), TimeDisplay(c.timeDisplay));
    EXPECT_EQ(back->GetOverwriteSTLMetadata(), c.overwrite);
    // The pointer is set even for rows without a header, since the writer put a default one in the
    // text.
    ASSERT_TRUE(back->GetSTLMetadata());
    EXPECT_EQ(*back->GetSTLMetadata(), c.header ? *SampleHeader() : STLMetadata());
  }
  // The round trip alone would pass with a signed -1 in the text as well, so the unsigned spelling
  // is checked separately.
  CaptioningExportSettings negative;
  negative.SetTimeDisplay(TimeDisplay(-1));
  EXPECT_NE(ser::GetJSONUTF8String(negative.ToJSON()).find("\"TimeDisplay\":18446744073709551615"),
            std::string::npos);
}

// The text is pinned as hosts keep it, and read back it is written again unchanged.
TEST(CaptioningExportSettingsTest, TextIsPinned) {
  CaptioningExportSettings settings;
  settings.SetCaptioningExportFormat(kCaptioningExportFormat_MCC);
  settings.SetTimeDisplay(TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode));
  settings.SetOverwriteSTLMetadata(true);
  // Only the publisher is set, so the remaining header members in the text below show the defaults
  // of a constructed header.
  auto header = std::make_shared<STLMetadata>();
  header->SetPublisher(u"P");
  settings.SetSTLMetadata(header);
  // Members appear in byte order of their names, in which capitals come before small letters; that
  // is why "mMaximumNumberOfDisplayableRows" closes the header. Renaming a key or changing a
  // default alters this text and so breaks the comparison with presets already stored.
  const std::string expected =
      R"({"CESVersion":1,"ExportFormat":1,"STLMetadata":{"CharacterCodeTable":0,"CodePageNumber":"437",)"
      R"("CountryOfOrigin":"","CreationDate":"","DiskFormatCode":"STL25.01","DiskSequenceNumber":1,)"
      R"("DisplayStandardCode":1414279472,"EditorsContactDetails":"","EditorsName":"","LanguageCode":9,)"
      R"("MaximumNumberOfDisplayableCharacters":40,"OriginalEpisodeTitle":"","OriginalProgrammeTitle":"",)"
      R"("Publisher":"P","RevisionDate":"","RevisionNumber":0,"SMDVersion":1,"SubtitleListReferenceCode":"",)"
      R"("TimeCodeFirstInCue":{"ticks":0},"TimeCodeStartOfProgramme":{"ticks":0},"TimeCodeStatus":false,)"
      R"("TotalNumberOfDisks":1,"TotalNumberOfSubtitleGroups":1,"TotalNumberOfSubtitles":0,)"
      R"("TotalNumberOfTTIBlocks":0,"TranslatedEpisodeTitle":"","TranslatedProgrammeTitle":"",)"
      R"("TranslatorsContactDetails":"","TranslatorsName":"","UserDefinedArea":"",)"
      R"("mMaximumNumberOfDisplayableRows":24},"STLMetadataOverwrite":true,"TimeDisplay":102})";
  EXPECT_EQ(ser::GetJSONUTF8String(settings.ToJSON(), false), expected);
  std::shared_ptr<CaptioningExportSettings> back;
  ASSERT_TRUE(GetCaptioningExportSettings(kCaptioningExportFormat_MCC, W(expected), back));
  // Writing what was just read gives the same text, so a load and save cycle doesn't alter a
  // preset.
  EXPECT_EQ(ser::GetJSONUTF8String(back->ToJSON(), false), expected);
  ASSERT_TRUE(back->GetSTLMetadata());
  EXPECT_EQ(*back->GetSTLMetadata(), *header);
}

TEST(CaptioningExportSettingsTest, CopiesShareTheHeaderAndMovesTakeIt) {
  CaptioningExportSettings original;
  original.SetSTLMetadata(SampleHeader());
  CaptioningExportSettings copy(original);
  // These are shared pointers, so equality means the same object and not merely equal contents.
  EXPECT_EQ(copy.GetSTLMetadata(), original.GetSTLMetadata());
  copy.GetSTLMetadata()->SetPublisher(u"seen by both");
  EXPECT_EQ(original.GetSTLMetadata()->GetPublisher(), u"seen by both");

  CaptioningExportSettings assigned;
  assigned = original;
  EXPECT_EQ(assigned.GetSTLMetadata(), original.GetSTLMetadata());

  // The raw address identifies the header after its owner has been moved from. It stays valid
  // because the object passes on to the moved settings and then to the move-assigned ones.
  const STLMetadata* const header = original.GetSTLMetadata().get();
  CaptioningExportSettings moved(std::move(original));
  EXPECT_EQ(moved.GetSTLMetadata().get(), header);
  EXPECT_FALSE(original.GetSTLMetadata());  // a move leaves no header behind
  CaptioningExportSettings moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_EQ(moveAssigned.GetSTLMetadata().get(), header);
  EXPECT_FALSE(moved.GetSTLMetadata());

  // Choosing EBU N19 starts a header of its own and leaves the shared one untouched.
  CaptioningExportSettings other(moveAssigned);
  // Switching to a format other than EBU N19 keeps the shared header in place.
  other.SetCaptioningExportFormat(kCaptioningExportFormat_SubRip);
  EXPECT_EQ(other.GetSTLMetadata().get(), header);
  // A display other than 25 timecode is set first, so that the reset made by the next call can be
  // seen.
  other.SetTimeDisplay(TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock));
  other.SetCaptioningExportFormat(kCaptioningExportFormat_EbuN19);
  ASSERT_TRUE(other.GetSTLMetadata());
  EXPECT_NE(other.GetSTLMetadata().get(), header);
  EXPECT_EQ(*other.GetSTLMetadata(), STLMetadata());
  EXPECT_EQ(other.GetTimeDisplay().GetType(), kivmediatypes::kTimeDisplay_25Timecode);
  // The fresh header replaced only the pointer in the other settings, so the earlier edit is still
  // there in the shared object.
  EXPECT_EQ(moveAssigned.GetSTLMetadata()->GetPublisher(), u"seen by both");
}

TEST(CaptioningExportSettingsTest, DefaultHeaderMerge) {
  auto defaults = std::make_shared<STLMetadata>();
  // The defaults differ from a constructed header in these two fields; the code page stays at the
  // constructed 437, which the overwrite step below relies on.
  defaults->SetDiskFormatCode(u"STL30.01");
  defaults->SetPublisher(u"Default publisher");

  CaptioningExportSettings xml;
  xml.SetCaptioningExportFormat(kCaptioningExportFormat_TimedTextXML);
  xml.UpdateSTLMetadataFromDefaultExportSettings(defaults);
  // Only EBU N19 settings take part in the merge; for timed text the call leaves the header null.
  EXPECT_FALSE(xml.GetSTLMetadata());

  CaptioningExportSettings bare;  // EBU N19 without a header
  bare.UpdateSTLMetadataFromDefaultExportSettings(defaults);
  // Without a header of its own, the object adopts the defaults pointer itself and not a copy, so
  // a later edit through either owner is seen by both.
  EXPECT_EQ(bare.GetSTLMetadata(), defaults);

  CaptioningExportSettings own;
  own.SetSTLMetadata(SampleHeader());
  // The code is blanked to create an empty field that the merge has to fill. The edit goes
  // straight into the held header.
  own.GetSTLMetadata()->SetDiskFormatCode(u"");
  own.UpdateSTLMetadataFromDefaultExportSettings(defaults);
  EXPECT_NE(own.GetSTLMetadata(), defaults);
  EXPECT_EQ(own.GetSTLMetadata()->GetDiskFormatCode(), u"STL30.01");  // was empty
  EXPECT_EQ(own.GetSTLMetadata()->GetCodePageNumber(), u"850");       // kept without overwrite
  // The sample header sets no publisher, so this field was empty and is filled too.
  EXPECT_EQ(own.GetSTLMetadata()->GetPublisher(), u"Default publisher");

  own.SetOverwriteSTLMetadata(true);
  own.UpdateSTLMetadataFromDefaultExportSettings(defaults);
  // With overwrite on, a field that already has a value is replaced as well: 850 becomes the 437
  // of the defaults.
  EXPECT_EQ(own.GetSTLMetadata()->GetCodePageNumber(), u"437");
  own.UpdateSTLMetadataFromDefaultExportSettings(nullptr);  // nothing to merge
  EXPECT_EQ(own.GetSTLMetadata()->GetCodePageNumber(), u"437");
}

TEST(CaptioningExportSettingsTest, SettingsForAFormat) {
  // Format 4 is SubRip, and display 201 and the overwrite flag differ from the defaults, so a row
  // shows clearly whether the preset was taken or dropped.
  const std::string srtPreset =
      R"({"CESVersion": 1, "ExportFormat": 4, "TimeDisplay": 201, "STLMetadataOverwrite": true})";
  // The wanted values show which source won. Display 101 marks built-in defaults, 201 the preset,
  // and 0 a version 1 preset that lacks the member. Oversized numbers keep their low 32 bits:
  // 4294967300 is 2^32 + 4 and reads as format 4, and 4294967497 reads as 201. Empty text for EBU
  // N19 yields a header, whereas an empty object yields settings without one.
  const struct {
    const char* name;
    CaptioningExportFormat format;
    std::string text;
    CaptioningExportFormat wantFormat;
    std::int32_t wantTimeDisplay;
    bool wantOverwrite;
    bool wantHeader;
  } cases[] = {
      {"SCC without a preset", kCaptioningExportFormat_SCC, "", kCaptioningExportFormat_SCC, 101, false, false},
      {"EBU without a preset", kCaptioningExportFormat_EbuN19, "", kCaptioningExportFormat_EbuN19, 101, false, true},
      {"a matching preset", kCaptioningExportFormat_SubRip, srtPreset, kCaptioningExportFormat_SubRip, 201, true,
       false},
      {"another format's preset", kCaptioningExportFormat_WebVTT, srtPreset, kCaptioningExportFormat_WebVTT, 101,
       false, false},
      {"a wrapped preset", kCaptioningExportFormat_SubRip, R"({"SerializerWrappedObject": )" + srtPreset + "}",
       kCaptioningExportFormat_SubRip, 201, true, false},
      {"version 0", kCaptioningExportFormat_MCC, R"({"CESVersion": 0, "ExportFormat": 1})",
       kCaptioningExportFormat_MCC, 101, false, false},
      {"version only", kCaptioningExportFormat_SCC, R"({"CESVersion": 1})", kCaptioningExportFormat_SCC, 0, false,
       false},
      {"an empty object keeps the defaults", kCaptioningExportFormat_EbuN19, "{}", kCaptioningExportFormat_EbuN19,
       101, false, false},
      {"a huge format keeps its low bits", kCaptioningExportFormat_SubRip,
       R"({"CESVersion": 1, "ExportFormat": 4294967300, "TimeDisplay": 4294967497})",
       kCaptioningExportFormat_SubRip, 201, false, false},
      {"a negative format", CaptioningExportFormat(-1), R"({"CESVersion": 1, "ExportFormat": -1, "TimeDisplay": -5})",
       CaptioningExportFormat(-1), -5, false, false},
      {"a header", kCaptioningExportFormat_EbuN19,
       R"({"CESVersion": 1, "ExportFormat": 3, "STLMetadata": {"SMDVersion": 1, "CodePageNumber": "863"}})",
       kCaptioningExportFormat_EbuN19, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<CaptioningExportSettings> settings;
    // The call reports true in each row, also when the preset was dropped for defaults, so the
    // result can't be used to learn whether the text was used.
    EXPECT_TRUE(GetCaptioningExportSettings(c.format, W(c.text), settings));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetCaptioningExportFormat(), c.wantFormat);
    EXPECT_EQ(settings->GetTimeDisplay().GetType(), c.wantTimeDisplay);
    EXPECT_EQ(settings->GetOverwriteSTLMetadata(), c.wantOverwrite);
    EXPECT_EQ(bool(settings->GetSTLMetadata()), c.wantHeader);
  }

  std::shared_ptr<CaptioningExportSettings> settings;
  GetCaptioningExportSettings(kCaptioningExportFormat_EbuN19,
                              W(R"({"CESVersion": 1, "ExportFormat": 3, "STLMetadata": {"SMDVersion": 1, )"
                                R"("CodePageNumber": "863", "Publisher": "\u00c9diteur"}})"),
                              settings);
  EXPECT_EQ(settings->GetSTLMetadata()->GetCodePageNumber(), u"863");
  EXPECT_EQ(settings->GetSTLMetadata()->GetPublisher(), u"\u00c9diteur");
  // A member missing from a header of version 1 reads as 0 and not as the constructed 24.
  EXPECT_EQ(settings->GetSTLMetadata()->GetMaximumNumberOfDisplayableRows(), 0);
}

TEST(CaptioningExportSettingsTest, FromJSONVersionGate) {
  CaptioningExportSettings settings;
  settings.SetCaptioningExportFormat(kCaptioningExportFormat_SubRip);
  settings.SetSTLMetadata(SampleHeader());
  // A second owner keeps the original header, so the loop can check that the very same object
  // stays in place.
  const std::shared_ptr<STLMetadata> header = settings.GetSTLMetadata();

  // A missing version, version 0 and 4294967296 all count as 0, the last because its low 32 bits
  // are zero. With version 0 the other members are ignored and the settings stay as they were.
  for (const char* text : {R"({"ExportFormat": 1})", R"({"CESVersion": 0, "ExportFormat": 1})",
                           R"({"CESVersion": 4294967296, "ExportFormat": 1})"}) {
    SCOPED_TRACE(text);
    settings.FromJSON(*ser::JSONParse(std::string(text)));
    EXPECT_EQ(settings.GetCaptioningExportFormat(), kCaptioningExportFormat_SubRip);
    EXPECT_EQ(settings.GetSTLMetadata(), header);
  }
  // Once the version is accepted, each member is assigned even when absent: the format becomes 0,
  // which is SCC, the display 0, the overwrite flag false, and the header is dropped.
  settings.FromJSON(*ser::JSONParse(std::string(R"({"CESVersion": 1})")));
  EXPECT_EQ(settings.GetCaptioningExportFormat(), kCaptioningExportFormat_SCC);
  EXPECT_EQ(settings.GetTimeDisplay(), TimeDisplay(0));
  EXPECT_FALSE(settings.GetOverwriteSTLMetadata());
  EXPECT_FALSE(settings.GetSTLMetadata());
}

TEST(CaptioningExportSettingsTest, BadPresetTextLeavesTheSettingsAlone) {
  // Text that can't be parsed ends in a runtime_error with a fixed message. Text that parses but
  // holds a value of the wrong type ends in std::bad_any_cast.
  enum Outcome { kNotWellFormed, kBadCast };
  // Puts a given number of nested arrays into a member the reader doesn't know, so that only the
  // parser's depth limit can make the text fail.
  const auto deep = [](int depth) {
    return std::string(R"({"CESVersion": 1, "Extra": )") + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  UTF16String written;
  GetCaptioningExportSettingsJSONString(std::make_shared<CaptioningExportSettings>(), written);
  const struct {
    UTF16String text;
    Outcome outcome;
  } cases[] = {
      {u"{", kNotWellFormed},
      {u"not json at all", kNotWellFormed},
      {u"{\"CESVersion\": 1,}", kNotWellFormed},
      {u"{\"CESVersion\": 1} trailing", kNotWellFormed},
      {UTF16String(u"{\"CESVersion\": 1, \"x\": \"") + char16_t(0xDC00) + u"\"}", kNotWellFormed},  // lone surrogate
      {W(deep(100000)), kNotWellFormed},  // beyond the parser's depth limit
      {written.substr(0, written.size() / 2), kNotWellFormed},  // a written preset cut short
      {UTF16String(u"{\"CESVersion\": 1}") + u'\0' + u"x", kNotWellFormed},
      {u"{\"CESVersion\": 1, \"ExportFormat\": 1e400}", kNotWellFormed},  // beyond the double range
      {u"[1]", kBadCast},
      {u"5", kBadCast},
      {u"\"text\"", kBadCast},
      {u"null", kBadCast},
      {u"{\"SerializerWrappedObject\": [1]}", kBadCast},
      {u"{\"CESVersion\": \"1\"}", kBadCast},
      {u"{\"CESVersion\": 1.0}", kBadCast},
      {u"{\"CESVersion\": 1, \"ExportFormat\": 99999999999999999999}", kBadCast},  // a double, no integer
      {u"{\"CESVersion\": 1, \"ExportFormat\": \"4\"}", kBadCast},
      {u"{\"CESVersion\": 1, \"TimeDisplay\": 101.5}", kBadCast},
      {u"{\"CESVersion\": 1, \"STLMetadataOverwrite\": 1}", kBadCast},  // 64-bit integer
      {u"{\"CESVersion\": 1, \"STLMetadataOverwrite\": \"TRUE\"}", kBadCast},
      {u"{\"CESVersion\": 1, \"STLMetadata\": []}", kBadCast},
      {u"{\"CESVersion\": 1, \"STLMetadata\": {\"SMDVersion\": 1, \"TimeCodeStatus\": 0}}", kBadCast},
  };
  for (const auto& c : cases) {
    // The trace is cut to 60 units because one case holds 200000 brackets.
    SCOPED_TRACE(kivcore::string::UTF16to8(c.text.substr(0, 60)));
    // The second pointer keeps the original object for comparison, so a failed read that replaced
    // the caller's pointer would show.
    const auto before = std::make_shared<CaptioningExportSettings>();
    std::shared_ptr<CaptioningExportSettings> settings = before;
    if (c.outcome == kNotWellFormed) {
      // A plain try block is used in place of EXPECT_THROW because the message is checked along
      // with the type.
      try {
        GetCaptioningExportSettings(kCaptioningExportFormat_SCC, c.text, settings);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON not well-formed");
      }
    } else {
      EXPECT_THROW(GetCaptioningExportSettings(kCaptioningExportFormat_SCC, c.text, settings), std::bad_any_cast);
    }
    EXPECT_EQ(settings, before);
  }

  // Deep nesting within the limit is only an unknown member.
  std::shared_ptr<CaptioningExportSettings> settings;
  // The format is missing from this text and reads as 0, which matches the requested SCC, so the
  // preset is taken.
  EXPECT_TRUE(GetCaptioningExportSettings(kCaptioningExportFormat_SCC, W(deep(400)), settings));
  EXPECT_EQ(settings->GetCaptioningExportFormat(), kCaptioningExportFormat_SCC);
}

TEST(CaptioningExportSettingsTest, TextOfNullSettingsIsThatOfDefaults) {
  // The old content shows that the writer replaces the string and doesn't append to it.
  UTF16String fromNull = u"previous";
  GetCaptioningExportSettingsJSONString(nullptr, fromNull);
  UTF16String fromDefaults;
  GetCaptioningExportSettingsJSONString(std::make_shared<CaptioningExportSettings>(), fromDefaults);
  EXPECT_EQ(fromNull, fromDefaults);
  // Two empty strings would also be equal, so this makes sure real text was written.
  EXPECT_NE(fromNull.find(u"\"CESVersion\":1"), UTF16String::npos);
}

}  // namespace
}  // namespace kivcaptioning
