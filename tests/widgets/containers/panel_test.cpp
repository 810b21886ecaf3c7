// The panel and group on the headless screen: backgrounds (colour, the
// parent's picture at every depth, shadow, rounding), the caption offset,
// clicks passing through to what is beneath, and the group's radios.
#include <gtest/gtest.h>

#include "host/document/luwindow.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"
#include "tests/support/widget_fixture.h"
#include "widgets/buttons/button.h"
#include "widgets/buttons/checkbox.h"
#include "widgets/buttons/static.h"
#include "widgets/containers/group.h"
#include "widgets/containers/panel.h"
#include "widgets/containers/tabctrl.h"

namespace {

const auto* g_env = fettle::test::AddWidgetEnvironment(
    {800, 600}, {fettle::RegisterJSPanel, fettle::RegisterJSGroup, fettle::RegisterJSTabCtrl,
                 fettle::RegisterJSTabItem, fettle::RegisterJSButton,
                 fettle::RegisterJSCheckBox, fettle::RegisterJSStatic, [] {
                   GetJavaScript()->EvaluateScript(std::string_view("var calls = [];"
                                                                    "function note(n) { calls.push(n); }"),
                                                   "env.js", 1);
                 }});

class Containers : public fettle::test::WidgetTest {
 protected:
  void TearDown() override {
    Eval("calls = [];");
    WidgetTest::TearDown();
  }
};

constexpr COLORREF kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200);

// A transparent label shows the colour of whatever it sits on, however deep.
TEST_F(Containers, TransparentChildrenShowTheirContainerAtEveryDepth) {
  win->Put(u"background-color", u"#00c800");
  auto* outer = Add<CLuPanel>({{u"left", u"20"}, {u"top", u"20"}, {u"width", u"300"}, {u"height", u"200"},
                               {u"background-color", u"#c80000"}, {u"transparent", u"false"}});
  auto* middle = Add<CLuPanel>(outer, {{u"left", u"30"}, {u"top", u"30"}, {u"width", u"200"}, {u"height", u"120"}});
  auto* inner = Add<CLuPanel>(middle, {{u"left", u"10"}, {u"top", u"10"}, {u"width", u"150"}, {u"height", u"80"},
                                       {u"background-color", u"#0000c8"}, {u"transparent", u"false"}});
  auto* onOuter = Add<CLuStatic>(middle, {{u"left", u"170"}, {u"top", u"90"}, {u"width", u"20"},
                                          {u"height", u"20"}, {u"transparent", u"true"}});
  auto* onInner = Add<CLuStatic>(inner, {{u"left", u"100"}, {u"top", u"50"}, {u"width", u"20"},
                                         {u"height", u"20"}, {u"transparent", u"true"}});
  Build();
  Repaint();
  EXPECT_EQ(Pixel(outer, 5, 5), kRed);
  EXPECT_EQ(Pixel(middle, 5, 5), kRed) << "a transparent panel shows its parent";
  EXPECT_EQ(Pixel(inner, 5, 5), kBlue);
  EXPECT_EQ(Pixel(onOuter, 3, 3), kRed);
  EXPECT_EQ(Pixel(onInner, 3, 3), kBlue);
}

// A panel whose transparency is on but whose parent offers no picture fills
// with its own colour.
TEST_F(Containers, OpaqueFallbackAndScriptColour) {
  auto* p = Add<CLuPanel>({{u"id", u"p"}, {u"left", u"10"}, {u"top", u"10"}, {u"width", u"100"},
                           {u"height", u"60"}, {u"background-color", u"#c80000"}, {u"transparent", u"false"}});
  Build();
  EXPECT_EQ(Pixel(p, 50, 30), kRed);
  ASSERT_TRUE(Eval("p.SetBackgroundColor('#0000c8');"));
  EXPECT_EQ(Pixel(p, 50, 30), kBlue);
}

// The caption height moves children down once, however often the page is laid out.
TEST_F(Containers, CaptionOffsetAppliesOnce) {
  auto* p = Add<CLuPanel>({{u"left", u"0"}, {u"top", u"0"}, {u"width", u"200"}, {u"height", u"150"},
                           {u"style", u"window"}, {u"title-height", u"24"}, {u"label", u"Title"}});
  auto* b = Add<CLuButton>(p, {{u"left", u"10"}, {u"top", u"10"}, {u"width", u"60"}, {u"height", u"20"}});
  Build();
  EXPECT_EQ(b->top, 34);
  EXPECT_EQ(p->layoutHeight, 150 - 24);
  p->DoLayout();
  p->DoLayout();
  EXPECT_EQ(b->top, 34) << "laying out again must not push the child further down";
  CRect r;
  b->GetWindowRect(&r);
  p->ScreenToClient(&r);
  EXPECT_EQ(r.top, 34);
}

