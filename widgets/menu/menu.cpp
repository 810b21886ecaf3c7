#include "widgets/menu/menu.h"

#include <cstdio>

#include "host/tools/lutools.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"

namespace {
// Numbers the items that have no id, across all menus of the process.
int g_itemCounter = 0;
}  // namespace

// ---- CLuMenuItem ------------------------------------------------------------------------------

CLuMenuItem::CLuMenuItem() = default;

CLuMenuItem::~CLuMenuItem() {
  if (rooted_) fettle::UnrootScriptObject(this);
}

void CLuMenuItem::HeldByMenus(bool held) {
  // Only a script-made item can be collected from under a menu.
  if (!ownedByScript || !scriptObject || held == rooted_) return;
  if (held) {
    rooted_ = fettle::RootObject(&scriptObject);
  } else {
    fettle::UnrootObject(&scriptObject);
    rooted_ = false;
  }
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuMenuItem::AttributesRead() const {
  static const char16_t* const names[] = {
      u"type", u"label", u"enable", u"checked", u"accelerate", u"onclick", nullptr,
  };
  return names;
}

int CLuMenuItem::preCreateControl() {
  // The base operation is not run: an item reads its own attributes.
  id = Get(u"id");
  if (id.IsEmpty()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", "$menuitem$", g_itemCounter++);
    id = CString(buf);
  }
  using namespace fettle::attr;
  m_strType = Text(*this, u"type");
  if (m_strType.IsEmpty()) m_strType = u"text";
  m_bSeparator = m_strType == u"separator";
  m_bButtonOnly = m_strType == u"button";
  m_strText = Text(*this, u"label");
  enabled = IsNotFalse(*this, u"enable");
  visible = IsNotFalse(*this, u"visible");
  m_bChecked = IsTrue(*this, u"checked");
  m_strAccel = Text(*this, u"accelerate");
  return 0;
}

int CLuMenuItem::CreateControl() {
  CLuWidget::CreateControl();
  m_nID = controlId;
  return 0;
}

int CLuMenuItem::RefreshLanguage() {
  m_strText = Get(u"label");
  // A shown accelerator stays shown, whichever of the menu's and the item's
  // refresh runs first.
  ACCEL a{};
  if (EntryCount() > 0 && !m_strAccel.IsEmpty() && CLuTools::ParseAccelerator(m_strAccel, a)) {
    CString keys;
    CMenuXP::FormatAccel(&a, keys);
    if (!keys.IsEmpty()) m_strText = m_strText + u"\t" + keys;
  }
  return 0;
}

// ---- CLuMenu ----------------------------------------------------------------------------------

CLuMenu::CLuMenu() { styleClass = u"menu"; }

CLuMenu::~CLuMenu() {
  // The entries go first, so the items learn of it; the handle goes with
  // CMenu. Sub-menus are held by their own objects and stay.
  RemoveAllEntries();
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuMenu::AttributesRead() const {
  static const char16_t* const names[] = {
      u"label", u"background-color", u"selbar-color", u"text-color", u"seltext-color", u"disabletext-color",
      u"maxheight", nullptr,
  };
  return names;
}

int CLuMenu::preCreateControl() {
  CLuWidget::preCreateControl();
  m_entry.m_strText = Get(u"label");
  struct Key {
    const char16_t* name;
    COLORREF* field;
  } keys[] = {{u"background-color", &m_clrBackGround}, {u"selbar-color", &m_clrSelectedBar},
              {u"text-color", &m_clrText}, {u"seltext-color", &m_clrSelectedText},
              {u"disabletext-color", &m_clrDisabledText}};
  for (const Key& k : keys) fettle::attr::ColorIfPresent(*this, k.name, *k.field);
  return 0;
}

int CLuMenu::CreateControl() {
  CLuWidget::CreateControl();
  m_entry.m_nID = controlId;
  // The handle is kept and emptied rather than replaced: a parent menu may
  // hold it as a sub-menu, and a replaced one would leave that entry
  // pointing at a destroyed menu.
  if (::IsMenu(m_hMenu)) {
    RemoveAllEntries();
  } else {
    if (m_hMenu) Detach();
    CreatePopupMenu();
  }
  CAutoFont font;
  SetMenuFont(font.GetLogFontRef());
  CreateChildControl();
  ApplyMenuInfo();
  return 0;
}

void CLuMenu::ApplyMenuInfo() {
  if (!m_hMenu) return;
  back_.DeleteObject();
  back_.CreateSolidBrush(m_clrBackGround);
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = static_cast<HBRUSH>(back_.GetSafeHandle());
  int h = 0;
  if (fettle::attr::IntIfSet(*this, u"maxheight", h)) {
    info.fMask |= MIM_MAXHEIGHT;
    info.cyMax = UINT(h > 0 ? h : 0);
  }
  SetMenuInfo(&info);
}

int CLuMenu::CreateChildControl() {
  if (!m_hMenu) return 0;
  // Building again starts from an empty menu, so a second run (the host
  // drives every container's children too) gives the same entries.
  RemoveAllEntries();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    child->CreateControl();
    if (child->menuMarker == 0) {
      auto* item = dynamic_cast<CLuMenuItem*>(child);
      if (!item) continue;
      if (item->m_bSeparator) {
        if (::AppendMenuW(m_hMenu, MF_OWNERDRAW | MF_SEPARATOR, 0, reinterpret_cast<LPCWSTR>(static_cast<CMenuXPItem*>(item))))
          item->EntryAdded(m_hMenu);
        continue;
      }
      ACCEL record{};
      bool haveAccel = !item->m_strAccel.IsEmpty() && CLuTools::AddAccelarate(item->m_strAccel, item->m_nID, &record);
      if (!AppendItem(0, item, haveAccel ? &record : nullptr, -1)) continue;
      // By position: identifiers of script-made items need not be unique.
      UINT pos = UINT(::GetMenuItemCount(m_hMenu) - 1);
      if (!item->enabled) ::EnableMenuItem(m_hMenu, pos, MF_BYPOSITION | MF_GRAYED);
      if (item->m_bChecked) ::CheckMenuItem(m_hMenu, pos, MF_BYPOSITION | MF_CHECKED);
    } else if (child->menuMarker == 1) {
      auto* sub = dynamic_cast<CLuMenu*>(child);
      if (sub && sub != this) AppendPopup(0, sub, &sub->m_entry);
    }
  }
  return 0;
}

int CLuMenu::LoadSkin(bool reloadImages, bool skinnedLook) {
  if (g_SkinCss)
    if (const UStyleHints* h = g_SkinCss->getStyleHints(styleClass)) {
      struct Key {
        const char16_t* name;
        COLORREF* field;
      } keys[] = {{u"background-color", &m_clrBackGround}, {u"selbar-color", &m_clrSelectedBar},
                  {u"seltext-color", &m_clrSelectedText}, {u"disabletext-color", &m_clrDisabledText}};
      for (const Key& k : keys) {
        CString v = h->getStyle(k.name);
        if (!v.IsEmpty()) *k.field = CLuTools::ColorStrToRGB(v);
      }
    }
  ApplyMenuInfo();
  return CLuWidget::LoadSkin(reloadImages, skinnedLook);
}

int CLuMenu::RefreshLanguage() {
  CLuWidget::RefreshLanguage();
  m_entry.m_strText = Get(u"label");
  CreateChildControl();
  return 0;
}

void CLuMenu::Popup(const POINT* at) {
  if (!::IsMenu(m_hMenu) || !parent) return;
  auto* owner = static_cast<CWnd*>(parent->getwindow());
  if (!owner || !::IsWindow(owner->GetSafeHwnd())) return;
  POINT p{};
  if (at) p = *at;
  else GetCursorPos(&p);
  TrackPopupMenu(0, p.x, p.y, owner);
}

// ---- script operations ------------------------------------------------------------------------

namespace {

// The first entry of `item` in `menu` or, failing that, in its sub-menus
// (depth first, in position order): where it is, or false.
bool FindInTree(HMENU menu, const CMenuXPItem* item, HMENU& where, UINT& pos, int depth = 0) {
  if (!item || !::IsMenu(menu) || depth > 64) return false;
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_DATA;
    if (GetMenuItemInfoW(menu, UINT(i), TRUE, &mi) && mi.dwItemData == reinterpret_cast<ULONG_PTR>(item)) {
      where = menu;
      pos = UINT(i);
      return true;
    }
  }
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i); sub && FindInTree(sub, item, where, pos, depth + 1)) return true;
  return false;
}

}  // namespace

