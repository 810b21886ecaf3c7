// The list engine's cell painting on real windows of the headless screen:
// every cell kind in every state (normal rows with their stripes, selected
// with and without focus, with and without show-selection-always, full-row
// selection on and off, disabled), group lines, bold and underlined text,
// progress text that is never a printf format and bars that stay in their
// cell, image cells that accept only live bitmaps and paths inside the skin
// folder, the combo and edit cells of a selected row, and the empty list.
// Screenshots of lists showing all of it go to FETTLE_TEST_TMP.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/document/luwindow.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/imagelist/imagelist.h"
#include "tests/support/widget_fixture.h"
#include "widgets/list/combolist.h"
#include "widgets/list/xlistctrl.h"

namespace {

// Binding the result to a namespace-scope variable makes the call run during static
// initialisation, ahead of the tests. No widget registrations are passed, since the lists below
// are created straight on the page window and not through the page's elements.
const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600});

CString S(const std::string& s) { return CString::FromUtf8(s); }

// The two stripes, the plain background, the selection and the disabled background all differ, so
// one background pixel tells which of them was painted. kCellText differs from kText for the same
// reason: it shows whether a cell's own colour or the list's was used. Keep them distinct when
// changing one.
constexpr COLORREF kBack = RGB(255, 255, 255), kEven = RGB(255, 250, 205), kOdd = RGB(205, 235, 255),
                   kSel = RGB(10, 36, 106), kSelText = RGB(255, 255, 255), kText = RGB(0, 0, 0),
                   kCellText = RGB(128, 0, 0), kDisText = RGB(128, 128, 128), kDisBack = RGB(236, 233, 216),
                   kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

// Columns of the kinds table, one kind each.
enum Col { kTextCol, kCheckCol, kCheckedCol, kEditCol, kComboCol, kProgressCol, kImageCol, kColumns };

// An owner-data list answering texts and column kinds from tables.
class OwnerList : public CXListCtrl {
 public:
  // The row is ignored in the table lookup, so all rows of the list read alike. A column past the
  // end of the table falls back to the base class.
  CString GetOwnerDataText(int row, int column) override {
    if (column < int(texts.size())) return texts[std::size_t(column)];
    return CXListCtrl::GetOwnerDataText(row, column);
  }
  // A column past the table gets an empty kind and the base class is not asked, so a test may name
  // just the leading columns.
  CString GetColumnKind(int column) override {
    return column < int(kinds.size()) ? kinds[std::size_t(column)] : CString();
  }
  // Tests assign these between two shots without telling the list. The next Take shows the new
  // answers, because an owner-data list asks again as it paints.
  std::vector<CString> texts, kinds;
};

// A column style the engine only hands out through GetColumnStyle.
class StyledList : public CXListCtrl {
 public:
  // With styledColumn at -1 no real column matches and every cell goes without a style. The
  // pointer is borrowed: the test owns the style and must keep it alive for each paint.
  ColumnStyle* GetColumnStyle(int column) override { return column == styledColumn ? style : nullptr; }
  int styledColumn = -1;
  ColumnStyle* style = nullptr;
};

// The pixels of a window's client area.
struct Shot {
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  // A probe outside the shot gives CLR_INVALID, which equals no RGB value, so a misplaced
  // coordinate fails its check and does not read past the buffer. Pixels are stored row by row as
  // 0xRRGGBB while a COLORREF keeps red in the low byte: 0xFFFACD comes back as RGB(255, 250,
  // 205), the even stripe.
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const std::uint32_t v = px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
  // How many pixels of `r` have colour c.
  int Count(const RECT& r, COLORREF c) const {
    // The right and bottom edges are left out, as usual for a RECT, so a rectangle filled with c
    // counts exactly width times height. Several tests compare against that product.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  // How many pixels of `r` are within `tolerance` of c in each component
  // (anti-aliased text reaches its colour exactly only here and there).
  int CountNear(const RECT& r, COLORREF c, int tolerance = 48) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = At(x, y);
        // Each component must be close on its own; a large difference in one is not made up for by
        // the others. With the default of 48, RGB(40, 40, 40) is near black and RGB(0, 0, 50) is
        // not.
        n += std::abs(GetRValue(p) - GetRValue(c)) <= tolerance && std::abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
             std::abs(GetBValue(p) - GetBValue(c)) <= tolerance;
      }
    return n;
  }
  // Stops at the first difference. Both shots must come from windows with the same layout, since
  // the rectangle is applied to each at the same coordinates.
  bool SameIn(const Shot& o, const RECT& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != o.At(x, y)) return false;
    return true;
  }
};

// Fixture for lists that are real child windows of the page. A test makes a list, writes its cell
// records directly or through setters, takes a Shot and probes pixels at places worked out from
// the cell's rectangle.
class CellPaint : public fettle::test::WidgetTest {
 protected:
  CellPaint() : WidgetTest({480, 400}) {}
  void SetUp() override {
    WidgetTest::SetUp();
    // The page must be built before a test body runs, because MakeList creates its lists as
    // children of the page's window.
    Build();
  }
  void TearDown() override {
    // The order matters: cells hold bitmaps they were merely lent, so the lists go first, then the
    // bitmaps, and the page that is the lists' parent last.
    lists.clear();
    for (HBITMAP b : bitmaps) ::DeleteObject(b);
    WidgetTest::TearDown();
  }

  static void Pump() { platform::window::PumpPending(); }
  static platform::backend::Headless* Screen() { return platform::backend::CurrentHeadless(); }

