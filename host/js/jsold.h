// The engine calls the widget bindings are written against, in the shape
// of the classic JSAPI (raw object pointers, value vectors, natives with a
// separate result slot), mapped onto mozjs-102. This is the one place that
// knows both shapes; binding code includes this header and reads like the
// classic API.
//
// Rooting: argv and rval of a Native<> call are engine-rooted slots (the
// call's own frame), so values stored there are safe across allocations.
// A JS::Value kept in any other local is not rooted: use it right away.
#pragma once
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CallArgs.h>
#include <js/CharacterEncoding.h>
#include <js/Class.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <js/String.h>
#include <js/Value.h>
#include <js/ValueArray.h>
#include <jsapi.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "host/js/javascript.h"

using JSBool = bool;

// --- private pointers (slot 0 of the widget classes) ---------------------

inline void* JS_GetPrivate(JSContext*, JSObject* obj) { return lumen::GetScriptPrivate(obj); }
inline bool JS_SetPrivate(JSContext*, JSObject* obj, void* p) { return lumen::SetScriptPrivate(obj, p); }

// --- failures inside a conversion ----------------------------------------
// A conversion that throws (a toString that throws, say) is reported like
// any script error and cleared: a widget method never raises an exception.
namespace lumen::detail {
inline void ReportAndClear(JSContext* cx) {
  if (!JS_IsExceptionPending(cx)) return;
  JS::RootedValue exn(cx);
  if (JS_GetPendingException(cx, &exn)) {
    JS_ClearPendingException(cx);
    JS::RootedString s(cx, JS::ToString(cx, exn));
    JS::UniqueChars text = s ? JS_EncodeStringToUTF8(cx, s) : nullptr;
    std::fprintf(stderr, "script: %s\n", text ? text.get() : "error in a conversion");
  }
  JS_ClearPendingException(cx);
}
}  // namespace lumen::detail

// --- conversions ----------------------------------------------------------

// Null when the value cannot be turned into a string.
inline JSString* JS_ValueToString(JSContext* cx, JS::Value v) {
  JS::RootedValue rv(cx, v);
  JSString* s = JS::ToString(cx, rv);
  if (!s) lumen::detail::ReportAndClear(cx);
  return s;
}

// A copy of the string's UTF-16 text. It owns its characters, so it stays
// valid after the JSString is collected (the classic call returned a
// pointer into the string instead). Null gives "".
inline std::u16string JS_GetStringChars(JSContext* cx, JSString* str) {
  if (!str) return {};
  std::u16string out(JS_GetStringLength(str), u'\0');
  if (!out.empty() && !JS_CopyStringChars(cx, mozilla::Range<char16_t>(out.data(), out.size()), str)) {
    lumen::detail::ReportAndClear(cx);
    return {};
  }
  return out;
}
inline std::u16string JS_GetStringChars(JSString* str) {
  CJavaScript* js = GetJavaScript();
  return js ? JS_GetStringChars(js->GetJsContext(), str) : std::u16string();
}

// A UTF-8 copy (the narrow text of this system).
inline std::string JS_GetStringBytes(JSContext* cx, JSString* str) {
  if (!str) return {};
  JS::RootedString rs(cx, str);
  JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, rs);
  if (!utf8) {
    lumen::detail::ReportAndClear(cx);
    return {};
  }
  return std::string(utf8.get());
}
inline std::string JS_GetStringBytes(JSString* str) {
  CJavaScript* js = GetJavaScript();
  return js ? JS_GetStringBytes(js->GetJsContext(), str) : std::string();
}

