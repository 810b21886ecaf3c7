// The drawing classes: GDI object wrappers and the device-context family.
//
// Thin, as the class library's are: each member calls the GDI function of
// the same name on the wrapped handle. Objects made by FromHandle for a
// handle nobody wrapped are temporary: they belong to the library, never
// delete their handle, and live until the next idle time of the thread
// (CWinApp::OnIdle, or platform::mfc::DeleteTempObjects()).
#pragma once
#include "platform/base/base.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

// Ties GDI handles to C++ objects that own them, and offers drawing as members of the object
// holding the device context. The inline creating members of the pen, brush, font, bitmap and
// region classes make a handle first and pass it to Adopt, which replaces the one held before.
// Such an object is then selected into a CDC, used by the drawing calls that follow, and must be
// selected out again before its wrapper deletes it. The three classes at the end borrow a window's
// DC for the life of a C++ object, so scope decides how long it is held.
class CWnd;

// ---- GDI objects ---------------------------------------------------------------------
class CGdiObject {
 public:
  CGdiObject() = default;
  // The result is dropped here, so a handle GDI refuses to delete outlives its wrapper with no
  // owner. Restore the DC's previous object before this one goes out of scope.
  virtual ~CGdiObject() { DeleteObject(); }
  // Two wrappers over one handle would both delete it, so copying is barred; Detach and Attach
  // move ownership instead.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return GetSafeHandle(); }
  BOOL Attach(HGDIOBJ h);  // FALSE for a dead or forged handle
  HGDIOBJ Detach();
  // Deletes the handle; FALSE when there is none or GDI refuses (still
  // selected into a DC: the object keeps the handle then).
  BOOL DeleteObject();
  int GetObject(int size, LPVOID out) const { return ::GetObjectW(m_hObject, size, out); }
  UINT GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
  BOOL CreateStockObject(int index);
  // Makes no GDI call: TRUE means only that a handle is held.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }

  // The object wrapping h: a permanent one if the program made it through
  // a wrapper, else a temporary one.
  static CGdiObject* FromHandle(HGDIOBJ h);

 protected:
  // Create* on an object that already holds a handle deletes the old one
  // first, so re-creating a font or brush never leaks.
  BOOL Adopt(HGDIOBJ h);
  bool temporary_ = false;
  friend struct CGdiAccess;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot return Adopt's result, so test GetSafeHandle() when creation may fail.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  // The argument is evaluated before Adopt runs, so the old and the new handle exist together for
  // a moment.
  BOOL CreatePen(int style, int width, COLORREF color) { return Adopt(::CreatePen(style, width, color)); }
  BOOL CreatePenIndirect(const LOGPEN* lp) { return Adopt(::CreatePenIndirect(lp)); }
  // A literal 0 as third argument fits COLORREF and pointer equally well and does not compile;
  // write RGB(0, 0, 0) for black. The styles array matters only with PS_USERSTYLE and must then
  // hold styleCount entries.
  BOOL CreatePen(int style, int width, const LOGBRUSH* lb, int styleCount = 0, const DWORD* styles = nullptr) {
    return Adopt(::ExtCreatePen(DWORD(style), DWORD(width), lb, DWORD(styleCount), styles));
  }
  int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
  static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  BOOL CreateSolidBrush(COLORREF color) { return Adopt(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int hatch, COLORREF color) { return Adopt(::CreateHatchBrush(hatch, color)); }
  BOOL CreatePatternBrush(class CBitmap* bmp);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Adopt(::CreateBrushIndirect(lb)); }
  // System colour brushes are permanent; deleting one later is a no-op.
  BOOL CreateSysColorBrush(int index) { return Adopt(::GetSysColorBrush(index)); }
  int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
  static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* lf) { return Adopt(::CreateFontIndirectW(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                  BYTE quality, BYTE pitchAndFamily, LPCWSTR face) {
    return Adopt(::CreateFontW(height, width, escapement, orientation, weight, italic, underline,
                                strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily,
                                face));
  }
  // Size in tenths of a point, converted with the DC's (or the screen's)
  // vertical resolution: height = -(size * LOGPIXELSY / 720), rounded.
  BOOL CreatePointFont(int pointSize, LPCWSTR face, class CDC* dc = nullptr);
  // lfHeight is read as tenths of a point, not as logical units: 120 means 12 points, which at 96
  // dpi becomes -(120 * 96 / 720) = -16.
  BOOL CreatePointFontIndirect(const LOGFONTW* lf, class CDC* dc = nullptr);
  int GetLogFont(LOGFONTW* lf) const { return GetObject(sizeof(LOGFONTW), lf); }
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
  static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
 public:
  // Rows in bits are padded to 16-bit boundaries: a monochrome row 20 pixels wide takes 4 bytes,
  // not 3. With null bits the pixels start undefined.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Adopt(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  BOOL CreateBitmapIndirect(const BITMAP* bm) { return Adopt(::CreateBitmapIndirect(bm)); }
  // Pass the window or paint DC, not a fresh memory DC: that one still holds a monochrome bitmap,
  // and the new bitmap would be monochrome too.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  // This is the size noted with SetBitmapDimensionEx in tenths of a millimetre, 0 by 0 when none
  // was set. For pixels use GetBitmap.
  CSize GetBitmapDimension() const {
    SIZE s{0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return CSize(s);
  }
  DWORD GetBitmapBits(DWORD count, LPVOID bits) const {
    return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(count), bits));
  }
  DWORD SetBitmapBits(DWORD count, const void* bits) {
    return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
  }
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
  static CBitmap* FromHandle(HBITMAP h);
};

