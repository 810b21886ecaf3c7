/*
 * Holds a picture as one RGBA raster and does its loading, editing, scaling, drawing and bitmap
 * conversion around it. Loaders decode into a fresh raster and install it only on success;
 * geometry operations build their result aside and pass it to Fill, which puts it in this image or
 * another. Drawing goes through Paint to PaintSurface, using cairo surfaces that Surface builds on
 * demand from the raster, the transparent colour and the alpha bytes. Code that alters any of
 * those must call Changed or Destroy, or the next draw shows the old picture.
 */
#include "platform/image/ximage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/image/codec.h"
#include "platform/image/image_io.h"
#include "platform/paint/surface.h"

namespace img = platform::image;
using Raster = platform::image::Raster;

namespace platform::image {

std::string NativePath(LPCWSTR path) {
  if (!path) return {};
  std::string p = Utf16ToUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool ReadWholeFile(LPCWSTR path, std::vector<std::uint8_t>& out) {
  out.clear();
  const std::string p = NativePath(path);
  struct stat st{};
  // The size is checked before the file is opened and the buffer allocated, so a folder or an
  // oversized file costs no memory.
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      std::uint64_t(st.st_size) > kMaxFileBytes)
    return false;
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return false;
  out.resize(std::size_t(st.st_size));
  const std::size_t got = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  // A read that stops early keeps just the bytes that arrived; the call fails only when there are
  // none.
  out.resize(got);
  return !out.empty();
}

bool WriteWholeFile(LPCWSTR path, const std::vector<std::uint8_t>& data) {
  const std::string p = NativePath(path);
  if (p.empty()) return false;
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered bytes may reach the disk only at the close, so its result counts too. It stands first
  // in the expression so that the file is closed even after a failed write.
  return (std::fclose(f) == 0) && ok;
}

}  // namespace platform::image

// Surfaces made from the pixels for drawing, rebuilt after any change.
struct CxImage::Cache {
  cairo_surface_t* blend = nullptr;   // premultiplied, with the transparent colour cleared
  cairo_surface_t* opaque = nullptr;  // every pixel opaque
  ~Cache() {
    if (blend) cairo_surface_destroy(blend);
    if (opaque) cairo_surface_destroy(opaque);
  }
};

CxImage::CxImage() = default;
CxImage::CxImage(DWORD imagetype) : type_(imagetype) {}
CxImage::CxImage(LPCWSTR filename, DWORD imagetype) { Load(filename, imagetype); }
CxImage::CxImage(const BYTE* buffer, DWORD size, DWORD imagetype) { Decode(buffer, size, imagetype); }
CxImage::CxImage(const CxImage& other) { Copy(other); }
// Moving takes the cached surfaces along with the raster they were made from, so they still match.
// Raster and Cache must be complete types here for the unique_ptr members to be destroyed.
CxImage::CxImage(CxImage&& other) noexcept = default;
CxImage& CxImage::operator=(const CxImage& other) {
  if (this != &other) Copy(other);
  return *this;
}
CxImage& CxImage::operator=(CxImage&& other) noexcept = default;
CxImage::~CxImage() = default;

// Drops both cached surfaces, and with them the references behind pointers that Surface handed out
// earlier; the next Surface call builds afresh.
void CxImage::Changed() { cache_.reset(); }

// Duplicates the pixels, so later edits to either image leave the other alone. The cache is not
// copied: this image builds its own when first drawn.
bool CxImage::Copy(const CxImage& src) {
  if (this == &src) return IsValid();
  raster_ = src.raster_ ? std::make_unique<img::Raster>(*src.raster_) : nullptr;
  type_ = src.type_;
  transIndex_ = src.transIndex_;
  transColor_ = src.transColor_;
  jpegQuality_ = src.jpegQuality_;
  Changed();
  return IsValid();
}

// Frees the pixels but keeps the type, the transparent colour and index and the JPEG quality, so a
// transparency setting made before a load applies to the loaded picture.
void CxImage::Destroy() {
  raster_.reset();
  Changed();
}

bool CxImage::Load(LPCWSTR filename, DWORD imagetype) {
  Destroy();
  std::vector<std::uint8_t> data;
  if (!platform::image::ReadWholeFile(filename, data)) return false;
  return Decode(data.data(), DWORD(data.size()), imagetype);
}

// The old picture is gone before the buffer is read, so the buffer must not point into this
// image's own pixels. After a failure the image stays empty.
bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
  Destroy();
  auto r = std::make_unique<img::Raster>();
  DWORD format = CXIMAGE_FORMAT_UNKNOWN;
  if (!platform::image::Decode(buffer, size, imagetype, *r, &format)) return false;
  raster_ = std::move(r);
  type_ = format;
  return true;
}

