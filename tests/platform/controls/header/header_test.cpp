// The header control: items and their order, long texts, rectangles, hit
// tests with the opened divider of a hidden item, tracking that the parent
// may refuse, clicks, layout from the font, image lists, redraw, leave
// tracking, and CHeaderCtrl's reflected notifications.
#include "platform/controls/header/header.h"

#include <string>

#include "platform/mfc/mfc.h"
#include "platform/paint/gdi.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// One WM_NOTIFY boiled down to plain values. The handler copies them out while the message is
// being answered, since the structures behind the notification belong to its sender.
struct Note {
  UINT code;
  int item;
  int width;  // pitem's width when it has one, else -1
};

// Tests drive a header by messages or by the headless pointer, and what it tells its parent lands
// in notes in order of arrival. A test that counts notifications must clear notes after its own
// setup, because setting an item notifies too.
class HeaderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 400, 200});
    // std::nullopt means this handler gives no answer of its own. Only WM_NOTIFY is recorded and
    // answered here.
    Handlers()[parent] = [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_NOTIFY) return std::nullopt;
      auto* nm = reinterpret_cast<NMHEADERW*>(l);
      // cxy counts only when pitem is present and its mask names HDI_WIDTH. Using -1 otherwise
      // keeps a missing width apart from a real width of 0, which a hidden item has.
      notes.push_back({nm->hdr.code, nm->iItem, nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1});
      // TRUE in answer to HDN_BEGINTRACKW forbids the drag. The flag is read at the moment of the
      // notification, so a test may flip it between two presses.
      if (nm->hdr.code == HDN_BEGINTRACKW) return refuseTrack ? TRUE : FALSE;
      return FALSE;
    };
  }
  // The header's client area is 300 x 20. The default widths put the right edges of the items at
  // 50, 110 and 180, and the coordinates in the tests rely on these numbers.
  HWND Make(DWORD style = HDS_BUTTONS, std::initializer_list<int> widths = {50, 60, 70}) {
    HWND h = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, 20, parent,
                             reinterpret_cast<HMENU>(std::uintptr_t(7)), nullptr, nullptr);
    int i = 0;
    for (int w : widths) Insert(h, i++, w, u"col");
    // Drops whatever creation and the inserts have announced, so a test starts counting from zero.
    // It also wipes the notes of a header made earlier in the same test.
    notes.clear();
    return h;
  }
  // Returns the new item's index, or -1 when the header refuses the position. The cast is needed
  // because HDITEMW uses one non-const text pointer for both reading and writing.
  static int Insert(HWND h, int at, int width, const char16_t* text) {
    HDITEMW it{};
    it.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    it.cxy = width;
    it.pszText = const_cast<char16_t*>(text);
    it.fmt = HDF_STRING | HDF_LEFT;
    return int(SendMessageW(h, HDM_INSERTITEMW, WPARAM(at), reinterpret_cast<LPARAM>(&it)));
  }
  // The structure starts zeroed, so a refused index that writes nothing reads as width 0, just
  // like a hidden item. Pass an index that exists.
  static int Width(HWND h, int i) {
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    SendMessageW(h, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return it.cxy;
  }
  // Goes through HDM_SETITEMW, the message that also raises the item-changing and item-changed
  // notifications, so calls made as setup belong before notes.clear().
  static void SetWidth(HWND h, int i, int w) {
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    it.cxy = w;
    SendMessageW(h, HDM_SETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
  }
  // The headless pointer works in screen coordinates while the tests think in client ones. With
  // the parent at 0,0 and the header at 10,10, client point 49,5 becomes 59,15.
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  int Count(UINT code) const {
    int n = 0;
    for (auto& x : notes) n += x.code == code;
    return n;
  }
  HWND parent = nullptr;
  std::vector<Note> notes;
  bool refuseTrack = false;
};

TEST_F(HeaderTest, ItemsOrderAndRectangles) {
  HWND h = Make();
  EXPECT_EQ(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Insert(h, 99, 40, u"last"), 3);  // past the end: appended
  // A negative position is refused rather than taken as the end. The count stays 4, which the
  // four-entry order array below depends on.
  EXPECT_EQ(Insert(h, -1, 40, u"bad"), -1);
  RECT r{};
  EXPECT_TRUE(SendMessageW(h, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
  // Item 2 starts after the first two widths, 50 + 60 = 110, and ends at 110 + 70 = 180.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.right, 180);
  EXPECT_EQ(r.bottom, 20);
  // Reorder: 2, 0, 1, 3.
  int order[] = {2, 0, 1, 3};
  EXPECT_TRUE(SendMessageW(h, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(order)));
  // The array lists item indexes by position, so position 0 now holds item 2. Position 4 equals
  // the count and is out of range.
  EXPECT_EQ(SendMessageW(h, HDM_ORDERTOINDEX, 0, 0), 2);
  EXPECT_EQ(SendMessageW(h, HDM_ORDERTOINDEX, 4, 0), -1);
  SendMessageW(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  // Item 0 now stands behind item 2 alone, so its left edge is that item's width of 70. Its index
  // has not changed, only its place.
  EXPECT_EQ(r.left, 70);
  HDITEMW it{};
  it.mask = HDI_ORDER;
  SendMessageW(h, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.iOrder, 2);
  // The length is right but item 0 appears twice and item 3 is missing, so the array is no
  // permutation and must be refused as a whole.
  int bad[] = {0, 0, 1, 2};
  EXPECT_FALSE(SendMessageW(h, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(bad)));
  // Deleting keeps the order of the rest.
  EXPECT_TRUE(SendMessageW(h, HDM_DELETEITEM, 0, 0));
  // With item 0 gone the order 2, 0, 1, 3 becomes 2, 1, 3. The indexes above the deleted one then
  // drop by one, which gives 1, 0, 2.
  int now[3] = {};
  EXPECT_TRUE(SendMessageW(h, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(now)));
  EXPECT_EQ(now[0], 1);  // the former 2
  EXPECT_EQ(now[1], 0);
  EXPECT_EQ(now[2], 2);
  // Three items are left, so index 3 is now the first one past the end.
  EXPECT_FALSE(SendMessageW(h, HDM_DELETEITEM, 3, 0));
  EXPECT_FALSE(SendMessageW(h, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)));
}

TEST_F(HeaderTest, TextOfAnyLengthFormatBitmapAndImage) {
  HWND h = Make();
  const std::u16string longText(300, u'x');
  HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  HDITEMW it{};
  it.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE | HDI_LPARAM;
  it.pszText = const_cast<char16_t*>(longText.c_str());
  it.fmt = HDF_CENTER | HDF_STRING | HDF_BITMAP;
  it.hbm = bmp;
  it.iImage = 2;
  // The value needs more than 32 bits, so an item that kept only the low half would hand back
  // 0x34567890.
  it.lParam = LPARAM(0x1234567890);
  EXPECT_TRUE(SendMessageW(h, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it)));
  // The buffer is filled with question marks instead of zeros, so the terminator that ends the
  // comparison below has to be written by the control.
  std::u16string buf(400, u'?');
  HDITEMW out{};
  out.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE | HDI_LPARAM;
  out.pszText = buf.data();
  out.cchTextMax = 400;
  EXPECT_TRUE(SendMessageW(h, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&out)));
  EXPECT_EQ(std::u16string(out.pszText), longText);
  EXPECT_EQ(out.fmt, HDF_CENTER | HDF_STRING | HDF_BITMAP);
  EXPECT_EQ(out.hbm, bmp);
  EXPECT_EQ(out.iImage, 2);
  EXPECT_EQ(out.lParam, LPARAM(0x1234567890));
  // A short buffer gets a terminated prefix.
  char16_t small[80];
  out.mask = HDI_TEXT;
  out.pszText = small;
  out.cchTextMax = 80;
  SendMessageW(h, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&out));
  // Eighty units hold 79 characters and the terminator.
  EXPECT_EQ(std::u16string(small), longText.substr(0, 79));
  // Changes are announced, and the parent may refuse them.
  EXPECT_EQ(Count(HDN_ITEMCHANGINGW), 1);
  // One set message with five mask bits gives a single changing and changed pair, and the two
  // reads since then add none.
  EXPECT_EQ(Count(HDN_ITEMCHANGEDW), 1);
  // The pump has to come before the bitmap is deleted, because the item still refers to that
  // handle when it paints.
  platform::window::PumpPending();  // paints the bitmap and the long text without fault
  DeleteObject(bmp);

  HIMAGELIST il = ImageList_Create(16, 24, ILC_COLOR24, 1, 1);
  // The message returns the previous image list, and there was none.
  EXPECT_EQ(SendMessageW(h, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il)), 0);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(h, HDM_GETIMAGELIST, 0, 0)), il);
  RECT area{0, 0, 300, 200};
  WINDOWPOS wp{};
  // The layout structure carries two pointers. The header reads the free area through the first,
  // fills the window position through the second, and moves the top of the area down by the height
  // it takes.
  HDLAYOUT lay{&area, &wp};
  EXPECT_TRUE(SendMessageW(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay)));
  // The images are 24 high, so 28 allows for at least four more pixels.
  EXPECT_GE(wp.cy, 28);  // the image's height and a margin
  EXPECT_EQ(area.top, wp.cy);
  // The test destroys the list itself, so the header has to let go of it first.
  SendMessageW(h, HDM_SETIMAGELIST, 0, 0);
  ImageList_Destroy(il);
}

