// The combo engine, its drop-down and the `combobox` widget on the headless
// screen with a script host: styles and items from mark-up, the selection
// kept valid through deletes and inserts, the CB_ answers and CBN_ order,
// the drop-down's placement and scrolling, keys, wheel, events, language
// refresh, skins and pixels.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "host/skin/language.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/listbox/listbox.h"
#include "tests/support/widget_fixture.h"
#include "widgets/combo/combobox.h"
#include "widgets/combo/dropwnd.h"

namespace {

using fettle::test::Attrs;

// Builds combo boxes from mark-up attributes on a headless 800 by 600 screen and checks how they
// behave. A test adds a box with its attributes, calls Build, then drives it through script,
// window messages or simulated mouse and keys. Results are read from three sides: the C++ object,
// the notification codes the page has kept, and a script log filled by the box's onchange and
// oneditchange handlers. Input goes through a message queue, so tests pump pending messages before
// they look at its effects.
const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600}, {fettle::RegisterJSCombobox});

// A page window that keeps the combo boxes' notification codes.
class RecordingPage : public CLuWindow {
 public:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    // A nonzero lp marks a notification from a control, whose code is the high word of wp; menu
    // and accelerator commands carry zero and are not kept. The base class still handles the
    // message afterwards, so recording does not replace the normal handling.
    if (lp) codes.push_back(HIWORD(wp));
    return CLuWindow::OnCommand(wp, lp);
  }
  // Codes pile up in order of arrival until a test clears them, so clear the vector just before
  // the sequence to be compared.
  std::vector<UINT> codes;
};

class ComboWidgets : public fettle::test::WidgetTest {
 protected:
  ComboWidgets() : WidgetTest({400, 300}) {}
  void SetUp() override {
    SetSkinRoot("tests/pages/combobox/skins");
    page = NewPage<RecordingPage>({400, 300});
    // The log is how tests see script events. A choice of item 1 with text b and data db is logged
    // as "1:b:db", and an item without data leaves a trailing colon, as in "2:c:". Entries are
    // joined with spaces and are not reset between steps of a test, so later expectations include
    // the earlier events.
    Eval("var log = []; function changed(i, t, d) { log.push(i + ':' + t + ':' + d); }"
         "function edited(t) { log.push('edit:' + t); } function said() { return log.join(' '); }");
  }
  void TearDown() override {
    Eval("log = [];");
    WidgetTest::TearDown();
  }
  // Makes a 150 by 22 box that script reaches as c, with both event handlers connected. Extra
  // attributes go after the defaults, so a key given again, such as top, is in the list twice with
  // the caller's value last. Call Build afterwards, before using the box.
  CLuCombobox* Combo(Attrs extra = {}) {
    Attrs a = {{u"id", u"c"}, {u"left", u"10"}, {u"top", u"10"}, {u"width", u"150"}, {u"height", u"22"},
               {u"onchange", u"changed"}, {u"oneditchange", u"edited"}};
    for (auto& e : extra) a.push_back(e);
    return Add<CLuCombobox>(a);
  }
  static void Pump() { platform::window::PumpPending(); }
  // A key as the program's loop gives it: pre-translation first.
  static void Key(UINT vk, bool sys = false) {
    // The key goes to the focused window, so a test sets the focus first. With sys set it becomes
    // WM_SYSKEYDOWN, the form in which Alt+Down arrives. No key-up or character message follows;
    // typed text goes through the screen's Type instead.
    MSG m{::GetFocus(), sys ? UINT(WM_SYSKEYDOWN) : UINT(WM_KEYDOWN), vk, 0, 0, {}};
    if (!m.hwnd) m.hwnd = ::GetActiveWindow();
    // A null stop window lets the walk go up through all the parents. A key consumed there must
    // not be dispatched too, or it would act twice.
    if (!CWnd::WalkPreTranslateTree(nullptr, &m)) ::DispatchMessageW(&m);
    Pump();
  }
  static platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }
  // The screen's mouse calls take screen coordinates, while tests think in a window's client
  // coordinates.
  static POINT At(CWnd* w, int x, int y) {
    POINT p{x, y};
    w->ClientToScreen(&p);
    return p;
  }
  static int Row() { return platform::controls::DefaultItemHeight(); }
  void Fill(CLuCombobox* c, int n) {
    for (int i = 0; i < n; ++i) c->AddItem(CString::FromUtf8("row " + std::to_string(i)));
  }
  // Set in SetUp alone. A test that calls NewPage again for a larger page does not update it, so
  // its codes say nothing about that second page.
  RecordingPage* page = nullptr;
};

