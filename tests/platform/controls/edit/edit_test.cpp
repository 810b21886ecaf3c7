// The edit control, driven headless through synthetic input and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/controls/edit/edit.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace {

using platform::backend::Headless;

struct Note {
  UINT code;
  HWND from;
};
// ParentProc is a plain function without access to the fixture, so its records are global. SetUp
// empties this list for each test.
std::vector<Note> g_notes;
HBRUSH g_editBrush = nullptr;  // the parent's answer to WM_CTLCOLOREDIT
std::vector<std::pair<UINT, HWND>> g_colorAsks;

// A nonzero lParam marks a WM_COMMAND that comes from a control. Both colour messages are
// recorded, but the test brush answers WM_CTLCOLOREDIT alone; without a brush the default handling
// supplies the colours.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && l) g_notes.push_back({HIWORD(w), reinterpret_cast<HWND>(l)});
  if (m == WM_CTLCOLOREDIT || m == WM_CTLCOLORSTATIC) g_colorAsks.push_back({m, reinterpret_cast<HWND>(l)});
  if (m == WM_CTLCOLOREDIT && g_editBrush) return reinterpret_cast<LRESULT>(g_editBrush);
  return DefWindowProcW(h, m, w, l);
}

std::u16string Text(HWND h) {
  int n = GetWindowTextLengthW(h);
  // GetWindowTextW counts the terminator in its buffer size, so one extra unit is reserved here
  // and cut off again after the call.
  std::u16string s(std::size_t(n) + 1, u'\0');
  GetWindowTextW(h, s.data(), n + 1);
  s.resize(std::size_t(n));
  return s;
}

// The positions come back through pointers because the packed return value has just 16 bits for
// each, too few for the long texts below. The pair is ordered, so it does not tell at which end
// the caret stands.
std::pair<int, int> Sel(HWND h) {
  DWORD a = 0, b = 0;
  SendMessageW(h, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return {int(a), int(b)};
}

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto hb = std::make_unique<Headless>(SIZE{800, 600});
    // The raw pointer is taken before ownership moves to the platform. It serves the test as long
    // as this back end stays installed.
    hl = hb.get();
    platform::backend::Install(std::move(hb));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"EditTestParent";
    // A class brush may be a system colour index plus one; the added one keeps index zero distinct
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    RegisterClassExW(&wc);
    top = CreateWindowExW(0, u"EditTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_TRUE(top);
    g_notes.clear();
    g_editBrush = nullptr;
    // The clipboard starts out empty so that a test cannot pass on text it did not put there
    // itself.
    hl->SetClipboardText(CString(u""));
  }
  // Children go before their parent, then the queue is drained, and the input state is reset last
  // so that held keys or capture do not reach the next test.
  void TearDown() override {
    for (HWND h : made) DestroyWindow(h);
    DestroyWindow(top);
    platform::window::PumpPending();
    platform::window::ResetInputState();
    g_editBrush = nullptr;
  }

  // Handles are kept in made for TearDown, so a test that destroys an edit itself also has to take
  // it out of the list. The default position is the same each time, so edits that live side by
  // side need their own y.
  HWND Make(DWORD style, const char16_t* text = u"", int w = 200, int h = 24, int x = 10, int y = 10) {
    HWND e = CreateWindowExW(0, u"edit", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                             reinterpret_cast<HMENU>(std::uintptr_t(100 + made.size())), nullptr, nullptr);
    EXPECT_TRUE(e);
    made.push_back(e);
    return e;
  }
  void Focus(HWND e) {
    SetFocus(e);
    platform::window::PumpPending();
  }
  // The modifiers are held around the whole key press and released in reverse order, so the edit
  // finds them down in the key state when the key arrives.
  void Key(UINT vk, bool ctrl = false, bool shift = false) {
    if (ctrl) hl->KeyDown(VK_CONTROL);
    if (shift) hl->KeyDown(VK_SHIFT);
    hl->KeyPress(vk);
    if (shift) hl->KeyUp(VK_SHIFT);
    if (ctrl) hl->KeyUp(VK_CONTROL);
  }
  int Count(UINT code) const {
    int n = 0;
    for (auto& x : g_notes) n += x.code == code;
    return n;
  }
  // The edit's pixels as they stand on the top-level surface.
  std::vector<std::uint32_t> Pixels(HWND e) {
    // Outstanding paints are carried out before reading; otherwise the comparison would see an
    // older picture.
    UpdateWindow(top);
    platform::window::PumpPending();
    RECT r{};
    // The screen rectangle serves directly as surface coordinates because the borderless top
    // window stands at (0, 0).
    GetWindowRect(e, &r);
    cairo_surface_t* s = platform::window::TopLevelSurface(top);
    EXPECT_TRUE(s);
    std::vector<std::uint32_t> out;
    // EXPECT_TRUE does not stop the function, so a missing surface ends here with an empty result.
    if (!s) return out;
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Pixels are collected row by row, so the pixel (x, y) of an edit lands at index x + y *
    // width.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        std::uint32_t v;
        std::memcpy(&v, data + y * stride + x * 4, 4);
        out.push_back(v);
      }
    return out;
  }

  Headless* hl = nullptr;
  HWND top = nullptr;
  std::vector<HWND> made;
};

TEST_F(EditTest, ClassIsRegisteredUnderAnySpelling) {
  for (const char16_t* name : {u"Edit", u"EDIT", u"edit"}) {
    HWND e = CreateWindowExW(0, name, u"x", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    EXPECT_TRUE(e) << "class spelt differently was not found";
    DestroyWindow(e);
  }
}

TEST_F(EditTest, TypingInsertsTextAndNotifiesUpdateBeforeChange) {
  HWND e = Make(ES_AUTOHSCROLL);
  Focus(e);
  ASSERT_EQ(Count(EN_SETFOCUS), 1);
  hl->Type(u"héllo");
  EXPECT_EQ(Text(e), u"héllo");
  EXPECT_EQ(Sel(e), std::make_pair(5, 5));
  // Five typed characters give five separate changes, each with its own pair of notifications.
  EXPECT_EQ(Count(EN_UPDATE), 5);
  EXPECT_EQ(Count(EN_CHANGE), 5);
  // Each change: EN_UPDATE first, then EN_CHANGE.
  std::vector<UINT> order;
  for (auto& n : g_notes)
    if (n.code == EN_UPDATE || n.code == EN_CHANGE) order.push_back(n.code);
  // The list is walked in pairs; testing i + 1 keeps an odd leftover from being read past the end.
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    EXPECT_EQ(order[i], EN_UPDATE);
    EXPECT_EQ(order[i + 1], EN_CHANGE);
  }
  Key(VK_BACK);
  EXPECT_EQ(Text(e), u"héll");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(e), u"éll");
  // A key followed by its control character (as back ends send them) acts once.
  Key(VK_END);
  // Both messages belong to one press of Backspace. If each of them deleted, "éll" would shrink to
  // "é" instead of "él".
  SendMessageW(e, WM_KEYDOWN, VK_BACK, 1);
  SendMessageW(e, WM_CHAR, 0x08, 1);
  EXPECT_EQ(Text(e), u"él");
  hl->SetClipboardText(CString(u"P"));
  hl->KeyDown(VK_CONTROL);
  // Control is held through the back end so that the key message finds it in the key state. The
  // character 0x16 that follows must not paste a second P.
  SendMessageW(e, WM_KEYDOWN, 'V', 1);
  SendMessageW(e, WM_CHAR, 0x16, 1);
  hl->KeyUp(VK_CONTROL);
  EXPECT_EQ(Text(e), u"élP");
  // The character alone acts as the key would; other control characters insert nothing.
  SendMessageW(e, WM_CHAR, 0x01, 1);
  EXPECT_EQ(Sel(e), std::make_pair(0, 3));
  // The whole text is still selected from the 0x01 before, so a single inserted character would
  // replace it and show up at once.
  hl->Type(u"\x02\x1b\r\t");
  EXPECT_EQ(Text(e), u"élP");
  // With all three characters selected, one Backspace character empties the edit.
  SendMessageW(e, WM_CHAR, 0x08, 1);
  EXPECT_EQ(Text(e), u"");
  SetFocus(top);
  platform::window::PumpPending();
  EXPECT_EQ(Count(EN_KILLFOCUS), 1);
  EXPECT_EQ(g_notes.back().from, e);
}

