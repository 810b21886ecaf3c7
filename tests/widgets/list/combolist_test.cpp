// The in-cell drop list on the headless screen, driven through a message
// loop that pre-translates as the program's does: its size on the first
// show, keys and their targets (End clamped to the last item), prefix
// search, the hover timer, clicks, the scroll bar, lost focus, and the
// registered messages its owner hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "tests/support/widget_fixture.h"
#include "widgets/list/combolist.h"

namespace {

const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600});

// Stands for the owner list: keeps the names of the messages it hears.
class Owner : public CWnd {
 public:
  std::vector<std::string> heard;
  // Run when a message arrives (an owner that reacts at once).
  std::function<void(const std::string&)> react;

  static const platform::mfc::MessageMap& GetThisMessageMap() {
    using namespace platform::mfc;
    static const MessageMap map(&CWnd::GetThisMessageMap, {
        RegisteredMessage(XComboListVkReturnMessage(), &Owner::OnReturn),
        RegisteredMessage(XComboListVkEscapeMessage(), &Owner::OnEscape),
        RegisteredMessage(XComboListKeyDownMessage(), &Owner::OnKeyDown),
        RegisteredMessage(XComboListLButtonUpMessage(), &Owner::OnButtonUp),
    });
    return map;
  }
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  LRESULT Hear(const char* what, WPARAM wp, LPARAM lp) {
    heard.push_back(wp || lp ? std::string(what) + "(args)" : what);
    if (react) react(what);
    return 0;
  }
  LRESULT OnReturn(WPARAM wp, LPARAM lp) { return Hear("return", wp, lp); }
  LRESULT OnEscape(WPARAM wp, LPARAM lp) { return Hear("escape", wp, lp); }
  LRESULT OnKeyDown(WPARAM wp, LPARAM lp) { return Hear("keydown", wp, lp); }
  LRESULT OnButtonUp(WPARAM wp, LPARAM lp) { return Hear("buttonup", wp, lp); }
};

const char16_t* const kItems[] = {u"apple", u"banana", u"blueberry", u"cherry", u"date",
                                  u"elder", u"fig", u"grape", u"kiwi", u"lemon"};
constexpr int kCount = 10;

class ComboList : public fettle::test::WidgetTest {
 protected:
  ComboList() : WidgetTest({400, 300}) {}
  void SetUp() override {
    WidgetTest::SetUp();
    Build();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 30), win, 5));
    owner.SetFocus();
    Loop();
  }
  void TearDown() override {
    drop.reset();
    if (owner.m_hWnd) owner.DestroyWindow();
    WidgetTest::TearDown();
  }
  // Made, filled and shown as the engine does, under the owner.
  CXComboList* Open(int rows = 4, int selection = 0) {
    drop = std::make_unique<CXComboList>(&owner);
    CRect r(10, 30, 160, 30 + rows * drop->GetDropRowHeight());
    win->ClientToScreen(&r);
    if (!drop->CreatePopup(r, win)) return nullptr;
    for (const char16_t* s : kItems) drop->listBox.AddString(s);
    drop->listBox.SetCurSel(selection);
    drop->visibleRows = rows;
    drop->ShowDropList(0);
    Loop();
    owner.heard.clear();
    return drop.get();
  }
  // The program's loop: pre-translation first, then translation (WM_CHAR) and dispatch.
  static void Loop() {
    for (int round = 0; round < 8; ++round) {
      MSG m;
      bool any = false;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
      }
      if (platform::window::PumpPending() == 0 && !any) break;
    }
  }
  // A key as a desktop gives it: letters also come as their character.
  static void Key(UINT vk) {
    platform::window::InputKey(vk, true);
    if (vk >= 'A' && vk <= 'Z') platform::window::InputChar(char32_t(vk - 'A' + 'a'));
    Loop();
    platform::window::InputKey(vk, false);
    Loop();
  }
  static void Button(POINT screen, bool down) {
    platform::window::InputMouseMove(screen);
    platform::window::InputMouseButton(screen, platform::window::Button::Left, down);
    Loop();
  }
  static platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }
  // The screen point in the middle of list row `row` (the list is one pixel down).
  POINT RowPoint(int row) {
    POINT p{20, drop->GetDropRowHeight() * row + drop->GetDropRowHeight() / 2};
    drop->listBox.ClientToScreen(&p);
    return p;
  }
  int Sel() const { return drop->GetDropSelection(); }
  int ScrollPos() const { return drop->scrollBar.GetScrollPos(); }

  Owner owner;
  std::unique_ptr<CXComboList> drop;
};

TEST_F(ComboList, WithoutAWindow) {
  CXComboList list(&owner);
  EXPECT_EQ(list.owner, nullptr) << "a plain window owner is no list engine";
  EXPECT_EQ(list.GetDropRowHeight(), 13);
  EXPECT_EQ(list.GetDropSelection(), LB_ERR);
  list.ShowDropList(0);
  list.SetDropFont(nullptr);
  EXPECT_TRUE(list.firstShowPending) << "nothing happens without the list box";
  EXPECT_EQ(list.visibleRows, 4);
  EXPECT_EQ(list.killFocusCount, 0);
}

