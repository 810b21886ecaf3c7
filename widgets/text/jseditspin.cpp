// The script class JSEditSpin and the call of its `onchange` handler.

#include "host/js/jsold.h"
#include "script/diaglog.h"
#include "script/methods.h"
#include "widgets/text/editspin.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSEditSpin{"JSEditSpin"};

// (show, text, title): only a first argument of true makes the text and title temporary.
JSBool EditSpinShowToolTip(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* w = fettle::WidgetOf<CLuEditSpin>(obj, kJSEditSpin);
  if (!w) return true;
  // Only a real boolean true counts: a first argument of 1 or "true" leaves temporary false.
  const bool temporary = argc > 0 && argv[0].isBoolean() && argv[0].toBoolean();
  CString text, title;
  // Text and title are read independently and only for a temporary tip. One that is absent or does
  // not convert is passed as null, so ShowToolTip can tell it from an empty string.
  const bool hasText = temporary && argc > 1 && fettle::ArgString(cx, argc, argv, 1, text);
  const bool hasTitle = temporary && argc > 2 && fettle::ArgString(cx, argc, argv, 2, title);
  w->ShowToolTip(temporary, hasText ? &text : nullptr, hasTitle ? &title : nullptr);
  return true;
}

// Unlike the JSEdit methods that raise an error on a wrong count, this one logs a bad call and
// returns true, so the script goes on and the read-only state is unchanged.
JSBool EditSpinSetReadOnly(JSContext*, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* w = fettle::WidgetOf<CLuEditSpin>(obj, kJSEditSpin);
  if (!w) {
    fettle::DiagLogBadCall();
    return true;
  }
  if (argc != 1) {
    fettle::DiagLogBadCall();
    return true;
  }
  if (!argv[0].isBoolean()) {
    fettle::DiagLogBadCall();
    return true;
  }
  w->ApplyReadOnly(argv[0].toBoolean());
  return true;
}

using M = fettle::Methods<kJSEditSpin>;

// The two range setters end in CNumericEdit::SetRange, so they can move the value as well: with
// value 80, SetMaxValue(50) asks SetPos for 50.
const JSFunctionSpec kMethods[] = {
    M::Row<Exactly<fettle::arg::DirectInt>, &CLuEditSpin::ScriptSetValue>("SetValue", 1),
    M::Row<AtLeast<>, &CLuEditSpin::ScriptGetValue>("GetValue", 1),
    M::Row<Exactly<fettle::arg::DirectInt>, &CLuEditSpin::ScriptSetMax>("SetMaxValue", 1),
    M::Row<Exactly<fettle::arg::DirectInt>, &CLuEditSpin::ScriptSetMin>("SetMinValue", 1),
    M::Row<AtLeast<>, &CLuEditSpin::ScriptGetMin>("GetMin", 0),
    M::Row<AtLeast<>, &CLuEditSpin::ScriptGetMax>("GetMax", 0),
    fettle::Irregular<EditSpinShowToolTip>("ShowToolTip", 3),
    fettle::Irregular<EditSpinSetReadOnly>("SetReadOnly", 1),
    JS_FS_END,
};

}  // namespace

// False means "no answer" and leaves out untouched: no handler name, no script host, no such
// global function, a failed call, or a result that is not an integer.
bool fettle::CallEditSpinChange(const CString& name, int proposed, int current, int& out) {
  CJavaScript* js = GetJavaScript();
  if (name.IsEmpty() || !js) return false;
  const std::u16string n = name.str();
  if (!js->HasGlobal(n.c_str())) return false;
  JSContext* cx = js->GetJsContext();
  // The items and the array are rooted because creating the array can start a garbage collection.
  JS::RootedValueArray<4> items(cx);
  items[0].setInt32(4);
  items[1].setNull();
  items[2].setInt32(proposed);
  items[3].setInt32(current);
  JS::RootedObject array(cx, JS::NewArrayObject(cx, items));
  if (!array) {
    lumen::detail::ReportAndClear(cx);
    return false;
  }
  // Through the script host's call, so the watchdog stops a handler that
  // never returns and its errors are reported like any event's.
  JS::RootedValue result(cx);
  JSObject* arg = array;
  if (!js->CallFunctionW(n.c_str(), nullptr, result.address(), u"o", arg)) return false;
  if (result.isInt32()) {
    out = result.toInt32();
    return true;
  }
  // The engine may hold a whole number as a double, so 5.0 is accepted as 5, while 5.5 fails the
  // comparison with its truncated value and counts as no answer.
  if (result.isDouble()) {
    const double d = result.toDouble();
    if (d == double(int(d)) && d >= -2147483648.0 && d <= 2147483647.0) {
      out = int(d);
      return true;
    }
  }
  // Anything else, such as undefined, a boolean or the string "5", is not converted.
  return false;
}

int CLuEditSpin::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSEditSpin, kMethods);
  return 0;
}

void fettle::RegisterJSEditSpin() { RegisterClass(kJSEditSpin, &Construct<CLuEditSpin, kJSEditSpin>, kMethods, true); }
