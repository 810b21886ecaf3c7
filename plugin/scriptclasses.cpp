#include "plugin/scriptclasses.h"

#include <vector>

namespace fettle {
namespace {

using RegisterFn = void (*)();

struct Step {
  const char* names;  // the classes one step registers, for readers
  RegisterFn fn;      // null while the widget is not built yet
};

// The order is part of the plug-in's contract with the host.
constexpr Step kSteps[] = {
    {"JSButton", nullptr},
    {"JSEdit", nullptr},
    {"JSListCtrlColumn JSListCtrl", nullptr},
    {"JSMenu", nullptr},
    {"JSMenuItem", nullptr},
    {"JSMenuBar", nullptr},
    {"JSStatic", nullptr},
    {"JSProgress", nullptr},
    {"JSCombobox", nullptr},
    {"JSTabCtrl", nullptr},
    {"JSTabItem", nullptr},
    {"JSPanel", nullptr},
    {"JSTitleBar", nullptr},
    {"JSStatusBarCtrl", nullptr},
    {"JSCheckBox", nullptr},
    {"JSGroup", nullptr},
    {"JSWebWnd", nullptr},
    {"JSEditSpin", nullptr},
    {"JSHyperLink", nullptr},
    {"JSListCtrl_ImageView", nullptr},
    {"JSGif", nullptr},
    {"JSIconListWnd", nullptr},
    {"JSSecureEdit", nullptr},
    {"JSStandardEdit", nullptr},
    {"JSMultiButton", nullptr},
    {"JSSplitterCtrl", nullptr},
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 26);

std::vector<const char*> g_registered;

}  // namespace

void RegisterScriptClasses() {
  for (const Step& s : kSteps) {
    if (!s.fn) continue;
    s.fn();
    g_registered.push_back(s.names);
  }
}

const char* const* RegisteredClassNames(int* count) {
  *count = int(g_registered.size());
  return g_registered.data();
}

}  // namespace fettle
