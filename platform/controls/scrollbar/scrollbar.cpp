// Scroll bars: the model, layout, look and tracking shared by the
// "ScrollBar" control and a window's frame bars, and the Win32 calls.
//
// Index:
//   The model and layout
//   The look
//   Where the bars live
//   Drawing
//   Showing and hiding frame bars
//   Tracking
//   The control
//   Win32 calls
#include "platform/controls/scrollbar/scrollbar.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"
#include "platform/window/upcalls.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

// ---- The model and layout ---------------------------------------------------------------

namespace {

constexpr UINT_PTR kRepeatTimer = 0xFE7701;  // the tracking loop's own timer
// Milliseconds: a held arrow or track waits 400 before its first repeat, then steps every 50.
constexpr UINT kFirstRepeat = 400, kRepeat = 50;
// Pixels. A thumb computed shorter than this is raised to it, and a track that cannot hold the
// result shows no thumb.
constexpr int kMinThumb = 8;

// State of one bar. The defaults (0 to 100, no page) are also what a window reports when it has a
// bar style but no stored entry. trackPos counts only while tracking is true; pos stays as it was
// until the owner sets it.
struct Bar {
  int min = 0, max = 100;
  // Zero means no page size is known, so the thumb gets the system's fixed length instead of a
  // proportional one.
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabled = ESB_ENABLE_BOTH;  // ESB_DISABLE_* arrows
  bool tracking = false;
  int pressed = 0;                  // the Part drawn pressed
};

enum Part { kNone = 0, kArrowLo, kPageLo, kThumb, kPageHi, kArrowHi };

// With 0..100 and page 10 this is 100 - 9 = 91, the highest position at which the last page still
// fits. The sums are 64-bit because max - min can exceed an int.
std::int64_t Span(const Bar& b) {  // how far the position can move
  return std::int64_t(b.max) - b.min - std::max<std::int64_t>(std::int64_t(b.page) - 1, 0);
}
// The page must be smaller than the range: 0..9 holds ten positions, so page 9 can still move by
// one and page 10 cannot move.
bool Scrollable(const Bar& b) { return b.max > b.min && std::int64_t(b.page) <= std::int64_t(b.max) - b.min; }

// The order matters: the range is straightened first, the page is cut to it, and only then is the
// position clamped, since its upper limit depends on both. A range of 0..9 with page 20 ends as
// page 10 and position 0.
void Normalize(Bar& b) {
  if (b.max < b.min) b.max = b.min;
  const std::int64_t range = std::int64_t(b.max) - b.min + 1;
  if (std::int64_t(b.page) > range) b.page = UINT(range);
  const std::int64_t top = std::int64_t(b.min) + std::max<std::int64_t>(Span(b), 0);
  b.pos = int(std::clamp<std::int64_t>(b.pos, b.min, top));
}

// Rounds halves away from zero for a positive divisor: 5 / 2 gives 3 and -5 / 2 gives -3. A zero
// divisor gives 0.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : (a >= 0 ? (a + b / 2) / b : (a - b / 2) / b); }

// Geometry of one bar in pixels along its length. Painting and hit testing both read it, so what
// is drawn and what is pressed agree. The rectangle is in whatever coordinates the caller passed:
// screen, client or window.
struct Layout {
  RECT whole{};
  bool vertical = true;
  int length = 0;      // along the bar
  int arrow = 0;
  bool thumb = false;  // a thumb is shown
  int thumbStart = 0;  // from the bar's start
  int thumbLen = 0;
  bool enabled = false;
};

// Worked case: length 134 with 17-pixel arrows leaves a track of 100. For 0..99 and page 25 the
// thumb is 100 * 25 / 100 = 25 long, 75 pixels are free and the span is 75, so position 30 puts
// the thumb at 17 + 30 = 47.
Layout Lay(const RECT& whole, bool vertical, const Bar& b, int pos) {
  Layout l;
  l.whole = whole;
  l.vertical = vertical;
  l.length = vertical ? whole.bottom - whole.top : whole.right - whole.left;
  l.arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  // A bar too short for both arrows gives each half: length 20 makes two of 10 and leaves no
  // track.
  if (l.length < 2 * l.arrow) l.arrow = std::max(0, l.length / 2);
  l.enabled = Scrollable(b) && b.disabled != ESB_DISABLE_BOTH;
  const int track = l.length - 2 * l.arrow;
  // An early return leaves thumb false, so the track is painted plain and presses on it hit
  // nothing.
  if (!l.enabled || track <= 0) return l;
  const std::int64_t range = std::int64_t(b.max) - b.min + 1;
  std::int64_t len = b.page ? std::int64_t(track) * b.page / range : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  len = std::max<std::int64_t>(len, kMinThumb);
  // No room for a thumb, but the layout stays enabled, so the arrows still work.
  if (len > track) return l;
  l.thumb = true;
  l.thumbLen = int(len);
  const std::int64_t span = Span(b);
  const std::int64_t free = track - len;
  // The clamp is needed during a drag: the owner may change the range then, and Normalize adjusts
  // pos but not trackPos.
  l.thumbStart = l.arrow + int(span > 0 ? std::clamp<std::int64_t>(RoundDiv(free * (std::int64_t(pos) - b.min), span), 0, free) : 0);
  return l;
}

// The point must be in the same coordinates as the layout's rectangle.
int Along(const Layout& l, POINT p) { return l.vertical ? p.y - l.whole.top : p.x - l.whole.left; }

// The arrows win over the track, and each part ends just before the next begins. With the thumb at
// 47 and 25 long in a bar of 134, offset 72 is already the high page area and 117 the high arrow.
Part HitPart(const Layout& l, POINT p) {
  if (!PtInRect(&l.whole, p)) return kNone;
  const int a = Along(l, p);
  if (a < l.arrow) return kArrowLo;
  if (a >= l.length - l.arrow) return kArrowHi;
  if (!l.thumb) return kNone;
  if (a < l.thumbStart) return kPageLo;
  if (a >= l.thumbStart + l.thumbLen) return kPageHi;
  return kThumb;
}

// The position the thumb stands for when its start is at `start`.
int PosFromThumb(const Layout& l, const Bar& b, int start) {
  // Inverse of the thumb placement in Lay. With 75 free pixels and a span of 750, one pixel of
  // travel is worth ten positions, so a drag cannot reach the ones between.
  const int free = l.length - 2 * l.arrow - l.thumbLen;
  if (free <= 0) return b.min;
  const std::int64_t off = std::clamp(start - l.arrow, 0, free);
  return int(b.min + RoundDiv(off * std::max<std::int64_t>(Span(b), 0), free));
}

// Cuts a slice between two offsets along the bar, keeping its full thickness.
RECT PartRect(const Layout& l, int from, int to) {
  RECT r = l.whole;
  if (l.vertical) {
    r.top = l.whole.top + from;
    r.bottom = l.whole.top + to;
  } else {
    r.left = l.whole.left + from;
    r.right = l.whole.left + to;
  }
  return r;
}

// ---- The look ---------------------------------------------------------------------------

// The standard track: between the highlight and the face, as the classic
// look's dither of the two appears.
HBRUSH StandardTrack() {
  // Mixed on the first call and kept for the life of the process, so callers must not delete it.
  static HBRUSH brush = [] {
    const COLORREF a = GetSysColor(COLOR_BTNHIGHLIGHT), f = GetSysColor(COLOR_BTNFACE);
    return CreateSolidBrush(RGB((GetRValue(a) + GetRValue(f)) / 2, (GetGValue(a) + GetGValue(f)) / 2,
                                (GetBValue(a) + GetBValue(f)) / 2));
  }();
  return brush;
}

void PaintBar(HDC dc, const Layout& l, const Bar& b, HBRUSH track) {
  // A null brush or the plain system brush counts as no special wish and gets the mixed track
  // colour; another brush, such as one chosen by a control's parent, is used as it is.
  if (!track || track == GetSysColorBrush(COLOR_SCROLLBAR)) track = StandardTrack();
  // An arrow looks inactive either because its own flag is set or because the whole bar cannot
  // scroll.
  const bool loOff = !l.enabled || (b.disabled & ESB_DISABLE_LTUP);
  const bool hiOff = !l.enabled || (b.disabled & ESB_DISABLE_RTDN);
  RECT lo = PartRect(l, 0, l.arrow), hi = PartRect(l, l.length - l.arrow, l.length);
  const UINT loKind = l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  const UINT hiKind = l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  if (l.arrow > 0) {
    DrawFrameControl(dc, &lo, DFC_SCROLL,
                     loKind | (loOff ? DFCS_INACTIVE : 0) | (b.pressed == kArrowLo ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(dc, &hi, DFC_SCROLL,
                     hiKind | (hiOff ? DFCS_INACTIVE : 0) | (b.pressed == kArrowHi ? DFCS_PUSHED | DFCS_FLAT : 0));
  }
  const int trackEnd = l.length - l.arrow;
  if (trackEnd <= l.arrow) return;
  HBRUSH dark = GetSysColorBrush(COLOR_3DDKSHADOW);
  if (!l.thumb) {
    RECT t = PartRect(l, l.arrow, trackEnd);
    FillRect(dc, &t, track);
    return;
  }
  // The track is filled in two pieces around the thumb, so that the piece being pressed can be
  // drawn dark.
  RECT pl = PartRect(l, l.arrow, l.thumbStart), ph = PartRect(l, l.thumbStart + l.thumbLen, trackEnd);
  FillRect(dc, &pl, b.pressed == kPageLo ? dark : track);
  FillRect(dc, &ph, b.pressed == kPageHi ? dark : track);
  RECT th = PartRect(l, l.thumbStart, l.thumbStart + l.thumbLen);
  FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
  DrawFrameControl(dc, &th, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// ---- Where the bars live ----------------------------------------------------------------

struct Control {
  Bar bar;
};

struct FrameBars {
  Bar horz, vert;
};

// Frame bars by window. Handles are never reused, so an entry of a dead
// window is only garbage, swept when the table has doubled.
std::unordered_map<HWND, FrameBars>& Frames() {
  // Allocated once and not destroyed at exit, so it stays usable while other static objects are
  // torn down. Adding entries does not move existing ones, so a Bar pointer survives growth of the
  // map.
  static auto* m = new std::unordered_map<HWND, FrameBars>;
  return *m;
}

// With make false a lookup leaves the table alone and returns null for an unknown window. With
// make true the caller must already know that the window is alive.
FrameBars* FrameOf(HWND h, bool make) {
  auto& m = Frames();
  auto it = m.find(h);
  if (it != m.end()) return &it->second;
  if (!make) return nullptr;
  static std::size_t sweepAt = 64;
  if (m.size() >= sweepAt) {
    for (auto i = m.begin(); i != m.end();) i = IsWindow(i->first) ? std::next(i) : m.erase(i);
    // The next sweep waits until the table has doubled: 40 survivors set the limit to 80, 10 leave
    // it at 64. This spreads the cost of the IsWindow calls over many insertions.
    sweepAt = std::max<std::size_t>(64, m.size() * 2);
  }
  return &m[h];
}

bool IsScrollBarControl(HWND h);

// Finds the state of either kind of bar, or null for a dead window, a wrong class or an unknown
// bar number. The make flag matters for frame bars only. Do not hold the pointer across a call
// that can run window procedures; ask again, as Track and SetInfo do.
Bar* BarOf(HWND h, int which, bool make) {
  if (!IsWindow(h)) return nullptr;
  if (which == SB_CTL) {
    if (!IsScrollBarControl(h)) return nullptr;
    Control* c = platform::controls::StateOf<Control>(h);
    return c ? &c->bar : nullptr;
  }
  if (which != SB_VERT && which != SB_HORZ) return nullptr;
  FrameBars* f = FrameOf(h, make);
  if (!f) return nullptr;
  return which == SB_VERT ? &f->vert : &f->horz;
}

// SBS_HORZ is zero, so a control without the vertical bit is horizontal.
bool IsVerticalControl(HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & SBS_VERT) != 0; }

// Screen rectangle of a frame bar (empty when the window has none).
RECT FrameBarScreenRect(HWND h, int which) {
  const DWORD style = DWORD(GetWindowLongPtrW(h, GWL_STYLE));
  RECT c{};
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  OffsetRect(&c, o.x, o.y);
  // Frame bars lie just outside the client area, which has already been shrunk for them: a client
  // edge at 200 and a width of 17 give a bar from 200 to 217.
  if (which == SB_VERT && (style & WS_VSCROLL)) return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  if (which == SB_HORZ && (style & WS_HSCROLL)) return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return RECT{};
}

// Works in screen coordinates, as Track does with its mouse points. During tracking the thumb is
// laid out from trackPos, so it follows the pointer even if the owner never updates pos.
Layout LayoutOf(HWND h, int which, const Bar& b) {
  const int pos = b.tracking ? b.trackPos : b.pos;
  if (which == SB_CTL) {
    RECT c{};
    GetClientRect(h, &c);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    OffsetRect(&c, o.x, o.y);
    return Lay(c, IsVerticalControl(h), b, pos);
  }
  return Lay(FrameBarScreenRect(h, which), which == SB_VERT, b, pos);
}

// ---- Drawing ----------------------------------------------------------------------------

void PaintControl(HWND h, HDC dc) {
  Control* c = platform::controls::StateOf<Control>(h);
  if (!c) return;
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = DWORD(GetWindowLongPtrW(h, GWL_STYLE));
  // Size boxes and grips share the class but have no arrows or thumb, so they are finished here.
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (style & SBS_SIZEGRIP) DrawFrameControl(dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    return;
  }
  HWND parent = GetParent(h);
  HBRUSH track = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(h)))
                        : nullptr;
  // The parent's handler has just run and may have destroyed this control, so the state is fetched
  // again.
  if (!(c = platform::controls::StateOf<Control>(h))) return;
  if (!track) track = GetSysColorBrush(COLOR_SCROLLBAR);
  // A copy, so that a disabled window can be drawn with both arrows off while the stored flags
  // survive for when it is enabled again.
  Bar b = c->bar;
  if (!IsWindowEnabled(h)) b.disabled = ESB_DISABLE_BOTH;
  PaintBar(dc, Lay(rc, IsVerticalControl(h), b, b.tracking ? b.trackPos : b.pos), b, track);
}

// Both frame bars and their corner, in window coordinates on a window DC.
void PaintFrame(HWND h, HDC dc) {
  RECT wr{};
  GetWindowRect(h, &wr);
  // Painting creates no table entry; a window without one is drawn from default bars.
  FrameBars* f = FrameOf(h, false);
  const FrameBars none{};
  const FrameBars& fb = f ? *f : none;
  HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
  RECT v = FrameBarScreenRect(h, SB_VERT), z = FrameBarScreenRect(h, SB_HORZ);
  for (int which : {SB_VERT, SB_HORZ}) {
    RECT r = which == SB_VERT ? v : z;
    if (IsRectEmpty(&r)) continue;
    // A window DC has its origin at the window's top left corner, so the screen rectangle is
    // shifted by that corner.
    OffsetRect(&r, -wr.left, -wr.top);
    const Bar& b = which == SB_VERT ? fb.vert : fb.horz;
    PaintBar(dc, Lay(r, which == SB_VERT, b, b.tracking ? b.trackPos : b.pos), b, track);
  }
  // With both bars shown, neither covers the square where they meet: the columns of the vertical
  // bar and the rows of the horizontal one.
  if (!IsRectEmpty(&v) && !IsRectEmpty(&z)) {
    RECT corner{v.left, z.top, v.right, z.bottom};
    OffsetRect(&corner, -wr.left, -wr.top);
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

// Paints at once instead of invalidating, so the bar changes even when no paint message is handled
// soon. For a frame bar, both bars and the corner are drawn again.
void Redraw(HWND h, int which) {
  if (!IsWindowVisible(h)) return;
  if (which == SB_CTL) {
    HDC dc = GetDC(h);
    if (!dc) return;
    PaintControl(h, dc);
    ReleaseDC(h, dc);
  } else {
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    PaintFrame(h, dc);
    ReleaseDC(h, dc);
  }
}

// ---- Showing and hiding frame bars ----------------------------------------------------

void SetFrameBarShown(HWND h, int which, bool show) {
  const DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  const DWORD style = DWORD(GetWindowLongPtrW(h, GWL_STYLE));
  // An unchanged style ends here, which spares the window a needless frame recalculation.
  if (((style & bit) != 0) == show) return;
  SetWindowLongPtrW(h, GWL_STYLE, LONG_PTR(show ? (style | bit) : (style & ~bit)));
  // SWP_FRAMECHANGED makes the window recompute its client area for the new style. This sends
  // messages, so the window may be gone when the call returns.
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Tracking ---------------------------------------------------------------------------

thread_local int t_tracking = 0;

// Where scroll messages go. Track settles this before its loop, so that the closing messages can
// still be sent if the control itself is destroyed meanwhile.
struct Target {
  HWND to = nullptr;
  UINT msg = 0;
  LPARAM lp = 0;
};

// A control reports to its parent and passes its own handle; a frame bar reports to its own window
// with a zero lParam.
Target TargetOf(HWND h, int which) {
  if (which == SB_CTL) return Target{GetParent(h), UINT(IsVerticalControl(h) ? WM_VSCROLL : WM_HSCROLL), reinterpret_cast<LPARAM>(h)};
  return Target{h, UINT(which == SB_VERT ? WM_VSCROLL : WM_HSCROLL), 0};
}

// The message has only 16 bits for the position, so 70000 arrives as 4464. A handler of
// SB_THUMBTRACK can read the full value with GetScrollInfo and SIF_TRACKPOS.
void Tell(const Target& t, UINT code, int pos = 0) {
  if (IsWindow(t.to)) SendMessageW(t.to, t.msg, MAKEWPARAM(WORD(code), WORD(pos)), t.lp);
}

// The codes serve both directions, since SB_LINELEFT and its kin share the values of the vertical
// ones.
UINT CodeOf(int part) {
  switch (part) {
    case kArrowLo: return SB_LINEUP;
    case kArrowHi: return SB_LINEDOWN;
    case kPageLo: return SB_PAGEUP;
    case kPageHi: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// Client mouse messages carry client coordinates, while non-client ones and the wheel already
// carry screen coordinates. The signed macros keep points left of or above the primary monitor
// negative.
POINT ScreenPointOf(const MSG& m) {
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) ClientToScreen(m.hwnd, &p);
  return p;
}

bool IsInput(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= 0x00A9 /* WM_NCMBUTTONDBLCLK */);
}

// Runs a modal message loop from the press until the button is released, the capture is lost, the
// window dies or the program quits. Scroll messages are sent from inside it, so owner code can do
// anything between two steps. The start point is in screen coordinates.
void Track(HWND h, int which, POINT start) {
  Bar* b = BarOf(h, which, false);
  // A bar that is already tracking must not start a second loop on the same state.
  if (!b || b->tracking || (which == SB_CTL && !IsWindowEnabled(h))) return;
  Layout l = LayoutOf(h, which, *b);
  const Part part = HitPart(l, start);
  if (part == kNone || !l.enabled) return;
  if ((part == kArrowLo && (b->disabled & ESB_DISABLE_LTUP)) || (part == kArrowHi && (b->disabled & ESB_DISABLE_RTDN)))
    return;
  const Target target = TargetOf(h, which);
  // A counter rather than a flag, because a handler called from this loop could start tracking
  // another bar on the same thread.
  ++t_tracking;
  b->tracking = true;
  b->trackPos = b->pos;
  b->pressed = part;
  // Keeps the thumb from jumping to the pointer: taken at offset 52 with its start at 47, grab is
  // 5, and a move to 62 puts the start at 57.
  const int grab = Along(l, start) - l.thumbStart;  // where on the thumb it was taken
  POINT last = start;
  // The loop uses the capture as its licence to run: once another window holds it, tracking ends.
  SetCapture(h);
  Redraw(h, which);
  if (part != kThumb) {
    // The first step is sent at once, so even a short click scrolls; the timer serves only a held
    // button.
    Tell(target, CodeOf(part));
    SetTimer(h, kRepeatTimer, kFirstRepeat, nullptr);
  }
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    // The messages sent and dispatched in the previous round may have destroyed the window or
    // moved the capture, so all three are checked before waiting again.
    if (!IsWindow(h) || GetCapture() != h || !(b = BarOf(h, which, false))) break;
    MSG m{};
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = int(m.wParam);
      break;
    }
    if (got < 0) break;
    // GetMessageW also delivers sent messages while it waits, so the bar may have vanished during
    // the call.
    if (!(b = BarOf(h, which, false))) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      // Remembered for the repeat timer, which tests the pointer against the part without a new
      // mouse move.
      last = ScreenPointOf(m);
      l = LayoutOf(h, which, *b);
      if (part == kThumb) {
        const int pos = PosFromThumb(l, *b, Along(l, last) - grab);
        // Several pixels can stand for one position, so the owner hears only of real changes.
        if (pos != b->trackPos) {
          // Stored before the message goes out, so that a handler asking for the tracking position
          // gets the new one.
          b->trackPos = pos;
          Redraw(h, which);
          Tell(target, SB_THUMBTRACK, pos);
        }
      } else {
        // Pressed only while the pointer is on the part it took.
        const int now = HitPart(l, last) == part ? part : kNone;
        if (now != b->pressed) {
          b->pressed = now;
          Redraw(h, which);
        }
      }
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == h && m.wParam == kRepeatTimer) {
      // Setting the same timer again replaces the first long wait with the short interval. The
      // layout is then renewed, because the last step may have moved the thumb.
      SetTimer(h, kRepeatTimer, kRepeat, nullptr);
      l = LayoutOf(h, which, *b);
      // The track repeats until the thumb reaches the pointer.
      if (part != kThumb && HitPart(l, last) == part) {
        b->pressed = part;
        Tell(target, CodeOf(part));
      }
      continue;
    }
    if (IsInput(m.message)) continue;  // the bar has the mouse; keys wait
    // Everything else is dispatched, so painting and other timers go on during the drag.
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (IsWindow(h)) KillTimer(h, kRepeatTimer);
  // The drag does not write pos itself. The owner must set it in answer to the messages, or the
  // final redraw shows the thumb back at its old place.
  if ((b = BarOf(h, which, false))) {
    const int pos = b->trackPos;
    b->tracking = false;
    b->pressed = kNone;
    if (part == kThumb) Tell(target, SB_THUMBPOSITION, pos);
  }
  // Sent however the loop ended, so the owner can rely on it to finish a scroll that was begun.
  Tell(target, SB_ENDSCROLL);
  // Released only if still held here, since a handler may have given the capture to another
  // window.
  if (IsWindow(h) && GetCapture() == h) ReleaseCapture();
  if (IsWindow(h)) Redraw(h, which);
  --t_tracking;
  // The loop consumed the quit message, so it is posted again for the outer message loop to see.
  if (quit) PostQuitMessage(quitCode);
}

// ---- The control ------------------------------------------------------------------------

LRESULT SetInfo(HWND h, int which, const SCROLLINFO& si, bool redraw);

// Besides painting and input, this answers the SBM_ messages, to which the Win32 calls below turn
// for SB_CTL. Changes to range, page and position all pass through SetInfo, which keeps the limits
// in one place.
LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<Control>(h, msg, wp, lp, &r)) return r;
  Control* c = platform::controls::StateOf<Control>(h);
  if (!c) return DefWindowProcW(h, msg, wp, lp);
  Bar& b = c->bar;
  switch (msg) {
    // Claims the erase as done: PaintControl covers the whole client area, and erasing first would
    // only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own DC in wParam; BeginPaint and EndPaint are then both skipped.
      HDC dc = wp ? reinterpret_cast<HDC>(wp) : BeginPaint(h, &ps);
      if (dc) PaintControl(h, dc);
      if (!wp) EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintControl(h, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SIZE:
    case WM_ENABLE:
    case WM_STYLECHANGED:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLongPtrW(h, GWL_STYLE) & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &p);
      Track(h, SB_CTL, p);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool vert = IsVerticalControl(h);
      UINT code;
      switch (wp) {
        case VK_UP: code = vert ? SB_LINEUP : UINT(-1); break;
        case VK_DOWN: code = vert ? SB_LINEDOWN : UINT(-1); break;
        case VK_LEFT: code = vert ? UINT(-1) : SB_LINELEFT; break;
        case VK_RIGHT: code = vert ? UINT(-1) : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: code = UINT(-1);
      }
      // Arrow keys that run across the bar's direction end here, as do keys for a bar that cannot
      // scroll or is disabled.
      if (code == UINT(-1) || !Scrollable(b) || !IsWindowEnabled(h)) return 0;
      const Target t = TargetOf(h, SB_CTL);
      // Keys do not move the thumb either; the parent gets the same message pair as for a short
      // click and sets the position.
      Tell(t, code);
      Tell(t, SB_ENDSCROLL);
      return 0;
    }
    case SBM_SETPOS: {
      // Read before SetInfo overwrites it, because the message returns the previous position.
      const int old = b.pos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, int(wp), 0};
      SetInfo(h, SB_CTL, si, lp != 0);
      return old;
    }
    case SBM_GETPOS: return b.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = b.pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, int(wp), int(lp), 0, 0, 0};
      SetInfo(h, SB_CTL, si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = b.min;
      if (lp) *reinterpret_cast<int*>(lp) = b.max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      const UINT flags = UINT(wp) & ESB_DISABLE_BOTH;
      if (flags == b.disabled) return FALSE;
      b.disabled = flags;
      Redraw(h, SB_CTL);
      return TRUE;
    }
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      // A smaller structure is refused, since it might lack the fields that are read or written
      // here.
      if (!si || si->cbSize < sizeof(SCROLLINFO)) return 0;
      return SetInfo(h, SB_CTL, *si, wp != 0);
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si || si->cbSize < sizeof(SCROLLINFO)) return FALSE;
      if (si->fMask & SIF_RANGE) si->nMin = b.min, si->nMax = b.max;
      if (si->fMask & SIF_PAGE) si->nPage = b.page;
      if (si->fMask & SIF_POS) si->nPos = b.pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.tracking ? b.trackPos : b.pos;
      return TRUE;
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

