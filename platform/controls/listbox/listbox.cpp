// The "ListBox" window class.
//
// Index:
//   Invalidation and the scroll bar
//   Selection
//   Strings
//   Painting
//   Input
#include "platform/controls/listbox/listbox.h"

#include <algorithm>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace {

// One row. An owner-drawn list without LBS_HASSTRINGS leaves `text` empty and keeps the value
// given at insertion in `data`; a list with strings starts `data` at 0 until LB_SETITEMDATA.
struct Item {
  CString text;
  ULONG_PTR data = 0;
};

// What one list window remembers between messages. Rows are known by index, so whatever inserts or
// removes rows must adjust `sel`, `caret` and `top` in the same step.
struct State {
  std::vector<Item> items;
  // -1 means no selection, which is also the LB_ERR that LB_GETCURSEL must then return.
  int sel = -1;
  // The row that shows the focus rectangle. It stays where it is when the selection is cleared,
  // and is 0 in an empty list.
  int caret = 0;
  // First row on screen, within 0..MaxTop. Changes to the row height, window size or row count
  // clamp it again.
  int top = 0;
  int itemHeight = 0;
  bool measured = false;    // the owner answered WM_MEASUREITEM: fonts no longer change the height
  HFONT font = nullptr;
  bool focus = false;
  bool tracking = false;    // the left button went down here
  // Selection when the button went down; the release compares with it to decide whether to send
  // LBN_SELCHANGE.
  int selAtPress = -1;
  int wheel = 0;            // wheel delta not yet scrolled
  // While false, nothing is invalidated and the scroll bar is left alone; WM_SETREDRAW catches up
  // on both when it turns true.
  bool redraw = true;
  int hExtent = 0;
  bool vscroll = false;     // made with WS_VSCROLL: the bar comes and goes with the rows
};

// A message sent to the parent can destroy this window and its state, so code that goes on
// afterwards must call this again and test for null.
State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD Style(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
bool OwnerDrawn(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Whether rows keep text (plain lists always do).
bool HasStrings(HWND h) { return !OwnerDrawn(h) || (Style(h) & LBS_HASSTRINGS); }
int Count(const State& s) { return int(s.items.size()); }
bool Valid(const State& s, int i) { return i >= 0 && i < Count(s); }

int ClientHeight(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}
int ClientWidth(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc.right - rc.left;
}
// Never below 1, because the result is used as a divisor.
int Height(const State& s) { return std::max(1, s.itemHeight); }
// Whole rows that fit (at least one, so a short list still scrolls by rows).
int PageRows(HWND h, const State& s) { return std::max(1, ClientHeight(h) / Height(s)); }
// The top row that puts the last row at the bottom: 10 rows with 4 to a page give 6. It is 0 when
// all rows fit.
int MaxTop(HWND h, const State& s) { return std::max(0, Count(s) - PageRows(h, s)); }

// Measures on a screen DC, so no window is needed. A null font means the default GUI font, and the
// result is held to 1..255, the range LB_SETITEMHEIGHT accepts.
int FontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return std::clamp(int(tm.tmHeight), 1, 255);
}

// The parent's handler runs before this returns. Focus changes are reported through here directly,
// whatever the style; selection and double-click reports pass through NotifyUser, which needs
// LBS_NOTIFY.
void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(h)), WORD(code)), reinterpret_cast<LPARAM>(h));
}
void NotifyUser(HWND h, UINT code) {
  if (Style(h) & LBS_NOTIFY) Notify(h, code);
}

// ---- Invalidation and the scroll bar -------------------------------------------------

RECT RowRect(HWND h, const State& s, int i) {
  // Client coordinates, negative for rows above the top: with top 3 and height 16, row 5 spans 32
  // to 48.
  const int y = (i - s.top) * Height(s);
  return RECT{0, y, ClientWidth(h), y + Height(s)};
}

// A row cut off by the bottom edge counts as visible, unlike in PageRows. With a client height of
// 50 and rows of 16, three rows fit whole but the fourth, at 48, still needs repainting.
bool RowVisible(HWND h, const State& s, int i) {
  return i >= s.top && (i - s.top) * Height(s) < ClientHeight(h);
}

// Accepts -1 or a stale index and does nothing, so callers can pass an old selection unchecked.
void InvalidateRow(HWND h, const State& s, int i) {
  if (!s.redraw || !Valid(s, i) || !RowVisible(h, s, i)) return;
  RECT r = RowRect(h, s, i);
  InvalidateRect(h, &r, TRUE);
}

