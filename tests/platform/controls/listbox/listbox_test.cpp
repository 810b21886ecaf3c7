// The list box control: rows, selection kept on its row, searches, owner
// draw touching only visible rows, the measured height that fonts leave
// alone, the top row, hit testing, mouse, wheel and keys, and CListBox's
// reflection.
#include "platform/controls/listbox/listbox.h"

#include <string>

#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/mfc/mfc.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// std::to_string yields plain ASCII digits and perhaps a minus sign, so widening it character by
// character is enough.
std::u16string Num(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// One WM_COMMAND from a list box. The fixture has a method of the same name that hides this type
// inside the class, so its vector has to say ::Heard.
struct Heard {
  UINT code;
  HWND from;
};

// The parent plays the owner of the list boxes: it records commands, answers measuring, draws rows
// and notes deleted ones. The public-looking switches below steer those answers, and the vectors
// grow until a test clears them.
class ListBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    Handlers()[parent] = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      // The high word of wParam is the notification code and lParam is the list's window. There is
      // no return here, so the message is recorded but left unanswered.
      if (m == WM_COMMAND) heard.push_back({HIWORD(w), reinterpret_cast<HWND>(l)});
      if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        // Keeps the height the list proposed before the owner changes it. The question comes while
        // the list is being created, so answerHeight has to be set before Make.
        measuredWith = mi->itemHeight;
        if (answerHeight) mi->itemHeight = answerHeight;
        return TRUE;
      }
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // Copies the structure, whose pointer is good only during the message. The copied hDC must
        // not be used afterwards.
        drawn.push_back(*d);
        if (resetWhileDrawing) {
          // The flag goes down before the reset is sent, so the list is emptied once and not again
          // for later rows.
          resetWhileDrawing = false;
          SendMessageW(d->hwndItem, LB_RESETCONTENT, 0, 0);
        }
        // Red for a selected row and blue for the others, so a single pixel tells the state in
        // which a row was painted.
        HBRUSH b = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        return TRUE;
      }
      if (m == WM_DELETEITEM) {
        deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemData);
        return TRUE;
      }
      return std::nullopt;
    };
  }
  // A child window passes its id in the menu parameter. The default rectangle has no border and
  // gives a client area of 200 x 100.
  HWND Make(DWORD style, RECT r = {10, 10, 210, 110}, int id = 5) {
    return CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
  }
  static LRESULT Add(HWND l, const char16_t* s) { return SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }
  static LRESULT Insert(HWND l, int at, const char16_t* s) {
    return SendMessageW(l, LB_INSERTSTRING, WPARAM(at), reinterpret_cast<LPARAM>(s));
  }
  static std::u16string Text(HWND l, int i) {
    // The reported length leaves out the terminator that LB_GETTEXT writes, so the buffer is one
    // longer and is cut back afterwards. A bad index gives a marker text and no read is tried.
    const LRESULT n = SendMessageW(l, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0) return u"<err>";
    std::u16string s(std::size_t(n) + 1, u'\0');
    SendMessageW(l, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(n));
    return s;
  }
  // Adds "row 0", "row 1" and so on. The numbers restart with each call, and the shared first
  // letter is what the typing test searches for.
  static void Fill(HWND l, int n) {
    for (int i = 0; i < n; ++i) Add(l, (u"row " + Num(i)).c_str());
  }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // Counts over every list box under the parent, whichever window sent the code.
  int Heard(UINT code) {
    int n = 0;
    for (auto& h : heard) n += h.code == code;
    return n;
  }
  COLORREF Pixel(HWND h, int x, int y) {
    // Pending paints have to run first, or the pixel would show the window as it was before the
    // last change.
    platform::window::PumpPending();
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
  // Children are created under this window, and its handler hears what they report.
  HWND parent = nullptr;
  std::vector<::Heard> heard;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<ULONG_PTR> deleted;
  // Zero means the owner accepts the height the list proposes.
  UINT answerHeight = 0;
  UINT measuredWith = 0;
  bool resetWhileDrawing = false;
};

