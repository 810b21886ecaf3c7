// A recording window class and a fresh headless screen for each test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace wtest {

struct Seen {
  HWND hwnd;
  UINT msg;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<Seen>& Log() {
  static std::vector<Seen> v;
  return v;
}
inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> m;
  return m;
}
// Sees every message before the per-window handler (creation included).
inline Handler& AnyHandler() {
  static Handler h;
  return h;
}

inline LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Log().push_back({h, m});
  if (AnyHandler())
    if (auto r = AnyHandler()(h, m, w, l)) return *r;
  if (auto it = Handlers().find(h); it != Handlers().end() && it->second) {
    Handler copy = it->second;  // the handler may replace itself
    if (auto r = copy(h, m, w, l)) return *r;
  }
  return DefWindowProcW(h, m, w, l);
}

inline constexpr const char16_t* kClass = u"FettleTestWindow";

// Messages of `hwnd` from the log, keeping only those in `keep`.
inline std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> keep) {
  std::vector<UINT> out;
  for (auto& s : Log())
    if (s.hwnd == hwnd && std::find(keep.begin(), keep.end(), s.msg) != keep.end()) out.push_back(s.msg);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto hb = std::make_unique<platform::backend::Headless>(SIZE{800, 600});
    headless = hb.get();
    platform::backend::Install(std::move(hb));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = kClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    RegisterClassExW(&wc);
    Log().clear();
    Handlers().clear();
    AnyHandler() = nullptr;
  }
  void TearDown() override {
    AnyHandler() = nullptr;
    Handlers().clear();
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM lp) { reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops) DestroyWindow(h);
    platform::window::PumpPending();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    UnregisterClassW(kClass, nullptr);
  }
  HWND Top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT r = {10, 10, 210, 160}, DWORD ex = 0) {
    return CreateWindowExW(ex, kClass, u"top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0, DWORD ex = 0) {
    return CreateWindowExW(ex, kClass, u"child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
  }
  // Presses the left button at `p`; whenever the loop the press opens (a
  // scroll bar's tracking, say) waits, runs the next of `steps`, and after
  // the last one releases the button where the pointer is. Without such a
  // loop the steps run after the press.
  void HoldLeft(POINT p, std::vector<std::function<void()>> steps = {}) {
    std::size_t next = 0;
    bool released = false;
    auto release = [&] {
      released = true;
      POINT at{};
      GetCursorPos(&at);
      platform::window::InputMouseButton(at, platform::window::Button::Left, false);
    };
    headless->SetIdleHandler([&]() -> bool {
      if (next < steps.size()) {
        steps[next++]();
        return true;
      }
      if (released) return false;
      release();
      return true;
    });
    headless->MouseDown(p);
    headless->SetIdleHandler(nullptr);
    while (next < steps.size()) steps[next++]();
    if (!released) {
      release();
      platform::window::PumpPending();
    }
  }
  platform::backend::Headless* headless = nullptr;
};

}  // namespace wtest
