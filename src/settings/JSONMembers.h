#pragma once
// JSON object forms as tables. A form names the object it reads into (Fields) and lists its
// members, one row each: the key, where the value lives, its kind and, in versioned forms,
// the version that brought it. The writer and every reader walk that one table, so each key
// is spelled once.
//
// A kind says how one member travels: Write puts a value under a key (into a tree or straight
// into text), Read takes it from an object, and a missing member gives the kind's default or,
// where a form reads over defaults of its own, leaves the target alone. A member of a kind
// the reader refuses throws as the typed readers do.
//
// A form nested in others (Object and Array kinds) also says how its fields become the model
// value (Make), how a model value becomes fields (Of) and, for an Object member, what the
// member's own absence reads as (Missing). Inside a nested object a missing member keeps the
// initial value of its field.
#include <algorithm>
#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "settings/TypedJSON.h"

namespace kivcaptioning::json {

// What a reader makes of a missing member.
enum class Missing {
  kDefault,  // the kind's default
  kKeep,     // nothing: the target keeps its value
};

// Every version reads every member.
inline constexpr std::uint32_t kAnyVersion = 0xFFFFFFFFu;

// ---- Rows ----

// A member held in a field of the form's object.
template <class Kind, class Owner, class T>
struct FieldRow {
  using KindType = Kind;
  using OwnerType = Owner;
  using ValueType = T;
  const char* key;
  T Owner::*field;
  std::uint32_t since;

  const T& Get(const Owner& owner) const { return owner.*field; }
  T& Ref(Owner& owner) const { return owner.*field; }
  void Set(Owner& owner, T value) const { owner.*field = std::move(value); }
};

template <class Kind, class Owner, class T>
constexpr FieldRow<Kind, Owner, T> Field(const char* key, T Owner::*field, std::uint32_t since = 0) {
  return {key, field, since};
}

// A member that is no field as it stands: `getter` gives the value written, `setter` stores
// one read.
template <class Kind, class Owner, class T, class Getter, class Setter>
struct AccessorRow {
  using KindType = Kind;
  using OwnerType = Owner;
  using ValueType = T;
  const char* key;
  Getter getter;
  Setter setter;
  std::uint32_t since;

  T Get(const Owner& owner) const { return getter(owner); }
  void Set(Owner& owner, T value) const { setter(owner, std::move(value)); }
};

template <class Kind, class Owner, class T, class Getter, class Setter>
constexpr AccessorRow<Kind, Owner, T, Getter, Setter> Accessor(const char* key, Getter getter, Setter setter,
                                                               std::uint32_t since = 0) {
  return {key, getter, setter, since};
}

// ---- Scalar kinds ----

namespace detail {

template <class T>
constexpr auto Underlying(T value) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else {
    return value;
  }
}

// A 32-bit value into an integer or a 32-bit enumeration, whose fixed underlying type makes
// every value valid.
template <class T>
T FromInt32(int value) {
  if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == sizeof(std::int32_t));
    return static_cast<T>(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return static_cast<T>(value);
  }
}

// The shared reading of a kind that decodes one present value.
template <class Kind, class T>
void ReadScalar(const std::any& object, const char* key, Missing missing, T& target) {
  const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
  if (value && !Kind::Absent(*value)) {
    target = Kind::template Decode<T>(*value);
  } else if (missing == Missing::kDefault) {
    target = Kind::template Default<T>();
  }
}

}  // namespace detail

// Scalar kinds decode one present value (also for the event reader, which has no object).
struct ScalarKind {
  static constexpr bool kScalar = true;
  static bool Absent(const std::any&) { return false; }
};

// A signed integer: signed members sign-extend, unsigned ones zero-extend. Read: the low 32
// bits of either integer kind. Missing: 0.
struct Int : ScalarKind {
  template <class Out, class T>
  static void Write(Out& out, const char* key, const T& value) {
    out.Int(key, static_cast<std::int64_t>(detail::Underlying(value)));
  }
  template <class T>
  static T Decode(const std::any& value) {
    return detail::FromInt32<T>(GetIntFromVariant(value));
  }
  template <class T>
  static T Default() {
    return detail::FromInt32<T>(0);
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<Int>(object, key, missing, target);
  }
};