  // A report list with the test colours, rows 24 pixels high, `widths`
  // columns; owned by the fixture.
  template <class List = CXListCtrl>
  List* MakeList(const CRect& where, const std::vector<int>& widths, DWORD style = LVS_SHOWSELALWAYS,
                 bool fullRow = true) {
    // The colours are set on the object before its window exists, so the first paint already uses
    // them. An owner-data list is had by passing LVS_OWNERDATA in `style` along with
    // LVS_SHOWSELALWAYS, because a given style replaces the default.
    auto list = std::make_unique<List>();
    List* l = list.get();
    l->backColor = kBack;
    l->textColor = kText;
    l->evenRowColor = kEven;
    l->oddRowColor = kOdd;
    l->selectionColor = kSel;
    l->selectionTextColor = kSelText;
    l->disabledTextColor = kDisText;
    l->disabledBackColor = kDisBack;
    // The number of lists already held makes the control id, giving 200, 201 and so on, so that
    // lists standing side by side on the page have different ids.
    EXPECT_TRUE(l->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, where, win, 200 + int(lists.size())));
    l->SetExtendedStyle(fullRow ? LVS_EX_FULLROWSELECT : 0);
    l->SetBkColor(kBack);
    // A report list takes its row height from its small image list. An image list of 24-pixel-high
    // pictures, with none in it, sets the height without drawing anything. It is a member of the
    // list because the control refers to it for as long as it paints.
    l->rowImages.Create(1, 24, ILC_COLOR24, 0, 1);
    l->SetImageList(&l->rowImages, LVSIL_SMALL);
    for (std::size_t c = 0; c < widths.size(); ++c)
      l->InsertColumn(int(c), S("c" + std::to_string(c)).GetString(), LVCFMT_LEFT, widths[c]);
    // Moving the unique_ptr does not move the list itself, so `l` stays good until `lists` is
    // cleared. Tests that clear it in a loop must fetch a new pointer each time round.
    lists.push_back(std::move(list));
    Pump();
    return l;
  }

  // A live bitmap of one colour, deleted after the test.
  HBITMAP SolidBitmap(int w, int h, COLORREF c) {
    CxImage img;
    img.Create(DWORD(w), DWORD(h), 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, c);
    HBITMAP b = img.MakeBitmap();
    // Registered here for deletion in TearDown, so a test must not delete such a bitmap itself.
    bitmaps.push_back(b);
    return b;
  }
  // A picture file of one colour (and, when given, a right half of another).
  static std::string WritePicture(const std::string& name, int w, int h, COLORREF c, COLORREF right = CLR_INVALID) {
    // FETTLE_TEST_TMP must be set, since a std::string cannot be made from a null pointer. Writing
    // the same name again replaces the file, which the test of changed files relies on.
    const std::string path = std::string(std::getenv("FETTLE_TEST_TMP")) + "/" + name;
    CxImage img;
    img.Create(DWORD(w), DWORD(h), 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, right != CLR_INVALID && x >= w / 2 ? right : c);
    // PNG is lossless, so the exact colours written here can be looked for in the painted cells.
    // With a second colour the split is at w / 2: a picture 20 wide has columns 0 to 9 in the
    // first and 10 to 19 in the second.
    EXPECT_TRUE(img.Save(S(path).GetString(), CXIMAGE_FORMAT_PNG));
    return path;
  }

  // Fills the kinds table's row: every column its kind, texts that show.
  void FillKindsRow(CXListCtrl* l, int row, HBITMAP picture) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on
    // and its own pixel checks fail as well.
    ASSERT_GE(l->InsertRow(row, S("text " + std::to_string(row))), 0);
    auto* cells = l->GetRowRecords(row);
    ASSERT_NE(cells, nullptr);
    // The list needs seven columns, one for each value of Col before kColumns; otherwise the
    // indexing below would run past the row's cells.
    ASSERT_EQ(cells->cells.size(), std::size_t(kColumns));
    for (auto& cell : cells->cells) cell.textColor = kCellText;
    cells->cells[kCheckCol].kind = kCellCheck;
    cells->cells[kCheckCol].check = 0;
    cells->cells[kCheckedCol].kind = kCellCheck;
    cells->cells[kCheckedCol].check = 1;
    cells->cells[kEditCol].kind = kCellEdit;
    l->SetCellText(row, kEditCol, u"edit");
    cells->cells[kComboCol].kind = kCellCombo;
    l->SetCellText(row, kComboCol, u"combo");
    cells->cells[kProgressCol].kind = kCellProgress;
    // Half way, so that one bar shows both its filled and its empty part.
    l->SetCellProgress(row, kProgressCol, 50);
    cells->cells[kImageCol].kind = kCellImage;
    // The last argument, false, lends the bitmap: the cell does not delete it, and the same handle
    // can serve every row and list of a test.
    l->SetCellBitmap(row, kImageCol, picture, false);
  }

  Shot Take(CWnd* w) {
    Shot s;
    s.px = Pixels(w);
    // The size comes from the client rectangle and must match what Pixels returned, because At
    // works out its index from this width.
    CRect r;
    w->GetClientRect(&r);
    s.width = r.Width();
    s.height = r.Height();
    return s;
  }
  static CRect CellRect(CXListCtrl* l, int row, int column) {
    CRect r;
    // The rectangle is in the list's client coordinates, the same as a Shot's, so positions in it
    // can be passed to At unchanged.
    EXPECT_TRUE(l->GetCellRect(row, column, LVIR_BOUNDS, r));
    return r;
  }
  static POINT ScreenAt(CWnd* w, POINT p) {
    w->ClientToScreen(&p);
    return p;
  }
  // The page window, or the whole screen (with pop-ups).
  void SaveShot(const std::string& name, bool screen = false) {
    Pump();
    const std::string path = std::string(std::getenv("FETTLE_TEST_TMP")) + "/" + name;
    EXPECT_TRUE(Screen()->Screenshot(path, screen ? nullptr : win->m_hWnd, nullptr));
    std::printf("screenshot: %s\n", path.c_str());
  }

  std::vector<std::unique_ptr<CXListCtrl>> lists;
  std::vector<HBITMAP> bitmaps;
};

// ---- Kinds and states ------------------------------------------------------------------------

