// The tab control (window class "SysTabControl32"): one row of tabs (or
// buttons with TCS_BUTTONS, flat with TCS_FLATBUTTONS, separated with
// TCS_EX_FLATSEPARATORS), each with its text and lParam, the current
// selection, item rectangles and hit testing, fixed-width tabs, the
// focus-never style, and the control's own look. CTabCtrl, its
// class-library wrapper, is in platform/mfc/afxctrls.h.
//
// A click on another tab (or Left/Right with the focus) sends the parent
// TCN_SELCHANGING, which a non-zero answer refuses, then TCN_SELCHANGE.
// TCM_SETCURSEL changes the selection without notifications.
//
// When the tabs are wider than the control, an "msctls_updown32" child
// (UDS_HORZ, control id 1) appears at the right end of the row; its
// position is the first tab shown, and tabs scrolled off to the left get
// item rectangles left of 0. It is hidden again (not destroyed) when the
// tabs fit, so a subclass of it stays attached.
//
// WM_PAINT with an HDC in wParam paints into that DC. Images, tooltips,
// several rows (TCS_MULTILINE) and vertical tabs are not drawn: those styles
// keep one horizontal row.
#pragma once
#include "platform/base/base.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

inline constexpr const WCHAR* WC_TABCONTROLW = u"SysTabControl32";
inline constexpr const WCHAR* WC_TABCONTROL = WC_TABCONTROLW;

inline constexpr DWORD TCS_SCROLLOPPOSITE = 0x0001, TCS_BOTTOM = 0x0002, TCS_RIGHT = 0x0002,
    TCS_MULTISELECT = 0x0004, TCS_FLATBUTTONS = 0x0008, TCS_FORCEICONLEFT = 0x0010,
    TCS_FORCELABELLEFT = 0x0020, TCS_HOTTRACK = 0x0040, TCS_VERTICAL = 0x0080, TCS_TABS = 0x0000,
    TCS_BUTTONS = 0x0100, TCS_SINGLELINE = 0x0000, TCS_MULTILINE = 0x0200, TCS_RIGHTJUSTIFY = 0x0000,
    TCS_FIXEDWIDTH = 0x0400, TCS_RAGGEDRIGHT = 0x0800, TCS_FOCUSONBUTTONDOWN = 0x1000,
    TCS_OWNERDRAWFIXED = 0x2000, TCS_TOOLTIPS = 0x4000, TCS_FOCUSNEVER = 0x8000;
inline constexpr DWORD TCS_EX_FLATSEPARATORS = 0x00000001, TCS_EX_REGISTERDROP = 0x00000002;

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2, TCM_SETIMAGELIST = TCM_FIRST + 3,
    TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_DELETEITEM = TCM_FIRST + 8, TCM_DELETEALLITEMS = TCM_FIRST + 9,
    TCM_GETITEMRECT = TCM_FIRST + 10, TCM_GETCURSEL = TCM_FIRST + 11, TCM_SETCURSEL = TCM_FIRST + 12,
    TCM_HITTEST = TCM_FIRST + 13, TCM_SETITEMEXTRA = TCM_FIRST + 14, TCM_ADJUSTRECT = TCM_FIRST + 40,
    TCM_SETITEMSIZE = TCM_FIRST + 41, TCM_REMOVEIMAGE = TCM_FIRST + 42, TCM_SETPADDING = TCM_FIRST + 43,
    TCM_GETROWCOUNT = TCM_FIRST + 44, TCM_GETTOOLTIPS = TCM_FIRST + 45, TCM_SETTOOLTIPS = TCM_FIRST + 46,
    TCM_GETCURFOCUS = TCM_FIRST + 47, TCM_SETCURFOCUS = TCM_FIRST + 48, TCM_SETMINTABWIDTH = TCM_FIRST + 49,
    TCM_DESELECTALL = TCM_FIRST + 50, TCM_HIGHLIGHTITEM = TCM_FIRST + 51,
    TCM_SETEXTENDEDSTYLE = TCM_FIRST + 52, TCM_GETEXTENDEDSTYLE = TCM_FIRST + 53,
    TCM_GETITEMW = TCM_FIRST + 60, TCM_SETITEMW = TCM_FIRST + 61, TCM_INSERTITEMW = TCM_FIRST + 62;
inline constexpr UINT TCM_GETITEM = TCM_GETITEMW, TCM_SETITEM = TCM_SETITEMW, TCM_INSERTITEM = TCM_INSERTITEMW;

inline constexpr UINT TCIF_TEXT = 0x0001, TCIF_IMAGE = 0x0002, TCIF_RTLREADING = 0x0004, TCIF_PARAM = 0x0008,
    TCIF_STATE = 0x0010;
inline constexpr DWORD TCIS_BUTTONPRESSED = 0x0001, TCIS_HIGHLIGHTED = 0x0002;
inline constexpr UINT TCHT_NOWHERE = 0x0001, TCHT_ONITEMICON = 0x0002, TCHT_ONITEMLABEL = 0x0004,
    TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

inline constexpr UINT TCN_FIRST = 0u - 550u, TCN_KEYDOWN = TCN_FIRST - 0, TCN_SELCHANGE = TCN_FIRST - 1,
    TCN_SELCHANGING = TCN_FIRST - 2, TCN_GETOBJECT = TCN_FIRST - 3, TCN_FOCUSCHANGE = TCN_FIRST - 4;

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMW;
using LPTCITEMW = TCITEMW*;
using LPTCITEM = TCITEMW*;
using TC_ITEM = TCITEMW;

struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
using LPTCHITTESTINFO = TCHITTESTINFO*;
using TC_HITTESTINFO = TCHITTESTINFO;

struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using TC_KEYDOWN = NMTCKEYDOWN;

namespace platform::controls {
// The scroll arrows' control id inside the tab control.
inline constexpr int kTabScrollArrowsId = 1;
// Registers "SysTabControl32" (done at load; repeating it is harmless).
bool RegisterTabClass();
}  // namespace platform::controls
