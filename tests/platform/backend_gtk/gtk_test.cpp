// The GTK back end against a real X display: windows appear where the window
// layer puts them, show what was painted, and real input (injected with
// xdotool) arrives as the platform's messages.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/gtk/gtk_backend.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
// After our headers: glib's TRUE/FALSE macros would break their constants.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace {

using platform::backend::VirtualKeyFromKeyval;

// ---- Key codes (no display needed) -------------------------------------------------

struct KeyCase {
  const char* what;
  unsigned keyval, unshifted, vk;
};

TEST(GtkKeys, KeyvalsBecomeVirtualKeys) {
  const KeyCase cases[] = {
      {"lower-case letter", GDK_KEY_a, GDK_KEY_a, 'A'},
      {"upper-case letter", GDK_KEY_Q, GDK_KEY_q, 'Q'},
      {"shifted digit names the digit key", GDK_KEY_exclam, GDK_KEY_1, '1'},
      {"letter of another layout keeps its key", GDK_KEY_Cyrillic_ef, GDK_KEY_a, 'A'},
      {"shifted punctuation", GDK_KEY_colon, GDK_KEY_semicolon, VK_OEM_1},
      {"comma", GDK_KEY_comma, GDK_KEY_comma, VK_OEM_COMMA},
      {"space", GDK_KEY_space, GDK_KEY_space, VK_SPACE},
      {"F1", GDK_KEY_F1, GDK_KEY_F1, VK_F1},
      {"F12", GDK_KEY_F12, GDK_KEY_F12, VK_F12},
      {"shift-tab is still tab", GDK_KEY_ISO_Left_Tab, GDK_KEY_Tab, VK_TAB},
      {"return", GDK_KEY_Return, GDK_KEY_Return, VK_RETURN},
      {"keypad enter", GDK_KEY_KP_Enter, GDK_KEY_KP_Enter, VK_RETURN},
      {"escape", GDK_KEY_Escape, GDK_KEY_Escape, VK_ESCAPE},
      {"backspace", GDK_KEY_BackSpace, GDK_KEY_BackSpace, VK_BACK},
      {"delete", GDK_KEY_Delete, GDK_KEY_Delete, VK_DELETE},
      {"insert", GDK_KEY_Insert, GDK_KEY_Insert, VK_INSERT},
      {"page up", GDK_KEY_Page_Up, GDK_KEY_Page_Up, VK_PRIOR},
      {"page down", GDK_KEY_Page_Down, GDK_KEY_Page_Down, VK_NEXT},
      {"home", GDK_KEY_Home, GDK_KEY_Home, VK_HOME},
      {"end", GDK_KEY_End, GDK_KEY_End, VK_END},
      {"left", GDK_KEY_Left, GDK_KEY_Left, VK_LEFT},
      {"down", GDK_KEY_Down, GDK_KEY_Down, VK_DOWN},
      {"keypad home without num lock", GDK_KEY_KP_Home, GDK_KEY_KP_Home, VK_HOME},
      {"keypad digit with num lock", GDK_KEY_KP_7, GDK_KEY_KP_Home, VK_NUMPAD0 + 7},
      {"right shift", GDK_KEY_Shift_R, GDK_KEY_Shift_R, VK_SHIFT},
      {"left control", GDK_KEY_Control_L, GDK_KEY_Control_L, VK_CONTROL},
      {"alt", GDK_KEY_Alt_L, GDK_KEY_Alt_L, VK_MENU},
      {"a key we do not know", GDK_KEY_VoidSymbol, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeyval(c.keyval, c.unshifted), c.vk) << c.what;
}

// ---- A real display ----------------------------------------------------------------------

struct Msg {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Msg> g_log;
COLORREF g_fill = 0;  // what WM_PAINT paints, 0x00BBGGRR

bool IsInput(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
         m == WM_MOUSEWHEEL;
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsInput(msg)) g_log.push_back({hwnd, msg, wp, lp});
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    // Straight onto the top-level's surface: this checks the way to the
    // screen, not GDI.
    if (cairo_surface_t* s = platform::window::TopLevelSurface(hwnd)) {
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, GetRValue(g_fill) / 255.0, GetGValue(g_fill) / 255.0,
                           GetBValue(g_fill) / 255.0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Runs the message loop's idle wait until `done` holds, for a bounded
// number of rounds.
bool PumpUntil(const std::function<bool()>& done, int rounds = 100) {
  auto& b = platform::backend::Current();
  for (int i = 0; i < rounds; ++i) {
    platform::window::PumpPending();
    if (done()) return true;
    b.Wait(b.Now() + 50);
  }
  platform::window::PumpPending();
  return done();
}

int Xdotool(const std::string& args) { return std::system(("LC_ALL=C.UTF-8 xdotool " + args + " >/dev/null 2>&1").c_str()); }

// xdotool types a character missing from the keymap by mapping it onto a
// spare key for a moment; our loop has to read the key while it is there.
int XdotoolPumping(const std::string& args) {
  std::string cmd = "LC_ALL=C.UTF-8 xdotool " + args + " >/dev/null 2>&1";
  const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = -1;
  bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 200);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XdotoolOutput(const std::string& args) {
  std::string out;
  if (FILE* p = popen(("xdotool " + args + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The colour on the screen at a point, 0x00BBGGRR, or -1.
long ScreenPixel(int x, int y) {
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!pb) return -1;
  const guchar* p = gdk_pixbuf_get_pixels(pb);
  long c = long(RGB(p[0], p[1], p[2]));
  g_object_unref(pb);
  return c;
}

// Whether this program holds a pointer grab.
bool PointerGrabbed() {
  GdkDisplay* d = gdk_display_get_default();
  return gdk_display_device_is_grabbed(d, gdk_seat_get_pointer(gdk_display_get_default_seat(d))) != FALSE;
}

int Count(UINT msg) {
  int n = 0;
  for (const auto& m : g_log) n += m.msg == msg;
  return n;
}

const Msg* First(UINT msg) {
  for (const auto& m : g_log)
    if (m.msg == msg) return &m;
  return nullptr;
}

class GtkDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    available_ = platform::backend::InstallGtkIfDisplay();
    if (!available_) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"FettleGtkTest";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
  }

  void SetUp() override {
    if (!available_) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    ASSERT_STREQ(platform::backend::Current().Name(), "gtk");
    g_log.clear();
  }

  void TearDown() override {
    for (HWND h : windows_) DestroyWindow(h);
    PumpUntil([] { return false; }, 2);
    platform::window::ResetInputState();
  }

  // A shown and painted window; false when it never reached the screen.
  HWND Open(DWORD style, const RECT& r, COLORREF fill, const char16_t* title = u"Fettle test") {
    g_fill = fill;
    HWND h = CreateWindowExW(0, u"FettleGtkTest", title, style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (!h) return nullptr;
    windows_.push_back(h);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    RECT wr;
    GetWindowRect(h, &wr);
    int cx = (wr.left + wr.right) / 2, cy = (wr.top + wr.bottom) / 2;
    if (!PumpUntil([&] { return ScreenPixel(cx, cy) == long(fill); })) return nullptr;
    return h;
  }

  static POINT Center(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(h, &p);
    return p;
  }

  static bool available_;
  std::vector<HWND> windows_;
};
bool GtkDisplay::available_ = false;

std::string At(POINT p) { return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y); }

TEST_F(GtkDisplay, ScreenIsTheDisplays) {
  // xdotool asks the X server itself.
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(XdotoolOutput("getdisplaygeometry").c_str(), "%d %d", &w, &h), 2);
  SIZE s = platform::backend::Current().ScreenSize();
  EXPECT_EQ(s.cx, w);
  EXPECT_EQ(s.cy, h);
  RECT wa = platform::backend::Current().WorkArea();
  EXPECT_TRUE(wa.left >= 0 && wa.top >= 0 && wa.right <= w && wa.bottom <= h && wa.right > wa.left &&
              wa.bottom > wa.top);
}

// Both kinds of top-level window: placed where our layer says, showing our
// pixels, and clicked at the right client point.
struct WindowKind {
  const char* what;
  DWORD style;
};

TEST_F(GtkDisplay, PaintedWindowTakesClicksAtItsClientPoint) {
  const WindowKind kinds[] = {{"popup", WS_POPUP}, {"ordinary", WS_OVERLAPPED}};
  int n = 0;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    g_log.clear();
    int x = 120 + 260 * n++;
    HWND h = Open(k.style, RECT{x, 140, x + 200, 290}, RGB(30, 160, 90 + n));
    ASSERT_TRUE(h) << "the painted window never appeared at its place";
    POINT c = Center(h);
    ASSERT_EQ(Xdotool(At(c) + " click 1"), 0);
    ASSERT_TRUE(PumpUntil([] { return Count(WM_LBUTTONUP) > 0; }));
    const Msg* down = First(WM_LBUTTONDOWN);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->hwnd, h);
    POINT client = c;
    ScreenToClient(h, &client);
    EXPECT_EQ(GET_X_LPARAM(down->lp), client.x);
    EXPECT_EQ(GET_Y_LPARAM(down->lp), client.y);
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1);
  }
}