TEST_F(ListBoxTest, RowsTextAndData) {
  HWND l = Make(LBS_NOINTEGRALHEIGHT);
  EXPECT_EQ(Add(l, u"alpha"), 0);
  EXPECT_EQ(Add(l, u"gamma"), 1);
  EXPECT_EQ(Insert(l, 1, u"beta"), 1);
  EXPECT_EQ(Insert(l, 3, u"delta"), 3);  // at the count: appended
  EXPECT_EQ(Insert(l, 9, u"x"), LB_ERR);
  // For an insert -1 means the end, so the rows are now alpha, beta, gamma, delta, omega. An index
  // beyond the count was refused just before.
  EXPECT_EQ(Insert(l, -1, u"omega"), 4);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Text(l, 1), u"beta");
  EXPECT_EQ(Text(l, 3), u"delta");
  EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 0, 0), LB_ERR);  // no buffer
  // Pointer-sized data.
  const ULONG_PTR big = ULONG_PTR(0x123456789ABCull);
  // The value is wider than 32 bits, so data cut to an int would not come back equal.
  EXPECT_EQ(SendMessageW(l, LB_SETITEMDATA, 2, LPARAM(big)), LB_OKAY);
  EXPECT_EQ(ULONG_PTR(SendMessageW(l, LB_GETITEMDATA, 2, 0)), big);
  EXPECT_EQ(SendMessageW(l, LB_SETITEMDATA, 5, 1), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, -1, 0), LB_ERR);
  // A deletion returns the number of rows left. Index 4 is then past the end, which the next check
  // relies on.
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 4, 0), LB_ERR);
  EXPECT_EQ(Text(l, 0), u"beta");
  SendMessageW(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
}

// One change to a five-row list: the row selected before, the message and its index, and the row
// expected afterwards. The -1 equals LB_ERR, meaning no selection.
struct SelCase {
  const char* what;
  int selected;
  UINT msg;
  int index;
  int selectedAfter;
};

TEST_F(ListBoxTest, SelectionStaysOnItsRow) {
  const SelCase cases[] = {
      {"delete the selected row", 2, LB_DELETESTRING, 2, -1},
      {"delete the selected last row", 4, LB_DELETESTRING, 4, -1},
      {"delete a row above", 3, LB_DELETESTRING, 1, 2},
      {"delete a row below", 1, LB_DELETESTRING, 3, 1},
      {"insert above", 2, LB_INSERTSTRING, 0, 3},
      {"insert at the selection", 2, LB_INSERTSTRING, 2, 3},
      {"insert below", 2, LB_INSERTSTRING, 4, 2},
  };
  for (const SelCase& c : cases) {
    HWND l = Make(LBS_NOINTEGRALHEIGHT);
    Fill(l, 5);
    ASSERT_EQ(SendMessageW(l, LB_SETCURSEL, WPARAM(c.selected), 0), c.selected) << c.what;
    // LB_DELETESTRING takes no text and ignores lParam, so one call serves both kinds of case.
    SendMessageW(l, c.msg, WPARAM(c.index), reinterpret_cast<LPARAM>(u"new"));
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), c.selectedAfter) << c.what;
    platform::window::PumpPending();  // paints with the adjusted selection
    // Each case works on a new list, so neither rows nor selection carry over to the next.
    DestroyWindow(l);
  }
  HWND l = Make(0);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 0, 0), LB_ERR);  // empty: nothing to select
  Fill(l, 3);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 5, 0), LB_ERR);
  // The refused index 5 has not selected anything.
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(l, LB_SETCURSEL, 1, 0);
  // Clearing the selection with -1 also returns LB_ERR, although it works. The next line proves it
  // by reading the selection back.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Heard(LBN_SELCHANGE), 0);  // only the user's changes are told
}

