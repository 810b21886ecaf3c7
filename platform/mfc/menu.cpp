/*
 * Ties menu handles to CMenu objects. A permanent wrapper is entered by Attach, owns its menu and
 * destroys it with itself; a temporary one is made by FromHandle for a handle without a permanent
 * wrapper, and never destroys the menu. Lookups try the permanent map first, then the thread's
 * temporaries. The permanent map takes no lock, so it must stay on one thread.
 */
#include <memory>
#include <unordered_map>

#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxwnd.h"

namespace {

// Menus belong to the user-interface thread, as their objects do.
std::unordered_map<HMENU, CMenu*>& Permanent() {
  static auto* m = new std::unordered_map<HMENU, CMenu*>;
  return *m;
}

thread_local std::unordered_map<HMENU, std::unique_ptr<CMenu>> t_temps;

}  // namespace

CMenu::~CMenu() {
  if (temporary_) {
    m_hMenu = nullptr;
    return;
  }
  DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  if (!::IsMenu(menu)) return nullptr;
  auto it = Permanent().find(menu);
  return it == Permanent().end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!::IsMenu(menu)) return nullptr;
  if (CMenu* p = FromHandlePermanent(menu)) return p;
  // Wrappers of menus that died since are dropped on the way.
  for (auto it = t_temps.begin(); it != t_temps.end();) it = ::IsMenu(it->first) ? std::next(it) : t_temps.erase(it);
  auto& slot = t_temps[menu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;
    slot->temporary_ = true;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  if (!::IsMenu(menu) || m_hMenu || temporary_) return FALSE;
  auto it = Permanent().find(menu);
  // Unlike CGdiObject::Attach, a second wrapper for a live menu is refused, so a menu has at most
  // one owner.
  if (it != Permanent().end() && ::IsMenu(it->first)) return FALSE;
  Permanent()[menu] = this;
  m_hMenu = menu;
  platform::menu::SetHeldByObject(menu, true);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  // A temporary wrapper hands out its handle but keeps it, as it has no ownership to give up.
  if (!h || temporary_) return h;
  auto it = Permanent().find(h);
  if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  platform::menu::SetHeldByObject(h, false);
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu || temporary_) return FALSE;
  // Detach clears the map entry and the held mark before the menu is destroyed.
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // The first call only measures. For "Open" it returns 4, the buffer gets 5 places to fit the
  // terminator, and the resize trims it back to 4.
  int n = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
  std::u16string buf(std::size_t(n) + 1, u'\0');
  n = ::GetMenuStringW(m_hMenu, id, buf.data(), n + 1, flags);
  buf.resize(std::size_t(n));
  text = CString(buf);
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params) {
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, owner ? owner->GetSafeHwnd() : nullptr, params);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
