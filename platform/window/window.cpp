// Window classes, creation and destruction, the tree, window longs, text,
// properties and atoms.
//
// Index:
//   Records and lookup
//   Z-order and procedure calls
//   Classes
//   Creation
//   Destruction
//   The tree
//   Window longs
//   Text
//   Properties
//   Global atoms
#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/paint/surface.h"
#include "platform/window/state.h"

// ---- Records and lookup -----------------------------------------------------------------

namespace platform::window {

namespace {

// Process-wide tables, guarded by WindowLock(). `threadOf` maps a handle value to its owning
// thread, so other threads can ask without touching the record. Class atoms count up from 0xC000
// and are separate from the global atom table further down.
struct Globals {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::unordered_map<std::uintptr_t, std::thread::id> threadOf;
  std::vector<HWND> topLevels;
  std::vector<std::unique_ptr<HandleObject>> zombies;  // destroyed while still in a call
  ATOM nextClassAtom = 0xC000;
};

Globals& G() {
  static Globals* g = new Globals;  // outlives static destructors of users
  return *g;
}

// Finds a class by atom or by name. An integer in place of the pointer is compared with the atoms,
// so 0xC001 finds the second class registered; anything else is compared as a string. The caller
// holds WindowLock(), since the loop walks the shared list.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : G().classes) {
    if (IS_INTRESOURCE(name)) {
      if (c->atom == ATOM(reinterpret_cast<std::uintptr_t>(name))) return c;
    } else if (platform::wcsicmp(c->name, name) == 0) {
      return c;
    }
  }
  return nullptr;
}


// The window's own and its descendants' handles, parent first.
void CollectTree(HWND h, std::vector<HWND>& out) {
  Record* r = Find(h);
  if (!r) return;
  out.push_back(h);
  auto kids = r->children;
  for (HWND c : kids) CollectTree(c, out);
}

}  // namespace

// Frees what the record still owns; a pointer released earlier must have been set to null, or it
// would be freed twice here. The font is not owned and is left alone.
Record::~Record() {
  if (update) cairo_region_destroy(update);
  if (windowRgn) ::DeleteObject(windowRgn);
  if (surface) cairo_surface_destroy(surface);
}

std::recursive_mutex& WindowLock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

Record* Find(HWND hwnd) {
  auto* r = Handles::Get<Record>(hwnd, HandleKind::Window);
  return (r && !r->destroyed) ? r : nullptr;
}

std::thread::id ThreadOf(HWND hwnd) {
  std::lock_guard lock(WindowLock());
  auto it = G().threadOf.find(HandleValue(hwnd));
  return it == G().threadOf.end() ? std::thread::id() : it->second;
}

void RegisterWindowThread(HWND hwnd, std::thread::id thread) {
  std::lock_guard lock(WindowLock());
  G().threadOf[HandleValue(hwnd)] = thread;
}

void ForgetWindowThread(HWND hwnd) {
  std::lock_guard lock(WindowLock());
  G().threadOf.erase(HandleValue(hwnd));
}

std::vector<HWND>& TopLevels() { return G().topLevels; }

HWND TopOf(HWND hwnd) {
  Record* r = Find(hwnd);
  while (r && r->parent) {
    Record* p = Find(r->parent);
    if (!p) break;
    r = p;
  }
  return r ? r->hwnd : nullptr;
}

// Climbs to the top-level, adding at each step the window's offset in its parent's client area and
// that client area's offset in the parent's window. The top-level's own screen position is not
// added: a child at rect.left 20 in a top-level with client.left 8 gives x 28, and ScreenOriginOf
// adds the top-level's rect.left of 100 to give 128.
POINT WindowOriginOnTop(HWND hwnd, HWND* top) {
  POINT o{0, 0};
  Record* r = Find(hwnd);
  while (r && r->parent) {
    Record* p = Find(r->parent);
    if (!p) break;
    o.x += r->rect.left + p->client.left;
    o.y += r->rect.top + p->client.top;
    r = p;
  }
  if (top) *top = r ? r->hwnd : nullptr;
  return o;
}

POINT ScreenOriginOf(Record* r) {
  HWND top = nullptr;
  POINT o = WindowOriginOnTop(r->hwnd, &top);
  Record* t = Find(top);
  if (t) {
    o.x += t->rect.left;
    o.y += t->rect.top;
  }
  return o;
}

RECT ScreenRectOf(Record* r) {
  POINT o = ScreenOriginOf(r);
  return RECT{o.x, o.y, o.x + (r->rect.right - r->rect.left), o.y + (r->rect.bottom - r->rect.top)};
}

// The list includes `r` itself. It is a copy, so handles in it can die while a caller walks it and
// need a fresh Find.
std::vector<HWND> SiblingsOf(Record* r) {
  if (r->parent) {
    Record* p = Find(r->parent);
    return p ? p->children : std::vector<HWND>{};
  }
  std::lock_guard lock(WindowLock());
  return G().topLevels;
}

