// The list-view control (window class "SysListView32"): report, icon,
// small-icon and list views of items with sub-item texts, images, state
// and pointer-sized data; CListCtrl, its wrapper, is in
// platform/mfc/afxctrls.h.
//
// Report view keeps a header child ("SysHeader32") whose items are the
// columns; its notifications come to the list, which follows width and
// order changes, turns item clicks into LVN_COLUMNCLICK and passes every
// HDN_* on to its own parent (whose answer is the header's, so the parent
// may refuse a track). A sub-item rectangle of column 0 with LVIR_BOUNDS is
// the whole row.
//
// With LVS_OWNERDATA the list holds no items: LVM_SETITEMCOUNT sets any
// count, selection and focus are kept as ranges, texts come from
// LVN_GETDISPINFO per painted cell, LVN_ODCACHEHINT names exactly the rows
// about to be painted, ranges of selection changes come as
// LVN_ODSTATECHANGED and LVM_SORTITEMS does nothing. Painting, scrolling and
// hit testing touch only the rows on screen, so the cost does not grow with
// the count.
//
// Painting sends NM_CUSTOMDRAW: CDDS_PREPAINT (CDRF_NOTIFYITEMDRAW asks for
// items), CDDS_ITEMPREPAINT per row (CDRF_SKIPDEFAULT: the row is drawn;
// CDRF_NOTIFYSUBITEMDRAW asks for cells) and CDDS_ITEMPREPAINT|CDDS_SUBITEM
// per cell in display order, each with dwItemSpec, iSubItem, the row or cell
// rectangle and a DC that has the list's font selected (restored after each
// answer). A handler may change the list, invalidate and update it (a
// nested paint) or destroy it; the paint goes on with what is left.
//
// Icon and small-icon views lay the items out in a grid left to right, list
// view in columns top to bottom; both always stay arranged (LVM_ARRANGE
// repaints, item positions are not kept). A press selects (Ctrl toggles,
// Shift extends from the selection mark); a move past the drag distance with
// the button down sends LVN_BEGINDRAG, a release without one NM_CLICK. A
// press the left button does not hold (sent by a right-button handler)
// selects and clicks at once.
#pragma once
#include "platform/base/base.h"

inline constexpr const WCHAR* WC_LISTVIEWW = u"SysListView32";
inline constexpr const WCHAR* WC_LISTVIEW = WC_LISTVIEWW;

inline constexpr DWORD LVS_ICON = 0x0000, LVS_REPORT = 0x0001, LVS_SMALLICON = 0x0002, LVS_LIST = 0x0003,
    LVS_TYPEMASK = 0x0003, LVS_SINGLESEL = 0x0004, LVS_SHOWSELALWAYS = 0x0008, LVS_SORTASCENDING = 0x0010,
    LVS_SORTDESCENDING = 0x0020, LVS_SHAREIMAGELISTS = 0x0040, LVS_NOLABELWRAP = 0x0080,
    LVS_AUTOARRANGE = 0x0100, LVS_EDITLABELS = 0x0200, LVS_OWNERDATA = 0x1000, LVS_NOSCROLL = 0x2000,
    LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001, LVS_EX_SUBITEMIMAGES = 0x0002, LVS_EX_CHECKBOXES = 0x0004,
    LVS_EX_TRACKSELECT = 0x0008, LVS_EX_HEADERDRAGDROP = 0x0010, LVS_EX_FULLROWSELECT = 0x0020,
    LVS_EX_ONECLICKACTIVATE = 0x0040, LVS_EX_TWOCLICKACTIVATE = 0x0080, LVS_EX_INFOTIP = 0x0400,
    LVS_EX_LABELTIP = 0x4000, LVS_EX_DOUBLEBUFFER = 0x00010000;

