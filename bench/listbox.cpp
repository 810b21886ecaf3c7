// The list box with 100 and with 100,000 rows: a full repaint of the list,
// and a scroll by one row (the pixels move, the uncovered row is drawn).
// Both touch only the rows on screen, so the ratio of the two lists' times
// (printed at the end) stays near 1 however long the list grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/backend/backend.h"
#include "platform/controls/listbox/listbox.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

namespace {

HWND g_top = nullptr;

HWND MakeList(int rows) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchListFrame";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);
    registered = true;
  }
  g_top = CreateWindowExW(0, u"BenchListFrame", u"bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 320, 420, nullptr,
                          nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10,
                              10, 300, 400, g_top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  SendMessageW(list, LB_INITSTORAGE, WPARAM(rows), 0);
  for (int i = 0; i < rows; ++i) {
    const std::string s = "Row number " + std::to_string(i);
    const std::u16string t(s.begin(), s.end());
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  SendMessageW(list, LB_SETCURSEL, 12, 0);
  ShowWindow(g_top, SW_SHOW);
  UpdateWindow(g_top);
  return list;
}

void BM_ListRepaint(benchmark::State& state) {
  HWND list = MakeList(int(state.range(0)));
  for (auto _ : state) RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  DestroyWindow(g_top);
}
BENCHMARK(BM_ListRepaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListScrollOneRow(benchmark::State& state) {
  HWND list = MakeList(int(state.range(0)));
  int top = 10;
  for (auto _ : state) {
    top = top == 10 ? 11 : 10;
    SendMessageW(list, LB_SETTOPINDEX, WPARAM(top), 0);
    UpdateWindow(list);
  }
  DestroyWindow(g_top);
}
BENCHMARK(BM_ListScrollOneRow)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Prints each benchmark's 100,000 : 100 ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Single runs, or the means of repetitions.
      const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if (!mean && (r.run_type != Run::RT_Iteration || r.iterations == 0)) continue;
      std::string name = r.benchmark_name();
      if (mean) name = name.substr(0, name.size() - std::string("_mean").size());
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& [name, byArg] : times_) {
      if (!byArg.count("100") || !byArg.count("100000") || byArg["100"] <= 0) continue;
      std::printf("%s: 100,000 rows take %.2f times as long as 100\n", name.c_str(), byArg["100000"] / byArg["100"]);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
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
