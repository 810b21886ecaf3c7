// The "tooltips_class32" window class.
//
// Index:
//   State
//   Tools
//   Measuring
//   Showing and hiding
//   Painting
//   The window procedure
//   Registration
#include "platform/controls/tooltip/tooltip.h"

#include <algorithm>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

// ---- State ----------------------------------------------------------------------------

namespace {

// The show timer waits out the initial delay before the current tool's tip appears, and the pop
// timer ends a tip that has been up for the auto-pop time. Both count as single shots although
// window timers repeat: WM_TIMER kills the first when it fires, and Hide kills the second.
constexpr UINT_PTR kTimerShow = 1, kTimerPop = 2;
// The gap between the one-pixel frame and the text on each side. Measure and Paint both build on
// these values and must stay in step, or the text no longer fits the window made for it.
constexpr int kPadX = 4, kPadY = 2;

// A tool is identified by hwnd and id together. With TTF_IDISHWND the id is itself a window handle
// and that whole window is the tool; otherwise the tool is rect, in client coordinates of hwnd.
// Notifications go to hwnd in both cases.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  // Set when the text was given as LPSTR_TEXTCALLBACKW: text then stays empty and TipText asks
  // hwnd for it each time the tip is shown.
  bool callback = false;
  CString text;
  LPARAM lParam = 0;
};

// current, suppressed and tracked are positions in tools, so code that removes a tool has to
// adjust all three, as TTM_DELTOOLW does.
struct State {
  std::vector<Tool> tools;
  bool active = true;
  // -1 keeps the tip on a single line; 0 or more turns on word wrapping at that width.
  int maxWidth = -1;
  int delayInitial = -1, delayAutoPop = -1, delayReshow = -1;  // -1: derived from the double-click time
  COLORREF bk = CLR_INVALID, fg = CLR_INVALID;
  RECT margin{};
  // Borrowed from the sender of WM_SETFONT and not deleted here; null selects the default GUI
  // font.
  HFONT font = nullptr;
  CString title;
  // The tool under the pointer (index into tools, -1 none), whether its tip
  // shows, and a tool whose tip a click put away (it stays away until the
  // pointer leaves it).
  int current = -1;
  bool shown = false;
  int suppressed = -1;
  // Tracking.
  int tracked = -1;
  // Screen coordinates. Stored even while nothing is tracked, so a position sent before
  // TTM_TRACKACTIVATE is where the tip first appears.
  POINT trackPos{};
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }

// With a double-click time of 500 ms and no delays set, a tip appears after 500 ms and goes away
// after 5000 ms.
int Initial(const State& s) { return s.delayInitial >= 0 ? s.delayInitial : int(GetDoubleClickTime()); }
int AutoPop(const State& s) { return s.delayAutoPop >= 0 ? s.delayAutoPop : int(GetDoubleClickTime()) * 10; }

// ---- Tools ----------------------------------------------------------------------------

int Find(const State& s, const TOOLINFOW* ti) {
  if (!ti) return -1;
  for (std::size_t i = 0; i < s.tools.size(); ++i)
    if (s.tools[i].hwnd == ti->hwnd && s.tools[i].id == ti->uId) return int(i);
  return -1;
}

bool ValidInfo(LPARAM lp) {
  auto* ti = reinterpret_cast<const TOOLINFOW*>(lp);
  // A structure that ends just before lParam is accepted, so lParam may be read or written only
  // after a further check of cbSize.
  return ti && ti->cbSize >= offsetof(TOOLINFOW, lParam);
}

// The tool of `s` at a point of window `w` (client coordinates), or -1.
int HitTool(const State& s, HWND w, POINT p) {
  // Where tools overlap, the one added first wins. Tracking tools are skipped because
  // TTM_TRACKACTIVATE shows them, not the pointer.
  for (std::size_t i = 0; i < s.tools.size(); ++i) {
    const Tool& t = s.tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == w) return int(i);
    } else if (t.hwnd == w && PtInRect(&t.rect, p)) {
      return int(i);
    }
  }
  return -1;
}

