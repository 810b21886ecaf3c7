/*
 * Ties owner-drawn menu entries to item objects and measures, paints and key-matches them. An
 * entry's item data is a CMenuXPItem pointer, which the message handlers turn back into an item
 * only if it is still in the live set. Each item in turn lists the menus that hold it, so adding
 * an entry must be followed by EntryAdded and removing one by EntriesChanged; the first and last
 * entry trigger HeldByMenus. Label and accelerator share m_strText, split by a tab, and measuring
 * and drawing both rely on that split.
 */
#include "widgets/menu/menuxp.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The live items: item data is read only when it names one of them.
std::unordered_set<const CMenuXPItem*>& LiveItems() {
  // Allocated once and never deleted, so items destroyed during process exit still find the set.
  // It has no lock: items must be created, destroyed and looked up on one thread.
  static auto* s = new std::unordered_set<const CMenuXPItem*>;
  return *s;
}

CMenuXPItem* ItemOf(ULONG_PTR data) {
  return CMenuXPItem::IsItem(data) ? reinterpret_cast<CMenuXPItem*>(data) : nullptr;
}

// Keys whose scan code needs the extended flag to be named as themselves
// (Delete and not the keypad's Del, and so on).
bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_DIVIDE: case VK_RCONTROL: case VK_RMENU:
      return true;
    default: return false;
  }
}

}  // namespace

// ---- CMenuXPItem ------------------------------------------------------------------------------

CMenuXPItem::CMenuXPItem() { LiveItems().insert(this); }

CMenuXPItem::~CMenuXPItem() {
  // Leaving the live set first makes ItemOf refuse this pointer while the entries are being
  // removed.
  LiveItems().erase(this);
  // Entries still pointing here go with the item.
  for (HMENU menu : menus_) {
    // Runs backwards because each removal shifts the later entries down. A menu already destroyed
    // gives a count of -1, so its loop does not run.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(menu, UINT(i), TRUE, &mi) && mi.dwItemData == reinterpret_cast<ULONG_PTR>(this))
        RemoveMenu(menu, UINT(i), MF_BYPOSITION);
    }
  }
}

bool CMenuXPItem::IsItem(ULONG_PTR data) {
  auto* p = reinterpret_cast<const CMenuXPItem*>(data);
  // The set lookup must precede the signature read, since a stale pointer may not be dereferenced.
  // Entries must store the address as CMenuXPItem*; a pointer to another base of the same object
  // would not be found.
  return p && LiveItems().count(p) && p->m_dwSignature == MENUXP_ITEM_SIGNATURE;
}

CString CMenuXPItem::Label() const {
  int tab = m_strText.Find(u'\t');
  return tab < 0 ? m_strText : m_strText.Left(tab);
}

void CMenuXPItem::EntryAdded(HMENU menu) {
  // Taken before the list changes, so HeldByMenus(true) runs only for the first menu. A menu is
  // listed once even if it holds the item twice.
  bool was = !menus_.empty();
  if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
  if (!was) HeldByMenus(true);
}

void CMenuXPItem::EntriesChanged() {
  bool was = !menus_.empty();
  // Rescans the menus instead of counting removals: if a menu holds the item twice and loses one
  // entry, it stays listed.
  std::erase_if(menus_, [this](HMENU menu) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(menu, UINT(i), TRUE, &mi) && mi.dwItemData == reinterpret_cast<ULONG_PTR>(this))
        return false;
    }
    return true;  // a dead menu counts as none
  });
  // Kept last because the override may unroot the script object that keeps this item alive.
  if (was && menus_.empty()) HeldByMenus(false);
}

// ---- CBCGKeyHelper ----------------------------------------------------------------------------

