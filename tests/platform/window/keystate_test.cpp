// The key state a handler sees: GetKeyState follows the messages as they are
// retrieved, GetAsyncKeyState the input as it came.
#include <string>

#include "platform/backend/backend.h"
#include "platform/window/input.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
namespace pw = platform::window;

namespace {

enum class Ev { KeyDown, KeyUp, Char, LeftDown, LeftUp };

// For the mouse kinds `code` stays 0 and is not read: Feed takes their position from InClient
// instead.
struct Event {
  Ev kind;
  UINT code = 0;  // virtual key or character
};

// `down` is compared with the sign of GetKeyState's result and `toggled` with its lowest bit, so
// {VK_CAPITAL, true, 0} means held down with the toggle off.
struct Expect {
  int vk;
  bool down;
  int toggled = -1;  // 1 on, 0 off, -1 not looked at
};

// The whole of `queued` goes in before the message loop starts, so by the time the handler looks,
// the live state is already that of the last event while GetKeyState must still be that of its own
// message.
struct Case {
  const char* name;
  std::vector<Event> queued;  // fed before any is handled
  UINT msg;                   // the handler that looks
  WPARAM wp;                  // its key or character (ignored for mouse messages)
  int occurrence;             // 1: the first such message, 2: the second ...
  std::vector<Expect> seen;   // GetKeyState there
};

class KeyStateTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Key state outlives a window, so it is reset on both sides of a test; a held key or a Caps
    // Lock toggle would otherwise carry over into the next one.
    pw::ResetInputState();
    top = Top();
    // Keys go to the active window, so `top` is brought forward first, and pumping then clears
    // what that queued before a test feeds its own input.
    SetForegroundWindow(top);
    pw::PumpPending();
  }
  void TearDown() override {
    pw::ResetInputState();
    WindowTest::TearDown();
  }
  // Mouse input is given in screen coordinates, hence the conversion from client (20, 20).
  POINT InClient() const {
    POINT p{20, 20};
    ClientToScreen(top, &p);
    return p;
  }
  void Feed(const Event& e) {
    switch (e.kind) {
      case Ev::KeyDown: pw::InputKey(e.code, true); break;
      case Ev::KeyUp: pw::InputKey(e.code, false); break;
      case Ev::Char: pw::InputChar(char32_t(e.code)); break;
      case Ev::LeftDown: pw::InputMouseButton(InClient(), pw::Button::Left, true); break;
      case Ev::LeftUp: pw::InputMouseButton(InClient(), pw::Button::Left, false); break;
    }
  }
  // The loop an application runs, until the marker posted after the input.
  void RunUntilMarker() {
    // The marker has to be retrieved after the input already queued; if it came out earlier, the
    // loop would end before the handler under test had run.
    PostMessageW(top, WM_APP, 0, 0);
    MSG m;
    // Both WM_QUIT (0) and an error (-1) end the loop, and the guard stops it after 1000 messages,
    // so a lost marker is a failure and not a hang.
    for (int guard = 0; guard < 1000 && GetMessageW(&m, nullptr, 0, 0) > 0; ++guard) {
      if (m.message == WM_APP && m.hwnd == top) return;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    ADD_FAILURE() << "the marker never came";
  }
  HWND top = nullptr;
};

