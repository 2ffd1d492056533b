#pragma once
// One writer and one reader per value type of the library's JSON forms (settings, format
// info, STL metadata, caption lists), over the host's std::any JSON tree.
//
// Writers take an std::any holding a JSONObject (std::bad_any_cast otherwise) and add or
// replace one member. Readers take an std::any that should hold a JSONObject; a missing
// member (or an `object` that is no object at all) gives the reader's default, while a
// member of a kind the reader does not accept throws std::bad_any_cast. Readers catch
// nothing: the settings functions let the error reach the host, the caption-list reader
// logs it.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/rational.hpp>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Position.h"
#include "kivcore/Geometry.h"
#include "kivcore/Json.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

class STLMetadata;
class CaptioningExportSettings;
class CaptionFormatInfo;
class CaptioningImportSettings;

using FloatRect = kivcore::geom::RectT<float>;

// ---- Writers ----

std::any NewJSONObject();

// Any value as it is, typically an object or array built by one of the functions below.
void AddValueToObject(std::any& object, const char* key, std::any value);

// A signed integer; 32-bit members sign-extend on the way in.
void AddIntToObject(std::any& object, const char* key, std::int64_t value);
// An unsigned integer: a signed 32-bit enumeration converts sign-extended (-1 becomes the
// largest 64-bit value), an unsigned member zero-extended.
void AddUIntToObject(std::any& object, const char* key, std::uint64_t value);
void AddBoolToObject(std::any& object, const char* key, bool value);
// A floating value; a float widens to double exactly.
void AddFloatToObject(std::any& object, const char* key, double value);
// UTF-8 text.
void AddStringToObject(std::any& object, const char* key, const kivcore::UTF16String& value);

// {"ticksperframe": signed}
std::any FrameRateToJSON(const kivmediatypes::FrameRate& rate);
void AddFrameRateToObject(std::any& object, const char* key, const kivmediatypes::FrameRate& rate);
// {"numerator": unsigned, "denominator": unsigned}
std::any PixelAspectRatioToJSON(const kivmediatypes::PixelAspectRatio& par);
void AddPixelAspectRatioToObject(std::any& object, const char* key, const kivmediatypes::PixelAspectRatio& par);
// {"numerator": signed, "denominator": signed}
std::any RationalToJSON(const boost::rational<int>& value);
void AddRationalToObject(std::any& object, const char* key, const boost::rational<int>& value);
// {"mX": fraction, "mY": fraction}
std::any PositionToJSON(const Position& position);
void AddPositionToObject(std::any& object, const char* key, const Position& position);
// {"left", "top", "width", "height"}, each floating
std::any RectToJSON(const FloatRect& rect);
void AddRectToObject(std::any& object, const char* key, const FloatRect& rect);
// {"red", "green", "blue", "alpha"}, each floating
std::any ColorToJSON(const CaptioningColor& color);
void AddColorToObject(std::any& object, const char* key, const CaptioningColor& color);
// {"ticks": signed}
std::any TickTimeToJSON(const kivmediatypes::TickTime& time);
void AddTickTimeToObject(std::any& object, const char* key, const kivmediatypes::TickTime& time);

// ---- Members of one object, into a tree or straight into text ----
//
// One member table (settings/JSONMembers.h) serves both: TreeMembers adds the members to an
// std::any object, TextMembers writes them through a JSONTextWriter without a tree. Text needs
// the members in ascending key order, the order the host's text has either way.

class TreeMembers {
 public:
  explicit TreeMembers(std::any& object) : mObject(object) {}
  void Int(const char* key, std::int64_t value) { AddIntToObject(mObject, key, value); }
  void UInt(const char* key, std::uint64_t value) { AddUIntToObject(mObject, key, value); }
  void Bool(const char* key, bool value) { AddBoolToObject(mObject, key, value); }
  void Float(const char* key, double value) { AddFloatToObject(mObject, key, value); }
  void String(const char* key, const kivcore::UTF16String& value) { AddStringToObject(mObject, key, value); }
  void Tree(const char* key, std::any value) { AddValueToObject(mObject, key, std::move(value)); }
  template <class Fill>
  void Object(const char* key, Fill&& fill) {
    std::any inner = NewJSONObject();
    TreeMembers members(inner);
    fill(members);
    AddValueToObject(mObject, key, std::move(inner));
  }

 private:
  std::any& mObject;
};