void CBCGKeyHelper::Format(CString& text) const {
  text.Empty();
  if (!accel_) return;
  if (accel_->fVirt & FCONTROL) text += u"Ctrl+";
  if (accel_->fVirt & FSHIFT) text += u"Shift+";
  if (accel_->fVirt & FALT) text += u"Alt+";
  if (accel_->fVirt & FVIRTKEY) {
    UINT scan = MapVirtualKeyW(accel_->key, MAPVK_VK_TO_VSC);
    // GetKeyNameTextW wants the scan code from bit 16 up and the extended flag in bit 24.
    // VK_DELETE, scan code 0x53, gives 0x1530000.
    LONG lp = LONG((scan << 16) | (IsExtendedKey(accel_->key) ? (1u << 24) : 0u));
    char16_t name[64] = {};
    if (GetKeyNameTextW(lp, name, 64) > 0) text += name;
  } else if (accel_->key != 27) {
    // Without FVIRTKEY the key is a character code and is added as it stands; 27 adds nothing.
    text += char16_t(accel_->key);
  }
}

// ---- CMenuXP ----------------------------------------------------------------------------------

CMenuXP::CMenuXP()
    : m_clrBackGround(GetSysColor(COLOR_MENU)),
      m_clrSelectedBar(GetSysColor(COLOR_HIGHLIGHT)),
      m_clrText(GetSysColor(COLOR_MENUTEXT)),
      m_clrSelectedText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_clrDisabledText(GetSysColor(COLOR_GRAYTEXT)) {
  LOGFONTW lf{};
  platform::menu::MenuFont(&lf);
  m_fontMenu.CreateFontIndirect(&lf);
}

// Lets the items drop this menu from their lists while the handle still exists. After a derived
// destructor has emptied the menu, this pass finds nothing.
CMenuXP::~CMenuXP() { RemoveAllEntries(); }

void CMenuXP::SetMenuFont(const LOGFONTW& lf) {
  m_fontMenu.DeleteObject();
  m_fontMenu.CreateFontIndirect(&lf);
}

void CMenuXP::FormatAccel(const ACCEL* accel, CString& text) { CBCGKeyHelper(accel).Format(text); }

BOOL CMenuXP::AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* accel, int position) {
  if (!item || !m_hMenu) return FALSE;
  // MF_BYPOSITION makes InsertMenuW read its second argument as an index rather than a command
  // identifier.
  flags |= MF_OWNERDRAW | MF_BYPOSITION;
  if (item->m_bSeparator) flags |= MF_SEPARATOR;
  if (accel) {
    CString keys;
    FormatAccel(accel, keys);
    // The label keeps exactly one accelerator part, however often the
    // entry is built again.
    if (!keys.IsEmpty()) item->m_strText = item->Label() + u"\t" + keys;
  }
  // With MF_OWNERDRAW the system stores this pointer as item data and does not read it as a
  // string.
  auto data = reinterpret_cast<LPCWSTR>(item);
  BOOL ok = position == -1 ? ::AppendMenuW(m_hMenu, flags, item->m_nID, data)
                           : ::InsertMenuW(m_hMenu, UINT(position), flags, item->m_nID, data);
  if (ok) item->EntryAdded(m_hMenu);
  return ok;
}

BOOL CMenuXP::AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item) {
  // Both handles must exist beforehand, so a sub-menu has to be created before it is attached.
  if (!submenu || !item || !m_hMenu || !submenu->m_hMenu) return FALSE;
  BOOL ok = ::AppendMenuW(m_hMenu, flags | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->m_hMenu),
                          reinterpret_cast<LPCWSTR>(item));
  if (ok) item->EntryAdded(m_hMenu);
  return ok;
}

BOOL CMenuXP::RemoveEntry(UINT position) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_DATA;
  // The item data must be read now, as the entry is gone after RemoveMenu.
  if (!GetMenuItemInfoW(m_hMenu, position, TRUE, &mi)) return FALSE;
  // RemoveMenu, unlike DeleteMenu, leaves a sub-menu's handle intact for the object that owns it.
  // EntriesChanged follows because it rescans the menu.
  BOOL ok = ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
  if (CMenuXPItem* item = ItemOf(mi.dwItemData)) item->EntriesChanged();
  return ok;
}

void CMenuXP::RemoveAllEntries() {
  // Last to first, so the remaining positions stay valid: three entries go as 2, 1, 0.
  for (int i = ::GetMenuItemCount(m_hMenu) - 1; i >= 0; --i) RemoveEntry(UINT(i));
}

