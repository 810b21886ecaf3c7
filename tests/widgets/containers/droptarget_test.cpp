// The drop target lists and panels share, on a panel: what it takes and
// refuses, the new-style handler's one array, text bounded and cut between
// characters whatever format it came in, drops nobody takes reported as
// none, and an owner that goes away in the middle of a drop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "host/js/javascript.h"
#include "platform/window/dragdrop.h"
#include "tests/support/widget_fixture.h"
#include "widgets/containers/panel.h"
#include "widgets/kit/droptarget.h"

namespace {

namespace pw = platform::window;
constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

std::shared_ptr<pw::DataObject> Files(const std::vector<std::u16string>& paths) {
  auto d = std::make_shared<pw::DataObject>();
  d->SetFiles(paths);
  return d;
}

// Only the one format, as another program may offer text.
std::shared_ptr<pw::DataObject> Only(CLIPFORMAT format, std::string bytes) {
  auto d = std::make_shared<pw::DataObject>();
  d->SetData(format, std::move(bytes));
  return d;
}

std::string Wide(const std::u16string& s, bool terminated = true) {
  return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + (terminated ? 1 : 0)) * 2);
}

class Drops : public fettle::test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(Eval("var got = [], arrays = [], selves = [];"
                     "function one(s) { got.push(s); selves.push(this === p); }"
                     "function all(a) { arrays.push(a); }"
                     "function broken(a) { throw new Error('no'); }"
                     "function spin(a) { for (;;) {} }"));
    p = Add<CLuPanel>({{u"id", u"p"}, {u"left", u"10"}, {u"top", u"10"}, {u"width", u"200"}, {u"height", u"100"},
                       {u"ondropfile", u"one"}});
    bare = Add<CLuPanel>({{u"id", u"bare"}, {u"left", u"220"}, {u"top", u"10"}, {u"width", u"100"},
                          {u"height", u"100"}});
    Build();
    ASSERT_NE(p->dropTarget, nullptr);
  }
  void TearDown() override {
    pw::SetDropTargetHelperAvailable(true);
    Eval("got = []; arrays = []; selves = [];");
    WidgetTest::TearDown();
  }
  DWORD DropOn(CWnd* w, std::shared_ptr<IDataObject> data) {
    POINT s{20, 20};
    ::ClientToScreen(w->GetSafeHwnd(), &s);
    return pw::InputDropAt(std::move(data), s, MK_LBUTTON, kAll);
  }
  CLuPanel* p = nullptr;
  CLuPanel* bare = nullptr;
};

// Without the new-style handler each path is one call; with it, one call
// takes them all as an array and the callback hears nothing.
TEST_F(Drops, ThreeFilesAreThreeCallsOrOneArray) {
  const std::vector<std::u16string> three{u"/tmp/a.txt", u"/tmp/ä ö/b.txt", u"/tmp/日本/😀.txt"};
  EXPECT_EQ(DropOn(p, Files(three)), DROPEFFECT_COPY);
  EXPECT_TRUE(Js("got.length === 3 && got[0] === '/tmp/a.txt' && got[1] === '/tmp/ä ö/b.txt' &&"
                 "got[2] === '/tmp/日本/😀.txt' && selves.every(x => x)"));
  p->dropTarget->newStyleHandler = u"all";
  EXPECT_EQ(DropOn(p, Files(three)), DROPEFFECT_COPY);
  EXPECT_TRUE(Js("got.length === 3 && arrays.length === 1 && Array.isArray(arrays[0]) &&"
                 "arrays[0].join('|') === '/tmp/a.txt|/tmp/ä ö/b.txt|/tmp/日本/😀.txt'"));
  // A new-style handler that is not there, throws, or never returns (the
  // watchdog stops it) takes nothing.
  CJavaScript* js = GetJavaScript();
  const auto limit = js->TimeLimit();
  js->SetTimeLimit(std::chrono::milliseconds(200));
  for (const char16_t* name : {u"missing", u"broken", u"spin"}) {
    p->dropTarget->newStyleHandler = name;
    EXPECT_EQ(DropOn(p, Files(three)), DROPEFFECT_NONE);
  }
  js->SetTimeLimit(limit);
  // Text still goes to the callback.
  p->dropTarget->newStyleHandler = u"all";
  auto text = std::make_shared<pw::DataObject>();
  text->SetText(u"words");
  EXPECT_EQ(DropOn(p, text), DROPEFFECT_COPY);
  EXPECT_TRUE(Js("got.length === 4 && got[3] === 'words' && arrays.length === 1"));
  // Long paths arrive whole.
  const std::u16string longPath = u"/" + std::u16string(600, u'x');
  EXPECT_EQ(DropOn(p, Files({longPath})), DROPEFFECT_COPY);
  EXPECT_TRUE(Js("arrays.length === 2 && arrays[1][0].length === 601"));
}

