/*
 * Walks a fixed list of step names, looks each one up among the built widget folders and runs the
 * registrar it finds, recording the steps that ran for later queries beside the full order.
 */
#include "plugin/scriptclasses.h"

#include <cstring>
#include <vector>

#include "widgets/kit/registry.h"

namespace fettle {
namespace {

// The order is part of the plug-in's contract with the host; a step no
// built folder supplies is skipped.
constexpr const char* kOrder[] = {
    "JSButton", "JSEdit", "JSListCtrlColumn JSListCtrl", "JSMenu", "JSMenuItem", "JSMenuBar",
    "JSStatic", "JSProgress", "JSCombobox", "JSTabCtrl", "JSTabItem", "JSPanel", "JSTitleBar",
    "JSStatusBarCtrl", "JSCheckBox", "JSGroup", "JSWebWnd", "JSEditSpin", "JSHyperLink",
    "JSListCtrl_ImageView", "JSGif", "JSIconListWnd", "JSSecureEdit", "JSStandardEdit",
    "JSMultiButton", "JSSplitterCtrl",
};
static_assert(sizeof(kOrder) / sizeof(kOrder[0]) == 26);

// The whole step string must match, so "JSListCtrlColumn JSListCtrl" is one step with one
// registrar; the first matching kind wins.
ClassRegistrar FolderRegistrar(const char* step) {
  for (const WidgetFolder* const* f = BuiltWidgetFolders(); *f; ++f)
    for (const WidgetKind& k : (*f)->kinds)
      if (k.scriptClass && k.registerClass && std::strcmp(k.scriptClass, step) == 0) return k.registerClass;
  return nullptr;
}

std::vector<const char*> g_registered;

}  // namespace

void RegisterScriptClasses() {
  for (const char* step : kOrder) {
    ClassRegistrar fn = FolderRegistrar(step);
    if (!fn) continue;
    fn();
    g_registered.push_back(step);
  }
}

const char* const* ScriptClassOrder(int* count) {
  *count = int(sizeof(kOrder) / sizeof(kOrder[0]));
  return kOrder;
}

// Points into g_registered, so a later RegisterScriptClasses call may invalidate it; before
// registration the count is 0.
const char* const* RegisteredClassNames(int* count) {
  *count = int(g_registered.size());
  return g_registered.data();
}

}  // namespace fettle
