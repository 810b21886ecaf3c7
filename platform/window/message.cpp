// Message queues, sending and posting across threads, the loops, timers,
// WH_MSGFILTER hooks and registered messages.
//
// Index:
//   Queues
//   Posting input and the loops
//   Sending and posting
//   Getting and dispatching
//   Registered messages and clipboard formats
//   Timers
//   Hooks
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "platform/backend/backend.h"
#include "platform/window/state.h"

using namespace platform;
using namespace platform::window;

// ---- Queues ------------------------------------------------------------------------------

namespace platform::window {
namespace {

// Both maps point at the same Queue objects; MyQueue fills them and WindowLock guards them. Ids
// start at 1, which leaves 0 free to mean "no thread given" in SetWindowsHookExW.
struct Registry {
  std::map<std::thread::id, Queue*> byThread;
  std::map<DWORD, Queue*> byId;
  DWORD nextId = 1;
};

// Allocated once and not deleted, so threads still running during static destruction can go on
// using it.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

thread_local Queue* t_queue = nullptr;

// The condition variable reaches a thread sleeping in SendMessageW or in the windowless branch of
// WaitForWork. A ui queue's thread sleeps in the back end instead, so it needs Wake as well.
void WakeQueue(Queue* q) {
  q->cv.notify_all();
  if (q->ui && q->thread != std::this_thread::get_id()) backend::Current().Wake();
}

// Whether a message is posted; key states queued alone do not count.
bool HasPosted(const Queue& q) {
  return std::any_of(q.posted.begin(), q.posted.end(), [](const Posted& p) { return !p.stateOnly; });
}

// 0, 0 means no filter. Any other pair is inclusive and applies to WM_QUIT too: with lo = hi =
// WM_PAINT, a pending quit stays pending.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// A filter of -1 takes only messages without a window; any other non-null filter takes the window
// and its descendants.
bool MatchesWindow(HWND filter, HWND h) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return h == nullptr;
  return h == filter || IsChild(filter, h);
}

// Handles messages other threads sent us and work they handed over.
void DrainIncoming(Queue& q) {
  // Takes one item per turn and runs it with this function's lock released, because a handler may
  // send, post or block. Sent messages go before handed-over calls, and the order is checked
  // afresh each turn.
  for (;;) {
    std::shared_ptr<SentItem> item;
    std::function<void()> call;
    {
      std::lock_guard lock(WindowLock());
      if (!q.sent.empty()) {
        item = q.sent.front();
        q.sent.pop_front();
      } else if (!q.calls.empty()) {
        call = std::move(q.calls.front());
        q.calls.erase(q.calls.begin());
      } else {
        return;
      }
    }
    if (call) {
      call();
      continue;
    }
    LRESULT res = 0;
    // The window may have died since the message was queued. The result then stays 0, but the item
    // is still marked done below so its sender can go on.
    if (Record* r = Find(item->hwnd); r && r->thread == q.thread) {
      // A stack, because a handler can itself wait in SendMessageW and take in another message.
      // InSendMessage and ReplyMessage look at its last entry.
      q.inSend.push_back(item.get());
      res = CallProc(r, item->msg, item->wp, item->lp);
      q.inSend.pop_back();
    }
    std::lock_guard lock(WindowLock());
    // ReplyMessage, or a sender that gave up, may have finished the item already; the procedure's
    // own return value is then dropped.
    if (!item->done) {
      item->result = res;
      item->done = true;
    }
    if (item->from) item->from->cv.notify_all();
  }
}

std::uint64_t NextDeadline(Queue& q) {
  std::uint64_t d = backend::kNoDeadline;
  for (auto& t : q.timers) d = std::min(d, t.due);
  return d;
}

// May return with nothing to fetch, so GetMessageW calls it in a loop. It returns at once when
// something is queued already.
void WaitForWork(Queue& q) {
  std::uint64_t deadline = NextDeadline(q);
  {
    std::lock_guard lock(WindowLock());
    if (HasPosted(q) || !q.sent.empty() || !q.calls.empty() || q.quit) return;
  }
  if (q.ui) {
    backend::Current().Wait(deadline);
    return;
  }
  // A thread without windows waits on its own queue.
  std::unique_lock lock(WindowLock());
  // Tested again under the lock that the wait releases, so a message queued since the check above
  // is not slept through.
  auto pred = [&] { return HasPosted(q) || !q.sent.empty() || !q.calls.empty() || q.quit; };
  // Sleeps at most 50 ms a turn: a timer due in 20 ms gives 20, one due in 200 ms gives 50 and
  // another turn. For an overdue timer the wait is 0, as the unsigned subtraction would wrap.
  auto span = std::chrono::milliseconds(50);
  if (deadline != backend::kNoDeadline) {
    std::uint64_t now = NowMs();
    auto left = std::chrono::milliseconds(deadline > now ? deadline - now : 0);
    span = std::min(span, left);
  }
  q.cv.wait_for(lock, span, pred);
}

// The next message for GetMessage/PeekMessage, in the platform's order:
// sent, posted, quit, paint, timer.
bool Fetch(Queue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool allowQuit) {
  // Runs even when the caller only peeks, so window procedures can be called from inside
  // PeekMessageW without PM_REMOVE.
  DrainIncoming(q);
  {
    std::lock_guard lock(WindowLock());
    // Key states of events nobody received count once nothing is ahead of them.
    while (!q.posted.empty() && q.posted.front().stateOnly) {
      if (q.posted.front().keys) InputApplyKeys(*q.posted.front().keys);
      q.posted.pop_front();
    }
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      // A message the filter rejects keeps its place, and a key state behind it waits too, so key
      // states are not applied ahead of older input.
      if (it->stateOnly || !InRange(it->msg.message, lo, hi) || !MatchesWindow(filter, it->msg.hwnd)) continue;
      *out = it->msg;
      if (remove) {
        // Only retrieval moves GetKeyState on; a peek that leaves the message queued leaves the
        // key state alone.
        if (it->keys) InputApplyKeys(*it->keys);
        q.posted.erase(it);
      }
      return true;
    }
    // Quit is a flag, not a queue entry, so matching posted messages come out first. The window
    // filter is not consulted. PumpPending passes allowQuit = false, which leaves the flag for a
    // real loop.
    if (allowQuit && q.quit && InRange(WM_QUIT, lo, hi)) {
      *out = MSG{nullptr, WM_QUIT, WPARAM(q.quitCode), 0, DWORD(NowMs()), q.lastPos};
      if (remove) q.quit = false;
      return true;
    }
  }
  // WM_PAINT is not queued but made up from what the windows owe, so `remove` has no effect on it:
  // it comes back until the window has been painted or validated.
  if (InRange(WM_PAINT, lo, hi)) {
    std::vector<HWND> tops;
    {
      // The list is copied under the lock and walked without it, hence the fresh Find for each
      // handle.
      std::lock_guard lock(WindowLock());
      tops = TopLevels();
    }
    std::reverse(tops.begin(), tops.end());
    for (HWND t : tops) {
      Record* tr = Find(t);
      if (!tr || tr->thread != q.thread) continue;
      HWND p = NextToPaint(t, filter == reinterpret_cast<HWND>(-1) ? nullptr : filter);
      if (!p) continue;
      *out = MSG{p, WM_PAINT, 0, 0, DWORD(NowMs()), q.lastPos};
      return true;
    }
  }
  // Timers come last, so posted messages and paints hold them back. Among those due, the one that
  // has waited longest wins.
  if (InRange(WM_TIMER, lo, hi) && !q.timers.empty()) {
    std::uint64_t now = NowMs();
    Timer* best = nullptr;
    for (auto& t : q.timers)
      if (t.due <= now && MatchesWindow(filter, t.hwnd) && (!best || t.due < best->due)) best = &t;
    if (best) {
      *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), DWORD(now), q.lastPos};
      // Counted from now, not from the old due time, so missed ticks are not made up: with elapse
      // 100 and due 1000, a fetch at 1250 sets 1350.
      if (remove) best->due = now + best->elapse;
      return true;
    }
  }
  return false;
}

}  // namespace

