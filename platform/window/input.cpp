// Input routing: the pointer (hit testing, capture, activation by click,
// double clicks, hover and leave), the keyboard (focus, key state) and the
// capture/focus/activation calls.
//
// Input arrives on the thread running the message loop. The window under
// the pointer is found as the platform does it: top-level windows from the
// top of the z-order, then their visible children, each asked WM_NCHITTEST;
// HTTRANSPARENT passes the point on to what lies beneath. The resulting
// messages are posted, so they keep their order with other input.
//
// Index:
//   Key state
//   Hit testing
//   Hover and leave
//   Mouse delivery
//   Activation and focus (shared with the calls below)
//   Win32 calls
#include <algorithm>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/paint/surface.h"
#include "platform/window/input.h"
#include "platform/window/internal.h"
#include "platform/window/window.h"

namespace platform::window {

void CaretForgetWindow(HWND hwnd);  // caret.cpp
void ActivateWindow(HWND nw, bool click, bool announceApp);

namespace {

struct Tracking {
  HWND hwnd = nullptr;
  DWORD flags = 0;  // TME_HOVER | TME_LEAVE | TME_NONCLIENT
  UINT hoverTime = 0;
  POINT anchor{};   // where the pointer rested when the hover time started
  UINT_PTR timer = 0;
};

struct LastClick {
  HWND hwnd = nullptr;
  int button = -1;
  std::uint64_t time = 0;
  POINT pt{};
};

struct State {
  POINT pos{};
  bool posKnown = false;
  KeyStates keys{};     // live, as the input came (GetAsyncKeyState)
  KeyStates threadKeys{};  // as of the input message last retrieved (GetKeyState)
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  // What the pointer was over at the last mouse event.
  HWND hitWindow = nullptr;
  LRESULT hitCode = HTNOWHERE;
  Tracking track;
  LastClick click;
  UINT doubleClickTime = 500;
};

State& S() {
  static State* s = new State;  // outlives static destructors of users
  return *s;
}

bool Mine(HWND h) { return Find(h) && ThreadOf(h) == std::this_thread::get_id(); }
HWND Live(HWND h) { return Find(h) ? h : nullptr; }
std::uint64_t Now() { return backend::Current().Now(); }

// ---- Key state --------------------------------------------------------------------------

bool IsDown(int vk) { return (S().keys[vk & 0xFF] & 0x80) != 0; }

void SetKey(int vk, bool down) {
  BYTE& k = S().keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // every press flips the toggle bit
    k |= 0x80;
  } else {
    k &= BYTE(~0x80);
  }
}

// Left/right keys also drive the generic key, and the generic one stands for the left.
int UpdateKey(int vk, bool down) {
  struct Pair { int generic, left, right; };
  static constexpr Pair kPairs[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                    {VK_MENU, VK_LMENU, VK_RMENU}};
  for (const Pair& p : kPairs) {
    if (vk == p.generic || vk == p.left || vk == p.right) {
      SetKey(vk == p.generic ? p.left : vk, down);
      SetKey(p.generic, IsDown(p.left) || IsDown(p.right));
      return p.generic;
    }
  }
  SetKey(vk, down);
  return vk;
}

WPARAM MouseKeyFlags() {
  WPARAM mk = 0;
  if (IsDown(VK_LBUTTON)) mk |= MK_LBUTTON;
  if (IsDown(VK_RBUTTON)) mk |= MK_RBUTTON;
  if (IsDown(VK_MBUTTON)) mk |= MK_MBUTTON;
  if (IsDown(VK_SHIFT)) mk |= MK_SHIFT;
  if (IsDown(VK_CONTROL)) mk |= MK_CONTROL;
  return mk;
}

// Scan codes of the standard keyboard (set 1); bit 8 marks extended keys.
UINT ScanOf(int vk) {
  constexpr UINT E = 0x100;
  if (vk >= 'A' && vk <= 'Z') {
    static constexpr BYTE kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return kLetters[vk - 'A'];
  }
  if (vk >= '1' && vk <= '9') return UINT(0x02 + (vk - '1'));
  if (vk == '0') return 0x0B;
  if (vk >= VK_F1 && vk <= VK_F10) return UINT(0x3B + (vk - VK_F1));
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case 0xDB: return 0x1A;  // VK_OEM_4 '['
    case 0xDD: return 0x1B;  // VK_OEM_6 ']'
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: case VK_LCONTROL: return 0x1D;
    case VK_RCONTROL: return 0x1D | E;
    case VK_OEM_1: return 0x27;
    case 0xDE: return 0x28;  // VK_OEM_7 quote
    case VK_OEM_3: return 0x29;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case 0xDC: return 0x2B;  // VK_OEM_5 backslash
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_RSHIFT: return 0x36;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU: case VK_LMENU: return 0x38;
    case VK_RMENU: return 0x38 | E;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_NUMLOCK: return 0x45 | E;
    case VK_SCROLL: return 0x46;
    case VK_NUMPAD0 + 7: return 0x47;
    case VK_NUMPAD0 + 8: return 0x48;
    case VK_NUMPAD0 + 9: return 0x49;
    case VK_SUBTRACT: return 0x4A;
    case VK_NUMPAD0 + 4: return 0x4B;
    case VK_NUMPAD0 + 5: return 0x4C;
    case VK_NUMPAD0 + 6: return 0x4D;
    case VK_ADD: return 0x4E;
    case VK_NUMPAD0 + 1: return 0x4F;
    case VK_NUMPAD0 + 2: return 0x50;
    case VK_NUMPAD0 + 3: return 0x51;
    case VK_NUMPAD0: return 0x52;
    case VK_DECIMAL: return 0x53;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_HOME: return 0x47 | E;
    case VK_UP: return 0x48 | E;
    case VK_PRIOR: return 0x49 | E;
    case VK_LEFT: return 0x4B | E;
    case VK_RIGHT: return 0x4D | E;
    case VK_END: return 0x4F | E;
    case VK_DOWN: return 0x50 | E;
    case VK_NEXT: return 0x51 | E;
    case VK_INSERT: return 0x52 | E;
    case VK_DELETE: return 0x53 | E;
    case VK_DIVIDE: return 0x35 | E;
    case VK_LWIN: return 0x5B | E;
    case VK_RWIN: return 0x5C | E;
    case VK_APPS: return 0x5D | E;
    default: return 0;
  }
}

