// The "SysListView32" window class.
//
// Index:
//   State
//   Geometry
//   Notifications
//   Invalidation
//   Scroll bars and layout
//   Items and columns
//   Selection
//   Scrolling
//   Painting
//   Hit testing
//   Input
//   Header notifications
//   The window procedure
#include "platform/controls/listview/listview.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/controls/header/header.h"
#include "platform/controls/imagelist/imagelist.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace {

// ---- State -----------------------------------------------------------------------------

struct Item {
  // `state` holds the selected bit but not the focused one: SetState strips LVIS_FOCUSED before
  // storing, and StateOf adds it back from State::focus, so the focus has one source.
  CString text;
  // When set, `text` stays empty and DispText asks the parent for sub-item 0 each time it is
  // needed.
  bool textCallback = false;
  int image = 0;
  UINT state = 0;
  LPARAM lParam = 0;
  int indent = 0;
  std::vector<CString> subs;  // sub-item 1 at [0]
};

// A column's index in State::columns is its identity in messages. Where it stands on screen is in
// State::order, and which text it shows is `subItem`, so dragging a header changes neither the
// index nor the sub-item.
struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  int subItem = 0;
};

// Disjoint, non-adjacent inclusive ranges: the owner-data selection.
class Ranges {
 public:
  // upper_bound gives the first range that starts above i, so the one before it is the only range
  // that can hold i. With 2..5 and 9..12, Has(7) finds 9, steps back to 2..5, and fails because 7
  // > 5.
  bool Has(int i) const {
    auto it = r_.upper_bound(i);
    if (it == r_.begin()) return false;
    --it;
    return i <= it->second;
  }
  // Turning on a..b joins it to a range that touches either end, which keeps the ranges
  // non-adjacent. With 1..3 and 7..9, Set(4, 6, true) takes in 1..3 because 3 + 1 >= 4, then 7..9
  // because 7 <= 6 + 1, and leaves 1..9 with a count of 9.
  void Set(int a, int b, bool on) {
    if (a > b) std::swap(a, b);
    // Done for both directions: when turning on, it clears what already lies inside a..b, so
    // nothing overlaps or is counted twice, and at most one neighbour on each side is left to
    // merge.
    Remove(a, b);
    if (!on) return;
    // Merge with neighbours.
    auto it = r_.lower_bound(a);
    if (it != r_.begin()) {
      auto prev = std::prev(it);
      if (prev->second + 1 >= a) {
        a = prev->first;
        b = std::max(b, prev->second);
        count_ -= std::int64_t(prev->second) - prev->first + 1;
        r_.erase(prev);
      }
    }
    it = r_.lower_bound(a);
    if (it != r_.end() && it->first <= b + 1) {
      b = std::max(b, it->second);
      count_ -= std::int64_t(it->second) - it->first + 1;
      r_.erase(it);
    }
    r_[a] = b;
    count_ += std::int64_t(b) - a + 1;
  }
  void Clear() {
    r_.clear();
    count_ = 0;
  }
  // Called when the item count shrinks, so that no selected index lies at n or above. A negative n
  // counts as 0 and empties the set.
  void ClipTo(int n) { Remove(std::max(0, n), INT32_MAX); }
  std::int64_t Count() const { return count_; }
  // First member above `from`, or -1.
  int Next(int from) const {
    // With 2..5 and 9..12, Next(3) is 4, Next(5) is 9 and Next(12) is -1. Passing -1 starts the
    // search at item 0.
    const int i = from + 1;
    if (Has(i)) return i;
    auto it = r_.upper_bound(i);
    return it == r_.end() ? -1 : it->first;
  }
  bool Empty() const { return r_.empty(); }
  std::pair<int, int> Span() const { return r_.empty() ? std::pair{-1, -1} : std::pair{r_.begin()->first, r_.rbegin()->second}; }

 private:
  void Remove(int a, int b) {
    // The range that starts at or before a may still reach into a..b, so the walk starts one step
    // back from upper_bound. If that range ends before a, the loop just passes over it.
    auto it = r_.upper_bound(a);
    if (it != r_.begin()) --it;
    while (it != r_.end() && it->first <= b) {
      const int s = it->first, e = it->second;
      if (e < a) {
        ++it;
        continue;
      }
      // The whole range is taken out and the parts outside a..b are put back. Removing 4..6 from
      // 1..9 takes 9 off the count, then adds 3 for 1..3 and 3 for 7..9, leaving 6.
      count_ -= std::int64_t(e) - s + 1;
      it = r_.erase(it);
      if (s < a) {
        r_[s] = a - 1;
        count_ += std::int64_t(a) - s;
      }
      // A piece left on the right means that no later range can start inside a..b, so the loop
      // ends. With b at INT32_MAX, as ClipTo passes it, this test fails and b + 1 is not computed.
      if (e > b) {
        r_[b + 1] = e;
        count_ += std::int64_t(e) - b;
        break;
      }
    }
  }
  std::map<int, int> r_;
  // The sum of the range lengths, adjusted with each range added or erased, so Count() does not
  // walk the map.
  std::int64_t count_ = 0;
};

// Everything one list window remembers. In owner-data mode `odCount` and `odSel` stand in for
// `items` and `selCount`; the rest is shared by both modes. Item indices here (`focus`, `mark`,
// `pressItem`, `deferSelect`) use -1 for none.
struct State {
  std::vector<Item> items;
  int odCount = 0;       // owner data
  Ranges odSel;
  // Must equal the number of items whose state has LVIS_SELECTED. SetState, DeleteItem and
  // DeleteAll keep it so, and ClearSelectionExcept and LVM_GETNEXTITEM rely on it to stop early.
  int selCount = 0;      // normal mode
  int focus = -1;
  int mark = -1;         // selection mark: where Shift ranges start
  std::vector<Column> columns;
  std::vector<int> order;  // display position -> column
  HWND header = nullptr;
  HFONT font = nullptr;
  int fontHeight = 0;      // of `font`, measured when it is set
  HIMAGELIST normal = nullptr, small = nullptr, stateImages = nullptr;
  COLORREF bk, text, textBk;
  DWORD exStyle = 0;
  int top = 0;           // report and list views: first row; icon view: pixels
  int xScroll = 0;       // pixels
  // Cleared by WM_SETREDRAW with 0. Until it is set again the invalidation helpers and
  // UpdateScrollBars do nothing, and the message that sets it runs both.
  bool redraw = true;
  bool hasFocus = false;
  // True while UpdateScrollBars works. A scroll bar that comes or goes changes the client size,
  // and the WM_SIZE this causes calls UpdateScrollBars again; the flag makes that inner call
  // return at once.
  bool layingOut = false;
  // Zero means the default that ListColumnWidth works out from the small images. SetColumnWidth
  // stores at least 1.
  int listColumnWidth = 0;
  // Zero in either part means that IconCell works out the cell from the images and the font.
  SIZE iconSpacing{0, 0};
  LVBKIMAGEW bkImage{};
  // A press waiting to become a click or a drag.
  bool pressing = false;
  POINT pressAt{};
  int pressItem = -1, pressSub = -1;
  int deferSelect = -1;  // a plain press on a selected item selects it alone on release
  bool barsPending = false;  // the scroll bars wait for the queue to empty
  bool scrolling = false;
  // Pixels moved since BeginScroll, positive towards the end of the content. ScrollTo adds to them
  // and EndScroll reports them.
  int scrollDx = 0, scrollDy = 0;
  // Wheel movement not yet used, less than one notch once Wheel returns.
  int wheel = 0;
};

// Null once the window's state is gone. Sending a message can run a parent's handler that destroys
// the list or changes its items, so the code fetches the state again after such a call, and checks
// the item index again where it still needs the item.
State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD Style(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
DWORD View(HWND h) { return Style(h) & LVS_TYPEMASK; }
bool OwnerData(HWND h) { return Style(h) & LVS_OWNERDATA; }
int Count(HWND h, const State& s) { return OwnerData(h) ? s.odCount : int(s.items.size()); }
bool Valid(HWND h, const State& s, int i) { return i >= 0 && i < Count(h, s); }

RECT Client(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc;
}

// Measures with the screen's DC, so it works before the window has been drawn. A null font is
// measured as DEFAULT_GUI_FONT, the one Paint falls back to, so that row heights match the text
// drawn.
int FontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return int(tm.tmHeight);
}

// A missing list counts as 0 by 0, which lets callers take a maximum or add a width without asking
// whether images exist.
SIZE ImageSize(HIMAGELIST il) {
  int cx = 0, cy = 0;
  if (!il || !ImageList_GetIconSize(il, &cx, &cy)) return SIZE{0, 0};
  return SIZE{cx, cy};
}

// ---- Geometry -------------------------------------------------------------------------

bool Report(HWND h) { return View(h) == LVS_REPORT; }
bool Grid(HWND h) { return View(h) == LVS_ICON; }  // icon view; the others go in rows or columns

// The tallest of the text plus 2 pixels, the small images and the state images. A font of 13
// pixels gives 15, and 16-pixel images raise that to 16. The 1 at the end keeps the divisions by
// this value from dividing by zero.
int RowHeight(HWND, const State& s) {
  return std::max<int>({s.fontHeight + 2, int(ImageSize(s.small).cy), int(ImageSize(s.stateImages).cy), 1});
}

// Read from the header window itself, so it is right only after PlaceHeader has sized it. The
// rectangle is in screen coordinates, which is why only the difference is used.
int HeaderHeight(HWND h, const State& s) {
  if (!Report(h) || !s.header || (Style(h) & LVS_NOCOLUMNHEADER)) return 0;
  RECT r{};
  GetWindowRect(s.header, &r);
  return r.bottom - r.top;
}

int TotalWidth(const State& s) {
  int w = 0;
  for (const Column& c : s.columns) w += std::max(0, c.cx);
  return w;
}

// Counts whole rows; a row cut off at the bottom is not in it. It is at least 1 even in a window
// too low for a row, so paging always moves.
int PageRows(HWND h, const State& s) {
  const RECT rc = Client(h);
  return std::max(1, int(rc.bottom - HeaderHeight(h, s)) / RowHeight(h, s));
}

// A spacing set by LVM_SETICONSPACING wins. Otherwise the cell leaves room for an icon of at least
// 32 by 32 and two lines of text: with 32-pixel icons and a font height of 13 it is 75 wide and 32
// + 26 + 12 = 70 high.
SIZE IconCell(HWND h, const State& s) {
  if (s.iconSpacing.cx > 0 && s.iconSpacing.cy > 0) return s.iconSpacing;
  const SIZE icon = ImageSize(s.normal);
  (void)h;
  return SIZE{std::max<LONG>(icon.cx, 32) + 43, std::max<LONG>(icon.cy, 32) + 2 * s.fontHeight + 12};
}

int PerRow(HWND h, const State& s) { return std::max(1, int(Client(h).right / IconCell(h, s).cx)); }

// Without a width set by the caller, 16-pixel small images give 116.
int ListColumnWidth(HWND h, const State& s) {
  return s.listColumnWidth > 0 ? s.listColumnWidth : ImageSize(s.small).cx + 100 + 0 * int(View(h));
}

// Rows per column in list view.
int PerColumn(HWND h, const State& s) { return std::max(1, int(Client(h).bottom) / RowHeight(h, s)); }

// Left edge of a column (by index) in display order, before scrolling.
int ColumnLeft(const State& s, int column) {
  // Adds up the widths of the columns displayed before this one. A column that is not in `order`,
  // -1 included, gives the total width.
  int x = 0;
  for (int c : s.order) {
    if (c == column) return x;
    x += std::max(0, s.columns[std::size_t(c)].cx);
  }
  return x;
}

// Sub-items and columns are numbered separately, so the column is searched for. The first match
// wins, and -1 means that no column shows this sub-item.
int ColumnOfSubItem(const State& s, int sub) {
  for (std::size_t c = 0; c < s.columns.size(); ++c)
    if (s.columns[c].subItem == sub) return int(c);
  return -1;
}

// The item's bounds.
RECT ItemBounds(HWND h, const State& s, int i) {
  // In client coordinates, scrolled, and possibly off screen. `top` counts rows in report view but
  // pixels in icon view, so it is multiplied by the row height in one case and subtracted as it
  // stands in the other.
  switch (View(h)) {
    case LVS_REPORT: {
      const int y = HeaderHeight(h, s) + (i - s.top) * RowHeight(h, s);
      return RECT{-s.xScroll, y, TotalWidth(s) - s.xScroll, y + RowHeight(h, s)};
    }
    case LVS_ICON: {
      const SIZE cell = IconCell(h, s);
      const int per = PerRow(h, s);
      // With 4 cells to a row, item 6 is in column 2 of row 1, both counted from 0.
      const int x = (i % per) * cell.cx, y = (i / per) * cell.cy - s.top;
      return RECT{x, y, x + cell.cx, y + cell.cy};
    }
    default: {  // list and small icon: columns top to bottom
      const int per = PerColumn(h, s), w = ListColumnWidth(h, s), rh = RowHeight(h, s);
      // With 5 rows to a column, item 12 is in column 2 at row 2. Only x scrolls in this view.
      const int x = (i / per) * w - s.xScroll, y = (i % per) * rh;
      return RECT{x, y, x + w, y + rh};
    }
  }
}

RECT IconRect(HWND h, const State& s, int i) {
  RECT b = ItemBounds(h, s, i);
  if (Grid(h)) {
    const SIZE icon = ImageSize(s.normal);
    const int x = b.left + (b.right - b.left - icon.cx) / 2;
    return RECT{x, b.top + 2, x + icon.cx, b.top + 2 + icon.cy};
  }
  int left = b.left;
  // The column that shows sub-item 0 may have been dragged anywhere, so its left edge is looked
  // up. If no column shows sub-item 0, column 0 is used.
  if (Report(h)) left = ColumnLeft(s, ColumnOfSubItem(s, 0) < 0 ? 0 : ColumnOfSubItem(s, 0)) - s.xScroll;
  const SIZE icon = ImageSize(s.small);
  return RECT{left, b.top, left + icon.cx, b.bottom};
}

// In report view the label ends where the column showing sub-item 0 ends; in list and small icon
// view it runs to the item's right edge, and in icon view it is the part of the cell under the
// icon.
RECT LabelRect(HWND h, const State& s, int i) {
  RECT b = ItemBounds(h, s, i);
  const RECT icon = IconRect(h, s, i);
  if (Grid(h)) return RECT{b.left + 2, icon.bottom + 2, b.right - 2, b.bottom - 2};
  RECT r{icon.right, b.top, b.right, b.bottom};
  if (Report(h) && !s.columns.empty()) {
    const int c0 = std::max(0, ColumnOfSubItem(s, 0));
    r.right = ColumnLeft(s, c0) + s.columns[std::size_t(c0)].cx - s.xScroll;
  }
  return r;
}

// A cell of report view; column 0's bounds are the whole row.
RECT SubItemRect(HWND h, const State& s, int i, int sub, int code) {
  if (sub == 0) {
    if (code == LVIR_ICON) return IconRect(h, s, i);
    if (code == LVIR_LABEL) return LabelRect(h, s, i);
    return ItemBounds(h, s, i);
  }
  RECT b = ItemBounds(h, s, i);
  // There is no check for -1 here: for a `sub` other than 0 the caller must know that a column
  // shows it. LVM_GETSUBITEMRECT and SetItemText test this first, and PaintReportRow takes `sub`
  // from a column.
  const int c = ColumnOfSubItem(s, sub);
  const int left = ColumnLeft(s, c) - s.xScroll;
  RECT r{left, b.top, left + std::max(0, s.columns[std::size_t(c)].cx), b.bottom};
  if (code == LVIR_ICON) r.right = std::min<LONG>(r.right, r.left + ImageSize(s.small).cx);
  return r;
}

// The rows or items the client rectangle `area` touches, clamped to the count.
std::pair<int, int> VisibleRange(HWND h, const State& s, const RECT& area) {
  // An empty result has last < first, as in {0, -1}, so a loop from first to last does nothing.
  // Rows or items touched only in part are included.
  const int n = Count(h, s);
  if (n == 0) return {0, -1};
  int first = 0, last = -1;
  switch (View(h)) {
    case LVS_REPORT: {
      const int hh = HeaderHeight(h, s), rh = RowHeight(h, s);
      if (area.bottom <= hh) return {0, -1};
      first = s.top + std::max(0, int(area.top) - hh) / rh;
      // With the header 20 high, rows of 16 and top at 10, an area from 20 to 100 gives first 10
      // and last 10 + 79 / 16 = 14.
      last = s.top + (int(area.bottom) - 1 - hh) / rh;
      break;
    }
    case LVS_ICON: {
      const SIZE cell = IconCell(h, s);
      const int per = PerRow(h, s);
      first = std::max(0, (int(area.top) + s.top) / int(cell.cy)) * per;
      // Takes in full rows of cells. With cells 70 high, 4 to a row and no scrolling, a bottom of
      // 200 touches row 199 / 70 = 2, so last is 3 * 4 - 1 = 11 before it is clamped to the count.
      last = ((int(area.bottom) - 1 + s.top) / int(cell.cy) + 1) * per - 1;
      break;
    }
    default: {
      const int per = PerColumn(h, s), w = ListColumnWidth(h, s);
      first = std::max(0, (int(area.left) + s.xScroll) / w) * per;
      last = ((int(area.right) - 1 + s.xScroll) / w + 1) * per - 1;
      break;
    }
  }
  // `first` may become n itself when the area lies past the items; `last` is then n - 1 and the
  // range is empty.
  first = std::clamp(first, 0, n);
  last = std::min(last, n - 1);
  return {first, last};
}

// ---- Notifications ----------------------------------------------------------------------

LRESULT Send(HWND h, NMHDR* nm, UINT code) {
  // All notifications leave through here and are sent, not posted, so the parent has finished with
  // `nm` when this returns and callers can build it on the stack. Without a parent the answer is
  // 0, which callers take as the default.
  nm->hwndFrom = h;
  nm->idFrom = UINT_PTR(GetDlgCtrlID(h));
  nm->code = code;
  HWND parent = GetParent(h);
  return parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(nm->idFrom), reinterpret_cast<LPARAM>(nm)) : 0;
}

LRESULT NotifyListView(HWND h, UINT code, int item, int sub, UINT newState = 0, UINT oldState = 0,
                       UINT changed = 0, POINT at = {}, LPARAM lp = 0) {
  NMLISTVIEW nm{{}, item, sub, newState, oldState, changed, at, lp};
  return Send(h, &nm.hdr, code);
}

// Owner data keeps no item parameters, so it gives 0, as does an index out of range such as the -1
// of a click beside the items.
LPARAM ParamOf(HWND h, const State& s, int i) {
  return (!OwnerData(h) && i >= 0 && i < int(s.items.size())) ? s.items[std::size_t(i)].lParam : 0;
}

// ---- Invalidation -------------------------------------------------------------------------

void InvalidateAll(HWND h, const State& s) {
  if (s.redraw) InvalidateRect(h, nullptr, TRUE);
}

bool OnScreen(HWND h, const RECT& r) {
  const RECT rc = Client(h);
  return r.bottom > rc.top && r.top < rc.bottom && r.right > rc.left && r.left < rc.right;
}

void InvalidateItem(HWND h, const State& s, int i) {
  if (!s.redraw || !Valid(h, s, i)) return;
  RECT r = ItemBounds(h, s, i);
  if (Report(h)) {
    r.left = 0;
    r.right = std::max<LONG>(r.right, Client(h).right);
  }
  if (OnScreen(h, r)) InvalidateRect(h, &r, TRUE);
}

// Item `i` and every one after it on screen.
void InvalidateFrom(HWND h, const State& s, int i) {
  // For an insertion or deletion, which moves what follows it. Only report view can limit this to
  // one rectangle below the change; the other views repaint whole.
  if (!s.redraw) return;
  if (!Report(h)) {
    InvalidateAll(h, s);
    return;
  }
  const RECT rc = Client(h);
  // A change above the first visible row moves all that is on screen, so the area then starts at
  // the top row. A change below the window gives r.top >= r.bottom and repaints nothing, which
  // keeps filling a long list cheap.
  RECT r = ItemBounds(h, s, std::max(i, s.top));
  r.left = 0;
  r.right = rc.right;
  r.bottom = rc.bottom;
  if (r.top < r.bottom) InvalidateRect(h, &r, TRUE);
}

// ---- Scroll bars and layout ---------------------------------------------------------------

int MaxTop(HWND h, const State& s) {
  // The largest value `top` may take, in the view's own unit: rows for report view, pixels for
  // icon view. The others scroll sideways only.
  switch (View(h)) {
    case LVS_REPORT: return std::max(0, Count(h, s) - PageRows(h, s));
    case LVS_ICON: {
      // Rounded up for a last row that is not full: 10 items at 4 to a row make 3 rows. With cells
      // 70 high and a client 150 high the limit is 210 - 150 = 60.
      const int rows = (Count(h, s) + PerRow(h, s) - 1) / PerRow(h, s);
      return std::max(0, rows * int(IconCell(h, s).cy) - int(Client(h).bottom));
    }
    default: return 0;
  }
}

// Icon view gives 0 because it wraps its items to the client width, so MaxX is 0 and it does not
// scroll sideways.
int ContentWidth(HWND h, const State& s) {
  if (Report(h)) return TotalWidth(s);
  if (Grid(h)) return 0;
  const int per = PerColumn(h, s);
  return (Count(h, s) + per - 1) / per * ListColumnWidth(h, s);
}

int MaxX(HWND h, const State& s) { return std::max(0, ContentWidth(h, s) - int(Client(h).right)); }

void PlaceHeader(HWND h, State& s) {
  if (!s.header) return;
  const RECT rc = Client(h);
  const bool show = Report(h) && !(Style(h) & LVS_NOCOLUMNHEADER);
  RECT area{-s.xScroll, 0, std::max<LONG>(rc.right, TotalWidth(s)), rc.bottom};
  WINDOWPOS wp{};
  HDLAYOUT lay{&area, &wp};
  // The header answers with the place it wants in `wp`, of which only the height is used. Position
  // and width come from the scroll offset, so that the captions stay over their columns and the
  // header still reaches the right edge of the client area.
  SendMessageW(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay));
  SetWindowPos(s.header, nullptr, -s.xScroll, 0, std::max<LONG>(rc.right + s.xScroll, TotalWidth(s)), wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Brings `top`, `xScroll`, both bars and the header into line with the present contents and client
// size. It must run after anything that changes the item count, row height, column widths, view or
// window size.
void UpdateScrollBars(HWND h) {
  State* s = Get(h);
  // With redraw off, `barsPending` stays as it is and no more messages are posted; turning redraw
  // on calls this function again and clears it.
  if (!s || !s->redraw || s->layingOut) return;
  s->barsPending = false;
  if (Style(h) & LVS_NOSCROLL) {
    s->top = std::clamp(s->top, 0, MaxTop(h, *s));
    s->xScroll = std::clamp(s->xScroll, 0, MaxX(h, *s));
    PlaceHeader(h, *s);
    return;
  }
  s->layingOut = true;
  // Twice: one bar coming or going changes the room the other has.
  for (int pass = 0; pass < 2 && (s = Get(h)); ++pass) {
    // Clamped again in each pass, because the bars set in the pass before may have changed the
    // client size and with it the limits.
    s->top = std::clamp(s->top, 0, MaxTop(h, *s));
    s->xScroll = std::clamp(s->xScroll, 0, MaxX(h, *s));
    SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, s->top, 0};
    if (Report(h)) {
      // A bar can go as far as nMax - nPage + 1, which must equal MaxTop. With 100 rows and 20 on
      // a page, nMax is 99 and the last position is 80.
      v.nMax = std::max(0, Count(h, *s) - 1);
      v.nPage = UINT(PageRows(h, *s));
    } else if (Grid(h)) {
      // The same rule in pixels: MaxTop + height - 1 as the maximum, with the height as the page,
      // makes MaxTop the last position.
      v.nMax = MaxTop(h, *s) + int(Client(h).bottom) - 1;
      v.nPage = UINT(Client(h).bottom);
    } else {
      // One position with a page of 1 leaves nothing to scroll, so the vertical bar goes away.
      v.nMax = 0;
      v.nPage = 1;
    }
    SetScrollInfo(h, SB_VERT, &v, TRUE);
    if (!(s = Get(h))) break;
    SCROLLINFO x{sizeof x, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, ContentWidth(h, *s) - 1),
                 UINT(std::max<LONG>(1, Client(h).right)), s->xScroll, 0};
    SetScrollInfo(h, SB_HORZ, &x, TRUE);
  }
  if ((s = Get(h))) {
    PlaceHeader(h, *s);
    s->layingOut = false;
  }
}

// Many items in a row (a fill) update the bars once, when the queue
// comes back to the list, instead of drawing them for every item.
constexpr UINT kUpdateBars = LVM_FIRST + 250;

void ScheduleScrollBars(HWND h, State& s) {
  // One posted message serves any number of changes made before it arrives. WM_PAINT also settles
  // a pending update, and the message then finds nothing to do.
  if (s.barsPending) return;
  s.barsPending = true;
  PostMessageW(h, kUpdateBars, 0, 0);
}

// ---- Items and columns ----------------------------------------------------------------------

CString DispText(HWND h, const State& s, int i, int sub, int* image) {
  // Stored texts are returned directly. For owner data, and for sub-item 0 with a callback text,
  // the parent is asked with LVN_GETDISPINFOW, so callers must fetch the state again afterwards.
  // `image` may be null when no image is wanted.
  if (!OwnerData(h) && Valid(h, s, i)) {
    const Item& it = s.items[std::size_t(i)];
    if (image) *image = it.image;
    if (sub == 0 && !it.textCallback) return it.text;
    // `subs` is only as long as the highest sub-item set so far; a sub-item beyond it has empty
    // text.
    if (sub > 0) return std::size_t(sub) <= it.subs.size() ? it.subs[std::size_t(sub - 1)] : CString();
  }
  // Asked of the parent: owner data, or a callback text.
  WCHAR buf[1024];
  // If the handler writes nothing, or there is no parent, the text comes out empty.
  buf[0] = 0;
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_TEXT | (image ? LVIF_IMAGE : 0);
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.pszText = buf;
  di.item.cchTextMax = int(std::size(buf));
  di.item.iImage = image ? *image : 0;
  di.item.lParam = ParamOf(h, s, i);
  Send(h, &di.hdr, LVN_GETDISPINFOW);
  if (image) *image = di.item.iImage;
  if (!di.item.pszText) return CString();
  // A handler may either fill the buffer or point pszText at a string of its own. Both are copied
  // into the result, so nothing depends on the buffer after the return.
  if (di.item.pszText == buf) {
    buf[std::size(buf) - 1] = 0;  // a handler that filled the buffer to its end
    return CString(buf);
  }
  return CString(di.item.pszText);  // its own storage, terminated as the protocol asks
}