// An unsigned integer: an enumeration's or a signed member's 32-bit value sign-extended (-1 is
// the largest 64-bit integer), an unsigned member zero-extended. Read as Int.
struct UInt : Int {
  template <class Out, class T>
  static void Write(Out& out, const char* key, const T& value) {
    if constexpr (std::is_unsigned_v<T>) {
      out.UInt(key, static_cast<std::uint64_t>(value));
    } else {
      const auto bits = static_cast<std::int32_t>(detail::Underlying(value));
      out.UInt(key, static_cast<std::uint64_t>(static_cast<std::int64_t>(bits)));
    }
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<UInt>(object, key, missing, target);
  }
};

// A signed integer of all 64 bits: a count, or a time as its bare tick count. Missing: 0.
struct Int64 : ScalarKind {
  template <class Out, class T>
  static void Write(Out& out, const char* key, const T& value) {
    if constexpr (std::is_same_v<T, kivmediatypes::TickTime>) {
      out.Int(key, value.GetTicks());
    } else {
      out.Int(key, value);
    }
  }
  template <class T>
  static T Decode(const std::any& value) {
    return T(GetInt64FromVariant(value));
  }
  template <class T>
  static T Default() {
    return T(0);
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<Int64>(object, key, missing, target);
  }
};

// A boolean; read by GetBoolFromVariant. Missing: false.
struct Bool : ScalarKind {
  template <class Out>
  static void Write(Out& out, const char* key, bool value) {
    out.Bool(key, value);
  }
  template <class T>
  static T Decode(const std::any& value) {
    return GetBoolFromVariant(value);
  }
  template <class T>
  static T Default() {
    return false;
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<Bool>(object, key, missing, target);
  }
};

// A floating value, widened exactly; read from any number kind. A null (the text of a NaN or
// an infinity) counts as missing. Missing: 0.
struct Float : ScalarKind {
  static bool Absent(const std::any& value) { return IsAbsentFloat(value); }
  template <class Out>
  static void Write(Out& out, const char* key, float value) {
    out.Float(key, value);
  }
  template <class T>
  static T Decode(const std::any& value) {
    return Absent(value) ? 0.0f : GetFloatFromVariant(value);
  }
  template <class T>
  static T Default() {
    return 0.0f;
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<Float>(object, key, missing, target);
  }
};

// UTF-8 text. Missing: empty.
struct String : ScalarKind {
  template <class Out>
  static void Write(Out& out, const char* key, const kivcore::UTF16String& value) {
    out.String(key, value);
  }
  template <class T>
  static T Decode(const std::any& value) {
    return GetStringFromVariant(value);
  }
  template <class T>
  static T Default() {
    return T();
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    detail::ReadScalar<String>(object, key, missing, target);
  }
};

// ---- Walking a form ----

template <class Form>
inline constexpr std::size_t kMemberCount = std::tuple_size_v<std::remove_cvref_t<decltype(Form::kMembers)>>;

namespace detail {

template <class Form, class Visit>
constexpr void ForEachMember(Visit&& visit) {
  std::apply([&](const auto&... row) { (visit(row), ...); }, Form::kMembers);
}

template <class Form>
constexpr std::array<std::string_view, kMemberCount<Form>> Keys() {
  return std::apply([](const auto&... row) { return std::array<std::string_view, kMemberCount<Form>>{row.key...}; },
                    Form::kMembers);
}

// The rows in ascending key order, the order text is written in.
template <class Form>
constexpr std::array<std::size_t, kMemberCount<Form>> KeyOrder() {
  const auto keys = Keys<Form>();
  std::array<std::size_t, kMemberCount<Form>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

template <class Form>
constexpr bool KeysAreUnique() {
  const auto keys = Keys<Form>();
  const auto order = KeyOrder<Form>();
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (keys[order[i - 1]] == keys[order[i]]) return false;
  }
  return true;
}

template <class Row>
using KindOf = typename Row::KindType;

template <class Kind>
concept WriteOnlyKind = Kind::kWriteOnly;

}  // namespace detail

// Writes the members of `fields` in key order (which text needs; a tree does not mind).
template <class Form, class Out>
void WriteMembers(Out& out, const typename Form::Fields& fields) {
  static_assert(detail::KeysAreUnique<Form>(), "a key stands twice in one form");
  static constexpr auto kOrder = detail::KeyOrder<Form>();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          const auto& row = std::get<kOrder[I]>(Form::kMembers);
          detail::KindOf<std::remove_cvref_t<decltype(row)>>::Write(out, row.key, row.Get(fields));
        }(),
        ...);
  }(std::make_index_sequence<kMemberCount<Form>>{});
}

