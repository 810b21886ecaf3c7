// The static control: mouse transparency and notifications, the parent's
// colours, bitmaps and owner-draw.
#include "platform/controls/static/static.h"

#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Checks static controls through what their parent receives and what ends up on screen. SetUp
// makes a parent whose handler records notification codes and button presses, answers the colour
// request when `colourReply` is set, and fills owner-drawn items green. Tests create a control
// with Make, act on it, then look at the recorded values or at Pixel. `colourReply` belongs to the
// fixture, and TearDown deletes whatever it still holds.
class StaticTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    Handlers()[parent] = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_COMMAND) codes.push_back(HIWORD(w));
      if (m == WM_LBUTTONDOWN) ++parentDowns;
      // With no brush set, the request falls through and the control gets the default colours.
      if (m == WM_CTLCOLORSTATIC && colourReply) {
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
        // Transparent text leaves the brush's colour showing between the letters.
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(colourReply);
      }
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        ownerType = d->CtlType;
        HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        return TRUE;
      }
      return std::nullopt;
    };
  }
  void TearDown() override {
    if (colourReply) DeleteObject(colourReply);
    WindowTest::TearDown();
  }
  HWND Make(DWORD style, RECT r = {10, 10, 110, 40}, LPCWSTR text = u"Label") {
    return CreateWindowExW(0, WC_STATICW, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(std::uintptr_t(4)), nullptr, nullptr);
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // Takes the parent's client coordinates, not the control's: with a control at 10, 10, Pixel(12,
  // 38) reads its own point 2, 28. Pending paints run first, so the result reflects the latest
  // change.
  COLORREF Pixel(int x, int y) {
    platform::window::PumpPending();
    HDC dc = GetDC(parent);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(parent, dc);
    return c;
  }
  HWND parent = nullptr;
  std::vector<UINT> codes;
  int parentDowns = 0;
  HBRUSH colourReply = nullptr;
  UINT ownerType = 0;
};

TEST_F(StaticTest, WithoutNotifyTheMouseGoesThrough) {
  HWND s = Make(SS_LEFT);
  headless->Click(Screen(s, 5, 5));
  EXPECT_EQ(parentDowns, 1);
  EXPECT_TRUE(codes.empty());
}

TEST_F(StaticTest, NotifyReportsClicksAndDoubleClicks) {
  HWND s = Make(SS_LEFT | SS_NOTIFY);
  headless->Click(Screen(s, 5, 5));
  EXPECT_EQ(parentDowns, 0);
  // The same point with no clock step in between, so the pair counts as a double click and reports
  // STN_DBLCLK in place of a second STN_CLICKED.
  headless->Click(Screen(s, 5, 5));  // the second click of a double click
  EXPECT_EQ(codes, (std::vector<UINT>{STN_CLICKED, STN_DBLCLK}));
  codes.clear();
  EnableWindow(s, FALSE);
  EnableWindow(s, TRUE);
  EXPECT_EQ(codes, (std::vector<UINT>{STN_DISABLE, STN_ENABLE}));
}

TEST_F(StaticTest, ParentColours) {
  colourReply = CreateSolidBrush(RGB(255, 0, 0));
  HWND s = Make(SS_CENTER, {10, 10, 110, 40}, u"MMMM");
  EXPECT_EQ(Pixel(12, 38), RGB(255, 0, 0));
  int blue = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 30; x < 90; ++x) {
      COLORREF c = Pixel(x, y);
      // The limits let smoothed edges count: 70% blue over red is about B 178, R 77 and passes,
      // while an even mix at 128 does not.
      blue += GetBValue(c) > 150 && GetRValue(c) < 100 ? 1 : 0;
    }
  EXPECT_GT(blue, 5);
  // A null brush leaves the parent's background.
  DeleteObject(colourReply);
  colourReply = HBRUSH(GetStockObject(NULL_BRUSH));
  // Changing the reply repaints nothing by itself, so the parent and its children are redrawn.
  RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  EXPECT_EQ(Pixel(12, 38), GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(IsWindow(s));
  // Keeps TearDown from deleting a stock brush; the red one is already gone.
  colourReply = nullptr;
}

TEST_F(StaticTest, BitmapImageAndBadHandles) {
  HWND s = Make(SS_BITMAP, {10, 10, 110, 110}, u"");
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a fresh memory DC would give a monochrome bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 10);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 20, 10};
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  FillRect(mem, &all, red);
  DeleteObject(red);
  // The bitmap has to leave the memory DC first, as it can be selected into just one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);

  // The answer is the previous image, and there was none.
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(rc.right, 20);  // the control takes the bitmap's size
  EXPECT_EQ(rc.bottom, 10);
  EXPECT_EQ(Pixel(15, 15), RGB(200, 0, 0));

  // A forged number shows nothing and is not kept.
  SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(0x4242));
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  InvalidateRect(s, nullptr, TRUE);
  EXPECT_NE(Pixel(15, 15), RGB(200, 0, 0));
  // A bitmap deleted while shown is no longer reported nor drawn.
  SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
  DeleteObject(bmp);
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  InvalidateRect(s, nullptr, TRUE);
  EXPECT_NE(Pixel(15, 15), RGB(200, 0, 0));
}

TEST_F(StaticTest, OwnerDrawAsksTheParent) {
  Make(SS_OWNERDRAW);
  // Reading the pixel pumps the paint that sends WM_DRAWITEM, so it must come before the check of
  // `ownerType`.
  EXPECT_EQ(Pixel(50, 20), RGB(0, 255, 0));
  EXPECT_EQ(ownerType, ODT_STATIC);
}

}  // namespace
