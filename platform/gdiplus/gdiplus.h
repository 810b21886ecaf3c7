// GDI+: the object-style drawing interface (bitmaps, graphics, fonts,
// brushes, pens, regions) with the original's names, on cairo and pango.
//
// Every Bitmap is a cairo ARGB32 image surface (premultiplied, as the
// window surfaces are). A Graphics draws either on a device context (through
// the DC's clip and origin) or on a Bitmap. Drawing blends with alpha, unlike
// GDI. Objects that fail to build report it through GetLastStatus() and act
// as harmless empty objects: a bitmap from a bad file is 0 × 0 and draws
// nothing.
//
// Coordinates follow GDI+'s default pixel offset: a one-pixel pen on
// integer coordinates covers whole pixels; fills cover the pixels whose
// centres fall inside. Text measures and draws without the extra padding the
// original adds around a string.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/base/base.h"
#include "platform/paint/gdi.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace Gdiplus {

using REAL = float;
using ARGB = std::uint32_t;
using PixelFormat = INT;
using GraphicsState = UINT;

enum Status {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4,
  InsufficientBuffer = 5, NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9,
  FileNotFound = 10, ValueOverflow = 11, AccessDenied = 12, UnknownImageFormat = 13,
  FontFamilyNotFound = 14, FontStyleNotFound = 15, NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18,
};

inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808, PixelFormat32bppRGB = 0x00022009,
    PixelFormat32bppARGB = 0x0026200A, PixelFormat32bppPARGB = 0x000E200B;

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5,
            UnitMillimeter = 6 };
enum InterpolationMode {
  InterpolationModeInvalid = -1, InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3, InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5, InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum SmoothingMode {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4,
};
enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
                 FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum CombineMode { CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3,
                   CombineModeExclude = 4, CombineModeComplement = 5 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
inline constexpr INT StringFormatFlagsNoWrap = 0x00001000, StringFormatFlagsNoClip = 0x00004000;

// ---- Values ---------------------------------------------------------------------------------
class Color {
 public:
  Color() : argb_(0xFF000000) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  explicit Color(ARGB argb) : argb_(argb) {}
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | ARGB(b);
  }
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

 private:
  ARGB argb_;
};

struct Point {
  INT X = 0, Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Size {
  INT Width = 0, Height = 0;
};
struct SizeF {
  REAL Width = 0, Height = 0;
};
struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  REAL GetLeft() const { return X; }
  REAL GetTop() const { return Y; }
  REAL GetRight() const { return X + Width; }
  REAL GetBottom() const { return Y + Height; }
};

// ---- Start and stop ---------------------------------------------------------------------------
using DebugEventProc = void (*)(int level, char* message);
struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};
// Version 1 only. The token is non-zero on success. Objects work without a
// start-up too; the calls only keep the count the original keeps.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// ---- Objects ------------------------------------------------------------------------------------
class Graphics;

class Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  UINT GetWidth() const;
  UINT GetHeight() const;
  PixelFormat GetPixelFormat() const { return format_; }
  Status GetLastStatus() const {
    Status s = status_;
    status_ = Ok;
    return s;
  }
  // The pixels (owned by the image); null for a failed image.
  cairo_surface_t* Surface() const { return surface_; }

 protected:
  Image() = default;
  cairo_surface_t* surface_ = nullptr;
  PixelFormat format_ = PixelFormat32bppARGB;
  mutable Status status_ = Ok;
  friend class Graphics;
};

class Bitmap : public Image {
 public:
  // A picture file of any format the image library decodes; '\' is taken as '/'.
  explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
  // A transparent bitmap of that size.
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  // A copy of a live GDI bitmap's pixels (opaque).
  Bitmap(HBITMAP hbm, HPALETTE hpal);
  static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE) { return new Bitmap(filename, useIcm); }
  static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal) { return new Bitmap(hbm, hpal); }

  // A new bitmap of the part `rect` (which must lie inside the bitmap); null
  // when it does not or this bitmap failed. The caller deletes it.
  Bitmap* Clone(const Rect& rect, PixelFormat format) const;
  Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
    return Clone(Rect(x, y, width, height), format);
  }
  Bitmap* Clone(const RectF& rect, PixelFormat format) const;

  // Straight (not premultiplied) colour.
  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // A new GDI bitmap with the picture composited over `background`; the
  // caller owns it.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;

 private:
  Bitmap() = default;
};

class Brush {
 public:
  virtual ~Brush() = default;
  Status GetLastStatus() const { return Ok; }
  virtual Color Paint() const = 0;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  Status GetColor(Color* color) const {
    if (!color) return InvalidParameter;
    *color = color_;
    return Ok;
  }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }
  Color Paint() const override { return color_; }

 private:
  Color color_;
};

class Pen {
 public:
  Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
  Pen(const Brush* brush, REAL width = 1.0f) : color_(brush ? brush->Paint() : Color()), width_(width) {}
  Status GetColor(Color* color) const {
    if (!color) return InvalidParameter;
    *color = color_;
    return Ok;
  }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }
  REAL GetWidth() const { return width_; }
  Status SetWidth(REAL w) {
    width_ = w;
    return Ok;
  }
  Status GetLastStatus() const { return Ok; }

 private:
  Color color_;
  REAL width_;
};

class FontFamily;

class Font {
 public:
  // From a LOGFONT as GDI reads it (negative height: the em in pixels;
  // positive: the cell height). The DC is not needed and may be null.
  Font(HDC hdc, const LOGFONTW* logfont);
  // The font selected into the DC (the DC's default font when none is).
  explicit Font(HDC hdc);
  Font(HDC hdc, HFONT hfont);
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  Font* Clone() const;

