// The "SysHeader32" window class.
//
// Index:
//   Hit testing
//   Items
//   Painting
//   Mouse
#include "platform/controls/header/header.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/controls/control_state.h"
#include "platform/controls/imagelist/imagelist.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace {

using platform::controls::kHeaderDividerZone;

// One column, stored at its index in State::items. Apply keeps cxy at zero or more, and a cxy of 0
// is a hidden column that HitTest can still find. The bitmap is borrowed: neither Delete nor the
// end of the window destroys it.
struct Item {
  int cxy = 0;
  CString text;
  HBITMAP hbm = nullptr;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
};

// Lives from WM_NCCREATE to WM_NCDESTROY. The order vector must stay a permutation of 0..Count-1:
// painting and hit testing index items through it unchecked, so whatever changes items must change
// order in the same step. The font and image list belong to whoever set them.
struct State {
  std::vector<Item> items;
  std::vector<int> order;  // display position -> index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // While false, Invalidate does nothing and WM_PAINT draws nothing.
  bool redraw = true;
  int tracking = -1;       // item whose width follows the pointer
  // Pointer position and item width when the drag began; Move works out each new width from these
  // two, not from the previous move.
  int trackStartX = 0, trackStartW = 0;
  int pressed = -1;        // item pressed as a button
  bool pressedIn = false;  // the pointer is still over it
  int hot = -1;
  bool leaveTracked = false;
};

