/*
 * Ties widgets to script objects: the object's private slot holds the widget, and the widget's
 * scriptObject points back. BindWidget sets the first link and CreateWidgetObject both, while the
 * finalizers clear them and the move hook follows the object's new address. The Arg functions
 * convert one script argument each, and most Read methods pass them a single value as a
 * one-element array.
 */
#include "script/binding.h"

#include "script/methods.h"

namespace fettle {

void FinalizeWidget(JS::GCContext*, JSObject* obj) {
  auto* widget = static_cast<CLuWidget*>(lumen::GetScriptPrivate(obj));
  // The link is cleared before the widget is deleted, so a lookup through the object during the
  // destructor finds no widget.
  lumen::SetScriptPrivate(obj, nullptr);
  if (!widget) return;
  if (widget->ownedByScript) {
    // The destructor may still look at scriptObject (to drop a root), so it
    // is left as it is until the widget is gone.
    delete widget;
    return;
  }
  // A host-owned widget lives on without its object: it must not reach the
  // freed object later (its destructor, its events).
  if (widget->scriptObject == obj) widget->scriptObject = nullptr;
}

void FinalizeKeepWidget(JS::GCContext*, JSObject* obj) {
  auto* widget = static_cast<CLuWidget*>(lumen::GetScriptPrivate(obj));
  lumen::SetScriptPrivate(obj, nullptr);
  if (widget && widget->scriptObject == obj) widget->scriptObject = nullptr;
}

std::size_t WidgetObjectMoved(JSObject* obj, JSObject* old) {
  if (auto* widget = static_cast<CLuWidget*>(lumen::GetScriptPrivate(obj)))
    if (widget->scriptObject == old) widget->scriptObject = obj;
  return 0;
}

JSObject* RegisterClass(const JSClass* record, JSNative ctor, const JSFunctionSpec* methods, bool withProtoParent) {
  CJavaScript* js = GetJavaScript();
  if (!js || !record) return nullptr;
  JSContext* cx = js->GetJsContext();
  // The root keeps the new object alive, and its address current, if the collector runs while the
  // class is being made.
  JS::RootedObject protoParent(cx);
  if (withProtoParent) {
    protoParent = js->NewObject(nullptr, widget_class, nullptr);
    if (!protoParent) return nullptr;
  }
  return js->AddClass(nullptr, protoParent, record, ctor, 0, nullptr, methods, nullptr, nullptr);
}

JSObject* BindWidget(JSObject* parentObj, const CString& id, const JSClass* record, const JSFunctionSpec* methods,
                     CLuWidget* widget) {
  CJavaScript* js = GetJavaScript();
  if (!js || !widget || id.IsEmpty()) return nullptr;
  JSObject* obj = js->AddObjectW(parentObj, id, record, nullptr, 0, methods, nullptr);
  if (obj) js->SetPrivate(obj, widget);
  return obj;
}

JSObject* CreateWidgetObject(CLuWidget* widget, const JSClass* record, const JSFunctionSpec* methods, bool rooted) {
  if (!widget || widget->id.IsEmpty()) return nullptr;
  JSObject* parentObj = widget->parent ? widget->parent->getScriptObject() : nullptr;
  // The result is stored even when it is null, so a failed bind also clears any earlier
  // scriptObject.
  widget->scriptObject = BindWidget(parentObj, widget->id, record, methods, widget);
  // The root is the address of the widget's own member, not of a copy, so it has to be removed
  // before the widget's memory goes.
  if (rooted && widget->scriptObject)
    if (CJavaScript* js = GetJavaScript()) js->AddRoot(&widget->scriptObject);
  return widget->scriptObject;
}


CLuWidget* WidgetOfValue(const JS::Value& v) {
  if (!v.isObject()) return nullptr;
  JSObject* o = &v.toObject();
  const JSClass* cls = JS::GetClass(o);
  const JSClassOps* ops = cls ? cls->cOps : nullptr;
  // The private pointer may be cast only when it is a CLuWidget. The finalize hook is the sign of
  // that, since both hooks here make the same cast.
  if (!ops || (ops->finalize != &FinalizeWidget && ops->finalize != &FinalizeKeepWidget)) return nullptr;
  return static_cast<CLuWidget*>(lumen::GetScriptPrivate(o));
}

bool ArgString(JSContext* cx, unsigned argc, const JS::Value* argv, unsigned i, CString& out) {
  if (i >= argc) return false;
  JSString* s = JS_ValueToString(cx, argv[i]);
  if (!s) return false;
  out = CString(JS_GetStringChars(cx, s));
  return true;
}

bool ArgInt(JSContext* cx, unsigned argc, const JS::Value* argv, unsigned i, int& out) {
  if (i >= argc) return false;
  int32_t n = 0;
  if (!JS_ValueToInt32(cx, argv[i], &n)) return false;
  out = n;
  return true;
}

bool ArgDirectInt(unsigned argc, const JS::Value* argv, unsigned i, int& out) {
  return i < argc && DirectInt(argv[i], out);
}

bool ArgBool(unsigned argc, const JS::Value* argv, unsigned i) { return i < argc && TruthOfValue(argv[i]); }

bool ResultString(JSContext* cx, JS::Value* rval, const CString& text) {
  JSString* s = JS_NewUCStringCopyZ(cx, text);
  if (!s) {
    // The pending exception is dropped, so a failed string does not throw into the script; rval
    // keeps its old value.
    JS_ClearPendingException(cx);
    return false;
  }
  if (rval) *rval = STRING_TO_JSVAL(s);
  return true;
}

}  // namespace fettle

namespace fettle::arg {

bool Text::Read(JSContext* cx, const JS::Value& v, CString& out) { return ArgString(cx, 1, &v, 0, out); }

bool String::Read(JSContext* cx, const JS::Value& v, CString& out) {
  return v.isString() && ArgString(cx, 1, &v, 0, out);
}

bool Int::Read(JSContext* cx, const JS::Value& v, int& out) { return ArgInt(cx, 1, &v, 0, out); }

bool Flag::Read(JSContext* cx, const JS::Value& v, bool& out) {
  if (v.isBoolean()) {
    out = v.toBoolean();
  } else {
    CString s;
    // Nothing is converted to a string first: the number 1 gives false, and so does an object.
    out = v.isString() && ArgString(cx, 1, &v, 0, s) && s == u"true";
  }
  return true;
}

}  // namespace fettle::arg
