// Script methods from outside: a page of every widget kind the plug-in
// builds (from mark-up and from script), then the input read as a program of
// calls — which object, which method, how many arguments of which kinds —
// interleaved with forced collections, widget destruction, language and skin
// changes and synthetic input. Nothing may crash, leak or hang.
//
// The kinds come from the plug-in's tag table and the global's script
// classes, the methods from each object's prototype chain at run time, so a
// new widget is fuzzed without a change here.
//
// The first byte picks the page (see PageBody), the rest is the program.
// FETTLE_FUZZ_TRACE=1 prints each program as the JavaScript it runs, so a
// finding replays as a script: FETTLE_FUZZ_JS=file.js runs such a script
// (each line a step) instead of the inputs, on page FETTLE_FUZZ_PAGE.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/document/luwidget.h"
#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "host/document/widgetfactory.h"
#include "host/js/jsold.h"
#include "host/plugin_api.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/menu/menu.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"
#include "platform/window/window.h"

extern "C" const DevOpsTable* getdevops();

namespace {

namespace fs = std::filesystem;

const DevOpsTable* g_ops = nullptr;
fs::path g_dir;           // the generated page and its language and skin folders
lumen::Page* g_page = nullptr;
std::vector<CLuWidget*> g_widgets;  // host-built widgets still alive, the page window first
bool g_trace = false;

bool SameTag(const CString& a, const char16_t* b) {
  std::u16string x = a.str(), y = b;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (fold(x[i]) != fold(y[i])) return false;
  }
  return true;
}

// The plug-in through its operations table, as the host sees it.
class PluginFactory : public lumen::WidgetFactory {
 public:
  bool Serves(const CString& tag) const override {
    for (std::int32_t i = 0; i < g_ops->tagCount(); ++i)
      if (SameTag(tag, g_ops->tagName(i))) return true;
    return false;
  }
  CLuWidget* Create(const CString& tag) const override { return g_ops->createWidget(tag.GetString()); }
};
PluginFactory g_factory;

std::string Utf8(const char16_t* s) { return CString(s).ToUtf8(); }

// The tags whose widgets are built: the others make no widget.
std::vector<std::string> BuiltTags() {
  std::vector<std::string> tags;
  for (std::int32_t i = 0; i < g_ops->tagCount(); ++i) {
    const char16_t* name = g_ops->tagName(i);
    if (CLuWidget* w = g_ops->createWidget(name)) {
      delete w;
      tags.push_back(Utf8(name));
    }
  }
  return tags;
}

bool WriteText(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
  return bool(f);
}

std::string PageText(const std::string& body) {
  return "<window id=\"main\" title=\"fuzz\" width=\"400\" height=\"300\">\n" + body + "</window>\n";
}

bool LoadPage(lumen::Page& page, const std::string& body, std::string& error) {
  if (!WriteText(g_dir / "page.xul", PageText(body))) return false;
  lumen::PageSettings s;
  s.path = (g_dir / "page.xul").string();
  return page.Load(s, &g_factory, error);
}

bool Loads(const std::string& body) {
  lumen::Page page;
  std::string error;
  return LoadPage(page, body, error);
}

// Every built tag at the top; and for each built tag, one element holding
// every built tag the page accepts inside it (an item inside a menu, say).
// A page is the top plus at most one of those, which the input picks, so a
// page stays small and every nesting still gets its turn.
struct Markup {
  std::string top;
  std::vector<std::string> nested;
};
Markup g_markup;

Markup ProbeMarkup(const std::vector<std::string>& tags) {
  Markup m;
  int n = 0;
  auto element = [&](const std::string& tag, const std::string& inner) {
    const std::string id = "w" + std::to_string(n++);
    return "<" + tag + " id=\"" + id + "\" label=\"" + id + "\" text=\"" + id + "\">" + inner + "</" + tag + ">\n";
  };
  for (const std::string& t : tags) {
    const std::string e = element(t, "");
    if (Loads(m.top + e)) m.top += e;
  }
  for (const std::string& outer : tags) {
    std::string inner;
    for (const std::string& t : tags) {
      const std::string e = element(t, "");
      if (Loads(m.top + element(outer, inner + e))) inner += e;
    }
    if (!inner.empty()) m.nested.push_back(element(outer, inner));
  }
  return m;
}

