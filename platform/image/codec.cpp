/*
 * Turns picture file bytes into straight RGBA rasters, writes rasters back out as files, and
 * crops, scales, flattens and pastes them. Decoding runs through DetectFormat, then
 * HeaderPlausible, then a decoder: a JPEG with a fit box tries TurboJPEG when that is built in,
 * and anything else, or a failed try, goes to gdk-pixbuf. SizeAllowed caps the size both in
 * Allocate and before gdk-pixbuf makes its own buffers. Crop and Resample build their result in a
 * local raster and move it into `out` last, so a failure leaves `out` alone and `in` may be the
 * same object.
 */
#include "platform/image/codec.h"

#include "platform/image/headers.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#ifdef FETTLE_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace platform::image {

// The side tests come first, so the product cannot overflow. 8192 × 8192 is exactly kMaxPixels and
// passes; 16384 × 16384 passes the side tests but fails on area.
bool SizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// The fill is 0xRRGGBBAA, so the default is opaque black. A refused size returns before any member
// changes. `alpha` ends up false whatever the fill's low byte is; callers set it afterwards.
bool Raster::Allocate(int w, int h, std::uint32_t rgbaFill) {
  if (!SizeAllowed(w, h)) return false;
  width = w;
  height = h;
  alpha = false;
  rgba.resize(std::size_t(w) * h * 4);
  const std::uint8_t px[4] = {std::uint8_t(rgbaFill >> 24), std::uint8_t(rgbaFill >> 16), std::uint8_t(rgbaFill >> 8),
                              std::uint8_t(rgbaFill)};
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
  return true;
}

namespace {

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Stands in for the signature Targa lacks: the fixed 18-byte header must hold a known picture type
// (1-3 raw, 9-11 run-length), a usual pixel depth and a non-zero size.
bool PlausibleTarga(const std::uint8_t* d, std::size_t n) {
  if (n < 18) return false;
  const int colorMapType = d[1], type = d[2], depth = d[16];
  const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return colorMapType <= 1 && typeOk && depthOk && Le16(d + 12) > 0 && Le16(d + 14) > 0;
}

// Type names as gdk_pixbuf_loader_new_with_type expects them. Null means no loader is tried, and
// DecodeWithPixbuf fails.
const char* LoaderName(DWORD format) {
  switch (format) {
    case CXIMAGE_FORMAT_BMP: return "bmp";
    case CXIMAGE_FORMAT_GIF: return "gif";
    case CXIMAGE_FORMAT_JPG: return "jpeg";
    case CXIMAGE_FORMAT_PNG: return "png";
    case CXIMAGE_FORMAT_ICO: return "ico";
    case CXIMAGE_FORMAT_TIF: return "tiff";
    case CXIMAGE_FORMAT_TGA: return "tga";
    case CXIMAGE_FORMAT_PNM: return "pnm";
    default: return nullptr;
  }
}

// Keeps the alpha flag only when some pixel is not opaque.
void SettleAlpha(Raster& r) {
  // Encoders and Flatten choose their path by this flag, so an opaque RGBA file is treated like an
  // RGB one and is written as 24-bit BMP.
  r.alpha = false;
  for (std::size_t i = 3; i < r.rgba.size(); i += 4)
    if (r.rgba[i] != 255) { r.alpha = true; return; }
}

// Copies the pixels out, so the raster does not depend on the pixbuf's lifetime. Only 8-bit RGB
// with 3 or 4 channels is taken; a null pixbuf, as from a loader that produced nothing, gives
// false.
bool FromPixbuf(GdkPixbuf* pb, Raster& out) {
  if (!pb || gdk_pixbuf_get_colorspace(pb) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pb) != 8)
    return false;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  if ((channels != 3 && channels != 4) || !out.Allocate(w, h)) return false;
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < h; ++y) {
    // Source rows may be padded, so each starts at a multiple of the stride and not where the last
    // one ended. Just w × channels bytes are read from a row, because the final row may lack its
    // padding.
    const guchar* s = src + std::size_t(y) * stride;
    std::uint8_t* d = out.At(0, y);
    for (int x = 0; x < w; ++x, s += channels, d += 4) {
      d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
      d[3] = channels == 4 ? s[3] : 255;
    }
  }
  SettleAlpha(out);
  return true;
}

