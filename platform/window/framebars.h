// The scroll bars WS_VSCROLL / WS_HSCROLL give a window in its frame are
// drawn and tracked by the scroll bar code (platform/controls/scrollbar),
// which installs these calls when the library loads. Without them the
// window layer fills the bar areas with the face colour and presses on
// them do nothing.
#pragma once
#include "platform/base/base.h"

namespace platform::window {

struct FrameScrollBars {
  void (*paint)(HWND hwnd, HDC windowDc) = nullptr;           // the bars and their corner
  void (*press)(HWND hwnd, int bar, POINT screen) = nullptr;  // a left press on SB_HORZ or SB_VERT
};

void SetFrameScrollBars(const FrameScrollBars& calls);
const FrameScrollBars& GetFrameScrollBars();

}  // namespace platform::window
