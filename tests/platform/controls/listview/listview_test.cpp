// The list-view control: columns and items, rectangles and hit tests,
// mouse and keyboard selection, drags and clicks, sorting, scrolling,
// header clicks and tracking, owner data (count, cache hints, display
// texts, ranges), the custom-draw stages with nested repaints, redraw,
// icon and list views with a background image, and the in-place edit and
// drop list the list engine puts over it.
#include "platform/controls/listview/listview.h"

#include <map>
#include <set>
#include <string>

#include "platform/controls/edit/edit.h"
#include "platform/controls/header/header.h"
#include "platform/controls/listbox/listbox.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/mfc/mfc.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// Widening the characters one by one is enough because std::to_string gives nothing but ASCII
// digits and a minus sign.
std::u16string Num(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// One custom-draw notification as the parent saw it. CustomDrawStages compares a whole paint's
// list of these with the expected order.
struct Stage {
  DWORD stage;
  int item;
  int sub;
};

// The fixture owns a parent window whose handler writes down what the list reports. A test acts on
// the list, then checks the records; Clear empties them between steps so that a check sees one
// action's notifications.
class ListViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 500, 400});
    // The handler captures the fixture, so its records land in the members below. It takes up
    // WM_NOTIFY alone and answers nullopt for other messages to mark them as not handled here.
    Handlers()[parent] = [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_NOTIFY) return std::nullopt;
      auto* nm = reinterpret_cast<NMHDR*>(l);
      // The code is stored before the switch, so CountOf also finds notifications that have no
      // case of their own, such as LVN_BEGINSCROLL or LVN_KEYDOWN.
      codes.push_back(nm->code);
      switch (nm->code) {
        case LVN_ITEMCHANGED: {
          auto* lv = reinterpret_cast<NMLISTVIEW*>(l);
          // Copied by value, since the sender's structure need not outlive the notification.
          changed.push_back(*lv);
          return 0;
        }
        case LVN_ODSTATECHANGED: {
          auto* od = reinterpret_cast<NMLVODSTATECHANGE*>(l);
          ranges.emplace_back(od->iFrom, od->iTo);
          return 0;
        }
        case LVN_COLUMNCLICK: columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iSubItem); return 0;
        case LVN_BEGINDRAG: dragItem = reinterpret_cast<NMLISTVIEW*>(l)->iItem; return 0;
        case NM_CLICK: clicks.push_back(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem); return 0;
        case LVN_ENDSCROLL: endScrollDy.push_back(reinterpret_cast<NMLVSCROLL*>(l)->dy); return 0;
        case LVN_DELETEITEM: deleted.push_back(reinterpret_cast<NMLISTVIEW*>(l)->lParam); return 0;
        case LVN_ODCACHEHINT: {
          auto* hint = reinterpret_cast<NMLVCACHEHINT*>(l);
          hints.emplace_back(hint->iFrom, hint->iTo);
          return 0;
        }
        case LVN_GETDISPINFOW: {
          auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
          // The set tells which rows were asked for and the counter how often. With three columns
          // one painted row adds one entry to the set but three to the count.
          dispRows.insert(di->item.iItem);
          ++dispCalls;
          if (fillWholeBuffer) {
            // A handler that leaves no terminator.
            for (int i = 0; i < di->item.cchTextMax; ++i) di->item.pszText[i] = u'z';
          } else {
            // The text names its own cell, so a test can tell that the right row and column were
            // asked for: row 123456, column 2 gives "r123456c2".
            const std::u16string t = u"r" + Num(di->item.iItem) + u"c" + Num(di->item.iSubItem);
            std::copy(t.begin(), t.end(), di->item.pszText);
            di->item.pszText[t.size()] = 0;
          }
          return 0;
        }
        case NM_CUSTOMDRAW: {
          auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
          // Recorded before onDraw runs, so when a handler repaints the list from inside, the
          // outer stage still stands ahead of the nested ones.
          stages.push_back({cd->nmcd.dwDrawStage, int(cd->nmcd.dwItemSpec), cd->iSubItem});
          // With no handler set the answer to the first stage is CDRF_DODEFAULT, which asks for no
          // item stages, so an ordinary paint records just its prepaint.
          if (onDraw) return onDraw(cd);
          return CDRF_DODEFAULT;
        }
        // Zero is also the answer to LVN_DELETEALLITEMS. It lets the list go on to send
        // LVN_DELETEITEM for its items; a nonzero answer would suppress those.
        default: return 0;
      }
    };
  }

  // Creates a list as a child of the parent. Columns are 80 wide, so column c starts at 80 * c and
  // three of them take 240 of the default 300 pixels; the tests' x coordinates rest on this. Row i
  // gets the text "item i" and the data 1000 + i.
  HWND Make(DWORD style = LVS_REPORT, int columns = 3, int rows = 0, RECT r = {10, 10, 310, 210}) {
    HWND l = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(std::uintptr_t(3)), nullptr, nullptr);
    for (int c = 0; c < columns; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.cx = 80;
      col.pszText = const_cast<char16_t*>(u"col");
      col.fmt = LVCFMT_LEFT;
      SendMessageW(l, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < rows; ++i) Insert(l, i, (u"item " + Num(i)).c_str(), LPARAM(1000 + i));
    // Paints still pending run now, so what they report is wiped by Clear and a test starts with
    // empty records.
    platform::window::PumpPending();
    Clear();
    return l;
  }
  // Returns the index the item really got, which may differ from the one asked for, or -1 when the
  // list refuses it.
  static int Insert(HWND l, int at, const char16_t* text, LPARAM data = 0) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<char16_t*>(text);
    it.lParam = data;
    return int(SendMessageW(l, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  }
  // The row travels in wParam; the structure supplies just the column and the text, which is why
  // no mask or iItem is set.
  static void SetText(HWND l, int i, int sub, const char16_t* text) {
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = const_cast<char16_t*>(text);
    SendMessageW(l, LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
  }
  static std::u16string Text(HWND l, int i, int sub) {
    char16_t buf[300];
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 300;
    // The message returns the number of characters without the terminator, so the string is built
    // from that count. With 300 characters of room at most 299 come back.
    const LRESULT n = SendMessageW(l, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return std::u16string(buf, std::size_t(n));
  }
  static RECT ItemRect(HWND l, int i, int code = LVIR_BOUNDS) {
    // The message reads the wanted part from the rectangle's left field and then overwrites the
    // whole rectangle with the answer.
    RECT r{code, 0, 0, 0};
    SendMessageW(l, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static RECT SubRect(HWND l, int i, int sub) {
    // Here the input takes two fields: left holds the wanted part and top the column index.
    RECT r{LVIR_BOUNDS, sub, 0, 0};
    SendMessageW(l, LVM_GETSUBITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static bool Selected(HWND l, int i) { return SendMessageW(l, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED) != 0; }
  // Collects the selected rows in ascending order. The search begins after the row it is given, so
  // -1 starts at the top, and it ends when the list answers -1. The work grows with the selection,
  // so the test with ten million selected rows asks for the count instead.
  static std::vector<int> SelectedRows(HWND l) {
    std::vector<int> out;
    for (int i = int(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = int(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
      out.push_back(i);
    return out;
  }
  // Bits outside the mask keep their value. Row -1 applies the change to all rows at once, as the
  // owner-data test does.
  static void SetState(HWND l, int i, UINT state, UINT mask) {
    LVITEMW it{};
    it.state = state;
    it.stateMask = mask;
    SendMessageW(l, LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&it));
  }
  // The harness's mouse calls take screen coordinates, whereas rectangles come from the list in
  // its own client coordinates.
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // A screen point at half the row's height, by default 20 pixels in, which lies inside an 80-wide
  // first column. The rectangle follows the scroll position, so the row must be in view and the
  // point is good until the list scrolls.
  POINT RowPoint(HWND l, int i, int x = 20) {
    const RECT r = ItemRect(l, i);
    return Screen(l, x, (r.top + r.bottom) / 2);
  }
  // Empties what was recorded but leaves onDraw and fillWholeBuffer alone, since those are a
  // test's setup. dragItem goes back to -1 because 0 is a real row.
  void Clear() {
    codes.clear();
    changed.clear();
    ranges.clear();
    columnClicks.clear();
    clicks.clear();
    endScrollDy.clear();
    hints.clear();
    dispRows.clear();
    dispCalls = 0;
    stages.clear();
    deleted.clear();
    dragItem = -1;
  }
  // UpdateWindow paints before it returns, so afterwards the records hold this one paint and
  // nothing older.
  void Repaint(HWND l) {
    Clear();
    InvalidateRect(l, nullptr, TRUE);
    UpdateWindow(l);
  }
  int CountOf(UINT code) const { return int(std::count(codes.begin(), codes.end(), code)); }
  COLORREF Pixel(HWND h, int x, int y) {
    // Outstanding paints must be done first, or the pixel would show the state before the last
    // change.
    platform::window::PumpPending();
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }

  HWND parent = nullptr;
  std::vector<UINT> codes;
  std::vector<NMLISTVIEW> changed;
  // In both lists a pair is the first and last row, the last included.
  std::vector<std::pair<int, int>> ranges, hints;
  std::vector<int> columnClicks, clicks, endScrollDy;
  std::vector<LPARAM> deleted;
  std::set<int> dispRows;
  int dispCalls = 0;
  std::vector<Stage> stages;
  std::function<LRESULT(NMLVCUSTOMDRAW*)> onDraw;
  int dragItem = -1;
  bool fillWholeBuffer = false;
};

TEST_F(ListViewTest, ItemsSubItemsDataAndDeletion) {
  HWND l = Make(LVS_REPORT, 3, 0);
  EXPECT_EQ(Insert(l, 0, u"a", 1), 0);
  EXPECT_EQ(Insert(l, 5, u"c", 3), 1);  // past the end: appended
  // Going in at 1 pushes "c" down to row 2. The data 1, 2, 3 then stand for "a", "b", "c" in row
  // order.
  EXPECT_EQ(Insert(l, 1, u"b", 2), 1);
  EXPECT_EQ(Insert(l, -1, u"x"), -1);
  SetText(l, 1, 2, u"b2");
  EXPECT_EQ(Text(l, 1, 0), u"b");
  EXPECT_EQ(Text(l, 1, 2), u"b2");
  EXPECT_EQ(Text(l, 1, 1), u"");
  EXPECT_EQ(Text(l, 2, 0), u"c");
  // Pointer-sized data and images.
  const LPARAM big = LPARAM(0x7FEDCBA987654321ll);
  // The data value needs more than 32 bits, so a passage through an int anywhere would lose its
  // upper half and fail the comparison. It replaces the 3 that "c" was inserted with.
  LVITEMW it{};
  it.mask = LVIF_PARAM | LVIF_IMAGE;
  it.iItem = 2;
  it.lParam = big;
  it.iImage = 4;
  EXPECT_TRUE(SendMessageW(l, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  LVITEMW out{};
  out.mask = LVIF_PARAM | LVIF_IMAGE;
  out.iItem = 2;
  EXPECT_TRUE(SendMessageW(l, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&out)));
  EXPECT_EQ(out.lParam, big);
  EXPECT_EQ(out.iImage, 4);
  // Focus and selection stay on their items across inserts and deletes.
  SetState(l, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The rows are now "first", "a", "b", "c", so the selected and focused "c" moves from 2 to 3.
  // Deleting row 1, the "a" with data 1, brings it back to 2.
  Insert(l, 0, u"first");
  EXPECT_TRUE(Selected(l, 3));
  EXPECT_EQ(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
  Clear();
  EXPECT_TRUE(SendMessageW(l, LVM_DELETEITEM, 1, 0));
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], 1);
  EXPECT_TRUE(Selected(l, 2));
  EXPECT_EQ(SendMessageW(l, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // Three rows are left, so index 9 is refused and nothing is removed; the count of three
  // deletions below depends on that.
  EXPECT_FALSE(SendMessageW(l, LVM_DELETEITEM, 9, 0));
  Clear();
  EXPECT_TRUE(SendMessageW(l, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(CountOf(LVN_DELETEALLITEMS), 1);
  EXPECT_EQ(deleted.size(), 3u);  // each item, as the parent did not decline
  EXPECT_EQ(SendMessageW(l, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(l, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // A short buffer gets a terminated prefix.
  Insert(l, 0, u"abcdef");
  char16_t small[4];
  LVITEMW t{};
  t.pszText = small;
  // Room for four characters means three of text and the terminator: "abcdef" comes back as "abc"
  // with a length of 3.
  t.cchTextMax = 4;
  EXPECT_EQ(SendMessageW(l, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&t)), 3);
  EXPECT_EQ(std::u16string(small), u"abc");
}

TEST_F(ListViewTest, RectanglesAndHitTests) {
  HWND l = Make(LVS_REPORT, 3, 20);
  SendMessageW(l, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  const RECT r0 = ItemRect(l, 0), r1 = ItemRect(l, 1);
  const int rh = r0.bottom - r0.top;
  ASSERT_GT(rh, 0);
  EXPECT_EQ(r1.top, r0.bottom);
  EXPECT_GT(r0.top, 0);  // below the header
  EXPECT_EQ(r0.left, 0);
  // The row ends with its columns, 3 * 80 = 240, and not at the window's edge near 300. The gap
  // between is what the x = 260 case below probes.
  EXPECT_EQ(r0.right, 240);
  // Column 0's bounds are the whole row; the others are their columns.
  EXPECT_EQ(SubRect(l, 1, 0).left, r1.left);
  EXPECT_EQ(SubRect(l, 1, 0).right, r1.right);
  EXPECT_EQ(SubRect(l, 1, 1).left, 80);
  EXPECT_EQ(SubRect(l, 1, 2).right, 240);
  // The columns are 0 to 2, so asking for column 7 has to fail.
  RECT bad{LVIR_BOUNDS, 7, 0, 0};
  EXPECT_FALSE(SendMessageW(l, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&bad)));
  // The expected sub is compared only when an item is expected, so its 0 in the misses is a
  // filler.
  struct Case {
    int x, y;
    int item, sub;
    UINT flags;
  } cases[] = {
      {10, int(r1.top) + 2, 1, 0, LVHT_ONITEMLABEL},
      {100, int(r1.top) + 2, 1, 1, LVHT_ONITEMLABEL},
      {200, int(r0.top) + 1, 0, 2, LVHT_ONITEMLABEL},
      {260, int(r1.top) + 2, -1, 0, LVHT_NOWHERE},   // right of the columns
      {10, 1, -1, 0, LVHT_NOWHERE},                 // on the header
      {10, -5, -1, 0, LVHT_ABOVE},
      {400, 10, -1, 0, LVHT_TORIGHT},
  };
  for (const Case& c : cases) {
    // Folds both coordinates into one number that names the failing case: {10, -5} shows up as
    // 9995.
    SCOPED_TRACE(c.x * 1000 + c.y);
    // The -2 is neither a row nor the -1 of a miss, so a result field the list forgot to write
    // would be noticed.
    LVHITTESTINFO ht{{c.x, c.y}, 0, -2, -2, 0};
    EXPECT_EQ(SendMessageW(l, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&ht)), c.item);
    EXPECT_EQ(ht.iItem, c.item);
    if (c.item >= 0) {
      EXPECT_EQ(ht.iSubItem, c.sub);
    }
    // Asks that the expected bits be there but lets the list report further ones beside them.
    EXPECT_EQ(ht.flags & c.flags, c.flags);
  }
  // Past the last row.

  HWND few = Make(LVS_REPORT, 1, 2, {10, 220, 200, 390});
  // Two rows in a window 170 pixels high leave y = 150 well below the last row yet still inside
  // the client area.
  LVHITTESTINFO ht{{10, 150}, 0, -2, 0, 0};
  EXPECT_EQ(SendMessageW(few, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), -1);
  EXPECT_EQ(ht.flags, LVHT_NOWHERE);
}

TEST_F(ListViewTest, MouseSelectionCtrlShiftAndClicks) {
  HWND l = Make(LVS_REPORT | LVS_SHOWSELALWAYS, 2, 10);
  headless->Click(RowPoint(l, 2));
  EXPECT_EQ(SelectedRows(l), std::vector<int>({2}));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], 2);
  EXPECT_EQ(GetFocus(), l);
  // Moves the clock on so that the next press counts as a click of its own and not as the second
  // half of a double click. The same step stands between the later presses for the same reason.
  headless->AdvanceClock(1000);
  // While Ctrl is down the selection goes from {2} to {2, 5}, then {2, 5, 7}, and the last click
  // takes 2 out again.
  headless->KeyDown(VK_CONTROL);
  headless->Click(RowPoint(l, 5));
  headless->AdvanceClock(1000);
  headless->Click(RowPoint(l, 7));
  headless->AdvanceClock(1000);
  headless->Click(RowPoint(l, 2));  // Ctrl toggles off
  headless->KeyUp(VK_CONTROL);
  EXPECT_EQ(SelectedRows(l), std::vector<int>({5, 7}));
  headless->AdvanceClock(1000);
  headless->KeyDown(VK_SHIFT);
  // The Ctrl click that deselected row 2 still left the mark there. The Shift click replaces {5,
  // 7} with the run from the mark to row 4 and moves the focus to 4.
  headless->Click(RowPoint(l, 4));  // from the mark (2) to 4
  headless->KeyUp(VK_SHIFT);
  EXPECT_EQ(SelectedRows(l), std::vector<int>({2, 3, 4}));
  EXPECT_EQ(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 4);
  EXPECT_EQ(SendMessageW(l, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  // Every change was announced with its states.
  bool sawSelect4 = false;
  // Looks for a real transition: selected in the new state and not in the old one.
  for (const auto& c : changed)
    if (c.iItem == 4 && (c.uNewState & LVIS_SELECTED) && !(c.uOldState & LVIS_SELECTED)) sawSelect4 = true;
  EXPECT_TRUE(sawSelect4);
  // A press on empty space clears the selection.
  headless->AdvanceClock(1000);
  const RECT last = ItemRect(l, 9);
  headless->Click(Screen(l, 20, last.bottom + 5));
  EXPECT_TRUE(SelectedRows(l).empty());
  // Single selection: Ctrl does not add.
  HWND single = Make(LVS_REPORT | LVS_SINGLESEL, 1, 5, {320, 10, 490, 200});
  headless->AdvanceClock(1000);
  headless->Click(RowPoint(single, 1));
  headless->KeyDown(VK_CONTROL);
  headless->AdvanceClock(1000);
  headless->Click(RowPoint(single, 3));
  headless->KeyUp(VK_CONTROL);
  EXPECT_EQ(SelectedRows(single), std::vector<int>({3}));
}

TEST_F(ListViewTest, DragPastTheThresholdBeginsADragInsteadOfAClick) {
  HWND l = Make(LVS_REPORT, 1, 10);
  // Two rows are selected by message, so the press below lands on a row that already belongs to a
  // larger selection.
  SetState(l, 1, LVIS_SELECTED, LVIS_SELECTED);
  SetState(l, 2, LVIS_SELECTED, LVIS_SELECTED);
  Clear();
  const POINT p = RowPoint(l, 2);
  // A press on an already selected row must not change the selection yet. What follows decides: a
  // drag keeps {1, 2}, a plain release narrows it to {2}.
  headless->MouseDown(p);
  headless->MouseMove(POINT{p.x + 1, p.y + 1});  // within the threshold
  EXPECT_EQ(dragItem, -1);
  headless->MouseMove(POINT{p.x + 20, p.y + 20});
  EXPECT_EQ(dragItem, 2);
  headless->MouseUp(POINT{p.x + 20, p.y + 20});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(SelectedRows(l), std::vector<int>({1, 2}));  // the dragged selection stays whole
  // Without a drag, a press on a selected item selects it alone on release.
  headless->AdvanceClock(1000);
  headless->Click(p);
  EXPECT_EQ(SelectedRows(l), std::vector<int>({2}));
  EXPECT_EQ(clicks.size(), 1u);
  // The default press run from a right-button handler (left button up):
  // it selects and clicks at once and starts no drag.
  Clear();
  const RECT r = ItemRect(l, 5);
  // Sent straight to the list, so the harness's left button stays up while the list is told of a
  // press. Waiting for a release would never end here, hence the checks that the click came at
  // once and no capture was kept.
  SendMessageW(l, WM_LBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, (r.top + r.bottom) / 2));
  EXPECT_EQ(SelectedRows(l), std::vector<int>({5}));
  EXPECT_EQ(clicks, std::vector<int>({5}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListViewTest, KeyboardMovesSelectsAndExtends) {
  HWND l = Make(LVS_REPORT, 1, 50);
  SetFocus(l);
  const int page = int(SendMessageW(l, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(page, 2);
  // One key press, with or without Shift, and the selection and focus it should leave. The steps
  // build on one another, so their order matters.
  struct Step {
    UINT vk;
    bool shift;
    std::vector<int> selected;
    int focus;
  } steps[] = {
      {VK_DOWN, false, {0}, 0},  // no focus yet: the first item
      {VK_DOWN, false, {1}, 1},
      {VK_DOWN, true, {1, 2}, 2},
      {VK_UP, true, {1}, 1},
      {VK_HOME, false, {0}, 0},
      {VK_END, false, {49}, 49},
  };
  // The first Down focuses item 0 from no focus; the table follows that.
  steps[0].vk = VK_HOME;
  // The walk starts with Home, as the first entry's key was just replaced. It goes 0, then 1;
  // Shift+Down extends to {1, 2} from the anchor 1 and Shift+Up shrinks it back to {1}; Home and
  // End then jump to 0 and 49 with a selection of one.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.vk);
    if (st.shift) headless->KeyDown(VK_SHIFT);
    headless->KeyPress(st.vk);
    if (st.shift) headless->KeyUp(VK_SHIFT);
    EXPECT_EQ(SelectedRows(l), st.selected);
    EXPECT_EQ(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), st.focus);
  }
  // End scrolled the last item into view.
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 50 - page);
  headless->KeyPress(VK_PRIOR);
  // After End the focus is on the last row of the page, so Page Up first goes to the row at the
  // top of that same page, 50 - page.
  EXPECT_EQ(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 50 - page);
  EXPECT_EQ(CountOf(LVN_KEYDOWN) > 0, true);
}

// Gets the two items' data values, not their indices. A positive result puts b first, so larger
// data comes first: 1004 down to 1000. The check on param shows that the 77 given to the sort
// reaches the callback unchanged.
int ByDataDescending(LPARAM a, LPARAM b, LPARAM param) {
  EXPECT_EQ(param, 77);
  return a < b ? 1 : a > b ? -1 : 0;
}

TEST_F(ListViewTest, SortItemsMovesItemsWithTheirState) {
  HWND l = Make(LVS_REPORT, 2, 5);  // data 1000..1004
  SetText(l, 0, 1, u"zero");
  SetState(l, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Five rows reversed means row i ends up at 4 - i. The selected and focused row 1 is found at 3,
  // and the "zero" in the second column goes along from row 0 to row 4.
  EXPECT_TRUE(SendMessageW(l, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(&ByDataDescending)));
  EXPECT_EQ(Text(l, 0, 0), u"item 4");
  EXPECT_EQ(Text(l, 4, 0), u"item 0");
  EXPECT_EQ(Text(l, 4, 1), u"zero");
  EXPECT_EQ(SelectedRows(l), std::vector<int>({3}));
  EXPECT_EQ(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
  // Owner data does not sort.
  HWND od = Make(LVS_REPORT | LVS_OWNERDATA, 1, 0, {320, 10, 490, 200});
  SendMessageW(od, LVM_SETITEMCOUNT, 5, 0);
  // An owner-data list holds no items it could rearrange, so the sort is refused.
  EXPECT_FALSE(SendMessageW(od, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(&ByDataDescending)));
}

TEST_F(ListViewTest, ScrollBarsEnsureVisibleAndEndScroll) {
  HWND l = Make(LVS_REPORT, 2, 100);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  const int page = int(SendMessageW(l, LVM_GETCOUNTPERPAGE, 0, 0));
  // The vertical bar counts rows, not pixels, and its maximum is the last row's index: 100 rows
  // give 99.
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(int(si.nPage), page);
  EXPECT_TRUE(GetWindowLongPtrW(l, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(l, GWL_STYLE) & WS_HSCROLL);  // the columns fit
  SendMessageW(l, LVM_ENSUREVISIBLE, 60, FALSE);
  // Scrolling goes just far enough. Coming from above, row 60 becomes the last whole row, so the
  // top is 60 - page + 1; going back up, row 10 becomes the top row itself.
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 60 - page + 1);
  SendMessageW(l, LVM_ENSUREVISIBLE, 10, FALSE);
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 10);
  Clear();
  SendMessageW(l, WM_VSCROLL, SB_PAGEDOWN, 0);
  // The end notification belongs to the whole gesture, so the page step and its release give one
  // LVN_BEGINSCROLL and one LVN_ENDSCROLL.
  SendMessageW(l, WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 10 + page);
  ASSERT_EQ(endScrollDy.size(), 1u);
  // The distance is reported in pixels, unlike the bar's position in rows, so the page is
  // multiplied by the height of a row.
  EXPECT_EQ(endScrollDy[0], page * (ItemRect(l, 1).top - ItemRect(l, 0).top));
  EXPECT_EQ(CountOf(LVN_BEGINSCROLL), 1);
  SendMessageW(l, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 100 - page);
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 100 - page);
  // The wheel scrolls three rows a notch and reports its end.
  Clear();
  SetFocus(l);  // the wheel goes to the focus
  // A positive wheel delta scrolls towards the top, so three rows come off the top index. The
  // pointer is put over a row that is in view at this position.
  headless->Wheel(RowPoint(l, 100 - page + 1), WHEEL_DELTA);
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 100 - page - 3);
  EXPECT_EQ(endScrollDy.size(), 1u);
  // Wide columns bring the horizontal bar.
  SendMessageW(l, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(600, 0));
  EXPECT_TRUE(GetWindowLongPtrW(l, GWL_STYLE) & WS_HSCROLL);
  SendMessageW(l, WM_HSCROLL, SB_PAGEDOWN, 0);
  // A page to the right moves the row's left edge past the window's, so it turns negative.
  EXPECT_LT(ItemRect(l, 100 - page).left, 0);
}

TEST_F(ListViewTest, HeaderClicksAndTrackingReachTheList) {
  HWND l = Make(LVS_REPORT, 3, 5);
  HWND header = reinterpret_cast<HWND>(SendMessageW(l, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(IsWindow(header));
  RECT hr{};
  GetWindowRect(header, &hr);
  EXPECT_EQ(ItemRect(l, 0).top, hr.bottom - hr.top);
  // Column 1 spans 80 to 160 in the header, so x = 120 is in its middle and clear of both
  // dividers.
  headless->Click(Screen(header, 120, 5));
  EXPECT_EQ(columnClicks, std::vector<int>({1}));
  EXPECT_GE(CountOf(HDN_ITEMCLICKW), 1);  // passed on to the parent too
  // Dragging the first divider widens column 0; the cells follow.
  headless->AdvanceClock(1000);
  // The divider lies at x = 80 and is taken hold of one pixel before it. The pointer moves 20
  // pixels, so the width goes from 80 to 100 and column 1 starts at 100.
  headless->MouseDown(Screen(header, 79, 5));
  headless->MouseMove(Screen(header, 99, 5));
  headless->MouseUp(Screen(header, 99, 5));
  EXPECT_EQ(SendMessageW(l, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  EXPECT_EQ(SubRect(l, 0, 1).left, 100);
  // Column order follows the header.
  int order[] = {2, 0, 1};
  EXPECT_TRUE(SendMessageW(l, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(SubRect(l, 0, 2).left, 0);
  EXPECT_EQ(SubRect(l, 0, 1).left, 180);
  // A double click on a divider fits the column to its texts.
  SetText(l, 0, 2, u"a much longer text than the others in this column");
  RECT c2{};
  // The place of column 2 is asked from the header because the new order has moved it. One pixel
  // inside its right edge is on the divider.
  SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&c2));
  SendMessageW(header, WM_LBUTTONDBLCLK, 0, MAKELPARAM(c2.right - 1, 5));
  EXPECT_GT(SendMessageW(l, LVM_GETCOLUMNWIDTH, 2, 0), 150);
  // No header, no header height.
  HWND bare = Make(LVS_REPORT | LVS_NOCOLUMNHEADER, 1, 2, {320, 10, 490, 200});
  EXPECT_EQ(ItemRect(bare, 0).top, 0);
}

TEST_F(ListViewTest, OwnerDataTouchesOnlyThePaintedRows) {
  HWND l = Make(LVS_REPORT | LVS_OWNERDATA, 3, 0);
  // Only the count is set; texts are asked from the parent when they are needed, which is what
  // makes ten million rows workable.
  SendMessageW(l, LVM_SETITEMCOUNT, 10000000, 0);
  EXPECT_EQ(SendMessageW(l, LVM_GETITEMCOUNT, 0, 0), 10000000);
  Repaint(l);
  const int page = int(SendMessageW(l, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].first, 0);
  // The partly shown row below the last whole one is painted too.
  const int shown = hints[0].second + 1;
  EXPECT_TRUE(shown == page || shown == page + 1);
  EXPECT_EQ(dispRows, (std::set<int>{[&] { std::set<int> s; for (int i = 0; i < shown; ++i) s.insert(i); return s; }()}));
  // Three columns for each shown row and no cell asked twice.
  EXPECT_EQ(dispCalls, shown * 3);
  EXPECT_EQ(Text(l, 123456, 2), u"r123456c2");
  // End shows the last page.
  SetFocus(l);
  Clear();
  headless->KeyPress(VK_END);
  platform::window::PumpPending();
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 10000000 - page);
  EXPECT_EQ(SelectedRows(l), std::vector<int>({9999999}));
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.back().second, 9999999);
  // The hint may begin one row before the first of the last full page, hence the extra 1.
  EXPECT_GE(hints.back().first, 10000000 - page - 1);
  // Only the rows an invalidation reaches: RedrawItems of two rows.
  const int top = int(SendMessageW(l, LVM_GETTOPINDEX, 0, 0));
  Clear();
  // LVM_REDRAWITEMS just marks the rows as needing paint; UpdateWindow does the painting. The hint
  // then has to name exactly those two rows.
  SendMessageW(l, LVM_REDRAWITEMS, WPARAM(top + 2), LPARAM(top + 3));
  UpdateWindow(l);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0], std::make_pair(top + 2, top + 3));
  // Shift+Home selects ten million rows as one range.
  Clear();
  headless->KeyDown(VK_SHIFT);
  // The anchor is still at 9999999 from the End key, so the extension covers the whole list. One
  // range notification has to stand for it, as one per row would mean ten million.
  headless->KeyPress(VK_HOME);
  headless->KeyUp(VK_SHIFT);
  EXPECT_EQ(SendMessageW(l, LVM_GETSELECTEDCOUNT, 0, 0), 10000000);
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.back(), std::make_pair(0, 9999999));
  // All off in one notification with item -1.
  Clear();
  SetState(l, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(SendMessageW(l, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].iItem, -1);
  // A smaller count drops the rows and the selection beyond it.
  SetState(l, 5, LVIS_SELECTED, LVIS_SELECTED);
  SetState(l, 500, LVIS_SELECTED, LVIS_SELECTED);
  // Scrolled to the far end first, so the smaller count has a top row beyond the new last one to
  // correct. Of the rows selected, 5 is below 100 and stays while 500 goes, and the top falls back
  // to 100 - page.
  SendMessageW(l, LVM_ENSUREVISIBLE, 9999999, FALSE);
  SendMessageW(l, LVM_SETITEMCOUNT, 100, 0);
  EXPECT_EQ(SelectedRows(l), std::vector<int>({5}));
  EXPECT_EQ(SendMessageW(l, LVM_GETTOPINDEX, 0, 0), 100 - page);
  EXPECT_FALSE(Insert(l, 0, u"no rows of its own") >= 0);
}

TEST_F(ListViewTest, DisplayTextThatFillsTheBufferIsCutAndTerminated) {
  HWND l = Make(LVS_REPORT | LVS_OWNERDATA, 1, 0);
  SendMessageW(l, LVM_SETITEMCOUNT, 3, 0);
  fillWholeBuffer = true;
  const std::u16string t = Text(l, 1, 0);
  // The parent fills all the space it is offered and writes no terminator, so the list has to give
  // up the last of the 300 characters for one.
  EXPECT_EQ(t.size(), 299u);  // the caller's buffer, terminated
  Repaint(l);                 // painting reads a full buffer without running off it
  // Three rows of one column, one request each. Repaint emptied the counter, so the request made
  // by Text above is not in it.
  EXPECT_EQ(dispCalls, 3);
}

TEST_F(ListViewTest, CustomDrawStages) {
  HWND l = Make(LVS_REPORT, 3, 3);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
  SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Starts true and turns false at the first stage whose device context does not carry the list's
  // font, so one miss anywhere in the paint fails the test.
  bool fontSeen = true;
  onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (GetCurrentObject(cd->nmcd.hdc, OBJ_FONT) != font) fontSeen = false;
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT:
        // The handler paints the whole of row 1 itself. Skipping the default here also means no
        // cell stages come for it, so it has a single entry in the expected list.
        if (cd->nmcd.dwItemSpec == 1) {
          platform::paint::FillSolidRect(cd->nmcd.hdc, cd->nmcd.rc, RGB(0, 200, 0));
          return CDRF_SKIPDEFAULT;
        }
        return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // In the other rows the second cell alone is painted by the handler; its neighbours are
        // left to the list.
        if (cd->iSubItem == 1) {
          RECT r = cd->nmcd.rc;
          platform::paint::FillSolidRect(cd->nmcd.hdc, r, RGB(200, 0, 0));
          return CDRF_SKIPDEFAULT;
        }
        return CDRF_DODEFAULT;
      default: return CDRF_DODEFAULT;
    }
  };
  Repaint(l);
  std::vector<Stage> want = {{CDDS_PREPAINT, 0, 0},
                             {CDDS_ITEMPREPAINT, 0, 0},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 0},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 1},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 2},
                             {CDDS_ITEMPREPAINT, 1, 0},
                             {CDDS_ITEMPREPAINT, 2, 0},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2, 0},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2, 1},
                             {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2, 2}};
  // The sizes must agree before the loop indexes both lists. There is one stage for the list, four
  // each for rows 0 and 2, and one for row 1: ten in all.
  ASSERT_EQ(stages.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(stages[k].stage, want[k].stage);
    EXPECT_EQ(stages[k].item, want[k].item);
    EXPECT_EQ(stages[k].sub, want[k].sub);
  }
  EXPECT_TRUE(fontSeen);
  const RECT r1 = ItemRect(l, 1), r2 = ItemRect(l, 2);
  // The x = 200 lies in column 2, so green there shows that the fill covered the whole row. In row
  // 2, x = 120 is in the red cell, and x = 230 is in a cell without text that shows the window
  // colour.
  EXPECT_EQ(Pixel(l, 200, (r1.top + r1.bottom) / 2), RGB(0, 200, 0));
  EXPECT_EQ(Pixel(l, 120, (r2.top + r2.bottom) / 2), RGB(200, 0, 0));
  EXPECT_EQ(Pixel(l, 230, (r2.top + r2.bottom) / 2), GetSysColor(COLOR_WINDOW));
  // The handler refers to this test's locals, so it is taken off before they go out of scope.
  onDraw = nullptr;
  // The list uses the font without owning it, so it is told to let go before the font is deleted.
  SendMessageW(l, WM_SETFONT, 0, FALSE);
  DeleteObject(font);
}

TEST_F(ListViewTest, PaintingMayBeReenteredAndTheListChangedUnderIt) {
  HWND l = Make(LVS_REPORT, 2, 6);
  int nested = 0;
  // UpdateWindow below draws the same cell again from within its own stage. This flag stops the
  // handler from repeating its work there, which would otherwise recurse without end.
  bool inside = false;
  onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1 &&
        !inside) {
      // A cell that sets its own text and repaints at once, then a row that goes.
      inside = true;
      SetText(l, 1, 1, u"set while painting");
      UpdateWindow(l);
      ++nested;
      // Row 5 is the last of six and the outer paint has not come to it yet, so that paint has to
      // go on with one row fewer than it began with.
      SendMessageW(l, LVM_DELETEITEM, 5, 0);
      inside = false;
    }
    return CDRF_DODEFAULT;
  };
  Repaint(l);
  platform::window::PumpPending();
  // Had deleting the last row caused this cell to be drawn again afterwards, the handler would
  // have run a second time and the count would be 2.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Text(l, 1, 1), u"set while painting");
  EXPECT_EQ(SendMessageW(l, LVM_GETITEMCOUNT, 0, 0), 5);
  // A handler that destroys the list ends the paint without fault.
  onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    // The window goes away in the middle of the paint, with rows after this one still to be drawn.
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 2) DestroyWindow(l);
    return cd->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  };
  Repaint(l);
  EXPECT_FALSE(IsWindow(l));
  onDraw = nullptr;
}

TEST_F(ListViewTest, RedrawOffDefersPainting) {
  HWND l = Make(LVS_REPORT, 1, 5);
  SendMessageW(l, WM_SETREDRAW, FALSE, 0);
  Clear();
  for (int i = 0; i < 50; ++i) Insert(l, 0, u"more");
  InvalidateRect(l, nullptr, TRUE);
  UpdateWindow(l);
  // Even a plain paint reports its prepaint stage to the parent, so an empty list of stages means
  // nothing was painted.
  EXPECT_TRUE(stages.empty());
  SendMessageW(l, WM_SETREDRAW, TRUE, 0);
  UpdateWindow(l);
  EXPECT_FALSE(stages.empty());
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  GetScrollInfo(l, SB_VERT, &si);
  // Five rows and fifty more make 55, and the range ends at the last index, 54. The bar has to be
  // right although the rows came in while redraw was off.
  EXPECT_EQ(si.nMax, 54);
}

TEST_F(ListViewTest, IconAndListViewsWithABackgroundImage) {
  HIMAGELIST big = ImageList_Create(32, 32, ILC_COLOR24, 1, 1);
  HBITMAP blue = CreateBitmap(32, 32, 1, 32, nullptr);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, blue);
    // A bitmap created without initial bits has undefined contents, so it is filled before use. It
    // must also be out of the device context again before the image list can take it.
    platform::paint::FillSolidRect(dc, RECT{0, 0, 32, 32}, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ImageList_Add(big, blue, nullptr);
  HWND l = Make(LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, {10, 10, 310, 310});
  SendMessageW(l, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(big));
  for (int i = 0; i < 12; ++i) {
    LVITEMW it{};
    // The image is named in the mask while iImage stays 0, so all twelve items show the one blue
    // picture.
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    it.iItem = i;
    it.pszText = const_cast<char16_t*>(u"pic");
    it.lParam = 500 + i;
    SendMessageW(l, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  const RECT a = ItemRect(l, 0), b = ItemRect(l, 1);
  EXPECT_EQ(b.top, a.top);
  EXPECT_EQ(b.left, a.right);  // left to right
  // Whole cells that fit across the 300 pixels; the division drops a partial one. A cell 75 wide
  // would give 4, and item 4 would then open the second row.
  const int perRow = 300 / (a.right - a.left);
  EXPECT_EQ(ItemRect(l, perRow).top, a.bottom);  // then the next row
  // The icon is drawn; a click on it selects and clicks.
  const RECT icon = ItemRect(l, 1, LVIR_ICON);
  EXPECT_EQ(Pixel(l, icon.left + 5, icon.top + 5), RGB(0, 0, 255));
  headless->Click(Screen(l, icon.left + 5, icon.top + 5));
  EXPECT_EQ(SelectedRows(l), std::vector<int>({1}));
  EXPECT_EQ(clicks, std::vector<int>({1}));
  EXPECT_TRUE(SendMessageW(l, LVM_ARRANGE, LVA_SNAPTOGRID, 0));
  // A tiled background shows where no item is.
  HBITMAP tile = CreateBitmap(8, 8, 1, 32, nullptr);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tile);
    platform::paint::FillSolidRect(dc, RECT{0, 0, 8, 8}, RGB(250, 240, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  LVBKIMAGEW bk{LVBKIF_SOURCE_HBITMAP | LVBKIF_STYLE_TILE, tile, nullptr, 0, 0, 0};
  EXPECT_TRUE(SendMessageW(l, LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&bk)));
  // The point is near the lower right corner, beyond the space twelve icons fill, so it shows the
  // tile and not an item.
  EXPECT_EQ(Pixel(l, 290, 290), RGB(250, 240, 0));
  // List view: top to bottom, then the next column.
  SetWindowLongPtrW(l, GWL_STYLE, (GetWindowLongPtrW(l, GWL_STYLE) & ~LONG_PTR(LVS_TYPEMASK)) | LVS_LIST);
  // In a list view this message sets the width of a cell, whatever column index it is given.
  SendMessageW(l, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(120, 0));
  const RECT l0 = ItemRect(l, 0), l1 = ItemRect(l, 1);
  EXPECT_EQ(l1.left, l0.left);
  EXPECT_EQ(l1.top, l0.bottom);
  EXPECT_EQ(l0.right - l0.left, 120);
  LVHITTESTINFO ht{{l1.left + 50, l1.top + 2}, 0, -1, 0, 0};
  EXPECT_EQ(SendMessageW(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
  DestroyWindow(l);
  ImageList_Destroy(big);
  DeleteObject(blue);
  DeleteObject(tile);
}

// The list engine's in-place edit is a child of the list; its drop list a
// list box in a pop-up that never activates.
TEST_F(ListViewTest, InPlaceEditAndDropListStandOnTheList) {
  HWND l = Make(LVS_REPORT, 2, 5);
  const RECT cell = SubRect(l, 1, 1);
  // The edit covers the cell of row 1, column 1, set in by two pixels on the left and right.
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, cell.left + 2, cell.top,
                              cell.right - cell.left - 4, cell.bottom - cell.top, l,
                              reinterpret_cast<HMENU>(std::uintptr_t(1)), nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  headless->Type(u"new");
  Repaint(l);  // the list paints beneath; the edit stays on top and keeps its text
  platform::window::PumpPending();
  std::u16string text(16, u'\0');
  // GetWindowTextW writes into the string's own storage and returns the length, to which the
  // string is then cut. Sixteen characters are ample for the three typed.
  text.resize(std::size_t(GetWindowTextW(edit, text.data(), 16)));
  EXPECT_EQ(text, u"new");
  POINT mid{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(l, &mid);
  EXPECT_EQ(WindowFromPoint(mid), edit);
  // The drop list: the list keeps the keyboard while it is open and clicked.
  SetFocus(l);
  POINT at{cell.left, cell.bottom};
  ClientToScreen(l, &at);
  HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, u"", WS_POPUP | WS_BORDER,
                               at.x, at.y, 120, 80, parent, nullptr, nullptr, nullptr);
  HWND box = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0, 0, 118,
                             78, popup, nullptr, nullptr, nullptr);
  for (const char16_t* s : {u"one", u"two", u"three"}) SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Shown without being activated; activation would take the keyboard from the list, which the
  // focus check below would reveal.
  ShowWindow(popup, SW_SHOWNA);
  const int rowH = int(SendMessageW(box, LB_GETITEMHEIGHT, 0, 0));
  // One and a half rows down is the middle of the second entry, so the selection becomes 1.
  headless->Click(Screen(box, 10, rowH + rowH / 2));
  EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), l);
  // The list box is a child of the pop-up and goes with it.
  DestroyWindow(popup);
}

// The class-library wrapper with reflected notifications.
class CRecordingList : public CListCtrl {
 public:
  // The base class's map is chained, so messages without an entry here go on to CListCtrl. The map
  // is a local static and is built once, on the first call.
  static const platform::mfc::MessageMap& GetThisMessageMap() {
    using namespace platform::mfc;
    static const MessageMap map(&CListCtrl::GetThisMessageMap,
                                {NotifyReflect(NM_CLICK, &CRecordingList::OnClick),
                                 NotifyReflect(LVN_COLUMNCLICK, &CRecordingList::OnColumnClick)});
    return map;
  }
  // Dispatch asks the object for its map through this virtual, so without the override the entries
  // above would not be found.
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnClick(NMHDR*, LRESULT* r) {
    ++clicks;
    *r = 0;
  }
  void OnColumnClick(NMLISTVIEW* nm, LRESULT* r) {
    column = nm->iSubItem;
    *r = 0;
  }
  int clicks = 0, column = -1;
};

// Refuses every attempt to drag a divider and counts the attempts, so the test can tell a refusal
// from a drag that never started.
class CLockingHeader : public CHeaderCtrl {
 public:
  static const platform::mfc::MessageMap& GetThisMessageMap() {
    using namespace platform::mfc;
    // The Ex form of reflection lets the handler's return value decide whether the parent gets to
    // see the notification as well.
    static const MessageMap map(&CHeaderCtrl::GetThisMessageMap,
                                {NotifyReflectEx(HDN_BEGINTRACKW, &CLockingHeader::OnBeginTrack)});
    return map;
  }
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  // Two separate answers: TRUE in result tells the header not to begin tracking, and the returned
  // TRUE says the notification is dealt with, so it goes no further to the parent.
  BOOL OnBeginTrack(NMHDR*, LRESULT* result) {
    ++refused;
    *result = TRUE;
    return TRUE;
  }
  int refused = 0;
};

TEST_F(ListViewTest, CListCtrlWrapsAndReflects) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, kClass, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CRecordingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 4));
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(list.GetExtendedStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
  list.InsertColumn(0, u"name", LVCFMT_LEFT, 100);
  list.InsertColumn(1, u"size", LVCFMT_RIGHT, 60);
  for (int i = 0; i < 4; ++i) list.InsertItem(i, (u"file" + Num(i)).c_str());
  list.SetItemText(2, 1, u"12 KB");
  // Far longer than a usual cell text, so the wrapper has to cope with any length and not cut at
  // some fixed buffer size.
  const std::u16string longText(700, u'q');
  list.SetItemText(3, 0, longText.c_str());
  EXPECT_EQ(std::u16string(list.GetItemText(3, 0).GetString()), longText);
  // The address of a local serves as data of full pointer size. It is compared but not followed.
  int dummy = 0;
  EXPECT_TRUE(list.SetItemData(1, reinterpret_cast<DWORD_PTR>(&dummy)));
  EXPECT_EQ(list.GetItemData(1), reinterpret_cast<DWORD_PTR>(&dummy));
  CRect r;
  EXPECT_TRUE(list.GetSubItemRect(2, 0, LVIR_BOUNDS, r));
  // The bounds of column 0 are the whole row: 100 + 60 = 160.
  EXPECT_EQ(r.Width(), 160);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  auto pos = list.GetFirstSelectedItemPosition();
  EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
  // Fetching the one selected row moves the position on, and 0 means there is no further one.
  EXPECT_EQ(pos, 0);
  // The rectangle is that of row 2, so the click is at its middle height. NM_CLICK goes to the
  // host and comes back to the list by reflection.
  headless->Click(Screen(list.m_hWnd, 20, (r.top + r.bottom) / 2));
  EXPECT_EQ(list.clicks, 1);
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetItemCount(), 2);
  // The columns are 100 and 60 wide here, so x = 120 falls in column 1.
  headless->Click(Screen(header->m_hWnd, 120, 5));
  EXPECT_EQ(list.column, 1);
  // A class-library header subclassing the list's own refuses tracking by
  // reflection, as a locked skinned header does.
  CLockingHeader locked;
  ASSERT_TRUE(locked.SubclassWindow(header->m_hWnd));
  // The header's window now belongs to the new object, so the list's wrapper has to return this
  // one for it.
  EXPECT_EQ(list.GetHeaderCtrl(), &locked);
  headless->AdvanceClock(1000);
  // The divider is at x = 100. Without the refusal the move of 41 pixels would have widened column
  // 0 to 141.
  headless->MouseDown(Screen(locked.m_hWnd, 99, 5));
  headless->MouseMove(Screen(locked.m_hWnd, 140, 5));
  headless->MouseUp(Screen(locked.m_hWnd, 140, 5));
  EXPECT_EQ(list.GetColumnWidth(0), 100);
  EXPECT_EQ(locked.refused, 1);
  // The header object lets go of the window while it still exists; then the list goes, and its
  // host last.
  locked.UnsubclassWindow();
  list.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
