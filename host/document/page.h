// A page: its mark-up turned into widgets, driven in the host's order, with
// its scripts run once every widget has its script object.
//
// The order (parents before children everywhere):
//   1. preCreateControl on every widget, the page window first;
//   2. CreateControl then CreateChildControl on the page window; the base
//      CreateChildControl does the same for each child in turn;
//   3. LoadSkin(true, true) on every widget;
//   4. CalculateLayout on every widget, then DoLayout on every widget;
//   5. CreateScriptObject on the page window, whose object is the page's
//      global; the base CreateScriptObject recurses into the children;
//   6. the page's script elements, in document order;
//   7. the page window is shown.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/document/luwidget.h"
#include "platform/base/base.h"

namespace lumen {

class WidgetFactory;
struct MarkupElement;

struct PageSettings {
  std::string path;      // the page file
  std::string skinRoot;  // "" = the page's folder + "/skins"
  std::string skin;      // "" = "default"
  std::string lang;      // "" = "en"
  int width = 0, height = 0;  // the window's client size when the page gives none
};

// What went wrong while loading: the message names the file and, where
// there is one, the line.
struct PageError {
  std::string message;
};

class Page {
 public:
  Page();
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // False with `error` when the page, its skin, language or a script cannot
  // be read, or the mark-up names a tag nobody serves. `factory` (usually
  // the plug-in) makes every widget but the page window; null serves no tag.
  // A page loads once: a second Load starts from scratch.
  bool Load(const PageSettings& settings, const WidgetFactory* factory, std::string& error);

  CLuWindow* Window() const { return window_; }
  HWND Hwnd() const;

  // Switch language or skin; widgets re-read texts or reload their skin.
  // A name holding a path separator, or one whose table or style sheet
  // cannot be read, is refused and the current one stays.
  bool SetLanguage(const std::string& code, std::string& error);
  bool SetSkin(const std::string& name, std::string& error);

 private:
  bool Build(const MarkupElement& e, CLuWidget* parent, std::string& error);
  bool RunScripts(std::string& error);
  // Warns of event attributes naming no function once the scripts have run.
  void CheckHandlers();

  const WidgetFactory* plugin_ = nullptr;
  CLuWindow* window_ = nullptr;
  std::string file_, folder_;
  struct Script {
    std::string file;  // src file, or the page for inline text
    int line = 0;
    std::string text;
  };
  std::vector<Script> scripts_;
  UINT nextItemId_ = 8001;
  UINT nextId_ = 1001;
};

// Every widget of the tree rooted at `w`, parents before children.
template <class F> void ForEachWidget(CLuWidget* w, F&& f) {
  if (!w) return;
  f(w);
  for (int i = 0; i < w->GetChildCount(); ++i) ForEachWidget(w->GetChild(i), f);
}

// The host's driving order for a built tree, up to (not including) the
// page's scripts: preCreateControl everywhere, the windows, skins, layout,
// script objects. False when the page window cannot be created.
bool DriveWidgets(CLuWindow* window);

}  // namespace lumen
