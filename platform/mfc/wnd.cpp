// CWnd: permanent objects, creation, subclassing, message routing and
// reflection.
//
// Index:
//   Temporary objects
//   Permanent objects and classes
//   The window procedure
//   Objects and handles
//   Creation and destruction
//   Routing
//   Default handlers that do more than Default()
//   Wrappers
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

// ---- Temporary objects ----------------------------------------------------------------------

namespace platform::mfc {
namespace detail {
void MainWindowDestroyed(CWnd* wnd);  // app.cpp
}

// Each thread has its own maps, so a temporary wrapper is found again only by the thread that made
// it, and no lock is needed.
TempMaps& Temps() {
  thread_local TempMaps maps;
  return maps;
}

// Frees the calling thread's temporary wrappers when `old` goes out of scope. Pointers that
// FromHandle handed out from these maps dangle afterwards, so they must not be kept across this
// call.
void DeleteTempObjects() {
  // Moved out first: a destructor must not find a half-cleared map.
  TempMaps old;
  std::swap(old, Temps());
}

std::size_t TempObjectCount() {
  auto& t = Temps();
  return t.windows.size() + t.scrollBars.size() + t.dcs.size() + t.objects.size();
}

CWnd* WndFromHandle(HWND h) { return CWnd::FromHandle(h); }
CDC* DCFromHandle(HDC h) { return CDC::FromHandle(h); }

}  // namespace platform::mfc

// Hands out references to two CWnd members so that code outside the class can set them: AfxWndProc
// stores the superclass procedure, and ScrollBarFromHandle marks its wrappers temporary.
struct CWndAccess {
  static WNDPROC& Super(CWnd* w) { return w->m_pfnSuper; }
  static bool& Temporary(CWnd* w) { return w->temporary_; }
};

// ---- Permanent objects and classes ----------------------------------------------------------

