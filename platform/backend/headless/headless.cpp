/*
 * Plays the part of a display without having one: it records what the window layer reports,
 * injects synthetic input and composes screenshots with cairo from the windows' own surfaces. The
 * recorded state sits behind mutex_, while wakeMutex_ guards only the wake flag and the idle
 * handler, so a blocked wait never holds up a recording call. The input helpers and WaitVirtual()
 * go through platform::window and pump messages around each step, so the effects of a step are
 * handled before the next one begins. Screenshot() pumps nothing itself; it copies the surfaces as
 * they stand at that moment.
 */
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/window/window.h"

namespace platform::backend {

Headless::Headless(SIZE screen) : screen_(screen) {}

Headless::~Headless() { Wake(); }

SIZE Headless::ScreenSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return screen_;
}

RECT Headless::WorkArea() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return RECT{0, 0, screen_.cx, screen_.cy};
}

// Both sides are held to at least 1, so a size of 0 x -5 becomes 1 x 1 and a whole-screen picture
// has pixels to draw into.
void Headless::SetScreenSize(SIZE size) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_ = SIZE{std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)};
}

void Headless::TopLevelCreated(HWND hwnd, const RECT& screenRect, bool popup) {
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] makes the entry on first sight; a handle already in the map keeps its shown flag
  // and title and only gets the new rectangle and kind.
  TopLevel& t = tops_[hwnd];
  t.rect = screenRect;
  t.popup = popup;
}

void Headless::TopLevelDestroyed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  tops_.erase(hwnd);
  // A destroyed window must not stay on record as the capture holder, or Capture() would hand out
  // a dead handle.
  if (capture_ == hwnd) capture_ = nullptr;
}

void Headless::TopLevelMoved(HWND hwnd, const RECT& screenRect) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up with find() rather than operator[], here and in the next two calls, so a notice for
  // an unknown window is dropped instead of creating an entry for it.
  auto it = tops_.find(hwnd);
  if (it != tops_.end()) it->second.rect = screenRect;
}

void Headless::TopLevelShown(HWND hwnd, bool shown) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  if (it != tops_.end()) it->second.shown = shown;
}

void Headless::TopLevelTitle(HWND hwnd, const CString& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  if (it != tops_.end()) it->second.title = title;
}

void Headless::Present(HWND, const RECT&) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++presents_;
}

void Headless::SetIdleHandler(std::function<bool()> idle) {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  idle_ = std::move(idle);
}

// Works through four exits in order: a wake already pending, a deadline already reached, an idle
// handler that did something, and last a real-time block. The caller is expected to loop, since
// returning says nothing about why.
void Headless::Wait(std::uint64_t deadline) {
  {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // A wake that came before this call is used up here, so it is neither lost nor counted twice.
    if (woken_) {
      woken_ = false;
      return;
    }
  }
  // Compared with the virtual clock, which blocking does not move; the deadline therefore plays no
  // part in how long the block below lasts.
  if (deadline != kNoDeadline && Now() >= deadline) return;
  std::function<bool()> idle;
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    // Copied so that the handler runs without wakeMutex_: it may call Wake() or SetIdleHandler(),
    // which take that same non-recursive mutex.
    idle = idle_;
  }
  // The handler may feed input or move the clock; either way the caller
  // must look at its queue again.
  if (idle && idle()) return;
  // However long a wait asks for, it ends after the real-time cap, so a
  // loop nobody feeds spins slowly instead of hanging.
  std::unique_lock<std::mutex> lock(wakeMutex_);
  // The predicate also covers a Wake() that arrived while the handler ran: the flag is already set
  // then, and the wait ends at once.
  wakeCv_.wait_for(lock, cap_.load(), [this] { return woken_; });
  woken_ = false;
}

// Sets a flag as well as notifying, because a notification with nobody waiting is lost. Several
// wakes before the next Wait() merge into one.
void Headless::Wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_ = true;
  }
  wakeCv_.notify_all();
}

void Headless::SetCursorShape(std::uintptr_t idc) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_ = idc;
}

void Headless::CaptureChanged(HWND hwndOrNull) {
  std::lock_guard<std::mutex> lock(mutex_);
  capture_ = hwndOrNull;
}

