// Pens, brushes, fonts, bitmaps as handle objects; stock objects; the
// generic object calls.
//
// Index:
//   Stock objects and bitmap pixels
//   Generic object calls
//   Pens and brushes
//   Fonts
//   Bitmaps
#include <cstring>

#include "platform/paint/internal.h"

// ---- Stock objects and bitmap pixels ---------------------------------------------------------

namespace platform::paint {

namespace {

// Ownership of the object passes to the handle table. The permanent flag has to be set before the
// move, since obj is empty afterwards. DeleteObject reads this flag to keep shared objects alive.
template <class T> HGDIOBJ AddObject(HandleKind kind, std::unique_ptr<T> obj, bool permanent = false) {
  obj->permanent = permanent;
  return reinterpret_cast<HGDIOBJ>(Handles::Add(kind, std::move(obj)));
}

// Stores a width of at least 1, so a request for 0 or a negative width becomes one pixel. The mask
// drops the top byte of the colour and keeps the three channels: 0x02FF0000 is stored as
// 0x00FF0000.
std::unique_ptr<PenObj> NewPen(int style, int width, COLORREF color) {
  auto p = std::make_unique<PenObj>();
  p->style = style;
  p->width = std::max(1, width);
  p->color = color & 0x00FFFFFF;
  return p;
}

std::unique_ptr<BrushObj> NewSolid(COLORREF color) {
  auto b = std::make_unique<BrushObj>();
  b->color = color & 0x00FFFFFF;
  return b;
}

// The structure starts zeroed and the loop stops at LF_FACESIZE - 1 characters, so a long face
// name is cut and still ends in a zero.
LOGFONTW MakeLogFont(int height, int weight, const char16_t* face, BYTE pitch) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

HGDIOBJ StockFont(const LOGFONTW& lf) {
  auto f = std::make_unique<FontObj>();
  f->lf = lf;
  return AddObject(HandleKind::Font, std::move(f), true);
}

// Returns a surface the caller owns, or null. Sizes below 1 are raised to 1. Cairo reports failure
// through an error surface rather than a null pointer, so the status must be checked, and that
// error surface still has to be released.
cairo_surface_t* NewSurface(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

}  // namespace

// The table is filled once, on the first call, so each index keeps giving the same handle. Slots
// that get no assignment stay null and are returned as such. All entries are permanent, which lets
// callers pass them to DeleteObject without losing them for everybody else.
HGDIOBJ Stock(int index) {
  static std::array<HGDIOBJ, 20> table = [] {
    std::array<HGDIOBJ, 20> t{};
    auto solid = [](COLORREF c) { return AddObject(HandleKind::Brush, NewSolid(c), true); };
    t[WHITE_BRUSH] = solid(RGB(255, 255, 255));
    t[LTGRAY_BRUSH] = solid(RGB(192, 192, 192));
    t[GRAY_BRUSH] = solid(RGB(128, 128, 128));
    t[DKGRAY_BRUSH] = solid(RGB(64, 64, 64));
    t[BLACK_BRUSH] = solid(RGB(0, 0, 0));
    auto hollow = NewSolid(0);
    // The style is what makes this brush hollow; the black colour passed to NewSolid is only a
    // filler.
    hollow->style = BS_NULL;
    t[NULL_BRUSH] = AddObject(HandleKind::Brush, std::move(hollow), true);
    t[WHITE_PEN] = AddObject(HandleKind::Pen, NewPen(PS_SOLID, 1, RGB(255, 255, 255)), true);
    t[BLACK_PEN] = AddObject(HandleKind::Pen, NewPen(PS_SOLID, 1, RGB(0, 0, 0)), true);
    t[NULL_PEN] = AddObject(HandleKind::Pen, NewPen(PS_NULL, 1, 0), true);
    const char16_t* sans = u"DejaVu Sans";
    const char16_t* mono = u"DejaVu Sans Mono";
    t[OEM_FIXED_FONT] = StockFont(MakeLogFont(12, FW_NORMAL, mono, FIXED_PITCH | FF_MODERN));
    t[ANSI_FIXED_FONT] = StockFont(MakeLogFont(12, FW_NORMAL, mono, FIXED_PITCH | FF_MODERN));
    t[ANSI_VAR_FONT] = StockFont(MakeLogFont(-11, FW_NORMAL, sans, VARIABLE_PITCH | FF_SWISS));
    t[SYSTEM_FONT] = StockFont(MakeLogFont(16, FW_BOLD, sans, VARIABLE_PITCH | FF_SWISS));
    t[DEVICE_DEFAULT_FONT] = StockFont(MakeLogFont(16, FW_BOLD, sans, VARIABLE_PITCH | FF_SWISS));
    t[SYSTEM_FIXED_FONT] = StockFont(MakeLogFont(15, FW_NORMAL, mono, FIXED_PITCH | FF_MODERN));
    t[DEFAULT_GUI_FONT] = StockFont(MakeLogFont(-11, FW_NORMAL, sans, VARIABLE_PITCH | FF_SWISS));
    auto dcb = NewSolid(RGB(255, 255, 255));
    // Apart from this flag the object has the same fields as WHITE_BRUSH, so the flag is the way
    // to tell the two apart. DC_PEN is set apart from BLACK_PEN in the same way.
    dcb->dcBrush = true;
    t[DC_BRUSH] = AddObject(HandleKind::Brush, std::move(dcb), true);
    auto dcp = NewPen(PS_SOLID, 1, 0);
    dcp->dcPen = true;
    t[DC_PEN] = AddObject(HandleKind::Pen, std::move(dcp), true);
    return t;
  }();
  return index >= 0 && index < int(table.size()) ? table[size_t(index)] : nullptr;
}

// One shared 1 x 1 monochrome bitmap, made on first use and holding a single opaque black pixel.
// It is permanent, so DeleteObject leaves it in place.
HBITMAP DefaultBitmap() {
  static HBITMAP bmp = [] {
    auto b = std::make_unique<BitmapObj>();
    b->surface = NewSurface(1, 1);
    b->bpp = 1;
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(b->surface));
    *px = 0xFF000000u;
    // Cairo must be told when pixels were changed through the raw data pointer, or it may go on
    // using what it knew of the surface before.
    cairo_surface_mark_dirty(b->surface);
    return HBITMAP(AddObject(HandleKind::Bitmap, std::move(b), true));
  }();
  return bmp;
}

// A bottom-up DIB has two copies of its pixels: dibBits, whose address the application holds, and
// the surface. This brings the application's writes into the surface, turning the row order round:
// with h = 3, surface row 0 comes from dibBits row 2. Other bitmaps have one copy, so the call
// does nothing. Call it before reading the surface or changing part of it.
void BitmapObj::Pull() {
  if (!bottomUp || dibBits.empty()) return;
  cairo_surface_flush(surface);
  // The two sides step differently: dibBits rows are packed at w * 4 bytes, while surface rows are
  // a cairo stride apart.
  int w = Width(), h = Height(), stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y)
    std::memcpy(data + std::ptrdiff_t(y) * stride, dibBits.data() + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4);
  cairo_surface_mark_dirty(surface);
}

