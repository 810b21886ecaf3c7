// The GDI object wrappers and the device-context classes.
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

// Lets the file-local FromHandleAs mark a wrapper as temporary; the flag is returned by reference
// so that it can be set.
struct CGdiAccess {
  static bool& Temporary(CGdiObject* o) { return o->temporary_; }
};
struct CDCTempAccess {
  static bool& Temporary(CDC* d) { return d->temporary_; }
};

namespace {

// One mutex guards both permanent maps, Objects and DCs. It is not recursive, so no function may
// call Attach, Detach or FromHandle while holding it.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
// Permanent wrappers: objects the program made or attached. Never
// destroyed, as wrappers may be deleted during static destruction.
std::unordered_map<HGDIOBJ, CGdiObject*>& Objects() {
  static auto* m = new std::unordered_map<HGDIOBJ, CGdiObject*>;
  return *m;
}
std::unordered_map<HDC, CDC*>& DCs() {
  static auto* m = new std::unordered_map<HDC, CDC*>;
  return *m;
}

// Picks the class by the handle's real type, so that a CGdiObject asked for by handle can later be
// cast to the matching class, and a later CPen::FromHandle can reuse the same wrapper.
std::unique_ptr<CGdiObject> WrapperFor(HGDIOBJ h) {
  switch (GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    case OBJ_REGION: return std::make_unique<CRgn>();
    default: return std::make_unique<CGdiObject>();
  }
}

// The permanent wrapper of h if it is a T, else a temporary T.
template <class T> T* FromHandleAs(HGDIOBJ h) {
  if (!h) return nullptr;
  {
    // Only the permanent map needs the lock; the temporaries below belong to the calling thread. A
    // permanent wrapper of another class fails the cast, and the search goes on among the
    // temporaries.
    std::lock_guard lock(Lock());
    auto it = Objects().find(h);
    if (it != Objects().end())
      if (auto* t = dynamic_cast<T*>(it->second)) return t;
  }
  auto& temps = platform::mfc::Temps().objects;
  auto range = temps.equal_range(h);
  for (auto it = range.first; it != range.second; ++it)
    if (auto* t = dynamic_cast<T*>(it->second.get())) return t;
  std::unique_ptr<CGdiObject> obj;
  if constexpr (std::is_same_v<T, CGdiObject>) obj = WrapperFor(h);
  else obj = std::make_unique<T>();
  if (!dynamic_cast<T*>(obj.get())) obj = std::make_unique<T>();
  // The handle is set directly, not through Attach, which would enter the wrapper in the permanent
  // map while its temporary flag is still unset.
  obj->m_hObject = h;
  CGdiAccess::Temporary(obj.get()) = true;
  // Taken before the move below, after which the map owns the object and obj is empty.
  T* raw = static_cast<T*>(obj.get());
  temps.emplace(h, std::move(obj));
  return raw;
}

// MulDiv: a * b / c rounded half away from zero.
int MulDivRound(int a, int b, int c) {
  // Works on magnitudes in 64 bits, so the product cannot overflow, and puts the sign back last.
  // For 96 * 110 / 720: (10560 + 360) / 720 gives 15, and with -110 it gives -15.
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  bool negative = (p < 0) != (c < 0);
  long long ap = std::llabs(p), ac = std::llabs(static_cast<long long>(c));
  long long q = (ap + ac / 2) / ac;
  return int(negative ? -q : q);
}

}  // namespace

// ---- CGdiObject ---------------------------------------------------------------------------------

BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h || m_hObject || !::GetObjectType(h)) return FALSE;  // dead or forged handles are refused
  m_hObject = h;
  if (!temporary_) {
    std::lock_guard lock(Lock());
    Objects().emplace(h, this);  // the first wrapper of a shared handle stays its permanent one
  }
  return TRUE;
}

