// The page window as a dialog: its tab stops, default and cancel buttons,
// radios, background and the checks of a page's mark-up. Widgets here are
// the platform's own controls, so the page finds them only through what
// the controls answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "host/document/widgetfactory.h"
#include "host/js/javascript.h"
#include "host/skin/setting.h"
#include "host/tools/autofont.h"
#include "platform/controls/button/button.h"
#include "platform/controls/edit/edit.h"
#include "platform/window/window.h"

namespace {

// Clicks of buttons inside panes (their BN_CLICKED notifications).
int g_clicks = 0;

// A button sends WM_COMMAND to its direct parent, so this counts clicks of buttons placed in a
// pane, not of those placed straight in the page window. The message still goes on to CWnd
// afterwards.
class PaneWnd : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++g_clicks;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A widget around one platform control: "push", "default" (defbutton),
// "text" (Edit, multiline="true" for many lines), "label" (Static) or
// "pane" (a plain window holding other widgets).
class Control : public CLuWidget {
 public:
  explicit Control(CString kind) : kind_(std::move(kind)) {}
  // A widget that never got its window has a null handle in both members, so there is nothing to
  // destroy.
  ~Control() override {
    if (wnd_.GetSafeHwnd()) wnd_.DestroyWindow();
    if (pane_.GetSafeHwnd()) pane_.DestroyWindow();
  }
  // Children use this to find the window to be created in, and Hwnd() uses it to find the control.
  // Until CreateControl has run, the base class answers.
  void* getwindow() override {
    if (wnd_.GetSafeHwnd()) return &wnd_;
    if (pane_.GetSafeHwnd()) return &pane_;
    return CLuWidget::getwindow();
  }
  int CreateControl() override {
    // A pane needs the PaneWnd member so that its buttons' clicks are counted; the other kinds use
    // the plain CWnd.
    CWnd& wnd = kind_ == u"pane" ? static_cast<CWnd&>(pane_) : wnd_;
    // The child is created inside this window, so the parent widget must be set and have its
    // window first.
    auto* parentWnd = static_cast<CWnd*>(parent->getwindow());
    // Push, default and radio all fall through to the button class and differ by the style bits
    // below. A pane passes no class name.
    const char16_t* cls = kind_ == u"text" ? u"Edit" : kind_ == u"label" ? u"Static" : kind_ == u"pane" ? nullptr : WC_BUTTONW;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (kind_ == u"default" || Get(u"defbutton") == u"true") style |= BS_DEFPUSHBUTTON;
    if (kind_ == u"radio") style |= BS_RADIOBUTTON;
    if (kind_ == u"text" && Get(u"multiline") == u"true") style |= ES_MULTILINE;
    // A width or height of 0 becomes 40 or 20, so mark-up that gives no size still yields a
    // control with an area. For a child window the menu argument carries the control's identifier,
    // which the radio test sends back to the page.
    wnd.CreateEx(0, cls, Get(u"label"), style, left, top, width ? width : 40, height ? height : 20,
                 parentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(std::uintptr_t(controlId)));
    // Only a text control has its window disabled here. A push with enabled="false" is left to the
    // widget's own flag, so the tab stop test meets both forms.
    if (!enabled && kind_ == u"text") wnd.EnableWindow(FALSE);
    return 0;
  }
  HWND Hwnd() { return static_cast<CWnd*>(getwindow())->GetSafeHwnd(); }