// The reverse of Pull: copies the whole surface back to dibBits after the surface has changed.
// Because it overwrites every row, a Pull must come before the change, or pixels the application
// wrote directly would be replaced by old ones.
void BitmapObj::Push() {
  if (!bottomUp || dibBits.empty()) return;
  cairo_surface_flush(surface);
  int w = Width(), h = Height(), stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y)
    std::memcpy(dibBits.data() + size_t(h - 1 - y) * size_t(w) * 4, data + std::ptrdiff_t(y) * stride, size_t(w) * 4);
}

}  // namespace platform::paint

// ---- Generic object calls --------------------------------------------------------------------

using namespace platform;
using namespace platform::paint;

HGDIOBJ GetStockObject(int index) {
  FETTLE_GDI_LOCK;
  if (index == DEFAULT_PALETTE) return nullptr;
  return Stock(index);
}

// Accepts the five kinds listed in the switch. A DC or an unknown handle gives FALSE. Permanent
// objects report success but stay in the table, so programs that delete stock objects carry on
// working.
BOOL DeleteObject(HGDIOBJ obj) {
  FETTLE_GDI_LOCK;
  HandleKind kind = Handles::KindOf(obj);
  switch (kind) {
    case HandleKind::Pen: case HandleKind::Brush: case HandleKind::Font: case HandleKind::Bitmap:
    case HandleKind::Region: break;
    default: return FALSE;
  }
  // KindOf has just recognised this handle under the same lock, so the result is used without a
  // null test.
  HandleObject* o = Handles::Find(obj, kind);
  if (o->permanent) return TRUE;
  // An object still selected into a DC is refused and stays valid, so the DC is not left with a
  // dangling handle. Regions are exempt from this test.
  if (kind != HandleKind::Region && SelectedAnywhere(obj)) return FALSE;
  return Handles::Remove(obj, kind) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  FETTLE_GDI_LOCK;
  switch (Handles::KindOf(obj)) {
    case HandleKind::Pen: return GetPen(obj)->ext ? OBJ_EXTPEN : OBJ_PEN;
    case HandleKind::Brush: return OBJ_BRUSH;
    case HandleKind::Font: return OBJ_FONT;
    case HandleKind::Bitmap: return OBJ_BITMAP;
    case HandleKind::Region: return OBJ_REGION;
    case HandleKind::DC: return FindDC(HDC(obj))->memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
  }
}

