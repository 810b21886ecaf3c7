// A full repaint of a 1280x800 window holding 200 child windows, next to one
// plain cairo blit of a surface of the same size (what the window layer's
// paint cycle costs over raw pixel copying) and next to GTK 3 drawing the
// same window from its own widgets: 200 GtkFrames each holding a GtkLabel in
// a GtkFixed, drawn with gtk_widget_draw onto an image surface.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "plainblit.h"
#include "sidebyside.h"

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"
// GTK after our headers: glib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace {

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, u"Label", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchFrame";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = u"BenchChild";
    RegisterClassExW(&wc);
    registered = true;
  }
  HWND top = CreateWindowExW(0, u"BenchFrame", u"bench", WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr, nullptr,
                             nullptr, nullptr);
  for (int i = 0; i < 200; ++i) {
    int x = (i % 20) * 64, y = (i / 20) * 80;
    CreateWindowExW(0, u"BenchChild", u"", WS_CHILD | WS_VISIBLE, x + 2, y + 2, 60, 76, top,
                    reinterpret_cast<HMENU>(std::uintptr_t(i + 1)), nullptr, nullptr);
  }
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  return top;
}

void BM_FullRepaint200Children(benchmark::State& state) {
  HWND top = MakeWindow();
  for (auto _ : state) {
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  DestroyWindow(top);
}
BENCHMARK(BM_FullRepaint200Children)->Unit(benchmark::kMicrosecond);

void BM_PlainCairoBlit(benchmark::State& state) { bench::PlainBlit(state, 1280, 800); }
BENCHMARK(BM_PlainCairoBlit)->Unit(benchmark::kMicrosecond);

// GTK's side: an offscreen window, so no window manager is involved; GTK
// itself still needs a display (run under xvfb-run without one).
bool g_gtk = false;

void BM_GtkFullRepaint200Frames(benchmark::State& state) {
  if (!g_gtk) {
    state.SkipWithError("GTK peer: no display (run under xvfb-run)");
    return;
  }
  GtkWidget* win = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 800);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 1280, 800);
  gtk_container_add(GTK_CONTAINER(win), fixed);
  for (int i = 0; i < 200; ++i) {
    int x = (i % 20) * 64, y = (i / 20) * 80;
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_widget_set_size_request(frame, 60, 76);
    gtk_container_add(GTK_CONTAINER(frame), gtk_label_new("Label"));
    gtk_fixed_put(GTK_FIXED(fixed), frame, x + 2, y + 2);
  }
  gtk_widget_show_all(win);
  while (gtk_events_pending()) gtk_main_iteration();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    gtk_widget_draw(win, cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  gtk_widget_destroy(win);
  while (gtk_events_pending()) gtk_main_iteration();
}
BENCHMARK(BM_GtkFullRepaint200Frames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_gtk = gtk_init_check(nullptr, nullptr);
  bench::SideBySide reporter({
      {"full repaint, 200 children (peer: GTK)", "BM_FullRepaint200Children", "BM_GtkFullRepaint200Frames",
       "BM_PlainCairoBlit"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