bool IsScrollBarControl(HWND h) {
  // Subclassed or superclassed bars still have the class's procedure underneath.
  WCHAR name[64] = {};
  const int n = GetClassNameW(h, name, 64);
  const std::u16string cls(name, std::size_t(std::max(n, 0)));
  // Folds ASCII letters only, so the comparison does not depend on the user's locale. A failed
  // name lookup leaves an empty string, which matches neither class.
  auto fold = [](std::u16string s) {
    for (auto& ch : s)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
    return s;
  };
  const std::u16string f = fold(cls);
  return f == u"scrollbar" || f == u"afx:scrollbar";
}

// Compares what PaintBar takes from the layout. The arrow flags are not in it, so SetInfo compares
// those separately.
bool SameLook(const Layout& a, const Layout& b) {
  return EqualRect(&a.whole, &b.whole) && a.arrow == b.arrow && a.thumb == b.thumb &&
         a.thumbStart == b.thumbStart && a.thumbLen == b.thumbLen && a.enabled == b.enabled;
}

// Applies the fields named in the mask, brings them into limits, shows or hides a frame bar, and
// returns the position actually kept: asking for 95 in 0..100 with page 10 returns 91.
LRESULT SetInfo(HWND h, int which, const SCROLLINFO& si, bool redraw) {
  Bar* b = BarOf(h, which, true);
  if (!b) return 0;
  const Bar before = *b;
  // Measured before any field changes, as the other half of the comparison below.
  const Layout lookBefore = LayoutOf(h, which, *b);
  if (si.fMask & SIF_RANGE) {
    b->min = si.nMin;
    b->max = si.nMax;
  }
  if (si.fMask & SIF_PAGE) b->page = si.nPage;
  if (si.fMask & SIF_POS) b->pos = si.nPos;
  Normalize(*b);
  // Saved now, because showing or hiding the bar can destroy the window and its state.
  const int pos = b->pos;
  // Setting the position alone neither shows nor hides a bar. A new range or page does, and for a
  // bar that can scroll it also turns both arrows back on.
  if (which != SB_CTL && (si.fMask & (SIF_RANGE | SIF_PAGE))) {
    if (Scrollable(*b)) {
      b->disabled = ESB_ENABLE_BOTH;
      SetFrameBarShown(h, which, true);
    } else if (si.fMask & SIF_DISABLENOSCROLL) {
      // The caller prefers a greyed bar to a vanishing one, which keeps the client width steady as
      // content comes and goes.
      b->disabled = ESB_DISABLE_BOTH;
      SetFrameBarShown(h, which, true);
    } else {
      SetFrameBarShown(h, which, false);
    }
    if (!(b = BarOf(h, which, false))) return pos;
  }
  // Drawn again only when it looks different: adding rows one by one to a
  // long list changes the range each time but rarely a pixel.
  const bool changed = before.disabled != b->disabled || !SameLook(lookBefore, LayoutOf(h, which, *b));
  // For example, a track of 100 with page 25 and 10000 rows has its thumb at the 8-pixel minimum;
  // at position 0 one more row changes nothing visible.
  if (redraw && changed) Redraw(h, which);
  return pos;
}