// Null before WM_NCCREATE and after WM_NCDESTROY. Fetch it again after anything that calls the
// parent, since the window may have been destroyed meanwhile.
State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD Style(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
int Count(const State& s) { return int(s.items.size()); }
bool Valid(const State& s, int i) { return i >= 0 && i < Count(s); }

int ClientHeight(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}

int PositionOf(const State& s, int index) {
  for (int p = 0; p < Count(s); ++p)
    if (s.order[std::size_t(p)] == index) return p;
  return -1;
}

// Adds up the widths in display order until it meets the index. With widths 50, 80, 30 and order
// {2,0,1}, item 0 starts after item 2 and spans 30 to 80. An index that is not there gives an
// empty rectangle.
RECT ItemRect(HWND h, const State& s, int index) {
  int left = 0;
  for (int p = 0; p < Count(s); ++p) {
    const int i = s.order[std::size_t(p)];
    const int w = std::max(0, s.items[std::size_t(i)].cxy);
    if (i == index) return RECT{left, 0, left + w, ClientHeight(h)};
    left += w;
  }
  return RECT{0, 0, 0, 0};
}

void Invalidate(HWND h, const State& s) {
  if (s.redraw) InvalidateRect(h, nullptr, TRUE);
}

// Sends WM_NOTIFY and waits for the answer; callers that let the parent object read nonzero as a
// refusal. With no parent the result is 0, which counts as consent. The parent may delete items or
// destroy the window during the call, so state pointers and indexes held across it must be checked
// again.
LRESULT Notify(HWND h, UINT code, int item, int button, HDITEMW* pitem) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMHEADERW nm{{h, UINT_PTR(GetDlgCtrlID(h)), code}, item, button, pitem};
  return SendMessageW(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

// Measures on the screen DC, so it needs no window; a null font means the default GUI font, as in
// Paint.
int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return int(tm.tmHeight);
}

// ---- Hit testing ----------------------------------------------------------------------

int HitTest(HWND h, const State& s, HDHITTESTINFO* ht) {
  ht->flags = 0;
  ht->iItem = -1;
  RECT rc{};
  GetClientRect(h, &rc);
  const POINT p = ht->pt;
  if (p.y < rc.top) ht->flags |= HHT_ABOVE;
  if (p.y >= rc.bottom) ht->flags |= HHT_BELOW;
  if (p.x < rc.left) ht->flags |= HHT_TOLEFT;
  if (p.x >= rc.right) ht->flags |= HHT_TORIGHT;
  // A point outside the client area gets only the direction flags, two of them at a corner, and no
  // item.
  if (ht->flags) return -1;
  // The nearest right edge within the divider zone. Items that end on the
  // same edge: the widest one left of it owns the divider, the last
  // zero-width one right of it the opened divider.
  int left = 0, bestDist = kHeaderDividerZone + 1;
  int visible = -1, hidden = -1, edgeVisible = -1, edgeHidden = -1, bestEdge = 0;
  int under = -1;
  // Each pass handles one right edge. Items of zero width share the edge of the item before them,
  // so edgeVisible and edgeHidden collect candidates until lastOnEdge says the next item moves the
  // edge on.
  for (int pos = 0; pos < Count(s); ++pos) {
    const int i = s.order[std::size_t(pos)];
    const int w = std::max(0, s.items[std::size_t(i)].cxy);
    const int right = left + w;
    if (p.x >= left && p.x < right) under = i;
    // A visible item starts a new edge, so zero-width items seen before it are dropped.
    if (w > 0) edgeVisible = i, edgeHidden = -1;
    else edgeHidden = i;
    const int d = std::abs(p.x - right);
    const bool lastOnEdge = pos + 1 == Count(s) ||
                            s.items[std::size_t(s.order[std::size_t(pos + 1)])].cxy > 0;
    // The strict comparison keeps the left one of two edges equally far away. The zone is half
    // open: its full width counts to the left of the edge but not to the right.
    if (lastOnEdge && d < bestDist && (p.x >= right - kHeaderDividerZone && p.x < right + kHeaderDividerZone)) {
      bestDist = d;
      visible = edgeVisible;
      hidden = edgeHidden;
      bestEdge = right;
    }
    if (lastOnEdge) edgeVisible = -1, edgeHidden = -1;
    left = right;
  }
  if (bestDist <= kHeaderDividerZone) {
    // The side of the edge decides. With widths 100 and 0 both edges are at 100: x = 100 gives the
    // hidden second item with HHT_ONDIVOPEN, so that it can be dragged open, and x = 99 gives the
    // first with HHT_ONDIVIDER.
    if (p.x >= bestEdge && hidden >= 0) {
      ht->flags = HHT_ONDIVOPEN;
      ht->iItem = hidden;
      return hidden;
    }
    if (visible >= 0) {
      ht->flags = HHT_ONDIVIDER;
      ht->iItem = visible;
      return visible;
    }
  }
  if (under >= 0) {
    ht->flags = HHT_ONHEADER;
    ht->iItem = under;
    return under;
  }
  ht->flags = HHT_NOWHERE;
  return -1;
}

// ---- Items ----------------------------------------------------------------------------

void Apply(Item& it, const HDITEMW& in) {
  if (in.mask & HDI_WIDTH) it.cxy = std::max(0, in.cxy);
  if (in.mask & HDI_TEXT) it.text = in.pszText ? CString(in.pszText) : CString();
  if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.lParam = in.lParam;
  if (in.mask & HDI_BITMAP) it.hbm = in.hbm;
  if (in.mask & HDI_IMAGE) it.iImage = in.iImage;
}

// The index must be in the order already. The position counts after the removal: moving index 0 to
// position 2 in {0,1,2} leaves {1,2} and then gives {1,2,0}. Positions out of range go to the
// nearest end.
void MoveInOrder(State& s, int index, int position) {
  auto& o = s.order;
  o.erase(std::find(o.begin(), o.end(), index));
  o.insert(o.begin() + std::clamp(position, 0, int(o.size())), index);
}

// An index past the end appends; a negative one fails with -1. Returns the index really used.
LRESULT Insert(HWND h, State& s, int at, const HDITEMW* in) {
  if (!in || at < 0) return -1;
  at = std::min(at, Count(s));
  Item it;
  Apply(it, *in);
  s.items.insert(s.items.begin() + at, std::move(it));
  // Items at or after the new one moved up, so their numbers in the order follow before the new
  // index goes in. Inserting at 0 into {0,1} gives {1,2}, then {0,1,2}, or {1,2,0} if iOrder asks
  // for position 2.
  for (int& i : s.order)
    if (i >= at) ++i;
  const int pos = (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, int(s.order.size())) : std::min(at, int(s.order.size()));
  s.order.insert(s.order.begin() + pos, at);
  Invalidate(h, s);
  return at;
}

LRESULT Delete(HWND h, State& s, int index) {
  if (!Valid(s, index)) return FALSE;
  s.items.erase(s.items.begin() + index);
  s.order.erase(std::find(s.order.begin(), s.order.end(), index));
  // Closes the gap in the numbering: deleting item 0 from order {2,0,1} leaves {2,1}, which
  // becomes {1,0}.
  for (int& i : s.order)
    if (i > index) --i;
  if (s.tracking == index || s.pressed == index) {
    // Cleared before the capture is released, so that WM_CAPTURECHANGED finds no drag or press to
    // finish for an item that is gone.
    s.tracking = s.pressed = -1;
    if (GetCapture() == h) ReleaseCapture();
  }
  s.hot = -1;
  Invalidate(h, s);
  return TRUE;
}

LRESULT GetItem(const State& s, int index, HDITEMW* out) {
  if (!Valid(s, index) || !out) return FALSE;
  const Item& it = s.items[std::size_t(index)];
  if (out->mask & HDI_WIDTH) out->cxy = it.cxy;
  if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
    // One place is kept for the terminator: with cchTextMax of 4, "Width" comes back as "Wid".
    const int n = std::min(it.text.GetLength(), out->cchTextMax - 1);
    std::copy_n(it.text.GetString(), n, out->pszText);
    out->pszText[n] = 0;
  }
  if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = it.lParam;
  if (out->mask & HDI_BITMAP) out->hbm = it.hbm;
  if (out->mask & HDI_IMAGE) out->iImage = it.iImage;
  if (out->mask & HDI_ORDER) out->iOrder = PositionOf(s, index);
  return TRUE;
}

