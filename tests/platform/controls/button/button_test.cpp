// The button control: press tracking, clicks, check and radio behaviour,
// owner-draw switched at run time, the keyboard and the standard look.
#include "platform/controls/button/button.h"

#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// One WM_COMMAND as the parent receives it. The code is the high word of wParam, the id the low
// word, and lParam carries the sending window.
struct Heard {
  UINT code;
  int id;
  HWND from;
};
struct Drawn {
  UINT action;
  UINT state;
  UINT type;
};

// The recording vectors and parentDowns grow for the length of a test, so counts are cumulative
// unless the test clears them itself.
class ButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    // WM_DRAWITEM is answered with TRUE. The other messages are just observed, and returning
    // nullopt leaves their handling to the harness.
    Handlers()[parent] = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_COMMAND) heard.push_back({HIWORD(w), int(LOWORD(w)), reinterpret_cast<HWND>(l)});
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        drawn.push_back({d->itemAction, d->itemState, d->CtlType});
        // Magenta stands apart from the button face colour, so a single pixel tells owner drawing
        // from the standard look.
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        return TRUE;
      }
      if (m == WM_LBUTTONDOWN) ++parentDowns;
      return std::nullopt;
    };
  }
  // The rectangle is given as edges in the parent's client area and turned into a size, so the
  // default {10, 10, 110, 35} makes a button of 100 by 25. For a child window the menu argument
  // carries the control id.
  HWND Make(DWORD style, RECT r = {10, 10, 110, 35}, int id = 7, LPCWSTR text = u"OK") {
    return CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // The sender is compared as well as the code, so tests with several buttons can count each one
  // separately.
  int Clicks(HWND from) {
    int n = 0;
    for (auto& h : heard) n += h.code == BN_CLICKED && h.from == from;
    return n;
  }
  // Pending messages are pumped first so that an invalidated button is painted before it is read.
  // The coordinates belong to the parent: (20, 14) is the point (10, 4) inside a default button.
  COLORREF Pixel(int x, int y) {
    platform::window::PumpPending();
    HDC dc = GetDC(parent);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(parent, dc);
    return c;
  }
  HWND parent = nullptr;
  std::vector<Heard> heard;
  std::vector<Drawn> drawn;
  int parentDowns = 0;
};

TEST_F(ButtonTest, PressTrackingAndClick) {
  HWND b = Make(BS_PUSHBUTTON);
  ASSERT_TRUE(IsWindow(b));
  headless->MouseDown(Screen(b, 20, 10));
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), b);
  // Leaving while held releases the look, coming back presses it again.
  headless->MouseMove(Screen(b, 200, 10));
  // Client x 200 lies beyond the button's width of 100, so the move reaches the button because it
  // holds the capture.
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  headless->MouseMove(Screen(b, 30, 10));
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  headless->MouseUp(Screen(b, 30, 10));
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), nullptr);
  // The assertion ends the test on a missing click, before back() could be called on an empty
  // vector.
  ASSERT_EQ(Clicks(b), 1);
  EXPECT_EQ(heard.back().id, 7);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClick) {
  HWND b = Make(BS_PUSHBUTTON);
  headless->MouseDown(Screen(b, 20, 10));
  // The point is outside the button in both directions, 150 against a width of 100 and 80 against
  // a height of 25.
  headless->MouseMove(Screen(b, 150, 80));
  headless->MouseUp(Screen(b, 150, 80));
  EXPECT_EQ(Clicks(b), 0);
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouse) {
  HWND b = Make(BS_PUSHBUTTON);
  EnableWindow(b, FALSE);
  headless->Click(Screen(b, 20, 10));
  EXPECT_EQ(Clicks(b), 0);
  // Repeating the same click on the enabled button shows that the point was right and that the
  // disabled state swallowed the first one.
  EnableWindow(b, TRUE);
  headless->Click(Screen(b, 20, 10));
  EXPECT_EQ(Clicks(b), 1);
}

TEST_F(ButtonTest, SpaceKeyClicksTheFocusedButton) {
  HWND b = Make(BS_PUSHBUTTON);
  SetFocus(b);
  headless->KeyDown(VK_SPACE);
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
  headless->KeyUp(VK_SPACE);
  EXPECT_EQ(Clicks(b), 1);
  // Losing the focus between down and up cancels the press.
  headless->KeyDown(VK_SPACE);
  // The parent has the focus when the key comes up, so the count stays at the 1 from the first
  // press.
  SetFocus(parent);
  headless->KeyUp(VK_SPACE);
  EXPECT_EQ(Clicks(b), 1);
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & (BST_PUSHED | BST_FOCUS));
}

