// A white 32-bit memory DC and pixel queries on it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>
#include <string>

#include "platform/paint/gdi.h"

// RECT has no comparison of its own; gtest needs one.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace ptest {

inline constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
    kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// Owns its DC and bitmap for its whole life. Copying is deleted because two copies would free the
// same handles.
struct MemDC {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  int w, h;
  explicit MemDC(int width = 64, int height = 48, COLORREF fill = kWhite) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    // Asked for as 32 bits outright: a bitmap made compatible with a fresh memory DC would be
    // monochrome, and Snapshot counts on four bytes a pixel.
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    Fill(fill);
  }
  ~MemDC() {
    // The bitmap must leave the DC before it is deleted, so the original one goes back in first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  MemDC(const MemDC&) = delete;
  MemDC& operator=(const MemDC&) = delete;
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{-10000, -10000, 10000, 10000};
    POINT org;
    // FillRect takes logical coordinates, so the origin is zeroed for the fill and then put back.
    // A clip region on the DC still limits the fill.
    SetViewportOrgEx(dc, 0, 0, &org);
    FillRect(dc, &r, b);
    SetViewportOrgEx(dc, org.x, org.y, nullptr);
    DeleteObject(b);
  }
  // The bitmap's pixels, read past the DC (clip and origin do not apply).
  std::vector<COLORREF> Snapshot() const {
    std::vector<std::uint8_t> raw(size_t(w) * size_t(h) * 4);
    GetBitmapBits(bmp, LONG(raw.size()), raw.data());
    std::vector<COLORREF> out(size_t(w) * size_t(h));
    // Pixels are stored as blue, green, red and a fourth byte that is dropped, so bytes 0, 0, 255,
    // n come out as kRed whatever n is.
    for (size_t i = 0; i < out.size(); ++i) out[i] = RGB(raw[i * 4 + 2], raw[i * 4 + 1], raw[i * 4]);
    return out;
  }
  COLORREF Px(int x, int y) const {
    // Each call that gets past this check copies the whole bitmap, so loops over many pixels
    // should take one Snapshot instead.
    if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    return Snapshot()[size_t(y) * size_t(w) + size_t(x)];
  }
  // Bounding box (right/bottom exclusive) of pixels that are not `bg`.
  RECT Bounds(COLORREF bg = kWhite) const {
    auto px = Snapshot();
    // Starts inside out so that the first differing pixel sets all four sides: a single one at (5,
    // 7) gives {5, 7, 6, 8}.
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y) * size_t(w) + size_t(x)] != bg) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    // A differing pixel makes right at least 1, so 0 means none was found.
    if (r.right == 0) r = RECT{0, 0, 0, 0};
    return r;
  }
  int Count(COLORREF c) const {
    auto px = Snapshot();
    return int(std::count(px.begin(), px.end(), c));
  }
  std::set<COLORREF> Colours() const {
    auto px = Snapshot();
    return std::set<COLORREF>(px.begin(), px.end());
  }
  // The picture as rows of '#' (not bg) and '.' for readable failures.
  std::string Art(RECT area, COLORREF bg = kWhite) const {
    auto px = Snapshot();
    std::string s;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) s += px[size_t(y) * size_t(w) + size_t(x)] == bg ? '.' : '#';
      s += '\n';
    }
    return s;
  }
};


// The largest gap in one channel, not the sum: RGB(255, 0, 0) against RGB(250, 10, 0) gives 10.
inline int ChannelDiff(COLORREF a, COLORREF b) {
  int d = std::abs(int(GetRValue(a)) - int(GetRValue(b)));
  d = std::max(d, std::abs(int(GetGValue(a)) - int(GetGValue(b))));
  return std::max(d, std::abs(int(GetBValue(a)) - int(GetBValue(b))));
}

}  // namespace ptest