// The page for an input: its first byte picks the nested element (or none).
std::string PageBody(unsigned pick) {
  const std::size_t k = pick % (g_markup.nested.size() + 1);
  return g_markup.top + (k < g_markup.nested.size() ? g_markup.nested[k] : std::string());
}

void CollectWidgets() {
  g_widgets.clear();
  lumen::ForEachWidget(g_page->Window(), [](CLuWidget* w) { g_widgets.push_back(w); });
}

POINT PagePoint(int x, int y) {
  POINT p{x, y};
  ClientToScreen(g_page->Hwnd(), &p);
  return p;
}

// __host(op, ...): what the program does outside the script.
bool HostNative(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (argc < 1 || !args[0].isString()) return true;
  JS::RootedString s(cx, args[0].toString());
  JS::UniqueChars op = JS_EncodeStringToUTF8(cx, s);
  if (!op) return false;
  const std::string name = op.get();
  auto num = [&](unsigned i) { return i < argc && args[i].isNumber() ? int(args[i].toNumber()) : 0; };
  using namespace platform::window;
  if (name == "gc") {
    JS_GC(cx);
  } else if (name == "widgets") {
    // The script objects of the host-built widgets, page window first.
    JS::RootedObject arr(cx, JS::NewArrayObject(cx, 0));
    if (!arr) return false;
    uint32_t i = 0;
    for (CLuWidget* w : g_widgets) {
      JS::RootedValue v(cx, JS::NullValue());
      if (JSObject* o = w->getScriptObject()) v.setObject(*o);
      if (!JS_SetElement(cx, arr, i++, v)) return false;
    }
    args.rval().setObject(*arr);
  } else if (name == "destroy") {
    // A host-built widget (never the page window) goes with its children.
    const int k = num(1);
    if (g_widgets.size() > 1) {
      CLuWidget* w = g_widgets[1 + std::size_t(k) % (g_widgets.size() - 1)];
      delete w;
      CollectWidgets();
    }
  } else if (name == "language" || name == "skin") {
    std::string value = "en";
    if (argc > 1 && args[1].isString()) {
      JS::RootedString v(cx, args[1].toString());
      JS::UniqueChars u = JS_EncodeStringToUTF8(cx, v);
      if (u) value = u.get();
    }
    std::string error;
    if (name == "language") g_page->SetLanguage(value, error);
    else g_page->SetSkin(value, error);
  } else if (name == "move") {
    InputMouseMove(PagePoint(num(1), num(2)));
  } else if (name == "click" || name == "rclick" || name == "dblclick") {
    const POINT p = PagePoint(num(1), num(2));
    const Button b = name == "rclick" ? Button::Right : Button::Left;
    InputMouseMove(p);
    for (int i = 0; i < (name == "dblclick" ? 2 : 1); ++i) {
      InputMouseButton(p, b, true);
      InputMouseButton(p, b, false);
    }
  } else if (name == "wheel") {
    InputWheel(PagePoint(num(1), num(2)), num(3));
  } else if (name == "key") {
    InputKey(UINT(num(1)), true);
    InputKey(UINT(num(1)), false);
  } else if (name == "char") {
    InputChar(char32_t(num(1)));
  } else if (name == "wait") {
    if (auto* h = platform::backend::CurrentHeadless()) h->AdvanceClock(std::uint64_t(num(1)));
  } else if (name == "trace") {
    if (g_trace && argc > 1 && args[1].isString()) {
      JS::RootedString v(cx, args[1].toString());
      JS::UniqueChars u = JS_EncodeStringToUTF8(cx, v);
      if (u) std::fprintf(stderr, "%s\n", u.get());
    }
  }
  return true;
}

