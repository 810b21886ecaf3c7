// The script classes of the menu widgets.
#include "script/binding.h"
#include "widgets/menu/menu.h"

namespace {

constinit const fettle::ScriptClass kJSMenu{"JSMenu"};
constinit const fettle::ScriptClass kJSMenuItem{"JSMenuItem"};

using fettle::WidgetOf;

bool IsTrueString(JSContext* cx, const JS::Value& v) {
  if (!v.isString()) return false;
  JSString* s = v.toString();
  return s && CString(JS_GetStringChars(cx, s)) == u"true";
}

// ---- JSMenu -------------------------------------------------------------------------------------

JSBool MenuPopup(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = WidgetOf<CLuMenu>(cx, obj, kJSMenu);
  if (!m) return true;
  // A position given as (x, y) in screen coordinates is honoured; without
  // one the menu opens at the cursor.
  int x = 0, y = 0;
  if (argc >= 2 && argv[0].isNumber() && argv[1].isNumber() && fettle::ArgInt(cx, argc, argv, 0, x) &&
      fettle::ArgInt(cx, argc, argv, 1, y)) {
    POINT p{x, y};
    m->Popup(&p);
  } else {
    m->Popup(nullptr);
  }
  return true;
}

JSBool MenuInsert(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = WidgetOf<CLuMenu>(cx, obj, kJSMenu);
  if (!m || argc < 1) return true;
  auto* item = fettle::ArgWidget<CLuMenuItem>(cx, argc, argv, 0, kJSMenuItem);
  if (!item) return true;
  int pos = -1;
  if (argc >= 2 && !fettle::ArgInt(cx, argc, argv, 1, pos)) return true;
  if (pos < -1) pos = -1;
  m->AppendItem(0, item, nullptr, pos);
  return true;
}

JSBool MenuRemove(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = WidgetOf<CLuMenu>(cx, obj, kJSMenu);
  if (!m || argc < 1) return true;
  if (argv[0].isObject()) {
    // The entry of exactly that item, wherever it is in this menu.
    auto* item = fettle::ArgWidget<CLuMenuItem>(cx, argc, argv, 0, kJSMenuItem);
    if (!item) return true;
    int pos = m->FindEntry(item);
    if (pos >= 0) m->RemoveEntry(UINT(pos));
    return true;
  }
  int pos = 0;
  if (fettle::ArgInt(cx, argc, argv, 0, pos) && pos >= 0) m->RemoveEntry(UINT(pos));
  return true;
}

JSBool MenuClear(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  if (auto* m = WidgetOf<CLuMenu>(cx, obj, kJSMenu)) m->RemoveAllEntries();
  return true;
}

JSBool MenuSetItemEnable(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = WidgetOf<CLuMenu>(cx, obj, kJSMenu);
  if (!m || argc < 2) return true;
  auto* item = fettle::ArgWidget<CLuMenuItem>(cx, argc, argv, 0, kJSMenuItem);
  if (!item) return true;
  bool on = argv[1].isBoolean() && argv[1].toBoolean();
  int pos = m->FindEntry(item);
  if (pos >= 0) ::EnableMenuItem(m->m_hMenu, UINT(pos), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  return true;
}

const JSFunctionSpec kMenuMethods[] = {
    JS_FN("Popup", Native<MenuPopup>, 1, 0),
    JS_FN("InsertMenu", Native<MenuInsert>, 1, 0),
    JS_FN("RemoveMenu", Native<MenuRemove>, 1, 0),
    JS_FN("ClearMenu", Native<MenuClear>, 1, 0),
    JS_FN("SetItemEnable", Native<MenuSetItemEnable>, 1, 0),
    JS_FS_END,
};

// ---- JSMenuItem ---------------------------------------------------------------------------------

// Every entry of the item, in whichever menus hold it (a script-made item
// has no parent menu; one inserted elsewhere is found there).
template <class F> void ForEachEntry(CLuMenuItem* item, F&& f) {
  std::vector<HMENU> menus = item->Menus();
  for (HMENU menu : menus)
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(menu, UINT(i), TRUE, &mi) &&
          mi.dwItemData == reinterpret_cast<ULONG_PTR>(static_cast<CMenuXPItem*>(item)))
        f(menu, UINT(i));
    }
}

JSBool ItemSetEnable(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* item = WidgetOf<CLuMenuItem>(cx, obj, kJSMenuItem);
  if (!item || argc != 1) return true;
  bool on = (argv[0].isBoolean() && argv[0].toBoolean()) || IsTrueString(cx, argv[0]);
  ForEachEntry(item, [&](HMENU m, UINT pos) { EnableMenuItem(m, pos, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED)); });
  item->enabled = on;
  return true;
}

JSBool ItemSetCheck(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* item = WidgetOf<CLuMenuItem>(cx, obj, kJSMenuItem);
  if (!item) return true;
  bool on = !item->m_bChecked;
  if (argc >= 1 && argv[0].isBoolean()) on = argv[0].toBoolean();
  else if (argc >= 1 && IsTrueString(cx, argv[0])) on = true;
  ForEachEntry(item, [&](HMENU m, UINT pos) { CheckMenuItem(m, pos, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED)); });
  item->m_bChecked = on;
  return true;
}

JSBool ItemGetCheck(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  if (auto* item = WidgetOf<CLuMenuItem>(cx, obj, kJSMenuItem)) fettle::ResultBool(rval, item->m_bChecked);
  return true;
}

JSBool ItemSetText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* item = WidgetOf<CLuMenuItem>(cx, obj, kJSMenuItem);
  CString text;
  if (!item || !fettle::ArgString(cx, argc, argv, 0, text)) return true;
  item->Put(u"label", text);
  item->m_strText = item->Get(u"label");
  return true;
}

JSBool ItemGetEnable(JSContext* cx, JSObject* obj, unsigned argc, JS::Value*, JS::Value* rval) {
  auto* item = WidgetOf<CLuMenuItem>(cx, obj, kJSMenuItem);
  if (item && argc == 0) fettle::ResultBool(rval, item->enabled);
  return true;
}

const JSFunctionSpec kItemMethods[] = {
    JS_FN("SetEnable", Native<ItemSetEnable>, 1, 0),
    JS_FN("SetCheck", Native<ItemSetCheck>, 1, 0),
    JS_FN("GetCheck", Native<ItemGetCheck>, 0, 0),
    JS_FN("SetText", Native<ItemSetText>, 1, 0),
    JS_FN("GetEnable", Native<ItemGetEnable>, 0, 0),
    JS_FS_END,
};

}  // namespace

int CLuMenu::CreateScriptObject() {
  if (!id.IsEmpty()) fettle::CreateWidgetObject(this, kJSMenu, kMenuMethods);
  return CLuWidget::CreateScriptObject();
}

int CLuMenuItem::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSMenuItem, kItemMethods);
  return 0;
}

namespace fettle {

void RegisterJSMenu() { RegisterClass(kJSMenu, Construct<CLuMenu, kJSMenu>, kMenuMethods, true); }

void RegisterJSMenuItem() { RegisterClass(kJSMenuItem, Construct<CLuMenuItem, kJSMenuItem>, kItemMethods, true); }

}  // namespace fettle