// The first call on a thread creates and registers its queue; later calls return the cached
// pointer without locking. If the system reuses a thread id, the new queue replaces the old one in
// byThread, while byId keeps both.
Queue& MyQueue() {
  if (t_queue) return *t_queue;
  auto* q = new Queue;  // kept: other threads may still post to it
  q->thread = std::this_thread::get_id();
  std::lock_guard lock(WindowLock());
  q->threadId = Reg().nextId++;
  Reg().byThread[q->thread] = q;
  Reg().byId[q->threadId] = q;
  t_queue = q;
  return *q;
}

// Null for a thread that has not called MyQueue yet. The pointer stays usable after the lock is
// released because queues are kept.
Queue* QueueOf(std::thread::id thread) {
  std::lock_guard lock(WindowLock());
  auto it = Reg().byThread.find(thread);
  return it == Reg().byThread.end() ? nullptr : it->second;
}

Queue* QueueOfId(DWORD id) {
  std::lock_guard lock(WindowLock());
  auto it = Reg().byId.find(id);
  return it == Reg().byId.end() ? nullptr : it->second;
}

std::uint64_t NowMs() { return backend::Current().Now(); }

// On the window's own thread fn runs before this returns; otherwise it is queued and runs later in
// DrainIncoming, so whatever it captures must live until then. It runs even if the window has died
// meanwhile, but is dropped when there is no window or queue at the time of the call.
void RunOnWindowThread(HWND hwnd, std::function<void()> fn) {
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) return;
  if (t == std::this_thread::get_id()) {
    fn();
    return;
  }
  Queue* q = QueueOf(t);
  if (!q) return;
  {
    std::lock_guard lock(WindowLock());
    q->calls.push_back(std::move(fn));
  }
  WakeQueue(q);
}

