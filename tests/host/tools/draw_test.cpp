// Colour effects and nine-part pictures, read back from a memory DC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/tools/lutools.h"
#include "platform/image/ximage.h"
#include "platform/paint/gdi.h"

namespace {

// A white memory DC of w x h.
class Canvas {
 public:
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)), bmp_(CreateBitmap(w, h, 1, 32, nullptr)) {
    // A new memory DC starts with a one-pixel monochrome bitmap, so a real one must be selected
    // before drawing. The old one is kept for the destructor.
    old_ = SelectObject(dc_, bmp_);
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
    // A bitmap created without bits has undefined contents, so it is painted white to give the
    // tests a known background.
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    // The order matters: GDI does not delete a bitmap that is still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(FillEffect, ColoursAlongTheDirection) {
  struct Case {
    int method;
    int pos, length;
    BYTE granularity, colouring;
    COLORREF expected;
  };
  // The position is divided by length - 1, so with length 101 the last pixel, 100, gets the exact
  // end colour. Half way, red falls to 127.5 and gives 127 while blue rises to 127.5 and gives
  // 128. With granularity 10, position 19 is moved back to 10, a tenth of the way: red 229.5 gives
  // 229 and blue 25.5 gives 26. Colouring moves each channel towards 255, so 128 lifts a channel
  // of 0 to 128. With a length of 1 the divisor would be 0, and the start colour is used.
  const Case cases[] = {
      {0, 50, 101, 0, 0, kRed},                    // solid
      {1, 0, 101, 0, 0, kRed},                     // two stops: ends exact
      {1, 100, 101, 0, 0, kBlue},
      {1, 50, 101, 0, 0, RGB(127, 0, 128)},        // half way, rounded away from the start
      {2, 100, 101, 0, 0, kBlue},
      {3, 50, 101, 0, 0, kBlue},                   // three stops: colour2 in the middle
      {3, 100, 101, 0, 0, kGreen},
      {5, 0, 101, 0, 0, kGreen},                   // raised: colour3 first
      {6, 50, 101, 0, 0, kRed},
      {7, 100, 101, 0, 0, kRed},                   // pipe: back to colour1
      {8, 50, 101, 0, 0, kBlue},
      {1, 9, 101, 10, 0, kRed},                    // bands of 10: the band starts at 0
      {1, 19, 101, 10, 0, RGB(229, 0, 26)},        // ... this one at 10
      {0, 0, 10, 0, 255, kWhite},                  // full colouring is white
      {1, 100, 101, 0, 128, RGB(128, 128, 255)},   // half lightened
      {99, 3, 10, 0, 0, kRed},                     // unknown method: solid colour1
      {1, 500, 101, 0, 0, kBlue},                  // beyond the end: clamped
      {1, -5, 101, 0, 0, kRed},
      {1, 0, 1, 0, 0, kRed},                       // one pixel long
  };
  for (const Case& c : cases)
    EXPECT_EQ(CLuTools::EffectColor(c.method, c.pos, c.length, kRed, kBlue, kGreen, c.granularity, c.colouring),
              c.expected)
        << "method " << c.method << " pos " << c.pos << " granularity " << int(c.granularity);
}

TEST(FillEffect, PaintsTheRectangleOnly) {
  for (int method : {0, 1, 2, 4, 6}) {
    Canvas canvas(60, 40);
    const RECT r{10, 5, 50, 35};
    CLuTools::FillEffect(canvas.dc(), method, r, kRed, kBlue, kGreen, 0, 0);
    // These methods run down the rectangle, the others across it, so the length handed to
    // EffectColor is its height of 30 or its width of 40.
    const bool vertical = method == 2 || method == 4 || method == 6;
    const int length = vertical ? 30 : 40;
    for (int i = 0; i < length; i += 7) {
      // The offset counts from the rectangle's own edge, not the canvas's, and the other
      // coordinate stays at 20, which is inside on both axes. The painted pixel must equal what
      // EffectColor gives for that offset, which ties the painter to the function tested above.
      const int x = vertical ? 20 : 10 + i, y = vertical ? 5 + i : 20;
      EXPECT_EQ(canvas.at(x, y), CLuTools::EffectColor(method, i, length, kRed, kBlue, kGreen, 0, 0))
          << "method " << method << " at " << i;
    }
    // Nothing outside, right and bottom edges excluded as with FillRect.
    for (auto [x, y] : {std::pair{9, 20}, {50, 20}, {20, 4}, {20, 35}})
      EXPECT_EQ(canvas.at(x, y), kWhite) << "method " << method << " " << x << "," << y;
  }
}

