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
  if (v == 0 || kindBits(v) != kind) return nullptr;
  Table& t = table();
  std::shared_lock lock(t.mutex);
  auto it = t.live.find(v);
  return it == t.live.end() ? nullptr : it->second.get();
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
  return object;
}

HandleKind Handles::KindOf(const void* h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v == 0) return HandleKind::None;
  Table& t = table();
  std::shared_lock lock(t.mutex);
  return t.live.count(v) ? kindBits(v) : HandleKind::None;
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
