// The script class JSCheckBox.
#include "script/methods.h"
#include "widgets/buttons/checkbox.h"

namespace {

using namespace fettle::arg;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSCheckBox{"JSCheckBox"};

template <class Rule, auto Member> constexpr JSFunctionSpec M(const char* name, std::uint16_t nargs) {
  return fettle::Method<kJSCheckBox, Rule, Member>(name, nargs);
}

const JSFunctionSpec kMethods[] = {
    M<AtLeast<>, &CLuCheckBox::ScriptGetCheck>("GetCheck", 0),
    M<Exactly<Flag>, &CLuCheckBox::ScriptSetCheck>("SetCheck", 1),
    M<Exactly<String>, &CLuCheckBox::SetLabel>("SetText", 1),
    JS_FS_END,
};

}  // namespace

int CLuCheckBox::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSCheckBox, kMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSCheckBox() { RegisterClass(kJSCheckBox, Construct<CLuCheckBox, kJSCheckBox>, kMethods, true); }
