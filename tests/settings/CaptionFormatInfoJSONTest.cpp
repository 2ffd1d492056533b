/*
 * Pins down the JSON form of a caption format info: which fields it carries, how they are
 * converted and what happens to bad input. Objects are mostly sent through real JSON text and not
 * just the value tree, so number kinds and character encoding are tested as well. Two helpers fill
 * in the fields the form carries and those it leaves out, and the tests compare the object read
 * back with an expected one built from the same helpers. Equality ignores the flag of the anchor,
 * which is why that flag is checked separately.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "kivcaptioning/CaptionFormatInfo.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivcore::geom::RectT;
using Paragraph = ParagraphStyleAttributes;

// Text that does not parse is recorded as a failure and becomes an empty std::any, so no null
// pointer is dereferenced.
std::any Parse(const std::string& text) {
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : std::any();
}

// Through the text a preset is kept as, then read into `target`.
void ReadBack(const CaptionFormatInfo& info, CaptionFormatInfo& target) {
  target.FromJSON(Parse(ser::GetJSONUTF8String(info.ToJSON(), false)));
}

// The style a preset keeps, every value and flag away from its default.
void SetCarriedFields(CaptionFormatInfo& f) {
  // The order of these two calls matters: the first stores the value, while the second, with a
  // false flag, clears the flag and leaves the stored value alone.
  f.SetCaptionType(kCaptionType_RollUp3, true);
  f.SetCaptionType(kCaptionType_PaintOn, false);  // clears the flag, keeps roll-up 3
  f.SetAnchorID(Paragraph::kAnchorID_TopRight, true);
  f.SetTextAlignment(Paragraph::kTextAlignment_Right, false);
  f.SetIsUnderlined(true, false);
  f.SetIsItalicized(true, false);
  f.SetIsBolded(true, false);
  // The foreground keeps its own alpha, here 0.125. Background and edge have alpha 1 because the
  // form uses their alpha for the opacity and reads the colour back as opaque; another value would
  // break the round trip.
  f.SetColor(CaptioningColor::kColorType_Foreground, CaptioningColor(0.25f, 0.5f, 0.75f, 0.125f), false);
  f.SetColor(CaptioningColor::kColorType_Background, CaptioningColor(0.0f, 0.0f, 1.0f, 1.0f), false);
  f.SetColor(CaptioningColor::kColorType_Edge, CaptioningColor(1.0f, 0.0f, 0.0f, 1.0f), false);
  f.SetTextEdgeWidth(1.5f, false);
  // 33.3 has no exact binary form, so it comes back equal only if the text keeps enough digits for
  // a float.
  f.SetFontSize(33.3f, false);
  // Covers two- and three-byte UTF-8 and one character beyond U+FFFF, which takes a surrogate pair
  // in UTF-16.
  f.SetFontFamily(u"Caf\u00e9 \u65e5\u672c \U0001F600", false);
  f.SetLineSpacing(-75, false);
}

// The fields the form leaves out, away from their defaults.
void SetDroppedFields(CaptionFormatInfo& f) {
  f.SetRegionArea(RectT<float>(1.0f, 2.0f, 30.0f, 40.0f), true, true);
  f.SetRegionName(u"region", false);
  f.SetForceItalicized(true);
  f.SetForceBolded(true);
  // The blocks start at x 3 and 5, so x stays 3 and loses its flag, while y is 4 in both. The
  // maxima grow from 17 to 20 and from 2 to 3, values the tests below look for.
  f.UpdateFromCaptionSelectionBlock(RectT<int>(3, 4, 17, 2), true);
  f.UpdateFromCaptionSelectionBlock(RectT<int>(5, 4, 20, 3), false);  // clears the X flag, grows the maxima
  f.SetStyleName(u"s1", true);
  f.SetStyleName(u"s2", false);  // clears the style-name flag
}

TEST(CaptionFormatInfoJSONTest, DefaultObjectAndItsRoundTrip) {
  const CaptionFormatInfo info;
  const std::any json = info.ToJSON();
  const auto& object = std::any_cast<const ser::JSONObject&>(json);
  EXPECT_EQ(object.size(), 27u);
  // any_cast needs the exact stored type, so these lines also require that integers are kept as
  // 64-bit values.
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CFIVersion")), 2);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("CaptionType")), -1);
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("AnchorID")), -1);
  EXPECT_FALSE(std::any_cast<bool>(*object.at("AnchorIDMandatory")));
  EXPECT_EQ(std::any_cast<std::int64_t>(*object.at("LineSpacing")), 50);
  for (const char* key : {"ForegroundColor", "BackgroundColor", "EdgeColor"}) {
    EXPECT_EQ(GetColorInObject(json, key), kCaptioningColor_White) << key;
  }
  // Absent members, not null ones: a reader finds no trace of the fields that the form leaves out.
  for (const char* key : {"Region", "RegionArea", "StyleName", "PositionX", "MaxLineWidth", "ForcedBold"}) {
    EXPECT_FALSE(object.count(key)) << key;
  }

  CaptionFormatInfo back;
  ReadBack(info, back);
  EXPECT_EQ(back, info);
}

TEST(CaptionFormatInfoJSONTest, CarriedFieldsRoundTripAndTheRestIsLost) {
  CaptionFormatInfo info;
  SetCarriedFields(info);
  SetDroppedFields(info);
  // Written with false flags that the form has no place for, so the object read back shows the
  // values with true flags.
  info.SetOpacity(CaptioningColor::kColorType_Background, 0.25f, false);
  info.SetOpacity(CaptioningColor::kColorType_Edge, 0.0f, false);

  CaptionFormatInfo back;
  ReadBack(info, back);

  // Everything the form carries, on a default format info.
  CaptionFormatInfo expected;
  // Built by the same helper but without the dropped fields, so equality proves both that the
  // carried ones arrive and that the others stay at their defaults.
  SetCarriedFields(expected);
  expected.SetOpacity(CaptioningColor::kColorType_Background, 0.25f, true);  // the opacity flags stay behind
  expected.SetOpacity(CaptioningColor::kColorType_Edge, 0.0f, true);
  EXPECT_EQ(back, expected);
  EXPECT_TRUE(back.GetAnchorIDMandatory());  // travels although equality ignores it

  // The losses: region, forced switches, opacity flags, positions, maxima, style name.
  bool flag = false, inPercent = true;
  RectT<float> area;
  EXPECT_FALSE(back.GetRegionArea(area, inPercent, flag));
  EXPECT_EQ(area, RectT<float>());
  EXPECT_FALSE(inPercent);
  EXPECT_TRUE(back.GetRegionName(flag).empty());
  EXPECT_FALSE(back.GetForcedItalicized());
  EXPECT_FALSE(back.GetForcedBolded());
  EXPECT_EQ(back.GetOpacity(CaptioningColor::kColorType_Background, flag), 0.25f);
  EXPECT_TRUE(flag);
  EXPECT_EQ(back.GetPositionX(flag), 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(back.GetMaxLineWidth(), 0);
  EXPECT_EQ(back.GetMaxBlockHeight(), 0);
  EXPECT_TRUE(back.GetStyleName(flag).empty());
  EXPECT_TRUE(flag);

  // Read over an object that has them, the dropped fields keep that object's values.
  CaptionFormatInfo target;
  // Only the dropped fields are set here, and the source is a default object. What survives the
  // reading is therefore what FromJSON does not touch.
  SetDroppedFields(target);
  target.SetOpacity(CaptioningColor::kColorType_Edge, 0.5f, false);
  const CaptionFormatInfo before = target;
  ReadBack(CaptionFormatInfo(), target);
  EXPECT_TRUE(target.GetRegionArea(area, inPercent, flag));
  EXPECT_EQ(area, RectT<float>(1.0f, 2.0f, 30.0f, 40.0f));
  EXPECT_TRUE(target.GetForcedItalicized());
  EXPECT_TRUE(target.GetForcedBolded());
  EXPECT_EQ(target.GetPositionX(flag), 3);
  EXPECT_FALSE(flag);
  EXPECT_EQ(target.GetMaxLineWidth(), 20);
  EXPECT_EQ(target.GetMaxBlockHeight(), 3);
  EXPECT_EQ(target.GetStyleName(flag), u"s1");
  EXPECT_FALSE(flag);
  // Only the flag is of interest: it stays false although the opacity value beside it is replaced.
  target.GetOpacity(CaptioningColor::kColorType_Edge, flag);
  EXPECT_FALSE(flag);
  EXPECT_NE(target, before);  // the carried style did change: the edge opacity is 1.0 again
}

TEST(CaptionFormatInfoJSONTest, BackgroundAndEdgeCarryTheirOpacityAsAlpha) {
  CaptionFormatInfo info;
  // Colour alpha and opacity differ on purpose, 0.5 against 0.25 and 0 against 0.75, so the output
  // shows which one was written. The opacity wins and the alpha of the colour is lost.
  info.SetColor(CaptioningColor::kColorType_Background, CaptioningColor(0.0f, 0.0f, 1.0f, 0.5f), true);
  info.SetOpacity(CaptioningColor::kColorType_Background, 0.25f, true);
  info.SetColor(CaptioningColor::kColorType_Edge, CaptioningColor(0.0f, 1.0f, 0.0f, 0.0f), true);
  info.SetOpacity(CaptioningColor::kColorType_Edge, 0.75f, true);

  const std::any json = info.ToJSON();
  EXPECT_EQ(GetColorInObject(json, "BackgroundColor"), CaptioningColor(0.0f, 0.0f, 1.0f, 0.25f));
  EXPECT_EQ(GetColorInObject(json, "EdgeColor"), CaptioningColor(0.0f, 1.0f, 0.0f, 0.75f));

  CaptionFormatInfo back;
  ReadBack(info, back);
  CaptioningColor color;
  bool flag = false;
  back.GetColor(CaptioningColor::kColorType_Background, color, flag);
  // On reading, the alpha moves to the opacity and the colour itself becomes opaque.
  EXPECT_EQ(color, CaptioningColor(0.0f, 0.0f, 1.0f, 1.0f));
  EXPECT_EQ(back.GetOpacity(CaptioningColor::kColorType_Background, flag), 0.25f);
  back.GetColor(CaptioningColor::kColorType_Edge, color, flag);
  EXPECT_EQ(color, CaptioningColor(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(back.GetOpacity(CaptioningColor::kColorType_Edge, flag), 0.75f);
}

TEST(CaptionFormatInfoJSONTest, VersionGates) {
  const struct {
    const char* text;
    int lineSpacing;  // after reading into a format info whose spacing is 20
    bool otherMembersRead;
  } cases[] = {
      {R"({"CFIVersion": 1, "LineSpacing": 100, "FontSize": 12})", 20, true},
      {R"({"CFIVersion": 2, "LineSpacing": 100, "FontSize": 12})", 100, true},
      {R"({"CFIVersion": 7, "LineSpacing": 100, "FontSize": 12})", 100, true},
      {R"({"CFIVersion": 0, "LineSpacing": 100, "FontSize": 12})", 20, false},
      {R"({"LineSpacing": 100, "FontSize": 12})", 20, false},
      // Every integer kind is a version; -1 counts as the largest.
      {R"({"CFIVersion": 18446744073709551615, "LineSpacing": 100, "FontSize": 12})", 100, true},
      {R"({"CFIVersion": -1, "LineSpacing": 100, "FontSize": 12})", 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CaptionFormatInfo info;
    // Starting values that differ from those in the text, so a member that was read can be told
    // from one that was skipped.
    info.SetLineSpacing(20, true);
    info.SetFontSize(40.0f, true);
    info.FromJSON(Parse(c.text));
    bool flag = false;
    EXPECT_EQ(info.GetLineSpacing(flag), c.lineSpacing);
    EXPECT_EQ(info.GetFontSize(flag), c.otherMembersRead ? 12.0f : 40.0f);
    EXPECT_EQ(flag, !c.otherMembersRead);  // a missing flag member reads as false
  }
}

TEST(CaptionFormatInfoJSONTest, MissingMembersTakeTheReaderDefaults) {
  CaptionFormatInfo info;
  SetCarriedFields(info);
  // All carried fields start away from their defaults, so a member missing from the text must be
  // reset and not just left alone. The colour object has one channel, and the absent three, alpha
  // included, read as 0.
  info.FromJSON(Parse(R"({"CFIVersion": 2, "ForegroundColor": {"red": 1}})"));
  CaptionFormatInfo expected;
  expected.SetCommon(false);
  // Done in two steps because a call with a false flag would not store pop-on: the first sets the
  // value, the second clears the flag.
  expected.SetCaptionType(kCaptionType_PopOn, true);
  expected.SetCaptionType(kCaptionType_PaintOn, false);
  // Several reader defaults differ from those of a new object: a missing anchor becomes top left
  // instead of unset, and a missing line spacing 0 instead of 50.
  expected.SetAnchorID(Paragraph::kAnchorID_TopLeft, false);
  expected.SetColor(CaptioningColor::kColorType_Foreground, CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f), false);
  expected.SetColor(CaptioningColor::kColorType_Background, kCaptioningColor_White, false);
  expected.SetColor(CaptioningColor::kColorType_Edge, kCaptioningColor_White, false);
  // A colour missing as a whole reads as opaque white, and its alpha of 1 becomes the opacity.
  expected.SetOpacity(CaptioningColor::kColorType_Background, 1.0f, true);
  expected.SetOpacity(CaptioningColor::kColorType_Edge, 1.0f, true);
  expected.SetLineSpacing(0, false);
  // Not carried by the form: back to the true flags that SetCommon cleared above.
  expected.SetPositionX(0);
  expected.SetPositionY(0);
  expected.SetRegionArea(RectT<float>(), false, true);
  expected.SetRegionName(u"", true);
  expected.SetStyleName(u"", true);
  EXPECT_EQ(info, expected);
  EXPECT_FALSE(info.GetAnchorIDMandatory());
}

TEST(CaptionFormatInfoJSONTest, CommonFalseWritesEveryFlagFalse) {
  CaptionFormatInfo info;
  info.SetCommon(false);
  const std::any json = info.ToJSON();
  int flags = 0;
  for (const auto& [key, value] : std::any_cast<const ser::JSONObject&>(json)) {
    if (key.ends_with("Mandatory")) {
      ++flags;
      EXPECT_FALSE(std::any_cast<bool>(*value)) << key;
    }
  }
  // The count keeps the loop from passing on an object in which no flag was found.
  EXPECT_EQ(flags, 13);
}

TEST(CaptionFormatInfoJSONTest, BadInputFailsOrReadsAndNeverHalfReads) {
  const struct {
    const char* text;
    bool throws;  // std::bad_any_cast
  } cases[] = {
      {"[1]", true},
      {"\"CFIVersion\"", true},
      {"7", true},
      {"null", true},
      {R"({"CFIVersion": "2"})", true},
      {R"({"CFIVersion": 2.0})", true},
      {R"({"CFIVersion": true})", true},
      {R"({"CFIVersion": 2, "FontSize": "big"})", true},
      {R"({"CFIVersion": 2, "Bolded": 1})", true},  // a 64-bit integer is no boolean
      {R"({"CFIVersion": 2, "Bolded": "True"})", true},
      {R"({"CFIVersion": 2, "ForegroundColor": 5})", true},
      {R"({"CFIVersion": 2, "ForegroundColor": {"red": {"red": {}}}})", true},
      {R"({"CFIVersion": 2, "FontFamily": 5})", true},
      {R"({"CFIVersion": 2, "LineSpacing": 1e300})", true},
      {R"({"CFIVersion": 2, "LineSpacingMandatory": null})", true},
      {R"({"CFIVersion": 2, "Bolded": "true", "FontSize": 1e300, "CaptionType": 4294967296})", false},
      {R"({"CFIVersion": 2, "AnchorID": 18446744073709551615, "TextAlignment": -2147483649})", false},
      {R"({"CFIVersion": 2, "FontSize": -1e300, "TextEdgeWidth": 12345678901234567890})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CaptionFormatInfo info;
    info.SetFontSize(40.0f, true);
    info.SetAnchorID(Paragraph::kAnchorID_BottomCenter, true);
    const CaptionFormatInfo before = info;
    const std::any value = Parse(c.text);
    if (c.throws) {
      EXPECT_THROW(info.FromJSON(value), std::bad_any_cast);
      // A throw must leave the object as it was. Had the reading stored members as it went, the
      // font size of 40 or the anchor could already have been replaced by a default.
      EXPECT_EQ(info, before);
      EXPECT_TRUE(info.GetAnchorIDMandatory());
    } else {
      EXPECT_NO_THROW(info.FromJSON(value));
    }
  }

  CaptionFormatInfo info;
  // 4294967296 is 2^32, whose low 32 bits are 0, the value of pop-on.
  info.FromJSON(Parse(R"({"CFIVersion": 2, "Bolded": "true", "FontSize": 1e300, "CaptionType": 4294967296})"));
  bool flag = false;
  EXPECT_TRUE(info.GetIsBolded(flag));
  EXPECT_EQ(info.GetFontSize(flag), FLT_MAX);  // saturated, not an undefined narrowing
  EXPECT_EQ(info.GetCaptionType(flag), kCaptionType_PopOn);  // the low 32 bits
  // Again the low 32 bits count: 2^64 - 1 becomes -1, the unset anchor, and -2147483649 wraps
  // round to 2147483647, which is stored although it names no alignment.
  info.FromJSON(Parse(R"({"CFIVersion": 2, "AnchorID": 18446744073709551615, "TextAlignment": -2147483649})"));
  EXPECT_EQ(info.GetAnchorID(), Paragraph::kAnchorID_Unset);
  EXPECT_EQ(info.GetTextAlignment(flag), Paragraph::TextAlignmentType(2147483647));

  // Text a parser would never produce: invalid UTF-8 held in the tree becomes U+FFFD.
  std::any object = NewJSONObject();
  // The version has to be present, or the gate would skip the font family.
  AddIntToObject(object, "CFIVersion", 2);
  // 0xFF never occurs in valid UTF-8, and 0xC3 begins a two-byte sequence that is cut off here.
  ser::AddToObject(object, "FontFamily", ser::MakeValue(ser::JSONString("A\xff\xc3")), false);
  info.FromJSON(object);
  UTF16String family;
  info.GetFontFamily(family, flag);
  // front() on an empty string is undefined, so the test ends here if nothing was read.
  ASSERT_FALSE(family.empty());
  EXPECT_EQ(family.front(), u'A');
  // Asks for at least one replacement character, leaving open how many the two bad bytes produce.
  EXPECT_NE(family.find(u'\uFFFD'), UTF16String::npos);
}

TEST(CaptionFormatInfoJSONTest, SharedFormatInfoMembers) {
  auto info = std::make_shared<CaptionFormatInfo>();
  info->SetFontSize(21.0f, false);
  std::any object = NewJSONObject();
  AddFormatInfoToObject(object, "FormatInfo", info);
  // A null pointer is written as a default format info, not as a JSON null.
  AddFormatInfoToObject(object, "Null", nullptr);
  EXPECT_EQ(ser::GetJSONUTF8String(*ser::GetVariantInObject(object, "Null")),
            ser::GetJSONUTF8String(CaptionFormatInfo().ToJSON()));
  EXPECT_EQ(ser::GetJSONUTF8String(FormatInfoToJSON(info)), ser::GetJSONUTF8String(info->ToJSON()));

  const std::any text = Parse(ser::GetJSONUTF8String(object));
  const std::shared_ptr<CaptionFormatInfo> back = GetFormatInfoInObject(text, "FormatInfo");
  ASSERT_TRUE(back);
  // Reading creates a new object, so the result shares no state with the one that was written.
  EXPECT_NE(back, info);
  EXPECT_EQ(*back, *info);

  // Starts out non-null, so the check shows that a missing member resets the pointer instead of
  // leaving the old one.
  std::shared_ptr<CaptionFormatInfo> out = info;
  GetFormatInfoInObject(text, "Missing", out);
  EXPECT_FALSE(out);
  // A present object without a version gives a default format info; another kind fails.
  const std::any odd = Parse(R"({"Empty": {}, "Number": 1})");
  ASSERT_TRUE(GetFormatInfoInObject(odd, "Empty"));
  EXPECT_EQ(*GetFormatInfoInObject(odd, "Empty"), CaptionFormatInfo());
  EXPECT_THROW(GetFormatInfoInObject(odd, "Number"), std::bad_any_cast);
}

}  // namespace
}  // namespace kivcaptioning