// Row `i` and everything below it on screen.
void InvalidateFrom(HWND h, const State& s, int i) {
  if (!s.redraw) return;
  // A row above the top gives a negative offset; clamping it to 0 repaints the whole client area.
  RECT r{0, std::max(0, (i - s.top) * Height(s)), ClientWidth(h), ClientHeight(h)};
  if (r.top < r.bottom) InvalidateRect(h, &r, TRUE);
}

// With a range of 0..Count-1 and a page of PageRows, the furthest thumb position equals MaxTop: 10
// rows and a page of 4 give 9 - 3 = 6.
void UpdateScrollBar(HWND h, const State& s) {
  const DWORD style = Style(h);
  if (!s.vscroll || !s.redraw) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1), UINT(PageRows(h, s)),
                s.top, 0};
  if (style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Moves the top row, scrolling the pixels that stay and repainting only the
// rows that come into view.
void SetTop(HWND h, int top) {
  State* s = Get(h);
  if (!s) return;
  top = std::clamp(top, 0, MaxTop(h, *s));
  if (top == s->top) return;
  // Negative when moving down the list: going from top 0 to 2 with rows of 16 gives -32, which
  // shifts the pixels up.
  const int dy = (s->top - top) * Height(*s);
  // Stored before scrolling, since the repaint of the uncovered rows places them by the new top.
  s->top = top;
  if (s->redraw && IsWindowVisible(h)) {
    // A shift of a full client height or more leaves no pixels worth keeping, so everything is
    // repainted instead.
    if (std::abs(dy) < ClientHeight(h)) ScrollWindowEx(h, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    else InvalidateRect(h, nullptr, TRUE);
  }
  if ((s = Get(h))) UpdateScrollBar(h, *s);
}

// Scrolls as little as possible: a row above the view becomes the top one, a row below it the last
// whole one. With a page of 4 and top 0, row 6 moves the top to 3.
void EnsureVisible(HWND h, int i) {
  State* s = Get(h);
  if (!s || !Valid(*s, i)) return;
  const int page = PageRows(h, *s);
  if (i < s->top) SetTop(h, i);
  else if (i >= s->top + page) SetTop(h, i - page + 1);
}

// ---- Selection --------------------------------------------------------------------

void SetSelection(HWND h, int i, bool scroll) {
  // Sends no notification, so programmatic changes stay silent; user input paths report the change
  // themselves.
  State* s = Get(h);
  if (!s) return;
  if (!Valid(*s, i)) i = -1;
  // Under LBS_NOSEL the index becomes -1, so neither the caret nor the scroll position moves
  // either.
  if (Style(h) & LBS_NOSEL) i = -1;
  const int oldSel = s->sel, oldCaret = s->caret;
  s->sel = i;
  if (i >= 0) s->caret = i;
  if (oldSel != i) {
    InvalidateRow(h, *s, oldSel);
    InvalidateRow(h, *s, i);
  }
  // The caret is drawn only with the focus, so without it a caret move needs no repaint.
  if (oldCaret != s->caret && s->focus) {
    InvalidateRow(h, *s, oldCaret);
    InvalidateRow(h, *s, s->caret);
  }
  if (scroll && i >= 0) EnsureVisible(h, i);
}

// Keyboard or mouse moved the selection: the parent hears of a change.
void UserSelect(HWND h, int i) {
  // Used for keys. Mouse handlers call SetSelection directly instead, so that a drag over many
  // rows reports once, at button up.
  State* s = Get(h);
  if (!s || !Valid(*s, i)) return;
  const int before = s->sel;
  SetSelection(h, i, true);
  // Compares the resulting selection, not `i`: under LBS_NOSEL it stays -1 and nothing is sent.
  if ((s = Get(h)) && s->sel != before) NotifyUser(h, LBN_SELCHANGE);
}

// ---- Strings -------------------------------------------------------------------------

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// <0, 0, >0 ignoring ASCII case; `prefix` compares only the length of b.
int CompareFold(const CString& a, const char16_t* b, bool prefix) {
  // Orders by UTF-16 code unit after folding A-Z, not by language rules. "Ab" sorts before "abc"
  // because it ends first; with `prefix`, "Apple" against "ap" gives 0.
  const char16_t* p = a.GetString();
  const int n = a.GetLength();
  int i = 0;
  for (; b[i]; ++i) {
    if (i >= n) return -1;
    const char16_t x = Fold(p[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return (prefix || i == n) ? 0 : 1;
}

// Circular search that begins after `start` and tests `start` itself last: with 5 rows and start 3
// the order is 4, 0, 1, 2, 3. Without strings it compares row data with `lp` and ignores `exact`.
int Find(HWND h, const State& s, int start, LPARAM lp, bool exact) {
  const int n = Count(s);
  if (n == 0) return int(LB_ERR);
  const bool strings = HasStrings(h);
  const auto* text = reinterpret_cast<const char16_t*>(lp);
  if (strings && !text) return int(LB_ERR);
  // -1 begins at row 0, as does any start out of range. The last row gives n here, which the
  // modulo below wraps to 0.
  const int first = (start < -1 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const Item& it = s.items[std::size_t(i)];
    if (strings ? CompareFold(it.text, text, !exact) == 0 : it.data == ULONG_PTR(lp)) return i;
  }
  return int(LB_ERR);
}

// Where LBS_SORT puts a new text: after the rows that sort before or with it.
int SortedPlace(const State& s, const char16_t* text) {
  // A binary search, so it relies on the rows already being in this order; LB_INSERTSTRING puts
  // rows where it is told even in a sorted list. Adding "PEAR" to apple, Pear, pear, plum gives 3.
  auto it = std::upper_bound(s.items.begin(), s.items.end(), text, [](const char16_t* t, const Item& item) {
    return CompareFold(item.text, t, false) > 0;
  });
  return int(it - s.items.begin());
}

// `add` marks LB_ADDSTRING, which picks its own place: sorted under LBS_SORT, otherwise the end.
// For LB_INSERTSTRING, -1 means the end, and an index equal to the count is also accepted.
LRESULT Insert(HWND h, int at, LPARAM lp, bool add) {
  State* s = Get(h);
  Item item;
  if (HasStrings(h)) {
    const auto* text = reinterpret_cast<const char16_t*>(lp);
    item.text = text ? CString(text) : CString();
    if (add && (Style(h) & LBS_SORT)) at = SortedPlace(*s, item.text.GetString());
  } else {
    item.data = ULONG_PTR(lp);
  }
  if (at == -1 || add) {
    if (!add || !(HasStrings(h) && (Style(h) & LBS_SORT))) at = Count(*s);
  }
  if (at < 0 || at > Count(*s)) return LB_ERR;
  s->items.insert(s->items.begin() + at, std::move(item));
  // The selection stays on its row: row 2 selected and a row inserted at 1 gives 3. With no
  // selection, -1 is below any valid place and does not change.
  if (s->sel >= at) ++s->sel;
  // The count already includes the new row. The first row of an empty list must leave the caret at
  // 0 rather than push it to 1, past the end.
  if (s->caret >= at && Count(*s) > 1) ++s->caret;
  InvalidateFrom(h, *s, at);
  UpdateScrollBar(h, *s);
  return at;
}

// Plain lists report only rows that carry data. The value is passed in because Reset and
// WM_DESTROY have already taken the rows out of the list.
void SendDeleteItem(HWND h, int i, ULONG_PTR data) {
  if (!OwnerDrawn(h) && data == 0) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  DELETEITEMSTRUCT d{ODT_LISTBOX, UINT(GetDlgCtrlID(h)), UINT(i), h, data};
  SendMessageW(parent, WM_DELETEITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

// Returns the number of rows left.
LRESULT Delete(HWND h, int i) {
  State* s = Get(h);
  if (!Valid(*s, i)) return LB_ERR;
  const ULONG_PTR data = s->items[std::size_t(i)].data;
  SendDeleteItem(h, i, data);
  // The parent was told while the row was still in the list, and may have destroyed the window or
  // changed the rows, so both are checked again before erasing.
  if (!(s = Get(h)) || !Valid(*s, i)) return LB_ERR;
  s->items.erase(s->items.begin() + i);
  // The selection stays on its row: gone with it, or one up when a row above goes.
  if (s->sel == i) s->sel = -1;
  else if (s->sel > i) --s->sel;
  // Deleting the caret's row leaves the caret on the row that takes its place, or moves it up if
  // it was last: 5 rows with the caret on 4 become 4 rows with it on 3.
  if (s->caret > i || s->caret >= Count(*s)) s->caret = std::max(0, s->caret - 1);
  const int maxTop = MaxTop(h, *s);
  // Lowering the top shifts every row on screen, so all is repainted; otherwise the rows above the
  // deleted one keep their place.
  if (s->top > maxTop) {
    s->top = maxTop;
    if (s->redraw) InvalidateRect(h, nullptr, TRUE);
  } else {
    InvalidateFrom(h, *s, i);
  }
  UpdateScrollBar(h, *s);
  return Count(*s);
}

void Reset(HWND h) {
  State* s = Get(h);
  std::vector<Item> gone;
  // The rows are moved out first, so a parent that queries or changes the list while being told of
  // deletions meets an empty list and cannot disturb the loop below.
  gone.swap(s->items);
  s->sel = -1;
  s->caret = 0;
  s->top = 0;
  for (std::size_t i = 0; i < gone.size(); ++i) SendDeleteItem(h, int(i), gone[i].data);
  if ((s = Get(h))) {
    if (s->redraw) InvalidateRect(h, nullptr, TRUE);
    UpdateScrollBar(h, *s);
  }
}

// ---- Painting -------------------------------------------------------------------------

HBRUSH Brush(HWND h, HDC dc) {
  // The parent may set text and background colours on the DC as well as return a brush. Rows are
  // drawn with those colours, so this has to run before the first row.
  HWND parent = GetParent(h);
  HBRUSH b = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(h)))
                    : nullptr;
  if (!b) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    b = GetSysColorBrush(COLOR_WINDOW);
  }
  return b;
}

UINT RowState(HWND h, const State& s, int i) {
  UINT st = 0;
  if (i == s.sel) st |= ODS_SELECTED;
  if (s.focus && i == s.caret) st |= ODS_FOCUS;
  if (!IsWindowEnabled(h)) st |= ODS_DISABLED;
  return st;
}

// For owner-drawn rows everything the owner needs is copied into the DRAWITEMSTRUCT. The owner may
// delete rows or the window while drawing, so `s` and `item` are not touched after the message.
void DrawRow(HWND h, HDC dc, State& s, int i, HBRUSH bg) {
  RECT rc = RowRect(h, s, i);
  const Item& item = s.items[std::size_t(i)];
  const UINT st = RowState(h, s, i);
  if (OwnerDrawn(h)) {
    HWND parent = GetParent(h);
    if (!parent) return;
    DRAWITEMSTRUCT d{ODT_LISTBOX, UINT(GetDlgCtrlID(h)), UINT(i), ODA_DRAWENTIRE, st, h, dc, rc, item.data};
    // The owner draws inside its row only.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    SendMessageW(parent, WM_DRAWITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
    RestoreDC(dc, saved);
    return;
  }
  const bool selected = (st & ODS_SELECTED) != 0;
  // Put back after the text, so that a highlighted or greyed row does not change the colour of the
  // next one.
  const COLORREF oldText = GetTextColor(dc);
  if (selected) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(dc, &rc, bg);
    // Only an unselected row turns grey; a selected row in a disabled list keeps the highlight
    // colours.
    if (st & ODS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT tr = rc;
  tr.left += 2;
  DrawTextW(dc, item.text.GetString(), item.text.GetLength(), &tr,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX |
                ((Style(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
  SetTextColor(dc, oldText);
  if (st & ODS_FOCUS) DrawFocusRect(dc, &rc);
}

void Paint(HWND h, HDC dc, const RECT& area) {
  State* s = Get(h);
  if (!s) return;
  const int hgt = Height(*s);
  HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  // Keeps the text from painting its own background box over the row's fill.
  SetBkMode(dc, TRANSPARENT);
  HBRUSH bg = Brush(h, dc);
  if (!(s = Get(h))) return;
  // Only the rows the area touches: the cost does not grow with the list.
  const int first = s->top + std::max<LONG>(0, area.top) / hgt;
  // The bottom edge is exclusive, hence the -1: with top 3, an area ending at 64 stops at row 6
  // rather than taking in row 7.
  const int last = std::min(Count(*s) - 1, s->top + int(std::max<LONG>(0, area.bottom - 1)) / hgt);
  for (int i = first; i <= last && i < Count(*s); ++i) {  // an owner may delete rows while drawing
    // The update area may be two rows far apart: skip the clipped ones between.
    RECT rr = RowRect(h, *s, i);
    if (!RectVisible(dc, &rr)) continue;
    DrawRow(h, dc, *s, i, bg);
    if (!(s = Get(h))) return;
  }
  // Where the last row ends. WM_ERASEBKGND erases nothing, so the space under the rows has to be
  // filled here.
  const int below = (Count(*s) - s->top) * hgt;
  if (below < area.bottom) {
    RECT rest{area.left, std::max<LONG>(area.top, below), area.right, area.bottom};
    FillRect(dc, &rest, bg);
  }
  // The caret of an empty focused list.
  if (s->focus && Count(*s) == 0 && !OwnerDrawn(h)) {
    RECT fr{0, 0, ClientWidth(h), hgt};
    DrawFocusRect(dc, &fr);
  }
  SelectObject(dc, oldFont);
}

// ---- Input ----------------------------------------------------------------------------

bool TakesFocus(HWND h) {
  // A list in a pop-up that never activates leaves the keyboard where it is.
  HWND root = GetAncestor(h, GA_ROOT);
  return !(root && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE));
}

// The row a vertical client position is on, clamped to the list.
int RowAtY(const State& s, int y) {
  if (Count(s) == 0) return -1;
  const int hgt = Height(s);
  // Rounds down for negative positions too: with rows of 16, -1 gives -1 and -17 gives -2, where
  // plain division would give 0 and -1.
  const int rel = y >= 0 ? y / hgt : -((-y + hgt - 1) / hgt);
  return std::clamp(s.top + rel, 0, Count(s) - 1);
}

void KeyMove(HWND h, UINT vk) {
  State* s = Get(h);
  if (!s || Count(*s) == 0) return;
  const int page = PageRows(h, *s);
  // Without a selection, movement starts from the caret.
  const int from = s->sel >= 0 ? s->sel : s->caret;
  int to = from;
  switch (vk) {
    case VK_UP: case VK_LEFT: to = from - 1; break;
    // With nothing selected, the first press selects the caret row itself instead of the one after
    // it.
    case VK_DOWN: case VK_RIGHT: to = s->sel < 0 ? from : from + 1; break;
    // A page key moves one row less than a page, so a row of the old view stays in sight: 3 rows
    // for a page of 4, and at least 1.
    case VK_PRIOR: to = from - (page - 1 > 0 ? page - 1 : 1); break;
    case VK_NEXT: to = from + (page - 1 > 0 ? page - 1 : 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(*s) - 1; break;
    default: return;
  }
  UserSelect(h, std::clamp(to, 0, Count(*s) - 1));
}

void OnVScroll(HWND h, UINT code) {
  State* s = Get(h);
  if (!s) return;
  const int page = PageRows(h, *s);
  switch (code) {
    case SB_LINEUP: SetTop(h, s->top - 1); break;
    case SB_LINEDOWN: SetTop(h, s->top + 1); break;
    case SB_PAGEUP: SetTop(h, s->top - std::max(1, page - 1)); break;
    case SB_PAGEDOWN: SetTop(h, s->top + std::max(1, page - 1)); break;
    case SB_TOP: SetTop(h, 0); break;
    // Past the last possible top on purpose; SetTop clamps this and the other targets here.
    case SB_BOTTOM: SetTop(h, Count(*s)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The full position: the message has only 16 bits of it.
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(h, SB_VERT, &si)) SetTop(h, si.nTrackPos);
      break;
    }
    default: break;
  }
}

void KeepIntegralHeight(HWND h, WINDOWPOS* wp) {
  State* s = Get(h);
  if (!s || !wp || (wp->flags & SWP_NOSIZE) || (Style(h) & LBS_NOINTEGRALHEIGHT)) return;
  RECT wr{}, cr{};
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  // The height of borders and other non-client parts, taken from the window as it is now, since
  // the proposed size covers the whole window.
  const int frame = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  const int client = wp->cy - frame;
  const int hgt = Height(*s);
  // Rounds the client height down to whole rows: a client of 100 with rows of 16 becomes 96. A
  // client shorter than one row is left alone rather than cut to nothing.
  if (client > hgt) wp->cy = frame + client / hgt * hgt;
}

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    // Nothing is told any more; the rows go with the state.
    LRESULT r = 0;
    platform::controls::StateLifetime<State>(h, msg, wp, lp, &r);
    return r;
  }
  if (LRESULT r; msg == WM_NCCREATE && platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  // Messages that arrive while the window has no state get default handling, so the cases below
  // can use `s` at once.
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      s->redraw = !(Style(h) & LBS_NOREDRAW);
      s->vscroll = (Style(h) & WS_VSCROLL) != 0;
      s->itemHeight = OwnerDrawn(h) ? platform::controls::DefaultItemHeight() : FontHeight(nullptr);
      if (OwnerDrawn(h)) {
        if (HWND parent = GetParent(h)) {
          // The owner is asked once, for item 0, and the answer serves all rows, even with
          // LBS_OWNERDRAWVARIABLE. An answer outside 1..255 is ignored and the default height
          // stays.
          MEASUREITEMSTRUCT m{ODT_LISTBOX, UINT(GetDlgCtrlID(h)), 0, UINT(ClientWidth(h)), UINT(s->itemHeight), 0};
          SendMessageW(parent, WM_MEASUREITEM, WPARAM(m.CtlID), reinterpret_cast<LPARAM>(&m));
          if (!(s = Get(h))) return -1;
          if (m.itemHeight >= 1 && m.itemHeight <= 255) s->itemHeight = int(m.itemHeight);
        }
        // Set for any owner-drawn list, even if it has no parent to ask, so WM_SETFONT never
        // alters its row height.
        s->measured = true;
      }
      if (!(Style(h) & LBS_NOINTEGRALHEIGHT)) {
        RECT wr{};
        GetWindowRect(h, &wr);
        // Asks for the size the window already has, so that WM_WINDOWPOSCHANGING trims it to whole
        // rows. The item height must be settled before this.
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      }
      if ((s = Get(h))) UpdateScrollBar(h, *s);
      return 0;
    }
    case WM_DESTROY: {
      // The owner hears of each row while it can still look at the list.
      std::vector<Item> gone;
      // Emptied before the parent is told, as in Reset, so the loop runs over rows no handler can
      // reach.
      gone.swap(s->items);
      s->sel = -1;
      for (std::size_t i = 0; i < gone.size(); ++i) SendDeleteItem(h, int(i), gone[i].data);
      return 0;
    }
    case WM_WINDOWPOSCHANGING:
      KeepIntegralHeight(h, reinterpret_cast<WINDOWPOS*>(lp));
      return 0;
    case WM_SIZE:
      // A taller window fits more rows and lowers the limit: 10 rows going from 4 to 6 a page take
      // it from 6 to 4. Keeping the old top would leave blank space below.
      if (s->top > MaxTop(h, *s)) s->top = MaxTop(h, *s);
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      UpdateScrollBar(h, *s);
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC in wParam comes from the caller, so BeginPaint and EndPaint are skipped and the whole
      // client area is painted.
      HDC dc = wp ? reinterpret_cast<HDC>(wp) : BeginPaint(h, &ps);
      RECT area{};
      if (wp) GetClientRect(h, &area);
      else area = ps.rcPaint;
      if (dc) Paint(h, dc, area);
      if (!wp) EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT area{};
      GetClientRect(h, &area);
      Paint(h, reinterpret_cast<HDC>(wp), area);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (!s->measured) s->itemHeight = FontHeight(s->font);
      if (s->top > MaxTop(h, *s)) s->top = MaxTop(h, *s);
      UpdateScrollBar(h, *s);
      if (LOWORD(lp) && s->redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW:
      s->redraw = wp != 0;
      if (s->redraw) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateScrollBar(h, *s);
      }
      return 0;
    case WM_ENABLE:
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    // Has a dialog pass arrow keys and characters to the list instead of using them to move
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focus = true;
      InvalidateRow(h, *s, s->caret);
      // Sent last, because the parent may destroy the list in reply.
      Notify(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      InvalidateRow(h, *s, s->caret);
      Notify(h, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Focus comes first: it notifies the parent, which may destroy the list, so the state is
      // fetched again before the click is handled.
      if (TakesFocus(h) && GetFocus() != h) {
        SetFocus(h);
        if (!(s = Get(h))) return 0;
      }
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      s->selAtPress = s->sel;
      const int row = RowAtY(*s, p.y);
      // RowAtY clamps to the last row, so a click in the empty space below must be ruled out here:
      // with 3 rows of 16, y 60 gives row 2, but 60 - 32 = 28 is not within 16.
      if (row >= 0 && (p.y - (row - s->top) * Height(*s)) < Height(*s)) SetSelection(h, row, true);
      if (!(s = Get(h))) return 0;
      s->tracking = true;
      // Keeps mouse moves and the release coming when the pointer leaves the window.
      SetCapture(h);
      if (msg == WM_LBUTTONDBLCLK && (s = Get(h)) && s->sel >= 0) NotifyUser(h, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking && GetCapture() == h && (wp & MK_LBUTTON)) {
        const int y = GET_Y_LPARAM(lp);
        // Held above or below the list, the rows come to the pointer one at a time.
        int row = RowAtY(*s, y);
        // One row beyond the view for each move message, so the list scrolls step by step instead
        // of jumping by the pointer's distance.
        if (y < 0) row = s->top - 1;
        else if (y >= ClientHeight(h)) row = s->top + PageRows(h, *s);
        if (Count(*s) > 0) SetSelection(h, std::clamp(row, 0, Count(*s) - 1), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before the capture is released, because the release itself sends
        // WM_CAPTURECHANGED.
        s->tracking = false;
        // Worked out before releasing the capture, after which the state may be gone.
        const bool changed = s->sel != s->selAtPress;
        if (GetCapture() == h) ReleaseCapture();
        if (changed && Get(h)) NotifyUser(h, LBN_SELCHANGE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the drag, and a later button up then reports
      // nothing.
      if (reinterpret_cast<HWND>(lp) != h) s->tracking = false;
      return 0;
    case WM_MOUSEWHEEL: {
      s->wheel += GET_WHEEL_DELTA_WPARAM(wp);
      UINT lines = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      // At most one page per notch, so no row is skipped unseen.
      const int step = std::max(1, std::min(int(lines), PageRows(h, *s)));
      const int notches = s->wheel / WHEEL_DELTA;
      if (notches == 0) return 0;
      // The rest is kept for the next message, so fine-grained wheels add up: a delta of 150
      // scrolls one notch of 120 and leaves 30. Division towards zero makes -150 leave -30
      // likewise.
      s->wheel -= notches * WHEEL_DELTA;
      SetTop(h, s->top - notches * step);
      return 0;
    }
    case WM_VSCROLL:
      OnVScroll(h, LOWORD(wp));
      return 0;
    case WM_KEYDOWN: {
      if (Style(h) & LBS_WANTKEYBOARDINPUT) {
        HWND parent = GetParent(h);
        const LRESULT r = parent ? SendMessageW(parent, WM_VKEYTOITEM, MAKEWPARAM(WORD(wp), WORD(s->caret)),
                                                reinterpret_cast<LPARAM>(h))
                                 : -1;
        // A reply of -2 means the parent dealt with the key. 0 or more names the row to select,
        // and -1 falls through to the usual key handling.
        if (!(s = Get(h)) || r == -2) return 0;
        if (r >= 0) {
          UserSelect(h, int(r));
          return 0;
        }
      }
      KeyMove(h, UINT(wp));
      return 0;
    }
    case WM_CHAR: {
      if (!HasStrings(h) || wp < 0x20) return 0;
      // A one-character prefix search that begins after the current row, so pressing the same
      // letter again steps through the rows that start with it and wraps round.
      const char16_t key[2] = {char16_t(wp), 0};
      const int found = Find(h, *s, s->sel >= 0 ? s->sel : s->caret, reinterpret_cast<LPARAM>(key), false);
      if (found >= 0) UserSelect(h, found);
      return 0;
    }

    case LB_ADDSTRING: return Insert(h, -1, lp, true);
    case LB_INSERTSTRING: return Insert(h, int(wp), lp, false);
    case LB_DELETESTRING: return Delete(h, int(wp));
    case LB_RESETCONTENT: Reset(h); return 0;
    case LB_GETCOUNT: return Count(*s);
    case LB_INITSTORAGE:
      // Capped at 16,777,216 extra rows, so that an absurd count, such as a negative number read
      // as unsigned, cannot ask for that much memory.
      s->items.reserve(s->items.size() + std::min<std::size_t>(std::size_t(wp), 1u << 24));
      return LRESULT(s->items.capacity());
    case LB_SETCURSEL: {
      const int i = int(wp);
      // Clearing the selection also returns LB_ERR, so callers cannot tell it from a failure by
      // the result.
      if (i == -1) {
        SetSelection(h, -1, false);
        return LB_ERR;
      }
      if (!Valid(*s, i) || (Style(h) & LBS_NOSEL)) return LB_ERR;
      SetSelection(h, i, true);
      return i;
    }
    case LB_GETCURSEL: return s->sel;
    case LB_GETSEL: return Valid(*s, int(wp)) ? LRESULT(int(wp) == s->sel) : LB_ERR;
    case LB_GETSELCOUNT:
    case LB_SETSEL: return LB_ERR;  // multiple selection is not built
    case LB_SETCARETINDEX:
      if (!Valid(*s, int(wp))) return LB_ERR;
      // Invalidated before and after the change, to remove the focus rectangle from the old row
      // and draw it on the new one. The selection does not move.
      if (s->focus) InvalidateRow(h, *s, s->caret);
      s->caret = int(wp);
      if (s->focus) InvalidateRow(h, *s, s->caret);
      // A nonzero lParam leaves the scroll position as it is.
      if (!lp) EnsureVisible(h, s->caret);
      return LB_OKAY;
    case LB_GETCARETINDEX: return Count(*s) ? s->caret : 0;
    case LB_GETTEXT: {
      if (!Valid(*s, int(wp))) return LB_ERR;
      const Item& it = s->items[std::size_t(wp)];
      auto* out = reinterpret_cast<WCHAR*>(lp);
      // Copies the bytes of the value with no terminator: 4 characters where ULONG_PTR has 8
      // bytes, matching what LB_GETTEXTLEN returns.
      if (!HasStrings(h)) {
        // No text: the row's data, as the original does.
        if (out) std::copy_n(reinterpret_cast<const WCHAR*>(&it.data), sizeof(ULONG_PTR) / sizeof(WCHAR), out);
        return LRESULT(sizeof(ULONG_PTR) / sizeof(WCHAR));
      }
      if (!out) return LB_ERR;
      // The buffer's size is not passed, so the caller must provide LB_GETTEXTLEN characters plus
      // one for the terminator.
      std::copy_n(it.text.GetString(), it.text.GetLength(), out);
      out[it.text.GetLength()] = 0;
      return it.text.GetLength();
    }
    case LB_GETTEXTLEN:
      if (!Valid(*s, int(wp))) return LB_ERR;
      return HasStrings(h) ? LRESULT(s->items[std::size_t(wp)].text.GetLength())
                           : LRESULT(sizeof(ULONG_PTR) / sizeof(WCHAR));
    case LB_GETITEMDATA: return Valid(*s, int(wp)) ? LRESULT(s->items[std::size_t(wp)].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(*s, int(wp))) return LB_ERR;
      s->items[std::size_t(wp)].data = ULONG_PTR(lp);
      return LB_OKAY;
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // 0 is accepted even in an empty list. A valid row may still not end up on top: with 10 rows
      // and a page of 4, asking for 8 gives 6.
      if (int(wp) != 0 && !Valid(*s, int(wp))) return LB_ERR;
      SetTop(h, int(wp));
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return Height(*s);
    case LB_SETITEMHEIGHT:
      if (lp < 1 || lp > 255) return LB_ERR;
      s->itemHeight = int(lp);
      if (s->top > MaxTop(h, *s)) s->top = MaxTop(h, *s);
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      UpdateScrollBar(h, *s);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lp);
      const int i = int(wp);
      // Row 0 of an empty list is answered too, with the place the first row would take.
      if (!out || !(Valid(*s, i) || (i == 0 && Count(*s) == 0))) return LB_ERR;
      *out = RowRect(h, *s, i);
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = true;
      const int i = platform::controls::ListBoxItemFromPoint(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      // The row is in the low word and 1 in the high word when the point is on no row; an empty
      // list gives row 0 and outside.
      return MAKELRESULT(WORD(i < 0 ? 0 : i), WORD(outside ? 1 : 0));
    }
    case LB_FINDSTRING: return Find(h, *s, int(wp), lp, false);
    case LB_FINDSTRINGEXACT: return Find(h, *s, int(wp), lp, true);
    case LB_SELECTSTRING: {
      const int i = Find(h, *s, int(wp), lp, false);
      if (i < 0) return LB_ERR;
      SetSelection(h, i, true);
      return i;
    }
    case LB_GETHORIZONTALEXTENT: return s->hExtent;
    case LB_SETHORIZONTALEXTENT: s->hExtent = int(wp); return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and with it LBN_DBLCLK.
bool RegisterListBoxClass() { return RegisterControlClass(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS); }

int DefaultItemHeight() {
  // Measured on the first call and kept for the life of the program.
  static const int height = FontHeight(nullptr);
  return height;
}

int ListBoxItemFromPoint(HWND list, POINT client, bool* outside) {
  if (outside) *outside = true;
  // Asked through messages, so a subclassed list answers too.
  if (!IsWindow(list)) return -1;
  const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  const int hgt = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  if (count <= 0 || hgt <= 0 || top < 0) return -1;
  RECT rc{};
  GetClientRect(list, &rc);
  // Off the list the nearest visible row answers.
  const int shown = std::max(1, int((rc.bottom - rc.top + hgt - 1) / hgt));
  const int rel = std::clamp(client.y >= 0 ? int(client.y / hgt) : 0, 0, shown - 1);
  const int row = std::min(top + rel, count - 1);
  // A point inside the window but under the last row is outside too: with 3 rows of 16 and top 0,
  // y 60 gives 3 >= 3, while the row returned is 2.
  if (outside) *outside = !PtInRect(&rc, client) || client.y / hgt + top >= count;
  return row;
}

}  // namespace platform::controls

namespace {
// Initialising this constant registers the class during static initialisation, so no explicit call
// is needed before a list is created.
const bool g_registered = platform::controls::RegisterListBoxClass();
}
