/*
 * Decodes a picture through a CxImage and draws parts of it addressed in HIMETRIC units. Loading
 * fills image_, and IsValid then tells whether there is anything to draw. Rendering turns the
 * bottom-up source rectangle into top-down pixels and hands it, with the cached blended surface,
 * to PaintSurface; making a bitmap composes that same surface over an optional fill colour.
 */
#include "platform/image/picture.h"

#include <cmath>

#include "platform/image/codec.h"
#include "platform/image/image_io.h"
#include "platform/paint/surface.h"

namespace platform::image {

LONG PixelsToHimetric(LONG pixels, int dpi) {
  return dpi > 0 ? LONG(std::llround(double(pixels) * 2540.0 / dpi)) : 0;
}

LONG HimetricToPixels(LONG himetric, int dpi) { return LONG(std::llround(double(himetric) * dpi / 2540.0)); }

bool Picture::LoadFile(LPCWSTR path) { return image_.Load(path); }

bool Picture::LoadMemory(const void* data, std::size_t size) {
  image_.Destroy();
  if (!data || size == 0 || size > kMaxFileBytes) return false;
  return image_.Decode(static_cast<const BYTE*>(data), DWORD(size));
}

bool Picture::Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc) const {
  if (!IsValid() || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return false;
  // The factors come from the picture's own rounded size, so its full extent maps back exactly: 1
  // pixel is 26 units, and 26 units give 1 pixel again.
  const double kx = double(Width()) / HimetricWidth(), ky = double(Height()) / HimetricHeight();
  // To pixels, top-down: HIMETRIC y counts up from the bottom edge.
  double sx = xSrc * kx, sw = cxSrc * kx;
  // For 96 rows (2540 units), ySrc 2540 and cySrc -2540 give sy 0 and sh 96, which is upright.
  double sy = (HimetricHeight() - ySrc) * ky, sh = -double(cySrc) * ky;
  double dx = x, dy = y, dw = cx, dh = cy;
  // A negative destination extent mirrors as well.
  if (dw < 0) { dx += dw; dw = -dw; sx += sw; sw = -sw; }
  if (dh < 0) { dy += dh; dh = -dh; sy += sh; sh = -sh; }
  return PaintSurface(hdc, image_.Surface(false), dx, dy, dw, dh, sx, sy, sw, sh, nullptr, false, false, false) != 0;
}

HBITMAP Picture::MakeBitmap(COLORREF fill) const {
  if (!IsValid()) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width(), Height());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  if (fill != CLR_NONE) {
    cairo_set_source_rgb(cr, GetRValue(fill) / 255.0, GetGValue(fill) / 255.0, GetBValue(fill) / 255.0);
    cairo_paint(cr);
  }
  cairo_set_source_surface(cr, image_.Surface(false), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  HBITMAP b = platform::paint::BitmapFromSurface(s);
  cairo_surface_destroy(s);
  return b;
}

}  // namespace platform::image
