// Pixel store and codecs behind CxImage. No drawing and no handles here, so
// the decoders can be fuzzed on their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/formats.h"

namespace platform::image {

// Hostile files must not exhaust memory: a decoded or created picture may not
// exceed this many pixels on a side or in all.
inline constexpr long kMaxSide = 16384;
inline constexpr long long kMaxPixels = 64LL * 1024 * 1024;
inline constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;
bool SizeAllowed(long long width, long long height);

// Straight (not premultiplied) RGBA, 4 bytes a pixel, rows top first, no
// padding. `alpha` says whether the alpha bytes mean anything; without it
// they are all 255.
struct Raster {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::vector<std::uint8_t> rgba;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
  const std::uint8_t* At(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
  // A width × height raster of one colour; false (and left empty) when the
  // size is not allowed.
  bool Allocate(int w, int h, std::uint32_t rgbaFill = 0x000000FF);
};

// The format from the first bytes, or CXIMAGE_FORMAT_UNKNOWN. Targa has no
// signature; it is recognised only when `hint` asks for it and the header is
// plausible.
DWORD DetectFormat(const std::uint8_t* data, std::size_t size, DWORD hint = CXIMAGE_FORMAT_UNKNOWN);

// Decodes a whole picture. With fitWidth/fitHeight > 0 the decoder may
// deliver a smaller picture that is still at least as large as the picture
// fitted into that box (JPEG scaled decoding). Anything that does not decode
// completely gives false and leaves `out` empty.
bool Decode(const std::uint8_t* data, std::size_t size, DWORD hint, Raster& out, DWORD* format = nullptr,
            int fitWidth = 0, int fitHeight = 0);

// Encodes as BMP (24-bit, or 32-bit with alpha), PNG, JPEG (quality 1-100),
// TIFF or ICO. False for other formats or an empty raster.
bool Encode(const Raster& in, DWORD format, int jpegQuality, std::vector<std::uint8_t>& out);

// Pixel operations. Each returns false and leaves `out` untouched when the
// request is empty or too large.
enum class Filter { Nearest, Bilinear };
bool Resample(const Raster& in, int width, int height, Filter filter, Raster& out);
bool Crop(const Raster& in, int left, int top, int right, int bottom, Raster& out);
// Composites the alpha channel over an opaque colour (0xRRGGBB); the result has no alpha.
void Flatten(Raster& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Copies `src` into `dst` at (x, y), clipped, replacing the pixels.
void Paste(const Raster& src, Raster& dst, int x, int y);

}  // namespace platform::image