namespace {

using platform::mfc::MessageMap;

// Guards Permanent(). The mutex is not recursive, so it must be released before calling Attach,
// Detach or FromHandlePermanent, which take it themselves.
std::mutex& MapLock() {
  static std::mutex m;
  return m;
}
// Deliberately never destroyed: windows may outlive static destruction.
std::unordered_map<HWND, CWnd*>& Permanent() {
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}

// The object whose CreateEx is running on this thread, until the new
// window's first message picks it up.
struct Creating {
  CWnd* wnd = nullptr;
  // The procedure that DefWindowProc must pass on to; it travels with the object because it has to
  // be in place before the first message is dispatched.
  WNDPROC super = nullptr;
};
// Per thread, because CreateWindowExW delivers the new window's first messages on the thread that
// calls it.
thread_local Creating t_creating;
// The message now being dispatched on this thread. Default() replays it, and ReflectLastMsg offers
// it to a child.
thread_local MSG t_current{};

// Superclasses of classes whose procedure is not ours.
std::mutex& ClassLock() {
  static std::mutex m;
  return m;
}
struct ClassTables {
  std::unordered_map<std::u16string, std::u16string> superOf;  // original (folded) -> superclass name
  std::unordered_map<std::u16string, WNDPROC> originalOf;      // superclass (folded) -> original procedure
  std::set<std::u16string> names;                              // stable storage for returned names
};
ClassTables& Classes() {
  static auto* t = new ClassTables;
  return *t;
}

// Makes class names usable as map keys regardless of case: "EDIT" and "Edit" both become "edit".
// Only ASCII letters are folded, and null gives an empty string.
std::u16string Fold(LPCWSTR s) {
  std::u16string r = s ? s : u"";
  for (auto& c : r) c = platform::AsciiLower(c);
  return r;
}

// The procedure behind AfxWndProc for windows of a superclass; null for
// the library's own classes.
WNDPROC OriginalProcOf(HWND hwnd) {
  char16_t name[256];
  if (GetClassNameW(hwnd, name, 256) <= 0) return nullptr;
  std::lock_guard lock(ClassLock());
  auto& t = Classes();
  auto it = t.originalOf.find(Fold(name));
  return it == t.originalOf.end() ? nullptr : it->second;
}

// The class to create for `className`, and the procedure DefWindowProc
// must pass on to. Null when the class does not exist.
LPCWSTR ResolveClass(LPCWSTR className, WNDPROC* super) {
  *super = nullptr;
  // An atom is passed through without a lookup, so *super stays null for it. A null name is
  // returned as null, which CreateEx treats as failure.
  if (!className || IS_INTRESOURCE(className)) return className;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(nullptr, className, &wc)) return nullptr;
  std::lock_guard lock(ClassLock());
  auto& t = Classes();
  std::u16string key = Fold(className);
  if (wc.lpfnWndProc == &AfxWndProc) {
    // The caller may have named a superclass such as "Afx:Edit" directly; its original procedure
    // must still be found, or the control would lose its built-in behaviour.
    auto it = t.originalOf.find(key);
    if (it != t.originalOf.end()) *super = it->second;
    return className;
  }
  *super = wc.lpfnWndProc;
  auto it = t.superOf.find(key);
  if (it != t.superOf.end()) return it->second.c_str();
  std::u16string superName = u"Afx:" + std::u16string(className);
  // Starting from a copy keeps the style and the extra window bytes, which the original procedure
  // may rely on.
  WNDCLASSEXW sc = wc;
  sc.cbSize = sizeof sc;
  sc.lpfnWndProc = &AfxWndProc;
  sc.lpszClassName = superName.c_str();
  if (!RegisterClassExW(&sc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  // AfxWndProc looks here for a superclass window that has no object, so the entry is needed even
  // when no CWnd is ever attached.
  t.originalOf[Fold(superName.c_str())] = wc.lpfnWndProc;
  // Growing an unordered_map does not move its elements, and nothing here erases them, so the
  // returned pointer stays valid after the lock is released.
  auto& stored = t.superOf[key] = superName;
  return stored.c_str();
}

LPCWSTR DefaultClass() {
  static LPCWSTR name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
  return name;
}

// Offers a parent's message to the child's permanent object.
BOOL ReflectTo(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  CWnd* w = CWnd::FromHandlePermanent(child);
  return w ? w->OnChildNotify(msg, wp, lp, result) : FALSE;
}

// Runs one message through the object with t_current describing it. Handlers often send further
// messages, which re-enter here and overwrite t_current; the saved copy makes Default() in the
// outer handler replay the outer message again.
LRESULT CallWithState(CWnd* w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MSG saved = t_current;
  t_current = MSG{hwnd, msg, wp, lp, 0, POINT{0, 0}};
  LRESULT r = 0;
  // Exceptions end here so that they do not unwind through the window system's calling code; the
  // message then yields 0.
  try {
    r = w->WindowProc(msg, wp, lp);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fettle: exception in a window procedure (message 0x%04X): %s\n", msg, e.what());
  } catch (...) {
    std::fprintf(stderr, "fettle: exception in a window procedure (message 0x%04X)\n", msg);
  }
  if (msg == WM_NCDESTROY) {
    // A class whose WM_NCDESTROY handler skipped CWnd::OnNcDestroy is still
    // detached here, so no object outlives its window in the map.
    bool still;
    {
      // The lock covers just the lookup, since Detach takes the same mutex. PostNcDestroy may
      // already have deleted `w`, so the pointer is compared but not followed until the map
      // confirms it.
      std::lock_guard lock(MapLock());
      auto it = Permanent().find(hwnd);
      still = it != Permanent().end() && it->second == w;
    }
    if (still) {
      w->Detach();
      w->PostNcDestroy();
    }
  }
  t_current = saved;
  return r;
}

}  // namespace

// ---- The window procedure ------------------------------------------------------------------

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w && t_creating.wnd) {
    Creating c = t_creating;
    // Cleared before any handler runs: a window created from within one must not claim the same
    // object, and CreateEx reads the cleared slot as proof that the object was picked up.
    t_creating = Creating{};
    if (c.wnd->Attach(hwnd)) {
      w = c.wnd;
      // Must precede PreSubclassWindow and the dispatch below, because a default call made from
      // either goes through this pointer.
      CWndAccess::Super(w) = c.super;
      w->PreSubclassWindow();
    }
  }
  if (!w) {
    // A window without an object still has to work: one of class "Afx:Edit" goes to Edit's own
    // procedure, and one of the library's own classes goes to the system default.
    WNDPROC original = OriginalProcOf(hwnd);
    return original ? CallWindowProcW(original, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
  }
  return CallWithState(w, hwnd, msg, wp, lp);
}

