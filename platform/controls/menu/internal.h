// The menu records shared by the files of this folder.
#pragma once
#include <vector>

#include "platform/controls/menu/menu.h"

namespace platform::menu::detail {

struct Item {
  UINT type = 0;        // MFT_* bits
  UINT state = 0;       // MFS_* bits (grayed, disabled, checked, hilite, default)
  UINT id = 0;          // command identifier (0 for pop-up items)
  HMENU sub = nullptr;  // pop-up items: the sub-menu (may have died since)
  ULONG_PTR data = 0;   // item data; owner-drawn items get it from the text argument
  CString text;
};

struct MenuObj : HandleObject {
  std::vector<Item> items;
  bool popup = true;
  bool held = false;    // a permanent menu object holds it
  UINT cyMax = 0;       // 0: the screen's height
  HBRUSH back = nullptr;
  DWORD style = 0;
  DWORD helpId = 0;
  ULONG_PTR menuData = 0;
};

MenuObj* Get(HMENU menu);
inline bool IsGrayed(const Item& it) { return (it.state & (MF_GRAYED | MF_DISABLED)) != 0; }
inline bool IsSeparator(const Item& it) { return (it.type & MFT_SEPARATOR) != 0; }
inline bool IsPopup(const Item& it) { return it.sub != nullptr; }

// Called by the loop when a menu it shows is destroyed.
void MenuDestroyed(HMENU menu);

}  // namespace platform::menu::detail
