// The script class JSStatic.
#include "script/methods.h"
#include "widgets/buttons/jspopup.h"
#include "widgets/buttons/static.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

// Connects script calls on a static label to CLuStatic members through a table whose rows name the
// accepted arguments. PopWindow is the exception, a hand-written native. CreateScriptObject and
// the class registration share the table.
constinit const fettle::ScriptClass kJSStatic{"JSStatic"};

// Written as a plain native because PopWindowArg needs the raw argc and argv. It checks the count
// itself, so only the widget is tested here.
JSBool StaticPopWindow(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = fettle::WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  if (s) fettle::PopWindowArg(s, argc, argv);
  return true;
}

using M = fettle::Methods<kJSStatic>;

const JSFunctionSpec kMethods[] = {
    M::Row<Exactly<Text>, &CLuStatic::SetLabel>("SetText", 1),
    M::Row<Exactly<Text>, &CLuStatic::SetImage>("SetImage", 1),
    M::Row<Exactly<Text>, &CLuStatic::SetHBitmap>("SetHBitmap", 1),
    M::Row<Exactly<Text>, &CLuStatic::SetBKColor>("SetBKColor", 1),
    M::Row<AtLeast<Truth>, &CLuStatic::SetMultiLine>("SetMultiLine", 1),
    M::Row<AtLeast<>, &CLuStatic::ReSetFont>("ReSetFont", 0),
    M::Row<Exactly<Text>, &CLuStatic::SetFontColor>("SetFontColor", 0),
    fettle::Irregular<StaticPopWindow>("PopWindow", 0),
    JS_FS_END,
};

}  // namespace

int CLuStatic::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSStatic, kMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSStatic() { RegisterClass(kJSStatic, Construct<CLuStatic, kJSStatic>, kMethods, true); }
