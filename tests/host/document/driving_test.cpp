// The order in which a page drives its widgets, seen by a recording widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/document/accel.h"
#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "host/document/widgetfactory.h"
#include "host/js/javascript.h"
#include "host/js/jsold.h"
#include "host/skin/language.h"
#include "host/tools/lutools.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "platform/backend/headless/headless.h"
#include "platform/window/window.h"
#include "tests/support/widget_fixture.h"

namespace {

// One line per call: "op id".
std::vector<std::string> g_log;

void Note(const std::string& op, const CString& id) { g_log.push_back(op + " " + id.ToUtf8()); }

// A widget that records each operation. Containers ("box") own a child
// window, so their children can be checked to come after it.
class Probe : public CLuWidget {
 public:
  explicit Probe(bool container) { isContainer = container; }
  ~Probe() override {
    if (wnd_.GetSafeHwnd()) wnd_.DestroyWindow();
  }
  void* getwindow() override { return wnd_.GetSafeHwnd() ? &wnd_ : CLuWidget::getwindow(); }
  int preCreateControl() override {
    CLuWidget::preCreateControl();
    Note("pre", id);
    return 0;
  }
  int CreateControl() override {
    CLuWidget::CreateControl();
    auto* parentWnd = static_cast<CWnd*>(parent ? parent->getwindow() : nullptr);
    Note(parentWnd && parentWnd->GetSafeHwnd() ? "create" : "create-without-parent-window", id);
    if (isContainer && parentWnd)
      wnd_.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, left, top, width > 0 ? width : 10,
                    height > 0 ? height : 10, parentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(std::uintptr_t(controlId)));
    return 0;
  }
  int CreateChildControl() override {
    Note("children", id);
    return CLuWidget::CreateChildControl();
  }
  int LoadSkin(bool, bool) override {
    Note("skin", id);
    return 0;
  }
  int CalculateLayout() override {
    Note("calc", id);
    return CLuWidget::CalculateLayout();
  }
  int DoLayout() override {
    Note("layout", id);
    return 0;
  }
  int RefreshLanguage() override {
    Note("lang", id);
    label = LoadQuorStringW(Get(u"label"));
    return 0;
  }
  int CreateScriptObject() override {
    JSObject* on = parent ? parent->getScriptObject() : nullptr;
    Note(on ? "script" : "script-without-parent-object", id);
    if (on && !id.IsEmpty()) {
      CJavaScript* js = GetJavaScript();
      JSObject* obj = js->AddObjectW(on, id, widget_class, nullptr, 0, nullptr, nullptr);
      if (obj) {
        js->SetPrivate(obj, this);
        setScriptObject(obj);
      }
    }
    return CLuWidget::CreateScriptObject();
  }

  CString label;

 private:
  CWnd wnd_;
};

class Factory : public lumen::WidgetFactory {
 public:
  bool Serves(const CString& tag) const override {
    return tag == u"box" || tag == u"leaf" || tag == u"item" || tag == u"later";
  }
  CLuWidget* Create(const CString& tag) const override {
    if (tag == u"later") return nullptr;  // listed, not built yet
    auto* w = new Probe(tag == u"box");
    if (tag == u"item") w->menuMarker = 0;  // as the plug-in's factory marks items
    return w;
  }
};

// A page script's note(text) lands in the log as "js text".
bool JsNote(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string text;
  if (args.length() > 0) {
    JS::RootedString s(cx, JS::ToString(cx, args[0]));
    if (s)
      if (JS::UniqueChars c = JS_EncodeStringToUTF8(cx, s)) text = c.get();
  }
  g_log.push_back("js " + text);
  args.rval().setUndefined();
  return true;
}

void DefineNote() {
  CJavaScript* js = GetJavaScript();
  JSContext* cx = js->GetJsContext();
  JS::RootedObject global(cx, js->GetGlobalObject());
  ASSERT_TRUE(JS_DefineFunction(cx, global, "note", JsNote, 1, 0));
}
const auto* g_env = fettle::test::AddWidgetEnvironment({1920, 1080}, {DefineNote});

