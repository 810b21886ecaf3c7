// The list header on the headless screen, attached to a real list view's
// header as the list engine attaches it: background, check boxes, bitmaps,
// labels, the sort mark and dividers as pixels; hiding and restoring
// columns; the opened divider of a hidden column and a locked header
// refusing to track; the cursor, hover tracking and the image list size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/header/header.h"
#include "platform/controls/listview/listview.h"
#include "tests/support/widget_fixture.h"
#include "widgets/list/header.h"

namespace {

const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600});

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 160, 0), kYellow = RGB(255, 255, 0);

// A page window that keeps the header notifications the list passes on.
class RecordingPage : public CLuWindow {
 public:
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (const auto* hdr = reinterpret_cast<const NMHDR*>(lp)) codes.push_back(hdr->code);
    return CLuWindow::OnNotify(wp, lp, result);
  }
  std::vector<UINT> codes;
};

// A picture w x h: the left half `left`, the right half `right`.
CxImage Halves(int w, int h, COLORREF left, COLORREF right) {
  CxImage img;
  img.Create(DWORD(w), DWORD(h), 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, x < w / 2 ? left : right);
  return img;
}

class HeaderCtrl : public fettle::test::WidgetTest {
 protected:
  HeaderCtrl() : WidgetTest({500, 300}) {}
  void SetUp() override {
    WidgetTest::SetUp();
    page = NewPage<RecordingPage>({500, 300});
    Build();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 410, 210), page, 1));
    const int widths[] = {100, 120, 80};
    for (int i = 0; i < 3; ++i) list.InsertColumn(i, u"", LVCFMT_LEFT, widths[i]);
    ASSERT_TRUE(header.SubclassWindow(reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER))));
    // A plain white background makes every drawn part stand out.
    header.fillMethod = 0;
    header.color1 = kWhite;
    Pump();
  }
  void TearDown() override {
    for (HBITMAP b : bitmaps_) ::DeleteObject(b);
    if (list.m_hWnd) list.DestroyWindow();
    WidgetTest::TearDown();
  }
  static void Pump() { platform::window::PumpPending(); }
  static platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }
  POINT At(int x, int y) {
    POINT p{x, y};
    header.ClientToScreen(&p);
    return p;
  }
  int Mid() {
    CRect r;
    header.GetClientRect(&r);
    return r.Height() / 2;
  }
  int Width(int column) {
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    header.GetItem(column, &it);
    return it.cxy;
  }
  HBITMAP Bitmap(int w, int h, COLORREF left, COLORREF right) {
    HBITMAP b = Halves(w, h, left, right).MakeBitmap();
    bitmaps_.push_back(b);
    return b;
  }
  void SetItem(int column, int format, int image, HBITMAP bitmap, const char16_t* text = nullptr) {
    HDITEMW it{};
    it.mask = HDI_FORMAT | HDI_IMAGE | HDI_BITMAP | (text ? HDI_TEXT : 0u);
    it.fmt = format;
    it.iImage = image;
    it.hbm = bitmap;
    it.pszText = const_cast<LPWSTR>(text);
    header.SetItem(column, &it);
  }
  // Press at x, move by dx, release, on the header's middle row.
  void Drag(int x, int dx) {
    Screen()->AdvanceClock(1000);  // never a double click with the press before
    Screen()->MouseMove(At(x, Mid()));
    Pump();
    Screen()->MouseDown(At(x, Mid()));
    Pump();
    Screen()->MouseMove(At(x + dx / 2, Mid()));
    Pump();
    Screen()->MouseMove(At(x + dx, Mid()));
    Pump();
    Screen()->MouseUp(At(x + dx, Mid()));
    Pump();
  }
  bool Heard(UINT code) const { return std::find(page->codes.begin(), page->codes.end(), code) != page->codes.end(); }

  RecordingPage* page = nullptr;
  CListCtrl list;
  LuHeaderCtrl header;

 private:
  std::vector<HBITMAP> bitmaps_;
};