// ---- Hit testing --------------------------------------------------------------------------

struct Hit {
  HWND hwnd = nullptr;
  LRESULT code = HTNOWHERE;
};

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

bool InShape(Record* r, POINT screen, POINT origin) {
  POINT local{screen.x - origin.x, screen.y - origin.y};
  RECT whole{0, 0, Width(r->rect), Height(r->rect)};
  if (!PtInRect(&whole, local)) return false;
  if (r->windowRgn) {
    const cairo_region_t* rg = platform::paint::RegionData(r->windowRgn);
    if (rg && !cairo_region_contains_point(rg, local.x, local.y)) return false;
  }
  return true;
}

enum class Found { None, Hit, Blocked };

// Searches `list` (top of the z-order first); `base` is the screen position
// of the coordinate space the windows' rectangles are in. A disabled child
// blocks the search: the point then belongs to its parent.
Found Search(const std::vector<HWND>& list, POINT base, POINT screen, Hit& hit) {
  const auto me = std::this_thread::get_id();
  for (HWND h : list) {
    if (ThreadOf(h) != me) continue;
    Record* r = Find(h);
    if (!r || !r->visible) continue;
    POINT origin{base.x + r->rect.left, base.y + r->rect.top};
    if (!InShape(r, screen, origin)) continue;
    const bool top = !(r->style & WS_CHILD);
    if (top && (r->exstyle & WS_EX_LAYERED) && (r->exstyle & WS_EX_TRANSPARENT)) continue;
    if (!r->enabled) {
      if (!top) return Found::Blocked;
      hit = Hit{h, HTERROR};
      return Found::Hit;
    }
    RECT client{origin.x + r->client.left, origin.y + r->client.top, origin.x + r->client.right,
                origin.y + r->client.bottom};
    if (PtInRect(&client, screen) && !r->children.empty()) {
      std::vector<HWND> kids = r->children;  // hit testing sends messages
      if (Search(kids, POINT{client.left, client.top}, screen, hit) == Found::Hit) return Found::Hit;
      if (!Find(h)) continue;
    }
    LRESULT code = SendMessageW(h, WM_NCHITTEST, 0, MakePointLParam(screen.x, screen.y));
    if (!Find(h) || code == HTTRANSPARENT) continue;
    hit = Hit{h, code};
    return Found::Hit;
  }
  return Found::None;
}

