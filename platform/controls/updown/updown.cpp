// The "msctls_updown32" window class.
#include "platform/controls/updown/updown.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/paint/gdi.h"

namespace {

// Steps a number up or down from two arrow halves or the arrow keys, and can keep it as the text
// of a buddy window. UpDownProc sends presses, timer ticks and keys to Step, which reads the
// buddy's text, asks the parent with UDN_DELTAPOS, stores the new position, writes the text and
// then sends a scroll message. EndPress closes a mouse press. The calls to other windows may
// destroy this one, so Step and the press handling fetch the state again after them.
constexpr UINT_PTR kRepeatTimer = 1;

enum class Part { None, Up, Down };

// The range may run either way, and `pos` is clamped between its two ends whichever is larger.
// `accel` should be in ascending order of seconds, because Increment takes the last entry that
// matches.
struct State {
  int minimum = 100, maximum = 0, pos = 0;  // the original's default range runs backwards
  HWND buddy = nullptr;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  Part pressed = Part::None;  // held by the mouse
  bool over = false;          // the pointer is over the pressed arrow
  Part key = Part::None;      // held by an arrow key
  ULONGLONG pressedAt = 0;
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
bool Horizontal(HWND h) { return (StyleOf(h) & UDS_HORZ) != 0; }

// The halves: up (or right) and down (or left), client coordinates.
RECT PartRect(HWND h, Part p) {
  // The halves meet at the middle without overlapping, since PtInRect leaves out the right and
  // bottom edges: a client 25 high gives 0 to 12 for up and 12 to 25 for down.
  RECT rc;
  GetClientRect(h, &rc);
  if (Horizontal(h)) {
    const LONG mid = (rc.left + rc.right) / 2;
    if (p == Part::Up) rc.left = mid;
    else rc.right = mid;
  } else {
    const LONG mid = (rc.top + rc.bottom) / 2;
    if (p == Part::Up) rc.bottom = mid;
    else rc.top = mid;
  }
  return rc;
}

Part HitPart(HWND h, POINT p) {
  for (Part part : {Part::Up, Part::Down}) {
    RECT r = PartRect(h, part);
    if (PtInRect(&r, p)) return part;
  }
  // Reached while the mouse is captured and the pointer has left the control.
  return Part::None;
}

int Clamp(const State& s, long long v) {
  const long long lo = std::min(s.minimum, s.maximum), hi = std::max(s.minimum, s.maximum);
  return int(std::clamp(v, lo, hi));
}

std::u16string FormatPos(HWND h, const State& s) {
  std::u16string out;
  const bool hex = s.base == 16;
  const long long v = s.pos;
  const bool negative = v < 0 && !hex;
  // Hexadecimal shows the 32-bit pattern, as the original does.
  unsigned long long u = hex ? (unsigned long long)std::uint32_t(s.pos)
                             : negative ? 0ull - (unsigned long long)v : (unsigned long long)v;
  const bool group = !hex && !(StyleOf(h) & UDS_NOTHOUSANDS);
  int digits = 0;
  // Digits are put in from the right, with a comma before each further group of three: 1234567
  // becomes 1,234,567. The loop runs at least once, so zero shows as 0.
  do {
    if (group && digits > 0 && digits % 3 == 0) out.insert(out.begin(), u',');
    const unsigned d = unsigned(u % (hex ? 16 : 10));
    out.insert(out.begin(), char16_t(d < 10 ? u'0' + d : u'A' + d - 10));
    u /= hex ? 16 : 10;
    ++digits;
  } while (u);
  if (hex) out.insert(0, u"0x");
  else if (negative) out.insert(out.begin(), u'-');
  return out;
}

// The buddy's text read as a position; false when it is not a number.
bool ParseBuddy(HWND buddy, const State& s, long long* value) {
  const int n = GetWindowTextLengthW(buddy);
  // One extra unit holds the terminator that GetWindowTextW writes; it is cut off again below.
  std::u16string t(std::size_t(n) + 1, u'\0');
  GetWindowTextW(buddy, t.data(), n + 1);
  t.resize(std::size_t(n));
  std::size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  int base = s.base;
  if (base == 16) {
    // The 0x prefix is optional. A sign is accepted only in decimal, so a minus in hexadecimal
    // text makes the parse fail.
    if (t.size() >= i + 2 && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) i += 2;
  } else if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
    negative = t[i] == u'-';
    ++i;
  }
  long long v = 0;
  bool any = false;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i];
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else if (c == u',' && base == 10) continue;
    else if (c == u' ') break;
    else return false;
    // Commas are skipped wherever they stand in decimal text, so 1,234 reads as 1234. The limit on
    // the next line stops long input well before 64 bits overflow.
    v = v * base + d;
    if (v > (1ll << 40)) return false;
    any = true;
  }
  for (; i < t.size(); ++i)
    if (t[i] != u' ') return false;
  // Empty text, a lone sign or a bare 0x has no digit and is not a number.
  if (!any) return false;
  // Reverses the 32-bit pattern that FormatPos writes: 0xFFFFFFFF reads back as -1.
  if (base == 16 && v <= 0xFFFFFFFFll) v = std::int32_t(std::uint32_t(v));
  *value = negative ? -v : v;
  return true;
}