// Gives the first position in this menu only, without looking into sub-menus, or -1.
int CMenuXP::FindEntry(const CMenuXPItem* item) const {
  for (int i = 0, n = ::GetMenuItemCount(m_hMenu); i < n; ++i) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_DATA;
    if (GetMenuItemInfoW(m_hMenu, UINT(i), TRUE, &mi) && mi.dwItemData == reinterpret_cast<ULONG_PTR>(item)) return i;
  }
  return -1;
}

void CMenuXP::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU) return;
  CMenuXPItem* item = ItemOf(mis->itemData);
  if (!item) return;
  if (item->m_bSeparator) {
    // Zero width leaves the menu's width to the other entries.
    mis->itemWidth = 0;
    mis->itemHeight = UINT(GetSystemMetrics(SM_CYMENUCHECK) / 2);
    return;
  }
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m_fontMenu.GetSafeHandle());
  // Label and accelerator are measured apart: a tab has no width of its
  // own on one line, and the two parts must not meet.
  CString label = item->Label();
  // Skips the tab: for "Open\tCtrl+O" the label has length 4 and Mid(5) gives "Ctrl+O". Without a
  // tab the result is not used, as the test below looks for one.
  CString accel = item->m_strText.Mid(label.GetLength() + 1);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, label, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
  int textW = r.right - r.left, textH = r.bottom - r.top;
  if (item->m_strText.Find(u'\t') >= 0 && !accel.IsEmpty()) {
    RECT a{0, 0, 0, 0};
    DrawTextW(dc, accel, -1, &a, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    textW += item->m_nSize + (a.right - a.left);
    textH = std::max<int>(textH, a.bottom - a.top);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int h = std::max(item->m_nSize + 4, textH);
  mis->itemHeight = UINT(std::max(h, 0));
  // With m_nSize 20 and text 100 by 16, h is 24 and the width 2 * 20 + 100 + 12 = 152; a
  // button-only item is 24 square. The clamp to 0 keeps a negative size from wrapping to a huge
  // UINT.
  mis->itemWidth = UINT(std::max(item->m_bButtonOnly ? h : 2 * item->m_nSize + textW + 12, 0));
}

void CMenuXP::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || dis->CtlType != ODT_MENU || !dis->itemData) return;
  CMenuXPItem* item = ItemOf(dis->itemData);
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!item || !dc) return;
  CRect r(dis->rcItem);
  if (item->m_bSeparator) {
    DrawBackground(dc, r, FALSE, FALSE);
    // Only the top edge of this rectangle is drawn, so starting it at half height centres the
    // line.
    CRect line(r.left, r.top + r.Height() / 2, r.right, r.bottom);
    ::DrawEdge(dc->m_hDC, &line, 0x0006 /* EDGE_ETCHED */, BF_TOP);
    return;
  }
  BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  BOOL disabled = (dis->itemState & ODS_GRAYED) != 0;
  BOOL isDefault = (dis->itemState & ODS_DEFAULT) != 0;
  DrawBackground(dc, r, selected, disabled);
  // The mark gets a square as wide as the row is high, or the whole entry when there is no text.
  CRect check = item->m_bButtonOnly ? r : CRect(r.left, r.top, r.left + r.Height(), r.bottom);
  if (item->m_bChecked) {
    CRect c = check;
    c.DeflateRect(2, 2);
    DrawCheckMark(dc, c, selected);
  }
  if (!item->m_bButtonOnly) {
    CRect text(r.left + 20, r.top, r.right - item->m_nSize, r.bottom);
    DrawItemText(dc, text, item->m_strText, selected, disabled, isDefault);
  }
}

void CMenuXP::DrawBackground(CDC* dc, CRect rect, BOOL selected, BOOL) {
  platform::paint::FillSolidRect(dc->m_hDC, rect, selected ? m_clrSelectedBar : m_clrBackGround);
}

void CMenuXP::DrawCheckMark(CDC* dc, CRect rect, BOOL) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = ::SelectObject(dc->m_hDC, pen);
  int x = rect.left + (rect.Width() - 8) / 2, y = rect.top + (rect.Height() - 8) / 2;
  // Three strokes, each a pixel lower, form one thick tick about 8 pixels high, centred in the
  // rectangle.
  for (int k = 0; k < 3; ++k) {
    ::MoveToEx(dc->m_hDC, x, y + k + 3, nullptr);
    ::LineTo(dc->m_hDC, x + 2, y + k + 5);
    ::LineTo(dc->m_hDC, x + 7, y + k);
  }
  ::SelectObject(dc->m_hDC, old);
  ::DeleteObject(pen);
}

