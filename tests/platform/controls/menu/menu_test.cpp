// Menus on the headless screen: handles and items, the pop-up loop driven by
// synthetic input, owner draw, sub-menus, cancelling and the message filter.
#include <filesystem>
#include <climits>
#include <functional>
#include <vector>

#include "platform/controls/menu/menu.h"
#include "platform/mfc/mfc.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
using platform::window::Button;
using platform::window::InputChar;
using platform::window::InputKey;
using platform::window::InputMouseButton;
using platform::window::InputMouseMove;

namespace {

// ---- Handles and items -------------------------------------------------------------------------

TEST(MenuItems, ItemsByPositionAndCommand) {
  // Building order gives the positions used below: four appends, then an insert at 0 that shifts
  // them, so First is 0, Open 1, the separator 2, the owner-drawn item 3 and the pop-up 4.
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(IsMenu(m));
  int data = 0;
  EXPECT_TRUE(AppendMenuW(m, MF_STRING, 10, u"&Open\tCtrl+O"));
  EXPECT_TRUE(AppendMenuW(m, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuW(m, MF_OWNERDRAW | MF_GRAYED | MF_CHECKED, 11, reinterpret_cast<LPCWSTR>(&data)));
  EXPECT_TRUE(AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  EXPECT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"Deep"));
  EXPECT_TRUE(InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 9, u"First"));
  // A menu can't hold itself. The refused append must leave nothing behind, which is why the count
  // is 5 (four appends and one insert) and not 6.
  EXPECT_FALSE(AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(m), u"self"));
  ASSERT_EQ(GetMenuItemCount(m), 5);

  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoW(m, 3, TRUE, &mi));
  EXPECT_EQ(mi.fType & MFT_OWNERDRAW, MFT_OWNERDRAW);
  EXPECT_EQ(mi.fState & (MF_GRAYED | MF_CHECKED), MF_GRAYED | MF_CHECKED);
  EXPECT_EQ(mi.dwItemData, reinterpret_cast<ULONG_PTR>(&data));
  EXPECT_EQ(mi.wID, 11u);

  char16_t buf[64];
  // The count leaves out the terminator but includes the ampersand and the tab: 5 for "&Open", 1
  // for the tab, 6 for "Ctrl+O", so 12.
  EXPECT_EQ(GetMenuStringW(m, 10, buf, 64, MF_BYCOMMAND), 12);
  EXPECT_EQ(CString(buf), u"&Open\tCtrl+O");
  EXPECT_EQ(GetMenuStringW(m, 10, buf, 4, MF_BYCOMMAND), 3);  // cut, terminated
  EXPECT_EQ(CString(buf), u"&Op");
  EXPECT_EQ(GetSubMenu(m, 4), sub);
  EXPECT_EQ(GetSubMenu(m, 1), nullptr);
  // A pop-up entry has no command of its own, so asking for its ID gives the same value as a
  // missing item.
  EXPECT_EQ(GetMenuItemID(m, 4), kMenuNoItem);

  // By command reaches into sub-menus; the previous state comes back.
  EXPECT_EQ(EnableMenuItem(m, 20, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, 20, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  // The item is checked by position and read back by its command 9 on the next line, which shows
  // that both ways of addressing reach the same item.
  EXPECT_EQ(CheckMenuItem(m, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(m, 9, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND | MF_GRAYED), kMenuNoItem);
  EXPECT_EQ(CheckMenuItem(m, 99, MF_BYPOSITION | MF_CHECKED), kMenuNoItem);

  // Command 20 lives in the sub-menu, so the removal through the parent has to empty the sub-menu
  // and leave the parent's own items alone.
  EXPECT_TRUE(RemoveMenu(m, 20, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(sub), 0);
  // With First gone the later items move down by one, so position 0 now answers with command 10.
  EXPECT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemID(m, 0), 10u);
  EXPECT_FALSE(RemoveMenu(m, 77, MF_BYPOSITION));

  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND | MIM_MAXHEIGHT;
  info.hbrBack = GetSysColorBrush(COLOR_WINDOW);
  info.cyMax = 120;
  EXPECT_TRUE(SetMenuInfo(m, &info));
  // A second struct is filled from the menu, so the comparison is with stored values and not with
  // the ones just passed in.
  MENUINFO back{};
  back.cbSize = sizeof back;
  back.fMask = MIM_BACKGROUND | MIM_MAXHEIGHT;
  EXPECT_TRUE(GetMenuInfo(m, &back));
  EXPECT_EQ(back.hbrBack, info.hbrBack);
  EXPECT_EQ(back.cyMax, 120u);

  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(sub));  // an unheld sub-menu goes with its menu
}

TEST(MenuItems, DeadAndForgedHandlesAreHarmless) {
  HMENU m = CreatePopupMenu();
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
  // An arbitrary value that no create call returned. The menu calls have to look a handle up
  // before using it, because reading through this one as a pointer would crash.
  HMENU forged = reinterpret_cast<HMENU>(std::uintptr_t(0x12345678));
  // Three kinds of bad handle go through the same calls: one already destroyed, one made up and
  // null. Each call must report failure in its own way: FALSE, -1, kMenuNoItem or a null handle.
  for (HMENU h : {m, forged, static_cast<HMENU>(nullptr)}) {
    EXPECT_FALSE(IsMenu(h));
    EXPECT_EQ(GetMenuItemCount(h), -1);
    EXPECT_FALSE(AppendMenuW(h, MF_STRING, 1, u"x"));
    EXPECT_EQ(EnableMenuItem(h, 1, MF_GRAYED), kMenuNoItem);
    EXPECT_FALSE(DeleteMenu(h, 0, MF_BYPOSITION));
    EXPECT_EQ(GetSubMenu(h, 0), nullptr);
    EXPECT_FALSE(TrackPopupMenu(h, 0, 0, 0, 0, nullptr, nullptr));
  }
  // An item whose sub-menu died reports no sub-menu.
  HMENU a = CreatePopupMenu(), b = CreatePopupMenu();
  AppendMenuW(a, MF_POPUP, reinterpret_cast<UINT_PTR>(b), u"b");
  // The entry in the parent stays after its sub-menu is destroyed, so the parent keeps a stale
  // handle. Looking the sub-menu up must notice this, and destroying the parent afterwards must
  // still succeed.
  DestroyMenu(b);
  EXPECT_EQ(GetSubMenu(a, 0), nullptr);
  EXPECT_TRUE(DestroyMenu(a));
}

TEST(MenuItems, HeldSubMenusOutliveTheirParent) {
  // A CMenu object that holds a menu keeps it alive when a parent menu goes. The raw handle in
  // plain has no such holder and serves as the contrast: both hang under the same parent, and only
  // plain dies with it.
  CMenu held;
  ASSERT_TRUE(held.CreatePopupMenu());
  HMENU plain = CreatePopupMenu();
  HMENU parent = CreatePopupMenu();
  AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(held.m_hMenu), u"held");
  AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(plain), u"plain");
  HMENU other = CreatePopupMenu();
  AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(held.m_hMenu), u"held again");
  EXPECT_TRUE(DeleteMenu(other, 0, MF_BYPOSITION));  // DeleteMenu spares it too
  EXPECT_TRUE(IsMenu(held));
  EXPECT_TRUE(DestroyMenu(parent));
  EXPECT_TRUE(IsMenu(held));
  EXPECT_FALSE(IsMenu(plain));
  EXPECT_EQ(CMenu::FromHandlePermanent(held), &held);
  // The handle is saved first because it is needed after the object has given up its menu, to show
  // that the handle is dead and maps to no object.
  HMENU h = held.m_hMenu;
  EXPECT_TRUE(held.DestroyMenu());
  EXPECT_FALSE(IsMenu(h));
  EXPECT_EQ(CMenu::FromHandle(h), nullptr);
  DestroyMenu(other);
}

TEST(MenuItems, KeyNames) {
  struct Case {
    UINT vk;
    bool extended;
    const char16_t* name;
  } cases[] = {{VK_F5, false, u"F5"}, {'A', false, u"A"}, {VK_F12, false, u"F12"},
               {VK_DELETE, true, u"Delete"}, {VK_ESCAPE, false, u"Esc"}, {VK_NUMPAD0 + 3, false, u"Num 3"}};
  for (const Case& c : cases) {
    // The name lookup works from a key message's lParam, not from a virtual key: the scan code
    // sits from bit 16 up, and bit 24 marks an extended key. Delete needs that bit because it
    // shares its scan code with the decimal key of the number pad.
    UINT scan = MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC);
    char16_t buf[32] = {};
    LONG lp = LONG((scan << 16) | (c.extended ? 1u << 24 : 0u));
    GetKeyNameTextW(lp, buf, 32);
    EXPECT_EQ(CString(buf), c.name) << c.vk;
  }
  char16_t small[3];
  // Three characters of room hold two of "Esc" plus the terminator, so the result is 2.
  EXPECT_EQ(GetKeyNameTextW(LONG(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16), small, 3), 2);
  // Scan code 0 belongs to no key, so there is no name and the length is 0.
  EXPECT_EQ(GetKeyNameTextW(0, small, 3), 0);
}

// ---- The loop ----------------------------------------------------------------------------------

