// The platform's picture loader (what OLE pictures are on the original):
// a picture decoded from a file or a memory block, its size in pixels and
// in HIMETRIC units, and rendering of a HIMETRIC source rectangle.
#pragma once
#include <cstddef>

#include "platform/image/ximage.h"

namespace platform::image {

// HIMETRIC units are 0.01 mm; the screen has 96 pixels per inch.
inline constexpr int kScreenDpi = 96;
LONG PixelsToHimetric(LONG pixels, int dpi = kScreenDpi);
LONG HimetricToPixels(LONG himetric, int dpi = kScreenDpi);

class Picture {
 public:
  bool LoadFile(LPCWSTR path);
  bool LoadMemory(const void* data, std::size_t size);
  bool IsValid() const { return image_.IsValid(); }
  void Release() { image_.Destroy(); }

  LONG Width() const { return LONG(image_.GetWidth()); }  // pixels
  LONG Height() const { return LONG(image_.GetHeight()); }
  LONG HimetricWidth() const { return PixelsToHimetric(Width()); }
  LONG HimetricHeight() const { return PixelsToHimetric(Height()); }

  // Draws a source rectangle into (x, y, cx, cy) of the DC, honouring the
  // picture's transparency. The source is in HIMETRIC with its origin at the
  // picture's bottom-left corner and y growing upwards, so the whole
  // picture, upright, is (0, HimetricHeight(), HimetricWidth(),
  // -HimetricHeight()). Extents of the other sign mirror it. False when the
  // picture or the DC is not valid or an extent is 0.
  bool Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc) const;

  // A new bitmap of the picture's size filled with `fill` (CLR_NONE: left
  // transparent) with the picture drawn over it; the caller owns it.
  HBITMAP MakeBitmap(COLORREF fill = CLR_NONE) const;

  const CxImage& Image() const { return image_; }

 private:
  CxImage image_;
};

}  // namespace platform::image