void CMenuXP::DrawItemText(CDC* dc, CRect rect, const CString& text, BOOL selected, BOOL disabled, BOOL isDefault) {
  // Declared outside the branch so that the bold font outlives its selection into the DC. If it
  // cannot be created, the normal font is used.
  CFont bold;
  HFONT font = static_cast<HFONT>(m_fontMenu.GetSafeHandle());
  if (isDefault) {
    LOGFONTW lf{};
    m_fontMenu.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    if (bold.CreateFontIndirect(&lf)) font = static_cast<HFONT>(bold.GetSafeHandle());
  }
  HGDIOBJ old = ::SelectObject(dc->m_hDC, font);
  ::SetBkMode(dc->m_hDC, TRANSPARENT);
  // The offset copy must be drawn first, so that the disabled colour lies over it and gives an
  // engraved look. On the selection bar the copy is left out.
  if (disabled && !selected) {
    CRect shadow = rect;
    shadow.OffsetRect(1, 1);
    DrawMenuText(dc, shadow, text, m_clrSelectedText);
    DrawMenuText(dc, rect, text, m_clrDisabledText);
  } else if (disabled) {
    DrawMenuText(dc, rect, text, m_clrDisabledText);
  } else {
    DrawMenuText(dc, rect, text, selected ? m_clrSelectedText : m_clrText);
  }
  ::SelectObject(dc->m_hDC, old);
}

void CMenuXP::DrawMenuText(CDC* dc, CRect rect, const CString& text, COLORREF color) {
  ::SetTextColor(dc->m_hDC, color);
  int tab = text.Find(u'\t');
  CString label = tab < 0 ? text : text.Left(tab);
  ::DrawTextW(dc->m_hDC, label, -1, &rect, DT_SINGLELINE | DT_VCENTER);
  // Both parts use the same rectangle, label to the left and accelerator to the right; the width
  // from MeasureItem keeps them apart.
  if (tab > 0) ::DrawTextW(dc->m_hDC, text.Mid(tab + 1), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

LRESULT CMenuXP::OnMenuChar(UINT ch, UINT, CMenu* menu) {
  HMENU h = menu ? menu->GetSafeHmenu() : m_hMenu;
  // Upper case beyond ASCII too (an "&Öffnen" answers to "ö").
  auto up = [](UINT c) -> UINT {
    // A value above 0xFFFF does not fit one char16_t and would be cut to a different character.
    if (c > 0xFFFF) return c;
    CString one{char16_t(c)};
    return one.MakeUpper()[0];
  };
  std::vector<int> matches;
  int hilite = -1;
  for (int i = 0, n = ::GetMenuItemCount(h); i < n; ++i) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(h, UINT(i), TRUE, &mi)) continue;
    // Noted before the owner-draw test, so a highlighted entry of another kind still marks where
    // the search continues.
    if (mi.fState & MFS_HILITE) hilite = i;
    if (!(mi.fType & MFT_OWNERDRAW)) continue;
    CMenuXPItem* item = ItemOf(mi.dwItemData);
    if (!item) continue;
    int amp = item->m_strText.Find(u'&');
    if (amp >= 0 && amp + 1 < item->m_strText.GetLength() && up(item->m_strText[amp + 1]) == up(ch))
      matches.push_back(i);
  }
  if (matches.empty()) return 0;
  if (matches.size() == 1) return MAKELRESULT(WORD(matches[0]), MNC_EXECUTE);
  // Repeated presses cycle through the matches: with 1, 4 and 6, highlight 4 leads to 6, and 6
  // wraps to 1. With no highlight, -1 selects the first.
  for (int i : matches)
    if (i > hilite) return MAKELRESULT(WORD(i), MNC_SELECT);
  return MAKELRESULT(WORD(matches[0]), MNC_SELECT);
}