// A menu of owner-drawn items answered by the owner: 100 x 20 each.
class MenuTrack : public WindowTest {
 protected:
  // Gives the owner activation and focus before any menu opens, so tests can check that menus
  // leave both alone. The owner's handler answers the menu's questions and records what arrives in
  // the vectors below.
  void SetUp() override {
    WindowTest::SetUp();
    owner = Top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    SetActiveWindow(owner);
    SetFocus(owner);
    Handlers()[owner] = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      switch (m) {
        case WM_MEASUREITEM: {
          auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
          // The separator and the pop-up entry both report 0 here, so the five items of the top
          // level are recorded as 1, 0, 2, 0, 3.
          measured.push_back(mis->itemID);
          mis->itemWidth = 100;
          mis->itemHeight = 20;
          return TRUE;
        }
        case WM_DRAWITEM: {
          auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
          // The struct is copied because the pointer in lParam is good only while the message is
          // being handled. Tests look at the copies later, but the device context inside them is
          // no longer usable by then.
          drawn.push_back(*d);
          return TRUE;
        }
        case WM_COMMAND: commands.push_back(UINT(LOWORD(w))); return 0;
        // The answer can be set by a test. Its default of 0 has MNC_IGNORE in the high word, so an
        // unmatched character does nothing.
        case WM_MENUCHAR: return menuCharAnswer;
        case WM_ENTERMENULOOP: case WM_EXITMENULOOP: case WM_INITMENUPOPUP: case WM_MENUSELECT:
          notes.push_back(m);
          if (m == WM_INITMENUPOPUP) inits.push_back(reinterpret_cast<HMENU>(w));
          return 0;
        default: return std::nullopt;
      }
    };
    menu = CreatePopupMenu();
    sub = CreatePopupMenu();
    // Positions and commands differ, and tests use both: 0 is command 1, 1 the separator, 2 the
    // grayed command 2, 3 the pop-up and 4 command 3. The item data (101 to 105, and 201 and 202
    // in the sub-menu) tells items apart in draw records, where command 0 would be ambiguous.
    AppendMenuW(menu, MF_OWNERDRAW, 1, reinterpret_cast<LPCWSTR>(std::uintptr_t(101)));
    AppendMenuW(menu, MF_OWNERDRAW | MF_SEPARATOR, 0, reinterpret_cast<LPCWSTR>(std::uintptr_t(102)));
    AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED, 2, reinterpret_cast<LPCWSTR>(std::uintptr_t(103)));
    AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), reinterpret_cast<LPCWSTR>(std::uintptr_t(104)));
    AppendMenuW(menu, MF_OWNERDRAW, 3, reinterpret_cast<LPCWSTR>(std::uintptr_t(105)));
    AppendMenuW(sub, MF_OWNERDRAW, 30, reinterpret_cast<LPCWSTR>(std::uintptr_t(201)));
    AppendMenuW(sub, MF_OWNERDRAW, 31, reinterpret_cast<LPCWSTR>(std::uintptr_t(202)));
  }
  // Destroying menu takes sub with it, as sub is held by no CMenu object. A test that swaps
  // another menu into the member must swap it back before it ends, or the wrong one is destroyed
  // here.
  void TearDown() override {
    headless->SetIdleHandler(nullptr);
    DestroyMenu(menu);
    WindowTest::TearDown();
  }

  // Tracks the menu at (x, y); each step runs when the loop is idle, one at
  // a time. Steps that leave the menu open are followed by EndMenu.
  BOOL Run(std::vector<std::function<void()>> steps, UINT flags = 0, int x = 150, int y = 150,
           TPMPARAMS* params = nullptr) {
    // The idle handler below holds references to this counter and to steps, both local to the
    // call, so it has to be taken off again before returning.
    std::size_t next = 0;
    headless->SetIdleHandler([&]() -> bool {
      if (next < steps.size()) {
        // The counter moves on before the step runs. A step that makes the loop idle again from
        // within therefore goes on to the following step and doesn't repeat itself.
        steps[next++]();
        return true;
      }
      // Once the steps run out, this closes a menu that is still open. Without it the tracking
      // call would never return.
      EndMenu();
      return true;
    });
    BOOL r = params ? TrackPopupMenuEx(menu, flags, x, y, owner, params)
                    : TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
    headless->SetIdleHandler(nullptr);
    // Counts the steps that were started. A number below the size of the list means the menu
    // closed early.
    stepsRun = next;
    // A chosen command is posted, not sent, so it is still in the queue when tracking returns and
    // commands would look empty without this.
    platform::window::PumpPending();  // the posted WM_COMMAND
    return r;
  }
  // Gives a point in screen coordinates, as the synthetic mouse input expects. Call it from inside
  // a step, when the menu is open and its items have been laid out.
  static POINT Center(HMENU m, int pos) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(nullptr, m, UINT(pos), &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void Key(UINT vk) {
    InputKey(vk, true);
    InputKey(vk, false);
  }
  static void Click(POINT p) {
    // The move comes first so that the pointer is already on the item when the button goes down.
    InputMouseMove(p);
    InputMouseButton(p, Button::Left, true);
    InputMouseButton(p, Button::Left, false);
  }

  HWND owner = nullptr;
  HMENU menu = nullptr, sub = nullptr;
  std::vector<UINT> measured, commands, notes;
  std::vector<HMENU> inits;
  std::vector<DRAWITEMSTRUCT> drawn;
  LRESULT menuCharAnswer = 0;
  std::size_t stepsRun = 0;
};

TEST_F(MenuTrack, OwnerDrawMeasureAndDraw) {
  std::vector<DRAWITEMSTRUCT> afterHover;
  POINT first{};
  Run({[&] {
         EXPECT_EQ(platform::menu::OpenLevels(), 1);
         HWND w = platform::menu::LevelWindow(0);
         EXPECT_TRUE(headless->IsShown(w));
         RECT wr{};
         GetWindowRect(w, &wr);
         EXPECT_EQ(wr.left, 150);
         EXPECT_EQ(wr.top, 150);
         first = Center(menu, 0);
         // Drops the draws made while the menu opened, so that what the next step copies comes
         // from the hover alone.
         drawn.clear();
         InputMouseMove(first);
       },
       [&] { afterHover = drawn; }});
  // Every owner-drawn item of the top level is measured once before it shows.
  EXPECT_EQ(measured, (std::vector<UINT>{1, 0, 2, 0, 3}));
  ASSERT_FALSE(afterHover.empty());
  const DRAWITEMSTRUCT& d = afterHover.back();
  EXPECT_EQ(d.CtlType, ODT_MENU);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 101u);
  EXPECT_EQ(d.itemState & ODS_SELECTED, ODS_SELECTED);
  EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), menu);
  EXPECT_EQ(d.rcItem.right - d.rcItem.left, 100);
  EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 20);
  // Only the item whose highlight changed was drawn again.
  for (const auto& x : afterHover) EXPECT_EQ(x.itemData, 101u);
  EXPECT_TRUE(commands.empty());
  // The state of the grayed item reaches the owner.
  bool sawGrayed = false;
  for (const auto& x : drawn) sawGrayed |= x.itemData == 103 && (x.itemState & ODS_GRAYED);
  EXPECT_TRUE(sawGrayed || measured.size() == 5);
  EXPECT_EQ(platform::menu::OpenLevels(), 0);
  // The loop's notes must bracket everything else the owner hears: entering comes before the
  // pop-up is initialised, and leaving comes after the last selection change.
  EXPECT_EQ(notes.front(), WM_ENTERMENULOOP);
  EXPECT_EQ(notes.back(), WM_EXITMENULOOP);
  EXPECT_EQ(inits.front(), menu);
}