TEST_F(ComboWidgets, StylesFromMarkUp) {
  struct Case {
    const char16_t* style;
    bool editable;
    DWORD look;
  } cases[] = {
      {u"simple|flat", true, ACBS_FLAT},
      {u"flat", false, ACBS_FLAT},
      {u"", false, ACBS_3D},
      {u"simpler|FLAT", false, ACBS_FLAT},  // "simple" is a whole field; "flat" a looser match
  };
  int top = 10;
  std::vector<CLuCombobox*> made;
  for (const Case& c : cases) {
    made.push_back(Add<CLuCombobox>({{u"top", CString::FromUtf8(std::to_string(top)).GetString()}, {u"style", c.style}}));
    top += 30;
  }
  Build();
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->Editable(), cases[i].editable) << i;
    // The edit child exists just for the editable style; for the other boxes Edit() is null and
    // must not be followed.
    EXPECT_EQ(made[i]->Edit() != nullptr, cases[i].editable) << i;
    EXPECT_EQ(made[i]->ComboFlags(), cases[i].look) << i;
  }
}

TEST_F(ComboWidgets, ItemsAndDataFromMarkUp) {
  // The empty field between the two commas makes no item, and data is paired with the items that
  // remain: d1 goes to "one", d2 to "two", and d3 has no item to go to.
  CLuCombobox* c = Combo({{u"downlist", u"one,,two"}, {u"data", u"d1,d2,d3"}, {u"index", u"1"}});
  Build();
  ASSERT_EQ(c->GetCount(), 2);
  EXPECT_EQ(c->GetData(0), u"d1");
  EXPECT_EQ(c->GetData(1), u"d2");
  // GetString without an index, or with -1, means the selected item. Other indexes outside the
  // list give an empty string rather than an error.
  EXPECT_TRUE(Js("c.GetCurSel() === 1 && c.GetString() === 'two' && c.GetString(-1) === 'two'"));
  EXPECT_TRUE(Js("c.GetString(0) === 'one' && c.GetString(7) === '' && c.GetItemCount() === 2"));
  EXPECT_TRUE(Js("c.GetData(1) === 'd2' && c.GetData(5) === ''"));
  Eval("c.SetCurSelByData('d1');");
  EXPECT_EQ(c->GetCurSel(), 0);
  Eval("c.SetCurSelByData('none');");
  EXPECT_EQ(c->GetCurSel(), 0) << "no match changes nothing";
  Eval("c.SetData(1, 'again'); c.SetData(9, 'x'); c.SetCurSelByData('again');");
  EXPECT_EQ(c->GetCurSel(), 1);
  EXPECT_TRUE(Js("said() === ''")) << "script calls fire no onchange";
}

TEST_F(ComboWidgets, AddStringIndexes) {
  Combo();
  Build();
  // With one argument the text is appended; with two the first is the index. The answer is the
  // index where the item really landed, so 99 on a list of three gives 3.
  EXPECT_TRUE(Js("c.AddString('first') === 0"));
  Eval("c.SetCurSel(0);");
  EXPECT_TRUE(Js("c.AddString(0, 'zero') === 0 && c.GetString(1) === 'first'"));
  EXPECT_TRUE(Js("c.GetCurSel() === 1")) << "the selection follows its item";
  EXPECT_TRUE(Js("c.AddString(2, 'at count') === 2")) << "an index equal to the count appends";
  EXPECT_TRUE(Js("c.AddString(99, 'beyond') === 3 && c.AddString(-1, 'end') === 4"));
  EXPECT_TRUE(Js("c.AddString(-2, 'refused') === -1 && c.GetItemCount() === 5"));
  // An index that cannot be read as an integer makes the call return undefined, which differs from
  // the -1 given for a readable but refused index such as -2. Neither adds an item.
  EXPECT_TRUE(Js("c.AddString('1.5', 'x') === undefined && c.AddString() === undefined")) << "index not an integer";
  EXPECT_TRUE(Js("c.GetItemCount() === 5"));
}

