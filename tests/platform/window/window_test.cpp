// The window tree: creation and destruction order, longs, subclassing,
// positions, frames and the rejection of dead handles.
#include "platform/window/input.h"
#include "tests/platform/window/harness.h"

using namespace wtest;

namespace {

// MessagesOf keeps only the messages listed here, so others may come and go without breaking the
// order tests. Adding one changes what the creation and the refused creation cases must expect.
const std::initializer_list<UINT> kLifecycle = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                                WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                                WM_WINDOWPOSCHANGED, WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY};

// One creation and the exact filtered sequence it must produce, for the new window and for a
// bystander or parent window.
struct CreateCase {
  const char* name;
  bool child;
  DWORD style;
  DWORD ex;
  std::vector<UINT> self;
  std::vector<UINT> parent;  // what the parent hears
};

class CreateOrder : public WindowTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateOrder, MessagesArriveInThePlatformsOrder) {
  const CreateCase& c = GetParam();
  // The parent is made for top-level cases too, to show that it hears nothing from them. Its own
  // creation is wiped from the log before the window under test is made.
  HWND parent = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Log().clear();
  HWND h = c.child ? Child(parent, {5, 5, 50, 40}, c.style, 3, c.ex) : Top(c.style, {20, 20, 120, 90}, c.ex);
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(MessagesOf(h, kLifecycle), c.self);
  EXPECT_EQ(MessagesOf(parent, kLifecycle), c.parent);
}

// A child gets no WM_GETMINMAXINFO. Without WS_VISIBLE the sequence stops at WM_MOVE; with it,
// WM_SHOWWINDOW and the position pair follow. A parent hears WM_PARENTNOTIFY unless the child has
// WS_EX_NOPARENTNOTIFY.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateOrder,
    ::testing::Values(
        CreateCase{"HiddenTopLevel", false, WS_OVERLAPPEDWINDOW, 0,
                   {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}, {}},
        CreateCase{"VisibleTopLevel", false, WS_POPUP | WS_VISIBLE, 0,
                   {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
                   {}},
        CreateCase{"VisibleChild", true, WS_CHILD | WS_VISIBLE, 0,
                   {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                    WM_WINDOWPOSCHANGED},
                   {WM_PARENTNOTIFY}},
        CreateCase{"QuietChild", true, WS_CHILD, WS_EX_NOPARENTNOTIFY,
                   {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The message at which creation is refused, the result that refuses it, and the messages the
// half-made window must still receive.
struct FailCase {
  const char* name;
  UINT failAt;
  LRESULT result;
  std::vector<UINT> expected;
};

class CreateFailure : public WindowTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(CreateFailure, RefusedCreationCleansUp) {
  const FailCase& c = GetParam();
  // The refusal happens before Top returns, so there is no handle yet to register a handler under.
  // The handler for any window is used instead.
  AnyHandler() = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == c.failAt) return c.result;
    return std::nullopt;
  };
  HWND h = Top(WS_POPUP);
  EXPECT_EQ(h, nullptr);
  ASSERT_FALSE(Log().empty());
  // Creation returned null, so the handle of the window that briefly existed is taken from the
  // first log entry.
  HWND made = Log().front().hwnd;
  EXPECT_FALSE(IsWindow(made));
  EXPECT_EQ(MessagesOf(made, kLifecycle), c.expected);
}

// FALSE from WM_NCCREATE ends with WM_NCDESTROY alone, since WM_CREATE was never sent. A result of
// -1 from WM_CREATE goes through both WM_DESTROY and WM_NCDESTROY.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateFailure,
    ::testing::Values(FailCase{"NcCreateFalse", WM_NCCREATE, FALSE, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
                      FailCase{"CreateMinusOne", WM_CREATE, -1,
                               {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}}),
    [](const auto& info) { return std::string(info.param.name); });

// WM_DESTROY travels down the tree and WM_NCDESTROY comes back up, so a parent hears the first
// before its children and the second after them. An owned window is finished before its owner
// starts.
TEST_F(WindowTest, DestroyGoesOwnedFirstThenParentBeforeChildrenThenChildrenBeforeParent) {
  HWND top = Top();
  HWND a = Child(top, {0, 0, 50, 50});
  HWND a1 = Child(a, {0, 0, 10, 10});
  HWND b = Child(top, {60, 0, 90, 50});
  // With WS_POPUP instead of WS_CHILD, the window passed as parent becomes the owner. This window
  // is therefore not among top's children.
  HWND owned = CreateWindowExW(0, kClass, u"owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr,
                               nullptr);
  ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  // Gives the log index of the first matching entry, or -1 if there is none.
  auto pos = [&](HWND h, UINT m) {
    for (std::size_t i = 0; i < Log().size(); ++i)
      if (Log()[i].hwnd == h && Log()[i].msg == m) return int(i);
    return -1;
  };
  for (HWND h : {top, a, a1, b, owned}) {
    // Rules out -1 for WM_DESTROY, and with the next check for WM_NCDESTROY too, so the order
    // comparisons on these two messages cannot pass merely because one was missing.
    EXPECT_GE(pos(h, WM_DESTROY), 0);
    EXPECT_GT(pos(h, WM_NCDESTROY), pos(h, WM_DESTROY));
    EXPECT_FALSE(IsWindow(h));
  }
  EXPECT_LT(pos(owned, WM_NCDESTROY), pos(top, WM_DESTROY));
  EXPECT_LT(pos(top, WM_WINDOWPOSCHANGED), pos(top, WM_DESTROY));  // hidden first
  EXPECT_LT(pos(top, WM_DESTROY), pos(a, WM_DESTROY));
  EXPECT_LT(pos(a, WM_DESTROY), pos(a1, WM_DESTROY));
  EXPECT_LT(pos(a1, WM_NCDESTROY), pos(a, WM_NCDESTROY));
  EXPECT_LT(pos(a, WM_NCDESTROY), pos(top, WM_NCDESTROY));
  EXPECT_LT(pos(b, WM_NCDESTROY), pos(top, WM_NCDESTROY));
  // a1 goes as part of its parent's destruction, so a is not notified about it.
  EXPECT_EQ(MessagesOf(a, {WM_PARENTNOTIFY}).size(), 0u);
}

// The window dies two sends deep while its own handler is still on the stack. The outer handler
// must be able to finish, its result must reach the sender, and the handle must be dead
// afterwards.
TEST_F(WindowTest, DestroyingItselfInsideAHandlerIsSafe) {
  HWND top = Top();
  HWND c = Child(top, {0, 0, 20, 20});
  int afterwards = -1;
  Handlers()[c] = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_APP) {
      // Nested: the inner call destroys, the outer keeps using the handle.
      SendMessageW(h, WM_APP + 1, 0, 0);
      // A live handle would add 100, so the 0 expected below shows that the handle was already
      // refused inside the handler.
      afterwards = int(GetWindowLongPtrW(h, GWLP_ID)) + (IsWindow(h) ? 100 : 0);
      // These calls run on a dead handle and need only return quietly, so their results are not
      // looked at.
      SetWindowTextW(h, u"gone");
      InvalidateRect(h, nullptr, TRUE);
      return 5;
    }
    if (m == WM_APP + 1) {
      DestroyWindow(h);
      DestroyWindow(h);  // twice is harmless
      return 0;
    }
    return std::nullopt;
  };
  EXPECT_EQ(SendMessageW(c, WM_APP, 0, 0), 5);
  EXPECT_EQ(afterwards, 0);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
  // The handler for c would answer 5, so 0 shows that a send to the dead handle no longer reaches
  // it.
  EXPECT_EQ(SendMessageW(c, WM_APP, 0, 0), 0);
}

