#include "host/document/page.h"

#include <sys/stat.h>

#include <map>

#include "host/document/luwindow.h"
#include "host/document/warn.h"
#include "host/document/widgetfactory.h"
#include "host/js/javascript.h"
#include "host/skin/language.h"
#include "host/skin/markup.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "host/skin/textfile.h"

namespace lumen {
namespace {

bool IsFolder(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& file) {
  auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// A language code or skin name is one folder or file name, never a path.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void Repaint(CLuWindow* w) {
  if (w && w->GetSafeHwnd()) ::InvalidateRect(w->GetSafeHwnd(), nullptr, TRUE);
}

// The line of the first byte that is not UTF-8, 0 when all of it is.
int FirstNonUtf8Line(std::string_view s) {
  int line = 1;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') ++line;
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return line;
    const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return line;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return line;
    i += n;
  }
  return 0;
}

bool Listed(const char16_t* const* names, const CString& name) {
  for (; names && *names; ++names)
    if (name.str() == *names) return true;
  return false;
}

// Attributes the page window reads besides the common ones.
const char16_t* const kWindowAttributes[] = {u"title", u"background-color", u"onclick", u"onchange", nullptr};

// An attribute no widget of the tag reads is most likely misspelt.
void CheckAttributes(const CLuWidget& w, bool isWindow) {
  const char16_t* const* own = isWindow ? kWindowAttributes : w.AttributesRead();
  for (const auto& [name, value] : w.Attributes()) {
    if (Listed(CommonAttributes(), name) || Listed(own ? own : AnyWidgetAttributes(), name)) continue;
    Warn(&w, "<" + w.tag.ToUtf8() + "> has no attribute '" + name.ToUtf8() + "'; it is ignored");
  }
}

// Ids name script objects: two children of one parent with the same id
// would be one property.
void CheckIds(CLuWidget* parent) {
  std::map<std::u16string, int> seen;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    CLuWidget* c = parent->GetChild(i);
    const CString id = c->Get(u"id", true);
    if (!id.IsEmpty()) {
      auto [it, fresh] = seen.emplace(id.str(), c->sourceLine);
      if (!fresh)
        Warn(c, "duplicate id \"" + id.ToUtf8() + "\" (also at line " + std::to_string(it->second) +
                    "); only one of them is reachable from script");
    }
    CheckIds(c);
  }
}

}  // namespace

Page::Page() = default;

Page::~Page() {
  // The host owns the widgets it made; the window widget deletes its
  // children, and their windows go with them.
  delete window_;
}

HWND Page::Hwnd() const { return window_ ? window_->GetSafeHwnd() : nullptr; }

bool DriveWidgets(CLuWindow* window) {
  ForEachWidget(window, [](CLuWidget* w) { w->preCreateControl(); });
  window->CreateControl();
  if (!window->GetSafeHwnd()) return false;
  window->CreateChildControl();
  // visible="false" hides every widget with a window of its own, whatever
  // the widget does with the attribute itself.
  ForEachWidget(window, [&](CLuWidget* w) {
    if (w == window || w->visible || !w->parent || w->getwindow() == w->parent->getwindow()) return;
    if (auto* wnd = static_cast<CWnd*>(w->getwindow()); wnd && ::IsWindow(wnd->GetSafeHwnd()))
      ::ShowWindow(wnd->GetSafeHwnd(), SW_HIDE);
  });
  ForEachWidget(window, [](CLuWidget* w) { w->LoadSkin(true, true); });
  ForEachWidget(window, [](CLuWidget* w) { w->CalculateLayout(); });
  ForEachWidget(window, [](CLuWidget* w) { w->DoLayout(); });
  window->CreateScriptObject();
  return true;
}

bool Page::Load(const PageSettings& s, const WidgetFactory* plugin, std::string& error) {
  delete window_;
  window_ = nullptr;
  scripts_.clear();
  nextItemId_ = kFirstItemId;
  nextId_ = 1001;
  plugin_ = plugin;
  file_ = s.path;
  folder_ = FolderOf(s.path);
  SetWarningFile(file_);

  MarkupElement root;
  std::string bytes;
  if (ReadFileBytes(CString::FromUtf8(s.path), bytes)) {
    if (int line = FirstNonUtf8Line(bytes))
      Warn(line, "the page is not UTF-8; such bytes are read as U+FFFD");
    if (!LoadMarkupText(bytes, s.path, root, error)) return false;
  } else if (!LoadMarkupFile(CString::FromUtf8(s.path), root, error)) {
    return false;
  }

  g_Setting->reset();
  g_Setting->setPagePath(CString::FromUtf8(folder_));
  g_Setting->setSkinRoot(CString::FromUtf8(s.skinRoot));
  g_Setting->setSkinName(CString::FromUtf8(s.skin));
  g_Setting->setLanguage(CString::FromUtf8(s.lang));

  // A skin or language asked for by name must be there; the defaults may be
  // missing (a page without a skin draws with the widgets' own defaults).
  std::string skinFolder = g_Setting->getSkinFolder().ToUtf8();
  bool skinAsked = !s.skin.empty() || !s.skinRoot.empty();
  if (IsFolder(skinFolder)) {
    if (!LoadCurrentSkinCss()) {
      error = skinFolder + "/skin.css: cannot read the skin's style sheet";
      return false;
    }
  } else if (skinAsked) {
    error = skinFolder + ": no such skin folder";
    return false;
  } else {
    g_SkinCss = nullptr;
  }
  if (!LoadLanguage(g_Setting->getLanguage()) && !s.lang.empty()) {
    error = g_Setting->getLangPath().ToUtf8() + "/" + s.lang + ".lang: cannot read the language table";
    return false;
  }

  CLuWindow::SetDefaultSize(s.width, s.height);
  window_ = new CLuWindow;
  window_->tag = CString::FromUtf8(root.tag);
  window_->sourceLine = root.line;
  for (const auto& [k, v] : root.attributes) window_->Put(k, v);
  for (const MarkupElement& child : root.children)
    if (!Build(child, window_, error)) return false;
  CheckAttributes(*window_, true);
  CheckIds(window_);
  CJavaScript* js = GetJavaScript();
  if (js)
    for (int i = 0; i < window_->GetChildCount(); ++i) {
      CLuWidget* c = window_->GetChild(i);
      const CString id = c->Get(u"id", true);
      // Another page's widget by that name is replaced, not hidden.
      if (!id.IsEmpty() && js->HasGlobal(id) && !js->HasWidgetGlobal(id))
        Warn(c, "id \"" + id.ToUtf8() + "\" hides the global " + id.ToUtf8() + " from the page's scripts");
    }

  if (!DriveWidgets(window_)) {
    error = file_ + ": cannot create the page window";
    return false;
  }
  if (!RunScripts(error)) return false;
  CheckHandlers();
  if (!window_->Closed() && window_->GetSafeHwnd()) {
    ::ShowWindow(window_->GetSafeHwnd(), SW_SHOW);
    ::UpdateWindow(window_->GetSafeHwnd());
  }
  return true;
}