TEST_F(HeaderCtrl, BackgroundGradientOrPicture) {
  // Solid method 0 in colour 1, then a vertical gradient (method 2) from red to blue.
  EXPECT_EQ(Pixel(&header, 50, Mid()), kWhite);
  header.fillMethod = 2;
  header.color1 = kRed;
  header.color2 = kBlue;
  CRect r;
  header.GetClientRect(&r);
  EXPECT_EQ(Pixel(&header, 50, 0), kRed);
  const COLORREF bottom = Pixel(&header, 50, r.bottom - 1);
  EXPECT_GT(GetBValue(bottom), 200) << std::hex << bottom;

  // A picture 8 wide, red then blue: tiled it repeats every 8 pixels,
  // stretched its halves cover the header's halves.
  header.backgroundImage = Halves(8, r.Height(), kRed, kBlue);
  header.fillMethod = 100;
  EXPECT_EQ(Pixel(&header, 13, Mid()), kBlue) << "tiled";
  EXPECT_EQ(Pixel(&header, 17, Mid()), kRed) << "tiled";
  header.fillMethod = 6;
  EXPECT_EQ(Pixel(&header, 13, Mid()), kRed) << "stretched";
  EXPECT_EQ(Pixel(&header, r.right - 40, Mid()), kBlue) << "stretched";
}

TEST_F(HeaderCtrl, CheckBoxAndBitmapParts) {
  // The bitmap 16 x 8: unchecked half green, checked half blue. Column 0
  // spans 0..100, so its parts' area is 6..94 (the item margin).
  struct Case {
    const char* what;
    int format, image;
    int x;            // a pixel inside the drawn part
    COLORREF colour;  // expected there
    int emptyX;       // a pixel that stays background
  } cases[] = {
      {"unchecked, left", HDF_LEFT, 1, 9, kGreen, 15},
      {"checked, left", HDF_LEFT, 2, 9, kBlue, 15},
      {"checked, right", HDF_RIGHT, 2, 90, kBlue, 80},
      {"unchecked, centred", HDF_CENTER, 1, 48, kGreen, 56},
      {"no check box: the whole bitmap", HDF_LEFT, 0, 17, kBlue, 24},
      {"no check box, centred", HDF_CENTER, 0, 45, kGreen, 30},
  };
  HBITMAP b = Bitmap(16, 8, kGreen, kBlue);
  for (const Case& c : cases) {
    SetItem(0, c.format, c.image, b);
    EXPECT_EQ(Pixel(&header, c.x, Mid()), c.colour) << c.what;
    EXPECT_EQ(Pixel(&header, c.emptyX, Mid()), kWhite) << c.what;
  }
  // A check state without a bitmap, or an index that is no state, draws nothing.
  SetItem(0, HDF_LEFT, 1, nullptr);
  EXPECT_EQ(Pixel(&header, 9, Mid()), kWhite);
  SetItem(0, HDF_LEFT, 3, b);
  EXPECT_EQ(Pixel(&header, 9, Mid()), kWhite);
  // A bitmap wider than the item is left out (its width still counts).
  SetItem(2, HDF_LEFT, 0, Bitmap(90, 8, kGreen, kGreen));
  EXPECT_EQ(Pixel(&header, 220 + 10, Mid()), kWhite);
}

TEST_F(HeaderCtrl, CheckBoxOnItsCornerColour) {
  // A picture with a transparent part is first put on the colour of its
  // top-left pixel, so the unchecked half shows that colour, not the background.
  CxImage img = Halves(16, 8, kYellow, kBlue);
  img.AlphaCreate();
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) img.AlphaSet(x, y, 0);
  HBITMAP b = img.MakeBitmap(nullptr, true);
  SetItem(0, HDF_LEFT, 1, b);
  const int top = Mid() - 4;
  EXPECT_EQ(Pixel(&header, 6 + 3, top + 3), kYellow);
  ::DeleteObject(b);
  // The bitmap is gone: nothing is drawn and nothing is touched.
  EXPECT_EQ(Pixel(&header, 6 + 3, top + 3), kWhite);
}