TEST_F(HeaderTest, PaintsTheImageOfAnImageItem) {
  HWND h = Make(HDS_BUTTONS, {60, 60});
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24, 2, 1);
  HBITMAP strip = CreateBitmap(16, 8, 1, 32, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  platform::paint::FillSolidRect(mem, RECT{0, 0, 8, 8}, RGB(255, 0, 0));
  platform::paint::FillSolidRect(mem, RECT{8, 0, 16, 8}, RGB(0, 0, 255));
  // The strip must leave the memory DC before the DC is deleted and before the image list reads
  // the bitmap.
  SelectObject(mem, old);
  DeleteDC(mem);
  ImageList_Add(il, strip, nullptr);
  SendMessageW(h, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
  HDITEMW it{};
  it.mask = HDI_FORMAT | HDI_IMAGE;
  // HDF_IMAGE is what makes the header draw iImage. Item 0 keeps the format from Insert, which
  // lacks the flag, so no red may show there.
  it.fmt = HDF_STRING | HDF_IMAGE;
  it.iImage = 1;
  SendMessageW(h, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it));
  platform::window::PumpPending();
  HDC dc = GetDC(h);
  // Item 1 starts at 60, the margin takes 6, and 3 more pixels land inside the 8-pixel image.
  // Image 1 is the blue half of the strip.
  EXPECT_EQ(GetPixel(dc, 60 + 6 + 3, 10), RGB(0, 0, 255));  // after the item margin
  EXPECT_NE(GetPixel(dc, 6 + 3, 10), RGB(255, 0, 0));      // item 0 shows no image
  ReleaseDC(h, dc);
  SendMessageW(h, HDM_SETIMAGELIST, 0, 0);
  ImageList_Destroy(il);
  DeleteObject(strip);
}