namespace {
// A null buffer asks for the full size of T. Otherwise as many bytes as fit are copied, possibly
// only the front part of the structure, and that count is returned. A zero or negative size copies
// nothing and returns 0.
template <class T> int CopyOut(const T& value, int size, LPVOID out) {
  if (!out) return int(sizeof(T));
  int n = std::min(size, int(sizeof(T)));
  if (n <= 0) return 0;
  std::memcpy(out, &value, size_t(n));
  return n;
}
}  // namespace

int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
  FETTLE_GDI_LOCK;
  switch (Handles::KindOf(obj)) {
    case HandleKind::Pen: {
      PenObj* p = GetPen(obj);
      // Pens from ExtCreatePen answer with an EXTLOGPEN and the others with a LOGPEN, so the size
      // needed depends on how the pen was made. GetObjectType draws the same line.
      if (p->ext) {
        EXTLOGPEN e{};
        e.elpPenStyle = DWORD(p->style);
        e.elpWidth = DWORD(p->width);
        e.elpBrushStyle = BS_SOLID;
        e.elpColor = p->color;
        return CopyOut(e, size, out);
      }
      LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->color};
      return CopyOut(lp, size, out);
    }
    case HandleKind::Brush: {
      BrushObj* b = GetBrush(obj);
      LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
      return CopyOut(lb, size, out);
    }
    case HandleKind::Font: return CopyOut(GetFont(obj)->lf, size, out);
    case HandleKind::Bitmap: {
      BitmapObj* b = GetBitmap(obj);
      BITMAP bm{};
      bm.bmWidth = b->Width();
      bm.bmHeight = b->Height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b->bpp);
      // Monochrome rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes.
      // At 32 bits the same width gives 68 bytes.
      bm.bmWidthBytes = b->bpp == 1 ? (bm.bmWidth + 15) / 16 * 2 : bm.bmWidth * 4;
      if (b->dib) {
        // The pointer leads to the live pixels, not to a copy, and is good only while the bitmap
        // exists. Top-down sections use the surface memory itself; bottom-up ones use dibBits.
        bm.bmBits = b->bottomUp ? static_cast<void*>(b->dibBits.data())
                                : static_cast<void*>(cairo_image_surface_get_data(b->surface));
        // The longer structure is given only when the buffer has room for all of it. A smaller
        // buffer gets the BITMAP alone, and a null buffer is told the size of BITMAP even for a
        // DIB section.
        if (out && size >= int(sizeof(DIBSECTION))) {
          DIBSECTION ds{};
          ds.dsBm = bm;
          ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
          ds.dsBmih.biWidth = bm.bmWidth;
          // The sign carries the row order: positive for bottom-up, negative for top-down.
          ds.dsBmih.biHeight = b->bottomUp ? bm.bmHeight : -bm.bmHeight;
          ds.dsBmih.biPlanes = 1;
          ds.dsBmih.biBitCount = 32;
          ds.dsBmih.biSizeImage = DWORD(bm.bmWidth * 4 * bm.bmHeight);
          return CopyOut(ds, size, out);
        }
      }
      return CopyOut(bm, size, out);
    }
    default: return 0;
  }
}

