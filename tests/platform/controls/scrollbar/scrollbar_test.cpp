// Scroll bars: the model's limits, frame bars coming and going with the
// range, tracking (arrows repeating on the clock, the track, the thumb)
// with the codes the owner hears, the control and its messages, and bad
// calls.
#include "platform/controls/scrollbar/scrollbar.h"

#include "platform/mfc/mfc.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Drives scroll bars through the Win32 calls, the mouse, the keyboard and a clock moved by hand,
// then checks the stored state and the messages the owner hears. SetUp makes a window with a
// vertical bar and a handler that logs scroll messages in `heard`, with the track position of that
// moment in `tracks` at the same index. A test sets a range, takes a screen point from VBar, holds
// the button there and reads Codes. The log grows until a test clears it. The handler does not
// move the position, so a bar stays where the test put it.
struct Scrolled {
  UINT msg;
  UINT code;
  int pos16;
  HWND bar;
};

class ScrollBarTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL, {20, 20, 220, 220});
    Handlers()[win] = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_VSCROLL || m == WM_HSCROLL) {
        // The track position has to be read while the message is being handled. The message
        // carries just 16 bits of position, while SIF_TRACKPOS gives the full int.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // lParam holds the control's handle for a scroll bar control and is null for a frame bar,
        // so it decides which window and which bar to ask.
        GetScrollInfo(l ? reinterpret_cast<HWND>(l) : win, l ? SB_CTL : (m == WM_VSCROLL ? SB_VERT : SB_HORZ), &si);
        heard.push_back({m, LOWORD(w), int(HIWORD(w)), reinterpret_cast<HWND>(l)});
        tracks.push_back(si.nTrackPos);
        return 0;
      }
      return std::nullopt;
    };
  }
  void TearDown() override {
    headless->SetIdleHandler(nullptr);
    WindowTest::TearDown();
  }
  // Sets range, page and position in one call, so the limits are applied to all three together.
  // `extra` is for SIF_DISABLENOSCROLL, which keeps a bar that has nothing to scroll.
  void Set(HWND h, int bar, int min, int max, UINT page, int pos, UINT extra = 0) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | extra, min, max, page, pos, 0};
    SetScrollInfo(h, bar, &si, TRUE);
  }
  std::vector<UINT> Codes() {
    std::vector<UINT> c;
    for (auto& s : heard) c.push_back(s.code);
    return c;
  }
  // The frame bar of `win`, in screen coordinates.
  RECT VBar() {
    // The client area ends where the bar begins. For the fixture's window, 200 wide at x = 20, the
    // bar spans the last SM_CXVSCROLL pixels before x = 220. This holds while the bar is showing,
    // so call it after Set.
    RECT c{};
    GetClientRect(win, &c);
    POINT o{0, 0};
    ClientToScreen(win, &o);
    return RECT{o.x + c.right, o.y, o.x + c.right + GetSystemMetrics(SM_CXVSCROLL), o.y + c.bottom};
  }
  HWND win = nullptr;
  std::vector<Scrolled> heard;
  std::vector<int> tracks;
};

