// Objects behind the GDI handles and the rasteriser's shared pieces.
// Private to platform/paint.
#pragma once
#include <cairo.h>

#include <algorithm>
#include <array>
#include <set>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/paint/gdi.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform::paint {

// Every GDI call holds this guard: worker threads may draw into memory DCs.
// The first thread to draw (the user-interface thread) takes no lock while
// it is the only one; the first call from any other thread turns the guard
// into a plain recursive lock for every thread from then on (dc.cpp).
class GdiGuard {
 public:
  GdiGuard();
  ~GdiGuard();
  GdiGuard(const GdiGuard&) = delete;
  GdiGuard& operator=(const GdiGuard&) = delete;

 private:
  bool outer_ = false, locked_ = false;
};
#define FETTLE_GDI_LOCK ::platform::paint::GdiGuard gdiLock_

struct RegionDeleter {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using Region = std::unique_ptr<cairo_region_t, RegionDeleter>;
inline Region MakeRegion() { return Region(cairo_region_create()); }
// Coordinates beyond this are clamped: no surface comes near it, and the
// margin keeps later translations by a DC's origin from overflowing.
inline constexpr long long kCoordLimit = 1 << 28;
// Shapes (ellipses, polygons, round corners) are scanned row by row only
// within this distance of the origin, far beyond any surface.
inline constexpr long long kScanLimit = 1 << 16;
inline int ClampCoord(long long v) { return int(std::clamp(v, -kCoordLimit, kCoordLimit)); }
inline Region MakeRegion(long long l, long long t, long long r, long long b) {
  int cl = ClampCoord(l), ct = ClampCoord(t), cr = ClampCoord(r), cb = ClampCoord(b);
  cairo_rectangle_int_t rc{cl, ct, std::max(0, cr - cl), std::max(0, cb - ct)};
  if (rc.width == 0 || rc.height == 0) return MakeRegion();
  return Region(cairo_region_create_rectangle(&rc));
}
inline Region CopyRegion(const cairo_region_t* r) { return Region(cairo_region_copy(r)); }
// Rows of spans (y, x0, x1 exclusive) into a region.
Region RegionFromSpans(const std::vector<cairo_rectangle_int_t>& rects);
int RegionType(const cairo_region_t* r);  // NULLREGION, SIMPLEREGION, COMPLEXREGION
// Pixels whose centres lie inside the polygon(s).
Region PolygonRegion(const POINT* pts, const int* counts, int polys, int fillMode);
Region EllipseRegion(int l, int t, int r, int b);
Region RoundRectRegion(int l, int t, int r, int b, int w, int h);
// The region shrunk by w columns and h rows from every edge.
Region ErodeRegion(const cairo_region_t* r, int w, int h);

class PenObj : public HandleObject {
 public:
  int style = PS_SOLID;  // full style word
  int width = 1;
  COLORREF color = 0;
  bool ext = false;
  bool dcPen = false;  // the DC_PEN stock object
  int Kind() const { return style & PS_STYLE_MASK; }
};

class BitmapObj;

class BrushObj : public HandleObject {
 public:
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool dcBrush = false;
  // BS_PATTERN: a private copy of the bitmap's pixels.
  cairo_surface_t* pattern = nullptr;
  bool monoPattern = false;
  ~BrushObj() override {
    if (pattern) cairo_surface_destroy(pattern);
  }
};

class FontObj : public HandleObject {
 public:
  LOGFONTW lf{};
  PangoFontDescription* desc = nullptr;  // made on first use
  bool measured = false;
  int ascent = 0, descent = 0, aveWidth = 0, maxWidth = 0, internalLeading = 0;
  std::u16string family;  // the family fontconfig chose
  int cacheId = 0;         // same for fonts that shape text alike (text caches' key)
  ~FontObj() override;
};

class BitmapObj : public HandleObject {
 public:
  cairo_surface_t* surface = nullptr;  // ARGB32, one reference held
  int bpp = 32;                        // 1 or 32 as created
  bool dib = false;
  bool bottomUp = false;
  std::vector<std::uint8_t> dibBits;  // bottom-up DIB rows in Windows order
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  // Bottom-up DIBs: bring the surface up to date from the bits and back.
  void Pull();
  void Push();
  ~BitmapObj() override {
    if (surface) cairo_surface_destroy(surface);
  }
};

class RegionObj : public HandleObject {
 public:
  Region rgn = MakeRegion();
};

struct DCState {
  HPEN pen{};
  HBRUSH brush{};
  HFONT font{};
  HBITMAP bitmap{};  // memory DCs
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  COLORREF dcBrush = RGB(255, 255, 255);
  COLORREF dcPen = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  POINT viewport{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT pos{0, 0};
  Region clip;  // device units; null when there is none
  DCState() = default;
  DCState(const DCState& o);
  DCState& operator=(const DCState& o);
};

class DCObj : public HandleObject {
 public:
  bool memory = false;
  cairo_surface_t* target = nullptr;  // one reference held
  POINT origin{0, 0};
  Region visible;  // target pixels; null = whole target
  HWND window{};
  DCState st;
  std::vector<DCState> saved;

  // Logical to device offset, device to target offset.
  int LX() const { return st.viewport.x - st.windowOrg.x; }
  int LY() const { return st.viewport.y - st.windowOrg.y; }
  // The area drawing may touch, in target pixels (cached).
  const cairo_region_t* Clip();
  void Invalidate();  // clip, origin or target changed
  cairo_t* Context();
  BitmapObj* Bitmap() const;  // selected bitmap of a memory DC
  bool Mono() const { auto* b = Bitmap(); return b && b->bpp == 1; }
  ~DCObj() override;

