// The list engine on real windows of the headless screen: selection and
// keys, check cells with the header check following, the in-place edit and
// combo cells committing to the row their value belongs to, sorting,
// hidden columns, owner data with its cache hint and long lists, records
// of rows that predate a column, and every operation's failure values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/document/luwindow.h"
#include "platform/backend/headless/headless.h"
#include "tests/support/widget_fixture.h"
#include "widgets/list/combolist.h"
#include "widgets/list/xlistctrl.h"

namespace {

// The initializer of this namespace-scope constant runs before main, so the environment is
// registered ahead of every test body. The 800 by 600 passed here leaves room around the 400 by
// 300 page of each test.
const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600});

CString S(const std::string& s) { return CString::FromUtf8(s); }
// Texts are compared as std::string, which gtest prints readably when an expectation fails.
std::string U8(const CString& s) { return platform::Utf16ToUtf8(s.GetString()); }

// A page window that keeps the engine's messages to its parent.
class RecordingPage : public CLuWindow {
 public:
  // Records first and then passes the message on, so the page still answers as a plain CLuWindow
  // would. In both messages wp carries the row and lp the column, which is why the tests compare
  // pairs in the order row, column.
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    if (message == CXListCtrl::kMsgCheckboxClicked) checks.emplace_back(int(wp), int(lp));
    if (message == CXListCtrl::kMsgComboSelection) combos.emplace_back(int(wp), int(lp));
    return CLuWindow::WindowProc(message, wp, lp);
  }
  // The page outlives the lists a test builds in a loop, so these keep growing from one list to
  // the next. A test that counts messages per case has to clear them itself, as the combo test
  // does.
  std::vector<std::pair<int, int>> checks, combos;
};

// The engine with its virtual operations recorded; in owner-data mode it
// answers texts from a map and keeps toggled texts.
class TestList : public CXListCtrl {
 public:
  // The recorders do not call the base class; they only note their arguments, so the order of
  // entries is the order in which the engine reported.
  void OnRowClick(int row, int column) override { rowClicks.emplace_back(row, column); }
  void OnHeaderClick(int column) override { headerClicks.push_back(column); }
  void OnCellClick(int row, int column) override { cellClicks.emplace_back(row, column); }
  // Each request notes its row in fetched, which lets a test compare the rows asked for with the
  // rows hinted. The check column answers from checked, where a row that was never toggled counts
  // as "false". Other columns give ownerText, or the engine's own default text while ownerText is
  // empty.
  CString GetOwnerDataText(int row, int column) override {
    fetched.insert(row);
    if (column == checkColumn) {
      // A lookup with find, because operator[] would add an entry for each row that is merely
      // painted.
      auto it = checked.find(row);
      return it != checked.end() && it->second ? CString(u"true") : CString(u"false");
    }
    return ownerText.IsEmpty() ? CXListCtrl::GetOwnerDataText(row, column) : ownerText;
  }
  // Only the exact text "true" is stored as checked, and any other text counts as unchecked. Texts
  // for columns other than the check column are dropped.
  void SetOwnerDataText(int row, int column, const CString& text) override {
    if (column == checkColumn) checked[row] = text == u"true";
  }
  void OnOwnerDataCacheHint(int first, int last) override { hints.emplace_back(first, last); }
  CString GetColumnKind(int column) override { return column == checkColumn ? CString(u"checkbox") : CString(); }
  // Rows from first to last are the ones whose clicks the engine handles through the owner's
  // texts. The starting values of -1 and -1 match what the engine itself answers by default.
  void GetOwnerDataRange(int& first, int& last) override {
    first = rangeFirst;
    last = rangeLast;
  }
  void OnRowDoubleClick(int row, int second) override { doubleClicks.emplace_back(row, second); }

  std::vector<std::pair<int, int>> rowClicks, cellClicks, doubleClicks, hints;
  std::vector<int> headerClicks;
  std::set<int> fetched;
  std::map<int, bool> checked;
  CString ownerText;
  // With -1 no real column matches, so all columns are plain text until a test chooses one.
  int checkColumn = -1;
  int rangeFirst = -1, rangeLast = -1;
};

class ListEngine : public fettle::test::WidgetTest {
 protected:
  ListEngine() : WidgetTest({400, 300}) {}
  // The page has to exist before any list, since MakeList creates the list as its child window.
  void SetUp() override {
    page = NewPage<RecordingPage>({400, 300});
    Build();
  }
  // The list is a child of the page, so it goes first, before the base class takes down what it
  // set up.
  void TearDown() override {
    list.reset();
    WidgetTest::TearDown();
  }