TEST_F(EditTest, SurrogatePairsStayWhole) {
  HWND e = Make(ES_AUTOHSCROLL);
  Focus(e);
  hl->Type(u"a\U0001F600b");
  ASSERT_EQ(Text(e), u"a\U0001F600b");
  // The emoji takes two UTF-16 units, so the length is 1 + 2 + 1 = 4, and positions count units,
  // not characters.
  ASSERT_EQ(Text(e).size(), 4u);
  Key(VK_LEFT);
  Key(VK_LEFT);  // over the pair in one step
  // The caret went from 4 to 3 over the b, then from 3 to 1 over the pair.
  EXPECT_EQ(Sel(e), std::make_pair(1, 1));
  Key(VK_RIGHT, false, true);
  EXPECT_EQ(Sel(e), std::make_pair(1, 3));
  Key(VK_END);
  Key(VK_BACK);
  Key(VK_BACK);  // removes both halves
  EXPECT_EQ(Text(e), u"a");
  // A lone second half is dropped; a lone first half waits for its partner.
  SendMessageW(e, WM_CHAR, 0xDC00, 1);
  EXPECT_EQ(Text(e), u"a");
  SendMessageW(e, WM_CHAR, 0xD83D, 1);
  EXPECT_EQ(Text(e), u"a");
  // 0xD83D and 0xDE00 join into U+1F600. Until the second half arrives the text stays at "a".
  SendMessageW(e, WM_CHAR, 0xDE00, 1);
  EXPECT_EQ(Text(e), u"a\U0001F600");
  // EM_SETSEL into the middle of a pair lands on its start.
  SendMessageW(e, EM_SETSEL, 2, 2);
  // The pair occupies units 1 and 2, so position 2 would split it and is moved back to 1.
  EXPECT_EQ(Sel(e), std::make_pair(1, 1));
}

TEST_F(EditTest, KeySelection) {
  struct Case {
    const char* name;
    std::vector<std::tuple<UINT, bool, bool>> keys;  // vk, ctrl, shift
    int start, end;
  };
  // In "one two   three" the words start at 0, 4 and 10 and the text ends at 15. A word step takes
  // the three spaces as one gap, so Ctrl+Left goes from 15 to 10 and then to 4. A plain arrow with
  // a selection collapses it to its edge, here 14, without moving further.
  const std::vector<Case> cases = {
      {"shift+left twice", {{VK_LEFT, false, true}, {VK_LEFT, false, true}}, 13, 15},
      {"shift+home", {{VK_HOME, false, true}}, 0, 15},
      {"home then shift+end", {{VK_HOME, false, false}, {VK_END, false, true}}, 0, 15},
      {"ctrl+left", {{VK_LEFT, true, false}}, 10, 10},
      {"ctrl+shift+left twice", {{VK_LEFT, true, true}, {VK_LEFT, true, true}}, 4, 15},
      {"home, ctrl+right", {{VK_HOME, false, false}, {VK_RIGHT, true, false}}, 4, 4},
      {"ctrl+a", {{'A', true, false}}, 0, 15},
      {"select then left collapses", {{VK_LEFT, false, true}, {VK_LEFT, false, false}}, 14, 14},
  };
  for (const auto& c : cases) {
    HWND e = Make(ES_AUTOHSCROLL, u"one two   three");
    Focus(e);
    SendMessageW(e, EM_SETSEL, 15, 15);
    for (auto [vk, ctrl, shift] : c.keys) Key(vk, ctrl, shift);
    EXPECT_EQ(Sel(e), std::make_pair(c.start, c.end)) << c.name;
    DestroyWindow(e);
    // Leaving the dead handle in the list would make TearDown destroy it a second time.
    made.pop_back();
  }
}