inline constexpr UINT LVM_FIRST = 0x1000, LVM_GETBKCOLOR = LVM_FIRST + 0, LVM_SETBKCOLOR = LVM_FIRST + 1,
    LVM_GETIMAGELIST = LVM_FIRST + 2, LVM_SETIMAGELIST = LVM_FIRST + 3, LVM_GETITEMCOUNT = LVM_FIRST + 4,
    LVM_DELETEITEM = LVM_FIRST + 8, LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
    LVM_GETITEMRECT = LVM_FIRST + 14, LVM_HITTEST = LVM_FIRST + 18, LVM_ENSUREVISIBLE = LVM_FIRST + 19,
    LVM_SCROLL = LVM_FIRST + 20, LVM_REDRAWITEMS = LVM_FIRST + 21, LVM_ARRANGE = LVM_FIRST + 22,
    LVM_GETEDITCONTROL = LVM_FIRST + 24, LVM_DELETECOLUMN = LVM_FIRST + 28, LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
    LVM_SETCOLUMNWIDTH = LVM_FIRST + 30, LVM_GETHEADER = LVM_FIRST + 31, LVM_GETTEXTCOLOR = LVM_FIRST + 35,
    LVM_SETTEXTCOLOR = LVM_FIRST + 36, LVM_GETTEXTBKCOLOR = LVM_FIRST + 37, LVM_SETTEXTBKCOLOR = LVM_FIRST + 38,
    LVM_GETTOPINDEX = LVM_FIRST + 39, LVM_GETCOUNTPERPAGE = LVM_FIRST + 40, LVM_GETORIGIN = LVM_FIRST + 41,
    LVM_UPDATE = LVM_FIRST + 42, LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44,
    LVM_SETITEMCOUNT = LVM_FIRST + 47, LVM_SORTITEMS = LVM_FIRST + 48, LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
    LVM_GETITEMSPACING = LVM_FIRST + 51, LVM_SETICONSPACING = LVM_FIRST + 53,
    LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54, LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
    LVM_GETSUBITEMRECT = LVM_FIRST + 56, LVM_SUBITEMHITTEST = LVM_FIRST + 57,
    LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58, LVM_GETCOLUMNORDERARRAY = LVM_FIRST + 59,
    LVM_GETSELECTIONMARK = LVM_FIRST + 66, LVM_SETSELECTIONMARK = LVM_FIRST + 67, LVM_GETITEMW = LVM_FIRST + 75,
    LVM_SETITEMW = LVM_FIRST + 76, LVM_INSERTITEMW = LVM_FIRST + 77, LVM_GETCOLUMNW = LVM_FIRST + 95,
    LVM_SETCOLUMNW = LVM_FIRST + 96, LVM_INSERTCOLUMNW = LVM_FIRST + 97, LVM_GETITEMTEXTW = LVM_FIRST + 115,
    LVM_SETITEMTEXTW = LVM_FIRST + 116, LVM_SETBKIMAGEW = LVM_FIRST + 138, LVM_GETBKIMAGEW = LVM_FIRST + 139;
inline constexpr UINT LVM_GETITEM = LVM_GETITEMW, LVM_SETITEM = LVM_SETITEMW, LVM_INSERTITEM = LVM_INSERTITEMW,
    LVM_GETCOLUMN = LVM_GETCOLUMNW, LVM_SETCOLUMN = LVM_SETCOLUMNW, LVM_INSERTCOLUMN = LVM_INSERTCOLUMNW,
    LVM_GETITEMTEXT = LVM_GETITEMTEXTW, LVM_SETITEMTEXT = LVM_SETITEMTEXTW, LVM_SETBKIMAGE = LVM_SETBKIMAGEW,
    LVM_GETBKIMAGE = LVM_GETBKIMAGEW;

inline constexpr UINT LVN_FIRST = 0u - 100u;
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1,
    LVN_INSERTITEM = LVN_FIRST - 2, LVN_DELETEITEM = LVN_FIRST - 3, LVN_DELETEALLITEMS = LVN_FIRST - 4,
    LVN_COLUMNCLICK = LVN_FIRST - 8, LVN_BEGINDRAG = LVN_FIRST - 9, LVN_BEGINRDRAG = LVN_FIRST - 11,
    LVN_ODCACHEHINT = LVN_FIRST - 13, LVN_ITEMACTIVATE = LVN_FIRST - 14, LVN_ODSTATECHANGED = LVN_FIRST - 15,
    LVN_KEYDOWN = LVN_FIRST - 55, LVN_GETDISPINFOW = LVN_FIRST - 77, LVN_SETDISPINFOW = LVN_FIRST - 78,
    LVN_BEGINSCROLL = LVN_FIRST - 80, LVN_ENDSCROLL = LVN_FIRST - 81;
inline constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOW, LVN_SETDISPINFO = LVN_SETDISPINFOW;

inline constexpr UINT LVIF_TEXT = 0x0001, LVIF_IMAGE = 0x0002, LVIF_PARAM = 0x0004, LVIF_STATE = 0x0008,
    LVIF_INDENT = 0x0010, LVIF_NORECOMPUTE = 0x0800, LVIF_DI_SETITEM = 0x1000;
inline constexpr UINT LVIS_FOCUSED = 0x0001, LVIS_SELECTED = 0x0002, LVIS_CUT = 0x0004, LVIS_DROPHILITED = 0x0008,
    LVIS_OVERLAYMASK = 0x0F00, LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT LVNI_ALL = 0x0000, LVNI_FOCUSED = 0x0001, LVNI_SELECTED = 0x0002, LVNI_ABOVE = 0x0100,
    LVNI_BELOW = 0x0200, LVNI_TOLEFT = 0x0400, LVNI_TORIGHT = 0x0800;
