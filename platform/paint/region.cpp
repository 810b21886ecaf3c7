// Regions: exact pixel sets on cairo_region_t, and the shape rasteriser
// shared with drawing (a pixel belongs to a shape when its centre does).
#include <cmath>
#include <cstring>

#include "platform/paint/internal.h"

namespace platform::paint {

// Turns a list of pixel rectangles into one region; cairo merges touching or overlapping ones. An
// empty list gives an empty region.
Region RegionFromSpans(const std::vector<cairo_rectangle_int_t>& rects) {
  if (rects.empty()) return MakeRegion();
  return Region(cairo_region_create_rectangles(rects.data(), int(rects.size())));
}

// A null pointer counts as empty. One rectangle makes the region simple, more make it complex.
int RegionType(const cairo_region_t* r) {
  if (!r || cairo_region_is_empty(r)) return NULLREGION;
  return cairo_region_num_rectangles(r) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Scans row by row: finds where the edges cross the centre line of each row, sorts the crossings
// and fills between neighbours according to the fill mode. Each filled run becomes a rectangle one
// pixel high.
Region PolygonRegion(const POINT* pts, const int* counts, int polys, int fillMode) {
  // Edges are stored with y0 < y1, and dir keeps the direction in which the outline ran, which the
  // winding count needs.
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  long long top = INT32_MAX, bottom = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, so an outline need not repeat its starting
      // point.
      POINT a = p[i], b = p[(i + 1) % n];
      top = std::min<long long>(top, a.y);
      bottom = std::max<long long>(bottom, a.y);
      // A horizontal edge cannot cross a row's centre line, and leaving it out avoids a division
      // by zero in the crossing formula.
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    // The edges of all polygons share one list, so overlapping polygons affect each other under
    // the fill rule.
    p += n;
  }
  std::vector<cairo_rectangle_int_t> rects;
  if (edges.empty()) return MakeRegion();
  std::vector<std::pair<double, int>> xs;
  // Rows outside the scan limit are skipped, which bounds the work for huge coordinates.
  top = std::max(top, -kScanLimit);
  bottom = std::min(bottom, kScanLimit);
  for (int y = int(top); y < bottom; ++y) {
    double yc = y + 0.5;
    xs.clear();
    // The crossing is interpolated along the edge: from (0, 0) to (10, 4), row 1 has its centre at
    // 1.5 and gives x = 3.75.
    for (const Edge& e : edges)
      if (yc >= e.y0 && yc < e.y1) xs.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // Two nested squares drawn in the same direction give running counts of 1, 2, 1, 0. WINDING
      // fills all three gaps, while ALTERNATE fills gaps 0 and 2 and leaves a hole.
      bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Pixel x is inside when x + 0.5 lies in [xa, xb).
      auto edge = [](double x) { return ClampCoord((long long)std::ceil(std::clamp(x - 0.5, -4e18, 4e18))); };
      // A crossing at 3.75 starts the run at pixel 4, as the centre of pixel 3 lies to its left.
      // The same rounding serves both ends, so shapes sharing an edge neither overlap nor leave a
      // gap.
      int x0 = edge(xs[i].first), x1 = edge(xs[i + 1].first);
      if (x1 > x0) rects.push_back({x0, y, x1 - x0, 1});
    }
  }
  return RegionFromSpans(rects);
}

// Corners may come in either order. A box without width or height gives an empty region.
Region EllipseRegion(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  std::vector<cairo_rectangle_int_t> rects;
  double cx = (double(l) + r) / 2.0, cy = (double(t) + b) / 2.0, rx = (double(r) - l) / 2.0,
         ry = (double(b) - t) / 2.0;
  if (rx <= 0 || ry <= 0) return MakeRegion();
  long long y0 = std::max<long long>(t, -kScanLimit), y1 = std::min<long long>(b, kScanLimit);
  long long lo = std::max<long long>(l, -kCoordLimit), hi = std::min<long long>(r, kCoordLimit);
  for (long long y = y0; y < y1; ++y) {
    // Distance of the row's centre from the middle, as a fraction of the vertical radius; beyond 1
    // the row misses the ellipse.
    double dy = (double(y) + 0.5 - cy) / ry;
    double s = 1.0 - dy * dy;
    if (s < 0) continue;
    double half = rx * std::sqrt(s);
    // For a 4 x 4 box at the origin, row 0 has dy = -0.75 and half about 1.32, so the run goes
    // from ceil(0.18) = 1 up to but not including floor(2.82) + 1 = 3: pixels 1 and 2.
    long long x0 = std::max(lo, (long long)std::ceil(std::max(cx - half - 0.5, -4e18)));
    long long x1 = std::min(hi, (long long)std::floor(std::min(cx + half - 0.5, 4e18)) + 1);
    if (x1 > x0) rects.push_back({int(x0), int(y), int(x1 - x0), 1});
  }
  return RegionFromSpans(rects);
}