bool CxImage::LoadScaled(LPCWSTR filename, long maxWidth, long maxHeight, DWORD imagetype) {
  Destroy();
  std::vector<std::uint8_t> data;
  if (maxWidth <= 0 || maxHeight <= 0 || !platform::image::ReadWholeFile(filename, data)) return false;
  auto r = std::make_unique<img::Raster>();
  DWORD format = CXIMAGE_FORMAT_UNKNOWN;
  // The limits are capped at 1048576 so that a larger long still fits the decoder's int
  // parameters.
  if (!platform::image::Decode(data.data(), data.size(), imagetype, *r, &format, int(std::min(maxWidth, 1L << 20)),
                               int(std::min(maxHeight, 1L << 20))))
    return false;
  raster_ = std::move(r);
  type_ = format;
  return true;
}

bool CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) {
  Destroy();
  auto r = std::make_unique<img::Raster>();
  // A DWORD above 2147483647 would turn negative as an int; the cap keeps it a large positive
  // number for Allocate to judge.
  if (!r->Allocate(int(std::min<DWORD>(width, 1u << 30)), int(std::min<DWORD>(height, 1u << 30)))) return false;
  r->alpha = bpp == 32;
  raster_ = std::move(r);
  type_ = imagetype;
  return true;
}

bool CxImage::IsValid() const { return raster_ && !raster_->Empty(); }
DWORD CxImage::GetWidth() const { return IsValid() ? DWORD(raster_->width) : 0; }
DWORD CxImage::GetHeight() const { return IsValid() ? DWORD(raster_->height) : 0; }
WORD CxImage::GetBpp() const { return IsValid() ? (raster_->alpha ? 32 : 24) : 0; }

bool CxImage::Encode(std::vector<BYTE>& out, DWORD imagetype) const {
  return IsValid() && platform::image::Encode(*raster_, imagetype, jpegQuality_, out);
}

bool CxImage::Save(LPCWSTR filename, DWORD imagetype) {
  std::vector<BYTE> data;
  return Encode(data, imagetype) && platform::image::WriteWholeFile(filename, data);
}

bool CxImage::IsInside(long x, long y) const {
  return IsValid() && x >= 0 && y >= 0 && x < raster_->width && y < raster_->height;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool bGetAlpha) const {
  if (!IsInside(x, y)) return RGBQUAD{0, 0, 0, 0};
  const std::uint8_t* p = raster_->At(int(x), int(y));
  // RGBQUAD is laid out blue, green, red, reserved, while the raster stores red, green, blue,
  // alpha, hence the reversed indices.
  return RGBQUAD{p[2], p[1], p[0], BYTE(bGetAlpha ? p[3] : 0)};
}

void CxImage::SetPixelColor(long x, long y, RGBQUAD c, bool bSetAlpha) {
  if (!IsInside(x, y)) return;
  std::uint8_t* p = raster_->At(int(x), int(y));
  p[0] = c.rgbRed;
  p[1] = c.rgbGreen;
  p[2] = c.rgbBlue;
  // Without a channel the alpha byte is left alone, because drawing reads it whether or not the
  // channel flag is set.
  if (bSetAlpha && raster_->alpha) p[3] = c.rgbReserved;
  Changed();
}

void CxImage::SetPixelColor(long x, long y, COLORREF c) { SetPixelColor(x, y, RGBtoRGBQUAD(c), false); }

// Takes over a finished raster. Another destination first receives this image's type, transparency
// and JPEG quality, while this image stays unchanged; a null iDst, or this image itself, gets just
// the new pixels. The result is true in all cases, so callers can return it directly.
bool CxImage::Fill(platform::image::Raster&& r, CxImage* iDst) {
  CxImage* dst = iDst ? iDst : this;
  if (iDst && iDst != this) {
    iDst->type_ = type_;
    iDst->transIndex_ = transIndex_;
    iDst->transColor_ = transColor_;
    iDst->jpegQuality_ = jpegQuality_;
  }
  dst->raster_ = std::make_unique<img::Raster>(std::move(r));
  dst->Changed();
  return true;
}

bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* iDst) {
  img::Raster r;
  // Clamping comes before the narrowing to int: where long is wider, 5000000000 becomes 1073741824
  // instead of wrapping to an unrelated coordinate.
  auto clamp = [](long v) { return int(std::clamp(v, -(1L << 30), 1L << 30)); };
  if (!IsValid() || !platform::image::Crop(*raster_, clamp(left), clamp(top), clamp(right), clamp(bottom), r))
    return false;
  return Fill(std::move(r), iDst);
}