// Looks only at the calling thread's timers, so it must be called on the window's own thread.
void KillWindowTimers(HWND hwnd) {
  auto& v = MyQueue().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

void RemovePostedFor(HWND hwnd) {
  Queue& q = MyQueue();
  std::lock_guard lock(WindowLock());
  // Input for the window still moves the key state on when its turn comes.
  for (Posted& p : q.posted) {
    if (p.stateOnly || p.msg.hwnd != hwnd || !p.keys) continue;
    // Must happen before the erase below, which would otherwise drop the keys with the message. A
    // key-down for a dying window thus still reaches GetKeyState, though no window receives it.
    p.stateOnly = true;
    p.msg = MSG{};
  }
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                [&](const Posted& p) { return !p.stateOnly && p.msg.hwnd == hwnd; }),
                 q.posted.end());
}

// ---- Posting input and the loops ---------------------------------------------------------

BOOL PostInputMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const KeyStates& keys, POINT pt) {
  // A handle that is no window gives a default thread id, which no queue is registered under, so
  // the post fails with FALSE.
  Queue* q = hwnd ? QueueOf(ThreadOf(hwnd)) : &MyQueue();
  if (!q) return FALSE;
  {
    std::lock_guard lock(WindowLock());
    Posted p;
    // A copy of its own, since the caller's array goes on changing with later input.
    p.keys = std::make_shared<const KeyStates>(keys);
    if (hwnd) p.msg = MSG{hwnd, msg, wp, lp, DWORD(NowMs()), pt};
    else p.stateOnly = true;
    q->posted.push_back(std::move(p));
  }
  WakeQueue(q);
  return TRUE;
}