  static platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }
  static void Pump() { platform::window::PumpPending(); }
  static void Wait(int ms) { platform::backend::WaitVirtual(std::uint64_t(ms)); }
  // A key as the program's loop gives it: pre-translation first.
  static void Key(UINT vk) {
    // Built by hand for the focused window, so a test must put the focus where the key belongs.
    // The message is dispatched only when no window in the pre-translate walk takes it.
    // TranslateMessage is not called, so a key press produces no character message here.
    MSG m{::GetFocus(), WM_KEYDOWN, vk, 0, 0, {}};
    if (!CWnd::WalkPreTranslateTree(nullptr, &m)) ::DispatchMessageW(&m);
    // The focus is read again because the key-down may have moved it, for example when Return ends
    // an edit.
    MSG up{::GetFocus(), WM_KEYUP, vk, 0, 0, {}};
    ::DispatchMessageW(&up);
    Pump();
  }
  POINT At(CWnd* w, int x, int y) {
    POINT p{x, y};
    w->ClientToScreen(&p);
    return p;
  }

  // A report list of `columns` columns 80 wide (column c titled "c<c>").
  TestList* MakeList(int columns, DWORD extraStyle = 0, int rows = 0) {
    // The assignment deletes the previous list before the new window is created, so a test may
    // call this repeatedly and still have one list with id 100. Pointers to the earlier list are
    // dead afterwards.
    list = std::make_unique<TestList>();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | extraStyle;
    EXPECT_TRUE(list->Create(style, CRect(0, 0, 360, 240), page, 100));
    // Full-row selection makes a click on any column select the row; the selection tests click in
    // column 1 and depend on it. The two properties set next start the sort state at column 0,
    // direction 1, which the expected sort directions assume.
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    ::SetPropW(list->m_hWnd, u"SORT_COLUMN", nullptr);
    ::SetPropW(list->m_hWnd, u"SORT_DIRECTION", reinterpret_cast<HANDLE>(std::intptr_t(1)));
    // Columns come before rows because a row gets cell records only for the columns that exist
    // when it is inserted. In the other order the cell calls below would fail.
    for (int c = 0; c < columns; ++c) list->InsertColumn(c, S("c" + std::to_string(c)).GetString(), LVCFMT_LEFT, 80);
    // Each text names the row it started in: row 2 holds "r2", "2.1", "2.2" and so on. After a
    // sort or a move the text therefore tells which row it was.
    for (int r = 0; r < rows; ++r) {
      list->InsertRow(r, S("r" + std::to_string(r)));
      for (int c = 1; c < columns; ++c) list->SetCellText(r, c, S(std::to_string(r) + "." + std::to_string(c)));
    }
    Pump();
    return list.get();
  }
  // The centre of a cell, in screen coordinates.
  POINT Cell(int row, int column) {
    // The rectangle is asked for at each call, so the point is right even after columns were
    // hidden, resized or sorted. It comes in the list's client coordinates and At turns it into
    // screen coordinates.
    CRect r;
    EXPECT_TRUE(list->GetCellRect(row, column, LVIR_BOUNDS, r));
    return At(list.get(), r.CenterPoint().x, r.CenterPoint().y);
  }
  // A click on a header item, far enough from the last one not to be a double click.
  void ClickHeader(int column) {
    Wait(1000);
    CRect item;
    // Header item rectangles are relative to the header window, so the conversion goes through the
    // header and not through the list.
    list->GetHeaderCtrl()->GetItemRect(column, &item);
    Screen()->Click(At(list->GetHeaderCtrl(), item.CenterPoint().x, item.CenterPoint().y));
  }
  // The engine keeps small integers in the window properties in place of handles. A property that
  // is not set reads as 0, the same as column 0 or direction 0.
  int IntProp(const char16_t* name) {
    return int(reinterpret_cast<std::intptr_t>(::GetPropW(list->m_hWnd, name)));
  }
  // Gives the first row whose column 0 holds the text, or -1. It is needed after a header click,
  // which may have put the rows in another order.
  int FindText(const CString& text) {
    for (int r = 0; r < list->GetItemCount(); ++r)
      if (list->GetCellText(r, 0) == text) return r;
    return -1;
  }
  // Each search starts after the row found last, so the result is in ascending order and can be
  // compared directly with a written list.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
      out.push_back(i);
    return out;
  }
  // The drop list the painting opened for the combo cell (made here as it
  // would be when the painting did not), with `items` and `selected` chosen.
  CXComboList* OpenDropList(const std::vector<CString>& items, int selected) {
    // When the painting already opened the list, this only checks its item count and moves its
    // selection; the rest of the function is the path that builds one by hand.
    if (CXComboList* open = list->comboList) {
      EXPECT_EQ(open->listBox.GetCount(), int(items.size()));
      open->listBox.SetCurSel(selected);
      return open;
    }
    // Handed to list->comboList below and not deleted here. The combo test later expects that
    // pointer to be null once the choice is committed or cancelled.
    auto* drop = new CXComboList(list.get());
    CRect cell;
    list->GetCellRect(list->comboRow, list->comboColumn, LVIR_BOUNDS, cell);
    // The popup hangs directly under the cell, as wide as the cell and 60 pixels high.
    CRect screen(cell.left, cell.bottom, cell.right, cell.bottom + 60);
    list->ClientToScreen(&screen);
    if (!drop->CreatePopup(screen, list.get()))
      drop->CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, nullptr, u"", WS_POPUP | WS_VISIBLE | WS_BORDER, screen,
                     list.get(), 0);
    if (!drop->listBox.m_hWnd)
      drop->listBox.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 80, 60), drop, 0);
    for (const CString& t : items) drop->listBox.AddString(t.GetString());
    drop->listBox.SetCurSel(selected);
    list->comboList = drop;
    list->savedComboText = items[std::size_t(selected)];
    return drop;
  }

  RecordingPage* page = nullptr;
  std::unique_ptr<TestList> list;
};

// ---- Selection and keys ----------------------------------------------------------------------

TEST_F(ListEngine, MouseAndKeySelection) {
  MakeList(3, 0, 8);
  // The steps share one list, and each starts from the selection the step before it left, so they
  // cannot be reordered. With 8 rows End lands on row 7, and Up after Home has nowhere to go and
  // keeps row 0.
  struct Step {
    const char* what;
    UINT modifier;  // 0, VK_CONTROL or VK_SHIFT held for a click; or a key
    int row;        // clicked row, or -1 for a key
    UINT key;
    std::vector<int> selected;
  } steps[] = {
      {"click", 0, 1, 0, {1}},
      {"ctrl click adds", VK_CONTROL, 3, 0, {1, 3}},
      {"ctrl click removes", VK_CONTROL, 1, 0, {3}},
      // The mark is the row last clicked, even one a Ctrl click unselected.
      {"shift click extends from the mark", VK_SHIFT, 5, 0, {1, 2, 3, 4, 5}},
      {"click alone", 0, 2, 0, {2}},
      {"down", 0, -1, VK_DOWN, {3}},
      {"end", 0, -1, VK_END, {7}},
      {"home", 0, -1, VK_HOME, {0}},
      {"up at the top stays", 0, -1, VK_UP, {0}},
  };
  for (const Step& s : steps) {
    if (s.row >= 0) {
      // The modifier is down only around its own click, so it cannot affect the next step.
      if (s.modifier) Screen()->KeyDown(s.modifier);
      Screen()->Click(Cell(s.row, 1));
      if (s.modifier) Screen()->KeyUp(s.modifier);
    } else {
      Key(s.key);
    }
    EXPECT_EQ(Selected(), s.selected) << s.what;
  }
  // Five of the steps are mouse clicks, which is where the lower bound of five cell reports below
  // comes from.
  EXPECT_EQ(list->GetFirstSelected(), 0);
  // Each handled press reports the cell under it; a release without a drag the row.
  ASSERT_GE(list->cellClicks.size(), 5u);
  EXPECT_EQ(list->cellClicks[0], std::make_pair(1, 1));
  ASSERT_FALSE(list->rowClicks.empty());
  EXPECT_EQ(list->rowClicks[0], std::make_pair(1, 1));
}

