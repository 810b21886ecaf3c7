// The screen the window layer runs on, and the few calls between the two.
//
// Two back ends implement it: headless (a virtual screen and a virtual clock
// that only an explicit wait advances) and gtk (real top-level windows).
// The window layer owns every top-level window's surface (a cairo ARGB32
// image holding the whole window, non-client area included); a back end only
// shows it and turns real or synthetic input into calls of the Input*
// functions below.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/base.h"

namespace platform::backend {

inline constexpr std::uint64_t kNoDeadline = ~std::uint64_t(0);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Screen geometry in screen pixels; the work area leaves out panels.
  virtual SIZE ScreenSize() const = 0;
  virtual RECT WorkArea() const = 0;

  // Top-level windows (no WS_CHILD). `popup` is true for WS_POPUP windows
  // (menus, drop-downs, tooltips): no decoration, never activated by the
  // back end. Rectangles are the whole window in screen coordinates.
  virtual void TopLevelCreated(HWND hwnd, const RECT& screenRect, bool popup) = 0;
  virtual void TopLevelDestroyed(HWND hwnd) = 0;
  virtual void TopLevelMoved(HWND hwnd, const RECT& screenRect) = 0;
  virtual void TopLevelShown(HWND hwnd, bool shown) = 0;
  virtual void TopLevelTitle(HWND hwnd, const CString& title) = 0;
  // Pixels of `dirty` (window coordinates) in the window's surface are new.
  virtual void Present(HWND hwnd, const RECT& dirty) = 0;

  // Milliseconds since the back end started (virtual when headless).
  virtual std::uint64_t Now() const = 0;
  // Called by the message loop when its queue is empty: wait until input
  // arrives, Wake() is called, or Now() reaches `deadline`. Input is handed
  // to the Input* functions before this returns. May return early.
  virtual void Wait(std::uint64_t deadline) = 0;
  // Ends a Wait() in progress; safe from any thread.
  virtual void Wake() = 0;

  // The pointer's shape (an IDC_* value as an integer resource id).
  virtual void SetCursorShape(std::uintptr_t idc) = 0;
  // While a window holds the capture the back end keeps sending it the
  // pointer, also outside the application's windows (a grab under GTK).
  virtual void CaptureChanged(HWND hwndOrNull) = 0;

  // Clipboard text (UTF-16); false when there is none.
  virtual bool SetClipboardText(const CString& text) = 0;
  virtual bool GetClipboardText(CString& text) = 0;

  // MessageBeep: the desktop's bell; `type` is the MB_* sound asked for.
  virtual void Beep(UINT type) { (void)type; }
};

// The installed back end; a headless one is installed on first use.
Backend& Current();
void Install(std::unique_ptr<Backend> backend);

}  // namespace platform::backend

// Provided by the window layer for the back ends.
namespace platform::window {

// The surface of a top-level window (whole window), or null.
cairo_surface_t* TopLevelSurface(HWND hwnd);
// Visible top-level windows, bottom of the z-order first.
std::vector<HWND> TopLevelsBottomToTop();

// Input, in screen coordinates. The window layer routes it (hit testing,
// capture, focus) and queues the messages as the platform's input queue does.
enum class Button { Left, Right, Middle };
void InputMouseMove(POINT screen);
void InputMouseButton(POINT screen, Button button, bool down);
void InputWheel(POINT screen, int delta);  // 120 a notch
void InputKey(UINT vk, bool down);         // modifier keys are keys too
void InputChar(char32_t ch);               // sent as one or two WM_CHAR units
// The user moved, sized or asked to close a top-level window.
void InputTopLevelMoved(HWND hwnd, const RECT& screenRect);
void InputCloseRequest(HWND hwnd);
// The desktop gave the keyboard to another program (Alt+Tab, a click
// elsewhere): no window of ours stays active.
void InputAppDeactivated();

}  // namespace platform::window
