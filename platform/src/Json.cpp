/*
 * Converts between JSON text and a tree of std::any values. Parsing runs nlohmann's SAX parser
 * through EventAdapter into a JSONEventHandler; JSONTreeBuilder is the handler that grows a tree,
 * with a stack of open containers. Writing goes through JSONTextWriter, whose frames decide
 * commas, indentation and key order, and WriteTree walks a tree by driving that writer. Nesting is
 * bounded in both directions. JSONParse reports failure as a null pointer and GetJSONUTF8String as
 * an empty string, while the writer throws when keys come out of order.
 */
#include "kivcore/Json.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace kivcore::serialization {

namespace {

using nlohmann::json;

// Turns nlohmann's SAX events into the handler's. The depth check stops a deep nest before
// a handler (or the tree it builds, whose destruction would recurse) grows with it;
// nlohmann's SAX parser keeps its own state on the heap.
class EventAdapter {
 public:
  explicit EventAdapter(JSONEventHandler& handler) : mHandler(handler) {}

  bool null() { return mHandler.Null(); }
  bool boolean(bool value) { return mHandler.Bool(value); }
  bool number_integer(json::number_integer_t value) { return mHandler.Int(std::int64_t(value)); }
  bool number_unsigned(json::number_unsigned_t value) {
    // The parser reports every non-negative integer here; int64 wherever it fits.
    if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) return mHandler.Int(std::int64_t(value));
    // Reached from 9223372036854775808 upwards, one past the int64 maximum.
    return mHandler.UInt(std::uint64_t(value));
  }
  bool number_float(json::number_float_t value, const json::string_t&) { return mHandler.Double(double(value)); }
  bool string(json::string_t& value) { return mHandler.String(value); }
  // JSON text has no binary values; the SAX interface requires this member, and false would stop
  // the parse.
  bool binary(json::binary_t&) { return false; }
  bool key(json::string_t& value) { return mHandler.Key(value); }
  bool start_object(std::size_t) { return Deeper() && mHandler.BeginObject(); }
  bool start_array(std::size_t) { return Deeper() && mHandler.BeginArray(); }
  bool end_object() {
    --mDepth;
    return mHandler.EndObject();
  }
  bool end_array() {
    --mDepth;
    return mHandler.EndArray();
  }
  // Returning false makes sax_parse return false instead of throwing. A number too large for a
  // double, such as 1e999, also ends here.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // Counts the container before testing, so exactly kMaxJSONDepth may be open at once. Callers
  // test this first, so the handler never sees the one that goes too deep.
  bool Deeper() { return ++mDepth <= kMaxJSONDepth; }

  JSONEventHandler& mHandler;
  int mDepth = 0;
};