TEST_F(EditTest, MouseClickDragAndDoubleClick) {
  HWND e = Make(ES_AUTOHSCROLL, u"alpha beta gamma", 300);
  RECT wr{};
  GetWindowRect(e, &wr);
  // Turns a character index into a screen point. The packed position holds signed 16-bit halves,
  // hence the SHORT casts. One pixel to the right stays in the left part of the character, so the
  // hit resolves to the same index, and four pixels down is inside the line.
  auto at = [&](int index) {
    LRESULT p = SendMessageW(e, EM_POSFROMCHAR, WPARAM(index), 0);
    return POINT{wr.left + SHORT(LOWORD(p)) + 1, wr.top + SHORT(HIWORD(p)) + 4};
  };
  hl->Click(at(6));
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
  hl->MouseDown(at(1));
  hl->MouseMove(at(8));
  // The capture keeps the drag with the edit until the button comes up.
  EXPECT_EQ(GetCapture(), e);
  hl->MouseUp(at(8));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Sel(e), std::make_pair(1, 8));
  // Shift+click extends from the anchor.
  hl->KeyDown(VK_SHIFT);
  hl->Click(at(12));
  hl->KeyUp(VK_SHIFT);
  // The anchor is still 1 from the drag, so the earlier end at 8 moves to 12.
  EXPECT_EQ(Sel(e), std::make_pair(1, 12));
  SendMessageW(e, WM_LBUTTONDBLCLK, MK_LBUTTON,
               MakePointLParam(SHORT(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 8, 0))) + 1, 4));
  // Index 8 is inside "beta", which covers 6 to 10; the space after the word is not taken along.
  // The message carries client coordinates, so the window offset is not added here.
  EXPECT_EQ(Sel(e), std::make_pair(6, 10));
}

TEST_F(EditTest, ClipboardRoundTrip) {
  HWND e = Make(ES_AUTOHSCROLL, u"copy me");
  Focus(e);
  SendMessageW(e, EM_SETSEL, 0, 4);
  Key('C', true);
  CString clip;
  ASSERT_TRUE(hl->GetClipboardText(clip));
  EXPECT_EQ(std::u16string(clip.GetString()), u"copy");
  Key(VK_END);
  Key('V', true);
  EXPECT_EQ(Text(e), u"copy mecopy");
  // Five characters include the space, so the cut leaves "mecopy" and puts "copy " on the
  // clipboard.
  SendMessageW(e, EM_SETSEL, 0, 5);
  Key('X', true);
  EXPECT_EQ(Text(e), u"mecopy");
  ASSERT_TRUE(hl->GetClipboardText(clip));
  EXPECT_EQ(std::u16string(clip.GetString()), u"copy ");
  // Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts.
  Key(VK_HOME);
  Key(VK_INSERT, false, true);
  EXPECT_EQ(Text(e), u"copy mecopy");
  // A single line takes the clipboard's first line only.
  hl->SetClipboardText(CString(u"first\r\nsecond"));
  SendMessageW(e, WM_SETTEXT, 0, LPARAM(u""));
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"first");
  HWND m = Make(ES_MULTILINE, u"", 200, 80, 10, 50);
  SendMessageW(m, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(m), u"first\r\nsecond");
  // The same clipboard text gives two lines here, because a multi-line edit takes the line break
  // as well.
  EXPECT_EQ(SendMessageW(m, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, UndoRevertsTheTypingRunAndRedoes) {
  HWND e = Make(ES_AUTOHSCROLL, u"");
  Focus(e);
  EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
  hl->Type(u"abc");
  EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
  // The three characters form one undo step. Undo has one level and swaps with the present text,
  // so the second Ctrl+Z acts as a redo.
  Key('Z', true);
  EXPECT_EQ(Text(e), u"");
  Key('Z', true);
  EXPECT_EQ(Text(e), u"abc");
  // A paste is its own step.
  hl->SetClipboardText(CString(u"XY"));
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"abcXY");
  SendMessageW(e, WM_UNDO, 0, 0);
  // The paste did not join the typing before it, so undo stops at "abc".
  EXPECT_EQ(Text(e), u"abc");
  // Setting the text forgets the undo.
  SetWindowTextW(e, u"new");
  EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessageW(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), u"new");
}