// Builds the class name from the style and the three handles, so equal arguments share one class.
// CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW is 8 + 2 + 1, which makes the name start with "Afx:b:".
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Afx:%x:%zx:%zx:%zx", classStyle, std::size_t(platform::HandleValue(cursor)),
                std::size_t(platform::HandleValue(background)), std::size_t(platform::HandleValue(icon)));
  std::u16string name = platform::Utf8ToUtf16(buf);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(nullptr, name.c_str(), &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
  }
  std::lock_guard lock(ClassLock());
  // The set keeps one copy of each name and does not move its elements, so the pointer outlives
  // the local string and repeated calls return the same one.
  return Classes().names.insert(name).first->c_str();
}

// ---- Objects and handles --------------------------------------------------------------------

CWnd::~CWnd() {
  // A temporary wrapper does not own its window and leaves it alone; a permanent object takes its
  // window down with it.
  if (temporary_ || !m_hWnd) return;
  // By now the derived parts are gone, so messages sent during this destruction reach CWnd's own
  // map and virtuals. A class that needs its handlers for WM_DESTROY must destroy the window
  // before its destructor gets this far.
  if (FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard lock(MapLock());
  auto it = Permanent().find(hwnd);
  return it == Permanent().end() ? nullptr : it->second;
}

// Prefers the permanent object and otherwise makes, or reuses, this thread's temporary wrapper. A
// wrapper lasts until DeleteTempObjects, so store the handle rather than this pointer.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hwnd)) return p;
  auto& temps = platform::mfc::Temps().windows;
  auto& slot = temps[hwnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->temporary_ = true;
  }
  // Set on each call, because DestroyWindow on a temporary wrapper clears its handle while the
  // wrapper stays in the map.
  slot->m_hWnd = hwnd;
  return slot.get();
}

void CWnd::DeleteTempMap() { platform::mfc::DeleteTempObjects(); }

// Keeps the pairing one to one: it fails if this object already has a window or the window already
// has a permanent object. The handle is stored after the map accepts the entry, so a failed call
// changes nothing.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd || temporary_ || !::IsWindow(hwnd)) return FALSE;
  std::lock_guard lock(MapLock());
  auto [it, added] = Permanent().emplace(hwnd, this);
  if (!added) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (!h) return nullptr;
  if (!temporary_) {
    std::lock_guard lock(MapLock());
    auto it = Permanent().find(h);
    // Erases the entry only if it names this object, so another object's claim to the same handle
    // survives.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// Attaches to an existing window and puts AfxWndProc in front of its procedure. PreSubclassWindow
// runs while the old procedure is still installed, so it can inspect the window but messages do
// not yet reach this object through a foreign procedure.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // If the window already ran AfxWndProc, storing that as the next procedure would make
  // DefWindowProc call back into this object without end. The superclass's original is used
  // instead, or null for the system default.
  m_pfnSuper = old == &AfxWndProc ? OriginalProcOf(hwnd) : old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND child = ::GetDlgItem(parent->m_hWnd, int(id));
  return child ? SubclassWindow(child) : FALSE;
}

// Gives the window back alive. With no stored procedure the window keeps the one it has, and the
// object is merely detached.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// ---- Creation and destruction ---------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = DefaultClass();
  return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  // A RECT holds edges while creation wants sizes: left 10 and right 110 give width 100. The child
  // id travels in the menu parameter.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(UINT_PTR(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(UINT_PTR(id)), param);
}

