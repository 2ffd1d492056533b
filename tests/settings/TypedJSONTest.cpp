/*
 * Checks the typed readers and writers that work on a JSON tree of std::any values: which held
 * kinds a reader accepts, how it narrows them, what a missing member gives, and which exception a
 * refusal raises. The table tests send JSON text through Parse and compare accepted rows with a
 * value and refused rows with an exception. The round trips build an object with the writers and
 * send it through ThroughText, so the kinds the writers choose meet the kinds the parser chooses.
 * ObjectWith goes round the parser for held types that text cannot produce. The last test covers
 * the parsing of a whole settings text and the unwrapping of its root.
 */
#include "settings/TypedJSON.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivmediatypes::FrameRate;
using kivmediatypes::PixelAspectRatio;
using kivmediatypes::TickTime;
using Rational = boost::rational<int>;

// The object of JSON text, as the host's parser builds it.
std::any Parse(const std::string& text) {
  // A null result is recorded as a failure and replaced by an empty std::any, on which the readers
  // see only missing members, so a bad literal fails the test without a null dereference.
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : std::any();
}

// Written to text and parsed back, as a preset travels.
std::any ThroughText(const std::any& value) {
  const std::string text = ser::GetJSONUTF8String(value, false);
  // Even an empty object takes two characters, so an empty text can only mean that nothing was
  // written.
  EXPECT_FALSE(text.empty());
  return Parse(text);
}

// {"v": value} built directly, for held types that parsed text never holds.
std::any ObjectWith(std::any value) {
  std::any object = NewJSONObject();
  // The parameter is already the caller's copy, so moving from it leaves the table row whole for
  // the direct check on the same value.
  ser::AddToObject(object, "v", ser::MakeValue(std::move(value)));
  return object;
}