BOOL CGdiObject::Adopt(HGDIOBJ h) {
  // A null handle is refused before the old object is touched, so a failed creation leaves the
  // wrapper holding what it had.
  if (!h) return FALSE;
  // An old handle still selected somewhere stays with that DC.
  if (m_hObject && !DeleteObject()) Detach();
  return Attach(h);
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (!h) return nullptr;
  if (!temporary_) {
    std::lock_guard lock(Lock());
    auto it = Objects().find(h);
    // The entry may belong to another wrapper of the same handle, since Attach keeps the first
    // one; only its own entry may go.
    if (it != Objects().end() && it->second == this) Objects().erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  // A temporary wrapper does not own its handle, so it refuses to delete it.
  if (!m_hObject || temporary_) return FALSE;
  // GDI refuses an object still selected into a DC: keep the handle then,
  // so a later call (or the destructor) can still free it.
  if (::DeleteObject(m_hObject)) {
    Detach();
    return TRUE;
  }
  if (!::GetObjectType(m_hObject)) Detach();  // deleted behind our back: let it go
  return FALSE;
}

BOOL CGdiObject::CreateStockObject(int index) { return Adopt(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return FromHandleAs<CGdiObject>(h); }
CPen* CPen::FromHandle(HPEN h) { return FromHandleAs<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return FromHandleAs<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return FromHandleAs<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return FromHandleAs<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return FromHandleAs<CRgn>(h); }

BOOL CBrush::CreatePatternBrush(CBitmap* bmp) {
  return bmp ? Adopt(::CreatePatternBrush(HBITMAP(*bmp))) : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Adopt(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, CDC* dc) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSize;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator, and a
  // null face leaves the name empty.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lf, CDC* dc) {
  if (!lf) return FALSE;
  // Without a DC the screen's is borrowed, and released once the conversion is done.
  HDC hdc = dc ? dc->m_hDC : ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  // Tenths of a point to device pixels, then to logical units.
  POINT pt{0, MulDivRound(dpi, lf->lfHeight, 720)};
  POINT org{0, 0};
  ::DPtoLP(hdc, &pt, 1);
  ::DPtoLP(hdc, &org, 1);
  if (!dc) ::ReleaseDC(nullptr, hdc);
  LOGFONTW copy = *lf;
  // Subtracting the converted origin removes any window or viewport offset, leaving a pure length.
  // The minus sign asks GDI for a character height rather than a cell height, so 16 becomes -16.
  copy.lfHeight = -std::abs(pt.y - org.y);
  return CreateFontIndirect(&copy);
}

// ---- CDC ---------------------------------------------------------------------------------------------

CDC::~CDC() {
  if (temporary_) return;
  // Reached with a handle only when the object still owns the DC. CPaintDC, CClientDC and
  // CWindowDC detach in their own destructors, because their DCs must be released and not deleted.
  if (m_hDC) ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC hdc) {
  if (!hdc || m_hDC || !platform::paint::IsDC(hdc)) return FALSE;
  m_hDC = m_hAttribDC = hdc;
  if (!temporary_) {
    std::lock_guard lock(Lock());
    DCs().emplace(hdc, this);
  }
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (!h) return nullptr;
  if (!temporary_) {
    std::lock_guard lock(Lock());
    auto it = DCs().find(h);
    if (it != DCs().end() && it->second == this) DCs().erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc) return nullptr;
  {
    std::lock_guard lock(Lock());
    auto it = DCs().find(hdc);
    if (it != DCs().end()) return it->second;
  }
  auto& slot = platform::mfc::Temps().dcs[hdc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->temporary_ = true;
  }
  // Set on every call, not only for a new wrapper, as a Detach on the temporary would have cleared
  // both handles.
  slot->m_hDC = slot->m_hAttribDC = hdc;
  return slot.get();
}

void CDC::DeleteTempMap() { platform::mfc::DeleteTempObjects(); }

BOOL CDC::DeleteDC() {
  if (!m_hDC || temporary_) return FALSE;
  // Detach runs first, so the permanent map no longer lists the handle when it dies.
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CPen* CDC::SelectObject(CPen* pen) {
  if (!pen) return nullptr;
  // Returns the previously selected pen so the caller can select it back. The wrapper may be a
  // temporary one, to be used before idle cleanup deletes it.
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush) return nullptr;
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}
CFont* CDC::SelectObject(CFont* font) {
  if (!font) return nullptr;
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}
CBitmap* CDC::SelectObject(CBitmap* bmp) {
  if (!bmp) return nullptr;
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bmp->m_hObject)));
}
// A null region removes the clip. The result is the region's complexity code, not a previous
// object.
int CDC::SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
CGdiObject* CDC::SelectObject(CGdiObject* obj) {
  if (!obj || !obj->m_hObject) return nullptr;
  if (::GetObjectType(obj->m_hObject) == OBJ_REGION) {
    // A region selects a clip, not an object: there is nothing to hand back.
    ::SelectClipRgn(m_hDC, static_cast<HRGN>(obj->m_hObject));
    return nullptr;
  }
  return CGdiObject::FromHandle(::SelectObject(m_hDC, obj->m_hObject));
}
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ stock = ::GetStockObject(index);
  return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// Fills by drawing opaque text of zero length, which needs no brush. The DC's background colour
// stays changed to the fill colour afterwards.
void CDC::FillSolidRect(LPCRECT rc, COLORREF color) {
  if (!rc) return;
  ::SetBkColor(m_hDC, color);
  CRect r(rc);
  // Swaps reversed edges, so negative widths and heights work; Draw3dRect depends on this.
  r.NormalizeRect();
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, color);
}

// The class library's frame: top and left edges in topLeft (stopping one
// pixel short of the far corners), bottom and right in bottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // The negative width grows leftwards from the far edge: with x = 10 and cx = 20 the rectangle
  // runs from 30 to 29, is normalized to 29..30, and so covers column 29, the last one inside the
  // frame.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight) {
  if (rc) Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft, bottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR s, int count) const {
  SIZE sz{0, 0};
  // The length must be given explicitly: a count of zero or less, -1 included, yields an empty
  // size.
  if (s && count > 0) ::GetTextExtentPoint32W(m_hDC, s, count, &sz);
  return CSize(sz);
}

// ---- CPaintDC, CClientDC, CWindowDC ----------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  if (m_hWnd) Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  if (m_hWnd && m_ps.hdc) ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already given the DC back; without this the base destructor would call DeleteDC
  // on it.
  Detach();
}

// With a null window this takes the DC of the whole screen, and the destructor releases it with
// the same null handle.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  if (HDC h = Detach()) ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
  // Detach empties the object before the base destructor runs, and returns null if no DC was ever
  // attached, in which case nothing is released.
  if (HDC h = Detach()) ::ReleaseDC(m_hWnd, h);
}
