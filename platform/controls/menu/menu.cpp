/*
 * Keeps menus as records in the process's handle table and implements the menu calls on top of
 * them, with no drawing of its own. Most item calls first resolve a menu handle and an item, by
 * position or command, to a record and index, then read or edit that item in place. Sub-menus are
 * linked by handle, not by pointer, so a link may outlive its target and is looked up again at
 * each use. Destroying a menu takes its sub-menus along unless a menu object holds them. The last
 * part turns keyboard message data into readable key names, sharing the text-copy helper with the
 * menu calls.
 */
#include <algorithm>
#include <memory>
#include <set>

#include "platform/controls/menu/internal.h"
#include "platform/window/input.h"

using platform::HandleKind;
using platform::Handles;
using platform::menu::detail::Item;
using platform::menu::detail::MenuObj;

namespace platform::menu::detail {

MenuObj* Get(HMENU menu) { return Handles::Get<MenuObj>(menu, HandleKind::Menu); }

}  // namespace platform::menu::detail

namespace {

using platform::menu::detail::Get;
using platform::menu::detail::IsPopup;

// Where an item is: its menu and index.
struct Where {
  // Both members are good only until the item list changes: an insert or erase shifts the index,
  // and destroying the menu leaves the pointer dangling. Callers use them at once and do not store
  // them.
  MenuObj* menu = nullptr;
  std::size_t index = 0;
  Item& item() const { return menu->items[index]; }
};

// By position in `menu`, or by command in `menu` and (depth first) its
// sub-menus. A menu reached twice is searched once, so cycles end.
bool FindIn(MenuObj* m, UINT id, std::set<MenuObj*>& seen, Where& out) {
  // A null menu is what a dead sub-menu handle resolves to, so stale links are passed over here
  // rather than at each caller.
  if (!m || !seen.insert(m).second) return false;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (!IsPopup(it) && it.id == id && !(it.type & MFT_SEPARATOR)) {
      out = {m, i};
      return true;
    }
    // A sub-menu is searched before the items after its pop-up. If the pop-up at index 0 contains
    // command 40 and index 1 is also command 40, the one inside the sub-menu is found.
    if (IsPopup(it) && FindIn(Get(it.sub), id, seen, out)) return true;
  }
  // A pop-up item is found by command too when its identifier is the
  // sub-menu's handle value, as callers that pass the handle expect.
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (IsPopup(m->items[i]) && UINT(reinterpret_cast<std::uintptr_t>(m->items[i].sub)) == id) {
      // Reached only when no command in this menu or below matched, so a real command wins over a
      // handle value in the same subtree. The handle is cut to 32 bits for the comparison because
      // identifiers arrive as UINT.
      out = {m, i};
      return true;
    }
  return false;
}

// A dead menu sets the last error, but an item that is not found only returns false; callers that
// want an error code for that set it themselves. Positions address this menu alone, while commands
// may resolve into a sub-menu, so callers must edit out.menu and not assume it is the menu they
// passed.
bool Find(HMENU menu, UINT item, UINT flags, Where& out) {
  MenuObj* m = Get(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    out = {m, item};
    return true;
  }
  std::set<MenuObj*> seen;
  return FindIn(m, item, seen, out);
}

// Builds an item from the older flag-style arguments, where the meaning of idOrSub and text
// depends on flags: idOrSub is a sub-menu handle with MF_POPUP and a command otherwise, and a
// separator keeps command 0.
Item MakeItem(UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
  Item it;
  if (flags & MF_SEPARATOR) it.type |= MFT_SEPARATOR;
  if (flags & MF_OWNERDRAW) it.type |= MFT_OWNERDRAW;
  if (flags & MF_BITMAP) it.type |= MFT_BITMAP;
  it.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(idOrSub);
  } else if (!(flags & MF_SEPARATOR)) {
    it.id = UINT(idOrSub);
  }
  // For an owner-drawn item the text argument is an opaque value, kept as item data and never read
  // as a string.
  if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (!(flags & (MF_SEPARATOR | MF_BITMAP)) && text)
    it.text = text;
  return it;
}

