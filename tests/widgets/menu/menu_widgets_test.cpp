// The menu engine and the `menu`/`item` widgets on the headless screen, with
// a script host: entries, rebuilding, accelerator text, script-made items
// and the collector, drawing.
#include <gtest/gtest.h>

#include <functional>

#include "host/document/luwindow.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"
#include "tests/support/widget_fixture.h"
#include "widgets/kit/popupwindow.h"
#include "widgets/menu/menu.h"

namespace {

// A small mark-up menu is changed by three routes (direct C++ calls, script run through Eval and
// Js, and simulated keys), and the result is read back mostly from the Win32 menu handle by
// position. The MenuWidgets fixture supplies the page, the menu tree and the script host. The
// MenuXP tests further down use CMenuXP and CMenuXPItem alone, with neither page nor script. Many
// steps within a test build on the entry order left by the previous step, so moving one changes
// the expected positions after it.
const auto* g_env =
    fettle::test::AddWidgetEnvironment({800, 600}, {fettle::RegisterJSMenu, fettle::RegisterJSMenuItem});

// A page window holding one menu of mark-up widgets.
class MenuWidgets : public fettle::test::WidgetTest {
 protected:
  MenuWidgets() : WidgetTest({300, 200}) {}
  void SetUp() override {
    WidgetTest::SetUp();
    menu = Add<CLuMenu>(win, {{u"id", u"m"}, {u"label", u"Main"}}, kMenuMarker);
    // The order of these Add calls fixes the positions the tests use: Open 0, separator 1, Gray 2,
    // More 3, and Deep at 0 inside More.
    open = Add<CLuMenuItem>(menu, {{u"id", u"open"}, {u"label", u"&Open"}, {u"accelerate", u"Ctrl+O"}}, kItemMarker);
    sep = Add<CLuMenuItem>(menu, {{u"type", u"separator"}}, kItemMarker);
    gray = Add<CLuMenuItem>(menu, {{u"id", u"gray"}, {u"label", u"Gray"}, {u"enable", u"false"}}, kItemMarker);
    sub = Add<CLuMenu>(menu, {{u"id", u"sub"}, {u"label", u"More"}}, kMenuMarker);
    deep = Add<CLuMenuItem>(sub, {{u"label", u"Deep"}, {u"checked", u"true"}}, kItemMarker);
    Drive();
  }
  void TearDown() override {
    // Tests leave these globals pointing at script-made items and menus, so the references are
    // dropped while the script host is still up.
    Eval("var it = null; var s = null;");
    WidgetTest::TearDown();
  }
  static CString Text(HMENU m, int pos) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_DATA;
    // IsItem has to pass before the cast below, because item data can be any number. It comes
    // second so that it reads a filled-in structure.
    if (!GetMenuItemInfoW(m, UINT(pos), TRUE, &mi) || !CMenuXPItem::IsItem(mi.dwItemData)) return u"<none>";
    return reinterpret_cast<CMenuXPItem*>(mi.dwItemData)->m_strText;
  }
  static UINT State(HMENU m, int pos) { return GetMenuState(m, UINT(pos), MF_BYPOSITION); }

  CLuMenu *menu = nullptr, *sub = nullptr;
  CLuMenuItem *open = nullptr, *sep = nullptr, *gray = nullptr, *deep = nullptr;
};