Region RoundRectRegion(int l, int t, int r, int b, int w, int h) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  l = ClampCoord(l); t = ClampCoord(t); r = ClampCoord(r); b = ClampCoord(b);
  // The sign of the corner size is ignored and the size cannot exceed the rectangle. Below 2 in
  // either direction there is no curve to draw, so a plain rectangle results.
  w = int(std::min<long long>(std::abs((long long)w), r - l));
  h = int(std::min<long long>(std::abs((long long)h), b - t));
  if (w < 2 || h < 2) return MakeRegion(l, t, r, b);
  // The four corners are quarters of a w x h ellipse: its top half gives the
  // top rows, its bottom half the bottom rows, each span mirrored on the right.
  Region corners = EllipseRegion(l, t, l + w, t + h);
  int hh = h / 2;
  std::vector<cairo_rectangle_int_t> rects;
  // The full-width band between the corners. With t = 0, b = 20 and h = 7, hh is 3: rows 0 to 2
  // are curved, 3 to 15 straight and 16 to 19 curved.
  if (b - (h - hh) > t + hh) rects.push_back({l, t + hh, r - l, b - (h - hh) - (t + hh)});
  int n = cairo_region_num_rectangles(corners.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(corners.get(), i, &c);
    int left = c.x;
    // The gap between the span and the right side of the ellipse is carried over to the right side
    // of the rectangle. With l = 0, w = 6, r = 20 and a span from 1 to 5, the gap is 1 and right
    // becomes 19.
    int right = r - ((l + w) - (c.x + c.width));
    if (right <= left) continue;
    // Cairo joins equal rows into one rectangle, which may reach across the middle of the ellipse,
    // so each row is placed by itself. With h = 7 and a height of 20, ellipse row 3 moves down to
    // row 16.
    for (int ey = c.y; ey < c.y + c.height; ++ey) {
      int y = ey < t + hh ? ey : ey + (b - t) - h;
      rects.push_back({left, y, right - left, 1});
    }
  }
  return RegionFromSpans(rects);
}

namespace {
// The pixels whose whole run of 2w + 1 neighbours along one axis lies in r.
// Built up in doubling steps: eroding an a-eroded region by b more takes
// only the shifts +-b when b <= 2a + 1, so a wide pen costs a few steps.
Region ErodeAxis(const cairo_region_t* r, long long w, bool horizontal) {
  Region out = CopyRegion(r);
  long long a = 0;
  while (a < w && !cairo_region_is_empty(out.get())) {
    // For w = 10 the steps are 1, 3 and 6, taking a to 1, 4 and 10. A larger step would leave
    // neighbours between the shifted copies unchecked.
    long long b = std::min(w - a, 2 * a + 1);
    // Both shifts must start from the region as it was before this step, since out shrinks inside
    // the loop.
    Region cur = CopyRegion(out.get());
    for (long long s : {-b, b}) {
      Region m = CopyRegion(cur.get());
      int d = ClampCoord(s);
      cairo_region_translate(m.get(), horizontal ? d : 0, horizontal ? 0 : d);
      cairo_region_intersect(out.get(), m.get());
    }
    a += b;
  }
  return out;
}
}  // namespace

// A cross, not a box: a pixel stays when its w neighbours left and right
// and its h neighbours above and below all belong to r.
Region ErodeRegion(const cairo_region_t* r, int w, int h) {
  Region x = ErodeAxis(r, w, true);
  // This pass starts from r again. Feeding it x instead would test a whole box of neighbours.
  Region y = ErodeAxis(r, h, false);
  cairo_region_intersect(x.get(), y.get());
  return x;
}

}  // namespace platform::paint

using namespace platform;
using namespace platform::paint;