class TextMembers {
 public:
  explicit TextMembers(kivcore::serialization::JSONTextWriter& writer) : mWriter(writer) {}
  void Int(const char* key, std::int64_t value) {
    mWriter.Key(key);
    mWriter.Int(value);
  }
  void UInt(const char* key, std::uint64_t value) {
    mWriter.Key(key);
    mWriter.UInt(value);
  }
  void Bool(const char* key, bool value) {
    mWriter.Key(key);
    mWriter.Bool(value);
  }
  void Float(const char* key, double value) {
    mWriter.Key(key);
    mWriter.Double(value);
  }
  void String(const char* key, const kivcore::UTF16String& value) {
    mWriter.Key(key);
    mWriter.String(value);
  }
  // A tree built elsewhere (the shared settings objects).
  void Tree(const char* key, const std::any& value);
  template <class Fill>
  void Object(const char* key, Fill&& fill) {
    mWriter.Key(key);
    mWriter.BeginObject();
    fill(*this);
    mWriter.EndObject();
  }
  // The objects of the non-null elements of a container of (smart) pointers, in order;
  // `fill(members, element)` writes one element's members.
  template <class Container, class Fill>
  void ObjectArray(const char* key, const Container& elements, Fill&& fill) {
    mWriter.Key(key);
    mWriter.BeginArray();
    for (const auto& element : elements) {
      if (!element) continue;
      mWriter.BeginObject();
      fill(*this, *element);
      mWriter.EndObject();
    }
    mWriter.EndArray();
  }

 private:
  kivcore::serialization::JSONTextWriter& mWriter;
};

// The objects of a container of (smart) pointers to model objects, in container order;
// null elements are skipped. `toJSON` maps an element to its object.
template <class Container, class ToJSON>
std::any ObjectArrayToJSON(const Container& elements, const ToJSON& toJSON) {
  kivcore::serialization::JSONArray array;
  for (const auto& element : elements) {
    if (element) array.push_back(kivcore::serialization::MakeValue(toJSON(*element)));
  }
  return array;
}

// ---- Readers ----

// `value` must hold an object; anything else throws std::bad_any_cast, like a member of a
// refused kind.
void RequireObject(const std::any& value);

// The version member of a versioned object (settings, format info, STL metadata), read with
// GetIntInObject and taken as an unsigned 32-bit number. Missing: none. A `value` that is no
// object throws std::bad_any_cast.
std::optional<std::uint32_t> GetVersionInObject(const std::any& value, const char* key);

// The conversions of one present value behind the readers of members below, for a reader
// that has the value without its object.
int GetIntFromVariant(const std::any& value);
std::int64_t GetInt64FromVariant(const std::any& value);
float GetFloatFromVariant(const std::any& value);
// A float member holding this reads as if it were missing: null, the text form of a NaN or
// an infinity.
bool IsAbsentFloat(const std::any& value);
kivcore::UTF16String GetStringFromVariant(const std::any& value);

// An unsigned or signed integer; the low 32 bits are kept, so -1, 2^32-1 and 2^64-1 all
// read as -1. Missing: 0.
int GetIntInObject(const std::any& object, const char* key);
void GetIntInObject(const std::any& object, const char* key, int& out);
template <class Enum>
  requires std::is_enum_v<Enum> && (sizeof(Enum) == sizeof(std::int32_t))
void GetIntInObject(const std::any& object, const char* key, Enum& out) {
  // A fixed underlying type makes every 32-bit value a valid enumeration value.
  out = static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(GetIntInObject(object, key)));
}
// An unsigned or signed integer, all 64 bits. Missing: 0.
std::int64_t GetInt64InObject(const std::any& object, const char* key);
void GetInt64InObject(const std::any& object, const char* key, std::int64_t& out);

// A boolean, a held 32-bit int (not 0 is true), or exactly the text "true" or "false".
// Anything else, the 64-bit integers of parsed text included, throws std::bad_any_cast.
bool GetBoolFromVariant(const std::any& value);
// GetBoolFromVariant of the member. Missing: false.
bool GetBoolInObject(const std::any& object, const char* key);
void GetBoolInObject(const std::any& object, const char* key, bool& out);

// An unsigned, signed or floating number narrowed to float; a magnitude beyond the float
// range saturates to the largest float instead of the undefined narrowing. Missing, or
// null (the text form of a NaN or an infinity): 0.
float GetFloatInObject(const std::any& object, const char* key);
void GetFloatInObject(const std::any& object, const char* key, float& out);

// UTF-8 text as UTF-16. Missing: empty.
kivcore::UTF16String GetStringInObject(const std::any& object, const char* key);
void GetStringInObject(const std::any& object, const char* key, kivcore::UTF16String& out);

// An object of four channels, each by GetFloatInObject (0 when missing). Missing: opaque white.
CaptioningColor GetColorInObject(const std::any& object, const char* key);
void GetColorInObject(const std::any& object, const char* key, CaptioningColor& out);

// An object of four floats (0 when missing). Missing: (0, 0, 0, 0).
FloatRect GetRectInObject(const std::any& object, const char* key);
void GetRectInObject(const std::any& object, const char* key, FloatRect& out);

// An object of two 32-bit integers, reduced to lowest terms. A zero denominator, or a pair
// whose reduced form does not fit in int, throws boost::bad_rational. Missing: 0/1.
boost::rational<int> GetRationalInObject(const std::any& object, const char* key);