struct ButtonCase {
  const char* xdotool;
  UINT down, up;
};

TEST_F(GtkDisplay, OtherButtonsAndRepeatedClicks) {
  HWND h = Open(WS_POPUP, RECT{200, 200, 400, 350}, RGB(200, 40, 40));
  ASSERT_TRUE(h);
  const ButtonCase cases[] = {{"click 3", WM_RBUTTONDOWN, WM_RBUTTONUP},
                              {"click 2", WM_MBUTTONDOWN, WM_MBUTTONUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdotool);
    g_log.clear();
    ASSERT_EQ(Xdotool(At(Center(h)) + " " + c.xdotool), 0);
    EXPECT_TRUE(PumpUntil([&] { return Count(c.up) > 0; }));
    EXPECT_EQ(Count(c.down), 1);
  }
  // GDK adds a double-click event of its own after the second press; only
  // the real presses may come through (this class has no CS_DBLCLKS).
  g_log.clear();
  ASSERT_EQ(Xdotool(At(Center(h)) + " click --repeat 2 --delay 40 1"), 0);
  EXPECT_TRUE(PumpUntil([] { return Count(WM_LBUTTONUP) >= 2; }));
  PumpUntil([] { return false; }, 3);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 2);
  EXPECT_EQ(Count(WM_LBUTTONDBLCLK), 0);
}

