// The tooltip control: the hover delay on the virtual clock, tools on
// rectangles, activation, text updates, maximum width, TTM_UPDATE, the
// always-tip style and tracking tips.
#include "platform/controls/tooltip/tooltip.h"

#include "platform/backend/headless/headless.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Shared setup for the tests below. SetUp makes top, the active pop-up, and area, the child whose
// client coordinates the tools use; the test then makes tip with MakeTip. Injected mouse input
// reaches area, whose handler relays it to tip, and Wait moves the virtual clock on so the hover
// delay can run out without real time passing. A hover test therefore runs MakeTip, Add, MoveTo,
// Wait and then Shown.
class TooltipTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    SetActiveWindow(top);
    area = Child(top, {50, 50, 250, 150});
    // The tools are added without TTF_SUBCLASS, so the tip learns of mouse messages in area only
    // through TTM_RELAYEVENT. The null check lets a test move the pointer before it has made a
    // tip.
    Handlers()[area] = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (tip && m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
        MSG msg{h, m, w, l, 0, {}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
      }
      return std::nullopt;
    };
  }
  HWND MakeTip(DWORD style = 0) {
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, 0, 0, 0, 0, area, nullptr,
                          nullptr, nullptr);
    return tip;
  }
  // A tool is identified by hwnd and uId together; the rectangle is in area's client coordinates.
  // The text is passed as a bare pointer, so it must stay valid while the record is in use, and
  // TTM_GETTOOLINFOW writes through it, which needs a writable buffer.
  TOOLINFOW Info(UINT_PTR id, RECT r = {0, 0, 100, 50}, LPCWSTR text = u"Left half", UINT flags = 0) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = area;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = const_cast<LPWSTR>(text);
    return ti;
  }
  // The assertion returns from Add alone, so after a failed add the calling test still runs on.
  void Add(TOOLINFOW ti) { ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti))); }
  // Takes client coordinates of area and injects screen ones: (20, 20) becomes (70, 70), since
  // area starts at (50, 50) in a frameless window at the origin.
  void MoveTo(int x, int y) {
    POINT p{x, y};
    ClientToScreen(area, &p);
    headless->MouseMove(p);
  }
  void Wait(int ms) { platform::backend::WaitVirtual(std::uint64_t(ms)); }
  bool Shown() { return IsWindowVisible(tip) != FALSE; }
  CString Text() {
    WCHAR buf[256] = {};
    GetWindowTextW(tip, buf, 256);
    return CString(buf);
  }
  HWND top = nullptr, area = nullptr, tip = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheDelayOverItsRectangle) {
  MakeTip();
  Add(Info(1));
  Add(Info(2, {100, 0, 200, 50}, u"Right half"));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  // The delay is read from the control, so the two waits bracket it: still hidden at delay - 50,
  // shown by delay + 50.
  const int delay = int(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  EXPECT_EQ(delay, int(GetDoubleClickTime()));
  MoveTo(20, 20);
  Wait(delay - 50);
  EXPECT_FALSE(Shown());
  Wait(100);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(GetActiveWindow(), top);  // a tip never takes activation
  EXPECT_EQ(Text(), CString(u"Left half"));
  RECT wr;
  GetWindowRect(tip, &wr);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_GT(wr.top, cursor.y);  // below the pointer
  // Into the other tool: this tip goes, the other follows after the delay.
  MoveTo(150, 20);
  EXPECT_FALSE(Shown());
  Wait(delay + 10);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), CString(u"Right half"));
  // Out of every tool.
  MoveTo(150, 90);
  // (150, 90) is still inside area but below both rectangles, which end at y = 50.
  EXPECT_FALSE(Shown());
  Wait(delay + 10);
  EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, ClickPutsTheTipAwayUntilThePointerLeaves) {
  MakeTip();
  Add(Info(1));
  MoveTo(20, 20);
  Wait(600);
  ASSERT_TRUE(Shown());
  POINT p{20, 20};
  ClientToScreen(area, &p);
  headless->MouseDown(p);
  headless->MouseUp(p);
  EXPECT_FALSE(Shown());
  // Two pixels on is still the same tool, so the move must not start a new hover. Only leaving for
  // (150, 90) and coming back does.
  MoveTo(22, 20);
  Wait(600);
  EXPECT_FALSE(Shown());
  MoveTo(150, 90);
  MoveTo(20, 20);
  Wait(600);
  EXPECT_TRUE(Shown());
}