TEST_F(HeaderCtrl, LabelAlignmentColourAndLength) {
  header.SetLabelFont(new CAutoFont);
  header.labelFont->SetFontColor(kRed);
  auto redIn = [&](int from, int to) {
    CRect r;
    header.GetClientRect(&r);
    for (int x = from; x < to; ++x)
      for (int y = 0; y < r.bottom; ++y) {
        const COLORREF c = Pixel(&header, x, y);
        if (GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120) return true;
      }
    return false;
  };
  SetItem(1, HDF_STRING | HDF_LEFT, 0, nullptr, u"Wi");
  EXPECT_TRUE(redIn(106, 130));
  EXPECT_FALSE(redIn(180, 214));
  SetItem(1, HDF_STRING | HDF_RIGHT, 0, nullptr, u"Wi");
  EXPECT_FALSE(redIn(106, 150));
  EXPECT_TRUE(redIn(190, 214));
  SetItem(1, HDF_LEFT, 0, nullptr, u"Wi");
  EXPECT_FALSE(redIn(106, 214)) << "without HDF_STRING there is no label";
  // A label far wider than the item ends in an ellipsis inside it and is
  // read cut to 79 characters.
  std::u16string longText(300, u'W');
  SetItem(1, HDF_STRING | HDF_LEFT, 0, nullptr, longText.c_str());
  EXPECT_TRUE(redIn(106, 214));
  EXPECT_FALSE(redIn(221, 300)) << "nothing spills into the next column";
  // Replacing the label font deletes the old one (AddressSanitizer watches).
  header.SetLabelFont(nullptr);
  EXPECT_NE(header.labelFont, nullptr);
}

TEST_F(HeaderCtrl, SortIconHalfAndDividers) {
  header.sortIcon = Halves(20, 10, kRed, kBlue);
  // Column 0 ends at 100: the half is drawn at 100 - 10 - 6 = 84 .. 93.
  struct Case {
    int column, direction;
    COLORREF at88;
  } cases[] = {{0, 0, kRed}, {0, 1, kBlue}, {0, 7, kBlue}, {-1, 0, kWhite}, {1, 0, kWhite}, {9, 0, kWhite}};
  for (const Case& c : cases) {
    header.sortColumn = c.column;
    header.sortDirection = c.direction;
    EXPECT_EQ(Pixel(&header, 88, Mid()), c.at88) << c.column << "/" << c.direction;
    EXPECT_EQ(Pixel(&header, 82, Mid()), kWhite);
  }
  header.sortColumn = 1;  // an order position: column 1 ends at 220
  EXPECT_EQ(Pixel(&header, 208, Mid()), kRed);

  // Dividers: shadow at right - 1, highlight at right, from top + 2 to bottom - 2.
  header.shadowColor = RGB(10, 20, 30);
  header.highlightColor = RGB(200, 210, 220);
  CRect r;
  header.GetClientRect(&r);
  EXPECT_EQ(Pixel(&header, 99, Mid()), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(&header, 100, Mid()), RGB(200, 210, 220));
  EXPECT_EQ(Pixel(&header, 99, 2), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(&header, 99, 1), kWhite);
  EXPECT_EQ(Pixel(&header, 99, r.bottom - 3), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(&header, 99, r.bottom - 2), kWhite);
}

TEST_F(HeaderCtrl, DoubleBufferedOrDirectPaintTheSame) {
  header.sortIcon = Halves(20, 10, kRed, kBlue);
  header.sortColumn = 0;
  SetItem(1, HDF_STRING | HDF_CENTER, 2, Bitmap(16, 8, kGreen, kBlue), u"Both");
  const auto buffered = Pixels(&header);
  header.doubleBuffered = false;
  EXPECT_EQ(Pixels(&header), buffered);
}