// ---- Z-order and procedure calls --------------------------------------------------------

void UnlinkZOrder(Record* r) {
  std::lock_guard lock(WindowLock());
  if (r->parent) {
    if (Record* p = Handles::Get<Record>(r->parent, HandleKind::Window)) {
      IndexChildUnlinked(p, r);
      for (std::size_t i = p->children.size(); i-- > 0;) {
        if (p->children[i] != r->hwnd) continue;
        p->children.erase(p->children.begin() + std::ptrdiff_t(i));
        p->childRecords.erase(p->childRecords.begin() + std::ptrdiff_t(i));
        ++p->childrenVersion;
      }
    }
  } else {
    auto& v = G().topLevels;
    v.erase(std::remove(v.begin(), v.end(), r->hwnd), v.end());
  }
  r->zLinked = false;
}

// Links `r`, or moves it when already linked. r->parent must be set before, because it selects the
// list. Topmost top-levels stay in front for the special positions: in [T1, T2, A, B] with T1 and
// T2 topmost, HWND_TOP puts an ordinary window at 2 and HWND_BOTTOM puts a topmost one at 2 as
// well. Naming A puts `r` at 3, just below it.
void LinkZOrder(Record* r, HWND insertAfter) {
  std::lock_guard lock(WindowLock());
  std::vector<HWND>* list = &G().topLevels;
  Record* p = nullptr;
  if (r->parent) {
    p = Find(r->parent);
    if (!p) return;
    list = &p->children;
  }
  // A new window is in no list yet: no walk through its siblings.
  if (p && r->zLinked) IndexChildUnlinked(p, r);
  // The window is taken out before its new place is worked out, so the position found below counts
  // only the other windows.
  for (std::size_t i = r->zLinked ? list->size() : 0; i-- > 0;) {
    if ((*list)[i] != r->hwnd) continue;
    list->erase(list->begin() + std::ptrdiff_t(i));
    if (p) p->childRecords.erase(p->childRecords.begin() + std::ptrdiff_t(i));
  }
  auto isTopmost = [](HWND h) {
    Record* x = Find(h);
    return x && (x->exstyle & WS_EX_TOPMOST);
  };
  bool top = !r->parent;
  auto firstNonTopmost = [&]() {
    std::size_t i = 0;
    if (top && !(r->exstyle & WS_EX_TOPMOST))
      while (i < list->size() && isTopmost((*list)[i])) ++i;
    return i;
  };
  std::size_t at = 0;
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    at = firstNonTopmost();
  } else if (insertAfter == HWND_BOTTOM) {
    at = list->size();
    if (top && (r->exstyle & WS_EX_TOPMOST)) {
      // Topmost windows stay above the others.
      at = 0;
      while (at < list->size() && isTopmost((*list)[at])) ++at;
    }
  } else {
    auto it = std::find(list->begin(), list->end(), insertAfter);
    at = it == list->end() ? firstNonTopmost() : std::size_t(it - list->begin()) + 1;
  }
  list->insert(list->begin() + std::ptrdiff_t(at), r->hwnd);
  if (p) {
    p->childRecords.insert(p->childRecords.begin() + std::ptrdiff_t(at), r);
    ++p->childrenVersion;
    IndexChildLinked(p, r, at);
  }
  r->zLinked = true;
}

// Runs the window procedure and keeps the record alive meanwhile. If the procedure destroys its
// own window, FinishDestroy sees dispatchDepth above 0 and parks the record among the zombies.
// With two nested calls, the inner return leaves 1 and frees nothing; the outer one reaches 0 and
// frees the record. After the call `r` may be gone, so callers save the handle and use Find again.
LRESULT CallProc(Record* r, UINT msg, WPARAM wp, LPARAM lp) {
  if (!r || !r->wndproc) return 0;
  HWND h = r->hwnd;
  WNDPROC proc = r->wndproc;
  ++r->dispatchDepth;
  LRESULT res = proc(h, msg, wp, lp);
  if (--r->dispatchDepth == 0 && r->destroyed) {
    std::lock_guard lock(WindowLock());
    auto& z = G().zombies;
    z.erase(std::remove_if(z.begin(), z.end(), [&](auto& p) { return p.get() == r; }), z.end());
  }
  return res;
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

// ---- Classes -------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(WindowLock());
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->atom = G().nextClassAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // Negative sizes count as zero; otherwise the cast to size_t below would ask for a huge block.
  c->cbClsExtra = std::max(0, wc->cbClsExtra);
  c->cbWndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSmall = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  c->extra.assign(std::size_t(c->cbClsExtra), 0);
  G().classes.push_back(c);
  return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                 wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                 wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

// The instance is ignored: a class is found by name or atom alone. CreateWindowExW raises the
// count of live windows and FinishDestroy lowers it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard lock(WindowLock());
  auto c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_ACCESS_DENIED);  // the platform refuses while windows of it live
    return FALSE;
  }
  auto& v = G().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

