// DefWindowProcW: the default handling of every message.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/upcalls.h"
#include "platform/window/state.h"

using namespace platform;
using namespace platform::window;

namespace {

// Supplies the fallback behaviour for window messages: it stores and returns the title, paints and
// hit-tests the non-client area, picks cursors and colours, and turns one message into others,
// such as a close command into WM_CLOSE. State lives in the window's Record, looked up once on
// entry. Messages sent from here can run code that destroys the window, so a case that still needs
// the Record afterwards looks it up again. DrawFrame and HitTest both measure in window
// coordinates, with the client rectangle relative to the window's top left corner.
constexpr WPARAM kScClose = 0xF060;

// Null text clears the title. The back end hears of it only for a created top-level window;
// otherwise the text is just stored.
void SetText(Record* r, LPCWSTR text) {
  r->text = text ? CString(text) : CString();
  if (!(r->style & WS_CHILD) && r->created) backend::Current().TopLevelTitle(r->hwnd, r->text);
}

HBRUSH SysBrush(int index) { return ::GetSysColorBrush(index); }

// A null brush paints nothing, so a missing system colour brush leaves the area as it was.
void FillWith(HDC dc, const RECT& rc, HBRUSH brush) {
  if (brush) ::FillRect(dc, &rc, brush);
}

// Paints from the outside in: rc starts as the whole window and shrinks past each part drawn, so
// the order of the steps decides where the next part lands.
void DrawFrame(Record* r) {
  if (r->client.left == 0 && r->client.top == 0 && r->client.right == r->rect.right - r->rect.left &&
      r->client.bottom == r->rect.bottom - r->rect.top)
    return;  // no non-client area
  HDC dc = GetWindowDC(r->hwnd);
  if (!dc) return;
  RECT rc{0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top};
  DWORD s = r->style, ex = r->exstyle;
  // One frame kind is chosen, the thick one first. WS_CAPTION contains the WS_DLGFRAME bit, so a
  // captioned window without a thick frame gets the dialog frame, not the one-pixel border.
  if (s & WS_THICKFRAME) {
    FillWith(dc, rc, SysBrush(COLOR_ACTIVEBORDER));
    ::DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    InflateRect(&rc, -GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME));
  } else if ((s & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    FillWith(dc, rc, SysBrush(COLOR_3DFACE));
    ::DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    InflateRect(&rc, -GetSystemMetrics(SM_CXDLGFRAME), -GetSystemMetrics(SM_CYDLGFRAME));
  } else if (s & WS_BORDER) {
    // One pixel in the frame colour on each side.
    HBRUSH b = SysBrush(COLOR_WINDOWFRAME);
    FillWith(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, b);
    FillWith(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, b);
    FillWith(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, b);
    FillWith(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, b);
    InflateRect(&rc, -1, -1);
  }
  // WS_CAPTION is two bits, one of them WS_BORDER; without the full comparison a merely bordered
  // window would get a caption.
  if ((s & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    // The last pixel row of the caption height is a separating line. With rc.top 3 and cap 19 the
    // bar covers rows 3 to 20, the line is row 21, and the rest starts at 22.
    RECT bar{rc.left, rc.top, rc.right, rc.top + cap - 1};
    FillWith(dc, bar, SysBrush(COLOR_ACTIVECAPTION));
    FillWith(dc, RECT{rc.left, bar.bottom, rc.right, bar.bottom + 1}, SysBrush(COLOR_3DFACE));
    if (!r->text.IsEmpty()) {
      ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
      ::SetBkMode(dc, TRANSPARENT);
      RECT t = bar;
      t.left += 4;
      ::DrawTextW(dc, r->text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    rc.top += cap;
  }
  // Drawn after rc.top has moved below the caption, so the sunken edge surrounds only what lies
  // beneath it.
  if (ex & WS_EX_CLIENTEDGE) {
    ::DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
    InflateRect(&rc, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  if (ex & WS_EX_STATICEDGE) {
    ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&rc, -1, -1);
  }
  // Scroll bar areas belong to the scroll bar code; without it, the face colour.
  if (!((s & (WS_VSCROLL | WS_HSCROLL)) && upcalls::PaintFrameScrollBars(r->hwnd, dc))) {
    // The strips lie just outside the client rectangle, which already excludes them.
    if (s & WS_VSCROLL)
      FillWith(dc, RECT{r->client.right, r->client.top, r->client.right + GetSystemMetrics(SM_CXVSCROLL), r->client.bottom},
               SysBrush(COLOR_SCROLLBAR));
    // With both bars present this strip is widened by the vertical bar's width, so it also fills
    // the corner between them.
    if (s & WS_HSCROLL)
      FillWith(dc, RECT{r->client.left, r->client.bottom, r->client.right + ((s & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                        r->client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
               SysBrush(COLOR_3DFACE));
  }
  ReleaseDC(r->hwnd, dc);
}

// Takes a screen point and tests the client area first, then the frame, caption and scroll bars;
// the first match wins.
LRESULT HitTest(Record* r, POINT screen) {
  RECT w = ScreenRectOf(r);
  if (!PtInRect(&w, screen)) return HTNOWHERE;
  POINT p{screen.x - w.left, screen.y - w.top};
  if (PtInRect(&r->client, p)) return HTCLIENT;
  DWORD s = r->style;
  int W = w.right - w.left, H = w.bottom - w.top;
  RECT in;
  // Scroll bars, caption and inner edges are masked out, leaving the thickness of the bare outer
  // frame. The left value is then used for all four sides.
  FrameThickness(s & ~(WS_VSCROLL | WS_HSCROLL | WS_CAPTION), r->exstyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE),
                 false, in);
  int f = in.left;
  if ((s & WS_THICKFRAME) && !(s & WS_MAXIMIZE)) {
    // Corners reach along the edges well beyond the frame's thickness, which makes them easier to
    // grab. With f 4, a caption of 19 and W 200, corner is 23: on the top edge x below 23 is top
    // left and x from 177 is top right.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    bool left = p.x < f, right = p.x >= W - f, top = p.y < f, bottom = p.y >= H - f;
    if (left || right || top || bottom) {
      if (top) return p.x < corner ? HTTOPLEFT : (p.x >= W - corner ? HTTOPRIGHT : HTTOP);
      if (bottom) return p.x < corner ? HTBOTTOMLEFT : (p.x >= W - corner ? HTBOTTOMRIGHT : HTBOTTOM);
      if (left) return p.y < corner ? HTTOPLEFT : (p.y >= H - corner ? HTBOTTOMLEFT : HTLEFT);
      return p.y < corner ? HTTOPRIGHT : (p.y >= H - corner ? HTBOTTOMRIGHT : HTRIGHT);
    }
  } else if (p.x < f || p.y < f || p.x >= W - f || p.y >= H - f) {
    // A maximized thick-framed window also ends up here, so its edges offer no resizing.
    return HTBORDER;
  }
  if ((s & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics((r->exstyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (p.y >= f && p.y < f + cap) {
      // The close area is measured from the inner right side of the frame and exists only with
      // WS_SYSMENU.
      if ((s & WS_SYSMENU) && p.x >= W - f - GetSystemMetrics(SM_CXSIZE) - 2) return HTCLOSE;
      return HTCAPTION;
    }
  }
  if ((s & WS_VSCROLL) && p.x >= r->client.right && p.y >= r->client.top && p.y < r->client.bottom) return HTVSCROLL;
  if ((s & WS_HSCROLL) && p.y >= r->client.bottom && p.x >= r->client.left && p.x < r->client.right) return HTHSCROLL;
  // The square where both scroll bars meet belongs to neither.
  if ((s & WS_VSCROLL) && (s & WS_HSCROLL) && p.x >= r->client.right && p.y >= r->client.bottom) return HTSIZE;
  // What remains, such as the sunken edge around the client area, counts as border.
  return HTBORDER;
}

// Opposite sides and corners share a cursor; the caption and other codes get the arrow.
LPCWSTR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Record* r = Find(hwnd);
  if (!r) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      // An integer in pointer form is not a string and must not be read as one, so such a name is
      // skipped.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) r->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* rc = reinterpret_cast<RECT*>(lp);  // rgrc[0] leads NCCALCSIZE_PARAMS too
      if (rc) *rc = DefaultNcCalc(r, *rc);
      return 0;
    }
    case WM_SETTEXT:
      SetText(r, reinterpret_cast<LPCWSTR>(lp));
      // Only a visible caption shows the text, so other windows skip the frame redraw.
      if ((r->style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lp);
      int max = int(wp);
      if (!buf || max <= 0) return 0;
      // The buffer size includes the terminator: with wp 5, the text "Window" is cut to "Wind" and
      // 4 is returned.
      int n = std::min(r->text.GetLength(), max - 1);
      std::copy_n(r->text.GetString(), n, buf);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return r->text.GetLength();
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty begin and end pair validates the update region; without it WM_PAINT would keep
      // coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = r->cls ? r->cls->background : nullptr;
      // Returning 0 reports that the background was not erased.
      if (!b) return 0;
      RECT c;
      GetClientRect(hwnd, &c);
      FillWith(reinterpret_cast<HDC>(wp), c, b);
      return 1;
    }
    case WM_NCPAINT:
      DrawFrame(r);
      return 0;
    case WM_NCACTIVATE:
      if ((r->style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return TRUE;
    case WM_NCHITTEST: return HitTest(r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTVSCROLL || wp == HTHSCROLL)
        upcalls::PressFrameScrollBar(hwnd, wp == HTVSCROLL ? 1 /* SB_VERT */ : 0 /* SB_HORZ */,
                                     POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_SETCURSOR: {
      if ((r->style & WS_CHILD) && r->parent) {
        // The parent gets the first say, and a nonzero answer ends the handling.
        if (SendMessageW(r->parent, WM_SETCURSOR, wp, lp)) return TRUE;
        // The parent's handler may have destroyed this window, so the old Record pointer cannot be
        // trusted.
        if (!(r = Find(hwnd))) return FALSE;
      }
      // The hit code is a signed 16-bit value, so the cast keeps negative codes negative.
      LRESULT hit = SHORT(LOWORD(std::uintptr_t(lp)));
      if (hit == HTCLIENT) {
        if (r->cls && r->cls->cursor) {
          ::SetCursor(r->cls->cursor);
          return TRUE;
        }
        return FALSE;
      }
      ::SetCursor(::LoadCursorW(nullptr, CursorForHit(hit)));
      // True only for the sizing edges and corners. For a caption hit the arrow is set but FALSE
      // returned, so a child asking its parent still goes on to choose its own cursor.
      return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
    }
    case WM_MOUSEACTIVATE:
      if ((r->style & WS_CHILD) && r->parent) {
        // A nonzero answer from the parent decides; zero falls through to plain activation.
        if (LRESULT res = SendMessageW(r->parent, WM_MOUSEACTIVATE, wp, lp)) return res;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // A minimized window is activated without taking the keyboard focus.
      if (LOWORD(wp) != WA_INACTIVE && !(r->style & WS_MINIMIZE)) ::SetFocus(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off:
      // 0xF063 still compares as 0xF060.
      if ((wp & 0xFFF0) == kScClose) {
        if (!(r->cls && (r->cls->style & CS_NOCLOSE))) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!pos) return 0;
      // The platform reports the move before the size.
      if (!(pos->flags & kSwpNoClientMove)) {
        // The position is the client area's corner, hence the sum of the window and client
        // offsets.
        CallProc(r, WM_MOVE, 0, MakePointLParam(r->rect.left + r->client.left, r->rect.top + r->client.top));
        // The WM_MOVE handler may destroy the window; the size step needs a live Record.
        if (!(r = Find(hwnd))) return 0;
      }
      if (!(pos->flags & kSwpNoClientSize)) {
        WPARAM kind = (r->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (r->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        CallProc(r, WM_SIZE, kind,
                 MAKELPARAM(WORD(r->client.right - r->client.left), WORD(r->client.bottom - r->client.top)));
      }
      return 0;
    }
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wp);
      if ((lp & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
      // Background first, so that the client content is drawn over it.
      if (lp & PRF_ERASEBKGND) SendMessageW(hwnd, WM_ERASEBKGND, wp, 0);
      if (lp & PRF_CLIENT) SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), lp);
      return 0;
    }
    case WM_PRINTCLIENT: return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      if (msg == WM_CTLCOLORSCROLLBAR) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(SysBrush(COLOR_SCROLLBAR));
      }
      // Edit fields and list boxes get the window colour, the rest the face colour; the returned
      // brush matches the text background set here.
      bool editLike = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      int bk = editLike ? COLOR_WINDOW : COLOR_3DFACE;
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(bk));
      return reinterpret_cast<LRESULT>(SysBrush(bk));
    }
    case WM_SETREDRAW:
      // The platform turns drawing off by taking WS_VISIBLE away quietly.
      if (wp) r->style |= WS_VISIBLE;
      else r->style &= ~WS_VISIBLE;
      // Keeps the separate visibility flag in step with the style bit; nothing is repainted here.
      r->visible = r->style & WS_VISIBLE;
      return 0;
    case WM_SETFONT: return 0;
    case WM_GETFONT: return 0;
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A child that does not scroll passes the wheel up: the focus often
      // sits in an edit field inside the control that does.
      if ((r->style & WS_CHILD) && r->parent) return SendMessageW(r->parent, msg, wp, lp);
      return 0;
    case WM_CONTEXTMENU:
      // Climbs one parent at a time for as long as each window leaves the message to this default.
      if ((r->style & WS_CHILD) && r->parent) SendMessageW(r->parent, WM_CONTEXTMENU, wp, lp);
      return 0;
    case WM_GETMINMAXINFO:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
    case WM_GETDLGCODE:
      return 0;
    case WM_CANCELMODE:
      // Ends an open pop-up menu, as the platform's default handling does.
      upcalls::CancelMode();
      return 0;
    default: return 0;
  }
}
