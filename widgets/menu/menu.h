// The `menu` and `item` widgets: a pop-up menu of owner-drawn entries whose
// item data are the item widgets, shown by a script.
#pragma once
#include "host/document/luwidget.h"
#include "widgets/kit/popupmenu.h"
#include "widgets/menu/menuxp.h"

class CLuMenuItem : public CMenuXPItem, public CLuWidget {
 public:
  CLuMenuItem();
  ~CLuMenuItem() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  CString m_strType = u"text";
  CString m_strAccel;  // the `accelerate` attribute

  // The script methods' operations, on every entry of the item in
  // whichever menus hold it.
  void SetEnable(bool on);
  void SetCheck(bool on);
  void ToggleCheck() { SetCheck(!m_bChecked); }
  bool GetCheck() const { return m_bChecked; }
  bool GetEnable() const { return enabled; }
  void SetLabel(const CString& text);

 protected:
  // A script-made item stays alive while a menu shows it.
  void HeldByMenus(bool held) override;

 private:
  bool rooted_ = false;
};

class CLuMenu : public CMenuXP, public CLuWidget, public fettle::PopupMenuWidget {
 public:
  CLuMenu();
  ~CLuMenu() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int CreateChildControl() override;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  // Shows the menu at a screen point (the cursor when `at` is null), owned
  // by the parent's window; returns when it closes. Nothing happens without
  // a menu or an owner window.
  void Popup(const POINT* at) override;
  void ApplyMenuInfo();

  // The script methods' operations.
  void Insert(CLuMenuItem* item, int pos);
  void Remove(CLuMenuItem* item);
  void RemoveAt(int pos);
  void Clear() { RemoveAllEntries(); }
  void SetItemEnable(CLuMenuItem* item, bool on);

  // The entry that stands for this menu inside another one.
  CMenuXPItem m_entry;

 private:
  CBrush back_;
};

namespace fettle {
void RegisterJSMenu();
void RegisterJSMenuItem();
}  // namespace fettle