// Returns the exit code given to PostQuitMessage. A preTranslate that returns true has consumed
// the message, which is then neither translated nor dispatched.
int RunLoop(const std::function<bool(MSG&)>& preTranslate) {
  Queue& q = MyQueue();
  ++q.loopDepth;
  int code = 0;
  MSG m{};
  for (;;) {
    BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0) {
      code = int(m.wParam);
      break;
    }
    if (r == -1) break;
    if (preTranslate && preTranslate(m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // Fetch cleared the quit flag on retrieval, so it must be set again for the outer loop. With two
  // loops nested and code 3, the inner one reposts 3 at depth 1; the outer one reaches depth 0 and
  // stops there.
  if (--q.loopDepth > 0) PostQuitMessage(code);  // the enclosing loop ends too
  return code;
}

// Dispatches until nothing is ready, without sleeping, and returns how many messages it
// dispatched. A pending quit is left in place.
int PumpPending() {
  Queue& q = MyQueue();
  int n = 0;
  MSG m{};
  // The guard stops a window that keeps itself invalid from spinning forever.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!Fetch(q, &m, nullptr, 0, 0, true, false)) {
      DrainIncoming(q);
      break;
    }
    q.lastTime = m.time;
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

bool CallMsgFilter(MSG* msg, int code) { return CallMsgFilterW(msg, code) != FALSE; }

int LoopDepth() { return MyQueue().loopDepth; }

}  // namespace platform::window

// ---- Sending and posting -----------------------------------------------------------------

DWORD GetCurrentThreadId() { return MyQueue().threadId; }
DWORD GetCurrentProcessId() { return DWORD(::getpid()); }

// On the window's own thread this is a plain call of its procedure. For another thread the message
// is queued there and this one waits for the result; 0 comes back when there is no window or queue
// to send to.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) return 0;
  if (t == std::this_thread::get_id()) return CallProc(Find(hwnd), msg, wp, lp);
  Queue* target = QueueOf(t);
  if (!target) return 0;
  Queue& me = MyQueue();
  // Shared by both threads, as either may let go of it first: the sender after an early reply, the
  // receiver after finishing.
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wp = wp;
  item->lp = lp;
  item->from = &me;
  {
    std::lock_guard lock(WindowLock());
    target->sent.push_back(item);
  }
  WakeQueue(target);
  // While we wait, messages sent to us are still handled, so two threads
  // sending to each other do not lock up.
  for (;;) {
    {
      std::unique_lock lock(WindowLock());
      // The 20 ms limit makes the check for a destroyed window below run even if nobody notifies.
      // It also bounds the delay for handed-over calls, which do not end this wait by themselves.
      me.cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return item->done || !me.sent.empty(); });
      if (item->done) break;
    }
    DrainIncoming(me);
    if (ThreadOf(hwnd) == std::thread::id()) {  // destroyed before it was handled
      std::lock_guard lock(WindowLock());
      // Marked done under the lock so that DrainIncoming leaves the result alone if the receiver
      // is still inside the handler.
      item->done = true;
      break;
    }
  }
  return item->result;
}

// Runs at once for a window of this thread. For another thread TRUE only means queued: nobody
// waits, so `from` is not set and the result goes nowhere.
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) return FALSE;
  if (t == std::this_thread::get_id()) {
    CallProc(Find(hwnd), msg, wp, lp);
    return TRUE;
  }
  Queue* target = QueueOf(t);
  if (!target) return FALSE;
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wp = wp;
  item->lp = lp;
  item->notify = true;
  {
    std::lock_guard lock(WindowLock());
    target->sent.push_back(item);
  }
  WakeQueue(target);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wp, lp);
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Queue* q = QueueOf(t);
  if (!q) return FALSE;
  {
    std::lock_guard lock(WindowLock());
    // Carries no key state, so retrieving it leaves GetKeyState as it was. The position is the one
    // last retrieved by the receiving queue.
    q->posted.push_back(Posted{MSG{hwnd, msg, wp, lp, DWORD(NowMs()), q->lastPos}, nullptr, false});
  }
  WakeQueue(q);
  return TRUE;
}

// Such a message names no window, so DispatchMessageW delivers it to none; the loop has to pick it
// out itself, for example in RunLoop's preTranslate.
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp) {
  Queue* q = QueueOfId(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard lock(WindowLock());
    q->posted.push_back(Posted{MSG{nullptr, msg, wp, lp, DWORD(NowMs()), q->lastPos}, nullptr, false});
  }
  WakeQueue(q);
  return TRUE;
}

// Only sets a flag on the calling thread's queue, so no wake is needed. A second call before
// retrieval replaces the exit code.
void PostQuitMessage(int exitCode) {
  Queue& q = MyQueue();
  std::lock_guard lock(WindowLock());
  q.quit = true;
  q.quitCode = exitCode;
}

// ---- Getting and dispatching -------------------------------------------------------------

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  // -1 reports an error and counts as true in a bare `while (GetMessageW(...))`; 0 is returned
  // only for WM_QUIT.
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Queue& q = MyQueue();
  for (;;) {
    if (Fetch(q, msg, hwnd, lo, hi, true, true)) {
      q.lastTime = msg->time;
      q.lastPos = msg->pt;
      return msg->message != WM_QUIT;
    }
    WaitForWork(q);
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!msg) return FALSE;
  Queue& q = MyQueue();
  if (!Fetch(q, msg, hwnd, lo, hi, (flags & PM_REMOVE) != 0, true)) return FALSE;
  // A peek that removes nothing leaves GetMessageTime and GetMessagePos at the message retrieved
  // before.
  if (flags & PM_REMOVE) {
    q.lastTime = msg->time;
    q.lastPos = msg->pt;
  }
  return TRUE;
}

// Only reports whether this is a key message; no character message is generated here.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  Queue& q = MyQueue();
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a live timer's own procedure is called: a posted WM_TIMER with
    // an arbitrary address in lParam is ignored.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Window, id and procedure must all match a current timer, so a tick fetched before KillTimer
    // is dropped as well.
    bool live = std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) {
      return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
    });
    if (live) proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(NowMs()));
    return 0;
  }
  Record* r = Find(msg->hwnd);
  // Records may be used only on their owning thread, so a message for another thread's window is
  // ignored.
  if (!r || r->thread != std::this_thread::get_id()) return 0;
  if (msg->message == WM_PAINT) {
    HWND h = msg->hwnd;
    // Handle and count are saved first because the procedure may destroy the window; the record is
    // looked up again afterwards.
    unsigned before = r->paintCount;
    LRESULT res = CallProc(r, WM_PAINT, msg->wParam, msg->lParam);
    // A handler that never painted would otherwise be asked again and again.
    if ((r = Find(h)) && r->paintCount == before && NeedsPaint(r)) {
      ValidateRect(h, nullptr);
      // Cleared separately because an internal paint is owed even without an update region.
      r->internalPaint = false;
    }
    return res;
  }
  return CallProc(r, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
  Queue& q = MyQueue();
  MSG m;
  // Looks without removing, so the message is still there for the next GetMessageW.
  if (Fetch(q, &m, nullptr, 0, 0, false, true)) return TRUE;
  WaitForWork(q);
  return TRUE;
}

// True only while DrainIncoming runs a message from another thread; a same-thread send goes
// straight to the procedure and does not count.
BOOL InSendMessage() { return !MyQueue().inSend.empty(); }

DWORD InSendMessageEx(void*) {
  Queue& q = MyQueue();
  if (q.inSend.empty()) return ISMEX_NOSEND;
  std::lock_guard lock(WindowLock());
  return ISMEX_SEND | (q.inSend.back()->done ? ISMEX_REPLIED : 0);
}

// Releases the waiting sender while the handler carries on. If it replies 5 and later returns 9,
// the sender gets 5.
BOOL ReplyMessage(LRESULT result) {
  Queue& q = MyQueue();
  if (q.inSend.empty()) return FALSE;
  SentItem* item = q.inSend.back();
  std::lock_guard lock(WindowLock());
  if (item->done) return FALSE;
  item->result = result;
  item->done = true;
  if (item->from) item->from->cv.notify_all();
  return TRUE;
}

LONG GetMessageTime() { return LONG(MyQueue().lastTime); }

DWORD GetMessagePos() {
  POINT p = MyQueue().lastPos;
  // Each coordinate keeps its low 16 bits, x in the low word: (-5, 10) gives 0x000AFFFB. Callers
  // must read the halves as signed.
  return MAKELONG(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}

// Wraps at 2^32 ms, about 49.7 days, so compare times by unsigned subtraction.
DWORD GetTickCount() { return DWORD(NowMs()); }
ULONGLONG GetTickCount64() { return NowMs(); }

// ---- Registered messages and clipboard formats ---------------------------------------

namespace {
// One list for messages and clipboard formats. An id is 0xC000 plus the index, so entries must not
// be removed or reordered.
std::vector<CString>& Registered() {
  static auto* v = new std::vector<CString>;
  return *v;
}
// A name known already, compared without regard to case, gets its old id; the third distinct name
// gets 0xC002.
UINT RegisterName(LPCWSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(WindowLock());
  auto& v = Registered();
  for (std::size_t i = 0; i < v.size(); ++i)
    if (platform::wcsicmp(v[i], name) == 0) return UINT(0xC000 + i);
  // 0x4000 names fill the ids 0xC000 to 0xFFFF; after that registration fails with 0.
  if (v.size() >= 0x4000) return 0;
  v.emplace_back(name);
  return UINT(0xC000 + v.size() - 1);
}
}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) { return RegisterName(name); }
UINT RegisterClipboardFormatW(LPCWSTR name) { return RegisterName(name); }

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0 || format < 0xC000) return 0;
  std::lock_guard lock(WindowLock());
  auto& v = Registered();
  if (format - 0xC000 >= v.size()) return 0;
  const CString& s = v[format - 0xC000];
  // Leaves room for the terminator: a five-character name with maxCount 4 is cut to three
  // characters, and 3 is returned.
  int n = std::min(s.GetLength(), maxCount - 1);
  std::copy_n(s.GetString(), n, buffer);
  buffer[n] = 0;
  return n;
}

