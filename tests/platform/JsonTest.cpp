/*
 * Builds small JSON value trees, writes them as compact or indented text, reads them back and
 * compares kinds as well as values. The trees are std::any nodes held through pointers, and
 * EveryKind supplies the shared sample, which one test sends around the loop and another compares
 * with fixed text. SameTree does the comparing for the round trips and the number cases. The other
 * tests cover the streaming writer, refused input, the exact depth limit, trees that cannot be
 * written, and member lookup.
 */
#include "kivcore/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using namespace kivcore::serialization;

// Deep equality of two trees, kinds included (int64 1 differs from uint64 1 and double 1).
bool SameTree(const std::any& a, const std::any& b) {
  // Comparing types first makes the casts on b below succeed once the matching cast on a has. It
  // also means int64 2 and double 2.0 count as different.
  if (a.type() != b.type()) return false;
  if (auto* x = std::any_cast<JSONObject>(&a)) {
    const auto& y = std::any_cast<const JSONObject&>(b);
    if (x->size() != y.size()) return false;
    // The sizes are equal here, so testing i alone keeps j in range too. Walking both in step
    // relies on objects iterating in key order. Children are dereferenced unchecked, so neither
    // tree may hold a null pointer or contain itself.
    for (auto i = x->begin(), j = y.begin(); i != x->end(); ++i, ++j) {
      if (i->first != j->first || !SameTree(*i->second, *j->second)) return false;
    }
    return true;
  }
  if (auto* x = std::any_cast<JSONArray>(&a)) {
    const auto& y = std::any_cast<const JSONArray&>(b);
    if (x->size() != y.size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!SameTree(*(*x)[i], *y[i])) return false;
    }
    return true;
  }
  if (auto* x = std::any_cast<JSONString>(&a)) return *x == std::any_cast<JSONString>(b);
  if (auto* x = std::any_cast<std::int64_t>(&a)) return *x == std::any_cast<std::int64_t>(b);
  if (auto* x = std::any_cast<std::uint64_t>(&a)) return *x == std::any_cast<std::uint64_t>(b);
  // Plain == means 0.0 equals -0.0, and a NaN would make a tree differ even from itself.
  if (auto* x = std::any_cast<double>(&a)) return *x == std::any_cast<double>(b);
  if (auto* x = std::any_cast<bool>(&a)) return *x == std::any_cast<bool>(b);
  // Two nulls match by type alone. Any other type falls out as different, so two plain int nodes
  // holding the same number are not the same tree.
  return a.type() == typeid(JSONNull);
}

// Keys go in unsorted, so text sorted by key shows that the order comes from the object and not
// from insertion.
JSONValuePtr EveryKind() {
  auto root = MakeObject();
  AddToObject(*root, "int64 min", MakeValue(std::numeric_limits<std::int64_t>::min()));
  AddToObject(*root, "int64 max", MakeValue(std::numeric_limits<std::int64_t>::max()));
  // The value must lie above the int64 range to come back as uint64. A small one such as 5 would
  // be read as int64 and fail SameTree.
  AddToObject(*root, "uint64 max", MakeValue(std::numeric_limits<std::uint64_t>::max()));
  AddToObject(*root, "tenth", MakeValue(0.1));
  AddToObject(*root, "tiny", MakeValue(5e-324));
  AddToObject(*root, "huge", MakeValue(-1.7976931348623157e308));
  // Has to be written as 2.0, because the text 2 would be read back as int64.
  AddToObject(*root, "whole double", MakeValue(2.0));
  AddToObject(*root, "yes", MakeValue(true));
  AddToObject(*root, "no", MakeValue(false));
  AddToObject(*root, "nothing", MakeValue(JSONNull{}));
  AddToObject(*root, "text", MakeValue(JSONString("\"q\" \\ / \n\t\x01 \xC3\xA9 \xF0\x9F\x98\x80")));
  AddToObject(*root, "\xE2\x82\xAC key", MakeValue(JSONString("")));
  auto list = MakeArray();
  // Gives 4, 3, 2, 1, 0, so an array that got sorted or reversed would show.
  for (int i = 0; i < 5; ++i) AppendToArray(*list, MakeValue(std::int64_t(4 - i)));
  AppendToArray(*list, MakeObject());
  AppendToArray(*list, MakeArray());
  AddToObject(*root, "list", list);
  return root;
}

