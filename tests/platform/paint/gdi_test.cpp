// Pixel checks of the GDI rasteriser on memory DCs.
#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/platform/paint/pixels.h"

using namespace ptest;

namespace {

struct Pt {
  int x, y;
};

// Puts the colour first so that width and style can be left at a solid one-pixel pen.
HPEN Pen(COLORREF c, int width = 1, int style = PS_SOLID) { return CreatePen(style, width, c); }

// Selects an object for the scope and deletes it afterwards.
struct Use {
  // Declare a Use after its MemDC, so that it is destroyed while the DC still exists. The old
  // object must go back before the delete, because DeleteObject refuses an object that is still
  // selected.
  HDC dc;
  HGDIOBJ obj, old;
  Use(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
  ~Use() {
    SelectObject(dc, old);
    DeleteObject(obj);
  }
};

}  // namespace

TEST(GdiLines, EndPointIsLeftOutAndNothingIsBlended) {
  // The pixel lists hold the start point and leave out the end point, so a line and its reverse
  // differ: 2 to 6 paints columns 2..5, while 6 to 2 paints 6..3. A line of zero length paints
  // nothing.
  struct Case {
    Pt from, to;
    std::vector<Pt> pixels;
  } cases[] = {
      {{2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {{6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
      {{5, 5}, {5, 5}, {}},
  };
  for (const Case& c : cases) {
    MemDC m(16, 12);
    Use pen(m.dc, Pen(kBlack));
    MoveToEx(m.dc, c.from.x, c.from.y, nullptr);
    ASSERT_TRUE(LineTo(m.dc, c.to.x, c.to.y));
    // LineTo moves the current position to the end point even though that pixel stays unpainted,
    // which lets a following LineTo begin there without a gap.
    POINT pos{};
    GetCurrentPositionEx(m.dc, &pos);
    EXPECT_EQ(pos.x, c.to.x);
    EXPECT_EQ(pos.y, c.to.y);
    // The count together with the pixel checks below proves the exact set: the listed pixels are
    // black and there are no others.
    EXPECT_EQ(m.Count(kBlack), int(c.pixels.size())) << m.Art({0, 0, 16, 12});
    for (Pt p : c.pixels) EXPECT_EQ(m.Px(p.x, p.y), kBlack) << p.x << "," << p.y;
    // Background and pen make two colours, and a third would be a blended edge. The zero-length
    // case leaves just one, hence "at most".
    EXPECT_LE(m.Colours().size(), 2u);
  }
}

TEST(GdiLines, ShallowLineHasOnePixelPerColumnAndAWidePenIsSolid) {
  MemDC m(40, 20);
  {
    Use pen(m.dc, Pen(kRed));
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 30, 7);
  }
  // The line runs from x = 0 to 30 with the end point left out, so it covers columns 0..29.
  EXPECT_EQ(m.Count(kRed), 30);
  for (int x = 0; x < 30; ++x) {
    int n = 0;
    for (int y = 0; y < 20; ++y) n += m.Px(x, y) == kRed;
    EXPECT_EQ(n, 1) << "column " << x;
  }
  EXPECT_EQ(m.Colours().size(), 2u);

  MemDC w(40, 20);
  {
    Use pen(w.dc, Pen(kBlue, 5));
    MoveToEx(w.dc, 5, 10, nullptr);
    LineTo(w.dc, 30, 10);
  }
  RECT b = w.Bounds();
  // A pen of width 5 centred on y = 10 covers rows 8..12. The samples at x = 17 sit in the middle
  // of the line, away from its caps.
  EXPECT_EQ(b.bottom - b.top, 5);
  EXPECT_EQ(w.Px(17, 8), kBlue);
  EXPECT_EQ(w.Px(17, 12), kBlue);
  EXPECT_EQ(w.Colours().size(), 2u);
}

TEST(GdiLines, FarAwayEndPointsCostOnlyWhatIsVisible) {
  // Lines reaching far off the surface draw their visible part, at once.
  MemDC m(32, 32);
  {
    Use pen(m.dc, Pen(kBlack));
    MoveToEx(m.dc, 0, 5, nullptr);
    LineTo(m.dc, INT_MAX, 5);
    // The distance from INT_MIN to INT_MAX is 4294967295, which does not fit a 32-bit int, so the
    // line's deltas need wider arithmetic. The diagonal still has to pass exactly through (10,
    // 10).
    MoveToEx(m.dc, INT_MIN, INT_MIN, nullptr);
    LineTo(m.dc, INT_MAX, INT_MAX);
    MoveToEx(m.dc, 3, -2000000000, nullptr);
    LineTo(m.dc, 3, 2000000000);
  }
  for (int x = 0; x < 32; ++x) EXPECT_EQ(m.Px(x, 5), kBlack) << x;
  for (int y = 0; y < 32; ++y) EXPECT_EQ(m.Px(3, y), kBlack) << y;
  EXPECT_EQ(m.Px(10, 10), kBlack);  // the diagonal
  // Dashes keep their phase however far off the line starts.
  MemDC d1(40, 4), d2(40, 4);
  {
    Use p1(d1.dc, Pen(kBlack, 1, PS_DOT));
    Use p2(d2.dc, Pen(kBlack, 1, PS_DOT));
    MoveToEx(d1.dc, -3000, 1, nullptr);
    LineTo(d1.dc, 40, 1);
    MoveToEx(d2.dc, -3000, 1, nullptr);
    LineTo(d2.dc, 100000000, 1);
  }
  // Both lines start at -3000 and differ only in where they end beyond the right edge, so the
  // visible dots must match.
  EXPECT_EQ(d1.Art({0, 0, 40, 4}), d2.Art({0, 0, 40, 4}));
  // The count fits dots of three pixels on and three off. The period is 6 and 3000 is a multiple
  // of it, so column 0 starts a dot: six full periods give 18 pixels and columns 36..38 give 3
  // more.
  EXPECT_EQ(d1.Count(kBlack), 21);
  // Absurdly wide pens and far shapes finish too.
  MemDC w(16, 16);
  {
    Use pen(w.dc, Pen(kBlue, 1000000));
    Rectangle(w.dc, -5000000, -5000000, 5000000, 5000000);
    Ellipse(w.dc, 0, 0, 16, 16);
    Pie(w.dc, -1000000000, -1000000000, 1000000000, 1000000000, 0, -5, 5, 0);
    Arc(w.dc, -1000000000, -1000000000, 1000000000, 1000000000, 0, -5, 5, 0);
    MoveToEx(w.dc, -100000, 8, nullptr);
    // This last line reaches 500000 pixels above and below y = 8, so it alone covers the 16 x 16 =
    // 256 pixels counted below, whatever the shapes before it left behind.
    LineTo(w.dc, 100000, 8);
  }
  EXPECT_EQ(w.Count(kBlue), 256);
}

TEST(GdiShapes, RightAndBottomEdgesAreExclusive) {
  // Each case draws on a fresh surface and names the box that must enclose what it drew, in the
  // usual form with right and bottom one past the last pixel.
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    RECT bounds;
  } cases[] = {
      {"Rectangle", [](HDC dc) { Rectangle(dc, 2, 3, 12, 9); }, {2, 3, 12, 9}},
      {"Rectangle reversed", [](HDC dc) { Rectangle(dc, 12, 9, 2, 3); }, {2, 3, 12, 9}},
      {"Rectangle without pen",
       [](HDC dc) {
         // Without a pen, the rectangle loses its last column and row: 12, 9 becomes 11, 8 in the
         // expected box.
         HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 2, 3, 12, 9);
         SelectObject(dc, old);
       },
       {2, 3, 11, 8}},
      {"FillRect",
       [](HDC dc) {
         RECT r{4, 4, 20, 10};
         FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
       },
       {4, 4, 20, 10}},
      {"FrameRect",
       [](HDC dc) {
         RECT r{4, 4, 20, 10};
         FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
       },
       {4, 4, 20, 10}},
      {"RoundRect", [](HDC dc) { RoundRect(dc, 2, 3, 30, 20, 8, 8); }, {2, 3, 30, 20}},
      {"Ellipse", [](HDC dc) { Ellipse(dc, 4, 4, 24, 14); }, {4, 4, 24, 14}},
      {"Polygon",
       [](HDC dc) {
         // A polygon's vertices are themselves painted by the pen, unlike a rectangle's right and
         // bottom edges. The largest x of 25 and y of 20 therefore give an exclusive box edge of
         // 26 and 21.
         POINT p[] = {{5, 2}, {25, 2}, {15, 20}};
         Polygon(dc, p, 3);
       },
       {5, 2, 26, 21}},
  };
  for (const Case& c : cases) {
    MemDC m(40, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    // The default brush is white like the surface, so the case without a pen would show nothing.
    // The red fill makes the interior count towards the bounds.
    HGDIOBJ oldBrush = SelectObject(m.dc, red);
    c.draw(m.dc);
    SelectObject(m.dc, oldBrush);
    DeleteObject(red);
    EXPECT_EQ(m.Bounds(), c.bounds) << c.name << "\n" << m.Art({0, 0, 40, 30});
  }
}

TEST(GdiShapes, PieAndArcFollowTheRadials) {
  // Counter-clockwise from the radial through (20, 10) to the one through (10, 0).
  MemDC m(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ ob = SelectObject(m.dc, red);
  // The last four arguments are points on the two radials, seen from the centre (10, 10). One
  // points right and the other up, so going counter-clockwise between them leaves the upper right
  // quarter.
  ASSERT_TRUE(Pie(m.dc, 0, 0, 20, 20, 20, 10, 10, 0));
  SelectObject(m.dc, ob);
  DeleteObject(red);
  // One sample is taken in each quarter, and just the upper right one is filled.
  EXPECT_EQ(m.Px(14, 6), kRed);
  EXPECT_EQ(m.Px(5, 14), kWhite);
  EXPECT_EQ(m.Px(5, 5), kWhite);
  EXPECT_EQ(m.Px(14, 14), kWhite);
  MemDC a(20, 20);
  ASSERT_TRUE(Arc(a.dc, 0, 0, 20, 20, 20, 10, 10, 0));
  RECT b = a.Bounds();
  // The curve must stay in the upper right quarter. The limits of 9 and 11 leave one pixel around
  // the centre for rounding.
  EXPECT_GE(b.left, 9);
  EXPECT_LE(b.bottom, 11);
  EXPECT_EQ(a.Px(14, 6), kWhite);  // an arc is only the curve
}

TEST(GdiShapes, OutlineInPenColourFillInBrushColour) {
  MemDC m(40, 30);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ ob = SelectObject(m.dc, red);
  Rectangle(m.dc, 2, 3, 12, 9);
  // The DC's default pen is black and one pixel wide. The rectangle's last column is 11 and its
  // last row is 8, so the outline lies inside the given box.
  EXPECT_EQ(m.Px(2, 3), kBlack);
  EXPECT_EQ(m.Px(11, 8), kBlack);
  EXPECT_EQ(m.Px(11, 5), kBlack);
  // (3, 4) and (10, 7) are the first and last pixels inside the outline, so the fill has to reach
  // right up to it.
  EXPECT_EQ(m.Px(3, 4), kRed);
  EXPECT_EQ(m.Px(10, 7), kRed);
  // Corners of a rounded rectangle and an ellipse stay untouched.
  RoundRect(m.dc, 14, 2, 38, 28, 10, 10);
  EXPECT_EQ(m.Px(14, 2), kWhite);
  EXPECT_EQ(m.Px(37, 27), kWhite);
  EXPECT_EQ(m.Px(26, 2), kBlack);
  EXPECT_EQ(m.Px(26, 15), kRed);
  SelectObject(m.dc, ob);
  DeleteObject(red);
  // FrameRect leaves the inside alone.
  MemDC f(20, 20);
  RECT r{2, 2, 12, 12};
  FrameRect(f.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // The frame is one pixel thick around a 10 x 10 box: 4 * 10 minus the 4 corners counted twice is
  // 36.
  EXPECT_EQ(f.Count(kBlack), 36);
  EXPECT_EQ(f.Px(3, 3), kWhite);
}

TEST(GdiBrushes, HatchesPatternsAndTheDCBrush) {
  // A horizontal hatch: every eighth row in the brush colour, the rest in the
  // background colour when opaque and untouched when transparent.
  for (int mode : {OPAQUE, TRANSPARENT}) {
    MemDC m(16, 16, kWhite);
    SetBkColor(m.dc, kGreen);
    SetBkMode(m.dc, mode);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kRed);
    RECT r{0, 0, 16, 16};
    FillRect(m.dc, &r, hatch);
    // FillRect takes the brush as an argument and does not leave it selected, so it can be deleted
    // straight away.
    DeleteObject(hatch);
    EXPECT_EQ(m.Px(3, 7), kRed);
    EXPECT_EQ(m.Px(3, 15), kRed);
    EXPECT_EQ(m.Px(3, 0), mode == OPAQUE ? kGreen : kWhite);
    // The hatch falls on rows 7 and 15, two rows of 16 pixels. Red in another row would raise the
    // count.
    EXPECT_EQ(m.Count(kRed), 32);
  }
  // An unknown hatch style yields no brush.
  EXPECT_EQ(CreateHatchBrush(99, kRed), nullptr);
  // A pattern brush tiles its bitmap from the brush origin.
  MemDC tile(2, 2, kBlue);
  SetPixel(tile.dc, 0, 0, kRed);
  HBRUSH pat = CreatePatternBrush(tile.bmp);
  ASSERT_NE(pat, nullptr);
  MemDC p(6, 6);
  RECT all{0, 0, 6, 6};
  FillRect(p.dc, &all, pat);
  // With the origin at 0, 0, the 2 x 2 tile puts red where x and y are both even. In a 6 x 6 area
  // that is 3 * 3 = 9 pixels.
  EXPECT_EQ(p.Px(0, 0), kRed);
  EXPECT_EQ(p.Px(2, 4), kRed);
  EXPECT_EQ(p.Px(1, 0), kBlue);
  EXPECT_EQ(p.Count(kRed), 9);
  DeleteObject(pat);
  // DC_BRUSH paints in the DC's own brush colour.
  MemDC d(4, 4);
  SetDCBrushColor(d.dc, kRed);
  RECT q{0, 0, 2, 2};
  FillRect(d.dc, &q, HBRUSH(GetStockObject(DC_BRUSH)));
  EXPECT_EQ(d.Px(1, 1), kRed);
  EXPECT_EQ(d.Px(2, 2), kWhite);
  // System colour brushes as (HBRUSH)(COLOR_x + 1).
  RECT all4{0, 0, 4, 4};
  // The index is raised by one so that system colour 0 does not turn into a null handle. FillRect
  // accepts such a value in place of a real brush, and there is nothing to delete.
  FillRect(d.dc, &all4, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
  EXPECT_EQ(d.Px(3, 3), GetSysColor(COLOR_BTNFACE));
}

TEST(GdiPixels, SetPixelAndGetPixel) {
  MemDC m(8, 8);
  // SetPixel returns the colour it stored, and CLR_INVALID when the point cannot be drawn.
  EXPECT_EQ(SetPixel(m.dc, 3, 4, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(m.dc, 3, 4), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(m.dc, 4, 4), kWhite);
  // The first four points lie one pixel outside each edge. The last would overflow a 32-bit pixel
  // offset if it were computed before the range check.
  for (Pt p : {Pt{-1, 0}, Pt{0, -1}, Pt{8, 0}, Pt{0, 8}, Pt{INT_MAX, INT_MIN}}) {
    EXPECT_EQ(GetPixel(m.dc, p.x, p.y), CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc, p.x, p.y, kRed), CLR_INVALID);
  }
  // SetPixelV reports success as a BOOL instead of returning the colour.
  EXPECT_TRUE(SetPixelV(m.dc, 7, 7, kBlue));
  EXPECT_EQ(GetPixel(m.dc, 7, 7), kBlue);
}

TEST(GdiBlit, RasterOperationsCombineSourcePatternAndDestination) {
  // The operations work bit by bit on each channel, so the expected values follow from plain C
  // operators on the packed colours. For SRCERASE the red channel is 0xF0 & ~0x5A = 0xF0 & 0xA5 =
  // 0xA0.
  const COLORREF S = RGB(0xF0, 0xCC, 0x33), D = RGB(0x5A, 0x0F, 0xC3), P = RGB(0x81, 0x66, 0x18);
  // A COLORREF uses the low 24 bits, so complements are masked with this to clear the top byte.
  const COLORREF M = 0xFFFFFF;
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF expect;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & (~D & M)},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & M},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & M},
      {"MERGECOPY", MERGECOPY, P & S},
      {"MERGEPAINT", MERGEPAINT, (~S & M) | D},
      {"PATCOPY", PATCOPY, P},
      {"PATPAINT", PATPAINT, P | (~S & M) | D},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, ~D & M},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, M},
  };
  // The cases share one source because it is only read, while each gets a fresh destination that
  // still holds D.
  MemDC src(8, 8, S);
  for (const Case& c : cases) {
    MemDC dst(8, 8, D);
    HBRUSH pat = CreateSolidBrush(P);
    HGDIOBJ ob = SelectObject(dst.dc, pat);
    EXPECT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, c.rop)) << c.name;
    SelectObject(dst.dc, ob);
    DeleteObject(pat);
    // The block covers 2..5 in both directions. Its two opposite corners must change, and the
    // pixels diagonally next to them must keep D.
    EXPECT_EQ(dst.Px(2, 2), c.expect) << c.name;
    EXPECT_EQ(dst.Px(5, 5), c.expect) << c.name;
    EXPECT_EQ(dst.Px(6, 6), D) << c.name;
    EXPECT_EQ(dst.Px(1, 1), D) << c.name;
  }
}

TEST(GdiBlit, BlitCopiesOffsetsAndOverlapsWithinOneDC) {
  MemDC m(16, 16);
  SetPixel(m.dc, 0, 0, kRed);
  SetPixel(m.dc, 1, 0, kGreen);
  SetPixel(m.dc, 2, 0, kBlue);
  // Overlapping copy to the right by one within the same DC.
  ASSERT_TRUE(BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(m.Px(0, 0), kRed);
  EXPECT_EQ(m.Px(1, 0), kRed);
  EXPECT_EQ(m.Px(2, 0), kGreen);
  EXPECT_EQ(m.Px(3, 0), kBlue);
  // Source outside its bitmap leaves the destination alone.
  MemDC d(4, 4, kBlack);
  // Starting at 14 in a 16-pixel source leaves just a 2 x 2 corner to copy. Destination pixels
  // 0..1 turn white, the others stay black, and the call still succeeds.
  EXPECT_TRUE(BitBlt(d.dc, 0, 0, 4, 4, m.dc, 14, 14, SRCCOPY));
  EXPECT_EQ(d.Px(0, 0), kWhite);
  EXPECT_EQ(d.Px(3, 3), kBlack);
}

TEST(GdiBlit, HugeOrNegativeSizesAreHandledWithoutExhaustingMemory) {
  MemDC src(8, 8, kRed), dst(8, 8);
  // The requested area is 10^10 pixels, so the work and any buffer must follow the clipped 8 x 8
  // part.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 100000, 100000, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Px(7, 7), kRed);
  dst.Fill(kWhite);
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 1 << 30, 1 << 30, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, -(1 << 30), 1 << 30, SRCCOPY));
  EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 1 << 30, 1 << 30, kBlue));
  // Unlike the stretches above, AlphaBlend refuses a source rectangle that reaches outside its
  // bitmap.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 1 << 30, 1 << 30, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
  // Adding the size to INT_MAX - 2 passes the int range. The whole target is off the surface,
  // which counts as success with nothing drawn.
  EXPECT_TRUE(BitBlt(dst.dc, INT_MAX - 2, INT_MAX - 2, 100, 100, src.dc, INT_MIN, INT_MIN, SRCCOPY));
}