TEST_F(HeaderTest, LayoutFollowsTheFont) {
  HWND h = Make();
  // Measures the layout height for one font with a fresh area and position, so the calls don't
  // affect one another. A negative height asks for the character height in pixels.
  auto heightWith = [&](int fontHeight) {
    HFONT f = CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
    RECT area{0, 0, 300, 200};
    WINDOWPOS wp{};
    HDLAYOUT lay{&area, &wp};
    SendMessageW(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay));
    // The header goes back to its default font before the test deletes this one, so it isn't left
    // with a dead handle.
    SendMessageW(h, WM_SETFONT, 0, 0);
    DeleteObject(f);
    return wp.cy;
  };
  EXPECT_GT(heightWith(-30), heightWith(-12));
  SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | HDS_HIDDEN);
  // A hidden header takes no height from the area, whatever its font.
  EXPECT_EQ(heightWith(-12), 0);
}

TEST_F(HeaderTest, HitTests) {
  HWND h = Make(HDS_BUTTONS, {50, 0, 60, 70});  // item 1 hidden at x = 50
  // Coordinates are client ones and item is -1 where no item is hit. The edges lie at 50, 50, 110
  // and 180 in a client area 300 wide, so x = 250 is inside the header but past the items, while x
  // = 400 is outside it.
  struct Case {
    int x, y;
    UINT flags;
    int item;
  } cases[] = {
      {10, 5, HHT_ONHEADER, 0},
      {47, 5, HHT_ONDIVIDER, 0},   // just left of the shared edge: the visible item's divider
      {51, 5, HHT_ONDIVOPEN, 1},   // just right of it: the hidden item opens
      {60, 5, HHT_ONHEADER, 2},
      {108, 5, HHT_ONDIVIDER, 2},
      {112, 5, HHT_ONDIVIDER, 2},  // the zone reaches into the next item
      {150, 5, HHT_ONHEADER, 3},
      {178, 5, HHT_ONDIVIDER, 3},
      {250, 5, HHT_NOWHERE, -1},
      {-3, 5, HHT_TOLEFT, -1},
      {10, 25, HHT_BELOW, -1},
      {10, -1, HHT_ABOVE, -1},
      {400, 5, HHT_TORIGHT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The item starts as -2, which no case expects, so a structure the header left untouched can't
    // pass.
    HDHITTESTINFO ht{{c.x, c.y}, 0, -2};
    EXPECT_EQ(SendMessageW(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), c.item);
    EXPECT_EQ(ht.flags, c.flags);
    EXPECT_EQ(ht.iItem, c.item);
  }
}

TEST_F(HeaderTest, TrackingFollowsThePointerUnlessRefused) {
  HWND h = Make();
  // The press is one pixel left of the edge at 50, and the drag must keep that offset instead of
  // jumping the edge to the pointer.
  headless->MouseDown(Screen(h, 49, 5));
  headless->MouseMove(Screen(h, 69, 5));
  headless->MouseMove(Screen(h, 79, 5));
  headless->MouseUp(Screen(h, 79, 5));
  // The width changes by the distance moved: 50 + (79 - 49) = 80.
  EXPECT_EQ(Width(h, 0), 80);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().code, HDN_BEGINTRACKW);
  EXPECT_EQ(notes.front().width, 50);
  EXPECT_EQ(Count(HDN_TRACKW), 2);
  // The two moves set widths 70 and 80 and give one change each. Releasing the button adds no
  // third.
  EXPECT_EQ(Count(HDN_ITEMCHANGEDW), 2);
  EXPECT_EQ(notes.back().code, HDN_ENDTRACKW);
  EXPECT_EQ(notes.back().width, 80);
  EXPECT_EQ(Count(HDN_ITEMCLICKW), 0);  // a divider press is no click
  EXPECT_EQ(GetCapture(), nullptr);

  // Not below zero.
  headless->MouseDown(Screen(h, 80, 5));
  headless->MouseMove(Screen(h, 0, 5));
  headless->MouseUp(Screen(h, 0, 5));
  EXPECT_EQ(Width(h, 0), 0);

  // Refused: nothing moves, nothing more is said.
  SetWidth(h, 0, 50);
  refuseTrack = true;
  // Restoring the width has just notified the parent, and those notes must not reach the exact
  // count below.
  notes.clear();
  headless->MouseDown(Screen(h, 49, 5));
  headless->MouseMove(Screen(h, 90, 5));
  headless->MouseUp(Screen(h, 90, 5));
  EXPECT_EQ(Width(h, 0), 50);
  // A size of one rules out track, end-track, item-changed and click notes in a single check.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, HDN_BEGINTRACKW);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HeaderTest, AHiddenItemOpensFromItsDivider) {
  HWND h = Make(HDS_BUTTONS, {50, 0, 60});
  // Item 1 has no width and sits at x = 50. A press two pixels to its right takes the hidden item,
  // and moving 20 pixels opens it to 20 while item 0 stays as it was.
  headless->MouseDown(Screen(h, 52, 5));
  headless->MouseMove(Screen(h, 72, 5));
  headless->MouseUp(Screen(h, 72, 5));
  EXPECT_EQ(Width(h, 1), 20);
  EXPECT_EQ(Width(h, 0), 50);
}

