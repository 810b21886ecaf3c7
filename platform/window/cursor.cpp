// Cursors: the shared system cursors, the current cursor and its display count.
#include <map>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/window/input.h"

namespace platform::window {
namespace {

// Keeps cursors as handle objects whose own data is just the id of a system shape. LoadCursorW
// makes one object per id on first request and answers later requests from a map. SetCursor and
// ShowCursor change the current handle and the display count under one mutex, copy both out, and
// only then tell the back end which shape to show, with the id looked up again from the handle.
struct CursorObject : HandleObject {
  std::uintptr_t idc = 0;
};

struct CursorState {
  std::mutex mutex;
  std::map<std::uintptr_t, HCURSOR> shared;
  HCURSOR current = nullptr;
  // The pointer is hidden only below 0, so hides nest: two hides give -2, and two shows are needed
  // to get back to 0.
  int showCount = 0;
};

CursorState& C() {
  static CursorState* c = new CursorState;  // handles stay valid to the end
  return *c;
}

bool IsSystemCursor(std::uintptr_t id) {
  switch (id) {
    case IDC_ARROW_ID: case IDC_IBEAM_ID: case IDC_WAIT_ID: case IDC_CROSS_ID: case IDC_UPARROW_ID:
    case IDC_SIZENWSE_ID: case IDC_SIZENESW_ID: case IDC_SIZEWE_ID: case IDC_SIZENS_ID:
    case IDC_SIZEALL_ID: case IDC_NO_ID: case IDC_HAND_ID: case IDC_APPSTARTING_ID: case IDC_HELP_ID:
      return true;
    default:
      return false;
  }
}

// Tells the back end what the pointer looks like now (0 while hidden).
void PushShape(HCURSOR current, int showCount) {
  backend::Current().SetCursorShape(showCount < 0 ? 0 : CursorShapeOf(current));
}

}  // namespace

// Falls back to 0 when the lookup finds no cursor object, the same value PushShape sends for a
// hidden pointer.
std::uintptr_t CursorShapeOf(HCURSOR cursor) {
  auto* c = Handles::Get<CursorObject>(cursor, HandleKind::Cursor);
  return c ? c->idc : 0;
}

}  // namespace platform::window

namespace pw = platform::window;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  constexpr DWORD kResourceNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND
  // There are no cursor resources in modules: only the system set exists.
  if (instance || !IS_INTRESOURCE(name) || !pw::IsSystemCursor(reinterpret_cast<std::uintptr_t>(name))) {
    SetLastError(kResourceNotFound);
    return nullptr;
  }
  // The name is an integer in pointer form, never dereferenced; its value is both the map key and
  // the shape id.
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  auto& c = pw::C();
  // Held across lookup and insertion, so two threads asking for the same id get the same handle.
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.shared.find(id);
  if (it != c.shared.end()) return it->second;
  auto obj = std::make_unique<pw::CursorObject>();
  obj->idc = id;
  obj->permanent = true;
  HCURSOR h = platform::ToHandle<HCURSOR>(platform::Handles::Add(platform::HandleKind::Cursor, std::move(obj)));
  c.shared[id] = h;
  return h;
}

// Null is accepted as "no cursor". A handle of another kind changes nothing and returns null,
// which can also mean that no cursor was set before.
HCURSOR SetCursor(HCURSOR cursor) {
  if (cursor && platform::Handles::KindOf(cursor) != platform::HandleKind::Cursor) return nullptr;
  auto& c = pw::C();
  HCURSOR old;
  int count;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    old = c.current;
    c.current = cursor;
    count = c.showCount;
  }
  // Setting the same cursor again costs no back end call.
  if (old != cursor) pw::PushShape(cursor, count);
  return old;
}

HCURSOR GetCursor() {
  auto& c = pw::C();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.current;
}

int ShowCursor(BOOL show) {
  auto& c = pw::C();
  HCURSOR current;
  int count;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.showCount += show ? 1 : -1;
    count = c.showCount;
    current = c.current;
  }
  pw::PushShape(current, count);
  return count;
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (platform::Handles::KindOf(cursor) != platform::HandleKind::Cursor) return FALSE;
  platform::Handles::Remove(cursor, platform::HandleKind::Cursor);  // shared ones are kept
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  platform::backend::Current().Beep(type);
  return TRUE;
}