TEST_F(ScrollBarTest, InfoIsKeptWithinItsRange) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int wantMax;
    UINT wantPage;
    int wantPos;
  };
  // The highest position is max - page + 1, or max when the page is 0: 100 - 10 + 1 = 91 cuts 95
  // down to 91. A page is cut to the size of the range, so 50 over 0..9 becomes 10, which leaves 0
  // as the one position.
  const Case cases[] = {
      {0, 100, 10, 50, 100, 10, 50},  {0, 100, 10, 95, 100, 10, 91},  // the page stays inside
      {0, 100, 0, 100, 100, 0, 100},  {0, 9, 50, 3, 9, 10, 0},        // page above the range
      {10, 5, 0, 7, 10, 0, 10},       {-50, 50, 1, -80, 50, 1, -50},  // max below min; below the minimum
  };
  for (const Case& c : cases) {
    Set(win, SB_VERT, c.min, c.max, c.page, c.pos, SIF_DISABLENOSCROLL);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(win, SB_VERT, &si));
    EXPECT_EQ(si.nMax, c.wantMax) << c.min << ".." << c.max;
    EXPECT_EQ(si.nPage, c.wantPage) << c.min << ".." << c.max;
    EXPECT_EQ(si.nPos, c.wantPos) << c.min << ".." << c.max;
    EXPECT_EQ(si.nTrackPos, c.wantPos);
  }
  // SetScrollPos answers the previous position, here the -50 left by the last case in the table.
  EXPECT_EQ(SetScrollPos(win, SB_VERT, 7, TRUE), -50);
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 7);
  int lo = 0, hi = 0;
  EXPECT_TRUE(SetScrollRange(win, SB_VERT, 0, 20, TRUE));
  EXPECT_TRUE(GetScrollRange(win, SB_VERT, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
}

TEST_F(ScrollBarTest, BadCallsAreRefused) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 10, 2, 0, 0};
  SCROLLINFO small = si;
  // Room for cbSize and fMask alone, so none of the values could be read.
  small.cbSize = 8;
  EXPECT_EQ(SetScrollInfo(win, SB_VERT, nullptr, TRUE), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetScrollInfo(win, SB_VERT, &small, TRUE), 0);
  EXPECT_EQ(SetScrollInfo(win, 9, &si, TRUE), 0);
  // SB_BOTH names two bars, and a query needs exactly one.
  EXPECT_FALSE(GetScrollInfo(win, SB_BOTH, &si));
  HWND dead = Top(WS_POPUP, {0, 0, 10, 10});
  DestroyWindow(dead);
  EXPECT_EQ(SetScrollInfo(dead, SB_VERT, &si, TRUE), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(GetScrollInfo(dead, SB_VERT, &si));
  EXPECT_EQ(GetScrollPos(dead, SB_VERT), 0);
  // The span is 0xFFFFFFFE, which does not fit in an int, so the range is refused.
  EXPECT_FALSE(SetScrollRange(win, SB_VERT, -0x7FFFFFFF, 0x7FFFFFFF, TRUE));
  EXPECT_FALSE(ShowScrollBar(dead, SB_VERT, TRUE));
  // A window that never had a horizontal bar has no information for it.
  EXPECT_FALSE(GetScrollInfo(win, SB_HORZ, &si));
  // SB_CTL on a window that is no scroll bar answers nothing.
  EXPECT_EQ(SetScrollInfo(win, SB_CTL, &si, TRUE), 0);
}

TEST_F(ScrollBarTest, FrameBarsComeAndGoWithTheRange) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {300, 20, 500, 220});
  RECT c{};
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 200);
  // 0..50 is 51 units against a page of 10, so a bar is needed and its width comes out of the
  // client area.
  Set(w, SB_VERT, 0, 50, 10, 0);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  Set(w, SB_VERT, 0, 5, 10, 0);  // everything fits
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 200);
  Set(w, SB_VERT, 0, 5, 10, 0, SIF_DISABLENOSCROLL);  // kept, disabled
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  Set(w, SB_HORZ, 0, 500, 100, 0);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_HSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  // The bar is drawn in the frame: the arrows' face, not the fallback fill.
  Set(win, SB_VERT, 0, 100, 10, 0);
  // Painting has to finish before the pixels are read.
  platform::window::PumpPending();
  HDC dc = GetWindowDC(win);
  RECT wr{};
  GetWindowRect(win, &wr);
  const RECT b = VBar();
  // A window DC starts at the window's corner, so the screen coordinates of the bar are shifted by
  // `wr`. Three pixels in from the bar's corner is inside the up arrow.
  const COLORREF arrow = GetPixel(dc, b.left - wr.left + 3, b.top - wr.top + 3);
  // Half way down lies on bare track: the thumb is at the top for position 0 and covers about a
  // tenth of the track.
  const COLORREF mid = GetPixel(dc, b.left - wr.left + 8, (b.top + b.bottom) / 2 - wr.top);
  ReleaseDC(win, dc);
  EXPECT_EQ(arrow, GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(mid, GetSysColor(COLOR_BTNFACE));  // the track stands out from the face
  EXPECT_GT(GetRValue(mid), GetRValue(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ScrollBarTest, ArrowsRepeatWhileHeldOnThem) {
  Set(win, SB_VERT, 0, 100, 10, 50);
  const RECT b = VBar();
  const POINT down{b.left + 8, b.bottom - 4};
  // The press itself sends the first line down; the repeats at 400 ms and 450 ms make three. The
  // last 200 ms would bring four more if leaving the arrow did not stop them.
  HoldLeft(down, {[&] { headless->AdvanceClock(399); },  // not yet
                  [&] { headless->AdvanceClock(1); },    // the first repeat
                  [&] { headless->AdvanceClock(50); },   // then every 50 ms
                  [&] { platform::window::InputMouseMove(POINT{b.left - 40, b.bottom - 4}); },
                  [&] { headless->AdvanceClock(200); }});  // off the arrow: no more
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  for (auto& s : heard) {
    EXPECT_EQ(s.msg, UINT(WM_VSCROLL));
    EXPECT_EQ(s.bar, nullptr);
  }
  EXPECT_EQ(GetCapture(), nullptr);
  heard.clear();
  HoldLeft(POINT{b.left + 8, b.top + 4});
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, TrackPagesAndThumbDrags) {
  Set(win, SB_VERT, 0, 100, 10, 0);
  const RECT b = VBar();
  HoldLeft(POINT{b.left + 8, b.bottom - 30});  // below the thumb
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));
  heard.clear();
  // Cleared together with `heard`, or the indexes of the two lists would no longer match.
  tracks.clear();
  // The thumb sits just under the up arrow at position 0.
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  const POINT grab{b.left + 8, b.top + arrow + 2};
  // The pixels the thumb can travel: the track between the arrows less the thumb, which takes 10
  // of the 101 units. With a 200 pixel bar and 17 pixel arrows the track is 166, the thumb 16 and
  // the travel 150.
  const int free = (b.bottom - b.top) - 2 * arrow - ((b.bottom - b.top) - 2 * arrow) * 10 / 101;
  HoldLeft(grab, {[&] { platform::window::InputMouseMove(POINT{grab.x, grab.y + free / 2}); },
                  [&] { platform::window::InputMouseMove(POINT{grab.x, grab.y + 5000}); }});
  // Two moves, the final position and the end of the scroll; pressing on the thumb sends nothing
  // by itself. The assert also guards the indexing below.
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].code, SB_THUMBTRACK);
  // Half the travel is 45.5 positions, and whole pixels round it either way.
  EXPECT_NEAR(heard[0].pos16, 45, 1);  // half way through 0..91
  EXPECT_EQ(tracks[0], heard[0].pos16);
  EXPECT_EQ(heard[1].code, SB_THUMBTRACK);
  EXPECT_EQ(heard[1].pos16, 91);  // held past the end: the last position
  EXPECT_EQ(heard[2].code, SB_THUMBPOSITION);
  EXPECT_EQ(heard[2].pos16, 91);
  EXPECT_EQ(heard[3].code, SB_ENDSCROLL);
  // The owner moves the position itself; tracking alone does not.
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 0);
}