TEST(FillEffect, BadArgumentsDrawNothing) {
  Canvas canvas(20, 20);
  CLuTools::FillEffect(static_cast<HDC>(nullptr), 1, RECT{0, 0, 20, 20}, kRed, kBlue, kGreen, 0, 0);
  CLuTools::FillEffect(canvas.dc(), 1, RECT{15, 15, 5, 5}, kRed, kBlue, kGreen, 0, 0);  // inverted
  CLuTools::FillEffect(reinterpret_cast<HDC>(std::uintptr_t(0x5a5a01)), 1, RECT{0, 0, 5, 5}, kRed, kBlue, kGreen, 0,
                       0);  // forged
  // The point lies between 5 and 15, so it would be coloured if the inverted rectangle had its
  // edges swapped and was then painted.
  EXPECT_EQ(canvas.at(10, 10), kWhite);
}

TEST(FillEffect, HugeRectangleCoversTheCanvas) {
  Canvas canvas(20, 20);
  // Each side is 4294967295 long, more than a 32-bit int holds, so a size worked out in int would
  // overflow.
  CLuTools::FillEffect(canvas.dc(), 2, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kRed, kBlue, kGreen, 3, 0);
  // Only cover is tested here, not shade, so any colour but white will do.
  EXPECT_NE(canvas.at(10, 10), kWhite);
  EXPECT_NE(canvas.at(19, 19), kWhite);
}

// A 30 x 30 picture: 10-pixel corners red (top-left), green (top-right),
// blue (bottom-left), black (bottom-right); edges grey; middle yellow.
CxImage NineColours() {
  CxImage pic;
  pic.Create(30, 30, 24);
  for (long y = 0; y < 30; ++y)
    for (long x = 0; x < 30; ++x) {
      // Row 0 is the top row: the tests below find the red block at the top left of the drawn
      // picture.
      const int col = x < 10 ? 0 : x < 20 ? 1 : 2, row = y < 10 ? 0 : y < 20 ? 1 : 2;
      // Grey is the start value, and the five tests below replace it in the corners and the
      // middle, which leaves the four edges.
      COLORREF c = RGB(128, 128, 128);
      if (row == 1 && col == 1) c = RGB(255, 255, 0);
      if (row == 0 && col == 0) c = kRed;
      if (row == 0 && col == 2) c = kGreen;
      if (row == 2 && col == 0) c = kBlue;
      if (row == 2 && col == 2) c = RGB(0, 0, 0);
      pic.SetPixelColor(x, y, c);
    }
  return pic;
}

TEST(NinePart, CornersKeepTheirSizeAndTheMiddleStretches) {
  const CxImage pic = NineColours();
  Canvas canvas(120, 80);
  ASSERT_TRUE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), pic, RECT{10, 10, 110, 70}, 10, 10, 10, 10));
  // The target is 100 x 60, so margins of 10 leave a middle from (20, 20) up to, but not
  // including, (100, 60). The probes sit on both sides of these borders: (19, 19) is the last red
  // pixel, (100, 10) the first green column, and (22, 58) is near a corner of the stretched
  // yellow. The last two lie just outside the target.
  struct Probe {
    int x, y;
    COLORREF expected;
  } probes[] = {
      {10, 10, kRed},   {19, 19, kRed},   {100, 10, kGreen},          {109, 19, kGreen},
      {10, 69, kBlue},  {109, 69, 0},     {60, 40, RGB(255, 255, 0)}, {22, 58, RGB(255, 255, 0)},
      {60, 12, RGB(128, 128, 128)},       {9, 9, kWhite},             {110, 70, kWhite},
  };
  for (const Probe& p : probes) EXPECT_EQ(canvas.at(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(NinePart, MarginRules) {
  const CxImage pic = NineColours();
  struct Case {
    const char* what;
    RECT rect;
    // The margins come in the order the call takes them, top before left, unlike the fields of a
    // RECT.
    int top, left, bottom, right;
    int x, y;
    COLORREF expected;
  };
  // In the 12 x 12 target, margins of 10 + 10 shrink to 6 + 6, so (5, 5) is the last red pixel,
  // (6, 6) the first black one, and no middle is left. A margin of 90 is cut to 15, and that
  // corner is copied at its own size: 10 pixels of red, then part of the yellow middle at (14,
  // 14). The far corner then starts at 85, so 90 shows picture pixel 20, the first black one.
  // Without margins the picture grows three times, and (88, 1) shows its pixel (29, 0).
  const Case cases[] = {
      // Zero bottom and right repeat top and left (the button's call).
      {"symmetric from two", {0, 0, 100, 100}, 10, 10, 0, 0, 95, 95, 0},
      // Rectangle smaller than both margins: they shrink in proportion.
      {"small rect top-left", {0, 0, 12, 12}, 10, 10, 10, 10, 5, 5, kRed},
      {"small rect bottom-right", {0, 0, 12, 12}, 10, 10, 10, 10, 6, 6, 0},
      // Margins above half the picture are cut to half (15): the grey edge is gone.
      {"huge margins", {0, 0, 100, 100}, 90, 90, 90, 90, 9, 9, kRed},
      {"huge margins cut to 15", {0, 0, 100, 100}, 90, 90, 90, 90, 14, 14, RGB(255, 255, 0)},
      {"huge margins far corner", {0, 0, 100, 100}, 90, 90, 90, 90, 90, 90, 0},
      // No margins: the picture is stretched whole.
      {"stretched", {0, 0, 90, 90}, 0, 0, 0, 0, 45, 45, RGB(255, 255, 0)},
      {"negative margins stretch", {0, 0, 90, 90}, -5, -5, -5, -5, 88, 1, kGreen},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, so that a pixel drawn by an earlier case cannot satisfy this
    // one.
    Canvas canvas(100, 100);
    EXPECT_TRUE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), pic, c.rect, c.top, c.left, c.bottom, c.right)) << c.what;
    EXPECT_EQ(canvas.at(c.x, c.y), c.expected) << c.what;
  }
}

