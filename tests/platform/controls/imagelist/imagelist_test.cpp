// Image lists: colour depths, masks by colour and by bitmap, growth,
// replacing and removing, blending, drawing at a point, bad handles, and
// CImageList's ownership.
#include "platform/controls/imagelist/imagelist.h"

#include <cstdint>
#include <vector>

#include "platform/mfc/mfc.h"
#include "tests/platform/paint/pixels.h"

using namespace ptest;

namespace {

// Serves as the key colour that marks transparent pixels in the masked lists.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 32-bit bitmap of `w` x `h` filled by `colour(x, y)`.
template <class F> HBITMAP MakeBitmap(int w, int h, F colour) {
  std::vector<std::uint32_t> bits(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = colour(x, y);
      // A COLORREF keeps red in its low byte, while a 32-bit bitmap pixel keeps blue there, so the
      // channels are swapped one by one. RGB(13, 130, 201) becomes 0xFF0D82C9, with the top byte
      // making it opaque.
      bits[std::size_t(y * w + x)] = 0xFF000000u | std::uint32_t(GetRValue(c)) << 16 |
                                     std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
  // CreateBitmap copies the pixels, so the vector may go away here. The caller owns the bitmap and
  // has to delete it.
  return CreateBitmap(w, h, 1, 32, bits.data());
}
HBITMAP Solid(int w, int h, COLORREF c) {
  return MakeBitmap(w, h, [c](int, int) { return c; });
}

// Draws one image at 0,0 on a fresh surface filled with `under` and returns a single pixel.
// Getting `under` back means the image left that pixel alone.
COLORREF Drawn(HIMAGELIST il, int i, UINT style, COLORREF under, int x = 0, int y = 0) {
  MemDC m(16, 16, under);
  EXPECT_TRUE(ImageList_Draw(il, i, m.dc, 0, 0, style));
  return GetPixel(m.dc, x, y);
}

TEST(ImageList, ColourDepthsReduceTheColours) {
  // The expected values can be worked out. At 16 bits 130 keeps 16 of 31 steps and widens to 132.
  // The cube has steps of 51, so 130 goes to 153 and 201 to 204. Among the VGA colours, RGB(0,
  // 128, 128) is 5502 away in squared distance and mid grey 18558.
  struct Case {
    UINT depth;
    COLORREF in, out;
  } cases[] = {
      {ILC_COLOR24, RGB(13, 130, 201), RGB(13, 130, 201)},
      {ILC_COLOR32, RGB(13, 130, 201), RGB(13, 130, 201)},
      {ILC_COLOR, RGB(13, 130, 201), RGB(13, 130, 201)},
      {ILC_COLOR16, RGB(13, 130, 201), RGB(8, 132, 206)},   // five bits a channel
      {ILC_COLOR8, RGB(13, 130, 201), RGB(0, 153, 204)},    // the 6x6x6 cube
      {ILC_COLOR4, RGB(13, 130, 201), RGB(0, 128, 128)},    // nearest VGA colour
      {ILC_COLOR4, RGB(250, 250, 250), RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // The depth is fixed when a list is created, so each case needs its own list.
    HIMAGELIST il = ImageList_Create(4, 4, c.depth, 1, 1);
    HBITMAP b = Solid(4, 4, c.in);
    EXPECT_EQ(ImageList_Add(il, b, nullptr), 0);
    EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kWhite), c.out);
    DeleteObject(b);
    ImageList_Destroy(il);
  }
}

TEST(ImageList, MaskByColourMakesThosePixelsTransparent) {
  // The list starts with no room at all, so the first add already has to grow it.
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 4);
  // Left half magenta, right half red.
  HBITMAP b = MakeBitmap(4, 4, [](int x, int) { return x < 2 ? kMagenta : kRed; });
  EXPECT_EQ(ImageList_AddMasked(il, b, kMagenta), 0);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen, 0), kGreen);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen, 3), kRed);
  // ILD_NORMAL with a background colour fills the masked pixels with it.
  ImageList_SetBkColor(il, kBlue);
  // The background colour matters only to ILD_NORMAL. The next check draws the same pixel with
  // ILD_TRANSPARENT and still sees the green beneath.
  EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kGreen, 0), kBlue);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen, 0), kGreen);
  // ILD_MASK draws the mask itself: white where the image is transparent and black where it is
  // solid.
  EXPECT_EQ(Drawn(il, 0, ILD_MASK, kGreen, 0), kWhite);
  EXPECT_EQ(Drawn(il, 0, ILD_MASK, kGreen, 3), kBlack);
  DeleteObject(b);
  ImageList_Destroy(il);

  // Without ILC_MASK the mask colour is drawn as it is.
  il = ImageList_Create(4, 4, ILC_COLOR24, 0, 4);
  // Both variables are reused here; the first list and bitmap were released just above.
  b = Solid(4, 4, kMagenta);
  EXPECT_EQ(ImageList_AddMasked(il, b, kMagenta), 0);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen), kMagenta);
  DeleteObject(b);
  ImageList_Destroy(il);
}

