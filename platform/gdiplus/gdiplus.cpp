// GDI+ on cairo and pango.
//
// Index:
//   Start and stop
//   Images
//   Fonts
//   Regions
//   Graphics
//   Text
//   Clipping and transform
#include "platform/gdiplus/gdiplus.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/image/codec.h"
#include "platform/image/image_io.h"

namespace Gdiplus {

namespace {

// Balance of successful startups over shutdowns. GdiplusShutdown keeps it from going below zero.
std::atomic<int> g_started{0};
// Starts at 1 because 0 means "no token": a failed GdiplusStartup leaves 0 behind, and
// GdiplusShutdown ignores it.
std::atomic<ULONG_PTR> g_nextToken{1};

// Returns null for a non-positive size, a size the image code refuses, or a cairo failure, so
// callers need a single null test. The caller owns the surface. Cairo clears new image surfaces,
// so it starts fully transparent.
cairo_surface_t* NewSurface(int w, int h) {
  if (w <= 0 || h <= 0 || !platform::image::SizeAllowed(w, h)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // checked and the error object released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// The stride is in bytes and may exceed 4 * width, so the offset is added before the cast to
// 32-bit pixels. y is not checked. Callers flush the surface before reading or writing through the
// pointer and mark it dirty after writing.
std::uint32_t* Row(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s));
}

// Straight ARGB to cairo's premultiplied pixel and back.
std::uint32_t Premultiply(ARGB c) {
  unsigned a = c >> 24;
  // Adding 127 rounds to the nearest value: v = 100 at a = 129 gives (12900 + 127) / 255 = 51,
  // where plain division would give 50.
  auto m = [a](unsigned v) { return (v * a + 127) / 255; };
  return std::uint32_t(a) << 24 | m((c >> 16) & 255) << 16 | m((c >> 8) & 255) << 8 | m(c & 255);
}
ARGB Unpremultiply(std::uint32_t p) {
  unsigned a = p >> 24;
  // With zero alpha the colour is gone and the division below would be by zero, so the result is
  // transparent black.
  if (a == 0) return 0;
  // Rounds to nearest, and caps channels that exceed their alpha. The round trip is not exact: 100
  // at alpha 129 is stored as 51 and comes back as (13005 + 64) / 129 = 101.
  auto d = [a](unsigned v) { return std::min(255u, (v * 255 + a / 2) / a); };
  return ARGB(a) << 24 | d((p >> 16) & 255) << 16 | d((p >> 8) & 255) << 8 | d(p & 255);
}

// Cairo takes straight components from 0 to 1 here and premultiplies them itself, so the colour
// must not go through Premultiply first.
void SetSource(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

// A negative length means the text ends at its nul. Otherwise it is cut at the first nul within
// length units: "ab", nul, "cd" with length 5 gives "ab". All length units are copied before the
// search, so the buffer must be that long even when a nul comes early.
std::u16string TextOf(const WCHAR* text, INT length) {
  if (!text) return {};
  if (length < 0) return std::u16string(text);
  std::u16string s(text, std::size_t(length));
  if (auto z = s.find(u'\0'); z != std::u16string::npos) s.resize(z);
  return s;
}

// Modes without a case of their own, the default one included, are drawn bilinear.
cairo_filter_t FilterFor(InterpolationMode m) {
  switch (m) {
    case InterpolationModeNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case InterpolationModeHighQualityBilinear: return CAIRO_FILTER_GOOD;
    case InterpolationModeBicubic:
    case InterpolationModeHighQuality:
    case InterpolationModeHighQualityBicubic: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

// A context used only to measure text, and the font options every layout gets.
PangoContext* MeasureContext() {
  // Built once, on first use, and kept for the life of the process. The language guards the
  // initialisation but not later use, so callers hold TextMutex while they work with the context.
  static PangoContext* ctx = [] {
    // Asks for a FreeType font map first and takes cairo's default kind when that backend is not
    // built in.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) map = pango_cairo_font_map_new();
    // 96 is the same pixels-per-inch figure that the Font constructor uses to turn points and
    // inches into pixels.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 96.0);
    pango_context_set_language(c, pango_language_from_string("en"));
    return c;
  }();
  return ctx;
}
// Guards the shared measuring context. The mutex is not recursive, and Graphics::Text holds it for
// nearly its whole run, so nothing called from there may enter Font::GetHeight or
// Font::FromLogFont.
std::mutex& TextMutex() {
  static std::mutex m;
  return m;
}

void ApplyTextOptions(PangoContext* ctx, TextRenderingHint hint) {
  cairo_font_options_t* o = cairo_font_options_create();
  const bool mono = hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit;
  // Every hint that is not single-bit gets grey smoothing, the ClearType one included; there is no
  // subpixel colour.
  cairo_font_options_set_antialias(o, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  // The two hints without grid fitting turn off both outline hinting and metric rounding, so glyph
  // advances may be fractional. The system default counts as fitted.
  const bool fit = hint != TextRenderingHintAntiAlias && hint != TextRenderingHintSingleBitPerPixel;
  cairo_font_options_set_hint_style(o, fit ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, fit ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  // Pango keeps its own copy of the options, so ours can be freed. A layout that already exists on
  // this context must then be told with pango_layout_context_changed, as Text does.
  pango_cairo_context_set_font_options(ctx, o);
  cairo_font_options_destroy(o);
}

}  // namespace

// ---- Start and stop -------------------------------------------------------------------------

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  *token = 0;
  // The token is already 0 by now, so a caller that ignores the error and passes it to
  // GdiplusShutdown changes nothing.
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{};
  *token = g_nextToken.fetch_add(1);
  g_started.fetch_add(1);
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  if (token == 0) return;
  int n = g_started.load();
  // A failed exchange reloads n, so the test against zero is repeated on the current count. A
  // plain decrement could take the count negative when there are more shutdowns than startups.
  while (n > 0 && !g_started.compare_exchange_weak(n, n - 1)) {}
}

// ---- Images -----------------------------------------------------------------------------------

Image::~Image() {
  // Drops this object's reference. A Graphics made on the image holds one of its own, so the
  // pixels last until both are gone.
  if (surface_) cairo_surface_destroy(surface_);
}
// An image without a surface reports 0 by 0, which also makes the bounds tests in GetPixel and
// SetPixel refuse every coordinate.
UINT Image::GetWidth() const { return surface_ ? UINT(cairo_image_surface_get_width(surface_)) : 0; }
UINT Image::GetHeight() const { return surface_ ? UINT(cairo_image_surface_get_height(surface_)) : 0; }

// Reads the whole file, decodes it and converts the raster to premultiplied pixels. Each stage
// that fails sets its own status and returns before any surface is kept, so GetWidth and GetHeight
// then give 0.
Bitmap::Bitmap(const WCHAR* filename, BOOL) {
  std::vector<std::uint8_t> bytes;
  if (!filename || !platform::image::ReadWholeFile(filename, bytes)) {
    status_ = FileNotFound;
    return;
  }
  platform::image::Raster r;
  if (!platform::image::Decode(bytes.data(), bytes.size(), 0, r) || r.Empty()) {
    status_ = UnknownImageFormat;
    return;
  }
  surface_ = NewSurface(r.width, r.height);
  if (!surface_) {
    status_ = OutOfMemory;
    return;
  }
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // otherwise it may work from stale cached data.
  cairo_surface_flush(surface_);
  for (int y = 0; y < r.height; ++y) {
    std::uint32_t* row = Row(surface_, y);
    for (int x = 0; x < r.width; ++x) {
      const std::uint8_t* p = r.At(x, y);
      // The raster stores red, green, blue and alpha bytes in that order. The fourth byte counts
      // only when the raster says it has alpha; otherwise the pixel is made opaque.
      row[x] = Premultiply(Color::MakeARGB(r.alpha ? p[3] : 255, p[0], p[1], p[2]));
    }
  }
  cairo_surface_mark_dirty(surface_);
  // The format is just a record of whether the source had alpha. The surface is 32-bit ARGB either
  // way.
  format_ = r.alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  surface_ = NewSurface(width, height);
  format_ = format;
  // A valid size can still fail, through the size limit or the allocation, and both are reported
  // as OutOfMemory.
  if (!surface_) status_ = width <= 0 || height <= 0 ? InvalidParameter : OutOfMemory;
}

Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
  cairo_surface_t* src = platform::paint::BitmapSurface(hbm);
  if (!src) {
    status_ = InvalidParameter;
    return;
  }
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  surface_ = NewSurface(w, h);
  if (!surface_) {
    status_ = OutOfMemory;
    return;
  }
  // The source needs a flush too, so that drawing still pending on the GDI bitmap reaches memory
  // before it is copied. src is borrowed and is not destroyed here.
  cairo_surface_flush(src);
  cairo_surface_flush(surface_);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = Row(src, y);
    std::uint32_t* d = Row(surface_, y);
    for (int x = 0; x < w; ++x) d[x] = s[x] | 0xFF000000u;  // GDI pixels count as opaque
  }
  cairo_surface_mark_dirty(surface_);
  format_ = PixelFormat32bppRGB;
}

Bitmap* Bitmap::Clone(const Rect& rc, PixelFormat format) const {
  // The rectangle must lie wholly inside the image; it is refused, not trimmed. The sums are taken
  // in 64 bits because X + Width could overflow an INT and slip past the test.
  if (!surface_ || rc.Width <= 0 || rc.Height <= 0 || rc.X < 0 || rc.Y < 0 ||
      std::int64_t(rc.X) + rc.Width > GetWidth() || std::int64_t(rc.Y) + rc.Height > GetHeight()) {
    status_ = InvalidParameter;
    return nullptr;
  }
  // The caller owns the result. When its surface cannot be made it is deleted again and the error
  // is left on the source bitmap.
  auto* b = new Bitmap();
  b->surface_ = NewSurface(rc.Width, rc.Height);
  if (!b->surface_) {
    delete b;
    status_ = OutOfMemory;
    return nullptr;
  }
  b->format_ = format;
  cairo_surface_flush(surface_);
  cairo_surface_flush(b->surface_);
  const bool opaque = format == PixelFormat24bppRGB || format == PixelFormat32bppRGB;
  for (int y = 0; y < rc.Height; ++y) {
    const std::uint32_t* s = Row(surface_, rc.Y + y) + rc.X;
    std::uint32_t* d = Row(b->surface_, y);
    // For an opaque format the straight colour is recovered before alpha is forced to 255. Red
    // stored as 128 at alpha 128 becomes 255; setting the alpha bits alone would leave a half-dark
    // 128. Fully transparent pixels turn opaque black.
    for (int x = 0; x < rc.Width; ++x) d[x] = opaque ? Premultiply(Unpremultiply(s[x]) | 0xFF000000u) : s[x];
  }
  cairo_surface_mark_dirty(b->surface_);
  return b;
}

Bitmap* Bitmap::Clone(const RectF& r, PixelFormat format) const {
  // The origin is rounded down and the size to nearest: X = 1.7 and Width = 2.5 select 3 pixels
  // starting at 1.
  return Clone(Rect(INT(std::floor(r.X)), INT(std::floor(r.Y)), INT(std::lround(r.Width)), INT(std::lround(r.Height))),
               format);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  // The negative tests come before the casts to UINT, which would turn -1 into a huge number.
  if (!color || !surface_ || x < 0 || y < 0 || UINT(x) >= GetWidth() || UINT(y) >= GetHeight())
    return status_ = InvalidParameter;
  cairo_surface_flush(surface_);
  *color = Color(Unpremultiply(Row(surface_, y)[x]));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!surface_ || x < 0 || y < 0 || UINT(x) >= GetWidth() || UINT(y) >= GetHeight()) return status_ = InvalidParameter;
  cairo_surface_flush(surface_);
  // Replaces the pixel without blending. Since the store is premultiplied, a colour with alpha 0
  // loses its red, green and blue, and GetPixel then returns 0.
  Row(surface_, y)[x] = Premultiply(color.GetValue());
  cairo_surface_mark_dirty(surface_);
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out) return InvalidParameter;
  *out = nullptr;
  if (!surface_) return status_ = InvalidParameter;
  cairo_surface_t* s = NewSurface(int(GetWidth()), int(GetHeight()));
  if (!s) return status_ = OutOfMemory;
  cairo_t* cr = cairo_create(s);
  // The background's own alpha is ignored: the result is flattened onto an opaque colour.
  SetSource(cr, Color(255, background.GetR(), background.GetG(), background.GetB()));
  cairo_paint(cr);
  // Painted with cairo's default "over" operator, so translucent pixels mix with the background
  // just laid down.
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  *out = platform::paint::BitmapFromSurface(s);
  // Releases this method's own reference to the temporary surface, whether or not the bitmap was
  // made.
  cairo_surface_destroy(s);
  return *out ? Ok : (status_ = OutOfMemory);
}

// ---- Fonts --------------------------------------------------------------------------------------

void Font::Build(const CString& family, double emPixels, INT style) {
  family_ = family;
  emPixels_ = emPixels;
  style_ = style;
  if (desc_) pango_font_description_free(desc_);
  desc_ = pango_font_description_new();
  std::string fam = family.ToUtf8();
  // Pango tries a comma-separated list in order, so "Arial" becomes "Arial,DejaVu Sans" and an
  // unknown face still finds a font.
  fam = fam.empty() ? std::string("DejaVu Sans") : fam + ",DejaVu Sans";
  pango_font_description_set_family(desc_, fam.c_str());
  pango_font_description_set_weight(desc_, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc_, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, so no resolution is applied: 12.5 pixels is 12800 pango
  // units. Sizes under one pixel are raised to one here, while emPixels_ keeps the value as given.
  pango_font_description_set_absolute_size(desc_, std::max(1.0, emPixels) * PANGO_SCALE);
}

void Font::FromLogFont(const LOGFONTW& lf) {
  std::u16string face;
  // The array bound is tested as well as the nul, because a face name may fill the whole array
  // without one.
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face += lf.lfFaceName[i];
  INT style = (lf.lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (lf.lfItalic ? FontStyleItalic : 0) |
              (lf.lfUnderline ? FontStyleUnderline : 0) | (lf.lfStrikeOut ? FontStyleStrikeout : 0);
  const LONG h = lf.lfHeight;
  // A negative height is the em size itself, zero picks 12 pixels, and a positive height is a
  // first guess that is corrected below.
  double em = h < 0 ? -double(h) : h == 0 ? 12.0 : double(h);
  Build(CString(face), em, style);
  // Puts the exact weight in place of the plain normal or bold from Build. Weight 500 stays 500 in
  // the description although style_ does not count it as bold. Zero means no preference and keeps
  // Build's choice.
  if (lf.lfWeight > 0) pango_font_description_set_weight(desc_, PangoWeight(std::clamp<LONG>(lf.lfWeight, 100, 1000)));
  if (h > 0) {
    // A positive height is the cell height: fit the em to it.
    std::lock_guard lock(TextMutex());
    // Loads the font at the guessed size to learn its real ascent and descent. The lock is needed
    // because the measuring context is shared.
    PangoFont* f = pango_font_map_load_font(pango_context_get_font_map(MeasureContext()), MeasureContext(), desc_);
    if (f) {
      PangoFontMetrics* m = pango_font_get_metrics(f, nullptr);
      double cell = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
      pango_font_metrics_unref(m);
      g_object_unref(f);
      if (cell > 0) {
        // Cell height grows in proportion to the em. For h = 16, a cell that measures 19 at em 16
        // gives 16 * 16 / 19, about 13.5. If the font cannot be loaded or has no height, the first
        // guess stands.
        emPixels_ = em * h / cell;
        pango_font_description_set_absolute_size(desc_, std::max(1.0, emPixels_) * PANGO_SCALE);
      }
    }
  }
}

Font::Font(HDC, const LOGFONTW* lf) {
  if (!lf) {
    status_ = InvalidParameter;
    return;
  }
  // The DC is not consulted: the height in the LOGFONT is taken as pixels.
  FromLogFont(*lf);
}

Font::Font(HDC hdc, HFONT hfont) {
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it filled in, so anything but the full size means the
  // handle is not a usable font.
  if (!hfont || GetObjectW(hfont, sizeof lf, &lf) != int(sizeof lf)) {
    HGDIOBJ dflt = GetStockObject(DEFAULT_GUI_FONT);
    if (GetObjectW(dflt, sizeof lf, &lf) != int(sizeof lf)) {
      status_ = InvalidParameter;
      return;
    }
    if (hfont || !hdc) status_ = hfont ? InvalidParameter : Ok;
  }
  // A null hfont gets the stock GUI font. A non-null one that cannot be read is an error instead,
  // and no description is built for it.
  if (status_ == Ok) FromLogFont(lf);
}

// Takes the font selected into the DC. The handle is checked first, so a bad one passes null on
// and ends up with the stock GUI font.
Font::Font(HDC hdc) : Font(hdc, platform::paint::IsDC(hdc) ? HFONT(GetCurrentObject(hdc, OBJ_FONT)) : nullptr) {}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit) {
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(emSize > 0)) {
    status_ = InvalidParameter;
    return;
  }
  double px = emSize;
  // Converts to pixels at 96 per inch: 12 points is 16 pixels, and 300 document units is 96. Units
  // without a case are taken as pixels already.
  switch (unit) {
    case UnitPoint: px = emSize * 96.0 / 72.0; break;
    case UnitInch: px = emSize * 96.0; break;
    case UnitDocument: px = emSize * 96.0 / 300.0; break;
    case UnitMillimeter: px = emSize * 96.0 / 25.4; break;
    default: break;
  }
  Build(CString(familyName ? familyName : u""), px, style);
}

Font::~Font() {
  if (desc_) pango_font_description_free(desc_);
}

Font* Font::Clone() const {
  auto* f = new Font();
  f->family_ = family_;
  f->emPixels_ = emPixels_;
  f->style_ = style_;
  f->status_ = status_;
  // The copy needs a description of its own, since each Font frees the one it holds. A font that
  // failed to build clones to one with the same status and no description.
  if (desc_) f->desc_ = pango_font_description_copy(desc_);
  return f;
}

REAL Font::GetHeight(REAL) const {
  if (!desc_) return 0;
  std::lock_guard lock(TextMutex());
  PangoLayout* l = pango_layout_new(MeasureContext());
  pango_layout_set_font_description(l, desc_);
  pango_layout_set_text(l, "Ag", -1);
  PangoRectangle logical;
  // Takes the logical rectangle, not the ink: that is the line height from the font's metrics, so
  // it does not depend on how tall the sample letters are. The resolution argument is ignored.
  pango_layout_get_extents(l, nullptr, &logical);
  g_object_unref(l);
  return REAL(logical.height) / PANGO_SCALE;
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* out) const {
  if (!out || !desc_) return InvalidParameter;
  *out = LOGFONTW{};
  // Negative, so that the value is read as an em size and passes through FromLogFont without the
  // cell-height correction. Fractions are rounded: 13.47 gives -13.
  out->lfHeight = -LONG(std::lround(emPixels_));
  // Made from the style bits, so an in-between weight such as 500 comes back as normal.
  out->lfWeight = (style_ & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  out->lfItalic = (style_ & FontStyleItalic) ? 1 : 0;
  out->lfUnderline = (style_ & FontStyleUnderline) ? 1 : 0;
  out->lfStrikeOut = (style_ & FontStyleStrikeout) ? 1 : 0;
  out->lfQuality = ANTIALIASED_QUALITY;
  const std::u16string& f = family_.str();
  // Stops one short of the array. The struct was zeroed above, so a name that is too long is cut
  // and still ends in a nul.
  for (std::size_t i = 0; i < f.size() && i + 1 < std::size_t(LF_FACESIZE); ++i) out->lfFaceName[i] = f[i];
  return Ok;
}

const StringFormat* StringFormat::GenericDefault() {
  // One shared object for the life of the process; callers must not delete it.
  static const StringFormat f;
  return &f;
}
const StringFormat* StringFormat::GenericTypographic() {
  // NoClip makes Text draw past the layout rectangle and report the full text height when
  // measuring.
  static const StringFormat f(StringFormatFlagsNoClip);
  return &f;
}

// ---- Regions --------------------------------------------------------------------------------------

namespace {
// "Infinite" is a real rectangle reaching 4194304 units each way from the origin. Its full width
// of 8388608 still fits an int, and the ordinary region operations work on it unchanged.
constexpr int kInfinite = 1 << 22;
cairo_region_t* InfiniteRegion() {
  cairo_rectangle_int_t r{-kInfinite, -kInfinite, 2 * kInfinite, 2 * kInfinite};
  return cairo_region_create_rectangle(&r);
}
cairo_region_t* RectRegion(INT x, INT y, INT w, INT h) {
  // A rectangle without area becomes an empty region, not null, so Combine still runs:
  // intersecting with it empties the target.
  if (w <= 0 || h <= 0) return cairo_region_create();
  cairo_rectangle_int_t r{x, y, w, h};
  return cairo_region_create_rectangle(&r);
}
}  // namespace

Region::Region() : rgn_(InfiniteRegion()) {}
Region::Region(const Rect& r) : rgn_(RectRegion(r.X, r.Y, r.Width, r.Height)) {}
Region::Region(const RectF& r) {
  const int l = int(std::lround(r.X)), t = int(std::lround(r.Y));
  // The edges are rounded, not the width, so rectangles that touch still touch: X = 0.4 and Width
  // = 1.2 cover 0 to 2, and a neighbour starting at 1.6 begins at 2.
  rgn_ = RectRegion(l, t, int(std::lround(r.X + r.Width)) - l, int(std::lround(r.Y + r.Height)) - t);
}
Region::Region(HRGN hrgn) {
  const cairo_region_t* d = platform::paint::RegionData(hrgn);
  if (d) {
    rgn_ = cairo_region_copy(d);
  } else {
    // A handle without region data still yields an empty region, so the other methods can use rgn_
    // without a null test.
    rgn_ = cairo_region_create();
    status_ = InvalidParameter;
  }
}
Region::~Region() { cairo_region_destroy(rgn_); }
Region* Region::Clone() const {
  auto* r = new Region();
  // The default constructor has already made an infinite region, which must be released before it
  // is replaced.
  cairo_region_destroy(r->rgn_);
  r->rgn_ = cairo_region_copy(rgn_);
  return r;
}

// Changes rgn_ in place and leaves other untouched. The generated Intersect, Union, Exclude and
// Xor methods go through here, and a null other is how a null Region pointer is refused.
Status Region::Combine(const cairo_region_t* other, CombineMode mode) {
  if (!other) return status_ = InvalidParameter;
  cairo_status_t st = CAIRO_STATUS_SUCCESS;
  switch (mode) {
    case CombineModeReplace:
      cairo_region_destroy(rgn_);
      rgn_ = cairo_region_copy(other);
      break;
    case CombineModeIntersect: st = cairo_region_intersect(rgn_, other); break;
    case CombineModeUnion: st = cairo_region_union(rgn_, other); break;
    case CombineModeXor: st = cairo_region_xor(rgn_, other); break;
    case CombineModeExclude: st = cairo_region_subtract(rgn_, other); break;
    // Complement is other minus this region, the reverse of Exclude. The subtraction overwrites
    // its first operand, so it runs on a copy that then becomes rgn_.
    case CombineModeComplement: {
      cairo_region_t* c = cairo_region_copy(other);
      st = cairo_region_subtract(c, rgn_);
      cairo_region_destroy(rgn_);
      rgn_ = c;
      break;
    }
    default: return status_ = InvalidParameter;
  }
  return st == CAIRO_STATUS_SUCCESS ? Ok : (status_ = OutOfMemory);
}

Status Region::MakeEmpty() {
  cairo_region_destroy(rgn_);
  rgn_ = cairo_region_create();
  return Ok;
}
Status Region::MakeInfinite() {
  cairo_region_destroy(rgn_);
  rgn_ = InfiniteRegion();
  return Ok;
}
// Generates two overloads for each operation. The Rect one builds a temporary region and frees it
// after Combine; the Region one lends its data directly.
#define FETTLE_REGION_OP(Name, Mode)                                      \
  Status Region::Name(const Rect& r) {                                    \
    cairo_region_t* o = RectRegion(r.X, r.Y, r.Width, r.Height);          \
    Status s = Combine(o, Mode);                                          \
    cairo_region_destroy(o);                                              \
    return s;                                                             \
  }                                                                       \
  Status Region::Name(const Region* region) {                             \
    return Combine(region ? region->rgn_ : nullptr, Mode);                \
  }
FETTLE_REGION_OP(Intersect, CombineModeIntersect)
FETTLE_REGION_OP(Union, CombineModeUnion)
FETTLE_REGION_OP(Exclude, CombineModeExclude)
FETTLE_REGION_OP(Xor, CombineModeXor)
#undef FETTLE_REGION_OP

Status Region::Translate(INT dx, INT dy) {
  // An infinite region stays where it is. Moved right by 10, its left edge would no longer reach
  // -kInfinite and IsInfinite would turn false.
  if (!IsInfinite()) cairo_region_translate(rgn_, dx, dy);
  return Ok;
}
BOOL Region::IsEmpty(const Graphics*) const { return cairo_region_is_empty(rgn_); }
BOOL Region::IsInfinite(const Graphics*) const {
  cairo_rectangle_int_t b;
  cairo_region_get_extents(rgn_, &b);
  // Infinity is recognised by shape, not by a flag: a single rectangle starting at least as far
  // left, and at least as wide, as the one InfiniteRegion makes.
  return cairo_region_num_rectangles(rgn_) == 1 && b.x <= -kInfinite && b.width >= 2 * kInfinite;
}
BOOL Region::IsVisible(INT x, INT y, const Graphics*) const { return cairo_region_contains_point(rgn_, x, y); }
BOOL Region::Equals(const Region* r, const Graphics*) const { return r && cairo_region_equal(rgn_, r->rgn_); }
Status Region::GetBounds(Rect* rect, const Graphics*) const {
  if (!rect) return InvalidParameter;
  cairo_rectangle_int_t b;
  cairo_region_get_extents(rgn_, &b);
  *rect = Rect(b.x, b.y, b.width, b.height);
  return Ok;
}
HRGN Region::GetHRGN(const Graphics*) const {
  // Null stands for "no limit", as a null clip region does in GDI.
  if (IsInfinite()) return nullptr;
  return platform::paint::RegionFromCairo(rgn_);
}

// ---- Graphics -------------------------------------------------------------------------------------

Graphics::Graphics(HDC hdc) : hdc_(hdc) {
  // The DC is just noted here. Begin fetches its cairo context anew for each drawing call.
  if (!platform::paint::IsDC(hdc)) status_ = InvalidParameter;
}

Graphics::Graphics(Image* image) {
  if (!image || !image->surface_) {
    status_ = InvalidParameter;
    return;
  }
  // Holding a reference lets the Image be deleted before the Graphics that draws on it.
  image_ = cairo_surface_reference(image->surface_);
}

Graphics::~Graphics() {
  if (image_) cairo_surface_destroy(image_);
  if (clip_) cairo_region_destroy(clip_);
}

// Returns a context with the clip, translation and smoothing applied, or null with status_ set.
// Each successful call must be matched by End. An image gets a fresh context each time, while a DC
// lends its shared one.
cairo_t* Graphics::Begin() const {
  cairo_t* cr = nullptr;
  if (image_) {
    cr = cairo_create(image_);
  } else if (hdc_) {
    cairo_t* dc = platform::paint::DCContext(hdc_);
    if (dc) {
      // The DC's context belongs to the DC, so it is referenced and its state saved. End undoes
      // both, and the settings made below do not leak into later GDI drawing.
      cairo_reference(dc);
      cairo_save(dc);
      cr = dc;
    }
  }
  if (!cr) {
    status_ = InvalidParameter;
    return nullptr;
  }
  // A clip that exists but is empty adds no rectangles, and clipping to an empty path hides
  // everything. A null clip_ means no limit.
  if (clip_) {
    const int n = cairo_region_num_rectangles(clip_);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(clip_, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    // Cairo intersects with the clip already in force, so on a DC this can narrow the DC's own
    // clip but not widen it.
    cairo_clip(cr);
  }
  // Comes after the clip, so clip_ is not shifted by TranslateTransform while the shapes drawn
  // are.
  cairo_translate(cr, dx_, dy_);
  cairo_set_antialias(cr, smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality
                              ? CAIRO_ANTIALIAS_DEFAULT
                              : CAIRO_ANTIALIAS_NONE);
  return cr;
}

void Graphics::End(cairo_t* cr) const {
  // Begin saves state only on the DC path, so only that path restores it, and it must happen
  // before the reference is dropped.
  if (!image_) cairo_restore(cr);
  cairo_destroy(cr);
  // Makes the drawing visible to code that reads the pixels directly.
  if (image_) cairo_surface_flush(image_);
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // The lower bound refuses the invalid mode, which lies below the default. A refused value leaves
  // the current mode in place.
  if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) return status_ = InvalidParameter;
  interpolation_ = mode;
  return Ok;
}
Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return status_ = InvalidParameter;
  smoothing_ = mode;
  return Ok;
}
Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit) return status_ = InvalidParameter;
  textHint_ = hint;
  return Ok;
}