TEST(JsonTest, EveryKindRoundTripsCompactAndPretty) {
  const auto tree = EveryKind();
  for (bool pretty : {false, true}) {
    // Failed writing is reported as empty text, so this is checked before parsing.
    const std::string text = GetJSONUTF8String(*tree, pretty);
    ASSERT_FALSE(text.empty());
    const auto back = JSONParse(text);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(SameTree(*tree, *back)) << text;
    const auto wide = JSONParse(GetJSONString(*tree, pretty));
    ASSERT_TRUE(wide);
    EXPECT_TRUE(SameTree(*tree, *wide));
  }
}

TEST(JsonTest, TextOfEveryKindIsPinned) {
  const auto tree = EveryKind();
  EXPECT_EQ(GetJSONUTF8String(*tree), R"json({"huge":-1.7976931348623157e+308,"int64 max":9223372036854775807,"int64 min":-9223372036854775808,"list":[4,3,2,1,0,{},[]],"no":false,"nothing":null,"tenth":0.1,"text":"\"q\" \\ / \n\t\u0001 é 😀","tiny":5e-324,"uint64 max":18446744073709551615,"whole double":2.0,"yes":true,"€ key":""})json");
  EXPECT_EQ(GetJSONUTF8String(*tree, true), R"json({
  "huge": -1.7976931348623157e+308,
  "int64 max": 9223372036854775807,
  "int64 min": -9223372036854775808,
  "list": [
    4,
    3,
    2,
    1,
    0,
    {},
    []
  ],
  "no": false,
  "nothing": null,
  "tenth": 0.1,
  "text": "\"q\" \\ / \n\t\u0001 é 😀",
  "tiny": 5e-324,
  "uint64 max": 18446744073709551615,
  "whole double": 2.0,
  "yes": true,
  "€ key": ""
})json");
}

TEST(JsonTest, TextWriterWritesWhatTheTreeWould) {
  JSONTextWriter writer(true);
  writer.BeginObject();
  writer.Key("a");
  writer.BeginArray();
  writer.String(kivcore::UTF16String(u"\u00e9\"") + char16_t(0xD800));
  writer.BeginObject();
  writer.EndObject();
  writer.UInt(18446744073709551615ull);
  writer.EndArray();
  writer.Key("b");
  writer.Double(0.5f);
  writer.EndObject();
  const std::string text = writer.TakeText();
  EXPECT_EQ(text, "{\n  \"a\": [\n    \"\xC3\xA9\\\"\xEF\xBF\xBD\",\n    {},\n    18446744073709551615\n  ],\n  \"b\": 0.5\n}");
  // Parsing the text and writing the tree again must give the same bytes, which ties the streaming
  // writer to the tree writer.
  EXPECT_EQ(GetJSONUTF8String(*JSONParse(text), true), text);
  EXPECT_EQ(writer.TakeText(), "");

  // Keys out of order, or repeated, would give text the host's own writer never gives.
  for (const char* second : {"a", "B", "b"}) {
    // A fresh writer for each key, with the first value completed, leaves the key itself as the
    // sole reason to throw. "a" and "B" (0x42) sort before "b" (0x62), and "b" repeats it.
    JSONTextWriter keys;
    keys.BeginObject();
    keys.Key("b");
    keys.Null();
    EXPECT_THROW(keys.Key(second), std::logic_error) << second;
  }
}

TEST(JsonTest, CompactTextIsOrderedByKey) {
  auto root = MakeObject();
  AddToObject(*root, "b", MakeValue(std::int64_t(-1)));
  auto list = MakeArray();
  AppendToArray(*list, MakeValue(true));
  AppendToArray(*list, MakeValue(JSONNull{}));
  AppendToArray(*list, MakeValue(1.5));
  AddToObject(*root, "a", list);
  AddToObject(*root, "b", MakeValue(std::uint64_t(7)));  // replaces
  EXPECT_EQ(GetJSONUTF8String(*root), R"({"a":[true,null,1.5],"b":7})");
}

TEST(JsonTest, NumbersTakeTheNarrowestKind) {
  struct Case {
    const char* text;
    std::any value;
  };
  // Whole numbers try int64, then uint64, then double: 2^63 is one past int64 and 2^64 one past
  // uint64. A fraction or exponent gives a double even for a whole value, as with 1.0 and 1e2. The
  // last row joins two escaped surrogates into one four-byte character.
  const Case cases[] = {
      {"5", std::int64_t(5)},
      {"-0", std::int64_t(0)},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::uint64_t(9223372036854775808ull)},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", 18446744073709551616.0},
      {"1.0", 1.0},
      {"1e2", 100.0},
      {"\"\\ud83d\\ude00\"", JSONString("\xF0\x9F\x98\x80")},
  };
  for (const auto& c : cases) {
    const auto value = JSONParse(std::string(c.text));
    ASSERT_TRUE(value) << c.text;
    EXPECT_TRUE(SameTree(*value, c.value)) << c.text;
  }
}