TEST(GdiBlit, MonochromeBitmapsTakeTheDestinationColours) {
  // Set bits are white; to colour they become the background colour, clear
  // bits the text colour; colour to mono is white where the source shows its
  // background colour.
  const std::uint8_t bits[2] = {0xA0, 0x00};  // 1 0 1 0
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  ASSERT_NE(mono, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  MemDC d(4, 1);
  SetTextColor(d.dc, kRed);
  SetBkColor(d.dc, kBlue);
  ASSERT_TRUE(BitBlt(d.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY));
  EXPECT_EQ(d.Px(0, 0), kBlue);
  EXPECT_EQ(d.Px(1, 0), kRed);
  EXPECT_EQ(d.Px(2, 0), kBlue);
  EXPECT_EQ(d.Px(3, 0), kRed);
  MemDC c(4, 1, kGreen);
  SetPixel(c.dc, 1, 0, kRed);
  // The background colour that decides which pixels become white is that of the colour source DC,
  // not of the monochrome destination.
  SetBkColor(c.dc, kGreen);
  ASSERT_TRUE(BitBlt(mdc, 0, 0, 4, 1, c.dc, 0, 0, SRCCOPY));
  std::uint8_t out[2] = {};
  EXPECT_EQ(GetBitmapBits(mono, 2, out), 2);
  // Pixel 1 is red and differs from the green background, so it becomes 0 and the others 1. The
  // mask drops the four bits beyond the bitmap's width.
  EXPECT_EQ(out[0] & 0xF0, 0xB0);  // 1 0 1 1
  // A DC's own bitmap is a 1x1 monochrome one, so compatible bitmaps of a
  // fresh memory DC are monochrome too.
  BITMAP bm{};
  // A compatible bitmap takes its depth from the bitmap selected in the DC, which is still the
  // one-bit mono here.
  HBITMAP compat = CreateCompatibleBitmap(mdc, 5, 5);
  GetObjectW(compat, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compat);
  // The bitmap has to leave the DC first, since the final DeleteObject is expected to succeed and
  // would fail on a selected object.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  EXPECT_TRUE(DeleteObject(mono));
}

TEST(GdiBlit, StretchScalesAndMirrors) {
  // A 2x2 source of four colours.
  MemDC src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 0, kGreen);
  SetPixel(src.dc, 0, 1, kBlue);
  SetPixel(src.dc, 1, 1, kBlack);
  MemDC d(8, 8);
  ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY));
  // Scaling 2 to 8 turns each source pixel into a 4 x 4 block, so the colour changes between
  // columns 3 and 4 and between rows 3 and 4.
  EXPECT_EQ(d.Px(0, 0), kRed);
  EXPECT_EQ(d.Px(3, 3), kRed);
  EXPECT_EQ(d.Px(4, 0), kGreen);
  EXPECT_EQ(d.Px(7, 3), kGreen);
  EXPECT_EQ(d.Px(0, 4), kBlue);
  EXPECT_EQ(d.Px(7, 7), kBlack);
  // Negative destination width mirrors: x = 7 going left covers 0..7.
  MemDC mx(8, 8);
  ASSERT_TRUE(StretchBlt(mx.dc, 7, 0, -8, 8, src.dc, 0, 0, 2, 2, SRCCOPY));
  // The mirror swaps left and right only: green, the right source pixel, comes first, and blue
  // stays in the bottom half.
  EXPECT_EQ(mx.Px(0, 0), kGreen);
  EXPECT_EQ(mx.Px(7, 0), kRed);
  EXPECT_EQ(mx.Px(7, 7), kBlue);
  // Shrinking keeps whole pixels.
  MemDC big(8, 8);
  StretchBlt(big.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
  MemDC small(2, 2, kWhite);
  ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 2, 2, big.dc, 0, 0, 8, 8, SRCCOPY));
  // Each result pixel stands for a 4 x 4 block of one colour, so the answer does not depend on
  // which pixel of the block is sampled, but averaging across blocks would show.
  EXPECT_EQ(small.Px(0, 0), kRed);
  EXPECT_EQ(small.Px(1, 1), kBlack);
}