TEST_F(EditTest, ReadOnlyRefusesEditsButCopies) {
  HWND e = Make(ES_AUTOHSCROLL | ES_READONLY, u"fixed");
  Focus(e);
  hl->Type(u"zz");
  Key(VK_BACK);
  Key(VK_DELETE);
  hl->SetClipboardText(CString(u"p"));
  Key('V', true);
  // The whole text is selected so that a cut would have something to take.
  SendMessageW(e, EM_SETSEL, 0, 5);
  Key('X', true);
  EXPECT_EQ(Text(e), u"fixed");
  CString clip;
  hl->GetClipboardText(clip);
  EXPECT_EQ(std::u16string(clip.GetString()), u"p") << "cut must not act on a read-only edit";
  Key('C', true);
  hl->GetClipboardText(clip);
  EXPECT_EQ(std::u16string(clip.GetString()), u"fixed");
  EXPECT_EQ(Count(EN_CHANGE), 0);
  SendMessageW(e, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
  // End drops the selection made above; otherwise the typed character would replace the whole
  // text.
  Key(VK_END);
  hl->Type(u"!");
  EXPECT_EQ(Text(e), u"fixed!");
}

TEST_F(EditTest, NumberOnlyTakesDigits) {
  HWND e = Make(ES_AUTOHSCROLL | ES_NUMBER);
  Focus(e);
  hl->Type(u"1a2-3 4");
  EXPECT_EQ(Text(e), u"1234");
  // Typing filters character by character, but a paste holding a non-digit is refused as a whole:
  // "5x" does not even leave its 5.
  hl->SetClipboardText(CString(u"5x"));
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"1234");
  hl->SetClipboardText(CString(u"56"));
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"123456");
}

TEST_F(EditTest, LimitCutsUserInputOnly) {
  HWND e = Make(ES_AUTOHSCROLL);
  SendMessageW(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 5);
  Focus(e);
  hl->Type(u"abcdefg");
  EXPECT_EQ(Text(e), u"abcde");
  // Both f and g exceed the limit of 5. The test asks for at least one notification and leaves
  // open how many are sent.
  EXPECT_GE(Count(EN_MAXTEXT), 1);
  // A paste is cut to fit, never inside a surrogate pair.
  SendMessageW(e, EM_SETSEL, 3, 5);
  hl->SetClipboardText(CString(u"x\U0001F600"));
  SendMessageW(e, WM_PASTE, 0, 0);
  // The selected "de" makes way first, which leaves room for two units. The x takes one, and the
  // pair needs two where one remains, so it is dropped whole.
  EXPECT_EQ(Text(e), u"abcx");
  // The program's own text is not limited.
  SetWindowTextW(e, u"0123456789");
  EXPECT_EQ(Text(e), u"0123456789");
  // Zero does not forbid input; it selects the largest limit, which reads back as more than a
  // million.
  SendMessageW(e, EM_LIMITTEXT, 0, 0);
  EXPECT_GT(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 1000000);
}