bool IsSelected(HWND h, const State& s, int i) {
  if (OwnerData(h)) return s.odSel.Has(i);
  return Valid(h, s, i) && (s.items[std::size_t(i)].state & LVIS_SELECTED);
}

// The item's state as callers see it: stored bits, then the selection from whichever store the
// mode uses, then the focus from State::focus. Owner data stores no other bits, so it yields only
// these two.
UINT StateOf(HWND h, const State& s, int i) {
  UINT st = OwnerData(h) ? 0 : (Valid(h, s, i) ? s.items[std::size_t(i)].state : 0);
  st &= ~UINT(LVIS_SELECTED | LVIS_FOCUSED);
  if (IsSelected(h, s, i)) st |= LVIS_SELECTED;
  if (i == s.focus) st |= LVIS_FOCUSED;
  return st;
}

// Begins with the columns in index order, so that `order` has one entry per column in any case.
// The header's own order replaces it only when the header has the same number of items, since
// otherwise an entry could point outside `columns`.
void SyncOrder(HWND h, State& s) {
  const int n = int(s.columns.size());
  s.order.resize(std::size_t(n));
  std::iota(s.order.begin(), s.order.end(), 0);
  if (s.header && int(SendMessageW(s.header, HDM_GETITEMCOUNT, 0, 0)) == n && n > 0) {
    std::vector<int> o(static_cast<std::size_t>(n));
    if (SendMessageW(s.header, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(o.data()))) s.order = o;
  }
  (void)h;
}

// Carries over only the fields the caller's mask names, so that SetColumn leaves the header's
// other settings alone.
HDITEMW HeaderItemOf(const LVCOLUMNW& c) {
  HDITEMW hi{};
  if (c.mask & LVCF_WIDTH) hi.mask |= HDI_WIDTH, hi.cxy = std::max(0, c.cx);
  if (c.mask & LVCF_TEXT) hi.mask |= HDI_TEXT, hi.pszText = c.pszText;
  if (c.mask & LVCF_FMT) {
    hi.mask |= HDI_FORMAT;
    hi.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK) | ((c.fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0) |
             ((c.fmt & LVCFMT_BITMAP_ON_RIGHT) ? HDF_BITMAP_ON_RIGHT : 0);
  }
  if (c.mask & LVCF_IMAGE) hi.mask |= HDI_IMAGE, hi.iImage = c.iImage;
  if (c.mask & LVCF_ORDER) hi.mask |= HDI_ORDER, hi.iOrder = c.iOrder;
  return hi;
}

LRESULT InsertColumn(HWND h, int at, const LVCOLUMNW* c) {
  State* s = Get(h);
  if (!c || at < 0) return -1;
  at = std::min(at, int(s->columns.size()));
  Column col;
  col.fmt = (c->mask & LVCF_FMT) ? c->fmt : LVCFMT_LEFT;
  col.cx = (c->mask & LVCF_WIDTH) ? std::max(0, c->cx) : 0;
  // A column inserted without a sub-item number shows the sub-item equal to its position. The
  // numbers of the columns after it are not changed.
  col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
  s->columns.insert(s->columns.begin() + at, col);
  if (s->header) {
    HDITEMW hi = HeaderItemOf(*c);
    // Width and format are always sent for a new column, so that the header has the same width as
    // `col` even when the caller left them out.
    hi.mask |= HDI_WIDTH | HDI_FORMAT;
    hi.cxy = col.cx;
    if (!(c->mask & LVCF_FMT)) hi.fmt = HDF_STRING | HDF_LEFT;
    SendMessageW(s->header, HDM_INSERTITEMW, WPARAM(at), reinterpret_cast<LPARAM>(&hi));
    if (!(s = Get(h))) return -1;
  }
  SyncOrder(h, *s);
  InvalidateAll(h, *s);
  UpdateScrollBars(h);
  return at;
}

LRESULT SetColumn(HWND h, int c, const LVCOLUMNW* in) {
  State* s = Get(h);
  if (!in || c < 0 || c >= int(s->columns.size())) return FALSE;
  if (in->mask & LVCF_FMT) s->columns[std::size_t(c)].fmt = in->fmt;
  if (in->mask & LVCF_SUBITEM) s->columns[std::size_t(c)].subItem = in->iSubItem;
  if (in->mask & LVCF_WIDTH) s->columns[std::size_t(c)].cx = std::max(0, in->cx);
  if (s->header) {
    HDITEMW hi = HeaderItemOf(*in);
    if (hi.mask) SendMessageW(s->header, HDM_SETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hi));
    if (!(s = Get(h))) return FALSE;
  }
  SyncOrder(h, *s);
  InvalidateAll(h, *s);
  UpdateScrollBars(h);
  return TRUE;
}

LRESULT GetColumn(HWND h, int c, LVCOLUMNW* out) {
  State* s = Get(h);
  if (!out || c < 0 || c >= int(s->columns.size())) return FALSE;
  const Column& col = s->columns[std::size_t(c)];
  if (out->mask & LVCF_FMT) out->fmt = col.fmt;
  if (out->mask & LVCF_WIDTH) out->cx = col.cx;
  if (out->mask & LVCF_SUBITEM) out->iSubItem = col.subItem;
  if (out->mask & LVCF_ORDER) {
    // `order` maps a display position to a column; the caller wants the reverse, so the place
    // where c stands is searched for.
    out->iOrder = int(std::find(s->order.begin(), s->order.end(), c) - s->order.begin());
  }
  // Caption and image are not kept in Column; the header owns them and is asked.
  if ((out->mask & (LVCF_TEXT | LVCF_IMAGE)) && s->header) {
    HDITEMW hi{};
    hi.mask = ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0) | ((out->mask & LVCF_IMAGE) ? HDI_IMAGE : 0);
    hi.pszText = out->pszText;
    hi.cchTextMax = out->cchTextMax;
    SendMessageW(s->header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hi));
    if (out->mask & LVCF_IMAGE) out->iImage = hi.iImage;
  }
  return TRUE;
}

int MeasureText(HWND h, const CString& t) {
  State* s = Get(h);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, s->font ? s->font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  SIZE sz{};
  GetTextExtentPoint32W(dc, t.GetString(), t.GetLength(), &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

LRESULT SetColumnWidth(HWND h, int c, int cx) {
  State* s = Get(h);
  // These views have one width for all their columns, so the column index is ignored.
  if (View(h) == LVS_LIST || View(h) == LVS_SMALLICON) {
    s->listColumnWidth = std::max(1, cx);
    InvalidateAll(h, *s);
    UpdateScrollBars(h);
    return TRUE;
  }
  if (c < 0 || c >= int(s->columns.size())) return FALSE;
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    // The widest text among the rows (owner data: those on screen).
    const int sub = s->columns[std::size_t(c)].subItem;
    // Measuring all the rows of owner data would ask the parent for each text, so only the rows on
    // screen are measured. Otherwise all items are.
    auto [first, last] = OwnerData(h) ? VisibleRange(h, *s, Client(h)) : std::pair{0, Count(h, *s) - 1};
    int w = 0;
    for (int i = first; i <= last && (s = Get(h)); ++i) w = std::max(w, MeasureText(h, DispText(h, *s, i, sub, nullptr)));
    if (!(s = Get(h))) return FALSE;
    // The column of sub-item 0 also holds the small image. With texts up to 80 wide and 16-pixel
    // images w is 96, and the column becomes 108 with the 12 added below.
    if (sub == 0) w += ImageSize(s->small).cx;
    if (cx == LVSCW_AUTOSIZE_USEHEADER && s->header) {
      WCHAR buf[260] = {};
      HDITEMW hi{};
      hi.mask = HDI_TEXT;
      hi.pszText = buf;
      hi.cchTextMax = 260;
      SendMessageW(s->header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hi));
      w = std::max(w, MeasureText(h, CString(buf)) + 12);
    }
    cx = w + 12;
  }
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = cx;
  return SetColumn(h, c, &col);
}

// Keeps an index on the same item when others are inserted before it. Inserting at 3 moves 3 to 4
// and leaves 2 alone; -1 for none stays, as `at` is not negative.
void ShiftIndex(int& v, int at, int by) {
  if (v >= at) v += by;
}