// The name pointers handed out lead into the class record, so they hold only as long as the class
// does.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  std::lock_guard lock(WindowLock());
  auto c = FindClass(className);
  if (!c || !wc) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style, c->proc, c->cbClsExtra, c->cbWndExtra, c->instance,
                    c->icon, c->cursor, c->background,
                    c->menuName.IsEmpty() ? nullptr : c->menuName.GetString(), c->name.GetString(),
                    c->iconSmall};
  return c->atom;  // the platform returns the atom as the BOOL
}

BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR className, WNDCLASSW* wc) {
  WNDCLASSEXW ex{};
  BOOL ok = GetClassInfoExW(inst, className, &ex);
  if (ok && wc)
    *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon,
                    ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return ok;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Record* r = Find(hwnd);
  if (!r || !r->cls) return 0;
  WindowClass& c = *r->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return ULONG_PTR(c.cbWndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c.cbClsExtra);
    case GCW_ATOM: return c.atom;
    default:
      // Other indexes are byte offsets into the extra bytes, and the whole value must fit: with 16
      // extra bytes and an 8-byte ULONG_PTR, offsets 0 to 8 work and 9 is refused. memcpy is used
      // because the offset need not be aligned.
      if (index >= 0 && std::size_t(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// Changes the class for all windows that share it and returns the previous value. A new
// GCLP_WNDPROC reaches only windows created later, since CreateWindowExW copies the procedure into
// each record. The instance, the atom and the two sizes have no case here and are refused.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Record* r = Find(hwnd);
  if (!r || !r->cls) return 0;
  WindowClass& c = *r->cls;
  ULONG_PTR old = GetClassLongPtrW(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = UINT(value); break;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

namespace {
// Copies at most maxCount - 1 characters and adds the terminator, which the result does not count:
// "Button" with maxCount 5 gives "Butt" and returns 4.
int CopyOut(const CString& s, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  int n = std::min(s.GetLength(), maxCount - 1);
  std::copy_n(s.GetString(), n, buffer);
  buffer[n] = 0;
  return n;
}
}  // namespace

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
  Record* r = Find(hwnd);
  if (!r || !r->cls) return 0;
  return CopyOut(r->cls->name, buffer, maxCount);
}

// ---- Creation --------------------------------------------------------------------------

namespace {

int g_cascade = 0;

// Tells a new window its first size and place. WM_SIZE carries the client size, WM_MOVE the client
// area's origin in the coordinates `rect` uses: rect.left 100 with client.left 8 reports 108. The
// WM_SIZE handler may destroy the window, hence the second Find.
void SendSizeMove(Record* r) {
  HWND h = r->hwnd;
  RECT c = r->client;
  CallProc(r, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.right - c.left), WORD(c.bottom - c.top)));
  if (!(r = Find(h))) return;
  CallProc(r, WM_MOVE, 0,
           MakePointLParam(r->rect.left + r->client.left, r->rect.top + r->client.top));
}

// Sends WM_PARENTNOTIFY for a child's creation or destruction to its ancestors. Each one told gets
// the same wp and lp, naming the child it began with and not the ancestor in between; the id is
// cut to 16 bits.
void NotifyParents(Record* r, UINT event) {
  if (!(r->style & WS_CHILD)) return;
  HWND h = r->hwnd;
  WPARAM wp = MAKEWPARAM(WORD(event), WORD(r->id));
  // The notice climbs the chain until a window opts out.
  Record* cur = r;
  while (cur && (cur->style & WS_CHILD) && !(cur->exstyle & WS_EX_NOPARENTNOTIFY)) {
    Record* p = Find(cur->parent);
    if (!p) break;
    HWND ph = p->hwnd;
    CallProc(p, WM_PARENTNOTIFY, wp, LPARAM(HandleValue(h)));
    cur = Find(ph);
  }
}

}  // namespace

// Builds and links the record, then takes the window through WM_GETMINMAXINFO (top-levels only),
// WM_NCCREATE, the frame calculation, WM_CREATE, the first size and move and the parent's notice,
// and shows it last. Handlers can destroy the window on the way, so `r` is fetched again from `h`
// and a null result ends creation.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::shared_ptr<WindowClass> cls;
  {
    std::lock_guard lock(WindowLock());
    cls = FindClass(className);
  }
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Record* parentRec = nullptr;
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent) {
    parentRec = Find(parent);
    if (!parentRec) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if ((style & WS_CHILD) && !parentRec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool child = style & WS_CHILD;
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows

  SIZE screen = backend::Current().ScreenSize();
  // Only overlapped windows get a default place and size; children and
  // pop-ups asking for one get zero (a tooltip sizes itself later).
  if (child || (style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    // x alone decides: when it is CW_USEDEFAULT, y is ignored. The offsets run 0, 26, 52 up to 182
    // and start again at 0 with the ninth window.
    if (x == CW_USEDEFAULT) {
      x = y = 26 * (g_cascade++ % 8);
    }
    // The width decides for both in the same way; on a 1920 by 1080 screen the window gets 1440 by
    // 810.
    if (width == CW_USEDEFAULT) {
      width = screen.cx * 3 / 4;
      height = screen.cy * 3 / 4;
    }
  }

  auto rec = std::make_unique<Record>();
  Record* r = rec.get();
  r->cls = cls;
  r->wndproc = cls->proc;
  r->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
  r->exstyle = exStyle;
  r->enabled = !(style & WS_DISABLED);
  r->instance = instance;
  r->thread = std::this_thread::get_id();
  r->extra.assign(std::size_t(cls->cbWndExtra), 0);
  if (child) {
    r->parent = parent;
    r->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    r->owner = parent ? TopOf(parent) : nullptr;
    r->id = reinterpret_cast<UINT_PTR>(menu);
  }
  HWND h = ToHandle<HWND>(Handles::Add(HandleKind::Window, std::move(rec)));
  r->hwnd = h;
  RegisterWindowThread(h, r->thread);
  MyQueue().ui = true;
  {
    std::lock_guard lock(WindowLock());
    ++cls->windows;
  }
  LinkZOrder(r, HWND_TOP);

  // Top-level windows may adjust their size limits first.
  if (!child) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{screen.cx, screen.cy};
    mmi.ptMaxTrackSize = POINT{screen.cx + 12, screen.cy + 12};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    CallProc(r, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!(r = Find(h))) return nullptr;
    // The limits apply only to windows with a sizing border. The upper bound is raised to at least
    // the lower one, since std::clamp requires that order and a handler can answer with a maximum
    // below the minimum.
    if (style & WS_THICKFRAME) {
      width = std::clamp(width, int(mmi.ptMinTrackSize.x), std::max<int>(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
      height = std::clamp(height, int(mmi.ptMinTrackSize.y), std::max<int>(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    }
  }
  width = std::max(0, width);
  height = std::max(0, height);
  r->rect = RECT{x, y, x + width, y + height};
  // LinkZOrder ran while the rectangle was still empty, so a parent's index has to learn the real
  // one.
  ChildGeometryChanged(r);
  r->client = RECT{0, 0, width, height};

  // The handlers see the adjusted size and position, and WS_VISIBLE as the caller gave it,
  // although the record does not have that bit yet.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName,
                   className, exStyle};
  // DestroyWindow looks at `created`: after a refused WM_NCCREATE the window gets WM_NCDESTROY
  // alone, after a refused WM_CREATE it gets WM_DESTROY first.
  auto fail = [&]() -> HWND {
    if (Find(h)) DestroyWindow(h);
    return nullptr;
  };
  if (!CallProc(r, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
  if (!(r = Find(h))) return nullptr;
  r->created = true;
  ComputeFrame(r);
  if (!(r = Find(h))) return nullptr;
  // The title is read from the record, not from windowName, so this waits until WM_NCCREATE has
  // been handled.
  if (!child) {
    EnsureSurface(r);
    backend::Current().TopLevelCreated(h, r->rect, (style & WS_POPUP) != 0);
    backend::Current().TopLevelTitle(h, r->text);
  }
  if (CallProc(r, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  if (!(r = Find(h))) return nullptr;
  SendSizeMove(r);
  if (!(r = Find(h))) return nullptr;
  NotifyParents(r, WM_CREATE);
  if (!Find(h)) return nullptr;
  if (style & WS_VISIBLE) {
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  return Find(h) ? h : nullptr;
}

// ---- Destruction ------------------------------------------------------------------------

namespace {

// Second half of destruction: WM_NCDESTROY goes to the children first and to the window last.
// Input state, timers, posted messages, paint state and the z-order lists are cleared while the
// handle still resolves; only then is the record marked destroyed and its handle removed.
void FinishDestroy(HWND h) {
  Record* r = Find(h);
  if (!r) return;
  auto kids = r->children;
  for (HWND c : kids) FinishDestroy(c);
  if (!(r = Find(h))) return;
  CallProc(r, WM_NCDESTROY, 0, 0);
  r = Handles::Get<Record>(h, HandleKind::Window);
  if (!r || r->destroyed) return;
  // From here on the handle is dead for every caller.
  InputForgetWindow(h);
  KillWindowTimers(h);
  RemovePostedFor(h);
  ReleaseWindowPaintState(r);
  UnlinkZOrder(r);
  {
    std::lock_guard lock(WindowLock());
    if (r->cls) --r->cls->windows;
  }
  bool top = !(r->style & WS_CHILD);
  r->destroyed = true;
  // `obj` now owns the record, so `r` stays usable to the end of this function. If no call into
  // the window is running, the record is freed when `obj` goes out of scope.
  auto obj = Handles::Remove(h, HandleKind::Window);
  ForgetWindowThread(h);
  if (top) backend::Current().TopLevelDestroyed(h);
  if (r->dispatchDepth > 0) {
    std::lock_guard lock(WindowLock());
    G().zombies.push_back(std::move(obj));  // freed when the last call into it returns
  }
}

}  // namespace

// Destroys a window, its descendants and the windows it owns; a call from a thread other than the
// owner is refused. The parent's notice comes first, then the owned windows, hiding, WM_DESTROY
// from the parent down, and finally FinishDestroy, which works from the children up.
BOOL DestroyWindow(HWND hwnd) {
  Record* r = Find(hwnd);
  if (!r || r->thread != std::this_thread::get_id()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A handler that calls DestroyWindow again on the same window returns here, so the sequence does
  // not start twice.
  if (r->destroying) return TRUE;
  r->destroying = true;
  HWND h = hwnd;
  if (r->created) NotifyParents(r, WM_DESTROY);
  // Owned windows go first.
  if (!(r->style & WS_CHILD)) {
    std::vector<HWND> owned;
    {
      // Collected first, because destroying a window takes it out of topLevels, which would upset
      // the loop.
      std::lock_guard lock(WindowLock());
      for (HWND t : G().topLevels) {
        Record* o = Find(t);
        if (o && o->owner == h && !o->destroying) owned.push_back(t);
      }
    }
    for (HWND o : owned) DestroyWindow(o);
  }
  if (!(r = Find(h))) return TRUE;
  if (r->created && (r->style & WS_VISIBLE)) {
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(r = Find(h))) return TRUE;
  }
  if (r->created) {
    std::vector<HWND> tree;
    CollectTree(h, tree);
    // Works from a snapshot taken before the first WM_DESTROY; a window that a handler has
    // destroyed meanwhile is skipped.
    for (HWND w : tree) {
      if (Record* x = Find(w)) {
        x->destroying = true;
        CallProc(x, WM_DESTROY, 0, 0);
      }
    }
  }
  FinishDestroy(h);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// ---- The tree ---------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  Record* r = Find(hwnd);
  if (!r) return nullptr;
  if (r->style & WS_CHILD) return r->parent;
  return (r->style & WS_POPUP) ? r->owner : nullptr;
}

// Moves a window to another parent, or makes it top-level when newParent is null. Returns the
// previous parent, which is null for a former top-level window, so null alone does not mean
// failure. The rectangle is not converted: (10, 10) in the old parent is read as (10, 10) in the
// new one.
HWND SetParent(HWND child, HWND newParent) {
  Record* r = Find(child);
  if (!r) return nullptr;
  Record* p = newParent ? Find(newParent) : nullptr;
  if (newParent && !p) return nullptr;
  // A window placed under itself or its own descendant would close a loop that the walks up the
  // parents never leave.
  if (newParent && (newParent == child || IsChild(child, newParent))) return nullptr;
  HWND old = r->parent;
  bool wasVisible = r->style & WS_VISIBLE;
  if (wasVisible) ShowWindow(child, SW_HIDE);
  if (!(r = Find(child))) return nullptr;
  bool wasTop = !r->parent;
  // Must come before r->parent changes, since UnlinkZOrder picks the list to clean from it;
  // LinkZOrder below needs the new value for the same reason.
  UnlinkZOrder(r);
  if (wasTop && p) backend::Current().TopLevelDestroyed(child);
  r->parent = newParent;
  if (p) {
    r->style = (r->style | WS_CHILD) & ~WS_POPUP;
    if (r->surface) {
      cairo_surface_destroy(r->surface);
      r->surface = nullptr;
    }
  } else {
    r->style &= ~WS_CHILD;
  }
  LinkZOrder(r, HWND_TOP);
  if (!p && !wasTop) {
    EnsureSurface(r);
    backend::Current().TopLevelCreated(child, r->rect, (r->style & WS_POPUP) != 0);
  }
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Record* r = Find(hwnd);
  if (!r) return nullptr;
  switch (cmd) {
    case GW_CHILD: return r->children.empty() ? nullptr : r->children.front();
    case GW_OWNER: return r->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      // Siblings run from the top of the z-order down: for B in [A, B, C], GW_HWNDNEXT is C and
      // GW_HWNDPREV is A. Past either end the result is null.
      auto sib = SiblingsOf(r);
      if (sib.empty()) return nullptr;
      if (cmd == GW_HWNDFIRST) return sib.front();
      if (cmd == GW_HWNDLAST) return sib.back();
      auto it = std::find(sib.begin(), sib.end(), hwnd);
      if (it == sib.end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return (it + 1 == sib.end()) ? nullptr : *(it + 1);
      return it == sib.begin() ? nullptr : *(it - 1);
    }
    case GW_ENABLEDPOPUP: return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetAncestor(HWND hwnd, UINT flags) {
  Record* r = Find(hwnd);
  if (!r) return nullptr;
  switch (flags) {
    case GA_PARENT: return r->parent;  // the desktop is not a window here
    case GA_ROOT: return TopOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopOf(hwnd);
      for (Record* x = Find(h); x && x->owner; x = Find(x->owner)) h = x->owner;
      return h;
    }
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  // Without a window, this gives the calling thread's frontmost top-level window and passes over
  // those of other threads.
  if (!hwnd) {
    std::lock_guard lock(WindowLock());
    for (HWND t : G().topLevels)
      if (Find(t) && Find(t)->thread == std::this_thread::get_id()) return t;
    return nullptr;
  }
  return GetWindow(hwnd, GW_CHILD);
}

// True for a descendant at any depth, not for the window itself. The climb ends at the first
// window without WS_CHILD, so an owned pop-up is not a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!Find(parent)) return FALSE;
  Record* r = Find(hwnd);
  while (r && (r->style & WS_CHILD) && r->parent) {
    if (r->parent == parent) return TRUE;
    r = Find(r->parent);
  }
  return FALSE;
}

// Visits the descendants of `parent`, each window before its own children; a null parent means all
// top-level windows and their descendants. The handles are collected before the first call, so
// windows the callback creates are not visited and ones it destroys are skipped. FALSE can also
// mean that the callback stopped the walk.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  if (parent) {
    if (!Find(parent)) return FALSE;
    CollectTree(parent, all);
    if (!all.empty()) all.erase(all.begin());
  } else {
    std::vector<HWND> tops;
    {
      std::lock_guard lock(WindowLock());
      tops = G().topLevels;
    }
    for (HWND t : tops) CollectTree(t, all);
  }
  for (HWND h : all)
    if (Find(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  // Copied under the lock and walked after this function has released it, so the callback may
  // reorder or destroy windows without disturbing the loop.
  std::vector<HWND> tops;
  {
    std::lock_guard lock(WindowLock());
    tops = G().topLevels;
  }
  for (HWND t : tops)
    if (Find(t) && !proc(t, lp)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  Queue* q = QueueOfId(threadId);
  if (!q) return FALSE;
  std::vector<HWND> tops;
  {
    std::lock_guard lock(WindowLock());
    // The owning thread is read from the map and not from the record, which only its own thread
    // may use.
    for (HWND t : G().topLevels)
      if (auto it = G().threadOf.find(HandleValue(t)); it != G().threadOf.end() && it->second == q->thread)
        tops.push_back(t);
  }
  for (HWND t : tops)
    if (Find(t) && !proc(t, lp)) return FALSE;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Record* r = Find(dialog);
  if (!r) return nullptr;
  // Looks at direct children only. When several share an id, the one nearest the top of the
  // z-order wins.
  for (HWND c : r->children) {
    Record* x = Find(c);
    if (x && int(x->id) == id) return c;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Record* r = Find(hwnd);
  return (r && (r->style & WS_CHILD)) ? int(r->id) : 0;
}

HWND GetDesktopWindow() { return nullptr; }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) return 0;
  if (processId) *processId = GetCurrentProcessId();
  Queue* q = QueueOf(t);
  return q ? q->threadId : 0;
}

// ---- Window longs -----------------------------------------------------------------------

namespace {

// The WM_STYLECHANGING handler may rewrite ss.styleNew, and what is stored is the value left in
// the structure, not the one asked for. It may also destroy the window, hence the Find. `visible`
// and `enabled` mirror bits of the style and must change with it.
void ChangeStyle(Record* r, int index, DWORD value) {
  HWND h = r->hwnd;
  STYLESTRUCT ss{index == GWL_STYLE ? r->style : r->exstyle, value};
  CallProc(r, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
  if (!(r = Find(h))) return;
  if (index == GWL_STYLE) {
    // WS_VISIBLE and WS_DISABLED change the window's state directly, as on the platform.
    r->style = ss.styleNew;
    r->visible = r->style & WS_VISIBLE;
    r->enabled = !(r->style & WS_DISABLED);
  } else {
    r->exstyle = ss.styleNew;
  }
  CallProc(r, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Record* r = Find(hwnd);
  if (!r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(r->wndproc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(r->instance);
    case GWLP_HWNDPARENT: return LONG_PTR(HandleValue((r->style & WS_CHILD) ? r->parent : r->owner));
    case GWLP_ID: return LONG_PTR(r->id);
    case GWL_STYLE: return LONG_PTR(r->style);
    case GWL_EXSTYLE: return LONG_PTR(r->exstyle);
    case GWLP_USERDATA: return r->userData;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= r->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, r->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Record* r = Find(hwnd);
  if (!r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the change, because a style change runs handlers that may destroy the window,
  // after which `r` must not be used.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      if (value) r->wndproc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE: r->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // For a top-level window this index sets the owner, raised to its top-level ancestor; an
      // invalid handle clears it. On a child it changes nothing.
      if (!(r->style & WS_CHILD)) {
        HWND o = reinterpret_cast<HWND>(value);
        r->owner = Find(o) ? TopOf(o) : nullptr;
      }
      break;
    case GWLP_ID: r->id = UINT_PTR(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: ChangeStyle(r, index, DWORD(value)); break;
    case GWLP_USERDATA: r->userData = value; break;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= r->extra.size()) {
        std::memcpy(r->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
  Record* r = Find(hwnd);
  // Extra bytes are tried at LONG width first. With cbWndExtra 4, index 0 fits here (0 + 4 <= 4),
  // while GetWindowLongPtrW needs 8 bytes on a 64-bit build and would refuse it.
  if (r && index >= 0 && std::size_t(index) + sizeof(LONG) <= r->extra.size()) {
    LONG v;
    std::memcpy(&v, r->extra.data() + index, sizeof v);
    return v;
  }
  return LONG(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  Record* r = Find(hwnd);
  if (r && index >= 0 && std::size_t(index) + sizeof(LONG) <= r->extra.size()) {
    LONG old;
    std::memcpy(&old, r->extra.data() + index, sizeof old);
    std::memcpy(r->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return LONG(SetWindowLongPtrW(hwnd, index, LONG_PTR(DWORD(value))));
  return LONG(SetWindowLongPtrW(hwnd, index, value));
}

// Lets a replacement procedure call the one it replaced. The depth is counted as in CallProc, so
// the record outlives the call even if the window is destroyed in it. A handle without a live
// record is passed on uncounted.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  Record* r = Find(hwnd);
  if (!r) return proc(hwnd, msg, wp, lp);
  ++r->dispatchDepth;
  LRESULT res = proc(hwnd, msg, wp, lp);
  if (--r->dispatchDepth == 0 && r->destroyed) {
    std::lock_guard lock(WindowLock());
    auto& z = G().zombies;
    z.erase(std::remove_if(z.begin(), z.end(), [&](auto& p) { return p.get() == r; }), z.end());
  }
  return res;
}

// ---- Text ---------------------------------------------------------------------------------

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Emptied first, so a dead window leaves an empty string. The text is then asked for by message,
  // which lets the window's procedure supply it.
  buffer[0] = 0;
  if (!Find(hwnd)) return 0;
  return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Find(hwnd)) return FALSE;
  return BOOL(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && maxCount > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextW(c, buffer, maxCount));
}

// The flag only chooses how the bits are read: 0xFFFFFFFF is written as "-1" when signed and
// "4294967295" when not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  CString s;
  if (isSigned) s.Format(u"%d", int(value));
  else s.Format(u"%u", value);
  return SetDlgItemTextW(dialog, id, s);
}

// Reads the item's text as a whole number with optional spaces around it. " -12 " read as signed
// gives UINT(-12), that is 4294967284; read as unsigned, the minus sign makes it fail. Failure
// returns 0, and so does the text "0", so `translated` is what tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char16_t buf[64];
  if (!GetDlgItemTextW(dialog, id, buf, 64)) return 0;
  const char16_t* p = buf;
  while (*p == u' ') ++p;
  bool neg = false;
  if (isSigned && (*p == u'-' || *p == u'+')) neg = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 0;
  long long v = 0;
  while (*p >= u'0' && *p <= u'9') {
    v = v * 10 + (*p++ - u'0');
    // Checked after each digit, so a long run of digits cannot overflow `v`.
    if (v > 0xFFFFFFFFll) return 0;
  }
  while (*p == u' ') ++p;
  if (*p) return 0;
  if (neg) v = -v;
  // The range is checked after the sign is applied: -2147483648 passes, 2147483648 does not.
  if (isSigned && (v > 0x7FFFFFFF || v < -0x80000000ll)) return 0;
  if (translated) *translated = TRUE;
  return UINT(v);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wp, lp) : 0;
}

// ---- Properties ---------------------------------------------------------------------------

namespace {
// Finds a property whether it was set, or is asked for, by string or by atom; when the two differ,
// the atom's name from the global table is compared. A property set as "Foo" is thus found through
// the atom of "foo". The pointer leads into r->props and is good only until that vector changes.
Prop* FindProp(Record* r, LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& p : r->props) {
    if (IS_INTRESOURCE(name)) {
      ATOM a = ATOM(reinterpret_cast<std::uintptr_t>(name));
      if (p.atom == a) return &p;
      // A string property is found through the atom of its name too.
      if (!p.atom) {
        char16_t buf[256];
        if (GlobalGetAtomNameW(a, buf, 256) && platform::wcsicmp(buf, p.name) == 0) return &p;
      }
    } else if (p.atom == 0 && platform::wcsicmp(p.name, name) == 0) {
      return &p;
    } else if (p.atom) {
      char16_t buf[256];
      if (GlobalGetAtomNameW(p.atom, buf, 256) && platform::wcsicmp(buf, name) == 0) return &p;
    }
  }
  return nullptr;
}
}  // namespace

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  Record* r = Find(hwnd);
  if (!r || !name || (!IS_INTRESOURCE(name) && !*name)) return FALSE;
  if (Prop* p = FindProp(r, name)) {
    p->data = data;
    return TRUE;
  }
  Prop p;
  if (IS_INTRESOURCE(name)) p.atom = ATOM(reinterpret_cast<std::uintptr_t>(name));
  else p.name = name;
  if (IS_INTRESOURCE(name) && p.atom == 0) return FALSE;
  p.data = data;
  r->props.push_back(std::move(p));
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  Record* r = Find(hwnd);
  if (!r) return nullptr;
  Prop* p = FindProp(r, name);
  return p ? p->data : nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  Record* r = Find(hwnd);
  if (!r) return nullptr;
  Prop* p = FindProp(r, name);
  if (!p) return nullptr;
  // Copied out before the erase, which invalidates `p`.
  HANDLE d = p->data;
  r->props.erase(r->props.begin() + (p - r->props.data()));
  return d;
}

// ---- Global atoms ---------------------------------------------------------------------------

namespace {
// One string atom. `refs` starts at 1; when GlobalDeleteAtom brings it to 0 the entry goes, and
// its number can be given to another name.
struct AtomEntry {
  CString name;
  int refs = 0;
};
std::map<ATOM, AtomEntry>& AtomTable() {
  static auto* t = new std::map<ATOM, AtomEntry>;
  return *t;
}
// "#123" names the integer atom 123.
bool IntegerAtom(LPCWSTR name, ATOM& out) {
  if (IS_INTRESOURCE(name)) {
    out = ATOM(reinterpret_cast<std::uintptr_t>(name));
    return true;
  }
  if (name[0] != u'#' || !name[1]) return false;
  unsigned v = 0;
  for (const char16_t* p = name + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    v = v * 10 + unsigned(*p - u'0');
    // Integer atoms end at 0xBFFF: "#49151" is one, while "#49152" is left to be handled as a
    // string name, as is "#12a". Stopping here also keeps `v` from overflowing.
    if (v >= 0xC000) return false;
  }
  out = ATOM(v);
  return true;
}
}  // namespace

// Adds a reference to an existing name, or makes a new entry. Names match without regard to case
// and may have up to 255 characters. Integer atoms come back as themselves and are neither stored
// nor counted.
ATOM GlobalAddAtomW(LPCWSTR name) {
  if (!name) return 0;
  ATOM a;
  if (IntegerAtom(name, a)) return (a > 0 && a < 0xC000) ? a : 0;
  if (!*name || platform::u16len(name) > 255) return 0;
  std::lock_guard lock(WindowLock());
  auto& t = AtomTable();
  for (auto& [k, e] : t)
    if (platform::wcsicmp(e.name, name) == 0) {
      ++e.refs;
      return k;
    }
  // The lowest free number is used. The search stops at 0xFFFF, so finding that one taken means
  // the table is full.
  ATOM next = 0xC000;
  while (t.count(next) && next != 0xFFFF) ++next;
  if (t.count(next)) return 0;
  t[next] = AtomEntry{name, 1};
  return next;
}

ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!name) return 0;
  ATOM a;
  if (IntegerAtom(name, a)) return a < 0xC000 ? a : 0;
  std::lock_guard lock(WindowLock());
  for (auto& [k, e] : AtomTable())
    if (platform::wcsicmp(e.name, name) == 0) return k;
  return 0;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  // Integer atoms have no entry to release, and 0 reports success.
  if (atom < 0xC000) return 0;
  std::lock_guard lock(WindowLock());
  auto& t = AtomTable();
  auto it = t.find(atom);
  if (it == t.end()) return atom;  // failure returns the atom itself
  if (--it->second.refs <= 0) t.erase(it);
  return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  CString s;
  // An integer atom's name is made from its number: 123 gives "#123", the form IntegerAtom reads
  // back.
  if (atom < 0xC000) {
    s.Format(u"#%u", unsigned(atom));
  } else {
    std::lock_guard lock(WindowLock());
    auto it = AtomTable().find(atom);
    if (it == AtomTable().end()) return 0;
    s = it->second.name;
  }
  return UINT(CopyOut(s, buffer, size));
}