TEST_F(GtkDisplay, WheelNotchIsOneDelta) {
  HWND h = Open(WS_POPUP, RECT{220, 220, 420, 370}, RGB(40, 40, 200));
  ASSERT_TRUE(h);
  SetFocus(h);
  struct {
    const char* button;
    int delta;
  } cases[] = {{"4", WHEEL_DELTA}, {"5", -WHEEL_DELTA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    g_log.clear();
    ASSERT_EQ(Xdotool(At(Center(h)) + " click " + c.button), 0);
    EXPECT_TRUE(PumpUntil([] { return Count(WM_MOUSEWHEEL) > 0; }));
    PumpUntil([] { return false; }, 3);
    // A wheel may come as a discrete and a smooth event; it is one notch.
    int total = 0;
    for (const auto& m : g_log)
      if (m.msg == WM_MOUSEWHEEL) total += GET_WHEEL_DELTA_WPARAM(m.wp);
    EXPECT_EQ(total, c.delta);
  }
}

TEST_F(GtkDisplay, TypedKeysArriveAsKeysAndCharacters) {
  HWND h = Open(WS_OVERLAPPED, RECT{150, 150, 450, 350}, RGB(90, 90, 30));
  ASSERT_TRUE(h);
  SetFocus(h);
  // Without a window manager the keyboard follows the pointer.
  ASSERT_EQ(Xdotool(At(Center(h))), 0);
  ASSERT_EQ(Xdotool("type --delay 20 'aZ!'"), 0);
  ASSERT_TRUE(PumpUntil([] { return Count(WM_CHAR) >= 3; }));
  std::u16string typed;
  for (const auto& m : g_log)
    if (m.msg == WM_CHAR) typed += char16_t(m.wp);
  EXPECT_EQ(typed, u"aZ!");
  std::vector<WPARAM> downs;
  int shifts = 0;
  for (const auto& m : g_log) {
    if (m.msg != WM_KEYDOWN) continue;
    if (m.wp == VK_SHIFT) ++shifts;
    else downs.push_back(m.wp);
  }
  // Shift is a key of its own; '!' is typed on the '1' key.
  EXPECT_EQ(downs, (std::vector<WPARAM>{'A', 'Z', '1'}));
  EXPECT_GE(shifts, 1);

  g_log.clear();
  ASSERT_EQ(Xdotool("key Return BackSpace Left"), 0);
  ASSERT_TRUE(PumpUntil([] { return Count(WM_KEYUP) >= 3; }));
  downs.clear();
  std::u16string chars;
  for (const auto& m : g_log) {
    if (m.msg == WM_KEYDOWN) downs.push_back(m.wp);
    if (m.msg == WM_CHAR) chars += char16_t(m.wp);
  }
  EXPECT_EQ(downs, (std::vector<WPARAM>{VK_RETURN, VK_BACK, VK_LEFT}));
  EXPECT_EQ(chars, u"\r\b");  // arrows type nothing
}

std::u16string Typed() {
  std::u16string typed;
  for (const auto& m : g_log)
    if (m.msg == WM_CHAR) typed += char16_t(m.wp);
  return typed;
}

// What the input method makes of keys: dead keys compose, characters
// outside the basic plane come as two units.
TEST_F(GtkDisplay, ComposedAndWideCharacters) {
  HWND h = Open(WS_OVERLAPPED, RECT{150, 150, 450, 350}, RGB(30, 90, 90));
  ASSERT_TRUE(h);
  SetFocus(h);
  ASSERT_EQ(Xdotool(At(Center(h))), 0);
  struct {
    const char* xdotool;
    std::u16string chars;
  } cases[] = {{"key dead_acute e", u"\u00e9"},
               {"key dead_diaeresis U", u"\u00dc"},
               {"type --delay 30 '\xf0\x9f\x98\x80'", u"\U0001F600"},
               {"type --delay 30 '\xe2\x82\xac'", u"\u20ac"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdotool);
    g_log.clear();
    ASSERT_EQ(XdotoolPumping(c.xdotool), 0);
    EXPECT_TRUE(PumpUntil([&] { return Typed().size() >= c.chars.size(); }));
    PumpUntil([] { return false; }, 3);
    EXPECT_EQ(Typed(), c.chars);
    EXPECT_EQ(Count(WM_SYSCHAR), 0);
  }
}

// AltGr (Ctrl+Alt on the platform) types characters, not system keys.
TEST_F(GtkDisplay, AltGrTypesCharacters) {
  // It changes the keyboard layout: only on a display of our own.
  if (!std::getenv("FETTLE_PRIVATE_DISPLAY")) GTEST_SKIP() << "not a private display";
  if (std::system("command -v setxkbmap >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setxkbmap";
  HWND h = Open(WS_OVERLAPPED, RECT{150, 150, 450, 350}, RGB(90, 30, 90));
  ASSERT_TRUE(h);
  SetFocus(h);
  ASSERT_EQ(Xdotool(At(Center(h))), 0);
  struct Layout {
    Layout() { ok = std::system("setxkbmap de") == 0; }
    ~Layout() {
      std::system("setxkbmap us");
      PumpUntil([] { return false; }, 4);
    }
    bool ok;
  } german;
  ASSERT_TRUE(german.ok);
  PumpUntil([] { return false; }, 4);  // the new keymap reaches GDK
  ASSERT_EQ(Xdotool("key ISO_Level3_Shift+q"), 0);
  bool typed = PumpUntil([] { return Count(WM_CHAR) > 0 || Count(WM_SYSCHAR) > 0; });
  PumpUntil([] { return Count(WM_KEYUP) + Count(WM_SYSKEYUP) >= 3; });
  EXPECT_TRUE(typed);
  EXPECT_EQ(Typed(), u"@");
  EXPECT_EQ(Count(WM_SYSCHAR), 0);
  // Nothing stays down for the window layer.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// The desktop's keyboard focus is the platform's activation; a window
// disabled under a modal dialog does not take it.
TEST_F(GtkDisplay, DesktopFocusActivates) {
  HWND a = Open(WS_OVERLAPPED, RECT{100, 100, 300, 250}, RGB(200, 120, 20), u"Fettle focus A");
  HWND b = Open(WS_OVERLAPPED, RECT{400, 100, 600, 250}, RGB(20, 120, 200), u"Fettle focus B");
  ASSERT_TRUE(a && b);
  auto xid = [](const char* name) {
    std::string id = XdotoolOutput(std::string("search --name '") + name + "'");
    return id.substr(0, id.find('\n'));
  };
  std::string ida = xid("Fettle focus A"), idb = xid("Fettle focus B");
  ASSERT_FALSE(ida.empty());
  ASSERT_FALSE(idb.empty());
  // B was opened last, so it has the keyboard, or nobody has.
  SetActiveWindow(b);
  ASSERT_EQ(Xdotool("windowfocus --sync " + ida), 0);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
  ASSERT_EQ(Xdotool("windowfocus --sync " + idb), 0);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == b; }));
  EnableWindow(a, FALSE);
  ASSERT_EQ(Xdotool("windowfocus --sync " + ida), 0);
  PumpUntil([] { return false; }, 4);
  EXPECT_EQ(GetActiveWindow(), b);
  EnableWindow(a, TRUE);
}

TEST_F(GtkDisplay, MovesGoBothWays) {
  HWND h = Open(WS_OVERLAPPED, RECT{100, 100, 300, 250}, RGB(10, 120, 200), u"Fettle mover");
  ASSERT_TRUE(h);

  // Ours: the window shows at the new place and is not pulled back by the
  // echo of its own move.
  MoveWindow(h, 500, 400, 220, 160, TRUE);
  EXPECT_TRUE(PumpUntil([] { return ScreenPixel(610, 480) == long(RGB(10, 120, 200)); }));
  PumpUntil([] { return false; }, 5);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 500);
  EXPECT_EQ(r.top, 400);
  EXPECT_EQ(r.right - r.left, 220);

  // Someone else's: the window layer learns the new rectangle.
  std::string id = XdotoolOutput("search --name 'Fettle mover'");
  ASSERT_FALSE(id.empty());
  id = id.substr(0, id.find('\n'));
  ASSERT_EQ(Xdotool("windowmove " + id + " 60 70"), 0);
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(h, &r);
    return r.left == 60 && r.top == 70;
  }));
  EXPECT_EQ(r.right - r.left, 220);
  EXPECT_EQ(r.bottom - r.top, 160);
}

