// Image lists in the handle table.
#include "platform/controls/imagelist/imagelist.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/handles.h"
#include "platform/paint/gdi.h"
#include "platform/paint/surface.h"

using platform::HandleKind;
using platform::Handles;

namespace {

using Pixels = std::vector<std::uint32_t>;  // premultiplied ARGB32, cx * cy

// Keeps equal-sized images behind handles and draws them through cairo. A bitmap passes through
// ReadBitmap and Slice, which cuts it into pixel blocks reduced to the list's depth, plus one
// transparency mask per block; AddImages or ImageList_Replace then stores them. ImageList_DrawEx
// combines a block, its mask, the background and the blend colour into a temporary buffer and
// paints that. The vectors images and masks run in parallel, so code that changes one must change
// the other the same way. Each block holds cx * cy entries row by row, which is why the size
// cannot change while images are stored.
struct ImageList : platform::HandleObject {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  COLORREF bk = CLR_NONE;
  std::vector<Pixels> images;
  std::vector<std::vector<bool>> masks;  // true: transparent (lists with ILC_MASK only)
  std::size_t capacity = 0;
  bool Masked() const { return flags & ILC_MASK; }
  int Depth() const {
    // The 0xFE mask strips the ILC_MASK bit, leaving the colour bits. ILC_COLOR (0) and
    // ILC_COLORDDB (0xFE) match none of the listed depths and so come out as 24.
    const UINT d = flags & 0xFE;
    return (d == ILC_COLOR4 || d == ILC_COLOR8 || d == ILC_COLOR16 || d == ILC_COLOR32) ? int(d) : 24;
  }
};

ImageList* Get(HIMAGELIST h) { return Handles::Get<ImageList>(h, HandleKind::ImageList); }

// Packs the channels as given without multiplying by alpha, so callers must pass premultiplied
// values whenever a is below 255.
constexpr std::uint32_t Argb(int a, int r, int g, int b) {
  return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}
int A(std::uint32_t p) { return int(p >> 24); }
int R(std::uint32_t p) { return int(p >> 16 & 0xFF); }
int G(std::uint32_t p) { return int(p >> 8 & 0xFF); }
int B(std::uint32_t p) { return int(p & 0xFF); }

// Straight colour of a premultiplied pixel.
COLORREF Straight(std::uint32_t p) {
  const int a = A(p);
  if (a == 0) return RGB(0, 0, 0);
  // The division rounds down: a stored channel of 64 at alpha 128 gives 64 * 255 / 128 = 127. The
  // min guards against a channel larger than its alpha, which would otherwise exceed 255.
  if (a == 255) return RGB(R(p), G(p), B(p));
  return RGB(std::min(255, R(p) * 255 / a), std::min(255, G(p) * 255 / a), std::min(255, B(p) * 255 / a));
}

constexpr COLORREF kVga[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Maps a colour to the nearest one the depth can show, still as 8 bits per channel. Depths 24 and
// 32 fall through to the default unchanged.
COLORREF Reduce(COLORREF c, int depth) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (depth) {
    case 16: {
      // Copies the top bits of the five-bit value into the low three, so that full white survives:
      // 255 becomes 31, then 248 | 7 = 255. A value of 100 becomes 12, then 96 | 3 = 99.
      auto five = [](int v) { v >>= 3; return v << 3 | v >> 2; };
      return RGB(five(r), five(g), five(b));
    }
    case 8: {
      // Rounds to the nearest of six levels spaced 51 apart: 100 gives (500 + 127) / 255 = 2,
      // hence 102.
      auto six = [](int v) { return (v * 5 + 127) / 255 * 51; };
      return RGB(six(r), six(g), six(b));
    }
    case 4: {
      COLORREF best = kVga[0];
      int bestD = 1 << 30;
      for (COLORREF v : kVga) {
        const int dr = r - GetRValue(v), dg = g - GetGValue(v), db = b - GetBValue(v);
        const int d = dr * dr + dg * dg + db * db;
        // Smallest squared RGB distance wins, and the strict comparison keeps the earlier table
        // entry on a tie. For example, (200, 200, 200) is 192 away from (192, 192, 192) and 9075
        // from white, so it becomes the light grey.
        if (d < bestD) bestD = d, best = v;
      }
      return best;
    }
    default: return c;
  }
}

// The bitmap's pixels, or false for anything that is not a live bitmap.
bool ReadBitmap(HBITMAP bmp, int* w, int* h, const std::uint8_t** data, int* stride) {
  cairo_surface_t* s = platform::paint::BitmapSurface(bmp);
  // At reads four bytes per pixel, so other surface formats are refused.
  if (!s || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return false;
  // Cairo requires a flush before the pixel memory is read directly, or pending drawing could be
  // missed. The pointer handed out still belongs to the surface.
  cairo_surface_flush(s);
  *w = cairo_image_surface_get_width(s);
  *h = cairo_image_surface_get_height(s);
  *data = cairo_image_surface_get_data(s);
  *stride = cairo_image_surface_get_stride(s);
  return *data && *w > 0 && *h > 0;
}

std::uint32_t At(const std::uint8_t* data, int stride, int x, int y) {
  // The stride counts bytes and may include row padding, so the row is found on the byte pointer
  // before the cast to whole pixels.
  return reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride)[x];
}

// Says what decides that a source pixel is transparent. With None, a 32-bit list goes by zero
// alpha and the other depths treat every pixel as opaque.
enum class MaskBy { None, Bitmap, Colour };

// Cuts `image` into images of the list's size; false when it cannot be read.
bool Slice(const ImageList& il, HBITMAP image, MaskBy how, HBITMAP maskBmp, COLORREF maskColor,
           std::vector<Pixels>* out, std::vector<std::vector<bool>>* outMasks) {
  int w, h, stride;
  const std::uint8_t* data;
  if (!ReadBitmap(image, &w, &h, &data, &stride)) return false;
  int mw = 0, mh = 0, mstride = 0;
  const std::uint8_t* mdata = nullptr;
  // An unreadable mask bitmap does not fail the call; slicing goes on as if no mask had been
  // given.
  if (how == MaskBy::Bitmap && !ReadBitmap(maskBmp, &mw, &mh, &mdata, &mstride)) how = MaskBy::None;
  // Only whole images count: a 50-pixel strip with cx 16 gives 3 images and its last 2 columns are
  // dropped. A bitmap narrower than cx still gives one, so callers can rely on element 0 after
  // success.
  const int n = std::max(1, w / il.cx);
  const int depth = il.Depth();
  const COLORREF key = maskColor & 0xFFFFFF;
  for (int k = 0; k < n; ++k) {
    // This fill is what remains where the bitmap is narrower or shorter than the image:
    // transparent in a masked list, opaque black otherwise.
    Pixels px(std::size_t(il.cx) * std::size_t(il.cy), il.Masked() ? 0u : Argb(255, 0, 0, 0));
    std::vector<bool> mask(px.size(), il.Masked());
    for (int y = 0; y < std::min(h, il.cy); ++y) {
      for (int x = 0; x < il.cx; ++x) {
        const int sx = k * il.cx + x;
        if (sx >= w) break;
        const std::uint32_t p = At(data, stride, sx, y);
        const COLORREF c = Straight(p);
        bool clear = false;
        // Straight reports a fully transparent pixel as black, so the alpha test keeps it from
        // matching a black key. In a mask bitmap any colour but black marks the pixel as clear,
        // and pixels outside the mask's area stay opaque.
        if (how == MaskBy::Colour) clear = (c & 0xFFFFFF) == key && A(p) != 0;
        else if (how == MaskBy::Bitmap) clear = sx < mw && y < mh && (Straight(At(mdata, mstride, sx, y)) & 0xFFFFFF) != 0;
        else if (depth == 32) clear = A(p) == 0;
        const std::size_t i = std::size_t(y) * std::size_t(il.cx) + std::size_t(x);
        if (il.Masked() && clear) {
          px[i] = 0;
          continue;
        }
        mask[i] = false;
        if (depth == 32) {
          px[i] = p;
        } else {
          const COLORREF r = Reduce(c, depth);
          // Below 32 bits the source alpha is discarded: the straight colour is stored at full
          // alpha, so a half-transparent edge pixel turns solid.
          px[i] = Argb(255, GetRValue(r), GetGValue(r), GetBValue(r));
        }
      }
    }
    out->push_back(std::move(px));
    outMasks->push_back(std::move(mask));
  }
  return true;
}

void Reserve(ImageList& il, std::size_t need) {
  if (need <= il.capacity) return;
  const std::size_t step = std::size_t(std::max(1, il.grow));
  // Grows by at least one step, or straight to the need when that is larger: from 4 with a grow of
  // 4, needing 5 gives 8 and needing 20 gives 20. The figure is kept separately because a vector
  // may reserve more than it is asked for.
  il.capacity = std::max(need, il.capacity + step);
  il.images.reserve(il.capacity);
  il.masks.reserve(il.capacity);
}

int AddImages(HIMAGELIST himl, HBITMAP image, MaskBy how, HBITMAP mask, COLORREF key) {
  ImageList* il = Get(himl);
  if (!il) return -1;
  std::vector<Pixels> imgs;
  std::vector<std::vector<bool>> masks;
  // Slicing into local vectors first means a bitmap that cannot be read leaves the list untouched.
  if (!Slice(*il, image, how, mask, key, &imgs, &masks)) return -1;
  // Taken before the new images go in: adding a strip of two to a list of three returns 3, and
  // they sit at 3 and 4.
  const int first = int(il->images.size());
  Reserve(*il, il->images.size() + imgs.size());
  for (std::size_t k = 0; k < imgs.size(); ++k) {
    il->images.push_back(std::move(imgs[k]));
    il->masks.push_back(std::move(masks[k]));
  }
  return first;
}

std::uint32_t Mix(std::uint32_t p, COLORREF fg, int part /* of 4 */) {
  const int a = A(p);
  // Scaling the blend colour by the pixel's alpha keeps the result premultiplied. With part 2, a
  // channel of 200 blended with 0 at full alpha gives 200 * 2 / 4 = 100.
  auto ch = [&](int v, int f) { return (v * (4 - part) + f * a / 255 * part) / 4; };
  return Argb(a, ch(R(p), GetRValue(fg)), ch(G(p), GetGValue(fg)), ch(B(p), GetBValue(fg)));
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto il = std::make_unique<ImageList>();
  il->cx = cx;
  il->cy = cy;
  il->flags = flags;
  il->grow = std::max(1, grow);
  il->capacity = std::size_t(std::clamp(initial, 0, 1 << 16));
  il->images.reserve(il->capacity);
  il->masks.reserve(il->capacity);
  return platform::ToHandle<HIMAGELIST>(Handles::Add(HandleKind::ImageList, std::move(il)));
}

BOOL ImageList_Destroy(HIMAGELIST himl) { return Handles::Remove(himl, HandleKind::ImageList) != nullptr; }

int ImageList_GetImageCount(HIMAGELIST himl) {
  ImageList* il = Get(himl);
  return il ? int(il->images.size()) : 0;
}

// Existing images below count keep their pixels. The limit of 1 << 20 is tested before any memory
// is reserved.
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count) {
  ImageList* il = Get(himl);
  if (!il || count > (1u << 20)) return FALSE;
  Reserve(*il, count);
  const std::size_t px = std::size_t(il->cx) * std::size_t(il->cy);
  il->images.resize(count, Pixels(px, il->Masked() ? 0u : Argb(255, 0, 0, 0)));
  il->masks.resize(count, std::vector<bool>(px, il->Masked()));
  return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask) {
  return AddImages(himl, image, mask ? MaskBy::Bitmap : MaskBy::None, mask, 0);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF maskColor) {
  return AddImages(himl, image, MaskBy::Colour, nullptr, maskColor);
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask) {
  ImageList* il = Get(himl);
  if (!il || i < 0 || i >= int(il->images.size())) return FALSE;
  std::vector<Pixels> imgs;
  std::vector<std::vector<bool>> masks;
  if (!Slice(*il, image, mask ? MaskBy::Bitmap : MaskBy::None, mask, 0, &imgs, &masks)) return FALSE;
  // Only the first slice is used; further images in a wider bitmap are discarded.
  il->images[std::size_t(i)] = std::move(imgs[0]);
  il->masks[std::size_t(i)] = std::move(masks[0]);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  ImageList* il = Get(himl);
  if (!il) return FALSE;
  if (i == -1) {
    il->images.clear();
    il->masks.clear();
    return TRUE;
  }
  if (i < 0 || i >= int(il->images.size())) return FALSE;
  // Later images move down by one, so indexes above i that a caller holds now name a different
  // image. The recorded capacity stays as it was.
  il->images.erase(il->images.begin() + i);
  il->masks.erase(il->masks.begin() + i);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  ImageList* il = Get(himl);
  if (!il || !cx || !cy) return FALSE;
  *cx = il->cx;
  *cy = il->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  ImageList* il = Get(himl);
  if (!il || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return FALSE;
  il->cx = cx;
  il->cy = cy;
  // Stored blocks were sized for the old cx and cy, and drawing would index them with the new
  // ones, so they have to go.
  il->images.clear();
  il->masks.clear();
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF bk) {
  ImageList* il = Get(himl);
  // CLR_NONE is also the answer for a valid list without a background, so the result alone does
  // not reveal a bad handle.
  if (!il) return CLR_NONE;
  const COLORREF old = il->bk;
  il->bk = bk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  ImageList* il = Get(himl);
  return il ? il->bk : CLR_NONE;
}

// The rectangle always starts at 0, 0 and spans one image, whatever the index.
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
  ImageList* il = Get(himl);
  if (!il || !info || i < 0 || i >= int(il->images.size())) return FALSE;
  *info = IMAGEINFO{nullptr, nullptr, 0, 0, RECT{0, 0, il->cx, il->cy}};
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  ImageList* il = Get(himl);
  if (!il || i < 0 || i >= int(il->images.size())) return FALSE;
  cairo_t* cr = platform::paint::DCContext(dc);
  if (!cr) return FALSE;
  const int w = dx > 0 ? std::min(dx, il->cx) : il->cx;
  const int h = dy > 0 ? std::min(dy, il->cy) : il->cy;
  const Pixels& src = il->images[std::size_t(i)];
  const std::vector<bool>& mask = il->masks[std::size_t(i)];
  // Must come before the CLR_NONE test below, since the list's own background may itself be
  // CLR_NONE.
  if (bk == CLR_DEFAULT) bk = il->bk;
  const bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE || !il->Masked();
  const int blend = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
  if (fg == CLR_DEFAULT || fg == CLR_NONE) fg = GetSysColor(COLOR_HIGHLIGHT);
  // The pixels as drawn, in cairo's own stride.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  std::vector<std::uint8_t> buf(std::size_t(stride) * std::size_t(h));
  for (int yy = 0; yy < h; ++yy) {
    auto* row = reinterpret_cast<std::uint32_t*>(buf.data() + std::ptrdiff_t(yy) * stride);
    for (int xx = 0; xx < w; ++xx) {
      // Rows in the stored block are il->cx apart even when only w columns are drawn.
      const std::size_t k = std::size_t(yy) * std::size_t(il->cx) + std::size_t(xx);
      const bool clear = mask[k];
      std::uint32_t p = src[k];
      // ILD_MASK takes precedence over background and blending, and its output is fully opaque.
      if (style & ILD_MASK) {
        p = clear ? Argb(255, 255, 255, 255) : Argb(255, 0, 0, 0);
      } else if (clear) {
        p = transparent ? 0u : Argb(255, GetRValue(bk), GetGValue(bk), GetBValue(bk));
      } else if (blend) {
        p = Mix(p, fg, blend);
      }
      row[xx] = p;
    }
  }
  // Cairo uses buf in place without copying it, so buf has to outlive the surface, which is
  // released before the function returns.
  cairo_surface_t* s = cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
  cairo_save(cr);
  // Placing the source origin at x, y lines up the buffer's first pixel with the corner of the
  // rectangle. The restore afterwards gives the DC back its previous source.
  cairo_set_source_surface(cr, s, x, y);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(himl, i, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) {
  ImageList* il = Get(himl);
  if (!il) return nullptr;
  auto copy = std::make_unique<ImageList>();
  copy->cx = il->cx;
  copy->cy = il->cy;
  copy->flags = il->flags;
  copy->grow = il->grow;
  copy->bk = il->bk;
  copy->images = il->images;
  copy->masks = il->masks;
  // The copy starts with room for just its present images, not the source's spare capacity. Pixels
  // and masks are copied in full, so later changes to either list do not affect the other.
  copy->capacity = il->images.size();
  return platform::ToHandle<HIMAGELIST>(Handles::Add(HandleKind::ImageList, std::move(copy)));
}

namespace platform::controls {
int ImageListCapacity(HIMAGELIST himl) {
  ImageList* il = Get(himl);
  return il ? int(il->capacity) : -1;
}
}  // namespace platform::controls