Status Graphics::Clear(const Color& color) {
  cairo_t* cr = Begin();
  if (!cr) return status_;
  // The source operator overwrites pixels, alpha included. With the usual blending, clearing to a
  // transparent colour would change nothing. The clip still limits the area.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSource(cr, color);
  cairo_paint(cr);
  End(cr);
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image) return status_ = InvalidParameter;
  return DrawImage(image, RectF(REAL(x), REAL(y), REAL(image->GetWidth()), REAL(image->GetHeight())), 0, 0,
                   REAL(image->GetWidth()), REAL(image->GetHeight()), UnitPixel);
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  return DrawImage(image, RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
}
Status Graphics::DrawImage(Image* image, const RectF& dest) {
  if (!image) return status_ = InvalidParameter;
  return DrawImage(image, dest, 0, 0, REAL(image->GetWidth()), REAL(image->GetHeight()), UnitPixel);
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit unit) {
  // The source size serves as the destination size too, so the part is drawn unscaled.
  return DrawImage(image, RectF(REAL(x), REAL(y), REAL(sw), REAL(sh)), REAL(sx), REAL(sy), REAL(sw), REAL(sh), unit);
}
Status Graphics::DrawImage(Image* image, const Rect& d, INT sx, INT sy, INT sw, INT sh, Unit unit, const void* attrs,
                           void* cb, void* cbData) {
  return DrawImage(image, RectF(REAL(d.X), REAL(d.Y), REAL(d.Width), REAL(d.Height)), REAL(sx), REAL(sy), REAL(sw),
                   REAL(sh), unit, attrs, cb, cbData);
}

