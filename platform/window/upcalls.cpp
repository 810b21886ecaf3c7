/*
 * Keeps one atomic function pointer per upcall. Setters store with release and callers load with
 * acquire, so a thread that sees a pointer also sees what the installing thread wrote before it.
 */
#include "platform/window/upcalls.h"

#include <atomic>

namespace platform::window::upcalls {
namespace {
// Constant-initialised, so an upper layer's load-time setter never runs
// before it whatever the order of static initialisers.
constinit std::atomic<CancelModeFn> g_cancelMode{nullptr};
constinit std::atomic<PaintFrameScrollBarsFn> g_paintBars{nullptr};
constinit std::atomic<PressFrameScrollBarFn> g_pressBar{nullptr};
}  // namespace

void SetCancelMode(CancelModeFn fn) { g_cancelMode.store(fn, std::memory_order_release); }

void CancelMode() {
  if (CancelModeFn fn = g_cancelMode.load(std::memory_order_acquire)) fn();
}

void SetFrameScrollBars(PaintFrameScrollBarsFn paint, PressFrameScrollBarFn press) {
  g_paintBars.store(paint, std::memory_order_release);
  g_pressBar.store(press, std::memory_order_release);
}

bool HasFrameScrollBars() { return g_paintBars.load(std::memory_order_acquire) != nullptr; }

bool PaintFrameScrollBars(HWND hwnd, HDC windowDc) {
  // Loaded once, so the test, the call and the result all speak of the same function even if
  // another is installed meanwhile.
  PaintFrameScrollBarsFn fn = g_paintBars.load(std::memory_order_acquire);
  if (fn) fn(hwnd, windowDc);
  return fn != nullptr;
}

bool PressFrameScrollBar(HWND hwnd, int bar, POINT screen) {
  PressFrameScrollBarFn fn = g_pressBar.load(std::memory_order_acquire);
  if (fn) fn(hwnd, bar, screen);
  return fn != nullptr;
}

}  // namespace platform::window::upcalls