bool Headless::SetClipboardText(const CString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = text;
  hasClipboard_ = true;
  return true;
}

bool Headless::GetClipboardText(CString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Separate from the text being empty: after SetClipboardText() with an empty string this
  // succeeds, while before the first set it fails and leaves `text` alone.
  if (!hasClipboard_) return false;
  text = clipboard_;
  return true;
}

std::uintptr_t Headless::CursorShape() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_;
}

HWND Headless::Capture() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capture_;
}

bool Headless::IsShown(HWND hwnd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  return it != tops_.end() && it->second.shown;
}

bool Headless::IsPopup(HWND hwnd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  return it != tops_.end() && it->second.popup;
}

// An unknown window and a null `rect` both give false, with nothing written.
bool Headless::TopLevelRect(HWND hwnd, RECT* rect) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  if (it == tops_.end() || !rect) return false;
  *rect = it->second.rect;
  return true;
}

CString Headless::Title(HWND hwnd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tops_.find(hwnd);
  return it == tops_.end() ? CString() : it->second.title;
}

int Headless::Presents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return presents_;
}

void Headless::Beep(UINT type) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++beeps_;
  lastBeep_ = type;
}

int Headless::Beeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beeps_;
}

UINT Headless::LastBeep() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastBeep_;
}

// ---- Synthetic input -----------------------------------------------------------------------

namespace w = platform::window;

void Headless::MouseMove(POINT screen) {
  w::PumpPending();
  w::InputMouseMove(screen);
  w::PumpPending();
}

// The move goes first, to the same point, so the pointer is already there when the button changes;
// no messages are pumped between the two.
void Headless::MouseDown(POINT screen, w::Button button) {
  w::PumpPending();
  w::InputMouseMove(screen);
  w::InputMouseButton(screen, button, true);
  w::PumpPending();
}

void Headless::MouseUp(POINT screen, w::Button button) {
  w::PumpPending();
  w::InputMouseMove(screen);
  w::InputMouseButton(screen, button, false);
  w::PumpPending();
}

// Each half pumps on its own, so whatever the press caused, such as a capture or a new window, is
// in place before the release is fed.
void Headless::Click(POINT screen, w::Button button) {
  MouseDown(screen, button);
  MouseUp(screen, button);
}

void Headless::Wheel(POINT screen, int delta) {
  w::PumpPending();
  w::InputMouseMove(screen);
  w::InputWheel(screen, delta);
  w::PumpPending();
}

void Headless::KeyDown(UINT vk) {
  w::PumpPending();
  w::InputKey(vk, true);
  w::PumpPending();
}

void Headless::KeyUp(UINT vk) {
  w::PumpPending();
  w::InputKey(vk, false);
  w::PumpPending();
}

void Headless::KeyPress(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

// Feeds characters only, with no key presses around them. An unpaired surrogate is passed on as it
// is.
void Headless::Type(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    // A surrogate pair is one character typed.
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i skips the second half.
      ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    w::PumpPending();
    w::InputChar(ch);
    w::PumpPending();
  }
}

// ---- Screenshots ---------------------------------------------------------------------------

namespace {

// Frees the surface on whichever return path leaves the scope.
struct SurfaceOwner {
  cairo_surface_t* s;
  ~SurfaceOwner() {
    if (s) cairo_surface_destroy(s);
  }
};

bool WritePng(cairo_surface_t* s, const std::string& path) {
  // Cairo keeps a failed creation or drawing step as a sticky status on the surface, so this one
  // check stands in for checks after each call.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(s);
  return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool Headless::Screenshot(const std::string& pngPath, HWND windowOrNull, const RECT* clientPartOrNull) {
  if (pngPath.empty()) return false;
  if (!windowOrNull) {
    SIZE size = ScreenSize();
    SurfaceOwner shot{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy)};
    cairo_t* cr = cairo_create(shot.s);
    cairo_set_source_rgb(cr, GetRValue(kDesktopColor) / 255.0, GetGValue(kDesktopColor) / 255.0,
                         GetBValue(kDesktopColor) / 255.0);
    cairo_paint(cr);
    // The order matters: each window is painted over those below it.
    for (HWND top : w::TopLevelsBottomToTop()) {
      cairo_surface_t* surface = w::TopLevelSurface(top);
      RECT r{};
      // A window without a surface or a rectangle is left out, and the rest of the screen is still
      // drawn.
      if (!surface || !GetWindowRect(top, &r)) continue;
      cairo_surface_flush(surface);
      // A window is opaque: what its pixels leave open shows black, as a
      // display without per-pixel window alpha shows it, not the desktop.
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, r.left, r.top, cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface));
      cairo_fill(cr);
      cairo_set_source_surface(cr, surface, r.left, r.top);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    return WritePng(shot.s, pngPath);
  }

