// The paint cycle on the headless back end: message order, clipping of
// children, siblings and window regions, synchronous updates, scrolling and
// invalidation from another thread.
#include <string>
#include <thread>

#include "tests/platform/paint/pixels.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
using ptest::kBlue;
using ptest::kGreen;
using ptest::kRed;
using ptest::kWhite;

namespace {

class PaintCycle : public WindowTest {
 protected:
  // Paints the whole client area in `colour`; records "name:nc", "name:erase"
  // and "name:paint" (after BeginPaint, so erasing comes before it).
  void Paints(HWND h, const std::string& name, COLORREF colour, bool erase = true) {
    Handlers()[h] = [this, name, colour, erase](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_NCPAINT) events.push_back(name + ":nc");
      if (m == WM_ERASEBKGND) {
        events.push_back(name + ":erase");
        if (!erase) return 1;
        (void)wp;
      }
      if (m == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        events.push_back(name + ":paint");
        lastPaint[w] = ps.rcPaint;
        ++paints[w];
        if (colour != CLR_INVALID) {
          RECT c{};
          GetClientRect(w, &c);
          HBRUSH b = CreateSolidBrush(colour);
          FillRect(dc, &c, b);
          DeleteObject(b);
        }
        EndPaint(w, &ps);
        return 0;
      }
      return std::nullopt;
    };
  }
  // Colour of a client pixel read through the window's own DC.
  COLORREF At(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
  void Settle() { platform::window::PumpPending(); }
  std::vector<std::string> events;
  std::map<HWND, RECT> lastPaint;
  std::map<HWND, int> paints;
};

}  // namespace

TEST_F(PaintCycle, FrameThenBackgroundThenContentsParentBeforeChildren) {
  HWND top = Top();
  // Bordered, so the children have a frame to paint too.
  HWND a = Child(top, {10, 10, 60, 60}, WS_CHILD | WS_VISIBLE | WS_BORDER);
  HWND b = Child(a, {5, 5, 20, 20}, WS_CHILD | WS_VISIBLE | WS_BORDER);
  Paints(top, "top", kWhite);
  Paints(a, "a", kRed);
  Paints(b, "b", kBlue);
  Settle();
  events.clear();
  ASSERT_TRUE(RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                                                      RDW_UPDATENOW));
  std::vector<std::string> expect = {"top:nc", "top:erase", "top:paint", "a:nc", "a:erase", "a:paint",
                                     "b:nc",   "b:erase",   "b:paint"};
  EXPECT_EQ(events, expect);
  EXPECT_EQ(At(b, 1, 1), kBlue);
  EXPECT_EQ(At(a, 1, 1), kRed);
  // Invalidating without erasing skips WM_ERASEBKGND.
  events.clear();
  RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(events, (std::vector<std::string>{"a:paint"}));
}

TEST_F(PaintCycle, ClipChildrenKeepsTheParentOffItsChildren) {
  for (bool clip : {false, true}) {
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0));
    HWND kid = Child(top, {20, 20, 60, 60});
    Paints(kid, "kid", kGreen);
    Settle();
    // The parent floods its client area; the child leaves its pixels alone.
    Paints(top, "top", kRed);
    Paints(kid, "kid", CLR_INVALID, false);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(At(top, 5, 5), kRed);
    EXPECT_EQ(At(kid, 10, 10), clip ? kGreen : kRed) << "WS_CLIPCHILDREN " << clip;
    DestroyWindow(top);
  }
}

