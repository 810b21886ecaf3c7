// The up-down control: range and position, the parent's say over each step,
// wrapping and clamping, the scroll messages, auto-repeat on the virtual
// clock with acceleration, the horizontal style, arrow keys and the buddy.
#include "platform/controls/updown/updown.h"

#include <climits>

#include "platform/controls/edit/edit.h"
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/mfc/mfc.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
using platform::mfc::MessageMap;

namespace {

constexpr WORD kThumbPosition = WORD(SB_THUMBPOSITION), kEndScroll = WORD(SB_ENDSCROLL);

struct Scroll {
  UINT msg;
  WORD code;
  int pos;  // the high word, as sent
  HWND to;
};
struct Delta {
  int pos, delta;
};

class UpDownTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    Handlers()[parent] = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Heard(h, m, w, l); };
  }
  std::optional<LRESULT> Heard(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(l);
      deltas.push_back({nm->iPos, nm->iDelta});
      if (onDelta) return onDelta(nm);
      return 0;
    }
    if (m == WM_VSCROLL || m == WM_HSCROLL)
      scrolls.push_back({m, LOWORD(w), int(SHORT(HIWORD(w))), h});
    return std::nullopt;
  }
  HWND Make(DWORD style = 0, RECT r = {10, 10, 30, 50}, HWND in = nullptr) {
    return CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, in ? in : parent,
                           reinterpret_cast<HMENU>(std::uintptr_t(5)), nullptr, nullptr);
  }
  int Pos(HWND u) { return int(SendMessageW(u, UDM_GETPOS32, 0, 0)); }
  void Range(HWND u, int lo, int hi) { SendMessageW(u, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi)); }
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // Upper (or right) and lower (or left) halves of a 20x40 control.
  POINT Up(HWND u) { return (GetWindowLongW(u, GWL_STYLE) & UDS_HORZ) ? Screen(u, 30, 10) : Screen(u, 10, 5); }
  POINT Down(HWND u) { return (GetWindowLongW(u, GWL_STYLE) & UDS_HORZ) ? Screen(u, 5, 10) : Screen(u, 10, 35); }
  void Click(POINT p) { headless->Click(p); }
  std::vector<int> ThumbPositions() {
    std::vector<int> v;
    for (auto& s : scrolls)
      if (s.code == kThumbPosition) v.push_back(s.pos);
    return v;
  }
  HWND parent = nullptr;
  std::vector<Scroll> scrolls;
  std::vector<Delta> deltas;
  std::function<LRESULT(NMUPDOWN*)> onDelta;
};

TEST_F(UpDownTest, RangeAndPositionMessages) {
  HWND u = Make();
  // The original's default: minimum 100, maximum 0, position 0.
  int lo = 1, hi = 1;
  SendMessageW(u, UDM_GETRANGE32, WPARAM(&lo), LPARAM(&hi));
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(Pos(u), 0);
  // 32-bit range and position; SETPOS clamps and answers the old position.
  Range(u, -100000, 100000);
  EXPECT_EQ(SendMessageW(u, UDM_SETPOS32, 0, 70000), 0);
  EXPECT_EQ(SendMessageW(u, UDM_SETPOS32, 0, 900000), 70000);
  EXPECT_EQ(Pos(u), 100000);
  // The 16-bit forms pack shorts: low word the maximum, high word the minimum.
  SendMessageW(u, UDM_SETRANGE, 0, MAKELPARAM(WORD(50), WORD(SHORT(-20))));
  EXPECT_EQ(Pos(u), 50);  // clamped into the new range
  const DWORD r = DWORD(SendMessageW(u, UDM_GETRANGE, 0, 0));
  EXPECT_EQ(SHORT(LOWORD(r)), 50);
  EXPECT_EQ(SHORT(HIWORD(r)), -20);
  SendMessageW(u, UDM_SETPOS, 0, MAKELPARAM(WORD(SHORT(-7)), 0));
  EXPECT_EQ(SHORT(LOWORD(SendMessageW(u, UDM_GETPOS, 0, 0))), -7);
  EXPECT_EQ(HIWORD(SendMessageW(u, UDM_GETPOS, 0, 0)), 0);  // no error without a buddy
  // Base and acceleration.
  EXPECT_EQ(SendMessageW(u, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(SendMessageW(u, UDM_SETBASE, 7, 0), 0);  // refused
  EXPECT_EQ(SendMessageW(u, UDM_GETBASE, 0, 0), 16);
  UDACCEL acc[3];
  EXPECT_EQ(SendMessageW(u, UDM_GETACCEL, 3, LPARAM(acc)), 3);
  EXPECT_EQ(acc[1].nSec, 2u);
  EXPECT_EQ(acc[1].nInc, 5u);
  EXPECT_FALSE(SendMessageW(u, UDM_SETACCEL, 0, LPARAM(acc)));
}

TEST_F(UpDownTest, EachClickAsksTheParentThenScrolls) {
  HWND u = Make();
  Range(u, 0, 10);
  SendMessageW(u, UDM_SETPOS32, 0, 5);
  Click(Up(u));
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0].pos, 5);
  EXPECT_EQ(deltas[0].delta, 1);
  EXPECT_EQ(Pos(u), 6);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].msg, WM_VSCROLL);
  EXPECT_EQ(scrolls[0].code, kThumbPosition);
  EXPECT_EQ(scrolls[0].pos, 6);
  EXPECT_EQ(scrolls[1].code, kEndScroll);  // on release
  EXPECT_EQ(GetCapture(), nullptr);
  Click(Down(u));
  EXPECT_EQ(deltas.back().delta, -1);
  EXPECT_EQ(Pos(u), 5);

  // A refusal leaves the position and sends no thumb position.
  onDelta = [](NMUPDOWN*) -> LRESULT { return 1; };
  scrolls.clear();
  Click(Up(u));
  EXPECT_EQ(Pos(u), 5);
  EXPECT_TRUE(ThumbPositions().empty());
  // The parent may change the step instead.
  onDelta = [](NMUPDOWN* nm) -> LRESULT {
    nm->iDelta *= 3;
    return 0;
  };
  Click(Up(u));
  EXPECT_EQ(Pos(u), 8);
}