TEST_F(CellPaint, EveryKindInEveryState) {
  // Every state but kNormal also selects the row. kUnfocused is the one made without
  // LVS_SHOWSELALWAYS, and kDisabled shows that the disabled colours win over the selection's.
  enum State { kNormal, kFocused, kUnfocusedAlways, kUnfocused, kDisabled };
  struct Case {
    const char* what;
    State state;
    bool fullRow;
    // The row picks the stripe, 0 even and 1 odd. With cell selection just column 0 is
    // highlighted: in row 1 it turns kSel while the others keep kOdd and their own text colour.
    // Without focus and without show-selection-always the highlighted part falls back to kBack,
    // not to its stripe.
    int row;
    // The expected background of column 0 and of the other columns.
    COLORREF back0, backOther;
    // The expected text colour of column 0 and of the other columns.
    COLORREF text0, textOther;
  } cases[] = {
      {"even row", kNormal, true, 0, kEven, kEven, kCellText, kCellText},
      {"odd row", kNormal, true, 1, kOdd, kOdd, kCellText, kCellText},
      {"selected, focus", kFocused, true, 1, kSel, kSel, kSelText, kSelText},
      {"selected, focus, cell select", kFocused, false, 1, kSel, kOdd, kSelText, kCellText},
      {"selected, no focus, always", kUnfocusedAlways, true, 0, RGB(236, 233, 216), RGB(236, 233, 216), kText,
       kText},
      {"selected, no focus, always, cell select", kUnfocusedAlways, false, 0, GetSysColor(COLOR_BTNFACE), kEven,
       kText, kCellText},
      {"selected, no focus", kUnfocused, true, 0, kBack, kBack, kCellText, kCellText},
      {"selected, no focus, cell select", kUnfocused, false, 1, kBack, kOdd, kCellText, kCellText},
      {"disabled", kDisabled, true, 0, kDisBack, kDisBack, kDisText, kDisText},
      {"disabled and selected", kDisabled, false, 1, kDisBack, kDisBack, kDisText, kDisText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Destroys the previous case's list first, so that each case starts with one list at the same
    // place and nothing overlaps it. The bitmaps pile up until TearDown.
    lists.clear();
    const DWORD style = c.state == kUnfocused ? 0 : LVS_SHOWSELALWAYS;
    CXListCtrl* l = MakeList(CRect(4, 4, 474, 120), {60, 40, 40, 50, 70, 70, 50}, style, c.fullRow);
    const HBITMAP picture = SolidBitmap(16, 16, kRed);
    for (int r = 0; r < 2; ++r) FillKindsRow(l, r, picture);
    const bool selected = c.state != kNormal;
    if (selected) l->SetItemState(c.row, LVIS_SELECTED, LVIS_SELECTED);
    // When the list is not meant to have the focus, the page takes it explicitly, so the result
    // does not depend on where an earlier case left it.
    if (c.state == kFocused) l->SetFocus();
    else win->SetFocus();
    if (c.state == kDisabled) l->EnableWindow(FALSE);
    const Shot shot = Take(l);
    for (int col = 0; col < kColumns; ++col) {
      SCOPED_TRACE("column " + std::to_string(col));
      const CRect cell = CellRect(l, c.row, col);
      const COLORREF back = col == 0 ? c.back0 : c.backOther;
      const COLORREF text = col == 0 ? c.text0 : c.textOther;
      // A place no kind draws on shows the background.
      EXPECT_EQ(shot.At(cell.left + 2, cell.bottom - 2), back);
      // In a 24-pixel row the centre is 12 below the top. The check box and the bar reach 8 to
      // either side of it, rows 4 to 19, and leave the lower edge of the cell free for the
      // background probe above.
      const int centre = (cell.top + cell.bottom) / 2;
      switch (col) {
        case kTextCol:
        case kEditCol:
          EXPECT_GE(shot.Count(cell, text), 1) << "the text in its colour";
          break;
        case kCheckCol:
        case kCheckedCol: {
          // The box is 16 by 16 and begins 6 pixels into the cell. The point 9 right and 4 down
          // lies on the tick when there is one, and 3 right and 12 down lies off the tick, so it
          // shows the background in both columns.
          const CRect box(cell.left + 6, centre - 8, cell.left + 22, centre + 8);
          EXPECT_EQ(shot.At(box.left, box.top), GetSysColor(COLOR_BTNSHADOW)) << "the sunken box";
          EXPECT_EQ(shot.At(box.left + 9, box.top + 4), col == kCheckedCol ? RGB(0, 0, 0) : back) << "the mark";
          EXPECT_EQ(shot.At(box.left + 3, box.top + 12), back) << "inside the box";
          break;
        }
        case kComboCol:
          // A combo cell gets its frame and arrow just in the selected row, and there its text is
          // painted in the list's textColor and not in the cell's colour. The disabled, selected
          // row is drawn the same way.
          if (selected) {
            EXPECT_EQ(shot.At(cell.left + 1, centre - 10), GetSysColor(COLOR_BTNSHADOW)) << "the combo frame";
            EXPECT_EQ(shot.At(cell.right - 10, centre), RGB(255, 255, 255)) << "the arrow square";
            EXPECT_GE(shot.Count(cell, kText), 1) << "the text in the engine's colour";
          } else {
            EXPECT_EQ(shot.At(cell.right - 10, centre), back) << "plain text, no frame";
            EXPECT_GE(shot.Count(cell, text), 1) << "the text in its colour";
          }
          break;
        case kProgressCol: {
          // The bar lies 1 pixel in at the left and 2 at the right. For a 70-pixel column the
          // border runs from cell.left + 1 to cell.left + 68, and the part inside the border and
          // its shadow is 65 by 14 pixels.
          const int left = cell.left + 1, right = cell.right - 2, top = centre - 8, bottom = centre + 8;
          EXPECT_EQ(shot.At(left, top), GetSysColor(COLOR_BTNSHADOW)) << "the bar's border";
          EXPECT_EQ(shot.At(right, bottom - 3), GetSysColor(COLOR_BTNSHADOW));
          EXPECT_EQ(shot.At(left + 1, top + 5), RGB(0, 0, 0)) << "the inner shadow";
          EXPECT_EQ(shot.At(left + 3, bottom - 1), kSel) << "the filled half";
          EXPECT_EQ(shot.At(right - 2, bottom - 1), RGB(224, 224, 224)) << "the empty half";
          // Fill and empty part together would cover all 65 * 14 = 910 inner pixels. Fewer means
          // that something else, the percent text, was drawn over them.
          EXPECT_LT(shot.Count(CRect(left + 2, top + 2, right, bottom), kSel) +
                        shot.Count(CRect(left + 2, top + 2, right, bottom), RGB(224, 224, 224)),
                    (right - left - 2) * (bottom - top - 2))
              << "the percent";
          break;
        }
        case kImageCol:
          // The bitmap is 16 wide and starts 6 pixels in, so its middle is at 6 + 8; 3 pixels in
          // is still background.
          EXPECT_EQ(shot.At(cell.left + 6 + 8, centre), kRed) << "the bitmap";
          EXPECT_EQ(shot.At(cell.left + 3, centre), back);
          break;
      }
    }
  }
}

// A group line replaces the painting of its whole row. The row is therefore given everything that
// ought to stay out of sight: text in a second cell, the selection and the focus.
TEST_F(CellPaint, GroupLineRows) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 120), {100, 100, 100});
  l->InsertRow(0, u"first");
  l->InsertRow(1, u"");
  l->InsertRow(2, u"third");
  CellRow* group = l->GetRowRecords(1);
  group->cells[0].kind = kCellGroupLine;
  group->cells[0].groupLabel = u"Group";
  group->cells[1].text = u"hidden";
  l->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  l->SetFocus();
  const Shot shot = Take(l);
  CRect row;
  // For column 0, LVIR_BOUNDS gives the rectangle of the whole row and not of the first cell,
  // which is why row.right is the end of the band.
  l->GetSubItemRect(1, 0, LVIR_BOUNDS, row);
  const int centre = (row.top + row.bottom) / 2;
  // The band starts after the label and runs to the row's end; the row is
  // neither filled nor highlighted.
  EXPECT_EQ(shot.At(row.right - 2, centre), l->groupLineColor);
  EXPECT_EQ(shot.At(row.right - 2, centre + 1), l->groupLineColor);
  EXPECT_EQ(shot.At(row.right - 2, centre + 2), kBack);
  EXPECT_EQ(shot.At(row.right - 2, centre - 1), kBack);
  EXPECT_GT(shot.Count(CRect(row.left, row.top, row.left + 40, row.bottom), RGB(0, 0, 0)), 3) << "the label";
  // The rectangle ends at the centre, above the band, so the line itself cannot add to the count.
  EXPECT_EQ(shot.Count(CRect(row.left + 100, row.top, row.left + 200, centre), RGB(0, 0, 0)), 0)
      << "no cell text";
  EXPECT_EQ(shot.Count(row, kSel), 0);
}

// All rows hold the same text, so the amount of dark ink can be compared between them: row 0 is
// plain, row 1 bold as a row, row 2 bold by its cell and row 3 underlined.
TEST_F(CellPaint, BoldRowAndBoldOrUnderlinedCells) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 150), {150, 150});
  for (int r = 0; r < 4; ++r) l->InsertRow(r, u"Wide text");
  l->GetCellData(2, 0)->bold = 1;
  l->GetCellData(3, 0)->underline = 1;
  l->SetBoldRow(1);
  const Shot shot = Take(l);
  auto dark = [&](const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = shot.At(x, y);
        // A sum below 300 takes in black and the darker half-tones of smoothed text. The stripes
        // add up to 710 and 695, so counts from even and odd rows can be compared.
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
      }
    return n;
  };
  const int plain = dark(CellRect(l, 0, 0));
  EXPECT_GT(dark(CellRect(l, 1, 0)), plain + 10) << "the bold row";
  EXPECT_GT(dark(CellRect(l, 2, 0)), plain + 10) << "a bold cell";
  const CRect under = CellRect(l, 3, 0);
  // An underline is told from letters by being unbroken: a pixel row counts when none of its 50
  // pixels is the stripe. Letters leave gaps in each row they cross. The strip starts at 5, where
  // the text starts.
  int lineRows = 0;
  // A row of the text's width, none of it background.
  for (int y = under.top; y < under.bottom; ++y)
    lineRows += shot.Count(CRect(under.left + 5, y, under.left + 55, y + 1), kOdd) == 0;
  EXPECT_EQ(lineRows, 1) << "one underline row";
}

