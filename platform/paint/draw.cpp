// The rasteriser: fills, lines, shapes, blits, gradients. Everything works
// on the target's pixels through a Canvas so it honours the clip and the
// raster operations exactly.
//
// Index:
//   Brush and pen pixels
//   Filling areas
//   Line and shape helpers
//   Fills
//   Lines and shapes
//   Pixels
//   Blits
//   Blending, colour keys and gradients
//   Solid and 3-D rectangles
#include <pixman.h>

#include <cmath>
#include <cstring>

#include "platform/paint/internal.h"

// ---- Brush and pen pixels -----------------------------------------------------------------

namespace platform::paint {

namespace {

// BrushPixel picks a row with the wrapped y, then tests the byte with 0x80 >> x, so the high bit
// is the leftmost column. New rows must keep that bit order.
const std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// C++ gives the remainder the sign of the dividend, so a pixel left of or above the brush origin
// would index before the table. Mod(-1, 8) gets -1 from %, then 7, which keeps the pattern
// continuous across the origin. Needs m > 0.
int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// A pen marked dcPen has no fixed colour: it is looked up in the DC at draw time, so a later
// change of the DC's pen colour takes effect without a new pen.
std::uint32_t PenColor(DCObj* dc, PenObj* pen) {
  return ToPixel(pen->dcPen ? dc->st.dcPen : pen->color);
}

// Takes target pixel coordinates, not logical ones. A false result means the brush has nothing to
// paint here and `out` is left unset, so callers must either skip the pixel or supply a value
// themselves.
bool BrushPixel(const Canvas& cv, BrushObj* b, int tx, int ty, std::uint32_t& out) {
  DCObj* dc = cv.dc();
  // Patterns are anchored at the brush origin in device units.
  int px = tx - dc->origin.x - dc->st.brushOrg.x;
  int py = ty - dc->origin.y - dc->st.brushOrg.y;
  switch (b->style) {
    case BS_SOLID: out = ToPixel(b->dcBrush ? dc->st.dcBrush : b->color); return true;
    case BS_HATCHED: {
      // With px = 10 the column is 10 mod 8 = 2 and the mask is 0x80 >> 2 = 0x20.
      bool on = kHatch[b->hatch][Mod(py, 8)] & (0x80 >> Mod(px, 8));
      if (on) { out = ToPixel(b->color); return true; }
      // The gaps between hatch lines take the background colour in OPAQUE mode. In any other mode
      // they are reported as unpainted and the target shows through.
      if (dc->st.bkMode == OPAQUE) { out = ToPixel(dc->st.bk); return true; }
      return false;
    }
    case BS_PATTERN: {
      int w = cairo_image_surface_get_width(b->pattern), h = cairo_image_surface_get_height(b->pattern);
      auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b->pattern));
      // Cairo gives the stride in bytes, while data is indexed in 32-bit pixels, hence the
      // division by 4. The product is taken as ptrdiff_t so that a tall pattern cannot overflow
      // int.
      std::uint32_t v = data[std::ptrdiff_t(Mod(py, h)) * (cairo_image_surface_get_stride(b->pattern) / 4) + Mod(px, w)];
      // A monochrome pattern stores no colours of its own: zero pixels become the DC's text colour
      // and the others its background colour, looked up at each paint.
      if (b->monoPattern) v = (v & 0xFFFFFF) ? ToPixel(dc->st.bk) : ToPixel(dc->st.text);
      out = v | 0xFF000000u;
      return true;
    }
    default: return false;
  }
}

// ---- Filling areas ------------------------------------------------------------------------

namespace {

// One colour over a rectangle of target pixels: pixman's row fill.
void SolidRect(const Canvas& cv, int x0, int y0, int x1, int y1, std::uint32_t p) {
  // pixman_fill returns false when it has no fast path for the request, and the loop then does the
  // same work. Neither checks bounds, so the rectangle must already be clipped to the target;
  // callers get theirs from Canvas::Rects.
  if (pixman_fill(cv.data(), cv.stride(), 32, x0, y0, x1 - x0, y1 - y0, p)) return;
  for (int y = y0; y < y1; ++y) std::fill(cv.row(y) + x0, cv.row(y) + x1, p);
}

}  // namespace

// Edges are logical, right and bottom exclusive. They are 64-bit so that callers can pass sums
// such as x + width without wrapping. A rop2 of 0 means store the brush pixel directly, without
// regard to the DC's raster operation.
void FillBox(Canvas& cv, long long l, long long t, long long r, long long b, BrushObj* brush, int rop2) {
  if (!cv.ok() || !brush || brush->style == BS_NULL) return;
  // TX(0) and TY(0) are the logical-to-target offsets. Clamping comes before the addition, and the
  // addition is done in 64 bits, so an extreme edge cannot wrap round to the other side.
  l = ClampCoord(l) + (long long)cv.TX(0);
  r = ClampCoord(r) + (long long)cv.TX(0);
  t = ClampCoord(t) + (long long)cv.TY(0);
  b = ClampCoord(b) + (long long)cv.TY(0);
  bool mono = cv.mono();
  // A solid brush gives the same value everywhere, so its colour lookup and mono reduction are
  // done once here instead of per pixel through BrushPixel.
  if (brush->style == BS_SOLID) {
    std::uint32_t p = ToPixel(brush->dcBrush ? cv.dc()->st.dcBrush : brush->color);
    if (mono) p = MonoPixel(p);
    cv.Rects(l, t, r, b, [&](int x0, int y0, int x1, int y1) {
      // A copy does not depend on what is already there and can go out as a block fill. Other
      // operations must read each target pixel first.
      if (rop2 == 0 || rop2 == R2_COPYPEN) {
        SolidRect(cv, x0, y0, x1, y1, p);
        return;
      }
      for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = cv.row(y);
        for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, p, row[x]);
      }
    });
    return;
  }
  cv.Rects(l, t, r, b, [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* row = cv.row(y);
      for (int x = x0; x < x1; ++x) {
        std::uint32_t p;
        if (!BrushPixel(cv, brush, x, y, p)) continue;
        if (mono) p = MonoPixel(p);
        row[x] = rop2 == 0 ? p : Rop2(rop2, p, row[x]);
      }
    }
  });
}

