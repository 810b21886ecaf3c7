// CLuTabCtrl: the `tabctrl` tag, a tab control whose children are `page`
// widgets, one tab each in document order; it shows the page of the
// selected tab, lays the pages out below the tab row and can paint the row
// from a skin strip. CLuTabItem: the `page` tag, a panel carrying its tab's text.
#pragma once
#include <map>

#include "platform/image/ximage.h"
#include "widgets/containers/panel.h"
#include "widgets/kit/windowwidget.h"

class CLuTabCtrl : public fettle::WindowWidget<CTabCtrl> {
 public:
  CLuTabCtrl();
  ~CLuTabCtrl() override;

  int preCreateControl() override;
  int CreateControl() override;
  int CreateChildControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int CreateScriptObject() override;
  // Pages copy their background from behind the tab control.
  CDC* getBackDC() override { return parent ? parent->getBackDC() : nullptr; }
  const char16_t* const* AttributesRead() const override;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  // The first tab, other than the last, whose left edge lies right of 0
  // (0 with one tab or none): where the scroll arrows stand.
  int FirstVisibleIndex();
  // Shows the page of the selected tab and hides the others.
  void ShowSelectedPage();

  COLORREF backColor;
  bool transparent = false;
  bool skinned = false;
  CxImage tabImage;
  int tabImageWidth = 0, tabImageHeight = 0;

 private:
  int TabRowOffset();
  void OnSelChange(NMHDR* nm, LRESULT* result);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();

  RECT lastLayout_{};
  bool laidOut_ = false;
  std::map<CLuWidget*, int> childOffset_;
};

class CLuTabItem : public CLuPanel {
 public:
  CLuTabItem();

  int preCreateControl() override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  // The tab's record; its text points at the page's own copy of `label`.
  TCITEMW item{};

 private:
  CString tabText_;
};

namespace fettle {
void RegisterJSTabCtrl();
void RegisterJSTabItem();
}  // namespace fettle
