// The page's event handlers and script-object roots, as widget code sees
// them: no script engine headers, so painting and behaviour code never
// compiles against the engine.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/base/cstring.h"

class CLuWidget;
class JSObject;

namespace fettle {

// One value handed to a handler, matched against its format letter:
// 'i' an integer, 's' a text (UTF-16 in the wide calls, UTF-8 in FireEventA).
struct EventValue {
  enum Kind { kInt, kText16, kText8 } kind = kInt;
  int i = 0;
  const char16_t* text16 = nullptr;
  const char* text8 = nullptr;
};

template <class T> EventValue MakeEventValue(const T& v) {
  EventValue e;
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    e.i = static_cast<int>(v);
  } else if constexpr (std::is_convertible_v<const T&, const char16_t*>) {
    e.kind = EventValue::kText16;
    e.text16 = static_cast<const char16_t*>(v);
  } else {
    static_assert(std::is_convertible_v<const T&, const char*>, "an event value is an integer or a text");
    e.kind = EventValue::kText8;
    e.text8 = static_cast<const char*>(v);
  }
  return e;
}

// Calls the page function `name` (nothing when empty) with `thisObj` as
// `this` (null: the global). False when it did not run: no such function,
// letters that do not match the values, or a throw (reported on standard
// error). The result is not examined.
bool CallPageFunction(const CString& name, JSObject* thisObj, const char* format, const EventValue* values,
                      std::size_t count, bool wide);
inline bool CallPageFunction(const CString& name, JSObject* thisObj) {
  return CallPageFunction(name, thisObj, "", nullptr, 0, true);
}

// The handler's name is read from the widget's attribute now; empty means
// no handler.
template <class... A>
bool FireEventWithThis(CLuWidget* widget, JSObject* thisObj, const char16_t* attribute, const char16_t* format,
                       const A&... a);
// this = the widget's script object (null when it has none).
template <class... A>
bool FireEvent(CLuWidget* widget, const char16_t* attribute, const char16_t* format, const A&... a);
// The narrow spelling: name and format as UTF-8, 's' values UTF-8.
template <class... A>
bool FireEventA(CLuWidget* widget, JSObject* thisObj, const char16_t* attribute, const char* format, const A&... a);

// Keeps *slot from the collector until UnrootObject (false when it cannot).
bool RootObject(JSObject** slot);
void UnrootObject(JSObject** slot);
// Drops the root of the widget's script object (nothing without one).
void UnrootScriptObject(CLuWidget* widget);

// ---- implementation -----------------------------------------------------------------------------

namespace detail {
CString HandlerName(CLuWidget* widget, const char16_t* attribute);
JSObject* ScriptObjectOf(CLuWidget* widget);
std::string NarrowLetters(const char16_t* format);
}  // namespace detail

template <class... A>
bool FireEventWithThis(CLuWidget* widget, JSObject* thisObj, const char16_t* attribute, const char16_t* format,
                       const A&... a) {
  if (!widget) return false;
  const EventValue values[] = {MakeEventValue(a)..., EventValue{}};
  return CallPageFunction(detail::HandlerName(widget, attribute), thisObj, detail::NarrowLetters(format).c_str(),
                          values, sizeof...(A), true);
}

template <class... A>
bool FireEvent(CLuWidget* widget, const char16_t* attribute, const char16_t* format, const A&... a) {
  return FireEventWithThis(widget, detail::ScriptObjectOf(widget), attribute, format, a...);
}

template <class... A>
bool FireEventA(CLuWidget* widget, JSObject* thisObj, const char16_t* attribute, const char* format, const A&... a) {
  if (!widget) return false;
  const EventValue values[] = {MakeEventValue(a)..., EventValue{}};
  return CallPageFunction(detail::HandlerName(widget, attribute), thisObj, format ? format : "", values,
                          sizeof...(A), false);
}

}  // namespace fettle