// Reads one row into `fields`.
template <class Row>
void ReadMember(const std::any& object, const Row& row, typename Row::OwnerType& fields, Missing missing) {
  using Kind = detail::KindOf<Row>;
  if constexpr (!detail::WriteOnlyKind<Kind>) {
    if constexpr (requires { row.Ref(fields); }) {
      Kind::Read(object, row.key, missing, row.Ref(fields));
    } else {
      typename Row::ValueType value = row.Get(fields);
      Kind::Read(object, row.key, missing, value);
      row.Set(fields, std::move(value));
    }
  }
}

// Reads the rows the version has, in table order. `object` must be an object (else
// std::bad_any_cast).
template <class Form>
void ReadMembers(const std::any& object, typename Form::Fields& fields, Missing missing,
                 std::uint32_t version = kAnyVersion) {
  RequireObject(object);
  detail::ForEachMember<Form>([&](const auto& row) {
    if (version >= row.since) ReadMember(object, row, fields, missing);
  });
}

// The row index of a key the readers read; -1 for none.
template <class Form>
int FindMember(std::string_view key) {
  static constexpr auto kKeys = detail::Keys<Form>();
  static constexpr auto kReadable = std::apply(
      [](const auto&... row) {
        return std::array<bool, kMemberCount<Form>>{
            !detail::WriteOnlyKind<detail::KindOf<std::remove_cvref_t<decltype(row)>>>...};
      },
      Form::kMembers);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kReadable[i] && kKeys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// Calls `visit(row)` with the row of that index.
template <class Form, class Visit>
void VisitMember(int index, Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((index == int(I) ? (visit(std::get<I>(Form::kMembers)), true) : false) || ...);
  }(std::make_index_sequence<kMemberCount<Form>>{});
}

// ---- Nested kinds ----

// A member written but never read back.
template <class Kind>
struct WriteOnly {
  static constexpr bool kScalar = false;
  static constexpr bool kWriteOnly = true;
  template <class Out, class T>
  static void Write(Out& out, const char* key, const T& value) {
    Kind::Write(out, key, value);
  }
};

// A nested object of another form. Its members read over the form's fresh fields, whose
// initial values are so what a missing member reads as.
template <class Form>
struct Object {
  static constexpr bool kScalar = false;
  template <class Out>
  static void Write(Out& out, const char* key, const typename Form::Value& value) {
    out.Object(key, [&](Out& inner) { WriteMembers<Form>(inner, Form::Of(value)); });
  }
  template <class T>
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
    if (value) {
      typename Form::Fields fields{};
      ReadMembers<Form>(*value, fields, Missing::kKeep);
      target = Form::Make(fields);
    } else if (missing == Missing::kDefault) {
      target = Form::Missing();
    }
  }
};

// A member that must be present and an array of objects of another form, kept as a container
// of shared model objects; null elements are not written.
template <class Form>
struct Array {
  static constexpr bool kScalar = false;
  template <class Out, class Container>
  static void Write(Out& out, const char* key, const Container& elements) {
    out.ObjectArray(key, elements,
                    [](Out& inner, const typename Form::Value& element) { WriteMembers<Form>(inner, Form::Of(element)); });
  }
  template <class Container>
  static void Read(const std::any& object, const char* key, Missing, Container& target) {
    const kivcore::serialization::JSONValuePtr value = kivcore::serialization::GetVariantInObject(object, key);
    const auto* array = value ? std::any_cast<kivcore::serialization::JSONArray>(value.get()) : nullptr;
    if (!array) throw std::runtime_error(std::string("\"") + key + "\" missing or not an array");
    target.clear();
    for (const kivcore::serialization::JSONValuePtr& element : *array) {
      // A null element fails like a refused kind.
      if (!element) throw std::bad_any_cast();
      typename Form::Fields fields{};
      ReadMembers<Form>(*element, fields, Missing::kKeep);
      target.push_back(Form::Make(fields));
    }
  }
};

// ---- The small value objects ----

struct ColorForm {
  using Value = CaptioningColor;
  struct Fields {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
  };
  static constexpr auto kMembers = std::tuple{Field<Float>("red", &Fields::red), Field<Float>("green", &Fields::green),
                                              Field<Float>("blue", &Fields::blue),
                                              Field<Float>("alpha", &Fields::alpha)};
  static Fields Of(const Value& c) { return {c.Red(), c.Green(), c.Blue(), c.Alpha()}; }
  static Value Make(const Fields& f) { return CaptioningColor(f.red, f.green, f.blue, f.alpha); }
  static Value Missing() { return kCaptioningColor_White; }
};

