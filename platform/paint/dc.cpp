// Device contexts: state, selection, coordinates, clipping, and the
// bridge calls of surface.h.
//
// Index:
//   The drawing guard
//   Objects by handle
//   DC objects
//   surface.h
//   Canvas
//   Device contexts
//   Clipping
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/paint/internal.h"

namespace platform::paint {

// ---- The drawing guard ----------------------------------------------------------

namespace {

// The guard's state. `owner` is the thread that drew first; `shared` is set
// for good once another thread draws (or when the process-wide barrier
// below is missing, from the start); `ownerInside` says the owner is in a
// call without the lock.
struct GuardState {
  std::recursive_mutex mutex;
  // Serialises the choice of the owner and nothing else; drawing is locked by `mutex`.
  std::mutex claim;
  std::atomic<const void*> owner{nullptr};
  std::atomic<bool> shared{false};
  std::atomic<bool> ownerInside{false};
};
GuardState& Guard() {
  static auto* g = new GuardState;  // never destroyed: drawing may happen during exit
  return *g;
}
// Counts the guards alive on this thread. Only the outermost one locks or sets flags, so drawing
// calls may freely call one another.
thread_local int t_depth = 0;
thread_local char t_self;  // its address names the thread

long Membarrier(int cmd) { return syscall(__NR_membarrier, cmd, 0, 0); }

// The owner's fast path is a store and a load with no fence of its own; the
// thread that ends it makes every running thread pass a full barrier
// (membarrier), after which the owner sees `shared` on its next call and a
// call of the owner's already under way shows in `ownerInside`.
void EndOwnerFastPath(GuardState& g) {
  if (g.shared.exchange(true, std::memory_order_seq_cst)) return;
  Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
  while (g.ownerInside.load(std::memory_order_acquire)) std::this_thread::yield();
}

}  // namespace

GdiGuard::GdiGuard() {
  if (t_depth++ > 0) return;  // the outermost call decides for the nested ones
  outer_ = true;
  GuardState& g = Guard();
  const void* self = &t_self;
  const void* owner = g.owner.load(std::memory_order_acquire);
  if (!owner) {
    std::lock_guard<std::mutex> claim(g.claim);
    // Read again under `claim`, because another thread may have become the owner between the first
    // read and the lock.
    owner = g.owner.load(std::memory_order_acquire);
    if (!owner) {
      // Without the process-wide barrier the fast path cannot be ended
      // safely: every thread locks from the start.
      if (Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0) g.shared.store(true);
      // Stored last and with release order, so a thread that sees an owner also sees the `shared`
      // value set above.
      g.owner.store(self, std::memory_order_release);
      owner = self;
    }
  }
  if (owner == self) {
    g.ownerInside.store(true, std::memory_order_relaxed);
    // Keeps the compiler from moving the load of `shared` ahead of the store to `ownerInside`. The
    // processor's ordering is supplied by the barrier in EndOwnerFastPath.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!g.shared.load(std::memory_order_relaxed)) return;
    // Withdrawn before locking, because the destructor does not touch the flag on the locked path;
    // left set, it would keep a thread in EndOwnerFastPath spinning.
    g.ownerInside.store(false, std::memory_order_release);
  } else {
    EndOwnerFastPath(g);
  }
  g.mutex.lock();
  locked_ = true;
}

// Undoes what the constructor did: a locked guard unlocks, an owner's fast one clears its flag,
// and a nested one only lowers the depth.
GdiGuard::~GdiGuard() {
  --t_depth;
  if (!outer_) return;
  GuardState& g = Guard();
  if (locked_) g.mutex.unlock();
  else g.ownerInside.store(false, std::memory_order_release);
}

// ---- Objects by handle ----------------------------------------------------------

std::set<DCObj*>& LiveDCs() {
  static auto* s = new std::set<DCObj*>;
  return *s;
}

// These lookups ask for a handle together with its kind, and callers treat null as a bad handle.
// The pointers are borrowed from the handle table, so removing the handle invalidates them.
DCObj* FindDC(HDC hdc) { return Handles::Get<DCObj>(hdc, HandleKind::DC); }
PenObj* GetPen(HGDIOBJ h) { return Handles::Get<PenObj>(h, HandleKind::Pen); }
BrushObj* GetBrush(HGDIOBJ h) { return Handles::Get<BrushObj>(h, HandleKind::Brush); }
FontObj* GetFont(HGDIOBJ h) { return Handles::Get<FontObj>(h, HandleKind::Font); }
BitmapObj* GetBitmap(HGDIOBJ h) { return Handles::Get<BitmapObj>(h, HandleKind::Bitmap); }
RegionObj* GetRegion(HGDIOBJ h) { return Handles::Get<RegionObj>(h, HandleKind::Region); }

bool IsDC(HDC hdc) {
  FETTLE_GDI_LOCK;
  return FindDC(hdc) != nullptr;
}

// Searches the saved states as well as the current one, because RestoreDC can bring a saved object
// back into use. It takes no lock itself, so the caller must hold the GDI lock.
bool SelectedAnywhere(HGDIOBJ h) {
  for (DCObj* dc : LiveDCs()) {
    auto uses = [h](const DCState& s) {
      return s.pen == h || s.brush == h || s.font == h || s.bitmap == h;
    };
    if (uses(dc->st)) return true;
    for (auto& s : dc->saved)
      if (uses(s)) return true;
  }
  return false;
}

// ---- DC objects -----------------------------------------------------------------

DCState::DCState(const DCState& o) { *this = o; }
// Written by hand because the clip region has to be duplicated: a saved state and the current one
// must not share it. A field added to the state must be added here too, or SaveDC will lose it.
DCState& DCState::operator=(const DCState& o) {
  if (this == &o) return *this;
  pen = o.pen; brush = o.brush; font = o.font; bitmap = o.bitmap;
  text = o.text; bk = o.bk; dcBrush = o.dcBrush; dcPen = o.dcPen;
  bkMode = o.bkMode; rop2 = o.rop2; textAlign = o.textAlign; polyFill = o.polyFill;
  stretchMode = o.stretchMode; viewport = o.viewport; windowOrg = o.windowOrg;
  brushOrg = o.brushOrg; pos = o.pos;
  // No region means "no clip set", which differs from an empty region that hides everything, so
  // the absence is copied as such.
  clip = o.clip ? CopyRegion(o.clip.get()) : Region();
  return *this;
}

// Computes what may be drawn, in surface coordinates: the surface's extent, cut by the visible
// region and by the selected clip. The result is cached, and the returned pointer is valid until
// the next Invalidate.
const cairo_region_t* DCObj::Clip() {
  if (clipCache_) return clipCache_.get();
  int w = 0, h = 0;
  if (target && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    w = cairo_image_surface_get_width(target);
    h = cairo_image_surface_get_height(target);
  }
  clipCache_ = MakeRegion(0, 0, w, h);
  if (visible) cairo_region_intersect(clipCache_.get(), visible.get());
  if (st.clip) {
    Region c = CopyRegion(st.clip.get());
    // The selected clip is stored relative to the DC's origin. With the origin at x = 100, a clip
    // from 0 to 50 covers 100 to 150 on the surface.
    cairo_region_translate(c.get(), origin.x, origin.y);
    cairo_region_intersect(clipCache_.get(), c.get());
  }
  return clipCache_.get();
}

// Must follow any change to the target, the clip or an origin, since the cached region and cairo
// context have the old values built in. Both are made anew on demand.
void DCObj::Invalidate() {
  clipCache_.reset();
  if (cr_) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
}

// Builds the cairo context on first use and keeps it until Invalidate. The DC owns it; callers
// must not destroy it.
cairo_t* DCObj::Context() {
  if (cr_) return cr_;
  if (!target) return nullptr;
  cr_ = cairo_create(target);
  const cairo_region_t* c = Clip();
  int n = cairo_region_num_rectangles(c);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t rc;
    cairo_region_get_rectangle(c, i, &rc);
    cairo_rectangle(cr_, rc.x, rc.y, rc.width, rc.height);
  }
  // Clipped before the translation below, because the rectangles are in surface coordinates. With
  // no rectangles the path is empty, and cairo then clips everything away.
  cairo_clip(cr_);
  cairo_translate(cr_, origin.x + LX(), origin.y + LY());
  return cr_;
}