// ---- Pens and brushes -----------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
  // Styles above PS_INSIDEFRAME, such as PS_USERSTYLE, are refused here; ExtCreatePen is the call
  // that takes them.
  FETTLE_GDI_LOCK;
  int kind = style & PS_STYLE_MASK;
  if (kind > PS_INSIDEFRAME) return nullptr;
  // Styled cosmetic pens are one pixel wide, as the original draws them.
  if (kind >= PS_DASH && kind <= PS_DASHDOTDOT && width > 1) style = (style & ~PS_STYLE_MASK) | PS_SOLID;
  return HPEN(AddObject(HandleKind::Pen, NewPen(style, width, color)));
}

// Only the x part of the width point is used; y is ignored.
HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD, const DWORD*) {
  FETTLE_GDI_LOCK;
  if (!lb) return nullptr;
  int kind = int(style & PS_STYLE_MASK);
  // The custom dash array is not read (its parameters are unnamed), so a user-styled pen is drawn
  // solid. The other style bits are kept, and styles beyond PS_ALTERNATE fail.
  if (kind == PS_USERSTYLE) style = (style & ~DWORD(PS_STYLE_MASK)) | PS_SOLID;
  else if (kind > PS_ALTERNATE) return nullptr;
  // Cosmetic pens get width 1 whatever the caller asked for; other types keep their width, raised
  // to at least 1 by NewPen.
  auto p = NewPen(int(style), (style & PS_TYPE_MASK) == PS_COSMETIC ? 1 : int(width), lb->lbColor);
  // A pen made from a null brush paints nothing, so only its style bits are changed to PS_NULL,
  // while the type bits remain.
  if (lb->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  p->ext = true;
  return HPEN(AddObject(HandleKind::Pen, std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  FETTLE_GDI_LOCK;
  return HBRUSH(AddObject(HandleKind::Brush, NewSolid(color)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  FETTLE_GDI_LOCK;
  // The hatch value is range-checked here, so every brush made by this call holds one of the known
  // hatch styles.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = NewSolid(color);
  b->style = BS_HATCHED;
  b->hatch = hatch;
  return HBRUSH(AddObject(HandleKind::Brush, std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
  FETTLE_GDI_LOCK;
  BitmapObj* src = GetBitmap(bmp);
  if (!src) return nullptr;
  // The copy below reads the surface, so pixels the application wrote into a bottom-up section
  // must be brought over first.
  src->Pull();
  // The brush keeps its own copy: the bitmap may be deleted afterwards.
  cairo_surface_t* copy = NewSurface(src->Width(), src->Height());
  if (!copy) return nullptr;
  cairo_t* cr = cairo_create(copy);
  // SOURCE copies the pixels as they are. The default operator would blend by alpha, and bitmap
  // pixels often have a zero fourth byte, so their colour would be lost.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src->surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  auto b = NewSolid(0);
  b->style = BS_PATTERN;
  b->pattern = copy;
  // The copy is held at 32 bits like any other surface, so the fact that the source was monochrome
  // has to be remembered separately.
  b->monoPattern = src->bpp == 1;
  b->hatch = int(reinterpret_cast<std::uintptr_t>(bmp));
  return HBRUSH(AddObject(HandleKind::Brush, std::move(b)));
}

// The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// the pattern styles. Only the BS_NULL case takes the lock here, as the functions called in the
// other cases take it themselves.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      FETTLE_GDI_LOCK;
      auto b = NewSolid(0);
      b->style = BS_NULL;
      return HBRUSH(AddObject(HandleKind::Brush, std::move(b)));
    }
    default: return nullptr;
  }
}

// ---- Fonts -----------------------------------------------------------------------------------

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  FETTLE_GDI_LOCK;
  if (!lf) return nullptr;
  auto f = std::make_unique<FontObj>();
  f->lf = *lf;
  // The caller's array may be full to its last character with no terminator, so one is forced
  // here, at the cost of that last character.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return HFONT(AddObject(HandleKind::Font, std::move(f)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Comparing with zero before narrowing matters: a flag value of 256 becomes 1, where a plain
  // cast to BYTE would make it 0.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // A null face leaves the name empty. Longer names are cut to LF_FACESIZE - 1 characters.
  if (face)
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// ---- Bitmaps -----------------------------------------------------------------------------------

namespace {

HBITMAP NewBitmap(int w, int h, int bpp) {
  // Each side must be 1 to 32767. This also keeps pixel indexes such as y * stride + x within int,
  // since 32767 * 32767 is 1073676289.
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return nullptr;
  auto b = std::make_unique<BitmapObj>();
  b->surface = NewSurface(w, h);
  if (!b->surface) return nullptr;
  b->bpp = bpp;
  // A 1-bit bitmap still uses a 32-bit surface, with opaque black and opaque white standing for
  // the two bit values. The zero pixels of a new surface are neither, so they are filled in here.
  // A 32-bit bitmap keeps its zeros.
  if (bpp == 1) {
    // Monochrome bitmaps start black, as their bits start at zero.
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(b->surface));
    int stride = cairo_image_surface_get_stride(b->surface) / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * stride + x] = 0xFF000000u;
    cairo_surface_mark_dirty(b->surface);
  }
  return HBITMAP(AddObject(HandleKind::Bitmap, std::move(b)));
}

// Windows bitmap bits: rows padded to 16 bits, 1 bit (set = white) or
// 32 bits (B, G, R, unused) a pixel.
void WriteBits(BitmapObj* b, const std::uint8_t* bits, size_t size) {
  // Works on the surface alone. For a bottom-up section the caller must Pull before and Push
  // after, as SetBitmapBits does.
  int w = b->Width(), h = b->Height();
  cairo_surface_flush(b->surface);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(b->surface));
  int stride = cairo_image_surface_get_stride(b->surface) / 4;
  size_t rowBytes = b->bpp == 1 ? size_t((w + 15) / 16 * 2) : size_t(w) * 4;
  for (int y = 0; y < h; ++y) {
    // Only complete rows are written. With 4-byte rows and a size of 10, rows 0 and 1 are stored
    // and the loop stops at row 2, which would need 12 bytes; the rows below keep their pixels.
    if ((size_t(y) + 1) * rowBytes > size) break;
    const std::uint8_t* row = bits + size_t(y) * rowBytes;
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      if (b->bpp == 1) {
        // The highest bit of a byte is the leftmost pixel: x = 10 reads byte 1 with a shift of 5.
        v = (row[x / 8] >> (7 - x % 8) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
      } else {
        std::uint32_t raw;
        // The caller's buffer need not be aligned for 32-bit reads, so the pixel is fetched with
        // memcpy.
        std::memcpy(&raw, row + size_t(x) * 4, 4);
        v = raw;
      }
      px[y * stride + x] = v;
    }
  }
  cairo_surface_mark_dirty(b->surface);
}

// The counterpart of WriteBits, using the same row layout. Copies only whole rows that fit into
// size and returns the number of bytes written, which is 0 if not even one row fits.
LONG ReadBits(BitmapObj* b, std::uint8_t* out, size_t size) {
  int w = b->Width(), h = b->Height();
  cairo_surface_flush(b->surface);
  auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b->surface));
  int stride = cairo_image_surface_get_stride(b->surface) / 4;
  size_t rowBytes = b->bpp == 1 ? size_t((w + 15) / 16 * 2) : size_t(w) * 4;
  size_t done = 0;
  for (int y = 0; y < h && done + rowBytes <= size; ++y) {
    std::uint8_t* row = out + size_t(y) * rowBytes;
    // The monochrome branch only ever sets bits, so the row must start clear; this also gives the
    // padding bits a fixed value of zero.
    std::memset(row, 0, rowBytes);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = px[y * stride + x];
      if (b->bpp == 1) {
        // Any colour other than pure black counts as a set bit; the alpha byte is masked out
        // because it is set for black as well.
        if (v & 0x00FFFFFFu) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
      } else {
        std::memcpy(row + size_t(x) * 4, &v, 4);
      }
    }
    done += rowBytes;
  }
  return LONG(done);
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
  FETTLE_GDI_LOCK;
  DCObj* dc = nullptr;
  // A null DC is allowed and leads to a 32-bit bitmap, but a handle that is given must be a real
  // DC.
  if (hdc && !(dc = FindDC(hdc))) return nullptr;
  // A zero size is not an error here: it gives a 1 x 1 monochrome bitmap, whatever the DC.
  // Negative sizes fail in NewBitmap.
  if (w == 0 || h == 0) return NewBitmap(1, 1, 1);
  // Compatible with a memory DC means with its selected bitmap's format.
  return NewBitmap(w, h, dc && dc->Mono() ? 1 : 32);
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  FETTLE_GDI_LOCK;
  // After this block bpp is 1 or 32. One plane of 16 bits, for instance, becomes a 32-bit bitmap
  // whose pixels start at zero. Depths outside the accepted totals fail.
  if (planes != 1 || (bpp != 1 && bpp != 32)) {
    if (planes * bpp != 24 && planes * bpp != 16 && planes * bpp != 8) return nullptr;
    bpp = 32;
    bits = nullptr;  // other depths are not kept; their bits are ignored
  }
  if (w == 0 || h == 0) return NewBitmap(1, 1, 1);
  HBITMAP bmp = NewBitmap(w, h, int(bpp));
  if (bmp && bits) {
    BitmapObj* b = GetBitmap(bmp);
    // No buffer size is passed in, so it is worked out from the dimensions: the caller must supply
    // h complete rows. NewBitmap has already rejected negative sizes by this point.
    size_t rowBytes = bpp == 1 ? size_t((w + 15) / 16 * 2) : size_t(w) * 4;
    WriteBits(b, static_cast<const std::uint8_t*>(bits), rowBytes * size_t(h));
  }
  return bmp;
}

