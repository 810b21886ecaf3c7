// lumen: opens a page in a real window where there is a display, headless
// otherwise, and runs its automation.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/lumen/actions.h"
#include "apps/lumen/options.h"
#include "apps/lumen/runner.h"
#include "host/document/page.h"
#include "host/document/pluginlib.h"
#include "host/js/javascript.h"
#include "platform/backend/gtk/gtk_backend.h"

namespace {

std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, std::size_t(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

bool ReadAll(const std::string& file, std::string& out) {
  if (file == "-") {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    out = ss.str();
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

int Fail(const std::string& msg) {
  std::fprintf(stderr, "lumen: %s\n", msg.c_str());
  return lumen::kExitUnreadable;
}

int RunPage(const lumen::Options& opt, const std::vector<lumen::Action>& actions, bool headless) {
  std::string error;
  lumen::PluginLibrary plugin;
  std::string pluginFile = opt.plugin.empty() ? ProgramFolder() + "/../lib/libfettle.so" : opt.plugin;
  if (opt.plugin.empty() && ::access(pluginFile.c_str(), F_OK) != 0) pluginFile = ProgramFolder() + "/libfettle.so";
  if (!plugin.Load(pluginFile, error)) return Fail(error);

  lumen::Page page;
  lumen::PageSettings settings;
  settings.path = opt.page;
  settings.skinRoot = opt.skinRoot;
  settings.skin = opt.skin;
  settings.lang = opt.lang;
  settings.width = opt.width;
  settings.height = opt.height;
  if (!page.Load(settings, &plugin, error)) return Fail(error);

  lumen::Runner runner(page, headless);
  if (!opt.actions.empty()) return runner.Run(actions, opt.actions, opt.screenshot);
  return runner.Show(opt.screenshot);
}

}  // namespace

int main(int argc, char** argv) {
  lumen::Options opt;
  std::string error;
  if (!lumen::ParseOptions(argc, argv, opt, error)) {
    std::fprintf(stderr, "lumen: %s\n%s", error.c_str(), lumen::Usage());
    return lumen::kExitUnreadable;
  }
  if (opt.help) {
    std::fputs(lumen::Usage(), stdout);
    return 0;
  }

  std::vector<lumen::Action> actions;
  if (!opt.actions.empty()) {
    std::string text;
    if (!ReadAll(opt.actions, text)) return Fail(opt.actions + ": cannot read the actions");
    if (!lumen::ParseActions(text, opt.actions == "-" ? "<stdin>" : opt.actions, actions, error))
      return Fail(error);
  }

  // A real window only when asked for one and a display opens.
  bool headless = opt.headless || !platform::backend::InstallGtkIfDisplay();

  CJavaScript* js = CJavaScript::Create();
  if (!js) return Fail("cannot start the script engine");
  // gc() lets a page test show that what it made survives a full collection.
  js->DefineFunction("gc", [js] { js->ForceGC(); });
  // The engine goes down on every path, errors included: leaving it up
  // until exit crashes in its own shutdown.
  int status = RunPage(opt, actions, headless);
  CJavaScript::Destroy();
  std::fflush(stdout);
  return status;
}
