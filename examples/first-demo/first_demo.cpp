// A top-level window with a few painted child windows, rendered on the
// headless screen and written to a PNG.
#include <cairo.h>

#include <cstdio>
#include <string>

#include "platform/backend/backend.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

namespace {

// Lays six painted tiles out in a 3 by 2 grid on one top-level window and saves that window's
// surface as a PNG. The control id ties each child to its row of kTiles: main hands out i + 1 and
// TileProc subtracts 1 when it paints. The surface is read only after the window has been shown,
// updated and its pending messages pumped.
struct Tile {
  const char16_t* text;
  COLORREF color;
  UINT format;
};
const Tile kTiles[] = {
    {u"Left", RGB(0xE8, 0xF0, 0xFF), DT_LEFT | DT_VCENTER | DT_SINGLELINE},
    {u"Centre", RGB(0xFF, 0xF0, 0xD8), DT_CENTER | DT_VCENTER | DT_SINGLELINE},
    {u"Right", RGB(0xE0, 0xFF, 0xE0), DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
    {u"A long caption that does not fit", RGB(0xFF, 0xE0, 0xE8), DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE},
    {u"Word-wrapped text across several lines of a tile", RGB(0xF0, 0xF0, 0xF0), DT_WORDBREAK},
    {u"&Prefix", RGB(0xFF, 0xFF, 0xD0), DT_CENTER | DT_VCENTER | DT_SINGLELINE},
};

LRESULT TileProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const Tile& t = kTiles[GetDlgCtrlID(hwnd) - 1];
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH b = CreateSolidBrush(t.color);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x40, 0x60, 0xA0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 4, rc.bottom - 6, nullptr);
    LineTo(dc, rc.right - 4, rc.bottom - 6);
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(pen);
    SetBkMode(dc, TRANSPARENT);
    // In a 145 x 100 tile the text gets 6 to 139 across and 4 to 92 down, which keeps it above the
    // line at y = 94.
    RECT text = {rc.left + 6, rc.top + 4, rc.right - 6, rc.bottom - 8};
    DrawTextW(dc, t.text, -1, &text, t.format);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "first-demo.png";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"FirstDemoFrame";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassExW(&wc);
  wc.lpfnWndProc = TileProc;
  wc.lpszClassName = u"FirstDemoTile";
  // No class brush is needed, since TileProc fills the whole client area itself.
  wc.hbrBackground = nullptr;
  RegisterClassExW(&wc);

  HWND top = CreateWindowExW(0, u"FirstDemoFrame", u"Fettle", WS_CLIPCHILDREN, 40, 40, 480, 240, nullptr, nullptr,
                             nullptr, nullptr);
  if (!top) {
    std::fprintf(stderr, "fettle-first-demo: cannot create the window\n");
    return 1;
  }
  // The count matches the rows of kTiles; a larger one would make TileProc read past the table.
  for (int i = 0; i < 6; ++i) {
    // Tile 4, for example, goes to x = 165, y = 120.
    int x = 10 + (i % 3) * 155, y = 10 + (i / 3) * 110;
    CreateWindowExW(0, u"FirstDemoTile", u"", WS_CHILD | WS_VISIBLE, x, y, 145, 100, top,
                    reinterpret_cast<HMENU>(std::uintptr_t(i + 1)), nullptr, nullptr);
  }
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  platform::window::PumpPending();

  // The PNG is written before DestroyWindow, while the window that the surface belongs to still
  // exists.
  cairo_surface_t* s = platform::window::TopLevelSurface(top);
  if (!s || cairo_surface_write_to_png(s, out.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "fettle-first-demo: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  DestroyWindow(top);
  return 0;
}