TEST_F(HeaderTest, ClicksAndDoubleClicks) {
  HWND h = Make();
  headless->Click(Screen(h, 80, 5));
  ASSERT_EQ(Count(HDN_ITEMCLICKW), 1);
  EXPECT_EQ(notes.back().item, 1);
  // Released elsewhere: no click.
  headless->MouseDown(Screen(h, 80, 5));
  // The press was on item 1, which spans 50 to 110, and the release is on item 2, so the count
  // stays at the one click from before.
  headless->MouseUp(Screen(h, 150, 5));
  EXPECT_EQ(Count(HDN_ITEMCLICKW), 1);
  // Without HDS_BUTTONS the items are no buttons.
  HWND plain = Make(0);
  headless->Click(Screen(plain, 80, 5));
  EXPECT_EQ(Count(HDN_ITEMCLICKW), 0);
  // A double click on a divider is announced and changes no width.
  SendMessageW(h, WM_LBUTTONDBLCLK, 0, MAKELPARAM(49, 5));
  // The double click was sent straight to h as a message, at one pixel left of the first edge.
  EXPECT_EQ(Count(HDN_DIVIDERDBLCLICKW), 1);
  EXPECT_EQ(Width(h, 0), 50);
}

TEST_F(HeaderTest, RedrawOffPaintsNothing) {
  HWND h = Make();
  platform::window::PumpPending();
  // Takes a new DC for each reading and releases it at once, so no DC is held while the header
  // paints.
  auto pixel = [&](int x, int y) {
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  };
  // The items end at 180, so x = 200 is the bare strip behind them. Once item 0 is 90 wide they
  // reach 220 and the same point lies inside the last item.
  EXPECT_EQ(pixel(200, 10), GetSysColor(COLOR_BTNFACE));
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  HDC dc = GetDC(h);
  RECT all{0, 0, 300, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The red is painted behind the header's back. If it survives the width change, the invalidation
  // and the pump, the header has neither erased nor painted.
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(h, dc);
  SetWidth(h, 0, 90);
  InvalidateRect(h, nullptr, TRUE);
  platform::window::PumpPending();
  EXPECT_EQ(pixel(200, 10), RGB(255, 0, 0));
  // The test doesn't invalidate again from here on, so the repaint has to follow from switching
  // redraw back on.
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  platform::window::PumpPending();
  EXPECT_EQ(pixel(200, 10), GetSysColor(COLOR_BTNFACE));
}

// A class-library header that refuses tracking by reflection, as a skinned
// header does, and hears its own hover and leave.
class CLockedHeader : public CHeaderCtrl {
 public:
  // The map is built on the first call and shared by the class. It names CHeaderCtrl's map as its
  // base, so messages not listed here go on to the base class.
  static const platform::mfc::MessageMap& GetThisMessageMap() {
    using namespace platform::mfc;
    static const MessageMap map(&CHeaderCtrl::GetThisMessageMap,
                                {NotifyReflectEx(HDN_BEGINTRACKW, &CLockedHeader::OnBeginTrack),
                                 On<WM_MOUSEMOVE>(&CLockedHeader::OnMouseMove),
                                 On<WM_MOUSEHOVER>(&CLockedHeader::OnMouseHover),
                                 On<WM_MOUSELEAVE>(&CLockedHeader::OnMouseLeave)});
    return map;
  }
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  // Two answers in one. The value in result is the reply to the notification, where TRUE refuses
  // the drag, and the returned value says whether the notification stops here or goes on to the
  // parent.
  BOOL OnBeginTrack(NMHDR*, LRESULT* result) {
    *result = locked;
    return locked;
  }
  void OnMouseMove(UINT, CPoint) {
    // Hover and leave are asked for once per visit of the pointer. The flag is set only if the
    // request succeeded, so the next move tries again after a failure.
    if (!tracked) {
      TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 1};
      tracked = TrackMouseEvent(&t) != FALSE;
    }
    // The header's own handling must still run, since it moves the divider during a drag.
    Default();
  }
  void OnMouseHover(UINT, CPoint) { ++hovers; }
  void OnMouseLeave() {
    // A delivered leave ends the request, so clearing the flag lets the next move ask again.
    tracked = false;
    ++leaves;
    Default();
  }
  BOOL locked = TRUE;
  bool tracked = false;
  int hovers = 0, leaves = 0;
};