bool ValidSub(UINT flags, UINT_PTR idOrSub) {
  // A pop-up item needs a live menu; naming itself is refused later.
  return !(flags & MF_POPUP) || Get(reinterpret_cast<HMENU>(idOrSub));
}

HMENU NewMenu(bool popup) {
  auto obj = std::make_unique<MenuObj>();
  obj->popup = popup;
  return platform::ToHandle<HMENU>(Handles::Add(HandleKind::Menu, std::move(obj)));
}

// Declared ahead because it and DestroyOne call each other to walk down the tree.
void DestroySubsOf(std::vector<Item>& items);

// Removing the handle hands the record to obj, which keeps the item list alive for the walk below
// until this function returns.
bool DestroyOne(HMENU menu) {
  std::unique_ptr<platform::HandleObject> obj = Handles::Remove(menu, HandleKind::Menu);
  if (!obj) return false;
  platform::menu::detail::MenuDestroyed(menu);
  DestroySubsOf(static_cast<MenuObj*>(obj.get())->items);
  return true;
}

// The handle is already dead when its sub-menus go, so a cycle ends there.
void DestroySubsOf(std::vector<Item>& items) {
  // Each link is looked up just before use, so a sub-menu attached to two items is destroyed at
  // the first and skipped at the second. A held sub-menu is left whole, with everything under it.
  for (Item& it : items) {
    MenuObj* sub = IsPopup(it) ? Get(it.sub) : nullptr;
    if (sub && !sub->held) DestroyOne(it.sub);
  }
}

