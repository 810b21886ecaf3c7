// The button, check box and static widgets on the headless screen with a
// script host: slice selection (pixels), default sizes, label placement,
// skin reloads, bitmap handles from script and the diagnostic record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "host/tools/lutools.h"
#include "script/diaglog.h"
#include "tests/support/widget_fixture.h"
#include "widgets/buttons/buttons.h"

namespace {

const auto* g_env = fettle::test::AddWidgetEnvironment(
    {800, 600}, {fettle::RegisterJSButton, fettle::RegisterJSCheckBox, fettle::RegisterJSStatic});

constexpr COLORREF kHover = RGB(255, 0, 0), kNormal = RGB(0, 160, 0), kPressed = RGB(0, 0, 255),
    kDisabled = RGB(128, 128, 128);

class ButtonWidgets : public fettle::test::WidgetTest {
 protected:
  void SetUp() override {
    SetSkinRoot("tests/pages/button/skins");
    WidgetTest::SetUp();
  }

  // A label pixel: red above 120 over the green face.
  static bool IsLabel(std::uint32_t argb) { return GetRValue(Rgb(argb)) > 120; }

  // The leftmost column in the rows [y0, y1) holding a label pixel, or -1.
  int LeftmostOf(CWnd* w, int x1, int y0, int y1) {
    Repaint(w);
    const std::vector<std::uint32_t> px = Pixels(OnPage(w, RECT{0, y0, x1, y1}));
    if (px.size() != std::size_t(x1) * std::size_t(y1 - y0)) return -1;
    for (int x = 0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if (IsLabel(px[std::size_t(y - y0) * x1 + x])) return x;
    return -1;
  }

  // The topmost row in the columns [x0, x1) holding a label pixel, or -1.
  int TopmostOf(CWnd* w, int x0, int x1, int y1) {
    Repaint(w);
    const std::vector<std::uint32_t> px = Pixels(OnPage(w, RECT{x0, 0, x1, y1}));
    if (px.size() != std::size_t(x1 - x0) * std::size_t(y1)) return -1;
    for (int y = 0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (IsLabel(px[std::size_t(y) * (x1 - x0) + (x - x0)])) return y;
    return -1;
  }
};

// The strip is 42 pixels high: 10-pixel slices and two yellow rows that are
// never shown. Corners avoid the label.
TEST_F(ButtonWidgets, SliceFollowsTheState) {
  CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"image", u"strip.png"}, {u"width", u"80"}, {u"height", u"20"},
                                 {u"label", u"Go"}});
  Build();
  ASSERT_EQ(b->stripHeight, 42);
  auto corners = [&](COLORREF c, const char* what) {
    for (POINT p : {POINT{1, 1}, POINT{78, 1}, POINT{1, 19}, POINT{78, 19}})
      EXPECT_EQ(Pixel(b, p.x, p.y), c) << what << " at " << p.x << "," << p.y;
  };
  corners(kNormal, "normal");
  b->SendMessage(WM_MOUSEHOVER, 0, 0);
  corners(kHover, "hover");
  b->SendMessage(WM_MOUSELEAVE, 0, 0);
  b->SendMessage(BM_SETSTATE, TRUE, 0);
  corners(kPressed, "pressed");
  b->SendMessage(BM_SETSTATE, FALSE, 0);
  ASSERT_TRUE(Js("b.SetEnable(false); b.GetEnable() === false"));
  corners(kDisabled, "disabled");
  // Disabled dominates hover.
  b->SendMessage(WM_MOUSEHOVER, 0, 0);
  corners(kDisabled, "disabled and hovered");
  ASSERT_TRUE(Js("b.SetEnable(); b.GetEnable() === true"));
  b->SendMessage(WM_MOUSELEAVE, 0, 0);
  corners(kNormal, "enabled again");
}

TEST_F(ButtonWidgets, DefaultSizes) {
  CLuButton* b = Add<CLuButton>({});
  CLuCheckBox* c = Add<CLuCheckBox>({{u"top", u"40"}});
  CLuStatic* s = Add<CLuStatic>({{u"top", u"70"}});
  Build();
  CRect r;
  b->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(100, 25));
  c->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(16, 16));
  s->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(100, 25));
  // Without an image the platform draws its standard push button.
  EXPECT_FALSE((b->GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW);
  EXPECT_EQ(Pixel(b, 3, 3), GetSysColor(COLOR_BTNFACE));
}

// A page window that notes the radio messages its children send.
class RadioParent : public CLuWindow {
 public:
  std::vector<WPARAM> radioIds;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LURADIO_CLICKED) radioIds.push_back(wParam);
    return CLuWindow::WindowProc(message, wParam, lParam);
  }
};