// The bmWidthBytes field is not used; rows are taken to be packed as described above WriteBits.
HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT, void** bits, HANDLE section, DWORD) {
  FETTLE_GDI_LOCK;
  // Cleared before any check, so a caller sees a null pointer on each failure path.
  if (bits) *bits = nullptr;
  if (!bmi || section) return nullptr;
  if (hdc && !FindDC(hdc)) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return nullptr;
  // Widened before negating, because the lowest 32-bit height has no positive counterpart in int.
  // It becomes 2147483648 and is turned down by the limit that follows.
  long long tall = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
  if (tall > 32767) return nullptr;
  int w = h.biWidth, ht = int(tall);
  HBITMAP bmp = NewBitmap(w, ht, 32);
  if (!bmp) return nullptr;
  BitmapObj* b = GetBitmap(bmp);
  b->dib = true;
  b->bottomUp = h.biHeight > 0;
  // The address of this buffer is handed to the application, so it must not be resized while the
  // bitmap lives. Top-down sections leave it empty, which suits Pull and Push, as they then do
  // nothing.
  if (b->bottomUp) b->dibBits.assign(size_t(w) * size_t(ht) * 4, 0);
  if (bits)
    *bits = b->bottomUp ? static_cast<void*>(b->dibBits.data())
                        : static_cast<void*>(cairo_image_surface_get_data(b->surface));
  return bmp;
}