TEST_F(ListBoxTest, SortedRowsAndSearches) {
  HWND l = Make(LBS_SORT | LBS_NOINTEGRALHEIGHT);
  // The rows are added out of order and in mixed case. The sort ignores case, and banana stays
  // ahead of Banana because it was added first.
  for (const char16_t* s : {u"pear", u"Apple", u"banana", u"apricot", u"Banana"}) Add(l, s);
  const char16_t* order[] = {u"Apple", u"apricot", u"banana", u"Banana", u"pear"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(l, i), order[i]) << i;
  // start is the row before the first one looked at, so -1 begins at row 0 and the start row
  // itself comes last after wrapping round.
  struct Find {
    UINT msg;
    int start;
    const char16_t* text;
    LRESULT found;
  };
  const Find finds[] = {
      {LB_FINDSTRING, -1, u"AP", 0},        // prefix, any case
      {LB_FINDSTRING, 0, u"ap", 1},         // after the start
      {LB_FINDSTRING, 1, u"ap", 0},         // wraps round
      {LB_FINDSTRING, -1, u"", 0},          // every row begins with nothing
      {LB_FINDSTRING, -1, u"kiwi", LB_ERR},
      {LB_FINDSTRING, 99, u"pear", 4},      // a start past the end searches all
      {LB_FINDSTRINGEXACT, -1, u"BANANA", 2},
      {LB_FINDSTRINGEXACT, 2, u"banana", 3},
      {LB_FINDSTRINGEXACT, -1, u"ban", LB_ERR},
  };
  // With start 1 the search for "ap" passes rows 2, 3 and 4, wraps, and finds Apple at 0. The
  // exact search from 2 finds Banana at 3, which shows that whole-text matching ignores case too.
  for (const Find& f : finds)
    EXPECT_EQ(SendMessageW(l, f.msg, WPARAM(f.start), reinterpret_cast<LPARAM>(f.text)), f.found)
        << f.msg << " " << f.start;
  EXPECT_EQ(SendMessageW(l, LB_FINDSTRING, WPARAM(-1), 0), LB_ERR);  // no text
  // Selecting by text returns the row it found and also makes it current.
  EXPECT_EQ(SendMessageW(l, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"pe")), 4);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, OwnerDrawnWithoutStringsKeepsData) {
  HWND l = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
  // Only the addresses of these two matter. They stand for whatever an owner would attach to its
  // rows.
  int a = 0, b = 0;
  // Without LBS_HASSTRINGS the "string" is the item data and is never read.
  EXPECT_EQ(SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&a)), 0);
  EXPECT_EQ(SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&b)), 1);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(&b));
  // With no text to compare, the search matches the data value itself.
  EXPECT_EQ(SendMessageW(l, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(&b)), 1);
  ULONG_PTR copy = 0;
  // The data counts as the row's text, so its length is the size of a pointer in characters: 8 / 2
  // = 4 on a 64-bit build. LB_GETTEXT then writes the pointer value itself, which is why a
  // ULONG_PTR is buffer enough.
  EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 0, 0), LRESULT(sizeof(ULONG_PTR) / sizeof(WCHAR)));
  SendMessageW(l, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&copy));
  EXPECT_EQ(copy, reinterpret_cast<ULONG_PTR>(&a));
  // The owner hears of every row that goes, with its data.
  SendMessageW(l, LB_DELETESTRING, 0, 0);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], reinterpret_cast<ULONG_PTR>(&a));
  // Destroying the list reports its remaining row just as a deletion does, so the parent must
  // still be alive at this point.
  DestroyWindow(l);
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[1], reinterpret_cast<ULONG_PTR>(&b));
}

TEST_F(ListBoxTest, MeasuredHeightOutlastsFonts) {
  HWND l = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT);
  const int sys = platform::controls::DefaultItemHeight();
  EXPECT_GT(sys, 8);
  // The owner was asked with the default height already filled in and left it alone.
  EXPECT_EQ(measuredWith, UINT(sys));
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), sys);
  LOGFONTW lf{};
  lf.lfHeight = -40;
  HFONT big = CreateFontIndirectW(&lf);
  // The font is far taller than the rows, yet an owner-drawn list measured its rows at creation
  // and keeps that height.
  SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), sys);
  // A plain list follows its font.
  HWND plain = Make(LBS_NOINTEGRALHEIGHT, {10, 150, 210, 250}, 6);
  // The comparison is taken before the font changes and only asks for growth, so it does not
  // depend on the exact height of any font.
  const LRESULT before = SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0);
  SendMessageW(plain, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_GT(SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0), before);
  // The owner's own answer, and LB_SETITEMHEIGHT's range.
  answerHeight = 20;
  // answerHeight was raised after the first two lists had been made, so it touches this one alone.
  HWND own = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, {220, 10, 380, 110}, 7);
  EXPECT_EQ(SendMessageW(own, LB_GETITEMHEIGHT, 0, 0), 20);
  // Heights run from 1 to 255, so 0 and 256 are refused and 25 is taken. The message needs no new
  // question to the owner.
  EXPECT_EQ(SendMessageW(own, LB_SETITEMHEIGHT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(own, LB_SETITEMHEIGHT, 0, 256), LB_ERR);
  EXPECT_EQ(SendMessageW(own, LB_SETITEMHEIGHT, 0, 25), LB_OKAY);
  EXPECT_EQ(SendMessageW(own, LB_GETITEMHEIGHT, 0, 0), 25);
  // The lists that use the big font go first, and the font is deleted after them.
  DestroyWindow(l);
  DestroyWindow(plain);
  DeleteObject(big);
}