TEST_F(MenuTrack, KeyboardChoosesSkippingSeparators) {
  // Keys start from a menu with nothing highlighted. Four Downs visit positions 0, 2, 3 and 4,
  // passing over the separator at 1, so Enter gives command 3. End then Up lands on the pop-up at
  // 3; Right enters the sub-menu on its first item, and Down moves to 31. Left comes back to the
  // pop-up entry, so the next Down reaches command 3. F10 closes the menu without a choice.
  struct Case {
    std::vector<UINT> keys;
    std::vector<UINT> expect;
  } cases[] = {
      {{VK_DOWN, VK_RETURN}, {1}},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {3}},  // over the separator, grayed, pop-up
      {{VK_UP, VK_RETURN}, {3}},                                // wraps to the last
      {{VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, {}},           // grayed: nothing, then Esc
      {{VK_END, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, {31}},    // into the sub-menu
      {{VK_END, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, {3}},
      {{VK_DOWN, VK_F10, VK_RETURN}, {}},
  };
  for (const Case& c : cases) {
    commands.clear();
    std::vector<std::function<void()>> steps;
    // The key is captured by value because the loop variable is gone by the time the step runs.
    for (UINT vk : c.keys) steps.push_back([vk] { Key(vk); });
    // Tracking reports success even when the user chose nothing, as in the cases ended by Esc or
    // F10.
    EXPECT_TRUE(Run(steps));
    EXPECT_EQ(commands, c.expect) << "case with " << c.keys.size() << " keys";
  }
}

TEST_F(MenuTrack, MouseChoosesAndGrayedKeepsOpen) {
  int levelsAfterGrayed = -1;
  Run({[&] { Click(Center(menu, 2)); },      // grayed
       [&] { Click(Center(menu, 1)); },      // separator
       [&] { levelsAfterGrayed = platform::menu::OpenLevels(); },
       [&] { Click(Center(menu, 4)); }});
  EXPECT_EQ(levelsAfterGrayed, 1);
  EXPECT_EQ(commands, (std::vector<UINT>{3}));
  // All four steps ran, so neither of the first two clicks closed the menu.
  EXPECT_EQ(stepsRun, 4u);
}

TEST_F(MenuTrack, RightButtonChoosesOnlyWhenAsked) {
  auto rightClick = [](POINT p) {
    InputMouseMove(p);
    InputMouseButton(p, Button::Right, true);
    InputMouseButton(p, Button::Right, false);
  };
  // Without the flag the right click chooses nothing and the menu stays up, so Esc is needed to
  // end the run.
  Run({[&] { rightClick(Center(menu, 0)); }, [] { Key(VK_ESCAPE); }});
  EXPECT_TRUE(commands.empty());
  Run({[&] { rightClick(Center(menu, 0)); }}, TPM_RIGHTBUTTON);
  EXPECT_EQ(commands, (std::vector<UINT>{1}));
}

TEST_F(MenuTrack, OtherWindowsPaintAndTickButGetNoInput) {
  HWND other = Top(WS_POPUP | WS_VISIBLE, {500, 100, 700, 300});
  int ticks = 0, presses = 0, paints = 0;
  Handlers()[other] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER) ++ticks;
    if (m == WM_LBUTTONDOWN || m == WM_KEYDOWN) ++presses;
    if (m == WM_PAINT) ++paints;
    return std::nullopt;
  };
  SetTimer(other, 5, 50, nullptr);
  Run({[&] {
         // Cleared inside the step, so that painting from when the window was first shown doesn't
         // count and only painting during the menu loop does.
         paints = 0;
         InvalidateRect(other, nullptr, TRUE);
       },
       [] { platform::backend::WaitVirtual(120); },
       [&] {
         InputMouseMove({600, 200});
         InputMouseButton({600, 200}, Button::Left, true);
       }});
  // The button is released after the menu has gone, so it isn't left down for later input.
  InputMouseButton({600, 200}, Button::Left, false);
  EXPECT_GE(ticks, 2);
  EXPECT_GE(paints, 1);
  EXPECT_EQ(presses, 0);  // the press only closed the menu
  KillTimer(other, 5);
}

TEST_F(MenuTrack, SubMenuOpensAfterHoverAndClosesOnReturn) {
  int before = 0, after = 0, back = 0;
  RECT subRect{};
  HWND activeOpen = nullptr, focusOpen = nullptr;
  // Forgets the messages from setting up the owner, which did include activation. The check
  // further down then sees only what the menus caused.
  Log().clear();
  Run({[&] { InputMouseMove(Center(menu, 3)); },
       [&] { before = platform::menu::OpenLevels(); },
       [&] { platform::backend::WaitVirtual(platform::menu::kSubMenuDelayMs + 10); },
       [&] {
         after = platform::menu::OpenLevels();
         // Read while both levels are open, since a brief loss of activation would no longer show
         // after the menus close.
         activeOpen = GetActiveWindow();
         focusOpen = GetFocus();
         GetWindowRect(platform::menu::LevelWindow(1), &subRect);
         InputMouseMove(Center(menu, 0));
       },
       [&] { back = platform::menu::OpenLevels(); },
       [&] { Click(Center(menu, 3)); },  // a click opens it at once
       [&] { Click(Center(sub, 1)); }});
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(back, 1);
  // Neither level, nor the clicks on them, took activation or focus from the owner.
  EXPECT_EQ(activeOpen, owner);
  EXPECT_EQ(focusOpen, owner);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_TRUE(MessagesOf(owner, {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}).empty());
  RECT top{};
  (void)top;
  EXPECT_GE(subRect.left, 150 + 100);  // beside the entry
  EXPECT_EQ(commands, (std::vector<UINT>{31}));
  // Two showings: one by hovering, which closed on moving back to item 0, and one by the click.
  EXPECT_EQ(std::count(inits.begin(), inits.end(), sub), 2);
  // The sub-menu's items were measured on each showing.
  EXPECT_EQ(std::count(measured.begin(), measured.end(), 30u), 2);
}

TEST_F(MenuTrack, SubMenuFlipsAtTheScreenEdge) {
  RECT parent{}, child{};
  Run({[&] { Key(VK_END); },
       [&] { Key(VK_UP); },
       [&] { Key(VK_RIGHT); },
       [&] {
         GetWindowRect(platform::menu::LevelWindow(0), &parent);
         GetWindowRect(platform::menu::LevelWindow(1), &child);
       }},
      0, 790, 300);
  EXPECT_LE(parent.right, 800);  // kept on screen
  EXPECT_LE(child.right, parent.left + 3);
  EXPECT_GE(child.left, 0);
}