  BOOL IsAvailable() const { return desc_ != nullptr; }
  Status GetLastStatus() const { return status_; }
  INT GetStyle() const { return style_; }
  REAL GetSize() const { return emPixels_; }  // in UnitPixel
  Unit GetUnit() const { return UnitPixel; }
  // The line spacing in pixels.
  REAL GetHeight(REAL dpi) const;
  Status GetLogFontW(const Graphics* g, LOGFONTW* out) const;

  // The pango description (owned by the font).
  const PangoFontDescription* Description() const { return desc_; }

 private:
  Font() = default;
  void Build(const CString& family, double emPixels, INT style);
  void FromLogFont(const LOGFONTW& lf);
  PangoFontDescription* desc_ = nullptr;
  CString family_;
  double emPixels_ = 0;
  INT style_ = FontStyleRegular;
  Status status_ = Ok;
};

class StringFormat {
 public:
  explicit StringFormat(INT flags = 0) : flags_(flags) {}
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();
  Status SetAlignment(StringAlignment a) {
    align_ = a;
    return Ok;
  }
  Status SetLineAlignment(StringAlignment a) {
    lineAlign_ = a;
    return Ok;
  }
  Status SetFormatFlags(INT flags) {
    flags_ = flags;
    return Ok;
  }
  StringAlignment GetAlignment() const { return align_; }
  StringAlignment GetLineAlignment() const { return lineAlign_; }
  INT GetFormatFlags() const { return flags_; }

 private:
  INT flags_;
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment lineAlign_ = StringAlignmentNear;
};

class Region {
 public:
  Region();  // infinite
  explicit Region(const Rect& rect);
  explicit Region(const RectF& rect);
  explicit Region(HRGN hrgn);
  static Region* FromHRGN(HRGN hrgn) { return new Region(hrgn); }
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  Region* Clone() const;

  Status MakeEmpty();
  Status MakeInfinite();
  Status Intersect(const Rect& rect);
  Status Intersect(const Region* region);
  Status Union(const Rect& rect);
  Status Union(const Region* region);
  Status Exclude(const Rect& rect);
  Status Exclude(const Region* region);
  Status Xor(const Rect& rect);
  Status Xor(const Region* region);
  Status Translate(INT dx, INT dy);
  BOOL IsEmpty(const Graphics* g = nullptr) const;
  BOOL IsInfinite(const Graphics* g = nullptr) const;
  BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const;
  BOOL Equals(const Region* region, const Graphics* g = nullptr) const;
  Status GetBounds(Rect* rect, const Graphics* g = nullptr) const;
  // A new GDI region (null for an infinite region, as on the original).
  HRGN GetHRGN(const Graphics* g) const;
  Status GetLastStatus() const { return status_; }

  const cairo_region_t* Data() const { return rgn_; }

 private:
  Status Combine(const cairo_region_t* other, CombineMode mode);
  cairo_region_t* rgn_ = nullptr;
  Status status_ = Ok;
};

class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status GetLastStatus() const {
    Status s = status_;
    status_ = Ok;
    return s;
  }

  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return textHint_; }

  Status Clear(const Color& color);

  // Images. The source rectangle is in the image's pixels (UnitPixel); its
  // edges are held when scaling, so neighbouring parts of a strip never
  // bleed in.
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, const Point& p) { return DrawImage(image, p.X, p.Y); }
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, const Rect& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }
  Status DrawImage(Image* image, const RectF& dest);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    return DrawImage(image, RectF(x, y, width, height));
  }
  Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);
  Status DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                   const void* imageAttributes = nullptr, void* callback = nullptr, void* callbackData = nullptr);
  Status DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                   Unit srcUnit, const void* imageAttributes = nullptr, void* callback = nullptr,
                   void* callbackData = nullptr);

  // Shapes.
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* brush, const RectF& r);
  Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillRegion(const Brush* brush, const Region* region);
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawPolygon(const Pen* pen, const Point* points, INT count);
  Status DrawLines(const Pen* pen, const Point* points, INT count);

  // Text. `length` -1 means up to the terminating NUL. A point places the
  // text's top-left corner there; a layout rectangle wraps within its width
  // (unless StringFormatFlagsNoWrap), aligns by the format and clips to it.
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                    const StringFormat* format, const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                    const StringFormat* format, const Brush* brush);
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* box) const;
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                       const StringFormat* format, RectF* box) const;
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                       const StringFormat* format, RectF* box, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layout,
                       const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;

  // Clipping, in the graphics' coordinates (before TranslateTransform).
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status ResetClip();
  Status GetClip(Region* region) const;

  Status TranslateTransform(REAL dx, REAL dy);
  Status ResetTransform();

 private:
  // A cairo context ready to draw (clip and transform applied), or null
  // (status set). End() must follow a non-null Begin().
  cairo_t* Begin() const;
  // DrawLines and DrawPolygon: a pen along the points, closed or open.
  Status StrokePoints(const Pen* pen, const Point* points, INT count, bool closed);
  void End(cairo_t* cr) const;
  Status Text(const WCHAR* text, INT length, const Font* font, const RectF& layout, bool bounded,
              const StringFormat* format, const Brush* brush, RectF* measure, INT* fitted, INT* lines) const;

  HDC hdc_ = nullptr;
  cairo_surface_t* image_ = nullptr;  // referenced while the Graphics lives
  InterpolationMode interpolation_ = InterpolationModeBilinear;
  SmoothingMode smoothing_ = SmoothingModeNone;
  TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
  cairo_region_t* clip_ = nullptr;  // null: no clip of its own
  REAL dx_ = 0, dy_ = 0;
  mutable Status status_ = Ok;
};

}  // namespace Gdiplus
