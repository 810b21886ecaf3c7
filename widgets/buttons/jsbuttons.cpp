// The script classes JSButton, JSCheckBox and JSStatic.
#include <cstdlib>

#include "script/binding.h"
#include "script/diaglog.h"
#include "host/skin/lutools.h"
#include "host/skin/setting.h"
#include "widgets/buttons/buttons.h"
#if FETTLE_WIDGETS_MENU
#include <cstring>

#include "widgets/menu/menu.h"
#endif

namespace {

// Exposes the button, check box and static widgets to page script. Each native finds its widget
// through WidgetOf with the constant of its own script class, looks at its arguments, changes the
// widget and, in many cases, repaints it. The natives return true whatever happens, so a missing
// widget or a refused argument ends the call without reporting failure to the engine. Each method
// table is used twice, by CreateScriptObject for an existing widget and by the Register functions
// for the script class itself, so both routes offer the same methods.
constinit const fettle::ScriptClass kJSButton{"JSButton"};
constinit const fettle::ScriptClass kJSCheckBox{"JSCheckBox"};
constinit const fettle::ScriptClass kJSStatic{"JSStatic"};

using fettle::ArgString;
using fettle::WidgetOf;

// Skips a null widget and one without a window, so setters may run before the window exists.
// Invalidate only marks the area, so several setters in a row can share one WM_PAINT.
void Repaint(CWnd* w) {
  if (w && w->m_hWnd) w->Invalidate();
}

// ---- JSButton --------------------------------------------------------------------------------

JSBool ButtonSetText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  CString s;
  // The order of the tests matters: the widget and the count are settled first, and ArgString
  // converts the argument only when exactly one was passed.
  if (!b || argc != 1 || !ArgString(cx, argc, argv, 0, s)) return true;
  b->Put(u"label", s);
  // The label is taken from Get, not from s, so the field holds the value as the attribute lookup
  // returns it. That is why Put comes first.
  b->label = b->Get(u"label");
  // Without a skin strip the platform draws the window text.
  if (b->m_hWnd) b->SetWindowText(b->label);
  Repaint(b);
  return true;
}

JSBool ButtonSetTipText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  CString s;
  if (!b || argc != 1 || !ArgString(cx, argc, argv, 0, s)) return true;
  b->Put(u"tooltip-text", s);
  // As with the label, the attribute is stored first and the tooltip receives what Get returns for
  // it.
  b->UpdateTooltip(b->Get(u"tooltip-text"), TRUE);
  Repaint(b);
  return true;
}

JSBool ButtonSetImage(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  CString s;
  if (!b || argc != 1 || !ArgString(cx, argc, argv, 0, s)) return true;
  b->Put(u"image", s);
  // LoadSkin is not handed the path, so the attribute has to be stored before this call.
  b->LoadSkin(true, true);
  return true;
}

JSBool ButtonSetClickEvent(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  CString s;
  if (!b || argc != 1 || !ArgString(cx, argc, argv, 0, s)) return true;
  // The field and the attribute are kept in step. Nothing visible changes, so no repaint follows.
  b->onclickName = s;
  b->Put(u"onclick", s);
  return true;
}

JSBool ButtonSetEnable(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (!b) return true;
  // A call without arguments enables the button: SetEnable() and SetEnable(true) do the same, and
  // SetEnable(false) disables it.
  const bool on = argc == 0 ? true : TruthOfValue(argv[0]);
  // Both flags must change together, because GetEnable reports only this first one.
  b->enabled = on;
  b->buttonEnabled = on;
  Repaint(b);
  return true;
}

JSBool ButtonGetEnable(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  // Without a widget, rval stays as the caller set it.
  if (b) fettle::ResultBool(rval, b->enabled);
  return true;
}

JSBool ButtonReSetFont(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (!b) return true;
  b->InitFontObject(b->font);
  Repaint(b);
  return true;
}

JSBool ButtonSetIDOK(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  // An ID can be set only on an existing window; an earlier call has no effect and is not
  // remembered. IDOK is also the command ID a dialog receives for Enter when it has no default
  // button.
  if (b && b->m_hWnd) b->SetDlgCtrlID(IDOK);
  return true;
}