  // Child windows are cut out of the surface of their top-level window, so the root has to be
  // found first.
  HWND top = GetAncestor(windowOrNull, GA_ROOT);
  cairo_surface_t* surface = top ? w::TopLevelSurface(top) : nullptr;
  RECT topRect{}, winRect{};
  if (!surface || !GetWindowRect(top, &topRect) || !GetWindowRect(windowOrNull, &winRect)) return false;
  // The part to copy, in the top-level surface's pixels.
  RECT part{winRect.left - topRect.left, winRect.top - topRect.top, winRect.right - topRect.left,
            winRect.bottom - topRect.top};
  if (clientPartOrNull) {
    POINT origin{0, 0};
    if (!ClientToScreen(windowOrNull, &origin)) return false;
    // The client origin, taken relative to the top-level surface, shifts the asked-for part from
    // client coordinates to surface pixels.
    LONG dx = origin.x - topRect.left, dy = origin.y - topRect.top;
    part = RECT{clientPartOrNull->left + dx, clientPartOrNull->top + dy, clientPartOrNull->right + dx,
                clientPartOrNull->bottom + dy};
  }
  int width = part.right - part.left, height = part.bottom - part.top;
  // Empty or inverted parts are refused before any surface is made.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  SurfaceOwner shot{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
  cairo_surface_flush(surface);
  cairo_t* cr = cairo_create(shot.s);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The negative offset puts the part's top left corner at (0, 0) of the picture.
  cairo_set_source_surface(cr, surface, -part.left, -part.top);
  cairo_paint(cr);  // outside the surface stays transparent
  // Inside it the window is opaque, as on the screen.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, -part.left, -part.top, cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface));
  cairo_fill(cr);
  cairo_destroy(cr);
  return WritePng(shot.s, pngPath);
}

// ---- Installation and waiting ------------------------------------------------------------

Headless* CurrentHeadless() { return dynamic_cast<Headless*>(&Current()); }

// The reference is taken before the move; ownership passes on but the object stays at its address.
// It is good only until another back end replaces this one.
Headless& InstallHeadless(SIZE screen) {
  auto fresh = std::make_unique<Headless>(screen);
  Headless& ref = *fresh;
  Install(std::move(fresh));
  return ref;
}

void WaitVirtual(std::uint64_t ms) {
  w::PumpPending();
  if (Headless* h = CurrentHeadless()) {
    for (std::uint64_t i = 0; i < ms; ++i) {
      h->AdvanceClock(1);
      w::PumpPending();
    }
    return;
  }
  Backend& b = Current();
  // Fixed before the timer starts, so time spent handling messages counts towards the wait.
  const std::uint64_t end = b.Now() + ms;
  if (ms == 0) return;
  // The message loop's own wait, which also wakes for the windows' timers
  // (hover, tooltips, carets); a timer of ours ends it in time.
  UINT_PTR bound = SetTimer(nullptr, 0, UINT(std::min<std::uint64_t>(ms, 0x7FFFFFFF)), nullptr);
  // The clock decides when to stop, not the timer: other messages end WaitMessage() early, and a
  // timer cut to the 0x7FFFFFFF limit repeats until `end` is reached. If no timer could be made,
  // the back end's own wait gets the deadline instead.
  while (b.Now() < end) {
    if (bound) WaitMessage();
    else b.Wait(end);
    w::PumpPending();
  }
  if (bound) KillTimer(nullptr, bound);
}

}  // namespace platform::backend