TEST_F(GtkDisplay, CaptureFollowsThePointerOutside) {
  HWND h = Open(WS_POPUP, RECT{300, 300, 450, 400}, RGB(240, 200, 10));
  ASSERT_TRUE(h);
  ASSERT_EQ(Xdotool(At(Center(h))), 0);
  PumpUntil([] { return false; }, 3);
  SetCapture(h);
  PumpUntil([] { return false; }, 3);
  g_log.clear();
  // Far outside every window of ours: only a pointer grab brings this here.
  ASSERT_EQ(Xdotool("mousemove 20 30"), 0);
  ASSERT_TRUE(PumpUntil([] {
    for (const auto& m : g_log)
      if (m.msg == WM_MOUSEMOVE && GET_X_LPARAM(m.lp) == 20 - 300) return true;
    return false;
  }));
  const Msg* last = nullptr;
  for (const auto& m : g_log)
    if (m.msg == WM_MOUSEMOVE) last = &m;
  EXPECT_EQ(last->hwnd, h);
  EXPECT_EQ(GET_Y_LPARAM(last->lp), 30 - 300);
  EXPECT_TRUE(PointerGrabbed());

  // Released, the grab goes: the pointer outside is no longer ours.
  ReleaseCapture();
  PumpUntil([] { return false; }, 3);
  EXPECT_FALSE(PointerGrabbed());
  g_log.clear();
  ASSERT_EQ(Xdotool("mousemove 40 50"), 0);
  PumpUntil([] { return false; }, 6);
  EXPECT_EQ(Count(WM_MOUSEMOVE), 0);
}

