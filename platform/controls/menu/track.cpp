// The pop-up menu loop: one level window per open menu, input taken from
// the thread's queue (after the WH_MSGFILTER hooks), owner-drawn items
// measured and drawn by the owner window.
//
// Index:
//   Geometry
//   Measuring
//   Painting
//   Levels
//   Input
//   The level window class
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/controls/menu/internal.h"
#include "platform/window/input.h"
#include "platform/window/upcalls.h"

using platform::menu::detail::Get;
using platform::menu::detail::IsGrayed;
using platform::menu::detail::IsPopup;
using platform::menu::detail::IsSeparator;
using platform::menu::detail::Item;
using platform::menu::detail::MenuObj;

namespace {

constexpr int kBorder = 3;        // raised edge plus one pixel of padding
constexpr int kArrowH = 12;       // scroll arrow strips
constexpr int kMaxItemW = 4096;   // owner answers beyond these are clipped
constexpr int kMaxItemH = 1024;
// Both timers are set on the outermost level's window, so closing an inner level does not stop
// them. The open timer is killed on its first tick; the scroll timer repeats every kScrollMs until
// scrollLevel is cleared.
constexpr UINT_PTR kOpenTimer = 1, kScrollTimer = 2;
constexpr UINT kScrollMs = 100;
constexpr UINT kEdgeRaised = 0x0005;  // EDGE_RAISED

// Set just around a WM_MEASUREITEM send and put back to its previous value afterwards, so a
// measurement nested inside another restores the outer menu.
thread_local HMENU t_measuring = nullptr;

// One open menu window and its layout. It is plain data that gets copied freely: no destructor
// closes the window, CloseAbove does that. The rectangles date from Measure, so the menu may since
// have gained or lost items, and every lookup has to go through ItemAt.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int parentPos = -1;          // the item of the level before that opened it
  std::vector<RECT> rects;     // items in content coordinates (0,0 = first item)
  int contentH = 0;
  int width = 0, height = 0;   // window size
  bool scrolls = false;
  // Content pixels hidden above the view, from 0 to contentH minus the view height.
  int scrollY = 0;
  // The highlighted item or -1; Select turns a separator or a missing item into -1.
  int sel = -1;
};

// State of one run of the loop. It lives on Track's stack and is reached through g_tracker by the
// window procedure and the public calls. Code outside the loop ends the menu by setting done; the
// loop then does the closing itself.
struct Tracker {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool armed = false;          // a press inside, or the pointer moved onto an item
  bool quit = false;
  int quitCode = 0;
  HWND activeAtStart = nullptr;
  int openLevel = -1, openItem = -1;  // waiting for the hover delay
  // -1 scrolls towards the first item and 1 towards the last; scrollLevel -1 means that the
  // pointer is on no arrow strip.
  int scrollDir = 0, scrollLevel = -1;
  HFONT font = nullptr;
};

Tracker* g_tracker = nullptr;   // the open menu (UI thread)
// Claims the single menu slot for the whole process. It is atomic because a second thread may try
// to open a menu while this one runs, and that thread must not touch g_tracker.
std::atomic<bool> g_open{false};

// ---- Geometry --------------------------------------------------------------------------------

RECT WorkArea() {
  RECT w{};
  // An empty or failed work area falls back to the full screen, so that placement and the height
  // limit have a real rectangle to work with.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &w, 0) || w.right <= w.left)
    w = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return w;
}

// Items show between ViewTop and ViewBottom. A scrolling window 300 high has its view from 15 to
// 285, which is 270 pixels; without arrows it would run from 3 to 297.
int ViewTop(const Level& l) { return kBorder + (l.scrolls ? kArrowH : 0); }
int ViewBottom(const Level& l) { return l.height - kBorder - (l.scrolls ? kArrowH : 0); }

// Item rectangle in the level window's client coordinates.
RECT ItemRect(const Level& l, int i) {
  // The index must be within rects; callers check it first. Example: an item at content top 40 in
  // a scrolling level with scrollY 30 lands at 40 + 15 - 30 = 25. The result may lie partly or
  // wholly outside the view.
  RECT r = l.rects[std::size_t(i)];
  OffsetRect(&r, kBorder, ViewTop(l) - l.scrollY);
  return r;
}

// -1 none; otherwise the item; -2 the up arrow; -3 the down arrow.
int HitItem(const Level& l, POINT client) {
  if (client.x < 0 || client.y < 0 || client.x >= l.width || client.y >= l.height) return -1;
  // The arrow strips are tested before the items, because an item scrolled partly out of view
  // still has a rectangle that reaches under them.
  if (l.scrolls && client.y < ViewTop(l)) return -2;
  if (l.scrolls && client.y >= ViewBottom(l)) return -3;
  for (int i = 0; i < int(l.rects.size()); ++i) {
    RECT r = ItemRect(l, i);
    if (PtInRect(&r, client)) return i;
  }
  return -1;
}

// Checks the index against both the live menu and the measured rectangles, as the two can differ
// once the owner edits an open menu. The pointer goes into the menu's own item list, so fetch it
// again after anything that can run owner code, such as a sent message or a repaint.
const Item* ItemAt(const Level& l, int i) {
  MenuObj* m = Get(l.menu);
  if (!m || i < 0 || std::size_t(i) >= m->items.size() || std::size_t(i) >= l.rects.size()) return nullptr;
  return &m->items[std::size_t(i)];
}
Item* MutableItemAt(const Level& l, int i) { return const_cast<Item*>(ItemAt(l, i)); }

// ---- Measuring -------------------------------------------------------------------------------

