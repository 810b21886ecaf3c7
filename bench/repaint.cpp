// A full repaint of a 1280x800 window holding 200 child windows, next to one
// plain cairo blit of a surface of the same size: the ratio is what the
// window layer's paint cycle costs over raw pixel copying.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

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

void BM_PlainCairoBlit(benchmark::State& state) {
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
  // A fresh surface is known to be clear and cairo would skip the copy.
  cairo_t* fill = cairo_create(src);
  cairo_set_source_rgb(fill, 0.3, 0.5, 0.7);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_t* cr = cairo_create(dst);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (auto _ : state) {
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
}
BENCHMARK(BM_PlainCairoBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
