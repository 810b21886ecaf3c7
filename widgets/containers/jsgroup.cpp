// The script class JSGroup.
#include "script/methods.h"
#include "widgets/containers/group.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSGroup{"JSGroup"};

using M = fettle::Methods<kJSGroup>;

const JSFunctionSpec kMethods[] = {
    M::Row<AtLeast<>, &CLuGroup::GetCheck>("GetCheck", 0),
    M::Row<Exactly<Int>, &CLuGroup::SetCheck>("SetCheck", 1),
    JS_FS_END,
};

}  // namespace

int CLuGroup::CreateScriptObject() {
  // The base call goes to CLuWidget and passes over CLuPanel, whose version would create a JSPanel
  // object for this same widget.
  fettle::CreateWidgetObject(this, kJSGroup, kMethods);
  return CLuWidget::CreateScriptObject();
}

// Uses the same method table as CreateScriptObject, so groups made by script and by tag offer the
// same methods.
void fettle::RegisterJSGroup() { RegisterClass(kJSGroup, Construct<CLuGroup, kJSGroup>, kMethods, true); }