namespace {
// A top-down 32-bit DIB whose pixels the test writes directly.
struct Dib {
  HBITMAP bmp = nullptr;
  std::uint32_t* bits = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  Dib(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, which makes bits[0] the top left pixel. Rows of
    // 32-bit pixels need no padding, so pixel (x, y) is at y * w + x.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    // Pixels are written as 0xAARRGGBB, with blue in the low byte, whereas a COLORREF has red
    // there. This stays null when the section could not be made, which the user must check before
    // writing.
    bits = static_cast<std::uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
  }
  ~Dib() {
    // The bitmap is deselected first, because it cannot be deleted while a DC holds it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};
}  // namespace

TEST(GdiBlit, AlphaBlendWithConstantAndPerPixelAlpha) {
  MemDC src(4, 4, kRed);
  MemDC dst(4, 4, kBlue);
  ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  // The source weighs 128/255 and the destination 127/255, giving red 128 and blue 127. One step
  // of difference is allowed for rounding.
  EXPECT_LE(ChannelDiff(dst.Px(1, 1), RGB(128, 0, 127)), 1) << std::hex << dst.Px(1, 1);
  // Constant 255 copies, 0 keeps the destination.
  MemDC a(2, 2, kBlue), b(2, 2, kBlue);
  AlphaBlend(a.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0});
  AlphaBlend(b.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 0, 0});
  EXPECT_EQ(a.Px(0, 0), kRed);
  EXPECT_EQ(b.Px(0, 0), kBlue);