TEST_F(ListEngine, DisabledClicksChangeNothing) {
  MakeList(2, 0, 3);
  // An unchecked box is put in the cell first. Without it the click would have nothing to toggle,
  // and the unchanged check and the missing message would prove nothing.
  list->SetCellCheck(1, 1, 0);
  list->clicksDisabled = true;
  Screen()->Click(Cell(1, 1));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(list->GetCellCheck(1, 1), 0);
  EXPECT_TRUE(list->cellClicks.empty());
  EXPECT_TRUE(page->checks.empty());
}

// The widget runs the left-press handling for the right button: the press
// selects, toggles and reports at once, with no left button held.
TEST_F(ListEngine, ARightPressRunsTheLeftPressHandling) {
  MakeList(3, 0, 4);
  list->SetCellCheck(2, 1, 0);
  CRect r;
  list->GetCellRect(2, 1, LVIR_BOUNDS, r);
  // The handler is called directly with the right button's flag. It takes client coordinates,
  // which is what GetCellRect gives, so there is no conversion to the screen here.
  list->HandleLeftButtonDown(MK_RBUTTON, r.CenterPoint());
  EXPECT_EQ(Selected(), std::vector<int>{2});
  EXPECT_EQ(list->GetCellCheck(2, 1), 1);
  ASSERT_EQ(page->checks.size(), 1u);
  EXPECT_EQ(page->checks[0], std::make_pair(2, 1));
  ASSERT_EQ(list->cellClicks.size(), 1u);
  EXPECT_EQ(list->cellClicks[0], std::make_pair(2, 1));
  EXPECT_EQ(list->rowClicks.size(), 1u) << "the click comes at once";
}

TEST_F(ListEngine, DoubleClickReportsTheRow) {
  MakeList(2, 0, 3);
  CRect r;
  // The double-click message is sent on its own, at a point 5 pixels in and 2 pixels down from the
  // cell's corner in client coordinates, without the clicks that would normally come before it.
  list->GetCellRect(2, 0, LVIR_BOUNDS, r);
  ::SendMessageW(list->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 2));
  ASSERT_FALSE(list->doubleClicks.empty());
  EXPECT_EQ(list->doubleClicks.back(), std::make_pair(2, 0));
}

// ---- Check cells -----------------------------------------------------------------------------

