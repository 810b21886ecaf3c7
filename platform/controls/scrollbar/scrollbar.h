// Scroll bars: the "ScrollBar" control and the standard bars that
// WS_VSCROLL / WS_HSCROLL give a window in its frame, with one model,
// look and tracking for both (CScrollBar, the control's wrapper, is in
// platform/mfc/afxwnd.h).
//
// A press on a bar runs a modal loop until the button comes up (as menus
// do): arrows and the track repeat on a timer while the pointer stays on
// them, the thumb follows the pointer. The bar's owner hears WM_VSCROLL or
// WM_HSCROLL with the SB_* code (the window itself for its frame bars,
// lParam null; the parent for a control, lParam the control), and
// SB_ENDSCROLL when the button comes up. SB_THUMBTRACK and SB_THUMBPOSITION
// carry a 16-bit position in the high word; GetScrollInfo's nTrackPos has
// the full one.
//
// A frame bar whose range no longer scrolls (page above max - min) is taken
// away (the style bit goes and the client area grows) unless
// SIF_DISABLENOSCROLL asks to keep it, disabled.
#pragma once
#include "platform/base/base.h"

inline constexpr const WCHAR* WC_SCROLLBARW = u"ScrollBar";
inline constexpr const WCHAR* WC_SCROLLBAR = WC_SCROLLBARW;

// Control styles.
inline constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001, SBS_TOPALIGN = 0x0002, SBS_LEFTALIGN = 0x0002,
    SBS_BOTTOMALIGN = 0x0004, SBS_RIGHTALIGN = 0x0004, SBS_SIZEBOXTOPLEFTALIGN = 0x0002,
    SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004, SBS_SIZEBOX = 0x0008, SBS_SIZEGRIP = 0x0010;
// Which bar.
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// WM_HSCROLL / WM_VSCROLL codes.
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
    SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
    SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x0001, SIF_PAGE = 0x0002, SIF_POS = 0x0004, SIF_DISABLENOSCROLL = 0x0008,
    SIF_TRACKPOS = 0x0010, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT ESB_ENABLE_BOTH = 0x0000, ESB_DISABLE_BOTH = 0x0003, ESB_DISABLE_LEFT = 0x0001,
    ESB_DISABLE_RIGHT = 0x0002, ESB_DISABLE_UP = 0x0001, ESB_DISABLE_DOWN = 0x0002, ESB_DISABLE_LTUP = 0x0001,
    ESB_DISABLE_RTDN = 0x0002;
// Control messages.
inline constexpr UINT SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2, SBM_GETRANGE = 0x00E3,
    SBM_ENABLE_ARROWS = 0x00E4, SBM_SETRANGEREDRAW = 0x00E6, SBM_SETSCROLLINFO = 0x00E9,
    SBM_GETSCROLLINFO = 0x00EA;

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// A bad window, bar or record (cbSize below sizeof(SCROLLINFO)) gives 0 /
// FALSE and ERROR_INVALID_PARAMETER or ERROR_INVALID_WINDOW_HANDLE.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);  // the new position
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

namespace platform::controls {
// Registers "ScrollBar" and hands the window layer the frame bars' look and
// tracking (done at load; repeating it is harmless).
bool RegisterScrollBarClass();
// Whether a scroll-bar tracking loop runs on this thread now.
bool ScrollBarTracking();
}  // namespace platform::controls
