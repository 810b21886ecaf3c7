// The owner-drawn menu engine: a menu object that measures and draws its
// items itself, its item record and the accelerator text helper.
#pragma once
#include <cstdint>
#include <vector>

#include "host/document/accel.h"
#include "platform/mfc/mfc.h"

inline constexpr std::uint32_t MENUXP_ITEM_SIGNATURE = 0x0505A0A0;

// The item data of every entry. An item knows the menus it was appended to,
// so that an item going away takes its entries with it and no menu is left
// pointing at freed memory.
class CMenuXPItem {
 public:
  CMenuXPItem();
  virtual ~CMenuXPItem();
  CMenuXPItem(const CMenuXPItem&) = delete;
  CMenuXPItem& operator=(const CMenuXPItem&) = delete;

  std::uint32_t m_dwSignature = MENUXP_ITEM_SIGNATURE;
  UINT m_nID = 0;
  bool m_bSeparator = false;
  bool m_bButtonOnly = false;
  CString m_strText;
  int m_nSize = 16;
  bool m_bChecked = false;

  // True only for a live item (item data from elsewhere is never read).
  static bool IsItem(ULONG_PTR data);
  // The text up to the accelerator part (the first tab).
  CString Label() const;

  // Bookkeeping of the menus that hold entries of this item.
  void EntryAdded(HMENU menu);
  // Call after entries were removed from `menu` (or it was emptied).
  void EntriesChanged();
  int EntryCount() const { return int(menus_.size()); }
  const std::vector<HMENU>& Menus() const { return menus_; }

 protected:
  // The item entered its first menu (true) or left its last one (false).
  virtual void HeldByMenus(bool held) { (void)held; }

 private:
  std::vector<HMENU> menus_;
};

class CBCGKeyHelper {
 public:
  explicit CBCGKeyHelper(const ACCEL* accel = nullptr) : accel_(accel) {}
  void SetAccelerator(const ACCEL* accel) { accel_ = accel; }
  void Format(CString& text) const;

 private:
  const ACCEL* accel_;
};

class CMenuXP : public CMenu {
 public:
  CMenuXP();
  ~CMenuXP() override;

  void SetMenuFont(const LOGFONTW& lf);
  // Flags get MF_OWNERDRAW | MF_BYPOSITION (and MF_SEPARATOR for a
  // separator item); position -1 appends.
  BOOL AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* accel = nullptr, int position = -1);
  BOOL AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item);
  // Removes entries without destroying anything; their items learn of it.
  BOOL RemoveEntry(UINT position);
  void RemoveAllEntries();
  // The position of the entry whose item data is `item`, or -1.
  int FindEntry(const CMenuXPItem* item) const;
  LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  static void FormatAccel(const ACCEL* accel, CString& text);

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  CFont m_fontMenu;
  COLORREF m_clrBackGround;
  COLORREF m_clrSelectedBar;
  COLORREF m_clrText;
  COLORREF m_clrSelectedText;
  COLORREF m_clrDisabledText;

 protected:
  virtual void DrawBackground(CDC* dc, CRect rect, BOOL selected, BOOL disabled);
  virtual void DrawItemText(CDC* dc, CRect rect, const CString& text, BOOL selected, BOOL disabled, BOOL isDefault);
  virtual void DrawCheckMark(CDC* dc, CRect rect, BOOL selected);
  virtual void DrawMenuText(CDC* dc, CRect rect, const CString& text, COLORREF color);
};
