#include "handles.h"
#include "wintypes.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Table {
  std::shared_mutex mutex;
  std::unordered_map<std::uintptr_t, std::unique_ptr<HandleObject>> live;
  std::uintptr_t nextSerial = 1;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles may be released during exit
  return *t;
}

HandleKind kindBits(std::uintptr_t v) { return static_cast<HandleKind>(v & 0xFF); }

// Painting looks up the same few handles (its DC, the brushes and fonts it
// selects) many times per call, so each thread keeps its last finds per kind.
// A kind's epoch moves on every removal of that kind, which drops the
// thread's finds of it: a cached find is one that no removal has raced.
constexpr int kKinds = int(HandleKind::Other) + 1;
constexpr int kWays = 8;
std::atomic<std::uint64_t> g_epoch[kKinds];
struct Found {
  std::uintptr_t value = 0;
  HandleObject* object = nullptr;
  std::uint64_t epoch = 0;
};
thread_local Found t_found[kKinds][kWays];

}  // namespace

std::uintptr_t Handles::Add(HandleKind kind, std::unique_ptr<HandleObject> object) {
  if (!object || kind == HandleKind::None) return 0;
  Table& t = table();
  std::unique_lock lock(t.mutex);
  std::uintptr_t v = (t.nextSerial++ << 8) | static_cast<std::uintptr_t>(kind);
  object->handle = v;
  t.live.emplace(v, std::move(object));
  return v;
}

HandleObject* Handles::Find(const void* h, HandleKind kind) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v == 0 || kindBits(v) != kind || int(kind) >= kKinds) return nullptr;
  Found& f = t_found[int(kind)][(v >> 8) % kWays];
  // Read before the look-up, so a removal after it shows as a newer epoch.
  const std::uint64_t epoch = g_epoch[int(kind)].load(std::memory_order_acquire);
  if (f.value == v && f.epoch == epoch) return f.object;
  Table& t = table();
  std::shared_lock lock(t.mutex);
  auto it = t.live.find(v);
  if (it == t.live.end()) return nullptr;
  f = Found{v, it->second.get(), epoch};
  return f.object;
}

std::unique_ptr<HandleObject> Handles::Remove(const void* h, HandleKind kind) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v == 0 || kindBits(v) != kind) return nullptr;
  Table& t = table();
  std::unique_lock lock(t.mutex);
  auto it = t.live.find(v);
  if (it == t.live.end() || it->second->permanent) return nullptr;
  auto object = std::move(it->second);
  t.live.erase(it);
  g_epoch[int(kind)].fetch_add(1, std::memory_order_acq_rel);
  return object;
}

HandleKind Handles::KindOf(const void* h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v == 0) return HandleKind::None;
  return Find(h, kindBits(v)) ? kindBits(v) : HandleKind::None;
}

std::size_t Handles::LiveCount(HandleKind kind) {
  Table& t = table();
  std::shared_lock lock(t.mutex);
  std::size_t n = 0;
  for (auto& [v, obj] : t.live) n += kindBits(v) == kind;
  return n;
}

}  // namespace platform

namespace {
thread_local DWORD t_lastError = 0;
}
DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }
