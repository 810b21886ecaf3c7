// The `edit` widget on the headless screen with a script host: attributes
// read from mark-up, masking in every mode (pixels), numeric mode, file-name
// normalisation and its balloon, whole texts through the script class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "host/tools/balloonhelp.h"
#include "platform/backend/headless/headless.h"
#include "tests/support/widget_fixture.h"
#include "widgets/text/text.h"

namespace {

using fettle::test::Attrs;

// Each test describes edits as attribute lists, calls Build to create their windows, and then
// checks styles, text, pixels or script results. Attributes have to be given before Build, while
// window calls such as GetStyle come after it. Masking is judged by comparing the pixels of
// sibling edits, so no reference picture is needed. The script tests use edits named by their id
// as well as ones made with the JSEdit constructor.
const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600}, {fettle::RegisterJSEdit});

class EditWidgets : public fettle::test::WidgetTest {
 protected:
  EditWidgets() : WidgetTest({400, 400}) {}
  void SetUp() override {
    // The root is set before the base set-up so that field.png can be found when the edits load
    // their pictures.
    SetSkinRoot("tests/pages/edit/skins");
    WidgetTest::SetUp();
  }
  void TearDown() override {
    // Balloons still open at the end would count in the next test's OpenCount, so they are closed
    // here.
    CBalloonHelp::CloseAll();
    Eval("var made = null;");
    WidgetTest::TearDown();
  }
};

TEST_F(EditWidgets, AttributesAsMarkUpGivesThem) {
  // No size is given here, so this edit also shows the default of 100 by 20 checked below.
  CLuEdit* multi = Add<CLuEdit>({{u"multiline", u"false"}, {u"readonly", u"TRUE"}, {u"id", u"a"}});
  CLuEdit* ro = Add<CLuEdit>({{u"readonly", u"true"}, {u"top", u"30"}, {u"width", u"120"}, {u"height", u"24"},
                              {u"maxchar", u"4"}, {u"text-align", u"right"}, {u"leftmargin", u"3"},
                              {u"rightmargin", u"5"}});
  Build();
  EXPECT_TRUE(multi->GetStyle() & ES_MULTILINE) << "presence alone counts";
  EXPECT_FALSE(multi->GetStyle() & ES_READONLY) << "only the exact value \"true\"";
  CRect r;
  multi->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_TRUE(ro->GetStyle() & ES_READONLY);
  EXPECT_TRUE(ro->GetStyle() & ES_RIGHT);
  EXPECT_EQ(ro->caretFlag, 1);
  EXPECT_EQ(ro->GetLimitText(), 4u);
  // The left margin is in the low word and the right one in the high word: 5 * 65536 + 3.
  EXPECT_EQ(ro->GetMargins(), DWORD(MAKELRESULT(3, 5)));
}

TEST_F(EditWidgets, PasswordMaskedInEveryMode) {
  struct Mode {
    const char* name;
    Attrs extra;
  };
  const std::vector<Mode> modes = {
      {"plain", {}},
      {"multiline", {{u"multiline", u"false"}}},
      {"image", {{u"image", u"field.png"}}},
  };
  for (const auto& m : modes) {
    Attrs pw = {{u"passwordchar", u"*"}, {u"text", u"abc"}, {u"top", u"10"}, {u"width", u"150"}, {u"height", u"22"}};
    // Side by side: a stretched picture samples by position.
    Attrs stars = {{u"text", u"***"}, {u"left", u"200"}, {u"top", u"10"}, {u"width", u"150"}, {u"height", u"22"}};
    Attrs clear = {{u"text", u"abc"}, {u"top", u"90"}, {u"width", u"150"}, {u"height", u"22"}};
    // The mode's attributes go to all three edits, so that they differ only in text, mask and
    // position.
    for (auto& a : m.extra) pw.push_back(a), stars.push_back(a), clear.push_back(a);
    CLuEdit* p = Add<CLuEdit>(pw);
    CLuEdit* s = Add<CLuEdit>(stars);
    CLuEdit* c = Add<CLuEdit>(clear);
    Build();
    EXPECT_EQ(p->Text(), u"abc") << m.name;
    // Wrapping one side in std::string compares the characters and not the two pointers.
    if (m.name == std::string("image")) {
      EXPECT_TRUE(p->HasImage());
    }
    EXPECT_EQ(Pixels(p), Pixels(s)) << m.name << ": the password shows as its mask";
    // Without this counter-check, edits that drew no text at all would pass the comparison above.
    EXPECT_NE(Pixels(p), Pixels(c)) << m.name;
    // A selection in image mode draws masked too.
    p->SetSel(0, 2, TRUE);
    s->SetSel(0, 2, TRUE);
    EXPECT_EQ(Pixels(p), Pixels(s)) << m.name << " with a selection";
    // A new page removes the three edits before the next mode puts its own in the same places.
    NewPage({400, 400});
  }
}