TEST(JsonTest, MalformedTextGivesAnEmptyPointer) {
  // Rows with an embedded NUL pass their length, since a literal alone would end at the NUL. The
  // rows of 100000 brackets must be refused without exhausting the stack, even the balanced one,
  // which is too deep although well formed.
  const std::string cases[] = {
      "",
      "   ",
      "[",
      "[1,",
      "[1,]",
      "{\"a\":}",
      "{\"a\" 1}",
      "{'a':1}",
      "[1] x",
      "[1]]",
      "tru",
      "01",
      "NaN",
      "1e400",
      "\"abc",
      "\"\xFF\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"\\x41\"",
      "\"a\nb\"",
      std::string("[1]\0", 4),
      std::string("[1]\0x", 5),
      std::string(100000, '['),
      std::string(100000, '[') + std::string(100000, ']'),
      std::string(100000, '{'),
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(JSONParse(text)) << text.substr(0, 20);
  }
  // Lone surrogates in UTF-16 input are refused, whereas the writer replaces them.
  EXPECT_FALSE(JSONParse(kivcore::UTF16String{u'"', char16_t(0xD800), u'"'}));
  EXPECT_FALSE(JSONParse(kivcore::UTF16String{u'"', char16_t(0xDC00), u'a', u'"'}));
}

TEST(JsonTest, NestingLimitIsExact) {
  // nested(3) is "[[[]]]", so the depth equals the number of opening brackets.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const auto deepest = JSONParse(nested(kMaxJSONDepth));
  ASSERT_TRUE(deepest);
  // The writer must manage the deepest tree the parser accepts. If it gave up, its empty text
  // would not parse.
  EXPECT_EQ(JSONParse(GetJSONUTF8String(*deepest)) != nullptr, true);
  EXPECT_FALSE(JSONParse(nested(kMaxJSONDepth + 1)));
}

TEST(JsonTest, WritingNeverThrows) {
  // Invalid UTF-8 inside a string is written as U+FFFD.
  const std::string text = GetJSONUTF8String(JSONString("a\xFF" "b"));
  EXPECT_EQ(text, "\"a\xEF\xBF\xBD" "b\"");
  // A kind the tree cannot hold, anywhere in it, gives empty text.
  auto list = MakeArray();
  AppendToArray(*list, MakeValue(42));  // int, not int64
  EXPECT_EQ(GetJSONUTF8String(*list), "");
  EXPECT_EQ(GetJSONString(*list), u"");
  // A tree that holds itself is refused instead of recursing forever.
  auto loop = MakeArray();
  AppendToArray(*loop, loop);
  EXPECT_EQ(GetJSONUTF8String(*loop), "");
  // The variable still holds the array while clear() drops the inner reference, so the array is
  // not destroyed in the middle of the call.
  std::any_cast<JSONArray&>(*loop).clear();  // break the cycle so it is freed
}

TEST(JsonTest, ObjectAccess) {
  auto root = JSONParse(std::string(R"({"a":{"b":1},"n":null})"));
  ASSERT_TRUE(root);
  EXPECT_TRUE(ObjectHasProperty(root, "a"));
  // A member whose value is null still counts as present.
  EXPECT_TRUE(ObjectHasProperty(*root, "n", false));
  // "b" sits inside "a", and lookup does not descend into nested objects.
  EXPECT_FALSE(ObjectHasProperty(root, "b"));
  EXPECT_FALSE(ObjectHasProperty(JSONValuePtr{}, "a"));
  const auto a = GetVariantInObject(root, "a");
  ASSERT_TRUE(a);
  const auto b = GetVariantInObject(*a, "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(std::any_cast<std::int64_t>(*b), 1);
  EXPECT_FALSE(GetVariantInObject(root, "missing"));
  EXPECT_FALSE(GetVariantInObject(b, "b"));  // not an object
  std::any notAnObject = std::int64_t(3);
  EXPECT_THROW(AddToObject(notAnObject, "k", MakeValue(true)), std::bad_any_cast);
  EXPECT_THROW(AppendToArray(notAnObject, MakeValue(true)), std::bad_any_cast);
}

}  // namespace
