// The image library: CxImage, a picture in memory that loads with its
// format detected from the content, is cut, scaled, made transparent and
// drawn onto device contexts, and turns into and out of bitmaps.
//
// Pixels are kept as straight RGBA. Coordinates are top-down everywhere
// (row 0 is the top row), for pixels as well as for rectangles.
// Pictures above 16384 pixels on a side or 64 Mpixels in all are refused.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/base.h"
#include "platform/image/formats.h"
#include "platform/paint/gdi.h"

namespace platform::image {
struct Raster;
class Picture;
}

class CxImage {
 public:
  CxImage();
  explicit CxImage(DWORD imagetype);
  CxImage(LPCWSTR filename, DWORD imagetype);
  CxImage(const BYTE* buffer, DWORD size, DWORD imagetype);
  CxImage(const CxImage& other);
  CxImage(CxImage&& other) noexcept;
  CxImage& operator=(const CxImage& other);
  CxImage& operator=(CxImage&& other) noexcept;
  ~CxImage();

  // Loading. The format is found from the content; `imagetype` is only a
  // hint for formats without a signature (Targa). A file or block that does
  // not decode completely leaves the image invalid. '\' in a path is taken
  // as '/'.
  bool Load(LPCWSTR filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // Loads reduced for a thumbnail of at most maxWidth × maxHeight: at least
  // as large as the fitted size, often much smaller than the file (JPEG is
  // decoded at a reduced DCT scale). Follow with Thumbnail.
  bool LoadScaled(LPCWSTR filename, long maxWidth, long maxHeight, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // A new opaque black picture; `bpp` 32 gives it an alpha channel (opaque).
  bool Create(DWORD width, DWORD height, DWORD bpp = 24, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  bool Copy(const CxImage& src);
  void Destroy();

  bool IsValid() const;
  DWORD GetWidth() const;
  DWORD GetHeight() const;
  DWORD GetType() const { return type_; }  // the format it was loaded from
  WORD GetBpp() const;                      // 24, 32 with an alpha channel, 0 when invalid

  // Saving: BMP (24-bit, or 32-bit when there is an alpha channel), PNG,
  // JPEG (see SetJpegQuality), TIFF, ICO (up to 256 × 256).
  bool Save(LPCWSTR filename, DWORD imagetype);
  bool Encode(std::vector<BYTE>& out, DWORD imagetype) const;
  void SetJpegQuality(BYTE quality) { jpegQuality_ = quality < 1 ? 1 : (quality > 100 ? 100 : quality); }
  BYTE GetJpegQuality() const { return jpegQuality_; }

  // Pixels (top-down). Outside the picture: black, and no change.
  RGBQUAD GetPixelColor(long x, long y, bool bGetAlpha = true) const;
  void SetPixelColor(long x, long y, RGBQUAD c, bool bSetAlpha = false);
  void SetPixelColor(long x, long y, COLORREF c);
  bool IsInside(long x, long y) const;

  // Geometry. Each writes into iDst when given, else into this image, and
  // fails (changing nothing) when the result would be empty or too large.
  bool Crop(long left, long top, long right, long bottom, CxImage* iDst = nullptr);
  bool Crop(const RECT& rect, CxImage* iDst = nullptr);
  // mode 1: nearest pixel; any other mode: smooth (bilinear, box-filtered
  // when shrinking).
  bool Resample(long newx, long newy, int mode = 1, CxImage* iDst = nullptr);
  // Reduces the picture to fit newx × newy keeping its aspect ratio (a
  // smaller picture is not enlarged) and centres it on a newx × newy canvas
  // of `canvascolor`. The alpha channel is composited onto the canvas; a
  // transparent colour stays transparent (such pictures are reduced by
  // nearest pixel, so the key colour survives exactly).
  bool Thumbnail(long newx, long newy, RGBQUAD canvascolor, CxImage* iDst = nullptr);

  // Transparency. The transparent colour applies while the transparent
  // index is 0 or more (this library keeps no palettes, so the index only
  // switches the colour on); SetTransIndex(-1) switches it off.
  void SetTransIndex(long idx);
  long GetTransIndex() const { return transIndex_; }
  void SetTransColor(RGBQUAD rgb);
  RGBQUAD GetTransColor() const { return transColor_; }
  bool IsTransparent() const;  // a transparent colour or an alpha channel

  // Alpha channel.
  bool AlphaCreate();  // opaque
  void AlphaDelete();
  bool AlphaIsValid() const;
  void AlphaSet(BYTE level);  // whole picture; creates the channel
  void AlphaSet(long x, long y, BYTE level);
  BYTE AlphaGet(long x, long y) const;  // 255 without a channel

  // Drawing onto a device context; results are 1 on success, 0 otherwise.
  // Draw honours the alpha channel and the transparent colour; cx or cy
  // below 0 mean the picture's own size. bSmooth filters when scaling,
  // otherwise the nearest pixel is taken. pClipRect further clips, in the
  // DC's coordinates.
  long Draw(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1, const RECT* pClipRect = nullptr,
            bool bSmooth = false) const;
  long Draw(HDC hdc, const RECT& rect, const RECT* pClipRect = nullptr, bool bSmooth = false) const;
  // Transparent draw at the picture's own size unless cx, cy are given.
  long Draw2(HDC hdc, long x, long y, long cx = -1, long cy = -1) const;
  long Draw2(HDC hdc, const RECT& rect) const;
  // Plain copy: every pixel opaque, neither alpha nor the transparent colour
  // applied, nearest pixel. Only SRCCOPY is supported.
  long Stretch(HDC hdc, long xoffset, long yoffset, long xsize, long ysize, DWORD dwRop = SRCCOPY) const;
  long Stretch(HDC hdc, const RECT& rect, DWORD dwRop = SRCCOPY) const;
  // Repeats the picture from rc's top-left corner to fill rc (with transparency).
  long Tile(HDC hdc, const RECT* rc) const;

  // Bitmaps. CreateFromHBITMAP copies a live bitmap's pixels (an alpha
  // channel is kept when the bitmap has partly transparent pixels; a bitmap
  // whose alpha is zero everywhere counts as opaque). MakeBitmap makes a new
  // bitmap: opaque, or with bTransparency premultiplied with alpha and the
  // transparent colour cleared. The caller owns it (DeleteObject).
  bool CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal = nullptr);
  HBITMAP MakeBitmap(HDC hdc = nullptr, bool bTransparency = false) const;

  // The pixel store, for the platform's own layers.
  const platform::image::Raster* Pixels() const { return raster_.get(); }

 private:
  friend class platform::image::Picture;
  struct Cache;
  void Changed();
  bool Fill(platform::image::Raster&& r, CxImage* iDst);
  cairo_surface_t* Surface(bool opaque) const;
  long Paint(HDC hdc, double x, double y, double cx, double cy, const RECT* clip, bool smooth, bool opaque,
             bool repeat) const;

  std::unique_ptr<platform::image::Raster> raster_;
  DWORD type_ = CXIMAGE_FORMAT_UNKNOWN;
  long transIndex_ = -1;
  RGBQUAD transColor_{0, 0, 0, 0};
  BYTE jpegQuality_ = 90;
  mutable std::unique_ptr<Cache> cache_;
};

// Colour helpers in the image library's style.
inline RGBQUAD RGBtoRGBQUAD(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
inline COLORREF RGBQUADtoRGB(RGBQUAD q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }
