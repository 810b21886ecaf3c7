// The plug-in's only export and its operations table.
#include "host/plugin_api.h"
#include "plugin/scriptclasses.h"
#include "plugin/tagtable.h"

namespace {

bool Init() {
  fettle::RegisterScriptClasses();
  return true;
}

bool Term() { return true; }

// Entries are positional, so they must follow DevOpsTable's field order; static storage keeps the
// pointer from getdevops valid while the module stays loaded.
const DevOpsTable kDevOps = {
    0, 2, &Init, &Term, nullptr, nullptr, &fettle::TagCount, &fettle::TagName, &fettle::CreateWidget,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DevOpsTable* getdevops() { return &kDevOps; }