// Lives on DecodeWithPixbuf's stack and carries the callback's verdict back to it, so it must
// outlast the loader's last write or close.
struct LoadState {
  bool refused = false;
  int fitWidth = 0, fitHeight = 0;
};

// Runs inside gdk_pixbuf_loader_write or close, once the loader knows the picture's size.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* st = static_cast<LoadState*>(data);
  if (!SizeAllowed(width, height)) {
    // A zero size makes every loader stop before it allocates the picture.
    st->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

bool DecodeWithPixbuf(const std::uint8_t* data, std::size_t size, DWORD format, Raster& out) {
  const char* name = LoaderName(format);
  if (!name) return false;
  GError* err = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(name, &err);
  if (!loader) {
    g_clear_error(&err);
    return false;
  }
  LoadState st;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &st);
  // `err` is cleared after each call because GLib wants a null GError going into the next one.
  bool ok = gdk_pixbuf_loader_write(loader, data, size, &err);
  g_clear_error(&err);
  // Close even after a failed write, so the loader lets go of its state.
  ok = gdk_pixbuf_loader_close(loader, &err) && ok;
  g_clear_error(&err);
  // The loader owns the pixbuf it returns, so the copy must be done before the unref below.
  ok = ok && !st.refused && FromPixbuf(gdk_pixbuf_loader_get_pixbuf(loader), out);
  g_object_unref(loader);
  return ok;
}

// The size a w × h picture takes when reduced to fit a box (never enlarged).
void FitSize(int w, int h, int boxW, int boxH, int& fw, int& fh) {
  // 4000 × 3000 into 200 × 200 gives min(0.05, 0.067, 1) = 0.05, so 200 × 150. The floor of 1
  // keeps a very flat picture from vanishing: 10000 × 10 into 100 × 100 would round to a height of
  // 0.
  const double s = std::min({double(boxW) / w, double(boxH) / h, 1.0});
  fw = std::max(1, int(std::lround(w * s)));
  fh = std::max(1, int(std::lround(h * s)));
}

#ifdef FETTLE_HAVE_TURBOJPEG
// Scaled DCT decoding: decodes at the smallest of libjpeg's scales that is
// still no smaller than the fitted size, so a thumbnail of a large photo
// costs a fraction of a full decode.
bool DecodeJpegScaled(const std::uint8_t* data, std::size_t size, int boxW, int boxH, Raster& out) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return false;
  bool ok = false;
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  // CMYK and YCCK files are turned down here and left to the full gdk-pixbuf decode that Decode
  // falls back on.
  if (size <= kMaxFileBytes &&
      tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &w, &h, &subsamp, &colorspace) == 0 &&
      SizeAllowed(w, h) && colorspace != TJCS_CMYK && colorspace != TJCS_YCCK) {
    int fw = 0, fh = 0;
    FitSize(w, h, boxW, boxH, fw, fh);
    int count = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&count);
    // Starts from full size, which FitSize never exceeds, so there is a valid answer even with no
    // factors. The strict area test means enlarging factors never win. For 4000 × 3000 fitted to
    // 200 × 150, a factor of 1/8 gives 500 × 375, still large enough.
    int sw = w, sh = h;
    for (int i = 0; factors && i < count; ++i) {
      const int cw = TJSCALED(w, factors[i]), ch = TJSCALED(h, factors[i]);
      if (cw >= fw && ch >= fh && cw * 1LL * ch < sw * 1LL * sh) { sw = cw; sh = ch; }
    }
    // Decodes into a local raster so that `out` stays untouched on failure. TJFLAG_STOPONWARNING
    // turns damaged or cut-off data into an error instead of a partly filled picture.
    Raster r;
    if (r.Allocate(sw, sh) &&
        tjDecompress2(tj, data, static_cast<unsigned long>(size), r.rgba.data(), sw, sw * 4, sh, TJPF_RGBA,
                      TJFLAG_STOPONWARNING) == 0) {
      r.alpha = false;
      out = std::move(r);
      ok = true;
    }
  }
  tjDestroy(tj);
  return ok;
}
#endif

}  // namespace