JSBool ButtonSetIDCancel(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  // IDCANCEL is also the command ID a dialog receives for the Escape key.
  if (b && b->m_hWnd) b->SetDlgCtrlID(IDCANCEL);
  return true;
}

JSBool ButtonSetFont(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  // The arguments are colour, bold, height, italic and underline, in that order. All after the
  // first are optional, and those left out keep the font's current setting: SetFont(c, true, 14)
  // changes colour, bold and height but not italic or underline. No arguments, no widget or a
  // colour that is not a string is logged as a bad call, while a button without a font returns
  // quietly.
  if (argc == 0) {
    fettle::DiagLogBadCall();
    return true;
  }
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (!b) {
    fettle::DiagLogBadCall();
    return true;
  }
  if (!b->font) return true;
  if (!argv[0].isString()) {
    fettle::DiagLogBadCall();
    return true;
  }
  CString colour;
  ArgString(cx, argc, argv, 0, colour);
  b->font->SetFontColor(CLuTools::ColorStrToRGB(colour));
  if (argc > 1) b->font->SetBold(TruthOfValue(argv[1]));
  int height = 0;
  // A third argument that ArgInt cannot convert leaves the height alone, and the later arguments
  // still apply.
  if (argc > 2 && fettle::ArgInt(cx, argc, argv, 2, height)) b->font->SetHeight(height);
  if (argc > 3) b->font->SetItalic(TruthOfValue(argv[3]));
  if (argc > 4) b->font->SetUnderline(TruthOfValue(argv[4]));
  Repaint(b);
  return true;
}

// The pop-up of PopWindow: a widget object whose widget has a window, not
// the anchor itself. Every widget object's private is its CLuWidget.
CLuWidget* PopupArg(JSContext* cx, unsigned argc, JS::Value* argv, CLuWidget* anchor) {
  // toObject is valid only on an object value, so the type is tested before the private is read.
  if (argc < 1 || !argv[0].isObject()) return nullptr;
  (void)cx;
  auto* w = static_cast<CLuWidget*>(lumen::GetScriptPrivate(&argv[0].toObject()));
  if (!w || w == anchor || !w->getwindow()) return nullptr;
  return w;
}

JSBool ButtonPopWindow(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (!b) return true;
  if (CLuWidget* pop = PopupArg(cx, argc, argv, b)) PlacePopupWindow(b, pop);
  return true;
}

// The menu of PopUpMenu: an object of the menu class that still carries its
// widget; anything else (a number, a cleared object, another widget) is null.
#if FETTLE_WIDGETS_MENU
CLuMenu* MenuArg(const JS::Value& v) {
  if (!v.isObject()) return nullptr;
  JSObject* o = &v.toObject();
  const JSClass* cls = JS::GetClass(o);
  // The class is matched by name before the private is read, and the dynamic_cast below then
  // confirms that the widget is a CLuMenu.
  if (!cls || !cls->name || std::strcmp(cls->name, "JSMenu") != 0) return nullptr;
  auto* w = static_cast<CLuWidget*>(lumen::GetScriptPrivate(o));
  return w ? dynamic_cast<CLuMenu*>(w) : nullptr;
}
#endif

// Opens below the button's left edge unless a screen point (x, y) is given.
JSBool ButtonPopUpMenu(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = WidgetOf<CLuButton>(cx, obj, kJSButton);
  // With FETTLE_WIDGETS_MENU off the method stays in the table and does nothing, so a page calling
  // it does not hit a missing function.
  if (!b || argc < 1) return true;
#if FETTLE_WIDGETS_MENU
  CLuMenu* menu = MenuArg(argv[0]);
  if (!menu) return true;
  // This point is in the parent's client coordinates. A button at left 10, top 20 with height 25
  // gives (12, 47), which ClientToScreen converts below.
  POINT p{b->left + 2, b->top + b->height + 2};
  // A point needs both coordinates, so PopUpMenu(menu, x) still opens below the button. Given
  // coordinates are used unconverted, and if either is not an integer no menu opens.
  if (argc >= 3) {
    int x = 0, y = 0;
    if (!fettle::ArgInt(cx, argc, argv, 1, x) || !fettle::ArgInt(cx, argc, argv, 2, y)) return true;
    p = POINT{x, y};
  } else {
    CWnd* parentWnd = b->parent ? static_cast<CWnd*>(b->parent->getwindow()) : nullptr;
    // Without a live parent window the offset cannot become a screen point, so no menu opens.
    if (!parentWnd || !::IsWindow(parentWnd->GetSafeHwnd())) return true;
    parentWnd->ClientToScreen(&p);
  }
  menu->Popup(&p);
#else
  (void)argv;
#endif
  return true;
}

