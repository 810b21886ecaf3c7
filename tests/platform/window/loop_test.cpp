// Queues and loops: threads, nested modal loops, timers and hooks.
#include <atomic>
#include <thread>

#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Runs GetMessage/Dispatch until `done`, with a generous guard against hangs.
void LoopUntil(const std::function<bool()>& done) {
  // A pass either dispatches one message or sleeps in WaitMessage, and done is tested again before
  // the next one. The limit therefore counts passes, not time.
  MSG m;
  for (int i = 0; i < 2000 && !done(); ++i) {
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    else WaitMessage();
  }
}

// The window belongs to the test's thread, so both the posted and the sent message have to be
// handled here, whichever thread they come from. The reply to the send is 21 * 2 = 42.
TEST_F(WindowTest, AnotherThreadPostsAndSends) {
  HWND top = Top();
  std::thread::id handledOn;
  std::atomic<int> posted{0};
  Handlers()[top] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_APP) {
      posted = int(w);
      return 0;
    }
    if (m == WM_APP + 1) {
      handledOn = std::this_thread::get_id();
      return LRESULT(w * 2);
    }
    return std::nullopt;
  };
  // A plain variable is enough, because it is read only after join, which orders the worker's
  // write before the read.
  LRESULT sent = 0;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    PostMessageW(top, WM_APP, 9, 0);
    sent = SendMessageW(top, WM_APP + 1, 21, 0);  // blocks until the window's thread handles it
    InvalidateRect(top, nullptr, TRUE);
    finished = true;
  });
  // This thread has to keep dispatching while the worker runs. Joining first would deadlock:
  // SendMessageW waits for this thread, and this thread would wait for the worker.
  LoopUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(posted.load(), 9);
  EXPECT_EQ(sent, 42);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  // The paint may still be outstanding when finished is seen, so the queue is drained before the
  // update region is checked.
  platform::window::PumpPending();
  RECT u;
  EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));  // the worker's invalidation was painted here
  EXPECT_FALSE(MessagesOf(top, {WM_PAINT}).empty());
}

// The worker owns no window, so messages can reach it only by thread id. Its GetMessageW loop adds
// up wParam until WM_QUIT makes the call return 0.
TEST_F(WindowTest, ThreadMessagesReachAThreadWithoutWindows) {
  std::atomic<DWORD> id{0};
  std::atomic<int> got{0};
  std::thread worker([&] {
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // The id is published only after the peek. The main thread spins until it is nonzero, so it
    // cannot post before the queue exists.
    id = GetCurrentThreadId();
    while (GetMessageW(&m, nullptr, 0, 0) > 0) got += int(m.wParam);
  });
  while (!id) std::this_thread::yield();
  // Posted first, so its 5 is added before WM_QUIT ends the loop. The quit message itself never
  // reaches the sum.
  EXPECT_TRUE(PostThreadMessageW(id, WM_APP, 5, 0));
  EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_EQ(got.load(), 5);
  EXPECT_FALSE(PostThreadMessageW(0xFFFFFF, WM_APP, 0, 0));
}

// WM_APP starts a second loop inside its handler, and the quit is requested in there. One
// PostQuitMessage(7) has to end both loops with the same code.
TEST_F(WindowTest, QuitEndsTheInnerLoopAndThenTheOuter) {
  HWND top = Top();
  std::vector<std::string> events;
  Handlers()[top] = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_APP) {
      events.push_back("inner start");
      PostMessageW(h, WM_APP + 1, 0, 0);
      int code = platform::window::RunLoop();
      events.push_back("inner end " + std::to_string(code));
      return 0;
    }
    if (m == WM_APP + 1) {
      EXPECT_EQ(platform::window::LoopDepth(), 2);
      // The quit is held back until the posted messages are used up. WM_APP + 2, though posted
      // after it, is still handled by the inner loop, so "late" comes before "inner end 7".
      PostQuitMessage(7);
      PostMessageW(h, WM_APP + 2, 0, 0);  // queued behind the quit: handled by the outer loop? no: quit comes after posts
      return 0;
    }
    if (m == WM_APP + 2) {
      events.push_back("late");
      return 0;
    }
    return std::nullopt;
  };
  PostMessageW(top, WM_APP, 0, 0);
  int code = platform::window::RunLoop();
  events.push_back("outer end " + std::to_string(code));
  EXPECT_EQ(events, (std::vector<std::string>{"inner start", "late", "inner end 7", "outer end 7"}));
  EXPECT_EQ(platform::window::LoopDepth(), 0);
}

// A pump that swallowed the quit would leave the real loop running, so after PumpPending the next
// GetMessageW must still return 0 with the exit code in wParam.
TEST_F(WindowTest, PumpPendingLeavesQuitForTheLoop) {
  PostQuitMessage(3);
  platform::window::PumpPending();
  MSG m;
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, PeekFiltersByWindowAndRange) {
  HWND a = Top();
  HWND b = Top();
  // Clears whatever creating the windows left in the queue, since the unfiltered peek below
  // expects the oldest message to be one of the three posted here.
  platform::window::PumpPending();
  PostMessageW(a, WM_APP, 1, 0);
  PostMessageW(b, WM_APP + 5, 2, 0);
  PostMessageW(b, WM_APP, 3, 0);
  MSG m;
  // The window filter passes over message 1 and the range passes over message 2, so 3 is found
  // behind both. PM_NOREMOVE leaves it queued for the DestroyWindow check at the end.
  ASSERT_TRUE(PeekMessageW(&m, b, WM_APP, WM_APP, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP + 1, WM_APP + 9, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  DestroyWindow(b);  // its posted messages go with it
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_APP, WM_APP + 9, PM_REMOVE));
}