// In radio mode a click only tells the parent (with the control id); the
// check itself is the group's business. A check box toggles instead.
TEST_F(ButtonWidgets, RadioClickGoesToTheParent) {
  auto* parent = NewPage<RadioParent>({300, 200});
  CLuCheckBox* radio = Add<CLuCheckBox>({{u"label", u"One"}, {u"width", u"80"}});
  radio->SetRadioMode(true);
  CLuCheckBox* check = Add<CLuCheckBox>({{u"label", u"Two"}, {u"width", u"80"}, {u"top", u"40"}});
  Build();
  radio->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  radio->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  check->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  check->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(parent->radioIds, std::vector<WPARAM>{WPARAM(radio->controlId)});
  EXPECT_EQ(radio->GetCheck(), 0);
  EXPECT_EQ(check->GetCheck(), 1);
}

// A new label reaches the platform's own look too (no skin strip there).
TEST_F(ButtonWidgets, NewLabelShowsWithoutASkin) {
  CLuButton* b = Add<CLuButton>({{u"id", u"plain"}, {u"label", u"Old"}});
  Build();
  ASSERT_TRUE(Js("plain.SetText('New'); true"));
  CString text;
  b->GetWindowText(text);
  EXPECT_EQ(text, CString(u"New"));
  b->Put(u"label", u"Translated");
  b->RefreshLanguage();
  b->GetWindowText(text);
  EXPECT_EQ(text, CString(u"Translated"));
}

// "Center" with a capital C is not "center": the label starts at textposx.
TEST_F(ButtonWidgets, TextAlignIsCaseSensitive) {
  CLuButton* centred = Add<CLuButton>({{u"image", u"strip.png"}, {u"label", u"II"}, {u"textposx", u"50"},
                                       {u"text-align", u"center"}, {u"disable-color", u"#ffffff"}});
  CLuButton* other = Add<CLuButton>({{u"image", u"strip.png"}, {u"label", u"II"}, {u"textposx", u"50"},
                                     {u"text-align", u"Center"}, {u"top", u"40"}});
  Build();
  centred->font->SetFontColor(RGB(255, 255, 255));
  other->font->SetFontColor(RGB(255, 255, 255));
  const int c = LeftmostOf(centred, 100, 0, 25);
  const int o = LeftmostOf(other, 100, 0, 25);
  ASSERT_GE(c, 0);
  ASSERT_GE(o, 0);
  EXPECT_LT(c, 50);
  EXPECT_GE(o, 50);
}

// A label placed with textposx/textposy starts at textposy; only an unplaced
// label is centred vertically.
TEST_F(ButtonWidgets, PlacedLabelStartsAtTextPosY) {
  CLuButton* placed = Add<CLuButton>({{u"image", u"strip.png"}, {u"label", u"II"}, {u"textposx", u"10"},
                                      {u"textposy", u"1"}, {u"text-align", u"left"}, {u"height", u"40"}});
  CLuButton* centred = Add<CLuButton>({{u"image", u"strip.png"}, {u"label", u"II"}, {u"height", u"40"}, {u"top", u"50"}});
  Build();
  placed->font->SetFontColor(RGB(255, 255, 255));
  centred->font->SetFontColor(RGB(255, 255, 255));
  const int p = TopmostOf(placed, 0, 100, 40);
  const int c = TopmostOf(centred, 0, 100, 40);
  ASSERT_GE(p, 0);
  ASSERT_GE(c, 0);
  EXPECT_LE(p, 6);
  EXPECT_GE(c, 10);
}

TEST_F(ButtonWidgets, SkinReloadsReplaceTheStrip) {
  CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"image", u"strip.png"}});
  Build();
  ASSERT_NE(b->stripBitmap, nullptr);
  EXPECT_EQ(b->stripBitmap->GetHeight(), 42u);
  b->LoadSkin(true, true);
  b->LoadSkin(true, true);
  ASSERT_NE(b->stripBitmap, nullptr);  // the earlier ones are freed (the sanitizer build sees leaks)
  ASSERT_TRUE(Js("b.SetImage('missing.png'); true"));
  EXPECT_EQ(b->stripBitmap, nullptr);
  EXPECT_EQ(b->stripWidth, 0);
  EXPECT_FALSE(b->stripImage.IsValid());
}

TEST_F(ButtonWidgets, SetFontWithoutArgumentsWritesTheRecord) {
  Add<CLuButton>({{u"id", u"b"}});
  Build();
  const std::string path = fettle::DiagLogPath(1);
  ASSERT_FALSE(path.empty());
  auto size = [&] {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? std::uintmax_t(0) : n;
  };
  const auto before = size();
  ASSERT_TRUE(Js("b.SetFont(); true"));
  const auto after = size();
  EXPECT_TRUE(after > before || after < before) << "a record was written (or the log rotated)";
  ASSERT_TRUE(Js("b.SetFont('#ff0000', true, -20); true"));
}

