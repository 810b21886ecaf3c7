// The script classes JSMenu and JSMenuItem.
#include "script/methods.h"
#include "widgets/menu/menu.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSMenu{"JSMenu"};
constinit const fettle::ScriptClass kJSMenuItem{"JSMenuItem"};

using Item = Widget<CLuMenuItem, kJSMenuItem>;

// ---- JSMenu -------------------------------------------------------------------------------------

JSBool MenuPopup(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  // Without a matching widget the call still returns true, so the script gets no exception and
  // nothing happens.
  auto* m = fettle::WidgetOf<CLuMenu>(obj, kJSMenu);
  if (!m) return true;
  // A position given as (x, y) in screen coordinates is honoured; without
  // one the menu opens at the cursor.
  int x = 0, y = 0;
  // The argc test comes first because argv may hold fewer than two values. Both values must
  // already be numbers: Popup("5", "6") opens at the cursor.
  if (argc >= 2 && argv[0].isNumber() && argv[1].isNumber() && fettle::ArgInt(cx, argc, argv, 0, x) &&
      fettle::ArgInt(cx, argc, argv, 1, y)) {
    POINT p{x, y};
    m->Popup(&p);
  } else {
    m->Popup(nullptr);
  }
  return true;
}

// At the end unless a position is given.
JSBool MenuInsert(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = fettle::WidgetOf<CLuMenu>(obj, kJSMenu);
  if (!m || argc < 1) return true;
  auto* item = fettle::ArgWidget<CLuMenuItem>(cx, argc, argv, 0, kJSMenuItem);
  if (!item) return true;
  // -1 means append, and CLuMenu::Insert turns lower values into -1 too. A second argument that
  // ArgInt rejects cancels the insertion instead of falling back to the end.
  int pos = -1;
  if (argc >= 2 && !fettle::ArgInt(cx, argc, argv, 1, pos)) return true;
  m->Insert(item, pos);
  return true;
}

// An item object, or a position; null (or undefined) is neither.
JSBool MenuRemove(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* m = fettle::WidgetOf<CLuMenu>(obj, kJSMenu);
  if (!m || argc < 1 || argv[0].isNullOrUndefined()) return true;
  // An object never falls through to the position branch, even when it is no menu item. Remove
  // also searches the sub-menus, while RemoveAt below counts only this menu's own entries.
  if (argv[0].isObject()) {
    if (auto* item = fettle::ArgWidget<CLuMenuItem>(cx, argc, argv, 0, kJSMenuItem)) m->Remove(item);
    return true;
  }
  int pos = 0;
  if (fettle::ArgInt(cx, argc, argv, 0, pos)) m->RemoveAt(pos);
  return true;
}

using M = fettle::Methods<kJSMenu>;

const JSFunctionSpec kMenuMethods[] = {
    fettle::Irregular<MenuPopup>("Popup", 1),
    fettle::Irregular<MenuInsert>("InsertMenu", 1),
    fettle::Irregular<MenuRemove>("RemoveMenu", 1),
    M::Row<AtLeast<>, &CLuMenu::Clear>("ClearMenu", 1),
    M::Row<AtLeast<Item, Bool>, &CLuMenu::SetItemEnable>("SetItemEnable", 1),
    JS_FS_END,
};

// ---- JSMenuItem ---------------------------------------------------------------------------------

// A boolean or "true" sets the check; anything else (or nothing) toggles it.
JSBool ItemSetCheck(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  auto* item = fettle::WidgetOf<CLuMenuItem>(obj, kJSMenuItem);
  if (!item) return true;
  // The toggled state is the default, so it is worked out before the argument is looked at.
  bool on = !item->GetCheck();
  if (argc >= 1 && argv[0].isBoolean()) {
    on = argv[0].toBoolean();
  } else if (argc >= 1 && argv[0].isString()) {
    // A string that does not read as true leaves the toggled value: "abc" unchecks a checked item
    // and checks an unchecked one.
    bool isTrue = false;
    Flag::Read(cx, argv[0], isTrue);
    if (isTrue) on = true;
  }
  item->SetCheck(on);
  return true;
}

using I = fettle::Methods<kJSMenuItem>;

const JSFunctionSpec kItemMethods[] = {
    I::Row<Exactly<Flag>, &CLuMenuItem::SetEnable>("SetEnable", 1),
    fettle::Irregular<ItemSetCheck>("SetCheck", 1),
    I::Row<AtLeast<>, &CLuMenuItem::GetCheck>("GetCheck", 0),
    I::Row<AtLeast<Text>, &CLuMenuItem::SetLabel>("SetText", 1),
    I::Row<Exactly<>, &CLuMenuItem::GetEnable>("GetEnable", 0),
    JS_FS_END,
};

}  // namespace

int CLuMenu::CreateScriptObject() {
  // A menu without an id gets no JSMenu object here, but the base step runs either way and
  // supplies the result.
  if (!id.IsEmpty()) fettle::CreateWidgetObject(this, kJSMenu, kMenuMethods);
  return CLuWidget::CreateScriptObject();
}

int CLuMenuItem::CreateScriptObject() {
  // No id test is needed: preCreateControl gives an item without one a generated id. Unlike the
  // menu, the base step is not run.
  fettle::CreateWidgetObject(this, kJSMenuItem, kItemMethods);
  return 0;
}

// The same method table serves here and in CreateScriptObject, so menus built by a script and
// menus from a document offer the same methods.
void fettle::RegisterJSMenu() { RegisterClass(kJSMenu, Construct<CLuMenu, kJSMenu>, kMenuMethods, true); }

void fettle::RegisterJSMenuItem() {
  RegisterClass(kJSMenuItem, Construct<CLuMenuItem, kJSMenuItem>, kItemMethods, true);
}
