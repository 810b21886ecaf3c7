// Files and surface painting shared by the image library's classes.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/base.h"

namespace platform::image {

// UTF-8 file-system path, with '\' taken as '/'.
std::string NativePath(LPCWSTR path);
// A regular file of at most kMaxFileBytes; false for folders, missing or empty files.
bool ReadWholeFile(LPCWSTR path, std::vector<std::uint8_t>& out);
bool WriteWholeFile(LPCWSTR path, const std::vector<std::uint8_t>& data);

// Maps the source rectangle (sx, sy, sw, sh) of `s`, in its pixels
// (negative extents flip), onto (x, y, cx, cy) of the DC. `copy` replaces
// the destination instead of blending; `repeat` tiles. 1 on success.
long PaintSurface(HDC hdc, cairo_surface_t* s, double x, double y, double cx, double cy, double sx, double sy,
                  double sw, double sh, const RECT* clip, bool smooth, bool copy, bool repeat);

}  // namespace platform::image