std::string Folder() {
  const char* tmp = std::getenv("FETTLE_TEST_TMP");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/host-document";
  return dir;
}

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The page used by most tests:
//   window
//     box a            (container)
//       leaf b
//       box c          (container)
//         item i1, leaf d, item i2
//     item i3
//     leaf e
const char* kPage = R"(<window width="300" height="200">
  <box id="a" left="5" top="6" width="100" height="80">
    <leaf id="b" label="hello"/>
    <box id="c" width="50" height="40">
      <item id="i1" onclick="clicked"/>
      <leaf id="d" onclick="clicked"/>
      <item id="i2" onclick="clicked"/>
    </box>
  </box>
  <item id="i3"/>
  <leaf id="e" label="bye"/>
  <script>
    note('script ' + typeof a + ' ' + typeof a.b + ' ' + typeof a.c.d + ' ' + typeof e);
    var hits = [];
    function clicked() { hits.push(this === undefined ? 'none' : String(this === a.c.i1 ? 'i1' : this === a.c.i2 ? 'i2' : '?')); }
  </script>
</window>
)";

class Driving : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    dir = Folder();
    std::filesystem::remove_all(dir);
    Write(dir + "/page.xul", kPage);
    Write(dir + "/skins/default/skin.css", "leaf { color: red; }\n");
    Write(dir + "/skins/dark/skin.css", "leaf { color: black; }\n");
    Write(dir + "/lang/en.lang", "hello=Hello\nbye=Bye\n");
    Write(dir + "/lang/de.lang", "hello=Hallo\nbye=Tschuess\n");
  }
  void TearDown() override { GetJavaScript()->EvaluateScript(std::string_view("hits = [];"), "reset.js", 1); }

  bool Load(std::string& error) {
    lumen::PageSettings s;
    s.path = dir + "/page.xul";
    return page.Load(s, &factory, error);
  }
  // Position of the first log line equal to `line`; -1 when absent.
  int At(const std::string& line) const {
    auto it = std::find(g_log.begin(), g_log.end(), line);
    return it == g_log.end() ? -1 : int(it - g_log.begin());
  }
  // Positions of every line starting with `op `.
  std::vector<int> All(const std::string& op) const {
    std::vector<int> v;
    for (std::size_t i = 0; i < g_log.size(); ++i)
      if (g_log[i].rfind(op + " ", 0) == 0) v.push_back(int(i));
    return v;
  }
  std::string Js(const char* expr) {
    std::string out;
    EXPECT_TRUE(GetJavaScript()->EvaluateToString(expr, "probe.js", 1, out)) << expr;
    return out;
  }
  Probe* Widget(const char* id) {
    Probe* found = nullptr;
    lumen::ForEachWidget(page.Window(), [&](CLuWidget* w) {
      if (w->id == CString::FromUtf8(id)) found = static_cast<Probe*>(w);
    });
    return found;
  }

  // The program's message loop, until nothing is pending.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  std::string dir;
  Factory factory;
  lumen::Page page;
};

const char* const kIds[] = {"a", "b", "c", "i1", "d", "i2", "i3", "e"};

TEST_F(Driving, OperationsComeInTheHostsOrder) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  for (const char* op : {"pre", "create", "skin", "calc", "layout", "script"})
    EXPECT_EQ(All(op).size(), std::size(kIds)) << op;
  // Every phase is complete before the next starts.
  const char* phases[] = {"pre", "create", "skin", "calc", "layout", "script", "js"};
  for (std::size_t p = 0; p + 1 < std::size(phases); ++p)
    EXPECT_LT(All(phases[p]).back(), All(phases[p + 1]).front()) << phases[p] << " before " << phases[p + 1];
  // Nobody was created without its parent's window or scripted without its parent's object.
  EXPECT_TRUE(All("create-without-parent-window").empty());
  EXPECT_TRUE(All("script-without-parent-object").empty());
  // Containers create their children, after their own window exists.
  for (const char* id : {"b", "c"}) EXPECT_LT(At("children a"), At(std::string("create ") + id)) << id;
  for (const char* id : {"i1", "d", "i2"}) EXPECT_LT(At("children c"), At(std::string("create ") + id)) << id;
  EXPECT_LT(At("create c"), At("create d"));
  // Parents' script objects come before their children's.
  EXPECT_LT(At("script a"), At("script b"));
  EXPECT_LT(At("script c"), At("script i1"));
  // The script saw every object, nested on its parent's.
  EXPECT_NE(At("js script object object object object"), -1);
  EXPECT_EQ(Js("typeof a.c.i2"), "object");
  EXPECT_EQ(Js("Object.keys(a).join(',')"), "b,c");
}