BitmapObj* DCObj::Bitmap() const { return memory ? GetBitmap(st.bitmap) : nullptr; }

DCObj::~DCObj() {
  // Removed first, so LiveDCs() never holds a pointer to a destroyed DC.
  LiveDCs().erase(this);
  if (cr_) cairo_destroy(cr_);
  if (target) cairo_surface_destroy(target);
}

namespace {

// Makes a DC that holds its own reference to the surface and its own copy of the visible region,
// so the caller may release both. The handle table owns the object, and the returned pointer is
// borrowed.
DCObj* NewDC(cairo_surface_t* target, POINT origin, const cairo_region_t* visible, HWND window,
             bool memory) {
  auto dc = std::make_unique<DCObj>();
  dc->memory = memory;
  dc->target = target ? cairo_surface_reference(target) : nullptr;
  dc->origin = origin;
  if (visible) dc->visible = CopyRegion(visible);
  dc->window = window;
  // Stock objects fill these slots from the start, so the first SelectObject has a valid handle to
  // return.
  dc->st.pen = HPEN(Stock(BLACK_PEN));
  dc->st.brush = HBRUSH(Stock(WHITE_BRUSH));
  dc->st.font = HFONT(Stock(SYSTEM_FONT));
  // Taken before the move, after which `dc` is empty.
  DCObj* raw = dc.get();
  Handles::Add(HandleKind::DC, std::move(dc));
  LiveDCs().insert(raw);
  return raw;
}

void SetTarget(DCObj* dc, cairo_surface_t* s) {
  if (dc->target == s) return;
  // The new surface is referenced before the old one is released, and the cached context goes last
  // because it was made for the old surface.
  if (s) cairo_surface_reference(s);
  if (dc->target) cairo_surface_destroy(dc->target);
  dc->target = s;
  dc->Invalidate();
}

}  // namespace

