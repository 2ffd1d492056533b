/*
 * Tests the mapping between a struct and a JSON object that is driven by a table of rows, each
 * tying a key to a member or to a pair of accessors. SampleForm is the table that the tests share:
 * WriteMembers sends it to a text writer or into a tree, ReadMembers fills a struct from parsed
 * text, and FindMember looks up a row by its key.
 */
#include "settings/JSONMembers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using json::Field;

// A small form with a row of each sort: kinds that differ in how they write, a row that a
// later version brought, a row written but never read, and one reached through accessors.
struct SampleForm {
  // The defaults differ from zero, false and empty so that a test can tell a field that was kept
  // from one that was reset.
  struct Fields {
    int count = 3;
    CaptionType type = kCaptionType_PaintOn;
    bool flag = true;
    float size = 2.5f;
    kivcore::UTF16String name = u"n";
    CaptioningColor color = kCaptioningColor_Red;
    int later = 7;
    kivcore::UTF16String label = u"w";
    int doubled = 4;  // travels halved
  };
  // One functor serves as getter and setter, chosen by overload: a stored 4 is written as 2, and a
  // 5 that is read is stored as 10.
  struct Half {
    int operator()(const Fields& f) const { return f.doubled / 2; }
    void operator()(Fields& f, int value) const { f.doubled = value * 2; }
  };
  // Row positions are what FindMember returns, so moving a row changes the indices expected below.
  // The keys are deliberately unsorted here: zCount stands first but is written last. The 2 on
  // "later" is the lowest version at which that row is read.
  static constexpr auto kMembers = std::tuple{
      Field<json::Int>("zCount", &Fields::count),
      Field<json::UInt>("type", &Fields::type),
      Field<json::Bool>("flag", &Fields::flag),
      Field<json::Float>("size", &Fields::size),
      Field<json::String>("name", &Fields::name),
      Field<json::Object<json::ColorForm>>("color", &Fields::color),
      Field<json::Int>("later", &Fields::later, 2),
      Field<json::WriteOnly<json::String>>("label", &Fields::label),
      json::Accessor<json::Int, Fields, int>("half", Half{}, Half{}),
  };
};

std::string Text(const SampleForm::Fields& fields) {
  ser::JSONTextWriter writer(false);
  TextMembers members(writer);
  writer.BeginObject();
  json::WriteMembers<SampleForm>(members, fields);
  writer.EndObject();
  return writer.TakeText();
}

// Returns an empty any after a failed parse, since a gtest ASSERT cannot be used in a function
// that returns a value.
std::any Parse(const std::string& text) {
  const ser::JSONValuePtr value = ser::JSONParse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : std::any();
}

TEST(JSONMembersTest, WritesEveryRowInKeyOrderToTextAndTree) {
  SampleForm::Fields fields;
  // Minus one is widened to 64 bits before it is written as unsigned, hence 18446744073709551615
  // in the text.
  fields.type = CaptionType(-1);
  const std::string expected =
      R"({"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":1.0},"flag":true,"half":2,"label":"w","later":7,)"
      R"("name":"n","size":2.5,"type":18446744073709551615,"zCount":3})";
  EXPECT_EQ(Text(fields), expected);
  std::any tree = NewJSONObject();
  TreeMembers members(tree);
  json::WriteMembers<SampleForm>(members, fields);
  EXPECT_EQ(ser::GetJSONUTF8String(tree, false), expected);
}

TEST(JSONMembersTest, ReadsByVersionWithTheKindsDefaultsOrOverTheFields) {
  // Here the type is the 32-bit form of minus one, which must read back as the same value. "flag"
  // and "name" are absent, and "label" has the wrong kind, which does no harm because that row is
  // skipped.
  const std::any text = Parse(R"({"zCount": 9, "type": 4294967295, "size": null, "later": 8, "label": 5,
      "half": 5, "color": {"green": 1}})");
  const struct {
    json::Missing missing;
    std::uint32_t version;
    int later;
    bool flag;
    const char16_t* name;
  } cases[] = {
      {json::Missing::kDefault, 2, 8, false, u""},
      {json::Missing::kDefault, 1, 7, false, u""},  // not read: the field keeps its value
      {json::Missing::kKeep, json::kAnyVersion, 8, true, u"n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SampleForm::Fields fields;
    json::ReadMembers<SampleForm>(text, fields, c.missing, c.version);
    EXPECT_EQ(fields.count, 9);
    EXPECT_EQ(fields.type, CaptionType(-1));
    EXPECT_EQ(fields.later, c.later);
    EXPECT_EQ(fields.flag, c.flag);
    EXPECT_EQ(fields.name, c.name);
    EXPECT_EQ(fields.size, c.missing == json::Missing::kKeep ? 2.5f : 0.0f);  // null counts as missing
    EXPECT_EQ(fields.label, u"w");  // never read, whatever it holds
    EXPECT_EQ(fields.doubled, 10);
    EXPECT_EQ(fields.color, CaptioningColor(0.0f, 1.0f, 0.0f, 0.0f));  // a present object starts from zeros
  }
  SampleForm::Fields fields;
  // A number is not converted to a boolean, and an array is not taken for an object without
  // members.
  EXPECT_THROW(json::ReadMembers<SampleForm>(Parse(R"({"flag": 1})"), fields, json::Missing::kKeep),
               std::bad_any_cast);
  EXPECT_THROW(json::ReadMembers<SampleForm>(Parse("[]"), fields, json::Missing::kKeep), std::bad_any_cast);
}

TEST(JSONMembersTest, FindsOnlyTheKeysThatAreRead) {
  EXPECT_EQ(json::FindMember<SampleForm>("zCount"), 0);
  EXPECT_EQ(json::FindMember<SampleForm>("half"), 8);
  EXPECT_EQ(json::FindMember<SampleForm>("label"), -1);
  EXPECT_EQ(json::FindMember<SampleForm>("zcount"), -1);
  EXPECT_EQ(json::FindMember<SampleForm>(""), -1);
}

}  // namespace
}  // namespace kivcaptioning
