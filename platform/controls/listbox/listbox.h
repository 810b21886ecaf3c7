// The list box control (window class "ListBox"): single selection over
// rows of one height, plain or owner-drawn, with strings and pointer-sized
// item data, the top row, the caret, the keyboard, the mouse and the
// window's own vertical scroll bar (WS_VSCROLL); CListBox, its wrapper, is
// in platform/mfc/afxctrls.h.
//
// Work is bounded by what is on screen: painting and scrolling visit only
// the visible rows (a scroll moves the pixels and draws the rows it
// uncovers), and adding, selecting or deleting a row repaints only the rows
// it changes, so a list of 100,000 rows draws as fast as one of 100.
//
// Rows: an owner-drawn list (LBS_OWNERDRAWFIXED; LBS_OWNERDRAWVARIABLE is
// taken as fixed) asks its parent once, at creation, with WM_MEASUREITEM
// (itemHeight preset to the system's row height, DefaultItemHeight()); the
// answer stays whatever font comes later. A plain list's rows are its
// font's height. LB_SETITEMHEIGHT changes either (1 to 255 pixels).
// Without LBS_HASSTRINGS an owner-drawn list keeps no text: LB_ADDSTRING's
// lParam is the item data, as on the original platform.
//
// Without LBS_NOINTEGRALHEIGHT the window keeps its height a whole number
// of rows. Not built: LBS_MULTIPLESEL / LBS_EXTENDEDSEL (such a list
// selects one row), LBS_MULTICOLUMN, horizontal scrolling (the extent is
// only kept), and sorting rows without text (they are appended).
#pragma once
#include "platform/base/base.h"

inline constexpr const WCHAR* WC_LISTBOXW = u"ListBox";
inline constexpr const WCHAR* WC_LISTBOX = WC_LISTBOXW;

inline constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004, LBS_MULTIPLESEL = 0x0008,
    LBS_OWNERDRAWFIXED = 0x0010, LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
    LBS_USETABSTOPS = 0x0080, LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTICOLUMN = 0x0200,
    LBS_WANTKEYBOARDINPUT = 0x0400, LBS_EXTENDEDSEL = 0x0800, LBS_DISABLENOSCROLL = 0x1000,
    LBS_NODATA = 0x2000, LBS_NOSEL = 0x4000, LBS_COMBOBOX = 0x8000,
    LBS_STANDARD = LBS_NOTIFY | LBS_SORT | 0x00200000L /* WS_VSCROLL */ | 0x00800000L /* WS_BORDER */;

inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
    LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
    LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F, LB_GETSELCOUNT = 0x0190,
    LB_GETHORIZONTALEXTENT = 0x0193, LB_SETHORIZONTALEXTENT = 0x0194, LB_SETTOPINDEX = 0x0197,
    LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A, LB_SETCARETINDEX = 0x019E,
    LB_GETCARETINDEX = 0x019F, LB_SETITEMHEIGHT = 0x01A0, LB_GETITEMHEIGHT = 0x01A1,
    LB_FINDSTRINGEXACT = 0x01A2, LB_INITSTORAGE = 0x01A8, LB_ITEMFROMPOINT = 0x01A9;
inline constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;
// Notifications (WM_COMMAND, high word of wParam); SELCHANGE and DBLCLK
// only with LBS_NOTIFY, and only for what the user did.
inline constexpr int LBN_ERRSPACE = -2;
inline constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;

// Sent to the parent for each row that goes (deleted, reset or destroyed)
// when the list is owner-drawn or the row has data.
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

namespace platform::controls {
// Registers "ListBox" (done at load; repeating it is harmless).
bool RegisterListBoxClass();
// The row height the system gives an owner-drawn list before it is measured.
int DefaultItemHeight();
// The row under a client point, in full (LB_ITEMFROMPOINT has 16 bits):
// the nearest row, with *outside set when the point is off the client area
// or past the last row; -1 for an empty list or a window that is no list.
int ListBoxItemFromPoint(HWND list, POINT client, bool* outside);
}  // namespace platform::controls
