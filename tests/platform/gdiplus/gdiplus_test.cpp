// GDI+: bitmaps from files (and from bad ones), clones, scaled drawing of
// source rectangles, fonts and text, shapes, regions and clipping.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/image/ximage.h"

using namespace Gdiplus;
namespace fs = std::filesystem;

namespace {

// create_directories accepts a folder that already exists, so tests can call this in any order.
// Files left by an earlier run stay there until a test writes them again.
fs::path TmpDir() {
  const char* t = std::getenv("FETTLE_TEST_TMP");
  fs::path p = fs::path(t ? t : "/tmp") / "gdiplus";
  fs::create_directories(p);
  return p;
}
std::u16string U16(const fs::path& p) { return platform::Utf8ToUtf16(p.string()); }

// A white 32-bit memory DC.
struct MemDC {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  // A new memory DC starts with a one-pixel monochrome bitmap, so a 32-bit one has to be selected
  // before anything is drawn. The bitmap it replaces is kept in old for the destructor.
  MemDC(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The order matters: GDI does not delete a bitmap that is still selected in a DC, so the old one
  // goes back in before bmp is deleted.
  ~MemDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// A 10 × 40 strip of four 10-pixel slices: red, green, blue, grey.
constexpr COLORREF kSlices[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 128)};
// Writes strip.png afresh on each call and returns its path. The save is checked with EXPECT
// because a fatal ASSERT cannot be used in a function that returns a value.
fs::path Strip() {
  fs::path p = TmpDir() / "strip.png";
  CxImage img;
  img.Create(10, 40, 24);
  // Integer division picks the slice: row 25 gives 25 / 10 = 2, which is blue.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 10; ++x) img.SetPixelColor(x, y, kSlices[y / 10]);
  EXPECT_TRUE(img.Save(U16(p).c_str(), CXIMAGE_FORMAT_PNG));
  return p;
}

TEST(GdiplusStartup, TokenAndVersion) {
  GdiplusStartupInput in;
  ULONG_PTR token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &in, nullptr), Ok);
  EXPECT_NE(token, 0u);
  GdiplusShutdown(token);
  // The token still holds the value from the successful start, so the zero expected below proves
  // that a refused start overwrites it.
  in.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&token, &in, nullptr), UnsupportedGdiplusVersion);
  EXPECT_EQ(token, 0u);
  // The version is still 2 here, so InvalidParameter also shows that a null token pointer is
  // reported ahead of the unsupported version.
  EXPECT_EQ(GdiplusStartup(nullptr, &in, nullptr), InvalidParameter);
  GdiplusShutdown(0);  // harmless
}

TEST(GdiplusBitmap, LoadsAFileWithItsPixels) {
  Bitmap b(U16(Strip()).c_str());
  ASSERT_EQ(b.GetLastStatus(), Ok);
  EXPECT_EQ(b.GetWidth(), 10u);
  EXPECT_EQ(b.GetHeight(), 40u);
  for (int k = 0; k < 4; ++k) {
    Color c;
    // Samples the middle row of each slice: 5, 15, 25 and 35.
    ASSERT_EQ(b.GetPixel(3, k * 10 + 5, &c), Ok);
    EXPECT_EQ(c.ToCOLORREF(), kSlices[k]) << k;
    EXPECT_EQ(c.GetA(), 255);
  }
  Color c;
  // Valid columns are 0 to 9, so 10 is the first one past the right edge and -1 the last one
  // before the left edge.
  EXPECT_NE(b.GetPixel(10, 0, &c), Ok);
  EXPECT_NE(b.GetPixel(-1, 0, &c), Ok);
}