// The classic rounding conversion: the number rounded to the nearest
// integer; NaN, infinities and numbers outside the 32-bit range fail
// (false, *out = 0), as they did in the classic engine.
inline JSBool JS_ValueToInt32(JSContext* cx, JS::Value v, int32_t* out) {
  int32_t dummy = 0;
  if (!out) out = &dummy;
  *out = 0;
  if (v.isInt32()) {
    *out = v.toInt32();
    return true;
  }
  JS::RootedValue rv(cx, v);
  double d = 0;
  if (!JS::ToNumber(cx, rv, &d)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  if (!std::isfinite(d)) return false;
  d = std::floor(d + 0.5);
  if (d < -2147483648.0 || d > 2147483647.0) return false;
  *out = int32_t(d);
  return true;
}

// Objects as they are, primitives boxed, null and undefined give null.
inline JSBool JS_ValueToObject(JSContext* cx, JS::Value v, JSObject** out) {
  JSObject* dummy = nullptr;
  if (!out) out = &dummy;
  *out = nullptr;
  if (v.isObject()) {
    *out = &v.toObject();
    return true;
  }
  if (v.isNullOrUndefined()) return true;
  JS::RootedValue rv(cx, v);
  *out = JS::ToObject(cx, rv);
  if (!*out) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  return true;
}

// --- arrays ---------------------------------------------------------------

inline JSObject* JS_NewArrayObject(JSContext* cx, int length, JS::Value* vector = nullptr) {
  if (length < 0) length = 0;
  JS::RootedObject arr(cx, JS::NewArrayObject(cx, std::size_t(length)));
  if (!arr) {
    lumen::detail::ReportAndClear(cx);
    return nullptr;
  }
  for (int i = 0; vector && i < length; ++i) {
    JS::RootedValue v(cx, vector[i]);
    if (!JS_SetElement(cx, arr, uint32_t(i), v)) {
      lumen::detail::ReportAndClear(cx);
      return nullptr;
    }
  }
  return arr;
}

inline JSBool JS_IsArrayObject(JSContext* cx, JSObject* obj) {
  if (!obj) return false;
  JS::RootedObject ro(cx, obj);
  bool isArray = false;
  if (!JS::IsArrayObject(cx, ro, &isArray)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  return isArray;
}

inline JSBool JS_GetArrayLength(JSContext* cx, JSObject* obj, uint32_t* length) {
  if (length) *length = 0;
  if (!obj || !length) return false;
  JS::RootedObject ro(cx, obj);
  if (!JS::GetArrayLength(cx, ro, length)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  return true;
}

inline JSBool JS_GetElement(JSContext* cx, JSObject* obj, int index, JS::Value* vp) {
  if (vp) vp->setUndefined();
  if (!obj || !vp || index < 0) return false;
  JS::RootedObject ro(cx, obj);
  JS::RootedValue v(cx);
  if (!JS_GetElement(cx, ro, uint32_t(index), &v)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  *vp = v;
  return true;
}

inline JSBool JS_SetElement(JSContext* cx, JSObject* obj, int index, JS::Value* vp) {
  if (!obj || !vp || index < 0) return false;
  JS::RootedObject ro(cx, obj);
  JS::RootedValue v(cx, *vp);
  if (!JS_SetElement(cx, ro, uint32_t(index), v)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  return true;
}

// --- calls by name --------------------------------------------------------

// Calls obj[name](argv...). A missing function gives false without a word;
// an error inside is reported on standard error and gives false.
inline JSBool JS_CallFunctionName(JSContext* cx, JSObject* obj, const char* name, unsigned argc, JS::Value* argv,
                                  JS::Value* rval) {
  if (rval) rval->setUndefined();
  if (!obj || !name) return false;
  JS::RootedObject ro(cx, obj);
  JS::RootedValue fval(cx);
  if (!JS_GetProperty(cx, ro, name, &fval)) {
    JS_ClearPendingException(cx);
    return false;
  }
  if (!fval.isObject() || !JS::IsCallable(&fval.toObject())) return false;
  JS::RootedValueVector args(cx);
  for (unsigned i = 0; i < argc; ++i)
    if (!args.append(argv[i])) {
      JS_ClearPendingException(cx);
      return false;
    }
  JS::RootedValue result(cx);
  if (!JS_CallFunctionValue(cx, ro, fval, args, &result)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  if (rval) *rval = result;
  return true;
}

// --- roots ----------------------------------------------------------------

inline JSBool JS_AddRoot(JSContext*, JSObject** slot) {
  CJavaScript* js = GetJavaScript();
  return js && js->AddRoot(slot);
}
inline JSBool JS_RemoveRoot(JSContext*, JSObject** slot) {
  if (CJavaScript* js = GetJavaScript()) js->RemoveRoot(slot);
  return true;
}

// --- reading arguments the classic way ------------------------------------

// The classic engine's boolean reading of a raw value. Its values were
// 32-bit words with a type tag in the low bits: integers odd (n << 1 | 1),
// objects tag 0 (null was the word 0), doubles tag 2, strings tag 4,
// booleans tag 6 with the truth in bit 3; undefined was the integer -2^30.
// The reading clears the three low bits and tests the rest:
//   true                      -> 8            true
//   false                     -> 0            false
//   null                      -> 0            false
//   integers 0, 1, 2, 3       -> 1,3,5,7 -> 0 false
//   integers >= 4, negative   -> non-zero     true
//   undefined (-2^30)         -> non-zero     true
//   objects, strings, doubles -> pointer      true (also "" and NaN)
// A number the classic engine held as an integer (an integral value in
// -2^30 .. 2^30-1, other than -0) follows the integer rule even when this
// engine holds it as a double; every other number was a double: true.
inline bool TruthOfValue(JS::Value v) {
  auto intRule = [](int64_t n) { return (((n << 1) | 1) & ~int64_t(7)) != 0; };
  constexpr int64_t kMin = -(int64_t(1) << 30), kMax = (int64_t(1) << 30) - 1;
  if (v.isBoolean()) return v.toBoolean();
  if (v.isNull()) return false;
  if (v.isInt32()) {
    int64_t n = v.toInt32();
    return (n < kMin || n > kMax) ? true : intRule(n);
  }
  if (v.isDouble()) {
    double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && d >= double(kMin) && d <= double(kMax) &&
        !(d == 0 && std::signbit(d)))
      return intRule(int64_t(d));
    return true;
  }
  return true;  // undefined, objects, strings, and what the classic engine never had
}

// The integer a value holds, read without conversion: false (and out
// unchanged) when the value is not an integer.
inline bool DirectInt(JS::Value v, int& out) {
  if (v.isInt32()) {
    out = v.toInt32();
    return true;
  }
  if (v.isDouble()) {
    double d = v.toDouble();
    if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d))) {
      out = int(d);
      return true;
    }
  }
  return false;
}

// --- results --------------------------------------------------------------

inline JS::Value INT_TO_JSVAL(int n) { return JS::Int32Value(n); }
inline JS::Value BOOLEAN_TO_JSVAL(bool b) { return JS::BooleanValue(b); }
inline JS::Value STRING_TO_JSVAL(JSString* s) { return s ? JS::StringValue(s) : JS::NullValue(); }
inline JS::Value OBJECT_TO_JSVAL(JSObject* o) { return JS::ObjectOrNullValue(o); }
inline JS::Value JSVAL_VOID() { return JS::UndefinedValue(); }
inline JS::Value JSVAL_NULL() { return JS::NullValue(); }

// --- natives ----------------------------------------------------------------

// The classic native: this-object, argument count, argument vector and a
// result slot preset to undefined.
using OldNative = JSBool (*)(JSContext* cx, JSObject* thisObj, unsigned argc, JS::Value* argv, JS::Value* rval);

namespace lumen {
// True while a native adapted by Native<> runs for a `new` expression.
// Constructors read it through JS_IsConstructing.
inline thread_local bool t_constructing = false;
}  // namespace lumen

inline bool JS_IsConstructing(JSContext*) { return lumen::t_constructing; }

// Adapts a classic native to this engine's signature, for method tables:
//   JS_FN("SetText", Native<SetText>, 1, 0)
template <OldNative F> bool Native(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject self(cx);
  if (!args.isConstructing() && !args.computeThis(cx, &self)) return false;
  bool saved = lumen::t_constructing;
  lumen::t_constructing = args.isConstructing();
  args.rval().setUndefined();
  bool ok = F(cx, self, args.length(), args.array(), args.rval().address());
  lumen::t_constructing = saved;
  return ok;
}
