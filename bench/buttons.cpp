// Pages of skinned buttons, loaded through the plug-in on the headless
// screen: load plus first paint of 1,000 and 10,000 buttons (the ratio says
// whether loading stays linear), and the repaint of one button that the
// pointer enters and leaves, on a page of 1 and of 1,000 buttons; the
// gallery's full repaint against one blit of its size. GTK 3 is
// the peer: the same buttons (label, tooltip, size, place) as GtkButtons in
// a GtkFixed on an offscreen window, shown and drawn once. Also the
// repaint of a multi-line label holding 10, 40 and 160 KB of words, whose
// "per_KB" counter (time per KB) stays flat while its wrapping is linear.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "host/document/pluginlib.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"
#include "platform/mfc/mfc.h"
#include "platform/window/window.h"
// GTK after our headers: glib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#include "plainblit.h"
#include "pagebench.h"
#include "sidebyside.h"

namespace {

// 100 buttons a row, 40 x 20 each: every button is on the window and drawn.
constexpr int kColumns = 100, kButtonW = 40, kButtonH = 20;

lumen::PluginLibrary* g_plugin = nullptr;
std::string g_folder;

// A 40 x 80 strip: four 20-pixel slices of different colours.
void WriteStrip(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kButtonW, 4 * kButtonH);
  cairo_t* cr = cairo_create(s);
  const double colours[4][3] = {{1, 0.8, 0.4}, {0.8, 0.85, 0.95}, {0.5, 0.6, 0.8}, {0.85, 0.85, 0.85}};
  for (int k = 0; k < 4; ++k) {
    cairo_set_source_rgb(cr, colours[k][0], colours[k][1], colours[k][2]);
    cairo_rectangle(cr, 0, k * kButtonH, kButtonW, kButtonH);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// page-N.xul in the scratch folder, written once.
std::string PageWith(int buttons) {
  const std::string file = g_folder + "/page-" + std::to_string(buttons) + ".xul";
  if (std::filesystem::exists(file)) return file;
  const int rows = (buttons + kColumns - 1) / kColumns;
  const int w = (buttons < kColumns ? buttons : kColumns) * kButtonW, h = rows * kButtonH;
  std::string xul = "<window id=\"main\" title=\"Buttons\" left=\"0\" top=\"0\" width=\"" + std::to_string(w) +
                    "\" height=\"" + std::to_string(h) + "\">\n";
  for (int i = 0; i < buttons; ++i) {
    xul += "  <button id=\"b" + std::to_string(i) + "\" left=\"" + std::to_string((i % kColumns) * kButtonW) +
           "\" top=\"" + std::to_string((i / kColumns) * kButtonH) + "\" width=\"" + std::to_string(kButtonW) +
           "\" height=\"" + std::to_string(kButtonH) + "\" image=\"strip.png\" label=\"" + std::to_string(i) +
           "\" tooltip-text=\"Button " + std::to_string(i) + "\" onclick=\"pressed\"/>\n";
  }
  xul += "  <script>function pressed() {}</script>\n</window>\n";
  bench::WriteFile(file, xul);
  return file;
}

std::unique_ptr<lumen::Page> LoadPage(const std::string& file, benchmark::State& state) {
  auto page = std::make_unique<lumen::Page>();
  lumen::PageSettings s;
  s.path = file;
  std::string error;
  if (!page->Load(s, g_plugin, error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  platform::window::PumpPending();
  return page;
}

// The first load of a size in a process also pays for the heap's growth
// and empty caches; both sides measure from the second on, so the ratio of
// the sizes compares like with like.
bool FirstOf(const char* side, int size) {
  static std::set<std::pair<std::string, int>> seen;
  return seen.emplace(side, size).second;
}

void BM_LoadAndFirstPaint(benchmark::State& state) {
  const std::string file = PageWith(int(state.range(0)));
  if (FirstOf("ours", int(state.range(0)))) {
    auto page = LoadPage(file, state);
    if (!page) return;
    page.reset();
    platform::window::PumpPending();
    GetJavaScript()->ForceGC();
  }
  for (auto _ : state) {
    auto page = LoadPage(file, state);
    if (!page) break;
    state.PauseTiming();
    page.reset();
    platform::window::PumpPending();
    GetJavaScript()->ForceGC();
    state.ResumeTiming();
  }
  state.counters["buttons"] = double(state.range(0));
}
BENCHMARK(BM_LoadAndFirstPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();

// One iteration: the pointer enters the first button (hover slice, tooltip
// rebuilt) and leaves it again, each followed by its repaint.
void BM_HoverRepaintOneButton(benchmark::State& state) {
  auto page = LoadPage(PageWith(int(state.range(0))), state);
  if (!page) return;
  CLuWidget* first = page->Window()->GetChildCount() > 0 ? page->Window()->GetChild(0) : nullptr;
  HWND button = first && first->getwindow() ? static_cast<CWnd*>(first->getwindow())->GetSafeHwnd() : nullptr;
  if (!button) {
    state.SkipWithError("no button window");
    return;
  }
  for (auto _ : state) {
    SendMessageW(button, WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    platform::window::PumpPending();
    SendMessageW(button, WM_MOUSELEAVE, 0, 0);
    platform::window::PumpPending();
  }
  page.reset();
  platform::window::PumpPending();
}
BENCHMARK(BM_HoverRepaintOneButton)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The gallery page, loaded once, repainted whole (erase, every child) each
// iteration; next to it one plain blit of a surface of the page's size.
std::unique_ptr<lumen::Page> g_gallery;
SIZE g_gallerySize{0, 0};

void BM_GalleryFullRepaint(benchmark::State& state) {
  lumen::PageSettings s;
  s.path = FETTLE_GALLERY_FILE;
  auto page = std::make_unique<lumen::Page>();
  std::string error;
  if (!page->Load(s, g_plugin, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::window::PumpPending();
  HWND hwnd = page->Window()->GetSafeHwnd();
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  g_gallerySize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  for (auto _ : state)
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  page.reset();
  platform::window::PumpPending();
  state.counters["width"] = double(g_gallerySize.cx);
  state.counters["height"] = double(g_gallerySize.cy);
}
BENCHMARK(BM_GalleryFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_GalleryPlainBlit(benchmark::State& state) {
  bench::PlainBlit(state, std::max<int>(1, g_gallerySize.cx), std::max<int>(1, g_gallerySize.cy));
}
BENCHMARK(BM_GalleryPlainBlit)->Unit(benchmark::kMicrosecond);

bool g_gtk = false;

void BM_GtkLoadAndFirstPaint(benchmark::State& state) {
  if (!g_gtk) {
    state.SkipWithError("GTK peer: no display (run under xvfb-run)");
    return;
  }
  const int buttons = int(state.range(0));
  const int rows = (buttons + kColumns - 1) / kColumns;
  const int w = std::min(buttons, kColumns) * kButtonW, h = rows * kButtonH;
  bool warm = !FirstOf("gtk", buttons);
  while (true) {
    if (warm && !state.KeepRunning()) break;
    GtkWidget* win = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(win), w, h);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, w, h);
    gtk_container_add(GTK_CONTAINER(win), fixed);
    for (int i = 0; i < buttons; ++i) {
      const std::string label = std::to_string(i), tip = "Button " + label;
      GtkWidget* b = gtk_button_new_with_label(label.c_str());
      gtk_widget_set_size_request(b, kButtonW, kButtonH);
      gtk_widget_set_tooltip_text(b, tip.c_str());
      gtk_fixed_put(GTK_FIXED(fixed), b, (i % kColumns) * kButtonW, (i / kColumns) * kButtonH);
    }
    gtk_widget_show_all(win);
    while (gtk_events_pending()) gtk_main_iteration();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(win, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    if (warm) state.PauseTiming();
    cairo_surface_destroy(surface);
    gtk_widget_destroy(win);
    while (gtk_events_pending()) gtk_main_iteration();
    if (warm) state.ResumeTiming();
    warm = true;
  }
  state.counters["buttons"] = double(buttons);
}
BENCHMARK(BM_GtkLoadAndFirstPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();

// label-N.xul: one 300 x 200 multi-line label of N KB of words.
std::string LabelPageWith(int kb) {
  const std::string file = g_folder + "/label-" + std::to_string(kb) + ".xul";
  if (std::filesystem::exists(file)) return file;
  std::string words;
  unsigned seed = 12345;
  while (words.size() < std::size_t(kb) * 1024) {
    seed = seed * 1103515245u + 12345u;
    const int len = 1 + int((seed >> 16) % 11);
    for (int i = 0; i < len; ++i) words += char('a' + (seed >> (i % 16)) % 26);
    words += ' ';
  }
  words.resize(std::size_t(kb) * 1024);
  bench::WriteFile(file, "<window id=\"main\" title=\"Label\" left=\"0\" top=\"0\" width=\"320\" height=\"220\">\n"
                  "  <static id=\"text\" left=\"10\" top=\"10\" width=\"300\" height=\"200\" multiline=\"true\" "
                  "text-align=\"left\" label=\"" + words + "\"/>\n</window>\n");
  return file;
}

void BM_MultiLineLabelRepaint(benchmark::State& state) {
  const int kb = int(state.range(0));
  auto page = LoadPage(LabelPageWith(kb), state);
  if (!page) return;
  CLuWidget* label = page->Window()->GetChildCount() > 0 ? page->Window()->GetChild(0) : nullptr;
  HWND h = label && label->getwindow() ? static_cast<CWnd*>(label->getwindow())->GetSafeHwnd() : nullptr;
  if (!h) {
    state.SkipWithError("no label window");
    return;
  }
  for (auto _ : state) {
    InvalidateRect(h, nullptr, FALSE);
    platform::window::PumpPending();
  }
  state.counters["per_KB"] = benchmark::Counter(double(state.iterations()) * kb,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                               benchmark::Counter::kIs1000);
  page.reset();
  platform::window::PumpPending();
}
BENCHMARK(BM_MultiLineLabelRepaint)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_gtk = gtk_init_check(nullptr, nullptr);
  int status = 1;
  {
    // Room for the 4,000 x 2,000 page of 10,000 buttons.
    bench::PageBench env("bench_buttons", {4200, 2400});
    if (env.ok()) {
      g_folder = env.folder();
      g_plugin = env.plugin();
      bench::WriteFile(env.SkinFolder() + "/skin.css", "button { font-color: #000000; }\n");
      WriteStrip(env.SkinFolder() + "/strip.png");
      const std::string load = "BM_LoadAndFirstPaint/", gtk = "BM_GtkLoadAndFirstPaint/",
                        tail = "/process_time/real_time";
      bench::SideBySide reporter({
          {"load + first paint, 1,000 buttons (GTK)", load + "1000" + tail, gtk + "1000" + tail, ""},
          {"load + first paint, 10,000 buttons (GTK)", load + "10000" + tail, gtk + "10000" + tail, ""},
          {"hover repaint, 1 button of 1,000 (peer: alone)", "BM_HoverRepaintOneButton/1000",
           "BM_HoverRepaintOneButton/1", ""},
          {"gallery full repaint (ref: one blit of it)", "BM_GalleryFullRepaint", "", "BM_GalleryPlainBlit"},
      });
      benchmark::RunSpecifiedBenchmarks(&reporter);
      const double l1 = reporter.Seconds(load + "1000" + tail), l10 = reporter.Seconds(load + "10000" + tail);
      const double g1 = reporter.Seconds(gtk + "1000" + tail), g10 = reporter.Seconds(gtk + "10000" + tail);
      if (l1 > 0 && l10 > 0) std::printf("load 10,000 / 1,000 buttons: ours %.2f", l10 / l1);
      if (l1 > 0 && l10 > 0 && g1 > 0 && g10 > 0) std::printf(", GTK %.2f", g10 / g1);
      if (l1 > 0 && l10 > 0) std::printf("\n");
      g_plugin = nullptr;
      status = 0;
    }
  }
  benchmark::Shutdown();
  return status;
}