TEST_F(Driving, ItemsGetIdentifiersInTheCommandRange) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  std::map<std::string, UINT> ids;
  for (const char* id : kIds) {
    Probe* w = Widget(id);
    ASSERT_NE(w, nullptr) << id;
    ids[id] = w->controlId;
  }
  // Items in document order from 8001; everyone else outside the range, no two alike.
  EXPECT_EQ(ids["i1"], 8001u);
  EXPECT_EQ(ids["i2"], 8002u);
  EXPECT_EQ(ids["i3"], 8003u);
  std::vector<UINT> all;
  for (auto& [id, cid] : ids) {
    all.push_back(cid);
    if (id[0] != 'i') {
      EXPECT_TRUE(cid < kFirstItemId || cid > kLastItemId) << id << " " << cid;
    }
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(page.Window()->GetXul()->GetNode(8002), Widget("i2"));
  EXPECT_EQ(page.Window()->GetXul()->GetNode(9999), nullptr);
}

TEST_F(Driving, CommandsInTheRangeCallTheNodesOnclick) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  HWND hwnd = page.Hwnd();
  struct Case {
    WPARAM wp;
    LPARAM lp;
    const char* hits;
  };
  const Case cases[] = {
      {MAKEWPARAM(8001, 0), 0, "i1"},                      // a menu command
      {MAKEWPARAM(8002, 1), 0, "i2"},                      // an accelerator
      {MAKEWPARAM(8003, 0), 0, ""},                        // an item without onclick
      {MAKEWPARAM(9999, 0), 0, ""},                        // nobody has it
      {MAKEWPARAM(WORD(Widget("d")->controlId), 0), 0, ""},  // a non-item with onclick: not a command
      {MAKEWPARAM(8001, 0), 12345, ""},                    // a control's notification, not a command
  };
  for (const Case& c : cases) {
    SendMessageW(hwnd, WM_COMMAND, c.wp, c.lp);
    EXPECT_EQ(Js("hits.join(',')"), c.hits) << LOWORD(c.wp);
    GetJavaScript()->EvaluateScript(std::string_view("hits = [];"), "reset.js", 1);
  }
}

TEST_F(Driving, AcceleratorKeysReachTheItem) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+K", 8002, nullptr));
  // The key state comes from real input; the key messages are posted so that
  // they go through a message loop as the program's does (the headless
  // input helpers dispatch without one).
  auto& h = *platform::backend::CurrentHeadless();
  HWND target = reinterpret_cast<CWnd*>(Widget("c")->getwindow())->GetSafeHwnd();  // a window inside the page
  ASSERT_NE(target, nullptr);
  h.KeyDown(VK_CONTROL);
  PostMessageW(target, WM_KEYDOWN, 'K', 0);
  PostMessageW(target, WM_KEYDOWN, 'J', 0);  // not an accelerator
  Pump();
  h.KeyUp(VK_CONTROL);
  PostMessageW(target, WM_KEYDOWN, 'K', 0);  // without Ctrl: no command
  Pump();
  EXPECT_EQ(Js("hits.join(',')"), "i2");
}

