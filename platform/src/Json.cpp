#include "kivcore/Json.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <typeinfo>

namespace kivcore::serialization {

namespace {

using nlohmann::json;

// Builds the tree straight from parser events. nlohmann's SAX parser keeps its own state
// on the heap, and the depth check here stops it before a deep nest can grow the tree
// (whose destruction would recurse).
class TreeBuilder {
 public:
  JSONValuePtr TakeRoot() { return std::move(mRoot); }

  bool null() { return Attach(MakeValue(JSONNull{})); }
  bool boolean(bool value) { return Attach(MakeValue(value)); }
  bool number_integer(json::number_integer_t value) { return Attach(MakeValue(std::int64_t(value))); }
  bool number_unsigned(json::number_unsigned_t value) {
    // The parser reports every non-negative integer here; int64 wherever it fits.
    if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      return Attach(MakeValue(std::int64_t(value)));
    }
    return Attach(MakeValue(std::uint64_t(value)));
  }
  bool number_float(json::number_float_t value, const json::string_t&) { return Attach(MakeValue(double(value))); }
  bool string(json::string_t& value) { return Attach(MakeValue(JSONString(std::move(value)))); }
  bool binary(json::binary_t&) { return false; }
  bool key(json::string_t& value) {
    mKey = std::move(value);
    return true;
  }
  bool start_object(std::size_t) { return Open(MakeObject()); }
  bool start_array(std::size_t) { return Open(MakeArray()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool Attach(JSONValuePtr value) {
    if (mOpen.empty()) {
      mRoot = std::move(value);
      return true;
    }
    std::any& parent = *mOpen.back();
    if (auto* object = std::any_cast<JSONObject>(&parent)) {
      (*object)[mKey] = std::move(value);  // a repeated key: the last one wins
    } else {
      std::any_cast<JSONArray&>(parent).push_back(std::move(value));
    }
    return true;
  }
  bool Open(JSONValuePtr container) {
    if (mOpen.size() >= std::size_t(kMaxJSONDepth)) return false;
    Attach(container);
    mOpen.push_back(std::move(container));
    return true;
  }
  bool Close() {
    mOpen.pop_back();
    return true;
  }

  JSONValuePtr mRoot;
  std::vector<JSONValuePtr> mOpen;
  std::string mKey;
};

bool HasLoneSurrogate(const UTF16String& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// False for a kind the tree cannot hold or nesting past kMaxJSONDepth (which also stops a
// tree that contains itself).
bool ToJson(const std::any& value, int depth, json& out) {
  if (depth > kMaxJSONDepth) return false;
  const std::type_info& type = value.type();
  if (!value.has_value() || type == typeid(JSONNull)) {
    out = nullptr;
  } else if (type == typeid(bool)) {
    out = std::any_cast<bool>(value);
  } else if (type == typeid(std::int64_t)) {
    out = std::any_cast<std::int64_t>(value);
  } else if (type == typeid(std::uint64_t)) {
    out = std::any_cast<std::uint64_t>(value);
  } else if (type == typeid(double)) {
    out = std::any_cast<double>(value);
  } else if (type == typeid(JSONString)) {
    out = std::any_cast<const JSONString&>(value);
  } else if (type == typeid(JSONArray)) {
    out = json::array();
    for (const auto& element : std::any_cast<const JSONArray&>(value)) {
      json child;
      if (element && !ToJson(*element, depth + 1, child)) return false;
      out.push_back(std::move(child));
    }
  } else if (type == typeid(JSONObject)) {
    out = json::object();
    for (const auto& [key, element] : std::any_cast<const JSONObject&>(value)) {
      json child;
      if (element && !ToJson(*element, depth + 1, child)) return false;
      out[key] = std::move(child);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

void AddToObject(std::any& object, const char* key, JSONValuePtr value, bool) {
  AddToObject(std::any_cast<JSONObject&>(object), key, std::move(value));
}

void AddToObject(JSONObject& object, const char* key, JSONValuePtr value, bool) {
  if (key) object[key] = std::move(value);
}

void AppendToArray(std::any& array, JSONValuePtr value) {
  std::any_cast<JSONArray&>(array).push_back(std::move(value));
}

bool ObjectHasProperty(const std::any& object, const char* key, bool) {
  const auto* map = std::any_cast<JSONObject>(&object);
  return map && key && map->count(key) != 0;
}

bool ObjectHasProperty(const JSONValuePtr& object, const char* key, bool) {
  return object && ObjectHasProperty(*object, key);
}

JSONValuePtr GetVariantInObject(const std::any& object, const char* key) {
  const auto* map = std::any_cast<JSONObject>(&object);
  if (!map || !key) return {};
  const auto found = map->find(key);
  return found == map->end() ? JSONValuePtr{} : found->second;
}

JSONValuePtr GetVariantInObject(const JSONValuePtr& object, const char* key) {
  return object ? GetVariantInObject(*object, key) : JSONValuePtr{};
}

JSONValuePtr JSONParse(const std::string& utf8) {
  // nlohmann's lexer takes a NUL byte for the end of input and would ignore what follows;
  // a raw NUL is never part of JSON text.
  if (utf8.find('\0') != std::string::npos) return {};
  try {
    TreeBuilder builder;
    if (!json::sax_parse(utf8, &builder)) return {};
    return builder.TakeRoot();
  } catch (const std::exception&) {
    return {};
  }
}

JSONValuePtr JSONParse(const UTF16String& text) {
  if (HasLoneSurrogate(text)) return {};
  return JSONParse(string::UTF16to8(text));
}

std::string GetJSONUTF8String(const std::any& value, bool pretty) {
  json tree;
  if (!ToJson(value, 0, tree)) return {};
  // Invalid UTF-8 in a string is written as U+FFFD instead of throwing.
  return tree.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

UTF16String GetJSONString(const std::any& value, bool pretty) {
  return string::UTF8to16(GetJSONUTF8String(value, pretty));
}

}  // namespace kivcore::serialization