// Runs a table of calls against three bad handles: one that was valid until its window was
// destroyed, and two built from plain numbers. Each call has to report failure in its own way.
TEST_F(WindowTest, DeadAndForgedHandlesAreRefusedEverywhere) {
  HWND dead = Top();
  DestroyWindow(dead);
  // The two made-up values come to 0x777701 and 0x1003. They differ in the low byte as well as in
  // the upper part.
  const HWND forged = reinterpret_cast<HWND>(std::uintptr_t(0x7777) << 8 | 1);
  const HWND wrongKind = reinterpret_cast<HWND>(std::uintptr_t(0x10) << 8 | 3);
  // The lambdas below hold these buffers by reference, so they have to stay in scope until the
  // last call has run.
  RECT rc{1, 2, 3, 4};
  POINT pt{1, 1};
  wchar_t dummy;
  (void)dummy;
  // Starts non-empty, so the first GetWindowText row shows that a refused call also clears the
  // buffer.
  char16_t buf[8] = u"x";
  PAINTSTRUCT ps{};
  // fails returns true when the call refused the handle. That folds the different failure values
  // (FALSE, 0 and nullptr) into one check, and name identifies the row when it breaks.
  struct Call {
    const char* name;
    std::function<bool(HWND)> fails;
  };
  std::vector<Call> calls = {
      {"IsWindow", [](HWND h) { return !IsWindow(h); }},
      {"SendMessage", [](HWND h) { return SendMessageW(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
      {"PostMessage", [](HWND h) { return !PostMessageW(h, WM_APP, 0, 0); }},
      {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
      {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &rc); }},
      {"ClientToScreen", [&](HWND h) { return !ClientToScreen(h, &pt); }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 5, 5, SWP_NOZORDER); }},
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"GetWindowLong", [](HWND h) { return GetWindowLongPtrW(h, GWL_STYLE) == 0; }},
      {"SetWindowLong", [](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 5) == 0; }},
      {"GetWindowText", [&](HWND h) { return GetWindowTextW(h, buf, 8) == 0 && buf[0] == 0; }},
      {"SetProp", [](HWND h) { return !SetPropW(h, u"p", reinterpret_cast<HANDLE>(1)); }},
      {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
      {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
      {"BeginPaint", [&](HWND h) { return BeginPaint(h, &ps) == nullptr; }},
      {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"GetWindow", [](HWND h) { return GetWindow(h, GW_CHILD) == nullptr; }},
      {"SetParent", [](HWND h) { return SetParent(h, nullptr) == nullptr; }},
      {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE) && !IsWindowEnabled(h); }},
      {"CreateChild", [](HWND h) {
         return CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr, nullptr) == nullptr;
       }},
      {"GetClassName", [&](HWND h) { return GetClassNameW(h, buf, 8) == 0; }},
      {"ScrollWindowEx", [](HWND h) { return ScrollWindowEx(h, 1, 1, nullptr, nullptr, nullptr, nullptr, 0) == 0; }},
      {"SetWindowRgn", [](HWND h) { return SetWindowRgn(h, nullptr, TRUE) == 0; }},
  };
  for (HWND h : {dead, forged, wrongKind}) {
    for (auto& c : calls) EXPECT_TRUE(c.fails(h)) << c.name << " with " << h;
  }
  EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr) != 0, true);  // a null window is a thread timer, not a failure
}

// The arguments of one SetWindowPos call, the messages it must cause in order, and whether the
// window is still visible afterwards.
struct PosCase {
  const char* name;
  int x, y, cx, cy;
  UINT flags;
  std::vector<UINT> expected;
  bool visibleAfter;
};

class SetWindowPosMessages : public WindowTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(SetWindowPosMessages, SendsWhatChanged) {
  const PosCase& c = GetParam();
  HWND top = Top();
  // The rectangle is given by its edges, so the child starts at 10,10 with a size of 50x30. The
  // "SameRectGiven" case passes exactly those numbers.
  HWND w = Child(top, {10, 10, 60, 40});
  Log().clear();
  // SWP_NOZORDER goes into each case because a null insert-after would otherwise mean the top of
  // the order. SWP_NOACTIVATE keeps activation out of the picture.
  ASSERT_TRUE(SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}), c.expected);
  EXPECT_EQ(IsWindowVisible(w) != 0, c.visibleAfter);
}

