// The typed JSON members shared by every JSON form of the library.
#include "settings/TypedJSON.h"

#include "settings/JSONMembers.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;

// The member's value, or null when it is missing.
const std::any* Member(const std::any& object, const char* key) {
  // Both a missing key and an object that is no JSONObject end as null here, so the callers'
  // defaults cover the two cases alike.
  const ser::JSONValuePtr value = ser::GetVariantInObject(object, key);
  return value.get();  // the object keeps the value alive
}

// The tree of a small value object, and the value of a member holding one.
template <class Form>
std::any ToTree(const typename Form::Value& value) {
  // The any has to hold a JSONObject before the first member goes in, because the writers throw
  // std::bad_any_cast on anything else.
  std::any object = NewJSONObject();
  TreeMembers members(object);
  json::WriteMembers<Form>(members, Form::Of(value));
  return object;
}

// The result starts as Form::Missing(), so each form brings its own default for an absent member,
// such as opaque white for a colour and 0/1 for a rational. A member of a refused kind throws
// instead of giving that default.
template <class Form>
typename Form::Value FromMember(const std::any& object, const char* key) {
  typename Form::Value value = Form::Missing();
  json::Object<Form>::Read(object, key, json::Missing::kDefault, value);
  return value;
}

// The integer kinds of the tree, unsigned first; any other kind fails.
std::uint64_t IntegerBits(const std::any& value) {
  // Each any_cast matches one exact type, so a bool, a double or a 32-bit int falls through to the
  // throw. A signed -1 comes back as 2^64-1, and the callers cast it back to the width they need.
  if (const auto* u = std::any_cast<std::uint64_t>(&value)) return *u;
  if (const auto* s = std::any_cast<std::int64_t>(&value)) return static_cast<std::uint64_t>(*s);
  throw std::bad_any_cast();
}

// The value of a float member; null when it is missing or null. The text writer writes a
// NaN or an infinity as null, and the member then reads as if it were not there, so every
// document the library writes reads back.
const std::any* FloatMember(const std::any& object, const char* key) {
  const std::any* value = Member(object, key);
  // A null counts as missing for floats alone; the integer, bool and string readers go through
  // Member, and their conversions throw on it.
  return value && IsAbsentFloat(*value) ? nullptr : value;
}

// 1e39 gives the largest float, about 3.4e38, and -1e39 its negative; infinities saturate the same
// way. A NaN fails both comparisons and stays a NaN through the cast.
float NarrowToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Narrowing beyond the float range is undefined.
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return std::numeric_limits<float>::lowest();
  return static_cast<float>(value);
}

}  // namespace

std::any NewJSONObject() { return ser::JSONObject{}; }

// The other Add functions end here, and the static type of the argument they pass decides which
// type the any holds. The readers match that type exactly, so changing a parameter type in one of
// those functions changes what can be read back.
void AddValueToObject(std::any& object, const char* key, std::any value) {
  ser::AddToObject(object, key, ser::MakeValue(std::move(value)), false);
}

// The member is held as std::int64_t even for small values, one of the two integer kinds
// IntegerBits accepts.
void AddIntToObject(std::any& object, const char* key, std::int64_t value) {
  AddValueToObject(object, key, value);
}

void AddUIntToObject(std::any& object, const char* key, std::uint64_t value) {
  AddValueToObject(object, key, value);
}

void AddBoolToObject(std::any& object, const char* key, bool value) {
  AddValueToObject(object, key, value);
}

void AddFloatToObject(std::any& object, const char* key, double value) {
  AddValueToObject(object, key, value);
}

// The text is wrapped as ser::JSONString because GetStringFromVariant and GetBoolFromVariant look
// for exactly that type.
void AddStringToObject(std::any& object, const char* key, const UTF16String& value) {
  AddValueToObject(object, key, ser::JSONString(kivcore::string::UTF16to8(value)));
}

std::any FrameRateToJSON(const kivmediatypes::FrameRate& rate) { return ToTree<json::FrameRateForm>(rate); }

// The rate becomes a nested object under the key, not a bare number, and GetFrameRateInObject
// expects that same shape.
void AddFrameRateToObject(std::any& object, const char* key, const kivmediatypes::FrameRate& rate) {
  AddValueToObject(object, key, FrameRateToJSON(rate));
}

std::any PixelAspectRatioToJSON(const kivmediatypes::PixelAspectRatio& par) {
  return ToTree<json::PixelAspectRatioForm>(par);
}

void AddPixelAspectRatioToObject(std::any& object, const char* key, const kivmediatypes::PixelAspectRatio& par) {
  AddValueToObject(object, key, PixelAspectRatioToJSON(par));
}

std::any RationalToJSON(const boost::rational<int>& value) { return ToTree<json::RationalForm>(value); }

void AddRationalToObject(std::any& object, const char* key, const boost::rational<int>& value) {
  AddValueToObject(object, key, RationalToJSON(value));
}

