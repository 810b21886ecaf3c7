// The tab control: items, selection and its notifications (refusable, and
// reflected to a class-library control), item rectangles, the fixed-width,
// focus-never and flat-button styles, the scroll arrows on overflow, and
// its own look.
#include "platform/controls/tab/tab.h"

#include "platform/controls/updown/updown.h"
#include "platform/mfc/mfc.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
using platform::mfc::MessageMap;

namespace {

class TabTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    Handlers()[parent] = [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_NOTIFY) return std::nullopt;
      auto* nm = reinterpret_cast<NMHDR*>(l);
      codes.push_back(nm->code);
      if (nm->code == TCN_SELCHANGING) return refuse ? 1 : 0;
      return 0;
    };
  }
  HWND Make(DWORD style = TCS_FIXEDWIDTH, RECT r = {10, 10, 310, 210}) {
    return CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(std::uintptr_t(9)), nullptr, nullptr);
  }
  static int Insert(HWND t, int at, LPCWSTR text) {
    TCITEMW ti{};
    ti.mask = TCIF_TEXT | TCIF_PARAM;
    ti.pszText = const_cast<LPWSTR>(text);
    ti.lParam = 100 + at;
    return int(SendMessageW(t, TCM_INSERTITEMW, WPARAM(at), LPARAM(&ti)));
  }
  static RECT ItemRect(HWND t, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(t, TCM_GETITEMRECT, WPARAM(i), LPARAM(&r)));
    return r;
  }
  static int Cur(HWND t) { return int(SendMessageW(t, TCM_GETCURSEL, 0, 0)); }
  POINT Screen(HWND h, POINT p) {
    ClientToScreen(h, &p);
    return p;
  }
  POINT Centre(HWND t, int i) {
    RECT r = ItemRect(t, i);
    return Screen(t, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The scroll arrows: the first child of class "msctls_updown32", found the
  // way the tab widget finds it (a 16-character class name buffer).
  static HWND Arrows(HWND t) {
    for (HWND c = GetWindow(t, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      WCHAR name[16] = {};
      GetClassNameW(c, name, 16);
      if (CString(name) == CString(UPDOWN_CLASSW)) return c;
    }
    return nullptr;
  }
  // The first-visible index the tab widget computes from the item rectangles.
  static int FirstVisible(HWND t) {
    const int n = int(SendMessageW(t, TCM_GETITEMCOUNT, 0, 0));
    int taken = 0, lastLeft = 100000, lastBottom = 0;
    for (int i = 0; i + 1 < n; ++i) {
      RECT r = ItemRect(t, i);
      if (r.left > 0 && r.left <= lastLeft && r.bottom > lastBottom) {
        taken = i;
        lastLeft = r.left;
        lastBottom = r.bottom;
      }
    }
    return taken;
  }
  COLORREF Pixel(HWND h, int x, int y) {
    platform::window::PumpPending();
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
  HWND parent = nullptr;
  std::vector<UINT> codes;
  bool refuse = false;
};

TEST_F(TabTest, ItemsSelectionAndRectangles) {
  HWND t = Make();
  EXPECT_EQ(Cur(t), -1);
  EXPECT_EQ(Insert(t, 0, u"One"), 0);
  EXPECT_EQ(Cur(t), 0);  // the first tab is selected
  EXPECT_EQ(Insert(t, 1, u"Two"), 1);
  EXPECT_EQ(Insert(t, 99, u"A much longer third"), 2);  // past the end: appended
  EXPECT_EQ(Insert(t, -1, u"x"), -1);
  EXPECT_EQ(SendMessageW(t, TCM_GETITEMCOUNT, 0, 0), 3);
  // Fixed width: one width for all, side by side in one row, starting right of 0.
  RECT r0 = ItemRect(t, 0), r1 = ItemRect(t, 1), r2 = ItemRect(t, 2);
  EXPECT_GT(r0.left, 0);
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_EQ(r1.right, r2.left);
  EXPECT_EQ(r0.right - r0.left, r2.right - r2.left);
  EXPECT_EQ(r0.top, r2.top);
  EXPECT_GT(r0.bottom - r0.top, 10);
  RECT bad;
  EXPECT_FALSE(SendMessageW(t, TCM_GETITEMRECT, 3, LPARAM(&bad)));
  // Text comes back cut to the caller's buffer; the parameter too.
  WCHAR buf[5] = {};
  TCITEMW ti{};
  ti.mask = TCIF_TEXT | TCIF_PARAM;
  ti.pszText = buf;
  ti.cchTextMax = 5;
  ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 2, LPARAM(&ti)));
  EXPECT_EQ(CString(buf), CString(u"A mu"));
  EXPECT_EQ(ti.lParam, 199);  // inserted at 99
  // Inserting before the selection moves it along; SETCURSEL answers the old one, silently.
  Insert(t, 0, u"Zero");
  EXPECT_EQ(Cur(t), 1);
  codes.clear();
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 3, 0), 1);
  EXPECT_EQ(Cur(t), 3);
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 4, 0), -1);
  EXPECT_EQ(Cur(t), 3);
  EXPECT_TRUE(codes.empty());
  // Deleting the selected tab leaves none selected.
  EXPECT_TRUE(SendMessageW(t, TCM_DELETEITEM, 3, 0));
  EXPECT_EQ(Cur(t), -1);
  // Without TCS_FIXEDWIDTH the width follows the text; TCM_SETITEMSIZE fixes it.
  HWND v = Make(0);
  Insert(v, 0, u"i");
  Insert(v, 1, u"WWWWWWWW");
  EXPECT_LT(ItemRect(v, 0).right - ItemRect(v, 0).left, ItemRect(v, 1).right - ItemRect(v, 1).left);
  HWND f = Make();
  SendMessageW(f, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 24));
  Insert(f, 0, u"a");
  EXPECT_EQ(ItemRect(f, 0).right - ItemRect(f, 0).left, 70);
  EXPECT_EQ(ItemRect(f, 0).bottom - ItemRect(f, 0).top, 24);
  // The display area and back.
  RECT area{0, 0, 300, 200}, round = area;
  SendMessageW(t, TCM_ADJUSTRECT, FALSE, LPARAM(&round));
  EXPECT_GE(round.top, ItemRect(t, 0).bottom);
  SendMessageW(t, TCM_ADJUSTRECT, TRUE, LPARAM(&round));
  EXPECT_TRUE(EqualRect(&round, &area));
  // Extended styles, with and without a mask.
  EXPECT_EQ(SendMessageW(t, TCM_SETEXTENDEDSTYLE, 0, TCS_EX_FLATSEPARATORS), 0);
  SendMessageW(t, TCM_SETEXTENDEDSTYLE, TCS_EX_REGISTERDROP, TCS_EX_REGISTERDROP);
  EXPECT_EQ(SendMessageW(t, TCM_GETEXTENDEDSTYLE, 0, 0), LRESULT(TCS_EX_FLATSEPARATORS | TCS_EX_REGISTERDROP));
}