void Measure(Tracker& t, Level& l) {
  l.rects.clear();
  MenuObj* m = Get(l.menu);
  // The count is fixed here: items the owner adds while measuring get no rectangle, and a menu
  // that shrinks or dies ends the loop early.
  std::size_t n = m ? m->items.size() : 0;
  HDC dc = GetDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, t.font);
  std::vector<SIZE> sizes;
  int maxW = 0;
  for (std::size_t i = 0; i < n; ++i) {
    m = Get(l.menu);  // the owner may change the menu while it measures
    if (!m || i >= m->items.size()) break;
    // A copy, since the owner's answer to WM_MEASUREITEM may move or free the item in the menu.
    Item it = m->items[i];
    SIZE s{0, 0};
    if (it.type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
      HMENU before = t_measuring;
      t_measuring = l.menu;
      SendMessageW(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      t_measuring = before;
      // Clipped while still unsigned, so a negative width written by the owner arrives as a huge
      // number and becomes kMaxItemW rather than a negative size.
      s.cx = LONG(std::min<UINT>(mis.itemWidth, kMaxItemW));
      s.cy = LONG(std::min<UINT>(mis.itemHeight, kMaxItemH));
    } else if (IsSeparator(it)) {
      s = {0, 8};
    } else {
      CString label = it.text, accel;
      // Text after the first tab is the accelerator, which gets its own right-aligned column when
      // drawn.
      int tab = label.Find(u'\t');
      if (tab >= 0) {
        accel = label.Mid(tab + 1);
        label = label.Left(tab);
      }
      RECT r{0, 0, 0, 0};
      DrawTextW(dc, label, -1, &r, DT_CALCRECT | DT_SINGLELINE);
      int w = r.right - r.left;
      if (!accel.IsEmpty()) {
        RECT a{0, 0, 0, 0};
        DrawTextW(dc, accel, -1, &a, DT_CALCRECT | DT_SINGLELINE);
        w += 24 + (a.right - a.left);
      }
      // The 40 extra pixels cover the 20 left and 16 right that DrawPlainItem keeps free for the
      // check mark and the arrow. A 60 pixel label with a 40 pixel accelerator gives 60 + 24 + 40
      // + 40 = 164.
      s = {LONG(std::min(w + 40, kMaxItemW)), LONG(std::max<int>(r.bottom - r.top + 6, 18))};
    }
    maxW = std::max<int>(maxW, s.cx);
    sizes.push_back(s);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  int y = 0;
  // Every item gets the width of the widest one, so highlights span the whole menu. Heights 19, 8
  // and 19 give tops 0, 19 and 27, and a contentH of 46.
  for (SIZE s : sizes) {
    l.rects.push_back(RECT{0, y, maxW, y + s.cy});
    y += s.cy;
  }
  l.contentH = y;
  RECT work = WorkArea();
  int maxH = work.bottom - work.top;
  // A cyMax of 0 means no limit of the menu's own; the cap at 0x7FFF keeps a huge value from
  // turning negative as an int.
  if (m && m->cyMax > 0) maxH = std::min<int>(maxH, int(std::min<UINT>(m->cyMax, 0x7FFF)));
  l.width = std::max(maxW, 16) + 2 * kBorder;
  l.height = l.contentH + 2 * kBorder;
  // Scrolling needs a limit that leaves room for both arrow strips and both borders, 30 pixels in
  // all. With 1000 pixels of items and a limit of 600, the window is 600 high and shows 570 pixels
  // of content.
  l.scrolls = l.height > maxH && maxH > 2 * (kBorder + kArrowH);
  if (l.scrolls) l.height = maxH;
  l.scrollY = 0;
}

// ---- Painting --------------------------------------------------------------------------------

void DrawArrow(HDC dc, const RECT& r, int dir, COLORREF color) {
  // dir: 0 right, 1 up, 2 down.
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Four shrinking lines make a solid triangle. LineTo leaves out its end point, so the lines are
  // 7, 5, 3 and 1 pixels long, for example from cy - 3 to cy + 3 in the first column of a right
  // arrow.
  for (int k = 0; k < 4; ++k) {
    if (dir == 0) {
      MoveToEx(dc, cx - 2 + k, cy - 3 + k, nullptr);
      LineTo(dc, cx - 2 + k, cy + 4 - k);
    } else if (dir == 1) {
      MoveToEx(dc, cx - 3 + k, cy + 1 - k, nullptr);
      LineTo(dc, cx + 4 - k, cy + 1 - k);
    } else {
      MoveToEx(dc, cx - 3 + k, cy - 1 + k, nullptr);
      LineTo(dc, cx + 4 - k, cy - 1 + k);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Expects an item that is not owner-drawn. The highlight comes from the item's MFS_HILITE bit, not
// from the level's sel, so Select must update the bit before it repaints.
void DrawPlainItem(Tracker& t, HDC dc, const Item& it, const RECT& r) {
  bool sel = (it.state & MFS_HILITE) != 0;
  if (IsSeparator(it)) {
    RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, 0x0006 /* EDGE_ETCHED */, BF_TOP);
    return;
  }
  if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  // Graying wins over the highlight: a selected grayed item gets the highlight background but
  // keeps gray text.
  COLORREF color = IsGrayed(it) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  HGDIOBJ old = SelectObject(dc, t.font);
  CString label = it.text, accel;
  int tab = label.Find(u'\t');
  if (tab >= 0) {
    accel = label.Mid(tab + 1);
    label = label.Left(tab);
  }
  // Label and accelerator share one rectangle, the first aligned left and the second right;
  // Measure's 24 pixel gap keeps them apart.
  RECT tr{r.left + 20, r.top, r.right - 16, r.bottom};
  DrawTextW(dc, label, -1, &tr, DT_SINGLELINE | DT_VCENTER);
  if (!accel.IsEmpty()) DrawTextW(dc, accel, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  SelectObject(dc, old);
  if (it.state & MF_CHECKED) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ op = SelectObject(dc, pen);
    int x = r.left + 6, y = (r.top + r.bottom) / 2 - 4;
    // Three copies of the same two-stroke tick, each one pixel lower, give the mark its thickness.
    for (int k = 0; k < 3; ++k) {
      MoveToEx(dc, x, y + k + 3, nullptr);
      LineTo(dc, x + 2, y + k + 5);
      LineTo(dc, x + 7, y + k);
    }
    SelectObject(dc, op);
    DeleteObject(pen);
  }
}

void DrawItemAt(Tracker& t, const Level& l, HDC dc, int i) {
  const Item* p = ItemAt(l, i);
  if (!p) return;
  // A copy, because the owner may change the menu while it handles WM_DRAWITEM and the item is
  // still needed afterwards for the arrow.
  Item it = *p;
  RECT r = ItemRect(l, i);
  // The matching RestoreDC removes the clipping and undoes whatever the owner selected into the
  // DC, so the next item starts from the same state.
  int saved = SaveDC(dc);
  // The two clips combine: drawing stays inside the item and also off the border and the arrow
  // strips, even for an item that is half scrolled out.
  IntersectClipRect(dc, kBorder, ViewTop(l), l.width - kBorder, ViewBottom(l));
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (it.type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = ODA_DRAWENTIRE;
    if (it.state & MFS_HILITE) dis.itemState |= ODS_SELECTED;
    if (it.state & MF_GRAYED) dis.itemState |= ODS_GRAYED;
    if (it.state & MF_DISABLED) dis.itemState |= ODS_DISABLED;
    if (it.state & MF_CHECKED) dis.itemState |= ODS_CHECKED;
    if (it.state & MF_DEFAULT) dis.itemState |= ODS_DEFAULT;
    // For menus, Win32 passes the menu handle in the window field of the draw request.
    dis.hwndItem = reinterpret_cast<HWND>(l.menu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.data;
    SendMessageW(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  } else {
    DrawPlainItem(t, dc, it, r);
  }
  // The sub-menu arrow is drawn for owner-drawn items too, on top of whatever the owner painted.
  if (IsPopup(it)) {
    bool sel = (it.state & MFS_HILITE) != 0;
    RECT ar{r.right - 14, r.top, r.right - 2, r.bottom};
    DrawArrow(dc, ar, 0, GetSysColor(IsGrayed(it) ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  RestoreDC(dc, saved);
}

// Paints the background and edge first, then the visible items that touch the update area, then
// the arrow strips. Owner-drawn items make this call out to the owner window.
void PaintLevel(Tracker& t, Level& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(l.wnd, &ps);
  if (!dc) return;
  RECT rc{0, 0, l.width, l.height};
  MenuObj* m = Get(l.menu);
  HBRUSH back = m && m->back ? m->back : GetSysColorBrush(COLOR_MENU);
  FillRect(dc, &rc, back);
  DrawEdge(dc, &rc, kEdgeRaised, BF_RECT);
  for (int i = 0; i < int(l.rects.size()); ++i) {
    RECT r = ItemRect(l, i), x;
    if (r.bottom <= ViewTop(l) || r.top >= ViewBottom(l)) continue;
    if (!IntersectRect(&x, &r, &ps.rcPaint)) continue;
    DrawItemAt(t, l, dc, i);
  }
  if (l.scrolls) {
    RECT up{kBorder, kBorder, l.width - kBorder, kBorder + kArrowH};
    RECT down{kBorder, l.height - kBorder - kArrowH, l.width - kBorder, l.height - kBorder};
    FillRect(dc, &up, back);
    FillRect(dc, &down, back);
    COLORREF on = GetSysColor(COLOR_MENUTEXT), off = GetSysColor(COLOR_GRAYTEXT);
    // An arrow turns gray when its direction has nothing left to show: up at scrollY 0, down once
    // scrollY reaches contentH minus the view height.
    DrawArrow(dc, up, 1, l.scrollY > 0 ? on : off);
    DrawArrow(dc, down, 2, l.scrollY < l.contentH - (ViewBottom(l) - ViewTop(l)) ? on : off);
  }
  EndPaint(l.wnd, &ps);
}

void RepaintItem(const Level& l, int i) {
  if (!l.wnd || i < 0 || i >= int(l.rects.size())) return;
  RECT r = ItemRect(l, i);
  InvalidateRect(l.wnd, &r, FALSE);
  // UpdateWindow paints at once instead of waiting for the queue, so the highlight follows the
  // pointer without delay. It also means that owner drawing code runs inside this call.
  UpdateWindow(l.wnd);
}

// ---- Levels ----------------------------------------------------------------------------------

int LevelOf(const Tracker& t, HWND wnd) {
  for (int i = 0; i < int(t.levels.size()); ++i)
    if (t.levels[std::size_t(i)].wnd == wnd) return i;
  return -1;
}

// The owner can be destroyed by its own handlers while the menu is open, hence the check before
// each notice.
void Notify(Tracker& t, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsWindow(t.owner)) SendMessageW(t.owner, msg, wp, lp);
}

// Moves a level's highlight, scrolls the new item into view and reports it with WM_MENUSELECT. An
// index of -1, a separator or a missing item clears the highlight and sends no notice. Selecting
// the item that is already highlighted does nothing.
void Select(Tracker& t, int li, int i, bool byMouse) {
  if (li < 0 || li >= int(t.levels.size())) return;
  Level& l = t.levels[std::size_t(li)];
  if (l.sel == i) return;
  int old = l.sel;
  // Both highlight bits are changed before either repaint, because drawing reads the bits from the
  // items.
  if (Item* o = MutableItemAt(l, old)) o->state &= ~MFS_HILITE;
  l.sel = i;
  const Item* n = ItemAt(l, i);
  if (n && IsSeparator(*n)) n = nullptr;
  if (!n) l.sel = -1;
  if (Item* w = MutableItemAt(l, l.sel)) w->state |= MFS_HILITE;
  RepaintItem(t.levels[std::size_t(li)], old);
  if (l.sel >= 0) {
    Level& lv = t.levels[std::size_t(li)];
    // Keep the chosen item in view.
    if (lv.scrolls) {
      RECT r = lv.rects[std::size_t(lv.sel)];
      int view = ViewBottom(lv) - ViewTop(lv);
      int y = lv.scrollY;
      // Scrolls just far enough to show the item. With scrollY 0 and a view of 100, an item from
      // 90 to 110 gives y = 110 - 100 = 10.
      if (r.top < y) y = r.top;
      if (r.bottom > y + view) y = r.bottom - view;
      if (y != lv.scrollY) {
        lv.scrollY = y;
        InvalidateRect(lv.wnd, nullptr, FALSE);
      }
    }
    RepaintItem(lv, lv.sel);
    const Item* it = ItemAt(lv, lv.sel);
    UINT f = (it->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | MF_HILITE |
             (IsPopup(*it) ? MF_POPUP : 0) | ((it->type & MFT_OWNERDRAW) ? MF_OWNERDRAW : 0) |
             (byMouse ? MF_MOUSESELECT : 0);
    // WM_MENUSELECT carries the position for a pop-up item and the command id for any other, cut
    // to 16 bits by the message's low word.
    UINT idOrPos = IsPopup(*it) ? UINT(lv.sel) : it->id;
    HMENU menu = lv.menu;
    Notify(t, WM_MENUSELECT, MAKEWPARAM(WORD(idOrPos), WORD(f)), reinterpret_cast<LPARAM>(menu));
  }
}

// Closes every level deeper than li, innermost first; li = -1 closes them all. References to level
// li and those further out stay valid, as elements are removed just from the end of the vector.
void CloseAbove(Tracker& t, int li) {
  while (int(t.levels.size()) > li + 1) {
    Level l = t.levels.back();
    // The level leaves the list before its window is destroyed, so messages sent during the
    // destruction no longer find it through LevelOf.
    t.levels.pop_back();
    if (Item* it = MutableItemAt(l, l.sel)) it->state &= ~MFS_HILITE;
    if (l.wnd) DestroyWindow(l.wnd);
    // A pending hover or scroll that belongs to a closed level is dropped, or its timer would act
    // on whichever level later takes that index.
    if (t.openLevel > li) t.openLevel = t.openItem = -1;
    if (t.scrollLevel > li) t.scrollLevel = -1;
  }
}

// Works out the outermost window's position in steps: alignment, flip at the screen edge, move off
// the excluded rectangle, clamp. The level must be measured already.
void PlaceTop(const Tracker& t, Level& l, int px, int py, const RECT* exclude, POINT& at) {
  RECT work = WorkArea();
  // Worked out wide: the point may come from a script, anywhere in int's range.
  long long x = px, y = py;
  const long long w = l.width, h = l.height;
  if (t.flags & TPM_CENTERALIGN) x -= w / 2;
  else if (t.flags & TPM_RIGHTALIGN) x -= w;
  if (t.flags & TPM_VCENTERALIGN) y -= h / 2;
  else if (t.flags & TPM_BOTTOMALIGN) y -= h;
  // Off the right or bottom edge: flip to the other side of the point.
  if (x + w > work.right && x - w >= work.left) x -= w;
  if (y + h > work.bottom && y - h >= work.top) y -= h;
  if (exclude) {
    const bool hit = w > 0 && h > 0 && x < exclude->right && exclude->left < x + w && y < exclude->bottom &&
                     exclude->top < y + h;
    if (hit) {
      // TPM_VERTICAL tries below and then above the excluded rectangle; otherwise right and then
      // left are tried. If neither side fits, the menu stays where it was and overlaps it.
      if (t.flags & TPM_VERTICAL) {
        if (exclude->bottom + h <= work.bottom) y = exclude->bottom;
        else if (exclude->top - h >= work.top) y = exclude->top - h;
      } else {
        if (exclude->right + w <= work.right) x = exclude->right;
        else if (exclude->left - w >= work.left) x = exclude->left - w;
      }
    }
  }
  // The lower bound is applied last, so a menu larger than the work area keeps its left and top
  // edges visible. After this the values fit in an int again.
  x = std::max<long long>(work.left, std::min<long long>(x, work.right - w));
  y = std::max<long long>(work.top, std::min<long long>(y, work.bottom - h));
  at = {int(x), int(y)};
}

// The level joins the open ones before its window shows, so its first
// paint already finds it.
bool ShowLevel(Tracker& t, Level& l, POINT at) {
  // The window is created hidden, without taking the activation from the owner. On failure nothing
  // joins the list, and a failed outermost level leaves the loop with nothing to run.
  l.wnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, platform::menu::kPopupClass, u"",
                          WS_POPUP, at.x, at.y, l.width, l.height, t.owner, nullptr, nullptr, nullptr);
  if (!l.wnd) return false;
  HWND wnd = l.wnd;
  t.levels.push_back(l);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(wnd);
  return true;
}

void OpenSub(Tracker& t, int li, int i, bool selectFirst);

// Steps from an item in direction dir, wrapping at the ends and skipping separators; -1 when
// nothing can be selected. From -1 with dir 1 it starts at item 0; from 0 with dir -1 among 5
// items it starts at (0 - 1 + 5) % 5 = 4. Grayed items count as selectable.
int NextSelectable(const Level& l, int from, int dir) {
  int n = int(l.rects.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = (i + dir + n) % n;
    if (i < 0) i = 0;
    const Item* it = ItemAt(l, i);
    if (it && !IsSeparator(*it)) return i;
  }
  return -1;
}

void OpenSub(Tracker& t, int li, int i, bool selectFirst) {
  t.openLevel = t.openItem = -1;
  if (li < 0 || li >= int(t.levels.size())) return;
  // The sub-menu of this item is already open: keep it, and at most move the highlight into it.
  if (int(t.levels.size()) > li + 1 && t.levels[std::size_t(li) + 1].parentPos == i) {
    if (selectFirst) Select(t, li + 1, NextSelectable(t.levels[std::size_t(li) + 1], -1, 1), false);
    return;
  }
  CloseAbove(t, li);
  const Item* it = ItemAt(t.levels[std::size_t(li)], i);
  if (!it || !IsPopup(*it) || IsGrayed(*it) || !Get(it->sub)) return;
  // A menu already open further out cannot open again inside itself.
  for (const Level& l : t.levels)
    if (l.menu == it->sub) return;
  Level sub;
  // The handle and position are kept in the new level, because the item pointer may be dead once
  // the owner has handled WM_INITMENUPOPUP.
  sub.menu = it->sub;
  sub.parentPos = i;
  // Sent before measuring, so that items the owner adds or changes in reply are part of the
  // layout.
  Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub.menu), MAKELPARAM(WORD(i), 0));
  // The owner may have ended the menu, destroyed the sub-menu or closed the parent level while
  // handling the notice; the same can happen during Measure.
  if (t.done || !Get(sub.menu) || li >= int(t.levels.size())) return;
  Measure(t, sub);
  if (t.done || li >= int(t.levels.size())) return;
  const Level& parent = t.levels[std::size_t(li)];
  RECT pr{};
  GetWindowRect(parent.wnd, &pr);
  RECT ir = ItemRect(parent, i);
  RECT work = WorkArea();
  // Overlaps the parent's edge by one border and lines the first item up with the item that opened
  // it. For a parent from 100 to 300 and a sub-menu 150 wide, x is 297; if the work area ends at
  // 400 it flips to 100 - 150 + 3 = -47 and is then pushed to the left edge.
  int x = pr.right - kBorder, y = pr.top + ir.top - kBorder;
  if (x + sub.width > work.right) x = pr.left - sub.width + kBorder;
  if (x < work.left) x = work.left;
  if (y + sub.height > work.bottom) y = work.bottom - sub.height;
  if (y < work.top) y = work.top;
  if (!ShowLevel(t, sub, POINT{x, y})) return;
  if (selectFirst) Select(t, int(t.levels.size()) - 1, NextSelectable(t.levels.back(), -1, 1), false);
}

// Just records the choice. Track delivers the command after all windows are closed and the closing
// notices are sent.
void Choose(Tracker& t, UINT id) {
  t.chosen = true;
  t.command = id;
  t.done = true;
}

// Enter, a mnemonic or a click on an item: open it or choose it.
void Execute(Tracker& t, int li, int i, bool byMouse) {
  if (li < 0 || li >= int(t.levels.size())) return;
  const Item* it = ItemAt(t.levels[std::size_t(li)], i);
  if (!it || IsSeparator(*it)) return;
  // Selecting can repaint and notify the owner, so the item is looked up again below before its
  // state is trusted.
  Select(t, li, i, byMouse);
  it = ItemAt(t.levels[std::size_t(li)], i);
  if (!it || IsGrayed(*it)) return;  // grayed items keep the menu open
  if (IsPopup(*it)) {
    // Opening from the keyboard also highlights the first item of the sub-menu; opening with the
    // mouse leaves that to the pointer.
    OpenSub(t, li, i, !byMouse);
    return;
  }
  Choose(t, it->id);
}

void ScrollBy(Tracker& t, int li, int dy) {
  if (li < 0 || li >= int(t.levels.size())) return;
  Level& l = t.levels[std::size_t(li)];
  if (!l.scrolls) return;
  int view = ViewBottom(l) - ViewTop(l);
  // Clamped to the content: with contentH 1000 and a view of 570, scrollY ends at 430. At a limit
  // nothing moves, so open sub-menus stay open too.
  int y = std::max(0, std::min(l.scrollY + dy, l.contentH - view));
  if (y == l.scrollY) return;
  // Inner sub-menus were placed beside items that are about to move, so they are closed first.
  CloseAbove(t, li);
  l.scrollY = y;
  InvalidateRect(l.wnd, nullptr, FALSE);
  UpdateWindow(l.wnd);
}

// One scroll step is the height of the first item, but at least 8 pixels, so that an item of zero
// height still scrolls.
int StepOf(const Level& l) {
  return l.rects.empty() ? kArrowH : std::max<int>(8, l.rects.front().bottom - l.rects.front().top);
}

// ---- Input -----------------------------------------------------------------------------------

bool IsMouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9);
}
bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

void OnMouse(Tracker& t, const MSG& m) {
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  // Client mouse messages are relative to the window they were sent to, while non-client and wheel
  // messages already hold screen coordinates.
  if (m.message >= WM_MOUSEFIRST && m.message != WM_MOUSEWHEEL && m.message != WM_MOUSEHWHEEL)
    ClientToScreen(m.hwnd, &p);
  else if (m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL)
    p = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  int li = -1, hit = -1;
  // Searched from the innermost level outwards, because a sub-menu overlaps its parent's edge and
  // lies on top of it.
  for (int k = int(t.levels.size()) - 1; k >= 0; --k) {
    RECT wr{};
    GetWindowRect(t.levels[std::size_t(k)].wnd, &wr);
    if (!PtInRect(&wr, p)) continue;
    li = k;
    hit = HitItem(t.levels[std::size_t(k)], POINT{p.x - wr.left, p.y - wr.top});
    break;
  }
  UINT msg = m.message;
  // Non-client messages run in the same order as the client ones, so one offset maps each to its
  // client counterpart and the rest of the code handles a single set.
  if (msg >= WM_NCMOUSEMOVE && msg <= 0x00A9) msg = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
              msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
  if (msg == WM_MOUSEWHEEL) {
    int target = li >= 0 ? li : int(t.levels.size()) - 1;
    int delta = GET_WHEEL_DELTA_WPARAM(m.wParam);
    if (target >= 0) ScrollBy(t, target, delta > 0 ? -StepOf(t.levels[std::size_t(target)]) : StepOf(t.levels[std::size_t(target)]));
    return;
  }
  if (li < 0) {
    t.scrollLevel = -1;
    if (down) {
      t.done = true;  // a press outside ends the menu and is not passed on
      return;
    }
    if (msg == WM_MOUSEMOVE && !t.levels.empty()) {
      int last = int(t.levels.size()) - 1;
      // Just the innermost highlight is cleared; the items further out stay lit to show the path
      // to the open sub-menus.
      Select(t, last, -1, true);
    }
    return;
  }
  if (hit <= -2) {
    t.scrollDir = hit == -2 ? -1 : 1;
    // The timer is started when the pointer enters a strip, not on each move, which would keep
    // pushing the first tick back.
    if (t.scrollLevel != li) {
      t.scrollLevel = li;
      SetTimer(t.levels[0].wnd, kScrollTimer, kScrollMs, nullptr);
    }
    if (down) ScrollBy(t, li, t.scrollDir * StepOf(t.levels[std::size_t(li)]));
    return;
  }
  t.scrollLevel = -1;
  if (msg == WM_MOUSEMOVE) {
    if (hit < 0) {
      // On an outer level's border the highlight stays, since it marks the item whose sub-menu is
      // open.
      if (li == int(t.levels.size()) - 1) Select(t, li, -1, true);
      return;
    }
    const Item* it = ItemAt(t.levels[std::size_t(li)], hit);
    // Without this, releasing the button that opened the menu would choose whatever item happens
    // to lie under the pointer.
    if (it && !IsSeparator(*it)) t.armed = true;
    // Moving back from a sub-menu onto the item that opened it keeps the sub-menu open and does
    // not start the delay again.
    bool childFromHere = int(t.levels.size()) > li + 1 && t.levels[std::size_t(li) + 1].parentPos == hit;
    if (!childFromHere) CloseAbove(t, li);
    Select(t, li, hit, true);
    it = ItemAt(t.levels[std::size_t(li)], hit);
    // While the pointer stays on the same item, further moves leave the running delay alone.
    if (it && IsPopup(*it) && !IsGrayed(*it) && !childFromHere && (t.openLevel != li || t.openItem != hit)) {
      t.openLevel = li;
      t.openItem = hit;
      SetTimer(t.levels[0].wnd, kOpenTimer, platform::menu::kSubMenuDelayMs, nullptr);
    }
    return;
  }
  if (down) {
    t.armed = true;
    const Item* it = ItemAt(t.levels[std::size_t(li)], hit);
    // Pop-up items open on the press; commands wait for the release, so the user can still slide
    // off an item.
    if (it && IsPopup(*it)) Execute(t, li, hit, true);
    return;
  }
  if (up && hit >= 0) {
    bool rightOk = (t.flags & TPM_RIGHTBUTTON) != 0;
    // The right button chooses an item just when the caller passed TPM_RIGHTBUTTON.
    if (msg == WM_RBUTTONUP && !rightOk) return;
    const Item* it = ItemAt(t.levels[std::size_t(li)], hit);
    if (!t.armed || !it || IsPopup(*it)) return;
    Execute(t, li, hit, true);
  }
}

// Mnemonics of items that are not owner-drawn: the character after '&'.
int KeyLevel(const Tracker& t);

void MenuChar(Tracker& t, char16_t ch) {
  int li = KeyLevel(t);
  if (li < 0) return;
  Level& l = t.levels[std::size_t(li)];
  // Folds the case of ASCII letters and leaves other characters as they are.
  auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
  std::vector<int> matches;
  for (int i = 0; i < int(l.rects.size()); ++i) {
    const Item* it = ItemAt(l, i);
    if (!it || (it->type & (MFT_OWNERDRAW | MFT_SEPARATOR))) continue;
    int a = it->text.Find(u'&');
    while (a >= 0 && it->text[a + 1] == u'&') a = it->text.Find(u'&', a + 2);
    if (a >= 0 && up(it->text[a + 1]) == up(ch)) matches.push_back(i);
  }
  // No item matches, so the owner decides through WM_MENUCHAR: the high word of its answer is the
  // action and the low word an item position. This is how owner-drawn items get mnemonics.
  if (matches.empty()) {
    LRESULT r = 0;
    if (IsWindow(t.owner))
      r = SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM(WORD(ch), WORD(MF_POPUP)), reinterpret_cast<LPARAM>(l.menu));
    if (t.done || li >= int(t.levels.size())) return;
    WORD how = HIWORD(std::uintptr_t(r)), pos = LOWORD(std::uintptr_t(r));
    if (how == MNC_CLOSE) t.done = true;
    else if (how == MNC_EXECUTE) Execute(t, li, pos, false);
    else if (how == MNC_SELECT) Select(t, li, pos, false);
    return;
  }
  if (matches.size() == 1) {
    Execute(t, li, matches[0], false);
    return;
  }
  // Several matches move the highlight without choosing. With matches 1, 4 and 6, repeated presses
  // go from 4 to 6 and then wrap to 1.
  int next = matches[0];
  for (int i : matches)
    if (i > l.sel) {
      next = i;
      break;
    }
  Select(t, li, next, false);
}

// The level keys act on: the innermost one with a highlighted item, so a
// sub-menu the pointer opened is entered with Right, as a keyboard user
// expects; the innermost one when nothing is highlighted.
int KeyLevel(const Tracker& t) {
  for (int k = int(t.levels.size()) - 1; k >= 0; --k)
    if (t.levels[std::size_t(k)].sel >= 0) return k;
  return int(t.levels.size()) - 1;
}

void OnKey(Tracker& t, const MSG& m) {
  int li = KeyLevel(t);
  if (li < 0) return;
  if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
    char16_t ch = char16_t(m.wParam);
    // Control characters are not mnemonics; Enter and Escape act through their key-down messages
    // below.
    if (ch >= 0x20) MenuChar(t, ch);
    return;
  }
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return;
  Level& l = t.levels[std::size_t(li)];
  switch (int(m.wParam)) {
    // With nothing highlighted, Up starts from 0 and so wraps to the last selectable item, while
    // Down starts from -1 and reaches the first.
    case VK_UP: Select(t, li, NextSelectable(l, l.sel < 0 ? 0 : l.sel, -1), false); break;
    case VK_DOWN: Select(t, li, NextSelectable(l, l.sel, 1), false); break;
    case VK_HOME: Select(t, li, NextSelectable(l, -1, 1), false); break;
    case VK_END: Select(t, li, NextSelectable(l, 0, -1), false); break;
    case VK_RIGHT: {
      const Item* it = ItemAt(l, l.sel);
      if (it && IsPopup(*it)) OpenSub(t, li, l.sel, true);
      break;
    }
    case VK_LEFT: {
      int last = int(t.levels.size()) - 1;
      // Left and Escape close the innermost level, even if the highlight that keys act on is
      // further out. On the outermost level Left does nothing and Escape ends the menu.
      if (last > 0) CloseAbove(t, last - 1);
      break;
    }
    case VK_RETURN:
      if (l.sel >= 0) Execute(t, li, l.sel, false);
      break;
    case VK_ESCAPE: {
      int last = int(t.levels.size()) - 1;
      if (last > 0) CloseAbove(t, last - 1);
      else t.done = true;
      break;
    }
    case VK_MENU:
    case VK_F10:
      t.done = true;
      break;
    default: break;
  }
}

// ---- The level window class --------------------------------------------------------------------

LRESULT CALLBACK_Popup(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null before and after a run, and li is -1 for a window that is not in the list, such as one
  // being destroyed; such messages must not touch level data.
  Tracker* t = g_tracker;
  int li = t ? LevelOf(*t, hwnd) : -1;
  switch (msg) {
    case WM_PAINT:
      if (li >= 0) {
        PaintLevel(*t, t->levels[std::size_t(li)]);
        return 0;
      }
      break;
    // PaintLevel fills the whole window itself, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    // The owner must stay active while the menu is used, because Track ends the menu when another
    // window becomes active.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER:
      if (!t) return 0;
      if (wp == kOpenTimer) {
        KillTimer(hwnd, kOpenTimer);
        int ol = t->openLevel, oi = t->openItem;
        // The sub-menu opens just if the hovered item is still highlighted; keys may have moved
        // the highlight during the delay.
        if (ol >= 0 && ol < int(t->levels.size()) && t->levels[std::size_t(ol)].sel == oi) OpenSub(*t, ol, oi, false);
        t->openLevel = t->openItem = -1;
      } else if (wp == kScrollTimer) {
        // The pointer has left the arrow strip or the level is gone; the timer stops itself here,
        // as OnMouse just clears scrollLevel.
        if (t->scrollLevel < 0 || t->scrollLevel >= int(t->levels.size())) {
          KillTimer(hwnd, kScrollTimer);
        } else {
          ScrollBy(*t, t->scrollLevel, t->scrollDir * StepOf(t->levels[std::size_t(t->scrollLevel)]));
        }
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterPopupClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = CALLBACK_Popup;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = platform::menu::kPopupClass;
  // Marked done just on success, so a failed registration is tried again at the next menu.
  done = RegisterClassExW(&wc) != 0;
}

// Frees the process-wide slot on every way out of Track after the claim.
struct OpenGuard {
  ~OpenGuard() { g_open.store(false); }
};

// Runs one menu from the opening notices to the closing ones and returns when it has closed. It
// can re-enter owner code at nearly every step, so handles and the done flag are checked again
// after each message.
BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude) {
  if (!Get(menu) || !IsWindow(owner)) {
    SetLastError(Get(menu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  bool expected = false;
  if (!g_open.compare_exchange_strong(expected, true)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  OpenGuard guard;
  RegisterPopupClass();
  Tracker t;
  t.owner = owner;
  t.flags = flags;
  t.activeAtStart = GetActiveWindow();
  t.font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  g_tracker = &t;

  Notify(t, WM_ENTERMENULOOP, TRUE, 0);
  Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
  Level top;
  top.menu = menu;
  if (Get(menu) && !t.done) {
    Measure(t, top);
    POINT at{};
    PlaceTop(t, top, x, y, exclude, at);
    ShowLevel(t, top, at);
  }
  // Capture brings mouse input from outside the menu to this loop, which is how a press elsewhere
  // can close it.
  if (!t.levels.empty()) SetCapture(t.levels[0].wnd);
  while (!t.done && !t.levels.empty()) {
    MSG m{};
    BOOL r = GetMessageW(&m, nullptr, 0, 0);
    // WM_QUIT ends the menu too; it is kept and posted again below so that the caller's own
    // message loop also sees it.
    if (r == 0) {
      t.quit = true;
      t.quitCode = int(m.wParam);
      break;
    }
    if (r < 0) break;
    if (IsMouse(m.message) || IsKey(m.message)) {
      // Hooks see mouse messages with the point in screen coordinates.
      MSG f = m;
      if (IsMouse(m.message) && m.message >= WM_MOUSEFIRST && m.message != WM_MOUSEWHEEL &&
          m.message != WM_MOUSEHWHEEL) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        ClientToScreen(m.hwnd, &p);
        f.lParam = MakePointLParam(p.x, p.y);
        f.pt = p;
      }
      // A hook that returns nonzero has consumed the message, and the menu does not see it.
      if (CallMsgFilterW(&f, MSGF_MENU)) continue;
      // The hook itself may have called EndMenu.
      if (t.done) break;
      if (IsMouse(m.message)) OnMouse(t, m);
      else OnKey(t, m);
    } else {
      // Noted before dispatch but acted on afterwards, so the owner handles the message first.
      bool cancel = m.message == WM_CANCELMODE && m.hwnd == owner;
      TranslateMessage(&m);
      DispatchMessageW(&m);
      if (cancel) t.done = true;
    }
    // Dispatched messages may have destroyed the menu or its owner.
    if (t.levels.empty() || !Get(t.levels[0].menu) || !IsWindow(owner)) t.done = true;
    HWND active = GetActiveWindow();
    // Another window became active, so the menu closes; its own level windows do not count. When
    // no window was active at the start, the check is skipped.
    if (t.activeAtStart && active != t.activeAtStart && LevelOf(t, active) < 0) t.done = true;
  }
  for (const Level& l : t.levels) KillTimer(l.wnd, kOpenTimer), KillTimer(l.wnd, kScrollTimer);
  // Must come before CloseAbove, which empties the list that names the capturing window. Capture
  // taken over by another window is left alone.
  if (!t.levels.empty() && GetCapture() == t.levels[0].wnd) ReleaseCapture();
  CloseAbove(t, -1);
  // Cleared before the closing notices, so their handlers find no open level. g_open stays set
  // until Track returns, so opening another menu from those handlers fails with
  // ERROR_POPUP_ALREADY_ACTIVE.
  g_tracker = nullptr;
  // Flags of 0xFFFF with a null menu are Win32's sign that the menu has closed.
  Notify(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(t, WM_EXITMENULOOP, TRUE, 0);
  if (t.quit) PostQuitMessage(t.quitCode);
  // TPM_RETURNCMD takes precedence: no WM_COMMAND is posted, and an item whose id is 0 cannot be
  // told from no choice.
  if (flags & TPM_RETURNCMD) return t.chosen ? BOOL(t.command) : 0;
  // Posted rather than sent, so the owner runs the command after the menu loop has unwound.
  if (t.chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, t.command, 0);
  return TRUE;
}

}  // namespace

namespace platform::menu {

HMENU MeasuringMenu() { return t_measuring; }

int OpenLevels() { return g_tracker ? int(g_tracker->levels.size()) : 0; }
HWND LevelWindow(int level) {
  return g_tracker && level >= 0 && level < int(g_tracker->levels.size()) ? g_tracker->levels[std::size_t(level)].wnd
                                                                         : nullptr;
}
HMENU LevelMenu(int level) {
  return g_tracker && level >= 0 && level < int(g_tracker->levels.size()) ? g_tracker->levels[std::size_t(level)].menu
                                                                         : nullptr;
}

namespace detail {
// Just marks the menu as done, as this may run inside a message the loop itself sent; the loop
// closes the levels when control returns to it.
void MenuDestroyed(HMENU menu) {
  if (!g_tracker) return;
  for (Level& l : g_tracker->levels)
    if (l.menu == menu) g_tracker->done = true;
}
}  // namespace detail

}  // namespace platform::menu

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return Track(menu, flags, x, y, owner, nullptr);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  // A structure whose cbSize is too small is ignored, and the menu is placed as if no rectangle
  // were excluded.
  const RECT* exclude = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
  return Track(menu, flags, x, y, owner, exclude);
}

BOOL EndMenu() {
  if (!g_tracker) return FALSE;
  g_tracker->done = true;
  // The loop may be asleep in GetMessageW; an empty message wakes it so that it notices done.
  if (!g_tracker->levels.empty()) PostMessageW(g_tracker->levels[0].wnd, WM_NULL, 0, 0);
  return TRUE;
}

// The window argument is not used: the level is found by its menu. Level windows are borderless,
// so adding the window's corner gives screen coordinates. An item scrolled out of view still gets
// its rectangle, which may lie outside the window.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT position, LPRECT rect) {
  if (!g_tracker || !rect) return FALSE;
  for (const Level& l : g_tracker->levels) {
    if (l.menu != menu || position >= l.rects.size()) continue;
    RECT r = ItemRect(l, int(position));
    RECT wr{};
    GetWindowRect(l.wnd, &wr);
    OffsetRect(&r, wr.left, wr.top);
    *rect = r;
    return TRUE;
  }
  return FALSE;
}

namespace {
// The default window procedure's WM_CANCELMODE ends the open menu.
const bool g_cancelModeInstalled = (platform::window::upcalls::SetCancelMode([] { EndMenu(); }), true);
}  // namespace