// Creates the window and binds it to this object through t_creating and AfxWndProc. It fails at
// once if the object already has a window. The failure paths after that call PostNcDestroy, so a
// class that deletes itself there is gone when FALSE comes back.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (m_hWnd || temporary_) return FALSE;
  // CREATESTRUCT lists height before width and y before x, the reverse of this function's
  // parameters.
  CREATESTRUCT cs{param, nullptr, idOrMenu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  WNDPROC super = nullptr;
  LPCWSTR cls = ResolveClass(cs.lpszClass, &super);
  if (!cls) {
    PostNcDestroy();
    return FALSE;
  }
  // Creation can nest: a handler of one window may create another on the same thread. The outer
  // state is put back afterwards.
  Creating saved = t_creating;
  t_creating = Creating{this, super};
  HWND h = ::CreateWindowExW(cs.dwExStyle, cls, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Only the pointer value is compared, which is valid even if the object has been deleted during
  // the call.
  bool unclaimed = t_creating.wnd == this;
  t_creating = saved;
  // Never attached (the class failed before its first message): the
  // object still gets its clean-up call. `this` may be gone otherwise.
  if (unclaimed) PostNcDestroy();
  return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
  HWND h = m_hWnd;
  if (!h) return FALSE;
  // Worked out before the call, because afterwards the map no longer tells a permanent object from
  // a temporary one.
  bool permanent = FromHandlePermanent(h) == this;
  BOOL ok = ::DestroyWindow(h);
  // A permanent object was detached by WM_NCDESTROY and may be deleted.
  if (!permanent) m_hWnd = nullptr;
  return ok;
}

// ---- Routing ---------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wp, lp, &result)) result = DefWindowProc(message, wp, lp);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wp, LPARAM lp) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wp, lp);
  return ::DefWindowProcW(m_hWnd, message, wp, lp);
}

// Replays the message as it arrived, so changes a handler made to its own arguments have no
// effect. It is meaningful only while a message is being dispatched on this thread.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }

// Time and position are filled in on request, since CallWithState leaves them zero. The pointer
// refers to per-thread storage that the next dispatched message overwrites.
const MSG* CWnd::GetCurrentMessage() {
  t_current.time = DWORD(GetMessageTime());
  DWORD pos = GetMessagePos();
  // The packed position holds signed 16-bit values: 0xFFF6 must become -10, not 65526, for points
  // left of or above the primary monitor.
  t_current.pt = POINT{SHORT(LOWORD(pos)), SHORT(HIWORD(pos))};
  return &t_current;
}

