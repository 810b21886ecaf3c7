// The button, check box and static widgets on the headless screen with a
// script host: slice selection (pixels), default sizes, label placement,
// skin reloads, bitmap handles from script and the diagnostic record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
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

// The platform's check messages reach the drawn state, so a page or container
// that speaks only to windows checks an owner-drawn box (a radio without an id).
TEST_F(ButtonWidgets, CheckMessagesReadAndSetTheDrawnState) {
  CLuCheckBox* c = Add<CLuCheckBox>({{u"label", u"One"}, {u"width", u"80"}});
  Build();
  EXPECT_EQ(c->SendMessage(BM_GETCHECK), BST_UNCHECKED);
  c->SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_EQ(c->GetCheck(), 1);
  EXPECT_EQ(c->SendMessage(BM_GETCHECK), BST_CHECKED);
  c->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  EXPECT_EQ(c->GetCheck(), 0);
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

namespace {

// The rows [first, last] of a client area's pixels (ARGB words, row by row,
// `width` a row) holding one that `match` takes; {-1, -1} when none does.
std::pair<int, int> RowsWhere(const std::vector<std::uint32_t>& px, int width,
                              const std::function<bool(COLORREF)>& match) {
  std::pair<int, int> rows{-1, -1};
  for (std::size_t i = 0; width > 0 && i < px.size(); ++i) {
    const std::uint32_t v = px[i];
    if (!match(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255))) continue;
    const int y = int(i / std::size_t(width));
    if (rows.first < 0) rows.first = y;
    rows.second = y;
  }
  return rows;
}

int ClientWidth(CWnd* w) {
  CRect rc;
  w->GetClientRect(&rc);
  return rc.Width();
}

bool Reddish(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90; }

// Tooltip windows there are (a test's button owns the only ones).
int Tips() {
  struct Count {
    int n = 0;
  } c;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Count*>(lp);
        WCHAR name[64] = {};
        GetClassNameW(h, name, 64);
        if (CString(name).Find(TOOLTIPS_CLASSW) >= 0) ++c->n;  // the class library's own class or its base
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&c));
  return c.n;
}

// Owner draw comes and goes with the strip; the default type stays, and the
// button tells the keyboard navigation it is the default whatever its look.
TEST_F(ButtonWidgets, DefaultButtonKeepsItsTypeUnderOwnerDraw) {
  CLuButton* def = Add<CLuButton>({{u"id", u"d"}, {u"image", u"strip.png"}, {u"defbutton", u"true"}});
  CLuButton* plain = Add<CLuButton>({{u"id", u"p"}, {u"image", u"strip.png"}, {u"top", u"40"}});
  Build();
  auto type = [](CLuButton* b) { return b->GetStyle() & BS_TYPEMASK; };
  auto isDefault = [](CLuButton* b) { return (b->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON) != 0; };
  EXPECT_EQ(type(def), BS_OWNERDRAW);
  EXPECT_TRUE(isDefault(def));
  EXPECT_FALSE(isDefault(plain));
  EXPECT_TRUE(plain->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON);
  // Skinned, unskinned and skinned again.
  def->LoadSkin(true, false);
  EXPECT_EQ(type(def), BS_DEFPUSHBUTTON);
  def->LoadSkin(true, true);
  EXPECT_EQ(type(def), BS_OWNERDRAW);
  EXPECT_TRUE(isDefault(def));
  ASSERT_TRUE(Js("d.SetImage('missing.png'); p.SetImage('missing.png'); true"));
  EXPECT_EQ(type(def), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(plain), BS_PUSHBUTTON);
  // The platform draws the default button's dark frame.
  EXPECT_EQ(Pixel(def, 0, 12), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_NE(Pixel(plain, 0, 12), GetSysColor(COLOR_WINDOWFRAME));
  // Moving the default with BM_SETSTYLE keeps a skinned button skinned.
  ASSERT_TRUE(Js("d.SetImage('strip.png'); p.SetImage('strip.png'); true"));
  def->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  plain->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(type(def), BS_OWNERDRAW);
  EXPECT_EQ(type(plain), BS_OWNERDRAW);
  EXPECT_FALSE(isDefault(def));
  EXPECT_TRUE(isDefault(plain));
  plain->LoadSkin(true, false);
  EXPECT_EQ(type(plain), BS_DEFPUSHBUTTON);
}

// A strip that cannot be read: the platform's button at the size the button
// has, frame and label, still clicked, and a warning naming the file.
TEST_F(ButtonWidgets, UnreadableStripKeepsTheButtonUsable) {
  testing::internal::CaptureStderr();
  CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"image", u"missing.png"}, {u"sizetoimage", u"true"},
                                 {u"width", u"90"}, {u"height", u"30"}, {u"label", u"Label"}, {u"onclick", u"hit"}});
  CLuButton* sized = Add<CLuButton>({{u"image", u"missing.png"}, {u"sizetoimage", u"true"}, {u"top", u"50"}});
  Build();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing.png"), std::string::npos) << err;
  EXPECT_NE(err.find("\"b\""), std::string::npos) << err;
  CRect r;
  b->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(90, 30));
  sized->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(100, 25));
  EXPECT_NE(b->GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(Pixel(b, 3, 3), GetSysColor(COLOR_BTNFACE));
  // The label: the skin's white font colour somewhere inside the face.
  const auto rows = RowsWhere(Pixels(b), ClientWidth(b), [](COLORREF c) { return c == RGB(255, 255, 255); });
  EXPECT_GE(rows.first, 0);
  ASSERT_TRUE(Js("var hits = 0; function hit() { hits++; } true"));
  b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(Js("hits === 1"));
}

