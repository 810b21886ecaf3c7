// Window geometry: rectangles, coordinate mapping, SetWindowPos and
// ShowWindow, frames, system metrics and plain point-to-window lookups.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/paint/surface.h"
#include "platform/window/input.h"
#include "platform/window/state.h"

using namespace platform;
using namespace platform::window;

namespace platform::window {

// Gives the width of the frame on each side, from the styles alone. A WS_THICKFRAME window with
// WS_CAPTION and WS_EX_CLIENTEDGE has 4 + 2 = 6 on the left, right and bottom and 4 + 19 + 2 = 25
// on top; WS_VSCROLL makes the right side 22. DefaultNcCalc takes these off a window rectangle and
// AdjustWindowRectEx adds them to a client one, so the two agree through this function.
void FrameThickness(DWORD style, DWORD exstyle, bool child, RECT& in) {
  in = RECT{0, 0, 0, 0};
  int frame = 0;
  // One border kind applies, the thickest first. The edges further down are added to it.
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  in.left = in.right = in.top = in.bottom = frame;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain test would
  // give a bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics((exstyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    in.top += cap;
  }
  (void)child;
  int edge = 0;
  if (exstyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exstyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  in.left += edge;
  in.right += edge;
  in.top += edge;
  in.bottom += edge;
  if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
}

RECT DefaultNcCalc(Record* r, const RECT& w) {
  RECT in;
  FrameThickness(r->style, r->exstyle, (r->style & WS_CHILD) != 0, in);
  RECT c{w.left + in.left, w.top + in.top, w.right - in.right, w.bottom - in.bottom};
  // A window smaller than its frame gets an empty client area instead of a negative one: 5 wide
  // with insets of 4 gives left 4 and right 1, and right is raised to 4.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Asks the window procedure for the client area with the plain RECT form of WM_NCCALCSIZE.
// SetWindowPos uses the longer form, with the old rectangles, when a window changes.
void ComputeFrame(Record* r) {
  RECT w = r->rect;
  RECT c = w;
  HWND h = r->hwnd;
  CallProc(r, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&c));
  // The procedure may destroy the window, so the record is looked up again by handle.
  if (!(r = Find(h))) return;
  // The client rectangle is kept relative to the window's own corner, which lets a window move
  // without recomputing it.
  r->client = RECT{c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top};
}

}  // namespace platform::window

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Record* r = Find(hwnd);
  if (!r || !rect) return FALSE;
  *rect = ScreenRectOf(r);
  return TRUE;
}

// The result starts at 0,0, so right and bottom are the client width and height.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Record* r = Find(hwnd);
  if (!r || !rect) return FALSE;
  *rect = RECT{0, 0, r->client.right - r->client.left, r->client.bottom - r->client.top};
  return TRUE;
}

namespace {
// The screen position of client point 0,0: the window's corner plus the frame on the left and top.
// The mapping functions below are built on it.
POINT ClientOrigin(Record* r) {
  POINT o = ScreenOriginOf(r);
  return POINT{o.x + r->client.left, o.y + r->client.top};
}
}  // namespace

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Record* r = Find(hwnd);
  if (!r || !pt) return FALSE;
  POINT o = ClientOrigin(r);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Record* r = Find(hwnd);
  if (!r || !pt) return FALSE;
  POINT o = ClientOrigin(r);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  // A null window stands for the screen, whose origin is 0,0.
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Record* r = Find(from);
    if (!r) return 0;
    a = ClientOrigin(r);
  }
  if (to) {
    Record* r = Find(to);
    if (!r) return 0;
    b = ClientOrigin(r);
  }
  // With origins 100,50 and 30,20 each point moves by 70,30.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin also give 0, the value returned for a bad handle, so the last
  // error is cleared on success.
  SetLastError(0);
  return int(MAKELONG(WORD(SHORT(dx)), WORD(SHORT(dy))));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Moves, sizes, restacks, shows or hides a window, in a fixed order: let the procedure amend the
