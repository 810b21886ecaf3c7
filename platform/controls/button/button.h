// The button control (window class "BUTTON"): push, default push, check
// box, radio and group box styles, owner-drawn buttons, with the press
// tracking, check state and notifications of the original. CButton, its
// class-library wrapper, is in platform/mfc/afxctrls.h.
//
// Owner-drawn buttons (BS_OWNERDRAW, which may be switched on and off at
// any time with SetWindowLong(GWL_STYLE)) send WM_DRAWITEM to the parent:
// ODA_DRAWENTIRE for a paint, ODA_SELECT when the pressed state changes and
// ODA_FOCUS when the focus changes, the last two drawn at once through the
// window's DC. Other styles draw the classic look themselves.
#pragma once
#include "platform/base/base.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

inline constexpr const WCHAR* WC_BUTTONW = u"Button";
inline constexpr const WCHAR* WC_BUTTON = WC_BUTTONW;

// Styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_USERBUTTON = 0x8,
    BS_AUTORADIOBUTTON = 0x9, BS_PUSHBOX = 0xA, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_LEFTTEXT = 0x20,
    BS_TEXT = 0x0, BS_ICON = 0x40, BS_BITMAP = 0x80, BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300,
    BS_TOP = 0x400, BS_BOTTOM = 0x800, BS_VCENTER = 0xC00, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000,
    BS_NOTIFY = 0x4000, BS_FLAT = 0x8000;

// Messages.
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
    BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5, BM_GETIMAGE = 0x00F6, BM_SETIMAGE = 0x00F7,
    BM_SETDONTCLICK = 0x00F8;
// Check and state values.
inline constexpr UINT BST_UNCHECKED = 0x0, BST_CHECKED = 0x1, BST_INDETERMINATE = 0x2, BST_PUSHED = 0x4,
    BST_FOCUS = 0x8, BST_HOT = 0x200;
// Notifications (WM_COMMAND, high word of wParam).
inline constexpr UINT BN_CLICKED = 0, BN_PAINT = 1, BN_HILITE = 2, BN_PUSHED = 2, BN_UNHILITE = 3,
    BN_UNPUSHED = 3, BN_DISABLE = 4, BN_DOUBLECLICKED = 5, BN_DBLCLK = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;

namespace platform::controls {
// Registers "BUTTON" (done at load; repeating it is harmless).
bool RegisterButtonClass();
}  // namespace platform::controls