TEST_F(ComboList, FirstShowSizesLaterShowsOnlyFocus) {
  ASSERT_TRUE(Open(4, 5));
  const int h = drop->GetDropRowHeight();
  CRect wr, lr, cr;
  drop->GetWindowRect(&wr);
  EXPECT_EQ(wr.Height(), 4 * h + 5);
  EXPECT_EQ(wr.Width(), 150) << "the width is kept";
  drop->listBox.GetWindowRect(&lr);
  drop->ScreenToClient(&lr);
  drop->GetClientRect(&cr);
  EXPECT_EQ(lr.top, 1);
  EXPECT_EQ(lr.left, 0);
  EXPECT_EQ(lr.right, cr.right) << "a scroll bar of width 0 takes nothing";
  EXPECT_EQ(::GetFocus(), drop->listBox.m_hWnd);
  EXPECT_FALSE(drop->firstShowPending);
  EXPECT_EQ(drop->listBox.GetTopIndex(), 4) << "the row above the selection on top";
  int lo = -1, hi = -1;
  drop->scrollBar.GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, kCount);
  EXPECT_EQ(ScrollPos(), 5);
  EXPECT_EQ(drop->GetExStyle() & WS_EX_NOACTIVATE, DWORD(WS_EX_NOACTIVATE));
  EXPECT_EQ(drop->GetStyle() & (WS_POPUP | WS_BORDER), DWORD(WS_POPUP | WS_BORDER));

  drop->SetWindowPos(HWND(nullptr), 0, 0, 150, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  owner.SetFocus();
  drop->ShowDropList(0);
  drop->GetWindowRect(&wr);
  EXPECT_EQ(wr.Height(), 30) << "only the first show sizes";
  EXPECT_EQ(::GetFocus(), drop->listBox.m_hWnd);
}

TEST_F(ComboList, RowCountsFromOutsideAreBounded) {
  for (int rows : {0, -5, 1 << 28}) {
    ASSERT_TRUE(Open(4));
    drop->firstShowPending = true;
    drop->visibleRows = rows;
    drop->ShowDropList(0);
    CRect wr;
    drop->GetWindowRect(&wr);
    EXPECT_GE(wr.Height(), drop->GetDropRowHeight() + 5) << rows;
    EXPECT_LE(wr.Height(), 8192 + 5) << rows;
  }
}

TEST_F(ComboList, KeysMoveTheSelectionAndTellTheOwner) {
  // The scroll bar takes the target too, as far as its range and page let
  // it go (10 items, a page of 4: at most 7).
  constexpr int kLastScroll = kCount - 4 + 1;
  struct Case {
    const char* what;
    int from;
    UINT vk;
    int selection;      // the list box's afterwards
    const char* heard;  // "" none
  } cases[] = {
      {"down", 0, VK_DOWN, 1, "keydown"},
      {"up", 3, VK_UP, 2, "keydown"},
      {"up at the top", 0, VK_UP, 0, "keydown"},
      {"page down", 0, VK_NEXT, 3, "keydown"},
      {"page up", 7, VK_PRIOR, 4, "keydown"},
      {"page up near the top", 1, VK_PRIOR, 0, "keydown"},
      {"home", 6, VK_HOME, 0, "keydown"},
      {"end: the last item, not one past it", 2, VK_END, kCount - 1, "keydown"},
      {"down at the end", kCount - 1, VK_DOWN, kCount - 1, "keydown"},
      {"a letter: the next item beginning with it", 0, 'B', 1, "keydown"},
      {"the same letter again", 1, 'B', 2, "keydown"},
      {"a letter wraps to the first match", 2, 'B', 1, "keydown"},
      {"a letter no item begins with", 3, 'Z', 3, ""},
      {"another key", 3, VK_F5, 3, ""},
      {"enter", 4, VK_RETURN, 4, "return"},
      {"escape", 4, VK_ESCAPE, 4, "escape"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(4, c.from));
    drop->scrollBar.SetScrollPos(c.from);
    Key(c.vk);
    EXPECT_EQ(Sel(), c.selection) << c.what;
    EXPECT_EQ(ScrollPos(), std::min(c.selection, kLastScroll)) << c.what;
    const std::string heard = owner.heard.empty() ? "" : owner.heard.front();
    EXPECT_EQ(heard, c.heard) << c.what;
    EXPECT_LE(owner.heard.size(), 1u) << c.what;
  }
  // With a page of one row the bar could go one past the last item; End stops at it.
  ASSERT_TRUE(Open(1, 2));
  Key(VK_END);
  EXPECT_EQ(Sel(), kCount - 1);
  EXPECT_EQ(ScrollPos(), kCount - 1);
}