TEST_F(Driving, AcceleratorOfARemovedPageIsHarmless) {
  std::string error;
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+L", 8001, nullptr));
  {
    lumen::Page gone;
    lumen::PageSettings s;
    s.path = dir + "/page.xul";
    ASSERT_TRUE(gone.Load(s, &factory, error)) << error;
  }
  ASSERT_TRUE(Load(error)) << error;
  auto& h = *platform::backend::CurrentHeadless();
  h.KeyDown(VK_CONTROL);
  PostMessageW(page.Hwnd(), WM_KEYDOWN, 'L', 0);
  Pump();
  h.KeyUp(VK_CONTROL);
  EXPECT_EQ(Js("hits.join(',')"), "i1");
}

TEST_F(Driving, LanguageAndSkinChangesReachEveryWidget) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  g_log.clear();
  ASSERT_TRUE(page.SetLanguage("de", error)) << error;
  EXPECT_EQ(All("lang").size(), std::size(kIds));
  EXPECT_EQ(Widget("b")->label, u"Hallo");
  EXPECT_EQ(Widget("e")->label, u"Tschuess");

  g_log.clear();
  ASSERT_TRUE(page.SetSkin("dark", error)) << error;
  EXPECT_EQ(All("skin").size(), std::size(kIds));
  ASSERT_NE(g_SkinCss, nullptr);
  EXPECT_EQ(g_SkinCss->getStyleHints(u"leaf")->getStyle(u"color"), u"black");
}

TEST_F(Driving, RefusedLanguageOrSkinKeepsTheCurrentOne) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  ASSERT_TRUE(page.SetLanguage("de", error)) << error;
  g_log.clear();
  for (const char* code : {"zz", "../lang/de", "", ".."}) {
    error.clear();
    EXPECT_FALSE(page.SetLanguage(code, error)) << code;
    EXPECT_FALSE(error.empty()) << code;
    EXPECT_EQ(g_Setting->getLanguage(), u"de") << code;
    EXPECT_EQ(LoadQuorStringW(u"hello"), u"Hallo") << code;
  }
  for (const char* name : {"nosuch", "../skins/dark", ""}) {
    error.clear();
    EXPECT_FALSE(page.SetSkin(name, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(g_Setting->getSkinName(), u"default") << name;
    ASSERT_NE(g_SkinCss, nullptr) << name;
    EXPECT_EQ(g_SkinCss->getStyleHints(u"leaf")->getStyle(u"color"), u"red") << name;
  }
  EXPECT_TRUE(g_log.empty());  // nobody was told of a change that did not happen
}

TEST_F(Driving, BadPagesStopWithFileAndLine) {
  struct Case {
    const char* markup;
    const char* message;  // part of the error
  };
  const Case cases[] = {
      {"<window>\n  <leaf/>\n  <nosuch/>\n</window>", "page.xul:3: unknown tag <nosuch>"},
      {"<window>\n\n  <later/>\n</window>", "page.xul:3: <later> is not available"},
      {"<window>\n  <leaf>\n</window>", "page.xul:"},
      {"<window>\n  <script src='missing.js'/>\n</window>", "missing.js: cannot read the script"},
      {"<window>\n  <script>\n  var = ;\n  </script>\n</window>", "page.xul:3"},
  };
  for (const Case& c : cases) {
    Write(dir + "/page.xul", c.markup);
    std::string error;
    lumen::Page p;
    lumen::PageSettings s;
    s.path = dir + "/page.xul";
    EXPECT_FALSE(p.Load(s, &factory, error)) << c.markup;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(Driving, LoadingAgainStartsFromScratch) {
  std::string error;
  ASSERT_TRUE(Load(error)) << error;
  ASSERT_TRUE(Load(error)) << error;
  EXPECT_EQ(Widget("i1")->controlId, 8001u);
  EXPECT_EQ(Widget("i3")->controlId, 8003u);
  // The first page's scripts did not run twice on the second load.
  int scriptRuns = 0;
  for (const std::string& line : g_log) scriptRuns += line.rfind("js script", 0) == 0;
  EXPECT_EQ(scriptRuns, 2);
}

}  // namespace