TEST_F(EditTest, PasswordIsMaskedInEveryMode) {
  // The single-line, wrapping and scrolling multi-line modes are each compared with an edit of the
  // same size that really holds three stars.
  for (DWORD mode : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
    HWND pw = Make(mode | ES_PASSWORD, u"abc", 200, 24, 10, 10);
    HWND stars = Make(mode, u"***", 200, 24, 10, 50);
    HWND clear = Make(mode, u"abc", 200, 24, 10, 90);
    EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(Text(pw), u"abc") << "the window text stays the real text";
    EXPECT_EQ(Pixels(pw), Pixels(stars)) << "mode " << mode;
    EXPECT_NE(Pixels(pw), Pixels(clear)) << "mode " << mode;
    // Masked text can be neither copied nor cut.
    hl->SetClipboardText(CString(u"before"));
    // Selecting everything gives copy and cut real text to act on, so an unchanged clipboard means
    // they refused.
    SendMessageW(pw, EM_SETSEL, 0, -1);
    SendMessageW(pw, WM_COPY, 0, 0);
    SendMessageW(pw, WM_CUT, 0, 0);
    CString clip;
    hl->GetClipboardText(clip);
    EXPECT_EQ(std::u16string(clip.GetString()), u"before");
    EXPECT_EQ(Text(pw), u"abc");
    // One mask per character, surrogate pairs included.
    SetWindowTextW(pw, u"a\U0001F600c");
    // The new text has four UTF-16 units but three characters, so it must still match the three
    // stars.
    EXPECT_EQ(Pixels(pw), Pixels(stars));
    // A password character set later masks too; 0 shows the text.
    SendMessageW(clear, EM_SETPASSWORDCHAR, u'*', 0);
    EXPECT_EQ(Pixels(clear), Pixels(stars));
    SendMessageW(clear, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_NE(Pixels(clear), Pixels(stars));
    // The next mode uses the same three positions, so these edits go first, and the list is
    // emptied to keep TearDown off them.
    for (HWND h : made) DestroyWindow(h);
    made.clear();
  }
}

TEST_F(EditTest, LongTexts) {
  std::u16string big(100000, u'x');
  HWND e = Make(ES_AUTOHSCROLL, big.c_str());
  EXPECT_EQ(GetWindowTextLengthW(e), 100000);
  EXPECT_EQ(Text(e), big);
  Focus(e);
  Key(VK_END);
  hl->Type(u"!");
  // Text set by the program may exceed the default limit, but typing at that length is refused
  // until the limit is lifted below.
  EXPECT_EQ(GetWindowTextLengthW(e), 100000) << "the default limit refuses more";
  SendMessageW(e, EM_LIMITTEXT, 0, 0);
  hl->Type(u"!");
  EXPECT_EQ(GetWindowTextLengthW(e), 100001);
  // The caret end is scrolled into view.
  LRESULT p = SendMessageW(e, EM_POSFROMCHAR, 100001, 0);
  RECT fmt{};
  SendMessageW(e, EM_GETRECT, 0, LPARAM(&fmt));
  // Without scrolling, the end of this text would lie far to the right of the edit, so a position
  // within the rectangle shows that the view followed the caret.
  EXPECT_GE(SHORT(LOWORD(p)), fmt.left);
  EXPECT_LE(SHORT(LOWORD(p)), fmt.right);
  // Many lines: Ctrl+End scrolls down, the count is right.
  std::u16string lines;
  for (int i = 0; i < 2000; ++i) lines += u"line\r\n";
  HWND m = Make(ES_MULTILINE | ES_AUTOVSCROLL, lines.c_str(), 200, 100, 10, 50);
  // The last of the 2000 line breaks opens one more, empty line.
  EXPECT_EQ(SendMessageW(m, EM_GETLINECOUNT, 0, 0), 2001);
  Focus(m);
  Key(VK_END, true);
  // An edit 100 pixels high shows a handful of lines, so the first visible one must be close to
  // the end.
  EXPECT_GT(SendMessageW(m, EM_GETFIRSTVISIBLELINE, 0, 0), 1990);
  EXPECT_EQ(SendMessageW(m, EM_LINEINDEX, 2000, 0), 2000 * 6);
  EXPECT_EQ(SendMessageW(m, EM_LINEFROMCHAR, 6 * 7 + 2, 0), 7);
}

TEST_F(EditTest, MultiLineEditingAndWrapping) {
  HWND m = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, u"", 200, 100);
  Focus(m);
  hl->Type(u"ab");
  Key(VK_RETURN);
  hl->Type(u"cd");
  EXPECT_EQ(Text(m), u"ab\r\ncd");
  Key(VK_UP);
  // The first line ends at 2 and the second runs from 4 to 6. Moving up from column 2 lands at 2,
  // and Shift+Down extends from there to 6.
  EXPECT_EQ(Sel(m), std::make_pair(2, 2));
  Key(VK_DOWN, false, true);
  EXPECT_EQ(Sel(m), std::make_pair(2, 6));
  // Left collapses the selection to 2, and Right then steps over both units of the break to 4,
  // which puts the caret right behind it for Backspace.
  Key(VK_LEFT);
  Key(VK_RIGHT);
  Key(VK_BACK);  // the line break goes as one
  EXPECT_EQ(Text(m), u"abcd");
  // Without ES_AUTOHSCROLL long lines wrap at spaces.
  HWND w = Make(ES_MULTILINE, u"", 60, 100, 10, 120);
  SetWindowTextW(w, u"aaa bbb ccc ddd eee fff ggg");
  EXPECT_GT(SendMessageW(w, EM_GETLINECOUNT, 0, 0), 2);
  int second = int(SendMessageW(w, EM_LINEINDEX, 1, 0));
  // Each word and its space take four characters, so a line that starts with a whole word starts
  // at a multiple of four.
  EXPECT_EQ(second % 4, 0) << "lines break after a space";
  // A single line keeps a text's line breaks, on its one line.
  HWND s = Make(ES_AUTOHSCROLL, u"one\r\ntwo", 200, 24, 10, 230);
  EXPECT_EQ(Text(s), u"one\r\ntwo");
  SetWindowTextW(s, u"a\nb\r\nc");
  EXPECT_EQ(Text(s), u"a\nb\r\nc");
  EXPECT_EQ(SendMessageW(s, EM_GETLINECOUNT, 0, 0), 1);
  Focus(s);
  Key(VK_END);
  // Both kinds of break count by their stored units: a, LF, b, CR, LF and c make 6.
  EXPECT_EQ(Sel(s), std::make_pair(6, 6));
}