TEST_F(TabTest, ClicksAndKeysChangeTheSelectionUnlessRefused) {
  HWND t = Make();
  for (int i = 0; i < 3; ++i) Insert(t, i, u"Tab");
  headless->Click(Centre(t, 1));
  EXPECT_EQ(Cur(t), 1);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
  EXPECT_EQ(GetFocus(), t);  // without TCS_FOCUSNEVER a click takes the focus
  codes.clear();
  headless->Click(Centre(t, 1));  // the selected one: nothing changes
  EXPECT_EQ(codes, (std::vector<UINT>{NM_CLICK}));
  refuse = true;
  headless->Click(Centre(t, 2));
  EXPECT_EQ(Cur(t), 1);
  refuse = false;
  codes.clear();
  headless->KeyPress(VK_RIGHT);
  EXPECT_EQ(Cur(t), 2);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));
  headless->KeyPress(VK_HOME);
  EXPECT_EQ(Cur(t), 0);

  // The widget's style: focus never, fixed width, flat buttons.
  HWND n = Make(TCS_FOCUSNEVER | TCS_FIXEDWIDTH | TCS_FLATBUTTONS, {10, 220, 310, 290});
  Insert(n, 0, u"a");
  Insert(n, 1, u"b");
  SetFocus(parent);
  headless->Click(Centre(n, 1));
  EXPECT_EQ(Cur(n), 1);
  EXPECT_EQ(GetFocus(), parent);
}

