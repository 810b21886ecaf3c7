// The drop target's one call into the engine: a page function given every
// dropped path at once, as one array.
#include "host/js/jsold.h"
#include "widgets/kit/droptarget.h"

bool fettle::CallWithPathArray(const CString& name, const std::vector<CString>& paths) {
  CJavaScript* js = GetJavaScript();
  if (name.IsEmpty() || !js) return false;
  // A name that is no function takes nothing.
  const std::u16string n = name.str();
  if (!js->HasGlobal(n.c_str())) return false;
  JSContext* cx = js->GetJsContext();
  JS::RootedObject array(cx, JS::NewArrayObject(cx, paths.size()));
  if (!array) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::u16string& p = paths[i].str();
    JS::RootedString s(cx, JS_NewUCStringCopyN(cx, p.data(), p.size()));
    if (!s || !JS_SetElement(cx, array, uint32_t(i), s)) {
      lumen::detail::ReportAndClear(cx);
      return false;
    }
  }
  // Through the script host's call, so the watchdog stops a handler that
  // never returns and its errors are reported like any event's.
  JSObject* arg = array;
  return js->CallFunctionW(n.c_str(), nullptr, nullptr, u"o", arg);
}