bool Page::Build(const MarkupElement& e, CLuWidget* parent, std::string& error) {
  CString tag = CString::FromUtf8(e.tag);
  if (platform::wcsicmp(tag, u"script") == 0) {
    Script sc;
    CString src = e.attribute(u"src");
    if (!src.IsEmpty()) {
      std::string path = src.ToUtf8();
      if (path[0] != '/') path = folder_ + "/" + path;
      std::string bytes;
      if (!ReadFileBytes(CString::FromUtf8(path), bytes)) {
        error = Where(file_, e.line) + path + ": cannot read the script";
        return false;
      }
      sc.file = path;
      sc.line = 1;
      sc.text = std::string(StripUtf8Bom(bytes));
    } else {
      sc.file = file_;
      sc.line = e.textLine ? e.textLine : e.line;
      sc.text = e.text.ToUtf8();
    }
    scripts_.push_back(std::move(sc));
    return true;
  }
  if (!plugin_ || !plugin_->Serves(tag)) {
    error = Where(file_, e.line) + "unknown tag <" + e.tag + ">";
    return false;
  }
  CLuWidget* w = plugin_->Create(tag);
  if (!w) {
    error = Where(file_, e.line) + "<" + e.tag + "> is not available in this plug-in yet";
    return false;
  }
  w->tag = tag;
  w->sourceLine = e.line;
  for (const auto& [k, v] : e.attributes) w->Put(k, v);
  CheckAttributes(*w, false);
  // Menu items get command identifiers in the range the page window answers
  // (the plug-in's factory also marks them with menuMarker 0).
  if (platform::wcsicmp(tag, u"item") == 0 || w->menuMarker == 0) {
    if (nextItemId_ > kLastItemId) {
      delete w;
      error = Where(file_, e.line) + "too many menu items (at most 2001)";
      return false;
    }
    w->controlId = nextItemId_++;
  } else {
    if (nextId_ == kFirstItemId) nextId_ = kLastItemId + 1;
    w->controlId = nextId_++;
  }
  parent->AddChild(w);
  for (const MarkupElement& child : e.children)
    if (!Build(child, w, error)) return false;
  return true;
}

bool Page::RunScripts(std::string& error) {
  CJavaScript* js = GetJavaScript();
  if (!js) return true;
  for (const Script& sc : scripts_) {
    // A script that does not compile cannot be run: that ends the page.
    // Errors while it runs are reported and the page goes on.
    if (!js->CheckSyntax(sc.text, sc.file.c_str(), sc.line, error)) return false;
    js->EvaluateScript(sc.text, sc.file.c_str(), sc.line);
  }
  return true;
}

void Page::CheckHandlers() {
  CJavaScript* js = GetJavaScript();
  if (!js) return;
  ForEachWidget(window_, [&](CLuWidget* w) {
    for (const auto& [name, value] : w->Attributes()) {
      if (!IsEventAttribute(name) || value.IsEmpty()) continue;
      if (!js->HasFunction(value))
        Warn(w, name.ToUtf8() + "=\"" + value.ToUtf8() + "\" names no function of the page");
    }
  });
}

bool Page::SetLanguage(const std::string& code, std::string& error) {
  const std::string file = g_Setting->getLangPath().ToUtf8() + "/" + code + ".lang";
  if (!PlainName(code)) {
    error = "'" + code + "': not a language name";
    return false;
  }
  const CString previous = g_Setting->getLanguage();
  if (!LoadLanguage(CString::FromUtf8(code))) {
    // The page keeps the texts it had.
    LoadLanguage(previous);
    error = file + ": cannot read the language table";
    return false;
  }
  ForEachWidget(window_, [](CLuWidget* w) { w->RefreshLanguage(); });
  Repaint(window_);
  return true;
}

bool Page::SetSkin(const std::string& name, std::string& error) {
  if (!PlainName(name)) {
    error = "'" + name + "': not a skin name";
    return false;
  }
  const CString previous = g_Setting->getSkinName();
  g_Setting->setSkinName(CString::FromUtf8(name));
  if (!LoadCurrentSkinCss()) {
    error = g_Setting->getSkinFolder().ToUtf8() + "/skin.css: cannot read the skin's style sheet";
    // The page keeps the look it had.
    g_Setting->setSkinName(previous);
    LoadCurrentSkinCss();
    return false;
  }
  ForEachWidget(window_, [](CLuWidget* w) { w->LoadSkin(true, true); });
  Repaint(window_);
  return true;
}

}  // namespace lumen
