// The GTK 3 back end: each top-level window of ours is a real GtkWindow.
// GTK's headers stay inside gtk_backend.cpp.
#pragma once
#include <memory>

#include "platform/backend/backend.h"

namespace platform::backend {

class Gtk final : public Backend {
 public:
  // gtk_init_check must have succeeded on the calling thread, which becomes
  // the only thread that may touch GTK (every window call on another thread
  // is a no-op, Wait there just sleeps).
  Gtk();
  ~Gtk() override;
  Gtk(const Gtk&) = delete;
  Gtk& operator=(const Gtk&) = delete;

  const char* Name() const override { return "gtk"; }
  SIZE ScreenSize() const override;
  RECT WorkArea() const override;
  void TopLevelCreated(HWND hwnd, const RECT& screenRect, bool popup) override;
  void TopLevelDestroyed(HWND hwnd) override;
  void TopLevelMoved(HWND hwnd, const RECT& screenRect) override;
  void TopLevelShown(HWND hwnd, bool shown) override;
  void TopLevelTitle(HWND hwnd, const CString& title) override;
  void Present(HWND hwnd, const RECT& dirty) override;
  std::uint64_t Now() const override;
  void Wait(std::uint64_t deadline) override;
  void Wake() override;
  void SetCursorShape(std::uintptr_t idc) override;
  void CaptureChanged(HWND hwndOrNull) override;
  bool SetClipboardText(const CString& text) override;
  bool GetClipboardText(CString& text) override;
  void Beep(UINT type) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens the display (gtk_init_check) and installs the GTK back end; false
// when no display opens, and the caller stays headless. Calling it again
// after success is harmless.
bool InstallGtkIfDisplay();

// The virtual-key code (VK_*) for a GDK key value (0 when there is none).
// `unshifted` is the key value the same key gives without modifiers, used so
// that Shift+1 still reports '1'.
unsigned VirtualKeyFromKeyval(unsigned keyval, unsigned unshifted);

}  // namespace platform::backend
