// The headless back end: a virtual screen of top-level surfaces and a
// virtual clock that only an explicit wait moves.
//
// Tests and the automation drive it: synthetic input goes through the same
// Input* calls real input takes, AdvanceClock()/WaitVirtual() let time
// pass, Screenshot() writes what the screen would show.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/backend/backend.h"

namespace platform::backend {

class Headless : public Backend {
 public:
  explicit Headless(SIZE screen = {1920, 1080});
  ~Headless() override;

  const char* Name() const override { return "headless"; }
  SIZE ScreenSize() const override;
  RECT WorkArea() const override;
  void SetScreenSize(SIZE size);  // the work area is the whole screen

  void TopLevelCreated(HWND hwnd, const RECT& screenRect, bool popup) override;
  void TopLevelDestroyed(HWND hwnd) override;
  void TopLevelMoved(HWND hwnd, const RECT& screenRect) override;
  void TopLevelShown(HWND hwnd, bool shown) override;
  void TopLevelTitle(HWND hwnd, const CString& title) override;
  void Present(HWND hwnd, const RECT& dirty) override;

  std::uint64_t Now() const override { return now_.load(); }
  // With an idle handler: calls it once, and returns unless it reports that
  // it had nothing to do. Otherwise (or then) blocks until Wake(), for at
  // most a short real-time cap so a test cannot hang. Never moves the clock.
  void Wait(std::uint64_t deadline) override;
  void Wake() override;

  void SetCursorShape(std::uintptr_t idc) override;
  void CaptureChanged(HWND hwndOrNull) override;
  bool SetClipboardText(const CString& text) override;
  bool GetClipboardText(CString& text) override;
  // Silent; only counted, so tests can see that a beep was asked for.
  void Beep(UINT type) override;

  // ---- Driving it -----------------------------------------------------------------------
  void AdvanceClock(std::uint64_t ms) { now_.fetch_add(ms); }
  // Runs inside Wait() on the waiting thread; returns false when it has
  // nothing left to do. An empty function removes it.
  void SetIdleHandler(std::function<bool()> idle);
  // The longest real time one Wait() may block (50 ms unless changed).
  void SetRealTimeCap(std::chrono::milliseconds cap) { cap_.store(cap); }

  // What the back end was told.
  std::uintptr_t CursorShape() const;  // 0 when hidden or never set
  HWND Capture() const;
  bool IsShown(HWND hwnd) const;
  bool IsPopup(HWND hwnd) const;
  bool TopLevelRect(HWND hwnd, RECT* rect) const;  // false when unknown
  CString Title(HWND hwnd) const;
  int Presents() const;  // Present() calls so far
  int Beeps() const;     // Beep() calls so far
  UINT LastBeep() const;  // the type of the last one

  // Synthetic input in screen coordinates. Each call first handles what is
  // already queued, feeds the event as real input would come, then handles
  // the messages it caused (PumpPending), as if the user paused in between.
  void MouseMove(POINT screen);
  void MouseDown(POINT screen, platform::window::Button button = platform::window::Button::Left);
  void MouseUp(POINT screen, platform::window::Button button = platform::window::Button::Left);
  void Click(POINT screen, platform::window::Button button = platform::window::Button::Left);
  void Wheel(POINT screen, int delta);
  void KeyDown(UINT vk);
  void KeyUp(UINT vk);
  void KeyPress(UINT vk);                  // down then up
  void Type(const std::u16string& text);   // one InputChar per character

  // Writes a PNG: the whole screen (top-level surfaces bottom to top at
  // their rectangles over the desktop colour) when `windowOrNull` is null;
  // otherwise that window (the whole window, children included), or the
  // part `clientPartOrNull` of its client area (client coordinates).
  bool Screenshot(const std::string& pngPath, HWND windowOrNull, const RECT* clientPartOrNull);

  static constexpr COLORREF kDesktopColor = RGB(0x00, 0x80, 0x80);

 private:
  struct TopLevel {
    RECT rect{};
    bool popup = false;
    bool shown = false;
    CString title;
  };

  mutable std::mutex mutex_;
  SIZE screen_;
  std::map<HWND, TopLevel> tops_;
  std::uintptr_t cursor_ = 0;
  HWND capture_ = nullptr;
  bool hasClipboard_ = false;
  CString clipboard_;
  int presents_ = 0;
  int beeps_ = 0;
  UINT lastBeep_ = 0;

  std::atomic<std::uint64_t> now_{0};
  std::atomic<std::chrono::milliseconds> cap_{std::chrono::milliseconds(50)};
  std::function<bool()> idle_;
  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
};

// The installed back end when it is headless, else null.
Headless* CurrentHeadless();
// Installs a fresh headless back end (replacing whatever was installed).
Headless& InstallHeadless(SIZE screen = {1920, 1080});

// Lets `ms` milliseconds pass on the calling thread: on the headless clock
// one millisecond at a time, handling messages, paints and due timers after
// each step, so timers fire in order and on time. Under a real back end it
// waits in real time, handling messages meanwhile.
void WaitVirtual(std::uint64_t ms);

}  // namespace platform::backend