DWORD DetectFormat(const std::uint8_t* d, std::size_t n, DWORD hint) {
  // At least 4 bytes are certain from here on, so only the tests that look further check `n`
  // again.
  if (!d || n < 4) return CXIMAGE_FORMAT_UNKNOWN;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return CXIMAGE_FORMAT_PNG;
  if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return CXIMAGE_FORMAT_JPG;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return CXIMAGE_FORMAT_GIF;
  if (d[0] == 'B' && d[1] == 'M') return CXIMAGE_FORMAT_BMP;
  // A true-colour Targa without id or colour map starts 0 0 2 0 0 0, much like a cursor file.
  // Requiring a non-zero entry count lets it fall through to the Targa test.
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && Le16(d + 4) > 0)
    return CXIMAGE_FORMAT_ICO;
  if (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0) return CXIMAGE_FORMAT_TIF;
  if (d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && (d[2] == ' ' || d[2] == '\n' || d[2] == '\r' || d[2] == '\t'))
    return CXIMAGE_FORMAT_PNM;
  // Comes last so that a real signature beats the hint: PNG bytes passed with a Targa hint are
  // still reported as PNG.
  if (hint == CXIMAGE_FORMAT_TGA && PlausibleTarga(d, n)) return CXIMAGE_FORMAT_TGA;
  return CXIMAGE_FORMAT_UNKNOWN;
}

bool Decode(const std::uint8_t* data, std::size_t size, DWORD hint, Raster& out, DWORD* format, int fitWidth,
            int fitHeight) {
  // `out` is emptied before the input is read, so `data` must not point into `out`'s own pixels.
  out = Raster{};
  if (format) *format = CXIMAGE_FORMAT_UNKNOWN;
  if (!data || size == 0 || size > kMaxFileBytes) return false;
  // An unknown format gets past HeaderPlausible but has no loader name, so DecodeWithPixbuf turns
  // it down.
  const DWORD f = DetectFormat(data, size, hint);
  // The decoders size their buffers from the header before checking it.
  if (!HeaderPlausible(f, data, size)) return false;
  bool ok = false;
#ifdef FETTLE_HAVE_TURBOJPEG
  if (f == CXIMAGE_FORMAT_JPG && fitWidth > 0 && fitHeight > 0) ok = DecodeJpegScaled(data, size, fitWidth, fitHeight, out);
#else
  (void)fitWidth;
  (void)fitHeight;
#endif
  // Also the second chance for a JPEG the scaled decoder refused; that picture then arrives at
  // full size.
  if (!ok) ok = DecodeWithPixbuf(data, size, f, out);
  if (!ok) {
    out = Raster{};
    return false;
  }
  if (format) *format = f;
  return true;
}

namespace {

// Low byte first, as BMP requires, whatever the machine's own byte order. Bits above the low 16
// are dropped.
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, rows bottom first, BGR(A).
void EncodeBmp(const Raster& in, std::vector<std::uint8_t>& out) {
  const int bpp = in.alpha ? 32 : 24;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes, and (120 + 31) / 32 × 4 gives
  // 16. Within the SizeAllowed caps the stride is at most 4 bytes a pixel, so the image size stays
  // under 32 bits.
  const std::uint32_t stride = ((std::uint32_t(in.width) * bpp + 31) / 32) * 4;
  const std::uint32_t imageSize = stride * std::uint32_t(in.height);
  out.clear();
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  // Pixel data starts right after the two headers, 14 + 40 bytes, as neither depth has a colour
  // table.
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, std::uint32_t(in.width));
  // A positive height marks the rows as bottom first, which the loop below must match.
  Put32(out, std::uint32_t(in.height));
  Put16(out, 1);
  Put16(out, std::uint32_t(bpp));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = in.height - 1; y >= 0; --y) {
    const std::uint8_t* s = in.At(0, y);
    const std::size_t rowStart = out.size();
    for (int x = 0; x < in.width; ++x, s += 4) {
      out.push_back(s[2]);
      out.push_back(s[1]);
      out.push_back(s[0]);
      if (bpp == 32) out.push_back(s[3]);
    }
    // Zero-fills the row's padding up to the stride.
    out.resize(rowStart + stride, 0);
  }
}

