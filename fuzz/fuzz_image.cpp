// Pictures from outside: any bytes must decode to a picture or to nothing,
// and whatever decodes must survive the pixel operations and encoders.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/codec.h"

using namespace platform::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the format hint and whether to decode for a thumbnail.
  const std::uint8_t mode = data[0];
  const DWORD hint = mode & 0x0F;
  const int fit = (mode & 0x10) ? 1 + (mode >> 5) * 16 : 0;
  Raster r;
  DWORD format = CXIMAGE_FORMAT_UNKNOWN;
  if (!Decode(data + 1, size - 1, hint, r, &format, fit, fit)) return 0;
  if (r.rgba.size() != std::size_t(r.width) * r.height * 4) __builtin_trap();
  if (std::size_t(r.width) * r.height > 1u << 20) return 0;

  Raster out;
  Crop(r, r.width / 4, r.height / 4, r.width - r.width / 4, r.height - r.height / 4, out);
  Resample(r, 1 + r.width / 3, 1 + r.height / 2, Filter::Nearest, out);
  Resample(r, 1 + r.width / 2, 1 + r.height / 3, Filter::Bilinear, out);
  Flatten(out, 255, 255, 255);
  Paste(r, out, -1, 1);
  std::vector<std::uint8_t> bytes;
  Encode(out, CXIMAGE_FORMAT_BMP, 0, bytes);
  // The BMP we write must read back at its own size.
  Raster back;
  if (!Decode(bytes.data(), bytes.size(), 0, back) || back.width != out.width || back.height != out.height)
    __builtin_trap();
  Encode(out, CXIMAGE_FORMAT_PNG, 0, bytes);
  return 0;
}

// The run's memory limit is about what one picture asks for: the sanitizer's
// quarantine of freed blocks (256 MB by default) would fill most of it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }
