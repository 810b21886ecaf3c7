// An owner-data list driven by page script, as lumen loads it: a repaint,
// paging down and jumping to the end on ten million rows against the same
// on a hundred (only the rows on screen may cost), the page's cache fills
// per painted page (one per page, not one per cell), and rows inserted from
// script, 100,000 against 10,000 (linear: the same cost per row).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "pagebench.h"
#include "platform/mfc/mfc.h"
#include "platform/window/window.h"
#include "sidebyside.h"

namespace {

lumen::PluginLibrary* g_plugin = nullptr;
std::string g_folder;

// The page counts its fills and the values it hands over; every text has
// the same length on both sizes, so the painted glyphs are the same work.
// A cache of 30 rows is smaller than the hundred rows, so the small list
// misses on the same moves as the large one and both fill as often.
std::string VirtualPage(int rows) {
  return "<window id=\"main\" left=\"0\" top=\"0\" width=\"640\" height=\"480\">\n"
         "<listctrl id=\"V\" left=\"0\" top=\"0\" width=\"640\" height=\"480\" itemHeight=\"18\" itemWidth=\"1\"\n"
         "          virtuallist=\"true\" v_CacheData=\"fill\" CacheCount=\"30\">\n"
         "  <column id=\"a\" label=\"A\" width=\"200\"/><column id=\"b\" label=\"B\" width=\"200\"/>\n"
         "  <column id=\"c\" label=\"C\" width=\"200\"/>\n"
         "</listctrl>\n"
         "<script><![CDATA[\n"
         "var fills = 0, values = 0;\n"
         "function fill(first, last, list) {\n"
         "  fills++;\n"
         "  for (var r = first; r <= last; r++, values++) {\n"
         "    var n = ('0000000' + r).slice(-8);\n"
         "    list.vSetItemValue(r, 'a' + n + ',b' + n + ',c' + n);\n"
         "  }\n"
         "}\n"
         "V.vSetItemCount(" + std::to_string(rows) + ");\n"
         "]]></script>\n"
         "</window>\n";
}

std::string NormalPage() {
  return "<window id=\"main\" left=\"0\" top=\"0\" width=\"640\" height=\"480\">\n"
         "<listctrl id=\"L\" left=\"0\" top=\"0\" width=\"640\" height=\"480\" itemHeight=\"18\" itemWidth=\"1\">\n"
         "  <column id=\"a\" label=\"A\" width=\"200\"/><column id=\"b\" label=\"B\" width=\"200\"/>\n"
         "</listctrl>\n"
         "<script><![CDATA[\n"
         "function insert(n) { for (var i = 0; i < n; i++) L.InsertItem(i, ['a' + i, 'b' + i]); }\n"
         "]]></script>\n"
         "</window>\n";
}

struct LoadedPage {
  std::unique_ptr<lumen::Page> page;
  HWND list = nullptr;
};

bool Load(benchmark::State& state, const std::string& name, const std::string& xul, LoadedPage& out) {
  const std::string file = g_folder + "/" + name + ".xul";
  bench::WriteFile(file, xul);
  lumen::PageSettings s;
  s.path = file;
  out.page = std::make_unique<lumen::Page>();
  std::string error;
  if (!out.page->Load(s, g_plugin, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  platform::window::PumpPending();
  out.list = ::GetWindow(out.page->Window()->GetSafeHwnd(), GW_CHILD);
  if (!out.list) {
    state.SkipWithError("no list window");
    return false;
  }
  return true;
}

void Unload(LoadedPage& p) {
  p.page.reset();
  platform::window::PumpPending();
}

double ScriptNumber(const char* expr) {
  CJavaScript* js = GetJavaScript();
  std::string out;
  if (!js || !js->EvaluateToString(expr, "bench", 1, out)) return 0;
  return std::atof(out.c_str());
}

void Script(const std::string& text) {
  if (CJavaScript* js = GetJavaScript()) js->EvaluateScript(std::string_view(text), "bench", 1);
}

void Key(HWND list, UINT vk) {
  ::SendMessage(list, WM_KEYDOWN, vk, 0);
  ::SendMessage(list, WM_KEYUP, vk, 0);
  ::UpdateWindow(list);
}

void Repaint(HWND list) { ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

// A full repaint of the list on screen: the cache already holds its rows.
void BM_VirtualRepaint(benchmark::State& state) {
  LoadedPage p;
  if (!Load(state, "repaint", VirtualPage(int(state.range(0))), p)) return;
  Repaint(p.list);
  for (auto _ : state) Repaint(p.list);
  Unload(p);
}
BENCHMARK(BM_VirtualRepaint)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// Three pages down (the whole of 100 rows) and back home, each page painted: misses fill
// from script. The same walk on both sizes.
void BM_VirtualPageDown(benchmark::State& state) {
  LoadedPage p;
  if (!Load(state, "pagedown", VirtualPage(int(state.range(0))), p)) return;
  Repaint(p.list);
  Script("fills = 0; values = 0;");
  int pages = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i, ++pages) Key(p.list, VK_NEXT);
    Key(p.list, VK_HOME);
    ++pages;
  }
  state.counters["fills/page"] = ScriptNumber("fills") / pages;
  state.counters["values/page"] = ScriptNumber("values") / pages;
  Unload(p);
}
BENCHMARK(BM_VirtualPageDown)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// End then Home, each painted: two fills of whole pages far apart.
void BM_VirtualEnd(benchmark::State& state) {
  LoadedPage p;
  if (!Load(state, "end", VirtualPage(int(state.range(0))), p)) return;
  Repaint(p.list);
  Script("fills = 0;");
  int pages = 0;
  for (auto _ : state) {
    Key(p.list, VK_END);
    Key(p.list, VK_HOME);
    pages += 2;
  }
  state.counters["fills/page"] = ScriptNumber("fills") / pages;
  Unload(p);
}
BENCHMARK(BM_VirtualEnd)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// Rows inserted from script, timed per whole fill; the list is cleared
// outside the timing.
void BM_ScriptInsert(benchmark::State& state) {
  LoadedPage p;
  if (!Load(state, "insert", NormalPage(), p)) return;
  const std::string insert = "insert(" + std::to_string(state.range(0)) + ");";
  for (auto _ : state) {
    Script(insert);
    state.PauseTiming();
    Script("L.ClearItem();");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Unload(p);
}
BENCHMARK(BM_ScriptInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 1;
  {
    bench::PageBench env("bench_listscript", {1024, 768});
    if (env.ok()) {
      g_folder = env.folder();
      g_plugin = env.plugin();
      bench::WriteFile(env.SkinFolder() + "/skin.css", "/* bench */\n");
      bench::SideBySide reporter({
          {"repaint, 10^7 rows (peer: 100 rows)", "BM_VirtualRepaint/10000000", "BM_VirtualRepaint/100", ""},
          {"3 pages down + Home, 10^7 (peer: 100)", "BM_VirtualPageDown/10000000", "BM_VirtualPageDown/100", ""},
          {"End + Home, 10^7 rows (peer: 100 rows)", "BM_VirtualEnd/10000000", "BM_VirtualEnd/100", ""},
          {"insert 100,000 rows (peer: 10,000) x10", "BM_ScriptInsert/100000/iterations:3", "BM_ScriptInsert/10000/iterations:3", ""},
      });
      benchmark::RunSpecifiedBenchmarks(&reporter);
      const double big = reporter.Seconds("BM_ScriptInsert/100000/iterations:3"),
                   small = reporter.Seconds("BM_ScriptInsert/10000/iterations:3");
      if (big > 0 && small > 0) std::printf("insert cost per row, 100,000 against 10,000: %.2f\n", big / (small * 10));
      g_plugin = nullptr;
      status = 0;
    }
  }
  benchmark::Shutdown();
  return status;
}