// The other DrawImage overloads end here. It maps the source rectangle onto d; the attributes and
// the callback have no effect.
Status Graphics::DrawImage(Image* image, const RectF& d, REAL sx, REAL sy, REAL sw, REAL sh, Unit unit, const void*,
                           void*, void*) {
  if (!image || !image->surface_ || unit != UnitPixel) return status_ = InvalidParameter;
  // Nothing to draw counts as success. It also keeps zero out of the scale below, since a scale of
  // zero puts a cairo context into a lasting error state.
  if (!(sw > 0) || !(sh > 0) || d.Width == 0 || d.Height == 0) return Ok;
  // The source rectangle, cut to the image, as a surface of its own so the
  // filter holds its edges instead of reading the neighbouring pixels.
  const int iw = int(image->GetWidth()), ih = int(image->GetHeight());
  // Rounds outward so that partly covered source pixels are kept: sx = 2.5 with sw = 3 takes
  // columns 2 to 5.
  const int l = std::max(0, int(std::floor(sx))), t = std::max(0, int(std::floor(sy)));
  const int r = std::min(iw, int(std::ceil(sx + sw))), b = std::min(ih, int(std::ceil(sy + sh)));
  if (r <= l || b <= t) return Ok;
  cairo_surface_t* src = image->surface_;
  bool own = false;
  // The whole image is used directly. A part is copied to a temporary surface, which own marks for
  // release at the end.
  if (l != 0 || t != 0 || r != iw || b != ih) {
    src = NewSurface(r - l, b - t);
    if (!src) return status_ = OutOfMemory;
    own = true;
    cairo_t* c = cairo_create(src);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, image->surface_, -l, -t);
    cairo_paint(c);
    cairo_destroy(c);
  }
  cairo_t* cr = Begin();
  if (!cr) {
    // Begin can fail after the temporary surface was made, so it is released on this path too.
    if (own) cairo_surface_destroy(src);
    return status_;
  }
  // Limits the paint to the destination, because the padded pattern has no edge of its own. This
  // must come before the scaling, since d is in unscaled coordinates.
  cairo_rectangle(cr, d.X, d.Y, d.Width, d.Height);
  cairo_clip(cr);
  cairo_translate(cr, d.X, d.Y);
  cairo_scale(cr, d.Width / sw, d.Height / sh);
  // Puts back the part of a pixel lost to rounding. With sx = 2.5, sw = 3, d.X = 10 and d.Width =
  // 6 the scale is 2 and the shift -0.5: column 2 starts at 9, and source position 2.5 lands
  // exactly on 10.
  cairo_translate(cr, l - sx, t - sy);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(src);
  cairo_pattern_set_filter(pat, FilterFor(interpolation_));
  // Repeats the edge pixels outward, so the filter does not blend the borders with transparency
  // when enlarging.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  cairo_paint(cr);
  cairo_pattern_destroy(pat);
  End(cr);
  if (own) cairo_surface_destroy(src);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
  return FillRectangle(brush, RectF(REAL(x), REAL(y), REAL(w), REAL(h)));
}
Status Graphics::FillRectangle(const Brush* brush, const RectF& r) {
  if (!brush) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  SetSource(cr, brush->Paint());
  cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height);
  cairo_fill(cr);
  End(cr);
  return Ok;
}

