// The page's event handlers and script-object roots, as widget code sees
// them: no script engine headers (the script host's own header has none),
// so painting and behaviour code never compiles against the engine.
// Values follow the script host's format letters: 'i' an integer, 's' a
// text (UTF-16 in the wide calls, UTF-8 in FireEventA).
#pragma once
#include <cstddef>
#include <string>

#include "host/js/javascript.h"
#include "platform/base/cstring.h"

class CLuWidget;
class JSObject;

namespace fettle {

// Calls the page function `name` (nothing when empty) with `thisObj` as
// `this` (null: the global). False when it did not run: no such function,
// letters that do not match the values, or a throw (reported on standard
// error). The result is not examined.
bool CallPageFunction(const CString& name, JSObject* thisObj, const char* format, const lumen::ScriptArg* values,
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
  const lumen::ScriptArg values[] = {lumen::MakeScriptArg(a)..., lumen::ScriptArg{}};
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
  const lumen::ScriptArg values[] = {lumen::MakeScriptArg(a)..., lumen::ScriptArg{}};
  return CallPageFunction(detail::HandlerName(widget, attribute), thisObj, format ? format : "", values,
                          sizeof...(A), false);
}

}  // namespace fettle
