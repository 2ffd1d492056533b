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

// Writes JSON text as values come, into one buffer, without building a tree: nlohmann
// serialises every key, string and number, the writer adds only the punctuation. An object's
// members must come in ascending key order, the order of every text the host writes; a key
// out of that order throws std::logic_error. Invalid UTF-8 in a string is written as U+FFFD.
class JSONTextWriter {
 public:
  explicit JSONTextWriter(bool pretty = false);
  ~JSONTextWriter();
  JSONTextWriter(const JSONTextWriter&) = delete;
  JSONTextWriter& operator=(const JSONTextWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value, which must follow inside an object (UTF-8).
  void Key(const char* key);

  void Null();
  void Bool(bool value);
  void Int(std::int64_t value);
  void UInt(std::uint64_t value);
  void Double(double value);
  void String(const std::string& utf8);
  void String(const UTF16String& text);
  // A whole tree; false (with nothing written) for a kind the tree cannot hold or nesting
  // past kMaxJSONDepth, in which case the text is no longer usable.
  bool Value(const std::any& value);

  // The text written so far; the writer is left empty.
  std::string TakeText();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

// The events of a parse, for a reader that builds its own values straight from the text
// instead of from a tree. Numbers come as the tree would hold them: Int for every integer
// in the int64 range, UInt only above it, Double for the rest. Each function returns false
// to stop the parse, which then fails.
class JSONEventHandler {
 public:
  virtual ~JSONEventHandler() = default;
  virtual bool Null() = 0;
  virtual bool Bool(bool value) = 0;
  virtual bool Int(std::int64_t value) = 0;
  virtual bool UInt(std::uint64_t value) = 0;
  virtual bool Double(double value) = 0;
  virtual bool String(std::string& utf8) = 0;  // may be moved from
  virtual bool Key(std::string& utf8) = 0;     // may be moved from
  virtual bool BeginObject() = 0;
  virtual bool EndObject() = 0;
  virtual bool BeginArray() = 0;
  virtual bool EndArray() = 0;
};

// Parses with the same checks as JSONParse; false for text JSONParse refuses or when the
// handler stops. The handler may have seen events before a failure.
bool JSONParseEvents(const std::string& utf8, JSONEventHandler& handler);

// Builds the tree of one value from its events (what JSONParse returns).
class JSONTreeBuilder : public JSONEventHandler {
 public:
  bool Null() override;
  bool Bool(bool value) override;
  bool Int(std::int64_t value) override;
  bool UInt(std::uint64_t value) override;
  bool Double(double value) override;
  bool String(std::string& utf8) override;
  bool Key(std::string& utf8) override;
  bool BeginObject() override;
  bool EndObject() override;
  bool BeginArray() override;
  bool EndArray() override;

  // Whether the value is whole: a scalar, or a container that was closed.
  bool IsComplete() const { return mRoot && mOpen.empty(); }
  JSONValuePtr TakeRoot() { return std::move(mRoot); }

 private:
  bool Attach(JSONValuePtr value);
  bool Open(JSONValuePtr container);
  bool Close();

  JSONValuePtr mRoot;
  std::vector<JSONValuePtr> mOpen;
  std::string mKey;
};

// Text of a value; empty text for a value of a kind the tree cannot hold.
UTF16String GetJSONString(const std::any& value, bool pretty = false);
std::string GetJSONUTF8String(const std::any& value, bool pretty = false);

}  // namespace kivcore::serialization
