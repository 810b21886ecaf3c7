// The script class JSPanel.
#include "script/methods.h"
#include "widgets/containers/panel.h"

namespace {

using namespace fettle::arg;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSPanel{"JSPanel"};

using M = fettle::Methods<kJSPanel>;

// The Exactly rule ties the method to a single text argument, which reaches
// CLuPanel::SetBackgroundColor as a colour string.
const JSFunctionSpec kMethods[] = {
    M::Row<Exactly<Text>, &CLuPanel::SetBackgroundColor>("SetBackgroundColor", 1),
    JS_FS_END,
};

}  // namespace

int CLuPanel::CreateScriptObject() {
  // The class and table here must match those given to RegisterJSPanel, or panels would differ by
  // how they were made.
  fettle::CreateWidgetObject(this, kJSPanel, kMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSPanel() { RegisterClass(kJSPanel, Construct<CLuPanel, kJSPanel>, kMethods, true); }
