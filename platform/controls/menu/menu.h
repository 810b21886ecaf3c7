// Menus: handles, items and the pop-up menu loop, with Win32's names.
//
// Menu handles come from the handle table: never reused, and every call on a
// destroyed or forged handle fails harmlessly (DestroyMenu twice is safe).
//
// Sub-menus: a pop-up item refers to another menu handle. DestroyMenu and
// DeleteMenu destroy the sub-menus they reach, except a sub-menu that a
// permanent menu object holds (platform::menu::SetHeldByObject): that one is
// its object's to destroy. RemoveMenu never destroys anything. A sub-menu
// destroyed while an item still names it leaves a dead handle there, which
// every call treats as "no sub-menu".
//
// TrackPopupMenu runs a modal loop on the calling thread and returns when the
// menu closes. Each level is a top-level pop-up window of its own. One menu
// is open per process at a time.
#pragma once
#include "platform/base/base.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

// ---- Item flags (AppendMenu, InsertMenu, EnableMenuItem ...) ----------------------------------
inline constexpr UINT MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200,
    MF_REMOVE = 0x1000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800,
    MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
    MF_CHECKED = 0x0008, MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004,
    MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
    MF_UNHILITE = 0x0000, MF_HILITE = 0x0080, MF_DEFAULT = 0x1000, MF_SYSMENU = 0x2000,
    MF_HELP = 0x4000, MF_RIGHTJUSTIFY = 0x4000, MF_MOUSESELECT = 0x8000;
inline constexpr UINT MFT_STRING = 0x0000, MFT_BITMAP = 0x0004, MFT_MENUBARBREAK = 0x0020,
    MFT_MENUBREAK = 0x0040, MFT_OWNERDRAW = 0x0100, MFT_RADIOCHECK = 0x0200, MFT_SEPARATOR = 0x0800,
    MFT_RIGHTORDER = 0x2000, MFT_RIGHTJUSTIFY = 0x4000;
inline constexpr UINT MFS_GRAYED = 0x0003, MFS_DISABLED = 0x0003, MFS_CHECKED = 0x0008,
    MFS_HILITE = 0x0080, MFS_ENABLED = 0x0000, MFS_UNCHECKED = 0x0000, MFS_UNHILITE = 0x0000,
    MFS_DEFAULT = 0x1000;
inline constexpr UINT MIIM_STATE = 0x0001, MIIM_ID = 0x0002, MIIM_SUBMENU = 0x0004,
    MIIM_CHECKMARKS = 0x0008, MIIM_TYPE = 0x0010, MIIM_DATA = 0x0020, MIIM_STRING = 0x0040,
    MIIM_BITMAP = 0x0080, MIIM_FTYPE = 0x0100;
inline constexpr DWORD MIM_MAXHEIGHT = 0x0001, MIM_BACKGROUND = 0x0002, MIM_HELPID = 0x0004,
    MIM_MENUDATA = 0x0008, MIM_STYLE = 0x0010, MIM_APPLYTOSUBMENUS = 0x80000000;
// GetMenuState / EnableMenuItem / CheckMenuItem on a missing item.
inline constexpr UINT kMenuNoItem = 0xFFFFFFFF;

// ---- TrackPopupMenu ---------------------------------------------------------------------------
inline constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000,
    TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008, TPM_TOPALIGN = 0x0000,
    TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020, TPM_HORIZONTAL = 0x0000,
    TPM_VERTICAL = 0x0040, TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100, TPM_RECURSE = 0x0001,
    TPM_NOANIMATION = 0x4000;
// WM_MENUCHAR results (high word).
inline constexpr WORD MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;
inline constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446, ERROR_MENU_ITEM_NOT_FOUND = 1456,
    ERROR_INVALID_MENU_HANDLE = 1401;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using MENUITEMINFO = MENUITEMINFOW;
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPMENUITEMINFO = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

struct MENUINFO {
  DWORD cbSize;
  DWORD fMask;
  DWORD dwStyle;
  UINT cyMax;
  HBRUSH hbrBack;
  DWORD dwContextHelpID;
  ULONG_PTR dwMenuData;
};
using LPMENUINFO = MENUINFO*;
using LPCMENUINFO = const MENUINFO*;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// Accelerator records (ACCEL, FVIRTKEY ...) are the host's (host/document/accel.h).

// ---- Menus and items --------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
// MF_OWNERDRAW: `text` is the item data, any pointer-sized value.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The previous state (MF_GRAYED/MF_DISABLED bits), kMenuNoItem when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The previous MF_CHECKED bit, kMenuNoItem when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // -1 for pop-ups and missing items
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info);
BOOL GetMenuInfo(HMENU menu, LPMENUINFO info);
// Screen rectangle of an item of a menu that is open now.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect);

// ---- The menu loop ----------------------------------------------------------------------------
// Without TPM_RETURNCMD: TRUE when the menu was shown; the chosen command is
// posted to `owner` as WM_COMMAND. With it: the chosen command, or 0.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the open menu (if any) at the loop's next turn.
BOOL EndMenu();

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR i, LPCWSTR t) { return AppendMenuW(m, f, i, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCWSTR t) { return InsertMenuW(m, p, f, i, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCWSTR t) { return ModifyMenuW(m, p, f, i, t); }
inline BOOL GetMenuItemInfo(HMENU m, UINT i, BOOL b, LPMENUITEMINFOW mi) { return GetMenuItemInfoW(m, i, b, mi); }
inline BOOL SetMenuItemInfo(HMENU m, UINT i, BOOL b, LPCMENUITEMINFOW mi) { return SetMenuItemInfoW(m, i, b, mi); }
inline BOOL InsertMenuItem(HMENU m, UINT i, BOOL b, LPCMENUITEMINFOW mi) { return InsertMenuItemW(m, i, b, mi); }
inline int GetMenuString(HMENU m, UINT i, LPWSTR b, int n, UINT f) { return GetMenuStringW(m, i, b, n, f); }

// ---- Key names (accelerator texts) ------------------------------------------------------------
// lParam as a key message carries it: the scan code in bits 16..23, the
// extended-key flag in bit 24. The name's length, 0 for an unknown key.
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size);
inline int GetKeyNameText(LONG l, LPWSTR b, int n) { return GetKeyNameTextW(l, b, n); }

namespace platform::menu {

// A permanent menu object holds this menu: a parent's DestroyMenu or
// DeleteMenu leaves it alive.
void SetHeldByObject(HMENU menu, bool held);
// The menu whose item the WM_MEASUREITEM being sent now belongs to (the
// request itself has no field for it); null outside such a request.
HMENU MeasuringMenu();
// The open menu's levels, outermost first (empty when no menu is open).
int OpenLevels();
HWND LevelWindow(int level);
HMENU LevelMenu(int level);
// The class name of the level windows.
inline constexpr const char16_t* kPopupClass = u"FettleMenuPopup";
// The font used for items that are not owner-drawn.
void MenuFont(LOGFONTW* out);
// How long the pointer rests on a pop-up item before its sub-menu opens.
inline constexpr UINT kSubMenuDelayMs = 400;

}  // namespace platform::menu