  // Per-pixel alpha reads premultiplied pixels.
  Dib dib(3, 1);
  ASSERT_NE(dib.bits, nullptr);
  dib.bits[0] = 0xFFFF0000u;  // opaque red
  // The colour is already multiplied by its alpha, so blending adds it as it is to 127/255 of the
  // destination. Multiplying it again would give a red of about 64 instead of 128.
  dib.bits[1] = 0x80800000u;  // half red, premultiplied
  dib.bits[2] = 0x00000000u;  // transparent
  MemDC d(3, 1, kBlue);
  ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 3, 1, dib.dc, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  EXPECT_EQ(d.Px(0, 0), kRed);
  EXPECT_LE(ChannelDiff(d.Px(1, 0), RGB(128, 0, 127)), 1);
  EXPECT_EQ(d.Px(2, 0), kBlue);
  // Both at once: half of a half.
  MemDC e(3, 1, kBlack);
  AlphaBlend(e.dc, 0, 0, 3, 1, dib.dc, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
  // The constant scales the premultiplied red once more: 128 * 128 / 255 is about 64, and the
  // black destination adds nothing.
  EXPECT_LE(ChannelDiff(e.Px(1, 0), RGB(64, 0, 0)), 1);
  // The source rectangle must lie within the source; a bad blend op fails.
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 3, 1, dib.dc, 1, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 3, 1, dib.dc, 0, 0, 3, 1, BLENDFUNCTION{1, 0, 255, 0}));
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour) {
  MemDC src(4, 1);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 255));
  SetPixel(src.dc, 1, 0, kRed);
  SetPixel(src.dc, 2, 0, RGB(255, 0, 255));
  SetPixel(src.dc, 3, 0, kGreen);
  MemDC d(8, 2, kBlue);
  // The 4 x 1 source is stretched to 8 x 2, so each source pixel covers two columns and both rows.
  // Columns 0..1 and 4..5 come from the key colour and keep the blue, 2..3 become red and 6..7
  // green.
  ASSERT_TRUE(TransparentBlt(d.dc, 0, 0, 8, 2, src.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
  EXPECT_EQ(d.Px(0, 0), kBlue);
  EXPECT_EQ(d.Px(1, 1), kBlue);
  EXPECT_EQ(d.Px(2, 0), kRed);
  EXPECT_EQ(d.Px(5, 1), kBlue);
  EXPECT_EQ(d.Px(7, 1), kGreen);
}

TEST(GdiBlit, PatBltUsesTheBrushAndRefusesSourceOperations) {
  MemDC m(10, 10, RGB(0x0F, 0xF0, 0x55));
  HBRUSH b = CreateSolidBrush(kRed);
  HGDIOBJ ob = SelectObject(m.dc, b);
  EXPECT_TRUE(PatBlt(m.dc, 0, 0, 5, 5, PATCOPY));
  EXPECT_TRUE(PatBlt(m.dc, 5, 5, 5, 5, DSTINVERT));
  EXPECT_TRUE(PatBlt(m.dc, 5, 0, 5, 5, BLACKNESS));
  // Going left from x = 0 includes column 0 itself, so the width of -5 covers columns -4..0.
  // Column 0 is the visible part, and column 4 keeps its old colour.
  EXPECT_TRUE(PatBlt(m.dc, 0, 5, -5, 5, WHITENESS));
  // PatBlt has no source, so an operation that needs one fails. It must also draw nothing, or the
  // pixel checks below would break.
  EXPECT_FALSE(PatBlt(m.dc, 0, 0, 10, 10, SRCCOPY));
  SelectObject(m.dc, ob);
  DeleteObject(b);
  EXPECT_EQ(m.Px(4, 4), kRed);
  // Inverting each channel turns 0x0F, 0xF0, 0x55 into 0xF0, 0x0F, 0xAA.
  EXPECT_EQ(m.Px(9, 9), RGB(0xF0, 0x0F, 0xAA));
  EXPECT_EQ(m.Px(9, 0), kBlack);
  // A negative width extends to the left of x.
  EXPECT_EQ(m.Px(0, 5), kWhite);
  EXPECT_EQ(m.Px(4, 9), RGB(0x0F, 0xF0, 0x55));
}

TEST(GdiRegions, ShapesContainTheirPixels) {
  HRGN r = CreateRectRgn(2, 3, 10, 8);
  // Left and top belong to the region, right and bottom do not, so the last point inside is (9,
  // 7).
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 9, 7));
  EXPECT_FALSE(PtInRegion(r, 10, 7));
  EXPECT_FALSE(PtInRegion(r, 9, 8));
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{2, 3, 10, 8}));

  HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_FALSE(PtInRegion(rr, 19, 19));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 10));
  EXPECT_TRUE(PtInRegion(rr, 19, 10));
  // The cut corners mean that one rectangle no longer describes the region, though its box is
  // still the full one.
  EXPECT_EQ(GetRgnBox(rr, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));

  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 0, 5));
  EXPECT_TRUE(PtInRegion(e, 19, 5));
  GetRgnBox(e, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, 10}));

  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(p, 1, 1));
  EXPECT_FALSE(PtInRegion(p, 9, 9));
  // A pixel belongs to the region when its centre is inside. The slanted edge is x + y = 10: the
  // centre (0.5, 8.5) adds up to 9 and is inside, while (0.5, 9.5) reaches exactly 10 and is not.
  EXPECT_TRUE(PtInRegion(p, 0, 8));
  EXPECT_FALSE(PtInRegion(p, 0, 9));  // its centre lies on the slanted edge
  // A self-overlapping star: the centre is a hole in ALTERNATE, filled in WINDING.
  POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
  HRGN wind = CreatePolygonRgn(star, 5, WINDING);
  // The outline goes round the centre twice. ALTERNATE counts that as even and leaves a hole,
  // WINDING takes a nonzero count as inside. The tip at (10, 3) is enclosed once.
  EXPECT_FALSE(PtInRegion(alt, 10, 10));
  EXPECT_TRUE(PtInRegion(wind, 10, 10));
  EXPECT_TRUE(PtInRegion(alt, 10, 3));
  // A single point and an unknown fill mode both give no region.
  EXPECT_EQ(CreatePolygonRgn(tri, 1, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(tri, 3, 7), nullptr);
  for (HRGN h : {r, rr, e, p, alt, wind}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiRegions, CombineModesAndOffset) {
  // in and out list points that must and must not belong to the result, and type is what
  // CombineRgn must report about its shape.
  struct Case {
    int mode;
    int type;
    std::vector<Pt> in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {{6, 6}}, {{1, 1}, {12, 12}}},
      {RGN_OR, COMPLEXREGION, {{1, 1}, {6, 6}, {12, 12}}, {{12, 1}, {14, 14}}},
      {RGN_XOR, COMPLEXREGION, {{1, 1}, {12, 12}}, {{6, 6}, {14, 14}}},
      {RGN_DIFF, COMPLEXREGION, {{1, 1}}, {{6, 6}, {12, 12}}},
      {RGN_COPY, SIMPLEREGION, {{1, 1}, {6, 6}}, {{12, 12}}},
  };
  for (const Case& c : cases) {
    // The squares overlap in 5..9. This makes AND a plain rectangle and gives OR, XOR and DIFF
    // shapes of several rectangles, while COPY ignores b.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 14, 14), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
    for (Pt p : c.in) EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    for (Pt p : c.out) EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    // The destination may be one of the sources.
    HRGN a2 = CreateRectRgn(0, 0, 10, 10);
    // Writing into a source must give the same region as writing into a separate one, so the
    // result may not overwrite a2 while it is still being read.
    EXPECT_EQ(CombineRgn(a2, a2, b, c.mode), c.type);
    EXPECT_TRUE(EqualRgn(a2, d));
    for (HRGN h : {a, b, d, a2}) DeleteObject(h);
  }
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(4, 4, 8, 8), d = CreateRectRgn(0, 0, 0, 0);
  // The squares meet at the corner (4, 4), but the right and bottom edges are exclusive, so they
  // share no pixel.
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  EXPECT_TRUE(EqualRgn(d, empty));  // however each became empty
  DeleteObject(empty);
  EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  // Regions are not tied to a surface, so the negative top of -2 is kept.
  EXPECT_EQ(OffsetRgn(a, 10, -2), SIMPLEREGION);
  RECT box{};
  GetRgnBox(a, &box);
  EXPECT_EQ(box, (RECT{10, -2, 14, 2}));
  RECT probe{11, 0, 12, 1};
  EXPECT_TRUE(RectInRegion(a, &probe));
  for (HRGN h : {a, b, d}) DeleteObject(h);
  // Dead regions are refused.
  EXPECT_EQ(OffsetRgn(a, 1, 1), ERROR);
  EXPECT_FALSE(PtInRegion(a, 11, 0));
  EXPECT_EQ(GetRgnBox(a, &box), ERROR);
}

