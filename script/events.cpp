/*
 * Calls page functions by name and manages the roots of script objects, fetching the script host
 * on each call and doing nothing when there is none. The event templates get the handler's name
 * from HandlerName, and FireEvent takes `this` from ScriptObjectOf, before both reach
 * CallPageFunction.
 */
#include "script/events.h"

#include <string>

#include "host/document/luwidget.h"
#include "host/js/javascript.h"
#include "host/js/jsold.h"

namespace fettle {

bool CallPageFunction(const CString& name, JSObject* thisObj, const char* format, const lumen::ScriptArg* values,
                      std::size_t count, bool wide) {
  CJavaScript* js = GetJavaScript();
  if (name.IsEmpty() || !js) return false;
  // Rooted because the collector may run while the page function does; the value is dropped on
  // return.
  JS::RootedValue result(js->GetJsContext());
  return js->CallFunctionArgs(name.str(), thisObj, result.address(), format ? format : "", values, count, wide);
}

namespace detail {

CString HandlerName(CLuWidget* widget, const char16_t* attribute) { return widget->Get(attribute); }

JSObject* ScriptObjectOf(CLuWidget* widget) { return widget ? widget->scriptObject : nullptr; }

// Format letters are ASCII; anything else matches no value.
std::string NarrowLetters(const char16_t* format) {
  std::string out;
  for (const char16_t* p = format; p && *p; ++p) out += *p < 0x80 ? char(*p) : '?';
  return out;
}

}  // namespace detail

bool RootObject(JSObject** slot) {
  CJavaScript* js = GetJavaScript();
  return js && js->AddRoot(slot);
}

void UnrootObject(JSObject** slot) {
  if (CJavaScript* js = GetJavaScript()) js->RemoveRoot(slot);
}

void UnrootScriptObject(CLuWidget* widget) {
  if (widget && widget->scriptObject) UnrootObject(&widget->scriptObject);
}

}  // namespace fettle