Hit HitTest(POINT screen) {
  std::vector<HWND> tops = TopLevelsBottomToTop();
  std::reverse(tops.begin(), tops.end());
  Hit hit;
  if (Search(tops, POINT{0, 0}, screen, hit) != Found::Hit) return Hit{};
  return hit;
}

POINT ToClient(HWND h, POINT screen) {
  POINT p = screen;
  ScreenToClient(h, &p);
  return p;
}

// Whether the pointer at `screen` is over the part of `h` a tracking
// request names (the client area, or with `nc` the rest of the window).
// Under capture no window is asked, so this is plain geometry.
bool OverTrackedArea(HWND h, bool nc, POINT screen) {
  State& s = S();
  if (Live(s.capture)) {
    RECT wr{}, cr{};
    if (!IsWindowVisible(h) || !GetWindowRect(h, &wr) || !GetClientRect(h, &cr)) return false;
    POINT c = ToClient(h, screen);
    bool inClient = PtInRect(&cr, c) != 0;
    return nc ? (PtInRect(&wr, screen) && !inClient) : inClient;
  }
  if (s.hitWindow != h) return false;
  return nc ? s.hitCode != HTCLIENT : s.hitCode == HTCLIENT;
}

// ---- Hover and leave ----------------------------------------------------------------------

UINT HoverSize(UINT action) {
  UINT v = 0;
  if (!SystemParametersInfoW(action, 0, &v, 0) || v == 0) v = 4;
  return v;
}

void StopHoverTimer() {
  Tracking& t = S().track;
  if (t.timer) KillTimer(nullptr, t.timer);
  t.timer = 0;
}

void EndTracking() {
  StopHoverTimer();
  S().track = Tracking{};
}

void HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  State& s = S();
  Tracking& t = s.track;
  if (id != t.timer) {
    KillTimer(nullptr, id);
    return;
  }
  StopHoverTimer();
  if (!Live(t.hwnd) || !(t.flags & TME_HOVER)) return;
  const bool nc = (t.flags & TME_NONCLIENT) != 0;
  HWND h = t.hwnd;
  t.flags &= ~TME_HOVER;
  if (!(t.flags & TME_LEAVE)) t = Tracking{};
  if (!OverTrackedArea(h, nc, s.pos)) return;
  if (nc) {
    PostMessageW(h, WM_NCMOUSEHOVER, WPARAM(s.hitCode), MakePointLParam(s.pos.x, s.pos.y));
  } else {
    POINT c = ToClient(h, s.pos);
    PostMessageW(h, WM_MOUSEHOVER, MouseKeyFlags(), MakePointLParam(c.x, c.y));
  }
}

void StartHoverTimer() {
  Tracking& t = S().track;
  StopHoverTimer();
  t.anchor = S().pos;
  t.timer = SetTimer(nullptr, 0, std::max<UINT>(t.hoverTime, 1), HoverTimerProc);
}