TEST_F(ComboList, HoverFollowsAfterTheTimer) {
  ASSERT_TRUE(Open(4, 0));
  Screen()->MouseMove(RowPoint(2));
  Loop();
  EXPECT_EQ(Sel(), 0) << "not before the timer";
  Screen()->AdvanceClock(CXComboList::kFollowMs);
  Loop();
  EXPECT_EQ(Sel(), 2);
  // Outside the list the selection stays.
  POINT out = RowPoint(0);
  out.y -= 40;
  Screen()->MouseMove(out);
  Screen()->AdvanceClock(CXComboList::kFollowMs);
  Loop();
  EXPECT_EQ(Sel(), 2);
  EXPECT_TRUE(owner.heard.empty()) << "hovering tells the owner nothing";
}

TEST_F(ComboList, AClickSelectsAndTellsTheOwner) {
  ASSERT_TRUE(Open(4, 0));
  Button(RowPoint(3), true);
  EXPECT_EQ(Sel(), 3);
  EXPECT_TRUE(owner.heard.empty());
  Button(RowPoint(3), false);
  ASSERT_EQ(owner.heard.size(), 1u);
  EXPECT_EQ(owner.heard[0], "buttonup") << "with wParam and lParam 0";

  // A press on the pop-up itself (its top pixel row, above the list).
  owner.heard.clear();
  drop->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 0));
  ASSERT_EQ(owner.heard.size(), 1u);
  EXPECT_EQ(owner.heard[0], "buttonup");
}

TEST_F(ComboList, TheThirdLossOfFocusCancels) {
  // Opening counts as the first loss: the shown pop-up held the focus until
  // the list box took it.
  ASSERT_TRUE(Open());
  EXPECT_EQ(drop->killFocusCount, 1);
  EXPECT_TRUE(owner.heard.empty());
  for (int losses = 2; losses <= 4; ++losses) {
    drop->SetFocus();
    owner.SetFocus();
    Loop();
    EXPECT_EQ(drop->killFocusCount, losses);
    EXPECT_EQ(owner.heard.size(), losses < 3 ? 0u : std::size_t(losses - 2)) << losses;
  }
  EXPECT_EQ(owner.heard.back(), "escape");
}

TEST_F(ComboList, TheScrollBarFollowsForwardedScrolls) {
  ASSERT_TRUE(Open(4, 0));
  struct Case {
    UINT code, pos;
    int expected;
  } cases[] = {
      {SB_LINEDOWN, 0, 1}, {SB_LINEDOWN, 0, 2}, {SB_PAGEDOWN, 0, 6}, {SB_LINEUP, 0, 5},
      {SB_ENDSCROLL, 0, 5}, {SB_PAGEUP, 0, 1},  {SB_PAGEUP, 0, 0},   {SB_THUMBTRACK, 3, 3},
      {SB_THUMBPOSITION, 2, 2}, {SB_TOP, 0, 0}, {SB_LINEUP, 0, 0},
  };
  for (const Case& c : cases) {
    drop->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(drop->scrollBar.m_hWnd));
    EXPECT_EQ(ScrollPos(), c.expected) << c.code;
  }
  const int top = drop->listBox.GetTopIndex();
  drop->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(drop->scrollBar.m_hWnd));
  EXPECT_EQ(drop->listBox.GetTopIndex(), top + 1) << "the list box scrolls too";
  drop->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(drop->scrollBar.m_hWnd));
  EXPECT_GT(ScrollPos(), 5);
}

TEST_F(ComboList, AnOwnerThatClosesTheListAtOnce) {
  // The engine may destroy the list from its handler; nothing of it is
  // touched afterwards.
  ASSERT_TRUE(Open());
  owner.react = [this](const std::string&) { drop.reset(); };
  Key(VK_DOWN);
  EXPECT_EQ(drop, nullptr);
  ASSERT_TRUE(Open());
  owner.react = [this](const std::string&) { drop.reset(); };
  Key(VK_RETURN);
  EXPECT_EQ(drop, nullptr);
  owner.react = nullptr;
}

TEST_F(ComboList, DestroyStopsTheTimerAndTheList) {
  ASSERT_TRUE(Open());
  HWND list = drop->listBox.m_hWnd;
  drop->DestroyWindow();
  EXPECT_FALSE(::IsWindow(list));
  EXPECT_EQ(drop->listBox.m_hWnd, nullptr);
  Screen()->AdvanceClock(200);
  Loop();
}

TEST_F(ComboList, Screenshot) {
  ASSERT_TRUE(Open(5, 2));
  Repaint(drop.get());
  Loop();
  const std::string png = testing::TempDir() + "list_combolist.png";
  ASSERT_TRUE(Screen()->Screenshot(png, nullptr, nullptr));
  std::printf("drop list screenshot: %s\n", png.c_str());
}

}  // namespace