 private:
  CString kind_;
  // One of these two gets a window, depending on the kind; getwindow and the destructor go by
  // which handle is set.
  CWnd wnd_;
  PaneWnd pane_;
};

class Factory : public lumen::WidgetFactory {
 public:
  bool Serves(const CString& tag) const override {
    return tag == u"push" || tag == u"default" || tag == u"radio" || tag == u"text" || tag == u"label" || tag == u"pane";
  }
  // The tag itself becomes the control's kind. The factory keeps no pointer to what it hands out.
  CLuWidget* Create(const CString& tag) const override { return new Control(tag); }
};

// The tests share this one folder, which is why Load empties it before writing.
std::string Folder() {
  const char* tmp = std::getenv("FETTLE_TEST_TMP");
  return std::string(tmp ? tmp : "/tmp") + "/host-dialog";
}

// Each test gets a new fixture, and so a new page. A test calls Load first, then looks widgets up
// with Of and messages with Warned.
class Dialog : public testing::Test {
 protected:
  // Loads the mark-up; stderr (the page's warnings) lands in `warnings`.
  bool Load(const std::string& markup, const std::string& lang = "") {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder() + "/lang");
    std::ofstream(Folder() + "/page.xul", std::ios::binary) << markup;
    // Without a lang text no language file exists, so labels have no translations from this
    // folder.
    if (!lang.empty()) std::ofstream(Folder() + "/lang/en.lang") << lang;
    lumen::PageSettings s;
    s.path = Folder() + "/page.xul";
    std::string error;
    // The capture covers just the load, and it is ended before the result is checked, so a failed
    // load does not leave stderr captured.
    testing::internal::CaptureStderr();
    const bool ok = page.Load(s, &factory, error);
    warnings = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  // An id that matches nothing gives null; of several equal ids the last one visited wins. The
  // cast relies on the match having been made by Factory.
  HWND Of(const char* id) {
    HWND found = nullptr;
    lumen::ForEachWidget(page.Window(), [&](CLuWidget* w) {
      if (w->id == CString::FromUtf8(id)) found = static_cast<Control*>(w)->Hwnd();
    });
    return found;
  }
  bool Warned(const std::string& text) const { return warnings.find(text) != std::string::npos; }

