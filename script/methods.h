// Typed script methods. A method's argument rule is declared once, in the
// class's method table, and names the member that does the work:
//
//   fettle::Method<kJSButton, Exactly<arg::Text>, &CLuButton::SetLabel>("SetText", 1)
//
// reads "does nothing unless called with exactly one argument, converted
// to a string, then calls SetLabel". The adapter finds the widget behind
// `this` (nothing happens without one), checks the count, converts the
// arguments in order (nothing happens when one fails) and turns the
// member's result into the script's. The member's parameter types are
// checked against the rule at compile time, as message maps check handler
// signatures. A member may also be a free function taking the widget first.
#pragma once
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>

#include "script/binding.h"

namespace fettle {

// ---- argument kinds ---------------------------------------------------------------------------
// Each reads one argument into `type`; false when it cannot be converted.
namespace arg {

// Any value, converted to a string as the script would.
struct Text {
  using type = CString;
  static bool Read(JSContext* cx, const JS::Value& v, CString& out);
};
// Only a string value.
struct String {
  using type = CString;
  static bool Read(JSContext* cx, const JS::Value& v, CString& out);
};
// Any value, converted to a 32-bit integer.
struct Int {
  using type = int;
  static bool Read(JSContext* cx, const JS::Value& v, int& out);
};
// Only an integral number, read without conversion.
struct DirectInt {
  using type = int;
  static bool Read(JSContext*, const JS::Value& v, int& out) { return ::DirectInt(v, out); }
};
// TruthOfValue of any value.
struct Truth {
  using type = bool;
  static bool Read(JSContext*, const JS::Value& v, bool& out) {
    out = TruthOfValue(v);
    return true;
  }
};
// True only for the boolean true; anything else is false.
struct Bool {
  using type = bool;
  static bool Read(JSContext*, const JS::Value& v, bool& out) {
    out = v.isBoolean() && v.toBoolean();
    return true;
  }
};
// A boolean's value, or true for the string "true"; anything else is false.
struct Flag {
  using type = bool;
  static bool Read(JSContext* cx, const JS::Value& v, bool& out);
};
// An object of `Record` that still carries its W.
template <class W, const ScriptClass& Record>
struct Widget {
  using type = W*;
  static bool Read(JSContext* cx, const JS::Value& v, W*& out) {
    out = ArgWidget<W>(cx, 1, &v, 0, Record);
    return out != nullptr;
  }
};

}  // namespace arg

// ---- count rules --------------------------------------------------------------------------------

// Nothing happens unless exactly sizeof...(K) arguments are given.
template <class... K> struct Exactly {
  static constexpr bool CountOk(unsigned argc) { return argc == sizeof...(K); }
};
// Nothing happens with fewer; further arguments are ignored.
template <class... K> struct AtLeast {
  static constexpr bool CountOk(unsigned argc) { return argc >= sizeof...(K); }
};

namespace detail {

template <class M> struct MemberTraits;
template <class R, class W, class... P> struct MemberTraits<R (W::*)(P...)> {
  using Widget = W;
  using Result = R;
  using Params = std::tuple<std::decay_t<P>...>;
};
template <class R, class W, class... P> struct MemberTraits<R (W::*)(P...) const> : MemberTraits<R (W::*)(P...)> {};
template <class R, class W, class... P> struct MemberTraits<R (*)(W&, P...)> {
  using Widget = W;
  using Result = R;
  using Params = std::tuple<std::decay_t<P>...>;
};

template <class Rule> struct RuleKinds;
template <class... K> struct RuleKinds<Exactly<K...>> { using type = std::tuple<K...>; };
template <class... K> struct RuleKinds<AtLeast<K...>> { using type = std::tuple<K...>; };

template <class Tuple> struct ValuesOf;
template <class... K> struct ValuesOf<std::tuple<K...>> { using type = std::tuple<typename K::type...>; };

template <class Kinds, std::size_t... I>
bool ReadAll([[maybe_unused]] JSContext* cx, const JS::Value* argv, typename ValuesOf<Kinds>::type& out, std::index_sequence<I...>) {
  return (std::tuple_element_t<I, Kinds>::Read(cx, argv[I], std::get<I>(out)) && ...);
}

template <class R> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class R> void SetResult(JSContext* cx, JS::Value* rval, const R& r) {
  if constexpr (IsOptional<R>::value) {
    if (r) SetResult(cx, rval, *r);  // nothing: the result stays undefined
  } else if constexpr (std::is_same_v<R, bool>) ResultBool(rval, r);
  else if constexpr (std::is_same_v<R, int>) ResultInt(rval, r);
  else if constexpr (std::is_same_v<R, CString>) ResultString(cx, rval, r);
  else static_assert(sizeof(R) == 0, "a script method returns nothing, a bool, an int, a CString or an optional one");
}

template <const ScriptClass& Record, class Rule, auto Member>
JSBool Call(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  using Traits = MemberTraits<decltype(Member)>;
  using W = typename Traits::Widget;
  using Kinds = typename RuleKinds<Rule>::type;
  using Values = typename ValuesOf<Kinds>::type;
  static_assert(std::is_same_v<Values, typename Traits::Params>,
                "the member's parameters do not match the rule's argument kinds");
  W* w = WidgetOf<W>(obj, Record);
  if (!w || !Rule::CountOk(argc)) return true;
  Values values;
  if (!ReadAll<Kinds>(cx, argv, values, std::make_index_sequence<std::tuple_size_v<Kinds>>{})) return true;
  auto invoke = [&](auto&... v) -> decltype(auto) {
    if constexpr (std::is_member_function_pointer_v<decltype(Member)>) return (w->*Member)(v...);
    else return Member(*w, v...);
  };
  if constexpr (std::is_void_v<typename Traits::Result>) {
    std::apply(invoke, values);
  } else {
    SetResult(cx, rval, std::apply(invoke, values));
  }
  return true;
}

}  // namespace detail

// One row of a method table.
template <const ScriptClass& Record, class Rule, auto Member>
constexpr JSFunctionSpec Method(const char* name, std::uint16_t nargs) {
  return JS_FN(name, (::Native<detail::Call<Record, Rule, Member>>), nargs, 0);
}

// The rows of one class's table, so each row names only its rule and member:
//   using M = fettle::Methods<kJSButton>;
//   M::Row<Exactly<arg::Text>, &CLuButton::SetLabel>("SetText", 1)
template <const ScriptClass& Record> struct Methods {
  template <class Rule, auto Member> static constexpr JSFunctionSpec Row(const char* name, std::uint16_t nargs) {
    return Method<Record, Rule, Member>(name, nargs);
  }
};

// A hand-written native's row, for methods whose rule is irregular.
template <OldNative F> constexpr JSFunctionSpec Irregular(const char* name, std::uint16_t nargs) {
  return JS_FN(name, ::Native<F>, nargs, 0);
}

}  // namespace fettle