// ---- Check boxes with images and owner data -----------------------------------------------------

TEST_F(CellPaint, CheckImagesAndOwnerDataChecks) {
  CheckColumnStyle style;
  // The picture holds both states side by side: the left 10 columns are the unchecked look in red,
  // the right 10 the checked one in green.
  style.checkImage.Load(S(WritePicture("check.png", 20, 14, kRed, kGreen)).GetString());
  ASSERT_TRUE(style.checkImage.IsValid());
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 120), {100, 100});
  for (int r = 0; r < 2; ++r) {
    l->InsertRow(r, u"");
    CellData* cell = l->GetCellData(r, 1);
    cell->kind = kCellCheck;
    // Row 0 is unchecked and row 1 checked, so one shot shows both halves, each on its own stripe.
    cell->check = r;
    cell->columnStyle = &style;
  }
  Shot shot = Take(l);
  for (int r = 0; r < 2; ++r) {
    const CRect cell = CellRect(l, r, 1);
    const int top = (cell.top + cell.bottom) / 2 - 8;
    EXPECT_EQ(shot.At(cell.left + 5, top + 7), r ? kGreen : kRed) << "the half for the state, at the left";
    EXPECT_EQ(shot.At(cell.left + 10, top + 7), r ? kOdd : kEven) << "half the picture wide";
  }

  auto* o = MakeList<OwnerList>(CRect(4, 130, 304, 240), {100, 100}, LVS_SHOWSELALWAYS | LVS_OWNERDATA);
  o->kinds = {u"", u"checkbox"};
  o->texts = {u"row", u"true"};
  // An owner-data list has a count and no cell records; kind and state come from the tables above
  // while it paints.
  o->SetItemCount(1);
  shot = Take(o);
  CRect cell = CellRect(o, 0, 1);
  int top = (cell.top + cell.bottom) / 2 - 8;
  // The box starts 5 pixels into the cell here and 6 in a list with records. The tick keeps its
  // place within the box, 9 right and 4 down.
  EXPECT_EQ(shot.At(cell.left + 5, top), GetSysColor(COLOR_BTNSHADOW)) << "owner data: the box is not moved";
  EXPECT_EQ(shot.At(cell.left + 5 + 9, top + 4), RGB(0, 0, 0)) << "\"true\" is checked";
  o->texts = {u"row", u"false"};
  shot = Take(o);
  EXPECT_EQ(shot.At(cell.left + 5 + 9, top + 4), kEven);
  // For owner data the picture is a property of the list, not of a cell's column style. Once it is
  // valid it replaces the drawn box, and 10 pixels further on the background shows again.
  o->virtualCheckImage = style.checkImage;
  shot = Take(o);
  EXPECT_EQ(shot.At(cell.left + 6, top + 4), kRed) << "\"false\" shows the left half";
  o->texts = {u"row", u"anything"};
  shot = Take(o);
  EXPECT_EQ(shot.At(cell.left + 6, top + 4), kGreen) << "anything else the right half";
  EXPECT_EQ(shot.At(cell.left + 5 + 10, top + 4), kEven);
}

// Where the box or the check picture stands, and where text starts or ends,
// by the column's format.
TEST_F(CellPaint, BoxesAndTextsFollowTheColumnFormat) {
  CheckColumnStyle style;
  style.checkImage.Load(S(WritePicture("check-place.png", 20, 14, kRed, kGreen)).GetString());
  ASSERT_TRUE(style.checkImage.IsValid());
  struct Case {
    const char* what;
    int format;
    bool image;
    const char16_t* text;
    int (*left)(const CRect& cell);  // the expected left edge of the box or the picture's half
  } cases[] = {
      {"left, no text", LVCFMT_LEFT, false, u"", [](const CRect& c) { return int(c.left) + 6; }},
      {"centred, no text: the box centred", LVCFMT_CENTER, false, u"",
       [](const CRect& c) { return int(c.left) + c.Width() / 2 - 9 + 1; }},
      {"centred with text: the box stays", LVCFMT_CENTER, false, u"x", [](const CRect& c) { return int(c.left) + 6; }},
      {"picture, left", LVCFMT_LEFT, true, u"", [](const CRect& c) { return int(c.left); }},
      {"picture, right", LVCFMT_RIGHT, true, u"", [](const CRect& c) { return int(c.right) - 10; }},
      {"picture, centred", LVCFMT_CENTER, true, u"", [](const CRect& c) { return int(c.left + c.right) / 2 - 5; }},
  };
  // Each case has its own 64-pixel column, and they start at column 1 because column 0 holds the
  // row's text. A centred box then starts at 32 - 9 + 1 = 24 and ends at 40, leaving 24 free on
  // either side; a centred half picture starts at 32 - 5 = 27.
  const int n = int(std::size(cases));
  CXListCtrl* l = MakeList(CRect(4, 4, 464, 120), std::vector<int>(std::size_t(n + 1), 64));
  l->InsertRow(0, u"r");
  for (int i = 0; i < n; ++i) {
    LVCOLUMNW col{};
    // The mask names the format alone, so the column's width and title stay as MakeList set them.
    col.mask = LVCF_FMT;
    col.fmt = cases[i].format;
    l->SetColumn(i + 1, &col);
    CellData* cell = l->GetCellData(0, i + 1);
    cell->kind = kCellCheck;
    cell->check = 0;
    cell->text = cases[i].text;
    if (cases[i].image) cell->columnStyle = &style;
  }
  const Shot shot = Take(l);
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    const CRect cell = CellRect(l, 0, i + 1);
    // Probing the first and last pixel of the half and the neighbour on each side pins down both
    // its place and its width: x and x + 9 are picture, x - 1 and x + 10 are stripe.
    const int x = c.left(cell), top = (cell.top + cell.bottom) / 2 - 8;
    if (c.image) {
      EXPECT_EQ(shot.At(x, top + 7), kRed) << c.what << ": the unchecked half";
      EXPECT_EQ(shot.At(x + 9, top + 7), kRed) << c.what;
      EXPECT_EQ(shot.At(x - 1, top + 7), kEven) << c.what;
      EXPECT_EQ(shot.At(x + 10, top + 7), kEven) << c.what << ": half the picture wide";
    } else {
      EXPECT_EQ(shot.At(x, top), GetSysColor(COLOR_BTNSHADOW)) << c.what << ": the sunken box";
      EXPECT_EQ(shot.At(x - 1, top), kEven) << c.what;
    }
  }

  // Text keeps 5 pixels from the edge it is aligned to.
  struct TextCase {
    int format;
    int freeFrom, freeTo;  // columns of the cell, from its left, with no text
    int inkFrom, inkTo;    // columns that hold some of it
  } texts[] = {
      {LVCFMT_LEFT, 0, 5, 5, 20},
      {LVCFMT_RIGHT, 59, 64, 44, 59},
  };
  CXListCtrl* t = MakeList(CRect(4, 130, 264, 240), {64, 64, 64});
  t->InsertRow(0, u"r");
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_FMT;
    col.fmt = texts[i].format;
    t->SetColumn(i + 1, &col);
    // Twenty wide letters do not fit into 64 pixels, so the text runs up against its margin under
    // either alignment. Short text could leave the margin free by chance.
    t->SetCellText(0, i + 1, u"WWWWWWWWWWWWWWWWWWWW");
  }
  const Shot ts = Take(t);
  for (int i = 0; i < 2; ++i) {
    const TextCase& c = texts[i];
    const CRect cell = CellRect(t, 0, i + 1);
    const CRect free(cell.left + c.freeFrom, cell.top, cell.left + c.freeTo, cell.bottom);
    const CRect ink(cell.left + c.inkFrom, cell.top, cell.left + c.inkTo, cell.bottom);
    // Every pixel of the margin must be the stripe, while the strip beside it needs just one that
    // is not.
    EXPECT_EQ(ts.Count(free, kEven), free.Width() * free.Height()) << "format " << c.format;
    EXPECT_LT(ts.Count(ink, kEven), ink.Width() * ink.Height()) << "format " << c.format;
  }
}