TEST(ImageList, MaskBitmapWhiteIsTransparent) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 1);
  HBITMAP img = Solid(4, 4, kRed);
  // Columns 0 and 1 are white and 2 and 3 black. The checks read columns 1 and 2, the two sides of
  // that border.
  HBITMAP mask = MakeBitmap(4, 4, [](int x, int) { return x < 2 ? kWhite : kBlack; });
  EXPECT_EQ(ImageList_Add(il, img, mask), 0);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen, 1), kGreen);
  EXPECT_EQ(Drawn(il, 0, ILD_TRANSPARENT, kGreen, 2), kRed);
  DeleteObject(img);
  DeleteObject(mask);
  ImageList_Destroy(il);
}

TEST(ImageList, WideBitmapsSplitGrowReplaceRemove) {
  // Room for one image at first, growing by three. The capacities below follow from these two
  // numbers.
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24, 1, 3);
  EXPECT_EQ(platform::controls::ImageListCapacity(il), 1);
  // Three images from one strip, in order.
  HBITMAP strip = MakeBitmap(12, 4, [](int x, int) { return x < 4 ? kRed : x < 8 ? kGreen : kBlue; });
  // Adding a strip returns the index of its first image. A width of 12 over images of 4 gives
  // three.
  EXPECT_EQ(ImageList_Add(il, strip, nullptr), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  EXPECT_EQ(platform::controls::ImageListCapacity(il), 4);  // 1, then a step of 3
  EXPECT_EQ(Drawn(il, 1, ILD_NORMAL, kWhite), kGreen);
  HBITMAP black = Solid(4, 4, kBlack);
  // This image takes the fourth and last free place. The next one forces a step from 4 to 7.
  EXPECT_EQ(ImageList_Add(il, black, nullptr), 3);
  EXPECT_EQ(ImageList_Add(il, black, nullptr), 4);
  EXPECT_EQ(platform::controls::ImageListCapacity(il), 7);
  // Replace keeps the count; remove closes the gap.
  EXPECT_TRUE(ImageList_Replace(il, 0, black, nullptr));
  // After the replacement the list holds black, green, blue, black, black. Removing the first then
  // brings green to index 0.
  EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kWhite), kBlack);
  EXPECT_FALSE(ImageList_Replace(il, 5, black, nullptr));
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 4);
  EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kWhite), kGreen);
  EXPECT_FALSE(ImageList_Remove(il, 4));
  // Set count adds blank images and drops the last ones.
  EXPECT_TRUE(ImageList_SetImageCount(il, 9));
  // Indexes 4 to 8 are new. The list has no mask, so a blank image draws as black and not as
  // transparent.
  EXPECT_EQ(ImageList_GetImageCount(il), 9);
  EXPECT_EQ(Drawn(il, 8, ILD_NORMAL, kWhite), kBlack);
  // Shrinking drops images from the end and keeps green and blue.
  EXPECT_TRUE(ImageList_SetImageCount(il, 2));
  EXPECT_EQ(Drawn(il, 1, ILD_NORMAL, kWhite), kBlue);
  // Index -1 stands for the whole list, so the next add starts at 0 again.
  EXPECT_TRUE(ImageList_Remove(il, -1));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  // A bitmap narrower than the images gives one image, the rest blank.
  HBITMAP small = Solid(2, 2, kRed);
  EXPECT_EQ(ImageList_Add(il, small, nullptr), 0);
  EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kWhite, 1, 1), kRed);
  // The source is 2 x 2, so pixel 3,3 of the 4 x 4 image lies outside it and stays blank.
  EXPECT_EQ(Drawn(il, 0, ILD_NORMAL, kWhite, 3, 3), kBlack);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);
  for (HBITMAP b : {strip, black, small}) DeleteObject(b);
  ImageList_Destroy(il);
}