TEST_F(EditTest, MarginsAndFormattingRectangle) {
  HWND e = Make(ES_AUTOHSCROLL, u"abc", 200, 24);
  RECT fmt{};
  SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
  SendMessageW(e, EM_GETRECT, 0, LPARAM(&fmt));
  EXPECT_EQ(fmt.left, 7);
  // The edit has no border, so its client width is the full 200 and the right margin comes
  // straight off it.
  EXPECT_EQ(fmt.right, 200 - 9);
  EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), MAKELRESULT(7, 9));
  EXPECT_EQ(SHORT(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 7);
  RECT mine{20, 3, 150, 20};
  SendMessageW(e, EM_SETRECTNP, 0, LPARAM(&mine));
  SendMessageW(e, EM_GETRECT, 0, LPARAM(&fmt));
  EXPECT_TRUE(EqualRect(&fmt, &mine));
  // An explicit rectangle replaces the margins: the text starts at 20, not at 20 plus the earlier
  // margin of 7.
  EXPECT_EQ(SHORT(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 20);
  EXPECT_EQ(SHORT(HIWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 3);
  // Alignment within the rectangle.
  HWND r = Make(ES_RIGHT, u"abc", 200, 24, 10, 50);
  // Three letters pushed against the right edge of a 200 pixel edit start beyond 150; aligned left
  // they would start near 0.
  EXPECT_GT(SHORT(LOWORD(SendMessageW(r, EM_POSFROMCHAR, 0, 0))), 150);
}

// A subclass paints: the default paint runs into its DC, then it draws over.
WNDPROC g_editProc = nullptr;
// BeginPaint has already validated the window, so a second one in the default procedure would find
// nothing to paint. The DC is therefore handed on in wParam, and the red mark comes after the call
// so that it stays on top.
LRESULT OverdrawProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    CallWindowProcW(g_editProc, h, WM_PAINT, WPARAM(dc), 0);
    RECT mark{0, 0, 4, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &mark, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
  }
  return CallWindowProcW(g_editProc, h, m, w, l);
}

TEST_F(EditTest, DefaultPaintRunsInsideTheSubclassPaintAndUsesTheParentBrush) {
  g_editBrush = CreateSolidBrush(RGB(0, 0, 255));
  HWND e = Make(ES_AUTOHSCROLL, u"WWW", 100, 24);
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(e, GWLP_WNDPROC, LONG_PTR(&OverdrawProc)));
  InvalidateRect(e, nullptr, TRUE);
  std::vector<std::uint32_t> px = Pixels(e);
  ASSERT_EQ(px.size(), 100u * 24u);
  // Surface pixels hold red in the high byte, unlike a COLORREF, so red reads 0xFF0000 and blue
  // 0x0000FF once the top byte is masked off.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u) << "the overlay";
  // The index 99 + 23 * 100 is the bottom right pixel, clear of both the text and the mark.
  EXPECT_EQ(px[99 + 23 * 100] & 0xFFFFFF, 0x0000FFu) << "the parent's brush";
  int dark = 0;
  for (auto v : px) dark += (v & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 5) << "the default paint drew the text";
  DeleteObject(g_editBrush);
  // The parent must stop handing out a brush that has been deleted, since edits made later may
  // still ask for one.
  g_editBrush = nullptr;
  // Read-only and disabled edits ask for the static colours.
  HWND ro = Make(ES_READONLY, u"r", 100, 24, 10, 60);
  HWND off = Make(WS_DISABLED, u"d", 100, 24, 10, 100);
  g_colorAsks.clear();
  Pixels(ro);
  InvalidateRect(off, nullptr, TRUE);
  Pixels(off);
  // Gives the last colour message an edit sent, or 0 if it did not ask, so a missing request fails
  // the comparison too.
  auto asked = [](HWND h) {
    UINT m = 0;
    for (auto& [msg, from] : g_colorAsks) if (from == h) m = msg;
    return m;
  };
  EXPECT_EQ(asked(ro), UINT(WM_CTLCOLORSTATIC));
  EXPECT_EQ(asked(off), UINT(WM_CTLCOLORSTATIC));
}