TEST_F(ComboWidgets, SelectionStaysValidThroughDeletes) {
  CLuCombobox* c = Combo({{u"downlist", u"a,b,c,d"}});
  Build();
  // The steps share one box and each starts from the state the last one left, so their order
  // matters. From a,b,c,d, deleting 3 leaves a,b,c; selecting 2 picks c; deleting 0 leaves b,c and
  // moves the selection to 1, still on c.
  struct Step {
    const char* script;
    int stored;        // the engine's own selection afterwards
    const char* shown; // GetString()
  } steps[] = {
      {"c.SetCurSel(3);", 3, "d"},
      {"c.DeleteString(3);", -1, ""},  // the selected last item goes
      {"c.SetCurSel(2);", 2, "c"},
      {"c.DeleteString(0);", 1, "c"},  // an earlier item goes: the selection shifts
      {"c.DeleteString(7); c.DeleteString(-1);", 1, "c"},
      {"c.SetCurSel(9);", -1, ""},
      {"c.ClearString(); c.SetCurSel(5);", -1, ""},  // an empty list remembers nothing
      {"c.AddString('x'); c.AddString('y');", -1, ""},
  };
  for (const Step& s : steps) {
    // An assertion, not an expectation: after a failed script the later steps would start from the
    // wrong list.
    ASSERT_TRUE(Eval(s.script)) << s.script;
    EXPECT_EQ(c->StoredSelection(), s.stored) << s.script;
    EXPECT_EQ(c->GetComboText(), CString::FromUtf8(s.shown)) << s.script;
    Repaint(c);  // paint reads the selected row
  }
  EXPECT_EQ(c->GetCount(), 2);
  EXPECT_EQ(c->GetData(0), u"") << "records made afresh after ClearString";
}

