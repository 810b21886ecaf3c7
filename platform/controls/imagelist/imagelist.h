// Image lists (HIMAGELIST): equal-sized images kept side by side, each
// with an optional mask, drawn at a point. CImageList, the wrapper, is in
// platform/mfc/afxctrls.h.
//
// Images are kept as premultiplied ARGB32 pixels reduced to the list's
// colour depth when they arrive: ILC_COLOR32 keeps the source's alpha,
// 24 bits the colours as they are, 16 bits five bits a channel, 8 bits the
// 6x6x6 colour cube and 4 bits the sixteen VGA colours (ILC_COLOR and
// ILC_COLORDDB are 24 bits). With ILC_MASK an image has a mask: pixels of
// the mask colour (AddMasked) or under a white mask pixel (Add with a mask
// bitmap) are transparent; without it the mask is ignored and images are
// opaque. A bitmap wider than the image size gives one image per width.
#pragma once
#include "platform/base/base.h"

inline constexpr UINT ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLORDDB = 0x00FE, ILC_COLOR4 = 0x0004,
    ILC_COLOR8 = 0x0008, ILC_COLOR16 = 0x0010, ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020;
inline constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001, ILD_BLEND25 = 0x0002, ILD_FOCUS = 0x0002,
    ILD_BLEND50 = 0x0004, ILD_SELECTED = 0x0004, ILD_BLEND = 0x0004, ILD_MASK = 0x0010, ILD_IMAGE = 0x0020;

struct IMAGEINFO {
  HBITMAP hbmImage;  // null: the pixels are the list's own
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};

// A null, stale or foreign list, a bad index or a bad bitmap gives -1 /
// FALSE and changes nothing.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
// New images are transparent (opaque black without a mask); fewer drops the last ones.
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count);
int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask);             // index of the first image
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF maskColor);  // index of the first image
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST himl, int i);  // -1: all
inline BOOL ImageList_RemoveAll(HIMAGELIST himl) { return ImageList_Remove(himl, -1); }
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);  // removes every image
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF bk);  // the previous one; CLR_NONE: transparent
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info);
// ILD_TRANSPARENT, or a background of CLR_NONE, leaves masked pixels alone;
// otherwise they take the background (the list's for ILD_NORMAL). ILD_BLEND25
// and ILD_BLEND50 mix a quarter or a half of `fg` (CLR_DEFAULT: the system
// highlight) into the opaque pixels; ILD_MASK draws the mask, black where the
// image is opaque. dx, dy of 0 draw the whole image, less draws its top-left part.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC dc, int x, int y, UINT style);
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);

namespace platform::controls {
// Capacity in images (grown in steps of the list's grow count); for tests.
int ImageListCapacity(HIMAGELIST himl);
}  // namespace platform::controls