TEST_F(GtkDisplay, GrabEndsWithTheCapturingPopup) {
  // As a menu closes: its window goes while it still holds the capture.
  HWND owner = Open(WS_OVERLAPPED, RECT{100, 100, 300, 250}, RGB(20, 20, 20));
  ASSERT_TRUE(owner);
  HWND pop = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"FettleGtkTest", u"", WS_POPUP, 150, 150, 80, 60,
                             owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(pop);
  ShowWindow(pop, SW_SHOWNOACTIVATE);
  UpdateWindow(pop);
  SetCapture(pop);
  ASSERT_TRUE(PumpUntil([] { return PointerGrabbed(); }));
  DestroyWindow(pop);
  PumpUntil([] { return false; }, 3);
  EXPECT_FALSE(PointerGrabbed());
}

TEST_F(GtkDisplay, DropDownKeepsTheGrabAcrossHandOver) {
  // A drop-down list: a no-activate topmost pop-up whose capture moves
  // between it and a child; the pointer outside the application keeps coming.
  HWND owner = Open(WS_OVERLAPPED, RECT{100, 100, 300, 250}, RGB(20, 20, 20));
  ASSERT_TRUE(owner);
  HWND drop = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"FettleGtkTest", u"",
                              WS_POPUP | WS_BORDER, 120, 160, 120, 80, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(drop);
  HWND list = CreateWindowExW(0, u"FettleGtkTest", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 78, drop,
                              reinterpret_cast<HMENU>(101), nullptr, nullptr);
  SetCapture(drop);  // taken before it shows, as the list does while it is made
  SetWindowPos(drop, HWND_TOPMOST, 120, 160, 120, 80, SWP_SHOWWINDOW);
  UpdateWindow(drop);
  ASSERT_TRUE(PumpUntil([] { return PointerGrabbed(); }));
  EXPECT_EQ(GetActiveWindow(), owner);
  ReleaseCapture();
  SetCapture(list);
  PumpUntil([] { return false; }, 2);
  EXPECT_TRUE(PointerGrabbed());
  g_log.clear();
  ASSERT_EQ(Xdotool("mousemove 20 30 click 1"), 0);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  ASSERT_TRUE(PumpUntil([] { return Count(WM_LBUTTONUP) > 0; }));
  const Msg* down = First(WM_LBUTTONDOWN);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->hwnd, list);
  EXPECT_EQ(GET_X_LPARAM(down->lp), 20 - origin.x);
  EXPECT_EQ(GET_Y_LPARAM(down->lp), 30 - origin.y);
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(drop);
  PumpUntil([] { return false; }, 3);
  EXPECT_FALSE(PointerGrabbed());
}

TEST_F(GtkDisplay, ClipboardTextRoundTrips) {
  auto& b = platform::backend::Current();
  // Outside the basic plane, and both line ends: the desktop's clipboard
  // has LF only, ours CR LF.
  struct {
    const char16_t *set, *get;
  } cases[] = {{u"caf\u00e9 \u2713 \U0001F600", u"caf\u00e9 \u2713 \U0001F600"},
               {u"one\r\ntwo\r\n", u"one\r\ntwo\r\n"},
               {u"bare\nline", u"bare\r\nline"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(b.SetClipboardText(CString(c.set)));
    CString back;
    ASSERT_TRUE(b.GetClipboardText(back));
    EXPECT_EQ(back.ToUtf8(), CString(c.get).ToUtf8());
  }
}

// MessageBeep rings the display's bell: it reaches GDK and comes back.
TEST_F(GtkDisplay, MessageBeepRingsTheBell) {
  EXPECT_TRUE(MessageBeep(MB_OK));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
}

}  // namespace