// After the pointer moved (or what it is over changed): leave when it is no
// longer over the tracked part, restart the hover time when it left the
// hover rectangle.
void UpdateTracking() {
  State& s = S();
  Tracking& t = s.track;
  if (!t.hwnd) return;
  if (!Live(t.hwnd)) {
    EndTracking();
    return;
  }
  const bool nc = (t.flags & TME_NONCLIENT) != 0;
  if (!OverTrackedArea(t.hwnd, nc, s.pos)) {
    HWND h = t.hwnd;
    const bool leave = (t.flags & TME_LEAVE) != 0;
    EndTracking();
    if (leave) PostMessageW(h, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return;
  }
  if (t.flags & TME_HOVER) {
    const LONG hw = LONG(HoverSize(SPI_GETMOUSEHOVERWIDTH)) / 2;
    const LONG hh = LONG(HoverSize(SPI_GETMOUSEHOVERHEIGHT)) / 2;
    if (std::abs(s.pos.x - t.anchor.x) > hw || std::abs(s.pos.y - t.anchor.y) > hh) StartHoverTimer();
  }
}

// ---- Mouse delivery -----------------------------------------------------------------------

struct ButtonMsgs {
  UINT down, up, dbl, ncDown, ncUp, ncDbl;
  int vk;
};

const ButtonMsgs& MsgsOf(Button b) {
  static constexpr ButtonMsgs kLeft{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0x00A1, 0x00A2, 0x00A3,
                                    VK_LBUTTON};
  static constexpr ButtonMsgs kRight{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0x00A4, 0x00A5, 0x00A6,
                                     VK_RBUTTON};
  static constexpr ButtonMsgs kMiddle{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0x00A7, 0x00A8, 0x00A9,
                                      VK_MBUTTON};
  switch (b) {
    case Button::Right: return kRight;
    case Button::Middle: return kMiddle;
    default: return kLeft;
  }
}

// The window that gets the pointer's message and with which hit code.
Hit Target(POINT screen) {
  State& s = S();
  if (HWND cap = Live(s.capture)) return Hit{cap, HTCLIENT};
  Hit hit = HitTest(screen);
  s.hitWindow = hit.hwnd;
  s.hitCode = hit.code;
  return hit;
}

void PostInput(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  PostInputMessage(hwnd, msg, wp, lp, S().keys, S().pos);
}

void PostMouse(const Hit& hit, UINT clientMsg, UINT ncMsg, POINT screen) {
  if (hit.code == HTCLIENT) {
    POINT c = ToClient(hit.hwnd, screen);
    PostInput(hit.hwnd, clientMsg, MouseKeyFlags(), MakePointLParam(c.x, c.y));
  } else {
    PostInput(hit.hwnd, ncMsg, WPARAM(hit.code), MakePointLParam(screen.x, screen.y));
  }
}

// A button or key event no window receives still changes the key state the
// thread sees, in its turn.
void PostStateOnly() { PostInput(nullptr, 0, 0, 0); }

void SendSetCursor(const Hit& hit, UINT mouseMsg) {
  SendMessageW(hit.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.hwnd),
               MAKELPARAM(WORD(hit.code), WORD(mouseMsg)));
}

void RouteMove(POINT screen) {
  State& s = S();
  s.pos = screen;
  s.posKnown = true;
  const bool captured = Live(s.capture) != nullptr;
  Hit hit = Target(screen);
  UpdateTracking();
  if (!hit.hwnd) return;
  if (!captured) {
    SendSetCursor(hit, WM_MOUSEMOVE);
    if (!Find(hit.hwnd)) return;
  }
  if (hit.code == HTERROR) return;
  PostMouse(hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE, screen);
}

bool IsDoubleClick(HWND target, int button, POINT screen, bool allowed) {
  State& s = S();
  LastClick& c = s.click;
  const std::uint64_t now = Now();
  int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
  if (cx <= 0) cx = 4;
  if (cy <= 0) cy = 4;
  // The second press must land in the double-click rectangle centred on the first.
  const bool dbl = allowed && c.hwnd == target && c.button == button && now >= c.time &&
                   now - c.time <= s.doubleClickTime && std::abs(screen.x - c.pt.x) <= cx / 2 &&
                   std::abs(screen.y - c.pt.y) <= cy / 2;
  if (dbl) {
    c = LastClick{};  // a third press starts a new pair
  } else {
    c = LastClick{target, button, now, screen};
  }
  return dbl;
}

// A press on a window whose top-level is not active activates it, unless
// the window declines (WM_MOUSEACTIVATE) or the top-level never activates.
// Returns true when the press is to be eaten.
bool MouseActivate(const Hit& hit, UINT mouseMsg) {
  HWND top = GetAncestor(hit.hwnd, GA_ROOT);
  if (!top) top = hit.hwnd;
  if (top == Live(S().active)) return false;
  Record* tr = Find(top);
  if (!tr || (tr->exstyle & WS_EX_NOACTIVATE)) return false;
  LRESULT ma = SendMessageW(hit.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                            MAKELPARAM(WORD(hit.code), WORD(mouseMsg)));
  if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT && Find(top)) {
    ActivateWindow(top, true, true);
  }
  return ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
}

}  // namespace

// ---- Activation and focus (shared with the calls below) ----------------------------------------

// WM_ACTIVATEAPP goes to every top-level window of the thread, `first`
// before the others: a drop-down list hears that the application lost
// activation although it was never the active window.
static void AnnounceApp(HWND first, bool active) {
  std::vector<HWND> tops;
  if (Find(first)) tops.push_back(first);
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        auto* v = reinterpret_cast<std::vector<HWND>*>(lp);
        if (v->empty() || v->front() != h) v->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tops));
  for (HWND h : tops)
    if (Find(h)) SendMessageW(h, WM_ACTIVATEAPP, WPARAM(active), 0);
}

