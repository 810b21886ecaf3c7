#include "plugin/scriptclasses.h"

#include <vector>

#if FETTLE_WIDGETS_MENU
#include "widgets/menu/menu.h"
#endif
#if FETTLE_WIDGETS_TEXT
#include "widgets/text/text.h"
#endif
#if FETTLE_WIDGETS_BUTTONS
#include "widgets/buttons/buttons.h"
#endif

namespace fettle {
namespace {

using RegisterFn = void (*)();

// Each built widget folder gives its registration functions; the others stay null.
#if FETTLE_WIDGETS_MENU
constexpr RegisterFn kMenuFn = &RegisterJSMenu, kMenuItemFn = &RegisterJSMenuItem;
#else
constexpr RegisterFn kMenuFn = nullptr, kMenuItemFn = nullptr;
#endif
#if FETTLE_WIDGETS_TEXT
constexpr RegisterFn kEditFn = &RegisterJSEdit;
#else
constexpr RegisterFn kEditFn = nullptr;
#endif
#if FETTLE_WIDGETS_BUTTONS
constexpr RegisterFn kButtonFn = &RegisterJSButton, kStaticFn = &RegisterJSStatic, kCheckBoxFn = &RegisterJSCheckBox;
#else
constexpr RegisterFn kButtonFn = nullptr, kStaticFn = nullptr, kCheckBoxFn = nullptr;
#endif

struct Step {
  const char* names;  // the classes one step registers, for readers
  RegisterFn fn;      // null while the widget is not built yet
};

// The order is part of the plug-in's contract with the host.
constexpr Step kSteps[] = {
    {"JSButton", kButtonFn},
    {"JSEdit", kEditFn},
    {"JSListCtrlColumn JSListCtrl", nullptr},
    {"JSMenu", kMenuFn},
    {"JSMenuItem", kMenuItemFn},
    {"JSMenuBar", nullptr},
    {"JSStatic", kStaticFn},
    {"JSProgress", nullptr},
    {"JSCombobox", nullptr},
    {"JSTabCtrl", nullptr},
    {"JSTabItem", nullptr},
    {"JSPanel", nullptr},
    {"JSTitleBar", nullptr},
    {"JSStatusBarCtrl", nullptr},
    {"JSCheckBox", kCheckBoxFn},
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