TEST_F(HeaderTest, ReflectedBeginTrackAndLeaveTracking) {
  // Reflection needs a class-library parent.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, kClass, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
  // The host gets the fixture's handler, so its notifications are recorded in the same notes.
  // Pointing parent at the host lets later coordinates be taken from it.
  Handlers()[host.m_hWnd] = Handlers()[parent];
  parent = host.m_hWnd;
  CLockedHeader header;
  ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(10, 10, 310, 30), &host, 9));
  Insert(header.m_hWnd, 0, 50, u"a");
  Insert(header.m_hWnd, 1, 50, u"b");
  notes.clear();
  headless->MouseDown(Screen(header.m_hWnd, 49, 5));
  headless->MouseMove(Screen(header.m_hWnd, 90, 5));
  headless->MouseUp(Screen(header.m_hWnd, 90, 5));
  EXPECT_EQ(Width(header.m_hWnd, 0), 50);
  // Dragging was refused by the header's own handler, which also kept the notification to itself.
  EXPECT_EQ(Count(HDN_BEGINTRACKW), 0);  // the header took it; the parent never saw it
  header.locked = FALSE;
  headless->AdvanceClock(1000);  // no double click
  headless->MouseDown(Screen(header.m_hWnd, 49, 5));
  headless->MouseMove(Screen(header.m_hWnd, 90, 5));
  headless->MouseUp(Screen(header.m_hWnd, 90, 5));
  // This time the drag runs: 50 + (90 - 49) = 91. The unlocked handler also returns FALSE, so the
  // host hears the notification once.
  EXPECT_EQ(Width(header.m_hWnd, 0), 91);
  EXPECT_EQ(Count(HDN_BEGINTRACKW), 1);
  // Hover, then leave.
  headless->MouseMove(Screen(header.m_hWnd, 20, 5));
  // The hover time asked for was 1 ms, so 50 ms on the test clock is more than enough.
  headless->AdvanceClock(50);
  platform::window::PumpPending();
  EXPECT_GE(header.hovers, 1);
  // The header covers y from 10 to 30 of the host, so this point lies well below it and counts as
  // leaving.
  headless->MouseMove(Screen(parent, 200, 150));
  platform::window::PumpPending();
  EXPECT_GE(header.leaves, 1);
  EXPECT_FALSE(header.tracked);
  header.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
