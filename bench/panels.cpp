// Pages of panels through the plug-in: a full repaint of 48 panels nested
// four deep (each innermost one holding a transparent label that copies its
// background through every level) against the same 48 panels side by side,
// and 48 panels nine-slicing a skin picture against the same panels
// stretching it; one plain blit of the page is the reference.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "platform/mfc/mfc.h"
#include "platform/window/window.h"
#include "plainblit.h"
#include "pagebench.h"
#include "sidebyside.h"

namespace {

// Builds page markup as strings, saves it in the scratch folder and times forced repaints of the
// loaded page. Repaint reads g_folder and g_plugin, so main fills both before the benchmarks run.
// The skin picture and style sheet are written once, up front, while each benchmark brings its own
// page.
constexpr int kPageW = 800, kPageH = 600, kChains = 12, kDepth = 4;

lumen::PluginLibrary* g_plugin = nullptr;
std::string g_folder;

std::string Attr(const char* name, int v) { return std::string(" ") + name + "=\"" + std::to_string(v) + "\""; }

std::string Label() {
  return "<static left=\"4\" top=\"4\" width=\"60\" height=\"18\" transparent=\"true\" label=\"Label\"/>";
}

// 12 chains of 4 panels, 200 x 150 each chain, every level inset by 8.
std::string NestedPage() {
  std::string xul = "<window id=\"main\" left=\"0\" top=\"0\"" + Attr("width", kPageW) + Attr("height", kPageH) +
                    " background-color=\"#d0d8e0\">\n";
  for (int c = 0; c < kChains; ++c) {
    // The chains fill a 4 by 3 grid of 200-pixel cells, which is the whole 800 x 600 page: chain 5
    // starts at x = 200, y = 200.
    const int x = (c % 4) * 200, y = (c / 4) * 200;
    for (int d = 0; d < kDepth; ++d) {
      // Only the outermost panel carries the grid position. Sizes shrink by 16 per level (190,
      // 174, 158, 142), which leaves 8 pixels on each side of the inner panel.
      const int inset = d == 0 ? 0 : 8;
      xul += "<panel" + Attr("left", d == 0 ? x : inset) + Attr("top", d == 0 ? y : inset) +
             Attr("width", 190 - 16 * d) + Attr("height", 190 - 16 * d) + ">";
    }
    // The panel tags are still open here, so the label lands in the innermost one. That makes one
    // label per chain, 12 on the page, and kDepth closing tags must follow.
    xul += Label();
    for (int d = 0; d < kDepth; ++d) xul += "</panel>";
    xul += "\n";
  }
  return xul + "</window>\n";
}

// The same 48 panels, each directly in the page, each with its label.
std::string FlatPage(const std::string& extra) {
  std::string xul = "<window id=\"main\" left=\"0\" top=\"0\"" + Attr("width", kPageW) + Attr("height", kPageH) +
                    " background-color=\"#d0d8e0\">\n";
  // Eight panels to a row, six rows: panel 13 goes to left 500, top 100. The text in extra is
  // pasted straight after an attribute, so it must start with a space.
  for (int i = 0; i < kChains * kDepth; ++i)
    xul += "<panel" + Attr("left", (i % 8) * 100) + Attr("top", (i / 8) * 100) + Attr("width", 96) +
           Attr("height", 96) + extra + ">" + Label() + "</panel>\n";
  return xul + "</window>\n";
}

// The 24-pixel centre leaves a 12-pixel border, the same 12 that BM_PanelsNineSliced gives as
// tile-x and tile-y; change them together.
void WritePicture(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.7);
  cairo_rectangle(cr, 12, 12, 24, 24);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

void Repaint(benchmark::State& state, const std::string& name, const std::string& xul) {
  const std::string file = g_folder + "/" + name + ".xul";
  bench::WriteFile(file, xul);
  lumen::PageSettings s;
  s.path = file;
  auto page = std::make_unique<lumen::Page>();
  std::string error;
  // A page that fails to load marks the run as an error before the timed loop, and the
  // side-by-side table leaves such runs out.
  if (!page->Load(s, g_plugin, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Messages left over from loading are handled here so that they don't fall into the timed loop.
  platform::window::PumpPending();
  HWND hwnd = page->Window()->GetSafeHwnd();
  // RDW_UPDATENOW makes the painting happen inside the call; without it an iteration would time
  // little more than the invalidation.
  for (auto _ : state)
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  page.reset();
  platform::window::PumpPending();
}

void BM_PanelsNestedFourDeep(benchmark::State& state) { Repaint(state, "nested", NestedPage()); }
BENCHMARK(BM_PanelsNestedFourDeep)->Unit(benchmark::kMicrosecond);

void BM_PanelsFlat(benchmark::State& state) { Repaint(state, "flat", FlatPage("")); }
BENCHMARK(BM_PanelsFlat)->Unit(benchmark::kMicrosecond);

void BM_PanelsNineSliced(benchmark::State& state) {
  Repaint(state, "nine", FlatPage(" image=\"picture.png\" fillmode=\"1\" tile-x=\"12\" tile-y=\"12\""));
}
BENCHMARK(BM_PanelsNineSliced)->Unit(benchmark::kMicrosecond);

void BM_PanelsStretched(benchmark::State& state) { Repaint(state, "stretch", FlatPage(" image=\"picture.png\"")); }
BENCHMARK(BM_PanelsStretched)->Unit(benchmark::kMicrosecond);

void BM_PagePlainBlit(benchmark::State& state) { bench::PlainBlit(state, kPageW, kPageH); }
BENCHMARK(BM_PagePlainBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Stays 1 when the environment does not come up, so a run that measured nothing is reported as a
  // failure.
  int status = 1;
  {
    // The inner block ends the environment's life before benchmark::Shutdown and before main
    // returns.
    bench::PageBench env("bench_panels", {1024, 768});
    if (env.ok()) {
      g_folder = env.folder();
      g_plugin = env.plugin();
      bench::WriteFile(env.SkinFolder() + "/skin.css", "/* bench */\n");
      WritePicture(env.SkinFolder() + "/picture.png");
      // These names must match the registered benchmarks exactly: a row whose first name has no
      // result is dropped, and a missing peer or reference prints as a dash.
      bench::SideBySide reporter({
          {"48 panels nested 4 deep (peer: flat)", "BM_PanelsNestedFourDeep", "BM_PanelsFlat", "BM_PagePlainBlit"},
          {"48 nine-sliced panels (peer: stretched)", "BM_PanelsNineSliced", "BM_PanelsStretched",
           "BM_PagePlainBlit"},
      });
      benchmark::RunSpecifiedBenchmarks(&reporter);
      g_plugin = nullptr;
      status = 0;
    }
  }
  benchmark::Shutdown();
  return status;
}