// The shadow starts a third of its size in; the body is its size narrower and lower.
TEST_F(Containers, ShadowAndBody) {
  win->Put(u"background-color", u"#ffffff");
  auto* p = Add<CLuPanel>({{u"left", u"10"}, {u"top", u"10"}, {u"width", u"100"}, {u"height", u"80"},
                           {u"shadow-show", u"true"}, {u"shadow-value", u"9"}, {u"background-color", u"#0000c8"}});
  Build();
  EXPECT_EQ(Pixel(p, 2, 85 - 10 + 4), RGB(255, 255, 255)) << "left of the shadow: the page";
  EXPECT_EQ(Pixel(p, 5, 5), kBlue) << "the body";
  const COLORREF shade = Pixel(p, 95, 75);
  EXPECT_LT(GetRValue(shade), 60) << "the shadow below and right of the body";
  EXPECT_EQ(Pixel(p, 95, 1), RGB(255, 255, 255)) << "above the shadow's start, beside the body";
}

// A rounded panel leaves its corners to what is beneath.
TEST_F(Containers, RoundedCornersShowTheParent) {
  win->Put(u"background-color", u"#00c800");
  Add<CLuPanel>({{u"left", u"10"}, {u"top", u"10"}, {u"width", u"100"}, {u"height", u"80"}, {u"roundy", u"30"},
                 {u"roundx", u"30"}, {u"background-color", u"#c80000"}, {u"transparent", u"false"}});
  Build();
  Repaint();
  EXPECT_EQ(Pixel(10, 10), RGB(0, 200, 0));
  EXPECT_EQ(Pixel(60, 50), kRed);
}

// A panel without a double-click handler is transparent to the mouse: the
// button beneath takes the click and the panel's handlers stay silent.
TEST_F(Containers, ClicksPassThroughUnlessTheyAreWanted) {
  struct Case {
    const char16_t* dbl;
    bool panelHears;
  } cases[] = {{u"", false}, {u"note", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panelHears ? "with ondoubleclick" : "without");
    NewPage({400, 300});
    auto* p = Add<CLuPanel>({{u"left", u"0"}, {u"top", u"0"}, {u"width", u"200"}, {u"height", u"150"},
                             {u"ondoubleclick", c.dbl}, {u"onlbuttondown", u"note"}});
    Build();
    POINT pt{50, 50};
    p->ClientToScreen(&pt);
    platform::backend::CurrentHeadless()->Click(pt);
    EXPECT_EQ(Js("calls.length === 1"), c.panelHears);
    Eval("calls = [];");
  }
}

TEST_F(Containers, ButtonInsideAPanelTakesItsClick) {
  auto* p = Add<CLuPanel>({{u"left", u"20"}, {u"top", u"20"}, {u"width", u"200"}, {u"height", u"150"}});
  auto* b = Add<CLuButton>(p, {{u"left", u"10"}, {u"top", u"10"}, {u"width", u"60"}, {u"height", u"20"},
                               {u"onclick", u"note"}});
  Build();
  POINT pt{5, 5};
  b->ClientToScreen(&pt);
  platform::backend::CurrentHeadless()->Click(pt);
  EXPECT_TRUE(Js("calls.length === 1"));
}