TEST(GdiRegions, EnormousShapesStayBounded) {
  // Shapes far larger than any surface are made without scanning every row.
  HRGN e = CreateEllipticRgn(-2000000000, -2000000000, 2000000000, 2000000000);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(PtInRegion(e, 0, 0));
  POINT tri[] = {{0, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
  HRGN p = CreatePolygonRgn(tri, 3, WINDING);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(PtInRegion(p, 0, 0));
  HRGN rr = CreateRoundRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100, 100);
  ASSERT_NE(rr, nullptr);
  EXPECT_TRUE(PtInRegion(rr, 0, 0));
  for (HRGN h : {e, p, rr}) DeleteObject(h);
}

TEST(GdiClip, SelectClipRgnLimitsDrawingToACopyOfTheRegion) {
  MemDC m(20, 20);
  HRGN clip = CreateRectRgn(5, 5, 10, 10);
  EXPECT_EQ(SelectClipRgn(m.dc, clip), SIMPLEREGION);
  // The DC keeps its own copy.
  SetRectRgn(clip, 0, 0, 20, 20);
  DeleteObject(clip);
  RECT all{0, 0, 20, 20};
  FillRect(m.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // The original region was widened and deleted after being selected, so the unchanged box shows
  // that the DC does not refer to it.
  EXPECT_EQ(m.Bounds(), (RECT{5, 5, 10, 10}));
  RECT box{};
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{5, 5, 10, 10}));
  EXPECT_TRUE(PtVisible(m.dc, 5, 5));
  EXPECT_FALSE(PtVisible(m.dc, 10, 5));
  // A point outside the clip fails just like one outside the bitmap.
  EXPECT_EQ(SetPixel(m.dc, 0, 0, kRed), CLR_INVALID);
  // An elliptic clip shapes a fill.
  HRGN ell = CreateEllipticRgn(0, 0, 20, 20);
  SelectClipRgn(m.dc, nullptr);
  m.Fill(kWhite);
  SelectClipRgn(m.dc, ell);
  FillRect(m.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // The corners lie inside the ellipse's box but outside its curve, so the clip must follow the
  // shape and not just the box.
  EXPECT_EQ(m.Px(0, 0), kWhite);
  EXPECT_EQ(m.Px(10, 10), kBlack);
  EXPECT_EQ(m.Px(19, 19), kWhite);
  // Null removes the clip; the rest of the clip calls combine with it.
  EXPECT_EQ(SelectClipRgn(m.dc, nullptr), SIMPLEREGION);
  m.Fill(kWhite);
  EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 12, 12), SIMPLEREGION);
  // Taking a hole out of the middle leaves a ring, which no longer is a single rectangle.
  EXPECT_EQ(ExcludeClipRect(m.dc, 4, 4, 8, 8), COMPLEXREGION);
  FillRect(m.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Px(2, 2), kBlack);
  EXPECT_EQ(m.Px(5, 5), kWhite);
  EXPECT_EQ(m.Px(12, 12), kWhite);
  // The 10 x 10 clip without its 4 x 4 hole.
  EXPECT_EQ(m.Count(kBlack), 100 - 16);
  // SaveDC/RestoreDC bring the clip back.
  int saved = SaveDC(m.dc);
  SelectClipRgn(m.dc, nullptr);
  // The clip was removed after saving, so the fill below would cover all 400 pixels if the restore
  // left it out.
  RestoreDC(m.dc, saved);
  m.Fill(kWhite);
  FillRect(m.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Count(kBlack), 100 - 16);
  DeleteObject(ell);
}

