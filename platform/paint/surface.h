// The bridge between device contexts and the layers that own pixels:
// the window layer (top-level surfaces), the image library and GDI+.
//
// Every bitmap and window surface is a cairo image surface in
// CAIRO_FORMAT_ARGB32 (premultiplied). GDI drawing writes opaque pixels;
// BitBlt copies pixels as they are; AlphaBlend with AC_SRC_ALPHA reads them
// as premultiplied, which is cairo's own convention.
#pragma once
#include <cairo.h>

#include "platform/base/base.h"

namespace platform::paint {

// A DC drawing onto `target` (not owned; referenced while the DC lives).
// Logical (0,0) maps to `origin` on the target. `visible` is the area the DC
// may touch, in target pixels; null means the whole target. `window` is the
// window the DC belongs to (null for memory and surface DCs).
HDC CreateSurfaceDC(cairo_surface_t* target, POINT origin, const cairo_region_t* visible, HWND window);
// Frees a DC made by CreateSurfaceDC; objects selected into it are not deleted.
void DeleteSurfaceDC(HDC dc);

// A cairo context on the DC's target with the DC's clip region and viewport
// origin applied; null for a dead DC. Owned by the DC: valid until the next
// change of the DC's clip or origin or the DC's deletion. Callers wrap their
// drawing in cairo_save/cairo_restore.
cairo_t* DCContext(HDC dc);
// The DC's target surface and its origin on it.
cairo_surface_t* DCSurface(HDC dc);
POINT DCOrigin(HDC dc);
HWND DCWindow(HDC dc);

// The surface of a bitmap (owned by the bitmap); null when `bmp` is not a
// live bitmap handle.
cairo_surface_t* BitmapSurface(HBITMAP bmp);
// A bitmap handle for `surface`, which must be an ARGB32 image surface; the
// bitmap takes its own reference.
HBITMAP BitmapFromSurface(cairo_surface_t* surface);

// A region's exact set of rectangles (owned by the region); null when `rgn`
// is not a live region handle.
const cairo_region_t* RegionData(HRGN rgn);
// A new region handle holding a copy of `r`.
HRGN RegionFromCairo(const cairo_region_t* r);

}  // namespace platform::paint