// Moves activation to `nw` (a top-level window or null). `announceApp`
// sends WM_ACTIVATEAPP when the application gains or loses activation.
void ActivateWindow(HWND nw, bool click, bool announceApp) {
  State& s = S();
  HWND old = Live(s.active);
  if (old == nw) return;
  s.active = nw;
  if (old) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    if (Find(old)) {
      SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WORD(WA_INACTIVE), WORD(IsIconic(old) ? 1 : 0)),
                   reinterpret_cast<LPARAM>(nw));
    }
    if (!nw && announceApp) AnnounceApp(old, false);
  }
  if (s.active != nw) return;  // a handler moved the activation meanwhile
  if (!nw) {
    if (Live(s.focus)) SetFocus(nullptr);
    return;
  }
  if (!Find(nw)) {
    s.active = nullptr;
    return;
  }
  // Already at the top of its band (just shown there, say): no z-order change to announce.
  HWND above = GetWindow(nw, GW_HWNDPREV);
  const bool topmost = GetWindowLongW(nw, GWL_EXSTYLE) & WS_EX_TOPMOST;
  if (above && (topmost || !(GetWindowLongW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)))
    SetWindowPos(nw, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!old && announceApp) AnnounceApp(nw, true);
  if (Find(nw)) SendMessageW(nw, WM_NCACTIVATE, TRUE, 0);
  if (Find(nw)) {
    SendMessageW(nw, WM_ACTIVATE,
                 MAKEWPARAM(WORD(click ? WA_CLICKACTIVE : WA_ACTIVE), WORD(IsIconic(nw) ? 1 : 0)),
                 reinterpret_cast<LPARAM>(old));
  }
  // The keyboard follows the activation into the window, as the default
  // WM_ACTIVATE handling does, unless a handler already put it inside.
  if (s.active == nw && Find(nw) && !IsIconic(nw)) {
    HWND f = Live(s.focus);
    if (f != nw && !(f && IsChild(nw, f))) SetFocus(nw);
  }
}

void InputMouseMove(POINT screen) {
  State& s = S();
  if (s.posKnown && s.pos.x == screen.x && s.pos.y == screen.y) return;
  RouteMove(screen);
}

void InputMouseButton(POINT screen, Button button, bool down) {
  State& s = S();
  if (!s.posKnown || s.pos.x != screen.x || s.pos.y != screen.y) RouteMove(screen);
  const ButtonMsgs& m = MsgsOf(button);
  UpdateKey(m.vk, down);
  const UINT clientMsg = down ? m.down : m.up;
  const bool captured = Live(s.capture) != nullptr;
  Hit hit = Target(screen);
  if (!hit.hwnd) return PostStateOnly();
  bool eat = false;
  if (!captured) {
    if (down && hit.code != HTERROR) {
      eat = MouseActivate(hit, clientMsg);
      if (!Find(hit.hwnd)) return PostStateOnly();
    }
    SendSetCursor(hit, clientMsg);
    if (!Find(hit.hwnd)) return PostStateOnly();
  }
  if (hit.code == HTERROR || eat) return PostStateOnly();
  UINT msg = clientMsg, ncMsg = down ? m.ncDown : m.ncUp;
  if (down) {
    Record* r = Find(hit.hwnd);
    const bool allowed = hit.code != HTCLIENT || (r && r->cls && (r->cls->style & CS_DBLCLKS));
    if (IsDoubleClick(hit.hwnd, int(button), screen, allowed)) {
      msg = m.dbl;
      ncMsg = m.ncDbl;
    }
  }
  PostMouse(hit, msg, ncMsg, screen);
}

void InputWheel(POINT screen, int delta) {
  State& s = S();
  if (!s.posKnown || s.pos.x != screen.x || s.pos.y != screen.y) RouteMove(screen);
  HWND target = Live(s.focus);
  if (!target) target = Live(s.active);
  if (!target) return;
  delta = std::clamp(delta, -32768, 32767);
  PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(WORD(MouseKeyFlags()), WORD(SHORT(delta))),
            MakePointLParam(screen.x, screen.y));
}

