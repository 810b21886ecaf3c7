// What a drop-down list stands on: a topmost pop-up that never activates
// or takes the keyboard, capture handed between it and its two children,
// the capturing window getting the pointer from anywhere in its own client
// coordinates (negative ones too, and presses outside every window), and
// the wheel and keys going to the focus window meanwhile.
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

struct Got {
  HWND hwnd;
  UINT msg;
  int x, y;
};

class DropDown : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400});
    combo = Child(main, {20, 20, 220, 44}, WS_CHILD | WS_VISIBLE, 7);
    SetFocus(combo);
    drop = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClass, u"", WS_POPUP | WS_BORDER,
                           0, 0, 10, 10, main, nullptr, nullptr, nullptr);
    list = Child(drop, {0, 0, 184, 120}, WS_CHILD | WS_VISIBLE, 101);
    bar = Child(drop, {184, 0, 200, 120}, WS_CHILD | WS_VISIBLE, 100);
    AnyHandler() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_KEYDOWN || m == WM_CAPTURECHANGED) {
        got.push_back({h, m, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        if (m == WM_CAPTURECHANGED) got.back().x = l == 0 ? 0 : (reinterpret_cast<HWND>(l) == list ? 1 : 2);
      }
      if (m == WM_ACTIVATE || m == WM_NCACTIVATE) activations.push_back(h);
      if (m == WM_ACTIVATEAPP) app.push_back({h, w != 0});
      if (m == WM_MOUSEMOVE) HandOver(h, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return std::nullopt;
    };
    // As a combo box opens its list: placed in screen coordinates under the
    // combo box, topmost, shown without SWP_NOACTIVATE.
    RECT c{};
    GetWindowRect(combo, &c);
    SetWindowPos(drop, HWND_TOPMOST, c.left, c.bottom, 202, 122, SWP_SHOWWINDOW);
    SetCapture(drop);
    platform::window::PumpPending();
    got.clear();
    activations.clear();
  }
  // The drop window holds the capture between its children: over a child
  // it hands it on; a child whose pointer leaves hands it back.
  void HandOver(HWND h, POINT client) {
    if (h == drop) {
      POINT s = client;
      ClientToScreen(drop, &s);
      for (HWND kid : {list, bar}) {
        RECT r{};
        GetWindowRect(kid, &r);
        if (PtInRect(&r, s)) {
          ReleaseCapture();
          SetCapture(kid);
        }
      }
    } else if (h == list || h == bar) {
      RECT r{};
      GetClientRect(h, &r);
      if (!PtInRect(&r, client)) {
        ReleaseCapture();
        SetCapture(drop);
      }
    }
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  const Got* Last(UINT msg) {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->msg == msg) return &*it;
    return nullptr;
  }
  HWND main = nullptr, combo = nullptr, drop = nullptr, list = nullptr, bar = nullptr;
  std::vector<Got> got;
  std::vector<HWND> activations;
  std::vector<std::pair<HWND, bool>> app;
};

TEST_F(DropDown, ShowsOnTopWithoutTakingActivationOrFocus) {
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), combo);
  EXPECT_TRUE(headless->IsPopup(drop));
  EXPECT_TRUE(IsWindowVisible(drop));
  RECT d{};
  GetWindowRect(drop, &d);
  RECT c{};
  GetWindowRect(combo, &c);
  EXPECT_EQ(d.left, c.left);
  EXPECT_EQ(d.top, c.bottom);
  // The main window coming to the top stays under the topmost list.
  SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetAncestor(WindowFromPoint(POINT{d.left + 5, d.top + 5}), GA_ROOT), drop);
  // A press on it activates nothing and leaves the keyboard where it was.
  ReleaseCapture();
  headless->Click(Screen(list, 10, 10));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), combo);
  EXPECT_TRUE(activations.empty());
}

