// What a benchmark of pages through the plug-in stands on: the headless
// screen, the script engine, a scratch folder with a default skin folder,
// and the plug-in loaded. Torn down in the order the engine needs.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/document/pluginlib.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"

namespace bench {

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PageBench {
 public:
  PageBench(const char* name, SIZE screen) : name_(name) {
    platform::backend::InstallHeadless(screen);
    if (!CJavaScript::Create()) {
      std::fprintf(stderr, "%s: cannot start the script engine\n", name);
      return;
    }
    std::string tmpl = std::string("/tmp/fettle-") + name + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "%s: no scratch folder\n", name);
      return;
    }
    folder_ = tmpl;
    std::filesystem::create_directories(SkinFolder());
    plugin_ = std::make_unique<lumen::PluginLibrary>();
    std::string error;
    if (!plugin_->Load(FETTLE_PLUGIN_FILE, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      plugin_.reset();
    }
  }
  PageBench(const PageBench&) = delete;
  PageBench& operator=(const PageBench&) = delete;
  ~PageBench() {
    plugin_.reset();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    // The engine goes down before exit: its own shutdown at exit crashes.
    CJavaScript::Destroy();
  }

  bool ok() const { return bool(plugin_); }
  lumen::PluginLibrary* plugin() const { return plugin_.get(); }
  const std::string& folder() const { return folder_; }
  std::string SkinFolder() const { return folder_ + "/skins/default"; }

 private:
  std::string name_;
  std::string folder_;
  std::unique_ptr<lumen::PluginLibrary> plugin_;
};

}  // namespace bench
