// The `editspin` widget and its engine on the headless screen: the text
// box's filter, the spin (steps, wrap, refused steps), range changes, the
// registered-message protocol, the track bar and the pop-up slider, the
// tip that the script shows for a while, and the page's veto.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/updown/updown.h"
#include "tests/support/widget_fixture.h"
#include "widgets/text/text.h"

namespace {

// Two kinds of object are tested: CLuEditSpin widgets built from mark-up, and a bare CNumericEdit
// whose parent records its change messages. Input goes in as characters sent to the text box or as
// mouse events at screen points, and timed behaviour follows a clock that the tests advance
// themselves. A value can come from typing, the spin, a slider, a message or script, and the tests
// check how it is held to the range and who is told. The last fixture repeats the spin with skin
// images and reads its state from pixel colours.
const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600}, {fettle::RegisterJSEditSpin});

platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }
void Pump() { platform::window::PumpPending(); }

// The simulated mouse works in screen coordinates, while the tests think in coordinates of one
// window.
POINT ScreenPoint(CWnd* w, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(w->m_hWnd, &p);
  return p;
}

// The character is sent and not posted, so its effect is complete when the call returns.
void Char(CWnd* w, char16_t c) { w->SendMessage(WM_CHAR, WPARAM(c), 1); }

void Type(CWnd* w, const std::u16string& s) {
  for (char16_t c : s) Char(w, c);
}

// Records the values of every change notification it is sent.
class Recorder : public CWnd {
 public:
  std::vector<int> changes;
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    // The new value travels in the LPARAM. The message is still passed on to the base class.
    if (message == fettle::NumericMessages().changed) changes.push_back(int(lp));
    return CWnd::WindowProc(message, wp, lp);
  }
};

class EditSpinWidgets : public fettle::test::WidgetTest {
 protected:
  void TearDown() override {
    // The engine is a child window of the recorder, and the recorder one of the page window, so
    // they are destroyed from the inside out.
    engine_.reset();
    recorder_.reset();
    WidgetTest::TearDown();
  }
  // A bare engine under a recording parent.
  CNumericEdit* Engine(DWORD style, int width = 160) {
    // The page window has to exist before the recorder can be created as its child.
    Build();
    recorder_ = std::make_unique<Recorder>();
    EXPECT_TRUE(recorder_->Create(u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), win, 77));
    engine_ = std::make_unique<CNumericEdit>();
    EXPECT_TRUE(engine_->Create(WS_VISIBLE | style, CRect(10, 10, 10 + width, 34), recorder_.get(), 5));
    return engine_.get();
  }
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<CNumericEdit> engine_;
};

CString TipText(CLuEditSpin* w) {
  HWND tip = w->Edit().BalloonTip();
  // An edit without a tip window counts as one with empty text.
  if (!tip) return CString();
  char16_t buf[128] = {};
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = ::GetParent(tip);
  // The tool is looked up by the tip's parent window together with the edit's window handle, and
  // both must match those it was registered with.
  ti.uId = UINT_PTR(platform::HandleValue(w->Edit().m_hWnd));
  ti.lpszText = buf;
  ::SendMessageW(tip, TTM_GETTEXTW, WPARAM(128), LPARAM(&ti));
  return CString(buf);
}

TEST_F(EditSpinWidgets, AttributesAndLayout) {
  CLuEditSpin* d = Add<CLuEditSpin>({{u"id", u"d"}});
  // An empty rightmargin falls back to the default of 2, which is why the margins below are 5 and
  // 2.
  CLuEditSpin* s = Add<CLuEditSpin>({{u"id", u"s"}, {u"top", u"30"}, {u"min", u"-10"}, {u"max", u"10"},
                                     {u"step", u"3"}, {u"value", u"-4"}, {u"readonly", u"true"},
                                     {u"leftmargin", u"5"}, {u"rightmargin", u""}});
  Build();
  CRect r;
  d->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 120);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(d->GetPos(), 0);
  EXPECT_EQ(d->Edit().GetWindowText(), u"0");
  EXPECT_EQ(d->Edit().GetMargins(), DWORD(MAKELRESULT(2, 2)));
  EXPECT_EQ(d->Edit().GetDlgCtrlID(), 2);
  EXPECT_EQ(d->Spin().GetDlgCtrlID(), 3);
  EXPECT_EQ(d->PopupButton().GetDlgCtrlID(), 1);
  EXPECT_FALSE(d->PopupButton().IsWindowVisible()) << "no pop-up button without its style";
  const int b = ::GetSystemMetrics(SM_CXHSCROLL);
  CRect spin, edit;
  d->Spin().GetWindowRect(&spin);
  d->Edit().GetWindowRect(&edit);
  EXPECT_EQ(spin.right, r.right);
  EXPECT_EQ(spin.Width(), b);
  // The hidden pop-up button takes no room, so the text box gets all that the spin leaves.
  EXPECT_EQ(edit.Width(), 120 - b);
  int lo = 0, hi = 0;
  s->Spin().GetRange32(lo, hi);
  EXPECT_EQ(lo, -10);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(s->GetPos(), -4);
  EXPECT_EQ(s->Step(), 3);
  EXPECT_TRUE(s->Edit().GetStyle() & ES_READONLY);
  EXPECT_FALSE(s->Spin().IsWindowEnabled()) << "read-only turns the spin off";
  EXPECT_EQ(s->Edit().GetMargins(), DWORD(MAKELRESULT(5, 2)));
  EXPECT_TRUE(Js("d.GetMin() === 0 && d.GetMax() === 100 && s.GetValue() === -4"));
}

TEST_F(EditSpinWidgets, TextBoxTakesDigitsOnly) {
  CLuEditSpin* w = Add<CLuEditSpin>({{u"id", u"w"}, {u"showtip", u"true"}, {u"tiptext", u"0 to 100"}});
  Build();
  CMyEdit& e = w->Edit();
  e.SetFocus();
  struct Case {
    const char* what;
    std::u16string typed;
    const char16_t* text;
    int value;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"digits replace the lone zero", u"42", u"42", 42, 0},
      {"letters and spaces are dropped", u"a b", u"0", 0, 3},
      {"a minus after digits goes", u"7-", u"7", 7, 1},
      {"a second leading zero goes", u"00", u"0", 0, 1},
      {"a lone minus stays", u"-", u"-", 0, 0},
      {"a negative number", u"-3", u"-3", -3, 0},
  };
  for (const Case& c : cases) {
    w->SetPos(0);
    e.SetWindowText(u"0");
    // With the zero selected, the first accepted character replaces it. A refused one leaves the
    // selection alone, so "a b" still ends as "0".
    e.SetSel(0, -1);
    // The beep counter runs on through all cases, so only the difference belongs to this one.
    const int before = Screen()->Beeps();
    Type(&e, c.typed);
    EXPECT_EQ(e.GetWindowText(), c.text) << c.what;
    EXPECT_EQ(w->GetPos(), c.value) << c.what;
    EXPECT_EQ(Screen()->Beeps() - before, c.beeps) << c.what;
  }
  // Past the maximum the tip shows and the value is taken until the box is left.
  e.SetWindowText(u"0");
  // The caret goes behind the zero without selecting it, so the zero has to give way as a leading
  // zero when the 1 is typed.
  e.SetSel(1, 1);
  Type(&e, u"150");
  EXPECT_EQ(w->GetPos(), 150);
  ASSERT_NE(e.BalloonTip(), nullptr);
  EXPECT_TRUE(e.tipEnabled);
  EXPECT_TRUE(Screen()->IsShown(e.BalloonTip()));
  EXPECT_EQ(TipText(w), u"0 to 100");
  ::SetFocus(win->m_hWnd);
  // Once the focus change has been worked off, 150 is brought down to the maximum of 100.
  Pump();
  EXPECT_EQ(w->GetPos(), 100);
  EXPECT_EQ(e.GetWindowText(), u"100");
  // A pasted text that is no number is shown as the value it left.
  e.SetWindowText(u"12ab");
  EXPECT_EQ(e.GetWindowText(), u"12");
  EXPECT_EQ(w->GetPos(), 12);
}