TEST_F(EditTest, ForgedAndDeadHandlesAreHarmless) {
  HWND e = Make(ES_AUTOHSCROLL, u"x");
  DestroyWindow(e);
  // The edit is already gone, so it is taken off the list before TearDown runs.
  made.clear();
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(std::uintptr_t(0x12345601)), EM_SETSEL, 0, -1), 0);
  // Null pointers in the messages that take them.
  HWND f = Make(ES_MULTILINE, u"x");
  EXPECT_EQ(SendMessageW(f, EM_GETLINE, 0, 0), 0);
  SendMessageW(f, EM_GETRECT, 0, 0);
  SendMessageW(f, EM_REPLACESEL, 0, 0);
  SendMessageW(f, EM_SETRECT, 0, 0);
  SendMessageW(f, WM_SETTEXT, 0, 0);
  // A null text is treated as empty, so the initial x is gone. The calls before it mainly have to
  // return without touching the null pointer.
  EXPECT_EQ(Text(f), u"");
}

}  // namespace

namespace {

// The context menu: a right click opens it; a mnemonic picks a command.
TEST_F(EditTest, ContextMenuRunsTheChosenCommand) {
  HWND e = Make(ES_AUTOHSCROLL, u"menu text");
  Focus(e);
  int idle = 0;
  bool sawPopup = false, focusLeft = false;
  // The right click below does not return while the menu is open, so the test acts from this idle
  // callback: it looks for the popup and feeds in the keys.
  hl->SetIdleHandler([&]() {
    ++idle;
    if (GetFocus() != e) focusLeft = true;
    for (HWND h : platform::window::TopLevelsBottomToTop())
      if (hl->IsPopup(h) && h != top) sawPopup = true;
    // A few idle passes let the menu open before the mnemonic is sent.
    if (idle == 3) {
      platform::window::InputKey('A', true);
      platform::window::InputChar(U'a');
      platform::window::InputKey('A', false);
    } else if (idle == 30) {
      // If the mnemonic did not close the menu, Escape does, so a broken menu fails the
      // expectations instead of hanging the test.
      platform::window::InputKey(VK_ESCAPE, true);
      platform::window::InputKey(VK_ESCAPE, false);
    }
    return idle < 60;
  });
  RECT wr{};
  GetWindowRect(e, &wr);
  hl->Click(POINT{wr.left + 5, wr.top + 5}, platform::window::Button::Right);
  // The callback refers to local variables, so it is removed before they go out of scope.
  hl->SetIdleHandler({});
  EXPECT_TRUE(sawPopup);
  EXPECT_FALSE(focusLeft) << "the open menu took the keyboard";
  EXPECT_EQ(GetFocus(), e);
  // "menu text" has nine characters, so the range 0 to 9 is the whole text.
  EXPECT_EQ(Sel(e), std::make_pair(0, 9)) << "Select All was chosen";
  // A right button that went down elsewhere opens nothing (a menu would block here).
  SendMessageW(e, WM_RBUTTONUP, 0, MakePointLParam(5, 5));
  EXPECT_EQ(Sel(e), std::make_pair(0, 9));
}

}  // namespace