// Copies at most maxCount - 1 characters and always terminates a usable buffer; written excludes
// the terminator. With maxCount 4, "Paste" becomes "Pas" and written is 3.
void CopyText(const CString& text, LPWSTR buffer, int maxCount, int& written) {
  written = 0;
  if (!buffer || maxCount <= 0) return;
  int n = std::min(text.GetLength(), maxCount - 1);
  for (int i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  written = n;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) { return DestroyOne(menu) ? TRUE : FALSE; }

BOOL IsMenu(HMENU menu) { return Get(menu) ? TRUE : FALSE; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
  return InsertMenuW(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, idOrSub, text);
}

// Position 0xFFFFFFFF appends whatever the flags say, so it is tested before they are. Otherwise
// the new item goes in front of the one named.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
  MenuObj* m = Get(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Only a menu placed directly in itself is refused here. Longer loops are accepted, and the
  // searches and destruction are written to end on them.
  if (!ValidSub(flags, idOrSub) || ((flags & MF_POPUP) && reinterpret_cast<HMENU>(idOrSub) == menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Item it = MakeItem(flags, idOrSub, text);
  if (position == 0xFFFFFFFF) {
    m->items.push_back(std::move(it));
    return TRUE;
  }
  if (flags & MF_BYPOSITION) {
    // A position past the end appends: 9 in a menu of three items becomes 3.
    std::size_t at = std::min<std::size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + std::ptrdiff_t(at), std::move(it));
    return TRUE;
  }
  Where w;
  if (!Find(menu, position, MF_BYCOMMAND, w)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The named command may sit in a sub-menu, and the new item then goes there, next to it.
  w.menu->items.insert(w.menu->items.begin() + std::ptrdiff_t(w.index), std::move(it));
  return TRUE;
}

// Replaces the item as a whole, so text, data, check and gray state come from the arguments alone.
// The same flags say how to find the item and what it becomes. A sub-menu it had is detached, not
// destroyed.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
  Where w;
  if (!Find(menu, position, flags, w)) return FALSE;
  if (!ValidSub(flags, idOrSub)) return FALSE;
  Item it = MakeItem(flags, idOrSub, text);
  // The highlight is carried over before the old item is overwritten, so modifying a highlighted
  // item does not drop it.
  it.state |= w.item().state & MFS_HILITE;
  w.item() = std::move(it);
  return TRUE;
}

// Detaches the item but leaves its sub-menu alive, for the caller to reuse or destroy; DeleteMenu
// destroys it too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Where w;
  if (!Find(menu, position, flags, w)) return FALSE;
  w.menu->items.erase(w.menu->items.begin() + std::ptrdiff_t(w.index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Where w;
  if (!Find(menu, position, flags, w)) return FALSE;
  // A copy keeps the sub-menu handle past the erase. The item must leave first: if the sub-menu
  // links back, destroying it can destroy w.menu as well, and w must not be touched after that.
  std::vector<Item> gone{w.item()};
  w.menu->items.erase(w.menu->items.begin() + std::ptrdiff_t(w.index));
  DestroySubsOf(gone);
  return TRUE;
}

// Returns the earlier gray and disabled bits, so a caller can restore them. Flags with neither bit
// enable the item: a grayed one changes to enabled and MF_GRAYED is returned.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Where w;
  if (!Find(menu, item, flags, w)) return kMenuNoItem;
  Item& it = w.item();
  UINT old = it.state & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Where w;
  if (!Find(menu, item, flags, w)) return kMenuNoItem;
  Item& it = w.item();
  DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// Both ends must lie in the same menu, which may be a sub-menu when searched by command, and may
// be given in either order. With commands 10 to 12 and check 11, items 10 and 12 lose their check
// and 11 gets it. If check is outside the range, the range ends up unchecked and the result is
// FALSE.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Where wf, wl;
  if (!Find(menu, first, flags, wf) || !Find(menu, last, flags, wl) || wf.menu != wl.menu) return FALSE;
  bool found = false;
  for (std::size_t i = std::min(wf.index, wl.index); i <= std::max(wf.index, wl.index); ++i) {
    Item& it = wf.menu->items[i];
    bool on = (flags & MF_BYPOSITION) ? i == check : it.id == check;
    found |= on;
    it.state = (it.state & ~MF_CHECKED) | (on ? MF_CHECKED : 0);
    if (on) it.type |= MFT_RADIOCHECK;
  }
  return found ? TRUE : FALSE;
}

// The old default is cleared first, so 0xFFFFFFFF means no default, and a failed call also leaves
// none. An item found in a sub-menu does not count, since each menu keeps its own default.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  MenuObj* m = Get(menu);
  if (!m) return FALSE;
  for (Item& it : m->items) it.state &= ~MF_DEFAULT;
  if (item == 0xFFFFFFFF) return TRUE;
  Where w;
  if (!Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w) || w.menu != m) return FALSE;
  w.item().state |= MF_DEFAULT;
  return TRUE;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
  Where w;
  if (!Find(menu, item, flags, w)) return FALSE;
  w.item().state = (w.item().state & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  MenuObj* m = Get(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuObj* m = Get(menu);
  if (!m || position < 0 || std::size_t(position) >= m->items.size()) return kMenuNoItem;
  const Item& it = m->items[std::size_t(position)];
  return IsPopup(it) ? kMenuNoItem : it.id;
}

// A pop-up item also reports its sub-menu's item count in bits 8 to 15: three items and no other
// bits give 0x300 | MF_POPUP. A dead sub-menu counts as -1, which is raised to 0 so it does not
// fill those bits.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Where w;
  if (!Find(menu, item, flags, w)) return kMenuNoItem;
  const Item& it = w.item();
  UINT s = it.state | (it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP | MFT_MENUBREAK | MFT_MENUBARBREAK));
  if (IsPopup(it)) {
    int n = GetMenuItemCount(it.sub);
    s |= MF_POPUP | (UINT(std::max(n, 0) & 0xFF) << 8);
  }
  return s;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  // The size may fall short by one bitmap handle, which admits callers using the older structure
  // without hbmpItem.
  if (!info || info->cbSize < sizeof(MENUITEMINFOW) - sizeof(HBITMAP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Where w;
  if (!Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w)) return FALSE;
  const Item& it = w.item();
  UINT mask = info->fMask;
  if (mask & MIIM_STATE) info->fState = it.state;
  if (mask & MIIM_ID) info->wID = it.id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = Get(it.sub) ? it.sub : nullptr;
  if (mask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
  if (mask & MIIM_DATA) info->dwItemData = it.data;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (mask & MIIM_BITMAP) info->hbmpItem = nullptr;
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP)))) {
    // With no buffer, cch receives the full length without the terminator, so a caller asks once,
    // allocates that plus one, and asks again: "Open" gives 4 and needs room for 5.
    if (!info->dwTypeData || info->cch == 0) {
      info->cch = UINT(it.text.GetLength());
    } else {
      int n = 0;
      CopyText(it.text, info->dwTypeData, int(std::min<UINT>(info->cch, 0x7FFFFFFF)), n);
      info->cch = UINT(n);
    }
  }
  return TRUE;
}