// An object of two fractions ("mX", "mY", each 0/1 when missing). Missing: the
// uninitialised position.
Position GetPositionInObject(const std::any& object, const char* key);

// An object whose "ticksperframe" is read with GetInt64InObject; 0 or a negative count there,
// or a missing member, gives the unset rate.
kivmediatypes::FrameRate GetFrameRateInObject(const std::any& object, const char* key);
void GetFrameRateInObject(const std::any& object, const char* key, kivmediatypes::FrameRate& out);

// An object of two integers (each GetIntInObject, 0 when missing) taken as unsigned.
// Missing: the default ratio.
kivmediatypes::PixelAspectRatio GetPixelAspectRatioInObject(const std::any& object, const char* key);
void GetPixelAspectRatioInObject(const std::any& object, const char* key, kivmediatypes::PixelAspectRatio& out);

// An object whose "ticks" is read with GetInt64InObject. Missing (member or "ticks"): 0.
kivmediatypes::TickTime GetTickTimeInObject(const std::any& object, const char* key);

// Readers that leave `out` alone when the object lacks the member; they return whether it
// was there.
bool GetIntInObjectIfPresent(const std::any& object, const char* key, int& out);
template <class Enum>
  requires std::is_enum_v<Enum> && (sizeof(Enum) == sizeof(std::int32_t))
bool GetIntInObjectIfPresent(const std::any& object, const char* key, Enum& out) {
  if (!kivcore::serialization::ObjectHasProperty(object, key, false)) return false;
  GetIntInObject(object, key, out);
  return true;
}
bool GetInt64InObjectIfPresent(const std::any& object, const char* key, std::int64_t& out);
bool GetBoolInObjectIfPresent(const std::any& object, const char* key, bool& out);
// A null float counts as absent.
bool GetFloatInObjectIfPresent(const std::any& object, const char* key, float& out);
bool GetStringInObjectIfPresent(const std::any& object, const char* key, kivcore::UTF16String& out);

// ---- Shared model and settings objects ----

// The STL metadata object; a null pointer writes the object of a default header.
std::any STLMetadataToJSON(const std::shared_ptr<STLMetadata>& metadata);
void AddSTLMetadataToObject(std::any& object, const char* key, const std::shared_ptr<STLMetadata>& metadata);
// A new default header filled by STLMetadata::FromJSON from any present value. Missing: null.
std::shared_ptr<STLMetadata> GetSTLMetadataInObject(const std::any& object, const char* key);
void GetSTLMetadataInObject(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out);
bool GetSTLMetadataInObjectIfPresent(const std::any& object, const char* key, std::shared_ptr<STLMetadata>& out);

// ToJSON of the pointed-to settings; a null pointer writes the object of default settings.
std::any CaptioningExportSettingsToJSON(const std::shared_ptr<CaptioningExportSettings>& settings);

// The format-info object; a null pointer writes the object of a default format info.
std::any FormatInfoToJSON(const std::shared_ptr<CaptionFormatInfo>& info);
void AddFormatInfoToObject(std::any& object, const char* key, const std::shared_ptr<CaptionFormatInfo>& info);
// A new default format info filled by CaptionFormatInfo::FromJSON from any present value.
// Missing: null.
std::shared_ptr<CaptionFormatInfo> GetFormatInfoInObject(const std::any& object, const char* key);
void GetFormatInfoInObject(const std::any& object, const char* key, std::shared_ptr<CaptionFormatInfo>& out);

// ToJSON of the pointed-to settings; a null pointer writes the object of default settings.
std::any CaptioningImportSettingsToJSON(const std::shared_ptr<CaptioningImportSettings>& settings);

// ---- Settings text ----

namespace detail {
// The object to read settings from: the parsed text, or its "SerializerWrappedObject"
// member when it has one. Text that does not parse throws std::runtime_error("JSON not
// well-formed").
kivcore::serialization::JSONValuePtr ParseSettingsRoot(const kivcore::UTF16String& text);
}  // namespace detail

// A new default-constructed Settings filled by its FromJSON from the text. Unparsable text
// throws std::runtime_error("JSON not well-formed"); a root that is no object, or a member
// of a kind its reader refuses, throws std::bad_any_cast from FromJSON.
template <class Settings>
std::shared_ptr<Settings> ParseSettingsJSON(const kivcore::UTF16String& text) {
  const kivcore::serialization::JSONValuePtr root = detail::ParseSettingsRoot(text);
  auto settings = std::make_shared<Settings>();
  settings->FromJSON(*root);
  return settings;
}

// The import-settings form of ParseSettingsJSON, under a name of its own so that it does
// not differ from the export form by return type alone.
std::shared_ptr<CaptioningImportSettings> ParseImportSettingsJSON(const kivcore::UTF16String& text);

}  // namespace kivcaptioning