  // Declared before the page, so it is destroyed after the page that was given its address.
  Factory factory;
  lumen::Page page;
  std::string warnings;
};

TEST_F(Dialog, TabStopsFollowTheDocumentSkippingHiddenDisabledAndLabels) {
  ASSERT_TRUE(Load(R"(<window width="300" height="200">
    <text id="a"/>
    <label id="l" label="Name"/>
    <pane id="p" left="0" top="40" width="200" height="100">
      <push id="b"/>
      <text id="hidden" visible="false"/>
      <push id="off" enabled="false"/>
      <text id="c"/>
    </pane>
    <text id="greyed" enabled="false"/>
    <push id="d"/>
  </window>)"));
  CLuWindow* w = page.Window();
  // The pane is no stop itself, but its children b and c take their place between a and d. The
  // label, the hidden text and the two disabled widgets are left out.
  EXPECT_EQ(w->TabStops(), (std::vector<HWND>{Of("a"), Of("b"), Of("c"), Of("d")}));
  // Forwards and backwards round the ends; from the page itself to either end.
  EXPECT_EQ(w->NextTabStop(Of("a"), false), Of("b"));
  EXPECT_EQ(w->NextTabStop(Of("d"), false), Of("a"));
  EXPECT_EQ(w->NextTabStop(Of("a"), true), Of("d"));
  EXPECT_EQ(w->NextTabStop(w->GetSafeHwnd(), false), Of("a"));
  EXPECT_EQ(w->NextTabStop(w->GetSafeHwnd(), true), Of("d"));
  // A stop hidden later is skipped too.
  ::ShowWindow(Of("c"), SW_HIDE);
  // c was hidden through the platform, behind the widget's back, so the answer has to reflect the
  // window's present state. From b the search passes c and the disabled text and ends at d.
  EXPECT_EQ(w->NextTabStop(Of("b"), false), Of("d"));
}

TEST_F(Dialog, DefaultButtonIsTheDefaultPushButtonElseIdok) {
  ASSERT_TRUE(Load(R"(<window width="300" height="200">
    <push id="first"/><push id="second"/><default id="def"/>
  </window>)"));
  CLuWindow* w = page.Window();
  ::SetWindowLongPtrW(Of("second"), GWLP_ID, IDOK);
  ::SetWindowLongPtrW(Of("first"), GWLP_ID, IDCANCEL);
  // second already has IDOK at this point, yet def wins: the default style comes before the
  // identifier.
  EXPECT_EQ(w->DefaultButton(), Of("def"));
  EXPECT_EQ(w->CancelButton(), Of("first"));
  ::SetWindowLongPtrW(Of("def"), GWL_STYLE, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
  // With the style taken from def, no default push button is left and the search falls back to
  // IDOK.
  EXPECT_EQ(w->DefaultButton(), Of("second"));
  ::EnableWindow(Of("second"), FALSE);
  // A disabled IDOK button does not count, and no other button takes its place.
  EXPECT_EQ(w->DefaultButton(), nullptr);
}

TEST_F(Dialog, ReturnClicksTheDefaultButtonUnlessAMultiLineEditHasTheFocus) {
  ASSERT_TRUE(Load(R"(<window width="300" height="200">
    <text id="one"/><text id="many" multiline="true" height="60"/>
    <pane id="p" top="100" width="100" height="50"><default id="def"/></pane>
  </window>)"));
  // The counter is global and keeps its value between tests.
  g_clicks = 0;
  CLuWindow* w = page.Window();
  // Hands the key straight to the page window without a message loop. A true result means that the
  // page used the key, so a loop would not dispatch it to the control.
  auto press = [&](HWND focus, UINT vk) {
    ::SetFocus(focus);
    MSG m{focus, WM_KEYDOWN, vk, 0, 0, {}};
    return w->PreTranslateMessage(&m);
  };
  EXPECT_TRUE(press(Of("one"), VK_RETURN));
  // def sits in the pane, so its click notification arrives at PaneWnd, where it is counted.
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(::GetFocus(), Of("one"));  // the click left the focus where it was
  EXPECT_FALSE(press(Of("many"), VK_RETURN));  // a new line for the edit
  EXPECT_EQ(g_clicks, 1);
  EXPECT_TRUE(press(Of("many"), VK_TAB));  // but Tab leaves it
  // def is the stop after the multi-line edit, although it lies inside the pane.
  EXPECT_EQ(::GetFocus(), Of("def"));
}

// The page window answers a radio's report as a group does, through the
// platform's BM_SETCHECK, so radios without a script object take part too.
TEST_F(Dialog, RadiosInTheWindowAreOneGroup) {
  ASSERT_TRUE(Load(R"(<window width="300" height="200" onchange="picked">
    <radio/><push id="other"/><radio id="b"/>
    <script>var picks = []; function picked(i) { picks.push(i); }</script>
  </window>)"));
  CLuWindow* w = page.Window();
  // Child 0 is a radio without an id, child 1 the push and child 2 the second radio.
  CLuWidget* first = w->GetChild(0);
  CLuWidget* last = w->GetChild(2);
  // Asks the platform button itself, so the check mark is seen as the control holds it.
  auto checked = [](CLuWidget* r) {
    return ::SendMessageW(static_cast<Control*>(r)->Hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  // The message carries the control's identifier, and the answer 1 tells the sender that the page
  // dealt with it.
  EXPECT_EQ(::SendMessageW(w->GetSafeHwnd(), kRadioClickedMessage, first->controlId, 0), 1);
  EXPECT_TRUE(checked(first));
  EXPECT_FALSE(checked(last));
  ::SendMessageW(w->GetSafeHwnd(), kRadioClickedMessage, last->controlId, 0);
  EXPECT_FALSE(checked(first));
  EXPECT_TRUE(checked(last));
  // An identifier of no radio clears them all and reports -1.
  ::SendMessageW(w->GetSafeHwnd(), kRadioClickedMessage, w->GetChild(1)->controlId, 0);
  EXPECT_FALSE(checked(first) || checked(last));
  // onchange gets the position among all the children, not among the radios: the second radio
  // reports 2 because the push between them takes 1.
  EXPECT_TRUE(GetJavaScript()->EvaluateToBool("picks.join() === '0,2,-1'", "t.js", 1));
}

TEST_F(Dialog, ValuesAreLanguageKeysButStructureAndHandlersAreNot) {
  ASSERT_TRUE(Load(R"(<window width="300" height="200">
    <push id="ok" label="ok" onclick="ok" tip="ok"/>
  </window>)", "ok=OK\n"));
  CLuWidget* w = page.Window()->GetChild(0);
  // The language file maps ok to OK, and the label is looked up there. With true as second
  // argument the next call gets the text as written.
  EXPECT_EQ(w->Get(u"label").ToUtf8(), "OK");
  EXPECT_EQ(w->Get(u"label", true).ToUtf8(), "ok");
  EXPECT_EQ(w->Get(u"id").ToUtf8(), "ok");
  EXPECT_EQ(w->Get(u"onclick").ToUtf8(), "ok");
  // An attribute that is not in the mark-up reads as empty text.
  EXPECT_EQ(w->Get(u"absent").ToUtf8(), "");
}

TEST_F(Dialog, MarkupFaultsAreWarnedWithTheirLineAndThePageGoesOn) {
  // The lines are separate strings so that each fault has a known line number, and so that \xE9
  // becomes a single byte. Followed by a quote, that byte is not valid UTF-8.
  ASSERT_TRUE(Load("<window width=\"300\" height=\"200\">\n"
                   "  <push id=\"a\" lft=\"3\" onclik=\"go\"/>\n"
                   "  <push id=\"a\"/>\n"
                   "  <push id=\"print\" onclick=\"nowhere\"/>\n"
                   "  <push id=\"far\" left=\"2147483647\" width=\"20000\" height=\"-5\"/>\n"
                   "  <label id=\"caf\xE9\"/>\n"
                   "  <script>function go() {}</script>\n"
                   "</window>\n"));
  const std::string f = Folder() + "/page.xul:";
  const std::string expected[] = {
      f + "2: <push> has no attribute 'lft'",
      f + "2: <push> has no attribute 'onclik'",
      f + "3: duplicate id \"a\" (also at line 2)",
      f + "4: id \"print\" hides the global print",
      f + "4: onclick=\"nowhere\" names no function",
      f + "5: left=\"2147483647\" is beyond -32768..32767; 32767 is used",
      f + "5: width=\"20000\" is beyond 0..8192; 8192 is used",
      f + "5: height=\"-5\" is beyond 0..8192; 0 is used",
      f + "6: the page is not UTF-8",
  };
  for (const std::string& e : expected) EXPECT_TRUE(Warned(e)) << e << "\n" << warnings;
  // Faulty widgets are still built, the one with the duplicate id included, so far is the fourth
  // child.
  CLuWidget* far = page.Window()->GetChild(3);
  // The widget holds the limited values named in the warnings, not those in the mark-up.
  EXPECT_EQ(far->left, 32767);
  EXPECT_EQ(far->width, 8192);
  // The handler that exists is not reported.
  EXPECT_FALSE(Warned("\"go\" names no function"));
  // A font size past the limits keeps the default, and says so.
  far->Put(u"font-size", u"5000");
  CAutoFont font;
  // Taken before the refused size is tried, to compare with afterwards.
  const LONG height = font.GetHeight();
  testing::internal::CaptureStderr();
  far->InitFontObject(&font);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(f + "5: font-size \"5000\" is beyond 1..1000"), std::string::npos) << err;
  EXPECT_EQ(font.GetHeight(), height);
}

TEST_F(Dialog, ThePageWindowIsTooLargeNever) {
  ASSERT_TRUE(Load(R"(<window width="20000" height="20000" left="2147483647"/>)"));
  RECT rc;
  ::GetClientRect(page.Hwnd(), &rc);
  // A client rectangle starts at 0,0, so right and bottom are the width and height.
  EXPECT_EQ(rc.right, lumen::kMaxExtent);
  EXPECT_EQ(rc.bottom, lumen::kMaxExtent);
  EXPECT_TRUE(Warned("is beyond 0..8192"));
}

TEST_F(Dialog, TheBackgroundIsTheWindowColour) {
  ASSERT_TRUE(Load(R"(<window width="30" height="20" background-color="#336699"/>)"));
  CDC* back = page.Window()->getBackDC();
  ASSERT_NE(back, nullptr);
  // #336699 is red 0x33, green 0x66, blue 0x99; RGB puts them in the order GetPixel returns.
  EXPECT_EQ(::GetPixel(back->GetSafeHdc(), 5, 5), RGB(0x33, 0x66, 0x99));
  // A new colour (a skin or script change) is seen at the next request.
  page.Window()->Put(u"background-color", u"red");
  // The device context is requested anew, since the earlier one was drawn in the old colour. 29,19
  // is the last pixel of a 30 x 20 window, so the fill must reach the far corner.
  EXPECT_EQ(::GetPixel(page.Window()->getBackDC()->GetSafeHdc(), 29, 19), RGB(255, 0, 0));
}

}  // namespace