void UpdateBuddyText(HWND h, const State& s) {
  if (!(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
  SetWindowTextW(s.buddy, FormatPos(h, s).c_str());
}

// With UDS_SETBUDDYINT the buddy's text is the position: read it back.
// False when the text is not a number (the position stays).
bool SyncFromBuddy(HWND h, State& s) {
  // With no text to read, the stored position counts as valid.
  if (!(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return true;
  long long v;
  if (!ParseBuddy(s.buddy, s, &v)) return false;
  // A number outside the range is pulled to the nearest end; the text itself is not rewritten
  // here.
  s.pos = Clamp(s, v);
  return true;
}

HWND ScrollTarget(HWND h, const State& s) {
  // The buddy's parent comes first, as the buddy may sit in a different window from this control.
  if (IsWindow(s.buddy))
    if (HWND p = GetParent(s.buddy)) return p;
  return GetParent(h);
}

void SendScroll(HWND h, WORD code) {
  State* s = Get(h);
  if (!s) return;
  HWND to = ScrollTarget(h, *s);
  if (!to) return;
  // Only the low 16 bits of the position fit beside the code; UDM_GETPOS32 returns all of it.
  SendMessageW(to, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, WORD(s->pos)),
               reinterpret_cast<LPARAM>(h));
}

// The last entry whose time has passed wins: with the default table, 3000 ms held gives 5 and 5000
// ms gives 20. The cap keeps the result from turning negative as an int.
int Increment(const State& s, ULONGLONG heldMs) {
  UINT inc = 1;
  for (const UDACCEL& a : s.accel)
    if (ULONGLONG(a.nSec) * 1000 <= heldMs) inc = a.nInc;
  return int(std::min<UINT>(inc, 0x7FFFFFFF));
}

// One step of `part`: asks the parent, then moves (wrapping or clamping)
// and tells the buddy's parent. Returns false when the window went away.
bool Step(HWND h, Part part, ULONGLONG heldMs) {
  State* s = Get(h);
  if (!s || part == Part::None) return s != nullptr;
  // Picks up a number typed into the buddy, so the step starts from what the user sees.
  SyncFromBuddy(h, *s);
  // Up moves toward `maximum` even when that is the smaller end: with the default range of 100 to
  // 0, up gives a negative delta.
  const int toMax = s->maximum >= s->minimum ? 1 : -1;
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = s->pos;
  nm.iDelta = (part == Part::Up ? toMax : -toMax) * Increment(*s, heldMs);
  HWND parent = GetParent(h);
  LRESULT refused = parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm)) : 0;
  if (!(s = Get(h))) return false;
  if (refused) return true;
  const long long lo = std::min(s->minimum, s->maximum), hi = std::max(s->minimum, s->maximum);
  // The parent may have changed iDelta in its handler, and the position is read afresh for the
  // same reason. The 64-bit sum cannot overflow.
  long long next = (long long)s->pos + nm.iDelta;
  if (next > hi || next < lo) {
    // Wrapping goes to the opposite end and drops the excess: in 0 to 10, a step of 5 from 9 lands
    // on 0. Landing exactly on an end does not wrap.
    if (StyleOf(h) & UDS_WRAP) next = next > hi ? lo : hi;
    else next = std::clamp(next, lo, hi);
  }
  s->pos = int(next);
  // The text is written before the scroll message, so a handler that reads the buddy finds the new
  // number.
  UpdateBuddyText(h, *s);
  if (!Get(h)) return false;
  SendScroll(h, WORD(SB_THUMBPOSITION));
  return Get(h) != nullptr;
}

void EndPress(HWND h, bool release) {
  State* s = Get(h);
  if (!s || s->pressed == Part::None) return;
  // Cleared before ReleaseCapture, because its WM_CAPTURECHANGED calls EndPress again; the nested
  // call returns early and SB_ENDSCROLL is sent once.
  s->pressed = Part::None;
  s->over = false;
  KillTimer(h, kRepeatTimer);
  InvalidateRect(h, nullptr, TRUE);
  if (release && GetCapture() == h) ReleaseCapture();
  if (Get(h)) SendScroll(h, WORD(SB_ENDSCROLL));
}

// Places the control against its buddy (UDS_ALIGNLEFT/RIGHT), taking its
// own width off the buddy.
void AlignToBuddy(HWND h, const State& s) {
  const DWORD style = StyleOf(h);
  if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !IsWindow(s.buddy)) return;
  HWND parent = GetParent(h);
  // The positions below are in the parent's coordinates, so the buddy must be a sibling.
  if (!parent || GetParent(s.buddy) != parent) return;
  RECT b, me;
  GetWindowRect(s.buddy, &b);
  GetWindowRect(h, &me);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  const int w = std::max<int>(1, me.right - me.left);
  // The pair keeps the buddy's old outline: a buddy 100 wide at 10 with a control 16 wide becomes
  // 84. Aligned right, the control sits at 94; aligned left, it takes 10 and the buddy starts at
  // 26. A buddy narrower than the control shrinks to 0.
  const int bw = std::max<int>(0, b.right - b.left - w);
  if (style & UDS_ALIGNLEFT) {
    SetWindowPos(h, nullptr, b.left, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(s.buddy, nullptr, b.left + w, b.top, bw, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(s.buddy, nullptr, 0, 0, bw, b.bottom - b.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, b.left + bw, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND SetBuddy(HWND h, HWND buddy) {
  State* s = Get(h);
  if (!s) return nullptr;
  HWND old = s->buddy;
  // A null or dead handle leaves the control without a buddy. The old one is returned only if it
  // still exists.
  s->buddy = IsWindow(buddy) ? buddy : nullptr;
  AlignToBuddy(h, *s);
  if ((s = Get(h))) UpdateBuddyText(h, *s);
  return IsWindow(old) ? old : nullptr;
}

void Paint(HWND h, HDC dc) {
  State* s = Get(h);
  if (!s) return;
  const bool enabled = IsWindowEnabled(h);
  const bool horz = Horizontal(h);
  for (Part p : {Part::Up, Part::Down}) {
    RECT r = PartRect(h, p);
    UINT kind = horz ? (p == Part::Up ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT)
                     : (p == Part::Up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    // An arrow pressed by mouse pops up while the pointer is off it; one held by key stays down
    // until the key is released or the focus goes.
    if ((s->pressed == p && s->over) || s->key == p) kind |= DFCS_PUSHED;
    if (!enabled) kind |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_SCROLL, kind);
  }
}

LRESULT SetPos(HWND h, State& s, long long v) {
  // Reads the buddy first, so the old position returned includes what the user typed.
  SyncFromBuddy(h, s);
  const int old = s.pos;
  s.pos = Clamp(s, v);
  UpdateBuddyText(h, s);
  return old;
}

void SetRange(HWND h, State& s, int minimum, int maximum) {
  s.minimum = minimum;
  s.maximum = maximum;
  // Only the stored position is clamped; no message is sent and the buddy's text is left alone.
  s.pos = Clamp(s, s.pos);
  (void)h;
}

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      if (StyleOf(h) & UDS_AUTOBUDDY) SetBuddy(h, GetWindow(h, GW_HWNDNEXT));  // the sibling made just before
      return 0;
    case WM_ERASEBKGND: return 1;  // the arrows cover the client area
    case WM_PAINT: {
      if (wp) {  // into the caller's DC, so a subclass can draw on top
        Paint(h, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(h, &ps)) Paint(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_GETDLGCODE: return (StyleOf(h) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_LBUTTONDOWN: {
      const Part part = HitPart(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (part == Part::None || s->pressed != Part::None) return 0;
      // The focus goes to the buddy rather than to this control, so typing continues there.
      if (IsWindow(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
      if (!(s = Get(h))) return 0;
      SetCapture(h);
      if (!(s = Get(h))) return 0;
      s->pressed = part;
      s->over = true;
      s->pressedAt = GetTickCount64();
      InvalidateRect(h, nullptr, TRUE);
      // The first step comes at once with zero time held. The parent may end the press during it,
      // so the timer starts only if the arrow is still pressed.
      if (!Step(h, part, 0) || !(s = Get(h))) return 0;
      if (s->pressed == part) SetTimer(h, kRepeatTimer, platform::controls::kUpDownFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pressed != Part::None) {
        const bool over = HitPart(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) == s->pressed;
        if (over != s->over) {
          s->over = over;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    case WM_TIMER:
      if (wp != kRepeatTimer) break;
      if (s->pressed == Part::None) {
        KillTimer(h, kRepeatTimer);
        return 0;
      }
      // Replaces the longer first delay under the same timer id. It is set before stepping, so
      // that a press ended by a handler leaves no timer behind.
      SetTimer(h, kRepeatTimer, platform::controls::kUpDownRepeatMs, nullptr);
      // Repeats only while the pointer is over the arrow it pressed.
      if (s->over) Step(h, s->pressed, GetTickCount64() - s->pressedAt);
      return 0;
    case WM_LBUTTONUP:
      EndPress(h, true);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture; a change to this same window keeps the press
      // going.
      if (reinterpret_cast<HWND>(lp) != h) EndPress(h, false);
      return 0;
    case WM_CANCELMODE:
      EndPress(h, true);
      break;
    case WM_ENABLE:
      if (!wp) EndPress(h, true);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (!(StyleOf(h) & UDS_ARROWKEYS)) break;
      Part part = Part::None;
      if (wp == VK_UP || wp == VK_RIGHT) part = Part::Up;
      else if (wp == VK_DOWN || wp == VK_LEFT) part = Part::Down;
      if (part == Part::None) break;
      if (msg == WM_KEYDOWN) {
        s->key = part;
        InvalidateRect(h, nullptr, TRUE);
        // Key repeat brings further WM_KEYDOWN messages, each with zero time held, so keys do not
        // accelerate as a held mouse button does.
        Step(h, part, 0);
      } else if (s->key == part) {
        s->key = Part::None;
        InvalidateRect(h, nullptr, TRUE);
        SendScroll(h, WORD(SB_ENDSCROLL));
      }
      return 0;
    }
    case WM_KILLFOCUS:
      // The key's release will go to another window, so the pushed look is dropped here, without
      // SB_ENDSCROLL.
      if (s->key != Part::None) {
        s->key = Part::None;
        InvalidateRect(h, nullptr, TRUE);
      }
      break;
    case UDM_SETRANGE:
      // The high word is the minimum and the low word the maximum, both signed 16-bit:
      // MAKELONG(100, 0) means 0 to 100.
      SetRange(h, *s, SHORT(HIWORD(std::uintptr_t(lp))), SHORT(LOWORD(std::uintptr_t(lp))));
      return 0;
    case UDM_GETRANGE: return LRESULT(MAKELONG(WORD(s->maximum), WORD(s->minimum)));
    case UDM_SETRANGE32:
      SetRange(h, *s, int(wp), int(lp));
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s->minimum;
      if (lp) *reinterpret_cast<int*>(lp) = s->maximum;
      return 0;
    case UDM_SETPOS: return LRESULT(WORD(SetPos(h, *s, SHORT(LOWORD(std::uintptr_t(lp))))));
    case UDM_SETPOS32: return SetPos(h, *s, int(lp));
    case UDM_GETPOS: {
      const bool ok = SyncFromBuddy(h, *s);
      // The high word is 1 when the buddy's text is not a number; the low word then holds the last
      // valid position.
      return LRESULT(MAKELONG(WORD(s->pos), WORD(ok ? 0 : 1)));
    }
    case UDM_GETPOS32: {
      const bool ok = SyncFromBuddy(h, *s);
      if (lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(h, reinterpret_cast<HWND>(wp)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(IsWindow(s->buddy) ? s->buddy : nullptr);
    case UDM_SETBASE: {
      if (wp != 10 && wp != 16) return 0;
      const int old = s->base;
      s->base = int(wp);
      // Rewrites the text in the new base, so that later reads parse it correctly.
      UpdateBuddyText(h, *s);
      return old;
    }
    case UDM_GETBASE: return s->base;
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lp);
      if (!a || wp == 0 || wp > 1024) return FALSE;
      // Copies the caller's array. An empty table or one above 1024 entries is refused and the
      // current one stays.
      s->accel.assign(a, a + wp);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lp);
      // Fills at most as many entries as the caller has room for but returns the full count, so a
      // call with zero entries can be used to learn the size.
      const std::size_t n = std::min<std::size_t>(wp, s->accel.size());
      if (a)
        for (std::size_t i = 0; i < n; ++i) a[i] = s->accel[i];
      return LRESULT(s->accel.size());
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {

// Without CS_DBLCLKS a quick second press arrives as another WM_LBUTTONDOWN, so fast clicking
// steps each time.
bool RegisterUpDownClass() { return RegisterControlClass(UPDOWN_CLASSW, UpDownProc, CS_HREDRAW | CS_VREDRAW); }

}  // namespace platform::controls

namespace {
const bool g_registered = platform::controls::RegisterUpDownClass();
}