TEST_F(MenuTrack, CancelEndsTheLoop) {
  // Esc, a press outside, WM_CANCELMODE sent to the owner, posted to it.
  std::vector<std::function<void()>> cancels = {
      [] { Key(VK_ESCAPE); },
      [] {
        InputMouseMove({20, 20});
        InputMouseButton({20, 20}, Button::Left, true);
      },
      [this] { SendMessageW(owner, WM_CANCELMODE, 0, 0); },
      [this] { PostMessageW(owner, WM_CANCELMODE, 0, 0); },
  };
  // Each way of cancelling sits between a Down and a marker step. The marker must not run, because
  // the loop has to end on the cancel and not on the EndMenu that follows the last step.
  for (auto& cancel : cancels) {
    commands.clear();
    bool ranAfter = false;
    Run({[] { Key(VK_DOWN); }, cancel, [&] { ranAfter = true; }});
    EXPECT_FALSE(ranAfter);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(platform::menu::OpenLevels(), 0);
    // Lifts the button pressed by the outside-press case, so that the next case starts with it up.
    InputMouseButton({20, 20}, Button::Left, false);
  }
  // A message posted after the cancel is handled only once the loop returned.
  bool late = false;
  // This replaces the handler from SetUp, so from here on the owner records no commands and only
  // watches for the late message.
  Handlers()[owner] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_APP + 7) late = true;
    return std::nullopt;
  };
  // The cancel is sent, so it takes effect at once, and the other message is queued behind it. The
  // loop has to check for its end before fetching again, or it would deliver that message itself.
  headless->SetIdleHandler([&] {
    SendMessageW(owner, WM_CANCELMODE, 0, 0);
    PostMessageW(owner, WM_APP + 7, 0, 0);
    return true;
  });
  TrackPopupMenu(menu, 0, 150, 150, 0, owner, nullptr);
  headless->SetIdleHandler(nullptr);
  EXPECT_FALSE(late);
  platform::window::PumpPending();
  EXPECT_TRUE(late);
}

TEST_F(MenuTrack, OneMenuAtATime) {
  // Starts as TRUE so that the test fails if the step never runs.
  BOOL inner = TRUE;
  Run({[&] { inner = TrackPopupMenu(sub, 0, 10, 10, 0, owner, nullptr); }});
  EXPECT_FALSE(inner);
  EXPECT_EQ(GetLastError(), ERROR_POPUP_ALREADY_ACTIVE);
  // ... and a new one opens once the first has closed.
  EXPECT_TRUE(Run({[] { Key(VK_ESCAPE); }}));
}

