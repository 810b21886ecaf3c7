// The drop target's one call into the engine: a page function given every
// dropped path at once, as one array.
#include <cstdio>

#include "host/js/jsold.h"
#include "widgets/kit/droptarget.h"

bool fettle::CallWithPathArray(const CString& name, const std::vector<CString>& paths) {
  CJavaScript* js = GetJavaScript();
  if (name.IsEmpty() || !js) return false;
  JSContext* cx = js->GetJsContext();
  JS::RootedObject global(cx, js->GetGlobalObject());
  if (!global) return false;
  const std::u16string n = name.str();
  JS::RootedValue fn(cx);
  if (!JS_GetUCProperty(cx, global, n.data(), n.size(), &fn)) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return false;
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
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*array);
  JS::RootedValue result(cx);
  if (!JS::Call(cx, global, fn, args, &result)) {
    std::fprintf(stderr, "script: drop handler %s failed\n", platform::Utf16ToUtf8(n).c_str());
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  return true;
}