TEST(NinePart, FillExtRectTakesABitmap) {
  const CxImage pic = NineColours();
  Canvas canvas(100, 60);
  HBITMAP bmp = pic.MakeBitmap();
  ASSERT_NE(bmp, nullptr);
  EXPECT_TRUE(CLuTools::FillExtRect(canvas.dc(), RECT{0, 0, 100, 60}, bmp, 10, 10));
  EXPECT_EQ(canvas.at(0, 0), kRed);
  // Only the top and left margins were passed, yet the bottom right corner keeps its 10 pixels
  // too, so they were repeated for the other sides.
  EXPECT_EQ(canvas.at(95, 55), 0u);
  EXPECT_EQ(canvas.at(50, 30), RGB(255, 255, 0));
  // The bitmap belongs to the caller, also after drawing. The variable keeps the old handle value
  // for the last check.
  DeleteObject(bmp);
  // A deleted bitmap is a dead handle.
  EXPECT_FALSE(CLuTools::FillExtRect(canvas.dc(), RECT{0, 0, 100, 60}, bmp, 10, 10));
}

TEST(NinePart, BadInputDrawsNothing) {
  const CxImage pic = NineColours();
  Canvas canvas(40, 40);
  const std::string tmp = std::getenv("FETTLE_TEST_TMP") ? std::getenv("FETTLE_TEST_TMP") : "/tmp";
  const CString garbage = CString::FromUtf8(tmp + "/ninepart-garbage.png");
  if (FILE* f = std::fopen(garbage.ToUtf8().c_str(), "wb")) {
    // The first four bytes are those of a PNG file and the rest is not, so the file opens but
    // cannot be decoded.
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
  }
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(static_cast<HDC>(nullptr), pic, RECT{0, 0, 10, 10}, 2, 2));
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), CxImage(), RECT{0, 0, 10, 10}, 2, 2));
  // Left and right are equal, so the target has no width.
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), pic, RECT{10, 10, 10, 30}, 2, 2));
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), CString(u"/no/such/picture.png"), RECT{0, 0, 10, 10}));
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), garbage, RECT{0, 0, 10, 10}));
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), CString(), RECT{0, 0, 10, 10}));
  EXPECT_FALSE(CLuTools::FillExtRect(canvas.dc(), RECT{0, 0, 10, 10}, nullptr, 2, 2));
  EXPECT_FALSE(CLuTools::FillExtRect(canvas.dc(), RECT{0, 0, 10, 10},
                                     reinterpret_cast<HBITMAP>(std::uintptr_t(0x7777705)), 2, 2));
  // The width does not fit an int. Such a target is refused here, while FillEffect paints the part
  // that falls on the canvas.
  EXPECT_FALSE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), pic, RECT{INT32_MIN, 0, INT32_MAX, 10}, 2, 2));
  // The refused calls share one canvas, and this point lies inside most of their rectangles, so
  // one check at the end covers them together.
  EXPECT_EQ(canvas.at(5, 5), kWhite);
}

TEST(NinePart, DrawsAPictureFile) {
  CxImage pic = NineColours();
  const std::string tmp = std::getenv("FETTLE_TEST_TMP") ? std::getenv("FETTLE_TEST_TMP") : "/tmp";
  const CString file = CString::FromUtf8(tmp + "/ninepart.png");
  // PNG keeps colours exactly, so the drawn pixels can be compared for equality after the trip
  // through the file.
  ASSERT_TRUE(pic.Save(file.GetString(), CXIMAGE_FORMAT_PNG));
  Canvas canvas(60, 60);
  EXPECT_TRUE(CLuTools::DrawPictureByGDIPlus(canvas.dc(), file, RECT{0, 0, 60, 60}, 10, 10));
  // The right corner starts at 50 in the 60-pixel target, so (55, 2) is inside the green block.
  EXPECT_EQ(canvas.at(55, 2), kGreen);
  EXPECT_EQ(canvas.at(30, 30), RGB(255, 255, 0));
}

}  // namespace
