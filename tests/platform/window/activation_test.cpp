// Activation by showing: which show commands and position flags make a
// window the active one, and the messages both sides hear.
#include "tests/platform/window/harness.h"
#include "platform/window/input.h"

using namespace wtest;

namespace {

struct Heard {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

enum class Kind { Top, Child, Disabled, NoActivate };

struct ShowCase {
  const char* name;
  int cmd;      // ShowWindow command, or -1 to use SetWindowPos
  UINT swp;     // SetWindowPos flags when cmd is -1
  Kind kind;
  // Whether the target should end up active; if not, the test expects no activation or focus
  // message at all.
  bool activates;
};

class ShowActivation : public WindowTest, public ::testing::WithParamInterface<ShowCase> {
 protected:
  std::vector<Heard> heard;
  // Call this once the windows a test starts from exist, or their own activation messages land in
  // the log too. The handler returns no result, so it only listens.
  void Record() {
    AnyHandler() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_NCACTIVATE || m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == WM_SETFOCUS || m == WM_KILLFOCUS)
        heard.push_back({h, m, w, l});
      return std::nullopt;
    };
  }
  // Keeps the order of arrival within one window but loses the order between windows.
  std::vector<Heard> Of(HWND h) const {
    std::vector<Heard> out;
    for (auto& x : heard)
      if (x.hwnd == h) out.push_back(x);
    return out;
  }
};

TEST_P(ShowActivation, OnlyActivatingFormsActivateTopLevelWindows) {
  const ShowCase& c = GetParam();
  HWND prev = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 160});
  HWND host = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 10, 500, 160});
  // Showing host on creation may have taken activation, so prev is made active again as the known
  // starting point.
  SetActiveWindow(prev);
  ASSERT_EQ(GetActiveWindow(), prev);
  ASSERT_EQ(GetFocus(), prev);

  HWND target = nullptr;
  switch (c.kind) {
    // Created without WS_VISIBLE, like the other kinds, so the call under test is what shows it.
    case Kind::Top: target = Top(WS_OVERLAPPEDWINDOW, {50, 200, 250, 350}); break;
    case Kind::Child: target = Child(host, {5, 5, 60, 40}, WS_CHILD); break;
    case Kind::Disabled: target = Top(WS_OVERLAPPEDWINDOW | WS_DISABLED, {50, 200, 250, 350}); break;
    case Kind::NoActivate: target = Top(WS_POPUP, {50, 200, 250, 350}, WS_EX_NOACTIVATE); break;
  }
  ASSERT_TRUE(target);
  Record();
  if (c.cmd >= 0) ShowWindow(target, c.cmd);
  else SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | c.swp);
  EXPECT_TRUE(IsWindowVisible(target));

  if (!c.activates) {
    EXPECT_EQ(GetActiveWindow(), prev);
    EXPECT_EQ(GetFocus(), prev);
    // The streamed operands are evaluated only when the expectation fails, so front() is not
    // reached on an empty log.
    EXPECT_TRUE(heard.empty()) << heard.size() << " activation messages, first " << heard.front().msg;
    return;
  }
  EXPECT_EQ(GetActiveWindow(), target);
  EXPECT_EQ(GetFocus(), target);
  // The old window hears its deactivation before the new one its activation.
  auto old = Of(prev);
  ASSERT_EQ(old.size(), 3u);
  EXPECT_EQ(old[0].msg, UINT(WM_NCACTIVATE));
  EXPECT_EQ(old[0].wp, WPARAM(FALSE));
  EXPECT_EQ(old[1].msg, UINT(WM_ACTIVATE));
  // The low word holds the activation state; the high word tells whether the window is minimized.
  EXPECT_EQ(LOWORD(old[1].wp), WA_INACTIVE);
  EXPECT_EQ(old[1].lp, reinterpret_cast<LPARAM>(target));
  EXPECT_EQ(old[2].msg, UINT(WM_KILLFOCUS));
  auto now = Of(target);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].msg, UINT(WM_NCACTIVATE));
  EXPECT_EQ(now[0].wp, WPARAM(TRUE));
  EXPECT_EQ(now[1].msg, UINT(WM_ACTIVATE));
  EXPECT_EQ(LOWORD(now[1].wp), WA_ACTIVE);
  EXPECT_EQ(now[1].lp, reinterpret_cast<LPARAM>(prev));
  EXPECT_EQ(now[2].msg, UINT(WM_SETFOCUS));
  // Checked on the whole log, since the two filtered lists cannot show which window heard
  // something first.
  EXPECT_EQ(heard.front().hwnd, prev);
  EXPECT_TRUE(Of(host).empty());
  // The application was active all along.
  for (auto& x : heard) EXPECT_NE(x.msg, UINT(WM_ACTIVATEAPP));
}

