// CMenu: the C++ object behind a menu handle.
//
// Permanent objects: a CMenu that created or attached a menu is its one
// permanent object (FromHandlePermanent) until Detach or DestroyMenu; it
// destroys the menu when it is deleted. A menu held by a permanent object
// is never destroyed along with a parent menu (platform/controls/menu).
// FromHandle on a menu without one gives a library-owned wrapper that never
// destroys its handle; do not keep it beyond the current message.
//
// Owner draw: CWnd's default WM_MEASUREITEM and WM_DRAWITEM handling passes
// ODT_MENU requests to the permanent object of the menu they belong to.
#pragma once
#include "platform/controls/menu/menu.h"

class CWnd;

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }

  static CMenu* FromHandle(HMENU menu);           // null for a null or dead handle
  static CMenu* FromHandlePermanent(HMENU menu);  // null when the menu has no permanent object
  // FALSE when the handle is dead, this object holds one, or the menu has a
  // permanent object already.
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  // Destroys the held menu (its unheld sub-menus go with it).
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR item = nullptr) { return ::AppendMenuW(m_hMenu, flags, id, item); }
  BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR item = nullptr) {
    return ::InsertMenuW(m_hMenu, pos, flags, id, item);
  }
  BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR item = nullptr) {
    return ::ModifyMenuW(m_hMenu, pos, flags, id, item);
  }
  BOOL RemoveMenu(UINT pos, UINT flags) { return ::RemoveMenu(m_hMenu, pos, flags); }
  BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
  UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
  UINT CheckMenuItem(UINT id, UINT check) { return UINT(::CheckMenuItem(m_hMenu, id, check)); }
  BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
  UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPWSTR buffer, int maxCount, UINT flags) const {
    return ::GetMenuStringW(m_hMenu, id, buffer, maxCount, flags);
  }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPos = FALSE) const {
    return ::GetMenuItemInfoW(m_hMenu, item, byPos, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPCMENUITEMINFOW info, BOOL byPos = FALSE) {
    return ::SetMenuItemInfoW(m_hMenu, item, byPos, info);
  }
  CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
  BOOL SetMenuInfo(LPCMENUINFO info) { return ::SetMenuInfo(m_hMenu, info); }
  BOOL GetMenuInfo(LPMENUINFO info) const { return ::GetMenuInfo(m_hMenu, info); }

  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
  BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params);

  // Owner draw; both do nothing here.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);

 private:
  bool temporary_ = false;
};