// Splits off commands and notifications, which are matched by id and code in OnCmdMsg, and
// searches the maps by message number for the rest. The return value says whether a handler took
// the message; its answer goes to *result.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  if (message == WM_COMMAND) {
    if (!OnCommand(wp, lp)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    LRESULT r = 0;
    if (!hdr || !hdr->hwndFrom || !OnNotify(wp, lp, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  // One WM_CTLCOLOR entry serves the whole range of colour messages. The type is the distance from
  // the first: WM_CTLCOLORSTATIC, 0x138, less 0x132 gives 6.
  bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  AFX_CTLCOLOR cc{reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp), message - WM_CTLCOLORMSGBOX};
  // Goes from the most derived class to its bases, so a derived entry hides a base entry for the
  // same message. A handler that reports FALSE lets the search continue.
  for (const MessageMap* map = &GetMessageMap(); map; map = map->Base()) {
    for (const auto& e : map->Entries()) {
      if (e.command) continue;
      // A registered message gets its number at run time, so the entry points to a variable that
      // is read at each dispatch.
      UINT key = e.variable ? *e.variable : e.message;
      if (e.variable && key == 0) continue;  // not registered yet
      WPARAM w = wp;
      LPARAM l = lp;
      if (key != message) {
        if (!ctlColor || key != WM_CTLCOLOR) continue;
        w = 0;
        // The handler expects the control, device context and type in one struct. It lives on this
        // stack frame, so it must not be kept after the handler returns.
        l = reinterpret_cast<LPARAM>(&cc);
      }
      LRESULT r = 0;
      // The handler may delete this object (PostNcDestroy); nothing of it
      // is touched afterwards.
      if (e.invoke(this, w, l, &r)) {
        *result = r;
        return TRUE;
      }
    }
  }
  return FALSE;
}

// Gives a control's own object the first chance at its notification, then routes by id and code.
// Menu and accelerator commands have no control handle, so they go straight to routing.
BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp) {
  UINT id = LOWORD(wp);
  HWND control = reinterpret_cast<HWND>(lp);
  int code = HIWORD(wp);
  if (!control) {
    code = CN_COMMAND;  // menus and accelerators
  } else {
    if (ReflectTo(control, WM_COMMAND, wp, lp, nullptr)) return TRUE;  // the control took it
    // A control without an id cannot be told apart by the map, so its message is left to the
    // default.
    if (id == 0) return FALSE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  if (!hdr) return FALSE;
  HWND control = hdr->hwndFrom;
  // The id comes from the sending window rather than from wParam, and is cut to 16 bits.
  UINT id = UINT(WORD(::GetDlgCtrlID(control)));
  if (ReflectTo(control, WM_NOTIFY, wp, lp, result)) return TRUE;
  AFX_NOTIFY n{result, hdr};
  // Packs the message into the high word and the code into the low word: NM_CLICK, -2, becomes
  // 0x004EFFFE. OnCmdMsg takes the two apart again.
  return OnCmdMsg(id, int(MAKELONG(WORD(hdr->code), WORD(WM_NOTIFY))), &n, nullptr);
}

// Searches the command entries, derived class first. A zero high word in nCode stands for
// WM_COMMAND, which lets plain command codes be passed without packing.
BOOL CWnd::OnCmdMsg(UINT id, int nCode, void* pExtra, void*) {
  UINT mapMessage = HIWORD(UINT(nCode)) ? HIWORD(UINT(nCode)) : WM_COMMAND;
  WORD code = LOWORD(UINT(nCode));
  bool notify = mapMessage == WM_NOTIFY || mapMessage == WM_REFLECT_BASE + WM_NOTIFY;
  auto* n = static_cast<AFX_NOTIFY*>(pExtra);
  if (notify && (!n || !n->pNMHDR)) return FALSE;
  for (const MessageMap* map = &GetMessageMap(); map; map = map->Base()) {
    for (const auto& e : map->Entries()) {
      // Both codes are compared as 16-bit values, because notification codes are negative and the
      // packing kept just their low word: -2 matches as 0xFFFE.
      if (!e.command || e.message != mapMessage || WORD(e.code) != code) continue;
      // The id range includes both ends; a single-id entry has them equal.
      if (!e.anyId && (id < e.idFirst || id > e.idLast)) continue;
      LRESULT scratch = 0;
      LRESULT* res = notify && n->pResult ? n->pResult : &scratch;
      WPARAM wp = notify ? WPARAM(id) : MAKEWPARAM(WORD(id), code);
      LPARAM lp = notify ? reinterpret_cast<LPARAM>(n->pNMHDR) : 0;
      if (e.invoke(this, wp, lp, res)) return TRUE;
    }
  }
  return FALSE;
}

// The hook a control class overrides to see what its parent received on its behalf. Returning TRUE
// keeps the parent from handling it.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
  return ReflectChildNotify(message, wp, lp, result);
}

// Looks up the parent's message in the control's own map with WM_REFLECT_BASE added, so an entry
// for a reflected message cannot be confused with one for a message sent to the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wp, lp, result);
    case WM_COMMAND:
      // The control's id does not matter in its own map, so 0 is passed; a reflected entry must
      // therefore accept any id or have 0 in its range.
      if (CWnd::OnCmdMsg(0, int(MAKELONG(HIWORD(wp), WORD(WM_REFLECT_BASE + WM_COMMAND))), nullptr, nullptr)) {
        *result = 1;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!hdr) return FALSE;
      AFX_NOTIFY n{result, hdr};
      return CWnd::OnCmdMsg(0, int(MAKELONG(WORD(hdr->code), WORD(WM_REFLECT_BASE + WM_NOTIFY))), &n, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        AFX_CTLCOLOR cc{m_hWnd, reinterpret_cast<HDC>(wp), message - WM_CTLCOLORMSGBOX};
        // A control answering with no brush leaves the colours to its parent.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&cc), result) &&
               *result != 0;
      }
      return FALSE;
  }
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
  CWnd* w = FromHandlePermanent(child);
  return w ? w->SendChildNotifyLastMsg(result) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
  return OnChildNotify(t_current.message, t_current.wParam, t_current.lParam, result);
}