int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT) {
  FETTLE_GDI_LOCK;
  BitmapObj* b = GetBitmap(bmp);
  if (!FindDC(hdc) || !b || !bmi) return 0;
  b->Pull();
  int w = b->Width(), h = b->Height();
  BITMAPINFOHEADER& hdr = bmi->bmiHeader;
  // Without a buffer this is a query: the header is filled in and the height returned. No pixels
  // are copied.
  if (!bits) {
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(b->bpp == 1 ? 1 : 32);
    hdr.biCompression = BI_RGB;
    // DIB rows are padded to 32 bits, unlike the 16 bits of GetBitmapBits: a monochrome width of
    // 33 takes 8 bytes here but 6 there.
    hdr.biSizeImage = DWORD((b->bpp == 1 ? (w + 31) / 32 * 4 : w * 4) * h);
    return h;
  }
  // Pixels are handed out only at 32 bits and the bitmap's own width. The query above reports 1
  // bit for a monochrome bitmap, so that header cannot be reused unchanged to fetch its pixels.
  if (hdr.biBitCount != 32 || hdr.biWidth != w) return 0;
  bool topDown = hdr.biHeight < 0;
  cairo_surface_flush(b->surface);
  auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b->surface));
  int stride = cairo_image_surface_get_stride(b->surface) / 4;
  auto* out = static_cast<std::uint32_t*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Wide arithmetic keeps start + i from wrapping. With h = 10, start = 2 and a bottom-up
    // header, the first line comes from surface row 7; with a top-down header it comes from row 2.
    // Only the sign of biHeight is used.
    long long dibRow = (long long)start + i;  // scan line index in DIB order
    if (dibRow >= h) break;
    int y = int(topDown ? dibRow : h - 1 - dibRow);
    std::memcpy(out + size_t(i) * size_t(w), px + std::ptrdiff_t(y) * stride, size_t(w) * 4);
    ++done;
  }
  return done;
}

int SetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  FETTLE_GDI_LOCK;
  BitmapObj* b = GetBitmap(bmp);
  if (!b || !bmi || !bits) return 0;
  const BITMAPINFOHEADER& hdr = bmi->bmiHeader;
  int w = b->Width(), h = b->Height();
  if (hdr.biBitCount != 32 || hdr.biWidth != w) return 0;
  // The call may set only some of the lines, while Push below rewrites them all. Pulling first
  // keeps what the application wrote in the others.
  b->Pull();
  bool topDown = hdr.biHeight < 0;
  cairo_surface_flush(b->surface);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(b->surface));
  int stride = cairo_image_surface_get_stride(b->surface) / 4;
  auto* in = static_cast<const std::uint32_t*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    long long dibRow = (long long)start + i;
    if (dibRow >= h) break;
    int y = int(topDown ? dibRow : h - 1 - dibRow);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = in[size_t(i) * size_t(w) + size_t(x)];
      // Monochrome surfaces take the value through MonoPixel; other bitmaps store it unchanged,
      // fourth byte included.
      px[std::ptrdiff_t(y) * stride + x] = b->bpp == 1 ? MonoPixel(v) : v;
    }
    ++done;
  }
  cairo_surface_mark_dirty(b->surface);
  b->Push();
  return done;
}

LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits) {
  FETTLE_GDI_LOCK;
  BitmapObj* b = GetBitmap(bmp);
  if (!b || size <= 0) return 0;
  b->Pull();
  int w = b->Width(), h = b->Height();
  // Size of the full bitmap in 16-bit padded rows. It is returned when bits is null, though size
  // must be positive even for that query.
  LONG total = LONG((b->bpp == 1 ? (w + 15) / 16 * 2 : w * 4) * h);
  if (!bits) return total;
  return ReadBits(b, static_cast<std::uint8_t*>(bits), size_t(size));
}

LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
  FETTLE_GDI_LOCK;
  BitmapObj* b = GetBitmap(bmp);
  if (!b || !bits) return 0;
  // A short buffer changes only the upper rows, so the rest must be current before Push copies
  // everything back.
  b->Pull();
  WriteBits(b, static_cast<const std::uint8_t*>(bits), size);
  b->Push();
  int w = b->Width(), h = b->Height();
  return LONG(std::min<size_t>(size, size_t((b->bpp == 1 ? (w + 15) / 16 * 2 : w * 4) * h)));
}

// Bitmaps store no physical dimensions, so any valid bitmap reports zero by zero.
BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size) {
  FETTLE_GDI_LOCK;
  if (!GetBitmap(bmp) || !size) return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }
