// The paint cycle: update regions, visible regions, BeginPaint/EndPaint,
// window DCs, RedrawWindow, scrolling and window regions.
//
// Child windows have no pixels of their own: every top-level window keeps
// one ARGB32 surface for the whole window, and a DC for any window of it is
// a surface DC on that surface, clipped to what the window may touch.
//
// Index:
//   DCs and retired surfaces
//   Regions
//   The child index
//   Update regions
//   DCs and erasing
//   Keeping the child index
//   Visible regions
//   Invalidation and paint order
//   Surfaces
//   RedrawWindow and the update calls
//   BeginPaint, EndPaint and DCs
//   Scrolling
//   Window regions
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/paint/surface.h"
#include "platform/window/state.h"

using namespace platform;
using namespace platform::window;

// ---- DCs and retired surfaces ---------------------------------------------------------

namespace platform::window {
namespace {

// One entry per open DC, holding what ReleaseDC needs once the DC itself is gone: which surface
// was drawn on and which part of the top-level window to present. Screen DCs have null windows and
// an empty dirty rectangle, so releasing one presents nothing.
struct DCEntry {
  HWND hwnd = nullptr;
  HWND top = nullptr;
  // Not an owning reference, but while an entry names a surface, SurfaceInUse reports it and
  // Retire puts off destroying it.
  cairo_surface_t* surface = nullptr;
  // The bounds of the visible region when the DC was made. It is an upper limit on what can have
  // changed, not a record of what was drawn.
  RECT dirty{};  // top-level window coordinates
};

// Allocated on the heap and not deleted, so no static destructor can take the table away from code
// still running at exit. The same goes for Retired below.
std::map<HDC, DCEntry>& DCs() {
  static auto* m = new std::map<HDC, DCEntry>;
  return *m;
}
std::vector<cairo_surface_t*>& Retired() {
  static auto* v = new std::vector<cairo_surface_t*>;
  return *v;
}

// Walks the whole DC table, which is cheap as long as few DCs are open at once.
bool SurfaceInUse(cairo_surface_t* s) {
  for (auto& [dc, e] : DCs())
    if (e.surface == s) return true;
  return false;
}

// Gives up a surface its owner is replacing or dropping. With no open DC on it, it is destroyed at
// once; otherwise it is parked until FreeRetired finds its last DC released. The caller must
// overwrite its own pointer, because the surface may be gone on return.
void Retire(cairo_surface_t* s) {
  if (!s) return;
  if (SurfaceInUse(s)) Retired().push_back(s);
  else cairo_surface_destroy(s);
}

// ReleaseDC runs this after taking its entry out of the table; with the entry still there, the
// surface would count as in use and stay parked.
void FreeRetired() {
  auto& v = Retired();
  for (auto it = v.begin(); it != v.end();) {
    if (!SurfaceInUse(*it)) {
      cairo_surface_destroy(*it);
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- Regions --------------------------------------------------------------------------

cairo_region_t* RectRegion(const RECT& r) {
  // An inverted rectangle becomes an empty region, not one of negative size: left 10 and right 5
  // give a width of 0.
  cairo_rectangle_int_t c{r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top))};
  return cairo_region_create_rectangle(&c);
}

// Window coordinates have their origin at the window's own top-left corner, frame included. A rect
// of {100, 50, 300, 200} gives {0, 0, 200, 150}. The client member is in these same coordinates,
// so its left and top are the frame's thickness.
RECT WholeRect(const Record* r) { return RECT{0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top}; }

RECT Bounds(const cairo_region_t* g) {
  cairo_rectangle_int_t e;
  cairo_region_get_extents(g, &e);
  return RECT{e.x, e.y, e.x + e.width, e.y + e.height};
}

// A null region counts as empty.
int RegionType(const cairo_region_t* g) {
  int n = g ? cairo_region_num_rectangles(g) : 0;
  return n == 0 ? 1 : (n == 1 ? 2 : 3);  // NULLREGION, SIMPLEREGION, COMPLEXREGION
}

// The area a window covers on its parent, in coordinates offset by `at`.
cairo_region_t* ShapeAt(Record* k, POINT at) {
  cairo_region_t* g = RectRegion(WholeRect(k));
  // The window region is relative to the window's own corner, so it has to be applied before the
  // translation. The caller destroys the result.
  if (k->windowRgn) {
    if (const cairo_region_t* w = platform::paint::RegionData(k->windowRgn)) cairo_region_intersect(g, w);
  }
  cairo_region_translate(g, at.x, at.y);
  return g;
}

// ---- The child index ------------------------------------------------------------------

// Parents with fewer children than this are walked child by child.
constexpr std::size_t kIndexFrom = 48;
// A child covering more cells than this is kept on the index's wide list.
constexpr long long kMaxCellsPerChild = 16;
// Gaps between sibling order keys, so an insertion rarely renumbers.
constexpr long long kKeyStep = 1LL << 20;

// Finds the inclusive range of cells a rectangle touches, clamped to the grid. Children and
// queries are clamped alike, so a child that has moved outside the grid sits in a border cell,
// where a query out there also looks. With x0 = 0, cell = 100 and 4 columns, left 250 and right
// 301 give columns 2 to 3, while left 900 gives column 3.
void CellRange(const ChildIndex& x, const RECT& rc, int& c0, int& c1, int& r0, int& r1) {
  auto clampTo = [](long long v, int n) { return int(std::clamp<long long>(v, 0, n - 1)); };
  auto cellOf = [&](long long v, int origin) {
    long long d = v - origin;
    return d >= 0 ? d / x.cell : -1;  // everything left of or above the grid goes in its first cells
  };
  c0 = clampTo(cellOf(rc.left, x.x0), x.cols);
  // The right edge is exclusive, so the last pixel counts: right 300 with cells of 100 ends in
  // column 2, not 3.
  c1 = clampTo(cellOf((long long)rc.right - 1, x.x0), x.cols);
  r0 = clampTo(cellOf(rc.top, x.y0), x.rows);
  r1 = clampTo(cellOf((long long)rc.bottom - 1, x.y0), x.rows);
}

// Files a child under its present rectangle and records on it where it went. The child must not be
// in the index already, or it would be listed twice.
void IndexAdd(ChildIndex& x, Record* k) {
  const RECT& rc = k->rect;
  // Set even for an empty child that goes on no list, so that ChildGeometryChanged files it
  // properly once it gets a size.
  k->inIndex = true;
  k->wideInIndex = false;
  // An end of -1 lies below any start CellRange gives, so IndexRemove's loops touch no cell for a
  // child filed nowhere.
  k->cellC1 = k->cellR1 = -1;
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;  // touches nothing
  int c0, c1, r0, r1;
  CellRange(x, rc, c0, c1, r0, r1);
  // A range of 4 by 4 cells is 16 and stays in the cells; 5 by 4 is 20 and goes on the wide list.
  // This bounds the cost of moving a large child, at the price of offering it to each query.
  if ((long long)(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerChild) {
    k->wideInIndex = true;
    x.wide.push_back(k);
    return;
  }
  k->cellC0 = c0; k->cellC1 = c1; k->cellR0 = r0; k->cellR1 = r1;
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) x.cells[std::size_t(row) * std::size_t(x.cols) + std::size_t(col)].push_back(k);
}

// Works from the place IndexAdd recorded, not from the child's rectangle, which may have changed
// by now.
void IndexRemove(ChildIndex& x, Record* k) {
  if (!k->inIndex) return;
  k->inIndex = false;
  // The last entry fills the hole, so removal shifts nothing. That disturbs the order in the list,
  // which is harmless because ChildrenNear sorts what it collects.
  auto drop = [k](std::vector<Record*>& v) {
    auto it = std::find(v.begin(), v.end(), k);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
  };
  if (k->wideInIndex) {
    drop(x.wide);
    return;
  }
  for (int row = k->cellR0; row <= k->cellR1; ++row)
    for (int col = k->cellC0; col <= k->cellC1; ++col)
      drop(x.cells[std::size_t(row) * std::size_t(x.cols) + std::size_t(col)]);
}

// Lays a grid over the bounding box of the non-empty children and files the children in it. For
// 100 children of 40 by 20 the average area is 800, so the cell side starts at 28, the whole part
// of its root. It then doubles until the grid has at most 4 * 100 + 64 = 464 cells, which keeps a
// few widely scattered children from making a huge grid.
void BuildIndex(Record* p) {
  ChildIndex& x = p->childIndex;
  const auto& kids = p->childRecords;
  const std::size_t n = kids.size();
  long long l = LLONG_MAX, t = LLONG_MAX, r = LLONG_MIN, b = LLONG_MIN, area = 0;
  for (Record* k : kids) {
    const RECT& rc = k->rect;
    if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
    l = std::min<long long>(l, rc.left); t = std::min<long long>(t, rc.top);
    r = std::max<long long>(r, rc.right); b = std::max<long long>(b, rc.bottom);
    // The cap of 2^40 per child keeps one giant from dominating the average and the sum within
    // range for millions of children.
    area += std::min<long long>((long long)(rc.right - rc.left) * (rc.bottom - rc.top), 1LL << 40);
  }
  // With no child of any size the bounds are still inverted; a box of one pixel gives a valid grid
  // of a single cell.
  if (l >= r || t >= b) { l = t = 0; r = b = 1; }
  // Cells about the size of an average child, a few per child at most.
  long long cell = std::max<long long>(8, (long long)std::sqrt(double(std::max<long long>(1, area / (long long)std::max<std::size_t>(n, 1)))));
  while (((r - l) / cell + 1) * ((b - t) / cell + 1) > (long long)(4 * n + 64)) cell *= 2;
  x = ChildIndex{};
  x.built = true;
  x.builtFor = n;
  x.x0 = int(l);
  x.y0 = int(t);
  x.cell = int(std::min<long long>(cell, 1 << 30));
  // Rounded up, so that a partial cell at the edge has its own column: a width of 250 with cells
  // of 100 gives 3.
  x.cols = int(std::max<long long>(1, (r - l + cell - 1) / cell));
  x.rows = int(std::max<long long>(1, (b - t + cell - 1) / cell));
  x.cells.resize(std::size_t(x.cols) * std::size_t(x.rows));
  for (Record* k : kids) IndexAdd(x, k);
}

bool UsesIndex(const Record* p) { return p->childRecords.size() >= kIndexFrom; }

// The index is built on the first query, not when children are linked, so a parent that is never
// queried doesn't pay for it. One built for 100 children is rebuilt above 216 or below 42.
void EnsureIndex(Record* p) {
  ChildIndex& x = p->childIndex;
  // Rebuilt when the children have doubled or halved: the cells keep a size
  // to suit them, at a cost spread over as many changes.
  const std::size_t n = p->childRecords.size();
  if (!x.built || n > 2 * x.builtFor + 16 || 2 * n + 16 < x.builtFor) BuildIndex(p);
}

// p's children above `below` (all when null) whose rectangles may meet the
// box [l, r) x [t, b) in p's client coordinates, top first.
void ChildrenNear(Record* p, long long l, long long t, long long r, long long b, const Record* below,
                  std::vector<Record*>& out) {
  out.clear();
  EnsureIndex(p);
  ChildIndex& x = p->childIndex;
  if (++x.query == 0) {
    for (Record* k : p->childRecords) k->seenQuery = 0;
    x.query = 1;
  }
  // A child spanning several cells turns up in each of them, and the query stamp lets it through
  // once. Smaller order keys are nearer the top, so the second test drops `below` itself and the
  // siblings under it.
  auto take = [&](Record* k) {
    if (k->seenQuery == x.query || (below && k->zKey >= below->zKey)) return;
    k->seenQuery = x.query;
    out.push_back(k);
  };
  // Wide children are handed out without looking at the box, and a cell may hold children that
  // miss it, so callers must still test the rectangles themselves.
  for (Record* k : x.wide) take(k);
  if (l < r && t < b) {
    // Callers add and subtract origins in 64 bits; the box is brought back into the range of a
    // RECT here so that the conversion can't wrap.
    RECT q{LONG(std::clamp<long long>(l, INT_MIN, INT_MAX)), LONG(std::clamp<long long>(t, INT_MIN, INT_MAX)),
           LONG(std::clamp<long long>(r, INT_MIN, INT_MAX)), LONG(std::clamp<long long>(b, INT_MIN, INT_MAX))};
    int c0, c1, r0, r1;
    CellRange(x, q, c0, c1, r0, r1);
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col)
        for (Record* k : x.cells[std::size_t(row) * std::size_t(x.cols) + std::size_t(col)]) take(k);
  }
  // Cells and the wide list keep no order, so the stacking order is restored from the keys.
  std::sort(out.begin(), out.end(), [](const Record* a, const Record* b) { return a->zKey < b->zKey; });
}

// ---- Update regions -------------------------------------------------------------------

// Subtracts from g the shapes of p's visible children above `below` (all
// when null), each placed at `base` plus its own position. Plain rectangles that miss g are skipped and the rest go in one
// region, so a parent with thousands of children costs one subtraction, and
// with the index only the children near g are looked at.
void SubtractWindows(cairo_region_t* g, Record* p, const Record* below, POINT base) {
  if (cairo_region_is_empty(g)) return;
  const std::vector<Record*>& list = p->childRecords;
  cairo_rectangle_int_t ext;
  // Taken once for the whole walk. Since g can only shrink, these extents go on covering it and a
  // rectangle that misses them misses g.
  cairo_region_get_extents(g, &ext);
  std::vector<cairo_rectangle_int_t> rects;
  auto visit = [&](Record* k) {
    if (!(k->style & WS_VISIBLE)) return;
    // A window region lies within the window's rectangle, so a rectangle
    // that misses g settles it; that test comes first as the cheapest.
    POINT at{base.x + k->rect.left, base.y + k->rect.top};
    cairo_rectangle_int_t rc{at.x, at.y, k->rect.right - k->rect.left, k->rect.bottom - k->rect.top};
    if (rc.width <= 0 || rc.height <= 0 || rc.x >= ext.x + ext.width || rc.y >= ext.y + ext.height ||
        rc.x + rc.width <= ext.x || rc.y + rc.height <= ext.y || k->destroyed)
      return;
    // A shaped window can't be added to the list of plain rectangles, so it is subtracted by
    // itself straight away.
    if (k->windowRgn) {
      cairo_region_t* shape = ShapeAt(k, at);
      cairo_region_subtract(g, shape);
      cairo_region_destroy(shape);
      return;
    }
    rects.push_back(rc);
  };
  if (UsesIndex(p)) {
    std::vector<Record*> near;
    // Moves g's extents from the coordinates of `base` into p's client coordinates, which the
    // children's rectangles use.
    ChildrenNear(p, (long long)ext.x - base.x, (long long)ext.y - base.y, (long long)ext.x + ext.width - base.x,
                 (long long)ext.y + ext.height - base.y, below, near);
    for (Record* k : near) visit(k);
  } else {
    for (Record* k : list) {
      if (k == below) break;
      visit(k);
    }
  }
  if (rects.empty()) return;
  // The rectangles may overlap; building the region merges them.
  cairo_region_t* all = cairo_region_create_rectangles(rects.data(), int(rects.size()));
  cairo_region_subtract(g, all);
  cairo_region_destroy(all);
}

// How an invalidation or validation treats child windows. Default leaves it to the window's
// WS_CLIPCHILDREN style: a window that clips its children keeps its update to itself.
enum class Kids { Default, All, None };

bool IncludeKids(Record* r, Kids mode) {
  return mode == Kids::All || (mode == Kids::Default && !(r->style & WS_CLIPCHILDREN));
}

// Adds `area` (window coordinates) to the window's update region.
void AddUpdate(Record* r, const cairo_region_t* area, bool erase, bool frame) {
  cairo_region_t* a = cairo_region_copy(area);
  // Without `frame` nothing outside the client area gets in, so no WM_NCPAINT can become due.
  cairo_region_t* bound = RectRegion(frame ? WholeRect(r) : r->client);
  cairo_region_intersect(a, bound);
  cairo_region_destroy(bound);
  if (!cairo_region_is_empty(a)) {
    // A null update region means nothing is invalid; it is created on first need.
    if (!r->update) r->update = cairo_region_create();
    cairo_region_union(r->update, a);
    // Whatever part falls outside the client area is frame, which is painted through WM_NCPAINT
    // and not WM_PAINT.
    cairo_region_t* nc = cairo_region_copy(a);
    cairo_region_t* client = RectRegion(r->client);
    cairo_region_subtract(nc, client);
    if (!cairo_region_is_empty(nc)) r->framePending = true;
    cairo_region_destroy(nc);
    cairo_region_destroy(client);
    // Sticky: a later invalidation without erase doesn't cancel an erase still owed.
    if (erase) r->erasePending = true;
    // NextToPaint descends through the owing lists, so a child with an update region but no place
    // on them would get no WM_PAINT from it.
    MarkOwing(r);
  }
  cairo_region_destroy(a);
}

// Takes the area in r's window coordinates and carries it down the tree. Hidden windows stop it,
// along with what lies below them.
void Invalidate(Record* r, const cairo_region_t* area, bool erase, bool frame, Kids mode) {
  if (!IsWindowVisible(r->hwnd)) return;
  AddUpdate(r, area, erase, frame);
  if (!IncludeKids(r, mode)) return;
  // Children live in the client area, so the part of the area over the frame doesn't concern them.
  cairo_region_t* inClient = cairo_region_copy(area);
  cairo_region_t* c = RectRegion(r->client);
  cairo_region_intersect(inClient, c);
  cairo_region_destroy(c);
  if (cairo_region_is_empty(inClient)) {
    cairo_region_destroy(inClient);
    return;
  }
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(inClient, &ext);
  // Nothing here calls into a window, so the child list stays as it is.
  auto visit = [&](Record* k) {
    // A child wholly outside the area has nothing to add.
    const int kx = r->client.left + k->rect.left, ky = r->client.top + k->rect.top;
    if (kx >= ext.x + ext.width || ky >= ext.y + ext.height || kx + (k->rect.right - k->rect.left) <= ext.x ||
        ky + (k->rect.bottom - k->rect.top) <= ext.y || k->destroyed)
      return;
    cairo_region_t* sub = cairo_region_copy(inClient);
    // From r's window coordinates to the child's: with the client area starting at 8 and the child
    // at 20, x = 50 becomes 22. The child is then called with frame set, because its whole window
    // lies on r's client area.
    cairo_region_translate(sub, -(r->client.left + k->rect.left), -(r->client.top + k->rect.top));
    if (!cairo_region_is_empty(sub)) Invalidate(k, sub, erase, true, mode);
    cairo_region_destroy(sub);
  };
  if (UsesIndex(r)) {
    std::vector<Record*> near;
    ChildrenNear(r, (long long)ext.x - r->client.left, (long long)ext.y - r->client.top,
                 (long long)ext.x + ext.width - r->client.left, (long long)ext.y + ext.height - r->client.top,
                 nullptr, near);
    for (Record* k : near) visit(k);
  } else {
    for (Record* k : r->childRecords) visit(k);
  }
  cairo_region_destroy(inClient);
}

// The counterpart of Invalidate, in the same coordinates. An update region that runs empty is
// freed and takes the pending erase with it. A pending frame or internal paint stays; RedrawLocal
// clears those when its flags ask for it.
void Validate(Record* r, const cairo_region_t* area, Kids mode) {
  if (r->update) {
    cairo_region_subtract(r->update, area);
    if (cairo_region_is_empty(r->update)) {
      cairo_region_destroy(r->update);
      r->update = nullptr;
      r->erasePending = false;
    }
  }
  if (!IncludeKids(r, mode)) return;
  for (Record* k : r->childRecords) {
    if (k->destroyed) continue;
    cairo_region_t* sub = cairo_region_copy(area);
    cairo_region_translate(sub, -(r->client.left + k->rect.left), -(r->client.top + k->rect.top));
    Validate(k, sub, mode);
    cairo_region_destroy(sub);
  }
}

// The part of the update region WM_PAINT deals with, in window coordinates. The result is a new
// region the caller destroys, and it is empty, not null, when nothing is due.
cairo_region_t* ClientUpdate(Record* r) {
  cairo_region_t* g = RectRegion(r->client);
  if (r->update) cairo_region_intersect(g, r->update);
  else cairo_region_subtract(g, g);
  return g;
}

// ---- DCs and erasing ------------------------------------------------------------------

HDC MakeDC(Record* r, bool whole, const cairo_region_t* extraClipTop, bool clipChildren, bool clipSiblings) {
  // The path by which a window's DC is made. The DC draws on the top-level window's surface, with
  // its origin moved to the window and its clip set to the visible region. extraClipTop is in
  // top-level coordinates and stays the caller's.
  HWND top = nullptr;
  POINT o = WindowOriginOnTop(r->hwnd, &top);
  Record* t = Find(top);
  if (!t) return nullptr;
  // The size must be right before the DC is made, because an open DC stays on the surface it was
  // given.
  EnsureSurface(t);
  cairo_region_t* vis = VisibleRegion(r, whole, clipChildren, clipSiblings);
  if (extraClipTop) cairo_region_intersect(vis, extraClipTop);
  // A whole-window DC has (0, 0) at the frame's corner, a client DC at the corner of the client
  // area.
  POINT origin = whole ? o : POINT{o.x + r->client.left, o.y + r->client.top};
  HDC dc = platform::paint::CreateSurfaceDC(t->surface, origin, vis, r->hwnd);
  if (dc) {
    // From here on the entry keeps the surface alive if the window is resized while the DC is
    // open.
    std::lock_guard lock(WindowLock());
    DCs()[dc] = DCEntry{r->hwnd, top, t->surface, Bounds(vis)};
  }
  cairo_region_destroy(vis);
  return dc;
}

// Erases the invalid client area without validating it, so WM_PAINT still follows. BeginPaint then
// finds no erase pending and doesn't send a second one.
void EraseNow(Record* r) {
  if (!r->erasePending) return;
  // Cleared before the call, so that an erase requested by the handler is kept and not lost
  // afterwards.
  r->erasePending = false;
  cairo_region_t* u = ClientUpdate(r);
  if (!cairo_region_is_empty(u)) {
    POINT o = WindowOriginOnTop(r->hwnd);
    cairo_region_translate(u, o.x, o.y);
    HDC dc = MakeDC(r, false, u, (r->style & WS_CLIPCHILDREN) != 0, (r->style & WS_CLIPSIBLINGS) != 0);
    // The handler may destroy the window, so the handle is read beforehand and r isn't used after
    // the call.
    HWND h = r->hwnd;
    if (dc) {
      CallProc(r, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(h, dc);
    }
  }
  cairo_region_destroy(u);
}

// The callback may run window code that destroys windows or changes the child list. The walk
// therefore goes by a copy of the child handles and looks each record up again before using it.
void ForEachInTree(HWND h, bool kids, const std::function<void(Record*)>& fn) {
  Record* r = Find(h);
  if (!r) return;
  fn(r);
  if (!kids || !(r = Find(h))) return;
  auto c = r->children;
  for (auto it = c.rbegin(); it != c.rend(); ++it) ForEachInTree(*it, kids, fn);
}

// One surface serves the screen DCs and is remade when the screen changes size. The old one goes
// through Retire, so a DC still open on it can go on drawing.
cairo_surface_t* ScreenSurface() {
  static cairo_surface_t* s = nullptr;
  SIZE sz = backend::Current().ScreenSize();
  if (!s || cairo_image_surface_get_width(s) != sz.cx || cairo_image_surface_get_height(s) != sz.cy) {
    Retire(s);
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<int>(1, sz.cx), std::max<int>(1, sz.cy));
  }
  return s;
}

// Client coordinates of `r` → window coordinates.
cairo_region_t* ClientToWindowRegion(Record* r, const cairo_region_t* g) {
  cairo_region_t* c = cairo_region_copy(g);
  cairo_region_translate(c, r->client.left, r->client.top);
  return c;
}

void RedrawLocal(HWND hwnd, const cairo_region_t* clientArea, UINT flags);

}  // namespace

// ---- Keeping the child index ----------------------------------------------------------

void ChildGeometryChanged(Record* child) {
  // To be called once the child's rectangle has changed. A child not in the index is left alone:
  // BuildIndex will read its current rectangle.
  if (!child->parent || !child->inIndex) return;
  if (Record* p = Handles::Get<Record>(child->parent, HandleKind::Window)) {
    IndexRemove(p->childIndex, child);
    IndexAdd(p->childIndex, child);
  }
}

// Gives candidates, not exact hits: a parent with few children returns them unfiltered, hidden
// ones and ones outside the box included.
void ChildrenMeeting(Record* p, const RECT& box, std::vector<Record*>& out) {
  if (UsesIndex(p)) {
    ChildrenNear(p, box.left, box.top, box.right, box.bottom, nullptr, out);
    return;
  }
  out.assign(p->childRecords.begin(), p->childRecords.end());
}

void IndexChildLinked(Record* p, Record* k, std::size_t i) {
  // An order key between the neighbours', renumbering the siblings only
  // when no gap is left.
  const auto& kids = p->childRecords;
  // The child must already stand at position i of its parent's list, because its key comes from
  // the neighbours there.
  if (i >= kids.size() || kids[i] != k) return;
  const bool hasAbove = i > 0, hasBelow = i + 1 < kids.size();
  if (!hasAbove && !hasBelow) k->zKey = 0;
  else if (!hasAbove) k->zKey = kids[1]->zKey - kKeyStep;
  else if (!hasBelow) k->zKey = kids[i - 1]->zKey + kKeyStep;
  else {
    // Between keys 0 and 1048576 the child gets 524288. Between 7 and 8 nothing fits, so the
    // siblings are numbered afresh at even steps. The index files by rectangle and not by key, so
    // renumbering leaves it valid.
    long long a = kids[i - 1]->zKey, b = kids[i + 1]->zKey;
    if (b - a >= 2) {
      k->zKey = a + (b - a) / 2;
    } else {
      for (std::size_t j = 0; j < kids.size(); ++j) kids[j]->zKey = (long long)j * kKeyStep;
    }
  }
  // An index that isn't built yet will pick the child up from the list.
  if (p->childIndex.built) IndexAdd(p->childIndex, k);
  // Must be set before MarkOwing, which gives up at an unlinked child. Paint that fell due before
  // the child was linked is passed up to the parent now.
  k->zLinked = true;
  if (Owed(k) || !k->owingKids.empty()) MarkOwing(k);
}

void IndexChildUnlinked(Record* p, Record* k) {
  if (p->childIndex.built) IndexRemove(p->childIndex, k);
  k->inIndex = false;
  // The owing list holds plain pointers, so an entry left behind could outlive its record.
  if (k->inOwingKids) {
    auto& v = p->owingKids;
    v.erase(std::remove(v.begin(), v.end(), k), v.end());
    k->inOwingKids = false;
  }
}

// ---- Visible regions ------------------------------------------------------------------

cairo_region_t* VisibleRegion(Record* r, bool whole, bool clipChildren, bool clipSiblings) {
  // Works out what the window may draw on, in top-level coordinates; the caller destroys the
  // result. It starts from the window's own rectangle and cuts away on the way up through the
  // parents.
  POINT o = WindowOriginOnTop(r->hwnd);
  cairo_region_t* g = RectRegion(whole ? WholeRect(r) : r->client);
  cairo_region_translate(g, o.x, o.y);
  if (!IsWindowVisible(r->hwnd)) {
    cairo_region_subtract(g, g);
    return g;
  }
  if (r->windowRgn) {
    cairo_region_t* s = ShapeAt(r, o);
    cairo_region_intersect(g, s);
    cairo_region_destroy(s);
  }
  Record* c = r;
  POINT co = o;
  while (c->parent) {
    Record* p = Find(c->parent);
    if (!p) break;
    // Steps from a child's origin to its parent's. With the child's origin at (60, 80), its
    // position at (20, 30) and the parent's client offset at (8, 31), the parent's origin is (32,
    // 19).
    POINT po{co.x - c->rect.left - p->client.left, co.y - c->rect.top - p->client.top};
    RECT pc = p->client;
    OffsetRect(&pc, po.x, po.y);
    cairo_region_t* pr = RectRegion(pc);
    cairo_region_intersect(g, pr);
    cairo_region_destroy(pr);
    if (p->windowRgn) {
      cairo_region_t* s = ShapeAt(p, po);
      cairo_region_intersect(g, s);
      cairo_region_destroy(s);
    }
    // The caller decides about siblings for the window itself; for its ancestors their own style
    // does.
    bool sib = (c == r) ? clipSiblings : (c->style & WS_CLIPSIBLINGS) != 0;
    if (sib) {
      // Only the siblings above: the list runs from the top down to c.
      SubtractWindows(g, p, c, POINT{po.x + p->client.left, po.y + p->client.top});
    }
    c = p;
    co = po;
  }
  // Left until last, when g is at its smallest and the fewest children can meet it.
  if (clipChildren) SubtractWindows(g, r, nullptr, POINT{o.x + r->client.left, o.y + r->client.top});
  return g;
}

// ---- Invalidation and paint order -----------------------------------------------------

void InvalidateWindowArea(Record* r, const cairo_region_t* area, bool erase, bool frame, bool children) {
  Invalidate(r, area, erase, frame, children ? Kids::All : Kids::None);
}

// Children are included even under WS_CLIPCHILDREN, since their pixels lie on the same surface.
void InvalidateWhole(Record* r) {
  cairo_region_t* g = RectRegion(WholeRect(r));
  Invalidate(r, g, true, true, Kids::All);
  cairo_region_destroy(g);
}

// Used when a window uncovers something of its parent. The rectangle comes in the parent's client
// coordinates. All children are included because a sibling may show through as well as the parent.
void InvalidateParentArea(Record* r, const RECT& rectInParent) {
  Record* p = Find(r->parent);
  if (!p) return;
  RECT a = rectInParent;
  OffsetRect(&a, p->client.left, p->client.top);
  cairo_region_t* g = RectRegion(a);
  Invalidate(p, g, true, false, Kids::All);
  cairo_region_destroy(g);
}

// Puts the window on its parent's owing list, the parent on the grandparent's, and so on up. It
// stops at a window already listed, whose ancestors are taken to be listed too, so repeated
// invalidations cost little. A top-level window has no parent and goes on no list.
void MarkOwing(Record* r) {
  for (Record* c = r; c->parent && !c->inOwingKids;) {
    Record* p = Handles::Get<Record>(c->parent, HandleKind::Window);
    // An unlinked child ends the climb; IndexChildLinked calls again when it gets its place.
    if (!p || !c->zLinked) return;
    p->owingKids.push_back(c);
    c->inOwingKids = true;
    c = p;
  }
}

// Frame area left in the update region doesn't count, or WM_PAINT would keep coming for something
// BeginPaint doesn't clear.
bool NeedsPaint(Record* r) {
  if (r->internalPaint) return true;
  if (!r->update) return false;
  cairo_region_t* u = ClientUpdate(r);
  bool any = !cairo_region_is_empty(u);
  cairo_region_destroy(u);
  return any;
}

// Runs window code, so callers must look the record up again afterwards. The flag is cleared and
// the frame part taken out of the update region before the call, so that a new invalidation made
// by the handler survives.
void SendNcPaintIfPending(Record* r) {
  if (!r->framePending) return;
  r->framePending = false;
  if (r->update) {
    cairo_region_t* keep = RectRegion(r->client);
    cairo_region_intersect(r->update, keep);
    cairo_region_destroy(keep);
  }
  CallProc(r, WM_NCPAINT, 1, 0);
}

// Searches depth first for the next window due a WM_PAINT, a parent before its children. Pending
// frames are painted on the way, so a mere search can run window code and destroy windows.
HWND NextToPaint(HWND root, HWND filter) {
  Record* r = Find(root);
  if (!r || !IsWindowVisible(root)) return nullptr;
  // A window outside the filter isn't returned itself, but the search still goes through it, since
  // the filter window may lie below.
  bool wanted = !filter || root == filter || IsChild(filter, root);
  if (wanted) {
    SendNcPaintIfPending(r);
    if (!(r = Find(root))) return nullptr;
    if (NeedsPaint(r)) return root;
  }
  // Only the children on the owing list are visited, bottom first as they
  // would be painted, so a window with thousands of painted children costs
  // nothing per WM_PAINT retrieved for those.
  std::vector<Record*> owing;
  for (Record* k : r->owingKids)
    if (!k->destroyed && (k->style & WS_VISIBLE)) owing.push_back(k);
  std::sort(owing.begin(), owing.end(), [](const Record* a, const Record* b) { return a->zKey > b->zKey; });
  // Handles and not records, because the recursive call may destroy siblings or change the owing
  // list.
  std::vector<HWND> order;
  order.reserve(owing.size());
  for (Record* k : owing) order.push_back(k->hwnd);
  for (HWND kh : order) {
    if (HWND h = NextToPaint(kh, filter)) return h;
    if (!(r = Find(root))) return nullptr;
    // Nothing owed at or under it any more: off the list.
    Record* k = Find(kh);
    // The parent is compared because the child may have been moved elsewhere meanwhile. A child
    // with owing children of its own stays listed, or they could no longer be reached.
    if (k && k->inOwingKids && k->parent == root && !Owed(k) && k->owingKids.empty()) {
      auto& v = r->owingKids;
      v.erase(std::remove(v.begin(), v.end(), k), v.end());
      k->inOwingKids = false;
    }
  }
  return nullptr;
}

// Paints at once by dispatching WM_PAINT directly. Each window gets at most one per pass, so a
// handler that fails to validate its area can't cause an endless loop here. Records are looked up
// again after each call into window code.
void PaintTree(HWND hwnd, bool children) {
  Record* r = Find(hwnd);
  if (!r || !IsWindowVisible(hwnd)) return;
  SendNcPaintIfPending(r);
  if ((r = Find(hwnd)) && NeedsPaint(r)) {
    MSG m{hwnd, WM_PAINT, 0, 0, 0, {}};
    DispatchMessageW(&m);
  }
  if (!children || !(r = Find(hwnd))) return;
  auto kids = r->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) PaintTree(*it, true);
}

// ---- Surfaces -------------------------------------------------------------------------

void EnsureSurface(Record* r) {
  // A child draws on its top-level window's surface and has none of its own.
  if (r->style & WS_CHILD) return;
  // An empty window still gets a surface of one pixel, so that there is something to draw on.
  int w = std::max<int>(1, r->rect.right - r->rect.left);
  int h = std::max<int>(1, r->rect.bottom - r->rect.top);
  if (r->surface && cairo_image_surface_get_width(r->surface) == w && cairo_image_surface_get_height(r->surface) == h)
    return;
  std::lock_guard lock(WindowLock());
  // The old pixels aren't copied over, so after a change of size the window has to be painted
  // again. DCs open on the old surface keep it alive through Retire.
  Retire(r->surface);
  r->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Leaves the record without paint state but doesn't take it off its parent's owing list;
// IndexChildUnlinked does that.
void ReleaseWindowPaintState(Record* r) {
  if (r->update) {
    cairo_region_destroy(r->update);
    r->update = nullptr;
  }
  r->erasePending = r->framePending = r->internalPaint = false;
  std::lock_guard lock(WindowLock());
  Retire(r->surface);
  r->surface = nullptr;
}

cairo_surface_t* TopLevelSurface(HWND hwnd) {
  Record* r = Find(hwnd);
  if (!r || (r->style & WS_CHILD)) return nullptr;
  EnsureSurface(r);
  return r->surface;
}

// ---- RedrawWindow and the update calls ------------------------------------------------

namespace {

// The steps have a fixed order: invalidate, validate, then paint. With both kinds of flag given,
// validation has the last word, and painting sees the result of both.
void RedrawLocal(HWND hwnd, const cairo_region_t* clientArea, UINT flags) {
  Record* r = Find(hwnd);
  if (!r) return;
  // RDW_ALLCHILDREN wins when both child flags are given.
  Kids mode = (flags & RDW_ALLCHILDREN) ? Kids::All : (flags & RDW_NOCHILDREN) ? Kids::None : Kids::Default;
  cairo_region_t* area = clientArea ? ClientToWindowRegion(r, clientArea)
                                    : RectRegion((flags & RDW_FRAME) ? WholeRect(r) : r->client);
  if (flags & RDW_INVALIDATE) {
    Invalidate(r, area, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), (flags & RDW_FRAME) != 0, mode);
    if (flags & RDW_INTERNALPAINT) r->internalPaint = true;
  } else if (flags & RDW_INTERNALPAINT) {
    r->internalPaint = true;
  }
  // An internal paint may come with no invalid area, in which case Invalidate has listed nothing.
  if (r->internalPaint) MarkOwing(r);
  if (flags & RDW_VALIDATE) {
    Validate(r, area, mode);
    if (flags & RDW_NOFRAME) r->framePending = false;
    if (flags & RDW_NOINTERNALPAINT) r->internalPaint = false;
    if (flags & RDW_NOERASE) r->erasePending = false;
  }
  cairo_region_destroy(area);
  bool kids = mode != Kids::None;
  // Painting includes any erase due through BeginPaint, so RDW_ERASENOW is ignored beside
  // RDW_UPDATENOW.
  if (flags & RDW_UPDATENOW) {
    PaintTree(hwnd, kids);
  } else if (flags & RDW_ERASENOW) {
    ForEachInTree(hwnd, kids, [](Record* x) {
      // The frame handler may destroy the window, so the handle is kept to look it up again before
      // erasing.
      HWND h = x->hwnd;
      SendNcPaintIfPending(x);
      if ((x = Find(h))) EraseNow(x);
    });
  }
}

// Runs an invalidation on the window's own thread; `clientArea` is copied.
void RedrawAnyThread(HWND hwnd, const cairo_region_t* clientArea, UINT flags) {
  // A default thread id means the handle names no live window.
  std::thread::id t = ThreadOf(hwnd);
  if (t == std::thread::id()) return;
  if (t == std::this_thread::get_id()) {
    RedrawLocal(hwnd, clientArea, flags);
    return;
  }
  // The caller frees its region when this returns, so the queued work has a copy of its own and
  // destroys it when done.
  cairo_region_t* copy = clientArea ? cairo_region_copy(clientArea) : nullptr;
  // Painting now is the window thread's business; from here it only queues.
  UINT queued = flags & ~(RDW_UPDATENOW | RDW_ERASENOW);
  RunOnWindowThread(hwnd, [hwnd, copy, queued] {
    RedrawLocal(hwnd, copy, queued);
    if (copy) cairo_region_destroy(copy);
  });
}

// Returns a copy of the handles, so the lock isn't held while the caller runs window code.
std::vector<HWND> MyTopLevels() {
  std::vector<HWND> out;
  std::lock_guard lock(WindowLock());
  for (HWND t : TopLevels())
    if (Record* r = Find(t); r && r->thread == std::this_thread::get_id()) out.push_back(t);
  return out;
}

}  // namespace
}  // namespace platform::window

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  // Without a window the rectangle and region are ignored, and this thread's top-level windows are
  // handled whole, with their children.
  if (!hwnd) {
    for (HWND t : MyTopLevels()) RedrawLocal(t, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  if (ThreadOf(hwnd) == std::thread::id()) return FALSE;
  cairo_region_t* area = nullptr;
  // A region takes precedence over a rectangle. With neither, the area stays null, which
  // RedrawLocal reads as the whole client area, or the whole window with RDW_FRAME.
  if (rgn) {
    const cairo_region_t* d = platform::paint::RegionData(rgn);
    if (d) area = cairo_region_copy(d);
  } else if (rect) {
    area = RectRegion(*rect);
  }
  RedrawAnyThread(hwnd, area, flags);
  if (area) cairo_region_destroy(area);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  // Refused here because RedrawWindow would take a region without data for no region at all and
  // invalidate the whole client area.
  if (rgn && !platform::paint::RegionData(rgn)) return FALSE;
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!hwnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_VALIDATE);
  // Children keep their own update regions.
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  if (rgn && !platform::paint::RegionData(rgn)) return FALSE;
  return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Find(hwnd)) return FALSE;
  PaintTree(hwnd, true);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Record* r = Find(hwnd);
  if (!r) return FALSE;
  cairo_region_t* u = ClientUpdate(r);
  bool any = !cairo_region_is_empty(u);
  if (rect) {
    if (any) {
      *rect = Bounds(u);
      // The update region is kept in window coordinates, while callers expect client coordinates.
      OffsetRect(rect, -r->client.left, -r->client.top);
    } else {
      SetRectEmpty(rect);
    }
  }
  cairo_region_destroy(u);
  // Erasing comes last because it runs window code, after which r may be gone. The answer was
  // settled beforehand.
  if (any && erase) EraseNow(r);
  return any;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Record* r = Find(hwnd);
  if (!r || !platform::paint::RegionData(rgn)) return 0;
  cairo_region_t* u = ClientUpdate(r);
  cairo_region_translate(u, -r->client.left, -r->client.top);
  int type = RegionType(u);
  // The result is copied into the caller's own region object, and the temporary one is deleted.
  HRGN tmp = platform::paint::RegionFromCairo(u);
  ::CombineRgn(rgn, tmp, nullptr, RGN_COPY);
  ::DeleteObject(tmp);
  cairo_region_destroy(u);
  if (erase && type != 1) EraseNow(r);
  return type;
}

