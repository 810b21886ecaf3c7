// The script class JSCheckBox.
#include "script/methods.h"
#include "widgets/buttons/checkbox.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

// Connects script calls on a check box object to CLuCheckBox member functions through one table,
// whose rows name the accepted arguments beside the member to run. CreateScriptObject and the
// class registration share that table, so both give the same methods.
constinit const fettle::ScriptClass kJSCheckBox{"JSCheckBox"};

using M = fettle::Methods<kJSCheckBox>;

const JSFunctionSpec kMethods[] = {
    M::Row<AtLeast<>, &CLuCheckBox::ScriptGetCheck>("GetCheck", 0),
    M::Row<Exactly<Flag>, &CLuCheckBox::ScriptSetCheck>("SetCheck", 1),
    M::Row<Exactly<String>, &CLuCheckBox::SetLabel>("SetText", 1),
    JS_FS_END,
};

}  // namespace

int CLuCheckBox::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSCheckBox, kMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSCheckBox() { RegisterClass(kJSCheckBox, Construct<CLuCheckBox, kJSCheckBox>, kMethods, true); }
