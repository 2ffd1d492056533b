#pragma once
// The host's JSON value: a std::any holding one of the kinds below, parsed from and
// written to text through nlohmann-json.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kivcore/KivString.h"

namespace kivcore::serialization {

using JSONValuePtr = std::shared_ptr<std::any>;
using JSONObject = std::map<std::string, JSONValuePtr>;  // UTF-8 keys, ordered by key
using JSONArray = std::vector<JSONValuePtr>;
using JSONString = std::string;                          // UTF-8 bytes
struct JSONNull {
  bool operator==(const JSONNull&) const = default;
};
// Also held: std::int64_t, std::uint64_t, double, bool.

// Nesting deeper than this is refused by the parser (an empty result, not a crash).
inline constexpr int kMaxJSONDepth = 512;

inline JSONValuePtr MakeValue(std::any value) { return std::make_shared<std::any>(std::move(value)); }
inline JSONValuePtr MakeObject() { return MakeValue(JSONObject{}); }
inline JSONValuePtr MakeArray() { return MakeValue(JSONArray{}); }

// `object` must hold a JSONObject (std::bad_any_cast otherwise). An existing key is replaced.
void AddToObject(std::any& object, const char* key, JSONValuePtr value, bool = false);
void AddToObject(JSONObject& object, const char* key, JSONValuePtr value, bool = false);
// `array` must hold a JSONArray; order is kept.
void AppendToArray(std::any& array, JSONValuePtr value);

// False when `object` is not an object or lacks the key.
bool ObjectHasProperty(const std::any& object, const char* key, bool = false);
bool ObjectHasProperty(const JSONValuePtr& object, const char* key, bool = false);

// Empty pointer for a missing key or a value that is not an object.
JSONValuePtr GetVariantInObject(const std::any& object, const char* key);
JSONValuePtr GetVariantInObject(const JSONValuePtr& object, const char* key);

// Empty pointer for malformed text, invalid UTF-8, lone surrogate escapes or nesting
// deeper than kMaxJSONDepth. Integers become int64 (or uint64 above the int64 range),
// other numbers double.
JSONValuePtr JSONParse(const std::string& utf8);
JSONValuePtr JSONParse(const UTF16String& text);

// Text of a value; empty text for a value of a kind the tree cannot hold.
UTF16String GetJSONString(const std::any& value, bool pretty = false);
std::string GetJSONUTF8String(const std::any& value, bool pretty = false);

}  // namespace kivcore::serialization
