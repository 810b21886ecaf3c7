// What the standard controls share: a state object of their own in the first
// window word, made with the window and freed with it, and their window class.
#pragma once
#include <type_traits>

#include "platform/window/window.h"

namespace platform::controls {

template <class State> State* StateOf(HWND h) { return reinterpret_cast<State*>(GetWindowLongPtrW(h, 0)); }

// Handles WM_NCCREATE and WM_NCDESTROY for the state; true when it did,
// with the result in *result. A state constructible from the handle gets it.
template <class State> bool StateLifetime(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_NCCREATE) {
    State* s;
    if constexpr (std::is_constructible_v<State, HWND>) s = new State(h);
    else s = new State;
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(s));
  } else if (msg == WM_NCDESTROY) {
    State* s = StateOf<State>(h);
    SetWindowLongPtrW(h, 0, 0);
    delete s;
  } else {
    return false;
  }
  *result = DefWindowProcW(h, msg, wp, lp);
  return true;
}

// A global class with one window word for the state; true when it exists.
inline bool RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(nullptr, name, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace platform::controls