// Changes an item as HDM_SETITEM does: the parent may refuse, and hears after.
LRESULT SetItem(HWND h, int index, const HDITEMW* in) {
  State* s = Get(h);
  if (!s || !Valid(*s, index) || !in) return FALSE;
  // The parent gets a copy, so it cannot write into the caller's structure. What it changes there
  // is ignored, since Apply reads the caller's own values.
  HDITEMW copy = *in;
  if (Notify(h, HDN_ITEMCHANGINGW, index, 0, &copy)) return FALSE;
  if (!(s = Get(h)) || !Valid(*s, index)) return FALSE;
  Apply(s->items[std::size_t(index)], *in);
  if (in->mask & HDI_ORDER) MoveInOrder(*s, index, in->iOrder);
  Invalidate(h, *s);
  // Filled afresh, as the parent may have written to the copy during HDN_ITEMCHANGINGW.
  copy = *in;
  Notify(h, HDN_ITEMCHANGEDW, index, 0, &copy);
  return TRUE;
}

// Goes through SetItem, so that a width changed by dragging also asks and informs the parent.
void SetWidth(HWND h, int index, int width) {
  HDITEMW it{};
  it.mask = HDI_WIDTH;
  it.cxy = std::max(0, width);
  SetItem(h, index, &it);
}

// ---- Painting -------------------------------------------------------------------------

