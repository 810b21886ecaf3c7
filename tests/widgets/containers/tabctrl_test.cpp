// The tab control and its pages: one tab per page built once however often
// the host drives it, the selected page shown, pages below the row once,
// the skinned row's slices, and new tab texts after a language change.
#include <gtest/gtest.h>

#include "host/document/luwindow.h"
#include "tests/support/widget_fixture.h"
#include "widgets/buttons/button.h"
#include "widgets/containers/tabctrl.h"

namespace {

class Tabs : public fettle::test::WidgetTest {
 protected:
  void SetUp() override {
    SetSkinRoot("tests/pages/tabctrl/skins");
    WidgetTest::SetUp();
  }
  CLuTabCtrl* MakeTabs(const fettle::test::Attrs& extra = {}) {
    fettle::test::Attrs attrs = {{u"id", u"tabs"}, {u"left", u"10"}, {u"top", u"10"}, {u"width", u"300"},
                                 {u"height", u"180"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    auto* t = Add<CLuTabCtrl>(attrs);
    first = Add<CLuTabItem>(t, {{u"id", u"one"}, {u"label", u"One"}});
    second = Add<CLuTabItem>(t, {{u"id", u"two"}, {u"label", u"Two"}});
    button = Add<CLuButton>(first, {{u"left", u"5"}, {u"top", u"5"}, {u"width", u"60"}, {u"height", u"20"}});
    return t;
  }
  static CString TabText(CLuTabCtrl* t, int i) {
    WCHAR buf[64] = {};
    TCITEMW item{TCIF_TEXT, 0, 0, buf, 64, 0, 0};
    t->GetItem(i, &item);
    return CString(buf);
  }
  CLuTabItem* first = nullptr;
  CLuTabItem* second = nullptr;
  CLuButton* button = nullptr;
};

TEST_F(Tabs, OneTabPerPageAndTheSelectedPageShows) {
  CLuTabCtrl* t = MakeTabs();
  Build();
  ASSERT_EQ(t->GetItemCount(), 2) << "the host drives children again; tabs are not added twice";
  EXPECT_EQ(TabText(t, 0), u"One");
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_FALSE(second->IsWindowVisible());
  EXPECT_TRUE(first->visible && !second->visible);
  t->SetCurSel(1);
  NMHDR nm{t->m_hWnd, UINT_PTR(t->controlId), TCN_SELCHANGE};
  ::SendMessageW(::GetParent(t->m_hWnd), WM_NOTIFY, nm.idFrom, LPARAM(&nm));
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_EQ(t->FirstVisibleIndex(), 0);
}

// Pages fill the area below the row and move down by it once.
TEST_F(Tabs, PagesSitBelowTheRowOnce) {
  CLuTabCtrl* t = MakeTabs();
  Build();
  RECT tab0{};
  t->GetItemRect(0, &tab0);
  const int row = tab0.top + tab0.bottom;
  EXPECT_GT(row, 0);
  EXPECT_EQ(first->top, row);
  EXPECT_EQ(first->width, 300);
  EXPECT_EQ(first->height, 180 - row);
  t->DoLayout();
  win->DoLayout();
  for (int i = 0; i < win->GetChildCount(); ++i) win->GetChild(i)->DoLayout();
  EXPECT_EQ(first->top, row) << "laying out again keeps the page where it was";
}

// A 40-pixel strip: unselected tabs show rows 0-9, the selected one rows 30-39;
// without the skinned look the control draws itself.
TEST_F(Tabs, SkinnedRowUsesTheStripQuarters) {
  CLuTabCtrl* t = MakeTabs({{u"image", u"tabs.png"}});
  Build();
  ASSERT_EQ(t->tabImageHeight, 40);
  RECT r0{}, r1{};
  t->GetItemRect(0, &r0);
  t->GetItemRect(1, &r1);
  EXPECT_EQ(Pixel(t, r0.left + 2, r0.top + 2), RGB(0, 0, 220)) << "selected: the bottom quarter";
  EXPECT_EQ(Pixel(t, r1.left + 3, r1.top + 3), RGB(0, 160, 0)) << "unselected: the top quarter";
  t->LoadSkin(true, false);
  EXPECT_NE(Pixel(t, r1.left + 3, r1.top + 3), RGB(0, 160, 0)) << "the control's own look";
}

TEST_F(Tabs, LanguageChangeRenamesTheTabs) {
  CLuTabCtrl* t = MakeTabs();
  Build();
  second->Put(u"label", u"Deux");
  second->RefreshLanguage();
  EXPECT_EQ(TabText(t, 1), u"Deux");
  EXPECT_EQ(CString(second->item.pszText), u"Deux");
}

}  // namespace