std::any PositionToJSON(const Position& position) { return ToTree<json::PositionForm>(position); }

void AddPositionToObject(std::any& object, const char* key, const Position& position) {
  AddValueToObject(object, key, PositionToJSON(position));
}

std::any RectToJSON(const FloatRect& rect) { return ToTree<json::RectForm>(rect); }

void AddRectToObject(std::any& object, const char* key, const FloatRect& rect) {
  AddValueToObject(object, key, RectToJSON(rect));
}

std::any ColorToJSON(const CaptioningColor& color) { return ToTree<json::ColorForm>(color); }

void AddColorToObject(std::any& object, const char* key, const CaptioningColor& color) {
  AddValueToObject(object, key, ColorToJSON(color));
}

std::any TickTimeToJSON(const kivmediatypes::TickTime& time) { return ToTree<json::TickTimeForm>(time); }

void AddTickTimeToObject(std::any& object, const char* key, const kivmediatypes::TickTime& time) {
  AddValueToObject(object, key, TickTimeToJSON(time));
}

void TextMembers::Tree(const char* key, const std::any& value) {
  // The key goes out before the value is tried, so after a throw the writer holds a key without
  // its value and its text must not be used.
  mWriter.Key(key);
  // The trees of the settings objects hold only kinds the writer takes.
  if (!mWriter.Value(value)) throw std::logic_error(std::string("JSON member \"") + key + "\" cannot be written");
}

// Only the low 32 bits survive: 4294967301, which is 2^32 + 5, reads as 5. Nothing reports the
// loss, so members that need the full range go through GetInt64FromVariant.
int GetIntFromVariant(const std::any& value) {
  // Conversion to a narrower signed type is modular since C++20.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(IntegerBits(value)));
}

std::int64_t GetInt64FromVariant(const std::any& value) { return static_cast<std::int64_t>(IntegerBits(value)); }

// The pointer form of any_cast gives null on another kind instead of throwing, so a value of any
// kind can be asked.
bool IsAbsentFloat(const std::any& value) { return std::any_cast<ser::JSONNull>(&value) != nullptr; }

// Integers are accepted too, since a whole number in a document can arrive as one. They need no
// range check, as even 2^64 is far below the largest float, but they may round: 16777217 becomes
// 16777216. A null throws here, so callers filter it out first with FloatMember or IsAbsentFloat.
float GetFloatFromVariant(const std::any& value) {
  if (const auto* u = std::any_cast<std::uint64_t>(&value)) return static_cast<float>(*u);
  if (const auto* s = std::any_cast<std::int64_t>(&value)) return static_cast<float>(*s);
  if (const auto* d = std::any_cast<double>(&value)) return NarrowToFloat(*d);
  throw std::bad_any_cast();
}

UTF16String GetStringFromVariant(const std::any& value) {
  return kivcore::string::UTF8to16(std::any_cast<const ser::JSONString&>(value));
}

int GetIntInObject(const std::any& object, const char* key) {
  const std::any* value = Member(object, key);
  return value ? GetIntFromVariant(*value) : 0;
}

// `out` is overwritten with 0 when the member is missing; GetIntInObjectIfPresent is the one that
// keeps the old value. If the read throws, `out` is unchanged.
void GetIntInObject(const std::any& object, const char* key, int& out) { out = GetIntInObject(object, key); }

std::int64_t GetInt64InObject(const std::any& object, const char* key) {
  const std::any* value = Member(object, key);
  return value ? GetInt64FromVariant(*value) : 0;
}

void GetInt64InObject(const std::any& object, const char* key, std::int64_t& out) {
  out = GetInt64InObject(object, key);
}

void RequireObject(const std::any& value) {
  if (!std::any_cast<ser::JSONObject>(&value)) throw std::bad_any_cast();
}

std::optional<std::uint32_t> GetVersionInObject(const std::any& value, const char* key) {
  // The check comes first because the member readers treat a value that is no object like one
  // lacking the member, and the caller would get "no version" instead of an error.
  RequireObject(value);
  // Presence is asked separately, since GetIntInObject returns 0 both for a missing member and for
  // a stored version 0.
  if (!ser::ObjectHasProperty(value, key, false)) return std::nullopt;
  // The detour through int loses nothing: 4294967295 is read as -1 and turns back into 4294967295.
  return static_cast<std::uint32_t>(GetIntInObject(value, key));
}

bool GetBoolFromVariant(const std::any& value) {
  if (const auto* b = std::any_cast<bool>(&value)) return *b;
  if (const auto* i = std::any_cast<std::int32_t>(&value)) return *i != 0;
  if (const auto* s = std::any_cast<ser::JSONString>(&value)) {
    // The comparison is exact, so "True", "1" and an empty text all reach the throw below.
    if (*s == "true") return true;
    if (*s == "false") return false;
  }
  throw std::bad_any_cast();
}