// ---- surface.h ----------------------------------------------------------------

HDC CreateSurfaceDC(cairo_surface_t* target, POINT origin, const cairo_region_t* visible, HWND window) {
  FETTLE_GDI_LOCK;
  if (!target) return nullptr;
  return ToHandle<HDC>(NewDC(target, origin, visible, window, false)->handle);
}

void DeleteSurfaceDC(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  // Memory DCs are refused here and belong to DeleteDC, which in turn refuses DCs that have a
  // window.
  if (!dc || dc->memory) return;
  Handles::Remove(hdc, HandleKind::DC);
}

// The lock ends when this returns, and the context is destroyed by the next clip, origin or bitmap
// change. Fetch it again after such a call instead of keeping it.
cairo_t* DCContext(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  return dc ? dc->Context() : nullptr;
}
cairo_surface_t* DCSurface(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  return dc ? dc->target : nullptr;
}
POINT DCOrigin(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  return dc ? dc->origin : POINT{0, 0};
}
HWND DCWindow(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  return dc ? dc->window : nullptr;
}

cairo_surface_t* BitmapSurface(HBITMAP bmp) {
  FETTLE_GDI_LOCK;
  BitmapObj* b = GetBitmap(bmp);
  if (!b) return nullptr;
  // Called before the surface is handed out, as Canvas does before touching pixels. The surface
  // stays owned by the bitmap.
  b->Pull();
  return b->surface;
}

HBITMAP BitmapFromSurface(cairo_surface_t* surface) {
  FETTLE_GDI_LOCK;
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  auto b = std::make_unique<BitmapObj>();
  // The bitmap shares the caller's pixels by holding a reference; nothing is copied, so later
  // drawing to the surface shows in the bitmap.
  b->surface = cairo_surface_reference(surface);
  return ToHandle<HBITMAP>(Handles::Add(HandleKind::Bitmap, std::move(b)));
}

const cairo_region_t* RegionData(HRGN rgn) {
  FETTLE_GDI_LOCK;
  RegionObj* r = GetRegion(rgn);
  return r ? r->rgn.get() : nullptr;
}

HRGN RegionFromCairo(const cairo_region_t* src) {
  FETTLE_GDI_LOCK;
  auto r = std::make_unique<RegionObj>();
  if (src) r->rgn = CopyRegion(src);
  return ToHandle<HRGN>(Handles::Add(HandleKind::Region, std::move(r)));
}