TEST_F(EditSpinWidgets, SpinStepsWrapsAndRefuses) {
  CLuEditSpin* w = Add<CLuEditSpin>({{u"id", u"w"}, {u"step", u"5"}, {u"max", u"12"}, {u"value", u"4"}});
  Build();
  CRect c;
  w->Spin().GetClientRect(&c);
  // The upper half of the spin is the up arrow and the lower half the down arrow, so the points
  // lie at a quarter and three quarters of the height.
  const POINT up = ScreenPoint(&w->Spin(), c.Width() / 2, c.Height() / 4);
  const POINT down = ScreenPoint(&w->Spin(), c.Width() / 2, c.Height() * 3 / 4);
  Screen()->Click(up);
  EXPECT_EQ(w->GetPos(), 9);
  // 9 + 5 would be 14, so the step stops at the maximum of 12. limitState is then 1, and it is 2
  // at the minimum.
  Screen()->Click(up);
  EXPECT_EQ(w->GetPos(), 12) << "never above the maximum";
  EXPECT_EQ(w->Spin().limitState, 1);
  Screen()->Click(up);
  EXPECT_EQ(w->GetPos(), 12);
  EXPECT_EQ(w->Spin().GetPos32(), 12) << "the spin follows the value";
  Screen()->Click(down);
  EXPECT_EQ(w->GetPos(), 7);
  // Held, the arrow repeats on the clock.
  Screen()->MouseDown(down);
  // Ten steps of 200 ms give two seconds, more than enough for the repeats to go from 7 through 2
  // to the stop at 0.
  for (int i = 0; i < 10; ++i) {
    Screen()->AdvanceClock(200);
    Pump();
  }
  Screen()->MouseUp(down);
  EXPECT_EQ(w->GetPos(), 0);
  EXPECT_EQ(w->Spin().limitState, 2);
  // With wrapping the spin goes round at the ends.
  w->Spin().ModifyStyle(0, UDS_WRAP);
  // Down from 0 goes to 12 and up from 12 goes to 0, with no remainder of the step carried over
  // the end.
  Screen()->Click(down);
  EXPECT_EQ(w->GetPos(), 12);
  Screen()->Click(up);
  EXPECT_EQ(w->GetPos(), 0);
}

TEST_F(EditSpinWidgets, ProtocolAndRangeChanges) {
  CNumericEdit* n = Engine(NES_SPIN);
  const auto& m = fettle::NumericMessages();
  n->SendMessage(m.setPos, 0, 30);
  EXPECT_EQ(int(n->SendMessage(m.getPos)), 30);
  int lo = -1, hi = -1;
  // The addresses of the two variables travel in the message parameters, and the engine writes the
  // limits through them.
  n->SendMessage(m.getRange, WPARAM(&lo), LPARAM(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  n->SendMessage(m.getRange, 0, 0);  // null addresses are skipped
  // The value of 30 lies below the new range, so it moves to 40, and that counts as a change like
  // any other.
  n->SendMessage(m.setRange, 40, 50);
  EXPECT_EQ(n->GetPos(), 40) << "raised to the new minimum";
  n->SendMessage(m.setReadOnly, 1);
  EXPECT_EQ(n->SendMessage(m.getReadOnly), 1);
  n->SendMessage(m.setReadOnly, 0);
  EXPECT_EQ(n->SendMessage(m.getReadOnly), 0);
  n->SetPos(200);
  EXPECT_EQ(n->GetPos(), 50) << "the engine holds values to its range";
  // Exactly one report per change, with 200 already held to 50. The queries and the read-only
  // switches report nothing.
  EXPECT_EQ(recorder_->changes, (std::vector<int>{30, 40, 50}));
  // Empty and inverted ranges: defined values and no division by zero.
  n->SetRange(7, 7);
  EXPECT_EQ(n->GetPos(), 7);
  // A range of one value has no length to divide the bar by, so the scale is set to zero.
  EXPECT_EQ(n->TrackScale(), 0.0);
  // With the limits the wrong way round, the value settles on the first of them, and the click on
  // the bar below must not move it.
  n->SetRange(10, 0);
  EXPECT_EQ(n->GetPos(), 10);
  n->ModifyStyle(0, NES_TRACKBAR);
  Repaint(n);
  const CRect t = n->TrackRect();
  Screen()->Click(ScreenPoint(n, t.left + 5, t.top + 1));
  EXPECT_EQ(n->GetPos(), 10);
}

TEST_F(EditSpinWidgets, TrackBarNotifiesOnRelease) {
  CNumericEdit* n = Engine(NES_TRACKBAR, 100);
  const CRect t = n->TrackRect();
  EXPECT_EQ(t.Height(), 3);
  EXPECT_EQ(t.Width(), 100) << "no spin: the box takes the width";
  // The bar is 100 pixels wide for a range of 0 to 100, so a pixel is a unit and x = 50 gives 50.
  Screen()->MouseDown(ScreenPoint(n, t.left + 50, t.top + 1));
  EXPECT_EQ(n->GetPos(), 50);
  Screen()->MouseMove(ScreenPoint(n, t.left + 500, t.top + 1));
  EXPECT_EQ(n->GetPos(), 100) << "held to the bar";
  EXPECT_TRUE(recorder_->changes.empty()) << "no notification while tracking";
  Screen()->MouseUp(ScreenPoint(n, t.left + 500, t.top + 1));
  EXPECT_EQ(recorder_->changes, (std::vector<int>{100}));
  EXPECT_FALSE(n->Tracking());
  // Painting: the filled part in the caption colour.
  n->SetPos(0);
  // The middle of the bar is sampled: at 0 nothing is filled up to there, at 100 all of it is.
  EXPECT_EQ(Pixel(n, t.left + 50, t.bottom - 1), GetSysColor(COLOR_BTNFACE));
  n->SetPos(100);
  EXPECT_EQ(Pixel(n, t.left + 50, t.bottom - 1), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(EditSpinWidgets, PopupSliderDragged) {
  CNumericEdit* n = Engine(NES_SPIN | NES_POPUPBUTTON | NES_NOTIFYTRACKING);
  CMyButton& b = n->PopupButton();
  ASSERT_TRUE(b.IsWindowVisible());
  b.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_FALSE(b.GetStyle() & BS_DEFPUSHBUTTON) << "never the default button";
  n->SetPos(20);
  // SetPos has just reported 20, which is removed so that only the reports from dragging remain.
  recorder_->changes.clear();
  CRect bc;
  b.GetClientRect(&bc);
  const POINT press = ScreenPoint(&b, bc.Width() / 2, bc.Height() / 2);
  // The slider opens on the press and not on the release, and the same held button goes on to drag
  // its thumb.
  Screen()->MouseDown(press);
  CMyTrackPopup* p = n->Popup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(n->Tracking());
  EXPECT_TRUE(b.SendMessage(BM_GETSTATE) & BST_PUSHED);
  CRect pr;
  p->GetWindowRect(&pr);
  EXPECT_EQ(pr.Width(), 200);
  RECT br{};
  b.GetWindowRect(&br);
  EXPECT_EQ(pr.top, br.bottom + 4);
  // The thumb starts under the pointer, so a move of n units' pixels adds n.
  const double scale = p->Scale();
  ASSERT_GT(scale, 0);
  // 30 units are turned into pixels and rounded, so 20 + 30 = 50 can come out one off. The
  // vertical offset plays no part.
  Screen()->MouseMove({press.x + LONG(30 * scale + 0.5), press.y + 40});
  EXPECT_NEAR(n->GetPos(), 50, 1);
  EXPECT_FALSE(recorder_->changes.empty()) << "notifies while tracking with its style";
  Screen()->MouseMove({press.x + 1000, press.y});
  EXPECT_EQ(n->GetPos(), 100);
  // The value is already 100 at this point, so the single report expected below comes from the
  // release alone.
  recorder_->changes.clear();
  Screen()->MouseUp({press.x + 1000, press.y});
  EXPECT_EQ(n->Popup(), nullptr) << "the slider deletes itself";
  EXPECT_FALSE(n->Tracking());
  EXPECT_FALSE(b.SendMessage(BM_GETSTATE) & BST_PUSHED);
  EXPECT_EQ(recorder_->changes, (std::vector<int>{100}));
  EXPECT_EQ(::GetFocus(), n->Edit().m_hWnd);
  // The control going while the slider is open takes the slider along.
  Screen()->MouseDown(press);
  ASSERT_NE(n->Popup(), nullptr);
  // The engine is destroyed while the button is still held. The release and the pending messages
  // that follow must not reach the slider or engine that went with it.
  engine_.reset();
  Screen()->MouseUp(press);
  Pump();
}

TEST_F(EditSpinWidgets, ScriptVetoReplacesAndTipIsTimed) {
  // The handler gets an array whose third element is the new value and fourth the old one.
  // Returning a number replaces the value and undefined accepts it, so ch refuses anything above
  // 50 by handing back the old value.
  ASSERT_TRUE(Eval("var seen = []; function ch(a) { seen.push(a.join(',')); return a[2] > 50 ? a[3] : undefined; }"
                   "function ten(a) { return 10; } function bad(a) { throw new Error('no'); }"));
  CLuEditSpin* v = Add<CLuEditSpin>({{u"id", u"v"}, {u"onchange", u"ch"}, {u"value", u"20"}});
  CLuEditSpin* t = Add<CLuEditSpin>({{u"id", u"t"}, {u"top", u"30"}, {u"onchange", u"ten"}, {u"showtip", u"true"},
                                     {u"tiptext", u"usual"}, {u"tiptitle", u"Usual"}});
  CLuEditSpin* x = Add<CLuEditSpin>({{u"id", u"x"}, {u"top", u"60"}, {u"onchange", u"bad"}});
  Build();
  EXPECT_TRUE(Js("v.GetValue() === 20 && seen.length === 0")) << "the handler is stored after the first value";
  // 30 is accepted, and 70 is offered but put back to 30. 101 is dropped before the handler is
  // asked.
  ASSERT_TRUE(Eval("v.SetValue(30); v.SetValue(70); v.SetValue(101);"));
  EXPECT_EQ(v->GetPos(), 30);
  EXPECT_TRUE(Js("seen.join(';') === '4,,30,20;4,,70,30'")) << "101 is outside the range and never offered";
  // The handler always answers 10, so the answer wins over the 55 that was asked for.
  ASSERT_TRUE(Eval("t.SetValue(55)"));
  EXPECT_EQ(t->GetPos(), 10);
  ASSERT_TRUE(Eval("x.SetValue(5)"));
  EXPECT_EQ(x->GetPos(), 5) << "a throwing handler leaves the value";
  // A handler that never returns is stopped by the watchdog and leaves the value too.
  ASSERT_TRUE(Eval("x.SetValue(1); function spin(a) { for (;;) {} }"));
  x->m_strOnChange = u"spin";
  CJavaScript* js = GetJavaScript();
  // The normal limit is kept and put back after the call, so the later scripts do not run under
  // the short one.
  const auto limit = js->TimeLimit();
  js->SetTimeLimit(std::chrono::milliseconds(200));
  x->ScriptSetValue(7);
  js->SetTimeLimit(limit);
  EXPECT_EQ(x->GetPos(), 7);
  // The temporary tip: the call returns at once, the timer puts the text back.
  ASSERT_TRUE(Eval("t.ShowToolTip(true, 'for now', 'Now')"));
  EXPECT_TRUE(Screen()->IsShown(t->Edit().BalloonTip()));
  EXPECT_EQ(TipText(t), u"for now");
  EXPECT_TRUE(t->TipRestorePending());
  // Ten milliseconds past the restore time make the timer due, and Pump then delivers it.
  Screen()->AdvanceClock(CLuEditSpin::kRestoreMs + 10);
  Pump();
  EXPECT_FALSE(t->TipRestorePending());
  EXPECT_EQ(TipText(t), u"usual");
  // Wrong read-only calls change nothing.
  ASSERT_TRUE(Eval("t.SetReadOnly('true'); t.SetReadOnly(); t.SetReadOnly(true, 1);"));
  EXPECT_FALSE(t->Edit().GetStyle() & ES_READONLY);
  ASSERT_TRUE(Eval("t.SetReadOnly(true)"));
  EXPECT_TRUE(t->Edit().GetStyle() & ES_READONLY);
}

class EditSpinSkinned : public EditSpinWidgets {
 protected:
  void SetUp() override {
    // As the images are named in the widgets' attributes, the skin root must be in place before
    // the page is set up.
    SetSkinRoot("tests/pages/editspin/skins");
    EditSpinWidgets::SetUp();
  }
};

TEST_F(EditSpinSkinned, SpinSlicesFollowPressAndLimits) {
  // A maximum of 2 lets two clicks lead from one limit to the other.
  CLuEditSpin* w = Add<CLuEditSpin>({{u"id", u"w"}, {u"scroll-up", u"up.png"}, {u"scroll-down", u"down.png"},
                                     {u"max", u"2"}});
  Build();
  CLBSpinButtonCtrl& spin = w->Spin();
  ASSERT_TRUE(spin.Skinned());
  CRect c;
  spin.GetClientRect(&c);
  const int x = c.Width() / 2, upY = c.Height() / 4, downY = c.Height() * 3 / 4;
  EXPECT_EQ(Pixel(&spin, x, upY), RGB(0, 160, 0)) << "normal";
  // The value starts at 0, the minimum, so the down arrow shows its grey slice before any input.
  EXPECT_EQ(Pixel(&spin, x, downY), RGB(128, 128, 128)) << "at the minimum";
  Screen()->MouseDown(ScreenPoint(&spin, x, upY));
  // The step happens on the press, before the release.
  EXPECT_EQ(w->GetPos(), 1);
  EXPECT_EQ(Pixel(&spin, x, upY), RGB(0, 0, 200)) << "pressed";
  // At 1 the value has left the minimum, so the down arrow changes from grey to its normal red.
  EXPECT_EQ(Pixel(&spin, x, downY), RGB(200, 0, 0));
  Screen()->MouseUp(ScreenPoint(&spin, x, upY));
  EXPECT_EQ(Pixel(&spin, x, upY), RGB(0, 160, 0)) << "released";
  Screen()->AdvanceClock(1000);  // no double click
  Screen()->Click(ScreenPoint(&spin, x, upY));
  EXPECT_EQ(w->GetPos(), 2);
  EXPECT_EQ(Pixel(&spin, x, upY), RGB(128, 128, 128)) << "at the maximum";
  w->EnableWindow(FALSE);
  // At value 2 the down arrow would be red, so grey here can only come from the disabled state.
  EXPECT_EQ(Pixel(&spin, x, downY), RGB(128, 128, 128)) << "disabled";
  w->EnableWindow(TRUE);
  // A skin pass without images drops them: the plain look again.
  w->LoadSkin(false, true);
  EXPECT_FALSE(spin.Skinned());
  w->LoadSkin(true, true);
  EXPECT_TRUE(spin.Skinned());
}

}  // namespace
