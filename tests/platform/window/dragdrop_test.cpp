// Drag and drop as a drop target sees it: registration, which window a drag
// reaches (the deepest one with a target, through children without one),
// the enter/over/leave/drop sequence across windows, refusals, and the
// CF_HDROP block read safely whatever it holds.
#include <cstring>
#include <string>

#include "platform/window/dragdrop.h"
#include "tests/platform/window/harness.h"

using namespace wtest;
namespace pw = platform::window;

namespace {

// Records its calls; answers `answer` (masked by what is allowed).
struct Recorder : IDropTarget {
  explicit Recorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  HRESULT DragEnter(IDataObject* d, DWORD, POINTL p, DWORD* e) override {
    log->push_back(name + ".enter");
    data = d;
    at = p;
    *e &= answer;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL p, DWORD* e) override {
    log->push_back(name + ".over");
    at = p;
    *e &= answer;
    return S_OK;
  }
  HRESULT DragLeave() override {
    log->push_back(name + ".leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* d, DWORD, POINTL p, DWORD* e) override {
    log->push_back(name + ".drop");
    dropped = d && d->QueryGetData(CF_HDROP) == S_OK;
    at = p;
    *e &= answer;
    return dropFails ? E_FAIL : S_OK;
  }
  std::string name;
  std::vector<std::string>* log;
  DWORD answer = DROPEFFECT_COPY;
  bool dropFails = false, dropped = false;
  IDataObject* data = nullptr;
  POINTL at{};
};

std::shared_ptr<pw::DataObject> Files(std::vector<std::u16string> paths) {
  auto d = std::make_shared<pw::DataObject>();
  d->SetFiles(paths);
  return d;
}

constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

class DragDrop : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main = Top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    panel = Child(main, {10, 10, 210, 160});
    button = Child(panel, {10, 10, 90, 40});
    inner = Child(panel, {100, 60, 190, 140});
    hidden = Child(panel, {10, 60, 90, 140}, WS_CHILD);
  }
  void TearDown() override {
    pw::InputDragLeave();
    for (HWND h : {main, panel, button, inner, hidden}) RevokeDragDrop(h);
    WindowTest::TearDown();
  }
  // A point of `h`'s client area on the screen.
  static POINT At(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  HWND main{}, panel{}, button{}, inner{}, hidden{};
  std::vector<std::string> log;
};

TEST_F(DragDrop, RegistrationRefusesWhatItCannotKeep) {
  Recorder a("a", &log), b("b", &log);
  EXPECT_EQ(RegisterDragDrop(nullptr, &a), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(std::uintptr_t(0x12345601)), &a), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(panel, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(panel, &a), S_OK);
  EXPECT_EQ(RegisterDragDrop(panel, &b), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(pw::DropTargetOf(panel), &a);
  EXPECT_EQ(RevokeDragDrop(panel), S_OK);
  EXPECT_EQ(RevokeDragDrop(panel), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(pw::DropTargetOf(panel), nullptr);
}

// The deepest window under the point with a target takes the drag; a child
// without one, or a hidden one over it, passes it to its ancestors.
TEST_F(DragDrop, TheDeepestWindowWithATargetTakesTheDrop) {
  Recorder p("panel", &log), i("inner", &log), h("hidden", &log);
  ASSERT_EQ(RegisterDragDrop(panel, &p), S_OK);
  ASSERT_EQ(RegisterDragDrop(inner, &i), S_OK);
  ASSERT_EQ(RegisterDragDrop(hidden, &h), S_OK);
  struct Case {
    POINT screen;
    HWND expected;
  } cases[] = {
      {At(button, 5, 5), panel},  // a child without a target
      {At(inner, 5, 5), inner},   // a child with its own
      {At(panel, 30, 100), panel},  // under the hidden child
      {At(panel, 195, 5), panel},   // the panel itself
      {At(main, 250, 180), nullptr},  // the bare top level
      {POINT{700, 500}, nullptr},     // no window at all
  };
  for (const Case& c : cases) EXPECT_EQ(pw::DropTargetWindowAt(c.screen), c.expected) << c.screen.x;

  EXPECT_EQ(pw::InputDropAt(Files({u"/a"}), At(button, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.drop"}));
  EXPECT_TRUE(p.dropped);
  EXPECT_EQ(p.at.x, At(button, 5, 5).x);  // screen coordinates
  log.clear();
  EXPECT_EQ(pw::InputDropAt(Files({u"/a"}), At(main, 250, 180), MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(pw::DragInProgress());
}

// Moving from one target's window to another leaves the first and enters
// the second; moving off every target leaves; the drop goes to the last.
TEST_F(DragDrop, MovesLeaveOneTargetAndEnterTheNext) {
  Recorder p("panel", &log), i("inner", &log);
  ASSERT_EQ(RegisterDragDrop(panel, &p), S_OK);
  ASSERT_EQ(RegisterDragDrop(inner, &i), S_OK);
  auto data = Files({u"/x"});
  EXPECT_EQ(pw::InputDragEnter(data, At(panel, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDragOver(At(panel, 6, 6), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDragOver(At(inner, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDragOver(At(main, 250, 180), MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_EQ(pw::InputDragOver(At(inner, 6, 6), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDrop(At(inner, 6, 6), MK_LBUTTON, kAll), DROPEFFECT_COPY);
  // The drop where the last move was needs no move of its own.
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.over", "panel.leave", "inner.enter", "inner.leave",
                                           "inner.enter", "inner.drop"}));
  EXPECT_EQ(i.data, data.get());
  // A drag that leaves our windows tells the target once.
  log.clear();
  pw::InputDragEnter(data, At(panel, 5, 5), MK_LBUTTON, kAll);
  pw::InputDragLeave();
  pw::InputDragLeave();
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.leave"}));
  EXPECT_EQ(pw::InputDrop(At(panel, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_NONE);  // no drag: nothing
}

// What a target answers decides: a refusal where the drag ends is a leave,
// not a drop; a failed drop or an effect the source does not allow is none.
TEST_F(DragDrop, RefusalsReportNone) {
  Recorder p("panel", &log);
  ASSERT_EQ(RegisterDragDrop(panel, &p), S_OK);
  p.answer = DROPEFFECT_NONE;
  EXPECT_EQ(pw::InputDropAt(Files({u"/a"}), At(panel, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.leave"}));
  log.clear();
  p.answer = DROPEFFECT_COPY;
  EXPECT_EQ(pw::InputDropAt(Files({u"/a"}), At(panel, 5, 5), MK_LBUTTON, DROPEFFECT_MOVE), DROPEFFECT_NONE);
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.leave"}));
  log.clear();
  p.dropFails = true;
  EXPECT_EQ(pw::InputDropAt(Files({u"/a"}), At(panel, 5, 5), MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.drop"}));
}

// A target revoked, or its window destroyed, in the middle of a drag is
// never called again.
TEST_F(DragDrop, RevokedAndDestroyedTargetsAreLeftAlone) {
  Recorder p("panel", &log), i("inner", &log);
  ASSERT_EQ(RegisterDragDrop(panel, &p), S_OK);
  ASSERT_EQ(RegisterDragDrop(inner, &i), S_OK);
  pw::InputDragEnter(Files({u"/a"}), At(inner, 5, 5), MK_LBUTTON, kAll);
  RevokeDragDrop(inner);
  EXPECT_EQ(pw::InputDragOver(At(inner, 6, 6), MK_LBUTTON, kAll), DROPEFFECT_COPY);  // now the panel's
  DestroyWindow(panel);
  EXPECT_EQ(pw::InputDrop(At(main, 20, 20), MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_EQ(log, (std::vector<std::string>{"inner.enter", "panel.enter"}));
}

TEST(DropFiles, NamesComeBackWholeAndBounded) {
  HGLOBAL h = pw::MakeDropFiles({u"/tmp/a b.txt", u"/tmp/grüße/файл", u"/x/😀"});
  ASSERT_NE(h, nullptr);
  auto drop = reinterpret_cast<HDROP>(h);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 15u);
  char16_t buf[260];
  EXPECT_EQ(DragQueryFileW(drop, 0, buf, 260), 12u);
  EXPECT_EQ(std::u16string(buf), u"/tmp/a b.txt");
  EXPECT_EQ(DragQueryFileW(drop, 0, buf, 5), 4u);  // cut, terminated
  EXPECT_EQ(std::u16string(buf), u"/tmp");
  EXPECT_EQ(DragQueryFileW(drop, 3, buf, 260), 0u);
  char narrow[16];
  EXPECT_EQ(DragQueryFileA(drop, 2, narrow, 16), 7u);
  EXPECT_STREQ(narrow, "/x/😀");
  EXPECT_EQ(DragQueryFileA(drop, 2, narrow, 7), 3u);  // never half a character
  EXPECT_STREQ(narrow, "/x/");
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);  // freed: a stale handle reads nothing
  EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(std::uintptr_t(0x4242)), 0, buf, 260), 0u);
}

// Blocks another program could make: names without terminators, an offset
// beyond the block, ANSI names. Each gives what it holds whole, nothing more.
TEST(DropFiles, OddBlocksAreReadWithinTheirBounds) {
  auto block = [](DWORD offset, BOOL wide, const std::string& names) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
    auto* p = static_cast<char*>(GlobalLock(h));
    DROPFILES head{offset, POINT{3, 4}, FALSE, wide};
    std::memcpy(p, &head, sizeof head);
    std::memcpy(p + sizeof head, names.data(), names.size());
    return reinterpret_cast<HDROP>(h);
  };
  const std::string wideUnended("/\0a\0\0\0/\0b\0", 10);  // "/a", then "/b" without its terminator
  struct Case {
    HDROP drop;
    UINT count;
  } cases[] = {
      {block(sizeof(DROPFILES), TRUE, wideUnended), 1},
      {block(sizeof(DROPFILES), FALSE, std::string("/ä\0/b", 6)), 1},
      {block(sizeof(DROPFILES), FALSE, std::string("/ä\0/b\0\0", 8)), 2},
      {block(4000, TRUE, wideUnended), 0},
      {block(2, TRUE, wideUnended), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DragQueryFileW(c.drop, 0xFFFFFFFFu, nullptr, 0), c.count);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(c.drop, &pt));
    EXPECT_EQ(pt.x, 3);
    DragFinish(c.drop);
  }
  HDROP ansi = block(sizeof(DROPFILES), FALSE, std::string("/ä\0\0", 5));
  char16_t buf[8];
  EXPECT_EQ(DragQueryFileW(ansi, 0, buf, 8), 2u);
  EXPECT_EQ(std::u16string(buf), u"/ä");
  DragFinish(ansi);
}

TEST(DataObjects, TextComesInEveryTextFormatTerminated) {
  pw::DataObject d;
  d.SetText(u"hé😀");
  EXPECT_EQ(d.QueryGetData(CF_HDROP), S_FALSE);
  EXPECT_EQ(d.GetData(CF_HDROP), nullptr);
  for (CLIPFORMAT f : {CF_TEXT, CF_OEMTEXT}) {
    HGLOBAL h = d.GetData(f);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "hé😀");
    GlobalFree(h);
  }
  HGLOBAL w = d.GetData(CF_UNICODETEXT);
  EXPECT_EQ(GlobalSize(w), 5 * sizeof(char16_t));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(w))), u"hé😀");
  GlobalFree(w);
  EXPECT_EQ(d.Formats().size(), 3u);
}

TEST(GlobalMemory, BlocksAreHandlesAndStaleOnesAreRefused) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[15], 0);  // zero-filled
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
}

TEST(CodePages, AnsiIsUtf8AndShortBuffersFail) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  const char16_t text[] = u"aé😀";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 8);  // with the terminator
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 2, nullptr, 0, nullptr, nullptr), 3);
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, nullptr, nullptr), 8);
  EXPECT_STREQ(out, "aé😀");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, 8, nullptr, nullptr), 6);
  EXPECT_STREQ(out, "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, -1, out, 8, nullptr, nullptr), 0);  // not a code page here
  char16_t back[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "aé😀", -1, back, 8), 5);
  EXPECT_EQ(std::u16string(back), u"aé😀");
  // The longest prefix that fits is cut between characters.
  EXPECT_EQ(platform::Utf8PrefixFitting("aé😀", 7, 6), 3u);
  EXPECT_EQ(platform::Utf8PrefixFitting("aé😀", 7, 7), 7u);
  EXPECT_EQ(platform::Utf8PrefixFitting("éé", 4, 1), 0u);
}

}  // namespace
