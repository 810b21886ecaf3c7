// The up-down control (window class "msctls_updown32"): a pair of arrows
// that step a 32-bit position within a range. CSpinButtonCtrl, its
// class-library wrapper, is in platform/mfc/afxctrls.h.
//
// Each step first asks the parent (WM_NOTIFY, UDN_DELTAPOS with the current
// position and the proposed change); a non-zero answer refuses it, and the
// parent may change iDelta. A step that is taken sends WM_VSCROLL (WM_HSCROLL
// with UDS_HORZ) with SB_THUMBPOSITION and the new position to the buddy's
// parent (the control's own parent without a buddy), and releasing the
// arrow or key sends SB_ENDSCROLL. The range may run backwards (maximum
// below minimum): the up (right) arrow always moves toward the maximum. The
// default range is 100 (minimum) to 0 (maximum), as on the original.
//
// An arrow held down repeats on the platform clock (kUpDownFirstRepeatMs, then
// every kUpDownRepeatMs) while the pointer stays over it; the step grows with the
// acceleration table (UDM_SETACCEL; seconds held → increment). WM_PAINT
// with an HDC in wParam paints into that DC.
#pragma once
#include "platform/base/base.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

inline constexpr const WCHAR* UPDOWN_CLASSW = u"msctls_updown32";
inline constexpr const WCHAR* UPDOWN_CLASS = UPDOWN_CLASSW;

inline constexpr DWORD UDS_WRAP = 0x0001, UDS_SETBUDDYINT = 0x0002, UDS_ALIGNRIGHT = 0x0004,
    UDS_ALIGNLEFT = 0x0008, UDS_AUTOBUDDY = 0x0010, UDS_ARROWKEYS = 0x0020, UDS_HORZ = 0x0040,
    UDS_NOTHOUSANDS = 0x0080, UDS_HOTTRACK = 0x0100;

inline constexpr UINT UDM_SETRANGE = WM_USER + 101, UDM_GETRANGE = WM_USER + 102, UDM_SETPOS = WM_USER + 103,
    UDM_GETPOS = WM_USER + 104, UDM_SETBUDDY = WM_USER + 105, UDM_GETBUDDY = WM_USER + 106,
    UDM_SETACCEL = WM_USER + 107, UDM_GETACCEL = WM_USER + 108, UDM_SETBASE = WM_USER + 109,
    UDM_GETBASE = WM_USER + 110, UDM_SETRANGE32 = WM_USER + 111, UDM_GETRANGE32 = WM_USER + 112,
    UDM_SETPOS32 = WM_USER + 113, UDM_GETPOS32 = WM_USER + 114;

inline constexpr int UD_MAXVAL = 0x7FFF, UD_MINVAL = -UD_MAXVAL;

inline constexpr UINT UDN_FIRST = 0u - 721u, UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
using NM_UPDOWN = NMUPDOWN;

struct UDACCEL {
  UINT nSec;
  UINT nInc;
};
using LPUDACCEL = UDACCEL*;

namespace platform::controls {
// The auto-repeat of an arrow held down.
inline constexpr UINT kUpDownFirstRepeatMs = 400, kUpDownRepeatMs = 100;
// Registers "msctls_updown32" (done at load; repeating it is harmless).
bool RegisterUpDownClass();
}  // namespace platform::controls