TEST_F(ButtonWidgets, StaticBitmapHandlesFromScript) {
  CLuStatic* s = Add<CLuStatic>({{u"id", u"s"}, {u"background-color", u"#00ff00"}, {u"label", u""}});
  Build();
  EXPECT_EQ(Pixel(s, 5, 5), RGB(0, 255, 0));
  // Forged and stale numbers are ignored.
  ASSERT_TRUE(Js("s.SetHBitmap('4242'); s.SetHBitmap('-1'); s.SetHBitmap('x'); s.SetHBitmap(); true"));
  EXPECT_EQ(s->pictureFixed, 0);
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  DeleteObject(red);
  SelectObject(mem, old);
  DeleteDC(mem);
  const std::string call = "s.SetHBitmap('" + std::to_string(std::uintptr_t(bmp)) + "'); true";
  ASSERT_TRUE(Js(call.c_str()));
  EXPECT_EQ(s->pictureFixed, 1);
  EXPECT_EQ(Pixel(s, 5, 5), RGB(255, 0, 0));
  DeleteObject(bmp);
  ASSERT_TRUE(Js(call.c_str()));  // now stale: the picture stays as it was
  EXPECT_EQ(Pixel(s, 5, 5), RGB(255, 0, 0));
}

TEST_F(ButtonWidgets, StaticAttributesAndLineBreaks) {
  CLuStatic* t = Add<CLuStatic>({{u"translucence", u"300"}});
  CLuStatic* m = Add<CLuStatic>({{u"id", u"m"}, {u"label", u"one\\r\\ntwo"}, {u"top", u"40"}, {u"height", u"40"}});
  CLuStatic* quiet = Add<CLuStatic>({{u"top", u"90"}});
  CLuStatic* loud = Add<CLuStatic>({{u"top", u"120"}, {u"onclick", u"f"}});
  Build();
  EXPECT_EQ(t->translucence, 128);
  EXPECT_FALSE(m->multiLine);
  Pixel(m, 0, 0);
  EXPECT_TRUE(m->multiLine) << "the escaped line break switches to multi-line at paint";
  ASSERT_TRUE(Js("m.SetMultiLine(false); true"));
  EXPECT_FALSE(m->multiLine);
  EXPECT_EQ(quiet->SendMessage(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_NE(loud->SendMessage(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

}  // namespace

namespace {

// PopWindow puts the pop-up below the button (above it near the bottom of
// the work area), less the pop-up's frame, and shows it.
TEST_F(ButtonWidgets, PopWindowPlacesBelowOrAbove) {
  CLuTools::SetWorkArea(RECT{0, 0, 800, 600});
  CLuButton* low = Add<CLuButton>({{u"id", u"b"}, {u"left", u"20"}, {u"top", u"30"}});
  CLuButton* high = Add<CLuButton>({{u"id", u"h"}, {u"left", u"20"}, {u"top", u"260"}});
  Build();
  CLuWindow pop;
  pop.Put(u"left", u"500");
  pop.Put(u"top", u"500");
  pop.Put(u"width", u"120");
  pop.Put(u"height", u"80");
  pop.preCreateControl();
  pop.CreateControl();
  ASSERT_TRUE(pop.m_hWnd);
  const int fx = GetSystemMetrics(SM_CXFRAME);
  const int fy = fx + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  PlacePopupWindow(low, &pop);
  CRect r;
  pop.GetWindowRect(&r);
  EXPECT_EQ(r.left, 20 - fx);
  EXPECT_EQ(r.top, 30 + 25 + 2 - fy);
  EXPECT_EQ(r.Size(), CSize(120, 80));
  EXPECT_TRUE(pop.IsWindowVisible());
  // 260 + 25 + 2 + 80 crosses the bottom of a 300-high page at the bottom
  // of a 350-high work area: above the button instead.
  CLuTools::SetWorkArea(RECT{0, 0, 800, 350});
  PlacePopupWindow(high, &pop);
  pop.GetWindowRect(&r);
  EXPECT_EQ(r.top, 260 - 80 - 2 - fy);
  // Objects that are no window widget do nothing.
  ASSERT_TRUE(Js("b.PopWindow({}); b.PopWindow(5); b.PopWindow(); b.PopWindow(b); true"));
  CLuTools::SetWorkArea(RECT{0, 0, 1920, 1080});
  pop.DestroyWindow();
}

}  // namespace