// The interpreter: the bytes of the input become steps run one at a time
// from the message loop's idle time, so a step that opens a modal loop (a
// menu) is driven by the steps after it. Each step is also written as the
// JavaScript statement it amounts to.
const char* const kInterpreter = R"JS(
var __in = [], __pc = 0, __steps = 0, __pool = [], __dead = [], __last;
function __byte() { return __pc < __in.length ? __in[__pc++] : 0; }
function __methods(o) {
  var names = {};
  try {
    for (var p = Object.getPrototypeOf(o); p && p !== Object.prototype; p = Object.getPrototypeOf(p))
      Object.getOwnPropertyNames(p).forEach(function (n) {
        var d = Object.getOwnPropertyDescriptor(p, n);
        if (n !== "constructor" && d && typeof d.value === "function") names[n] = 1;
      });
  } catch (e) {}
  return Object.keys(names).sort();
}
function __setup(bytes) {
  __in = bytes; __pc = 0; __steps = 0; __pool = []; __dead = []; __last = undefined;
  __host("widgets").forEach(function (o) { if (o) __pool.push(o); });
  // Every script class the plug-in registered, made from script both ways.
  Object.getOwnPropertyNames(this).sort().forEach(function (n) {
    if (!/^JS/.test(n) || typeof this[n] !== "function") return;
    try { __pool.push(new this[n]()); } catch (e) {}
    try { var o = this[n](); if (o && typeof o === "object") __pool.push(o); } catch (e) {}
  }, this);
}
function __reset() { __in = []; __pc = 0; __pool = []; __dead = []; __last = undefined; }
var __ints = [0, 1, -1, 2, 255, 256, 65535, 65536, 1001, 8001, 10001, 2147483647, -2147483648, 2147483648,
              4294967295, 4294967296, 9007199254740991, -9007199254740992];
var __doubles = [NaN, Infinity, -Infinity, -0, 0.5, -0.5, 1e300, 5e-324, 3.7];
var __chars = ["a", "\0", "\ud800", "\udc00", "\ud83d\ude00", "&", "<", ">", "%s", "\\", "/", "..", "\n", "\t",
               " ", "\u00e9", "\u202e", "\uffff"];
var __lengths = [0, 1, 2, 7, 255, 256, 1000, 4097, 65537];
function __arg(depth) {
  var k = __byte(), b = __byte();
  switch (k % 16) {
    case 0: return ["undefined", undefined];
    case 1: return ["null", null];
    case 2: return [String(!!(b & 1)), !!(b & 1)];
    case 3: { var v = __ints[b % __ints.length]; return [String(v), v]; }
    case 4: { var v = (b << 24) >> 24; return [String(v), v]; }
    case 5: { var v = __doubles[b % __doubles.length]; return [Object.is(v, -0) ? "-0" : String(v), v]; }
    case 6: case 7: {
      var c = __chars[b % __chars.length], n = __lengths[__byte() % __lengths.length];
      return [JSON.stringify(c) + ".repeat(" + n + ")", c.repeat(n)];
    }
    case 8: return ["{}", {}];
    case 9: return ["{ toString() { throw 1; }, valueOf() { throw 2; } }",
                    { toString: function () { throw 1; }, valueOf: function () { throw 2; } }];
    case 10: {
      if (depth > 1) return ["[]", []];
      var n = b % 4, src = [], val = [];
      for (var i = 0; i < n; ++i) { var a = __arg(depth + 1); src.push(a[0]); val.push(a[1]); }
      return ["[" + src.join(", ") + "]", val];
    }
    case 11: case 12: {
      if (!__pool.length) return ["undefined", undefined];
      var i = b % __pool.length;
      return ["__pool[" + i + "]", __pool[i]];
    }
    case 13: {
      if (!__dead.length) return ["null", null];
      var i = b % __dead.length;
      return ["__dead[" + i + "]", __dead[i]];
    }
    case 14: return ["function () { return 1; }", function () { return 1; }];
    default: { var s = ["", "0", "-1", "0x10", "1e3", "12px", "true", "#ff0000", "../..", "a.bmp"][b % 10];
      return [JSON.stringify(s), s]; }
  }
}
// The host-built widget `k` goes; its script object stays behind, dead.
function __destroy(k) {
  var before = __host("widgets");
  __host("destroy", k);
  var after = __host("widgets");
  before.forEach(function (o) { if (o && after.indexOf(o) < 0) __dead.push(o); });
}
function __step() {
  if (__pc >= __in.length || __steps >= 200) return false;
  ++__steps;
  var op = __byte(), a = __byte(), b = __byte();
  var kind = op % 32;
  if (kind < 20) {
    if (!__pool.length) return true;
    var oi = a % __pool.length, o = __pool[oi], ms = __methods(o);
    if (!ms.length) return true;
    var m = ms[b % ms.length], argc = __byte() % 7, src = [], vals = [];
    for (var i = 0; i < argc; ++i) { var x = __arg(0); src.push(x[0]); vals.push(x[1]); }
    __host("trace", "try { __last = __pool[" + oi + "]." + m + "(" + src.join(", ") + "); } catch (e) { __last = undefined; }");
    try { __last = o[m].apply(o, vals); } catch (e) { __last = undefined; }
    // Whatever a method hands back that is an object joins the pool.
    if (__last && typeof __last === "object" && __pool.length < 256) {
      __host("trace", "__pool.push(__last);");
      __pool.push(__last);
    }
    return true;
  }
  switch (kind) {
    case 20: case 21: __host("trace", "__host('gc');"); __host("gc"); break;
    case 22: {
      __host("trace", "__destroy(" + a + ");");
      __destroy(a);
      break;
    }
    case 23: {
      var lang = ["en", "de", "zz", "../en", ""][a % 5];
      __host("trace", "__host('language', " + JSON.stringify(lang) + ");");
      __host("language", lang);
      break;
    }
    case 24: {
      var skin = ["default", "other", "missing", "../skins", ""][a % 5];
      __host("trace", "__host('skin', " + JSON.stringify(skin) + ");");
      __host("skin", skin);
      break;
    }
    case 25: case 26: case 27: {
      var ev = ["move", "click", "rclick", "dblclick", "wheel"][a % 5], x = b * 2 - 50, y = __byte() * 2 - 50;
      var d = ((__byte() << 24) >> 24) * 40;
      __host("trace", "__host('" + ev + "', " + x + ", " + y + ", " + d + ");");
      __host(ev, x, y, d);
      break;
    }
    case 28: {
      // Keys a page cares about: Enter, Esc, Tab, arrows, Space, F1-F12, letters.
      var vk = [13, 27, 9, 37, 38, 39, 40, 32, 8, 46, 36, 35, 112, 121, 18, 17, 16, 65, 90][a % 19];
      __host("trace", "__host('key', " + vk + ");");
      __host("key", vk);
      break;
    }
    case 29: {
      var ch = [97, 0x41, 13, 8, 0xe9, 0x1f600, 0, 0xd800][a % 8];
      __host("trace", "__host('char', " + ch + ");");
      __host("char", ch);
      break;
    }
    case 30: __host("trace", "__host('wait', " + a * 10 + ");"); __host("wait", a * 10); break;
    default: {
      if (!__pool.length) break;
      var oi = a % __pool.length;
      __host("trace", "__pool.splice(" + oi + ", 1);");
      __pool.splice(oi, 1);  // dropped: the collector may take it
      break;
    }
  }
  return true;
}
)JS";

bool CallGlobal(JSContext* cx, const char* fn, const JS::HandleValueArray& args, bool* result) {
  JS::RootedObject global(cx, GetJavaScript()->GetGlobalObject());
  JS::RootedValue rval(cx);
  const bool ok = JS_CallFunctionName(cx, global, fn, args, &rval);
  if (!ok) JS_ClearPendingException(cx);
  if (result) *result = ok && rval.isBoolean() && rval.toBoolean();
  return ok;
}