// The window layer's hooks for frame bars.
void PaintFrameHook(HWND h, HDC dc) { PaintFrame(h, dc); }
void PressFrameHook(HWND h, int bar, POINT screen) { Track(h, bar, screen); }

}  // namespace

// ---- Win32 calls ------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || info->cbSize < sizeof(SCROLLINFO) || (bar != SB_CTL && bar != SB_VERT && bar != SB_HORZ)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A control is reached by message, so its state is touched by its own window procedure and a
  // subclass can step in. Frame bars are handled directly.
  if (bar == SB_CTL) return int(SendMessageW(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(info)));
  return int(SetInfo(hwnd, bar, *info, redraw != 0));
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || info->cbSize < sizeof(SCROLLINFO) || (bar != SB_CTL && bar != SB_VERT && bar != SB_HORZ)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) return BOOL(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  Bar* b = BarOf(hwnd, bar, false);
  // Fails only when the window has neither stored state nor the style; with the style alone it
  // reports the defaults.
  if (!b && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & bit)) return FALSE;
  const Bar fresh{};
  const Bar& v = b ? *b : fresh;
  if (info->fMask & SIF_RANGE) info->nMin = v.min, info->nMax = v.max;
  if (info->fMask & SIF_PAGE) info->nPage = v.page;
  if (info->fMask & SIF_POS) info->nPos = v.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = v.tracking ? v.trackPos : v.pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  // The old position is fetched first because SetScrollInfo returns the new one.
  if (!GetScrollInfo(hwnd, bar, &old)) old.nPos = 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // A failed query also returns 0, so the result alone cannot tell failure from a bar at position
  // 0.
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // Subtracted in 64 bits so the test itself cannot overflow: -2000000000 to 2000000000 is
  // 4000000000 wide and is refused.
  if (std::int64_t(maxPos) - minPos > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  const BOOL ok = GetScrollInfo(hwnd, bar, &si);
  // Both outputs are written even on failure, as zeros, and either pointer may be null.
  if (minPos) *minPos = ok ? si.nMin : 0;
  if (maxPos) *maxPos = ok ? si.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  switch (bar) {
    case SB_CTL: ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE); return TRUE;
    // Changes the style alone; the stored range, page and position survive hiding.
    case SB_VERT: case SB_HORZ: SetFrameBarShown(hwnd, bar, show != 0); return TRUE;
    case SB_BOTH:
      SetFrameBarShown(hwnd, SB_VERT, show != 0);
      // Changing the first bar sends messages that may destroy the window, hence the second check.
      if (IsWindow(hwnd)) SetFrameBarShown(hwnd, SB_HORZ, show != 0);
      return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == UINT(SB_CTL)) return BOOL(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  bool changed = false;
  for (int which : {SB_VERT, SB_HORZ}) {
    if (bar != UINT(which) && bar != UINT(SB_BOTH)) continue;
    // Creates the entry if needed, so arrows can be disabled before a range was ever set.
    Bar* b = BarOf(hwnd, which, true);
    if (!b) continue;
    const UINT flags = arrows & ESB_DISABLE_BOTH;
    if (b->disabled != flags) {
      b->disabled = flags;
      changed = true;
      Redraw(hwnd, which);
    }
  }
  // An unknown bar number matched nothing in the loop, so nothing has changed when the error is
  // reported.
  if (bar != UINT(SB_VERT) && bar != UINT(SB_HORZ) && bar != UINT(SB_BOTH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // FALSE here means that the arrows already had this state, not that the call failed.
  return changed;
}

namespace platform::controls {

bool RegisterScrollBarClass() {
  platform::window::upcalls::SetFrameScrollBars(&PaintFrameHook, &PressFrameHook);
  // With CS_DBLCLKS the second of two quick presses arrives as a double click, which ScrollBarProc
  // treats as another press, so fast clicking loses no steps.
  return RegisterControlClass(WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS);
}

// Answers for the calling thread only, as the counter is thread-local.
bool ScrollBarTracking() { return t_tracking > 0; }

}  // namespace platform::controls

namespace {
// Exists for its initializer, which registers the class and the frame hooks during static
// initialization.
const bool g_registered = platform::controls::RegisterScrollBarClass();
}
