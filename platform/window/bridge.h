// Drawing and input calls the window layer makes into its neighbours
// (platform/paint and the input files of this folder). Declared weak so the
// window manager still links and runs while a neighbour lacks one of them;
// every call site checks the address first.
#pragma once
#include "platform/base/base.h"

#define FETTLE_WEAK __attribute__((weak))

FETTLE_WEAK int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
FETTLE_WEAK BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
FETTLE_WEAK BOOL DeleteObject(HGDIOBJ object);
FETTLE_WEAK int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
FETTLE_WEAK COLORREF GetSysColor(int index);
FETTLE_WEAK HBRUSH GetSysColorBrush(int index);
FETTLE_WEAK COLORREF SetTextColor(HDC dc, COLORREF color);
FETTLE_WEAK COLORREF SetBkColor(HDC dc, COLORREF color);
FETTLE_WEAK int SetBkMode(HDC dc, int mode);
FETTLE_WEAK int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
FETTLE_WEAK HCURSOR SetCursor(HCURSOR cursor);
FETTLE_WEAK HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
FETTLE_WEAK HWND SetFocus(HWND hwnd);
FETTLE_WEAK HWND SetActiveWindow(HWND hwnd);
FETTLE_WEAK BOOL EndMenu();  // platform/controls/menu

namespace platform::window::bridge {
inline constexpr int kRgnCopy = 5;  // RGN_COPY
inline constexpr UINT kEdgeRaised = 0x0005, kEdgeSunken = 0x000A, kBdrSunkenOuter = 0x0002,
    kBfRect = 0x000F;
inline constexpr UINT kDtSingleLine = 0x0020, kDtVCenter = 0x0004, kDtLeft = 0x0000,
    kDtEndEllipsis = 0x8000, kDtNoPrefix = 0x0800;
}  // namespace platform::window::bridge