bool HasLoneSurrogate(const UTF16String& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      // Steps over the low half of a valid pair, which would otherwise count as lone on the next
      // turn: D83D DE00 passes, D83D 0041 does not.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Throws std::bad_any_cast when the value is not a JSONObject, unlike the lookups below, which
// treat that as "not found".
void AddToObject(std::any& object, const char* key, JSONValuePtr value, bool) {
  AddToObject(std::any_cast<JSONObject&>(object), key, std::move(value));
}

// A null key drops the value silently; an existing key gets the new value.
void AddToObject(JSONObject& object, const char* key, JSONValuePtr value, bool) {
  if (key) object[key] = std::move(value);
}

void AppendToArray(std::any& array, JSONValuePtr value) {
  std::any_cast<JSONArray&>(array).push_back(std::move(value));
}

// The pointer form of any_cast gives null on a type mismatch, so a non-object simply has no
// properties.
bool ObjectHasProperty(const std::any& object, const char* key, bool) {
  const auto* map = std::any_cast<JSONObject>(&object);
  return map && key && map->count(key) != 0;
}

bool ObjectHasProperty(const JSONValuePtr& object, const char* key, bool) {
  return object && ObjectHasProperty(*object, key);
}

// Null means no such key, no object, or a null pointer stored under the key; ObjectHasProperty
// tells the last case apart.
JSONValuePtr GetVariantInObject(const std::any& object, const char* key) {
  const auto* map = std::any_cast<JSONObject>(&object);
  if (!map || !key) return {};
  const auto found = map->find(key);
  return found == map->end() ? JSONValuePtr{} : found->second;
}

JSONValuePtr GetVariantInObject(const JSONValuePtr& object, const char* key) {
  return object ? GetVariantInObject(*object, key) : JSONValuePtr{};
}

bool JSONTreeBuilder::Null() { return Attach(MakeValue(JSONNull{})); }
bool JSONTreeBuilder::Bool(bool value) { return Attach(MakeValue(value)); }
bool JSONTreeBuilder::Int(std::int64_t value) { return Attach(MakeValue(value)); }
bool JSONTreeBuilder::UInt(std::uint64_t value) { return Attach(MakeValue(value)); }
bool JSONTreeBuilder::Double(double value) { return Attach(MakeValue(value)); }
bool JSONTreeBuilder::String(std::string& utf8) { return Attach(MakeValue(JSONString(std::move(utf8)))); }

bool JSONTreeBuilder::Key(std::string& utf8) {
  // Kept until the member's value arrives. A nested object may overwrite it, because Open has by
  // then attached that object under the old key.
  mKey = std::move(utf8);
  return true;
}

bool JSONTreeBuilder::BeginObject() { return Open(MakeObject()); }
bool JSONTreeBuilder::BeginArray() { return Open(MakeArray()); }
bool JSONTreeBuilder::EndObject() { return Close(); }
bool JSONTreeBuilder::EndArray() { return Close(); }

// Puts a finished value where it belongs: as the root when nothing is open, otherwise into the
// innermost open container.
bool JSONTreeBuilder::Attach(JSONValuePtr value) {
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

bool JSONTreeBuilder::Open(JSONValuePtr container) {
  // Must come before the push, since Attach takes the top of mOpen as the parent and would put the
  // container inside itself. The tree and mOpen then refer to the same container, so later
  // children show up in the tree.
  Attach(container);
  mOpen.push_back(std::move(container));
  return true;
}

bool JSONTreeBuilder::Close() {
  mOpen.pop_back();
  return true;
}

bool JSONParseEvents(const std::string& utf8, JSONEventHandler& handler) {
  // nlohmann's lexer takes a NUL byte for the end of input and would ignore what follows;
  // a raw NUL is never part of JSON text.
  if (utf8.find('\0') != std::string::npos) return false;
  EventAdapter adapter(handler);
  // The parse is strict: anything but whitespace after the first complete value makes it fail.
  return json::sax_parse(utf8, &adapter);
}

// A null pointer means failure only. The text "null" gives a pointer to a value holding JSONNull.
JSONValuePtr JSONParse(const std::string& utf8) {
  try {
    JSONTreeBuilder builder;
    if (!JSONParseEvents(utf8, builder)) return {};
    return builder.TakeRoot();
  } catch (const std::exception&) {
    return {};
  }
}

JSONValuePtr JSONParse(const UTF16String& text) {
  // Checked before the conversion, which would turn a lone surrogate into U+FFFD and let the text
  // parse.
  if (HasLoneSurrogate(text)) return {};
  return JSONParse(string::UTF16to8(text));
}

struct JSONTextWriter::Impl {
  // An open object or array: how many members or elements it has so far and, for an object,
  // the last key, which the next must follow.
  struct Frame {
    bool object = false;
    std::size_t count = 0;
    std::string lastKey;
  };

  explicit Impl(bool prettyText)
      : adapter(std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text)),
        serializer(adapter, ' ', json::error_handler_t::replace),
        pretty(prettyText) {}

  void Write(const char* bytes, std::size_t length) { text.append(bytes, length); }
  void Write(char c) { text.push_back(c); }

  void NewLine(std::size_t depth) {
    Write('\n');
    text.append(2 * depth, ' ');
  }

  // Before an element of an array, or the key of a member.
  void BeforeEntry() {
    if (frames.empty()) return;
    Frame& frame = frames.back();
    // The first entry gets no comma, later ones do. In pretty mode the second element of a
    // top-level array is preceded by a comma, a newline and two spaces.
    if (frame.count++ != 0) Write(',');
    if (pretty) NewLine(frames.size());
  }

  // Before a value: in an array it is an element, in an object its key came first.
  void BeforeValue() {
    if (!frames.empty() && !frames.back().object) BeforeEntry();
  }

  // Dumps compactly without escaping non-ASCII characters. Invalid UTF-8 becomes U+FFFD through
  // the replace handler, and NaN or infinity comes out as null.
  void Scalar(const json& value) {
    BeforeValue();
    serializer.dump(value, false, false, 0);
  }

  void Open(bool object, char bracket) {
    // Runs before the new frame is pushed, so the comma and the count go to the parent.
    BeforeValue();
    Write(bracket);
    frames.push_back(Frame{object, 0, {}});
  }

  void Close(char bracket) {
    const bool empty = frames.back().count == 0;
    frames.pop_back();
    // The frame is already popped, so the bracket lines up with the line that opened it. An empty
    // container stays on one line, as in {} or [].
    if (pretty && !empty) NewLine(frames.size());
    Write(bracket);
  }

  // The adapter keeps a reference to this string, so it is declared first and must stay in place.
  // Write appends to it too, which keeps brackets and dumped values in order.
  std::string text;
  nlohmann::detail::output_adapter_t<char> adapter;
  nlohmann::detail::serializer<json> serializer;
  json scratch = json::value_t::string;  // strings and keys pass through it, its storage reused
  std::vector<Frame> frames;
  bool pretty;
};

JSONTextWriter::JSONTextWriter(bool pretty) : mImpl(std::make_unique<Impl>(pretty)) {}
JSONTextWriter::~JSONTextWriter() = default;

void JSONTextWriter::BeginObject() { mImpl->Open(true, '{'); }
void JSONTextWriter::EndObject() { mImpl->Close('}'); }
void JSONTextWriter::BeginArray() { mImpl->Open(false, '['); }
void JSONTextWriter::EndArray() { mImpl->Close(']'); }

// Needs an open object. Keys must rise strictly in byte order, so a duplicate throws as well,
// before anything is written.
void JSONTextWriter::Key(const char* key) {
  Impl::Frame& frame = mImpl->frames.back();
  // The count test lets an empty string be the first key, since it would equal the initial
  // lastKey.
  if (frame.count != 0 && std::string_view(key) <= frame.lastKey) {
    throw std::logic_error(std::string("JSON member \"") + key + "\" out of key order");
  }
  frame.lastKey = key;
  mImpl->BeforeEntry();
  // scratch must keep holding a string, or get_ref throws.
  std::string& scratch = mImpl->scratch.get_ref<std::string&>();
  scratch = key;
  mImpl->serializer.dump(mImpl->scratch, false, false, 0);
  if (mImpl->pretty) {
    mImpl->Write(": ", 2);
  } else {
    mImpl->Write(':');
  }
}

void JSONTextWriter::Null() { mImpl->Scalar(json(nullptr)); }
void JSONTextWriter::Bool(bool value) { mImpl->Scalar(json(value)); }
void JSONTextWriter::Int(std::int64_t value) { mImpl->Scalar(json(value)); }
void JSONTextWriter::UInt(std::uint64_t value) { mImpl->Scalar(json(value)); }
void JSONTextWriter::Double(double value) { mImpl->Scalar(json(value)); }

void JSONTextWriter::String(const std::string& utf8) {
  mImpl->scratch.get_ref<std::string&>() = utf8;
  mImpl->Scalar(mImpl->scratch);
}

void JSONTextWriter::String(const UTF16String& text) {
  string::UTF16to8(text, mImpl->scratch.get_ref<std::string&>());
  mImpl->Scalar(mImpl->scratch);
}

namespace {

// False for a kind the tree cannot hold or nesting past kMaxJSONDepth (which also stops a
// tree that contains itself).
bool WriteTree(JSONTextWriter& writer, const std::any& value, int depth) {
  // The root has depth 0, so a scalar inside kMaxJSONDepth containers still passes, and a tree
  // that JSONParse accepted is never refused for its depth.
  if (depth > kMaxJSONDepth) return false;
  const std::type_info& type = value.type();
  if (!value.has_value() || type == typeid(JSONNull)) {
    writer.Null();
  } else if (type == typeid(bool)) {
    writer.Bool(std::any_cast<bool>(value));
  } else if (type == typeid(std::int64_t)) {
    writer.Int(std::any_cast<std::int64_t>(value));
  } else if (type == typeid(std::uint64_t)) {
    writer.UInt(std::any_cast<std::uint64_t>(value));
  } else if (type == typeid(double)) {
    writer.Double(std::any_cast<double>(value));
  } else if (type == typeid(JSONString)) {
    writer.String(std::any_cast<const JSONString&>(value));
  } else if (type == typeid(JSONArray)) {
    writer.BeginArray();
    for (const auto& element : std::any_cast<const JSONArray&>(value)) {
      // A null pointer is written as null, just like an empty std::any.
      if (!element) {
        writer.Null();
      } else if (!WriteTree(writer, *element, depth + 1)) {
        return false;
      }
    }
    writer.EndArray();
  } else if (type == typeid(JSONObject)) {
    writer.BeginObject();
    // The map keeps its keys in the order the writer wants.
    for (const auto& [key, element] : std::any_cast<const JSONObject&>(value)) {
      writer.Key(key.c_str());
      if (!element) {
        writer.Null();
      } else if (!WriteTree(writer, *element, depth + 1)) {
        return false;
      }
    }
    writer.EndObject();
  } else {
    return false;
  }
  return true;
}

}  // namespace

// On false, the text written so far stays in the writer with its containers still open; TakeText
// clears both.
bool JSONTextWriter::Value(const std::any& value) { return WriteTree(*this, value, 0); }

std::string JSONTextWriter::TakeText() {
  std::string text = std::move(mImpl->text);
  // A moved-from string has unspecified content, so it is cleared before the writer is used again.
  mImpl->text.clear();
  mImpl->frames.clear();
  return text;
}

std::string GetJSONUTF8String(const std::any& value, bool pretty) {
  JSONTextWriter writer(pretty);
  // Even the shortest value writes at least one character, so an empty result always means
  // failure.
  if (!writer.Value(value)) return {};
  return writer.TakeText();
}

UTF16String GetJSONString(const std::any& value, bool pretty) {
  return string::UTF8to16(GetJSONUTF8String(value, pretty));
}

}  // namespace kivcore::serialization
