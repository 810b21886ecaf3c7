// Loading a widget plug-in: dlopen of the shared library and its one entry.
#pragma once
#include <string>
#include <vector>

#include "host/document/widgetfactory.h"
#include "host/plugin_api.h"
#include "platform/base/cstring.h"

namespace lumen {

class PluginLibrary : public WidgetFactory {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary() override;

  // Opens the library, finds getdevops, calls init and learns the tags.
  // False with a message naming the file when any step fails.
  bool Load(const std::string& path, std::string& error);
  bool Loaded() const { return ops_ != nullptr; }

  // True when the plug-in lists `tag` (ASCII case folded, as its factory does).
  bool Serves(const CString& tag) const override;
  CLuWidget* Create(const CString& tag) const override;
  const std::vector<CString>& Tags() const { return tags_; }
  const DevOpsTable* Ops() const { return ops_; }

 private:
  void* handle_ = nullptr;
  const DevOpsTable* ops_ = nullptr;
  std::vector<CString> tags_;
};

}  // namespace lumen
