// Calls the window layer makes into the layers built on it. The window
// manager sits below the standard controls and cannot name them, so each
// upper layer installs its function when the library loads; until one does
// (or in a build without that layer) the default runs.
#pragma once
#include "platform/base/base.h"

namespace platform::window::upcalls {

// WM_CANCELMODE's default handling: ends the open pop-up menu
// (platform/controls/menu installs it). Default: nothing.
using CancelModeFn = void (*)();
void SetCancelMode(CancelModeFn fn);  // null restores the default
void CancelMode();

// The scroll bars WS_VSCROLL / WS_HSCROLL give a window in its frame
// (platform/controls/scrollbar installs both). `paint` draws the bars and
// their corner on a window DC; `press` tracks a left press on SB_HORZ (0)
// or SB_VERT (1). Default: the frame fill paints them with the face colour
// and presses do nothing.
using PaintFrameScrollBarsFn = void (*)(HWND hwnd, HDC windowDc);
using PressFrameScrollBarFn = void (*)(HWND hwnd, int bar, POINT screen);
void SetFrameScrollBars(PaintFrameScrollBarsFn paint, PressFrameScrollBarFn press);
bool HasFrameScrollBars();
bool PaintFrameScrollBars(HWND hwnd, HDC windowDc);  // false: nobody drew them
bool PressFrameScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace platform::window::upcalls