// A timer procedure carries no user pointer, so the ticks are collected in a global that the test
// clears first.
std::vector<UINT_PTR> g_procTicks;
void TickProc(HWND, UINT, UINT_PTR id, DWORD) { g_procTicks.push_back(id); }

TEST_F(WindowTest, TimersFollowTheVirtualClock) {
  HWND top = Top();
  platform::window::PumpPending();
  std::vector<UINT_PTR> ticks;
  Handlers()[top] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER) ticks.push_back(w);
    return std::nullopt;
  };
  EXPECT_EQ(SetTimer(top, 5, 100, nullptr), 5u);
  EXPECT_EQ(SetTimer(top, 6, 30, nullptr), 6u);
  struct Step {
    std::uint64_t advance;
    std::vector<UINT_PTR> expect;  // ticks after this step
  };
  // Counted from SetTimer, the clock stands at 0, 29, 30, 100 and 400 after these steps. Each
  // expected list is the whole history so far, because ticks is not cleared between steps.
  const Step steps[] = {
      {0, {}},
      {29, {}},
      {1, {6}},
      {70, {6, 6, 5}},       // 6 was due at 60 and 100: due timers never pile up; 5 at 100
      {300, {6, 6, 5, 6, 5}},  // the older due first (6 at 130, 5 at 200), still one each
  };
  for (const Step& s : steps) {
    headless->AdvanceClock(s.advance);
    platform::window::PumpPending();
    EXPECT_EQ(ticks, s.expect) << "after +" << s.advance;
  }
  ticks.clear();
  SetTimer(top, 5, 10, nullptr);  // replaces the old schedule
  KillTimer(top, 6);
  headless->AdvanceClock(10);
  platform::window::PumpPending();
  EXPECT_EQ(ticks, (std::vector<UINT_PTR>{5}));
  // Destroying the window takes its timers along: another 100 on the clock adds no tick, and
  // KillTimer finds nothing.
  DestroyWindow(top);
  headless->AdvanceClock(100);
  platform::window::PumpPending();
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_FALSE(KillTimer(top, 5));
}

TEST_F(WindowTest, ThreadTimersCallTheirProcedureOnly) {
  g_procTicks.clear();
  UINT_PTR id = SetTimer(nullptr, 0, 50, TickProc);
  ASSERT_NE(id, 0u);
  // Setting the timer again also replaces the period. It is now due at 20 instead of 50, so one
  // advance of 20 gives exactly one tick.
  EXPECT_EQ(SetTimer(nullptr, id, 20, TickProc), id);  // an existing id is reused
  headless->AdvanceClock(20);
  platform::window::PumpPending();
  EXPECT_EQ(g_procTicks, (std::vector<UINT_PTR>{id}));
  // A forged WM_TIMER naming some address is not called.
  PostMessageW(nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&TickProc) + 1);
  platform::window::PumpPending();
  EXPECT_EQ(g_procTicks.size(), 1u);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

// Each hook appends its own number, so the vector shows which hooks ran and in what order.
std::vector<int> g_hookCalls;
HHOOK g_first = nullptr, g_second = nullptr;
LRESULT HookA(int code, WPARAM w, LPARAM l) {
  g_hookCalls.push_back(1);
  return CallNextHookEx(g_first, code, w, l);
}
LRESULT HookB(int code, WPARAM w, LPARAM l) {
  g_hookCalls.push_back(2);
  auto* m = reinterpret_cast<MSG*>(l);
  if (m->message == WM_APP) return 1;  // eaten
  return CallNextHookEx(g_second, code, w, l);
}

// HookB is installed last and runs first. For WM_APP it returns 1 without calling on, so HookA is
// not reached and the filter reports TRUE. For WM_APP + 1 both run and the end of the chain yields
// FALSE.
TEST_F(WindowTest, MessageFilterChainRunsNewestFirst) {
  g_hookCalls.clear();
  g_first = SetWindowsHookExW(WH_MSGFILTER, HookA, nullptr, GetCurrentThreadId());
  g_second = SetWindowsHookExW(WH_MSGFILTER, HookB, nullptr, 0);
  ASSERT_TRUE(g_first && g_second);
  MSG m{nullptr, WM_APP, 0, 0, 0, {}};
  EXPECT_TRUE(platform::window::CallMsgFilter(&m, MSGF_MENU));
  EXPECT_EQ(g_hookCalls, (std::vector<int>{2}));
  m.message = WM_APP + 1;
  g_hookCalls.clear();
  EXPECT_FALSE(CallMsgFilterW(&m, MSGF_MENU));
  EXPECT_EQ(g_hookCalls, (std::vector<int>{2, 1}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_second));
  EXPECT_FALSE(UnhookWindowsHookEx(g_second));
  g_hookCalls.clear();
  CallMsgFilterW(&m, MSGF_MENU);
  EXPECT_EQ(g_hookCalls, (std::vector<int>{1}));
  UnhookWindowsHookEx(g_first);
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, HookA, nullptr, 0), nullptr);
}

}  // namespace
