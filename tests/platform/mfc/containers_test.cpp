// The container painting model the panels, tab pages and status bar build
// on, at the platform level: each container keeps its finished client
// picture in a memory DC (its back DC) and transparent children copy their
// background from it at their own offset, nested to any depth and through
// a container that passes its parent's picture on (as the tab control
// does); parents paint before their children; round window regions set
// without redraw clip painting and hit testing; HTTRANSPARENT lets clicks
// through to what lies beneath.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/mfc/mfc.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Every pixel of the page says where it is, so a background copied from
// the wrong place shows at once.
COLORREF PagePixel(int x, int y, int blue) { return RGB(BYTE(x), BYTE(y), BYTE(blue)); }
constexpr COLORREF kMarker = RGB(255, 0, 0);

struct Box {
  HWND hwnd = nullptr;
  Box* parent = nullptr;
  bool container = true;     // keeps a back DC
  bool passThrough = false;  // offers its parent's picture instead of one of its own
  RECT marker{};             // a square it draws into its own picture
  std::unique_ptr<CDC> back;
  std::unique_ptr<CBitmap> bmp;
  CBitmap* old = nullptr;
  ~Box() { Release(); }
  void Release() {
    if (back && old) back->SelectObject(old);
    back.reset();
    bmp.reset();
    old = nullptr;
  }
};

// The picture a child of `b` copies from, and where `b`'s client area lies in it.
CDC* BackDCOf(Box* b, POINT* origin) {
  *origin = POINT{0, 0};
  while (b && b->passThrough) {
    POINT p{0, 0};
    MapWindowPoints(b->hwnd, b->parent ? b->parent->hwnd : nullptr, &p, 1);
    origin->x += p.x;
    origin->y += p.y;
    b = b->parent;
  }
  return b ? b->back.get() : nullptr;
}

class ContainerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    boxes.clear();
    page = Add(nullptr, {0, 0, 256, 256});
  }
  void TearDown() override {
    boxes.clear();
    WindowTest::TearDown();
    platform::mfc::DeleteTempObjects();
  }
  Box* Add(Box* parent, RECT r, DWORD style = WS_CLIPCHILDREN) {
    auto b = std::make_unique<Box>();
    b->parent = parent;
    Box* raw = b.get();
    b->hwnd = parent ? Child(parent->hwnd, r, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style)
                     : Top(WS_POPUP | WS_VISIBLE | style, r);
    Handlers()[raw->hwnd] = [this, raw](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_ERASEBKGND) return 1;  // the paint covers everything
      if (m == WM_NCHITTEST && raw->container && raw->parent && !clickable) return HTTRANSPARENT;
      if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) clicks.push_back(raw);
      if (m != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      HDC dc = w ? reinterpret_cast<HDC>(w) : BeginPaint(h, &ps);
      Paint(raw, dc);
      if (!w) EndPaint(h, &ps);
      return 0;
    };
    boxes.push_back(std::move(b));
    return raw;
  }
  // The whole client picture in memory, from the parent's back DC at this
  // window's own offset (or the page's pattern), then copied to the window.
  void Paint(Box* b, HDC target) {
    order.push_back(b);
    RECT rc;
    GetClientRect(b->hwnd, &rc);
    CDC* tdc = CDC::FromHandle(target);
    auto mem = std::make_unique<CDC>();
    mem->CreateCompatibleDC(tdc);
    auto bmp = std::make_unique<CBitmap>();
    bmp->CreateCompatibleBitmap(tdc, rc.right, rc.bottom);
    CBitmap* old = mem->SelectObject(bmp.get());
    if (!b->parent) {
      for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) SetPixel(*mem, x, y, PagePixel(x, y, blue));
    } else {
      POINT origin;
      CDC* src = BackDCOf(b->parent, &origin);
      POINT at{0, 0};
      MapWindowPoints(b->hwnd, b->parent->hwnd, &at, 1);
      if (src) mem->BitBlt(0, 0, rc.right, rc.bottom, src, origin.x + at.x, origin.y + at.y, SRCCOPY);
    }
    if (!IsRectEmpty(&b->marker)) mem->FillSolidRect(&b->marker, kMarker);
    BitBlt(target, 0, 0, rc.right, rc.bottom, *mem, 0, 0, SRCCOPY);
    if (b->container && !b->passThrough) {
      b->Release();
      b->back = std::move(mem);
      b->bmp = std::move(bmp);
      b->old = old;
    } else {
      mem->SelectObject(old);
    }
  }
  // A pixel of the page window's surface (page client coordinates: it has no frame).
  COLORREF At(int x, int y) {
    platform::window::PumpPending();
    cairo_surface_t* s = platform::window::TopLevelSurface(page->hwnd);
    if (!s) return CLR_INVALID;
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
  }
  POINT Screen(Box* b, int x, int y) {
    POINT p{x, y};
    ClientToScreen(b->hwnd, &p);
    return p;
  }
  std::vector<std::unique_ptr<Box>> boxes;
  std::vector<Box*> order, clicks;
  Box* page = nullptr;
  int blue = 0x80;
  bool clickable = false;
};