void PumpUntilQuit() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// One page, one program. `script` (a reproducer) replaces the bytes.
void RunProgram(const std::uint8_t* data, std::size_t size, const std::string* script, unsigned pick) {
  lumen::Page page;
  std::string error;
  if (g_trace) std::fprintf(stderr, "// page %u (FETTLE_FUZZ_PAGE=%u replays on it)\n", pick, pick);
  if (!LoadPage(page, PageBody(pick), error)) {
    std::fprintf(stderr, "fuzz_script: the page no longer loads: %s\n", error.c_str());
    std::abort();
  }
  g_page = &page;
  CollectWidgets();
  CJavaScript* js = GetJavaScript();
  JSContext* cx = js->GetJsContext();
  {
    JS::RootedObject global(cx, js->GetGlobalObject());
    if (!JS_DefineFunction(cx, global, "__host", HostNative, 4, 0) ||
        !js->EvaluateScript(std::string_view(kInterpreter), "fuzz_script.js", 1))
      std::abort();
    JS::RootedObject bytes(cx, JS::NewArrayObject(cx, 0));
    for (std::size_t i = 0; bytes && i < size; ++i)
      JS_SetElement(cx, bytes, uint32_t(i), std::int32_t(data[i]));
    JS::RootedValueArray<1> args(cx);
    args[0].setObjectOrNull(bytes);
    CallGlobal(cx, "__setup", args, nullptr);
  }
  std::istringstream lines(script ? *script : std::string());
  bool finished = false;
  auto step = [&]() -> bool {
    if (!finished) {
      bool more = false;
      if (script) {
        std::string line;
        more = bool(std::getline(lines, line));
        if (more) js->EvaluateScript(std::string_view(line), "replay.js", 1);
      } else {
        CallGlobal(cx, "__step", JS::HandleValueArray::empty(), &more);
      }
      if (more) return true;
      finished = true;
    }
    // Every loop the program left open (a menu) ends, then the outer one.
    EndMenu();
    PostQuitMessage(0);
    return true;
  };
  auto* headless = platform::backend::CurrentHeadless();
  headless->SetIdleHandler(step);
  PumpUntilQuit();
  headless->SetIdleHandler(nullptr);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  CallGlobal(cx, "__reset", JS::HandleValueArray::empty(), nullptr);  // lets go of the pool
  g_page = nullptr;
  g_widgets.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_trace = std::getenv("FETTLE_FUZZ_TRACE") != nullptr;
  if (!platform::backend::CurrentHeadless() || !CJavaScript::Create()) {
    std::fprintf(stderr, "fuzz_script: no headless screen or no script engine\n");
    std::abort();
  }
  GetJavaScript()->SetTimeLimit(std::chrono::milliseconds(5000));
  g_ops = getdevops();
  if (!g_ops || !g_ops->init()) std::abort();
  // The gallery's skin and language, under a second name each, so that
  // switching really reloads.
  g_dir = fs::temp_directory_path() / ("fettle-fuzz-script-" + std::to_string(::getpid()));
  const fs::path gallery = fs::path(FETTLE_SOURCE_DIR) / "examples" / "gallery";
  std::error_code ec;
  fs::create_directories(g_dir / "skins", ec);
  fs::create_directories(g_dir / "lang", ec);
  fs::create_directory_symlink(gallery / "skins" / "default", g_dir / "skins" / "default", ec);
  fs::create_directory_symlink(gallery / "skins" / "default", g_dir / "skins" / "other", ec);
  fs::create_symlink(gallery / "lang" / "en.lang", g_dir / "lang" / "en.lang", ec);
  fs::create_symlink(gallery / "lang" / "en.lang", g_dir / "lang" / "de.lang", ec);
  g_markup = ProbeMarkup(BuiltTags());
  // The engine goes before the leak check at exit: objects only the
  // script heap holds are finalized then, not reported.
  std::atexit([] {
    CJavaScript::Destroy();
    std::error_code e;
    fs::remove_all(g_dir, e);
  });
  if (const char* file = std::getenv("FETTLE_FUZZ_JS")) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string script = ss.str();
    const char* pick = std::getenv("FETTLE_FUZZ_PAGE");
    RunProgram(nullptr, 0, &script, pick ? unsigned(std::atoi(pick)) : 0);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_trace) std::fprintf(stderr, "// program of %zu bytes\n", size);
  if (size == 0) return 0;
  RunProgram(data + 1, size - 1, nullptr, data[0]);
  GetJavaScript()->ForceGC();
  // What an idle application loop does: the temporary wrappers of handles
  // (a CDC for each paint's DC) go.
  CDC::DeleteTempMap();
  return 0;
}

// Font configuration keeps its pattern caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