// Each text format arrives in one call, bounded by its block and cut to
// 1023 bytes between characters.
TEST_F(Drops, TextInEveryFormatIsBoundedAndCutBetweenCharacters) {
  struct Case {
    const char* what;
    std::shared_ptr<pw::DataObject> data;
    int mode;
    const char* expect;
  } cases[] = {
      {"ANSI", Only(CF_TEXT, std::string("plain\0after", 11)), CMyDropTarget::kDropAnsiText, "got.pop() === 'plain'"},
      {"ANSI without a terminator", Only(CF_TEXT, "unended"), CMyDropTarget::kDropAnsiText,
       "got.pop() === 'unended'"},
      {"OEM only", Only(CF_OEMTEXT, std::string("oem\0", 4)), CMyDropTarget::kDropAnsiText, "got.pop() === 'oem'"},
      {"UTF-16", Only(CF_UNICODETEXT, Wide(u"wïde 😀")), CMyDropTarget::kDropUnicodeText, "got.pop() === 'wïde 😀'"},
      {"UTF-16 without a terminator", Only(CF_UNICODETEXT, Wide(u"abc", false) + "z"),
       CMyDropTarget::kDropUnicodeText, "got.pop() === 'abc'"},
      {"UTF-16 of 1023 bytes", Only(CF_UNICODETEXT, Wide(std::u16string(341, u'€'))),
       CMyDropTarget::kDropUnicodeText, "got.pop() === '€'.repeat(341)"},
      {"UTF-16 of 1026 bytes", Only(CF_UNICODETEXT, Wide(std::u16string(342, u'€'))),
       CMyDropTarget::kDropUnicodeText, "got.pop() === '€'.repeat(341)"},
      {"UTF-16 lone surrogates", Only(CF_UNICODETEXT, Wide(u"a" + std::u16string(600, u'\xD83D'))),
       CMyDropTarget::kDropUnicodeText, "got.pop() === 'a' + '\\uFFFD'.repeat(340)"},
      {"ANSI of 2000 bytes", Only(CF_TEXT, std::string(2000, 'y') + '\0'), CMyDropTarget::kDropAnsiText,
       "got.pop() === 'y'.repeat(1023)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropOn(p, c.data), DROPEFFECT_COPY) << c.what;
    EXPECT_EQ(p->dropTarget->dropMode, c.mode) << c.what;
    EXPECT_TRUE(Js(c.expect)) << c.what;
    EXPECT_TRUE(Js("got.length === 0")) << c.what << ": one call";
  }
  // OEM-only text is taken while the drag moves too, not only as it enters.
  POINT s{20, 20}, t{30, 30};
  ::ClientToScreen(p->GetSafeHwnd(), &s);
  ::ClientToScreen(p->GetSafeHwnd(), &t);
  EXPECT_EQ(pw::InputDragEnter(Only(CF_OEMTEXT, std::string("m\0", 2)), s, MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDragOver(t, MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_EQ(pw::InputDrop(t, MK_LBUTTON, kAll), DROPEFFECT_COPY);
  EXPECT_TRUE(Js("got.pop() === 'm'"));
}

// Drags of this program, data in none of the formats, a panel without a
// handler, a handler that is missing: all refused, nothing called.
TEST_F(Drops, WhatNobodyTakesReportsNone) {
  auto mine = Files({u"/tmp/mine"});
  mine->SetData(CMyDropTarget::PrivateFormat(), std::string(1, '\0'));
  EXPECT_NE(CMyDropTarget::PrivateFormat(), 0);
  EXPECT_EQ(CMyDropTarget::PrivateFormat(), RegisterClipboardFormatW(CMyDropTarget::kPrivateFormatName));
  EXPECT_EQ(DropOn(p, mine), DROPEFFECT_NONE);
  EXPECT_EQ(DropOn(p, Only(CLIPFORMAT(RegisterClipboardFormatW(u"Something Else")), "x")), DROPEFFECT_NONE);
  EXPECT_EQ(DropOn(bare, Files({u"/tmp/bare"})), DROPEFFECT_NONE);
  EXPECT_EQ(pw::DropTargetOf(bare->GetSafeHwnd()), nullptr);
  p->Put(u"ondropfile", u"missing");
  EXPECT_EQ(DropOn(p, Files({u"/tmp/a"})), DROPEFFECT_NONE);
  EXPECT_TRUE(Js("got.length === 0 && arrays.length === 0"));
}

// Without the shell's drag images the target works all the same.
TEST_F(Drops, WorksWithoutDragImages) {
  pw::SetDropTargetHelperAvailable(false);
  CMyDropTarget t;
  EXPECT_FALSE(t.dragImagesAvailable);
  EXPECT_EQ(t.dragImage, nullptr);
  p->dropTarget->Revoke();
  t.callback = [](void*, const char* text) { return std::strcmp(text, "/tmp/x") == 0; };
  ASSERT_TRUE(t.Register(p));
  EXPECT_EQ(DropOn(p, Files({u"/tmp/x"})), DROPEFFECT_COPY);
  EXPECT_EQ(DropOn(p, Files({u"/tmp/y"})), DROPEFFECT_NONE);
}

// The owner may lose its drop target while a drop's calls are running: the
// drop stops delivering and reports what was taken.
TEST_F(Drops, AnOwnerThatDropsItsTargetMidwayStopsTheDrop) {
  static int calls = 0;
  calls = 0;
  p->dropTarget->callback = [](void* owner, const char*) {
    ++calls;
    static_cast<CLuPanel*>(owner)->dropTarget.reset();
    return true;
  };
  EXPECT_EQ(DropOn(p, Files({u"/a", u"/b", u"/c"})), DROPEFFECT_COPY);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pw::DropTargetOf(p->GetSafeHwnd()), nullptr);
  EXPECT_EQ(DropOn(p, Files({u"/a"})), DROPEFFECT_NONE);
}

}  // namespace