// Serves the formats gdk-pixbuf writes. `out` is assigned only on success. For JPEG the alpha byte
// is simply dropped, so transparent pixels show whatever colour they store unless the caller uses
// Flatten first.
bool EncodeWithPixbuf(const Raster& in, const char* type, int jpegQuality, std::vector<std::uint8_t>& out) {
  // JPEG has no alpha; the others keep it when the picture has one.
  const bool withAlpha = in.alpha && std::strcmp(type, "jpeg") != 0;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, in.width, in.height);
  if (!pb) return false;
  const int stride = gdk_pixbuf_get_rowstride(pb), channels = withAlpha ? 4 : 3;
  guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < in.height; ++y) {
    const std::uint8_t* s = in.At(0, y);
    guchar* d = px + std::size_t(y) * stride;
    // Both sides hold R, G, B, A in that order, so copying 3 bytes drops alpha and copying 4 keeps
    // it.
    for (int x = 0; x < in.width; ++x, s += 4, d += channels) std::memcpy(d, s, std::size_t(channels));
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* err = nullptr;
  gboolean ok;
  if (std::strcmp(type, "jpeg") == 0) {
    // Out-of-range quality is clamped, not refused: 0 becomes 1 and 150 becomes 100.
    const std::string q = std::to_string(std::clamp(jpegQuality, 1, 100));
    ok = gdk_pixbuf_save_to_buffer(pb, &buffer, &size, type, &err, "quality", q.c_str(), nullptr);
  } else {
    ok = gdk_pixbuf_save_to_buffer(pb, &buffer, &size, type, &err, nullptr);
  }
  g_clear_error(&err);
  g_object_unref(pb);
  // The buffer belongs to the caller of gdk_pixbuf_save_to_buffer, so it is copied and then freed;
  // g_free accepts the null left by a failed save.
  if (ok && buffer) out.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return ok;
}

}  // namespace

bool Encode(const Raster& in, DWORD format, int jpegQuality, std::vector<std::uint8_t>& out) {
  // Raster's members are public and can drift apart. The encoders walk rows by width and height
  // alone, so a mismatched store would be read past its end.
  if (in.Empty() || in.rgba.size() != std::size_t(in.width) * in.height * 4) return false;
  switch (format) {
    case CXIMAGE_FORMAT_BMP: EncodeBmp(in, out); return true;
    case CXIMAGE_FORMAT_PNG: return EncodeWithPixbuf(in, "png", 0, out);
    case CXIMAGE_FORMAT_JPG: return EncodeWithPixbuf(in, "jpeg", jpegQuality, out);
    case CXIMAGE_FORMAT_TIF: return EncodeWithPixbuf(in, "tiff", 0, out);
    case CXIMAGE_FORMAT_ICO:
      // An icon directory stores each side in one byte, with 0 standing for 256, so larger
      // pictures cannot be described.
      return in.width <= 256 && in.height <= 256 && EncodeWithPixbuf(in, "ico", 0, out);
    default: return false;
  }
}

// `right` and `bottom` are exclusive. The box is clipped to the picture, so asking for columns -5
// to 10 gives 10 columns starting at 0.
bool Crop(const Raster& in, int left, int top, int right, int bottom, Raster& out) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, in.width);
  bottom = std::min(bottom, in.height);
  Raster r;
  if (right <= left || bottom <= top || !r.Allocate(right - left, bottom - top)) return false;
  for (int y = top; y < bottom; ++y)
    std::memcpy(r.At(0, y - top), in.At(left, y), std::size_t(r.width) * 4);
  r.alpha = in.alpha;
  out = std::move(r);
  return true;
}