// ---- Progress ------------------------------------------------------------------------------

TEST_F(CellPaint, ProgressTextIsNeverAPrintfFormat) {
  // The first %d becomes the percent, %% becomes one sign and the rest is copied as it stands.
  // "%d%% and %d" with 5 gives "5% and %d". An empty format gives the plain percent. A real printf
  // would look for arguments that were never passed for %s and %n.
  struct Case {
    const char16_t* format;
    int percent;
    const char16_t* shown;
  } cases[] = {
      {u"", 42, u"42%"},
      {u"%d%%", 42, u"42%"},
      {u"%s%n", 42, u"%s%n"},
      {u"%n%n%n%n%s%s%s", 7, u"%n%n%n%n%s%s%s"},
      {u"Copied %d of 100", 30, u"Copied 30 of 100"},
      {u"%d%% and %d", 5, u"5% and %d"},
      {u"%x %5d %ld", 9, u"%x %5d %ld"},
      {u"100%%", 9, u"100%"},
      {u"50%", 9, u"50%"},
      {u"%", 9, u"%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CXListCtrl::FormatProgressText(c.format, c.percent).ToUtf8(), CString(c.shown).ToUtf8())
        << CString(c.format).ToUtf8();

  // Painted, the same texts show; a hostile one paints literally.
  CXListCtrl* l = MakeList(CRect(4, 4, 404, 120), {60, 200, 60});
  // Text over the fill is the inverse of the stripe, RGB(0, 5, 50) or RGB(50, 20, 0). Both are
  // dark and would be hard to tell from the usual dark blue fill, but stand out on white.
  l->selectionColor = RGB(255, 255, 255);  // the fill, under text in the stripe's inverse
  for (int r = 0; r < 3; ++r) {
    l->InsertRow(r, u"r");
    l->GetCellData(r, 1)->kind = kCellProgress;
    l->SetCellProgress(r, 1, 60);
  }
  l->SetCellText(0, 1, u"%s%n%s%n");
  l->SetCellText(1, 1, u"%d%%");
  l->SetCellText(2, 1, u"%d%%%d%%%d%%%d%%");
  const Shot shot = Take(l);
  for (int r = 0; r < 3; ++r) {
    const CRect cell = CellRect(l, r, 1);
    const int centre = (cell.top + cell.bottom) / 2;
    const CRect bar(cell.left + 2, centre - 6, cell.right - 3, centre + 7);
    const COLORREF back = r % 2 ? kOdd : kEven;
    const COLORREF inverted = RGB(255 - GetRValue(back), 255 - GetGValue(back), 255 - GetBValue(back));
    EXPECT_GT(shot.CountNear(bar, inverted), 5) << "row " << r << ": its text over the fill";
    if (r == 0) {
      // The two text colours are kept apart by the tolerance: the even stripe's inverse has a blue
      // of 50, which is more than 48 away from black.
      EXPECT_GT(shot.CountNear(bar, kText), 5) << "the long text reaches beside the fill";
    }
  }
}

// The record is written directly, past SetCellProgress, so it is the painting itself that has to
// bound the percent.
TEST_F(CellPaint, ProgressStaysInsideItsBar) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 100), {80, 120, 80});
  l->InsertRow(0, u"left");
  l->SetCellText(0, 2, u"right");
  CellData* cell = l->GetCellData(0, 1);
  cell->kind = kCellProgress;
  const CRect r = CellRect(l, 0, 1);
  const int centre = (r.top + r.bottom) / 2;
  const int left = r.left + 1, right = r.right - 2, top = centre - 8, bottom = centre + 8;

  cell->progress = 0;
  const Shot zero = Take(l);
  // In a 120-pixel column the inside is 115 by 14, and all 1610 pixels must be the empty colour. A
  // "0%" or a sliver of fill would lower the count.
  EXPECT_EQ(zero.Count(CRect(left + 2, top + 2, right, bottom), RGB(224, 224, 224)),
            (right - left - 2) * (bottom - top - 2))
      << "progress 0: the background alone, no fill and no text";

  cell->progress = 100;
  const Shot full = Take(l);
  EXPECT_EQ(full.At(right - 1, bottom - 1), kSel) << "100 fills to the inner right edge";
  EXPECT_EQ(full.At(right, bottom - 1), GetSysColor(COLOR_BTNSHADOW));

  // Percents a record holds outside 0..100 paint as the nearest bound.
  struct Case {
    // Out-of-range values are compared with the shots of 0 and 100 over the whole client area, so
    // paint spilling into the neighbouring cells is caught too. The extremes of int would overflow
    // if a width were multiplied by the percent before bounding it. The smallest is written as a
    // subtraction because 2147483648 does not fit an int.
    int progress;
    const Shot* as;
  } cases[] = {{250, &full}, {100000, &full}, {-30, &zero}, {-2147483647 - 1, &zero}, {2147483647, &full}};
  CRect client;
  l->GetClientRect(&client);
  for (const Case& c : cases) {
    cell = l->GetCellData(0, 1);
    cell->progress = c.progress;
    const Shot s = Take(l);
    EXPECT_TRUE(s.SameIn(*c.as, client)) << c.progress;
  }
}

TEST_F(CellPaint, ProgressFillsOfAColumnStyle) {
  // The style's fills take the place of the list's selection colour and the grey background. The
  // text is switched off so that the inner area holds nothing but the two fills.
  ProgressColumnStyle style;
  style.background = FillSpec{0, kGreen, 0, 0, 0, 0};
  style.bar = FillSpec{0, kRed, 0, 0, 0, 0};
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 100), {80, 120});
  l->InsertRow(0, u"r");
  CellData* cell = l->GetCellData(0, 1);
  cell->kind = kCellProgress;
  cell->columnStyle = &style;
  cell->progress = 50;
  cell->progressTextShown = 0;
  const Shot shot = Take(l);
  const CRect r = CellRect(l, 0, 1);
  const int centre = (r.top + r.bottom) / 2;
  EXPECT_EQ(shot.At(r.left + 4, centre), kRed);
  EXPECT_EQ(shot.At(r.right - 4, centre), kGreen);
  EXPECT_EQ(shot.Count(CRect(r.left + 3, centre - 6, r.right - 3, centre + 7), kText), 0) << "no text";
}