TEST_F(PaintCycle, ClipSiblingsKeepsALowerSiblingOffAnUpperOne) {
  for (bool clip : {false, true}) {
    HWND top = Top();
    DWORD style = WS_CHILD | WS_VISIBLE | (clip ? WS_CLIPSIBLINGS : 0);
    HWND first = Child(top, {10, 10, 60, 60}, style);
    HWND second = Child(top, {40, 40, 90, 90}, style);
    HWND upper = GetWindow(top, GW_CHILD);
    ASSERT_TRUE(upper == first || upper == second);
    HWND lower = upper == first ? second : first;
    Paints(upper, "upper", kBlue);
    Paints(lower, "lower", kRed);
    Settle();
    // Repaint only the lower one: without the style it paints over the upper.
    RedrawWindow(lower, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    POINT overlap{45, 45};
    MapWindowPoints(top, upper, &overlap, 1);
    EXPECT_EQ(At(upper, overlap.x, overlap.y), clip ? kBlue : kRed) << "WS_CLIPSIBLINGS " << clip;
    DestroyWindow(top);
  }
}

TEST_F(PaintCycle, SiblingClippingFollowsZOrderChangesAndDestruction) {
  HWND top = Top();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  HWND red = Child(top, {10, 10, 60, 60}, style);
  HWND blue = Child(top, {30, 30, 80, 80}, style);  // newer, so above red
  Paints(top, "top", kWhite);
  Paints(red, "red", kRed);
  Paints(blue, "blue", kBlue);
  Settle();
  auto repaint = [](HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
  const int x = 40, y = 40;  // where both overlap, in the parent's client area
  repaint(red);
  EXPECT_EQ(At(top, x, y), kBlue);
  SetWindowPos(blue, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  repaint(red);
  EXPECT_EQ(At(top, x, y), kRed);
  repaint(blue);
  EXPECT_EQ(At(top, x, y), kRed) << "blue is below red now";
  SetWindowPos(red, blue, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);  // red under blue again
  repaint(blue);
  EXPECT_EQ(At(top, x, y), kBlue);
  SetWindowPos(blue, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  repaint(red);
  ASSERT_EQ(At(top, x, y), kRed);
  // A destroyed or moved-away sibling clips nothing any more.
  DestroyWindow(red);
  repaint(blue);
  EXPECT_EQ(At(top, x, y), kBlue);
  HWND green = Child(top, {0, 0, 100, 100}, style);
  HWND other = Top();
  Paints(green, "green", kGreen);
  repaint(green);
  ASSERT_EQ(At(top, x, y), kGreen);
  SetParent(green, other);
  repaint(blue);
  EXPECT_EQ(At(top, x, y), kBlue);
  DestroyWindow(other);
  DestroyWindow(top);
}

TEST_F(PaintCycle, TheLoopFindsEveryInvalidWindowAmongManyPaintedSiblings) {
  HWND top = Top();
  std::vector<HWND> kids;
  for (int i = 0; i < 50; ++i) kids.push_back(Child(top, {i * 3, 0, i * 3 + 3, 3}));
  HWND holder = Child(top, {0, 50, 40, 90});
  HWND inner = Child(holder, {5, 5, 20, 20});
  for (HWND k : kids) Paints(k, "kid", kRed);
  Paints(holder, "holder", kWhite);
  Paints(inner, "inner", kBlue);
  Settle();
  paints.clear();
  // One invalid child in the middle of the list, one under a clean parent.
  InvalidateRect(kids[25], nullptr, TRUE);
  InvalidateRect(inner, nullptr, TRUE);
  Settle();
  int total = 0;
  for (auto& [h, n] : paints) total += n;
  EXPECT_EQ(paints[kids[25]], 1);
  EXPECT_EQ(paints[inner], 1);
  EXPECT_EQ(total, 2);
  DestroyWindow(top);
}

TEST_F(PaintCycle, WindowRegionClipsPaintingAndIsOwnedByTheWindow) {
  HWND top = Top();
  HWND kid = Child(top, {10, 10, 50, 50});
  Paints(top, "top", kWhite);
  Paints(kid, "kid", kRed);
  HRGN round = CreateEllipticRgn(0, 0, 40, 40);
  EXPECT_NE(SetWindowRgn(kid, round, TRUE), 0);
  Settle();
  EXPECT_EQ(At(top, 11, 11), kWhite);  // the child's corner shows the parent
  EXPECT_EQ(At(top, 30, 30), kRed);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(kid, copy), ERROR);
  EXPECT_FALSE(PtInRegion(copy, 0, 0));
  EXPECT_TRUE(PtInRegion(copy, 20, 20));
  DeleteObject(copy);
  // The window holds the region until it is replaced; null removes it.
  EXPECT_NE(SetWindowRgn(kid, nullptr, TRUE), 0);
  Settle();
  EXPECT_EQ(At(top, 11, 11), kRed);
}

TEST_F(PaintCycle, UpdateWindowAndRedrawWindowPaintBeforeReturning) {
  HWND top = Top();
  Paints(top, "top", kBlue);
  Settle();
  int before = paints[top];
  RECT r{5, 6, 30, 40};
  InvalidateRect(top, &r, TRUE);
  RECT upd{};
  EXPECT_TRUE(GetUpdateRect(top, &upd, FALSE));
  EXPECT_EQ(upd, r);
  EXPECT_EQ(paints[top], before);  // nothing until asked
  EXPECT_TRUE(UpdateWindow(top));
  EXPECT_EQ(paints[top], before + 1);
  EXPECT_EQ(lastPaint[top], r);
  EXPECT_FALSE(GetUpdateRect(top, &upd, FALSE));
  // Nothing pending: UpdateWindow does not paint.
  UpdateWindow(top);
  EXPECT_EQ(paints[top], before + 1);
  RedrawWindow(top, &r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(paints[top], before + 2);
  // Validating removes pending work.
  InvalidateRect(top, nullptr, TRUE);
  ValidateRect(top, nullptr);
  UpdateWindow(top);
  EXPECT_EQ(paints[top], before + 2);
  // Dead windows are refused.
  DestroyWindow(top);
  EXPECT_FALSE(UpdateWindow(top));
  EXPECT_FALSE(InvalidateRect(top, nullptr, TRUE));
}

TEST_F(PaintCycle, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  HWND top = Top();
  // Red left of x = 50, blue from there on.
  Handlers()[top] = [this](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    lastPaint[w] = ps.rcPaint;
    ++paints[w];
    RECT c{};
    GetClientRect(w, &c);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    RECT left{0, 0, 50, c.bottom}, right{50, 0, c.right, c.bottom};
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(w, &ps);
    return 0;
  };
  Settle();
  ASSERT_EQ(At(top, 55, 5), kBlue);
  RECT client{};
  GetClientRect(top, &client);
  ASSERT_TRUE(ScrollWindow(top, 10, 0, nullptr, nullptr));
  EXPECT_EQ(At(top, 55, 5), kRed);  // moved right by ten
  EXPECT_EQ(At(top, 60, 5), kBlue);
  RECT upd{};
  EXPECT_TRUE(GetUpdateRect(top, &upd, FALSE));
  EXPECT_EQ(upd, (RECT{0, 0, 10, client.bottom}));
  int before = paints[top];
  Settle();
  EXPECT_EQ(paints[top], before + 1);
  EXPECT_EQ(lastPaint[top], (RECT{0, 0, 10, client.bottom}));
  // Scrolling up by more than the height leaves everything to repaint.
  ScrollWindow(top, 0, -1000, nullptr, nullptr);
  EXPECT_TRUE(GetUpdateRect(top, &upd, FALSE));
  EXPECT_EQ(upd, client);
}

TEST_F(PaintCycle, InvalidateFromAWorkerThreadPaintsOnTheWindowThread) {
  HWND top = Top();
  Paints(top, "top", kGreen);
  Settle();
  int before = paints[top];
  std::thread::id painter;
  Handlers()[top] = [&, inner = Handlers()[top]](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (m == WM_PAINT) painter = std::this_thread::get_id();
    return inner(w, m, wp, lp);
  };
  RECT r{3, 4, 33, 44};
  BOOL ok = FALSE;
  std::thread worker([&] { ok = InvalidateRect(top, &r, FALSE); });
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(paints[top], before);  // the worker only queues
  Settle();
  EXPECT_EQ(paints[top], before + 1);
  EXPECT_EQ(lastPaint[top], r);
  EXPECT_EQ(painter, std::this_thread::get_id());
  // A dead window from a worker is a harmless no-op.
  DestroyWindow(top);
  std::thread late([&] { ok = InvalidateRect(top, &r, FALSE); });
  late.join();
  EXPECT_FALSE(ok);
  Settle();
}

// Clipping, invalidation and hit testing give the same answers whether a
// parent has a few children (walked one by one) or many (looked up by place).
TEST_F(PaintCycle, FewAndManyChildrenClipInvalidateAndHitTestAlike) {
  for (int n : {4, 64}) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    std::vector<HWND> kids;
    std::vector<RECT> rects;
    for (int i = 0; i < n; ++i) {
      RECT r{(i % 16) * 12, (i / 16) * 12, (i % 16) * 12 + 20, (i / 16) * 12 + 20};  // each overlaps the next
      kids.push_back(Child(top, r, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS));
      rects.push_back(r);
      Paints(kids.back(), "kid", kRed);
    }
    HWND a = kids[0], b = kids[1];  // b is newer, so above a where they overlap
    Paints(top, "top", kWhite);
    Paints(b, "b", kBlue);
    Settle();
    auto repaint = [](HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
    const POINT both{15, 5};
    auto hit = [&](POINT p) {
      POINT s = p;
      ClientToScreen(top, &s);
      HWND viaScreen = WindowFromPoint(s);
      EXPECT_EQ(viaScreen, ChildWindowFromPoint(top, p)) << n;
      return viaScreen;
    };
    repaint(a);
    EXPECT_EQ(At(top, both.x, both.y), kBlue) << n;
    EXPECT_EQ(hit(both), b) << n;
    // Moved away, b clips nothing there; moved back under a, a wins.
    SetWindowPos(b, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    repaint(a);
    EXPECT_EQ(At(top, both.x, both.y), kRed) << n;
    EXPECT_EQ(hit(both), a) << n;
    SetWindowPos(b, HWND_BOTTOM, 12, 0, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
    repaint(b);
    EXPECT_EQ(At(top, both.x, both.y), kRed) << n;
    EXPECT_EQ(hit(both), a) << n;
    // Put straight under b, between two siblings: b is on top again.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    repaint(b);
    repaint(a);
    EXPECT_EQ(At(top, both.x, both.y), kBlue) << n;
    EXPECT_EQ(hit(both), b) << n;
    // Invalidating part of the parent reaches exactly the children under it.
    Settle();
    paints.clear();
    const RECT area{30, 10, 34, 14};
    RedrawWindow(top, &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int i = 0; i < n; ++i) {
      RECT r = i == 1 ? RECT{12, 0, 32, 20} : rects[size_t(i)], meet{};
      EXPECT_EQ(paints[kids[size_t(i)]], IntersectRect(&meet, &r, &area) ? 1 : 0) << n << " child " << i;
    }
    // A destroyed child neither clips nor is hit.
    DestroyWindow(b);
    repaint(a);
    EXPECT_EQ(At(top, both.x, both.y), kRed) << n;
    EXPECT_EQ(hit(both), a) << n;
    DestroyWindow(top);
  }
}

// The loop visits only children owed a paint or holding one that is; a
// window owed one still gets it after its parent moves to another window.
TEST_F(PaintCycle, AWindowOwedAPaintIsFoundAfterItsParentMoves) {
  HWND a = Top(), b = Top(WS_POPUP | WS_VISIBLE, {300, 10, 500, 160});
  HWND holder = Child(a, {0, 0, 100, 100});
  HWND inner = Child(holder, {10, 10, 50, 50});
  Paints(inner, "inner", kBlue);
  Settle();
  paints.clear();
  InvalidateRect(inner, nullptr, TRUE);
  SetParent(holder, b);
  ShowWindow(holder, SW_SHOWNA);
  Settle();
  EXPECT_EQ(paints[inner], 1);
  POINT p{20, 20};
  EXPECT_EQ(At(inner, p.x, p.y), kBlue);
  // Nothing owed: nothing painted, however often the loop looks.
  paints.clear();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(paints[inner], 0);
  DestroyWindow(a);
  DestroyWindow(b);
}
