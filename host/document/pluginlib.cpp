/*
 * Maps a widget plug-in's shared library, fetches its operations table through the one exported
 * entry and copies its tag names. Serves then answers from that copy, while Create calls through
 * the table. Load must succeed first: until then no table is kept and Create returns null.
 */
#include "host/document/pluginlib.h"

#include <dlfcn.h>

namespace lumen {

PluginLibrary::~PluginLibrary() {
  if (ops_ && ops_->term) ops_->term();
  // The library stays mapped: script classes and widget code may still be
  // referenced by objects the engine has not finalized yet.
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error = path + ": cannot load plug-in" + (why ? std::string(": ") + why : std::string());
    return false;
  }
  auto entry = reinterpret_cast<GetDevOpsFn>(::dlsym(handle_, kGetDevOpsName));
  if (!entry) {
    error = path + ": plug-in has no entry '" + kGetDevOpsName + "'";
    return false;
  }
  const DevOpsTable* ops = entry();
  if (!ops || !ops->init || !ops->tagCount || !ops->tagName || !ops->createWidget) {
    error = path + ": plug-in's operations table is incomplete";
    return false;
  }
  ops->init();
  int n = ops->tagCount();
  // Bounds the count before the loop uses it: 0 passes and leaves a plug-in that serves nothing,
  // 4097 is refused.
  if (n < 0 || n > 4096) {
    error = path + ": plug-in reports " + std::to_string(n) + " tags";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const char16_t* t = ops->tagName(i);
    tags_.push_back(t ? CString(t) : CString());
  }
  // Kept last, so Loaded() is true only once every check has passed.
  ops_ = ops;
  return true;
}

bool PluginLibrary::Serves(const CString& tag) const {
  for (const CString& t : tags_)
    if (platform::wcsicmp(t, tag) == 0) return true;
  return false;
}

CLuWidget* PluginLibrary::Create(const CString& tag) const {
  return ops_ ? ops_->createWidget(tag) : nullptr;
}

}  // namespace lumen