namespace {
template <class P>
Status FillPoly(const Graphics* g, cairo_t* cr, const Brush* brush, const P* pts, INT count, FillMode mode) {
  (void)g;
  SetSource(cr, brush->Paint());
  // The rule matters where the outline crosses itself: the centre of a five-pointed star drawn in
  // one stroke is filled with winding and left hollow with alternate.
  cairo_set_fill_rule(cr, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // Reads the first point without a test; both FillPolygon overloads have already refused fewer
  // than three.
  cairo_move_to(cr, pts[0].X, pts[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
  cairo_close_path(cr);
  cairo_fill(cr);
  return Ok;
}
}  // namespace

Status Graphics::FillPolygon(const Brush* brush, const Point* pts, INT count, FillMode mode) {
  if (!brush || !pts || count < 3) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  FillPoly(this, cr, brush, pts, count, mode);
  End(cr);
  return Ok;
}
Status Graphics::FillPolygon(const Brush* brush, const PointF* pts, INT count, FillMode mode) {
  if (!brush || !pts || count < 3) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  FillPoly(this, cr, brush, pts, count, mode);
  End(cr);
  return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
  if (!brush) return status_ = InvalidParameter;
  // A zero width or height would reach cairo_scale and put the context into an error state, which
  // on a DC would outlast this call.
  if (w <= 0 || h <= 0) return Ok;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  SetSource(cr, brush->Paint());
  // Draws a unit circle stretched to the box: x = 10 and w = 5 give a centre of 12.5 and a radius
  // of 2.5.
  cairo_translate(cr, x + w / 2.0, y + h / 2.0);
  cairo_scale(cr, w / 2.0, h / 2.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  End(cr);
  return Ok;
}

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
  if (!brush || !region) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  SetSource(cr, brush->Paint());
  const cairo_region_t* d = region->Data();
  // The rectangles of a region do not overlap, so they can share one path and one fill. Unlike the
  // clip, they do move with the transform.
  for (int i = 0, n = cairo_region_num_rectangles(d); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(d, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_fill(cr);
  End(cr);
  return Ok;
}

namespace {
// Pixel centres sit on integer coordinates for strokes: shift by half a pixel.
void StrokeSetup(cairo_t* cr, const Pen* pen) {
  Color c;
  pen->GetColor(&c);
  SetSource(cr, c);
  // Thinner pens are drawn one pixel wide so that they do not fade or vanish.
  cairo_set_line_width(cr, std::max(1.0f, pen->GetWidth()));
  // Square caps add half the pen width at each end. With the half-pixel shift, a one-pixel line
  // from x = 2 to x = 6 runs from 2.0 to 7.0 and covers both end pixels.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_translate(cr, 0.5, 0.5);
}
}  // namespace

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}
Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  if (!pen) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  StrokeSetup(cr, pen);
  // With square caps cairo would draw a dot for a line of no length; flat caps make it draw
  // nothing.
  if (x1 == x2 && y1 == y2) cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
  End(cr);
  return Ok;
}
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
  if (!pen) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  StrokeSetup(cr, pen);
  // The outline runs through pixel centres, so with a one-pixel pen w = 4 covers five columns, x
  // to x + 4.
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  End(cr);
  return Ok;
}
Status Graphics::StrokePoints(const Pen* pen, const Point* pts, INT count, bool closed) {
  if (!pen || !pts || count < 2) return status_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return status_;
  StrokeSetup(cr, pen);
  cairo_move_to(cr, pts[0].X, pts[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
  // Closing joins the last point to the first with a proper corner; drawing a line back would
  // leave two caps there instead.
  if (closed) cairo_close_path(cr);
  cairo_stroke(cr);
  End(cr);
  return Ok;
}
Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT count) { return StrokePoints(pen, pts, count, true); }
Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT count) { return StrokePoints(pen, pts, count, false); }

// ---- Text -------------------------------------------------------------------------------------------

Status Graphics::Text(const WCHAR* text, INT length, const Font* font, const RectF& layout, bool bounded,
                      const StringFormat* format, const Brush* brush, RectF* measure, INT* fitted, INT* lines) const {
  // The DrawString and MeasureString overloads all end here. A non-null measure selects measuring,
  // which needs no brush; otherwise the text is drawn and the brush is required. With bounded
  // false, layout supplies just the origin.
  if (!text || !font || !font->Description() || (!brush && !measure)) return status_ = InvalidParameter;
  const std::u16string s = TextOf(text, length);
  const std::string utf8 = platform::Utf16ToUtf8(s);
  const INT flags = format ? format->GetFormatFlags() : 0;
  const StringAlignment align = format ? format->GetAlignment() : StringAlignmentNear;
  const StringAlignment valign = format ? format->GetLineAlignment() : StringAlignmentNear;

  std::lock_guard lock(TextMutex());
  // Measuring skips Begin, so it needs no drawing target and leaves the DC alone.
  cairo_t* cr = measure ? nullptr : Begin();
  if (!measure && !cr) return status_;
  PangoLayout* pl = cr ? pango_cairo_create_layout(cr) : pango_layout_new(MeasureContext());
  ApplyTextOptions(pango_layout_get_context(pl), textHint_);
  // The options were changed after the layout was created, and the layout does not notice that by
  // itself.
  pango_layout_context_changed(pl);
  pango_layout_set_font_description(pl, font->Description());
  pango_layout_set_text(pl, utf8.c_str(), int(utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  // A new attribute covers the whole text by default, so no range is set.
  if (font->GetStyle() & FontStyleUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font->GetStyle() & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(pl, attrs);
  pango_attr_list_unref(attrs);
  // Wrapping needs a real width; a width of zero means unlimited.
  const bool wrap = bounded && layout.Width > 0 && !(flags & StringFormatFlagsNoWrap);
  if (wrap) {
    pango_layout_set_width(pl, int(layout.Width * PANGO_SCALE));
    // Breaks between words, and inside a word only when it is too long for a line by itself.
    pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
  }
  // Set without wrapping as well: lines split by newlines are then aligned against the longest
  // one.
  if (bounded && layout.Width > 0)
    pango_layout_set_alignment(pl, align == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                   : align == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                  : PANGO_ALIGN_LEFT);
  PangoRectangle ink, logical;
  pango_layout_get_extents(pl, &ink, &logical);
  const double tw = double(logical.width) / PANGO_SCALE, th = double(logical.height) / PANGO_SCALE;
  double x = layout.X, y = layout.Y;
  // Without a wrap width pango does not know the box, so the block is placed by hand. Text 40 wide
  // centred in 100 moves right by 30; text wider than the box gets a negative shift and hangs over
  // both sides.
  if (bounded && layout.Width > 0 && !wrap) {
    if (align == StringAlignmentCenter) x += (layout.Width - tw) / 2;
    else if (align == StringAlignmentFar) x += layout.Width - tw;
  }  // within a wrap width pango aligns the lines itself
  // Pango has no vertical alignment, so the whole block is moved by hand in both the wrapped and
  // unwrapped cases.
  if (bounded && layout.Height > 0) {
    if (valign == StringAlignmentCenter) y += (layout.Height - th) / 2;
    else if (valign == StringAlignmentFar) y += layout.Height - th;
  }
  if (measure) {
    double w = wrap ? std::min<double>(layout.Width, tw) : tw;
    double h = th;
    // The reported height matches what drawing would show: it is cut to the layout unless NoClip
    // lets the text run on.
    if (bounded && layout.Height > 0 && !(flags & StringFormatFlagsNoClip)) h = std::min<double>(h, layout.Height);
    *measure = RectF(REAL(wrap ? layout.X : x), REAL(y), REAL(w), REAL(h));
    if (fitted) *fitted = INT(s.size());
    if (lines) *lines = pango_layout_get_line_count(pl);
  } else {
    Color c = brush->Paint();
    SetSource(cr, c);
    // The clip is added to the state that Begin set up, so End removes it again. It needs both a
    // width and a height, since a zero means no limit.
    if (bounded && layout.Width > 0 && layout.Height > 0 && !(flags & StringFormatFlagsNoClip)) {
      cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
      cairo_clip(cr);
    }
    // show_layout takes the current point as the top left corner of the layout, not as the
    // baseline.
    cairo_move_to(cr, wrap ? layout.X : x, y);
    pango_cairo_show_layout(cr, pl);
  }
  g_object_unref(pl);
  if (cr) End(cr);
  return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& o, const Brush* brush) {
  // An unbounded layout is not wrapped, aligned or clipped: the point is the top left corner of
  // the text.
  return Text(text, length, font, RectF(o.X, o.Y, 0, 0), false, nullptr, brush, nullptr, nullptr, nullptr);
}
Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& o, const StringFormat* f,
                            const Brush* brush) {
  return Text(text, length, font, RectF(o.X, o.Y, 0, 0), false, f, brush, nullptr, nullptr, nullptr);
}
Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* f, const Brush* brush) {
  return Text(text, length, font, layout, true, f, brush, nullptr, nullptr, nullptr);
}
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& o, RectF* box) const {
  if (!box) return status_ = InvalidParameter;
  return Text(text, length, font, RectF(o.X, o.Y, 0, 0), false, nullptr, nullptr, box, nullptr, nullptr);
}
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& o,
                               const StringFormat* f, RectF* box) const {
  if (!box) return status_ = InvalidParameter;
  return Text(text, length, font, RectF(o.X, o.Y, 0, 0), false, f, nullptr, box, nullptr, nullptr);
}
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* f, RectF* box, INT* fitted, INT* lines) const {
  if (!box) return status_ = InvalidParameter;
  return Text(text, length, font, layout, true, f, nullptr, box, fitted, lines);
}
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layout,
                               const StringFormat* f, SizeF* size, INT* fitted, INT* lines) const {
  if (!size) return status_ = InvalidParameter;
  RectF box;
  // A zero width or height in layout leaves that direction unlimited.
  Status s = Text(text, length, font, RectF(0, 0, layout.Width, layout.Height), true, f, nullptr, &box, fitted, lines);
  // On failure the caller's size is left as it was.
  if (s == Ok) *size = SizeF{box.Width, box.Height};
  return s;
}