// Transparent boxes show exactly the page beneath them, a depth's own
// marker included, wherever they sit.
TEST_F(ContainerTest, TransparentChildrenShowTheRightBackgroundAtEveryDepth) {
  Box* a = Add(page, {20, 15, 220, 215});   // depth 1
  Box* b = Add(a, {10, 12, 190, 190});      // depth 2, page (30, 27)
  b->marker = RECT{40, 40, 50, 50};         // page (70, 67)
  Box* c = Add(b, {30, 30, 120, 120});      // depth 3, page (60, 57)
  Box* leaf = Add(c, {15, 15, 60, 60});     // a transparent non-container, page (75, 72)
  leaf->container = false;
  UpdateWindow(page->hwnd);
  EXPECT_EQ(order, (std::vector<Box*>{page, a, b, c, leaf}));  // parents first
  struct Probe {
    const char* where;
    int x, y;
    COLORREF expect;
  } probes[] = {
      {"depth 1", 25, 20, PagePixel(25, 20, 0x80)},
      {"depth 2", 35, 30, PagePixel(35, 30, 0x80)},
      {"depth 3", 61, 58, PagePixel(61, 58, 0x80)},
      {"leaf, beside the marker", 85, 74, PagePixel(85, 74, 0x80)},
      {"leaf, over depth 2's marker", 77, 74, kMarker},
      {"depth 2's marker beside the leaf, through depth 3", 71, 68, kMarker},
      {"leaf's far corner", 119, 116, PagePixel(119, 116, 0x80)},
  };
  for (const Probe& p : probes) EXPECT_EQ(At(p.x, p.y), p.expect) << p.where;

  // A parent repainted with its children repaints before them, so they copy the new picture.
  order.clear();
  blue = 0x40;
  RedrawWindow(page->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(order.front(), page);
  EXPECT_EQ(order.back(), leaf);
  EXPECT_EQ(At(85, 74), PagePixel(85, 74, 0x40));
  // A child repainted alone copies its parent's last picture.
  blue = 0x10;
  RedrawWindow(leaf->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(At(85, 74), PagePixel(85, 74, 0x40));
  // Moved, a child copies from its new place.
  MoveWindow(leaf->hwnd, 20, 10, 40, 40, TRUE);
  UpdateWindow(page->hwnd);
  EXPECT_EQ(At(81, 68), PagePixel(81, 68, 0x40));
}

// A container that offers its parent's picture (the tab control) must add
// its own position, or its children's backgrounds shift by it.
TEST_F(ContainerTest, PassThroughContainerAddsItsOwnOffset) {
  Box* tabs = Add(page, {40, 30, 240, 230});
  tabs->passThrough = true;
  Box* tabPage = Add(tabs, {4, 24, 196, 196});  // page (44, 54)
  Box* inner = Add(tabPage, {10, 10, 100, 100});  // page (54, 64)
  inner->container = false;
  UpdateWindow(page->hwnd);
  EXPECT_EQ(At(45, 55), PagePixel(45, 55, 0x80));
  EXPECT_EQ(At(60, 70), PagePixel(60, 70, 0x80));
  // The offset a child gets from its pass-through parent: that parent's place.
  POINT origin;
  EXPECT_EQ(BackDCOf(tabs, &origin), page->back.get());
  EXPECT_EQ(origin.x, 40);
  EXPECT_EQ(origin.y, 30);
}

// A rounded panel: the region is set without a redraw (nothing is
// invalidated), then clips the panel's painting and its hit testing.
TEST_F(ContainerTest, RoundRegionClipsPaintingAndClicks) {
  clickable = true;
  Box* round = Add(page, {50, 50, 150, 130});
  round->marker = RECT{0, 0, 100, 80};  // the panel's whole body
  UpdateWindow(page->hwnd);
  HRGN rgn = CreateRoundRectRgn(0, 0, 101, 81, 30, 30);  // the ellipse's width and height
  ASSERT_NE(SetWindowRgn(round->hwnd, rgn, FALSE), 0);
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(page->hwnd, &pending, FALSE));
  EXPECT_FALSE(GetUpdateRect(round->hwnd, &pending, FALSE));
  RedrawWindow(page->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(At(51, 51), PagePixel(51, 51, 0x80));  // the corner shows the page
  EXPECT_EQ(At(100, 90), kMarker);
  EXPECT_EQ(At(149, 129), PagePixel(149, 129, 0x80));
  EXPECT_EQ(At(149, 90), kMarker);  // the straight edge is the panel's
  clicks.clear();
  headless->Click(Screen(page, 51, 51));
  headless->Click(Screen(page, 100, 90));
  EXPECT_EQ(clicks, (std::vector<Box*>{page, round}));
}

// Without a double-click handler a panel answers HTTRANSPARENT: clicks on
// it reach the window beneath (a sibling under it, else its parent), while
// its own children are still hit first. With one it takes them itself.
TEST_F(ContainerTest, TransparentHitTestLetsClicksThrough) {
  Box* beneath = Add(page, {10, 10, 120, 120});
  beneath->container = false;  // an ordinary control: answers its own hit test
  Box* panel = Add(page, {60, 60, 200, 200});  // above it in the z-order
  Box* button = Add(panel, {50, 50, 90, 80});
  button->container = false;
  UpdateWindow(page->hwnd);
  struct Case {
    const char* where;
    int x, y;  // page coordinates
    Box* expect;
  } cases[] = {
      {"panel over a sibling", 70, 70, beneath},
      {"panel over the page", 150, 150, page},
      {"the panel's child", 120, 120, button},
  };
  for (const Case& c : cases) {
    clicks.clear();
    headless->Click(Screen(page, c.x, c.y));
    ASSERT_EQ(clicks.size(), 1u) << c.where;
    EXPECT_EQ(clicks[0], c.expect) << c.where;
  }
  clickable = true;
  clicks.clear();
  headless->Click(Screen(page, 150, 150));
  EXPECT_EQ(clicks, (std::vector<Box*>{panel}));
}

// The invalidate region the containers publish during layout: exact
// differences, unions and offsets of rectangles.
TEST_F(ContainerTest, InvalidateRegionArithmetic) {
  HRGN area = CreateRectRgn(0, 0, 200, 150);
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  struct Step {
    int mode;
    RECT r;
  } steps[] = {
      {RGN_DIFF, {0, 20, 200, 150}},  // a page covers the body
      {RGN_DIFF, {2, 0, 62, 20}},     // the selected tab
      {RGN_OR, {160, 2, 200, 18}},    // the scroll arrows come back
  };
  for (const Step& s : steps) {
    SetRectRgn(piece, s.r.left, s.r.top, s.r.right, s.r.bottom);
    CombineRgn(area, area, piece, s.mode);
  }
  OffsetRgn(area, 40, 30);  // into the parent's coordinates
  struct Point {
    int x, y;
    bool in;
  } points[] = {{40, 30, true}, {41, 49, true}, {42, 30, false}, {101, 49, false}, {102, 30, true},
                {210, 40, true}, {239, 47, true}, {100, 50, false}, {239, 179, false}};
  for (const Point& p : points) EXPECT_EQ(PtInRegion(area, p.x, p.y) != 0, p.in) << p.x << "," << p.y;
  RECT box;
  GetRgnBox(area, &box);
  EXPECT_EQ(box.left, 40);
  EXPECT_EQ(box.bottom, 50);
  DeleteObject(piece);
  DeleteObject(area);
}

}  // namespace
