// The caret: one per thread, drawn by inverting its rectangle on the
// window, blinking on a timer of the message loop's clock.
#include <algorithm>
#include <atomic>

#include "platform/paint/gdi.h"
#include "platform/paint/surface.h"
#include "platform/window/input.h"
#include "platform/window/internal.h"
#include "platform/window/window.h"

namespace platform::window {
namespace {

struct Caret {
  HWND hwnd = nullptr;
  int width = 0, height = 0;
  POINT pos{};
  int hideCount = 1;         // created hidden; shown at 0
  bool drawn = false;        // inverted on the window right now
  bool paintHidden = false;  // taken off while its window paints
  UINT_PTR timer = 0;
};

thread_local Caret caret;
std::atomic<UINT> blinkTime{530};

void Invert() {
  if (!Find(caret.hwnd)) return;
  if (HDC dc = GetDC(caret.hwnd)) {
    PatBlt(dc, caret.pos.x, caret.pos.y, caret.width, caret.height, DSTINVERT);
    ReleaseDC(caret.hwnd, dc);
  }
  caret.drawn = !caret.drawn;
}

void Erase() {
  if (caret.drawn) Invert();
}

void Draw() {
  if (!caret.drawn && caret.hideCount == 0 && !caret.paintHidden) Invert();
}

void BlinkProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (id != caret.timer) {
    KillTimer(nullptr, id);
    return;
  }
  if (caret.hideCount == 0 && !caret.paintHidden) Invert();
}

void StopBlink() {
  if (caret.timer) KillTimer(nullptr, caret.timer);
  caret.timer = 0;
}

// Starts the blink afresh, so a moved or shown caret stays on a full period.
void RestartBlink() {
  StopBlink();
  const UINT t = blinkTime.load();
  if (t != 0xFFFFFFFF && caret.hwnd) caret.timer = SetTimer(nullptr, 0, t, BlinkProc);
}

bool IsCaretWindow(HWND hwnd) { return caret.hwnd && (!hwnd || hwnd == caret.hwnd) && Find(caret.hwnd); }

}  // namespace

void CaretForgetWindow(HWND hwnd) {
  if (!hwnd || caret.hwnd != hwnd) return;
  StopBlink();
  caret = Caret{};  // its pixels go with the window
}

void CaretBeginPaint(HWND hwnd) {
  if (!hwnd || caret.hwnd != hwnd) return;
  Erase();
  caret.paintHidden = true;
}

void CaretEndPaint(HWND hwnd) {
  if (!hwnd || caret.hwnd != hwnd || !caret.paintHidden) return;
  caret.paintHidden = false;
  Draw();
}

bool CaretDrawn(RECT* rect) {
  if (rect) {
    *rect = RECT{caret.pos.x, caret.pos.y, caret.pos.x + caret.width, caret.pos.y + caret.height};
  }
  return caret.hwnd && caret.drawn;
}

}  // namespace platform::window

namespace pw = platform::window;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!pw::Find(hwnd) || pw::ThreadOf(hwnd) != std::this_thread::get_id()) return FALSE;
  DestroyCaret();
  pw::Caret c;
  c.hwnd = hwnd;
  // A real bitmap gives the size; (HBITMAP)1 only asks for a grey caret.
  if (cairo_surface_t* s = bitmap ? platform::paint::BitmapSurface(bitmap) : nullptr) {
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
  }
  c.width = width > 0 ? width : std::max(GetSystemMetrics(SM_CXBORDER), 1);
  c.height = height > 0 ? height : std::max(GetSystemMetrics(SM_CYBORDER), 1);
  pw::caret = c;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!pw::caret.hwnd) return FALSE;
  pw::Erase();
  pw::StopBlink();
  pw::caret = pw::Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!pw::IsCaretWindow(hwnd)) return FALSE;
  if (pw::caret.hideCount > 0 && --pw::caret.hideCount == 0) {
    pw::Draw();
    pw::RestartBlink();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!pw::IsCaretWindow(hwnd)) return FALSE;
  ++pw::caret.hideCount;
  pw::Erase();
  pw::StopBlink();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!pw::IsCaretWindow(nullptr)) return FALSE;
  if (pw::caret.pos.x == x && pw::caret.pos.y == y) return TRUE;
  pw::Erase();
  pw::caret.pos = POINT{x, y};
  if (pw::caret.hideCount == 0) {
    pw::Draw();
    pw::RestartBlink();
  }
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt || !pw::caret.hwnd) return FALSE;
  *pt = pw::caret.pos;
  return TRUE;
}

BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) return FALSE;
  pw::blinkTime.store(ms);
  if (pw::caret.hwnd && pw::caret.hideCount == 0) {
    pw::Draw();
    pw::RestartBlink();
  }
  return TRUE;
}

UINT GetCaretBlinkTime() { return pw::blinkTime.load(); }