// The number after each native is the function's reported length and limits nothing: SetFont is
// listed with 0 and reads up to five arguments. The natives check argc themselves. JS_FS_END marks
// the end of the table and must stay last.
const JSFunctionSpec kButtonMethods[] = {
    JS_FN("SetText", Native<ButtonSetText>, 1, 0),
    JS_FN("SetTipText", Native<ButtonSetTipText>, 1, 0),
    JS_FN("SetImage", Native<ButtonSetImage>, 1, 0),
    JS_FN("SetClickEvent", Native<ButtonSetClickEvent>, 1, 0),
    JS_FN("SetEnable", Native<ButtonSetEnable>, 0, 0),
    JS_FN("GetEnable", Native<ButtonGetEnable>, 0, 0),
    JS_FN("ReSetFont", Native<ButtonReSetFont>, 0, 0),
    JS_FN("SetIDOK", Native<ButtonSetIDOK>, 0, 0),
    JS_FN("SetIDCancel", Native<ButtonSetIDCancel>, 0, 0),
    JS_FN("SetFont", Native<ButtonSetFont>, 0, 0),
    JS_FN("PopWindow", Native<ButtonPopWindow>, 0, 0),
    JS_FN("PopUpMenu", Native<ButtonPopUpMenu>, 0, 0),
    JS_FS_END,
};

// ---- JSCheckBox ------------------------------------------------------------------------------

JSBool CheckGetCheck(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  auto* c = WidgetOf<CLuCheckBox>(cx, obj, kJSCheckBox);
  if (c) fettle::ResultBool(rval, c->GetCheck() != FALSE);
  return true;
}

JSBool CheckSetCheck(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* c = WidgetOf<CLuCheckBox>(cx, obj, kJSCheckBox);
  if (!c || argc != 1) return true;
  // Only boolean true and the exact string "true" check the box. SetCheck(1), SetCheck("True") and
  // SetCheck(null) all uncheck it, unlike the methods that use TruthOfValue.
  bool on = false;
  if (argv[0].isBoolean()) {
    on = argv[0].toBoolean();
  } else if (argv[0].isString()) {
    CString s;
    on = ArgString(cx, argc, argv, 0, s) && s == u"true";
  }
  c->SetCheck(on ? 1 : 0);
  return true;
}

JSBool CheckSetText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* c = WidgetOf<CLuCheckBox>(cx, obj, kJSCheckBox);
  CString s;
  // Only string values are taken; any other type leaves the text and the attribute unchanged.
  if (!c || argc != 1 || !argv[0].isString() || !ArgString(cx, argc, argv, 0, s)) return true;
  c->text = s;
  c->Put(u"label", s);
  return true;
}

const JSFunctionSpec kCheckMethods[] = {
    JS_FN("GetCheck", Native<CheckGetCheck>, 0, 0),
    JS_FN("SetCheck", Native<CheckSetCheck>, 1, 0),
    JS_FN("SetText", Native<CheckSetText>, 1, 0),
    JS_FS_END,
};

// ---- JSStatic ------------------------------------------------------------------------------------

JSBool StaticSetText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  CString t;
  if (!s || argc != 1 || !ArgString(cx, argc, argv, 0, t)) return true;
  s->Put(u"label", t);
  // RefreshLanguage reads the label back from the attribute and may resize the widget to fit it,
  // so it runs after Put and before DoLayout.
  s->RefreshLanguage();
  s->DoLayout();
  return true;
}

// A path is taken as given when it is absolute ("/..." here, or one with a
// drive colon as pages from the original platform write it).
JSBool StaticSetImage(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  CString path;
  if (!s || argc != 1 || !ArgString(cx, argc, argv, 0, path)) return true;
  // "img/a.png" has no colon and no leading slash, so the exe path is put in front; "C:\a.png" and
  // "/tmp/a.png" pass unchanged. The length test keeps path[0] from being read on an empty string.
  const bool absolute = path.Find(u':') >= 0 || (path.GetLength() > 0 && (path[0] == u'/' || path[0] == u'\\'));
  if (!absolute && g_Setting) path = g_Setting->getExePath() + u"/" + path;
  // This may change width and height when the label sizes itself to its picture, so the layout
  // follows it.
  s->SetPictureFile(path);
  s->DoLayout();
  Repaint(s);
  return true;
}

