// The script classes JSTabCtrl and JSTabItem: objects named by the widget's
// id, without methods.
#include "script/methods.h"
#include "widgets/containers/tabctrl.h"

namespace {

constinit const fettle::ScriptClass kJSTabCtrl{"JSTabCtrl"};
constinit const fettle::ScriptClass kJSTabItem{"JSTabItem"};

// Holds only the end marker, so it is a valid table with no methods; both classes share it, and a
// method added here would appear on both.
const JSFunctionSpec kNoMethods[] = {JS_FS_END};

}  // namespace

int CLuTabCtrl::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSTabCtrl, kNoMethods);
  return CLuWidget::CreateScriptObject();
}

int CLuTabItem::CreateScriptObject() {
  // The object is made before the base class's own step runs, the same order as in CLuTabCtrl.
  fettle::CreateWidgetObject(this, kJSTabItem, kNoMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSTabCtrl() {
  RegisterClass(kJSTabCtrl, Construct<CLuTabCtrl, kJSTabCtrl>, kNoMethods, true);
}

void fettle::RegisterJSTabItem() {
  RegisterClass(kJSTabItem, Construct<CLuTabItem, kJSTabItem>, kNoMethods, true);
}