TEST_F(MenuWidgets, EntriesFollowTheMarkup) {
  HMENU h = menu->m_hMenu;
  ASSERT_TRUE(IsMenu(h));
  ASSERT_EQ(GetMenuItemCount(h), 4);
  // Label and accelerator are kept in one string with a tab between them, which DrawItem later
  // shows as two columns.
  EXPECT_EQ(Text(h, 0), CString(u"&Open\t") + u"Ctrl+O");
  EXPECT_EQ(State(h, 1) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(State(h, 2) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetSubMenu(h, 3), sub->m_hMenu);
  EXPECT_EQ(Text(h, 3), u"More");
  EXPECT_EQ(State(sub->m_hMenu, 0) & MF_CHECKED, MF_CHECKED);
  // The entry's command id is the widget's controlId. The pop-up test recognises the chosen item
  // by this number in WM_COMMAND.
  EXPECT_EQ(GetMenuItemID(h, 0), open->controlId);
  // Items without an id are numbered in creation order.
  CString a = sep->id, b = deep->id;
  // The prefix is ten characters long, so Mid(10) below is the bare number. The other items have
  // ids and use up no numbers: if the separator gets 4, Deep gets 5.
  EXPECT_EQ(a.Left(10), u"$menuitem$");
  EXPECT_EQ(platform::wtoi(b.Mid(10)), platform::wtoi(a.Mid(10)) + 1);
  EXPECT_TRUE(Js("m.open.GetEnable() === true && m.gray.GetEnable() === false"));
  EXPECT_TRUE(Js("typeof m.sub.Popup === 'function' && typeof m.open.SetCheck === 'function'"));
}

TEST_F(MenuWidgets, RebuildingKeepsHandlesAndOneAcceleratorText) {
  // The handles are taken before the rebuilds so that a menu destroyed and made anew would show up
  // as a different handle.
  HMENU h = menu->m_hMenu, s = sub->m_hMenu;
  for (int round = 0; round < 3; ++round) {
    // Each round must replace the entries. If they were added to the old ones, three rounds would
    // leave 4 + 3 * 4 = 16 instead of 4.
    menu->CreateControl();
    menu->CreateChildControl();
  }
  EXPECT_EQ(menu->m_hMenu, h);
  EXPECT_EQ(sub->m_hMenu, s);  // the parent's sub-menu entry stays valid
  EXPECT_EQ(GetSubMenu(h, 3), s);
  EXPECT_EQ(GetMenuItemCount(h), 4);
  const CString once = CString(u"&Open\t") + u"Ctrl+O";
  EXPECT_EQ(Text(h, 0), once);
  // A language change in either order of the menu's and the item's refresh.
  menu->RefreshLanguage();
  open->RefreshLanguage();
  EXPECT_EQ(Text(h, 0), once);
  open->RefreshLanguage();
  menu->RefreshLanguage();
  EXPECT_EQ(Text(h, 0), once);
  EXPECT_EQ(State(h, 2) & MF_GRAYED, MF_GRAYED);
}

TEST_F(MenuWidgets, ScriptChangesEntries) {
  HMENU h = menu->m_hMenu;
  // Only the boolean true enables through SetItemEnable, while SetCheck without an argument sets
  // the check mark.
  Eval("m.SetItemEnable(m.gray, true); m.open.SetEnable('true'); m.gray.SetCheck();");
  // Comparing both bits at once proves two things: the gray bit is gone and the check bit is set.
  EXPECT_EQ(State(h, 2) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
  EXPECT_FALSE(gray->enabled);  // SetItemEnable leaves the widget's flag alone
  EXPECT_TRUE(Js("m.gray.GetCheck() === true && m.gray.GetEnable() === false && m.gray.GetEnable(1) === undefined"));
  Eval("m.SetItemEnable(m.open, 'yes'); m.SetItemEnable(m.open);");  // not the boolean true: grayed; one arg: nothing
  EXPECT_EQ(State(h, 0) & MF_GRAYED, MF_GRAYED);
  // Removing Gray at position 2 moves More up from 3 to 2.
  Eval("m.RemoveMenu(m.gray);");
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(Text(h, 2), u"More");
  // Only the first call finds an entry and takes Open out. 99, -1 and a plain object match
  // nothing, so the count drops from 3 to 2.
  Eval("m.RemoveMenu(0); m.RemoveMenu(99); m.RemoveMenu(-1); m.RemoveMenu({});");
  EXPECT_EQ(GetMenuItemCount(h), 2);
  // The menu now holds the separator and More, so position 1 lies between them. The number 42 is
  // no item and inserts nothing.
  Eval("m.open.SetText('Again'); m.InsertMenu(m.open, 1); m.InsertMenu(42, 0);");
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(Text(h, 1), u"Again");  // no accelerator text added again
  Eval("m.ClearMenu();");
  EXPECT_EQ(GetMenuItemCount(h), 0);
  EXPECT_TRUE(IsMenu(sub->m_hMenu));  // clearing never destroys a sub-menu
}

// RemoveMenu and SetItemEnable find an item's entry in the sub-menus too;
// null is no position.
TEST_F(MenuWidgets, ItemEntriesAreFoundInSubMenus) {
  HMENU h = menu->m_hMenu, s = sub->m_hMenu;
  // The call goes to the outer menu although Deep's only entry is in the sub-menu, so the search
  // has to go down a level.
  menu->SetItemEnable(deep, false);
  EXPECT_EQ(State(s, 0) & MF_GRAYED, MF_GRAYED);
  menu->SetItemEnable(deep, true);
  EXPECT_EQ(State(s, 0) & MF_GRAYED, 0u);
  // The new item takes position 0 of the sub-menu and pushes Deep to 1, which is why the state is
  // read at 0 below.
  Eval("var it = new JSMenuItem(); it.SetText('Made'); m.sub.InsertMenu(it, 0);");
  ASSERT_EQ(GetMenuItemCount(s), 2);
  Eval("m.SetItemEnable(it, false);");
  EXPECT_EQ(State(s, 0) & MF_GRAYED, MF_GRAYED);
  // Were null converted to the number 0, Open would be removed here and the count would be 3.
  Eval("m.RemoveMenu(null); m.RemoveMenu(undefined);");
  EXPECT_EQ(GetMenuItemCount(h), 4);
  Eval("m.RemoveMenu(it);");
  EXPECT_EQ(GetMenuItemCount(s), 1);
  EXPECT_EQ(GetMenuItemCount(h), 4);
  menu->Remove(deep);
  EXPECT_EQ(GetMenuItemCount(s), 0);
  EXPECT_EQ(deep->EntryCount(), 0);
  // An item at both levels: the menu's own entry goes first.
  menu->Insert(open, -1);
  // Position -1 appends. Open now sits at 0 and 4 of the menu and at 0 of the sub-menu, which the
  // calls above emptied.
  sub->Insert(open, -1);
  menu->Remove(open);
  // The entry at 0 went first, so the second one moved from 4 to 3.
  EXPECT_EQ(menu->FindEntry(open), 3);
  EXPECT_EQ(sub->FindEntry(open), 0);
  // The first of these two calls takes the entry at 3. The next finds none left in the menu and
  // goes on to the sub-menu.
  menu->Remove(open);
  menu->Remove(open);
  EXPECT_EQ(sub->FindEntry(open), -1);
  EXPECT_EQ(open->EntryCount(), 0);
}

// A menu or an item has no window of its own: PopWindow leaves the page
// window where it is.
TEST_F(MenuWidgets, PopWindowIgnoresMenusAndItems) {
  win->ShowWindow(SW_SHOW);
  CRect before, after;
  win->GetWindowRect(&before);
  for (CLuWidget* w : std::initializer_list<CLuWidget*>{menu, sub, open, deep}) {
    EXPECT_FALSE(fettle::IsPopupWindowWidget(sub, w));
    // Called in spite of the negative answer above, since the placing function itself must leave
    // the page window alone for such widgets.
    fettle::PlacePopupWindow(sub, w);
  }
  win->GetWindowRect(&after);
  EXPECT_EQ(after, before);
}

TEST_F(MenuWidgets, ScriptItemsSurviveCollectionWhileInAMenu) {
  HMENU h = menu->m_hMenu;
  // Clearing the variable drops the script's own reference, so from here on only the menu entry
  // can keep the item alive.
  Eval("var it = new JSMenuItem(); it.SetText('Made'); m.InsertMenu(it, 0); it = null;");
  GetJavaScript()->ForceGC();
  ASSERT_EQ(GetMenuItemCount(h), 5);
  EXPECT_EQ(Text(h, 0), u"Made");  // still a live item
  // Its own methods act on its entry even though it has no parent menu.
  Eval("m.InsertMenu(new JSMenuItem(), -1);");
  GetJavaScript()->ForceGC();
  EXPECT_EQ(GetMenuItemCount(h), 6);
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoW(h, 0, TRUE, &mi));
  // The address is noted while the entry still exists. After the removal it is only handed to
  // IsItem and not read through.
  ULONG_PTR made = mi.dwItemData;
  Eval("m.RemoveMenu(0);");
  GetJavaScript()->ForceGC();
  EXPECT_FALSE(CMenuXPItem::IsItem(made));  // collected once no menu holds it
  EXPECT_EQ(GetMenuItemCount(h), 5);
}

TEST_F(MenuWidgets, ScriptMadeMenusAndItemsWithoutParents) {
  // Popup runs on a menu without entries or a parent, with and without a point. It has to return
  // by itself, as nothing here would close the menu.
  Eval("var s = new JSMenu(); s.Popup(); s.Popup(1, 2); s.InsertMenu(new JSMenuItem(), 0); s.ClearMenu();"
       "var i = new JSMenuItem(); i.SetEnable(false); i.SetCheck(); i.SetText('x');");
  EXPECT_TRUE(Js("i.GetCheck() === true && i.GetEnable() === false"));
  EXPECT_EQ(platform::menu::OpenLevels(), 0);
}

TEST_F(MenuWidgets, PopupAtAGivenPointChoosesIntoTheOwner) {
  auto* hl = platform::backend::CurrentHeadless();
  ASSERT_NE(hl, nullptr);
  RECT wr{};
  // Popup does not return until the menu closes, so the input is queued here and fed from the idle
  // handler, one step per call. The first step notes where the menu window stands.
  std::vector<std::function<void()>> steps = {
      [&] { GetWindowRect(platform::menu::LevelWindow(0), &wr); },
      [] {
        platform::window::InputKey(VK_DOWN, true);
        platform::window::InputKey(VK_DOWN, false);
      },
      [] {
        platform::window::InputKey(VK_RETURN, true);
        platform::window::InputKey(VK_RETURN, false);
      }};
  std::size_t next = 0;
  hl->SetIdleHandler([&] {
    // Once the steps are used up the menu is ended by force, so a key that had no effect fails the
    // test and does not hang it.
    if (next < steps.size()) steps[next++]();
    else EndMenu();
    return true;
  });
  SetActiveWindow(win->GetSafeHwnd());
  SetFocus(win->GetSafeHwnd());
  Eval("m.Popup(40, 50);");
  // The handler refers to local variables of this test, so it must be gone before they are.
  hl->SetIdleHandler(nullptr);
  EXPECT_EQ(wr.left, 40);
  EXPECT_EQ(wr.top, 50);
  MSG msg{};
  bool command = false;
  // The choice arrives as a message in the queue, which is read after Popup has returned. Down
  // from no selection lands on Open, the first entry.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == open->controlId) command = true;
  EXPECT_TRUE(command);
}

// ---- The engine alone --------------------------------------------------------------------------

TEST(MenuXP, AcceleratorText) {
  // With FVIRTKEY the key is a virtual code and gets a name. Without it the key is a character
  // shown as it stands, so 'q' keeps its case and 27 gives no text.
  struct Case {
    ACCEL accel;
    const char16_t* text;
  } cases[] = {
      {{FCONTROL | FVIRTKEY, VK_F5, 1}, u"Ctrl+F5"},
      {{FCONTROL | FSHIFT | FALT | FVIRTKEY, 'S', 1}, u"Ctrl+Shift+Alt+S"},
      {{FVIRTKEY, VK_DELETE, 1}, u"Delete"},
      {{FSHIFT, 'q', 1}, u"Shift+q"},
      {{0, 27, 1}, u""},
  };
  for (const Case& c : cases) {
    // Starting from a non-empty string shows that the result replaces it, also when the result is
    // empty.
    CString text = u"old";
    CMenuXP::FormatAccel(&c.accel, text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(MenuXP, MnemonicsAndForeignItemData) {
  CMenuXP m;
  ASSERT_TRUE(m.CreatePopupMenu());
  CMenuXPItem a, b, c;
  a.m_strText = u"&Open";
  b.m_strText = u"&Options";
  c.m_strText = u"&Close";
  m.AppendItem(0, &a);
  m.AppendItem(0, &b);
  m.AppendItem(0, &c);
  int foreign = 0;
  m.AppendMenu(MF_OWNERDRAW, 9, reinterpret_cast<LPCWSTR>(&foreign));  // not an item: never read
  // The low word of the answer is the position and the high word the action. Only one entry has
  // this mnemonic, so it is executed at once.
  EXPECT_EQ(m.OnMenuChar('c', 0, &m), MAKELRESULT(2, MNC_EXECUTE));
  // Two entries share the letter, so it only selects. With nothing highlighted the search starts
  // at the first match.
  EXPECT_EQ(m.OnMenuChar('o', 0, &m), MAKELRESULT(0, MNC_SELECT));
  HiliteMenuItem(nullptr, m, 0, MF_BYPOSITION | MF_HILITE);
  // With entry 0 highlighted, the next match after it is 1.
  EXPECT_EQ(m.OnMenuChar('O', 0, &m), MAKELRESULT(1, MNC_SELECT));
  HiliteMenuItem(nullptr, m, 0, MF_BYPOSITION | MF_UNHILITE);
  HiliteMenuItem(nullptr, m, 1, MF_BYPOSITION | MF_HILITE);
  EXPECT_EQ(m.OnMenuChar('o', 0, &m), MAKELRESULT(0, MNC_SELECT));  // none after: the first
  EXPECT_EQ(m.OnMenuChar('z', 0, &m), 0);
  CMenuXPItem d;
  d.m_strText = u"&\u00c4nderung";  // a mnemonic beyond ASCII answers either case
  m.AppendItem(0, &d);
  // 0xE4 is the lower-case form of the label's letter. The position is 4 because the foreign entry
  // occupies 3.
  EXPECT_EQ(m.OnMenuChar(0xE4, 0, &m), MAKELRESULT(4, MNC_EXECUTE));
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 9, 77, 77, reinterpret_cast<ULONG_PTR>(&foreign)};
  m.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 77u);  // left alone
}

TEST(MenuXP, ItemsTakeTheirEntriesAlong) {
  CMenuXP m;
  ASSERT_TRUE(m.CreatePopupMenu());
  auto* item = new CMenuXPItem;
  item->m_strText = u"Gone";
  CMenuXPItem stays;
  m.AppendItem(0, item);
  m.AppendItem(0, &stays);
  // The same item is added a second time, giving entries at 0 and 2. Deleting it must remove both,
  // which leaves one entry at position 0.
  m.AppendItem(0, item, nullptr, 0);
  ASSERT_EQ(m.GetMenuItemCount(), 3u);
  delete item;
  ASSERT_EQ(m.GetMenuItemCount(), 1u);
  EXPECT_EQ(m.FindEntry(&stays), 0);
}

TEST(MenuXP, MeasureAndDraw) {
  CMenuXP m;
  ASSERT_TRUE(m.CreatePopupMenu());
  CMenuXPItem text, checked, sep, button;
  text.m_strText = CString(u"Label\t") + u"Ctrl+L";
  checked.m_strText = u"Checked";
  checked.m_bChecked = true;
  sep.m_bSeparator = true;
  button.m_bButtonOnly = true;
  button.m_bChecked = true;
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(&sep)};
  m.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 0u);
  EXPECT_EQ(int(mis.itemHeight), GetSystemMetrics(SM_CYMENUCHECK) / 2);
  mis.itemData = reinterpret_cast<ULONG_PTR>(&button);
  m.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, mis.itemHeight);
  EXPECT_GE(mis.itemHeight, 20u);
  mis.itemData = reinterpret_cast<ULONG_PTR>(&text);
  m.MeasureItem(&mis);
  // The bound is 2 * 16 + 12 = 44 pixels, which the label and accelerator must exceed.
  EXPECT_GT(mis.itemWidth, 2u * 16 + 12);

  // Draw into a bitmap and look at the pixels.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 20);
  HGDIOBJ old = SelectObject(dc, bmp);
  // The bitmap is not cleared between draws, so DrawItem has to repaint the whole rectangle itself
  // or earlier pixels would spoil the counts.
  auto draw = [&](CMenuXPItem& item, UINT state) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemState = state;
    d.hDC = dc;
    d.rcItem = {0, 0, 200, 20};
    d.itemData = reinterpret_cast<ULONG_PTR>(&item);
    m.DrawItem(&d);
  };
  auto count = [&](RECT r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c;
    return n;
  };
  draw(checked, 0);
  EXPECT_GT(count({0, 0, 20, 20}, RGB(0, 0, 0)), 10);      // the check in the left square
  // Far right of the short label and near the top edge, this pixel shows the bare background.
  EXPECT_EQ(GetPixel(dc, 150, 1), m.m_clrBackGround);
  draw(checked, ODS_SELECTED);
  EXPECT_EQ(GetPixel(dc, 150, 1), m.m_clrSelectedBar);
  draw(text, ODS_GRAYED);  // light copy below-right, grey on top
  EXPECT_GT(count({20, 0, 200, 20}, m.m_clrSelectedText), 0);
  EXPECT_GT(count({20, 0, 200, 20}, m.m_clrDisabledText), 0);
  int rightHalf = count({110, 0, 184, 20}, m.m_clrDisabledText);
  EXPECT_GT(rightHalf, 0);  // the accelerator text is right-aligned
  draw(text, ODS_GRAYED | ODS_SELECTED);
  EXPECT_EQ(count({20, 0, 200, 20}, m.m_clrSelectedText), 0);
  draw(button, 0);
  // The rectangle is 200 wide, so its centre is x = 100 and the check mark is looked for from 90
  // to 110.
  EXPECT_GT(count({90, 4, 110, 16}, RGB(0, 0, 0)), 5);  // centred in the whole rectangle
  EXPECT_EQ(count({0, 0, 20, 20}, RGB(0, 0, 0)), 0);
  // The bitmap must be deselected before it is deleted, and the screen DC goes back last.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