TEST_F(DropDown, CaptureIsHandedBetweenThreeWindows) {
  EXPECT_EQ(GetCapture(), drop);
  EXPECT_EQ(headless->Capture(), drop);
  headless->MouseMove(Screen(list, 30, 40));
  EXPECT_EQ(GetCapture(), list);
  EXPECT_EQ(headless->Capture(), list);
  headless->MouseMove(Screen(list, 31, 41));
  ASSERT_TRUE(Last(WM_MOUSEMOVE));
  EXPECT_EQ(Last(WM_MOUSEMOVE)->hwnd, list);
  EXPECT_EQ(Last(WM_MOUSEMOVE)->x, 31);
  // Onto the bar: the list hands back, the drop hands on.
  headless->MouseMove(Screen(bar, 5, 60));
  headless->MouseMove(Screen(bar, 6, 60));
  EXPECT_EQ(GetCapture(), bar);
  EXPECT_EQ(Last(WM_MOUSEMOVE)->hwnd, bar);
  // The old holder heard of each change.
  int changed = 0;
  for (auto& g : got) changed += g.msg == WM_CAPTURECHANGED;
  EXPECT_GE(changed, 3);
  // Destroying the drop-down while a child holds the capture ends it.
  DestroyWindow(drop);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(headless->Capture(), nullptr);
  EXPECT_EQ(GetFocus(), combo);
}

TEST_F(DropDown, CapturedPointerComesFromAnywhere) {
  headless->MouseMove(Screen(list, 30, 40));
  ASSERT_EQ(GetCapture(), list);
  // No more hand-over: the list keeps the capture wherever the pointer goes.
  got.clear();
  AnyHandler() = [this](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) got.push_back({h, m, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    return std::nullopt;
  };
  // Left of and above the list, in its client coordinates: negative.
  headless->MouseMove(Screen(list, -15, -30));
  ASSERT_TRUE(Last(WM_MOUSEMOVE));
  EXPECT_EQ(Last(WM_MOUSEMOVE)->hwnd, list);
  EXPECT_EQ(Last(WM_MOUSEMOVE)->x, -15);
  EXPECT_EQ(Last(WM_MOUSEMOVE)->y, -30);
  // A press over the main window, and one where no window is, come here too.
  headless->MouseDown(Screen(main, 300, 250));
  ASSERT_TRUE(Last(WM_LBUTTONDOWN));
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->hwnd, list);
  headless->MouseUp(Screen(main, 300, 250));
  headless->Click(POINT{790, 590});
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->hwnd, list);
  POINT far{790, 590};
  ScreenToClient(list, &far);
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->x, far.x);
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->y, far.y);
  for (auto& g : got) EXPECT_NE(g.hwnd, main);
  EXPECT_EQ(GetActiveWindow(), main);  // the press went to the capture, so nothing activated
}

TEST_F(DropDown, WheelAndKeysGoToTheFocusWindow) {
  headless->MouseMove(Screen(list, 30, 40));
  ASSERT_EQ(GetCapture(), list);
  headless->Wheel(Screen(list, 30, 40), -WHEEL_DELTA);
  const Got* wheel = nullptr;
  for (auto& g : got)
    if (!wheel && g.msg == WM_MOUSEWHEEL) wheel = &g;
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->hwnd, combo);
  EXPECT_EQ(wheel->x, Screen(list, 30, 40).x);  // screen coordinates
  headless->KeyPress(VK_DOWN);
  ASSERT_TRUE(Last(WM_KEYDOWN));
  EXPECT_EQ(Last(WM_KEYDOWN)->hwnd, combo);
  // With the focus in a field inside the combo box, the wheel it leaves to
  // the default handling comes up to the combo box.
  HWND field = Child(combo, {2, 2, 150, 22}, WS_CHILD | WS_VISIBLE, 108);
  SetFocus(field);
  got.clear();
  headless->Wheel(Screen(list, 30, 40), WHEEL_DELTA);
  std::vector<HWND> wheeled;
  for (auto& g : got)
    if (g.msg == WM_MOUSEWHEEL) wheeled.push_back(g.hwnd);
  EXPECT_EQ(wheeled, (std::vector<HWND>{field, combo, main}));  // up to the top
}

TEST_F(DropDown, HearsTheApplicationLoseActivation) {
  app.clear();
  SetActiveWindow(nullptr);
  // Every top-level window of the application hears it, the list too.
  auto heard = [&](HWND h, bool active) {
    for (auto& a : app)
      if (a.first == h && a.second == active) return true;
    return false;
  };
  EXPECT_TRUE(heard(main, false));
  EXPECT_TRUE(heard(drop, false));
  app.clear();
  SetActiveWindow(main);
  EXPECT_TRUE(heard(main, true));
  EXPECT_TRUE(heard(drop, true));
  EXPECT_EQ(app.front().first, main);  // the window activated hears it first
}

}  // namespace