TEST_F(ListEngine, CheckCellsToggleAndTheHeaderFollows) {
  MakeList(3, 0, 3);
  for (int r = 0; r < 3; ++r) list->SetCellCheck(r, 1, 0);
  // The header's values are one higher than those of the cells. A cell has -1 for no box, 0 for
  // unchecked and 1 for checked; the header has 0 for no box, 1 for unchecked and 2 for checked.
  ASSERT_EQ(list->SetHeaderCheck(1, 1), 1);
  struct Step {
    const char* what;
    bool space;  // the space key on the focused row instead of a click
    int row;
    bool checksDisabled;
    int check, headerCheck;
    // The count runs on over all steps. The header stays at 1 while rows 0 and 1 are checked,
    // turns 2 when row 2 completes the column, and falls back to 1 when row 2 is cleared. The two
    // disabled steps leave the count at 4.
    std::size_t messages;
  } steps[] = {
      {"click checks", false, 0, false, 1, 1, 1},
      {"space checks the focused row", true, 1, false, 1, 1, 2},
      {"the last one checks the header", false, 2, false, 1, 2, 3},
      {"unchecking one unchecks the header", true, 2, false, 0, 1, 4},
      {"disabled checks stay", false, 0, true, 1, 1, 4},
      {"disabled space too", true, 0, true, 1, 1, 4},
  };
  for (const Step& s : steps) {
    list->checksDisabled = s.checksDisabled;
    if (s.space) {
      // Space acts on the focused row, so the row is given the item focus and the list the window
      // focus, because Key sends to the focused window.
      list->SetItemState(s.row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
      list->SetFocus();
      Key(VK_SPACE);
    } else {
      Screen()->Click(Cell(s.row, 1));
    }
    EXPECT_EQ(list->GetCellCheck(s.row, 1), s.check) << s.what;
    EXPECT_EQ(list->GetHeaderCheck(1), s.headerCheck) << s.what;
    EXPECT_EQ(page->checks.size(), s.messages) << s.what;
  }
  EXPECT_EQ(page->checks.front(), std::make_pair(0, 1));
  // After the steps rows 0 and 1 are checked and row 2 is not.
  EXPECT_EQ(list->CountCheckedCells(1), 2);
  // A disabled toggle still selects and reports the cell.
  EXPECT_EQ(Selected(), std::vector<int>{0});
  EXPECT_EQ(list->cellClicks.back(), std::make_pair(0, 1));
  // A cell of another kind with a check toggles too; one without does not.
  list->checksDisabled = false;
  // The kind is changed to progress and the cell then given a check of 1, so the toggle to 0 shows
  // that having a check decides, not the kind. The same column in row 1 has no check and stays at
  // -1.
  list->GetCellData(0, 2)->kind = kCellProgress;
  list->SetCellCheck(0, 2, 1);
  Screen()->Click(Cell(0, 2));
  EXPECT_EQ(list->GetCellCheck(0, 2), 0);
  Screen()->Click(Cell(1, 2));
  EXPECT_EQ(list->GetCellCheck(1, 2), -1);
}

TEST_F(ListEngine, HeaderClickOnACheckColumn) {
  struct Case {
    const char* what;
    int rows;
    bool checksDisabled;
    int headerBefore, headerAfter;
    int cellsAfter;  // the check of every check cell afterwards (-1: unchanged)
    bool reported;
  } cases[] = {
      {"unchecked header checks every cell", 3, false, 1, 2, 1, true},
      {"checked header unchecks them", 3, false, 2, 1, 0, true},
      {"disabled checks leave it", 3, true, 1, 1, -1, false},
      {"an empty list leaves it", 0, false, 1, 1, -1, false},
      {"no header box: just a sort", 3, false, 0, 0, -1, true},
  };
  for (const Case& c : cases) {
    MakeList(2, 0, c.rows);
    // Row 0 starts checked and the others unchecked. Checking all or unchecking all therefore
    // changes at least one cell, and a case that should change nothing can be told from both.
    for (int r = 0; r < c.rows; ++r) list->SetCellCheck(r, 1, r == 0 ? 1 : 0);
    list->SetCellCheck(0, 0, -1);
    list->SetHeaderCheck(1, c.headerBefore);
    list->checksDisabled = c.checksDisabled;
    ClickHeader(1);
    EXPECT_EQ(list->GetHeaderCheck(1), c.headerAfter) << c.what;
    EXPECT_EQ(list->headerClicks.size(), c.reported ? 1u : 0u) << c.what;
    // Expected in every case, also where the click is not reported through OnHeaderClick: disabled
    // checks or an empty list do not keep the column from being noted.
    EXPECT_EQ(IntProp(u"SORT_COLUMN"), 1) << c.what;
    for (int r = 0; r < c.rows; ++r) {
      // Rows are found by their column 0 text because the click may have sorted them. Descending
      // by column 1 the order is "2.1", "1.1", "0.1", which puts r0 in row 2.
      const int row = FindText(S("r" + std::to_string(r)));
      const int expected = c.cellsAfter >= 0 ? c.cellsAfter : (r == 0 ? 1 : 0);
      EXPECT_EQ(list->GetCellCheck(row, 1), expected) << c.what << " row " << r;
    }
    if (c.cellsAfter >= 0) {
      EXPECT_EQ(list->CountCheckedCells(1), c.cellsAfter * c.rows) << c.what;
    }
  }
}

// ---- Sorting ---------------------------------------------------------------------------------

TEST_F(ListEngine, HeaderClicksSortAndAlternate) {
  MakeList(2, 0, 0);
  const char* texts[] = {"b", "a", "C", "c", "B"};
  for (int r = 0; r < 5; ++r) {
    list->InsertRow(r, S("r" + std::to_string(r)));
    list->SetCellText(r, 1, S(texts[r]));
    // The values need more than 32 bits, so row data cut to an int on its way through a sort would
    // show. The last digits grow with the row, which ties each value to the number in its "r"
    // text.
    list->SetRowData(r, DWORD_PTR(0x1234567890ULL + r));
  }
  struct Step {
    int column;
    int sortColumn, direction;
    // The column 1 texts from top to bottom, whichever column was sorted. Sorting column 0
    // descending gives r4, r3, r2, r1, r0, which reads B, c, C, a, b here.
    std::vector<std::string> column1;
  } steps[] = {
      // The properties start at column 0, direction 1: another column sorts
      // descending first (exact code-unit order: capitals first).
      {1, 1, 1, {"c", "b", "a", "C", "B"}},
      {1, 1, 0, {"B", "C", "a", "b", "c"}},
      {1, 1, 1, {"c", "b", "a", "C", "B"}},
      {0, 0, 1, {"B", "c", "C", "a", "b"}},
      {0, 0, 0, {"b", "a", "C", "c", "B"}},
  };
  // A click on the column already sorted flips the direction, 1 to 0 to 1. A click on another
  // column starts again at 1, which is why the fourth step is descending.
  for (const Step& s : steps) {
    ClickHeader(s.column);
    EXPECT_EQ(IntProp(u"SORT_COLUMN"), s.sortColumn);
    EXPECT_EQ(IntProp(u"SORT_DIRECTION"), s.direction);
    std::vector<std::string> got;
    for (int r = 0; r < 5; ++r) got.push_back(U8(list->GetCellText(r, 1)));
    EXPECT_EQ(got, s.column1) << "after a click on column " << s.column;
  }
  // Records travel with their rows: the pointer-sized row data too.
  for (int r = 0; r < 5; ++r) {
    const std::string name = U8(list->GetCellText(r, 0));
    // The number after the "r" is the row's index before sorting, so the expected value is worked
    // out from the row's own text and not from where it is now.
    EXPECT_EQ(list->GetRowData(r), DWORD_PTR(0x1234567890ULL + std::stoi(name.substr(1))));
    // The control's text and the engine's cell text are read separately and have to agree after
    // the sort.
    EXPECT_EQ(U8(list->GetItemText(r, 1)), U8(list->GetCellText(r, 1)));
  }
  EXPECT_EQ(list->headerClicks, (std::vector<int>{1, 1, 1, 0, 0}));
}

// ---- Hidden columns and a locked header -------------------------------------------------------

TEST_F(ListEngine, HiddenColumnsTakeNoClicks) {
  MakeList(3, 0, 2);
  list->SetCellCheck(0, 1, 0);
  list->SetCellCheck(0, 2, 0);
  // Taken while the column is still visible, since a hidden cell has no width and no useful
  // centre. Column 1 spans 80 to 160, so x is 120. Once it is hidden, column 2 moves left into
  // that span and lies under the same point.
  const POINT whereColumn1Was = Cell(0, 1);
  list->header.ShowColumn(1, false);
  Pump();
  CRect hidden;
  ASSERT_TRUE(list->GetCellRect(0, 1, LVIR_BOUNDS, hidden));
  EXPECT_EQ(hidden.Width(), 0);
  Screen()->Click(whereColumn1Was);
  EXPECT_EQ(list->GetCellCheck(0, 1), 0) << "a hidden cell cannot be hit";
  EXPECT_EQ(list->GetCellCheck(0, 2), 1) << "the column that moved under the point toggles";
  list->header.ShowColumn(1, true);
  Pump();
  EXPECT_EQ(list->GetColumnWidth(1), 80);
  // The next click lands on the same point as the one before, so without the pause the two could
  // count as a double click.
  Wait(1000);
  Screen()->Click(Cell(0, 1));
  EXPECT_EQ(list->GetCellCheck(0, 1), 1);
}

TEST_F(ListEngine, ALockedHeaderKeepsItsWidths) {
  struct Case {
    const char* what;
    bool locked;
    int width;  // column 0 after dragging its divider 30 pixels right
  } cases[] = {{"locked", true, 80}, {"unlocked", false, 110}};
  for (const Case& c : cases) {
    MakeList(3, 0, 2);
    list->header.locked = c.locked;
    CRect item;
    list->GetHeaderCtrl()->GetItemRect(0, &item);
    CWnd* h = list->GetHeaderCtrl();
    Wait(1000);
    // The drag takes hold one pixel inside the right edge and lets go 29 pixels beyond it, a move
    // of 30. Column 0 then goes from 80 to 110 when the header is not locked.
    Screen()->MouseMove(At(h, item.right - 1, item.CenterPoint().y));
    Screen()->MouseDown(At(h, item.right - 1, item.CenterPoint().y));
    Screen()->MouseMove(At(h, item.right + 14, item.CenterPoint().y));
    Screen()->MouseMove(At(h, item.right + 29, item.CenterPoint().y));
    Screen()->MouseUp(At(h, item.right + 29, item.CenterPoint().y));
    EXPECT_EQ(list->GetColumnWidth(0), c.width) << c.what;
    CRect cell;
    list->GetCellRect(0, 0, LVIR_BOUNDS, cell);
    EXPECT_EQ(cell.Width(), c.width) << c.what << ": the cells follow the header";
    list.reset();
  }
}

// ---- The in-place edit -----------------------------------------------------------------------

TEST_F(ListEngine, EditCellsCommitCancelAndFollowTheirRow) {
  struct Case {
    const char* what;
    int editRow;
    const char* action;  // "return", "escape", "click", "move", "delete"
    // Counted after the action: a row moved from 2 to 0 is expected at 0.
    int expectRow;       // where the typed text should land; -1 nowhere
  } cases[] = {
      {"Return commits", 1, "return", 1},
      {"a click elsewhere commits", 1, "click", 1},
      {"Escape cancels", 1, "escape", -1},
      {"a moved row gets its own value", 2, "move", 0},
      {"a deleted row's value is dropped", 2, "delete", -1},
  };
  for (const Case& c : cases) {
    MakeList(3, 0, 4);
    for (int r = 0; r < 4; ++r) list->GetCellData(r, 1)->kind = kCellEdit;
    Screen()->Click(Cell(c.editRow, 1));
    ASSERT_TRUE(list->editing) << c.what;
    ASSERT_NE(list->editWnd, nullptr);
    EXPECT_EQ(U8(list->editWnd->GetWindowText()), std::to_string(c.editRow) + ".1") << c.what;
    EXPECT_EQ(list->GetCellData(c.editRow, 1)->cellEditing, 1);
    list->editWnd->SetWindowText(u"typed");
    const std::string action = c.action;
    if (action == "return" || action == "escape") {
      // Return and Escape belong to the edit window, and Key sends to whatever has the focus.
      list->editWnd->SetFocus();
      Key(action == "return" ? VK_RETURN : VK_ESCAPE);
    } else if (action == "click") {
      Screen()->Click(Cell(3, 0));
    } else if (action == "move") {
      // The row moves while its edit is still open. The order becomes r2, r0, r1, r3, so a commit
      // by the remembered index 2 would write into r1. The value has to follow the record to row
      // 0.
      ASSERT_EQ(list->MoveRow(c.editRow, 0), 0);
      list->EndCellEdit();
    } else {
      // After the delete, index 2 holds what was r3, so the typed text must be dropped and not
      // written to that index.
      ASSERT_EQ(list->DeleteRow(c.editRow), TRUE);
      list->EndCellEdit();
    }
    EXPECT_FALSE(list->editing) << c.what;
    // Ending an edit hides the edit window and does not destroy it, so the pointer can still be
    // used here.
    EXPECT_FALSE(list->editWnd->IsWindowVisible()) << c.what;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const std::string text = U8(list->GetCellText(r, 1));
      // Compared in both directions: the typed text must be in the expected row and in no other.
      // With -1 no row may hold it.
      EXPECT_EQ(text == "typed", r == c.expectRow) << c.what << " row " << r << " holds " << text;
      EXPECT_EQ(list->GetCellData(r, 1)->cellEditing, 0) << c.what;
    }
    list.reset();
  }
}