// ---- Canvas ---------------------------------------------------------------------

Canvas::Canvas(DCObj* dc) : dc_(dc) {
  if (!dc || !dc->target || cairo_surface_get_type(dc->target) != CAIRO_SURFACE_TYPE_IMAGE) return;
  auto fmt = cairo_image_surface_get_format(dc->target);
  if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return;
  if (BitmapObj* b = dc->Bitmap()) {
    b->Pull();
    mono_ = b->bpp == 1;
  }
  // Cairo may hold back drawing, so it has to be flushed before the pixels are read directly; the
  // destructor marks the surface dirty for the opposite direction.
  cairo_surface_flush(dc->target);
  data_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(dc->target));
  if (!data_) return;
  // Cairo gives the stride in bytes, while data_ steps in 4-byte pixels: 400 bytes make 100
  // pixels. Rows may be padded, so use this and not the width to move between them.
  stride_ = cairo_image_surface_get_stride(dc->target) / 4;
  w_ = cairo_image_surface_get_width(dc->target);
  h_ = cairo_image_surface_get_height(dc->target);
  ox_ = dc->origin.x + dc->LX();
  oy_ = dc->origin.y + dc->LY();
  // Borrowed from the DC's cache: changing the clip, origin or bitmap while a Canvas is alive
  // would leave this pointer dangling.
  clip_ = dc->Clip();
}

Canvas::~Canvas() {
  if (!data_) return;
  cairo_surface_mark_dirty(dc_->target);
  if (BitmapObj* b = dc_->Bitmap()) b->Push();
}

// Takes surface coordinates. The bounds are tested first, which is cheaper than the region lookup
// and keeps indexes inside the pixel data.
bool Canvas::Visible(int tx, int ty) const {
  return tx >= 0 && ty >= 0 && tx < w_ && ty < h_ && cairo_region_contains_point(clip_, tx, ty);
}

namespace {
// The size that GetDeviceCaps reports until SetScreenSize replaces it.
SIZE g_screen{1024, 768};
}
void SetScreenSize(SIZE size) {
  FETTLE_GDI_LOCK;
  g_screen = size;
}

}  // namespace platform::paint

using namespace platform;
using namespace platform::paint;

// ---- Device contexts ------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
  FETTLE_GDI_LOCK;
  // Null is allowed and gives a DC that matches the screen; a handle that is not a live DC is an
  // error.
  if (hdc && !FindDC(hdc)) return nullptr;
  HBITMAP def = DefaultBitmap();
  DCObj* dc = NewDC(BitmapSurface(def), POINT{0, 0}, nullptr, nullptr, true);
  // A new memory DC starts on the shared 1x1 bitmap, so a real bitmap must be selected before
  // drawing shows anywhere useful.
  dc->st.bitmap = def;
  return ToHandle<HDC>(dc->handle);
}

BOOL DeleteDC(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || dc->window) return FALSE;  // window DCs go back through ReleaseDC
  return Handles::Remove(hdc, HandleKind::DC) ? TRUE : FALSE;
}

// Pushes a copy of the state and returns its level, counted from 1, so 0 is free to mean failure.
int SaveDC(HDC hdc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  // Positive levels are absolute and negative ones count back from the newest. With three saved
  // states, level 1 gives index 0 and level -1 gives index 2; 0 gives -1 and is rejected.
  int index = level < 0 ? n + level : level - 1;
  if (index < 0 || index >= n) return FALSE;
  HBITMAP oldBmp = dc->st.bitmap;
  dc->st = std::move(dc->saved[size_t(index)]);
  // Drops the restored state and those saved after it, so each level can be restored once.
  dc->saved.resize(size_t(index));
  if (dc->memory && dc->st.bitmap != oldBmp) {
    BitmapObj* b = GetBitmap(dc->st.bitmap);
    // The bitmap may have been deleted since the save; the shared default takes its place so that
    // the DC still has a surface.
    if (!b) {
      dc->st.bitmap = DefaultBitmap();
      b = GetBitmap(dc->st.bitmap);
    }
    SetTarget(dc, b->surface);
  }
  // Needed even when the bitmap is unchanged, because the restored clip and origins may differ
  // from the cached ones.
  dc->Invalidate();
  return TRUE;
}