// Offers a queued message to the permanent objects from its target window up through the parents.
// `stop` is tested after its own turn, so it is included; the first TRUE ends the walk.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  if (!msg) return FALSE;
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandlePermanent(h)) {
      if (w->PreTranslateMessage(msg)) return TRUE;
    }
    if (h == stop) break;
  }
  return FALSE;
}

const MessageMap& CWnd::GetThisMessageMap() {
  using namespace platform::mfc;
  // Built on first use and shared by all windows. The null base ends the search, so this is the
  // last map that OnWndMsg and OnCmdMsg look at.
  static const MessageMap map(nullptr, {
      On<WM_NCDESTROY>(&CWnd::OnNcDestroy),
      On<WM_CTLCOLOR>(&CWnd::OnCtlColor),
      On<WM_DRAWITEM>(&CWnd::OnDrawItem),
      On<WM_MEASUREITEM>(&CWnd::OnMeasureItem),
      On<WM_HSCROLL>(&CWnd::OnHScroll),
      On<WM_VSCROLL>(&CWnd::OnVScroll),
      On<WM_PARENTNOTIFY>(&CWnd::OnParentNotify),
      On<WM_DELETEITEM>(&CWnd::OnDeleteItem),
  });
  return map;
}

// ---- Default handlers that do more than Default() ---------------------------------------------

void CWnd::OnNcDestroy() {
  platform::mfc::detail::MainWindowDestroyed(this);
  // The procedure is compared after Default(): if it changed meanwhile, the new one is left in
  // place instead of being overwritten with the stored one.
  auto proc = ::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC);
  Default();
  if (::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) == proc && m_pfnSuper)
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  // Must follow Default() and the restore above, both of which still use m_hWnd.
  Detach();
  PostNcDestroy();  // may delete this
}

// The control may choose its own colours first; without a brush from it, the default decides.
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  LRESULT r = 0;
  if (control && dc &&
      ReflectTo(control->m_hWnd, WM_CTLCOLORMSGBOX + ctlType, reinterpret_cast<WPARAM>(dc->m_hDC),
                reinterpret_cast<LPARAM>(control->m_hWnd), &r))
    return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU) {
    // For a menu item, hwndItem carries the menu's handle instead of a window's.
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) {
      menu->DrawItem(dis);
      return;
    }
  }
  if (dis && dis->CtlType != ODT_MENU &&
      ReflectTo(dis->hwndItem, WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(dis), nullptr))
    return;
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis && mis->CtlType == ODT_MENU) {
    // The measuring struct has no handle for its menu or control. The menu comes from the menu
    // code's current state, and a control is looked up by its id below.
    if (CMenu* menu = CMenu::FromHandlePermanent(platform::menu::MeasuringMenu())) {
      menu->MeasureItem(mis);
      return;
    }
  }
  if (mis && mis->CtlType != ODT_MENU &&
      ReflectTo(::GetDlgItem(m_hWnd, int(mis->CtlID)), WM_MEASUREITEM, WPARAM(id), reinterpret_cast<LPARAM>(mis),
                nullptr))
    return;
  Default();
}

void CWnd::OnDeleteItem(int id, LPDELETEITEMSTRUCT dis) {
  if (dis && ReflectTo(dis->hwndItem, WM_DELETEITEM, WPARAM(id), reinterpret_cast<LPARAM>(dis), nullptr)) return;
  Default();
}

void CWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // Packs the message again as it was sent: code 5 at position 300 gives 0x012C0005. A window's
  // own scroll bars have no bar object, so they go to the default.
  if (bar && ReflectTo(bar->m_hWnd, WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                       reinterpret_cast<LPARAM>(bar->m_hWnd), nullptr))
    return;
  Default();
}

void CWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar && ReflectTo(bar->m_hWnd, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                       reinterpret_cast<LPARAM>(bar->m_hWnd), nullptr))
    return;
  Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lp) {
  UINT event = LOWORD(message);
  // Only these two events carry a child handle in lp; for mouse events it holds coordinates and
  // must not be read as a window.
  if (event == WM_CREATE || event == WM_DESTROY) {
    HWND child = reinterpret_cast<HWND>(lp);
    // Reuses the original wParam when this is the message being dispatched, and rebuilds it from
    // the child's id when the handler was called directly.
    WPARAM wp = (t_current.message == WM_PARENTNOTIFY && t_current.lParam == lp)
                    ? t_current.wParam
                    : MAKEWPARAM(WORD(event), WORD(::GetDlgCtrlID(child)));
    if (ReflectTo(child, WM_PARENTNOTIFY, wp, lp, nullptr)) return;
  }
  Default();
}

// ---- Wrappers ------------------------------------------------------------------------------------

BOOL CWnd::ModifyStyleOf(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
  if (!::IsWindow(hwnd)) return FALSE;
  DWORD style = DWORD(::GetWindowLongPtrW(hwnd, index));
  // Removal comes before addition, so a bit named in both ends up set. Style 6 with remove 2 and
  // add 8 gives 12. An unchanged style returns FALSE and skips the repositioning.
  DWORD changed = (style & ~remove) | add;
  if (style == changed) return FALSE;
  ::SetWindowLongPtrW(hwnd, index, LONG_PTR(changed));
  if (swpFlags)
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

CWnd* CWnd::GetOwner() const {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner ? FromHandle(owner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!::IsWindow(m_hWnd)) return nullptr;
  HWND h = m_hWnd;
  for (;;) {
    // A child climbs to its parent and any other window to its owner, so from a control in an
    // owned dialog the walk ends at the window that owns the dialog.
    HWND up = (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : ::GetWindow(h, GW_OWNER);
    if (!up) break;
    h = up;
  }
  return FromHandle(h);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!::IsWindow(m_hWnd)) return;
  RECT self{};
  ::GetWindowRect(m_hWnd, &self);
  RECT area{};
  // A child is positioned in its parent's client coordinates and any other window in screen
  // coordinates, so `area` has to be in the matching system before the sums below.
  bool child = GetStyle() & WS_CHILD;
  HWND center = alternateOwner ? alternateOwner->m_hWnd : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  if (child) {
    ::GetClientRect(::GetParent(m_hWnd), &area);
    if (center && center != ::GetParent(m_hWnd)) {
      ::GetWindowRect(center, &area);
      ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&area), 2);
    }
  } else if (center) {
    ::GetWindowRect(center, &area);
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  int w = self.right - self.left, h = self.bottom - self.top;
  // The midpoint less half the size: an area from 0 to 1000 and a width of 200 give x = 400. A
  // window larger than the area gets a position before its start.
  int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // One extra character leaves room for the terminator; the later resize cuts it off, along with
  // anything the call did not fill.
  std::u16string buf(std::size_t(n) + 1, u'\0');
  int got = n > 0 ? ::GetWindowTextW(m_hWnd, buf.data(), n + 1) : 0;
  buf.resize(std::size_t(got > 0 ? got : 0));
  text = CString(std::move(buf));
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL deep) const {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    ::SendMessageW(c, msg, wp, lp);
    // The child has already received the message itself, so the recursion only has to reach its
    // descendants.
    if (deep && ::GetWindow(c, GW_CHILD)) FromHandle(c)->SendMessageToDescendants(msg, wp, lp, TRUE);
  }
}

// These calls return windows through FromHandle: the result is null when there is no such window,
// and it may be a temporary wrapper that DeleteTempObjects frees.
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

namespace platform::mfc {
CScrollBar* ScrollBarFromHandle(HWND h) {
  if (!h) return nullptr;
  // A window may be attached to an object of some other class, which cannot be handed out as a
  // scroll bar; it then gets a temporary CScrollBar alongside that object.
  if (auto* sb = dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(h))) return sb;
  auto& slot = Temps().scrollBars[h];
  if (!slot) {
    slot = std::make_unique<CScrollBar>();
    CWndAccess::Temporary(slot.get()) = true;
  }
  slot->m_hWnd = h;
  return slot.get();
}
}  // namespace platform::mfc