class CReflectingTabs : public CTabCtrl {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnSelChange(NMHDR*, LRESULT* r) {
    changes.push_back(GetCurSel());
    *r = 0;
  }
  BOOL OnSelChanging(NMHDR*, LRESULT* r) {
    *r = GetCurSel() == 0 && veto ? 1 : 0;
    return TRUE;
  }
  std::vector<int> changes;
  bool veto = false;
};
const MessageMap& CReflectingTabs::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CTabCtrl::GetThisMessageMap, {
      NotifyReflect(TCN_SELCHANGE, &CReflectingTabs::OnSelChange),
      NotifyReflectEx(TCN_SELCHANGING, &CReflectingTabs::OnSelChanging),
  });
  return map;
}

TEST_F(TabTest, SelectionNotificationsAreReflectedToTheControl) {
  CWnd page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, u"page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CReflectingTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_FIXEDWIDTH | TCS_FLATBUTTONS, CRect(0, 0, 300, 200),
                          &page, 1001));
  EXPECT_EQ(tabs.InsertItem(0, u"First"), 0);
  tabs.InsertItem(1, u"Second");
  tabs.SetExtendedStyle(TCS_EX_FLATSEPARATORS);
  CRect r;
  tabs.GetItemRect(1, &r);
  headless->Click(Screen(tabs, r.CenterPoint()));
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(tabs.changes, (std::vector<int>{1}));
  tabs.SetCurSel(0);
  tabs.veto = true;
  headless->Click(Screen(tabs, r.CenterPoint()));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(tabs.changes, (std::vector<int>{1}));
  tabs.DestroyWindow();
  page.DestroyWindow();
}