TEST_F(ListBoxTest, PaintTouchesOnlyVisibleRows) {
  answerHeight = 10;
  // A height of 95 with rows of 10 leaves the tenth row half visible, and that row still has to be
  // drawn.
  HWND l = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, {10, 10, 110, 105});  // 9.5 rows
  SendMessageW(l, LB_INITSTORAGE, 100000, 0);
  // The data is the row number plus one, so row 0 carries 1 and can be told from data that was
  // lost.
  for (int i = 0; i < 100000; ++i) SendMessageW(l, LB_ADDSTRING, 0, LPARAM(i + 1));
  platform::window::PumpPending();
  drawn.clear();
  InvalidateRect(l, nullptr, TRUE);
  // UpdateWindow paints at once, so the rows drawn can be counted on the next line.
  UpdateWindow(l);
  ASSERT_EQ(drawn.size(), 10u);  // nine rows and the one cut in half
  EXPECT_EQ(drawn[0].itemID, 0u);
  EXPECT_EQ(drawn[0].itemData, 1u);
  EXPECT_EQ(drawn[0].CtlType, UINT(ODT_LISTBOX));
  // The tenth row begins at 9 x 10 and keeps its full width, though its lower half is cut off.
  EXPECT_EQ(drawn[9].rcItem.top, 90);
  EXPECT_EQ(drawn[9].rcItem.right, 100);
  // Scrolling by one row draws the one row that comes into view.
  drawn.clear();
  // Jumping this far repaints the whole window. That paint is made and thrown away so that the
  // one-row scroll is measured alone.
  EXPECT_EQ(SendMessageW(l, LB_SETTOPINDEX, 50000, 0), LB_OKAY);
  UpdateWindow(l);
  drawn.clear();
  SendMessageW(l, LB_SETTOPINDEX, 50001, 0);
  UpdateWindow(l);
  // Two rows are allowed: 50010 has just come into view, and 50009 was cut in half before the
  // scroll.
  ASSERT_LE(drawn.size(), 2u);
  EXPECT_EQ(drawn.back().itemID, 50010u);
  // Selection repaints the two rows it changes.
  SendMessageW(l, LB_SETCURSEL, 50002, 0);
  // Paints the first selection and forgets it, so the count below covers just the move from 50002
  // to 50004.
  UpdateWindow(l);
  drawn.clear();
  SendMessageW(l, LB_SETCURSEL, 50004, 0);
  UpdateWindow(l);
  ASSERT_EQ(drawn.size(), 2u);
  // The two rows may be drawn in either order, so the check first finds 50004 and then asks for
  // its selected state.
  EXPECT_TRUE(drawn[0].itemID == 50004u ? (drawn[0].itemState & ODS_SELECTED) : (drawn[1].itemState & ODS_SELECTED));
  // The pixels: rows moved by the scroll are still right.
  EXPECT_EQ(Pixel(l, 5, 5), RGB(0, 0, 255));
  // The top row is 50001, so 50004 fills y from 30 to 40.
  EXPECT_EQ(Pixel(l, 5, 35), RGB(255, 0, 0));  // 50004 is the fourth row
}