// ---- Images --------------------------------------------------------------------------------

TEST_F(CellPaint, ImageCellsTakeOnlyLiveBitmapsAndPathsInsideTheSkin) {
  const std::string red = WritePicture("red.png", 16, 16, kRed);
  const std::string dir = std::string(std::getenv("FETTLE_TEST_TMP"));
  ::mkdir((dir + "/sub").c_str(), 0700);
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {60, 60, 60, 60});
  // The stripes alternate, so a refused cell is expected to show kEven in rows 2 and 4 and kOdd in
  // rows 3 and 5.
  for (int r = 0; r < 6; ++r) {
    l->InsertRow(r, u"r");
    l->GetCellData(r, 1)->kind = kCellImage;
  }
  // Setters repaint at once, so what they paint is said from here on.
  testing::internal::CaptureStderr();
  HBITMAP live = SolidBitmap(16, 16, kGreen);
  // Made without SolidBitmap, because the test deletes it early and the fixture would otherwise
  // delete the handle a second time.
  HBITMAP gone = ::CreateCompatibleBitmap(nullptr, 16, 16);
  HBRUSH brush = ::CreateSolidBrush(kGreen);
  l->SetCellBitmap(0, 1, live, false);
  l->SetCellImagePath(1, 1, S(red));
  // The folder "sub" exists and the path leads to the same red picture as row 1. An empty cell
  // therefore comes from refusing "..", not from a file that could not be found.
  l->SetCellImagePath(2, 1, S(dir + "/sub/../red.png"));
  l->SetCellImagePath(3, 1, S(dir + "\\sub\\..\\red.png"));
  // Handles no setter would take, written into the records directly: a
  // deleted bitmap, a brush, a forged number.
  l->GetCellData(4, 1)->bitmap = gone;
  ::DeleteObject(gone);
  // A live handle of the wrong kind: checking that the handle exists is not enough, it has to be a
  // bitmap.
  l->GetCellData(5, 1)->bitmap = reinterpret_cast<HBITMAP>(brush);
  Shot shot = Take(l);
  const std::string said = testing::internal::GetCapturedStderr();
  // Captures `shot` by reference, so after each new Take it looks at the latest picture.
  auto shows = [&](int row, COLORREF c) {
    const CRect cell = CellRect(l, row, 1);
    return shot.At(cell.left + 6 + 8, (cell.top + cell.bottom) / 2) == c;
  };
  EXPECT_TRUE(shows(0, kGreen)) << "a live bitmap";
  EXPECT_TRUE(shows(1, kRed)) << "a file";
  EXPECT_TRUE(shows(2, kEven)) << "\"..\" is refused";
  EXPECT_TRUE(shows(3, kOdd)) << "\"..\" between back-slashes too";
  EXPECT_TRUE(shows(4, kEven)) << "a deleted bitmap";
  EXPECT_TRUE(shows(5, kOdd)) << "another kind's handle";
  EXPECT_NE(said.find("sub/../red.png"), std::string::npos) << said;
  EXPECT_NE(said.find("leaves the skin folder"), std::string::npos) << said;
  // Said once, not at every paint.
  testing::internal::CaptureStderr();
  Take(l);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  l->GetCellData(5, 1)->bitmap = platform::ToHandle<HBITMAP>(0x7fff1206u);
  shot = Take(l);
  EXPECT_TRUE(shows(5, kOdd)) << "a forged number";
  l->GetCellData(4, 1)->bitmap = nullptr;
  l->GetCellData(5, 1)->bitmap = nullptr;

  // A bitmap the cell was lent outlives the cell.
  l->DeleteRow(0);
  // The setter was told false, so deleting the row must leave the handle a valid bitmap; the
  // fixture deletes it later.
  EXPECT_EQ(::GetObjectType(live), DWORD(OBJ_BITMAP));
  ::DeleteObject(brush);
}

// One tall picture, 10 by 40, goes into three columns: 1 left-aligned, 2 centred and 3 with a
// style that asks for 8 by 8.
TEST_F(CellPaint, ImagePlacementSizesAndChangedFiles) {
  const std::string path = WritePicture("tall.png", 10, 40, kRed);
  auto* l = MakeList<StyledList>(CRect(4, 4, 404, 200), {60, 100, 100, 100});
  ImageColumnStyle style;
  style.imageWidth = 8;
  style.imageHeight = 8;
  l->styledColumn = 3;
  l->style = &style;
  LVCOLUMNW c{};
  c.mask = LVCF_FMT;
  c.fmt = LVCFMT_CENTER;
  l->SetColumn(2, &c);
  l->InsertRow(0, u"r");
  for (int col = 1; col < 4; ++col) {
    l->GetCellData(0, col)->kind = kCellImage;
    l->SetCellImagePath(0, col, S(path));
  }
  Shot shot = Take(l);
  const CRect a = CellRect(l, 0, 1), b = CellRect(l, 0, 2), s = CellRect(l, 0, 3);
  const int rowH = a.Height();
  // Without a style: the cell's height, the width in proportion.
  const int w = 10 * rowH / 40;
  EXPECT_EQ(shot.Count(a, kRed), w * rowH);
  EXPECT_EQ(shot.At(a.left + 6, a.top), kRed);
  EXPECT_EQ(shot.At(a.left + 5, a.top), kEven);
  // With a 24-pixel row the picture is 10 * 24 / 40 = 6 wide. Centring takes place in what remains
  // after the 6-pixel margin: 6 + (100 - 6 - 6) / 2 puts it 50 pixels into the cell.
  const int bx = b.left + 6 + (b.right - b.left - 6 - w) / 2;
  EXPECT_EQ(shot.At(bx, b.top + 1), kRed) << "centred";
  EXPECT_EQ(shot.At(bx - 1, b.top + 1), kEven);
  // The style's size: the picture reduced into it on a white canvas.
  EXPECT_EQ(shot.Count(s, kRed), 2 * 8);
  // Fitted into 8 by 8, the picture is 8 high and 10 * 8 / 40 = 2 wide: 16 red pixels, and the
  // other 48 of the canvas are white.
  EXPECT_EQ(shot.Count(s, RGB(255, 255, 255)), 8 * 8 - 2 * 8);

  // A column hidden through its header draws nothing.
  l->SetColumnWidth(2, 0);
  shot = Take(l);
  CRect client;
  l->GetClientRect(&client);
  // What is left is the picture of column 1 and the small one of column 3. Counting over the whole
  // client area shows that the hidden column's picture has not landed in a neighbour.
  EXPECT_EQ(shot.Count(client, kRed), w * rowH + 2 * 8);

  // A file that changes on disk is read again.
  WritePicture("tall.png", 10, 40, kGreen);
  struct stat st {};
  ::stat(path.c_str(), &st);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  // The new file has the same name and dimensions, and both writes may fall within the same
  // second. Moving the modification time 5 seconds on makes the change certain to show in the
  // file's times.
  times[1].tv_sec += 5;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  shot = Take(l);
  EXPECT_EQ(shot.Count(CellRect(l, 0, 1), kGreen), w * rowH);
}

// Owner-data image cells name their picture by text, which is looked up in the skin folder. A
// refused path and a missing file both leave the bare stripe; the refused one is also reported.
TEST_F(CellPaint, OwnerDataImagesInTheSkinFolder) {
  SetSkinRoot("tests/pages/combobox/skins");
  auto* o = MakeList<OwnerList>(CRect(4, 4, 304, 200), {60, 100}, LVS_SHOWSELALWAYS | LVS_OWNERDATA);
  o->kinds = {u"", u"image"};
  o->SetItemCount(1);
  o->texts = {u"r", u"combo-button.png"};
  Shot shot = Take(o);
  const CRect cell = CellRect(o, 0, 1);
  EXPECT_LT(shot.Count(cell, kEven), cell.Width() * cell.Height() - 20) << "a picture of the skin";
  o->texts = {u"r", u"../default/combo-button.png"};
  testing::internal::CaptureStderr();
  shot = Take(o);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shot.Count(cell, kEven), cell.Width() * cell.Height()) << "refused: it climbs out";
  EXPECT_NE(said.find("leaves the skin folder"), std::string::npos) << said;
  o->texts = {u"r", u"missing.png"};
  shot = Take(o);
  EXPECT_EQ(shot.Count(cell, kEven), cell.Width() * cell.Height());
}

// ---- Combo and edit cells of the selected row ----------------------------------------------

TEST_F(CellPaint, SelectedComboOpensItsListUnderTheBox) {
  ComboItems items = {u"alpha", u"", u"beta", u"gamma"};
  ComboColumnStyle style;
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {80, 120});
  l->InsertRow(0, u"r");
  l->SetCellCombo(0, 1, 1, &items, 3, 2);
  CellData* cell = l->GetCellData(0, 1);
  cell->kind = kCellCombo;
  cell->columnStyle = &style;
  l->SetFocus();
  const CRect r = CellRect(l, 0, 1);
  // A click on the arrow square drops it; the paint opens the list.
  Screen()->Click(ScreenAt(l, POINT{r.right - 6, (r.top + r.bottom) / 2}));
  Pump();
  // ASSERT rather than EXPECT, as the checks below go through this pointer.
  ASSERT_NE(l->comboList, nullptr);
  ASSERT_NE(l->comboList->m_hWnd, nullptr);
  EXPECT_EQ(l->comboList->listBox.GetCount(), 3) << "empty items are left out";
  EXPECT_EQ(l->comboList->listBox.GetCurSel(), 1) << "the item equal to the text";
  EXPECT_EQ(l->savedComboText.str(), u"beta");
  CRect drop;
  l->comboList->GetWindowRect(&drop);
  l->ScreenToClient(&drop);
  const int centre = (r.top + r.bottom) / 2;
  EXPECT_EQ(drop.left, r.left + 1);
  // The box reaches 10 pixels below the centre; the list starts one pixel higher, so that their
  // borders overlap.
  EXPECT_EQ(drop.top, centre + 10 - 1);
  EXPECT_EQ(drop.right, r.right - 3);
  EXPECT_TRUE(l->comboFontMade);
  SaveShot("cellpaint_combo_open.png", true);

  // An empty cell text takes the item at the combo index when painted.
  l->comboList->DestroyWindow();
  // The test closes the list by hand. The pointer and both dropped flags have to be reset along
  // with it, or the next paint would still take the combo for open.
  delete l->comboList;
  l->comboList = nullptr;
  cell = l->GetCellData(0, 1);
  cell->dropped = 0;
  l->comboDropping = 0;
  cell->text.Empty();
  // This index counts the blank item, so 3 is "gamma". The paint stores the text in the cell and
  // does not merely draw it, which is why both getters return it afterwards.
  cell->comboIndex = 3;
  Take(l);
  EXPECT_EQ(l->GetCellText(0, 1).str(), u"gamma");
  EXPECT_EQ(l->GetItemText(0, 1).str(), u"gamma");
}

// The requested row count is held between 1 and 256. It is not cut to the number of items: 3 rows
// are shown for two items.
TEST_F(CellPaint, DropListRowsAreBounded) {
  ComboItems items = {u"one", u"two"};
  struct Case {
    int rows, shown;
  } cases[] = {{3, 3}, {0, 1}, {-5, 1}, {1000000000, 256}};
  for (const Case& c : cases) {
    lists.clear();
    CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {80, 120});
    l->InsertRow(0, u"r");
    l->SetCellCombo(0, 1, 1, &items, c.rows, 0);
    CellData* cell = l->GetCellData(0, 1);
    cell->kind = kCellCombo;
    // Setting the flag on a selected row makes the next paint open the list, without a click.
    cell->dropped = 1;
    l->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Take(l);
    ASSERT_NE(l->comboList, nullptr) << c.rows;
    EXPECT_EQ(l->comboList->visibleRows, c.shown) << c.rows;
    CRect drop;
    l->comboList->GetWindowRect(&drop);
    // The height follows the bounded count plus 5 pixels, so a request for 1000000000 rows neither
    // overflows nor gives a window of that size.
    EXPECT_EQ(drop.Height(), c.shown * l->comboList->GetDropRowHeight() + 5) << c.rows;
  }
}

TEST_F(CellPaint, SelectedEditCellPlacesTheField) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {80, 120});
  l->InsertRow(0, u"r");
  l->InsertRow(1, u"s");
  l->GetCellData(0, 1)->kind = kCellEdit;
  l->SetCellText(0, 1, u"words");
  l->SetFocus();
  const CRect r = CellRect(l, 0, 1);
  Screen()->Click(ScreenAt(l, r.CenterPoint()));
  Pump();
  ASSERT_NE(l->editWnd, nullptr);
  ASSERT_TRUE(l->editWnd->IsWindowVisible());
  CRect placed;
  l->editWnd->GetWindowRect(&placed);
  l->ScreenToClient(&placed);
  const int centre = (r.top + r.bottom) / 2;
  // The field leaves 2 pixels free at either side and is 16 high around the row's centre, which
  // keeps it within the 24-pixel row.
  EXPECT_EQ(placed, CRect(r.left + 2, centre - 8, r.right - 2, centre + 8));
  EXPECT_EQ(::GetFocus(), l->editWnd->m_hWnd);
  EXPECT_EQ(l->editWnd->GetWindowText().str(), u"words");
}

// ---- The empty list ------------------------------------------------------------------------