TEST(ImageList, BlendMixesTheHighlight) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP b = MakeBitmap(4, 4, [](int x, int) { return x < 2 ? kMagenta : RGB(200, 0, 0); });
  ImageList_AddMasked(il, b, kMagenta);
  MemDC m(16, 16, kWhite);
  EXPECT_TRUE(ImageList_DrawEx(il, 0, m.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 100), ILD_BLEND50));
  // Half of the image's 200 red and half of the highlight's 100 blue give 100 and 50.
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(100, 0, 50));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), kWhite);  // masked pixels stay clear
  // This draws over the previous result, yet the expected value is 75% of 200 and 25% of 100. The
  // highlight is therefore mixed with the image's own pixels and not with those already on the
  // surface.
  EXPECT_TRUE(ImageList_DrawEx(il, 0, m.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 100), ILD_BLEND25));
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(150, 0, 25));
  DeleteObject(b);
  ImageList_Destroy(il);
}

TEST(ImageList, DrawsAtThePointAndOnlyItsSize) {
  HIMAGELIST il = ImageList_Create(4, 3, ILC_COLOR24, 1, 1);
  HBITMAP b = Solid(4, 3, kRed);
  ImageList_Add(il, b, nullptr);
  MemDC m(16, 16, kWhite);
  // The drawing must honour the viewport origin: 5,6 moved by 2,1 is device point 7,7. A 4 x 3
  // image then covers x from 7 to 10 and y from 7 to 9.
  SetViewportOrgEx(m.dc, 2, 1, nullptr);
  EXPECT_TRUE(ImageList_Draw(il, 0, m.dc, 5, 6, ILD_NORMAL));
  // GetPixel takes logical coordinates as well, so the origin goes back to zero before the checks.
  SetViewportOrgEx(m.dc, 0, 0, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 7, 7), kRed);
  EXPECT_EQ(GetPixel(m.dc, 10, 9), kRed);
  EXPECT_EQ(GetPixel(m.dc, 11, 9), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 10, 10), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 6, 7), kWhite);
  // A partial draw.
  m.Fill(kWhite);
  // A size of 2 x 2 cuts the image down, where zeros would mean its full size.
  EXPECT_TRUE(ImageList_DrawEx(il, 0, m.dc, 0, 0, 2, 2, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), kRed);
  EXPECT_EQ(GetPixel(m.dc, 2, 1), kWhite);
  DeleteObject(b);
  ImageList_Destroy(il);
}

TEST(ImageList, BadHandlesAndArgumentsFail) {
  // A handle that no create call returned. Calls have to report failure for it instead of
  // following it as a pointer.
  auto forged = reinterpret_cast<HIMAGELIST>(std::uintptr_t(0x12345678));
  HBITMAP b = Solid(4, 4, kRed);
  MemDC m;
  EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(4, -1, ILC_COLOR24, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Add(forged, b, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(forged), 0);
  EXPECT_FALSE(ImageList_Draw(forged, 0, m.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Destroy(forged));
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
  EXPECT_EQ(ImageList_Add(il, reinterpret_cast<HBITMAP>(std::uintptr_t(77)), nullptr), -1);
  EXPECT_EQ(ImageList_Add(il, nullptr, nullptr), -1);
  // The two failed adds left the list empty, so there is no image 0 to draw.
  EXPECT_FALSE(ImageList_Draw(il, 0, m.dc, 0, 0, ILD_NORMAL));
  // With a real image in place, the next draw can fail only because of the null DC.
  ImageList_Add(il, b, nullptr);
  EXPECT_FALSE(ImageList_Draw(il, 0, nullptr, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));  // stale
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  DeleteObject(b);
}

TEST(ImageList, CImageListOwnsItsList) {
  HIMAGELIST seen = nullptr;
  {
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR24 | ILC_MASK, 0, 1));
    // Keeps the bare handle beyond the object's scope, to ask about it after the destructor has
    // run.
    seen = list;
    CBitmap bmp;
    // Attach hands the bitmap to CBitmap, whose destructor deletes it, so no DeleteObject is
    // needed here.
    bmp.Attach(Solid(8, 8, kRed));
    EXPECT_EQ(list.Add(&bmp, kMagenta), 0);
    EXPECT_EQ(list.GetImageCount(), 1);
    IMAGEINFO info{};
    EXPECT_TRUE(list.GetImageInfo(0, &info));
    EXPECT_EQ(info.rcImage.right, 8);
    MemDC m(16, 16);
    EXPECT_TRUE(list.Draw(CDC::FromHandle(m.dc), 0, CPoint(2, 2), ILD_NORMAL));
    // An 8 x 8 image drawn at 2,2 ends at pixel 9,9, and 10,10 is the first one past its corner.
    EXPECT_EQ(GetPixel(m.dc, 9, 9), kRed);
    EXPECT_EQ(GetPixel(m.dc, 10, 10), kWhite);
  }
  EXPECT_EQ(ImageList_GetImageCount(seen), 0);
  EXPECT_FALSE(ImageList_Destroy(seen));  // already gone with its object
}

}  // namespace