// The kind decides whether a number is accepted, and its size does not: 5.0 is refused although it
// is whole, while 4294967302, which is 2^32 + 6, is accepted and reads as 6. 2147483648 sets only
// bit 31 of the low half, hence INT_MIN.
TEST(TypedJSONTest, IntReaderKeepsTheLow32Bits) {
  const struct {
    const char* text;
    bool accepted;
    int value;
    // The same text through the 64-bit reader. It differs from the written number only above
    // INT64_MAX: 18446744073709551615 has all 64 bits set and reads as -1.
    std::int64_t value64;
  } cases[] = {
      {R"({"v": 5})", true, 5, 5},
      {R"({"v": -1})", true, -1, -1},
      {R"({"v": 2147483647})", true, INT_MAX, INT_MAX},
      {R"({"v": 2147483648})", true, INT_MIN, 2147483648LL},
      {R"({"v": 4294967295})", true, -1, 4294967295LL},
      {R"({"v": 4294967296})", true, 0, 4294967296LL},
      {R"({"v": 4294967302})", true, 6, 4294967302LL},
      {R"({"v": -4294967297})", true, -1, -4294967297LL},
      {R"({"v": 9223372036854775807})", true, -1, INT64_MAX},
      {R"({"v": -9223372036854775808})", true, 0, INT64_MIN},
      {R"({"v": 18446744073709551615})", true, -1, -1},  // parsed as uint64
      {R"({"other": 7})", true, 0, 0},                   // missing
      {R"({"v": 5.0})", false, 0, 0},
      {R"({"v": 1e30})", false, 0, 0},
      {R"({"v": 99999999999999999999})", false, 0, 0},   // beyond uint64: a double
      {R"({"v": "5"})", false, 0, 0},
      {R"({"v": true})", false, 0, 0},
      {R"({"v": null})", false, 0, 0},
      {R"({"v": {}})", false, 0, 0},
      {R"({"v": [1]})", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any object = Parse(c.text);
    if (c.accepted) {
      EXPECT_EQ(GetIntInObject(object, "v"), c.value);
      EXPECT_EQ(GetInt64InObject(object, "v"), c.value64);
      // The odd starting value shows that this overload assigns even when the member is missing:
      // the row with "other" must turn 12345 into 0.
      int out = 12345;
      GetIntInObject(object, "v", out);
      EXPECT_EQ(out, c.value);
    } else {
      // Both widths refuse the same kinds, so a row needs only one flag for the two readers.
      EXPECT_THROW(GetIntInObject(object, "v"), std::bad_any_cast);
      EXPECT_THROW(GetInt64InObject(object, "v"), std::bad_any_cast);
    }
  }
}

TEST(TypedJSONTest, IntReaderFillsEnumerations) {
  StreamFormat format = kStreamFormat_Open;
  // 4294967295 and -1 have the same low 32 bits, so both spellings must give the same enumeration
  // value. Comparing as uint32 keeps the check independent of whether the enumeration's underlying
  // type is signed.
  GetIntInObject(Parse(R"({"v": 4294967295})"), "v", format);
  EXPECT_EQ(static_cast<std::uint32_t>(format), 0xFFFFFFFFu);
  GetIntInObject(Parse(R"({"v": -1})"), "v", format);
  EXPECT_EQ(static_cast<std::uint32_t>(format), 0xFFFFFFFFu);
  // The variable still holds the value of the previous read, so a missing member has to overwrite
  // it with the zero value instead of leaving it alone.
  GetIntInObject(Parse("{}"), "v", format);
  EXPECT_EQ(format, kStreamFormat_Undefined);

  // Starts from a type other than the expected one, so a reader that assigned nothing would fail.
  CaptionType type = kCaptionType_PaintOn;
  GetIntInObject(Parse(R"({"v": 2})"), "v", type);
  EXPECT_EQ(type, kCaptionType_RollUp3);
}

// The held type matters as much as the value: int32 -7 is true because it is not zero, yet int64 1
// is refused. The two words must match exactly, so "True" and "1" throw.
TEST(TypedJSONTest, BoolReaderAcceptsBooleansInt32AndTheTwoWords) {
  const struct {
    // Held as std::any and not as text, because parsing would turn the int32 rows into 64-bit
    // integers and change their outcome.
    std::any value;
    bool accepted;
    bool result;
  } cases[] = {
      {true, true, true},
      {false, true, false},
      {std::int32_t(1), true, true},
      {std::int32_t(0), true, false},
      {std::int32_t(-7), true, true},
      {ser::JSONString("true"), true, true},
      {ser::JSONString("false"), true, false},
      {ser::JSONString("True"), false, false},
      {ser::JSONString("1"), false, false},
      {ser::JSONString(""), false, false},
      {std::int64_t(1), false, false},  // what "1" in text becomes
      {std::int64_t(0), false, false},
      {std::uint64_t(1), false, false},
      {1.0, false, false},
      {ser::JSONNull{}, false, false},
      {ser::JSONObject{}, false, false},
      {std::any(), false, false},  // a present member without a value
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The index identifies the row, since a std::any has no text to print.
    SCOPED_TRACE(i);
    const std::any object = ObjectWith(cases[i].value);
    if (cases[i].accepted) {
      // The reader of a bare value and the reader of a member must agree on each row.
      EXPECT_EQ(GetBoolFromVariant(cases[i].value), cases[i].result);
      EXPECT_EQ(GetBoolInObject(object, "v"), cases[i].result);
    } else {
      EXPECT_THROW(GetBoolFromVariant(cases[i].value), std::bad_any_cast);
      EXPECT_THROW(GetBoolInObject(object, "v"), std::bad_any_cast);
    }
  }
  // An absent member reads as false, whereas the table's last row, a member that is present but
  // holds an empty std::any, throws.
  EXPECT_FALSE(GetBoolInObject(Parse("{}"), "v"));
  // Parsed text holds 64-bit integers only, so a number is never a boolean there.
  EXPECT_THROW(GetBoolInObject(Parse(R"({"v": 1})"), "v"), std::bad_any_cast);
  EXPECT_TRUE(GetBoolInObject(Parse(R"({"v": "true"})"), "v"));
}

// Signed, unsigned and double values are all accepted. The largest uint64 must become about
// 1.8e19, which fails if it is first converted to a signed type and turns into -1. A null counts
// as missing here, although the integer, boolean and string readers refuse it.
TEST(TypedJSONTest, FloatReaderNarrowsEveryNumberKind) {
  const struct {
    const char* text;
    bool accepted;
    float value;
  } cases[] = {
      {R"({"v": 5})", true, 5.0f},
      {R"({"v": -3})", true, -3.0f},
      {R"({"v": 0.25})", true, 0.25f},
      {R"({"v": 0.1})", true, 0.1f},
      {R"({"v": 18446744073709551615})", true, 18446744073709551615.0f},  // unsigned, not -1
      {R"({"v": -9223372036854775808})", true, -9223372036854775808.0f},
      {R"({"v": 1e300})", true, FLT_MAX},  // beyond float: saturates
      {R"({"v": -1e300})", true, -FLT_MAX},
      {R"({"v": 1e-300})", true, 0.0f},
      {R"({})", true, 0.0f},
      {R"({"v": "1.5"})", false, 0.0f},
      {R"({"v": false})", false, 0.0f},
      {R"({"v": null})", true, 0.0f},  // a NaN or an infinity as written: read as missing
      {R"({"v": [0.5]})", false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any object = Parse(c.text);
    if (c.accepted) {
      // The comparison is exact: the double parsed from 0.1 has to narrow to the very bits of
      // 0.1f, and 1e300 has to stop at FLT_MAX instead of becoming infinity.
      EXPECT_EQ(GetFloatInObject(object, "v"), c.value);
    } else {
      EXPECT_THROW(GetFloatInObject(object, "v"), std::bad_any_cast);
    }
  }
}

// Looks at the tree twice: first directly, for the kind each writer stored, then after a trip
// through text, for what the readers make of it.
TEST(TypedJSONTest, ScalarWritersChooseTheirKinds) {
  std::any object = NewJSONObject();
  AddIntToObject(object, "int", std::int32_t(-1));
  AddUIntToObject(object, "enum", std::int32_t(-1));        // sign-extended
  AddUIntToObject(object, "unsigned", std::uint32_t(0xFFFFFFFFu));  // zero-extended
  AddBoolToObject(object, "bool", true);
  AddFloatToObject(object, "float", kAlphaValue_Translucent);
  AddStringToObject(object, "string", u"\u00e9");

  // any_cast demands the exact held type, so each line below checks the stored kind along with the
  // value; an int64 in place of a uint64 would throw.
  const auto& map = std::any_cast<const ser::JSONObject&>(object);
  EXPECT_EQ(std::any_cast<std::int64_t>(*map.at("int")), -1);
  EXPECT_EQ(std::any_cast<std::uint64_t>(*map.at("enum")), UINT64_MAX);
  EXPECT_EQ(std::any_cast<std::uint64_t>(*map.at("unsigned")), 0xFFFFFFFFull);
  EXPECT_EQ(std::any_cast<bool>(*map.at("bool")), true);
  // A float is stored widened to double, which loses nothing, so the comparison needs no
  // tolerance.
  EXPECT_EQ(std::any_cast<double>(*map.at("float")), double(kAlphaValue_Translucent));
  EXPECT_EQ(std::any_cast<const ser::JSONString&>(*map.at("string")), "\xC3\xA9");

  const std::any back = ThroughText(object);
  EXPECT_EQ(GetIntInObject(back, "int"), -1);
  // The stored values differ, 2^64 - 1 here and 2^32 - 1 for "unsigned", but their low 32 bits are
  // all ones, so the int reader gives -1 for both. Only the 64-bit reader on "unsigned" shows the
  // difference.
  EXPECT_EQ(GetIntInObject(back, "enum"), -1);
  EXPECT_EQ(GetIntInObject(back, "unsigned"), -1);
  EXPECT_EQ(GetInt64InObject(back, "unsigned"), 0xFFFFFFFFll);
  EXPECT_TRUE(GetBoolInObject(back, "bool"));
  EXPECT_EQ(GetFloatInObject(back, "float"), kAlphaValue_Translucent);

  // A writer needs an object to write into.
  std::any notAnObject = std::int64_t(1);
  EXPECT_THROW(AddIntToObject(notAnObject, "x", 1), std::bad_any_cast);
}

// The texts cover characters of one to four UTF-8 bytes, a surrogate pair, and the characters JSON
// has to escape, because each passes from UTF-16 to UTF-8 and back.
TEST(TypedJSONTest, StringsRoundTripAndRefuseOtherKinds) {
  const kivcore::UTF16String texts[] = {
      u"", u"plain", u"Gr\u00fc\u00dfe \u00e9t\u00e9", u"\u65e5\u672c\u8a9e", u"\U0001F600 emoji",
      u"quote \" backslash \\ newline \n tab \t", u"nul \u0000 inside",
  };
  for (const auto& text : texts) {
    std::any object = NewJSONObject();
    AddStringToObject(object, "v", text);
    EXPECT_EQ(GetStringInObject(ThroughText(object), "v"), text);
  }
  // Missing gives an empty string, but a null that is present throws: the string reader has no
  // rule like the float reader's, which treats null as missing.
  EXPECT_EQ(GetStringInObject(Parse("{}"), "v"), u"");
  EXPECT_THROW(GetStringInObject(Parse(R"({"v": 5})"), "v"), std::bad_any_cast);
  EXPECT_THROW(GetStringInObject(Parse(R"({"v": null})"), "v"), std::bad_any_cast);
  // Invalid UTF-8 placed in the tree directly becomes U+FFFD, not a crash.
  const kivcore::UTF16String broken = GetStringInObject(ObjectWith(ser::JSONString("a\xFF\xC3")), "v");
  // The valid byte before the damage has to survive. The next check asks for at least one
  // replacement character without fixing how many the two bad bytes give.
  EXPECT_EQ(broken.front(), u'a');
  EXPECT_NE(broken.find(u'\uFFFD'), kivcore::UTF16String::npos);
}

// The tick count follows the 64-bit integer rules, and then zero and anything negative become the
// unset rate. 18446744073709551615 reads as -1 and so ends up unset like -5.
TEST(TypedJSONTest, FrameRateReader) {
  const struct {
    const char* text;
    bool accepted;
    // Unused in the refused rows, where only the exception is checked.
    std::int64_t ticks;
  } cases[] = {
      {R"({"v": {"ticksperframe": 8475667200}})", true, 8475667200LL},
      {R"({"v": {"ticksperframe": 0}})", true, FrameRate::kUnsetTicks},
      {R"({"v": {}})", true, FrameRate::kUnsetTicks},
      {R"({})", true, FrameRate::kUnsetTicks},
      {R"({"v": {"ticksperframe": -5}})", true, FrameRate::kUnsetTicks},
      {R"({"v": {"ticksperframe": 18446744073709551615}})", true, FrameRate::kUnsetTicks},
      {R"({"v": 8475667200})", false, 0},
      {R"({"v": {"ticksperframe": "8475667200"}})", false, 0},
      {R"({"v": {"ticksperframe": 8475667200.0}})", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any object = Parse(c.text);
    if (c.accepted) {
      EXPECT_EQ(GetFrameRateInObject(object, "v").GetTicksPerFrame(), c.ticks);
    } else {
      EXPECT_THROW(GetFrameRateInObject(object, "v"), std::bad_any_cast);
    }
  }
  // The unset rate is included because it too must be written and come back equal.
  for (const FrameRate rate : {kivmediatypes::kFrameRate_29_97, kivmediatypes::kFrameRate_Unset,
                               kivmediatypes::kFrameRate_Millisecond}) {
    std::any object = NewJSONObject();
    AddFrameRateToObject(object, "v", rate);
    FrameRate back;
    GetFrameRateInObject(ThroughText(object), "v", back);
    EXPECT_EQ(back, rate);
  }
}

// Both halves keep their low 32 bits and stay as written: -1 and 4294967295 both give 0xFFFFFFFF,
// and 4294967297 gives 1. Nothing is reduced or checked, so 0 over 0 is accepted here, while the
// rational reader refuses a zero denominator.
TEST(TypedJSONTest, PixelAspectRatioReader) {
  const struct {
    const char* text;
    bool accepted;
    PixelAspectRatio value;
  } cases[] = {
      {R"({"v": {"numerator": 10, "denominator": 11}})", true, {10, 11}},
      {R"({"v": {"numerator": -1, "denominator": 4294967295}})", true, {0xFFFFFFFFu, 0xFFFFFFFFu}},
      {R"({"v": {"numerator": 4294967297}})", true, {1, 0}},
      {R"({"v": {}})", true, {0, 0}},
      {R"({})", true, PixelAspectRatio()},
      {R"({"v": [10, 11]})", false, {}},
      {R"({"v": {"numerator": 1.5, "denominator": 1}})", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any object = Parse(c.text);
    if (c.accepted) {
      EXPECT_EQ(GetPixelAspectRatioInObject(object, "v"), c.value);
    } else {
      EXPECT_THROW(GetPixelAspectRatioInObject(object, "v"), std::bad_any_cast);
    }
  }
  std::any object = NewJSONObject();
  // 0xFFFFFFFF does not fit an int, so it shows that the halves are written zero-extended: written
  // as signed it would be stored as -1.
  AddPixelAspectRatioToObject(object, "v", PixelAspectRatio(0xFFFFFFFFu, 81));
  const auto& par = std::any_cast<const ser::JSONObject&>(*ser::GetVariantInObject(object, "v"));
  EXPECT_EQ(std::any_cast<std::uint64_t>(*par.at("numerator")), 0xFFFFFFFFull);  // unsigned kind
  PixelAspectRatio back;
  GetPixelAspectRatioInObject(ThroughText(object), "v", back);
  EXPECT_EQ(back, PixelAspectRatio(0xFFFFFFFFu, 81));
}

// A boost::rational<int> is kept in lowest terms with a positive denominator, so what counts is
// whether the reduced fraction fits. 2 over -2147483648 reduces to -1 over 1073741824 and is
// accepted, but 1 over -2147483648 would need the denominator 2147483648, one more than INT_MAX.
// -2147483648 over itself is refused too, although its value is 1.
TEST(TypedJSONTest, RationalReaderNormalisesAndRefusesWhatDoesNotFit) {
  // Two kinds of refusal are kept apart: numbers that form no usable fraction, and members of the
  // wrong kind.
  enum Outcome { kValue, kBadRational, kBadCast };
  const struct {
    const char* text;
    Outcome outcome;
    Rational value;
  } cases[] = {
      {R"({"v": {"numerator": 6, "denominator": -4}})", kValue, Rational(-3, 2)},
      {R"({"v": {"numerator": 0, "denominator": 7}})", kValue, Rational(0, 1)},
      {R"({"v": {"numerator": 0, "denominator": -7}})", kValue, Rational(0, 1)},
      {R"({"v": {"numerator": -2147483648, "denominator": 1}})", kValue, Rational(INT_MIN, 1)},
      {R"({"v": {"numerator": -2147483648, "denominator": 2}})", kValue, Rational(-1073741824, 1)},
      {R"({"v": {"numerator": 2, "denominator": -2147483648}})", kValue, Rational(-1, 1073741824)},
      {R"({"v": {"numerator": 4294967302, "denominator": 4}})", kValue, Rational(3, 2)},  // low bits: 6
      {R"({"v": {"numerator": 3}})", kBadRational, {}},  // a missing denominator reads 0
      {R"({"v": {}})", kBadRational, {}},
      {R"({"v": {"numerator": 5, "denominator": 0}})", kBadRational, {}},
      {R"({"v": {"numerator": 5, "denominator": 4294967296}})", kBadRational, {}},  // low bits: 0
      // The fraction type itself would trap (SIGFPE) or overflow on these.
      {R"({"v": {"numerator": -2147483648, "denominator": -1}})", kBadRational, {}},
      {R"({"v": {"numerator": -1, "denominator": -2147483648}})", kBadRational, {}},
      {R"({"v": {"numerator": -2147483648, "denominator": -2147483648}})", kBadRational, {}},
      {R"({"v": {"numerator": 1, "denominator": -2147483648}})", kBadRational, {}},
      {R"({"v": {"numerator": -2147483648, "denominator": -3}})", kBadRational, {}},
      {R"({})", kValue, Rational(0, 1)},
      {R"({"v": 0.5})", kBadCast, {}},
      {R"({"v": {"numerator": "1", "denominator": 2}})", kBadCast, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any object = Parse(c.text);
    switch (c.outcome) {
      case kValue: {
        const Rational r = GetRationalInObject(object, "v");
        EXPECT_EQ(r, c.value);
        // Checking the parts pins the normalised form: 6 over -4 must come back as -3 over 2, with
        // the sign on the numerator.
        EXPECT_EQ(r.numerator(), c.value.numerator());
        EXPECT_EQ(r.denominator(), c.value.denominator());
        break;
      }
      case kBadRational:
        EXPECT_THROW(GetRationalInObject(object, "v"), boost::bad_rational);
        break;
      case kBadCast:
        EXPECT_THROW(GetRationalInObject(object, "v"), std::bad_any_cast);
        break;
    }
  }
}

// The unset position holds -2147483648 over 1 in both coordinates, the very edge of what the
// rational reader accepts, so a stricter range check there would break this round trip.
TEST(TypedJSONTest, PositionsRoundTripIncludingTheUnsetOne) {
  const Position positions[] = {
      kPosition_Uninitialized,
      Position(Rational(1, 3), Rational(-7, 15)),
      Position(Rational(INT_MAX, 1), Rational(1, INT_MAX)),
  };
  for (const auto& position : positions) {
    std::any object = NewJSONObject();
    AddPositionToObject(object, "v", position);
    EXPECT_EQ(GetPositionInObject(ThroughText(object), "v"), position);
  }
  std::any unset = NewJSONObject();
  AddPositionToObject(unset, "v", kPosition_Uninitialized);
  // Fixes the exact text, including the member names and the order of the keys, because a changed
  // name could still pass a round trip.
  EXPECT_EQ(ser::GetJSONUTF8String(*ser::GetVariantInObject(unset, "v")),
            R"({"mX":{"denominator":1,"numerator":-2147483648},"mY":{"denominator":1,"numerator":-2147483648}})");

  // Without the member the position is unset, but an object that has only mX gives a y of 0, so a
  // partly written position does not read as unset.
  EXPECT_EQ(GetPositionInObject(Parse("{}"), "v"), kPosition_Uninitialized);
  EXPECT_EQ(GetPositionInObject(Parse(R"({"v": {"mX": {"numerator": 1, "denominator": 2}}})"), "v"),
            Position(Rational(1, 2), Rational(0)));
  // The exceptions of the nested rational reader come through unchanged, so a caller sees the same
  // two types as for a single fraction.
  EXPECT_THROW(GetPositionInObject(Parse(R"({"v": {"mY": {"numerator": 1, "denominator": 0}}})"), "v"),
               boost::bad_rational);
  EXPECT_THROW(GetPositionInObject(Parse(R"({"v": {"mX": 1}})"), "v"), std::bad_any_cast);
  EXPECT_THROW(GetPositionInObject(Parse(R"({"v": "1/2"})"), "v"), std::bad_any_cast);
}

TEST(TypedJSONTest, RectanglesAndColours) {
  const FloatRect rect(-1.5f, 0.1f, 1920.0f, 3.4e38f);
  std::any object = NewJSONObject();
  AddRectToObject(object, "rect", rect);
  AddColorToObject(object, "white708", kCaptioningColor_708_White);
  // Writes through ColorToJSON instead of AddColorToObject, so both ways of storing a colour are
  // read back by the same reader.
  ser::AddToObject(object, "translucent", ser::MakeValue(ColorToJSON(CaptioningColor(0.1f, 0.2f, 0.3f, 1.0f / 3.0f))));
  const std::any back = ThroughText(object);
  EXPECT_EQ(GetRectInObject(back, "rect"), rect);
  // Floats widen to double exactly, so every bit comes back.
  EXPECT_EQ(GetColorInObject(back, "white708"), kCaptioningColor_708_White);
  const CaptioningColor translucent = GetColorInObject(back, "translucent");
  EXPECT_EQ(translucent.Red(), 0.1f);
  EXPECT_EQ(translucent.Alpha(), 1.0f / 3.0f);

  // Each text is read as a rectangle and as a colour, which also shows that a reader ignores the
  // members of the other. A missing colour is white, but an empty object is transparent, since
  // each absent component reads as 0, alpha included.
  const struct {
    const char* text;
    bool accepted;
    FloatRect rect;
    CaptioningColor color;
  } cases[] = {
      {R"({})", true, {0, 0, 0, 0}, kCaptioningColor_White},
      {R"({"v": {}})", true, {0, 0, 0, 0}, kCaptioningColor_Transparent},
      {R"({"v": {"left": 1, "top": 2, "red": 1, "alpha": 0.5}})", true, {1, 2, 0, 0},
       CaptioningColor(1.0f, 0.0f, 0.0f, 0.5f)},
      {R"({"v": {"width": 1e300, "height": -1e300, "green": 1e300}})", true, {0, 0, FLT_MAX, -FLT_MAX},
       CaptioningColor(0.0f, FLT_MAX, 0.0f, 0.0f)},
      {R"({"v": [1, 2, 3, 4]})", false, {}, {}},
      {R"({"v": {"left": "1", "red": "1"}})", false, {}, {}},
      {R"({"v": {"top": true, "blue": true}})", false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::any parsed = Parse(c.text);
    if (c.accepted) {
      // Starting at 9 exposes any side the reader leaves unassigned; the absent ones must become
      // 0.
      FloatRect r(9, 9, 9, 9);
      GetRectInObject(parsed, "v", r);
      EXPECT_EQ(r, c.rect);
      CaptioningColor color;
      GetColorInObject(parsed, "v", color);
      EXPECT_EQ(color, c.color);
    } else {
      // The refused objects each carry one bad member for the rectangle and one for the colour, so
      // both readers have something to throw on.
      EXPECT_THROW(GetRectInObject(parsed, "v"), std::bad_any_cast);
      EXPECT_THROW(GetColorInObject(parsed, "v"), std::bad_any_cast);
    }
  }
}

TEST(TypedJSONTest, TickTimes) {
  // The 64-bit limits have to travel as integers: a double holds 53 significant bits and would not
  // bring INT64_MAX back.
  for (const std::int64_t ticks : {std::int64_t(0), std::int64_t(-101606400000000000LL), INT64_MIN, INT64_MAX}) {
    std::any object = NewJSONObject();
    AddTickTimeToObject(object, "t", TickTime(ticks));
    EXPECT_EQ(GetTickTimeInObject(ThroughText(object), "t"), TickTime(ticks));
  }
  EXPECT_EQ(GetTickTimeInObject(Parse("{}"), "t"), TickTime(0));
  EXPECT_EQ(GetTickTimeInObject(Parse(R"({"t": {}})"), "t"), TickTime(0));
  // The bits are taken as signed, giving -1. Unlike a frame rate, a negative time is kept.
  EXPECT_EQ(GetTickTimeInObject(Parse(R"({"t": {"ticks": 18446744073709551615}})"), "t"), TickTime(-1));
  EXPECT_THROW(GetTickTimeInObject(Parse(R"({"t": 5})"), "t"), std::bad_any_cast);
  EXPECT_THROW(GetTickTimeInObject(Parse(R"({"t": {"ticks": "5"}})"), "t"), std::bad_any_cast);
  EXPECT_THROW(GetTickTimeInObject(Parse(R"({"t": {"ticks": 5.5}})"), "t"), std::bad_any_cast);
}

TEST(TypedJSONTest, PresentOnlyReadersLeaveTheTargetForAMissingMember) {
  // The value of "i" is 2^32 + 1, so its low 32 bits give 1 for both the int and the enumeration
  // read below.
  const std::any object = Parse(R"({"i": 4294967297, "l": -2, "b": "false", "f": 2, "s": "x", "nan": null})");
  // None of the starting values is the one a missing member gives in the plain readers, so a stray
  // assignment of a default would show.
  int i = 7;
  std::int64_t l = 7;
  bool b = true;
  float f = 7.0f;
  kivcore::UTF16String s = u"keep";
  StreamFormat format = kStreamFormat_Open;
  EXPECT_FALSE(GetIntInObjectIfPresent(object, "none", i));
  EXPECT_FALSE(GetInt64InObjectIfPresent(object, "none", l));
  EXPECT_FALSE(GetBoolInObjectIfPresent(object, "none", b));
  EXPECT_FALSE(GetFloatInObjectIfPresent(object, "none", f));
  EXPECT_FALSE(GetFloatInObjectIfPresent(object, "nan", f));  // a non-finite float as written
  EXPECT_FALSE(GetStringInObjectIfPresent(object, "none", s));
  EXPECT_FALSE(GetIntInObjectIfPresent(object, "none", format));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(l, 7);
  EXPECT_TRUE(b);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(s, u"keep");
  EXPECT_EQ(format, kStreamFormat_Open);

  EXPECT_TRUE(GetIntInObjectIfPresent(object, "i", i));
  EXPECT_TRUE(GetInt64InObjectIfPresent(object, "l", l));
  EXPECT_TRUE(GetBoolInObjectIfPresent(object, "b", b));
  EXPECT_TRUE(GetFloatInObjectIfPresent(object, "f", f));
  EXPECT_TRUE(GetStringInObjectIfPresent(object, "s", s));
  EXPECT_TRUE(GetIntInObjectIfPresent(object, "i", format));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(l, -2);
  EXPECT_FALSE(b);
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(s, u"x");
  EXPECT_EQ(static_cast<std::uint32_t>(format), 1u);
  // Being present does not relax the check on the kind: "i" is a 64-bit integer, which the boolean
  // reader refuses.
  EXPECT_THROW(GetBoolInObjectIfPresent(object, "i", b), std::bad_any_cast);
}

TEST(TypedJSONTest, ReadersOnSomethingThatIsNoObjectSeeOnlyMissingMembers) {
  // An empty value, a number, an array and a string: the readers report each member as missing,
  // with the usual defaults, whereas a writer given a non-object throws.
  const std::any notObjects[] = {std::any(), std::any(std::int64_t(5)), Parse("[1, 2]"), Parse(R"("text")")};
  for (const auto& value : notObjects) {
    EXPECT_EQ(GetIntInObject(value, "v"), 0);
    EXPECT_FALSE(GetBoolInObject(value, "v"));
    EXPECT_EQ(GetColorInObject(value, "v"), kCaptioningColor_White);
    EXPECT_EQ(GetPositionInObject(value, "v"), kPosition_Uninitialized);
  }
  // A null name also counts as missing, so the result is 0 even though the object has a member.
  EXPECT_EQ(GetIntInObject(Parse(R"({"v": 1})"), nullptr), 0);
}

TEST(TypedJSONTest, ObjectArraysSkipNullElements) {
  const std::vector<std::shared_ptr<Position>> positions = {
      std::make_shared<Position>(Rational(1, 2), Rational(3, 4)), nullptr,
      std::make_shared<Position>(Rational(-1, 2), Rational(0))};
  const std::any array = ObjectArrayToJSON(positions, [](const Position& p) { return PositionToJSON(p); });
  const std::any back = ThroughText(array);
  const auto& elements = std::any_cast<const ser::JSONArray&>(back);
  // An ASSERT, because elements[1] below would be out of range if the test went on with a shorter
  // array.
  ASSERT_EQ(elements.size(), 2u);
  std::any holder = NewJSONObject();
  // With the null dropped, the third position moves to index 1. It is put under a name because the
  // position reader takes an object and a member name.
  ser::AddToObject(holder, "p", elements[1]);
  EXPECT_EQ(GetPositionInObject(holder, "p"), *positions[2]);
}

// Only the syntax is judged: an array or a bare number passes as a root, while a trailing comma, a
// second value after the first or an empty text is refused.
TEST(TypedJSONTest, SettingsRootFromText) {
  const struct {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"{", false},
      {"", false},
      {"not json", false},
      {R"({"a": 1,})", false},
      {"{} {}", false},
      {"{}", true},
      {"[1]", true},
      {"5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const kivcore::UTF16String text = kivcore::string::UTF8to16(c.text);
    if (c.wellFormed) {
      EXPECT_TRUE(detail::ParseSettingsRoot(text));
    } else {
      // Written out instead of using EXPECT_THROW because the message is checked as well as the
      // type.
      try {
        detail::ParseSettingsRoot(text);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON not well-formed");
      }
    }
  }
  // A lone surrogate cannot become UTF-8 for the parser.
  EXPECT_THROW(detail::ParseSettingsRoot(kivcore::UTF16String(u"{\"a\": \"") + char16_t(0xD800) + u"\"}"),
               std::runtime_error);
  // Nesting past the parser's limit is refused as text, not followed into a stack overflow.
  EXPECT_THROW(detail::ParseSettingsRoot(kivcore::UTF16String(100000, u'[')), std::runtime_error);

  // The member "x" stands both inside and outside the wrapper. Reading 3 shows that the wrapper's
  // content becomes the root and the outer 4 is dropped.
  const ser::JSONValuePtr wrapped = detail::ParseSettingsRoot(u"{\"SerializerWrappedObject\": {\"x\": 3}, \"x\": 4}");
  EXPECT_EQ(GetIntInObject(*wrapped, "x"), 3);
}

}  // namespace
}  // namespace kivcaptioning