// WM_WINDOWPOSCHANGED comes even when nothing changes, and WM_WINDOWPOSCHANGING too unless
// SWP_NOSENDCHANGING is set. WM_MOVE and WM_SIZE follow real changes only. WM_NCCALCSIZE needs a
// new size or SWP_FRAMECHANGED.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowPosMessages,
    ::testing::Values(
        PosCase{"Move", 20, 10, 0, 0, SWP_NOSIZE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}, true},
        PosCase{"Size", 0, 0, 70, 30, SWP_NOMOVE,
                {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}, true},
        PosCase{"MoveAndSize", 0, 0, 70, 30, 0,
                {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, true},
        PosCase{"SameRectGiven", 10, 10, 50, 30, 0, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, true},
        PosCase{"Nothing", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, true},
        PosCase{"NoSendChanging", 30, 30, 0, 0, SWP_NOSIZE | SWP_NOSENDCHANGING, {WM_WINDOWPOSCHANGED, WM_MOVE}, true},
        PosCase{"FrameChanged", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED,
                {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}, true},
        PosCase{"Hide", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW,
                {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ChangingHandlerCanOverrideThePosition) {
  HWND top = Top();
  HWND w = Child(top, {10, 10, 60, 40});
  // lParam points to the WINDOWPOS that is about to be applied, so the handler edits it in place.
  // Returning nullopt leaves the message to the normal handling.
  Handlers()[w] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 12;
    return std::nullopt;
  };
  SetWindowPos(w, nullptr, 0, 0, 100, 100, SWP_NOZORDER);
  RECT rc;
  GetClientRect(w, &rc);
  // The width is the handler's 12, while the height keeps the requested 100 because the handler
  // did not touch cy.
  EXPECT_EQ(rc.right, 12);
  EXPECT_EQ(rc.bottom, 100);
}

// Each step moves one child and reads back the whole sibling order, so a move that disturbs the
// others shows up as well.
TEST_F(WindowTest, ZOrderFollowsInsertAfter) {
  HWND top = Top();
  HWND a = Child(top, {0, 0, 5, 5}, WS_CHILD | WS_VISIBLE, 1);
  HWND b = Child(top, {0, 0, 5, 5}, WS_CHILD | WS_VISIBLE, 2);
  HWND c = Child(top, {0, 0, 5, 5}, WS_CHILD | WS_VISIBLE, 3);
  // GW_CHILD gives the topmost child and GW_HWNDNEXT goes downwards, so the ids are listed from
  // top to bottom.
  auto order = [&] {
    std::vector<int> ids;
    for (HWND h = GetWindow(top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(h));
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));  // the newest is on top
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
  // Insert-after places the window directly below the one named: b goes under a, turning 2, 1, 3
  // into 1, 2, 3.
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
  BringWindowToTop(c);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
  // First and last refer to the siblings of a, and the order is now 3, 1, 2, so they are c and b.
  // Nothing lies above c.
  EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), c);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), nullptr);
  EXPECT_EQ(GetDlgItem(top, 2), b);
  EXPECT_EQ(GetAncestor(a, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, a));
  EXPECT_FALSE(IsChild(a, top));
}