bool CxImage::Crop(const RECT& rect, CxImage* iDst) { return Crop(rect.left, rect.top, rect.right, rect.bottom, iDst); }

bool CxImage::Resample(long newx, long newy, int mode, CxImage* iDst) {
  if (!IsValid() || !platform::image::SizeAllowed(newx, newy)) return false;
  img::Raster r;
  const auto filter = mode == 1 ? platform::image::Filter::Nearest : platform::image::Filter::Bilinear;
  if (!platform::image::Resample(*raster_, int(newx), int(newy), filter, r)) return false;
  return Fill(std::move(r), iDst);
}

bool CxImage::Thumbnail(long newx, long newy, RGBQUAD canvascolor, CxImage* iDst) {
  if (!IsValid() || !platform::image::SizeAllowed(newx, newy)) return false;
  // Works on a copy, since flattening overwrites pixels and the source must survive when the
  // result goes to iDst or a later step fails.
  img::Raster src = *raster_;
  platform::image::Flatten(src, canvascolor.rgbRed, canvascolor.rgbGreen, canvascolor.rgbBlue);
  // The tighter side decides: 400 x 200 into 100 x 100 gives min(0.25, 0.5, 1) = 0.25, so 100 x
  // 50. The 1.0 prevents enlarging. In a 1000 x 2 picture the height would round from 0.2 to 0, so
  // each side is held to at least 1.
  const double s = std::min({double(newx) / src.width, double(newy) / src.height, 1.0});
  const int tw = std::max(1, int(std::lround(src.width * s))), th = std::max(1, int(std::lround(src.height * s)));
  if (tw != src.width || th != src.height) {
    img::Raster scaled;
    const auto filter = transIndex_ >= 0 ? platform::image::Filter::Nearest : platform::image::Filter::Bilinear;
    if (!platform::image::Resample(src, tw, th, filter, scaled)) return false;
    src = std::move(scaled);
  }
  img::Raster canvas;
  // Packed with red in the top byte and full alpha in the lowest: red 255, green 128, blue 0 gives
  // 0xFF8000FF. If the canvas colour equals an active transparent colour, the margins are cleared
  // too when drawn with transparency.
  const std::uint32_t fill = (std::uint32_t(canvascolor.rgbRed) << 24) | (std::uint32_t(canvascolor.rgbGreen) << 16) |
                             (std::uint32_t(canvascolor.rgbBlue) << 8) | 0xFF;
  if (!canvas.Allocate(int(newx), int(newy), fill)) return false;
  // Halving rounds down, so an odd remainder goes to the right or bottom: a width of 75 on 100
  // leaves 12 pixels on the left and 13 on the right.
  platform::image::Paste(src, canvas, int((newx - tw) / 2), int((newy - th) / 2));
  return Fill(std::move(canvas), iDst);
}

void CxImage::SetTransIndex(long idx) {
  transIndex_ = idx < 0 ? -1 : idx;
  Changed();
}

// Stores the colour with its reserved byte zeroed. It has no effect on drawing until the
// transparent index is 0 or more.
void CxImage::SetTransColor(RGBQUAD rgb) {
  transColor_ = RGBQUAD{rgb.rgbBlue, rgb.rgbGreen, rgb.rgbRed, 0};
  Changed();
}

bool CxImage::IsTransparent() const { return IsValid() && (transIndex_ >= 0 || raster_->alpha); }

// Calling this on a picture that already has a channel keeps its values; only a new channel is set
// to opaque.
bool CxImage::AlphaCreate() {
  if (!IsValid()) return false;
  if (!raster_->alpha) {
    for (std::size_t i = 3; i < raster_->rgba.size(); i += 4) raster_->rgba[i] = 255;
    raster_->alpha = true;
    Changed();
  }
  return true;
}

void CxImage::AlphaDelete() {
  if (!IsValid() || !raster_->alpha) return;
  // The bytes must go back to 255, not just the flag: MakeSurface and AlphaGet read them without
  // looking at the flag, so old values would still show.
  for (std::size_t i = 3; i < raster_->rgba.size(); i += 4) raster_->rgba[i] = 255;
  raster_->alpha = false;
  Changed();
}

bool CxImage::AlphaIsValid() const { return IsValid() && raster_->alpha; }