// The values are the BST_ states 0, 1 and 2. BS_AUTO3STATE steps from unchecked to checked to
// indeterminate and back, hence {1, 2, 0}.
struct CheckCase {
  DWORD style;
  std::vector<UINT> afterClicks;  // BM_GETCHECK after each of three clicks
};

TEST_F(ButtonTest, CheckStylesByClicks) {
  const CheckCase cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_CHECKBOX, {0, 0, 0}},  // the parent decides
      {BS_AUTO3STATE, {1, 2, 0}},
      {BS_PUSHBUTTON, {0, 0, 0}},
  };
  int id = 20;
  for (const CheckCase& c : cases) {
    HWND b = Make(c.style, {10, 10, 110, 35}, ++id);
    for (std::size_t i = 0; i < c.afterClicks.size(); ++i) {
      headless->Click(Screen(b, 5, 5));
      EXPECT_EQ(UINT(SendMessageW(b, BM_GETCHECK, 0, 0)), c.afterClicks[i]) << c.style << " click " << i;
    }
    // Clicks are reported whether or not the style changes its own check. Quick repeats at one
    // point may arrive as double-clicks and must still count.
    EXPECT_EQ(Clicks(b), 3) << c.style;
    // The cases share one rectangle, so a button left behind would overlap the next one.
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetCheckValues) {
  HWND cb = Make(BS_CHECKBOX);
  SendMessageW(cb, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(cb, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  // The low two bits of BM_GETSTATE hold the check state; the mask removes the pushed and focus
  // bits above them.
  EXPECT_EQ(SendMessageW(cb, BM_GETSTATE, 0, 0) & 3, LRESULT(BST_CHECKED));
  SendMessageW(cb, BM_SETCHECK, BST_INDETERMINATE, 0);  // not a three-state box
  EXPECT_EQ(SendMessageW(cb, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  SendMessageW(cb, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(SendMessageW(cb, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
  HWND push = Make(BS_PUSHBUTTON, {10, 50, 60, 70}, 9);
  SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, AutoRadiosClearTheirGroup) {
  // A group runs from one WS_GROUP control to the next in sibling order, so creation order matters
  // here: a and b form one group and c starts another.
  HWND a = Make(BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 100, 30}, 1);
  HWND b = Make(BS_AUTORADIOBUTTON, {10, 40, 100, 60}, 2);
  HWND c = Make(BS_AUTORADIOBUTTON | WS_GROUP, {10, 70, 100, 90}, 3);  // another group
  // This check has to survive both clicks in the first group, which shows that the clearing stops
  // at the WS_GROUP boundary.
  SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  headless->Click(Screen(a, 5, 5));
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), 1);
  headless->Click(Screen(b, 5, 5));
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), 1);
  // A plain radio does not check itself; the parent hears the click.
  HWND plain = Make(BS_RADIOBUTTON | WS_GROUP, {150, 10, 250, 30}, 4);
  headless->Click(Screen(plain, 5, 5));
  EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(Clicks(plain), 1);
}

TEST_F(ButtonTest, OwnerDrawSwitchedAtRunTime) {
  HWND b = Make(BS_PUSHBUTTON);
  platform::window::PumpPending();
  EXPECT_TRUE(drawn.empty());
  // The point lies inside the frame but away from the centred label, so it shows the plain face
  // colour.
  EXPECT_EQ(Pixel(20, 14), GetSysColor(COLOR_BTNFACE));

  // BS_PUSHBUTTON is zero, so a plain OR is enough to set the new type. From another type the old
  // bits would have to be cleared first.
  SetWindowLongW(b, GWL_STYLE, GetWindowLongW(b, GWL_STYLE) | BS_OWNERDRAW);
  InvalidateRect(b, nullptr, TRUE);
  EXPECT_EQ(Pixel(20, 14), RGB(255, 0, 255));
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().action, ODA_DRAWENTIRE);
  EXPECT_EQ(drawn.back().type, ODT_BUTTON);

  // Dropping the full paints leaves just what the press itself causes.
  drawn.clear();
  headless->MouseDown(Screen(b, 20, 10));
  // Each flag needs action and state to match in the same record. The order of the focus and
  // select drawings is left open.
  bool selected = false, focus = false;
  for (auto& d : drawn) {
    selected |= d.action == ODA_SELECT && (d.state & ODS_SELECTED);
    focus |= d.action == ODA_FOCUS && (d.state & ODS_FOCUS);
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focus);
  drawn.clear();
  headless->MouseUp(Screen(b, 20, 10));
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().action, ODA_SELECT);
  EXPECT_FALSE(drawn.back().state & ODS_SELECTED);
  EXPECT_EQ(Clicks(b), 1);

  // Clearing the type bits brings back type zero, the push button, and leaves the window style
  // bits as they were.
  SetWindowLongW(b, GWL_STYLE, GetWindowLongW(b, GWL_STYLE) & ~LONG(BS_TYPEMASK));
  drawn.clear();
  InvalidateRect(b, nullptr, TRUE);
  EXPECT_EQ(Pixel(20, 14), GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(drawn.empty());
}

TEST_F(ButtonTest, DoubleClickCountsAsAPress) {
  HWND od = Make(BS_OWNERDRAW);
  headless->Click(Screen(od, 20, 10));
  headless->Click(Screen(od, 20, 10));
  int dbl = 0;
  for (auto& h : heard) dbl += h.code == BN_DOUBLECLICKED;
  // The second press is reported as BN_DOUBLECLICKED, yet its release still gives a BN_CLICKED, so
  // two clicks and one double-click are heard.
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(Clicks(od), 2);
}

TEST_F(ButtonTest, StandardLookAndDefaultFrame) {
  HWND def = Make(BS_DEFPUSHBUTTON, {10, 10, 110, 35});
  HWND plain = Make(BS_PUSHBUTTON, {10, 50, 110, 75}, 8);
  EXPECT_EQ(SendMessageW(def, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
  // x 10 is the leftmost column of both buttons, where the default frame shows and an ordinary
  // button has a different edge colour.
  EXPECT_EQ(Pixel(10, 20), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_NE(Pixel(10, 60), GetSysColor(COLOR_WINDOWFRAME));
  // The label is drawn in the middle.
  int ink = 0;
  // The scanned box covers the middle of the button at (10, 50)-(110, 75) and stays clear of its
  // edges. A red value below 100 counts as ink, and the low threshold of 5 allows for different
  // fonts and smoothing.
  for (int y = 55; y < 70; ++y)
    for (int x = 40; x < 80; ++x) ink += GetRValue(Pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(ink, 5);
  // Changing the style with BM_SETSTYLE keeps the other bits.
  SendMessageW(plain, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(GetWindowLongW(plain, GWL_STYLE) & (BS_TYPEMASK | WS_VISIBLE), LONG(BS_DEFPUSHBUTTON | WS_VISIBLE));
  // The TRUE in BM_SETSTYLE asks for a redraw, so the new frame appears without a separate
  // InvalidateRect.
  EXPECT_EQ(Pixel(10, 60), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ButtonTest, GroupBoxLetsClicksThrough) {
  HWND g = Make(BS_GROUPBOX, {10, 10, 200, 150}, 5, u"Group");
  // The point is well inside the group box, but its hit test lets the press fall through to the
  // parent beneath.
  headless->Click(Screen(g, 50, 50));
  EXPECT_EQ(Clicks(g), 0);
  EXPECT_EQ(parentDowns, 1);
}

TEST_F(ButtonTest, BmClickAndDestroyInsideTheNotification) {
  HWND b = Make(BS_PUSHBUTTON);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(b), 1);
  // A parent that destroys the button while it is told of the click.
  Handlers()[parent] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // The window is destroyed while its own mouse-up handling is still on the stack, so the button
    // must not touch its state after the notification returns.
    if (m == WM_COMMAND) DestroyWindow(reinterpret_cast<HWND>(l));
    return std::nullopt;
  };
  HWND c = Make(BS_AUTOCHECKBOX, {10, 50, 110, 75}, 9);
  headless->Click(Screen(c, 5, 5));
  EXPECT_FALSE(IsWindow(c));
  // A message to a destroyed handle is answered with 0.
  EXPECT_EQ(SendMessageW(c, BM_GETSTATE, 0, 0), 0);
}

}  // namespace