 private:
  Region clipCache_;
  cairo_t* cr_ = nullptr;
};

// Every live DC, to tell whether an object is selected somewhere.
std::set<DCObj*>& LiveDCs();
bool SelectedAnywhere(HGDIOBJ h);

DCObj* FindDC(HDC hdc);
PenObj* GetPen(HGDIOBJ h);
BrushObj* GetBrush(HGDIOBJ h);
FontObj* GetFont(HGDIOBJ h);
BitmapObj* GetBitmap(HGDIOBJ h);
RegionObj* GetRegion(HGDIOBJ h);

// Stock object handles (made on first use).
HGDIOBJ Stock(int index);
HBITMAP DefaultBitmap();
void EnsureFontMeasured(FontObj* f);

// Pixel helpers. Pixels are native-endian 0xAARRGGBB.
inline std::uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}
inline COLORREF FromPixel(std::uint32_t p) {
  return RGB(BYTE((p >> 16) & 0xFF), BYTE((p >> 8) & 0xFF), BYTE(p & 0xFF));
}
inline std::uint32_t MonoPixel(std::uint32_t p) {
  unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFFFu : 0xFF000000u;
}
// A binary raster operation on the RGB bits of pen P and destination D.
inline std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d) {
  unsigned t = unsigned(rop - 1) & 0xF;
  std::uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return (r & 0x00FFFFFFu) | 0xFF000000u;
}
// A ternary raster operation (high word of the ROP code) on P, S, D.
inline std::uint32_t Rop3(unsigned t, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(t >> i & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// A DC's pixels opened for drawing: flushes cairo before and marks the
// surface dirty after.
class Canvas {
 public:
  explicit Canvas(DCObj* dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool ok() const { return data_ != nullptr; }
  DCObj* dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  bool mono() const { return mono_; }
  std::uint32_t* row(int y) const { return data_ + std::ptrdiff_t(y) * stride_; }
  std::uint32_t* data() const { return data_; }
  int stride() const { return stride_; }  // in pixels
  // Logical to target pixels.
  int TX(int x) const { return x + ox_; }
  int TY(int y) const { return y + oy_; }
  const cairo_region_t* clip() const { return clip_; }
  bool Visible(int tx, int ty) const;
  // The box [l, r) x [t, b) (target pixels) ∩ clip, one call per rectangle
  // f(x0, y0, x1, y1); nothing is allocated.
  template <class F> void Rects(long long l, long long t, long long r, long long b, F&& f) const {
    if (l >= r || t >= b) return;
    int n = cairo_region_num_rectangles(clip_);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t rc;
      cairo_region_get_rectangle(clip_, i, &rc);
      if (rc.y >= b) break;  // rectangles come in bands of ascending y
      long long x0 = std::max<long long>(l, rc.x), x1 = std::min<long long>(r, (long long)rc.x + rc.width);
      long long y0 = std::max<long long>(t, rc.y), y1 = std::min<long long>(b, (long long)rc.y + rc.height);
      if (x0 < x1 && y0 < y1) f(int(x0), int(y0), int(x1), int(y1));
    }
  }
  // `area` (target pixels) ∩ clip, one call per span f(y, x0, x1).
  template <class F> void Spans(const cairo_region_t* area, F&& f) const {
    if (cairo_region_num_rectangles(area) == 1) {
      cairo_rectangle_int_t a;
      cairo_region_get_rectangle(area, 0, &a);
      Rects(a.x, a.y, (long long)a.x + a.width, (long long)a.y + a.height, [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) f(y, x0, x1);
      });
      return;
    }
    Region r = CopyRegion(area);
    cairo_region_intersect(r.get(), clip_);
    int n = cairo_region_num_rectangles(r.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t rc;
      cairo_region_get_rectangle(r.get(), i, &rc);
      for (int y = rc.y; y < rc.y + rc.height; ++y) f(y, rc.x, rc.x + rc.width);
    }
  }
  // A region in logical units moved to target pixels.
  Region ToTarget(const cairo_region_t* logical) const {
    Region r = CopyRegion(logical);
    cairo_region_translate(r.get(), ox_, oy_);
    return r;
  }

 private:
  DCObj* dc_;
  std::uint32_t* data_ = nullptr;
  int stride_ = 0, w_ = 0, h_ = 0, ox_ = 0, oy_ = 0;
  bool mono_ = false;
  const cairo_region_t* clip_ = nullptr;
};

// Paint with a brush over `area` (logical units), raster op as a ROP2 code or
// 0 for a plain copy of the brush.
void FillArea(Canvas& cv, const cairo_region_t* logicalArea, BrushObj* brush, int rop2);
// The same over the box [l, r) x [t, b) in logical units, without a region.
void FillBox(Canvas& cv, long long l, long long t, long long r, long long b, BrushObj* brush, int rop2);
// The colour a brush paints at target pixel (tx, ty) given the DC's state;
// false for a hollow brush or a transparent hatch gap.
bool BrushPixel(const Canvas& cv, BrushObj* brush, int tx, int ty, std::uint32_t& out);
std::uint32_t PenColor(DCObj* dc, PenObj* pen);

// Text drawing shared by TextOut and DrawText (text.cpp).
int SysColorCount();

}  // namespace platform::paint