// ---- Timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // Timers live in the calling thread's queue, where Fetch looks for them, so a window of another
  // thread is refused.
  if (hwnd) {
    Record* r = Find(hwnd);
    if (!r || r->thread != std::this_thread::get_id()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  Queue& q = MyQueue();
  Timer* t = nullptr;
  // The same window and id restart the existing timer with the new interval and procedure rather
  // than adding a second one.
  for (auto& x : q.timers)
    if (x.hwnd == hwnd && x.id == id) t = &x;
  if (!t) {
    if (!hwnd) {
      // Window-less timers get their own ids; a given id only names one that exists.
      static std::atomic<UINT_PTR> next{0x7F00};
      id = next++;
    }
    q.timers.push_back(Timer{hwnd, id, elapse, proc, 0});
    t = &q.timers.back();
  }
  t->elapse = elapse;
  t->proc = proc;
  t->due = NowMs() + elapse;
  // 0 would read as failure, so a window's timer with id 0 returns 1; it is still stored, and
  // killed, under 0.
  return hwnd ? (id ? id : 1) : id;
}

// Ticks are made by Fetch on demand rather than queued, so there are none to clear from the queue.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (hwnd && !Find(hwnd)) return FALSE;
  auto& v = MyQueue().timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}

// ---- Hooks -------------------------------------------------------------------------------

namespace {
struct HookObject : HandleObject {
  Queue* queue = nullptr;
  HOOKPROC proc = nullptr;
};
// A stack, since a hook may start another chain before it returns; CallNextHookEx falls back on
// the last entry.
thread_local std::vector<std::size_t> t_hookPos;  // chain positions being run
}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_MSGFILTER || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Queue& q = MyQueue();
  if (threadId && threadId != q.threadId) {
    SetLastError(ERROR_INVALID_PARAMETER);  // hooks are kept per thread, on that thread
    return nullptr;
  }
  auto obj = std::make_unique<HookObject>();
  obj->queue = &q;
  obj->proc = proc;
  HHOOK h = ToHandle<HHOOK>(Handles::Add(HandleKind::Hook, std::move(obj)));
  // The newest hook goes to the front and so runs first.
  q.hooks.insert(q.hooks.begin(), Hook{h, proc});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto* obj = Handles::Get<HookObject>(hook, HandleKind::Hook);
  if (!obj || obj->queue != &MyQueue()) return FALSE;
  auto& v = obj->queue->hooks;
  // Done before Handles::Remove, as obj belongs to the handle table; `v` is part of the queue,
  // which outlives it.
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Hook& x) { return x.handle == hook; }), v.end());
  Handles::Remove(hook, HandleKind::Hook);
  return TRUE;
}

namespace {
// Runs just the hook at pos; those behind it run only if it calls CallNextHookEx. The procedure is
// copied out first because a hook may unhook itself while running.
LRESULT RunChainFrom(std::size_t pos, int code, WPARAM wp, LPARAM lp) {
  auto& v = MyQueue().hooks;
  if (pos >= v.size()) return 0;
  HOOKPROC proc = v[pos].proc;
  t_hookPos.push_back(pos);
  LRESULT r = proc(code, wp, lp);
  t_hookPos.pop_back();
  return r;
}
}  // namespace

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  auto& v = MyQueue().hooks;
  // The handle is tried first because adding or removing hooks shifts positions. With neither a
  // known handle nor a running hook, pos stays past the end and the result is 0. With three hooks,
  // a call from the first runs index 1 and a call from the last returns 0.
  std::size_t pos = v.size();
  auto it = std::find_if(v.begin(), v.end(), [&](const Hook& x) { return x.handle == hook; });
  if (it != v.end()) pos = std::size_t(it - v.begin());
  else if (!t_hookPos.empty()) pos = t_hookPos.back();
  return RunChainFrom(pos + 1, code, wp, lp);
}

// TRUE means a hook returned non-zero, that is, it has dealt with the message; with no hooks the
// result is FALSE.
BOOL CallMsgFilterW(MSG* msg, int code) {
  if (!msg) return FALSE;
  return RunChainFrom(0, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