// Same contract as FillBox, including rop2 0 for a direct store, but for an area of any shape. A
// single rectangle is handed to FillBox, which can fill whole blocks; other areas are painted span
// by span.
void FillArea(Canvas& cv, const cairo_region_t* logicalArea, BrushObj* brush, int rop2) {
  if (!cv.ok() || !brush || brush->style == BS_NULL) return;
  if (cairo_region_num_rectangles(logicalArea) == 1) {
    cairo_rectangle_int_t a;
    cairo_region_get_rectangle(logicalArea, 0, &a);
    FillBox(cv, a.x, a.y, (long long)a.x + a.width, (long long)a.y + a.height, brush, rop2);
    return;
  }
  // Clipping is left to Spans. The brush is still sampled at target coordinates, so a pattern
  // lines up between the separate spans of the area.
  Region area = cv.ToTarget(logicalArea);
  bool mono = cv.mono();
  if (brush->style == BS_SOLID) {
    std::uint32_t p = ToPixel(brush->dcBrush ? cv.dc()->st.dcBrush : brush->color);
    if (mono) p = MonoPixel(p);
    cv.Spans(area.get(), [&](int y, int x0, int x1) {
      std::uint32_t* row = cv.row(y);
      if (rop2 == 0 || rop2 == R2_COPYPEN) {
        for (int x = x0; x < x1; ++x) row[x] = p;
      } else {
        for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, p, row[x]);
      }
    });
    return;
  }
  cv.Spans(area.get(), [&](int y, int x0, int x1) {
    std::uint32_t* row = cv.row(y);
    for (int x = x0; x < x1; ++x) {
      std::uint32_t p;
      if (!BrushPixel(cv, brush, x, y, p)) continue;
      if (mono) p = MonoPixel(p);
      row[x] = rop2 == 0 ? p : Rop2(rop2, p, row[x]);
    }
  });
}

// ---- Line and shape helpers ---------------------------------------------------------------

namespace {

// Paints a region (logical units) in one colour with the DC's ROP2.
void PaintColor(Canvas& cv, const cairo_region_t* logical, std::uint32_t p, int rop2) {
  // Unlike in FillArea, rop2 goes to Rop2 as it is, with no shortcut for 0, so callers must pass a
  // real R2_ code.
  if (!cv.ok()) return;
  if (cv.mono()) p = MonoPixel(p);
  Region area = cv.ToTarget(logical);
  cv.Spans(area.get(), [&](int y, int x0, int x1) {
    std::uint32_t* row = cv.row(y);
    for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, p, row[x]);
  });
}

// Pen pixels one at a time (thin lines).
void PenPixel(Canvas& cv, int lx, int ly, std::uint32_t p, int rop2) {
  int tx = cv.TX(lx), ty = cv.TY(ly);
  // Bresenham limits the major axis only, so a steep or shallow line can still leave the surface
  // along its minor axis. This test also applies the clip, and must come before the row is
  // touched.
  if (!cv.Visible(tx, ty)) return;
  std::uint32_t& d = cv.row(ty)[tx];
  d = Rop2(rop2, cv.mono() ? MonoPixel(p) : p, d);
}

// Dash patterns of cosmetic styled pens, in pixels (on, off, ...).
const std::vector<int>* StylePattern(int kind) {
  // Entries alternate on and off, starting with on, and Dasher relies on that parity. Each list
  // therefore needs an even number of entries, or on and off would not alternate where the pattern
  // repeats. PS_DASHDOT repeats every 9 + 6 + 3 + 6 = 24 pixels.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3},
      alternate{1, 1};
  switch (kind) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dashdot;
    case PS_DASHDOTDOT: return &dashdotdot;
    case PS_ALTERNATE: return &alternate;
    // Null tells callers that the pen has no dashes: Dasher then treats each step as on, and
    // Rectangle takes its solid outline path.
    default: return nullptr;
  }
}

// A box in logical units, right/bottom exclusive.
struct Box {
  long long l, t, r, b;
};

// The part of the DC's surface a mark `margin` pixels around a point can
// touch, in logical units.
Box SurfaceBox(const Canvas& cv, long long margin) {
  // Target column 0 is logical column -TX(0). With an offset of 30, a width of 100 and no margin,
  // the box runs from -30 to 70.
  long long ox = cv.TX(0), oy = cv.TY(0);
  return Box{-ox - margin, -oy - margin, cv.width() - ox + margin, cv.height() - oy + margin};
}