// For a callback tool this sends a message to the tool's window, whose handler may change the
// tools or destroy the tooltip. After the send only the local di is read; callers must fetch the
// state again before relying on it.
CString TipText(HWND tip, State& s, int index) {
  if (index < 0 || index >= int(s.tools.size())) return {};
  Tool& t = s.tools[std::size_t(index)];
  if (!t.callback) return t.text;
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = tip;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOW;
  di.uFlags = t.flags;
  di.lParam = t.lParam;
  HWND to = (t.flags & TTF_IDISHWND) ? t.hwnd : t.hwnd;
  if (!IsWindow(to)) return {};
  SendMessageW(to, WM_NOTIFY, WPARAM(t.id), reinterpret_cast<LPARAM>(&di));
  // Ends the string even if the handler filled all 80 characters of the inline buffer.
  di.szText[79] = 0;
  // Pointer values up to 0xFFFF are resource ids, not addresses, and must not be read as strings.
  // In that case, or with a null pointer, szText is used, which is empty if the handler left it
  // alone.
  if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && di.lpszText != di.szText &&
      reinterpret_cast<std::uintptr_t>(di.lpszText) > 0xFFFF)
    return CString(di.lpszText);
  return CString(di.szText);
}

// ---- Measuring ------------------------------------------------------------------------