// Puts the object in the slot for its kind and returns the previous one, which the caller should
// select again before deleting its own. An unknown handle returns null and changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (Handles::KindOf(obj)) {
    // The swap leaves the previous handle in `obj`, which is then returned.
    case HandleKind::Pen: std::swap(dc->st.pen, reinterpret_cast<HPEN&>(obj)); return obj;
    case HandleKind::Brush: std::swap(dc->st.brush, reinterpret_cast<HBRUSH&>(obj)); return obj;
    case HandleKind::Font: std::swap(dc->st.font, reinterpret_cast<HFONT&>(obj)); return obj;
    case HandleKind::Bitmap: {
      // Other DCs draw on a surface given to them and have no bitmap to exchange.
      if (!dc->memory) return nullptr;
      HBITMAP bmp = HBITMAP(obj);
      if (bmp == dc->st.bitmap) return bmp;
      // A bitmap lives in one DC at a time (the shared 1x1 default excepted).
      if (bmp != DefaultBitmap())
        for (DCObj* other : LiveDCs())
          if (other != dc && other->st.bitmap == bmp) return nullptr;
      HBITMAP old = dc->st.bitmap;
      dc->st.bitmap = bmp;
      SetTarget(dc, GetBitmap(bmp)->surface);
      return old;
    }
    case HandleKind::Region: {
      // The clip takes a copy, so the caller still owns the region and may delete it. The returned
      // value is a region type cast to a handle, not a previous object.
      int r = SelectClipRgn(hdc, HRGN(obj));
      return reinterpret_cast<HGDIOBJ>(std::intptr_t(r));
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->memory ? dc->st.bitmap : nullptr;
    default: return nullptr;
  }
}

namespace {
// Reads or swaps one field of a live DC's state; `fail` for a dead DC.
template <class T, class F> T Swap(HDC hdc, T value, T fail, F field) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return fail;
  T& ref = field(dc->st);
  T old = ref;
  ref = value;
  return old;
}
template <class T, class F> T Read(HDC hdc, T fail, F field) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  return dc ? field(dc->st) : fail;
}
// Drops the top byte, so 0x02112233 is stored as 0x00112233. A stored colour can therefore never
// equal CLR_INVALID, which remains a clear sign of failure.
COLORREF CleanColor(COLORREF c) { return c & 0x00FFFFFF; }
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  return Swap(hdc, CleanColor(c), CLR_INVALID, [](DCState& s) -> COLORREF& { return s.text; });
}
COLORREF GetTextColor(HDC hdc) { return Read(hdc, CLR_INVALID, [](DCState& s) { return s.text; }); }
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  return Swap(hdc, CleanColor(c), CLR_INVALID, [](DCState& s) -> COLORREF& { return s.bk; });
}
COLORREF GetBkColor(HDC hdc) { return Read(hdc, CLR_INVALID, [](DCState& s) { return s.bk; }); }
int SetBkMode(HDC hdc, int mode) {
  // Bad modes are refused before the swap. Zero is not a valid mode, so callers can tell failure
  // from a previous value.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return Swap(hdc, mode, 0, [](DCState& s) -> int& { return s.bkMode; });
}
int GetBkMode(HDC hdc) { return Read(hdc, 0, [](DCState& s) { return s.bkMode; }); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  return Swap(hdc, CleanColor(c), CLR_INVALID, [](DCState& s) -> COLORREF& { return s.dcBrush; });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
  return Swap(hdc, CleanColor(c), CLR_INVALID, [](DCState& s) -> COLORREF& { return s.dcPen; });
}
int SetROP2(HDC hdc, int rop) {
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  return Swap(hdc, rop, 0, [](DCState& s) -> int& { return s.rop2; });
}
int GetROP2(HDC hdc) { return Read(hdc, 0, [](DCState& s) { return s.rop2; }); }
UINT SetTextAlign(HDC hdc, UINT a) {
  return Swap(hdc, a, GDI_ERROR, [](DCState& s) -> UINT& { return s.textAlign; });
}
UINT GetTextAlign(HDC hdc) { return Read(hdc, GDI_ERROR, [](DCState& s) { return s.textAlign; }); }
int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Swap(hdc, mode, 0, [](DCState& s) -> int& { return s.polyFill; });
}
int GetPolyFillMode(HDC hdc) { return Read(hdc, 0, [](DCState& s) { return s.polyFill; }); }
int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Swap(hdc, mode, 0, [](DCState& s) -> int& { return s.stretchMode; });
}
int GetStretchBltMode(HDC hdc) { return Read(hdc, 0, [](DCState& s) { return s.stretchMode; }); }
int SetMapMode(HDC hdc, int mode) {
  FETTLE_GDI_LOCK;
  // One logical unit is one pixel throughout; other mapping modes are refused, so coordinates are
  // shifted but never scaled.
  return FindDC(hdc) && mode == MM_TEXT ? MM_TEXT : 0;
}
int GetMapMode(HDC hdc) {
  FETTLE_GDI_LOCK;
  return FindDC(hdc) ? MM_TEXT : 0;
}

