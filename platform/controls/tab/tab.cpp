// The "SysTabControl32" window class.
//
// Index:
//   State
//   Layout
//   Hit testing and choosing
//   Painting
//   Items and rectangles
//   The window procedure
//   Registration
#include "platform/controls/tab/tab.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/controls/updown/updown.h"
#include "platform/paint/gdi.h"

// ---- State ----------------------------------------------------------------------------

namespace {

// Lays out a single row of tabs or buttons, paints it and handles selection and scrolling. Layout
// turns the items into unscrolled rectangles, a row height and an overflow flag; ItemRect shifts a
// rectangle by the scroll position, and painting and hit testing both use it, so they agree. A
// change to the text, number of items, font or size needs Layout again before the rectangles are
// used. User choices pass through Choose, which asks the parent first, while TCM_SETCURSEL selects
// without notifying. A parent may destroy the control during a notification, so the state is
// fetched again before further use.
constexpr int kTabsOrigin = 2;      // tabs start this far in, so the selected one may grow by 2
constexpr int kButtonGap = 3;
constexpr int kFrame = 2;           // the body's raised edge

struct Item {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

struct State {
  std::vector<Item> items;
  // Both are item indexes, with -1 for none. They move together except in button style, where
  // TCM_SETCURFOCUS moves the focus alone.
  int cur = -1, focusItem = -1;
  int first = 0;  // the first tab shown when scrolled
  HFONT font = nullptr;
  // A fixed size of 0 means measure the text instead, and a negative minimum width means no
  // minimum.
  int fixedWidth = 0, fixedHeight = 0, minWidth = -1;
  int padX = 6, padY = 3;
  DWORD exStyle = 0;
  HIMAGELIST images = nullptr;
  // downHere records that a press began on this control, so a button released after a press
  // elsewhere is not reported as a click.
  bool focused = false, downHere = false;
  // Created the first time the tabs overflow, then hidden and shown as needed.
  HWND arrows = nullptr;
  // Laid out by Layout(): the items' rectangles, unscrolled.
  std::vector<RECT> rects;
  int rowHeight = 0;
  bool overflow = false;
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
bool Buttons(HWND h) { return (StyleOf(h) & TCS_BUTTONS) != 0; }
HFONT FontOf(const State& s) { return s.font ? s.font : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

// Serves as both the left and the top margin of the row. Buttons need none because a selected
// button does not grow.
int Origin(HWND h) { return Buttons(h) ? 0 : kTabsOrigin; }

// ---- Layout ---------------------------------------------------------------------------

RECT ArrowsRect(HWND h, const State& s) {
  RECT rc;
  GetClientRect(h, &rc);
  // Room for two arrow buttons side by side. With a client width of 300 and a system metric of 17,
  // the arrows start at 266. The height depends on rowHeight, so Layout must have set that first.
  const int w = 2 * GetSystemMetrics(SM_CXHSCROLL);
  const int y = Origin(h);
  return RECT{std::max<LONG>(0, rc.right - w), y, rc.right, y + std::max(1, s.rowHeight - 2)};
}

int ScrollOffset(const State& s) {
  if (!s.overflow || s.first <= 0 || s.first >= int(s.rects.size())) return 0;
  // Subtracting the first tab's left edge keeps the margin. With tabs at 2, 62 and 122 and first
  // equal to 2, the offset is 120 and the third tab appears at 2.
  return s.rects[std::size_t(s.first)].left - s.rects[0].left;
}

// The item's rectangle as shown (scrolled), client coordinates.
RECT ItemRect(const State& s, int i) {
  RECT r = s.rects[std::size_t(i)];
  OffsetRect(&r, -ScrollOffset(s), 0);
  return r;
}

// The largest first tab that still leaves no room unused at the right.
int MaxFirst(HWND h, const State& s) {
  if (!s.overflow || s.rects.empty()) return 0;
  const LONG room = ArrowsRect(h, s).left;
  const LONG right = s.rects.back().right;
  // Finds the smallest scroll that brings the last tab's right edge clear of the arrows. Five
  // 60-wide tabs end at 302; with room for 200, k = 1 leaves the edge at 242 and k = 2 at 182, so
  // the answer is 2.
  for (int k = 0; k < int(s.rects.size()); ++k)
    if (right - (s.rects[std::size_t(k)].left - s.rects[0].left) <= room) return k;
  // Reached when even the last tab alone is wider than the room; it may still be scrolled to the
  // front.
  return int(s.rects.size()) - 1;
}

void ShowArrows(HWND h, State& s, bool show) {
  if (!show) {
    if (IsWindow(s.arrows)) ShowWindow(s.arrows, SW_HIDE);
    return;
  }
  const RECT a = ArrowsRect(h, s);
  // IsWindow also catches a handle whose window has been destroyed, in which case the arrows are
  // made anew.
  if (!IsWindow(s.arrows)) {
    s.arrows = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | UDS_HORZ, a.left, a.top, a.right - a.left,
                               a.bottom - a.top, h,
                               reinterpret_cast<HMENU>(std::uintptr_t(platform::controls::kTabScrollArrowsId)),
                               nullptr, nullptr);
    if (!Get(h) || !IsWindow(s.arrows)) return;
  }
  SetWindowPos(s.arrows, HWND_TOP, a.left, a.top, a.right - a.left, a.bottom - a.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The up-down control counts in whole tabs: its position is the index of the first tab shown, so
  // its range ends at MaxFirst.
  SendMessageW(s.arrows, UDM_SETRANGE32, 0, MaxFirst(h, s));
  SendMessageW(s.arrows, UDM_SETPOS32, 0, s.first);
}

// Measures every tab and decides whether the scroll arrows are needed.
void Layout(HWND h) {
  State* s = Get(h);
  if (!s) return;
  HDC dc = GetDC(h);
  HGDIOBJ old = dc ? SelectObject(dc, FontOf(*s)) : nullptr;
  // The height of 13 stands in when no device context can be had; text widths then count as 0 and
  // padding alone sizes the tabs.
  SIZE xg{0, 13};
  if (dc) GetTextExtentPoint32W(dc, u"Xg", 2, &xg);
  std::vector<int> widths;
  int widest = 0;
  for (const Item& it : s->items) {
    SIZE e{0, 0};
    if (dc && !it.text.empty()) GetTextExtentPoint32W(dc, it.text.c_str(), int(it.text.size()), &e);
    // Text 40 wide with padding 6 gives 52. A minimum width of 70 would raise that to 70.
    int w = std::max<int>(int(e.cx) + 2 * s->padX, std::max(0, s->minWidth));
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  if (dc) {
    SelectObject(dc, old);
    ReleaseDC(h, dc);
  }
  const DWORD style = StyleOf(h);
  // Needs the finished measuring loop, since without a set width each tab takes the width of the
  // widest one.
  if (style & TCS_FIXEDWIDTH)
    for (int& w : widths) w = s->fixedWidth > 0 ? s->fixedWidth : widest;
  // With the measured height at 13 and padding 3, the row is 13 + 6 + 1 = 20 high.
  s->rowHeight = s->fixedHeight > 0 ? s->fixedHeight : int(xg.cy) + 2 * s->padY + 1;
  const bool buttons = Buttons(h);
  const int y = Origin(h);
  int x = y;
  s->rects.clear();
  // For widths 52 and 60, tabs lie at 2 to 54 and 54 to 114, touching each other; buttons lie at 0
  // to 52 and 55 to 115.
  for (int w : widths) {
    s->rects.push_back(RECT{x, y, x + w, y + s->rowHeight});
    x += w + (buttons ? kButtonGap : 0);
  }
  RECT rc;
  GetClientRect(h, &rc);
  // A client area of no width does not count as overflow, so a control not yet sized gets no
  // arrows.
  s->overflow = !s->rects.empty() && s->rects.back().right > rc.right && rc.right > 0;
  // MaxFirst reads the new rectangles and overflow flag, so this comes after both. The clamp pulls
  // the scroll position back when tabs were deleted or the window grew.
  s->first = s->overflow ? std::clamp(s->first, 0, MaxFirst(h, *s)) : 0;
  ShowArrows(h, *s, s->overflow);
}

void Relayout(HWND h) {
  Layout(h);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- Hit testing and choosing ---------------------------------------------------------

int HitItem(HWND h, const State& s, POINT p) {
  // A tab may reach under the arrows, so the whole strip from their left edge on is ruled out
  // before the rectangles are searched.
  if (s.overflow) {
    RECT a = ArrowsRect(h, s);
    if (p.x >= a.left) return -1;
  }
  for (int i = 0; i < int(s.rects.size()); ++i) {
    RECT r = ItemRect(s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// Returns the parent's answer. With no parent the result is 0, which Choose takes as consent.
LRESULT Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMHDR nm{h, UINT_PTR(GetDlgCtrlID(h)), code};
  return SendMessageW(parent, WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
}

// Scrolls so that tab i is wholly left of the arrows.
void MakeVisible(HWND h, State& s, int i) {
  if (!s.overflow || i < 0 || i >= int(s.rects.size())) return;
  const int old = s.first;
  // A tab left of the view becomes the first one. Otherwise the view moves on just far enough:
  // with 60-wide tabs, room for 200 and first at 0, tab 3 ends at 242, so first becomes 1 and it
  // ends at 182. The loop stops at i itself, even if that tab is too wide to fit.
  if (i < s.first) {
    s.first = i;
  } else {
    const LONG room = ArrowsRect(h, s).left;
    while (s.first < i && ItemRect(s, i).right > room) ++s.first;
  }
  s.first = std::clamp(s.first, 0, MaxFirst(h, s));
  if (s.first != old) {
    // The arrows keep their own position, and without this their next step would start from the
    // old one.
    if (IsWindow(s.arrows)) SendMessageW(s.arrows, UDM_SETPOS32, 0, s.first);
    InvalidateRect(h, nullptr, TRUE);
  }
}

// A user's choice of tab i: the parent may refuse it.
void Choose(HWND h, int i) {
  State* s = Get(h);
  // Choosing the tab that is already selected does nothing, so the parent gets no notification for
  // it.
  if (!s || i < 0 || i >= int(s->items.size()) || i == s->cur) return;
  if (Notify(h, TCN_SELCHANGING)) return;
  // The parent may have destroyed the control or deleted tabs while it answered, so both the state
  // and the index are checked again.
  if (!(s = Get(h)) || i >= int(s->items.size())) return;
  s->cur = s->focusItem = i;
  MakeVisible(h, *s, i);
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, after the new selection is stored, so the parent can read it and nothing here
  // touches the state afterwards.
  Notify(h, TCN_SELCHANGE);
}

// ---- Painting -------------------------------------------------------------------------

void DrawLabel(HDC dc, const Item& it, RECT r, bool enabled) {
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, it.text.c_str(), int(it.text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND h, HDC dc) {
  State* s = Get(h);
  if (!s) return;
  RECT rc;
  GetClientRect(h, &rc);
  const bool enabled = IsWindowEnabled(h);
  const bool buttons = Buttons(h);
  const DWORD style = StyleOf(h);
  // The DC may belong to the sender of WM_PAINT, so its font, colours and clipping are restored
  // together at the end.
  const int saved = SaveDC(dc);
  SelectObject(dc, FontOf(*s));
  SetBkMode(dc, TRANSPARENT);
  if (!buttons && rc.bottom > Origin(h) + s->rowHeight) {
    RECT body{0, Origin(h) + s->rowHeight, rc.right, rc.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  }
  if (s->overflow) {
    RECT a = ArrowsRect(h, *s);
    // Keeps a tab that runs under the arrows from being drawn over them.
    ExcludeClipRect(dc, a.left, 0, rc.right, a.bottom + 2);
  }
  auto draw = [&](int i) {
    RECT r = ItemRect(*s, i);
    if (r.right < 0) return;
    const Item& it = s->items[std::size_t(i)];
    const bool sel = i == s->cur;
    if (buttons) {
      if (sel || (it.state & TCIS_BUTTONPRESSED)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DLIGHT));
        DrawEdge(dc, &r, (style & TCS_FLATBUTTONS) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
      } else if (!(style & TCS_FLATBUTTONS)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      }
      if ((style & TCS_FLATBUTTONS) && (s->exStyle & TCS_EX_FLATSEPARATORS) && i + 1 < int(s->items.size())) {
        // The separator stands in the gap after a button. With a gap of 3 it covers the two pixels
        // from r.right to r.right + 2, and the last button has none.
        RECT sep{r.right + kButtonGap / 2 - 1, r.top + 1, r.right + kButtonGap / 2 + 1, r.bottom - 1};
        DrawEdge(dc, &sep, EDGE_ETCHED, BF_LEFT);
      }
    } else {
      RECT t = r;
      if (sel) {
        // The selected tab grows into the margin. One at 2 to 54 across and 2 to 22 down becomes 0
        // to 56 and 0 to 23; the cover then spans rows 22 to 24 and wipes out the body's edge
        // beneath it, so tab and body look joined.
        InflateRect(&t, 2, 2);
        t.bottom -= 1;  // down to the body's top edge, which it covers
        FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
        RECT cover{t.left + 1, t.bottom - 1, t.right - 1, t.bottom + 2};
        FillRect(dc, &cover, GetSysColorBrush(COLOR_BTNFACE));
      } else {
        t.bottom += 1;
      }
      DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    }
    if (it.state & TCIS_HIGHLIGHTED) {
      RECT hl = r;
      InflateRect(&hl, -2, -2);
      FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    RECT label = r;
    // Shifts the label with the sunken edge so that the button looks pressed.
    if (buttons && sel) OffsetRect(&label, 1, 1);
    DrawLabel(dc, it, label, enabled);
    if (s->focused && i == s->focusItem && !(style & TCS_FOCUSNEVER)) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  };
  // The selected tab is held back for last because it overlaps the tabs beside it.
  for (int i = 0; i < int(s->items.size()); ++i)
    if (i != s->cur) draw(i);
  if (s->cur >= 0 && s->cur < int(s->items.size())) draw(s->cur);  // on top of its neighbours
  RestoreDC(dc, saved);
}

// ---- Items and rectangles -------------------------------------------------------------

void ReadItem(const TCITEMW& ti, Item& it) {
  // Only fields named in the mask change, so TCM_SETITEMW can alter one and keep the others. A
  // null text pointer gives an empty label.
  if (ti.mask & TCIF_TEXT) it.text = ti.pszText ? std::u16string(ti.pszText) : std::u16string();
  if (ti.mask & TCIF_IMAGE) it.image = ti.iImage;
  if (ti.mask & TCIF_PARAM) it.param = ti.lParam;
  // Bits outside dwStateMask keep their value: state 1 with mask 2 and new value 2 becomes 3.
  if (ti.mask & TCIF_STATE) it.state = (it.state & ~ti.dwStateMask) | (ti.dwState & ti.dwStateMask);
}

void AdjustRect(HWND h, const State& s, BOOL larger, RECT* r) {
  const int rowBottom = Origin(h) + s.rowHeight;
  if (Buttons(h)) {
    // In button style only the top edge moves, since there is no body frame. A 20-high row takes
    // 23 with its gap, and a control with no items takes nothing.
    const int top = s.items.empty() ? 0 : rowBottom + kButtonGap;
    r->top += larger ? -top : top;
    return;
  }
  // With a 20-high row, a control of 0, 0, 300, 200 has the display area 4, 26, 296, 196. The
  // larger branch is the exact reverse and turns a display area into the control's rectangle.
  const int inset = kFrame + 2;
  if (larger) {
    r->left -= inset;
    r->right += inset;
    r->bottom += inset;
    r->top -= rowBottom + inset;
  } else {
    r->left += inset;
    r->right -= inset;
    r->bottom -= inset;
    r->top += rowBottom + inset;
  }
}

// ---- The window procedure -------------------------------------------------------------

LRESULT TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  const int n = int(s->items.size());
  switch (msg) {
    case WM_CREATE:
      Layout(h);
      return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      // A caller that passes its own DC gets the picture drawn there, without BeginPaint and
      // EndPaint.
      if (wp) {
        Paint(h, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(h, &ps)) Paint(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SIZE:
    case WM_STYLECHANGED:
      Relayout(h);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      Layout(h);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int i = HitItem(h, *s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      s->downHere = true;
      if (!(StyleOf(h) & TCS_FOCUSNEVER) && GetFocus() != h) {
        SetFocus(h);
        // Moving the focus sends messages whose handlers may destroy this control.
        if (!(s = Get(h))) return 0;
      }
      if (i >= 0) Choose(h, i);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->downHere) {
        // Cleared before the parent is told, because the state may be gone when Notify returns.
        s->downHere = false;
        Notify(h, NM_CLICK);
      }
      return 0;
    case WM_RBUTTONUP:
      Notify(h, NM_RCLICK);
      return 0;
    case WM_KEYDOWN: {
      HWND parent = GetParent(h);
      NMTCKEYDOWN kd{{h, UINT_PTR(GetDlgCtrlID(h)), TCN_KEYDOWN}, WORD(wp), UINT(lp)};
      if (parent) SendMessageW(parent, WM_NOTIFY, WPARAM(kd.hdr.idFrom), reinterpret_cast<LPARAM>(&kd));
      // The parent sees the key first and may change the tabs or the selection, so the moves below
      // start from the fresh state. They do not wrap round at the ends, and with nothing selected
      // VK_RIGHT picks tab 0.
      if (!(s = Get(h))) return 0;
      if (wp == VK_LEFT && s->cur > 0) Choose(h, s->cur - 1);
      else if (wp == VK_RIGHT && s->cur + 1 < int(s->items.size())) Choose(h, s->cur + 1);
      else if (wp == VK_HOME && !s->items.empty()) Choose(h, 0);
      else if (wp == VK_END && !s->items.empty()) Choose(h, int(s->items.size()) - 1);
      return 0;
    }
    case WM_NOTIFY:
      return 0;  // the scroll arrows' UDN_DELTAPOS: every step is allowed
    case WM_HSCROLL:
      // The test for a null handle keeps a message with lParam 0 from matching arrows that were
      // never created.
      if (reinterpret_cast<HWND>(lp) == s->arrows && s->arrows && LOWORD(wp) == WORD(SB_THUMBPOSITION)) {
        // The position is read as a signed 16-bit number, so 0xFFFF becomes -1 and is clamped to
        // 0, not to the far end.
        const int pos = std::clamp(int(SHORT(HIWORD(wp))), 0, MaxFirst(h, *s));
        if (pos != s->first) {
          s->first = pos;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;

    case TCM_GETITEMCOUNT: return n;
    case TCM_INSERTITEMW: {
      auto* ti = reinterpret_cast<const TCITEMW*>(lp);
      const int at = int(wp);
      if (!ti || at < 0) return -1;
      // An index past the end appends.
      const int index = std::min(at, n);
      Item it;
      ReadItem(*ti, it);
      s->items.insert(s->items.begin() + index, std::move(it));
      // A tab inserted at or before the selected one moves the selection up with its tab: with tab
      // 2 selected, an insertion at 1 makes it 3.
      if (s->cur < 0) s->cur = s->focusItem = 0;  // the first tab is selected
      else if (index <= s->cur) ++s->cur, s->focusItem = s->cur;
      Relayout(h);
      return index;
    }
    case TCM_SETITEMW: {
      auto* ti = reinterpret_cast<const TCITEMW*>(lp);
      if (!ti || int(wp) < 0 || int(wp) >= n) return FALSE;
      ReadItem(*ti, s->items[wp]);
      Relayout(h);
      return TRUE;
    }
    case TCM_GETITEMW: {
      auto* ti = reinterpret_cast<TCITEMW*>(lp);
      if (!ti || int(wp) < 0 || int(wp) >= n) return FALSE;
      const Item& it = s->items[wp];
      if ((ti->mask & TCIF_TEXT) && ti->pszText && ti->cchTextMax > 0) {
        // Long text is cut to leave room for the terminator: a buffer of 4 gets at most 3 units
        // and a null.
        const std::size_t k = std::min<std::size_t>(it.text.size(), std::size_t(ti->cchTextMax - 1));
        std::copy_n(it.text.data(), k, ti->pszText);
        ti->pszText[k] = 0;
      }
      if (ti->mask & TCIF_IMAGE) ti->iImage = it.image;
      if (ti->mask & TCIF_PARAM) ti->lParam = it.param;
      if (ti->mask & TCIF_STATE) ti->dwState = it.state & ti->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      const int i = int(wp);
      if (i < 0 || i >= n) return FALSE;
      s->items.erase(s->items.begin() + i);
      // The selected tab gone: none is selected, as after TCM_SETCURSEL(-1).
      if (i == s->cur) s->cur = -1;
      else if (i < s->cur) --s->cur;
      // The focus follows the corrected selection. With tab 3 selected, deleting tab 1 leaves both
      // at 2.
      s->focusItem = s->cur;
      Relayout(h);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focusItem = -1;
      s->first = 0;
      Relayout(h);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || int(wp) < 0 || int(wp) >= n || int(wp) >= int(s->rects.size())) return FALSE;
      *r = ItemRect(*s, int(wp));
      return TRUE;
    }
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
      const int i = int(wp);
      // An index of -1 is allowed and clears the selection; MakeVisible ignores it. Anything else
      // out of range changes nothing and returns -1.
      if (i < -1 || i >= n) return -1;
      const int old = s->cur;
      s->cur = s->focusItem = i;
      MakeVisible(h, *s, i);
      if (old != i) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return s->focusItem;
    case TCM_SETCURFOCUS: {
      const int i = int(wp);
      if (i < 0 || i >= n) return 0;
      // Buttons can carry the focus without being selected. For tabs a focus change is a
      // selection, so the parent is asked as for a click.
      if (Buttons(h)) {
        s->focusItem = i;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        Choose(h, i);
      }
      return 0;
    }
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!hi) return -1;
      const int i = HitItem(h, *s, hi->pt);
      hi->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
      return i;
    }
    case TCM_ADJUSTRECT:
      if (lp) AdjustRect(h, *s, BOOL(wp), reinterpret_cast<RECT*>(lp));
      return 0;
    case TCM_SETITEMSIZE: {
      // Taken before the fields change. The height returned is the row height in use, which may
      // have been measured, whereas the width is the one set, 0 if none.
      const LRESULT old = LRESULT(MAKELONG(WORD(s->fixedWidth), WORD(s->rowHeight)));
      s->fixedWidth = std::max(0, int(SHORT(LOWORD(std::uintptr_t(lp)))));
      s->fixedHeight = std::max(0, int(SHORT(HIWORD(std::uintptr_t(lp)))));
      Relayout(h);
      return old;
    }
    case TCM_SETPADDING:
      s->padX = std::max(0, int(SHORT(LOWORD(std::uintptr_t(lp)))));
      s->padY = std::max(0, int(SHORT(HIWORD(std::uintptr_t(lp)))));
      Relayout(h);
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int old = s->minWidth;
      s->minWidth = int(lp);
      Relayout(h);
      return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETEXTENDEDSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of 0 means all bits. Otherwise only masked bits change: old style 3 with mask 2 and
      // value 0 becomes 1.
      const DWORD mask = wp ? DWORD(wp) : ~DWORD(0);
      s->exStyle = (s->exStyle & ~mask) | (DWORD(lp) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return LRESULT(old);
    }
    case TCM_GETEXTENDEDSTYLE: return LRESULT(s->exStyle);
    case TCM_HIGHLIGHTITEM: {
      if (int(wp) < 0 || int(wp) >= n) return FALSE;
      DWORD& st = s->items[wp].state;
      st = LOWORD(std::uintptr_t(lp)) ? (st | TCIS_HIGHLIGHTED) : (st & ~TCIS_HIGHLIGHTED);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DESELECTALL:
      // Releases pressed buttons; a nonzero wParam spares the selected one, whose index comes from
      // the item's place in the vector.
      for (Item& it : s->items)
        if (!(wp && int(&it - s->items.data()) == s->cur)) it.state &= ~TCIS_BUTTONPRESSED;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      // Only the handle is stored, and the previous one goes back to the caller.
      s->images = reinterpret_cast<HIMAGELIST>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETITEMEXTRA: return FALSE;  // items carry one LPARAM only
    case TCM_GETTOOLTIPS: return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

namespace platform::controls {

bool RegisterTabClass() {
  return RegisterControlClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace platform::controls

namespace {
// Registers the class during static initialization; the value itself is only a holder for that
// call.
const bool g_registered = platform::controls::RegisterTabClass();
}