// The wParam of these messages carries MK_ flags instead of a key, so the handler below must not
// compare it with `wp`.
bool IsMouse(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

TEST_F(KeyStateTest, HandlersSeeTheKeysOfTheirOwnMessage) {
  const Event ctrlDn{Ev::KeyDown, VK_CONTROL}, ctrlUp{Ev::KeyUp, VK_CONTROL};
  const Event aDn{Ev::KeyDown, 'A'}, aUp{Ev::KeyUp, 'A'};
  const std::vector<Event> ctrlA{ctrlDn, aDn, {Ev::Char, 0x01}, aUp, ctrlUp};
  const std::vector<Case> cases = {
      {"key down of A under Ctrl", ctrlA, WM_KEYDOWN, 'A', 1, {{VK_CONTROL, true}, {'A', true}}},
      {"its control character", ctrlA, WM_CHAR, 0x01, 1, {{VK_CONTROL, true}, {'A', true}}},
      {"key up of A, Ctrl still held", ctrlA, WM_KEYUP, 'A', 1, {{VK_CONTROL, true}, {'A', false}}},
      {"key up of Ctrl", ctrlA, WM_KEYUP, VK_CONTROL, 1, {{VK_CONTROL, false}, {'A', false}}},
      {"right Ctrl drives the generic key",
       {{Ev::KeyDown, VK_RCONTROL}, {Ev::KeyDown, 'B'}, {Ev::KeyUp, 'B'}, {Ev::KeyUp, VK_RCONTROL}},
       WM_KEYDOWN, 'B', 1, {{VK_CONTROL, true}, {VK_RCONTROL, true}, {VK_LCONTROL, false}}},
      {"shifted character",
       {{Ev::KeyDown, VK_SHIFT}, {Ev::Char, 'A'}, {Ev::KeyUp, VK_SHIFT}}, WM_CHAR, 'A', 1,
       {{VK_SHIFT, true}}},
      {"first of two Caps Lock presses toggles on",
       {{Ev::KeyDown, VK_CAPITAL}, {Ev::KeyUp, VK_CAPITAL}, {Ev::KeyDown, VK_CAPITAL}, {Ev::KeyUp, VK_CAPITAL}},
       WM_KEYDOWN, VK_CAPITAL, 1, {{VK_CAPITAL, true, 1}}},
      {"the second toggles off",
       {{Ev::KeyDown, VK_CAPITAL}, {Ev::KeyUp, VK_CAPITAL}, {Ev::KeyDown, VK_CAPITAL}, {Ev::KeyUp, VK_CAPITAL}},
       WM_KEYDOWN, VK_CAPITAL, 2, {{VK_CAPITAL, true, 0}}},
      {"button down of a click", {{Ev::LeftDown}, {Ev::LeftUp}}, WM_LBUTTONDOWN, 0, 1, {{VK_LBUTTON, true}}},
      {"button up of a click", {{Ev::LeftDown}, {Ev::LeftUp}}, WM_LBUTTONUP, 0, 1, {{VK_LBUTTON, false}}},
      {"shift-click",
       {{Ev::KeyDown, VK_SHIFT}, {Ev::LeftDown}, {Ev::LeftUp}, {Ev::KeyUp, VK_SHIFT}}, WM_LBUTTONUP, 0, 1,
       {{VK_SHIFT, true}, {VK_LBUTTON, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pw::ResetInputState();
    int count = 0;
    bool looked = false;
    std::vector<SHORT> state, async;
    WPARAM mouseFlags = 0;
    // The handler refers to locals of this iteration, so it must get no messages once the
    // iteration is over; the next case replaces it, and TearDown clears it before the windows are
    // destroyed.
    Handlers()[top] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      // The order of the tests matters: `count` goes up only for a message that matches. With
      // occurrence 2, the first Caps Lock press makes it 1 and is passed on, the second makes it 2
      // and is examined.
      if (m != c.msg || (!IsMouse(m) && w != c.wp) || ++count != c.occurrence) return std::nullopt;
      looked = true;
      for (const Expect& e : c.seen) {
        state.push_back(GetKeyState(e.vk));
        async.push_back(GetAsyncKeyState(e.vk));
      }
      mouseFlags = w;
      return 0;
    };
    for (const Event& e : c.queued) Feed(e);
    RunUntilMarker();
    // This must stop the test, since `state` and `async` are empty if the handler never looked and
    // are indexed below in step with `seen`.
    ASSERT_TRUE(looked);
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      const Expect& e = c.seen[i];
      SCOPED_TRACE("vk " + std::to_string(e.vk));
      // A key that is down sets the high bit, which makes the SHORT negative.
      EXPECT_EQ(state[i] < 0, e.down);
      if (e.toggled >= 0) {
        EXPECT_EQ(state[i] & 1, e.toggled);
      }
      // Every sequence ends with all keys up; the live state already says so.
      EXPECT_EQ(async[i], 0);
    }
    if (IsMouse(c.msg)) {
      // The message's own flags agree with the key state of its time.
      for (const Expect& e : c.seen) {
        // Only keys the case lists are checked: for the shift-click's button up, MK_SHIFT must be
        // set and MK_LBUTTON already clear.
        if (e.vk == VK_SHIFT) {
          EXPECT_EQ((mouseFlags & MK_SHIFT) != 0, e.down);
        }
        if (e.vk == VK_LBUTTON) {
          EXPECT_EQ((mouseFlags & MK_LBUTTON) != 0, e.down);
        }
      }
    }
  }
}

TEST_F(KeyStateTest, OnlyRemovingAMessageMovesTheState) {
  pw::InputKey(VK_CONTROL, true);
  pw::InputKey('S', true);
  // Nothing has been retrieved yet, so the thread still sees Ctrl up while the live state has it
  // down.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM(VK_CONTROL));
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // The press of S is still queued, so taking out Ctrl's message must not bring it along.
  EXPECT_GE(GetKeyState('S'), 0);
  BYTE keys[256]{};
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_CONTROL] & 0x80, 0x80);
  EXPECT_EQ(keys['S'] & 0x80, 0);
  // Retrieved out of turn, a message still brings its own state.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM('S'));
  EXPECT_LT(GetKeyState('S'), 0);
  pw::InputKey('S', false);
  pw::InputKey(VK_CONTROL, false);
  // The two releases count for the thread only once this pump has retrieved them.
  pw::PumpPending();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState('S'), 0);
}

TEST_F(KeyStateTest, MessagesKeepThePointerOfTheirEvent) {
  POINT a = InClient(), b{a.x + 30, a.y + 5};
  std::vector<POINT> seen;
  Handlers()[top] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_MOUSEMOVE) {
      // The position is packed as two 16-bit halves; the SHORT casts keep the sign of coordinates
      // left of or above the screen's origin.
      DWORD p = GetMessagePos();
      seen.push_back(POINT{SHORT(LOWORD(p)), SHORT(HIWORD(p))});
    }
    return std::nullopt;
  };
  pw::InputMouseMove(a);
  pw::InputMouseMove(b);
  RunUntilMarker();
  // Both moves must arrive, each with its own position; merging them, or reporting the latest
  // pointer for both, would fail here.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].x, a.x);
  EXPECT_EQ(seen[0].y, a.y);
  EXPECT_EQ(seen[1].x, b.x);
  EXPECT_EQ(seen[1].y, b.y);
}

// Keys whose messages never reach a window must not stay down for the thread.
TEST_F(KeyStateTest, KeysNoWindowReceivesStillCount) {
  // Queued for a window that goes away before its turn.
  pw::InputKey(VK_SHIFT, true);
  // The press is already queued for this window, so its message loses its receiver but must still
  // change the thread's state.
  DestroyWindow(top);
  pw::PumpPending();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // No window active at all.
  ASSERT_EQ(GetActiveWindow(), nullptr);
  pw::InputKey(VK_SHIFT, false);
  // With `top` destroyed there is no window at this point, so the button press has no receiver
  // either.
  pw::InputMouseButton(POINT{700, 500}, pw::Button::Left, true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // not before the thread looks at its queue
  pw::PumpPending();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  pw::InputMouseButton(POINT{700, 500}, pw::Button::Left, false);
  pw::PumpPending();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

}  // namespace