TEST(GdiCoordinates, ViewportOriginMovesDrawingButNotTheClipRegion) {
  MemDC m(30, 30);
  POINT old{};
  EXPECT_TRUE(SetViewportOrgEx(m.dc, 10, 5, &old));
  EXPECT_EQ(old.x, 0);
  SetPixel(m.dc, 0, 0, kRed);
  EXPECT_EQ(m.Px(10, 5), kRed);
  RECT r{0, 0, 4, 4};
  // Logical 0..4 moves by (10, 5) to columns 10..13 and rows 5..8 on the device.
  FillRect(m.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Px(13, 8), kBlack);
  EXPECT_EQ(m.Px(14, 9), kWhite);
  POINT p{1, 1};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 6);
  // Clip regions are in device units.
  HRGN clip = CreateRectRgn(0, 0, 12, 30);
  SelectClipRgn(m.dc, clip);
  DeleteObject(clip);
  RECT wide{0, 10, 20, 11};
  // The strip lands on device columns 10..29 of row 15. The clip ends at device column 12 whatever
  // the origin, so columns 10 and 11 are painted.
  FillRect(m.dc, &wide, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Px(11, 15), kBlack);
  EXPECT_EQ(m.Px(12, 15), kWhite);
  RECT box{};
  GetClipBox(m.dc, &box);  // logical units
  // The device clip {0, 0, 12, 30} minus the origin (10, 5) gives the logical box.
  EXPECT_EQ(box, (RECT{-10, -5, 2, 25}));
  // Lines follow the origin too.
  SelectClipRgn(m.dc, nullptr);
  m.Fill(kWhite);
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 3, 0);
  EXPECT_EQ(m.Bounds(kWhite), (RECT{10, 5, 13, 6}));
}