TEST_F(UpDownTest, LimitsWrapOrHold) {
  struct Case {
    const char* name;
    int lo, hi, start;
    bool up, wrap;
    int expect;
  } cases[] = {
      {"at the maximum, held", 0, 10, 10, true, false, 10},
      {"at the maximum, wraps to the minimum", 0, 10, 10, true, true, 0},
      {"at the minimum, wraps to the maximum", 0, 10, 0, false, true, 10},
      {"at the minimum, held", 0, 10, 0, false, false, 0},
      {"backwards range: up moves toward the maximum", 10, 0, 5, true, false, 4},
      {"backwards range at its maximum wraps", 10, 0, 0, true, true, 10},
      {"the int range's end does not overflow", INT_MIN, INT_MAX, INT_MAX, true, false, INT_MAX},
      {"the int range's end wraps", INT_MIN, INT_MAX, INT_MAX, true, true, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND u = Make(c.wrap ? UDS_WRAP : 0);
    Range(u, c.lo, c.hi);
    SendMessageW(u, UDM_SETPOS32, 0, c.start);
    deltas.clear();
    Click(c.up ? Up(u) : Down(u));
    EXPECT_EQ(Pos(u), c.expect);
    EXPECT_EQ(deltas.size(), 1u);  // asked even at a limit, so the parent may refuse
    DestroyWindow(u);
  }
}

TEST_F(UpDownTest, HeldArrowRepeatsOnTheClockWhileThePointerStaysOnIt) {
  HWND u = Make();
  Range(u, 0, 1000);
  headless->MouseDown(Up(u));
  EXPECT_EQ(Pos(u), 1);
  platform::backend::WaitVirtual(platform::controls::kUpDownFirstRepeatMs - 10);
  EXPECT_EQ(Pos(u), 1);
  platform::backend::WaitVirtual(20);
  EXPECT_EQ(Pos(u), 2);
  platform::backend::WaitVirtual(platform::controls::kUpDownRepeatMs * 3);
  EXPECT_EQ(Pos(u), 5);
  // Off the arrow it pauses, back on it goes on.
  headless->MouseMove(Down(u));
  platform::backend::WaitVirtual(500);
  EXPECT_EQ(Pos(u), 5);
  headless->MouseMove(Up(u));
  platform::backend::WaitVirtual(platform::controls::kUpDownRepeatMs);
  EXPECT_EQ(Pos(u), 6);
  // After two seconds held the default acceleration steps by 5.
  platform::backend::WaitVirtual(1200);
  deltas.clear();
  platform::backend::WaitVirtual(platform::controls::kUpDownRepeatMs);
  ASSERT_FALSE(deltas.empty());
  EXPECT_EQ(deltas.back().delta, 5);
  headless->MouseUp(Up(u));
  const int at = Pos(u);
  platform::backend::WaitVirtual(1000);
  EXPECT_EQ(Pos(u), at);
  EXPECT_EQ(scrolls.back().code, kEndScroll);
}

TEST_F(UpDownTest, HeldArrowIsDrawnPushed) {
  HWND u = Make();
  Range(u, 0, 10);
  auto corner = [&] {
    platform::window::PumpPending();
    HDC dc = GetDC(u);
    COLORREF c = GetPixel(dc, 1, 1);  // inside the up arrow's edge
    ReleaseDC(u, dc);
    return c;
  };
  UpdateWindow(parent);
  const COLORREF up = corner();
  headless->MouseDown(Up(u));
  EXPECT_NE(corner(), up);
  headless->MouseMove(Down(u));  // off the arrow it is drawn up again
  EXPECT_EQ(corner(), up);
  headless->MouseUp(Down(u));
  EXPECT_EQ(corner(), up);
}

TEST_F(UpDownTest, HorizontalStyleAndArrowKeys) {
  HWND u = Make(UDS_HORZ | UDS_ARROWKEYS, {10, 10, 50, 30});
  Range(u, 0, 10);
  Click(Up(u));  // the right half
  EXPECT_EQ(Pos(u), 1);
  EXPECT_EQ(scrolls.front().msg, WM_HSCROLL);
  Click(Down(u));
  EXPECT_EQ(Pos(u), 0);
  EXPECT_EQ(SendMessageW(u, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  SetFocus(u);
  headless->KeyPress(VK_UP);
  headless->KeyPress(VK_RIGHT);
  EXPECT_EQ(Pos(u), 2);
  headless->KeyPress(VK_DOWN);
  EXPECT_EQ(Pos(u), 1);
  EXPECT_EQ(scrolls.back().code, kEndScroll);  // the key's release
  // Without UDS_ARROWKEYS the keys do nothing.
  HWND plain = Make();
  Range(plain, 0, 10);
  SetFocus(plain);
  headless->KeyPress(VK_UP);
  EXPECT_EQ(Pos(plain), 0);
}

TEST_F(UpDownTest, BuddyShowsThePositionAndGetsTheScrollMessagesParent) {
  HWND box = CreateWindowExW(0, kClass, u"box", WS_CHILD | WS_VISIBLE, 20, 20, 200, 100, parent, nullptr, nullptr,
                             nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, box, nullptr, nullptr, nullptr);
  HWND u = Make(UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, {0, 0, 16, 16}, box);
  Handlers()[box] = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Heard(h, m, w, l); };
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(u, UDM_GETBUDDY, 0, 0)), edit);  // the sibling made before it
  // Placed at the buddy's right end, the buddy narrowed by its width.
  RECT er, ur;
  GetWindowRect(edit, &er);
  GetWindowRect(u, &ur);
  EXPECT_EQ(er.right, ur.left);
  EXPECT_EQ(ur.right - er.left, 80);
  EXPECT_EQ(ur.bottom - ur.top, 20);

  Range(u, 0, 5000);
  SendMessageW(u, UDM_SETPOS32, 0, 1234);
  WCHAR text[32] = {};
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(CString(text), CString(u"1,234"));
  // Typed text is read back; text that is no number reports an error.
  SetWindowTextW(edit, u"2,000");
  EXPECT_EQ(Pos(u), 2000);
  SetWindowTextW(edit, u"12ab");
  BOOL error = FALSE;
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, LPARAM(&error)), 2000);
  EXPECT_TRUE(error);
  EXPECT_NE(HIWORD(SendMessageW(u, UDM_GETPOS, 0, 0)), 0);
  SetWindowTextW(edit, u"9");
  scrolls.clear();
  RECT uc;
  GetClientRect(u, &uc);
  Click(Screen(u, uc.right / 2, 2));
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(CString(text), CString(u"10"));
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls[0].to, box);  // the buddy's parent
  // Hexadecimal and no separators.
  SendMessageW(u, UDM_SETBASE, 16, 0);
  SendMessageW(u, UDM_SETPOS32, 0, 255);
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(CString(text), CString(u"0xFF"));
  Range(u, -10, 10);
  SendMessageW(u, UDM_SETPOS32, 0, -1);
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(CString(text), CString(u"0xFFFFFFFF"));  // the 32-bit pattern
  EXPECT_EQ(Pos(u), -1);
}