// ---- Combo cells -----------------------------------------------------------------------------

TEST_F(ListEngine, ComboCellsCommitCancelAndFollowTheirRow) {
  const std::vector<CString> items = {u"one", u"two", u"three"};
  ComboItems choices(items.begin(), items.end());
  struct Case {
    const char* what;
    const char* action;  // "return", "click", "escape", "keys-escape", "move", "delete"
    int expectRow;       // the row whose cell shows "three"; -1 none
    std::size_t messages;
    // "own words" equals none of the items, so Escape can bring it back only from the saved text,
    // not from an item index.
    const char* before = "one";  // the cell's text when the list opens
  } cases[] = {
      {"Return commits", "return", 2, 1},
      {"a click in the list commits", "click", 2, 1},
      {"Escape puts the text back", "escape", -1, 0},
      {"Escape keeps a text no item equals", "escape", -1, 0, "own words"},
      {"Escape after keys puts it back too", "keys-escape", -1, 0},
      {"Escape after keys keeps a text no item equals", "keys-escape", -1, 0, "own words"},
      {"keys in the list, then Return", "keys-return", 2, 1},
      {"a moved row gets its own value", "move", 0, 1},
      {"a deleted row's value is dropped", "delete", -1, 0},
  };
  for (const Case& c : cases) {
    page->combos.clear();
    MakeList(3, 0, 4);
    for (int r = 0; r < 4; ++r) {
      list->GetCellData(r, 2)->kind = kCellCombo;
      ASSERT_EQ(list->SetCellCombo(r, 2, 1, &choices, 5, 0), 1);
    }
    // Set after SetCellCombo, because that call with index 0 puts "one" into the cell.
    list->SetCellText(2, 2, S(c.before));
    // Left of the arrow square: selects only.
    CRect cell;
    list->GetCellRect(2, 2, LVIR_BOUNDS, cell);
    // Three pixels from the left edge is clear of the arrow square at the right end; the presses
    // below use four pixels from the right edge to hit it.
    Screen()->Click(At(list.get(), cell.left + 3, cell.CenterPoint().y));
    EXPECT_EQ(list->comboDropping, 0) << c.what;
    EXPECT_EQ(list->cellClicks.back(), std::make_pair(2, 2));
    // The arrow square: dropping, the cell marked for the paint to open.
    Screen()->MouseDown(At(list.get(), cell.right - 4, cell.CenterPoint().y));
    EXPECT_EQ(list->comboDropping, 1) << c.what;
    EXPECT_EQ(list->GetCellData(2, 2)->dropped, 1);
    EXPECT_EQ(list->comboRow, 2);
    EXPECT_EQ(list->comboColumn, 2);
    Screen()->MouseUp(At(list.get(), cell.right - 4, cell.CenterPoint().y));
    EXPECT_EQ(list->comboDropping, 0) << "the release closes the dropping state";
    EXPECT_NE(list->comboList, nullptr) << c.what << ": the paint opened the drop list";
    // Checks that the painted list has the three items and puts its selection on the first. The
    // key cases count from there: one Down gives "two" and a second gives "three".
    OpenDropList(items, 0);
    const std::string action = c.action;
    if (action == "keys-return" || action == "keys-escape") {
      // The drop list's own keys, as the user presses them.
      list->comboList->ShowDropList(0);
      Key(VK_DOWN);
      Wait(60);
      EXPECT_EQ(U8(list->GetCellText(2, 2)), "two") << c.what << ": the cell follows the keys";
      if (action == "keys-return") Key(VK_DOWN);
      Key(action == "keys-return" ? VK_RETURN : VK_ESCAPE);
      if (action == "keys-escape") {
        EXPECT_EQ(U8(list->GetCellText(2, 2)), c.before) << c.what;
      }
      Wait(60);
    } else if (action == "escape") {
      ::SendMessageW(list->m_hWnd, XComboListVkEscapeMessage(), 0, 0);
      // Checked before any waiting, so Escape has to restore the text at once and not in a delayed
      // step.
      EXPECT_EQ(U8(list->GetCellText(2, 2)), c.before) << c.what;
      Wait(60);
    } else {
      list->comboList->listBox.SetCurSel(2);
      ::SendMessageW(list->m_hWnd,
                     action == "click" ? XComboListLButtonUpMessage() : XComboListVkReturnMessage(), 0, 0);
      // The move or delete comes after the message but before the wait. The message to the page
      // names row 0 for the moved row and is not sent for the deleted one, so the commit is
      // completed during the wait and must look up its row then.
      if (action == "move") {
        ASSERT_EQ(list->MoveRow(2, 0), 0);
      }
      if (action == "delete") {
        ASSERT_EQ(list->DeleteRow(2), TRUE);
      }
      Wait(60);
    }
    EXPECT_EQ(list->comboList, nullptr) << c.what;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      EXPECT_EQ(U8(list->GetCellText(r, 2)) == "three", r == c.expectRow) << c.what << " row " << r;
      EXPECT_EQ(list->GetCellData(r, 2)->dropped, 0) << c.what;
    }
    ASSERT_EQ(page->combos.size(), c.messages) << c.what;
    if (c.messages) {
      // The page is told the row's position at the time of the commit, so the moved case reports
      // row 0 and not the 2 where the list was opened.
      EXPECT_EQ(page->combos[0], std::make_pair(c.expectRow, 2)) << c.what;
    }
    list.reset();
  }
}

