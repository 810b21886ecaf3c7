// What every widget's script class shares: its class record, registration,
// the constructor and finalize hook, binding a host-made widget to an
// object, finding the widget behind `this`, argument and result helpers.
// Only script-class files include it; widget code uses script/events.h.
#pragma once
#include <new>

#include "host/document/luwidget.h"
#include "host/js/javascript.h"
#include "host/js/jsold.h"
#include "platform/base/cstring.h"
#include "script/events.h"

namespace fettle {

// Finalize hook shared by the widget classes: a script-owned widget is
// deleted with its object; a host-owned one only loses the object.
void FinalizeWidget(JS::GCContext* gcx, JSObject* obj);
// A finalize hook that leaves the widget alone (the classes whose
// script-made widgets are never freed by the script side).
void FinalizeKeepWidget(JS::GCContext* gcx, JSObject* obj);
// Keeps the widget's scriptObject right if the collector moves the object.
std::size_t WidgetObjectMoved(JSObject* obj, JSObject* old);

// One static record per script class. Constant-initialised, so it is
// complete before any code runs:
//   constinit const fettle::ScriptClass kJSButton{"JSButton"};
class ScriptClass {
 public:
  constexpr explicit ScriptClass(const char* name, JSFinalizeOp finalize = &FinalizeWidget)
      : ops_{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, finalize, nullptr, nullptr, nullptr},
        ext_{&WidgetObjectMoved},
        cls_{name, JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &ops_, nullptr, &ext_, nullptr} {}
  ScriptClass(const ScriptClass&) = delete;
  ScriptClass& operator=(const ScriptClass&) = delete;

  const JSClass* get() const { return &cls_; }
  operator const JSClass*() const { return &cls_; }
  const char* name() const { return cls_.name; }

 private:
  JSClassOps ops_;
  js::ClassExtension ext_;
  JSClass cls_;
};

// Registers a class on the page's global: with a prototype parent (a new
// object of the host's generic widget class) or without. The prototype, or
// null when the host is not running or the engine refused.
JSObject* RegisterClass(const JSClass* record, JSNative ctor, const JSFunctionSpec* methods, bool withProtoParent);

// Ties a widget the host made to a new object named `id` on `parentObj`.
// Null when the object cannot be defined.
JSObject* BindWidget(JSObject* parentObj, const CString& id, const JSClass* record, const JSFunctionSpec* methods,
                     CLuWidget* widget);

// The usual CreateScriptObject body: nothing without an id, else bind on the
// parent's object and keep the result in scriptObject; `rooted` also makes
// it a GC root (remove it in the destructor with UnrootScriptObject).
JSObject* CreateWidgetObject(CLuWidget* widget, const JSClass* record, const JSFunctionSpec* methods,
                             bool rooted = false);

// The widget behind `obj`: null when the object is not of `record` (or
// carries no widget any more, or the widget is not a W).
template <class W> W* WidgetOf(JSObject* obj, const JSClass* record) {
  if (!obj || !record || JS::GetClass(obj) != record) return nullptr;
  auto* base = static_cast<CLuWidget*>(lumen::GetScriptPrivate(obj));
  return base ? dynamic_cast<W*>(base) : nullptr;
}
template <class W> W* WidgetOf(JSContext*, JSObject* obj, const JSClass* record) {
  return WidgetOf<W>(obj, record);
}

// The constructor of a widget class:
//   RegisterClass(kJSButton, Construct<CLuButton, kJSButton>, kMethods, true)
// A plain call and `new` both give a new object with a new windowless
// widget owned by the object. Allocation failure: out-of-memory error,
// false, nothing touched. `attach` says whether the widget learns its object.
template <class W, const ScriptClass& Record, bool attach = true>
bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  CJavaScript* js = GetJavaScript();
  if (!js) return false;
  JS::RootedObject obj(cx, args.isConstructing() ? JS_NewObjectForConstructor(cx, Record.get(), args)
                                                  : js->NewObject(nullptr, Record.get(), nullptr));
  if (!obj) return false;
  W* widget = new (std::nothrow) W;
  if (!widget) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  CLuWidget* base = widget;
  base->ownedByScript = true;
  js->SetPrivate(obj, base);
  if constexpr (attach) base->setScriptObject(obj);
  args.rval().setObject(*obj);
  return true;
}

// The widget behind any widget class's object (the cross-widget lookup:
// a menu given to a button, say); null for anything else.
CLuWidget* WidgetOfValue(const JS::Value& v);

// --- arguments --------------------------------------------------------------
// Each gives false when the argument is missing or cannot be converted.

bool ArgString(JSContext* cx, unsigned argc, const JS::Value* argv, unsigned i, CString& out);
bool ArgInt(JSContext* cx, unsigned argc, const JS::Value* argv, unsigned i, int& out);
// The integer read without conversion (the classic tagged reading).
bool ArgDirectInt(unsigned argc, const JS::Value* argv, unsigned i, int& out);
// TruthOfValue of the argument; a missing argument is false.
bool ArgBool(unsigned argc, const JS::Value* argv, unsigned i);

// A widget passed as an argument: null unless it is an object of `record`
// that still carries its widget.
template <class W>
W* ArgWidget(JSContext* cx, unsigned argc, const JS::Value* argv, unsigned i, const JSClass* record) {
  if (i >= argc) return nullptr;
  JSObject* obj = nullptr;
  if (!JS_ValueToObject(cx, argv[i], &obj) || !obj) return nullptr;
  return WidgetOf<W>(obj, record);
}

// --- results ----------------------------------------------------------------

inline void ResultBool(JS::Value* rval, bool b) { if (rval) *rval = BOOLEAN_TO_JSVAL(b); }
inline void ResultInt(JS::Value* rval, int n) { if (rval) *rval = INT_TO_JSVAL(n); }
// False (and rval untouched) when the string cannot be made.
bool ResultString(JSContext* cx, JS::Value* rval, const CString& text);

}  // namespace fettle