// A position past the end appends. Returns the index given to the item, or -1 for owner data, a
// sub-item or a negative index.
LRESULT InsertItem(HWND h, const LVITEMW* in) {
  State* s = Get(h);
  if (!in || OwnerData(h) || in->iSubItem != 0 || in->iItem < 0) return -1;
  const int at = std::min(in->iItem, int(s->items.size()));
  Item it;
  if (in->mask & LVIF_TEXT) {
    if (in->pszText == LPSTR_TEXTCALLBACKW) it.textCallback = true;
    else it.text = in->pszText ? CString(in->pszText) : CString();
  }
  if (in->mask & LVIF_IMAGE) it.image = in->iImage;
  if (in->mask & LVIF_PARAM) it.lParam = in->lParam;
  if (in->mask & LVIF_INDENT) it.indent = in->iIndent;
  const UINT st = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  // Selection and focus are held back and set after the insertion through LVM_SETITEMSTATE, so
  // that `selCount`, single selection, the old focus and the notifications are handled in one
  // place, SetState.
  it.state = st & ~UINT(LVIS_SELECTED | LVIS_FOCUSED);
  s->items.insert(s->items.begin() + at, std::move(it));
  ShiftIndex(s->focus, at, 1);
  ShiftIndex(s->mark, at, 1);
  if (s->items.size() == 1) s->focus = -1;
  InvalidateFrom(h, *s, at);
  ScheduleScrollBars(h, *s);
  NotifyListView(h, LVN_INSERTITEM, at, 0);
  // The parent has just been told of the insertion and may have removed items or the list itself,
  // so both are checked before the state is set.
  if ((s = Get(h)) && (st & (LVIS_SELECTED | LVIS_FOCUSED)) && at < int(s->items.size())) {
    LVITEMW set{};
    set.state = st;
    set.stateMask = st & (LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(h, LVM_SETITEMSTATE, WPARAM(at), reinterpret_cast<LPARAM>(&set));
  }
  return at;
}

LRESULT DeleteItem(HWND h, int i) {
  State* s = Get(h);
  if (OwnerData(h) || !Valid(h, *s, i)) return FALSE;
  // Sent while the item is still in the list, so that the handler can read it and free what its
  // lParam refers to. The handler may itself delete items, hence the second check of the index.
  NotifyListView(h, LVN_DELETEITEM, i, 0, 0, 0, 0, {}, s->items[std::size_t(i)].lParam);
  if (!(s = Get(h)) || !Valid(h, *s, i)) return FALSE;
  // Must come before the erase, while the item's selected bit can still be read. No
  // LVN_ITEMCHANGED is sent for a selection lost this way.
  if (s->items[std::size_t(i)].state & LVIS_SELECTED) --s->selCount;
  s->items.erase(s->items.begin() + i);
  if (s->focus == i) s->focus = -1;
  else if (s->focus > i) --s->focus;
  if (s->mark == i) s->mark = -1;
  else if (s->mark > i) --s->mark;
  if (s->pressItem == i) s->pressItem = -1;
  const int oldTop = s->top;
  // Removing rows near the end can pull `top` back, which moves all that is shown. Only then is
  // the whole window repainted; otherwise painting starts at the deleted row.
  s->top = std::clamp(s->top, 0, MaxTop(h, *s));
  if (oldTop != s->top) InvalidateAll(h, *s);
  else InvalidateFrom(h, *s, i);
  ScheduleScrollBars(h, *s);
  return TRUE;
}

LRESULT DeleteAll(HWND h) {
  State* s = Get(h);
  if (OwnerData(h)) {
    s->odCount = 0;
    s->odSel.Clear();
  } else {
    // A nonzero answer means that the parent does not want an LVN_DELETEITEM for each item.
    const bool quiet = NotifyListView(h, LVN_DELETEALLITEMS, -1, 0) != 0;
    if (!(s = Get(h))) return FALSE;
    if (!quiet) {
      // Each item is announced while the list still holds it.
      for (std::size_t i = 0; s && i < s->items.size(); ++i) {
        NotifyListView(h, LVN_DELETEITEM, int(i), 0, 0, 0, 0, {}, s->items[i].lParam);
        // Fetched again for each item, since the handler may destroy the list; the loop condition
        // tests it together with the size, which may also have changed.
        s = Get(h);
      }
      if (!s) return FALSE;
    }
    s->items.clear();
    s->selCount = 0;
  }
  s->focus = s->mark = s->pressItem = -1;
  s->top = s->xScroll = 0;
  InvalidateAll(h, *s);
  ScheduleScrollBars(h, *s);
  return TRUE;
}

// Copies as much as fits with the terminator and returns the number of characters copied: "Report"
// into a buffer of 4 gives "Rep" and 3.
LRESULT GetItemText(HWND h, int i, LVITEMW* io) {
  State* s = Get(h);
  if (!io || !io->pszText || io->cchTextMax <= 0 || !Valid(h, *s, i)) return 0;
  const CString t = DispText(h, *s, i, io->iSubItem, nullptr);
  const int n = std::min(t.GetLength(), io->cchTextMax - 1);
  std::copy_n(t.GetString(), n, io->pszText);
  io->pszText[n] = 0;
  return n;
}

LRESULT SetItemText(HWND h, int i, const LVITEMW* in) {
  State* s = Get(h);
  if (!in || OwnerData(h) || !Valid(h, *s, i) || in->iSubItem < 0) return FALSE;
  Item& it = s->items[std::size_t(i)];
  const bool callback = in->pszText == LPSTR_TEXTCALLBACKW;
  const CString t = (!callback && in->pszText) ? CString(in->pszText) : CString();
  if (in->iSubItem == 0) {
    it.text = t;
    it.textCallback = callback;
  } else {
    // Grows to reach the sub-item: setting sub-item 3 on an item without any makes three entries,
    // the first two empty.
    if (it.subs.size() < std::size_t(in->iSubItem)) it.subs.resize(std::size_t(in->iSubItem));
    it.subs[std::size_t(in->iSubItem - 1)] = t;
  }
  // Only the cell changes.
  if (s->redraw && Report(h)) {
    // If no column shows this sub-item there is nothing to repaint. SubItemRect also needs the
    // column to exist.
    const int c = ColumnOfSubItem(*s, in->iSubItem);
    if (c >= 0) {
      RECT r = in->iSubItem == 0 ? LabelRect(h, *s, i) : SubItemRect(h, *s, i, in->iSubItem, LVIR_BOUNDS);
      if (OnScreen(h, r)) InvalidateRect(h, &r, TRUE);
    }
  } else {
    InvalidateItem(h, *s, i);
  }
  return TRUE;
}

// ---- Selection ------------------------------------------------------------------------------

void ClearSelectionExcept(HWND h, int keep);

// Sets the selected and focused bits of one item; the parent hears of a change.
void SetState(HWND h, int i, UINT state, UINT mask) {
  // All changes of selection and focus made item by item go through here. It first takes the bits
  // from other items where only one may have them, then changes item i, and only then tells the
  // parent, who thus sees the new state.
  State* s = Get(h);
  if (!s || !Valid(h, *s, i)) return;
  const UINT old = StateOf(h, *s, i);
  // A first estimate, used only to decide whether other items must give up their bits. The real
  // value is computed again below.
  UINT next = (old & ~mask) | (state & mask);
  if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL)) {
    // One selected item at most.
    if (OwnerData(h)) {
      if (!s->odSel.Empty()) {
        s->odSel.Clear();
        InvalidateAll(h, *s);
        // Item -1 stands for all items: the ranges are dropped in one step, not item by item.
        NotifyListView(h, LVN_ITEMCHANGED, -1, 0, 0, LVIS_SELECTED, LVIF_STATE);
      }
    } else {
      ClearSelectionExcept(h, i);
    }
    if (!(s = Get(h)) || !Valid(h, *s, i)) return;
  }
  if (next & LVIS_FOCUSED) {
    if (s->focus != i && s->focus >= 0) {
      const int was = s->focus;
      // The old focus item loses its bit through its own call, so it is repainted and the parent
      // gets an LVN_ITEMCHANGED for it before the one for item i. The call does not recurse
      // further, as it sets no focus.
      SetState(h, was, 0, LVIS_FOCUSED);
      if (!(s = Get(h)) || !Valid(h, *s, i)) return;
    }
  }
  // The handlers called above may have changed this item, so old and new state are taken afresh.
  const UINT before = StateOf(h, *s, i);
  next = (before & ~mask) | (state & mask);
  // No change means no repaint and no notification, so a handler that sets the same state again
  // does not go round in circles.
  if (next == before) return;
  if (OwnerData(h)) {
    if ((next ^ before) & LVIS_SELECTED) s->odSel.Set(i, i, next & LVIS_SELECTED);
  } else {
    Item& it = s->items[std::size_t(i)];
    if ((next ^ before) & LVIS_SELECTED) s->selCount += (next & LVIS_SELECTED) ? 1 : -1;
    it.state = next & ~UINT(LVIS_FOCUSED);
  }
  if (next & LVIS_FOCUSED) s->focus = i;
  else if (s->focus == i) s->focus = -1;
  InvalidateItem(h, *s, i);
  NotifyListView(h, LVN_ITEMCHANGED, i, 0, next, before, LVIF_STATE, {}, ParamOf(h, *s, i));
}

// Every item: owner data in one step (item -1), others one by one.
void SetStateAll(HWND h, UINT state, UINT mask) {
  State* s = Get(h);
  if (OwnerData(h)) {
    if (mask & LVIS_SELECTED) {
      const bool on = state & LVIS_SELECTED;
      if (on && !(Style(h) & LVS_SINGLESEL) && s->odCount > 0) s->odSel.Set(0, s->odCount - 1, true);
      else if (!on) s->odSel.Clear();
    }
    if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED)) s->focus = -1;
    InvalidateAll(h, *s);
    NotifyListView(h, LVN_ITEMCHANGED, -1, 0, state & mask, 0, LVIF_STATE);
    return;
  }
  for (int i = 0; (s = Get(h)) && i < int(s->items.size()); ++i) {
    // Deselecting a long list with few selected items would otherwise make a call for each item.
    // An item that also has to lose the focus is not skipped.
    if ((mask & LVIS_SELECTED) && !(state & LVIS_SELECTED) && !(s->items[std::size_t(i)].state & LVIS_SELECTED) &&
        !((mask & LVIS_FOCUSED) && i == s->focus))
      continue;  // nothing to change: skip the call
    SetState(h, i, state, mask);
  }
}

// Deselects everything but `keep`; -1 keeps nothing. It does not select `keep`: if that item was
// not selected, nothing is selected afterwards.
void ClearSelectionExcept(HWND h, int keep) {
  State* s = Get(h);
  if (OwnerData(h)) {
    const bool had = keep >= 0 && s->odSel.Has(keep);
    // Only the kept item, or nothing at all, is selected: return without a repaint or a
    // notification.
    if (s->odSel.Count() == (had ? 1 : 0)) return;
    s->odSel.Clear();
    if (had) s->odSel.Set(keep, keep, true);
    InvalidateAll(h, *s);
    // One notice covers the whole list, 0 to odCount - 1, instead of one for each item that was
    // selected.
    NMLVODSTATECHANGE nm{{}, 0, std::max(0, s->odCount - 1), 0, LVIS_SELECTED};
    Send(h, &nm.hdr, LVN_ODSTATECHANGED);
    return;
  }
  if (s->selCount == 0 || (s->selCount == 1 && IsSelected(h, *s, keep))) return;
  // Ends as soon as only the kept item is left selected. With one item selected at index 5 of
  // 100,000, the loop stops after visiting it.
  for (int i = 0; (s = Get(h)) && i < int(s->items.size()) && s->selCount > (IsSelected(h, *s, keep) ? 1 : 0); ++i)
    if (i != keep && (s->items[std::size_t(i)].state & LVIS_SELECTED)) SetState(h, i, 0, LVIS_SELECTED);
}

// Selects from..to (either order) in addition to what is selected.
void SelectRange(HWND h, int from, int to) {
  State* s = Get(h);
  if (from > to) std::swap(from, to);
  from = std::max(from, 0);
  to = std::min(to, Count(h, *s) - 1);
  if (from > to) return;
  // Owner data is selected as one range with one notification, whatever its length. LVS_SINGLESEL
  // is not looked at on this path, so callers must not ask for a range in such a list; SelectFor
  // does not.
  if (OwnerData(h)) {
    s->odSel.Set(from, to, true);
    InvalidateAll(h, *s);
    NMLVODSTATECHANGE nm{{}, from, to, LVIS_SELECTED, 0};
    Send(h, &nm.hdr, LVN_ODSTATECHANGED);
    return;
  }
  for (int i = from; i <= to && (s = Get(h)) && i < int(s->items.size()); ++i) SetState(h, i, LVIS_SELECTED, LVIS_SELECTED);
}

// ---- Scrolling -------------------------------------------------------------------------------

void BeginScroll(HWND h) {
  State* s = Get(h);
  // A drag of the scroll thumb calls this for each step, and only the first sends LVN_BEGINSCROLL.
  // EndScroll closes the series and reports the total distance.
  if (s->scrolling) return;
  s->scrolling = true;
  s->scrollDx = s->scrollDy = 0;
  NMLVSCROLL nm{{}, 0, 0};
  Send(h, &nm.hdr, LVN_BEGINSCROLL);
}

void EndScroll(HWND h) {
  State* s = Get(h);
  if (!s || !s->scrolling) return;
  s->scrolling = false;
  NMLVSCROLL nm{{}, s->scrollDx, s->scrollDy};
  Send(h, &nm.hdr, LVN_ENDSCROLL);
}