void CLuMenu::Insert(CLuMenuItem* item, int pos) {
  if (!item) return;
  AppendItem(0, item, nullptr, pos < -1 ? -1 : pos);
}

// The entry of exactly that item, wherever it is in this menu's tree.
void CLuMenu::Remove(CLuMenuItem* item) {
  HMENU where = nullptr;
  UINT pos = 0;
  if (!FindInTree(m_hMenu, item, where, pos)) return;
  ::RemoveMenu(where, pos, MF_BYPOSITION);
  item->EntriesChanged();
}

void CLuMenu::RemoveAt(int pos) {
  if (pos >= 0) RemoveEntry(UINT(pos));
}

void CLuMenu::SetItemEnable(CLuMenuItem* item, bool on) {
  HMENU where = nullptr;
  UINT pos = 0;
  if (FindInTree(m_hMenu, item, where, pos))
    ::EnableMenuItem(where, pos, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

namespace {

// Every entry of the item, in whichever menus hold it (a script-made item
// has no parent menu; one inserted elsewhere is found there).
template <class F> void ForEachEntry(CLuMenuItem* item, F&& f) {
  std::vector<HMENU> menus = item->Menus();
  for (HMENU menu : menus)
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(menu, UINT(i), TRUE, &mi) &&
          mi.dwItemData == reinterpret_cast<ULONG_PTR>(static_cast<CMenuXPItem*>(item)))
        f(menu, UINT(i));
    }
}

}  // namespace

void CLuMenuItem::SetEnable(bool on) {
  ForEachEntry(this, [&](HMENU m, UINT pos) { EnableMenuItem(m, pos, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED)); });
  enabled = on;
}

void CLuMenuItem::SetCheck(bool on) {
  ForEachEntry(this, [&](HMENU m, UINT pos) { CheckMenuItem(m, pos, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED)); });
  m_bChecked = on;
}

void CLuMenuItem::SetLabel(const CString& text) {
  Put(u"label", text);
  m_strText = Get(u"label");
}