TEST(GdiEdges, DrawEdgeDraw3dRectAndFocusRect) {
  MemDC m(20, 20);
  RECT r{0, 0, 10, 10};
  // A raised edge has an outer and an inner line, so it is two pixels thick, and BF_ADJUST shrinks
  // r by 2 on each side to the area left inside.
  ASSERT_TRUE(DrawEdge(m.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
  EXPECT_EQ(m.Px(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(m.Px(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(m.Px(9, 9), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(m.Px(8, 8), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(m.Px(9, 0), GetSysColor(COLOR_3DDKSHADOW));  // the far corners belong to bottom/right
  EXPECT_EQ(m.Px(0, 9), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(m.Px(5, 5), kWhite);
  EXPECT_EQ(m.Px(10, 10), kWhite);

  MemDC s(20, 20);
  RECT q{0, 0, 10, 10};
  // BF_MIDDLE also fills the inside with the button face colour, which the raised edge above left
  // white.
  DrawEdge(s.dc, &q, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(s.Px(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.Px(1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.Px(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.Px(5, 5), GetSysColor(COLOR_BTNFACE));

  MemDC t(12, 12);
  // The first colour draws the top and left sides, the second the bottom and right. The corners
  // (10, 1) and (1, 10), where they meet, go to the second colour.
  platform::paint::Draw3dRect(t.dc, RECT{1, 1, 11, 11}, kRed, kBlue);
  EXPECT_EQ(t.Px(1, 1), kRed);
  EXPECT_EQ(t.Px(9, 1), kRed);
  EXPECT_EQ(t.Px(10, 1), kBlue);
  EXPECT_EQ(t.Px(1, 10), kBlue);
  EXPECT_EQ(t.Px(10, 10), kBlue);
  EXPECT_EQ(t.Px(5, 5), kWhite);
  EXPECT_EQ(t.Px(11, 11), kWhite);

  // A focus rectangle inverts every other pixel of its frame; twice restores.
  MemDC f(12, 12);
  RECT fr{1, 1, 11, 11};
  ASSERT_TRUE(DrawFocusRect(f.dc, &fr));
  // The frame of a 10 x 10 box has 36 pixels, and every other one makes 18.
  EXPECT_EQ(f.Count(kBlack), 18);
  EXPECT_NE(f.Px(1, 1), f.Px(2, 1));
  EXPECT_EQ(f.Px(5, 5), kWhite);
  DrawFocusRect(f.dc, &fr);
  EXPECT_EQ(f.Count(kWhite), 144);
}

TEST(GdiHandles, StaleAndForgedHandlesAreRefused) {
  HDC dead = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dead));
  HBRUSH deadBrush = CreateSolidBrush(kRed);
  DeleteObject(deadBrush);
  HDC forged = reinterpret_cast<HDC>(std::uintptr_t(0x12345678));
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  // The handle refers to a live object, so a check for existence alone would accept it. The kind
  // has to be checked as well.
  HDC asDC = reinterpret_cast<HDC>(pen);  // a live handle of the wrong kind
  RECT r{0, 0, 4, 4};
  // The four bad handles must each give the call's own failure value: FALSE, null, 0, ERROR or
  // CLR_INVALID.
  for (HDC dc : {dead, forged, asDC, static_cast<HDC>(nullptr)}) {
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, kRed), CLR_INVALID);
    EXPECT_FALSE(LineTo(dc, 3, 3));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 3, 3));
    EXPECT_EQ(FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(TextOutW(dc, 0, 0, u"x", 1));
    EXPECT_EQ(DrawTextW(dc, u"x", 1, &r, 0), 0);
    SIZE sz{};
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", 1, &sz));
    EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
    EXPECT_EQ(SaveDC(dc), 0);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), ERROR);
    EXPECT_FALSE(DrawEdge(dc, &r, EDGE_RAISED, BF_RECT));
    // Null is left out because CreateCompatibleDC(nullptr) is a valid request for a DC compatible
    // with the screen.
    if (dc) {
      EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    }
  }
  MemDC m(8, 8);
  // A memory DC refuses a dead source, a dead brush and a dead pen.
  EXPECT_FALSE(BitBlt(m.dc, 0, 0, 4, 4, dead, 0, 0, SRCCOPY));
  EXPECT_EQ(FillRect(m.dc, &r, deadBrush), 0);
  // Remembered to show that the failed selections below leave the current pen in place.
  HGDIOBJ current = GetCurrentObject(m.dc, OBJ_PEN);
  EXPECT_EQ(SelectObject(m.dc, deadBrush), nullptr);
  EXPECT_EQ(SelectObject(m.dc, reinterpret_cast<HGDIOBJ>(std::uintptr_t(0xDEAD00))), nullptr);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), current);
  EXPECT_EQ(m.Count(kWhite), 64);
  // An object in use cannot be deleted; stock objects survive deletion.
  HGDIOBJ old = SelectObject(m.dc, pen);
  EXPECT_EQ(old, current);
  // The refused delete must leave the pen intact, so that the same call succeeds once the pen has
  // been deselected.
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(m.dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  // Deleting a stock object reports success but does nothing, so the next line still finds the
  // brush.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  // A bitmap lives in one DC at a time.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, m.bmp), nullptr);
  DeleteDC(other);
  // Scan lines past the end of a bitmap are not read or written.
  {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 8;
    bi.bmiHeader.biHeight = 8;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> rows(8 * 8, 0xFF00FF00u);
    // 8 is the first row past the end. 0xFFFFFFFF + 2 wraps round to 1 in 32 bits, and 0x80000000
    // is negative as an int, so either could slip past a careless range check.
    for (UINT start : {8u, 100u, 0xFFFFFFFFu, 0x80000000u}) {
      EXPECT_EQ(GetDIBits(m.dc, m.bmp, start, 2, rows.data(), &bi, DIB_RGB_COLORS), 0) << start;
      EXPECT_EQ(SetDIBits(m.dc, m.bmp, start, 2, rows.data(), &bi, DIB_RGB_COLORS), 0) << start;
    }
    // From row 6 only rows 6 and 7 exist, so two of the five requested are copied and the return
    // value says so.
    EXPECT_EQ(GetDIBits(m.dc, m.bmp, 6, 5, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // INT_MIN has no positive counterpart in an int, so it cannot be negated to get the row count
    // of a top-down bitmap.
    bi.bmiHeader.biHeight = INT_MIN;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  }
  // Bad sizes for bitmaps.
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 32, nullptr), nullptr);
  // At 32 bits per pixel this would take 4 * 10^10 bytes.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
}

TEST(GdiObjects, SelectionReturnsThePreviousObjectAndRestoreDCGoesBack) {
  MemDC m(8, 8);
  HPEN a = CreatePen(PS_SOLID, 1, kRed), b = CreatePen(PS_SOLID, 1, kBlue);
  HGDIOBJ first = SelectObject(m.dc, a);
  // A new DC starts with the stock black pen. The test keeps it so that both pens can be
  // deselected before they are deleted.
  EXPECT_EQ(first, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(m.dc, b), a);
  // The saved state holds pen b and black text, both of which are changed before the restore.
  int level = SaveDC(m.dc);
  SelectObject(m.dc, a);
  SetTextColor(m.dc, kGreen);
  EXPECT_TRUE(RestoreDC(m.dc, level));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), b);
  EXPECT_EQ(GetTextColor(m.dc), kBlack);
  EXPECT_FALSE(RestoreDC(m.dc, level));  // used up
  SelectObject(m.dc, first);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
  LOGPEN lp{};
  HPEN c = CreatePen(PS_SOLID, 3, kRed);
  EXPECT_EQ(GetObjectW(c, sizeof lp, &lp), int(sizeof lp));
  // Only x of lopnWidth carries the pen's width.
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, kRed);
  DeleteObject(c);
}

// The thread that draws first does so without a lock until another thread
// draws; from then on both lock, and each still gets exactly its own pixels.
TEST(GdiThreads, AWorkerDrawingAlongsideTheFirstThreadGetsItsOwnPixels) {
  MemDC mine(40, 30, kWhite);
  std::atomic<bool> go{false};
  std::atomic<int> workerWrong{0};
  std::thread worker([&] {
    // Each thread draws on its own DC and bitmap, so what they share is the state inside the GDI
    // layer.
    MemDC theirs(40, 30, kWhite);
    HBRUSH blue = CreateSolidBrush(kBlue);
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 300; ++i) {
      // The filled strip is 20 columns wide and moves right by one each round, starting again
      // after 20. The worker checks its left edge, the drawing thread its right one.
      RECT r{i % 20, 0, i % 20 + 20, 30};
      FillRect(theirs.dc, &r, blue);
      if (GetPixel(theirs.dc, i % 20, 5) != kBlue) ++workerWrong;
    }
    DeleteObject(blue);
  });
  HBRUSH red = CreateSolidBrush(kRed);
  int wrong = 0;
  for (int i = 0; i < 300; ++i) {
    // Ten rounds run before the worker is let go, so it begins filling while this loop is under
    // way.
    if (i == 10) go.store(true);
    RECT r{i % 20, 0, i % 20 + 20, 30};
    FillRect(mine.dc, &r, red);
    // Without this the text would also paint a box in the background colour over the red.
    SetBkMode(mine.dc, TRANSPARENT);
    TextOutW(mine.dc, 0, 0, u"x", 1);
    // The bottom right pixel of the strip is far from the text drawn at the top left.
    if (GetPixel(mine.dc, i % 20 + 19, 29) != kRed) ++wrong;
  }
  // The worker must be finished before its count is read, and the thread object may not be
  // destroyed while joinable.
  worker.join();
  DeleteObject(red);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(workerWrong.load(), 0);
  EXPECT_EQ(mine.Count(kBlue), 0);
}
