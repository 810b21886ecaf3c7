// The list engine over the list view. Owner data with 100 and with
// 10,000,000 rows: a full repaint (cache hint, the owner's texts, the
// engine's cells), Page Down and End; the engine keeps no rows there, so
// the two counts should cost the same (ratio near 1). A normal engine list
// takes 10,000 and 100,000 rows of three cells, one of them a check cell
// under a header check box that follows every toggle; linear filling keeps
// the ratio near 10. A plain blit of the list's area is the reference.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/plainblit.h"
#include "bench/sidebyside.h"
#include "platform/mfc/mfc.h"
#include "widgets/list/xlistctrl.h"

namespace {

constexpr int kWidth = 400, kHeight = 400;

// Owner data answered from the row number, as a script cache would.
class BenchList : public CXListCtrl {
 public:
  CString GetOwnerDataText(int row, int column) override {
    CString t;
    t.Format(u"row %d/%d", row, column);
    return t;
  }
  CString GetColumnKind(int column) override { return column == 2 ? CString(u"checkbox") : CString(); }
};

struct Setup {
  CWnd frame;
  BenchList list;

  explicit Setup(DWORD style) {
    frame.CreateEx(0, AfxRegisterWndClass(0), u"bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth + 20,
                   kHeight + 20, nullptr, nullptr);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | style, CRect(10, 10, 10 + kWidth, 10 + kHeight),
                &frame, 1);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, u"column", LVCFMT_LEFT, 120);
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();
  }
  ~Setup() {
    if (list.m_hWnd) list.DestroyWindow();
    if (frame.m_hWnd) frame.DestroyWindow();
  }
};

std::unique_ptr<Setup> OwnerData(int rows) {
  auto s = std::make_unique<Setup>(LVS_OWNERDATA);
  s->list.SetItemCount(rows);
  s->list.SetFocus();
  s->list.UpdateWindow();
  return s;
}

void Key(HWND h, UINT vk) {
  SendMessageW(h, WM_KEYDOWN, vk, 0);
  SendMessageW(h, WM_KEYUP, vk, 0);
  UpdateWindow(h);
}

void BM_EngineOwnerDataRepaint(benchmark::State& state) {
  auto s = OwnerData(int(state.range(0)));
  for (auto _ : state) RedrawWindow(s->list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
BENCHMARK(BM_EngineOwnerDataRepaint)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_EngineOwnerDataPageDown(benchmark::State& state) {
  auto s = OwnerData(int(state.range(0)));
  bool down = true;
  for (auto _ : state) {
    Key(s->list.m_hWnd, down ? VK_NEXT : VK_PRIOR);
    down = !down;
  }
}
BENCHMARK(BM_EngineOwnerDataPageDown)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_EngineOwnerDataEnd(benchmark::State& state) {
  auto s = OwnerData(int(state.range(0)));
  bool end = true;
  for (auto _ : state) {
    Key(s->list.m_hWnd, end ? VK_END : VK_HOME);
    end = !end;
  }
}
BENCHMARK(BM_EngineOwnerDataEnd)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// Rows of a text, a second text and a check cell; the header's check box
// follows every check set.
void BM_EngineInsertCheckedRows(benchmark::State& state) {
  const int rows = int(state.range(0));
  const CString name(u"name of the row"), size(u"12 KB");
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Setup>(0);
    s->list.SetHeaderCheck(2, 1);
    state.ResumeTiming();
    for (int i = 0; i < rows; ++i) {
      const int r = s->list.InsertRow(i, name);
      s->list.SetCellText(r, 1, size);
      s->list.SetCellCheck(r, 2, i % 3 == 0 ? 1 : 0);
    }
    s->list.UpdateWindow();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EngineInsertCheckedRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainBlit(benchmark::State& state) { bench::PlainBlit(state, kWidth, kHeight); }
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // "ours" is the large list, "peer" the small one: ours/peer is the ratio
  // of the two sizes (about 1 for owner data, about 10 for 10x the rows).
  bench::SideBySide reporter({
      {"owner data repaint, 10^7 vs 10^2 rows", "BM_EngineOwnerDataRepaint/10000000", "BM_EngineOwnerDataRepaint/100",
       "BM_PlainBlit"},
      {"owner data page down, 10^7 vs 10^2", "BM_EngineOwnerDataPageDown/10000000",
       "BM_EngineOwnerDataPageDown/100", "BM_PlainBlit"},
      {"owner data End/Home, 10^7 vs 10^2", "BM_EngineOwnerDataEnd/10000000", "BM_EngineOwnerDataEnd/100",
       "BM_PlainBlit"},
      {"insert checked rows, 10^5 vs 10^4", "BM_EngineInsertCheckedRows/100000", "BM_EngineInsertCheckedRows/10000",
       "BM_PlainBlit"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