TEST_F(TabTest, OverflowingTabsGetScrollArrows) {
  HWND t = Make(TCS_FIXEDWIDTH, {10, 10, 210, 110});
  SendMessageW(t, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
  Insert(t, 0, u"a");
  Insert(t, 1, u"b");
  EXPECT_EQ(Arrows(t), nullptr);  // two tabs fit
  for (int i = 2; i < 6; ++i) Insert(t, i, u"more");
  HWND a = Arrows(t);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(GetDlgCtrlID(a), platform::controls::kTabScrollArrowsId);
  RECT ar, tr;
  GetWindowRect(a, &ar);
  GetWindowRect(t, &tr);
  EXPECT_EQ(ar.right, tr.right);  // at the right end of the row
  EXPECT_LT(ar.top, tr.top + ItemRect(t, 0).bottom);
  EXPECT_EQ(FirstVisible(t), 0);

  // The right arrow scrolls by one tab.
  headless->Click(POINT{ar.right - 3, (ar.top + ar.bottom) / 2});
  EXPECT_EQ(ItemRect(t, 1).left, 2);
  EXPECT_LT(ItemRect(t, 0).left, 0);
  EXPECT_EQ(FirstVisible(t), 1);
  // It stops where the last tab is shown whole.
  for (int i = 0; i < 10; ++i) headless->Click(POINT{ar.right - 3, (ar.top + ar.bottom) / 2});
  EXPECT_LE(ItemRect(t, 5).right, ar.left - tr.left);
  EXPECT_GT(ItemRect(t, 4).left, 0);
  const int last = FirstVisible(t);
  headless->Click(POINT{ar.left + 3, (ar.top + ar.bottom) / 2});
  EXPECT_EQ(FirstVisible(t), last - 1);
  // Made wide enough, the arrows go (hidden, so a subclass of them stays) and the row goes back.
  MoveWindow(t, 10, 10, 390, 100, TRUE);
  EXPECT_EQ(Arrows(t), a);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_EQ(ItemRect(t, 0).left, 2);
}

TEST_F(TabTest, OwnLookWhenNotSkinned) {
  HWND t = Make(TCS_FIXEDWIDTH, {10, 10, 310, 110});
  SendMessageW(t, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
  Insert(t, 0, u"One");
  Insert(t, 1, u"Two");
  UpdateWindow(parent);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  RECT r0 = ItemRect(t, 0), r1 = ItemRect(t, 1);
  // The selected tab stands 2 pixels above the others; the others start at their own top.
  EXPECT_NE(Pixel(t, (r0.left + r0.right) / 2, r0.top - 2), face);
  EXPECT_EQ(Pixel(t, (r1.left + r1.right) / 2, r1.top - 2), face);
  EXPECT_NE(Pixel(t, (r1.left + r1.right) / 2, r1.top), face);
  // The body's frame shows below the unselected tab, not below the selected one.
  EXPECT_NE(Pixel(t, (r1.left + r1.right) / 2, r1.bottom + 1), face);
  EXPECT_EQ(Pixel(t, (r0.left + r0.right) / 2, r0.bottom + 1), face);
  // Some text is drawn inside each tab.
  int ink = 0;
  for (int x = r1.left + 4; x < r1.right - 4; ++x)
    for (int y = r1.top + 3; y < r1.bottom - 3; ++y) ink += Pixel(t, x, y) != face;
  EXPECT_GT(ink, 5);

  // Flat buttons: no edges on unselected buttons, separators between them.
  HWND b = Make(TCS_BUTTONS | TCS_FLATBUTTONS | TCS_FIXEDWIDTH, {10, 150, 310, 190});
  SendMessageW(b, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
  Insert(b, 0, u"");
  Insert(b, 1, u"");
  Insert(b, 2, u"");
  auto gap = [&] {
    int marks = 0;
    RECT q = ItemRect(b, 1);
    for (int x = q.right; x < ItemRect(b, 2).left; ++x) marks += Pixel(b, x, (q.top + q.bottom) / 2) != face;
    return marks;
  };
  UpdateWindow(parent);
  RECT q = ItemRect(b, 1);
  EXPECT_EQ(Pixel(b, q.left, q.top), face);
  EXPECT_EQ(gap(), 0);
  SendMessageW(b, TCM_SETEXTENDEDSTYLE, 0, TCS_EX_FLATSEPARATORS);
  EXPECT_GT(gap(), 0);
}

// The tab widget finds the scroll arrows by class name and subclasses them
// with a class-library spin button; their UDN_DELTAPOS (the real ones, and a
// synthetic one sent to the tab control) is reflected to that object.
class CArrows : public CSpinButtonCtrl {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnDeltaPos(NMHDR* hdr, LRESULT* r) {
    heard.push_back(reinterpret_cast<NMUPDOWN*>(hdr)->iPos);
    *r = 0;
  }
  std::vector<int> heard;
};
const MessageMap& CArrows::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CSpinButtonCtrl::GetThisMessageMap, {NotifyReflect(UDN_DELTAPOS, &CArrows::OnDeltaPos)});
  return map;
}

TEST_F(TabTest, ScrollArrowsTakeASubclassAndHearReflectedNotifications) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_FIXEDWIDTH, CRect(0, 0, 150, 100), &host, 1001));
  tabs.SetItemSize(CSize(60, 20));
  for (int i = 0; i < 4; ++i) tabs.InsertItem(i, u"Page");
  CArrows arrows;
  HWND a = Arrows(tabs);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(arrows.SubclassWindow(a));
  RECT ar;
  GetWindowRect(a, &ar);
  headless->Click(POINT{ar.right - 3, (ar.top + ar.bottom) / 2});
  EXPECT_EQ(arrows.heard, (std::vector<int>{0}));
  EXPECT_EQ(FirstVisible(tabs), 1);  // the step went through to the tab control
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = a;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(a));
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = FirstVisible(tabs);
  tabs.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(arrows.heard, (std::vector<int>{0, 1}));
  tabs.DestroyWindow();  // takes the subclassed arrows with it
  EXPECT_EQ(arrows.m_hWnd, nullptr);
  host.DestroyWindow();
}

}  // namespace
