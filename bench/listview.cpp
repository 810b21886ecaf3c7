// The list view. Owner data with 100 and with 10,000,000 rows: a full
// repaint (cache hint, display texts, cells), a scroll by a page and a jump
// to the end; each touches only the rows on screen, so the ratio of the
// two counts' times stays near 1. A normal list takes 10,000 and 100,000
// rows of three cells: linear insertion keeps the per-row time flat, so
// the ratio of the totals stays near 10. A plain blit of the list's area is
// the peer the repaint is measured against.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/backend/backend.h"
#include "platform/controls/listview/listview.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

namespace {

// Builds a popup frame with a report-style list view inside it, drives the list by window
// messages, and times the painting or filling that follows. The frame's handle is shared through
// g_top: making a list overwrites it, and each benchmark destroys that window before the next list
// is made. An owner-data list gets its texts from the frame's window procedure, so that cost is
// part of the timed paints. The reporter collects times by benchmark name and row count while the
// runs go on, and works out the ratios at the end.
HWND g_top = nullptr;

// Answers the list's text requests. The column is not looked at, so the three cells of a row show
// the same text.
LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(l);
    if (nm->code == LVN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
      // A short text made from the row, as a cache would hand it out.
      int v = di->item.iItem, n = 0;
      char16_t rev[16];
      // Digits come out last first: row 120 gives "021", which the loop below copies backwards to
      // make "r120". Testing after the first pass lets row 0 still yield one digit.
      do rev[n++] = char16_t(u'0' + v % 10), v /= 10;
      while (v);
      int k = 0;
      di->item.pszText[k++] = u'r';
      while (n && k < di->item.cchTextMax - 1) di->item.pszText[k++] = rev[--n];
      // The copy loop stops at cchTextMax - 1, which keeps a place for this terminator when the
      // number is cut short.
      di->item.pszText[k] = 0;
    }
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

HWND MakeFrame() {
  static bool registered = false;
  // A class name can be registered only once per process, while a frame is made for each benchmark
  // run.
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = u"BenchListViewFrame";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);
    registered = true;
  }
  // Created without WS_VISIBLE, so callers can set up the list before showing it.
  g_top = CreateWindowExW(0, u"BenchListViewFrame", u"bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 420, 420, nullptr,
                          nullptr, nullptr, nullptr);
  return g_top;
}

HWND MakeList(DWORD style) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10, 400, 400,
                              MakeFrame(), reinterpret_cast<HMENU>(1), nullptr, nullptr);
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    // Three columns of 120 take 360 of the list's 400 pixels, leaving room for a vertical scroll
    // bar.
    col.cx = 120;
    col.pszText = const_cast<char16_t*>(u"column");
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&col));
  }
  return list;
}

HWND MakeOwnerData(int rows) {
  HWND list = MakeList(LVS_OWNERDATA);
  SendMessageW(list, LVM_SETITEMCOUNT, WPARAM(rows), 0);
  ShowWindow(g_top, SW_SHOW);
  // Paints once here, so the first paint stays out of the timed loops.
  UpdateWindow(g_top);
  return list;
}

void BM_OwnerDataRepaint(benchmark::State& state) {
  HWND list = MakeOwnerData(int(state.range(0)));
  // RDW_UPDATENOW paints before the call returns; otherwise the loop would time little more than
  // the invalidation.
  for (auto _ : state) RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  DestroyWindow(g_top);
}
BENCHMARK(BM_OwnerDataRepaint)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_OwnerDataPageScroll(benchmark::State& state) {
  HWND list = MakeOwnerData(int(state.range(0)));
  bool down = true;
  for (auto _ : state) {
    // Direction alternates, so the list swings between the same two positions and does not run
    // into the end of the 100 rows.
    SendMessageW(list, WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    SendMessageW(list, WM_VSCROLL, SB_ENDSCROLL, 0);
    UpdateWindow(list);
    down = !down;
  }
  DestroyWindow(g_top);
}
BENCHMARK(BM_OwnerDataPageScroll)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_OwnerDataJumpToEnd(benchmark::State& state) {
  HWND list = MakeOwnerData(int(state.range(0)));
  bool end = true;
  for (auto _ : state) {
    // Going back to the top on every second pass gives each jump a distance to cover; a repeated
    // SB_BOTTOM would find the list already there.
    SendMessageW(list, WM_VSCROLL, end ? SB_BOTTOM : SB_TOP, 0);
    UpdateWindow(list);
    end = !end;
  }
  DestroyWindow(g_top);
}
BENCHMARK(BM_OwnerDataJumpToEnd)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// The peer: copying the list's pixels once.
void BM_PlainBlitOfTheListArea(benchmark::State& state) {
  HWND list = MakeOwnerData(100);
  HDC dc = GetDC(list);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 400, 400);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (auto _ : state) BitBlt(dc, 0, 0, 400, 400, mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(list, dc);
  DestroyWindow(g_top);
  state.SetLabel("peer");
}
// The function does not read the argument; it puts "/100" in the name, which the reporter needs to
// file the time and look it up again.
BENCHMARK(BM_PlainBlitOfTheListArea)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_InsertRows(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::u16string texts[3] = {u"name of the row", u"12 KB", u"2026-12-24"};
  for (auto _ : state) {
    HWND list = MakeList(0);
    // Shown while still empty, so the rows go into a visible list.
    ShowWindow(g_top, SW_SHOW);
    for (int i = 0; i < rows; ++i) {
      LVITEMW it{};
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = i;
      it.pszText = texts[0].data();
      it.lParam = i;
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      for (int c = 1; c < 3; ++c) {
        LVITEMW sub{};
        sub.iSubItem = c;
        sub.pszText = texts[c].data();
        // The row travels in WPARAM; the structure carries just the column and text.
        SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
      }
    }
    UpdateWindow(g_top);
    // Tearing down the filled list is kept out of the time, while creating the window is part of
    // it.
    state.PauseTiming();
    DestroyWindow(g_top);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints each benchmark's ratio of its two sizes after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      const std::string name = r.benchmark_name();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      // "BM_InsertRows/10000" is filed under "BM_InsertRows" and 10000. A repeated run of the same
      // size replaces the earlier time.
      times_[name.substr(0, slash)][std::stol(name.substr(slash + 1))] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Checking with count first avoids adding an empty entry; 0 means the blit did not run, and
    // its figure is then left out.
    const double blit = times_.count("BM_PlainBlitOfTheListArea") ? times_["BM_PlainBlitOfTheListArea"][100] : 0;
    for (auto& [name, bySize] : times_) {
      // Needs both sizes, so a benchmark filtered down to one, or the blit itself, prints no line.
      // The map is ordered by row count, which puts the small size first: 50 us and 55 us would
      // print 1.10.
      if (bySize.size() != 2) continue;
      const auto& [small, ts] = *bySize.begin();
      const auto& [large, tl] = *bySize.rbegin();
      if (ts <= 0) continue;
      std::printf("%s: %ld rows take %.2f times as long as %ld", name.c_str(), large, tl / ts, small);
      if (blit > 0 && name == "BM_OwnerDataRepaint") std::printf(" (%.1f plain blits of the area)", tl / blit);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, std::map<long, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
