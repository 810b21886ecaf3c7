// The "msctls_trackbar32" window class.
#include "platform/controls/trackbar/trackbar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"

namespace {

// Draws a thumb on a channel and turns mouse, timer and key input into scroll messages for the
// parent. TrackBarProc reads the window's State and passes user moves to MoveTo, which clamps and
// stores the position, then notifies through Send. FrameOf fixes the geometry that painting, hit
// testing and the pixel/value conversions share, so they agree on where a value lies. A press
// starts either a drag or paging, and EndAction closes both. Notifications, focus and capture
// changes can run handlers that destroy the window, so the state is fetched again with Get before
// it is used after them.
constexpr UINT_PTR kPageTimer = 1;
constexpr int kThumbWidth = 11;  // across the channel's direction
constexpr int kTickLength = 4;

// `pos` stays between `minimum` and Hi because SetRange, MoveTo and TBM_SETPOS clamp it. `tics` is
// kept sorted, and `dragging` and `paging` are not set together. The selection ends are stored as
// given and limited when painted.
struct State {
  int minimum = 0, maximum = 100, pos = 0;
  int page = 20, line = 1, ticFreq = 1;
  std::vector<int> tics;
  int selStart = 0, selEnd = 0;
  int thumbLength = 21;
  bool dragging = false;
  int dragOffset = 0;  // pointer minus thumb centre along the channel
  int paging = 0;      // -1 / +1 while the channel is held
  POINT pagePoint{};
  bool focused = false;
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
bool Vertical(HWND h) { return (StyleOf(h) & TBS_VERT) != 0; }
// Turns a backwards range into an empty one: minimum 50 with maximum 10 gives 50. Clamp relies on
// this, since std::clamp needs a lower bound that is not above the upper one.
int Hi(const State& s) { return std::max(s.minimum, s.maximum); }
// Takes 64 bits so that a sum such as position plus page size may leave the int range before it is
// cut back.
int Clamp(const State& s, long long v) { return int(std::clamp<long long>(v, s.minimum, Hi(s))); }

// Lengths along (a) and across (c) the channel's direction.
struct Frame {
  int a0, a1;   // the channel's usable span
  int centre;   // the thumb's centre line across
  int across;   // the client size across
};

Frame FrameOf(HWND h, const State& s) {
  RECT rc;
  GetClientRect(h, &rc);
  const bool vert = Vertical(h);
  const int along = vert ? rc.bottom : rc.right, across = vert ? rc.right : rc.bottom;
  // Half the thumb plus 2 pixels, 7 in all, keeps the thumb inside the client area at both ends; a
  // 200 pixel client gives a span of 7 to 193.
  const int margin = kThumbWidth / 2 + 2;
  const DWORD style = StyleOf(h);
  int centre = across / 2;
  // With ticks on one side the centre line moves 2 pixels away from them; with ticks on both sides
  // or none it stays in the middle.
  if (!(style & (TBS_NOTICKS | TBS_BOTH))) centre += (style & TBS_TOP) ? kTickLength / 2 : -kTickLength / 2;
  (void)s;
  // The max keeps a1 from falling below a0 in a tiny window; PixelOf and ValueAt treat equal ends
  // as no span.
  return Frame{margin, std::max(margin, along - margin), centre, across};
}

// The upper limit is itself at least 4, so the clamp stays valid in a very thin window. The wanted
// length remains in State, so the thumb grows back when the window does.
int ThumbLength(HWND h, const State& s) {
  const Frame f = FrameOf(h, s);
  return std::clamp(s.thumbLength, 4, std::max(4, f.across - 2));
}

// The pixel of a value along the channel.
int PixelOf(HWND h, const State& s, int v) {
  const Frame f = FrameOf(h, s);
  const long long range = (long long)Hi(s) - s.minimum;
  // An empty range or span has no scale, so the value sits at the channel's start and the division
  // below is not reached.
  if (range <= 0 || f.a1 <= f.a0) return f.a0;
  // Adding half the range rounds to the nearest pixel: value 50 of 0 to 100 on a span of 7 to 193
  // gives (50 * 186 + 50) / 100 = 93, so pixel 100.
  return f.a0 + int((((long long)v - s.minimum) * (f.a1 - f.a0) + range / 2) / range);
}

// The inverse of PixelOf, with the pixel first limited to the channel: pixel 100 on a span of 7 to
// 193 gives (93 * 100 + 93) / 186 = 50.
int ValueAt(HWND h, const State& s, int pixel) {
  const Frame f = FrameOf(h, s);
  const long long range = (long long)Hi(s) - s.minimum;
  if (range <= 0 || f.a1 <= f.a0) return s.minimum;
  const long long along = std::clamp(pixel, f.a0, f.a1) - f.a0;
  return Clamp(s, s.minimum + (along * range + (f.a1 - f.a0) / 2) / (f.a1 - f.a0));
}

// Swaps the axes for TBS_VERT, so the geometry code is written once in along/across terms.
RECT Oriented(HWND h, int a0, int a1, int c0, int c1) {
  return Vertical(h) ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

RECT ThumbRect(HWND h, const State& s) {
  const Frame f = FrameOf(h, s);
  const int x = PixelOf(h, s, s.pos), len = ThumbLength(h, s);
  // Runs from x - 5 to x + 6 with the far edge exclusive, which is 11 pixels centred on x.
  return Oriented(h, x - kThumbWidth / 2, x - kThumbWidth / 2 + kThumbWidth, f.centre - len / 2,
                  f.centre - len / 2 + len);
}

RECT ChannelRect(HWND h, const State& s) {
  const Frame f = FrameOf(h, s);
  return Oriented(h, f.a0 - 2, f.a1 + 2, f.centre - 2, f.centre + 2);
}

int AlongOf(HWND h, POINT p) { return Vertical(h) ? p.y : p.x; }

void Send(HWND h, WORD code) {
  State* s = Get(h);
  HWND parent = GetParent(h);
  if (!s || !parent) return;
  // Only the two thumb codes carry a position, and only its low 16 bits fit; TBM_GETPOS returns
  // the whole value.
  const WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? WORD(s->pos) : 0;
  SendMessageW(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

// A user's move to `v`, told to the parent with `code` (when it moved, or always).
void MoveTo(HWND h, long long v, WORD code, bool always) {
  State* s = Get(h);
  if (!s) return;
  const int next = Clamp(*s, v);
  if (next == s->pos && !always) return;
  if (next != s->pos) {
    // Stored before Send, so a parent that asks for TBM_GETPOS in its handler gets the new
    // position.
    s->pos = next;
    InvalidateRect(h, nullptr, TRUE);
  }
  Send(h, code);
}

// One page toward the held point; false once the thumb has reached it.
bool PageStep(HWND h) {
  State* s = Get(h);
  if (!s || !s->paging) return false;
  RECT t = ThumbRect(h, *s);
  const int at = AlongOf(h, s->pagePoint);
  const int lo = Vertical(h) ? t.top : t.left, hi = Vertical(h) ? t.bottom : t.right;
  // The test is one-sided, so a page that carries the thumb past the point also ends paging
  // instead of swinging back. With page 20 in 0 to 100 and the point at pixel 100 on a span of 7
  // to 193, paging from 0 stops at 60, where the thumb covers 114 to 125.
  if ((s->paging < 0 && at >= lo) || (s->paging > 0 && at < hi)) return false;
  MoveTo(h, (long long)s->pos + (long long)s->paging * s->page, s->paging < 0 ? TB_PAGEUP : TB_PAGEDOWN, true);
  return true;
}

void EndAction(HWND h, bool release) {
  State* s = Get(h);
  if (!s || (!s->dragging && !s->paging)) return;
  const bool dragged = s->dragging;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED enters EndAction again: the nested call
  // then returns at the check above and the closing messages go out once.
  s->dragging = false;
  s->paging = 0;
  KillTimer(h, kPageTimer);
  InvalidateRect(h, nullptr, TRUE);
  if (release && GetCapture() == h) ReleaseCapture();
  if (dragged) Send(h, TB_THUMBPOSITION);
  Send(h, TB_ENDTRACK);
}

void Paint(HWND h, HDC dc) {
  State* s = Get(h);
  if (!s) return;
  RECT rc;
  GetClientRect(h, &rc);
  HWND parent = GetParent(h);
  HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(h)))
                     : nullptr;
  // The parent's handler has just run, so the state pointer may be stale.
  if (!(s = Get(h))) return;
  FillRect(dc, &rc, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
  const DWORD style = StyleOf(h);
  RECT ch = ChannelRect(h, *s);
  FillRect(dc, &ch, GetSysColorBrush(COLOR_WINDOW));
  if ((style & TBS_ENABLESELRANGE) && s->selEnd > s->selStart) {
    // The selection messages do not check their values against the range, so both ends are clamped
    // before they become pixels.
    const int a = PixelOf(h, *s, Clamp(*s, s->selStart)), b = PixelOf(h, *s, Clamp(*s, s->selEnd));
    const Frame f = FrameOf(h, *s);
    RECT sel = Oriented(h, a, b, f.centre - 1, f.centre + 1);
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
  if (!(style & TBS_NOTICKS)) {
    const Frame f = FrameOf(h, *s);
    const int len = ThumbLength(h, *s);
    std::vector<int> at{s->minimum, Hi(*s)};
    // Above 2000 steps the automatic ticks are left out, which bounds the vector for a small
    // frequency on a huge range. Frequency 10 on 0 to 100 adds 10 to 90, as the two ends are
    // already in the list; the 64-bit counter can step past the largest int without wrapping.
    if ((style & TBS_AUTOTICKS) && s->ticFreq > 0 && ((long long)Hi(*s) - s->minimum) / s->ticFreq <= 2000)
      for (long long v = (long long)s->minimum + s->ticFreq; v < Hi(*s); v += s->ticFreq) at.push_back(int(v));
    for (int v : s->tics)
      if (v > s->minimum && v < Hi(*s)) at.push_back(v);
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    const bool after = !(style & TBS_TOP) || (style & TBS_BOTH), before = (style & (TBS_TOP | TBS_BOTH)) != 0;
    for (int v : at) {
      const int x = PixelOf(h, *s, v);
      if (after) {
        RECT t = Oriented(h, x, x + 1, f.centre + len / 2 + 2, f.centre + len / 2 + 2 + kTickLength);
        FillRect(dc, &t, ink);
      }
      if (before) {
        RECT t = Oriented(h, x, x + 1, f.centre - len / 2 - 2 - kTickLength, f.centre - len / 2 - 2);
        FillRect(dc, &t, ink);
      }
    }
  }
  if (!(style & TBS_NOTHUMB)) {
    RECT t = ThumbRect(h, *s);
    FillRect(dc, &t, GetSysColorBrush(s->dragging ? COLOR_3DLIGHT : COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
  if (s->focused) {
    RECT f = rc;
    DrawFocusRect(dc, &f);
  }
}

void SetRange(HWND h, State& s, int minimum, int maximum, bool redraw) {
  s.minimum = minimum;
  s.maximum = maximum;
  // A position outside the new range moves to the nearest end without telling the parent.
  s.pos = Clamp(s, s.pos);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

LRESULT TrackBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint fills everything
    case WM_PAINT: {
      // A DC in wParam is painted into directly, without BeginPaint.
      if (wp) {
        Paint(h, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(h, &ps)) Paint(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    // Makes a dialog pass the arrow keys on to WM_KEYDOWN instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (s->dragging || s->paging) return 0;
      if (GetFocus() != h) {
        SetFocus(h);
        if (!(s = Get(h))) return 0;
      }
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT t = ThumbRect(h, *s);
      SetCapture(h);
      if (!(s = Get(h))) return 0;
      if (PtInRect(&t, p) && !(StyleOf(h) & TBS_NOTHUMB)) {
        s->dragging = true;
        // Keeps the grabbed spot under the pointer: a press at 103 on a thumb centred at 100
        // stores 3, so moving to 122 sets the value at pixel 119.
        s->dragOffset = AlongOf(h, p) - PixelOf(h, *s, s->pos);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      const int at = AlongOf(h, p), x = PixelOf(h, *s, s->pos);
      // Reached for a press beside the thumb or with TBS_NOTHUMB. Level with the centre there is
      // no direction to page in, so the capture is given back.
      if (at == x) {
        ReleaseCapture();
        return 0;
      }
      s->paging = at < x ? -1 : 1;
      s->pagePoint = p;
      // The parent may have destroyed the window or ended the action during the first page, so
      // both are checked before the timer starts.
      if (PageStep(h) && (s = Get(h)) && s->paging)
        SetTimer(h, kPageTimer, platform::controls::kTrackBarFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Tracking notifies only when the value changes. While paging, the held point follows the
      // pointer instead, and the next timer tick pages toward it.
      if (s->dragging) MoveTo(h, ValueAt(h, *s, AlongOf(h, p) - s->dragOffset), TB_THUMBTRACK, false);
      else if (s->paging) s->pagePoint = p;
      return 0;
    }
    case WM_TIMER:
      if (wp != kPageTimer) break;
      if (!s->paging) {
        KillTimer(h, kPageTimer);
        return 0;
      }
      // Setting the same timer id replaces the longer first delay. It comes before PageStep, so
      // that an action ended by the parent's handler leaves the timer killed.
      SetTimer(h, kPageTimer, platform::controls::kTrackBarRepeatMs, nullptr);
      PageStep(h);
      return 0;
    case WM_LBUTTONUP:
      EndAction(h, true);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture; a change to this same window does not end the
      // action.
      if (reinterpret_cast<HWND>(lp) != h) EndAction(h, false);
      return 0;
    case WM_CANCELMODE:
      EndAction(h, true);
      break;
    case WM_ENABLE:
      if (!wp) EndAction(h, true);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      // 64 bits keep the additions below from overflowing. The keys notify even when the position
      // is already at an end of the range.
      const long long p = s->pos;
      switch (wp) {
        case VK_LEFT: case VK_UP: MoveTo(h, p - s->line, TB_LINEUP, true); return 0;
        case VK_RIGHT: case VK_DOWN: MoveTo(h, p + s->line, TB_LINEDOWN, true); return 0;
        case VK_PRIOR: MoveTo(h, p - s->page, TB_PAGEUP, true); return 0;
        case VK_NEXT: MoveTo(h, p + s->page, TB_PAGEDOWN, true); return 0;
        case VK_HOME: MoveTo(h, s->minimum, TB_TOP, true); return 0;
        case VK_END: MoveTo(h, Hi(*s), TB_BOTTOM, true); return 0;
        default: break;
      }
      break;
    }
    case WM_KEYUP:
      switch (wp) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME:
        case VK_END: Send(h, TB_ENDTRACK); return 0;
        default: break;
      }
      break;
    case TBM_GETPOS: return s->pos;
    case TBM_SETPOS: {
      const int next = Clamp(*s, lp);
      if (next != s->pos) {
        s->pos = next;
        if (wp) InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case TBM_GETRANGEMIN: return s->minimum;
    case TBM_GETRANGEMAX: return s->maximum;
    case TBM_SETRANGE:
      // The low word is the minimum and the high word the maximum, both signed 16-bit; wider
      // limits need the two separate messages.
      SetRange(h, *s, SHORT(LOWORD(std::uintptr_t(lp))), SHORT(HIWORD(std::uintptr_t(lp))), wp != 0);
      return 0;
    // Each limit clamps the position at once, so the order matters: going from 0..100 to 200..300
    // minimum first moves the position to 200.
    case TBM_SETRANGEMIN: SetRange(h, *s, int(lp), s->maximum, wp != 0); return 0;
    case TBM_SETRANGEMAX: SetRange(h, *s, s->minimum, int(lp), wp != 0); return 0;
    case TBM_SETPAGESIZE: { const int old = s->page; s->page = int(lp); return old; }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: { const int old = s->line; s->line = int(lp); return old; }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETTICFREQ:
      s->ticFreq = int(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETTIC:
      if (int(lp) < s->minimum || int(lp) > Hi(*s)) return FALSE;
      // Sorting keeps the TBM_GETTIC indexes in ascending order; duplicates stay. Automatic ticks
      // are worked out in Paint and do not enter this list.
      s->tics.push_back(int(lp));
      std::sort(s->tics.begin(), s->tics.end());
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TBM_CLEARTICS:
      s->tics.clear();
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETTIC: return int(wp) >= 0 && int(wp) < int(s->tics.size()) ? s->tics[wp] : -1;
    case TBM_GETTICPOS:
      return int(wp) >= 0 && int(wp) < int(s->tics.size()) ? PixelOf(h, *s, s->tics[wp]) : -1;
    case TBM_GETNUMTICS:
      if (StyleOf(h) & TBS_NOTICKS) return 0;
      return LRESULT(s->tics.size()) + 2;  // the first and the last count too
    // Points into the vector itself, so the caller may use it only until the ticks next change.
    case TBM_GETPTICS: return s->tics.empty() ? 0 : reinterpret_cast<LRESULT>(s->tics.data());
    case TBM_SETSEL:
      s->selStart = SHORT(LOWORD(std::uintptr_t(lp)));
      s->selEnd = SHORT(HIWORD(std::uintptr_t(lp)));
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETSELSTART: s->selStart = int(lp); if (wp) InvalidateRect(h, nullptr, TRUE); return 0;
    case TBM_SETSELEND: s->selEnd = int(lp); if (wp) InvalidateRect(h, nullptr, TRUE); return 0;
    case TBM_GETSELSTART: return s->selStart;
    case TBM_GETSELEND: return s->selEnd;
    case TBM_CLEARSEL:
      s->selStart = s->selEnd = 0;
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = ThumbRect(h, *s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = ChannelRect(h, *s);
      return 0;
    case TBM_SETTHUMBLENGTH:
      s->thumbLength = std::max(1, int(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBLENGTH: return ThumbLength(h, *s);
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which is handled like the
// first. The redraw styles repaint everything on a resize, since the geometry depends on the
// client size.
bool RegisterTrackBarClass() {
  return RegisterControlClass(TRACKBAR_CLASSW, TrackBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace platform::controls

namespace {
const bool g_registered = platform::controls::RegisterTrackBarClass();
}