HFONT FontOf(const State& s) { return s.font ? s.font : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

// Used for both measuring and drawing, so that lines break at the same places in both.
UINT TextFlags(HWND tip, const State& s) {
  UINT f = DT_LEFT | DT_NOCLIP | DT_EXPANDTABS;
  if (StyleOf(tip) & TTS_NOPREFIX) f |= DT_NOPREFIX;
  f |= s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  return f;
}

// The size of the tip window for `text` (and the title), frame included.
SIZE Measure(HWND tip, const State& s, const CString& text) {
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  // DT_CALCRECT wraps at the width passed in, so padding and frame come off first: a maximum of
  // 200 leaves 200 - 8 - 2 = 190 for text. The floor of 1 keeps very small maximums from giving a
  // zero or negative width.
  RECT r{0, 0, s.maxWidth >= 0 ? std::max(1, s.maxWidth - 2 * kPadX - 2) : 0, 0};
  // A tip with only a title still gets the height of one text line.
  CString shown = text.IsEmpty() ? CString(u" ") : text;
  DrawTextW(dc, shown.GetString(), shown.GetLength(), &r, TextFlags(tip, s) | DT_CALCRECT);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!s.title.IsEmpty()) {
    RECT tr{0, 0, 0, 0};
    DrawTextW(dc, s.title.GetString(), s.title.GetLength(), &tr, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    w = std::max<int>(w, tr.right - tr.left);
    h += tr.bottom - tr.top + kPadY;
  }
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  // Adds what Paint takes off again: text of 100 by 13 without margins gives a window of 110 by
  // 19.
  return SIZE{w + 2 * kPadX + 2 + s.margin.left + s.margin.right, h + 2 * kPadY + 2 + s.margin.top + s.margin.bottom};
}

// ---- Showing and hiding ---------------------------------------------------------------

void Hide(HWND tip, State& s) {
  // Done before the shown test, so calling Hide with no tip up is harmless and still stops a
  // leftover timer.
  KillTimer(tip, kTimerPop);
  if (!s.shown) return;
  // Cleared before the TTN_POP message, so a handler that causes another Hide gets an early return
  // instead of a second notification. current must still name the old tool here, as it supplies
  // the receiver and id.
  s.shown = false;
  ShowWindow(tip, SW_HIDE);
  if (s.current >= 0 && s.current < int(s.tools.size())) {
    const Tool& t = s.tools[std::size_t(s.current)];
    NMHDR nm{tip, t.id, TTN_POP};
    if (IsWindow(t.hwnd)) SendMessageW(t.hwnd, WM_NOTIFY, WPARAM(t.id), reinterpret_cast<LPARAM>(&nm));
  }
}

// Without TTS_ALWAYSTIP a tip appears only if the tool's top-level window is the active one, so
// tools in background windows stay quiet.
bool OwnerActive(HWND tip, const Tool& t) {
  if (StyleOf(tip) & TTS_ALWAYSTIP) return true;
  HWND w = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
  HWND top = GetAncestor(w, GA_ROOT);
  return top && GetActiveWindow() == top;
}

// Shows the tip of tool `index` with its top-left corner (or, for a centred
// tip, its top centre) at `at` in screen coordinates, kept on the screen.
void ShowAt(HWND tip, State& s, int index, POINT at, bool center) {
  CString text = TipText(tip, s, index);
  State* again = Get(tip);  // the callback may have destroyed the tooltip
  // The callback may also have removed tools, so the index is checked again before it is used
  // below.
  if (!again || index >= int(again->tools.size())) return;
  if (text.IsEmpty() && s.title.IsEmpty()) return;
  SIZE sz = Measure(tip, s, text);
  // A tip 110 wide centred on x = 400 starts at 345.
  if (center) at.x -= sz.cx / 2;
  // The full screen is the fallback should the work area query fail.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The right and bottom limits apply first and the left and top ones last, so a tip larger than
  // the work area keeps its top-left corner visible. With a work area from 0 to 1920, a tip 110
  // wide asked for at 1900 moves to 1810.
  at.x = std::max(work.left, std::min<LONG>(at.x, work.right - sz.cx));
  at.y = std::max(work.top, std::min<LONG>(at.y, work.bottom - sz.cy));
  // The window text carries the tip's text to Paint, so repainting does not ask a callback tool
  // again.
  SetWindowTextW(tip, text.GetString());
  // Set before TTN_SHOW goes out, so that a handler asking for the current tool already gets this
  // one.
  s.current = index;
  s.shown = true;
  const Tool& t = s.tools[std::size_t(index)];
  NMHDR nm{tip, t.id, TTN_SHOW};
  if (IsWindow(t.hwnd)) SendMessageW(t.hwnd, WM_NOTIFY, WPARAM(t.id), reinterpret_cast<LPARAM>(&nm));
  // The TTN_SHOW handler may have destroyed the tooltip.
  if (!IsWindow(tip)) return;
  SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // When a new text yields the same size and place, moving the window alone would not repaint it.
  InvalidateRect(tip, nullptr, TRUE);
}

// The delay has passed over the current tool: show its tip below the pointer.
void ShowCurrent(HWND tip, State& s) {
  if (!s.active || s.current < 0 || s.current >= int(s.tools.size()) || s.current == s.suppressed) return;
  const Tool& t = s.tools[std::size_t(s.current)];
  if (!OwnerActive(tip, t)) return;
  POINT p;
  // The pointer can leave the tool without a relayed message, for instance straight into another
  // program's window, so its position is read afresh and tested against the tool.
  GetCursorPos(&p);
  // Only while the pointer is still over the tool.
  HWND w = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
  POINT c = p;
  if (!IsWindow(w) || !ScreenToClient(w, &c)) return;
  if (!(t.flags & TTF_IDISHWND) && !PtInRect(&t.rect, c)) return;
  if (t.flags & TTF_IDISHWND) {
    RECT rc;
    GetClientRect(w, &rc);
    if (!PtInRect(&rc, c)) return;
  }
  int cy = GetSystemMetrics(SM_CYCURSOR);
  // Places the tip below the pointer: a cursor height of 32 gives an offset of 21 pixels, and 20
  // is used if the height is unavailable.
  ShowAt(tip, s, s.current, POINT{p.x, p.y + (cy > 0 ? cy * 2 / 3 : 20)}, (t.flags & TTF_CENTERTIP) != 0);
  // ShowAt can return without showing anything, or with the tooltip destroyed, so the state is
  // looked up again before the pop timer starts. Tracked tips call ShowAt directly and get no pop
  // timer from here.
  if (State* again = Get(tip); again && again->shown) SetTimer(tip, kTimerPop, UINT(AutoPop(*again)), nullptr);
}

void SetCurrent(HWND tip, State& s, int index) {
  if (index == s.current) return;
  // Must come before current changes, because Hide sends TTN_POP for the tool that current names.
  if (s.shown) Hide(tip, s);
  s.current = index;
  // Moving to another tool, or to none (-1), lifts the suppression. After a click on tool 2,
  // leaving it and coming back starts the delay anew.
  if (s.suppressed != index) s.suppressed = -1;
  KillTimer(tip, kTimerShow);
  if (index >= 0 && s.active) SetTimer(tip, kTimerShow, UINT(std::max(1, Initial(s))), nullptr);
}

void Relay(HWND tip, State& s, const MSG& m) {
  if (!s.active || !IsWindow(m.hwnd)) return;
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  switch (m.message) {
    case WM_MOUSEMOVE: {
      // Mouse moves carry client coordinates of m.hwnd, which is what HitTool compares against.
      int hit = HitTool(s, m.hwnd, p);
      if (hit != s.current) {
        SetCurrent(tip, s, hit);
      } else if (hit >= 0 && !s.shown && s.suppressed != hit) {
        // Still over the same tool: the delay restarts with each move, as
        // the pointer has not rested yet.
        KillTimer(tip, kTimerShow);
        SetTimer(tip, kTimerShow, UINT(std::max(1, Initial(s))), nullptr);
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
      KillTimer(tip, kTimerShow);
      Hide(tip, s);
      s.suppressed = HitTool(s, m.hwnd, p);
      // Making the clicked tool current as well means that the next move over it counts as the
      // same tool and, being suppressed, starts no timer.
      if (s.suppressed >= 0) s.current = s.suppressed;
      break;
    default: break;
  }
}

// ---- Painting -------------------------------------------------------------------------

void Paint(HWND tip, HDC dc, const State& s) {
  RECT rc;
  GetClientRect(tip, &rc);
  const COLORREF bk = s.bk != CLR_INVALID ? s.bk : GetSysColor(COLOR_INFOBK);
  const COLORREF fg = s.fg != CLR_INVALID ? s.fg : GetSysColor(COLOR_INFOTEXT);
  platform::paint::FillSolidRect(dc, rc, bk);
  HBRUSH frame = CreateSolidBrush(fg);
  FrameRect(dc, &rc, frame);
  DeleteObject(frame);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  // The same insets that Measure added: frame, padding, then the caller's margins.
  RECT tr{rc.left + 1 + kPadX + s.margin.left, rc.top + 1 + kPadY + s.margin.top,
          rc.right - 1 - kPadX - s.margin.right, rc.bottom - 1 - kPadY - s.margin.bottom};
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  if (!s.title.IsEmpty()) {
    LOGFONTW lf{};
    GetObjectW(FontOf(s), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    SelectObject(dc, bold);
    RECT title = tr;
    int h = DrawTextW(dc, s.title.GetString(), s.title.GetLength(), &title, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    // A font must not be deleted while selected into a DC, so the regular one goes back in first.
    SelectObject(dc, FontOf(s));
    DeleteObject(bold);
    // Moves the text below the title, matching the extra height in Measure.
    tr.top += h + kPadY;
  }
  int n = GetWindowTextLengthW(tip);
  std::u16string buf(std::size_t(n) + 1, u'\0');
  GetWindowTextW(tip, buf.data(), n + 1);
  DrawTextW(dc, buf.c_str(), n, &tr, TextFlags(tip, s));
  SelectObject(dc, old);
}

// ---- The window procedure -------------------------------------------------------------

LRESULT TooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  // The cases below rely on s being set; a message that finds no state gets the default handling.
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    // Mouse input passes through to the window beneath. Otherwise a tip under the pointer would
    // take the moves away from its own tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Paint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) Paint(h, dc, *s);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
      if (wp == kTimerShow) {
        KillTimer(h, kTimerShow);
        ShowCurrent(h, *s);
      } else if (wp == kTimerPop) {
        Hide(h, *s);
        s->suppressed = s->current;  // it stays away until the pointer moves to another tool
      }
      return 0;

    case TTM_ACTIVATE:
      s->active = wp != 0;
      if (!s->active) {
        KillTimer(h, kTimerShow);
        Hide(h, *s);
        // With no current tool, the first move after reactivation counts as entering a tool and
        // starts the delay.
        s->current = -1;
      }
      return 0;
    case TTM_ADDTOOLW: {
      if (!ValidInfo(lp)) return FALSE;
      auto* ti = reinterpret_cast<const TOOLINFOW*>(lp);
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      // lParam is read only if cbSize covers everything up to the structure's last pointer-sized
      // field; shorter structures get 0.
      t.lParam = ti->cbSize >= sizeof(TOOLINFOW) - sizeof(void*) ? ti->lParam : 0;
      t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
      if (!t.callback && ti->lpszText && reinterpret_cast<std::uintptr_t>(ti->lpszText) > 0xFFFF)
        t.text = CString(ti->lpszText);
      int at = Find(*s, ti);
      // Adding a known hwnd and id replaces the tool in place, so the stored indices stay valid.
      if (at >= 0) s->tools[std::size_t(at)] = t;
      else s->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLW: {
      if (!ValidInfo(lp)) return 0;
      int at = Find(*s, reinterpret_cast<const TOOLINFOW*>(lp));
      if (at < 0) return 0;
      if (s->current == at) {
        KillTimer(h, kTimerShow);
        Hide(h, *s);
      }
      // The TTN_POP handler run by Hide may have destroyed the tooltip and its state.
      if (!(s = Get(h))) return 0;
      s->tools.erase(s->tools.begin() + at);
      // Indices follow their tools: after tool 2 is erased, 2 becomes -1, 3 becomes 2 and 1 stays.
      auto shift = [at](int& i) { i = i == at ? -1 : i > at ? i - 1 : i; };
      shift(s->current);
      shift(s->suppressed);
      shift(s->tracked);
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      if (!ValidInfo(lp)) return 0;
      auto* ti = reinterpret_cast<const TOOLINFOW*>(lp);
      if (int at = Find(*s, ti); at >= 0) s->tools[std::size_t(at)].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      if (!ValidInfo(lp)) return 0;
      auto* ti = reinterpret_cast<const TOOLINFOW*>(lp);
      int at = Find(*s, ti);
      if (at < 0) return 0;
      Tool& t = s->tools[std::size_t(at)];
      t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
      t.text = !t.callback && ti->lpszText && reinterpret_cast<std::uintptr_t>(ti->lpszText) > 0xFFFF
                   ? CString(ti->lpszText)
                   : CString();
      // A visible tip is measured again for its new text but keeps its corner. Centring is off
      // because the window's left edge is already the final position; centring again would shift
      // it by half its width.
      if (s->shown && s->current == at) {
        RECT wr;
        GetWindowRect(h, &wr);
        ShowAt(h, *s, at, POINT{wr.left, wr.top}, false);
      }
      return 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_GETTEXTW: {
      if (!ValidInfo(lp)) return FALSE;
      auto* ti = reinterpret_cast<TOOLINFOW*>(lp);
      int at = Find(*s, ti);
      if (at < 0) return FALSE;
      const Tool& t = s->tools[std::size_t(at)];
      if (msg == TTM_GETTOOLINFOW) {
        ti->uFlags = t.flags;
        ti->rect = t.rect;
        if (ti->cbSize >= sizeof(TOOLINFOW) - sizeof(void*)) ti->lParam = t.lParam;
      }
      if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW) {
        // The caller's buffer: wParam characters for TTM_GETTEXT, else the original's 80.
        const std::size_t room = msg == TTM_GETTEXTW && wp ? std::size_t(wp) : 80;
        const std::u16string& text = t.text.str();
        // room is at least 1, since a wParam of 0 selects 80, so the subtraction cannot wrap. With
        // 80, at most 79 characters and the terminator are written.
        std::size_t n = std::min(room - 1, text.size());
        std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), ti->lpszText);
        ti->lpszText[n] = 0;
      }
      return TRUE;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(s->tools.size());
    case TTM_HITTESTW: {
      auto* hi = reinterpret_cast<TTHITTESTINFOW*>(lp);
      if (!hi) return FALSE;
      int at = HitTool(*s, hi->hwnd, hi->pt);
      if (at < 0) return FALSE;
      const Tool& t = s->tools[std::size_t(at)];
      hi->ti.uFlags = t.flags;
      hi->ti.hwnd = t.hwnd;
      hi->ti.uId = t.id;
      hi->ti.rect = t.rect;
      return TRUE;
    }
    case TTM_RELAYEVENT:
      if (lp) Relay(h, *s, *reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_UPDATE:
      if (s->shown && s->current >= 0) {
        RECT wr;
        GetWindowRect(h, &wr);
        ShowAt(h, *s, s->current, POINT{wr.left, wr.top}, false);
      } else if (s->active && s->tracked < 0) {
        // Find the tool under the pointer again and start the delay for it.
        POINT p;
        GetCursorPos(&p);
        HWND w = WindowFromPoint(p);
        int hit = -1;
        if (w) {
          POINT c = p;
          ScreenToClient(w, &c);
          hit = HitTool(*s, w, c);
        }
        if (hit != s->current) SetCurrent(h, *s, hit);
        else if (hit >= 0 && s->suppressed != hit) SetTimer(h, kTimerShow, UINT(std::max(1, Initial(*s))), nullptr);
      }
      return 0;
    case TTM_POP:
      KillTimer(h, kTimerShow);
      Hide(h, *s);
      return 0;
    case TTM_POPUP:
      // Skips the delay, but the checks in ShowCurrent still apply: the pointer must be over the
      // tool, and the tool not suppressed.
      if (s->current >= 0) {
        KillTimer(h, kTimerShow);
        ShowCurrent(h, *s);
      }
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = s->maxWidth;
      s->maxWidth = int(lp) < 0 ? -1 : int(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETDELAYTIME: {
      // The delay is a signed 16-bit value, so a low word of 0xFFFF reads as -1 and brings back
      // the default derived from the double-click time.
      int ms = int(SHORT(LOWORD(std::uintptr_t(lp))));
      switch (wp) {
        case TTDT_INITIAL: s->delayInitial = ms; break;
        case TTDT_AUTOPOP: s->delayAutoPop = ms; break;
        case TTDT_RESHOW: s->delayReshow = ms; break;
        case TTDT_AUTOMATIC:
          // 500 sets the auto-pop time to 5000 and the reshow time to 100; a negative value
          // returns all three to their defaults.
          s->delayInitial = ms;
          s->delayAutoPop = ms < 0 ? -1 : ms * 10;
          s->delayReshow = ms < 0 ? -1 : ms / 5;
          break;
        default: break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wp) {
        case TTDT_INITIAL: return Initial(*s);
        case TTDT_AUTOPOP: return AutoPop(*s);
        case TTDT_RESHOW: return s->delayReshow >= 0 ? s->delayReshow : int(GetDoubleClickTime()) / 5;
        default: return 0;
      }
    // Passing CLR_INVALID returns to the system tip colour.
    case TTM_SETTIPBKCOLOR: s->bk = COLORREF(wp); return 0;
    case TTM_SETTIPTEXTCOLOR: s->fg = COLORREF(wp); return 0;
    case TTM_GETTIPBKCOLOR: return s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMARGIN:
      if (lp) s->margin = *reinterpret_cast<const RECT*>(lp);
      return 0;
    case TTM_GETMARGIN:
      if (lp) *reinterpret_cast<RECT*>(lp) = s->margin;
      return 0;
    case TTM_SETTITLEW:
      s->title = lp ? CString(reinterpret_cast<LPCWSTR>(lp)) : CString();
      return TRUE;
    case TTM_TRACKACTIVATE: {
      int at = ValidInfo(lp) ? Find(*s, reinterpret_cast<const TOOLINFOW*>(lp)) : -1;
      if (wp && at >= 0 && (s->tools[std::size_t(at)].flags & TTF_TRACK)) {
        KillTimer(h, kTimerShow);
        // Another tool's tip is closed first, while current still names it, so that its owner
        // receives TTN_POP.
        if (s->shown && s->current != at) Hide(h, *s);
        if (!(s = Get(h))) return 0;
        s->tracked = at;
        if (s->active) {
          ShowAt(h, *s, at, s->trackPos, (s->tools[std::size_t(at)].flags & TTF_CENTERTIP) != 0);
        }
      } else if (!wp) {
        // Hide needs current for its notification, so the indices are reset only afterwards, and
        // only if the state still exists.
        if (s->tracked >= 0 && s->current == s->tracked) Hide(h, *s);
        if ((s = Get(h))) {
          s->tracked = -1;
          s->current = -1;
        }
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // The macros keep the sign, so positions on a monitor left of or above the primary one work.
      s->trackPos = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (s->tracked >= 0 && s->shown && s->current == s->tracked) {
        const Tool& t = s->tools[std::size_t(s->tracked)];
        // Each move passes through ShowAt, so a callback tool is asked for its text again and the
        // tip stays within the work area.
        ShowAt(h, *s, s->tracked, s->trackPos, (t.flags & TTF_CENTERTIP) != 0);
      }
      return 0;
    case TTM_WINDOWFROMPOINT:
      return lp ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(lp))) : 0;
    case TTM_GETCURRENTTOOLW: {
      // With a null lParam the result alone tells whether a tip is showing.
      if (s->current < 0 || !s->shown) return FALSE;
      if (ValidInfo(lp)) {
        auto* ti = reinterpret_cast<TOOLINFOW*>(lp);
        const Tool& t = s->tools[std::size_t(s->current)];
        ti->uFlags = t.flags;
        ti->hwnd = t.hwnd;
        ti->uId = t.id;
        ti->rect = t.rect;
      }
      return TRUE;
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

namespace platform::controls {

// CS_SAVEBITS lets the system keep the screen contents under the tip, so windows beneath need not
// repaint when a short-lived tip goes away.
bool RegisterTooltipClass() { return RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc, CS_SAVEBITS); }

}  // namespace platform::controls

namespace {
// Exists for its initializer, which registers the class while the program loads, before any window
// can ask for it by name from main.
const bool g_registered = platform::controls::RegisterTooltipClass();
}