void InputKey(UINT vkIn, bool down) {
  const int vk = int(vkIn & 0xFF);
  if (vk == 0) return;
  const bool wasDown = IsDown(vk);
  const int msgVk = UpdateKey(vk, down);
  State& s = S();
  HWND target = Live(s.focus);
  const bool noFocus = !target;
  if (noFocus) target = Live(s.active);
  if (!target) return PostStateOnly();
  const bool alt = IsDown(VK_MENU), ctrl = IsDown(VK_CONTROL);
  // Alt (without Ctrl, which makes AltGr), F10, and any key while the
  // active window has no focus make system keys.
  const bool sys = noFocus || msgVk == VK_F10 || (alt && !ctrl) || (msgVk == VK_MENU && !down && !ctrl);
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const UINT scan = ScanOf(vk);
  std::uint32_t lp = 1u | ((scan & 0xFF) << 16);
  if (scan & 0x100) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  if (!down || wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  PostInput(target, msg, WPARAM(msgVk), LPARAM(lp));
}

void InputChar(char32_t ch) {
  if (ch == 0 || ch > 0x10FFFF) return;
  State& s = S();
  HWND target = Live(s.focus);
  const bool noFocus = !target;
  if (noFocus) target = Live(s.active);
  if (!target) return;
  const bool alt = IsDown(VK_MENU) && !IsDown(VK_CONTROL);
  const UINT msg = (noFocus || alt) ? WM_SYSCHAR : WM_CHAR;
  const LPARAM lp = LPARAM(1u | (alt ? (1u << 29) : 0u));
  if (ch > 0xFFFF) {
    const char32_t v = ch - 0x10000;
    PostInput(target, msg, WPARAM(0xD800 + (v >> 10)), lp);
    PostInput(target, msg, WPARAM(0xDC00 + (v & 0x3FF)), lp);
  } else {
    PostInput(target, msg, WPARAM(ch), lp);
  }
}

void InputTopLevelMoved(HWND hwnd, const RECT& r) {
  if (!Mine(hwnd)) return;
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputCloseRequest(HWND hwnd) {
  if (!Find(hwnd)) return;
  PostMessageW(hwnd, WM_SYSCOMMAND, 0xF060 /* SC_CLOSE */, 0);
}

void InputAppDeactivated() {
  if (Live(S().active)) ActivateWindow(nullptr, false, true);
}

void InputForgetWindow(HWND hwnd) {
  State& s = S();
  if (s.capture == hwnd) {
    s.capture = nullptr;
    backend::Current().CaptureChanged(nullptr);
  }
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.track.hwnd == hwnd) EndTracking();
  if (s.hitWindow == hwnd) s.hitWindow = nullptr;
  if (s.click.hwnd == hwnd) s.click = LastClick{};
  CaretForgetWindow(hwnd);
  if (s.active != hwnd) return;
  s.active = nullptr;
  // Activation passes to the owner, else to the top-most other window that
  // can take it; the application stays active.
  auto usable = [hwnd](HWND h) {
    if (h == hwnd || !Mine(h)) return false;
    Record* r = Find(h);
    return r && r->visible && r->enabled && !r->destroying && !(r->style & WS_CHILD) &&
           !(r->exstyle & WS_EX_NOACTIVATE);
  };
  Record* r = Find(hwnd);
  HWND next = (r && usable(r->owner)) ? r->owner : nullptr;
  if (!next) {
    std::vector<HWND> tops = TopLevelsBottomToTop();
    for (auto it = tops.rbegin(); it != tops.rend() && !next; ++it) {
      if (usable(*it) && !(Find(*it)->style & WS_POPUP)) next = *it;
    }
  }
  if (next) ActivateWindow(next, false, false);
}

void InputApplyKeys(const KeyStates& keys) { S().threadKeys = keys; }

void ResetInputState() {
  State& s = S();
  EndTracking();
  s.keys.fill(0);
  s.threadKeys.fill(0);
  s.posKnown = false;
  s.pos = POINT{};
  s.hitWindow = nullptr;
  s.hitCode = HTNOWHERE;
  s.click = LastClick{};
}

}  // namespace platform::window

// ---- Win32 calls -----------------------------------------------------------------------------

namespace pw = platform::window;

HWND SetCapture(HWND hwnd) {
  auto& s = pw::S();
  HWND old = pw::Live(s.capture);
  if (!pw::Mine(hwnd)) return nullptr;
  if (hwnd == old) return old;
  s.capture = hwnd;
  platform::backend::Current().CaptureChanged(hwnd);
  if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  auto& s = pw::S();
  HWND old = pw::Live(s.capture);
  s.capture = nullptr;
  if (!old) return TRUE;
  platform::backend::Current().CaptureChanged(nullptr);
  SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  // The window under the pointer learns about it, as after any capture change.
  if (s.posKnown && !pw::Live(s.capture)) pw::RouteMove(s.pos);
  return TRUE;
}