TEST_F(ScrollBarTest, DisabledBarsIgnoreTheMouse) {
  Set(win, SB_VERT, 0, 5, 10, 0, SIF_DISABLENOSCROLL);
  const RECT b = VBar();
  HoldLeft(POINT{b.left + 8, b.bottom - 4});
  EXPECT_TRUE(heard.empty());
  // A range larger than the page makes the bar usable again, so that one arrow can be disabled
  // alone.
  Set(win, SB_VERT, 0, 100, 10, 0);
  EXPECT_TRUE(EnableScrollBar(win, SB_VERT, ESB_DISABLE_DOWN));
  EXPECT_FALSE(EnableScrollBar(win, SB_VERT, ESB_DISABLE_DOWN));  // no change
  HoldLeft(POINT{b.left + 8, b.bottom - 4});
  EXPECT_TRUE(heard.empty());
  // The up arrow still reports although the position is already 0: the bar leaves it to the owner
  // to decide whether to move.
  HoldLeft(POINT{b.left + 8, b.top + 4});
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, ControlTellsItsParent) {
  HWND bar = CreateWindowExW(0, WC_SCROLLBARW, u"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 150, 16, win,
                             reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ASSERT_TRUE(IsWindow(bar));
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 0);
  // Starting from -1 shows that both ends were really written.
  int lo = -1, hi = -1;
  SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 30, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 30);
  Set(bar, SB_CTL, 0, 10, 0, 3);
  // Four pixels from the right end of the 150 pixel control, so on its right arrow.
  POINT right{146, 8};
  ClientToScreen(bar, &right);
  HoldLeft(right);
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(heard[0].msg, UINT(WM_HSCROLL));
  EXPECT_EQ(heard[0].bar, bar);
  heard.clear();
  SetFocus(bar);
  headless->KeyPress(VK_HOME);
  EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LEFT, SB_ENDSCROLL}));
  // The wrapper.
  CScrollBar wrap;
  wrap.Attach(bar);
  // Still 3: neither the click nor the Home key moved the position.
  EXPECT_EQ(wrap.GetScrollPos(), 3);
  SCROLLINFO si{sizeof si, SIF_PAGE | SIF_RANGE, 0, 50, 11, 0, 0};
  wrap.SetScrollInfo(&si);
  // The limit is the highest position the page allows: 50 - 11 + 1 = 40.
  EXPECT_EQ(wrap.GetScrollLimit(), 40);
  // Gives up the handle without destroying the window, which is used again below.
  wrap.Detach();
  // A disabled control neither scrolls nor draws a thumb.
  EnableWindow(bar, FALSE);
  heard.clear();
  headless->KeyPress(VK_END);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