// Changes only the fields named in the mask. The sub-menu is checked before anything is written,
// so a refused call leaves the item as it was; a null sub-menu is allowed and turns the item into
// a plain one.
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) return FALSE;
  Where w;
  if (!Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w)) return FALSE;
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && (!Get(info->hSubMenu) || info->hSubMenu == menu))
    return FALSE;
  Item& it = w.item();
  UINT mask = info->fMask;
  if (mask & MIIM_STATE)
    it.state = info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (mask & MIIM_ID) it.id = info->wID;
  if (mask & MIIM_SUBMENU) it.sub = info->hSubMenu;
  if (mask & MIIM_DATA) it.data = info->dwItemData;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info->fType & (MFT_OWNERDRAW | MFT_SEPARATOR))))
    it.text = info->dwTypeData ? CString(info->dwTypeData) : CString();
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) return FALSE;
  MenuObj* target = nullptr;
  std::size_t at = 0;
  if (byPosition) {
    target = Get(menu);
    if (!target) return FALSE;
    at = std::min<std::size_t>(item, target->items.size());
  } else {
    Where w;
    if (!Find(menu, item, MF_BYCOMMAND, w)) return FALSE;
    target = w.menu;
    at = w.index;
  }
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !Get(info->hSubMenu)) return FALSE;
  target->items.insert(target->items.begin() + std::ptrdiff_t(at), Item{});
  // The blank item is filled by position because it has no command yet, and through the target's
  // own handle because a search by command may have led into a sub-menu.
  return SetMenuItemInfoW(platform::ToHandle<HMENU>(target->handle), UINT(at), TRUE, info);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags) {
  Where w;
  if (!Find(menu, item, flags, w)) return 0;
  const Item& it = w.item();
  if (!buffer) return it.text.GetLength();
  int n = 0;
  CopyText(it.text, buffer, maxCount, n);
  return n;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuObj* m = Get(menu);
  if (!m || position < 0 || std::size_t(position) >= m->items.size()) return nullptr;
  HMENU sub = m->items[std::size_t(position)].sub;
  return Get(sub) ? sub : nullptr;
}

namespace {
// Plain items and dead links resolve to null and return at once, and the seen set ends loops
// between menus.
void ApplyInfo(MenuObj* m, LPCMENUINFO info, std::set<MenuObj*>& seen) {
  if (!m || !seen.insert(m).second) return;
  if (info->fMask & MIM_BACKGROUND) m->back = info->hbrBack;
  if (info->fMask & MIM_MAXHEIGHT) m->cyMax = info->cyMax;
  if (info->fMask & MIM_STYLE) m->style = info->dwStyle;
  if (info->fMask & MIM_HELPID) m->helpId = info->dwContextHelpID;
  if (info->fMask & MIM_MENUDATA) m->menuData = info->dwMenuData;
  if (info->fMask & MIM_APPLYTOSUBMENUS)
    for (Item& it : m->items) ApplyInfo(Get(it.sub), info, seen);
}
}  // namespace

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info) {
  MenuObj* m = Get(menu);
  if (!m || !info || info->cbSize != sizeof(MENUINFO)) return FALSE;
  std::set<MenuObj*> seen;
  ApplyInfo(m, info, seen);
  return TRUE;
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info) {
  MenuObj* m = Get(menu);
  if (!m || !info || info->cbSize != sizeof(MENUINFO)) return FALSE;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = m->back;
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = m->cyMax;
  if (info->fMask & MIM_STYLE) info->dwStyle = m->style;
  if (info->fMask & MIM_HELPID) info->dwContextHelpID = m->helpId;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->menuData;
  return TRUE;
}

namespace platform::menu {

// Protects the menu only from going down with a parent; DestroyMenu on the menu itself still
// destroys it.
void SetHeldByObject(HMENU menu, bool held) {
  if (detail::MenuObj* m = detail::Get(menu)) m->held = held;
}

void MenuFont(LOGFONTW* out) {
  if (!out) return;
  *out = LOGFONTW{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), out);
}

}  // namespace platform::menu

