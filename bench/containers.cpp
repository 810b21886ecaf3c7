// The container painting model: a full repaint of an 800x600 page of 52
// containers, each keeping its client picture as a back DC that its two
// transparent children and nested containers copy from. Nested (13 chains
// four deep) against the same containers flat on the page, each with a new
// memory bitmap per paint (as the widget kit's BackBuffer makes one) and
// with the bitmap kept between paints; next to one plain cairo blit of the
// page's size, the floor any repaint of it costs.
#include <benchmark/benchmark.h>

#include "plainblit.h"
#include <cairo.h>

#include <map>
#include <vector>

#include "platform/paint/gdi.h"
#include "platform/window/window.h"

namespace {

struct Back {
  HWND parent = nullptr;  // null: the page
  bool container = true;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  int w = 0, h = 0;
};

std::map<HWND, Back>& Backs() {
  static std::map<HWND, Back> m;
  return m;
}
bool g_keepBitmaps = false;

void Free(Back& b) {
  if (!b.dc) return;
  SelectObject(b.dc, b.old);
  DeleteObject(b.bmp);
  DeleteDC(b.dc);
  b.dc = nullptr;
}

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_NCDESTROY) {
    Free(Backs()[hwnd]);
    Backs().erase(hwnd);
  }
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC target = BeginPaint(hwnd, &ps);
  Back& me = Backs()[hwnd];
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool reuse = g_keepBitmaps && me.dc && me.w == rc.right && me.h == rc.bottom;
  HDC mem = reuse ? me.dc : CreateCompatibleDC(target);
  HBITMAP bmp = reuse ? me.bmp : CreateCompatibleBitmap(target, rc.right, rc.bottom);
  HGDIOBJ old = reuse ? me.old : SelectObject(mem, bmp);
  if (!me.parent) {
    FillRect(mem, &rc, GetSysColorBrush(COLOR_WINDOW));
  } else {
    Back& p = Backs()[me.parent];
    POINT at{0, 0};
    MapWindowPoints(hwnd, me.parent, &at, 1);
    if (p.dc) BitBlt(mem, 0, 0, rc.right, rc.bottom, p.dc, at.x, at.y, SRCCOPY);
  }
  if (me.container) FrameRect(mem, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
  BitBlt(target, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  if (me.container) {
    if (!reuse) {
      Free(me);
      me.dc = mem;
      me.bmp = bmp;
      me.old = old;
      me.w = rc.right;
      me.h = rc.bottom;
    }
  } else {
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

HWND Add(HWND parent, RECT r, bool container) {
  HWND h = CreateWindowExW(0, u"BenchBox", u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | WS_CLIPCHILDREN |
                           WS_CLIPSIBLINGS, r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                           nullptr, nullptr);
  Back& b = Backs()[h];
  b.parent = parent;
  b.container = container;
  return h;
}

void Leaves(HWND box) {
  Add(box, {4, 4, 40, 24}, false);
  Add(box, {4, 30, 40, 50}, false);
}

HWND MakePage(bool nested) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = u"BenchBox";
    RegisterClassExW(&wc);
    registered = true;
  }
  HWND page = Add(nullptr, {0, 0, 800, 600}, true);
  for (int chain = 0; chain < 13; ++chain) {
    if (nested) {
      HWND box = Add(page, {chain * 61 + 2, 2, chain * 61 + 62, 598}, true);
      Leaves(box);
      for (int depth = 1; depth < 4; ++depth) {
        box = Add(box, {2, 60, 58 - 2 * depth, 590 - 62 * depth}, true);
        Leaves(box);
      }
    } else {
      for (int row = 0; row < 4; ++row) {
        HWND box = Add(page, {chain * 61 + 2, row * 149 + 2, chain * 61 + 62, row * 149 + 148}, true);
        Leaves(box);
      }
    }
  }
  UpdateWindow(page);
  return page;
}

void Repaint(benchmark::State& state, bool nested, bool keep) {
  g_keepBitmaps = keep;
  HWND page = MakePage(nested);
  for (auto _ : state)
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  state.counters["windows"] = double(Backs().size());
  DestroyWindow(page);
}

void BM_NestedNewBitmaps(benchmark::State& s) { Repaint(s, true, false); }
void BM_FlatNewBitmaps(benchmark::State& s) { Repaint(s, false, false); }
void BM_NestedKeptBitmaps(benchmark::State& s) { Repaint(s, true, true); }
void BM_FlatKeptBitmaps(benchmark::State& s) { Repaint(s, false, true); }
BENCHMARK(BM_NestedNewBitmaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatNewBitmaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedKeptBitmaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatKeptBitmaps)->Unit(benchmark::kMicrosecond);

void BM_PlainCairoBlit(benchmark::State& state) { bench::PlainBlit(state, 800, 600); }
BENCHMARK(BM_PlainCairoBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
