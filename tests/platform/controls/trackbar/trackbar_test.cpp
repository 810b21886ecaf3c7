// The track bar: range and position (empty and backwards ranges included),
// dragging the thumb, paging on the channel with repeat, keys and the
// vertical style; and the pop-up slider pattern built on the window layer:
// a WS_POPUP | WS_DLGFRAME window that follows the pointer under capture and
// deletes itself when released.
#include "platform/controls/trackbar/trackbar.h"

#include "platform/mfc/mfc.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
using platform::mfc::MessageMap;

namespace {

// One scroll message as the parent received it. The position is the signed high word of wParam, so
// it holds 16 bits only.
struct Scroll {
  UINT msg;
  WORD code;
  int pos;
};

// Shared setup for the track bar tests. The parent's handler records each scroll message in
// scrolls, in order of arrival, so a test can compare what the user's input reported with what the
// control answers when asked. Input goes in at screen points that Screen works out from the
// control's own thumb and channel rectangles, which keeps the tests free of fixed pixel positions
// for the thumb.
class TrackBarTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    Handlers()[parent] = [this](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_HSCROLL || m == WM_VSCROLL) scrolls.push_back({m, LOWORD(w), int(SHORT(HIWORD(w)))});
      return std::nullopt;
    };
  }
  HWND Make(DWORD style = 0, RECT r = {10, 10, 230, 40}) {
    return CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(std::uintptr_t(3)),
                           nullptr, nullptr);
  }
  static int Pos(HWND t) { return int(SendMessageW(t, TBM_GETPOS, 0, 0)); }
  static RECT Thumb(HWND t) {
    RECT r{};
    SendMessageW(t, TBM_GETTHUMBRECT, 0, LPARAM(&r));
    return r;
  }
  static RECT Channel(HWND t) {
    RECT r{};
    SendMessageW(t, TBM_GETCHANNELRECT, 0, LPARAM(&r));
    return r;
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  std::vector<WORD> Codes() {
    std::vector<WORD> v;
    for (auto& s : scrolls) v.push_back(s.code);
    return v;
  }
  HWND parent = nullptr;
  std::vector<Scroll> scrolls;
};

TEST_F(TrackBarTest, RangesAndPositions) {
  struct Case {
    const char* name;
    int lo, hi, set, pos;
    bool atStart;  // the thumb at the channel's start
  } cases[] = {
      {"inside", 0, 100, 40, 40, false},
      {"clamped high", 0, 100, 500, 100, false},
      {"clamped low", -50, 50, -80, -50, true},
      {"empty range", 7, 7, 9, 7, true},
      {"backwards range is empty at its minimum", 10, 5, 8, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND t = Make();
    // The ends are set one at a time, so a backwards pair reaches the control as given: minimum 10
    // with maximum 5 leaves an empty range at 10, and setting 8 answers 10.
    SendMessageW(t, TBM_SETRANGEMIN, FALSE, c.lo);
    SendMessageW(t, TBM_SETRANGEMAX, TRUE, c.hi);
    SendMessageW(t, TBM_SETPOS, TRUE, c.set);
    EXPECT_EQ(Pos(t), c.pos);
    const RECT th = Thumb(t), ch = Channel(t);
    const int centre = (th.left + th.right) / 2;
    // The thumb's centre travels between two pixels inside each end of the channel, so the minimum
    // lies at ch.left + 2.
    if (c.atStart) EXPECT_EQ(centre, ch.left + 2);
    else EXPECT_GT(centre, ch.left + 2);
    UpdateWindow(parent);  // painting an empty range divides by nothing
    DestroyWindow(t);
  }
  HWND t = Make();
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(t, TBM_GETPAGESIZE, 0, 0), 20);
  // The setter answers the old line size, which is 1 by default.
  EXPECT_EQ(SendMessageW(t, TBM_SETLINESIZE, 0, 5), 1);
  SendMessageW(t, TBM_SETPOS, TRUE, 30);
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(40, 60));  // the position follows the range
  EXPECT_EQ(Pos(t), 40);
  EXPECT_TRUE(SendMessageW(t, TBM_SETTIC, 0, 50));
  EXPECT_FALSE(SendMessageW(t, TBM_SETTIC, 0, 99));
  // The two ends of the range count as tics, plus the one at 50; 99 was refused because it lies
  // outside 40 to 60.
  EXPECT_EQ(SendMessageW(t, TBM_GETNUMTICS, 0, 0), 3);
  EXPECT_TRUE(scrolls.empty());  // none of this is the user's doing
  // The class-library wrapper sets both ends in full.
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Attach(t));
  // These ends do not fit the 16-bit halves of TBM_SETRANGE, so they come back intact only if each
  // is sent as a full value.
  slider.SetRange(-70000, 70000, TRUE);
  slider.SetPos(-69999);
  EXPECT_EQ(slider.GetPos(), -69999);
  EXPECT_EQ(slider.GetRangeMin(), -70000);
  // The window was made by Make and only lent to the wrapper, so it is handed back before slider
  // goes out of scope.
  slider.Detach();
}