inline constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
inline constexpr UINT LVHT_NOWHERE = 0x0001, LVHT_ONITEMICON = 0x0002, LVHT_ONITEMLABEL = 0x0004,
    LVHT_ONITEMSTATEICON = 0x0008, LVHT_ONITEM = 0x000E, LVHT_ABOVE = 0x0008, LVHT_BELOW = 0x0010,
    LVHT_TORIGHT = 0x0020, LVHT_TOLEFT = 0x0040;
inline constexpr UINT LVCF_FMT = 0x0001, LVCF_WIDTH = 0x0002, LVCF_TEXT = 0x0004, LVCF_SUBITEM = 0x0008,
    LVCF_IMAGE = 0x0010, LVCF_ORDER = 0x0020;
inline constexpr int LVCFMT_LEFT = 0x0000, LVCFMT_RIGHT = 0x0001, LVCFMT_CENTER = 0x0002,
    LVCFMT_JUSTIFYMASK = 0x0003, LVCFMT_IMAGE = 0x0800, LVCFMT_BITMAP_ON_RIGHT = 0x1000,
    LVCFMT_COL_HAS_IMAGES = 0x8000;
inline constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
inline constexpr UINT LVA_DEFAULT = 0x0000, LVA_ALIGNLEFT = 0x0001, LVA_ALIGNTOP = 0x0002, LVA_SNAPTOGRID = 0x0005;
inline constexpr UINT LVSICF_NOINVALIDATEALL = 0x0001, LVSICF_NOSCROLL = 0x0002;
inline constexpr ULONG LVBKIF_SOURCE_NONE = 0x0, LVBKIF_SOURCE_HBITMAP = 0x1, LVBKIF_SOURCE_URL = 0x2,
    LVBKIF_SOURCE_MASK = 0x3, LVBKIF_STYLE_NORMAL = 0x0, LVBKIF_STYLE_TILE = 0x10, LVBKIF_STYLE_MASK = 0x10;
inline constexpr int I_IMAGECALLBACK = -1, I_IMAGENONE = -2;

// Custom draw.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001, CDDS_POSTPAINT = 0x00000002, CDDS_PREERASE = 0x00000003,
    CDDS_POSTERASE = 0x00000004, CDDS_ITEM = 0x00010000, CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
    CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT, CDDS_SUBITEM = 0x00020000;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00, CDRF_NEWFONT = 0x02, CDRF_SKIPDEFAULT = 0x04,
    CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20, CDRF_NOTIFYSUBITEMDRAW = 0x20,
    CDRF_NOTIFYPOSTERASE = 0x40;
inline constexpr UINT CDIS_SELECTED = 0x0001, CDIS_GRAYED = 0x0002, CDIS_DISABLED = 0x0004, CDIS_CHECKED = 0x0008,
    CDIS_FOCUS = 0x0010, CDIS_DEFAULT = 0x0020, CDIS_HOT = 0x0040;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;  // the row
  UINT uItemState;
  LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;  // pointer-sized
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LVITEM = LVITEMW;
using LPLVITEMW = LVITEMW*;
using LPLVITEM = LVITEMW*;

struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LVCOLUMN = LVCOLUMNW;
using LPLVCOLUMNW = LVCOLUMNW*;
using LPLVCOLUMN = LVCOLUMNW*;

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};
using NMLVDISPINFO = NMLVDISPINFOW;
using LV_DISPINFO = NMLVDISPINFOW;
struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
};
using LPNMLVCACHEHINT = NMLVCACHEHINT*;
struct NMLVODSTATECHANGE {
  NMHDR hdr;
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
};
using LPNMLVODSTATECHANGE = NMLVODSTATECHANGE*;
struct NMLVSCROLL {
  NMHDR hdr;
  int dx;
  int dy;
};
using LPNMLVSCROLL = NMLVSCROLL*;
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;
struct LVBKIMAGEW {
  ULONG ulFlags;
  HBITMAP hbm;  // stays the caller's
  LPWSTR pszImage;
  UINT cchImageMax;
  int xOffsetPercent;
  int yOffsetPercent;
};
using LVBKIMAGE = LVBKIMAGEW;
using LPLVBKIMAGEW = LVBKIMAGEW*;

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

namespace platform::controls {
// Registers "SysListView32" (done at load; repeating it is harmless).
bool RegisterListViewClass();
}  // namespace platform::controls