// The group checks exactly the clicked radio, tells onchange its index, and
// leaves its other children alone.
TEST_F(Containers, GroupSelectsAmongItsRadios) {
  Eval("var picks = []; function picked(i) { picks.push(i); }");
  auto* g = Add<CLuGroup>({{u"id", u"g"}, {u"left", u"0"}, {u"top", u"0"}, {u"width", u"200"}, {u"height", u"150"},
                           {u"onchange", u"picked"}});
  auto* a = Add<CLuCheckBox>(g, {{u"left", u"10"}, {u"top", u"10"}, {u"width", u"80"}, {u"label", u"A"}});
  auto* box = Add<CLuCheckBox>(g, {{u"left", u"10"}, {u"top", u"30"}, {u"width", u"80"}, {u"label", u"Box"}});
  auto* b = Add<CLuCheckBox>(g, {{u"left", u"10"}, {u"top", u"50"}, {u"width", u"80"}, {u"label", u"B"}});
  a->SetRadioMode(true);
  b->SetRadioMode(true);
  Build();
  box->SetCheck(1);
  a->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  EXPECT_EQ(a->GetCheck(), 1);
  b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(b->GetCheck(), 1);
  EXPECT_EQ(box->GetCheck(), 1) << "a plain check box is no radio";
  EXPECT_TRUE(Js("picks.join() === '0,2'"));
  g->SendMessage(kRadioClickedMessage, 9999);
  EXPECT_EQ(a->GetCheck() + b->GetCheck(), 0);
  EXPECT_TRUE(Js("picks.join() === '0,2,-1'"));
  // The script side: the first checked child, and checking by index.
  EXPECT_TRUE(Js("g.GetCheck() === 1"));
  EXPECT_TRUE(Eval("g.SetCheck(2);"));
  EXPECT_TRUE(Js("g.GetCheck() === 2 && picks.length === 3"));
  EXPECT_TRUE(Eval("g.SetCheck(3); g.SetCheck(); g.SetCheck(0, 1);"));
  EXPECT_TRUE(Js("g.GetCheck() === 2"));
  EXPECT_TRUE(Eval("g.SetCheck(1); g.SetCheck(-1);"));
  EXPECT_TRUE(Js("g.GetCheck() === 1")) << "a negative index changes nothing";
}

// A nine-sliced picture keeps its 10-pixel frame at every size and
// stretches only its middle.
TEST_F(Containers, NineSlicedPictureAtThreeSizes) {
  SetSkinRoot("tests/pages/panel/skins");
  constexpr COLORREF kFrame = RGB(0, 0, 200), kMiddle = RGB(250, 250, 0);
  struct Size {
    const char16_t *w, *h;
    int cx, cy;
  } sizes[] = {{u"40", u"40", 40, 40}, {u"100", u"60", 100, 60}, {u"200", u"150", 200, 150}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(z.cx);
    NewPage({400, 300});
    auto* p = Add<CLuPanel>({{u"left", u"0"}, {u"top", u"0"}, {u"width", z.w}, {u"height", z.h},
                             {u"image", u"nine.png"}, {u"fillmode", u"1"}});
    Build();
    EXPECT_EQ(Pixel(p, 2, 2), kFrame);
    EXPECT_EQ(Pixel(p, z.cx - 3, z.cy - 3), kFrame);
    EXPECT_EQ(Pixel(p, z.cx / 2, 5), kFrame) << "the top edge";
    EXPECT_EQ(Pixel(p, 5, z.cy / 2), kFrame) << "the left edge";
    EXPECT_EQ(Pixel(p, z.cx / 2, z.cy / 2), kMiddle);
    EXPECT_EQ(Pixel(p, 11, 11), kMiddle) << "the frame stays 10 pixels wide";
    // Painting again reuses the converted picture and gives the same pixels.
    EXPECT_EQ(Pixel(p, z.cx / 2, z.cy / 2), kMiddle);
  }
}

// A built-in check box on a coloured panel shows the panel behind its
// label, never a white box.
TEST_F(Containers, CheckBoxLabelsLieOnTheContainer) {
  auto* p = Add<CLuPanel>({{u"left", u"0"}, {u"top", u"0"}, {u"width", u"200"}, {u"height", u"100"},
                           {u"background-color", u"#c80000"}, {u"transparent", u"false"}});
  auto* c = Add<CLuCheckBox>(p, {{u"left", u"10"}, {u"top", u"10"}, {u"width", u"120"}, {u"label", u"Label"}});
  Build();
  Repaint();
  int white = 0, panel = 0;
  for (int y = 1; y < 15; ++y)
    for (int x = 16; x < 60; ++x) {
      const COLORREF px = Pixel(c, x, y);
      white += px == RGB(255, 255, 255);
      panel += px == kRed;
    }
  EXPECT_EQ(white, 0);
  EXPECT_GT(panel, 0);
}

TEST_F(Containers, GroupWithoutCheckedChildGivesUndefined) {
  Add<CLuGroup>({{u"id", u"g"}, {u"width", u"100"}, {u"height", u"100"}});
  Build();
  EXPECT_TRUE(Js("g.GetCheck() === undefined"));
}

}  // namespace