// ---- Key names ------------------------------------------------------------------------------

namespace {
// Covers keys whose name cannot be computed from the code; letters, digits, function keys and
// keypad digits are handled by the caller, and null means no name.
const char16_t* NameOfKey(UINT vk) {
  switch (vk) {
    case VK_ESCAPE: return u"Esc";
    case VK_RETURN: return u"Enter";
    case VK_TAB: return u"Tab";
    case VK_SPACE: return u"Space";
    case VK_BACK: return u"Backspace";
    case VK_SHIFT: case VK_LSHIFT: return u"Shift";
    case VK_RSHIFT: return u"Right Shift";
    case VK_CONTROL: case VK_LCONTROL: return u"Ctrl";
    case VK_RCONTROL: return u"Right Ctrl";
    case VK_MENU: case VK_LMENU: return u"Alt";
    case VK_RMENU: return u"Right Alt";
    case VK_CAPITAL: return u"Caps Lock";
    case VK_NUMLOCK: return u"Num Lock";
    case VK_SCROLL: return u"Scroll Lock";
    case VK_PAUSE: return u"Pause";
    case VK_SNAPSHOT: return u"Prnt Scrn";
    case VK_INSERT: return u"Insert";
    case VK_DELETE: return u"Delete";
    case VK_HOME: return u"Home";
    case VK_END: return u"End";
    case VK_PRIOR: return u"Page Up";
    case VK_NEXT: return u"Page Down";
    case VK_LEFT: return u"Left";
    case VK_RIGHT: return u"Right";
    case VK_UP: return u"Up";
    case VK_DOWN: return u"Down";
    case VK_MULTIPLY: return u"Num *";
    case VK_ADD: return u"Num +";
    case VK_SUBTRACT: return u"Num -";
    case VK_DECIMAL: return u"Num Del";
    case VK_DIVIDE: return u"Num /";
    case VK_OEM_1: return u";";
    case VK_OEM_PLUS: return u"=";
    case VK_OEM_COMMA: return u",";
    case VK_OEM_MINUS: return u"-";
    case VK_OEM_PERIOD: return u".";
    case VK_OEM_2: return u"/";
    case VK_OEM_3: return u"`";
    case VK_APPS: return u"Application";
    default: return nullptr;
  }
}
}  // namespace

// Takes the lParam of a key message: bits 16 to 23 are the scan code and bit 24 marks an extended
// key. For 0x01480000 the scan code is 0x48 and 0x148 is looked up.
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size) {
  UINT scan = (UINT(lParam) >> 16) & 0xFF;
  bool extended = (UINT(lParam) >> 24) & 1;
  UINT vk = MapVirtualKeyW(scan | (extended ? 0x100u : 0u), MAPVK_VSC_TO_VK);
  // An extended key with no mapping of its own falls back to the plain scan code.
  if (!vk && extended) vk = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
  if (!vk) return 0;
  CString name;
  char16_t tmp[16] = {};
  // Virtual-key codes of letters and digits equal their character codes, so the code is the name.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    name = CString(char16_t(vk));
  } else if (vk >= UINT(VK_F1) && vk <= UINT(VK_F12)) {
    // For F12, n is 12 and the digits are '1' and '0' + 2; for F5 a single '5' follows the F. The
    // zeroed array supplies the terminator.
    int n = int(vk - VK_F1 + 1);
    tmp[0] = u'F';
    if (n >= 10) {
      tmp[1] = u'1';
      tmp[2] = char16_t(u'0' + n - 10);
    } else {
      tmp[1] = char16_t(u'0' + n);
    }
    name = tmp;
  } else if (vk >= UINT(VK_NUMPAD0) && vk <= UINT(VK_NUMPAD9)) {
    name = CString(u"Num ") + CString(char16_t(u'0' + (vk - VK_NUMPAD0)));
  } else if (const char16_t* n = NameOfKey(vk)) {
    name = n;
  } else {
    return 0;
  }
  int written = 0;
  CopyText(name, buffer, size, written);
  return written;
}