// ShowWindow commands are zero or more, so a negative value can mark the SetWindowPos rows.
constexpr int kSwp = -1;

// Crosses 10 forms with 4 kinds into 40 cases.
std::vector<ShowCase> Cases() {
  struct Form {
    const char* name;
    int cmd;
    UINT swp;
    bool activates;
  };
  const Form forms[] = {
      {"Show", SW_SHOW, 0, true},
      {"ShowNormal", SW_SHOWNORMAL, 0, true},
      {"ShowDefault", SW_SHOWDEFAULT, 0, true},
      {"Restore", SW_RESTORE, 0, true},
      {"ShowMaximized", SW_SHOWMAXIMIZED, 0, true},
      {"ShowNA", SW_SHOWNA, 0, false},
      {"ShowNoActivate", SW_SHOWNOACTIVATE, 0, false},
      {"PosShow", kSwp, 0, true},
      {"PosShowNoActivate", kSwp, SWP_NOACTIVATE, false},
      {"PosShowNoZOrder", kSwp, SWP_NOZORDER, true},
  };
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::Top, "Top"}, {Kind::Child, "Child"}, {Kind::Disabled, "Disabled"}, {Kind::NoActivate, "NoActivate"}};
  // ShowCase keeps only a char pointer, so the strings must outlive this function.
  static std::vector<std::string> names;
  std::vector<ShowCase> out;
  // Reserving up front keeps the strings in place: a reallocation would move them and could leave
  // earlier c_str() pointers dangling.
  names.reserve(std::size(forms) * std::size(kinds));
  for (auto& f : forms)
    for (auto& [k, kn] : kinds) {
      names.push_back(std::string(f.name) + "_" + kn);
      // Both the form and the kind must allow activation: Show_Top expects it, while Show_Child
      // and ShowNA_Top do not.
      out.push_back({names.back().c_str(), f.cmd, f.swp, k, f.activates && k == Kind::Top});
    }
  return out;
}

// The test names must be unique and free of punctuation other than underscores, which form_kind
// pairs such as Show_Child satisfy.
INSTANTIATE_TEST_SUITE_P(Table, ShowActivation, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A TEST_F has no parameter, so GetParam must not be called here or in the test below.
TEST_F(ShowActivation, FirstShownWindowActivatesTheApplication) {
  ASSERT_EQ(GetActiveWindow(), nullptr);
  // Recording starts before creation here, because creating the visible window is itself the step
  // under test.
  Record();
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);  // shown by creation
  ASSERT_TRUE(h);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  auto seen = Of(h);
  // At least three, as more messages may follow; only the order of the first three is fixed.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg, UINT(WM_ACTIVATEAPP));
  EXPECT_EQ(seen[0].wp, WPARAM(TRUE));
  EXPECT_EQ(seen[1].msg, UINT(WM_NCACTIVATE));
  EXPECT_EQ(seen[2].msg, UINT(WM_ACTIVATE));
  EXPECT_EQ(LOWORD(seen[2].wp), WA_ACTIVE);
  // Showing it again while it is visible changes nothing.
  heard.clear();
  ShowWindow(h, SW_SHOW);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ShowActivation, ShowingWithoutActivationKeepsFocusInsideTheActivePage) {
  HWND page = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
  HWND field = Child(page, {10, 10, 100, 30});
  // Focus sits on a child while its top-level parent is the active window, so a lost focus shows
  // up even if activation stays put.
  SetFocus(field);
  ASSERT_EQ(GetActiveWindow(), page);
  Record();
  // What pop-ups (menus, tips, balloons) do: never take the keyboard.
  HWND pop = Top(WS_POPUP, {20, 20, 120, 80}, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  SetWindowPos(pop, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), page);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_TRUE(heard.empty());
  // A position change that declines activation in WM_WINDOWPOSCHANGING stays passive.
  HWND shy = Top(WS_OVERLAPPEDWINDOW, {40, 40, 200, 200});
  // The message carries a pointer to the pending WINDOWPOS, so a flag set here takes effect on the
  // change in progress. The same SW_SHOW on a plain top-level window activates it.
  Handlers()[shy] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->flags |= SWP_NOACTIVATE;
    return std::nullopt;
  };
  ShowWindow(shy, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(shy));
  EXPECT_EQ(GetActiveWindow(), page);
  EXPECT_EQ(GetFocus(), field);
  // Bringing an ordinary window forward activates it, as moving it in the z-order does.
  HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {60, 60, 200, 200});
  // Without this, page could still be active from before and the BringWindowToTop check would
  // prove nothing.
  ASSERT_EQ(GetActiveWindow(), other);
  BringWindowToTop(page);
  EXPECT_EQ(GetActiveWindow(), page);
  // Focus lands on page itself and does not return to field.
  EXPECT_EQ(GetFocus(), page);
}

}  // namespace