void CxImage::AlphaSet(BYTE level) {
  if (!AlphaCreate()) return;
  for (std::size_t i = 3; i < raster_->rgba.size(); i += 4) raster_->rgba[i] = level;
  Changed();
}

// When this call creates the channel, the other pixels become opaque and only (x, y) takes the
// level.
void CxImage::AlphaSet(long x, long y, BYTE level) {
  if (!IsInside(x, y) || !AlphaCreate()) return;
  raster_->At(int(x), int(y))[3] = level;
  Changed();
}

BYTE CxImage::AlphaGet(long x, long y) const { return IsInside(x, y) ? raster_->At(int(x), int(y))[3] : 0; }

// ---- drawing ----

namespace {

// Writes the raster into an ARGB32 surface: premultiplied with its alpha and
// the key colour cleared, or every pixel opaque.
cairo_surface_t* MakeSurface(const Raster& r, bool opaque, bool keyed, RGBQUAD key) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo requires a flush before its pixel memory is touched directly and a mark_dirty
  // afterwards, so that it does not work from stale contents.
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < r.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    const std::uint8_t* p = r.At(0, y);
    for (int x = 0; x < r.width; ++x, p += 4) {
      unsigned a = opaque ? 255u : p[3];
      // The key must match all three colour bytes exactly; a pixel one step away stays visible.
      // Alpha 0 also zeroes the colour below, as premultiplied pixels require.
      if (!opaque && keyed && p[0] == key.rgbRed && p[1] == key.rgbGreen && p[2] == key.rgbBlue) a = 0;
      // Scales a colour byte by alpha, rounding to nearest: 200 at alpha 128 is (25600 + 127) /
      // 255 = 100.
      auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

// The cache owns the result, so callers must not destroy it or keep it past the next change. If
// building fails the slot stays null, and the next call tries again.
cairo_surface_t* CxImage::Surface(bool opaque) const {
  if (!IsValid()) return nullptr;
  if (!cache_) cache_ = std::make_unique<Cache>();
  cairo_surface_t*& slot = opaque ? cache_->opaque : cache_->blend;
  if (!slot) slot = MakeSurface(*raster_, opaque, transIndex_ >= 0, transColor_);
  return slot;
}

namespace platform::image {

// Maps the source rectangle (sx, sy, sw, sh) of `s`, in pixels (negative
// extents flip), onto the destination rectangle (x, y, cx, cy) of the DC.
long PaintSurface(HDC hdc, cairo_surface_t* s, double x, double y, double cx, double cy, double sx, double sy,
                  double sw, double sh, const RECT* clip, bool smooth, bool copy, bool repeat) {
  cairo_t* cr = platform::paint::DCContext(hdc);
  if (!cr || !s || cx <= 0 || cy <= 0 || sw == 0 || sh == 0) return 0;
  // Clip, source and operator are all set on the DC's own context, so the save and the restore at
  // the end must stay paired or they would leak into later drawing.
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    cairo_clip(cr);
  }
  // This clip intersects with the one above, and it bounds the paint, which would otherwise cover
  // the whole context.
  cairo_rectangle(cr, x, y, cx, cy);
  cairo_clip(cr);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_matrix_t m;
  // A cairo pattern matrix maps destination to source. A 50-pixel-wide source at x 10, cx 100
  // gives kx 0.5 and offset -5, so 10 reads 0 and 110 reads 50. Mirrored (sx 50, sw -50), kx is
  // -0.5 and the offset 55, so 10 reads 50 and 110 reads 0.
  const double kx = sw / cx, ky = sh / cy;
  cairo_matrix_init(&m, kx, 0, 0, ky, sx - x * kx, sy - y * ky);
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Padding repeats the edge pixels, so smoothing at the border does not mix in transparency from
  // outside the picture.
  cairo_pattern_set_extend(pat, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  cairo_set_operator(cr, copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_pattern_destroy(pat);
  cairo_restore(cr);
  return 1;
}

}  // namespace platform::image

long CxImage::Paint(HDC hdc, double x, double y, double cx, double cy, const RECT* clip, bool smooth, bool opaque,
                    bool repeat) const {
  if (!IsValid()) return 0;
  const double w = raster_->width, h = raster_->height;
  // A tile keeps the picture's own scale; only the area is (cx, cy).
  const double sw = repeat ? cx : w, sh = repeat ? cy : h;
  return platform::image::PaintSurface(hdc, Surface(opaque), x, y, cx, cy, 0, 0, sw, sh, clip, smooth, opaque,
                                       repeat);
}

long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy, const RECT* pClipRect, bool bSmooth) const {
  if (!IsValid()) return 0;
  // Only a negative extent means the picture's own size; 0 passes through and PaintSurface returns
  // 0 for it.
  if (cx < 0) cx = raster_->width;
  if (cy < 0) cy = raster_->height;
  return Paint(hdc, x, y, cx, cy, pClipRect, bSmooth, false, false);
}

long CxImage::Draw(HDC hdc, const RECT& rect, const RECT* pClipRect, bool bSmooth) const {
  if (IsRectEmpty(&rect)) return 0;  // not "own size", which a negative extent means below
  return Draw(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pClipRect, bSmooth);
}

long CxImage::Draw2(HDC hdc, long x, long y, long cx, long cy) const { return Draw(hdc, x, y, cx, cy, nullptr, false); }

long CxImage::Draw2(HDC hdc, const RECT& rect) const { return Draw(hdc, rect, nullptr, false); }


long CxImage::Stretch(HDC hdc, long xoffset, long yoffset, long xsize, long ysize, DWORD dwRop) const {
  if (!IsValid() || dwRop != SRCCOPY) return 0;
  // The opaque argument selects both the opaque surface and the replacing operator. A negative
  // size draws nothing here, as PaintSurface rejects it.
  return Paint(hdc, xoffset, yoffset, xsize, ysize, nullptr, false, true, false);
}

long CxImage::Stretch(HDC hdc, const RECT& rect, DWORD dwRop) const {
  return Stretch(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dwRop);
}

long CxImage::Tile(HDC hdc, const RECT* rc) const {
  if (!IsValid() || !rc) return 0;
  // With repeat set, Paint makes the source extent equal to the area, so the scale is 1 and the
  // pattern starts at rc's corner.
  return Paint(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, nullptr, false, false, true);
}

// ---- bitmaps ----

bool CxImage::CreateFromHBITMAP(HBITMAP hbmp, HPALETTE) {
  cairo_surface_t* s = platform::paint::BitmapSurface(hbmp);
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t fmt = cairo_image_surface_get_format(s);
  // Both accepted formats hold one 32-bit word per pixel, which the loops below rely on.
  if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return false;
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img::Raster r;
  if (!data || !r.Allocate(w, h)) return false;
  // Alpha is kept only when some pixel is above 0 and some pixel is below 255. All 0 or all 255
  // gives an opaque picture, while a mix of 0 and 255 keeps its channel.
  bool anyAlpha = false, partial = false;
  // The format test skips the scan for RGB24, whose top byte is undefined, so both flags stay
  // false.
  for (int y = 0; y < h && fmt == CAIRO_FORMAT_ARGB32; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const unsigned a = row[x] >> 24;
      anyAlpha |= a != 0;
      partial |= a != 255;
    }
  }
  // GDI leaves the alpha of untouched pixels at zero; such a bitmap is opaque.
  const bool keepAlpha = anyAlpha && partial;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::uint8_t* d = r.At(0, y);
    for (int x = 0; x < w; ++x, d += 4) {
      const std::uint32_t p = row[x];
      const unsigned a = keepAlpha ? p >> 24 : 255;
      // Undoes the premultiplication: 100 at alpha 128 gives (25500 + 64) / 128 = 199. The cap
      // handles a colour larger than its alpha, such as 200 at alpha 100, and alpha 0 yields 0
      // instead of a division by zero.
      auto un = [a](unsigned c) {
        return a == 255 ? std::uint8_t(c) : (a ? std::uint8_t(std::min(255u, (c * 255 + a / 2) / a)) : std::uint8_t(0));
      };
      d[0] = un((p >> 16) & 0xFF);
      d[1] = un((p >> 8) & 0xFF);
      d[2] = un(p & 0xFF);
      d[3] = std::uint8_t(a);
    }
  }
  r.alpha = keepAlpha;
  // The old picture is released only once the new raster is complete, so the earlier failures
  // leave this image as it was. Destroy also clears the cache.
  Destroy();
  raster_ = std::make_unique<img::Raster>(std::move(r));
  type_ = CXIMAGE_FORMAT_BMP;
  return true;
}

HBITMAP CxImage::MakeBitmap(HDC, bool bTransparency) const {
  if (!IsValid()) return nullptr;
  // Builds a surface for this call alone and releases it below, leaving the drawing cache
  // untouched.
  cairo_surface_t* s = MakeSurface(*raster_, !bTransparency, transIndex_ >= 0, transColor_);
  if (!s) return nullptr;
  HBITMAP b = platform::paint::BitmapFromSurface(s);
  cairo_surface_destroy(s);
  return b;
}