void DrawBitmap(HDC dc, HBITMAP bmp, const RECT& area, int* used) {
  BITMAP bm{};
  if (!bmp || !GetObjectW(bmp, sizeof bm, &bm) || bm.bmWidth <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  const int w = std::min<int>(bm.bmWidth, area.right - area.left);
  const int ht = std::min<int>(bm.bmHeight, area.bottom - area.top);
  if (w > 0 && ht > 0)
    BitBlt(dc, area.left, area.top + (area.bottom - area.top - ht) / 2, w, ht, mem, 0, 0, SRCCOPY);
  // The bitmap is taken out of the memory DC before that is deleted, as a bitmap can be selected
  // into only one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
  *used = std::max(0, w);
}

void PaintItem(HWND h, HDC dc, const State& s, int index, const RECT& rc) {
  const Item& it = s.items[std::size_t(index)];
  if (rc.right <= rc.left) return;
  const bool down = index == s.pressed && s.pressedIn;
  // The parent draws the whole item, frame included. If there is no parent, the item keeps the
  // plain background from Paint.
  if (it.fmt & HDF_OWNERDRAW) {
    if (HWND parent = GetParent(h)) {
      DRAWITEMSTRUCT d{ODT_HEADER, UINT(GetDlgCtrlID(h)), UINT(index), ODA_DRAWENTIRE,
                       down ? UINT(ODS_SELECTED) : 0u, h, dc, rc, ULONG_PTR(it.lParam)};
      SendMessageW(parent, WM_DRAWITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
    }
    return;
  }
  RECT frame = rc;
  if (Style(h) & HDS_BUTTONS) DrawEdge(dc, &frame, down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
  else DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
  constexpr int kMargin = 6;
  RECT inner{rc.left + kMargin, rc.top + 2, rc.right - kMargin, rc.bottom - 2};
  if (down) OffsetRect(&inner, 1, 1);
  // Items up to 12 wide have no room between the margins and show only their edge. Leaving here,
  // ahead of SaveDC, needs no restore.
  if (inner.right <= inner.left) return;
  const int saved = SaveDC(dc);
  // Keeps images and text off the edge lines and out of neighbouring items; RestoreDC at the end
  // lifts the clip.
  IntersectClipRect(dc, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
  if ((it.fmt & HDF_IMAGE) && s.images && it.iImage >= 0 && it.iImage < ImageList_GetImageCount(s.images)) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    ImageList_Draw(s.images, it.iImage, dc, inner.left, inner.top + (inner.bottom - inner.top - cy) / 2,
                   ILD_TRANSPARENT);
    inner.left += cx + kMargin;
  }
  if ((it.fmt & HDF_BITMAP) && it.hbm && !(it.fmt & HDF_BITMAP_ON_RIGHT)) {
    int used = 0;
    DrawBitmap(dc, it.hbm, inner, &used);
    if (used) inner.left += used + kMargin;
  }
  const int sort = it.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  RECT text = inner;
  // Room for the sort triangle, which spans inner.right - 9 to inner.right - 1, so the text stops
  // 3 short of it.
  if (sort) text.right -= 12;
  // An item with neither bitmap nor image format shows its text even without HDF_STRING, so text
  // set with a format of 0 is visible.
  if ((it.fmt & HDF_STRING) || (!(it.fmt & (HDF_BITMAP | HDF_IMAGE)) && !it.text.IsEmpty())) {
    const int just = it.fmt & HDF_JUSTIFYMASK;
    const UINT align = just == HDF_RIGHT ? DT_RIGHT : just == HDF_CENTER ? DT_CENTER : DT_LEFT;
    DrawTextW(dc, it.text.GetString(), it.text.GetLength(), &text,
              align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  if ((it.fmt & HDF_BITMAP) && it.hbm && (it.fmt & HDF_BITMAP_ON_RIGHT)) {
    int used = 0;
    RECT r = inner;
    BITMAP bm{};
    // Right-aligns the bitmap; one wider than the item starts at the left margin and is cut on the
    // right.
    if (GetObjectW(it.hbm, sizeof bm, &bm)) r.left = std::max<LONG>(r.left, r.right - bm.bmWidth);
    DrawBitmap(dc, it.hbm, r, &used);
  }
  if (sort) {
    // A small triangle at the right: point up for ascending.
    const int cx = inner.right - 5, cy = (inner.top + inner.bottom) / 2;
    POINT tri[3];
    if (sort & HDF_SORTUP) tri[0] = {cx - 4, cy + 2}, tri[1] = {cx + 4, cy + 2}, tri[2] = {cx, cy - 2};
    else tri[0] = {cx - 4, cy - 2}, tri[1] = {cx + 4, cy - 2}, tri[2] = {cx, cy + 2};
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  }
  RestoreDC(dc, saved);
}

void Paint(HWND h, HDC dc) {
  State* s = Get(h);
  if (!s) return;
  RECT rc{};
  GetClientRect(h, &rc);
  // Covers the area right of the last item too, which is needed because WM_ERASEBKGND erases
  // nothing.
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int left = 0;
  for (int pos = 0; pos < Count(*s) && left < rc.right; ++pos) {
    const int i = s->order[std::size_t(pos)];
    const int w = std::max(0, s->items[std::size_t(i)].cxy);
    RECT ir{left, 0, left + w, rc.bottom};
    if (w > 0 && RectVisible(dc, &ir)) {
      PaintItem(h, dc, *s, i, ir);
      if (!(s = Get(h))) return;  // an owner-drawing parent destroyed us
    }
    left += w;
  }
  SelectObject(dc, oldFont);
}

// ---- Mouse ----------------------------------------------------------------------------

void EndTracking(HWND h, State* s) {
  const int k = s->tracking;
  // Cleared before ReleaseCapture: the WM_CAPTURECHANGED that follows would otherwise enter here
  // again and send HDN_ENDTRACKW twice.
  s->tracking = -1;
  if (GetCapture() == h) ReleaseCapture();
  if (k >= 0 && (s = Get(h)) && Valid(*s, k)) {
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    it.cxy = s->items[std::size_t(k)].cxy;
    Notify(h, HDN_ENDTRACKW, k, 0, &it);
  }
}

// Starts either a divider drag or a button press; Move and Release carry on from the state set
// here.
void Press(HWND h, POINT p, bool dbl) {
  State* s = Get(h);
  HDHITTESTINFO ht{p, 0, -1};
  const int k = HitTest(h, *s, &ht);
  if (k < 0) return;
  if (ht.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (dbl) {
      Notify(h, HDN_DIVIDERDBLCLICKW, k, 0, nullptr);
      return;
    }
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    it.cxy = s->items[std::size_t(k)].cxy;
    if (Notify(h, HDN_BEGINTRACKW, k, 0, &it)) return;  // refused
    if (!(s = Get(h)) || !Valid(*s, k)) return;
    s->tracking = k;
    s->trackStartX = p.x;
    // Read after HDN_BEGINTRACKW, so a width the parent set while handling it is the one the drag
    // starts from.
    s->trackStartW = s->items[std::size_t(k)].cxy;
    // With the capture, moves and the button release still arrive when the pointer leaves the
    // narrow header.
    SetCapture(h);
    return;
  }
  // A double-click on an item goes on to the press below, because WM_LBUTTONDBLCLK takes the place
  // of the second WM_LBUTTONDOWN.
  if (dbl) {
    Notify(h, HDN_ITEMDBLCLICKW, k, 0, nullptr);
    if (!(s = Get(h)) || !Valid(*s, k)) return;
  }
  // Without HDS_BUTTONS nothing is pressed, and so Release sends no HDN_ITEMCLICKW.
  if (Style(h) & HDS_BUTTONS) {
    s->pressed = k;
    s->pressedIn = true;
    SetCapture(h);
    Invalidate(h, *s);
  }
}

void Move(HWND h, POINT p) {
  State* s = Get(h);
  // TrackMouseEvent reports one leave per request; WM_MOUSELEAVE clears the flag so that the next
  // move asks again.
  if (!s->leaveTracked) {
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
    s->leaveTracked = TrackMouseEvent(&t) != FALSE;
  }
  if (s->tracking >= 0) {
    const int k = s->tracking;
    // A drag begun at x = 100 on a width of 80 gives 110 at x = 130; at x = 10 the sum is -10,
    // held at 0.
    const int w = std::max(0, s->trackStartW + p.x - s->trackStartX);
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    it.cxy = w;
    // A nonzero answer ends the drag, and the item keeps the last width applied.
    if (Notify(h, HDN_TRACKW, k, 0, &it)) {
      if ((s = Get(h))) EndTracking(h, s);
      return;
    }
    if ((s = Get(h)) && Valid(*s, k) && s->items[std::size_t(k)].cxy != w) SetWidth(h, k, w);
    return;
  }
  HDHITTESTINFO ht{p, 0, -1};
  const int k = HitTest(h, *s, &ht);
  if (s->pressed >= 0) {
    // The item's own divider does not count as being over it, so the button comes up there as
    // well.
    const bool in = k == s->pressed && (ht.flags & HHT_ONHEADER);
    if (in != s->pressedIn) {
      s->pressedIn = in;
      Invalidate(h, *s);
    }
  }
  const int hot = (ht.flags & HHT_ONHEADER) ? k : -1;
  if (hot != s->hot) {
    s->hot = hot;
    if (Style(h) & HDS_HOTTRACK) Invalidate(h, *s);
  }
}

void Release(HWND h, POINT p) {
  State* s = Get(h);
  if (s->tracking >= 0) {
    EndTracking(h, s);
    return;
  }
  if (s->pressed >= 0) {
    const int k = s->pressed;
    // Cleared before the capture goes, for the same reason as in EndTracking.
    s->pressed = -1;
    if (GetCapture() == h) ReleaseCapture();
    if (!(s = Get(h))) return;
    Invalidate(h, *s);
    HDHITTESTINFO ht{p, 0, -1};
    // A click counts only when the button is released over the body of the item that was pressed.
    if (HitTest(h, *s, &ht) == k && (ht.flags & HHT_ONHEADER)) Notify(h, HDN_ITEMCLICKW, k, 0, nullptr);
  }
}

// StateLifetime comes first, as it makes and frees the state used below. Messages that arrive
// while there is no state get the default handling.
LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC in wParam belongs to the sender, so BeginPaint and EndPaint are both skipped for it.
      HDC dc = wp ? reinterpret_cast<HDC>(wp) : BeginPaint(h, &ps);
      if (dc && s->redraw) Paint(h, dc);
      if (!wp) EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(h, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) Invalidate(h, *s);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW:
      s->redraw = wp != 0;
      // Repaints everything, because changes made while redraw was off invalidated nothing.
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SIZE: Invalidate(h, *s); return 0;
    case WM_SETCURSOR: {
      POINT p{};
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      HDHITTESTINFO ht{p, 0, -1};
      // The sizing cursor stays for the whole drag, even when the pointer runs ahead of the
      // divider.
      if (s->tracking >= 0 || (HitTest(h, *s, &ht) >= 0 && (ht.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)))) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      Move(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_LBUTTONUP:
      Release(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_MOUSELEAVE:
      s->leaveTracked = false;
      if (s->hot >= 0) {
        s->hot = -1;
        if (Style(h) & HDS_HOTTRACK) Invalidate(h, *s);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The capture went to another window or to none: a drag ends with its current width, a press
      // is dropped without a click.
      if (reinterpret_cast<HWND>(lp) != h) {
        if (s->tracking >= 0) EndTracking(h, s);
        else if (s->pressed >= 0) {
          s->pressed = -1;
          Invalidate(h, *s);
        }
      }
      return 0;

    case HDM_GETITEMCOUNT: return Count(*s);
    case HDM_INSERTITEMW: return Insert(h, *s, int(wp), reinterpret_cast<const HDITEMW*>(lp));
    case HDM_DELETEITEM: return Delete(h, *s, int(wp));
    case HDM_GETITEMW: return GetItem(*s, int(wp), reinterpret_cast<HDITEMW*>(lp));
    case HDM_SETITEMW: return SetItem(h, int(wp), reinterpret_cast<const HDITEMW*>(lp));
    case HDM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lp);
      if (!out || !Valid(*s, int(wp))) return FALSE;
      *out = ItemRect(h, *s, int(wp));
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* ht = reinterpret_cast<HDHITTESTINFO*>(lp);
      return ht ? HitTest(h, *s, ht) : -1;
    }
    // Only works out the position and leaves moving the window to the caller. A text height of 13
    // gives 20, and images 24 high raise that to 28; a hidden header takes 0.
    case HDM_LAYOUT: {
      auto* l = reinterpret_cast<HDLAYOUT*>(lp);
      if (!l || !l->prc || !l->pwpos) return FALSE;
      int height = 0;
      if (!(Style(h) & HDS_HIDDEN)) {
        height = TextHeight(s->font) + 7;
        int cx = 0, cy = 0;
        if (s->images && ImageList_GetIconSize(s->images, &cx, &cy)) height = std::max(height, cy + 4);
      }
      *l->pwpos = WINDOWPOS{h, nullptr, l->prc->left, l->prc->top, l->prc->right - l->prc->left, height,
                            SWP_NOZORDER | SWP_NOACTIVATE};
      // Done after WINDOWPOS has taken the old top; what remains in the rectangle is the space
      // below the header.
      l->prc->top += height;
      return TRUE;
    }
    // Hands the previous list back to the caller and destroys neither.
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lp);
      Invalidate(h, *s);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX: return (int(wp) >= 0 && int(wp) < Count(*s)) ? s->order[wp] : -1;
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lp);
      if (!out || int(wp) != Count(*s)) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lp);
      if (!in || int(wp) != Count(*s)) return FALSE;
      std::vector<int> next(in, in + wp), sorted = next;
      // Sorting a copy tests for a permutation: {2,0,1} sorts to 0,1,2 and passes, while {0,0,2}
      // fails at place 1. The present order stays untouched on failure.
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < Count(*s); ++i)
        if (sorted[std::size_t(i)] != i) return FALSE;  // not a permutation
      s->order = std::move(next);
      Invalidate(h, *s);
      return TRUE;
    }
    case HDM_SETHOTDIVIDER: return -1;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {
// CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK, which Press needs for the
// double-click notifications.
bool RegisterHeaderClass() { return RegisterControlClass(WC_HEADERW, HeaderProc, CS_DBLCLKS); }
}  // namespace platform::controls

namespace {
// Registers the class during static initialisation; a later call finds it present and just returns
// true.
const bool g_registered = platform::controls::RegisterHeaderClass();
}