// ---- BeginPaint, EndPaint and DCs -----------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  // Takes over the pending client update: it becomes the DC's clip and rcPaint, and the window
  // counts as valid from here on. What is invalidated during painting therefore starts a new
  // update and leads to another WM_PAINT.
  Record* r = Find(hwnd);
  if (!r || !ps || r->thread != std::this_thread::get_id()) return nullptr;
  *ps = PAINTSTRUCT{};
  // Comes first because the frame handler may change the update region or destroy the window.
  SendNcPaintIfPending(r);
  if (!(r = Find(hwnd))) return nullptr;
  // Has to be taken before the client part is removed from the update region just below.
  cairo_region_t* paint = ClientUpdate(r);
  if (r->update) {
    cairo_region_t* c = RectRegion(r->client);
    cairo_region_subtract(r->update, c);
    cairo_region_destroy(c);
    if (cairo_region_is_empty(r->update)) {
      cairo_region_destroy(r->update);
      r->update = nullptr;
    }
  }
  r->internalPaint = false;
  bool erase = r->erasePending;
  // Cleared before the handler runs, so that an erase requested during painting stays pending.
  r->erasePending = false;
  ++r->paintCount;
  r->inPaint = true;
  POINT o = WindowOriginOnTop(hwnd);
  cairo_region_t* clip = cairo_region_copy(paint);
  cairo_region_translate(clip, o.x, o.y);
  HDC dc = MakeDC(r, false, clip, (r->style & WS_CLIPCHILDREN) != 0, (r->style & WS_CLIPSIBLINGS) != 0);
  cairo_region_destroy(clip);
  // If nothing is invalid, as with a purely internal paint, rcPaint stays empty and so does the
  // DC's clip.
  if (!cairo_region_is_empty(paint)) {
    ps->rcPaint = Bounds(paint);
    OffsetRect(&ps->rcPaint, -r->client.left, -r->client.top);
  }
  cairo_region_destroy(paint);
  ps->hdc = dc;
  // fErase tells the painter that the handler returned 0 and the background is still to be erased.
  // This is the last use of r, since the handler may destroy the window.
  if (erase && dc) ps->fErase = CallProc(r, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (Record* r = Find(hwnd)) r->inPaint = false;
  // Releasing the DC is what brings the painting to the screen.
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd) {
    HDC dc = platform::paint::CreateSurfaceDC(ScreenSurface(), POINT{0, 0}, nullptr, nullptr);
    if (dc) {
      std::lock_guard lock(WindowLock());
      // The empty rectangle and null window keep ReleaseDC from presenting anything for a screen
      // DC.
      DCs()[dc] = DCEntry{nullptr, nullptr, ScreenSurface(), RECT{}};
    }
    return dc;
  }
  Record* r = Find(hwnd);
  if (!r || r->thread != std::this_thread::get_id()) return nullptr;
  cairo_region_t* extra = nullptr;
  // Without one of these two flags the clip region has no effect.
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    if (const cairo_region_t* d = platform::paint::RegionData(clip)) {
      // The clip region is in screen coordinates.
      Record* t = Find(TopOf(hwnd));
      cairo_region_t* c = cairo_region_copy(d);
      if (t) cairo_region_translate(c, -t->rect.left, -t->rect.top);
      if (flags & DCX_INTERSECTRGN) {
        extra = c;
      } else {
        // MakeDC can only intersect, so exclusion is turned into an intersection: the visible
        // region less the clip. The clip children and sibling options are left to MakeDC.
        extra = VisibleRegion(r, (flags & DCX_WINDOW) != 0, false, false);
        cairo_region_subtract(extra, c);
        cairo_region_destroy(c);
      }
    }
  }
  // The flags can add clipping to what the window's style asks for, but can't take it away.
  HDC dc = MakeDC(r, (flags & DCX_WINDOW) != 0, extra,
                  (flags & DCX_CLIPCHILDREN) || (r->style & WS_CLIPCHILDREN),
                  (flags & DCX_CLIPSIBLINGS) || (r->style & WS_CLIPSIBLINGS));
  if (extra) cairo_region_destroy(extra);
  return dc;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }
HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

// The DC alone identifies the entry; the window argument isn't used. An unknown DC, or one already
// released, gives 0.
int ReleaseDC(HWND, HDC dc) {
  DCEntry e;
  {
    std::lock_guard lock(WindowLock());
    auto it = DCs().find(dc);
    if (it == DCs().end()) return 0;
    e = it->second;
    DCs().erase(it);
  }
  // Goes before FreeRetired, which may destroy the surface this DC draws on.
  platform::paint::DeleteSurfaceDC(dc);
  {
    std::lock_guard lock(WindowLock());
    FreeRetired();
  }
  // If the window got a new surface while the DC was open, the drawing went to the old one and
  // there is nothing to present.
  if (Record* t = Find(e.top); t && t->surface == e.surface && !IsRectEmpty(&e.dirty))
    backend::Current().Present(e.top, e.dirty);
  return 1;
}

// ---- Scrolling ------------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
  // Moves pixels on the shared surface, shifts the pending update along with them and works out
  // what has been exposed. For a client area 100 high and dy = -10, rows 10 to 100 land on rows 0
  // to 90, and rows 90 to 100 become invalid.
  Record* r = Find(hwnd);
  if (!r || r->thread != std::this_thread::get_id()) return 0;
  HWND top = nullptr;
  POINT o = WindowOriginOnTop(hwnd, &top);
  Record* t = Find(top);
  if (!t) return 0;
  EnsureSurface(t);
  // C is the client area, S the part to scroll and K the part that may change, at first in client
  // coordinates. A rectangle that misses the client area leaves S or K empty.
  RECT C{0, 0, r->client.right - r->client.left, r->client.bottom - r->client.top};
  RECT S = C, K = C;
  if (scroll) IntersectRect(&S, scroll, &C);
  if (clip) IntersectRect(&K, clip, &C);
  // Work in top-level coordinates.
  POINT co{o.x + r->client.left, o.y + r->client.top};
  OffsetRect(&S, co.x, co.y);
  OffsetRect(&K, co.x, co.y);
  cairo_region_t* vis = VisibleRegion(r, false, (r->style & WS_CLIPCHILDREN) != 0, (r->style & WS_CLIPSIBLINGS) != 0);
  cairo_region_t* area = RectRegion(S);
  cairo_region_t* kreg = RectRegion(K);
  cairo_region_intersect(area, kreg);
  cairo_region_intersect(area, vis);
  cairo_region_t* src = RectRegion(S);
  // Only pixels visible now belong to this window; those under a clipped sibling or child must not
  // be moved.
  cairo_region_intersect(src, vis);
  cairo_region_t* dst = cairo_region_copy(src);
  cairo_region_translate(dst, dx, dy);
  cairo_region_intersect(dst, kreg);
  cairo_region_intersect(dst, vis);
  if (!cairo_region_is_empty(dst)) {
    cairo_surface_flush(t->surface);
    RECT b = Bounds(src);
    // Source and destination overlap on one surface, so the pixels go through a temporary copy.
    // Drawing the surface onto itself could read pixels already overwritten.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<int>(1, b.right - b.left),
                                                      std::max<int>(1, b.bottom - b.top));
    cairo_t* c = cairo_create(tmp);
    // SOURCE replaces pixels, alpha included, where the default operator would blend them.
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, t->surface, -b.left, -b.top);
    cairo_paint(c);
    cairo_destroy(c);
    c = cairo_create(t->surface);
    for (int i = 0; i < cairo_region_num_rectangles(dst); ++i) {
      cairo_rectangle_int_t q;
      cairo_region_get_rectangle(dst, i, &q);
      cairo_rectangle(c, q.x, q.y, q.width, q.height);
    }
    // Confines the copy to the destination, so covered windows and the area outside the clip stay
    // untouched.
    cairo_clip(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    // The temporary's corner stands for (b.left, b.top), so placing it at that point plus the
    // offset moves each pixel by (dx, dy).
    cairo_set_source_surface(c, tmp, b.left + dx, b.top + dy);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_destroy(tmp);
    cairo_surface_mark_dirty(t->surface);
  }
  // Whatever of the scrolled area received no pixels: the exposed strip, and places whose source
  // was hidden.
  cairo_region_t* invalid = cairo_region_copy(area);
  cairo_region_subtract(invalid, dst);
  // What was already invalid inside the scrolled area moves with it.
  if (r->update) {
    // The update region is in window coordinates, so S and K are brought there from the top-level
    // ones.
    cairo_region_t* sw = RectRegion(S);
    cairo_region_translate(sw, -o.x, -o.y);
    cairo_region_t* moving = cairo_region_copy(r->update);
    cairo_region_intersect(moving, sw);
    // The old place is cleared before the moved part is added back, or an overlap of the two would
    // be lost.
    cairo_region_subtract(r->update, sw);
    cairo_region_translate(moving, dx, dy);
    cairo_region_t* kw = RectRegion(K);
    cairo_region_translate(kw, -o.x, -o.y);
    cairo_region_intersect(moving, kw);
    cairo_region_union(r->update, moving);
    cairo_region_destroy(kw);
    cairo_region_destroy(moving);
    cairo_region_destroy(sw);
  }
  cairo_region_t* invalidWin = cairo_region_copy(invalid);
  cairo_region_translate(invalidWin, -o.x, -o.y);
  // Without SW_INVALIDATE the exposed area is merely reported through the return value and the
  // output parameters.
  if (flags & SW_INVALIDATE) Invalidate(r, invalidWin, (flags & SW_ERASE) != 0, false, Kids::Default);
  cairo_region_t* invalidClient = cairo_region_copy(invalid);
  cairo_region_translate(invalidClient, -co.x, -co.y);
  int type = RegionType(invalidClient);
  if (updateRect) {
    if (type == 1) SetRectEmpty(updateRect);
    else *updateRect = Bounds(invalidClient);
  }
  if (update && platform::paint::RegionData(update)) {
    HRGN tmp = platform::paint::RegionFromCairo(invalidClient);
    ::CombineRgn(update, tmp, nullptr, RGN_COPY);
    ::DeleteObject(tmp);
  }
  RECT dirty = Bounds(area);
  for (auto* g : {vis, area, kreg, src, dst, invalid, invalidWin, invalidClient}) cairo_region_destroy(g);
  if (flags & SW_SCROLLCHILDREN) {
    // Back to client coordinates, which the children's rectangles use.
    RECT sc = S;
    OffsetRect(&sc, -co.x, -co.y);
    // A copy, since moving a child can run window code that changes the list.
    for (HWND h : std::vector<HWND>(r->children)) {
      Record* k = Find(h);
      if (!k) continue;
      RECT i;
      // Without a scroll rectangle the children all move; with one, those that touch it do.
      if (!scroll || IntersectRect(&i, &k->rect, &sc)) {
        SetWindowPos(h, nullptr, k->rect.left + dx, k->rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if ((k = Find(h))) InvalidateWhole(k);
      }
    }
  }
  if (!IsRectEmpty(&dirty)) backend::Current().Present(top, dirty);
  return type;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move along only when the whole client area is scrolled.
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

// ---- Window regions -------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Record* r = Find(hwnd);
  if (!r) return 0;
  // Checked before anything changes, so a bad handle leaves the old region in place.
  if (rgn && !platform::paint::RegionData(rgn)) return 0;
  // The window owns its region: setting another one deletes the old, and the caller must not
  // delete the one passed in. Setting the same handle again must not delete it. A null region
  // gives the window its full rectangle back.
  if (r->windowRgn && r->windowRgn != rgn) ::DeleteObject(r->windowRgn);
  r->windowRgn = rgn;
  if (redraw && IsWindowVisible(hwnd)) {
    InvalidateWhole(r);
    // Where the new shape no longer covers the rectangle, the parent and siblings show through and
    // need painting.
    if (r->parent) InvalidateParentArea(r, r->rect);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Record* r = Find(hwnd);
  // A window without a region gives 0, the same as an error.
  if (!r || !r->windowRgn || !platform::paint::RegionData(rgn)) return 0;
  ::CombineRgn(rgn, r->windowRgn, nullptr, RGN_COPY);
  return RegionType(platform::paint::RegionData(r->windowRgn));
}