TEST_F(HeaderCtrl, HidingAndRestoringColumns) {
  header.ShowColumn(1, false);
  EXPECT_EQ(Width(1), 0);
  EXPECT_EQ(header.HiddenEntry(1).hidden, 1);
  EXPECT_EQ(header.HiddenEntry(1).savedWidth, 120);
  CRect r2;
  header.GetItemRect(2, &r2);
  EXPECT_EQ(r2.left, 100);
  header.ShowColumn(1, true);
  EXPECT_EQ(Width(1), 120) << "exactly the width it had";
  EXPECT_EQ(header.HiddenEntry(1).hidden, 1) << "the entry itself stays";

  // Never hidden: nothing changes; no entry reads {0, -1}.
  header.ShowColumn(2, true);
  EXPECT_EQ(Width(2), 80);
  EXPECT_EQ(header.HiddenEntry(2).savedWidth, -1);
  header.ShowColumn(7, false);  // no such column
  EXPECT_EQ(header.hiddenColumns.count(7), 0u);

  // Hiding a hidden column again keeps its width, alone or with the others below.
  header.ShowColumn(2, false);
  header.ShowColumn(2, false);
  EXPECT_EQ(header.HiddenEntry(2).savedWidth, 80);

  // All of them, and back; the header paints afterwards.
  header.ShowColumn(-1, false);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Width(c), 0) << c;
  header.shadowColor = RGB(10, 20, 30);
  EXPECT_EQ(Pixel(&header, 50, Mid()), kWhite);
  header.ShowColumn(-1, true);
  EXPECT_EQ(Width(0), 100);
  EXPECT_EQ(Width(1), 120);
  EXPECT_EQ(Width(2), 80);
  EXPECT_EQ(Pixel(&header, 99, Mid()), RGB(10, 20, 30));

  // With redraw off the header keeps its picture until redraw is on again.
  header.SetRedraw(FALSE);
  header.color1 = kRed;
  EXPECT_EQ(Pixel(&header, 50, Mid()), kWhite);
  header.SetRedraw(TRUE);
  EXPECT_EQ(Pixel(&header, 50, Mid()), kRed);
}

TEST_F(HeaderCtrl, HitTestsAndTracking) {
  header.ShowColumn(1, false);  // edge of columns 0 and 1 at 100
  HDHITTESTINFO ht{};
  ht.pt = POINT{102, Mid()};
  EXPECT_EQ(header.HitTest(&ht), 1);
  EXPECT_EQ(ht.flags, HHT_ONDIVOPEN);
  ht.pt = POINT{97, Mid()};
  EXPECT_EQ(header.HitTest(&ht), 0);
  EXPECT_EQ(ht.flags, HHT_ONDIVIDER);

  Screen()->MouseMove(At(102, Mid()));
  Pump();
  EXPECT_TRUE(header.overHiddenDivider);
  Screen()->MouseMove(At(50, Mid()));
  Pump();
  EXPECT_FALSE(header.overHiddenDivider);

  struct Case {
    const char* what;
    bool lock;
    int x, dx, column, width;
  } cases[] = {
      {"the opened divider of a hidden column refuses", false, 102, 40, 1, 0},
      {"a visible divider tracks", false, 98, 20, 0, 120},
      {"locked: a visible divider refuses", true, 118, 20, 0, 120},
      {"locked: the last divider refuses", true, 198, 30, 2, 80},
      {"unlocked again", false, 198, 30, 2, 110},
  };
  for (const Case& c : cases) {
    header.locked = c.lock;
    Drag(c.x, c.dx);
    EXPECT_EQ(Width(c.column), c.width) << c.what;
  }
  EXPECT_TRUE(Heard(HDN_ENDTRACKW));

  // A column only set to width 0 (never hidden) can be pulled open.
  header.locked = false;
  HDITEMW it{};
  it.mask = HDI_WIDTH;
  it.cxy = 0;
  header.SetItem(2, &it);
  Drag(122, 25);  // column 0 is 120 wide now, so column 2's edge is at 120
  EXPECT_EQ(Width(2), 25);

  // The first column hidden is refused as well.
  header.ShowColumn(1, true);
  header.ShowColumn(0, false);
  ht.pt = POINT{2, Mid()};
  EXPECT_EQ(header.HitTest(&ht), 0);
  EXPECT_EQ(ht.flags, HHT_ONDIVOPEN);
  Drag(2, 30);
  EXPECT_EQ(Width(0), 0);
}