TEST_F(TrackBarTest, DraggingTheThumb) {
  HWND t = Make();
  const RECT th = Thumb(t), ch = Channel(t);
  const int y = (th.top + th.bottom) / 2, x0 = (th.left + th.right) / 2;
  // The distance the thumb's centre can travel, from the minimum to the maximum.
  const int span = (ch.right - 2) - (ch.left + 2);
  headless->MouseDown(Screen(t, x0 + 1, y));
  EXPECT_EQ(GetCapture(), t);
  // The press was one pixel right of the centre, and the same pixel is kept here so that the thumb
  // moves by exactly span / 2. That is half of 0 to 100, give or take one for integer division.
  headless->MouseMove(Screen(t, x0 + 1 + span / 2, y));
  EXPECT_NEAR(Pos(t), 50, 1);
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls.back().code, TB_THUMBTRACK);
  EXPECT_EQ(scrolls.back().pos, Pos(t));
  headless->MouseMove(Screen(t, 1000, 200));  // far outside: held at the end
  EXPECT_EQ(Pos(t), 100);
  // Cleared so that only the messages of the release are left: the final position first, then the
  // end of tracking.
  scrolls.clear();
  headless->MouseUp(Screen(t, 1000, 200));
  EXPECT_EQ(Codes(), (std::vector<WORD>{TB_THUMBPOSITION, TB_ENDTRACK}));
  EXPECT_EQ(scrolls[0].pos, 100);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackBarTest, HoldingTheChannelPagesTowardThePointer) {
  HWND t = Make();
  const RECT th = Thumb(t), ch = Channel(t);
  const int y = (th.top + th.bottom) / 2;
  const POINT far = Screen(t, ch.right - 4, y);  // near the maximum
  // The first page is taken on the press itself, from 0 to 20; the timer supplies the later ones.
  headless->MouseDown(far);
  EXPECT_EQ(Pos(t), 20);
  platform::backend::WaitVirtual(platform::controls::kTrackBarFirstRepeatMs + 5);
  EXPECT_EQ(Pos(t), 40);
  // Ten intervals are more than enough for the three pages left, 60, 80 and 100. The five page
  // codes below show that no message is sent once the thumb has arrived.
  platform::backend::WaitVirtual(platform::controls::kTrackBarRepeatMs * 10);
  EXPECT_EQ(Pos(t), 100);  // stops once the thumb is under the pointer
  headless->MouseUp(far);
  EXPECT_EQ(Codes(), (std::vector<WORD>{TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK}));
  scrolls.clear();
  // Left of the thumb a click pages back, once only because the button is released at once: 100 -
  // 20 = 80.
  headless->Click(Screen(t, ch.left + 4, y));
  EXPECT_EQ(Pos(t), 80);
  EXPECT_EQ(Codes(), (std::vector<WORD>{TB_PAGEUP, TB_ENDTRACK}));
}