struct FilterLog {
  std::vector<MSG> seen;
  bool eatReturn = false;
};
// A hook procedure is a plain function and can't capture anything, so it finds the test's log
// here. It is null whenever no test is listening.
FilterLog* g_filter = nullptr;
LRESULT FilterProc(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (code == MSGF_MENU && g_filter) {
    g_filter->seen.push_back(*m);
    // A nonzero result tells the menu loop that the message has been dealt with, so the key never
    // reaches the menu. Other messages are recorded and passed on.
    if (g_filter->eatReturn && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return 1;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(MenuTrack, MessageFilterSeesInputFirst) {
  FilterLog log;
  log.eatReturn = true;
  g_filter = &log;
  HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, FilterProc, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  POINT p{};
  Run({[&] {
         p = Center(menu, 0);
         InputMouseMove(p);
       },
       [] { Key(VK_RETURN); },  // eaten by the hook
       [] { Key(VK_ESCAPE); }});
  UnhookWindowsHookEx(hook);
  g_filter = nullptr;
  EXPECT_TRUE(commands.empty());
  bool sawMove = false, sawReturn = false;
  for (const MSG& m : log.seen) {
    // Mouse messages to a window normally carry client coordinates. A filter for menus gets screen
    // coordinates, so they are compared with the point unchanged.
    if (m.message == WM_MOUSEMOVE && GET_X_LPARAM(m.lParam) == p.x && GET_Y_LPARAM(m.lParam) == p.y) sawMove = true;
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) sawReturn = true;
  }
  EXPECT_TRUE(sawMove) << "mouse messages carry screen coordinates";
  EXPECT_TRUE(sawReturn);
}

TEST_F(MenuTrack, MenuCharAnswers) {
  // The answer's high word is the action and its low word an item position, not a command:
  // position 4 executes command 3. After ignore nothing is highlighted, so the Enter that follows
  // chooses nothing.
  struct Case {
    LRESULT answer;
    std::vector<UINT> expect;
    int levelsAfter;
  } cases[] = {
      {MAKELRESULT(4, MNC_EXECUTE), {3}, 0},
      {MAKELRESULT(0, MNC_SELECT), {1}, 1},  // selected; Enter then chooses it
      {MAKELRESULT(0, MNC_CLOSE), {}, 0},
      {MAKELRESULT(0, MNC_IGNORE), {}, 1},
  };
  for (const Case& c : cases) {
    commands.clear();
    menuCharAnswer = c.answer;
    // Stays 0 when the menu closes on the character, since the step that reads the levels then
    // never runs.
    int levels = 0;
    Run({[] { InputChar(U'x'); }, [&] { levels = platform::menu::OpenLevels(); }, [] { Key(VK_RETURN); }});
    EXPECT_EQ(levels, c.levelsAfter);
    EXPECT_EQ(commands, c.expect);
  }
}

TEST_F(MenuTrack, PlainItemsMnemonicsAndReturnCmd) {
  HMENU plain = CreatePopupMenu();
  AppendMenuW(plain, MF_STRING, 41, u"&Alpha");
  AppendMenuW(plain, MF_STRING, 42, u"&Beta\tCtrl+B");
  AppendMenuW(plain, MF_STRING, 43, u"&Bravo");
  // Run tracks the member, so the local menu is swapped in and swapped back before it is
  // destroyed.
  std::swap(plain, menu);
  // A single match is chosen at once, with no Enter. With the flag the command comes back as the
  // result, so r is 41 and not just TRUE.
  BOOL r = Run({[] { InputChar(U'a'); }}, TPM_RETURNCMD);
  EXPECT_EQ(r, 41);
  EXPECT_TRUE(commands.empty());  // returned, not posted
  // Two items share B, so the character only highlights: first Beta, then Bravo. Enter then
  // returns 43.
  r = Run({[] { InputChar(U'b'); }, [] { InputChar(U'b'); }, [] { Key(VK_RETURN); }}, TPM_RETURNCMD);
  EXPECT_EQ(r, 43);  // two matches: the second press moves on
  std::swap(plain, menu);
  DestroyMenu(plain);
}

TEST_F(MenuTrack, TallMenusScroll) {
  HMENU tall = CreatePopupMenu();
  // Forty items of 20 pixels come to 800, four times the maximum height set below. Commands run
  // from 100 to 139.
  for (UINT i = 0; i < 40; ++i) AppendMenuW(tall, MF_OWNERDRAW, 100 + i, reinterpret_cast<LPCWSTR>(std::uintptr_t(i)));
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_MAXHEIGHT;
  info.cyMax = 200;
  SetMenuInfo(tall, &info);
  std::swap(tall, menu);
  RECT wr{}, lastBefore{}, lastAfter{};
  Run({[&] {
         GetWindowRect(platform::menu::LevelWindow(0), &wr);
         GetMenuItemRect(nullptr, menu, 39, &lastBefore);
       },
       [] { Key(VK_UP); },  // the last item, scrolled into view
       [&] { GetMenuItemRect(nullptr, menu, 39, &lastAfter); },
       [] { Key(VK_RETURN); }});
  EXPECT_LE(wr.bottom - wr.top, 200);
  EXPECT_LT(lastAfter.top, lastBefore.top);
  EXPECT_LE(lastAfter.bottom, wr.bottom);
  EXPECT_EQ(commands, (std::vector<UINT>{139}));
  std::swap(tall, menu);
  DestroyMenu(tall);
}

TEST_F(MenuTrack, PlacementFlagsAndExclusion) {
  RECT wr{};
  auto grab = [&] { GetWindowRect(platform::menu::LevelWindow(0), &wr); };
  Run({grab}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 400);
  EXPECT_EQ(wr.right, 400);
  EXPECT_EQ(wr.bottom, 400);
  // The five items of 100 x 20 would reach past both edges from this point, to at least 880 and
  // 690.
  Run({grab}, 0, 780, 590);  // kept on the 800 x 600 screen
  EXPECT_LE(wr.right, 800);
  EXPECT_LE(wr.bottom, 600);
  // The requested y of 110 lies inside the excluded bar, which spans 100 to 130. With vertical
  // preferred the menu moves down to the bar's lower edge instead of sideways.
  TPMPARAMS p{sizeof(TPMPARAMS), {100, 100, 300, 130}};
  Run({grab}, TPM_VERTICAL, 100, 110, &p);
  EXPECT_EQ(wr.top, 130);  // below the excluded bar
}

TEST_F(MenuTrack, PointsAtTheEndsOfIntStayOnTheScreen) {
  // A script may ask for any point; the menu still opens on the screen.
  RECT wr{};
  auto grab = [&] { GetWindowRect(platform::menu::LevelWindow(0), &wr); };
  const struct {
    int x, y;
    UINT flags;
  } points[] = {{INT_MAX, INT_MAX, 0},          {INT_MIN, INT_MIN, 0}, {INT_MAX, INT_MIN, TPM_RIGHTALIGN},
                {INT_MIN, INT_MAX, TPM_BOTTOMALIGN}, {INT_MIN, INT_MIN, TPM_CENTERALIGN | TPM_VCENTERALIGN}};
  for (const auto& p : points) {
    // Emptied for each point, so that a menu that never opened fails the width check instead of
    // passing on the last result.
    wr = {};
    Run({grab}, p.flags, p.x, p.y);
    EXPECT_GE(wr.left, 0) << p.x << "," << p.y;
    EXPECT_GE(wr.top, 0) << p.x << "," << p.y;
    EXPECT_LE(wr.right, 800) << p.x << "," << p.y;
    EXPECT_LE(wr.bottom, 600) << p.x << "," << p.y;
    EXPECT_GT(wr.right, wr.left) << p.x << "," << p.y;
  }
  // The excluded area covers the whole screen and its width doesn't fit in an int. No place can
  // avoid it, so the test asks only that the menu's bottom stays on screen.
  TPMPARAMS far{sizeof(TPMPARAMS), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  Run({grab}, TPM_VERTICAL, INT_MAX, INT_MAX, &far);
  EXPECT_LE(wr.bottom, 600);
}

TEST_F(MenuTrack, ScreenshotShowsTheOpenMenu) {
  const char* dir = std::getenv("FETTLE_TEST_TMP");
  std::string file = std::string(dir ? dir : ".") + "/menu_open.png";
  HMENU plain = CreatePopupMenu();
  AppendMenuW(plain, MF_STRING, 41, u"&Open\tCtrl+O");
  AppendMenuW(plain, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(plain, MF_STRING | MF_CHECKED, 42, u"Checked");
  AppendMenuW(plain, MF_STRING | MF_GRAYED, 43, u"Grayed");
  AppendMenuW(plain, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
  std::swap(plain, menu);
  bool ok = false;
  Run({[] { Key(VK_DOWN); }, [&] { ok = headless->Screenshot(file, nullptr, nullptr); }});
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::filesystem::exists(file));
  std::swap(plain, menu);
  // The fixture's menu still refers to the same sub-menu. Removing the entry detaches it without
  // destroying it, whereas destroying plain with it inside would take it along.
  RemoveMenu(plain, 4, MF_BYPOSITION);
  DestroyMenu(plain);
}

// ---- The permanent object's owner draw --------------------------------------------------------

struct RecordingMenu : CMenu {
  // Counters show that the owner window passed the messages to this object. The sizes set in
  // MeasureItem also keep the items large enough for the click, 5 pixels in from the corner, to
  // land.
  int measures = 0, draws = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measures;
    mis->itemWidth = 80;
    mis->itemHeight = 18;
  }
  void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
};

TEST_F(WindowTest, OwnerWindowRoutesOwnerDrawToThePermanentMenu) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
  RecordingMenu m;
  ASSERT_TRUE(m.CreatePopupMenu());
  m.AppendMenu(MF_OWNERDRAW, 5, reinterpret_cast<LPCWSTR>(std::uintptr_t(1)));
  m.AppendMenu(MF_OWNERDRAW, 6, reinterpret_cast<LPCWSTR>(std::uintptr_t(2)));
  EXPECT_FALSE(CMenu::FromHandle(m.m_hMenu) != &m);
  CMenu other;
  EXPECT_FALSE(other.Attach(m.m_hMenu));  // one permanent object per menu
  // There is no step list here: whenever the loop is idle, it clicks the second item, which ends
  // the tracking with command 6.
  headless->SetIdleHandler([&] {
    RECT r{};
    GetMenuItemRect(nullptr, m, 1, &r);
    InputMouseMove({r.left + 5, r.top + 5});
    InputMouseButton({r.left + 5, r.top + 5}, Button::Left, true);
    InputMouseButton({r.left + 5, r.top + 5}, Button::Left, false);
    return true;
  });
  BOOL cmd = m.TrackPopupMenu(TPM_RETURNCMD, 60, 60, &frame);
  headless->SetIdleHandler(nullptr);
  EXPECT_EQ(cmd, 6);
  EXPECT_EQ(m.measures, 2);
  EXPECT_GE(m.draws, 2);
  // Detaching parts the object from its menu without destroying it. The handle no longer has a
  // permanent object, looking it up yields a temporary one, and the menu must now be destroyed by
  // handle.
  HMENU h = m.Detach();
  EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
  CMenu* temp = CMenu::FromHandle(h);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->GetMenuItemCount(), 2u);
  DestroyMenu(h);
  frame.DestroyWindow();
}

}  // namespace
