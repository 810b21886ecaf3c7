// State shared by the window manager's own files (not the input layer).
#pragma once
#include <cairo.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/window.h"

namespace platform::window {

// Internal flags carried in WINDOWPOS.flags, as the platform does.
inline constexpr UINT kSwpNoClientSize = 0x0800, kSwpNoClientMove = 0x1000;

struct SentItem {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  LRESULT result = 0;
  bool done = false;     // the sender may go on
  bool notify = false;   // nobody waits (SendNotifyMessage)
  struct Queue* from = nullptr;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  HOOKPROC proc = nullptr;
};

// A posted message; input messages also carry the key state of their event.
struct Posted {
  MSG msg{};
  std::shared_ptr<const KeyStates> keys;  // null for messages that are not input
  bool stateOnly = false;                 // no message left, only the key state to take over
};

// One per thread; created on first use and kept for the process's life
// (other threads may still hold a pointer to post to it).
struct Queue {
  std::thread::id thread;
  DWORD threadId = 0;
  // Cross-thread parts: guarded by WindowLock().
  std::deque<Posted> posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::vector<std::function<void()>> calls;  // work handed over by other threads
  std::condition_variable_any cv;
  bool quit = false;
  int quitCode = 0;
  bool ui = false;  // has made windows: waits through the back end
  // Owner-thread parts.
  std::vector<Timer> timers;
  std::vector<Hook> hooks;  // newest first
  std::vector<SentItem*> inSend;  // cross-thread sends being handled
  int loopDepth = 0;
  DWORD lastTime = 0;
  POINT lastPos{};
};

Queue& MyQueue();
Queue* QueueOf(std::thread::id thread);   // null when the thread has none
Queue* QueueOfId(DWORD threadId);

// Runs `fn` on the thread owning `hwnd`: now when that is us, else handed over.
void RunOnWindowThread(HWND hwnd, std::function<void()> fn);

// Window list helpers (window.cpp).
std::vector<HWND>& TopLevels();  // front is the top of the z-order; guarded by WindowLock()
void RegisterWindowThread(HWND hwnd, std::thread::id thread);
void ForgetWindowThread(HWND hwnd);
void LinkZOrder(Record* r, HWND insertAfter);  // into parent's list or TopLevels
void UnlinkZOrder(Record* r);
std::vector<HWND> SiblingsOf(Record* r);        // copy, top first
RECT ScreenRectOf(Record* r);                   // whole window in screen coordinates
POINT ScreenOriginOf(Record* r);                // window's top-left in screen coordinates

// Geometry (geometry.cpp).
void ComputeFrame(Record* r);                   // WM_NCCALCSIZE for the current rect
RECT DefaultNcCalc(Record* r, const RECT& window);
void FrameThickness(DWORD style, DWORD exstyle, bool child, RECT& insets);

// Paint cycle (paintcycle.cpp).
void InvalidateWindowArea(Record* r, const cairo_region_t* area, bool erase, bool frame, bool children);
void InvalidateWhole(Record* r);                // window and frame, with erase, children too
void InvalidateParentArea(Record* r, const RECT& rectInParent);
bool NeedsPaint(Record* r);
HWND NextToPaint(HWND root, HWND filter);       // parent before child; null when none
void SendNcPaintIfPending(Record* r);
void PaintTree(HWND hwnd, bool children);       // synchronous pass
void EnsureSurface(Record* r);                  // top-levels: surface matches size
void ReleaseWindowPaintState(Record* r);
cairo_region_t* VisibleRegion(Record* r, bool wholeWindow, bool clipChildren, bool clipSiblings);

// Messages (message.cpp).
void KillWindowTimers(HWND hwnd);
void RemovePostedFor(HWND hwnd);
std::uint64_t NowMs();

}  // namespace platform::window