TEST_F(EditWidgets, NumberModeDropsALeadingZero) {
  CLuEdit* n = Add<CLuEdit>({{u"number", u""}, {u"id", u"n"}, {u"onchange", u"changed"}});
  Build();
  // The handler is defined after Build, so its name has to be resolved when a change is reported.
  Js("var seen = []; function changed(t) { seen.push(t); } true");
  n->SendMessage(WM_CHAR, '0', 1);
  EXPECT_EQ(n->Text(), u"0");
  // The 7 replaces the lone zero, so the text is "7" and not "07", with the caret behind it at 1.
  n->SendMessage(WM_CHAR, '7', 1);
  EXPECT_EQ(n->Text(), u"7");
  int a = 0, b = 0;
  n->GetSel(a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // One report for each key: neither an empty text nor "07" is passed to the handler in between.
  EXPECT_TRUE(Js("seen.join(',') === '0,7'"));
}

TEST_F(EditWidgets, FileNameNormalisationWarnsOnlyWhenItChanges) {
  CLuEdit* f =
      Add<CLuEdit>({{u"normalizefilename", u"true"}, {u"warningtitle", u"Name"}, {u"warningcontent", u"Bad char"}});
  Build();
  f->SetWindowText(u"");
  EXPECT_EQ(CBalloonHelp::OpenCount(), 0);
  f->SetWindowText(u"fine.txt");
  EXPECT_EQ(CBalloonHelp::OpenCount(), 0);
  // The focus is given first so that the check below can tell whether the balloon took it.
  f->SetFocus();
  // The colon and the question mark are dropped and the rest is kept in order.
  f->SetWindowText(u"a:b?.txt");
  EXPECT_EQ(f->Text(), u"ab.txt");
  ASSERT_EQ(CBalloonHelp::OpenCount(), 1);
  EXPECT_EQ(::GetFocus(), f->m_hWnd);  // the balloon leaves the keyboard with the edit
  EXPECT_EQ(CBalloonHelp::LastTitle(), u"Name");
  EXPECT_EQ(CBalloonHelp::LastContent(), u"Bad char");
  // Its time-out closes it.
  platform::backend::WaitVirtual(10100);
  EXPECT_EQ(CBalloonHelp::OpenCount(), 0);
}

TEST_F(EditWidgets, WholeTextsThroughTheScript) {
  Add<CLuEdit>({{u"id", u"ed"}});
  Build();
  ASSERT_TRUE(Js("typeof ed === 'object'"));
  // Joining 5001 empty elements puts 5000 letters between them, and the whole length must come
  // back.
  EXPECT_TRUE(Js("var long = new Array(5001).join('q'); ed.SetText(long); ed.GetText() === long"));
  // SetText returns the text it replaces, and the checks below rely on this to read the old value.
  EXPECT_TRUE(Js("ed.SetText('short') === long"));
  EXPECT_TRUE(Js("ed.SetSel(2, 2); true"));
  EXPECT_TRUE(Js("ed.SetSel(1); ed.SetText('x') === 'short'")) << "SetSel with one number does nothing";
  // Windowless, script-made.
  EXPECT_TRUE(Js("var made = new JSEdit(); made.SetText('one'); made.SetText('two') === 'one' && made.GetText() === 'two'"));
  // Calling the class without new also has to give a working object.
  EXPECT_TRUE(Js("var f = JSEdit; var plain = f(); plain.SetData('d'); plain.GetData() === 'd'"));
  // Wrong arguments.
  EXPECT_TRUE(Js("ed.SetText() === undefined && ed.SetTextColor(1, 2) === undefined"));
  // For the edit without a window, this call must throw. The value of the branch taken is the
  // result of the script.
  EXPECT_TRUE(Js("try { made.SetWndFocus(1, 2); false } catch (e) { true }"));
}

}  // namespace

namespace {

// An edit whose picture cannot be read is a plain edit with its border (a
// warning names the file); with its picture it has none; border="false"
// keeps it off either way.
TEST_F(EditWidgets, UnreadablePictureGivesThePlainFramedEdit) {
  CLuEdit* missing = Add<CLuEdit>({{u"id", u"m"}, {u"image", u"nothing.png"}, {u"text", u"shown"}});
  CLuEdit* pictured = Add<CLuEdit>({{u"image", u"field.png"}, {u"top", u"30"}});
  CLuEdit* bare = Add<CLuEdit>({{u"image", u"nothing.png"}, {u"border", u"false"}, {u"top", u"60"}});
  // The pictures are loaded during Build, so capturing has to start before it.
  testing::internal::CaptureStderr();
  Build();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("nothing.png"), std::string::npos) << err;
  EXPECT_FALSE(missing->HasImage());
  EXPECT_TRUE(missing->GetExStyle() & WS_EX_STATICEDGE);
  EXPECT_FALSE(pictured->GetExStyle() & WS_EX_STATICEDGE);
  EXPECT_FALSE(bare->GetExStyle() & WS_EX_STATICEDGE);
  CRect client;
  missing->GetClientRect(&client);
  EXPECT_LT(client.Width(), 100) << "the border takes its share of the window";
  EXPECT_EQ(missing->Text(), u"shown");
  // A skin reload that finds the picture takes the border away again.
  missing->Put(u"image", u"field.png");
  // Put only changes the attribute; this reload picks up the new picture and takes the border
  // style off the existing window.
  missing->LoadSkin(true, true);
  EXPECT_TRUE(missing->HasImage());
  EXPECT_FALSE(missing->GetExStyle() & WS_EX_STATICEDGE);
}

}  // namespace
