// The `menu` and `item` widgets: a pop-up menu of owner-drawn entries whose
// item data are the item widgets, shown by a script.
#pragma once
#include "host/document/luwidget.h"
#include "widgets/menu/menuxp.h"

class CLuMenuItem : public CMenuXPItem, public CLuWidget {
 public:
  CLuMenuItem();
  ~CLuMenuItem() override;

  int preCreateControl() override;
  int CreateControl() override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  CString m_strType = u"text";
  CString m_strAccel;  // the `accelerate` attribute

 protected:
  // A script-made item stays alive while a menu shows it.
  void HeldByMenus(bool held) override;

 private:
  bool rooted_ = false;
};

class CLuMenu : public CMenuXP, public CLuWidget {
 public:
  CLuMenu();
  ~CLuMenu() override;

  int preCreateControl() override;
  int CreateControl() override;
  int CreateChildControl() override;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  // Shows the menu at a screen point (the cursor when `at` is null), owned
  // by the parent's window; returns when it closes. Nothing happens without
  // a menu or an owner window.
  void Popup(const POINT* at);
  void ApplyMenuInfo();

  // The entry that stands for this menu inside another one.
  CMenuXPItem m_entry;

 private:
  void ReadColor(const CString& value, COLORREF& out);
  CBrush back_;
};

namespace fettle {
void RegisterJSMenu();
void RegisterJSMenuItem();
}  // namespace fettle