TEST_F(ListBoxTest, OwnerEmptyingTheListWhileItDraws) {
  HWND l = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
  for (int i = 0; i < 20; ++i) SendMessageW(l, LB_ADDSTRING, 0, LPARAM(i + 1));
  platform::window::PumpPending();
  drawn.clear();
  // The owner empties the list while the first row is being drawn. The paint loop must notice that
  // the rows it still meant to draw are gone.
  resetWhileDrawing = true;
  InvalidateRect(l, nullptr, TRUE);
  UpdateWindow(l);
  EXPECT_EQ(drawn.size(), 1u);  // the rows that were gone were not drawn
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, TopIndexAndHitTesting) {
  answerHeight = 10;
  HWND l = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, {10, 10, 110, 110});
  Fill(l, 70000);
  EXPECT_EQ(SendMessageW(l, LB_SETTOPINDEX, 80000, 0), LB_ERR);
  SendMessageW(l, LB_SETTOPINDEX, 69999, 0);
  // The window holds ten rows, so the top row can be at most 70000 - 10.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 69990);  // the last page stays full
  SendMessageW(l, LB_SETCURSEL, 5, 0);                      // scrolls it into view
  // Row 5 was above the view and becomes the top row. Row 30 then comes from below and becomes the
  // last visible row, which puts the top at 30 - 9 = 21.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 5);
  SendMessageW(l, LB_SETCURSEL, 30, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 21);
  RECT r{};
  EXPECT_EQ(SendMessageW(l, LB_GETITEMRECT, 25, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
  // With row 21 on top, row 25 starts at 4 x 10.
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMRECT, 70000, reinterpret_cast<LPARAM>(&r)), LB_ERR);

  // A top row beyond 65535, so an index squeezed into 16 bits would show.
  SendMessageW(l, LB_SETTOPINDEX, 66000, 0);
  struct Hit {
    POINT pt;
    int row;
    bool outside;
  };
  // Points above or below the rows are drawn to the nearest visible row and marked as outside. At
  // x = 150 the point is past the width of 100, but its row still follows from y.
  const Hit hits[] = {{{5, 5}, 66000, false}, {{5, 95}, 66009, false}, {{5, -3}, 66000, true},
                      {{5, 130}, 66009, true}, {{150, 15}, 66001, true}};
  for (const Hit& h : hits) {
    bool outside = false;
    EXPECT_EQ(platform::controls::ListBoxItemFromPoint(l, h.pt, &outside), h.row) << h.pt.y;
    EXPECT_EQ(outside, h.outside) << h.pt.y;
  }
  // The message keeps the original's 16 bits; CListBox gives the whole index.
  const LRESULT m = SendMessageW(l, LB_ITEMFROMPOINT, 0, MakePointLParam(5, 5));
  // The low word of 66000 is 464. The high word says whether the point was outside, and 0 means
  // inside.
  EXPECT_EQ(LOWORD(m), WORD(66000));
  EXPECT_EQ(HIWORD(m), 0);
  CListBox wrap;
  wrap.Attach(l);
  // Starts as TRUE, so the call has to clear it for the check to pass.
  BOOL outside = TRUE;
  EXPECT_EQ(wrap.ItemFromPoint(CPoint(5, 15), outside), 66001u);
  EXPECT_FALSE(outside);
  // Detaching keeps the wrapper's destructor from destroying a window it did not create.
  wrap.Detach();
  bool out = false;
  // A window of another kind gives row -1 and counts as outside, so the caller need not check the
  // class first.
  EXPECT_EQ(platform::controls::ListBoxItemFromPoint(parent, POINT{1, 1}, &out), -1);  // not a list
  EXPECT_TRUE(out);
}