class CRgn : public CGdiObject {
 public:
  // The right and bottom edges are outside: (0, 0, 10, 10) contains (9, 9) but not (10, 10).
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Adopt(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT rc) { return Adopt(::CreateRectRgnIndirect(rc)); }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Adopt(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Adopt(::CreateEllipticRgn(l, t, r, b)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT rc) { return Adopt(::CreateEllipticRgnIndirect(rc)); }
  BOOL CreatePolygonRgn(const POINT* pts, int count, int mode) {
    return Adopt(::CreatePolygonRgn(pts, count, mode));
  }
  BOOL CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polyCount, int mode) {
    return Adopt(::CreatePolyPolygonRgn(pts, counts, polyCount, mode));
  }
  // Reshapes the region already held instead of creating one, so a Create call must have succeeded
  // first.
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
  void SetRectRgn(LPCRECT rc) { if (rc) ::SetRectRgn(*this, rc->left, rc->top, rc->right, rc->bottom); }
  // The result is written into this object's existing region, so create one first, even an empty
  // CreateRectRgn(0, 0, 0, 0). Either source may be this object itself. The return value is the
  // region type, or ERROR.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
  }
  int CopyRgn(const CRgn* src) { return ::CombineRgn(*this, src ? HRGN(*src) : nullptr, nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* o) const { return ::EqualRgn(*this, o ? HRGN(*o) : nullptr); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
  int GetRgnBox(LPRECT rc) const { return ::GetRgnBox(*this, rc); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  BOOL RectInRegion(LPCRECT rc) const { return ::RectInRegion(*this, rc); }
  // The arguments are in the opposite order to the GDI call. Call with null data first to learn
  // the buffer size in bytes.
  int GetRegionData(RGNDATA* data, int count) const { return int(::GetRegionData(*this, DWORD(count), data)); }
  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }
  static CRgn* FromHandle(HRGN h);
};

// ---- Device contexts -------------------------------------------------------------------
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  // The inline members below, queries included, read m_hDC, so changing this field alone redirects
  // none of them.
  HDC m_hAttribDC = nullptr;  // the same DC here; kept for code that reads it

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return GetSafeHdc(); }
  BOOL Attach(HDC hdc);  // FALSE for a dead or forged handle
  HDC Detach();
  static CDC* FromHandle(HDC hdc);
  // Frees this thread's temporary wrappers (DCs, GDI objects, windows).
  static void DeleteTempMap();

  // A null dc gives a memory DC compatible with the screen. It starts with a 1 by 1 monochrome
  // bitmap, so select a real one before drawing.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
  BOOL DeleteDC();
  CWnd* GetWindow() const;

  // Returns the level to hand to RestoreDC, or 0 on failure. Restoring level 1 after three saves
  // also discards levels 2 and 3, while -1 undoes just the latest save.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

  // Selection returns the previous object (temporary wrapper).
  CPen* SelectObject(CPen* pen);
  // Keep the returned pointer only for the current drawing job and select it back before the new
  // brush is destroyed; a temporary wrapper does not survive idle time.
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  // Works on memory DCs only, and a bitmap can be in one DC at a time.
  CBitmap* SelectObject(CBitmap* bmp);
  CGdiObject* SelectObject(CGdiObject* obj);
  int SelectObject(CRgn* rgn);  // selects a copy as the clip region; region type
  // Trades in raw handles, so the previous object can be kept past idle time without relying on a
  // temporary wrapper.
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  UINT SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetPolyFillMode(int m) { return ::SetPolyFillMode(m_hDC, m); }
  int SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
  int SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // Returns the previous origin for restoring later. The (0, 0) start value also comes back when
  // the call fails, so the result does not reveal an error.
  CPoint SetViewportOrg(int x, int y) { POINT o{0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &o); return o; }
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy) { POINT o{0, 0}; ::OffsetViewportOrgEx(m_hDC, dx, dy, &o); return o; }
  CPoint GetViewportOrg() const { POINT o{0, 0}; ::GetViewportOrgEx(m_hDC, &o); return o; }
  CPoint SetWindowOrg(int x, int y) { POINT o{0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &o); return o; }
  CPoint GetWindowOrg() const { POINT o{0, 0}; ::GetWindowOrgEx(m_hDC, &o); return o; }
  CPoint SetBrushOrg(int x, int y) { POINT o{0, 0}; ::SetBrushOrgEx(m_hDC, x, y, &o); return o; }
  CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
  void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
  // Treats the RECT as two adjacent POINTs, left/top and right/bottom. With a viewport origin of
  // (10, 20) in MM_TEXT, {0, 0, 5, 5} becomes {10, 20, 15, 25}. A mapping that flips an axis
  // leaves the rectangle's edges swapped.
  void LPtoDP(LPRECT rc) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rc), 2); }
  void DPtoLP(LPRECT rc) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rc), 2); }

  // Clipping.
  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
  // A null region is valid only with RGN_COPY, where it removes the clip region; the other modes
  // need one to combine.
  int SelectClipRgn(CRgn* rgn, int mode) { return ::ExtSelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr, mode); }
  // Can only shrink the clip area. To widen it again, bracket the call with SaveDC and RestoreDC
  // or select a null region.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  // A null rectangle reports ERROR and leaves the clipping as it was.
  int IntersectClipRect(LPCRECT rc) { return rc ? ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom) : ERROR; }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT rc) { return rc ? ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom) : ERROR; }
  int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
  int GetClipBox(LPRECT rc) const { return ::GetClipBox(m_hDC, rc); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT rc) const { return ::RectVisible(m_hDC, rc); }

  // Filling and frames.
  void FillRect(LPCRECT rc, CBrush* brush) { ::FillRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr); }
  // Sets the background colour to `color` and leaves it so, as the class
  // library does (it paints with an opaque ExtTextOut).
  void FillSolidRect(LPCRECT rc, COLORREF color);
  // Takes a width and height, unlike Rectangle, which takes corners: (10, 10, 20, 5) covers x 10
  // to 29 and y 10 to 14.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void FrameRect(LPCRECT rc, CBrush* brush) { ::FrameRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr); }
  void InvertRect(LPCRECT rc) { ::InvertRect(m_hDC, rc); }
  // rc is not const because BF_ADJUST shrinks it to the area inside the edge.
  BOOL DrawEdge(LPRECT rc, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rc, edge, flags); }
  // Drawn with XOR, so a second call with the same rectangle erases it; calls must pair up.
  void DrawFocusRect(LPCRECT rc) { ::DrawFocusRect(m_hDC, rc); }
  BOOL DrawFrameControl(LPRECT rc, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rc, type, state); }
  BOOL FillRgn(CRgn* rgn, CBrush* brush) {
    return ::FillRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr, brush ? HBRUSH(*brush) : nullptr);
  }
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) {
    return ::FrameRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr, brush ? HBRUSH(*brush) : nullptr, w, h);
  }
  BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
  BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }

  // Shapes and lines.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  // The null test comes first, so a missing rectangle gives FALSE without a GDI call.
  BOOL Rectangle(LPCRECT rc) { return rc && ::Rectangle(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL RoundRect(LPCRECT rc, POINT p) { return rc && ::RoundRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom, p.x, p.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT rc) { return rc && ::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2); }
  BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2); }
  BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
  BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
  BOOL PolyPolygon(const POINT* pts, const INT* counts, int n) { return ::PolyPolygon(m_hDC, pts, counts, n); }
  CPoint MoveTo(int x, int y) { POINT o{0, 0}; ::MoveToEx(m_hDC, x, y, &o); return o; }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // The end point is not drawn: from (0, 0), LineTo(5, 0) sets x 0 to 4. The current position
  // still moves to the end point.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  CPoint GetCurrentPosition() const { POINT p{0, 0}; ::GetCurrentPositionEx(m_hDC, &p); return p; }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }

  // Block transfers.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
    // A null src is passed on as a null DC, which suits only raster operations that use no source,
    // such as BLACKNESS.
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
  }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // With AC_SRC_ALPHA the source colours must be premultiplied: full red at alpha 128 is stored as
  // 128, not 255.
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
    return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, bf);
  }
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clr) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, clr);
  }
  // mesh is untyped, so its elements must match mode: GRADIENT_RECT or GRADIENT_TRIANGLE. nm
  // counts those elements, not vertices; one rectangle has nv = 2 and nm = 1.
  BOOL GradientFill(const TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, ULONG mode) {
    return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
  }

  // Text.
  BOOL TextOut(int x, int y, LPCWSTR s, int count) { return ::TextOutW(m_hDC, x, y, s, count); }
  // Passes the stored length, so the text is not cut at an embedded null character.
  BOOL TextOut(int x, int y, const CString& s) { return ::TextOutW(m_hDC, x, y, s, s.GetLength()); }
  // When dx is not null it must supply an advance for each of the count characters.
  BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT rc, LPCWSTR s, UINT count, const INT* dx) {
    return ::ExtTextOutW(m_hDC, x, y, opt, rc, s, count, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT rc, const CString& s, const INT* dx) {
    return ::ExtTextOutW(m_hDC, x, y, opt, rc, s, UINT(s.GetLength()), dx);
  }
  // With DT_CALCRECT nothing is drawn and rc receives the size needed. A count of -1 means s is
  // null-terminated.
  int DrawText(LPCWSTR s, int count, LPRECT rc, UINT format) { return ::DrawTextW(m_hDC, s, count, rc, format); }
  int DrawText(const CString& s, LPRECT rc, UINT format) {
    return ::DrawTextW(m_hDC, s, s.GetLength(), rc, format);
  }
  // s is writable because DT_MODIFYSTRING stores the shortened text in it; leave room for four
  // extra characters.
  int DrawTextEx(LPWSTR s, int count, LPRECT rc, UINT format, DRAWTEXTPARAMS* p) {
    return ::DrawTextExW(m_hDC, s, count, rc, format, p);
  }
  CSize GetTextExtent(LPCWSTR s, int count) const;
  CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
  CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRICW* tm) const { return ::GetTextMetricsW(m_hDC, tm); }
  int GetTextFace(int count, LPWSTR face) const { return ::GetTextFaceW(m_hDC, count, face); }
  // widths needs last - first + 1 entries, as both ends are included: 'A' to 'Z' is 90 - 65 + 1 =
  // 26.
  BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const {
    return ::GetCharWidth32W(m_hDC, first, last, widths);
  }

 protected:
  bool temporary_ = false;
  friend struct CDCTempAccess;
};

// BeginPaint/EndPaint around the object's life: use it in OnPaint.
class CPaintDC : public CDC {
 public:
  // Create one per WM_PAINT and nowhere else: BeginPaint also validates the update region, without
  // which the window would keep getting WM_PAINT.
  explicit CPaintDC(CWnd* wnd);
  // Runs before ~CDC, while m_hDC is still there to be given back. Select your own objects out
  // before this point.
  ~CPaintDC() override;
  // rcPaint inside it bounds the area to redraw. EndPaint needs this same structure, so leave it
  // unchanged.
  PAINTSTRUCT m_ps{};
 protected:
  HWND m_hWnd = nullptr;
};

// GetDC/ReleaseDC of a window's client area.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;
 protected:
  // ReleaseDC needs the window as well as the DC, so the handle is kept until destruction.
  HWND m_hWnd = nullptr;
};

// GetWindowDC/ReleaseDC: the whole window, non-client area included.
class CWindowDC : public CDC {
 public:
  // The origin is the window's top left corner, not the client area's, so client coordinates must
  // be shifted before drawing.
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;
 protected:
  HWND m_hWnd = nullptr;
};
