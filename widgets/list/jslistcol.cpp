// The script class JSListCtrlColumn: one object per column, hanging from
// its list's object under the column's id. No methods; script cannot make one.
#include "script/binding.h"
#include "widgets/list/listcol.h"

namespace fettle {
void RegisterJSListCtrlColumn();
}

namespace {

constinit const fettle::ScriptClass kJSListCtrlColumn{"JSListCtrlColumn"};

const JSFunctionSpec kNoMethods[] = {JS_FS_END};

// The class's name is a function, as every class's is, but it makes nothing:
// column objects come only from columns.
bool Refuse(JSContext* cx, unsigned, JS::Value*) {
  JS_ReportErrorASCII(cx, "JSListCtrlColumn objects belong to a list's columns and cannot be made");
  return false;
}

}  // namespace

// A list without an object gives its columns none: binding on a null
// parent object would put them on the page's global.
int CLuListCol::CreateScriptObject() {
  if (parent && parent->getScriptObject()) fettle::CreateWidgetObject(this, kJSListCtrlColumn, kNoMethods);
  return 0;
}

void fettle::RegisterJSListCtrlColumn() { RegisterClass(kJSListCtrlColumn, &Refuse, kNoMethods, true); }