namespace {
// Serves the origins and the current position through a pointer to the field. In relative mode x
// and y are added: (10, 5) moved by (3, -2) becomes (13, 3).
BOOL SetOrg(HDC hdc, POINT DCState::*field, int x, int y, bool relative, LPPOINT old) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  // Read before the update, so the caller receives the previous value.
  if (old) *old = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  // The origin is part of the context's translation, so a stale context would draw at the old
  // place.
  dc->Invalidate();
  return TRUE;
}
BOOL GetOrg(HDC hdc, POINT DCState::*field, LPPOINT out) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrg(hdc, &DCState::viewport, x, y, false, old); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) { return GetOrg(hdc, &DCState::viewport, org); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrg(hdc, &DCState::viewport, dx, dy, true, old);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrg(hdc, &DCState::windowOrg, x, y, false, old); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) { return GetOrg(hdc, &DCState::windowOrg, org); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrg(hdc, &DCState::windowOrg, dx, dy, true, old);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrg(hdc, &DCState::brushOrg, x, y, false, old); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org) { return GetOrg(hdc, &DCState::brushOrg, org); }
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) { return GetOrg(hdc, &DCState::pos, pt); }

// Results are relative to the DC and not to the surface: the DC's origin is left out, unlike in
// PtVisible. DPtoLP subtracts the same offsets, so the two undo each other.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x += dc->LX();
    pts[i].y += dc->LY();
  }
  return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x -= dc->LX();
    pts[i].y -= dc->LY();
  }
  return TRUE;
}

HWND WindowFromDC(HDC hdc) { return DCWindow(hdc); }

int GetDeviceCaps(HDC hdc, int index) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return 0;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: case DESKTOPHORZRES: return g_screen.cx;
    case VERTRES: case DESKTOPVERTRES: return g_screen.cy;
    // An inch is 25.4 mm, so pixels are multiplied by 254 and divided by 960; a width of 1024
    // gives 270 after integer division.
    case HORZSIZE: return g_screen.cx * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE: return g_screen.cy * 254 / 960;
    case BITSPIXEL: return dc->Mono() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of the two values above: the square root of 36² + 36² is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT;
    default: return 0;
  }
}

// ---- Clipping ------------------------------------------------------------------------