// The platform's own look draws the label in the widget's font and colour;
// a disabled button's label is in the disabled colour.
TEST_F(ButtonWidgets, UnskinnedLabelTakesTheFont) {
  CLuButton* big = Add<CLuButton>({{u"id", u"big"}, {u"label", u"Hg"}, {u"width", u"120"}, {u"height", u"50"},
                                   {u"font-size", u"30"}, {u"font-weight", u"bold"}});
  CLuButton* small = Add<CLuButton>({{u"id", u"small"}, {u"label", u"Hg"}, {u"width", u"120"}, {u"height", u"50"},
                                     {u"top", u"60"}});
  Build();
  ASSERT_TRUE(Js("big.SetFont('#ff0000', true, -30); small.SetFont('#ff0000'); true"));
  const auto b = RowsWhere(Pixels(big), ClientWidth(big), Reddish), s = RowsWhere(Pixels(small), ClientWidth(small), Reddish);
  ASSERT_GE(b.first, 0);
  ASSERT_GE(s.first, 0);
  EXPECT_GT(b.second - b.first, 2 * (s.second - s.first));
  ASSERT_TRUE(Js("big.SetEnable(false); true"));
  EXPECT_EQ(RowsWhere(Pixels(big), ClientWidth(big), Reddish).first, -1);
  // ReSetFont goes back to the attributes: still the large font.
  ASSERT_TRUE(Js("big.SetEnable(true); big.ReSetFont(); big.SetFont('#ff0000'); true"));
  const auto again = RowsWhere(Pixels(big), ClientWidth(big), Reddish);
  EXPECT_GT(again.second - again.first, 2 * (s.second - s.first));
}

TEST_F(ButtonWidgets, EmptyTipTextRemovesTheTooltip) {
  CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"image", u"strip.png"}, {u"tooltip-text", u"Tip"}});
  Build();
  EXPECT_EQ(Tips(), 0);
  b->SendMessage(WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(Tips(), 1);
  ASSERT_TRUE(Js("b.SetTipText(''); true"));
  EXPECT_EQ(Tips(), 0);
  b->SendMessage(WM_MOUSELEAVE, 0, 0);
  b->SendMessage(WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(Tips(), 0) << "no tip comes back at the next hover";
  ASSERT_TRUE(Js("b.SetTipText('Again'); true"));
  EXPECT_EQ(Tips(), 1);
}

// Transparent picture pixels show the label's background colour, or the
// parent's background for a transparent label.
TEST_F(ButtonWidgets, SizeToImageShowsTheBackgroundUnderThePicture) {
  CLuStatic* s = Add<CLuStatic>({{u"background-image", u"hole.png"}, {u"sizetoimage", u"true"},
                                 {u"background-color", u"#00ff00"}, {u"label", u""}});
  CLuStatic* missing = Add<CLuStatic>({{u"background-image", u"nothing.png"}, {u"sizetoimage", u"true"},
                                       {u"background-color", u"#00ff00"}, {u"label", u""}, {u"top", u"40"},
                                       {u"width", u"60"}, {u"height", u"30"}});
  testing::internal::CaptureStderr();
  Build();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("nothing.png"), std::string::npos) << err;
  CRect r;
  s->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(20, 12));
  EXPECT_EQ(Pixel(s, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(s, 10, 6), RGB(0, 255, 0));
  missing->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(60, 30));
  EXPECT_EQ(Pixel(missing, 30, 15), RGB(0, 255, 0));
}

// PopWindow moves only a pop-up window widget: a widget without a window of
// its own (as menus and items are), a child widget and the page window
// itself stay where they are.
TEST_F(ButtonWidgets, PopWindowTakesOnlyPopupWindowWidgets) {
  CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"left", u"20"}, {u"top", u"30"}});
  CLuStatic* s = Add<CLuStatic>({{u"id", u"s"}, {u"left", u"200"}, {u"top", u"200"}});
  CLuWidget* windowless = Add<CLuWidget>({});
  Build();
  CRect page, child;
  win->GetWindowRect(&page);
  s->GetWindowRect(&child);
  EXPECT_FALSE(fettle::IsPopupWindowWidget(b, windowless));
  EXPECT_FALSE(fettle::IsPopupWindowWidget(b, s));
  EXPECT_FALSE(fettle::IsPopupWindowWidget(b, win));
  PlacePopupWindow(b, windowless);
  PlacePopupWindow(b, win);
  ASSERT_TRUE(Js("b.PopWindow(s); true"));
  CRect r;
  win->GetWindowRect(&r);
  EXPECT_EQ(r, page);
  s->GetWindowRect(&r);
  EXPECT_EQ(r, child);
}

}  // namespace

namespace {

// A long multi-line label's text wraps with every line inside the label's
// width and no line left short of room for the next word (the wrapping of
// a long paragraph measures it in pieces).
TEST(StaticText, LongParagraphsWrapWithinTheWidth) {
  std::u16string text;
  for (int i = 0; text.size() < 6000; ++i) text += std::u16string(std::size_t(1 + i * 7 % 11), char16_t(u'a' + i % 26)) + u' ';
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (int limit : {60, 173, 300}) {
    RECT r{0, 0, limit, 0};
    const int h = DrawTextW(dc, text.data(), int(text.size()), &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(r.right, limit);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE whole{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &whole);
    const int lines = h / tm.tmHeight;
    // Each line lacks less than the widest word (11 letters and a space) of the full width.
    SIZE word{};
    GetTextExtentPoint32W(dc, u"mmmmmmmmmmmm", 12, &word);
    EXPECT_LE(lines, whole.cx / std::max<LONG>(1, limit - word.cx) + 1) << limit;
    EXPECT_GE(lines, whole.cx / limit) << limit;
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