TEST_F(UpDownTest, ControlDestroyedByItsParentDuringAStep) {
  HWND u = Make();
  Range(u, 0, 10);
  onDelta = [u](NMUPDOWN*) -> LRESULT {
    DestroyWindow(u);
    return 0;
  };
  headless->MouseDown(Up(u));
  EXPECT_FALSE(IsWindow(u));
  EXPECT_EQ(GetCapture(), nullptr);
  platform::backend::WaitVirtual(1000);  // no timer left behind
  EXPECT_TRUE(ThumbPositions().empty());
}

// A class-library spin button that refuses, through the reflected
// UDN_DELTAPOS, every step that would not move it (as the skinned spin does).
class CStopAtLimits : public CSpinButtonCtrl {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnDeltaPos(NMHDR* hdr, LRESULT* r) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
    int lo, hi;
    GetRange32(lo, hi);
    const long long next = (long long)nm->iPos + nm->iDelta;
    *r = next < std::min(lo, hi) || next > std::max(lo, hi) ? 1 : 0;
    ++asked;
  }
  int asked = 0;
};
const MessageMap& CStopAtLimits::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CSpinButtonCtrl::GetThisMessageMap,
                              {NotifyReflect(UDN_DELTAPOS, &CStopAtLimits::OnDeltaPos)});
  return map;
}

TEST_F(UpDownTest, ReflectedDeltaPosReachesTheClassLibraryControl) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CStopAtLimits spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_WRAP, CRect(10, 10, 30, 50), &host, 3));
  spin.SetRange32(0, 2);
  EXPECT_EQ(spin.SetPos32(2), 0);
  headless->Click(Up(spin));
  EXPECT_EQ(spin.asked, 1);
  EXPECT_EQ(spin.GetPos32(), 2);  // refused: no wrap to 0
  headless->Click(Down(spin));
  EXPECT_EQ(spin.GetPos32(), 1);
  spin.SetRange(-5, 5);
  int lo = 0, hi = 0;
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  spin.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