// Raising an ordinary window may bring it only to the top of the ordinary ones, so pinned stays in
// front even though low was raised later.
TEST_F(WindowTest, TopmostWindowsStayAboveOthers) {
  HWND low = Top(WS_POPUP | WS_VISIBLE);
  HWND pinned = Top(WS_POPUP | WS_VISIBLE);
  SetWindowPos(pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  BringWindowToTop(low);
  auto z = platform::window::TopLevelsBottomToTop();
  // The list holds the test's two windows and runs from bottom to top, so back() is the frontmost.
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z.back(), pinned);
  EXPECT_TRUE(GetWindowLongPtrW(pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

LRESULT g_lastSubclassed = 0;
WNDPROC g_oldProc = nullptr;
// Answers WM_APP itself and passes the rest to the saved procedure. The 42 shows that the
// replacement runs, and the logged WM_SETTEXT shows that the old procedure is still reached.
LRESULT Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP) return 42;
  if (m == WM_SETTEXT) g_lastSubclassed = m;
  return CallWindowProcW(g_oldProc, h, m, w, l);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedure) {
  HWND top = Top();
  // The swap returns the previous procedure, which Subclass needs for its forwarding and the test
  // needs to put it back at the end.
  g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_oldProc, &TestProc);
  EXPECT_EQ(SendMessageW(top, WM_APP, 0, 0), 42);
  Log().clear();
  SetWindowTextW(top, u"renamed");
  EXPECT_EQ(g_lastSubclassed, LRESULT(WM_SETTEXT));
  EXPECT_EQ(MessagesOf(top, {WM_SETTEXT}).size(), 1u);  // reached the old procedure
  char16_t buf[16];
  GetWindowTextW(top, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"renamed");
  // The new title has to arrive at the back end too, not just in the window's own text.
  EXPECT_EQ(headless->Title(top), CString(u"renamed"));
  SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_oldProc));
  // With the old procedure back, nobody answers WM_APP with 42 any more and the result is 0 again.
  EXPECT_EQ(SendMessageW(top, WM_APP, 0, 0), 0);
}

// An extended style change is announced before and after it takes effect, in that order, and the
// new value can then be read back.
TEST_F(WindowTest, StyleChangesAreAnnounced) {
  HWND top = Top();
  Log().clear();
  SetWindowLongPtrW(top, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(MessagesOf(top, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE), LONG_PTR(WS_EX_CLIENTEDGE));
}

TEST_F(WindowTest, ClassesAreNamedWithoutCaseAndGuarded) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TestProc;
  // The same name as the test class apart from case. Class names are compared without case, so the
  // registration must fail as a duplicate.
  wc.lpszClassName = u"fettletestwindow";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXW info{};
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"FETTLETESTWINDOW", &info));
  // CS_DBLCLKS comes from the first registration. The refused attempt had style 0, so this also
  // shows that it overwrote nothing.
  EXPECT_EQ(info.style, UINT(CS_DBLCLKS));
  HWND top = Top();
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));  // a window of it lives
  // The setter returns the value it replaced, here the brush from the registration, and the next
  // line reads the new 0.
  EXPECT_EQ(SetClassLongPtrW(top, GCLP_HBRBACKGROUND, 0), ULONG_PTR(COLOR_WINDOW + 1));
  EXPECT_EQ(GetClassLongPtrW(top, GCLP_HBRBACKGROUND), 0u);
  char16_t name[32];
  // The returned length leaves out the terminator: the name has 16 letters.
  EXPECT_EQ(GetClassNameW(top, name, 32), 16);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// A property is stored under an atom, so the name in whatever case and the atom number lead to the
// same entry. Setting 8 through the atom replaces the 7 set by name.
TEST_F(WindowTest, PropertiesByNameAndByAtom) {
  HWND top = Top();
  ATOM a = GlobalAddAtomW(u"Fettle.Prop");
  // Atoms made from strings start at 0xC000; the numbers below are left to integer atoms.
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtomW(u"fettle.prop"), a);
  EXPECT_TRUE(SetPropW(top, u"Fettle.Prop", reinterpret_cast<HANDLE>(7)));
  EXPECT_EQ(GetPropW(top, MAKEINTATOM(a)), reinterpret_cast<HANDLE>(7));
  EXPECT_TRUE(SetPropW(top, MAKEINTATOM(a), reinterpret_cast<HANDLE>(8)));
  EXPECT_EQ(GetPropW(top, u"FETTLE.PROP"), reinterpret_cast<HANDLE>(8));
  EXPECT_EQ(RemovePropW(top, u"fettle.prop"), reinterpret_cast<HANDLE>(8));
  EXPECT_EQ(GetPropW(top, u"Fettle.Prop"), nullptr);
  // A "#" followed by digits names an integer atom, so the result is the number itself.
  EXPECT_EQ(GlobalAddAtomW(u"#42"), 42);
}