// Visits the pixels of the segment a→b, leaving out b, as f(x, y, step).
// Only the steps whose major coordinate lies in `box` are visited; the rest
// are worked out, not walked, so far-off end points cost nothing. Returns
// the number of steps of the whole segment.
template <class F> long long Bresenham(POINT a, POINT b, const Box& box, F&& f) {
  // The differences are taken in 64 bits because two int coordinates can lie almost 2^32 apart.
  long long dx = std::llabs((long long)b.x - a.x), dy = std::llabs((long long)b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  bool xMajor = dx >= dy;
  // n counts steps along the longer axis, m along the shorter, so m <= n. When both points
  // coincide n is 0, the loop below does not run, and the division by n is not reached.
  long long n = xMajor ? dx : dy, m = xMajor ? dy : dx;
  long long start = xMajor ? a.x : a.y;
  int sMajor = xMajor ? sx : sy;
  long long lo = xMajor ? box.l : box.t, hi = xMajor ? box.r : box.b;
  // Steps i with lo <= start + sMajor * i < hi.
  long long i0, i1;
  if (sMajor > 0) {
    i0 = lo - start;
    i1 = hi - start;
  } else {
    // Walking backwards the coordinate is start - i, so the bounds swap roles. With start = 10, lo
    // = 0 and hi = 8, i0 = 3 gives coordinate 7 and i1 = 11 stops after coordinate 0.
    i0 = start - hi + 1;
    i1 = start - lo + 1;
  }
  i0 = std::max(i0, 0LL);
  i1 = std::min(i1, n);
  // Starting half a step back rounds the minor coordinate to the nearest pixel, so the line's
  // jumps are centred and not bunched at one end.
  long long e0 = n / 2;
  for (long long i = i0; i < i1; ++i) {
    // Minor steps taken so far: the error term stays in [0, n).
    __int128 p = (__int128)i * m - e0;
    // This is p / n rounded up. For n = 5, m = 2 and e0 = 2, steps 0 to 4 give k = 0, 0, 1, 1, 2.
    // Computing k directly is what lets the loop begin at i0. The 128-bit product is needed
    // because i and m can each come near 2^32.
    long long k = p <= 0 ? 0 : (long long)((p + n - 1) / n);
    long long major = start + sMajor * i;
    long long minor = (xMajor ? a.y : a.x) + (xMajor ? sy : sx) * k;
    long long x = xMajor ? major : minor, y = xMajor ? minor : major;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    f(int(x), int(y), i);
  }
  // The full length is returned even when little was visited, so that StrokePath can keep the dash
  // phase right across hidden stretches.
  return n;
}

// Where a styled pen is in its pattern: a count of pixels along the path.
struct Dasher {
  const std::vector<int>* pattern = nullptr;
  long long base = 0;  // steps of the segments before this one
  bool On(long long step) const {
    if (!pattern) return true;
    long long period = 0;
    for (int v : *pattern) period += v;
    // Reducing to one period guarantees that the loop below ends, since p is then less than the
    // sum of the entries. For {3, 3} with base 4 and step 0, p = 4; taking off the first 3 leaves
    // 1 in entry 1, which is odd and so off.
    long long p = (base + step) % period;
    for (size_t k = 0;; ++k) {
      if (p < (*pattern)[k]) return k % 2 == 0;
      p -= (*pattern)[k];
    }
  }
};

// The part of a shape (logical units) within `margin` of the surface: what
// an outline of that width may need, so cutting off the rest changes no
// visible pixel but bounds the work.
Region NearSurface(const Canvas& cv, Region shape, long long margin) {
  // Cutting the shape makes a new edge, and a later erosion outlines that edge too. The extra
  // pixel keeps this false outline off the surface: a margin of 3 cuts 4 pixels out, and 3 pixels
  // of outline stop one short of the surface.
  Box b = SurfaceBox(cv, margin + 1);
  Region lim = MakeRegion(b.l, b.t, b.r, b.b);
  // Intersects in place. The region is taken by value and handed back, so callers must move theirs
  // in and use the result.
  cairo_region_intersect(shape.get(), lim.get());
  return shape;
}

// Wider pens are drawn this wide: a pen this size already covers any
// control, and the cost of a wide outline grows with its width.
constexpr int kMaxPenWidth = 1024;
int PenReach(const PenObj* pen) { return pen ? std::min(pen->width, kMaxPenWidth) : 0; }

// Draws a path of segments with the DC's pen; `closed` joins the last point
// to the first. End points are left out (thin pens), as the original does.
void StrokePath(Canvas& cv, const POINT* pts, int n, bool closed) {
  DCObj* dc = cv.dc();
  PenObj* pen = GetPen(dc->st.pen);
  if (!cv.ok() || !pen || pen->Kind() == PS_NULL || n < 2) return;
  std::uint32_t color = PenColor(dc, pen);
  int rop2 = dc->st.rop2;
  int segs = closed ? n : n - 1;
  // Dash patterns are applied in this branch only; a wider pen is stroked solid whatever its
  // style.
  if (pen->width <= 1) {
    // One Dasher serves the whole path and its base grows by each segment's length, so dashes run
    // on round corners instead of restarting at each point.
    Dasher dash;
    dash.pattern = StylePattern(pen->Kind());
    std::uint32_t bk = ToPixel(dc->st.bk);
    bool opaque = dc->st.bkMode == OPAQUE;
    Box box = SurfaceBox(cv, 0);
    // Each segment leaves out its end, which the next one paints as its start. A shared corner is
    // thus drawn once, which matters for raster operations such as XOR, where a second pass would
    // undo the first.
    for (int i = 0; i < segs; ++i)
      dash.base += Bresenham(pts[i], pts[(i + 1) % n], box, [&](int x, int y, long long step) {
        // In OPAQUE mode the gaps are drawn in the background colour with the same raster
        // operation; otherwise they are left untouched.
        if (dash.On(step)) PenPixel(cv, x, y, color, rop2);
        else if (opaque) PenPixel(cv, x, y, bk, rop2);
      });
    return;
  }
  // Wide pens: a round nib stamped along the path, each pixel painted once.
  int w = std::min(pen->width, kMaxPenWidth);
  // The halves are split as w / 2 and w - w / 2 so that odd widths keep their full size: w = 5
  // spans -2 to 3, five pixels.
  Region nib = EllipseRegion(-w / 2, -w / 2, w - w / 2, w - w / 2);
  std::vector<cairo_rectangle_int_t> nibRects(size_t(cairo_region_num_rectangles(nib.get())));
  for (size_t i = 0; i < nibRects.size(); ++i) cairo_region_get_rectangle(nib.get(), int(i), &nibRects[i]);
  Box visible = SurfaceBox(cv, 0);
  std::vector<cairo_rectangle_int_t> rects;
  auto stamp = [&](int x, int y, long long) {
    for (auto r : nibRects) {
      long long l = (long long)r.x + x, t = (long long)r.y + y;
      // Dropping rectangles that miss the surface limits the list. It also makes the casts to int
      // below lossless, since what is left overlaps the surface and is no wider than the nib.
      if (l + r.width <= visible.l || l >= visible.r || t + r.height <= visible.t || t >= visible.b) continue;
      rects.push_back({int(l), int(t), r.width, r.height});
    }
  };
  // The centre of a stamp may lie off the surface while its rim still shows, so the walk is
  // widened by half the nib and one more pixel.
  Box near = SurfaceBox(cv, w / 2 + 1);
  for (int i = 0; i < segs; ++i) Bresenham(pts[i], pts[(i + 1) % n], near, stamp);
  // Bresenham leaves out the last point of an open path, so its stamp is added here to give the
  // line its full round end. On a closed path that point already starts the closing segment.
  if (!closed) stamp(pts[n - 1].x, pts[n - 1].y, 0);
  // Neighbouring stamps overlap heavily. Merging them into one region before painting is what
  // keeps an XOR or NOT operation from being applied repeatedly to the same pixel.
  Region all = RegionFromSpans(rects);
  PaintColor(cv, all.get(), color, rop2);
}

// Fill with the DC's brush and outline with its pen.
void DrawShape(Canvas& cv, Region shape) {
  DCObj* dc = cv.dc();
  PenObj* pen = GetPen(dc->st.pen);
  BrushObj* brush = GetBrush(dc->st.brush);
  // Must come before the erosion below, so that only the part near the surface is eroded, however
  // large the shape is.
  shape = NearSurface(cv, std::move(shape), PenReach(pen));
  if (!pen || pen->Kind() == PS_NULL) {
    FillArea(cv, shape.get(), brush, dc->st.rop2);
    return;
  }
  // The outline lies wholly inside the shape: eroding by the pen width leaves the interior, and
  // subtracting that leaves the ring. The two do not overlap, so the DC's raster operation hits
  // each pixel once. The ring is continuous, whatever the pen's style.
  Region inner = ErodeRegion(shape.get(), PenReach(pen), PenReach(pen));
  FillArea(cv, inner.get(), brush, dc->st.rop2);
  cairo_region_subtract(shape.get(), inner.get());
  PaintColor(cv, shape.get(), PenColor(dc, pen), dc->st.rop2);
}

// Device y grows downwards, so it is negated to make angles grow counter-clockwise on screen. A
// point straight above the centre gives +pi/2.
double Angle(double x, double y, double cx, double cy) { return std::atan2(-(y - cy), x - cx); }

// Pixels of `shape` inside the sector swept counter-clockwise from the
// radial through (x1, y1) to the radial through (x2, y2).
Region Sector(const cairo_region_t* shape, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  double cx = (double(l) + r) / 2.0, cy = (double(t) + b) / 2.0;
  double a1 = Angle(x1, y1, cx, cy), a2 = Angle(x2, y2, cx, cy);
  const double two = 2 * M_PI;
  // The difference may be negative, and fmod keeps the sign, so two full turns are added first.
  // From pi/2 to 0, -pi/2 becomes a sweep of 3 pi/2.
  double sweep = std::fmod(a2 - a1 + two * 2, two);
  // Radials in the same direction select the whole shape instead of nothing.
  if (sweep == 0) sweep = two;
  std::vector<cairo_rectangle_int_t> rects;
  int n = cairo_region_num_rectangles(shape);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t rc;
    cairo_region_get_rectangle(shape, i, &rc);
    for (int y = rc.y; y < rc.y + rc.height; ++y) {
      int run = -1;  // start of the current run of pixels in the sector
      // Runs one column past the rectangle, where `in` is forced to false, so that a run reaching
      // the right edge is closed and recorded.
      for (int x = rc.x; x <= rc.x + rc.width; ++x) {
        bool in = false;
        if (x < rc.x + rc.width) {
          // Tests the pixel's centre, hence the 0.5. The angle is measured from the first radial,
          // so one comparison with the sweep is enough even when the sector crosses the jump in
          // atan2.
          double a = std::fmod(Angle(x + 0.5, y + 0.5, cx, cy) - a1 + two * 2, two);
          in = a <= sweep;
        }
        if (in && run < 0) run = x;
        if (!in && run >= 0) {
          rects.push_back({run, y, x - run, 1});
          run = -1;
        }
      }
    }
  }
  return RegionFromSpans(rects);
}

}  // namespace

}  // namespace platform::paint