TEST_F(CellPaint, EmptyListTextAndImage) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {150, 150});
  // A colour nothing else in this list uses, so counting it finds the empty-list text and nothing
  // more.
  l->textColor = RGB(0, 0, 160);
  CRect head;
  l->GetHeaderCtrl()->GetWindowRect(&head);
  // The header is part of the client area, so the distances below are measured from its lower edge
  // and not from 0.
  l->ScreenToClient(&head);
  CRect client;
  l->GetClientRect(&client);
  Shot shot = Take(l);
  EXPECT_GT(shot.Count(CRect(0, head.bottom + 10, client.right, head.bottom + 30), RGB(0, 0, 160)), 10)
      << "the empty-list text, 10 pixels below the header";
  EXPECT_EQ(shot.Count(CRect(0, head.bottom, client.right, head.bottom + 9), RGB(0, 0, 160)), 0);
  EXPECT_EQ(shot.At(5, client.bottom - 5), kBack);

  // Rows hide it; once the last one goes it shows again.
  l->InsertRow(0, u"row");
  shot = Take(l);
  EXPECT_EQ(shot.Count(CRect(0, head.bottom + 30, client.right, client.bottom), RGB(0, 0, 160)), 0);
  l->DeleteRow(0);
  shot = Take(l);
  EXPECT_GT(shot.Count(CRect(0, head.bottom + 10, client.right, head.bottom + 30), RGB(0, 0, 160)), 10);

  // A picture smaller than the area fills it in nine parts.
  l->emptyImage.Load(S(WritePicture("empty.png", 30, 30, kGreen)).GetString());
  ASSERT_TRUE(l->emptyImage.IsValid());
  shot = Take(l);
  EXPECT_EQ(shot.At(client.right / 2, (head.bottom + client.bottom) / 2), kGreen);
  EXPECT_EQ(shot.At(2, client.bottom - 2), kGreen);
  // The picture replaces the text; the two are not shown together.
  EXPECT_EQ(shot.Count(client, RGB(0, 0, 160)), 0);
  // One larger both ways is drawn at its own size from the top-left corner.
  l->emptyImage.Load(S(WritePicture("big.png", 400, 300, kRed, kGreen)).GetString());
  shot = Take(l);
  // The picture's halves meet at x = 200. Scaled down to a list at most 300 wide they would meet
  // at 150 or less, and x = 190 would already be green.
  EXPECT_EQ(shot.At(190, head.bottom + 2), kRed) << "at its own size, not scaled";
  EXPECT_EQ(shot.At(210, head.bottom + 2), kGreen);
}

// Both the area below the rows and the rows themselves take the disabled colour, so no stripe is
// left. The second probe lies in a cell's top right corner, away from any text.
TEST_F(CellPaint, DisabledListErasesInItsColour) {
  CXListCtrl* l = MakeList(CRect(4, 4, 304, 200), {150, 150});
  l->InsertRow(0, u"row");
  l->EnableWindow(FALSE);
  const Shot shot = Take(l);
  CRect client;
  l->GetClientRect(&client);
  EXPECT_EQ(shot.At(5, client.bottom - 5), kDisBack) << "below the rows";
  EXPECT_EQ(shot.At(CellRect(l, 0, 1).right - 2, CellRect(l, 0, 1).top + 1), kDisBack);
}

// ---- Screenshots ---------------------------------------------------------------------------

TEST_F(CellPaint, ScreenshotOfEveryKindAndState) {
  const HBITMAP picture = SolidBitmap(16, 16, kRed);
  ComboColumnStyle comboStyle;
  ProgressColumnStyle progressStyle;
  progressStyle.background = FillSpec{2, RGB(250, 250, 250), RGB(200, 200, 200), 0, 0, 0};
  progressStyle.bar = FillSpec{2, RGB(120, 200, 120), RGB(20, 120, 20), 0, 0, 0};
  const std::vector<int> widths = {60, 40, 40, 50, 70, 70, 50};
  struct ListSpec {
    DWORD style;
    bool fullRow, focus, enabled;
  } specs[] = {
      {LVS_SHOWSELALWAYS, true, true, true},    // focused, full row
      {LVS_SHOWSELALWAYS, true, false, true},   // without focus, show-selection-always
      {LVS_SHOWSELALWAYS, false, false, true},  // without focus, cell selection
      {LVS_SHOWSELALWAYS, true, false, false},  // disabled
  };
  // Five lists stacked down to 528 need a taller page than the fixture's 400. The page is replaced
  // before any list is made, because lists are children of the page's window.
  NewPage({480, 620});
  Build();
  CXListCtrl* focused = nullptr;
  int top = 2;
  for (const ListSpec& s : specs) {
    CXListCtrl* l = MakeList(CRect(2, top, 472, top + 112), widths, s.style, s.fullRow);
    for (int r = 0; r < 2; ++r) FillKindsRow(l, r, picture);
    l->InsertRow(2, u"");
    l->GetCellData(2, 0)->kind = kCellGroupLine;
    l->GetCellData(2, 0)->groupLabel = u"Group line";
    l->GetCellData(1, kProgressCol)->columnStyle = &progressStyle;
    l->SetCellText(1, kProgressCol, u"%d%% done");
    l->GetCellData(1, kComboCol)->columnStyle = &comboStyle;
    l->SetBoldRow(0);
    l->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    if (!s.enabled) l->EnableWindow(FALSE);
    if (s.focus) focused = l;
    // Each list is 112 high with a gap of 2, so they start at 2, 116, 230 and 344, and the empty
    // one at 458.
    top += 114;
  }
  CXListCtrl* empty = MakeList(CRect(2, top, 472, top + 70), {200, 200});
  (void)empty;
  ASSERT_NE(focused, nullptr);
  // Given after all lists exist, since a window loses the focus as soon as another one takes it.
  focused->SetFocus();
  Repaint();
  SaveShot("cellpaint_kinds_states.png");
}

// Apart from the picture files being written, nothing here is checked by pixel; the result is a
// screenshot to look at.
TEST_F(CellPaint, ScreenshotOfPicturesAndOwnerData) {
  NewPage({480, 300});
  Build();
  CheckColumnStyle check;
  check.checkImage.Load(S(WritePicture("halves.png", 24, 12, RGB(200, 60, 60), RGB(60, 160, 60))).GetString());
  const std::string tall = WritePicture("tall.png", 12, 40, RGB(40, 90, 200));
  auto* l = MakeList<StyledList>(CRect(2, 2, 472, 140), {70, 80, 90, 90, 90});
  ImageColumnStyle style;
  // Unlike columns 2 and 3, where the picture follows the row's height, this column fits the 12 by
  // 40 picture into 20 by 20, which makes it 6 wide.
  style.imageWidth = 20;
  style.imageHeight = 20;
  l->styledColumn = 4;
  l->style = &style;
  for (int col : {2, 3}) {
    LVCOLUMNW c{};
    c.mask = LVCF_FMT;
    c.fmt = col == 2 ? LVCFMT_CENTER : LVCFMT_RIGHT;
    l->SetColumn(col, &c);
  }
  for (int r = 0; r < 3; ++r) {
    l->InsertRow(r, S("row " + std::to_string(r)));
    CellData* cell = l->GetCellData(r, 1);
    cell->kind = kCellCheck;
    cell->check = r % 2;
    cell->columnStyle = &check;
    l->SetCellText(r, 1, r == 2 ? CString(u"with text") : CString());
    for (int col = 2; col < 5; ++col) {
      l->GetCellData(r, col)->kind = kCellImage;
      l->SetCellImagePath(r, col, S(tall));
    }
  }
  // Much longer than its 70-pixel column, to show how text that does not fit is drawn.
  l->SetCellText(2, 0, u"/a/long/path/to/some/file.txt");
  auto* o = MakeList<OwnerList>(CRect(2, 150, 472, 290), {90, 90, 90}, LVS_SHOWSELALWAYS | LVS_OWNERDATA);
  o->kinds = {u"", u"checkbox", u"image"};
  o->texts = {u"owner data", u"true", S(tall)};
  // A million rows cost nothing to set up, as an owner-data list stores no records; each visible
  // row asks for its texts and gets the same three.
  o->SetItemCount(1000000);
  o->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  o->SetFocus();
  Repaint();
  SaveShot("cellpaint_pictures_ownerdata.png");
}

}  // namespace