// request, store the rectangle, recompute the client area, restack, change visibility, tell the
// back end, invalidate, then report WM_WINDOWPOSCHANGED. Messages run window code that may destroy
// the window, so the record is looked up again after the calls before the change is stored. It
// works on the thread that owns the window and fails on others.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Record* r = Find(hwnd);
  if (!r || r->thread != std::this_thread::get_id()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
      insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    // Placing a window after itself means leaving the order as it is.
    if (insertAfter == hwnd) flags |= SWP_NOZORDER;
    else if (!Find(insertAfter)) return FALSE;
  }
  // The two client flags are results worked out below, so a caller's own bits are removed.
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags & ~(kSwpNoClientSize | kSwpNoClientMove)};
  RECT old = r->rect;
  // Parts that are not to change are filled with current values, so the procedure sees a complete
  // position.
  if (flags & SWP_NOMOVE) { wp.x = old.left; wp.y = old.top; }
  if (flags & SWP_NOSIZE) { wp.cx = old.right - old.left; wp.cy = old.bottom - old.top; }
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  if (!(flags & SWP_NOSENDCHANGING)) {
    CallProc(r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(r = Find(hwnd))) return FALSE;
    // The procedure can write to the whole structure. The handle is put back, and the current
    // values are filled in again in case it added SWP_NOMOVE or SWP_NOSIZE.
    wp.hwnd = hwnd;
    if (wp.flags & SWP_NOMOVE) { wp.x = old.left; wp.y = old.top; }
    if (wp.flags & SWP_NOSIZE) { wp.cx = old.right - old.left; wp.cy = old.bottom - old.top; }
  }
  // Sizes are clamped a second time because the procedure may have made them negative.
  RECT now{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  // Change is judged by comparing rectangles, not by the flags passed, so asking for the present
  // position counts as neither a move nor a resize.
  bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
  bool moved = now.left != old.left || now.top != old.top;
  if (!sized) wp.flags |= SWP_NOSIZE;
  if (!moved) wp.flags |= SWP_NOMOVE;

  RECT oldClient = r->client;
  // Brings the old client area into the same coordinates as the window rectangle, so that old and
  // new can be compared below.
  OffsetRect(&oldClient, old.left, old.top);
  r->rect = now;
  if (sized || moved) ChildGeometryChanged(r);
  // A pure move skips this, since the client area is stored relative to the window.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    // The order is fixed by WM_NCCALCSIZE: new window, old window, old client area. The procedure
    // puts the new client area in the first.
    p.rgrc[0] = now;
    p.rgrc[1] = old;
    p.rgrc[2] = oldClient;
    p.lppos = &wp;
    CallProc(r, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!(r = Find(hwnd))) return FALSE;
    RECT c = p.rgrc[0];
    // Back to window-relative form: a window at 100 whose client area begins at 104 stores left 4.
    r->client = RECT{c.left - now.left, c.top - now.top, c.right - now.left, c.bottom - now.top};
  }
  RECT newClient = r->client;
  OffsetRect(&newClient, now.left, now.top);
  // The client area is compared apart from the window, because a frame change can alter it while
  // the window rectangle stays the same.
  if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
      newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
    wp.flags |= kSwpNoClientSize;
  if (newClient.left == oldClient.left && newClient.top == oldClient.top) wp.flags |= kSwpNoClientMove;

  bool top = !(r->style & WS_CHILD);
  bool zChanged = false;
  if (!(wp.flags & SWP_NOZORDER)) {
    if (top && wp.hwndInsertAfter == HWND_TOPMOST) r->exstyle |= WS_EX_TOPMOST;
    if (top && wp.hwndInsertAfter == HWND_NOTOPMOST) r->exstyle &= ~WS_EX_TOPMOST;
    // The sibling order is compared before and after, so a request that leaves the window where it
    // was causes no repaint.
    auto before = SiblingsOf(r);
    LinkZOrder(r, wp.hwndInsertAfter);
    zChanged = SiblingsOf(r) != before;
  }
  bool wasVisible = r->style & WS_VISIBLE;
  // When both flags are given, hiding wins because it is applied last.
  if (wp.flags & SWP_SHOWWINDOW) r->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) r->style &= ~WS_VISIBLE;
  r->visible = r->style & WS_VISIBLE;
  bool isVisible = r->visible;

  // Children have no counterpart in the back end, so it hears of top-level windows alone.
  if (top) {
    if (sized) EnsureSurface(r);
    if (sized || moved) backend::Current().TopLevelMoved(hwnd, r->rect);
    if (wasVisible != isVisible) backend::Current().TopLevelShown(hwnd, isVisible);
  }
  if (!(wp.flags & SWP_NOREDRAW)) {
    // A top-level window that merely moved is not repainted, whereas a moved child is.
    if (isVisible && (!wasVisible || sized || (moved && !top) || zChanged)) {
      InvalidateWhole(r);
    } else if (isVisible && (wp.flags & SWP_FRAMECHANGED)) {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    }
    // A child that was visible and has moved, changed size or gone may uncover part of its parent,
    // so the old rectangle is invalidated there.
    if (!top && wasVisible && (!isVisible || moved || sized)) InvalidateParentArea(r, old);
  }
  CallProc(r, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // Without SWP_NOACTIVATE a shown top-level window becomes the active one;
  // children, disabled windows and WS_EX_NOACTIVATE windows never do.
  if (top && !(wp.flags & SWP_NOACTIVATE) && (r = Find(hwnd)) && r->visible && r->enabled &&
      !r->destroying && !(r->exstyle & WS_EX_NOACTIVATE) && !(r->style & WS_MINIMIZE))
    ::SetActiveWindow(hwnd);
  return TRUE;
}