using namespace platform;
using namespace platform::paint;

// ---- Fills --------------------------------------------------------------------------

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !rc) return 0;
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  // Must run before GetBrush, because these small values are colour indexes in disguise and not
  // handles. The value 1 stands for system colour 0.
  if (v > 0 && v <= 31) brush = GetSysColorBrush(int(v - 1));  // (HBRUSH)(COLOR_x + 1)
  BrushObj* b = GetBrush(brush);
  if (!b) return 0;
  Canvas cv(dc);
  FillBox(cv, rc->left, rc->top, rc->right, rc->bottom, b, 0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  BrushObj* b = GetBrush(brush);
  if (!dc || !rc || !b) return 0;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return 0;
  // Four edges that do not overlap: a pattern brush paints each pixel once.
  long long l = rc->left, t = rc->top, r = rc->right, bt = rc->bottom;
  Canvas cv(dc);
  // For a 10 by 5 rectangle at 0,0 this paints row 0, then row 4, then columns 0 and 9 over rows 1
  // to 3. The tests below skip edges that would coincide when the rectangle is one or two pixels
  // high or one wide.
  FillBox(cv, l, t, r, std::min(t + 1, bt), b, 0);
  if (bt - t > 1) FillBox(cv, l, bt - 1, r, bt, b, 0);
  if (bt - t > 2) {
    FillBox(cv, l, t + 1, std::min(l + 1, r), bt - 1, b, 0);
    if (r - l > 1) FillBox(cv, r - 1, t + 1, r, bt - 1, b, 0);
  }
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  if (!rc) return FALSE;
  // DSTINVERT depends on the target alone, so the DC's brush plays no part in the result.
  return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  RegionObj* r = GetRegion(rgn);
  BrushObj* b = GetBrush(brush);
  if (!dc || !r || !b) return FALSE;
  Canvas cv(dc);
  FillArea(cv, r->rgn.get(), b, 0);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  // FillRgn takes the lock again while it is held here, so FETTLE_GDI_LOCK has to allow nesting on
  // one thread.
  return dc ? FillRgn(hdc, rgn, dc->st.brush) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  RegionObj* r = GetRegion(rgn);
  BrushObj* b = GetBrush(brush);
  if (!dc || !r || !b || w <= 0 || h <= 0) return FALSE;
  // The subtraction below changes its first argument, so it works on a copy and the caller's
  // region stays intact.
  Region frame = CopyRegion(r->rgn.get());
  Region inner = ErodeRegion(r->rgn.get(), w, h);
  cairo_region_subtract(frame.get(), inner.get());
  Canvas cv(dc);
  FillArea(cv, frame.get(), b, 0);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r) return FALSE;
  Canvas cv(dc);
  // R2_NOT ignores the pen colour, so the value passed here has no effect on the result.
  PaintColor(cv, r->rgn.get(), 0xFF000000u, R2_NOT);
  return TRUE;
}

