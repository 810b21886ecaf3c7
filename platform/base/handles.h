// One typed handle table for every handle kind.
//
// A handle's value is (serial << 8 | kind). Serials only grow, so a handle
// is never reused; a lookup checks the kind and the live set, so a stale,
// foreign or forged value (say a number passed from script) yields null and
// is never dereferenced.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

enum class HandleKind : std::uint8_t {
  None = 0, Window, DC, Pen, Brush, Font, Bitmap, Region, Menu, Cursor, Icon, Hook,
  Accel, ImageList, Palette, Module, Other,
};

// Everything a handle names derives from this.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
  std::uintptr_t handle = 0;  // filled by Handles::Add
  bool permanent = false;     // stock objects: deleting them is a no-op
};

class Handles {
 public:
  // Takes ownership; returns the new handle value.
  static std::uintptr_t Add(HandleKind kind, std::unique_ptr<HandleObject> object);
  // The object, or null when h is not a live handle of that kind.
  static HandleObject* Find(const void* h, HandleKind kind);
  template <class T> static T* Get(const void* h, HandleKind kind) {
    return static_cast<T*>(Find(h, kind));
  }
  // Removes and returns the object; null when h is not live or is permanent.
  static std::unique_ptr<HandleObject> Remove(const void* h, HandleKind kind);
  static HandleKind KindOf(const void* h);  // None for anything not live
  static bool IsLive(const void* h) { return KindOf(h) != HandleKind::None; }
  static std::size_t LiveCount(HandleKind kind);
};

template <class H> H ToHandle(std::uintptr_t v) { return reinterpret_cast<H>(v); }
inline std::uintptr_t HandleValue(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

}  // namespace platform