// The result tells whether the window was visible before, not whether the call worked. Commands
// without a case of their own, such as SW_SHOW, go to the common ending, which shows a hidden
// window and leaves a visible one alone.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Record* r = Find(hwnd);
  if (!r) return FALSE;
  bool was = r->style & WS_VISIBLE;
  bool top = !(r->style & WS_CHILD);
  UINT base = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  switch (cmd) {
    case SW_HIDE:
      if (!was) return FALSE;
      CallProc(r, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, base | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      return TRUE;
    case SW_MAXIMIZE: {
      // A window already maximized goes to the common ending, so restoreRect is not overwritten
      // with the maximized rectangle.
      if (top && !(r->style & WS_MAXIMIZE)) {
        RECT wa = backend::Current().WorkArea();
        RECT in;
        FrameThickness(r->style, r->exstyle, false, in);
        r->restoreRect = r->rect;
        r->style = (r->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        if (!was) CallProc(r, WM_SHOWWINDOW, TRUE, 0);
        if (!(r = Find(hwnd))) return was;
        // The border is pushed outside the work area. With a frame of 4 and a work area of 1024 by
        // 768 at 0,0 the window is placed at -4,-4 with size 1032 by 776. The top uses the left
        // inset because the top one includes the caption, which must stay on screen.
        SetWindowPos(hwnd, HWND_TOP, wa.left - in.left, wa.top - in.left, (wa.right - wa.left) + in.left + in.right,
                     (wa.bottom - wa.top) + in.left + in.right, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        if ((r = Find(hwnd)))
          CallProc(r, WM_SIZE, SIZE_MAXIMIZED,
                   MAKELPARAM(WORD(r->client.right - r->client.left), WORD(r->client.bottom - r->client.top)));
        return was;
      }
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // WS_VISIBLE and the rectangle stay as they are, so IsWindowVisible still counts a minimized
      // window as visible; just the back end is told to hide it.
      r->style = (r->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      if (top) backend::Current().TopLevelShown(hwnd, false);
      CallProc(r, WM_SIZE, SIZE_MINIMIZED, 0);
      return was;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (r->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // Read before the bits are cleared, as it decides between going back to restoreRect and
        // merely showing the window again.
        bool wasMax = r->style & WS_MAXIMIZE;
        r->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (wasMax) {
          RECT o = r->restoreRect;
          SetWindowPos(hwnd, nullptr, o.left, o.top, o.right - o.left, o.bottom - o.top,
                       SWP_NOZORDER | SWP_FRAMECHANGED);
        } else if (top && was) {
          backend::Current().TopLevelShown(hwnd, true);
        }
        if (!(r = Find(hwnd))) return was;
        CallProc(r, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(WORD(r->client.right - r->client.left), WORD(r->client.bottom - r->client.top)));
        if (!(r = Find(hwnd))) return was;
      }
      break;
    default: break;
  }
  // Reached after a restore too: a window that was visible is finished here.
  if (was) return TRUE;
  CallProc(r, WM_SHOWWINDOW, TRUE, 0);
  if (!Find(hwnd)) return FALSE;
  bool activate = top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE;
  // When the window is not to be activated it also keeps its place in the order; a child is
  // treated that way whatever the command.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
  return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Record* r = Find(hwnd);
  if (!r) return FALSE;
  // A child is visible only if its ancestors are too. The walk ends at the first window without
  // WS_CHILD, so an owner has no say.
  for (; r; r = (r->style & WS_CHILD) ? Find(r->parent) : nullptr)
    if (!(r->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Record* r = Find(hwnd);
  if (!r) return FALSE;
  bool wasDisabled = r->style & WS_DISABLED;
  // Nothing changes and no WM_ENABLE is sent when the window is already in the state asked for.
  // The result is the earlier state, TRUE if it was disabled.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) r->style &= ~WS_DISABLED;
  else r->style |= WS_DISABLED;
  r->enabled = enable != 0;
  if (!enable) InputForgetWindow(hwnd);  // a disabled window loses capture and focus
  // Looked up again because dropping capture and focus may have run window code.
  if ((r = Find(hwnd))) CallProc(r, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own bit; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd) {
  Record* r = Find(hwnd);
  return r && !(r->style & WS_DISABLED);
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL IsIconic(HWND hwnd) {
  Record* r = Find(hwnd);
  return r && (r->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  Record* r = Find(hwnd);
  return r && (r->style & WS_MAXIMIZE);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in;
  // Scroll bars are left out, as on the platform, so a caller wanting them adds their size. A 200
  // by 100 client area at 0,0 with WS_THICKFRAME, WS_CAPTION and a menu becomes left -4, top -42
  // (4 + 19 + 19), right 204 and bottom 104.
  FrameThickness(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, (style & WS_CHILD) != 0, in);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Screen sizes come from the back end and the rest are constants. FrameThickness reads its widths
// here, so changing a border, caption or scroll bar value changes the client area of windows. An
// index not listed gives 0.
int GetSystemMetrics(int index) {
  // A fixed classic table, so pictures do not depend on the desktop.
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return backend::Current().ScreenSize().cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return backend::Current().ScreenSize().cy;
    case SM_CXFULLSCREEN: {
      RECT w = backend::Current().WorkArea();
      return w.right - w.left;
    }
    case SM_CYFULLSCREEN: {
      RECT w = backend::Current().WorkArea();
      // The work area less the 19 of SM_CYCAPTION.
      return w.bottom - w.top - 19;
    }
    case SM_CXMAXIMIZED: {
      RECT w = backend::Current().WorkArea();
      // Wider by a sizing frame of 4 on both sides, the same overhang ShowWindow gives a maximized
      // window.
      return w.right - w.left + 8;
    }
    case SM_CYMAXIMIZED: {
      RECT w = backend::Current().WorkArea();
      return w.bottom - w.top + 8;
    }
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case 19: return 1;    // SM_MOUSEPRESENT
    case 23: return 0;    // SM_SWAPBUTTON
    case 43: return 3;    // SM_CMOUSEBUTTONS
    case 57: return 160;  // SM_CXMINIMIZED
    case 58: return 24;   // SM_CYMINIMIZED
    case 75: return 1;    // SM_MOUSEWHEELPRESENT
    case 80: return 1;    // SM_CMONITORS
    default: return 0;
  }
}

// Answers a few queries with fixed values, apart from the work area. Other actions, including
// those that set something, give FALSE, as does a null pointer.
BOOL SystemParametersInfoW(UINT action, UINT, void* pv, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pv) return FALSE;
      *static_cast<RECT*>(pv) = backend::Current().WorkArea();
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = 3;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = 400;
      return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = 4;
      return TRUE;
    default: return FALSE;
  }
}

namespace {

// The point is relative to the window's corner, and the right and bottom edges are outside. A
// window region narrows the rectangle, so points cut away by it fall through to what lies behind.
bool InWindowShape(Record* r, POINT windowPt) {
  RECT w{0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top};
  if (!PtInRect(&w, windowPt)) return false;
  if (r->windowRgn) {
    const cairo_region_t* rg = platform::paint::RegionData(r->windowRgn);
    if (rg && !cairo_region_contains_point(rg, windowPt.x, windowPt.y)) return false;
  }
  return true;
}

// The deepest visible window under `pt` (in r's parent client coordinates).
HWND Descend(Record* r, POINT pt) {
  POINT local{pt.x - r->rect.left, pt.y - r->rect.top};
  if (!(r->style & WS_VISIBLE) || !InWindowShape(r, local)) return nullptr;
  // A disabled window answers for itself without a look at its children; the caller one level up
  // then hands the point to the parent. A disabled top-level window has no such caller and is
  // returned.
  if (r->style & WS_DISABLED) return r->hwnd;
  POINT inClient{local.x - r->client.left, local.y - r->client.top};
  // Children are searched just for points in the client area, so a point on the frame belongs to
  // this window.
  if (PtInRect(&r->client, local)) {
    std::vector<Record*> kids;
    // A rectangle of one pixel asks for the children that meet the point.
    ChildrenMeeting(r, RECT{inClient.x, inClient.y, inClient.x + 1, inClient.y + 1}, kids);
    for (Record* k : kids) {
      if (k->destroyed) continue;
      if (HWND hit = Descend(k, inClient)) {
        Record* hr = Find(hit);
        // A disabled child hides nothing: the point belongs to its parent.
        if (hr && (hr->style & WS_DISABLED) && hr->parent) return Find(hr->parent) ? hr->parent : hit;
        return hit;
      }
    }
  }
  return r->hwnd;
}

}  // namespace

HWND WindowFromPoint(POINT screen) {
  std::vector<HWND> tops;
  {
    // The list is copied under the lock and searched after it is released, so a window may be gone
    // by then; Find returning null skips it.
    std::lock_guard lock(WindowLock());
    tops = TopLevels();
  }
  for (HWND t : tops) {
    Record* r = Find(t);
    if (!r) continue;
    if (HWND h = Descend(r, screen)) return h;
  }
  return nullptr;
}

// Looks at direct children alone, with a point in the parent's client coordinates. Hidden and
// disabled children count unless the flags skip them, unlike in WindowFromPoint. A point in the
// parent but on no child gives the parent, and one outside it gives null.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Record* p = Find(parent);
  if (!p) return nullptr;
  // The whole window, frame included, in client coordinates: with insets of 4 and 23 it starts at
  // -4,-23, so points on the frame still give the parent.
  RECT whole{-p->client.left, -p->client.top, p->rect.right - p->rect.left - p->client.left,
             p->rect.bottom - p->rect.top - p->client.top};
  if (!PtInRect(&whole, pt)) return nullptr;
  std::vector<Record*> kids;
  ChildrenMeeting(p, RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, kids);
  for (Record* k : kids) {
    if (k->destroyed) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(k->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (k->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (k->exstyle & WS_EX_TRANSPARENT)) continue;
    if (InWindowShape(k, POINT{pt.x - k->rect.left, pt.y - k->rect.top})) return k->hwnd;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  // Disabled children are still found, since that flag is not passed.
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

namespace platform::window {

// The list is kept front to back, so walking it in reverse gives the order in which windows cover
// each other. Hidden and minimized windows are left out.
std::vector<HWND> TopLevelsBottomToTop() {
  std::vector<HWND> out;
  std::lock_guard lock(WindowLock());
  for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it) {
    Record* r = Find(*it);
    if (r && (r->style & WS_VISIBLE) && !(r->style & WS_MINIMIZE)) out.push_back(*it);
  }
  return out;
}

// InputTopLevelMoved and InputCloseRequest live with the input routing.

}  // namespace platform::window