TEST(GdiplusBitmap, BadFilesGiveAFailedBitmapNeverACrash) {
  const fs::path dir = TmpDir();
  // Opening and closing the stream leaves a file of zero bytes.
  std::ofstream(dir / "empty.png").close();
  std::ofstream(dir / "garbage.png") << "this is not a picture at all";
  {
    // 40 bytes hold the 8-byte PNG signature, the 25-byte header chunk and 7 bytes of the next
    // chunk. The size can therefore be read, but no pixel data follows.
    std::ifstream in(Strip(), std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "truncated.png", std::ios::binary) << png.substr(0, 40);
  }
  // The first path is not created by this test and the last is the folder itself, so failing to
  // open and failing to decode are both covered.
  const fs::path cases[] = {dir / "missing.png", dir / "empty.png", dir / "garbage.png", dir / "truncated.png", dir};
  MemDC m(8, 8);
  for (const fs::path& p : cases) {
    Bitmap b(U16(p).c_str());
    EXPECT_NE(b.GetLastStatus(), Ok) << p;
    EXPECT_EQ(b.GetWidth(), 0u) << p;
    EXPECT_EQ(b.Clone(Rect(0, 0, 1, 1), PixelFormat32bppARGB), nullptr) << p;
    Graphics g(m.dc);
    EXPECT_NE(g.DrawImage(&b, 0, 0), Ok) << p;
    // The failure carries over: a Graphics made on a failed bitmap reports it and refuses to draw.
    Graphics onBad(&b);
    EXPECT_NE(onBad.GetLastStatus(), Ok);
    SolidBrush red(Color(255, 0, 0));
    EXPECT_NE(onBad.FillRectangle(&red, 0, 0, 2, 2), Ok);
  }
  // The same DC served all five files, so one white pixel here covers every failed DrawImage
  // above.
  EXPECT_EQ(m.At(2, 2), RGB(255, 255, 255));
  Bitmap nul(static_cast<const WCHAR*>(nullptr));
  EXPECT_NE(nul.GetLastStatus(), Ok);
}

TEST(GdiplusBitmap, CloneCutsASliceAsArgb) {
  Bitmap b(U16(Strip()).c_str());
  // Clone returns a new Bitmap that the caller must delete, hence the unique_ptr. Row 20 is where
  // slice 2, the blue one, begins.
  std::unique_ptr<Bitmap> slice(b.Clone(Rect(0, 20, 10, 10), PixelFormat32bppARGB));
  ASSERT_NE(slice, nullptr);
  EXPECT_EQ(slice->GetPixelFormat(), PixelFormat32bppARGB);
  EXPECT_EQ(slice->GetWidth(), 10u);
  EXPECT_EQ(slice->GetHeight(), 10u);
  Color c;
  // Opposite corners are read because a cut that was one row off would bring green in at the top
  // or grey in at the bottom.
  slice->GetPixel(0, 0, &c);
  EXPECT_EQ(c.ToCOLORREF(), kSlices[2]);
  slice->GetPixel(9, 9, &c);
  EXPECT_EQ(c.ToCOLORREF(), kSlices[2]);
  // Rectangles reaching outside the bitmap, or empty ones, give nothing.
  const Rect bad[] = {{0, 35, 10, 10}, {-1, 0, 5, 5}, {0, 0, 0, 5}, {5, 0, 6, 5}};
  for (const Rect& r : bad) EXPECT_EQ(b.Clone(r, PixelFormat32bppARGB), nullptr) << r.X << "," << r.Y;
}

// A slice scaled up with every smoothing mode keeps its own colour to the
// edges: the neighbouring slices of the strip never bleed in.
TEST(GdiplusGraphics, ScaledSourceRectangleKeepsItsEdges) {
  Bitmap b(U16(Strip()).c_str());
  const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                     InterpolationModeHighQualityBilinear, InterpolationModeBicubic,
                                     InterpolationModeHighQualityBicubic};
  for (InterpolationMode mode : modes) {
    MemDC m(40, 40);
    Graphics g(m.dc);
    ASSERT_EQ(g.SetInterpolationMode(mode), Ok);
    // The 10 × 10 green slice is stretched 3 times across and 2.5 times down. It covers columns 5
    // to 34 and rows 5 to 29.
    ASSERT_EQ(g.DrawImage(&b, Rect(5, 5, 30, 25), 0, 10, 10, 10, UnitPixel), Ok);
    for (int y = 5; y < 30; y += 4)
      for (int x : {5, 6, 20, 33, 34}) EXPECT_EQ(m.At(x, y), kSlices[1]) << mode << " at " << x << "," << y;
    for (int y : {5, 29}) EXPECT_EQ(m.At(20, y), kSlices[1]) << mode;
    // These three points lie one pixel beyond the left, right and bottom edges, so the target
    // rectangle must not spill over.
    EXPECT_EQ(m.At(4, 10), RGB(255, 255, 255)) << mode;
    EXPECT_EQ(m.At(35, 10), RGB(255, 255, 255)) << mode;
    EXPECT_EQ(m.At(20, 30), RGB(255, 255, 255)) << mode;
  }
}