TEST_F(ComboWidgets, MessagesAsASystemComboBoxAnswers) {
  CLuCombobox* c = Combo({{u"downlist", u"abc,abcd,x"}, {u"style", u"simple"}});
  Build();
  // The length answers are one more than the number of characters: 4 for "abc", and 5 for copying
  // "abcd". Index 3 equals the count and is already out of range.
  EXPECT_EQ(c->SendMessage(CB_GETLBTEXTLEN, 0), 4);
  EXPECT_EQ(c->SendMessage(CB_GETLBTEXTLEN, 3), CB_ERR);
  EXPECT_EQ(c->SendMessage(CB_GETCOUNT), 3);
  char16_t buf[16] = {};
  EXPECT_EQ(c->SendMessage(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 5);
  EXPECT_EQ(CString(buf), u"abcd");
  c->SetCurSel(2);
  EXPECT_EQ(c->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"ab")), CB_ERR);
  EXPECT_EQ(c->StoredSelection(), -1) << "exact, not prefix: the selection is cleared";
  EXPECT_EQ(c->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"abcd")), 1);
  // Typed text that equals an item is that item, whatever was selected.
  c->Edit()->SetWindowText(u"x");
  // The stored selection was 1, yet the answer comes from the edit text: "x" equals item 2, and
  // "xy" below equals no item.
  EXPECT_EQ(c->SendMessage(CB_GETCURSEL), 2);
  c->Edit()->SetWindowText(u"xy");
  EXPECT_EQ(c->SendMessage(CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(c->SendMessage(CB_GETTOPINDEX), CB_ERR) << "closed";
  EXPECT_EQ(c->SendMessage(CB_RESETCONTENT), 0);
  EXPECT_EQ(c->GetCount(), 0);
  EXPECT_EQ(c->Edit()->GetWindowText(), u"");
}

TEST_F(ComboWidgets, ChoosingAndCancellingNotifyInOrder) {
  CLuCombobox* c = Combo({{u"downlist", u"a,b,c"}, {u"data", u"da,db,dc"}});
  Build();
  c->SetFocus();
  Pump();
  // Building and focusing may have sent notifications of their own; they are dropped so that the
  // comparison covers just the opening and the choice.
  page->codes.clear();
  Key(VK_F4);
  ASSERT_TRUE(c->IsDropped());
  CDropListBox* list = c->DropWindow()->List();
  // A click on row 1: press and release on the list.
  Screen()->Click(At(list, 20, Row() + Row() / 2));
  Pump();
  EXPECT_FALSE(c->IsDropped());
  EXPECT_EQ(c->GetCurSel(), 1);
  // The change is announced after the drop-down has closed, so a handler of CBN_SELCHANGE finds
  // the box closed.
  EXPECT_EQ(page->codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_TRUE(Js("said() === '1:b:db'"));
  // Choosing the same item again is no change for script.
  Key(VK_F4);
  Key(VK_RETURN);
  EXPECT_TRUE(Js("said() === '1:b:db'"));
  page->codes.clear();
  Key(VK_F4);
  // Moving in the open list changes the list's row but not the box's selection, so Escape has
  // nothing to restore and no CBN_SELCHANGE is sent.
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(c->IsDropped());
  EXPECT_EQ(c->GetCurSel(), 1) << "Escape chooses nothing";
  EXPECT_EQ(page->codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  // A press outside closes as a cancel.
  Key(VK_F4);
  Screen()->Click(At(win, 390, 290));
  Pump();
  EXPECT_FALSE(c->IsDropped());
  EXPECT_TRUE(Js("said() === '1:b:db'"));
}

TEST_F(ComboWidgets, KeysAndWheelWhileClosed) {
  CLuCombobox* c = Combo({{u"downlist", u"a,b,c,d"}, {u"index", u"0"}});
  Build();
  c->SetItemDisabled(1, true);
  c->SetFocus();
  Pump();
  Key(VK_UP);
  EXPECT_EQ(c->GetCurSel(), 0) << "Up on the first enabled item";
  Key(VK_DOWN);
  EXPECT_EQ(c->GetCurSel(), 2) << "Down skips the disabled item";
  EXPECT_TRUE(Js("said() === '2:c:'"));
  // Deltas of 40: one move for every three.
  for (int i = 0; i < 5; ++i) Screen()->Wheel(At(c, 5, 5), -40);
  Pump();
  EXPECT_EQ(c->GetCurSel(), 3);
  Screen()->Wheel(At(c, 5, 5), -40);
  Pump();
  EXPECT_EQ(c->GetCurSel(), 3) << "the end of the list";
  Screen()->Wheel(At(c, 5, 5), 120);
  Pump();
  EXPECT_EQ(c->GetCurSel(), 2);
  EXPECT_TRUE(Js("said() === '2:c: 3:d: 2:c:'"));
  // Alt+Down opens and closes.
  Key(VK_DOWN, true);
  EXPECT_TRUE(c->IsDropped());
  Key(VK_DOWN, true);
  EXPECT_FALSE(c->IsDropped());
}

TEST_F(ComboWidgets, KeysWhileOpenStayInTheList) {
  CLuCombobox* c = Combo({{u"downlist", u"a,b,c"}});
  Build();
  c->SetFocus();
  Pump();
  Key(VK_F4);
  CDropListBox* list = c->DropWindow()->List();
  EXPECT_EQ(list->GetCurSel(), -1) << "nothing selected opens without a row";
  Key(VK_RETURN);
  EXPECT_FALSE(c->IsDropped()) << "Return on no row closes";
  EXPECT_EQ(c->GetCurSel(), -1);
  Key(VK_F4);
  // The list is fetched again after reopening, so the test does not rely on the pointer from the
  // drop-down that was closed.
  list = c->DropWindow()->List();
  // From no row, the first three presses reach rows 0, 1 and 2, and the other three have no
  // effect. Up then leads to row 1, which Return chooses with a single onchange.
  for (int i = 0; i < 6; ++i) Key(VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 2) << "Down stops at the last row";
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_EQ(c->GetCurSel(), 1);
  EXPECT_TRUE(Js("said() === '1:b:'"));
}

TEST_F(ComboWidgets, DropDownPlacement) {
  // The page fills the screen, so a box at 560 has less than 40 pixels below it and its list must
  // open upwards.
  NewPage<CLuWindow>({800, 600});
  // Nine rows are the most the drop-down shows: nine items fit without a scroll bar, twenty get
  // one at the same height.
  struct Case {
    const char* name;
    int items;
    int top;         // the combo box's top on the page
    bool bar;
    int rows;        // rows of height, 0 for none
    bool above;
  } cases[] = {
      {"five below", 5, 10, false, 5, false},
      {"twenty below", 20, 10, true, 9, false},
      {"exactly nine", 9, 10, false, 9, false},
      {"empty", 0, 10, false, 0, false},
      {"near the bottom", 5, 560, false, 5, true},
      {"many near the bottom", 30, 560, true, 9, true},
  };
  for (const Case& k : cases) {
    auto* c = Add<CLuCombobox>({{u"top", CString::FromUtf8(std::to_string(k.top)).GetString()}, {u"left", u"10"},
                                {u"width", u"150"}});
    Build();
    Fill(c, k.items);
    c->SendMessage(ACBM_TOGGLEDROPDOWN);
    ASSERT_TRUE(c->IsDropped()) << k.name;
    CDropWnd* d = c->DropWindow();
    CRect dr, cr;
    d->GetWindowRect(&dr);
    c->GetWindowRect(&cr);
    // The window is two pixels taller than its rows, but an empty list has no height at all,
    // without those two pixels.
    const int want = k.rows ? k.rows * Row() + 2 : 0;
    EXPECT_EQ(dr.Height(), want) << k.name;
    EXPECT_EQ(d->ScrollBarVisible(), k.bar) << k.name;
    if (k.above) EXPECT_EQ(dr.bottom, cr.top) << k.name;
    else EXPECT_EQ(dr.top, cr.bottom) << k.name;
    EXPECT_EQ(dr.Width(), cr.Width()) << k.name;
    c->SendMessage(ACBM_TOGGLEDROPDOWN);
    EXPECT_FALSE(c->IsDropped()) << k.name;
    // Closed first, then deleted, so that no box or drop-down from one case is left for the next.
    delete c;
  }
}

TEST_F(ComboWidgets, WideTextWidensAndStaysOnScreen) {
  NewPage<CLuWindow>({800, 600});
  auto* c = Add<CLuCombobox>({{u"left", u"700"}, {u"top", u"10"}, {u"width", u"90"}});
  Build();
  c->AddItem(u"a text much wider than the combo box that opens it");
  c->SendMessage(ACBM_TOGGLEDROPDOWN);
  CRect dr;
  c->DropWindow()->GetWindowRect(&dr);
  EXPECT_GT(dr.Width(), 90);
  // Opened at the box's left edge of 700, a list wider than 100 pixels would pass the screen's
  // right edge at 800.
  EXPECT_EQ(dr.right, 800) << "shifted left to stay on the screen";
}

TEST_F(ComboWidgets, SkinnedScrollBarScrollsTwoHundredRows) {
  CLuCombobox* c = Combo({{u"style", u"flat"}, {u"image", u"combo-button.png"}, {u"scroll-up", u"scroll-up.png"},
                          {u"scroll-down", u"scroll-down.png"}, {u"scroll-track", u"scroll-track.png"},
                          {u"scroll-background", u"scroll-background.png"}});
  Build();
  Fill(c, 200);
  c->SetFocus();
  Key(VK_F4);
  CDropWnd* d = c->DropWindow();
  CDropScrollBar* bar = d->ScrollBar();
  CDropListBox* list = d->List();
  ASSERT_TRUE(d->ScrollBarVisible());
  EXPECT_EQ(bar->UpRect().Height(), 16) << "a quarter of the arrow picture";
  EXPECT_EQ(bar->ThumbRect().Height(), 24);
  // 200 rows with 9 in view make 191 steps. The thumb has fewer pixels than that to travel, so the
  // whole-number quotient is 0 and cannot serve as a divisor when a drag is turned into a row.
  EXPECT_EQ(bar->PixelsPerStep(), 0) << "more steps than pixels";
  // The down arrow: one row, then one every 100 ms while held.
  const CRect down = bar->DownRect();
  Screen()->MouseDown(At(bar, down.CenterPoint().x, down.CenterPoint().y));
  EXPECT_EQ(list->GetTopIndex(), 1);
  // The press itself has moved one row; three timer ticks add three more, giving 4. The pump
  // delivers each tick before the clock moves on.
  for (int i = 0; i < 3; ++i) {
    Screen()->AdvanceClock(100);
    Pump();
  }
  EXPECT_EQ(list->GetTopIndex(), 4);
  Screen()->MouseUp(At(bar, down.CenterPoint().x, down.CenterPoint().y));
  Screen()->Click(At(bar, bar->UpRect().CenterPoint().x, bar->UpRect().CenterPoint().y));
  EXPECT_EQ(list->GetTopIndex(), 3);
  // A press on the track below the thumb moves a page.
  Screen()->Click(At(bar, 8, bar->DownRect().top - 2));
  EXPECT_EQ(list->GetTopIndex(), 12);
  // Dragging the thumb to the bottom reaches the last page, without a divide by zero.
  const CPoint t = bar->ThumbRect().CenterPoint();
  Screen()->MouseDown(At(bar, t.x, t.y));
  Screen()->MouseMove(At(bar, t.x, t.y + 40));
  const int mid = list->GetTopIndex();
  EXPECT_GT(mid, 12);
  EXPECT_LT(mid, 191);
  // The pointer is now far beyond the end of the bar. The drag still follows it, and the top row
  // is held at 191, which is 200 less the 9 visible rows.
  Screen()->MouseMove(At(bar, t.x, t.y + 400));
  Screen()->MouseUp(At(bar, t.x, t.y + 400));
  EXPECT_EQ(list->GetTopIndex(), 191);
  EXPECT_TRUE(c->IsDropped()) << "scrolling chooses nothing";
  Key(VK_ESCAPE);
}

TEST_F(ComboWidgets, EditableBoxTypesAndOpensByItsButton) {
  CLuCombobox* c = Combo({{u"style", u"simple"}, {u"downlist", u"one,two"}});
  Build();
  Repaint(c);
  EXPECT_EQ(c->ButtonRect().Width(), GetSystemMetrics(SM_CXVSCROLL)) << "the frame-control arrow without a picture";
  // A press on the text does not open; on the button it does.
  Screen()->Click(At(c, 20, 10));
  EXPECT_FALSE(c->IsDropped());
  Screen()->Click(At(c, c->ButtonRect().CenterPoint().x, 10));
  EXPECT_TRUE(c->IsDropped());
  Key(VK_ESCAPE);
  c->Edit()->SetFocus();
  Screen()->Type(u"tw");
  Pump();
  // Each character fires one edit event carrying the whole text so far, not just the new letter.
  EXPECT_TRUE(Js("said() === 'edit:t edit:tw'"));
  Screen()->Type(u"o");
  Pump();
  // Nothing was picked from the list; the finished text "two" equals item 1, and that alone makes
  // it the current selection.
  EXPECT_TRUE(Js("c.GetCurSel() === 1"));
}

TEST_F(ComboWidgets, LanguageRefreshKeepsItemsAndSelection) {
  const std::string dir = ::testing::TempDir() + "combo-lang";
  std::system(("mkdir -p " + dir).c_str());
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before the language is loaded.
  std::ofstream(dir + "/en.lang") << "k_one=One\nk_two=Two\nk_three=Three\n";
  std::ofstream(dir + "/fr.lang") << "k_one=Un\nk_two=Deux\nk_three=Trois\n";
  g_Setting->setLangPath(CString::FromUtf8(dir));
  lumen::LoadLanguage(u"en");
  CLuCombobox* c = Combo({{u"downlist", u"k_one,k_two,k_three"}, {u"data", u"1,2,3"}, {u"index", u"2"}});
  Build();
  EXPECT_EQ(c->GetComboText(), u"Three");
  lumen::LoadLanguage(u"fr");
  // The items were given as language keys, so a refresh can look their texts up again while their
  // data and the selected index stay as they were.
  c->RefreshLanguage();
  EXPECT_EQ(c->GetCount(), 3) << "the last item stays";
  EXPECT_EQ(c->GetLBText(2), u"Trois");
  EXPECT_EQ(c->GetCurSel(), 2);
  EXPECT_EQ(c->GetComboText(), u"Trois");
  EXPECT_EQ(c->GetData(2), u"3");
  // English is loaded again while the path still leads to these files; after that the shared
  // setting is cleared for the tests that follow.
  lumen::LoadLanguage(u"en");
  g_Setting->setLangPath(CString());
}

TEST_F(ComboWidgets, SkinPicturesAndPixels) {
  ASSERT_TRUE(LoadCurrentSkinCss());
  CLuCombobox* c = Combo({{u"style", u"flat"}, {u"image", u"combo-button.png"}, {u"background-image", u"combo-face.png"},
                          {u"downlist", u"a"}});
  // Has no pictures, so its face shows the background-enabled colour. Its border-color attribute
  // is there to lose against the skin's.
  CLuCombobox* plain = Combo({{u"top", u"50"}, {u"style", u"flat"}, {u"background-enabled", u"#102030"},
                              {u"border-color", u"#C00000"}});
  Build();
  ASSERT_TRUE(c->HasButtonImage());
  // The face picture, the normal (blue) slice, the skin's border colour
  // (the flat look's outline, one pixel in).
  EXPECT_EQ(Pixel(c, 20, 6), RGB(250, 246, 225));
  // With a picture the button's width comes from the skin, not from the system's scroll bar width.
  EXPECT_EQ(c->ButtonRect().Width(), 18);
  EXPECT_EQ(Pixel(c, c->ButtonRect().left + 3, 6), RGB(40, 110, 200));
  EXPECT_EQ(Pixel(c, 1, 5), RGB(0x5A, 0x6E, 0x8C));
  EXPECT_EQ(Pixel(plain, 20, 6), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(Pixel(plain, 1, 5), RGB(0x5A, 0x6E, 0x8C)) << "the skin's key wins over the attribute";
  // Open: the pressed slice.
  c->SendMessage(ACBM_TOGGLEDROPDOWN);
  EXPECT_EQ(Pixel(c, c->ButtonRect().left + 3, 6), RGB(20, 60, 130));
  c->SendMessage(ACBM_TOGGLEDROPDOWN);
  // A skin load that does not reload pictures keeps them.
  c->LoadSkin(false, true);
  EXPECT_TRUE(c->HasButtonImage());
  c->LoadSkin(true, true);
  EXPECT_TRUE(c->HasButtonImage());
}

TEST_F(ComboWidgets, UnreadablePicturesFallBackAndAreSaid) {
  CLuCombobox* c = Combo({{u"style", u"flat"}, {u"image", u"missing-button.png"}, {u"scroll-up", u"scroll-up.png"}});
  // Capturing starts before Build because that is when an unreadable picture is reported.
  testing::internal::CaptureStderr();
  Build();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("missing-button.png"), std::string::npos) << said;
  EXPECT_EQ(said.find("scroll-up.png"), std::string::npos) << "a readable picture is not reported";
  EXPECT_EQ(said.find("scroll-down"), std::string::npos) << "a picture not named is not reported";
  Repaint(c);
  EXPECT_EQ(c->ButtonRect().Width(), GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ComboWidgets, ScriptMadeComboBoxWithoutWindow) {
  // The list holds b,a after the insert, with the data x on b. Deleting item 0 must take its data
  // along: a moves to index 0 and still has none.
  Eval("var made = new JSCombobox(); made.AddString('a'); made.AddString(0, 'b'); made.SetData(0, 'x');"
       "made.SetCurSel(1); made.DeleteString(0);");
  EXPECT_TRUE(Js("made.GetItemCount() === 1 && made.GetString(0) === 'a' && made.GetData(0) === ''"));
  Eval("made.ClearString(); made = null;");
}

}  // namespace