HWND GetCapture() { return pw::Live(pw::S().capture); }

HWND SetFocus(HWND hwnd) {
  auto& s = pw::S();
  HWND old = pw::Live(s.focus);
  if (!hwnd) {
    s.focus = nullptr;
    if (old) SendMessageW(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  if (!pw::Mine(hwnd) || !IsWindowEnabled(hwnd)) return nullptr;
  if (hwnd == old) return old;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (top && top != pw::Live(s.active)) {
    pw::ActivateWindow(top, false, true);
    if (!pw::Find(hwnd)) return nullptr;
    old = pw::Live(s.focus);
    if (hwnd == old) return old;
  }
  s.focus = hwnd;
  if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (s.focus == hwnd && pw::Find(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return pw::Live(pw::S().focus); }

HWND SetActiveWindow(HWND hwnd) {
  auto& s = pw::S();
  HWND old = pw::Live(s.active);
  if (!hwnd) {
    pw::ActivateWindow(nullptr, false, true);
    return old;
  }
  if (!pw::Mine(hwnd)) return nullptr;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  pw::ActivateWindow(top ? top : hwnd, false, true);
  return old;
}

HWND GetActiveWindow() { return pw::Live(pw::S().active); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!pw::Mine(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = pw::S().pos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SIZE screen = platform::backend::Current().ScreenSize();
  POINT p{std::clamp<LONG>(x, 0, std::max<LONG>(screen.cx - 1, 0)),
          std::clamp<LONG>(y, 0, std::max<LONG>(screen.cy - 1, 0))};
  pw::InputMouseMove(p);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& s = pw::S();
  pw::Tracking& t = s.track;
  const DWORD kinds = tme->dwFlags & (TME_HOVER | TME_LEAVE);
  if (tme->dwFlags & TME_QUERY) {
    if (pw::Live(t.hwnd)) {
      tme->dwFlags = t.flags;
      tme->hwndTrack = t.hwnd;
      tme->dwHoverTime = t.hoverTime;
    } else {
      tme->dwFlags = 0;
      tme->hwndTrack = nullptr;
      tme->dwHoverTime = 0;
    }
    return TRUE;
  }
  HWND h = tme->hwndTrack;
  if (!pw::Mine(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
  if (tme->dwFlags & TME_CANCEL) {
    if (t.hwnd == h && ((t.flags & TME_NONCLIENT) != 0) == nc) {
      if (kinds & TME_HOVER) pw::StopHoverTimer();
      t.flags &= ~kinds;
      if (!(t.flags & (TME_HOVER | TME_LEAVE))) pw::EndTracking();
    }
    return TRUE;
  }
  if (!kinds) return TRUE;
  if (!s.posKnown || !pw::OverTrackedArea(h, nc, s.pos)) {
    // Not over it now: the leave is due at once.
    if (kinds & TME_LEAVE) PostMessageW(h, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  if (t.hwnd != h || ((t.flags & TME_NONCLIENT) != 0) != nc) {
    pw::EndTracking();
    t.hwnd = h;
    t.flags = nc ? TME_NONCLIENT : 0;
  }
  t.flags |= kinds;
  if (kinds & TME_HOVER) {
    UINT hover = tme->dwHoverTime;
    if (hover == HOVER_DEFAULT) {
      if (!SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0) || hover == 0) hover = 400;
    }
    t.hoverTime = hover;
    pw::StartHoverTimer();
  }
  return TRUE;
}

UINT GetDoubleClickTime() { return pw::S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  pw::S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

SHORT GetKeyState(int vk) {
  BYTE k = pw::S().threadKeys[std::size_t(vk & 0xFF)];
  return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) { return SHORT((pw::S().keys[std::size_t(vk & 0xFF)] & 0x80) ? 0x8000 : 0); }

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::copy(pw::S().threadKeys.begin(), pw::S().threadKeys.end(), state);
  return TRUE;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return pw::ScanOf(int(code & 0xFF)) & 0xFF;
    case MAPVK_VSC_TO_VK:
      if (code == 0) return 0;
      for (int vk = 1; vk < 256; ++vk) {
        UINT sc = pw::ScanOf(vk);
        // Extended keys carry bit 8, so only plain keys match: 0x47 gives VK_NUMPAD7.
        if (sc == code) return UINT(vk);
      }
      return 0;
    default: return 0;
  }
}