TEST_F(WindowTest, RegisteredMessagesShareNumbersByName) {
  UINT a = RegisterWindowMessageW(u"Fettle.Ping");
  // Registered messages lie between 0xC000 and 0xFFFF, clear of WM_APP and the window's private
  // range. Null and empty names give 0.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"FETTLE.PING"), a);
  EXPECT_NE(RegisterWindowMessageW(u"Fettle.Pong"), a);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
  UINT f = RegisterClipboardFormatW(u"Fettle Rich Text");
  char16_t name[32];
  EXPECT_EQ(GetClipboardFormatNameW(f, name, 32), 16);
  EXPECT_EQ(std::u16string(name), u"Fettle Rich Text");
  // A buffer of 4 holds three characters and the terminator, and the return value counts only the
  // characters.
  EXPECT_EQ(GetClipboardFormatNameW(f, name, 4), 3);  // truncated, terminated
  // 1 is the predefined CF_TEXT, which has no registered name to return.
  EXPECT_EQ(GetClipboardFormatNameW(1, name, 32), 0);
}

// Styles to add to a plain child, and where its client area must then lie inside the 100x80
// window.
struct FrameCase {
  const char* name;
  DWORD style;
  DWORD ex;
  RECT client;  // in window coordinates, for a 100x80 child
};

class Frames : public WindowTest, public ::testing::WithParamInterface<FrameCase> {};

// Checks the frame in three ways: by the client size, by the client origin on the screen, and by
// mapping a point into the parent.
TEST_P(Frames, ClientAreaLeavesTheFrame) {
  const FrameCase& c = GetParam();
  // The parent is a pop-up at 0,0 without a frame, so its client and screen coordinates coincide
  // and the child's offsets can be used directly.
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
  HWND w = Child(top, {10, 20, 110, 100}, WS_CHILD | WS_VISIBLE | c.style, 0, c.ex);
  RECT cr;
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.right, c.client.right - c.client.left);
  EXPECT_EQ(cr.bottom, c.client.bottom - c.client.top);
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 10 + c.client.left);
  EXPECT_EQ(p.y, 20 + c.client.top);
  // For the "Border" case the client origin is 1,1, so 3,4 maps to 3 + 10 + 1 = 14 and 4 + 20 + 1
  // = 25.
  POINT q{3, 4};
  MapWindowPoints(w, top, &q, 1);
  EXPECT_EQ(q.x, 13 + c.client.left);
  EXPECT_EQ(q.y, 24 + c.client.top);
}

// Border and client edge add up: 1 and 2 pixels give 3 on each side. A vertical scroll bar takes
// 16 from the right only, which leaves 84 of the 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frames,
    ::testing::Values(FrameCase{"Plain", 0, 0, {0, 0, 100, 80}},
                      FrameCase{"Border", WS_BORDER, 0, {1, 1, 99, 79}},
                      FrameCase{"ClientEdge", 0, WS_EX_CLIENTEDGE, {2, 2, 98, 78}},
                      FrameCase{"BorderAndEdge", WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 97, 77}},
                      FrameCase{"Caption", WS_CAPTION, 0, {3, 22, 97, 77}},
                      FrameCase{"ThickFrame", WS_THICKFRAME, 0, {4, 4, 96, 76}},
                      FrameCase{"VScroll", WS_VSCROLL, 0, {0, 0, 84, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
  POINT p;  // window coordinates of a 200x150 sizable top-level
  LRESULT hit;
};

TEST_F(WindowTest, DefaultHitTestOfASizableFrame) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 300, 250});
  // Within a corner the diagonal code wins over the plain edges, as at 1,1. The point -5,10 lies
  // left of the window and must give HTNOWHERE.
  for (HitCase c : {HitCase{{100, 75}, HTCLIENT}, HitCase{{1, 75}, HTLEFT}, HitCase{{198, 75}, HTRIGHT},
                    HitCase{{100, 1}, HTTOP}, HitCase{{100, 148}, HTBOTTOM}, HitCase{{1, 1}, HTTOPLEFT},
                    HitCase{{198, 148}, HTBOTTOMRIGHT}, HitCase{{60, 12}, HTCAPTION},
                    HitCase{{-5, 10}, HTNOWHERE}}) {
    // WM_NCHITTEST carries screen coordinates, so the window's position of 100,100 is added:
    // 198,75 is sent as 298,175.
    LRESULT r = SendMessageW(top, WM_NCHITTEST, 0, MakePointLParam(100 + c.p.x, 100 + c.p.y));
    EXPECT_EQ(r, c.hit) << c.p.x << "," << c.p.y;
  }
}

