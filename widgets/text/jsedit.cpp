// The script class JSEdit.
#include "host/tools/lutools.h"
#include "script/methods.h"
#include "widgets/text/edit.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

// The method table, the widget lookup, the object creation and the registration must all name this
// same object; WidgetOf gets it to match a script object to its CLuEdit.
constinit const fettle::ScriptClass kJSEdit{"JSEdit"};

// The two methods that fail on a wrong argument count: the calling script
// ends with this error.
bool WrongCount(JSContext* cx, const char* method) {
  // Reporting an error and returning false is what ends the calling script; returning true from a
  // method lets it run on.
  JS_ReportErrorASCII(cx, "JSEdit.%s takes exactly one argument", method);
  return false;
}

// A script object with no widget behind it is ignored before the count is checked, so only a live
// widget raises the count error.
JSBool EditShowCaret(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuEdit* e = fettle::WidgetOf<CLuEdit>(obj, kJSEdit);
  if (!e) return true;
  if (argc != 1) return WrongCount(cx, "ShowCaret");
  int flag = 0;
  // caretFlag changes only when the argument converts; otherwise the old flag stays.
  if (fettle::ArgInt(cx, argc, argv, 0, flag)) e->caretFlag = flag;
  return true;
}

JSBool EditSetWndFocus(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuEdit* e = fettle::WidgetOf<CLuEdit>(obj, kJSEdit);
  if (!e) return true;
  if (argc != 1) return WrongCount(cx, "SetWndFocus");
  int all = 0;
  if (!fettle::ArgInt(cx, argc, argv, 0, all) || !e->GetSafeHwnd()) return true;
  e->SetFocus();
  // SetFocus runs focus handlers at once and they may destroy the window, so the handle is tested
  // again. EM_SETSEL from 0 to the text length selects everything.
  if (all && e->GetSafeHwnd()) e->SendMessage(EM_SETSEL, 0, LPARAM(e->GetWindowTextLength()));
  return true;
}

using M = fettle::Methods<kJSEdit>;

// The engine reads rows until JS_FS_END, so new methods go above it.
const JSFunctionSpec kMethods[] = {
    M::Row<Exactly<Text>, &CLuEdit::SetText>("SetText", 1),
    M::Row<AtLeast<>, &CLuEdit::Text>("GetText", 1),
    M::Row<AtLeast<Int, Int>, &CLuEdit::ScriptSetSel>("SetSel", 1),
    M::Row<Exactly<Text>, &CLuEdit::ScriptSetTextColor>("SetTextColor", 1),
    M::Row<Exactly<Text>, &CLuEdit::ScriptSetBackColor>("SetBackColor", 1),
    M::Row<Exactly<Text>, &CLuEdit::SetData>("SetData", 1),
    M::Row<AtLeast<>, &CLuEdit::GetData>("GetData", 0),
    fettle::Irregular<EditShowCaret>("ShowCaret", 0),
    fettle::Irregular<EditSetWndFocus>("SetWndFocus", 0),
    JS_FS_END,
};

}  // namespace

int CLuEdit::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSEdit, kMethods);
  return 0;
}

void fettle::RegisterJSEdit() { RegisterClass(kJSEdit, &Construct<CLuEdit, kJSEdit>, kMethods, true); }