// Moves the view, scrolling the pixels that stay and repainting what comes into view.
void ScrollTo(HWND h, int top, int x) {
  State* s = Get(h);
  if (!s) return;
  // Callers may pass positions out of range, such as the huge value for SB_BOTTOM or a negative
  // one; they are limited here.
  top = std::clamp(top, 0, MaxTop(h, *s));
  x = std::clamp(x, 0, MaxX(h, *s));
  if (top == s->top && x == s->xScroll) return;
  // Report view keeps `top` in rows, so the distance is turned into pixels. Going from row 10 to
  // 13 with rows of 16 gives dy = -48: the content moves up, and 48 is added to scrollDy.
  const int unit = Report(h) ? RowHeight(h, *s) : 1;
  const int dy = (s->top - top) * unit, dx = s->xScroll - x;
  s->top = top;
  s->xScroll = x;
  s->scrollDx -= dx;
  s->scrollDy -= dy;
  if (s->redraw && IsWindowVisible(h)) {
    const RECT rc = Client(h);
    RECT area = rc;
    area.top = HeaderHeight(h, *s);
    // Pixels are moved only for a vertical scroll shorter than the area below the header, where
    // some rows stay on screen. A longer jump or any sideways move repaints everything.
    if (dx == 0 && std::abs(dy) < area.bottom - area.top)
      ScrollWindowEx(h, 0, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    else
      InvalidateRect(h, nullptr, TRUE);
  }
  UpdateScrollBars(h);
}

// Scrolls by the least amount that shows the whole item and does nothing if it is already shown.
// With `partialOk`, an item of which some part shows is left as it is.
void EnsureVisible(HWND h, int i, bool partialOk) {
  State* s = Get(h);
  if (!s || !Valid(h, *s, i)) return;
  switch (View(h)) {
    case LVS_REPORT: {
      const int page = PageRows(h, *s);
      const RECT b = ItemBounds(h, *s, i);
      const bool partial = b.top < Client(h).bottom && i >= s->top;
      if (i >= s->top && i < s->top + page) return;
      if (partialOk && partial) return;
      // An item above becomes the top row, one below becomes the last whole row. With a page of 10
      // and top at 0, item 14 gives top 5, which shows rows 5 to 14.
      ScrollTo(h, i < s->top ? i : i - page + 1, s->xScroll);
      return;
    }
    case LVS_ICON: {
      const RECT b = ItemBounds(h, *s, i);
      const int height = Client(h).bottom;
      if (b.top >= 0 && b.bottom <= height) return;
      if (partialOk && b.bottom > 0 && b.top < height) return;
      // The bounds are already scrolled, so the part that sticks out is the distance to move. With
      // top at 100, an item starting at -30 gives 70; one ending at 250 in a client 200 high gives
      // 150.
      ScrollTo(h, b.top < 0 ? s->top + b.top : s->top + (b.bottom - height), s->xScroll);
      return;
    }
    default: {
      const RECT b = ItemBounds(h, *s, i);
      const int width = Client(h).right;
      if (b.left >= 0 && b.right <= width) return;
      if (partialOk && b.right > 0 && b.left < width) return;
      ScrollTo(h, s->top, b.left < 0 ? s->xScroll + b.left : s->xScroll + (b.right - width));
      return;
    }
  }
}

void OnScrollBar(HWND h, bool vertical, UINT code) {
  State* s = Get(h);
  // Comes when the user lets go of the bar and closes the series opened by BeginScroll below.
  if (code == SB_ENDSCROLL) {
    EndScroll(h);
    return;
  }
  BeginScroll(h);
  if (!(s = Get(h))) return;
  const RECT rc = Client(h);
  // Vertically one row, in the unit `top` uses in this view. Sideways one column in list view,
  // otherwise 8 pixels.
  const int line = vertical ? (Report(h) ? 1 : RowHeight(h, *s)) : (View(h) == LVS_LIST ? ListColumnWidth(h, *s) : 8);
  const int page = vertical ? (Report(h) ? std::max(1, PageRows(h, *s)) : int(rc.bottom)) : int(rc.right);
  const int pos = vertical ? s->top : s->xScroll;
  int to = pos;
  switch (code) {
    case SB_LINEUP: to = pos - line; break;
    case SB_LINEDOWN: to = pos + line; break;
    case SB_PAGEUP: to = pos - page; break;
    case SB_PAGEDOWN: to = pos + page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = INT32_MAX / 2; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // The message has room for only 16 bits of thumb position, which long lists exceed, so the
      // full position is asked of the bar.
      if (GetScrollInfo(h, vertical ? SB_VERT : SB_HORZ, &si)) to = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vertical) ScrollTo(h, to, s->xScroll);
  else ScrollTo(h, s->top, to);
}

// ---- Painting --------------------------------------------------------------------------------

LRESULT CustomDraw(HWND h, HDC dc, DWORD stage, int item, int sub, const RECT& rc, UINT itemState, LPARAM lp,
                   COLORREF* text, COLORREF* textBk) {
  // Asks the parent about one stage of painting and returns its CDRF_ answer. `text` and `textBk`
  // go in as the proposed colours and come out as the handler left them. The handler may destroy
  // the list, so callers fetch the state again.
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = DWORD_PTR(item < 0 ? 0 : item);
  cd.nmcd.uItemState = itemState;
  cd.nmcd.lItemlParam = lp;
  cd.clrText = *text;
  cd.clrTextBk = *textBk;
  cd.iSubItem = sub;
  // What the handler does to the DC stays with its answer.
  const int saved = SaveDC(dc);
  const LRESULT r = Send(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  // A new font stays for the item's default drawing; nothing else does.
  HGDIOBJ font = (r & CDRF_NEWFONT) ? GetCurrentObject(dc, OBJ_FONT) : nullptr;
  // Restoring also brings back the old font, so a font the handler chose is read before this and
  // selected again after it.
  RestoreDC(dc, saved);
  if (font) SelectObject(dc, font);
  *text = cd.clrText;
  *textBk = cd.clrTextBk;
  return r;
}

struct Colours {
  COLORREF text, bk;
};

// A selected cell takes the highlight colours while the list has the focus, and button colours
// without it if LVS_SHOWSELALWAYS is set. Otherwise the selection does not show. A text background
// of CLR_NONE falls back to the window's.
Colours CellColours(HWND h, const State& s, bool selected, bool wholeRow) {
  Colours c{s.text, s.textBk == CLR_NONE ? s.bk : s.textBk};
  if (selected && wholeRow) {
    if (s.hasFocus) c = {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    else if (Style(h) & LVS_SHOWSELALWAYS) c = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)};
  }
  return c;
}

void DrawText(HDC dc, const CString& t, RECT r, int fmt, COLORREF colour) {
  if (t.IsEmpty() || r.right <= r.left) return;
  const int just = fmt & LVCFMT_JUSTIFYMASK;
  const UINT align = just == LVCFMT_RIGHT ? DT_RIGHT : just == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  SetTextColor(dc, colour);
  ::DrawTextW(dc, t.GetString(), t.GetLength(), &r, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// Draws one cell, or in report view the icon and label of sub-item 0. `text` and `textBk` may
// carry a custom-draw handler's choice, but the highlight colours take precedence over them.
void DefaultCell(HWND h, HDC dc, int i, int sub, const RECT& cell, COLORREF text, COLORREF textBk) {
  State* s = Get(h);
  const bool selected = IsSelected(h, *s, i);
  // Without full-row selection only sub-item 0 shows the highlight.
  const bool full = (s->exStyle & LVS_EX_FULLROWSELECT) || sub == 0;
  const bool highlighted = selected && full && (s->hasFocus || (Style(h) & LVS_SHOWSELALWAYS));
  Colours c = highlighted ? CellColours(h, *s, true, true) : Colours{text, textBk};
  int image = 0;
  const bool wantImage = sub == 0 ? s->small != nullptr : (s->exStyle & LVS_EX_SUBITEMIMAGES) && s->small;
  const CString t = DispText(h, *s, i, sub, wantImage ? &image : nullptr);
  if (!(s = Get(h))) return;
  RECT r = cell;
  const int col = ColumnOfSubItem(*s, sub);
  const int fmt = col >= 0 ? s->columns[std::size_t(col)].fmt : LVCFMT_LEFT;
  if (sub == 0 && Report(h)) r = LabelRect(h, *s, i);
  if (wantImage) {
    const RECT icon = sub == 0 ? IconRect(h, *s, i) : RECT{r.left, r.top, r.left + ImageSize(s->small).cx, r.bottom};
    if (image >= 0)
      ImageList_Draw(s->small, image, dc, icon.left, icon.top + (icon.bottom - icon.top - ImageSize(s->small).cy) / 2,
                     highlighted && s->hasFocus ? ILD_BLEND50 : ILD_TRANSPARENT);
    if (sub != 0) r.left = icon.right;
  }
  // The background has already been erased in the window's own colour, so a cell that is not
  // highlighted and has that colour needs no fill.
  if (c.bk != CLR_NONE && (highlighted || c.bk != s->bk)) {
    RECT fill = full && (s->exStyle & LVS_EX_FULLROWSELECT) && sub != 0 ? cell : r;
    platform::paint::FillSolidRect(dc, fill, c.bk);
  }
  RECT tr = r;
  tr.left += 2;
  tr.right -= 2;
  DrawText(dc, t, tr, fmt, c.text);
  // With full-row selection PaintReportRow draws one rectangle round the whole row instead.
  if (sub == 0 && s->hasFocus && i == s->focus && !(s->exStyle & LVS_EX_FULLROWSELECT)) DrawFocusRect(dc, &r);
}

// Paints one row as a series of questions and answers: the parent may draw the row itself
// (CDRF_SKIPDEFAULT), change its colours or font, or ask to be consulted for each cell.
void PaintReportRow(HWND h, HDC dc, int i, LRESULT prepaint) {
  State* s = Get(h);
  const RECT row = ItemBounds(h, *s, i);
  const UINT st = (IsSelected(h, *s, i) ? CDIS_SELECTED : 0) | (i == s->focus && s->hasFocus ? CDIS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : CDIS_DISABLED);
  COLORREF text = s->text, textBk = s->textBk == CLR_NONE ? s->bk : s->textBk;
  LRESULT itemAnswer = CDRF_DODEFAULT;
  if (prepaint & CDRF_NOTIFYITEMDRAW) {
    itemAnswer = CustomDraw(h, dc, CDDS_ITEMPREPAINT, i, 0, row, st, ParamOf(h, *s, i), &text, &textBk);
    if (!(s = Get(h)) || !Valid(h, *s, i)) return;
    if (itemAnswer & CDRF_SKIPDEFAULT) return;
  }
  // Cells in display order; the order may change under a handler, so it is copied.
  const std::vector<int> order = s->order;
  for (int c : order) {
    if (!(s = Get(h)) || !Valid(h, *s, i) || c >= int(s->columns.size())) break;
    const int sub = s->columns[std::size_t(c)].subItem;
    const RECT cell = SubItemRect(h, *s, i, sub, LVIR_BOUNDS);
    // SubItemRect gives the whole row for sub-item 0, so the rectangle of its own column is built
    // here for the visibility test and the clipping.
    RECT visibleCell = sub == 0 ? RECT{ColumnLeft(*s, c) - s->xScroll, row.top,
                                       ColumnLeft(*s, c) - s->xScroll + s->columns[std::size_t(c)].cx, row.bottom}
                                : cell;
    if (visibleCell.right <= visibleCell.left || !RectVisible(dc, &visibleCell)) continue;
    // Copies for this cell: colours set in the row stage reach all its cells, but those a handler
    // sets for one cell do not carry over to the next.
    COLORREF ct = text, cb = textBk;
    if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
      const LRESULT r = CustomDraw(h, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, i, sub, cell, st, ParamOf(h, *s, i), &ct, &cb);
      if (!(s = Get(h)) || !Valid(h, *s, i)) return;
      if (r & CDRF_SKIPDEFAULT) continue;
    }
    // Clips the drawing to the cell, so that a long text or wide image does not run into the next
    // column. RestoreDC takes the clip away again.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, visibleCell.left, visibleCell.top, visibleCell.right, visibleCell.bottom);
    DefaultCell(h, dc, i, sub, visibleCell, ct, cb);
    RestoreDC(dc, saved);
  }
  if ((s = Get(h)) && Valid(h, *s, i) && (s->exStyle & LVS_EX_FULLROWSELECT) && s->hasFocus && i == s->focus) {
    RECT fr = row;
    DrawFocusRect(dc, &fr);
  }
  if (prepaint & CDRF_NOTIFYPOSTPAINT) {
    if ((s = Get(h)) && Valid(h, *s, i))
      CustomDraw(h, dc, CDDS_ITEMPOSTPAINT, i, 0, row, st, ParamOf(h, *s, i), &text, &textBk);
  }
}

// Draws one item in icon, small icon and list view. In icon view the text is centred and wrapped
// under the icon; in the other two it is one line to the right of it.
void PaintIconItem(HWND h, HDC dc, int i, LRESULT prepaint) {
  State* s = Get(h);
  const RECT b = ItemBounds(h, *s, i);
  if (!RectVisible(dc, &b)) return;
  const bool sel = IsSelected(h, *s, i);
  const UINT st = (sel ? CDIS_SELECTED : 0) | (i == s->focus && s->hasFocus ? CDIS_FOCUS : 0);
  COLORREF text = s->text, textBk = s->textBk;
  if (prepaint & CDRF_NOTIFYITEMDRAW) {
    const LRESULT r = CustomDraw(h, dc, CDDS_ITEMPREPAINT, i, 0, b, st, ParamOf(h, *s, i), &text, &textBk);
    if (!(s = Get(h)) || !Valid(h, *s, i) || (r & CDRF_SKIPDEFAULT)) return;
  }
  int image = 0;
  const CString t = DispText(h, *s, i, 0, &image);
  if (!(s = Get(h)) || !Valid(h, *s, i)) return;
  const bool highlighted = sel && (s->hasFocus || (Style(h) & LVS_SHOWSELALWAYS));
  HIMAGELIST il = Grid(h) ? s->normal : s->small;
  const RECT icon = IconRect(h, *s, i);
  if (il && image >= 0)
    ImageList_Draw(il, image, dc, icon.left, icon.top + (icon.bottom - icon.top - ImageSize(il).cy) / 2,
                   highlighted && s->hasFocus ? ILD_BLEND50 : ILD_TRANSPARENT);
  RECT label = LabelRect(h, *s, i);
  const Colours c = highlighted ? CellColours(h, *s, true, true) : Colours{text, textBk};
  if (Grid(h)) {
    // The text is measured first so that highlight and focus rectangle fit it. In a label 70 wide,
    // a text of 40 moves the left edge by 15 and leaves a box 40 wide.
    RECT measure = label;
    ::DrawTextW(dc, t.GetString(), t.GetLength(), &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    const int w = std::min<LONG>(measure.right - measure.left, label.right - label.left);
    label.left += (label.right - label.left - w) / 2;
    label.right = label.left + w;
    label.bottom = std::min(label.bottom, measure.bottom);
    if (c.bk != CLR_NONE && highlighted) platform::paint::FillSolidRect(dc, label, c.bk);
    SetTextColor(dc, c.text);
    ::DrawTextW(dc, t.GetString(), t.GetLength(), &label, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  } else {
    if (c.bk != CLR_NONE && highlighted) platform::paint::FillSolidRect(dc, label, c.bk);
    RECT tr = label;
    tr.left += 2;
    DrawText(dc, t, tr, LVCFMT_LEFT, c.text);
  }
  if (s->hasFocus && i == s->focus) DrawFocusRect(dc, &label);
}

// Runs the painting in order: prepaint question, range of rows, cache hint, the rows, grid lines,
// postpaint notice. The background must have been erased before. If the list is destroyed on the
// way, painting stops.
void Paint(HWND h, HDC dc, const RECT& area) {
  State* s = Get(h);
  if (!s) return;
  HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  SetBkMode(dc, TRANSPARENT);
  const RECT client = Client(h);
  COLORREF t = s->text, b = s->bk;
  const LRESULT pre = CustomDraw(h, dc, CDDS_PREPAINT, 0, 0, client, 0, 0, &t, &b);
  if (!(s = Get(h))) return;
  if (!(pre & CDRF_SKIPDEFAULT)) {
    auto [first, last] = VisibleRange(h, *s, area);
    if (Report(h)) {
      // Rows the update area really reaches, so the hint is exact.
      while (first <= last) {
        // The update region may be smaller than the rectangle round it. RectVisible tests against
        // the region, so rows at either end that need no painting are dropped.
        RECT r = ItemBounds(h, *s, first);
        r.left = area.left, r.right = area.right;
        if (RectVisible(dc, &r)) break;
        ++first;
      }
      while (last >= first) {
        RECT r = ItemBounds(h, *s, last);
        r.left = area.left, r.right = area.right;
        if (RectVisible(dc, &r)) break;
        --last;
      }
    }
    // Sent before any text of these rows is asked for, so that the parent can load first to last
    // in one go.
    if (OwnerData(h) && first <= last) {
      NMLVCACHEHINT hint{{}, first, last};
      Send(h, &hint.hdr, LVN_ODCACHEHINT);
      if (!(s = Get(h))) return;
    }
    for (int i = first; i <= last; ++i) {
      // Handlers called for earlier rows may have removed items, so the count is checked for each
      // row.
      if (!(s = Get(h)) || i >= Count(h, *s)) break;
      SelectObject(dc, s->font ? s->font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));  // a row's new font ends with it
      if (Report(h)) PaintReportRow(h, dc, i, pre);
      else PaintIconItem(h, dc, i, pre);
    }
    if ((s = Get(h)) && Report(h) && (s->exStyle & LVS_EX_GRIDLINES)) {
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
      HGDIOBJ old = SelectObject(dc, pen);
      const int hh = HeaderHeight(h, *s), rh = RowHeight(h, *s);
      // Each line lies on the last pixel row of a list row: with a header of 20 and rows of 16 at
      // 35, 51 and so on. The lines go on below the last item to the bottom of the window.
      for (int y = hh + rh - 1; y < client.bottom; y += rh) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, client.right, y);
      }
      int x = -s->xScroll;
      for (int c : s->order) {
        x += s->columns[std::size_t(c)].cx;
        MoveToEx(dc, x - 1, hh, nullptr);
        LineTo(dc, x - 1, client.bottom);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  if ((s = Get(h)) && (pre & CDRF_NOTIFYPOSTPAINT)) CustomDraw(h, dc, CDDS_POSTPAINT, 0, 0, client, 0, 0, &t, &b);
  SelectObject(dc, oldFont);
}

void Erase(HWND h, HDC dc) {
  State* s = Get(h);
  const RECT rc = Client(h);
  // With CLR_NONE nothing is filled; what was there before stays under the list.
  if (s->bk != CLR_NONE) platform::paint::FillSolidRect(dc, rc, s->bk);
  BITMAP bm{};
  if ((s->bkImage.ulFlags & LVBKIF_SOURCE_MASK) == LVBKIF_SOURCE_HBITMAP && s->bkImage.hbm &&
      GetObjectW(s->bkImage.hbm, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s->bkImage.hbm);
    const int top = HeaderHeight(h, *s);
    if (s->bkImage.ulFlags & LVBKIF_STYLE_TILE) {
      // Tiles move with the content.
      const int ox = -(s->xScroll % bm.bmWidth), oy = Grid(h) ? -(s->top % bm.bmHeight) : 0;
      for (int y = top + oy; y < rc.bottom; y += bm.bmHeight)
        for (int x = ox; x < rc.right; x += bm.bmWidth) BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    } else {
      // The percentage is a share of the free space, not of the width: a bitmap of 100 in a client
      // of 300 at 50 percent starts at 100, which centres it.
      const int x = (rc.right - bm.bmWidth) * std::clamp(s->bkImage.xOffsetPercent, 0, 100) / 100;
      const int y = top + (rc.bottom - top - bm.bmHeight) * std::clamp(s->bkImage.yOffsetPercent, 0, 100) / 100;
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    }
    // The caller's bitmap must be out of the memory DC before the DC is deleted, as it is used
    // again at the next erase.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

// ---- Hit testing --------------------------------------------------------------------------------

int HitTest(HWND h, const State& s, LVHITTESTINFO* ht, bool subItems) {
  // Fills in `ht` and returns the item, or -1. A point outside the client area gets only the
  // direction flags, and a point inside that hits nothing gets LVHT_NOWHERE. `subItems` lets any
  // cell of a report row count as a hit.
  ht->flags = 0;
  ht->iItem = -1;
  ht->iSubItem = 0;
  const RECT rc = Client(h);
  const POINT p = ht->pt;
  if (p.y < rc.top) ht->flags |= LVHT_ABOVE;
  if (p.y >= rc.bottom) ht->flags |= LVHT_BELOW;
  if (p.x < rc.left) ht->flags |= LVHT_TOLEFT;
  if (p.x >= rc.right) ht->flags |= LVHT_TORIGHT;
  if (ht->flags) return -1;
  ht->flags = LVHT_NOWHERE;
  const int n = Count(h, s);
  int i = -1;
  switch (View(h)) {
    case LVS_REPORT: {
      const int hh = HeaderHeight(h, s);
      if (p.y < hh) return -1;
      i = s.top + (p.y - hh) / RowHeight(h, s);
      if (i >= n) return -1;
      // To the right of the last column there is no item, even in a row that has one.
      if (p.x + s.xScroll >= TotalWidth(s)) return -1;
      int sub = 0;
      for (int c : s.order) {
        const int left = ColumnLeft(s, c) - s.xScroll;
        if (p.x >= left && p.x < left + s.columns[std::size_t(c)].cx) sub = s.columns[std::size_t(c)].subItem;
      }
      const RECT icon = IconRect(h, s, i), label = LabelRect(h, s, i);
      // Without full-row selection a plain hit test finds only the column showing sub-item 0. Off
      // the icon, any point of an accepted cell is reported as on the label.
      if (sub == 0 || (s.exStyle & LVS_EX_FULLROWSELECT) || subItems) {
        ht->flags = PtInRect(&icon, p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
        ht->iItem = i;
        ht->iSubItem = sub;
        (void)label;
        return i;
      }
      return -1;
    }
    case LVS_ICON: {
      const SIZE cell = IconCell(h, s);
      const int col = p.x / cell.cx;
      // The strip right of the last full cell belongs to no item; without this test it would count
      // as the first cell of the next row.
      if (col >= PerRow(h, s)) return -1;
      // With cells of 75 by 70, 4 to a row and top at 140, the point (160, 10) is in column 2 of
      // row 150 / 70 = 2, which is item 10.
      i = (p.y + s.top) / cell.cy * PerRow(h, s) + col;
      break;
    }
    default: {
      const int row = p.y / RowHeight(h, s);
      // The same for the strip below the last whole row, which would otherwise count as the top of
      // the next column.
      if (row >= PerColumn(h, s)) return -1;
      i = (p.x + s.xScroll) / ListColumnWidth(h, s) * PerColumn(h, s) + row;
      break;
    }
  }
  if (i < 0 || i >= n) return -1;
  const RECT icon = IconRect(h, s, i), label = LabelRect(h, s, i);
  if (PtInRect(&icon, p)) ht->flags = LVHT_ONITEMICON;
  else if (PtInRect(&label, p) || !Grid(h)) ht->flags = LVHT_ONITEMLABEL;
  else return -1;
  ht->iItem = i;
  return i;
}

// ---- Input ------------------------------------------------------------------------------------

bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }

// Where a press or a key puts the selection.
void SelectFor(HWND h, int i, bool ctrl, bool shift, bool press) {
  State* s = Get(h);
  if (!s) return;
  // Single selection ignores Shift and so does not reach SelectRange.
  const bool single = Style(h) & LVS_SINGLESEL;
  // A press beside the items clears the selection, but not with Ctrl or Shift held, so that a near
  // miss does not lose a selection being built up.
  if (i < 0) {
    if (!ctrl && !shift) ClearSelectionExcept(h, -1);
    return;
  }
  if (shift && !single) {
    // The mark does not move here, so successive Shift actions start from the same item: with the
    // mark at 3, Shift to 7 selects 3..7, and Shift to 1 then selects 1..3. With Ctrl the earlier
    // selection stays as well.
    const int from = s->mark >= 0 ? s->mark : 0;
    if (!ctrl) ClearSelectionExcept(h, -1);
    SelectRange(h, from, i);
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (ctrl && press) {
    // A Ctrl press turns the item's selection over and gives it the focus in either case.
    SetState(h, i, IsSelected(h, *s, i) ? LVIS_FOCUSED : (LVIS_FOCUSED | LVIS_SELECTED), LVIS_FOCUSED | LVIS_SELECTED);
    if ((s = Get(h))) s->mark = i;
  } else if (ctrl) {
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);  // Ctrl+arrow moves the focus only
  } else {
    ClearSelectionExcept(h, i);
    SetState(h, i, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    if ((s = Get(h))) s->mark = i;
  }
  EnsureVisible(h, i, false);
}

// Clicks that hit no item are reported too, with item -1 and an lParam of 0.
void Click(HWND h, UINT code, POINT p, int item, int sub) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = p;
  nm.uKeyFlags = (Ctrl() ? 0x1u : 0u) | (Shift() ? 0x2u : 0u);
  if (State* s = Get(h)) nm.lParam = ParamOf(h, *s, item);
  Send(h, &nm.hdr, code);
}

void Press(HWND h, WPARAM keys, POINT p, bool dbl) {
  // The focus comes first because its notification can reach the parent, which may destroy the
  // list; the state is fetched only afterwards.
  if (GetFocus() != h) SetFocus(h);
  State* s = Get(h);
  if (!s) return;
  LVHITTESTINFO ht{p, 0, -1, 0, 0};
  const int i = HitTest(h, *s, &ht, true);
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  s->deferSelect = -1;
  // Selecting the item alone at once would destroy a multiple selection the user is about to drag.
  // Only the focus moves now; PressEnd makes the selection if no drag began.
  if (i >= 0 && !ctrl && !shift && IsSelected(h, *s, i) && !dbl) {
    // May be the start of a drag of the whole selection.
    s->deferSelect = i;
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
    if ((s = Get(h))) s->mark = i;
  } else {
    SelectFor(h, i, ctrl, shift, true);
  }
  if (!(s = Get(h))) return;
  if (dbl) {
    Click(h, NM_DBLCLK, p, i, ht.iSubItem);
    if (i >= 0 && Get(h)) NotifyListView(h, LVN_ITEMACTIVATE, i, ht.iSubItem);
    return;
  }
  // Both the message's keys and the real button are looked at. A button-down message sent by code,
  // without the button held, is completed here as a click, as no button-up will follow.
  const bool held = (keys & MK_LBUTTON) && GetKeyState(VK_LBUTTON) < 0;
  if (!held) {
    // Not a real press (a right-button handler runs the default): no drag.
    if (s->deferSelect >= 0) SelectFor(h, s->deferSelect, false, false, true);
    if ((s = Get(h))) s->deferSelect = -1;
    Click(h, NM_CLICK, p, i, ht.iSubItem);
    return;
  }
  s->pressing = true;
  s->pressAt = p;
  s->pressItem = i;
  s->pressSub = ht.iSubItem;
  // With the capture the list gets the button-up even outside its window, so the press cannot be
  // left open.
  SetCapture(h);
}

void PressMove(HWND h, POINT p) {
  State* s = Get(h);
  if (!s->pressing) return;
  // Small movements of a shaking hand within the system's drag distance still count as a click.
  if (std::abs(p.x - s->pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(p.y - s->pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  // Ends the press before anything is sent, so the later button-up finds `pressing` false: a press
  // becomes either a drag or a click, not both.
  s->pressing = false;
  s->deferSelect = -1;
  const int item = s->pressItem;
  const POINT at = s->pressAt;
  if (GetCapture() == h) ReleaseCapture();
  // Reports the item and the point where the button went down, not where the mouse is now.
  if (item >= 0 && (s = Get(h))) NotifyListView(h, LVN_BEGINDRAG, item, 0, 0, 0, 0, at, ParamOf(h, *s, item));
}

void PressEnd(HWND h, POINT p) {
  State* s = Get(h);
  if (!s->pressing) return;
  s->pressing = false;
  // Copied and cleared before the capture is released and the parent is called, as both can lead
  // back into this window procedure.
  const int item = s->pressItem, sub = s->pressSub, defer = s->deferSelect;
  s->deferSelect = -1;
  if (GetCapture() == h) ReleaseCapture();
  if (defer >= 0 && Get(h)) SelectFor(h, defer, false, false, true);
  if (Get(h)) Click(h, NM_CLICK, p, item, sub);
}

void Key(HWND h, UINT vk) {
  State* s = Get(h);
  NMLVKEYDOWN nk{{}, WORD(vk), 0};
  // The parent hears of the key first and may change or destroy the list, so the state, count and
  // focus are read only afterwards.
  Send(h, &nk.hdr, LVN_KEYDOWN);
  if (!(s = Get(h))) return;
  const int n = Count(h, *s);
  if (n == 0) return;
  const int from = s->focus >= 0 ? s->focus : 0;
  int to = from;
  const DWORD view = View(h);
  const int page = view == LVS_REPORT ? PageRows(h, *s) : view == LVS_ICON ? PerRow(h, *s) : PerColumn(h, *s);
  switch (vk) {
    case VK_UP: to = view == LVS_ICON ? from - PerRow(h, *s) : from - 1; break;
    case VK_DOWN: to = view == LVS_ICON ? from + PerRow(h, *s) : from + 1; break;
    case VK_LEFT:
      // Report view has no items side by side, so left and right scroll by 8 pixels and leave
      // selection and focus alone.
      if (view == LVS_REPORT) return ScrollTo(h, s->top, s->xScroll - 8);
      to = view == LVS_ICON ? from - 1 : from - PerColumn(h, *s);
      break;
    case VK_RIGHT:
      if (view == LVS_REPORT) return ScrollTo(h, s->top, s->xScroll + 8);
      to = view == LVS_ICON ? from + 1 : from + PerColumn(h, *s);
      break;
    // The first press goes to the top row, and from there a page back with one row of overlap.
    // With a page of 10 and top at 20, focus 25 goes to 20 and then to 11.
    case VK_PRIOR: to = view == LVS_REPORT ? (from == s->top ? from - page + 1 : s->top) : from - page; break;
    case VK_NEXT: {
      // The counterpart downwards: with top at 20 and a page of 10, focus 25 goes to 29 and then
      // to 38.
      const int bottom = s->top + page - 1;
      to = view == LVS_REPORT ? (from == bottom ? from + page - 1 : bottom) : from + page;
      break;
    }
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
      if (Ctrl() && s->focus >= 0) {
        SetState(h, s->focus, IsSelected(h, *s, s->focus) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      } else if (s->focus >= 0 && !IsSelected(h, *s, s->focus)) {
        SelectFor(h, s->focus, false, false, false);
      }
      return;
    default: return;
  }
  // Movement past either end stops at the first or last item.
  to = std::clamp(to, 0, n - 1);
  SelectFor(h, to, Ctrl(), Shift(), false);
}

void Wheel(HWND h, int delta) {
  State* s = Get(h);
  // Fine wheels send less than a notch at a time, so the parts are added up. With a notch of 120,
  // three steps of 50 scroll once, at 150, and leave 30 over. The division drops the fraction in
  // both directions, so turning back works alike.
  s->wheel += delta;
  const int notches = s->wheel / WHEEL_DELTA;
  if (!notches) return;
  s->wheel -= notches * WHEEL_DELTA;
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  BeginScroll(h);
  if (!(s = Get(h))) return;
  const int step = Report(h) ? std::max(1, std::min(int(lines), PageRows(h, *s))) : int(lines) * RowHeight(h, *s);
  // A positive notch means turned away from the user and goes towards the start. List view moves
  // one column a notch, since it has only a horizontal position.
  if (View(h) == LVS_LIST) ScrollTo(h, s->top, s->xScroll - notches * ListColumnWidth(h, *s));
  else ScrollTo(h, s->top - notches * step, s->xScroll);
  EndScroll(h);
}

// ---- Header notifications -----------------------------------------------------------------------

LRESULT FromHeader(HWND h, NMHDR* nm) {
  State* s = Get(h);
  auto* hn = reinterpret_cast<NMHEADERW*>(nm);
  switch (nm->code) {
    case HDN_ITEMCHANGEDW:
      if (hn->iItem >= 0 && hn->iItem < int(s->columns.size()) && hn->pitem) {
        // The header changes a width when the user drags a divider; the list's own copy, which all
        // its geometry uses, must follow.
        if (hn->pitem->mask & HDI_WIDTH) s->columns[std::size_t(hn->iItem)].cx = std::max(0, hn->pitem->cxy);
        SyncOrder(h, *s);
        InvalidateAll(h, *s);
        UpdateScrollBars(h);
      }
      break;
    case HDN_ITEMCLICKW: {
      const int sub = hn->iItem >= 0 && hn->iItem < int(s->columns.size()) ? hn->iItem : -1;
      // Despite its name `sub` is the column's index, which is what LVN_COLUMNCLICK carries in
      // iSubItem.
      if (sub >= 0 && !(Style(h) & LVS_NOSORTHEADER)) NotifyListView(h, LVN_COLUMNCLICK, -1, sub);
      break;
    }
    case HDN_DIVIDERDBLCLICKW:
      if (hn->iItem >= 0) SetColumnWidth(h, hn->iItem, LVSCW_AUTOSIZE);
      break;
    default: break;
  }
  // The calls above can reach the parent, which may have destroyed the list.
  if (!Get(h)) return 0;
  // The parent hears everything the header says, and answers for it.
  HWND parent = GetParent(h);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, WPARAM(nm->idFrom), reinterpret_cast<LPARAM>(nm));
}

// ---- The window procedure -----------------------------------------------------------------------

void MakeHeader(HWND h, State& s) {
  if (s.header) return;
  DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(Style(h) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  // Created hidden and without a size. PlaceHeader gives it both, and shows it only in report view
  // without LVS_NOCOLUMNHEADER.
  s.header = CreateWindowExW(0, WC_HEADERW, u"", style, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
}

LRESULT ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Lets the shared helper deal with the messages that begin and end the window's state. Messages
  // that arrive without a state go to the default procedure, so the cases below can rely on `s`
  // until they call out.
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      s->fontHeight = FontHeight(nullptr);
      s->bk = GetSysColor(COLOR_WINDOW);
      s->text = GetSysColor(COLOR_WINDOWTEXT);
      s->textBk = GetSysColor(COLOR_WINDOW);
      MakeHeader(h, *s);
      if ((s = Get(h))) UpdateScrollBars(h);
      return 0;
    case WM_DESTROY:
      // The items are deleted with their notifications, so that the parent can free its data when
      // the window goes.
      if (!OwnerData(h)) DeleteAll(h);
      return 0;
    case WM_STYLECHANGED:
      if (wp == WPARAM(GWL_STYLE)) {
        // `top` means rows in one view and pixels in another, so an old position has no meaning
        // after a change of view.
        s->top = s->xScroll = 0;
        InvalidateAll(h, *s);
        UpdateScrollBars(h);
      }
      return 0;
    case WM_SIZE:
      InvalidateAll(h, *s);
      UpdateScrollBars(h);
      return 0;
    case WM_ERASEBKGND:
      Erase(h, reinterpret_cast<HDC>(wp));
      return 1;
    case kUpdateBars:
      if (s->barsPending) UpdateScrollBars(h);
      return 0;
    case WM_PAINT: {
      if (s->barsPending) UpdateScrollBars(h);  // the rows painted match the bars
      if (!(s = Get(h))) return 0;
      PAINTSTRUCT ps;
      // A nonzero wParam is taken as a DC to paint into. BeginPaint and EndPaint are then left out
      // and the whole client area is painted.
      HDC dc = wp ? reinterpret_cast<HDC>(wp) : BeginPaint(h, &ps);
      RECT area = wp ? Client(h) : ps.rcPaint;
      // With redraw off nothing is drawn, but BeginPaint has still marked the area as valid, so
      // WM_PAINT does not come again and again. Turning redraw on invalidates everything.
      if (dc && s->redraw) Paint(h, dc, area);
      if (!wp) EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Erase(h, reinterpret_cast<HDC>(wp));
      Paint(h, reinterpret_cast<HDC>(wp), Client(h));
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      s->fontHeight = FontHeight(s->font);
      // The header takes the same font and may want another height for it, so the layout is done
      // after this.
      if (s->header) SendMessageW(s->header, WM_SETFONT, wp, lp);
      if ((s = Get(h))) {
        UpdateScrollBars(h);
        if (LOWORD(lp)) InvalidateAll(h, *s);
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW:
      s->redraw = wp != 0;
      if (s->redraw) {
        UpdateScrollBars(h);
        // Invalidations were dropped while redraw was off, so what changed is unknown and the
        // whole window is painted.
        if ((s = Get(h))) InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_ENABLE: InvalidateAll(h, *s); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->hasFocus = msg == WM_SETFOCUS;
      InvalidateAll(h, *s);
      NMHDR nm{};
      Send(h, &nm, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(h, wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (s->pressing) PressMove(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONUP:
      PressEnd(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the press is given up and becomes neither a click nor a
      // drag.
      if (reinterpret_cast<HWND>(lp) != h) s->pressing = false;
      return 0;
    case WM_RBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      if (!(s = Get(h))) return 0;
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      LVHITTESTINFO ht{p, 0, -1, 0, 0};
      const int i = HitTest(h, *s, &ht, true);
      // A right press on an item already selected keeps the whole selection, so that a context
      // menu can apply to all of it.
      if (i >= 0 && !IsSelected(h, *s, i)) SelectFor(h, i, false, false, true);
      return 0;
    }
    case WM_RBUTTONUP: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      LVHITTESTINFO ht{p, 0, -1, 0, 0};
      const int i = HitTest(h, *s, &ht, true);
      Click(h, NM_RCLICK, p, i, ht.iSubItem);
      return DefWindowProcW(h, msg, wp, lp);  // WM_CONTEXTMENU
    }
    case WM_MOUSEWHEEL:
      Wheel(h, GET_WHEEL_DELTA_WPARAM(wp));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScrollBar(h, msg == WM_VSCROLL, LOWORD(wp));
      return 0;
    case WM_KEYDOWN:
      Key(h, UINT(wp));
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm && nm->hwndFrom == s->header && s->header) return FromHeader(h, nm);
      return 0;
    }

    case LVM_GETBKCOLOR: return s->bk;
    case LVM_SETBKCOLOR: s->bk = COLORREF(lp); InvalidateAll(h, *s); return TRUE;
    case LVM_GETTEXTCOLOR: return s->text;
    case LVM_SETTEXTCOLOR: s->text = COLORREF(lp); InvalidateAll(h, *s); return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->textBk;
    case LVM_SETTEXTBKCOLOR: s->textBk = COLORREF(lp); InvalidateAll(h, *s); return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wp == LVSIL_NORMAL ? s->normal : wp == LVSIL_SMALL ? s->small
                                       : wp == LVSIL_STATE ? s->stateImages : nullptr);
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = wp == LVSIL_NORMAL ? &s->normal : wp == LVSIL_SMALL ? &s->small
                         : wp == LVSIL_STATE ? &s->stateImages : nullptr;
      if (!slot) return 0;
      // The previous list goes back to the caller; it is not destroyed here.
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lp);
      InvalidateAll(h, *s);
      UpdateScrollBars(h);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(h, *s);
    case LVM_SETITEMCOUNT:
      if (OwnerData(h)) {
        s->odCount = std::max(0, int(wp));
        // Indices beyond the new count must not stay in the selection, focus or mark, which are
        // used without asking whether the item still exists.
        s->odSel.ClipTo(s->odCount);
        if (s->focus >= s->odCount) s->focus = -1;
        if (s->mark >= s->odCount) s->mark = -1;
        if (!(lp & LVSICF_NOINVALIDATEALL)) InvalidateAll(h, *s);
        UpdateScrollBars(h);
      } else {
        // Only a hint for a list that holds its own items: it reserves room and adds none. The cap
        // of 1 << 24, or 16,777,216 items, bounds what a large number can allocate.
        s->items.reserve(std::min<std::size_t>(std::size_t(std::max(0, int(wp))), 1u << 24));
      }
      return TRUE;
    case LVM_INSERTITEMW: return InsertItem(h, reinterpret_cast<const LVITEMW*>(lp));
    case LVM_DELETEITEM: return DeleteItem(h, int(wp));
    case LVM_DELETEALLITEMS: return DeleteAll(h);
    case LVM_GETITEMW: {
      auto* it = reinterpret_cast<LVITEMW*>(lp);
      if (!it || !Valid(h, *s, it->iItem)) return FALSE;
      if (it->mask & LVIF_TEXT) GetItemText(h, it->iItem, it);
      // Getting the text may have asked the parent, who can change or destroy the list, so the
      // item is checked again.
      if (!(s = Get(h)) || !Valid(h, *s, it->iItem)) return FALSE;
      if (it->mask & LVIF_STATE) it->state = StateOf(h, *s, it->iItem) & it->stateMask;
      if (!OwnerData(h)) {
        const Item& item = s->items[std::size_t(it->iItem)];
        if (it->mask & LVIF_IMAGE) it->iImage = item.image;
        if (it->mask & LVIF_PARAM) it->lParam = item.lParam;
        if (it->mask & LVIF_INDENT) it->iIndent = item.indent;
      }
      return TRUE;
    }
    case LVM_SETITEMW: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      if (!it || !Valid(h, *s, it->iItem)) return FALSE;
      if (!OwnerData(h)) {
        Item& item = s->items[std::size_t(it->iItem)];
        if (it->mask & LVIF_IMAGE) item.image = it->iImage;
        if (it->mask & LVIF_PARAM) item.lParam = it->lParam;
        if (it->mask & LVIF_INDENT) item.indent = it->iIndent;
        if (it->mask & LVIF_STATE) {
          // The other state bits are written directly. Selection and focus go through SetState
          // below, which keeps the counts right and notifies the parent.
          const UINT other = it->stateMask & ~UINT(LVIS_SELECTED | LVIS_FOCUSED);
          item.state = (item.state & ~other) | (it->state & other);
        }
        InvalidateItem(h, *s, it->iItem);
        if ((it->mask & LVIF_TEXT) && !SetItemText(h, it->iItem, it)) return FALSE;
      }
      if ((it->mask & LVIF_STATE) && (it->stateMask & (LVIS_SELECTED | LVIS_FOCUSED)))
        SetState(h, it->iItem, it->state, it->stateMask & (LVIS_SELECTED | LVIS_FOCUSED));
      return TRUE;
    }
    case LVM_GETITEMTEXTW: return GetItemText(h, int(wp), reinterpret_cast<LVITEMW*>(lp));
    case LVM_SETITEMTEXTW: return SetItemText(h, int(wp), reinterpret_cast<const LVITEMW*>(lp));
    case LVM_GETITEMSTATE: return Valid(h, *s, int(wp)) ? LRESULT(StateOf(h, *s, int(wp)) & UINT(lp)) : 0;
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMW*>(lp);
      if (!it) return FALSE;
      const UINT mask = it->stateMask;
      // Bits other than selection and focus are kept in normal mode only.
      const UINT other = mask & ~UINT(LVIS_SELECTED | LVIS_FOCUSED);
      if (other && !OwnerData(h)) {
        auto apply = [&](Item& item) { item.state = (item.state & ~other) | (it->state & other); };
        // An index of -1 applies the state to all items, as it does for selection and focus below.
        if (int(wp) == -1) for (Item& item : s->items) apply(item);
        else if (Valid(h, *s, int(wp))) apply(s->items[wp]);
        InvalidateAll(h, *s);
      }
      const UINT sf = mask & (LVIS_SELECTED | LVIS_FOCUSED);
      if (!sf) return TRUE;
      if (int(wp) == -1) SetStateAll(h, it->state, sf);
      else if (Valid(h, *s, int(wp))) SetState(h, int(wp), it->state, sf);
      else return FALSE;
      return TRUE;
    }
    case LVM_GETSELECTEDCOUNT:
      // The ranges count in 64 bits; the answer is limited to what an int can hold.
      return OwnerData(h) ? LRESULT(std::min<std::int64_t>(s->odSel.Count(), INT32_MAX)) : s->selCount;
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s->mark;
      s->mark = Valid(h, *s, int(lp)) ? int(lp) : -1;
      return old;
    }
    case LVM_GETNEXTITEM: {
      // The start item is not part of the search, so -1 begins at the first item and passing each
      // result back in walks through the matches. The flags are tried in turn: focus, above,
      // selected, and with none of them simply the next index.
      const int start = int(wp);
      const UINT flags = UINT(lp);
      const int n = Count(h, *s);
      if (flags & LVNI_FOCUSED) {
        if (s->focus > start && (!(flags & LVNI_SELECTED) || IsSelected(h, *s, s->focus))) return s->focus;
        return -1;
      }
      if (flags & LVNI_ABOVE) {
        for (int i = std::min(start, n) - 1; i >= 0; --i)
          if (!(flags & LVNI_SELECTED) || IsSelected(h, *s, i)) return i;
        return -1;
      }
      if (flags & LVNI_SELECTED) {
        if (OwnerData(h)) {
          // Jumps from range to range, so a search through a large owner-data list does not test
          // each item.
          const int i = s->odSel.Next(std::max(-1, start));
          return i < n ? i : -1;
        }
        if (s->selCount == 0) return -1;
        for (int i = std::max(-1, start) + 1; i < n; ++i)
          if (s->items[std::size_t(i)].state & LVIS_SELECTED) return i;
        return -1;
      }
      return start + 1 < n ? start + 1 : -1;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !Valid(h, *s, int(wp))) return FALSE;
      // The caller passes the wanted part in `left`, which the result overwrites, so it is read
      // first.
      const int code = r->left;
      *r = code == LVIR_ICON ? IconRect(h, *s, int(wp)) : code == LVIR_LABEL ? LabelRect(h, *s, int(wp))
                                                                             : ItemBounds(h, *s, int(wp));
      // ItemBounds is the whole row in report view; without full-row selection only the icon and
      // label are the selectable part.
      if (code == LVIR_SELECTBOUNDS && Report(h) && !(s->exStyle & LVS_EX_FULLROWSELECT)) {
        const RECT icon = IconRect(h, *s, int(wp)), label = LabelRect(h, *s, int(wp));
        *r = RECT{icon.left, icon.top, label.right, label.bottom};
      }
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !Valid(h, *s, int(wp)) || !Report(h)) return FALSE;
      // On entry `top` holds the sub-item and `left` the part wanted; both are read before the
      // rectangle is filled in.
      const int sub = r->top, code = r->left;
      if (sub != 0 && ColumnOfSubItem(*s, sub) < 0) return FALSE;
      *r = SubItemRect(h, *s, int(wp), sub, code);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* ht = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!ht) return -1;
      const int i = HitTest(h, *s, ht, msg == LVM_SUBITEMHITTEST);
      if (msg == LVM_HITTEST) ht->iSubItem = 0;
      return i;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(h, int(wp), lp != 0); return Valid(h, *s, int(wp));
    case LVM_SCROLL: {
      BeginScroll(h);
      if (!(s = Get(h))) return FALSE;
      const int rh = RowHeight(h, *s);
      // The caller gives pixels, while report view scrolls in rows, so the distance is rounded up
      // away from zero: with rows of 16, 20 becomes 2 rows and -20 becomes -2.
      const int dy = Report(h) ? (int(lp) >= 0 ? (int(lp) + rh - 1) / rh : -((-int(lp) + rh - 1) / rh)) : int(lp);
      ScrollTo(h, s->top + dy, s->xScroll + int(wp));
      EndScroll(h);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      if (Report(h)) return s->top;
      if (View(h) == LVS_LIST) return std::min(Count(h, *s), s->xScroll / ListColumnWidth(h, *s) * PerColumn(h, *s));
      return 0;
    case LVM_GETCOUNTPERPAGE:
      if (Report(h)) return PageRows(h, *s);
      if (View(h) == LVS_LIST) return std::max(1, int(Client(h).right) / ListColumnWidth(h, *s)) * PerColumn(h, *s);
      return Count(h, *s);
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lp);
      if (!p || Report(h)) return FALSE;
      *p = POINT{s->xScroll, Grid(h) ? s->top : 0};
      return TRUE;
    }
    case LVM_REDRAWITEMS: {
      const int first = std::max(int(wp), Report(h) ? s->top : 0);
      // The range is cut to existing items, and in report view to the rows from `top` to one past
      // the whole rows of a page, which takes in the row cut off at the bottom. Asking for the
      // whole of a long list therefore costs one rectangle.
      const int last = std::min(int(lp), Count(h, *s) - 1);
      if (!s->redraw || first > last) return TRUE;
      if (Report(h)) {
        // One rectangle for the rows on screen.
        const int lastShown = std::min(last, s->top + PageRows(h, *s));
        if (first > lastShown) return TRUE;
        RECT r = ItemBounds(h, *s, first);
        r.bottom = ItemBounds(h, *s, lastShown).bottom;
        r.left = 0;
        r.right = Client(h).right;
        InvalidateRect(h, &r, TRUE);
      } else {
        for (int i = first; i <= last; ++i) InvalidateItem(h, *s, i);
      }
      return TRUE;
    }
    case LVM_UPDATE: InvalidateItem(h, *s, int(wp)); return TRUE;
    case LVM_ARRANGE:
      if (Report(h)) return FALSE;
      InvalidateAll(h, *s);
      UpdateScrollBars(h);
      return TRUE;
    case LVM_GETITEMSPACING: {
      const SIZE cell = View(h) == LVS_ICON ? IconCell(h, *s) : SIZE{ListColumnWidth(h, *s), RowHeight(h, *s)};
      return MAKELRESULT(WORD(cell.cx), WORD(cell.cy));
    }
    case LVM_SETICONSPACING: {
      // The spacing in use before the change, computed or set, is the answer, so it is taken
      // before the new one is stored.
      const SIZE old = IconCell(h, *s);
      const int cx = short(LOWORD(lp)), cy = short(HIWORD(lp));
      s->iconSpacing = (cx <= 0 || cy <= 0) ? SIZE{0, 0} : SIZE{cx, cy};
      InvalidateAll(h, *s);
      UpdateScrollBars(h);
      return MAKELRESULT(WORD(old.cx), WORD(old.cy));
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of 0 replaces all the bits; otherwise only the bits in the mask change and the
      // others keep their value.
      const DWORD mask = wp ? DWORD(wp) : 0xFFFFFFFFu;
      s->exStyle = (s->exStyle & ~mask) | (DWORD(lp) & mask);
      if (s->header) {
        // Dragging headers follows the style.
        DWORD hs = DWORD(GetWindowLongPtrW(s->header, GWL_STYLE));
        hs = (s->exStyle & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP);
        SetWindowLongPtrW(s->header, GWL_STYLE, LONG_PTR(hs));
      }
      InvalidateAll(h, *s);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETEDITCONTROL: return 0;
    case LVM_INSERTCOLUMNW: return InsertColumn(h, int(wp), reinterpret_cast<const LVCOLUMNW*>(lp));
    case LVM_SETCOLUMNW: return SetColumn(h, int(wp), reinterpret_cast<const LVCOLUMNW*>(lp));
    case LVM_GETCOLUMNW: return GetColumn(h, int(wp), reinterpret_cast<LVCOLUMNW*>(lp));
    case LVM_DELETECOLUMN: {
      const int c = int(wp);
      if (c < 0 || c >= int(s->columns.size())) return FALSE;
      // The remaining columns keep their sub-item numbers, so they go on showing the same texts
      // although their indices move down by one.
      s->columns.erase(s->columns.begin() + c);
      if (s->header) SendMessageW(s->header, HDM_DELETEITEM, WPARAM(c), 0);
      if (!(s = Get(h))) return FALSE;
      SyncOrder(h, *s);
      InvalidateAll(h, *s);
      UpdateScrollBars(h);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      if (View(h) == LVS_LIST) return ListColumnWidth(h, *s);
      return (int(wp) >= 0 && int(wp) < int(s->columns.size())) ? s->columns[wp].cx : 0;
    // Read as a signed 16-bit value, so that the negative LVSCW_AUTOSIZE constants arrive as such.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(h, int(wp), short(LOWORD(lp)));
    case LVM_SETCOLUMNORDERARRAY: {
      if (!s->header || !lp || int(wp) != int(s->columns.size())) return FALSE;
      // The header is the one that keeps the order. SyncOrder reads back what it accepted, so a
      // refused order leaves the list unchanged.
      const LRESULT ok = SendMessageW(s->header, HDM_SETORDERARRAY, wp, lp);
      if ((s = Get(h))) {
        SyncOrder(h, *s);
        InvalidateAll(h, *s);
      }
      return ok;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lp);
      if (!out || int(wp) != int(s->order.size())) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lp);
      if (OwnerData(h) || !compare) return FALSE;
      // Sorted as a list of data values first: the comparison may call back
      // into the list, which must not see it half moved.
      std::vector<std::pair<LPARAM, int>> keys;
      keys.reserve(s->items.size());
      for (std::size_t i = 0; i < s->items.size(); ++i) keys.emplace_back(s->items[i].lParam, int(i));
      const LPARAM param = LPARAM(wp);
      // Items that compare equal keep their present order, so sorting by one column and then
      // another keeps the first order within equal values.
      std::stable_sort(keys.begin(), keys.end(),
                       [&](const auto& a, const auto& b) { return compare(a.first, b.first, param) < 0; });
      if (!(s = Get(h)) || keys.size() != s->items.size()) return FALSE;  // changed under the comparison
      std::vector<Item> sorted;
      sorted.reserve(keys.size());
      int focus = -1, mark = -1;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const int from = keys[k].second;
        // Focus and mark are moved with their items by comparing old positions: if the focus was
        // on item 4 and item 4 is now first, it becomes 0. The selected bits travel inside the
        // items, so `selCount` stays right.
        if (from == s->focus) focus = int(k);
        if (from == s->mark) mark = int(k);
        sorted.push_back(std::move(s->items[std::size_t(from)]));
      }
      s->items = std::move(sorted);
      s->focus = focus;
      s->mark = mark;
      InvalidateAll(h, *s);
      return TRUE;
    }
    case LVM_SETBKIMAGEW: {
      auto* in = reinterpret_cast<const LVBKIMAGEW*>(lp);
      if (!in) return FALSE;
      const ULONG source = in->ulFlags & LVBKIF_SOURCE_MASK;
      if (source == LVBKIF_SOURCE_URL) return FALSE;  // only bitmaps
      // Copies the structure but not the bitmap: Erase goes on using the caller's handle, which
      // must stay valid until another image is set.
      s->bkImage = *in;
      // The string belongs to the caller and may be gone after the call, so no pointer to it is
      // kept.
      s->bkImage.pszImage = nullptr;
      if (source == LVBKIF_SOURCE_NONE) s->bkImage.hbm = nullptr;
      InvalidateAll(h, *s);
      return TRUE;
    }
    case LVM_GETBKIMAGEW: {
      auto* out = reinterpret_cast<LVBKIMAGEW*>(lp);
      if (!out) return FALSE;
      *out = s->bkImage;
      return TRUE;
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {
// CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK, which Press needs for NM_DBLCLK and item
// activation.
bool RegisterListViewClass() { return RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS); }
}  // namespace platform::controls

namespace {
// Its initialiser registers the class when the module loads, before a window of it can be asked
// for.
const bool g_registered = platform::controls::RegisterListViewClass();
}