namespace {
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObj>();
  o->rgn = std::move(r);
  return ToHandle<HRGN>(Handles::Add(HandleKind::Region, std::move(o)));
}
// Accepts opposite corners in any order.
Region NormRect(int l, int t, int r, int b) {
  return MakeRegion(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  return NewRegion(NormRect(l, t, r, b));
}
HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  FETTLE_GDI_LOCK;
  return NewRegion(RoundRectRegion(l, t, r, b, w, h));
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  return NewRegion(EllipseRegion(l, t, r, b));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  FETTLE_GDI_LOCK;
  // Two points are accepted, but they enclose no pixels and give an empty region.
  if (!pts || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return NewRegion(PolygonRegion(pts, &count, 1, fillMode));
}
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int fillMode) {
  FETTLE_GDI_LOCK;
  if (!pts || !counts || polys <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  for (int i = 0; i < polys; ++i)
    if (counts[i] < 2) return nullptr;
  return NewRegion(PolygonRegion(pts, counts, polys, fillMode));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  FETTLE_GDI_LOCK;
  RegionObj* d = GetRegion(dest);
  RegionObj* a = GetRegion(src1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    // Copying a region onto itself leaves it as it is. This mode ignores src2, which may be null.
    if (d != a) d->rgn = CopyRegion(a->rgn.get());
    return RegionType(d->rgn.get());
  }
  RegionObj* b = GetRegion(src2);
  if (!b) return ERROR;
  // The result is built in a separate region, so dest may also be one of the sources, and an
  // unknown mode leaves dest unchanged.
  Region r = CopyRegion(a->rgn.get());
  switch (mode) {
    case RGN_AND: cairo_region_intersect(r.get(), b->rgn.get()); break;
    case RGN_OR: cairo_region_union(r.get(), b->rgn.get()); break;
    case RGN_XOR: cairo_region_xor(r.get(), b->rgn.get()); break;
    case RGN_DIFF: cairo_region_subtract(r.get(), b->rgn.get()); break;
    default: return ERROR;
  }
  d->rgn = std::move(r);
  return RegionType(d->rgn.get());
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  if (!r) return ERROR;
  cairo_region_translate(r->rgn.get(), dx, dy);
  return RegionType(r->rgn.get());
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  return r && cairo_region_contains_point(r->rgn.get(), x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  if (!r || !rc) return FALSE;
  cairo_rectangle_int_t c{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
                          std::abs(rc->right - rc->left), std::abs(rc->bottom - rc->top)};
  // A rectangle without area touches nothing, even when it lies inside the region.
  if (c.width == 0 || c.height == 0) return FALSE;
  // Partial overlap is enough; the rectangle need not lie wholly inside.
  return cairo_region_contains_rectangle(r->rgn.get(), &c) != CAIRO_REGION_OVERLAP_OUT;
}

int GetRgnBox(HRGN rgn, LPRECT rc) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  if (!r || !rc) return ERROR;
  if (cairo_region_is_empty(r->rgn.get())) {
    *rc = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  cairo_rectangle_int_t e;
  cairo_region_get_extents(r->rgn.get(), &e);
  *rc = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return RegionType(r->rgn.get());
}

BOOL EqualRgn(HRGN a, HRGN b) {
  FETTLE_GDI_LOCK;
  RegionObj* ra = GetRegion(a);
  RegionObj* rb = GetRegion(b);
  if (!ra || !rb) return ERROR;
  // Empty regions may keep different extents; they are still equal.
  if (cairo_region_is_empty(ra->rgn.get()) && cairo_region_is_empty(rb->rgn.get())) return TRUE;
  return cairo_region_equal(ra->rgn.get(), rb->rgn.get()) ? TRUE : FALSE;
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  RegionObj* o = GetRegion(rgn);
  if (!o) return FALSE;
  // The contents are replaced while the handle stays the same, so existing holders of the handle
  // see the new shape.
  o->rgn = NormRect(l, t, r, b);
  return TRUE;
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  if (!r) return 0;
  int n = cairo_region_num_rectangles(r->rgn.get());
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(n));
  if (!data) return need;
  // A buffer that is too small is left untouched. Calling with null data first gives the size to
  // allocate.
  if (size < need) return 0;
  RGNDATAHEADER hdr{};
  hdr.dwSize = sizeof(RGNDATAHEADER);
  hdr.iType = RDH_RECTANGLES;
  hdr.nCount = DWORD(n);
  hdr.nRgnSize = DWORD(sizeof(RECT) * size_t(n));
  // GetRgnBox takes the lock again, so the lock has to allow a second entry by the same thread.
  GetRgnBox(rgn, &hdr.rcBound);
  std::memcpy(&data->rdh, &hdr, sizeof hdr);
  auto* out = reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r->rgn.get(), i, &c);
    // Cairo keeps a width and height, while RECT wants the right and bottom edges, which lie just
    // outside the rectangle.
    RECT rc{c.x, c.y, c.x + c.width, c.y + c.height};
    std::memcpy(out + sizeof(RECT) * size_t(i), &rc, sizeof rc);
  }
  return need;
}