// ---- Clipping and transform ---------------------------------------------------------------------------

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
  Region r(rect);
  return SetClip(&r, mode);
}
Status Graphics::SetClip(const Region* region, CombineMode mode) {
  if (!region) return status_ = InvalidParameter;
  // Without a clip the starting point is the infinite region, so excluding a rectangle from an
  // unset clip leaves everything but that rectangle. Working on copies keeps clip_ and the
  // caller's region intact if the mode is refused.
  cairo_region_t* base = clip_ ? cairo_region_copy(clip_) : InfiniteRegion();
  cairo_region_t* other = cairo_region_copy(region->Data());
  switch (mode) {
    // Each case leaves the result in base, so the code after the switch can free other whichever
    // mode was used.
    case CombineModeReplace: std::swap(base, other); break;
    case CombineModeIntersect: cairo_region_intersect(base, other); break;
    case CombineModeUnion: cairo_region_union(base, other); break;
    case CombineModeXor: cairo_region_xor(base, other); break;
    case CombineModeExclude: cairo_region_subtract(base, other); break;
    case CombineModeComplement:
      cairo_region_subtract(other, base);
      std::swap(base, other);
      break;
    default:
      cairo_region_destroy(base);
      cairo_region_destroy(other);
      return status_ = InvalidParameter;
  }
  cairo_region_destroy(other);
  if (clip_) cairo_region_destroy(clip_);
  // Graphics takes over base and releases it in the destructor, in ResetClip or at the next
  // SetClip.
  clip_ = base;
  return Ok;
}
Status Graphics::ResetClip() {
  if (clip_) cairo_region_destroy(clip_);
  // Null means no clip at all, unlike an empty region, which hides everything.
  clip_ = nullptr;
  return Ok;
}
Status Graphics::GetClip(Region* region) const {
  if (!region) return InvalidParameter;
  if (!clip_) return region->MakeInfinite();
  // The caller's region is emptied first, so its old contents do not mix with the clip rectangles
  // added below.
  region->MakeEmpty();
  for (int i = 0, n = cairo_region_num_rectangles(clip_); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip_, i, &r);
    region->Union(Rect(r.x, r.y, r.width, r.height));
  }
  return Ok;
}
Status Graphics::TranslateTransform(REAL dx, REAL dy) {
  // Offsets add up over successive calls until ResetTransform. They shift drawing but not the
  // clip, which Begin applies first.
  dx_ += dx;
  dy_ += dy;
  return Ok;
}
Status Graphics::ResetTransform() {
  dx_ = dy_ = 0;
  return Ok;
}

}  // namespace Gdiplus