TEST(GdiplusGraphics, UnscaledDrawAndAlpha) {
  MemDC m(30, 50);
  Bitmap b(U16(Strip()).c_str());
  Graphics g(m.dc);
  // At its own size the strip covers columns 2 to 11 and rows 3 to 42. Pixel (11, 42) is its last
  // one, and column 12 must stay white.
  ASSERT_EQ(g.DrawImage(&b, 2, 3), Ok);
  EXPECT_EQ(m.At(2, 3), kSlices[0]);
  EXPECT_EQ(m.At(11, 42), kSlices[3]);
  EXPECT_EQ(m.At(12, 3), RGB(255, 255, 255));
  // A half-transparent bitmap blends over the DC.
  Bitmap half(4, 4);
  {
    Graphics onHalf(&half);
    // Clear stores the colour with its alpha instead of blending it. Black at alpha 128 over white
    // later gives 255 × (255 - 128) / 255 = 127.
    onHalf.Clear(Color(128, 0, 0, 0));
  }
  ASSERT_EQ(g.DrawImage(&half, 20, 0), Ok);
  COLORREF c = m.At(21, 1);
  EXPECT_NEAR(GetRValue(c), 127, 2);
  EXPECT_EQ(GetRValue(c), GetBValue(c));
}

TEST(GdiplusGraphics, ShapesAndPens) {
  MemDC m(40, 40);
  Graphics g(m.dc);
  SolidBrush red(Color(255, 0, 0));
  // The long side runs along x + y = 20, so (2, 2) with sum 4 is inside and (18, 18) with sum 36
  // is outside.
  const Point tri[] = {{0, 0}, {20, 0}, {0, 20}};
  ASSERT_EQ(g.FillPolygon(&red, tri, 3), Ok);
  EXPECT_EQ(m.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(m.At(18, 18), RGB(255, 255, 255));
  // Two points enclose no area, and without a brush there is nothing to fill with; both calls must
  // return an error.
  EXPECT_NE(g.FillPolygon(&red, tri, 2), Ok);
  EXPECT_NE(g.FillPolygon(nullptr, tri, 3), Ok);

  // A one-pixel pen on integer coordinates covers exactly that row.
  Pen blue(Color(0, 0, 255));
  ASSERT_EQ(g.DrawLine(&blue, 22, 30, 30, 30), Ok);
  EXPECT_EQ(m.At(22, 30), RGB(0, 0, 255));
  EXPECT_EQ(m.At(26, 30), RGB(0, 0, 255));
  EXPECT_EQ(m.At(26, 29), RGB(255, 255, 255));
  EXPECT_EQ(m.At(26, 31), RGB(255, 255, 255));

  SolidBrush halfGreen(Color(128, 0, 255, 0));
  // Green is 255 in both the brush and the white background, so it stays 255, while red falls to
  // about half, 127.
  g.FillRectangle(&halfGreen, 30, 0, 5, 5);
  COLORREF c = m.At(32, 2);
  EXPECT_EQ(GetGValue(c), 255);
  EXPECT_NEAR(GetRValue(c), 127, 2);
}

TEST(GdiplusGraphics, DeadDCDrawsNothing) {
  // The handle keeps its number after DeleteDC but no longer names a DC, so Graphics has to check
  // it instead of using it blindly.
  HDC dc = CreateCompatibleDC(nullptr);
  DeleteDC(dc);
  Graphics g(dc);
  EXPECT_NE(g.GetLastStatus(), Ok);
  SolidBrush red(Color(255, 0, 0));
  EXPECT_NE(g.FillRectangle(&red, 0, 0, 5, 5), Ok);
  // This number was made up here and not returned by a create call. It must be refused in the same
  // way as a deleted handle.
  Graphics forged(reinterpret_cast<HDC>(std::uintptr_t(0x12345603)));
  EXPECT_NE(forged.FillRectangle(&red, 0, 0, 5, 5), Ok);
}

// A negative lfHeight asks for the character height without internal leading, so -20 gives a font
// of size 20. The zeroed struct supplies the terminator after the copied face name.
LOGFONTW Logfont(LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  const char16_t face[] = u"DejaVu Sans";
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

TEST(GdiplusText, FontFromLogfontMeasures) {
  LOGFONTW lf = Logfont(-20);
  Font f(nullptr, &lf);
  ASSERT_EQ(f.GetLastStatus(), Ok);
  EXPECT_FLOAT_EQ(f.GetSize(), 20.0f);
  MemDC m(10, 10);
  Graphics g(m.dc);
  RectF one, three, empty;
  // A length of -1 means that the text runs to its terminating zero.
  ASSERT_EQ(g.MeasureString(u"W", -1, &f, PointF(0, 0), &one), Ok);
  ASSERT_EQ(g.MeasureString(u"WWW", -1, &f, PointF(0, 0), &three), Ok);
  ASSERT_EQ(g.MeasureString(u"", -1, &f, PointF(0, 0), &empty), Ok);
  EXPECT_GT(one.Width, 10.0f);
  EXPECT_NEAR(three.Width, 3 * one.Width, 2.0f);
  EXPECT_GE(one.Height, 20.0f);
  EXPECT_LT(one.Height, 30.0f);
  EXPECT_EQ(empty.Width, 0.0f);
  // The length argument counts.
  RectF two;
  // The text holds three letters but the length stops at two, so the width must come to about
  // twice that of one W.
  g.MeasureString(u"WWW", 2, &f, PointF(0, 0), &two);
  EXPECT_NEAR(two.Width, 2 * one.Width, 2.0f);

  LOGFONTW blf = Logfont(-20, FW_BOLD);
  Font bold(nullptr, &blf);
  EXPECT_EQ(bold.GetStyle() & FontStyleBold, FontStyleBold);
  RectF b;
  g.MeasureString(u"WWW", -1, &bold, PointF(0, 0), &b);
  // Compared with the same three letters in normal weight, this shows that bold reaches the glyph
  // widths and not just the style flag.
  EXPECT_GT(b.Width, three.Width);

  // Wrapping inside a layout width.
  RectF wrapped;
  INT lines = 0;
  // Four words do not fit in 80 pixels at this size, so the text must break. The line count comes
  // back through the last argument.
  g.MeasureString(u"word word word word", -1, &f, RectF(0, 0, 80, 500), nullptr, &wrapped, nullptr, &lines);
  EXPECT_LE(wrapped.Width, 80.0f);
  EXPECT_GT(lines, 1);

  Font none(nullptr, static_cast<const LOGFONTW*>(nullptr));
  EXPECT_NE(none.GetLastStatus(), Ok);
  RectF r;
  EXPECT_NE(g.MeasureString(u"x", -1, &none, PointF(0, 0), &r), Ok);
}

TEST(GdiplusText, FontFromTheDCsFont) {
  MemDC m(10, 10);
  LOGFONTW lf = Logfont(-30);
  HFONT hf = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(m.dc, hf);
  // The font is taken from whatever the DC has selected at this moment, so hf must be selected
  // first.
  Font f(m.dc);
  EXPECT_EQ(f.GetLastStatus(), Ok);
  EXPECT_FLOAT_EQ(f.GetSize(), 30.0f);
  // hf has to leave the DC before it is deleted, because GDI does not delete a selected font.
  SelectObject(m.dc, old);
  DeleteObject(hf);
}

// Anti-aliased text has grey edge pixels; one-bit text has none; neither
// draws outside the measured box.
TEST(GdiplusText, DrawStringAntiAliasedWithinItsBox) {
  LOGFONTW lf = Logfont(-24);
  Font f(nullptr, &lf);
  SolidBrush black(Color(0, 0, 0));
  for (TextRenderingHint hint : {TextRenderingHintAntiAlias, TextRenderingHintSingleBitPerPixel}) {
    MemDC m(120, 40);
    Graphics g(m.dc);
    g.SetTextRenderingHint(hint);
    RectF box;
    // Measured from the same origin as the drawing below, so the box is in DC coordinates and can
    // be compared with pixel positions.
    g.MeasureString(u"Ogre", -1, &f, PointF(4, 4), &box);
    ASSERT_EQ(g.DrawString(u"Ogre", -1, &f, PointF(4, 4), &black), Ok);
    int dark = 0, grey = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        COLORREF c = m.At(x, y);
        // The box has fractional edges, so one pixel of slack is allowed on each side.
        const bool inside = x >= box.X - 1 && x <= box.GetRight() + 1 && y >= box.Y - 1 && y <= box.GetBottom() + 1;
        if (c == RGB(255, 255, 255)) continue;
        if (!inside) ++outside;
        // Black text on white gives equal channels, so red alone tells how dark a pixel is. Below
        // 60 counts as solid ink, the rest as edge grey.
        if (GetRValue(c) < 60) ++dark;
        else ++grey;
      }
    EXPECT_GT(dark, 20) << hint;
    EXPECT_EQ(outside, 0) << hint;
    if (hint == TextRenderingHintAntiAlias) EXPECT_GT(grey, 5);
    else EXPECT_EQ(grey, 0);
  }
}

TEST(GdiplusText, LayoutRectangleAlignsAndClips) {
  LOGFONTW lf = Logfont(-16);
  Font f(nullptr, &lf);
  SolidBrush black(Color(0, 0, 0));
  MemDC m(100, 30);
  Graphics g(m.dc);
  StringFormat fmt;
  // Far means the right side for left-to-right text. The four narrow letters fit in the right
  // half, so ink left of column 50 would mean that the alignment was ignored.
  fmt.SetAlignment(StringAlignmentFar);
  fmt.SetFormatFlags(StringFormatFlagsNoWrap);
  ASSERT_EQ(g.DrawString(u"IIII", -1, &f, RectF(0, 0, 100, 30), &fmt, &black), Ok);
  int left = 0, right = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (m.At(x, y) != RGB(255, 255, 255)) (x < 50 ? left : right)++;
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
}

TEST(GdiplusRegion, CombinesAndClips) {
  // After the union and the exclusion, columns 5 to 9 and 20 to 29 remain in rows 0 to 9. The
  // bounds run from 5 to 30 and span the gap between them.
  Region r(Rect(0, 0, 10, 10));
  r.Union(Rect(20, 0, 10, 10));
  r.Exclude(Rect(0, 0, 5, 10));
  EXPECT_FALSE(r.IsVisible(2, 2));
  EXPECT_TRUE(r.IsVisible(7, 2));
  EXPECT_TRUE(r.IsVisible(25, 5));
  Rect b;
  r.GetBounds(&b);
  EXPECT_EQ(b.X, 5);
  EXPECT_EQ(b.GetRight(), 30);
  // The caller owns the returned HRGN. Point (15, 5) lies in the gap, which shows that the handle
  // describes the real shape and not its bounding box.
  HRGN h = r.GetHRGN(nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PtInRegion(h, 25, 5));
  EXPECT_FALSE(PtInRegion(h, 15, 5));
  Region back(h);
  EXPECT_TRUE(back.Equals(&r));
  // back is filled further down, after this delete, so it must not depend on h.
  DeleteObject(h);

  Region inf;
  EXPECT_TRUE(inf.IsInfinite());
  // An unlimited region cannot be expressed as an HRGN, so null here means infinite and not
  // failed.
  EXPECT_EQ(inf.GetHRGN(nullptr), nullptr);
  // Intersecting the infinite region leaves just the rectangle, and the XOR with that same
  // rectangle then cancels it to empty.
  inf.Intersect(Rect(0, 0, 3, 3));
  EXPECT_FALSE(inf.IsInfinite());
  inf.Xor(Rect(0, 0, 3, 3));
  EXPECT_TRUE(inf.IsEmpty());

  // A bad handle must give a failed and empty region. An infinite one would let drawing through
  // everywhere.
  Region dead(reinterpret_cast<HRGN>(std::uintptr_t(0x999908)));
  EXPECT_NE(dead.GetLastStatus(), Ok);
  EXPECT_TRUE(dead.IsEmpty());

  MemDC m(40, 20);
  Graphics g(m.dc);
  g.SetClip(&r);
  SolidBrush red(Color(255, 0, 0));
  // The fill covers the whole DC, so white pixels are the work of the clip: (2, 2) was excluded,
  // (15, 2) is in the gap and (7, 15) lies below.
  g.FillRectangle(&red, 0, 0, 40, 20);
  EXPECT_EQ(m.At(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(m.At(7, 2), RGB(255, 0, 0));
  EXPECT_EQ(m.At(15, 2), RGB(255, 255, 255));
  EXPECT_EQ(m.At(7, 15), RGB(255, 255, 255));
  g.ResetClip();
  g.FillRegion(&red, &back);
  EXPECT_EQ(m.At(25, 5), RGB(255, 0, 0));
}

}  // namespace