// Only a live bitmap handle of the handle table is taken; a number that
// names none leaves the label as it is.
JSBool StaticSetHBitmap(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  CString t;
  if (!s || argc != 1 || !ArgString(cx, argc, argv, 0, t)) return true;
  // Kept in a named variable because end points into its buffer after the conversion.
  const std::string digits = t.ToUtf8();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(digits.c_str(), &end, 10);
  if (digits.empty() || !end || *end != 0) return true;
  if (!s->SetPictureBitmap(reinterpret_cast<HBITMAP>(std::uintptr_t(v)))) return true;
  s->DoLayout();
  Repaint(s);
  return true;
}

JSBool StaticSetBKColor(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  CString c;
  if (!s || argc != 1 || !ArgString(cx, argc, argv, 0, c)) return true;
  s->Put(u"background-color", c);
  // Painting uses this parsed colour; the attribute keeps the text form.
  s->backColor = CLuTools::ColorStrToRGB(c);
  Repaint(s);
  return true;
}

JSBool StaticSetMultiLine(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  if (!s || argc < 1) return true;
  // Painting turns this back on when the text contains a line break, so false lasts only for text
  // without one.
  s->multiLine = TruthOfValue(argv[0]);
  Repaint(s);
  return true;
}

JSBool StaticReSetFont(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  if (!s) return true;
  s->InitFontObject(s->font);
  // The label paints with its own fontColor, so the colour is copied out of the font object after
  // the reset.
  if (s->font) s->fontColor = s->font->GetFontColor();
  Repaint(s);
  return true;
}

JSBool StaticSetFontColor(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  CString c;
  if (!s || argc != 1 || !ArgString(cx, argc, argv, 0, c)) return true;
  s->Put(u"font-color", c);
  s->fontColor = CLuTools::ColorStrToRGB(c);
  Repaint(s);
  return true;
}

JSBool StaticPopWindow(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* s = WidgetOf<CLuStatic>(cx, obj, kJSStatic);
  if (!s) return true;
  if (CLuWidget* pop = PopupArg(cx, argc, argv, s)) PlacePopupWindow(s, pop);
  return true;
}

const JSFunctionSpec kStaticMethods[] = {
    JS_FN("SetText", Native<StaticSetText>, 1, 0),
    JS_FN("SetImage", Native<StaticSetImage>, 1, 0),
    JS_FN("SetHBitmap", Native<StaticSetHBitmap>, 1, 0),
    JS_FN("SetBKColor", Native<StaticSetBKColor>, 1, 0),
    JS_FN("SetMultiLine", Native<StaticSetMultiLine>, 1, 0),
    JS_FN("ReSetFont", Native<StaticReSetFont>, 0, 0),
    JS_FN("SetFontColor", Native<StaticSetFontColor>, 0, 0),
    JS_FN("PopWindow", Native<StaticPopWindow>, 0, 0),
    JS_FS_END,
};

}  // namespace

int CLuButton::CreateScriptObject() {
  // The script object is made first; the base class step then runs and supplies the return value.
  fettle::CreateWidgetObject(this, kJSButton, kButtonMethods, true);
  return CLuWidget::CreateScriptObject();
}

int CLuCheckBox::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSCheckBox, kCheckMethods);
  return CLuWidget::CreateScriptObject();
}

int CLuStatic::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSStatic, kStaticMethods);
  return CLuWidget::CreateScriptObject();
}

namespace fettle {
void RegisterJSButton() { RegisterClass(kJSButton, Construct<CLuButton, kJSButton>, kButtonMethods, true); }
void RegisterJSCheckBox() { RegisterClass(kJSCheckBox, Construct<CLuCheckBox, kJSCheckBox>, kCheckMethods, true); }
void RegisterJSStatic() { RegisterClass(kJSStatic, Construct<CLuStatic, kJSStatic>, kStaticMethods, true); }
}  // namespace fettle