// A child's own visible flag is not enough: IsWindowVisible also asks its ancestors. Showing the
// parent makes the child visible without touching it.
TEST_F(WindowTest, VisibilityAndEnablingFollowAncestors) {
  HWND top = Top(WS_POPUP);
  HWND c = Child(top, {0, 0, 5, 5});
  EXPECT_FALSE(IsWindowVisible(c));  // its parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_TRUE(headless->IsShown(top));
  Log().clear();
  // EnableWindow returns whether the window was disabled before, not whether the call worked. The
  // first call therefore gives FALSE and the repeat gives TRUE.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_TRUE(EnableWindow(c, FALSE));  // already disabled: no message
  EXPECT_EQ(MessagesOf(c, {WM_ENABLE}).size(), 1u);
  EXPECT_FALSE(IsWindowEnabled(c));
  // ShowWindow returns the earlier visibility: nonzero for the hide that had an effect, and 0 for
  // the repeat below.
  EXPECT_FALSE(ShowWindow(top, SW_HIDE) == FALSE);
  EXPECT_FALSE(headless->IsShown(top));
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));  // nothing to hide
}

TEST_F(WindowTest, ChildWindowFromPointSkipsWhatItIsAskedTo) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND hidden = Child(top, {0, 0, 50, 50}, WS_CHILD, 1);
  HWND shown = Child(top, {0, 0, 100, 100}, WS_CHILD | WS_VISIBLE | WS_DISABLED, 2);
  // Puts the hidden child over the other one, so it is found first unless the flags say to skip
  // it.
  SetWindowPos(hidden, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ChildWindowFromPointEx(top, {10, 10}, CWP_ALL), hidden);
  EXPECT_EQ(ChildWindowFromPointEx(top, {10, 10}, CWP_SKIPINVISIBLE), shown);
  // With both children skipped, the point still lies inside the parent, so the parent itself is
  // the answer. Outside the parent the result is null.
  EXPECT_EQ(ChildWindowFromPointEx(top, {10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, {500, 10}, CWP_ALL), nullptr);
  EXPECT_EQ(WindowFromPoint({10, 10}), top);  // the disabled child gives way to its parent
  EXPECT_EQ(WindowFromPoint({150, 150}), top);
}

}  // namespace

namespace {

// Only an overlapped window gets a default place and size; a pop-up or a
// child asking for one gets zero, as the platform does.
TEST_F(WindowTest, DefaultPlaceAndSizeOnlyForOverlappedWindows) {
  HWND parent = Top();
  // sized tells whether CW_USEDEFAULT must lead to a real width and height for that style.
  struct Case {
    const char* name;
    DWORD style;
    bool child;
    bool sized;
  } cases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, false, true},
      {"popup", WS_POPUP, false, false},
      {"popup with border", WS_POPUP | WS_BORDER, false, false},
      {"child", WS_CHILD, true, false},
  };
  for (const Case& c : cases) {
    // All four numbers ask for the default, so the size that results depends on the style alone.
    HWND h = CreateWindowExW(0, kClass, u"d", c.style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             c.child ? parent : nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(h)) << c.name;
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left > 0 && r.bottom - r.top > 0, c.sized) << c.name;
    DestroyWindow(h);
  }
}

// MessageBeep goes to the back end: silent and counted headless.
TEST_F(WindowTest, MessageBeepReachesTheBackEnd) {
  // The count is compared with its value at the start, so earlier beeps do not matter.
  const int before = headless->Beeps();
  EXPECT_TRUE(MessageBeep(MB_OK));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_EQ(headless->Beeps(), before + 2);
  EXPECT_EQ(headless->LastBeep(), MB_ICONEXCLAMATION);
}

}  // namespace