namespace {

// The DC's device extent: everything it could show.
Region DeviceExtent(DCObj* dc) {
  int w = 0, h = 0;
  if (dc->target && cairo_surface_get_type(dc->target) == CAIRO_SURFACE_TYPE_IMAGE) {
    w = cairo_image_surface_get_width(dc->target);
    h = cairo_image_surface_get_height(dc->target);
  }
  // Expressed relative to the DC's origin, like the stored clip. An 800-pixel surface with the
  // origin at 100 spans -100 to 700, and Clip() shifts it back to 0 to 800.
  return MakeRegion(-dc->origin.x, -dc->origin.y, w - dc->origin.x, h - dc->origin.y);
}

int ClipResult(DCObj* dc) { return RegionType(dc->Clip()); }

// Applies one region to the DC's clip and returns the type of what remains drawable. A null region
// with RGN_COPY removes the clip; with the other modes it is an error.
int CombineClip(DCObj* dc, const cairo_region_t* r, int mode) {
  if (mode == RGN_COPY) {
    dc->st.clip = r ? CopyRegion(r) : Region();
  } else {
    if (!r) return ERROR;
    // Having no clip means everything is allowed, so the whole extent stands in for it; otherwise
    // excluding a rectangle would have nothing to subtract from.
    Region cur = dc->st.clip ? std::move(dc->st.clip) : DeviceExtent(dc);
    switch (mode) {
      case RGN_AND: cairo_region_intersect(cur.get(), r); break;
      case RGN_OR: cairo_region_union(cur.get(), r); break;
      case RGN_XOR: cairo_region_xor(cur.get(), r); break;
      case RGN_DIFF: cairo_region_subtract(cur.get(), r); break;
      // The clip was moved out above and has to be put back, or a bad mode would erase it.
      default: dc->st.clip = std::move(cur); return ERROR;
    }
    dc->st.clip = std::move(cur);
  }
  // Must come before the result is computed, since ClipResult would otherwise report on the old
  // cached region.
  dc->Invalidate();
  return ClipResult(dc);
}

}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RegionObj* r = GetRegion(rgn);
  // A null handle is a request to clear the clip, while a handle that does not resolve is an
  // error; both look alike once the lookup has returned null.
  if (rgn && !r) return ERROR;
  return CombineClip(dc, r ? r->rgn.get() : nullptr, mode);
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return ERROR;
  // The corners may come in either order: l = 50 and r = 10 are taken as 10 to 50. The offsets
  // turn logical coordinates into those the clip is stored in.
  Region rc = MakeRegion(std::min(l, r) + dc->LX(), std::min(t, b) + dc->LY(), std::max(l, r) + dc->LX(),
                         std::max(t, b) + dc->LY());
  return CombineClip(dc, rc.get(), RGN_AND);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return ERROR;
  // Prepared as in IntersectClipRect, but the rectangle is then cut out of the clip.
  Region rc = MakeRegion(std::min(l, r) + dc->LX(), std::min(t, b) + dc->LY(), std::max(l, r) + dc->LX(),
                         std::max(t, b) + dc->LY());
  return CombineClip(dc, rc.get(), RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return ERROR;
  // Without a clip there is nothing to move, and the DC stays unclipped.
  if (dc->st.clip) cairo_region_translate(dc->st.clip.get(), dx, dy);
  dc->Invalidate();
  return ClipResult(dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !rect) return ERROR;
  const cairo_region_t* c = dc->Clip();
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(c, &ext);
  // Clip() is in surface coordinates, so both the DC's origin and the logical offsets are taken
  // off: with an origin of 100 and no other offset, an extent starting at 120 is reported as 20.
  int dx = dc->origin.x + dc->LX(), dy = dc->origin.y + dc->LY();
  // An empty region is reported as all zeros instead of as zeros shifted by the offsets.
  if (cairo_region_is_empty(c)) *rect = RECT{0, 0, 0, 0};
  else *rect = RECT{ext.x - dx, ext.y - dy, ext.x + ext.width - dx, ext.y + ext.height - dy};
  return RegionType(c);
}

// Returns -1 for a bad handle, 0 when no clip is set and 1 after copying it into `rgn`. The
// visible region is not included, and the coordinates are relative to the DC's origin.
int GetClipRgn(HDC hdc, HRGN rgn) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r) return -1;
  if (!dc->st.clip) return 0;
  r->rgn = CopyRegion(dc->st.clip.get());
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  // A bad DC gives -1, which is nonzero, so a plain truth test would take it for "visible".
  if (!dc) return -1;
  return cairo_region_contains_point(dc->Clip(), x + dc->origin.x + dc->LX(), y + dc->origin.y + dc->LY());
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !rc) return FALSE;
  int dx = dc->origin.x + dc->LX(), dy = dc->origin.y + dc->LY();
  cairo_rectangle_int_t r{rc->left + dx, rc->top + dy, rc->right - rc->left, rc->bottom - rc->top};
  if (r.width <= 0 || r.height <= 0) return FALSE;
  // Partial overlap counts as visible; only a rectangle wholly outside gives FALSE.
  return cairo_region_contains_rectangle(dc->Clip(), &r) != CAIRO_REGION_OVERLAP_OUT;
}
