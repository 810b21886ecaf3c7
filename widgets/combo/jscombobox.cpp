// The script class JSCombobox.
#include "script/methods.h"
#include "widgets/combo/combobox.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSCombobox{"JSCombobox"};

// (text) appends; (index, text) inserts, the index read as a plain integer.
JSBool ComboAddString(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  // An object with no combo box behind it makes the call do nothing: `rval` is left as it came,
  // and returning true raises no script error.
  auto* c = fettle::WidgetOf<CLuCombobox>(obj, kJSCombobox);
  if (!c) return true;
  CString text;
  if (argc == 1) {
    if (fettle::ArgString(cx, argc, argv, 0, text)) fettle::ResultInt(rval, c->AddItem(text));
  } else if (argc == 2) {
    int index = 0;
    // The index is converted before the text, and `&&` stops at the first failure, so InsertItem
    // runs only with two good arguments. Any argument count other than one or two changes nothing.
    if (fettle::ArgDirectInt(argc, argv, 0, index) && fettle::ArgString(cx, argc, argv, 1, text))
      fettle::ResultInt(rval, c->InsertItem(index, text));
  }
  return true;
}

// (index): that item's text; (-1) or (): the shown text.
JSBool ComboGetString(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  auto* c = fettle::WidgetOf<CLuCombobox>(obj, kJSCombobox);
  if (!c) return true;
  int index = -1;
  // A failed conversion puts -1 back, so the shown text is returned whatever ArgInt left in
  // `index`. Two or more arguments are ignored and also give the shown text.
  if (argc == 1 && !fettle::ArgInt(cx, argc, argv, 0, index)) index = -1;
  fettle::ResultString(cx, rval, c->ItemText(index));
  return true;
}

template <class Rule, auto Member> constexpr JSFunctionSpec M(const char* name, std::uint16_t nargs) {
  return fettle::Method<kJSCombobox, Rule, Member>(name, nargs);
}

// The two Irregular rows do their own argument handling because their argument count picks the
// behaviour; the M rows leave that to a rule and name the member directly. JS_FS_END must stay
// last, as it ends the table.
const JSFunctionSpec kMethods[] = {
    fettle::Irregular<ComboAddString>("AddString", 2),
    M<Exactly<Text>, &CLuCombobox::SetShownText>("SetText", 1),
    M<Exactly<Int>, &CLuCombobox::DeleteItem>("DeleteString", 1),
    M<AtLeast<>, &CLuCombobox::ClearItems>("ClearString", 0),
    fettle::Irregular<ComboGetString>("GetString", 1),
    M<Exactly<Int>, &CLuCombobox::Select>("SetCurSel", 1),
    M<AtLeast<>, &CLuCombobox::Selected>("GetCurSel", 0),
    M<AtLeast<Int, Text>, &CLuCombobox::SetData>("SetData", 0),
    M<AtLeast<Int>, &CLuCombobox::GetData>("GetData", 1),
    M<Exactly<Text>, &CLuCombobox::SelectByData>("SetCurSelByData", 1),
    M<AtLeast<>, &CLuCombobox::ItemCount>("GetItemCount", 1),
    JS_FS_END,
};

}  // namespace

int CLuCombobox::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSCombobox, kMethods);
  return 0;
}

void fettle::RegisterJSCombobox() {
  RegisterClass(kJSCombobox, &Construct<CLuCombobox, kJSCombobox>, kMethods, true);
}