TEST_F(ListBoxTest, MouseSelectsAndNotifies) {
  HWND quiet = Make(LBS_NOINTEGRALHEIGHT, {220, 10, 380, 110}, 8);
  Fill(quiet, 10);
  headless->Click(Screen(quiet, 5, 2));
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Heard(LBN_SELCHANGE), 0);  // no LBS_NOTIFY
  // A click gives the list the focus even when it has no LBS_NOTIFY style.
  EXPECT_EQ(GetFocus(), quiet);

  HWND l = Make(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
  Fill(l, 50);
  // The row height depends on the font, so the points below are worked out from it. One pixel into
  // a row is enough to hit it.
  const int h = int(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  headless->MouseDown(Screen(l, 5, h * 2 + 1));
  EXPECT_EQ(GetCapture(), l);
  headless->MouseMove(Screen(l, 5, h * 3 + 1));  // dragging moves the selection
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 3);
  // The pointer is far below the window, and the capture still brings the move to the list. One
  // move scrolls one row, so the top goes from 0 to 1.
  headless->MouseMove(Screen(l, 5, 500));  // below: one more row comes into view
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 1);
  headless->MouseUp(Screen(l, 5, 500));
  EXPECT_EQ(GetCapture(), nullptr);
  // The whole drag gives one notification on release, however many rows it passed.
  EXPECT_EQ(Heard(LBN_SELCHANGE), 1);
  // Read back instead of assumed, since the last visible row depends on the row height. The top
  // row is 1, so this row now lies at (sel - 1) x h.
  const int sel = int(SendMessageW(l, LB_GETCURSEL, 0, 0));
  headless->Click(Screen(l, 5, (sel - 1) * h + 1));
  headless->Click(Screen(l, 5, (sel - 1) * h + 1));
  EXPECT_EQ(Heard(LBN_DBLCLK), 1);
  EXPECT_EQ(Heard(LBN_SETFOCUS), 2);  // quiet, then l
  // The wheel reaches the focus window and scrolls three rows a notch.
  SendMessageW(l, LB_SETTOPINDEX, 10, 0);
  // A full notch downwards moves the top from 10 to 13.
  headless->Wheel(Screen(l, 5, 5), -WHEEL_DELTA);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 13);
  // Two turns of 40 make 80, short of the 120 of a notch, and must not scroll. The third completes
  // it and goes back three rows, so the parts have to be added up.
  headless->Wheel(Screen(l, 5, 5), 40);
  headless->Wheel(Screen(l, 5, 5), 40);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 13);
  headless->Wheel(Screen(l, 5, 5), 40);
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 10);
}

TEST_F(ListBoxTest, KeysMoveTheSelection) {
  HWND l = Make(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
  Fill(l, 40);
  // Whole rows only, rounded down, as the page keys count them.
  const int page = int(100 / SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  SetFocus(l);
  struct Key {
    UINT vk;
    int sel;
  };
  // The first Down finds no selection and picks row 0. Up at row 0 stays there, and Page Down from
  // 0 goes to the last row that fits the page.
  const Key keys[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_UP, 0}, {VK_UP, 0}, {VK_END, 39},
                      {VK_HOME, 0}, {VK_NEXT, page - 1}, {VK_PRIOR, 0}};
  for (const Key& k : keys) {
    headless->KeyPress(k.vk);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), k.sel) << k.vk;
  }
  headless->Type(u"r");
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);  // the next row beginning with it
  // Eight keys and one letter were pressed, but the Up at row 0 changed nothing and was not told.
  EXPECT_EQ(Heard(LBN_SELCHANGE), 8);
}

TEST_F(ListBoxTest, NoActivatePopupKeepsTheFocus) {
  // Another list box stands in here as the control that has the focus before the popup opens.
  HWND edit = Make(0, {10, 200, 100, 220}, 9);
  SetFocus(edit);
  HWND pop = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, u"", WS_POPUP | WS_BORDER,
                             300, 300, 120, 100, parent, nullptr, nullptr, nullptr);
  // The call shows the popup without SWP_NOACTIVATE, so it is the window's WS_EX_NOACTIVATE style
  // that must keep the parent active.
  SetWindowPos(pop, HWND_TOPMOST, 300, 300, 120, 100, SWP_SHOWWINDOW);
  HWND l = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 0, 0, 100, 90, pop,
                           reinterpret_cast<HMENU>(101), nullptr, nullptr);
  Fill(l, 5);
  EXPECT_EQ(GetActiveWindow(), parent);
  headless->Click(Screen(l, 5, 2));
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 0);
  // The click selects a row but, unlike a click in an ordinary window, leaves the focus where it
  // was.
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetActiveWindow(), parent);
}