struct RectForm {
  using Value = FloatRect;
  using Fields = FloatRect;
  static constexpr auto kMembers = std::tuple{Field<Float>("left", &Fields::left), Field<Float>("top", &Fields::top),
                                              Field<Float>("width", &Fields::width),
                                              Field<Float>("height", &Fields::height)};
  static const Fields& Of(const Value& rect) { return rect; }
  static Value Make(const Fields& rect) { return rect; }
  static Value Missing() { return FloatRect(0.0f, 0.0f, 0.0f, 0.0f); }
};

struct RationalForm {
  using Value = boost::rational<int>;
  struct Fields {
    int numerator = 0;
    int denominator = 0;
  };
  static constexpr auto kMembers =
      std::tuple{Field<Int>("numerator", &Fields::numerator), Field<Int>("denominator", &Fields::denominator)};
  static Fields Of(const Value& value) { return {value.numerator(), value.denominator()}; }
  // Checked construction: the fraction type itself traps on INT_MIN paired with -1.
  static Value Make(const Fields& f) { return MakeCheckedRational(f.numerator, f.denominator); }
  static Value Missing() { return Value(0); }
};

struct PositionForm {
  using Value = Position;
  struct Fields {
    boost::rational<int> x{0};
    boost::rational<int> y{0};
  };
  static constexpr auto kMembers =
      std::tuple{Field<Object<RationalForm>>("mX", &Fields::x), Field<Object<RationalForm>>("mY", &Fields::y)};
  static Fields Of(const Value& position) { return {position.GetX(), position.GetY()}; }
  static Value Make(const Fields& f) { return Position(f.x, f.y); }
  static Value Missing() { return Position(); }
};

struct FrameRateForm {
  using Value = kivmediatypes::FrameRate;
  struct Fields {
    std::int64_t ticks = 0;
  };
  static constexpr auto kMembers = std::tuple{Field<Int64>("ticksperframe", &Fields::ticks)};
  static Fields Of(const Value& rate) { return {rate.GetTicksPerFrame()}; }
  // A negative duration is as meaningless as 0 and would reach frame arithmetic.
  static Value Make(const Fields& f) { return f.ticks <= 0 ? kivmediatypes::kFrameRate_Unset : Value(f.ticks); }
  static Value Missing() { return kivmediatypes::kFrameRate_Unset; }
};

struct PixelAspectRatioForm {
  using Value = kivmediatypes::PixelAspectRatio;
  struct Fields {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
  };
  static constexpr auto kMembers =
      std::tuple{Field<UInt>("numerator", &Fields::numerator), Field<UInt>("denominator", &Fields::denominator)};
  static Fields Of(const Value& par) { return {par.GetNumerator(), par.GetDenominator()}; }
  static Value Make(const Fields& f) { return Value(f.numerator, f.denominator); }
  static Value Missing() { return Value(); }
};

struct TickTimeForm {
  using Value = kivmediatypes::TickTime;
  struct Fields {
    std::int64_t ticks = 0;
  };
  static constexpr auto kMembers = std::tuple{Field<Int64>("ticks", &Fields::ticks)};
  static Fields Of(const Value& time) { return {time.GetTicks()}; }
  static Value Make(const Fields& f) { return Value(f.ticks); }
  static Value Missing() { return Value(0); }
};

// A member written only when it holds something (a pointer that is not null).
template <class Kind>
struct IfSet : Kind {
  template <class Out, class T>
  static void Write(Out& out, const char* key, const T& value) {
    if (value) Kind::Write(out, key, value);
  }
};

// A member whose tree an outside function makes and reads: the shared settings objects.
template <class T, std::any (*ToJSON)(const T&), T (*FromJSON)(const std::any& object, const char* key)>
struct TreeOf {
  static constexpr bool kScalar = false;
  template <class Out>
  static void Write(Out& out, const char* key, const T& value) {
    out.Tree(key, ToJSON(value));
  }
  static void Read(const std::any& object, const char* key, Missing missing, T& target) {
    if (missing == Missing::kKeep && !kivcore::serialization::ObjectHasProperty(object, key, false)) return;
    target = FromJSON(object, key);
  }
};

}  // namespace kivcaptioning::json
