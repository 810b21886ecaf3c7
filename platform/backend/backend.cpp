// The one installed back end.
#include "platform/backend/backend.h"

#include <mutex>

#include "platform/backend/headless/headless.h"

namespace platform::backend {
namespace {

std::mutex& InstallLock() {
  static std::mutex m;
  return m;
}

std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> slot;
  return slot;
}

}  // namespace

Backend& Current() {
  std::lock_guard<std::mutex> lock(InstallLock());
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<Headless>();
  return *slot;
}

void Install(std::unique_ptr<Backend> backend) {
  std::unique_ptr<Backend> old;
  {
    std::lock_guard<std::mutex> lock(InstallLock());
    old = std::move(Slot());
    Slot() = std::move(backend);
  }
  // The old one goes outside the lock: its destructor may still Wake() waiters.
}

}  // namespace platform::backend
