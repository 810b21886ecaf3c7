#include "platform/window/upcalls.h"

#include <atomic>

namespace platform::window::upcalls {
namespace {
// Constant-initialised, so an upper layer's load-time setter never runs
// before it whatever the order of static initialisers.
constinit std::atomic<CancelModeFn> g_cancelMode{nullptr};
}  // namespace

void SetCancelMode(CancelModeFn fn) { g_cancelMode.store(fn, std::memory_order_release); }

void CancelMode() {
  if (CancelModeFn fn = g_cancelMode.load(std::memory_order_acquire)) fn();
}

}  // namespace platform::window::upcalls