TEST_F(ListEngine, ComboIndexOutsideTheItemsShowsTheFirst) {
  MakeList(2, 0, 1);
  ComboItems choices = {u"first", u"second"};
  struct Case {
    int index;
    const char* shown;
  } cases[] = {{1, "second"}, {7, "first"}, {-3, "first"}};
  for (const Case& c : cases) {
    ASSERT_EQ(list->SetCellCombo(0, 1, 1, &choices, 4, c.index), 1);
    EXPECT_EQ(U8(list->GetCellText(0, 1)), c.shown) << c.index;
    // The engine's cell text and the control's item text must both show the choice. With two items
    // only 0 and 1 are valid, so 7 and -3 both fall back to "first".
    EXPECT_EQ(U8(list->GetItemText(0, 1)), c.shown) << c.index;
  }
  // A missing item list is refused with 0, while an existing but empty one is accepted with 1.
  EXPECT_EQ(list->SetCellCombo(0, 1, 1, nullptr, 4, 0), 0);
  ComboItems none;
  EXPECT_EQ(list->SetCellCombo(0, 1, 1, &none, 4, 0), 1) << "no items: nothing to show";
}

// ---- Owner data ------------------------------------------------------------------------------

TEST_F(ListEngine, OwnerDataTheCacheHintNamesThePaintedRows) {
  MakeList(3, LVS_OWNERDATA);
  list->SetItemCount(10'000'000);
  struct Step {
    const char* what;
    UINT key;
  } steps[] = {{"first page", 0}, {"page down", VK_NEXT}, {"end", VK_END}, {"home", VK_HOME}};
  list->SetFocus();
  for (const Step& s : steps) {
    // The key goes first and the records are cleared after it, so hints and texts from the
    // scrolling itself do not count. Only the repaint that follows is measured.
    if (s.key) Key(s.key);
    list->hints.clear();
    list->fetched.clear();
    Repaint(list.get());
    ASSERT_FALSE(list->hints.empty()) << s.what;
    const auto [first, last] = list->hints.back();
    const int top = list->GetTopIndex();
    const int perPage = list->GetCountPerPage();
    EXPECT_EQ(first, top) << s.what;
    // GetCountPerPage counts whole rows, and one more row may be partly visible at the bottom.
    // With the top at 0 and 10 rows a page, last may be 9 or 10. Both bounds stop at the final
    // row.
    EXPECT_GE(last, std::min(top + perPage - 1, 10'000'000 - 1)) << s.what;
    EXPECT_LE(last, std::min(top + perPage, 10'000'000 - 1)) << s.what;
    std::set<int> hinted;
    for (int r = first; r <= last; ++r) hinted.insert(r);
    // Equality works both ways: each hinted row was asked for, and no row outside the hint was.
    EXPECT_EQ(list->fetched, hinted) << s.what << ": texts only for the hinted rows";
    if (s.key == VK_END) {
      EXPECT_EQ(last, 10'000'000 - 1) << "the last page after End";
      EXPECT_EQ(top, 10'000'000 - perPage);
      EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 10'000'000 - 1);
    }
  }
}