namespace {

void NearestResample(const Raster& in, Raster& r) {
  for (int y = 0; y < r.height; ++y) {
    // Samples at pixel centres: this is floor((y + 0.5) × in.height / r.height) in whole numbers.
    // Going from 4 rows to 2 picks rows 1 and 3, and the result always stays below in.height.
    const int sy = int((std::int64_t(y) * 2 + 1) * in.height / (std::int64_t(r.height) * 2));
    std::uint8_t* d = r.At(0, y);
    for (int x = 0; x < r.width; ++x, d += 4) {
      const int sx = int((std::int64_t(x) * 2 + 1) * in.width / (std::int64_t(r.width) * 2));
      std::memcpy(d, in.At(sx, sy), 4);
    }
  }
}

// Filters in premultiplied form through cairo (box filtering when
// shrinking), so transparent pixels do not bleed their colour.
bool SmoothResample(const Raster& in, Raster& r) {
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, in.width, in.height);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
  // Cairo returns an error surface, not null, on failure, so the status is tested here and both
  // surfaces can be destroyed at the end either way.
  bool ok = cairo_surface_status(src) == CAIRO_STATUS_SUCCESS && cairo_surface_status(dst) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    const int ss = cairo_image_surface_get_stride(src);
    unsigned char* sp = cairo_image_surface_get_data(src);
    for (int y = 0; y < in.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(sp + std::size_t(y) * ss);
      const std::uint8_t* s = in.At(0, y);
      for (int x = 0; x < in.width; ++x, s += 4) {
        const unsigned a = s[3];
        auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
        // ARGB32 is a native-endian 32-bit word with alpha on top, so it is built by shifts, not
        // byte by byte. Colour 200 at alpha 128 is stored as (25600 + 127) / 255 = 100.
        row[x] = (a << 24) | (pm(s[0]) << 16) | (pm(s[1]) << 8) | pm(s[2]);
      }
    }
    // Cairo must be told that the pixels were written behind its back before it uses them as a
    // source.
    cairo_surface_mark_dirty(src);
    cairo_t* cr = cairo_create(dst);
    cairo_scale(cr, double(r.width) / in.width, double(r.height) / in.height);
    cairo_set_source_surface(cr, src, 0, 0);
    // Repeats the edge pixels outward. Without this the filter would mix in transparent black
    // along the borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    const int ds = cairo_image_surface_get_stride(dst);
    const unsigned char* dp = cairo_image_surface_get_data(dst);
    for (int y = 0; y < r.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(dp + std::size_t(y) * ds);
      std::uint8_t* d = r.At(0, y);
      for (int x = 0; x < r.width; ++x, d += 4) {
        const std::uint32_t p = row[x];
        const unsigned a = p >> 24;
        // Undoes the premultiplying: 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a round
        // trip can lose a step. Alpha 0 gives black and avoids dividing by zero; the cap covers a
        // colour that ended up above its alpha.
        auto un = [a](unsigned c) { return a ? std::uint8_t(std::min(255u, (c * 255 + a / 2) / a)) : std::uint8_t(0); };
        d[0] = un((p >> 16) & 0xFF);
        d[1] = un((p >> 8) & 0xFF);
        d[2] = un(p & 0xFF);
        d[3] = std::uint8_t(a);
      }
    }
  }
  cairo_surface_destroy(src);
  cairo_surface_destroy(dst);
  return ok;
}

}  // namespace

bool Resample(const Raster& in, int width, int height, Filter filter, Raster& out) {
  Raster r;
  if (in.Empty() || !r.Allocate(width, height)) return false;
  if (filter == Filter::Nearest) {
    NearestResample(in, r);
  } else if (!SmoothResample(in, r)) {
    return false;
  }
  r.alpha = in.alpha;
  // Restores the rule that a raster without alpha has 255 in each alpha byte, whatever the
  // filter's rounding did.
  if (!in.alpha)
    for (std::size_t i = 3; i < r.rgba.size(); i += 4) r.rgba[i] = 255;
  out = std::move(r);
  return true;
}

void Flatten(Raster& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Without the flag the alpha bytes are all 255 and blending would change nothing.
  if (!r.alpha) return;
  const unsigned bg[3] = {red, green, blue};
  for (std::size_t i = 0; i < r.rgba.size(); i += 4) {
    const unsigned a = r.rgba[i + 3];
    // Weighted average with rounding: 200 at alpha 128 over 255 gives (25600 + 32385 + 127) / 255
    // = 227. Colours are straight, so they are multiplied by alpha here.
    for (int c = 0; c < 3; ++c) r.rgba[i + c] = std::uint8_t((r.rgba[i + c] * a + bg[c] * (255 - a) + 127) / 255);
    r.rgba[i + 3] = 255;
  }
  r.alpha = false;
}

void Paste(const Raster& src, Raster& dst, int x, int y) {
  // Clips to `dst`; the source offset follows from it, so x = -3 starts at source column 3. `src`
  // and `dst` must be different rasters, because memcpy does not allow overlap.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + src.width, dst.width), y1 = std::min(y + src.height, dst.height);
  if (x1 <= x0) return;
  for (int row = y0; row < y1; ++row)
    std::memcpy(dst.At(x0, row), src.At(x0 - x, row - y), std::size_t(x1 - x0) * 4);
  // An opaque source never clears the flag, since pixels outside the pasted area may still be
  // transparent.
  if (src.alpha) dst.alpha = true;
}

}  // namespace platform::image