bool GetBoolInObject(const std::any& object, const char* key) {
  const std::any* value = Member(object, key);
  return value ? GetBoolFromVariant(*value) : false;
}

void GetBoolInObject(const std::any& object, const char* key, bool& out) { out = GetBoolInObject(object, key); }

// Going through FloatMember turns a null into 0; with Member it would reach GetFloatFromVariant
// and throw.
float GetFloatInObject(const std::any& object, const char* key) {
  const std::any* value = FloatMember(object, key);
  return value ? GetFloatFromVariant(*value) : 0.0f;
}

void GetFloatInObject(const std::any& object, const char* key, float& out) { out = GetFloatInObject(object, key); }

UTF16String GetStringInObject(const std::any& object, const char* key) {
  const std::any* value = Member(object, key);
  return value ? GetStringFromVariant(*value) : UTF16String();
}

void GetStringInObject(const std::any& object, const char* key, UTF16String& out) {
  out = GetStringInObject(object, key);
}

CaptioningColor GetColorInObject(const std::any& object, const char* key) {
  return FromMember<json::ColorForm>(object, key);
}

// A missing member resets `out` to the form's default instead of keeping the colour it held, and
// the other two-step readers of value objects do the same.
void GetColorInObject(const std::any& object, const char* key, CaptioningColor& out) {
  out = GetColorInObject(object, key);
}

FloatRect GetRectInObject(const std::any& object, const char* key) { return FromMember<json::RectForm>(object, key); }

void GetRectInObject(const std::any& object, const char* key, FloatRect& out) { out = GetRectInObject(object, key); }

boost::rational<int> GetRationalInObject(const std::any& object, const char* key) {
  return FromMember<json::RationalForm>(object, key);
}

Position GetPositionInObject(const std::any& object, const char* key) {
  return FromMember<json::PositionForm>(object, key);
}

kivmediatypes::FrameRate GetFrameRateInObject(const std::any& object, const char* key) {
  return FromMember<json::FrameRateForm>(object, key);
}

void GetFrameRateInObject(const std::any& object, const char* key, kivmediatypes::FrameRate& out) {
  out = GetFrameRateInObject(object, key);
}

kivmediatypes::PixelAspectRatio GetPixelAspectRatioInObject(const std::any& object, const char* key) {
  return FromMember<json::PixelAspectRatioForm>(object, key);
}

void GetPixelAspectRatioInObject(const std::any& object, const char* key, kivmediatypes::PixelAspectRatio& out) {
  out = GetPixelAspectRatioInObject(object, key);
}

kivmediatypes::TickTime GetTickTimeInObject(const std::any& object, const char* key) {
  return FromMember<json::TickTimeForm>(object, key);
}

// A member that is there but of a refused kind throws from the read, before `out` is assigned;
// false means only that it is absent.
bool GetIntInObjectIfPresent(const std::any& object, const char* key, int& out) {
  if (!ser::ObjectHasProperty(object, key, false)) return false;
  out = GetIntInObject(object, key);
  return true;
}

bool GetInt64InObjectIfPresent(const std::any& object, const char* key, std::int64_t& out) {
  if (!ser::ObjectHasProperty(object, key, false)) return false;
  out = GetInt64InObject(object, key);
  return true;
}

bool GetBoolInObjectIfPresent(const std::any& object, const char* key, bool& out) {
  if (!ser::ObjectHasProperty(object, key, false)) return false;
  out = GetBoolInObject(object, key);
  return true;
}

bool GetFloatInObjectIfPresent(const std::any& object, const char* key, float& out) {
  // FloatMember replaces the ObjectHasProperty test of the sibling functions, because a null
  // member does exist and would otherwise overwrite `out` with 0.
  if (!FloatMember(object, key)) return false;
  out = GetFloatInObject(object, key);
  return true;
}

bool GetStringInObjectIfPresent(const std::any& object, const char* key, UTF16String& out) {
  if (!ser::ObjectHasProperty(object, key, false)) return false;
  out = GetStringInObject(object, key);
  return true;
}

namespace detail {

ser::JSONValuePtr ParseSettingsRoot(const UTF16String& text) {
  ser::JSONValuePtr root = ser::JSONParse(text);
  // A failed parse gives a null root, which must not be dereferenced for the wrapper lookup; it
  // goes on to the throw below.
  if (root) {
    // Only one level is unwrapped. A root without the member, or one that is no object, is
    // returned as parsed, and the kind check is left to the FromJSON that receives it.
    if (ser::JSONValuePtr wrapped = ser::GetVariantInObject(*root, "SerializerWrappedObject")) {
      root = std::move(wrapped);
    }
  }
  if (!root) throw std::runtime_error("JSON not well-formed");
  return root;
}

}  // namespace detail

}  // namespace kivcaptioning