TEST_F(ListEngine, OwnerDataClicksAndTexts) {
  MakeList(3, LVS_OWNERDATA);
  list->SetItemCount(50);
  list->checkColumn = 1;
  // Rows 0 to 20 are in the range, so the clicks on row 2 go through the owner's texts.
  list->rangeFirst = 0;
  list->rangeLast = 20;
  // In the range: a check column toggles through the owner's texts.
  Screen()->Click(Cell(2, 1));
  EXPECT_TRUE(list->checked[2]);
  EXPECT_EQ(U8(list->GetItemText(2, 1)), "true");
  Wait(1000);  // not a double click
  Screen()->Click(Cell(2, 1));
  EXPECT_FALSE(list->checked[2]);
  EXPECT_EQ(U8(list->GetItemText(2, 1)), "false") << "anything but true is delivered as false";
  list->checksDisabled = true;
  Wait(1000);
  Screen()->Click(Cell(2, 1));
  EXPECT_FALSE(list->checked[2]);
  // Clicks inside the range toggle, or are held back by checksDisabled, without a row click being
  // reported.
  EXPECT_TRUE(list->rowClicks.empty());
  // Outside the range: the row click with nothing found.
  list->rangeFirst = list->rangeLast = -1;
  Screen()->Click(Cell(3, 0));
  ASSERT_EQ(list->rowClicks.size(), 1u);
  // The row clicked was 3, but outside the range the engine looks nothing up and reports -1 for
  // both values.
  EXPECT_EQ(list->rowClicks[0], std::make_pair(-1, -1));
  EXPECT_EQ(Selected(), std::vector<int>{3}) << "default processing still selects";
  // The owner's texts are cut to the buffer with room for the terminator.
  list->ownerText = u"a long owner text";
  char16_t buf[8];
  // The marks show how far the copy wrote. A limit of 5 gives four characters and the terminator
  // in buf[4], and the mark in buf[5] must survive.
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(list->GetItemText(4, 2, buf, 5), 4);
  EXPECT_EQ(std::u16string(buf, 4), u"a lo");
  EXPECT_EQ(buf[4], u'\0');
  EXPECT_EQ(buf[5], u'#');
  // No records in this mode.
  EXPECT_EQ(list->GetCellData(4, 2), nullptr);
  EXPECT_EQ(U8(list->GetCellText(4, 2)), "a long owner text");
  EXPECT_EQ(list->SetCellText(4, 2, u"x"), 0);
  EXPECT_EQ(list->InsertRow(0, u"x"), -1);
}

TEST_F(ListEngine, EngineOwnerTextsByDefault) {
  // The plain engine is used because TestList overrides the very operations whose defaults are
  // checked here.
  auto plain = std::make_unique<CXListCtrl>();
  ASSERT_TRUE(plain->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 200, 100), page, 101));
  plain->InsertColumn(0, u"a", LVCFMT_LEFT, 80);
  plain->InsertColumn(1, u"b", LVCFMT_LEFT, 80);
  plain->SetItemCount(10);
  EXPECT_EQ(U8(plain->GetItemText(3, 1)), "text 3 1");
  // Started at 0 so that the two -1 values can only come from the call.
  int first = 0, last = 0;
  plain->GetOwnerDataRange(first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
}

// ---- Records ---------------------------------------------------------------------------------

TEST_F(ListEngine, AColumnAddedLaterHasNoRecords) {
  MakeList(2, 0, 3);
  list->InsertColumn(2, u"late", LVCFMT_LEFT, 80);
  list->InsertRow(3, u"new");
  // Rows 0 to 2 were inserted with two columns and keep two records; row 3 came after the third
  // column and has three.
  EXPECT_EQ(list->GetRowRecordCount(0), 2);
  EXPECT_EQ(list->GetRowRecordCount(3), 3);
  // Every cell operation on (old row, late column) fails cleanly.
  EXPECT_EQ(list->GetCellData(0, 2), nullptr);
  EXPECT_EQ(list->SetCellText(0, 2, u"x"), 0);
  EXPECT_EQ(list->SetCellCheck(0, 2, 1), 0);
  EXPECT_EQ(list->GetCellCheck(0, 2), -1);
  EXPECT_EQ(list->SetCellProgress(0, 2, 5), 0);
  EXPECT_EQ(U8(list->GetCellText(0, 2)), "");
  EXPECT_EQ(list->SetCellCheck(3, 2, 1), 1);
  EXPECT_EQ(list->CountCheckedCells(2), 1);
  // Clicks on it neither toggle nor break anything; the header click walks every row.
  Screen()->Click(Cell(0, 2));
  // Only row 3 has a record in column 2, and its check is already 1. The header click has to pass
  // over the three rows without a record and still end with the header at 2.
  list->SetHeaderCheck(2, 1);
  ClickHeader(2);
  EXPECT_EQ(list->GetHeaderCheck(2), 2);
}