TEST_F(HeaderCtrl, DoubleClickOnADividerDoesNothing) {
  Screen()->MouseMove(At(98, Mid()));
  Pump();
  Screen()->Click(At(98, Mid()));
  Pump();
  Screen()->Click(At(98, Mid()));
  Pump();
  EXPECT_FALSE(Heard(HDN_DIVIDERDBLCLICKW));
  EXPECT_EQ(Width(0), 100);
}

TEST_F(HeaderCtrl, CursorAndHoverTracking) {
  HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW), sizer = ::LoadCursorW(nullptr, IDC_SIZEWE);
  auto cursorAt = [&](int x) {
    Screen()->MouseMove(At(x, Mid()));
    Pump();
    ::SetCursor(arrow);
    header.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(header.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  EXPECT_EQ(cursorAt(98), sizer);
  header.locked = true;
  EXPECT_EQ(cursorAt(98), arrow) << "a locked header shows no resize cursor";
  header.locked = false;
  header.ShowColumn(1, false);
  EXPECT_EQ(cursorAt(102), arrow) << "nor does the opened divider of a hidden column";
  EXPECT_EQ(cursorAt(97), sizer);

  EXPECT_TRUE(header.mouseTracked);
  Screen()->MouseMove(POINT{450, 280});
  Pump();
  EXPECT_FALSE(header.mouseTracked);
  Screen()->MouseMove(At(50, Mid()));
  Pump();
  EXPECT_TRUE(header.mouseTracked);
}

TEST_F(HeaderCtrl, ImageListSizeAndSystemColours) {
  CImageList images;
  ASSERT_TRUE(images.Create(12, 9, ILC_COLOR24, 1, 1));
  CBitmap bmp;
  bmp.Attach(Halves(12, 9, kRed, kBlue).MakeBitmap());
  images.Add(&bmp, static_cast<CBitmap*>(nullptr));
  header.SetImageList(&images);
  EXPECT_EQ(header.imageWidth, 12);
  EXPECT_EQ(header.imageHeight, 9);
  EXPECT_EQ(header.GetImageList(), images.GetSafeHandle());
  header.SetImageList(static_cast<HIMAGELIST>(nullptr));

  header.shadowColor = kRed;
  header.SendMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(header.shadowColor, ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(HeaderCtrl, Screenshot) {
  header.fillMethod = 6;
  header.color1 = ::GetSysColor(COLOR_BTNFACE);
  header.color2 = ::GetSysColor(COLOR_BTNSHADOW);
  header.color3 = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  header.sortIcon = Halves(16, 8, RGB(60, 60, 60), RGB(160, 60, 60));
  header.sortColumn = 1;
  SetItem(0, HDF_STRING | HDF_LEFT, 2, Bitmap(26, 13, RGB(250, 250, 250), RGB(40, 140, 40)), u"Checked");
  SetItem(1, HDF_STRING | HDF_CENTER, 0, nullptr, u"A rather long column title");
  SetItem(2, HDF_STRING | HDF_RIGHT, 0, nullptr, u"Size");
  Repaint(page);
  const std::string png = testing::TempDir() + "list_header.png";
  CRect r;
  header.GetWindowRect(&r);
  page->ScreenToClient(&r);
  ASSERT_TRUE(Screen()->Screenshot(png, page->m_hWnd, &r));
  std::printf("header screenshot: %s\n", png.c_str());
}

}  // namespace