// ---- Lines and shapes -------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.pos;
  dc->st.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  POINT pts[2] = {dc->st.pos, POINT{x, y}};
  {
    Canvas cv(dc);
    StrokePath(cv, pts, 2, false);
  }
  // The position moves even when nothing was drawn, for instance with a null pen, so that a chain
  // of LineTo calls stays connected.
  dc->st.pos = pts[1];
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int n) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !pts || n < 2) return FALSE;
  Canvas cv(dc);
  // The DC's current position is neither read nor changed, unlike in LineTo.
  StrokePath(cv, pts, n, false);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int n) {
  return PolyPolygon(hdc, pts, &n, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !pts || !counts || polys <= 0) return FALSE;
  // All counts are checked before anything is painted, so a bad one fails the call without leaving
  // a partial drawing.
  for (int i = 0; i < polys; ++i)
    if (counts[i] < 2) return FALSE;
  Canvas cv(dc);
  // The polygons are filled together, so where they overlap the DC's fill mode decides what is
  // inside. Outlines follow, so that they lie on top of the fill.
  Region fill = PolygonRegion(pts, counts, polys, dc->st.polyFill);
  FillArea(cv, fill.get(), GetBrush(dc->st.brush), dc->st.rop2);
  const POINT* p = pts;
  for (int i = 0; i < polys; ++i) {
    StrokePath(cv, p, counts[i], true);
    // The points of all polygons are stored back to back; each one starts where the previous one
    // ended.
    p += counts[i];
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  Canvas cv(dc);
  PenObj* pen = GetPen(dc->st.pen);
  if (!pen || pen->Kind() == PS_NULL) {
    // Without a pen the filled area is one pixel smaller each way.
    Region fill = MakeRegion(l, t, r - 1, b - 1);
    FillArea(cv, fill.get(), GetBrush(dc->st.brush), dc->st.rop2);
    return TRUE;
  }
  // A thin dashed pen cannot go through DrawShape, which paints its outline as a solid ring.
  if (pen->width <= 1 && StylePattern(pen->Kind())) {
    // The fill stops one pixel inside the outline, so with a transparent background the dash gaps
    // show the old target and not the brush.
    Region fill = MakeRegion(l + 1, t + 1, r - 1, b - 1);
    FillArea(cv, fill.get(), GetBrush(dc->st.brush), dc->st.rop2);
    // Right and bottom are exclusive, so the outline runs along r - 1 and b - 1. Rectangle (0, 0,
    // 10, 5) has its far corner at (9, 4).
    POINT pts[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
    StrokePath(cv, pts, 4, true);
    return TRUE;
  }
  DrawShape(cv, MakeRegion(l, t, r, b));
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Canvas cv(dc);
  DrawShape(cv, RoundRectRegion(l, t, r, b, w, h));
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Canvas cv(dc);
  DrawShape(cv, EllipseRegion(l, t, r, b));
  return TRUE;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Canvas cv(dc);
  if (!cv.ok()) return FALSE;
  PenObj* pen = GetPen(dc->st.pen);
  // Sector measures an angle for each pixel, so the ellipse is cut down first. Sector still gets
  // the full l, t, r, b, because the centre must come from the uncut ellipse.
  Region e = NearSurface(cv, EllipseRegion(l, t, r, b), PenReach(pen));
  // The sector is taken before DrawShape erodes it, so the straight edges along the radials are
  // outlined as well as the curve.
  DrawShape(cv, Sector(e.get(), l, t, r, b, x1, y1, x2, y2));
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  PenObj* pen = GetPen(dc->st.pen);
  if (!pen || pen->Kind() == PS_NULL) return TRUE;
  Canvas cv(dc);
  if (!cv.ok()) return FALSE;
  Region e = NearSurface(cv, EllipseRegion(l, t, r, b), PenReach(pen));
  // The order is the reverse of Pie: the ring is made first and the sector cut from it afterwards,
  // so no outline appears along the radials.
  Region inner = ErodeRegion(e.get(), PenReach(pen), PenReach(pen));
  cairo_region_subtract(e.get(), inner.get());
  Region arc = Sector(e.get(), l, t, r, b, x1, y1, x2, y2);
  PaintColor(cv, arc.get(), PenColor(dc, pen), dc->st.rop2);
  return TRUE;
}

// ---- Pixels ---------------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  Canvas cv(dc);
  int tx = cv.TX(x), ty = cv.TY(y);
  if (!cv.ok() || !cv.Visible(tx, ty)) return CLR_INVALID;
  std::uint32_t p = ToPixel(color);
  if (cv.mono()) p = MonoPixel(p);
  cv.row(ty)[tx] = p;
  // Returns the colour actually stored, which on a monochrome target can differ from the one asked
  // for.
  return FromPixel(p);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  Canvas cv(dc);
  int tx = cv.TX(x), ty = cv.TY(y);
  if (!cv.ok() || !cv.Visible(tx, ty)) return CLR_INVALID;
  return FromPixel(cv.row(ty)[tx]);
}

// ---- Blits ------------------------------------------------------------------------------------

namespace {

bool RopUsesSource(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // The raster code is a truth table whose bit index is pattern * 4 + source * 2 + target. The
  // source matters if entries two apart differ. 0xCC gives 0x33 and so uses it; 0x55 gives 0 and
  // does not.
  return ((t >> 2) ^ t) & 0x33;
}
bool RopUsesPattern(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // The same test for the pattern, whose entries lie four apart. 0xF0 gives 0x0F and uses it; 0xCC
  // gives 0.
  return ((t >> 4) ^ t) & 0x0F;
}

// A span [origin, origin + size) after a signed size: negative sizes extend
// to the left of (and include) the origin.
void Normalise(int& pos, int& size, bool& flipped) {
  flipped = size < 0;
  if (flipped) {
    // For pos = 10 and size = -4 this gives pos = 7 and size = 4, covering pixels 7 to 10.
    pos = pos + size + 1;
    size = -size;
  }
}

// A snapshot of source pixels as the destination should see them.
// Only the part of the requested rectangle on the source surface is kept
// (columns ox.. ox+sw, rows oy.. oy+sh of it): a huge request costs no more
// than the surface.
struct SourceImage {
  int x0 = 0, y0 = 0, w = 0, h = 0;  // logical rect in the source DC
  int ox = 0, oy = 0, sw = 0, sh = 0;
  std::vector<std::uint32_t> px;
  // Indexes count from the corner of the requested rectangle, not of the stored part. There is no
  // bounds check, so callers need ok() first or must know that the whole request was stored.
  std::uint32_t at(int i, int j) const { return px[size_t(j - oy) * size_t(sw) + size_t(i - ox)]; }
  bool ok(int i, int j) const { return i >= ox && i < ox + sw && j >= oy && j < oy + sh; }
};

// Copies a source rectangle, converting between monochrome and colour as
// the original does: mono 0/1 becomes the destination's text/background
// colours; colour to mono is white where the pixel equals the source's
// background colour.
bool Snapshot(DCObj* src, DCObj* dst, int x, int y, int w, int h, SourceImage& out) {
  // The pixels are copied before the target is written, so a blit whose source and destination
  // overlap on one surface still reads the old contents.
  Canvas cv(src);
  if (!cv.ok()) return false;
  out.x0 = x; out.y0 = y; out.w = w; out.h = h;
  // Index i of the request is target column tx0 + i.
  long long tx0 = (long long)x + cv.TX(0), ty0 = (long long)y + cv.TY(0);
  // If the request starts at target column -5, columns 0 to 4 of it are off the surface and i0
  // becomes 5.
  long long i0 = std::max(0LL, -tx0), i1 = std::min<long long>(w, cv.width() - tx0);
  long long j0 = std::max(0LL, -ty0), j1 = std::min<long long>(h, cv.height() - ty0);
  out.px.clear();
  out.ox = out.oy = out.sw = out.sh = 0;
  // A request wholly off the surface is a success with an empty image: ok() then rejects each
  // index, and blits that test it draw nothing.
  if (i1 <= i0 || j1 <= j0) return true;
  out.ox = int(i0); out.oy = int(j0); out.sw = int(i1 - i0); out.sh = int(j1 - j0);
  out.px.assign(size_t(out.sw) * size_t(out.sh), 0);
  bool srcMono = cv.mono(), dstMono = dst->Mono();
  std::uint32_t srcBk = ToPixel(src->st.bk) & 0xFFFFFF;
  std::uint32_t dstText = ToPixel(dst->st.text), dstBk = ToPixel(dst->st.bk);
  for (int j = out.oy; j < out.oy + out.sh; ++j) {
    const std::uint32_t* row = cv.row(int(ty0 + j));
    if (srcMono == dstMono) {  // nothing to convert: the row as it is
      std::memcpy(&out.px[size_t(j - out.oy) * size_t(out.sw)], row + tx0 + out.ox, size_t(out.sw) * 4);
      continue;
    }
    for (int i = out.ox; i < out.ox + out.sw; ++i) {
      std::uint32_t v = row[tx0 + i];
      if (srcMono && !dstMono) v = (v & 0xFFFFFF) ? dstBk : dstText;
      else if (!srcMono && dstMono) v = (v & 0xFFFFFF) == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
      out.px[size_t(j - out.oy) * size_t(out.sw) + size_t(i - out.ox)] = v;
    }
  }
  return true;
}

// Maps destination index i of n onto source index of m (nearest), mirrored
// when asked.
inline int MapIndex(int i, int n, int m, bool mirror) {
  // Samples at the centre of the destination pixel: for n = 4 and m = 2, indexes 0 to 3 give 0, 0,
  // 1, 1, and for equal sizes index i maps to itself. The product is 64-bit because both sizes may
  // be large.
  int s = int((std::int64_t(i) * 2 + 1) * m / (std::int64_t(n) * 2));
  if (s >= m) s = m - 1;
  return mirror ? m - 1 - s : s;
}

// Box average used by HALFTONE when shrinking.
std::uint32_t BoxAverage(const SourceImage& s, int i, int n, int j, int k, bool mx, bool my) {
  // Shrinking 10 columns to 4, index 1 covers source columns 2 to 4. The max keeps the box at
  // least one pixel wide when that axis is not being shrunk.
  long long sx0 = (long long)i * s.w / n, sx1 = std::max(sx0 + 1, (long long)(i + 1) * s.w / n);
  long long sy0 = (long long)j * s.h / k, sy1 = std::max(sy0 + 1, (long long)(j + 1) * s.h / k);
  // Only the part of the box the snapshot holds.
  long long kx0 = mx ? s.w - s.ox - s.sw : s.ox, ky0 = my ? s.h - s.oy - s.sh : s.oy;
  // The box is counted in mirrored order, so the stored part must be too. With w = 10, ox = 2 and
  // sw = 5, the mirrored columns 3 to 7 stand for source columns 6 down to 2.
  sx0 = std::max(sx0, kx0); sx1 = std::min<long long>(sx1, kx0 + s.sw);
  sy0 = std::max(sy0, ky0); sy1 = std::min<long long>(sy1, ky0 + s.sh);
  std::uint64_t a = 0, r = 0, g = 0, b = 0, cnt = 0;
  for (long long y = sy0; y < sy1; ++y)
    for (long long x = sx0; x < sx1; ++x) {
      int xi = int(mx ? s.w - 1 - x : x), yi = int(my ? s.h - 1 - y : y);
      if (!s.ok(xi, yi)) continue;
      std::uint32_t v = s.at(xi, yi);
      a += v >> 24; r += (v >> 16) & 0xFF; g += (v >> 8) & 0xFF; b += v & 0xFF;
      ++cnt;
    }
  if (!cnt) return 0;
  return std::uint32_t(((a / cnt) << 24) | ((r / cnt) << 16) | ((g / cnt) << 8) | (b / cnt));
}

BOOL Blit(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, int cx1, int cy1, DWORD rop,
          bool stretch) {
  DCObj* dst = FindDC(hdst);
  if (!dst) return FALSE;
  bool useSrc = RopUsesSource(rop), usePat = RopUsesPattern(rop);
  // The source DC is looked up only when the operation reads it, so callers such as PatBlt can
  // pass a null handle.
  DCObj* src = useSrc ? FindDC(hsrc) : nullptr;
  if (useSrc && !src) return FALSE;
  bool fx, fy, sfx = false, sfy = false;
  Normalise(x, cx, fx);
  Normalise(y, cy, fy);
  if (!stretch) { cx1 = cx; cy1 = cy; }
  else if (useSrc) {
    Normalise(x1, cx1, sfx);
    Normalise(y1, cy1, sfy);
  }
  if (cx == 0 || cy == 0 || (useSrc && (cx1 == 0 || cy1 == 0))) return TRUE;
  SourceImage img;
  if (useSrc && !Snapshot(src, dst, x1, y1, cx1, cy1, img)) return FALSE;
  // Two negative sizes on one axis cancel out; the image is mirrored only where the destination
  // and source signs differ.
  bool mirrorX = stretch && (fx != sfx), mirrorY = stretch && (fy != sfy);
  bool halftone = stretch && dst->st.stretchMode == HALFTONE && useSrc;
  Canvas cv(dst);
  if (!cv.ok()) return FALSE;
  BrushObj* brush = GetBrush(dst->st.brush);
  unsigned t = (rop >> 16) & 0xFF;
  bool mono = cv.mono();
  long long tx0 = (long long)x + cv.TX(0), ty0 = (long long)y + cv.TY(0);
  // Monochrome targets are left out because each pixel has to pass through MonoPixel. Snapshot has
  // already converted the colours, so whole rows can be copied.
  if (!stretch && useSrc && t == 0xCC && !mono) {
    // A plain copy: each clipped row straight from the snapshot.
    cv.Rects(tx0, ty0, tx0 + cx, ty0 + cy, [&](int a, int y0, int b, int y1) {
      for (int ty = y0; ty < y1; ++ty) {
        long long j = ty - ty0;
        // Rows and columns that the source surface does not have leave the target as it was.
        if (j < img.oy || j >= (long long)img.oy + img.sh) continue;
        long long i0 = std::max<long long>(a - tx0, img.ox), i1 = std::min<long long>(b - tx0, (long long)img.ox + img.sw);
        if (i0 >= i1) continue;
        std::memcpy(cv.row(ty) + (tx0 + i0), &img.px[size_t(j - img.oy) * size_t(img.sw) + size_t(i0 - img.ox)],
                    size_t(i1 - i0) * 4);
      }
    });
    return TRUE;
  }
  Region area = MakeRegion(tx0, ty0, tx0 + cx, ty0 + cy);
  cv.Spans(area.get(), [&](int ty, int a, int b) {
    std::uint32_t* row = cv.row(ty);
    int j = int(ty - ty0);
    int sj = useSrc ? MapIndex(j, cy, cy1, mirrorY) : 0;
    for (int tx = a; tx < b; ++tx) {
      int i = int(tx - tx0);
      std::uint32_t s = 0;
      if (useSrc) {
        int si = MapIndex(i, cx, cx1, mirrorX);
        if (!img.ok(si, sj)) continue;
        // Averaging pays off only when at least one axis shrinks; otherwise the nearest pixel is
        // used even in HALFTONE mode.
        s = halftone && (cx < cx1 || cy < cy1) ? BoxAverage(img, i, cx, j, cy, mirrorX, mirrorY) : img.at(si, sj);
      }
      if (t == 0xCC) {  // SRCCOPY keeps the pixel as it is, alpha included
        row[tx] = mono ? MonoPixel(s) : s;
        continue;
      }
      std::uint32_t p = 0;
      if (usePat) {
        // The raster operation needs a pattern value at each pixel, so a hatch gap or a missing
        // brush counts as 0 here instead of skipping the pixel.
        if (!brush || !BrushPixel(cv, brush, tx, ty, p)) p = 0;
        if (mono) p = MonoPixel(p);
      }
      std::uint32_t v = Rop3(t, p, s, row[tx]);
      row[tx] = mono ? MonoPixel(v) : v;
    }
  });
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  FETTLE_GDI_LOCK;
  // The mask drops the top byte, which can carry flags such as CAPTUREBLT that are not part of the
  // raster operation.
  return Blit(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop & 0x00FFFFFF, false);
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1, DWORD rop) {
  FETTLE_GDI_LOCK;
  return Blit(dst, x, y, cx, cy, src, x1, y1, cx1, cy1, rop & 0x00FFFFFF, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  FETTLE_GDI_LOCK;
  // There is no source DC to read here, so operations that need one are refused.
  if (RopUsesSource(rop)) return FALSE;
  return Blit(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop & 0x00FFFFFF, false);
}

// ---- Blending, colour keys and gradients --------------------------------------------------

namespace {
// Adding 127 rounds to nearest: 127 gives 0 and 128 gives 1.
inline std::uint32_t Div255(std::uint32_t v) { return (v + 127) / 255; }
}

BOOL AlphaBlend(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION bf) {
  FETTLE_GDI_LOCK;
  DCObj* dst = FindDC(hdst);
  DCObj* src = FindDC(hsrc);
  if (!dst || !src || bf.BlendOp != AC_SRC_OVER) return FALSE;
  if (cx < 0 || cy < 0 || cx1 < 0 || cy1 < 0) return FALSE;
  if (cx == 0 || cy == 0 || cx1 == 0 || cy1 == 0) return TRUE;
  SourceImage img;
  {
    // The source rectangle must lie inside the source surface.
    Canvas sc(src);
    if (!sc.ok()) return FALSE;
    long long sx = (long long)x1 + sc.TX(0), sy = (long long)y1 + sc.TY(0);
    if (sx < 0 || sy < 0 || sx + cx1 > sc.width() || sy + cy1 > sc.height()) return FALSE;
  }
  if (!Snapshot(src, dst, x1, y1, cx1, cy1, img)) return FALSE;
  Canvas cv(dst);
  if (!cv.ok()) return FALSE;
  std::uint32_t sca = bf.SourceConstantAlpha;
  bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
  long long tx0 = (long long)x + cv.TX(0), ty0 = (long long)y + cv.TY(0);
  Region area = MakeRegion(tx0, ty0, tx0 + cx, ty0 + cy);
  cv.Spans(area.get(), [&](int ty, int a, int b) {
    std::uint32_t* row = cv.row(ty);
    int sj = MapIndex(int(ty - ty0), cy, cy1, false);
    for (int tx = a; tx < b; ++tx) {
      int si = MapIndex(int(tx - tx0), cx, cx1, false);
      // No ok() test is needed: the source rectangle was checked to lie on the surface, so the
      // snapshot holds all of it, and MapIndex stays within its size.
      std::uint32_t s = img.at(si, sj), d = row[tx];
      std::uint32_t sa = perPixel ? (s >> 24) : 255;
      std::uint32_t out = 0;
      std::uint32_t ea = Div255(sa * sca);  // effective source alpha
      for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sc = shift == 24 ? sa : (s >> shift) & 0xFF;
        std::uint32_t dc = (d >> shift) & 0xFF;
        // With per-pixel alpha the source colours are taken as already multiplied by their alpha,
        // so they are scaled by the constant alpha only. For s = 128, sa = 128, sca = 255 and d =
        // 255, this gives 128 + 127 = 255.
        std::uint32_t v = perPixel ? Div255(sc * sca) + Div255(dc * (255 - ea))
                                   : Div255(sc * sca + dc * (255 - sca));
        // Colours larger than their alpha can push the sum past 255, and without the limit the
        // excess would spill into the next channel.
        out |= std::min<std::uint32_t>(v, 255) << shift;
      }
      row[tx] = out;
    }
  });
  return TRUE;
}

BOOL TransparentBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, int cx1, int cy1,
                    UINT key) {
  FETTLE_GDI_LOCK;
  DCObj* dst = FindDC(hdst);
  DCObj* src = FindDC(hsrc);
  if (!dst || !src || cx <= 0 || cy <= 0 || cx1 <= 0 || cy1 <= 0) return FALSE;
  // Compare keys against the source's own pixels, before any mono conversion.
  SourceImage raw, img;
  // Passing the source as its own destination makes both sides equally mono or colour, so `raw` is
  // unconverted. Both snapshots cover the same rectangle, so one ok() test on `raw` serves for
  // `img` too.
  if (!Snapshot(src, src, x1, y1, cx1, cy1, raw) || !Snapshot(src, dst, x1, y1, cx1, cy1, img)) return FALSE;
  std::uint32_t k = ToPixel(key) & 0xFFFFFF;
  Canvas cv(dst);
  if (!cv.ok()) return FALSE;
  long long tx0 = (long long)x + cv.TX(0), ty0 = (long long)y + cv.TY(0);
  Region area = MakeRegion(tx0, ty0, tx0 + cx, ty0 + cy);
  bool mono = cv.mono();
  cv.Spans(area.get(), [&](int ty, int a, int b) {
    std::uint32_t* row = cv.row(ty);
    int sj = MapIndex(int(ty - ty0), cy, cy1, false);
    for (int tx = a; tx < b; ++tx) {
      int si = MapIndex(int(tx - tx0), cx, cx1, false);
      if (!raw.ok(si, sj) || (raw.at(si, sj) & 0xFFFFFF) == k) continue;
      std::uint32_t v = img.at(si, sj) | 0xFF000000u;
      row[tx] = mono ? MonoPixel(v) : v;
    }
  });
  return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nv, void* mesh, ULONG nMesh, ULONG mode) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !v || !mesh) return FALSE;
  Canvas cv(dc);
  if (!cv.ok()) return FALSE;
  auto color = [](double r, double g, double b) {
    // Vertex colours are 16-bit, and the shift keeps the high byte. The clamp comes first because
    // interpolation can go slightly out of range, and converting a negative double to unsigned is
    // undefined.
    auto c = [](double x) { return std::uint32_t(std::clamp(x, 0.0, 65535.0)) >> 8; };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
  };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
      // Indexes are checked as each rectangle is reached, so a bad one fails the call but leaves
      // the earlier rectangles painted.
      if (rects[m].UpperLeft >= nv || rects[m].LowerRight >= nv) return FALSE;
      // These are copies, so the swap below does not disturb the caller's vertices, which other
      // rectangles may share.
      TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
      int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
      // Colours run from the vertex nearer the left (or top) edge.
      if ((mode == GRADIENT_FILL_RECT_H && a.x > b.x) || (mode == GRADIENT_FILL_RECT_V && a.y > b.y))
        std::swap(a, b);
      int span = mode == GRADIENT_FILL_RECT_H ? r - l : bt - t;
      Region area = MakeRegion(cv.TX(l), cv.TY(t), cv.TX(r), cv.TY(bt));
      bool mono = cv.mono();
      cv.Spans(area.get(), [&](int ty, int x0, int x1) {
        std::uint32_t* row = cv.row(ty);
        for (int tx = x0; tx < x1; ++tx) {
          int pos = mode == GRADIENT_FILL_RECT_H ? tx - cv.TX(l) : ty - cv.TY(t);
          // The first pixel has exactly the starting colour and the last falls one step short of
          // the end colour: a span of 4 gives 0, 0.25, 0.5 and 0.75.
          double f = span > 0 ? double(pos) / span : 0;
          std::uint32_t p = color(a.Red + (b.Red - a.Red) * f, a.Green + (b.Green - a.Green) * f,
                                  a.Blue + (b.Blue - a.Blue) * f);
          row[tx] = mono ? MonoPixel(p) : p;
        }
      });
    }
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
      if (tris[m].Vertex1 >= nv || tris[m].Vertex2 >= nv || tris[m].Vertex3 >= nv) return FALSE;
      const TRIVERTEX& A = v[tris[m].Vertex1];
      const TRIVERTEX& B = v[tris[m].Vertex2];
      const TRIVERTEX& C = v[tris[m].Vertex3];
      POINT pts[3] = {{A.x, A.y}, {B.x, B.y}, {C.x, C.y}};
      int three = 3;
      Region shape = PolygonRegion(pts, &three, 1, ALTERNATE);
      double den = double(B.y - C.y) * (A.x - C.x) + double(C.x - B.x) * (A.y - C.y);
      // den is twice the signed area. Zero means that the corners lie on one line, so there is
      // nothing to fill and the weights would divide by zero.
      if (den == 0) continue;
      Region area = cv.ToTarget(shape.get());
      cv.Spans(area.get(), [&](int ty, int x0, int x1) {
        std::uint32_t* row = cv.row(ty);
        double py = ty - cv.TY(0) + 0.5;
        for (int tx = x0; tx < x1; ++tx) {
          double px = tx - cv.TX(0) + 0.5;
          // The weights are barycentric: each is 1 at its own corner, and they add up to 1. For
          // A(0,0), B(4,0), C(0,4), den is 16, and the centre of pixel (0,0) gives wa = 0.75 and
          // wb = wc = 0.125.
          double wa = ((B.y - C.y) * (px - C.x) + (C.x - B.x) * (py - C.y)) / den;
          double wb = ((C.y - A.y) * (px - C.x) + (A.x - C.x) * (py - C.y)) / den;
          double wc = 1 - wa - wb;
          row[tx] = color(A.Red * wa + B.Red * wb + C.Red * wc, A.Green * wa + B.Green * wb + C.Green * wc,
                          A.Blue * wa + B.Blue * wb + C.Blue * wc);
        }
      });
    }
    return TRUE;
  }
  return FALSE;
}