TEST_F(ListEngine, OperationsCheckRowsAndColumns) {
  MakeList(2, 0, 2);
  ComboItems items = {u"a"};
  // The list is 2 by 2, so these lie one step outside each edge, plus one row far beyond the end.
  const std::pair<int, int> bad[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {99999, 1}};
  for (auto [r, c] : bad) {
    SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
    EXPECT_EQ(U8(list->GetCellText(r, c)), "");
    EXPECT_EQ(list->SetCellText(r, c, u"x"), 0);
    EXPECT_EQ(U8(list->GetCellImagePath(r, c)), "");
    EXPECT_EQ(list->SetCellImagePath(r, c, u"x.png"), 0);
    EXPECT_EQ(list->ShowCellProgress(r, c, 1), 0);
    EXPECT_EQ(list->GetCellProgress(r, c), -1);
    EXPECT_EQ(list->SetCellProgress(r, c, 5), 0);
    EXPECT_EQ(list->GetCellCheck(r, c), -1);
    EXPECT_EQ(list->SetCellCheck(r, c, 1), 0);
    EXPECT_EQ(list->SetCellBold(r, c, 1), 0);
    EXPECT_EQ(list->SetCellCombo(r, c, 1, &items, 3, 0), 0);
    EXPECT_EQ(list->SetCellEditable(r, c), 0);
    EXPECT_EQ(list->SetCellControlVisible(r, c, 0), 0);
    EXPECT_EQ(list->SetCellBitmap(r, c, nullptr, false), 0);
  }
  // Both arguments of MoveRow are tested: a bad source and a bad destination each give -1.
  for (int r : {-1, 2, 1 << 30}) {
    EXPECT_EQ(list->GetRowData(r), 0u);
    EXPECT_EQ(list->SetRowData(r, 5), 0);
    EXPECT_EQ(list->DeleteRow(r), 0);
    EXPECT_EQ(list->MoveRow(r, 0), -1);
    EXPECT_EQ(list->MoveRow(0, r), -1);
  }
  for (int c : {-1, 2}) {
    EXPECT_EQ(list->GetHeaderCheck(c), -1);
    EXPECT_EQ(list->SetHeaderCheck(c, 1), 0);
    EXPECT_EQ(list->CountCheckedCells(c), 0);
  }
  EXPECT_EQ(list->InsertRow(-1, u"x"), -1);
  EXPECT_EQ(list->GetItemCount(), 2);
  // Progress is kept in 0..100; row data is pointer-sized.
  EXPECT_EQ(list->SetCellProgress(0, 1, 250), 1);
  EXPECT_EQ(list->GetCellProgress(0, 1), 100);
  EXPECT_EQ(list->SetCellProgress(0, 1, -4), 1);
  EXPECT_EQ(list->GetCellProgress(0, 1), 0);
  const DWORD_PTR wide = DWORD_PTR(0xFEDCBA9876543210ULL);
  EXPECT_EQ(list->SetRowData(1, wide), 1);
  EXPECT_EQ(list->GetRowData(1), wide);
  // Only a live bitmap is taken; an owned one goes with its record.
  EXPECT_EQ(list->SetCellBitmap(0, 1, reinterpret_cast<HBITMAP>(std::uintptr_t(0x12345)), true), 0);
  HBITMAP bmp = ::CreateBitmap(4, 4, 1, 32, nullptr);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(list->SetCellBitmap(0, 1, bmp, true), 1);
  EXPECT_EQ(list->GetCellData(0, 1)->bitmap, bmp);
  EXPECT_EQ(list->DeleteRow(0), TRUE);
  // GetObjectType gives 0 for a handle that is no longer a GDI object.
  EXPECT_EQ(::GetObjectType(bmp), 0u) << "the record deleted the bitmap it owned";
  HBITMAP kept = ::CreateBitmap(4, 4, 1, 32, nullptr);
  // The first row was deleted above, so row 0 is now the former row 1. The cell does not own this
  // bitmap, which leaves the test to delete it at the end.
  EXPECT_EQ(list->SetCellBitmap(0, 1, kept, false), 1);
  list->DeleteAllRows();
  EXPECT_EQ(::GetObjectType(kept), DWORD(OBJ_BITMAP)) << "a bitmap the cell does not own stays";
  ::DeleteObject(kept);
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListEngine, MovedRowsKeepTheirRecordsAndState) {
  MakeList(3, 0, 5);
  list->SetCellCheck(1, 2, 1);
  list->SetRowData(1, 77);
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // The destination is the index the row has afterwards: r0, r2, r3, r4, r1. The rows in between
  // each move up by one, so r2 is found at row 1.
  ASSERT_EQ(list->MoveRow(1, 4), 4);
  EXPECT_EQ(U8(list->GetCellText(4, 0)), "r1");
  EXPECT_EQ(U8(list->GetItemText(4, 1)), "1.1");
  EXPECT_EQ(list->GetCellCheck(4, 2), 1);
  EXPECT_EQ(list->GetRowData(4), 77u);
  EXPECT_EQ(Selected(), std::vector<int>{4});
  EXPECT_EQ(U8(list->GetCellText(1, 0)), "r2");
  EXPECT_EQ(list->CountCheckedCells(2), 1);
  // Deleting the moved row must take its check with it, so the count drops from 1 to 0.
  EXPECT_EQ(list->DeleteRow(4), TRUE);
  EXPECT_EQ(list->CountCheckedCells(2), 0);
}

TEST_F(ListEngine, NotificationsFromAGoneWindowAreAnswered) {
  MakeList(1, 0, 1);
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 1, 1), list.get(), 5));
  // Saved before DestroyWindow, since m_hWnd no longer holds the handle after that.
  const HWND gone = child.m_hWnd;
  child.DestroyWindow();
  NMHDR hdr{gone, 5, NM_CLICK};
  // Standard output is captured only around the one message, so the comparison sees the engine's
  // complaint and nothing from the set-up.
  testing::internal::CaptureStdout();
  const LRESULT r = ::SendMessageW(list->m_hWnd, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ListCtrl Notify Error\n");
  EXPECT_EQ(r, TRUE);
  EXPECT_EQ(::SendMessageW(list->m_hWnd, CXListCtrl::kMsgEditClicked, 1, 2), 0);
}

}  // namespace