TEST_F(TooltipTest, ActivationTextUpdatesAndDeletion) {
  MakeTip();
  Add(Info(1));
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  // The move is still relayed while the tip is inactive, and must not start a hover that shows it.
  MoveTo(20, 20);
  Wait(600);
  EXPECT_FALSE(Shown());
  SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
  // One pixel further, so that a fresh mouse move is relayed after activation.
  MoveTo(21, 20);
  Wait(600);
  ASSERT_TRUE(Shown());
  // An empty rectangle will do, because the text update finds its tool by window and id.
  TOOLINFOW ti = Info(1, {}, u"New words");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(Text(), CString(u"New words"));
  // The record has no field for the buffer's length, so the buffer must be large enough for the
  // tool's text.
  WCHAR buf[80] = {};
  TOOLINFOW get = Info(1, {}, buf);
  EXPECT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(CString(buf), CString(u"New words"));
  // Updating or deleting a tool that is not there changes nothing.
  TOOLINFOW other = Info(9, {}, u"x");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&other));
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_FALSE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&other)));
  SendMessageW(tip, TTM_ADDTOOLW, 0, 0);  // no record
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Deleted while its tip is showing: the tip has to go at once, without a pointer move.
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  MoveTo(25, 20);
  Wait(600);
  EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, MaximumWidthWraps) {
  MakeTip();
  const CString longText(u"a rather long tip text that cannot fit on one short line");
  Add(Info(1, {0, 0, 100, 50}, longText.GetString()));
  // The answer is the previous maximum, and -1 means that no limit was set.
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 120), -1);
  EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 120);
  MoveTo(20, 20);
  Wait(600);
  ASSERT_TRUE(Shown());
  RECT wrapped;
  GetWindowRect(tip, &wrapped);
  EXPECT_LE(wrapped.right - wrapped.left, 120);
  SendMessageW(tip, TTM_POP, 0, 0);
  EXPECT_FALSE(Shown());
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, -1);
  // The pointer still rests in the tool after TTM_POP, so it leaves and returns to begin a new
  // hover.
  MoveTo(150, 90);
  MoveTo(20, 20);
  Wait(600);
  ASSERT_TRUE(Shown());
  RECT one;
  GetWindowRect(tip, &one);
  // Without the limit the text fits on one line, so the tip is wider than before and less tall.
  EXPECT_GT(one.right - one.left, 150);
  EXPECT_LT(one.bottom - one.top, wrapped.bottom - wrapped.top);
}

// A tooltip made while the pointer already rests over its tool (as a hover
// handler makes it) shows after TTM_UPDATE without another move.
TEST_F(TooltipTest, UpdateFindsTheToolUnderARestingPointer) {
  // The tip does not exist yet, so this move is not relayed to it; TTM_UPDATE has to look up the
  // pointer itself.
  MoveTo(20, 20);
  MakeTip();
  Add(Info(1));
  SendMessageW(tip, TTM_UPDATE, 0, 0);
  Wait(600);
  EXPECT_TRUE(Shown());
}

TEST_F(TooltipTest, AlwaysTipShowsForAnInactiveWindow) {
  HWND other = Top(WS_POPUP | WS_VISIBLE, {500, 0, 600, 100});
  for (DWORD style : {DWORD(0), TTS_ALWAYSTIP}) {
    MakeTip(style);
    Add(Info(1));
    // With other active, area belongs to an inactive window: the plain tip must stay hidden and
    // the TTS_ALWAYSTIP one must show.
    SetActiveWindow(other);
    MoveTo(20, 20);
    Wait(600);
    EXPECT_EQ(Shown(), style == TTS_ALWAYSTIP) << style;
    MoveTo(150, 90);
    DestroyWindow(tip);
    // Cleared so that area's handler does not relay later moves to the destroyed window.
    tip = nullptr;
    SetActiveWindow(top);
  }
}

TEST_F(TooltipTest, TrackingTipShowsAtItsPosition) {
  MakeTip();
  TOOLINFOW ti = Info(5, {}, u"Tracked", TTF_TRACK | TTF_ABSOLUTE);
  Add(ti);
  // The position is set before activation, so the tip appears there straight away; tracking has no
  // hover delay, hence no Wait.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(120, 130));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ASSERT_TRUE(Shown());
  RECT wr;
  GetWindowRect(tip, &wr);
  EXPECT_EQ(wr.left, 120);
  EXPECT_EQ(wr.top, 130);
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(30, 40));
  GetWindowRect(tip, &wr);
  EXPECT_EQ(wr.left, 30);
  EXPECT_EQ(wr.top, 40);
  // Tracking tools ignore the pointer.
  MoveTo(20, 20);
  Wait(600);
  EXPECT_EQ(Text(), CString(u"Tracked"));
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown());
  // A tool that is not a tracking tool cannot be tracked.
  TOOLINFOW plain = Info(6);
  Add(plain);
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&plain));
  // Checked without a Wait, so a tip shown here could not be put down to the hover delay running
  // out.
  EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, DestroyedToolWindowIsHarmless) {
  MakeTip(TTS_ALWAYSTIP);
  HWND owner = Child(top, {300, 200, 350, 250});
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // With this flag uId holds a window handle and the tool is that whole window, so no rectangle is
  // given.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = top;
  ti.uId = reinterpret_cast<UINT_PTR>(owner);
  ti.lpszText = const_cast<LPWSTR>(u"gone");
  Add(ti);
  DestroyWindow(owner);
  // Built by hand, because a destroyed window gets no input of its own. The relay and TTM_UPDATE
  // are both tried with the stale handle, and the always-tip style rules out inactivity as the
  // reason for staying hidden.
  MSG msg{owner, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  SendMessageW(tip, TTM_UPDATE, 0, 0);
  Wait(600);
  EXPECT_FALSE(Shown());
}

}  // namespace