TEST_F(ListBoxTest, WholeRowsWithoutNoIntegralHeight) {
  HWND l = Make(0, {10, 10, 110, 110});
  const int h = int(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  RECT c{};
  GetClientRect(l, &c);
  EXPECT_EQ(c.bottom % h, 0);
  // The list may give up less than one row of the 100 pixels it was asked for.
  EXPECT_GT(c.bottom, 100 - h);
  // The rounding has to apply to later resizing as well: three rows and 5 pixels come out as three
  // rows.
  MoveWindow(l, 10, 10, 100, 3 * h + 5, TRUE);
  GetClientRect(l, &c);
  EXPECT_EQ(c.bottom, 3 * h);
}

TEST_F(ListBoxTest, ScrollBarFollowsTheRows) {
  HWND l = Make(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, {10, 10, 210, 110});
  const int h = int(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  Fill(l, 2);
  // The list takes the style bit away by itself while the rows fit, so the bit says whether the
  // bar is shown now, not whether it was asked for.
  EXPECT_FALSE(GetWindowLongW(l, GWL_STYLE) & WS_VSCROLL);  // everything fits: no bar
  Fill(l, 48);
  EXPECT_TRUE(GetWindowLongW(l, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  // The range ends at the last row's index, 50 - 1, and the page is the number of whole rows.
  EXPECT_EQ(si.nMax, 49);
  EXPECT_EQ(int(si.nPage), 100 / h);
  SendMessageW(l, LB_SETTOPINDEX, 7, 0);
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 7);
  // The frame bar's arrow scrolls the list.
  RECT wr{};
  GetWindowRect(l, &wr);
  // Four pixels in from the lower right corner lies on the bar's down arrow. Holding it scrolls
  // one row, and the bar's own position has to follow.
  HoldLeft(POINT{wr.right - 4, wr.bottom - 4});
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 8);
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 8);
  SendMessageW(l, WM_VSCROLL, SB_BOTTOM, 0);
  // The bottom is the last full page, not the last row on top.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 50 - 100 / h);
  SendMessageW(l, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(GetWindowLongW(l, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, ThumbReachesRowsPastSixteenBits) {
  HWND l = Make(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, {10, 10, 210, 110});
  SendMessageW(l, LB_INITSTORAGE, 100000, 0);
  Fill(l, 100000);
  const int page = int(100 / SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  RECT wr{};
  GetWindowRect(l, &wr);
  // With the list at row 0 the thumb lies right under the upper arrow, so the arrow's height and 3
  // pixels more are inside it.
  const POINT thumb{wr.right - 8, wr.top + GetSystemMetrics(SM_CYVSCROLL) + 3};
  // The two steps run while the button is held. The first drags the thumb 40 pixels down and the
  // second goes 50 past the lower edge, which has to stop at the end of the range.
  HoldLeft(thumb, {[&] { platform::window::InputMouseMove(POINT{thumb.x, thumb.y + 40}); },
                   [&] { platform::window::InputMouseMove(POINT{thumb.x, wr.bottom + 50}); }});
  // The message's 16 bits would wrap; the list reads the whole position.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 100000 - page);
  // The bar and the list must agree on the full position, which is far above 65535.
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 100000 - page);
}

// CListBox in a CWnd parent: the parent's owner-draw messages come back to the list object.
class RecordingList : public CListBox {
 public:
  // Notes the proposed height and leaves it as it is, so the list goes on with the default.
  void MeasureItem(LPMEASUREITEMSTRUCT mi) override { measured = int(mi->itemHeight); }
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawnRows.push_back(int(d->itemID)); }
  // Adds up the data of rows that go. The object has to outlive its window to hear of them.
  void DeleteItem(LPDELETEITEMSTRUCT d) override { freed += d->itemData; }
  int measured = 0;
  std::vector<int> drawnRows;
  ULONG_PTR freed = 0;
};

TEST_F(ListBoxTest, WrapperGetsReflectedOwnerDraw) {
  CWnd host;
  // A CWnd parent is needed here, because it is what hands the owner-draw messages back to the
  // list object.
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  RecordingList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 200, 100), &host, 101));
  EXPECT_EQ(list.measured, platform::controls::DefaultItemHeight());
  // The small numbers are not addresses. Without LBS_HASSTRINGS the list stores the pointer value
  // as data and does not read through it.
  list.AddString(reinterpret_cast<LPCWSTR>(std::uintptr_t(3)));
  list.AddString(reinterpret_cast<LPCWSTR>(std::uintptr_t(4)));
  EXPECT_EQ(list.GetItemData(1), 4u);
  platform::window::PumpPending();
  // The first paint draws both rows once and in order.
  EXPECT_EQ(list.drawnRows, (std::vector<int>{0, 1}));
  // Destroying the window here, before the check, makes it report both rows: 3 + 4 = 7.
  list.DestroyWindow();
  EXPECT_EQ(list.freed, 7u);
  host.DestroyWindow();
}

}  // namespace
