// The script class JSButton.
#include "script/diaglog.h"
#include "script/methods.h"
#include "host/tools/lutools.h"
#include "widgets/buttons/button.h"
#include "widgets/buttons/jspopup.h"
#include "widgets/kit/popupmenu.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

// Passed by reference as a template argument and to WidgetOf, so this one object stands for the
// class throughout the file; constinit has it ready before any code runs.
constinit const fettle::ScriptClass kJSButton{"JSButton"};

// Without arguments it enables.
JSBool ButtonSetEnable(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = fettle::WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (b) b->SetEnable(argc == 0 ? true : TruthOfValue(argv[0]));
  return true;
}

// Arguments are colour, bold, height, italic, underline; all but the colour may be left off. A bad
// call is logged and still returns true, so the script goes on without an exception.
JSBool ButtonSetFont(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  if (argc == 0) {
    fettle::DiagLogBadCall();
    return true;
  }
  auto* b = fettle::WidgetOf<CLuButton>(cx, obj, kJSButton);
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
  fettle::ArgString(cx, argc, argv, 0, colour);
  b->font->SetFontColor(CLuTools::ColorStrToRGB(colour));
  if (argc > 1) b->font->SetBold(TruthOfValue(argv[1]));
  int height = 0;
  // A height that can't be read as a number is skipped; the arguments after it still apply.
  if (argc > 2 && fettle::ArgInt(cx, argc, argv, 2, height)) b->font->SetHeight(height);
  if (argc > 3) b->font->SetItalic(TruthOfValue(argv[3]));
  if (argc > 4) b->font->SetUnderline(TruthOfValue(argv[4]));
  // The window gets the font once all changes are made; the repaint below serves the owner-drawn
  // look.
  b->ApplyFont();
  if (b->m_hWnd) b->Invalidate();
  return true;
}

JSBool ButtonPopWindow(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = fettle::WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (b) fettle::PopWindowArg(b, argc, argv);
  return true;
}

// Opens below the button's left edge unless a screen point (x, y) is given.
JSBool ButtonPopUpMenu(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* b = fettle::WidgetOf<CLuButton>(cx, obj, kJSButton);
  if (!b || argc < 1) return true;
  // The cast gives null for a widget of another kind, and the call then quietly does nothing.
  auto* menu = dynamic_cast<fettle::PopupMenuWidget*>(fettle::WidgetOfValue(argv[0]));
  if (!menu) return true;
  // left and top are relative to the parent, so this point needs ClientToScreen below. With top 50
  // and height 25 the menu opens at y 77 in the parent. A point from the script is taken as screen
  // coordinates.
  POINT p{b->left + 2, b->top + b->height + 2};
  if (argc >= 3) {
    int x = 0, y = 0;
    if (!fettle::ArgInt(cx, argc, argv, 1, x) || !fettle::ArgInt(cx, argc, argv, 2, y)) return true;
    p = POINT{x, y};
  } else {
    CWnd* parentWnd = fettle::ParentWindow(*b);
    if (!parentWnd) return true;
    parentWnd->ClientToScreen(&p);
  }
  menu->Popup(&p);
  return true;
}

using M = fettle::Methods<kJSButton>;

// The Irregular rows name the functions above, which check their own arguments because the count
// may vary.
const JSFunctionSpec kMethods[] = {
    M::Row<Exactly<Text>, &CLuButton::SetLabel>("SetText", 1),
    M::Row<Exactly<Text>, &CLuButton::SetTipText>("SetTipText", 1),
    M::Row<Exactly<Text>, &CLuButton::SetImage>("SetImage", 1),
    M::Row<Exactly<Text>, &CLuButton::SetClickEvent>("SetClickEvent", 1),
    fettle::Irregular<ButtonSetEnable>("SetEnable", 0),
    M::Row<AtLeast<>, &CLuButton::GetEnable>("GetEnable", 0),
    M::Row<AtLeast<>, &CLuButton::ReSetFont>("ReSetFont", 0),
    M::Row<AtLeast<>, &CLuButton::SetIDOK>("SetIDOK", 0),
    M::Row<AtLeast<>, &CLuButton::SetIDCancel>("SetIDCancel", 0),
    fettle::Irregular<ButtonSetFont>("SetFont", 0),
    fettle::Irregular<ButtonPopWindow>("PopWindow", 0),
    fettle::Irregular<ButtonPopUpMenu>("PopUpMenu", 0),
    JS_FS_END,
};

}  // namespace

int CLuButton::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSButton, kMethods, true);
  return CLuWidget::CreateScriptObject();
}

// Uses the same method table as CreateScriptObject, so buttons made by a script and by a page
// offer the same methods.
void fettle::RegisterJSButton() { RegisterClass(kJSButton, Construct<CLuButton, kJSButton>, kMethods, true); }