// ---- Solid and 3-D rectangles -------------------------------------------------------------

namespace platform::paint {

void FillSolidRect(HDC hdc, const RECT& rc, COLORREF color) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return;
  Canvas cv(dc);
  Region r = MakeRegion(rc.left, rc.top, rc.right, rc.bottom);
  // Paints with R2_COPYPEN, so the DC's brush and raster operation have no influence.
  PaintColor(cv, r.get(), ToPixel(color), R2_COPYPEN);
}

void Draw3dRect(HDC hdc, const RECT& rc, COLORREF tl, COLORREF br) {
  // The top and left strips stop one pixel short and `br` is painted last, so the top-right and
  // bottom-left corners take `br`. For a 10 by 5 rectangle at 0,0, `tl` covers columns 0 to 8 of
  // row 0 and rows 0 to 3 of column 0.
  int x = rc.left, y = rc.top, cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  FillSolidRect(hdc, RECT{x, y, x + cx - 1, y + 1}, tl);
  FillSolidRect(hdc, RECT{x, y, x + 1, y + cy - 1}, tl);
  FillSolidRect(hdc, RECT{x + cx - 1, y, x + cx, y + cy}, br);
  FillSolidRect(hdc, RECT{x, y + cy - 1, x + cx, y + cy}, br);
}

}  // namespace platform::paint
