// The header control (window class "SysHeader32"): a row of items, each
// with a width, text of any length, a format, a bitmap, an image-list
// index and a position in the display order; CHeaderCtrl, its wrapper, is
// in platform/mfc/afxctrls.h.
//
// Items are laid out left to right in display order. A press on a divider
// (a few pixels either side of an item's right edge) asks the parent with
// HDN_BEGINTRACK, which it may refuse by answering non-zero; the width then
// follows the pointer (HDN_TRACK, HDN_ITEMCHANGING/CHANGED on every step,
// as HDS_FULLDRAG does) until the release (HDN_ENDTRACK). Right of the edge
// of a zero-width item the hit test answers HHT_ONDIVOPEN for that item, so
// a hidden column can be pulled open unless the parent refuses. With
// HDS_BUTTONS a press and release on one item sends HDN_ITEMCLICK.
// Notifications are the wide ones (HDN_*W); HDM_LAYOUT sizes the header from
// its font (and its image list's height).
#pragma once
#include "platform/base/base.h"

inline constexpr const WCHAR* WC_HEADERW = u"SysHeader32";
inline constexpr const WCHAR* WC_HEADER = WC_HEADERW;

inline constexpr DWORD HDS_HORZ = 0x0000, HDS_BUTTONS = 0x0002, HDS_HOTTRACK = 0x0004, HDS_HIDDEN = 0x0008,
    HDS_DRAGDROP = 0x0040, HDS_FULLDRAG = 0x0080;

inline constexpr UINT HDI_WIDTH = 0x0001, HDI_HEIGHT = 0x0001, HDI_TEXT = 0x0002, HDI_FORMAT = 0x0004,
    HDI_LPARAM = 0x0008, HDI_BITMAP = 0x0010, HDI_IMAGE = 0x0020, HDI_DI_SETITEM = 0x0040, HDI_ORDER = 0x0080;
inline constexpr int HDF_LEFT = 0x0000, HDF_RIGHT = 0x0001, HDF_CENTER = 0x0002, HDF_JUSTIFYMASK = 0x0003,
    HDF_RTLREADING = 0x0004, HDF_CHECKBOX = 0x0040, HDF_CHECKED = 0x0080, HDF_SORTDOWN = 0x0200,
    HDF_SORTUP = 0x0400, HDF_IMAGE = 0x0800, HDF_BITMAP_ON_RIGHT = 0x1000, HDF_BITMAP = 0x2000,
    HDF_STRING = 0x4000, HDF_OWNERDRAW = 0x8000;

inline constexpr UINT HHT_NOWHERE = 0x0001, HHT_ONHEADER = 0x0002, HHT_ONDIVIDER = 0x0004,
    HHT_ONDIVOPEN = 0x0008, HHT_ABOVE = 0x0100, HHT_BELOW = 0x0200, HHT_TORIGHT = 0x0400, HHT_TOLEFT = 0x0800;

inline constexpr UINT HDM_FIRST = 0x1200, HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_DELETEITEM = HDM_FIRST + 2,
    HDM_LAYOUT = HDM_FIRST + 5, HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7,
    HDM_SETIMAGELIST = HDM_FIRST + 8, HDM_GETIMAGELIST = HDM_FIRST + 9, HDM_INSERTITEMW = HDM_FIRST + 10,
    HDM_GETITEMW = HDM_FIRST + 11, HDM_SETITEMW = HDM_FIRST + 12, HDM_ORDERTOINDEX = HDM_FIRST + 15,
    HDM_GETORDERARRAY = HDM_FIRST + 17, HDM_SETORDERARRAY = HDM_FIRST + 18, HDM_SETHOTDIVIDER = HDM_FIRST + 19,
    HDM_INSERTITEM = HDM_INSERTITEMW, HDM_GETITEM = HDM_GETITEMW, HDM_SETITEM = HDM_SETITEMW;

inline constexpr UINT HDN_FIRST = 0u - 300u;
inline constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0, HDN_ITEMCHANGEDA = HDN_FIRST - 1,
    HDN_ITEMCLICKA = HDN_FIRST - 2, HDN_ITEMDBLCLICKA = HDN_FIRST - 3, HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5,
    HDN_BEGINTRACKA = HDN_FIRST - 6, HDN_ENDTRACKA = HDN_FIRST - 7, HDN_TRACKA = HDN_FIRST - 8,
    HDN_ITEMCHANGINGW = HDN_FIRST - 20, HDN_ITEMCHANGEDW = HDN_FIRST - 21, HDN_ITEMCLICKW = HDN_FIRST - 22,
    HDN_ITEMDBLCLICKW = HDN_FIRST - 23, HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25, HDN_BEGINTRACKW = HDN_FIRST - 26,
    HDN_ENDTRACKW = HDN_FIRST - 27, HDN_TRACKW = HDN_FIRST - 28;
inline constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGW, HDN_ITEMCHANGED = HDN_ITEMCHANGEDW,
    HDN_ITEMCLICK = HDN_ITEMCLICKW, HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKW,
    HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKW, HDN_BEGINTRACK = HDN_BEGINTRACKW, HDN_ENDTRACK = HDN_ENDTRACKW,
    HDN_TRACK = HDN_TRACKW;

// Owner-drawn items (HDF_OWNERDRAW) come to the parent as WM_DRAWITEM of this type.
inline constexpr UINT ODT_HEADER = 100;

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;  // HDM_GETITEM: filled up to cchTextMax - 1 characters and terminated
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
using HDITEM = HDITEMW;
using LPHDITEMW = HDITEMW*;
using LPHDITEM = HDITEMW*;

struct HDLAYOUT {
  RECT* prc;          // in: the area; out: what is left below the header
  WINDOWPOS* pwpos;   // out: the header's place
};
using LPHDLAYOUT = HDLAYOUT*;

struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};
using LPHDHITTESTINFO = HDHITTESTINFO*;

struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;  // may be null
};
using NMHEADER = NMHEADERW;
using LPNMHEADERW = NMHEADERW*;
using LPNMHEADER = NMHEADERW*;

namespace platform::controls {
// Registers "SysHeader32" (done at load; repeating it is harmless).
bool RegisterHeaderClass();
// Pixels either side of an item's right edge that count as its divider.
inline constexpr int kHeaderDividerZone = 4;
}  // namespace platform::controls