TEST_F(TrackBarTest, KeysAndTheVerticalStyle) {
  HWND t = Make(TBS_VERT | TBS_BOTH, {10, 10, 40, 230});
  EXPECT_EQ(SendMessageW(t, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  SetFocus(t);
  // The rows run in order on one control, each starting where the last ended: 0, 1, 21, 20, 100,
  // 80, 0. Reordering them changes the expected positions.
  struct Key {
    UINT vk;
    WORD code;
    int pos;
  } keys[] = {{VK_DOWN, TB_LINEDOWN, 1}, {VK_NEXT, TB_PAGEDOWN, 21}, {VK_UP, TB_LINEUP, 20},
              {VK_END, TB_BOTTOM, 100},  {VK_PRIOR, TB_PAGEUP, 80},  {VK_HOME, TB_TOP, 0}};
  for (const Key& k : keys) {
    scrolls.clear();
    headless->KeyPress(k.vk);
    EXPECT_EQ(Pos(t), k.pos);
    // Exactly two messages for a key press: the step and then the end of tracking.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].msg, WM_VSCROLL);
    EXPECT_EQ(scrolls[0].code, k.code);
    EXPECT_EQ(scrolls[1].code, TB_ENDTRACK);
  }
  // Dragging runs along the vertical channel.
  const RECT th = Thumb(t);
  EXPECT_GT(th.bottom - th.top, 0);
  const int x = (th.left + th.right) / 2;
  headless->MouseDown(Screen(t, x, (th.top + th.bottom) / 2));
  // y = 400 is far past the control's 220 pixels, so the thumb is held at the maximum.
  headless->MouseMove(Screen(t, x, 400));
  headless->MouseUp(Screen(t, x, 400));
  EXPECT_EQ(Pos(t), 100);
}

// The spin edit's pop-up slider: shown at the pointer, it takes the capture,
// follows every move (inside it or not) and goes, deleting itself, on release.
class CSliderPopup : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  explicit CSliderPopup(std::vector<int>* seen, bool* deleted) : seen_(seen), deleted_(deleted) {}
  // The window opens four pixels below the pointer, so the pointer starts outside it; without the
  // capture it would miss the moves and the release.
  BOOL Open(CWnd* owner) {
    POINT at;
    GetCursorPos(&at);
    LPCWSTR cls = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_SIZEWE));
    if (!CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, at.x, at.y + 4, 200,
                  GetSystemMetrics(SM_CYHSCROLL), owner ? owner->m_hWnd : nullptr, nullptr))
      return FALSE;
    SetCapture();
    return TRUE;
  }
  void OnMouseMove(UINT, CPoint p) { seen_->push_back(p.x); }
  // DestroyWindow leads to PostNcDestroy, which deletes this object, so it must come last and no
  // member may be touched after it.
  void OnLButtonUp(UINT, CPoint) {
    ReleaseCapture();
    DestroyWindow();
  }
  // Runs as the last call for the window. The flag is set through a member pointer, so that must
  // happen before the delete, and the object has to come from new.
  void PostNcDestroy() override {
    *deleted_ = true;
    delete this;
  }

 private:
  // Both point at the caller's variables, which must outlive the window; that is how the result
  // can still be read after the object is gone.
  std::vector<int>* seen_;
  bool* deleted_;
};
const MessageMap& CSliderPopup::GetThisMessageMap() {
  using namespace platform::mfc;
  // Chained to CWnd's map, so messages not listed here are looked up there.
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_MOUSEMOVE>(&CSliderPopup::OnMouseMove),
      On<WM_LBUTTONUP>(&CSliderPopup::OnLButtonUp),
  });
  return map;
}

TEST_F(TrackBarTest, PopupFollowsThePointerUnderCaptureAndDeletesItself) {
  CWnd* owner = CWnd::FromHandle(parent);
  // Places the pointer first, since Open reads it: the window's corner is then expected at (100,
  // 104).
  headless->MouseMove(POINT{100, 100});
  std::vector<int> seen;
  bool deleted = false;
  // No delete follows, because the object frees itself on release.
  auto* popup = new CSliderPopup(&seen, &deleted);
  ASSERT_TRUE(popup->Open(owner));
  // The handle is copied now, as popup dangles once the button is released.
  HWND h = popup->m_hWnd;
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.top, 104);
  EXPECT_EQ(cr.right, 200 - 2 * GetSystemMetrics(SM_CXDLGFRAME));  // the dialog frame is non-client
  EXPECT_EQ(GetCapture(), h);
  headless->MouseMove(POINT{150, 106});
  headless->MouseMove(POINT{350, 250});  // outside it: still its moves, in its client coordinates
  ASSERT_EQ(seen.size(), 2u);
  POINT c{350, 250};
  // The expected value is worked out while the window still exists, with the same conversion from
  // screen to client coordinates.
  ScreenToClient(h, &c);
  EXPECT_EQ(seen[1], c.x);
  headless->MouseUp(POINT{350, 250});
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetCapture(), nullptr);
  // Frees the temporary wrapper that FromHandle may have made for parent, so owner must not be
  // used after this.
  platform::mfc::DeleteTempObjects();
}

}  // namespace
